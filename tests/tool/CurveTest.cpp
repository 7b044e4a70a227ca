// The run's measurement of the curve (tool/Unit1.h): MeasureCurve's length and attributes, and the
// start-up's list of end points.
#include <gtest/gtest.h>

#include <numbers>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/RunAccess.h"
#include "tests/tool/RunSnippet.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct LengthCase {
  // Every entry starts from indicated point 1, set by "hp1". Attribute lines such as "lc2" hold
  // for the elements after them, and a "ci" line gives centre, radius, start and end angle in
  // degrees, flatness and tilt.
  const char* name;
  std::u16string_view snippet;
  // The length runs from the indicated point's foot on the curve, away from the nearest end. In
  // ArcEnteredAtItsEndFromInside the point lies at 135 degrees, nearer the end at 180, so the walk
  // covers 135 degrees down to 0: 0.75π times 10 is 7.5π. Zero means that there is no curve to
  // measure.
  double want;
};

// Lengths measured from indicated point 1 ("hp1").
const LengthCase kLengthCases[] = {
    {"SingleLineFromItsStart", u"hp1 0 0\n0 0 10 0\n", 10},
    {"HalfWayTakesTheStartEndAndMeasuresHalf", u"hp1 5 0\n0 0 10 0\n", 5},
    {"BeyondTheEndCountsTheExtension", u"hp1 -2 0\n0 0 10 0\n", 12},
    {"PointBesideTheLineIsProjected", u"hp1 3 5\n0 0 10 0\n", 7},
    {"TwoJoinedLines", u"hp1 0 0\n0 0 10 0\n10 0 10 5\n", 15},
    {"SecondLineEnteredAtItsEnd", u"hp1 0 0\n0 0 10 0\n10 5 10 0\n", 15},
    {"OtherColourStopsTheChain", u"hp1 0 0\nlc1\n0 0 10 0\nlc2\n10 0 10 5\n", 10},
    {"OtherLayerStopsTheChain", u"hp1 0 0\nly1\n0 0 10 0\nly2\n10 0 10 5\n", 10},
    {"OtherGroupStopsTheChain", u"hp1 0 0\nlg1\n0 0 10 0\nlg2\n10 0 10 5\n", 10},
    {"OtherLineTypeStopsTheChain", u"hp1 0 0\nlt1\n0 0 10 0\nlt2\n10 0 10 5\n", 10},
    {"OtherWidthGoesOn", u"hp1 0 0\nlw1\n0 0 10 0\nlw5\n10 0 10 5\n", 15},
    {"EndsExactly1e-10ApartJoin", u"hp1 -10 0\n-10 0 0 0\n1E-10 0 1E-10 10\n", 20},
    {"EndsFurtherApartDoNotJoin", u"hp1 -10 0\n-10 0 0 0\n2E-10 0 2E-10 10\n", 10},
    {"ClosedLoopIsMeasuredOnce", u"hp1 0 0\n0 0 10 0\n10 0 10 10\n10 10 0 10\n0 10 0 0\n", 40},
    {"InnerJointWalksAwayFromIt", u"hp1 10 1\n0 0 10 0\n10 0 20 0\n20 0 30 0\n", 10},
    {"LowerIndexLineWinsAtABranch", u"hp1 0 0\n0 0 10 0\n10 0 10 5\n10 0 20 0\n", 15},
    {"LineWinsOverAnEarlierArc", u"hp1 0 0\n0 0 10 0\nci 20 0 10 180 360 1 0\n10 0 10 5\n", 15},
    {"ClosedArcIsNoCurve", u"hp1 10 0\nci 0 0 10 0 360 1 0\n", 0},
    {"HalfCircleFromItsStart", u"hp1 10 0\nci 0 0 10 0 180 1 0\n", 10 * kPi},
    {"HalfCircleFromItsEnd", u"hp1 -10 0\nci 0 0 10 0 180 1 0\n", 10 * kPi},
    {"ArcEnteredAtItsEndFromInside", u"hp1 -7.0710678 7.0710678\nci 0 0 10 0 180 1 0\n", 7.5 * kPi},
    {"ArcEnteredAtItsEndAfterALine", u"hp1 0 0\n0 0 10 0\nci 20 0 10 90 180 1 0\n", 10 + 5 * kPi},
    {"NothingSelected", u"hp1 0 0\n", 0},
};

