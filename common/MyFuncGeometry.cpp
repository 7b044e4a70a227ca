// Plane geometry on doubles: turning points, directions, distances, the circle through three
// points, and the length along a flattened, tilted ellipse arc.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "common/MyFunc.h"

namespace {

// Rotated (and RotatePoint over it) and AngleOfDeg turn degrees into radians with π cut to 14
// digits, and AngleOf adds a full turn of the same precision. The ellipse routines and the arc end
// points use π in full. Both are kept: stored drawings and the host's arcs were measured that way,
// and the difference shows in the last digits that FloatToText writes.
constexpr double kPi14 = 3.14159265358979;
constexpr double kDegToRad14 = kPi14 / 180;
constexpr double kFullTurn14 = 6.28318530717958;
constexpr double kPi = std::numbers::pi;

// Below this a vector has no direction.
constexpr double kZeroVector = 1e-14;
// Reals this close are equal; points this close to a line are on it; also the smallest circle.
constexpr double kSameTolerance = 1e-10;

// The ellipse routines measure an arc as this many pieces of circles, whatever its size.
constexpr int kEllipseSteps = 3600;

struct TCircle {
  TPoint c;
  double r = 0;
};

// The centre and radius of the circle through three points; none when the points lie too
// nearly on one line for one. The ellipse walks need only these, 3600 times an arc, so they
// are spared the three directions that ArcBy3Points goes on to work out.
std::optional<TCircle> CircleThrough(const TPoint& p0, const TPoint& p1, const TPoint& p2) {
  if (PointLineDistance(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y) < kSameTolerance) return std::nullopt;
  const double d = (p2.x - p1.x) * (p0.y - p1.y) - (p2.y - p1.y) * (p0.x - p1.x);
  if (std::fabs(d) < kSameTolerance) return std::nullopt;

  const double s0 = p1.x * p1.x + p1.y * p1.y - p0.x * p0.x - p0.y * p0.y;
  const double s2 = p1.x * p1.x + p1.y * p1.y - p2.x * p2.x - p2.y * p2.y;
  const double centreY = (-0.5 * (p2.x - p1.x) * s0 + 0.5 * (p0.x - p1.x) * s2) / d;
  const double centreX = (0.5 * (p2.y - p1.y) * s0 - 0.5 * (p0.y - p1.y) * s2) / d;
  const double radius = Distance(p0.x, p0.y, centreX, centreY);
  if (radius < kSameTolerance) return std::nullopt;
  return TCircle{{centreX, centreY}, radius};
}

// One step of a walk along an ellipse, from q0 to q1, measured on the circle through q0, q1 and
// the next point q2, or along the chord where the three are too flat for a circle. The length
// and the walk to a length share it, so both cut the arc alike.
struct TStep {
  bool onCircle = false;
  TCircle circle;
  double b0 = 0;  // on a circle: the direction from its centre to q0
  double length = 0;
};

TStep MeasureStep(const TPoint& q0, const TPoint& q1, const TPoint& q2, bool forward) {
  TStep s;
  const std::optional<TCircle> circle = CircleThrough(q0, q1, q2);
  s.onCircle = circle.has_value();
  if (!s.onCircle) {
    s.length = Distance(q0.x, q0.y, q1.x, q1.y);
    return s;
  }
  s.circle = *circle;
  const TPoint& c = s.circle.c;
  s.b0 = AngleOf(q0.x - c.x, q0.y - c.y);
  const double b1 = AngleOf(q1.x - c.x, q1.y - c.y);
  double delta = forward ? b1 - s.b0 : s.b0 - b1;
  if (delta < 0) delta += 2 * kPi;
  s.length = s.circle.r * delta;
  return s;
}

}  // namespace

bool IsCircle(double f) { return std::fabs(f - 1) <= kSameTolerance; }

void TExtent::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

