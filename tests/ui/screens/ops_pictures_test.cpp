// Pictures of every flight operations tab, for looking at by eye: the demo,
// the 60-day grown game and the 160-aircraft airline the benchmarks draw, at
// the normal and the compact window size, plus the board with its folded
// aircraft list open. Runs only when asked:
//   TW_OPS_PICTURES=dir build/tw_tests --gtest_filter='OpsPictures.*'
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../../../bench/bench_games.hpp"
#include "ui/screens/ops.hpp"

namespace {

using ui::ops::Tab;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

TEST(OpsPictures, EveryTabOfThreeAirlinesAtBothSizes) {
  const char* dir = std::getenv("TW_OPS_PICTURES");
  if (dir == nullptr) GTEST_SKIP() << "set TW_OPS_PICTURES to a folder";
  const std::filesystem::path out(dir);
  std::filesystem::create_directories(out);
  const std::vector<std::pair<std::string, const engine::state::GameState*>> games = {
      {"demo", &bench_games::demo()}, {"grown", &bench_games::grown()}, {"big160", &bench_games::big()}};
  const std::vector<std::pair<std::string, Tab>> tabs = {
      {"departures", Tab::Departures}, {"planner", Tab::Planner}, {"timeline", Tab::Timeline}, {"log", Tab::Log}};
  for (const Options o : {Options{.width = 1600, .height = 960}, Options{.width = 1099, .height = 900}}) {
    for (const auto& [game_name, game] : games) {
      for (const auto& [tab_name, tab] : tabs) {
        Driver d = Driver::with_game(*game, o);
        d.ui().ops.tab = tab;
        d.click("Operations");
        d.settle();
        d.write_png(out / fmt::format("{}_{}x{}_{}.png", game_name, int(o.width), int(o.height), tab_name));
        if (tab != Tab::Departures) continue;
        for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Button}))
          if (w.label.starts_with("+") && w.label.ends_with(" more")) {
            d.click(w.label, {.kind = Kind::Button});
            d.settle();
            d.write_png(out / fmt::format("{}_{}x{}_more.png", game_name, int(o.width), int(o.height)));
            break;
          }
      }
    }
  }
}

}  // namespace
