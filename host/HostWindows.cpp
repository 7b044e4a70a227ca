// The tool's windows as the X server maps them. A message box is mapped a moment after the tool
// says what it holds, so the stand-in waits for the map itself: the server tells every client
// that asks about the windows mapped on its root.
// Xlib's macros (TKeyPress among them) would rename words of the header.
#include "host/HostProcess.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

Display* Connection(void* display) { return static_cast<Display*>(display); }

// A window may be gone by the time its owner is asked for; that is no reason to end the
// stand-in, which Xlib's own handler would.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

TWindowWatch::~TWindowWatch() {
  if (display_) XCloseDisplay(Connection(display_));
}

bool TWindowWatch::Open(const std::string& display) {
  XSetErrorHandler(IgnoreError);
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  display_ = d;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  return true;
}

int TWindowWatch::OwnerOf(unsigned long window) const {
  Display* d = Connection(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int pid = -1;
  const Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
  if (XGetWindowProperty(d, window, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_CARDINAL && format == 32 && count == 1) {
    pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

void TWindowWatch::ReadEvents() {
  Display* d = Connection(display_);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MapNotify) {
      const Window w = event.xmap.window;
      // The owner is named before the window is mapped, so it is there to be read now.
      mapped_.push_back({w, OwnerOf(w)});
    } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
      const Window w =
          event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
      std::erase_if(mapped_, [w](const TMappedWindow& m) { return m.window == w; });
    }
  }
}

bool TWindowWatch::Mapped(const std::string& window) const {
  return std::any_of(mapped_.begin(), mapped_.end(),
                     [&](const TMappedWindow& m) { return std::to_string(m.window) == window; });
}

std::string TWindowWatch::WaitForNewWindow(TChildProcess& tool, int pid,
                                           const std::vector<std::string>& seen,
                                           TSteadyTime deadline) {
  if (!display_) return "";
  Display* d = Connection(display_);
  for (;;) {
    ReadEvents();
    // The latest mapped is the one on top.
    for (auto m = mapped_.rbegin(); m != mapped_.rend(); ++m) {
      std::string name = std::to_string(m->window);
      if (m->pid == pid && std::find(seen.begin(), seen.end(), name) == seen.end()) return name;
    }
    const int ms = MillisecondsLeft(deadline);
    if (tool.end_.ended || ms == 0) return "";
    // Either the server has news, or the tool ends; a wait for one alone could miss the other.
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {tool.ended_.Get(), POLLIN, 0}};
    const int ready = poll(fds, 2, ms);
    if (ready < 0 && errno != EINTR) return "";
    if (ready > 0 && fds[1].revents != 0) tool.Reap(false);
  }
}
