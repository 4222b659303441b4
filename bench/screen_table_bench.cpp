// Every screen's frame on the 60-day grown game, the whole application drawn
// as the window draws it (1600 x 960, the clock running at 1x, the map's
// cached layers on, pictures rendered before timing): one benchmark per
// screen and tab, named BM_ScreenTable/<screen>/<tab>, so that
// scripts/bench_table can print the busiest tab of each screen as one row.
// Goal: every row under 2 ms of CPU.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "ui/shell/panel_kind.hpp"
#include "ui/shell/screen.hpp"

namespace {

using ui::PanelKind;
using ui::Screen;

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
  bench_games::AppFrames f(bench_games::grown(), ImVec2(1600, 960), [&](ui::UiState& s) {
    if (c.screen == Screen::Map) {
      s.map.planner_on = !c.tab.empty();
      return;
    }
    // The tab as the command line's --tab asks for it: the screen takes the word on its first frame.
    if (!c.tab.empty()) s.tab_request = std::string(c.tab);
    s.panel.current = PanelKind::screen(c.screen);
  });
  bench_games::time_frames(state, [&] { return f.frame(); });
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
