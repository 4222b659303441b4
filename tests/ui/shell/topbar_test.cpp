/*
 * Draws the top bar in headless frames at many window widths and checks where its pieces land,
 * what its read-outs say and what its clicks ask for. A test that changes the game does so on its
 * own copy of one shared demo game, and drives the whole bar through lay_out or a single control
 * through in_row, then compares the returned rectangles. State that spans frames, such as a press
 * or a counting figure, lives in the harness, so a click needs a press frame and a release frame
 * on the same one. Speed and skip clicks queue requests in UiState, and the game changes when
 * apply_acts runs them.
 */
#include "ui/shell/topbar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "../kit_harness.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/panels.hpp"

namespace tk = ui::tk;
namespace theme = ui::theme;
namespace topbar = ui::topbar;
using engine::design::Feature;
using engine::state::GameState;
using engine::state::NoteLevel;
using kit_test::Harness;
using tk::Rect;
using ui::Icon;
using ui::UiState;

namespace {

// One demo game for every test; each test plays on its own copy.
const GameState& demo() {
  // Built on first use and then shared. The fixed seed 42 makes the game the same on every run,
  // and the const reference forces a test to copy it before changing anything.
  static const GameState g = [] {
    engine::rng::Rng rng = engine::rng::Rng::seeded(42);
    return engine::setup::demo_game_with(rng);
  }();
  return g;
}

// Sets the XP to the first value of the wanted level, so features unlock by level while cash,
// pause and speed stay the demo's.
GameState demo_at_level(uint32_t level) {
  GameState g = demo();
  g.airline.xp = engine::progression::level_threshold(level);
  return g;
}

// The bar's content region for a window of width w (the panel less its margins).
tk::Ui bar_region(tk::Ui& root, float w) {
  // The margin comes off the left and right sides but not the top, so the region keeps the full
  // bar height and the bell can end at w - 16.
  return root.child(Rect::from_xyxy(topbar::BAR_MARGIN, 0, w - topbar::BAR_MARGIN, topbar::BAR_HEIGHT),
                    tk::Layout::top_down(tk::Align::Min));
}

// Lays the bar out for a window of width w over a few frames (so every font
// size is baked) and returns the last frame's rectangles.
topbar::BarRects lay_out(Harness& h, float w, GameState& g, UiState& ui, int frames = 3) {
  // The harness keeps this size after the call. A later in-frame measurement, as in
  // WidthsAddUpToWhatIsDrawn, therefore runs with the same window and the fonts baked here.
  h.screen = Rect::from_xyxy(0, 0, w, 400);
  topbar::BarRects out;
  // Each pass overwrites out, so the rectangles from earlier frames, when fonts may not be ready
  // yet, are dropped.
  for (int i = 0; i < frames; ++i)
    h.frame([&](tk::Ui& root) {
      tk::Ui panel = bar_region(root, w);
      out = topbar::contents(panel, g, ui, topbar::breakpoints(w));
    });
  return out;
}

// A left-to-right row across the middle of a 74-high band.
template <typename F>
Rect in_row(Harness& h, F&& body) {
  // The body must return the rectangle of what it drew; callers use it to aim their clicks. Items
  // are centred vertically, at y 37.
  Rect used;
  h.frame([&](tk::Ui& root) {
    tk::Ui row = root.child(Rect::from_xyxy(20, 0, 1200, 74), tk::Layout::left_to_right(tk::Align::Center));
    used = body(row);
  });
  return used;
}

// Draws the same body twice at one pointer position, once with the button down and once with it
// up, because a click spans two frames. Callers run in_row first to learn where the control is.
// The pointer stays at the clicked point afterwards.
template <typename F>
void click_in_row(Harness& h, ImVec2 at, F&& body) {
  h.pointer = at;
  h.down = true;
  in_row(h, body);
  h.down = false;
  in_row(h, body);
}

}  // namespace

// ---------------------------------------------------------------------------
// Breakpoints and layout

TEST(TopBarBreakpoints, FollowTheWindowWidth) {
  struct Case {
    float w;
    bool short_texts, narrow, narrowest;
  };
  // The widths come in pairs on either side of a limit: 1600/1599, 1310/1309 and 1170/1169. The
  // flags build up, so a narrowest bar is also narrow and has short texts.
  const std::vector<Case> cases = {
      {1920, false, false, false}, {1600, false, false, false}, {1599, true, false, false},
      {1310, true, false, false},  {1309, true, true, false},   {1170, true, true, false},
      {1169, true, true, true},    {1099, true, true, true},
  };
  for (const Case& c : cases) {
    const topbar::Breakpoints b = topbar::breakpoints(c.w);
    EXPECT_EQ(b.short_texts, c.short_texts) << c.w;
    EXPECT_EQ(b.narrow, c.narrow) << c.w;
    EXPECT_EQ(b.narrowest, c.narrowest) << c.w;
  }
}

TEST(TopBarLayout, EachBreakpointShowsItsParts) {
  // Demo airline: level 3, speed 8x and time skip locked.
  struct Case {
    float w;
    float level_w, reputation_w;  // ring (+ text block) widths
    bool fuel;
    float speed_w;
    float right_gap;  // between the bell and the time skip
    bool single_skip;
  };
  // At 1599 the text blocks go, taking the level from 156 to 50 and the reputation from 142 to 50,
  // and the fuel goes with them. At 1309 the speed segments shrink from 40 to 36, so 204 becomes
  // 184, and the gaps drop from 14 to 10. At 1169 the locked time skip folds into one button.
  const std::vector<Case> cases = {
      {1600, 50 + 10 + 96, 50 + 10 + 82, true, 5 * 40 + 4, 6 + 8, false},
      {1599, 50, 50, false, 5 * 40 + 4, 6 + 8, false},
      {1310, 50, 50, false, 5 * 40 + 4, 6 + 8, false},
      {1309, 50, 50, false, 5 * 36 + 4, 6 + 4, false},
      {1170, 50, 50, false, 5 * 36 + 4, 6 + 4, false},
      {1169, 50, 50, false, 5 * 36 + 4, 6 + 4, true},
      {1099, 50, 50, false, 5 * 36 + 4, 6 + 4, true},
  };
  Harness h;
  for (const Case& c : cases) {
    // A new game and UiState for each width keep one case from affecting the next; the harness is
    // shared.
    GameState g = demo();
    UiState ui;
    const topbar::BarRects r = lay_out(h, c.w, g, ui);
    SCOPED_TRACE(c.w);
    // The band spans the whole window, margins included, unlike the content region that lay_out
    // passes in.
    EXPECT_EQ(r.band, Rect::from_xyxy(0, 0, c.w, 74));
    EXPECT_FLOAT_EQ(r.level.width(), c.level_w);
    EXPECT_FLOAT_EQ(r.reputation.width(), c.reputation_w);
    EXPECT_EQ(r.fuel.has_value(), c.fuel);
    EXPECT_FLOAT_EQ(r.speed.width(), c.speed_w);
    // The same gap is expected on both sides of the time skip, so a change to one spacing alone
    // fails here.
    EXPECT_FLOAT_EQ(r.bell.min.x - r.skip.max.x, c.right_gap);
    EXPECT_FLOAT_EQ(r.skip.min.x - r.speed.max.x, c.right_gap);
    // The bell is the last item at the right end; everything is centred in the band.
    EXPECT_FLOAT_EQ(r.bell.max.x, c.w - 16);
    EXPECT_FLOAT_EQ(r.bell.center().y, 37);
    EXPECT_FLOAT_EQ(r.cash.center().y, 37);
    // One locked "Skip" button is far narrower than three buttons with gaps.
    if (c.single_skip) {
      EXPECT_LT(r.skip.width(), 90.0f);
    } else {
      // Three buttons of at least 42 with two gaps of 6 make 138. The 0.01 allows for float
      // rounding when the width is exactly that.
      EXPECT_GT(r.skip.width(), 3 * 42.0f + 2 * 6.0f - 0.01f);
    }
    // The plate leans from 6 points past the level's slot.
    EXPECT_FLOAT_EQ(r.plate_x, r.level.max.x + 10 + 6);
  }
}