TEST(MeasureCurve, LengthFromIndicatedPoint) {
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(c.name);
    // A measurement uses up the end points of the chain it walks, so each case needs a run of its
    // own.
    TDashRun run;
    LoadSnippet(run, c.snippet);
    // The tolerance is wider than the 1e-10 gap of EndsExactly1e-10ApartJoin, so that case shows
    // that the second line is joined, not whether the gap itself is counted.
    EXPECT_NEAR(MeasureFromPoint1(run), c.want, 1e-9);
  }
}

// A tilt of 30 degrees puts the ends at (2 cos 30°, 2 sin 30°) = (1.732, 1) and at the point
// opposite. The last two snippets start from one end each, so both walking directions are
// measured.
TEST(MeasureCurve, HalfEllipseIsHalfItsPerimeterAtAnyTilt) {
  // Radius 2, flatness 0.5: half the perimeter is about 4.8442 whichever way it is turned.
  for (std::u16string_view snippet :
       {u"hp1 2 0\nci 0 0 2 0 180 0.5 0\n", u"hp1 1.7320508 1\nci 0 0 2 0 180 0.5 30\n",
        u"hp1 -1.7320508 -1\nci 0 0 2 0 180 0.5 30\n"}) {
    TDashRun run;
    LoadSnippet(run, snippet);
    // The expected value has only four decimals, so this check is looser than the 1e-9 used for
    // lines and circles.
    EXPECT_NEAR(MeasureFromPoint1(run), 4.8442, 1e-3);
  }
}

// The line stands last in the snippet but must be listed first. Only the first arc is open with a
// positive radius and flatness, so the list has two entries for the line and two for that arc.
TEST(ListEndPoints, LinesFirstThenOpenArcsInPairs) {
  TDashRun run;
  LoadSnippet(run,
              u"ci 0 0 10 0 90 1 0\n"
              u"ci 0 0 5 0 360 1 0\n"  // closed
              u"ci 0 0 0 0 90 1 0\n"   // no radius
              u"ci 0 0 5 0 90 0 0\n"   // no flatness
              u"ci 0 0 5 0 90 -1 0\n"  // negative flatness
              u"lc3\nlw2\n1 2 3 4\n");
  ASSERT_EQ(TDashRunTestAccess::pn(run), 4);
  // In an entry t1 is 0 for a line and 1 for an arc, t2 is 0 for the start and 1 for the end, and
  // n counts within the kind, which is why the line and the arc both have 0.
  const TPntField& a = TDashRunTestAccess::pnt(run)[0];
  EXPECT_EQ(a.t1, 0);
  EXPECT_EQ(a.t2, 0);
  EXPECT_EQ(a.n, 0);
  EXPECT_EQ(a.col, 3);
  EXPECT_EQ(a.wid, 2);
  // An entry is usable until a walk takes its element.
  EXPECT_TRUE(a.fl);
  EXPECT_DOUBLE_EQ(TDashRunTestAccess::pnt(run)[1].x, 3);
  EXPECT_DOUBLE_EQ(TDashRunTestAccess::pnt(run)[1].y, 4);
  EXPECT_EQ(TDashRunTestAccess::pnt(run)[2].t1, 1);
  EXPECT_EQ(TDashRunTestAccess::pnt(run)[2].n, 0);
  EXPECT_NEAR(TDashRunTestAccess::pnt(run)[2].x, 10, 1e-12);
  EXPECT_NEAR(TDashRunTestAccess::pnt(run)[3].y, 10, 1e-12);
  EXPECT_EQ(TDashRunTestAccess::pnt(run)[3].t2, 1);
}

