// One use of the tool: the folder it runs in, the display its window opens on, the process and
// its time limit, and the report of what came of it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <system_error>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextFile.h"
#include "host/Host.h"
#include "host/HostProcess.h"

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kKeysTimeoutSeconds = 60;
constexpr int kUserTimeoutSeconds = 600;
constexpr auto kDisplayStartLimit = 30s;  // for Xvfb to take clients

namespace fs = std::filesystem;

// Qt's own messages, marked so that they are told apart from the lines of the tool's boxes.
constexpr std::string_view kToolkitMark = "qt: ";

struct TToolRun {
  std::string keys;  // pressed in its window; empty when a user works the dialog
  int timeoutSeconds = 0;
  bool started = false;
  TKeyPress press;
  TChildEnd end;  // ended only when it exited within the time limit
  // The texts of the message boxes the tool showed and the stand-in closed, in turn.
  std::vector<std::string> boxes;
  bool TimedOut() const { return started && !end.ended; }
  // Only then is there an answer to apply: a tool that never started or was ended wrote none.
  bool EndedByItself() const { return started && end.ended; }
};

// `path` opened for writing from its start, closed on exec; -1 inside when it cannot be.
TDescriptor OpenForWriting(const fs::path& path) {
  return TDescriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

// A line the tool wrote for a box it shows, not one of the toolkit's.
bool IsBoxLine(std::string_view line) { return !line.empty() && !line.starts_with(kToolkitMark); }

// Nobody sits at the display: a box the tool shows is closed with Escape, and so is the dialog
// behind it if it is still there, which cancels. Nothing when no new window of the tool comes,
// so the line was no box's.
void CloseBox(TChildProcess& tool, TWindowWatch& windows, const std::string& line,
              TSteadyTime deadline, const std::vector<std::string>& environment,
              std::vector<std::string>& closed, TToolRun& run) {
  std::vector<std::string> seen = closed;
  seen.push_back(run.press.window);
  const std::string box = windows.WaitForNewWindow(tool, tool.Pid(), seen, deadline);
  if (box.empty()) return;
  closed.push_back(box);
  run.boxes.push_back(line);
  PressKeyIn(tool, box, "Escape", deadline, environment);
  if (!run.press.window.empty() && windows.Mapped(run.press.window)) {
    PressKeyIn(tool, run.press.window, "Escape", deadline, environment, false);
  }
}

// Runs the tool with its output read line by line into `log`, presses the key once its window
// has the focus, and waits for it to exit, ending it at the time limit.
TToolRun RunTool(const fs::path& exe, const fs::path& dir, const fs::path& log,
                 const THostOptions& options, int timeoutSeconds,
                 const std::vector<std::string>& environment, const std::string& display,
                 std::ostream& report) {
  TToolRun run;
  run.keys = options.keys;
  run.timeoutSeconds = timeoutSeconds;
  const TDescriptor logFd = OpenForWriting(log);
  TLineReader output;
  TDescriptor writer;
  if (!OpenPipe(output.Source(), writer)) return run;
  // Watched from before the start, so that no window the tool maps goes unseen.
  TWindowWatch windows;
  const bool pressing = !options.keys.empty();
  if (pressing) windows.Open(display);
  // The tool starts in its own folder, so a relative name would point elsewhere.
  std::error_code ec;
  const fs::path absolute = fs::absolute(exe, ec);
  std::vector<std::string> toolEnvironment = environment;
  toolEnvironment.push_back("QT_MESSAGE_PATTERN=" + std::string(kToolkitMark) + "%{message}");
  TChildProcess tool;
  if (!tool.Start({ec ? exe.string() : absolute.string()}, dir.string(), writer.Get(), writer.Get(),
                  toolEnvironment)) {
    return run;
  }
  writer.Reset();
  run.started = true;
  const TSteadyTime deadline = TClock::now() + std::chrono::seconds(timeoutSeconds);
  if (pressing) {
    run.press = PressKeyInWindow(tool, options.keys, deadline, environment);
    if (run.press.pressed) report << "Pressed " << options.keys << " in the tool's window.\n";
  }
  std::vector<std::string> closed;
  std::string line;
  for (;;) {
    const TLineReader::TResult r = output.Next(tool, deadline, line);
    if (r == TLineReader::kDeadline) {
      tool.Stop();
      return run;
    }
    if (r == TLineReader::kEnded) break;
    if (logFd.Get() >= 0) {
      line += '\n';
      [[maybe_unused]] const ssize_t n = write(logFd.Get(), line.data(), line.size());
      line.pop_back();
    }
    if (pressing && IsBoxLine(line)) {
      CloseBox(tool, windows, line, deadline, environment, closed, run);
    }
  }
  if (tool.WaitUntil(deadline)) {
    run.end = tool.End();
    return run;
  }
  tool.Stop();
  return run;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void ReportAnswer(const TAppliedAnswer& applied, const std::string& exchangeName,
                  std::ostream& report) {
  switch (applied.kind) {
    case TAnswerKind::Unchanged:
      report << "The exchange file is as the host wrote it (the dialog was cancelled or closed): "
                "nothing changed.\n";
      break;
    case TAnswerKind::Missing:
      report << "The tool left no " << exchangeName << ": nothing applied.\n";
      break;
    case TAnswerKind::NothingToAdd:
      report << "The tool answered \"hq\": nothing to add, nothing removed.\n";
      break;
    case TAnswerKind::ReplaceSelection:
      report << "The tool answered \"hd\": " << Plural(applied.removed, "entity", "entities")
             << " of the selection removed, " << applied.added << " added.\n";
      break;
    case TAnswerKind::AddOnly:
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

// The tool's folder as the host leaves it: a copy of the tool, its settings if given, and the
// drawing as the exchange file.
struct TToolFolder {
  fs::path tool, exchange, log;
};

bool PrepareFolder(const THostOptions& options, const std::string& sentBytes, TToolFolder& folder,
                   std::ostream& report) {
  std::error_code ec;
  const fs::path tool(options.tool), out(options.out);
  fs::create_directories(out, ec);
  folder.tool = out / tool.filename();
  fs::path datCopy = folder.tool;
  datCopy.replace_extension(".dat");
  folder.exchange = out / "JWC_TEMP.TXT";
  folder.log = out / "tool-output.txt";
  if (fs::exists(out / "result.txt", ec)) {
    report << "The files of an earlier run in " << out.string() << " are replaced.\n";
  }
  if (!CopyFresh(tool, folder.tool)) {
    report << "Cannot copy the tool into " << out.string() << ".\n";
    return false;
  }
  if (!options.dat.empty() && !CopyFresh(options.dat, datCopy)) {
    report << "Cannot copy the settings file " << options.dat << " to " << datCopy.string()
           << ".\n";
    return false;
  }
  if (!WriteFileBytes(folder.exchange, sentBytes)) {
    report << "Cannot write " << folder.exchange.string() << ".\n";
    return false;
  }
  return true;
}

// The display the tool's window opens on: the one named, or a virtual one of our own when there
// is none and keys are to be pressed. The environment that names it to the tool.
bool ChooseDisplay(const THostOptions& options, TVirtualDisplay& virtualDisplay,
                   std::vector<std::string>& environment, std::ostream& report) {
  // The display named is the one the tool and xdotool go to, whatever our own environment says.
  environment = {"DISPLAY=" + options.display};
  if (!options.display.empty()) return true;
  if (options.keys.empty()) {
    report << "There is no DISPLAY, so nobody could work the tool's dialog: give --keys Return "
              "or --keys Escape to have it run on a virtual display. Nothing was run.\n";
    return false;
  }
  if (!virtualDisplay.Start(TClock::now() + kDisplayStartLimit)) {
    report << "There is no DISPLAY, and no virtual display (Xvfb) could be started for the "
              "tool's window. Nothing was run.\n";
    return false;
  }
  // The toolkit might otherwise pick another kind of display the session names.
  environment = {"DISPLAY=" + virtualDisplay.Name(), "QT_QPA_PLATFORM=xcb"};
  return true;
}

// The boxes' texts as the user would have read them, one after another.
std::string Quoted(const std::vector<std::string>& texts) {
  std::string quoted;
  for (const std::string& t : texts) quoted += "\xE3\x80\x8C" + t + "\xE3\x80\x8D";  // 「」
  return quoted;
}

bool NothingApplied(TAnswerKind kind) {
  return kind == TAnswerKind::Unchanged || kind == TAnswerKind::Missing ||
         kind == TAnswerKind::NothingToAdd;
}

// What the run came to, with the answer as the host applied it, told to the user. 0, or 1 when
// nothing could be applied or the tool could not do what it was asked.
int ReportRun(const TToolRun& run, const TToolFolder& folder, const TAppliedAnswer& applied,
              std::ostream& report) {
  if (!run.keys.empty() && run.started && run.press.window.empty()) {
    report << "Found no window of the tool to press " << run.keys << " in (xdotool finds it).\n";
  }
  int status = 0;
  if (!run.started) {
    report << "The tool " << folder.tool.string() << " could not be started: nothing applied.\n";
    status = 1;
  } else if (run.TimedOut()) {
    report << "The tool did not exit within " << run.timeoutSeconds
           << " s, so it was ended. Nothing applied.\n";
    status = 1;
  } else {
    if (run.end.signal != 0) {
      report << "The tool was ended by signal " << run.end.signal << ".\n";
    } else if (run.end.exitCode != 0 && run.boxes.empty()) {
      report << "The tool exited with code " << run.end.exitCode << ".\n";
    }
    // A box that the dialog's Cancel followed, with the drawing left as it was sent, came from
    // the OK; any other came from the close, when the tool writes its files.
    const bool refused =
        !run.boxes.empty() && run.end.exitCode == 0 && applied.kind == TAnswerKind::Unchanged;
    if (refused) {
      report << "The tool refused OK: " << Quoted(run.boxes) << ". Nothing applied.\n";
      status = 1;
    } else {
      if (!run.boxes.empty()) {
        report << "The tool could not save: " << Quoted(run.boxes) << ".\n";
        status = 1;
      }
      if (!run.boxes.empty() && NothingApplied(applied.kind)) {
        report << "Nothing applied.\n";
      } else {
        ReportAnswer(applied, folder.exchange.filename().string(), report);
      }
    }
  }
  // Toolkits chatter on every start; the messages matter only when something went wrong that no
  // box has said.
  const bool wentWrong =
      run.boxes.empty() && (status != 0 || run.end.signal != 0 || run.end.exitCode != 0);
  std::error_code ec;
  const std::uintmax_t logSize = fs::file_size(folder.log, ec);
  if (wentWrong && !ec && logSize > 0) {
    report << "The tool's own messages: " << folder.log.string() << "\n";
  }
  return status;
}

// The drawing after the answer, and the pictures before and after in one frame. A drawing the
// answer did not change is left as it came, as a host that applies nothing leaves its own.
// Where they are is said only after a run that went as asked; after any other, the lines before
// say what happened instead.
bool WriteResults(const fs::path& out, TJGdata& sent, const std::string& sentBytes,
                  TAppliedAnswer& applied, bool say, std::ostream& report) {
  const fs::path result = out / "result.txt";
  const fs::path before = out / "before.svg", after = out / "after.svg";
  const std::vector<TJGdata*> beforeStores{&sent};
  const std::vector<TJGdata*> afterStores = StoresAfter(sent, applied);
  TExtent frame = ExtentOf(beforeStores, sent);
  const TExtent afterExtent = ExtentOf(afterStores, sent);
  if (!afterExtent.empty) {
    frame.Add(afterExtent.minX, afterExtent.minY);
    frame.Add(afterExtent.maxX, afterExtent.maxY);
  }
  int afterCount = 0;
  for (const TJGdata* store : afterStores) afterCount += CountEntities(*store);
  const std::string afterCaption = "after: " + Plural(afterCount, "entity", "entities");
  const bool written =
      (NothingApplied(applied.kind)
           ? WriteFileBytes(result, sentBytes)
           : static_cast<bool>(
                 SaveTextFile(PathText(result), ResultDrawingText(sent, applied), true))) &&
      WriteFileBytes(before,
                     DrawingSvg(beforeStores, sent, frame,
                                "before: " + Plural(CountEntities(sent), "entity", "entities"))) &&
      WriteFileBytes(after, DrawingSvg(afterStores, sent, frame, afterCaption));
  if (!written) {
    report << "Cannot write the result into " << out.string() << ".\n";
    return false;
  }
  if (!say) return true;
  report << "Result drawing: " << result.string() << "\n";
  report << "Pictures: " << before.string() << " (before), " << after.string() << " (after)\n";
  return true;
}

}  // namespace

int RunHost(const THostOptions& options, std::ostream& report) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(options.tool), ec)) {
    report << "No tool at " << options.tool << ".\n";
    return 1;
  }
  std::string sentBytes;
  // The drawing's name as the program's file functions take it.
  const std::u16string drawingName = PathText(options.drawing);
  if (!ReadFileBytes(drawingName, sentBytes)) {
    report << "Cannot read the drawing " << options.drawing << ".\n";
    return 1;
  }
  TVirtualDisplay virtualDisplay;
  std::vector<std::string> environment;
  if (!ChooseDisplay(options, virtualDisplay, environment, report)) return 1;
  TToolFolder folder;
  if (!PrepareFolder(options, sentBytes, folder, report)) return 1;
  TJGdata sent;
  sent.OpenTempFile(drawingName);
  const int entities = CountEntities(sent);
  if (entities == 0) {
    // The tool has its own word for it, which the user should see too.
    report << options.drawing << " holds no entities: is it an exchange file? It goes to the "
           << "tool as " << folder.exchange.string() << " all the same.\n";
  } else {
    report << "Sent " << options.drawing << " to the tool as " << folder.exchange.string() << ": "
           << Plural(entities, "entity", "entities") << ".\n";
  }

  int timeout = options.timeoutSeconds;
  if (timeout <= 0) timeout = options.keys.empty() ? kUserTimeoutSeconds : kKeysTimeoutSeconds;
  if (!virtualDisplay.Name().empty()) {
    report << "There is no DISPLAY: the tool's window opens on a virtual display of its own, "
           << virtualDisplay.Name() << " (Xvfb), stopped when the tool has gone.\n";
  }
  report << "The tool is given " << timeout << " s to exit, then ended (--timeout SECONDS sets "
         << "another limit).\n";
  const std::string display =
      virtualDisplay.Name().empty() ? options.display : virtualDisplay.Name();
  const TToolRun run =
      RunTool(folder.tool, options.out, folder.log, options, timeout, environment, display, report);
  virtualDisplay.Stop();
  TAppliedAnswer applied;
  if (run.EndedByItself()) applied = ApplyAnswer(sent, sentBytes, PathText(folder.exchange));
  const int status = ReportRun(run, folder, applied, report);
  if (!WriteResults(options.out, sent, sentBytes, applied, status == 0, report)) return 1;
  return status;
}
