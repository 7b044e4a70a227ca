// The geometry of common/MyFunc.h: angles, turned points, distances, the circle through three
// points and the walk along an ellipse's arc.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "common/MyFunc.h"

namespace {

// Checks the geometry functions against points, angles and lengths worked out by hand. Table rows
// run through loops that name the row with SCOPED_TRACE, and the tests share no state, so they can
// run in any order. Where a calculation has both an out-parameter form and one that returns its
// result, both are tested. This π has full double precision while some functions turn by a
// 14-digit one, so the tolerances decide whether a test can tell the two apart.
constexpr double kPi = std::numbers::pi;

struct AngleCase {
  const char* name;
  double dx;
  double dy;
  double want;
};
// Results stay below a full turn. A direction a hair below the east axis, (1, -1e-12), would by
// plain arithmetic come out near 6.283; it must give 0, as must a vector too short to have a
// direction.
constexpr AngleCase kAngleCases[] = {
    {"ZeroVector", 0, 0, 0},
    {"TooShortToHaveADirection", 1e-15, -1e-15, 0},
    {"EastIsZero", 1, 0, 0},
    {"HairBelowTheAxisIsZero", 1, -1e-12, 0},
    {"North", 0, 1, kPi / 2},
    {"West", -1, 0, kPi},
    {"NorthEast", 3, 3, kPi / 4},
    // Negative directions get the 14-digit full turn, a few units in the last place short.
    {"South", 0, -1, 6.28318530717958 - kPi / 2},
    {"SouthEast", 1, -1, 6.28318530717958 - kPi / 4},
};

TEST(AngleOf, RadiansFromZeroUpToAFullTurn) {
  for (const AngleCase& c : kAngleCases) {
    SCOPED_TRACE(c.name);
    // EXPECT_DOUBLE_EQ allows four units in the last place, about 3.6e-15 for the south value near
    // 4.712. The 14-digit full turn is 6.5e-15 short, so an AngleOf that used a full-precision
    // turn would fail the two negative rows.
    EXPECT_DOUBLE_EQ(AngleOf(c.dx, c.dy), c.want);
  }
}

TEST(AngleOfDeg, Degrees) {
  EXPECT_NEAR(AngleOfDeg(-1, 0), 180, 1e-9);
  EXPECT_NEAR(AngleOfDeg(0, -1), 270, 1e-9);
  EXPECT_NEAR(AngleOfDeg(2, 2), 45, 1e-9);
  EXPECT_EQ(AngleOfDeg(0, 0), 0);
}

TEST(RotatePoint, DegreesAboutACentre) {
  double x = 0;
  double y = 0;
  // The offset (1, 0) from the centre turns into (0, 1), which gives (1, 1): positive angles run
  // counter-clockwise with y pointing up.
  RotatePoint(2, 0, 1, 0, 90, x, y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  RotatePoint(10, 20, 10, 20, 37, x, y);  // the centre stays
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 20);
  RotatePoint(3, 4, 0, 0, -90, x, y);
  EXPECT_NEAR(x, 4, 1e-12);
  EXPECT_NEAR(y, -3, 1e-12);
}

// Half a turn with π cut to 14 digits stops short by π - 3.14159265358979 = 3.24e-15.
TEST(RotatePoint, UsesTheFourteenDigitPi) {
  double x = 0;
  double y = 0;
  RotatePoint(1, 0, 0, 0, 180, x, y);
  EXPECT_DOUBLE_EQ(x, -1);
  // The sine of a full-precision π is about 1.2e-16 in doubles, outside this tolerance, so a more
  // exact π in RotatePoint fails here.
  EXPECT_NEAR(y, 3.2384626e-15, 5e-16);
}

struct TurnCase {
  const char* name;
  TPoint p, about;
  double angleDeg;
  TPoint want;
};
// FullTurnBack also feels the shortened π: 6.5e-15 radians at a radius of about 8.1 misses the
// start by some 5e-14, still inside the 1e-12 allowed.
constexpr TurnCase kTurnCases[] = {
    {"QuarterAboutACentre", {2, 0}, {1, 0}, 90, {1, 1}},
    {"CentreStays", {10, 20}, {10, 20}, 37, {10, 20}},
    {"Clockwise", {3, 4}, {0, 0}, -90, {4, -3}},
    {"FullTurnBack", {-7, 2}, {1, 1}, 360, {-7, 2}},
};

TEST(Rotated, DegreesAboutACentre) {
  for (const TurnCase& c : kTurnCases) {
    SCOPED_TRACE(c.name);
    const TPoint q = Rotated(c.p, c.about, c.angleDeg);
    EXPECT_NEAR(q.x, c.want.x, 1e-12);
    EXPECT_NEAR(q.y, c.want.y, 1e-12);
  }
  // The 14-digit π leaves half a turn short, as RotatePoint's does.
  EXPECT_NEAR(Rotated({1, 0}, {0, 0}, 180).y, 3.2384626e-15, 5e-16);
}

// The ellipse r = 2, f = 0.5 about (10, 20): its first axis, its second, and both turned.
struct EllipsePointCase {
  const char* name;
  // The tilt t is in degrees but theta is in radians. For t = 90 and theta = π/2 the untilted
  // offset (0, 1) turns into (-1, 0), hence (9, 20).
  double t, theta;
  TPoint want;
};
constexpr EllipsePointCase kEllipsePointCases[] = {
    {"OnTheFirstAxis", 0, 0, {12, 20}},
    {"OnTheSecondAxis", 0, kPi / 2, {10, 21}},
    {"OppositeEnd", 0, kPi, {8, 20}},
    {"FirstAxisTurnedAQuarter", 90, 0, {10, 22}},
    {"SecondAxisTurnedAQuarter", 90, kPi / 2, {9, 20}},
};

TEST(PointOnEllipse, KnownPoints) {
  for (const EllipsePointCase& c : kEllipsePointCases) {
    SCOPED_TRACE(c.name);
    const TPoint p = PointOnEllipse({10, 20}, 2, 0.5, c.t, c.theta);
    EXPECT_NEAR(p.x, c.want.x, 1e-12);
    EXPECT_NEAR(p.y, c.want.y, 1e-12);
    double x = 0, y = 0;
    EllipsePoint(10, 20, 2, 0.5, c.t, c.theta, x, y);
    EXPECT_NEAR(x, c.want.x, 1e-12);
    EXPECT_NEAR(y, c.want.y, 1e-12);
  }
}

TEST(RotateXY, RadiansAboutACentre) {
  EXPECT_NEAR(RotateX(2, 1, 1, 1, kPi / 2), 1, 1e-15);
  EXPECT_NEAR(RotateY(2, 1, 1, 1, kPi / 2), 2, 1e-15);
  EXPECT_NEAR(RotateX(1, 0, 0, 0, kPi), -1, 1e-15);
}

TEST(Distance, KnownLengths) {
  EXPECT_EQ(Distance(0, 0, 3, 4), 5);
  EXPECT_EQ(Distance(-1, -1, 2, 3), 5);
  EXPECT_EQ(Distance(7, 7, 7, 7), 0);
}

TEST(IsSame, WithinOneTenBillionth) {
  // The limit itself still counts as the same; 1.1e-10 does not.
  EXPECT_TRUE(IsSame(0, 1e-10));
  EXPECT_TRUE(IsSame(-1e-10, 0));
  EXPECT_FALSE(IsSame(0, 1.1e-10));
  EXPECT_FALSE(IsSame(1, 2));
}

TEST(PointLineDistance, HeightOverTheInfiniteLine) {
  EXPECT_NEAR(PointLineDistance(0, 0, 10, 0, 3, 4), 4, 1e-12);
  EXPECT_NEAR(PointLineDistance(0, 0, 10, 0, 30, -4), 4, 1e-12);  // beyond the end
  EXPECT_NEAR(PointLineDistance(0, 0, 1, 1, 1, 0), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(PointLineDistance(5, 5, 6, 6, 9, 9), 0, 1e-12);
  // Coincident line points leave only the height over y1.
  EXPECT_EQ(PointLineDistance(1, 2, 1, 2, 5, 7), 5);
}

struct CircleCase {
  const char* name;
  double x0, y0, x1, y1, x2, y2;
  double cx, cy, r, sa, ea;
  bool ccw;
};
// sa and ea bound the arc counter-clockwise whichever way the points run, and ccw alone tells the
// direction. UpperHalfClockwise starts at (-1, 0), which lies at π, yet expects sa = 0 and ea = π
// like its counter-clockwise twin. Angles stay below a full turn, so sa may be larger than ea, as
// in 1.5π to 0.5π.
constexpr CircleCase kCircleCases[] = {
    {"UpperHalfCounterClockwise", 1, 0, 0, 1, -1, 0, 0, 0, 1, 0, kPi, true},
    {"UpperHalfClockwise", -1, 0, 0, 1, 1, 0, 0, 0, 1, 0, kPi, false},
    {"LowerHalfCounterClockwise", -1, 0, 0, -1, 1, 0, 0, 0, 1, kPi, 0, true},
    // The arc from sa to ea counter-clockwise crosses the zero direction.
    {"AcrossEastCounterClockwise", 0, -1, 1, 0, 0, 1, 0, 0, 1, 1.5 * kPi, 0.5 * kPi, true},
    {"AcrossEastClockwise", 0, 1, 1, 0, 0, -1, 0, 0, 1, 1.5 * kPi, 0.5 * kPi, false},
    {"OffCentre", 15, 20, 10, 25, 5, 20, 10, 20, 5, 0, kPi, true},
};

TEST(CircleBy3Points, CentreRadiusAndTheArcThroughTheMiddlePoint) {
  for (const CircleCase& c : kCircleCases) {
    SCOPED_TRACE(c.name);
    double cx = 0, cy = 0, r = 0, sa = 0, ea = 0;
    // Starts as the opposite of the wanted value, so a call that never writes ccw fails.
    bool ccw = !c.ccw;
    ASSERT_TRUE(CircleBy3Points(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, cx, cy, r, sa, ea, ccw));
    EXPECT_NEAR(cx, c.cx, 1e-12);
    EXPECT_NEAR(cy, c.cy, 1e-12);
    EXPECT_NEAR(r, c.r, 1e-12);
    EXPECT_NEAR(sa, c.sa, 1e-12);
    EXPECT_NEAR(ea, c.ea, 1e-12);
    EXPECT_EQ(ccw, c.ccw);

    const std::optional<TThreePointArc> arc =
        ArcBy3Points({c.x0, c.y0}, {c.x1, c.y1}, {c.x2, c.y2});
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(arc.has_value());
    EXPECT_NEAR(arc->c.x, c.cx, 1e-12);
    EXPECT_NEAR(arc->c.y, c.cy, 1e-12);
    EXPECT_NEAR(arc->r, c.r, 1e-12);
    EXPECT_NEAR(arc->sa, c.sa, 1e-12);
    EXPECT_NEAR(arc->ea, c.ea, 1e-12);
    EXPECT_EQ(arc->ccw, c.ccw);
  }
}

TEST(CircleBy3Points, NoCircleLeavesEveryOutputZero) {
  const double points[][6] = {
      {0, 0, 1, 1, 2, 2},          // collinear
      {0, 0, 1, 1, 3, 3 + 1e-11},  // collinear within the tolerance
      {1, 1, 1, 1, 2, 5},          // two points the same
      {4, 4, 4, 4, 4, 4},          // all the same
  };
  for (const auto& p : points) {
    // Non-zero starting values prove that a refused call writes the zeros itself.
    double cx = 9, cy = 9, r = 9, sa = 9, ea = 9;
    bool ccw = true;
    EXPECT_FALSE(CircleBy3Points(p[0], p[1], p[2], p[3], p[4], p[5], cx, cy, r, sa, ea, ccw));
    EXPECT_FALSE(ArcBy3Points({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}).has_value());
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sa, 0);
    EXPECT_EQ(ea, 0);
    EXPECT_FALSE(ccw);
  }
}

TEST(EllipseArcLength, CircleByTheClosedFormulaWithFullPi) {
  // The sweep from 350 to 10 degrees crosses zero and counts as 20 degrees, not -340: 20 / 180 * π
  // * 10 is about 3.49.
  EXPECT_DOUBLE_EQ(EllipseArcLength(0, 0, 10, 1, 350, 10, 0), 20.0 / 180 * kPi * 10);
  EXPECT_DOUBLE_EQ(EllipseArcLength(5, 5, 2, 1, 0, 360, 45), 4 * kPi);
  // Equal ends mean an empty arc, not a full turn; 0 to 360 above is the full one.
  EXPECT_EQ(EllipseArcLength(0, 0, 10, 1, 30, 30, 0), 0);
  EXPECT_EQ(EllipseArcLength(0, 0, 10, 0.5, 30, 30, 20), 0);
}

TEST(EllipseArcLength, HalfAnEllipseIsHalfItsPerimeter) {
  const double upperHalf = EllipseArcLength(0, 0, 2, 0.5, 0, 180, 0);
  EXPECT_NEAR(upperHalf, 4.8442241102738, 1e-7);
  EXPECT_NEAR(EllipseArcLength(0, 0, 2, 0.5, 0, 180, 30), upperHalf, 1e-9);      // tilt
  EXPECT_NEAR(EllipseArcLength(100, -50, 2, 0.5, 0, 180, 0), upperHalf, 1e-12);  // centre
  EXPECT_NEAR(EllipseArcLength(0, 0, 2, 0.5, 180, 360, 0), upperHalf, 1e-7);
  EXPECT_NEAR(EllipseArcLength(0, 0, 2, 0.5, 270, 90, 0), upperHalf, 1e-7);  // across 0
}

// Too small for the three-point circles: the length is the sum of the chords, not 0.
TEST(EllipseArcLength, SmallArcSumsItsChords) {
  // The degrees are the ellipse's own parameter, not the direction seen from the centre. Near the
  // first axis a step of the parameter moves about 2.5 times its radians, so 10 degrees, 0.1745
  // radians, give roughly 0.44.
  EXPECT_NEAR(EllipseArcLength(0, 0, 5, 0.5, 0, 10, 0), 0.44285066, 1e-7);
}

TEST(EllipsePointAtLength, CircleWalksBothWays) {
  const double quarter = 5 * kPi / 2;
  double x = 0, y = 0;
  EllipsePointAtLength(15, 20, 1, quarter, 10, 20, 5, 1, 0, 90, 0, x, y);
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 25, 1e-12);
  // Direction 0 walks the same way as 1.
  EllipsePointAtLength(15, 20, 0, quarter, 10, 20, 5, 1, 0, 90, 0, x, y);
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 25, 1e-12);
  // Walking backwards ends at 270 degrees, outside the arc from 0 to 90: on a circle the arc's
  // ends do not stop the walk.
  EllipsePointAtLength(15, 20, -1, quarter, 10, 20, 5, 1, 0, 90, 0, x, y);
  EXPECT_NEAR(x, 10, 1e-12);
  EXPECT_NEAR(y, 15, 1e-12);
}

