#include "ui/screens/ops_planner.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/schedule.hpp"
#include "engine/num.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/game_widgets/depart.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/ops_common.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::ops::ops_planner {

using engine::design::Feature;
using engine::state::Aircraft;
using engine::state::Route;
using engine::state::ScheduleEntry;
using tk::Color32;
using tk::Rect;

namespace {

constexpr uint32_t DAY = engine::time::MINUTES_PER_DAY;
constexpr std::array<std::string_view, 7> WEEKDAYS = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr Color32 REJECT_INK = theme::RED_LIGHT;
constexpr Color32 DOT_OFF = Color32::from_rgba_premultiplied(17, 32, 55, 128);
using data::airports::iata_of;

uint32_t to_u32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max())); }

// The first character of a UTF-8 text.
std::string_view first_char(std::string_view s) {
  std::size_t n = s.empty() ? 0 : 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return s.substr(0, n);
}

// A caption of the form: 4 points, 11-point muted capitals, then 2 points.
void section(tk::Ui& ui, std::string_view text) {
  ui.add_space(4.0f);
  hud::caption(ui, text);
  ui.add_space(2.0f);
}

// A wrapping row of pills, 6 points apart both ways.
template <typename F>
void pill_row(tk::Ui& ui, F&& add) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {6.0f, 6.0f};
    add(row);
  });
}

}  // namespace

// ---- the form's derived values ----

uint32_t departure_minute(const PlannerForm& form) {
  const uint64_t hour = std::min<uint64_t>(form.hour, std::numeric_limits<uint32_t>::max());
  return to_u32(hour * 60 + std::min<uint64_t>(form.minute, std::numeric_limits<uint32_t>::max()));
}

uint64_t one_off_start(const PlannerForm& form, uint64_t game_minute) {
  const uint64_t today = uint32_t(game_minute / DAY);
  return (uint64_t(std::max<int64_t>(form.days_ahead, 0)) + today) * DAY + departure_minute(form);
}

void set_one_off_start(PlannerForm& form, uint64_t start, uint64_t game_minute) {
  const uint64_t today = game_minute / DAY;
  const uint64_t day = std::max(start / DAY, today);
  form.days_ahead = int64_t(std::min<uint64_t>(day - today, 14));
  const uint64_t m = start % DAY;
  form.hour = m / 60;
  form.minute = m % 60 / 5 * 5;
}

std::vector<uint32_t> valid_routes(const GameState& game, uint32_t aircraft_id) {
  std::vector<uint32_t> ids;
  for (const Route& r : game.routes)
    if (game.check_aircraft_for_route(aircraft_id, r.id)) ids.push_back(r.id);
  return ids;
}

Prepared prepare(PlannerForm& form, const GameState& game) {
  Prepared p;
  const Aircraft* a = form.aircraft ? game.aircraft_by_id(*form.aircraft) : nullptr;
  if (a == nullptr) a = &game.aircraft.front();
  form.aircraft = a->id;
  p.routes = valid_routes(game, a->id);
  if (!form.route || std::find(p.routes.begin(), p.routes.end(), *form.route) == p.routes.end())
    form.route = p.routes.empty() ? std::nullopt : std::optional<uint32_t>(p.routes.front());
  // A one-off the clock has caught up with (less than the lead time ahead)
  // moves on to the next departure the rules allow, rather than offering a
  // time that can no longer be booked.
  if (form.one_off && form.route && !engine::schedule::one_off_in_time(one_off_start(form, game.minute), game.minute))
    set_one_off_start(form,
                      game.earliest_departure(a->id, *form.route)
                          .value_or(engine::schedule::first_one_off_mark(game.minute)),
                      game.minute);
  p.dep_minute = departure_minute(form);
  if (form.one_off) p.once_at = one_off_start(form, game.minute);
  if (!form.route) return p;  // no plan, and a rejection: nothing can be added
  const uint32_t extra = to_u32(form.extra_ground_min);
  if (auto plan = game.plan_rotation(a->id, *form.route, p.dep_minute, extra)) p.plan = *plan;
  auto v = game.validate_inner(a->id, *form.route, p.dep_minute, form.days, extra, p.once_at);
  if (v) p.validation = *v;
  else p.validation = std::unexpected(std::move(v.error().message));
  return p;
}

// ---- the preview bar ----

