// The division of a walk into dashes (tool/Dashes.h) and the run's DivideCurve door: the dash
// points, their order, the pieces' visit and the chain given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "tests/support/RunAccess.h"
#include "tests/tool/RunSnippet.h"

namespace {

struct DivideCase {
  const char* name;
  std::u16string_view snippet;  // the curve starts at indicated point 1
  TLinePitch pattern;
  // Lengthens the first solid only: pattern 3, 2 with offset 1 gives a first solid of 4 and later
  // ones of 3. Before a zero solid it is a blank instead, so pattern 0, 2 with offset 1 puts dots
  // at 0, 1, 3 and 5.
  double offset;
  std::vector<TPntField2> want;
  TPntField2 end;  // the far end of the curve
};

// Views of string literals, whose storage lasts for the whole program, so the case table can hold
// them without a copy.
const std::u16string_view kLine12 = u"hp1 0 0\n0 0 12 0\n";
const std::u16string_view kLine10 = u"hp1 0 0\n0 0 10 0\n";
const std::u16string_view kLine5 = u"hp1 0 0\n0 0 5 0\n";
const std::u16string_view kCorner = u"hp1 0 0\n0 0 2 0\n2 0 2 10\n";

// What one division gives: the dash points and the far end of the curve.
struct Division {
  // The tests unpack these fields by position, so reordering them would silently swap values such
  // as ex and ey. A count still at -1 can match no expected size.
  int count = -1;
  std::vector<TPntField2> list;
  double ex = -1, ey = -1;
};

// The walk the start-up makes of the snippet, divided with the pattern.
Division DivideStartWalk(TDashRun& run, std::u16string_view snippet, const TLinePitch& pattern,
                         double offset) {
  StartSnippet(run, snippet);
  TDashes d = DivideWalk(run.Walk(), *run.Selection(), pattern, offset);
  return {static_cast<int>(d.list.size()), std::move(d.list), d.end.x, d.end.y};
}

// Reads the snippet, measures from indicated point 1 and divides from (x, y) with the pattern
// through the door that walks the curve again.
Division Divide(TDashRun& run, std::u16string_view snippet, const TLinePitch& pattern, double x,
                double y, double offset) {
  StartSnippet(run, snippet);
  run.ResetEndPointFlags();
  TDashRunTestAccess::pt(run) = pattern;
  Division d;
  run.DivideCurve(x, y, offset, d.count, d.list, d.ex, d.ey);
  return d;
}

std::vector<TPntField2> OnXAxis(std::initializer_list<double> xs) {
  std::vector<TPntField2> points;
  for (double x : xs) points.push_back({x, 0});
  return points;
}

// Points come as start and end of each solid, and a joint or the curve's end inside a solid is
// written twice. On length 12 with 3, 2 the solids are 0 to 3 and 5 to 8, and the one begun at 10
// is cut at 12, giving 10, 12, 12. On length 10 the last solid begins on the end itself, giving
// 10, 10, 10. A joint or end inside a blank adds nothing: dots every 2 on length 5 stop at 4, 4.
const DivideCase kDivideCases[] = {
    {"EndsInsideASolidPart",
     kLine12,
     Pattern({3, 2}),
     0,
     OnXAxis({0, 3, 5, 8, 10, 12, 12}),
     {12, 0}},
    {"BreakOnTheEndLeavesADot",
     kLine10,
     Pattern({3, 2}),
     0,
     OnXAxis({0, 3, 5, 8, 10, 10, 10}),
     {10, 0}},
    {"ZeroSolidsAreDots", kLine5, Pattern({0, 2}), 0, OnXAxis({0, 0, 2, 2, 4, 4}), {5, 0}},
    {"SolidPartTurnsTheCorner",
     kCorner,
     Pattern({3, 2}),
     0,
     {{0, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 3}, {2, 6}, {2, 8}, {2, 10}, {2, 10}},
     {2, 10}},
    {"OffsetLengthensTheFirstSolidOnly",
     kCorner,
     Pattern({3, 2}),
     1,
     {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {2, 4}, {2, 7}, {2, 9}, {2, 10}, {2, 10}},
     {2, 10}},
    {"OffsetBeforeDotsIsABlank",
     kLine5,
     Pattern({0, 2}),
     1,
     OnXAxis({0, 0, 1, 1, 3, 3, 5, 5}),
     {5, 0}},
    {"NothingAtAJointInsideABlank",
     u"hp1 0 0\n0 0 4 0\n4 0 10 0\n",
     Pattern({3, 2}),
     0,
     OnXAxis({0, 3, 5, 8, 10, 10, 10}),
     {10, 0}},
    {"WidthChangeDoesNotStopTheDivision",
     u"hp1 0 0\nlw1\n0 0 4 0\nlw2\n4 0 10 0\n",
     Pattern({3, 2}),
     0,
     OnXAxis({0, 3, 5, 8, 10, 10, 10}),
     {10, 0}},
    {"LongerPattern",
     kLine12,
     Pattern({1, 1, 0, 2}),
     0,
     OnXAxis({0, 1, 2, 2, 4, 5, 6, 6, 8, 9, 10, 10, 12, 12, 12}),
     {12, 0}},
    {"TinyFirstSolidIsNoDotAbove1e-14",
     kLine5,
     Pattern({1e-12, 2}),
     0,
     OnXAxis({0, 1e-12, 2, 2, 4, 4}),
     {5, 0}},
};

TEST(DivideCurve, DashPoints) {
  for (const DivideCase& c : kDivideCases) {
    SCOPED_TRACE(c.name);
    TDashRun run;
    const auto [count, list, ex, ey] = Divide(run, c.snippet, c.pattern, 0, 0, c.offset);
    // Must be an ASSERT, since the loop below indexes the expected points up to count.
    ASSERT_EQ(count, static_cast<int>(c.want.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(list[i].x, c.want[i].x, 1e-9) << "point " << i;
      EXPECT_NEAR(list[i].y, c.want[i].y, 1e-9) << "point " << i;
    }
    EXPECT_NEAR(ex, c.end.x, 1e-9);
    EXPECT_NEAR(ey, c.end.y, 1e-9);
  }
}

// The walk of the start-up divided again and again, with other patterns in between, gives the
// door's points each time, and leaves the end points as the measurement left them.
TEST(DivideWalk, GivesTheSamePointsAnyNumberOfTimesInAnyOrder) {
  for (const DivideCase& c : kDivideCases) {
    SCOPED_TRACE(c.name);
    TDashRun run;
    StartSnippet(run, c.snippet);
    std::vector<bool> usable(static_cast<std::size_t>(TDashRunTestAccess::pn(run)));
    for (int i = 0; i < TDashRunTestAccess::pn(run); ++i)
      usable[static_cast<std::size_t>(i)] = TDashRunTestAccess::pnt(run)[i].fl;
    for (int round = 0; round < 2; ++round) {
      const TDashes d = DivideWalk(run.Walk(), *TDashRunTestAccess::JG(run), c.pattern, c.offset);
      ASSERT_EQ(d.list.size(), c.want.size());
      for (std::size_t i = 0; i < c.want.size(); ++i) {
        EXPECT_NEAR(d.list[i].x, c.want[i].x, 1e-9) << i;
        EXPECT_NEAR(d.list[i].y, c.want[i].y, 1e-9) << i;
      }
      EXPECT_EQ(d.walked, run.Walk().steps.size());
      EXPECT_NEAR(d.end.x, c.end.x, 1e-9);
      EXPECT_NEAR(d.end.y, c.end.y, 1e-9);
      DivideWalk(run.Walk(), *TDashRunTestAccess::JG(run), Pattern({0.5, 0.25}), 0.1);
    }
    for (int i = 0; i < TDashRunTestAccess::pn(run); ++i)
      EXPECT_EQ(TDashRunTestAccess::pnt(run)[i].fl, usable[i]) << i;
  }
}

// The points as a sink takes them, one at a time.
struct TRecordedPoints final : TDashPointSink {
  std::vector<TPntField2> list;
  void Point(double x, double y) override { list.push_back({x, y}); }
};

bool SamePoints(const std::vector<TPntField2>& a, const std::vector<TPntField2>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const TPntField2& p, const TPntField2& q) { return p.x == q.x && p.y == q.y; });
}

