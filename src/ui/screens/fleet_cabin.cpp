// The cabin configurator, its steppers and capacity bar, and the seat map.
#include "ui/screens/fleet_cabin.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/fleet.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet::cabin {

namespace {

using tk::Color32;
using tk::Rect;

constexpr Color32 WING_FILL = Color32::from_rgba_premultiplied(19, 38, 69, 242);
constexpr Color32 FUSELAGE_FILL = Color32::from_rgb(27, 46, 82);
// A saved cabin may hold absurd counts; beyond this many seats of a class
// the drawing stops (they would be far below a point each anyway).
constexpr uint32_t MAX_DRAWN_SEATS = 4'000;

using data::airports::iata_of;

double ceil_div(uint32_t count, uint32_t n) { return std::ceil(double(count) / double(n)); }

// Mirrors a point about the axis.
ImVec2 mirror(ImVec2 p, float cy) { return {p.x, 2.0f * cy - p.y}; }

}  // namespace

// The letters, names and colours are the theme's seat classes.
const std::array<SeatClass, 3> CLASSES = {{
    {theme::SEAT_CLASSES[0].letter, theme::SEAT_CLASSES[0].name, theme::SEAT_CLASSES[0].colour, 5, 1},
    {theme::SEAT_CLASSES[1].letter, theme::SEAT_CLASSES[1].name, theme::SEAT_CLASSES[1].colour, 1, 2},
    {theme::SEAT_CLASSES[2].letter, theme::SEAT_CLASSES[2].name, theme::SEAT_CLASSES[2].colour, 1, 3},
}};

uint32_t class_max(uint32_t max_seats, std::size_t cls) {
  return max_seats / CLASSES[std::min<std::size_t>(cls, 2)].factor;
}

uint32_t class_count(const Cabin& cabin, std::size_t cls) {
  switch (cls) {
    case 0: return cabin.y;
    case 1: return cabin.j;
    default: return cabin.f;
  }
}

// ---- capacity ---------------------------------------------------------------------

Capacity capacity_status(uint32_t max_seats, const Cabin& cabin) {
  Capacity c;
  c.used = engine::fleet::cabin_units(cabin);
  c.space = max_seats;
  c.over = c.used > max_seats;
  if (c.over) c.colour = theme::NEGATIVE_RED;
  else if (10 * c.used < 9 * uint64_t{max_seats}) c.colour = theme::POSITIVE_GREEN;
  else c.colour = theme::ACCENT_ORANGE;
  return c;
}

float capacity_fraction(const Capacity& c) {
  return float(std::min(double(c.used) / double(std::max<uint32_t>(c.space, 1)), 1.0));
}

// ---- the seat map ------------------------------------------------------------------

uint32_t seats_abreast(uint32_t max_seats) {
  if (max_seats < 21) return 2;
  if (max_seats <= 90) return 4;
  if (max_seats <= 230) return 6;
  if (max_seats <= 420) return 8;
  return 10;
}

double row_units(const Cabin& cabin, uint32_t n) {
  return double(n) * (ceil_div(cabin.y, n) + 2.0 * ceil_div(cabin.j, n) + 3.0 * ceil_div(cabin.f, n));
}

float row_unit(float cabin_length, const Cabin& cabin, uint32_t max_seats) {
  const uint32_t n = seats_abreast(max_seats);
  const double units = row_units(cabin, n);
  return float(double(cabin_length) / std::max(units, double(std::max<uint32_t>(max_seats, 1))) * double(n));
}

SeatPlan seat_plan(float cs, float ce, float cy, float cw, uint32_t max_seats, const Cabin& cabin) {
  SeatPlan plan;
  const uint32_t n = seats_abreast(max_seats);
  const float ru = row_unit(ce - cs, cabin, max_seats);
  const float sp = cw / float(n);
  const float ct = cy - cw / 2.0f;
  const float cb = cy + cw / 2.0f;
  const float seat_h = std::max(0.76f * sp, 1.0f);
  float start = cs;
  float end = cs;
  for (std::size_t cls = 0; cls < CLASSES.size(); ++cls) {
    const uint32_t count = class_count(cabin, cls);
    if (count == 0) continue;
    const float rl = float(CLASSES[cls].factor) * ru;
    const double rows = ceil_div(count, n);
    const float seat_l = std::max(0.76f * rl, 1.0f);
    const uint32_t drawn = std::min(count, MAX_DRAWN_SEATS);
    for (uint32_t s = 0; s < drawn; ++s) {
      const float row = float(s / n), lane = float(s % n);
      const ImVec2 min{start + row * rl + 0.12f * rl, ct + lane * sp + 0.12f * sp};
      plan.seats.push_back({Rect::from_min_size(min, {seat_l, seat_h}), cls});
    }
    end = start + float(rows) * rl;
    plan.underlines.push_back({{start + 1.0f, cb + 6.0f}, {end - 1.0f, cb + 6.0f}, cls});
    start = end;
  }
  if (ce - 1.0f > end) plan.free_space = Rect::from_xyxy(end + 1.0f, ct, ce, cb);
  return plan;
}

