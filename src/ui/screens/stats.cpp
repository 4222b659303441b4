// The Airline Statistics screen: header with the range, six lifetime
// tiles, the history charts beside the service record, and the
// leaderboards (stats_board.cpp). Nothing here changes the game.
#include "ui/screens/stats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/ui.hpp"

namespace ui::stats {

namespace {

using engine::state::DayReport;
using engine::state::GameState;

// The frame's measures.
constexpr float HEIGHT_MARGIN = 20.0f;  // kept free above the window's bottom
constexpr float COMPACT_PANEL = 176.0f;
// The share only counts from 640 points up, where it gives 243.2. The 300 cap is reached at about
// 790.
constexpr float PANEL_SHARE = 0.38f;
constexpr float PANEL_MIN = 222.0f;
constexpr float PANEL_MAX = 300.0f;
constexpr float SIX_TILES_ABOVE = 1800.0f;
constexpr float HEADER_GAP = 4.0f;
constexpr float SECTION_GAP = 8.0f;

// Key-figure tiles.
constexpr float TILE_HEIGHT = 62.0f;
constexpr float TILE_GAP = 8.0f;
constexpr float TILE_ROW_GAP = 6.0f;

// The history panel's grid.
constexpr float THREE_COLUMNS_ABOVE = 780.0f;
constexpr float TWO_COLUMNS_ABOVE = 520.0f;
constexpr float CHART_CHROME = 64.0f;  // the panel's header band and padding
constexpr float CHART_GAP = 10.0f;
constexpr float CHART_MIN = 60.0f;
// Matches the six series that history_series builds. A smaller grid shows only the first ones.
constexpr std::size_t CHART_COUNT = 6;

// The row of the two panels.
constexpr float SERVICE_WIDTH = 300.0f;
constexpr float PANELS_GAP = 10.0f;

// The chart.
constexpr float CHART_CLIP_GROW = 6.0f;
constexpr float CHART_TITLE_SIZE = theme::TYPE_CAPTION;
constexpr float CHART_VALUE_SIZE = theme::TYPE_BODY;
constexpr float PLOT_TOP = 24.0f;
constexpr float PLOT_BOTTOM = 2.0f;
const tk::Color32 GRID_LINE = theme::PANEL_BORDER_35;
constexpr float EMPTY_TEXT_SIZE = theme::TYPE_SMALL;
constexpr std::string_view COLLECTING = "Collecting data...";
constexpr double FLAT_WIDEN = 1.0;
constexpr double RANGE_PAD = 0.12;
// 77 is 0.3 of 255, the same share as AREA_SHADE. The fill is a premultiplied colour, so its
// channels and its alpha have to be scaled together: change one and change the other.
constexpr uint8_t AREA_ALPHA = 77;
constexpr float AREA_SHADE = 0.3f;
constexpr float GLOW_WIDE = 7.0f;
constexpr float GLOW_WIDE_SHADE = 0.10f;
constexpr float GLOW_NARROW = 3.5f;
constexpr float GLOW_NARROW_SHADE = 0.18f;
constexpr float LINE_WIDTH = 1.8f;
constexpr float LINE_LIGHTEN = 0.2f;
constexpr double PULSE_HZ = 1.0;
constexpr float DOT_RADIUS = 3.0f;
constexpr float RING_RADIUS = 5.0f;
constexpr float RING_GROWTH = 3.0f;
// Asks for about 20 frames a second, which is enough for the one-second pulse on the last point.
constexpr double REPAINT_SECONDS = 0.05;
constexpr float HOVER_LINE_SHADE = 0.5f;
// Half of 255, to go with HOVER_LINE_SHADE. The outline pair below follows the same rule, with 179
// for 0.7.
constexpr uint8_t HOVER_LINE_ALPHA = 128;
constexpr float HOVER_DOT = 4.0f;
constexpr float BOX_CHAR_WIDTH = 7.5f;
constexpr float BOX_PADDING = 14.0f;
constexpr float BOX_HEIGHT = 20.0f;
constexpr float BOX_INSET = 40.0f;
constexpr float BOX_ABOVE = 16.0f;
constexpr float BOX_BELOW_TOP = 8.0f;
const tk::Color32 BOX_FILL = tk::Color32::from_rgba_premultiplied(7, 18, 40, 235);
constexpr float BOX_OUTLINE_SHADE = 0.7f;
constexpr uint8_t BOX_OUTLINE_ALPHA = 179;
constexpr float BOX_TEXT_SIZE = theme::TYPE_SMALL;

// The service record.
constexpr float GAUGE_SIZE = 52.0f;
constexpr float GAUGE_GAP = 6.0f;
constexpr float CLASS_GAP_COMPACT = 4.0f;
constexpr float CLASS_GAP = 8.0f;
constexpr float CLASS_BAR_HEIGHT = 10.0f;
constexpr float CLASS_BAR_ROUNDING = 3.0f;
const tk::Color32 CLASS_BAR_TRACK = theme::PANEL_BORDER_50;
constexpr float CLASS_LINE_SIZE = theme::TYPE_CAPTION;
const ImVec2 CLASS_NAME_CELL{70.0f, 16.0f};
constexpr float CLASS_TEXT_SIZE = theme::TYPE_SMALL;
constexpr float CLASS_ROW_BAR_HEIGHT = 8.0f;
constexpr float CLASS_COUNT_MIN_WIDTH = 40.0f;  // the count column, at least

// The title band.
constexpr std::string_view TITLE = "Airline Statistics";

// The leaderboards' header row.
constexpr float BOARD_TAB_HEIGHT = 32.0f;
constexpr float BOARD_GAP = 4.0f;

// In the order of the pax array in the stats, because class_line pairs the two by index.
constexpr std::array<std::string_view, 3> CLASS_SHORT = {"Eco", "Bus", "First"};

using Choice = std::pair<uint8_t, std::string_view>;
// The keys 0 and 1 are indices into RANGE_DAYS. Key 2 lies past its end, which range_reports takes
// as no limit, so a new limited range needs an entry in both arrays.
constexpr std::array<Choice, 3> RANGE_ITEMS = {
    {{0, "14 days"}, {1, "30 days"}, {2, "All"}}};
// The keys follow the order of a Row's values: profit, revenue, volume.
constexpr std::array<Choice, 3> SORT_ITEMS = {
    {{0, "Profit"}, {1, "Revenue"}, {2, "Volume"}}};

int64_t whole(double v) { return engine::num::trunc_to<int64_t>(v); }

}  // namespace

// ---- measures ----------------------------------------------------------------------

bool is_compact(float height) { return height < COMPACT_BELOW; }

// The smaller of the two limits wins. With 900 on offer, a window bottom at 800 and the cursor at
// 100, the result is 680. It can turn negative in a very short window, which simply counts as
// compact.
float measured_height(float available, float window_bottom, float cursor_top) {
  return std::min(available, window_bottom - cursor_top - HEIGHT_MARGIN);
}

float panel_height(float height) {
  if (is_compact(height)) return COMPACT_PANEL;
  // A height of 700 gives 266, and 900 would give 342 but is held to 300.
  return std::clamp(PANEL_SHARE * height, PANEL_MIN, PANEL_MAX);
}

std::size_t tiles_per_row(float width) { return width > SIX_TILES_ABOVE ? 6 : 3; }

// Columns times rows is the number of charts on show: six in a wide normal panel, four in a middle
// one, two in a narrow one. Compact panels have a single row, so they show three charts or one.
Grid chart_grid(float inner_width, bool compact) {
  if (inner_width > THREE_COLUMNS_ABOVE) return {3, compact ? 1u : 2u};
  // The middle width keeps three columns when compact, since with only one row two columns would
  // leave just two charts.
  if (inner_width > TWO_COLUMNS_ABOVE) return compact ? Grid{3, 1} : Grid{2, 2};
  return {1, compact ? 1u : 2u};
}

// Takes one gap per row, not one between rows, because history_body adds a space after every
// chart, the last in a column included. A 300 panel with two rows gives (300 - 64 - 20) / 2 = 108,
// and the compact 176 with one row gives 102.
float chart_height(float panel, std::size_t rows) {
  // Zero rows count as one, which keeps the division below defined.
  const float r = float(std::max<std::size_t>(rows, 1));
  return std::max((panel - CHART_CHROME - CHART_GAP * r) / r, CHART_MIN);
}

// ---- texts --------------------------------------------------------------------------

std::string whole_text(double v) { return engine::fmt_int(whole(v)); }
std::string money_text(double v) { return engine::fmt_money(whole(v)); }
// The record starts at nothing: a dash until a day has made a profit.
std::string best_day_text(double v) { return whole(v) > 0 ? money_text(v) : std::string("—"); }
// Expects a value already on the 0 to 100 scale, as history_series supplies for the load factor,
// not a fraction.
std::string percent_text(double v) { return engine::fmt_percent(v); }
// Infinities and NaN are shown as 0.0 instead of being printed as words.
std::string tenths_text(double v) { return fmt::format("{:.1f}", std::isfinite(v) ? v : 0.0); }

std::string route_name(uint64_t origin, uint64_t dest) { return engine::route_label_hyphen(origin, dest); }

// ---- figures ------------------------------------------------------------------------

std::array<Kpi, 6> kpis(const engine::state::Stats& s) {
  // Every figure is carried as a double so that one Formatter type serves all tiles. Cargo is
  // turned from kilograms into tonnes here and then cut by whole_text, so 12,900 kg reads 12.
  return {{
      {"Flights", double(s.flights), Icon::Fleet, theme::ACCENT_BLUE, whole_text},
      {"Passengers", double(engine::queries::passengers(s.pax)), Icon::Market, theme::ACCENT_ORANGE, whole_text},
      {"Cargo (t)", double(s.cargo_kg) / 1000.0, Icon::Cargo, theme::GOLD, whole_text},
      {"Distance (km)", s.distance_km, Icon::WorldMap, theme::ACCENT_BLUE, whole_text},
      {"Lifetime revenue", double(s.revenue), Icon::Finance, theme::POSITIVE_GREEN, money_text},
      {"Best day profit", double(s.best_day_profit), Icon::Trophy, theme::GOLD, best_day_text},
  }};
}

// Today's running report is the newest: the history ends with the day as
// it stands.
std::vector<const DayReport*> range_reports(const std::deque<DayReport>& reports, uint8_t range) {
  // Taking the newest reports means starting at size minus take. With 20 reports, range 0 starts
  // at index 6 and returns 6 to 19, while range 1 is limited by the 20 there are. An empty deque
  // gives an empty result.
  std::size_t take = reports.size();
  if (range < RANGE_DAYS.size()) take = std::min(take, RANGE_DAYS[range]);
  std::vector<const DayReport*> out;
  out.reserve(take);
  // The result points into the deque and owns nothing, so it must not outlive the reports. gather
  // uses it only within its own call.
  for (std::size_t i = reports.size() - take; i < reports.size(); ++i) out.push_back(&reports[i]);
  return out;
}

// Copies the figures out of the reports, so the series stay valid without them. All six get one
// value per report and therefore have equal lengths.
std::vector<Series> history_series(std::span<const DayReport* const> reports) {
  // The position in this list matters twice: the loop below fills the series by index, and
  // history_body drops series from the end when the grid is small.
  std::vector<Series> out = {
      {"Passengers / day", {}, theme::ACCENT_ORANGE, whole_text},
      {"Flights / day", {}, theme::ACCENT_BLUE, whole_text},
      {"Load factor", {}, theme::POSITIVE_GREEN, percent_text},
      {"Reputation", {}, theme::POSITIVE_GREEN, tenths_text},
      {"Share price", {}, theme::GOLD, engine::fmt_share_price},
      {"Cargo (t) / day", {}, theme::ACCENT_ORANGE, tenths_text},
  };
  for (Series& s : out) s.values.reserve(reports.size());
  for (const DayReport* r : reports) {
    out[0].values.push_back(double(r->pax));
    out[1].values.push_back(double(r->flights));
    // A day without seats reads 0 instead of dividing by zero. 150 passengers on 200 seats give
    // 75.
    out[2].values.push_back(r->seats > 0 ? double(r->pax) / double(r->seats) * 100.0 : 0.0);
    out[3].values.push_back(r->reputation);
    out[4].values.push_back(r->share_price);
    out[5].values.push_back(double(r->cargo_kg) / 1000.0);
  }
  return out;
}

// ---- chart geometry ---------------------------------------------------------------------

std::optional<ChartRange> chart_range(std::span<const double> values) {
  // One value makes no line. The caller reads the missing range as its sign to show the collecting
  // text.
  if (values.size() < 2) return std::nullopt;
  // The ends start crossed, so the first finite value sets both. They are still crossed after the
  // loop only if no finite value was found, which is what the test below detects.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo > hi) lo = hi = 0.0;  // nothing to chart but non-numbers
  // Equal values would leave no height to scale by. A series of 5s becomes 4 to 6 here and 3.76 to
  // 6.24 after padding, so its line runs through the middle of the plot.
  if (hi - lo < 1e-9) {
    lo -= FLAT_WIDEN;
    hi += FLAT_WIDEN;
  }
  // Keeps the highest and lowest points off the plot's edges: 0 to 100 becomes -12 to 112.
  const double pad = RANGE_PAD * (hi - lo);
  return ChartRange{lo - pad, hi + pad};
}

// Returns one point per value, in the same order, so an index from hover_index fits both the
// values and the points.
std::vector<ImVec2> glow_points(std::span<const double> values, const ChartRange& range, const tk::Rect& plot) {
  std::vector<ImVec2> out;
  const std::size_t n = values.size();
  out.reserve(n);
  const double span = range.hi - range.lo;
  for (std::size_t i = 0; i < n; ++i) {
    // Spaces the points evenly by index: three values land at 0, 0.5 and 1 of the width. A single
    // value has no step to divide by and sits on the left edge.
    const double t = n > 1 ? double(i) / double(n - 1) : 0.0;
    const double v = std::isfinite(values[i]) ? values[i] : range.lo;
    const double share = span > 0.0 ? (v - range.lo) / span : 0.0;
    // Screen y grows downward, so the share is taken off the bottom edge. In a range of -12 to
    // 112, the value 100 lies about 0.9 of the way up.
    out.push_back({plot.min.x + float(double(plot.width()) * t), plot.max.y - float(share * double(plot.height()))});
  }
  return out;
}

std::size_t hover_index(std::size_t n, float x, float left, float right) {
  // The 0 for an empty chart is no valid index, so the caller must know there are values before
  // using it. It also keeps n - 1 below from wrapping round.
  if (n == 0) return 0;
  const float w = right - left;
  // A pointer left or right of the plot reads the first or last value, and a plot without width
  // reads the first.
  const double t = w > 0.0f ? engine::num::clamp01(double(x - left) / double(w)) : 0.0;
  // Rounds to the nearest point rather than the one to the left. With 5 values over 100 to 300, x
  // = 160 gives 0.3 * 4 = 1.2 and so index 1.
  return std::min(n - 1, std::size_t(engine::num::round_u64(double(n - 1) * t)));
}

ImVec2 value_box_centre(const tk::Rect& chart, const tk::Rect& plot, ImVec2 point) {
  // In a chart narrower than twice the inset the left limit would lie right of the right limit, so
  // the box is centred instead.
  const float x = chart.width() < 2.0f * BOX_INSET
                      ? chart.center().x
                      : std::min(chart.max.x - BOX_INSET, std::max(chart.min.x + BOX_INSET, point.x));
  // The box is 20 high, so a centre 16 above the point leaves 6 between them. Close to the plot's
  // top the second limit wins and the box may cover the point.
  return {x, std::max(point.y - BOX_ABOVE, plot.min.y + BOX_BELOW_TOP)};
}

// ---- service figures ---------------------------------------------------------------------

Punctuality punctuality(const engine::state::Stats& s) {
  // Two different totals: flown flights for On time, flown plus cancelled for the other two. With
  // 80 on time, 15 delayed and 5 cancelled, the gauges read 80/95 = 0.84, 0.15 and 0.05. The sums
  // saturate so that huge counts can't wrap to a small divisor.
  const uint64_t flown = engine::num::add_sat(s.on_time, s.delayed);
  const uint64_t decided = engine::num::add_sat(flown, s.cancelled);
  Punctuality p;
  // With nothing flown the gauge keeps its default of 0, even when there are cancellations.
  if (flown > 0) p.on_time = float(double(s.on_time) / double(flown));
  if (decided > 0) {
    p.late = float(double(s.delayed) / double(decided));
    p.cancel = float(double(s.cancelled) / double(decided));
  }
  return p;
}

std::array<ClassShare, 3> class_split(const engine::state::Stats& s) {
  const uint64_t total = engine::queries::passengers(s.pax);
  // The record's own colours: first class in gold beside the two accents.
  constexpr std::array<tk::Color32, 3> colours = {theme::ACCENT_BLUE, theme::ACCENT_ORANGE, theme::GOLD};
  std::array<ClassShare, 3> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Name, count and colour are matched by index alone, so SEAT_CLASSES, the pax array and the
    // colours must keep the same class order.
    out[i] = {theme::SEAT_CLASSES[i].name, s.pax[i], total > 0 ? float(double(s.pax[i]) / double(total)) : 0.0f,
              colours[i]};
  }
  return out;
}

