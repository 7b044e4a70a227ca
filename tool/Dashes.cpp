// The values of a curve: the division of a walk into dash points (the pattern runs on across
// the joints, corners inside a solid part are kept, and a solid part of no length is a dot), an
// arc's end points, and OK's check of what the dialog shows.
#include "tool/Dashes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

constexpr double kLeastLength = 1e-10;  // a curve must be longer than this to be dashed
constexpr double kFirstDot = 1e-14;     // the very first solid value counts as a dot below this
constexpr double kDot = 1e-10;          // later solid values count as dots below this
constexpr double kNoOffset = 1e-10;     // a both-ends offset at most this is none

// The division as it goes along the walk: the pattern's current pitch value and how much of it
// the elements before have taken, the points handed to `Sink`, and the work spent. A sink that
// makes no points is given none: only how far the division goes is then worked out.
template <class Sink>
class TDivision {
 public:
  TDivision(const TJGdata& jg, const TLinePitch& pt, const TDivisionBudget* budget, Sink& sink)
      : jg_(jg), pt_(pt), budget_(budget), sink_(sink) {}

  // The start point, and a dot there when the first solid value is none; `offset` lengthens
  // the first pitch value only.
  void Start(double px, double py, double offset) {
    k_ = 1;
    cur_ = pt_.p[1];
    Write(px, py);
    if (pt_.p[1] <= kFirstDot) {
      Write(px, py);
      if (offset <= kNoOffset) {
        k_ = 2;
        cur_ = pt_.p[2];
      } else {
        // The offset becomes a blank of its own before the first pattern starts.
        k_ = 0;
        cur_ = 0;
      }
    }
    cur_ += offset;
  }

  // Every break of the pattern on element `e`, entered at (px, py), then its far end written
  // twice when the walk is inside a solid part there, so that the solid follows the corner.
  // False where the division stops: over its budget, or a pattern that makes no progress.
  bool Element(const TWalkStep& e, double px, double py) {
    double wx = px, wy = py;
    double base = carry_;
    double rest = carry_ + e.length;  // from the last dash point to the element's far end
    int stalled = 0;                  // steps in a row that left rest as it was

    // A line's direction is worked out once, and only when a dash point falls on it.
    double cosPhi = 0, sinPhi = 0, dir = 0;
    const TJwwEntArc* arc = nullptr;
    if (e.t1 != kT1Line) {
      arc = &jg_.EntArc[static_cast<std::size_t>(e.n)];
      dir = ArcSweepDeg(arc->sa, arc->ea);
      if (e.t2 == 1) dir = -dir;  // entered at its end: clockwise, towards the arc's start
    } else if (Sink::kMakesPoints && rest >= cur_) {
      const double phi = AngleOf(e.end.x - px, e.end.y - py);
      cosPhi = std::cos(phi);
      sinPhi = std::sin(phi);
    }
    const bool onEllipse = arc != nullptr && !IsCircle(arc->he);
    while (rest >= cur_) {
      if (Spent(onEllipse)) return false;
      const double step = cur_ - base;
      if constexpr (Sink::kMakesPoints) {
        if (arc == nullptr) {
          wx += step * cosPhi;
          wy += step * sinPhi;
        } else {
          const TPoint w = PointAlongEllipse(
              {arc->cx, arc->cy, arc->cr, arc->he, arc->sa, arc->ea, arc->ka}, {wx, wy}, dir, step);
          wx = w.x;
          wy = w.y;
        }
      }
      if (onEllipse) ellipseSteps_ += kStepsPerEllipsePoint;
      Write(wx, wy);
      const double before = rest;
      rest -= cur_;
      base = 0;
      // A value far below what is left (a first solid of 1e-13 on a long curve) vanishes in
      // the subtraction; the walk goes on with the next one. Only a whole period that shortens
      // nothing, which no accepted pattern gives, ends the division rather than loop for ever.
      if (rest < before) {
        stalled = 0;
      } else if (++stalled >= pt_.n) {
        return false;
      }
      NextValue(wx, wy);
    }
    carry_ = rest;
    if (k_ % 2 == 1) {
      Write(e.end.x, e.end.y);
      Write(e.end.x, e.end.y);
    }
    end_.end = e.end;
    ++end_.walked;
    return true;
  }

