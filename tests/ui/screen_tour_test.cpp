// The grown game's part of the screen tour (scripts/screens, `make screens`):
// the demo airline grown 60 days by the grow strategy, saved into a slot and
// loaded back, then every screen and tab the command line opens, drawn at the
// normal and the compact size. Runs only when the tour asks for it:
//   TW_TOUR_DIR     where the pictures and their index rows go
//   TW_TOUR_SAVES   the configuration folder the save is written under
//   TW_TOUR_SHOTS   the shots: --screen keys, or key:tab
//   TW_TOUR_SIZES   the window sizes, WxH
#include "driver.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/save_slots.hpp"
#include "engine/sim.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/cli.hpp"

namespace {

namespace fs = std::filesystem;
using ui::test::Driver;

constexpr int GROWN_DAYS = 60;
constexpr std::string_view SLOT = "slot1";

// The words of a space-separated list.
std::vector<std::string> words(const char* list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(ScreenTour, GrownGamePictures) {
  const char* dir = std::getenv("TW_TOUR_DIR");
  const char* saves = std::getenv("TW_TOUR_SAVES");
  const char* shots = std::getenv("TW_TOUR_SHOTS");
  const char* sizes = std::getenv("TW_TOUR_SIZES");
  if (dir == nullptr || saves == nullptr || shots == nullptr || sizes == nullptr) GTEST_SKIP() << "run by scripts/screens";
  const fs::path out(dir);
  const fs::path folder = fs::path(saves) / "tarnwick" / "saves";

  engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
  for (int d = 0; d < GROWN_DAYS; ++d) run.play_day();
  fs::create_directories(folder);
  ASSERT_TRUE(engine::save::save_game_in(folder, run.game, SLOT).has_value());

  std::ofstream rows(out / ".grown_rows");
  for (const std::string& size : words(sizes)) {
    const auto window = ui::cli::parse_window(size);
    ASSERT_TRUE(window.has_value()) << size;
    for (const std::string& shot : words(shots)) {
      const std::size_t colon = shot.find(':');
      std::vector<std::string> args = {"--screen", shot.substr(0, colon), "--window", size};
      if (colon != std::string::npos) args.insert(args.end(), {"--tab", shot.substr(colon + 1)});
      const ui::cli::ParseResult parsed = ui::cli::parse(args);
      ASSERT_TRUE(std::holds_alternative<ui::cli::Cli>(parsed)) << shot;

      auto loaded = engine::save::load_game_from(folder, SLOT);
      ASSERT_TRUE(loaded.has_value()) << loaded.error();
      Driver d = Driver::start_screen({.width = window->first, .height = window->second, .pictures = true});
      // The command line's start with the loaded game in the demo's place:
      // the same panel and tab word.
      ui::App app = ui::make_app(std::get<ui::cli::Cli>(parsed));
      const auto panel = app.ui.panel.current;
      const auto tab = app.ui.tab_request;
      app.install_game(std::move(*loaded));
      app.ui.panel.current = panel;
      app.ui.tab_request = tab;
      app.game->paused = true;
      d.app() = std::move(app);
      d.settle();

      std::string name = fmt::format("grown_{}_{}", size, shot);
      std::replace(name.begin(), name.end(), ':', '_');
      d.write_png(out / (name + ".png"));
      rows << name << "\t(driver) load " << (folder / fmt::format("{}.json", SLOT)).string() << ", then tarnwick "
           << fmt::format("{}", fmt::join(args, " ")) << "\n";
    }
  }
}

}  // namespace
