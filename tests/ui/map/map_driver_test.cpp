// The world map driven like a player drives it: drag, wheel, hover, cursors,
// the side panel beside it, the launch tab words and a change of game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../driver.hpp"
#include "map_points.hpp"
#include "data/airports.hpp"
#include "engine/setup.hpp"
#include "ui/map/map.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/tk/cursor.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using ui::test::Driver;
using ui::test::Options;

namespace {

using ui::test::map_points::marker_at;
using ui::test::map_points::ocean;
using ui::test::map_points::row;
using ui::test::map_points::view_of;


}  // namespace

TEST(MapDriver, FirstFrameFitsTheNetworkAndDragPans) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  ASSERT_TRUE(m.view_set);
  const tk::Rect mr = m.map_rect;
  EXPECT_TRUE(mr.contains(marker_at(d, "JNB")));
  EXPECT_TRUE(mr.contains(marker_at(d, "CPT")));

  const map::PointD before = m.centre;
  const float zoom = m.zoom;
  const double vw = map::view_rect(mr, m.panel_width).width();
  m.fly_to = map::Camera{before.x, before.y, zoom};
  const ImVec2 from = ocean(d);
  d.drag(from, from + ImVec2(120, -40));
  EXPECT_NEAR(m.centre.x, before.x - 120.0 / (vw * zoom), 1e-6);
  EXPECT_NEAR(m.centre.y, before.y + 40.0 / (vw * zoom), 1e-6);
  EXPECT_FALSE(m.fly_to);
}

TEST(MapDriver, WheelZoomsAboutThePointerBetweenOneAndForty) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  const ImVec2 p = ocean(d);
  const map::PointD under = view_of(d).to_world(p);
  const float zoom = m.zoom;
  d.wheel(p, 2.0f);
  EXPECT_NEAR(m.zoom, zoom * std::exp(2.0f * map::WHEEL_POINTS * 0.0022f), 1e-4);
  const map::PointD after = view_of(d).to_world(p);
  EXPECT_NEAR(after.x, under.x, 1e-6);
  EXPECT_NEAR(after.y, under.y, 1e-6);
  for (int i = 0; i < 20; ++i) d.wheel(p, 10.0f);
  EXPECT_FLOAT_EQ(m.zoom, map::MAX_ZOOM);
  for (int i = 0; i < 20; ++i) d.wheel(p, -10.0f);
  EXPECT_FLOAT_EQ(m.zoom, map::MIN_ZOOM);
}

TEST(MapDriver, ATallViewAtZoomOnePinsTheCentre) {
  Driver d = Driver::demo(Options{.width = 1100, .height = 1300});
  ui::MapUi& m = d.ui().map;
  m.zoom = 1.0f;
  d.frame();
  const double mid = (0.06459912966133148 + 0.9354008703386689) / 2.0;
  EXPECT_DOUBLE_EQ(m.centre.y, mid);
  const ImVec2 from = ocean(d);
  d.drag(from, from + ImVec2(0, 150));
  EXPECT_DOUBLE_EQ(m.centre.y, mid);
}

TEST(MapDriver, CursorsOverTheMap) {
  Driver d = Driver::demo();
  d.move_to(ocean(d));
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::Grab);
  d.move_to(marker_at(d, "CPT"));
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::PointingHand);
  d.ui().map.planner_on = true;
  d.move_to(ocean(d));
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::Crosshair);
}

TEST(MapDriver, HoverReachesAMarkerWithinItsSlack) {
  Driver d = Driver::demo();
  const ui::MapUi& m = d.ui().map;
  const float r = map::render::marker_radius(map::render::Kind::Served,
                                             data::airports::AIRPORTS[row("CPT")].size, m.zoom);
  const ImVec2 cpt = marker_at(d, "CPT");
  // The pointer lands on whole points: the slack of 7 is checked a point inside and outside.
  const float y = std::round(cpt.y);
  const float near = std::ceil(cpt.x - std::sqrt((r + 6.0f) * (r + 6.0f) - (y - cpt.y) * (y - cpt.y)));
  const float far = std::floor(cpt.x - std::sqrt((r + 8.0f) * (r + 8.0f) - (y - cpt.y) * (y - cpt.y)));
  d.move_to({near, y});
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::PointingHand);
  d.move_to({far, y});
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::Grab);
}

TEST(MapDriver, NoHoverUnderTheCompactWindow) {
  Driver d = Driver::demo(Options{.width = 1099, .height = 900});
  ASSERT_TRUE(d.ui().compact);
  d.move_to(ocean(d));
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::Grab);
  d.ui().panel.current = ui::PanelKind::screen(ui::Screen::Fleet);
  d.settle();
  // The compact window lies over the middle of the map.
  d.move_to(d.ui().map.map_rect.center());
  EXPECT_NE(tk::cursor_icon(d.ctx()), tk::CursorIcon::Grab);
  EXPECT_NE(tk::cursor_icon(d.ctx()), tk::CursorIcon::PointingHand);
}

TEST(MapDriver, AScreenFromTheDockKeepsTheScale) {
  Driver d = Driver::demo();
  const map::View before = view_of(d);
  d.click("Fleet");
  ASSERT_EQ(d.open_screen(), ui::Screen::Fleet);
  EXPECT_GT(d.ui().map.panel_width, 0.0f);
  const map::View after = view_of(d);
  EXPECT_DOUBLE_EQ(after.scale, before.scale);
  EXPECT_LT(d.ui().map.map_rect.width(), before.rect.width());
}

