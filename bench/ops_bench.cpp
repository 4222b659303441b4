// One headless frame of the Flight Operations screen (goal: under 1 ms of
// CPU): the Departures, the Planner and the Log tab, in the wide side panel at 1600 x 960
// and in the compact window at 1099 x 900; on the demo game, on the demo
// grown for 60 days, on a board of 400 live flights and on a full log of 400
// flights with a breakdown open; and the Timeline tab on the demo, the grown
// game and a fleet of 40 aircraft. Every tab also on the 160-aircraft airline
// of bench_games.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"

#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/clock.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/ops.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::Flight;
using engine::state::GameState;

using bench_games::big;
using bench_games::demo;
using bench_games::grown;

// The grown game's live flights copied under new ids up to 400, later by a
// few minutes each, so none of them has its bookings final.
const GameState& busy_board() {
  static const GameState g = [] {
    GameState c = grown();
    const std::vector<Flight> base = c.flights;
    for (std::size_t i = 0; c.flights.size() < 400 && !base.empty(); ++i) {
      Flight f = base[i % base.size()];
      f.id = c.next_id++;
      f.number = fmt::format("HX{}", 1000 + i);
      f.sched_dep += 5 * (i + 1);
      f.bookings_final = false;
      c.flights.push_back(std::move(f));
    }
    return c;
  }();
  return g;
}

