// The drawing store on its own: what a new store holds, how its arrays grow, and the mappings
// of the host's colour and line-type numbers.
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "tests/support/Snippet.h"
#include "tests/support/StoreAccess.h"

namespace {

using Access = TJGdataTestAccess;

// A field's value as the table compares it: the type counts as well as the value.
using Value = std::variant<bool, int, double, std::u16string>;
using Values = std::vector<Value>;  // one per element of an array, or per field of a group

template <class Range>
Values Each(const Range& r) {
  // The parentheses select the constructor that takes two iterators; braces would first try to
  // make a list of two Values.
  return Values(std::begin(r), std::end(r));
}
// This form takes a pointer to member and collects that one field from every element, for example
// MjsW from all of Mojisyu.
template <class Range, class Field>
Values Each(const Range& r, Field field) {
  Values v;
  for (const auto& e : r) v.emplace_back(e.*field);
  return v;
}

// A row has one expected value, so fields share a row only when their defaults are equal in type
// and value. The reader is a plain function pointer, which means its lambda cannot capture
// anything.
struct DefaultRow {
  const char* field;
  Values (*read)(TJGdata& jg);
  Value want;  // in each element
  // The count catches an array that is empty or has the wrong length, which a loop over its
  // elements alone would pass.
  std::size_t count = 1;
};

// The host's defaults: what a drawing that has said nothing yet holds, field by field.
const DefaultRow kDefaults[] = {
    // The writer's attribute cache, where S_Init puts it.
    {"w_Flg*",
     [](TJGdata& jg) {
       // These ten flags share one default. A flag added to the list needs the row's count raised
       // with it.
       return Values{Access::w_FlgLGrp(jg), Access::w_FlgLay(jg),  Access::w_FlgCol(jg),
                     Access::w_FlgLtp(jg),  Access::w_FlgWid(jg),  Access::w_FlgMjs(jg),
                     Access::w_FlgMbs(jg),  Access::w_FlgFont(jg), Access::w_FlgPCol(jg),
                     Access::w_FlgSCol(jg)};
     },
     true, 10},
    {"w_LGrp", [](TJGdata& jg) { return Values{Access::w_LGrp(jg)}; }, 0},
    {"w_Lay", [](TJGdata& jg) { return Values{Access::w_Lay(jg)}; }, 0},
    {"w_Col", [](TJGdata& jg) { return Values{Access::w_Col(jg)}; }, 1},
    {"w_Ltp", [](TJGdata& jg) { return Values{Access::w_Ltp(jg)}; }, 1},
    {"w_Wid", [](TJGdata& jg) { return Values{Access::w_Wid(jg)}; }, 0},
    {"w_Mjs", [](TJGdata& jg) { return Values{Access::w_Mjs(jg)}; }, 1},
    {"w_MjsW", [](TJGdata& jg) { return Values{Access::w_MjsW(jg)}; }, 2.0},
    {"w_MjsH", [](TJGdata& jg) { return Values{Access::w_MjsH(jg)}; }, 2.0},
    {"w_MjsD", [](TJGdata& jg) { return Values{Access::w_MjsD(jg)}; }, 0.0},
    {"w_MjsC", [](TJGdata& jg) { return Values{Access::w_MjsC(jg)}; }, 1},
    {"w_Mbs", [](TJGdata& jg) { return Values{Access::w_Mbs(jg)}; }, 0},
    {"w_Font", [](TJGdata& jg) { return Values{Access::w_Font(jg)}; }, u"<ＭＳ ゴシック>"},
    {"w_PtCol", [](TJGdata& jg) { return Values{Access::w_PtCol(jg)}; }, 1},
    {"w_SlCol", [](TJGdata& jg) { return Values{Access::w_SlCol(jg)}; }, 0},
    // What the reader carries from line to line.
    {"w_IPNo", [](TJGdata& jg) { return Values{Access::w_IPNo(jg)}; }, 0},
    {"w_Attr", [](TJGdata& jg) { return Values{Access::w_Attr(jg)}; }, 0},
    {"w_CrvNo", [](TJGdata& jg) { return Values{Access::w_CrvNo(jg)}; }, 0},
    {"w_CrvFl", [](TJGdata& jg) { return Values{Access::w_CrvFl(jg)}; }, false},
    {"w_DimFl", [](TJGdata& jg) { return Values{Access::w_DimFl(jg)}; }, false},
    // The drawing: an A0 sheet at scale 1, text kinds 3 mm high in colour 2.
    {"MojiCode", [](TJGdata& jg) { return Values{jg.MojiCode}; }, false},
    {"Jikukaku", [](TJGdata& jg) { return Values{jg.Jikukaku}; }, 0.0},
    {"ZumenFile", [](TJGdata& jg) { return Values{jg.ZumenFile}; }, u""},
    {"LGrpScale", [](TJGdata& jg) { return Each(jg.LGrpScale); }, 1.0, 16},
    {"ZumenXsize", [](TJGdata& jg) { return Values{jg.ZumenXsize}; }, 1189.0},
    {"ZumenYsize", [](TJGdata& jg) { return Values{jg.ZumenYsize}; }, 841.0},
    {"Mojisyu[].MjsW", [](TJGdata& jg) { return Each(jg.Mojisyu, &TJwwMojisyu::MjsW); }, 3.0, 11},
    {"Mojisyu[].MjsH", [](TJGdata& jg) { return Each(jg.Mojisyu, &TJwwMojisyu::MjsH); }, 3.0, 11},
    {"Mojisyu[].MjsD", [](TJGdata& jg) { return Each(jg.Mojisyu, &TJwwMojisyu::MjsD); }, 0.0, 11},
    {"Mojisyu[].MjsC", [](TJGdata& jg) { return Each(jg.Mojisyu, &TJwwMojisyu::MjsC); }, 2, 11},
    {"RGB", [](TJGdata& jg) { return Each(jg.RGB); }, 0, 356},
    {"Zusun", [](TJGdata& jg) { return Values{jg.Zusun}; }, false},
    {"AreaX1 .. AreaY2",
     [](TJGdata& jg) {
       return Values{jg.AreaX1, jg.AreaY1, jg.AreaX2, jg.AreaY2};
     },
     0.0, 4},
    // The host's current attributes until its first attribute lines tell them.
    {"CurLGrp", [](TJGdata& jg) { return Values{jg.CurLGrp}; }, 0},
    {"CurLay", [](TJGdata& jg) { return Values{jg.CurLay}; }, 0},
    {"CurCol", [](TJGdata& jg) { return Values{jg.CurCol}; }, 1},
    {"CurLtp", [](TJGdata& jg) { return Values{jg.CurLtp}; }, 1},
    {"CurWid", [](TJGdata& jg) { return Values{jg.CurWid}; }, 0},
    {"CurMjs", [](TJGdata& jg) { return Values{jg.CurMjs}; }, 1},
    {"CurMjsW", [](TJGdata& jg) { return Values{jg.CurMjsW}; }, 2.0},
    {"CurMjsH", [](TJGdata& jg) { return Values{jg.CurMjsH}; }, 2.0},
    {"CurMjsD", [](TJGdata& jg) { return Values{jg.CurMjsD}; }, 0.0},
    {"CurMjsC", [](TJGdata& jg) { return Values{jg.CurMjsC}; }, 1},
    {"CurFont", [](TJGdata& jg) { return Values{jg.CurFont}; }, u""},
    // Indicated points 1..99 and the layer tables, all there and all empty.
    {"IPoints[].flg", [](TJGdata& jg) { return Each(jg.IPoints, &TJwwIndPoint::flg); }, false, 100},
    {"IPoints[].x", [](TJGdata& jg) { return Each(jg.IPoints, &TJwwIndPoint::x); }, 0.0, 100},
    {"IPoints[].y", [](TJGdata& jg) { return Each(jg.IPoints, &TJwwIndPoint::y); }, 0.0, 100},
    {"IPoints[].sta", [](TJGdata& jg) { return Each(jg.IPoints, &TJwwIndPoint::sta); }, 0, 100},
    {"IPointN", [](TJGdata& jg) { return Values{jg.IPointN}; }, 0},
    {"WidF", [](TJGdata& jg) { return Values{jg.WidF}; }, false},
    {"LGrpStat", [](TJGdata& jg) { return Each(jg.LGrpStat); }, 0, 16},
    {"LGrpName", [](TJGdata& jg) { return Each(jg.LGrpName); }, u"", 16},
    {"LayStat", [](TJGdata& jg) { return Each(jg.LayStat); }, 0, 256},
    {"LayName", [](TJGdata& jg) { return Each(jg.LayName); }, u"", 256},
    // A dimension's line before any: (0, 0) to (1, 0) in colour 1, line type 1.
    {"EntSunLine.att IPNo LGrp Lay Wid Attr, CrvNo",
     [](TJGdata& jg) {
       // Col, Ltp and x2 have rows of their own below because their defaults are 1, not 0.
       const TJwwEntLine& l = jg.EntSunLine;
       return Values{l.att.IPNo, l.att.LGrp, l.att.Lay, l.att.Wid, l.att.Attr, l.CrvNo};
     },
     0, 6},
    {"EntSunLine.att.Col", [](TJGdata& jg) { return Values{jg.EntSunLine.att.Col}; }, 1},
    {"EntSunLine.att.Ltp", [](TJGdata& jg) { return Values{jg.EntSunLine.att.Ltp}; }, 1},
    {"EntSunLine x1 y1 y2",
     [](TJGdata& jg) {
       return Values{jg.EntSunLine.x1, jg.EntSunLine.y1, jg.EntSunLine.y2};
     },
     0.0, 3},
    {"EntSunLine.x2", [](TJGdata& jg) { return Values{jg.EntSunLine.x2}; }, 1.0},
    {"aCol, aSCol",
     [](TJGdata& jg) {
       return Values{jg.aCol, jg.aSCol};
     },
     0, 2},
    // No entities and no output lines.
    {"EntN, Ent*N, t_MemN, t_PLineN",
     [](TJGdata& jg) {
       // The 18 are EntN, the counts of the fifteen entity kinds, and the two counts of output
       // lines.
       return Values{jg.EntN,     jg.EntLineN, jg.EntCircN, jg.EntArcN,  jg.EntTextN, jg.EntPntN,
                     jg.EntMarkN, jg.EntDimN,  jg.EntBlkN,  jg.EntSld2N, jg.EntSld3N, jg.EntSld4N,
                     jg.EntSldCN, jg.EntSldEN, jg.EntSldON, jg.EntSldGN, jg.t_MemN,   jg.t_PLineN};
     },
     0, 18},
    {"EntNo, Ent*, t_Mem, t_PLine sizes",
     [](TJGdata& jg) {
       // Value has no alternative for size_t, so the vector sizes are cast to int to match the
       // expected 0.
       Values sizes{static_cast<int>(jg.EntNo.size()), jg.t_Mem.size(),
                    static_cast<int>(jg.t_PLine.size())};
       // The three sizes above and one for each of fifteen kinds make 18. A kind added to this
       // walk makes 19, and the row fails until its count is updated.
       ForEachEntityKind([&]<TJwwEntKind K>() {
         sizes.emplace_back(static_cast<int>((jg.*(EntityStore<K>().first)).size()));
       });
       return sizes;
     },
     0, 18},
};

// A new store, a busy one after DataInit, and a new one that read an empty exchange file all
// hold the host's defaults, field by field.
TEST(Store, NewResetAndEmptyReadStoresHoldTheHostsDefaults) {
  TJGdata fresh;

  TJGdata reset;
  // The input moves many fields away from their defaults, so a field that DataInit forgets shows
  // up in the table. It has no hrgb line, because DataInit keeps the colour table and the RGB row
  // expects 0.
  reset.OpenTempFile(WriteTempFile(
      u"file=C:\\drawings\\plan one.jww\nhk 30\nhs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\nhzs 420 297\n"
      u"hcw 1 1 1 1 1 1 1 1 1 1\nhch 1 1 1 1 1 1 1 1 1 1\nhcd 1 1 1 1 1 1 1 1 1 1\n"
      u"hcc 5 5 5 5 5 5 5 5 5 5\nbz\nhn 1 2 3 4\n"
      u"lg1 5\nlgnGroup one\nly2 6\nlynLayer two\nlc5\nlt3\nlw4\ncn0 5 6 7 8\ncn$X\ncc3\npn4\n"
      u"hp1ln 10 20\n0 0 1 1\nci 0 0 1\nch 0 0 1 1 text\nmsg\n5 5 6 6\nlc10 255\npl\nmsg\nz1\n"
      u"hhp5\n"));
  Access::w_CrvFl(reset) = true;  // no line leaves a curve group open inside a dimension
  // These calls use the store beyond reading, so DataInit has more to undo than a drawing that was
  // read. It must come after all of them.
  reset.A_Col(5, 0);
  reset.A_SCol(77);
  reset.SendMem(u"hd");
  reset.S_PLineSet(0, 0, 1, 1);
  reset.DataInit();

  TJGdata emptyRead;
  const TempFolder folder;
  const std::u16string empty = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(empty, "");
  // A file of zero bytes is a successful read, not an error. If the open failed, the third store
  // would prove no more than the new one does.
  ASSERT_TRUE(emptyRead.OpenTempFile(empty));

  // The pairs hold references, so no store is copied. The list's elements are const, but jg still
  // refers to a store that can be changed, as the row's read function requires.
  for (auto& [state, jg] : {std::pair<const char*, TJGdata&>{"new", fresh},
                            {"after DataInit", reset},
                            {"after an empty file", emptyRead}}) {
    for (const DefaultRow& row : kDefaults) {
      SCOPED_TRACE(std::string(state) + ": " + row.field);
      const Values got = row.read(jg);
      // EXPECT rather than ASSERT lets the remaining rows and stores be checked after a mismatch.
      EXPECT_EQ(got.size(), row.count);
      // Variants are equal only if they hold the same alternative, so an int 0 does not pass for a
      // double 0.0.
      for (const Value& v : got) EXPECT_EQ(v, row.want);
    }
  }
}

TEST(Store, DataInitKeepsTheHostsColourTable) {
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(u"hrgb 1 2 3 4 5 6 7 8 9\n"));
  jg.DataInit();
  // The nine numbers fill RGB from index 0 to 8. A new store holds 0 there, so 1 and 9 can only
  // have survived from the reading.
  EXPECT_EQ(jg.RGB[0], 1);
  EXPECT_EQ(jg.RGB[8], 9);
}

