// The dock: bar layout and label size, highlight, clicks, badges and the
// floating dock's place; pictures of both forms go to gallery/ for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/demo.hpp"
#include "engine/progression.hpp"
#include "engine/unlocks.hpp"
#include "../tk/headless.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/shell/dock.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/panels.hpp"

namespace tk = ui::tk;
namespace dock = ui::dock;
namespace theme = ui::theme;
using engine::design::Feature;
using tk::Color32;
using tk::Rect;
using ui::PanelKind;
using ui::Screen;

namespace {

// ImGui's own convention for a missing mouse, so nothing is hovered.
const ImVec2 AWAY(-FLT_MAX, -FLT_MAX);
// The fills that painted pixels are compared with. Plain and hovered differ by 5, 9 and 12 per
// channel, more than the 2 that near() forgives, so the two can't be mistaken for each other.
constexpr Color32 DOCK_FILL = Color32::from_rgb(15, 31, 61);
constexpr Color32 ACTIVE_FILL = Color32::from_rgb(47, 104, 171);
constexpr Color32 HOVER_FILL = Color32::from_rgb(20, 40, 73);

// One themed context for every test here (theming bakes a dozen fonts),
// with the offscreen copy of its font atlas.
struct Shared {
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  ui::app_icon::TextureMap textures;
  // Runs on from test to test, because the context is shared and its animations need a clock that
  // never steps back.
  double time = 0.0;
};
// Built on first use and kept until the program ends. Hover and animation state therefore carries
// over from one test to the next, which is why some tests settle first.
Shared& shared() {
  static Shared s;
  return s;
}

// Headless frames of one size with a pointer, rasterized on demand.
struct Runner {
  // A new Runner resets only the size and the last output; context, font textures and clock are
  // the shared ones.
  Shared& sh = shared();
  tk::Context& ctx = *sh.ctx;
  float w = 1600, h = 900;
  tk::FrameOutput out;

  template <typename F>
  void frame(ImVec2 pointer, bool down, F&& body) {
    // Every frame advances the clock by a sixtieth of a second and paints the whole screen in the
    // background colour first, so a probe outside the dock has a known value.
    tk::FrameInput in;
    in.screen_rect = Rect::from_xyxy(0, 0, w, h);
    in.time = sh.time;
    in.pointer = pointer;
    in.primary_down = down;
    sh.time += 1.0 / 60.0;
    out = tk::run_frame(ctx, in, [&](tk::Context& c) {
      tk::layer_painter(c, tk::Layer::Background).rect_filled(in.screen_rect, {}, theme::APP_BACKGROUND);
      body(c);
    });
    // Done even for frames that are never rasterized, so the shared texture copy keeps up with the
    // atlas for whichever test draws next.
    ui::app_icon::apply_updates(sh.textures, ui::app_icon::frame_texture_updates(out));
  }
  // Enough frames with the pointer at p for hover animations left by an
  // earlier test to run out.
  template <typename F>
  void settle(ImVec2 p, F&& body) {
    // Twenty frames at 60 per second are a third of a second.
    for (int i = 0; i < 20; ++i) frame(p, false, body);
  }
  // Pointer arrives, presses, lets go.
  template <typename F>
  void click(ImVec2 at, F&& body) {
    // The pointer is still over the spot in the last frame, so pixels taken right after a click
    // show the hovered state; tests that want none add a frame with AWAY.
    frame(at, false, body);
    frame(at, true, body);
    frame(at, false, body);
  }
  // Rasterizes the output of the last frame, so at least one frame must have run. The result is
  // rows of four bytes per pixel.
  std::vector<uint8_t> pixels() const {
    return ui::app_icon::rasterize_frame(uint32_t(w), uint32_t(h), *out.draw_data, sh.textures);
  }
};

// Fractions of a point are cut off and alpha is dropped. In a picture 1600 wide, point 10, 2 is
// pixel 3210 and starts at byte 12840. The point must lie inside the picture, as nothing checks it
// here.
Color32 pixel_at(const std::vector<uint8_t>& rgba, float w, ImVec2 p) {
  const std::size_t i = (std::size_t(p.y) * std::size_t(w) + std::size_t(p.x)) * 4;
  return Color32::from_rgb(rgba[i], rgba[i + 1], rgba[i + 2]);
}

// Allows 2 steps per channel for rounding in blending and rasterizing.
bool near(Color32 a, Color32 b) {
  return std::abs(int(a.r) - int(b.r)) <= 2 && std::abs(int(a.g) - int(b.g)) <= 2 && std::abs(int(a.b) - int(b.b)) <= 2;
}

// Writes decimal channels, such as "15,31,61", for readable failure messages.
std::string hex(Color32 c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// The bar's content region as the docked panel hands it over: the bottom 58
// points less 8 left and right and 4 top and bottom.
Rect bar_inner(float w, float h) { return Rect::from_xyxy(8, h - 54, w - 8, h - 4); }

// Finds a cell from the dock's own width and lead functions. At 1600 points the inner width is
// 1584, a button 110 and the lead 77, so cell 0 begins at 8 + 77 = 85 and cell 1 at 195.
Rect bar_cell(float w, float h, std::size_t index) {
  const Rect inner = bar_inner(w, h);
  const float bw = dock::button_width(inner.width());
  const float x = inner.min.x + dock::bar_lead(inner.width()) + float(index) * bw;
  return Rect::from_xyxy(x, inner.min.y, x + bw, inner.max.y);
}

// The bar drawn the way show_bar draws it, without taking a panel.
void draw_bar(tk::Context& c, ui::UiState& state, float w, float h) {
  // The root is the inner region, but the fill below covers the full strip of 58 points. It is
  // painted before the contents so that buttons and badges lie on top.
  tk::Ui root = tk::root_ui(c, tk::Id::make("bar_test"), bar_inner(w, h), tk::layer_painter(c, tk::Layer::Foreground));
  root.painter.rect_filled(Rect::from_xyxy(0, h - 58, w, h), {}, DOCK_FILL);
  dock::bar_contents(root, state);
}

// Buttons fill row by row from the top left. With 7 columns, index 9 is column 2 of row 1, both
// counted from zero.
Rect floating_button(const Rect& central, std::size_t index) {
  const Rect f = dock::floating_rect(central);
  const std::size_t cols = dock::floating_grid(central.width(), central.height()).columns;
  const float step = dock::FLOAT_BUTTON + dock::FLOAT_GAP;
  const float x = f.min.x + dock::FLOAT_MARGIN_X + float(index % cols) * step;
  const float y = f.min.y + dock::FLOAT_MARGIN_Y + float(index / cols) * step;
  return Rect::from_min_size({x, y}, {dock::FLOAT_BUTTON, dock::FLOAT_BUTTON});
}

// A screen without a dock button yields the size of the list, which as a cell index would lie past
// the last button. Callers that aim at cells pass dock screens.
std::size_t dock_index(Screen s) {
  const auto all = ui::dock_screens();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == s) return i;
  return all.size();
}

// Built once and handed out as const; tests that change the game take a copy.
const engine::state::GameState& demo() {
  static const engine::state::GameState g = engine::setup::demo_game();
  return g;
}

// A gate opened by the level alone.
engine::design::UnlockRule rule_at(uint32_t level) {
  engine::design::UnlockRule r;
  r.level = level;
  return r;
}

engine::daily::DailyTask task(engine::design::TaskKind kind, uint64_t target, uint64_t progress, bool claimed) {
  engine::daily::DailyTask t;
  t.kind = kind;
  t.target = target;
  t.progress = progress;
  t.claimed = claimed;
  return t;
}

}  // namespace