TEST(EllipsePointAtLength, EllipseWalksAQuarterBothWays) {
  const double quarter = 2.4221120551369;  // a quarter of the ellipse r = 2, f = 0.5
  double x = 0, y = 0;
  EllipsePointAtLength(12, 20, 1, quarter, 10, 20, 2, 0.5, 0, 180, 0, x, y);
  EXPECT_NEAR(x, 10, 1e-6);
  EXPECT_NEAR(y, 21, 1e-6);
  EllipsePointAtLength(10, 21, -1, quarter, 10, 20, 2, 0.5, 0, 180, 0, x, y);
  EXPECT_NEAR(x, 12, 1e-6);
  EXPECT_NEAR(y, 20, 1e-6);
}

TEST(EllipsePointAtLength, TiltedEllipse) {
  const double quarter = 2.4221120551369;
  double sx = 0, sy = 0, wantX = 0, wantY = 0, x = 0, y = 0;
  // The start and the expected end are the untilted test's points turned by the tilt about the
  // centre, so this test relies on RotatePoint being right.
  RotatePoint(12, 20, 10, 20, 30, sx, sy);
  RotatePoint(10, 21, 10, 20, 30, wantX, wantY);
  EllipsePointAtLength(sx, sy, 1, quarter, 10, 20, 2, 0.5, 0, 180, 30, x, y);
  EXPECT_NEAR(x, wantX, 1e-6);
  EXPECT_NEAR(y, wantY, 1e-6);
}

