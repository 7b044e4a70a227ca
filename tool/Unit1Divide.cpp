// The division of the curve into dash points: the pattern runs on across the joints, corners
// inside a solid part are kept, and a solid part of no length is a dot.
#include <cmath>
#include <utility>

#include "common/MyFunc.h"
#include "tool/Unit1.h"

namespace {

constexpr double kFirstDot = 1e-14;   // the very first solid value counts as a dot below this
constexpr double kDot = 1e-10;        // later solid values count as dots below this
constexpr double kNoOffset = 1e-10;   // a both-ends offset at most this is none
constexpr double kMostPeriods = 1e6;  // room is made ahead for at most this many periods

// The OK check lets no other pattern through; anything else would never finish walking.
bool PatternUsable(const TLinePitch& pt) {
  if (pt.n < 2 || pt.n > 8 || pt.n % 2 != 0) return false;
  for (int k = 1; k <= pt.n; ++k) {
    const double v = pt.p[static_cast<std::size_t>(k)];
    if (!std::isfinite(v) || v < 0) return false;
    if (k % 2 == 0 && !(v > kLeastBlank)) return false;
  }
  return true;
}

}  // namespace

// The points are written as the walk goes: each element's far end, and each break of the pattern
// on the way there at its exact length along the element.
TDashes DivideWalk(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt, double offset,
                   const TDivisionBudget* budget) {
  TDashes d;
  if (walk.steps.empty() || !PatternUsable(pt)) return d;
  std::size_t ellipseSteps = 0;
  // Checked before each element and each break: the points already made stay, and the curve
  // from there on has none. A break on an ellipse also needs room for its steps.
  const auto spent = [&](bool onEllipse) {
    if (budget == nullptr) return false;
    d.overBudget = d.list.size() + 2 > budget->points ||
                   (onEllipse && ellipseSteps + kStepsPerEllipsePoint > budget->ellipseSteps) ||
                   (budget->stop != nullptr && budget->stop->load(std::memory_order_relaxed));
    return d.overBudget;
  };
  if (!(offset >= 0) || !std::isfinite(offset)) offset = 0;
  // Room for one point per pitch value passed, two at the start and two per element.
  if (pt.ptn > 0 && walk.length / pt.ptn <= kMostPeriods) {
    d.list.reserve(static_cast<std::size_t>((std::trunc(walk.length / pt.ptn) + 2) * pt.n +
                                            2.0 * static_cast<double>(walk.steps.size()) + 14));
  }
  const auto write = [&d](double wx, double wy) { d.list.push_back(TPntField2{wx, wy}); };

  int k = 1;
  double cur = pt.p[1];
  double px = walk.sx, py = walk.sy;
  write(px, py);
  if (pt.p[1] <= kFirstDot) {
    write(px, py);
    if (offset <= kNoOffset) {
      k = 2;
      cur = pt.p[2];
    } else {
      // The offset becomes a blank of its own before the first pattern starts.
      k = 0;
      cur = 0;
    }
  }
  cur += offset;

  double carry = 0;
  for (const TWalkStep& e : walk.steps) {
    if (spent(false)) return d;
    const double qx = e.qx, qy = e.qy;
    double wx = px, wy = py;
    double base = carry;
    double rest = carry + e.length;  // from the last dash point to the element's far end
    int stalled = 0;                 // steps in a row that left rest as it was

    // A line's direction is worked out once, and only when a dash point falls on it.
    double cosPhi = 0, sinPhi = 0, dir = 0;
    const TJwwEntArc* arc = nullptr;
    if (e.t1 != 0) {
      arc = &jg.EntArc[static_cast<std::size_t>(e.n)];
      dir = ArcSweepDeg(arc->sa, arc->ea);
      if (e.t2 == 1) dir = -dir;  // entered at its end: clockwise, towards the arc's start
    } else if (rest >= cur) {
      const double phi = AngleOf(qx - px, qy - py);
      cosPhi = std::cos(phi);
      sinPhi = std::sin(phi);
    }
    const bool onEllipse = arc != nullptr && !IsCircle(arc->he);
    while (rest >= cur) {
      if (spent(onEllipse)) return d;
      const double step = cur - base;
      if (arc == nullptr) {
        wx += step * cosPhi;
        wy += step * sinPhi;
      } else {
        if (onEllipse) ellipseSteps += kStepsPerEllipsePoint;
        const TPoint w = PointAlongEllipse(
            {arc->cx, arc->cy, arc->cr, arc->he, arc->sa, arc->ea, arc->ka}, {wx, wy}, dir, step);
        wx = w.x;
        wy = w.y;
      }
      write(wx, wy);
      const double before = rest;
      rest -= cur;
      base = 0;
      // A value far below what is left (a first solid of 1e-13 on a long curve) vanishes in
      // the subtraction; the walk goes on with the next one. Only a whole period that shortens
      // nothing, which no accepted pattern gives, ends the division rather than loop for ever.
      if (rest < before) {
        stalled = 0;
      } else if (++stalled >= pt.n) {
        return d;
      }
      if (++k > pt.n) k = 1;
      cur = pt.p[static_cast<std::size_t>(k)];
      if (k % 2 == 1 && cur <= kDot) {
        ++k;
        cur = pt.p[static_cast<std::size_t>(k)];
        write(wx, wy);
      }
    }
    carry = rest;
    px = qx;
    py = qy;
    // Inside a solid part the joint is written twice, so the solid follows the corner.
    if (k % 2 == 1) {
      write(px, py);
      write(px, py);
    }
    d.ex = px;
    d.ey = py;
    ++d.walked;
  }
  return d;
}

double BothEndsOffset(double length, const TLinePitch& pt, bool bothEnds) {
  if (!bothEnds || !(pt.ptn > 0)) return 0;
  return (length - std::trunc(length / pt.ptn) * pt.ptn) * 0.5;
}

void TDashRun::DivideCurve(double x, double y, double offset, int& count,
                           std::vector<TPntField2>& list, double& ex, double& ey) {
  ex = 0;
  ey = 0;
  count = 0;
  list.clear();
  if (pn == 0 || !JG || !PatternUsable(pt)) return;
  SetStatus(u"分割開始点を検索中です");
  std::vector<int> entries;
  const TWalk walk = WalkCurve(x, y, &entries);
  if (walk.steps.empty()) return;
  TDashes d = DivideWalk(walk, *JG, pt, offset);
  // A division that stopped short never reached the rest of the chain, which stays usable and
  // so goes back to the host as it was.
  for (std::size_t i = d.walked; i < entries.size(); ++i) {
    const int a = entries[i];
    pnt[static_cast<std::size_t>(a)].fl = true;
    pnt[static_cast<std::size_t>(pnt[static_cast<std::size_t>(a)].t2 == 0 ? a + 1 : a - 1)].fl =
        true;
  }
  count = static_cast<int>(d.list.size());
  list = std::move(d.list);
  ex = d.ex;
  ey = d.ey;
  SetStatus(u"");
}
