// The preview pane's model: OK's check and pieces for what the dialog shows, the view that fits
// the curve, and the strokes of one picture, merged where they fall within a pixel.
#include "tool/Preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

constexpr double kMarginShare = 0.08;  // of the picture's smaller side, round the fitted curve
constexpr double kFineRun = 2;         // pixels a stretch of fine pieces runs before a new stroke
constexpr double kArcStepPixels = 3;   // an arc is drawn as chords about this long on the screen
constexpr float kMarkArm = 4.5F;       // half the size of the start and end marks, in pixels

bool ArcDrawable(const TJwwEntArc& arc) {
  return arc.cr > 0 && arc.he > 0 && std::isfinite(arc.cr) && std::isfinite(arc.he);
}

// An arc's ellipse from `from` over `sweep` radians, by a few of its points.
void AddArc(TExtent& extent, const TJwwEntArc& arc, double from, double sweep) {
  constexpr int kSamples = 16;
  for (int i = 0; i <= kSamples; ++i) {
    const TPoint p =
        PointOnEllipse({arc.cx, arc.cy}, arc.cr, arc.he, arc.ka, from + sweep * i / kSamples);
    extent.Add(p.x, p.y);
  }
}

// A circle as the arc all round it.
TJwwEntArc AsArc(const TJwwEntCircle& c) {
  TJwwEntArc arc;
  arc.cx = c.cx;
  arc.cy = c.cy;
  arc.cr = c.cr;
  arc.he = 1;
  return arc;
}

// Calls `onArc` with every arc and circle of the selection, a circle as a closed arc, but the
// arcs `skipped` names.
template <class OnArc>
void ForEachArc(const TJGdata& jg, const std::vector<bool>& skipped, OnArc&& onArc) {
  const int arcs = std::min<int>(jg.EntArcN, static_cast<int>(jg.EntArc.size()));
  for (int i = 0; i < arcs; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if ((at >= skipped.size() || !skipped[at]) && ArcDrawable(jg.EntArc[at])) onArc(jg.EntArc[at]);
  }
  const int circles = std::min<int>(jg.EntCircN, static_cast<int>(jg.EntCirc.size()));
  for (int i = 0; i < circles; ++i) {
    const TJwwEntArc arc = AsArc(jg.EntCirc[static_cast<std::size_t>(i)]);
    if (ArcDrawable(arc)) onArc(arc);
  }
}

// The sweep of an arc in radians, counter-clockwise; a full turn where it closes on itself.
double SweepOf(const TJwwEntArc& arc) {
  const double sweep = ArcSweepDeg(arc.sa, arc.ea) * std::numbers::pi / 180;
  return sweep > 0 ? sweep : 2 * std::numbers::pi;
}

// Whether an offset of (dx, dy) pixels stays within one pixel.
bool Within1(double dx, double dy) { return dx * dx + dy * dy < 1; }

// Reads the abandon flag every kDrawCheckEvery calls; once it is set, every call says so.
class TDrawCheck {
 public:
  explicit TDrawCheck(const TDrawControl& control) : control_(control) {}
  bool Stopped() {
    if (stopped_) return true;
    if (++calls_ % kDrawCheckEvery != 0 || control_.stop == nullptr) return false;
    if (control_.checkPoint) control_.checkPoint();
    stopped_ = control_.stop->load();
    return stopped_;
  }
  bool WasStopped() const { return stopped_; }

 private:
  const TDrawControl& control_;
  unsigned calls_ = 0;
  bool stopped_ = false;
};

// A bit for each ink.
using TInkBits = std::uint16_t;
static_assert(static_cast<unsigned>(TInk::ForkRing) < 16);

// The strokes of one picture. A stroke is cut to the picture and a little round it, and left out
// where every pixel it crosses already has its ink: the lines of a dense drawing pile up on the
// same pixels, and painting them again shows nothing new.
class TStrokeList {
 public:
  TStrokeList(const TPreviewView& view, TPixelBox box)
      : view_(view),
        box_(box),
        columns_(static_cast<std::size_t>(std::max(box.width, 0) + 2 * kSlackPixels + 1)),
        rows_(static_cast<std::size_t>(std::max(box.height, 0) + 2 * kSlackPixels + 1)),
        inked_(columns_ * rows_) {}

  double PixelX(double x) const {
    return box_.width / 2.0 + view_.dx + (x - view_.cx) * view_.scale;
  }
  double PixelY(double y) const {
    return box_.height / 2.0 + view_.dy - (y - view_.cy) * view_.scale;
  }
  double Scale() const { return view_.scale; }
  double MarkScale() const { return box_.scale > 0 ? box_.scale : 1; }

  // Whether anything within `radius` pixels of (x, y) can show in the picture.
  bool Reaches(double x, double y, double radius) const {
    const double ox = std::max({-kSlack - x, 0.0, x - (box_.width + kSlack)});
    const double oy = std::max({-kSlack - y, 0.0, y - (box_.height + kSlack)});
    return ox * ox + oy * oy <= radius * radius;
  }

