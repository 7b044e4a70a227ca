// The exchange-file reader: what the store holds after the host's lines are read. Every table
// runs in each encoding the host may write, since the lines must mean the same in all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "tests/support/Snippet.h"
#include "tests/support/StoreAccess.h"

namespace {

using namespace std::string_view_literals;
using Access = TJGdataTestAccess;

// Writes short exchange texts to temporary files, reads them with OpenTempFile and checks what the
// TJGdata then holds. A ReadCase pairs a text with its check, and ReaderIn runs whole tables of
// them once in each of four encodings, with a new store for each row so that no state leaks
// between rows. Later tests write raw bytes, very long lines and repeated blocks to cover decoding
// errors, the token limit and the room each store reserves. Kinds, layers and flags are running
// state in the reader, so the order of lines within a text matters.
struct ReadCase {
  const char* name;
  // A view carries its own length, so a row written with the sv suffix can hold NUL characters.
  // Without the suffix the text would end at the first NUL.
  std::u16string_view text;
  // A plain function pointer, which takes both the lambdas without captures and ExpectNothingRead.
  // A failed ASSERT_ inside one leaves that check alone, and the rows after it still run.
  void (*check)(TJGdata&);
};

class ReaderIn : public testing::TestWithParam<SnippetEncoding> {
 protected:
  void ExpectAll(const ReadCase* begin, const ReadCase* end) {
    // The trace puts the row's name into each failure message, without which a failing row could
    // not be told from its neighbours.
    for (const ReadCase* c = begin; c != end; ++c) {
      SCOPED_TRACE(c->name);
      TJGdata jg;
      jg.OpenTempFile(WriteTempFile(c->text, GetParam()));
      c->check(jg);
    }
  }
  // The length comes from the array type, so a table can grow without a count to maintain. The
  // call inside has two arguments and therefore picks the pointer overload.
  template <std::size_t N>
  void ExpectAll(const ReadCase (&cases)[N]) {
    ExpectAll(cases, cases + N);
  }
};

// Nothing was stored and no state changed: the store still equals a fresh one where it counts.
void ExpectNothingRead(TJGdata& jg) {
  // Counts alone would miss a line that only changed the running state, so the colour, the curve
  // number and the two flags are compared with their starting values too. w_FlgLGrp, for one,
  // stays true until an lg line has been read.
  EXPECT_EQ(jg.EntN, 0);
  EXPECT_EQ(jg.IPointN, 0);
  EXPECT_TRUE(jg.ZumenFile.empty());
  EXPECT_EQ(Access::w_CrvNo(jg), 0);
  EXPECT_EQ(Access::w_Col(jg), 1);
  EXPECT_TRUE(Access::w_FlgLGrp(jg));
  EXPECT_TRUE(Access::w_FlgCol(jg));
}

// ---- Splitting lines into tokens -----------------------------------------------------------

const ReadCase kTokenCases[] = {
    {"CircleOfFourTokens", u"ci 10 20 5\n",
     [](TJGdata& jg) {
       // The count is asserted before the entry is read, since indexing an empty store is
       // undefined. Keyword and three values make four tokens. In the next row the space after the
       // 5 opens an empty fifth token, which fits neither the circle of four nor the arc of eight,
       // so nothing is stored.
       ASSERT_EQ(jg.EntCircN, 1);
       EXPECT_EQ(jg.EntCirc[0].cx, 10);
       EXPECT_EQ(jg.EntCirc[0].cy, 20);
       EXPECT_EQ(jg.EntCirc[0].cr, 5);
     }},
    {"TrailingSpaceOpensAFifthToken", u"ci 10 20 5 \n", ExpectNothingRead},
    {"RunsOfSeparatorsAndLeadingOnesMakeNoTokens", u" \t ci \t10   20\t\t5\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.EntCircN, 1); }},
    {"TabSeparates", u"hk\t30\n", [](TJGdata& jg) { EXPECT_EQ(jg.Jikukaku, 30); }},
    {"TextKeepsDoubledSpaces", u"ch 1 2 3 4 \"a  b\n",
     [](TJGdata& jg) {
       // After the opening quote the rest of the line is one token, so the two spaces survive. The
       // quote itself is not stored.
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].st, u"a  b");
       EXPECT_EQ(jg.EntText[0].no, 0);
     }},
    {"QuoteWithoutSpaceFusesTheLastNumberAndTheText", u"ch 1 2 3 4\"a  b\n", ExpectNothingRead},
    {"TextKeepsQuotesEqualsSignsAndTabs", u"ch 1 2 3 4 \"say \"hi\"\ta=b \"\n",
     [](TJGdata& jg) {
       // Only the first quote opens the text. Later quotes, the tab, the equals sign and the space
       // before the line end all belong to it.
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].st, u"say \"hi\"\ta=b \"");
     }},
    {"FullWidthSpaceIsNoSeparator", u"10　20 30 40 50\n",
     [](TJGdata& jg) {
       // The ideographic space joins the first two numbers into one token. That leaves exactly the
       // four tokens a line needs, so the line is stored with a zero in front.
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].x1, 0);  // "10　20" is no number
       EXPECT_EQ(jg.EntLine[0].y1, 30);
     }},
    {"FullWidthQuoteIsNoQuote", u"ch 1 2 3 4 ＂a b\n",
     [](TJGdata& jg) {
       // Without an ASCII quote the space still separates, so the text is only the sixth token and
       // the "b" after it is ignored.
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].st, u"＂a");
     }},
    {"EmptyLineSpacesAndALoneQuoteDoNothing", u"\n   \n\t\n\"\n", ExpectNothingRead},
    {"FileNameKeepsItsSpaces", u"file=C:\\図面\\my drawing.zmn\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.ZumenFile, u"C:\\図面\\my drawing.zmn"); }},
    {"FileIsFoundAnywhereInTheFirstToken", u"xfile=abc\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.ZumenFile, u"=abc"); }},
    {"QuotedFontNameKeepsItsSpace", u"cn\"$<見出し 明朝>\n",
     [](TJGdata& jg) { EXPECT_EQ(Access::w_Font(jg), u"<見出し 明朝>"); }},
    {"UnquotedFontNameStopsAtTheSpace", u"cn$<見出し 明朝>\n",
     [](TJGdata& jg) { EXPECT_EQ(Access::w_Font(jg), u"<見出し"); }},
    {"PointOfThreeNumbersIsALineFromZero", u"pt 1 2 3\n",
     [](TJGdata& jg) {
       // Four tokens are neither a point (three) nor a mark (six), so the reader takes them as a
       // line. The word "pt" reads as 0, giving (0,1) to (2,3).
       EXPECT_EQ(jg.EntPntN, 0);
       ASSERT_EQ(jg.EntLineN, 1);
       const TJwwEntLine& l = jg.EntLine[0];
       EXPECT_EQ(l.x1, 0);
       EXPECT_EQ(l.y1, 1);
       EXPECT_EQ(l.x2, 2);
       EXPECT_EQ(l.y2, 3);
     }},
    {"TrailingSpaceMakesAPointALine", u"pt 1 2 \n",
     [](TJGdata& jg) {
       // The trailing space adds an empty fourth token that reads as 0, so the line runs from
       // (0,1) to (2,0).
       EXPECT_EQ(jg.EntPntN, 0);
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].x2, 2);
       EXPECT_EQ(jg.EntLine[0].y2, 0);
     }},
    {"KeywordWithTheWrongCountFallsThroughToALine", u"hn 1 2 3\n",
     [](TJGdata& jg) {
       // An hn line needs four values. With three it has the four tokens of a line and is stored
       // as one, leaving the area as it was.
       EXPECT_EQ(jg.AreaX1, 0);
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].y1, 1);
     }},
    {"BadNumbersReadAsZero", u"1 abc 1,5 1e999x\n",
     [](TJGdata& jg) {
       // A token must be a number from end to end: "1,5" gives 0 rather than 1, and the x spoils
       // "1e999x".
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].x1, 1);
       EXPECT_EQ(jg.EntLine[0].y1, 0);
       EXPECT_EQ(jg.EntLine[0].x2, 0);
       EXPECT_EQ(jg.EntLine[0].y2, 0);
     }},
};

