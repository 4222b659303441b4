#include "ui/map/overlays.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/filter_bar.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/panels.hpp"
#include "ui/map/planner.hpp"
#include "ui/map/render_markers.hpp"
#include "ui/tk/floating.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/style.hpp"
#include "ui/tk/text.hpp"

namespace ui::map {

namespace {

using data::airports::AIRPORTS;
using tk::Color32;
using tk::Rect;
namespace theme = ui::theme;


using icons::Icon;

constexpr Color32 DIVIDER = theme::PANEL_BORDER_90;
constexpr Color32 COORD_BLUE = theme::BLUE_LIGHT;
constexpr Color32 NOTICE_RED = theme::RED_LIGHT;
constexpr std::string_view HINT = "Right-click / Esc: back";

// ---- layout ----

// The strips, from the map's edges.
constexpr float EDGE = 12.0f;             // every strip's background keeps this far in
constexpr float TOP_BAND_HEIGHT = 44.0f;      // the top band, banner or filter and status
const ImVec2 STRIP_PAD = {10.0f, 6.0f};   // between a strip's background and its content
const ImVec2 BANNER_PAD = {12.0f, 6.0f};
const ImVec2 STRIP_SPACING = {8.0f, 8.0f};
constexpr float STRIP_GAP = 8.0f;         // between two strips
constexpr float COLUMN_GAP_BELOW = 10.0f; // between the top band and the controls column
constexpr float LEGEND_HEIGHT = 34.0f;
constexpr float LEGEND_SHARE = 0.62f;     // of the map's width, at most
constexpr float LEGEND_MIN_WIDTH = 80.0f; // narrower, the legend is left out

// The controls column.
constexpr float BUTTON = 32.0f;           // a square control button
constexpr float METER = 58.0f;            // the zoom meter's height
constexpr float METER_WIDTH = 10.0f;
constexpr int METER_BARS = 10;
const ImVec2 COLUMN_PAD = {6.0f, 8.0f};
constexpr float COLUMN_SPACING = 6.0f;
constexpr float COLUMN_WIDTH = 48.0f;     // a button, its pads, and room for its hover growth
constexpr float COLUMN_HEIGHT = 216.0f;   // the content's room; the background follows what is drawn
constexpr float COLUMN_ABOVE_MIDDLE = 98.0f;  // a tall map's column starts this far above its middle
constexpr float ZOOM_STEP = 1.6f;         // one press of a zoom button

// A control button, and the zoom meter's bars.
constexpr float HOVER_GROW = 1.2f;        // a hovered button grows by this on each side
constexpr float GLOW_INSET = 3.0f;        // its hover glow, inside it
constexpr float BUTTON_CHAMFER = 7.0f;
constexpr float ICON_INSET = 7.0f;        // an icon inside its button
constexpr float GLYPH_INSET = 9.0f;       // a plus or minus inside its button
constexpr float GLYPH_STROKE = 2.0f;
constexpr float HOVER_GLOW = 0.22f;        // its hover glow's strength at full hover,
constexpr float HOVER_GLOW_ROUNDING = 4.2f;
constexpr float HOVER_GLOW_BLUR = 12.0f;
constexpr float BORDER_ACCENT = 0.4f;      // its outline: this much of the accent at rest,
constexpr float BORDER_ACCENT_HOVER = 0.5f;  // and this much more under the pointer
constexpr float INK_REST = 0.5f;           // its glyph: halfway from muted to white at rest, white hovered
constexpr int ZOOM_BUTTONS = 2;            // always in the column, whatever it gives up
constexpr Color32 BUTTON_TOP = rgba(17, 40, 81, 242);
constexpr Color32 BUTTON_BOTTOM = rgba(7, 17, 41, 242);
constexpr Color32 METER_LIT = theme::BLUE_SKY;
constexpr Color32 METER_GLOW = rgba(9, 21, 35, 0);  // additive, around a lit bar
constexpr Color32 METER_UNLIT = theme::PANEL_BORDER_80;
constexpr float METER_GAP = 2.0f;         // between two bars
constexpr float METER_ROUNDING = 1.0f;
constexpr float METER_GLOW_ROUNDING = 2.1f, METER_GLOW_BLUR = 6.0f;
constexpr float METER_LEAST = 0.02f;       // of the meter, lit at the least zoom

// A strip's background.
constexpr float STRIP_CUT = 9.0f;         // its two cut corners, at most
constexpr float SHADOW_DROP = 4.0f;
constexpr float SHADOW_BLUR = 14.0f;
constexpr Color32 SHADOW = rgba(0, 0, 0, 115);
constexpr Color32 STRIP_TOP = rgba(12, 29, 61, 235);
constexpr Color32 STRIP_BOTTOM = rgba(5, 13, 31, 235);
constexpr float BRACKET_DOWN = 18.0f;     // the accent's bracket: down the left edge,
constexpr float BRACKET_ALONG = 46.0f;    // and along the top
constexpr float BRACKET_STROKE = 1.6f;
constexpr float STRIP_BORDER_ACCENT = 0.35f;  // the outline: this much of the accent in the panel border
// An outline mixed from the panel border toward the accent, a little dimmed
// (all four channels scaled, so it stays as translucent as it is dark).
constexpr float BORDER_DIM = 0.95f;

// The banner.
constexpr float BANNER_ROW = 32.0f;       // each row as high as the single row of a wide map
constexpr float SPINNER = 22.0f;          // its cell; the arc's radius and stroke below
constexpr float SPINNER_RADIUS = 8.0f;
constexpr float SPINNER_STROKE = 1.8f, SPINNER_HUB = 2.5f;
constexpr double SPINNER_TURN = 90.0;      // degrees a second
constexpr float SPINNER_SWEEP = 270.0f;    // degrees of the arc
constexpr int SPINNER_POINTS = 20;
constexpr float CHIP_LEAD = 8.0f, CHIP_TRAIL = 18.0f;  // a status chip's room before and after its text
constexpr float PLAN_LABEL_FROM = 150.0f;  // "Plan route" keeps its label in a status strip this wide
constexpr float LIVE_DOT = 9.0f;          // a live chip's extra width for its dot
constexpr float NOTICE_ICON = 14.0f;
constexpr float TITLE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float HINT_SIZE = 10.0f;         // the hint, the zoom
constexpr float LETTER_SIZE = 11.5f;       // the coordinates

// The legend.
constexpr float LEGEND_TEXT = theme::TYPE_TAG;
constexpr float SWATCH = 14.0f;           // a marker's cell
const ImVec2 ROUTE_SWATCH = {18.0f, 10.0f};
constexpr float SWATCH_GAP = 6.0f;        // the layout's spacing between a swatch and its label
constexpr float ENTRY_GAP = 4.0f;         // after a marker entry
constexpr float DIVIDER_HEIGHT = 16.0f;
constexpr float DIVIDER_WIDTH = 1.0f;
constexpr float BASE_SWATCH_RADIUS = 4.0f, AIRPORT_SWATCH_RADIUS = 3.5f;
constexpr float SWATCH_BLEED = 3.0f;      // a marker's ring may reach this far past its cell
constexpr float ROUTE_GLOW_WIDTH = 4.0f, ROUTE_CORE_WIDTH = 1.6f;  // a route's glow under its core
constexpr Color32 PROFIT_GLOW = rgba(12, 41, 25, 0);  // additive, as the map's own routes
constexpr Color32 LOSS_GLOW = rgba(48, 17, 16, 0);
constexpr Color32 NEW_GLOW = rgba(12, 29, 46, 0);

// A strip: its content in a child area over `area`, its background (the used
// rectangle grown by the margin) beneath. It lives in a floating layer laid
// where its background lay last frame (its largest extent on the first), so
// the layer, not the map under it, has the pointer there.
template <typename F>
Rect strip(tk::Context& ctx, tk::Id id, const Rect& area, tk::Layout layout, ImVec2 spacing, ImVec2 margin,
           Color32 accent, const Rect& clip, std::vector<Rect>& blocks, F&& content,
           std::optional<Rect> first_guess = std::nullopt) {
  const tk::Id bg_id = id.with("bg");
  const Rect last = tk::temp_get<Rect>(ctx, bg_id).value_or(first_guess.value_or(area).expand2(margin));
  Rect bg = Rect::nothing();
  tk::floating::layer(ctx, {.id = id, .rect = last, .order = tk::floating::Order::Foreground}, [&](tk::Ui& lu) {
    lu.painter.clip = clip;
    const tk::ShapeSlot slot = lu.reserve_shape_slot();
    tk::Ui c = lu.child_with_id(area, layout, id.with("content"));
    c.spacing.item_spacing = spacing;
    content(c);
    const Rect used = c.min_rect.is_finite() ? c.min_rect : Rect::from_min_size(area.min, {0, 0});
    bg = used.expand2(margin);
    lu.fill_shape_slot(slot, strip_shapes(bg, accent));
  });
  tk::temp_insert(ctx, bg_id, bg);
  blocks.push_back(bg);
  return bg;
}

void divider(tk::Ui& ui, float height) {
  const auto [cell, r] = ui.allocate_exact_size({DIVIDER_WIDTH, height}, tk::Sense::hover());
  (void)r;
  ui.painter.rect_filled(cell, {}, DIVIDER);
}

// ---- the planner banner ----

// The width ui.label takes for this text on one line.
float label_width(tk::Ui& ui, const tk::RichText& text) {
  const tk::Style& st = tk::style(*ui.ctx);
  const float inf = std::numeric_limits<float>::infinity();
  return tk::layout(*ui.ctx, tk::rich_text_job(text, st, st.visuals.text_color(), inf))->size().x;
}

// One item of the banner: its width and how it draws itself into a row.
struct BannerItem {
  float width = 0.0f;
  std::function<void(tk::Ui&)> draw;
};

// The turning arc at the banner's start.
BannerItem spinner(double t) {
  return {SPINNER, [t](tk::Ui& row) {
            const auto [cell, r] = row.allocate_exact_size({SPINNER, SPINNER}, tk::Sense::hover());
            (void)r;
            const ImVec2 c = cell.center();
            const float a0 = float(std::fmod(t * SPINNER_TURN, 360.0));  // degrees in a turn
            row.painter.add(tk::line(hud::arc_points(c.x, c.y, SPINNER_RADIUS, a0, a0 + SPINNER_SWEEP, SPINNER_POINTS),
                                     {SPINNER_STROKE, theme::ACCENT_ORANGE}));
            row.painter.circle_filled(c, SPINNER_HUB, theme::ACCENT_ORANGE);
          }};
}

// The two steps as chips: done in green, the one to take live in orange.
void step_chips(std::vector<BannerItem>& items, const tk::Painter& p, const MapUi& map) {
  auto iata = [](uint64_t a) { return a < AIRPORTS.size() ? std::string(AIRPORTS[a].iata) : std::string("?"); };
  auto chip = [&](std::string text, Color32 colour, bool live) {
    const float w = hud::chip_size(p, text).x + (live ? LIVE_DOT : 0.0f);
    items.push_back({w, [text = std::move(text), colour, live](tk::Ui& row) { hud::chip(row, text, colour, live); }});
  };
  if (map.planner_origin)
    chip(fmt::format("1 Origin · {}", iata(*map.planner_origin)), theme::POSITIVE_GREEN, false);
  else
    chip("1 Origin · select a base", theme::ACCENT_ORANGE, true);
  if (map.planner_target)
    chip(fmt::format("2 Target · {}", iata(*map.planner_target)), theme::POSITIVE_GREEN, false);
  else if (map.planner_origin)
    chip("2 Target · select destination", theme::ACCENT_ORANGE, true);
  else
    chip("2 Target · –", theme::TEXT_MUTED, false);
}

// A notice wider than the banner wraps onto more lines.
BannerItem notice_item(tk::Ui& ui, const std::string& message, float width, float spacing) {
  const tk::RichText text = tk::RichText(message).with_size(theme::TYPE_NOTE)
                                .with_family(tk::FontFamily::proportional()).with_color(NOTICE_RED);
  const float full_w = label_width(ui, text);
  const float text_w = std::min(full_w, std::max(width - NOTICE_ICON - spacing, 1.0f));
  return {NOTICE_ICON + spacing + text_w, [text, text_w, wraps = text_w < full_w](tk::Ui& row) {
            hud::icon(row, Icon::Warning, NOTICE_ICON, theme::NEGATIVE_RED);
            if (!wraps) {
              row.label(text);
              return;
            }
            row.allocate_ui_with_layout({text_w, 0.0f}, tk::Layout::top_down(tk::Align::Min),
                                        [&](tk::Ui& cell) { cell.label(text); });
          }};
}

// The hint is only a reminder: it is left out rather than taking a row of
// its own.
void hint_item(std::vector<BannerItem>& items, tk::Ui& ui, float width, float spacing, float exit_w) {
  float used = 0.0f;
  for (const BannerItem& it : items) used += it.width + spacing;
  const tk::RichText text = hud::caps(HINT, HINT_SIZE).with_color(theme::TEXT_MUTED);
  const float hint_w = label_width(ui, text);
  if (used + hint_w + spacing + exit_w <= width) items.push_back({hint_w, [text](tk::Ui& row) { row.label(text); }});
}

// Whole items to a row, as many as fit.
void banner_layout(tk::Ui& ui, const std::vector<BannerItem>& items, float width, float spacing) {
  std::vector<float> widths;
  for (const BannerItem& it : items) widths.push_back(it.width);
  std::size_t next = 0;
  for (std::size_t count : banner_rows(width, widths, spacing)) {
    ui.allocate_ui_with_layout({width, BANNER_ROW}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = spacing;
      for (std::size_t i = 0; i < count; ++i) items[next + i].draw(row);
    });
    next += count;
  }
}

void planner_banner(tk::Ui& ui, const MapUi& map, double t, std::vector<panels::Action>& actions) {
  const float spacing = ui.spacing.item_spacing.x;
  const float width = ui.available_width();
  const tk::RichText title = hud::caps_bold("Route planner", TITLE_SIZE).with_color(theme::TEXT_PRIMARY);
  std::vector<BannerItem> items = {spinner(t), {label_width(ui, title), [title](tk::Ui& row) { row.label(title); }}};
  step_chips(items, ui.painter, map);
  const hud::GameButton exit{.label = "Exit", .small = true, .style = hud::STYLE_SECONDARY, .icon = Icon::Cross};
  const float exit_w = exit.width(ui.painter);
  if (map.planner_notice && t - map.notice_time < NOTICE_SECONDS) items.push_back(notice_item(ui, *map.planner_notice, width, spacing));
  else hint_item(items, ui, width, spacing, exit_w);
  bool exit_clicked = false;
  items.push_back({exit_w, [&](tk::Ui& row) { exit_clicked = exit.show(row).clicked; }});
  banner_layout(ui, items, width, spacing);
  if (exit_clicked) actions.push_back(panels::ExitPlanner{});
}

// ---- the status strip ----

void status_strip(tk::Ui& ui, const engine::state::GameState& game, std::vector<panels::Action>& actions) {
  const bool labelled = ui.available_width() >= PLAN_LABEL_FROM;
  const hud::GameButton plan{.label = labelled ? std::string_view("Plan route") : std::string_view(),
                             .style = hud::STYLE_PRIMARY, .icon = Icon::Routes};
  tk::Response r = plan.show(ui);
  r.on_hover_text("Route planner: pick a base, lock a destination, confirm");
  if (r.clicked) actions.push_back(panels::EnterPlanner{});

  uint64_t airborne = 0;
  for (const engine::state::Flight& fl : game.flights)
    if (fl.status == engine::state::FlightStatus::Departed || fl.status == engine::state::FlightStatus::InFlight)
      ++airborne;
  struct ChipSpec {
    std::string text;
    Color32 colour;
    bool live;
  };
  const ChipSpec chips[] = {{fmt::format("{} airborne", airborne), theme::ACCENT_BLUE, airborne > 0},
                             {fmt::format("Level {}", game.airline_level()), theme::ACCENT_ORANGE, false}};
  for (const ChipSpec& c : chips) {
    const float need = status_chip_need(hud::caps_width(ui.painter, c.text, theme::TYPE_CAPTION, theme::semibold()), c.live);
    if (ui.available_width() < need) break;
    hud::chip(ui, c.text, c.colour, c.live);
  }
}

// ---- the controls column ----

// A control button draws a plus, a minus or an icon.
enum class Glyph : uint8_t { Plus, Minus, Icon };

Color32 border_toward(Color32 accent, float amount) {
  return tk::scale(tk::lerp(theme::PANEL_BORDER, accent, amount), BORDER_DIM);
}

// A control button's face at hover h (0..1): its glow, body and outline.
void button_face(const tk::Painter& p, const Rect& rect, float h) {
  const Color32 blue = theme::ACCENT_BLUE;
  p.add(tk::RectShape{rect.shrink(GLOW_INSET), tk::CornerRadius::same(HOVER_GLOW_ROUNDING),
                      hud::additive(blue, std::clamp(HOVER_GLOW * h, 0.0f, 1.0f)), {}, HOVER_GLOW_BLUR});
  const std::vector<ImVec2> pts = hud::chamfer(rect, BUTTON_CHAMFER);
  p.add(hud::gradient_poly(pts, BUTTON_TOP, BUTTON_BOTTOM, false));
  p.add(tk::closed_line(pts, {theme::HAIRLINE, border_toward(blue, BORDER_ACCENT + BORDER_ACCENT_HOVER * h)}));
}

void button_glyph(const tk::Painter& p, const Rect& rect, Glyph glyph, Icon icon, Color32 ink) {
  if (glyph == Glyph::Icon) {
    icons::paint_icon(p, rect.shrink(ICON_INSET), icon, ink);
    return;
  }
  const ImVec2 c = rect.center();
  const tk::Stroke stroke{GLYPH_STROKE, ink};
  p.line_segment({rect.min.x + GLYPH_INSET, c.y}, {rect.max.x - GLYPH_INSET, c.y}, stroke);
  if (glyph == Glyph::Plus) p.line_segment({c.x, rect.min.y + GLYPH_INSET}, {c.x, rect.max.y - GLYPH_INSET}, stroke);
}

tk::Response control_button(tk::Ui& ui, Glyph glyph, std::string_view hover_text, Icon icon = Icon::Plus) {
  auto [cell, r] = ui.allocate_exact_size({BUTTON, BUTTON}, tk::Sense::clicks());
  tk::probe::widget(ui, tk::probe::Kind::Button, "", r);
  const float h = tk::animate_bool(*ui.ctx, r.id.with("hover"), r.hovered, theme::HOVER_SECONDS);
  const Rect rect = cell.expand(HOVER_GROW * h);
  button_face(ui.painter, rect, h);
  button_glyph(ui.painter, rect, glyph, icon, tk::lerp(theme::TEXT_MUTED, tk::WHITE, INK_REST + (1.0f - INK_REST) * h));
  r.on_hover_cursor_hand();
  r.on_hover_text(hover_text);
  return r;
}

void zoom_meter(tk::Ui& ui, float zoom) {
  const auto [m, r] = ui.allocate_exact_size({METER_WIDTH, METER}, tk::Sense::hover());
  (void)r;
  const int lit = zoom_meter_lit(zoom);
  const float s = m.height() / float(METER_BARS);
  for (int i = 0; i < METER_BARS; ++i) {
    const float y0 = m.max.y - s * float(i + 1) + METER_GAP / 2.0f;
    const Rect bar = Rect::from_xyxy(m.min.x, y0, m.max.x, y0 + s - METER_GAP);
    if (i < lit) {
      ui.painter.rect_filled(bar, tk::CornerRadius::same(METER_ROUNDING), METER_LIT);
      ui.painter.add(tk::RectShape{bar, tk::CornerRadius::same(METER_GLOW_ROUNDING), METER_GLOW, {}, METER_GLOW_BLUR});
    } else {
      ui.painter.rect_filled(bar, tk::CornerRadius::same(METER_ROUNDING), METER_UNLIT);
    }
  }
}

void controls_column(tk::Ui& ui, const engine::state::GameState& game, MapUi& map, const Rect& view,
                     const ControlsPlace& place) {
  const bool in = control_button(ui, Glyph::Plus, "Zoom in").clicked;
  if (place.meter) zoom_meter(ui, map.zoom);
  const bool out = control_button(ui, Glyph::Minus, "Zoom out").clicked;
  const bool network =
      place.network && control_button(ui, Glyph::Icon, "Fly to your network", Icon::Headquarters).clicked;
  const bool world = place.world && control_button(ui, Glyph::Icon, "Whole world", Icon::WorldMap).clicked;
  if (in) map.fly_to = zoom_goal(map, ZOOM_STEP);
  if (out) map.fly_to = zoom_goal(map, 1.0f / ZOOM_STEP);
  if (network) map.fly_to = network_goal(game, map.map_rect, view);
  if (world) map.fly_to = world_goal(map);
}

// ---- the legend ----

// Entries that no longer fit are left out whole rather than drawn past the
// strip's end; each returns false once one did not fit.
bool fits(tk::Ui& ui, float w) { return ui.available_width() >= w; }
float label_w(tk::Ui& ui, std::string_view s) { return hud::caps_width(ui.painter, s, LEGEND_TEXT, theme::semibold()); }

bool legend_markers(tk::Ui& ui, const MapFrame& f) {
  struct MarkerEntry {
    render::Kind kind;
    const char* label;
    float radius;
  };
  const MarkerEntry markers[] = {{render::Kind::Base, "Base", BASE_SWATCH_RADIUS},
                                 {render::Kind::Served, "Served", AIRPORT_SWATCH_RADIUS},
                                 {render::Kind::Airport, "Airport", AIRPORT_SWATCH_RADIUS},
                                 {render::Kind::Locked, "Locked", AIRPORT_SWATCH_RADIUS}};
  for (const MarkerEntry& e : markers) {
    if (!fits(ui, SWATCH + SWATCH_GAP + label_w(ui, e.label) + SWATCH_GAP + ENTRY_GAP)) return false;
    const auto [cell, r] = ui.allocate_exact_size({SWATCH, SWATCH}, tk::Sense::hover());
    (void)r;
    // At full intensity, not selected, in step with the map's markers.
    render::paint_marker(ui.painter.with_clip_rect(cell.expand(SWATCH_BLEED)), cell.center().x, cell.center().y,
                         e.radius, e.kind, 1.0f, 0.0f, f.t, 0.0);
    ui.label(hud::caps(e.label, LEGEND_TEXT).with_color(theme::TEXT_MUTED));
    ui.add_space(ENTRY_GAP);
  }
  return true;
}

bool legend_routes(tk::Ui& ui) {
  struct RouteEntry {
    const char* label;
    Color32 core;
    Color32 glow;
  };
  const RouteEntry routes[] = {{"Profit", theme::POSITIVE_GREEN, PROFIT_GLOW},
                               {"Loss", theme::NEGATIVE_RED, LOSS_GLOW},
                               {"New", theme::ACCENT_BLUE, NEW_GLOW}};
  for (const RouteEntry& e : routes) {
    if (!fits(ui, ROUTE_SWATCH.x + SWATCH_GAP + label_w(ui, e.label) + SWATCH_GAP)) return false;
    const auto [cell, r] = ui.allocate_exact_size(ROUTE_SWATCH, tk::Sense::hover());
    (void)r;
    const float y = cell.center().y;
    ui.painter.line_segment({cell.min.x, y}, {cell.max.x, y}, {ROUTE_GLOW_WIDTH, e.glow});
    ui.painter.line_segment({cell.min.x, y}, {cell.max.x, y}, {ROUTE_CORE_WIDTH, e.core});
    ui.label(hud::caps(e.label, LEGEND_TEXT).with_color(theme::TEXT_MUTED));
  }
  return true;
}

// The pointer's coordinates and the zoom.
void legend_readout(tk::Ui& ui, const MapFrame& f) {
  std::optional<PointD> world;
  if (f.hovered && f.pointer) world = f.view.to_world(*f.pointer);
  const std::string coords = coordinates_text(world);
  ui.label(tk::RichText(coords).with_size(LETTER_SIZE).with_family(theme::semibold()).with_color(COORD_BLUE));
  const std::string zoom = fmt::format("×{:.1f}", f.zoom);
  if (fits(ui, hud::caps_width(ui.painter, zoom, HINT_SIZE, theme::semibold())))
    ui.label(hud::caps(zoom, HINT_SIZE).with_color(theme::TEXT_MUTED));
}

void legend(tk::Ui& ui, const MapFrame& f) {
  if (!legend_markers(ui, f) || !fits(ui, 1.0f)) return;
  divider(ui, DIVIDER_HEIGHT);
  if (!legend_routes(ui) || !fits(ui, 1.0f)) return;
  divider(ui, DIVIDER_HEIGHT);
  legend_readout(ui, f);
}

}  // namespace

