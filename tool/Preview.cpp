// The preview pane's model: OK's check and pieces for what the dialog shows, the view that fits
// the curve, and the strokes of one picture, merged where they fall within a pixel.
#include "tool/Preview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/MyFunc.h"

namespace {

constexpr double kMarginShare = 0.08;  // of the picture's smaller side, round the fitted curve
constexpr double kFineRun = 2;         // pixels a stretch of fine pieces runs before a new stroke
constexpr double kArcStepPixels = 3;   // an arc is drawn as chords about this long on the screen
constexpr int kMostArcChords = 720;
constexpr float kMarkArm = 4.5F;  // half the size of the start and end marks, in pixels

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

// The strokes of one picture, with what lies wholly off it left out.
class TStrokeList {
 public:
  TStrokeList(const TPreviewView& view, TPixelBox box) : view_(view), box_(box) {}

  double PixelX(double x) const { return box_.width / 2.0 + (x - view_.cx) * view_.scale; }
  double PixelY(double y) const { return box_.height / 2.0 - (y - view_.cy) * view_.scale; }
  double Scale() const { return view_.scale; }
  double MarkScale() const { return box_.scale > 0 ? box_.scale : 1; }

  void Add(TInk ink, double x1, double y1, double x2, double y2) {
    constexpr double kSlack = 2;
    if (std::max(x1, x2) < -kSlack || std::min(x1, x2) > box_.width + kSlack ||
        std::max(y1, y2) < -kSlack || std::min(y1, y2) > box_.height + kSlack) {
      return;
    }
    strokes_.push_back(TStroke{ink, static_cast<float>(x1), static_cast<float>(y1),
                               static_cast<float>(x2), static_cast<float>(y2)});
  }
  std::vector<TStroke> Take() { return std::move(strokes_); }