// The launch words as the first map frame of a run sees them.
void launch_with(Driver& d, const char* words) {
  d.ui().map.launch_words_seen = false;
  d.ui().tab_request = words;
  d.frame();
}

TEST(MapDriver, LaunchWordsReachTheMapOnlyWithoutAScreen) {
  Driver d = Driver::demo();
  launch_with(d, "airport:  jnb ");
  EXPECT_FALSE(d.ui().tab_request);
  EXPECT_EQ(d.ui().map.selected, row("JNB"));
  EXPECT_EQ(d.ui().panel.current, ui::PanelKind::airport(row("JNB")));

  launch_with(d, "nowhere");
  EXPECT_FALSE(d.ui().map.selected);

  // After its first frame the map leaves pending words to the screens.
  d.ui().tab_request = "cpt";
  d.frame();
  EXPECT_EQ(d.ui().tab_request, std::optional<std::string>("cpt"));
  EXPECT_FALSE(d.ui().map.selected);

  // In the compact layout the map runs before the side panel's screen: it
  // leaves the screen's launch words alone.
  Driver c = Driver::demo(Options{.width = 1099, .height = 900});
  c.ui().panel.current = ui::PanelKind::screen(ui::Screen::Fleet);
  c.settle();
  c.ui().map.launch_words_seen = false;
  c.ui().tab_request = "dur";
  c.frame();
  EXPECT_FALSE(c.ui().map.selected);
  EXPECT_EQ(c.open_screen(), ui::Screen::Fleet);
}

TEST(MapDriver, WorldAndRouteWordsChooseTheFirstCamera) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  m.view_set = false;
  launch_with(d, "world");
  EXPECT_DOUBLE_EQ(m.centre.x, 0.5);
  EXPECT_DOUBLE_EQ(m.centre.y, 0.42);
  EXPECT_FLOAT_EQ(m.zoom, 1.0f);

  m.view_set = false;
  m.world_request = false;
  launch_with(d, "route:cpt");
  EXPECT_TRUE(m.planner_on);
  EXPECT_EQ(m.planner_target, row("CPT"));
  EXPECT_TRUE(m.map_rect.contains(marker_at(d, "CPT")));
  d.move_to(ocean(d));
  EXPECT_EQ(tk::cursor_icon(d.ctx()), tk::CursorIcon::Crosshair);
}

TEST(MapDriver, ANewGameForgetsTheOldOnesMap) {
  Driver d = Driver::demo();
  ui::MapUi& m = d.ui().map;
  m.selected = row("CPT");
  m.planner_on = true;
  m.planner_origin = row("JNB");
  m.show_labels = false;
  engine::setup::NewGameConfig c;
  c.name = "Northern Air";
  c.code = "NRA";
  c.home_airport = row("LHR");
  d.app().install_game(engine::state::GameState::new_game(c));
  d.frame();
  EXPECT_FALSE(m.selected);
  EXPECT_FALSE(m.planner_on);
  EXPECT_FALSE(m.planner_origin);
  EXPECT_FALSE(m.show_labels);  // a toggle stays
  EXPECT_TRUE(m.view_set);
  EXPECT_TRUE(m.map_rect.contains(marker_at(d, "LHR")));
}

// Airport codes and grid labels stay in the part of the map nothing covers:
// never under a strip, the controls, the headquarters cards or the dock, and
// never cut at the map's edge. Normal and compact window, map and planner.
TEST(MapDriver, LabelsKeepOutFromUnderWhatCoversTheMap) {
  const auto is_code = [](const std::string& t) {
    return t.size() == 3 && std::all_of(t.begin(), t.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  };
  // "EQ", "20°S", "30°E", "0°"; not the legend's "12.34°S  45.67°E".
  const auto is_grid = [](const std::string& t) {
    return t == "EQ" || (t.find("°") != std::string::npos && t.find(' ') == std::string::npos);
  };
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    for (const bool planner : {false, true}) {
      SCOPED_TRACE(fmt::format("{}x{}{}", o.width, o.height, planner ? ", planner" : ""));
      Driver d = Driver::demo(o);
      d.ui().map.planner_on = planner;
      d.settle();
      const ui::MapUi& m = d.ui().map;
      std::vector<tk::Rect> covers = m.overlay_blocks;
      covers.insert(covers.end(), m.shell_covers.begin(), m.shell_covers.end());
      if (m.floating_dock) covers.push_back(*m.floating_dock);
      ASSERT_FALSE(covers.empty());
      int codes = 0, grid = 0;
      for (const tk::probe::Text& t : d.probe().texts) {
        const bool code = is_code(t.text), line = is_grid(t.text);
        if (!(code || line) || !m.map_rect.intersects(t.rect)) continue;
        // The strips' own texts lie inside them (the legend's "NEW"); a label
        // wholly under a strip would not show either.
        if (std::any_of(covers.begin(), covers.end(), [&](const tk::Rect& c) { return c.contains_rect(t.rect); }))
          continue;
        codes += code;
        grid += line;
        EXPECT_TRUE(m.map_rect.contains_rect(t.rect)) << t.text << " is cut at the map's edge";
        for (const tk::Rect& c : covers) EXPECT_FALSE(c.intersects(t.rect)) << t.text << " lies under a cover";
      }
      EXPECT_GT(codes, 3);
      EXPECT_GT(grid, 2);
    }
  }
}