std::string class_hover_lines(const engine::state::Stats& s) {
  std::string out;
  for (const ClassShare& c : class_split(s)) {
    if (!out.empty()) out += '\n';
    out += fmt::format("{}: {}", c.name, engine::fmt_int(engine::num::saturate<int64_t>(double(c.count))));
  }
  return out;
}

std::string class_line(const engine::state::Stats& s) {
  std::array<std::string, 3> counts;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    counts[i] = fmt::format("{} {}", CLASS_SHORT[i], engine::fmt_int(engine::num::saturate<int64_t>(double(s.pax[i]))));
  }
  return fmt::format("{} · {} · {}", counts[0], counts[1], counts[2]);
}

// ---- the chart ---------------------------------------------------------------------------

namespace {

// Builds the glow from three strokes over the same points, the widest and faintest first, so that
// the lightened core line ends up on top. The two glow strokes are additive and brighten what is
// under them.
void paint_line(const tk::Painter& p, std::span<const ImVec2> pts, tk::Color32 c) {
  const std::vector<ImVec2> line(pts.begin(), pts.end());
  p.add(tk::line(line, {GLOW_WIDE, tk::to_additive(tk::scale(c, GLOW_WIDE_SHADE))}));
  p.add(tk::line(line, {GLOW_NARROW, tk::to_additive(tk::scale(c, GLOW_NARROW_SHADE))}));
  p.add(tk::line(line, {LINE_WIDTH, tk::lighten(c, LINE_LIGHTEN)}));
}

// Fills the space under the line with a strip that fades from the tinted line down to transparent
// at the bottom. Each point adds two vertices, the upper one at index 2i and the lower at 2i + 1.
void paint_area(const tk::Painter& p, std::span<const ImVec2> pts, float bottom, tk::Color32 c) {
  tk::MeshShape mesh;
  const tk::Color32 top = tk::Color32::from_rgba_premultiplied(
      tk::channel(c.r * AREA_SHADE), tk::channel(c.g * AREA_SHADE), tk::channel(c.b * AREA_SHADE), AREA_ALPHA);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    mesh.add_vertex(pts[i], top);
    mesh.add_vertex({pts[i].x, bottom}, tk::TRANSPARENT);
    // From the second point on, two triangles join the previous pair of vertices to the new one.
    // For i = 2, a is 2 and the triangles are 2, 3, 4 and 3, 5, 4. The indices rely on the order
    // in which the vertices are added above.
    if (i > 0) {
      const uint32_t a = uint32_t(2 * (i - 1));
      mesh.add_triangle(a, a + 1, a + 2);
      mesh.add_triangle(a + 1, a + 3, a + 2);
    }
  }
  p.add(std::move(mesh));
}

