// The map's camera: fitting airports, the network view, clamps, wheel zoom,
// fly-to, the launch tab words, the planner's entry and a change of game.
#include "ui/map/map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using engine::state::GameState;
using ui::MapUi;

namespace {

using ui::test::row;

// Expected places go through the same projection as the map, so these tests check the camera's
// arithmetic and not the projection itself.
map::PointD at(const char* iata) {
  const auto& a = data::airports::AIRPORTS[row(iata)];
  return map::project(a.lat, a.lon);
}

// A fresh game with nothing but a home airport chosen; the network view test relies on it already
// serving at least one airport.
GameState game_at(const char* home) {
  GameState::NewGameConfig c;
  c.name = "Camera Air";
  c.code = "CMA";
  c.home_airport = row(home);
  return GameState::new_game(c);
}

// The expected values below write this size out as 1600 and 900, so they have to change together
// with it.
const tk::Rect VIEW = tk::Rect::from_xyxy(0, 0, 1600, 900);

}  // namespace

TEST(MapCamera, FitViewOfOneAirportZoomsInFullyShiftedByTheInset) {
  const uint64_t one[] = {row("JNB")};
  const auto c = map::fit_view(one, VIEW, 352.0f, 6.0f);
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->zoom, 6.0f);
  // One world width covers zoom * 1600 points, here 9600. Half the inset is 176 points, so the
  // centre moves by 176 / 9600, about 0.0183, and the airport appears that far left of the middle.
  EXPECT_NEAR(c->x, at("JNB").x + 352.0 * 0.5 / (6.0 * 1600.0), 1e-12);
  EXPECT_DOUBLE_EQ(c->y, at("JNB").y);
  // With no airports there is nothing to fit, and the result is empty.
  EXPECT_FALSE(map::fit_view({}, VIEW, 0.0f, 3.0f));
}

TEST(MapCamera, FitViewAcrossTheDateLine) {
  const uint64_t pacific[] = {row("AKL"), row("HNL")};
  const auto c = map::fit_view(pacific, VIEW, 0.0f, 6.0f);
  ASSERT_TRUE(c);
  // Centred over the Pacific, not over Africa.
  const double mid = std::fmod((at("AKL").x + at("HNL").x + 1.0) * 0.5, 1.0);
  // With x at 0.98 and 0.06 the plain mean would be 0.52, the wrong side of the world. Adding 1
  // before halving gives 1.02, which wraps to 0.02.
  EXPECT_NEAR(c->x, mid, 1e-9);
  // Measures the distance to the date line from either side, so 0.98 and 0.02 both count as 0.02.
  EXPECT_LT(std::min(c->x, 1.0 - c->x), 0.05);  // near the date line
}

TEST(MapCamera, FitViewZoomTable) {
  struct Case {
    std::vector<const char*> codes;
    float inset, max_zoom;
  };
  const Case cases[] = {{{"JNB", "CPT", "DUR"}, 0.0f, 3.0f}, {{"JNB", "LHR"}, 352.0f, 6.0f}, {{"SYD", "LHR"}, 0.0f, 6.0f}};
  for (const Case& c : cases) {
    std::vector<uint64_t> rows;
    // The bounds start inside out, so the first airport sets all four. Plain minimum and maximum
    // are enough for x because none of these sets is closer together across the date line.
    double x0 = 1, x1 = 0, y0 = 1, y1 = 0;
    for (const char* code : c.codes) {
      rows.push_back(row(code));
      x0 = std::min(x0, at(code).x);
      x1 = std::max(x1, at(code).x);
      y0 = std::min(y0, at(code).y);
      y1 = std::max(y1, at(code).y);
    }
    const auto cam = map::fit_view(rows, VIEW, c.inset, c.max_zoom);
    ASSERT_TRUE(cam);
    const double usable = std::max(1600.0 - c.inset, 100.0);
    // The airports may fill 62% of the usable width or of the height, whichever asks for less
    // zoom. Both divide by 1600 because the scale follows the view's width. With an inset of 352
    // and an x span of 0.2, the width allows 1248 * 0.62 / 320, about 2.42. The floor of 1e-4
    // avoids dividing by zero.
    const double want = std::min(usable * 0.62 / (1600.0 * std::max(x1 - x0, 1e-4)), 900.0 * 0.62 / (1600.0 * std::max(y1 - y0, 1e-4)));
    EXPECT_NEAR(cam->zoom, std::clamp(want, 1.0, double(c.max_zoom)), 1e-4);
    // The inset takes width alone, so the vertical centre stays midway between the outermost
    // airports.
    EXPECT_NEAR(cam->y, (y0 + y1) / 2.0, 1e-12);
  }
}

