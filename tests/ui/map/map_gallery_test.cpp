// Pictures of the map at chosen cameras (written when TW_DRIVER_PNG_DIR is
// set), each with the facts a player would check on it.
#include <gtest/gtest.h>

#include <cmath>

#include "../driver.hpp"
#include "map_points.hpp"
#include "data/airports.hpp"
#include "ui/map/map.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using ui::test::Driver;

namespace {

using ui::test::map_points::row;
using ui::test::map_points::view_of;

void look_at(Driver& d, double x, double y, float zoom) {
  ui::MapUi& m = d.ui().map;
  m.view_set = true;
  m.centre = {x, y};
  m.zoom = zoom;
  d.frames(3);
}

map::PointD world(const char* iata) {
  const auto& a = data::airports::AIRPORTS[row(iata)];
  return map::project(a.lat, a.lon);
}

}  // namespace

TEST(MapGallery, EuropeAtZoomSixShowsBordersAndCityLines) {
  Driver d = Driver::demo();
  const map::PointD fra = world("FRA");
  look_at(d, fra.x, fra.y, 6.0f);
  EXPECT_TRUE(d.sees_text("FRA"));
  EXPECT_TRUE(d.sees_text("Frankfurt"));
  d.png("europe_zoom6");
}

TEST(MapGallery, ZoomFortyOverJohannesburg) {
  Driver d = Driver::demo();
  const map::PointD jnb = world("JNB");
  look_at(d, jnb.x, jnb.y, 40.0f);
  EXPECT_FLOAT_EQ(d.ui().map.zoom, 40.0f);
  EXPECT_TRUE(d.sees_text("JNB"));
  d.png("jnb_zoom40");
}

TEST(MapGallery, APacificRouteAcrossTheDateLine) {
  Driver d = Driver::demo();
  d.game().create_route(row("AKL"), row("HNL"), false);
  look_at(d, 0.0, 0.55, 2.0f);
  const map::View v = view_of(d);
  // One unbroken line on screen, and both ends on screen, on either side of
  // the date line.
  const map::Track t = map::great_circle_path(data::airports::AIRPORTS[row("AKL")],
                                              data::airports::AIRPORTS[row("HNL")], 64);
  EXPECT_EQ(map::screen_paths(t, v).size(), 1u);
  const tk::Rect mr = d.ui().map.map_rect;
  EXPECT_TRUE(mr.contains(v.to_screen(world("AKL"), -1.0)));
  EXPECT_TRUE(mr.contains(v.to_screen(world("HNL"), 0.0)));
  EXPECT_TRUE(d.sees_text("AKL"));
  EXPECT_TRUE(d.sees_text("HNL"));
  EXPECT_TRUE(d.sees_text("180°"));
  d.png("pacific_zoom2");
}

TEST(MapGallery, TheWholeWorldWhileTheCameraPans) {
  Driver d = Driver::demo();
  look_at(d, 0.5, 0.5, 1.0f);
  ui::MapUi& m = d.ui().map;
  const uint32_t builds = m.land_cache.builds;
  // A drag's frames: the camera moves 7 points to the west each frame.
  const double step = 7.0 / (double(view_of(d).scale));
  for (int i = 0; i < 10; ++i) {
    m.centre.x -= step;
    d.frame();
  }
  EXPECT_NEAR(m.centre.x, 0.5 - 10.0 * step, 1e-9);
  EXPECT_EQ(m.land_cache.builds, builds);
  d.png("world_panning");
}
