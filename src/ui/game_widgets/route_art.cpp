#include "ui/game_widgets/route_art.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/dash.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/tessellation.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes::art {

using tk::Color32;
using tk::Rect;

namespace {

constexpr float GROUND_FROM_BOTTOM = 50.0f;
// The market figure beside a column's top.
constexpr float MARKET_FIGURE_SIZE = theme::TYPE_CAPTION;
constexpr float MARKET_FIGURE_GAP = 4.0f;
constexpr float BADGE_RADIUS = 29.0f;
constexpr float LABEL_SIZE = theme::TYPE_LABEL;
// Room kept between a lifted label and the badges' top corners.
constexpr float LABEL_CLEARANCE = 4.0f;
constexpr Color32 LABEL_FILL = Color32::from_rgba_premultiplied(6, 17, 36, 235);

// Distance in kilometres as the labels show it; a broken figure reads as 0.
double shown_km(double km) { return std::isfinite(km) ? km : 0.0; }

}  // namespace

// ---- geometry and texts ----

ImVec2 arc_point(ImVec2 from, ImVec2 to, float bow, float t) {
  const ImVec2 c((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f - bow);
  const float u = 1.0f - t;
  return from * (u * u) + c * (2.0f * u * t) + to * (t * t);
}

std::array<ImVec2, ARC_SAMPLES> arc_samples(ImVec2 from, ImVec2 to, float bow) {
  std::array<ImVec2, ARC_SAMPLES> pts{};
  for (std::size_t i = 0; i < ARC_SAMPLES; ++i) {
    pts[i] = arc_point(from, to, bow, float(i) / float(ARC_SAMPLES - 1));
  }
  return pts;
}

std::array<float, 3> dot_params(double time) {
  std::array<float, 3> t{};
  for (int k = 0; k < 3; ++k) {
    const double x = 0.22 * time + double(k) / 3.0;
    const double f = x - std::floor(x);
    // A time so large (or broken) that no fraction is left puts the dot at the start.
    t[std::size_t(k)] = std::isfinite(f) ? float(f) : 0.0f;
  }
  return t;
}

float hero_bow(float height, double distance_km) {
  const float d = float(shown_km(distance_km));
  const float reach = std::min(d / 12000.0f, 1.0f);
  return std::min(40.0f + 0.5f * height * std::max(reach, 0.0f), 0.62f * height);
}

std::pair<ImVec2, ImVec2> hero_ends(const Rect& band) {
  const float inset = std::min(130.0f, std::max(70.0f, 0.14f * band.width()));
  const float y = band.max.y - GROUND_FROM_BOTTOM;
  // A band narrower than two insets puts A right of B; drawn as computed.
  return {ImVec2(band.min.x + inset, y), ImVec2(band.max.x - inset, y)};
}

std::string hero_label(double distance_km, std::optional<uint32_t> block_min) {
  std::string text = engine::fmt_km_plain(distance_km);
  if (block_min) text += fmt::format("   {}", engine::fmt_duration(*block_min));
  return engine::text::to_upper(text);
}

Rect label_box(ImVec2 apex, ImVec2 text_size) {
  return Rect::from_center_size(ImVec2(apex.x, apex.y - 4.0f), ImVec2(text_size.x + 22.0f, text_size.y + 10.0f));
}

Rect badge_rect(ImVec2 centre) {
  // The hexagon stands on a corner: a corner at the top and bottom, flat sides left and right.
  const float half_width = BADGE_RADIUS * std::numbers::sqrt3_v<float> * 0.5f;
  return Rect::from_center_size(centre, ImVec2(2.0f * half_width, 2.0f * BADGE_RADIUS));
}

Rect hero_label_box(const Rect& band, ImVec2 apex, ImVec2 text_size) {
  const Rect box = label_box(apex, text_size);
  const auto [a, b] = hero_ends(band);
  if (!box.intersects(badge_rect(a)) && !box.intersects(badge_rect(b))) return box;
  const float bottom = std::min(a.y, b.y) - BADGE_RADIUS - LABEL_CLEARANCE;
  const float lifted = std::max(bottom - box.height(), band.min.y);
  return box.translate(ImVec2(0.0f, lifted - box.min.y));
}

// ---- painting ----

std::vector<tk::Shape> arc_line_shapes(ImVec2 from, ImVec2 to, float bow, Color32 colour) {
  const std::array<ImVec2, ARC_SAMPLES> pts = arc_samples(from, to, bow);
  const std::vector<ImVec2> line(pts.begin(), pts.end());
  std::vector<tk::Shape> shapes;
  shapes.push_back(tk::line(line, {9.0f, hud::additive(colour, 0.05f)}));
  shapes.push_back(tk::line(line, {4.5f, hud::additive(colour, 0.10f)}));
  // The pattern starts with a dash at `from` and stands still.
  for (tk::Shape& dash : tk::dashed_shapes(line, false, {1.8f, hud::lighten(colour, 0.25f)},
                                           {.dash = ARC_DASH, .gap = ARC_GAP}))
    shapes.push_back(std::move(dash));
  return shapes;
}

namespace {

// An arc's lines stand still while its chord, bow and colour do, and every
// card of the list and the band draw them each frame: their triangles are
// made once at the origin and drawn moved to where the arc starts.
struct ArcLines {
  std::vector<tk::Tessellation> parts;
};
struct KeptArcs {
  std::unordered_map<uint64_t, ArcLines> by_key;
};
constexpr std::size_t KEPT_ARCS_MAX = 512;

uint64_t bits(float f) { return uint64_t(std::bit_cast<uint32_t>(f)); }

void paint_arc_lines(const tk::Painter& painter, ImVec2 from, ImVec2 to, float bow, Color32 colour) {
  if (painter.ctx == nullptr || painter.list == nullptr) {
    for (const tk::Shape& s : arc_line_shapes(from, to, bow, colour)) painter.add(s);
    return;
  }
  const ImVec2 chord = to - from;
  const uint64_t key = tk::Id::make("route_arc_lines")
                           .with(bits(chord.x) << 32 | bits(chord.y))
                           .with(bits(bow) << 32 | uint64_t(colour.to_im()))
                           .with(bits(painter.opacity))
                           .value;
  KeptArcs& kept = tk::temp_get_or_insert_with<KeptArcs>(*painter.ctx, tk::Id::make("route_arcs_kept"),
                                                         [] { return KeptArcs{}; });
  auto it = kept.by_key.find(key);
  if (it == kept.by_key.end()) {
    if (kept.by_key.size() >= KEPT_ARCS_MAX) kept.by_key.clear();
    ArcLines made;
    for (const tk::Shape& s : arc_line_shapes({0.0f, 0.0f}, chord, bow, colour))
      made.parts.push_back(tk::tessellate_for(painter, s));
    it = kept.by_key.emplace(key, std::move(made)).first;
  }
  for (const tk::Tessellation& t : it->second.parts) tk::add_tessellation_moved(painter, t, from);
}

}  // namespace

ImVec2 paint_arc(const tk::Painter& painter, ImVec2 from, ImVec2 to, float bow, Color32 colour, double time,
                 bool animate) {
  paint_arc_lines(painter, from, to, bow, colour);
  if (animate) {
    const Color32 halo = hud::additive(colour, 0.18f);
    const Color32 core = hud::lighten(colour, 0.7f);
    for (const float t : dot_params(time)) {
      const ImVec2 p = arc_point(from, to, bow, t);
      painter.circle_filled(p, 7.0f, halo);
      painter.circle_filled(p, 2.6f, core);
    }
  }
  return arc_point(from, to, bow, 0.5f);
}

void paint_badge(const tk::Painter& painter, ImVec2 centre, std::string_view code, std::string_view caption,
                 Color32 colour) {
  const float x = centre.x, y = centre.y;
  painter.add(hud::glow(Rect::from_center_size(centre, ImVec2(46.0f, 46.0f)), colour, 0.30f, 22.0f));
  const std::vector<ImVec2> hex = hud::hexagon(x, y, BADGE_RADIUS);
  painter.add(hud::gradient_poly(hex, hud::tint(colour, 0.35f), hud::tint(hud::darken(colour, 0.55f), 0.55f), false));
  painter.add(tk::closed_line(hex, {1.6f, colour}));
  painter.text(centre, tk::Align2::center_center(), code, {17.48f, theme::bold()}, theme::TEXT_PRIMARY);
  hud::paint_caps(painter, x, y + 41.0f, tk::Align2::center_center(), caption, 11.5f, theme::semibold(),
                  theme::TEXT_MUTED);
}

void route_hero(tk::Ui& ui, End origin, End dest, double distance_km, std::optional<uint32_t> block_min,
                Color32 accent, float height) {
  const float w = ui.available_width();
  const auto [r, resp] = ui.allocate_exact_size(ImVec2(w, height), tk::Sense::hover());
  (void)resp;
  // Out of view it costs one test and asks for nothing.
  if (!ui.is_rect_visible(r)) return;
  const double time = tk::input_time(*ui.ctx);
  tk::request_repaint_after(*ui.ctx, HERO_REPAINT_SECONDS);
  const tk::Painter p = ui.painter.with_clip_rect(r.expand(30.0f));

  const float yg = r.max.y - GROUND_FROM_BOTTOM;
  p.add(hud::gradient_hline(r.min.x + 8.0f, r.max.x - 8.0f, yg, 1.0f,
                            {{0.0f, tk::TRANSPARENT},
                             {0.2f, hud::tint(accent, 0.35f)},
                             {0.8f, hud::tint(accent, 0.35f)},
                             {1.0f, tk::TRANSPARENT}}));
  const auto [a, b] = hero_ends(r);
  const ImVec2 apex = paint_arc(p, a, b, hero_bow(height, distance_km), accent, time, true);
  paint_badge(p, a, origin.code, origin.caption, accent);
  paint_badge(p, b, dest.code, dest.caption, accent);

  const auto galley = p.layout_no_wrap(hero_label(distance_km, block_min), {LABEL_SIZE, theme::bold()},
                                       theme::TEXT_PRIMARY);
  const ImVec2 ts = galley->size();
  const Rect box = hero_label_box(r, apex, ts);
  const std::vector<ImVec2> outline = hud::chamfer(box, 5.0f);
  p.add(hud::glow(box.shrink(2.0f), accent, 0.12f, 12.0f));
  p.add(tk::convex_polygon(outline, LABEL_FILL, tk::NO_STROKE));
  p.add(tk::closed_line(outline, {1.0f, hud::tint(accent, 0.8f)}));
  p.galley(box.center() - ts * 0.5f, galley);
}

// ---- the demand bars ----

float bar_fraction(const Bar& bar) {
  if (!(bar.market > 0.0)) return 0.0f;
  const double f = bar.captured / bar.market;
  // NaN (a broken capture) lights nothing; infinities clamp like any value.
  if (std::isnan(f)) return 0.0f;
  return float(std::clamp(f, 0.0, 1.0));
}

BarColumn bar_column(const Rect& chart, std::size_t count, std::size_t index) {
  const float slot = chart.width() / float(std::max<std::size_t>(count, 1));
  const float width = std::min(std::max(slot / 2.0f, 26.0f), 70.0f);
  const float half = width / 2.0f;
  const float cx = chart.min.x + slot * (float(index) + 0.5f);
  return {cx - half, cx + half, cx, chart.min.y + 20.0f, chart.max.y - 22.0f};
}

float columns_width(float chart_width, std::size_t count, float last_figure) {
  if (count == 0 || !(chart_width > 0.0f)) return std::max(chart_width, 0.0f);
  const Rect chart = Rect::from_xyxy(0.0f, 0.0f, chart_width, 1.0f);
  float reserve = 0.0f;
  // Each round gives up what is still missing; the last column moves left
  // by less than that, so a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    const Rect columns = Rect::from_xyxy(0.0f, 0.0f, chart_width - reserve, 1.0f);
    const float room = chart.max.x - (bar_column(columns, count, count - 1).right + MARKET_FIGURE_GAP);
    if (room >= last_figure) break;
    reserve += last_figure - room;
  }
  return chart_width - std::min(reserve, chart_width * 0.25f);
}