std::array<BarSegment, 4> bar_segments(const RotationPlan& plan, Color32 c) {
  return {{{"OUT", 0, plan.out_arrive, true, c},
           {"TURN", plan.out_arrive, plan.return_depart, false, c},
           {"RETURN", plan.return_depart, plan.return_arrive, true, hud::lighten(c, 0.28f)},
           {"TURN", plan.return_arrive, plan.rotation_min, false, c}}};
}

std::string segment_text(const BarSegment& s) {
  const uint32_t d = engine::num::sub_sat(s.to, s.from);
  if (s.solid) return fmt::format("{} {}", s.name, engine::fmt_duration(d));
  return fmt::format("{}m", d);
}

std::array<BarMarker, 5> bar_markers(const RotationPlan& plan, std::string_view origin, std::string_view dest) {
  return {{{fmt::format("DEP {}", origin), 0},
           {fmt::format("ARR {}", dest), plan.out_arrive},
           {fmt::format("DEP {}", dest), plan.return_depart},
           {fmt::format("ARR {}", origin), plan.return_arrive},
           {"READY", plan.rotation_min}}};
}

float bar_x(uint32_t offset, uint32_t length, float xa, float xb) {
  return xa + (xb - xa) * float(offset) / float(std::max<uint32_t>(length, 1));
}

std::vector<uint8_t> marker_rows(std::span<const float> xs) {
  std::vector<uint8_t> rows;
  rows.reserve(xs.size());
  float a = std::numeric_limits<float>::lowest(), b = std::numeric_limits<float>::lowest();
  for (const float x : xs) {
    if (x - a < MARKER_ROW_GAP && x - b >= MARKER_ROW_GAP) {
      rows.push_back(2);
      b = x;
    } else {
      rows.push_back(1);
      a = x;
    }
  }
  return rows;
}

float bar_height(std::span<const uint8_t> rows) {
  return std::find(rows.begin(), rows.end(), uint8_t(2)) != rows.end() ? BAR_HEIGHT_TWO_ROWS : BAR_HEIGHT;
}

std::string marker_clock(uint32_t dep_minute, uint32_t offset) {
  const uint64_t m = uint64_t(dep_minute) + offset;
  const uint64_t days = m / DAY;
  const std::string clock = engine::time::time_string(m);
  return days == 0 ? clock : fmt::format("{} +{}d", clock, days);
}

float light_fraction(double t) {
  const double v = t * 0.18;
  if (!std::isfinite(v)) return 0.0f;
  return float(v - std::floor(v));
}

// ---- economics and the schedule list ----

double rotation_profit(const GameState::RouteEstimate& out, const GameState::RouteEstimate& back) {
  return engine::num::round_half_away((out.econ.revenue() - out.econ.costs()) +
                                      (back.econ.revenue() - back.econ.costs()));
}

std::string schedule_subtitle(const ScheduleEntry& e) {
  std::string first = e.once_at ? fmt::format("ONE-OFF · {} {}", engine::time::date_string(*e.once_at),
                                             engine::time::time_string(*e.once_at))
                                : fmt::format("DEPARTS {}", engine::time::time_string(e.dep_minute));
  if (e.extra_ground_min != 0) first += fmt::format(" · +{}m ground", e.extra_ground_min);
  return first;
}

float day_pill_width(float available) { return std::min(62.0f, std::max(40.0f, (available - 36.0f) / 7.0f)); }

std::string form_clock(const PlannerForm& form) { return engine::time::time_string(departure_minute(form)); }

// ---- drawing: the preview bar ----

namespace {

// A segment's caption where it fits inside the box: the full text, else the
// bare duration of a flight, else nothing.
void segment_caption(const tk::Painter& p, const BarSegment& s, const Rect& box, float yc, Color32 ink) {
  if (!(box.width() > BAR_TEXT_ABOVE)) return;
  const float room = box.width() - 8.0f;
  std::string text = segment_text(s);
  if (hud::caps_width(p, text, 11.5f, theme::bold()) > room) {
    if (!s.solid) return;
    text = engine::fmt_duration(engine::num::sub_sat(s.to, s.from));
    if (hud::caps_width(p, text, 11.5f, theme::bold()) > room) return;
  }
  hud::paint_caps(p, box.center().x, yc, tk::Align2::center_center(), text, 11.5f, theme::bold(), ink);
}

}  // namespace

