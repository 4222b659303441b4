// Each screen's frames in a real window under the display's OpenGL (Mesa's
// software rasterizer under Xvfb: `make bench-gl` runs these), the same
// frames in every run: a seeded demo game (none on the start screen) and
// fixed frame times, so two builds, or callgrind's counts, compare frame for
// frame. Counters per frame after a warm-up, once the aircraft pictures are
// done: processor time of all the process's threads (the driver's
// rasterizing threads too) and wall time.
// Skipped without a display. Each screen opens a window of its own: Xvfb
// must run with -noreset, or it refuses the next one while it resets after
// the last one closed.
#include <benchmark/benchmark.h>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TW_CALLGRIND_MEASURE_FROM_HERE() CALLGRIND_ZERO_STATS
#define TW_CALLGRIND_MEASURED() CALLGRIND_DUMP_STATS_AT("measured frames")
#else
#define TW_CALLGRIND_MEASURE_FROM_HERE() (void)0
#define TW_CALLGRIND_MEASURED() (void)0
#endif

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/shell/screen.hpp"
#include "ui/tk/gl_renderer.hpp"
#include "ui/tk/window.hpp"

namespace {

constexpr uint64_t WARM_UP = 90;  // the first uploads, the aircraft pictures, the still textures
// Under callgrind the aircraft pictures are not done by the end of the
// warm-up: measuring waits for them (at most this many frames), or it would
// count the stand-in illustration's drawing in place of the pictures'.
constexpr uint64_t MOST_WARM_UP = 5000;
// Frames measured: GL_BENCH_FRAMES, else 240 (fewer under callgrind).
uint64_t measured_frames() {
  const char* v = std::getenv("GL_BENCH_FRAMES");
  const long n = v != nullptr ? std::strtol(v, nullptr, 10) : 0;
  return n > 0 ? uint64_t(n) : 240;
}
const uint64_t MEASURED = measured_frames();

// Processor time of every thread of the process.
double process_seconds() {
#if defined(__unix__) || defined(__APPLE__)
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
#else
  return double(std::clock()) / CLOCKS_PER_SEC;
#endif
}

// The picture cache has had nothing to render for a couple of frames.
bool pictures_done(ui::tk::Context& ctx) {
  bool idle = false;
  ui::air3d::cache::with_cache(*ui::air3d::cache::shared(ctx),
                               [&](ui::air3d::cache::Cache& c) { idle = c.idle_pumps >= 2; });
  return idle;
}

struct Played {
  double cpu = 0.0, wall = 0.0;  // seconds over the measured frames
  uint64_t damage_only = 0;      // of them, frames drawn from their damage
  std::string error;
};

Played play(ui::Screen screen, int width, int height) {
  Played out;
  ui::App app;
  engine::rng::SeededThreadScope seeded(73);
  if (screen != ui::Screen::Setup) {
    app.game = engine::setup::demo_game();
    app.ui.reset_for_game(*app.game);
    if (screen != ui::Screen::Map) app.ui.panel.current = ui::PanelKind::screen(screen);
  }
  ui::tk::WindowOptions opts;
  opts.inner_size = {float(width), float(height)};
  opts.resizable = false;
  opts.vsync = false;
  opts.pointer_only_once_moved = true;
  double cpu0 = 0.0;
  uint64_t damage0 = 0;
  uint64_t first = 0;  // the first measured frame
  std::chrono::steady_clock::time_point wall0;
  const auto result = ui::tk::run_native("Halcyra Vantor", opts, [&](ui::tk::Context& ctx) {
    ui::theme::install(ctx);
    ui::tk::App w = ui::window_app(app);
    w.auto_save_interval = -1.0;
    w.raw_input_hook = ui::tk::fixed_frame_times();
    w.update = [&, w_update = w.update](ui::tk::Context& c, ui::tk::Viewport& vp) {
      if (!vp.screenshots.empty()) {
        // GL_BENCH_SHOTS=<folder>: the last measured frame, to compare two builds' pictures.
        const std::string name = std::string(ui::screen_key(screen)) + "_" + std::to_string(width) + ".png";
        (void)ui::png::save_png(std::filesystem::path(std::getenv("GL_BENCH_SHOTS")) / name, vp.screenshots.front());
        vp.send(ui::tk::ViewportCommand::Close);
      }
      w_update(c, vp);
      ui::tk::request_repaint(c);
      const bool ready = first == 0 && vp.frame_nr >= WARM_UP && (pictures_done(c) || vp.frame_nr >= MOST_WARM_UP);
      // Still rendering after the warm-up (valgrind runs one thread at a
      // time): the frames give the picture threads their turn.
      if (first == 0 && vp.frame_nr >= WARM_UP && !ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (ready) {
        first = vp.frame_nr;
        // Under callgrind, the measured frames' instructions alone, all threads together.
        TW_CALLGRIND_MEASURE_FROM_HERE();
        cpu0 = process_seconds();
        wall0 = std::chrono::steady_clock::now();
        damage0 = vp.renderer->kept.damage_only_frames;
      }
      if (first != 0 && vp.frame_nr == first + MEASURED) {
        out.cpu = process_seconds() - cpu0;
        out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        out.damage_only = vp.renderer->kept.damage_only_frames - damage0;
        TW_CALLGRIND_MEASURED();
        const char* shots = std::getenv("GL_BENCH_SHOTS");
        vp.send(shots != nullptr && *shots != '\0' ? ui::tk::ViewportCommand::Screenshot : ui::tk::ViewportCommand::Close);
      }
    };
    return w;
  });
  if (!result) out.error = result.error();
  return out;
}

void BM_GlWindowFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no DISPLAY: run under xvfb-run (make bench-gl)");
    for (auto _ : state) {
    }
    return;
  }
  const auto screen = ui::Screen(state.range(0));
  const int width = int(state.range(1)), height = int(state.range(2));
  state.SetLabel(std::string(ui::screen_key(screen)) + " " + std::to_string(width) + "x" + std::to_string(height));
  Played p;
  for (auto _ : state) {
    p = play(screen, width, height);
    state.SetIterationTime(p.wall);
  }
  if (!p.error.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  state.counters["cpu_ms_frame"] = 1e3 * p.cpu / double(MEASURED);
  state.counters["wall_ms_frame"] = 1e3 * p.wall / double(MEASURED);
  state.counters["damage_only"] = double(p.damage_only) / double(MEASURED);
}

void screens(benchmark::internal::Benchmark* b) {
  for (const auto& size : {std::pair{1600, 960}, std::pair{1099, 900}})
    for (const ui::ScreenInfo& s : ui::SCREENS) b->Args({int64_t(s.screen), size.first, size.second});
}
BENCHMARK(BM_GlWindowFrame)->Apply(screens)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
