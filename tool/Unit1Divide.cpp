// The division of the curve into dash points: the pattern runs on across the joints, corners
// inside a solid part are kept, and a solid part of no length is a dot.
#include <cmath>

#include "common/MyFunc.h"
#include "tool/Unit1.h"

namespace {

constexpr double kFirstDot = 1e-14;  // the very first solid value counts as a dot below this
constexpr double kDot = 1e-10;       // later solid values count as dots below this
constexpr double kNoOffset = 1e-10;  // a both-ends offset at most this is none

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

void TDashRun::DivideCurve(double x, double y, double offset, int& count,
                           std::vector<TPntField2>& list, double& ex, double& ey) {
  ex = 0;
  ey = 0;
  count = 0;
  list.clear();
  if (pn == 0 || !JG || !PatternUsable(pt)) return;
  if (!(offset >= 0) || !std::isfinite(offset)) offset = 0;
  const auto write = [&](double wx, double wy) {
    list.push_back(TPntField2{wx, wy});
    ++count;
  };

  int k = 1;
  double cur = pt.p[1];
  SetStatus(u"分割開始点を検索中です");
  double px = 0, py = 0;
  int a = ChooseStart(x, y, px, py);
  if (a < 0) return;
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

  SetStatus(u"連続線を検索中です");
  StartJointSearch();
  double carry = 0;
  while (a >= 0) {
    const TPntField& e = pnt[static_cast<std::size_t>(a)];
    const int partner = e.t2 == 0 ? a + 1 : a - 1;
    const double qx = pnt[static_cast<std::size_t>(partner)].x;
    const double qy = pnt[static_cast<std::size_t>(partner)].y;
    const double length = PieceLength(a, px, py, qx, qy);
    double wx = px, wy = py;
    double base = carry;
    double rest = carry + length;  // from the last dash point to the element's far end
    int stalled = 0;               // steps in a row that left rest as it was

    // A line's direction is worked out once, and only when a dash point falls on it.
    double cosPhi = 0, sinPhi = 0, dir = 0;
    const TJwwEntArc* arc = nullptr;
    if (e.t1 != 0) {
      arc = &JG->EntArc[static_cast<std::size_t>(e.n)];
      dir = ArcSweepDeg(arc->sa, arc->ea);
      if (e.t2 == 1) dir = -dir;  // entered at its end: clockwise, towards the arc's start
    } else if (rest >= cur) {
      const double phi = AngleOf(qx - px, qy - py);
      cosPhi = std::cos(phi);
      sinPhi = std::sin(phi);
    }
    while (rest >= cur) {
      const double step = cur - base;
      if (arc == nullptr) {
        wx += step * cosPhi;
        wy += step * sinPhi;
      } else {
        EllipsePointAtLength(wx, wy, dir, step, arc->cx, arc->cy, arc->cr, arc->he, arc->sa,
                             arc->ea, arc->ka, wx, wy);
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
        SetStatus(u"");
        return;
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

    pnt[static_cast<std::size_t>(a)].fl = false;
    pnt[static_cast<std::size_t>(partner)].fl = false;
    px = qx;
    py = qy;
    // Inside a solid part the joint is written twice, so the solid follows the corner.
    if (k % 2 == 1) {
      write(px, py);
      write(px, py);
    }
    ex = px;
    ey = py;
    a = NextJoint(px, py);
  }
  SetStatus(u"");
}