Rect lit_rect(const BarColumn& col, float shown) {
  const float h = col.bottom - col.top;
  const float bottom = col.bottom - 4.0f;
  return Rect::from_xyxy(col.left + 4.0f, bottom - shown * (h - 8.0f), col.right - 4.0f, bottom);
}

Rect fitted_text_rect(ImVec2 at, tk::Align2 anchor, ImVec2 size, float lo, float hi) {
  Rect box = anchor.anchor_size(at, size);
  // Pushed back inside lo..hi; the left edge wins when it cannot fit at all.
  if (box.max.x > hi) box = box.translate({hi - box.max.x, 0.0f});
  if (box.min.x < lo) box = box.translate({lo - box.min.x, 0.0f});
  return box;
}

void fitted_text(const tk::Painter& p, ImVec2 at, tk::Align2 anchor, const std::string& text, tk::FontId font,
                 Color32 colour, float lo, float hi) {
  constexpr float SMALLEST = 9.0f;
  const float room = std::max(hi - lo, 0.0f);
  auto g = p.layout_no_wrap(text, font, colour);
  if (g->size().x > room && font.size > SMALLEST) {
    font.size = std::max(SMALLEST, std::floor(font.size * room / g->size().x * 10.0f) / 10.0f);
    g = p.layout_no_wrap(text, font, colour);
  }
  p.galley(fitted_text_rect(at, anchor, g->size(), lo, hi).min, g);
}