void rotation_bar(tk::Ui& ui, const RotationPlan* plan, uint32_t dep_minute, Color32 c, std::string_view origin,
                  std::string_view dest, std::string_view registration) {
  // Label rows first: a second row hangs below the first row's labels
  // instead of across them. The band is as tall as two rows whatever the
  // plan, so the form under it stays where it is when a choice changes.
  const float width = ui.available_width();
  std::array<float, 5> xs{};
  std::array<BarMarker, 5> markers{};
  if (plan != nullptr) {
    markers = bar_markers(*plan, origin, dest);
    for (std::size_t i = 0; i < markers.size(); ++i) xs[i] = bar_x(markers[i].offset, plan->rotation_min, 34.0f, width - 34.0f);
  }
  const std::vector<uint8_t> rows = plan != nullptr ? marker_rows(xs) : std::vector<uint8_t>{};
  const Rect rect = ui.allocate_exact_size({width, BAR_BAND_HEIGHT}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(rect)) return;
  const tk::Painter& p = ui.painter;
  if (plan == nullptr) {
    hud::paint_caps(p, rect.center().x, rect.center().y, tk::Align2::center_center(), "Choose an aircraft and a route",
                    14.0f, theme::semibold(), theme::TEXT_MUTED);
    return;
  }
  const float left = rect.min.x, right = rect.max.x, top = rect.min.y;
  const float xa = left + 34.0f, xb = right - 34.0f;
  const float y0 = top + 26.0f, y1 = top + 58.0f, yc = top + 42.0f;
  const uint32_t length = plan->rotation_min;
  auto x = [&](uint32_t t) { return bar_x(t, length, xa, xb); };

  // The rotation starts and ends at the origin: its letter at both ends.
  for (const float cx : {left + 16.0f, right - 16.0f}) {
    p.circle_filled({cx, yc}, 11.0f, hud::tint(c, 0.25f));
    p.circle_stroke({cx, yc}, 11.0f, {1.2f, c});
    p.text({cx, yc}, tk::Align2::center_center(), first_char(origin), {12.0f, theme::bold()}, tk::WHITE);
  }
  const Rect title = hud::paint_caps(p, left + 2.0f, top + 8.0f, tk::Align2::left_center(),
                                     engine::route_label(origin, dest), 13.0f, theme::bold(), hud::lighten(c, 0.25f));
  // The total gives way to the title where a narrow bar would run them together.
  const std::string total = fmt::format("{} · {} total", registration, engine::fmt_duration(length));
  if (right - 2.0f - hud::caps_width(p, total, 11.5f, theme::semibold()) > title.max.x + 8.0f)
    hud::paint_caps(p, right - 2.0f, top + 8.0f, tk::Align2::right_center(), total, 11.5f, theme::semibold(),
                    theme::TEXT_MUTED);
  p.add(hud::glow(Rect({xa, y0}, {xb, y1}), c, 0.16f, 18.0f));

  for (const BarSegment& s : bar_segments(*plan, c)) {
    if (s.to <= s.from) continue;
    const Rect box({x(s.from) + 1.0f, y0}, {x(s.to) - 1.0f, y1});
    if (!(box.width() > 0.0f)) continue;  // a sliver narrower than its gaps
    const Color32 k = s.colour;
    if (s.solid) {
      const float cut = std::max(0.0f, std::min({box.width() / 2.0f, 6.0f, 16.0f}));
      const std::vector<ImVec2> shape = hud::chamfer(box, cut);
      p.add(hud::gradient_poly(shape, hud::lighten(k, 0.12f), hud::darken(k, 0.42f), false));
      p.add(tk::closed_line(shape, {1.0f, hud::lighten(k, 0.4f)}));
      segment_caption(p, s, box, yc, tk::WHITE);
    } else {
      p.rect_filled(box, tk::CornerRadius::same(3.0f), hud::tint(k, 0.1f));
      ops_common::hatch(p, box, hud::tint(k, 0.35f), 7.0f);
      p.rect_stroke(box, tk::CornerRadius::same(3.0f), {1.0f, hud::tint(k, 0.45f)});
      segment_caption(p, s, box, yc, hud::lighten(k, 0.35f));
    }
  }

  const float lx = xa + (xb - xa) * light_fraction(tk::input_time(*ui.ctx));
  p.add(hud::glow(Rect({lx - 5.0f, yc - 13.0f}, {lx + 5.0f, yc + 13.0f}), tk::WHITE, 0.22f, 14.0f));
  tk::request_repaint_after(*ui.ctx, 0.033);

  const Color32 tick = tk::scale(theme::TEXT_MUTED, 0.8f);
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const float mx = left + xs[i];
    const float ye = top + (rows[i] == 2 ? MARKER_ROW2 : MARKER_ROW1);
    p.line_segment({mx, y1}, {mx, ye}, {1.0f, tick});
    const tk::Align h = mx < xa + 40.0f ? tk::Align::Min : (mx > xb - 40.0f ? tk::Align::Max : tk::Align::Center);
    const tk::Align2 anchor{h, tk::Align::Min};
    p.text({mx, ye + 1.0f}, anchor, marker_clock(dep_minute, markers[i].offset), {13.0f, theme::bold()}, BOARD_AMBER);
    p.text({mx, ye + 15.0f}, anchor, markers[i].label, {10.5f, theme::semibold()}, theme::TEXT_MUTED);
  }
}

