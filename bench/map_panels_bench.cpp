// Headless frames of the map's views (goal: a panel body under 1 ms of CPU,
// the whole map frame with them under 2 ms), on the demo game and on the
// demo strategy's airline grown for 60 days:
//   - the airport view's body alone, 640 wide (the side panel's width);
//   - the route preview's body and footer alone, 340 wide;
//   - the map with the side panel's airport view beside it;
//   - the map with the planner's preview panel over it.
// The map frames look at southern Africa at zoom 6; the map alone costs what
// map_bench measures, the views add the bodies' figures.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <memory>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "data/airports.hpp"
#include "ui/air3d/cache.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/map.hpp"
#include "ui/map/panels.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

uint64_t row(const char* iata) { return data::airports::airport_index(iata).value(); }

// The first base, and an airport it does not fly to yet (PLZ on the demo).
uint64_t origin_of(const GameState& g) { return g.bases().empty() ? g.airline.home_airport : g.bases().front(); }
uint64_t target_of(const GameState& g) {
  for (const char* code : {"PLZ", "ELS", "GRJ", "BFN", "KIM", "UTN"}) {
    const uint64_t t = row(code);
    if (t != origin_of(g) && g.validate_route(origin_of(g), t)) return t;
  }
  return row("PLZ");
}

enum class Mode { AirportBody, PreviewBody, MapWithAirport, MapWithPreview };

struct Frame : bench_games::PictureFrames {
  GameState game;
  ui::UiState st;
  Mode mode;
  uint64_t origin, target;

  Frame(const GameState& g, Mode m)
      : PictureFrames(1600, 960), game(g), mode(m), origin(origin_of(g)), target(target_of(g)) {
    in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
    // Over southern Africa, as the planner's fit of the pair leaves it.
    const auto& jnb = data::airports::AIRPORTS[row("JNB")];
    const ui::map::PointD p = ui::map::project(jnb.lat, jnb.lon);
    st.map.view_set = true;
    st.map.centre = {p.x, p.y};
    st.map.zoom = 6.0f;
    if (mode == Mode::MapWithPreview) {
      st.map.planner_on = true;
      st.map.planner_origin = origin;
      st.map.planner_target = target;
    }
    if (mode == Mode::MapWithAirport) st.map.panel_width = 640.0f;
    settle([&] { frame(); });
  }
  tk::FrameOutput frame() {
    return run([&](tk::Context& c) {
      const tk::Painter bg = tk::layer_painter(c, tk::Layer::Background);
      switch (mode) {
        case Mode::AirportBody: {
          tk::Ui root = tk::root_ui(c, tk::Id::make("bench_panel"), tk::Rect::from_xyxy(946, 110, 1586, 886), bg);
          ui::map::panels::airport_window(root, game, st, target);
          st.map.actions.clear();
          break;
        }
        case Mode::PreviewBody: {
          tk::Ui root = tk::root_ui(c, tk::Id::make("bench_panel"), tk::Rect::from_xyxy(1250, 170, 1590, 886), bg);
          std::vector<ui::map::panels::Action> actions;
          ui::map::panels::route_preview(root, game, origin, target);
          ui::map::panels::route_preview_footer(root, origin, target, actions);
          break;
        }
        case Mode::MapWithAirport: {
          tk::Ui panel = tk::root_ui(c, tk::Id::make("bench_panel"), tk::Rect::from_xyxy(946, 110, 1586, 886), bg);
          ui::map::panels::airport_window(panel, game, st, target);
          tk::Ui root = tk::root_ui(c, tk::Id::make("bench_map"), tk::Rect::from_xyxy(0, 74, 932, 886), bg);
          ui::map::show(root, game, st);
          break;
        }
        case Mode::MapWithPreview: {
          tk::Ui root = tk::root_ui(c, tk::Id::make("bench_map"), tk::Rect::from_xyxy(0, 74, 1600, 886), bg);
          ui::map::show(root, game, st);
          break;
        }
      }
    });
  }
};

void run(benchmark::State& state, const GameState& g, Mode m) {
  Frame f(g, m);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
  state.counters["aircraft"] = double(f.game.aircraft.size());
}

void BM_MapPanelAirportBodyDemo(benchmark::State& s) { run(s, bench_games::demo(), Mode::AirportBody); }
void BM_MapPanelAirportBodyGrown60(benchmark::State& s) { run(s, bench_games::grown(), Mode::AirportBody); }
void BM_MapPanelPreviewBodyDemo(benchmark::State& s) { run(s, bench_games::demo(), Mode::PreviewBody); }
void BM_MapPanelPreviewBodyGrown60(benchmark::State& s) { run(s, bench_games::grown(), Mode::PreviewBody); }
void BM_MapWithAirportViewDemo(benchmark::State& s) { run(s, bench_games::demo(), Mode::MapWithAirport); }
void BM_MapWithAirportViewGrown60(benchmark::State& s) { run(s, bench_games::grown(), Mode::MapWithAirport); }
void BM_MapWithPreviewDemo(benchmark::State& s) { run(s, bench_games::demo(), Mode::MapWithPreview); }
void BM_MapWithPreviewGrown60(benchmark::State& s) { run(s, bench_games::grown(), Mode::MapWithPreview); }
BENCHMARK(BM_MapPanelAirportBodyDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapPanelAirportBodyGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapPanelPreviewBodyDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapPanelPreviewBodyGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWithAirportViewDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWithAirportViewGrown60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWithPreviewDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWithPreviewGrown60)->Unit(benchmark::kMicrosecond);
void BM_MapPanelAirportBodyBig160(benchmark::State& s) { run(s, bench_games::big(), Mode::AirportBody); }
void BM_MapPanelPreviewBodyBig160(benchmark::State& s) { run(s, bench_games::big(), Mode::PreviewBody); }
void BM_MapWithAirportViewBig160(benchmark::State& s) { run(s, bench_games::big(), Mode::MapWithAirport); }
void BM_MapWithPreviewBig160(benchmark::State& s) { run(s, bench_games::big(), Mode::MapWithPreview); }
BENCHMARK(BM_MapPanelAirportBodyBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapPanelPreviewBodyBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWithAirportViewBig160)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapWithPreviewBig160)->Unit(benchmark::kMicrosecond);

}  // namespace