std::string bar_figure(double value, std::string_view unit) {
  const double v = std::isfinite(value) ? value : 0.0;
  return v >= 100.0 ? fmt::format("{:.0f}{}", v, unit) : fmt::format("{:.1f}{}", v, unit);
}

std::string market_figure(const Bar& bar) { return bar_figure(bar.market, bar.unit); }

void demand_bars(tk::Ui& ui, std::span<const Bar> bars, float height) {
  const auto [r, resp] = ui.allocate_exact_size(ImVec2(ui.available_width(), height), tk::Sense::hover());
  if (bars.empty() || !ui.is_rect_visible(r)) return;
  const tk::Painter p = ui.painter.with_clip_rect(r.expand(16.0f));
  const tk::FontId market_font{MARKET_FIGURE_SIZE, tk::FontFamily::proportional()};
  // The columns leave room at the chart's right for the last market figure
  // at its own size: beside the last column a cargo total would otherwise be
  // squeezed to a few points and cut at the panel's edge.
  const std::optional<std::string> last_market = market_figure(bars.back());
  const float last_w = last_market ? p.layout_no_wrap(*last_market, market_font, theme::TEXT_MUTED)->size().x : 0.0f;
  const Rect cols = Rect::from_min_size(r.min, {columns_width(r.width(), bars.size(), last_w), r.height()});
  const float slot = cols.width() / float(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& bar = bars[i];
    const Color32 c = bar.colour;
    const BarColumn col = bar_column(cols, bars.size(), i);
    const float h = col.bottom - col.top;
    const float shown = tk::animate_value(*ui.ctx, resp.id.with(std::pair<std::string_view, uint64_t>("bar", i)),
                                          bar_fraction(bar), BAR_EASE_SECONDS);

    const Rect outline = Rect::from_xyxy(col.left, col.top, col.right, col.bottom);
    p.add(tk::convex_polygon(hud::chamfer(outline, 6.0f), hud::tint(c, 0.1f), {1.2f, hud::tint(c, 0.55f)}));
    const tk::Stroke tick{1.0f, hud::tint(c, 0.5f)};
    for (const float q : {0.25f, 0.5f, 0.75f}) {
      const float y = col.bottom - q * h;
      p.line_segment({col.left + 2.0f, y}, {col.left + 8.0f, y}, tick);
    }
    if (shown > 0.01f) {
      const Rect lit = lit_rect(col, shown);
      p.add(hud::glow(lit, c, 0.28f, 18.0f));
      p.add(hud::gradient_poly(hud::chamfer(lit, 4.0f), hud::lighten(c, 0.35f), hud::darken(c, 0.25f), false));
      p.line_segment(lit.min, {lit.max.x, lit.min.y}, {2.0f, hud::lighten(c, 0.7f)});
    }

    // Each figure keeps to its own slot of the chart: a figure too wide for
    // it is set smaller, and one still too wide moves back inside the chart.
    const float slot_left = cols.min.x + slot * float(i), slot_right = slot_left + slot;
    fitted_text(p, {col.cx, col.top - 4.0f}, {tk::Align::Center, tk::Align::Max}, bar_figure(bar.captured, bar.unit),
                {theme::TYPE_BODY, theme::bold()}, hud::lighten(c, 0.45f), slot_left, slot_right);
    fitted_text(p, {col.cx, col.bottom + 4.0f}, {tk::Align::Center, tk::Align::Min}, engine::text::to_upper(bar.label),
                {theme::TYPE_SMALL, theme::semibold()}, theme::TEXT_PRIMARY, slot_left, slot_right);
    // The market figure sits beside the column up to the next column (or the chart's edge).
    const float market_end = i + 1 < bars.size() ? bar_column(cols, bars.size(), i + 1).left - 2.0f : r.max.x;
    if (const std::optional<std::string> market = market_figure(bar))
      fitted_text(p, {col.right + MARKET_FIGURE_GAP, col.top + 8.0f}, tk::Align2::left_center(), *market, market_font,
                  theme::TEXT_MUTED, col.right + MARKET_FIGURE_GAP, market_end);
  }
}

}  // namespace ui::routes::art
