// The headless application driver on the shell as it stands: the dock, the
// side panel, the top bar's time controls, the bell, the keyboard, the
// compact layout, and what the driver says when a label finds nothing or
// too much.
#include "../driver.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/save_slots.hpp"
#include "engine/text.hpp"
#include "ui/shell/screens.hpp"

namespace {

using ui::Screen;
using ui::test::Driver;
using ui::test::DriverError;
using ui::test::Find;
using ui::test::Kind;
using testing::HasSubstr;

// Tests that need a new airline rather than the demo game start from this. The airport table must
// hold JNB, since value() throws on an empty result, and the load test looks for this exact
// airline name after its round trip through a save file.
engine::setup::NewGameConfig fresh_config() {
  engine::setup::NewGameConfig c;
  c.name = "Driver Test Air";
  c.code = "DTA";
  c.home_airport = data::airports::airport_index("JNB").value();
  return c;
}

// The message of the driver's failure inside f.
template <typename F>
std::string failure_of(F&& f) {
  // Only the driver's own error becomes text. Any other exception passes through to the test
  // framework and fails the test there, so an unrelated crash can't be taken for the expected
  // message.
  try {
    f();
  } catch (const DriverError& e) {
    return e.what();
  }
  // Returned as ordinary text, so a substring check on the expected message fails and prints that
  // nothing was thrown.
  return "(no failure)";
}

TEST(Driver, TheDocksFleetButtonOpensTheSidePanelAndEscapeClosesIt) {
  Driver d = Driver::demo();
  ASSERT_EQ(d.open_screen(), std::nullopt);
  d.click("Fleet");
  EXPECT_EQ(d.open_screen(), Screen::Fleet);
  EXPECT_TRUE(d.find("Fleet", {.kind = Kind::Button}).selected) << "the dock marks the open screen";
  d.png("fleet_open");
  d.press(ui::tk::Key::Escape);
  EXPECT_EQ(d.open_screen(), std::nullopt);
  EXPECT_FALSE(d.find("Fleet", {.kind = Kind::Button}).selected);
}

TEST(Driver, ALockedTimeSkipButtonShowsWhyInAToast) {
  Driver d = Driver::new_game(fresh_config());
  // The game itself supplies the refusal, and its error text is compared with both the tooltip and
  // the toast, so rewording the reason doesn't break the test.
  const auto allowed = d.game().can_skip_time();
  ASSERT_FALSE(allowed.has_value()) << "a new airline may not skip time yet";
  const uint64_t minute = d.game().minute;
  const ui::test::Widget skip = d.find("+1d");
  EXPECT_TRUE(skip.locked);
  EXPECT_EQ(skip.tooltip, allowed.error());
  d.click("+1d");
  EXPECT_THAT(d.toasts(), testing::ElementsAre(allowed.error()));
  EXPECT_EQ(d.game().minute, minute) << "a locked skip moves no time";
  // An empty label matches any widget, which leaves the kind alone to decide.
  EXPECT_TRUE(d.has("", {.kind = Kind::Toast})) << "the toast is on screen";
}

// The skip is applied once the frame is drawn: a panel drawn after the top
// bar in the frame of the click shows the day the bar's clock shows.
TEST(Driver, ATimeSkipChangesTheGameOnlyAfterTheFrameThatAskedForIt) {
  engine::state::GameState g = engine::setup::demo_game();
  // Experience is raised to the level 6 threshold so that the skip is allowed. This and the check
  // below come before the move, after which g must not be read.
  g.airline.xp = engine::progression::level_threshold(6);
  ASSERT_TRUE(g.can_skip_time());
  Driver d = Driver::with_game(std::move(g));
  int frames = 0, disagreeing = 0;
  ui::set_screen_stand_in(Screen::Stats, [&](ui::tk::Ui& u, const engine::state::GameState& game, ui::UiState&) {
    // The texts drawn so far this frame: the top bar's among them.
    const std::string date = engine::text::ascii_lower(engine::time::date_string(game.minute));
    // The log is read while the frame is still being drawn, so it holds only what came before the
    // panel. A skip applied in mid-frame would leave the old date there while the game already had
    // the new one, and the search would find no match.
    const auto& texts = ui::tk::probe::log(*u.ctx)->texts;
    const bool same_day = std::any_of(texts.begin(), texts.end(), [&](const ui::tk::probe::Text& t) {
      return engine::text::ascii_lower(t.text) == date;
    });
    ++frames;
    if (!same_day) ++disagreeing;
  });
  d.ui().panel.current = ui::PanelKind::screen(Screen::Stats);
  d.settle();
  const uint64_t minute = d.game().minute;
  d.click("+1d");
  ui::set_screen_stand_in(Screen::Stats, {});
  EXPECT_EQ(d.game().minute, minute + engine::time::MINUTES_PER_DAY);
  EXPECT_GT(frames, 2);
  EXPECT_EQ(disagreeing, 0) << "a frame showed the bar one day and the panel another";
}

TEST(Driver, TheBellOpensTheNotificationsPanelAndItsCloseButtonShutsIt) {
  Driver d = Driver::demo();
  EXPECT_FALSE(d.notifications_open());
  d.click("Notifications");  // the bell shows no caption: its hover text names it
  EXPECT_TRUE(d.notifications_open());
  EXPECT_TRUE(d.find("All", {.kind = Kind::Segment}).selected) << "the panel's filter is on screen";
  d.png("notifications_open");
  d.click("Close");
  EXPECT_FALSE(d.notifications_open());
}

TEST(Driver, KeysAndTheSpeedControlRunTheClock) {
  Driver d = Driver::new_game(fresh_config());
  ASSERT_TRUE(d.game().paused);
  d.press(ui::tk::Key::Space);
  EXPECT_FALSE(d.game().paused);
  d.press(ui::tk::Key::Space);
  EXPECT_TRUE(d.game().paused);
  // Choosing a speed also starts a paused clock, which is why both values are checked.
  d.click("2x");
  EXPECT_FALSE(d.game().paused);
  EXPECT_EQ(d.game().speed, 2);
  d.click("Pause");  // the pause segment is an icon: found by the icon's name
  EXPECT_TRUE(d.game().paused);
  // A speed the airline has not reached says so and changes nothing.
  d.click("8x");
  EXPECT_TRUE(d.game().paused);
  ASSERT_EQ(d.toasts().size(), 1u);
  // Asking the game for the same speed again yields the refusal text to compare with the toast.
  EXPECT_EQ(d.toasts().front(), d.game().set_speed(8).error());
  // With a modifier held the digit keys are not speed keys.
  d.press(ui::tk::Key::D2, {.ctrl = true});
  EXPECT_TRUE(d.game().paused);
  // The same key without the modifier does start the clock, so it was Ctrl that held it back
  // above.
  d.press(ui::tk::Key::D2);
  EXPECT_FALSE(d.game().paused);
}

TEST(Driver, TypingReachesTheShortcutsWhenNoFieldHasTheKeyboard) {
  Driver d = Driver::new_game(fresh_config());
  d.type("2");  // the digit's key goes down with its character
  // The digit acts like the speed key: it sets speed 2 and also ends the pause the new game starts
  // with.
  EXPECT_FALSE(d.game().paused);
  EXPECT_EQ(d.game().speed, 2);
  d.type(" ");
  EXPECT_TRUE(d.game().paused);
  d.type("é");  // a character without a key of its own changes nothing
  EXPECT_TRUE(d.game().paused);
}

TEST(Driver, TheCompactLayoutsFloatingDockFindsScreensByTheirHoverText) {
  // One unit narrower than 1100, the width below which the dock walk test expects the compact
  // layout.
  Driver d = Driver::demo({.width = 1099, .height = 900});
  ASSERT_TRUE(d.ui().compact);
  const ui::test::Widget fleet = d.find(ui::screen_title(Screen::Fleet), {.kind = Kind::Button});
  EXPECT_TRUE(fleet.label.empty()) << "the floating dock shows icons only";
  d.click(ui::screen_title(Screen::Fleet), {.kind = Kind::Button});
  EXPECT_EQ(d.open_screen(), Screen::Fleet);
  d.png("compact_fleet");
  // The same driver is widened with the panel still open, so the full dock has to mark Fleet
  // without another click.
  d.resize(1600, 960);
  EXPECT_FALSE(d.ui().compact);
  EXPECT_TRUE(d.find("Fleet", {.kind = Kind::Button}).selected);
}

TEST(Driver, ALabelThatFindsNothingListsWhatTheFrameShowed) {
  Driver d = Driver::demo();
  const std::string msg = failure_of([&] { d.click("Fleeet"); });
  EXPECT_THAT(msg, HasSubstr("driver_test.cpp:"));  // the test's own line
  EXPECT_THAT(msg, HasSubstr("no widget matches \"Fleeet\""));
  EXPECT_THAT(msg, HasSubstr("button \"Fleet\""));
  EXPECT_THAT(msg, HasSubstr("segment \"1x\""));
  // The bell has no label, so the list names it by its hover text.
  EXPECT_THAT(msg, HasSubstr("tooltip \"Notifications\""));
}

TEST(Driver, ALabelThatFindsSeveralAsksToNarrowIt) {
  Driver d = Driver::demo();
  const std::string msg = failure_of([&] { d.find("", {.kind = Kind::Segment}); });
  EXPECT_THAT(msg, HasSubstr("widgets match any widget, kind segment"));
  EXPECT_THAT(msg, HasSubstr("narrow it"));
  EXPECT_THAT(msg, HasSubstr("segment \"2x\""));
  // An index picks one in drawing order.
  const auto segments = d.find_all("", {.kind = Kind::Segment});
  ASSERT_GE(segments.size(), 2u);
  // Indexes count from 0, so index 1 is the second entry of find_all; comparing ids shows it is
  // the same widget.
  EXPECT_EQ(d.find("", {.kind = Kind::Segment, .index = 1}).id, segments[1].id);
  // So does a region.
  const ui::tk::Rect top_bar = ui::tk::Rect::from_xyxy(0, 0, 1600, 80);
  // The region narrows the search before the index counts, so index 0 is the first segment drawn
  // within the top 80 units, whatever other segments the frame holds.
  EXPECT_EQ(d.find("", {.kind = Kind::Segment, .within = top_bar, .index = 0}).icon, "Pause");
}

TEST(Driver, AnActionTakesTheOneWidgetOfALabelThatTakesClicks) {
  Driver d = Driver::demo();
  d.click("Notifications");
  // The fleet notifications carry a "Fleet" chip; the dock has the button.
  if (d.find_all("Fleet").size() < 2) GTEST_SKIP() << "the demo shows no fleet notification";
  // A plain find refuses two matches, while the click below settles on the one that takes clicks.
  EXPECT_THAT(failure_of([&] { d.find("Fleet"); }), HasSubstr("chip \"Fleet\""));
  d.click("Fleet");
  EXPECT_EQ(d.open_screen(), Screen::Fleet);
}

TEST(Driver, ADisabledWidgetIsNotClickedUnlessAsked) {
  Driver d = Driver::demo();
  d.click("Notifications");
  ASSERT_TRUE(d.find("Mark all as read").enabled) << "the demo has unread notifications";
  d.click("Mark all as read");
  ASSERT_FALSE(d.find("Mark all as read").enabled) << "nothing is left unread";
  EXPECT_THAT(failure_of([&] { d.click("Mark all as read"); }), HasSubstr("is disabled"));
  // With disabled_ok the click is carried out instead of raising the error; the panel staying open
  // shows it had no side effect there.
  d.click("Mark all as read", {.disabled_ok = true});
  EXPECT_TRUE(d.notifications_open());
}

TEST(Driver, TheWheelAndScrollToBringALongListsLastRowIntoView) {
  Driver d = Driver::demo({.height = 720});
  d.click("Notifications");
  // hidden_ok includes the cards scrolled out of view; without them the last entry would not be
  // the end of the list.
  const auto cards = d.find_all("", {.kind = Kind::Card, .hidden_ok = true});
  ASSERT_GE(cards.size(), 3u);
  // This is a copy from before the scroll, so its rectangle keeps the old position for the
  // comparison below.
  const ui::test::Widget last = cards.back();
  if (last.clip.contains_rect(last.rect)) GTEST_SKIP() << "the list fits at this height";
  d.scroll_to(last.label, {.kind = Kind::Card});
  const ui::test::Widget shown = d.find(last.label, {.kind = Kind::Card});
  // The visible part may fall short of the full height by up to one unit, which allows for
  // rounding at the list's edge.
  EXPECT_GE(shown.visible.height(), shown.rect.height() - 1.0f) << "in full view";
  EXPECT_LT(shown.rect.min.y, last.rect.min.y) << "the list moved up";
  // Turning the wheel the other way brings the first one back.
  const ui::test::Widget first = cards.front();
  // Twenty notches are meant to overshoot: the list stops at its top, so the first card must
  // return to exactly where it began.
  d.wheel(shown.clip.center(), 20.0f);
  const ui::test::Widget top = d.find(first.label, {.kind = Kind::Card, .index = 0, .hidden_ok = true});
  EXPECT_FLOAT_EQ(top.rect.min.y, first.rect.min.y);
}

TEST(Driver, OnlyAPrimaryPressAndReleaseOnAButtonClicksIt) {
  Driver d = Driver::demo();
  d.right_click("Fleet");
  EXPECT_EQ(d.open_screen(), std::nullopt) << "a right click is not a click";
  const ui::test::Widget fleet = d.find("Fleet");
  // The press lands on the button but the release is at height 400, far above the dock.
  d.drag(fleet.visible.center(), ImVec2(fleet.visible.center().x, 400.0f));
  EXPECT_EQ(d.open_screen(), std::nullopt) << "let go away from the button: no click";
  d.double_click("Fleet");
  EXPECT_EQ(d.open_screen(), std::nullopt) << "two clicks open and close it";
  d.hover("Fleet");
  EXPECT_EQ(d.open_screen(), std::nullopt);
  d.click_text("Operations");  // the dock button's caption, as a text
  EXPECT_EQ(d.open_screen(), Screen::Ops);
}

TEST(Driver, AdvancingMinutesMovesTheGameAndTheTopBarsClock) {
  Driver d = Driver::new_game(fresh_config());
  const uint64_t start = d.game().minute;
  d.advance_minutes(90);
  EXPECT_EQ(d.game().minute, start + 90);
  const uint64_t m = start + 90;
  // Only the hour is checked. If m falls 570 minutes into its day, 570 / 60 gives 9 and the text
  // sought is "09".
  EXPECT_TRUE(d.sees_text(fmt::format("{:02}", (m % 1440) / 60)));
}

TEST(Driver, ASavedGameLoadsAsThePlayerWouldLoadIt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tw_driver_load_test";
  // Clears what an interrupted earlier run may have left, so the load can only find the save
  // written here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto game = engine::state::GameState::new_game(fresh_config());
  ASSERT_TRUE(engine::save::save_game_in(dir, game, "slot1").has_value());
  {
    // The inner block ends the driver's life before the directory is deleted.
    Driver d = Driver::load(dir / "slot1.json");
    EXPECT_EQ(d.game().airline.name, "Driver Test Air");
    d.click("Finance");
    EXPECT_EQ(d.open_screen(), Screen::Finance);
  }
  // No such file was written, so loading must raise the driver's own error, the only kind
  // failure_of turns into text.
  EXPECT_THAT(failure_of([&] { Driver::load(dir / "missing.json"); }), HasSubstr("cannot read the save"));
  std::filesystem::remove_all(dir);
}

TEST(Driver, WithoutAGameTheStartScreenRuns) {
  Driver d = Driver::start_screen();
  EXPECT_FALSE(d.has_game());
  EXPECT_THAT(failure_of([&] { d.game(); }), HasSubstr("no game is running"));
  EXPECT_FALSE(d.has("Fleet"));
}

TEST(Driver, APngOfADrivenFrameShowsTheShell) {
  Driver d = Driver::demo();
  d.click("Fleet");
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "tw_driver_frame.png";
  d.write_png(file);
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the file holds, which the size of the copy
  // and the index arithmetic below rely on; n receives the file's own count.
  uint8_t* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  // Copying the pixels lets the decoder's buffer and the file be released before the next
  // assertions, which leave the test early when they fail.
  const std::vector<uint8_t> pic(px, px + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(px);
  std::filesystem::remove(file);
  // The picture must match the window size one to one, because the lookups below use layout
  // coordinates as pixel coordinates without a bounds check.
  ASSERT_EQ(w, 1600);
  ASSERT_EQ(h, 960);
  const auto at = [&](ImVec2 p) {
    // Each coordinate is cut to a whole pixel before the row offset is worked out. For (8, 930)
    // the index is (930 * 1600 + 8) * 4 = 5952032, the red byte, with green and blue after it.
    const std::size_t i = (std::size_t(p.y) * std::size_t(w) + std::size_t(p.x)) * 4;
    return std::array<int, 3>{pic[i], pic[i + 1], pic[i + 2]};
  };
  // The dock's navy band along the bottom, the open screen's button lit blue in it.
  const auto bar = at({8, 960 - 30});
  EXPECT_LT(bar[2], 90);
  EXPECT_GT(bar[2], bar[0]);
  const ui::test::Widget fleet = d.find("Fleet");
  // Sampled just inside the button's corner. Its blue must beat the band's by more than 40, so a
  // slight difference in shade doesn't pass as lit.
  const auto lit = at({fleet.rect.min.x + 4, fleet.rect.min.y + 4});
  EXPECT_GT(lit[2], bar[2] + 40) << "the open screen's button is lit";
}

}  // namespace