Frame frame_of(const Rect& rect) {
  Frame f;
  const float height = rect.height();
  f.cy = (rect.min.y + rect.max.y) / 2.0f;
  f.ln = rect.min.x + 14.0f;
  f.rn = rect.max.x - 14.0f;
  f.len = f.rn - f.ln;
  f.h = 0.26f * height;
  f.wx = f.ln + 0.52f * f.len;
  const float nose = 3.0f * f.h;
  f.g = std::isnan(nose) ? 0.11f * f.len : std::min(nose, 0.11f * f.len);
  f.tl = 0.16f * f.len;
  return f;
}

std::vector<ImVec2> fuselage_outline(const Frame& f) {
  std::vector<ImVec2> pts;
  pts.reserve(57);
  for (int i = 0; i <= 14; ++i) {
    const float t = float(i) / 14.0f;
    const float widen = 1.0f - (1.0f - t) * (1.0f - t);
    pts.push_back({f.ln + t * f.tl, f.cy - (0.22f + 0.78f * widen) * f.h});
  }
  for (int i = 1; i <= 14; ++i) {
    const float th = float(i) * std::numbers::pi_v<float> / 28.0f;
    pts.push_back({f.rn - f.g + f.g * std::sin(th), f.cy - f.h * std::cos(th)});
  }
  // Points 27 down to 0 mirrored: the underside from the nose back to the tail.
  for (int i = 27; i >= 0; --i) pts.push_back(mirror(pts[std::size_t(i)], f.cy));
  return pts;
}

void paint_fuselage(tk::Ui& ui, const AircraftType& type, const Cabin& cabin, float height) {
  const Rect rect = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(rect)) return;
  const tk::Painter p = ui.painter.with_clip_rect(rect);
  const Frame f = frame_of(rect);
  const float cy = f.cy, len = f.len, h = f.h, wx = f.wx, ln = f.ln, rn = f.rn, g = f.g, tl = f.tl;
  const float hh = height;

  const tk::Stroke plane_edge{1.0f, theme::PANEL_BORDER};
  const std::vector<ImVec2> wing = {{wx + 0.10f * len, cy - 0.6f * h},
                                    {wx - 0.01f * len, cy - 0.6f * h},
                                    {wx - 0.12f * len, cy - 0.46f * hh},
                                    {wx - 0.07f * len, cy - 0.46f * hh}};
  const std::vector<ImVec2> tail = {{ln + 0.10f * len, cy - 0.5f * h},
                                    {ln + 0.06f * len, cy - 0.5f * h},
                                    {ln + 0.03f * len, cy - 0.3f * hh},
                                    {ln + 0.06f * len, cy - 0.3f * hh}};
  const auto mirrored = [cy](const std::vector<ImVec2>& pts) {
    std::vector<ImVec2> out;
    for (ImVec2 q : pts) out.push_back(mirror(q, cy));
    return out;
  };
  p.add(tk::convex_polygon(wing, WING_FILL, plane_edge));
  p.add(tk::convex_polygon(tail, WING_FILL, plane_edge));
  p.add(tk::convex_polygon(mirrored(wing), WING_FILL, plane_edge));
  p.add(tk::convex_polygon(mirrored(tail), WING_FILL, plane_edge));
  p.add(tk::convex_polygon(fuselage_outline(f), FUSELAGE_FILL, tk::Stroke{1.5f, theme::PANEL_BORDER}));
  p.add(tk::convex_polygon({{rn - 0.55f * g, cy - 0.35f * h},
                            {rn - 0.2f * g, cy - 0.2f * h},
                            {rn - 0.2f * g, cy + 0.2f * h},
                            {rn - 0.55f * g, cy + 0.35f * h}},
                           tk::scale(theme::ACCENT_BLUE, 0.35f), tk::NO_STROKE));

  const float cs = ln + 0.9f * tl;
  if (type.is_freighter()) {
    const Rect hold = Rect::from_xyxy(cs, cy - 0.62f * h, rn - 0.9f * g, cy + 0.62f * h);
    p.rect_filled(hold, tk::CornerRadius::same(3.0f), tk::scale(theme::ACCENT_ORANGE, 0.16f));
    p.rect_stroke(hold, tk::CornerRadius::same(3.0f), tk::Stroke{1.0f, tk::scale(theme::ACCENT_ORANGE, 0.6f)});
    hud::paint_caps(p, hold.center().x, hold.center().y, tk::Align2::center_center(),
                    fmt::format("Cargo hold - {} kg", engine::fmt_int(type.cargo_kg)), 12.0f, theme::semibold(),
                    theme::ACCENT_ORANGE);
    return;
  }

  const float ce = rn - 0.95f * g;
  const SeatPlan plan = seat_plan(cs, ce, cy, 1.5f * h, type.max_seats, cabin);
  for (const Seat& s : plan.seats) {
    const float r = std::min(0.3f * s.rect.height(), 2.5f);
    p.rect_filled(s.rect, tk::CornerRadius::same(r), tk::scale(CLASSES[s.cls].colour, 0.88f));
  }
  for (const Underline& u : plan.underlines)
    p.line_segment(u.from, u.to, tk::Stroke{2.0f, tk::scale(CLASSES[u.cls].colour, 0.8f)});
  if (plan.free_space)
    p.rect_stroke(*plan.free_space, tk::CornerRadius::same(3.0f), tk::Stroke{1.0f, tk::scale(theme::TEXT_MUTED, 0.35f)});
}

