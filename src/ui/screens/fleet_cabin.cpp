// The cabin configurator, its steppers and capacity bar, and the seat map.
#include "ui/screens/fleet_cabin.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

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

// ---- layout ----

// The airframe in its rectangle.
constexpr float END_INSET = 14.0f;      // the tail and the nose, from the rectangle's sides
constexpr float HALF_WIDTH = 0.26f;     // of the rectangle's height
constexpr float WING_AT = 0.52f;        // of the length, from the tail
constexpr float NOSE_SHARE = 0.11f;     // the nose's length, of the length, at most
constexpr float NOSE_PER_HALF = 3.0f;   // ... and at most this many half widths
constexpr float TAIL_SHARE = 0.16f;     // the tail cone, of the length
constexpr int CURVE_STEPS = 14;         // points along the tail cone, and around half the nose
// The cabin inside: from near the tail cone's end to near the nose.
constexpr float CABIN_FROM_TAIL = 0.9f;   // of the tail cone
constexpr float CABIN_TO_NOSE = 0.95f;    // of the nose, seats
constexpr float HOLD_TO_NOSE = 0.9f;      // of the nose, a freighter's hold
constexpr float CABIN_WIDTH = 1.5f;       // of the half width, seats
constexpr float HOLD_HALF = 0.62f;        // of the half width, a freighter's hold
constexpr float ROUNDING = 3.0f;
constexpr float TAIL_TIP = 0.22f;         // the tail cone's end, of the half width

// The wings and the tailplane seen from above: each a swept quad from its
// root on the fuselage to its tip, mirrored for the other side. Along the
// aircraft in shares of the length from the wing point (the tail's end for
// the tailplane); across, the root in half widths and the tip in shares of
// the drawing's height, out from the axis.
struct Planform {
  float root_front, root_back, tip_back, tip_front;
  float root_out, tip_out;
};
constexpr Planform WING = {0.10f, -0.01f, -0.12f, -0.07f, 0.6f, 0.46f};
constexpr Planform TAILPLANE = {0.10f, 0.06f, 0.03f, 0.06f, 0.5f, 0.3f};
// The cockpit glass: a trapezoid in the nose, its back and front in shares
// of the nose from its tip, each side's half height in half widths.
constexpr float GLASS_BACK = 0.55f, GLASS_FRONT = 0.2f;
constexpr float GLASS_BACK_HALF = 0.35f, GLASS_FRONT_HALF = 0.2f;

// The look: outlines, and how far a colour is scaled toward black (0..1).
constexpr float FUSELAGE_STROKE = 1.5f;
constexpr float GLASS_SCALE = 0.35f;
constexpr float HOLD_FILL_SCALE = 0.16f, HOLD_EDGE_SCALE = 0.6f;
constexpr float SEAT_SCALE = 0.88f;
constexpr float SEAT_ROUNDING = 0.3f, SEAT_ROUNDING_MAX = 2.5f;  // of a seat's height; rounder where it is large enough
constexpr float UNDERLINE_WIDTH = 2.0f, UNDERLINE_SCALE = 0.8f;
constexpr float FREE_SPACE_SCALE = 0.35f;

// Seats abreast by the type's seat count: up to each bound, the number beside it.
constexpr std::array<std::pair<uint32_t, uint32_t>, 4> ABREAST = {{{20, 2}, {90, 4}, {230, 6}, {420, 8}}};
constexpr uint32_t WIDEST_ABREAST = 10;
// The capacity shows green while the cabin takes less than 9 tenths of its space.
constexpr uint64_t ROOMY_TENTHS = 9;

