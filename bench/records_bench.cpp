// The records screens headless (goal: a frame under 1 ms of CPU), each in the
// side panel's content at 1600 x 960 (narrow) and in the compact window's
// body at 1099 x 900 (wide), on the demo game and on the demo grown for 60
// days. The statistics screen with the range "All": every stored day report
// is charted six times over. The achievements screen measures every locked
// medal and lists the unlocks of all 20 levels each frame; the daily tasks
// screen draws the day's set.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/daily.hpp"
#include "engine/state.hpp"
#include "ui/screens/achievements.hpp"
#include "ui/screens/daily.hpp"
#include "ui/screens/stats.hpp"
#include "ui/shell/panel.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

struct Layout {
  tk::Rect screen;
  tk::Rect area;
};
// The side panel's content: its width less the margins, the window's height
// less the top bar and dock.
const Layout NARROW{tk::Rect::from_xyxy(0, 0, 1600, 960),
                    tk::Rect::from_min_size({960, 70}, {ui::panel::PANEL_WIDTH - 2.0f * ui::panel::MARGIN, 820.0f})};
// The compact window's screen body.
const Layout WIDE{tk::Rect::from_xyxy(0, 0, 1099, 900), tk::Rect::from_xyxy(16, 120, 1083, 825)};

void run(benchmark::State& st, const GameState& g, const Layout& layout) {
  bench_games::ScreenFrames frames;
  frames.screen = layout.screen;
  GameState game = g;
  ui::UiState state;
  state.stats.range = 2;  // all
  bench_games::time_frames(st, [&] {
    return frames.frame(layout.area, [&](tk::Ui& ui) { ui::stats::show(ui, game, state); });
  });
  st.counters["reports"] = double(game.reports.size());
}

void BM_StatsNarrowDemo(benchmark::State& st) { run(st, bench_games::demo(), NARROW); }
void BM_StatsNarrowGrown60(benchmark::State& st) { run(st, bench_games::grown(), NARROW); }
void BM_StatsWideDemo(benchmark::State& st) { run(st, bench_games::demo(), WIDE); }
void BM_StatsWideGrown60(benchmark::State& st) { run(st, bench_games::grown(), WIDE); }
BENCHMARK(BM_StatsNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatsWideGrown60)->Unit(benchmark::kMicrosecond);

void run_achievements(benchmark::State& st, const GameState& g, const Layout& layout) {
  bench_games::ScreenFrames frames;
  frames.screen = layout.screen;
  GameState game = g;
  ui::UiState state;
  bench_games::time_frames(st, [&] {
    return frames.frame(layout.area, [&](tk::Ui& ui) { ui::achievements::show(ui, game, state); });
  });
  st.counters["earned"] = double(game.achievements.size());
}

void BM_AchievementsNarrowDemo(benchmark::State& st) { run_achievements(st, bench_games::demo(), NARROW); }
void BM_AchievementsNarrowGrown60(benchmark::State& st) { run_achievements(st, bench_games::grown(), NARROW); }
void BM_AchievementsWideDemo(benchmark::State& st) { run_achievements(st, bench_games::demo(), WIDE); }
void BM_AchievementsWideGrown60(benchmark::State& st) { run_achievements(st, bench_games::grown(), WIDE); }
BENCHMARK(BM_AchievementsNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementsNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementsWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AchievementsWideGrown60)->Unit(benchmark::kMicrosecond);

void run_daily(benchmark::State& st, const GameState& g, const Layout& layout) {
  bench_games::ScreenFrames frames;
  frames.screen = layout.screen;
  GameState game = g;
  game.refresh_daily_tasks(engine::daily::local_day_number());  // as the shell does every frame
  ui::UiState state;
  bench_games::time_frames(st, [&] {
    return frames.frame(layout.area, [&](tk::Ui& ui) { ui::daily::show(ui, game, state); });
  });
  st.counters["tasks"] = double(game.daily.tasks.size());
}

void BM_DailyNarrowDemo(benchmark::State& st) { run_daily(st, bench_games::demo(), NARROW); }
void BM_DailyNarrowGrown60(benchmark::State& st) { run_daily(st, bench_games::grown(), NARROW); }
void BM_DailyWideDemo(benchmark::State& st) { run_daily(st, bench_games::demo(), WIDE); }
void BM_DailyWideGrown60(benchmark::State& st) { run_daily(st, bench_games::grown(), WIDE); }
BENCHMARK(BM_DailyNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DailyNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DailyWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DailyWideGrown60)->Unit(benchmark::kMicrosecond);

}  // namespace