void SwapReal(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

double RotateX(double x, double y, double cx, double cy, double angle) {
  return cx + std::cos(angle) * (x - cx) - std::sin(angle) * (y - cy);
}

double RotateY(double x, double y, double cx, double cy, double angle) {
  return cy + std::sin(angle) * (x - cx) + std::cos(angle) * (y - cy);
}

TPoint Rotated(TPoint p, TPoint about, double angleDeg) {
  const double a = angleDeg * kDegToRad14;
  return {RotateX(p.x, p.y, about.x, about.y, a), RotateY(p.x, p.y, about.x, about.y, a)};
}

void RotatePoint(double x, double y, double cx, double cy, double angleDeg, double& outX,
                 double& outY) {
  const TPoint p = Rotated({x, y}, {cx, cy}, angleDeg);
  outX = p.x;
  outY = p.y;
}

double AngleOf(double dx, double dy) {
  if (std::fabs(dx) < kZeroVector && std::fabs(dy) < kZeroVector) return 0;
  const double a = std::atan2(dy, dx);
  // A direction a hair below the x axis is the x axis, not almost a full turn.
  if (IsSame(a, 0)) return 0;
  return a < 0 ? a + kFullTurn14 : a;
}

double AngleOfDeg(double dx, double dy) { return AngleOf(dx, dy) / kDegToRad14; }

double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

bool IsSame(double a, double b) { return std::fabs(a - b) <= kSameTolerance; }

double PointLineDistance(double x1, double y1, double x2, double y2, double px, double py) {
  const double phi = AngleOf(x2 - x1, y2 - y1);
  return std::fabs(RotateY(px, py, x1, y1, -phi) - y1);
}

std::optional<TThreePointArc> ArcBy3Points(TPoint p0, TPoint p1, TPoint p2) {
  const std::optional<TCircle> circle = CircleThrough(p0, p1, p2);
  if (!circle) return std::nullopt;
  TThreePointArc arc;
  arc.c = circle->c;
  arc.r = circle->r;
  const double cx = arc.c.x, cy = arc.c.y;

  const double a0 = AngleOf(p0.x - cx, p0.y - cy);
  const double a1 = AngleOf(p1.x - cx, p1.y - cy);
  const double a2 = AngleOf(p2.x - cx, p2.y - cy);
  arc.ccw = true;
  double lo = a0;
  double hi = a2;
  if (a0 > a2) {
    lo = a2;
    hi = a0;
    arc.ccw = false;
  }
  // The arc from sa to ea counter-clockwise must pass the middle point; when it lies outside
  // [lo, hi] the arc is the other way round, across the zero direction.
  if (lo <= a1 && a1 <= hi) {
    arc.sa = lo;
    arc.ea = hi;
  } else {
    arc.sa = hi;
    arc.ea = lo;
    arc.ccw = !arc.ccw;
  }
  return arc;
}

bool CircleBy3Points(double x0, double y0, double x1, double y1, double x2, double y2, double& cx,
                     double& cy, double& r, double& sa, double& ea, bool& ccw) {
  const std::optional<TThreePointArc> found = ArcBy3Points({x0, y0}, {x1, y1}, {x2, y2});
  // Without a circle every output is the empty arc's 0.
  const TThreePointArc arc = found.value_or(TThreePointArc{});
  cx = arc.c.x;
  cy = arc.c.y;
  r = arc.r;
  sa = arc.sa;
  ea = arc.ea;
  ccw = arc.ccw;
  return found.has_value();
}

double EllipseParameter(TPoint p, double cx, double cy, double f, double t) {
  const TPoint q = Rotated({p.x - cx, p.y - cy}, {0, 0}, -t);
  return AngleOf(q.x, q.y / f);
}

TPoint PointOnEllipse(TPoint centre, double r, double f, double t, double theta) {
  return Rotated({centre.x + r * std::cos(theta), centre.y + r * f * std::sin(theta)}, centre, t);
}

void EllipsePoint(double cx, double cy, double r, double f, double t, double theta, double& x,
                  double& y) {
  const TPoint p = PointOnEllipse({cx, cy}, r, f, t, theta);
  x = p.x;
  y = p.y;
}

double ArcSweepDeg(double sa, double ea) {
  const double sweep = ea - sa;
  return sweep < 0 ? sweep + 360 : sweep;
}

double EllipseArcLength(double /*cx*/, double /*cy*/, double r, double f, double sa, double ea,
                        double t) {
  const double sweep = ArcSweepDeg(sa, ea);
  if (IsCircle(f)) return sweep / 180 * kPi * r;

  const double h = sweep / 180 * kPi / kEllipseSteps;
  double theta = sa / 180 * kPi;
  // The length does not depend on the centre, so the ellipse is taken about the origin.
  TPoint q0 = PointOnEllipse({0, 0}, r, f, t, theta);
  theta += h;
  TPoint q1 = PointOnEllipse({0, 0}, r, f, t, theta);
  double sum = 0;
  for (int i = 0; i < kEllipseSteps; ++i) {
    theta += h;
    const TPoint q2 = PointOnEllipse({0, 0}, r, f, t, theta);
    // The last step looks one step past ea for its circle.
    sum += MeasureStep(q0, q1, q2, true).length;
    q0 = q1;
    q1 = q2;
  }
  return sum;
}

TPoint PointAlongEllipse(const TEllipseArc& arc, TPoint from, double dir, double len) {
  const double cx = arc.cx, cy = arc.cy, r = arc.r, f = arc.f, t = arc.t;
  if (IsCircle(f)) {
    const double alpha = AngleOf(from.x - cx, from.y - cy);
    const double delta = dir < 0 ? -len / r : len / r;
    return {cx + r * std::cos(alpha + delta), cy + r * f * std::sin(alpha + delta)};
  }

  double theta = EllipseParameter(from, cx, cy, f, t);
  double sweep = ArcSweepDeg(arc.sa, arc.ea);
  if (dir < 0) sweep = -sweep;
  // The step is a fixed share of the whole arc, wherever on it the walk starts, so a walk and
  // EllipseArcLength cut the arc into the same pieces.
  const double h = sweep / 180 * kPi / kEllipseSteps;
  const bool forward = h > 0;

  double acc = 0;
  TPoint q0 = PointOnEllipse({cx, cy}, r, f, t, theta);
  theta += h;
  TPoint q1 = PointOnEllipse({cx, cy}, r, f, t, theta);
  for (int pieces = 0;;) {
    theta += h;
    const TPoint q2 = PointOnEllipse({cx, cy}, r, f, t, theta);
    const TStep step = MeasureStep(q0, q1, q2, forward);
    if (acc + step.length >= len) {
      if (step.onCircle) {
        const TCircle& c = step.circle;
        const double rest = (len - acc) / c.r;
        const double gamma = forward ? step.b0 + rest : step.b0 - rest;
        // The point found on the little circle is put back onto the ellipse itself.
        const TPoint onCircle{c.c.x + c.r * std::cos(gamma), c.c.y + c.r * std::sin(gamma)};
        return PointOnEllipse({cx, cy}, r, f, t, EllipseParameter(onCircle, cx, cy, f, t));
      }
      // Too flat for a circle: the point stays on the chord.
      const double phi = AngleOf(q1.x - q0.x, q1.y - q0.y);
      return {q0.x + (len - acc) * std::cos(phi), q0.y + (len - acc) * std::sin(phi)};
    }
    acc += step.length;
    q0 = q1;
    q1 = q2;
    if (++pieces == kEllipseSteps) return q2;
  }
}

void EllipsePointAtLength(double px, double py, double dir, double len, double cx, double cy,
                          double r, double f, double sa, double ea, double t, double& x,
                          double& y) {
  const TPoint p = PointAlongEllipse({cx, cy, r, f, sa, ea, t}, {px, py}, dir, len);
  x = p.x;
  y = p.y;
}
