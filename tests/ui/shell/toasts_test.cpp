/*
 * Checks the path of a message from game notification or direct call to the screen and off it
 * again. sync_toasts reads the notifications newer than last_seen_note and turns them into toasts,
 * into celebrations or into nothing, while push_toast and its helpers add to the same toast list
 * directly. Both lists sit in UiState, oldest first and capped, so most expectations come down to
 * which entries survive and in what order. The layout and motion tests measure cards without
 * ageing them; the last tests run whole frames through Harness, where showing the lists also ages
 * and removes their entries.
 */
#include "ui/shell/toasts.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "engine/state.hpp"
#include "../kit_harness.hpp"
#include "ui/kit/celebration.hpp"

namespace tk = ui::tk;
namespace notes = ui::toasts;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::Notification;
using kit_test::Harness;
using ui::Toast;
using ui::UiState;

namespace {

// Leaves the notification's kind at its default, which makes it a plain notice; the default text
// lets title-only cases still have a body to compare.
Notification note(uint32_t id, NoteLevel level, NoteCategory cat, std::string title, std::string text = "body") {
  Notification n;
  n.id = id;
  n.level = level;
  n.category = cat;
  n.title = std::move(title);
  n.text = std::move(text);
  return n;
}

// Takes its argument by value and returns the changed copy, so it can wrap a note() call inside a
// table. Category and level stay as given, which lets the cases show that the kind alone makes a
// level-up.
Notification level_up(Notification n) {
  n.kind = engine::state::NoteKind::LevelUp;
  return n;
}

// A game whose notification list holds these, given oldest first (stored newest first).
GameState game_with(const std::vector<Notification>& oldest_first) {
  GameState g;
  // Each push goes to the front, so the last one given ends up first. Callers pass rising ids,
  // which puts the highest id at the front.
  for (const Notification& n : oldest_first) g.notifications.push_front(n);
  return g;
}

// Keeps the list's own order, oldest first, so comparing with a literal list checks survivors and
// order together.
std::vector<std::string> texts(const UiState& s) {
  std::vector<std::string> out;
  for (const Toast& t : s.toasts) out.push_back(t.text);
  return out;
}

}  // namespace

// ---- push_toast ------------------------------------------------------------

TEST(PushToast, IdenticalToastRepulsesInsteadOfStacking) {
  struct Case {
    const char* name;
    Toast existing;
    NoteLevel level;
    std::string title, text;
    std::size_t want_count;
    float want_first_age;
  };
  // A repeat must match in level, title and text. It then lowers the age to 0.4 at most: 3.0
  // becomes 0.4, while 0.1 is already younger and stays. By 0.4 the slide-in, which ends at 0.35,
  // is over, so an old card gets its time back without sliding in again. The last case differs
  // only in a capital letter, and that is enough to stack a second toast.
  const std::vector<Case> cases = {
      {"same, older", {"", "Saved", 3.0f, NoteLevel::Success}, NoteLevel::Success, "", "Saved", 1, 0.4f},
      {"same, young stays", {"", "Saved", 0.1f, NoteLevel::Success}, NoteLevel::Success, "", "Saved", 1, 0.1f},
      {"other level", {"", "Saved", 3.0f, NoteLevel::Success}, NoteLevel::Warning, "", "Saved", 2, 3.0f},
      {"other title", {"", "Saved", 3.0f, NoteLevel::Success}, NoteLevel::Success, "Game", "Saved", 2, 3.0f},
      {"other text", {"", "Saved", 3.0f, NoteLevel::Success}, NoteLevel::Success, "", "saved", 2, 3.0f},
  };
  for (const Case& c : cases) {
    UiState s;
    s.toasts.push_back(c.existing);
    notes::push_toast(s, c.level, c.title, c.text);
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(s.toasts.size(), c.want_count) << c.name;
    EXPECT_FLOAT_EQ(s.toasts[0].age, c.want_first_age) << c.name;
    // A toast that does not match goes to the back with age zero and leaves the first one's age
    // alone.
    if (c.want_count == 2) {
      EXPECT_EQ(s.toasts[1].age, 0.0f) << c.name;
    }
  }
}