TEST_P(ReaderIn, SplitsLinesIntoTokens) { ExpectAll(kTokenCases); }

// ---- Lines and the file as a whole -----------------------------------------------------------

const ReadCase kFileCases[] = {
    {"EveryLineEndCountsAndSoDoesALastLineWithoutOne",
     u"ci 1 1 1\rci 2 2 2\nci 3 3 3\r\nci 4 4 4\n\rci 5 5 5",
     [](TJGdata& jg) {
       // The five lines end in CR, LF, CR LF, LF CR and nothing. The pair LF CR merely produces an
       // empty line between the fourth and the fifth.
       ASSERT_EQ(jg.EntCircN, 5);
       EXPECT_EQ(jg.EntCirc[4].cr, 5);
     }},
    {"TextEndsAtTheFirstNulOfPadding", u"ci 1 1 1\nci 2 2 2\0\0\r\n\0\n"sv,
     [](TJGdata& jg) { EXPECT_EQ(jg.EntCircN, 2); }},
    // The answer's "hd" would delete what follows the NUL and never give it back.
    {"TextAfterANulLeavesTheStoreEmpty", u"hp1 0 0\nci 1 1 1\nci 2 2\0 2\nci 3 3 3\n"sv,
     ExpectNothingRead},
    {"AttributeLinesActOnTheLinesAfterThem", u"lc5\nci 1 1 1\nlc6\n",
     [](TJGdata& jg) {
       // The circle keeps the colour in force when it was read. The later lc6 changes only the
       // running state and does not reach back.
       EXPECT_EQ(jg.EntCirc[0].att.Col, 5);
       EXPECT_EQ(Access::w_Col(jg), 6);
       EXPECT_EQ(jg.Mojisyu[1].MjsW, 3.0);  // untouched defaults stay
     }},
};

TEST_P(ReaderIn, ReadsEveryLineOfTheFile) { ExpectAll(kFileCases); }

TEST_P(ReaderIn, RemembersUtf8Only) {
  TJGdata jg;
  // Set beforehand so that the three encodings other than UTF-8 prove that reading clears the
  // flag, not merely that it started out false.
  jg.MojiCode = true;
  jg.OpenTempFile(WriteTempFile(u"ci 1 2 3\n", GetParam()));
  EXPECT_EQ(jg.MojiCode, GetParam() == SnippetEncoding::Utf8Bom);
  EXPECT_EQ(jg.EntCircN, 1);
}

TEST_P(ReaderIn, DecodesJapaneseText) {
  TJGdata jg;
  // In the Ansi form the half-width kana take one byte each and the kanji two, so a decoder that
  // loses step would damage the rest of the line. The layer group name also keeps its space.
  jg.OpenTempFile(WriteTempFile(u"lgn基本 図面\nch 0 0 1 0 \"寸法ｱｲｳ①\n", GetParam()));
  EXPECT_EQ(jg.LGrpName[0], u"基本 図面");
  ASSERT_EQ(jg.EntTextN, 1);
  EXPECT_EQ(jg.EntText[0].st, u"寸法ｱｲｳ①");
}

// ---- The drawing's settings ------------------------------------------------------------------

const ReadCase kSettingCases[] = {
    {"AxisAngle", u"hk -12.5\n", [](TJGdata& jg) { EXPECT_EQ(jg.Jikukaku, -12.5); }},
    {"GroupScalesNeedSixteenValues",
     u"hs 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\nhs 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9\n",
     [](TJGdata& jg) {
       // The second line has only fifteen values and is ignored as a whole. Had it been taken in
       // part, the first scale would be 9.
       EXPECT_EQ(jg.LGrpScale[0], 2);
       EXPECT_EQ(jg.LGrpScale[15], 17);
     }},
    {"SheetSize", u"hzs 420 297\n",
     [](TJGdata& jg) {
       EXPECT_EQ(jg.ZumenXsize, 420);
       EXPECT_EQ(jg.ZumenYsize, 297);
     }},
    {"TextKindsNeedTenValues",
     u"hcw 1 2 3 4 5 6 7 8 9 10\nhch 11 12 13 14 15 16 17 18 19 20\n"
     u"hcd 0 0 0 0 0 0 0 0 0 .5\nhcc 9 8 7 6 5 4 3 2 1 0\nhcw 7 7 7 7 7 7 7 7 7\n",
     [](TJGdata& jg) {
       // Kinds count from 1, so the first value goes to Mojisyu[1] and the tenth to Mojisyu[10].
       // The last hcw line has nine values and must leave the widths of the first one in place.
       EXPECT_EQ(jg.Mojisyu[1].MjsW, 1);
       EXPECT_EQ(jg.Mojisyu[10].MjsW, 10);
       EXPECT_EQ(jg.Mojisyu[3].MjsH, 13);
       EXPECT_EQ(jg.Mojisyu[10].MjsD, 0.5);
       EXPECT_EQ(jg.Mojisyu[1].MjsC, 9);
       EXPECT_EQ(jg.Mojisyu[10].MjsC, 0);
     }},
    {"PaperDimensions", u"bz\n", [](TJGdata& jg) { EXPECT_TRUE(jg.Zusun); }},
    {"Area", u"hn 1 2 3 4\n",
     [](TJGdata& jg) {
       EXPECT_EQ(jg.AreaX1, 1);
       EXPECT_EQ(jg.AreaY2, 4);
     }},
    {"RgbTakesEveryValueFromNineTokensOn", u"hrgb 1 2 3 4 5 6 7 8 9\nhrgb 5 5 5 5 5 5 5\n",
     [](TJGdata& jg) {
       // Nine values are ten tokens and are all stored. The second line has only eight tokens, one
       // short of the minimum, so it does not overwrite them with fives.
       EXPECT_EQ(jg.RGB[0], 1);
       EXPECT_EQ(jg.RGB[8], 9);
       EXPECT_EQ(jg.RGB[9], 0);
     }},
};