std::vector<tk::Shape> strip_shapes(const Rect& r, Color32 accent) {
  const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  const std::vector<ImVec2> pts = hud::chamfer(r, STRIP_CUT);
  std::vector<tk::Shape> out;
  out.reserve(4);  // shadow, body, outline, bracket
  out.push_back(tk::RectShape{Rect::from_xyxy(x0, y0 + SHADOW_DROP, x1, y1 + SHADOW_DROP),
                              tk::CornerRadius::same(SHADOW_DROP), SHADOW, {}, SHADOW_BLUR});
  out.push_back(hud::gradient_poly(pts, STRIP_TOP, STRIP_BOTTOM, false));
  out.push_back(tk::closed_line(pts, {theme::HAIRLINE, border_toward(accent, STRIP_BORDER_ACCENT)}));
  out.push_back(tk::line({{x0, y0 + BRACKET_DOWN}, {x0, y0 + STRIP_CUT}, {x0 + STRIP_CUT, y0}, {x0 + BRACKET_ALONG, y0}},
                         {BRACKET_STROKE, accent}));
  return out;
}

std::vector<std::size_t> banner_rows(float width, std::span<const float> widths, float spacing) {
  std::vector<std::size_t> rows;
  float x = 0.0f;
  for (float w : widths) {
    if (rows.empty() || x + spacing + w > width) {
      rows.push_back(1);
      x = w;
    } else {
      ++rows.back();
      x += spacing + w;
    }
  }
  return rows;
}

