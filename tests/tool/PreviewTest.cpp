// The preview pane as the user reads it: which pixels along a known curve are solid, dotted or
// blank for the division's worked examples, what a refused row shows, how many strokes a fine
// pattern makes, and how the view fits, zooms and pans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "tests/tool/RunSnippet.h"
#include "tool/Preview.h"

namespace {

constexpr TPixelBox kBox{300, 340};

// The strokes painted one over the other into a picture of inks, as a window paints them: a
// line covers the pixels it passes through, a dot its own pixel.
class TInkPicture {
 public:
  TInkPicture(const std::vector<TStroke>& strokes, TPixelBox box)
      : box_(box),
        inks_(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), kNone) {
    for (const TStroke& s : strokes) {
      const double length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
      const int samples = static_cast<int>(std::ceil(length * 4)) + 1;
      for (int i = 0; i <= samples; ++i) {
        const double t = samples == 0 ? 0 : static_cast<double>(i) / samples;
        Set(s.x1 + (s.x2 - s.x1) * t, s.y1 + (s.y2 - s.y1) * t, static_cast<int>(s.ink));
      }
    }
  }
  // The ink at a pixel, or -1 where nothing was painted.
  int At(double x, double y) const {
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= box_.width || py >= box_.height) return kNone;
    return inks_[Index(px, py)];
  }

 private:
  static constexpr int kNone = -1;
  void Set(double x, double y, int ink) {
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= box_.width || py >= box_.height) return;
    inks_[Index(px, py)] = ink;
  }
  std::size_t Index(int px, int py) const {
    return static_cast<std::size_t>(py) * static_cast<std::size_t>(box_.width) +
           static_cast<std::size_t>(px);
  }
  TPixelBox box_;
  std::vector<int> inks_;
};

// What the dialog shows with row 1 chosen and typed as `pitches`.
TDialogValues RowOne(const std::vector<std::u16string_view>& pitches, bool bothEnds) {
  TDialogValues shown;
  shown.ChosenRow = 1;
  shown.BothEnds = bothEnds;
  shown.Rows[1].CntIdx = static_cast<int>(pitches.size()) / 2 - 1;
  int k = 1;
  for (const std::u16string_view p : pitches)
    shown.Rows[1].PitchText[static_cast<std::size_t>(k++)] = p;
  return shown;
}

// A curve read from its snippet, the pane's division for `shown`, and its picture fitted.
struct Pane {
  TDashRun run;
  TPreviewDivision division;
  TPreviewView view;
  std::vector<TStroke> strokes;

  Pane(std::u16string_view snippet, const TDialogValues& shown,
       const TDivisionBudget& budget = kPreviewBudget) {
    LoadSnippet(run, snippet);
    MeasureFromPoint1(run);
    division = DividePreview(run.Walk(), *run.JG, run.pn, run.LenA, shown, budget);
    view = FitView(run.Walk(), *run.JG, kBox);
    strokes = DrawPreview(run.Walk(), *run.JG, division, view, kBox);
  }
  // The ink shown at a point of the drawing.
  int InkAt(double x, double y) const {
    const TInkPicture picture(strokes, kBox);
    return picture.At(kBox.width / 2.0 + (x - view.cx) * view.scale,
                      kBox.height / 2.0 - (y - view.cy) * view.scale);
  }
};

constexpr int kDash = static_cast<int>(TInk::Dash);
constexpr int kDot = static_cast<int>(TInk::Dot);
constexpr int kCurve = static_cast<int>(TInk::Curve);

struct PixelCase {
  const char* name;
  std::u16string_view snippet;
  std::vector<std::u16string_view> pitches;
  bool bothEnds;
  // Points of the drawing and the ink the pane shows there.
  std::vector<std::array<double, 3>> inks;  // x, y, ink
  std::u16string summary;
};

