// The findings on the curve (tool/Findings.h): each on a small drawing, where they are marked, the
// band's count, and the walk left as it was.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/RunAccess.h"
#include "tests/tool/RunSnippet.h"
#include "tool/Findings.h"

namespace {

using K = TFindingKind;
// Stands for no element: findings about the curve as a whole, such as Closed and RunsIntoItself,
// carry it, and rows without findings use it as a filler that is not compared.
constexpr TElementRef kNone{};
// Lines and arcs are numbered separately, each from 0 in the order the snippet draws them. In
// ForkOfALineAndAnArc the arc is the second element drawn but still Arc(0).
constexpr TElementRef Line(int n) { return {0, n}; }
constexpr TElementRef Arc(int n) { return {1, n}; }

// The findings of the curve from indicated point 1, over the end points the start-up lists.
TFindings FindingsOf(TDashRun& run, std::u16string_view snippet) {
  // The snippet has to be started before the findings are asked for. The run belongs to the
  // caller, so a test can still look at its walk and flags afterwards.
  StartSnippet(run, snippet);
  return run.Findings();
}

// One drawing and what it must give. All kinds are compared, but text and element only for the
// first finding.
struct FindingCase {
  const char* name;
  std::u16string_view snippet;
  // Order counts, since the vectors are compared whole: LostPartComesBeforeTheFarEnd needs
  // StartInside ahead of OtherAttributes.
  std::vector<K> kinds;      // in the band's order
  std::u16string firstText;  // the band's line for the first; empty when there is none
  TElementRef element;       // the first's element
};

// Lengths along arcs can be checked by hand. A start 30 degrees before an arc of radius 10 gives
// 10 * pi / 6 = 5.236, and a quarter of that circle gives 15.708. StartAtAnInnerJoint adds a line
// of 10 and a quarter circle of radius 5, 10 + 7.854 = 17.854. The join tolerance works per axis:
// 0.9e-10 off in both X and Y still joins, though the distance is about 1.27e-10, while 2e-10 in Y
// alone does not.
const FindingCase kCases[] = {
    {"FreeEndNoFinding", u"hp1 0 0\n0 0 10 0\n10 0 10 5\n", {}, u"", kNone},
    {"GapOf1e-9IsNearWithItsDigits",
     u"hp1 0 0\n0 0 10 0\n10.000000001 0 20 0\n",
     {K::NearGap},
     u"終点の先の線と 0.0000000010 実寸mm 離れています",
     Line(1)},
    {"OffBy0.9e-10InXAndYJoins",
     u"hp1 0 0\n0 0 10 0\n10.00000000009 0.00000000009 20 0\n",
     {},
     u"",
     kNone},
    {"JustBeyondTheJoinInYOnly",
     u"hp1 0 0\n0 0 10 0\n10 2E-10 20 0\n",
     {K::NearGap},
     u"終点の先の線と 0.00000000020 実寸mm 離れています",
     Line(1)},
    {"NearGapOfOtherAttributes",
     u"hp1 0 0\nlc1\n0 0 10 0\nlc2\n10.0004 0 20 0\n",
     {K::NearGap},
     u"終点の先の線（属性違い）と 0.00040 実寸mm 離れています",
     Line(1)},
    // 20 mm fitted into the pane: 12.6 pixels a millimetre, so four pixels are 0.317 mm.
    {"GapUnderFourPixelsIsNear",
     u"hp1 0 0\n0 0 20 0\n20.3 0 30 0\n",
     {K::NearGap},
     u"終点の先の線と 0.300 実寸mm 離れています",
     Line(1)},
    {"GapOverFourPixelsIsSeen", u"hp1 0 0\n0 0 20 0\n20.34 0 30 0\n", {}, u"", kNone},
    {"NearestEndOnATieIsTheLowest",
     u"hp1 0 0\n0 0 10 0\n10 -0.001 10 -5\n10 0.001 10 5\n",
     {K::NearGap},
     u"終点の先の線と 0.0010 実寸mm 離れています",
     Line(1)},
    {"ColourAndLineTypeAtOneJoint",
     u"hp1 0 0\nlc2\nlt1\n0 0 10 0\nlc5\nlt3\n10 0 20 0\n",
     {K::OtherAttributes},
     u"終点の先の線は線色・線種が違います（2 → 5 / 1 → 3）",
     Line(1)},
    {"OtherLayerNamesTheLowestAndCountsTheRest",
     u"hp1 0 0\nly1\n0 0 10 0\nly3\nci 15 0 5 180 270 1 0\nly4\n10 0 10 5\nlg2\n10 0 20 0\n",
     {K::OtherAttributes},
     u"終点の先の線はレイヤが違います（1 → 4）（ほか 2 本）",
     Line(1)},
    {"WidthGoesOn", u"hp1 0 0\nlw1\n0 0 10 0\nlw5\n10 0 20 0\n", {}, u"", kNone},
    {"ForkOfALineAndAnArc",
     u"hp1 0 0\n0 0 10 0\nci 10 5 5 270 360 1 0\n10 0 20 0\n",
     {K::Fork},
     u"分岐：線へ進み、橙の 1 本はそのまま",
     Arc(0)},
    {"ZeroLengthLineAtAJointIsNoFork",
     u"hp1 0 0\n0 0 10 0\n10 0 20 0\n10 0 10 0\n",
     {},
     u"",
     kNone},
    {"LoopBackThroughAJointIsNoFork",
     u"hp1 0 0\n0 0 10 0\n10 0 10 10\n10 10 20 10\n20 10 20 0\n20 0 10 0\n10 0 10 -10\n",
     {},
     u"",
     kNone},
    {"ClosedLoop",
     u"hp1 0 0\n0 0 10 0\n10 0 10 10\n10 10 0 10\n0 10 0 0\n",
     {K::Closed},
     u"曲線は閉じています",
     kNone},
    {"RunsIntoItself",
     u"hp1 0 0\n0 0 10 0\n10 0 10 10\n10 10 5 5\n5 5 10 0\n",
     {K::RunsIntoItself},
     u"終点が曲線の途中に戻っています",
     kNone},
    {"StartInsideALine",
     u"hp1 2.5 1\n0 0 10 0\n",
     {K::StartInside},
     u"始点より手前の 2.500 実寸mm は消えます",
     Line(0)},
    {"StartBeyondALine",
     u"hp1 -2 0\n0 0 10 0\n",
     {K::StartBeyond},
     u"線が始点まで 2.000 実寸mm 延びます",
     Line(0)},
    {"StartInsideAnArc",
     u"hp1 0 10\nci 0 0 10 0 180 1 0\n",
     {K::StartInside},
     u"始点より手前の 15.708 実寸mm は消えます",
     Arc(0)},
    {"StartBeyondAnArcAlongItsCircle",
     u"hp1 8.660254037844386 -5\nci 0 0 10 0 180 1 0\n",
     {K::StartBeyond},
     u"円弧が始点まで 5.236 実寸mm 延びます",
     Arc(0)},
    {"StartAtAnInnerJoint",
     u"hp1 10 1\n0 0 10 0\n10 0 20 0\nci 20 5 5 270 360 1 0\n",
     {K::StartInnerJoint},
     u"始点の反対側 2 本 17.854 実寸mm はそのまま",
     Line(0)},
    {"InnerJointWithTheStartBeyondTheLowerElement",
     u"hp1 11 1\n0 0 10 0\n10 0 20 0\n20 0 30 0\n",
     {K::StartInnerJoint, K::StartBeyond},
     u"始点の反対側 2 本 20.000 実寸mm はそのまま",
     Line(0)},
    {"LostPartComesBeforeTheFarEnd",
     u"hp1 5 1\nlc1\n0 0 10 0\nlc2\n10 0 20 0\n",
     {K::StartInside, K::OtherAttributes},
     u"始点より手前の 5.000 実寸mm は消えます",
     Line(0)},
};

TEST(Findings, EachOnASmallDrawing) {
  for (const FindingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh run for each row, so no flags or walk carry over from the row before.
    TDashRun run;
    const TFindings found = FindingsOf(run, c.snippet);
    std::vector<K> kinds;
    for (const TFinding& f : found.list) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, c.kinds);
    // A mismatch above does not stop the test, so either list may be empty here; front() on an
    // empty one would be undefined.
    if (found.list.empty() || c.kinds.empty()) continue;
    EXPECT_EQ(FindingText(found.list.front(), false), c.firstText);
    EXPECT_EQ(found.list.front().element, c.element);
  }
}