TEST(TopBarLayout, UnlockedTimeSkipKeepsThreeNarrowButtonsAtTheNarrowestWidth) {
  Harness h;
  // Level 6 is where the time skip opens. A locked one would fold into a single button at 1100,
  // which is below 1170, so the assertion on the next line guards the whole test.
  GameState g = demo_at_level(6);
  ASSERT_TRUE(g.can_skip_time());
  UiState ui;
  const topbar::BarRects r = lay_out(h, 1100, g, ui);
  // Three buttons at least 42 wide each, 6 apart.
  EXPECT_GE(r.skip.width(), 3 * 42.0f + 12.0f);
  const topbar::BarRects wide = lay_out(h, 1400, g, ui);
  // At 1400 the bar is not narrow, so the buttons are at least 48 wide and the minimum rises from
  // 138 to 156.
  EXPECT_GE(wide.skip.width(), 3 * 48.0f + 12.0f);
}

TEST(TopBarLayout, NarrowWindowsShrinkTheCrestAndNameLimit) {
  Harness h;
  GameState g = demo();
  // The name has to be longer than either limit; with a short one the block would take the name's
  // own width and the limits would go untested.
  g.airline.name = "Transcontinental Intercity Skyways Holdings";
  UiState ui;
  const topbar::BarRects wide = lay_out(h, 1600, g, ui);
  const topbar::BarRects narrow = lay_out(h, 1309, g, ui);
  // crest 0.9 x 52 (less the 4 points pulled back), 10 spacing, name block <= limit + 4
  EXPECT_LE(wide.identity.width(), 0.9f * 52 + 10 + 210 + 4 + 0.01f);
  // The lower bounds show that the shortened name uses most of its limit. The wide block must fall
  // between 236.8 and 270.8, the narrow one between 171.4 and 205.4.
  EXPECT_GT(wide.identity.width(), 0.9f * 52 + 10 + 180);
  EXPECT_LE(narrow.identity.width(), 0.9f * 46 + 10 + 150 + 4 + 0.01f);
  EXPECT_GT(narrow.identity.width(), 0.9f * 46 + 10 + 120);
  // The crest is pulled 4 points into the margin, so the block starts at 12 and not at 16.
  EXPECT_FLOAT_EQ(wide.identity.min.x, 16 - 4);
}

TEST(TopBarLayout, PausedChipWidensTheClockOnlyWhenNotNarrow) {
  Harness h;
  GameState running = demo();
  running.paused = false;
  GameState paused = demo();
  paused.paused = true;
  UiState ui;
  const float wide_run = lay_out(h, 1600, running, ui).clock.width();
  const float wide_pause = lay_out(h, 1600, paused, ui).clock.width();
  // 1300 is just under the 1310 limit, so the bar is narrow here. The clock must then keep exactly
  // the same width whether paused or not, so pausing does not shift its neighbours.
  const float narrow_run = lay_out(h, 1300, running, ui).clock.width();
  const float narrow_pause = lay_out(h, 1300, paused, ui).clock.width();
  EXPECT_GT(wide_pause, wide_run + 20);
  EXPECT_FLOAT_EQ(narrow_pause, narrow_run);
}

// ---------------------------------------------------------------------------
// Windows too narrow for the whole bar: pieces give way whole

namespace {

// The name appears in failure traces; the game is copied for each width, because lay_out takes it
// by non-const reference.
struct FitGame {
  const char* name;
  GameState game;
};

// The three games stress different pieces: a time skip that can fold, one that keeps three
// buttons, and a paused game whose long name and twelve-digit debt make the left group as wide as
// these tests get it.
std::vector<FitGame> fit_games() {
  std::vector<FitGame> out;
  out.push_back({"demo, skip locked", demo()});
  out.push_back({"skip open", demo_at_level(6)});
  GameState paused = demo();
  paused.paused = true;
  paused.airline.name = "Transcontinental Intercity Skyways Holdings";
  paused.cash = -123'456'789'012;
  out.push_back({"paused, long name, deep debt", paused});
  return out;
}

// Lists the left group's visible pieces in drawing order, which expect_no_overlap relies on when
// it compares neighbours. A piece that gave way has a rectangle that is not finite, while the fuel
// is an optional.
std::vector<Rect> left_rects(const topbar::BarRects& r) {
  std::vector<Rect> out;
  for (const Rect& x : {r.identity, r.level, r.reputation, r.cash, r.clock})
    if (x.is_finite()) out.push_back(x);
  if (r.fuel) out.push_back(*r.fuel);
  return out;
}

// The speed control comes first and the bell last, and both are added without a check because they
// are drawn at every width. The list is therefore never empty and r.speed.min.x is the group's
// left edge.
std::vector<Rect> right_rects(const topbar::BarRects& r) {
  std::vector<Rect> out = {r.speed};
  if (r.skip.is_finite()) out.push_back(r.skip);
  out.push_back(r.bell);
  return out;
}

// Everything the bar drew lies inside the window, in order, and the left
// group ends GROUP_GAP or more before the right one starts.
void expect_no_overlap(const topbar::BarRects& r, float w) {
  // Neighbours may touch but not overlap. They are compared without a tolerance, unlike the checks
  // against the margin and the gap between the groups.
  const std::vector<Rect> left = left_rects(r), right = right_rects(r);
  for (std::size_t i = 0; i < left.size(); ++i) {
    EXPECT_GE(left[i].min.x, 0.0f) << i;
    if (i > 0) {
      EXPECT_LE(left[i - 1].max.x, left[i].min.x) << i;
    }
  }
  for (std::size_t i = 0; i < right.size(); ++i) {
    EXPECT_LE(right[i].max.x, w - topbar::BAR_MARGIN + 0.01f) << i;
    if (i > 0) {
      EXPECT_LE(right[i - 1].max.x, right[i].min.x) << i;
    }
  }
  // In the narrowest windows the whole left group can be gone, and there is then no gap to
  // measure.
  if (!left.empty()) {
    EXPECT_LE(left.back().max.x + topbar::GROUP_GAP, r.speed.min.x + 0.01f);
  }
  // With no left group, this is the check that catches a right group running out past the left
  // margin.
  EXPECT_GE(r.speed.min.x, topbar::BAR_MARGIN - 0.01f);
}

// Turns a fit into one number that must not grow as the window narrows. A full name counts one
// more than a shortened one, and the time skip counts 2, 1 or 0 for three buttons, one or none, so
// a piece that merely shrinks also lowers the sum.
int shown_count(const topbar::Fit& f) {
  return int(f.crest) + int(f.name) + int(!f.name_short) + int(f.level) + int(f.reputation) + int(f.cash) +
         int(f.clock) + int(f.fuel) + (f.skip == topbar::SkipShown::Three ? 2 : f.skip == topbar::SkipShown::One);
}

}  // namespace

