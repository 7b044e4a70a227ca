// What a test may change about its own process to reach a path the program cannot be led down
// otherwise: a file-size limit that makes writes fail as a full disk would, and the locale the
// environment names. Where the system has no such thing, Available() says so and the test skips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Lowers the largest file this process may write; writes past it fail instead of raising the
// signal that would end the test. Restored when the object goes.
class FileSizeLimit {
 public:
  // Windows has no per-process limit on the size of a file.
  static bool Available();
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t savedCurrent_ = 0;
  std::uint64_t savedMaximum_ = 0;
  void (*previousHandler_)(int) = nullptr;
  bool changed_ = false;
  bool applied_ = false;
};

// Names `locale` in LC_ALL for as long as the object lives.
class LocaleEnvironment {
 public:
  // On Windows the user's region comes from the system's settings, never the environment.
  static bool Available();
  explicit LocaleEnvironment(const char* locale);
  ~LocaleEnvironment();
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  std::optional<std::string> saved_;
};