// ---- drawing: economics ----

namespace {

// The economics' figures: a small caption right over a large bold value.
void figure(tk::Ui& ui, std::string_view caption_text, std::string_view value) {
  hud::stat(ui, caption_text, value, theme::TEXT_PRIMARY,
            {.caption_size = theme::TYPE_CAPTION_SMALL, .value_size = 21.0f, .value_family = theme::bold(), .gap = 0.0f});
}

}  // namespace

void economics(tk::Ui& ui, const GameState& game, const PlannerForm& form, const std::optional<RotationPlan>& plan,
               const Validation& validation) {
  const Aircraft* a = form.aircraft ? game.aircraft_by_id(*form.aircraft) : nullptr;
  const Route* r = form.route ? game.route_by_id(*form.route) : nullptr;
  if (a == nullptr || r == nullptr) {
    ui.label(hud::caps("Select an aircraft and route", 12.0f).with_color(theme::TEXT_MUTED));
    return;
  }
  const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(a->type_id);
  const GameState::RouteEstimate out = game.route_estimate(r->origin, r->dest, a->type_id, a->cabin, r->prices);
  const GameState::RouteEstimate back = game.route_estimate(r->dest, r->origin, a->type_id, a->cabin, r->prices);
  const double profit = rotation_profit(out, back);
  auto pax = [](const GameState::RouteEstimate& e) { return fmt::format("{} / {} / {}", e.pax[0], e.pax[1], e.pax[2]); };

  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {26.0f, 8.0f};
    figure(row, "Occupancy", plan ? engine::fmt_duration(plan->rotation_min) : std::string("-"));
    figure(row, "Crew needed", fmt::format("{} + {}", type.pilots, engine::flights::cabin_crew_needed(*a)));
    figure(row, "Est. out", pax(out));
    figure(row, "Est. back", pax(back));
    // The profit figure glides between rotations; its cell is sized for the
    // caption and the figure's final text.
    const hud::NumberStyle style{theme::bold(), 26.0f, theme::profit_colour(profit),
                                 false};
    const auto cap = hud::caps_galley(row.painter, "Profit per rotation", theme::TYPE_CAPTION_SMALL, theme::TEXT_MUTED);
    const auto fig = row.painter.layout_no_wrap(engine::fmt_money_rounded(profit), {style.size, style.family}, style.colour);
    const Rect cell = row.allocate_exact_size({std::max(cap->size().x, fig->size().x), cap->size().y + fig->size().y},
                                              tk::Sense::hover())
                          .first;
    tk::Ui block = row.child(cell, tk::Layout::top_down(tk::Align::Min));
    block.spacing.item_spacing.y = 0.0f;
    block.label(hud::caps("Profit per rotation", 10.5f).with_color(theme::TEXT_MUTED));
    hud::animated_number_ex(block, "plan_profit", profit, engine::fmt_money_rounded, style);
  });
  ui.add_space(4.0f);

  if (validation) {
    ui.horizontal([&](tk::Ui& row) {
      hud::icon(row, Icon::Check, 18.0f, theme::POSITIVE_GREEN);
      row.label(hud::caps("Valid: ready to schedule", 12.0f).with_color(theme::POSITIVE_GREEN));
    });
    return;
  }
  // The rejection as the game words it, wrapped beside its icon.
  const float gap = 6.0f;
  const float w = ui.available_width();
  const auto text = ui.painter.layout_job(
      tk::LayoutJob::simple(validation.error(), {13.5f, tk::FontFamily::proportional()}, REJECT_INK,
                            std::max(w - 18.0f - gap, 40.0f)));
  const Rect r2 = ui.allocate_exact_size({w, std::max(18.0f, text->size().y)}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r2)) return;
  icons::paint_icon(ui.painter, Rect::from_min_size(r2.min, {18.0f, 18.0f}), Icon::Warning, theme::NEGATIVE_RED);
  ui.painter.galley({r2.min.x + 18.0f + gap, r2.min.y}, text);
}

