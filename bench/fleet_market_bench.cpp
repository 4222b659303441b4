// One headless frame of the Fleet screen's market, its buy or lease dialog
// and the aircraft detail's Cabin section (goal: under 1 ms of CPU each),
// every picture already rendered: the narrow 640-wide side panel at
// 1600 x 960 and the wide compact window at 1099 x 900, on the demo game and
// on the demo grown for 60 days. The market rebuilds, filters and sorts its
// 44 rows every frame.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"

#include <functional>
#include <memory>
#include <string>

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

// width and height size the whole frame, while body is the rectangle inside it that the screen
// draws into: 1592 - 968 = 624 wide in the narrow layout, 1083 - 16 = 1067 in the wide one.
struct Layout {
  float width, height;
  tk::Rect body;  // where the side panel (or compact window) puts a screen's body
};
// The 640-wide side panel at 1600 x 960: narrow.
const Layout NARROW{1600, 960, tk::Rect::from_xyxy(968, 80, 1592, 900)};
// The compact window at 1099 x 900: wide.
const Layout WIDE{1099, 900, tk::Rect::from_xyxy(16, 120, 1083, 825)};

// Holds its own copy of the game and a fresh UI state, because the screen takes both as mutable:
// whatever a frame changes stays here, and the caller's const game is left as it was for the next
// benchmark.
struct FleetFrame : bench_games::PictureFrames {
  GameState game;
  ui::UiState st;
  Layout layout;

  // setup must run before settle: the settling frames then draw the chosen view, so it is that
  // view's pictures that get rendered ahead of the timing. It is given the member copy of the
  // game, the same one the frames draw.
  FleetFrame(const GameState& g, const Layout& l, const std::function<void(ui::UiState&, const GameState&)>& setup)
      : PictureFrames(l.width, l.height), game(g), layout(l) {
    setup(st, game);
    settle([&] { frame(); });
  }
  // Settling and timing both go through here, so the timed frames repeat what the settled ones
  // did, with the same ids and the same body rectangle. The scroll area may scroll both ways and
  // keeps its full size when the content is smaller.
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

enum class View { Market, Dialog, Cabin };

// Sets only the fields its view needs and clears none, so it expects a fresh UiState: going from
// Dialog to Market on the same state would leave buy_type set.
void set_view(ui::UiState& st, const GameState& g, View v) {
  switch (v) {
    case View::Market: st.fleet.fleet_screen_tab = ui::fleet::Tab::Market; break;
    case View::Dialog:
      // The dialog is reached from the Market tab, so its frames include the market's work as
      // well.
      st.fleet.fleet_screen_tab = ui::fleet::Tab::Market;
      st.fleet.buy_type = "A320";
      // front() on an empty list is undefined, so a game without bases falls back to the airline's
      // home airport.
      st.fleet.buy_base = g.bases().empty() ? g.airline.home_airport : g.bases().front();
      // The cabin has to belong to the type chosen above; change both names together.
      st.fleet.buy_cabin = data::aircraft::aircraft_type("A320").default_cabin;
      break;
    case View::Cabin:
      st.fleet.fleet_screen_tab = ui::fleet::Tab::MyFleet;
      st.fleet.detail_section = ui::fleet::Section::Cabin;
      // A game without aircraft keeps the selection it started with.
      if (!g.aircraft.empty()) st.fleet.selected_aircraft = g.aircraft.front().id;
      break;
  }
}

// The frame is built, set up and settled before the loop, so copying the game and rendering
// pictures stay out of the measured time. The lambda takes v by value and hands it to set_view.
void run(benchmark::State& state, const GameState& g, const Layout& l, View v) {
  FleetFrame f(g, l, [v](ui::UiState& st, const GameState& game) { set_view(st, game, v); });
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    // Overwritten each round, so the counter shows the last frame's vertices, not a sum; a frame
    // without draw data counts as 0.
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
  // 0 here means pictures were still outstanding after the last frame, so the time is not that of
  // a settled screen.
  state.counters["pictures_ready"] = f.pictures_ready() ? 1.0 : 0.0;
}

void BM_MarketNarrowDemo(benchmark::State& s) { run(s, demo(), NARROW, View::Market); }
void BM_MarketNarrowGrown60(benchmark::State& s) { run(s, grown(), NARROW, View::Market); }
void BM_MarketWideDemo(benchmark::State& s) { run(s, demo(), WIDE, View::Market); }
void BM_MarketWideGrown60(benchmark::State& s) { run(s, grown(), WIDE, View::Market); }
void BM_BuyDialogNarrowDemo(benchmark::State& s) { run(s, demo(), NARROW, View::Dialog); }
void BM_BuyDialogNarrowGrown60(benchmark::State& s) { run(s, grown(), NARROW, View::Dialog); }
void BM_BuyDialogWideDemo(benchmark::State& s) { run(s, demo(), WIDE, View::Dialog); }
void BM_BuyDialogWideGrown60(benchmark::State& s) { run(s, grown(), WIDE, View::Dialog); }
void BM_CabinNarrowDemo(benchmark::State& s) { run(s, demo(), NARROW, View::Cabin); }
void BM_CabinNarrowGrown60(benchmark::State& s) { run(s, grown(), NARROW, View::Cabin); }
void BM_CabinWideDemo(benchmark::State& s) { run(s, demo(), WIDE, View::Cabin); }
void BM_CabinWideGrown60(benchmark::State& s) { run(s, grown(), WIDE, View::Cabin); }
// In microseconds the goal of 1 ms reads as 1000.
BENCHMARK(BM_MarketNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarketNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarketWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarketWideGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuyDialogNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuyDialogNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuyDialogWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuyDialogWideGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinNarrowDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinNarrowGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinWideDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinWideGrown60)->Unit(benchmark::kMicrosecond);
void BM_MarketNarrowBig160(benchmark::State& s) { run(s, bench_games::big(), NARROW, View::Market); }
void BM_MarketWideBig160(benchmark::State& s) { run(s, bench_games::big(), WIDE, View::Market); }
// On the largest airline the dialog and the Cabin section are timed in the narrow layout only.
void BM_BuyDialogNarrowBig160(benchmark::State& s) { run(s, bench_games::big(), NARROW, View::Dialog); }
void BM_CabinNarrowBig160(benchmark::State& s) { run(s, bench_games::big(), NARROW, View::Cabin); }
BENCHMARK(BM_MarketNarrowBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarketWideBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuyDialogNarrowBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CabinNarrowBig160)->Unit(benchmark::kMicrosecond);

}  // namespace
