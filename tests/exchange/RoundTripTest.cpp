// What the tool gives back must read in as what it took: every kind of entity is read,
// written back after "hd", saved, and read again.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "tests/support/Snippet.h"
#include "tests/support/StoreAccess.h"

namespace {

// Every entity kind, with attributes that change between them, texts with runs of spaces,
// quotes and equals signs, and block names that the reader would split without a quote.
constexpr std::u16string_view kEveryKind =
    u"lw1\nlg1\nly2\nlc3\nlt2\nz1\n"
    u"0 0 10 0\n"
    u"lc4\nlw2\nci 10 20 5\n"
    u"lt3\nz3\nci 0 0 10 0 90 0.5 30\n"
    u"cn3\ncc2\ncn\"$my font\nz2\nch 0 0 1 0 \"a  text \"x\"=y 寸法\n"
    u"cn0 2.5 2.5 0.5 6\ncv 1 2 0 1 \"free\n"
    u"pn5\npt 1 2\nz4\npt 3 4 2 45 7\n"
    u"lg2\nlyA\nmsg\nlc6\n0 0 100 0\ncs 0 5 1 0 \"100\n"
    u"BL 10 20 door\nly3\nBL 5 5 \"扉 1=2\n"
    u"lc10 255\nsl 0 0 1 0\nsl 0 0 1 0 1 1\nz5\nsl 0 0 1 0 1 1 0 1\n"
    u"lc7\nsc 0 0 5 1 0 0 90 100\nse 0 0 5 1 0 0 90 0\nso 0 0 5 1 0 0 90 2\n"
    u"sg 0 0 5 1 0 0 90 2\n";

// The attributes that the written lines carry for each kind. None carries the indicated-point
// number; texts carry no line type or width, blocks only their layer.
auto AllDrawn(const TJwwEntAttr& a) {
  return std::make_tuple(a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr);
}
auto NoLineTypeOrWidth(const TJwwEntAttr& a) {
  return std::make_tuple(a.LGrp, a.Lay, a.Col, a.Attr);
}
auto NoLineType(const TJwwEntAttr& a) {
  return std::make_tuple(a.LGrp, a.Lay, a.Col, a.Wid, a.Attr);
}
auto LayerOnly(const TJwwEntAttr& a) { return std::make_tuple(a.LGrp, a.Lay); }

// Each Of overload reduces an entity to a tuple of what the file must bring back, so one template
// can compare every kind. The curve number is left out here; the grouped test checks CrvNo.
auto Of(const TJwwEntLine& r) { return std::make_tuple(AllDrawn(r.att), r.x1, r.y1, r.x2, r.y2); }
auto Of(const TJwwEntCircle& r) { return std::make_tuple(AllDrawn(r.att), r.cx, r.cy, r.cr); }
auto Of(const TJwwEntArc& r) {
  return std::make_tuple(AllDrawn(r.att), r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka);
}
auto Of(const TJwwEntText& r) {
  return std::make_tuple(NoLineTypeOrWidth(r.att), r.no, r.cc, r.cn, r.mw, r.mh, r.md, r.x1, r.y1,
                         r.x2, r.y2, r.fo, r.st);
}
auto Of(const TJwwEntPnt& r) { return std::make_tuple(NoLineType(r.att), r.px, r.py); }
auto Of(const TJwwEntMark& r) {
  return std::make_tuple(NoLineType(r.att), r.px, r.py, r.bai, r.ang, r.cod);
}
// The nested calls also compare the attributes of the dimension's own line and text. Both
// overloads have an auto return type, so their definitions must stand above this one.
auto Of(const TJwwEntDim& r) { return std::make_tuple(AllDrawn(r.att), Of(r.lin), Of(r.txt)); }
auto Of(const TJwwEntBlk& r) { return std::make_tuple(LayerOnly(r.att), r.px, r.py, r.nam); }
auto Of(const TJwwEntSld2& r) {
  return std::make_tuple(NoLineType(r.att), r.Color, r.x1, r.y1, r.x2, r.y2);
}
auto Of(const TJwwEntSld3& r) {
  return std::make_tuple(NoLineTypeOrWidth(r.att), r.Color, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
}
auto Of(const TJwwEntSld4& r) {
  return std::make_tuple(NoLineTypeOrWidth(r.att), r.Color, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3,
                         r.x4, r.y4);
}
auto Of(const TJwwEntSldC& r) {
  return std::make_tuple(NoLineType(r.att), r.Color, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da,
                         r.fl);
}
// Unlike the overload above, this one leaves out the width and compares ri where that one compares
// fl.
auto Of(const TJwwEntSldD& r) {
  return std::make_tuple(NoLineTypeOrWidth(r.att), r.Color, r.cx, r.cy, r.cr, r.he, r.ka, r.sa,
                         r.da, r.ri);
}

// The counts are passed beside the arrays because an array can be longer than the number of
// entries in use. The Of overloads stand above so that the unqualified calls here find them.
template <class T>
void ExpectSameKind(const char* kind, const std::vector<T>& before, int nBefore,
                    const std::vector<T>& after, int nAfter) {
  SCOPED_TRACE(kind);
  // A failed ASSERT leaves only this helper, so the test still goes on to the next kind. It also
  // keeps the loop from indexing entries that the second store does not have.
  ASSERT_EQ(nAfter, nBefore);
  // Coordinates are compared without a tolerance, so a number such as 0.5 must come back from its
  // written form as the same double.
  for (int k = 0; k < nBefore; ++k) EXPECT_EQ(Of(after[k]), Of(before[k])) << "entry " << k;
}

// Reads `first`'s file again after the tool has written it back.
void GiveBack(TJGdata& first, TJGdata& second, bool grouped) {
  // S_Init sets the writer's attribute cache to its starting state, so it must run before the
  // entities are written.
  first.S_Init();
  first.SendMem(u"hd");
  if (grouped) {
    // Both writers get the same arguments and must give every entity back. This one puts plain
    // entities ahead of the curve groups, while S_EntAll keeps the reading order.
    first.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  } else {
    first.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  TempFolder folder;
  const std::u16string file = folder.File(u"JWC_TEMP.TXT");
  first.SaveTempFile(file);
  second.OpenTempFile(file);
}

TEST(RoundTrip, EveryKindComesBackWithItsAttributes) {
  TJGdata first;
  first.OpenTempFile(WriteTempFile(kEveryKind));
  // Without this check, two empty stores would compare equal. The 17 are one line, circle, arc,
  // point and mark, two texts, one dimension, two blocks and seven solids; the line after msg and
  // its cs text count as one entity.
  ASSERT_EQ(first.EntN, 17);
  TJGdata second;
  GiveBack(first, second, false);

  // MojiCode is false in a new store and after an empty file, so true here must come from what was
  // written.
  EXPECT_TRUE(second.MojiCode);
  ASSERT_EQ(second.EntN, first.EntN);
  for (int i = 0; i < first.EntN; ++i) {
    // yn tells the kind and no is the index in that kind's own array, so the two together check
    // that the order across kinds survived.
    EXPECT_EQ(second.EntNo[i].yn, first.EntNo[i].yn) << "entry " << i;
    EXPECT_EQ(second.EntNo[i].no, first.EntNo[i].no) << "entry " << i;
  }
  ExpectSameKind("line", first.EntLine, first.EntLineN, second.EntLine, second.EntLineN);
  ExpectSameKind("circle", first.EntCirc, first.EntCircN, second.EntCirc, second.EntCircN);
  ExpectSameKind("arc", first.EntArc, first.EntArcN, second.EntArc, second.EntArcN);
  ExpectSameKind("text", first.EntText, first.EntTextN, second.EntText, second.EntTextN);
  ExpectSameKind("point", first.EntPnt, first.EntPntN, second.EntPnt, second.EntPntN);
  ExpectSameKind("mark", first.EntMark, first.EntMarkN, second.EntMark, second.EntMarkN);
  ExpectSameKind("dimension", first.EntDim, first.EntDimN, second.EntDim, second.EntDimN);
  ExpectSameKind("block", first.EntBlk, first.EntBlkN, second.EntBlk, second.EntBlkN);
  ExpectSameKind("solid2", first.EntSld2, first.EntSld2N, second.EntSld2, second.EntSld2N);
  ExpectSameKind("solid3", first.EntSld3, first.EntSld3N, second.EntSld3, second.EntSld3N);
  ExpectSameKind("solid4", first.EntSld4, first.EntSld4N, second.EntSld4, second.EntSld4N);
  ExpectSameKind("sc", first.EntSldC, first.EntSldCN, second.EntSldC, second.EntSldCN);
  ExpectSameKind("se", first.EntSldE, first.EntSldEN, second.EntSldE, second.EntSldEN);
  ExpectSameKind("so", first.EntSldO, first.EntSldON, second.EntSldO, second.EntSldON);
  ExpectSameKind("sg", first.EntSldG, first.EntSldGN, second.EntSldG, second.EntSldGN);
}

TEST(RoundTrip, BlockNamesSurviveWhateverTheyHold) {
  const std::u16string names[] = {
      u"door", u"my door",   u"tab\there", u"say \"hi\"", u"\"lead", u"a=b",
      u"",     u"trailing ", u" leading",  u"扉　全角",   u"#",      u"file=x",
  };
  for (const std::u16string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    TJGdata first;
    // The store is filled by hand, so the name reaches the writer without having passed through
    // the reader. Kind 8 with index 0 points at EntBlk[0].
    first.SetEntNo(8, 0);
    first.EntBlkN = 1;
    // Entity arrays have size 0 in a new store, so the element has to exist before its fields are
    // set.
    first.EntBlk.resize(1000);
    first.EntBlk[0].px = 1.5;
    first.EntBlk[0].py = -2;
    first.EntBlk[0].nam = name;
    // Group and layer differ, so a swap of the two would show.
    first.EntBlk[0].att.LGrp = 15;
    first.EntBlk[0].att.Lay = 14;
    TJGdata second;
    GiveBack(first, second, false);
    ASSERT_EQ(second.EntBlkN, 1);
    ASSERT_EQ(second.EntN, 1);
    EXPECT_EQ(Of(second.EntBlk[0]), Of(first.EntBlk[0]));
  }
}

TEST(RoundTrip, GroupedFormKeepsEachCurveGroupTogether) {
  TJGdata first;
  first.OpenTempFile(
      WriteTempFile(u"pl\n0 0 1 0\n1 0 2 0\n#\nci 0 0 5\n3 3 4 4\npl\n5 5 6 6\n#\n"));
  TJGdata second;
  GiveBack(first, second, true);
  ASSERT_EQ(second.EntN, 5);
  EXPECT_EQ(second.EntNo[0].yn, 2);  // the circle first, then the plain line
  // Each pair is x1 and the curve number. The lines were read with x1 of 0, 1, 3 and 5; the plain
  // one at 3 now leads with number 0, and the groups follow as 1 and 2.
  const std::vector<std::tuple<double, int>> want = {{3, 0}, {0, 1}, {1, 1}, {5, 2}};
  ASSERT_EQ(second.EntLineN, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(std::make_tuple(second.EntLine[k].x1, second.EntLine[k].CrvNo), want[k]) << k;
  }
}

}  // namespace
