// One headless frame of the Headquarters screen (goal: under 1 ms of CPU):
// the narrow layout in the 640-wide side panel at 1600 x 960 (each of its
// three tabs) and the wide layout in the compact window at 1099 x 900; on
// the demo game and on the demo grown for 60 days, whose full flight log the
// activity board sorts every frame. And the three overlay cards alone.
#include <benchmark/benchmark.h>

#include "bench_games.hpp"

#include <memory>

#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/hq_cards.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

using bench_games::demo;
using bench_games::grown;

struct Layout {
  float width, height;
  tk::Rect body;  // where the side panel (or compact window) puts a screen's body
};
// The side panel at 1600 x 960: 640 wide less its margins.
const Layout PANEL{1600, 960, tk::Rect::from_xyxy(972, 132, 1588, 900)};
// The compact window at 1099 x 900.
const Layout COMPACT{1099, 900, tk::Rect::from_xyxy(16, 120, 1083, 825)};

struct HqFrame {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  GameState game;
  ui::UiState st;
  tk::FrameInput in;
  Layout layout;
  double time = 0.0;

  HqFrame(const GameState& g, const Layout& l, uint8_t tab) : game(g), layout(l) {
    ui::theme::install(*ctx);
    in.screen_rect = tk::Rect::from_xyxy(0, 0, l.width, l.height);
    st.hq.tab = tab;
    for (int i = 0; i < 30; ++i) frame();  // fonts baked, animations settled
  }
  tk::FrameOutput frame() {
    in.time = time;
    time += in.dt;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui root = tk::root_ui(c, tk::Id::make("bench_panel"), layout.body, tk::layer_painter(c, tk::Layer::Foreground));
      const tk::ScrollOptions opts{.horizontal = true, .vertical = true, .auto_shrink_width = false,
                                   .auto_shrink_height = false};
      tk::scroll_area(root, tk::Id::make("bench_body"), opts, [&](tk::Ui& body) { ui::hq::show(body, game, st); });
    });
  }
};

void run(benchmark::State& state, const GameState& g, const Layout& l, uint8_t tab) {
  HqFrame f(g, l, tab);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["routes"] = double(f.game.routes.size());
  state.counters["live"] = double(f.game.flights.size());
  state.counters["log"] = double(f.game.flight_log.size());
  state.counters["vertices"] = double(vertices);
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
// in the compact window.
void cards(benchmark::State& state, const GameState& g, const tk::Rect& central, bool compact, float w, float h) {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  ui::theme::install(*ctx);
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, w, h);
  double time = 0.0;
  const auto frame = [&] {
    in.time = time;
    time += in.dt;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) { ui::hq_cards::show(c, g, central, compact); });
  };
  for (int i = 0; i < 10; ++i) frame();
  for (auto _ : state) benchmark::DoNotOptimize(frame().draw_data);
}

void BM_HqCardsStacked(benchmark::State& s) { cards(s, grown(), tk::Rect::from_xyxy(0, 74, 960, 900), false, 1600, 960); }
void BM_HqCardsCompactRow(benchmark::State& s) { cards(s, grown(), tk::Rect::from_xyxy(0, 74, 1099, 830), true, 1099, 900); }
BENCHMARK(BM_HqCardsStacked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HqCardsCompactRow)->Unit(benchmark::kMicrosecond);

}  // namespace
