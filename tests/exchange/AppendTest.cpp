// Appenders: which inputs append nothing, what the new records receive, the setters'
// normalisations, and the explicit-attribute forms.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "exchange/JwwGaibu.h"
#include "tests/support/StoreAccess.h"

namespace {

using Access = TJGdataTestAccess;

// Packs the seven attribute fields into a tuple so that one comparison covers them all; literal
// tuples in the tests must follow this order: IPNo, LGrp, Lay, Col, Ltp, Wid, Attr.
auto Fields(const TJwwEntAttr& a) {
  return std::make_tuple(a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr);
}

// Differs from the attribute state in every field, so a field left unreplaced shows.
constexpr TJwwEntAttr kExplicit = {9, 4, 5, 6, 7, 8, 16};

struct CountCase {
  const char* name;
  // A lambda without captures converts to this pointer, so a row must get its values from literals
  // inside its own body.
  void (*append)(TJGdata&);
  int wantKind;  // kind code of the one entity appended; 0 when nothing may be appended
};

// Lengths and radii are judged against a tolerance of 1e-10: a circle of radius 1e-10 is refused
// and one of 1e-9 accepted. Flatness is judged by magnitude for filled shapes, so A_SolidG refuses
// 1e-11 but takes -1, while an outline arc of flatness 0 is still appended. A_SolidC also refuses
// code 3, A_SolidD code 5, and A_SolidO an inner radius of 0 or equal to the outer one.
const CountCase kCountCases[] = {
    {"LineEndsCloserThanTolerance", [](TJGdata& jg) { jg.A_Line(0, 0, 0, 0.00000000005); }, 0},
    {"LineOfAThousandth", [](TJGdata& jg) { jg.A_Line(0, 0, 0, 0.001); }, 1},
    {"PointAlways", [](TJGdata& jg) { jg.A_Ten(0, 0); }, 5},
    {"MarkEvenWithBadCodeAndScale", [](TJGdata& jg) { jg.A_Mark(0, 0, 0, 0, 99); }, 6},
    {"CircleOfZeroRadius", [](TJGdata& jg) { jg.A_Circle(0, 0, 0); }, 0},
    {"CircleOfNegativeRadius", [](TJGdata& jg) { jg.A_Circle(0, 0, -5); }, 0},
    {"CircleAtTolerance", [](TJGdata& jg) { jg.A_Circle(0, 0, 1e-10); }, 0},
    {"Circle", [](TJGdata& jg) { jg.A_Circle(0, 0, 1e-9); }, 2},
    {"ArcOfZeroRadius", [](TJGdata& jg) { jg.A_Arc(0, 0, 0, 0, 90, 1, 0); }, 0},
    {"ArcOfZeroFlatness", [](TJGdata& jg) { jg.A_Arc(0, 0, 5, 0, 90, 0, 0); }, 3},
    {"TextOfSpacesOnly", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 1, 0, u"\u3000 \t"); }, 0},
    {"TextWithoutDirection", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 1e-10, -1e-10, u"a"); }, 0},
    {"TextOfOneDirection", [](TJGdata& jg) { jg.A_Text(0, 0, 0, 0, -1, u"a"); }, 4},
    {"DimOfZeroLength", [](TJGdata& jg) { jg.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"x"); }, 0},
    {"DimTextWithoutDirection", [](TJGdata& jg) { jg.A_Dim(0, 0, 1, 0, 0, 0, 0, 0, u"x"); }, 0},
    {"Dim", [](TJGdata& jg) { jg.A_Dim(0, 0, 1, 0, 0, 0, 0, 1, u""); }, 7},
    {"Solid2SameCorners", [](TJGdata& jg) { jg.A_Solid2(1, 1, 1, 1 + 5e-11); }, 0},
    {"Solid2", [](TJGdata& jg) { jg.A_Solid2(1, 1, 2, 2); }, 9},
    {"Solid3FirstTwoEqual", [](TJGdata& jg) { jg.A_Solid3(0, 0, 0, 0, 1, 1); }, 0},
    {"Solid3LastTwoEqual", [](TJGdata& jg) { jg.A_Solid3(0, 0, 1, 1, 1, 1); }, 0},
    {"Solid3LastEqualsFirst", [](TJGdata& jg) { jg.A_Solid3(0, 0, 1, 1, 0, 0); }, 0},
    {"Solid3", [](TJGdata& jg) { jg.A_Solid3(0, 0, 1, 0, 1, 1); }, 10},
    {"SolidCCode3", [](TJGdata& jg) { jg.A_SolidC(0, 0, 5, 1, 0, 0, 90, 3); }, 0},
    {"SolidCZeroFlatness", [](TJGdata& jg) { jg.A_SolidC(0, 0, 5, 0, 0, 0, 90, 0); }, 0},
    {"SolidCCodeMinusOne", [](TJGdata& jg) { jg.A_SolidC(0, 0, 5, 1, 0, 0, 90, -1); }, 12},
    {"SolidDCode5", [](TJGdata& jg) { jg.A_SolidD(0, 0, 5, 1, 0, 0, 90, 5); }, 0},
    {"SolidDZeroRadius", [](TJGdata& jg) { jg.A_SolidD(0, 0, 0, 1, 0, 0, 90, 0); }, 0},
    {"SolidDCode100", [](TJGdata& jg) { jg.A_SolidD(0, 0, 5, 1, 0, 0, 90, 100); }, 13},
    {"SolidOInnerEqualsOuter", [](TJGdata& jg) { jg.A_SolidO(0, 0, 5, 1, 0, 0, 90, 5); }, 0},
    {"SolidOInnerZero", [](TJGdata& jg) { jg.A_SolidO(0, 0, 5, 1, 0, 0, 90, 0); }, 0},
    {"SolidOInnerJustInside", [](TJGdata& jg) { jg.A_SolidO(0, 0, 5, 1, 0, 0, 90, 4.99); }, 14},
    {"SolidGZeroFlatness", [](TJGdata& jg) { jg.A_SolidG(0, 0, 5, 1e-11, 0, 0, 90, 2); }, 0},
    {"SolidG", [](TJGdata& jg) { jg.A_SolidG(0, 0, 5, -1, 0, 0, 90, 2); }, 15},
};

