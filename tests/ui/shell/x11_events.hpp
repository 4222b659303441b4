// Input for a window under a real (virtual) X server, sent the way the
// server delivers it: for the window tests, in this process's windows and in
// the game's own binary.
#pragma once

#if TW_HAVE_X11

#include <X11/Xlib.h>

#include <cstdlib>

namespace x11_test {

inline bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

// A key pressed or let go in the window; flushed at once.
inline void send_key(Display* dpy, Window w, KeySym sym, bool press) {
  XEvent e{};
  e.xkey.type = press ? KeyPress : KeyRelease;
  e.xkey.display = dpy;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(dpy);
  e.xkey.subwindow = None;
  e.xkey.time = CurrentTime;
  e.xkey.same_screen = True;
  e.xkey.keycode = XKeysymToKeycode(dpy, sym);
  XSendEvent(dpy, w, True, press ? KeyPressMask : KeyReleaseMask, &e);
  XSync(dpy, False);
}

// The primary button pressed or let go at (x, y) of the window, the pointer
// moved there first (the window reads the pointer from the server at a
// button event); flushed at once.
inline void send_button(Display* dpy, Window w, int x, int y, bool press) {
  XEvent e{};
  e.xbutton.type = press ? ButtonPress : ButtonRelease;
  e.xbutton.display = dpy;
  e.xbutton.window = w;
  e.xbutton.root = DefaultRootWindow(dpy);
  e.xbutton.time = CurrentTime;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.same_screen = True;
  e.xbutton.button = Button1;
  if (!press) e.xbutton.state = Button1Mask;
  XWarpPointer(dpy, None, w, 0, 0, 0, 0, x, y);
  XSendEvent(dpy, w, True, press ? ButtonPressMask : ButtonReleaseMask, &e);
  XSync(dpy, False);
}

}  // namespace x11_test

#endif  // TW_HAVE_X11
