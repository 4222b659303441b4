// The kit's shape painters and colour blends: pure functions that return a
// shape, points, colour stops or a colour for the caller to paint (often into
// a slot reserved earlier, so the shape lies beneath what was drawn since).
#pragma once

#include <cstdint>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/shape.hpp"

namespace ui::hud {

using tk::Color32;
using tk::Rect;

struct ColorStop {
  float pos = 0.0f;  // normally 0..1 along the line or radius
  Color32 color;

  bool operator==(const ColorStop&) const = default;
};

// Points along an arc, angles in degrees (clockwise on screen); segments below
// 3 give 2 segments (start, middle, end).
std::vector<ImVec2> arc_points(float cx, float cy, float radius, float start_deg, float end_deg, uint32_t segments);
// The rectangle with its top-left and bottom-right corners cut by
// min(cut, width / 2, height / 2), at least 0: six points.
std::vector<ImVec2> chamfer(const Rect& r, float cut);
// A hexagon standing on a point, first point straight above the centre.
std::vector<ImVec2> hexagon(float cx, float cy, float radius);

// A convex polygon filled with a gradient from `low` at the top (left when
// horizontal) to `high` at the bottom (right); fewer than 3 points draw nothing.
tk::Shape gradient_poly(const std::vector<ImVec2>& points, Color32 low, Color32 high, bool horizontal);
// A horizontal band `width` high centred on y, coloured by stops from x0 to x1.
tk::MeshShape gradient_hline(float x0, float x1, float y, float width, const std::vector<ColorStop>& stops);
// A filled ellipse coloured from the centre through the stops to the rim
// (stop positions are fractions of the radii; the first stop's is not used).
tk::Shape radial_gradient(float cx, float cy, float rx, float ry, const std::vector<ColorStop>& stops);
// Stops for a smooth radial ramp from `inner` at `from` to `outer` at `to`.
std::vector<ColorStop> smooth_rings(Color32 inner, Color32 outer, float from, float to, uint32_t count);

// A soft black shadow under r, moved down by offset.
tk::RectShape drop_shadow(const Rect& r, float offset, float blur, float opacity);
// A soft additive glow over r.
tk::RectShape glow(const Rect& r, Color32 color, float strength, float blur);

float ease_out_cubic(float t);

// Blends (input channels taken as stored; rounding halves away from zero).
Color32 tint(Color32 c, float t);      // opaque colour at opacity t by multiplication
Color32 additive(Color32 c, float t);  // added light: channels * t, alpha 0
Color32 lighten(Color32 c, float t);   // opaque, toward white
Color32 darken(Color32 c, float t);    // opaque, toward black

}  // namespace ui::hud
