// The preview pane's picture of the 100,000-element chain painted as the Qt window paints it,
// into an image of the pane's size, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Chain.h"
#include "tool/Form1Layout.h"
#include "tool/PreviewPane.h"
#include "tool/qt/PreviewWidget.h"

namespace {

constexpr int kElements = 100'000;
constexpr int kPaneWidth = kPreviewPaneWidth, kPaneHeight = kForm1.clientHeight;

// The pane's picture as the binding hands it over.
const TPaneImage& ChainImage() {
  static const TPaneImage image = [] {
    TDashRun run;
    MeasureChain(run, kElements);
    return ChainPaneImage(run, kPaneWidth, kPaneHeight, 1);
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
