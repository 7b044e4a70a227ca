// An X server of the stand-in's own for a machine without a display. Xvfb picks a free display
// number itself and writes it to a descriptor once it takes clients, so nothing is guessed or
// waited out.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/HostProcess.h"

bool TVirtualDisplay::Start(TSteadyTime deadline) {
  TDescriptor reader, writer;
  if (!OpenPipe(reader, writer)) return false;
  // The server writes the number to the end it inherits.
  if (fcntl(writer.Get(), F_SETFD, 0) != 0) return false;
  // Without -noreset the server resets when its last client leaves, and xdotool, a client of
  // its own between the tool's, could find it gone. What it says goes nowhere: it complains
  // about every display number it finds taken on the way.
  const bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(writer.Get()), "-screen",
                                      "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"},
                                     {}, TChildProcess::kDiscard, TChildProcess::kDiscard);
  writer.Reset();
  if (!started) return false;
  std::string number;
  bool whole = false;  // the line ended
  for (;;) {
    const int ms = MillisecondsLeft(deadline);
    if (ms == 0) break;
    pollfd p{reader.Get(), POLLIN, 0};
    const int ready = poll(&p, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    char c = 0;
    // A server that gave up closes its end: the read gives 0.
    if (ready <= 0 || read(reader.Get(), &c, 1) != 1) break;
    if (c == '\n') {
      whole = true;
      break;
    }
    number += c;
  }
  const bool digits =
      whole && !number.empty() &&
      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    server_.Stop();
    return false;
  }
  name_ = ":" + number;
  return true;
}