// OK hands the points on as they are made, after finding how far the division goes from a pass
// that makes none: both must agree with the listed division, also where it stops short (a
// blank that vanishes against ten million), on an ellipse, and over a budget.
TEST(DivideWalkInto, HandsOnTheListedPointsAndGoesAsFar) {
  struct Case {
    const char* name;
    std::u16string_view snippet;
    TLinePitch pattern;
    double offset;
    std::size_t budgetPoints;  // 0: no budget
    bool stopsShort;
  };
  const Case cases[] = {
      {"LinesAndAnArc", u"hp1 -20 1\n-20 0 -10 0\nci 0 0 10 0 180 1 0\n10 0 10 7\n",
       Pattern({0.7, 0.4, 0, 0.3}), 0.2, 0, false},
      {"TiltedEllipse", u"hp1 2 0\nci 0 0 2 0 180 0.5 30\n2 0 4 1\n", Pattern({0.3, 0.2}), 0, 0,
       false},
      {"StopsShort", u"hp1 0 0\n0 0 1e7 0\n1e7 0 2e7 0\n", Pattern({0, 2e-10}), 0, 0, true},
      {"OverBudget", u"hp1 0 0\n0 0 10 0\n10 0 10 10\n", Pattern({1, 0.5}), 0, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDashRun run;
    StartSnippet(run, c.snippet);
    TDivisionBudget budget{c.budgetPoints, 1000000, nullptr};
    const TDivisionBudget* within = c.budgetPoints > 0 ? &budget : nullptr;
    const TDashes listed =
        DivideWalk(run.Walk(), *TDashRunTestAccess::JG(run), c.pattern, c.offset, within);
    TRecordedPoints handed;
    const TDivisionEnd end = DivideWalkInto(run.Walk(), *TDashRunTestAccess::JG(run), c.pattern,
                                            c.offset, handed, within);
    EXPECT_FALSE(listed.list.empty());
    EXPECT_EQ(listed.walked < run.Walk().steps.size(), c.stopsShort);
    EXPECT_TRUE(SamePoints(handed.list, listed.list));
    EXPECT_EQ(end.end.x, listed.end.x);
    EXPECT_EQ(end.end.y, listed.end.y);
    EXPECT_EQ(end.walked, listed.walked);
    EXPECT_EQ(end.overBudget, listed.overBudget);
    if (within == nullptr) {
      EXPECT_EQ(WalkedByDivision(run.Walk(), *TDashRunTestAccess::JG(run), c.pattern, c.offset),
                listed.walked);
    }
  }
}

// The pieces OK writes from a division's points, each solid part held back by one point in case
// it is the last, which both ends stretch to the curve's end; a division over its budget is
// given as it stands.
TEST(VisitDashPieces, StretchesOnlyTheLastSolidToTheCurvesEnd) {
  const auto line = [](double a, double b) { return TDashPiece{a, 0, b, 0, false}; };
  const auto dot = [](double a) { return TDashPiece{a, 0, a, 0, true}; };
  struct Case {
    const char* name;
    std::vector<double> xs;  // the points, on the x axis
    bool bothEnds, overBudget;
    std::vector<TDashPiece> want;  // the curve ends at x = 6
  };
  const Case cases[] = {
      {"AsDivided", {0, 3, 5, 5.5}, false, false, {line(0, 3), line(5, 5.5)}},
      {"LastSolidStretched", {0, 3, 5, 5.5}, true, false, {line(0, 3), line(5, 6)}},
      {"OnlyTheLastOne", {0, 1, 2, 3, 4, 5}, true, false, {line(0, 1), line(2, 3), line(4, 6)}},
      {"ABlankLastGetsADot", {0, 3, 5}, true, false, {line(0, 3), dot(6)}},
      {"ADotLastIsKeptAndGetsADot", {0, 3, 5, 5}, true, false, {line(0, 3), dot(5), dot(6)}},
      {"EndingOnTheCurvesEndGetsNoDot", {0, 3, 6, 6, 6}, true, false, {line(0, 3), dot(6)}},
      {"StartOnlyGetsADot", {2}, true, false, {dot(6)}},
      {"OverBudgetAsItStands", {0, 3, 5, 5.5}, true, true, {line(0, 3), line(5, 5.5)}},
      {"OverBudgetNoDot", {0, 3, 5}, true, true, {line(0, 3)}},
      {"NoPointsNoPieces", {}, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDashes dashes;
    for (double x : c.xs) dashes.list.push_back({x, 0});
    dashes.end = {6, 0};
    dashes.overBudget = c.overBudget;
    std::vector<TDashPiece> got;
    VisitDashPieces(dashes, c.bothEnds, [&got](const TDashPiece& p) { got.push_back(p); });
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].dot, c.want[i].dot) << i;
      EXPECT_EQ(got[i].x1, c.want[i].x1) << i;
      EXPECT_EQ(got[i].x2, c.want[i].x2) << i;
    }
  }
}