  // Checked before each element and each break: the points already made stay, and the curve
  // from there on has none. A break on an ellipse also needs room for its steps.
  bool Spent(bool onEllipse) {
    if (budget_ == nullptr) return false;
    end_.overBudget =
        points_ + 2 > budget_->points ||
        (onEllipse && ellipseSteps_ + kStepsPerEllipsePoint > budget_->ellipseSteps) ||
        (budget_->stop != nullptr && budget_->stop->load(std::memory_order_relaxed));
    return end_.overBudget;
  }

  const TDivisionEnd& End() const { return end_; }

 private:
  void Write(double x, double y) {
    ++points_;
    sink_.Point(x, y);
  }

  // The pattern's next value after a break at (wx, wy); a solid value of none is a dot there.
  void NextValue(double wx, double wy) {
    if (++k_ > pt_.n) k_ = 1;
    cur_ = pt_.p[static_cast<std::size_t>(k_)];
    if (k_ % 2 == 1 && cur_ <= kDot) {
      ++k_;
      cur_ = pt_.p[static_cast<std::size_t>(k_)];
      Write(wx, wy);
    }
  }

  const TJGdata& jg_;
  const TLinePitch& pt_;
  const TDivisionBudget* budget_;
  Sink& sink_;
  TDivisionEnd end_;
  std::size_t points_ = 0;
  int k_ = 1;         // the current pitch value, 1..n; 0 while the walk covers a lone offset
  double cur_ = 0;    // its length
  double carry_ = 0;  // how much of it the elements walked so far have taken
  std::size_t ellipseSteps_ = 0;
};

// The division's one loop over the walk, whatever becomes of its points.
template <class Sink>
TDivisionEnd Divide(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt, double offset,
                    const TDivisionBudget* budget, Sink& sink) {
  if (walk.steps.empty() || !PatternUsable(pt)) return {};
  if (!(offset >= 0) || !std::isfinite(offset)) offset = 0;
  TDivision<Sink> division(jg, pt, budget, sink);
  division.Start(walk.start.x, walk.start.y, offset);
  TPoint at = walk.start;
  for (const TWalkStep& e : walk.steps) {
    if (division.Spent(false) || !division.Element(e, at.x, at.y)) break;
    at = e.end;
  }
  return division.End();
}

struct TListSink {
  static constexpr bool kMakesPoints = true;
  std::vector<TPntField2>& list;
  void Point(double x, double y) const { list.push_back(TPntField2{x, y}); }
};

struct THandOnSink {
  static constexpr bool kMakesPoints = true;
  TDashPointSink& to;
  void Point(double x, double y) const { to.Point(x, y); }
};

struct TNoPoints {
  static constexpr bool kMakesPoints = false;
  static void Point(double /*x*/, double /*y*/) {}
};

}  // namespace

bool PatternUsable(const TLinePitch& pt) {
  if (pt.n < 2 || pt.n > 8 || pt.n % 2 != 0) return false;
  for (int k = 1; k <= pt.n; ++k) {
    const double v = pt.p[static_cast<std::size_t>(k)];
    if (!std::isfinite(v) || v < 0) return false;
  }
  return !HasBlankOfNoLength(pt);
}

// The points are written as the walk goes: each element's far end, and each break of the pattern
// on the way there at its exact length along the element.
TDashes DivideWalk(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt, double offset,
                   const TDivisionBudget* budget) {
  TDashes d;
  // Room for one point per pitch value passed, two at the start and two per element.
  if (!walk.steps.empty() && PatternUsable(pt) && pt.ptn > 0 &&
      walk.length / pt.ptn <= kMostPeriods) {
    d.list.reserve(static_cast<std::size_t>((std::trunc(walk.length / pt.ptn) + 2) * pt.n +
                                            2.0 * static_cast<double>(walk.steps.size()) + 14));
  }
  TListSink sink{d.list};
  const TDivisionEnd end = Divide(walk, jg, pt, offset, budget, sink);
  d.end = end.end;
  d.walked = end.walked;
  d.overBudget = end.overBudget;
  return d;
}

