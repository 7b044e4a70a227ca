// The key pressed in the tool's window when nobody sits at the display. xdotool waits for the
// window to be shown and for the focus to reach it, so the key goes in once, when the window
// takes it, and no timer guesses when that is.
#include <unistd.h>

#include <optional>

#include "host/HostProcess.h"

namespace {

// Runs one xdotool call while the tool runs and gives its standard output; nothing when it
// failed, the tool ended first (unless `mayOutliveTool`) or the deadline passed. A key that
// closes the window can end the tool before xdotool itself has ended; then only xdotool's own
// answer tells whether the key went in.
std::optional<std::string> RunBesideTool(const std::vector<std::string>& argv, TChildProcess& tool,
                                         TSteadyTime deadline,
                                         const std::vector<std::string>& environment,
                                         bool mayOutliveTool = false) {
  TDescriptor reader, writer;
  if (!OpenPipe(reader, writer)) return std::nullopt;
  TChildProcess helper;
  if (!helper.Start(argv, {}, writer.Get(), TChildProcess::kDiscard, environment)) {
    return std::nullopt;
  }
  writer.Reset();
  TChildProcess* const both[] = {&helper, &tool};
  const int first = WaitForFirst(both, deadline);
  const bool helperEnded =
      first == 0 || (first == 1 && mayOutliveTool && helper.WaitUntil(deadline));
  if (!helperEnded || helper.End().exitCode != 0) return std::nullopt;
  // It has ended, so all it wrote is in the pipe and the read ends at its end.
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(reader.Get(), buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return text;
}

// The last line that is not empty; "" when there is none. Both finds lean on npos + 1 being 0:
// a text of newlines only is erased whole, and one line with none is kept whole.
std::string LastLine(std::string text) {
  text.erase(text.find_last_not_of('\n') + 1);
  return text.substr(text.rfind('\n') + 1);
}

}  // namespace

TKeyPress PressKeyInWindow(TChildProcess& tool, const std::string& key, TSteadyTime deadline,
                           const std::vector<std::string>& environment) {
  TKeyPress press;
  // The last visible window is the one on top, should a message box already cover the dialog.
  press.window = LastLine(RunBesideTool({"xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                         std::to_string(tool.Pid())},
                                        tool, deadline, environment)
                              .value_or(""));
  if (press.window.empty()) return press;
  press.pressed = PressKeyIn(tool, press.window, key, deadline, environment);
  return press;
}

bool PressKeyIn(TChildProcess& tool, const std::string& window, const std::string& key,
                TSteadyTime deadline, const std::vector<std::string>& environment,
                bool mayOutliveTool) {
  // Without a window manager only the focus itself can be asked for, not an activation; the
  // key then goes, through the keyboard as a user's would, to the window that holds it.
  return RunBesideTool({"xdotool", "windowfocus", "--sync", window, "key", key}, tool, deadline,
                       environment, mayOutliveTool)
      .has_value();
}