TEST(MapCamera, NetworkViewMovesNorthForASouthernNetwork) {
  GameState g = game_at("JNB");
  ASSERT_FALSE(g.served_airports().empty());
  const auto fitted = map::fit_view(g.served_airports(), VIEW, 0.0f, 3.0f);
  const auto net = map::network_view(g, VIEW);
  ASSERT_TRUE(fitted && net);
  EXPECT_GT(fitted->y, 0.5);
  // y grows southwards, so subtracting moves the camera north, by 12% of the view's height: 108
  // points, which at zoom 3 is 108 / 4800 = 0.0225.
  EXPECT_NEAR(net->y, fitted->y - 0.12 * 900.0 / (double(fitted->zoom) * 1600.0), 1e-12);
  GameState north = game_at("LHR");
  const auto f2 = map::fit_view(north.served_airports(), VIEW, 0.0f, 3.0f);
  // Exact equality, since a northern network keeps the fitted centre untouched.
  EXPECT_EQ(map::network_view(north, VIEW)->y, f2->y);
}

TEST(MapCamera, ClampsTable) {
  struct Case {
    tk::Rect view;
    map::PointD centre;
    float zoom;
    map::PointD want;
    float want_zoom;
  };
  const double mid = (0.06459912966133148 + 0.9354008703386689) / 2.0;
  // x wraps round the world while y is held inside the band, and zoom stays within 1 to 40. In the
  // first case the view is 0.9 of a world width tall, more than the band's 0.87, so no other
  // centre fits. In the fourth, half of 500 points at scale 2000 gives the 0.125.
  const Case cases[] = {
      // A tall view at zoom 1 pins the centre to the band's middle.
      {tk::Rect::from_xyxy(0, 0, 1000, 900), {0.3, 0.1}, 1.0f, {0.3, mid}, 1.0f},
      {tk::Rect::from_xyxy(0, 0, 1000, 500), {1.25, 0.5}, 1.0f, {0.25, 0.5}, 1.0f},
      {tk::Rect::from_xyxy(0, 0, 1000, 500), {-0.25, 0.5}, 50.0f, {0.75, 0.5}, 40.0f},
      // Near the top the view's half height keeps the centre inside the band.
      {tk::Rect::from_xyxy(0, 0, 1000, 500), {0.5, 0.0}, 2.0f, {0.5, 0.06459912966133148 + 0.125}, 2.0f},
      {tk::Rect::from_xyxy(0, 0, 1000, 500), {0.5, 0.5}, 0.2f, {0.5, 0.5}, 1.0f},
  };
  for (const Case& c : cases) {
    MapUi m;
    m.centre = c.centre;
    m.zoom = c.zoom;
    map::clamp_camera(m, c.view);
    EXPECT_NEAR(m.centre.x, c.want.x, 1e-12);
    EXPECT_NEAR(m.centre.y, c.want.y, 1e-12);
    EXPECT_FLOAT_EQ(m.zoom, c.want_zoom);
  }
}