  void Add(TInk ink, double x1, double y1, double x2, double y2) {
    if (!Clip(x1, y1, x2, y2)) return;
    const TInkBits bit = static_cast<TInkBits>(1U << static_cast<unsigned>(ink));
    // Steps of at most a pixel either way cross every pixel the line does.
    const double reach = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
    const int steps = static_cast<int>(std::ceil(reach));
    bool fresh = false;
    for (int i = 0; i <= steps; ++i) {
      const double t = steps == 0 ? 0 : static_cast<double>(i) / steps;
      TInkBits& cell = Cell(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
      fresh = fresh || (cell & bit) == 0;
      cell = static_cast<TInkBits>(cell | bit);
    }
    if (fresh) Push(ink, x1, y1, x2, y2);
  }
  // The marks, a few strokes that are always drawn.
  void AddMark(TInk ink, double x1, double y1, double x2, double y2) {
    if (Clip(x1, y1, x2, y2)) Push(ink, x1, y1, x2, y2);
  }
  std::vector<TStroke> Take() { return std::move(strokes_); }

 private:
  static constexpr int kSlackPixels = 2;  // round the picture, where a wide ink still shows
  static constexpr double kSlack = kSlackPixels;

  // Cuts the line to the picture and its slack; false where nothing of it is left.
  bool Clip(double& x1, double& y1, double& x2, double& y2) const {
    const double lo[2] = {-kSlack, -kSlack};
    const double hi[2] = {box_.width + kSlack, box_.height + kSlack};
    const double from[2] = {x1, y1};
    const double delta[2] = {x2 - x1, y2 - y1};
    double t0 = 0, t1 = 1;
    for (int axis = 0; axis < 2; ++axis) {
      if (!std::isfinite(from[axis]) || !std::isfinite(delta[axis])) return false;
      if (delta[axis] == 0) {
        if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
        continue;
      }
      double a = (lo[axis] - from[axis]) / delta[axis];
      double b = (hi[axis] - from[axis]) / delta[axis];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    if (t1 < 1) {
      x2 = from[0] + delta[0] * t1;
      y2 = from[1] + delta[1] * t1;
    }
    if (t0 > 0) {
      x1 = from[0] + delta[0] * t0;
      y1 = from[1] + delta[1] * t0;
    }
    return true;
  }
  TInkBits& Cell(double x, double y) {
    const auto place = [](double v, std::size_t count) {
      const double at = std::floor(v + kSlack);
      return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(count - 1)));
    };
    return inked_[place(y, rows_) * columns_ + place(x, columns_)];
  }
  void Push(TInk ink, double x1, double y1, double x2, double y2) {
    strokes_.push_back(TStroke{ink, static_cast<float>(x1), static_cast<float>(y1),
                               static_cast<float>(x2), static_cast<float>(y2)});
  }

  TPreviewView view_;
  TPixelBox box_;
  std::size_t columns_, rows_;
  std::vector<TInkBits> inked_;  // a bit for each ink that has reached the pixel
  std::vector<TStroke> strokes_;
};

// A path in pixels, given point by point: a stroke goes out each time it has gone a pixel, so
// a stretch of elements within one pixel is one stroke.
class TPath {
 public:
  TPath(TStrokeList& strokes, TInk ink) : strokes_(strokes), ink_(ink) {}
  void MoveTo(double x, double y) {
    End();
    lastX_ = curX_ = x;
    lastY_ = curY_ = y;
    open_ = true;
    drawn_ = false;
  }
  void LineTo(double x, double y) {
    curX_ = x;
    curY_ = y;
    if (Within1(curX_ - lastX_, curY_ - lastY_)) return;
    Emit();
  }
  void End() {
    if (open_ && (!drawn_ || curX_ != lastX_ || curY_ != lastY_)) Emit();
    open_ = false;
  }

 private:
  void Emit() {
    strokes_.Add(ink_, lastX_, lastY_, curX_, curY_);
    lastX_ = curX_;
    lastY_ = curY_;
    drawn_ = true;
  }
  TStrokeList& strokes_;
  TInk ink_;
  double lastX_ = 0, lastY_ = 0, curX_ = 0, curY_ = 0;
  bool open_ = false, drawn_ = false;
};

// Chords along an arc's ellipse from parameter `from` over `sweep` radians, about kArcStepPixels
// long on the screen, into `path` (which is already at the first point). The stretch is halved
// until it is short on the screen; a half that cannot reach the picture is passed over whole.
// No point of a stretch lies farther from its middle than half its length, which is at most its
// sweep times the larger semi-axis.
class TArcChords {
 public:
  TArcChords(TPath& path, const TStrokeList& strokes, TDrawCheck& check, const TJwwEntArc& arc)
      : path_(path),
        strokes_(strokes),
        check_(check),
        arc_(arc),
        radius_(arc.cr * std::max(arc.he, 1.0) * strokes.Scale()) {}

  // The larger semi-axis in pixels.
  double Radius() const { return radius_; }
  void Draw(double from, double sweep) {
    if (!strokes_.Reaches(strokes_.PixelX(arc_.cx), strokes_.PixelY(arc_.cy), radius_)) {
      SkipTo(from + sweep);
      return;
    }
    Stretch(from, sweep);
  }