TDivisionEnd DivideWalkInto(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt,
                            double offset, TDashPointSink& sink, const TDivisionBudget* budget) {
  THandOnSink to{sink};
  return Divide(walk, jg, pt, offset, budget, to);
}

std::size_t WalkedByDivision(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt,
                             double offset) {
  TNoPoints none;
  return Divide(walk, jg, pt, offset, nullptr, none).walked;
}

TWalkedElements WalkedElements(const TWalk& walk, const TJGdata& jg, std::size_t from) {
  TWalkedElements marks;
  marks.lines.resize(static_cast<std::size_t>(std::max(jg.EntLineN, 0)));
  marks.arcs.resize(static_cast<std::size_t>(std::max(jg.EntArcN, 0)));
  for (std::size_t i = from; i < walk.steps.size(); ++i) {
    const TWalkStep& step = walk.steps[i];
    std::vector<bool>& of = step.t1 == kT1Line ? marks.lines : marks.arcs;
    if (step.n >= 0 && static_cast<std::size_t>(step.n) < of.size()) {
      of[static_cast<std::size_t>(step.n)] = true;
    }
  }
  return marks;
}

double BothEndsOffset(double length, const TLinePitch& pt, bool bothEnds) {
  if (!bothEnds || !(pt.ptn > 0)) return 0;
  return (length - std::trunc(length / pt.ptn) * pt.ptn) * 0.5;
}

// An end of an arc. It is the ellipse point of the common model, but multiplied in the order
// the host's own end points were always found: sin·r·f and r·f·sin differ in the last bit on an
// ellipse, and that moves the digits of the dashes written after the joint.
TPoint ArcEndPoint(const TJwwEntArc& arc, double angleDeg) {
  const double t = angleDeg * std::numbers::pi / 180.0;
  return Rotated({arc.cx + std::cos(t) * arc.cr, arc.cy + std::sin(t) * arc.cr * arc.he},
                 {arc.cx, arc.cy}, arc.ka);
}

TOkCheck CheckOk(const TDialogValues& shown, int pn, double length) {
  TOkCheck check;
  const auto refuse = [&check](std::u16string_view message) {
    check.refusal = message;
    return check;
  };
  // Written as "not above" so that a length that is not a number is refused too.
  if (pn == 0 || !(length > kLeastLength)) {
    return refuse(u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。");
  }
  check.choiceRead = true;
  check.row = shown.ChosenRow >= 1 && shown.ChosenRow <= kPatternRows ? shown.ChosenRow : 1;
  check.attrOfFirst = shown.AttrOfFirstElement;

  const TPitchRow& row = shown.Rows[static_cast<std::size_t>(check.row)];
  const int c = row.CntIdx;
  // Only 0..3 name a count; anything else is as good as no choice.
  if (c < 0 || c > 3) return refuse(u"指定した線種のピッチの数を選択して下さい。");
  check.patternRead = true;
  TLinePitch& pt = check.pattern;
  pt.n = 2 * c + 2;
  for (int k = 1; k <= pt.n; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    pt.p[i] = std::fabs(StrToFloatZ(row.PitchText[i]));
    pt.ptn += pt.p[i];
  }
  if (HasBlankOfNoLength(pt)) return refuse(u"空白部のピッチは0指定しないで下さい。");
  if (pt.ptn > length) return refuse(u"指定した線種のピッチが大きすぎます。");
  // Millions of dashes would exhaust memory or never finish; a pitch value that is not a
  // number ends up here as well.
  if (!(length / pt.ptn <= kMostPeriods)) return refuse(u"指定した線種のピッチが小さすぎます。");
  return check;
}

bool HasBlankOfNoLength(const TLinePitch& pt) {
  for (int k = 2; k <= pt.n; k += 2) {
    if (pt.p[static_cast<std::size_t>(k)] <= kLeastBlank) return true;
  }
  return false;
}