TEST(MapCamera, WheelZoomKeepsThePointUnderThePointer) {
  MapUi m;
  m.centre = {0.4, 0.45};
  m.zoom = 2.0f;
  // The view starts away from the origin and the pointer is off its centre, so a mix-up of screen
  // and view coordinates would show.
  const tk::Rect v = tk::Rect::from_xyxy(100, 50, 1700, 950);
  const ImVec2 pointer(1300, 200);
  auto world_under = [&](const MapUi& s) {
    map::View view{v, s.centre, 1600.0 * s.zoom};
    return view.to_world(pointer);
  };
  const map::PointD before = world_under(m);
  map::zoom_about(m, v, 1.7f, pointer);
  EXPECT_FLOAT_EQ(m.zoom, 3.4f);
  EXPECT_NEAR(world_under(m).x, before.x, 1e-9);
  EXPECT_NEAR(world_under(m).y, before.y, 1e-9);
  // At the limit further zooming in changes nothing.
  m.zoom = 40.0f;
  const map::PointD c = m.centre;
  map::zoom_about(m, v, 1.5f, pointer);
  EXPECT_FLOAT_EQ(m.zoom, 40.0f);
  EXPECT_DOUBLE_EQ(m.centre.x, c.x);
  m.fly_to = map::Camera{0.1, 0.2, 3.0f};
  // Zooming by hand drops a flight under way, which would otherwise keep pulling the camera to its
  // target.
  map::zoom_about(m, v, 0.5f, pointer);
  EXPECT_FALSE(m.fly_to);
}

TEST(MapCamera, FlyToGoesTheShortWayAndArrives) {
  MapUi m;
  m.centre = {0.95, 0.5};
  m.zoom = 2.0f;
  m.fly_to = map::Camera{0.05, 0.5, 2.0f};
  map::fly_step(m, 1.0 / 60.0);
  // The way east is 0.10 long and the way west 0.90, so the first small step has to raise x.
  EXPECT_GT(m.centre.x, 0.95);  // east across the date line
  // The limit of 400 steps, 40 s of flight at most, makes a flight that never arrives fail the
  // test instead of hanging it.
  for (int i = 0; i < 400 && m.fly_to; ++i) {
    map::fly_step(m, 1.0);  // a stalled frame counts as 0.1 s
    // Brings x back into range after the crossing: 1.05 is the same place as 0.05.
    map::clamp_camera(m, VIEW);
  }
  EXPECT_FALSE(m.fly_to);
  EXPECT_NEAR(m.centre.x, 0.05, 1e-4);
  // A negative step does not move.
  m.fly_to = map::Camera{0.5, 0.5, 4.0f};
  const map::PointD c = m.centre;
  map::fly_step(m, -1.0);
  EXPECT_DOUBLE_EQ(m.centre.x, c.x);
}

TEST(MapCamera, TabWordsTable) {
  const std::vector<uint64_t> bases = {row("JNB")};
  struct Case {
    const char* text;
    std::optional<uint64_t> selected;
    bool planner, world, panel;
  };
  // Case and surrounding spaces do not matter, and a bare airport code works like one after
  // "airport:". An airport word also queues an action, while the planner words switch the planner
  // on without one.
  const Case cases[] = {
      {"airport:jnb", row("JNB"), false, false, true},
      {"  airport:  cpt  ", row("CPT"), false, false, true},
      {"route :jnb", std::nullopt, false, false, false},  // a head of six letters is no word
      {"dur", row("DUR"), false, false, true},
      {"xyz", std::nullopt, false, false, false},
      {"airport:xyz", std::nullopt, false, false, false},
      {"airport", std::nullopt, false, false, false},
      {"world", std::nullopt, false, true, false},
      {"route:cpt", std::nullopt, true, false, false},
      {"PLANNER", std::nullopt, true, false, false},
  };
  for (const Case& c : cases) {
    MapUi m;
    map::apply_tab(m, c.text, bases, row("JNB"));
    EXPECT_EQ(m.selected, c.selected) << c.text;
    EXPECT_EQ(m.planner_on, c.planner) << c.text;
    EXPECT_EQ(m.world_request, c.world) << c.text;
    EXPECT_EQ(!m.actions.empty(), c.panel) << c.text;
  }
  // An unknown code clears an earlier selection.
  MapUi cleared;
  cleared.selected = row("LHR");
  map::apply_tab(cleared, "route :jnb", bases, row("JNB"));
  EXPECT_FALSE(cleared.selected);
  MapUi route;
  map::apply_tab(route, "route:cpt", bases, row("JNB"));
  EXPECT_EQ(route.planner_origin, row("JNB"));
  EXPECT_EQ(route.planner_target, row("CPT"));
  MapUi open;
  map::apply_tab(open, "airport:jnb", bases, row("JNB"));
  // Stops the test before the first action is read from an empty list.
  ASSERT_EQ(open.actions.size(), 1u);
  const auto* panel = std::get_if<map::panels::OpenPanel>(&open.actions[0]);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->kind, ui::PanelKind::airport(row("JNB")));
}