// ---- revenue and refit ----------------------------------------------------------------

RevenueBasis revenue_basis(const engine::state::GameState& game, uint32_t aircraft_id) {
  const std::vector<const engine::state::ScheduleEntry*> entries = game.schedules_for(aircraft_id);
  if (!entries.empty()) {
    if (const engine::state::Route* r = game.route_by_id(entries.front()->route_id)) {
      return {r->prices.pax, fmt::format("{} fares", engine::route_label_hyphen(r->origin, r->dest))};
    }
  }
  return {};
}

double potential(const Cabin& cabin, const RevenueBasis& basis) {
  return double(cabin.y) * basis.fares[0] + double(cabin.j) * basis.fares[1] + double(cabin.f) * basis.fares[2];
}

Change change_figure(double new_potential, double current_potential) {
  const int64_t diff =
      engine::num::sub_sat_i64(engine::num::round_i64(new_potential), engine::num::round_i64(current_potential));
  // The colour follows the figure shown, so "+0" is never red.
  return {fmt::format("{:+}", diff), diff >= 0 ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED};
}

std::string downtime_text() {
  const uint32_t minutes = engine::fleet::REFIT_MINUTES;
  return fmt::format("{}h {:02}m", minutes / 60, minutes % 60);
}

// ---- steppers ---------------------------------------------------------------------------

void capacity_bar(tk::Ui& ui, const Capacity& capacity, const Cabin& cabin) {
  ui.horizontal([&](tk::Ui& row) {
    row.label(hud::caps("Cabin space", 11.0f).with_color(theme::TEXT_MUTED));
    row.label(hud::caps_bold(fmt::format("{} / {}", capacity.used, capacity.space), 13.0f).with_color(capacity.colour));
    const uint64_t seats = uint64_t{cabin.y} + cabin.j + cabin.f;
    row.label(hud::caps(fmt::format("{} seats", seats), 11.0f).with_color(theme::TEXT_MUTED));
    if (capacity.over) row.label(hud::caps("Over capacity", 11.0f).with_color(theme::NEGATIVE_RED));
  });
}

void cabin_controls(tk::Ui& ui, const AircraftType& type, Cabin& cabin) {
  if (type.is_freighter()) return;
  const float w = std::clamp((ui.available_width() - 20.0f) / 3.0f, 100.0f, 190.0f);
  std::array<int64_t, 3> values = {cabin.y, cabin.j, cabin.f};
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 10.0f;
    for (std::size_t cls : {std::size_t{2}, std::size_t{1}, std::size_t{0}}) {
      const SeatClass& c = CLASSES[cls];
      row.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
        col.spacing.item_spacing.y = 4.0f;
        col.horizontal([&](tk::Ui& head) {
          hud::chip(head, c.letter, c.colour, false);
          head.label(hud::caps(c.caption, 11.0f).with_color(theme::TEXT_MUTED));
        });
        hud::stepper(col, values[cls], {0, int64_t{class_max(type.max_seats, cls)}}, c.step, w);
      });
    }
  });
  // The stepper holds each value to 0..its maximum, which fits 32 bits.
  const auto u32 = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, int64_t{UINT32_MAX})); };
  cabin = {u32(values[0]), u32(values[1]), u32(values[2])};

  const Capacity capacity = capacity_status(type.max_seats, cabin);
  ui.add_space(4.0f);
  capacity_bar(ui, capacity, cabin);
  hud::segmented_bar_sized(ui, capacity_fraction(capacity), 30, capacity.colour, ui.available_width(), 14.0f);
}

}  // namespace ui::fleet::cabin

