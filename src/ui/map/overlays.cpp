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


constexpr Color32 DIVIDER = rgba(31, 58, 99, 230);
constexpr Color32 COORD_BLUE = theme::BLUE_LIGHT;
constexpr Color32 NOTICE_RED = theme::RED_LIGHT;
constexpr std::string_view HINT = "Right-click / Esc: back";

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
  const auto [cell, r] = ui.allocate_exact_size({1.0f, height}, tk::Sense::hover());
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

void planner_banner(tk::Ui& ui, const MapUi& map, double t, std::vector<panels::Action>& actions) {
  const tk::Painter& p = ui.painter;
  const float spacing = ui.spacing.item_spacing.x;
  const float width = ui.available_width();
  std::vector<BannerItem> items;

  items.push_back({22.0f, [t](tk::Ui& row) {
                     const auto [cell, r] = row.allocate_exact_size({22.0f, 22.0f}, tk::Sense::hover());
                     (void)r;
                     const ImVec2 c = cell.center();
                     const float a0 = float(std::fmod(t * 90.0, 360.0));
                     row.painter.add(tk::line(hud::arc_points(c.x, c.y, 8.0f, a0, a0 + 270.0f, 20),
                                              {1.8f, theme::ACCENT_ORANGE}));
                     row.painter.circle_filled(c, 2.5f, theme::ACCENT_ORANGE);
                   }});
  const tk::RichText title = hud::caps_bold("Route planner", 14.0f).with_color(theme::TEXT_PRIMARY);
  items.push_back({label_width(ui, title), [title](tk::Ui& row) { row.label(title); }});

  auto iata = [](uint64_t a) { return a < AIRPORTS.size() ? std::string(AIRPORTS[a].iata) : std::string("?"); };
  auto chip = [&](std::string text, Color32 colour, bool live) {
    const float w = hud::chip_size(p, text).x + (live ? 9.0f : 0.0f);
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

  const hud::GameButton exit{.label = "Exit", .small = true, .style = hud::STYLE_SECONDARY,
                             .icon = icons::OptionalIcon::from_byte(18)};
  const float exit_w = exit.width(p);
  if (map.planner_notice && t - map.notice_time < NOTICE_SECONDS) {
    // A notice wider than the banner wraps onto more lines.
    const tk::RichText text = tk::RichText(*map.planner_notice).with_size(12.5f)
                                  .with_family(tk::FontFamily::proportional()).with_color(NOTICE_RED);
    const float full_w = label_width(ui, text);
    const float text_w = std::min(full_w, std::max(width - 14.0f - spacing, 1.0f));
    items.push_back({14.0f + spacing + text_w, [text, text_w, wraps = text_w < full_w](tk::Ui& row) {
                       hud::icon(row, icons::Icon(27), 14.0f, theme::NEGATIVE_RED);
                       if (!wraps) {
                         row.label(text);
                         return;
                       }
                       row.allocate_ui_with_layout({text_w, 0.0f}, tk::Layout::top_down(tk::Align::Min),
                                                   [&](tk::Ui& cell) { cell.label(text); });
                     }});
  } else {
    // The hint is only a reminder: it is left out rather than taking a row
    // of its own.
    float used = 0.0f;
    for (const BannerItem& it : items) used += it.width + spacing;
    const tk::RichText hint = hud::caps(HINT, 10.0f).with_color(theme::TEXT_MUTED);
    const float hint_w = label_width(ui, hint);
    if (used + hint_w + spacing + exit_w <= width) items.push_back({hint_w, [hint](tk::Ui& row) { row.label(hint); }});
  }
  bool exit_clicked = false;
  items.push_back({exit_w, [&](tk::Ui& row) { exit_clicked = exit.show(row).clicked; }});

  // Whole items to a row, as many as fit; every row is as high as the
  // single row of a wide map.
  std::vector<float> widths;
  for (const BannerItem& it : items) widths.push_back(it.width);
  std::size_t next = 0;
  for (std::size_t count : banner_rows(width, widths, spacing)) {
    ui.allocate_ui_with_layout({width, 32.0f}, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = spacing;
      for (std::size_t i = 0; i < count; ++i) items[next + i].draw(row);
    });
    next += count;
  }
  if (exit_clicked) actions.push_back(panels::ExitPlanner{});
}