TEST(Store, ReadingOrderGrowsInThousands) {
  TJGdata jg;
  for (int k = 0; k < 1000; ++k) jg.SetEntNo(1, k);
  EXPECT_EQ(jg.EntN, 1000);
  // A thousand entries fill the array exactly, and it has not grown ahead of need. The next
  // append, the 1001st, takes it to 2000.
  EXPECT_EQ(jg.EntNo.size(), 1000u);
  jg.SetEntNo(4, 7);
  EXPECT_EQ(jg.EntNo.size(), 2000u);
  EXPECT_EQ(jg.EntNo[1000].yn, 4);
  EXPECT_EQ(jg.EntNo[1000].no, 7);
  // This was the last entry before the array grew, so it shows that growing kept the old contents.
  EXPECT_EQ(jg.EntNo[999].no, 999);
}

// A fixed step of a thousand would move every entry once per thousand appends: quadratic.
TEST(Store, ReadingOrderStorageGrowsGeometrically) {
  TJGdata jg;
  std::set<const TJwwEntNo*> blocks;
  for (int k = 0; k < 200'000; ++k) {
    jg.SetEntNo(1, k);
    // A new address for the data means that the entries were moved, so the set's size tells
    // roughly how often that happened.
    blocks.insert(jg.EntNo.data());
  }
  EXPECT_EQ(jg.EntNo.size(), 200'000u);
  // Doubling from 1000 reaches 256,000 in eight steps, which is nine blocks, and growth by half
  // also stays under 20. A fixed step of a thousand would need about 200 moves. The size still
  // rises in thousands; only the storage behind it grows faster.
  EXPECT_LT(blocks.size(), 20u);
}

TEST(Store, ReadingOrderCatchesUpWithACountSetFromOutside) {
  TJGdata jg;
  jg.EntN = 1500;  // a caller's mistake; the store must not write past its array
  jg.SetEntNo(2, 3);
  // Slot 1500 needs at least 1501 elements, although the array was empty when the count was set.
  // ASSERT stops the test before the next line could read outside it.
  ASSERT_GE(jg.EntNo.size(), 1501u);
  EXPECT_EQ(jg.EntNo[1500].yn, 2);
  jg.EntN = -4;
  jg.SetEntNo(5, 6);
  // A negative count is taken as zero: the entry goes into slot 0, over what was there, and the
  // count becomes 1.
  EXPECT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntNo[0].yn, 5);
}

