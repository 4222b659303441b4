/*
 * Checks the side panel and the compact window at two levels: plain functions fed with tables of
 * cases (widths, titles, ids, which of panel and notifications stays), and whole frames drawn
 * through a shared harness. In the frame tests, a Shell keeps one game and one UI state from frame
 * to frame; a test sets the current content, runs frames or clicks, then reads back the current
 * content, the content still shown and the width taken. The order of frames matters, since a slide
 * takes several of them and a click takes two. The last tests draw the same scenes into PNG
 * pictures.
 */
#include "ui/shell/panel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/state.hpp"
#include "../gallery.hpp"
#include "../kit_harness.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/panels.hpp"
#include "ui/tk/scroll.hpp"

namespace tk = ui::tk;
namespace panel = ui::panel;
using engine::state::GameState;
using kit_test::Harness;
using ui::PanelKind;
using ui::PanelState;
using ui::Screen;
using ui::UiState;

namespace {

// Indices into the airport table, not ids made up by the test: the title cases below expect
// Johannesburg at 0 and Cape Town at 1.
constexpr std::size_t JNB = 0;
constexpr std::size_t CPT = 1;

// A game with route 3 (JNB to CPT) and aircraft 4 (ZS-HVA).
GameState small_game() {
  // The route's id and the aircraft's id differ, and neither equals its position 0 in its vector.
  // A lookup that goes by position, or searches the wrong vector, therefore finds nothing here.
  GameState g;
  engine::state::Route r;
  r.id = 3;
  r.origin = JNB;
  r.dest = CPT;
  g.routes.push_back(r);
  engine::state::Aircraft a;
  a.id = 4;
  a.registration = "ZS-HVA";
  g.aircraft.push_back(a);
  return g;
}

// One shell-like frame: the side panel over the whole screen, then the
// compact window over what is left. Returns the width the side panel took.
struct Shell {
  Harness h;
  GameState game = small_game();
  UiState ui;

  explicit Shell(float w = 1280, float height = 720) { h.screen = tk::Rect::from_xyxy(0, 0, w, height); }

  // Runs one frame and measures the side panel by the drop in available width across panel::show.
  // On a 1280 screen with the panel fully open, 1280 - 640 leaves 640, so it returns 640. The
  // measure is taken before show_compact, so the compact window can't change the result.
  float frame() {
    float taken = 0;
    h.frame([&](tk::Ui& root) {
      tk::Context& c = *root.ctx;
      const float before = tk::panels::available(c).width();
      panel::show(c, game, ui);
      taken = before - tk::panels::available(c).width();
      panel::show_compact(c, game, ui, tk::panels::available(c));
    });
    return taken;
  }
  // A click needs two frames, one with the button down and one with it up at the same place.
  // Afterwards the pointer is parked at AWAY, so that later frames don't find it still over the
  // spot. The result is the width taken in the frame of the release.
  float click(ImVec2 p) {
    h.pointer = p;
    h.down = true;
    frame();
    h.down = false;
    const float w = frame();
    h.pointer = kit_test::AWAY;
    return w;
  }
};

}  // namespace

// ---- widths -------------------------------------------------------------

TEST(PanelWidth, ByKindAndRoom) {
  struct Case {
    PanelKind kind;
    float available;
    std::optional<float> want;
  };
  // The cases pin two rules. At least 300 points must stay free beside a panel of 640, so 940 is
  // the first width with room and 939 gives none. Finance and Ops grow with the room up to 1040,
  // always leaving those 300: 1200 gives 900 and 950 gives 650, while 2000 reaches the limit.
  const std::vector<Case> cases = {
      {PanelKind::screen(Screen::Hq), 939, std::nullopt},
      {PanelKind::screen(Screen::Hq), 940, 640},
      {PanelKind::screen(Screen::Hq), 3000, 640},
      {PanelKind::screen(Screen::Finance), 2000, 1040},
      {PanelKind::screen(Screen::Finance), 1200, 900},
      {PanelKind::screen(Screen::Finance), 950, 650},
      {PanelKind::screen(Screen::Finance), 939, std::nullopt},
      {PanelKind::screen(Screen::Ops), 1200, 900},
      {PanelKind::screen(Screen::Ops), 940, 640},
      {PanelKind::airport(5), 2000, 640},
      {PanelKind::route(static_cast<uint32_t>(Screen::Finance)), 2000, 640},  // a route is no screen
      {PanelKind::aircraft(1), 940, 640},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panel::panel_width(c.kind, c.available), c.want)
        << int(c.kind.tag) << "/" << c.kind.payload << " at " << c.available;
  }
}