TEST(DivideWalk, TinyFirstSolidDoesNotEndALongDivision) {
  // Taking 1e-13 from 2000 leaves 2000 in doubles; the dots after it must still follow.
  TDashRun run;
  const auto [count, list, ex, ey] =
      DivideStartWalk(run, u"hp1 0 0\n0 0 2000 0\n", Pattern({1e-13, 1}), 0);
  ASSERT_EQ(count, 4002);
  EXPECT_EQ(list[1].x, 1e-13);
  EXPECT_NEAR(list[2].x, 1, 1e-9);
  EXPECT_EQ(list[3].x, list[2].x);
  EXPECT_NEAR(list[4001].x, 2000, 1e-9);
  EXPECT_EQ(ex, 2000);
}

TEST(DivideWalk, ArcEnteredAtItsEndRunsClockwise) {
  // A half circle of radius 10 from (10, 0) over the top to (-10, 0), started at its end.
  TDashRun run;
  const auto [count, list, ex, ey] =
      DivideStartWalk(run, u"hp1 -10 0\nci 0 0 10 0 180 1 0\n", Pattern({3, 2}), 0);
  // Breaks every 3 and 2 along 10π ≈ 31.4: twelve of them, then the end inside a solid part.
  ASSERT_EQ(count, 15);
  const double along[] = {0, 3, 5, 8, 10, 13, 15, 18, 20, 23, 25, 28, 30};
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const double angle = std::numbers::pi - along[i] / 10;
    EXPECT_NEAR(list[i].x, 10 * std::cos(angle), 1e-9);
    EXPECT_NEAR(list[i].y, 10 * std::sin(angle), 1e-9);
  }
  EXPECT_NEAR(list[13].x, 10, 1e-9);
  EXPECT_NEAR(list[14].y, 0, 1e-9);
  EXPECT_NEAR(ex, 10, 1e-9);
}

