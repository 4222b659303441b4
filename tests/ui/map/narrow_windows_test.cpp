// The map's planner overlays in windows of every size the program accepts:
// the banner takes more rows rather than running past its strip, the route
// preview rests under it and above the compact dock, the controls column
// keeps clear of both, and the preview's footer buttons fit their panel.
#include <gtest/gtest.h>

#include <vector>

#include <fmt/format.h>

#include "../driver.hpp"
#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "ui/map/map.hpp"
#include "ui/map/overlays.hpp"
#include "ui/map/panels.hpp"
#include "ui/shell/dock.hpp"

namespace map = ui::map;
namespace panels = ui::map::panels;
namespace tk = ui::tk;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Options;

namespace {

using ui::test::row;

struct Window {
  float w, h;
};

// The compact layout's edge, the sizes players pick, and the smallest
// window the command line accepts.
const std::vector<Window> WINDOWS = {{1600, 960}, {1100, 700}, {1099, 900}, {1024, 768}, {860, 640},
                                     {800, 600},  {640, 480},  {480, 360},  {320, 240}};

bool overlap(const tk::Rect& a, const tk::Rect& b) {
  return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
}

bool inside(const tk::Rect& inner, const tk::Rect& outer) {
  return inner.min.x >= outer.min.x - 0.5f && inner.max.x <= outer.max.x + 0.5f && inner.min.y >= outer.min.y - 0.5f &&
         inner.max.y <= outer.max.y + 0.5f;
}

void expect_blocks_apart(const std::vector<tk::Rect>& blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t j = i + 1; j < blocks.size(); ++j)
      EXPECT_FALSE(overlap(blocks[i], blocks[j])) << "overlay " << i << " and " << j;
}

}  // namespace