// ---- bar layout -------------------------------------------------------------

// The row of buttons spans the bar's inner width with equal room at both
// ends (centred), buttons never wider than the cap nor below zero, and a
// wider bar never gives narrower buttons.
TEST(DockBar, TheRowIsCentredAndItsButtonsGrowToTheirCap) {
  // Works because the inner widths in the loop are listed in ascending order, so each button width
  // can be held against the one before.
  float last_width = 0.0f;
  for (const float inner : {-20.0f, 0.0f, 1.0f, 500.0f, 1083.0f, 1084.0f, 1429.0f, 1430.0f, 1431.0f, 1584.0f, 2400.0f}) {
    SCOPED_TRACE(inner);
    const float w = dock::button_width(inner);
    const float lead = dock::bar_lead(inner);
    EXPECT_GE(w, 0.0f);
    EXPECT_LE(w, dock::MAX_BUTTON_WIDTH);
    EXPECT_GE(lead, 0.0f);
    // Both leads and all the buttons add up to the inner width: for 1584 that is 2 * 77 + 13 *
    // 110. A negative width counts as zero.
    EXPECT_NEAR(2.0f * lead + float(ui::DOCK_SCREEN_COUNT) * w, std::max(inner, 0.0f), 1e-3f);
    EXPECT_GE(w, last_width);
    last_width = w;
    // Room to spare goes to the ends only once the buttons are as wide as they get.
    if (lead > 0.0f) {
      EXPECT_FLOAT_EQ(w, dock::MAX_BUTTON_WIDTH);
    }
  }
}

TEST(DockBar, ClicksLandOnTheButtonsWhereTheLayoutPutsThem) {
  // A click at each computed cell centre opens that screen; the lead space
  // before the first button and after the last is no button.
  for (const float w : {1600.0f, 1100.0f}) {
    // The two widths cover both layouts. 1600 leaves capped buttons with a lead, while 1100 has
    // 1084 inside, which gives about 83.4 per button and no lead.
    for (const Screen s : {Screen::Hq, Screen::Market, Screen::Settings}) {
      Runner r;
      r.w = w;
      ui::UiState state;
      r.click(bar_cell(w, r.h, dock_index(s)).center(), [&](tk::Context& c) { draw_bar(c, state, w, r.h); });
      EXPECT_EQ(state.panel.current, PanelKind::screen(s)) << w << " " << ui::screen_key(s);
    }
  }
  Runner r;
  ui::UiState state;
  // At 1600 points the first button begins at 85 and the last ends at 1515. The clicks at 78 and
  // 1522 fall 7 points outside them.
  r.click({8 + 70, r.h - 29}, [&](tk::Context& c) { draw_bar(c, state, r.w, r.h); });
  r.click({r.w - 8 - 70, r.h - 29}, [&](tk::Context& c) { draw_bar(c, state, r.w, r.h); });
  // One state serves both clicks. Had either hit an end button, a panel would be open now, because
  // two different buttons can't cancel each other out.
  EXPECT_FALSE(state.panel.current.has_value());
}

