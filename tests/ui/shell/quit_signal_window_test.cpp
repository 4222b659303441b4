// The game's own binary under a real (virtual) X server, ended from outside
// the window: a logout (SIGHUP), a closed terminal or Ctrl+C (SIGINT) and a
// plain kill (SIGTERM) close the window as its close button does, saving the
// running game (whoever holds the save folder's lock), and the process exits
// with status 0. Runs in the window.xvfb test; skips where there is no
// display.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../game_binary.hpp"
#include "engine/file_bytes.hpp"
#include "engine/platform_dirs.hpp"
#include "engine/save_slots.hpp"

#include "x11_events.hpp"

#if TW_HAVE_X11
#include <X11/Xutil.h>
#endif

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

// What the window shows now, or none while it cannot be read (not yet
// mapped, say).
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// One colour channel of a pixel, scaled to 0..255 whatever the visual.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return uint32_t(((pixel & mask) >> shift) * 255UL / top);
}

std::optional<Shot> grab(Display* dpy, Window w) {
  XSync(dpy, False);
  // A window not viewable yet is an X error, not a test failure.
  auto* previous = XSetErrorHandler(ignore_x_error);
  XWindowAttributes attr{};
  XImage* img = nullptr;
  if (XGetWindowAttributes(dpy, w, &attr) != 0 && attr.map_state == IsViewable)
    img = XGetImage(dpy, w, 0, 0, unsigned(attr.width), unsigned(attr.height), AllPlanes, ZPixmap);
  XSync(dpy, False);
  XSetErrorHandler(previous);
  if (img == nullptr) return std::nullopt;
  Shot s;
  s.width = img->width;
  s.height = img->height;
  s.rgb.resize(size_t(s.width) * size_t(s.height));
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      s.rgb[size_t(y) * size_t(s.width) + size_t(x)] =
          (channel(p, img->red_mask) << 16) | (channel(p, img->green_mask) << 8) | channel(p, img->blue_mask);
    }
  XDestroyImage(img);
  return s;
}

// The start screen's "Launch airline" footer: 58 points high from 118 above
// the bottom, under the form column at the right of a 1280×800 window.
constexpr int LAUNCH_X = 1030, LAUNCH_Y = 800 - 118 + 29;
constexpr int LAUNCH_LEFT = 795, LAUNCH_RIGHT = 1235, LAUNCH_TOP = 800 - 118 + 6, LAUNCH_BOTTOM = 800 - 118 + 52;

// Share of the footer's rows above and below its label drawn in the
// button's orange: near 1 while the start screen is up, near 0 once the
// running game's map has replaced it.
double launch_button_share(const Shot& s) {
  int orange = 0, all = 0;
  for (const int y : {LAUNCH_TOP, LAUNCH_BOTTOM})
    for (int x = LAUNCH_LEFT; x <= LAUNCH_RIGHT; x += 4) {
      if (x >= s.width || y >= s.height) continue;
      const uint32_t c = s.at(x, y);
      const int r = int(c >> 16), g = int((c >> 8) & 0xff), b = int(c & 0xff);
      ++all;
      if (r > 150 && r > g + 40 && g > b + 40) ++orange;
    }
  return all == 0 ? 0.0 : double(orange) / double(all);
}

// Polls the window until `done` holds for what it shows, at most `limit`.
template <class Done>
bool wait_for_window(Display* dpy, Window w, std::chrono::seconds limit, Done done) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (const std::optional<Shot> s = grab(dpy, w); s && done(*s)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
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
    bool lock_held = false;  // another process holds the save folder's lock, and never lets go
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"},
                       Case{SIGTERM, "SIGTERM, the folder's lock held elsewhere", true}}) {
    SCOPED_TRACE(c.name);
    Folder f(c.lock_held ? "held" : c.name);
    const fs::path saves = f.dir / "config" / "tarnwick" / "saves";
    std::optional<engine::platform::FileLock> elsewhere;
    if (c.lock_held) {
      fs::create_directories(saves);
      auto held = engine::platform::lock_file(engine::save::lock_path(saves), engine::platform::LockMode::Exclusive,
                                              0ms, true);
      ASSERT_TRUE(held.has_value()) << held.error().text;
      elsewhere = std::move(*held);
    }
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
    // Waits on what the window shows, not on the clock: a loaded machine
    // (or a sanitized build on a software renderer) takes seconds a frame.
    ASSERT_TRUE(wait_for_window(dpy, *w, 60s, [](const Shot& s) { return launch_button_share(s) > 0.8; }))
        << "the start screen never showed its launch button";
    click(dpy, *w, LAUNCH_X, LAUNCH_Y);
    ASSERT_TRUE(wait_for_window(dpy, *w, 60s, [](const Shot& s) { return launch_button_share(s) < 0.1; }))
        << "the click on \"Launch airline\" never replaced the start screen";
    // The game runs: 5 game minutes a second, and at least half a minute a
    // frame however slow the frames come. Both some seconds and some frames
    // (seen as the window's picture changing: the clock's blinking colon,
    // the base's pulse) pass before the signal.
    {
      const auto run_from = std::chrono::steady_clock::now();
      std::optional<Shot> last = grab(dpy, *w);
      int frames = 0;
      wait_for_window(dpy, *w, 60s, [&](const Shot& s) {
        if (!last || s.rgb != last->rgb) ++frames;
        last = s;
        return frames >= 6 && std::chrono::steady_clock::now() - run_from >= 3s;
      });
    }

    ASSERT_EQ(::kill(pid, c.sig), 0);
    const auto signalled = std::chrono::steady_clock::now();
    int raw = 0;
    const std::optional<int> status = wait_exit(pid, 30s, &raw);
    XCloseDisplay(dpy);
    ASSERT_TRUE(status.has_value()) << "the game did not end after " << c.name;
    EXPECT_EQ(*status, 0) << "ended by the signal itself: " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    std::printf("%s: ended %.0f ms after the signal\n", c.name,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalled).count());

    // Written unnoted where the lock was held: trusted here once quiet, as
    // another copy of the game would.
    elsewhere.reset();
    engine::platform::set_settle_time(0ms);
    const auto saved = engine::save::load_game_from(saves, "autosave");
    engine::platform::set_settle_time(engine::platform::SETTLE_TIME);
    ASSERT_TRUE(saved.has_value()) << "nothing saved: " << saved.error();
    EXPECT_EQ(saved->airline.name, "Horizon Air");
    EXPECT_GT(saved->minute, 360u) << "the save holds the day's minutes played, not the launch";
  }
}

#endif  // TW_HAVE_X11

}  // namespace
