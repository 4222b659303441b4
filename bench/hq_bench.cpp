// One headless frame of the Headquarters screen (goal: under 1 ms of CPU):
// the narrow layout in the 640-wide side panel at 1600 x 960 (each of its
// three tabs) and the wide layout in the compact window at 1099 x 900; on
// the demo game and on the demo grown for 60 days, whose full flight log the
// activity board sorts every frame. The globe's paint alone, the charts'
// series builder alone, and the three overlay cards alone.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/hq_cards.hpp"
#include "ui/screens/hq_globe.hpp"
#include "ui/shell/panel.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

using bench_games::demo;
using bench_games::grown;

// The side panel's content at 1600 x 960: its width less the margins, the
// window's height less the top bar and dock; the narrow layout.
const tk::Rect PANEL = tk::Rect::from_min_size({960, 70}, {ui::panel::PANEL_WIDTH - 2.0f * ui::panel::MARGIN, 820.0f});
// The compact window's body, about 1065 wide: the wide layout.
const tk::Rect COMPACT = tk::Rect::from_xyxy(16, 120, 1083, 825);

// The screen in the scroll body the shell gives every screen.
void run(benchmark::State& st, const GameState& g, const tk::Rect& area, uint8_t tab) {
  bench_games::ScreenFrames frames;
  GameState game = g;
  ui::UiState state;
  state.hq.tab = tab;
  const tk::ScrollOptions opts{.horizontal = true, .vertical = true, .auto_shrink_width = false,
                               .auto_shrink_height = false};
  bench_games::time_frames(st, [&] {
    return frames.frame(area, [&](tk::Ui& ui) {
      tk::scroll_area(ui, tk::Id::make("bench_body"), opts, [&](tk::Ui& body) { ui::hq::show(body, game, state); });
    });
  });
  st.counters["routes"] = double(game.routes.size());
  st.counters["live"] = double(game.flights.size());
  st.counters["log"] = double(game.flight_log.size());
}

using ui::hq::TAB_FLIGHTS;
using ui::hq::TAB_MONEY;
using ui::hq::TAB_NOTIFICATIONS;
void BM_HqNarrowDemo(benchmark::State& s) { run(s, demo(), PANEL, TAB_FLIGHTS); }
void BM_HqNarrowGrown60(benchmark::State& s) { run(s, grown(), PANEL, TAB_FLIGHTS); }
void BM_HqNarrowGrown60Money(benchmark::State& s) { run(s, grown(), PANEL, TAB_MONEY); }
void BM_HqNarrowGrown60Notes(benchmark::State& s) { run(s, grown(), PANEL, TAB_NOTIFICATIONS); }
void BM_HqWideDemo(benchmark::State& s) { run(s, demo(), COMPACT, TAB_FLIGHTS); }
void BM_HqWideGrown60(benchmark::State& s) { run(s, grown(), COMPACT, TAB_FLIGHTS); }
BENCHMARK(BM_HqNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqNarrowGrown60Money)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqNarrowGrown60Notes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqWideGrown60)->Unit(benchmark::kMicrosecond);

// The cards over the map alone: stacked beside the side panel, and in a row
// as the compact window has them.
void cards(benchmark::State& st, const tk::Rect& central, bool compact) {
  bench_games::ScreenFrames frames;
  const GameState& game = grown();
  bench_games::time_frames(st, [&] {
    return frames.frame(central, [&](tk::Ui& ui) { ui::hq_cards::show(*ui.ctx, game, central, compact); });
  });
}

void BM_HqCardsStacked(benchmark::State& s) { cards(s, tk::Rect::from_xyxy(0, 74, 960, 900), false); }
void BM_HqCardsCompactRow(benchmark::State& s) { cards(s, tk::Rect::from_xyxy(0, 74, 1099, 830), true); }
BENCHMARK(BM_HqCardsStacked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqCardsCompactRow)->Unit(benchmark::kMicrosecond);

// The globe alone in the wide band of the compact window: the coast set
// projected and stroked twice, every route's arc and every airborne flight.
void globe(benchmark::State& st, const GameState& game) {
  bench_games::ScreenFrames frames;
  const tk::Rect band = tk::Rect::from_min_size({COMPACT.min.x, COMPACT.min.y}, {COMPACT.width(), 178.0f});
  bench_games::time_frames(st, [&] {
    return frames.frame(COMPACT, [&](tk::Ui& ui) {
      ui::hq_globe::paint(ui.painter.with_clip_rect(band.shrink(1.0f)), band, game, frames.time);
    });
  });
  st.counters["coast_rings"] = double(ui::hq_globe::coasts().size());
}
void BM_HqGlobeDemo(benchmark::State& s) { globe(s, demo()); }
void BM_HqGlobeGrown60(benchmark::State& s) { globe(s, grown()); }
BENCHMARK(BM_HqGlobeDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqGlobeGrown60)->Unit(benchmark::kMicrosecond);

// The charts' series: up to 31 day reports and a valuation.
void BM_HqSeries30Grown60(benchmark::State& st) {
  const GameState& game = grown();
  for (auto _ : st) {
    ui::hq::Series s = ui::hq::build_series(game, ui::hq::range_days(ui::hq::RANGE_30D));
    benchmark::DoNotOptimize(s.days.data());
  }
}
BENCHMARK(BM_HqSeries30Grown60)->Unit(benchmark::kMicrosecond);

}  // namespace