void paint_pulse(const tk::Painter& p, ImVec2 at, tk::Color32 c, double time) {
  // Swings between 0 and 1 once a second. The dot grows from radius 3 to 4 and the ring from 5 to
  // 8, while the ring fades from half strength to nothing as it widens.
  const float s = float(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * PULSE_HZ * time));
  p.circle_filled(at, DOT_RADIUS + s, tk::lighten(c, 0.5f));
  p.circle_stroke(at, RING_RADIUS + RING_GROWTH * s, {1.0f, tk::scale(c, (1.0f - s) * 0.5f)});
}

void paint_hover(const tk::Painter& p, const tk::Rect& chart, const tk::Rect& plot, ImVec2 point, tk::Color32 c,
                 const std::string& text) {
  // Scaling darkens the colour, then the alpha is set outright to the matching half.
  tk::Color32 line = tk::scale(c, HOVER_LINE_SHADE);
  line.a = HOVER_LINE_ALPHA;
  p.line_segment({point.x, plot.min.y}, {point.x, plot.max.y}, {1.0f, line});
  p.circle_filled(point, HOVER_DOT, theme::TEXT_PRIMARY);
  // The width is estimated from the number of characters and not measured: 10 characters give 10 *
  // 7.5 + 14 = 89. A larger BOX_TEXT_SIZE needs a larger BOX_CHAR_WIDTH too.
  const float half = (float(engine::text::char_count(text)) * BOX_CHAR_WIDTH + BOX_PADDING) / 2.0f;
  const ImVec2 centre = value_box_centre(chart, plot, point);
  const tk::Rect box = tk::Rect::from_center_size(centre, {2.0f * half, BOX_HEIGHT});
  tk::Color32 outline = tk::scale(c, BOX_OUTLINE_SHADE);
  outline.a = BOX_OUTLINE_ALPHA;
  p.rect_filled(box, tk::CornerRadius::same(3.0f), BOX_FILL);
  p.rect_stroke(box, tk::CornerRadius::same(3.0f), {1.0f, outline});
  p.text(centre, tk::Align2::center_center(), text, tk::FontId{BOX_TEXT_SIZE, theme::semibold()}, theme::TEXT_PRIMARY);
}

}  // namespace

