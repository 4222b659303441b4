/*
 * Checks the notifications drawer at two depths. The list functions (filtered, list_view,
 * unread_chip, open_note) are called directly on hand-made games, and the drawn panel is driven
 * through Shell, which clicks at computed screen points and then reads the game and the UiState.
 * Rows are handled by their position in the game's list, not by id. Opening a note marks it read
 * and may leave a screen in nav_request. The last test writes pictures of a filled and an empty
 * panel.
 */
#include "ui/shell/notifications_panel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/state.hpp"
#include "../gallery.hpp"
#include "../kit_harness.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/probe.hpp"

namespace tk = ui::tk;
namespace notes = ui::notifications;
using engine::state::GameState;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::Notification;
using kit_test::Harness;
using ui::NotifFilter;
using ui::Screen;
using ui::UiState;

namespace {

// The id also sets the title and the time (360 + id), so a higher id is a later note and lists are
// built with ids going down.
Notification note(uint32_t id, NoteLevel level, NoteCategory cat, bool read = false) {
  Notification n;
  n.id = id;
  n.level = level;
  n.category = cat;
  n.title = "Note " + std::to_string(id);
  n.text = "body";
  n.read = read;
  n.time = 360 + id;
  return n;
}

// Stored newest first, as the game keeps them.
GameState game_with(const std::vector<Notification>& newest_first) {
  GameState g;
  // The caller's order is kept and nothing is sorted, so the first note given is position 0.
  for (const Notification& n : newest_first) g.notifications.push_back(n);
  return g;
}

// By position: 0, 3 and 4 are unread; 0, 2 and 4 are Danger or Warning. Position 2 is a warning
// already read and 3 an unread success, so the Unread and Alerts filters give different answers.
GameState mixed() {
  return game_with({note(6, NoteLevel::Danger, NoteCategory::Finance), note(5, NoteLevel::Info, NoteCategory::Flight, true),
                    note(4, NoteLevel::Warning, NoteCategory::Fleet, true), note(3, NoteLevel::Success, NoteCategory::Route),
                    note(2, NoteLevel::Warning, NoteCategory::System), note(1, NoteLevel::Info, NoteCategory::Staff, true)});
}

// The panel at the right of a 1280 x 720 window: inner x 916..1268, y 12..708.
struct Shell {
  Harness h;
  GameState game;
  UiState ui;

  // The flag is set before the first frame, so the panel is drawn at full width at once and clicks
  // need not wait for it to slide in.
  explicit Shell(GameState g) : game(std::move(g)) { ui.notifications_open = true; }

  // Returns the width the panel took from the space left for docking: 372 when fully open, 0 when
  // gone.
  float frame() {
    float taken = 0;
    h.frame([&](tk::Ui& root) {
      tk::Context& c = *root.ctx;
      const float before = tk::panels::available(c).width();
      notes::panel(c, game, ui);
      taken = before - tk::panels::available(c).width();
    });
    return taken;
  }
  // A click takes a frame with the button down and one with it up. The third frame moves the
  // pointer away, so that nothing stays hovered for the next step.
  void click(ImVec2 p) {
    h.pointer = p;
    h.down = true;
    frame();
    h.down = false;
    frame();
    h.pointer = kit_test::AWAY;
    frame();
  }
  // Read from the live style, because the place of the mark-all button depends on it. The context
  // must exist, so the tests draw a frame first.
  float spacing() const { return tk::style(*h.ctx).spacing.item_spacing.x; }
};

// The panel docks 372 points wide at the right edge, with a gap of 8 on its left and 12 on its
// right: 1280 - 372 + 8 = 916 and 1280 - 12 = 1268.
constexpr float X0 = 1280 - 372 + 8, Y0 = 12, X1 = 1280 - 12;
// The header's buttons, right to left from x1 - 8; 26 points square, centred on y0 + 17.
ImVec2 close_button() { return {X1 - 8 - 13, Y0 + 17}; }
// Steps left past the close button (26), the gap and half of this button (13). With a gap of 8 the
// centre would be at 1268 - 8 - 26 - 8 - 13 = 1213.
ImVec2 mark_all_button(float spacing) { return {X1 - 8 - 26 - spacing - 13, Y0 + 17}; }
// The body starts at y0 + 44 with the 32-point selector, then 10 points of space.
ImVec2 first_row() { return {X0 + 150, Y0 + 44 + 32 + 10 + 30}; }

}  // namespace