TEST(DockBar, LabelSizeIsTheLargestAtWhichTheWidestLabelFits) {
  tk::Context* ctx = shared().ctx.get();
  std::vector<float> widest;
  for (const float size : dock::LABEL_SIZES) {
    // For each size, the width of the widest label of all dock screens; these are the values from
    // which the thresholds below are built.
    float m = 0;
    for (const Screen s : ui::dock_screens()) m = std::max(m, dock::label_size(*ctx, s, size));
    widest.push_back(m);
  }
  // The widest label grows with the size (advances are whole points, so
  // neighbouring sizes may tie) and is one of the long ones.
  for (std::size_t i = 1; i < widest.size(); ++i) EXPECT_LE(widest[i], widest[i - 1]);
  // LABEL_SIZES runs from large to small, so front() belongs to the largest size. Ties are allowed
  // between neighbours but not over the whole range.
  EXPECT_LT(widest.back(), widest.front());
  EXPECT_LT(dock::label_size(*ctx, Screen::Hq, 12), dock::label_size(*ctx, Screen::Achievements, 12));
  EXPECT_GT(dock::label_size(*ctx, Screen::Hq, 12), 0.0f);

  // 110 is the widest a button gets and still takes size 12. At 10 points only 6 remain for the
  // text, so no listed size fits and the fallback is used.
  EXPECT_FLOAT_EQ(dock::choose_label_size(*ctx, 110), 12.0f);
  EXPECT_FLOAT_EQ(dock::choose_label_size(*ctx, 10), dock::LABEL_SIZE_FALLBACK);
  // The first size whose widest label is strictly narrower than width - 4,
  // around each threshold.
  for (std::size_t i = 0; i < widest.size(); ++i) {
    // Each threshold is tried from both sides: after the 4 points are taken off, the room is 0.01
    // less or 0.01 more than the widest label.
    for (const float width : {widest[i] + 3.99f, widest[i] + 4.01f}) {
      float want = dock::LABEL_SIZE_FALLBACK;
      // Works out the expected size on its own. It stops at the first fit, so where two sizes tie
      // in width the larger one wins.
      for (std::size_t j = 0; j < widest.size(); ++j) {
        if (widest[j] < width - 4.0f) {
          want = dock::LABEL_SIZES[j];
          break;
        }
      }
      EXPECT_FLOAT_EQ(dock::choose_label_size(*ctx, width), want) << width;
    }
  }
}

TEST(DockBar, DockLabelsOfEveryScreen) {
  const std::vector<std::pair<Screen, std::string_view>> cases = {
      {Screen::Hq, "HQ"},         {Screen::Map, "Map"},         {Screen::Ops, "Operations"},
      {Screen::DailyTasks, "Daily tasks"}, {Screen::Settings, "Settings"}, {Screen::Setup, "New game"},
      {Screen::Achievements, "Achievements"},
  };
  // The list includes screens without a dock button, such as Map, since labels don't depend on a
  // place in the dock.
  for (const auto& [s, label] : cases) EXPECT_EQ(dock::dock_label(s), label);
  for (const Screen s : ui::dock_screens()) EXPECT_FALSE(dock::dock_label(s).empty());
}

// ---- highlight ----------------------------------------------------------------

TEST(DockHighlight, ActiveScreenFollowsThePanelContent) {
  // The two docks differ on purpose in what they light: the bar also marks the list screen to
  // which an airport, route or aircraft belongs, the floating dock marks screens only.
  struct Case {
    std::optional<PanelKind> current;
    std::optional<Screen> bar;
    std::optional<Screen> floating;
  };
  // The stray payload 99 matches no screen and must give an empty result in both functions, not a
  // screen value cast from it.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt},
      {PanelKind::screen(Screen::Finance), Screen::Finance, Screen::Finance},
      {PanelKind::screen(Screen::Map), Screen::Map, Screen::Map},  // no dock button: nothing lights
      {PanelKind::airport(5), Screen::Airports, std::nullopt},
      {PanelKind::route(3), Screen::Routes, std::nullopt},
      {PanelKind::aircraft(7), Screen::Fleet, std::nullopt},
      {PanelKind{ui::PanelTag::Screen, 99}, std::nullopt, std::nullopt},  // a stray payload
  };
  for (const Case& c : cases) {
    ui::PanelState p;
    p.current = c.current;
    EXPECT_EQ(dock::active_screen(p), c.bar);
    EXPECT_EQ(dock::floating_active_screen(p), c.floating);
  }
}

