// The Escape key's state for the re-emission's abandon check. Kept apart because the X11
// headers define macros (None, Bool, Status ...) that collide with Qt's names.
#include <QGuiApplication>

#include "tool/Form1.h"

// After Qt: these headers would break Qt's own.
#include <X11/Xlib.h>
#include <X11/keysym.h>

bool TForm1::EscapeKeyDown() {
  // Under the offscreen platform, Wayland or with no application, there is no X server to ask.
  auto* app = qGuiApp;
  if (app == nullptr) return false;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return false;
  Display* display = x11->display();
  if (display == nullptr) return false;
  const KeyCode code = XKeysymToKeycode(display, XK_Escape);
  if (code == 0) return false;
  // One bit per key code, whatever window has the focus: the state of the key itself.
  char keys[32] = {};
  XQueryKeymap(display, keys);
  return ((static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1U) != 0;
}