 private:
  static constexpr double kStretchChords = 16;

  TPoint Pixel(double t) const {
    const TPoint p = PointOnEllipse({arc_.cx, arc_.cy}, arc_.cr, arc_.he, arc_.ka, t);
    return {strokes_.PixelX(p.x), strokes_.PixelY(p.y)};
  }
  void SkipTo(double t) {
    const TPoint p = Pixel(t);
    path_.MoveTo(p.x, p.y);
  }
  void Stretch(double from, double sweep) {
    if (check_.Stopped()) return;
    const double length = std::fabs(sweep) * radius_;
    if (length <= kArcStepPixels * kStretchChords) {
      const int chords = std::max(1, static_cast<int>(std::ceil(length / kArcStepPixels)));
      for (int i = 1; i <= chords; ++i) {
        const TPoint p = Pixel(from + sweep * i / chords);
        path_.LineTo(p.x, p.y);
      }
      return;
    }
    const double half = sweep / 2;
    const TPoint middle = Pixel(from + half);
    if (!strokes_.Reaches(middle.x, middle.y, length / 2)) {
      SkipTo(from + sweep);
      return;
    }
    Stretch(from, half);
    Stretch(from + half, sweep - half);
  }

  TPath& path_;
  const TStrokeList& strokes_;
  TDrawCheck& check_;
  const TJwwEntArc& arc_;
  double radius_;
};

// A stretch of an arc's ellipse by its parameter, in radians: from `from` over `sweep`, which
// is negative where the stretch runs clockwise.
struct TParameterRange {
  double from = 0, sweep = 0;
};

// The parameter range on an arc's ellipse from `from` to `to`, counter-clockwise where the walk
// enters the arc at its start.
TParameterRange RangeBetween(const TJwwEntArc& arc, TPoint from, TPoint to, bool fromStart) {
  TParameterRange range;
  range.from = EllipseParameter(from, arc.cx, arc.cy, arc.he, arc.ka);
  const double end = EllipseParameter(to, arc.cx, arc.cy, arc.he, arc.ka);
  constexpr double kTurn = 2 * std::numbers::pi;
  range.sweep = end - range.from;
  if (fromStart) {
    while (range.sweep < 0) range.sweep += kTurn;
  } else {
    while (range.sweep > 0) range.sweep -= kTurn;
  }
  return range;
}

// The parameter range the walk covers on an arc, from `entered` to its far end.
TParameterRange WalkedRange(const TJwwEntArc& arc, const TWalkStep& step, TPoint entered) {
  return RangeBetween(arc, entered, step.end, step.t2 == 0);
}

// A line of the store whole; within one pixel, a dot.
void DrawLine(const TJwwEntLine& l, TInk ink, TStrokeList& strokes) {
  const double x1 = strokes.PixelX(l.x1), y1 = strokes.PixelY(l.y1);
  const double x2 = strokes.PixelX(l.x2), y2 = strokes.PixelY(l.y2);
  if (Within1(x2 - x1, y2 - y1)) {
    strokes.Add(ink, x1, y1, x1, y1);
  } else {
    strokes.Add(ink, x1, y1, x2, y2);
  }
}

// An arc of the store whole, into `path`; an ellipse within one pixel is a dot.
void DrawArc(const TJwwEntArc& arc, TPath& path, TInk ink, TStrokeList& strokes,
             TDrawCheck& check) {
  TArcChords chords(path, strokes, check, arc);
  const double cx = strokes.PixelX(arc.cx), cy = strokes.PixelY(arc.cy);
  if (chords.Radius() < 1) {
    strokes.Add(ink, cx, cy, cx, cy);
    return;
  }
  if (!strokes.Reaches(cx, cy, chords.Radius())) return;
  const double from = arc.sa * std::numbers::pi / 180;
  const TPoint p = PointOnEllipse({arc.cx, arc.cy}, arc.cr, arc.he, arc.ka, from);
  path.MoveTo(strokes.PixelX(p.x), strokes.PixelY(p.y));
  chords.Draw(from, SweepOf(arc));
  path.End();
}

// The selection without the curve's own elements, which the curve draws. A line or an ellipse
// within one pixel is a dot there.
void DrawSelection(const TWalk& walk, const TJGdata& jg, TStrokeList& strokes, TDrawCheck& check) {
  const TWalkedElements curve = WalkedElements(walk, jg);
  const int lines = std::min<int>(jg.EntLineN, static_cast<int>(jg.EntLine.size()));
  for (int i = 0; i < lines; ++i) {
    if (check.Stopped()) return;
    if (!curve.Has(0, i)) DrawLine(jg.EntLine[static_cast<std::size_t>(i)], TInk::Other, strokes);
  }
  TPath path(strokes, TInk::Other);
  ForEachArc(jg, curve.arcs, [&](const TJwwEntArc& arc) {
    if (!check.Stopped()) DrawArc(arc, path, TInk::Other, strokes, check);
  });
}

