// The map's layers that do not depend on the game: ocean, drifting dots,
// the latitude and longitude grid, the vignette and the instrument frame.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/map/view.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"

namespace ui::map::render {

void paint_ocean(const tk::Painter& painter, const tk::Rect& rect);
void paint_ocean_texture(const tk::Painter& painter, const View& view, double t);
// The same in two steps: where the dots lie for a view (row by row; none when
// the view would need more than 20000 cells), and the dots at such points
// with the brightness wave of time t, each dimmed by its share of `keep`
// when given (one for each point).
std::vector<ImVec2> ocean_dot_points(const View& view);
// The lattice's step (world units) at the view's scale: about 26 points.
double ocean_dot_step(const View& view);
void paint_ocean_dots(const tk::Painter& painter, std::span<const ImVec2> points, double t,
                      std::span<const float> keep = {});
// The grid's lines; its labels come after the land, from paint_graticule_labels.
void paint_graticule(const tk::Painter& painter, const View& view, float zoom);
// The grid's labels (latitudes down the left edge of the part of the map
// shown, `shown`, longitudes along its bottom), kept out from under what is
// drawn over the map (`covered`).
void paint_graticule_labels(const tk::Painter& painter, const View& view, float zoom, const tk::Rect& shown,
                            std::span<const tk::Rect> covered);
// Where a grid label lies: at `label`, or (when `may_shift`) moved right
// past the covered rectangles it would lie under, at most `max_shift`; none
// when it stays under one or leaves `area`.
std::optional<tk::Rect> grid_label_place(tk::Rect label, const tk::Rect& area, std::span<const tk::Rect> covered,
                                         bool may_shift, float max_shift);
void paint_vignette(const tk::Painter& painter, const tk::Rect& rect);
// The share of light the vignette over `rect` leaves at a point: 1 in the
// middle, less toward the edges and along the top.
float vignette_keep(const tk::Rect& rect, ImVec2 p);
// Shades the painter's vertices from `first_vertex` on as the vignette
// painted over them would, for what lies above a picture that has the
// vignette already: a colour's light is scaled at each vertex, its cover
// kept. Over a shaded picture that gives what painting the vignette last
// gives, up to the shade's change across a triangle.
void shade_by_vignette(const tk::Painter& painter, int first_vertex, const tk::Rect& rect);
// The same over vertices kept for later frames (a route's strokes).
void shade_by_vignette(std::span<ImDrawVert> vertices, const tk::Rect& rect);
// Whether the vignette over `rect` leaves all the light everywhere in `box`:
// then what lies there needs no shading.
bool vignette_clear(const tk::Rect& rect, const tk::Rect& box);
void paint_frame(const tk::Painter& painter, const tk::Rect& rect, tk::Color32 accent);

// The grid's step in degrees at a zoom.
double graticule_step(float zoom);
// A meridian's label for a longitude in any world copy ("30°E", "0°", "180°").
std::string meridian_label(double lon);
// A parallel's label ("EQ", "40°N", "20°S").
std::string parallel_label(double lat);
// A grid line's colour: meridians on multiples of 30° and the equator stand out.
tk::Color32 meridian_colour(double lon);
tk::Color32 parallel_colour(double lat);

}  // namespace ui::map::render
