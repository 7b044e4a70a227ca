// The preview pane as the user reads it: which pixels along a known curve are solid, dotted or
// blank for the division's worked examples, what a refused row shows, how many strokes a fine
// pattern, a dense selection and a deep zoom make, how the view fits, zooms and pans, and that
// the end of the pane's lease ends a picture being made and the worker with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/RunAccess.h"
#include "tests/tool/RunSnippet.h"
#include "tool/Preview.h"
#include "tool/PreviewPane.h"

namespace {

constexpr TPixelBox kBox{300, 340};

// The strokes painted one over the other into a picture of inks, as a window paints them: a
// line covers the pixels it passes through, a dot its own pixel. With `wide`, each stroke covers
// the pixels whose middles lie within half its ink's width of it, its ends flat and a dot round.
class TInkPicture {
 public:
  TInkPicture(const std::vector<TStroke>& strokes, TPixelBox box, bool wide = false)
      : box_(box),
        inks_(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height), kNone) {
    for (const TStroke& s : strokes) {
      if (wide) {
        PaintWide(s);
        continue;
      }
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
  void PaintWide(const TStroke& s) {
    const double half = InkWidth(s.ink) * box_.scale / 2;
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, length = std::hypot(dx, dy);
    const int x0 = static_cast<int>(std::floor(std::min(s.x1, s.x2) - half));
    const int x1 = static_cast<int>(std::ceil(std::max(s.x1, s.x2) + half));
    const int y0 = static_cast<int>(std::floor(std::min(s.y1, s.y2) - half));
    const int y1 = static_cast<int>(std::ceil(std::max(s.y1, s.y2) + half));
    for (int py = y0; py <= y1; ++py) {
      for (int px = x0; px <= x1; ++px) {
        const double cx = px + 0.5 - s.x1, cy = py + 0.5 - s.y1;
        const bool covered = length == 0 ? std::hypot(cx, cy) <= std::max(half, 0.5)
                                         : std::fabs(cx * dy - cy * dx) / length <= half &&
                                               (cx * dx + cy * dy) >= 0 &&
                                               (cx * dx + cy * dy) <= length * length;
        if (covered) Set(px + 0.5, py + 0.5, static_cast<int>(s.ink));
      }
    }
  }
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
  TFindings findings;
  std::vector<TDashPiece> pieces;
  TPreviewView view;
  std::vector<TStroke> strokes;

  TPixelBox box;

  Pane(std::u16string_view snippet, const TDialogValues& shown,
       const TDivisionBudget& budget = kPreviewBudget, TPixelBox inBox = kBox)
      : box(inBox) {
    StartSnippet(run, snippet);
    division = DividePreview(run.Walk(), *run.Selection(), run.EndPointCount(), run.Length(), shown,
                             budget, [this](const TDashPiece& piece) { pieces.push_back(piece); });
    findings = run.FindFindings();
    view = FitView(run.Walk(), *run.Selection(), box, findings.list);
    const TPreviewPicture picture =
        DrawPreview(run.Walk(), *run.Selection(), findings.list, run.EndPointCount(), run.Length(),
                    shown, view, box, {}, budget);
    EXPECT_EQ(PreviewSummary(picture.division), PreviewSummary(division));
    strokes = picture.strokes;
  }
  // The ink shown at a point of the drawing.
  int InkAt(double x, double y) const {
    const TPoint at = ViewPixel(view, box, {x, y});
    return TInkPicture(strokes, box).At(at.x, at.y);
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
     {{3.5, 0, kDash}, {5, 0, kCurve}, {7.5, 0, kDash}, {10, 0, kCurve}, {11.5, 0, kDash}},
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
  StartSnippet(run, snippet);
  TDashRunTestAccess::ExeDir(run) = folder.Dir();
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
    ASSERT_EQ(pane.pieces.size(), answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
      const TDashPiece& p = pane.pieces[i];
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
  EXPECT_LE(pane.pieces.size(), 50u);
  EXPECT_EQ(PreviewSummary(pane.division), u"実線 49 本、点 0 個まで（多すぎるため途中まで表示）");
  // Pieces of a millimetre at a quarter of a pixel each: the start reads as a lighter stretch,
  // the rest as the bare curve.
  EXPECT_EQ(pane.InkAt(10.5, 0), static_cast<int>(TInk::FineDash));
  EXPECT_EQ(pane.InkAt(500.5, 0), kCurve);
}

// A curve that starts in the middle of 500 mm square, runs to and fro across it in runs a
// millimetre apart and comes back to end in the middle: fitted, the runs lie half a pixel
// apart, and the pieces of a millimetre pattern make the pane grey round both ends.
std::u16string Zigzag() {
  std::u16string snippet = u"hp1 150 250\n150 250 500 0\n";
  for (int i = 0; i < 500; ++i) {
    const bool back = i % 2 == 0;
    snippet += IntToText(back ? 500 : 0) + u" " + IntToText(i) + u" " + IntToText(back ? 0 : 500) +
               u" " + IntToText(i + 1) + u"\n";
  }
  return snippet + u"500 500 350 250\n";
}

// Each finding marked where it is, in its own ink, on a row whose dashes stop short of it or
// that OK refuses: the mark does not depend on the pieces. A point is given in the drawing,
// moved by some pixels where the curve's ink would cover the mark's middle.
TEST(Preview, FindingsShowWhereTheyAre) {
  struct Case {
    const char* name;
    std::u16string_view snippet;
    double x, y;    // in the drawing
    double px, py;  // then moved by this many pixels
    TInk ink;
  };
  const Case cases[] = {
      {"OtherColourAtTheFarEnd", u"hp1 0 0\nlc1\n0 0 10 0\nlc2\n10 0 10 5\n", 10, 3, 0, 0,
       TInk::Foreign},
      {"NearElement", u"hp1 0 0\n0 0 10 0\n10.0004 0 10.0004 5\n", 10.0004, 3, 0, 0, TInk::Foreign},
      {"RingRoundATinyGap", u"hp1 0 0\n0 0 10 0\n10.0004 0 10.0004 5\n", 10.0002, 0, 0, 10,
       TInk::GapRing},
      {"BranchNotTaken", u"hp1 0 0\n0 0 10 0\n10 0 20 0\n10 0 10 5\n", 10, 3, 0, 0, TInk::Branch},
      {"RingRoundAFork", u"hp1 0 0\n0 0 10 0\n10 0 20 0\n10 0 10 5\n", 10, 0, 0, 10,
       TInk::ForkRing},
      {"OtherSideOfAnInnerStart", u"hp1 10 1\n0 0 10 0\n10 0 20 0\n", 10.4, 0, 0, 0, TInk::Branch},
      {"LineLostBeforeTheStart", u"hp1 4 1\n0 0 10 0\n", 2, 0, 0, 0, TInk::Lost},
      {"ArcLostBeforeTheStart", u"hp1 0 10\nci 0 0 10 0 180 1 0\n", -5, 8.660254, 0, 0, TInk::Lost},
      {"LineGrowsToTheStart", u"hp1 -4 0\n0 0 10 0\n", -2, 0, 0, 2, TInk::Growth},
      {"ArcGrowsAlongItsCircle", u"hp1 8.660254037844386 -5\nci 0 0 10 0 180 1 0\n", 9.6592583,
       -2.5881905, 1.6, 0.5, TInk::Growth},
  };
  for (const Case& c : cases) {
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refused ? " refused" : ""));
      const Pane pane(c.snippet,
                      refused ? RowOne({u"", u""}, false) : RowOne({u"0.1", u"2"}, false));
      EXPECT_EQ(pane.division.refusal.empty(), !refused);
      const TPoint at = ViewPixel(pane.view, pane.box, {c.x, c.y});
      const TInkPicture picture(pane.strokes, pane.box, true);
      EXPECT_EQ(picture.At(at.x + c.px, at.y + c.py), static_cast<int>(c.ink))
          << at.x + c.px << ", " << at.y + c.py;
      // The rings go with the marks, after every other stroke, and the curve's own marks last.
      const auto firstMark = std::find_if(pane.strokes.begin(), pane.strokes.end(),
                                          [](const TStroke& s) { return s.ink == TInk::Outline; });
      EXPECT_TRUE(std::all_of(firstMark, pane.strokes.end(), [](const TStroke& s) {
        return s.ink == TInk::Outline || s.ink == TInk::Start || s.ink == TInk::End ||
               s.ink == TInk::GapRing || s.ink == TInk::ForkRing;
      }));
      EXPECT_EQ(pane.strokes.back().ink, TInk::End);
    }
  }
}

// The start and end marks come last, on their outlines, and show on a pane full of pieces at
// both scales the windows draw at; the end mark stands at the curve's end also where the
// division stopped at its budget near the start.
TEST(Preview, MarksShowOverAPaneFullOfPieces) {
  struct Case {
    const char* name;
    TDivisionBudget budget;
    TPixelBox box;
  };
  const Case cases[] = {{"Whole", kPreviewBudget, kBox},
                        {"TwiceTheScale", kPreviewBudget, {600, 680, 2}},
                        {"PastItsBudget", {2000, 0}, kBox}};
  const std::u16string zigzag = Zigzag();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pane pane(zigzag, RowOne({u"1", u"1"}, false), c.budget, c.box);
    EXPECT_EQ(pane.division.partial, c.budget.points < kPreviewBudget.points);
    const std::vector<TStroke>& strokes = pane.strokes;
    const auto isMark = [](TInk ink) {
      return ink == TInk::Outline || ink == TInk::Start || ink == TInk::End;
    };
    const auto firstMark = std::find_if(strokes.begin(), strokes.end(),
                                        [&](const TStroke& s) { return isMark(s.ink); });
    ASSERT_NE(firstMark, strokes.end());
    EXPECT_TRUE(
        std::all_of(firstMark, strokes.end(), [&](const TStroke& s) { return isMark(s.ink); }));
    const auto firstInk = std::find_if(firstMark, strokes.end(),
                                       [](const TStroke& s) { return s.ink != TInk::Outline; });
    EXPECT_TRUE(std::none_of(firstInk, strokes.end(),
                             [](const TStroke& s) { return s.ink == TInk::Outline; }));

    const TInkPicture picture(strokes, pane.box, true);
    const double outside = (InkWidth(TInk::Outline) / 2 + 1) * pane.box.scale;
    for (const auto& [ink, at] : {std::pair{TInk::Start, pane.run.Walk().start},
                                  std::pair{TInk::End, pane.run.Walk().end}}) {
      SCOPED_TRACE(static_cast<int>(ink));
      const TPoint centre = ViewPixel(pane.view, pane.box, at);
      double sx = 0, sy = 0;
      int edges = 0;
      for (auto s = firstInk; s != strokes.end(); ++s) {
        if (s->ink != ink) continue;
        ++edges;
        const double mx = (s->x1 + s->x2) / 2, my = (s->y1 + s->y2) / 2;
        sx += mx;
        sy += my;
        // Across the edge's middle: the grey of the pieces, the light outline, the mark, the
        // outline again, and the grey inside.
        const double length = std::hypot(s->x2 - s->x1, s->y2 - s->y1);
        const double nx = (s->y1 - s->y2) / length, ny = (s->x2 - s->x1) / length;
        EXPECT_EQ(picture.At(mx, my), static_cast<int>(ink));
        for (const double side : {1.0, -1.0}) {
          bool light = false;
          for (double off = InkWidth(ink) / 2; off <= InkWidth(TInk::Outline) / 2; off += 0.25) {
            const double o = side * off * pane.box.scale;
            light =
                light || picture.At(mx + nx * o, my + ny * o) == static_cast<int>(TInk::Outline);
          }
          EXPECT_TRUE(light) << side;
          const int beyond = picture.At(mx + nx * side * outside, my + ny * side * outside);
          EXPECT_TRUE(beyond == kCurve || beyond == kDash || beyond == kDot ||
                      beyond == static_cast<int>(TInk::FineDash))
              << beyond;
        }
      }
      EXPECT_EQ(edges, 4);
      EXPECT_NEAR(sx / edges, centre.x, 0.01);
      EXPECT_NEAR(sy / edges, centre.y, 0.01);
    }
  }
}

