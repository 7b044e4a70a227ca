// The joint index by which the walk finds its next element (TJointIndex, tool/Unit1.h), held to a
// plain scan of the whole list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/RunAccess.h"
#include "tests/support/WatchedRun.h"
#include "tests/tool/RunSnippet.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Coordinates where the joint test is easy to get wrong: one crowded spot, the tolerance's
// edges, the last numbers that still have a cell and the first that do not, neighbours too far
// out to be within the tolerance, and values that are not numbers at all.
std::vector<double> AwkwardCoordinates() {
  const double farOut = 1e300, cellEdge = 3.90625e15;  // where 1024 cells per unit reach 4e18
  return {0,
          -0.0,
          1e-10,
          -1e-10,
          2e-10,
          12.5,
          12.5 + 0.9e-10,
          12.5 - 1e-10,
          12.5 + 1.1e-10,
          1.0 / 1024,  // a cell's edge
          1.0 / 1024 - 0.5e-10,
          524288,  // 2^19: the number below is within the tolerance, the one above is not
          std::nextafter(524288.0, 0.0),
          std::nextafter(524288.0, 1e6),
          cellEdge,
          cellEdge - 0.5,
          -cellEdge,
          -cellEdge + 0.5,
          farOut,
          std::nextafter(farOut, kInf),
          -farOut,
          std::numeric_limits<double>::max(),
          kNaN,
          kInf,
          -kInf};
}

// A list of end points in pairs, as ListEndPoints makes them, drawn from few coordinates and
// attributes so that most points are shared by many entries.
std::vector<TPntField> Crowd(std::mt19937& random, int pairs) {
  const std::vector<double> coords = AwkwardCoordinates();
  std::uniform_int_distribution<std::size_t> pick(0, coords.size() - 1);
  std::uniform_int_distribution<int> attribute(0, 1);
  std::vector<TPntField> pnt;
  for (int n = 0; n < pairs; ++n) {
    TPntField e;
    e.n = n;
    e.lgrp = attribute(random);
    e.lay = attribute(random);
    e.col = attribute(random);
    e.ltp = attribute(random);
    e.fl = true;
    for (int end = 0; end < 2; ++end) {
      e.t2 = static_cast<std::uint8_t>(end);
      e.x = coords[pick(random)];
      e.y = coords[pick(random)];
      pnt.push_back(e);
    }
  }
  return pnt;
}

TEST(JointIndex, AnswersAsTheLinearScanOnCrowdsAndFarOutEnds) {
  const std::vector<double> coords = AwkwardCoordinates();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<TPntField> pnt = Crowd(random, 150);
    const int pn = static_cast<int>(pnt.size());
    std::uniform_int_distribution<std::size_t> pickCoord(0, coords.size() - 1);
    std::uniform_int_distribution<int> pickEntry(0, pn - 1), attribute(0, 1);
    // One index of every entry, and one of a single key as a walk builds it, which must still
    // answer for the other keys.
    TJointIndex index, oneKey;
    index.Build(pnt, pn);
    oneKey.Build(
        pnt, pn,
        TJoinKey{attribute(random), attribute(random), attribute(random), attribute(random)});
    // Ask at end points and at the awkward coordinates themselves, and consume as a walk does:
    // the answer and its partner.
    for (int step = 0; step < 400; ++step) {
      const TPntField& at = pnt[static_cast<std::size_t>(pickEntry(random))];
      const bool atEntry = step % 2 == 0;
      const double x = atEntry ? at.x : coords[pickCoord(random)];
      const double y = atEntry ? at.y : coords[pickCoord(random)];
      const TJoinKey key{attribute(random), attribute(random), attribute(random),
                         attribute(random)};
      const int want = TJointIndex::Scan(pnt, pn, {x, y}, key);
      ASSERT_EQ(index.Find(pnt, {x, y}, key), want) << "step " << step << " at " << x << ", " << y;
      ASSERT_EQ(oneKey.Find(pnt, {x, y}, key), want)
          << "one key, step " << step << " at " << x << ", " << y;
      if (want >= 0) {
        pnt[static_cast<std::size_t>(want)].fl = false;
        pnt[static_cast<std::size_t>(want ^ 1)].fl = false;
      }
    }
  }
}

TEST(JointIndex, NotANumberAndInfinityNeverJoinButFarOutEqualsDo) {
  std::vector<TPntField> pnt(8);
  const double ends[8][2] = {{kNaN, 0},      {0, kNaN},  {kInf, 0},   {-kInf, 0},
                             {1e300, 1e-10}, {1e300, 0}, {-1e300, 5}, {12.5, 12.5}};
  for (std::size_t i = 0; i < pnt.size(); ++i) {
    pnt[i].x = ends[i][0];
    pnt[i].y = ends[i][1];
    pnt[i].fl = true;
  }
  TJointIndex index;
  index.Build(pnt, 8);
  struct Ask {
    const char* name;
    double x, y;
    int want;
  };
  const Ask asks[] = {
      {"NaNQuery", kNaN, 0, -1},
      {"NaNEntryIsNoJoint", kNaN, kNaN, -1},
      {"InfinityMatchesNoInfinity", kInf, 0, -1},
      {"MinusInfinityNeither", -kInf, 0, -1},
      {"FarOutWithinToleranceAcross", 1e300, 0.5e-10, 4},
      {"FarOutNeighbourIsTooFar", std::nextafter(1e300, kInf), 0, -1},
      {"FarOutNegative", -1e300, 5 + 0.5e-10, 6},
      {"NearbyStillWorks", 12.5 - 0.5e-10, 12.5, 7},
  };
  for (const Ask& a : asks) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(TJointIndex::Scan(pnt, 8, {a.x, a.y}, TJoinKey{}), a.want);
    EXPECT_EQ(index.Find(pnt, {a.x, a.y}, TJoinKey{}), a.want);
  }
}

