// The grown game's part of the screen tour (scripts/screens, `make screens`):
// the demo airline grown 60 days by the grow strategy, saved into a slot and
// loaded back, then every screen and tab the command line opens, drawn at the
// normal and the compact size; then the same for the 160-aircraft airline the
// benchmarks measure. Runs only when the tour asks for it:
//   TW_TOUR_DIR     where the pictures and their index rows go
//   TW_TOUR_SAVES   the configuration folder the save is written under
//   TW_TOUR_SHOTS   the shots: --screen keys, or key:tab
//   TW_TOUR_SIZES   the window sizes, WxH
#include "driver.hpp"

#include "../../bench/bench_games.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/rng.hpp"
#include "engine/save_slots.hpp"
#include "engine/sim.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/cli.hpp"

namespace {

namespace fs = std::filesystem;
using ui::test::Driver;

constexpr int GROWN_DAYS = 60;
// The seed of the tour's own dice (registrations, maintenance times): the
// same pictures from one run to the next, so two builds compare pixel for pixel.
constexpr uint64_t TOUR_SEED = 1;
constexpr std::string_view SLOT = "slot1";

// The words of a space-separated list.
std::vector<std::string> words(const char* list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Every shot at every size of the game `fresh` makes, through the command
// line's start with that game in the demo's place (the same panel and tab
// word); pictures <prefix>_<size>_<shot>.png and their index rows. With a
// configuration folder the drivers share it (Settings lists its saves), else
// each has its own.
template <class Fresh>
void take_pictures(const fs::path& out, std::ofstream& rows, std::string_view prefix, std::string_view source,
                   const fs::path& config_home, const Fresh& fresh) {
  for (const std::string& size : words(std::getenv("TW_TOUR_SIZES"))) {
    const auto window = ui::cli::parse_window(size);
    ASSERT_TRUE(window.has_value()) << size;
    for (const std::string& shot : words(std::getenv("TW_TOUR_SHOTS"))) {
      const std::size_t colon = shot.find(':');
      std::vector<std::string> args = {"--screen", shot.substr(0, colon), "--window", size};
      if (colon != std::string::npos) args.insert(args.end(), {"--tab", shot.substr(colon + 1)});
      const ui::cli::ParseResult parsed = ui::cli::parse(args);
      ASSERT_TRUE(std::holds_alternative<ui::cli::Cli>(parsed)) << shot;

      std::optional<engine::state::GameState> game = fresh();
      ASSERT_TRUE(game.has_value());
      Driver d(std::nullopt, {.width = window->first, .height = window->second, .pictures = true}, config_home);
      ui::App app = ui::make_app(std::get<ui::cli::Cli>(parsed));
      const auto panel = app.ui.panel.current;
      const auto tab = app.ui.tab_request;
      app.install_game(std::move(*game));
      app.ui.panel.current = panel;
      app.ui.tab_request = tab;
      app.game->paused = true;
      d.app() = std::move(app);
      d.settle();

      std::string name = fmt::format("{}_{}_{}", prefix, size, shot);
      std::replace(name.begin(), name.end(), ':', '_');
      d.write_png(out / (name + ".png"));
      rows << name << "\t(driver) " << source << ", then tarnwick " << fmt::format("{}", fmt::join(args, " ")) << "\n";
    }
  }
}

bool asked() {
  for (const char* var : {"TW_TOUR_DIR", "TW_TOUR_SAVES", "TW_TOUR_SHOTS", "TW_TOUR_SIZES"})
    if (std::getenv(var) == nullptr) return false;
  return true;
}

TEST(ScreenTour, GrownGamePictures) {
  if (!asked()) GTEST_SKIP() << "run by scripts/screens";
  const engine::rng::SeededThreadScope dice(TOUR_SEED);
  const fs::path out(std::getenv("TW_TOUR_DIR"));
  const fs::path folder = fs::path(std::getenv("TW_TOUR_SAVES")) / "tarnwick" / "saves";

  engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
  for (int d = 0; d < GROWN_DAYS; ++d) run.play_day();
  fs::create_directories(folder);
  ASSERT_TRUE(engine::save::save_game_in(folder, run.game, SLOT).has_value());

  std::ofstream rows(out / ".grown_rows");
  take_pictures(out, rows, "grown", fmt::format("load {}", (folder / fmt::format("{}.json", SLOT)).string()),
                fs::path(std::getenv("TW_TOUR_SAVES")), [&]() -> std::optional<engine::state::GameState> {
                  auto loaded = engine::save::load_game_from(folder, SLOT);
                  EXPECT_TRUE(loaded.has_value()) << loaded.error();
                  if (!loaded) return std::nullopt;
                  return std::move(*loaded);
                });
}

// The airline the screens are measured on at 160 aircraft, so the busiest
// lists and boards can be looked at too.
TEST(ScreenTour, BigAirlinePictures) {
  if (!asked()) GTEST_SKIP() << "run by scripts/screens";
  const engine::rng::SeededThreadScope dice(TOUR_SEED);
  const fs::path out(std::getenv("TW_TOUR_DIR"));
  std::ofstream rows(out / ".big_rows");
  take_pictures(out, rows, "big160", "bench_games::big() (160 aircraft)", fs::path(),
                [] { return std::optional<engine::state::GameState>(bench_games::big()); });
}

}  // namespace
