// The preview pane's picture of the 100,000-element chain painted as the Qt window paints it,
// into an image of the pane's size, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Chain.h"
#include "tool/PreviewPane.h"
#include "tool/qt/PreviewWidget.h"

namespace {

constexpr int kElements = 100'000;
constexpr int kPaneWidth = 300, kPaneHeight = 363;

// The pane's picture as the binding hands it over: row 1 as solid 1, blank 0.5, fitted.
const TPaneImage& ChainImage() {
  static const TPaneImage image = [] {
    TDashRun run;
    run.JG = Chain(kElements);
    run.ListEndPoints();
    run.LenA = run.MeasureCurve(0, 0);
    TDialogValues shown;
    shown.Rows[1].PitchText[1] = u"1";
    shown.Rows[1].PitchText[2] = u"0.5";
    TPaneImage made;
    made.picture = {kPaneWidth, kPaneHeight - kSummaryBand, 1};
    made.summaryHeight = kSummaryBand;
    const TPreviewDivision division = DividePreview(run.Walk(), *run.JG, run.pn, run.LenA, shown);
    made.strokes = DrawPreview(run.Walk(), *run.JG, division,
                               FitView(run.Walk(), *run.JG, made.picture), made.picture);
    made.summary = PreviewSummary(division);
    return made;
  }();
  return image;
}

void BM_PaintPaneQt(benchmark::State& state) {
  const TPaneImage& image = ChainImage();
  QImage target(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&target);
    PaintPane(painter, image, kPaneWidth, kPaneHeight);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["strokes"] = static_cast<double>(image.strokes.size());
}
BENCHMARK(BM_PaintPaneQt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
