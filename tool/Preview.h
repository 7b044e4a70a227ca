// What the preview pane shows: the user's own curve with the dashes that OK would write for what
// the dialog shows now, as strokes in the pane's pixels. Plain data without a toolkit; both
// windows only paint the strokes and the summary they are given.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/Form1Layout.h"
#include "tool/Unit1.h"

// ---- The division the pane shows ------------------------------------------------------------

// How much one update may compute, whatever the drawing: the dash points and the ellipse steps.
inline constexpr TDivisionBudget kPreviewBudget{2'000'000, 40'000'000};

enum class TCurveEnd { Solid, Dot, Blank };

// OK's check and its pieces for what the dialog shows, made once for each change of the values
// that bear on them; a change of view only draws them again.
struct TPreviewDivision {
  std::u16string refusal;          // OK's own message where OK would refuse the row
  std::vector<TDashPiece> pieces;  // as OK writes them, in order
  int solids = 0, dots = 0;
  TCurveEnd end = TCurveEnd::Blank;
  bool partial = false;  // the budget ran out: the pieces cover only the start of the curve
};

// `pn` and `length` are the run's, which OK checks against.
TPreviewDivision DividePreview(const TWalk& walk, const TJGdata& jg, int pn, double length,
                               const TDialogValues& shown,
                               const TDivisionBudget& budget = kPreviewBudget);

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
// millimetre, the world point (cx, cy) at the picture's centre.
struct TPreviewView {
  double scale = 1;
  double cx = 0, cy = 0;
};

// The curve, or the selection where there is no curve, with a margin all round.
TPreviewView FitView(const TWalk& walk, const TJGdata& jg, TPixelBox box);
// `factor` times as large, the world point under pixel (px, py) staying where it is.
TPreviewView ZoomedView(const TPreviewView& view, double factor, double px, double py,
                        TPixelBox box);
// Moved with the pointer by (dx, dy) pixels.
TPreviewView PannedView(const TPreviewView& view, double dx, double dy);

// ---- The picture --------------------------------------------------------------------------------

// What a stroke is of, which decides its colour: the selection's other lines and arcs, the
// curve's elements, a solid piece, a stretch where pieces and gaps are finer than a pixel, a
// dot, the start and the end of the curve.
enum class TInk { Other, Curve, Dash, FineDash, Dot, Start, End };
TColour InkColour(TInk ink);
// How wide an ink is drawn, in layout pixels (a window multiplies by its scale): the curve wider
// than its dashes, so that it shows on both sides of them and in every blank; a dot's diameter.
double InkWidth(TInk ink);

// A line from (x1, y1) to (x2, y2) in the picture's pixels; a dot where they are one point.
struct TStroke {
  TInk ink = TInk::Other;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The strokes in the order to paint them: the selection, the curve, the marks, the dashes.
// Whatever falls within one pixel is one stroke, so their number follows the picture's pixels,
// not the number of pieces.
std::vector<TStroke> DrawPreview(const TWalk& walk, const TJGdata& jg,
                                 const TPreviewDivision& division, const TPreviewView& view,
                                 TPixelBox box);
