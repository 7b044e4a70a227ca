// One use of the tool: the folder it runs in, the process and its time limit, the keys pressed
// in its window when nobody sits at the display, and the report of what came of it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "common/MyFunc.h"
#include "host/Host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kKeysTimeoutSeconds = 60;
constexpr int kUserTimeoutSeconds = 600;
constexpr auto kPoll = 25ms;
constexpr auto kSettle = 700ms;        // a window just mapped may not take keys yet
constexpr auto kPressAgainAfter = 6s;  // a press that closed nothing is tried again
constexpr auto kGraceAfterTerm = 3s;
constexpr auto kHelperTimeout = 5s;  // one xdotool call

namespace fs = std::filesystem;

struct ChildEnd {
  bool ended = false;
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Starts `argv` in `dir` with the given standard output and error (-1: inherited). Returns the
// process id, or -1 when the program could not be started at all.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, int outFd, int errFd) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child reports a failed exec through this pipe; a successful exec closes it empty.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    if (outFd >= 0) dup2(outFd, 1);
    if (errFd >= 0) dup2(errFd, 2);
    int err = 0;
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
      err = errno;
    } else {
      execvp(args[0], args.data());
      err = errno;
    }
    [[maybe_unused]] const ssize_t n = write(report[1], &err, sizeof err);
    _exit(127);
  }
  close(report[1]);
  Fd reader(report[0]);
  if (pid < 0) return -1;
  int err = 0;
  ssize_t n;
  do {
    n = read(reader.Get(), &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    return -1;
  }
  return pid;
}

ChildEnd EndOf(int status) {
  ChildEnd end;
  end.ended = true;
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

ChildEnd Poll(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) return EndOf(status);
  if (r < 0 && errno != EINTR) return ChildEnd{true, -1, 0};  // not ours to wait for any more
  return {};
}

ChildEnd WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    const ChildEnd end = Poll(pid);
    if (end.ended || Clock::now() >= deadline) return end;
    std::this_thread::sleep_for(kPoll);
  }
}

