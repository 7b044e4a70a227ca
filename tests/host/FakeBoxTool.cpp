// A tool that shows a message box the way the real one does, for the stand-in's tests: a dialog
// whose Return writes the box's line to standard error and maps a second window over it, which
// takes keys while it stands, as a modal box does. Escape in the dialog then cancels.
//   fake-box-tool refuse TEXT   Escape closes the box and leaves the dialog, as a refused OK
//   fake-box-tool save TEXT     Escape closes the box and ends with 1, as a save that failed
// It also says something the way the toolkit does, before and after the box's line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A line as the toolkit's messages come when the stand-in has named their form.
void SayAsToolkit(const char* text) {
  const char* pattern = std::getenv("QT_MESSAGE_PATTERN");
  std::string line = pattern ? pattern : "%{message}";
  const std::size_t at = line.find("%{message}");
  if (at != std::string::npos) line.replace(at, 10, text);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

Window Shown(Display* d, int width) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, 100, 0, 0, 0);
  // How the stand-in finds the tool's windows, as every toolkit marks them.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(d, w, KeyPressMask);
  XMapRaised(d, w);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const bool refuse = std::strcmp(argv[1], "refuse") == 0;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 3;
  SayAsToolkit("starting");
  const Window dialog = Shown(d, 300);
  Window box = None;
  int code = -1;
  while (code < 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type != KeyPress) continue;
    const KeySym key = XLookupKeysym(&event.xkey, 0);
    if (box != None) {
      // A modal box: the dialog takes nothing while it stands.
      if (event.xkey.window != box || key != XK_Escape) continue;
      if (!refuse) {
        code = 1;
        continue;
      }
      XDestroyWindow(d, box);
      XSync(d, False);
      box = None;
    } else if (event.xkey.window == dialog && key == XK_Escape) {
      code = 0;
    } else if (event.xkey.window == dialog && key == XK_Return) {
      std::fprintf(stderr, "%s\n", argv[2]);
      std::fflush(stderr);
      SayAsToolkit("after the box's line");
      box = Shown(d, 200);
      XFlush(d);
    }
  }
  // A sanitizer build counts what is left open as a leak, and ends with a code of its own.
  XCloseDisplay(d);
  return code;
}