std::optional<Rect> planner_banner_rect(tk::Context& ctx) {
  return tk::temp_get<Rect>(ctx, tk::Id::make("map_strips").with("banner").with("bg"));
}

ControlsPlace controls_place(const Rect& m, float top_min, float bottom_max) {
  ControlsPlace p;
  const float cy = m.center().y;
  auto need = [&] {
    float h = 2.0f * COLUMN_PAD.y + float(ZOOM_BUTTONS) * BUTTON;  // pads above and below
    int n = ZOOM_BUTTONS;
    if (p.meter) h += METER, ++n;
    if (p.network) h += BUTTON, ++n;
    if (p.world) h += BUTTON, ++n;
    return h + COLUMN_SPACING * float(n - 1);
  };
  p.top = cy - COLUMN_ABOVE_MIDDLE;
  if (p.top >= top_min && p.top + need() <= bottom_max) return p;
  p.top = std::max(top_min, std::min(p.top, bottom_max - need()));
  bool* const drops[] = {&p.meter, &p.world, &p.network};
  for (bool* d : drops) {
    if (p.top + need() <= bottom_max) break;
    *d = false;
    p.top = std::max(top_min, std::min(cy - COLUMN_ABOVE_MIDDLE, bottom_max - need()));
  }
  p.shown = p.top + need() <= bottom_max;
  return p;
}