// Reserves the space, paints title and newest value, then the grid, and adds the line, pulse and
// hover box only when chart_range finds a range. Later layers cover earlier ones, so the order of
// the calls is the stacking order.
void glow_chart(tk::Ui& ui, std::string_view id, std::string_view title, std::span<const double> values,
                tk::Color32 colour, Formatter formatter, float height) {
  const tk::Rect rect = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  // Named by its id, so that a chart keeps its hover when the grid changes.
  const tk::Response response = ui.interact(rect, ui.id.with(id), tk::Sense::hover());
  // Leaves only after the space has been allocated, so the layout is the same whether or not the
  // chart is in view. A chart out of view also asks for no repaint.
  if (!ui.is_rect_visible(rect.expand(CHART_CLIP_GROW))) return;
  // The last point lies exactly on the plot's right edge. The enlarged clip leaves room there for
  // the glow and the pulse, which a clip to the bare rectangle would cut.
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(rect.expand(CHART_CLIP_GROW)));

  hud::paint_caps(p, rect.min.x, rect.min.y, tk::Align2::left_top(), title, CHART_TITLE_SIZE, theme::semibold(),
                  theme::TEXT_MUTED);
  // back() needs at least one value. With exactly one, the figure is shown although the plot still
  // says it is collecting.
  if (!values.empty()) {
    p.text(rect.right_top(), tk::Align2{tk::Align::Max, tk::Align::Min}, formatter(values.back()),
           tk::FontId{CHART_VALUE_SIZE, theme::bold()}, colour);
  }
  const tk::Rect plot = tk::Rect::from_xyxy(rect.min.x, rect.min.y + PLOT_TOP, rect.max.x, rect.max.y - PLOT_BOTTOM);
  // Four lines, at the top, the bottom and each third between.
  for (int i = 0; i <= 3; ++i) {
    const float y = plot.min.y + plot.height() * float(i) / 3.0f;
    p.line_segment({plot.min.x, y}, {plot.max.x, y}, {1.0f, GRID_LINE});
  }
  const std::optional<ChartRange> range = chart_range(values);
  if (!range) {
    p.text(plot.center(), tk::Align2::center_center(), std::string(COLLECTING),
           tk::FontId{EMPTY_TEXT_SIZE, theme::semibold()}, theme::TEXT_MUTED);
    return;
  }
  // A range exists only with two or more values, so pts is not empty and pts.back() below is
  // valid.
  const std::vector<ImVec2> pts = glow_points(values, *range, plot);
  paint_area(p, pts, plot.max.y, colour);
  paint_line(p, pts, colour);
  paint_pulse(p, pts.back(), colour, tk::input_time(*ui.ctx));
  // Without this request the pulse would stand still until something else caused a frame.
  tk::request_repaint_after(*ui.ctx, REPAINT_SECONDS);

  if (response.hovered) {
    if (const std::optional<ImVec2> at = tk::pointer_pos(*ui.ctx)) {
      // Points and values have the same length, so one index serves both the marker and its text.
      const std::size_t k = hover_index(values.size(), at->x, plot.min.x, plot.max.x);
      paint_hover(p, rect, plot, pts[k], colour, formatter(values[k]));
    }
  }
}