namespace ui::fleet {

namespace {

using engine::state::Cabin;
using engine::state::GameState;

void configurator(tk::Ui& ui, const data::aircraft::AircraftType& type, Cabin& edit, const GameState& game,
                  uint32_t aircraft_id, const Cabin& current, const engine::state::Aircraft& aircraft, bool busy,
                  std::vector<Act>& acts) {
  cabin::paint_fuselage(ui, type, edit, 130.0f);
  ui.add_space(6.0f);
  cabin::cabin_controls(ui, type, edit);
  ui.add_space(8.0f);

  const cabin::RevenueBasis basis = cabin::revenue_basis(game, aircraft_id);
  const double new_potential = cabin::potential(edit, basis);
  const double current_potential = cabin::potential(current, basis);
  const int64_t refit = game.reconfigure_cost(aircraft_id, edit);
  const cabin::Change change = cabin::change_figure(new_potential, current_potential);

  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 22.0f;
    hud::stat(row, "Seats", fmt::format("{} Y · {} J · {} F", edit.y, edit.j, edit.f), theme::TEXT_PRIMARY);
    hud::stat(row, "Revenue potential / flight", engine::fmt_money_rounded(new_potential), theme::POSITIVE_GREEN);
    hud::stat(row, "Change", change.text, change.colour);
    hud::stat(row, "Refit cost", engine::fmt_money_full(refit), refit < 1 ? theme::TEXT_MUTED : theme::ACCENT_ORANGE);
    hud::stat(row, "Downtime", cabin::downtime_text(), theme::TEXT_PRIMARY);
  });
  ui.label(tk::RichText(fmt::format("Potential uses {}.", basis.text)).with_size(12.0f).with_color(theme::TEXT_MUTED));
  ui.add_space(6.0f);

  const bool changed = edit != current;
  // Over capacity shows in the capacity row; a layout without seats gets its note below.
  const bool valid = engine::fleet::validate_cabin(type.code, edit).has_value();
  const bool no_seats = engine::fleet::cabin_units(edit) == 0;
  const bool away = aircraft.location != aircraft.base;
  std::optional<std::string> locked;
  if (auto open = game.require(engine::design::Feature::CustomCabin); !open) locked = std::move(open.error());

  ui.horizontal([&](tk::Ui& row) {
    const hud::GameButton apply{.locked = locked,
                                .label = "Apply refit",
                                .min_width = 160.0f,
                                .enabled = changed && valid && !away && !busy,
                                .style = hud::STYLE_PRIMARY,
                                .icon = Icon::Check};
    if (apply.show(row).clicked) acts.push_back(Act::Refit{aircraft_id, edit});
    const hud::GameButton reset{.label = "Reset", .enabled = changed, .style = hud::STYLE_SECONDARY};
    if (reset.show(row).clicked) edit = current;
    if (away) {
      row.label(tk::RichText(fmt::format("Must be at base {} to refit.", cabin::iata_of(aircraft.base)))
                    .with_size(12.5f)
                    .with_color(theme::ACCENT_ORANGE));
    } else if (busy) {
      row.label(tk::RichText("Aircraft is in maintenance.").with_size(12.5f).with_color(theme::ACCENT_ORANGE));
    } else if (no_seats) {
      row.label(tk::RichText(std::string(engine::fleet::NO_SEATS_MESSAGE))
                    .with_size(12.5f)
                    .with_color(theme::ACCENT_ORANGE));
    }
  });
  if (locked) {
    ui.add_space(4.0f);
    hud::unlock_note(ui, *locked);
  }
}

}  // namespace

void cabin_panel(tk::Ui& ui, const data::aircraft::AircraftType& type, Cabin& edit, const GameState& game,
                 uint32_t aircraft_id, const Cabin& current, const engine::state::Aircraft& aircraft, bool busy,
                 std::vector<Act>& acts) {
  if (type.is_freighter()) {
    const hud::HudPanel panel{.title = "Cargo hold", .accent = theme::ACCENT_ORANGE, .icon = Icon::Cargo};
    panel.show(ui, [&](tk::Ui& in) {
      cabin::paint_fuselage(in, type, aircraft.cabin, 110.0f);
      in.label(tk::RichText("Freighters carry no passenger seats.").with_color(theme::TEXT_MUTED));
    });
    return;
  }
  const hud::HudPanel panel{
      .title = "Cabin configurator", .accent = theme::ACCENT_ORANGE, .icon = Icon::Market};
  panel.show(ui, [&](tk::Ui& in) { configurator(in, type, edit, game, aircraft_id, current, aircraft, busy, acts); });
}

}  // namespace ui::fleet
