/*
 * Checks how a list of player requests (pause, speed, skip) changes a game's clock. Games are
 * built at a chosen level, because the faster speeds and the skip open by level. The requests go
 * through apply_acts with a UiState, and the tests then read the paused flag, speed and minute
 * from the game and the refusals from the toasts. Skips draw from the thread's generator, so the
 * test that compares two runs puts that generator back between them.
 */
#include "ui/shell/game_clock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/save_codec.hpp"
#include "engine/state.hpp"
#include "ui/shell/ui_state.hpp"

using engine::design::Feature;
using engine::state::GameState;
using engine::state::NoteLevel;
namespace game_clock = ui::game_clock;

namespace {

// The level is set through xp alone, at that level's threshold. The demo is built from its own
// generator with a fixed seed, not from the thread's.
GameState demo_at_level(uint32_t level) {
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  GameState g = engine::setup::demo_game_with(rng);
  g.airline.xp = engine::progression::level_threshold(level);
  return g;
}

}  // namespace

TEST(GameClockSkip, StepsTheGivenMinutesWithTheThreadsGenerator) {
  // Replaying the same minutes through the engine's own stepping, from the
  // same generator state, gives the same game byte for byte.
  for (const uint64_t minutes : std::vector<uint64_t>{0, 1, 60, 360, 1440}) {
    GameState a = demo_at_level(6);
    ASSERT_TRUE(a.can_skip_time());
    GameState b = a;
    const uint64_t start = a.minute;
    const engine::rng::Rng saved = engine::rng::thread_rng();
    ui::UiState ui;
    const std::vector<game_clock::Act> acts = {game_clock::Skip{minutes}};
    game_clock::apply_acts(a, ui, acts);
    const engine::rng::Rng after = engine::rng::thread_rng();
    // Puts the generator back to where it stood before the skip, so b draws the same numbers as a.
    // The state a left behind must be copied first, as this overwrites it.
    engine::rng::thread_rng() = saved;
    b.advance_with(minutes, engine::rng::thread_rng());
    EXPECT_EQ(a.minute, start + minutes) << minutes;
    EXPECT_EQ(engine::save::encode_game(a), engine::save::encode_game(b)) << minutes;
    EXPECT_EQ(after.s, engine::rng::thread_rng().s) << "both drew the same numbers";
    EXPECT_TRUE(ui.toasts.empty()) << minutes;
    if (minutes == 0) {
      EXPECT_EQ(after.s, saved.s) << "no step, no draw";
    }
    // 1440 minutes cross one midnight from whatever minute the demo starts; 60 or 360 may cross
    // none, so no draw is asked of them.
    if (minutes == 1440) {
      EXPECT_NE(after.s, saved.s) << "a midnight draws from the thread's generator";
    }
  }
}

TEST(GameClockSkip, ADayRunsTheMidnightBlock) {
  GameState g = demo_at_level(6);
  // The division drops the time of day. 1380 + 360 = 1740 minutes, and 1740 % 1440 = 300, so the
  // skip ends at 05:00 after one midnight.
  g.minute = (g.minute / 1440) * 1440 + 23 * 60;  // 23:00
  const std::size_t reports = g.reports.size();
  ui::UiState ui;
  const std::vector<game_clock::Act> acts = {game_clock::Skip{360}};
  game_clock::apply_acts(g, ui, acts);
  EXPECT_EQ(g.minute % 1440, 5u * 60);
  EXPECT_EQ(g.reports.size(), reports + 1) << "the ended day was reported";
}

TEST(GameClockActs, EachRequestAndItsRefusal) {
  struct Case {
    const char* name;
    uint32_t level;
    bool paused;
    uint8_t speed;
    std::vector<game_clock::Act> acts;
    bool want_paused;
    uint8_t want_speed;
    uint64_t want_minutes;               // the game's clock moved this far
    std::vector<Feature> refused;  // one Warning toast each, with this gate's message
  };
  // In the last row 8x is refused and leaves the pause alone, 2x is taken and resumes, the skip is
  // refused, and the final pause stops the game again: paused at speed 2, no minutes passed, two
  // toasts in the order of the refusals.
  const std::vector<Case> cases = {
      {"pause", 3, false, 2, {game_clock::Pause{true}}, true, 2, 0, {}},
      {"resume keeps the speed", 3, true, 2, {game_clock::Pause{false}}, false, 2, 0, {}},
      {"1x while paused resumes at 1", 3, true, 2, {game_clock::Speed{1}}, false, 1, 0, {}},
      {"4x open at level 3", 3, false, 1, {game_clock::Speed{4}}, false, 4, 0, {}},
      {"4x locked", 1, false, 2, {game_clock::Speed{4}}, false, 2, 0, {Feature::Speed4x}},
      {"8x locked while paused", 3, true, 2, {game_clock::Speed{8}}, true, 2, 0, {Feature::Speed8x}},
      {"8x open", 4, true, 1, {game_clock::Speed{8}}, false, 8, 0, {}},
      {"an hour's skip", 6, true, 1, {game_clock::Skip{60}}, true, 1, 60, {}},
      {"a locked skip moves no time", 3, true, 1, {game_clock::Skip{1440}}, true, 1, 0, {Feature::TimeSkip}},
      {"in order, a refusal between", 1, true, 1,
       {game_clock::Speed{8}, game_clock::Speed{2}, game_clock::Skip{60}, game_clock::Pause{true}}, true, 2, 0,
       {Feature::Speed8x, Feature::TimeSkip}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = demo_at_level(c.level);
    g.paused = c.paused;
    g.speed = c.speed;
    const uint64_t start = g.minute;
    ui::UiState ui;
    game_clock::apply_acts(g, ui, c.acts);
    EXPECT_EQ(g.paused, c.want_paused);
    EXPECT_EQ(g.speed, c.want_speed);
    EXPECT_EQ(g.minute - start, c.want_minutes);
    ASSERT_EQ(ui.toasts.size(), c.refused.size());
    for (std::size_t i = 0; i < c.refused.size(); ++i) {
      EXPECT_EQ(ui.toasts[i].level, NoteLevel::Warning);
      EXPECT_EQ(ui.toasts[i].title, "");
      EXPECT_EQ(ui.toasts[i].text, g.require(c.refused[i]).error());
    }
  }
}