// ---- drawing: the schedule list ----

void day_dots(tk::Ui& ui, const std::array<bool, 7>& days, Color32 colour) {
  const Rect r = ui.allocate_exact_size({133.0f, 22.0f}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  const tk::Painter& p = ui.painter;
  const Color32 on = tk::scale(colour, 0.8f);
  for (std::size_t i = 0; i < 7; ++i) {
    const float x0 = r.min.x + 19.0f * float(i);
    const Rect box({x0, r.min.y + 1.0f}, {x0 + 17.0f, r.min.y + 21.0f});
    p.rect_filled(box, tk::CornerRadius::same(3.0f), days[i] ? on : DOT_OFF);
    p.text(box.center(), tk::Align2::center_center(), WEEKDAYS[i].substr(0, 1), {11.5f, theme::bold()},
           days[i] ? tk::WHITE : theme::TEXT_MUTED);
  }
}

std::optional<PlannerAction> schedule_list(tk::Ui& ui, const GameState& game, uint32_t aircraft_id) {
  const std::vector<const ScheduleEntry*> entries = game.schedules_for(aircraft_id);
  if (entries.empty()) {
    ui.add_space(14.0f);
    ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
      col.label(hud::caps("No schedules yet", 13.0f).with_color(theme::TEXT_MUTED));
    });
    ui.add_space(14.0f);
    return std::nullopt;
  }
  std::optional<PlannerAction> result;
  const float button_w = hud::game_button_metrics(std::nullopt, true).height;  // icon-only: about square
  for (const ScheduleEntry* e : entries) {
    const Route* route = game.route_by_id(e->route_id);
    if (route == nullptr) continue;
    const Color32 k = route_colour(route->id);
    const bool weekly = !e->once_at;
    hud::board_row(ui, std::pair<std::string_view, uint32_t>("sched_row", e->id), false, [&](tk::Ui& cells) {
      cells.allocate_ui_with_layout(ImVec2(cells.available_width(), 34.0f), tk::Layout::left_to_right(tk::Align::Center),
                                    [&](tk::Ui& row) {
        row.spacing.item_spacing.x = 10.0f;
        const Rect stripe = row.allocate_exact_size({4.0f, 30.0f}, tk::Sense::hover()).first;
        row.painter.rect_filled(stripe, tk::CornerRadius::same(2.0f), k);
        // The texts take what the controls on the right leave, and are cut there.
        const float controls = button_w + 10.0f + (weekly ? 133.0f + 10.0f : 0.0f);
        const float room = std::max(row.available_width() - controls - 10.0f, 40.0f);
        const auto title = row.painter.layout_no_wrap(engine::route_label(route->origin, route->dest),
                                                      {15.0f, theme::bold()}, theme::TEXT_PRIMARY);
        const auto sub = hud::caps_galley(row.painter, schedule_subtitle(*e), theme::TYPE_CAPTION_SMALL, theme::TEXT_MUTED);
        const float tw = std::min(room, std::max(title->size().x, sub->size().x));
        const Rect texts = row.allocate_exact_size({tw, title->size().y + sub->size().y}, tk::Sense::hover()).first;
        if (row.is_rect_visible(texts)) {
          const tk::Painter clip = row.painter.with_clip_rect(texts.expand(1.0f));
          clip.galley(texts.min, title);
          clip.galley({texts.min.x, texts.min.y + title->size().y}, sub);
        }
        row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& end) {
          end.spacing.item_spacing.x = 10.0f;
          hud::GameButton del;
          del.icon = Icon::Trash;
          del.small = true;
          del.style = hud::STYLE_DANGER;
          tk::Response resp = del.show(end);
          resp.on_hover_text("Delete this schedule");
          if (resp.clicked) result = PlannerAction{PlannerAction::REMOVE, e->id};
          if (weekly) day_dots(end, e->days, k);
        });
      });
    });
  }
  return result;
}

// ---- drawing: the form ----

