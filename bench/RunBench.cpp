// The curve walk on a long chain: measuring and dividing a chain of lines and arcs stored in
// shuffled order, with the joint index and with the scan of the whole end-point list; and
// measuring the two shapes that put a grid index at its worst: a crowd of zero-length lines at one
// point, and a chain among lines too far out for the grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "Chain.h"
#include "tests/support/RunAccess.h"
#include "tests/support/WatchedRun.h"
#include "tool/Form1Layout.h"
#include "tool/Preview.h"
#include "tool/PreviewPane.h"
#include "tool/Unit1.h"

namespace {

// `elements` zero-length lines at one point: every end point is a joint of every other, so the
// walk takes them all, in stored order, from one crowded cell.
std::unique_ptr<TJGdata> ZeroLengthAtOnePoint(int elements) {
  auto jg = std::make_unique<TJGdata>();
  for (int i = 0; i < elements; ++i) {
    TJwwEntLine e;
    e.x1 = e.x2 = 12.5;
    e.y1 = e.y2 = -7.25;
    jg->SetEntNo(1, jg->EntLineN);
    jg->EntLine.push_back(e);
    ++jg->EntLineN;
  }
  jg->IPoints[1] = TJwwIndPoint{true, 12.5, -7.25, 0};
  jg->S_Init();
  return jg;
}

// A chain of `elements` shuffled among as many unit lines that join into chains of their own
// out at x = 1e300, where no grid cell reaches; the walk from the origin never touches them.
std::unique_ptr<TJGdata> ChainBesideFarOut(int elements) {
  std::vector<TJwwEntLine> farOut(static_cast<std::size_t>(elements));
  for (int i = 0; i < elements; ++i) {
    TJwwEntLine& e = farOut[static_cast<std::size_t>(i)];
    e.x1 = e.x2 = 1e300;
    e.y1 = i % 1000;
    e.y2 = e.y1 + 1;
  }
  return Chain(elements, std::move(farOut));
}

struct Prepared {
  TWatchedRun run;
  std::vector<int> walkedByIndex;  // the order the index walks, to hold the scan to it
  std::vector<TPntField2> dashesByIndex;
};

// A drawing measured once, for the shapes that only `MeasureCurve` times.
Prepared& PreparedShape(std::unique_ptr<TJGdata> (*make)(int), int elements) {
  static std::map<std::pair<std::unique_ptr<TJGdata> (*)(int), int>, std::unique_ptr<Prepared>>
      cache;
  std::unique_ptr<Prepared>& p = cache[{make, elements}];
  if (!p) {
    p = std::make_unique<Prepared>();
    p->run.TakeSelection(make(elements));
    p->walkedByIndex = p->run.Joints;
  }
  return *p;
}

Prepared& PreparedChain(int elements) {
  static std::map<int, std::unique_ptr<Prepared>> cache;
  std::unique_ptr<Prepared>& p = cache[elements];
  if (!p) {
    p = std::make_unique<Prepared>();
    MeasureChain(p->run, elements);
    p->walkedByIndex = p->run.Joints;
    TDashRunTestAccess::pt(p->run) =
        CheckOk(ChainPattern(), TDashRunTestAccess::pn(p->run), TDashRunTestAccess::LenA(p->run))
            .pattern;
    p->run.ResetEndPointFlags();
    int count = 0;
    double ex = 0, ey = 0;
    p->run.DivideCurve(0, 0, 0, count, p->dashesByIndex, ex, ey);
  }
  return *p;
}

bool ScansOf(const benchmark::State& state) { return state.range(1) != 0; }

// Each element after the first is entered at a joint.
void CheckWalk(benchmark::State& state, const Prepared& p, const TWatchedRun& run) {
  if (run.Joints != p.walkedByIndex) state.SkipWithError("the two searches walked differently");
  if (static_cast<int>(run.Joints.size()) != state.range(0) - 1)
    state.SkipWithError("the walk did not follow the whole chain");
}

void BM_MeasureCurve(benchmark::State& state) {
  Prepared& p = PreparedChain(static_cast<int>(state.range(0)));
  TWatchedRun& run = p.run;
  run.LinearScan = ScansOf(state);
  for (auto _ : state) {
    state.PauseTiming();
    run.ResetEndPointFlags();
    state.ResumeTiming();
    benchmark::DoNotOptimize(run.MeasureCurve(0, 0));
  }
  CheckWalk(state, p, run);
  run.LinearScan = false;
  state.counters["elements"] = static_cast<double>(state.range(0));
}

void BM_DivideCurve(benchmark::State& state) {
  Prepared& p = PreparedChain(static_cast<int>(state.range(0)));
  TWatchedRun& run = p.run;
  run.LinearScan = ScansOf(state);
  std::vector<TPntField2> list;
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    run.ResetEndPointFlags();
    state.ResumeTiming();
    double ex = 0, ey = 0;
    run.DivideCurve(0, 0, 0, count, list, ex, ey);
    benchmark::DoNotOptimize(list.data());
  }
  CheckWalk(state, p, run);
  if (list.size() != p.dashesByIndex.size() ||
      !std::equal(
          list.begin(), list.end(), p.dashesByIndex.begin(),
          [](const TPntField2& a, const TPntField2& b) { return a.x == b.x && a.y == b.y; }))
    state.SkipWithError("the two searches divided differently");
  run.LinearScan = false;
  state.counters["dashes"] = count;
}