TEST(DockHighlight, BarPaintsTheActiveCellAndTheHoveredOne) {
  struct Case {
    std::optional<PanelKind> current;
    std::optional<Screen> lit;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {PanelKind::screen(Screen::Staff), Screen::Staff},
      {PanelKind::airport(2), Screen::Airports},
      {PanelKind::route(4), Screen::Routes},
      {PanelKind::aircraft(1), Screen::Fleet},
  };
  for (const Case& c : cases) {
    Runner r;
    ui::UiState state;
    state.panel.current = c.current;
    // Hover Settings, which is never the active one here.
    const Rect hovered = bar_cell(r.w, r.h, dock_index(Screen::Settings));
    // Draws the bar once with the pointer off it, so that whatever an earlier test left hovered is
    // released before Settings is hovered.
    r.frame(AWAY, false, [&](tk::Context& ctx) { draw_bar(ctx, state, r.w, r.h); });
    r.frame(hovered.center(), false, [&](tk::Context& ctx) { draw_bar(ctx, state, r.w, r.h); });
    EXPECT_EQ(tk::cursor_icon(r.ctx), tk::CursorIcon::PointingHand);
    // Taken after a single hovered frame without settling, so the bar has to show its hover fill
    // at once.
    const auto px = r.pixels();
    for (const Screen s : ui::dock_screens()) {
      const Rect cell = bar_cell(r.w, r.h, dock_index(s));
      // Near the cell's left edge at half height, away from the centred icon and label, so the
      // pixel is plain fill.
      const Color32 body = pixel_at(px, r.w, {cell.min.x + 4, cell.center().y});
      // Two points above the cell's bottom, where only the active cell has its orange stripe; on
      // other cells the same spot shows their fill.
      const Color32 stripe = pixel_at(px, r.w, {cell.center().x + 30, cell.max.y - 2});
      // Active comes before hovered and hovered before plain. An empty lit equals no screen, so in
      // the first case no cell is expected to be active.
      const Color32 want = c.lit == s ? ACTIVE_FILL : s == Screen::Settings ? HOVER_FILL : DOCK_FILL;
      EXPECT_TRUE(near(body, want)) << ui::screen_key(s) << " body " << hex(body);
      EXPECT_TRUE(near(stripe, c.lit == s ? theme::ACCENT_ORANGE : s == Screen::Settings ? HOVER_FILL : DOCK_FILL))
          << ui::screen_key(s) << " stripe " << hex(stripe);
    }
  }
}

TEST(DockHighlight, FloatingDockLightsOnlyTheScreenItself) {
  const Rect central = Rect::from_xyxy(0, 74, 1000, 700);
  // Returns the whole picture for one panel content. The pictures are compared byte for byte, so
  // every one must start from the same rest state; settle() lets animations left in the shared
  // context run out.
  auto picture = [&](std::optional<PanelKind> current) {
    Runner r;
    r.w = 1000;
    r.h = 700;
    ui::UiState state;
    state.panel.current = current;
    r.settle(AWAY, [&](tk::Context& c) { dock::show(c, state, central); });
    return r.pixels();
  };
  // The dock with nothing open is the baseline for all comparisons below.
  const auto none = picture(std::nullopt);
  // An airport, route or aircraft in the panel lights nothing.
  EXPECT_EQ(picture(PanelKind::route(3)), none);
  EXPECT_EQ(picture(PanelKind::aircraft(3)), none);
  EXPECT_EQ(picture(PanelKind::airport(3)), none);
  // The Fleet screen lights the Fleet button only.
  const auto fleet = picture(PanelKind::screen(Screen::Fleet));
  const Rect fb = floating_button(central, dock_index(Screen::Fleet));
  const Rect hb = floating_button(central, dock_index(Screen::Hq));
  // Both probes sit at the same place within their button, 10 in from the left and 12 below the
  // middle, so they differ only by whether that button is lit.
  const ImVec2 probe_f(fb.min.x + 10, fb.center().y + 12), probe_h(hb.min.x + 10, hb.center().y + 12);
  // Compared as text so that a failure prints the channel values.
  EXPECT_NE(hex(pixel_at(fleet, 1000, probe_f)), hex(pixel_at(none, 1000, probe_f)));
  EXPECT_EQ(hex(pixel_at(fleet, 1000, probe_h)), hex(pixel_at(none, 1000, probe_h)));
}

// ---- clicks -------------------------------------------------------------------

