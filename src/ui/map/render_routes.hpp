// What moves on the map: routes with flowing lights, the planner's dashed
// arc, aircraft (vector silhouette or top-down picture) and contrails.
// Headings in degrees, 0 up the screen, clockwise.
#pragma once

#include <array>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"

namespace ui::map::render {

void paint_route(const tk::Painter& painter, const std::vector<ImVec2>& points, tk::Color32 colour, float emphasis,
                 double t, double seed);
// A route's two parts: its glowing strokes, which stand still with the
// camera, and the lights flowing along them.
std::vector<tk::Shape> route_strokes(const std::vector<ImVec2>& points, tk::Color32 colour, float emphasis);
// `lengths` are the points' running lengths (cumulative).
void paint_route_lights(const tk::Painter& painter, const std::vector<ImVec2>& points,
                        const std::vector<float>& lengths, tk::Color32 colour, float emphasis, double t, double seed);
void paint_dashed_arc(const tk::Painter& painter, const std::vector<ImVec2>& points, tk::Color32 colour, double t,
                      bool strong);
void paint_plane(const tk::Painter& painter, float x, float y, float heading, float size, tk::Color32 body,
                 tk::Color32 accent, float glow);
void paint_plane_3d(const tk::Painter& painter, float x, float y, float heading, float size, ImTextureID picture,
                    tk::Color32 accent, float glow);
std::array<ImVec2, 4> plane_quad(ImVec2 centre, float half, float angle);
void paint_contrail(const tk::Painter& painter, const std::vector<ImVec2>& points, float width, tk::Color32 colour,
                    float opacity);

// How many flow lights a route of this screen length carries (none below 24 points).
int flow_lights(float length);

}  // namespace ui::map::render