// The start-up's list: only the end points of the attributes of the one nearest the indicated
// point, chosen over the whole list with its rules.
TEST(ListEndPointsNear, KeepsTheKeyOfTheNearestEndPoint) {
  struct Case {
    const char* name;
    std::u16string_view snippet;
    // Here pn counts the entries kept, two for each element of the chosen attributes whether or
    // not it joins the chain, and col is the colour the measurement then reports.
    int pn, col;
    double length;
  };
  // In NearestDecides the end (0, 1) is 1 away and (5, 0) is 5 away, so only the line of colour 2
  // stays: two entries, and a length of 3 plus the extension of 1 back to the indicated point. In
  // OtherWidthIsTheSameKey all three lines stay, giving six entries, but only the first two join,
  // giving length 2.
  const Case cases[] = {
      {"NearestDecides", u"hp1 0 0\nlc1\n5 0 9 0\nlc2\n0 1 0 4\nlc1\n9 0 9 3\n", 2, 2, 4},
      {"LowerIndexWinsATie", u"hp1 0 0\nlc2\n0 0 10 0\nlc1\n0 0 0 5\nlc2\n10 0 10 1\n", 4, 2, 11},
      {"LineWinsOverAnArcAtATie", u"hp1 10 0\nlc1\nci 0 0 10 0 90 1 0\nlc2\n10 0 20 0\n", 2, 2, 10},
      {"ClosedArcLeftOut", u"hp1 10 0\nlc1\nci 0 0 10 0 360 1 0\nlc2\n12 0 20 0\n", 2, 2, 10},
      {"FlatArcLeftOut", u"hp1 10 0\nlc1\nci 0 0 10 0 90 1e-11 0\nlc2\n12 0 20 0\n", 2, 2, 10},
      {"OtherWidthIsTheSameKey", u"hp1 0 0\nlc1\nlw1\n0 0 1 0\nlw2\n1 0 2 0\n5 5 6 6\n", 6, 1, 2},
      {"OtherLayerIsNot", u"hp1 0 0\nly1\n0 0 1 0\nly2\n1 0 2 0\nly1\n5 5 6 6\n", 4, 1, 1},
      {"OnlyClosedArcsIsNoCurve", u"hp1 0 0\nci 0 0 10 0 360 1 0\nci 5 5 1\n", 0, 0, 0},
      {"NothingSelected", u"hp1 0 0\n", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDashRun run;
    // The selection is opened by hand because LoadSnippet would already have listed the end points
    // of every attribute; here the list comes from ListEndPointsNear alone.
    TDashRunTestAccess::JG(run) = std::make_unique<TJGdata>();
    TDashRunTestAccess::JG(run)->OpenTempFile(WriteTempFile(c.snippet));
    TDashRunTestAccess::JG(run)->S_Init();
    run.ListEndPointsNear(TDashRunTestAccess::JG(run)->IPoints[1].x,
                          TDashRunTestAccess::JG(run)->IPoints[1].y);
    EXPECT_EQ(TDashRunTestAccess::pn(run), c.pn);
    EXPECT_NEAR(MeasureFromPoint1(run), c.length, 1e-9);
    // The colour is set by the measurement, so it is read after it. With an empty list nothing
    // sets it and it keeps its 0.
    EXPECT_EQ(TDashRunTestAccess::at3(run), c.col);
  }
}

// From any end point of a tangle of several colours and awkward ties, the start-up's list holds
// the whole list's entries of the start's attributes in their order, and gives the same walk.
TEST(ListEndPointsNear, WalksAsTheWholeListDoes) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    const std::u16string tangle = Tangle(seed, 120, 3);
    TDashRun whole;
    LoadSnippet(whole, tangle);
    const std::vector<TPntField> all = TDashRunTestAccess::pnt(whole);
    // Entries come in pairs, start then end, so an odd step begins at both kinds of end in turn.
    for (std::size_t from = 0; from < all.size(); from += 7) {
      SCOPED_TRACE(from);
      // The shift puts the point a little off the end point, so another one may be the nearest and
      // both runs have to choose alike.
      const double x = all[from].x + 0.25, y = all[from].y;
      TDashRun keyed;
      LoadSnippet(keyed, tangle);
      keyed.ListEndPointsNear(x, y);
      // The measurement of the previous pass cleared flags in this list, so the untouched copy is
      // put back first.
      TDashRunTestAccess::pnt(whole) = all;
      // Exact equality is meant: the same elements walked in the same order add up to the same
      // double.
      EXPECT_EQ(keyed.MeasureCurve(x, y), whole.MeasureCurve(x, y));
      EXPECT_EQ(TDashRunTestAccess::at3(keyed), TDashRunTestAccess::at3(whole));
      std::vector<TPntField> ofKey;
      for (const TPntField& e : all) {
        // These attributes were set by the whole run's measurement above, so the filter has to
        // come after it. Width is left out because it is no part of the key.
        if (e.lgrp == TDashRunTestAccess::at1(whole) && e.lay == TDashRunTestAccess::at2(whole) &&
            e.col == TDashRunTestAccess::at3(whole) && e.ltp == TDashRunTestAccess::at4(whole))
          ofKey.push_back(e);
      }
      ASSERT_EQ(TDashRunTestAccess::pn(keyed), static_cast<int>(ofKey.size()));
      for (std::size_t i = 0; i < ofKey.size(); ++i) {
        // The flags are not compared, since the copies in ofKey date from before the walk while
        // the keyed run's chain is already used up.
        EXPECT_EQ(TDashRunTestAccess::pnt(keyed)[i].t1, ofKey[i].t1);
        EXPECT_EQ(TDashRunTestAccess::pnt(keyed)[i].t2, ofKey[i].t2);
        EXPECT_EQ(TDashRunTestAccess::pnt(keyed)[i].n, ofKey[i].n);
      }
      const std::vector<TWalkStep>& a = keyed.Walk().steps;
      const std::vector<TWalkStep>& b = whole.Walk().steps;
      // The sizes must agree before the loop indexes both lists.
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].n, b[i].n);
        EXPECT_EQ(a[i].t1, b[i].t1);
        EXPECT_EQ(a[i].t2, b[i].t2);
      }
    }
  }
}

