// The flight operations screens' own small drawing pieces: the filter pill,
// the weekday pill, the split-flap text of the departures board, the 45°
// hatch of blocked time and the caption label. None keeps state: the pills'
// animations live in the toolkit's memory, the flap's fold is the caller's
// progress value.
#pragma once

#include <string_view>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/ui.hpp"

namespace ui::ops::ops_common {

using tk::Color32;
using tk::Rect;

// ---- sizes and blends (pure, for the painters and their tests) ----

inline constexpr float PILL_HEIGHT = 32.0f;
inline constexpr float DAY_PILL_HEIGHT = 48.0f;
inline constexpr float DAY_PILL_BODY = 42.0f;

// A pill's width from its measured label and secondary text (0: none).
float pill_width(float label_width, float secondary_width, bool has_secondary);
// The cut of a pill's chamfer: at most 7, at most half of either side.
float pill_cut(float width, float height);
// Body fill, outline and label colour of a pill at hover h and selection s.
Color32 pill_body(Color32 colour, float h);
Color32 pill_outline(Color32 colour, float h, float s);
Color32 pill_label(float h, float s);

// The day pill's body: its top (allocated top + 2, up 2 when on, 1 more
// under the pointer) and the gradient's top and bottom colours at on o.
float day_pill_top(float allocated_top, float on, float hover);
Color32 day_pill_top_colour(float on);
Color32 day_pill_bottom_colour(float on);
Color32 day_pill_outline(float on, float hover);
Color32 day_pill_dot(float on);

// The flap's height factor at a progress: 1 at rest (progress >= 1), else
// |cos(pi * progress)| held to at least 0.08, so 0.5 is folded shut.
float flap_squash(float progress);
// The glyphs' opacity at a squash: none up to 0.4, full at 1.
float flap_glyph_opacity(float squash);
// The width of a split-flap row of `chars` cells (-2 for none).
float flap_width(std::size_t chars, float cell_width);
// The cell width at which `chars` flaps fit `room` points: the wanted width,
// or narrower for a long text (a flight number of seven or more characters).
float flap_cell_to_fit(std::size_t chars, float cell_width, float room);

// ---- widgets ----

// A filter or preset pill: the label in capitals, an optional secondary text
// beside it, a glow and gradient while selected. Reports clicks only.
tk::Response pill(tk::Ui& ui, std::string_view label, std::string_view secondary, bool selected, Color32 colour);
// The width such a pill takes, without drawing it (measured once per text).
float pill_measure(tk::Ui& ui, std::string_view label, std::string_view secondary);
// A weekday toggle that rises when on; in a disabled region it is faded and
// takes neither hover nor clicks.
tk::Response day_pill(tk::Ui& ui, std::string_view label, bool on, float width);

// ---- painters ----

// Parallel lines rising to the right at 45° over the rectangle, clipped to
// it, `spacing` points apart along the horizontal (spacing must be > 0).
void hatch(const tk::Painter& painter, const Rect& rect, Color32 colour, float spacing);
// The text as a row of departure-board flaps, one per character, starting at
// `left` and centred on `centre_y`; progress 1 is at rest, 0.5 folded shut.
// Returns the row's width.
float flap_text(const tk::Painter& painter, float left, float centre_y, std::string_view text, float cell_width,
                float cell_height, float font_size, Color32 colour, float progress);

}  // namespace ui::ops::ops_common