TEST(Preview, ViewFitsTheCurveAndZoomsAroundThePointer) {
  const Pane pane(u"hp1 0 0\n0 0 100 0\nlc5\n0 50 1000 50\n", RowOne({u"3", u"2"}, false));
  // The curve fills the width but its margins; the other line is no part of the fit.
  EXPECT_NEAR(pane.view.scale * 100, kBox.width * (1 - 2 * 0.08), 1e-9);
  EXPECT_NEAR(ViewWorld(pane.view, kBox, {kBox.width / 2.0, 0}).x, 50, 1e-12);
  const TPreviewView zoomed = ZoomedView(pane.view, 2, 40, 100, kBox);
  EXPECT_EQ(zoomed.scale, 2 * pane.view.scale);
  const TPoint before = ViewWorld(pane.view, kBox, {40, 100});
  const TPoint after = ViewWorld(zoomed, kBox, {40, 100});
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  const TPreviewView panned = PannedView(pane.view, 30, -10);
  const TPoint moved = ViewWorld(panned, kBox, {130, 90});
  const TPoint under = ViewWorld(pane.view, kBox, {100, 100});
  EXPECT_NEAR(moved.x, under.x, 1e-9);
  EXPECT_NEAR(moved.y, under.y, 1e-9);
}

// Notch by notch, as the wheel gives them: in and out again round the same pointer, or out and
// in, the view comes back, also far out, where a world centre would have lost its digits, and
// at the bounds, which hold.
TEST(Preview, ZoomInAndOutAgainReturnsTheView) {
  const Pane pane(u"hp1 0 0\n0 0 100 0\nci 100 10 10 270 90 1 0\n", RowOne({u"3", u"2"}, false));
  struct Case {
    double notch;  // one turn of the wheel, a fraction on a fine wheel
    int turns;     // signed: in first, or out first
    double px, py;
  };
  const Case cases[] = {{1, 40, 150, 170},      {1, -62, 0, 0},      {0.25, 300, 299, 339},
                        {0.25, -240, 299, 339}, {1, 124, 12.5, 300}, {1.5, 80, 150, 10}};
  const double zoomPerNotch = 1.25;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.notch << " x " << c.turns);
    TPreviewView view = PannedView(pane.view, 7, -3);
    const int sign = c.turns > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(c.turns); ++i)
      view = ZoomedView(view, std::pow(zoomPerNotch, sign * c.notch), c.px, c.py, kBox);
    for (int i = 0; i < std::abs(c.turns); ++i)
      view = ZoomedView(view, std::pow(zoomPerNotch, -sign * c.notch), c.px, c.py, kBox);
    const TPreviewView start = PannedView(pane.view, 7, -3);
    EXPECT_NEAR(view.scale / start.scale, 1, 1e-12);
    const TPoint centre = ViewPixel(view, kBox, ViewWorld(start, kBox, {150, 170}));
    EXPECT_NEAR(centre.x, 150, 1e-6);
    EXPECT_NEAR(centre.y, 170, 1e-6);
  }
  TPreviewView far = pane.view;
  for (int i = 0; i < 3500; ++i) far = ZoomedView(far, 1 / zoomPerNotch, 10, 10, kBox);
  EXPECT_DOUBLE_EQ(far.scale, pane.view.scale / kZoomOutBound);
  for (int i = 0; i < 3500; ++i) far = ZoomedView(far, zoomPerNotch, 10, 10, kBox);
  EXPECT_DOUBLE_EQ(far.scale, pane.view.scale * kZoomInBound);
  EXPECT_TRUE(std::isfinite(far.dx) && std::isfinite(far.dy));
}