TEST(TopBarFit, NothingOverlapsAtAnyAcceptedWidth) {
  // The compact window's edge, the sizes players pick, and the smallest
  // window the command line accepts (320 wide).
  const std::vector<float> table = {1920, 1600, 1310, 1170, 1100, 1099, 1024, 960, 860, 800, 640, 480, 400, 320};
  Harness h;
  for (FitGame& fg : fit_games()) {
    for (float w : table) {
      SCOPED_TRACE(fmt::format("{} at {}", fg.name, w));
      UiState ui;
      // Both the game and the UiState are fresh for every width, so the layout depends on the
      // width and not on the order of the sweep.
      GameState g = fg.game;
      expect_no_overlap(lay_out(h, w, g, ui), w);
    }
    // Every width in between, so no piece appears one point too early.
    for (float w = 320; w <= 1700; w += 9) {
      // The sweep goes 320, 329, 338 and on to 1697, with two frames at each width instead of
      // three.
      SCOPED_TRACE(fmt::format("{} at {}", fg.name, w));
      UiState ui;
      GameState g = fg.game;
      expect_no_overlap(lay_out(h, w, g, ui, 2), w);
    }
  }
}

TEST(TopBarFit, PiecesGiveWayLeastNeededFirst) {
  // The table pins both sides of the compact window's edge and the smallest window; the sweep
  // further down checks the order in which pieces go in between.
  struct Case {
    float w;
    bool crest, name, level, reputation, cash, clock;
    topbar::SkipShown skip;
  };
  using S = topbar::SkipShown;
  // The demo airline (time skip locked, so it folds into "Skip" below 1170).
  const std::vector<Case> cases = {
      {1100, true, true, true, true, true, true, S::One},
      {1099, true, true, true, true, true, true, S::One},
      {320, false, false, false, false, false, false, S::None},
  };
  Harness h;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    GameState g = demo();
    UiState ui;
    const topbar::BarRects r = lay_out(h, c.w, g, ui);
    EXPECT_EQ(r.fit.crest, c.crest);
    EXPECT_EQ(r.fit.name, c.name);
    EXPECT_EQ(r.fit.level, c.level);
    EXPECT_EQ(r.fit.reputation, c.reputation);
    EXPECT_EQ(r.fit.cash, c.cash);
    EXPECT_EQ(r.fit.clock, c.clock);
    EXPECT_EQ(r.fit.skip, c.skip);
    // The speed control and the bell always stay.
    EXPECT_TRUE(r.speed.is_finite());
    EXPECT_TRUE(r.bell.is_finite());
  }
  // Narrowing the window only ever takes pieces away, and the cash outlives
  // the clock, which outlives the crest.
  int last = 1 << 20;
  // Without this flag the cash and clock check below would also pass if both vanished at the same
  // width. It proves that some width shows the cash without the clock.
  bool cash_seen_alone = false;
  // One frame is enough because only the fit is read. The steps of 5 end exactly on 320.
  for (float w = 1700; w >= 320; w -= 5) {
    GameState g = demo();
    UiState ui;
    const topbar::Fit f = lay_out(h, w, g, ui, 1).fit;
    const int n = shown_count(f);
    // The first width always passes, since last starts far above any possible count. After that an
    // increase means a piece came back in a narrower window.
    EXPECT_LE(n, last) << w;
    last = n;
    // Each of these reads as "if the first is shown, so is the second". Together they give the
    // order: the crest goes before the clock, and the clock before the cash.
    EXPECT_TRUE(!f.clock || f.cash) << w;
    EXPECT_TRUE(!f.crest || f.clock) << w;
    // The level needs both the name and the reputation on show, so it is gone before either of
    // them.
    EXPECT_TRUE(!f.level || (f.name && f.reputation)) << w;
    if (f.cash && !f.clock) cash_seen_alone = true;
  }
  EXPECT_TRUE(cash_seen_alone);
}

// Holds the widths used to choose a fit against what is really drawn. If a piece's drawing changes
// and its predicted width does not, the bar would drop pieces too early or let the groups collide.
TEST(TopBarFit, WidthsAddUpToWhatIsDrawn) {
  Harness h;
  for (FitGame& fg : fit_games()) {
    for (float w : {1920.0f, 1600.0f, 1309.0f, 1099.0f, 860.0f, 640.0f, 420.0f}) {
      SCOPED_TRACE(fmt::format("{} at {}", fg.name, w));
      GameState g = fg.game;
      UiState ui;
      const topbar::BarRects r = lay_out(h, w, g, ui);
      const topbar::Breakpoints bp = topbar::breakpoints(w);
      topbar::PieceWidths pw;
      // Measuring text needs a painter, so the widths are taken inside a frame. It has to follow
      // lay_out on the same harness, so that the window and the fonts match the drawn bar.
      h.frame([&](tk::Ui& root) { pw = topbar::piece_widths(root.painter, g, bp); });
      const std::vector<Rect> left = left_rects(r);
      // With no piece on the left the group ends where it starts, so left_width must come to 0.
      const float left_end = left.empty() ? topbar::BAR_MARGIN : left.back().max.x;
      EXPECT_NEAR(left_end - topbar::BAR_MARGIN, topbar::left_width(r.fit, pw), 0.01f);
      // The right group is measured backwards, from the right margin to the left edge of the speed
      // control.
      EXPECT_NEAR(w - topbar::BAR_MARGIN - r.speed.min.x, topbar::right_width(r.fit, pw, bp), 0.01f);
    }
  }
}