TEST(DockClick, ToggleOpensReplacesAndCloses) {
  struct Case {
    std::optional<PanelKind> before;
    Screen clicked;
    std::optional<PanelKind> after;
  };
  // Only a click on the very screen that is open closes the panel. An aircraft lights Fleet in the
  // bar, yet clicking Fleet replaces it, so the toggle must go by the panel content and not by the
  // highlight.
  const std::vector<Case> cases = {
      {std::nullopt, Screen::Fleet, PanelKind::screen(Screen::Fleet)},
      {PanelKind::screen(Screen::Fleet), Screen::Fleet, std::nullopt},
      {PanelKind::aircraft(3), Screen::Fleet, PanelKind::screen(Screen::Fleet)},  // the aircraft gives way
      {PanelKind::route(2), Screen::Routes, PanelKind::screen(Screen::Routes)},
      {PanelKind::screen(Screen::Finance), Screen::Hq, PanelKind::screen(Screen::Hq)},
      {PanelKind::screen(Screen::DailyTasks), Screen::DailyTasks, std::nullopt},
  };
  const Rect central = Rect::from_xyxy(0, 74, 1000, 700);
  for (const Case& c : cases) {
    {
      Runner r;
      ui::UiState state;
      state.panel.current = c.before;
      r.click(bar_cell(r.w, r.h, dock_index(c.clicked)).center(),
              [&](tk::Context& ctx) { draw_bar(ctx, state, r.w, r.h); });
      EXPECT_EQ(state.panel.current, c.after) << "bar " << ui::screen_key(c.clicked);
      // The click changes the panel directly and must not leave a navigation request behind as
      // well.
      EXPECT_FALSE(state.nav_request.has_value());
    }
    {
      Runner r;
      r.w = 1000;
      r.h = 700;
      ui::UiState state;
      state.panel.current = c.before;
      // Draws the floating dock once before the pointer arrives, so the click goes to a dock that
      // is already in place.
      r.frame(AWAY, false, [&](tk::Context& ctx) { dock::show(ctx, state, central); });
      r.click(floating_button(central, dock_index(c.clicked)).center(),
              [&](tk::Context& ctx) { dock::show(ctx, state, central); });
      EXPECT_EQ(state.panel.current, c.after) << "floating " << ui::screen_key(c.clicked);
      EXPECT_FALSE(state.nav_request.has_value());
    }
  }
}

TEST(DockClick, FleetTwiceAfterAnAircraftClosesThePanel) {
  Runner r;
  ui::UiState state;
  state.panel.current = PanelKind::aircraft(11);
  const ImVec2 at = bar_cell(r.w, r.h, dock_index(Screen::Fleet)).center();
  auto body = [&](tk::Context& c) { draw_bar(c, state, r.w, r.h); };
  // Fleet is already lit in the bar at this point, but what is open is an aircraft, so the first
  // click opens the list and only the second one closes it.
  r.click(at, body);
  EXPECT_EQ(state.panel.current, PanelKind::screen(Screen::Fleet));
  r.click(at, body);
  EXPECT_FALSE(state.panel.current.has_value());
}

// ---- floating dock place ------------------------------------------------------

// Over an area wide enough for one row, the floating dock stands about the
// area's centre (by less than a button's gap), clear of its edges and above
// its bottom, its frame round all thirteen buttons, which never overlap; it
// moves with the area.
TEST(DockFloating, CentredOverTheCentralAreaAroundItsButtons) {
  // The width 694 is the narrowest that still takes one row: a dock 686 wide plus 4 clear at each
  // side.
  for (const Rect central : {Rect::from_xyxy(0, 74, 1000, 700), Rect::from_xyxy(200, 74, 1000, 700),
                             Rect::from_xyxy(0, 0, 694, 800), Rect::from_xyxy(0, 74, 1600, 960)}) {
    SCOPED_TRACE(central.width());
    const Rect f = dock::floating_rect(central);
    EXPECT_GE(f.min.x, central.min.x + 4.0f);
    EXPECT_LE(f.max.x, central.max.x - 4.0f);
    EXPECT_LE(std::abs(f.center().x - central.center().x), dock::FLOAT_GAP);
    EXPECT_GT(f.min.y, central.min.y);
    EXPECT_LT(f.max.y, central.max.y);
    for (std::size_t i = 0; i < ui::DOCK_SCREEN_COUNT; ++i) {
      const Rect b = floating_button(central, i);
      EXPECT_TRUE(f.contains_rect(b)) << i;
      // With j below i each pair of buttons is tested once.
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(b.intersects(floating_button(central, j))) << i << " " << j;
    }
  }
  const Rect area = Rect::from_xyxy(0, 74, 1000, 700);
  const Rect moved = area.translate({200.0f, 30.0f});
  // The area keeps its size, so the grid stays the same and the dock must shift by exactly the
  // same offset.
  EXPECT_FLOAT_EQ(dock::floating_rect(moved).min.x - dock::floating_rect(area).min.x, 200.0f);
  EXPECT_FLOAT_EQ(dock::floating_rect(moved).min.y - dock::floating_rect(area).min.y, 30.0f);
}

