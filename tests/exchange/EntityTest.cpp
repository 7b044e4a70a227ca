// The entity lines as the host reads them, and the degenerate entities that must not reach it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "tests/support/BufferText.h"

namespace {

// Runs entity calls of TJGdata and compares the text they leave with what the host should read.
// Each row holds a lambda of S_ calls and the expected lines, joined by line ends with none after
// the last; an empty string means nothing is written. The tables cover lines and points, texts and
// dimensions, solids, then polylines, and the test after each table hands it to ExpectOutputs.
// Many rows set a good call beside refused ones, so the result shows both the refusal and that the
// good entity still comes out.
const CommandCase kLineAndPointCases[] = {
    {"LineWithinTheToleranceDropped", [](TJGdata& jg) { jg.S_Line(0, 0, 5e-11, -5e-11); }, ""},
    {"LineOneToleranceLongWritten", [](TJGdata& jg) { jg.S_Line(0, 0, 1e-10, 0); }, "0 0 1E-10 0"},
    {"ShortLineInScientificForm", [](TJGdata& jg) { jg.S_Line(0, 0, 1e-9, 0); }, "0 0 1E-9 0"},
    {"PlainLine", [](TJGdata& jg) { jg.S_Line(10, 20, 30, 20); }, "10 20 30 20"},
    {"Point", [](TJGdata& jg) { jg.S_Ten(1.5, -2); }, "pt 1.5 -2"},
    {"MarkCodeOutOfRangeAndZeroScaleReplaced", [](TJGdata& jg) { jg.S_Mark(1, 2, 0, 45, 12); },
     "pt 1 2 1 45 -3"},
    {"MarkCodesAtTheEdgesKept",
     [](TJGdata& jg) {
       // Scale and code fall back separately. A negative scale is kept, while one of 1e-10 becomes
       // 1. Codes -7 and 11 are the outermost kept here; -8, like 12 in the row before, becomes
       // -3.
       jg.S_Mark(1, 2, -2, 0, -7);
       jg.S_Mark(1, 2, 0.5, 0, 11);
       jg.S_Mark(1, 2, 1e-10, 0, -8);
     },
     "pt 1 2 -2 0 -7\npt 1 2 0.5 0 11\npt 1 2 1 0 -3"},
    {"CircleNeedsARadius",
     [](TJGdata& jg) {
       // A radius has to exceed 1e-10, so a radius of exactly 1e-10 is refused although a line of
       // that length is written.
       jg.S_Circle(0, 0, 0);
       jg.S_Circle(0, 0, -3);
       jg.S_Circle(0, 0, 1e-10);
       jg.S_Circle(10, 20, 5);
     },
     "ci 10 20 5"},
    {"ArcAnglesBeforeFlatnessAndTilt", [](TJGdata& jg) { jg.S_Arc(1, 2, 3, 10, 20, 0.5, 30); },
     "ci 1 2 3 10 20 0.5 30"},
    {"FullArcKeepsTheSevenNumberForm",
     [](TJGdata& jg) {
       // A sweep from 0 to 360 is not shortened to the three-number circle, even with flatness 1
       // and no tilt. Flatness 0 and radius 0 write nothing, and flatness -1 keeps its sign.
       jg.S_Arc(0, 0, 5, 0, 360, 1, 0);
       jg.S_Arc(0, 0, 5, 0, 360, 0, 0);
       jg.S_Arc(0, 0, 5, 0, 360, -1, 0);
       jg.S_Arc(0, 0, 0, 0, 360, 1, 0);
     },
     "ci 0 0 5 0 360 1 0\nci 0 0 5 0 360 -1 0"},
};

TEST(EntityLines, LinesPointsAndCircles) {
  ExpectOutputs(std::begin(kLineAndPointCases), std::end(kLineAndPointCases));
}

const CommandCase kTextCases[] = {
    {"KeywordFollowsNo",
     [](TJGdata& jg) {
       // Fourteen calls give fourteen lines: 0 to 9 select ch, cv, cs, cr, co, cp, ct, ck, cz and
       // c2 in that order, and -1, 10, 11 and 12 fall back to ch.
       for (int no = -1; no <= 12; ++no) jg.S_Text(no, 0, 0, 1, 0, u"a");
     },
     "ch 0 0 1 0 \"a\nch 0 0 1 0 \"a\ncv 0 0 1 0 \"a\ncs 0 0 1 0 \"a\ncr 0 0 1 0 \"a\n"
     "co 0 0 1 0 \"a\ncp 0 0 1 0 \"a\nct 0 0 1 0 \"a\nck 0 0 1 0 \"a\ncz 0 0 1 0 \"a\n"
     "c2 0 0 1 0 \"a\nch 0 0 1 0 \"a\nch 0 0 1 0 \"a\nch 0 0 1 0 \"a"},
    {"TextOfSpacesOnlyDropped", [](TJGdata& jg) { jg.S_Text(0, 0, 0, 1, 0, u" 　\t"); }, ""},
    {"TextWithoutDirectionDropped",
     [](TJGdata& jg) {
       // The text is refused when both direction parts are within 1e-10 of zero, the limit
       // included. One part alone may be zero, as in the rows around this one.
       jg.S_Text(0, 0, 0, 0, 0, u"abc");
       jg.S_Text(0, 0, 0, 1e-10, -1e-10, u"abc");
     },
     ""},
    {"TextKeepsItsOwnSpacesAndQuotes",
     [](TJGdata& jg) {
       // Spaces are not trimmed and inner quotes are not escaped: the reader takes the text from
       // the first quote to the end of the line.
       jg.S_Text(0, 0, 0, 1, 0, u" a");
       jg.S_Text(1, 5, 6, 0, -1, u"x \"破線\"");
     },
     "ch 0 0 1 0 \" a\ncv 5 6 0 -1 \"x \"破線\""},
    {"DimensionWithoutTextShowsItsLength",
     [](TJGdata& jg) {
       // The missing text is replaced by the distance between the ends, here the root of 9 + 16,
       // which is 5. A text of spaces counts as missing. For a length of 1/3 the text stops at ten
       // decimals while the line keeps fifteen.
       jg.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u"");
       jg.S_Dim(0, 0, 3, 4, 1, 2, 1, 0, u"  ");
     },
     "msg\n0 0 3 4\ncs 1 2 1 0 \"5\nmsg\n0 0 3 4\ncs 1 2 1 0 \"5"},
    {"DimensionLengthRoundedToTenDecimals",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 1.0 / 3, 0, 0, 0, 1, 0, u""); },
     "msg\n0 0 0.333333333333333 0\ncs 0 0 1 0 \"0.3333333333"},
    {"DimensionKeepsItsOwnText", [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 0, 1, u" 5mm"); },
     "msg\n0 0 3 4\ncs 1 2 0 1 \" 5mm"},
    {"DimensionOfNoLengthWritesNothing",
     [](TJGdata& jg) { jg.S_Dim(1, 1, 1 + 5e-11, 1, 0, 0, 1, 0, u"a"); }, ""},
    {"DimensionTextWithoutDirectionWritesNothing",
     [](TJGdata& jg) { jg.S_Dim(0, 0, 3, 4, 1, 2, 0, 0, u"a"); }, ""},
};

