// Any bytes at all, read as the exchange file: the reader must not crash, hang or reach outside
// an array, and what it stores must hold together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

std::filesystem::path& InputPath() {
  static std::filesystem::path path = [] {
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec) /
           ("q208-fuzz-" + std::to_string(std::random_device{}()) + ".txt");
  }();
  return path;
}

void RemoveInput() {
  std::error_code ec;
  std::filesystem::remove(InputPath(), ec);
}

// Every entry of the reading order names a stored entity of its kind.
bool ReadingOrderHolds(const TJGdata& jg) {
  if (jg.EntN < 0 || static_cast<std::size_t>(jg.EntN) > jg.EntNo.size()) return false;
  for (int k = 0; k < jg.EntN; ++k) {
    const TJwwEntNo& e = jg.EntNo[static_cast<std::size_t>(k)];
    if (!jg.VisitEntity(e.yn, e.no, [](const auto&, TJwwEntKind) {})) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The path first: statics go in the reverse order of their making, so it still exists when
  // the handler runs.
  static const bool cleanup = (InputPath(), std::atexit(RemoveInput) == 0);
  (void)cleanup;
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TJGdata jg;
  jg.OpenTempFile(InputPath().u16string());
  if (!ReadingOrderHolds(jg) || jg.IPoints.size() != 100 || jg.LayName.size() != 256) {
    __builtin_trap();
  }
  return 0;
}
