// Peak memory and time of one whole run on a big selection: a chain of 100,000 elements among
// 1,000,000 other entities, as the host would send it, and the same at a tenth and a hundredth
// of that size to show how the cost grows. Each run is a process of its own, started from
// this program with --run, because a process's peak resident memory only ever grows: the child
// reads its own peak from /proc when the run is over and prints it, and the benchmark reports it
// beside the exchange file's size. OK and Cancel differ in what they write, so both are run.
// Beside them, a selection whose answer is about twice the file (a chain of 100,000 elements
// fifteen times as long, so the pattern makes some nine dashes of each), run with OK, Cancel,
// Escape held once the close has written part of the answer, and OK in a folder that takes no
// new file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "BigDrawing.h"
#include "PlainRun.h"
#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextFile.h"
#include "tests/support/FakeEscapeKey.h"
#include "tests/support/RunAccess.h"
#include "tests/support/SettingsText.h"
#include "tests/support/TestSystem.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;

// A chain of one element for every ten other entities.
constexpr int kChainShare = 10;

std::string g_self;  // this program, to start a run in a process of its own

// The pattern of every run: row 1 of the settings, solid 3, blank 2.
constexpr double kSolid = 3, kBlank = 2;

// The largest resident size this process has had, in bytes, from the kernel's own count.
long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  }
  return -1;
}

// What a run in a process of its own tells the benchmark: its peak memory and whether it did
// what it was asked.
void ReportToParent(bool done) {
  std::cout << PeakResidentBytes() << ' ' << (done ? 1 : 0) << '\n';
}

// What a run in a process of its own does with the dialog, and where.
struct TRunMode {
  bool ok = false;
  // OK, then the Escape key held from this poll of the close on: 0 is the first, before any of
  // the answer is written; a later one comes once part of it is.
  std::optional<std::size_t> escapeFromPoll;
  // The folder takes no new file, so the answer and the settings are rewritten in place.
  bool inPlace = false;
};

// "ok", "cancel", "escape" or "escape:POLL", and "inplace" for OK in a folder that takes no new
// file; a second word "inplace" puts any of them there. Nothing for words it does not know, so
// that a mistyped mode is never run as another.
std::optional<TRunMode> ParseRunMode(const std::string& button, const std::string& where) {
  TRunMode mode;
  if (where == "inplace") {
    mode.inPlace = true;
  } else if (!where.empty()) {
    return std::nullopt;
  }
  if (button == "ok") {
    mode.ok = true;
  } else if (button == "inplace") {
    mode.ok = mode.inPlace = true;
  } else if (button == "escape") {
    mode.ok = true;
    mode.escapeFromPoll = 0;
  } else if (button.rfind("escape:", 0) == 0 && button.size() > 7 &&
             button.find_first_not_of("0123456789", 7) == std::string::npos) {
    mode.ok = true;
    mode.escapeFromPoll = std::stoul(button.substr(7));
  } else if (button != "cancel") {
    return std::nullopt;
  }
  return mode;
}

// One whole run as the window drives it, in this process: start-up, OK or Cancel, close. The
// messages the user would see go to standard error, one a line, for comparing two builds.
int RunOnce(const std::string& folder, const TRunMode& mode) {
  // Bound before the start-up, as a host's folder would be all along.
  std::optional<ReadOnlyFolder> refusing;
  if (mode.inPlace) {
    refusing.emplace(fs::path(folder).u16string());
    if (!refusing->Active()) {
      std::cerr << "bench_memory: this process cannot make " << folder << " refuse new files\n";
      return 3;
    }
  }
  TDashRun run;
  // Shown nowhere: the run itself writes each box's line to standard error.
  TDashRunTestAccess::Sinks(run).ShowMessage = [](const std::u16string&) {};
  run.FormShow((fs::path(folder) / "q208").u16string());
  const TDialogValues shown = run.DialogValues();
  const bool accepted = mode.ok && run.Button1Click(shown);
  if (!accepted) run.Button2Click();
  std::optional<FakeEscapeKey> escape;
  if (mode.escapeFromPoll) escape.emplace(std::u16string(*mode.escapeFromPoll, u'-'), true);
  run.FormClose(shown, 50, 50);
  ReportToParent(accepted);
  return run.ExitCode();
}

// The selection whose answer is about twice the file: a meandering chain of 100,000 elements
// (some 900,000 dashes, close to the most a run makes) among 700,000 others.
constexpr int kLongDashesChain = 100'000;
constexpr int kLongDashesOthers = 700'000;

// The selection of `others` entities with its chain, and the settings whose row 1 is the pattern.
// The selection with long dashes is saved in the ANSI code page, as most hosts send it.
bool WriteInputs(const fs::path& selection, const fs::path& settings, int others,
                 bool longDashes = false) {
  SettingsText pattern = SettingsText::Defaults();
  pattern[SettingsText::PitchLine(1, 1)] = FloatToText(kSolid);
  pattern[SettingsText::PitchLine(1, 2)] = FloatToText(kBlank);
  const std::u16string drawing = longDashes ? MakeBigDrawing(others, kLongDashesChain, true)
                                            : MakeBigDrawing(others, others / kChainShare);
  return SaveTextFile(selection.u16string(), drawing, !longDashes) &&
         SaveTextFile(settings.u16string(), pattern.Text(), true);
}