const std::vector<PixelCase> kPixelCases = {
    {"Length12",
     u"hp1 0 0\n0 0 12 0\n",
     {u"3", u"2"},
     false,
     {{1.5, 0, kDash}, {4, 0, kCurve}, {6.5, 0, kDash}, {9, 0, kCurve}, {11, 0, kDash}},
     u"実線 3 本、点 0 個、終わりは実線"},
    {"Length10EndsInADot",
     u"hp1 0 0\n0 0 10 0\n",
     {u"3", u"2"},
     false,
     {{1.5, 0, kDash}, {4, 0, kCurve}, {6.5, 0, kDash}, {9, 0, kCurve}, {10, 0, kDot}},
     u"実線 2 本、点 1 個、終わりは点"},
    {"ZeroSolidsAreDots",
     u"hp1 0 0\n0 0 5 0\n",
     {u"0", u"2"},
     false,
     {{0, 0, kDot}, {1, 0, kCurve}, {2, 0, kDot}, {3, 0, kCurve}, {4, 0, kDot}, {4.7, 0, kCurve}},
     u"実線 0 本、点 3 個、終わりは空白"},
    {"BothEndsShiftsThePattern",
     u"hp1 0 0\n0 0 12 0\n",
     {u"3", u"2"},
     true,
     {{3.5, 0, kDash}, {5, 0, kCurve}, {7.5, 0, kDash}, {10, 0, kCurve}, {11.7, 0, kDash}},
     u"実線 3 本、点 0 個、終わりは実線"},
    {"SolidTurnsTheCorner",
     u"hp1 0 0\n0 0 2 0\n2 0 2 10\n",
     {u"3", u"2"},
     true,
     {{1, 0, kDash},
      {2, 1, kDash},
      {2, 3, kCurve},
      {2, 5.5, kDash},
      {2, 8, kCurve},
      {2, 9.6, kDash}},
     u"実線 4 本、点 0 個、終わりは実線"},
};

TEST(Preview, SolidRunsFallOnThePixelsOkWrites) {
  for (const PixelCase& c : kPixelCases) {
    SCOPED_TRACE(c.name);
    const Pane pane(c.snippet, RowOne(c.pitches, c.bothEnds));
    for (const std::array<double, 3>& at : c.inks) {
      EXPECT_EQ(pane.InkAt(at[0], at[1]), static_cast<int>(at[2])) << at[0] << ", " << at[1];
    }
    EXPECT_EQ(PreviewSummary(pane.division), c.summary);
  }
}

// The lines and dots of the answer OK writes for the same curve and row, read back as numbers.
std::vector<TDashPiece> AnswerPieces(std::u16string_view snippet, const TDialogValues& shown) {
  TempFolder folder;
  TDashRun run;
  LoadSnippet(run, snippet);
  MeasureFromPoint1(run);
  run.ExeDir = folder.Dir();
  EXPECT_TRUE(run.Button1Click(shown));
  run.RunGaibuProc();
  std::vector<TDashPiece> pieces;
  for (const std::u16string& line : AnswerLines(folder)) {
    const bool dot = line.starts_with(u"pt ");
    if (!dot && (line.empty() || !(line[0] == u'-' || (line[0] >= u'0' && line[0] <= u'9')))) {
      continue;  // "hd" and the attribute lines
    }
    std::vector<double> v;
    std::size_t at = dot ? 3 : 0;
    while (at <= line.size()) {
      const std::size_t end = std::min(line.find(u' ', at), line.size());
      v.push_back(StrToFloatZ(line.substr(at, end - at)));
      at = end + 1;
    }
    pieces.push_back(dot ? TDashPiece{v.at(0), v.at(1), v.at(0), v.at(1), true}
                         : TDashPiece{v.at(0), v.at(1), v.at(2), v.at(3), false});
  }
  return pieces;
}

struct PieceCase {
  const char* name;
  std::u16string_view snippet;
  std::vector<std::u16string_view> pitches;
  bool bothEnds;
};

const PieceCase kPieceCases[] = {
    {"LastSolidStretched", u"hp1 0 0\n0 0 13 0\n", {u"1", u"4"}, true},
    {"EndDotAdded", u"hp1 0 0\n0 0 5 0\n", {u"0", u"2"}, true},
    {"SolidTurnsTheCorner", u"hp1 0 0\n0 0 2 0\n2 0 2 10\n", {u"3", u"2"}, true},
    {"ArcEnteredAtItsEnd", u"hp1 -10 0\nci 0 0 10 0 180 1 0\n", {u"3", u"2"}, false},
    {"TiltedEllipse", u"hp1 8.66 5\nci 0 0 10 0 200 0.5 30\n", {u"2", u"1", u"0", u"1"}, true},
};