TEST_P(ReaderIn, ReadsTheDrawingsSettings) { ExpectAll(kSettingCases); }

// ---- Attribute lines and the host's current settings -------------------------------------

const ReadCase kAttributeCases[] = {
    {"FirstLayerGroupIsCurrentAndLaterOnesOnlyTheState", u"lg1 2\nlgA\nlgZ\n",
     [](TJGdata& jg) {
       // Only the first lg line sets CurLGrp, here with status 2. Later ones move w_LGrp, where Z
       // is no hexadecimal digit and gives group 0.
       EXPECT_EQ(jg.CurLGrp, 1);
       EXPECT_EQ(jg.LGrpStat[1], 2);
       EXPECT_EQ(jg.LGrpStat[10], 0);
       EXPECT_EQ(Access::w_LGrp(jg), 0);
       EXPECT_FALSE(Access::w_FlgLGrp(jg));
     }},
    {"LowerCaseHexDigitAndLayerStatusByGroup", u"lgb\nlyf 7\nly2\n",
     [](TJGdata& jg) {
       // Layers lie in one array, sixteen to a group: group b is 11 and layer f is 15, so the
       // status 7 lands at 11 * 16 + 15 = 191. The later ly2 moves w_Lay but not CurLay.
       EXPECT_EQ(Access::w_LGrp(jg), 11);
       EXPECT_EQ(jg.LayStat[11 * 16 + 15], 7);
       EXPECT_EQ(jg.CurLay, 15);
       EXPECT_EQ(Access::w_Lay(jg), 2);
     }},
    {"MissingDigitGivesGroupZero", u"lg5\nlg\n",
     [](TJGdata& jg) { EXPECT_EQ(Access::w_LGrp(jg), 0); }},
    {"FirstColourIsCurrent", u"lc3\nlc5\n",
     [](TJGdata& jg) {
       EXPECT_EQ(jg.CurCol, 3);
       EXPECT_EQ(Access::w_Col(jg), 5);
     }},
    {"ColourTenCarriesTheSolidsRgb", u"lc10 255\nsl 0 0 1 1\n",
     [](TJGdata& jg) {
       // The number after colour 10 is kept apart from the colour, in w_SlCol, and a solid takes
       // it as its Color. The next row shows that a number after another colour, such as the 77
       // after lc5, is not taken.
       EXPECT_EQ(Access::w_Col(jg), 10);
       EXPECT_EQ(Access::w_SlCol(jg), 255);
       ASSERT_EQ(jg.EntSld2N, 1);
       EXPECT_EQ(jg.EntSld2[0].Color, 255);
     }},
    {"OtherColoursLeaveTheSolidsRgb", u"lc10 255\nlc5 77\n",
     [](TJGdata& jg) { EXPECT_EQ(Access::w_SlCol(jg), 255); }},
    {"LineTypeAndWidth", u"lt2\nlw3\nlt4\nlw5\n",
     [](TJGdata& jg) {
       // The Cur fields hold the first value read and the w_ fields the latest. WidF records that
       // a width line occurred, which the next row checks from the other side.
       EXPECT_EQ(jg.CurLtp, 2);
       EXPECT_EQ(Access::w_Ltp(jg), 4);
       EXPECT_EQ(jg.CurWid, 3);
       EXPECT_EQ(Access::w_Wid(jg), 5);
       EXPECT_TRUE(jg.WidF);
     }},
    {"NoWidthLineNoWidths", u"lt2\n", [](TJGdata& jg) { EXPECT_FALSE(jg.WidF); }},
    {"FreeTextSizeOfTheFirstKindLine", u"cn0 2.5 2.5 0.5 3\nch 0 0 1 0 \"x\ncn0 4 4 1 6\n",
     [](TJGdata& jg) {
       // The text lies between two cn0 lines and must keep the size and colour of the first. The
       // second changes the w_ fields to 4 and 6 while the Cur fields stay at 2.5 and 3.
       EXPECT_EQ(jg.CurMjs, 0);
       EXPECT_EQ(jg.CurMjsW, 2.5);
       EXPECT_EQ(jg.CurMjsD, 0.5);
       EXPECT_EQ(jg.CurMjsC, 3);
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].mw, 2.5);
       EXPECT_EQ(jg.EntText[0].att.Col, 3);
       EXPECT_EQ(jg.EntText[0].cn, 0);
       EXPECT_EQ(Access::w_MjsW(jg), 4);
       EXPECT_EQ(Access::w_MjsC(jg), 6);
     }},
    {"KindZeroWithoutItsSizeKeepsTheOldSize", u"cn0 9 9\n",
     [](TJGdata& jg) {
       // An incomplete size is dropped as a whole, so neither 9 is taken and the width stays 2.0.
       EXPECT_EQ(jg.CurMjs, 0);
       EXPECT_EQ(jg.CurMjsW, 2.0);
       EXPECT_EQ(Access::w_MjsW(jg), 2.0);
     }},
    {"TextTakesItsKindsSizeAndColourNotTheLineColour",
     u"hcw 1 2 3 4 5 6 7 8 9 10\nhcc 1 2 3 4 5 6 7 8 9 10\nlc9\ncn3\ncc5\nch 0 0 1 0 \"x\n",
     [](TJGdata& jg) {
       // Kind 3 takes the third value of each table line, giving width 3 and colour 3. The 9 of
       // the lc line would show up in att.Col if texts took the line colour.
       ASSERT_EQ(jg.EntTextN, 1);
       const TJwwEntText& t = jg.EntText[0];
       EXPECT_EQ(t.cn, 3);
       EXPECT_EQ(t.mw, 3);
       EXPECT_EQ(t.mh, 3.0);  // the default height of every kind
       EXPECT_EQ(t.att.Col, 3);
       EXPECT_EQ(t.cc, 5);
       EXPECT_EQ(t.fo, u"<ＭＳ ゴシック>");
     }},
    {"KindOutsideTheTableUsesTheFreeSize", u"cn11\nch 0 0 1 0 \"x\n",
     [](TJGdata& jg) {
       // The kinds in the table run from 1 to 10, so 11 must not be used as an index. The free
       // size, 2.0 wide with colour 1, stands in for it.
       EXPECT_EQ(jg.EntText[0].mw, 2.0);
       EXPECT_EQ(jg.EntText[0].att.Col, 1);
     }},
    {"CcTakesOneDigitAndOnlyUpToEight", u"cc12\n",
     [](TJGdata& jg) { EXPECT_EQ(Access::w_Mbs(jg), 1); }},
    {"CcNineIsZero", u"cc3\ncc9\n", [](TJGdata& jg) { EXPECT_EQ(Access::w_Mbs(jg), 0); }},
    {"TextsUnderOneFontLineShareItsName",
     u"cn\"$<a long font name>\nch 0 0 1 0 \"x\nch 0 0 1 0 \"y\ncn\"$<another>\nch 0 0 1 0 \"z\n",
     [](TJGdata& jg) {
       ASSERT_EQ(jg.EntTextN, 3);
       const TJwwEntText* t = jg.EntText.data();
       // Addresses are compared because equal contents would not show that the name is shared.
       // Both texts refer to one string, held once however many texts follow the font line.
       EXPECT_EQ(&t[0].fo.str(), &t[1].fo.str());
       EXPECT_EQ(t[1].fo, u"<a long font name>");
       EXPECT_EQ(t[2].fo, u"<another>");
     }},
    {"FirstNamedFontIsCurrent", u"cn$\ncn$A\ncn$B\n",
     [](TJGdata& jg) {
       // An empty name does not count as the first, so A becomes CurFont although another cn$ line
       // came before it.
       EXPECT_EQ(jg.CurFont, u"A");
       EXPECT_EQ(Access::w_Font(jg), u"B");
     }},
    {"AttributeBitsGoToTheNextEntityOnly", u"z1\nz3\nz1\nci 0 0 1\nci 0 0 2\n",
     [](TJGdata& jg) {
       // z1 sets bit value 1 and z3 sets 4, which together make 5. Repeating z1 sets the same bit
       // again; adding it would give 6. The bits are cleared once an entity has taken them.
       EXPECT_EQ(jg.EntCirc[0].att.Attr, 5);
       EXPECT_EQ(jg.EntCirc[1].att.Attr, 0);
     }},
    {"PointColourForPointsAndMarks", u"lc4\npn6\npt 1 2\npt 1 2 1 0 3\n",
     [](TJGdata& jg) {
       // Points and marks take the colour of the pn line, 6, and not the lc colour 4 that other
       // entities would get.
       EXPECT_EQ(jg.EntPnt[0].att.Col, 6);
       EXPECT_EQ(jg.EntMark[0].att.Col, 6);
     }},
    {"NamesGoToTheCurrentGroupAndLayer", u"lg2\nlgn基本 図面\nly3\nlyn壁\n",
     [](TJGdata& jg) {
       // A name belongs to whatever group and layer are in force when it is read, so the layer
       // name goes to 2 * 16 + 3 = 35.
       EXPECT_EQ(jg.LGrpName[2], u"基本 図面");
       EXPECT_EQ(jg.LayName[2 * 16 + 3], u"壁");
     }},
    {"EntityTakesTheWholeAttributeState", u"lg1\nly2\nlc3\nlt4\nlw5\nhhp7\n1 2 3 4\n",
     [](TJGdata& jg) {
       const TJwwEntAttr& a = jg.EntLine[0].att;
       EXPECT_EQ(a.IPNo, 7);
       EXPECT_EQ(a.LGrp, 1);
       EXPECT_EQ(a.Lay, 2);
       EXPECT_EQ(a.Col, 3);
       EXPECT_EQ(a.Ltp, 4);
       EXPECT_EQ(a.Wid, 5);
     }},
};