// The grown game's log copied up to the 400 flights the game keeps.
const GameState& full_log() {
  static const GameState g = [] {
    GameState c = grown();
    const std::deque<Flight> base = c.flight_log;
    for (std::size_t i = 0; c.flight_log.size() < 400 && !base.empty(); ++i) {
      Flight f = base[i % base.size()];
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
// The wide side panel at 1600 x 960.
const Layout PANEL{1600, 960, tk::Rect::from_xyxy(568, 80, 1592, 900)};
// The compact window at 1099 x 900.
const Layout COMPACT{1099, 900, tk::Rect::from_xyxy(16, 120, 1083, 825)};

struct OpsFrame {
  bench_games::ScreenFrames frames;
  GameState game;
  ui::UiState st;
  Layout layout;

  OpsFrame(const GameState& g, const Layout& l, ui::ops::Tab tab) : game(g), layout(l) {
    frames.screen = tk::Rect::from_xyxy(0, 0, l.width, l.height);
    st.ops.tab = tab;
    if (!game.flight_log.empty()) st.ops.log_selection = game.flight_log.front().id;
  }
  tk::FrameOutput frame() {
    return frames.frame(layout.body, [&](tk::Ui& root) {
      const tk::ScrollOptions opts{.horizontal = true, .vertical = true, .auto_shrink_width = false,
                                   .auto_shrink_height = false};
      tk::scroll_area(root, tk::Id::make("bench_body"), opts, [&](tk::Ui& body) { ui::ops::show(body, game, st); });
    });
  }
};

void run(benchmark::State& state, const GameState& g, const Layout& l, ui::ops::Tab tab) {
  OpsFrame f(g, l, tab);
  bench_games::time_frames(state, [&] { return f.frame(); });
  state.counters["live"] = double(f.game.flights.size());
  state.counters["log"] = double(f.game.flight_log.size());
}

using ui::ops::Tab;
void BM_OpsPlannerDemo(benchmark::State& s) { run(s, demo(), PANEL, Tab::Planner); }
void BM_OpsPlannerGrown60(benchmark::State& s) { run(s, grown(), PANEL, Tab::Planner); }
void BM_OpsPlannerGrown60Compact(benchmark::State& s) { run(s, grown(), COMPACT, Tab::Planner); }
BENCHMARK(BM_OpsPlannerDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsPlannerGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsPlannerGrown60Compact)->Unit(benchmark::kMicrosecond);
void BM_OpsBoardDemo(benchmark::State& s) { run(s, demo(), PANEL, Tab::Departures); }
void BM_OpsBoardGrown60(benchmark::State& s) { run(s, grown(), PANEL, Tab::Departures); }
void BM_OpsBoard400(benchmark::State& s) { run(s, busy_board(), PANEL, Tab::Departures); }
void BM_OpsBoard400Compact(benchmark::State& s) { run(s, busy_board(), COMPACT, Tab::Departures); }
void BM_OpsLogDemo(benchmark::State& s) { run(s, demo(), PANEL, Tab::Log); }
void BM_OpsLogGrown60(benchmark::State& s) { run(s, grown(), PANEL, Tab::Log); }
void BM_OpsLog400(benchmark::State& s) { run(s, full_log(), PANEL, Tab::Log); }
void BM_OpsLog400Compact(benchmark::State& s) { run(s, full_log(), COMPACT, Tab::Log); }
BENCHMARK(BM_OpsBoardDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsBoardGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsBoard400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsBoard400Compact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsLogDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsLogGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsLog400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsLog400Compact)->Unit(benchmark::kMicrosecond);
// A one-off the rules refuse (less than an hour ahead), left as typed: the
// refusal names the earliest departure allowed, searched every frame.
void BM_OpsPlannerRefusedOneOffGrown60(benchmark::State& s) {
  OpsFrame f(grown(), PANEL, Tab::Planner);
  f.st.ops.planner.one_off = true;
  f.st.ops.planner.days_ahead = 0;
  f.st.ops.planner.hour = f.game.minute % engine::time::MINUTES_PER_DAY / 60;
  f.st.ops.planner.minute = 0;
  bench_games::time_frames(s, [&] { return f.frame(); });
}
BENCHMARK(BM_OpsPlannerRefusedOneOffGrown60)->Unit(benchmark::kMicrosecond);
void BM_OpsPlannerBig160(benchmark::State& s) { run(s, big(), PANEL, Tab::Planner); }
void BM_OpsBoardBig160(benchmark::State& s) { run(s, big(), PANEL, Tab::Departures); }
void BM_OpsBoardBig160Compact(benchmark::State& s) { run(s, big(), COMPACT, Tab::Departures); }
void BM_OpsLogBig160(benchmark::State& s) { run(s, big(), PANEL, Tab::Log); }
BENCHMARK(BM_OpsPlannerBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsBoardBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsBoardBig160Compact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsLogBig160)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- the Timeline tab ----

namespace {

// The grown fleet copied under new ids up to 40 aircraft, each copy with its
// original's schedule entries, so every lane carries a week of blocks.
const GameState& forty_aircraft() {
  static const GameState g = [] {
    GameState c = grown();
    const std::vector<engine::state::Aircraft> base = c.aircraft;
    const std::vector<engine::state::ScheduleEntry> entries = c.schedules;
    for (std::size_t i = 0; c.aircraft.size() < 40 && !base.empty(); ++i) {
      engine::state::Aircraft a = base[i % base.size()];
      const uint32_t original = a.id;
      a.id = c.next_id++;
      a.registration = fmt::format("ZS-T{:02}", i);
      for (engine::state::ScheduleEntry e : entries) {
        if (e.aircraft_id != original) continue;
        e.id = c.next_id++;
        e.aircraft_id = a.id;
        c.schedules.push_back(e);
      }
      c.aircraft.push_back(std::move(a));
    }
    return c;
  }();
  return g;
}

void BM_OpsTimelineDemo(benchmark::State& s) { run(s, demo(), PANEL, Tab::Timeline); }
void BM_OpsTimelineGrown60(benchmark::State& s) { run(s, grown(), PANEL, Tab::Timeline); }
void BM_OpsTimeline40(benchmark::State& s) { run(s, forty_aircraft(), PANEL, Tab::Timeline); }
void BM_OpsTimeline40Compact(benchmark::State& s) { run(s, forty_aircraft(), COMPACT, Tab::Timeline); }
BENCHMARK(BM_OpsTimelineDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsTimelineGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsTimeline40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsTimeline40Compact)->Unit(benchmark::kMicrosecond);
void BM_OpsTimelineBig160(benchmark::State& s) { run(s, big(), PANEL, Tab::Timeline); }
void BM_OpsTimelineBig160Compact(benchmark::State& s) { run(s, big(), COMPACT, Tab::Timeline); }
BENCHMARK(BM_OpsTimelineBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpsTimelineBig160Compact)->Unit(benchmark::kMicrosecond);

}  // namespace
