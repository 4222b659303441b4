// The Passenger Market screen headless (goal: under 1 ms of CPU a frame).
//
// - The screen's own frame (197 demand evaluations and the sort for the
//   list, 8 more for the radar) on the demo and on the demo strategy's
//   airline grown for 60 days, in a region as wide as the side panel gives
//   it (612, one column) and as the compact window gives it (1065, two
//   columns).
// - The list alone: the 197 evaluations and the sort.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/screens/market.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

constexpr float HEIGHT = 860.0f;  // the side panel's content at 1600 x 960

struct Screen {
  bench_games::ScreenFrames frames;
  GameState game;
  ui::UiState state;
  tk::Rect area;

  Screen(const GameState& g, float width) : game(g), area(tk::Rect::from_min_size({20, 60}, {width, HEIGHT})) {}
  tk::FrameOutput frame() {
    return frames.frame(area, [&](tk::Ui& ui) { ui::market::show(ui, game, state); });
  }
};

void BM_MarketScreenDemo(benchmark::State& st) {
  Screen s(bench_games::demo(), float(st.range(0)));
  bench_games::time_frames(st, [&] { return s.frame(); });
}
BENCHMARK(BM_MarketScreenDemo)->Arg(612)->Arg(1065)->Unit(benchmark::kMicrosecond);

void BM_MarketScreenGrown60d(benchmark::State& st) {
  Screen s(bench_games::grown(), float(st.range(0)));
  bench_games::time_frames(st, [&] { return s.frame(); });
}
BENCHMARK(BM_MarketScreenGrown60d)->Arg(612)->Arg(1065)->Unit(benchmark::kMicrosecond);

void BM_MarketDestinationList(benchmark::State& st) {
  const GameState& g = st.range(0) == 0 ? bench_games::demo() : bench_games::grown();
  const uint64_t origin = g.bases().front();
  for (auto _ : st) benchmark::DoNotOptimize(ui::market::destination_list(g, origin));
}
BENCHMARK(BM_MarketDestinationList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