TEST_P(ReaderIn, KeepsTheAttributeState) { ExpectAll(kAttributeCases); }

// ---- Curve groups and dimensions -----------------------------------------------------------

const ReadCase kGroupingCases[] = {
    {"CurveGroupsAreNumberedFromOne", u"pl\n0 0 1 0\n1 0 2 0\n#\n2 0 3 0\npl\n3 0 4 0\n",
     [](TJGdata& jg) {
       // The # ends group 1, so the line after it gets 0. The next pl opens group 2, and its line
       // counts as a member even though no # closes it before the file ends.
       ASSERT_EQ(jg.EntLineN, 4);
       EXPECT_EQ(jg.EntLine[0].CrvNo, 1);
       EXPECT_EQ(jg.EntLine[1].CrvNo, 1);
       EXPECT_EQ(jg.EntLine[2].CrvNo, 0);
       EXPECT_EQ(jg.EntLine[3].CrvNo, 2);
     }},
    {"AttributeLineEndsAGroupButZDoesNot", u"pl\nz2\n0 0 1 0\nlc2\n1 0 2 0\n",
     [](TJGdata& jg) {
       // The z line passes without ending the group, so the first line has both the number and the
       // attribute bits. The lc line does end it, and the second line gets 0.
       EXPECT_EQ(jg.EntLine[0].CrvNo, 1);
       EXPECT_EQ(jg.EntLine[0].att.Attr, 2);
       EXPECT_EQ(jg.EntLine[1].CrvNo, 0);
     }},
    {"OtherEntityEndsAGroup", u"pl\nci 0 0 1\n0 0 1 0\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.EntLine[0].CrvNo, 0); }},
    {"DimensionOfALineAndItsText", u"msg\n0 0 100 0\ncs 50 1 1 0 \"100\n0 0 1 1\n",
     [](TJGdata& jg) {
       // Line and text are moved into a single dimension and counted in neither the line nor the
       // text store. The cs text completes it, which is why the next line is an ordinary one at
       // index 0.
       ASSERT_EQ(jg.EntDimN, 1);
       const TJwwEntDim& d = jg.EntDim[0];
       EXPECT_EQ(d.lin.x1, 0);
       EXPECT_EQ(d.lin.x2, 100);
       EXPECT_EQ(d.txt.no, 2);
       EXPECT_EQ(d.txt.st, u"100");
       EXPECT_EQ(d.txt.x1, 50);
       EXPECT_EQ(jg.EntTextN, 0);
       ASSERT_EQ(jg.EntLineN, 1);  // only the line after the dimension
       EXPECT_EQ(jg.EntLine[0].x2, 1);
       EXPECT_EQ(jg.EntNo[0].yn, 7);
     }},
    {"DimensionLineKeepsItsOwnAttributes", u"msg\nlc3\n0 0 100 0\nlc4\ncs 50 1 1 0 \"100\n",
     [](TJGdata& jg) {
       // The line keeps the attributes from when it was read, colour 3, while the dimension takes
       // those at its text, colour 4. Unlike in a curve group, the lc lines in between do not end
       // the dimension.
       const TJwwEntDim& d = jg.EntDim[0];
       EXPECT_EQ(d.lin.att.Col, 3);
       EXPECT_EQ(d.att.Col, 4);
       EXPECT_EQ(d.txt.att.Col, 2);  // its text kind's colour
       EXPECT_EQ(d.lin.CrvNo, 0);
     }},
    {"OtherTextInADimensionIsAPlainTextAndEndsIt", u"msg\nch 0 0 1 0 \"a\ncs 0 0 1 0 \"b\n",
     [](TJGdata& jg) {
       // Only a cs text completes a dimension. The ch text ends the open one, so the cs that
       // follows is stored as a plain text as well.
       EXPECT_EQ(jg.EntDimN, 0);
       ASSERT_EQ(jg.EntTextN, 2);
       EXPECT_EQ(jg.EntText[1].no, 2);
     }},
    {"CurveGroupEndsADimension", u"msg\npl\n0 0 1 0\n",
     [](TJGdata& jg) {
       // The pl takes over from the msg, so the line is stored as the first member of a curve
       // group and not held back for a dimension.
       ASSERT_EQ(jg.EntLineN, 1);
       EXPECT_EQ(jg.EntLine[0].CrvNo, 1);
     }},
};

TEST_P(ReaderIn, FollowsCurveGroupsAndDimensions) { ExpectAll(kGroupingCases); }

// ---- Indicated points ------------------------------------------------------------------------

const ReadCase kPointCases[] = {
    {"PointOne", u"hp1 100 200\n",
     [](TJGdata& jg) {
       // Points are stored under their own number, so hp1 fills entry 1 and not entry 0. A point
       // without a suffix has sta 0.
       const TJwwIndPoint& p = jg.IPoints[1];
       EXPECT_TRUE(p.flg);
       EXPECT_EQ(p.x, 100);
       EXPECT_EQ(p.y, 200);
       EXPECT_EQ(p.sta, 0);
       EXPECT_EQ(jg.IPointN, 1);
     }},
    {"SuffixesSayWhatWasPicked", u"hp1- 0 0\nhp2ln 0 0\nhp3ci 0 0\nhp4ch 0 0\nhp99 5 5\n",
     [](TJGdata& jg) {
       // The suffixes -, ln, ci and ch give 1 to 4. The number 99 is still stored, while the next
       // row shows that 100 is refused.
       EXPECT_EQ(jg.IPoints[1].sta, 1);
       EXPECT_EQ(jg.IPoints[2].sta, 2);
       EXPECT_EQ(jg.IPoints[3].sta, 3);
       EXPECT_EQ(jg.IPoints[4].sta, 4);
       EXPECT_TRUE(jg.IPoints[99].flg);
     }},
    {"OutOfRangeOrShortPointsDoNothing", u"hp100 1 2\nhp0 1 2\nhp1 5\nhp 1 2 3\n",
     ExpectNothingRead},
    {"RepeatedNumberOverwritesAndCountsTwice", u"hp1 1 1\nhp1 2 2\n",
     [](TJGdata& jg) {
       // IPointN counts the hp lines accepted, not the distinct points, so it can exceed the
       // number of entries in use.
       EXPECT_EQ(jg.IPoints[1].x, 2);
       EXPECT_EQ(jg.IPointN, 2);
     }},
    {"PickedPointNumberGoesToTheNextEntityOnly", u"hhp2ci\nci 0 0 1\nci 0 0 2\n",
     [](TJGdata& jg) {
       // The digits before the suffix are the number. It is used up by the first circle, so the
       // second has 0.
       EXPECT_EQ(jg.EntCirc[0].att.IPNo, 2);
       EXPECT_EQ(jg.EntCirc[1].att.IPNo, 0);
     }},
    {"PickedPointNumberWithADashIsZero", u"hhp3-\n0 0 1 0\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.EntLine[0].att.IPNo, 0); }},
    {"PickedPointNumberWithoutSuffix", u"hhp12\n0 0 1 0\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.EntLine[0].att.IPNo, 12); }},
};

TEST_P(ReaderIn, ReadsIndicatedPoints) { ExpectAll(kPointCases); }

// ---- Entities ----------------------------------------------------------------------------

const ReadCase kEntityCases[] = {
    {"ArcOfEightTokens", u"ci 0 0 10 0 90 1 0\nci 0 0 10 0 90\n",
     [](TJGdata& jg) {
       // The second line has six tokens, which fits no entity. Checking EntN as well as EntArcN
       // shows that it was not stored as some other kind.
       ASSERT_EQ(jg.EntArcN, 1);
       EXPECT_EQ(jg.EntArc[0].ea, 90);
       EXPECT_EQ(jg.EntArc[0].he, 1);
       EXPECT_EQ(jg.EntN, 1);
     }},
    {"EveryTextKeyword", u"cv 0 0 1 0 \"a\nc2 0 0 1 0 \"b\ncz 1 2 3 4 \"c\n",
     [](TJGdata& jg) {
       // The numbers match those that S_Text turns into keywords: cv is 1, cz is 8 and c2 is 9.
       ASSERT_EQ(jg.EntTextN, 3);
       EXPECT_EQ(jg.EntText[0].no, 1);
       EXPECT_EQ(jg.EntText[1].no, 9);
       EXPECT_EQ(jg.EntText[2].no, 8);
       EXPECT_EQ(jg.EntText[2].y2, 4);
     }},
    {"Mark", u"pt 1 2 1.5 45 3\n",
     [](TJGdata& jg) {
       ASSERT_EQ(jg.EntMarkN, 1);
       EXPECT_EQ(jg.EntMark[0].bai, 1.5);
       EXPECT_EQ(jg.EntMark[0].ang, 45);
       EXPECT_EQ(jg.EntMark[0].cod, 3);
     }},
    {"BlockKeepsItsName", u"BL 1 2 \"部品 A\n",
     [](TJGdata& jg) {
       ASSERT_EQ(jg.EntBlkN, 1);
       EXPECT_EQ(jg.EntBlk[0].nam, u"部品 A");
     }},
    {"CurvedSolids",
     u"lc10 99\nsc 1 2 3 4 5 6 7 8\nse 1 2 3 4 5 6 7 8\nso 1 2 3 4 5 6 7 8.5\nsg 1 2 3 4 5 6 7 9\n",
     [](TJGdata& jg) {
       // The eighth value means different things: the code fl for sc, and the inner radius ri for
       // so and sg, where 8.5 keeps its fraction. The lc10 line supplies the Color.
       ASSERT_EQ(jg.EntSldCN, 1);
       EXPECT_EQ(jg.EntSldC[0].da, 7);
       EXPECT_EQ(jg.EntSldC[0].fl, 8);
       EXPECT_EQ(jg.EntSldC[0].Color, 99);
       EXPECT_EQ(jg.EntSldEN, 1);
       ASSERT_EQ(jg.EntSldON, 1);
       EXPECT_EQ(jg.EntSldO[0].ri, 8.5);
       EXPECT_EQ(jg.EntSldG[0].ri, 9);
     }},
    {"CurvedSolidNeedsNineTokens", u"sc 1 2 3 4 5 6 7\n",
     [](TJGdata& jg) { EXPECT_EQ(jg.EntN, 0); }},
    {"ReadingOrderNamesKindAndIndex", u"0 0 1 1\nci 0 0 1\n1 1 2 2\npt 5 5\n",
     [](TJGdata& jg) {
       ASSERT_EQ(jg.EntN, 4);
       // Each pair is a kind and an index within that kind's own store. The second line is
       // therefore (1,1), although it was read third.
       const int want[4][2] = {{1, 0}, {2, 0}, {1, 1}, {5, 0}};
       for (int k = 0; k < 4; ++k) {
         EXPECT_EQ(jg.EntNo[k].yn, want[k][0]);
         EXPECT_EQ(jg.EntNo[k].no, want[k][1]);
       }
     }},
};

TEST_P(ReaderIn, StoresEntities) { ExpectAll(kEntityCases); }

// ---- Corner solids -------------------------------------------------------------------------

struct SolidCase {
  const char* name;
  // Held without its line end, which the test adds before writing the file.
  std::u16string_view line;
  // Selects the store to look in: 2 for EntSld2, 3 for EntSld3 and 4 for EntSld4.
  int corners;
  // Values past the kept corners are zero, so that the row can be compared in full against an
  // array that also starts at zero.
  double want[8];  // the corners kept, as x1 y1 x2 y2 ...
};

// Repeated corners are removed and the rest stored as a smaller solid in reading order, so "1 1 1
// 1 5 6" becomes the two corners (1,1) and (5,6). This is more lenient than S_Solid3, which drops
// such a triangle. The tolerance is also finer than on writing: corners 1e-13 apart are merged,
// and those 1e-11 apart stay separate.
const SolidCase kSolidCases[] = {
    {"TwoCorners", u"sl 1 2 3 4", 2, {1, 2, 3, 4}},
    {"ThreeOfWhichFirstTwoEqual", u"sl 1 1 1 1 5 6", 2, {1, 1, 5, 6}},
    {"ThreeOfWhichLastTwoEqual", u"sl 1 1 3 4 3 4", 2, {1, 1, 3, 4}},
    {"ThreeDistinct", u"sl 1 1 2 2 3 1", 3, {1, 1, 2, 2, 3, 1}},
    {"FourWithFirstThreeEqual", u"sl 1 1 1 1 1 1 7 8", 2, {1, 1, 7, 8}},
    {"FourWithLastThreeEqual", u"sl 1 1 2 2 2 2 2 2", 2, {1, 1, 2, 2}},
    {"FourInTwoEqualPairs", u"sl 1 1 1 1 3 3 3 3", 2, {1, 1, 3, 3}},
    {"FourthEqualsAnother", u"sl 0 0 5 0 5 5 5 0", 3, {0, 0, 5, 0, 5, 5}},
    {"ThirdEqualsAnother", u"sl 0 0 5 0 5 0 5 5", 3, {0, 0, 5, 0, 5, 5}},
    {"SecondEqualsFirst", u"sl 0 0 0 0 5 0 5 5", 3, {0, 0, 5, 0, 5, 5}},
    {"WithinTheTolerance", u"sl 0 0 0.0000000000001 0 5 0 5 5", 3, {0, 0, 5, 0, 5, 5}},
    {"JustOutsideTheTolerance",
     u"sl 0 0 0.00000000001 0 5 0 5 5",
     4,
     {0, 0, 0.00000000001, 0, 5, 0, 5, 5}},
    {"FourDistinct", u"sl 0 0 4 0 4 4 0 4", 4, {0, 0, 4, 0, 4, 4, 0, 4}},
};

TEST_P(ReaderIn, DropsCoincidentSolidCorners) {
  for (const SolidCase& c : kSolidCases) {
    SCOPED_TRACE(c.name);
    TJGdata jg;
    jg.OpenTempFile(WriteTempFile(std::u16string(c.line) + u"\n", GetParam()));
    // Exactly one entity must exist before EntNo[0] is read. It also rules out a solid that was
    // stored in two sizes at once.
    ASSERT_EQ(jg.EntN, 1);
    double got[8] = {};
    if (c.corners == 2) {
      ASSERT_EQ(jg.EntSld2N, 1);
      const TJwwEntSld2& s = jg.EntSld2[0];
      const double g[] = {s.x1, s.y1, s.x2, s.y2};
      std::copy(std::begin(g), std::end(g), got);
      // The kind numbers 9, 10 and 11 stand for two, three and four corners. They are checked
      // apart from the stores because a wrong number would make the reading order point into
      // another store.
      EXPECT_EQ(jg.EntNo[0].yn, 9);
    } else if (c.corners == 3) {
      ASSERT_EQ(jg.EntSld3N, 1);
      const TJwwEntSld3& s = jg.EntSld3[0];
      const double g[] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
      std::copy(std::begin(g), std::end(g), got);
      EXPECT_EQ(jg.EntNo[0].yn, 10);
    } else {
      ASSERT_EQ(jg.EntSld4N, 1);
      const TJwwEntSld4& s = jg.EntSld4[0];
      const double g[] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
      std::copy(std::begin(g), std::end(g), got);
      EXPECT_EQ(jg.EntNo[0].yn, 11);
    }
    // Exact comparison is right here, as the corners are stored as read and never calculated. The
    // streamed index tells which value differs.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], c.want[k]) << "value " << k;
  }
}

std::string EncodingName(const testing::TestParamInfo<SnippetEncoding>& info) {
  // Parameter names may hold only letters, digits and underscores, so the names are spelled out
  // here. There is no default branch, which lets a compiler warn when an enumerator is added.
  switch (info.param) {
    case SnippetEncoding::Utf8Bom:
      return "Utf8Bom";
    case SnippetEncoding::Utf16LE:
      return "Utf16LE";
    case SnippetEncoding::Utf16BE:
      return "Utf16BE";
    case SnippetEncoding::Ansi:
      return "Ansi";
  }
  return "Unknown";
}

// Without this the TEST_P bodies above would not run at all. Each of them now runs four times,
// once for each encoding.
INSTANTIATE_TEST_SUITE_P(Encodings, ReaderIn,
                         testing::Values(SnippetEncoding::Utf8Bom, SnippetEncoding::Utf16LE,
                                         SnippetEncoding::Utf16BE, SnippetEncoding::Ansi),
                         EncodingName);

// ---- Files that are missing, odd or hostile ----------------------------------------------

TEST(Reader, MissingOrUnreadableFileLeavesTheDefaults) {
  TempFolder folder;
  // The names are an empty one, a file that does not exist, a folder, and a device that on Unix
  // systems yields zero bytes without end. The last would keep a reader busy forever if it waited
  // for the end of the file.
  for (const std::u16string& name : {std::u16string(), folder.File(u"JWC_TEMP.TXT"), folder.Dir(),
                                     std::u16string(u"/dev/zero")}) {
    TJGdata jg;
    // Starts out true, so the check below shows that a failed opening clears the flag as well.
    jg.MojiCode = true;
    jg.OpenTempFile(name);
    EXPECT_FALSE(jg.MojiCode);
    ExpectNothingRead(jg);
  }
}

TEST(Reader, LoneSurrogatesSurviveUtf16) {
  // Only the UTF-16 forms are used, since a lone surrogate has no valid encoding in UTF-8 or in
  // the Ansi code page.
  for (const SnippetEncoding e : {SnippetEncoding::Utf16LE, SnippetEncoding::Utf16BE}) {
    TJGdata jg;
    // The literal is split after D800 because a hexadecimal escape runs on as long as digits
    // follow, and the letter b would be read as one.
    jg.OpenTempFile(
        WriteTempFile(u"ch 0 0 1 0 \"a\xD800"
                      u"b\xDC00\n\xDBFF 1 2 3\n",
                      e));
    ASSERT_EQ(jg.EntTextN, 1);
    EXPECT_EQ(jg.EntText[0].st,
              u"a\xD800"
              u"b\xDC00");
    ASSERT_EQ(jg.EntLineN, 1);
    // The lone surrogate on the second line is a token of its own that reads as 0, so the 1 is
    // still the second value.
    EXPECT_EQ(jg.EntLine[0].y1, 1);
  }
}

TEST(Reader, SurrogatePairStaysOneCharacterOfTheText) {
  // The emoji takes two UTF-16 units and has no Ansi form, so that encoding is left out.
  for (const SnippetEncoding e : {SnippetEncoding::Utf8Bom, SnippetEncoding::Utf16LE}) {
    TJGdata jg;
    jg.OpenTempFile(WriteTempFile(u"ch 0 0 1 0 \"a😀 b\n😀 1 2 3\n", e));
    ASSERT_EQ(jg.EntTextN, 1);
    EXPECT_EQ(jg.EntText[0].st, u"a😀 b");
    EXPECT_EQ(jg.EntLineN, 1);
  }
}

struct BytesCase {
  const char* name;
  // Written to the file as they are, byte order mark included. The explicit length keeps zero
  // bytes inside the text.
  std::string_view bytes;
  void (*check)(TJGdata&);
};

// The row with an odd byte count ends in half a UTF-16 unit after the complete bz line, which must
// still take effect. In the last row the UTF-32 mark begins with the UTF-16 one, so the zero unit
// after it ends the text at once and the "ci" is not reached.
const BytesCase kBytesCases[] = {
    {"InvalidUtf8InATextBecomesReplacement",
     "\xEF\xBB\xBF"
     "ch 0 0 1 0 \"a\xFF\xC3 b\n"sv,
     [](TJGdata& jg) {
       // FF and C3 become one replacement character each. C3 would start a two-byte character, but
       // the space after it is not swallowed and stays in the text.
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].st, u"a\uFFFD\uFFFD b");
     }},
    {"OddUtf16ByteAtTheEnd",
     "\xFF\xFE"
     "b\0z\0\n\0c"sv,
     [](TJGdata& jg) { EXPECT_TRUE(jg.Zusun); }},
    {"UndecodableAnsiByte", "ch 0 0 1 0 \"\x82\xA0\x80\xFD\n"sv,
     [](TJGdata& jg) {
       // The bytes 82 A0 form one character, while 80 and FD have no meaning in the code page and
       // are replaced one by one.
       ASSERT_EQ(jg.EntTextN, 1);
       EXPECT_EQ(jg.EntText[0].st, u"あ\uFFFD\uFFFD");
     }},
    {"AnsiTrailByteInTheAsciiRangeStaysInItsCharacter", "lgn\x83\x5C\x81\x40\x95\x5C x\n"sv,
     [](TJGdata& jg) { EXPECT_EQ(jg.LGrpName[0], u"ソ　表 x"); }},
    {"BinaryGarbage", "\x01\x02\xFF\xFE\x00\x7F\x80\x81\r\r\n\t"sv, ExpectNothingRead},
    {"Utf32MarkReadsAsEmptyUtf16", "\xFF\xFE\0\0c\0i\0"sv, ExpectNothingRead},
};

TEST(Reader, SurvivesBadBytes) {
  for (const BytesCase& c : kBytesCases) {
    SCOPED_TRACE(c.name);
    // Called for the file name it returns. The bytes are then written under that name directly,
    // since going through an encoding would change them.
    const std::u16string name = WriteTempFile(u"");
    WriteBytes(name, c.bytes);
    TJGdata jg;
    jg.OpenTempFile(name);
    c.check(jg);
  }
}

TEST(Reader, IgnoresTokensBeyondFourHundred) {
  std::u16string line = u"lgn";
  // Appended piece by piece: u" " + text trips a false -Wrestrict in GCC 12 at -O3.
  for (int k = 1; k < 10000; ++k) (line += u' ') += IntToText(k);
  std::u16string rgb = u"hrgb";
  for (int k = 1; k <= 1000; ++k) (rgb += u' ') += IntToText(k);
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(line + u"\n" + rgb + u"\nci 1 2 3\n"));
  const std::u16string& name = jg.LGrpName[0];
  // The keyword is the first of the four hundred tokens, so the last number kept in the name is
  // 399 and the thousands after it are dropped.
  EXPECT_EQ(name.substr(name.size() - 8), u" 398 399");
  EXPECT_EQ(jg.RGB[0], 1);
  EXPECT_EQ(jg.RGB[355], 356);
  EXPECT_EQ(jg.EntCircN, 1);  // the next line is read as usual
}