// One line or arc the findings name, whole.
void DrawElement(const TJGdata& jg, const TElementRef& e, TInk ink, TStrokeList& strokes,
                 TDrawCheck& check) {
  if (e.n < 0) return;
  const std::size_t n = static_cast<std::size_t>(e.n);
  if (e.t1 == kT1Line) {
    if (n < jg.EntLine.size()) DrawLine(jg.EntLine[n], ink, strokes);
    return;
  }
  if (n >= jg.EntArc.size() || !ArcDrawable(jg.EntArc[n])) return;
  TPath path(strokes, ink);
  DrawArc(jg.EntArc[n], path, ink, strokes, check);
}

// The first element of the walk between `from` and `to`, the way the walk runs on it: along a
// line, or along an arc's ellipse whatever its range.
void DrawStretch(const TJGdata& jg, const TWalkStep& first, TPoint from, TPoint to, TInk ink,
                 TStrokeList& strokes, TDrawCheck& check) {
  TPath path(strokes, ink);
  path.MoveTo(strokes.PixelX(from.x), strokes.PixelY(from.y));
  const TJwwEntArc* arc =
      first.t1 == kT1Line ? nullptr : &jg.EntArc[static_cast<std::size_t>(first.n)];
  if (arc == nullptr || !ArcDrawable(*arc)) {
    path.LineTo(strokes.PixelX(to.x), strokes.PixelY(to.y));
  } else {
    const TParameterRange range = RangeBetween(*arc, from, to, first.t2 == 0);
    TArcChords(path, strokes, check, *arc).Draw(range.from, range.sweep);
  }
  path.End();
}

// What the findings name beside the curve, over the selection and under the curve: the element
// that does not join, the ways the walk left, and the part before the start that goes.
void DrawFindingElements(const TWalk& walk, const TJGdata& jg, std::span<const TFinding> findings,
                         TStrokeList& strokes, TDrawCheck& check) {
  for (const TFinding& f : findings) {
    switch (f.kind) {
      case TFindingKind::OtherAttributes:
      case TFindingKind::NearGap:
        DrawElement(jg, f.element, TInk::Foreign, strokes, check);
        break;
      case TFindingKind::Fork:
        for (const TFork& fork : f.forks) {
          for (const TElementRef& e : fork.left) {
            if (check.Stopped()) return;
            DrawElement(jg, e, TInk::Branch, strokes, check);
          }
        }
        break;
      case TFindingKind::StartInnerJoint:
        for (const TElementRef& e : f.elements) {
          if (check.Stopped()) return;
          DrawElement(jg, e, TInk::Branch, strokes, check);
        }
        break;
      case TFindingKind::StartInside:
        DrawStretch(jg, walk.steps.front(), f.to, f.at, TInk::Lost, strokes, check);
        break;
      default:
        break;
    }
  }
}

// The stretch by which the first element grows to the start, over the curve's own ink: the
// dashes go on along it.
void DrawGrowth(const TWalk& walk, const TJGdata& jg, std::span<const TFinding> findings,
                TStrokeList& strokes, TDrawCheck& check) {
  for (const TFinding& f : findings) {
    if (f.kind == TFindingKind::StartBeyond) {
      DrawStretch(jg, walk.steps.front(), f.at, f.to, TInk::Growth, strokes, check);
    }
  }
}

void DrawCurve(const TWalk& walk, const TJGdata& jg, TStrokeList& strokes, TDrawCheck& check) {
  if (walk.steps.empty()) return;
  TPath path(strokes, TInk::Curve);
  TPoint at = walk.start;
  path.MoveTo(strokes.PixelX(at.x), strokes.PixelY(at.y));
  for (const TWalkStep& step : walk.steps) {
    if (check.Stopped()) return;
    const TJwwEntArc* arc =
        step.t1 == kT1Line ? nullptr : &jg.EntArc[static_cast<std::size_t>(step.n)];
    // An ellipse within a pixel is a chord of its own, as a line is; and one that cannot reach
    // the picture, since the chord lies within it.
    const double radius = arc == nullptr ? 0 : arc->cr * std::max(arc->he, 1.0) * strokes.Scale();
    if (arc == nullptr || radius < 0.5 ||
        !strokes.Reaches(strokes.PixelX(arc->cx), strokes.PixelY(arc->cy), radius)) {
      path.LineTo(strokes.PixelX(step.end.x), strokes.PixelY(step.end.y));
    } else {
      const TParameterRange range = WalkedRange(*arc, step, at);
      TArcChords(path, strokes, check, *arc).Draw(range.from, range.sweep);
    }
    at = step.end;
  }
  path.End();
}

// The pieces in order, as the division hands them on. Where pieces and the gaps between them
// are finer than a pixel, the stretch is one lighter stroke every kFineRun pixels, so that it
// does not read as solid.
class TDashStrokes {
 public:
  TDashStrokes(TStrokeList& strokes, TDrawCheck& check) : strokes_(strokes), check_(check) {}