// The second line differs only in width, so it joins the chain, yet the width reported stays 6,
// that of the start element. The third line has the same key but touches nothing, so its two
// entries stay usable.
TEST(MeasureCurve, TakesTheStartElementsAttributesAndConsumesTheChain) {
  TDashRun run;
  LoadSnippet(run, u"hp1 0 0\nlg2\nly3\nlc4\nlt5\nlw6\n0 0 10 0\nlw7\n10 0 20 0\n30 0 40 0\n");
  MeasureFromPoint1(run);
  EXPECT_EQ(TDashRunTestAccess::at1(run), 2);
  EXPECT_EQ(TDashRunTestAccess::at2(run), 3);
  EXPECT_EQ(TDashRunTestAccess::at3(run), 4);
  EXPECT_EQ(TDashRunTestAccess::at4(run), 5);
  EXPECT_EQ(TDashRunTestAccess::at5(run), 6);
  const std::vector<bool> usable = {false, false, false, false, true, true};
  for (int i = 0; i < TDashRunTestAccess::pn(run); ++i)
    EXPECT_EQ(TDashRunTestAccess::pnt(run)[i].fl, usable[i]) << i;
}

// The chain as a value: a line walked from its start, then a half circle of radius 10 entered at
// its end, so walked clockwise; the line of another colour beyond it is no part of it.
TEST(MeasureCurve, KeepsTheWalkAsAValue) {
  TDashRun run;
  // The arc's end at 180 degrees is (-10, 0), where the line stops, and its start at 0 degrees is
  // (10, 0), where the line of colour 5 begins. That line would join if colour were ignored.
  LoadSnippet(run, u"hp1 -20 1\nlc3\nlw4\n-20 0 -10 0\nci 0 0 10 0 180 1 0\nlc5\n10 0 20 0\n");
  EXPECT_NEAR(MeasureFromPoint1(run), 10 + 10 * std::numbers::pi, 1e-9);
  const TWalk& walk = run.Walk();
  ASSERT_EQ(walk.steps.size(), 2u);
  EXPECT_EQ(walk.start.x, -20);
  EXPECT_EQ(walk.start.y, 0);
  EXPECT_EQ(walk.steps[0].t1, 0);
  EXPECT_DOUBLE_EQ(walk.steps[0].length, 10);
  EXPECT_EQ(walk.steps[1].t1, 1);
  // A step's t2 tells by which end the walk entered the element; 1 is the arc's end, hence
  // clockwise.
  EXPECT_EQ(walk.steps[1].t2, 1);
  EXPECT_NEAR(walk.steps[1].length, 10 * std::numbers::pi, 1e-9);
  EXPECT_NEAR(walk.end.x, 10, 1e-12);
  EXPECT_NEAR(walk.end.y, 0, 1e-12);
  EXPECT_EQ(TDashRunTestAccess::at3(run), 3);
  EXPECT_EQ(TDashRunTestAccess::at5(run), 4);
  // The walk and the run must hold the very same sum, so no tolerance is given.
  EXPECT_EQ(walk.length, TDashRunTestAccess::LenA(run));
}

TEST(MeasureCurve, EmptyListLeavesStatusAndAttributesAlone) {
  TDashRun run;
  LoadSnippet(run, u"hp1 0 0\n");
  // The 9 here and the text below are marks that a measurement would overwrite; finding them
  // unchanged shows that the empty list returns 0 before anything is set.
  TDashRunTestAccess::at1(run) = 9;
  const std::u16string status(u"x");
  TDashRunTestAccess::LabelM(run) = status;
  EXPECT_EQ(run.MeasureCurve(0, 0), 0);
  EXPECT_EQ(TDashRunTestAccess::at1(run), 9);
  EXPECT_EQ(TDashRunTestAccess::LabelM(run), status);
}

}  // namespace