TEST(MapCamera, EnterPlannerTable) {
  const uint64_t JNB = row("JNB"), CPT = row("CPT"), DUR = row("DUR"), LHR = row("LHR");
  struct Case {
    std::vector<uint64_t> bases;
    std::optional<uint64_t> origin, target, want_origin, want_target;
  };
  // An origin has to be one of the bases; when none is given, a single base steps in. Without an
  // origin the target is dropped too, as is a target equal to the origin.
  const Case cases[] = {
      {{JNB}, std::nullopt, std::nullopt, JNB, std::nullopt},  // the only base
      {{JNB}, std::nullopt, CPT, JNB, CPT},
      {{JNB, DUR}, LHR, CPT, std::nullopt, std::nullopt},      // a target needs an origin
      {{JNB, DUR}, DUR, DUR, DUR, std::nullopt},               // origin = target
      {{JNB, DUR}, JNB, CPT, JNB, CPT},
      {{}, JNB, CPT, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    MapUi m;
    // A leftover notice, so the check below can tell that entering the planner clears it.
    m.planner_notice = "old";
    m.enter_planner(c.bases, c.origin, c.target);
    // Holds even with no bases at all: the planner opens with both ends empty.
    EXPECT_TRUE(m.planner_on);
    EXPECT_EQ(m.planner_origin, c.want_origin);
    EXPECT_EQ(m.planner_target, c.want_target);
    EXPECT_FALSE(m.planner_notice);
  }
}

TEST(MapCamera, ForgetGameKeepsFiltersAndToggles) {
  MapUi m;
  m.selected = 3;
  m.planner_on = true;
  m.planner_origin = 1;
  m.planner_target = 2;
  m.planner_notice = "n";
  m.view_set = true;
  m.world_request = true;
  m.fly_to = map::Camera{};
  m.actions.push_back(map::panels::ExitPlanner{});
  m.country_filter = "France";
  m.continent_filter = 2;
  m.show_routes = false;
  m.show_labels = false;
  m.forget_game();
  // The optional rows count as set whenever they hold a value, so even row 0 left behind would
  // fail here.
  EXPECT_FALSE(m.selected || m.planner_on || m.planner_origin || m.planner_target || m.planner_notice);
  EXPECT_FALSE(m.view_set || m.world_request || m.fly_to);
  EXPECT_TRUE(m.actions.empty());
  EXPECT_EQ(m.country_filter, "France");
  EXPECT_EQ(m.continent_filter, 2);
  EXPECT_FALSE(m.show_routes);
  EXPECT_FALSE(m.show_labels);
}

TEST(MapCamera, ViewRectWidensAboutTheMapCentre) {
  const tk::Rect v = map::view_rect(tk::Rect::from_xyxy(0, 74, 960, 900), 640.0f);
  // The extra 640 points are split evenly, 320 on each side, so the centre stays at 480 and the
  // height is unchanged.
  EXPECT_FLOAT_EQ(v.min.x, -320.0f);
  EXPECT_FLOAT_EQ(v.max.x, 1280.0f);
  EXPECT_FLOAT_EQ(v.min.y, 74.0f);
  EXPECT_FLOAT_EQ(v.center().x, 480.0f);
}
