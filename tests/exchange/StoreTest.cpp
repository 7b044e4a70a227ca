// The drawing store on its own: what a new store holds, how its arrays grow, and the mappings
// of the host's colour and line-type numbers.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "exchange/JwwGaibu.h"
#include "support/Snippet.h"
#include "support/StoreAccess.h"

namespace {

using Access = TJGdataTestAccess;

void ExpectDefaults(TJGdata& jg) {
  EXPECT_EQ(jg.EntN, 0);
  for (const int n : {jg.EntLineN, jg.EntCircN, jg.EntArcN, jg.EntTextN, jg.EntPntN, jg.EntMarkN,
                      jg.EntDimN, jg.EntBlkN, jg.EntSld2N, jg.EntSld3N, jg.EntSld4N, jg.EntSldCN,
                      jg.EntSldEN, jg.EntSldON, jg.EntSldGN, jg.t_MemN, jg.t_PLineN}) {
    EXPECT_EQ(n, 0);
  }
  EXPECT_TRUE(jg.EntNo.empty());
  EXPECT_TRUE(jg.EntLine.empty());
  EXPECT_EQ(jg.t_Mem.size(), 0);
  ASSERT_EQ(jg.IPoints.size(), 100u);
  for (const TJwwIndPoint& p : jg.IPoints) EXPECT_FALSE(p.flg);
  EXPECT_EQ(jg.IPointN, 0);
  for (int k = 1; k <= 10; ++k) {
    const TJwwMojisyu& m = jg.Mojisyu[k];
    EXPECT_EQ(m.MjsW, 3.0);
    EXPECT_EQ(m.MjsH, 3.0);
    EXPECT_EQ(m.MjsD, 0.0);
    EXPECT_EQ(m.MjsC, 2);
  }
  for (const double s : jg.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_EQ(jg.ZumenXsize, 1189.0);
  EXPECT_EQ(jg.ZumenYsize, 841.0);
  EXPECT_EQ(jg.LGrpStat.size(), 16u);
  EXPECT_EQ(jg.LGrpName.size(), 16u);
  EXPECT_EQ(jg.LayStat.size(), 256u);
  EXPECT_EQ(jg.LayName.size(), 256u);
  EXPECT_EQ(Access::w_Font(jg), u"<ＭＳ ゴシック>");
  EXPECT_TRUE(jg.CurFont.empty());
  EXPECT_EQ(jg.CurCol, 1);
  EXPECT_EQ(jg.CurLtp, 1);
  EXPECT_EQ(jg.CurMjs, 1);
  EXPECT_EQ(jg.CurMjsW, 2.0);
  EXPECT_EQ(Access::w_Col(jg), 1);
  EXPECT_EQ(Access::w_MjsW(jg), 2.0);
  EXPECT_EQ(Access::w_PtCol(jg), 1);
  EXPECT_TRUE(Access::w_FlgLGrp(jg));
  EXPECT_TRUE(Access::w_FlgSCol(jg));
  EXPECT_FALSE(Access::w_CrvFl(jg));
  EXPECT_FALSE(jg.MojiCode);
  EXPECT_FALSE(jg.Zusun);
  EXPECT_FALSE(jg.WidF);
  const TJwwEntLine& sun = jg.EntSunLine;
  EXPECT_EQ(sun.att.Col, 1);
  EXPECT_EQ(sun.att.Ltp, 1);
  EXPECT_EQ(sun.att.Wid, 0);
  EXPECT_EQ(sun.x1, 0);
  EXPECT_EQ(sun.x2, 1.0);
  EXPECT_EQ(sun.y2, 0);
}

TEST(Store, NewStoreHoldsTheDefaults) {
  TJGdata jg;
  ExpectDefaults(jg);
  EXPECT_EQ(jg.RGB[0], 0);
}

TEST(Store, DataInitRestoresEverythingButTheRgbValues) {
  TJGdata jg;
  jg.OpenTempFile(
      WriteTempFile(u"hrgb 1 2 3 4 5 6 7 8 9\nhzs 1 1\nhs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\nhcw 1 1 "
                    u"1 1 1 1 1 1 1 1\n"
                    u"lg1\nlc5\ncn$X\nhp1 1 1\npl\n0 0 1 1\nci 0 0 1\nmsg\n5 5 6 6\n"));
  jg.t_Mem.Append(u"hd", ++jg.t_MemN);
  jg.DataInit();
  ExpectDefaults(jg);
  EXPECT_EQ(jg.RGB[8], 9);
  EXPECT_EQ(Access::w_CrvNo(jg), 0);
  EXPECT_FALSE(Access::w_DimFl(jg));
}

TEST(Store, ReadingOrderGrowsInThousands) {
  TJGdata jg;
  for (int k = 0; k < 1000; ++k) jg.SetEntNo(1, k);
  EXPECT_EQ(jg.EntN, 1000);
  EXPECT_EQ(jg.EntNo.size(), 1000u);
  jg.SetEntNo(4, 7);
  EXPECT_EQ(jg.EntNo.size(), 2000u);
  EXPECT_EQ(jg.EntNo[1000].yn, 4);
  EXPECT_EQ(jg.EntNo[1000].no, 7);
  EXPECT_EQ(jg.EntNo[999].no, 999);
}

// A fixed step of a thousand would move every entry once per thousand appends: quadratic.
TEST(Store, ReadingOrderStorageGrowsGeometrically) {
  TJGdata jg;
  std::set<const TJwwEntNo*> blocks;
  for (int k = 0; k < 200'000; ++k) {
    jg.SetEntNo(1, k);
    blocks.insert(jg.EntNo.data());
  }
  EXPECT_EQ(jg.EntNo.size(), 200'000u);
  EXPECT_LT(blocks.size(), 20u);
}

TEST(Store, ReadingOrderCatchesUpWithACountSetFromOutside) {
  TJGdata jg;
  jg.EntN = 1500;  // a caller's mistake; the store must not write past its array
  jg.SetEntNo(2, 3);
  ASSERT_GE(jg.EntNo.size(), 1501u);
  EXPECT_EQ(jg.EntNo[1500].yn, 2);
  jg.EntN = -4;
  jg.SetEntNo(5, 6);
  EXPECT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntNo[0].yn, 5);
}

TEST(Store, DataFreeReleasesArraysAndTheirCounts) {
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(u"0 0 1 1\nci 0 0 1\n"));
  jg.t_Mem.Append(u"hd", ++jg.t_MemN);
  jg.DataFree();
  EXPECT_EQ(jg.EntNo.capacity(), 0u);
  EXPECT_EQ(jg.EntLine.capacity(), 0u);
  EXPECT_TRUE(jg.IPoints.empty());
  EXPECT_TRUE(jg.LayName.empty());
  EXPECT_EQ(jg.t_Mem.size(), 0);
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.EntLineN, 0);
  EXPECT_EQ(jg.t_MemN, 0);
}

TEST(Store, StopEmptiesTheOutputBuffer) {
  TJGdata jg;
  for (int k = 0; k < 1500; ++k) jg.t_Mem.Append(u"0 0 1 1", ++jg.t_MemN);
  jg.StopJwwGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_Mem.size(), 0);
}

TEST(Store, EntityAttributesComeFromTheStateAndCopyWhole) {
  TJGdata jg;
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
  int colour;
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
  for (const DisplayCase& c : kCases) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(jg.GetColorDisp(c.col), c.rgb);
  }
}

}  // namespace