TEST(Appenders, DegenerateInputsAppendNothingOthersOneEntryInReadingOrder) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.name);
    TJGdata jg;
    c.append(jg);
    if (c.wantKind == 0) {
      EXPECT_EQ(jg.EntN, 0);
    } else {
      ASSERT_EQ(jg.EntN, 1);
      EXPECT_EQ(jg.EntNo[0].yn, c.wantKind);
      EXPECT_EQ(jg.EntNo[0].no, 0);
    }
  }
}

TEST(Appenders, ReadingOrderNamesEachKindsOwnIndex) {
  TJGdata jg;
  jg.A_Line(0, 0, 1, 0);
  jg.A_Circle(0, 0, 1);
  jg.A_Line(0, 0, 2, 0);
  jg.A_Solid4(0, 0, 0, 0, 1, 0, 1, 1);  // reduced to a triangle
  ASSERT_EQ(jg.EntN, 4);
  // Each pair is the kind code and the index within that kind's own array, so the second line is
  // {1, 1} although it is third in reading order.
  const int want[4][2] = {{1, 0}, {2, 0}, {1, 1}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(jg.EntNo[i].yn, want[i][0]) << i;
    EXPECT_EQ(jg.EntNo[i].no, want[i][1]) << i;
  }
  EXPECT_EQ(jg.EntLine[1].x2, 2);
  EXPECT_EQ(jg.EntLine[1].CrvNo, 0);
}

// A count is a public field; one set below zero must not send the append before the array.
TEST(Appenders, CountSetBelowZeroStartsAgainAtZero) {
  TJGdata jg;
  jg.EntLineN = -3;
  jg.EntSld3N = -1000;
  jg.A_Line(0, 0, 7, 0);
  jg.A_Solid4(0, 0, 0, 0, 1, 0, 1, 1);  // reduced to a triangle
  ASSERT_EQ(jg.EntN, 2);
  EXPECT_EQ(std::make_tuple(jg.EntLineN, jg.EntNo[0].yn, jg.EntNo[0].no), std::make_tuple(1, 1, 0));
  EXPECT_EQ(std::make_tuple(jg.EntSld3N, jg.EntNo[1].yn, jg.EntNo[1].no),
            std::make_tuple(1, 10, 0));
  EXPECT_EQ(jg.EntLine[0].x2, 7);
  EXPECT_EQ(jg.EntSld3[0].y3, 1);
}