TEST(DockFloating, NarrowAreasTakeEvenRowsThatStayInside) {
  struct Case {
    float width;
    std::size_t columns, rows;
  };
  // Narrower than one row of 13 (694 points with 4 clear at each side):
  // as few rows as fit, evenly filled, growing upward from the same bottom.
  const std::vector<Case> cases = {{1600, 13, 1}, {694, 13, 1}, {693, 7, 2}, {600, 7, 2}, {400, 7, 2},
                                   {320, 5, 3},   {200, 3, 5},  {60, 1, 13}, {10, 1, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // 826 is the height of the area used below, from 74 to 900, so the grid checked here is the
    // one that floating_rect and floating_button work with.
    const dock::FloatingGrid g = dock::floating_grid(c.width, 826);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    const Rect central = Rect::from_xyxy(0, 74, c.width, 900);
    const Rect f = dock::floating_rect(central);
    // The bottom edge stays 8 above the area's bottom whatever the number of rows, so added rows
    // can only grow upward.
    EXPECT_FLOAT_EQ(f.max.y, 900 - 8);
    // The areas 60 and 10 wide are left out of the check for side clearance. A single column is
    // the least the grid gives, so there it is only checked that the frame still holds its
    // buttons.
    if (c.width >= 70) {
      EXPECT_GE(f.min.x, 4.0f);
      EXPECT_LE(f.max.x, c.width - 4.0f);
    }
    for (std::size_t i = 0; i < 13; ++i) EXPECT_TRUE(f.contains(floating_button(central, i).center())) << i;
  }
  // A short area holds fewer rows: the dock stays below its top and grows
  // sideways instead.
  const Rect low = Rect::from_xyxy(0, 74, 320, 240);
  // The table above gives 5 columns in 3 rows for this width of 320. With a height of only 166 the
  // limit on rows wins, and 13 buttons in 2 rows need 7 columns. The sides aren't checked, as 7
  // columns are more than this width would otherwise take.
  const dock::FloatingGrid g = dock::floating_grid(low.width(), low.height());
  EXPECT_EQ(g.rows, 2u);
  EXPECT_EQ(g.columns, 7u);
  EXPECT_GE(dock::floating_rect(low).min.y, low.min.y + 4.0f);
}

// ---- badges -------------------------------------------------------------------

TEST(DockBadges, FirstFrameStoresTheLockedFeaturesWithoutBadges) {
  engine::state::GameState g = demo();
  // Finished daily tasks would add a badge text of their own, so the tests about features start
  // with none.
  g.daily.tasks.clear();
  ui::UiState state;
  // With no earlier set to compare against, the first call can only record what is locked.
  // Otherwise each feature already open would count as new.
  ui::update_dock_badges(g, state);
  ASSERT_TRUE(state.prev_locked.has_value());
  EXPECT_EQ(*state.prev_locked, g.locked_features());
  EXPECT_TRUE(state.dock_badges.empty());
  EXPECT_TRUE(state.badge_texts.empty());
}

TEST(DockBadges, NewlyUnlockedFeaturesBadgeTheirScreen) {
  // Maps each feature to the key of the screen that gets the badge; those with an empty optional
  // must unlock without leaving one.
  const std::vector<std::pair<Feature, std::optional<std::string>>> cases = {
      {Feature::International, "routes"}, {Feature::ForeignAirportSize1, "routes"},
      {Feature::ForeignAirportSize5, "routes"}, {Feature::WeeklySchedules, "ops"},
      {Feature::MultiRotations, "ops"},      {Feature::Leasing, "fleet"},
      {Feature::CustomCabin, "fleet"},       {Feature::Wifi, "fleet"},
      {Feature::Cargo, "fleet"},             {Feature::BuySlots, "airports"},
      {Feature::Speed4x, std::nullopt},      {Feature::Speed8x, std::nullopt},
      {Feature::TimeSkip, std::nullopt},
  };
  for (const auto& [feature, key] : cases) {
    engine::state::GameState g = demo();
    g.daily.tasks.clear();
    // The feature is gated at level 99 for the first call and at level 1 for the second. The badge
    // comes from the difference between the two calls, so the order of rule change and update
    // matters.
    g.design.unlocks[feature] = rule_at(99);
    ui::UiState state;
    ui::update_dock_badges(g, state);
    g.design.unlocks[feature] = rule_at(1);
    ui::update_dock_badges(g, state);
    const std::set<std::string> want = key ? std::set<std::string>{*key} : std::set<std::string>{};
    EXPECT_EQ(state.dock_badges, want) << engine::design::feature_name(feature);
    EXPECT_EQ(state.badge_texts.size(), want.size());
    if (key) {
      // An empty text marks a plain dot, in contrast to the number on the daily tasks.
      EXPECT_EQ(state.badge_texts.at(*key), "");
    }
    // The badge stays on later frames.
    ui::update_dock_badges(g, state);
    EXPECT_EQ(state.dock_badges, want);
  }
}

TEST(DockBadges, ReachingTheLevelForInternationalFlightsBadgesRoutesUntilOpened) {
  engine::state::GameState g = demo();
  g.daily.tasks.clear();
  const uint32_t needed = g.design.rule(Feature::International).level;
  ASSERT_FALSE(g.is_unlocked(Feature::International));
  ui::UiState state;
  ui::update_dock_badges(g, state);
  // Adds just the experience missing to the threshold of the needed level, so the gate opens
  // through play and not through a changed rule.
  g.add_xp(engine::progression::level_threshold(needed) - g.airline.xp);
  ASSERT_TRUE(g.is_unlocked(Feature::International));
  ui::update_dock_badges(g, state);
  EXPECT_TRUE(state.dock_badges.contains("routes"));

  // A route in the panel clears nothing; the Routes screen does, for good.
  state.panel.current = PanelKind::route(1);
  ui::update_dock_badges(g, state);
  EXPECT_TRUE(state.dock_badges.contains("routes"));
  state.panel.current = PanelKind::screen(Screen::Routes);
  ui::update_dock_badges(g, state);
  EXPECT_FALSE(state.dock_badges.contains("routes"));
  EXPECT_FALSE(state.badge_texts.contains("routes"));
  state.panel.current.reset();
  // The badge must not return once the panel is closed: the feature has left the stored locked set
  // and is no longer new.
  ui::update_dock_badges(g, state);
  EXPECT_FALSE(state.dock_badges.contains("routes"));
}

TEST(DockBadges, AnInstalledGameStartsWithoutBadgesForWhatItHasOpen) {
  // The old game had everything gated; the loaded one has much open.
  engine::state::GameState old = demo();
  old.daily.tasks.clear();
  for (const Feature f : engine::unlocks::ALL_FEATURES) old.design.unlocks[f] = rule_at(99);
  ui::UiState state;
  ui::update_dock_badges(old, state);
  // A leftover badge from the old game, which the reset has to remove too.
  state.dock_badges.insert("fleet");
  engine::state::GameState loaded = demo();
  loaded.daily.tasks.clear();
  // Without this step the next update would compare the loaded game with the old game's locked
  // set, where everything was gated, and badge each open feature that has a dock screen.
  state.reset_for_game(loaded);
  ui::update_dock_badges(loaded, state);
  EXPECT_TRUE(state.dock_badges.empty());
  EXPECT_TRUE(state.badge_texts.empty());
}

TEST(DockBadges, DailyTaskBadgeCountsFinishedUnclaimedTasks) {
  using engine::design::TaskKind;
  struct Case {
    std::vector<engine::daily::DailyTask> tasks;
    std::optional<std::string> text;
  };
  // In the third case 5 of 5 and 250 of 100 count; the claimed task and the one at 0 of 2 do not,
  // hence "2". A cargo target of 3 tonnes needs 3000 kilograms, so 2999 is unfinished and a bare 3
  // is far from it.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{task(TaskKind::FlyFlights, 5, 4, false)}, std::nullopt},
      {{task(TaskKind::FlyFlights, 5, 5, false), task(TaskKind::CarryPax, 100, 250, false),
        task(TaskKind::NewRoute, 1, 1, true), task(TaskKind::LongHaul, 2, 0, false)},
       "2"},
      // Cargo counts kilograms against tonnes.
      {{task(TaskKind::CargoTonnes, 3, 2999, false)}, std::nullopt},
      {{task(TaskKind::CargoTonnes, 3, 3000, false)}, "1"},
      {{task(TaskKind::CargoTonnes, 3, 3, false)}, std::nullopt},
      {std::vector<engine::daily::DailyTask>(12, task(TaskKind::FlyFlights, 1, 1, false)), "12"},
  };
  // Each case runs with no panel and with the daily tasks screen open, since opening that screen
  // must not clear the count as it would clear a feature badge.
  for (const std::optional<PanelKind> open : {std::optional<PanelKind>{}, std::optional(PanelKind::screen(Screen::DailyTasks))}) {
    for (const Case& c : cases) {
      engine::state::GameState g = demo();
      g.daily.tasks = c.tasks;
      ui::UiState state;
      state.panel.current = open;
      ui::update_dock_badges(g, state);
      if (c.text) {
        ASSERT_TRUE(state.badge_texts.contains("dailytasks"));
        EXPECT_EQ(state.badge_texts.at("dailytasks"), *c.text);
      } else {
        EXPECT_FALSE(state.badge_texts.contains("dailytasks"));
      }
      EXPECT_TRUE(state.dock_badges.empty());  // the count is no feature badge
    }
  }
}