  void Piece(const TDashPiece& piece) {
    if (check_.Stopped()) return;
    const double ax = strokes_.PixelX(piece.x1), ay = strokes_.PixelY(piece.y1);
    const double bx = strokes_.PixelX(piece.x2), by = strokes_.PixelY(piece.y2);
    const bool small = Within1(bx - ax, by - ay);
    if (open_ && small && Within1(ax - ex_, ay - ey_)) {
      ex_ = bx;
      ey_ = by;
      fine_ = true;
      if (!Within1((ex_ - sx_) / kFineRun, (ey_ - sy_) / kFineRun)) {
        Flush();
        open_ = true;
        sx_ = ex_;
        sy_ = ey_;
      }
      return;
    }
    Flush();
    if (small) {
      open_ = true;
      fine_ = false;
      dot_ = piece.dot;
      sx_ = ax;
      sy_ = ay;
      ex_ = bx;
      ey_ = by;
    } else {
      strokes_.Add(TInk::Dash, ax, ay, bx, by);
    }
  }
  void Flush() {
    if (!open_) return;
    strokes_.Add(fine_ ? TInk::FineDash : dot_ ? TInk::Dot : TInk::Dash, sx_, sy_, ex_, ey_);
    open_ = false;
  }

 private:
  TStrokeList& strokes_;
  TDrawCheck& check_;
  bool open_ = false, fine_ = false, dot_ = false;
  double sx_ = 0, sy_ = 0, ex_ = 0, ey_ = 0;
};

// How much of the curve's size the fit gives the element that does not join, beyond its end.
constexpr double kForeignShare = 0.25;

// The end of a line or arc of the store other than `near`, as the end-point list computes them.
TPoint OtherEnd(const TJGdata& jg, const TElementRef& e, TPoint near) {
  const std::size_t n = static_cast<std::size_t>(e.n);
  TPoint a = near, b = near;
  if (e.t1 == kT1Line && n < jg.EntLine.size()) {
    const TJwwEntLine& l = jg.EntLine[n];
    a = {l.x1, l.y1};
    b = {l.x2, l.y2};
  } else if (e.t1 != kT1Line && n < jg.EntArc.size()) {
    const TJwwEntArc& arc = jg.EntArc[n];
    a = ArcEndPoint(arc, arc.sa);
    b = ArcEndPoint(arc, arc.ea);
  }
  return Distance(a.x, a.y, near.x, near.y) <= Distance(b.x, b.y, near.x, near.y) ? b : a;
}

// A mark at a point of the drawing, of a size in pixels whatever the zoom.
enum class TMarkShape { Square, Diamond, Ring };
struct TMark {
  TInk ink = TInk::Start;
  TMarkShape shape = TMarkShape::Square;
  TPoint at;          // in the drawing's millimetres
  double radius = 0;  // a ring's, in layout pixels
};

// The start as a square round it and the end as a diamond, hollow, so that the dash or dot on
// the point itself still shows. The end is the walk's: a division stopped at its budget ends
// short of it, and the mark still says where the curve ends.
std::vector<TMark> CurveMarks(const TWalk& walk) {
  if (walk.steps.empty()) return {};
  return {{TInk::Start, TMarkShape::Square, walk.start},
          {TInk::End, TMarkShape::Diamond, walk.end}};
}

// A ring round a joint or a gap the findings name, large enough to find on the fitted pane:
// a gap too small to see there is a point inside it, and a gap zoomed wide stays within it up to
// a size.
constexpr double kRingRadius = 10;
constexpr double kMostRingRadius = 3 * kRingRadius;
// Rings past this many would cover the picture and tell no more.
constexpr std::size_t kMostRings = 1000;

std::vector<TMark> FindingMarks(std::span<const TFinding> findings, const TStrokeList& strokes) {
  std::vector<TMark> marks;
  const auto ring = [&](TInk ink, TPoint at, double radius) {
    const double r = radius * strokes.MarkScale();
    if (marks.size() < kMostRings &&
        strokes.Reaches(strokes.PixelX(at.x), strokes.PixelY(at.y), r)) {
      marks.push_back({ink, TMarkShape::Ring, at, radius});
    }
  };
  for (const TFinding& f : findings) {
    if (f.kind == TFindingKind::NearGap) {
      const double gap = Distance(f.at.x, f.at.y, f.to.x, f.to.y) * strokes.Scale();
      const double radius =
          std::clamp(gap / strokes.MarkScale() / 2 + kMarkArm, kRingRadius, kMostRingRadius);
      ring(TInk::GapRing, {(f.at.x + f.to.x) / 2, (f.at.y + f.to.y) / 2}, radius);
    } else if (f.kind == TFindingKind::Fork) {
      for (const TFork& fork : f.forks) ring(TInk::ForkRing, fork.at, kRingRadius);
    }
  }
  return marks;
}