TEST(Findings, MarkWhereTheyAre) {
  {
    SCOPED_TRACE("the gap's two points");
    TDashRun run;
    // at(0) throws when there is no finding, which fails the test instead of reading past the end.
    // The finding is copied out before the temporary list goes.
    const TFinding f = FindingsOf(run, u"hp1 0 0\n0 0 10 0\n10 0.001 20 0\n").list.at(0);
    EXPECT_EQ(f.at.x, 10);
    EXPECT_EQ(f.at.y, 0);
    EXPECT_EQ(f.to.y, 0.001);
    // The end points are compared exactly, but the length is computed from them and may be off by
    // rounding.
    EXPECT_NEAR(f.length, 0.001, 1e-15);
  }
  {
    SCOPED_TRACE("each fork with the ways it left");
    TDashRun run;
    const TFinding f = FindingsOf(run,
                                  u"hp1 0 0\n0 0 10 0\n10 0 20 0\n10 0 10 5\n10 0 10 -5\n"
                                  u"20 0 20 5\n")
                           .list.at(0);
    ASSERT_EQ(f.kind, K::Fork);
    // Stops here on a wrong size, because forks[0] is read below.
    ASSERT_EQ(f.forks.size(), 1U);
    // Three lines leave (10, 0). The walk takes Line(1), so Line(2) and Line(3) are left; at (20,
    // 0) only one line goes on, so there is no second fork.
    EXPECT_EQ(f.count, 2U);
    EXPECT_EQ(f.forks[0].at.x, 10);
    EXPECT_EQ(f.forks[0].step, 1U);
    EXPECT_EQ(f.forks[0].left, (std::vector<TElementRef>{Line(2), Line(3)}));
  }
  {
    SCOPED_TRACE("the part that goes lies between the start and the element's end");
    TDashRun run;
    // The line is drawn from 10 to 0 and the start lies at 7, nearer its first end, so the stretch
    // from 7 to 10 is the one that goes.
    const TFinding f = FindingsOf(run, u"hp1 7 -1\n10 0 0 0\n").list.at(0);
    EXPECT_EQ(f.at.x, 7);
    EXPECT_EQ(f.to.x, 10);
  }
  {
    SCOPED_TRACE("the elements beyond an inner start, walked from it");
    TDashRun run;
    const TFinding f = FindingsOf(run, u"hp1 10 1\n0 0 10 0\n30 0 20 0\n10 0 20 0\n").list.at(0);
    ASSERT_EQ(f.kind, K::StartInnerJoint);
    // Walk order, not drawing order: from x = 10 the walk meets Line(2) up to 20, then Line(1),
    // which is drawn backwards from 30 to 20.
    EXPECT_EQ(f.elements, (std::vector<TElementRef>{Line(2), Line(1)}));
  }
}