tk::Id filter_popup_id(std::string_view list) {
  return tk::Id::make("map_strips").with("filter").with("content").with(list);
}

bool wide_map(float map_width, bool compact) { return map_width >= WIDE_MAP_MIN_WIDTH || compact; }

float status_chip_need(float caps_width, bool live) {
  return CHIP_LEAD + caps_width + CHIP_TRAIL + (live ? LIVE_DOT : 0.0f);
}

std::size_t status_chips_fit(float available, std::span<const float> needs) {
  std::size_t n = 0;
  for (float need : needs) {
    if (available < need) break;
    available -= need;
    ++n;
  }
  return n;
}

int zoom_meter_lit(float zoom) {
  const float f = std::max(std::log(zoom) / std::log(MAX_ZOOM), METER_LEAST);
  int lit = 0;
  for (int i = 0; i < METER_BARS; ++i)  // a bar lights once the zoom passes its middle
    if ((float(i) + 0.5f) / float(METER_BARS) <= f) ++lit;
  return lit;
}

Camera camera_goal(const MapUi& map) {
  if (map.fly_to) return *map.fly_to;
  return Camera{map.centre.x, map.centre.y, map.zoom};
}

Camera zoom_goal(const MapUi& map, float factor) {
  Camera c = camera_goal(map);
  c.zoom = std::clamp(c.zoom * factor, MIN_ZOOM, MAX_ZOOM);
  return c;
}