// The configurator.
constexpr float CABIN_MAP_HEIGHT = 130.0f;
constexpr float HOLD_MAP_HEIGHT = 110.0f;
constexpr float STEPPER_GAP = 10.0f;
constexpr float STEPPER_MIN = 100.0f, STEPPER_MAX = 190.0f;
constexpr float STEPPER_HEAD_GAP = 4.0f;  // between a class's chip and its stepper
constexpr float CAPACITY_GAP = 4.0f;      // above the capacity row
constexpr float CAPACITY_BAR_HEIGHT = 14.0f;
constexpr int CAPACITY_BAR_SEGMENTS = 30;
constexpr float STAT_SPACING = 22.0f;
constexpr float APPLY_WIDTH = 160.0f;
constexpr float MAP_GAP = 6.0f;      // under the seat map
constexpr float FIGURES_GAP = 8.0f;  // above the refit figures
constexpr float BUTTONS_GAP = 6.0f;  // above the refit buttons
constexpr float NOTE_GAP = 4.0f;     // above the unlock note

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
  return max_seats / CLASSES[std::min(cls, CLASSES.size() - 1)].factor;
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
  else if (10 * c.used < ROOMY_TENTHS * uint64_t{max_seats}) c.colour = theme::POSITIVE_GREEN;
  else c.colour = theme::ACCENT_ORANGE;
  return c;
}

float capacity_fraction(const Capacity& c) {
  return float(std::min(double(c.used) / double(std::max<uint32_t>(c.space, 1)), 1.0));
}

// ---- the seat map ------------------------------------------------------------------

uint32_t seats_abreast(uint32_t max_seats) {
  for (const auto& [up_to, abreast] : ABREAST)
    if (max_seats <= up_to) return abreast;
  return WIDEST_ABREAST;
}

double row_units(const Cabin& cabin, uint32_t n) {
  double rows = 0.0;  // in economy rows: a class's row is as long as its factor
  for (std::size_t cls = 0; cls < CLASSES.size(); ++cls)
    rows += double(CLASSES[cls].factor) * ceil_div(class_count(cabin, cls), n);
  return double(n) * rows;
}

float row_unit(float cabin_length, const Cabin& cabin, uint32_t max_seats) {
  const uint32_t n = seats_abreast(max_seats);
  const double units = row_units(cabin, n);
  return float(double(cabin_length) / std::max(units, double(std::max<uint32_t>(max_seats, 1))) * double(n));
}

namespace {

// A seat fills this share of its row's length and of its lane, and starts
// this share in from the row's and the lane's start.
constexpr float SEAT_FILL = 0.76f;
constexpr float SEAT_OFFSET = 0.12f;
constexpr float UNDERLINE_BELOW = 6.0f;  // a class's underline, under the cabin
constexpr float CLASS_END_GAP = 1.0f;    // between two classes' underlines, and before the free space

// The cabin's grid: its sides, the lanes across it and an economy row's length.
struct SeatGrid {
  uint32_t abreast = 1;
  float row_unit = 0.0f;  // along the aircraft
  float lane = 0.0f;      // across it
  float top = 0.0f, bottom = 0.0f;
};

SeatGrid seat_grid(float cabin_length, float cy, float cw, uint32_t max_seats, const Cabin& cabin) {
  const uint32_t n = seats_abreast(max_seats);
  return {.abreast = n,
          .row_unit = row_unit(cabin_length, cabin, max_seats),
          .lane = cw / float(n),
          .top = cy - cw / 2.0f,
          .bottom = cy + cw / 2.0f};
}

// One class's seats from `start`, row after row, each row filled across
// first, and its underline; returns where the class ends.
float place_class(SeatPlan& plan, const SeatGrid& g, std::size_t cls, uint32_t count, float start) {
  const uint32_t n = g.abreast;
  const float row_length = float(CLASSES[cls].factor) * g.row_unit;
  const ImVec2 seat{std::max(SEAT_FILL * row_length, 1.0f), std::max(SEAT_FILL * g.lane, 1.0f)};
  const uint32_t drawn = std::min(count, MAX_DRAWN_SEATS);
  for (uint32_t s = 0; s < drawn; ++s) {
    const float row = float(s / n), lane = float(s % n);
    const ImVec2 min{start + row * row_length + SEAT_OFFSET * row_length, g.top + lane * g.lane + SEAT_OFFSET * g.lane};
    plan.seats.push_back({Rect::from_min_size(min, seat), cls});
  }
  const float end = start + float(ceil_div(count, n)) * row_length;
  const float y = g.bottom + UNDERLINE_BELOW;
  plan.underlines.push_back({{start + CLASS_END_GAP, y}, {end - CLASS_END_GAP, y}, cls});
  return end;
}

}  // namespace