// The band counts the findings round, and says what the far end meets where there are none.
TEST(Findings, BandLineCountsThemRound) {
  TDashRun run;
  const TFindings two = FindingsOf(run, u"hp1 5 1\nlc1\n0 0 10 0\nlc2\n10 0 20 0\n");
  ASSERT_EQ(two.list.size(), 2U);
  EXPECT_EQ(FindingLine(two, 0, false), u"1/2 始点より手前の 5.000 実寸mm は消えます");
  EXPECT_EQ(FindingLine(two, 1, true), u"2/2 終点の先の線は線色が違います（1 → 2）");
  // An index past the end wraps: 2 of two findings shows the first again.
  EXPECT_EQ(FindingLine(two, 2, false), FindingLine(two, 0, false));
  TDashRun free;
  EXPECT_EQ(FindingLine(FindingsOf(free, u"hp1 0 0\n0 0 10 0\n"), 0, false),
            u"終点の先に線はありません");
  TDashRun one;
  // A single finding has no "1/1" in front. The last argument switches the unit's name from 実寸mm
  // to 図寸mm.
  EXPECT_EQ(FindingLine(FindingsOf(one, u"hp1 -2 0\n0 0 10 0\n"), 0, true),
            u"線が始点まで 2.000 図寸mm 延びます");
}

TEST(Findings, LeaveTheWalkAsItWas) {
  // The curve, its length and the flags the close reads are those of a run without findings.
  const std::u16string_view snippet =
      u"hp1 10 1\n0 0 10 0\n10 0 20 0\n10 0 10 5\n20 0 20 5\n20 5 10 0\n";
  TDashRun plain, found;
  LoadSnippet(plain, snippet);
  const double length = MeasureFromPoint1(plain);
  // Without a finding the comparisons below would prove little. This call also walks the second
  // run, so it must come before they read it.
  EXPECT_FALSE(FindingsOf(found, snippet).list.empty());
  // Compared exactly, as both runs should add up the same lengths in the same order.
  EXPECT_EQ(TDashRunTestAccess::LenA(found), length);
  EXPECT_EQ(found.Walk().steps.size(), plain.Walk().steps.size());
  // The flags are copied out entry by entry, so a difference in number, order or value fails.
  std::vector<bool> plainFlags, foundFlags;
  for (const TPntField& e : TDashRunTestAccess::pnt(plain)) plainFlags.push_back(e.fl);
  for (const TPntField& e : TDashRunTestAccess::pnt(found)) foundFlags.push_back(e.fl);
  EXPECT_EQ(foundFlags, plainFlags);
}

}  // namespace
