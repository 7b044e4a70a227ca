// Re-emission of stored entities: which attribute lines precede each entity, the imposed
// attributes, the skip mark, Escape, and the grouped form.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "tests/support/BufferText.h"
#include "tests/support/FakeEscapeKey.h"
#include "tests/support/Snippet.h"

namespace {

using Overrides = std::array<int, 8>;
// The values follow the parameters of S_EntAll: group, layer, colour, line type, width, text
// colour, cc value and RGB. -1 keeps an entity's own value, and the RGB counts only with colour
// 10.
constexpr Overrides kOwn = {-1, -1, -1, -1, -1, -1, -1, 0};

void ReadSnippet(TJGdata& jg, std::u16string_view snippet) {
  jg.OpenTempFile(WriteTempFile(snippet));
  // After S_Init the first attribute of each sort is written even when it is the default, which is
  // why expected texts begin with lines such as lg0.
  jg.S_Init();
}

struct EmitCase {
  const char* name;
  std::u16string_view snippet;
  Overrides args;
  std::u16string_view want;
};

// Each kind asks for the attributes it needs: a line for colour and line type, a text for its cn
// and cc lines but no lc or lt. If the last layer written is not the snippet's current one, which
// its first lg and ly lines set, closing lines restore it; a changed group also rewrites ly, even
// for the same layer. A new colour for kind 3 turns the text into cn0 with the kind's sizes 3 3 0,
// as a numbered kind brings its own colour.
const EmitCase kEmitCases[] = {
    {"EmptyStoreEndsOnCurrentLayer", u"lg2\nly5\n", kOwn, u"lg2\nly5"},
    {"OneLineWithItsOwnAttributes", u"ly3\nly1\nlc2\nlt1\n0 0 10 0\n", kOwn,
     u"lg0\nly1\nlc2\nlt1\n0 0 10 0\nly3"},
    {"DrawingOnSheetScaleStartsWithBz", u"bz\n0 0 10 0\n", kOwn,
     u"bz\nlg0\nly0\nlc1\nlt1\n0 0 10 0"},
    {"EqualAttributesAreNotRepeatedButFlagsAre", u"z1\n0 0 1 0\nz1\n0 0 2 0\n", kOwn,
     u"lg0\nly0\nlc1\nlt1\nz1\n0 0 1 0\nz1\n0 0 2 0"},
    {"TextOfNumberedKind", u"ly2\ncn3\nch 0 0 1 0 \"abc\n", kOwn,
     u"lg0\nly2\ncn3\ncc0\ncn\"$<ＭＳ ゴシック>\nch 0 0 1 0 \"abc"},
    {"TextOfFreeSize", u"cn0 2.5 2.5 0.5 3\ncc4\ncn\"$my font\ncv 1 2 0 1 \"a b\n", kOwn,
     u"lg0\nly0\ncn0 2.5 2.5 0.5 3\ncc4\ncn\"$my font\ncv 1 2 0 1 \"a b"},
    {"NewTextColourMakesFreeSizeOfOwnSize",
     u"cn3\nch 0 0 1 0 \"abc\n",
     {-1, -1, -1, -1, -1, 5, 7, 0},
     u"lg0\nly0\ncn0 3 3 0 5\ncc7\ncn\"$<ＭＳ ゴシック>\nch 0 0 1 0 \"abc"},
    {"PointsTakeThePointColour", u"lc4\npn5\npt 1 2\npt 1 2 0 45 12\n", kOwn,
     u"lg0\nly0\npn5\npt 1 2\npt 1 2 1 45 -3"},
    {"CircleAndArc", u"lt2\nci 10 20 5\nci 0 0 10 0 90 0.5 30\n", kOwn,
     u"lg0\nly0\nlc1\nlt2\nci 10 20 5\nci 0 0 10 0 90 0.5 30"},
    {"DimensionTakesLineAttributesAndText", u"lc3\nmsg\n0 0 100 0\nlc6\ncs 0 5 1 0 \"100\n", kOwn,
     u"lg0\nly0\nlc3\nlt1\ncn1\ncc0\ncn\"$<ＭＳ ゴシック>\nmsg\n0 0 100 0\ncs 0 5 1 0 \"100"},
    {"SolidOfColourTenCarriesItsRgb", u"lc10 255\nsl 0 0 1 0 1 1\n", kOwn,
     u"lg0\nly0\nlc10 255\nsl 0 0 1 0 1 1"},
    {"CurvedSolidsPassCodesThrough",
     u"lc3\nsc 0 0 5 1 0 0 90 100\nse 0 0 5 1 0 0 90 0\nso 0 0 5 1 0 0 90 2\nsg 0 0 5 1 0 0 90 2\n",
     kOwn,
     u"lg0\nly0\nlc3\nsc 0 0 5 1 0 0 90 100\nse 0 0 5 1 0 0 90 0\nso 0 0 5 1 0 0 90 2\n"
     u"sg 0 0 5 1 0 0 90 2"},
    {"ColourTenImposedOnSolidsWritesRgbOnce",
     u"lc3\nsl 0 0 1 0 1 1\n0 0 1 0\nsl 0 0 5 5\n",
     {-1, -1, 10, -1, -1, -1, -1, 255},
     u"lg0\nly0\nlc10 255\nsl 0 0 1 0 1 1\nlt1\n0 0 1 0\nsl 0 0 5 5"},
    {"OtherColourImposedOnSolids",
     u"lc10 255\nsl 0 0 1 0 1 1\n",
     {-1, -1, 4, -1, -1, -1, -1, 255},
     u"lg0\nly0\nlc4\nsl 0 0 1 0 1 1"},
    {"TriangleNeverWritesWidth",
     u"lw3\nsl 0 0 1 0 1 1\nsl 0 0 5 5\n",
     {-1, -1, -1, -1, 7, -1, -1, 0},
     u"lg0\nly0\nlc1\nsl 0 0 1 0 1 1\nlw7\nsl 0 0 5 5"},
    {"OwnWidthsWhenTheInputCarriedThem", u"lw3\n0 0 1 0\nlw4\npt 1 1\n", kOwn,
     u"lg0\nly0\nlc1\nlt1\nlw3\n0 0 1 0\npn1\nlw4\npt 1 1"},
    {"GroupOutsideRangeKeepsOwn",
     u"lg1\n0 0 1 0\nlg2\n0 0 2 0\n",
     {16, -1, -1, -1, -1, -1, -1, 0},
     u"lg1\nly0\nlc1\nlt1\n0 0 1 0\nlg2\nly0\n0 0 2 0\nlg1\nly0"},
    {"GroupAndLayerImposed",
     u"lg1\nly4\n0 0 1 0\nlg2\n0 0 2 0\n",
     {3, 9, -1, -1, -1, -1, -1, 0},
     u"lg3\nly9\nlc1\nlt1\n0 0 1 0\n0 0 2 0\nlg1\nly4"},
    {"LineTypeAndColourImposed",
     u"lc2\nlt5\n0 0 1 0\n",
     {-1, -1, 6, 3, -1, -1, -1, 0},
     u"lg0\nly0\nlc6\nlt3\n0 0 1 0"},
    {"DegenerateEntityWritesOnlyItsAttributes", u"lc2\n0 0 0 0\n", kOwn, u"lg0\nly0\nlc2\nlt1"},
    {"BlockWithItsLayer", u"lg1\nly2\nBL 10 20 door\n", kOwn, u"lg1\nly2\nBL 10 20 door"},
    {"BlockNameWithSpaceGoesAfterQuote", u"BL 10 20 \"my door\n", kOwn,
     u"lg0\nly0\nBL 10 20 \"my door"},
    {"BlockOnImposedLayer",
     u"BL 10 20 door\n",
     {4, 5, 3, 3, 3, 3, 3, 3},
     u"lg4\nly5\nBL 10 20 door\nlg0\nly0"},
};

TEST(SEntAll, WritesEachEntityAfterTheAttributesItNeeds) {
  for (const EmitCase& c : kEmitCases) {
    SCOPED_TRACE(c.name);
    TJGdata jg;
    ReadSnippet(jg, c.snippet);
    const Overrides& a = c.args;
    jg.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    EXPECT_EQ(BufferText(jg), c.want);
  }
}

TEST(SEntAll, SkipMarkedEntriesWriteNothingNotEvenAttributes) {
  TJGdata jg;
  ReadSnippet(jg, u"lc2\n0 0 1 0\nlc3\nci 0 0 5\nlc4\n0 0 2 0\n");
  // Kind 0 marks an entry to be skipped. The lc3 before it and the lc4 of the next entry must
  // vanish as well, so the kind has to be looked at before any attribute is written.
  jg.EntNo[1].yn = 0;
  jg.EntNo[2].yn = 99;  // no kind at all
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(BufferText(jg), u"lg0\nly0\nlc2\nlt1\n0 0 1 0");
}

TEST(SEntAll, EntriesPointingPastTheirArrayWriteNothing) {
  TJGdata jg;
  ReadSnippet(jg, u"0 0 1 0\n");
  // The store holds one line, so index 5 is past the count, and the entry added next has an index
  // below 0. The lg0 and ly0 expected are the closing layer lines, not attributes of an entity.
  jg.EntNo[0].no = 5;
  jg.SetEntNo(3, -1);
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(BufferText(jg), u"lg0\nly0");
}

TEST(SEntAll, CallersLinesStayBeforeTheEntities) {
  TJGdata jg;
  ReadSnippet(jg, u"0 0 1 0\n");
  jg.SendMem(u"hd");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(BufferText(jg), u"hd\nlg0\nly0\nlc1\nlt1\n0 0 1 0");
}

// n plain lines of equal attributes, so only the first carries attribute lines.
std::u16string PlainLines(int n) {
  std::u16string s;
  // Starts at 1 because a line from 0 0 to 0 0 is degenerate and would write no entity.
  for (int k = 0; k < n; ++k) s += u"0 0 " + IntToText(k + 1) + u" 0\n";
  return s;
}

TEST(EscapeKey, IsPolledAtEveryHundredthEntry) {
  TJGdata jg;
  ReadSnippet(jg, PlainLines(201));
  // The script has one character per poll, a dash for released and x for held; an empty script
  // never holds the key. The object must exist before S_EntAll runs.
  const FakeEscapeKey key(u"");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(key.Polls(), 3u);  // entries 0, 100 and 200
  // The 4 extra lines are lg0, ly0, lc1 and lt1, written once before the first entity.
  EXPECT_EQ(jg.t_MemN, 4 + 201);
}

TEST(EscapeKey, HeldFromTheStartLeavesOnlyTheFinalLayerLines) {
  TJGdata jg;
  ReadSnippet(jg, u"bz\nlg2\nly3\n" + PlainLines(5));
  jg.SendMem(u"hd");
  const FakeEscapeKey key(u"x");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  // The poll at entry 0 comes before any entity output, so hd is cleared while no layer has been
  // remembered yet; the closing lines are therefore written.
  EXPECT_EQ(BufferText(jg), u"lg2\nly3");
}

TEST(EscapeKey, HeldLaterEmptiesWhatWasWrittenAndTheCacheKeepsTheLayerOut) {
  TJGdata jg;
  ReadSnippet(jg, PlainLines(150));
  jg.SendMem(u"hd");
  const FakeEscapeKey key(u"-x");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  // Entry 0 had already written lg0 and ly0, and emptying the buffer leaves the writer's
  // remembered values alone. The current layer equals them, so no closing lines follow, and hd is
  // gone too.
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(key.Polls(), 2u);
}

TEST(EscapeKey, HeldDuringTheGroupPassEmptiesTheGroupedForm) {
  TJGdata jg;
  ReadSnippet(jg, u"ci 0 0 5\npl\n0 0 1 0\n#\npl\n0 0 2 0\n#\n");
  const FakeEscapeKey key(u"--x");  // first pass, first group, then held at the second group
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(key.Polls(), 3u);
  EXPECT_EQ(jg.t_MemN, 0);
}

TEST(EscapeKey, HeldFromTheStartOfTheGroupedForm) {
  TJGdata jg;
  ReadSnippet(jg, u"pl\n0 0 1 0\n#\n");
  const FakeEscapeKey key(u"x");
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(key.Polls(), 1u);
  EXPECT_EQ(BufferText(jg), u"lg0\nly0");
}

// Lines of groups 2 and 1 interleaved with a circle, a plain line, and a skip-marked member of
// group 1 between its neighbours.
TEST(SEntAllp, GivesPlainEntitiesFirstThenEachGroupAsOneBlock) {
  TJGdata jg;
  jg.S_Init();
  jg.A_Line(0, 0, 1, 0);  // group 2
  jg.A_Circle(0, 0, 5);
  jg.A_Line(0, 0, 2, 0);  // group 1
  jg.A_Line(0, 0, 3, 0);  // no group
  jg.A_Line(0, 0, 9, 9);  // group 1, skip-marked
  jg.A_Line(0, 0, 4, 0);  // group 2
  jg.A_Line(0, 0, 5, 0);  // group 1
  const int groups[] = {2, 1, 0, 1, 2, 1};
  // Indexes EntLine, which leaves the circle out, whereas EntNo[4] below counts it: that entry is
  // the fourth line, the one to (9, 9).
  for (int k = 0; k < 6; ++k) jg.EntLine[k].CrvNo = groups[k];
  jg.EntNo[4].yn = 0;
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  // Blocks come in rising group number, not in order of first appearance, and the lines in a block
  // keep their reading order.
  EXPECT_EQ(BufferText(jg),
            u"lg0\nly0\nlc1\nlt1\nci 0 0 5\n0 0 3 0\n"
            u"pl\n0 0 2 0\n0 0 5 0\n#\n"
            u"pl\n0 0 1 0\n0 0 4 0\n#");
}

TEST(SEntAllp, FirstLinesAttributesPrecedeTheBlockLaterOnesAreInside) {
  TJGdata jg;
  // A file ends a group at a colour line, so a group of two colours is put together by hand.
  ReadSnippet(jg, u"lc3\npl\n0 0 1 0\n#\nlc5\n0 0 2 0\npl\nz2\n0 0 3 0\n#\n");
  jg.EntLine[1].CrvNo = 1;
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  // lc3 and lt1 go before pl because the first line needs them, lc5 falls between the two lines,
  // and the flag line z2 stays inside its block, next to its line.
  EXPECT_EQ(BufferText(jg),
            u"lg0\nly0\nlc3\nlt1\npl\n0 0 1 0\nlc5\n0 0 2 0\n#\n"
            u"pl\nz2\n0 0 3 0\n#");
}

TEST(SEntAllp, AllOverridesReachGroupedLines) {
  TJGdata jg;
  ReadSnippet(jg, u"lw2\npl\n0 0 1 0\n0 0 2 0\n#\n");
  jg.S_EntAllp(7, 8, 9, 4, 5, -1, -1, 0);
  EXPECT_EQ(BufferText(jg), u"lg7\nly8\nlc9\nlt4\nlw5\npl\n0 0 1 0\n0 0 2 0\n#\nlg0\nly0");
}

TEST(SEntAllp, HandlesHugeGroupNumbersWithoutVisitingTheGapsAndEndsOnTheCurrentLayer) {
  TJGdata jg;
  ReadSnippet(jg, u"lg1\nly1\nlg2\nly2\n0 0 1 0\n0 0 2 0\n");
  // Two groups this far apart would make a loop over all the numbers between them take two billion
  // steps; the blocks still come out as 7, then 2000000000.
  jg.EntLine[0].CrvNo = 2000000000;
  jg.EntLine[1].CrvNo = 7;
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(BufferText(jg), u"lg2\nly2\nlc1\nlt1\npl\n0 0 2 0\n#\npl\n0 0 1 0\n#\nlg1\nly1");
}

}  // namespace