TEST(DockBadges, FeatureMapsToItsDockScreen) {
  for (const Feature f : engine::unlocks::ALL_FEATURES) {
    // Features without a screen are skipped; a badge on a screen outside the dock would never be
    // seen.
    if (const auto s = ui::feature_screen(f)) {
      EXPECT_TRUE(ui::screen_in_dock(*s)) << engine::design::feature_name(f);
    }
  }
}

TEST(DockBadges, BadgesArePaintedOnBothForms) {
  ui::UiState state;
  // Only the texts are filled in, not dock_badges, so this also shows that both docks paint from
  // badge_texts alone.
  state.badge_texts = {{"routes", ""}, {"dailytasks", "2"}};
  {
    Runner r;
    r.frame(AWAY, false, [&](tk::Context& c) { draw_bar(c, state, r.w, r.h); });
    const auto px = r.pixels();
    for (const Screen s : {Screen::Routes, Screen::DailyTasks, Screen::Fleet}) {
      const ImVec2 c = bar_cell(r.w, r.h, dock_index(s)).center();
      const Color32 dot = pixel_at(px, r.w, {c.x + 14 - 5, c.y - 16});
      // Compares two truth values, so it fails both when a badge is missing and when Fleet, which
      // has none, shows one.
      EXPECT_EQ(near(dot, theme::ACCENT_ORANGE), s != Screen::Fleet) << ui::screen_key(s) << " " << hex(dot);
    }
  }
  {
    const Rect central = Rect::from_xyxy(0, 74, 1000, 700);
    Runner r;
    r.w = 1000;
    r.h = 700;
    r.settle(AWAY, [&](tk::Context& c) { dock::show(c, state, central); });
    const auto px = r.pixels();
    for (const Screen s : {Screen::Routes, Screen::DailyTasks, Screen::Fleet}) {
      const Rect b = floating_button(central, dock_index(s));
      // The floating dock puts its badge at the button's top right corner, so the probe counts
      // from there and not from the centre.
      const Color32 dot = pixel_at(px, r.w, {b.max.x - 6 - 5, b.min.y + 6});
      EXPECT_EQ(near(dot, theme::ACCENT_ORANGE), s != Screen::Fleet) << ui::screen_key(s) << " " << hex(dot);
    }
  }
}

