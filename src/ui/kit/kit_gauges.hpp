// Gauges: a chamfered progress bar, a bar of slanted segments, a radial
// gauge with a 270-degree arc and the experience level ring; and the
// key-value row of the map's side panels.
//
// Each gauge takes exactly its size, senses hover only, eases its fraction
// through the toolkit's animated value under the allocation's id, and paints
// only while its rectangle is visible. The *_shapes functions give what a
// gauge paints for an eased value, minus its texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// Fraction clamped to 0..1 (NaN reads as 0).
float gauge_fraction(float f);

// Animation durations, seconds.
inline constexpr float PROGRESS_EASE = 0.5f;
inline constexpr float SEGBAR_EASE = 0.5f;
inline constexpr float GAUGE_EASE = 0.6f;
inline constexpr float XP_EASE = 0.6f;

std::vector<tk::Shape> progress_bar_shapes(const tk::Rect& rect, float v, tk::Color32 colour);
// How far past a full bar's end its head light reaches (0 for a flat bar):
// whatever follows a bar on its line starts at least this much further on.
float progress_head_reach(float height);
std::vector<tk::Shape> segmented_bar_shapes(const tk::Rect& rect, float v, uint32_t count, tk::Color32 colour);

// Geometry of a radial gauge of a given size in a rectangle allocated from its top-left.
struct RadialGeometry {
  ImVec2 centre{0, 0};
  float unit = 0.0f;    // t: the track's width
  float radius = 0.0f;  // R
};
RadialGeometry radial_geometry(const tk::Rect& rect, float size);
std::vector<tk::Shape> radial_gauge_shapes(const tk::Rect& rect, float size, float v, tk::Color32 colour);
// How far in from the arc the knob at its end reaches (its glow's radius).
float radial_knob_reach(const RadialGeometry& g);
// The value text's size: 27 % of the dial (at least 11), smaller where the
// text (`width_at_size` wide at that size) would reach under the knob,
// wherever on the arc the knob stands.
float radial_value_size(const RadialGeometry& g, float size, float width_at_size);
// The value text's line box around the dial's centre at a text size and width.
tk::Rect radial_value_rect(const RadialGeometry& g, float size, float text_size, float text_width);
// The radial gauge's value text: the clamped fraction in whole percent.
std::string gauge_percent_text(float fraction);

std::vector<tk::Shape> level_ring_shapes(const tk::Rect& rect, float size, float v);

tk::Response progress_bar(tk::Ui& ui, float fraction, tk::Color32 colour, float width, float height);
tk::Response segmented_bar_sized(tk::Ui& ui, float fraction, uint32_t count, tk::Color32 colour, float width,
                                 float height);
// As wide as the space left, 14 high.
tk::Response segmented_bar(tk::Ui& ui, float fraction, uint32_t count, tk::Color32 colour);
// The value text's size in a dial of this size: the nominal 27 %, or the
// largest baked size that keeps the text clear of the knob.
float radial_value_text_size(const tk::Painter& p, float size, std::string_view value_text);
// A size x size dial (16 more for a label) with the value text in its centre,
// at `value_size` when given (dials side by side share one: the smallest of
// their own), else at its own.
tk::Response radial_gauge_text(tk::Ui& ui, float fraction, std::string_view value_text, std::string_view label,
                               tk::Color32 colour, float size, float value_size = 0.0f);
tk::Response radial_gauge(tk::Ui& ui, float fraction, std::string_view label, tk::Color32 colour, float size);
tk::Response level_ring(tk::Ui& ui, uint32_t level, float progress, float size);

}  // namespace ui::hud

namespace ui::widgets {

// A muted key flush left and its value flush right, one interactive row high.
void kv_row(tk::Ui& ui, std::string_view key, std::string_view value);

}  // namespace ui::widgets