// The picture of one arc of a curve and of many circles round it, zoomed in as far as the
// wheel goes round a point of the arc: the arc still passes through that point, and the strokes
// stay within the pane's pixels, however large the arcs are on the screen.
TEST(Preview, DeepZoomOverArcsKeepsStrokesWithinThePixels) {
  std::u16string snippet = u"hp1 -10 0\nci 0 0 10 0 180 1 0\n";
  for (int i = 1; i <= 200; ++i) {
    snippet += u"ci 0 0 " + IntToText(10 + i) + u" 0 360 1 0\n";
    snippet += u"ci 0.5 0 " + IntToText(i) + u" 0 360 0.5 " + IntToText(i) + u"\n";
  }
  const Pane pane(snippet, RowOne({u"3", u"2"}, false));
  const TPoint onArc{10 * std::cos(1.0), 10 * std::sin(1.0)};
  for (const int notches : {0, 40, 80, 124, 200}) {
    SCOPED_TRACE(notches);
    const TPoint pointer = ViewPixel(pane.view, kBox, onArc);
    const TPreviewView view =
        ZoomedView(pane.view, std::pow(1.25, notches), pointer.x, pointer.y, kBox);
    const TPreviewPicture picture = DrawPreview(
        pane.run.Walk(), *pane.run.Selection(), pane.findings.list, pane.run.EndPointCount(),
        pane.run.Length(), RowOne({u"3", u"2"}, false), view, kBox);
    EXPECT_LE(picture.strokes.size(), 2u * kBox.width * kBox.height);
    const TPoint at = ViewPixel(view, kBox, onArc);
    const TInkPicture inks(picture.strokes, kBox);
    // The curve is three pixels wide: its pixel or one next to it shows the curve or a piece.
    bool shown = false;
    for (const double ox : {-1.0, 0.0, 1.0}) {
      for (const double oy : {-1.0, 0.0, 1.0}) {
        const int ink = inks.At(at.x + ox, at.y + oy);
        shown = shown || ink == kCurve || ink == kDash;
      }
    }
    EXPECT_TRUE(shown) << at.x << ", " << at.y;
    for (const TStroke& s : picture.strokes) {
      for (const float v : {s.x1, s.x2}) EXPECT_TRUE(v >= -3 && v <= kBox.width + 3) << v;
      for (const float v : {s.y1, s.y2}) EXPECT_TRUE(v >= -3 && v <= kBox.height + 3) << v;
    }
  }
}