TEST(PushToast, KeepsTheNewestFive) {
  UiState s;
  // Seven pushes against a cap of five drop t1 and t2 from the front.
  for (int i = 1; i <= 7; ++i) notes::push_toast(s, NoteLevel::Warning, "", "t" + std::to_string(i));
  EXPECT_EQ(texts(s), (std::vector<std::string>{"t3", "t4", "t5", "t6", "t7"}));
  // A repeat of a listed one does not push anything out.
  notes::push_toast(s, NoteLevel::Warning, "", "t4");
  EXPECT_EQ(s.toasts.size(), 5u);
  EXPECT_EQ(s.toasts.front().text, "t3");
}

TEST(ToastHelpers, ToastAndToastResult) {
  UiState s;
  const std::string owned = "Owned text";
  // Six toasts are raised from here on, one more than the list holds, so this first one is gone by
  // the time of the comparison. Both a string_view and a std::string are accepted as text.
  ui::toast(s, NoteLevel::Danger, std::string_view("Borrowed"));
  ui::toast(s, NoteLevel::Info, owned);
  // For std::expected, a value raises a Success toast with the caller's text and returns true. An
  // error returns false and raises a Warning with the error's own text, so "nope" must not appear.
  EXPECT_TRUE(ui::toast_result(s, std::expected<uint32_t, std::string>(42u), "Aircraft bought"));
  EXPECT_FALSE(ui::toast_result(s, std::expected<uint32_t, std::string>(std::unexpect, "Not enough cash"), "nope"));
  // For std::optional<std::string> the sense is turned round: the string is the error, so an empty
  // optional means success and a filled one means failure.
  EXPECT_TRUE(ui::toast_result(s, std::optional<std::string>(), std::string("Route closed")));
  EXPECT_FALSE(ui::toast_result(s, std::optional<std::string>("Route is busy"), "nope"));

  struct Want {
    NoteLevel level;
    const char* text;
  };
  const std::vector<Want> want = {{NoteLevel::Info, "Owned text"},  // "Borrowed" was pushed out
                                  {NoteLevel::Success, "Aircraft bought"},
                                  {NoteLevel::Warning, "Not enough cash"},
                                  {NoteLevel::Success, "Route closed"},
                                  {NoteLevel::Warning, "Route is busy"}};
  ASSERT_EQ(s.toasts.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.toasts[i].level, want[i].level) << i;
    EXPECT_EQ(s.toasts[i].text, want[i].text) << i;
    EXPECT_TRUE(s.toasts[i].title.empty()) << i;
  }
}

TEST(Celebrate, KeepsTheNewestThree) {
  UiState s;
  // The queue holds three, so the fourth call drops a1 from the front.
  for (int i = 1; i <= 4; ++i) ui::celebrate(s, ui::CELEBRATION_ACHIEVEMENT, "Achievement unlocked", "a" + std::to_string(i));
  ASSERT_EQ(s.celebrations.size(), 3u);
  EXPECT_EQ(s.celebrations.front().text, "a2");
  EXPECT_EQ(s.celebrations.back().text, "a4");
  EXPECT_EQ(s.celebrations.back().age, 0.0f);
}

// ---- sync_toasts -------------------------------------------------------------

