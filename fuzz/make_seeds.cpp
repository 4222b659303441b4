// Writes a seed corpus for the save fuzzers: real saves of a few new games,
// some grown by player operations, games grown by the balance simulation's
// strategies, the same with absurd numbers, plus a few small odd documents.
//   tw_save_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../tests/engine/absurd_saves.hpp"
#include "engine/save_codec.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"

namespace {

using engine::state::Difficulty;
using engine::state::GameState;

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  struct Start {
    uint64_t home;
    Difficulty difficulty;
  };
  const std::vector<Start> starts = {{0, Difficulty::Easy}, {17, Difficulty::Normal}, {101, Difficulty::Hard}};
  int n = 0;
  for (const Start& s : starts) {
    GameState::NewGameConfig config;
    config.name = fmt::format("Seed Air {}", n);
    config.code = fmt::format("S{}", n);
    config.home_airport = s.home;
    config.difficulty = s.difficulty;
    config.color = {200, 40, 90};
    GameState g;
    try {
      g = GameState::new_game(config);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skipped home %llu: %s\n", static_cast<unsigned long long>(s.home), e.what());
      continue;
    }
    write(folder, fmt::format("new_{}.json", n), engine::save::encode_game(g));

    // Grow it a little so lists, optional values and the ledger hold more.
    if (!g.routes.empty() && !g.aircraft.empty()) {
      (void)g.push_ferry(g.aircraft.front().id, g.airline.home_airport, g.routes.front().dest, 500.0);
    }
    (void)g.hire(0, 3);
    (void)g.start_maintenance(g.aircraft.empty() ? 0 : g.aircraft.front().id, engine::state::MaintKind::Inspection);
    g.notify(engine::state::NoteLevel::Warning, engine::state::NoteCategory::System, "Seed", "Tab\there \"quoted\" Über");
    g.refresh_daily_tasks(739'000 + n);
    g.achievements.push_back({"first_flight", 400});
    write(folder, fmt::format("grown_{}.json", n), engine::save::encode_game(g));
    ++n;
  }

  // Grown by the simulation: routes, rotations, flights in the air, history.
  for (const auto strategy : {engine::sim::Strategy::Grow, engine::sim::Strategy::Starter}) {
    engine::sim::Run run = engine::sim::Run::start(strategy);
    // Kept short: a fuzzer plays every input it loads, and a month of
    // history makes a save of megabytes.
    for (int day = 1; day <= 8; ++day) {
      run.play_day();
      if (day == 2 || day == 8)
        write(folder, fmt::format("sim_{}_{}.json", engine::sim::strategy_name(strategy), day),
              engine::save::encode_game(run.game));
    }
    if (strategy != engine::sim::Strategy::Grow) continue;
    // The same game with one kind of number pushed to an end of its range.
    int k = 0;
    for (const absurd_saves::Case& c : absurd_saves::cases()) {
      GameState g = run.game;
      c.apply(g);
      write(folder, fmt::format("absurd_{:02}.json", k++), engine::save::encode_game(g));
    }
  }

  write(folder, "empty_object.json", "{}");
  write(folder, "version_only.json", R"({"save_version":2})");
  write(folder, "header_array.json", R"([2,["Name"],360,0])");
  return 0;
}
