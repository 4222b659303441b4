// The map's small animated symbols: airport markers and labels, pings, size
// pips, the reticle, lock brackets, the planner's targeting look and the
// tooltip box. Positions in points, times in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/painter.hpp"

namespace ui::map::render {

// Ordered: markers sort by it and labels compare against it.
enum class Kind : uint8_t { Locked, Airport, Served, Base };

// The zoom's share of a marker's size: 0.85 at zoom 1 up to 1.5.
float marker_zoom_factor(float zoom);
float marker_radius(Kind kind, uint8_t size, float zoom);
// The colour a marker's selection ring and glow take.
tk::Color32 selection_colour(Kind kind);

void paint_marker(const tk::Painter& painter, float x, float y, float r, Kind kind, float intensity, float selection,
                  double t, double phase);
// A marker's two parts, painted in this order: the rings widening out of a
// base (nothing for other kinds), then what stands still while the marker
// does, its shapes appended to `out`.
void paint_marker_rings(const tk::Painter& painter, float x, float y, float r, Kind kind, float intensity,
                        float selection, double t, double phase);
void marker_still_shapes(float x, float y, float r, Kind kind, float intensity, float selection,
                         std::vector<tk::Shape>& out);
void paint_label(const tk::Painter& painter, const tk::Rect& text_rect, std::string_view text, float size,
                 tk::Color32 colour);
void paint_ping(const tk::Painter& painter, float x, float y, tk::Color32 colour, double t);
void paint_size_pips(const tk::Painter& painter, const tk::Rect& rect, uint8_t filled, tk::Color32 accent);
void paint_reticle(const tk::Painter& painter, const tk::Rect& map, float x, float y, tk::Color32 colour, double t,
                   bool locked);
void paint_lock_brackets(const tk::Painter& painter, float x, float y, float r, tk::Color32 colour, double t,
                         float lock);
void paint_targeting_overlay(const tk::Painter& painter, const tk::Rect& map, double t);

using TooltipLine = std::pair<std::string, tk::Color32>;
// Where a tooltip box of this size goes for the pointer at (px, py).
tk::Rect tooltip_rect(float px, float py, const tk::Rect& bounds, ImVec2 size);
void paint_tooltip(const tk::Painter& painter, float px, float py, const tk::Rect& bounds, tk::Color32 accent,
                   std::string_view title, const std::vector<TooltipLine>& lines);

}  // namespace ui::map::render
