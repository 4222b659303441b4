// The Daily Tasks screen: the countdown over injected clock faces, the texts
// and card looks by task, the claim step, and the screen driven as a player
// drives it (claims, the all-done bonus, the streak, both layouts).
#include "../driver.hpp"
#include "../kit_harness.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/daily.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/daily.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

using engine::daily::DailyTask;
using engine::daily::LocalClock;
using engine::design::TaskKind;
using engine::state::GameState;
using ui::daily::CardState;
using ui::test::Driver;
using ui::test::Kind;

constexpr ui::test::Options COMPACT{.width = 1099, .height = 900};

DailyTask task(TaskKind kind, uint64_t progress, uint64_t target, bool claimed = false) {
  DailyTask t;
  t.kind = kind;
  t.progress = progress;
  t.target = target;
  t.claimed = claimed;
  t.reward = {250'000, 40};
  return t;
}

// The demo with today's tasks set by hand: the shell draws no new set while
// the day number is today's.
GameState with_tasks(std::vector<DailyTask> tasks, uint32_t streak = 0) {
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  GameState g = engine::setup::demo_game_with(rng);
  g.daily.day = engine::daily::local_day_number();
  g.daily.tasks = std::move(tasks);
  g.daily.streak = streak;
  g.daily.bonus_paid = false;
  return g;
}

void open_daily(Driver& d) {
  d.click("Daily tasks", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), ui::Screen::DailyTasks);
}

// ---- the countdown --------------------------------------------------------------