// ---- settle_notifications ------------------------------------------------

TEST(SettleNotifications, NewcomerStays) {
  using K = std::optional<PanelKind>;
  const K hq = PanelKind::screen(Screen::Hq);
  const K fleet = PanelKind::screen(Screen::Fleet);
  const K a5 = PanelKind::airport(5), a7 = PanelKind::airport(7);
  const K route3 = PanelKind::route(3);
  struct Case {
    const char* name;
    float available;
    K previous, current;
    bool open;
    K want_current;
    bool want_open;
  };
  // 1312 is the least width that holds both the panel and the notifications; below it one of them
  // has to go. If current differs from previous, the content is the newcomer and the notifications
  // close; if they are equal, the notifications came later and the content closes. The case with
  // the other tag compares two kinds of payload 3, so the tag must count in that comparison.
  const std::vector<Case> cases = {
      {"screen just opened, no room", 1300, std::nullopt, hq, true, hq, false},
      {"notifications opened over a shown screen", 1300, hq, hq, true, std::nullopt, true},
      {"another airport opened", 1300, a7, a5, true, a5, false},
      {"another screen opened", 1300, hq, fleet, true, fleet, false},
      {"other tag, same payload", 1300, PanelKind::screen(static_cast<Screen>(3)), route3, true, route3, false},
      {"room for both", 1312, std::nullopt, hq, true, hq, true},
      {"one short of room", 1311, std::nullopt, hq, true, hq, false},
      {"notifications closed", 1300, std::nullopt, hq, false, hq, false},
      {"same content, notifications closed", 1300, hq, hq, false, hq, false},
      {"panel closed", 1300, hq, std::nullopt, true, std::nullopt, true},
  };
  for (const Case& c : cases) {
    PanelState p;
    p.previous = c.previous;
    p.current = c.current;
    bool open = c.open;
    panel::settle_notifications(c.available, p, open);
    EXPECT_EQ(p.current, c.want_current) << c.name;
    EXPECT_EQ(open, c.want_open) << c.name;
    // The call has to leave previous equal to what it decided, since the next frame's call tells a
    // newcomer by it.
    EXPECT_EQ(p.previous, p.current) << c.name;
  }
}

// Two calls share one PanelState, as two frames do. The first stores Ops as previous, so the
// second sees unchanged content and takes the notifications for the newcomer. If previous weren't
// stored, Ops would look new again and the bell could never win.
TEST(SettleNotifications, OpeningTheBellAfterAScreenClosesTheScreen) {
  PanelState p;
  bool open = false;
  p.current = PanelKind::screen(Screen::Ops);
  panel::settle_notifications(1300, p, open);  // the screen opens alone
  EXPECT_TRUE(p.current.has_value());
  open = true;                                   // the bell, next frame
  panel::settle_notifications(1300, p, open);
  EXPECT_FALSE(p.current.has_value());
  EXPECT_TRUE(open);
}

// ---- titles ---------------------------------------------------------------

