// The preview pane on the 100,000-element chain and on a chain of 100,000 arcs, fitted and 40
// wheel notches in round the curve's middle: making a picture (the division and the strokes, on
// the worker, as a change of the dialog makes it; or the strokes of the pieces kept, as a zoom or
// a pan does), painting it as the Qt window does into an image of the pane's size (Qt's
// offscreen platform), and how long the close waits at the end of the pane's lease while a picture
// is being made against a pane with nothing to do.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <future>
#include <memory>
#include <random>
#include <vector>

#include "Chain.h"
#include "tool/Form1Layout.h"
#include "tool/PreviewPane.h"
#include "tool/qt/PreviewWidget.h"

namespace {

constexpr int kElements = 100'000;
constexpr int kPaneWidth = kPreviewPaneWidth, kPaneHeight = kForm1.clientHeight;
constexpr double kZoomPerNotch = 1.25;  // as the pane's wheel

enum TChainKind { kLinesAndArcs, kArcs, kAmongOthers };
constexpr int kOthers = 1'000'000;

// A million short lines strewn over the chain's box, as the selection of a whole drawing holds
// them beside its curve.
std::vector<TJwwEntLine> Others(const TDashRun& plain) {
  const TPixelBox box = EmptyPaneImage(kPaneWidth, kPaneHeight, 1).picture;
  const TPreviewView view = FitView(plain.Walk(), *plain.Selection(), box);
  const TPoint low = ViewWorld(view, box, {0, static_cast<double>(box.height)});
  const TPoint high = ViewWorld(view, box, {static_cast<double>(box.width), 0});
  std::mt19937 random(31);
  std::uniform_real_distribution<double> x(low.x, high.x), y(low.y, high.y), step(-2, 2);
  std::vector<TJwwEntLine> others(kOthers);
  for (TJwwEntLine& l : others) {
    l.x1 = x(random);
    l.y1 = y(random);
    l.x2 = l.x1 + step(random);
    l.y2 = l.y1 + step(random);
  }
  return others;
}

const TDashRun& MeasuredChain(int kind) {
  static TDashRun runs[3];
  static bool measured[3] = {};
  if (!measured[kind]) {
    measured[kind] = true;
    if (kind == kLinesAndArcs) {
      MeasureChain(runs[kind], kElements);
    } else if (kind == kArcs) {
      MeasureChain(runs[kind], ArcChain(kElements));
    } else {
      MeasureChain(runs[kind], Chain(kElements, Others(MeasuredChain(kLinesAndArcs))));
    }
  }
  return runs[kind];
}

// The curve's middle, where the wheel turns.
TPoint Middle(const TDashRun& run, const TPreviewView& view, TPixelBox box) {
  return ViewPixel(view, box, run.Walk().steps[run.Walk().steps.size() / 2].end);
}

TPreviewView ViewAt(const TDashRun& run, TPixelBox box, int notches) {
  const TPreviewView fitted = FitView(run.Walk(), *run.Selection(), box);
  const TPoint middle = Middle(run, fitted, box);
  return ZoomedView(fitted, std::pow(kZoomPerNotch, notches), middle.x, middle.y, box);
}

TPaneImage Picture(const TDashRun& run, int notches) {
  TPaneImage image = EmptyPaneImage(kPaneWidth, kPaneHeight, 1);
  FillPaneImage(image, run.Walk(), *run.Selection(), run.Findings(), run.EndPointCount(),
                run.Length(), ChainPattern(), ViewAt(run, image.picture, notches));
  return image;
}

// Args: the chain (0 lines and arcs, 1 arcs alone, 2 lines and arcs among a million other
// lines), the notches in.
void BM_PaneMake(benchmark::State& state) {
  const TDashRun& run = MeasuredChain(static_cast<int>(state.range(0)));
  TPaneImage image = EmptyPaneImage(kPaneWidth, kPaneHeight, 1);
  const TPreviewView view = ViewAt(run, image.picture, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    FillPaneImage(image, run.Walk(), *run.Selection(), run.Findings(), run.EndPointCount(),
                  run.Length(), ChainPattern(), view);
    benchmark::DoNotOptimize(image.strokes.data());
  }
  state.counters["strokes"] = static_cast<double>(image.strokes.size());
}
BENCHMARK(BM_PaneMake)
    ->ArgNames({"arcs", "notches"})
    ->ArgsProduct({{kLinesAndArcs, kArcs, kAmongOthers}, {0, 40}})
    ->Unit(benchmark::kMillisecond);

// A zoom or a pan: the picture of the pieces the pane kept from its division.
void BM_PaneRedraw(benchmark::State& state) {
  const TDashRun& run = MeasuredChain(static_cast<int>(state.range(0)));
  const TPixelBox box = EmptyPaneImage(kPaneWidth, kPaneHeight, 1).picture;
  const TPreviewView view = ViewAt(run, box, static_cast<int>(state.range(1)));
  TKeptPieces kept;
  TPreviewDivision division =
      DividePreview(run.Walk(), *run.Selection(), run.EndPointCount(), run.Length(), ChainPattern(),
                    kPreviewBudget, [&kept](const TDashPiece& piece) { kept.Add(piece); });
  kept.Close();
  if (!kept.Whole() || !kept.FineAt(view.scale)) state.SkipWithError("the pieces are not kept");
  std::size_t strokes = 0;
  for (auto _ : state) {
    const TPreviewPicture picture = DrawPreview(
        run.Walk(), *run.Selection(), run.Findings().list,
        [&](const TPieceVisitor& onPiece) {
          kept.Visit(onPiece);
          return division;
        },
        view, box);
    benchmark::DoNotOptimize(picture.strokes.data());
    strokes = picture.strokes.size();
  }
  state.counters["strokes"] = static_cast<double>(strokes);
}
BENCHMARK(BM_PaneRedraw)
    ->ArgNames({"arcs", "notches"})
    ->ArgsProduct({{kLinesAndArcs, kArcs, kAmongOthers}, {0, 40}})
    ->Unit(benchmark::kMillisecond);

void BM_PanePaint(benchmark::State& state) {
  const TPaneImage image =
      Picture(MeasuredChain(static_cast<int>(state.range(0))), static_cast<int>(state.range(1)));
  QImage target(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&target);
    PaintPane(painter, image, kPaneWidth, kPaneHeight);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["strokes"] = static_cast<double>(image.strokes.size());
}
BENCHMARK(BM_PanePaint)
    ->ArgNames({"arcs", "notches"})
    ->ArgsProduct({{kLinesAndArcs, kArcs, kAmongOthers}, {0, 40}})
    ->Unit(benchmark::kMillisecond);

// Args: the chain, and what the pane is doing when the close comes: nothing (0), drawing a
// picture 40 notches in from the pieces it kept (1), or dividing for a pattern just typed (2).
// The pane's check points say how far the picture has gone: past the chain's elements, which
// come first, it is in the division.
void BM_PaneDetach(benchmark::State& state) {
  const TDashRun& run = MeasuredChain(static_cast<int>(state.range(0)));
  const int doing = static_cast<int>(state.range(1));
  const TPixelBox box = EmptyPaneImage(kPaneWidth, kPaneHeight, 1).picture;
  const unsigned checksBeforeDivision =
      static_cast<unsigned>(run.Walk().steps.size()) / kDrawCheckEvery + 8;
  for (auto _ : state) {
    state.PauseTiming();
    auto pane = std::make_unique<TPreviewPane>(nullptr);
    pane->SetSize(kPaneWidth, kPaneHeight, 1);
    TPreviewPane::TLease lease = pane->Attach(run.Walk(), *run.Selection(), run.Findings(),
                                              run.EndPointCount(), run.Length());
    pane->Show(ChainPattern());
    pane->Wait();
    std::promise<void> begun;
    unsigned checks = 0;
    const unsigned wanted = doing == 2 ? checksBeforeDivision : 1;
    if (doing != 0) {
      pane->HoldAtCheckPoints([&] {
        if (++checks == wanted) begun.set_value();
      });
    }
    if (doing == 1) {
      const TPoint middle = Middle(run, FitView(run.Walk(), *run.Selection(), box), box);
      pane->Wheel(40, middle.x, middle.y);
    } else if (doing == 2) {
      TDialogValues typed = ChainPattern();
      typed.Rows[1].PitchText[2] = u"0.25";
      pane->Show(typed);
    }
    if (doing != 0) begun.get_future().wait();
    state.ResumeTiming();
    lease = {};
    state.PauseTiming();
    pane.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PaneDetach)
    ->ArgNames({"arcs", "doing"})
    ->ArgsProduct({{kLinesAndArcs, kArcs}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
