/*
 * Checks the shell's UI state without drawing a frame: the dock's list of screens, the side
 * panel's toggle rule, start values, and what survives a change of game. A PanelKind pairs a tag
 * with a payload, and the panel tests rest on both being compared. The reset tests fill a UiState
 * by hand, pass reset_for_game a small GameState, then read the fields back.
 */
#include "ui/shell/ui_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/state.hpp"
#include "ui/shell/screen.hpp"

using engine::state::GameState;
using engine::state::NoteLevel;
using engine::state::Notification;
using ui::PanelKind;
using ui::Screen;
using ui::UiState;

namespace {

// The notifications keep the order of ids, so a case can put the largest one anywhere in the list.
GameState game_with_note_ids(const std::vector<uint32_t>& ids) {
  GameState g;
  for (uint32_t id : ids) {
    Notification n;
    n.id = id;
    n.title = "note " + std::to_string(id);
    g.notifications.push_back(n);
  }
  return g;
}

}  // namespace

TEST(ScreenTable, DockHoldsEveryScreenButMapAndSetupInOrder) {
  const auto dock = ui::dock_screens();
  ASSERT_EQ(dock.size(), 13u);
  // Filtered from SCREENS in table order, so the dock must match that order and not just hold the
  // same set. The literal count above has to change when a docked screen is added or dropped.
  std::vector<Screen> want;
  for (const auto& info : ui::SCREENS)
    if (info.screen != Screen::Map && info.screen != Screen::Setup) want.push_back(info.screen);
  EXPECT_EQ(std::vector<Screen>(dock.begin(), dock.end()), want);
  EXPECT_EQ(ui::screen_icon(Screen::DailyTasks), 17);
  EXPECT_EQ(ui::screen_icon(Screen::Setup), 16);
  EXPECT_EQ(ui::screen_title(Screen::Research), "Research & Development");
}

TEST(PanelToggle, OpensReplacesAndCloses) {
  struct Case {
    const char* name;
    std::optional<PanelKind> open;
    PanelKind toggled;
    std::optional<PanelKind> want;
  };
  const std::vector<Case> cases = {
      {"closed opens", std::nullopt, PanelKind::screen(Screen::Fleet), PanelKind::screen(Screen::Fleet)},
      {"same screen closes", PanelKind::screen(Screen::Fleet), PanelKind::screen(Screen::Fleet), std::nullopt},
      {"other airport replaces", PanelKind::airport(7), PanelKind::airport(5), PanelKind::airport(5)},
      {"same airport closes", PanelKind::airport(5), PanelKind::airport(5), std::nullopt},
      // Fleet is screen 2: a route with id 2 is still another kind.
      {"route over screen of same payload", PanelKind::screen(Screen::Fleet), PanelKind::route(2), PanelKind::route(2)},
      {"aircraft over route of same id", PanelKind::route(9), PanelKind::aircraft(9), PanelKind::aircraft(9)},
  };
  for (const Case& c : cases) {
    // A fresh PanelState for each row, so nothing carries over: airport(5) toggled over airport(7)
    // gives airport(5), while over itself it gives none.
    ui::PanelState p;
    p.current = c.open;
    p.toggle(c.toggled);
    EXPECT_EQ(p.current, c.want) << c.name;
  }
  ui::PanelState twice;
  twice.toggle(PanelKind::screen(Screen::Fleet));
  twice.toggle(PanelKind::screen(Screen::Fleet));
  EXPECT_FALSE(twice.current.has_value());
}

TEST(PanelKindTest, ScreenOnlyForScreenTag) {
  EXPECT_EQ(PanelKind::screen(Screen::Ops).as_screen(), Screen::Ops);
  EXPECT_FALSE(PanelKind::route(4).as_screen().has_value());
  // The tag says Screen but no screen has the number 99, so as_screen must check the payload as
  // well as the tag.
  EXPECT_FALSE((PanelKind{ui::PanelTag::Screen, 99}).as_screen().has_value());
}

TEST(UiStateInit, StartValues) {
  const UiState s = UiState::with_tab_request("planner");
  EXPECT_EQ(s.tab_request, std::optional<std::string>("planner"));
  EXPECT_EQ(s.notif_filter, ui::NotifFilter::All);
  EXPECT_EQ(s.last_seen_note, 0u);
  EXPECT_FALSE(s.prev_locked.has_value());
  EXPECT_EQ(s.hq.range, 2);
  EXPECT_EQ(s.stats.range, 1);
  EXPECT_FALSE(s.panel.current.has_value());
  EXPECT_FALSE(s.nav_request.has_value());
}