TEST(Reader, ReadsAnEnormousLine) {
  std::u16string text = u"ch 0 0 1 0 \"";
  // The circle line after this text has no line end, so the test also shows that the reader finds
  // its place again after three million characters.
  text.append(3'000'000, u'x');
  text += u"\nci 1 2 3";
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(text));
  ASSERT_EQ(jg.EntTextN, 1);
  EXPECT_EQ(jg.EntText[0].st.size(), 3'000'000u);
  EXPECT_EQ(jg.EntCircN, 1);
}

TEST(Reader, HugeNumbersDoNotStopTheReading) {
  TJGdata jg;
  // The first three numbers lie outside the range of a double. Only the fourth value and the
  // circle afterwards are checked, so the test does not fix what the others become, just that
  // reading goes on.
  jg.OpenTempFile(WriteTempFile(u"1e999 -1e999 1e-999 5\nhk 1e999\nci 1 2 3\n"));
  ASSERT_EQ(jg.EntLineN, 1);
  EXPECT_EQ(jg.EntLine[0].y2, 5);
  EXPECT_EQ(jg.EntCircN, 1);
}

TEST(Reader, ManyEntitiesGrowEveryArrayByTheRule) {
  std::u16string text;
  for (int k = 0; k < 2500; ++k) text += u"0 0 1 1\nci 0 0 1\n";
  TJGdata jg;
  jg.OpenTempFile(WriteTempFile(text));
  EXPECT_EQ(jg.EntLineN, 2500);
  // The vector's size is the room made, in steps of 1000, and not the number of entries: 2500
  // lines give 3000 elements, while EntLineN tells how many are in use. EntNo needs exactly 5000
  // and gets no extra step.
  EXPECT_EQ(jg.EntLine.size(), 3000u);
  EXPECT_EQ(jg.EntN, 5000);
  EXPECT_EQ(jg.EntNo.size(), 5000u);
  // Lines and circles alternate, so the last entry in reading order is the circle with index 2499
  // in its own store.
  EXPECT_EQ(jg.EntNo[4999].yn, 2);
  EXPECT_EQ(jg.EntNo[4999].no, 2499);
  // Sized once from the first count of the file's lines; grown a step at a time they would have
  // ended at 4000, after copying their entries twice.
  EXPECT_EQ(jg.EntLine.capacity(), 3000u);
  EXPECT_EQ(jg.EntCirc.capacity(), 3000u);
  EXPECT_EQ(jg.EntNo.capacity(), 5000u);
}