// Thousands of lines over a small picture are no more strokes than its pixels, each seen once.
TEST(Preview, DenseSelectionKeepsStrokesWithinThePixels) {
  std::u16string snippet = u"hp1 0 0\n0 0 10 0\n";
  for (int i = 0; i < 3000; ++i) {
    snippet += IntToText(i % 11) + u" -5 " + IntToText(10 - i % 7) + u" 5\n";
    snippet += u"0." + IntToText(i % 10) + u" 0.1 0." + IntToText(i % 9) + u" 0.2\n";
  }
  TDashRun run;
  StartSnippet(run, snippet);
  constexpr TPixelBox kSmall{24, 16};
  const TPreviewPicture picture = DrawPreview(
      run.Walk(), *run.Selection(), {}, run.EndPointCount(), run.Length(),
      RowOne({u"3", u"2"}, false), FitView(run.Walk(), *run.Selection(), kSmall), kSmall);
  std::size_t others = 0;
  for (const TStroke& s : picture.strokes) others += s.ink == TInk::Other ? 1 : 0;
  EXPECT_GT(others, 0u);
  EXPECT_LE(others, static_cast<std::size_t>((kSmall.width + 5) * (kSmall.height + 5)));
}

// The pieces a zoom draws again are OK's within their rounding, which says how far in they
// serve; past their room they are let go of.
TEST(Preview, KeptPiecesAreOkPiecesWithinTheirRounding) {
  const Pane pane(u"hp1 -20 8.66\n-20 8.66 8.66 5\nci 0 0 10 0 200 0.5 30\n",
                  RowOne({u"0.3", u"0.2", u"0", u"0.1"}, true));
  TKeptPieces kept;
  for (const TDashPiece& piece : pane.pieces) kept.Add(piece);
  kept.Close();
  ASSERT_TRUE(kept.Whole());
  std::vector<TDashPiece> back;
  kept.Visit([&back](const TDashPiece& piece) { back.push_back(piece); });
  ASSERT_EQ(back.size(), pane.pieces.size());
  double off = 0;
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].dot, pane.pieces[i].dot) << i;
    off = std::max(
        {off, std::fabs(back[i].x1 - pane.pieces[i].x1), std::fabs(back[i].y1 - pane.pieces[i].y1),
         std::fabs(back[i].x2 - pane.pieces[i].x2), std::fabs(back[i].y2 - pane.pieces[i].y2)});
  }
  EXPECT_GT(off, 0);
  EXPECT_TRUE(kept.FineAt(1 / (128 * off)));
  EXPECT_FALSE(kept.FineAt(1 / off));

  TKeptPieces many;
  for (std::size_t i = 0; i <= TKeptPieces::kMostPieces; ++i) {
    const double x = static_cast<double>(i);
    many.Add({x, 0, x + 0.5, 0, false});
  }
  EXPECT_FALSE(many.Whole());
  std::size_t visited = 0;
  many.Visit([&visited](const TDashPiece&) { ++visited; });
  EXPECT_EQ(visited, 0u);
}