// ---- the status strip ----

void status_strip(tk::Ui& ui, const engine::state::GameState& game, std::vector<panels::Action>& actions) {
  const bool labelled = ui.available_width() >= 150.0f;
  const hud::GameButton plan{.label = labelled ? std::string_view("Plan route") : std::string_view(),
                             .style = hud::STYLE_PRIMARY, .icon = icons::OptionalIcon::from_byte(3)};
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
  const ChipSpec chips[2] = {{fmt::format("{} airborne", airborne), theme::ACCENT_BLUE, airborne > 0},
                             {fmt::format("Level {}", game.airline_level()), theme::ACCENT_ORANGE, false}};
  for (const ChipSpec& c : chips) {
    const float need = status_chip_need(hud::caps_width(ui.painter, c.text, 11.0f, theme::semibold()), c.live);
    if (ui.available_width() < need) break;
    hud::chip(ui, c.text, c.colour, c.live);
  }
}

// ---- the controls column ----

enum class Glyph : uint8_t { Plus, Minus, Icon };

tk::Response control_button(tk::Ui& ui, Glyph glyph, icons::Icon icon, std::string_view hover_text) {
  auto [cell, r] = ui.allocate_exact_size({32.0f, 32.0f}, tk::Sense::clicks());
  tk::probe::widget(ui, tk::probe::Kind::Button, "", r);
  const float h = tk::animate_bool(*ui.ctx, r.id.with("hover"), r.hovered, 0.12f);
  const Rect rect = cell.expand(1.2f * h);
  const Color32 blue = theme::ACCENT_BLUE;
  ui.painter.add(tk::RectShape{rect.shrink(3.0f), tk::CornerRadius::same(4.2f),
                               hud::additive(blue, std::clamp(0.22f * h, 0.0f, 1.0f)), {}, 12.0f});
  const float cut = std::max(0.0f, std::min({rect.width() / 2.0f, 7.0f, rect.height() / 2.0f}));
  const std::vector<ImVec2> pts = hud::chamfer(rect, cut);
  ui.painter.add(hud::gradient_poly(pts, rgba(17, 40, 81, 242), rgba(7, 17, 41, 242), false));
  ui.painter.add(tk::closed_line(pts, {1.0f, tk::scale(tk::lerp(theme::PANEL_BORDER, blue, 0.4f + 0.5f * h), 0.95f)}));
  const Color32 ink = tk::lerp(theme::TEXT_MUTED, tk::WHITE, 0.5f + 0.5f * h);
  const ImVec2 c = rect.center();
  if (glyph == Glyph::Icon) {
    icons::paint_icon(ui.painter, rect.shrink(7.0f), icon, ink);
  } else {
    ui.painter.line_segment({rect.min.x + 9.0f, c.y}, {rect.max.x - 9.0f, c.y}, {2.0f, ink});
    if (glyph == Glyph::Plus) ui.painter.line_segment({c.x, rect.min.y + 9.0f}, {c.x, rect.max.y - 9.0f}, {2.0f, ink});
  }
  r.on_hover_cursor_hand();
  r.on_hover_text(hover_text);
  return r;
}

void zoom_meter(tk::Ui& ui, float zoom) {
  const auto [m, r] = ui.allocate_exact_size({10.0f, 58.0f}, tk::Sense::hover());
  (void)r;
  const int lit = zoom_meter_lit(zoom);
  const float s = m.height() / 10.0f;
  for (int i = 0; i < 10; ++i) {
    const float y0 = m.max.y - s * float(i + 1) + 1.0f;
    const Rect bar = Rect::from_xyxy(m.min.x, y0, m.max.x, y0 + s - 2.0f);
    if (i < lit) {
      ui.painter.rect_filled(bar, tk::CornerRadius::same(1.0f), rgba(98, 165, 237, 255));
      ui.painter.add(tk::RectShape{bar, tk::CornerRadius::same(2.1f), rgba(9, 21, 35, 0), {}, 6.0f});
    } else {
      ui.painter.rect_filled(bar, tk::CornerRadius::same(1.0f), rgba(27, 51, 88, 204));
    }
  }
}