// Asks politely first, so that a window can go away cleanly; then insists.
void Kill(pid_t pid) {
  kill(pid, SIGTERM);
  if (WaitUntil(pid, Clock::now() + kGraceAfterTerm).ended) return;
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Runs a short helper program and gives its standard output; empty when it failed or took
// too long.
std::string RunHelper(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  Fd reader(out[0]), writer(out[1]);
  const Fd devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
  const pid_t pid = Spawn(argv, {}, writer.Get(), devNull.Get());
  writer.Reset();
  if (pid < 0) return {};
  const ChildEnd end = WaitUntil(pid, Clock::now() + kHelperTimeout);
  if (!end.ended) {
    Kill(pid);
    return {};
  }
  fcntl(reader.Get(), F_SETFL, O_NONBLOCK);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(reader.Get(), buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return end.exitCode == 0 ? text : std::string();
}

// The tool's visible window; the last one listed, so that a message box over the dialog is
// the one that gets the key.
std::string FindWindow(pid_t pid) {
  const std::string ids =
      RunHelper({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  std::string last;
  std::size_t begin = 0;
  while (begin < ids.size()) {
    std::size_t end = ids.find('\n', begin);
    if (end == std::string::npos) end = ids.size();
    if (end > begin) last = ids.substr(begin, end - begin);
    begin = end + 1;
  }
  return last;
}

void PressKey(const std::string& window, const std::string& key) {
  RunHelper({"xdotool", "windowfocus", window});
  std::this_thread::sleep_for(150ms);
  RunHelper({"xdotool", "key", key});
}

struct ToolRun {
  bool started = false;
  bool timedOut = false;
  bool windowSeen = false;
  ChildEnd end;
  std::vector<std::string> pressed;
};

// The keys to press, one after another, while the tool is still running: the asked key, once
// more in case the window was not ready, then Escape to leave a message box and the dialog.
std::vector<std::string> PressPlan(const std::string& key) {
  if (key.empty()) return {};
  if (key == "Escape") return {"Escape", "Escape", "Escape"};
  return {key, key, "Escape", "Escape"};
}

ToolRun RunTool(const fs::path& exe, const fs::path& dir, const fs::path& log,
                const std::string& keys, int timeoutSeconds) {
  ToolRun run;
  const Fd logFd(open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // The tool starts in its own folder, so a relative name would point elsewhere.
  std::error_code ec;
  const fs::path absolute = fs::absolute(exe, ec);
  const pid_t pid =
      Spawn({ec ? exe.string() : absolute.string()}, dir.string(), logFd.Get(), logFd.Get());
  if (pid < 0) return run;
  run.started = true;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  const std::vector<std::string> plan = PressPlan(keys);
  std::size_t next = 0;
  Clock::time_point pressAt = Clock::now();
  for (;;) {
    run.end = Poll(pid);
    if (run.end.ended) return run;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    if (next < plan.size() && now >= pressAt) {
      const std::string window = FindWindow(pid);
      if (window.empty()) {
        pressAt = now + 200ms;
      } else if (!run.windowSeen) {
        run.windowSeen = true;
        pressAt = now + kSettle;
      } else {
        PressKey(window, plan[next]);
        run.pressed.push_back(plan[next++]);
        pressAt = Clock::now() + kPressAgainAfter;
      }
    }
    std::this_thread::sleep_for(kPoll);
  }
  run.timedOut = true;
  Kill(pid);
  return run;
}

std::u16string U16(const fs::path& p) { return Utf8ToUtf16(p.string()); }

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string s;
  for (const std::string& k : keys) s += (s.empty() ? "" : ", ") + k;
  return s;
}

void ReportAnswer(const AppliedAnswer& applied, const std::string& exchangeName,
                  std::ostream& report) {
  switch (applied.kind) {
    case AnswerKind::Unchanged:
      report << "The exchange file is as the host wrote it (the dialog was cancelled or closed): "
                "nothing changed.\n";
      break;
    case AnswerKind::Missing:
      report << "The tool left no " << exchangeName << ": nothing applied.\n";
      break;
    case AnswerKind::NothingToAdd:
      report << "The tool answered \"hq\": nothing to add, nothing removed.\n";
      break;
    case AnswerKind::ReplaceSelection:
      report << "The tool answered \"hd\": " << Plural(applied.removed, "entity", "entities")
             << " of the selection removed, " << applied.added << " added.\n";
      break;
    case AnswerKind::AddOnly:
      report << "The tool's answer has no \"hd\": nothing removed, "
             << Plural(applied.added, "entity", "entities") << " added.\n";
      break;
  }
}

// Copies `from` to `to` whole; an older copy goes first, since a running copy cannot be
// overwritten in place.
bool CopyFresh(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::equivalent(from, to, ec) && !ec) return true;
  fs::remove(to, ec);
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace

std::string HostUsage() {
  return "usage: q208-host --tool PATH --drawing FILE --out DIR [--dat FILE]\n"
         "                 [--keys Return|Escape] [--timeout SECONDS]\n"
         "Plays the host CAD program for one use of the tool: copies the tool into DIR with the\n"
         "settings file beside it, writes the drawing there as JWC_TEMP.TXT, runs the tool and\n"
         "applies its answer. Writes DIR/result.txt and the pictures DIR/before.svg and\n"
         "DIR/after.svg. With --keys the key is pressed in the tool's window.\n";
}

bool ParseHostArgs(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
  options = HostOptions{};
  error.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return false;
    std::string* target = nullptr;
    if (a == "--tool") target = &options.tool;
    if (a == "--drawing") target = &options.drawing;
    if (a == "--out") target = &options.out;
    if (a == "--dat") target = &options.dat;
    if (a == "--keys") target = &options.keys;
    std::string timeout;
    if (a == "--timeout") target = &timeout;
    if (!target) {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    *target = args[++i];
    if (target == &timeout) {
      int seconds = 0;
      const auto r = std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
      if (r.ec != std::errc() || r.ptr != timeout.data() + timeout.size() || seconds <= 0) {
        error = "--timeout needs a whole number of seconds above 0";
        return false;
      }
      options.timeoutSeconds = seconds;
    }
  }
  if (options.tool.empty() || options.drawing.empty() || options.out.empty()) {
    error = "--tool, --drawing and --out are needed";
    return false;
  }
  if (!options.keys.empty() && options.keys != "Return" && options.keys != "Escape") {
    error = "--keys takes Return or Escape";
    return false;
  }
  return true;
}

int RunHost(const HostOptions& options, std::ostream& report) {
  std::error_code ec;
  const fs::path tool(options.tool), out(options.out);
  if (!fs::is_regular_file(tool, ec)) {
    report << "No tool at " << options.tool << ".\n";
    return 1;
  }
  std::string sentBytes;
  if (!ReadFileBytes(options.drawing, sentBytes)) {
    report << "Cannot read the drawing " << options.drawing << ".\n";
    return 1;
  }
  fs::create_directories(out, ec);
  const fs::path toolCopy = out / tool.filename();
  fs::path datCopy = toolCopy;
  datCopy.replace_extension(".dat");
  const fs::path exchange = out / "JWC_TEMP.TXT";
  if (!CopyFresh(tool, toolCopy)) {
    report << "Cannot copy the tool into " << out.string() << ".\n";
    return 1;
  }
  if (!options.dat.empty() && !CopyFresh(options.dat, datCopy)) {
    report << "Cannot copy the settings file " << options.dat << " to " << datCopy.string()
           << ".\n";
    return 1;
  }
  if (!WriteFileBytes(exchange, sentBytes)) {
    report << "Cannot write " << exchange.string() << ".\n";
    return 1;
  }
  TJGdata sent;
  sent.OpenTempFile(U16(options.drawing));
  report << "Sent " << options.drawing << " to the tool as " << exchange.string() << ": "
         << Plural(CountEntities(sent), "entity", "entities") << ".\n";

  int timeout = options.timeoutSeconds;
  if (timeout <= 0) timeout = options.keys.empty() ? kUserTimeoutSeconds : kKeysTimeoutSeconds;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    report << "There is no DISPLAY, so the tool's window has nowhere to open.\n";
  }
  const fs::path log = out / "tool-output.txt";
  const ToolRun run = RunTool(toolCopy, out, log, options.keys, timeout);
  if (!run.pressed.empty()) {
    report << "Pressed " << JoinKeys(run.pressed) << " in the tool's window.\n";
  } else if (!options.keys.empty() && run.started && !run.windowSeen) {
    report << "Found no window of the tool to press " << options.keys
           << " in (xdotool finds it).\n";
  }

  AppliedAnswer applied;
  int status = 0;
  if (!run.started) {
    report << "The tool " << toolCopy.string() << " could not be started: nothing applied.\n";
    status = 1;
  } else if (run.timedOut) {
    report << "The tool did not exit within " << timeout
           << " s, so it was ended. Nothing applied.\n";
    status = 1;
  } else {
    if (run.end.signal != 0) {
      report << "The tool was ended by signal " << run.end.signal << ".\n";
    } else if (run.end.exitCode != 0) {
      report << "The tool exited with code " << run.end.exitCode << ".\n";
    }
    applied = ApplyAnswer(sent, sentBytes, U16(exchange));
    ReportAnswer(applied, exchange.filename().string(), report);
  }
  // Toolkits chatter on every start; the messages matter only when something went wrong.
  const bool wentWrong = status != 0 || run.end.signal != 0 || run.end.exitCode != 0;
  const std::uintmax_t logSize = fs::file_size(log, ec);
  if (wentWrong && !ec && logSize > 0) {
    report << "The tool's own messages: " << log.string() << "\n";
  }

  const fs::path result = out / "result.txt";
  const fs::path before = out / "before.svg", after = out / "after.svg";
  const std::vector<TJGdata*> beforeStores{&sent};
  const std::vector<TJGdata*> afterStores = StoresAfter(sent, applied);
  DrawingExtent frame = ExtentOf(beforeStores, sent);
  const DrawingExtent afterExtent = ExtentOf(afterStores, sent);
  if (!afterExtent.empty) {
    frame.Add(afterExtent.minX, afterExtent.minY);
    frame.Add(afterExtent.maxX, afterExtent.maxY);
  }
  int afterCount = 0;
  for (const TJGdata* store : afterStores) afterCount += CountEntities(*store);
  const std::string afterCaption = "after: " + Plural(afterCount, "entity", "entities");
  const bool written =
      SaveTextFile(U16(result), ResultDrawingText(sent, applied), true) &&
      WriteFileBytes(before,
                     DrawingSvg(beforeStores, sent, frame,
                                "before: " + Plural(CountEntities(sent), "entity", "entities"))) &&
      WriteFileBytes(after, DrawingSvg(afterStores, sent, frame, afterCaption));
  if (!written) {
    report << "Cannot write the result into " << out.string() << ".\n";
    return 1;
  }
  report << "Result drawing: " << result.string() << "\n";
  report << "Pictures: " << before.string() << " (before), " << after.string() << " (after)\n";
  return status;
}
