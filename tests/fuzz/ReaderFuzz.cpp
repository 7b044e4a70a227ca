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

template <class T>
bool Holds(const std::vector<T>& a, int count, int index) {
  return count >= 0 && static_cast<std::size_t>(count) <= a.size() && index >= 0 && index < count;
}

// Every entry of the reading order names a stored entity of its kind.
bool ReadingOrderHolds(const TJGdata& jg) {
  if (jg.EntN < 0 || static_cast<std::size_t>(jg.EntN) > jg.EntNo.size()) return false;
  for (int k = 0; k < jg.EntN; ++k) {
    const TJwwEntNo& e = jg.EntNo[static_cast<std::size_t>(k)];
    bool ok = false;
    switch (e.yn) {
      case 1:
        ok = Holds(jg.EntLine, jg.EntLineN, e.no);
        break;
      case 2:
        ok = Holds(jg.EntCirc, jg.EntCircN, e.no);
        break;
      case 3:
        ok = Holds(jg.EntArc, jg.EntArcN, e.no);
        break;
      case 4:
        ok = Holds(jg.EntText, jg.EntTextN, e.no);
        break;
      case 5:
        ok = Holds(jg.EntPnt, jg.EntPntN, e.no);
        break;
      case 6:
        ok = Holds(jg.EntMark, jg.EntMarkN, e.no);
        break;
      case 7:
        ok = Holds(jg.EntDim, jg.EntDimN, e.no);
        break;
      case 8:
        ok = Holds(jg.EntBlk, jg.EntBlkN, e.no);
        break;
      case 9:
        ok = Holds(jg.EntSld2, jg.EntSld2N, e.no);
        break;
      case 10:
        ok = Holds(jg.EntSld3, jg.EntSld3N, e.no);
        break;
      case 11:
        ok = Holds(jg.EntSld4, jg.EntSld4N, e.no);
        break;
      case 12:
        ok = Holds(jg.EntSldC, jg.EntSldCN, e.no);
        break;
      case 13:
        ok = Holds(jg.EntSldE, jg.EntSldEN, e.no);
        break;
      case 14:
        ok = Holds(jg.EntSldO, jg.EntSldON, e.no);
        break;
      case 15:
        ok = Holds(jg.EntSldG, jg.EntSldGN, e.no);
        break;
      default:
        break;
    }
    if (!ok) return false;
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
