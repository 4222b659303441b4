// The flat side-view illustration of an aircraft type: what a picture slot
// shows while the rendered 3D picture is still being made.
//
// The illustration is a list of vector commands in its own frame, in metres:
// x from the tail tip (0) to the nose tip (L), y downward, the fuselage axis
// at y = 0. It is fitted into the screen rectangle only when painted. Nothing
// is cached: the scene is built and painted afresh each frame it is shown.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "data/aircraft.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"

namespace ui::aircraft_art {

using tk::Color32;
using Pt = ImVec2;

// ---- drawing commands -------------------------------------------------------

// A gradient stop: the colour at scene height y.
struct Stop {
  float y = 0.0f;
  Color32 colour;
};

// Keeps the half-plane dot(p - point, normal) >= 0.
struct Clip {
  Pt point;
  Pt normal;
};

// A filled polygon with a vertical gradient (stops in ascending y), first cut
// by every clip.
struct Fill {
  std::vector<Pt> points;
  std::vector<Stop> stops;
  std::vector<Clip> clips;
};

// A polyline whose width is in screen points, not scaled with the picture.
struct Stroke {
  std::vector<Pt> points;
  Color32 colour;
  float width = 0.0f;
  bool closed = false;
};

using Cmd = std::variant<Fill, Stroke>;

// Where scene points land on screen: (x * s + ox, y * s + oy).
struct Fit {
  float s = 1.0f;
  float ox = 0.0f;
  float oy = 0.0f;

  Pt apply(Pt p) const { return {p.x * s + ox, p.y * s + oy}; }
};

// The commands of one illustration, painted in order, each over the last.
struct Scene {
  std::vector<Cmd> cmds;

  // A fill of one colour, no clips.
  void flat(std::vector<Pt> points, Color32 colour);
  // A fill with a gradient, then its closed outline.
  void solid(std::vector<Pt> points, std::vector<Stop> stops, Color32 line, float width);

  // The toolkit shapes of the scene under a fit, in painting order: runs of
  // consecutive fills become one mesh; each stroke is a path.
  std::vector<tk::Shape> shapes(const Fit& fit) const;
  void paint(const tk::Painter& painter, const Fit& fit) const;
};

// ---- type proportions ------------------------------------------------------

// Engines hung under the wing; `count` per side (1 or 2), stations are
// fractions along the wing's leading edge (the second read only when count 2).
struct WingJets {
  uint8_t count = 1;
  float length = 0.0f;
  float diameter = 0.0f;
  float hang = 0.0f;
  std::array<float, 2> stations{};
};

// Engines on the rear fuselage: nacelle centre x, centre height (x R).
struct RearJets {
  float x = 0.0f;
  float height = 0.0f;
  float length = 0.0f;
  float diameter = 0.0f;
};

// A turboprop on the wing: `reach` is how far the nacelle front lies ahead of
// the wing point, `radius` the propeller's.
struct Props {
  uint8_t blades = 2;
  bool fairing = false;
  float station = 0.0f;
  float length = 0.0f;
  float height = 0.0f;
  float reach = 0.0f;
  float radius = 0.0f;
};

// The index of the alternative is the layout's tag: 0, 1, 2.
using EngineLayout = std::variant<WingJets, RearJets, Props>;

// The proportions of one type. Lengths in metres; fields marked "x R" are
// factors of the top radius.
struct Geo {
  std::vector<float> window_rows;     // row centre y, x R; empty for freighters
  std::vector<float> door_fractions;  // extra doors between the front and rear references
  uint32_t hump = 0;                  // 1: upper-deck hump
  float hump_rise = 0.0f;             // x R above the cylinder top
  float hump_start = 0.0f, hump_full = 0.0f, hump_level = 0.0f, hump_end = 0.0f;  // from the nose tip
  EngineLayout engines;
  float length = 0.0f;
  float diameter = 0.0f;
  float radius_top = 0.0f, radius_bottom = 0.0f;
  float nose_length = 0.0f;
  float nose_droop = 0.0f;  // x R
  float nose_power = 2.0f;
  float tail_length = 0.0f;
  float tail_tip_height = 0.0f;  // x R
  float tail_tip_depth = 0.0f;   // x R
  float tail_top_power = 1.0f, tail_bottom_power = 1.0f;
  float fin_x = 0.0f, fin_root_chord = 0.0f, fin_tip_chord = 0.0f, fin_sweep = 0.0f, fin_height = 0.0f;
  float stab_x = 0.0f, stab_root_chord = 0.0f, stab_tip_chord = 0.0f, stab_sweep = 0.0f, stab_drop = 0.0f;
  float wing_x = 0.0f;  // from the nose tip back to the root's leading edge
  float wing_root_chord = 0.0f, wing_tip_chord = 0.0f, wing_sweep = 0.0f, wing_drop = 0.0f;
  float wing_height = 0.0f;  // below 0: high wing, x R above the axis; else x R2 below it
  float winglet = 0.0f;
  float rear_door_offset = 0.0f;
  float cheat_top = 0.0f, cheat_depth = 0.0f;  // x R
  float dorsal = 0.0f;
  bool t_tail = false;
  bool freighter = false;
  bool upper_windows = false;