SeatPlan seat_plan(float cs, float ce, float cy, float cw, uint32_t max_seats, const Cabin& cabin) {
  SeatPlan plan;
  const SeatGrid g = seat_grid(ce - cs, cy, cw, max_seats, cabin);
  float end = cs;
  for (std::size_t cls = 0; cls < CLASSES.size(); ++cls)
    if (const uint32_t count = class_count(cabin, cls); count != 0) end = place_class(plan, g, cls, count, end);
  if (ce - CLASS_END_GAP > end) plan.free_space = Rect::from_xyxy(end + CLASS_END_GAP, g.top, ce, g.bottom);
  return plan;
}

Airframe airframe_of(const Rect& rect) {
  Airframe f;
  const float height = rect.height();
  f.axis_y = (rect.min.y + rect.max.y) / 2.0f;
  f.tail_x = rect.min.x + END_INSET;
  f.nose_x = rect.max.x - END_INSET;
  f.length = f.nose_x - f.tail_x;
  f.half_width = HALF_WIDTH * height;
  f.wing_x = f.tail_x + WING_AT * f.length;
  const float nose = NOSE_PER_HALF * f.half_width;
  f.nose_length = std::isnan(nose) ? NOSE_SHARE * f.length : std::min(nose, NOSE_SHARE * f.length);
  f.tail_cone = TAIL_SHARE * f.length;
  return f;
}

std::vector<ImVec2> fuselage_outline(const Airframe& f) {
  std::vector<ImVec2> pts;
  pts.reserve(4 * CURVE_STEPS + 1);  // the top's points, mirrored but for the tip
  // The tail cone widens from its tip to the whole half width.
  for (int i = 0; i <= CURVE_STEPS; ++i) {
    const float t = float(i) / float(CURVE_STEPS);
    const float widen = 1.0f - (1.0f - t) * (1.0f - t);
    pts.push_back({f.tail_x + t * f.tail_cone, f.axis_y - (TAIL_TIP + (1.0f - TAIL_TIP) * widen) * f.half_width});
  }
  // The nose: a quarter ellipse to its tip on the axis.
  for (int i = 1; i <= CURVE_STEPS; ++i) {
    const float th = float(i) * std::numbers::pi_v<float> / float(2 * CURVE_STEPS);
    pts.push_back({f.nose_x - f.nose_length + f.nose_length * std::sin(th), f.axis_y - f.half_width * std::cos(th)});
  }
  // The points before the tip mirrored: the underside from the nose back to the tail.
  for (int i = 2 * CURVE_STEPS - 1; i >= 0; --i) pts.push_back(mirror(pts[std::size_t(i)], f.axis_y));
  return pts;
}

