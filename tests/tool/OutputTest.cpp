// The answer RunGaibuProc writes (tool/Unit1.h): the dash lines, the rest of the selection given
// back around them, their attributes, Escape and the saved file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/FakeEscapeKey.h"
#include "tests/support/RunAccess.h"
#include "tests/tool/RunSnippet.h"

namespace {

using Lines = std::vector<std::u16string>;

// Measures the curve from indicated point 1, accepts the pattern as OK would and writes the
// answer, read back from the exchange file it went into.
Lines Output(TDashRun& run, const TempFolder& folder, std::u16string_view snippet,
             const TLinePitch& pattern, int hosei, int selA = 0) {
  StartSnippet(run, snippet);
  TDashRunTestAccess::ExeDir(run) = folder.Dir();
  TDashRunTestAccess::pt(run) = pattern;
  TDashRunTestAccess::hosei(run) = hosei;
  TDashRunTestAccess::selA(run) = selA;
  run.RunGaibuProc();
  return AnswerLines(folder);
}

// For tests that need only the lines: the folder and the run are gone when it returns.
Lines Output(std::u16string_view snippet, const TLinePitch& pattern, int hosei, int selA = 0) {
  TempFolder folder;
  TDashRun run;
  return Output(run, folder, snippet, pattern, hosei, selA);
}

// The head is taken by value, so the shared kHead stays as it is for the next case.
Lines Joined(Lines head, const Lines& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The snippets give no pen; the expected pn2 follows the colour lc2.
const Lines kHead = {u"hd", u"lg0", u"ly0", u"lc2", u"pn2", u"lt1"};
const std::u16string_view kLine12 = u"hp1 0 0\nlg0\nly0\nlc2\nlt1\n0 0 12 0\n";
const std::u16string_view kLine10 = u"hp1 0 0\nlg0\nly0\nlc2\nlt1\n0 0 10 0\n";
const std::u16string_view kLine13 = u"hp1 0 0\nlg0\nly0\nlc2\nlt1\n0 0 13 0\n";
const std::u16string_view kLine5 = u"hp1 0 0\nlg0\nly0\nlc2\nlt1\n0 0 5 0\n";
// 2 across and 10 up make 12, so distances along it compare directly with kLine12.
const std::u16string_view kCorner = u"hp1 0 0\nlg0\nly0\nlc2\nlt1\n0 0 2 0\n2 0 2 10\n";
const std::u16string_view kCornerWithZeroLine =
    u"hp1 0 0\nlg0\nly0\nlc2\nlt1\n0 0 2 0\n2 0 2 0\n2 0 2 10\n";

struct OutputCase {
  const char* name;
  std::u16string_view snippet;
  TLinePitch pattern;
  int hosei;
  Lines dashes;  // what follows "hd" and the attribute lines
};

// With hosei 1 the length left after whole patterns is halved between the ends. On 12 with 3, 2,
// two patterns take 10 and leave 2, so the first solid is 3 + 1 = 4 long and the last is 1. On 13
// with 1, 4 the 3 left gives 2.5 and 1.5. With hosei 0 the pattern starts at 0 and the end cuts
// it; on 10 the third solid would start right at the end, so it becomes a point.
const OutputCase kOutputCases[] = {
    {"EndsInASolidPart", kLine12, Pattern({3, 2}), 0, {u"0 0 3 0", u"5 0 8 0", u"10 0 12 0"}},
    {"EndsWithADot", kLine10, Pattern({3, 2}), 0, {u"0 0 3 0", u"5 0 8 0", u"pt 10 0"}},
    {"DotsOnly", kLine5, Pattern({0, 2}), 0, {u"pt 0 0", u"pt 2 0", u"pt 4 0"}},
    {"BothEndsCentresThePattern",
     kLine12,
     Pattern({3, 2}),
     1,
     {u"0 0 4 0", u"6 0 9 0", u"11 0 12 0"}},
    {"BothEndsStretchesTheLastSolid",
     kLine13,
     Pattern({1, 4}),
     1,
     {u"0 0 2.5 0", u"6.5 0 7.5 0", u"11.5 0 13 0"}},
    {"BothEndsAddsAPointAtTheEnd",
     kLine5,
     Pattern({0, 2}),
     1,
     {u"pt 0 0", u"pt 0.5 0", u"pt 2.5 0", u"pt 4.5 0", u"pt 5 0"}},
    {"FirstSolidTurnsTheCorner",
     kCorner,
     Pattern({3, 2}),
     1,
     {u"0 0 2 0", u"2 0 2 2", u"2 4 2 7", u"2 9 2 10"}},
    {"ZeroLengthLineInsideASolidGivesAPoint",
     kCornerWithZeroLine,
     Pattern({3, 2}),
     0,
     {u"0 0 2 0", u"pt 2 0", u"2 0 2 1", u"2 3 2 6", u"2 8 2 10"}},
};

TEST(RunGaibuProc, DashLines) {
  for (const OutputCase& c : kOutputCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Output(c.snippet, c.pattern, c.hosei), Joined(kHead, c.dashes));
  }
}

TEST(RunGaibuProc, RestOfTheSelectionGoesBackUnchanged) {
  // A line of another colour touching the curve, a closed arc and a circle.
  EXPECT_EQ(Output(u"hp1 0 0\nlc2\n0 0 12 0\nlc5\n12 0 12 5\nci 50 50 5 0 360 1 0\nci 9 9 1\n",
                   Pattern({3, 2}), 0),
            (Lines{u"hd", u"lg0", u"ly0", u"lc5", u"lt1", u"12 0 12 5", u"ci 50 50 5 0 360 1 0",
                   u"ci 9 9 1", u"lc2", u"pn2", u"0 0 3 0", u"5 0 8 0", u"10 0 12 0"}));
}

// The circle at the start and the line beside the curve come back; the curve's line and arc
// are replaced by their dashes. The selection itself is given back before the answer is saved.
TEST(RunGaibuProc, ReplacesTheCurvesLinesAndArcsOnly) {
  TempFolder folder;
  TDashRun run;
  const Lines out =
      Output(run, folder, u"hp1 0 0\nci 0 0 3\n0 0 10 0\nci 10 10 10 270 360 1 0\n5 5 6 6\n",
             Pattern({3, 2}), 0);
  const auto has = [&out](std::u16string_view line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  };
  EXPECT_TRUE(has(u"ci 0 0 3"));
  EXPECT_TRUE(has(u"5 5 6 6"));
  EXPECT_FALSE(has(u"0 0 10 0"));
  EXPECT_FALSE(has(u"ci 10 10 10 270 360 1 0"));
  EXPECT_EQ(TDashRunTestAccess::JG(run)->EntN, 0);
  EXPECT_TRUE(TDashRunTestAccess::JG(run)->EntLine.empty());
}

// The start-up lists only the end points of the start's attributes; the answer is the one the
// whole list gives, the dashes as well as which elements go back to the host.
TEST(RunGaibuProc, StartUpsListOfOneKeyGivesTheWholeListsAnswer) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const std::u16string tangle = Tangle(seed, 150, 3);
    for (int hosei = 0; hosei <= 1; ++hosei) {
      const TLinePitch pattern = hosei == 0 ? Pattern({0.3, 0.2}) : Pattern({0, 0.25, 0.5, 0.1});
      TempFolder folder;
      TDashRun whole;
      const Lines want = Output(whole, folder, tangle, pattern, hosei);
      TempFolder keyedFolder;
      TDashRun keyed;
      LoadSnippet(keyed, tangle);
      keyed.ListEndPointsNear(TDashRunTestAccess::JG(keyed)->IPoints[1].x,
                              TDashRunTestAccess::JG(keyed)->IPoints[1].y);
      MeasureFromPoint1(keyed);
      TDashRunTestAccess::ExeDir(keyed) = keyedFolder.Dir();
      TDashRunTestAccess::pt(keyed) = pattern;
      TDashRunTestAccess::hosei(keyed) = hosei;
      keyed.RunGaibuProc();
      EXPECT_EQ(AnswerLines(keyedFolder), want);
    }
  }
}