TEST(Store, DataFreeReleasesArraysAndTheirCounts) {
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(u"0 0 1 1\nci 0 0 1\n"));
  // One output line is added with its count, so DataFree has something to release here too.
  jg.t_Mem.Append(u"hd", ++jg.t_MemN);
  jg.DataFree();
  // Capacity is checked rather than size because clearing a vector may keep its memory.
  EXPECT_EQ(jg.EntNo.capacity(), 0u);
  EXPECT_EQ(jg.EntLine.capacity(), 0u);
  // A new store holds 100 points and 256 layer names, so a freed store is not the same as a new
  // one: indexing these tables is out of range until they are sized again.
  EXPECT_TRUE(jg.IPoints.empty());
  EXPECT_TRUE(jg.LayName.empty());
  EXPECT_EQ(jg.t_Mem.size(), 0);
  // The counts must fall with the arrays, or a loop bounded by a count would run over released
  // storage.
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.EntLineN, 0);
  EXPECT_EQ(jg.t_MemN, 0);
}

TEST(Store, EntityAttributesComeFromTheStateAndCopyWhole) {
  TJGdata jg;
  // Seven different values are used, so a field copied from the wrong source cannot go unnoticed.
  Access::w_IPNo(jg) = 3;
  Access::w_LGrp(jg) = 4;
  Access::w_Lay(jg) = 5;
  Access::w_Col(jg) = 6;
  Access::w_Ltp(jg) = 7;
  Access::w_Wid(jg) = 8;
  Access::w_Attr(jg) = 9;
  TJwwEntAttr a;
  jg.SetEntAttr(a);
  TJwwEntAttr b;
  // The target comes first and the source second.
  jg.CopyEntAttr(b, a);
  for (const TJwwEntAttr* at : {&a, &b}) {
    EXPECT_EQ(at->IPNo, 3);
    EXPECT_EQ(at->LGrp, 4);
    EXPECT_EQ(at->Lay, 5);
    EXPECT_EQ(at->Col, 6);
    EXPECT_EQ(at->Ltp, 7);
    EXPECT_EQ(at->Wid, 8);
    EXPECT_EQ(at->Attr, 9);
  }
}

