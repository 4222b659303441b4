// The whole application's frame, headless, on the big airlines of
// bench_games (goal: under 2 ms of CPU): the map alone, the map with each
// built screen open in the side panel (the Flight Operations screen on each
// of its tabs), and an airport, a route and an aircraft in the panel. 1600 x
// 960, the clock running at 1x, the map's cached layers on as the window
// keeps them (their passes taken as drawn), pictures rendered before timing.
// The 160-aircraft airline also in the compact window at 1099 x 900.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "ui/screens/ops.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/tk/layer_cache.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;
using ui::PanelKind;
using ui::Screen;

struct AppFrame : bench_games::AppFrames {
  AppFrame(const GameState& g, std::optional<PanelKind> panel, ui::ops::Tab tab, ImVec2 window)
      : AppFrames(g, window, [&](ui::UiState& s) {
          s.panel.current = panel;
          s.ops.tab = tab;
        }) {}
};

const ImVec2 WINDOW{1600, 960};
const ImVec2 COMPACT{1099, 900};

void run(benchmark::State& state, const GameState& g, std::optional<PanelKind> panel,
         ui::ops::Tab tab = ui::ops::Tab::Departures, ImVec2 window = WINDOW) {
  AppFrame f(g, panel, tab, window);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
  state.counters["aircraft"] = double(f.app.game->aircraft.size());
  state.counters["routes"] = double(f.app.game->routes.size());
  state.counters["live"] = double(f.app.game->flights.size());
}

using bench_games::big;
using ui::ops::Tab;

void BM_AppMapBig160(benchmark::State& s) { run(s, big(), std::nullopt); }
void BM_AppFleetBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Fleet)); }
void BM_AppRoutesBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Routes)); }
void BM_AppOpsDeparturesBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Ops), Tab::Departures); }
void BM_AppOpsPlannerBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Ops), Tab::Planner); }
void BM_AppOpsTimelineBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Ops), Tab::Timeline); }
void BM_AppOpsLogBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Ops), Tab::Log); }
void BM_AppAirportsBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Airports)); }
void BM_AppMarketBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Market)); }
void BM_AppFinanceBig160(benchmark::State& s) { run(s, big(), PanelKind::screen(Screen::Finance)); }
void BM_AppAirportBig160(benchmark::State& s) { run(s, big(), PanelKind::airport(big().airline.home_airport)); }
void BM_AppRouteBig160(benchmark::State& s) { run(s, big(), PanelKind::route(big().routes.front().id)); }
void BM_AppAircraftBig160(benchmark::State& s) { run(s, big(), PanelKind::aircraft(big().aircraft.back().id)); }
void BM_AppOpsTimelineBig160Compact(benchmark::State& s) {
  run(s, big(), PanelKind::screen(Screen::Ops), Tab::Timeline, COMPACT);
}
void BM_AppOpsDeparturesBig160Compact(benchmark::State& s) {
  run(s, big(), PanelKind::screen(Screen::Ops), Tab::Departures, COMPACT);
}
BENCHMARK(BM_AppMapBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppFleetBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppRoutesBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsDeparturesBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsPlannerBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsTimelineBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsLogBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppAirportsBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppMarketBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppFinanceBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppAirportBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppRouteBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppAircraftBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsTimelineBig160Compact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsDeparturesBig160Compact)->Unit(benchmark::kMicrosecond);

// The same on the demo and the 60-day game, for scale.
void BM_AppMapDemo(benchmark::State& s) { run(s, bench_games::demo(), std::nullopt); }
void BM_AppMapGrown60(benchmark::State& s) { run(s, bench_games::grown(), std::nullopt); }
void BM_AppOpsTimelineGrown60(benchmark::State& s) {
  run(s, bench_games::grown(), PanelKind::screen(Screen::Ops), Tab::Timeline);
}
BENCHMARK(BM_AppMapDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppMapGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsTimelineGrown60)->Unit(benchmark::kMicrosecond);

// The busiest screens of a big airline (routes, departures, flight log,
// market) on the normal games too: goal under 1 ms of CPU there.
void BM_AppRoutesDemo(benchmark::State& s) { run(s, bench_games::demo(), PanelKind::screen(Screen::Routes)); }
void BM_AppRoutesGrown60(benchmark::State& s) { run(s, bench_games::grown(), PanelKind::screen(Screen::Routes)); }
void BM_AppOpsDeparturesDemo(benchmark::State& s) {
  run(s, bench_games::demo(), PanelKind::screen(Screen::Ops), Tab::Departures);
}
void BM_AppOpsDeparturesGrown60(benchmark::State& s) {
  run(s, bench_games::grown(), PanelKind::screen(Screen::Ops), Tab::Departures);
}
void BM_AppOpsLogDemo(benchmark::State& s) { run(s, bench_games::demo(), PanelKind::screen(Screen::Ops), Tab::Log); }
void BM_AppOpsLogGrown60(benchmark::State& s) { run(s, bench_games::grown(), PanelKind::screen(Screen::Ops), Tab::Log); }
void BM_AppMarketDemo(benchmark::State& s) { run(s, bench_games::demo(), PanelKind::screen(Screen::Market)); }
void BM_AppMarketGrown60(benchmark::State& s) { run(s, bench_games::grown(), PanelKind::screen(Screen::Market)); }
BENCHMARK(BM_AppRoutesDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppRoutesGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsDeparturesDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsDeparturesGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsLogDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppOpsLogGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppMarketDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppMarketGrown60)->Unit(benchmark::kMicrosecond);

}  // namespace
