// Turns shapes into anti-aliased triangles in an ImDrawList.
//
// Every anti-alias fringe fades to TRANSPARENT (0,0,0,0): a fringe that kept
// the colour's red, green and blue would add a bright halo under premultiplied
// blending. Nothing is skipped for having alpha 0; an additive colour draws.
// A single reservation never holds more than MAX_VERTICES vertices, so 16-bit
// indices always reach them (ImGui starts a new command with a vertex offset
// when a list passes 64K vertices; the renderers honour ImDrawCmd::VtxOffset).
#pragma once

#include <span>

#include "ui/tk/shape.hpp"

namespace ui::tk {

inline constexpr int MAX_VERTICES = 65535;
// Width of the anti-alias fringe in pixels.
inline constexpr float FEATHER = 1.0f;

// Adds a shape to the list with its colours multiplied by opacity. Text needs
// the list's texture to be the font atlas (ImGui's default for every list).
void tessellate(ImDrawList& list, const Shape& shape, float opacity = 1.0f);

// The primitives (colours as given, opacity already applied).
void fill_convex(ImDrawList& list, std::span<const ImVec2> points, Color32 fill, float feather = FEATHER);
void stroke_path(ImDrawList& list, std::span<const ImVec2> points, bool closed, Stroke stroke,
                 float feather = FEATHER);
void fill_rect(ImDrawList& list, Rect rect, CornerRadius rounding, Color32 fill, float blur = 0.0f);
void add_mesh(ImDrawList& list, const MeshShape& mesh, float opacity = 1.0f);
void add_galley(ImDrawList& list, ImVec2 pos, const Galley& galley, const std::optional<Color32>& override_color,
                float opacity = 1.0f);

// Segments a circle of this radius needs for an error under a quarter pixel.
int circle_segments(float radius);

}  // namespace ui::tk
