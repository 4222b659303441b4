// Quitting from outside the window: SIGTERM, SIGINT and SIGHUP (a logout, a
// closed terminal, Ctrl+C) on POSIX systems; Ctrl+C, a closed console, a
// logoff or a shutdown on Windows. While the watch runs they no longer end
// the process on the spot: they raise a request that the window loop reads
// (and wake it), so the frame under way finishes and the window closes the
// way its close button does, exit hooks and all. A second signal while the
// first is still being handled ends the process at once, as it would have.
//
//   tk::quit_signals::watch();   // first thing, before any other thread starts
//   ... run the window ...
//   tk::quit_signals::stop();
#pragma once

namespace ui::tk::quit_signals {

// Starts the watch. On POSIX systems the signals are blocked in the calling
// thread, and so in every thread it starts later, and one thread of our own
// waits for them; call it before any other thread exists.
void watch();
// Ends the watch (the signals stay blocked: the process is about to end).
void stop();

// A quit signal came.
bool requested();

// What wakes the window loop when a request comes (null: nothing). The call
// runs on the watching thread; the window sets it while its event queue lives.
using Waker = void (*)();
void set_waker(Waker waker);

// Test seam: raises the request as a signal would (wakes the loop too).
void request();
// Forgets a request (tests only).
void reset();

}  // namespace ui::tk::quit_signals
