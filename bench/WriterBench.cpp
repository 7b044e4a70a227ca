// Writing the answer to a million-entity selection: the re-emission of every stored entity
// and the save, beside a plain writer that formats the same numbers with std::to_chars and
// writes them, which is what the exchange file costs at the least.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "BigDrawing.h"
#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "exchange/JwwGaibu.h"
#include "tests/support/FailingFileCalls.h"

namespace {

// Every benchmark below works on the drawing made from this one count, so their times can be set
// side by side.
constexpr int kEntities = 1'000'000;

// A private folder for the input and the answers, removed when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    std::error_code ec;
    // The random suffix keeps two runs at the same time out of each other's files. With the
    // error_code overloads a failure does not throw; without a temporary directory the path is
    // empty and the folder lands under the current directory.
    path_ = std::filesystem::temp_directory_path(ec) /
            ("q208-bench-writer-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_, ec);
  }
  ~BenchFolder() {
    std::error_code ec;
    // The overload with an error_code does not throw, which matters in a destructor: an exception
    // leaving it would end the program.
    std::filesystem::remove_all(path_, ec);
  }
  std::u16string File(const char* name) const { return (path_ / name).u16string(); }

 private:
  std::filesystem::path path_;
};

BenchFolder& Folder() {
  // Created on first use and destroyed after main returns, so the files last through every
  // benchmark.
  static BenchFolder folder;
  return folder;
}

// The big drawing, read once as the host's UTF-8 file, shared by every benchmark.
TJGdata& BigStore() {
  // The initialiser runs once, on the first call. Each benchmark calls BigStore before its timed
  // loop, so making and loading the drawing is not measured. The store is not deleted and lives
  // until the process ends.
  static TJGdata* store = [] {
    const std::u16string name = Folder().File("input.txt");
    SaveTextFile(name, MakeBigDrawing(kEntities), true);
    auto* jg = new TJGdata;
    jg->OpenTempFile(name);
    return jg;
  }();
  return *store;
}

std::uintmax_t SizeOf(const std::u16string& name) {
  std::error_code ec;
  // On failure file_size returns the largest uintmax_t, which would wreck the byte rate, so an
  // error is turned into 0.
  const std::uintmax_t n = std::filesystem::file_size(PathOf(name), ec);
  return ec ? 0 : n;
}