TEST(Appenders, GrowInStepsOfAThousand) {
  TJGdata jg;
  for (int k = 1; k <= 1000; ++k) jg.A_Line(0, 0, k, 0);
  EXPECT_EQ(jg.EntLine.size(), 1000u);
  jg.A_Line(0, 0, 1001, 0);
  // size() is the allocated room and EntLineN the number in use: the 1001st line lands at index
  // 1000 and takes the room from 1000 to 2000. A loop over the stored lines must therefore stop at
  // EntLineN.
  EXPECT_EQ(jg.EntLine.size(), 2000u);
  EXPECT_EQ(jg.EntLineN, 1001);
  EXPECT_EQ(jg.EntLine[1000].x2, 1001);
}

TEST(Appenders, NormaliseMarkArcTextAndDimensionValues) {
  TJGdata jg;
  jg.A_Mark(1, 2, 0, 45, 20);
  jg.A_Mark(1, 2, -1e-11, 45, -8);
  jg.A_Mark(1, 2, -2, 45, -7);
  jg.A_Arc(0, 0, 5, 10, 20, -1e-11, 30);
  jg.A_Text(12, 0, 0, 1, 0, u"a");
  jg.A_Text(-1, 0, 0, 1, 0, u"a");
  jg.A_Text(9, 0, 0, 1, 0, u" a ");
  jg.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u"");
  jg.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u" 12 ");
  jg.A_Dim(0, 0, 0.1, 0.2, 0, 0, 1, 0, u"\u3000");

  // A mark scale within the tolerance of 0 becomes 1, while -2 is kept. Codes 20 and -8 become -3,
  // while -7 is still accepted.
  EXPECT_EQ(std::make_tuple(jg.EntMark[0].bai, jg.EntMark[0].cod), std::make_tuple(1.0, -3));
  EXPECT_EQ(std::make_tuple(jg.EntMark[1].bai, jg.EntMark[1].cod), std::make_tuple(1.0, -3));
  EXPECT_EQ(std::make_tuple(jg.EntMark[2].bai, jg.EntMark[2].cod), std::make_tuple(-2.0, -7));
  // A flatness of -1e-11 counts as zero and becomes 1, and the angles beside it are left as given.
  EXPECT_EQ(jg.EntArc[0].he, 1);
  EXPECT_EQ(std::make_tuple(jg.EntArc[0].sa, jg.EntArc[0].ea, jg.EntArc[0].ka),
            std::make_tuple(10.0, 20.0, 30.0));
  // Text numbers 12 and -1 are out of range and become 0; 9 is kept.
  EXPECT_EQ(jg.EntText[0].no, 0);
  EXPECT_EQ(jg.EntText[1].no, 0);
  EXPECT_EQ(jg.EntText[2].no, 9);
  EXPECT_EQ(jg.EntText[2].st, u" a ");
  // An empty dimension text is replaced by the measured length, here the 3-4-5 triangle's 5.
  EXPECT_EQ(jg.EntDim[0].txt.st, u"5");
  EXPECT_EQ(jg.EntDim[1].txt.st, u" 12 ");
  // A text of just an ideographic space counts as empty too. The length is the root of 0.01 +
  // 0.04, written with ten decimals; the plain 5 above shows that trailing zeros are dropped.
  EXPECT_EQ(jg.EntDim[2].txt.st, u"0.2236067977");
  EXPECT_EQ(jg.EntDim[0].txt.no, 2);
  EXPECT_EQ(jg.EntDim[0].lin.CrvNo, 0);
  EXPECT_EQ(jg.EntDim[0].lin.y2, 4);
}

struct SetterCase {
  const char* name;
  void (*set)(TJGdata&);
  double (*get)(TJGdata&);
  double want;
};