TEST(ResetForGame, MarksTheGamesNotificationsSeen) {
  struct Case {
    std::vector<uint32_t> ids;
    uint32_t want;
  };
  const std::vector<Case> cases = {
      {{17, 9, 3}, 17},
      {{3, 17, 9}, 17},  // out of order still takes the largest
      {{}, 0},
  };
  for (const Case& c : cases) {
    UiState s;
    // 500 lies above every id in the table, so a reset that kept the larger of the old and new
    // marks would fail all the rows. With no notifications the mark must fall back to 0.
    s.last_seen_note = 500;  // from the previous game
    s.reset_for_game(game_with_note_ids(c.ids));
    EXPECT_EQ(s.last_seen_note, c.want);
  }
}

TEST(ResetForGame, ClearsWhatBelongsToTheOldGame) {
  UiState s = UiState::with_tab_request("log");
  s.toasts.push_back({"", "hello", 1.0f, NoteLevel::Warning});
  s.celebrations.push_back({"Level up!", "Level 3 reached", 0.5f, ui::CELEBRATION_LEVEL_UP});
  s.prev_locked = std::vector<engine::design::Feature>{engine::design::Feature::Cargo};
  s.dock_badges.insert("research");
  s.badge_texts["research"] = "NEW";
  s.clock_carry = 0.75;
  s.quick_routes[4] = 8;
  s.nav_request = Screen::Finance;
  s.notif_filter = ui::NotifFilter::Alerts;
  s.notifications_open = true;
  // The range starts at 2, so finding 0 after the reset proves the field was left alone and not
  // put back to its start value. The Alerts filter works the same way against All.
  s.hq.range = 0;
  s.research_area = 3;

  s.reset_for_game(GameState{});

  EXPECT_TRUE(s.toasts.empty());
  EXPECT_TRUE(s.celebrations.empty());
  // An empty optional, as at the start, which is not the same as a list with no features in it.
  EXPECT_FALSE(s.prev_locked.has_value());
  EXPECT_TRUE(s.dock_badges.empty());
  EXPECT_EQ(s.clock_carry, 0.0);
  EXPECT_TRUE(s.quick_routes.empty());  // aircraft and route ids of the old game
  // Kept: requests, texts, filters and selections that name no game id.
  EXPECT_EQ(s.badge_texts.at("research"), "NEW");
  EXPECT_EQ(s.tab_request, std::optional<std::string>("log"));
  EXPECT_EQ(s.nav_request, Screen::Finance);
  EXPECT_EQ(s.notif_filter, ui::NotifFilter::Alerts);
  EXPECT_TRUE(s.notifications_open);
  EXPECT_EQ(s.hq.range, 0);
  EXPECT_EQ(s.research_area, std::optional<uint8_t>(3));
}

TEST(ResetForGame, SidePanelDropsOnlyIdsOfTheOldGame) {
  struct Case {
    PanelKind kind;
    bool kept;
  };
  const std::vector<Case> cases = {
      {PanelKind::screen(Screen::Fleet), true},
      {PanelKind::airport(12), true},  // airport rows are the built-in table's
      {PanelKind::route(3), false},
      {PanelKind::aircraft(3), false},
  };
  for (const Case& c : cases) {
    UiState s;
    // All three slots hold the same kind, so a slot that the reset treats differently from the
    // others shows up on its own.
    s.panel.current = c.kind;
    s.panel.previous = c.kind;
    s.panel.shown = c.kind;
    s.panel.shown_width = 420.0f;
    s.reset_for_game(GameState{});
    const std::optional<PanelKind> want = c.kept ? std::optional<PanelKind>(c.kind) : std::nullopt;
    EXPECT_EQ(s.panel.current, want);
    EXPECT_EQ(s.panel.previous, want);
    EXPECT_EQ(s.panel.shown, want);
    // The width goes with the shown panel: route(3) leaves 0, airport(12) keeps 420.
    EXPECT_EQ(s.panel.shown_width, c.kept ? 420.0f : 0.0f);
  }
}