// The pieces are OK's own: the same lines and dots as the answer, in the same order.
TEST(Preview, PiecesAreWhatOkWrites) {
  for (const PieceCase& c : kPieceCases) {
    SCOPED_TRACE(c.name);
    const TDialogValues shown = RowOne(c.pitches, c.bothEnds);
    const Pane pane(c.snippet, shown);
    const std::vector<TDashPiece> answer = AnswerPieces(c.snippet, shown);
    ASSERT_FALSE(answer.empty());
    ASSERT_EQ(pane.division.pieces.size(), answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
      const TDashPiece& p = pane.division.pieces[i];
      const TDashPiece& a = answer[i];
      EXPECT_EQ(p.dot, a.dot) << i;
      // The answer's digits, not the pane's, are what the text rounds.
      for (const auto& [mine, written] : {std::pair{p.x1, a.x1}, std::pair{p.y1, a.y1},
                                          std::pair{p.x2, a.x2}, std::pair{p.y2, a.y2}}) {
        EXPECT_NEAR(mine, written, 1e-9) << i;
      }
    }
  }
}

TEST(Preview, RefusedRowShowsItsMessageAndNoDashes) {
  const Pane pane(u"hp1 0 0\n0 0 12 0\n", RowOne({u"3", u""}, false));
  EXPECT_EQ(PreviewSummary(pane.division), u"空白部のピッチは0指定しないで下さい。");
  for (const TStroke& s : pane.strokes) EXPECT_NE(s.ink, TInk::Dash);
  EXPECT_EQ(pane.InkAt(1.5, 0), kCurve);
}

// Half a million pieces along one line: pieces and gaps finer than a pixel become a lighter
// stretch, a stroke every few pixels, never one solid line.
TEST(Preview, FinePatternMakesAFewLighterStrokes) {
  const Pane pane(u"hp1 0 0\n0 0 1000 0\n", RowOne({u"0.001", u"0.001"}, false));
  EXPECT_GE(pane.division.solids, 500'000);
  EXPECT_LT(pane.strokes.size(), 2u * static_cast<std::size_t>(kBox.width));
  EXPECT_EQ(pane.InkAt(500, 0), static_cast<int>(TInk::FineDash));
  for (const TStroke& s : pane.strokes) {
    if (s.ink == TInk::FineDash) {
      EXPECT_LT(std::hypot(s.x2 - s.x1, s.y2 - s.y1), 3);
    }
  }
}

TEST(Preview, DivisionPastItsBudgetShowsTheStartAndSaysSo) {
  const Pane pane(u"hp1 0 0\n0 0 1000 0\n", RowOne({u"1", u"1"}, true), TDivisionBudget{100, 0});
  EXPECT_TRUE(pane.division.partial);
  EXPECT_LE(pane.division.pieces.size(), 50u);
  EXPECT_EQ(PreviewSummary(pane.division), u"実線 49 本、点 0 個まで（多すぎるため途中まで表示）");
  // Pieces of a millimetre at a quarter of a pixel each: the start reads as a lighter stretch,
  // the rest as the bare curve.
  EXPECT_EQ(pane.InkAt(10.5, 0), static_cast<int>(TInk::FineDash));
  EXPECT_EQ(pane.InkAt(500.5, 0), kCurve);
}

TEST(Preview, ViewFitsTheCurveAndZoomsAroundThePointer) {
  const Pane pane(u"hp1 0 0\n0 0 100 0\nlc5\n0 50 1000 50\n", RowOne({u"3", u"2"}, false));
  // The curve fills the width but its margins; the other line is no part of the fit.
  EXPECT_NEAR(pane.view.scale * 100, kBox.width * (1 - 2 * 0.08), 1e-9);
  EXPECT_NEAR(pane.view.cx, 50, 1e-12);
  const TPreviewView zoomed = ZoomedView(pane.view, 2, 40, 100, kBox);
  EXPECT_EQ(zoomed.scale, 2 * pane.view.scale);
  const auto worldX = [](const TPreviewView& v, double px) {
    return v.cx + (px - kBox.width / 2.0) / v.scale;
  };
  const auto worldY = [](const TPreviewView& v, double py) {
    return v.cy - (py - kBox.height / 2.0) / v.scale;
  };
  EXPECT_NEAR(worldX(zoomed, 40), worldX(pane.view, 40), 1e-9);
  EXPECT_NEAR(worldY(zoomed, 100), worldY(pane.view, 100), 1e-9);
  const TPreviewView panned = PannedView(pane.view, 30, -10);
  EXPECT_NEAR(worldX(panned, 130), worldX(pane.view, 100), 1e-9);
  EXPECT_NEAR(worldY(panned, 90), worldY(pane.view, 100), 1e-9);
}

}  // namespace