double Wid(TJGdata& jg) { return Access::w_Wid(jg); }
double Attr(TJGdata& jg) { return Access::w_Attr(jg); }
double Mbs(TJGdata& jg) { return Access::w_Mbs(jg); }
double SlCol(TJGdata& jg) { return Access::w_SlCol(jg); }
// The colour setters leave a display value in aSCol or aCol besides the stored colour; the two can
// differ, as for A_Col(12, 1), which stores 103 and displays 65280.
double SColDisp(TJGdata& jg) { return jg.aSCol; }
double Col(TJGdata& jg) { return Access::w_Col(jg); }
double ColDisp(TJGdata& jg) { return jg.aCol; }
double Ltp(TJGdata& jg) { return Access::w_Ltp(jg); }
double PtCol(TJGdata& jg) { return Access::w_PtCol(jg); }
double Mjs(TJGdata& jg) { return Access::w_Mjs(jg); }
double MjsW(TJGdata& jg) { return Access::w_MjsW(jg); }
double MjsC(TJGdata& jg) { return Access::w_MjsC(jg); }
double LGrp(TJGdata& jg) { return Access::w_LGrp(jg); }

// Attribute bits are cut down in two steps: 63 loses 32 as an unknown bit, then 8 because 16 is
// set, leaving 23. RGB is packed with red lowest, so (1, 2, 3) gives 1 + 2 * 256 + 3 * 65536, and
// the component 300 counts as 0. The last argument of A_Col, A_Ltp and A_PCol selects the host's
// numbering: with 1, line type 10 becomes 11, and with 0 it stays 10.
const SetterCase kSetterCases[] = {
    {"WidMinusOneTakesCurrent",
     [](TJGdata& jg) {
       // The current width must be set first, since the setter reads it during the call. -1 asks
       // for it, whereas -2 gives 0.
       jg.CurWid = 7;
       jg.A_Wid(-1);
     },
     Wid, 7},
    {"WidAboveRange", [](TJGdata& jg) { jg.A_Wid(40000); }, Wid, 0},
    {"WidTop", [](TJGdata& jg) { jg.A_Wid(30000); }, Wid, 30000},
    {"WidBelowRange", [](TJGdata& jg) { jg.A_Wid(-2); }, Wid, 0},
    {"AttrFiveBeatsFour", [](TJGdata& jg) { jg.A_Attr(24); }, Attr, 16},
    {"AttrOneAndFour", [](TJGdata& jg) { jg.A_Attr(9); }, Attr, 9},
    {"AttrOtherBitsIgnored", [](TJGdata& jg) { jg.A_Attr(32 + 31); }, Attr, 23},
    {"MbsAboveRange", [](TJGdata& jg) { jg.A_Mbs(9); }, Mbs, 0},
    {"MbsBelowRange", [](TJGdata& jg) { jg.A_Mbs(-1); }, Mbs, 0},
    {"MbsTop", [](TJGdata& jg) { jg.A_Mbs(8); }, Mbs, 8},
    {"SColRgbBadComponentIsZero", [](TJGdata& jg) { jg.A_SColRGB(255, 0, 300); }, SlCol, 255},
    {"SColRgbDisplay", [](TJGdata& jg) { jg.A_SColRGB(1, 2, 3); }, SColDisp, 1 + 512 + 196608},
    {"SColInRange", [](TJGdata& jg) { jg.A_SCol(255); }, SColDisp, 255},
    {"SColNegative", [](TJGdata& jg) { jg.A_SCol(-1); }, SlCol, 0},
    {"SColNegativeDisplay", [](TJGdata& jg) { jg.A_SCol(-1); }, SColDisp, 0},
    {"SColAboveRange", [](TJGdata& jg) { jg.A_SCol(0x1000000); }, SlCol, 0},
    {"ColHostCode", [](TJGdata& jg) { jg.A_Col(12, 1); }, Col, 103},
    {"ColHostCodeDisplay", [](TJGdata& jg) { jg.A_Col(12, 1); }, ColDisp, 65280},
    {"ColAsGiven", [](TJGdata& jg) { jg.A_Col(12, 0); }, Col, 12},
    {"ColZeroIsCurrent",
     [](TJGdata& jg) {
       // Colour 0 stands for the current colour, and CurCol comes through as 4 even though the
       // last argument asks for host numbering.
       jg.CurCol = 4;
       jg.A_Col(0, 1);
     },
     Col, 4},
    {"LtpHostCode", [](TJGdata& jg) { jg.A_Ltp(10, 1); }, Ltp, 11},
    {"LtpAsGiven", [](TJGdata& jg) { jg.A_Ltp(10, 0); }, Ltp, 10},
    {"PColDisplay", [](TJGdata& jg) { jg.A_PCol(6, 0); }, ColDisp, 16711680},
    {"PColHostCode", [](TJGdata& jg) { jg.A_PCol(25, 1); }, PtCol, 116},
    {"LGrpAsGiven", [](TJGdata& jg) { jg.A_LGrp(11); }, LGrp, 11},
    {"MjsKeepsFreeSizeForEveryKind", [](TJGdata& jg) { jg.A_Mjs(3, 1.5, 2, 0.5, 4, 0); }, MjsW,
     1.5},
    {"MjsColourDisplay", [](TJGdata& jg) { jg.A_Mjs(3, 1.5, 2, 0.5, 4, 0); }, ColDisp, 49344},
    {"MjsOutOfRangeTakesCurrentKind",
     [](TJGdata& jg) {
       jg.CurMjs = 5;
       jg.A_Mjs(11, 1.5, 2, 0.5, 4, 0);
     },
     Mjs, 5},
    {"MjsOutOfRangeKeepsGivenSizeForNumberedKind",
     [](TJGdata& jg) {
       // The current kind 5 is a numbered one, so the size passed in stays in w_MjsW and CurMjsW
       // is not used.
       jg.CurMjs = 5;
       jg.A_Mjs(-1, 1.5, 2, 0.5, 4, 0);
     },
     MjsW, 1.5},
    {"MjsOutOfRangeTakesCurrentFreeSize",
     [](TJGdata& jg) {
       // With current kind 0 the free size is in force, so CurMjsW replaces the argument 1.5.
       jg.CurMjs = 0;
       jg.CurMjsW = 7;
       jg.A_Mjs(11, 1.5, 2, 0.5, 4, 0);
     },
     MjsW, 7},
    {"MjsOutOfRangeTakesCurrentFreeColour",
     [](TJGdata& jg) {
       jg.CurMjs = 0;
       // The colour follows the same path as the size: CurMjsC gives 6 in place of the argument 4.
       jg.CurMjsC = 6;
       jg.A_Mjs(11, 1.5, 2, 0.5, 4, 1);
     },
     MjsC, 6},
};