TEST(MapNarrowWindows, BannerRowsTakeWholeItems) {
  struct Case {
    float width;
    std::vector<float> widths;
    std::vector<std::size_t> rows;
  };
  const std::vector<Case> cases = {
      {600, {22, 120, 110, 150, 70}, {5}},
      {400, {22, 120, 110, 150, 70}, {3, 2}},
      {200, {22, 120, 110, 150, 70}, {2, 1, 1, 1}},
      {100, {22, 120, 110}, {1, 1, 1}},  // an item wider than the row still gets its own
      {500, {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(map::banner_rows(c.width, c.widths, 8.0f), c.rows) << c.width;
}

TEST(MapNarrowWindows, ALongPlannerNoticeStaysInsideTheBannerOnEveryMap) {
  // A notice longer than any banner row, on maps from the widest down to a
  // narrow window, and beside an open notifications drawer (a map just under
  // 950 points): the banner wraps it and stays on the map.
  const std::string notice =
      "NBO is not one of your bases. Routes start at a base: pick one of your bases on the map first, then the "
      "destination you want to fly to.";
  struct Case {
    Window win;
    bool drawer;
  };
  std::vector<Case> cases;
  for (const Window& w : WINDOWS)
    if (w.w >= 640) cases.push_back({w, false});
  for (const float w : {1320.0f, 1400.0f, 1600.0f}) cases.push_back({{w, 900}, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{}{}", c.win.w, c.win.h, c.drawer ? " with the drawer" : ""));
    Driver d = Driver::demo(Options{.width = c.win.w, .height = c.win.h});
    if (c.drawer) d.click("Notifications");
    ui::MapUi& m = d.ui().map;
    m.planner_on = true;
    m.planner_origin = row("JNB");
    m.planner_target.reset();
    m.planner_notice = notice;
    m.notice_time = d.ctx().time;
    d.frames(4);
    const std::optional<tk::Rect> banner = map::planner_banner_rect(d.ctx());
    ASSERT_TRUE(banner);
    EXPECT_TRUE(inside(*banner, m.map_rect)) << "the banner runs past the map";
    int pieces = 0;
    for (const tk::probe::Text& t : d.probe().texts) {
      if (t.text.size() < 12 || notice.find(t.text) == std::string::npos) continue;
      ++pieces;
      EXPECT_TRUE(inside(t.rect, *banner)) << "\"" << t.text << "\" runs past the banner";
    }
    EXPECT_GT(pieces, 0) << "the notice is shown";
    d.png(fmt::format("{}x{}{}_notice", c.win.w, c.win.h, c.drawer ? "_drawer" : ""));
  }
}

TEST(MapNarrowWindows, FooterButtonsShareTheirRowByNeed) {
  struct Case {
    float available;
    std::pair<float, float> need, bare;
    panels::FooterSplit want;
  };
  const std::vector<Case> cases = {
      {312, {121, 144}, {99, 122}, {152, 152, true}},    // both fit a half: equal halves
      {282, {121, 144}, {99, 122}, {125.5f, 148.5f, true}},  // each its need and half the rest
      {250, {121, 144}, {99, 122}, {109.5f, 132.5f, false}},  // bare labels
      {100, {121, 144}, {99, 122}, {99, 122, false}},    // nothing left: the bare needs
  };
  for (const Case& c : cases) {
    const panels::FooterSplit s = panels::footer_split(c.available, 8.0f, c.need, c.bare);
    EXPECT_FLOAT_EQ(s.left, c.want.left) << c.available;
    EXPECT_FLOAT_EQ(s.right, c.want.right) << c.available;
    EXPECT_EQ(s.icons, c.want.icons) << c.available;
  }
}

TEST(MapNarrowWindows, ControlsColumnGivesWayOnShortMaps) {
  const tk::Rect tall = tk::Rect::from_xyxy(0, 74, 1600, 886);
  const map::ControlsPlace full = map::controls_place(tall, tall.min.y + 66, tall.max.y - 54);
  EXPECT_TRUE(full.shown && full.meter && full.network && full.world);
  EXPECT_FLOAT_EQ(full.top, tall.center().y - 98);
  // 226 points of column: with 200 the meter goes, then "Whole world".
  const tk::Rect m = tk::Rect::from_xyxy(0, 0, 800, 400);
  const map::ControlsPlace a = map::controls_place(m, 100, 300);
  EXPECT_TRUE(a.shown);
  EXPECT_FALSE(a.meter);
  EXPECT_TRUE(a.world && a.network);
  EXPECT_GE(a.top, 100.0f);
  const map::ControlsPlace b = map::controls_place(m, 100, 230);
  EXPECT_TRUE(b.shown && b.network);
  EXPECT_FALSE(b.meter || b.world);
  const map::ControlsPlace none = map::controls_place(m, 100, 150);
  EXPECT_FALSE(none.shown);
}

TEST(MapNarrowWindows, PlannerOverlaysKeepApartAtEveryWindowSize) {
  for (const Window& win : WINDOWS) {
    SCOPED_TRACE(fmt::format("{}x{}", win.w, win.h));
    Driver d = Driver::demo(Options{.width = win.w, .height = win.h});
    ui::MapUi& m = d.ui().map;
    const bool compact = d.ui().compact;

    // Picking a target: the banner and the controls column.
    m.planner_on = true;
    m.planner_origin = row("JNB");
    m.planner_target.reset();
    d.settle();
    expect_blocks_apart(m.overlay_blocks);
    const std::optional<tk::Rect> banner = map::planner_banner_rect(d.ctx());
    ASSERT_TRUE(banner);
    EXPECT_TRUE(inside(*banner, m.map_rect));
    for (const char* chip : {"1 Origin · JNB", "2 Target · select destination", "Exit"})
      EXPECT_TRUE(inside(d.find(chip).rect, *banner)) << chip;
    d.png(fmt::format("{}x{}_pick", win.w, win.h));

    // A target locked: the route preview slides in.
    m.planner_target = row("CPT");
    d.settle();
    ASSERT_FALSE(m.overlay_blocks.empty());
    const tk::Rect panel = m.overlay_blocks.back();
    expect_blocks_apart(m.overlay_blocks);
    EXPECT_TRUE(inside(panel, m.map_rect));
    for (const char* button : {"Confirm route", "Retarget", "Exit planner"})
      EXPECT_TRUE(inside(d.find(button).rect, panel)) << button;
    EXPECT_FALSE(overlap(d.find("Retarget").rect, d.find("Exit planner").rect));
    d.png(fmt::format("{}x{}_preview", win.w, win.h));
    // The compact dock floats over the map's bottom: the panel ends above
    // it wherever the map leaves room for both (below about 400 points of
    // window height the panel's footer needs the dock's rows too).
    if (compact && win.h >= 480) {
      EXPECT_FALSE(overlap(panel, ui::dock::floating_rect(m.map_rect)));
    }
  }
}