// Both searches walk the same elements in the same order.
void ExpectSameWalk(TWatchedRun& indexed, double x, double y) {
  TWatchedRun scanned;
  TDashRunTestAccess::JG(scanned) = std::make_unique<TJGdata>();
  TDashRunTestAccess::JG(scanned)->EntLine = TDashRunTestAccess::JG(indexed)->EntLine;
  TDashRunTestAccess::JG(scanned)->EntLineN = TDashRunTestAccess::JG(indexed)->EntLineN;
  TDashRunTestAccess::JG(scanned)->EntArc = TDashRunTestAccess::JG(indexed)->EntArc;
  TDashRunTestAccess::JG(scanned)->EntArcN = TDashRunTestAccess::JG(indexed)->EntArcN;
  scanned.LinearScan = true;
  scanned.ListEndPoints();
  indexed.ListEndPoints();
  indexed.MeasureCurve(x, y);
  scanned.MeasureCurve(x, y);
  EXPECT_EQ(indexed.Joints, scanned.Joints);
}

TEST(JointIndex, WalksACrowdAtOnePointInStoredOrderKeepingToItsColour) {
  std::u16string text = u"hp1 0 0\nlc1\n0 0 1 1\n";
  for (int i = 0; i < 40; ++i) text += i % 3 == 0 ? u"lc2\n1 1 1 1\n" : u"lc1\n1 1 1 1\n";
  text += u"lc1\n1 1 3 1\n";
  TWatchedRun run;
  LoadSnippet(run, text);
  EXPECT_NEAR(MeasureFromPoint1(run), std::sqrt(2.0) + 2, 1e-12);
  std::vector<int> want;  // after the first line, each line entered at its start
  for (int i = 0; i < 40; ++i) {
    if (i % 3 != 0) want.push_back(2 * (i + 1));
  }
  want.push_back(2 * 41);
  EXPECT_EQ(run.Joints, want);
  ExpectSameWalk(run, 0, 0);
}

// Lines through the awkward coordinates, the far-out ones chained among themselves, with
// random colours; walked from many starts.
TEST(JointIndex, WalksChainsAmongFarOutAndBrokenEndsAsTheLinearScan) {
  const std::vector<double> coords = AwkwardCoordinates();
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, coords.size() - 1);
    std::uniform_int_distribution<int> colour(1, 2);
    TWatchedRun run;
    TDashRunTestAccess::JG(run) = std::make_unique<TJGdata>();
    for (int i = 0; i < 120; ++i) {
      TJwwEntLine l;
      l.x1 = coords[pick(random)];
      l.y1 = coords[pick(random)];
      l.x2 = coords[pick(random)];
      l.y2 = coords[pick(random)];
      l.att.Col = colour(random);
      TDashRunTestAccess::JG(run)->EntLine.push_back(l);
    }
    TDashRunTestAccess::JG(run)->EntLineN =
        static_cast<int>(TDashRunTestAccess::JG(run)->EntLine.size());
    for (int start = 0; start < 10; ++start) {
      const TJwwEntLine& from =
          TDashRunTestAccess::JG(run)->EntLine[static_cast<std::size_t>(start)];
      ExpectSameWalk(run, from.x1, from.y1);
    }
  }
}

// A tangle of the suites' own: the index answers at every end point as the scan does, after a
// third of them were consumed, and walks the same chains.
TEST(JointIndex, AnswersAsTheLinearScanDoes) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    TDashRun run;
    LoadSnippet(run, Tangle(seed, 200, 4));
    TJointIndex index;
    index.Build(TDashRunTestAccess::pnt(run), TDashRunTestAccess::pn(run));
    // Consume a third of the entries as a walk would, then ask at every end point.
    for (int i = 0; i < TDashRunTestAccess::pn(run); i += 3)
      TDashRunTestAccess::pnt(run)[i].fl = false;
    for (int i = 0; i < TDashRunTestAccess::pn(run); ++i) {
      const TPntField& e = TDashRunTestAccess::pnt(run)[i];
      for (int colour = 1; colour <= 4; ++colour) {
        const TJoinKey key{0, 0, colour, 1};
        ASSERT_EQ(index.Find(TDashRunTestAccess::pnt(run), {e.x, e.y}, key),
                  TJointIndex::Scan(TDashRunTestAccess::pnt(run), TDashRunTestAccess::pn(run),
                                    {e.x, e.y}, key))
            << "entry " << i << " colour " << colour;
      }
    }
  }
}

TEST(JointIndex, WalksTheSameChainsAsTheLinearScan) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const std::u16string text = Tangle(seed, 300, 1);
    TWatchedRun indexed, scanned;
    scanned.LinearScan = true;
    LoadSnippet(indexed, text);
    LoadSnippet(scanned, text);
    EXPECT_EQ(MeasureFromPoint1(indexed), MeasureFromPoint1(scanned));
    EXPECT_EQ(indexed.Joints, scanned.Joints);
  }
}

TEST(JointIndex, FarAwayCoordinatesStillJoin) {
  TDashRun run;
  LoadSnippet(run, u"hp1 1E300 0\n1E300 0 1E300 5\n1E300 5 1E300 7\n");
  EXPECT_EQ(MeasureFromPoint1(run), 7);
}

}  // namespace