namespace {

std::vector<ImVec2> mirrored(const std::vector<ImVec2>& pts, float axis_y) {
  std::vector<ImVec2> out;
  for (ImVec2 q : pts) out.push_back(mirror(q, axis_y));
  return out;
}

// A planform's quad from `x` on the axis `y` (the airframe's length `len`,
// half width `h`, drawing height `height`).
std::vector<ImVec2> planform(const Planform& pf, float x, float y, float len, float h, float height) {
  return {{x + pf.root_front * len, y - pf.root_out * h},
          {x + pf.root_back * len, y - pf.root_out * h},
          {x + pf.tip_back * len, y - pf.tip_out * height},
          {x + pf.tip_front * len, y - pf.tip_out * height}};
}

// Wings, tailplane, fuselage and the cockpit glass.
void paint_airframe(const tk::Painter& p, const Airframe& f, float height) {
  const float y = f.axis_y, len = f.length, h = f.half_width;
  const tk::Stroke edge{theme::HAIRLINE, theme::PANEL_BORDER};
  const std::vector<ImVec2> wing = planform(WING, f.wing_x, y, len, h, height);
  const std::vector<ImVec2> tail = planform(TAILPLANE, f.tail_x, y, len, h, height);
  for (const std::vector<ImVec2>* quad : {&wing, &tail}) p.add(tk::convex_polygon(*quad, WING_FILL, edge));
  for (const std::vector<ImVec2>* quad : {&wing, &tail}) p.add(tk::convex_polygon(mirrored(*quad, y), WING_FILL, edge));
  p.add(tk::convex_polygon(fuselage_outline(f), FUSELAGE_FILL, tk::Stroke{FUSELAGE_STROKE, theme::PANEL_BORDER}));
  const float g = f.nose_length, n = f.nose_x;
  const float back = n - GLASS_BACK * g, front = n - GLASS_FRONT * g;
  p.add(tk::convex_polygon({{back, y - GLASS_BACK_HALF * h}, {front, y - GLASS_FRONT_HALF * h},
                            {front, y + GLASS_FRONT_HALF * h}, {back, y + GLASS_BACK_HALF * h}},
                           tk::scale(theme::ACCENT_BLUE, GLASS_SCALE), tk::NO_STROKE));
}

void paint_hold(const tk::Painter& p, const Airframe& f, const AircraftType& type, float cabin_start) {
  const Rect hold = Rect::from_xyxy(cabin_start, f.axis_y - HOLD_HALF * f.half_width,
                                    f.nose_x - HOLD_TO_NOSE * f.nose_length, f.axis_y + HOLD_HALF * f.half_width);
  p.rect_filled(hold, tk::CornerRadius::same(ROUNDING), tk::scale(theme::ACCENT_ORANGE, HOLD_FILL_SCALE));
  p.rect_stroke(hold, tk::CornerRadius::same(ROUNDING),
                tk::Stroke{theme::HAIRLINE, tk::scale(theme::ACCENT_ORANGE, HOLD_EDGE_SCALE)});
  hud::paint_caps(p, hold.center().x, hold.center().y, tk::Align2::center_center(),
                  fmt::format("Cargo hold - {} kg", engine::fmt_int(type.cargo_kg)), theme::TYPE_SMALL,
                  theme::semibold(), theme::ACCENT_ORANGE);
}

void paint_seats(const tk::Painter& p, const Airframe& f, const AircraftType& type, const Cabin& cabin,
                 float cabin_start) {
  const float cabin_end = f.nose_x - CABIN_TO_NOSE * f.nose_length;
  const SeatPlan plan =
      seat_plan(cabin_start, cabin_end, f.axis_y, CABIN_WIDTH * f.half_width, type.max_seats, cabin);
  for (const Seat& s : plan.seats) {
    const float r = std::min(SEAT_ROUNDING * s.rect.height(), SEAT_ROUNDING_MAX);
    p.rect_filled(s.rect, tk::CornerRadius::same(r), tk::scale(CLASSES[s.cls].colour, SEAT_SCALE));
  }
  for (const Underline& u : plan.underlines)
    p.line_segment(u.from, u.to, tk::Stroke{UNDERLINE_WIDTH, tk::scale(CLASSES[u.cls].colour, UNDERLINE_SCALE)});
  if (plan.free_space)
    p.rect_stroke(*plan.free_space, tk::CornerRadius::same(ROUNDING),
                  tk::Stroke{theme::HAIRLINE, tk::scale(theme::TEXT_MUTED, FREE_SPACE_SCALE)});
}

}  // namespace

void paint_fuselage(tk::Ui& ui, const AircraftType& type, const Cabin& cabin, float height) {
  const Rect rect = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(rect)) return;
  const tk::Painter p = ui.painter.with_clip_rect(rect);
  const Airframe f = airframe_of(rect);
  paint_airframe(p, f, height);
  const float cabin_start = f.tail_x + CABIN_FROM_TAIL * f.tail_cone;
  if (type.is_freighter()) paint_hold(p, f, type, cabin_start);
  else paint_seats(p, f, type, cabin, cabin_start);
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

std::string downtime_text() { return engine::fmt_duration(engine::fleet::REFIT_MINUTES); }

// ---- steppers ---------------------------------------------------------------------------