// Each store is sized to what it will hold, so that none keeps room it never fills (committed
// memory on Windows): a first count that took a "ci" line for a circle and an arc, or an "sl"
// line for all three corner solids, leaves a store with room and no entries. The lines come
// 2001 times, so that a count one short shows too: the store then doubles to 4000.
struct SizedCase {
  const char* name;
  std::u16string_view lines;  // repeated, each time followed by the line end
  TJwwEntKind kind;           // the kind they become, or ekSkipped for none
};
// A quoted "3 4" is one token, so that row is still a circle of four, while a trailing space makes
// five tokens and stores nothing. In the dimension row the line must not be counted for the line
// store, as it becomes part of the dimension; where # closes the msg first, the line is an
// ordinary one.
constexpr SizedCase kSizedCases[] = {
    {"Circle", u"ci 1 2 3", ekCircle},
    {"Arc", u"ci 1 2 3 0 90 1 0", ekArc},
    {"CircleWithATokenTooMany", u"ci 1 2 3 ", ekSkipped},
    {"CircleWithAQuotedToken", u"ci 1 2 \"3 4", ekCircle},
    {"ArcCutByAnEqualsSign", u"ci 1 2 3 4 5 6 =7", ekArc},
    {"ArcSeparatedByTabs", u"ci\t1\t2\t3\t0\t90\t1\t0", ekArc},
    {"NotACircleKeyword", u"cix 1 2", ekSkipped},
    {"Point", u"pt 1 2", ekPoint},
    {"Mark", u"pt 1 2 1 0 3", ekMark},
    {"PointWithFourTokensIsALine", u"pt 1 2 3", ekLine},
    {"TwoCornerSolid", u"sl 0 0 1 1", ekSolid2},
    {"ThreeCornerSolid", u"sl 0 0 1 0 1 1", ekSolid3},
    {"FourCornerSolid", u"sl 0 0 1 0 1 1 0 1", ekSolid4},
    {"Text", u"ch 0 0 1 0 abc", ekText},
    {"TextOfADimensionKeywordOutsideOne", u"cs 0 0 1 0 10", ekText},
    {"Dimension", u"msg\n0 0 1 0\ncs 0 0 1 0 10\n#", ekDim},
    {"DimensionEndedBeforeItsText", u"msg\n#\n0 0 1 0", ekLine},
    {"Block", u"BL 0 0 name", ekBlock},
    {"StraightLine", u"0 0 1 1", ekLine},
};