void controls_column(tk::Ui& ui, const engine::state::GameState& game, MapUi& map, const Rect& view,
                     const ControlsPlace& place) {
  const bool in = control_button(ui, Glyph::Plus, icons::Icon(0), "Zoom in").clicked;
  if (place.meter) zoom_meter(ui, map.zoom);
  const bool out = control_button(ui, Glyph::Minus, icons::Icon(0), "Zoom out").clicked;
  const bool network = place.network && control_button(ui, Glyph::Icon, icons::Icon(0), "Fly to your network").clicked;
  const bool world = place.world && control_button(ui, Glyph::Icon, icons::Icon(1), "Whole world").clicked;
  if (in) map.fly_to = zoom_goal(map, 1.6f);
  if (out) map.fly_to = zoom_goal(map, 1.0f / 1.6f);
  if (network) map.fly_to = network_goal(game, map.map_rect, view);
  if (world) map.fly_to = world_goal(map);
}

// ---- the legend ----

void legend(tk::Ui& ui, const Frame& f) {
  const Color32 muted = theme::TEXT_MUTED;
  // Entries that no longer fit are left out whole rather than drawn past
  // the strip's end.
  auto fits = [&](float w) { return ui.available_width() >= w; };
  auto label_w = [&](std::string_view s, float size) { return hud::caps_width(ui.painter, s, size, theme::semibold()); };

  struct MarkerEntry {
    render::Kind kind;
    const char* label;
    float radius;
  };
  const MarkerEntry markers[4] = {{render::Kind::Base, "Base", 4.0f},
                                  {render::Kind::Served, "Served", 3.5f},
                                  {render::Kind::Airport, "Airport", 3.5f},
                                  {render::Kind::Locked, "Locked", 3.5f}};
  for (const MarkerEntry& e : markers) {
    if (!fits(14.0f + 6.0f + label_w(e.label, 9.5f) + 6.0f + 4.0f)) return;
    const auto [cell, r] = ui.allocate_exact_size({14.0f, 14.0f}, tk::Sense::hover());
    (void)r;
    render::paint_marker(ui.painter.with_clip_rect(cell.expand(3.0f)), cell.center().x, cell.center().y, e.radius,
                         e.kind, 1.0f, 0.0f, f.t, 0.0);
    ui.label(hud::caps(e.label, 9.5f).with_color(muted));
    ui.add_space(4.0f);
  }
  if (!fits(1.0f)) return;
  divider(ui, 16.0f);

  struct RouteEntry {
    const char* label;
    Color32 core;
    Color32 glow;
  };
  const RouteEntry routes[3] = {{"Profit", theme::POSITIVE_GREEN, rgba(12, 41, 25, 0)},
                                {"Loss", theme::NEGATIVE_RED, rgba(48, 17, 16, 0)},
                                {"New", theme::ACCENT_BLUE, rgba(12, 29, 46, 0)}};
  for (const RouteEntry& e : routes) {
    if (!fits(18.0f + 6.0f + label_w(e.label, 9.5f) + 6.0f)) return;
    const auto [cell, r] = ui.allocate_exact_size({18.0f, 10.0f}, tk::Sense::hover());
    (void)r;
    const float y = cell.center().y;
    ui.painter.line_segment({cell.min.x, y}, {cell.max.x, y}, {4.0f, e.glow});
    ui.painter.line_segment({cell.min.x, y}, {cell.max.x, y}, {1.6f, e.core});
    ui.label(hud::caps(e.label, 9.5f).with_color(muted));
  }
  if (!fits(1.0f)) return;
  divider(ui, 16.0f);

  std::optional<PointD> world;
  if (f.hovered && f.pointer) world = f.view.to_world(*f.pointer);
  const std::string coords = coordinates_text(world);
  ui.label(tk::RichText(coords).with_size(11.5f).with_family(theme::semibold()).with_color(COORD_BLUE));
  const std::string zoom = fmt::format("×{:.1f}", f.zoom);
  if (fits(label_w(zoom, 10.0f))) ui.label(hud::caps(zoom, 10.0f).with_color(muted));
}

}  // namespace