TEST(SyncToasts, EachNotificationKindTakesItsWay) {
  struct Case {
    const char* name;
    Notification n;
    std::size_t toasts;
    // Holds nullopt where no celebration may appear. The age inside the expected value is not
    // compared.
    std::optional<ui::Celebration> celebration;
  };
  const auto cel = [](const char* title, const char* text, uint8_t kind) {
    return std::optional<ui::Celebration>(ui::Celebration{title, text, 0.0f, kind});
  };
  // Level decides for plain notices: Info stays silent, the higher levels used here toast. An
  // achievement celebrates even at Info level, and a level-up is known by its kind, so the same
  // words on a plain System notice make an ordinary toast. A celebration shows the notification's
  // title and falls back to its text when the title is empty.
  const std::vector<Case> cases = {
      {"info never toasts", note(5, NoteLevel::Info, NoteCategory::Flight, "Landed"), 0, std::nullopt},
      {"warning toasts", note(5, NoteLevel::Warning, NoteCategory::Fleet, "Worn"), 1, std::nullopt},
      {"achievement celebrates", note(5, NoteLevel::Success, NoteCategory::Achievement, "First flight"), 0,
       cel("Achievement unlocked", "First flight", ui::CELEBRATION_ACHIEVEMENT)},
      {"achievement without title uses text",
       note(5, NoteLevel::Info, NoteCategory::Achievement, "", "Ten routes"), 0,
       cel("Achievement unlocked", "Ten routes", ui::CELEBRATION_ACHIEVEMENT)},
      {"level up", level_up(note(5, NoteLevel::Success, NoteCategory::System, "Level 12 reached")), 0,
       cel("Level up!", "Level 12 reached", ui::CELEBRATION_LEVEL_UP)},
      {"level up goes by its kind, not its words", level_up(note(5, NoteLevel::Success, NoteCategory::System, "Up")),
       0, cel("Level up!", "Up", ui::CELEBRATION_LEVEL_UP)},
      {"level up without title uses text", level_up(note(5, NoteLevel::Success, NoteCategory::System, "", "Lv 3")),
       0, cel("Level up!", "Lv 3", ui::CELEBRATION_LEVEL_UP)},
      {"a level's words on a plain notice toast", note(5, NoteLevel::Success, NoteCategory::System, "Level 12 reached"),
       1, std::nullopt},
      {"a level's words on plain info stay silent",
       note(5, NoteLevel::Info, NoteCategory::System, "Level 12 reached"), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    UiState s;
    // One below the note's id, so that note 5 counts as new.
    s.last_seen_note = 4;
    notes::sync_toasts(game_with({c.n}), s);
    EXPECT_EQ(s.toasts.size(), c.toasts) << c.name;
    if (c.toasts == 1) {
      EXPECT_EQ(s.toasts[0].title, c.n.title) << c.name;
      EXPECT_EQ(s.toasts[0].text, c.n.text) << c.name;
      EXPECT_EQ(s.toasts[0].level, c.n.level) << c.name;
    }
    if (c.celebration) {
      ASSERT_EQ(s.celebrations.size(), 1u) << c.name;
      EXPECT_EQ(s.celebrations[0].title, c.celebration->title) << c.name;
      EXPECT_EQ(s.celebrations[0].text, c.celebration->text) << c.name;
      EXPECT_EQ(s.celebrations[0].kind, c.celebration->kind) << c.name;
    } else {
      EXPECT_TRUE(s.celebrations.empty()) << c.name;
    }
    // The mark moves on for silent notes too; otherwise they would be looked at again on every
    // sync.
    EXPECT_EQ(s.last_seen_note, 5u) << c.name;
  }
}

TEST(SyncToasts, HandlesOnlyTheNewestTenOldestFirst) {
  std::vector<Notification> list;
  for (uint32_t id = 1; id <= 30; ++id)
    list.push_back(note(id, NoteLevel::Warning, NoteCategory::Finance, "", "n" + std::to_string(id)));
  const GameState g = game_with(list);
  UiState s;
  s.last_seen_note = 5;  // 25 new ones: 6..30
  // Of the 25 new notes, the ten newest, 21 to 30, are handled, and the cap of five then leaves 26
  // to 30.
  notes::sync_toasts(g, s);
  EXPECT_EQ(s.last_seen_note, 30u);
  // Ten handled oldest first; the toast list keeps the newest five of them.
  EXPECT_EQ(texts(s), (std::vector<std::string>{"n26", "n27", "n28", "n29", "n30"}));

  // Which ten: count celebrations instead (the queue keeps three, so look at them).
  std::vector<Notification> ach;
  for (uint32_t id = 1; id <= 25; ++id)
    ach.push_back(note(id, NoteLevel::Success, NoteCategory::Achievement, "a" + std::to_string(id)));
  UiState c;
  // A fresh UiState has seen nothing, so all 25 are new. Handling 16 to 25 oldest first leaves a23
  // to a25 in the queue; newest first would leave a different three.
  notes::sync_toasts(game_with(ach), c);
  ASSERT_EQ(c.celebrations.size(), 3u);
  EXPECT_EQ(c.celebrations[0].text, "a23");
  EXPECT_EQ(c.celebrations[2].text, "a25");

  // Seen ones are never handled again.
  s.toasts.clear();
  // Same game as before: its highest id, 30, equals last_seen_note, so nothing refills the cleared
  // list.
  notes::sync_toasts(g, s);
  EXPECT_TRUE(s.toasts.empty());
}

TEST(SyncToasts, OlderThanTheNewestTenMakeNoToast) {
  // Twelve new ones: the two oldest (the only ones that would toast) are skipped.
  std::vector<Notification> list;
  // Ids 3 to 12 are Info and fill the ten handled places without a toast, so any toast could come
  // only from ids 1 and 2.
  for (uint32_t id = 1; id <= 12; ++id)
    list.push_back(note(id, id <= 2 ? NoteLevel::Danger : NoteLevel::Info, NoteCategory::Flight, "", "x"));
  UiState s;
  notes::sync_toasts(game_with(list), s);
  EXPECT_TRUE(s.toasts.empty());  // the two Danger ones were beyond the ten
  // The mark also passes the skipped notes, so they cannot turn up late on the next sync.
  EXPECT_EQ(s.last_seen_note, 12u);
}

TEST(SyncToasts, LoadedGameShowsNothingOfItsPast) {
  std::vector<Notification> list;
  for (uint32_t id = 1; id <= 300; ++id) list.push_back(note(id, NoteLevel::Danger, NoteCategory::Event, "", "old"));
  const GameState g = game_with(list);
  UiState s;
  // Must come before the first sync. Without it the fresh state would treat the loaded notes as
  // new and toast the latest Danger ones.
  s.reset_for_game(g);
  notes::sync_toasts(g, s);
  EXPECT_TRUE(s.toasts.empty());
  EXPECT_TRUE(s.celebrations.empty());
}

// ---- geometry ---------------------------------------------------------------

TEST(ToastLayout, ColumnAtTheBottomRightNewestLowest) {
  Harness h;
  UiState s;
  s.toasts = {{"", "older", 1.0f, NoteLevel::Danger}, {"", "newer", 1.0f, NoteLevel::Danger}};
  const tk::Rect screen = tk::Rect::from_xyxy(0, 0, 1600, 960);
  std::vector<tk::Rect> closed, open;
  // Measuring needs a live context, so both layouts are taken inside one frame, with only
  // notifications_open changed between them.
  h.frame([&](tk::Ui& ui) {
    closed = notes::toast_rects(*ui.ctx, s, screen);
    s.notifications_open = true;
    open = notes::toast_rects(*ui.ctx, s, screen);
  });
  ASSERT_EQ(closed.size(), 2u);
  // One line, no title: the minimum height.
  EXPECT_FLOAT_EQ(closed[1].height(), 56.0f);
  // A 20 margin and a width of 350 put the left edge at 1230 on a 1600 wide screen.
  EXPECT_FLOAT_EQ(closed[1].min.x, 1600.0f - 20.0f - 350.0f);
  EXPECT_FLOAT_EQ(closed[1].max.y, 940.0f);
  // The older card sits one card height and a gap of 10 above the newer: its bottom is at 874.
  EXPECT_FLOAT_EQ(closed[0].max.y, 940.0f - 56.0f - 10.0f);
  EXPECT_FLOAT_EQ(closed[0].width(), 350.0f);
  for (std::size_t i = 0; i < 2; ++i) {
    // With the notifications open the column moves left by 372, here from 1230 to 858, and keeps
    // its height on screen.
    EXPECT_FLOAT_EQ(open[i].min.x, closed[i].min.x - 372.0f);
    EXPECT_FLOAT_EQ(open[i].min.y, closed[i].min.y);
  }
}

TEST(ToastLayout, TitleAndLongTextMakeItTaller) {
  Harness h;
  float plain = 0, titled = 0, long_text = 0;
  h.frame([&](tk::Ui& ui) {
    plain = notes::toast_height(*ui.ctx, {"", "Short", 0, NoteLevel::Warning});
    titled = notes::toast_height(*ui.ctx, {"Heads up", "Short", 0, NoteLevel::Warning});
    // The spaces between the three long words give the text places to wrap.
    long_text = notes::toast_height(
        *ui.ctx, {"", std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w'), 0,
                  NoteLevel::Warning});
  });
  EXPECT_FLOAT_EQ(plain, 56.0f);
  // 56 is a floor, so this check accepts a titled card that still fits in it; only the long text
  // has to exceed it.
  EXPECT_GE(titled, 56.0f);
  EXPECT_GT(long_text, 56.0f);
}

TEST(ToastMotion, SlidesInAndFadesOut) {
  struct Case {
    float age;
    NoteLevel level;
    float appear, leave;
  };
  // The slide-in takes 0.35 s and slows towards its end: halfway, at 0.175 s, it is at 1 - 0.5^3 =
  // 0.875. The fade fills the last 0.4 s of the lifetime, so 0.2 s before the end, 4.3 for Info or
  // 8.8 for Danger, it is half done.
  const std::vector<Case> cases = {
      {0.0f, NoteLevel::Info, 0.0f, 0.0f},
      {0.35f, NoteLevel::Info, 1.0f, 0.0f},
      {0.175f, NoteLevel::Info, 0.875f, 0.0f},
      {4.3f, NoteLevel::Info, 1.0f, 0.5f},
      {8.8f, NoteLevel::Danger, 1.0f, 0.5f},
      {9.0f, NoteLevel::Danger, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const notes::ToastMotion m = notes::toast_motion({"", "x", c.age, c.level});
    EXPECT_NEAR(m.appear, c.appear, 1e-5) << c.age;
    EXPECT_NEAR(m.leave, c.leave, 1e-5) << c.age;
    // The weaker of the two motions sets the opacity: at age 4.3 that is min(1, 1 - 0.5) = 0.5.
    EXPECT_NEAR(m.opacity, std::min(c.appear, 1.0f - c.leave), 1e-5) << c.age;
  }
  EXPECT_FLOAT_EQ(notes::toast_lifetime(NoteLevel::Warning), 7.0f);
}

// ---- show_toasts, show_celebrations ------------------------------------------

TEST(ShowToasts, AgeAndExpire) {
  Harness h;
  h.dt = 0.05f;
  UiState s;
  s.toasts = {{"", "a", 4.3f, NoteLevel::Success}, {"", "b", 4.48f, NoteLevel::Success},
              {"", "c", 4.48f, NoteLevel::Warning}};
  const tk::FrameOutput out = h.frame([&](tk::Ui& ui) { notes::show_toasts(*ui.ctx, s); });
  // Listed toasts are still moving or running down, so the next frame is wanted at once.
  EXPECT_EQ(out.repaint_after, 0.0);
  // "b" reached its 4.5 s; a Warning lives 7 s.
  EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "c"}));
  EXPECT_NEAR(s.toasts[0].age, 4.35f, 1e-5);
  // Removing "b" moved "c" to index 1. It aged past 4.5 as well, but as a Warning it stays.
  EXPECT_NEAR(s.toasts[1].age, 4.53f, 1e-5);
}