TEST(Reader, SizesEachStoreToWhatItHolds) {
  for (const SnippetEncoding encoding : {SnippetEncoding::Utf8Bom, SnippetEncoding::Ansi}) {
    for (const std::u16string_view end : {u"\n"sv, u"\r\n"sv}) {
      for (const SizedCase& c : kSizedCases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << (encoding == SnippetEncoding::Ansi ? " ansi" : " utf8")
                     << (end.size() == 2 ? " crlf" : " lf"));
        std::u16string block(c.lines);
        // The search resumes behind the inserted line end. With CR LF it would otherwise find the
        // same LF again and never finish.
        for (std::size_t at = 0; (at = block.find(u'\n', at)) != std::u16string::npos;) {
          block.replace(at, 1, end);
          at += end.size();
        }
        // Added after the replacement so that this line end is not itself expanded.
        block += end;
        std::u16string text;
        for (int k = 0; k < 2001; ++k) text += block;
        TJGdata jg;
        ASSERT_TRUE(jg.OpenTempFile(WriteTempFile(text, encoding)));
        // 2001 entities round up to 3000 in steps of 1000, and a block that stores nothing must
        // reserve nothing.
        const std::size_t entities = c.kind == ekSkipped ? 0 : 3000;
        // The lambda is a template over the kind because each store has its own element type.
        // EntityStore gives a pointer to the member, which is then applied to this jg.
        ForEachEntityKind([&]<TJwwEntKind K>() {
          SCOPED_TRACE(testing::Message() << "kind " << K);
          const auto& store = jg.*(EntityStore<K>().first);
          // Stores of the other kinds must be empty as well, which catches a line that was counted
          // for two kinds. Equal capacity and size then show that no growth step left spare room.
          EXPECT_EQ(store.size(), K == c.kind ? entities : 0u);
          EXPECT_EQ(store.capacity(), store.size());
        });
        // EntNo has one entry for each stored entity whatever its kind, so here it needs the same
        // room as the one store in use.
        EXPECT_EQ(jg.EntNo.capacity(), entities);
      }
    }
  }
}