void Report(benchmark::State& state, int lines, std::uintmax_t bytes) {
  state.counters["lines"] = lines;
  // The value is for one iteration; the library multiplies it by the iterations and divides by the
  // time. 1,000,000 lines over 10 iterations in 5 s show as 2,000,000 lines/s.
  state.counters["lines/s"] =
      benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void EmitAll(TJGdata& jg) {
  jg.StopJwwGaibu();
  jg.S_Init();
  jg.SendMem(u"hd");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

void BM_EmitAndSave(benchmark::State& state) {
  TJGdata& jg = BigStore();
  const std::u16string out = Folder().File("JWC_TEMP.TXT");
  for (auto _ : state) {
    EmitAll(jg);
    benchmark::DoNotOptimize(jg.SaveTempFile(out));
  }
  Report(state, jg.t_MemN, SizeOf(out));
}
// Wall-clock time, because CPU time would leave out the waiting on the disk.
BENCHMARK(BM_EmitAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves apart, to see where the time goes.
void BM_EmitOnly(benchmark::State& state) {
  TJGdata& jg = BigStore();
  for (auto _ : state) EmitAll(jg);
  // Nothing is written to a file here, hence 0 bytes.
  Report(state, jg.t_MemN, 0);
}
BENCHMARK(BM_EmitOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOnly(benchmark::State& state) {
  TJGdata& jg = BigStore();
  // Emitted once outside the timing, so that there are lines to save even when a filter runs this
  // benchmark alone.
  EmitAll(jg);
  const std::u16string out = Folder().File("JWC_TEMP.TXT");
  for (auto _ : state) benchmark::DoNotOptimize(jg.SaveTempFile(out));
  Report(state, jg.t_MemN, SizeOf(out));
}
BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save where the folder takes no new file, through the suites' double of the file calls that
// refuses them: the answer is written over the host's own file where it stands. Each round puts
// the host's selection back first, untimed, so that every save rewrites the file the host sent.
void BM_SaveInPlace(benchmark::State& state) {
  TJGdata& jg = BigStore();
  EmitAll(jg);
  const std::u16string out = Folder().File("JWC_TEMP.TXT");
  const std::filesystem::path sent = PathOf(Folder().File("input.txt"));
  FailingFileCalls refusing;
  refusing.RefuseNewFiles = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::copy_file(sent, PathOf(out), std::filesystem::copy_options::overwrite_existing,
                               ec);
    state.ResumeTiming();
    InstalledFileCalls installed(refusing);
    if (!jg.SaveTempFile(out)) state.SkipWithError("the save in place failed");
  }
  Report(state, jg.t_MemN, SizeOf(out));
  // The calls one save made, whatever number of rounds the library ran.
  const double saves = std::max(refusing.Count(FileCall::OpenToRewrite), 1);
  state.counters["writes"] = refusing.Count(FileCall::WriteAt) / saves;
  state.counters["flushes"] = refusing.Count(FileCall::Flush) / saves;
}
BENCHMARK(BM_SaveInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Baseline: the same entities' numbers, to_chars into one byte string, one write -------

class PlainLines {
 public:
  // The writers return the object so that a line reads as one chain:
  // Word("pt").Real(1.5).Real(2).End() gives "pt 1.5 2" and CR LF.
  PlainLines& Word(std::string_view s) {
    Separate();
    out_ += s;
    return *this;
  }
  PlainLines& Real(double v) {
    Separate();
    char buf[32];
    // Fifteen significant digits, as FloatToText keeps: 0.1 + 0.2 comes out as 0.3. The longest
    // result, such as -1.23456789012345e-308, has 22 characters and fits the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out_.append(buf, r.ptr);
    return *this;
  }
  PlainLines& Int(int v) {
    Separate();
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    return *this;
  }
  PlainLines& Quoted(std::u16string_view text) {
    // Brings its own blank instead of calling Separate, so it belongs after another value on the
    // line.
    out_ += " \"";
    out_ += Utf16ToUtf8(text);
    return *this;
  }
  void End() {
    out_ += "\r\n";
    fresh_ = true;
    ++lines_;
  }
  const std::string& Bytes() const { return out_; }
  int Count() const { return lines_; }

 private:
  void Separate() {
    if (!fresh_) out_ += ' ';
    fresh_ = false;
  }
  std::string out_;
  bool fresh_ = true;
  int lines_ = 0;
};

// The kinds the big drawing holds; the baseline writes each without attribute lines.
void PlainEntity(const TJGdata& jg, const TJwwEntNo& e, PlainLines& l) {
  // The visitor picks the lambda by record type; the generic one at the end takes the remaining
  // types and writes nothing.
  jg.VisitEntity(
      e.yn, e.no,
      TOverloaded{
          [&](const TJwwEntLine& r, TJwwEntKind) {
            l.Real(r.x1).Real(r.y1).Real(r.x2).Real(r.y2).End();
          },
          [&](const TJwwEntCircle& r, TJwwEntKind) {
            l.Word("ci").Real(r.cx).Real(r.cy).Real(r.cr).End();
          },
          [&](const TJwwEntArc& r, TJwwEntKind) {
            l.Word("ci").Real(r.cx).Real(r.cy).Real(r.cr).Real(r.sa).Real(r.ea).Real(r.he).Real(
                r.ka);
            l.End();
          },
          [&](const TJwwEntText& r, TJwwEntKind) {
            l.Word("ch").Real(r.x1).Real(r.y1).Real(r.x2).Real(r.y2).Quoted(r.st).End();
          },
          [&](const TJwwEntPnt& r, TJwwEntKind) { l.Word("pt").Real(r.px).Real(r.py).End(); },
          [&](const TJwwEntMark& r, TJwwEntKind) {
            l.Word("pt").Real(r.px).Real(r.py).Real(r.bai).Real(r.ang).Int(r.cod).End();
          },
          [&](const TJwwEntDim& r, TJwwEntKind) {
            // A dimension counts as three lines: the word, its line and its text.
            l.Word("msg").End();
            l.Real(r.lin.x1).Real(r.lin.y1).Real(r.lin.x2).Real(r.lin.y2).End();
            l.Word("cs").Real(r.txt.x1).Real(r.txt.y1).Real(r.txt.x2).Real(r.txt.y2);
            l.Quoted(r.txt.st).End();
          },
          [&](const TJwwEntSld4& r, TJwwEntKind) {
            l.Word("sl").Real(r.x1).Real(r.y1).Real(r.x2).Real(r.y2);
            l.Real(r.x3).Real(r.y3).Real(r.x4).Real(r.y4).End();
          },
          [&](const TJwwEntSldC& r, TJwwEntKind kind) {
            if (kind != ekSolidC) return;
            l.Word("sc").Real(r.cx).Real(r.cy).Real(r.cr).Real(r.he).Real(r.ka).Real(r.sa).Real(
                r.da);
            l.Int(r.fl).End();
          },
          [](const auto&, TJwwEntKind) {},
      });
}

void BM_BaselineToChars(benchmark::State& state) {
  const TJGdata& jg = BigStore();
  const std::string out = PathOf(Folder().File("baseline.txt")).string();
  int lines = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    PlainLines l;  // fresh memory each round, as the tool's one answer per run has
    l.Word("hd").End();
    for (int i = 0; i < jg.EntN; ++i) PlainEntity(jg, jg.EntNo[static_cast<std::size_t>(i)], l);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite("\xEF\xBB\xBF", 1, 3, f);
      std::fwrite(l.Bytes().data(), 1, l.Bytes().size(), f);
      std::fclose(f);
    }
    lines = l.Count();
    // The 3 is the byte-order mark, written straight to the file and not part of the buffer.
    bytes = l.Bytes().size() + 3;
  }
  Report(state, lines, bytes);
}
BENCHMARK(BM_BaselineToChars)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