std::vector<tk::Shape> strip_shapes(const Rect& r, Color32 accent) {
  const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  const float c = std::max(0.0f, std::min({r.height() / 2.0f, r.width() / 2.0f, 9.0f}));
  const std::vector<ImVec2> pts = {{x0 + c, y0}, {x1, y0}, {x1, y1 - c}, {x1 - c, y1}, {x0, y1}, {x0, y0 + c}};
  std::vector<tk::Shape> out;
  out.reserve(4);
  out.push_back(tk::RectShape{Rect::from_xyxy(x0, y0 + 4.0f, x1, y1 + 4.0f), tk::CornerRadius::same(4.0f),
                              rgba(0, 0, 0, 115), {}, 14.0f});
  out.push_back(hud::gradient_poly(pts, rgba(12, 29, 61, 235), rgba(5, 13, 31, 235), false));
  out.push_back(tk::closed_line(pts, {1.0f, tk::scale(tk::lerp(theme::PANEL_BORDER, accent, 0.35f), 0.95f)}));
  out.push_back(tk::line({{x0, y0 + 18.0f}, {x0, y0 + 9.0f}, {x0 + 9.0f, y0}, {x0 + 46.0f, y0}}, {1.6f, accent}));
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
  constexpr float BUTTON = 32.0f, METER = 58.0f, SPACING = 6.0f, MARGIN = 8.0f;
  ControlsPlace p;
  const float cy = m.center().y;
  auto need = [&] {
    float h = 2.0f * MARGIN + 2.0f * BUTTON;
    int n = 2;
    if (p.meter) h += METER, ++n;
    if (p.network) h += BUTTON, ++n;
    if (p.world) h += BUTTON, ++n;
    return h + SPACING * float(n - 1);
  };
  p.top = cy - 98.0f;
  if (p.top >= top_min && p.top + need() <= bottom_max) return p;
  p.top = std::max(top_min, std::min(p.top, bottom_max - need()));
  bool* const drops[3] = {&p.meter, &p.world, &p.network};
  for (bool* d : drops) {
    if (p.top + need() <= bottom_max) break;
    *d = false;
    p.top = std::max(top_min, std::min(cy - 98.0f, bottom_max - need()));
  }
  p.shown = p.top + need() <= bottom_max;
  return p;
}

tk::Id filter_popup_id(std::string_view list) {
  return tk::Id::make("map_strips").with("filter").with("content").with(list);
}

bool wide_map(float map_width, bool compact) { return map_width >= WIDE_MAP_MIN_WIDTH || compact; }

float status_chip_need(float caps_width, bool live) { return 8.0f + caps_width + 18.0f + (live ? 9.0f : 0.0f); }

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
  const float f = std::max(std::log(zoom) / std::log(40.0f), 0.02f);
  int lit = 0;
  for (int i = 0; i < 10; ++i)
    if ((float(i) + 0.5f) / 10.0f <= f) ++lit;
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

Camera world_goal(const MapUi& map) { return Camera{camera_goal(map).x, 0.42, 1.0f}; }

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
  const double lon = x * 360.0 - 180.0;
  const double lat = std::atan(std::sinh(M_PI * (1.0 - 2.0 * world->y))) * 180.0 / M_PI;
  return fmt::format("{:.2f}°{}  {:.2f}°{}", std::abs(lat), lat >= 0.0 ? "N" : "S", std::abs(lon),
                     lon >= 0.0 ? "E" : "W");
}