  // The fuselage's top line at x, hump included, and its bottom line.
  float top(float x) const;
  float bottom(float x) const;
  // The closed outline: the top line nose-ward, then the bottom line back.
  std::vector<Pt> outline() const;

  // Derived stations and heights shared by every step of the drawing.
  float xw() const { return length - wing_x; }
  float y_root() const { return wing_height < 0.0f ? wing_height * radius_top : wing_height * radius_bottom; }
  float y_tip() const { return y_root() + wing_drop; }
  float ground() const { return std::max(y_tip(), radius_bottom); }
  float x_front() const { return length - 0.82f * nose_length - 0.9f; }
  float x_rear() const { return 0.55f * tail_length + rear_door_offset; }
};

// The proportions of a catalogue row: its length and diameter from the type
// dimensions (or its size class's when the code is unknown), the rest from
// the size class with refinements by maker, code and freighter.
Geo geo_of(const data::aircraft::AircraftType& type);

// ---- building -------------------------------------------------------------

// n points on an ellipse, starting at angle 0.
std::vector<Pt> ellipse(float cx, float cy, float rx, float ry, std::size_t n);
// A rounded rectangle, 4 x (segments + 1) points clockwise from the top-right corner.
std::vector<Pt> rrect(float x0, float y0, float x1, float y1, float radius, uint32_t segments);

// One jet nacelle centred at (x, y); the colour is the near fan face's.
void nacelle(Scene& scene, float x, float y, float length, float diameter, Color32 colour, bool far);
// One propeller engine hanging at the wing point (xe, ye); nothing unless
// the layout is Props.
void prop_engine(Scene& scene, const Geo& geo, float xe, float ye, Color32 colour, bool far);
// All engines of the layout on one side.
void engines(Scene& scene, const Geo& geo, Color32 colour, bool far);

// The final door list (stations), after a freighter's cargo door has taken
// the doors it covers. Doors outside the drawn range stay in the list.
std::vector<float> door_stations(const Geo& geo);
// Left and right edge of a freighter's cargo door.
struct Span {
  float x0 = 0.0f;
  float x1 = 0.0f;
};
std::optional<Span> cargo_door(const Geo& geo);
// Centres of every cabin window drawn, row by row, then the hump's.
std::vector<Pt> window_centres(const Geo& geo);
// Doors, a freighter's cargo door and the cabin windows.
void cabin(Scene& scene, const Geo& geo);

// The whole illustration of a type in a brand colour.
Scene build_scene(const Geo& geo, Color32 brand);

// ---- painting -------------------------------------------------------------

// The colour of a gradient at height y (stops ascending; at least one).
Color32 gradient_at(std::span<const Stop> stops, float y);
// Index triples of a simple polygon: a fan when convex, else ear clipping;
// empty when it has fewer than 3 points or cannot be triangulated.
std::vector<uint32_t> triangulate(std::span<const Pt> points);
// The polygon cut to dot(p - point, normal) >= 0.
std::vector<Pt> clip_polygon(std::span<const Pt> poly, const Clip& clip);
// Width factor of a type by its length: short types are drawn narrower.
float size_factor(float length);
// The fit of the scene into the rectangle, or none for an empty scene or a
// bounding box without area.
std::optional<Fit> fit_scene(const Scene& scene, const tk::Rect& rect, float length);

// The illustration of the type fitted into rect, in the brand colour (opaque).
void paint_aircraft(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                    Color32 brand);
void paint_aircraft(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                    const air3d::Brand& brand);

}  // namespace ui::aircraft_art