void capacity_bar(tk::Ui& ui, const Capacity& capacity, const Cabin& cabin) {
  ui.horizontal([&](tk::Ui& row) {
    row.label(hud::caps("Cabin space", theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
    row.label(hud::caps_bold(fmt::format("{} / {}", capacity.used, capacity.space), theme::TYPE_LABEL)
                  .with_color(capacity.colour));
    const uint64_t seats = uint64_t{cabin.y} + cabin.j + cabin.f;
    row.label(hud::caps(engine::fmt_count(seats, "seat", "seats"), theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
    if (capacity.over) row.label(hud::caps("Over capacity", theme::TYPE_CAPTION).with_color(theme::NEGATIVE_RED));
  });
}

namespace {

// A stepper for each class, first class first, in columns under their chips.
void class_steppers(tk::Ui& ui, const AircraftType& type, Cabin& cabin) {
  const float n = float(CLASSES.size());
  const float w = std::clamp((ui.available_width() - (n - 1.0f) * STEPPER_GAP) / n, STEPPER_MIN, STEPPER_MAX);
  std::array<int64_t, CLASSES.size()> values = {cabin.y, cabin.j, cabin.f};
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = STEPPER_GAP;
    for (std::size_t cls : {std::size_t{2}, std::size_t{1}, std::size_t{0}}) {
      const SeatClass& c = CLASSES[cls];
      row.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
        col.spacing.item_spacing.y = STEPPER_HEAD_GAP;
        col.horizontal([&](tk::Ui& head) {
          hud::chip(head, c.letter, c.colour, false);
          head.label(hud::caps(c.caption, theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
        });
        hud::stepper(col, values[cls], {0, int64_t{class_max(type.max_seats, cls)}}, c.step, w);
      });
    }
  });
  // The stepper holds each value to 0..its maximum, which fits 32 bits.
  const auto u32 = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, int64_t{UINT32_MAX})); };
  cabin = {u32(values[0]), u32(values[1]), u32(values[2])};
}

}  // namespace

void cabin_controls(tk::Ui& ui, const AircraftType& type, Cabin& cabin) {
  if (type.is_freighter()) return;
  class_steppers(ui, type, cabin);
  const Capacity capacity = capacity_status(type.max_seats, cabin);
  ui.add_space(CAPACITY_GAP);
  capacity_bar(ui, capacity, cabin);
  hud::segmented_bar_sized(ui, capacity_fraction(capacity), CAPACITY_BAR_SEGMENTS, capacity.colour, ui.available_width(),
                           CAPACITY_BAR_HEIGHT);
}

}  // namespace ui::fleet::cabin

namespace ui::fleet {

namespace {

using engine::state::Cabin;
using engine::state::GameState;

// What the refit figures and buttons need, computed once.
struct RefitFacts {
  const data::aircraft::AircraftType& type;
  const engine::state::Aircraft& aircraft;
  cabin::RevenueBasis basis;
  bool changed = false, valid = false, no_seats = false, away = false, busy = false;
  std::optional<std::string> locked = std::nullopt;  // the unlock note while the feature is locked
};

RefitFacts refit_of(const GameState& game, const engine::state::Aircraft& aircraft, const Cabin& edit) {
  RefitFacts r{.type = GameState::ac_type(aircraft), .aircraft = aircraft, .basis = cabin::revenue_basis(game, aircraft.id)};
  r.changed = edit != aircraft.cabin;
  // Over capacity shows in the capacity row; a layout without seats gets its note below.
  r.valid = engine::fleet::validate_cabin(r.type.code, edit).has_value();
  r.no_seats = engine::fleet::cabin_units(edit) == 0;
  r.away = aircraft.location != aircraft.base;
  r.busy = aircraft.maintenance.has_value();
  if (auto open = game.require(engine::design::Feature::CustomCabin); !open) r.locked = std::move(open.error());
  return r;
}

void refit_figures(tk::Ui& ui, const GameState& game, const RefitFacts& r, const Cabin& edit) {
  const double new_potential = cabin::potential(edit, r.basis);
  const int64_t cost = game.reconfigure_cost(r.aircraft.id, edit);
  const cabin::Change change = cabin::change_figure(new_potential, cabin::potential(r.aircraft.cabin, r.basis));
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = cabin::STAT_SPACING;
    hud::stat(row, "Seats", fmt::format("{} Y · {} J · {} F", edit.y, edit.j, edit.f), theme::TEXT_PRIMARY);
    hud::stat(row, "Revenue potential / flight", engine::fmt_money_rounded(new_potential), theme::POSITIVE_GREEN);
    hud::stat(row, "Change", change.text, change.colour);
    hud::stat(row, "Refit cost", engine::fmt_money_full(cost), cost < 1 ? theme::TEXT_MUTED : theme::ACCENT_ORANGE);
    hud::stat(row, "Downtime", cabin::downtime_text(), theme::TEXT_PRIMARY);
  });
  ui.label(tk::RichText(fmt::format("Potential uses {}.", r.basis.text))
               .with_size(theme::TYPE_SMALL)
               .with_color(theme::TEXT_MUTED));
}