 private:
  TPreviewView view_;
  TPixelBox box_;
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
    if (std::hypot(curX_ - lastX_, curY_ - lastY_) >= 1) Emit();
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
// long on the screen, into `path` (which is already at the first point).
void ArcInto(TPath& path, const TStrokeList& strokes, const TJwwEntArc& arc, double from,
             double sweep) {
  const double screen = std::fabs(sweep) * arc.cr * std::max(arc.he, 1.0) * strokes.Scale();
  const int chords =
      std::clamp(static_cast<int>(std::ceil(screen / kArcStepPixels)), 1, kMostArcChords);
  for (int i = 1; i <= chords; ++i) {
    const TPoint p =
        PointOnEllipse({arc.cx, arc.cy}, arc.cr, arc.he, arc.ka, from + sweep * i / chords);
    path.LineTo(strokes.PixelX(p.x), strokes.PixelY(p.y));
  }
}

// A stretch of an arc's ellipse by its parameter, in radians: from `from` over `sweep`, which
// is negative where the stretch runs clockwise.
struct TParameterRange {
  double from = 0, sweep = 0;
};

// The parameter range the walk covers on an arc, from `entered` to its far end.
TParameterRange WalkedRange(const TJwwEntArc& arc, const TWalkStep& step, TPoint entered) {
  TParameterRange range;
  range.from = EllipseParameter(entered, arc.cx, arc.cy, arc.he, arc.ka);
  const double to = EllipseParameter(step.end, arc.cx, arc.cy, arc.he, arc.ka);
  constexpr double kTurn = 2 * std::numbers::pi;
  range.sweep = to - range.from;
  if (step.t2 == 0) {
    while (range.sweep < 0) range.sweep += kTurn;
  } else {
    while (range.sweep > 0) range.sweep -= kTurn;
  }
  return range;
}

// The selection without the curve's own elements, which the curve draws.
void DrawSelection(const TWalk& walk, const TJGdata& jg, TStrokeList& strokes, TPixelBox box) {
  const TWalkedElements curve = WalkedElements(walk, jg);
  // Elements within one pixel are one dot for that pixel, however many fall there.
  std::vector<bool> dotted(static_cast<std::size_t>(std::max(box.width, 0)) *
                           static_cast<std::size_t>(std::max(box.height, 0)));
  const auto dot = [&](double x, double y) {
    if (!(x >= 0 && y >= 0 && x < box.width && y < box.height)) return;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width) +
                           static_cast<std::size_t>(x);
    if (dotted[at]) return;
    dotted[at] = true;
    strokes.Add(TInk::Other, x, y, x, y);
  };
  const int lines = std::min<int>(jg.EntLineN, static_cast<int>(jg.EntLine.size()));
  for (int i = 0; i < lines; ++i) {
    if (curve.Has(0, i)) continue;
    const TJwwEntLine& l = jg.EntLine[static_cast<std::size_t>(i)];
    const double x1 = strokes.PixelX(l.x1), y1 = strokes.PixelY(l.y1);
    const double x2 = strokes.PixelX(l.x2), y2 = strokes.PixelY(l.y2);
    if (std::hypot(x2 - x1, y2 - y1) < 1) {
      dot(x1, y1);
    } else {
      strokes.Add(TInk::Other, x1, y1, x2, y2);
    }
  }
  TPath path(strokes, TInk::Other);
  ForEachArc(jg, curve.arcs, [&](const TJwwEntArc& arc) {
    if (arc.cr * std::max(arc.he, 1.0) * strokes.Scale() < 1) {
      dot(strokes.PixelX(arc.cx), strokes.PixelY(arc.cy));
      return;
    }
    const double from = arc.sa * std::numbers::pi / 180;
    const TPoint p = PointOnEllipse({arc.cx, arc.cy}, arc.cr, arc.he, arc.ka, from);
    path.MoveTo(strokes.PixelX(p.x), strokes.PixelY(p.y));
    ArcInto(path, strokes, arc, from, SweepOf(arc));
    path.End();
  });
}

void DrawCurve(const TWalk& walk, const TJGdata& jg, TStrokeList& strokes) {
  if (walk.steps.empty()) return;
  TPath path(strokes, TInk::Curve);
  TPoint at = walk.start;
  path.MoveTo(strokes.PixelX(at.x), strokes.PixelY(at.y));
  for (const TWalkStep& step : walk.steps) {
    if (step.t1 == 0) {
      path.LineTo(strokes.PixelX(step.end.x), strokes.PixelY(step.end.y));
    } else {
      const TJwwEntArc& arc = jg.EntArc[static_cast<std::size_t>(step.n)];
      const TParameterRange range = WalkedRange(arc, step, at);
      ArcInto(path, strokes, arc, range.from, range.sweep);
    }
    at = step.end;
  }
  path.End();
}

// The pieces in order. Where pieces and the gaps between them are finer than a pixel, the
// stretch is one lighter stroke every kFineRun pixels, so that it does not read as solid.
void DrawDashes(const TPreviewDivision& division, TStrokeList& strokes) {
  bool open = false, fine = false, dot = false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  const auto flush = [&] {
    if (!open) return;
    strokes.Add(fine ? TInk::FineDash : dot ? TInk::Dot : TInk::Dash, sx, sy, ex, ey);
    open = false;
  };
  for (const TDashPiece& piece : division.pieces) {
    const double ax = strokes.PixelX(piece.x1), ay = strokes.PixelY(piece.y1);
    const double bx = strokes.PixelX(piece.x2), by = strokes.PixelY(piece.y2);
    const bool small = std::hypot(bx - ax, by - ay) < 1;
    if (open && small && std::hypot(ax - ex, ay - ey) < 1) {
      ex = bx;
      ey = by;
      fine = true;
      if (std::hypot(ex - sx, ey - sy) >= kFineRun) {
        flush();
        open = true;
        sx = ex;
        sy = ey;
      }
      continue;
    }
    flush();
    if (small) {
      open = true;
      fine = false;
      dot = piece.dot;
      sx = ax;
      sy = ay;
      ex = bx;
      ey = by;
    } else {
      strokes.Add(TInk::Dash, ax, ay, bx, by);
    }
  }
  flush();
}

// The start as a square round it and the end as a diamond, hollow, so that the dash or dot on
// the point itself still shows.
void DrawMarks(const TWalk& walk, TStrokeList& strokes) {
  if (walk.steps.empty()) return;
  const double sx = strokes.PixelX(walk.start.x), sy = strokes.PixelY(walk.start.y);
  const double a = kMarkArm * strokes.MarkScale();
  strokes.Add(TInk::Start, sx - a, sy - a, sx + a, sy - a);
  strokes.Add(TInk::Start, sx + a, sy - a, sx + a, sy + a);
  strokes.Add(TInk::Start, sx + a, sy + a, sx - a, sy + a);
  strokes.Add(TInk::Start, sx - a, sy + a, sx - a, sy - a);
  const double ex = strokes.PixelX(walk.end.x), ey = strokes.PixelY(walk.end.y);
  const double d = a * 1.4;
  strokes.Add(TInk::End, ex, ey - d, ex + d, ey);
  strokes.Add(TInk::End, ex + d, ey, ex, ey + d);
  strokes.Add(TInk::End, ex, ey + d, ex - d, ey);
  strokes.Add(TInk::End, ex - d, ey, ex, ey - d);
}

}  // namespace