Camera world_goal(const MapUi& map) { return Camera{camera_goal(map).x, WORLD_VIEW.y, WORLD_VIEW.zoom}; }

std::optional<Camera> network_goal(const engine::state::GameState& game, const Rect& map_rect, const Rect& view) {
  // network_view fits at the map rectangle's own scale; the camera scales by
  // the wider view rectangle, so the zoom is taken back by their ratio. Both
  // rectangles share their centre, so the fitted point stays in the middle.
  std::optional<Camera> c = network_view(game, map_rect);
  if (!c) return std::nullopt;
  const double ratio = std::max(double(map_rect.width()), 1.0) / std::max(double(view.width()), 1.0);
  c->zoom = std::clamp(float(double(c->zoom) * ratio), MIN_ZOOM, MAX_ZOOM);
  return c;
}

std::string coordinates_text(std::optional<PointD> world) {
  if (!world) return "–";
  double x = std::fmod(world->x, 1.0);
  if (x < 0.0) x += 1.0;
  // Back from the Mercator square to degrees.
  const double lon = x * 360.0 - 180.0;
  const double lat = std::atan(std::sinh(M_PI * (1.0 - 2.0 * world->y))) * 180.0 / M_PI;
  return fmt::format("{:.2f}°{}  {:.2f}°{}", std::abs(lat), lat >= 0.0 ? "N" : "S", std::abs(lon),
                     lon >= 0.0 ? "E" : "W");
}