// The selection and settings written once; each run works on a fresh copy of the selection.
class Inputs {
 public:
  Inputs(int others, bool longDashes) {
    std::error_code ec;
    root_ = fs::temp_directory_path(ec) /
            ("q208-bench-memory-" + std::to_string(others) + (longDashes ? "-long-" : "-") +
             std::to_string(std::random_device{}()));
    fs::create_directories(root_, ec);
    WriteInputs(root_ / "selection.txt", root_ / "settings.dat", others, longDashes);
    size_ = static_cast<double>(fs::file_size(root_ / "selection.txt", ec));
  }
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A folder holding the tool's exchange file and settings as the host leaves them.
  fs::path Fresh() const {
    fs::path folder = root_ / "run";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::copy_file(root_ / "selection.txt", folder / "JWC_TEMP.TXT", ec);
    fs::copy_file(root_ / "settings.dat", folder / "q208.dat", ec);
    return folder;
  }
  double Size() const { return size_; }

 private:
  fs::path root_;
  double size_ = 0;
};

// One set a size, made when first asked for: the largest takes seconds to write.
Inputs& InputsOf(int others, bool longDashes = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Inputs>> made;
  std::unique_ptr<Inputs>& inputs = made[{others, longDashes}];
  if (!inputs) inputs = std::make_unique<Inputs>(others, longDashes);
  return *inputs;
}

// Runs `mode` (as --run takes it, or "plain") on a fresh copy of the inputs in a process of its
// own, timing it from start to exit and reporting its peak memory.
void MeasureChild(benchmark::State& state, Inputs& inputs, const std::string& mode) {
  double peak = 0, accepted = 0;
  for (auto _ : state) {
    const fs::path folder = inputs.Fresh();
    const fs::path report = folder.parent_path() / "report.txt";
    std::string command = "'" + g_self;
    command.append("' --run '").append(folder.string()).append("' ").append(mode);
    command.append(" > '").append(report.string()).append("'");
    // The copies just made are written out first: otherwise the run pays for writing them back
    // while it writes its own answer, and the first run of a size is timed slower than the rest.
    if (std::system("sync") != 0) {
      state.SkipWithError("sync failed");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    std::ifstream in(report);
    if (status != 0 || !(in >> peak >> accepted)) {
      state.SkipWithError("the run did not finish");
      return;
    }
    if (mode != "cancel" && mode != "plain" && accepted != 1) {
      state.SkipWithError("the OK was refused");
    }
  }
  state.counters["file_MB"] = inputs.Size() / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_per_file"] = peak / inputs.Size();
}

void BM_WholeRunPeakMemory(benchmark::State& state) {
  MeasureChild(state, InputsOf(static_cast<int>(state.range(1))),
               state.range(0) == 1 ? "ok" : "cancel");
}
BENCHMARK(BM_WholeRunPeakMemory)
    ->ArgNames({"ok", "others"})
    ->ArgsProduct({{1, 0}, {10'000, 100'000, 1'000'000}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The selection whose answer is about twice the file: OK, Cancel, Escape held once the close has
// written some 100,000 entities (past the first piece of the answer), and OK in place.
void BM_LongDashesPeakMemory(benchmark::State& state) {
  const char* const modes[] = {"ok", "cancel", "escape:1000", "inplace"};
  MeasureChild(state, InputsOf(static_cast<int>(state.range(1)), true), modes[state.range(0)]);
}
BENCHMARK(BM_LongDashesPeakMemory)
    ->ArgNames({"ok_cancel_escape_inplace", "others"})
    ->ArgsProduct({{0, 1, 2, 3}, {kLongDashesOthers}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor for the OK run: the same selection through PlainRun.
void BM_PlainRunBaseline(benchmark::State& state) {
  MeasureChild(state, InputsOf(static_cast<int>(state.range(0))), "plain");
}
BENCHMARK(BM_PlainRunBaseline)
    ->ArgName("others")
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The inputs of one size in a folder of the caller's, as the host would leave them: for
  // comparing what two builds make of the very same files.
  // "long" makes the selection whose answer is about twice the file.
  if ((argc == 4 || (argc == 5 && std::string(argv[4]) == "long")) &&
      std::string(argv[1]) == "--inputs") {
    const fs::path folder = argv[2];
    return WriteInputs(folder / "JWC_TEMP.TXT", folder / "q208.dat", std::atoi(argv[3]), argc == 5)
               ? 0
               : 1;
  }
  // What --run takes, for scripts that must know whether this build has a mode.
  if (argc >= 2 && std::string(argv[1]) == "--run-modes") {
    std::cout << "ok cancel escape escape:POLL inplace plain, and a second word inplace\n";
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--run") {
    const std::string button = argv[3];
    if (button == "plain" && argc == 4) {
      const bool done = PlainRun(argv[2], kSolid, kBlank);
      ReportToParent(done);
      return done ? 0 : 1;
    }
    const std::optional<TRunMode> mode = ParseRunMode(button, argc == 5 ? argv[4] : "");
    if (!mode) {
      std::cerr << "bench_memory: unknown run mode\n";
      return 2;
    }
    return RunOnce(argv[2], *mode);
  }
  g_self = ExecutablePath().empty() ? argv[0] : PathOf(ExecutablePath()).string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
