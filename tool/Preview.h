// What the preview pane shows: the user's own curve with the dashes that OK would write for what
// the dialog shows now, as strokes in the pane's pixels. Plain data without a toolkit; both
// windows only paint the strokes and the summary they are given.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tool/Dashes.h"
#include "tool/Findings.h"
#include "tool/Form1Layout.h"

// ---- The division the pane shows ------------------------------------------------------------

// How much one update may compute, whatever the drawing: the dash points and the ellipse steps.
inline constexpr TDivisionBudget kPreviewBudget{2'000'000, 40'000'000};

enum class TCurveEnd { Solid, Dot, Blank };

// What the summary says of OK's division for what the dialog shows: OK's refusal, or how many
// pieces there are and how the curve ends. The pieces themselves are not kept: a picture
// divides the curve again as it draws, so that the pane holds no more than its pixels.
struct TPreviewDivision {
  std::u16string refusal;  // OK's own message where OK would refuse the row
  int solids = 0, dots = 0;
  TCurveEnd end = TCurveEnd::Blank;
  bool partial = false;  // the budget ran out: the pieces cover only the start of the curve
};

using TPieceVisitor = std::function<void(const TDashPiece&)>;

// OK's check and division for `shown`, each piece handed to `onPiece` in the order OK writes
// them. `pn` and `length` are the run's, which OK checks against.
TPreviewDivision DividePreview(const TWalk& walk, const TJGdata& jg, int pn, double length,
                               const TDialogValues& shown,
                               const TDivisionBudget& budget = kPreviewBudget,
                               const TPieceVisitor& onPiece = {});

// OK's pieces kept between the pictures of one division, while they are few, in less than half
// their size: float offsets from an anchor every few pieces. A view that would show the
// offsets' rounding divides again instead.
class TKeptPieces {
 public:
  // Room for this many pieces; past it the pieces are let go of.
  static constexpr std::size_t kMostPieces = std::size_t{1} << 19;

  void Add(const TDashPiece& piece);
  // Done adding: the room left over goes.
  void Close();
  bool Whole() const { return whole_; }
  // Whether the offsets' rounding stays well within a pixel at `scale` pixels a millimetre.
  bool FineAt(double scale) const;
  void Visit(const TPieceVisitor& onPiece) const;

