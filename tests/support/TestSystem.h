// What a test may change about its own process to reach a path the program cannot be led down
// otherwise: a file-size limit that makes writes fail as a full disk would, a small disk of its
// own to fill for real, the locale the environment names, file permissions that bind even root, a
// process that has ended, the hidden mark of Windows files and where standard error goes; and how
// much of the process is resident. Where the system has no such thing, the test skips. Tests of
// whole programs also start them through the system's shell here, and tests of a killed run kill a
// copy of their own process.
#pragma once

#include <cstdint>
#include <functional>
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

// A file system of its own, `bytes` large and with room for `files` files and folders (its root
// among them), mounted on the empty `folder` for as long as the object lives: a disk that a test
// may fill to the last block and the last file. Mounting one takes a privilege a test may lack.
class SmallDisk {
 public:
  SmallDisk(const std::u16string& folder, std::uint64_t bytes, std::uint32_t files);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return reason_.empty(); }
  // Why it could not be mounted, for the message of a skipped test; empty once it is.
  const std::string& Reason() const { return reason_; }

 private:
  std::u16string folder_;
  std::string reason_;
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

// Makes file permissions bind this process for as long as the object lives, even when it runs as
// root, which ignores them otherwise: the process then meets a file as its owner, a user, would.
class PermissionsBind {
 public:
  PermissionsBind();
  ~PermissionsBind();
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;
  // False where the process could not give up what lets it pass every check. Windows has no
  // permission bits to bind; there it is false too.
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  bool dropped_ = false;
  std::uint32_t savedEffective_[2] = {};
};

// Takes the write permission off a folder for as long as the object lives, with permissions bound
// as above: the folder then refuses new files, while a file in it that allows writing may still
// be written.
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
  PermissionsBind bind_;
  bool active_ = false;
  std::uint32_t savedMode_ = 0;
};

// The id of a process that ran and has ended, so that no process has it now; 0 when no process
// could be started.
std::uint32_t EndedProcessId();

// How much of this process's memory is resident now, for a test of what freeing gives back to the
// system; none where that cannot be told. On Windows the heap's own rule decides (large blocks
// are mapped apart), and Wine's heap gives nothing back, so there is nothing to hold it to.
std::optional<std::uint64_t> ResidentBytes();

// Where this process's standard error goes for as long as the object lives, in place of where it
// went: a file that keeps what the program writes there; one that takes no write (on Windows no
// handle at all, as a program of the windows subsystem started without handles has it; on POSIX
// a descriptor open only to read); or a pipe whose reader has gone.
enum class StandardErrorTo { File, Unwritable, ClosedPipe };
class RedirectedStandardError {
 public:
  explicit RedirectedStandardError(StandardErrorTo to);
  ~RedirectedStandardError();
  RedirectedStandardError(const RedirectedStandardError&) = delete;
  RedirectedStandardError& operator=(const RedirectedStandardError&) = delete;
  bool Active() const { return active_; }
  // What was written to the file so far; empty for the others.
  std::string Written() const;

 private:
  bool active_ = false;
  std::intptr_t saved_ = -1;  // the standard error it replaced: a descriptor, or a HANDLE
  std::intptr_t file_ = -1;   // the file or the pipe's writing end
};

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

// A copy of this process, for a test that must see what a killed run leaves on the disk. Windows
// cannot copy a running process: there ForkAvailable is false and ForkAndRun starts nothing.
bool ForkAvailable();
// How the copy ended.
struct ForkedRun {
  bool started = false;
  bool killed = false;  // by KillThisProcess
  int exitCode = -1;    // what `body` returned, when it did
};
// Runs `body` in a copy of this process and waits for the copy to end, however long that takes.
// The copy ends with what `body` returns, running none of the exit handlers it inherited: they
// belong to the test program, which goes on in this process.
ForkedRun ForkAndRun(const std::function<int()>& body);
// Ends this process at once, as kill -9 or a power cut ends a program: nothing is flushed or
// closed, no handler runs.
[[noreturn]] void KillThisProcess();