// The close waits for the worker; the drawing, held at a check point until the lease's end has
// asked it to stop, stops there and offers no picture.
TEST(Preview, TheLeasesEndStopsADrawingHeldAtACheckPoint) {
  std::u16string snippet = u"hp1 0 0\n0 0 10 0\n";
  for (int i = 0; i < 3 * static_cast<int>(kDrawCheckEvery); ++i) {
    snippet += IntToText(i % 50) + u" 20 " + IntToText(i % 37) + u" 30\n";
  }
  TDashRun run;
  StartSnippet(run, snippet);
  TPreviewPane pane(nullptr);
  std::promise<void> held;
  int checks = 0;
  pane.HoldAtCheckPoints([&] {
    if (++checks > 1) return;
    held.set_value();
    pane.WaitUntilAbandoned();
  });
  pane.SetSize(kBox.width, kBox.height, 1);
  TPreviewPane::TLease lease =
      pane.Attach(run.Walk(), *run.Selection(), run.Findings(), run.EndPointCount(), run.Length());
  pane.Show(RowOne({u"3", u"2"}, false));
  held.get_future().wait();
  lease = {};
  EXPECT_EQ(checks, 1);
  TPaneImage image;
  EXPECT_FALSE(pane.Take(image));
}

// Only the lease that holds the curve ends the pane's reading of it: one moved from, into a
// lease or by assignment, leaves the pane drawing, and the holder's end stops it for good.
TEST(Preview, OnlyTheLeaseHeldLastEndsThePanesReading) {
  TDashRun run;
  StartSnippet(run, u"hp1 0 0\n0 0 100 0\n");
  TPreviewPane pane(nullptr);
  pane.SetSize(kBox.width, kBox.height, 1);
  const auto drawsFor = [&pane](std::u16string_view pitch) {
    pane.Show(RowOne({pitch, u"2"}, false));
    pane.Wait();
    TPaneImage image;
    return pane.Take(image) && !image.strokes.empty();
  };
  TPreviewPane::TLease held;
  {
    TPreviewPane::TLease first = pane.Attach(run.Walk(), *run.Selection(), run.Findings(),
                                             run.EndPointCount(), run.Length());
    TPreviewPane::TLease second(std::move(first));
    held = std::move(second);
  }
  EXPECT_TRUE(drawsFor(u"3"));
  held = {};
  EXPECT_FALSE(drawsFor(u"4"));
}

}  // namespace
