// The Research and Staff screens headless (goal: under 1 ms of CPU a frame).
//
// Each screen's own frame in a region as wide as the side panel gives it at
// 1600 x 960 (640) and as the compact window gives it (1065), on the demo
// and on the demo strategy's airline grown for 60 days. The research frames
// run a project (the tree's ring and the hero ring are drawn); the staff
// frames put crews on duty and a course in training.
#include <benchmark/benchmark.h>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/screens/research.hpp"
#include "ui/screens/staff.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;

constexpr float HEIGHT = 860.0f;  // the side panel's content at 1600 x 960

template <void (*Show)(tk::Ui&, GameState&, ui::UiState&)>
struct Screen {
  bench_games::ScreenFrames frames;
  GameState game;
  ui::UiState state;
  tk::Rect area;

  Screen(const GameState& g, float width) : game(g), area(tk::Rect::from_min_size({20, 60}, {width, HEIGHT})) {}
  tk::FrameOutput frame() {
    return frames.frame(area, [&](tk::Ui& ui) { Show(ui, game, state); });
  }
};

GameState with_project(GameState g) {
  g.research.active = engine::state::ActiveResearch{engine::state::ResearchArea::Cargo, 1, g.minute, g.minute + 5'760};
  g.research.levels[0] = 3;
  return g;
}

GameState with_crews(GameState g) {
  g.staff.groups[0].count += 30;
  g.staff.duties.push_back(engine::state::CrewDuty{g.minute + 300, 12, 20});
  g.staff.groups[1].training_until = g.minute + 4'000;
  return g;
}

void BM_ResearchDemo(benchmark::State& st) {
  Screen<ui::research::show> s(with_project(bench_games::demo()), float(st.range(0)));
  bench_games::time_frames(st, [&] { return s.frame(); });
}
BENCHMARK(BM_ResearchDemo)->Arg(640)->Arg(1065)->Unit(benchmark::kMicrosecond);

void BM_ResearchGrown60d(benchmark::State& st) {
  Screen<ui::research::show> s(with_project(bench_games::grown()), float(st.range(0)));
  bench_games::time_frames(st, [&] { return s.frame(); });
}
BENCHMARK(BM_ResearchGrown60d)->Arg(640)->Arg(1065)->Unit(benchmark::kMicrosecond);

void BM_StaffDemo(benchmark::State& st) {
  Screen<ui::staff::show> s(with_crews(bench_games::demo()), float(st.range(0)));
  bench_games::time_frames(st, [&] { return s.frame(); });
}
BENCHMARK(BM_StaffDemo)->Arg(640)->Arg(1065)->Unit(benchmark::kMicrosecond);

void BM_StaffGrown60d(benchmark::State& st) {
  Screen<ui::staff::show> s(with_crews(bench_games::grown()), float(st.range(0)));
  bench_games::time_frames(st, [&] { return s.frame(); });
}
BENCHMARK(BM_StaffGrown60d)->Arg(640)->Arg(1065)->Unit(benchmark::kMicrosecond);

}  // namespace