struct CodeCase {
  int a;
  // Zero and below give the current colour, 1 to 9 stay as they are, and the cases from 10 to 30
  // add 91, so 10 gives 101 and 25 gives 116.
  int colour;
  // Line types shift in two steps: 10 to 18 add 1, so 18 gives 19, while 19 to 30 add 12, so 19
  // gives 31. INT_MAX comes back unchanged in both columns, where adding would overflow.
  int lineType;
};

// CurCol and CurLtp are set to 7 and 8 so that "the current one" is told apart from a number.
constexpr CodeCase kCodeCases[] = {
    {-5, 7, 8},    {0, 7, 8},     {1, 1, 1},     {9, 9, 9},     {10, 101, 11},
    {18, 109, 19}, {19, 110, 31}, {25, 116, 37}, {30, 121, 42}, {INT_MAX, INT_MAX, INT_MAX},
};

TEST(Store, HostCodesForColoursAndLineTypes) {
  TJGdata jg;
  jg.CurCol = 7;
  jg.CurLtp = 8;
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(Access::GetColCode(jg, c.a), c.colour);
    EXPECT_EQ(Access::GetLtpCode(jg, c.a), c.lineType);
  }
}

TEST(Store, DisplayColours) {
  struct DisplayCase {
    int col;
    // The value packs three bytes, lowest first: 110 expects 192, 128 and 64, and 16711680 is 255
    // in the third byte alone. Numbers with no colour of their own, such as -1, give 0 and not an
    // error.
    int rgb;
  };
  constexpr DisplayCase kCases[] = {
      {1, 192 * 256 + 192 * 65536},
      {6, 16711680},
      {104, 16711680},
      {102, 255},
      {110, 192 + 128 * 256 + 64 * 65536},
      {116, 128 * 0x010101},
      {2, 0},
      {101, 0},
      {108, 0},
      {0, 0},
      {10, 0},
      {100, 0},
      {117, 0},
      {-1, 0},
  };
  TJGdata jg;
  // The numbers above 100 are in the range that GetColCode returns: 19 becomes 110 there, and 110
  // is looked up here.
  for (const DisplayCase& c : kCases) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(jg.GetColorDisp(c.col), c.rgb);
  }
}

}  // namespace
