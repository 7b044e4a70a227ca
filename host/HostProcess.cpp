// The programs the stand-in starts (the tool, xdotool, Xvfb) and the waits for their ends. A
// process descriptor becomes readable when its process ends, so a wait for an end or for a time
// limit, whichever comes first, is one poll().
#include "host/HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto kGraceAfterTerm = 3s;

// Called through syscall(): the C library's own declarations of these (2.36) lack C linkage.
int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

void SignalThrough(int pidfd, int signal) {
  syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

TChildEnd EndOf(int status) {
  TChildEnd end;
  end.ended = true;
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// Ours with `changes` applied: each NAME=value replaces our NAME or is added.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const std::string& c) {
      return nameOf(c) == nameOf(entry);
    });
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), changes.begin(), changes.end());
  return merged;
}

std::vector<char*> PointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

void TDescriptor::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

bool OpenPipe(TDescriptor& reader, TDescriptor& writer) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  reader.Reset(fds[0]);
  writer.Reset(fds[1]);
  return true;
}

TChildProcess::~TChildProcess() { Stop(); }

bool TChildProcess::Start(const std::vector<std::string>& argv, const std::string& dir, int outFd,
                          int errFd, const std::vector<std::string>& environment) {
  if (argv.empty() || pid_ >= 0) return false;
  // Everything the child needs is made before fork, which leaves it only system calls to make.
  std::vector<std::string> words = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  const std::vector<char*> args = PointersTo(words);
  const std::vector<char*> envp = PointersTo(env);
  // The child reports a failed exec through this pipe; a successful exec closes it empty.
  TDescriptor reader, writer;
  if (!OpenPipe(reader, writer)) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) dup2(devNull, 0);
    const int toOut = outFd == kDiscard ? devNull : outFd;
    const int toErr = errFd == kDiscard ? devNull : errFd;
    if (toOut >= 0) dup2(toOut, 1);
    if (toErr >= 0) dup2(toErr, 2);
    int err = 0;
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
      err = errno;
    } else {
      execvpe(args[0], args.data(), envp.data());
      err = errno;
    }
    [[maybe_unused]] const ssize_t n = write(writer.Get(), &err, sizeof err);
    _exit(127);
  }
  writer.Reset();
  if (pid < 0) return false;
  int err = 0;
  ssize_t n;
  do {
    n = read(reader.Get(), &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  int status = 0;
  if (n > 0) {
    waitpid(pid, &status, 0);
    return false;
  }
  pid_ = pid;
  // The child cannot be reaped before waitpid below, so its id still names it here.
  ended_.Reset(OpenProcessDescriptor(pid));
  if (ended_.Get() < 0) {
    // A kernel older than process descriptors: nothing to wait on without polling.
    kill(pid, SIGKILL);
    Reap(true);
    pid_ = -1;
    return false;
  }
  return true;
}

void TChildProcess::Reap(bool block) {
  if (pid_ < 0 || end_.ended) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    end_ = EndOf(status);
  } else if (r < 0) {
    end_ = TChildEnd{true, -1, 0};  // not ours to wait for any more
  }
  if (end_.ended) ended_.Reset();
}

bool TChildProcess::WaitUntil(TSteadyTime deadline) {
  TChildProcess* const self[] = {this};
  return WaitForFirst(self, deadline) == 0;
}

void TChildProcess::Stop() {
  if (pid_ < 0 || end_.ended) return;
  SignalThrough(ended_.Get(), SIGTERM);
  if (WaitUntil(std::chrono::steady_clock::now() + kGraceAfterTerm)) return;
  SignalThrough(ended_.Get(), SIGKILL);
  Reap(true);
}

int WaitForFirst(std::span<TChildProcess* const> children, TSteadyTime deadline) {
  std::vector<pollfd> fds(children.size());
  for (;;) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i]->end_.ended) return static_cast<int>(i);
      // poll() passes over a negative descriptor: a child never started is never waited for.
      fds[i] = pollfd{children[i]->ended_.Get(), POLLIN, 0};
    }
    const int ms = MillisecondsLeft(deadline);
    if (ms == 0) return -1;
    // An interrupted poll, or one woken by an end, goes round once more to see which.
    const int ready = poll(fds.data(), fds.size(), ms);
    if (ready < 0 && errno != EINTR) return -1;
    for (std::size_t i = 0; ready > 0 && i < children.size(); ++i) {
      if (fds[i].revents != 0) children[i]->Reap(false);
    }
  }
}

int MillisecondsLeft(TSteadyTime deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min<long long>(left.count(), INT_MAX));
}

bool TLineReader::TakeLine(std::string& line) {
  const std::size_t end = pending_.find('\n');
  if (end == std::string::npos) return false;
  line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return true;
}

TLineReader::TResult TLineReader::Next(TChildProcess& program, TSteadyTime deadline,
                                       std::string& line) {
  for (;;) {
    if (TakeLine(line)) return kLine;
    if (drained_) {
      if (pending_.empty()) return kEnded;
      line = std::move(pending_);
      pending_.clear();
      return kLine;
    }
    // Once the program has gone, what is in the pipe is all there is to read, even if a child of
    // its own still holds the other end.
    const bool ended = program.end_.ended;
    pollfd fds[2] = {{source_.Get(), POLLIN, 0}, {program.ended_.Get(), POLLIN, 0}};
    const int ms = ended ? 0 : MillisecondsLeft(deadline);
    if (!ended && ms == 0) return kDeadline;
    const int ready = poll(fds, ended ? 1 : 2, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      drained_ = true;
      continue;
    }
    if (!ended && fds[1].revents != 0) program.Reap(false);
    if (fds[0].revents == 0) {
      if (ended) drained_ = true;
      continue;
    }
    char buf[4096];
    const ssize_t n = read(source_.Get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      drained_ = true;
      continue;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}