TEST(Setters, NormaliseAsTheHostExpects) {
  for (const SetterCase& c : kSetterCases) {
    SCOPED_TRACE(c.name);
    // A new store for each row keeps one row's Cur values from reaching the next.
    TJGdata jg;
    c.set(jg);
    EXPECT_EQ(c.get(jg), c.want);
  }
}

TEST(Setters, FontFallsBackToTheCurrentFont) {
  TJGdata jg;
  jg.CurFont = u"host font";
  jg.A_Font(u"<>");
  EXPECT_EQ(Access::w_Font(jg), u"host font");
  // Storing another font in between shows that the empty name below really fetches CurFont again
  // instead of leaving w_Font as it was.
  jg.A_Font(u"mine");
  EXPECT_EQ(Access::w_Font(jg), u"mine");
  jg.A_Font(u"");
  EXPECT_EQ(Access::w_Font(jg), u"host font");
}

TEST(Setters, LeaveTheWritersFlagsAlone) {
  TJGdata jg;
  jg.S_Init();
  // Writes one line and lowers the group flag, which A_LGrp must not raise again. As A_LGrp
  // changes the value itself, the later S_LGrp(3) sees no difference and t_MemN stays 1.
  jg.S_LGrp(0);
  jg.A_LGrp(3);
  jg.A_Col(5, 0);
  EXPECT_FALSE(Access::w_FlgLGrp(jg));
  EXPECT_TRUE(Access::w_FlgCol(jg));
  jg.S_LGrp(3);  // compared against the 3 that the setter left, so nothing is written
  EXPECT_EQ(jg.t_MemN, 1);
}