// Too flat for circles: the walk goes along the chords and stops on one.
TEST(EllipsePointAtLength, SmallArcWalksOnChords) {
  double x = 0, y = 0;
  // The end point lies 0.1998 from the start in a straight line, slightly less than the 0.2
  // walked, because the path bends over several chords.
  EllipsePointAtLength(5, 0, 1, 0.2, 0, 0, 5, 0.5, 0, 10, 0, x, y);
  EXPECT_NEAR(x, 4.98410928, 1e-6);
  EXPECT_NEAR(y, 0.19915739, 1e-6);
}

// 3600 steps cover the arc; asked for more, the walk stops one step past the arc's end.
TEST(EllipsePointAtLength, TooLongStopsOneStepPastTheEnd) {
  // One step is 90 / 3600 = 0.025 degrees, so the walk ends at 90.025 degrees and x falls about
  // 0.00087 below the centre's 10. The quarter is only 2.42 long, so a length of 100 is sure to
  // run out of arc.
  const double theta = kPi / 2 * 3601 / 3600;
  double x = 0, y = 0;
  EllipsePointAtLength(12, 20, 1, 100, 10, 20, 2, 0.5, 0, 90, 0, x, y);
  EXPECT_NEAR(x, 10 + 2 * std::cos(theta), 1e-9);
  EXPECT_NEAR(y, 20 + 1 * std::sin(theta), 1e-9);
}

}  // namespace