TEST(DailyCountdown, CountsWholeMinutesToTheNextLocalMidnightByTheClockFace) {
  struct Case {
    LocalClock now;
    const char* text;
  };
  const Case cases[] = {
      {{2027, 1, 1, 0, 0, 0}, "New tasks in 24h 00m"},     // exactly midnight: a whole day
      {{2027, 1, 1, 0, 0, 59}, "New tasks in 23h 59m"},
      {{2027, 1, 1, 21, 14, 50}, "New tasks in 2h 45m"},
      {{2027, 1, 1, 23, 59, 0}, "New tasks in 0h 01m"},    // the last minute of the day
      {{2027, 1, 1, 23, 59, 30}, "New tasks in 0h 00m"},
      {{2027, 1, 1, 23, 59, 60}, "New tasks in 0h 00m"},   // a leap second never wraps
      {{2027, 12, 31, 12, 0, 0}, "New tasks in 12h 00m"},  // the year's end is any other midnight
      // Nights the clocks change: the count goes by the face, not the hours
      // that really pass (an hour short in spring, an hour long in autumn).
      {{2027, 3, 28, 1, 59, 0}, "New tasks in 22h 01m"},
      {{2027, 3, 28, 3, 0, 0}, "New tasks in 21h 00m"},
      {{2027, 10, 31, 2, 30, 0}, "New tasks in 21h 30m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::daily::time_to_reset(c.now), c.text) << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
  }
}

TEST(DailyCountdown, TheWallClockReadingGivesATextOfTheSameForm) {
  const std::string text = ui::daily::time_to_reset();
  EXPECT_THAT(text, testing::MatchesRegex("New tasks in [0-9]+h [0-9][0-9]m"));
}

// ---- texts ------------------------------------------------------------------------

TEST(DailyTexts, RewardReadsMoneyThenExperience) {
  EXPECT_EQ(ui::daily::reward_text(1'500'000, 250), "R 1.50M · 250 XP");
  EXPECT_EQ(ui::daily::reward_text(500'000, 100), "R 500.0K · 100 XP");
  EXPECT_EQ(ui::daily::reward_text(0, 0), "R 0 · 0 XP");
  EXPECT_EQ(ui::daily::reward_text(950, 12'345), "R 950 · 12,345 XP");
}

TEST(DailyTexts, ProgressByTaskKind) {
  struct Case {
    DailyTask task;
    const char* text;
  };
  const Case cases[] = {
      {task(TaskKind::CargoTonnes, 4'999, 5), "4 of 5"},  // kilograms cut to whole tonnes
      {task(TaskKind::CargoTonnes, 5'000, 5), "5 of 5"},
      {task(TaskKind::CargoTonnes, 12'345'678, 20'000), "12,345 of 20,000"},
      {task(TaskKind::ProfitDay, 120'000, 250'000), "R 120.0K of R 250.0K"},
      {task(TaskKind::ProfitDay, 0, 1'500'000), "R 0 of R 1.50M"},
      {task(TaskKind::FlyFlights, 3, 10), "3 of 10"},
      {task(TaskKind::CarryPax, 1'234, 2'500), "1,234 of 2,500"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::daily::progress_text(c.task), c.text) << c.text;
}

// The target in a task's text reads as it does after "of" on its card.
TEST(DailyTexts, TheTargetReadsTheSameInTheTextAndOnTheBar) {
  const TaskKind kinds[] = {TaskKind::FlyFlights, TaskKind::CarryPax,     TaskKind::FullPlanes,
                            TaskKind::OnTimeStreak, TaskKind::ProfitDay,  TaskKind::FeaturedDest,
                            TaskKind::LongHaul,     TaskKind::NewRoute,   TaskKind::CargoTonnes,
                            TaskKind::TrainStaff};
  for (const TaskKind kind : kinds) {
    for (const uint64_t target : {uint64_t{7}, uint64_t{20'000}, uint64_t{1'234'567}}) {
      const DailyTask t = task(kind, 0, target);
      const std::string bar = ui::daily::progress_text(t);
      const std::string shown = bar.substr(bar.find(" of ") + 4);
      EXPECT_NE(t.text().find(shown), std::string::npos) << t.text() << " / " << bar;
    }
  }
}

// ---- a card's look ------------------------------------------------------------------

TEST(DailyCards, StateColoursAndButtonByTask) {
  namespace theme = ui::theme;
  struct Case {
    DailyTask task;
    CardState state;
    ui::daily::CardLook look;
  };
  const Case cases[] = {
      {task(TaskKind::FlyFlights, 2, 5), CardState::Open,
       {theme::ACCENT_BLUE, theme::ACCENT_BLUE, "Claim", false}},
      {task(TaskKind::FlyFlights, 5, 5), CardState::Ready,
       {theme::ACCENT_ORANGE, theme::POSITIVE_GREEN, "Claim", true}},
      {task(TaskKind::FlyFlights, 5, 5, true), CardState::Claimed,
       {theme::POSITIVE_GREEN, theme::POSITIVE_GREEN, "Claimed", false}},
      // A claimed task that is somehow short of its target keeps a blue bar.
      {task(TaskKind::FlyFlights, 1, 5, true), CardState::Claimed,
       {theme::POSITIVE_GREEN, theme::ACCENT_BLUE, "Claimed", false}},
      // Cargo compares kilograms with tonnes x 1,000, not with the bare target.
      {task(TaskKind::CargoTonnes, 4'999, 5), CardState::Open,
       {theme::ACCENT_BLUE, theme::ACCENT_BLUE, "Claim", false}},
      {task(TaskKind::CargoTonnes, 5'000, 5), CardState::Ready,
       {theme::ACCENT_ORANGE, theme::POSITIVE_GREEN, "Claim", true}},
      {task(TaskKind::CargoTonnes, 5, 5), CardState::Open,
       {theme::ACCENT_BLUE, theme::ACCENT_BLUE, "Claim", false}},
      // Nothing to reach: finished.
      {task(TaskKind::FlyFlights, 0, 0), CardState::Ready,
       {theme::ACCENT_ORANGE, theme::POSITIVE_GREEN, "Claim", true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::daily::card_state(c.task), c.state) << ui::daily::progress_text(c.task);
    EXPECT_EQ(ui::daily::card_look(c.task), c.look) << ui::daily::progress_text(c.task);
  }
}

TEST(DailyCards, BarShareAgainstTheEffectiveTarget) {
  struct Case {
    DailyTask task;
    float share;
  };
  const Case cases[] = {
      {task(TaskKind::CargoTonnes, 4'999, 5), 0.9998f},
      {task(TaskKind::CargoTonnes, 5'000, 5), 1.0f},
      {task(TaskKind::FlyFlights, 0, 4), 0.0f},
      {task(TaskKind::FlyFlights, 9, 4), 1.0f},  // never past full
      {task(TaskKind::FlyFlights, 0, 0), 0.0f},  // finished, yet no share of nothing to show
      {task(TaskKind::FlyFlights, 3, 0), 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ui::daily::progress_fraction(c.task), c.share);
}

// ---- the claim step -------------------------------------------------------------------

TEST(DailyClaim, ARefusalShowsTheGamesTextUnchangedAndChangesNothing) {
  struct Case {
    std::size_t index;
    const char* text;
  };
  const Case cases[] = {
      {7, "No such task."},
      {0, "Already claimed."},
      {1, "That task is not finished yet."},
  };
  for (const Case& c : cases) {
    GameState g = with_tasks({task(TaskKind::FlyFlights, 5, 5, true), task(TaskKind::FlyFlights, 1, 5)});
    const GameState before = g;
    ui::UiState state;
    ui::daily::apply_claim(g, state, c.index);
    ASSERT_EQ(state.toasts.size(), 1u) << c.text;
    EXPECT_EQ(state.toasts[0].text, c.text);
    EXPECT_EQ(state.toasts[0].title, "");
    EXPECT_EQ(state.toasts[0].level, engine::state::NoteLevel::Warning);
    EXPECT_EQ(g.daily, before.daily);
    EXPECT_EQ(g.cash, before.cash);
  }
}

TEST(DailyClaim, NoRequestDoesNothing) {
  GameState g = with_tasks({task(TaskKind::FlyFlights, 5, 5)});
  ui::UiState state;
  ui::daily::apply_claim(g, state, std::nullopt);
  EXPECT_TRUE(state.toasts.empty());
  EXPECT_FALSE(g.daily.tasks[0].claimed);
}

// ---- driven --------------------------------------------------------------------------------

TEST(DailyScreen, ClaimingAReadyTaskPaysItAndTheCardShowsClaimed) {
  Driver d = Driver::with_game(with_tasks(
      {task(TaskKind::FlyFlights, 5, 5), task(TaskKind::CarryPax, 10, 500), task(TaskKind::FlyFlights, 0, 3)}));
  open_daily(d);
  const std::string text = d.game().daily.tasks[0].text();
  const int64_t cash = d.game().cash;
  EXPECT_FALSE(d.has("Claimed"));
  d.click("Claim", {.kind = Kind::Button});  // the only enabled one
  EXPECT_TRUE(d.game().daily.tasks[0].claimed);
  EXPECT_EQ(d.game().cash, cash + 250'000);
  EXPECT_FALSE(d.find("Claimed").enabled);
  EXPECT_THAT(d.toasts(), testing::Contains(testing::StartsWith(text)));
  EXPECT_FALSE(d.game().daily.bonus_paid);
  d.png("claimed");
}

TEST(DailyScreen, ClaimingTheLastTaskPaysTheBonusAndMovesTheStreak) {
  Driver d = Driver::with_game(
      with_tasks({task(TaskKind::FlyFlights, 5, 5, true), task(TaskKind::CargoTonnes, 5'000, 5)}, 2));
  open_daily(d);
  EXPECT_TRUE(d.sees_text("STREAK: 2 OF 7 DAYS"));
  EXPECT_FALSE(d.sees_text("Paid today"));
  d.click("Claim", {.kind = Kind::Button});
  EXPECT_TRUE(d.game().daily.bonus_paid);
  EXPECT_EQ(d.game().daily.streak, 3u);
  EXPECT_TRUE(d.sees_text("Paid today"));
  EXPECT_TRUE(d.sees_text("STREAK: 3 OF 7 DAYS"));
  EXPECT_THAT(d.toasts(), testing::Contains(testing::StartsWith("Every task for today is finished.")));
  d.png("all_done");
}

TEST(DailyScreen, ADisabledButtonNeverClaims) {
  Driver d = Driver::with_game(with_tasks({task(TaskKind::FlyFlights, 4, 5), task(TaskKind::FlyFlights, 5, 5, true)}));
  open_daily(d);
  const GameState before = d.game();
  d.click("Claim", {.kind = Kind::Button, .disabled_ok = true});
  d.click("Claimed", {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_EQ(d.game().daily, before.daily);
  EXPECT_EQ(d.game().cash, before.cash);
  EXPECT_TRUE(d.toasts().empty());
}

TEST(DailyScreen, WithoutTasksOnlyTheBandAndALineShow) {
  Driver d = Driver::with_game(with_tasks({}));
  open_daily(d);
  EXPECT_TRUE(d.sees_text("No tasks today. They appear once the game is running."));
  EXPECT_TRUE(d.sees_text("New tasks in"));
  EXPECT_FALSE(d.sees_text("Bonuses"));
  EXPECT_FALSE(d.has("Claim"));
}

TEST(DailyScreen, TheLaunchTabRequestIsDropped) {
  Driver d = Driver::with_game(with_tasks({task(TaskKind::FlyFlights, 1, 5)}));
  d.ui().tab_request = "market";
  open_daily(d);
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

// Every card's texts and button stay inside the card, in both layouts.
TEST(DailyScreen, CardsKeepTheirTextsInsideInBothLayouts) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(with_tasks({task(TaskKind::ProfitDay, 12'345'678, 250'000'000),
                                             task(TaskKind::CargoTonnes, 1'234'567, 20'000),
                                             task(TaskKind::CarryPax, 5'000, 5'000, true)},
                                            4),
                                 o);
    open_daily(d);
    std::vector<ui::test::Widget> buttons = d.find_all("Claim", {.kind = Kind::Button});
    for (const ui::test::Widget& w : d.find_all("Claimed", {.kind = Kind::Button})) buttons.push_back(w);
    ASSERT_EQ(buttons.size(), 3u);
    for (const ui::test::Widget& button : buttons) {
      EXPECT_LE(button.rect.max.x, d.ctx().screen_rect.max.x);
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        if (!t.visible.is_positive()) continue;
        // A text on a card's line with the button never runs under it.
        const bool same_line = t.rect.max.y > button.rect.min.y && t.rect.min.y < button.rect.max.y;
        if (same_line && t.rect.min.x < button.rect.min.x) {
          EXPECT_LE(t.rect.max.x, button.rect.min.x) << t.text;
        }
      }
    }
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

// Each card's bar is 260 long and its "{} of {}" follows it at 12.5 points,
// in the side panel and in the compact window.
TEST(DailyScreen, TheBarAndItsCountKeepTheirSizes) {
  kit_test::Harness h;
  float count_w = 0.0f;
  h.frame([&](ui::tk::Ui& ui) {
    count_w = ui.painter.layout_no_wrap("12 of 40", {12.5f, ui::tk::FontFamily::proportional()}, ui::tk::WHITE)->size().x;
  });
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(with_tasks({task(TaskKind::CarryPax, 12, 40)}, 0), o);
    open_daily(d);
    const ui::tk::probe::Text* count = nullptr;
    const ui::tk::probe::Text* caption = nullptr;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (!t.visible.is_positive()) continue;
      if (t.text == "12 of 40") count = &t;
      if (t.text == engine::text::to_upper(d.game().daily.tasks[0].text())) caption = &t;
    }
    ASSERT_TRUE(count && caption);
    EXPECT_NEAR(count->rect.width(), count_w, 0.5f);
    // The bar starts under the task's caption and ends a head light and a
    // gap before the count.
    const float gap = ui::hud::progress_head_reach(8.0f) + ui::theme::style().spacing.item_spacing.x;
    EXPECT_NEAR(count->rect.min.x - caption->rect.min.x, 260.0f + gap, 1.0f);
  }
}

// A card's bar as drawn: the colour a third of the way along it, on the
// line of its "{} of {}".
std::array<uint8_t, 4> bar_pixel(Driver& d, const ui::ColorImage& img, std::string_view count) {
  const ui::tk::probe::Text* counts = nullptr;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.text == count && t.visible.is_positive()) counts = &t;
  if (counts == nullptr) {
    ADD_FAILURE() << count << " not drawn";
    return {};
  }
  // The bar ends a head light and a gap before its count; 60 is its least length.
  const uint32_t x = uint32_t(std::lround(counts->rect.min.x - 60.0f));
  const uint32_t y = uint32_t(std::lround(counts->rect.center().y));
  const auto& px = img.pixels[std::size_t(y) * img.width + x];
  return {px[0], px[1], px[2], px[3]};
}

int distance(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b) {
  int out = 0;
  for (std::size_t i = 0; i < 3; ++i) out += std::abs(int(a[i]) - int(b[i]));
  return out;
}

// A task with nothing to reach counts as finished, yet its bar is drawn
// empty, as an untouched task's is, not full as a done one's: read off the
// frame, in both layouts.
TEST(DailyScreen, ATaskWithATargetOfNoneDrawsAnEmptyBar) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(
        with_tasks({task(TaskKind::FlyFlights, 0, 0), task(TaskKind::CarryPax, 0, 5), task(TaskKind::FullPlanes, 5, 5)}),
        o);
    open_daily(d);
    d.frames(60);  // the bars ease to their shares
    const ui::ColorImage img = d.picture();
    const auto none = bar_pixel(d, img, "0 of 0");
    const auto empty = bar_pixel(d, img, "0 of 5");
    const auto full = bar_pixel(d, img, "5 of 5");
    EXPECT_GT(distance(full, empty), 60) << "the full bar reads apart from the empty one";
    EXPECT_LT(distance(none, empty), 12) << "a target of none draws an empty bar";
    // It is still finished: its claim is offered.
    EXPECT_EQ(d.find_all("Claim", {.kind = Kind::Button}).size(), 3u);
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

}  // namespace