// ---- panels ------------------------------------------------------------------------------

namespace {

// What one frame shows, gathered before drawing.
struct Frame {
  float height = 0.0f;  // measured below the header
  bool compact = false;
  float panel = 0.0f;
  std::array<Kpi, 6> tiles;
  std::vector<Series> series;
  Punctuality punctuality;
  // A copy, from which the split bar, its hover text and the class rows are all worked out while
  // drawing.
  engine::state::Stats stats;
  std::vector<Row> routes;
  std::vector<Row> aircraft;
};

// Works out everything the panels need from one height, so compact layout and panel height can't
// disagree within a frame. It reads the chosen range, so the range selector has to run first.
Frame gather(const GameState& game, const StatsUi& sel, float height) {
  Frame f;
  f.height = height;
  f.compact = is_compact(height);
  f.panel = panel_height(height);
  f.tiles = kpis(game.stats);
  const std::vector<const DayReport*> reports = range_reports(game.reports, sel.range);
  f.series = history_series(reports);
  f.punctuality = punctuality(game.stats);
  f.stats = game.stats;
  // Both tables are built whichever tab is open, because the tab can still be changed by the board
  // header after this point.
  f.routes = route_rows(game);
  f.aircraft = aircraft_rows(game);
  return f;
}

void range_selector(tk::Ui& slot, uint8_t& range) {
  hud::segmented(slot, "stats_range", range, std::span<const Choice>(RANGE_ITEMS));
}

// Whether the range selector fits in the title band beside the title.
bool range_in_band(const tk::Ui& ui) {
  // Measures the same items that range_selector draws. If the two used different lists, the fit
  // test would be wrong.
  const float width = hud::segmented_width(ui.painter, std::span<const Choice>(RANGE_ITEMS));
  return hud::header_slot_fits(ui.painter, ui.available_width(), TITLE, width,
                               hud::header_detail::in_side_panel(*ui.ctx));
}

void kpi_tiles(tk::Ui& ui, const std::array<Kpi, 6>& tiles) {
  const float avail = ui.available_width();
  const std::size_t per_row = tiles_per_row(avail);
  // The gaps lie only between tiles, one fewer than the tiles: 1,000 points with three in a row
  // give (1000 - 16) / 3 = 328 each.
  const float w = std::max((avail - TILE_GAP * float(per_row - 1)) / float(per_row), 1.0f);
  for (std::size_t first = 0; first < tiles.size(); first += per_row) {
    ui.allocate_ui_with_layout({avail, TILE_HEIGHT}, tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = TILE_GAP;
      for (std::size_t i = first; i < std::min(first + per_row, tiles.size()); ++i) {
        const Kpi& k = tiles[i];
        row.allocate_ui_with_layout({w, TILE_HEIGHT}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cell) {
          cell.set_min_width(w);
          // The label is part of the tile's id, so labels have to stay different from one another.
          hud::kpi_tile(cell, std::pair<std::string_view, std::string_view>("stat_kpi", k.label), k.label, k.icon,
                        k.value, k.formatter, k.colour);
        });
      }
    });
    ui.add_space(TILE_ROW_GAP);
  }
}