TEST(Appenders, TakeTheAttributeStateAndKeepIt) {
  TJGdata jg;
  jg.A_LGrp(2);
  jg.A_Lay(3);
  jg.A_Col(4, 0);
  jg.A_Ltp(5, 0);
  jg.A_Wid(6);
  jg.A_Attr(1);
  Access::w_IPNo(jg) = 7;
  jg.A_Line(0, 0, 1, 0);
  jg.A_Circle(0, 0, 1);
  EXPECT_EQ(Fields(jg.EntLine[0].att), std::make_tuple(7, 2, 3, 4, 5, 6, 1));
  // Appending copies the state and does not use it up, so the circle gets the same seven values as
  // the line.
  EXPECT_EQ(Fields(jg.EntCirc[0].att), Fields(jg.EntLine[0].att));
  EXPECT_EQ(Access::w_IPNo(jg), 7);
  EXPECT_EQ(Access::w_Attr(jg), 1);
}

TEST(Appenders, PointsAndMarksTakeThePointColour) {
  TJGdata jg;
  jg.A_Col(3, 0);
  jg.A_PCol(5, 0);
  jg.A_Ten(0, 0);
  jg.A_Mark(0, 0, 1, 0, 1);
  jg.A_Ten(kExplicit, 0, 0);
  jg.A_Mark(kExplicit, 0, 0, 1, 0, 1);
  EXPECT_EQ(jg.EntPnt[0].att.Col, 5);
  EXPECT_EQ(jg.EntMark[0].att.Col, 5);
  EXPECT_EQ(jg.EntPnt[1].att.Col, kExplicit.Col);
  EXPECT_EQ(jg.EntMark[1].att.Col, kExplicit.Col);
}

TEST(Appenders, TextsTakeSizeAndColourFromTheirKind) {
  TJGdata jg;
  // Kind 3 gets its own width, height, spacing and colour. The values passed to A_Mjs for kind 3
  // below differ from these, so the text must draw on the table; for kind 0 the passed values are
  // the ones it stores.
  jg.Mojisyu[3] = {4.0, 5.0, 0.5, 7};
  jg.A_Mbs(2);
  jg.A_Font(u"f");
  jg.A_Mjs(3, 1, 1, 0, 9, 0);
  jg.A_Text(1, 0, 0, 1, 0, u"kind");
  jg.A_Mjs(0, 1.5, 2.5, 0.25, 9, 0);
  jg.A_Text(1, 0, 0, 1, 0, u"free");
  const TJwwEntText& k = jg.EntText[0];
  const TJwwEntText& f = jg.EntText[1];
  EXPECT_EQ(std::make_tuple(k.cn, k.mw, k.mh, k.md, k.att.Col),
            std::make_tuple(3, 4.0, 5.0, 0.5, 7));
  EXPECT_EQ(std::make_tuple(f.cn, f.mw, f.mh, f.md, f.att.Col),
            std::make_tuple(0, 1.5, 2.5, 0.25, 9));
  EXPECT_EQ(std::make_tuple(k.cc, k.fo, k.st),
            std::make_tuple(2, std::u16string(u"f"), std::u16string(u"kind")));
}

TEST(Appenders, ExplicitTextColourWinsButADimensionsTextKeepsItsKindsColour) {
  TJGdata jg;
  jg.A_Mjs(3, 1, 1, 0, 9, 0);
  jg.A_Text(kExplicit, 0, 0, 0, 1, 0, u"a");
  jg.A_Dim(kExplicit, 0, 0, 3, 4, 0, 0, 1, 0, u"");
  EXPECT_EQ(jg.EntText[0].att.Col, kExplicit.Col);
  const TJwwEntDim& d = jg.EntDim[0];
  EXPECT_EQ(Fields(d.att), Fields(kExplicit));
  EXPECT_EQ(Fields(d.lin.att), Fields(kExplicit));
  // The expected text attributes are the explicit ones with just Col taken from the kind 3 entry.
  TJwwEntAttr textAttr = kExplicit;
  textAttr.Col = jg.Mojisyu[3].MjsC;
  EXPECT_EQ(Fields(d.txt.att), Fields(textAttr));

  jg.A_Mjs(0, 1, 1, 0, 9, 0);  // a free-size dimension text has no kind colour to keep
  jg.A_Dim(kExplicit, 0, 0, 3, 4, 0, 0, 1, 0, u"");
  EXPECT_EQ(jg.EntDim[1].txt.att.Col, kExplicit.Col);
}