// ---- the list ----------------------------------------------------------------

TEST(NotificationsList, Filters) {
  const GameState g = mixed();
  struct Case {
    NotifFilter filter;
    // Positions in g.notifications, not ids.
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases = {
      {NotifFilter::All, {0, 1, 2, 3, 4, 5}},
      {NotifFilter::Unread, {0, 3, 4}},
      {NotifFilter::Alerts, {0, 2, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(notes::filtered(g, c.filter), c.want) << int(c.filter);
  EXPECT_EQ(notes::unread_count(g), 3u);
  EXPECT_TRUE(notes::filtered(GameState{}, NotifFilter::All).empty());
}

TEST(NotificationsList, NewestEightyWithACountLine) {
  struct Case {
    std::size_t count;
    std::size_t want_rows;
    std::optional<std::string> want_footer;
  };
  // The count line appears only when rows are cut off: 81 notes show 80 and the line, while
  // exactly 80 show all of them and no line.
  const std::vector<Case> cases = {
      {300, 80, "Newest 80 of 300"},
      {81, 80, "Newest 80 of 81"},
      {80, 80, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    GameState g;
    // Ids run down from count to 1, so position 0 holds the newest note.
    for (std::size_t i = 0; i < c.count; ++i) g.notifications.push_back(note(uint32_t(c.count - i), NoteLevel::Info, NoteCategory::Flight));
    const notes::ListView v = notes::list_view(g, NotifFilter::All);
    EXPECT_EQ(v.total, c.count);
    ASSERT_EQ(v.rows.size(), c.want_rows) << c.count;
    if (!v.rows.empty()) {
      EXPECT_EQ(v.rows.front(), 0u) << "newest first";
      EXPECT_EQ(v.rows.back(), c.want_rows - 1);
    }
    EXPECT_EQ(v.footer, c.want_footer) << c.count;
  }
}

TEST(NotificationsList, CountLineCountsTheFilteredList) {
  GameState g;
  // Every third note is a Danger, at positions 0, 3, 6 up to 297, which makes 100 alerts among 300
  // notes.
  for (uint32_t i = 0; i < 300; ++i) g.notifications.push_back(note(300 - i, i % 3 == 0 ? NoteLevel::Danger : NoteLevel::Info, NoteCategory::Flight));
  const notes::ListView v = notes::list_view(g, NotifFilter::Alerts);
  EXPECT_EQ(v.rows.size(), 80u);
  // Rows keep their positions in the full list: the second alert is 3, not 1. open_note relies on
  // this, as it takes such a position.
  EXPECT_EQ(v.rows[1], 3u);
  EXPECT_EQ(v.footer, "Newest 80 of 100");
}

TEST(NotificationsList, UnreadChip) {
  EXPECT_EQ(notes::unread_chip(0), std::nullopt);
  EXPECT_EQ(notes::unread_chip(1), "1 new");
  EXPECT_EQ(notes::unread_chip(300), "300 new");
}

// ---- clicks --------------------------------------------------------------------

TEST(NotificationsOpen, MarksReadAndAsksForTheCategoryScreen) {
  struct Case {
    NoteCategory category;
    // Empty means that opening the note must leave nav_request unset.
    std::optional<Screen> want;
  };
  const std::vector<Case> cases = {
      {NoteCategory::Flight, Screen::Ops},        {NoteCategory::Fleet, Screen::Fleet},
      {NoteCategory::Finance, Screen::Finance},   {NoteCategory::Route, Screen::Routes},
      {NoteCategory::Staff, Screen::Staff},       {NoteCategory::Event, Screen::Market},
      {NoteCategory::Achievement, Screen::Achievements}, {NoteCategory::Research, Screen::Research},
      {NoteCategory::Airport, Screen::Airports},  {NoteCategory::System, std::nullopt},
  };
  for (const Case& c : cases) {
    // The note to open sits behind another unread one, so marking the wrong position would show.
    GameState g = game_with({note(2, NoteLevel::Info, NoteCategory::System), note(1, NoteLevel::Info, c.category)});
    UiState ui;
    notes::open_note(g, ui, 1);
    EXPECT_TRUE(g.notifications[1].read);
    EXPECT_FALSE(g.notifications[0].read) << "only the clicked one";
    EXPECT_EQ(ui.nav_request, c.want) << int(c.category);
  }
  GameState g = mixed();
  UiState ui;
  notes::open_note(g, ui, 99);  // a stale position changes nothing
  EXPECT_EQ(notes::unread_count(g), 3u);
}

TEST(NotificationsOpen, UnreadFilterEmptiesAsRowsAreOpened) {
  GameState g = mixed();
  UiState ui;
  std::size_t left = notes::filtered(g, NotifFilter::Unread).size();
  // Opening a note marks it and removes nothing, so positions stay put: here 0, 3 and then 4 are
  // opened. The filtered list itself shrinks each time and has to be built again.
  while (left > 0) {
    notes::open_note(g, ui, notes::filtered(g, NotifFilter::Unread).front());
    const std::size_t now = notes::filtered(g, NotifFilter::Unread).size();
    EXPECT_EQ(now, left - 1);
    left = now;
  }
}

TEST(NotificationsPanel, SlidesWithTheFlag) {
  Shell s(mixed());
  EXPECT_FLOAT_EQ(s.frame(), 372);
  s.ui.notifications_open = false;
  // One frame after the flag is cleared the panel is part of the way out, still taking some width;
  // the 30 frames below let the slide finish.
  const float w = s.frame();
  EXPECT_GT(w, 0.0f);
  EXPECT_LT(w, 372.0f);
  for (int i = 0; i < 30; ++i) s.frame();
  EXPECT_EQ(s.frame(), 0.0f);
}

TEST(NotificationsPanel, RowClickOpensItsScreen) {
  Shell s(game_with({note(7, NoteLevel::Warning, NoteCategory::Flight), note(6, NoteLevel::Info, NoteCategory::System)}));
  s.frame();
  s.click(first_row());
  EXPECT_TRUE(s.game.notifications[0].read);
  EXPECT_FALSE(s.game.notifications[1].read);
  EXPECT_EQ(s.ui.nav_request, Screen::Ops);
}

TEST(NotificationsPanel, SystemRowNavigatesNowhere) {
  Shell s(game_with({note(6, NoteLevel::Info, NoteCategory::System)}));
  s.frame();
  s.click(first_row());
  // Marking as read does not depend on the category having a screen.
  EXPECT_TRUE(s.game.notifications[0].read);
  EXPECT_FALSE(s.ui.nav_request.has_value());
}

TEST(NotificationsPanel, MarkAllAndClose) {
  Shell s(mixed());
  s.frame();
  // This comes before the close click, since the header's buttons go away with the panel.
  s.click(mark_all_button(s.spacing()));
  EXPECT_EQ(notes::unread_count(s.game), 0u);
  EXPECT_FALSE(s.ui.nav_request.has_value()) << "no row was clicked";
  EXPECT_TRUE(s.ui.notifications_open);
  s.click(close_button());
  EXPECT_FALSE(s.ui.notifications_open);
}

// The click frame draws the list as it was; the notes are marked once the
// panel is drawn, as a row's click is.
TEST(NotificationsPanel, MarkAllIsAppliedAfterThePanelIsDrawn) {
  Shell s(mixed());
  // Switched on before the frames run, so that the drawn widgets are logged.
  tk::probe::enable(*s.h.ctx, true);
  s.frame();
  const std::size_t unread = notes::unread_count(s.game);
  ASSERT_GT(unread, 0u);
  // The click is made by hand because Shell::click draws one more frame after the release, and by
  // then the cards would show the notes as read.
  s.h.pointer = mark_all_button(s.spacing());
  s.h.down = true;
  s.frame();
  s.h.down = false;
  s.frame();  // the click's frame
  // An unread note's card is drawn as selected, so the selected cards in the log are the notes
  // this frame showed as unread.
  std::size_t drawn_unread = 0;
  for (const tk::probe::Widget& w : tk::probe::log(*s.h.ctx)->widgets)
    if (w.kind == tk::probe::Kind::Card && w.selected) ++drawn_unread;
  EXPECT_EQ(drawn_unread, unread) << "the frame drew the notes as they were";
  EXPECT_EQ(notes::unread_count(s.game), 0u);
}

TEST(NotificationsPanel, FilterSelectorChangesTheFilter) {
  Shell s(mixed());
  s.frame();
  // Three segments of (328 - 4) / 3 points across x 928..1256 from y 56.
  s.click({928 + 2 + 108 * 2.5f, Y0 + 44 + 16});
  EXPECT_EQ(s.ui.notif_filter, NotifFilter::Alerts);
  // 928 + 2 + 108 * 1.5 = 1092 is the middle of the second segment; the click before it, at 2.5
  // segments, was at 1200, the middle of the third. Both are at y = 72, half way down the 32-point
  // selector.
  s.click({928 + 2 + 108 * 1.5f, Y0 + 44 + 16});
  EXPECT_EQ(s.ui.notif_filter, NotifFilter::Unread);
}

TEST(NotificationsPanel, EmptyListHasNoRowToClick) {
  Shell s(GameState{});
  s.frame();
  // Aims where the first row would be if there were one.
  s.click(first_row());
  s.click(mark_all_button(s.spacing()));  // disabled: nothing to mark
  EXPECT_FALSE(s.ui.nav_request.has_value());
  EXPECT_TRUE(s.ui.notifications_open);
}

// ---- picture ---------------------------------------------------------------------

namespace {

// The panel pictured over an empty screen: painted where it docks, and
// nothing of it left of it.
void write_panel_png(GameState g, const char* path, uint32_t w, uint32_t h) {
  Harness hs;
  hs.screen = tk::Rect::from_xyxy(0, 0, float(w), float(h));
  hs.layer = tk::Layer::Background;
  UiState ui;
  ui.notifications_open = true;
  ui::app_icon::TextureMap textures;
  tk::FrameOutput out;
  tk::Rect panel;
  // Several frames are run so the layout settles; the last one's output is pictured, with the
  // texture updates of all of them applied.
  for (int f = 0; f < 3; ++f) {
    out = hs.frame([&](tk::Ui& root) {
      root.painter.rect_filled(root.max_rect, {}, ui::theme::APP_BACKGROUND);
      const tk::Rect before = tk::panels::available(*root.ctx);
      notes::panel(*root.ctx, g, ui);
      // The panel's rectangle is the strip it took from the free space: from the new right edge to
      // the old one, for example 908 to 1280 in a window 1280 wide.
      panel = tk::Rect::from_xyxy(tk::panels::available(*root.ctx).max.x, before.min.y, before.max.x, before.max.y);
    });
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  }
  // Stops here if the panel did not dock, since an empty strip would leave nothing to look for in
  // the picture.
  ASSERT_GT(panel.width(), 300.0f);
  gallery::write_frame(path, w, h, out, textures,
                       {.painted = {panel}, .bare = {tk::Rect::from_xyxy(0, 0, panel.min.x - 8, float(h))}});
}

}  // namespace

TEST(NotificationsGallery, WritesPanelPng) {
  constexpr uint32_t W = 1280, H = 900;
  GameState g = engine::setup::demo_game();
  const std::vector<std::pair<NoteLevel, NoteCategory>> extra = {
      {NoteLevel::Danger, NoteCategory::Finance}, {NoteLevel::Warning, NoteCategory::Fleet},
      {NoteLevel::Success, NoteCategory::Achievement}, {NoteLevel::Info, NoteCategory::Event},
      {NoteLevel::Warning, NoteCategory::Airport}, {NoteLevel::Info, NoteCategory::System}};
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"Cash running low", "Your balance fell below two weeks of running costs."},
      {"ZS-VNA due for a C-check", "Maintenance is overdue; reliability is dropping."},
      {"Achievement unlocked", "First Million"},
      {"Rugby final in Cape Town", "Demand to CPT is up 40% for three days."},
      {"Slots scarce at LHR", ""},
      {"Game saved", "Autosave written."}};
  // The two lists are paired by index, so texts must have at least as many entries as extra.
  for (std::size_t i = 0; i < extra.size(); ++i) g.notify(extra[i].first, extra[i].second, texts[i].first, texts[i].second);
  // Every third note is marked read, so the picture can show read rows beside unread ones.
  for (std::size_t i = 0; i < g.notifications.size(); i += 3) g.notifications[i].read = true;

  EXPECT_GE(g.notifications.size(), 12u);
  write_panel_png(g, "gallery/notifications_panel.png", W, H);
  write_panel_png(GameState{}, "gallery/notifications_empty.png", W, 400);
}
