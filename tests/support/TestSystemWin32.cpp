// The process changes of TestSystem.h on Windows, which has no file-size limit, no file system a
// test could mount, no locale in the environment and no permission bits: the tests that need them
// skip. Processes and the hidden mark are the system's own.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/TestSystem.h"

bool FileSizeLimit::Available() { return false; }
FileSizeLimit::FileSizeLimit(std::uint64_t) {}
FileSizeLimit::~FileSizeLimit() = default;

// The reason must not be empty, since Mounted() takes an empty one for success.
SmallDisk::SmallDisk(const std::u16string& folder, std::uint64_t, std::uint32_t)
    : folder_(folder), reason_("Windows mounts no file system for a test") {}
SmallDisk::~SmallDisk() = default;

bool LocaleEnvironment::Available() { return false; }
LocaleEnvironment::LocaleEnvironment(const char*) {}
LocaleEnvironment::~LocaleEnvironment() = default;

PermissionsBind::PermissionsBind() = default;
PermissionsBind::~PermissionsBind() = default;

ReadOnlyFolder::ReadOnlyFolder(const std::u16string& folder) : folder_(folder) {}
ReadOnlyFolder::~ReadOnlyFolder() = default;

std::optional<std::uint64_t> ResidentBytes() { return std::nullopt; }

std::uint32_t EndedProcessId() {
  // A writable array and not a literal, because CreateProcessW may modify the command line it is
  // given.
  wchar_t command[] = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    return 0;
  }
  // CreateProcessW returns while the child may still be running; without the wait the id could
  // name a live process.
  WaitForSingleObject(process.hProcess, INFINITE);
  const DWORD id = process.dwProcessId;
  // With the last handle gone the id names no process any more.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return id;
}

namespace {

// Valid on Windows, where wchar_t has 16 bits like char16_t. The pointer lives only as long as the
// string does.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace

RedirectedStandardError::RedirectedStandardError(StandardErrorTo to) {
  const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  saved_ = reinterpret_cast<std::intptr_t>(saved);
  HANDLE file = INVALID_HANDLE_VALUE;
  switch (to) {
    case StandardErrorTo::File: {
      wchar_t folder[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
      // With 0 as its number, GetTempFileNameW picks a free name and creates the file, which is
      // why the open below uses CREATE_ALWAYS. Delete-on-close then removes it with its last
      // handle.
      if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"err", 0, name) == 0) {
        break;
      }
      file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      break;
    }
    case StandardErrorTo::Unwritable:
      // file_ stays -1 here, so the destructor puts the old handle back and has nothing to close.
      active_ = SetStdHandle(STD_ERROR_HANDLE, nullptr) != 0;
      return;
    case StandardErrorTo::ClosedPipe: {
      HANDLE reader = nullptr, writer = nullptr;
      if (!CreatePipe(&reader, &writer, nullptr, 0)) break;
      // With its only reader gone, a write to the pipe fails instead of waiting in the buffer.
      CloseHandle(reader);
      file = writer;
      break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return;
  file_ = reinterpret_cast<std::intptr_t>(file);
  active_ = SetStdHandle(STD_ERROR_HANDLE, file) != 0;
}

RedirectedStandardError::~RedirectedStandardError() {
  // The old handle goes back before the file is closed, so that standard error never names a
  // closed handle.
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(saved_));
  if (file_ != -1) CloseHandle(reinterpret_cast<HANDLE>(file_));
}

std::string RedirectedStandardError::Written() const {
  std::string text;
  if (file_ == -1) return text;
  const HANDLE file = reinterpret_cast<HANDLE>(file_);
  // Reading and writing share this handle's one file position, so it is moved to the start here
  // and has to return to the end before the program writes again.
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return text;
  char buf[512];
  DWORD got = 0;
  while (ReadFile(file, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  // Left at the end, where the next line goes.
  SetFilePointer(file, 0, nullptr, FILE_END);
  return text;
}

bool MarkHidden(const std::u16string& fileName) {
  const DWORD a = GetFileAttributesW(Wide(fileName));
  return a != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(Wide(fileName), (a & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN) &&
         IsMarkedHidden(fileName);
}

bool IsMarkedHidden(const std::u16string& fileName) {
  const DWORD a = GetFileAttributesW(Wide(fileName));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN) != 0;
}

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  if (FILE* pipe = _popen((command + " 2>&1").c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, pipe) != nullptr) run.output += buf;
    // _pclose gives the shell's exit code directly, with no status to unpack as on POSIX, and -1
    // on failure, which is also what ShellRun holds for a command that did not exit.
    run.status = _pclose(pipe);
  }
  return run;
}

bool ForkAvailable() { return false; }
ForkedRun ForkAndRun(const std::function<int()>&) { return {}; }

void KillThisProcess() {
  // Ends the process without running exit handlers or flushing stdio buffers, so text still
  // buffered there never reaches its file.
  TerminateProcess(GetCurrentProcess(), 9);
  std::abort();  // not reached: the process ends within TerminateProcess
}