struct ExplicitCase {
  const char* name;
  void (*append)(TJGdata&, const TJwwEntAttr&);
  // Looks up the newest record through the count, since the array's size includes unused room.
  // With a count of 0 the index would be -1, hence the ASSERT on EntN before the call.
  TJwwEntAttr (*last)(const TJGdata&);
};

// Each row reads the array its appender fills: A_SolidD stores into EntSldE, and the four-corner
// solid whose last two corners coincide into EntSld3.
const ExplicitCase kExplicitCases[] = {
    {"Line", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Line(at, 0, 0, 1, 0); },
     [](const TJGdata& jg) { return jg.EntLine[jg.EntLineN - 1].att; }},
    {"Circle", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Circle(at, 0, 0, 1); },
     [](const TJGdata& jg) { return jg.EntCirc[jg.EntCircN - 1].att; }},
    {"Arc", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Arc(at, 0, 0, 1, 0, 90, 1, 0); },
     [](const TJGdata& jg) { return jg.EntArc[jg.EntArcN - 1].att; }},
    {"Solid2", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Solid2(at, 0, 0, 1, 0); },
     [](const TJGdata& jg) { return jg.EntSld2[jg.EntSld2N - 1].att; }},
    {"Solid3", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Solid3(at, 0, 0, 1, 0, 1, 1); },
     [](const TJGdata& jg) { return jg.EntSld3[jg.EntSld3N - 1].att; }},
    {"Solid4", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Solid4(at, 0, 0, 1, 0, 1, 1, 0, 1); },
     [](const TJGdata& jg) { return jg.EntSld4[jg.EntSld4N - 1].att; }},
    {"Solid4ReducedToTriangle",
     [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_Solid4(at, 0, 0, 1, 0, 1, 1, 1, 1); },
     [](const TJGdata& jg) { return jg.EntSld3[jg.EntSld3N - 1].att; }},
    {"SolidC", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_SolidC(at, 0, 0, 5, 1, 0, 0, 90, 0); },
     [](const TJGdata& jg) { return jg.EntSldC[jg.EntSldCN - 1].att; }},
    {"SolidD", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_SolidD(at, 0, 0, 5, 1, 0, 0, 90, 0); },
     [](const TJGdata& jg) { return jg.EntSldE[jg.EntSldEN - 1].att; }},
    {"SolidO", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_SolidO(at, 0, 0, 5, 1, 0, 0, 90, 2); },
     [](const TJGdata& jg) { return jg.EntSldO[jg.EntSldON - 1].att; }},
    {"SolidG", [](TJGdata& jg, const TJwwEntAttr& at) { jg.A_SolidG(at, 0, 0, 5, 1, 0, 0, 90, 2); },
     [](const TJGdata& jg) { return jg.EntSldG[jg.EntSldGN - 1].att; }},
};

TEST(Appenders, ExplicitAttributesReplaceAllSevenFields) {
  for (const ExplicitCase& c : kExplicitCases) {
    SCOPED_TRACE(c.name);
    TJGdata jg;
    jg.A_SCol(255);
    c.append(jg, kExplicit);
    ASSERT_EQ(jg.EntN, 1);
    EXPECT_EQ(Fields(c.last(jg)), Fields(kExplicit));
  }
}

TEST(Appenders, ExplicitSolidsKeepTheSolidColour) {
  TJGdata jg;
  jg.A_SCol(255);
  jg.A_Solid4(kExplicit, 0, 0, 0, 0, 1, 0, 1, 1);
  ASSERT_EQ(jg.EntSld3N, 1);
  // The solid colour comes from A_SCol and is separate from att.Col, so explicit attributes don't
  // replace it.
  EXPECT_EQ(jg.EntSld3[0].Color, 255);
  EXPECT_EQ(jg.EntSld4N, 0);
}