// A mark's corners in the picture's pixels, in order round it.
std::vector<TPoint> MarkCorners(const TMark& mark, const TStrokeList& strokes) {
  const double x = strokes.PixelX(mark.at.x), y = strokes.PixelY(mark.at.y);
  const double a = kMarkArm * strokes.MarkScale();
  switch (mark.shape) {
    case TMarkShape::Square:
      return {{x - a, y - a}, {x + a, y - a}, {x + a, y + a}, {x - a, y + a}};
    case TMarkShape::Diamond: {
      const double d = a * 1.4;  // a diamond as wide as the square looks as large
      return {{x, y - d}, {x + d, y}, {x, y + d}, {x - d, y}};
    }
    case TMarkShape::Ring:
      break;
  }
  // Chords of about three pixels, as an arc is drawn.
  const double r = mark.radius * strokes.MarkScale();
  const int chords = std::max(12, static_cast<int>(std::ceil(2 * std::numbers::pi * r / 3)));
  std::vector<TPoint> corners;
  corners.reserve(static_cast<std::size_t>(chords));
  for (int i = 0; i < chords; ++i) {
    const double t = 2 * std::numbers::pi * i / chords;
    corners.push_back({x + r * std::cos(t), y + r * std::sin(t)});
  }
  return corners;
}

// The marks over everything else, each on a light outline of its own, so that they stand out
// on the grey of a million pieces as on bare paper. Every outline goes first: no mark's outline
// hides part of a mark beside it. The windows paint flat ends, so an outline's edge reaches past
// the mark's corner by as much light as it leaves on either side, and no farther: a longer one
// would cut into the last dash beside the end's tip. The curve's own two marks are always drawn;
// a ring, of which there may be one at every fork, adds only pixels its ink has not painted.
void DrawMarks(std::span<const TMark> marks, TStrokeList& strokes) {
  const auto add = [&strokes](const TMark& mark, TInk ink, TPoint p, TPoint q) {
    if (mark.shape == TMarkShape::Ring) {
      strokes.Add(ink, p.x, p.y, q.x, q.y);
    } else {
      strokes.AddMark(ink, p.x, p.y, q.x, q.y);
    }
  };
  for (const TMark& mark : marks) {
    const double reach = (InkWidth(TInk::Outline) - InkWidth(mark.ink)) / 2 * strokes.MarkScale();
    const std::vector<TPoint> c = MarkCorners(mark, strokes);
    for (std::size_t i = 0; i < c.size(); ++i) {
      const TPoint& p = c[i];
      const TPoint& q = c[(i + 1) % c.size()];
      const double length = std::hypot(q.x - p.x, q.y - p.y);
      const double ux = (q.x - p.x) / length * reach, uy = (q.y - p.y) / length * reach;
      add(mark, TInk::Outline, {p.x - ux, p.y - uy}, {q.x + ux, q.y + uy});
    }
  }
  for (const TMark& mark : marks) {
    const std::vector<TPoint> c = MarkCorners(mark, strokes);
    for (std::size_t i = 0; i < c.size(); ++i) add(mark, mark.ink, c[i], c[(i + 1) % c.size()]);
  }
}

}  // namespace

TPreviewDivision DividePreview(const TWalk& walk, const TJGdata& jg, int pn, double length,
                               const TDialogValues& shown, const TDivisionBudget& budget,
                               const std::function<void(const TDashPiece&)>& onPiece) {
  TPreviewDivision p;
  const TOkCheck check = CheckOk(shown, pn, length);
  if (!check.Accepted()) {
    p.refusal = check.refusal;
    return p;
  }
  const double offset = BothEndsOffset(length, check.pattern, shown.BothEnds);
  bool any = false;
  TDashPiece last;
  const auto count = [&](const TDashPiece& piece) {
    ++(piece.dot ? p.dots : p.solids);
    any = true;
    last = piece;
    if (onPiece) onPiece(piece);
  };
  // The pieces are counted and drawn as the division makes them: a list of a long curve's dash
  // points would cost the pane more than the whole selection's store.
  TDashPieces<decltype(count)> pieces(shown.BothEnds, count);
  const TDivisionEnd end = DivideWalkInto(walk, jg, check.pattern, offset, pieces, &budget);
  pieces.End(end.end, end.overBudget);
  p.partial = end.overBudget;
  if (!p.partial && any && SamePoint(last.x2, last.y2, walk.end.x, walk.end.y, kSamePoint)) {
    p.end = last.dot ? TCurveEnd::Dot : TCurveEnd::Solid;
  }
  return p;
}

std::u16string PreviewSummary(const TPreviewDivision& division) {
  if (!division.refusal.empty()) return division.refusal;
  std::u16string line =
      u"実線 " + IntToText(division.solids) + u" 本、点 " + IntToText(division.dots) + u" 個";
  if (division.partial) return line + u"まで（多すぎるため途中まで表示）";
  static constexpr std::u16string_view kEnds[] = {u"実線", u"点", u"空白"};
  return line + u"、終わりは" + std::u16string(kEnds[static_cast<int>(division.end)]);
}

