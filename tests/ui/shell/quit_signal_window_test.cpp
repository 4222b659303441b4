// The game's own binary under a real (virtual) X server, ended from outside
// the window: a logout (SIGHUP), a closed terminal or Ctrl+C (SIGINT) and a
// plain kill (SIGTERM) close the window as its close button does, saving the
// running game, and the process exits with status 0. Runs in the
// window.xvfb test; skips where there is no display.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../game_binary.hpp"
#include "engine/save_slots.hpp"

#include "x11_events.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#if TW_HAVE_X11

using x11_test::have_display;

// A top-level window named so, or none.
std::optional<Window> find_window(Display* dpy, const char* name) {
  Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, root, &root, &parent, &children, &n) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(dpy, children[i], &title) != 0 && title != nullptr) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A click: pressed and let go 30 ms apart.
void click(Display* dpy, Window w, int x, int y) {
  for (const bool press : {true, false}) {
    x11_test::send_button(dpy, w, x, y, press);
    std::this_thread::sleep_for(30ms);
  }
}

struct Folder {
  fs::path dir;
  explicit Folder(const std::string& name) {
    dir = fs::temp_directory_path() / ("tw_quit_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
  }
  ~Folder() { fs::remove_all(dir); }
};

// Waits for the child to end, at most `limit`; its exit status, or none
// (the child is then killed).
std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit, int* raw_status) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      *raw_status = status;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, raw_status, 0);
  return std::nullopt;
}

TEST(WindowRunner, AQuitSignalMidDaySavesTheRunningGameAndExitsCleanly) {
  if (!have_display()) GTEST_SKIP() << "no display";
  struct Case {
    int sig;
    const char* name;
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(c.name);
    Folder f(c.name);
    // The start screen of a player's own install: a new airline launched
    // there is autosaved (a demo from the command line never is).
    const std::string bin = game_binary();
    std::vector<std::string> args = {bin, "--window", "1280x800"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = {"XDG_CONFIG_HOME=" + (f.dir / "config").string()};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    std::optional<Window> w;
    for (int i = 0; i < 300 && !w; ++i) {
      w = find_window(dpy, "Halcyra Vantor");
      if (!w) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(w.has_value()) << "the window never opened";
    std::this_thread::sleep_for(1500ms);  // the start screen is up
    // "Launch airline": the footer under the form column at the right,
    // 58 points high from 118 above the bottom.
    click(dpy, *w, 1030, 800 - 118 + 29);
    std::this_thread::sleep_for(3000ms);  // the game runs: 5 game minutes a second

    ASSERT_EQ(::kill(pid, c.sig), 0);
    int raw = 0;
    const std::optional<int> status = wait_exit(pid, 30s, &raw);
    XCloseDisplay(dpy);
    ASSERT_TRUE(status.has_value()) << "the game did not end after " << c.name;
    EXPECT_EQ(*status, 0) << "ended by the signal itself: " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);

    const auto saved = engine::save::load_game_from(f.dir / "config" / "tarnwick" / "saves", "autosave");
    ASSERT_TRUE(saved.has_value()) << "nothing saved: " << saved.error();
    EXPECT_EQ(saved->airline.name, "Horizon Air");
    EXPECT_GT(saved->minute, 360u) << "the save holds the day's minutes played, not the launch";
  }
}

#endif  // TW_HAVE_X11

}  // namespace
