// What a test may change about its own process to reach a path the program cannot be led down
// otherwise: a file-size limit that makes writes fail as a full disk would, the locale the
// environment names, file permissions that bind even root, a process that has ended, and the
// hidden mark of Windows files. Where the system has no such thing, the test skips. Tests of whole
// programs also start them through the system's shell here.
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

// Takes the write permission off a folder for as long as the object lives, and makes permissions
// bind this process even when it runs as root, which ignores them otherwise: the folder then
// refuses new files, while a file in it that allows writing may still be written.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::u16string& folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  // False where that cannot be had: Windows guards folders with access lists, which Wine, running
  // as root here, does not enforce.
  bool Active() const { return active_; }

 private:
  std::u16string folder_;
  bool active_ = false;
  bool dropped_ = false;
  std::uint32_t savedEffective_[2] = {};
  std::uint32_t savedMode_ = 0;
};

// The id of a process that ran and has ended, so that no process has it now; 0 when no process
// could be started.
std::uint32_t EndedProcessId();

// The hidden mark of a Windows file. POSIX has none: both give false there.
bool MarkHidden(const std::u16string& fileName);
bool IsMarkedHidden(const std::u16string& fileName);

// A command run through the system's shell: its exit code, -1 when it did not exit, and its
// standard output and error together.
struct ShellRun {
  int status = -1;
  std::string output;
};
ShellRun RunShell(const std::string& command);
