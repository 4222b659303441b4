// The frame that meets a font size the atlas lacks: the whole application
// on the demo game with a screen open, settled at one window size, then the
// window resized (or a screen opened) so that the layout asks for a size not
// baked yet. Each round is a new session, so each meets its sizes afresh.
// The time reported is the processor time, all threads, of the worst frame
// from the change until the fonts are settled (manual time); the counters
// give that frame again in milliseconds, the frames it took and the rebuilds
// of the atlas.
//
// Two kinds of session:
//   Window: the context the game's window makes (its own atlas, coverage
//           bytes only, sizes baked as first drawn, cached layers on).
//   Tests:  the context of the tests' driver (atlases from the process-wide
//           store, every size the theme lists baked at start). A size the
//           store has not seen is asked for each round (the store keeps
//           every atlas it made for the process).
#include <benchmark/benchmark.h>

#include <time.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TW_CALLGRIND_MEASURE_FROM_HERE() CALLGRIND_ZERO_STATS
#define TW_CALLGRIND_MEASURED() CALLGRIND_DUMP_STATS_AT("font frames")
#else
#define TW_CALLGRIND_MEASURE_FROM_HERE() (void)0
#define TW_CALLGRIND_MEASURED() (void)0
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "bench_games.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_slots.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/layer_cache.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;
using ui::PanelKind;
using ui::Screen;

enum class Kind { Window, Tests };

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Session {
  std::unique_ptr<tk::Context> ctx;
  ui::App app;
  ImVec2 size;
  double time = 0.0;

  Session(Kind kind, const GameState& g, ImVec2 window) : size(window) {
    if (kind == Kind::Window) {
      ctx = tk::create_context({.rgba_atlas = false});
      ui::theme::install(*ctx, ui::theme::Fonts::AsDrawn);
      tk::enable_offscreen_layers(*ctx, true);
    } else {
      ctx = tk::create_context({.share_fonts = true, .rgba_atlas = false});
      ui::theme::install(*ctx);
    }
    app.game = g;
    app.ui.reset_for_game(*app.game);
    app.game->paused = true;
    app.game->settings.autosave = false;
  }

  tk::FrameOutput frame() {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, size.x, size.y);
    in.time = time;
    time += in.dt;
    tk::Viewport vp;
    vp.inner_size = size;
    vp.framebuffer_width = int(size.x);
    vp.framebuffer_height = int(size.y);
    const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
    tk::passes_drawn(*ctx, out);
    return out;
  }

  // Frames until no size waits to be baked and the panel has come to rest.
  void settle() {
    for (int i = 0; i < 40 || (tk::fonts_pending(*ctx) && i < 400); ++i) frame();
  }
};

// The demo game, or the demo game with every staff group at this experience,
// read back from its save text the way the player's load reads a file.
GameState game_with_staff_experience(double experience) {
  GameState g = bench_games::demo();
  for (auto& group : g.staff.groups) group.experience = experience;
  auto loaded = engine::save::load_text(engine::save::encode_game(g), "bench");
  return loaded ? std::move(*loaded) : bench_games::demo();
}

struct Case {
  Screen screen;
  ImVec2 from, to;  // the window before and after the change
  bool open_after = false;  // the screen is opened after the resize, not before
  double staff_experience = 0.0;
  // A size no screen draws, asked for with the change: the frame that bakes
  // a size neither kind has (every screen size is baked in the tests' kind).
  float new_size = 0.0f;
};

void run(benchmark::State& state, Kind kind, const Case& c) {
  const GameState game = c.staff_experience != 0.0 ? game_with_staff_experience(c.staff_experience) : bench_games::demo();
  double worst_total = 0.0, frames_total = 0.0, rebuilds_total = 0.0, atlas_texels = 0.0;
  for (auto _ : state) {
    Session s(kind, game, c.from);
    if (!c.open_after) s.app.ui.panel.current = PanelKind::screen(c.screen);
    s.settle();
    const uint64_t rebuilds = s.ctx->atlas_rebuilds;
    s.size = c.to;
    if (c.open_after) s.app.ui.panel.current = PanelKind::screen(c.screen);
    if (c.new_size > 0.0f) tk::preload_font(*s.ctx, {c.new_size, ui::theme::bold()});
    double worst = 0.0;
    int frames = 0;
    // Under callgrind, the frames from the change on alone.
    TW_CALLGRIND_MEASURE_FROM_HERE();
    for (int i = 0; i < 400 && (i < 3 || tk::fonts_pending(*s.ctx)); ++i) {
      const double t0 = processor_seconds();
      benchmark::DoNotOptimize(s.frame().draw_data);
      worst = std::max(worst, processor_seconds() - t0);
      ++frames;
    }
    TW_CALLGRIND_MEASURED();
    state.SetIterationTime(worst);
    worst_total += worst;
    frames_total += frames;
    rebuilds_total += double(s.ctx->atlas_rebuilds - rebuilds);
    const tk::TextureImage atlas = tk::atlas_image(*s.ctx);
    atlas_texels = double(atlas.width) * double(atlas.height);
  }
  const double n = double(state.iterations());
  state.counters["worst_ms"] = 1e3 * worst_total / n;
  state.counters["frames"] = frames_total / n;
  state.counters["rebuilds"] = rebuilds_total / n;
  // The atlas after the change, in millions of texels (a byte each).
  state.counters["atlas_Mtexels"] = atlas_texels * 1e-6;
}

const ImVec2 NORMAL{1600, 960};

void register_all() {
  struct Named {
    const char* name;
    Case c;
  };
  const Named cases[] = {
      {"MarketOddSize", {Screen::Market, NORMAL, {1099, 699}}},
      {"FinanceOddSize", {Screen::Finance, NORMAL, {1099, 699}}},
      {"Hq1099x699", {Screen::Hq, NORMAL, {1099, 699}}},
      {"Hq300x900", {Screen::Hq, NORMAL, {300, 900}}},
      {"StaffExperience1e308", {Screen::Staff, NORMAL, NORMAL, true, 1e308}},
      {"HqNewSize", {Screen::Hq, NORMAL, NORMAL, false, 0.0, 33.5f}},
  };
  for (const auto& [kind, kind_name] : {std::pair{Kind::Window, "Window"}, std::pair{Kind::Tests, "Tests"}})
    for (const Named& n : cases)
      benchmark::RegisterBenchmark((std::string("BM_FontFrame") + kind_name + "/" + n.name).c_str(),
                                   [kind, c = n.c](benchmark::State& st) { run(st, kind, c); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          // The store keeps what the first round baked: later rounds of the
          // tests' kind would meet no new size.
          ->Iterations(kind == Kind::Tests ? 1 : 3);
}

const bool registered = (register_all(), true);

}  // namespace