namespace {

constexpr std::array<hud::SegItem<bool>, 2> MODES = {{{false, Icon::Refresh, "Weekly rotation"},
                                                     {true, Icon::Rocket, "One-off flight"}}};
constexpr std::array<hud::SegItem<bool>, 2> MODES_PLAIN = {{{false, {}, "Weekly rotation"},
                                                           {true, {}, "One-off flight"}}};

constexpr std::array<bool, 7> DAILY = {true, true, true, true, true, true, true};
constexpr std::array<bool, 7> WEEKDAYS_ONLY = {true, true, true, true, true, false, false};
constexpr std::array<bool, 7> WEEKENDS = {false, false, false, false, false, true, true};

void stepper_u64(tk::Ui& ui, uint64_t& value, int64_t lo, int64_t hi, int64_t step, float width) {
  int64_t v = int64_t(std::min<uint64_t>(value, uint64_t(std::numeric_limits<int64_t>::max())));
  hud::stepper(ui, v, {lo, hi}, step, width);
  value = uint64_t(std::max<int64_t>(v, 0));
}

// One line of controls centred on the flap cell's height.
template <typename F>
void control_row(tk::Ui& ui, F&& add) {
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), 34.0f), tk::Layout::left_to_right(tk::Align::Center), add);
}

void weekday_pills(tk::Ui& ui, std::array<bool, 7>& days, bool enabled) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {6.0f, 6.0f};
    if (!enabled) row.set_enabled(false);
    const float w = day_pill_width(row.available_width());
    for (std::size_t i = 0; i < 7; ++i)
      if (ops_common::day_pill(row, WEEKDAYS[i], days[i], w).clicked && enabled) days[i] = !days[i];
  });
}

}  // namespace

void configure(tk::Ui& ui, const GameState& game, PlannerForm& form, std::span<const uint32_t> routes) {
  section(ui, "Aircraft");
  pill_row(ui, [&](tk::Ui& row) {
    for (const Aircraft& a : game.aircraft)
      if (ops_common::pill(row, a.registration, data::aircraft::aircraft_type(a.type_id).name, form.aircraft == a.id,
                           theme::ACCENT_ORANGE)
              .clicked)
        form.aircraft = a.id;
  });

  section(ui, "Route");
  if (routes.empty())
    ui.label(hud::caps("No valid route for this aircraft", 12.0f).with_color(theme::GOLD));
  pill_row(ui, [&](tk::Ui& row) {
    for (const uint32_t id : routes) {
      const Route* r = game.route_by_id(id);
      if (r == nullptr) continue;
      const std::string km = fmt::format("{} km", engine::fmt_int(engine::num::round_i64(r->distance_km)));
      if (ops_common::pill(row, engine::route_label(r->origin, r->dest), km, form.route == id,
                           route_colour(id))
              .clicked)
        form.route = id;
    }
  });

  section(ui, "Mode");
  {
    // Two segments of 176, narrower where the column is, and without icons
    // where a caption would not fit beside one.
    const float seg_w = std::min(176.0f, std::floor((ui.available_width() - 2.0f) / 2.0f));
    bool fits = true;
    for (const auto& m : MODES)
      fits = fits && hud::segment_natural_width(ui.painter, {m.icon, m.label}, 34.0f) <= seg_w;
    hud::segmented_ex(ui, "planner_mode", form.one_off,
                      fits ? std::span<const hud::SegItem<bool>>(MODES) : std::span<const hud::SegItem<bool>>(MODES_PLAIN),
                      seg_w, 34.0f, theme::ACCENT_ORANGE);
  }

  section(ui, form.one_off ? "Departure time" : "Departure time (out leg)");
  control_row(ui, [&](tk::Ui& row) {
    stepper_u64(row, form.hour, 0, 23, 1, 120.0f);
    row.label(tk::RichText(":").with_family(theme::bold()).with_size(22.0f).with_color(BOARD_AMBER));
    stepper_u64(row, form.minute, 0, 55, 5, 120.0f);
    const Rect cell = row.allocate_exact_size({84.0f, 34.0f}, tk::Sense::hover()).first;
    ops_common::flap_text(row.painter, cell.min.x, cell.center().y, form_clock(form), 15.0f, 28.0f, 18.0f, BOARD_AMBER,
                          1.0f);
  });

  section(ui, "Extra ground time at the far end (minutes)");
  stepper_u64(ui, form.extra_ground_min, 0, 1440, 15, 160.0f);

  const std::expected<void, std::string> weekly_lock = game.require(Feature::WeeklySchedules);
  if (form.one_off) {
    section(ui, "Days from today");
    control_row(ui, [&](tk::Ui& row) {
      hud::stepper(row, form.days_ahead, {0, 14}, 1, 140.0f);
      const uint64_t start = one_off_start(form, game.minute);
      row.label(tk::RichText(fmt::format("{} {}", engine::time::date_string(start), engine::time::time_string(start)))
                    .with_family(theme::semibold())
                    .with_size(14.0f)
                    .with_color(BOARD_AMBER));
    });
    if (!weekly_lock) {
      section(ui, "Days of the week");
      weekday_pills(ui, form.days, false);
      ui.add_space(4.0f);
      hud::unlock_note(ui, weekly_lock.error());
    }
  } else {
    section(ui, "Days of the week");
    pill_row(ui, [&](tk::Ui& row) {
      for (const auto& [name, preset] : {std::pair<std::string_view, std::array<bool, 7>>{"Daily", DAILY},
                                         {"Weekdays", WEEKDAYS_ONLY},
                                         {"Weekends", WEEKENDS}})
        if (ops_common::pill(row, name, {}, form.days == preset, theme::ACCENT_BLUE).clicked) form.days = preset;
    });
    ui.add_space(4.0f);
    weekday_pills(ui, form.days, true);
    if (const auto multi = game.require(Feature::MultiRotations); !multi) {
      ui.add_space(4.0f);
      hud::unlock_note(ui, multi.error());
    }
  }
}