// The division of the walk the start-up kept, in each form: range(1) 0 listed (DivideWalk, what
// the pane takes), 1 its pieces made as the points come and none kept (what OK writes), 2 the
// pass that makes no points, which OK runs first to know what the answer leaves out.
void BM_DivideWalk(benchmark::State& state) {
  Prepared& p = PreparedChain(static_cast<int>(state.range(0)));
  const TDashRun& run = p.run;
  const TLinePitch pattern =
      CheckOk(ChainPattern(), TDashRunTestAccess::pn(run), TDashRunTestAccess::LenA(run)).pattern;
  std::size_t made = 0;
  for (auto _ : state) {
    switch (state.range(1)) {
      case 0:
        made = DivideWalk(run.Walk(), *TDashRunTestAccess::JG(run), pattern, 0).list.size();
        break;
      case 1: {
        std::size_t pieces = 0;
        const auto count = [&pieces](const TDashPiece&) { ++pieces; };
        TDashPieces<decltype(count)> into(false, count);
        const TDivisionEnd end =
            DivideWalkInto(run.Walk(), *TDashRunTestAccess::JG(run), pattern, 0, into);
        into.End(end.end, end.overBudget);
        made = pieces;
        break;
      }
      default:
        made = WalkedByDivision(run.Walk(), *TDashRunTestAccess::JG(run), pattern, 0);
    }
    benchmark::DoNotOptimize(made);
  }
  state.counters["made"] = static_cast<double>(made);
}

const TPixelBox kPaneBox = EmptyPaneImage(kPreviewPaneWidth, kForm1.clientHeight, 1).picture;

// One update of the preview pane as typing makes it: OK's check, the division of the walk the
// start-up kept, and the strokes of the fitted picture; to hold against DivideCurve alone.
void BM_PreviewUpdate(benchmark::State& state) {
  Prepared& p = PreparedChain(static_cast<int>(state.range(0)));
  const TDashRun& run = p.run;
  const TDialogValues shown = ChainPattern();
  const TPreviewView view = FitView(run.Walk(), *TDashRunTestAccess::JG(run), kPaneBox);
  std::size_t strokes = 0, pieces = 0;
  for (auto _ : state) {
    const TPreviewPicture picture = DrawPreview(
        run.Walk(), *TDashRunTestAccess::JG(run), run.Findings().list, TDashRunTestAccess::pn(run),
        TDashRunTestAccess::LenA(run), shown, view, kPaneBox);
    benchmark::DoNotOptimize(picture.strokes.data());
    pieces = static_cast<std::size_t>(picture.division.solids) +
             static_cast<std::size_t>(picture.division.dots);
    if (picture.division.partial || 2 * pieces + 2 < p.dashesByIndex.size()) {
      state.SkipWithError("the preview did not divide the whole chain");
    }
    strokes = picture.strokes.size();
  }
  state.counters["strokes"] = static_cast<double>(strokes);
  state.counters["pieces"] = static_cast<double>(pieces);
}

// Times the index alone; `expected` tells whether the walk went where it should.
void MeasureShape(benchmark::State& state, std::unique_ptr<TJGdata> (*make)(int),
                  bool (*expected)(const TWatchedRun&, int)) {
  const int elements = static_cast<int>(state.range(0));
  Prepared& p = PreparedShape(make, elements);
  TWatchedRun& run = p.run;
  const double x = TDashRunTestAccess::JG(run)->IPoints[1].x,
               y = TDashRunTestAccess::JG(run)->IPoints[1].y;
  for (auto _ : state) {
    state.PauseTiming();
    run.ResetEndPointFlags();
    state.ResumeTiming();
    benchmark::DoNotOptimize(run.MeasureCurve(x, y));
  }
  if (run.Joints != p.walkedByIndex || !expected(run, elements))
    state.SkipWithError("the walk went astray");
  state.counters["elements"] = TDashRunTestAccess::pn(run) / 2.0;  // two end points an element
}

