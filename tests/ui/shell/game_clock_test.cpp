#include "ui/shell/game_clock.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/state.hpp"

using engine::state::GameState;

namespace {

GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  return engine::setup::demo_game_with(rng);
}

}  // namespace

TEST(AdvanceGame, StepsTheGivenMinutesWithTheThreadsGenerator) {
  // Replaying the same minutes through the engine's own stepping, from the
  // same generator state, gives the same game byte for byte.
  for (const uint64_t minutes : std::vector<uint64_t>{0, 1, 60, 360, 1440}) {
    GameState a = demo();
    GameState b = a;
    const uint64_t start = a.minute;
    const engine::rng::Rng saved = engine::rng::thread_rng();
    ui::advance_game(a, minutes);
    const engine::rng::Rng after = engine::rng::thread_rng();
    engine::rng::thread_rng() = saved;
    b.advance_with(minutes, engine::rng::thread_rng());
    EXPECT_EQ(a.minute, start + minutes) << minutes;
    EXPECT_EQ(engine::save::encode_game(a), engine::save::encode_game(b)) << minutes;
    EXPECT_EQ(after.s, engine::rng::thread_rng().s) << "both drew the same numbers";
    if (minutes == 0) {
      EXPECT_EQ(after.s, saved.s) << "no step, no draw";
    }
    if (minutes == 1440) {
      EXPECT_NE(after.s, saved.s) << "a midnight draws from the thread's generator";
    }
  }
}

TEST(AdvanceGame, ADayRunsTheMidnightBlock) {
  GameState g = demo();
  g.minute = (g.minute / 1440) * 1440 + 23 * 60;  // 23:00
  const std::size_t reports = g.reports.size();
  ui::advance_game(g, 360);
  EXPECT_EQ(g.minute % 1440, 5u * 60);
  EXPECT_EQ(g.reports.size(), reports + 1) << "the ended day was reported";
}