std::optional<PlannerAction> action_row(tk::Ui& ui, const GameState& game, const PlannerForm& form,
                                        const Validation& validation) {
  std::optional<PlannerAction> action;
  const std::expected<void, std::string> weekly_lock = game.require(Feature::WeeklySchedules);
  ui.add_space(ACTION_GAP);
  ui.horizontal([&](tk::Ui& row) {
    hud::GameButton b;
    b.style = hud::STYLE_PRIMARY;
    b.enabled = validation.has_value();
    if (form.one_off) {
      b.label = "Add one-off flight";
      b.icon = Icon::Rocket;
      b.min_width = 190.0f;
      if (b.show(row).clicked) action = PlannerAction{PlannerAction::ADD_ONE_OFF, 0};
    } else {
      b.label = "Add rotation";
      b.icon = Icon::Plus;
      b.min_width = 170.0f;
      if (!weekly_lock) b.locked = weekly_lock.error();
      if (b.show(row).clicked) action = PlannerAction{PlannerAction::ADD_WEEKLY, 0};
    }
  });
  return action;
}

// ---- the tab ----

std::optional<PlannerAction> body(tk::Ui& ui, GameState& game, UiState& state, PlannerForm& form,
                                  std::optional<float> columns_height) {
  if (form.aircraft) {
    depart::depart_row(ui, game, state, *form.aircraft);
    ui.add_space(6.0f);
  }
  if (game.aircraft.empty()) {
    hud::panel("Rotation builder", theme::ACCENT_ORANGE, Icon::Operations).show(ui, [&](tk::Ui& in) {
      in.label(hud::caps("Buy or lease an aircraft to build a timetable", 14.0f).with_color(theme::TEXT_MUTED));
    });
    return std::nullopt;
  }

  const Prepared prep = prepare(form, game);
  const Aircraft& aircraft = *game.aircraft_by_id(*form.aircraft);
  const Route* route = form.route ? game.route_by_id(*form.route) : nullptr;

  hud::panel("Rotation preview", theme::ACCENT_ORANGE, Icon::Operations).show(ui, [&](tk::Ui& in) {
    rotation_bar(in, prep.plan ? &*prep.plan : nullptr, prep.dep_minute,
                 route ? route_colour(route->id) : theme::ACCENT_BLUE, route ? iata_of(route->origin) : "---",
                 route ? iata_of(route->dest) : "---", aircraft.registration);
  });
  ui.add_space(8.0f);

  const float w = ui.available_width() - 14.0f;
  const float left_w = std::floor(0.47f * w);
  const float right_w = w - left_w;
  // On a scrolled page the columns take their content's height: a scroll
  // area inside the scrolled page would hide the add button a second time.
  const bool paged = columns_height.has_value();
  const float h = paged ? *columns_height : std::max(ui.available_size().y, 260.0f);
  std::optional<PlannerAction> action;
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), h), tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& row) {
    row.spacing.item_spacing.x = 14.0f;
    row.allocate_ui_with_layout(ImVec2(left_w, h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      hud::panel("Configure", theme::ACCENT_BLUE, Icon::Settings).show(col, [&](tk::Ui& in) {
        const auto form_body = [&](tk::Ui& s) { configure(s, game, form, prep.routes); };
        // The add button stays in view under the form, which scrolls above it.
        const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                                     .max_height = std::max(h - 56.0f - ACTION_ROW_HEIGHT, 0.0f)};
        if (paged)
          form_body(in);
        else
          tk::scroll_area(in, tk::Id::make("planner_form"), opts, form_body);
        if (auto a = action_row(in, game, form, prep.validation)) action = a;
      });
    });
    row.allocate_ui_with_layout(ImVec2(right_w, h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
      hud::panel("Rotation economics", theme::POSITIVE_GREEN, Icon::Finance).show(col, [&](tk::Ui& in) {
        economics(in, game, form, prep.plan, prep.validation);
      });
      col.add_space(8.0f);
      const float h2 = std::max(col.available_size().y, 120.0f);
      hud::panel("Aircraft schedules", theme::ACCENT_ORANGE, Icon::Clock).show(col, [&](tk::Ui& in) {
        const auto list_body = [&](tk::Ui& s) {
          if (auto a = schedule_list(s, game, aircraft.id)) action = a;
        };
        const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                                     .max_height = std::max(h2 - 56.0f, 70.0f)};
        if (paged)
          list_body(in);
        else
          tk::scroll_area(in, tk::Id::make("planner_schedules"), opts, list_body);
      });
    });
  });
  return action;
}