TEST(EntityLines, TextsAndDimensions) {
  ExpectOutputs(std::begin(kTextCases), std::end(kTextCases));
}

// In the quadrilateral rows, merging two neighbouring corners leaves a triangle, as p1 with p4
// gives "sl 0 0 10 0 10 10". Merging a diagonal pair, p1 with p3 or p2 with p4, writes nothing,
// and neither does merging three corners.
const CommandCase kSolidCases[] = {
    {"TwoCornerSolid",
     [](TJGdata& jg) {
       jg.S_Solid2(0, 0, 5e-11, 0);
       jg.S_Solid2(0, 0, 1, 1);
     },
     "sl 0 0 1 1"},
    {"TriangleNeedsThreeCorners",
     [](TJGdata& jg) {
       // The first three calls merge p1 with p2, p2 with p3, and p1 with p3. Each is dropped whole
       // and not reduced to a two-corner solid.
       jg.S_Solid3(0, 0, 0, 0, 0, 1);
       jg.S_Solid3(0, 0, 1, 0, 1, 0);
       jg.S_Solid3(0, 0, 1, 0, 0, 0);
       jg.S_Solid3(0, 0, 1, 0, 0, 1);
     },
     "sl 0 0 1 0 0 1"},
    // p1 (0,0), p2 (10,0), p3 (10,10), p4 (0,10); each row merges one pair.
    {"QuadrilateralKeptWhole", [](TJGdata& jg) { jg.S_Solid4(0, 0, 10, 0, 10, 10, 0, 10); },
     "sl 0 0 10 0 10 10 0 10"},
    {"QuadrilateralP1P2", [](TJGdata& jg) { jg.S_Solid4(0, 0, 0, 0, 10, 10, 0, 10); },
     "sl 0 0 10 10 0 10"},
    {"QuadrilateralP1P3", [](TJGdata& jg) { jg.S_Solid4(0, 0, 10, 0, 0, 0, 0, 10); }, ""},
    {"QuadrilateralP1P4", [](TJGdata& jg) { jg.S_Solid4(0, 0, 10, 0, 10, 10, 0, 0); },
     "sl 0 0 10 0 10 10"},
    {"QuadrilateralP2P3", [](TJGdata& jg) { jg.S_Solid4(0, 0, 10, 0, 10, 0, 0, 10); },
     "sl 0 0 10 0 0 10"},
    {"QuadrilateralP2P4", [](TJGdata& jg) { jg.S_Solid4(0, 0, 10, 0, 10, 10, 10, 0); }, ""},
    {"QuadrilateralP3P4WithinTolerance",
     [](TJGdata& jg) { jg.S_Solid4(0, 0, 10, 0, 10, 10, 10 + 5e-11, 10); }, "sl 0 0 10 0 10 10"},
    {"QuadrilateralThreeCornersTogether",
     [](TJGdata& jg) { jg.S_Solid4(0, 0, 0, 0, 10, 10, 0, 0); }, ""},
    {"CurvedSolidCodes",
     [](TJGdata& jg) {
       // The two calls accept different codes: S_SolidC refuses 1 and 6 but writes -1, 0, 5 and
       // 100, whereas S_SolidD refuses 5 and writes 0 and 100.
       for (int cod : {-1, 0, 1, 5, 6, 100}) jg.S_SolidC(1, 2, 5, 0.5, 30, 0, 90, cod);
       for (int cod : {0, 5, 100}) jg.S_SolidD(1, 2, 5, 0.5, 30, 0, 90, cod);
     },
     "sc 1 2 5 0.5 30 0 90 -1\nsc 1 2 5 0.5 30 0 90 0\nsc 1 2 5 0.5 30 0 90 5\n"
     "sc 1 2 5 0.5 30 0 90 100\nse 1 2 5 0.5 30 0 90 0\nse 1 2 5 0.5 30 0 90 100"},
    {"CurvedSolidNeedsRadiusAndFlatness",
     [](TJGdata& jg) {
       // Radius and flatness are tested one at a time, with 0 and then with 1e-10 in size, so the
       // limit itself is refused for both.
       jg.S_SolidC(1, 2, 0, 0.5, 30, 0, 90, 0);
       jg.S_SolidC(1, 2, 5, 0, 30, 0, 90, 0);
       jg.S_SolidD(1, 2, 1e-10, 0.5, 30, 0, 90, 0);
       jg.S_SolidD(1, 2, 5, -1e-10, 30, 0, 90, 0);
     },
     ""},
    {"BandNeedsAnInnerRadiusInsideTheOuter",
     [](TJGdata& jg) {
       // The last argument is the inner radius. With an outer radius of 5 it may be neither 5, 0
       // nor 6; 2 passes unless the flatness is 0.
       jg.S_SolidO(0, 0, 5, 1, 0, 0, 360, 5);
       jg.S_SolidO(0, 0, 5, 1, 0, 0, 360, 0);
       jg.S_SolidO(0, 0, 5, 1, 0, 0, 360, 6);
       jg.S_SolidO(0, 0, 5, 0, 0, 0, 360, 2);
       jg.S_SolidO(0, 0, 5, 1, 0, 0, 360, 2);
       jg.S_SolidG(0, 0, 5, 1, 0, 0, 360, 5);
       jg.S_SolidG(0, 0, 5, 0.5, 10, 20, 90, 2);
     },
     "so 0 0 5 1 0 0 360 2\nsg 0 0 5 0.5 10 20 90 2"},
};

