// The animated backdrop behind every screen of a running game: a navy field
// with a blue glow, a drifting map grid, the continents as twinkling dots,
// the airports as glowing markers, six hub arcs with travelling dots and a
// vignette. Everything is a function of the frame's time; nothing is kept
// between frames except the land dot list, built once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/world.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"

namespace ui::hud {

// Land dot grid: 150 cells across the map, 115 rows starting at map y 0.09.
inline constexpr uint32_t LAND_DOT_COLS = 150;
inline constexpr uint32_t LAND_DOT_ROWS = 115;
inline constexpr float LAND_DOT_TOP = 0.09f;

// The hub arcs, in drawing order; even arcs are orange, odd ones pale blue.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> HUB_PAIRS = {{
    {"JNB", "LHR"},
    {"LHR", "JFK"},
    {"DXB", "SIN"},
    {"JNB", "DXB"},
    {"SIN", "SYD"},
    {"JFK", "GRU"},
}};

// The land dots of the built-in world in map coordinates, row by row from the
// top, left to right. Built on the first call (thread-safe); never changes.
const std::vector<data::world::PointF>& land_dots();

// The dot list of any set of land triangles (three points each, map
// coordinates). Triangles that wrap around the map's seam add nothing.
std::vector<data::world::PointF> build_land_dots(std::span<const data::world::PointF> triangles);

// Sample point of the grid cell in row j, column i (odd rows shifted half a cell).
data::world::PointF land_dot_sample(uint32_t row, uint32_t col);

// Where the two map copies lie for a window at time t.
struct MapFrame {
  float size = 0.0f;  // S: the map is S wide and S high
  float left = 0.0f;  // xm: left edge of copy 0
  float top = 0.0f;   // ym
};
MapFrame map_frame(const tk::Rect& window, double t);

// Land dots are kept up to 4 points outside the window, airports up to 10.
inline constexpr float LAND_DOT_MARGIN = 4.0f;
inline constexpr float AIRPORT_MARGIN = 10.0f;
bool scene_point_kept(const tk::Rect& window, ImVec2 p, float margin);

// Half-size of a land dot square for a window `width` points wide.
float land_dot_half_size(float width);

// Brightness 0..1 of dot number k at map point (dx, dy) at time t.
float land_dot_brightness(uint64_t k, float dx, float dy, double t);
// Its colour: a pale blue at opacity b.
tk::Color32 land_dot_color(float b);

// Phase 0..1 of an airport's pulse ring (table row r) and of a hub arc's
// travelling dot (arc m) at time t.
double hub_pulse_phase(uint64_t row, double t);
double hub_arc_phase(uint32_t arc, double t);
// Curve point (0..40) the travelling dot of an arc sits on for a phase.
uint32_t hub_arc_point(double phase);

// Paints the backdrop over `window` at time t (the frame's input time).
void scene_background(const tk::Painter& painter, const tk::Rect& window, double t);

}  // namespace ui::hud
