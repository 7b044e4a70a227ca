// The host stand-in: plays the CAD program for one use of the tool. It sends a drawing as the
// exchange file, runs the tool and waits for it, applies the answer as the host would, and
// draws the drawing before and after as SVG pictures.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGaibu.h"

// ---- Applying the answer ---------------------------------------------------------------

// What the exchange file held once the tool had gone.
enum class AnswerKind {
  Unchanged,         // byte for byte as the host wrote it: nothing happened
  Missing,           // the tool left no file at all: nothing to apply
  NothingToAdd,      // "hq"
  ReplaceSelection,  // "hd" first: the selection goes, the answer's entities come
  AddOnly,           // rewritten without "hd": the answer's entities come on top
};

struct AppliedAnswer {
  AnswerKind kind = AnswerKind::Unchanged;
  int removed = 0;  // entities of the selection taken away
  int added = 0;    // entities the answer draws
  // The entities the answer draws, read with the sent drawing's text kinds. Never null.
  std::unique_ptr<TJGdata> drawn = std::make_unique<TJGdata>();
};

// Entities listed in the reading order, skip marks left out.
int CountEntities(const TJGdata& jg);

// sent: the drawing as the host read it from the bytes it wrote into the exchange file;
// answerFile: that file after the tool exited.
AppliedAnswer ApplyAnswer(const TJGdata& sent, std::string_view sentBytes,
                          const std::u16string& answerFile);

// The stores whose entities make up the drawing after the answer, in drawing order.
std::vector<TJGdata*> StoresAfter(TJGdata& sent, AppliedAnswer& applied);

// The drawing after the answer as exchange-file lines, each ended with CR LF: the sent
// drawing's settings, current attributes and indicated points, then the entities. Read back,
// it is a drawing the host could send again.
std::u16string ResultDrawingText(TJGdata& sent, AppliedAnswer& applied);

// ---- Files ------------------------------------------------------------------------------

// A file that could not be written whole is removed.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// ---- Pictures ---------------------------------------------------------------------------

// A rectangle of the drawing in its own millimetres, y upwards.
struct DrawingExtent {
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Add(double x, double y);
};

// Everything the stores draw, plus the indicated points of `marks`.
DrawingExtent ExtentOf(const std::vector<TJGdata*>& stores, const TJGdata& marks);

// One picture on a white background, so that the black colours show. Both pictures of a run
// take the same frame so that they line up. The indicated points of `marks` are marked.
std::string DrawingSvg(const std::vector<TJGdata*>& stores, const TJGdata& marks,
                       const DrawingExtent& frame, std::string_view caption);

// ---- The run ----------------------------------------------------------------------------

struct HostOptions {
  std::string tool;        // the tool's executable; copied alone into `out`
  std::string drawing;     // exchange-format lines: the selection, settings, indicated points
  std::string out;         // where the tool runs and the result and pictures go
  std::string dat;         // optional settings file, put beside the copied tool
  std::string keys;        // "", "Return" or "Escape": pressed in the tool's window
  int timeoutSeconds = 0;  // 0: 60 when keys are pressed, 600 when a user works the dialog
  // The X display the tool's window opens on, as DISPLAY names it; the program fills it from its
  // environment. Empty: there is none, and with keys to press the stand-in starts its own.
  std::string display;
};

// False with a message for the user when the arguments make no run, and with none when they
// ask for help.
bool ParseHostArgs(const std::vector<std::string>& args, HostOptions& options, std::string& error);
std::string HostUsage();

// One use of the tool from start to end. Writes a few lines for the user to `report`.
// 0 when the tool ran and its answer was applied, 1 when it could not run, timed out or the
// result could not be written. Without a display and without keys nobody could work the dialog:
// 1 then too, before any file is written.
int RunHost(const HostOptions& options, std::ostream& report);

// ---- The parts of the run, for the stand-in's own files --------------------------------------
// Nothing outside host/ uses these: RunHost is made of them.

using SteadyTime = std::chrono::steady_clock::time_point;

// A descriptor closed when the object goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1);

 private:
  int fd_;
};

// `path` opened for writing from its start, closed on exec; -1 inside when it cannot be.
Fd OpenForWriting(const std::filesystem::path& path);

// How a program ended.
struct ChildEnd {
  bool ended = false;
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
};

// A program the stand-in started. It is watched through a process descriptor that becomes
// readable when it ends, so waiting for its end, with a time limit, is one poll and no loop of
// sleeps. One still running when the object goes is ended: asked politely, then made to.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `argv` (its first word looked up in PATH) in `dir` ("" keeps ours), with standard
  // input from /dev/null and the given standard output and error (-1: ours). `environment`
  // holds NAME=value entries that replace or add to our own environment. False when the program
  // could not be started at all.
  bool Start(const std::vector<std::string>& argv, const std::string& dir, int outFd, int errFd,
             const std::vector<std::string>& environment = {});
  int Pid() const { return pid_; }
  const ChildEnd& End() const { return end_; }
  // True once it has ended, waiting for that until `deadline` at most.
  bool WaitUntil(SteadyTime deadline);
  // Ends it if it still runs: SIGTERM so that a window can go away cleanly, SIGKILL after a
  // grace time.
  void Stop();

 private:
  friend int WaitForFirst(std::span<ChildProcess* const> children, SteadyTime deadline);
  void Reap(bool block);

  int pid_ = -1;
  Fd ended_;  // the process descriptor
  ChildEnd end_;
};

// Waits until one of the started `children` has ended or `deadline` has passed: the index of one
// that ended, or -1.
int WaitForFirst(std::span<ChildProcess* const> children, SteadyTime deadline);

// What came of pressing a key in the tool's window.
struct KeyPress {
  bool windowSeen = false;
  bool pressed = false;
};

// Waits, through xdotool, until the tool shows a window and that window has the focus, then
// presses `key` there once. Gives up when the tool ends first or `deadline` passes. `environment`
// is given to xdotool as to ChildProcess::Start, so that it finds the tool's display.
KeyPress PressKeyInWindow(ChildProcess& tool, const std::string& key, SteadyTime deadline,
                          const std::vector<std::string>& environment);

// An X server of the stand-in's own (Xvfb) on a free display number, for a machine without one;
// stopped when the object goes.
class VirtualDisplay {
 public:
  // False when no server was ready by `deadline`.
  bool Start(SteadyTime deadline);
  void Stop() { server_.Stop(); }
  // As DISPLAY names it, ":1"; empty until started.
  const std::string& Name() const { return name_; }

 private:
  ChildProcess server_;
  std::string name_;
};