// Why a refit cannot be ordered now, if it cannot.
std::optional<std::string> refit_note(const RefitFacts& r) {
  if (r.away) return fmt::format("Must be at base {} to refit.", cabin::iata_of(r.aircraft.base));
  if (r.busy) return std::string("Aircraft is in maintenance.");
  if (r.no_seats) return std::string(engine::fleet::NO_SEATS_MESSAGE);
  return std::nullopt;
}

void refit_buttons(tk::Ui& ui, const RefitFacts& r, Cabin& edit, std::vector<Act>& acts) {
  ui.horizontal([&](tk::Ui& row) {
    const hud::GameButton apply{.locked = r.locked,
                                .label = "Apply refit",
                                .min_width = cabin::APPLY_WIDTH,
                                .enabled = r.changed && r.valid && !r.away && !r.busy,
                                .style = hud::STYLE_PRIMARY,
                                .icon = Icon::Check};
    if (apply.show(row).clicked) acts.push_back(Act::Refit{r.aircraft.id, edit});
    const hud::GameButton reset{.label = "Reset", .enabled = r.changed, .style = hud::STYLE_SECONDARY};
    if (reset.show(row).clicked) edit = r.aircraft.cabin;
    if (const auto note = refit_note(r))
      row.label(tk::RichText(*note).with_size(theme::TYPE_NOTE).with_color(theme::ACCENT_ORANGE));
  });
  if (r.locked) {
    ui.add_space(cabin::NOTE_GAP);
    hud::unlock_note(ui, *r.locked);
  }
}

void configurator(tk::Ui& ui, const GameState& game, const engine::state::Aircraft& aircraft, Cabin& edit,
                  std::vector<Act>& acts) {
  const data::aircraft::AircraftType& type = GameState::ac_type(aircraft);
  cabin::paint_fuselage(ui, type, edit, cabin::CABIN_MAP_HEIGHT);
  ui.add_space(cabin::MAP_GAP);
  cabin::cabin_controls(ui, type, edit);
  ui.add_space(cabin::FIGURES_GAP);
  const RefitFacts r = refit_of(game, aircraft, edit);  // of the layout the steppers left
  refit_figures(ui, game, r, edit);
  ui.add_space(cabin::BUTTONS_GAP);
  refit_buttons(ui, r, edit, acts);
}

}  // namespace

void cabin_panel(tk::Ui& ui, const GameState& game, const engine::state::Aircraft& aircraft, Cabin& edit,
                 std::vector<Act>& acts) {
  const data::aircraft::AircraftType& type = GameState::ac_type(aircraft);
  if (type.is_freighter()) {
    const hud::HudPanel panel{.title = "Cargo hold", .accent = theme::ACCENT_ORANGE, .icon = Icon::Cargo};
    panel.show(ui, [&](tk::Ui& in) {
      cabin::paint_fuselage(in, type, aircraft.cabin, cabin::HOLD_MAP_HEIGHT);
      in.label(tk::RichText("Freighters carry no passenger seats.").with_color(theme::TEXT_MUTED));
    });
    return;
  }
  const hud::HudPanel panel{.title = "Cabin configurator", .accent = theme::ACCENT_ORANGE, .icon = Icon::Market};
  panel.show(ui, [&](tk::Ui& in) { configurator(in, game, aircraft, edit, acts); });
}

}  // namespace ui::fleet