void apply(GameState& game, UiState& state, const PlannerForm& form, const PlannerAction& action) {
  if (!form.aircraft) return;
  const uint32_t extra = to_u32(form.extra_ground_min);
  switch (action.tag) {
    case PlannerAction::REMOVE:
      toast_result(state, game.remove_schedule(action.entry_id),
                   "Schedule removed. Flights already under way will finish.");
      break;
    case PlannerAction::ADD_ONE_OFF: {
      if (!form.route) return;
      const uint64_t start = one_off_start(form, game.minute);
      toast_result(state, game.add_entry(*form.aircraft, *form.route, uint32_t(start % DAY), {}, extra, start),
                   "One-off flight scheduled.");
      break;
    }
    case PlannerAction::ADD_WEEKLY:
      if (!form.route) return;
      toast_result(state,
                   game.add_entry(*form.aircraft, *form.route, departure_minute(form), form.days, extra, std::nullopt),
                   "Rotation added to the timetable.");
      break;
    default: break;
  }
}

namespace {

// The form is out of the interface state while the tab draws, so the
// departure row and the toasts can use the state; it goes back on every
// way out of the frame.
struct FormOut {
  UiState& state;
  PlannerForm form;
  explicit FormOut(UiState& s) : state(s), form(std::exchange(s.ops.planner, PlannerForm{})) {}
  ~FormOut() { state.ops.planner = std::move(form); }
  FormOut(const FormOut&) = delete;
  FormOut& operator=(const FormOut&) = delete;
};

}  // namespace

constexpr float COLUMNS_MIN_HEIGHT = 260.0f;
// Depart row, preview and columns at their least height, with the gaps.
constexpr float PAGE_SCROLLS_BELOW = 560.0f;

void show(tk::Ui& ui, GameState& game, UiState& state) {
  FormOut out(state);
  PlannerForm& form = out.form;
  // Until weekly timetables unlock, every entry is a one-off; a click on the
  // weekly segment shows the locked button for that frame only.
  if (!game.is_unlocked(Feature::WeeklySchedules)) form.one_off = true;
  // A short window cannot hold the preview above columns of their least
  // height: the page scrolls then, so the add button stays within reach.
  std::optional<PlannerAction> action;
  if (ui.available_size().y >= PAGE_SCROLLS_BELOW) {
    action = body(ui, game, state, form);
  } else {
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
    tk::scroll_area(ui, tk::Id::make("planner_page"), opts,
                    [&](tk::Ui& page) { action = body(page, game, state, form, COLUMNS_MIN_HEIGHT); });
  }
  if (action) apply(game, state, form, *action);
}

}  // namespace ui::ops::ops_planner
