#include "ui/tk/quit_signals.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <time.h>
#endif

namespace ui::tk::quit_signals {
namespace {

std::atomic<bool> g_requested{false};
std::mutex g_waker_mutex;  // the window clears its waker before its event queue goes
Waker g_waker = nullptr;

void wake_loop() {
  const std::lock_guard lock(g_waker_mutex);
  if (g_waker != nullptr) g_waker();
}

#ifdef _WIN32

std::atomic<bool> g_watching{false};
std::atomic<bool> g_stopped{false};

BOOL WINAPI on_console_event(DWORD event) {
  if (g_requested.exchange(true)) return FALSE;  // a second one: the system's default
  wake_loop();
  // The system ends the process when this returns from a closing console, a
  // logoff or a shutdown: give the game the time to save first.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
    while (!g_stopped && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return TRUE;
}

#else

std::thread g_watcher;
std::atomic<bool> g_stop{false};

sigset_t quit_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

void watch_loop() {
  const sigset_t set = quit_set();
  while (!g_stop) {
    const timespec wait{0, 100'000'000};  // looks at g_stop ten times a second
    const int sig = sigtimedwait(&set, nullptr, &wait);
    if (sig <= 0) continue;
    if (g_requested.exchange(true)) {
      // A second signal: the game did not get away in time. End it as the
      // signal would have ended it without us.
      ::signal(sig, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      ::raise(sig);
      continue;
    }
    wake_loop();
  }
}

#endif

}  // namespace

void watch() {
#ifdef _WIN32
  if (g_watching.exchange(true)) return;
  g_stopped = false;
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  if (g_watcher.joinable()) return;
  const sigset_t set = quit_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  g_stop = false;
  g_watcher = std::thread(watch_loop);
#endif
}

void stop() {
#ifdef _WIN32
  g_stopped = true;
  if (g_watching.exchange(false)) SetConsoleCtrlHandler(on_console_event, FALSE);
#else
  if (!g_watcher.joinable()) return;
  g_stop = true;
  g_watcher.join();
#endif
}

bool requested() { return g_requested.load(); }

void set_waker(Waker waker) {
  const std::lock_guard lock(g_waker_mutex);
  g_waker = waker;
}

void request() {
  g_requested = true;
  wake_loop();
}

void reset() { g_requested = false; }

}  // namespace ui::tk::quit_signals
