// How fast a whole selection loads: OpenTempFile on a drawing of a million mixed entities,
// against the least any reader must do with the same file (read it, cut it into lines and
// tokens, and turn every token into a number with std::from_chars).
#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "BigDrawing.h"
#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "exchange/JwwGaibu.h"

namespace {

constexpr int kEntities = 1'000'000;

struct Drawing {
  std::u16string name;
  double bytes = 0;
  double lines = 0;
};

// The drawing is made once and written in both encodings the host uses.
class Files {
 public:
  Files() {
    std::error_code ec;
    folder_ = std::filesystem::temp_directory_path(ec) / "q208-bench-reader";
    std::filesystem::create_directories(folder_, ec);
    const std::u16string text = MakeBigDrawing(kEntities);
    std::vector<std::u16string_view> lines;
    SplitLines(text, lines);
    for (const bool utf8 : {true, false}) {
      Drawing& d = utf8 ? utf8_ : ansi_;
      d.name = (folder_ / (utf8 ? "utf8.txt" : "ansi.txt")).u16string();
      SaveTextFile(d.name, text, utf8);
      d.bytes = static_cast<double>(std::filesystem::file_size(PathOf(d.name), ec));
      d.lines = static_cast<double>(lines.size());
    }
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const Drawing& Utf8() const { return utf8_; }
  const Drawing& Ansi() const { return ansi_; }

 private:
  std::filesystem::path folder_;
  Drawing utf8_, ansi_;
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void Report(benchmark::State& state, const Drawing& d) {
  state.SetBytesProcessed(static_cast<std::int64_t>(d.bytes) * state.iterations());
  state.counters["lines/s"] = benchmark::Counter(d.lines * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void ReadWithOpenTempFile(benchmark::State& state, const Drawing& d) {
  for (auto _ : state) {
    TJGdata jg;
    jg.OpenTempFile(d.name);
    benchmark::DoNotOptimize(jg.EntN);
  }
  Report(state, d);
}

void BM_OpenTempFileUtf8(benchmark::State& state) {
  ReadWithOpenTempFile(state, TheFiles().Utf8());
}
void BM_OpenTempFileAnsi(benchmark::State& state) {
  ReadWithOpenTempFile(state, TheFiles().Ansi());
}

// The floor: no decoding, no keywords, no store; every token that parses is summed.
void BM_PlainSplitAndFromChars(benchmark::State& state) {
  const Drawing& d = TheFiles().Utf8();
  for (auto _ : state) {
    std::ifstream in(PathOf(d.name), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    double sum = 0;
    std::size_t tokens = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      const char* p = bytes.data() + start;
      const char* lineEnd = bytes.data() + end;
      while (p < lineEnd) {
        while (p < lineEnd && (*p == ' ' || *p == '\r')) ++p;
        const char* q = p;
        while (q < lineEnd && *q != ' ' && *q != '\r') ++q;
        double v = 0;
        if (std::from_chars(p, q, v).ec == std::errc()) sum += v;
        tokens += q > p;
        p = q;
      }
      start = end + 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(tokens);
  }
  Report(state, d);
}

BENCHMARK(BM_OpenTempFileUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenTempFileAnsi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainSplitAndFromChars)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