TEST(EntityLines, Solids) { ExpectOutputs(std::begin(kSolidCases), std::end(kSolidCases)); }

const CommandCase kPolylineCases[] = {
    {"NoSegmentsWriteNothing", [](TJGdata& jg) { jg.S_PLine(); }, ""},
    {"OneSegmentIsAPlainLine",
     [](TJGdata& jg) {
       jg.S_PLineSet(0, 0, 1, 0);
       jg.S_PLine();
     },
     "0 0 1 0"},
    {"SegmentOfNoLengthLeftOutOfTheBlock",
     [](TJGdata& jg) {
       // The middle segment starts and ends at (1,0). It is left out, and since two segments
       // remain, they still need the pl and # around them.
       jg.S_PLineSet(0, 0, 1, 0);
       jg.S_PLineSet(1, 0, 1, 0);
       jg.S_PLineSet(1, 0, 2, 0);
       jg.S_PLine();
     },
     "pl\n0 0 1 0\n1 0 2 0\n#"},
    {"WritingKeepsTheSegmentsAndResetDropsThem",
     [](TJGdata& jg) {
       // Writing twice gives the block twice, because S_PLine does not empty the list. After the
       // reset nothing is written, and the next segment comes out as a plain line, which shows
       // that the two old ones are gone.
       jg.S_PLineSet(0, 0, 1, 0);
       jg.S_PLineSet(1, 0, 1, 1);
       jg.S_PLine();
       jg.S_PLine();
       jg.S_PLineReset();
       jg.S_PLine();
       jg.S_PLineSet(5, 5, 6, 6);
       jg.S_PLine();
     },
     "pl\n0 0 1 0\n1 0 1 1\n#\npl\n0 0 1 0\n1 0 1 1\n#\n5 5 6 6"},
    {"MarkersWrittenDirectly",
     [](TJGdata& jg) {
       // These write their markers at once, without any segment having been set.
       jg.S_PLineStart();
       jg.S_PLineEnd();
     },
     "pl\n#"},
};

TEST(EntityLines, Polylines) {
  ExpectOutputs(std::begin(kPolylineCases), std::end(kPolylineCases));
}

}  // namespace
