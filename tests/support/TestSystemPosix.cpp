// The process changes of TestSystem.h through the POSIX resource limits, environment, processes,
// and Linux's own mounts and the capabilities that let root ignore permissions.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/Platform.h"
#include "tests/support/TestSystem.h"

bool FileSizeLimit::Available() { return true; }

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit saved{};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
  savedCurrent_ = saved.rlim_cur;
  savedMaximum_ = saved.rlim_max;
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  changed_ = true;
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(bytes);
  applied_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (!changed_) return;  // getrlimit failed: nothing was changed
  if (applied_) {
    rlimit saved{};
    saved.rlim_cur = static_cast<rlim_t>(savedCurrent_);
    saved.rlim_max = static_cast<rlim_t>(savedMaximum_);
    setrlimit(RLIMIT_FSIZE, &saved);
  }
  std::signal(SIGXFSZ, previousHandler_);
}

SmallDisk::SmallDisk(const std::u16string& folder, std::uint64_t bytes, std::uint32_t files)
    : folder_(folder) {
  // tmpfs counts both: its size in whole pages, and its files, the root included, in inodes.
  const std::string options =
      "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(files) + ",mode=0700";
  if (::mount("q208-test", PathOf(folder_).c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              options.c_str()) != 0) {
    reason_ = std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  if (!Mounted()) return;
  const std::string path = PathOf(folder_).native();
  // Something still open in it keeps it busy; detached, it goes once that is closed, and the
  // folder under it is empty again for its owner to remove.
  if (::umount2(path.c_str(), 0) != 0) ::umount2(path.c_str(), MNT_DETACH);
}

bool LocaleEnvironment::Available() { return true; }

LocaleEnvironment::LocaleEnvironment(const char* locale) {
  if (const char* old = std::getenv("LC_ALL")) saved_ = old;
  setenv("LC_ALL", locale, 1);
}

LocaleEnvironment::~LocaleEnvironment() {
  if (saved_) {
    setenv("LC_ALL", saved_->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

namespace {

// Root passes every permission check by these; without them it is held to the bits as the
// file's owner is.
constexpr std::uint32_t kPermissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

}  // namespace

PermissionsBind::PermissionsBind() {
  if (geteuid() != 0) {
    active_ = true;
    return;
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  savedEffective_[0] = data[0].effective;
  savedEffective_[1] = data[1].effective;
  data[0].effective &= ~kPermissionOverrides;
  dropped_ = active_ = syscall(SYS_capset, &header, data) == 0;
}

PermissionsBind::~PermissionsBind() {
  if (!dropped_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) == 0) {
    data[0].effective = savedEffective_[0];
    data[1].effective = savedEffective_[1];
    syscall(SYS_capset, &header, data);
  }
}

ReadOnlyFolder::ReadOnlyFolder(const std::u16string& folder) : folder_(folder) {
  struct stat st {};
  const std::string path = PathOf(folder_).native();
  if (!bind_.Active() || stat(path.c_str(), &st) != 0) return;
  savedMode_ = st.st_mode & 07777;
  active_ = chmod(path.c_str(), savedMode_ & ~static_cast<mode_t>(0222)) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  // Writable again, so that the folder and what is in it can be removed.
  if (active_) chmod(PathOf(folder_).c_str(), static_cast<mode_t>(savedMode_));
}

std::uint32_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child < 0) return 0;
  int status = 0;
  // Reaped, so that the id is free again and names no process, not even a zombie.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return static_cast<std::uint32_t>(child);
}

// Linux's own count; other systems have no /proc, and the file is missing there.
std::optional<std::uint64_t> ResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return std::nullopt;
}

RedirectedStandardError::RedirectedStandardError(StandardErrorTo to) {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0) return;
  switch (to) {
    case StandardErrorTo::File: {
      char name[] = "/tmp/q208-stderr-XXXXXX";
      file_ = mkstemp(name);
      if (file_ >= 0) unlink(name);
      break;
    }
    case StandardErrorTo::Unwritable:
      file_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
      break;
    case StandardErrorTo::ClosedPipe: {
      int ends[2];
      if (pipe(ends) != 0) break;
      close(ends[0]);
      file_ = ends[1];
      break;
    }
  }
  active_ = file_ >= 0 && dup2(static_cast<int>(file_), STDERR_FILENO) >= 0;
}

RedirectedStandardError::~RedirectedStandardError() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(static_cast<int>(saved_), STDERR_FILENO);
  close(static_cast<int>(saved_));
  if (file_ >= 0) close(static_cast<int>(file_));
}

std::string RedirectedStandardError::Written() const {
  std::string text;
  char buf[512];
  for (off_t at = 0;;) {
    const ssize_t n = pread(static_cast<int>(file_), buf, sizeof buf, at);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

bool MarkHidden(const std::u16string&) { return false; }
bool IsMarkedHidden(const std::u16string&) { return false; }

ShellRun RunShell(const std::string& command) {
  ShellRun run;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, pipe) != nullptr) run.output += buf;
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  return run;
}

bool ForkAvailable() { return true; }

ForkedRun ForkAndRun(const std::function<int()>& body) {
  ForkedRun run;
  const pid_t child = fork();
  if (child == 0) _exit(body());
  if (child < 0) return run;
  run.started = true;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return run;
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return run;
}

void KillThisProcess() {
  raise(SIGKILL);
  std::abort();  // not reached: SIGKILL cannot be caught or ignored
}