// ---- the docked bar and the pictures ------------------------------------------

TEST(DockBar, ShowBarTakesTheBottomStripAndCentresItsButtons) {
  Runner r;
  ui::UiState state;
  Rect left;
  auto body = [&](tk::Context& c) {
    dock::show_bar(c, state);
    // Asked after the bar within the same frame, so it is the space that the bar leaves to later
    // panels.
    left = tk::panels::available(c);
  };
  // 1600 wide: W = 1584, buttons 110 wide, the first 77 from the inner left edge.
  r.click({8 + 77 + 55, r.h - 29}, body);
  EXPECT_FLOAT_EQ(left.max.y, r.h - dock::BAR_HEIGHT);
  EXPECT_FLOAT_EQ(left.min.y, 0.0f);
  EXPECT_EQ(state.panel.current, PanelKind::screen(Screen::Hq));
  // Moves the pointer off the bar so that the pixels below show the active fill without any hover.
  r.frame(AWAY, false, body);
  const auto px = r.pixels();
  // The first two probes lie 4 points on either side of the first button's left edge at 85, which
  // pins the edge to the computed lead.
  EXPECT_TRUE(near(pixel_at(px, r.w, {8 + 77 + 4, r.h - 29}), ACTIVE_FILL));
  EXPECT_TRUE(near(pixel_at(px, r.w, {8 + 77 - 4, r.h - 29}), DOCK_FILL));  // the lead space
  EXPECT_TRUE(near(pixel_at(px, r.w, {4, r.h - 29}), DOCK_FILL));
  EXPECT_TRUE(near(pixel_at(px, r.w, {4, r.h - 58}), theme::PANEL_BORDER));  // the border's top row
  // One row above the border the background must still show, so the bar is exactly 58 points high.
  EXPECT_TRUE(near(pixel_at(px, r.w, {4, r.h - 59}), theme::APP_BACKGROUND));
}

TEST(DockGallery, BarAndFloatingDock) {
  ui::UiState state;
  state.badge_texts = {{"routes", ""}, {"fleet", ""}, {"dailytasks", "2"}};
  {
    // The bottom of a 1600-point window: Finance open, Stats hovered.
    Runner r;
    // Only the bottom of the window is of interest, so the frame is kept low to make a small
    // picture.
    r.h = 160;
    state.panel.current = PanelKind::screen(Screen::Finance);
    const ImVec2 hover = bar_cell(r.w, r.h, dock_index(Screen::Stats)).center();
    r.settle(hover, [&](tk::Context& c) { dock::show_bar(c, state); });
    // Pending fonts would mean a picture with glyphs still missing.
    EXPECT_FALSE(r.out.fonts_pending);
    const auto px = r.pixels();
    const auto saved = ui::png::save_png("gallery/dock_bar.png", ui::ColorImage::from_rgba(uint32_t(r.w), uint32_t(r.h), px));
    ASSERT_TRUE(saved) << saved.error();
  }
  {
    // A 1000-point central area under a top bar stand-in, over a grid that
    // shows through the dock; the Fleet screen open, Research hovered.
    Runner r;
    r.w = 1000;
    r.h = 700;
    const Rect central = Rect::from_xyxy(0, 74, 1000, 700);
    // The same state goes on to the second picture; only the open panel is replaced and the badges
    // stay.
    state.panel.current = PanelKind::screen(Screen::Fleet);
    const ImVec2 hover = floating_button(central, dock_index(Screen::Research)).center();
    r.settle(hover, [&](tk::Context& c) {
      const tk::Painter bg = tk::layer_painter(c, tk::Layer::Background);
      bg.rect_filled(Rect::from_xyxy(0, 0, 1000, 74), {}, DOCK_FILL);
      for (float x = 0; x < 1000; x += 40) bg.line_segment({x, 74}, {x, 700}, {1, Color32::from_rgb(30, 60, 100)});
      for (float y = 74; y < 700; y += 40) bg.line_segment({0, y}, {1000, y}, {1, Color32::from_rgb(30, 60, 100)});
      dock::show(c, state, central);
    });
    EXPECT_FALSE(r.out.fonts_pending);
    const auto px = r.pixels();
    const auto saved = ui::png::save_png("gallery/dock_floating.png", ui::ColorImage::from_rgba(1000, 700, px));
    ASSERT_TRUE(saved) << saved.error();
  }
}
