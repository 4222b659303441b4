// Every screen's frame on the 60-day grown game, the whole application drawn
// as the window draws it (1600 x 960, the clock running at 1x, the map's
// cached layers on, pictures rendered before timing): one benchmark per
// screen and tab, named BM_ScreenTable/<screen>/<tab>, so that
// scripts/bench_table can print the busiest tab of each screen as one row.
// Goal: every row under 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/shell/screen.hpp"
#include "ui/tk/layer_cache.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;
using ui::PanelKind;
using ui::Screen;

struct ScreenFrame : bench_games::PictureFrames {
  ui::App app;
  ImVec2 size;

  ScreenFrame(const GameState& g, Screen screen, std::optional<std::string> tab, ImVec2 window)
      : PictureFrames(window.x, window.y), size(window) {
    app.game = g;
    app.ui.reset_for_game(*app.game);
    app.game->paused = false;
    app.game->speed = 1;
    app.game->settings.autosave = false;  // the bench must not write the player's saves
    // The tab as the command line's --tab asks for it: the screen takes the word on its first frame.
    app.ui.tab_request = std::move(tab);
    if (screen == Screen::Map) {
      if (app.ui.tab_request) app.ui.map.planner_on = true;
      app.ui.tab_request.reset();
    } else {
      app.ui.panel.current = PanelKind::screen(screen);
    }
    tk::enable_offscreen_layers(*ctx, true);
    settle([&] { frame(); });
  }
  tk::FrameOutput frame() {
    in.time = time;
    time += in.dt;
    tk::Viewport vp;
    vp.inner_size = size;
    const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
    tk::passes_drawn(*ctx, out);
    return out;
  }
};

struct Case {
  Screen screen;
  std::string_view tab;  // the --tab word; empty for the screen's first tab
};

// Each screen's tabs, as the command line names them.
constexpr Case CASES[] = {
    {Screen::Map, ""},           {Screen::Map, "planner"},     {Screen::Hq, ""},
    {Screen::Fleet, ""},         {Screen::Fleet, "market"},    {Screen::Fleet, "cabin"},
    {Screen::Fleet, "care"},     {Screen::Fleet, "history"},   {Screen::Routes, ""},
    {Screen::Routes, "planner"}, {Screen::Ops, ""},            {Screen::Ops, "planner"},
    {Screen::Ops, "timeline"},   {Screen::Ops, "log"},         {Screen::Airports, ""},
    {Screen::Market, ""},        {Screen::Finance, ""},        {Screen::Finance, "reports"},
    {Screen::Finance, "ledger"}, {Screen::Finance, "loans"},   {Screen::Research, ""},
    {Screen::Staff, ""},         {Screen::Stats, ""},          {Screen::Achievements, ""},
    {Screen::DailyTasks, ""},    {Screen::Settings, ""},       {Screen::Settings, "gallery"},
};

void run(benchmark::State& state, Case c) {
  ScreenFrame f(bench_games::grown(), c.screen,
                c.tab.empty() ? std::nullopt : std::optional<std::string>(std::string(c.tab)), ImVec2(1600, 960));
  std::size_t vertices = 0;
  for (auto _ : state) {
    const tk::FrameOutput out = f.frame();
    vertices = out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
    benchmark::DoNotOptimize(out.draw_data);
  }
  state.counters["vertices"] = double(vertices);
}

const bool registered = [] {
  for (const Case& c : CASES) {
    const std::string name = std::string("BM_ScreenTable/") + std::string(ui::screen_key(c.screen)) + "/" +
                             std::string(c.tab.empty() ? std::string_view("main") : c.tab);
    benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& s) { run(s, c); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