// ---------------------------------------------------------------------------
// Read-outs of the demo game

TEST(TopBarReadouts, DemoGameIdentity) {
  const GameState& g = demo();
  const topbar::HomeAirport home = topbar::home_airport(g);
  EXPECT_EQ(home.iata, "JNB");
  EXPECT_EQ(topbar::identity_hover(g), fmt::format("Vantor Demo — home base {} ({})", home.name, home.city));
  EXPECT_EQ(home.city, "Johannesburg");
  Harness h;
  // 210 is the name limit of a bar that is not narrow, so the demo's name is shown there whole.
  h.frame([&](tk::Ui& ui) { EXPECT_EQ(ui::hud::fit_caps(ui.painter, g.airline.name, 18.0f, theme::bold(), 210), "VANTOR DEMO"); });
}

TEST(TopBarReadouts, DemoGameLevelReputationCashClockFuel) {
  const GameState& g = demo();
  const topbar::LevelView lv = topbar::level_view(g);
  EXPECT_EQ(lv.level, 3u);
  // The first number follows the demo's XP, while 7,794 is fixed: it is where level 3 ends.
  EXPECT_EQ(lv.text, fmt::format("{} / 7,794 XP", engine::fmt_int(static_cast<int64_t>(g.airline.xp))));
  EXPECT_GE(lv.progress, 0.0f);
  EXPECT_LT(lv.progress, 1.0f);
  const double rep = topbar::reputation_value(g);
  EXPECT_EQ(topbar::reputation_hover(rep),
            fmt::format("Reputation {:.1f} / 100 ({})", rep, topbar::reputation_word(rep)));
  // Three days played from 06:00 of day 0.
  const topbar::ClockText c = topbar::clock_text(g.minute);
  EXPECT_EQ(c.date, engine::time::date_string(g.minute));
  // The hours and minutes come as separate strings without the colon, so they are joined here
  // before the comparison with the engine's own time text.
  EXPECT_EQ(c.hours + ":" + c.minutes, engine::time::time_string(g.minute));
  EXPECT_EQ(topbar::speed_selection(g), topbar::SpeedSel::X1);
}

TEST(TopBarReadouts, LevelTextAtTheEndsOfTheScale) {
  struct Case {
    uint64_t xp;
    uint32_t level;
    float progress;
    std::string text;
  };
  // Progress counts within the current level: 250 of 500 is 0.5, and 2,828, the first XP of level
  // 3, is 0 again. Level 20 is the last, so from 786,781 on the progress stays at 1 and the text
  // has no target.
  const std::vector<Case> cases = {
      {0, 1, 0.0f, "0 / 500 XP"},
      {250, 1, 0.5f, "250 / 500 XP"},
      {2828, 3, 0.0f, "2,828 / 7,794 XP"},
      {786780, 19, (786780.0f - 687308) / (786781 - 687308), "786,780 / 786,781 XP"},
      {786781, 20, 1.0f, "786,781 XP"},
      {5'000'000, 20, 1.0f, "5,000,000 XP"},
  };
  for (const Case& c : cases) {
    GameState g = demo();
    g.airline.xp = c.xp;
    const topbar::LevelView v = topbar::level_view(g);
    EXPECT_EQ(v.level, c.level) << c.xp;
    // One XP short of level 20 the progress is 99,472 / 99,473, about 0.00001 below 1. The
    // tolerance is ten times finer than that, so a bar that filled too early would fail.
    EXPECT_NEAR(v.progress, c.progress, 1e-6) << c.xp;
    EXPECT_EQ(v.text, c.text);
  }
}

TEST(TopBarReadouts, NameFitting) {
  Harness h;
  h.frame([&](tk::Ui& ui) {
    const tk::Painter& p = ui.painter;
    // Measures with the same size and font as the calls below, so its widths can be compared with
    // their limits.
    auto width = [&](const std::string& s) { return ui::hud::caps_width(p, s, 18, theme::bold()); };
    // Fits whole, upper-cased.
    EXPECT_EQ(ui::hud::fit_caps(p, "Sky Co", 18.0f, theme::bold(), 210), "SKY CO");
    // Too long: shortened with "…", no white space before it, within the limit.
    const std::string long_name = "Great Southern Transcontinental Air";
    const std::string fitted = ui::hud::fit_caps(p, long_name, 18.0f, theme::bold(), 150);
    // Later lines cut the last three bytes off, which is the length of "…" in UTF-8, so the test
    // stops here if the mark is absent.
    ASSERT_TRUE(fitted.ends_with("…")) << fitted;
    EXPECT_LE(width(fitted), 150.0f);
    EXPECT_FALSE(fitted.substr(0, fitted.size() - 3).ends_with(" "));
    EXPECT_TRUE(std::string("GREAT SOUTHERN TRANSCONTINENTAL AIR").starts_with(fitted.substr(0, fitted.size() - 3)));
    // A cut landing right after a space drops the space: "AB CDEFGH" cut to "AB " shows "AB…".
    const float ab = width("AB…");
    // Half a point above the width of "AB…" leaves room for that text but not for another letter.
    EXPECT_EQ(ui::hud::fit_caps(p, "Ab Cdefghijk", 18.0f, theme::bold(), ab + 0.5f), "AB…");
    // Even three characters with "…" do not fit: the three characters alone.
    EXPECT_EQ(ui::hud::fit_caps(p, "Wwwwwwwwww", 18.0f, theme::bold(), 10), "WWW");
    // Names of three characters or fewer are never cut.
    EXPECT_EQ(ui::hud::fit_caps(p, "Wwy", 18.0f, theme::bold(), 5), "WWY");
    // Full upper-casing: ß becomes SS.
    EXPECT_EQ(ui::hud::fit_caps(p, "Straße", 18.0f, theme::bold(), 210), "STRASSE");
  });
}

