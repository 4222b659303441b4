// One headless frame of the Fleet screen (goal: under 1 ms of CPU), its
// pictures already rendered: the narrow layout of the 640-wide side panel at
// 1600 x 960 (fold-out list open, so every card is drawn) and the wide layout
// of the compact window at 1099 x 900; on the demo game, on the demo grown
// for 60 days, on a fleet of 50 aircraft and on the 160-aircraft airline of
// bench_games. Then the frame of each section of the aircraft detail (list
// folded away), narrow and wide, on the demo and on the grown game with a
// full flight log.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::Aircraft;
using engine::state::GameState;

using bench_games::demo;
using bench_games::grown;

// The grown game's fleet copied under new ids up to 50 aircraft (every copy
// keeps its statuses' inputs: schedules are not copied, so many are free).
const GameState& fifty() {
  static const GameState g = [] {
    GameState c = grown();
    const std::vector<Aircraft> base = c.aircraft;
    for (std::size_t i = 0; c.aircraft.size() < 50 && !base.empty(); ++i) {
      Aircraft a = base[i % base.size()];
      a.id = c.next_id++;
      a.registration = fmt::format("ZS-B{:02}", i);
      a.current_flight.reset();
      c.aircraft.push_back(std::move(a));
    }
    return c;
  }();
  return g;
}

// The grown game with its flight log topped up to the cap, so the History's
// scan of the archive runs as long as it ever does.
const GameState& grown_full_log() {
  static const GameState g = [] {
    GameState c = grown();
    const std::deque<engine::state::Flight> flown = c.flight_log;
    for (std::size_t i = 0; c.flight_log.size() < engine::state::MAX_FLIGHT_LOG && !flown.empty(); ++i) {
      engine::state::Flight f = flown[i % flown.size()];
      f.id = c.next_id++;
      c.flight_log.push_back(std::move(f));
    }
    return c;
  }();
  return g;
}

struct Layout {
  float width, height;
  tk::Rect body;  // where the side panel (or compact window) puts a screen's body
};
// The 640-wide side panel at 1600 x 960: narrow.
const Layout NARROW{1600, 960, tk::Rect::from_xyxy(968, 80, 1592, 900)};
// The compact window at 1099 x 900: wide.
const Layout WIDE{1099, 900, tk::Rect::from_xyxy(16, 120, 1083, 825)};

struct FleetFrame : bench_games::PictureFrames {
  GameState game;
  ui::UiState st;
  Layout layout;

  FleetFrame(const GameState& g, const Layout& l, std::optional<ui::fleet::Section> section = std::nullopt)
      : PictureFrames(l.width, l.height), game(g), layout(l) {
    // The hangar benchmarks draw every card; a section's, the detail alone.
    st.fleet.fleet_list_open = !section.has_value();
    if (section) st.fleet.detail_section = *section;
    settle([&] { frame(); });
  }
  tk::FrameOutput frame() {
    return run([&](tk::Context& c) {
      tk::Ui root = tk::root_ui(c, tk::Id::make("bench_panel"), layout.body, tk::layer_painter(c, tk::Layer::Foreground));
      const tk::ScrollOptions opts{.horizontal = true, .vertical = true, .auto_shrink_width = false,
                                   .auto_shrink_height = false};
      tk::scroll_area(root, tk::Id::make("bench_body"), opts,
                      [&](tk::Ui& body) { ui::fleet::show(body, game, st); });
    });
  }
};

void run(benchmark::State& state, const GameState& g, const Layout& l,
         std::optional<ui::fleet::Section> section = std::nullopt) {
  FleetFrame f(g, l, section);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["aircraft"] = double(f.game.aircraft.size());
  state.counters["vertices"] = double(vertices);
  state.counters["pictures_ready"] = f.pictures_ready() ? 1.0 : 0.0;
}

void BM_FleetNarrowDemo(benchmark::State& s) { run(s, demo(), NARROW); }
void BM_FleetNarrowGrown60(benchmark::State& s) { run(s, grown(), NARROW); }
void BM_FleetNarrowFifty(benchmark::State& s) { run(s, fifty(), NARROW); }
void BM_FleetWideDemo(benchmark::State& s) { run(s, demo(), WIDE); }
void BM_FleetWideGrown60(benchmark::State& s) { run(s, grown(), WIDE); }
void BM_FleetWideFifty(benchmark::State& s) { run(s, fifty(), WIDE); }
BENCHMARK(BM_FleetNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleetNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleetNarrowFifty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleetWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleetWideGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleetWideFifty)->Unit(benchmark::kMicrosecond);
void BM_FleetNarrowBig160(benchmark::State& s) { run(s, bench_games::big(), NARROW); }
void BM_FleetWideBig160(benchmark::State& s) { run(s, bench_games::big(), WIDE); }
BENCHMARK(BM_FleetNarrowBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleetWideBig160)->Unit(benchmark::kMicrosecond);

// One detail section: args (section, wide, grown).
void BM_FleetSection(benchmark::State& s) {
  const auto section = ui::fleet::Section(s.range(0));
  const Layout& layout = s.range(1) != 0 ? WIDE : NARROW;
  const GameState& game = s.range(2) != 0 ? grown_full_log() : demo();
  s.SetLabel(fmt::format("{} {} {}", ui::fleet::section_label(section, false), s.range(1) != 0 ? "wide" : "narrow",
                         s.range(2) != 0 ? "grown60" : "demo"));
  run(s, game, layout, section);
}
BENCHMARK(BM_FleetSection)
    ->ArgsProduct({{int64_t(ui::fleet::Section::Stats), int64_t(ui::fleet::Section::Care), int64_t(ui::fleet::Section::History)}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