TEST(ShowToasts, LongFramesAgeByAtMostATenth) {
  Harness h;
  // A frame of two seconds, as after a stall, counts as 0.1 s, so a toast cannot run out before
  // the player has had time to see it.
  h.dt = 2.0f;
  UiState s;
  s.toasts = {{"", "a", 1.0f, NoteLevel::Warning}};
  h.frame([&](tk::Ui& ui) { notes::show_toasts(*ui.ctx, s); });
  EXPECT_NEAR(s.toasts[0].age, 1.1f, 1e-5);
}

TEST(ShowToasts, HoverHoldsAndClickDismisses) {
  Harness h;
  h.screen = tk::Rect::from_xyxy(0, 0, 1280, 720);
  UiState s;
  // Only 0.2 s short of a Warning's 7 s, so it would be gone well within the hovered second if
  // hovering did not hold it.
  s.toasts = {{"", "held", 6.8f, NoteLevel::Warning}};
  const auto show = [&](tk::Ui& ui) { notes::show_toasts(*ui.ctx, s); };
  std::vector<tk::Rect> rects;
  h.frame([&](tk::Ui& ui) { rects = notes::toast_rects(*ui.ctx, s, h.screen); });
  // The pointer sits on the card's left part, which stays under it while it drifts.
  const ImVec2 on(rects[0].min.x + 40.0f, rects[0].center().y);
  for (int i = 0; i < 60; ++i) h.at(on, false, show);  // a whole second
  ASSERT_EQ(s.toasts.size(), 1u);
  EXPECT_LT(s.toasts[0].age, 7.0f);
  // Pointer gone: it runs out.
  for (int i = 0; i < 60 && !s.toasts.empty(); ++i) h.at(kit_test::AWAY, false, show);
  EXPECT_TRUE(s.toasts.empty());

  // A click removes a toast at once.
  s.toasts = {{"", "first", 2.0f, NoteLevel::Danger}, {"", "clicked", 2.0f, NoteLevel::Success}};
  // The list was replaced, so the earlier rectangles no longer apply. Index 1 is the newer, lower
  // card.
  h.frame([&](tk::Ui& ui) { rects = notes::toast_rects(*ui.ctx, s, h.screen); });
  const ImVec2 at = rects[1].center();
  h.at(at, false, show);
  h.click(at, show);
  ASSERT_EQ(s.toasts.size(), 1u);
  // Both ages are far from their lifetimes, so the loss of the other card can only come from the
  // click.
  EXPECT_EQ(s.toasts[0].text, "first");
}

