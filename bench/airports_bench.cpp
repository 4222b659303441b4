// The Airports screen headless (goal: its frame under 1 ms of CPU): the
// screen's own show in a region of the side panel's content width, with "All
// airports" (198 cards, of which only those in view are drawn), no search and
// the home base selected, on the demo game and on the demo grown for 60 days
// by the autopilot, and on the 160-aircraft airline of bench_games; the
// same with a search typed; and an empty headless frame as the floor those
// figures stand on.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/screens/airports.hpp"
#include "ui/shell/panel.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

// The side panel's content: its width less the margins, the window's height
// less the top bar and dock.
const tk::Rect AREA =
    tk::Rect::from_min_size({960, 70}, {ui::panel::PANEL_WIDTH - 2.0f * ui::panel::MARGIN, 820.0f});

void run(benchmark::State& st, const GameState& g, std::string search, bool draw = true) {
  bench_games::ScreenFrames frames;
  GameState game = g;
  ui::UiState state;
  state.airports.airports_scope = ui::airports::Scope::All;
  state.airports.airports_search = std::move(search);
  state.airports.airports_selected = game.airline.home_airport;
  bench_games::time_frames(st, [&] {
    return frames.frame(AREA, [&](tk::Ui& ui) {
      if (draw) ui::airports::show(ui, game, state);
    });
  });
}

void BM_AirportsEmptyFrame(benchmark::State& st) { run(st, bench_games::demo(), "", false); }
BENCHMARK(BM_AirportsEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_AirportsScreenDemo(benchmark::State& st) { run(st, bench_games::demo(), ""); }
BENCHMARK(BM_AirportsScreenDemo)->Unit(benchmark::kMicrosecond);

void BM_AirportsScreenGrown60d(benchmark::State& st) { run(st, bench_games::grown(), ""); }
BENCHMARK(BM_AirportsScreenGrown60d)->Unit(benchmark::kMicrosecond);

void BM_AirportsScreenBig160(benchmark::State& st) { run(st, bench_games::big(), ""); }
BENCHMARK(BM_AirportsScreenBig160)->Unit(benchmark::kMicrosecond);

// A search is matched against every airport in every frame.
void BM_AirportsScreenGrown60dSearch(benchmark::State& st) { run(st, bench_games::grown(), "  an "); }
BENCHMARK(BM_AirportsScreenGrown60dSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