hud::HudPanel framed(std::string_view title, tk::Color32 accent, Icon icon, float min_height) {
  hud::HudPanel p = hud::panel(title, accent, icon);
  p.min_height = min_height;
  p.padding = theme::PANEL_PADDING;
  return p;
}

void history_body(tk::Ui& ui, const Frame& f) {
  const Grid grid = chart_grid(ui.available_width(), f.compact);
  const float h = chart_height(f.panel, grid.rows);
  // The grid may have fewer cells than there are series, and the rest are then not drawn.
  const std::size_t shown = std::min(CHART_COUNT, grid.columns * grid.rows);
  ui.spacing.item_spacing.x = CHART_GAP;
  ui.columns(grid.columns, [&](std::span<tk::Ui> cols) {
    for (std::size_t i = 0; i < shown && i < f.series.size(); ++i) {
      // Fills the grid row by row: with two columns, charts 0 and 2 go left, 1 and 3 right.
      tk::Ui& col = cols[i % grid.columns];
      const Series& s = f.series[i];
      // The id comes from the series' index and not from its place in the grid.
      glow_chart(col, fmt::format("ch{}", i), s.label, s.values, s.colour, s.formatter, h);
      col.add_space(CHART_GAP);
    }
  });
}

void class_bar(tk::Ui& ui, const Frame& f) {
  const auto [rect, response] = ui.allocate_exact_size({ui.available_width(), CLASS_BAR_HEIGHT}, tk::Sense::hover());
  const tk::CornerRadius round = tk::CornerRadius::same(CLASS_BAR_ROUNDING);
  ui.painter.rect_filled(rect, round, CLASS_BAR_TRACK);
  // Each segment starts where the one before ended, so the fractions add up along the track. With
  // no passengers all widths are 0 and only the empty track is seen.
  float x = rect.min.x;
  for (const ClassShare& c : class_split(f.stats)) {
    const float w = c.fraction * rect.width();
    if (w > 0.0f) ui.painter.rect_filled(tk::Rect::from_xyxy(x, rect.min.y, x + w, rect.max.y), round, c.colour);
    x += w;
  }
  tk::Response hover = response;
  hover.on_hover_text(class_hover_lines(f.stats));
  ui.label(tk::RichText(class_line(f.stats)).with_size(CLASS_LINE_SIZE).with_color(theme::TEXT_MUTED));
}

