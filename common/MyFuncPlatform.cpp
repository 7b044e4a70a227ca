// File tests and deletion, the Escape key probe, colour values and the executable's own folder:
// the program's side of the platform, written once on top of the standard library and the seam
// in Platform.h.
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "common/MyFunc.h"
#include "common/Platform.h"

namespace {

std::function<bool()>& EscapeProbe() {
  static std::function<bool()> probe;
  return probe;
}

}  // namespace

bool FileExistsSafe(const std::u16string& fileName) {
  if (fileName.empty()) return false;
  TFileStatus status;
  // A name the system cannot tell about (no right to look, a loop of links, a failing disk)
  // may well be a file: the read that follows fails with the system's reason. Taken as no file,
  // the settings there would be replaced by the defaults.
  if (FileCalls().Status(PathOf(fileName), status) != kNoError) return true;
  return status.exists && !status.folder;
}

// Any failure is reported as false, though the one caller ignores the answer.
bool DeleteFileSafe(const std::u16string& fileName) {
  if (fileName.empty()) return false;
  try {
    const std::filesystem::path p = PathOf(fileName);
    std::error_code ec;
    // Removing a name would also take an empty folder; deleting a file never does.
    const std::filesystem::file_status st = std::filesystem::symlink_status(p, ec);
    if (ec || std::filesystem::is_directory(st)) return false;
    return Retried([&] { return FileCalls().Remove(p); }) == kNoError;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool EscapePressed() {
  const std::function<bool()>& probe = EscapeProbe();
  return probe ? probe() : false;
}

void SetEscapeProbe(std::function<bool()> probe) { EscapeProbe() = std::move(probe); }

// Wraps like the 32-bit sum it is instead of overflowing when a caller passes more than a byte.
int MakeRGB(int r, int g, int b) {
  return static_cast<int>(static_cast<unsigned>(r) + static_cast<unsigned>(g) * 256u +
                          static_cast<unsigned>(b) * 65536u);
}

std::size_t FileNameStart(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i;
  }
  return 0;
}

// Empty where the platform could not tell.
std::u16string FolderOf(std::u16string_view path) {
  return std::u16string(path.substr(0, FileNameStart(path)));
}