TEST(DivideWalk, EllipseDashesStayOnTheEllipse) {
  TDashRun run;
  const auto [count, list, ex, ey] =
      DivideStartWalk(run, u"hp1 2 0\nci 0 0 2 0 180 0.5 0\n", Pattern({1, 0.5}), 0);
  // 4.8442 long: breaks at 1, 1.5, 2.5, 3, 4 and 4.5, then the end inside a solid part.
  ASSERT_EQ(count, 9);
  for (const TPntField2& p : list) {
    EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1, 1e-6);
    EXPECT_GE(p.y, -1e-9);
  }
  for (int i = 1; i < 8; ++i) EXPECT_LT(list[i].x, list[i - 1].x);  // counter-clockwise
  EXPECT_EQ(list[8].x, list[7].x);
  EXPECT_NEAR(ex, -2, 1e-9);
}

TEST(DivideCurve, ConsumesTheDividedChainOnly) {
  TDashRun run;
  const Division d =
      Divide(run, u"hp1 0 0\n0 0 10 0\n10 0 20 0\nlc5\n20 0 30 0\n", Pattern({3, 2}), 0, 0, 0);
  const std::vector<bool> usable = {false, false, false, false, true, true};
  for (int i = 0; i < TDashRunTestAccess::pn(run); ++i)
    EXPECT_EQ(TDashRunTestAccess::pnt(run)[i].fl, usable[i]) << i;
  EXPECT_EQ(d.ex, 20);
}

// A blank of 2e-10 vanishes against ten million: no period shortens what is left, so the
// division gives up on the first element, and the chain it never went through is not consumed.
TEST(DivideCurve, DivisionThatStopsShortLeavesTheRestOfTheChain) {
  TDashRun run;
  const Division d =
      Divide(run, u"hp1 0 0\n0 0 1e7 0\n1e7 0 2e7 0\n", Pattern({0, 2e-10}), 0, 0, 0);
  EXPECT_GT(d.count, 0);
  EXPECT_EQ(d.ex, 0);
  for (int i = 0; i < TDashRunTestAccess::pn(run); ++i)
    EXPECT_TRUE(TDashRunTestAccess::pnt(run)[i].fl) << i;
  EXPECT_EQ(TDashRunTestAccess::LabelM(run), u"");
}

TEST(DivideCurve, EmptyListWritesNothing) {
  TDashRun run;
  LoadSnippet(run, u"hp1 0 0\n");
  TDashRunTestAccess::pt(run) = Pattern({3, 2});
  int count = -1;
  std::vector<TPntField2> list(3);
  double ex = 7, ey = 7;
  run.DivideCurve(0, 0, 0, count, list, ex, ey);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ex, 0);
  EXPECT_EQ(ey, 0);
}

TEST(DivideCurve, RefusesPatternsThatWouldNeverEnd) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const TLinePitch& pattern :
       {Pattern({3, 0}), Pattern({-1, 2}), Pattern({0, 0}), TLinePitch{}, Pattern({1, 2, 3}),
        Pattern({nan, 2}), Pattern({1, nan}), Pattern({inf, 2}), Pattern({1, 2, 1, 1e-10})}) {
    EXPECT_FALSE(PatternUsable(pattern));
    TDashRun run;
    LoadSnippet(run, kLine10);
    TDashRunTestAccess::pt(run) = pattern;
    int count = -1;
    std::vector<TPntField2> list;
    double ex = 0, ey = 0;
    run.DivideCurve(0, 0, 0, count, list, ex, ey);
    EXPECT_EQ(count, 0);
  }
}

}  // namespace