TPreviewDivision DividePreview(const TWalk& walk, const TJGdata& jg, int pn, double length,
                               const TDialogValues& shown, const TDivisionBudget& budget) {
  TPreviewDivision p;
  const TOkCheck check = CheckOk(shown, pn, length);
  if (!check.Accepted()) {
    p.refusal = check.refusal;
    return p;
  }
  const double offset = BothEndsOffset(length, check.pattern, shown.BothEnds);
  const TDashes dashes = DivideWalk(walk, jg, check.pattern, offset, &budget);
  p.partial = dashes.overBudget;
  VisitDashPieces(dashes, shown.BothEnds, [&p](const TDashPiece& piece) {
    p.pieces.push_back(piece);
    ++(piece.dot ? p.dots : p.solids);
  });
  if (!p.partial && !p.pieces.empty() &&
      SamePoint(p.pieces.back().x2, p.pieces.back().y2, walk.end.x, walk.end.y, kSamePoint)) {
    p.end = p.pieces.back().dot ? TCurveEnd::Dot : TCurveEnd::Solid;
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

TPreviewView FitView(const TWalk& walk, const TJGdata& jg, TPixelBox box) {
  TExtent extent;
  if (!walk.steps.empty()) {
    extent.Add(walk.start.x, walk.start.y);
    TPoint at = walk.start;
    for (const TWalkStep& step : walk.steps) {
      extent.Add(step.end.x, step.end.y);
      if (step.t1 != 0) {
        const TJwwEntArc& arc = jg.EntArc[static_cast<std::size_t>(step.n)];
        const TParameterRange range = WalkedRange(arc, step, at);
        AddArc(extent, arc, range.from, range.sweep);
      }
      at = step.end;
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
  const double margin = kMarginShare * std::min(box.width, box.height);
  const double w = extent.maxX - extent.minX, h = extent.maxY - extent.minY;
  const double room = std::max(box.width - 2 * margin, 1.0);
  const double roomY = std::max(box.height - 2 * margin, 1.0);
  double scale = 0;
  if (w > 0) scale = room / w;
  if (h > 0) scale = scale > 0 ? std::min(scale, roomY / h) : roomY / h;
  if (scale > 0 && std::isfinite(scale)) view.scale = scale;
  return view;
}

TPreviewView ZoomedView(const TPreviewView& view, double factor, double px, double py,
                        TPixelBox box) {
  if (!(factor > 0) || !std::isfinite(factor)) return view;
  const double wx = view.cx + (px - box.width / 2.0) / view.scale;
  const double wy = view.cy - (py - box.height / 2.0) / view.scale;
  TPreviewView zoomed = view;
  zoomed.scale = view.scale * factor;
  zoomed.cx = wx - (px - box.width / 2.0) / zoomed.scale;
  zoomed.cy = wy + (py - box.height / 2.0) / zoomed.scale;
  return zoomed;
}

TPreviewView PannedView(const TPreviewView& view, double dx, double dy) {
  TPreviewView panned = view;
  panned.cx -= dx / view.scale;
  panned.cy += dy / view.scale;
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
  }
  return {};
}

double InkWidth(TInk ink) {
  switch (ink) {
    case TInk::Other:
      return 1;
    case TInk::Curve:
      return 3;
    case TInk::Dash:
    case TInk::FineDash:
    case TInk::Start:
    case TInk::End:
      return 1.5;
    case TInk::Dot:
      return 3.5;
  }
  return 1;
}

std::vector<TStroke> DrawPreview(const TWalk& walk, const TJGdata& jg,
                                 const TPreviewDivision& division, const TPreviewView& view,
                                 TPixelBox box) {
  TStrokeList strokes(view, box);
  if (box.width <= 0 || box.height <= 0 || !(view.scale > 0)) return {};
  DrawSelection(walk, jg, strokes, box);
  DrawCurve(walk, jg, strokes);
  DrawMarks(walk, strokes);
  DrawDashes(division, strokes);
  return strokes.Take();
}