void class_rows(tk::Ui& ui, const Frame& f) {
  const tk::FontId font{CLASS_TEXT_SIZE, tk::FontFamily::proportional()};
  const auto shares = class_split(f.stats);
  std::vector<std::string> counts;
  // The first pass formats the counts and finds the widest, since the bars can't be sized before
  // the count column is known.
  float count_w = 0.0f;
  for (const ClassShare& c : shares) {
    counts.push_back(engine::fmt_int(engine::num::saturate<int64_t>(double(c.count))));
    count_w = std::max(count_w, ui.painter.layout_no_wrap(counts.back(), font, theme::TEXT_MUTED)->size().x);
  }
  // One bar length and one count column for every class: the bars end
  // together, clear of their head lights, and the counts end at the panel's
  // edge, so the row never runs out of its panel.
  count_w = std::max(count_w, CLASS_COUNT_MIN_WIDTH);
  // Each row as high as its name's cell, not a button's height: the rows
  // sit under the split bar and its line without pushing the boards down.
  const float interact = ui.spacing.interact_size.y;
  // Changed on the shared ui, so the old value must be put back after the rows, or the widgets
  // that follow would shrink as well.
  ui.spacing.interact_size.y = CLASS_NAME_CELL.y;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const ClassShare& c = shares[i];
    ui.horizontal([&](tk::Ui& row) {
      // As high as the row, so the name stands level with its bar and count.
      const ImVec2 name_cell{CLASS_NAME_CELL.x, std::max(CLASS_NAME_CELL.y, row.available_size().y)};
      row.allocate_ui_with_layout(name_cell, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& cell) {
        cell.set_min_size(name_cell);
        cell.label(tk::RichText(std::string(c.name)).with_size(CLASS_TEXT_SIZE).with_color(theme::TEXT_PRIMARY));
      });
      const float reach = hud::progress_head_reach(CLASS_ROW_BAR_HEIGHT);
      // What is left after the count column, the head light's reach and two item gaps. The floor
      // of 1 keeps the bar's width positive in a very narrow panel.
      const float bar = std::max(row.available_width() - count_w - reach - 2.0f * row.spacing.item_spacing.x, 1.0f);
      hud::progress_bar(row, c.fraction, c.colour, bar, CLASS_ROW_BAR_HEIGHT);
      row.add_space(reach);
      row.right_to_left([&](tk::Ui& end) {
        end.label(tk::RichText(counts[i]).with_size(CLASS_TEXT_SIZE).with_color(theme::TEXT_MUTED));
      });
    });
  }
  ui.spacing.interact_size.y = interact;
}

void service_body(tk::Ui& ui, const Frame& f) {
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = GAUGE_GAP;
    struct Dial {
      float fraction;
      std::string_view label;
      tk::Color32 colour;
    };
    const std::array<Dial, 3> dials = {{{f.punctuality.on_time, "On time", theme::POSITIVE_GREEN},
                                        {f.punctuality.late, "Late", theme::GOLD},
                                        {f.punctuality.cancel, "Cancel", theme::NEGATIVE_RED}}};
    // The three read as one row: they share the value size the longest text allows.
    float value_size = std::numeric_limits<float>::max();
    for (const Dial& d : dials)
      value_size = std::min(value_size, hud::radial_value_text_size(row.painter, GAUGE_SIZE, hud::gauge_percent_text(d.fraction)));
    for (const Dial& d : dials)
      hud::radial_gauge_text(row, d.fraction, hud::gauge_percent_text(d.fraction), d.label, d.colour, GAUGE_SIZE, value_size);
  });
  ui.add_space(f.compact ? CLASS_GAP_COMPACT : CLASS_GAP);
  hud::caption(ui, "Passengers by class", theme::TYPE_CAPTION_SMALL);
  // The split bar and its line always; a row per class where there is room.
  class_bar(ui, f);
  if (!f.compact) class_rows(ui, f);
}