namespace {

// What the overlays share: the map, the strips' ids and the rectangles taken.
struct Strips {
  tk::Context& ctx;
  const MapFrame& f;
  const Rect& m;  // the map's rectangle
  tk::Id base = tk::Id::make("map_strips");
  std::vector<Rect>& blocks;
};

// The planner's banner over the band, wrapping onto more rows on a narrow
// map (whole items at a time); returns its bottom.
float banner_strip(Strips& s, const Rect& band, MapUi& map, std::vector<panels::Action>& actions) {
  const Rect area = Rect::from_xyxy(band.min.x + BANNER_PAD.x, band.min.y + BANNER_PAD.y, band.max.x - BANNER_PAD.x,
                                    s.m.max.y);
  return strip(s.ctx, s.base.with("banner"), area, tk::Layout::top_down(tk::Align::Min), STRIP_SPACING, BANNER_PAD,
               theme::ACCENT_ORANGE, s.m, s.blocks, [&](tk::Ui& ui) { planner_banner(ui, map, s.f.t, actions); },
               // Before it is first drawn: one row.
               Rect::from_min_size(area.min, {area.width(), BANNER_ROW}))
      .max.y;
}

// The filter strip from the band's left, the status strip after it to the band's right.
void filter_and_status(Strips& s, const Rect& band, const engine::state::GameState& game, MapUi& map,
                       std::vector<panels::Action>& actions) {
  const Rect& m = s.m;
  const Rect filter_area = band.shrink2(STRIP_PAD);
  const Rect filter_bg = strip(s.ctx, s.base.with("filter"), filter_area, tk::Layout::left_to_right(tk::Align::Center),
                               STRIP_SPACING, STRIP_PAD, theme::ACCENT_BLUE, m, s.blocks,
                               [&](tk::Ui& ui) { filter_bar(ui, game, map, m); });
  const float left = std::min(band.max.x, std::max(band.min.x, filter_bg.max.x + STRIP_GAP));
  const Rect status_area = Rect::from_xyxy(left + STRIP_PAD.x, filter_area.min.y, filter_area.max.x, filter_area.max.y);
  strip(s.ctx, s.base.with("status"), status_area, tk::Layout::right_to_left(tk::Align::Center), STRIP_SPACING,
        STRIP_PAD, theme::ACCENT_ORANGE, m, s.blocks, [&](tk::Ui& ui) { status_strip(ui, game, actions); });
}

// The top band: the planner's banner, or on a wide map the filter and
// status strips; returns its bottom.
float top_band(Strips& s, const engine::state::GameState& game, MapUi& map, bool wide,
               std::vector<panels::Action>& actions) {
  const Rect& m = s.m;
  const Rect band = Rect::from_xyxy(m.min.x + EDGE, m.min.y + EDGE, m.max.x - EDGE, m.min.y + EDGE + TOP_BAND_HEIGHT);
  if (s.f.planner_active) {
    // On a short map the route preview takes the top band; its footer has
    // the planner's buttons.
    const bool preview = map.planner_origin && map.planner_target;
    if (preview && panels::side_panel_covers_band(m, map.floating_dock)) return band.max.y;
    return banner_strip(s, band, map, actions);
  }
  if (wide) filter_and_status(s, band, game, map, actions);
  return band.max.y;
}

// The legend strip's right end, or none when the legend is not drawn. The
// compact layout's floating dock lies over the bottom of the map: the legend
// ends before it (dropping the entries that no longer fit) instead of running
// on beneath it, and with no room left is not drawn.
std::optional<float> legend_right(const Rect& m, const MapUi& map, bool wide) {
  float right = m.min.x + EDGE + LEGEND_SHARE * m.width();
  if (map.floating_dock) right = std::min(right, map.floating_dock->min.x - STRIP_GAP);
  if (!(wide && right - (m.min.x + EDGE) >= LEGEND_MIN_WIDTH)) return std::nullopt;
  return right;
}

// The controls column, between the top band and the legend (or the dock
// where it lies under the column's lower end).
void controls_strip(Strips& s, const engine::state::GameState& game, MapUi& map, float band_bottom, bool legend) {
  const Rect& m = s.m;
  float bottom_max = legend ? m.max.y - EDGE - LEGEND_HEIGHT - STRIP_GAP : m.max.y - EDGE;
  const std::optional<Rect>& dock = map.floating_dock;
  if (dock && dock->min.x < m.min.x + EDGE + COLUMN_WIDTH) bottom_max = std::min(bottom_max, dock->min.y - STRIP_GAP);
  const float top_min = std::max(m.min.y + EDGE + TOP_BAND_HEIGHT + COLUMN_GAP_BELOW, band_bottom + COLUMN_GAP_BELOW);
  const ControlsPlace place = controls_place(m, top_min, bottom_max);
  if (!place.shown) return;
  const Rect column = Rect::from_xyxy(m.min.x + EDGE, place.top, m.min.x + EDGE + COLUMN_WIDTH, place.top + COLUMN_HEIGHT);
  strip(s.ctx, s.base.with("controls"), column.shrink2(COLUMN_PAD), tk::Layout::top_down(tk::Align::Center),
        {COLUMN_SPACING, COLUMN_SPACING}, COLUMN_PAD, theme::ACCENT_BLUE, m, s.blocks,
        [&](tk::Ui& ui) { controls_column(ui, game, map, s.f.view.rect, place); });
}

void legend_strip(Strips& s, float right) {
  const Rect& m = s.m;
  const Rect lg = Rect::from_xyxy(m.min.x + EDGE, m.max.y - EDGE - LEGEND_HEIGHT, right, m.max.y - EDGE);
  strip(s.ctx, s.base.with("legend"), lg.shrink2(STRIP_PAD), tk::Layout::left_to_right(tk::Align::Center),
        {SWATCH_GAP, SWATCH_GAP}, STRIP_PAD, s.f.planner_active ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE, m,
        s.blocks, [&](tk::Ui& ui) { legend(ui, s.f); });
}

}  // namespace

void overlays(tk::Context& ctx, const engine::state::GameState& game, UiState& state, const MapFrame& f,
              std::vector<panels::Action>& actions, std::vector<Rect>& blocks) {
  Strips s{.ctx = ctx, .f = f, .m = f.map_rect, .blocks = blocks};
  const bool wide = wide_map(f.map_rect.width(), state.compact);
  const float band_bottom = top_band(s, game, state.map, wide, actions);
  const std::optional<float> right = legend_right(f.map_rect, state.map, wide);
  controls_strip(s, game, state.map, band_bottom, right.has_value());
  if (right) legend_strip(s, *right);
}

}  // namespace ui::map
