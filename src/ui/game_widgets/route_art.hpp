// Route pictures shared by the route list, the route detail, the planner and
// the passenger market: the animated band with its glowing arc between two
// hexagonal airport badges, the arc on its own, and the demand bar chart.
// They only paint: no game or interface state changes, no clicks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/shape.hpp"

namespace ui::tk {
struct Ui;
struct Painter;
}  // namespace ui::tk

namespace ui::routes::art {

// One end of a route: the airport's IATA code and its city.
struct End {
  std::string_view code;
  std::string_view caption;
};

// One column of the demand bars.
struct Bar {
  std::string label;  // "Y", "J", "F", "Cargo"; shown upper-cased
  std::string unit;   // appended to both figures ("" or "kg")
  double market = 0.0;
  double captured = 0.0;
  tk::Color32 colour;
};

// ---- the band ----

// Full-width band of the given height: ground line, arc, moving dots, the two
// badges and the distance label. Repaints itself every 33 ms while visible.
void route_hero(tk::Ui& ui, End origin, End dest, double distance_km, std::optional<uint32_t> block_min,
                tk::Color32 accent, float height);
// The glowing dashed arc from `from` to `to`, bowing up by `bow`; with
// animate, three dots travel along it. Returns the middle of the curve.
ImVec2 paint_arc(const tk::Painter& painter, ImVec2 from, ImVec2 to, float bow, tk::Color32 colour, double time,
                 bool animate);
// The arc's lines alone (its two glows, then its dashes), as paint_arc draws them.
std::vector<tk::Shape> arc_line_shapes(ImVec2 from, ImVec2 to, float bow, tk::Color32 colour);
// One hexagonal airport badge centred on the point, its caption below.
void paint_badge(const tk::Painter& painter, ImVec2 centre, std::string_view code, std::string_view caption,
                 tk::Color32 colour);

inline constexpr std::size_t ARC_SAMPLES = 37;
inline constexpr double HERO_REPAINT_SECONDS = 0.033;
inline constexpr float ARC_DASH = 7.0f;
inline constexpr float ARC_GAP = 4.0f;

// The point at t on the quadratic curve whose control point lies `bow` above
// the chord's middle.
ImVec2 arc_point(ImVec2 from, ImVec2 to, float bow, float t);
std::array<ImVec2, ARC_SAMPLES> arc_samples(ImVec2 from, ImVec2 to, float bow);
// Curve parameters of the three travelling dots at a time (seconds).
std::array<float, 3> dot_params(double time);
// The band's bow: 40 points, growing with the distance by up to half the
// height at 12,000 km, never above 0.62 of the height.
float hero_bow(float height, double distance_km);
// The two badge centres on the ground line of a band rectangle.
std::pair<ImVec2, ImVec2> hero_ends(const tk::Rect& band);
// "872 KM", or with a block time "872 KM   2H 05M".
std::string hero_label(double distance_km, std::optional<uint32_t> block_min);
// The label box of a text size, centred 4 points above the apex.
tk::Rect label_box(ImVec2 apex, ImVec2 text_size);
// Where the band's label goes: on the apex, or lifted clear above the badges
// when the arc is too short to hold it between them (a narrow band); never
// above the band's top.
tk::Rect hero_label_box(const tk::Rect& band, ImVec2 apex, ImVec2 text_size);
// The rectangle a badge's hexagon fills around its centre.
tk::Rect badge_rect(ImVec2 centre);

// ---- the demand bars ----

// Allocates the full available width by `height` and paints one column per bar.
void demand_bars(tk::Ui& ui, std::span<const Bar> bars, float height);

inline constexpr float BAR_EASE_SECONDS = 0.25f;

// The lit fraction: captured / market in 0..1, 0 without a market.
float bar_fraction(const Bar& bar);

struct BarColumn {
  float left = 0.0f;
  float right = 0.0f;
  float cx = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;

  bool operator==(const BarColumn&) const = default;
};
// Column `index` of `count` in the chart rectangle.
BarColumn bar_column(const tk::Rect& chart, std::size_t count, std::size_t index);
// How wide the columns' part of a chart `chart_width` wide is, so that a
// figure `last_figure` wide fits between the last column and the chart's
// right edge (beside the last column there is less than half a slot); at
// most a quarter of the chart is given up.
float columns_width(float chart_width, std::size_t count, float last_figure);
// The lit part of a column at the shown fraction (inset 4 from the sides and bottom).
tk::Rect lit_rect(const BarColumn& col, float shown);
// Where a text of `size` anchored at `at` goes when it must stay between the
// x positions lo and hi: moved inwards, its left edge kept when it is wider.
tk::Rect fitted_text_rect(ImVec2 at, tk::Align2 anchor, ImVec2 size, float lo, float hi);
// Paints the text there, set smaller (down to 9 points) when it is wider than hi - lo.
void fitted_text(const tk::Painter& p, ImVec2 at, tk::Align2 anchor, const std::string& text, tk::FontId font,
                 tk::Color32 colour, float lo, float hi);
// "{:.0}" from 100 up, else "{:.1}", then the unit.
std::string bar_figure(double value, std::string_view unit);
// The market figure beside a column's top, always shown: a fully lit column
// reads its figure above and beside it alike.
std::string market_figure(const Bar& bar);

}  // namespace ui::routes::art