// Lines cut by the end of a read piece are counted as whole ones.
TEST(Reader, SizesTheStoresOfAFileOfManyPieces) {
  std::u16string text;
  // The text comes to about 4.7 million characters. The count is odd by one on purpose: 40,001
  // needs 41,000, while a count one short would reserve only 40,000.
  for (int k = 0; k < 40'001; ++k) {
    text += u"ci 100000.123456789 200000.123456789 3.5 0.25 90.125 1 0\r\n";
    text += u"sl 0.0001 0.0002 1.0003 0.0004 1.0005 1.0006 0.0007 1.0008\r\n";
  }
  TJGdata jg;
  ASSERT_TRUE(jg.OpenTempFile(WriteTempFile(text)));
  EXPECT_EQ(jg.EntArcN, 40'001);
  EXPECT_EQ(jg.EntArc.capacity(), 41'000u);
  EXPECT_EQ(jg.EntSld4.capacity(), 41'000u);
  // An arc line cut after its third value would look like a circle, and a solid cut early like one
  // of fewer corners. Zero room in those stores shows that such fragments were not counted.
  EXPECT_EQ(jg.EntCirc.capacity(), 0u);
  EXPECT_EQ(jg.EntSld2.capacity() + jg.EntSld3.capacity(), 0u);
}

}  // namespace