TPreviewView FitView(const TWalk& walk, const TJGdata& jg, TPixelBox box,
                     std::span<const TFinding> findings) {
  TExtent extent;
  if (!walk.steps.empty()) {
    extent.Add(walk.start.x, walk.start.y);
    TPoint at = walk.start;
    for (const TWalkStep& step : walk.steps) {
      extent.Add(step.end.x, step.end.y);
      if (step.t1 != kT1Line) {
        const TJwwEntArc& arc = jg.EntArc[static_cast<std::size_t>(step.n)];
        const TParameterRange range = WalkedRange(arc, step, at);
        AddArc(extent, arc, range.from, range.sweep);
      }
      at = step.end;
    }
    // What goes with the selection and is not redrawn is part of what the user must see; and
    // of the element that does not join, enough to see which way it goes, where a whole long
    // one would shrink the curve.
    const TWalkStep& first = walk.steps.front();
    const double size = std::max(extent.maxX - extent.minX, extent.maxY - extent.minY);
    for (const TFinding& f : findings) {
      if (f.kind == TFindingKind::StartInside) {
        extent.Add(f.to.x, f.to.y);
        if (first.t1 != kT1Line) {
          const TJwwEntArc& arc = jg.EntArc[static_cast<std::size_t>(first.n)];
          const TParameterRange range = RangeBetween(arc, f.to, f.at, first.t2 == 0);
          AddArc(extent, arc, range.from, range.sweep);
        }
      } else if ((f.kind == TFindingKind::OtherAttributes || f.kind == TFindingKind::NearGap) &&
                 f.element.n >= 0) {
        const TPoint far = OtherEnd(jg, f.element, f.to);
        const double length = Distance(f.to.x, f.to.y, far.x, far.y);
        const double share = length > 0 ? std::min(1.0, kForeignShare * size / length) : 0;
        extent.Add(f.to.x + (far.x - f.to.x) * share, f.to.y + (far.y - f.to.y) * share);
      }
    }
  } else {
    const int lines = std::min<int>(jg.EntLineN, static_cast<int>(jg.EntLine.size()));
    for (int i = 0; i < lines; ++i) {
      const TJwwEntLine& l = jg.EntLine[static_cast<std::size_t>(i)];
      extent.Add(l.x1, l.y1);
      extent.Add(l.x2, l.y2);
    }
    ForEachArc(jg, {}, [&extent](const TJwwEntArc& arc) {
      AddArc(extent, arc, arc.sa * std::numbers::pi / 180, SweepOf(arc));
    });
  }
  TPreviewView view;
  if (extent.empty) return view;
  view.cx = (extent.minX + extent.maxX) / 2;
  view.cy = (extent.minY + extent.maxY) / 2;
  view.scale = FittedScale(extent, box);
  view.fitted = view.scale;
  return view;
}

double FittedScale(const TExtent& extent, TPixelBox box) {
  if (extent.empty) return 1;
  const double margin = kMarginShare * std::min(box.width, box.height);
  const double w = extent.maxX - extent.minX, h = extent.maxY - extent.minY;
  const double room = std::max(box.width - 2 * margin, 1.0);
  const double roomY = std::max(box.height - 2 * margin, 1.0);
  double scale = 0;
  if (w > 0) scale = room / w;
  if (h > 0) scale = scale > 0 ? std::min(scale, roomY / h) : roomY / h;
  return scale > 0 && std::isfinite(scale) ? scale : 1;
}

TPoint ViewPixel(const TPreviewView& view, TPixelBox box, TPoint world) {
  return {box.width / 2.0 + view.dx + (world.x - view.cx) * view.scale,
          box.height / 2.0 + view.dy - (world.y - view.cy) * view.scale};
}

TPoint ViewWorld(const TPreviewView& view, TPixelBox box, TPoint pixel) {
  return {view.cx + (pixel.x - box.width / 2.0 - view.dx) / view.scale,
          view.cy - (pixel.y - box.height / 2.0 - view.dy) / view.scale};
}

TPreviewView ZoomedView(const TPreviewView& view, double factor, double px, double py,
                        TPixelBox box) {
  if (!(factor > 0) || !std::isfinite(factor) || !(view.scale > 0)) return view;
  const double fitted = view.fitted > 0 ? view.fitted : view.scale;
  TPreviewView zoomed = view;
  zoomed.scale = std::clamp(view.scale * factor, fitted / kZoomOutBound, fitted * kZoomInBound);
  // Pixel offsets from the pointer grow or shrink with the scale; the pointer's own stays.
  const double f = zoomed.scale / view.scale;
  const double qx = px - box.width / 2.0, qy = py - box.height / 2.0;
  zoomed.dx = qx + (view.dx - qx) * f;
  zoomed.dy = qy + (view.dy - qy) * f;
  return zoomed;
}

TPreviewView PannedView(const TPreviewView& view, double dx, double dy) {
  TPreviewView panned = view;
  if (std::isfinite(dx) && std::isfinite(dy)) {
    panned.dx += dx;
    panned.dy += dy;
  }
  return panned;
}

TColour InkColour(TInk ink) {
  switch (ink) {
    case TInk::Other:
      return {205, 205, 205};
    case TInk::Curve:
      return {150, 190, 235};
    case TInk::Dash:
    case TInk::Dot:
      return {0, 0, 0};
    case TInk::FineDash:
      return {115, 115, 115};
    case TInk::Start:
      return {0, 150, 0};
    case TInk::End:
      return {210, 0, 0};
    case TInk::Outline:
      return {255, 255, 255};
    case TInk::Foreign:
    case TInk::GapRing:
      return {205, 0, 205};
    case TInk::Branch:
    case TInk::ForkRing:
      return {245, 145, 0};
    case TInk::Lost:
      return {235, 60, 60};
    case TInk::Growth:
      return {0, 170, 170};
  }
  return {};
}