TEST(TopBarReadouts, ReputationColourAndWord) {
  struct Case {
    double r;
    tk::Color32 colour;
    std::string_view word;
  };
  // The colour changes at 20, 40 and 70 but the word at 20, 40, 65 and 80. So 65 is still gold
  // although it already reads "Great", and 75 and 80 share a colour but not a word.
  const std::vector<Case> cases = {
      {0, theme::NEGATIVE_RED, "Poor"},         {19.99, theme::NEGATIVE_RED, "Poor"},
      {20, theme::ACCENT_ORANGE, "Fair"},       {39.95, theme::ACCENT_ORANGE, "Fair"},
      {40, theme::GOLD, "Good"},                {65, theme::GOLD, "Great"},
      {70, theme::POSITIVE_GREEN, "Great"},     {75, theme::POSITIVE_GREEN, "Great"},
      {80, theme::POSITIVE_GREEN, "Elite"},     {100, theme::POSITIVE_GREEN, "Elite"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(topbar::reputation_colour(c.r), c.colour) << c.r;
    EXPECT_EQ(topbar::reputation_word(c.r), c.word) << c.r;
  }
  // The number is rounded for display while the word comes from the unrounded value, so 39.95
  // shows as 40.0 and is still "Fair".
  EXPECT_EQ(topbar::reputation_hover(39.95), "Reputation 40.0 / 100 (Fair)");
  GameState g = demo();
  // A reputation that is not a number must read as 0, so it cannot reach the text or the colour
  // choice.
  g.airline.reputation = std::nan("");
  EXPECT_EQ(topbar::reputation_value(g), 0.0);
}

TEST(TopBarReadouts, FuelColourAndIcon) {
  struct Case {
    double v;
    tk::Color32 colour;
    ui::icons::OptionalIcon icon;
  };
  // Prices from 0.97 to 1.03 count as normal, both ends included, and get no arrow. Dear fuel is
  // red with an arrow up, cheap fuel green with an arrow down.
  const std::vector<Case> cases = {
      {1.03, theme::TEXT_PRIMARY, {}},
      {0.97, theme::TEXT_PRIMARY, {}},
      {1.0, theme::TEXT_PRIMARY, {}},
      {1.031, theme::NEGATIVE_RED, Icon::ArrowUp},
      {0.96, theme::POSITIVE_GREEN, Icon::ArrowDown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(topbar::fuel_colour(c.v), c.colour) << c.v;
    EXPECT_EQ(topbar::fuel_icon(c.v), c.icon) << c.v;
  }
  // Pins the numeric values of the two arrows, so renumbering the icons fails here.
  EXPECT_EQ(static_cast<uint8_t>(Icon::ArrowUp), 28);
  EXPECT_EQ(static_cast<uint8_t>(Icon::ArrowDown), 29);
}

TEST(TopBarReadouts, CashColourAndFlash) {
  EXPECT_EQ(topbar::cash_colour(-1, 0.0f), theme::NEGATIVE_RED);
  EXPECT_EQ(topbar::cash_colour(0, 0.0f), theme::TEXT_PRIMARY);
  EXPECT_EQ(topbar::cash_colour(5, 0.005f), theme::TEXT_PRIMARY);  // too faint to show
  EXPECT_EQ(topbar::cash_colour(5, 1.0f), theme::POSITIVE_GREEN);
  // The sign of the flash picks green or red and its size is the share mixed in, so -0.5 is
  // halfway from the normal text colour to red.
  EXPECT_EQ(topbar::cash_colour(5, -0.5f), theme::mix(theme::TEXT_PRIMARY, theme::NEGATIVE_RED, 0.5f));

  // A rise counts up and flashes toward green.
  Harness h;
  GameState g = demo();
  g.cash = 1000;
  Rect r;
  // Draws at 1,000 first so that the counting figure has a value to start from; without it there
  // would be no rise to observe.
  for (int i = 0; i < 2; ++i) r = in_row(h, [&](tk::Ui& row) { return topbar::cash(row, g); });
  EXPECT_GE(r.width(), 100.0f);  // at least 96 + 4
  EXPECT_FLOAT_EQ(r.height(), 58.0f);
  g.cash = 50'000;
  // Six frames are enough to start the count but not to finish it, which the bounds below depend
  // on.
  for (int i = 0; i < 6; ++i) in_row(h, [&](tk::Ui& row) { return topbar::cash(row, g); });
  h.frame([&](tk::Ui& root) {
    // Reads the bar's own running count by using the same context, id and target as the drawing.
    const auto [shown, flash] = ui::hud::tween_number(*root.ctx, topbar::cash_id(), 50'000.0);
    EXPECT_GT(shown, 1000.0);
    EXPECT_LT(shown, 50'000.0);
    EXPECT_GT(flash, 0.01f);
    const tk::Color32 c = topbar::cash_colour(g.cash, flash);
    EXPECT_NE(c, theme::TEXT_PRIMARY);
    EXPECT_GT(c.g, c.r);  // pulled toward green
  });
}

// The cash's hover text writes money as every other money text does: a debt
// is "-R 1,234", never "R -1,234".
TEST(TopBarReadouts, CashHoverIsTheMoneyFormat) {
  EXPECT_EQ(topbar::cash_hover(-1'234), "Cash balance -R 1,234");
  EXPECT_EQ(topbar::cash_hover(0), "Cash balance R 0");
  EXPECT_EQ(topbar::cash_hover(300'000'000), "Cash balance R 300,000,000");
  // The smallest int64 has no positive counterpart, so a formatter that simply negates it would
  // overflow. The expected text is taken from the engine's formatter.
  EXPECT_EQ(topbar::cash_hover(INT64_MIN), "Cash balance " + engine::fmt_money_full(INT64_MIN));
}

TEST(TopBarReadouts, BadgeTextAndSize) {
  struct Case {
    uint64_t unread;
    std::string text;
    float half;
  };
  // The half width grows by 3 with each character: 9, 12, 15. Counts above 99 all read "99+",
  // which keeps the badge from growing further.
  const std::vector<Case> cases = {
      {0, "", 0}, {1, "1", 9}, {9, "9", 9}, {10, "10", 12}, {99, "99", 12}, {100, "99+", 15}, {150, "99+", 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(topbar::badge_text(c.unread), c.text) << c.unread;
    EXPECT_FLOAT_EQ(topbar::badge_half_width(topbar::badge_text(c.unread)), c.half) << c.unread;
  }
  const Rect button = Rect::from_xyxy(100, 20, 140, 60);
  // The badge is centred 3 points in from the button's right edge and 4 below its top, at (137,
  // 24). "99+" makes it 30 wide, and the height is 17.
  EXPECT_EQ(topbar::badge_rect(button, 150), Rect::from_xyxy(137 - 15, 24 - 8.5f, 137 + 15, 24 + 8.5f));
  EXPECT_NEAR(topbar::badge_pulse(0.0), 0.25f + 0.15f, 1e-6);
  EXPECT_NEAR(topbar::badge_pulse(1.0 / 4.8), 0.55f, 1e-6);
}

TEST(TopBarReadouts, UnreadCountsOnlyUnread) {
  GameState g = demo();
  // The demo brings notifications of its own; marking them read makes the count start from zero.
  for (auto& n : g.notifications) n.read = true;
  EXPECT_EQ(topbar::unread_count(g), 0u);
  for (uint32_t i = 0; i < 150; ++i) g.notifications.push_front({1000 + i, g.minute, NoteLevel::Info, {}, "t", "x", false});
  EXPECT_EQ(topbar::unread_count(g), 150u);
  EXPECT_EQ(topbar::badge_text(topbar::unread_count(g)), "99+");
}

TEST(TopBarReadouts, PlateShapes) {
  const Rect band = Rect::from_xyxy(0, 0, 1600, 74);
  const tk::Color32 c = tk::Color32::from_rgb(200, 100, 40);
  const std::vector<tk::Shape> s = topbar::plate_shapes(band, c, 300);
  ASSERT_EQ(s.size(), 3u);

  const auto* fill = std::get_if<tk::MeshShape>(&s[0]);
  ASSERT_NE(fill, nullptr);
  ASSERT_EQ(fill->vertices.size(), 5u);  // centroid + four corners
  // The right side leans 22 points over the band's height, from x 322 at the top to 300, the given
  // plate x, at the bottom.
  const std::vector<ImVec2> corners = {{0, 0}, {322, 0}, {300, 74}, {0, 74}};
  // Vertex 0 is the centroid, so the corners start at index 1.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(fill->vertices[i + 1].pos, corners[i]) << i;
  // Premultiplied colours scale the alpha along with the channels: 200, 100, 40 and 255 times 0.22
  // give 44, 22, 9 and 56 after rounding.
  EXPECT_EQ(fill->vertices[1].color, tk::Color32::from_rgba_premultiplied(44, 22, 9, 56));  // top: c x 0.22
  EXPECT_EQ(fill->vertices[3].color, tk::Color32::from_rgba_premultiplied(8, 4, 2, 10));    // bottom: c x 0.04

  const auto* edge = std::get_if<tk::PathShape>(&s[1]);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->points, (std::vector<ImVec2>{{322, 0}, {300, 74}}));
  EXPECT_FALSE(edge->closed);
  // The edge is the plate's colour times 0.75, which gives 150, 75, 30 and an alpha of 191.
  EXPECT_EQ(edge->stroke, (tk::Stroke{1.5f, tk::Color32::from_rgba_premultiplied(150, 75, 30, 191)}));

  const auto* second = std::get_if<tk::PathShape>(&s[2]);
  ASSERT_NE(second, nullptr);
  // The second line runs parallel to the edge, 7 points to its right, at a quarter of the plate's
  // colour.
  EXPECT_EQ(second->points, (std::vector<ImVec2>{{329, 0}, {307, 74}}));
  EXPECT_EQ(second->stroke, (tk::Stroke{1.0f, tk::Color32::from_rgba_premultiplied(50, 25, 10, 64)}));
}

// ---------------------------------------------------------------------------
// The bell

TEST(TopBarBell, ClickTogglesTheNotificationsPanel) {
  Harness h;
  GameState g = demo();
  UiState ui;
  const float w = 1600;
  // Laid out once without a press, just to find the bell. The later frames use the same width, so
  // the point stays valid.
  const topbar::BarRects r = lay_out(h, w, g, ui);
  const ImVec2 at = r.bell.center();
  auto frame = [&](bool down) {
    h.pointer = at;
    h.down = down;
    h.frame([&](tk::Ui& root) {
      tk::Ui panel = bar_region(root, w);
      topbar::contents(panel, g, ui, topbar::breakpoints(w));
    });
  };
  // A frame with the button up puts the pointer over the bell before the press. The second click
  // skips this, because the pointer has not moved.
  frame(false);
  frame(true);
  frame(false);
  EXPECT_TRUE(ui.notifications_open);
  frame(true);
  frame(false);
  EXPECT_FALSE(ui.notifications_open) << "a click while open closes the panel";
}

TEST(TopBarBell, ShowDrawsTheBarAsADockedPanel) {
  // The whole bar through the docked panel: the bell still answers clicks and
  // the bar takes exactly 74 points from the top of the free space.
  auto ctx = tk::headless::themed_context();
  GameState g = demo();
  UiState ui;
  const float w = 1600;
  // The bell's right edge is at w - 16, so 20 points further in and at half the bar's height is
  // inside it.
  const ImVec2 bell(w - 16 - 20, 37);
  Rect free_after;
  for (int f = 0; f < 6; ++f) {
    tk::FrameInput in;
    in.screen_rect = Rect::from_xyxy(0, 0, w, 900);
    in.time = f / 60.0;
    in.pointer = bell;
    // The button is down in frame 3 only. The frames before it let the layout settle under the
    // pointer, and frame 4 is the release.
    in.primary_down = f == 3;
    tk::run_frame(*ctx, in, [&](tk::Context& c) {
      topbar::show(c, g, ui);
      // Has to be read after show, once the bar has taken its strip from the free space.
      free_after = tk::panels::available(c);
    });
  }
  EXPECT_EQ(free_after, Rect::from_xyxy(0, 74, w, 900));
  EXPECT_TRUE(ui.notifications_open);
}

// ---------------------------------------------------------------------------
// Time controls

TEST(TopBarClock, TextAndColon) {
  // Minute 5,705 is 23:05 on day 3; the single-digit minutes check the leading zero.
  const topbar::ClockText c = topbar::clock_text(3 * 1440 + 23 * 60 + 5);
  EXPECT_EQ(c.hours, "23");
  EXPECT_EQ(c.minutes, "05");
  EXPECT_EQ(c.date, engine::time::date_string(3 * 1440));
  // Exactly one day in must read 00:00 of the next day and not 24:00.
  const topbar::ClockText midnight = topbar::clock_text(1440);
  EXPECT_EQ(midnight.hours + ":" + midnight.minutes, "00:00");

  EXPECT_FLOAT_EQ(topbar::colon_factor(true, 0.3), 0.9f);
  // The three samples fit a swing around 0.625 of 0.375 either way: 1.0 at a quarter and 0.25 at
  // three quarters, so the colon dims but does not vanish at its lowest sample.
  EXPECT_NEAR(topbar::colon_factor(false, 0.0), 0.625f, 1e-6);
  EXPECT_NEAR(topbar::colon_factor(false, 0.25), 1.0f, 1e-6);
  EXPECT_NEAR(topbar::colon_factor(false, 0.75), 0.25f, 1e-6);
  EXPECT_EQ(topbar::clock_hover(true), "Game paused (Space to resume)");
  EXPECT_EQ(topbar::clock_hover(false), "Game time");
}

TEST(TopBarSpeed, SelectionAndAccentFollowTheGame) {
  struct Case {
    bool paused;
    uint8_t speed;
    topbar::SpeedSel sel;
    tk::Color32 accent;
  };
  // A paused game shows as paused whatever speed it holds, here 4. Speeds with no segment of their
  // own, such as 3 and 0, fall back to 1x.
  const std::vector<Case> cases = {
      {true, 4, topbar::SpeedSel::Paused, theme::ACCENT_ORANGE},
      {false, 1, topbar::SpeedSel::X1, theme::ACCENT_BLUE},
      {false, 2, topbar::SpeedSel::X2, theme::ACCENT_BLUE},
      {false, 4, topbar::SpeedSel::X4, theme::ACCENT_BLUE},
      {false, 8, topbar::SpeedSel::X8, theme::ACCENT_BLUE},
      {false, 3, topbar::SpeedSel::X1, theme::ACCENT_BLUE},  // not a valid speed
      {false, 0, topbar::SpeedSel::X1, theme::ACCENT_BLUE},
  };
  for (const Case& c : cases) {
    GameState g = demo();
    g.paused = c.paused;
    g.speed = c.speed;
    EXPECT_EQ(topbar::speed_selection(g), c.sel) << int(c.speed);
    EXPECT_EQ(topbar::speed_accent(g), c.accent) << int(c.speed);
  }
}

TEST(TopBarSpeed, LockedSpeedsCarryTheLockIcon) {
  struct Case {
    uint32_t level;
    ui::icons::OptionalIcon four, eight;
  };
  // Speed 4x opens at level 2 and 8x at level 4, so level 1 has both locked, level 3 only 8x, and
  // level 4 neither.
  const std::vector<Case> cases = {{1, Icon::Lock, Icon::Lock}, {3, {}, Icon::Lock}, {4, {}, {}}};
  for (const Case& c : cases) {
    const auto items = topbar::speed_items(demo_at_level(c.level));
    EXPECT_EQ(items[0].icon, ui::icons::OptionalIcon(Icon::Pause));
    EXPECT_EQ(items[0].label, "");
    EXPECT_EQ(items[1].label, "1x");
    EXPECT_EQ(items[2].label, "2x");
    EXPECT_EQ(items[3].label, "4x");
    EXPECT_EQ(items[4].label, "8x");
    EXPECT_EQ(items[3].icon, c.four) << c.level;
    EXPECT_EQ(items[4].icon, c.eight) << c.level;
    // An item's value is used as an index into SPEED_OF_SEL, so the order of the selections and of
    // that table must stay in step. The pause slot holds 0.
    const std::array<uint8_t, 5> speeds = {0, 1, 2, 4, 8};
    for (std::size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(topbar::SPEED_OF_SEL[static_cast<std::size_t>(items[i].value)], speeds[i]);
  }
}

TEST(TopBarSpeed, HoverListsLockedSpeedsAndRuleLevels) {
  GameState g = demo_at_level(1);
  EXPECT_EQ(topbar::speed_hover(g),
            "Pause (Space) and game speed 1x/2x/4x/8x (keys 1-4)\nSpeed 4x: " + g.unlock_text(Feature::Speed4x) +
                "\nSpeed 8x: " + g.unlock_text(Feature::Speed8x));
  GameState open = demo_at_level(20);
  EXPECT_EQ(topbar::speed_hover(open), "Pause (Space) and game speed 1x/2x/4x/8x (keys 1-4)");
  EXPECT_EQ(topbar::rule_level(g, Feature::Speed4x), 2u);
  EXPECT_EQ(topbar::rule_level(g, Feature::Speed8x), 4u);
  EXPECT_EQ(topbar::rule_level(g, Feature::TimeSkip), 6u);
  // A feature with no unlock rule counts as level 1 instead of failing the lookup.
  g.design.unlocks.erase(Feature::TimeSkip);
  EXPECT_EQ(topbar::rule_level(g, Feature::TimeSkip), 1u);
}

TEST(TopBarSpeed, ClicksSetPauseAndSpeed) {
  // Segment j of a selector whose left edge is x0 lies at x0 + 2 + j x g.
  struct Case {
    const char* name;
    uint32_t level;
    bool paused;
    uint8_t speed;
    std::size_t segment;
    bool want_paused;
    uint8_t want_speed;
    std::optional<Feature> refused;  // a Warning toast with this lock's message
  };
  // The refused cases check that nothing else changes: a locked 4x leaves the speed at 2, and a
  // locked 8x while paused does not resume the game. An accepted speed does resume it.
  const std::vector<Case> cases = {
      {"1x while paused resumes at 1", 3, true, 1, 1, false, 1, {}},
      {"pause", 3, false, 2, 0, true, 2, {}},
      {"2x", 3, false, 1, 2, false, 2, {}},
      {"4x unlocked", 3, false, 1, 3, false, 4, {}},
      {"4x locked", 1, false, 2, 3, false, 2, Feature::Speed4x},
      {"8x locked while paused", 3, true, 2, 4, true, 2, Feature::Speed8x},
      {"8x unlocked", 4, false, 1, 4, false, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The harness and UiState are made anew for each case, so one click's request or toast is not
    // counted in the next.
    Harness h;
    GameState g = demo_at_level(c.level);
    g.paused = c.paused;
    g.speed = c.speed;
    UiState ui;
    auto body = [&](tk::Ui& row) { return topbar::speed_controls(row, g, ui, false); };
    const Rect r = in_row(h, body);
    EXPECT_FLOAT_EQ(r.width(), 5 * 40 + 4);
    EXPECT_FLOAT_EQ(r.height(), 38);
    // Aims at the middle of the segment: past the inset of 2, then 40 for each segment before it,
    // then half a segment. Segment 3 is hit 142 points from the left edge.
    click_in_row(h, {r.min.x + 2 + 40 * c.segment + 20, r.center().y}, body);
    EXPECT_EQ(g.paused, c.paused) << "the control only asks";
    EXPECT_EQ(g.speed, c.speed) << "the control only asks";
    // A locked speed queues a request as well; the refusal and its toast come from apply_acts. The
    // time skip differs, since its locked buttons queue nothing.
    ASSERT_EQ(ui.clock_acts.size(), 1u);
    ui::game_clock::apply_acts(g, ui, ui.clock_acts);
    EXPECT_EQ(g.paused, c.want_paused);
    EXPECT_EQ(g.speed, c.want_speed);
    if (c.refused) {
      ASSERT_EQ(ui.toasts.size(), 1u);
      EXPECT_EQ(ui.toasts[0].level, NoteLevel::Warning);
      EXPECT_EQ(ui.toasts[0].title, "");
      EXPECT_EQ(ui.toasts[0].text, g.require(*c.refused).error());
    } else {
      EXPECT_TRUE(ui.toasts.empty());
    }
  }
}

TEST(TopBarSpeed, NarrowSegments) {
  Harness h;
  GameState g = demo();
  UiState ui;
  const Rect r = in_row(h, [&](tk::Ui& row) { return topbar::speed_controls(row, g, ui, true); });
  EXPECT_FLOAT_EQ(r.width(), 5 * 36 + 4);
}

TEST(TopBarTimeSkip, LockedButtonsReportTheirLockAndLeaveTheClock) {
  struct Case {
    bool narrow, narrowest;
    float max_width;  // one "Skip" button, or three
  };
  // The first two cases keep three buttons although the time skip is locked. Only the narrowest
  // bar folds them into one.
  const std::vector<Case> cases = {{false, false, 400}, {true, false, 400}, {true, true, 90}};
  for (const Case& c : cases) {
    Harness h;
    GameState g = demo();  // level 3: time skip locked
    ASSERT_FALSE(g.can_skip_time());
    UiState ui;
    const uint64_t before = g.minute;
    auto body = [&](tk::Ui& row) { return topbar::advance_buttons(row, g, ui, c.narrow, c.narrowest); };
    const Rect r = in_row(h, body);
    EXPECT_LT(r.width(), c.max_width);
    if (!c.narrowest) {
      // Three buttons take more than 126 points in a narrow bar and more than 144 otherwise, which
      // tells them from a lone "Skip".
      EXPECT_GT(r.width(), 3 * (c.narrow ? 42.0f : 48.0f));
    }
    // Six points in from the left edge hits the first button, whether there are three or one.
    click_in_row(h, r.min + ImVec2(6, r.height() / 2), body);
    EXPECT_TRUE(ui.clock_acts.empty()) << "a locked button asks nothing";
    EXPECT_EQ(g.minute, before);
    // The shell turns the tap into a Warning toast with the lock message.
    EXPECT_EQ(ui::hud::take_locked_tap(*h.ctx), g.require(Feature::TimeSkip).error());
    EXPECT_TRUE(ui.toasts.empty());
  }
}

TEST(TopBarTimeSkip, ButtonsAdvanceTheClock) {
  // In a left-to-right row the buttons read "+1d", "+6h", "+1h".
  struct Case {
    const char* name;
    int where;  // 0 first, 1 middle, 2 last
    uint64_t minutes;
  };
  const std::vector<Case> cases = {{"+1d", 0, 1440}, {"+6h", 1, 360}, {"+1h", 2, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    GameState g = demo_at_level(6);
    ASSERT_TRUE(g.can_skip_time());
    const uint64_t day = g.minute / 1440;
    // An hour before midnight, so that all three skips cross into the next day; +1h lands exactly
    // on 00:00.
    g.minute = day * 1440 + 23 * 60;  // 23:00
    UiState ui;
    // Asks for the narrowest form on purpose: an unlocked time skip must still show all three
    // buttons.
    auto body = [&](tk::Ui& row) { return topbar::advance_buttons(row, g, ui, false, true); };
    const Rect r = in_row(h, body);
    // The outer buttons are hit 6 points inside the row's ends and the middle one at the row's
    // centre, so no button width is needed.
    const float x = c.where == 0 ? r.min.x + 6 : c.where == 1 ? r.center().x : r.max.x - 6;
    click_in_row(h, {x, r.center().y}, body);
    EXPECT_EQ(g.minute, day * 1440 + 23 * 60) << "the button only asks";
    ASSERT_EQ(ui.clock_acts.size(), 1u);
    ui::game_clock::apply_acts(g, ui, ui.clock_acts);
    EXPECT_EQ(g.minute, day * 1440 + 23 * 60 + c.minutes);
    EXPECT_TRUE(ui.toasts.empty());
    // 23:00 plus six hours is 29:00, which must show as 05:00 under the next day's date.
    if (c.minutes == 360) {
      const topbar::ClockText t = topbar::clock_text(g.minute);
      EXPECT_EQ(t.hours + ":" + t.minutes, "05:00");
      EXPECT_EQ(t.date, engine::time::date_string((day + 1) * 1440));
    }
  }
}

// ---------------------------------------------------------------------------
// Pictures of the bar for people to look at: gallery/topbar_<width>.png

TEST(TopBarGallery, WritesPngsAtEachBreakpoint) {
  struct Case {
    float w;
    bool paused;
    uint32_t level;  // 0: the demo as it is
  };
  // 1600 paused (the live chip), 1309 with the notifications panel open,
  // 1169 with time skip locked, 1099 with it open; narrower windows give up
  // pieces (860, 640, and 320, the smallest window there is).
  const std::vector<Case> cases = {{1600, true, 0}, {1309, false, 0}, {1169, false, 0}, {1099, false, 6},
                                   {860, false, 6},  {640, false, 0},  {320, true, 0}};
  for (const Case& c : cases) {
    auto ctx = tk::headless::themed_context();
    GameState g = c.level ? demo_at_level(c.level) : demo();
    g.paused = c.paused;
    UiState ui;
    ui.notifications_open = c.w == 1309;
    // The picture is 110 high, so 36 points of background show below the 74-point bar.
    const uint32_t W = static_cast<uint32_t>(c.w), H = 110;
    ui::app_icon::TextureMap textures;
    tk::FrameOutput out;
    for (int f = 0; f < 8; ++f) {
      tk::FrameInput in;
      in.screen_rect = Rect::from_xyxy(0, 0, c.w, float(H));
      in.time = 10.0 + f / 60.0;
      // A pointer far outside the window keeps hover effects and tooltips out of the pictures.
      in.pointer = ImVec2(-1e6f, -1e6f);
      out = tk::run_frame(*ctx, in, [&](tk::Context& cx) {
        // Painted before the bar so that it lies underneath; the bar covers only the top of the
        // picture.
        tk::layer_painter(cx, tk::Layer::Background).rect_filled(in.screen_rect, {}, theme::APP_BACKGROUND);
        topbar::show(cx, g, ui);
      });
      // Texture changes arrive frame by frame and have to be collected from each one, although
      // only the last frame is rasterized. Skipping a frame could lose glyphs that the last one
      // draws.
      ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    }
    // If glyphs were still waiting to be baked, the picture would be written with text missing.
    EXPECT_FALSE(out.fonts_pending);
    const auto rgba = ui::app_icon::rasterize_frame(W, H, *out.draw_data, textures);
    const std::string path = fmt::format("gallery/topbar_{}.png", W);
    const auto saved = ui::png::save_png(path, ui::ColorImage::from_rgba(W, H, rgba));
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}