void overlays(tk::Context& ctx, engine::state::GameState& game, UiState& state, const Frame& f,
              const SceneFacts& facts, std::vector<panels::Action>& actions, std::vector<Rect>& blocks) {
  (void)facts;
  MapUi& map = state.map;
  const Rect& m = f.map_rect;
  const float W = m.width();
  const bool wide = wide_map(W, state.compact);
  const tk::Id base = tk::Id::make("map_strips");
  const Rect band = Rect::from_xyxy(m.min.x + 12.0f, m.min.y + 12.0f, m.max.x - 12.0f, m.min.y + 56.0f);
  const tk::Layout row = tk::Layout::left_to_right(tk::Align::Center);

  // On a short map the route preview takes the top band; its footer has
  // the planner's buttons.
  const bool preview = f.planner_active && map.planner_origin && map.planner_target;
  float band_bottom = band.max.y;
  if (f.planner_active) {
    if (!(preview && panels::side_panel_covers_band(m, map.floating_dock))) {
      // A narrow map puts the banner on more rows, whole items at a time.
      const Rect area = Rect::from_xyxy(band.min.x + 12.0f, band.min.y + 6.0f, band.max.x - 12.0f, m.max.y);
      const Rect bg = strip(ctx, base.with("banner"), area, tk::Layout::top_down(tk::Align::Min), {8.0f, 8.0f},
                            {12.0f, 6.0f}, theme::ACCENT_ORANGE, m, blocks,
                            [&](tk::Ui& ui) { planner_banner(ui, map, f.t, actions); },
                            // Before it is first drawn: one row.
                            Rect::from_min_size(area.min, {area.width(), 32.0f}));
      band_bottom = bg.max.y;
    }
  } else if (wide) {
    const Rect filter_area = Rect::from_xyxy(m.min.x + 22.0f, m.min.y + 18.0f, m.max.x - 22.0f, m.min.y + 50.0f);
    const Rect filter_bg = strip(ctx, base.with("filter"), filter_area, row, {8.0f, 8.0f}, {10.0f, 6.0f},
                                 theme::ACCENT_BLUE, m, blocks,
                                 [&](tk::Ui& ui) { filter_bar(ui, game, map, m); });
    const float left = std::min(band.max.x, std::max(band.min.x, filter_bg.max.x + 8.0f));
    const Rect status_area = Rect::from_xyxy(left + 10.0f, m.min.y + 18.0f, m.max.x - 22.0f, m.min.y + 50.0f);
    strip(ctx, base.with("status"), status_area, tk::Layout::right_to_left(tk::Align::Center), {8.0f, 8.0f},
          {10.0f, 6.0f}, theme::ACCENT_ORANGE, m, blocks, [&](tk::Ui& ui) { status_strip(ui, game, actions); });
  }

  // The legend strip, or in the compact layout the floating dock, lies under
  // the column's lower end.
  float legend_right = m.min.x + 12.0f + 0.62f * W;
  // The compact layout's floating dock lies over the bottom of the map:
  // the legend ends before it (dropping the entries that no longer fit)
  // instead of running on beneath it, and with no room left is not drawn.
  const std::optional<Rect>& dock_rect = map.floating_dock;
  if (dock_rect) legend_right = std::min(legend_right, dock_rect->min.x - 8.0f);
  const bool legend_shown = wide && legend_right - (m.min.x + 12.0f) >= 80.0f;
  float bottom_max = legend_shown ? m.max.y - 46.0f - 8.0f : m.max.y - 12.0f;
  if (dock_rect && dock_rect->min.x < m.min.x + 60.0f) bottom_max = std::min(bottom_max, dock_rect->min.y - 8.0f);
  const ControlsPlace place = controls_place(m, std::max(m.min.y + 66.0f, band_bottom + 10.0f), bottom_max);
  if (place.shown) {
    const Rect column = Rect::from_xyxy(m.min.x + 12.0f, place.top, m.min.x + 60.0f, place.top + 216.0f);
    strip(ctx, base.with("controls"), column.shrink2({6.0f, 8.0f}), tk::Layout::top_down(tk::Align::Center),
          {6.0f, 6.0f}, {6.0f, 8.0f}, theme::ACCENT_BLUE, m, blocks,
          [&](tk::Ui& ui) { controls_column(ui, game, map, f.view.rect, place); });
  }

  if (legend_shown) {
    const Rect lg = Rect::from_xyxy(m.min.x + 12.0f, m.max.y - 46.0f, legend_right, m.max.y - 12.0f);
    strip(ctx, base.with("legend"), lg.shrink2({10.0f, 6.0f}), row, {6.0f, 6.0f}, {10.0f, 6.0f},
          f.planner_active ? theme::ACCENT_ORANGE : theme::ACCENT_BLUE, m, blocks,
          [&](tk::Ui& ui) { legend(ui, f); });
  }
}

}  // namespace ui::map