// The lines are taken in stored order, each entered at its start.
bool WalkedInStoredOrder(const TWatchedRun& run, int elements) {
  if (static_cast<int>(run.Joints.size()) != elements - 1) return false;
  for (int i = 1; i < elements; ++i) {
    if (run.Joints[static_cast<std::size_t>(i) - 1] != 2 * i) return false;
  }
  return true;
}

// The whole chain, and nothing out at 1e300.
bool WalkedTheChainOnly(const TWatchedRun& run, int elements) {
  if (static_cast<int>(run.Joints.size()) != elements - 1) return false;
  return std::none_of(run.Joints.begin(), run.Joints.end(), [&](int a) {
    return TDashRunTestAccess::pnt(run)[static_cast<std::size_t>(a)].x == 1e300;
  });
}

void BM_MeasureZeroLengthAtOnePoint(benchmark::State& state) {
  MeasureShape(state, ZeroLengthAtOnePoint, WalkedInStoredOrder);
}

void BM_MeasureChainBesideFarOut(benchmark::State& state) {
  MeasureShape(state, ChainBesideFarOut, WalkedTheChainOnly);
}

// The 100,000-element chain among a million short lines strewn over its box, its end points
// listed and its curve measured as the start-up does.
TDashRun& ChainAmongOthers() {
  static std::unique_ptr<TDashRun> run;
  if (!run) {
    run = std::make_unique<TDashRun>();
    TDashRun plain;
    MeasureChain(plain, 100'000);
    const TPreviewView view =
        FitView(plain.Walk(), *TDashRunTestAccess::JG(plain), {kPreviewPaneWidth, 343, 1});
    const double half = 200 / view.scale;
    std::mt19937 random(31);
    std::uniform_real_distribution<double> x(view.cx - half, view.cx + half),
        y(view.cy - half, view.cy + half), step(-2, 2);
    std::vector<TJwwEntLine> others(1'000'000);
    for (TJwwEntLine& l : others) {
      l.x1 = x(random);
      l.y1 = y(random);
      l.x2 = l.x1 + step(random);
      l.y2 = l.y1 + step(random);
    }
    run->TakeSelection(Chain(100'000, std::move(others)));
  }
  return *run;
}

// What the findings are measured against: the start-up's end points of the start's key and its
// walk, without the read.
void BM_StartUpWalkAmongOthers(benchmark::State& state) {
  TDashRun& run = ChainAmongOthers();
  for (auto _ : state) {
    run.ListEndPointsNear(0, 0);
    benchmark::DoNotOptimize(run.MeasureCurve(0, 0));
  }
  state.counters["elements"] = static_cast<double>(run.Walk().steps.size());
}

// The walk alone, the end points listed already.
void BM_WalkAmongOthers(benchmark::State& state) {
  TDashRun& run = ChainAmongOthers();
  for (auto _ : state) {
    state.PauseTiming();
    run.ResetEndPointFlags();
    state.ResumeTiming();
    benchmark::DoNotOptimize(run.MeasureCurve(0, 0));
  }
}

void BM_FindingsAmongOthers(benchmark::State& state) {
  TDashRun& run = ChainAmongOthers();
  std::size_t found = 0;
  for (auto _ : state) {
    const TFindings findings = run.FindFindings();
    found = findings.list.size();
    benchmark::DoNotOptimize(findings.list.data());
  }
  state.counters["findings"] = static_cast<double>(found);
  // What the findings hold while they are worked out: a bit for every line and arc of the store,
  // which tells the curve's own ends from the others'.
  state.counters["bytes"] = static_cast<double>(TDashRunTestAccess::JG(run)->EntLineN +
                                                TDashRunTestAccess::JG(run)->EntArcN) /
                            8;
}

// range(0): elements in the chain; range(1): 0 the joint index, 1 the linear scan.
BENCHMARK(BM_MeasureCurve)
    ->ArgsProduct({{1000, 10000, 50000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureCurve)
    ->ArgsProduct({{1000, 10000, 100000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// range(0): 100,000 zero-length lines; 50,000 chain elements beside 50,000 far-out lines.
BENCHMARK(BM_MeasureZeroLengthAtOnePoint)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureChainBesideFarOut)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideCurve)->ArgsProduct({{1000, 10000, 100000}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideWalk)->ArgsProduct({{100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewUpdate)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWalkAmongOthers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAmongOthers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindingsAmongOthers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideCurve)
    ->ArgsProduct({{1000, 10000, 100000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
