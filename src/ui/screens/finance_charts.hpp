// The finance screen's chart kit: a framed line chart and a framed signed
// bar chart with hover read-outs, labelled horizontal bars and a frameless
// sparkline, drawn every frame from what the caller hands in. The kit keeps
// nothing between frames and never touches the game.
//
// The geometry the charts share (scales, label places, the hovered position,
// bar spans, where the read-out box opens, the area-fill mesh) is declared
// here as pure functions; the painters and charts below use exactly these.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/text.hpp"

namespace ui::tk {
struct Ui;
struct Painter;
}  // namespace ui::tk

namespace ui::finance_charts {

using tk::Color32;
using tk::Rect;

// One line of a line chart; the values are borrowed for the frame.
struct Series {
  std::span<const double> values;  // one per x position, index 0 at the left
  std::string_view name;           // shown in the read-out
  Color32 colour;
  bool fill = false;               // a soft area under the line
};

// One row of hbars: its label, its value and its colour.
struct HBar {
  std::string label;
  double value = 0.0;
  Color32 colour;

  bool operator==(const HBar&) const = default;
};

// One line of the read-out box.
struct ReadoutRow {
  std::string text;
  Color32 colour;

  bool operator==(const ReadoutRow&) const = default;
};

// ---- fixed geometry of the framed charts ----

inline constexpr float PLOT_INSET_LEFT = 62.0f;  // room for the money labels
inline constexpr float PLOT_INSET_TOP = 14.0f;
inline constexpr float PLOT_INSET_RIGHT = 16.0f;
inline constexpr float PLOT_INSET_BOTTOM = 24.0f;  // room for the x labels
inline constexpr float MIN_PLOT_WIDTH = 40.0f;
inline constexpr float MIN_PLOT_HEIGHT = 20.0f;
inline constexpr float FRAME_CUT = 8.0f;
inline constexpr int GRID_LINES = 5;
inline constexpr double SCALE_PAD = 0.08;
inline constexpr float X_LABEL_GAP = 6.0f;
inline constexpr float HOVER_MARGIN = 10.0f;  // line chart only, sideways only
inline constexpr float READOUT_WIDTH = 170.0f;
inline constexpr float READOUT_PITCH = 17.0f;
inline constexpr float READOUT_PADDING = 10.0f;
inline constexpr float READOUT_GAP = 12.0f;  // between the guide and the box
inline constexpr float MIN_BAR_HEIGHT = 1.5f;
inline constexpr float HBAR_ROW_HEIGHT = 26.0f;

// ---- scales ----

// A value range and the mapping of a value onto a vertical span.
struct Scale {
  double lo = 0.0;
  double hi = 1.0;

  // y of a value over a span whose bottom is `bottom` and height `height`:
  // worked out in double precision, then narrowed.
  float y(double v, float bottom, float height) const;
  bool operator==(const Scale&) const = default;
};

// The framed charts' scale: NaN skipped, zero always inside, a range under 1
// widened to 1, 8 % padding at both ends except that a bottom of exactly 0
// stays 0. No usable value gives 0..1.
Scale framed_scale(std::span<const double> values);
Scale framed_scale(std::span<const Series> series);
// The sparkline's own scale: no zero forced, both ends padded.
Scale spark_scale(std::span<const double> values);

// ---- positions ----

// The plot area inside a chart's rectangle.
Rect plot_rect(const Rect& area);
// Whether a plot area is large enough to draw in (40 x 20 at least).
bool plot_drawable(const Rect& plot);
// x of position i of n in a framed chart; a single position sits in the middle.
float point_x(const Rect& plot, std::size_t i, std::size_t n);
// x of position i of n in a sparkline; a single value sits at the right edge.
float spark_x(const Rect& box, std::size_t i, std::size_t n);
// Where the x labels go: [0, n / 2, n - 1] without neighbouring repeats.
std::vector<std::size_t> label_positions(std::size_t n);
// How the label at position i of n is anchored horizontally.
tk::Align label_anchor(std::size_t i, std::size_t n);
// Where a label of this width anchored at x lies horizontally.
struct LabelSpan {
  std::size_t position = 0;
  float left = 0.0f;
  float right = 0.0f;
  bool operator==(const LabelSpan&) const = default;
};
LabelSpan label_span(std::size_t position, float x, float width, tk::Align anchor);
// The labels (spans in position order) that can be drawn without touching:
// both ends unless they would touch each other (then the right, most recent
// one alone), the middle one only where it touches neither end.
std::vector<std::size_t> fitting_labels(std::span<const LabelSpan> spans);
inline constexpr float LABEL_GAP = 8.0f;  // at least this between two x labels
// The position a pointer picks in a line chart (up to 10 points beside the
// plot, never above or below it); none outside or without positions.
std::optional<std::size_t> line_hover_index(ImVec2 pointer, const Rect& plot, std::size_t n);
// The bar a pointer picks: inside the plot only.
std::optional<std::size_t> bar_hover_index(ImVec2 pointer, const Rect& plot, std::size_t n);

// A bar's vertical extent from its value's y and the zero line's y0: at
// least 1.5 high, hanging below the zero line for 0.
struct BarSpan {
  float top = 0.0f;
  float bottom = 0.0f;
  bool operator==(const BarSpan&) const = default;
};
BarSpan bar_span(float y, float y0);
// A bar's width in its slot: 62 % of it, 3 to 34.
float bar_width(float slot);

// Where the read-out box for a guide at x with `rows` lines goes: right of
// the guide, or left of it where it would pass the plot's right side; never
// left of the plot.
Rect readout_rect(const Rect& plot, float x, std::size_t rows);

// The area under a polyline as one mesh: two vertices per point (the point
// in the colour at the opacity, then straight down to the floor in
// transparent black), two triangles per neighbouring pair. Fewer than two
// points give nothing.
tk::MeshShape fill_under_mesh(std::span<const ImVec2> points, float floor_y, Color32 colour, float opacity);

// hbars: the scale's top (at least 1), the label column, the track's ends
// and a bar's length.
double hbars_top(std::span<const HBar> items);
float hbars_label_width(float width);
float hbars_track_end(float x0, float row_right);
float hbars_length(float x0, float x1, double value, double top);

// ---- painters ----

// Plot background and outline over rect.
void frame(const tk::Painter& painter, const Rect& rect);
// Five value lines across the plot with their money labels.
void axis_grid(const tk::Painter& painter, const Rect& plot, double lo, double hi);
// A soft vertical gradient under a polyline down to floor_y.
void fill_under(const tk::Painter& painter, std::span<const ImVec2> points, float floor_y, Color32 colour,
                float opacity);
// A polyline with a two-layer glow (a dot for a single point).
void glow_line(const tk::Painter& painter, std::vector<ImVec2> points, Color32 colour);
// The read-out box beside a guide at x.
void tooltip(const tk::Painter& painter, const Rect& plot, float x, std::span<const ReadoutRow> rows);

// ---- charts ----

// Takes exactly width x height (hover only) and draws the framed line chart.
void line_chart(tk::Ui& ui, float width, float height, std::span<const Series> series,
                std::span<const std::string> labels);
// Takes exactly width x height (hover only) and draws one bar per value.
void bar_chart(tk::Ui& ui, float width, float height, std::span<const double> values,
               std::span<const std::string> labels);
// One 26-high row per item at the available width; nothing without items.
void hbars(tk::Ui& ui, std::span<const HBar> items);
// Draws into rect; takes no space.
void sparkline(const tk::Painter& painter, const Rect& rect, std::span<const double> values, Color32 colour);

}  // namespace ui::finance_charts