double InkWidth(TInk ink) {
  switch (ink) {
    case TInk::Other:
      return 1;
    case TInk::Curve:
    case TInk::Foreign:
    case TInk::Branch:
    case TInk::Lost:
      return 3;
    case TInk::Growth:
      return 5;  // under the curve's ink, and wider, so that it shows on both sides of it
    case TInk::Dash:
    case TInk::FineDash:
    case TInk::Start:
    case TInk::End:
    case TInk::GapRing:
    case TInk::ForkRing:
      return 1.5;
    case TInk::Dot:
      return 3.5;
    case TInk::Outline:
      return 3.5;  // a mark's width and a pixel of light on either side
  }
  return 1;
}

TPreviewPicture DrawPreview(const TWalk& walk, const TJGdata& jg,
                            std::span<const TFinding> findings, const TPieceSource& pieces,
                            const TPreviewView& view, TPixelBox box, const TDrawControl& control) {
  TPreviewPicture picture;
  if (box.width <= 0 || box.height <= 0 || !(view.scale > 0)) {
    picture.division = pieces([](const TDashPiece&) {});
  } else {
    TStrokeList strokes(view, box);
    TDrawCheck check(control);
    DrawSelection(walk, jg, strokes, check);
    if (!walk.steps.empty()) DrawFindingElements(walk, jg, findings, strokes, check);
    DrawCurve(walk, jg, strokes, check);
    if (!walk.steps.empty()) DrawGrowth(walk, jg, findings, strokes, check);
    if (!check.WasStopped()) {
      TDashStrokes dashes(strokes, check);
      picture.division = pieces([&dashes](const TDashPiece& piece) { dashes.Piece(piece); });
      dashes.Flush();
    }
    // The rings first: the curve's own marks stay whole over them.
    std::vector<TMark> marks = FindingMarks(findings, strokes);
    for (const TMark& mark : CurveMarks(walk)) marks.push_back(mark);
    DrawMarks(marks, strokes);
    picture.strokes = strokes.Take();
    picture.abandoned = check.WasStopped();
  }
  if (control.stop != nullptr && control.stop->load()) picture.abandoned = true;
  return picture;
}

TPreviewPicture DrawPreview(const TWalk& walk, const TJGdata& jg,
                            std::span<const TFinding> findings, int pn, double length,
                            const TDialogValues& shown, const TPreviewView& view, TPixelBox box,
                            const TDrawControl& control, const TDivisionBudget& budget) {
  TDivisionBudget bounded = budget;
  if (bounded.stop == nullptr) bounded.stop = control.stop;
  return DrawPreview(
      walk, jg, findings,
      [&](const TPieceVisitor& onPiece) {
        return DividePreview(walk, jg, pn, length, shown, bounded, onPiece);
      },
      view, box, control);
}

void TKeptPieces::Add(const TDashPiece& piece) {
  if (!whole_) return;
  if (offsets_.size() == kMostPieces) {
    LetGo();
    return;
  }
  if (offsets_.size() % kPiecesPerAnchor == 0) anchors_.push_back({piece.x1, piece.y1});
  const TAnchor& anchor = anchors_.back();
  TOffsets offsets;
  float* out[] = {&offsets.x1, &offsets.y1, &offsets.x2, &offsets.y2};
  const double in[] = {piece.x1 - anchor.x, piece.y1 - anchor.y, piece.x2 - anchor.x,
                       piece.y2 - anchor.y};
  // Far beyond a float's range, or no number: such a drawing is divided for each picture.
  constexpr double kFloatRoom = 1e30;
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(in[i]) < kFloatRoom)) {
      LetGo();
      return;
    }
    *out[i] = static_cast<float>(in[i]);
    rounding_ = std::max(rounding_, std::fabs(in[i] - static_cast<double>(*out[i])));
  }
  offsets_.push_back(offsets);
  dots_.push_back(piece.dot);
}

void TKeptPieces::Close() {
  anchors_.shrink_to_fit();
  offsets_.shrink_to_fit();
  dots_.shrink_to_fit();
}

void TKeptPieces::LetGo() {
  whole_ = false;
  anchors_ = {};
  offsets_ = {};
  dots_ = {};
}

bool TKeptPieces::FineAt(double scale) const {
  constexpr double kMostRounding = 1.0 / 64;  // pixels
  return whole_ && rounding_ * scale <= kMostRounding;
}

void TKeptPieces::Visit(const TPieceVisitor& onPiece) const {
  for (std::size_t i = 0; i < offsets_.size(); ++i) {
    const TAnchor& anchor = anchors_[i / kPiecesPerAnchor];
    const TOffsets& o = offsets_[i];
    onPiece(TDashPiece{anchor.x + o.x1, anchor.y + o.y1, anchor.x + o.x2, anchor.y + o.y2,
                       static_cast<bool>(dots_[i])});
  }
}
