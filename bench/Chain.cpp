/*
 * Makes random chains of lines and arcs and hands them to a run or draws them in a pane picture.
 * MakeChain walks from the origin with a position and a heading, so each element starts where the
 * last one ended. It then shuffles the lines and the arcs separately and registers them in a new
 * selection. The measuring functions pass such a selection to a run, which must hold one before
 * its pane image is made.
 */
#include "Chain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "tests/support/RunAccess.h"

namespace {

// Every `arcEvery`-th element, counted from 1, is an arc.
std::unique_ptr<TJGdata> MakeChain(int elements, std::vector<TJwwEntLine> others, int arcEvery) {
  std::mt19937 random(208);
  std::uniform_real_distribution<double> length(0.5, 3), sweep(20, 90), radius(1, 5);
  std::bernoulli_distribution coin(0.5);
  std::vector<TJwwEntLine> lines = std::move(others);
  std::vector<TJwwEntArc> arcs;
  double x = 0, y = 0, heading = 0;  // heading in degrees
  for (int i = 0; i < elements; ++i) {
    // With arcEvery 4 the arcs are i = 3, 7, 11; with 1, every element is one. Zero would divide
    // by zero.
    if (i % arcEvery == arcEvery - 1) {
      const double r = radius(random), turn = sweep(random);
      const bool left = coin(random);
      const double side = left ? 90 : -90;
      // The centre lies r to the side of the turn. From the origin at heading 0, a left turn of 30
      // with r = 2 has centre (0, 2), runs from -90 to -60 and leaves at heading 30.
      const double cx = x + r * std::cos((heading + side) * std::numbers::pi / 180);
      const double cy = y + r * std::sin((heading + side) * std::numbers::pi / 180);
      const double from = heading - side;  // direction from the centre to where we are
      TJwwEntArc a;
      a.cx = cx;
      a.cy = cy;
      a.cr = r;
      a.he = 1;
      // Arcs run counter-clockwise, so a right turn is stored from its far end.
      a.sa = left ? from : from - turn;
      a.ea = left ? from + turn : from;
      const double to = left ? a.ea : a.sa;
      x = cx + r * std::cos(to * std::numbers::pi / 180);
      y = cy + r * std::sin(to * std::numbers::pi / 180);
      heading += left ? turn : -turn;
      arcs.push_back(a);
    } else {
      const double l = length(random);
      TJwwEntLine e;
      e.x1 = x;
      e.y1 = y;
      x += l * std::cos(heading * std::numbers::pi / 180);
      y += l * std::sin(heading * std::numbers::pi / 180);
      e.x2 = x;
      e.y2 = y;
      // Swaps only the stored ends; x and y already hold the walk's new position.
      if (coin(random)) {
        std::swap(e.x1, e.x2);
        std::swap(e.y1, e.y2);
      }
      lines.push_back(e);
      heading += std::uniform_real_distribution<double>(-30, 30)(random);
    }
  }
  // The other lines are already in this list, so they mix with the chain's.
  std::shuffle(lines.begin(), lines.end(), random);
  std::shuffle(arcs.begin(), arcs.end(), random);
  auto jg = std::make_unique<TJGdata>();
  for (const TJwwEntLine& e : lines) {
    // Takes the count before it grows, which numbers the line about to be added.
    jg->SetEntNo(1, jg->EntLineN);
    jg->EntLine.push_back(e);
    ++jg->EntLineN;
  }
  for (const TJwwEntArc& a : arcs) {
    jg->SetEntNo(3, jg->EntArcN);
    jg->EntArc.push_back(a);
    ++jg->EntArcN;
  }
  jg->IPoints[1] = TJwwIndPoint{true, 0, 0, 0};
  jg->S_Init();
  return jg;
}

}  // namespace

std::unique_ptr<TJGdata> Chain(int elements, std::vector<TJwwEntLine> others) {
  return MakeChain(elements, std::move(others), 4);
}

std::unique_ptr<TJGdata> ArcChain(int arcs) { return MakeChain(arcs, {}, 1); }

void MeasureChain(TDashRun& run, int elements) { MeasureChain(run, Chain(elements)); }

void MeasureChain(TDashRun& run, std::unique_ptr<TJGdata> chain) {
  run.TakeSelection(std::move(chain));
}

TDialogValues ChainPattern() {
  TDialogValues shown;
  shown.Rows[1].CntIdx = 0;
  shown.Rows[1].PitchText[1] = u"1";
  shown.Rows[1].PitchText[2] = u"0.5";
  return shown;
}

TPaneImage ChainPaneImage(const TDashRun& run, int width, int height, double scale) {
  // Comes first because the view is fitted to this image's picture box.
  TPaneImage image = EmptyPaneImage(width, height, scale);
  FillPaneImage(image, run.Walk(), *TDashRunTestAccess::JG(run), run.Findings(),
                TDashRunTestAccess::pn(run), TDashRunTestAccess::LenA(run), ChainPattern(),
                FitView(run.Walk(), *TDashRunTestAccess::JG(run), image.picture));
  return image;
}