// The two panels side by side in a row aligned to the top, each at least
// the panels' height and as tall as its own content: the shorter one is not
// stretched to the other's foot.
void history_and_service(tk::Ui& ui, const Frame& f) {
  // The service record has a fixed width and the history takes the rest: 1,200 points leave 890.
  // That width decides the chart grid inside.
  const float history_w = std::max(ui.available_width() - SERVICE_WIDTH - PANELS_GAP, 1.0f);
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = PANELS_GAP;
    const auto cell = [&](float w, const hud::HudPanel& panel, auto&& body) {
      row.allocate_ui_with_layout({w, f.panel}, tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& c) {
        c.set_min_width(w);
        panel.show(c, body);
      });
    };
    cell(history_w, framed("Performance history", theme::ACCENT_BLUE, Icon::Stats, f.panel),
         [&](tk::Ui& in) { history_body(in, f); });
    cell(SERVICE_WIDTH, framed("Service record", theme::POSITIVE_GREEN, Icon::Gauge, f.panel),
         [&](tk::Ui& in) { service_body(in, f); });
  });
}

void board_header(tk::Ui& ui, StatsUi& sel) {
  ui.horizontal([&](tk::Ui& row) {
    // The choice is written straight into the selection, and the board is drawn after this header,
    // so it reads the current tab and sort key.
    hud::segmented_ex(row, "stats_board_tab", sel.board_tab,
                      {hud::SegItem<uint8_t>{TAB_ROUTES, Icon::Routes, "Routes"},
                       hud::SegItem<uint8_t>{TAB_AIRCRAFT, Icon::Fleet, "Aircraft"}},
                      0.0f, BOARD_TAB_HEIGHT, theme::ACCENT_ORANGE);
    row.right_to_left([&](tk::Ui& right) {
      right.with_layout(tk::Layout::top_down(tk::Align::Max), [&](tk::Ui& group) {
        hud::caption(group, "Sort by", theme::TYPE_CAPTION_SMALL);
        hud::segmented(group, "stats_sort", sel.board_sort, std::span<const Choice>(SORT_ITEMS));
      });
    });
  });
}

void leaderboards(tk::Ui& ui, const Frame& f, StatsUi& sel) {
  framed("Leaderboards", theme::ACCENT_ORANGE, Icon::Trophy, 0.0f).show(ui, [&](tk::Ui& in) {
    board_header(in, sel);
    in.add_space(BOARD_GAP);
    // Must be read after the header row and gap, as the height runs from the cursor's present
    // position to the bottom of the screen.
    const float h = board_area_height(in.ctx->screen_rect.max.y, in.cursor.min.y);
    in.allocate_ui_with_layout({in.available_width(), h}, in.layout, [&](tk::Ui& area) {
      area.set_min_height(h);
      const bool aircraft = sel.board_tab == TAB_AIRCRAFT;
      // Rows and headings are both picked by the tab, so the third column's heading fits the
      // figures under it.
      board(area, aircraft ? f.aircraft : f.routes, board_headings(sel.board_tab), sel);
    });
  });
}

}  // namespace

void show(tk::Ui& ui, GameState& game, UiState& state) {
  StatsUi& sel = state.stats;
  state.tab_request.reset();  // the screen has no tabs to open at launch
  // Decided once, before anything is drawn, and used for both places below, so the range selector
  // appears exactly once: in the title band or in a row of its own.
  const bool in_band = range_in_band(ui);
  hud::screen_header(ui, Icon::Stats, TITLE, "Records hall · lifetime totals · leaderboards", [&](tk::Ui& slot) {
    if (in_band) range_selector(slot, sel.range);
  });
  if (!in_band) {
    ui.horizontal([&](tk::Ui& row) { row.right_to_left([&](tk::Ui& right) { range_selector(right, sel.range); }); });
  }
  ui.add_space(HEADER_GAP);
  // Comes after the header and the possible selector row for two reasons: the height is measured
  // from the cursor they leave behind, and the reports are picked by the range the selector holds.
  const Frame f = gather(game, sel, measured_height(ui.available_size().y, ui.ctx->screen_rect.max.y, ui.cursor.min.y));
  kpi_tiles(ui, f.tiles);
  history_and_service(ui, f);
  ui.add_space(SECTION_GAP);
  leaderboards(ui, f, sel);
}

}  // namespace ui::stats