TEST(Appenders, ExplicitFormOfDegenerateInputChangesNothing) {
  TJGdata jg;
  jg.A_Line(0, 0, 1, 0);
  jg.A_Line(kExplicit, 0, 0, 0, 0);
  jg.A_Solid4(kExplicit, 0, 0, 1, 0, 0, 0, 1, 1);
  jg.A_Dim(kExplicit, 0, 0, 1, 0, 0, 0, 0, 0, u"x");
  EXPECT_EQ(jg.EntN, 1);
  EXPECT_EQ(jg.EntLineN, 1);
  // The line stored earlier must keep the starting state, colour 1 and line type 1 with the rest
  // 0; it would hold kExplicit if a refused append still wrote to the last record.
  EXPECT_EQ(Fields(jg.EntLine[0].att), std::make_tuple(0, 0, 0, 1, 1, 0, 0));
}

// Corners as (x, y) pairs; keep names the corners of the result in order.
struct Solid4Case {
  const char* name;
  std::array<double, 8> corners;
  int wantKind;
  std::array<int, 4> keep;  // corner numbers 1..4 that the result holds, 0 for none
};

// Repeats between neighbouring corners, the fourth and first included, leave a triangle; a repeat
// across the diagonal or three equal corners leave nothing. Within the tolerance the earlier
// corner is the one kept, so the 5e-11 row expects corner 1's exact coordinates.
const Solid4Case kSolid4Cases[] = {
    {"SecondIsFirst", {0, 0, 0, 0, 1, 0, 1, 1}, 10, {1, 3, 4, 0}},
    {"SecondWithinToleranceOfFirst", {0, 0, 5e-11, -5e-11, 1, 0, 1, 1}, 10, {1, 3, 4, 0}},
    {"ThirdIsFirst", {0, 0, 1, 0, 0, 0, 1, 1}, 0, {}},
    {"FourthIsFirst", {0, 0, 1, 0, 1, 1, 0, 0}, 10, {1, 2, 3, 0}},
    {"ThirdIsSecond", {0, 0, 1, 0, 1, 0, 1, 1}, 10, {1, 2, 4, 0}},
    {"FourthIsSecond", {0, 0, 1, 0, 1, 1, 1, 0}, 0, {}},
    {"FourthIsThird", {0, 0, 1, 0, 1, 1, 1, 1}, 10, {1, 2, 3, 0}},
    {"ThreeCornersTogether", {0, 0, 0, 0, 0, 0, 1, 1}, 0, {}},
    {"FourDistinct", {0, 0, 1, 0, 1, 1, 0, 1}, 11, {1, 2, 3, 4}},
};

TEST(ASolid4, ReducesRepeatedCornersToATriangleOrNothing) {
  for (const Solid4Case& c : kSolid4Cases) {
    SCOPED_TRACE(c.name);
    TJGdata jg;
    const auto& p = c.corners;
    jg.A_Solid4(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    EXPECT_EQ(jg.EntSld3N, c.wantKind == 10 ? 1 : 0);
    EXPECT_EQ(jg.EntSld4N, c.wantKind == 11 ? 1 : 0);
    // Starts at zero so that the fourth corner of a triangle, and all corners when nothing is
    // stored, match the zeros left in want.
    std::array<double, 8> got{};
    if (jg.EntSld3N == 1) {
      const TJwwEntSld3& s = jg.EntSld3[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, 0, 0};
    } else if (jg.EntSld4N == 1) {
      const TJwwEntSld4& s = jg.EntSld4[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    }
    std::array<double, 8> want{};
    for (int k = 0; k < 4; ++k) {
      if (c.keep[k] == 0) continue;
      // Corner n starts at p[2 * (n - 1)]: for keep {1, 3, 4, 0} and k = 1 this is p[4], the third
      // corner's x.
      const std::size_t from = 2 * static_cast<std::size_t>(c.keep[k] - 1);
      want[2 * static_cast<std::size_t>(k)] = p[from];
      want[2 * static_cast<std::size_t>(k) + 1] = p[from + 1];
    }
    EXPECT_EQ(got, want);
  }
}

}  // namespace
