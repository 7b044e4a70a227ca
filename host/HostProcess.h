// The stand-in's own parts of a run: the programs it starts (the tool, xdotool, Xvfb), the waits
// for their ends, the key pressed in the tool's window and the virtual display. Only host/ uses
// them: RunHost is made of them.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

using TSteadyTime = std::chrono::steady_clock::time_point;

// A descriptor of a pipe or a process, closed when the object goes. It stays apart from the file
// seam's owner in common/TextFile.cpp: that one gives its handle back through the installed file
// calls, which the failing double counts and may fail, and the save asks how the close went; these
// are the stand-in's own POSIX descriptors, which no double sees and whose close nobody asks
// about, and the product, built for Windows, has no POSIX descriptors for common/ to own.
class TDescriptor {
 public:
  explicit TDescriptor(int fd = -1) : fd_(fd) {}
  ~TDescriptor() { Reset(); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1);

 private:
  int fd_;
};

// A pipe, both ends closed on exec. False when none could be made.
bool OpenPipe(TDescriptor& reader, TDescriptor& writer);

// How a program ended.
struct TChildEnd {
  bool ended = false;
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
};

// A program the stand-in started. It is watched through a process descriptor that becomes
// readable when it ends, so waiting for its end, with a time limit, is one poll and no loop of
// sleeps. One still running when the object goes is ended: asked politely, then made to.
class TChildProcess {
 public:
  // As outFd or errFd: what the program writes there goes nowhere.
  static constexpr int kDiscard = -2;

  TChildProcess() = default;
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts `argv` (its first word looked up in PATH) in `dir` ("" keeps ours), with standard
  // input from /dev/null and the given standard output and error (-1: ours, kDiscard: none).
  // `environment` holds NAME=value entries that replace or add to our own environment. False
  // when the program could not be started at all.
  bool Start(const std::vector<std::string>& argv, const std::string& dir, int outFd, int errFd,
             const std::vector<std::string>& environment = {});
  int Pid() const { return pid_; }
  const TChildEnd& End() const { return end_; }
  // True once it has ended, waiting for that until `deadline` at most.
  bool WaitUntil(TSteadyTime deadline);
  // Ends it if it still runs: SIGTERM so that a window can go away cleanly, SIGKILL after a
  // grace time.
  void Stop();

 private:
  friend int WaitForFirst(std::span<TChildProcess* const> children, TSteadyTime deadline);
  friend class TLineReader;
  friend class TWindowWatch;
  void Reap(bool block);

  int pid_ = -1;
  TDescriptor ended_;  // the process descriptor
  TChildEnd end_;
};

// Waits until one of the started `children` has ended or `deadline` has passed: the index of one
// that ended, or -1.
int WaitForFirst(std::span<TChildProcess* const> children, TSteadyTime deadline);

// The time left until `deadline` as poll() takes it: whole milliseconds, rounded up so that a
// wait does not end just short of it, and at most INT_MAX. 0 once it has passed.
int MillisecondsLeft(TSteadyTime deadline);

// What a program writes, read a line at a time as it comes, while its end is watched too: a
// program that wrote nothing more and ended, or left a child holding the pipe, ends the reading.
class TLineReader {
 public:
  enum TResult { kLine, kEnded, kDeadline };
  // The end to give the program as its output; ours once the program has started.
  TDescriptor& Source() { return source_; }
  // A whole line, without its end, as soon as it has come; kEnded once `program` has ended and
  // all it wrote has been read (a last line without an end comes as a line first).
  TResult Next(TChildProcess& program, TSteadyTime deadline, std::string& line);

 private:
  bool TakeLine(std::string& line);
  TDescriptor source_;
  std::string pending_;
  bool drained_ = false;
};

// What came of pressing a key in the tool's window.
struct TKeyPress {
  std::string window;  // as xdotool names it; empty when none was found
  bool pressed = false;
};

// Waits, through xdotool, until the tool shows a window and that window has the focus, then
// presses `key` there once. Gives up when the tool ends first or `deadline` passes. `environment`
// is given to xdotool as to TChildProcess::Start, so that it finds the tool's display.
TKeyPress PressKeyInWindow(TChildProcess& tool, const std::string& key, TSteadyTime deadline,
                           const std::vector<std::string>& environment);
// The same in the window named, once it has the focus. Unless `mayOutliveTool`, an end of the
// tool ends the try: a window going away with its tool may never take the focus.
bool PressKeyIn(TChildProcess& tool, const std::string& window, const std::string& key,
                TSteadyTime deadline, const std::vector<std::string>& environment,
                bool mayOutliveTool = true);

// The top-level windows the tool maps on its display, watched through the server's own map
// events, so that a window the tool is about to show is waited for, not looked for again and
// again.
class TWindowWatch {
 public:
  TWindowWatch() = default;
  ~TWindowWatch();
  TWindowWatch(const TWindowWatch&) = delete;
  TWindowWatch& operator=(const TWindowWatch&) = delete;
  // Starts watching `display` before the tool starts; false when it cannot be reached.
  bool Open(const std::string& display);
  // Waits until a window of process `pid` that is none of `seen` is mapped (or was since Open and
  // still is), and gives it as xdotool names it; "" when `tool` ended or `deadline` passed first.
  std::string WaitForNewWindow(TChildProcess& tool, int pid, const std::vector<std::string>& seen,
                               TSteadyTime deadline);
  // Whether that window is still mapped, as far as the events read so far tell.
  bool Mapped(const std::string& window) const;

 private:
  void ReadEvents();
  int OwnerOf(unsigned long window) const;
  struct TMappedWindow {
    unsigned long window;
    int pid;
  };
  void* display_ = nullptr;  // the Xlib connection, kept out of this header
  std::vector<TMappedWindow> mapped_;
};

// An X server of the stand-in's own (Xvfb) on a free display number, for a machine without one;
// stopped when the object goes.
class TVirtualDisplay {
 public:
  // False when no server was ready by `deadline`.
  bool Start(TSteadyTime deadline);
  void Stop() { server_.Stop(); }
  // As DISPLAY names it, ":1"; empty until started.
  const std::string& Name() const { return name_; }

 private:
  TChildProcess server_;
  std::string name_;
};