 private:
  static constexpr std::size_t kPiecesPerAnchor = 64;
  struct TAnchor {
    double x = 0, y = 0;
  };
  struct TOffsets {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  void LetGo();
  std::vector<TAnchor> anchors_;
  std::vector<TOffsets> offsets_;
  std::vector<bool> dots_;
  double rounding_ = 0;  // the most an offset's float is off, in millimetres
  bool whole_ = true;
};

// The one line under the picture: the refusal, or how many solid pieces and dots there are and
// how the curve ends.
std::u16string PreviewSummary(const TPreviewDivision& division);

// ---- The view -----------------------------------------------------------------------------------

// The picture's size in the window's pixels, `scale` of them to a layout pixel: the marks are
// drawn that much larger.
struct TPixelBox {
  int width = 0, height = 0;
  double scale = 1;
  friend bool operator==(const TPixelBox&, const TPixelBox&) = default;
};

// The drawing's millimetres (y up) to the picture's pixels (y down): `scale` pixels a
// millimetre, the world point (cx, cy) at (dx, dy) pixels from the picture's centre. The point
// stays the one the view was fitted round and the zoom moves the offset instead: an offset in
// pixels scales back exactly, where a world centre far out loses the digits that bring it back.
struct TPreviewView {
  double scale = 1;
  double cx = 0, cy = 0;
  double dx = 0, dy = 0;
  double fitted = 1;  // the scale it was fitted at, which bounds the zoom
};

// How far the zoom goes from the fitted scale. In, deep enough to part two joints a micrometre
// apart on a curve of a kilometre, and short of where doubles lose the picture; out, until the
// curve is a speck of a pixel: farther shows nothing more, and a view zoomed out round a pointer
// off the centre keeps fewer digits of the curve's place the farther it goes.
inline constexpr double kZoomInBound = 1099511627776.0;  // 2^40
inline constexpr double kZoomOutBound = 1048576.0;       // 2^20

// Where a world point falls in the picture, and which world point lies under a pixel.
TPoint ViewPixel(const TPreviewView& view, TPixelBox box, TPoint world);
TPoint ViewWorld(const TPreviewView& view, TPixelBox box, TPoint pixel);

// The curve, the part before its start that goes and the start of the element beyond its end
// that does not join, or the selection where there is no curve, with a margin all round.
TPreviewView FitView(const TWalk& walk, const TJGdata& jg, TPixelBox box,
                     std::span<const TFinding> findings = {});
// The pixels a millimetre that fit `extent` into `box` with FitView's margin; 1 for a point.
double FittedScale(const TExtent& extent, TPixelBox box);
// `factor` times as large, the world point under pixel (px, py) staying where it is; within
// the zoom's bounds.
TPreviewView ZoomedView(const TPreviewView& view, double factor, double px, double py,
                        TPixelBox box);
// Moved with the pointer by (dx, dy) pixels.
TPreviewView PannedView(const TPreviewView& view, double dx, double dy);

// ---- The picture --------------------------------------------------------------------------------

// What a stroke is of, which decides its colour: the selection's other lines and arcs, the
// curve's elements, a solid piece, a stretch where pieces and gaps are finer than a pixel, a
// dot, the start and the end of the curve, and the light outline under every mark; then what
// the findings mark: an element that does not join the far end, a way the walk left, the part
// of the first element before the start that goes, the growth of an element to the start, and
// the rings round a gap and a fork, in the colours of the element and the way they belong to.
enum class TInk {
  Other,
  Curve,
  Dash,
  FineDash,
  Dot,
  Start,
  End,
  Outline,
  Foreign,
  Branch,
  Lost,
  Growth,
  GapRing,
  ForkRing,
};
TColour InkColour(TInk ink);
// How wide an ink is drawn, in layout pixels (a window multiplies by its scale): the curve wider
// than its dashes, so that it shows on both sides of them and in every blank; a dot's diameter.
double InkWidth(TInk ink);

// A line from (x1, y1) to (x2, y2) in the picture's pixels; a dot where they are one point.
struct TStroke {
  TInk ink = TInk::Other;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// How a picture is made: the flag that says it is no longer wanted, read every kDrawCheckEvery
// lines, arcs, chords or pieces; and, for tests, a call at each of those points before the flag
// is read, which may hold the drawing there.
struct TDrawControl {
  const std::atomic<bool>* stop = nullptr;
  std::function<void()> checkPoint;
};
inline constexpr unsigned kDrawCheckEvery = 1024;

// One picture: its strokes in the order to paint them (the selection, the elements the findings
// name, the curve and an element's growth, the dashes, the marks' outlines and the marks) and
// what its summary says.
struct TPreviewPicture {
  TPreviewDivision division;
  std::vector<TStroke> strokes;
  bool abandoned = false;  // stopped at a check point: neither part is whole
};

// Where a picture's pieces come from: each handed to the visitor in OK's order, and the summary
// of the division returned.
using TPieceSource = std::function<TPreviewDivision(const TPieceVisitor& onPiece)>;

// The picture of `pieces` along the curve, with each of `findings` marked where it is, in `view`.
TPreviewPicture DrawPreview(const TWalk& walk, const TJGdata& jg,
                            std::span<const TFinding> findings, const TPieceSource& pieces,
                            const TPreviewView& view, TPixelBox box,
                            const TDrawControl& control = {});
// The picture of OK's pieces for `shown` along the curve, in `view`. Only what reaches the
// picture is drawn, and a stroke that would add no pixel its ink has not already painted is left
// out, so that the strokes are bounded by the picture's pixels at any zoom, whatever the
// drawing holds.
TPreviewPicture DrawPreview(const TWalk& walk, const TJGdata& jg,
                            std::span<const TFinding> findings, int pn, double length,
                            const TDialogValues& shown, const TPreviewView& view, TPixelBox box,
                            const TDrawControl& control = {},
                            const TDivisionBudget& budget = kPreviewBudget);