TEST(ShowToasts, NothingListedAsksNoRepaint) {
  Harness h;
  UiState s;
  const tk::FrameOutput out = h.frame([&](tk::Ui& ui) { notes::show_toasts(*ui.ctx, s); });
  // An empty list sets no deadline, which lets the interface rest instead of drawing frames for
  // nothing.
  EXPECT_EQ(out.repaint_after, tk::INF);
}

TEST(ShowCelebrations, FrontLivesThreePointFourSeconds) {
  Harness h;
  h.dt = 0.1f;
  UiState s;
  ui::celebrate(s, ui::CELEBRATION_LEVEL_UP, "Level up!", "Level 2 reached");
  ui::celebrate(s, ui::CELEBRATION_ACHIEVEMENT, "Achievement unlocked", "First route");
  int frames = 0;
  // The frame limit ends the loop if the front entry never expires; the checks below then fail
  // instead of the test hanging.
  while (s.celebrations.size() == 2 && frames < 100) {
    h.frame([&](tk::Ui& ui) { notes::show_celebrations(*ui.ctx, s); });
    ++frames;
  }
  EXPECT_GE(frames, 34);  // 3.4 s of 0.1 s frames, give or take float sums
  EXPECT_LE(frames, 35);
  ASSERT_EQ(s.celebrations.size(), 1u);
  EXPECT_EQ(s.celebrations.front().text, "First route");
  // Only the front entry ages. The second waited through all those frames at zero, so it gets its
  // full time once it reaches the front.
  EXPECT_EQ(s.celebrations.front().age, 0.0f);  // starts on the next frame
}