TEST(PanelTitle, ByKind) {
  const GameState g = small_game();
  struct Case {
    PanelKind kind;
    std::string want;
  };
  // Ids that match nothing fall back to the bare word for their kind, and a screen payload out of
  // range gives an empty title, so a title can be asked for even after its route or aircraft is
  // gone.
  const std::vector<Case> cases = {
      {PanelKind::screen(Screen::Ops), "Flight Operations"},
      {PanelKind::screen(Screen::Research), "Research & Development"},
      {PanelKind::airport(JNB), "JNB · Johannesburg"},
      {PanelKind::airport(CPT), "CPT · Cape Town"},
      {PanelKind::airport(100000), "Airport"},
      {PanelKind::route(3), "JNB – CPT"},
      {PanelKind::route(9), "Route"},
      {PanelKind::aircraft(4), "ZS-HVA"},
      {PanelKind::aircraft(3), "Aircraft"},  // the route's id, not an aircraft's
      {PanelKind{ui::PanelTag::Screen, 99}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(panel::title(c.kind, g), c.want) << c.want;
}

// Pins the edges of each range: 197 is the last airport index and 198 the first one outside, and
// screen payload 15 is already no screen. Routes and aircraft are looked up by id in the game.
TEST(PanelKindExists, GameIdsAndTables) {
  const GameState g = small_game();
  EXPECT_TRUE(panel::kind_exists(PanelKind::screen(Screen::Settings), g));
  EXPECT_FALSE(panel::kind_exists(PanelKind{ui::PanelTag::Screen, 15}, g));
  EXPECT_TRUE(panel::kind_exists(PanelKind::airport(197), g));
  EXPECT_FALSE(panel::kind_exists(PanelKind::airport(198), g));
  EXPECT_TRUE(panel::kind_exists(PanelKind::route(3), g));
  EXPECT_FALSE(panel::kind_exists(PanelKind::route(4), g));
  EXPECT_TRUE(panel::kind_exists(PanelKind::aircraft(4), g));
  // Cut to 32 bits, this payload would be 4, the id of an aircraft that exists. The whole 64-bit
  // payload has to be compared.
  EXPECT_FALSE(panel::kind_exists(PanelKind{ui::PanelTag::Aircraft, (uint64_t(1) << 32) + 4}, g));
}

// Route, airport and aircraft share payload 3 here, so the scroll id must depend on the tag as
// well as the payload; otherwise one panel would open at the offset another was left at. The id
// must also come out the same on each call, or the offset would be lost between frames.
TEST(PanelBody, EachKindScrollsOnItsOwn) {
  const std::vector<PanelKind> kinds = {PanelKind::screen(Screen::Fleet), PanelKind::screen(Screen::Routes),
                                        PanelKind::route(3), PanelKind::airport(3), PanelKind::aircraft(3)};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(panel::body_scroll_id(kinds[i]), panel::body_scroll_id(kinds[i]));
    for (std::size_t j = i + 1; j < kinds.size(); ++j) {
      EXPECT_NE(panel::body_scroll_id(kinds[i]), panel::body_scroll_id(kinds[j])) << i << " vs " << j;
    }
  }
}

// ---- the sliding panel ----------------------------------------------------

TEST(SidePanel, OpensOnlyWithRoom) {
  struct Case {
    float screen_width;
    float want_taken;
  };
  for (const Case c : std::vector<Case>{{939, 0}, {940, 640}, {1280, 640}}) {
    // A fresh Shell for each width: the first use takes the full width at once, so a single frame
    // is enough and no slide blurs the result.
    Shell s(c.screen_width);
    s.ui.panel.current = PanelKind::screen(Screen::Hq);
    EXPECT_FLOAT_EQ(s.frame(), c.want_taken) << c.screen_width;
    EXPECT_TRUE(s.ui.panel.current.has_value()) << "a lack of room never closes the content";
    EXPECT_EQ(s.ui.panel.shown.has_value(), c.want_taken > 0) << c.screen_width;
  }
}

TEST(SidePanel, WideScreensTakeTheirWidth) {
  Shell s(1200);
  s.ui.panel.current = PanelKind::screen(Screen::Finance);
  EXPECT_FLOAT_EQ(s.frame(), 900);
  EXPECT_FLOAT_EQ(s.ui.panel.shown_width, 900);
}

TEST(SidePanel, ClosingSlidesWithTheOldContentThenClears) {
  Shell s;
  s.ui.panel.current = PanelKind::airport(JNB);
  ASSERT_FLOAT_EQ(s.frame(), 640);  // the first use takes the width at once
  s.ui.panel.current.reset();
  float last = 640;
  int frames = 0;
  // The limit of 100 frames turns a slide that never ends into a failed count below instead of a
  // hang.
  while (s.ui.panel.shown && frames < 100) {
    const float w = s.frame();
    ++frames;
    if (s.ui.panel.shown) {
      EXPECT_EQ(s.ui.panel.shown, PanelKind::airport(JNB));
      EXPECT_FLOAT_EQ(s.ui.panel.shown_width, 640);
      EXPECT_LE(w, last);
      // In the first frame after the reset the panel may still have its full width, because the
      // slide only starts there. From the second frame on it must shrink strictly.
      if (frames > 1) {
        EXPECT_LT(w, last) << "the slide starts in the frame the target changed";
      }
      EXPECT_GE(w, 1.0f);
      last = w;
    } else {
      EXPECT_EQ(w, 0.0f) << "nothing is drawn below one point";
    }
  }
  // 0.2 s at 60 frames a second, counted from the frame that closed it.
  EXPECT_GE(frames, 12);
  // 0.2 s × 60 is 12 frames; the upper bound leaves three more for the starting frame and for
  // rounding.
  EXPECT_LE(frames, 15);
  EXPECT_FALSE(s.ui.panel.shown.has_value());
}

TEST(SidePanel, ReopeningSlidesFromWhereItWas) {
  Shell s;
  s.ui.panel.current = PanelKind::screen(Screen::Hq);
  s.frame();
  s.ui.panel.current.reset();
  // Thirty frames are half a second, well past the 0.2 s slide, so the panel is fully closed
  // before it reopens.
  for (int i = 0; i < 30; ++i) s.frame();
  s.ui.panel.current = PanelKind::screen(Screen::Fleet);
  EXPECT_EQ(s.frame(), 0.0f) << "the slide starts from nothing";
  const float next = s.frame();
  EXPECT_GT(next, 1.0f);
  EXPECT_LT(next, 640.0f);
  EXPECT_EQ(s.ui.panel.shown, PanelKind::screen(Screen::Fleet));
  // Again more than the 12 frames a slide needs, so the next frame must show the full width.
  for (int i = 0; i < 20; ++i) s.frame();
  EXPECT_FLOAT_EQ(s.frame(), 640);
}

// The panel's own draw list, found by the window name the toolkit gives it.
int panel_vertices(tk::Context& ctx) {
  const std::string name = fmt::format("##tw_panel_{:016x}", panel::side_panel_id().value);
  for (ImGuiWindow* w : ctx.imgui->Windows) {
    // ImGui keeps windows of earlier frames in its list, so the frame check is needed to avoid
    // counting a panel that is no longer drawn.
    if (name == w->Name && w->LastFrameActive == ctx.imgui->FrameCount) return w->DrawList->VtxBuffer.Size;
  }
  // No panel was drawn in this frame. Being negative, it also fails the check for more than 0
  // vertices below.
  return -1;
}

TEST(SidePanel, VanishedContentClosesAndSlidesAwayEmpty) {
  struct Case {
    const char* name;
    PanelKind kind;
    void (*vanish)(GameState&);
  };
  const std::vector<Case> cases = {
      {"route closed", PanelKind::route(3), [](GameState& g) { g.routes.clear(); }},
      {"aircraft sold", PanelKind::aircraft(4), [](GameState& g) { g.aircraft.clear(); }},
  };
  for (const Case& c : cases) {
    Shell s;
    s.ui.panel.current = c.kind;
    s.frame();
    // The vertex count with the title drawn, as the measure for the empty panel later.
    const int with_title = panel_vertices(*s.h.ctx);
    c.vanish(s.game);
    // This frame finds the content gone and starts the close; the next one is the first to be
    // narrower, hence the two frames before the width is checked.
    s.frame();
    const float w = s.frame();
    EXPECT_FALSE(s.ui.panel.current.has_value()) << c.name;
    // The kind stays in shown until the slide ends although the game no longer has it, so code
    // drawing from shown must cope with a missing route or aircraft.
    EXPECT_EQ(s.ui.panel.shown, c.kind) << c.name << ": still sliding";
    EXPECT_GT(w, 1.0f) << c.name;
    EXPECT_LT(w, 640.0f) << c.name;
    const int empty = panel_vertices(*s.h.ctx);
    EXPECT_GT(empty, 0) << c.name << ": the frame is drawn";
    EXPECT_LT(empty, with_title) << c.name << ": no title row";
  }
}

TEST(SidePanel, CompactLayoutDrawsNothingHere) {
  Shell s;
  s.ui.panel.current = PanelKind::screen(Screen::Hq);
  s.frame();
  // Switching to the compact layout drops the side panel at once, without a slide, but keeps the
  // current content for the compact window to show.
  s.ui.compact = true;
  EXPECT_EQ(s.frame(), 0.0f);
  EXPECT_FALSE(s.ui.panel.shown.has_value());
  EXPECT_TRUE(s.ui.panel.current.has_value());
}

// ---- close buttons ----------------------------------------------------------

TEST(TitleRow, CloseButtonReportsItsClick) {
  Harness h;
  bool clicked = false;
  tk::Rect row;
  auto body = [&](tk::Ui& ui) {
    // The area ends at x 500 and the button sits at its right end, so the clicks at 485 land on it
    // and those at 150 on the title.
    tk::Ui area = ui.child(tk::Rect::from_xyxy(100, 100, 500, 400), tk::Layout::top_down(tk::Align::Min));
    clicked = panel::title_row(area, "JNB · Johannesburg");
    row = area.min_rect;
  };
  h.frame(body);
  EXPECT_FALSE(clicked);
  EXPECT_GE(row.height(), panel::TITLE_ROW_HEIGHT + 4.0f);
  EXPECT_FLOAT_EQ(row.max.x, 500.0f);
  h.at({485, 113}, true, body);
  EXPECT_FALSE(clicked) << "a press alone is no click";
  h.at({485, 113}, false, body);
  EXPECT_TRUE(clicked);
  h.at({150, 113}, true, body);
  h.at({150, 113}, false, body);
  EXPECT_FALSE(clicked) << "the title is not a button";
}

TEST(SidePanel, CloseButtons) {
  struct Case {
    const char* name;
    PanelKind kind;
    ImVec2 at;  // on the close button
  };
  // The panel spans 640..1280; its content 652..1268 from y 12.
  const std::vector<Case> cases = {
      {"airport title row", PanelKind::airport(JNB), {1253, 26}},
      {"route title row", PanelKind::route(3), {1253, 26}},
      {"screen header", PanelKind::screen(Screen::Hq), {1253, 12 + 13 + 15}},
  };
  for (const Case& c : cases) {
    Shell s;
    s.ui.panel.current = c.kind;
    s.frame();
    // Clicking elsewhere first shows that the later close comes from the button and not from just
    // any click in the panel.
    s.click({700, 300});
    EXPECT_EQ(s.ui.panel.current, c.kind) << c.name << ": a click elsewhere keeps it";
    s.click(c.at);
    EXPECT_FALSE(s.ui.panel.current.has_value()) << c.name;
  }
}

TEST(SidePanel, ScreenFlagIsSetOnlyWhileTheScreenDraws) {
  Shell s;
  s.ui.panel.current = PanelKind::screen(Screen::Hq);
  s.frame();
  EXPECT_FALSE(panel::in_side_panel(*s.h.ctx)) << "removed right after the screen";
  // Sets the flag by hand in the same temporary slot, to show that in_side_panel reads it; the
  // false after a frame then really means that the flag was removed.
  tk::temp_insert(*s.h.ctx, panel::in_side_panel_id(), true);
  EXPECT_TRUE(panel::in_side_panel(*s.h.ctx));
  tk::temp_remove<bool>(*s.h.ctx, panel::in_side_panel_id());
  EXPECT_FALSE(panel::in_side_panel(*s.h.ctx));
}

// ---- compact window ---------------------------------------------------------

TEST(CompactWindow, InsetFromTheCentralArea) {
  // The insets are 4 on the left, 2 at the top, 6 on the right and 66 at the bottom: 1000 - 6 is
  // 994 and 650 - 66 is 584.
  const tk::Rect r = panel::compact_rect(tk::Rect::from_xyxy(0, 70, 1000, 650));
  EXPECT_EQ(r, tk::Rect::from_xyxy(4, 72, 994, 584));
}

TEST(CompactWindow, ScreenUnderATitleRowClosesToTheMap) {
  Shell s(1000, 650);
  s.ui.compact = true;
  s.ui.panel.current = PanelKind::screen(Screen::Hq);
  s.frame();
  s.click({500, 300});
  EXPECT_TRUE(s.ui.panel.current.has_value());
  // Window 4..994 x 2..584; content from x 16 to 982, title row from y 8.
  s.click({967, 23});
  EXPECT_FALSE(s.ui.panel.current.has_value());
}

TEST(CompactWindow, OnlyInTheCompactLayout) {
  Shell s(900, 650);  // too narrow for the side panel too
  s.ui.panel.current = PanelKind::airport(JNB);
  s.frame();
  // Worked out from the window edge: 900 - 6 is 894, the content ends 12 further in at 882, and
  // the button's middle is 15 in from there, at 867.
  s.click({867, 23});  // where the compact window's close button would be
  EXPECT_EQ(s.ui.panel.current, PanelKind::airport(JNB)) << "nothing of the compact window is there";
}

// ---- picture --------------------------------------------------------------------

namespace {

// Draws the kind for a few frames; with closing_frames above 0 the panel is
// then closed and pictured that many frames into its slide. The picture
// shows the panel where it lies, the side panel's or the compact window's,
// and nothing of it elsewhere.
void write_shell_png(PanelKind kind, bool compact, const char* path, uint32_t w, uint32_t h, int closing_frames = 0) {
  Shell s{float(w), float(h)};
  s.h.layer = tk::Layer::Background;
  s.ui.panel.current = kind;
  s.ui.compact = compact;
  ui::app_icon::TextureMap textures;
  tk::FrameOutput out;
  tk::Rect central;
  for (int f = 0; f < 3 + closing_frames; ++f) {
    // Frames 0 to 2 draw the open panel. With closing_frames at 0 the loop ends before f reaches
    // 3, so the panel stays open.
    if (f == 3) s.ui.panel.current.reset();
    out = s.h.frame([&](tk::Ui& root) {
      tk::Context& c = *root.ctx;
      root.painter.rect_filled(root.max_rect, {}, ui::theme::APP_BACKGROUND);
      panel::show(c, s.game, s.ui);
      central = tk::panels::available(c);
      panel::show_compact(c, s.game, s.ui, central);
    });
    // Applied after each frame, not just the last: the picture may use textures that were handed
    // over in an earlier frame.
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  }
  const tk::Rect screen = s.h.screen;
  // The side panel lies in the strip between the end of the central area and the screen's right
  // edge, so its place is read from what the last frame left free, even in the middle of a slide.
  const tk::Rect shown = compact ? panel::compact_rect(central)
                                 : tk::Rect::from_xyxy(central.max.x, screen.min.y, screen.max.x, screen.max.y);
  ASSERT_GT(shown.width(), 100.0f) << path;
  gallery::Shows shows;
  shows.painted.push_back(shown);
  shows.bare.push_back(tk::Rect::from_xyxy(0, 0, shown.min.x - 8, screen.max.y));
  if (compact) shows.bare.push_back(tk::Rect::from_xyxy(0, shown.max.y + 8, screen.max.x, screen.max.y));
  gallery::write_frame(path, w, h, out, textures, shows);
}

}  // namespace

TEST(SidePanelGallery, WritesPanelPngs) {
  write_shell_png(PanelKind::airport(JNB), false, "gallery/side_panel.png", 1280, 720);
  write_shell_png(PanelKind::screen(Screen::Hq), false, "gallery/side_panel_screen.png", 1280, 400);
  write_shell_png(PanelKind::route(3), true, "gallery/compact_panel.png", 1000, 650);
  // Seven frames into a slide of about twelve, so the picture catches the panel partly closed.
  write_shell_png(PanelKind::aircraft(4), false, "gallery/side_panel_sliding.png", 1280, 300, 7);
}