// A blank that vanishes against ten million stops the division on the first element, which no
// accepted pattern does: the dashes made so far are written, and the lines it never went
// through stay in the answer.
TEST(RunGaibuProc, DivisionThatStopsShortKeepsTheRestOfTheChain) {
  const Lines out = Output(u"hp1 0 0\nlc2\n0 0 1e7 0\n1e7 0 2e7 0\n", Pattern({0, 2e-10}), 0);
  for (std::u16string_view line : {u"0 0 10000000 0", u"10000000 0 20000000 0"}) {
    EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << Utf16ToUtf8(line);
  }
  EXPECT_EQ(out.back().substr(0, 3), u"pt ");
}

TEST(RunGaibuProc, AttributesOfTheFirstElementOrTheHostsCurrentOnes) {
  // The first set of attributes is the host's current one, the second the element's. selA 0 draws
  // with the first, selA 1 with the second, except that the line type stays lt1 and not lt5.
  const std::u16string_view snippet =
      u"hp1 0 0\nlg1\nly1\nlc1\nlt1\nlw1\nlg2\nly3\nlc4\nlt5\nlw7\n0 0 12 0\n";
  const Lines dashes = {u"0 0 3 0", u"5 0 8 0", u"10 0 12 0"};
  EXPECT_EQ(Output(snippet, Pattern({3, 2}), 0, 0),
            Joined({u"hd", u"lg1", u"ly1", u"lc1", u"pn1", u"lt1", u"lw1"}, dashes));
  EXPECT_EQ(
      Output(snippet, Pattern({3, 2}), 0, 1),
      Joined({u"hd", u"lg1", u"ly1", u"lg2", u"ly3", u"lc4", u"pn4", u"lt1", u"lw7"}, dashes));
}

TEST(RunGaibuProc, EscapeDropsTheSelectionButKeepsTheDashes) {
  // Must be a named object that outlives the call below. This selection holds nothing beside the
  // curve, so the missing "hd" is what shows the drop.
  const FakeEscapeKey held = FakeEscapeKey::HeldDown();
  EXPECT_EQ(Output(kLine12, Pattern({3, 2}), 0),
            (Lines{u"lg0", u"ly0", u"lc2", u"pn2", u"lt1", u"0 0 3 0", u"5 0 8 0", u"10 0 12 0"}));
}

// The division's own texts among them: the start found, then the chain walked.
TEST(RunGaibuProc, PaintsItsStatusTextsAndSavesTheFile) {
  TempFolder folder;
  TDashRun run;
  std::vector<std::u16string> shown;
  TDashRunTestAccess::Sinks(run).ShowStatus = [&](const std::u16string& s) { shown.push_back(s); };
  StartSnippet(run, kLine10);
  shown.clear();
  TDashRunTestAccess::ExeDir(run) = folder.Dir();
  TDashRunTestAccess::pt(run) = Pattern({3, 2});
  run.RunGaibuProc();
  EXPECT_EQ(shown,
            (std::vector<std::u16string>{u"処理中です", u"分割開始点を検索中です",
                                         u"連続線を検索中です", u"", u"ファイル生成中です"}));
  EXPECT_EQ(TDashRunTestAccess::LabelM(run), u"ファイル生成中です");
  EXPECT_EQ(ReadBytes(folder.File(u"JWC_TEMP.TXT")).substr(0, 7), "\xEF\xBB\xBFhd\r\n");
}

}  // namespace
