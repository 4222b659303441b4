// Where things lie on the driven map, for tests that point at it: the view the
// map drew with and an airport's marker on the world copy nearest the centre.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "../driver.hpp"
#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "ui/map/map.hpp"
#include "ui/map/view.hpp"
#include "ui/shell/ui_state.hpp"

namespace ui::test::map_points {

using ui::test::row;

inline ui::map::View view_of(Driver& d) {
  const ui::MapUi& m = d.ui().map;
  const ui::tk::Rect v = ui::map::view_rect(m.map_rect, m.panel_width);
  return {v, m.centre, std::max(double(v.width()), 1.0) * double(m.zoom)};
}

inline ImVec2 marker_at(Driver& d, std::string_view iata) {
  const auto& a = data::airports::AIRPORTS[row(iata)];
  const ui::map::PointD w = ui::map::project(a.lat, a.lon);
  const ui::map::View v = view_of(d);
  return v.to_screen(w, std::round(v.centre.x - w.x));
}

// A point of open ocean in the map (south-west of the demo's network).
inline ImVec2 ocean(Driver& d) { return d.ui().map.map_rect.center() + ImVec2(-250, 150); }

}  // namespace ui::test::map_points
