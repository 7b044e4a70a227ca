// The seam to the platform: file tests, the Escape key and the executable's own folder. Only
// this file knows which system it runs on.
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

#include "common/MyFunc.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::function<bool()>& EscapeProbe() {
  static std::function<bool()> probe;
  return probe;
}

#ifdef _WIN32
std::filesystem::path RunningExecutable() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);  // truncated: ask again with more room
  }
}

std::u16string PathText(const std::filesystem::path& p) {
  const std::wstring& native = p.native();
  return std::u16string(native.begin(), native.end());
}
#else
std::filesystem::path RunningExecutable() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

// Through the lenient decoder: a folder name that is not valid UTF-8 must not throw.
std::u16string PathText(const std::filesystem::path& p) { return Utf8ToUtf16(p.native()); }
#endif

}  // namespace

bool FileExistsSafe(const std::u16string& fileName) {
  if (fileName.empty()) return false;
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(PathOf(fileName), ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

// Any failure is reported as false, though the one caller ignores the answer.
bool DeleteFileSafe(const std::u16string& fileName) {
  if (fileName.empty()) return false;
  const std::filesystem::path p = PathOf(fileName);
  std::error_code ec;
  // remove() would also take an empty folder; deleting a file never does.
  const std::filesystem::file_status st = std::filesystem::symlink_status(p, ec);
  if (ec || std::filesystem::is_directory(st)) return false;
  return std::filesystem::remove(p, ec) && !ec;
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

std::u16string ExecutableDir() {
  const std::filesystem::path exe = RunningExecutable();
  if (exe.empty() || !exe.has_parent_path()) return {};  // the platform could not tell
  std::u16string dir = PathText(exe.parent_path());
  if (dir.empty() ||
      dir.back() != static_cast<char16_t>(std::filesystem::path::preferred_separator)) {
    dir.push_back(static_cast<char16_t>(std::filesystem::path::preferred_separator));
  }
  return dir;
}
