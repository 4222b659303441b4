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
#include "ui/tk/memory.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::ops::planner {

using engine::design::Feature;
using engine::state::Aircraft;
using engine::state::Route;
using engine::state::ScheduleEntry;
using tk::Color32;
using tk::Rect;

namespace {

// ---- layout ----

constexpr uint32_t DAY = engine::time::MINUTES_PER_DAY;
constexpr std::size_t DAYS_A_WEEK = 7;
constexpr Color32 REJECT_INK = theme::RED_LIGHT;
constexpr Color32 DOT_OFF = theme::PANEL_BORDER_50;

// The preview bar, measured from its band's corners.
constexpr float TRACK_INSET = 34.0f;    // the track's ends, inside the origin discs
constexpr float DISC_INSET = 16.0f;     // the origin discs' centres
constexpr float DISC_RADIUS = 11.0f;
constexpr float TITLE_INSET = 2.0f;     // the title and the total, from the band's sides
constexpr float TITLE_MIDDLE = 8.0f;    // their line's middle
constexpr float TITLE_GAP = 8.0f;       // the least room between the two
constexpr float TRACK_TOP = 26.0f;
constexpr float TRACK_BOTTOM = 58.0f;
constexpr float TRACK_MIDDLE = (TRACK_TOP + TRACK_BOTTOM) / 2.0f;
constexpr float SEGMENT_GAP = 1.0f;     // each side of a segment
constexpr float FLIGHT_CHAMFER = 6.0f;
constexpr float GROUND_ROUNDING = 3.0f;
constexpr float HATCH_SPACING = 7.0f;
constexpr float SEGMENT_TEXT_PAD = 8.0f;  // a segment's caption keeps this much of its box free
const ImVec2 LIGHT_HALF = {5.0f, 13.0f};
constexpr float MARKER_END_ZONE = 40.0f;  // labels this near an end hang inwards from their tick
constexpr double REPAINT_SECONDS = 0.033;  // the light moves at about 30 frames a second

// The bar's look: how far the route's colour is lightened, darkened or
// tinted (0..1), glows as strength and blur.
constexpr float RETURN_LIGHTEN = 0.28f;  // the return leg, told from the out leg
constexpr float TITLE_LIGHTEN = 0.25f;
constexpr float DISC_TINT = 0.25f;
constexpr float DISC_STROKE = 1.2f;
constexpr float FLIGHT_TOP_LIGHTEN = 0.12f, FLIGHT_BOTTOM_DARKEN = 0.42f, FLIGHT_EDGE_LIGHTEN = 0.4f;
constexpr float GROUND_FILL_TINT = 0.1f, GROUND_HATCH_TINT = 0.35f, GROUND_EDGE_TINT = 0.45f;
constexpr float GROUND_TEXT_LIGHTEN = 0.35f;
constexpr float TRACK_GLOW = 0.16f, TRACK_GLOW_BLUR = 18.0f;
constexpr float LIGHT_GLOW = 0.22f, LIGHT_GLOW_BLUR = 14.0f;
constexpr float DIMMED = 0.8f;  // ticks and lit day dots, a little under their colour

constexpr float LETTER_SIZE = 11.5f;  // segment captions, the total, the day letters
constexpr float PROFIT_SIZE = 26.0f;
constexpr float FIGURE_SIZE = 21.0f;
constexpr float REJECT_SIZE = 13.5f;
const ImVec2 FIGURE_SPACING = {26.0f, 8.0f};  // between the economics' figures, and between their lines

// The form.
constexpr float PILL_SPACING = 6.0f;      // both ways, in a wrapping row of pills
constexpr float CONTROL_ROW_HEIGHT = 34.0f;  // a line of controls, as high as a flap cell
constexpr float MODE_SEGMENT_WIDTH = 176.0f;
constexpr float HOUR_STEPPER_WIDTH = 120.0f;
constexpr float GROUND_STEPPER_WIDTH = 160.0f;
constexpr float DAYS_BESIDE_WIDTH = 100.0f;  // the one-off's day, beside the add button
const ImVec2 FLAP_CELL = {84.0f, 34.0f};  // the clock as flaps: its cell,
constexpr float FLAP_WIDTH = 15.0f, FLAP_HEIGHT = 28.0f, FLAP_FONT = 18.0f;  // one flap and its font
constexpr float ADD_ONE_OFF_WIDTH = 190.0f;
constexpr float ADD_ROTATION_WIDTH = 170.0f;
constexpr float SECTION_ABOVE = 4.0f, SECTION_BELOW = 2.0f;  // around a caption of the form
constexpr float NOTE_GAP = 4.0f;  // above a note, the verdict, or the day pills under their presets

// The panels and the schedule list.
constexpr float PANEL_CHROME = 56.0f;    // a panel's header band and padding around its content
constexpr float SCHEDULES_MIN_HEIGHT = 120.0f;
constexpr float SCHEDULES_MIN_LIST = 70.0f;
constexpr float LEFT_SHARE = 0.47f;      // the form column's share of the width
constexpr float LIST_ROW_HEIGHT = 34.0f;
constexpr float LIST_SPACING = 10.0f;
const ImVec2 STRIPE = {4.0f, 30.0f};
constexpr float MIN_TEXT_ROOM = 40.0f;
const ImVec2 DAY_DOT = {17.0f, 20.0f};
constexpr float DAY_DOT_PITCH = 19.0f;
const ImVec2 DAY_DOTS = {7.0f * DAY_DOT_PITCH, 22.0f};  // seven dots, 1 point above and below
const float DAY_DOT_TOP = (DAY_DOTS.y - DAY_DOT.y) / 2.0f;
constexpr float DOT_ROUNDING = 3.0f;
constexpr float EMPTY_LIST_SPACE = 14.0f;

// The columns' least height, and the tab's below which the page scrolls:
// on the left the form's settings, a row of each list and the add button; on
// the right the departure row, the preview, the figures and a few schedules.
constexpr float COLUMNS_MIN_HEIGHT = 260.0f;
constexpr float PAGE_SCROLLS_BELOW = 560.0f;
constexpr float DEPART_GAP = 6.0f;   // under the departure row
constexpr float PANELS_GAP = 8.0f;   // under the preview, and between the right column's panels

using data::airports::iata_of;

uint32_t to_u32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max())); }

// A caption of the form, with a little room above and below.
void section(tk::Ui& ui, std::string_view text) {
  ui.add_space(SECTION_ABOVE);
  hud::caption(ui, text);
  ui.add_space(SECTION_BELOW);
}

// A wrapping row of pills.
template <typename F>
void pill_row(tk::Ui& ui, F&& add) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {PILL_SPACING, PILL_SPACING};
    add(row);
  });
}

}  // namespace

// ---- the form's derived values ----

uint32_t departure_minute(const PlannerForm& form) {
  const uint64_t hour = std::min<uint64_t>(form.hour, std::numeric_limits<uint32_t>::max());
  return to_u32(hour * MINUTES_PER_HOUR + std::min<uint64_t>(form.minute, std::numeric_limits<uint32_t>::max()));
}

uint64_t one_off_start(const PlannerForm& form, uint64_t game_minute) {
  const uint64_t today = uint32_t(game_minute / DAY);
  return (uint64_t(std::max<int64_t>(form.days_ahead, 0)) + today) * DAY + departure_minute(form);
}

std::vector<uint32_t> valid_routes(const GameState& game, uint32_t aircraft_id) {
  std::vector<uint32_t> ids;
  for (const Route& r : game.routes)
    if (game.check_aircraft_for_route(aircraft_id, r.id)) ids.push_back(r.id);
  return ids;
}

uint64_t valid_routes_key(const GameState& game, uint32_t aircraft_id) {
  tk::Id h = tk::Id::make("planner_valid_routes").with(uint64_t(aircraft_id));
  if (const Aircraft* a = game.aircraft_by_id(aircraft_id)) {
    h = h.with(std::string_view(a->type_id))
            .with(a->base)
            .with(uint64_t(a->grounded))
            .with(uint64_t(a->cabin.y))
            .with(uint64_t(a->cabin.j))
            .with(uint64_t(a->cabin.f));
  } else {
    h = h.with(uint64_t(0xFFFF'FFFF'FFFF'FFFFull));
  }
  h = h.with(game.airline.home_airport).with(uint64_t(game.airline_level())).with(uint64_t(game.routes.size()));
  for (const Route& r : game.routes) h = h.with(r.id).with(r.origin).with(r.dest);
  return h.value;
}

const std::vector<uint32_t>& kept_valid_routes(KeptRoutes& kept, const GameState& game, uint32_t aircraft_id) {
  const uint64_t key = valid_routes_key(game, aircraft_id);
  if (kept.made && kept.key == key) return kept.ids;
  kept.ids = valid_routes(game, aircraft_id);
  kept.key = key;
  kept.made = true;
  ++kept.works;
  return kept.ids;
}

namespace {

// The aircraft the form names, else the fleet's first (written back).
const Aircraft& settle_aircraft(PlannerForm& form, const GameState& game) {
  const Aircraft* a = form.aircraft ? game.aircraft_by_id(*form.aircraft) : nullptr;
  if (a == nullptr) a = &game.aircraft.front();
  form.aircraft = a->id;
  return *a;
}

// The route the form names while it is valid, else the first valid one.
void settle_route(PlannerForm& form, std::span<const uint32_t> routes) {
  if (form.route && std::find(routes.begin(), routes.end(), *form.route) != routes.end()) return;
  form.route = routes.empty() ? std::nullopt : std::optional<uint32_t>(routes.front());
}

// The rotation's plan and the game's verdict on the form's entry.
void plan_and_validate(Prepared& p, const PlannerForm& form, const GameState& game, uint32_t aircraft_id) {
  const uint32_t extra = to_u32(form.extra_ground_min);
  if (auto plan = game.plan_rotation(aircraft_id, *form.route, p.dep_minute, extra)) p.plan = *plan;
  auto v = game.validate_inner(aircraft_id, *form.route, p.dep_minute, form.days, extra, p.once_at);
  if (v) p.validation = *v;
  else p.validation = std::unexpected(std::move(v.error().message));
}

}  // namespace

Prepared prepare(PlannerForm& form, const GameState& game, KeptRoutes* kept) {
  Prepared p;
  const Aircraft& a = settle_aircraft(form, game);
  p.routes = kept != nullptr ? kept_valid_routes(*kept, game, a.id) : valid_routes(game, a.id);
  settle_route(form, p.routes);
  // The time stays as the player set it: a one-off the rules refuse is
  // refused with its reason, and the earliest time the rules allow offered
  // beside it, never moved there silently.
  p.dep_minute = departure_minute(form);
  if (form.one_off) p.once_at = one_off_start(form, game.minute);
  // Without a route: no plan, and a rejection; nothing can be added.
  if (form.route) plan_and_validate(p, form, game, a.id);
  // The earliest time offered is the first the rules allow on or after the
  // form's own, for the rotation the form describes.
  if (form.route && form.one_off && !p.validation) {
    const engine::state::DepartureAsk ask{.not_before = *p.once_at, .extra_ground_min = to_u32(form.extra_ground_min)};
    if (const auto t = game.earliest_departure(a.id, *form.route, ask); t && *t != *p.once_at) p.earliest = *t;
  }
  return p;
}

// ---- the preview bar ----

std::array<BarSegment, 4> bar_segments(const RotationPlan& plan, Color32 c) {
  return {{{"OUT", 0, plan.out_arrive, true, c},
           {"TURN", plan.out_arrive, plan.return_depart, false, c},
           {"RETURN", plan.return_depart, plan.return_arrive, true, hud::lighten(c, RETURN_LIGHTEN)},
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

LabelBand marker_label_band(uint8_t row) {
  const float tick_end = row == 2 ? MARKER_ROW2 : MARKER_ROW1;
  return {tick_end + MARKER_CLOCK_BELOW, tick_end + MARKER_LABEL_BELOW + MARKER_LABEL_LINE};
}

std::string marker_clock(uint32_t dep_minute, uint32_t offset) {
  const uint64_t m = uint64_t(dep_minute) + offset;
  const uint64_t days = m / DAY;
  const std::string clock = engine::time::time_string(m);
  return days == 0 ? clock : fmt::format("{} +{}d", clock, days);
}

float light_fraction(double t) {
  const double v = t * LIGHT_PASSES_PER_SECOND;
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

float day_pill_width(float available) {
  const float pills = float(DAYS_A_WEEK);
  return std::min(DAY_PILL_MAX, std::max(DAY_PILL_MIN, (available - (pills - 1.0f) * DAY_PILL_GAP) / pills));
}

std::string form_clock(const PlannerForm& form) { return engine::time::time_string(departure_minute(form)); }

// ---- drawing: the preview bar ----

namespace {

// Where the bar lies and where its markers go, computed before painting.
struct BarLayout {
  Rect rect;
  float xa = 0.0f, xb = 0.0f;  // the track's ends
  float y0 = 0.0f, y1 = 0.0f, yc = 0.0f;  // its top, bottom and middle
  std::array<BarMarker, 5> markers{};
  std::array<float, 5> xs{};  // the markers' x from the band's left
  std::vector<uint8_t> rows;
};

// Label rows come first: a second row hangs below the first row's labels
// instead of across them.
void place_markers(BarLayout& b, const BarFacts& facts, float width) {
  b.markers = bar_markers(*facts.plan, facts.origin, facts.dest);
  for (std::size_t i = 0; i < b.markers.size(); ++i)
    b.xs[i] = bar_x(b.markers[i].offset, facts.plan->rotation_min, TRACK_INSET, width - TRACK_INSET);
  b.rows = marker_rows(b.xs);
}

void place_track(BarLayout& b) {
  const float top = b.rect.min.y;
  b.xa = b.rect.min.x + TRACK_INSET;
  b.xb = b.rect.max.x - TRACK_INSET;
  b.y0 = top + TRACK_TOP;
  b.y1 = top + TRACK_BOTTOM;
  b.yc = top + TRACK_MIDDLE;
}

// A segment's caption where it fits inside the box: the full text, else the
// bare duration of a flight, else nothing.
void segment_caption(const tk::Painter& p, const BarSegment& s, const Rect& box, float yc, Color32 ink) {
  if (!(box.width() > BAR_TEXT_ABOVE)) return;
  const float room = box.width() - SEGMENT_TEXT_PAD;
  std::string text = segment_text(s);
  if (hud::caps_width(p, text, LETTER_SIZE, theme::bold()) > room) {
    if (!s.solid) return;
    text = engine::fmt_duration(engine::num::sub_sat(s.to, s.from));
    if (hud::caps_width(p, text, LETTER_SIZE, theme::bold()) > room) return;
  }
  hud::paint_caps(p, box.center().x, yc, tk::Align2::center_center(), text, LETTER_SIZE, theme::bold(), ink);
}

// The rotation starts and ends at the origin: its letter at both ends.
void origin_discs(const tk::Painter& p, const BarLayout& b, Color32 c, std::string_view origin) {
  for (const float cx : {b.rect.min.x + DISC_INSET, b.rect.max.x - DISC_INSET}) {
    p.circle_filled({cx, b.yc}, DISC_RADIUS, hud::tint(c, DISC_TINT));
    p.circle_stroke({cx, b.yc}, DISC_RADIUS, {DISC_STROKE, c});
    p.text({cx, b.yc}, tk::Align2::center_center(), engine::text::take_chars(origin, 1),
           {theme::TYPE_SMALL, theme::bold()}, tk::WHITE);
  }
}

// The route over the bar's left end, the total over its right.
void bar_heading(const tk::Painter& p, const BarLayout& b, const BarFacts& facts, Color32 c) {
  const float left = b.rect.min.x + TITLE_INSET, right = b.rect.max.x - TITLE_INSET;
  const float y = b.rect.min.y + TITLE_MIDDLE;
  const Rect title = hud::paint_caps(p, left, y, tk::Align2::left_center(), engine::route_label(facts.origin, facts.dest),
                                     theme::TYPE_LABEL, theme::bold(), hud::lighten(c, TITLE_LIGHTEN));
  // The total gives way to the title where a narrow bar would run them together.
  const std::string total =
      fmt::format("{} · {} total", facts.registration, engine::fmt_duration(facts.plan->rotation_min));
  if (right - hud::caps_width(p, total, LETTER_SIZE, theme::semibold()) > title.max.x + TITLE_GAP)
    hud::paint_caps(p, right, y, tk::Align2::right_center(), total, LETTER_SIZE, theme::semibold(),
                    theme::TEXT_MUTED);
}

void flight_segment(const tk::Painter& p, const BarSegment& s, const Rect& box, float yc) {
  const Color32 k = s.colour;
  const float cut = std::max(0.0f, std::min(box.width() / 2.0f, FLIGHT_CHAMFER));
  const std::vector<ImVec2> shape = hud::chamfer(box, cut);
  p.add(hud::gradient_poly(shape, hud::lighten(k, FLIGHT_TOP_LIGHTEN), hud::darken(k, FLIGHT_BOTTOM_DARKEN), false));
  p.add(tk::closed_line(shape, {theme::HAIRLINE, hud::lighten(k, FLIGHT_EDGE_LIGHTEN)}));
  segment_caption(p, s, box, yc, tk::WHITE);
}

void ground_segment(const tk::Painter& p, const BarSegment& s, const Rect& box, float yc) {
  const Color32 k = s.colour;
  p.rect_filled(box, tk::CornerRadius::same(GROUND_ROUNDING), hud::tint(k, GROUND_FILL_TINT));
  ops_common::hatch(p, box, hud::tint(k, GROUND_HATCH_TINT), HATCH_SPACING);
  p.rect_stroke(box, tk::CornerRadius::same(GROUND_ROUNDING), {theme::HAIRLINE, hud::tint(k, GROUND_EDGE_TINT)});
  segment_caption(p, s, box, yc, hud::lighten(k, GROUND_TEXT_LIGHTEN));
}

void track(const tk::Painter& p, const BarLayout& b, const RotationPlan& plan, Color32 c) {
  p.add(hud::glow(Rect({b.xa, b.y0}, {b.xb, b.y1}), c, TRACK_GLOW, TRACK_GLOW_BLUR));
  for (const BarSegment& s : bar_segments(plan, c)) {
    if (s.to <= s.from) continue;
    const float from = bar_x(s.from, plan.rotation_min, b.xa, b.xb), to = bar_x(s.to, plan.rotation_min, b.xa, b.xb);
    const Rect box({from + SEGMENT_GAP, b.y0}, {to - SEGMENT_GAP, b.y1});
    if (!(box.width() > 0.0f)) continue;  // a sliver narrower than its gaps
    if (s.solid) flight_segment(p, s, box, b.yc);
    else ground_segment(p, s, box, b.yc);
  }
}

// A light runs along the track over and over.
void running_light(tk::Ui& ui, const BarLayout& b) {
  const float lx = b.xa + (b.xb - b.xa) * light_fraction(tk::input_time(*ui.ctx));
  const Rect light({lx - LIGHT_HALF.x, b.yc - LIGHT_HALF.y}, {lx + LIGHT_HALF.x, b.yc + LIGHT_HALF.y});
  ui.painter.add(hud::glow(light, tk::WHITE, LIGHT_GLOW, LIGHT_GLOW_BLUR));
  tk::request_repaint_after(*ui.ctx, REPAINT_SECONDS);
}

// Each marker: a tick down from the track to its row, the clock, the label.
void marker_ticks(const tk::Painter& p, const BarLayout& b, uint32_t dep_minute) {
  const Color32 tick = tk::scale(theme::TEXT_MUTED, DIMMED);
  for (std::size_t i = 0; i < b.markers.size(); ++i) {
    const float mx = b.rect.min.x + b.xs[i];
    const float ye = b.rect.min.y + (b.rows[i] == 2 ? MARKER_ROW2 : MARKER_ROW1);
    p.line_segment({mx, b.y1}, {mx, ye}, {theme::HAIRLINE, tick});
    const tk::Align h = mx < b.xa + MARKER_END_ZONE ? tk::Align::Min
                                                    : (mx > b.xb - MARKER_END_ZONE ? tk::Align::Max : tk::Align::Center);
    const tk::Align2 anchor{h, tk::Align::Min};
    p.text({mx, ye + MARKER_CLOCK_BELOW}, anchor, marker_clock(dep_minute, b.markers[i].offset),
           {theme::TYPE_LABEL, theme::bold()}, BOARD_AMBER);
    p.text({mx, ye + MARKER_LABEL_BELOW}, anchor, b.markers[i].label, {theme::TYPE_CAPTION_SMALL, theme::semibold()},
           theme::TEXT_MUTED);
  }
}

}  // namespace

void rotation_bar(tk::Ui& ui, const BarFacts& facts) {
  // The band is as tall as two rows whatever the plan, so the form under it
  // stays where it is when a choice changes.
  BarLayout b;
  const float width = ui.available_width();
  if (facts.plan != nullptr) place_markers(b, facts, width);
  b.rect = ui.allocate_exact_size({width, BAR_BAND_HEIGHT}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(b.rect)) return;
  const tk::Painter& p = ui.painter;
  if (facts.plan == nullptr) {
    hud::paint_caps(p, b.rect.center().x, b.rect.center().y, tk::Align2::center_center(),
                    "Choose an aircraft and a route", theme::TYPE_BODY_SMALL, theme::semibold(), theme::TEXT_MUTED);
    return;
  }
  place_track(b);
  origin_discs(p, b, facts.colour, facts.origin);
  bar_heading(p, b, facts, facts.colour);
  track(p, b, *facts.plan, facts.colour);
  running_light(ui, b);
  marker_ticks(p, b, facts.dep_minute);
}

// ---- drawing: economics ----

namespace {

// The economics' figures: a small caption right over a large bold value.
void figure(tk::Ui& ui, std::string_view caption_text, std::string_view value) {
  hud::stat(ui, caption_text, value, theme::TEXT_PRIMARY,
            {.caption_size = theme::TYPE_CAPTION_SMALL, .value_size = FIGURE_SIZE, .value_family = theme::bold(),
             .gap = 0.0f});
}

// The profit figure glides between rotations; its cell is sized for the
// caption and the figure's final text.
void profit_figure(tk::Ui& row, double profit) {
  const hud::NumberStyle style{theme::bold(), PROFIT_SIZE, theme::profit_colour(profit), false};
  const auto cap = hud::caps_galley(row.painter, "Profit per rotation", theme::TYPE_CAPTION_SMALL, theme::TEXT_MUTED);
  const auto fig = row.painter.layout_no_wrap(engine::fmt_money_rounded(profit), {style.size, style.family}, style.colour);
  const Rect cell =
      row.allocate_exact_size({std::max(cap->size().x, fig->size().x), cap->size().y + fig->size().y}, tk::Sense::hover())
          .first;
  tk::Ui block = row.child(cell, tk::Layout::top_down(tk::Align::Min));
  block.spacing.item_spacing.y = 0.0f;
  block.label(hud::caps("Profit per rotation", theme::TYPE_CAPTION_SMALL).with_color(theme::TEXT_MUTED));
  hud::animated_number_ex(block, "plan_profit", profit, engine::fmt_money_rounded, style);
}

// The schedule validation's verdict: valid, or the rejection as the game
// words it (with the earliest time a refused one-off could go), wrapped
// beside its icon.
void verdict(tk::Ui& ui, const Prepared& prep) {
  constexpr float ICON = 18.0f, GAP = 6.0f;
  if (prep.validation) {
    ui.horizontal([&](tk::Ui& row) {
      hud::icon(row, Icon::Check, ICON, theme::POSITIVE_GREEN);
      row.label(hud::caps("Valid: ready to schedule", theme::TYPE_SMALL).with_color(theme::POSITIVE_GREEN));
    });
    return;
  }
  const float w = ui.available_width();
  const auto text = ui.painter.layout_job(tk::LayoutJob::simple(
      refusal_note(prep), {REJECT_SIZE, tk::FontFamily::proportional()}, REJECT_INK, std::max(w - ICON - GAP, MIN_TEXT_ROOM)));
  const Rect r = ui.allocate_exact_size({w, std::max(ICON, text->size().y)}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  icons::paint_icon(ui.painter, Rect::from_min_size(r.min, {ICON, ICON}), Icon::Warning, theme::NEGATIVE_RED);
  ui.painter.galley({r.min.x + ICON + GAP, r.min.y}, text);
}

}  // namespace

void economics(tk::Ui& ui, const GameState& game, const PlannerForm& form, const Prepared& prep) {
  const Aircraft* a = form.aircraft ? game.aircraft_by_id(*form.aircraft) : nullptr;
  const Route* r = form.route ? game.route_by_id(*form.route) : nullptr;
  if (a == nullptr || r == nullptr) {
    ui.label(hud::caps("Select an aircraft and route", theme::TYPE_SMALL).with_color(theme::TEXT_MUTED));
    return;
  }
  const data::aircraft::AircraftType& type = data::aircraft::aircraft_type(a->type_id);
  const GameState::RouteEstimate out = game.route_estimate(r->origin, r->dest, a->type_id, a->cabin, r->prices);
  const GameState::RouteEstimate back = game.route_estimate(r->dest, r->origin, a->type_id, a->cabin, r->prices);
  auto pax = [](const GameState::RouteEstimate& e) { return fmt::format("{} / {} / {}", e.pax[0], e.pax[1], e.pax[2]); };
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = FIGURE_SPACING;
    figure(row, "Occupancy", prep.plan ? engine::fmt_duration(prep.plan->rotation_min) : std::string("-"));
    figure(row, "Crew needed", fmt::format("{} + {}", type.pilots, engine::flights::cabin_crew_needed(*a)));
    figure(row, "Est. out", pax(out));
    figure(row, "Est. back", pax(back));
    profit_figure(row, rotation_profit(out, back));
  });
  ui.add_space(NOTE_GAP);
  verdict(ui, prep);
}

// ---- drawing: the schedule list ----

void day_dots(tk::Ui& ui, const std::array<bool, 7>& days, Color32 colour) {
  const Rect r = ui.allocate_exact_size(DAY_DOTS, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  const tk::Painter& p = ui.painter;
  const Color32 on = tk::scale(colour, DIMMED);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const float x0 = r.min.x + DAY_DOT_PITCH * float(i);
    const Rect box = Rect::from_min_size({x0, r.min.y + DAY_DOT_TOP}, DAY_DOT);
    p.rect_filled(box, tk::CornerRadius::same(DOT_ROUNDING), days[i] ? on : DOT_OFF);
    const std::string_view letter = engine::time::weekday_name(uint32_t(i)).substr(0, 1);
    p.text(box.center(), tk::Align2::center_center(), letter, {LETTER_SIZE, theme::bold()},
           days[i] ? tk::WHITE : theme::TEXT_MUTED);
  }
}

namespace {

void empty_list(tk::Ui& ui) {
  ui.add_space(EMPTY_LIST_SPACE);
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
    col.label(hud::caps("No schedules yet", theme::TYPE_LABEL).with_color(theme::TEXT_MUTED));
  });
  ui.add_space(EMPTY_LIST_SPACE);
}

// The route and the subtitle, in the room the row leaves them, cut there.
void entry_texts(tk::Ui& row, const Route& route, const ScheduleEntry& e, float room) {
  const auto title =
      row.painter.layout_no_wrap(engine::route_label(route.origin, route.dest), {theme::TYPE_BODY, theme::bold()},
                                 theme::TEXT_PRIMARY);
  const auto sub = hud::caps_galley(row.painter, schedule_subtitle(e), theme::TYPE_CAPTION_SMALL, theme::TEXT_MUTED);
  const float tw = std::min(room, std::max(title->size().x, sub->size().x));
  const Rect texts = row.allocate_exact_size({tw, title->size().y + sub->size().y}, tk::Sense::hover()).first;
  if (!row.is_rect_visible(texts)) return;
  const tk::Painter clip = row.painter.with_clip_rect(texts.expand(1.0f));
  clip.galley(texts.min, title);
  clip.galley({texts.min.x, texts.min.y + title->size().y}, sub);
}

// The delete button and, for a weekly entry, its days; true when deleted.
bool entry_controls(tk::Ui& row, const ScheduleEntry& e, Color32 k) {
  bool clicked = false;
  row.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& end) {
    end.spacing.item_spacing.x = LIST_SPACING;
    const hud::GameButton del{.small = true, .style = hud::STYLE_DANGER, .icon = Icon::Trash};
    tk::Response resp = del.show(end);
    resp.on_hover_text("Delete this schedule");
    clicked = resp.clicked;
    if (!e.once_at) day_dots(end, e.days, k);
  });
  return clicked;
}

// One entry: the route's stripe, its texts, its controls; true when deleted.
bool entry_row(tk::Ui& ui, const Route& route, const ScheduleEntry& e) {
  const Color32 k = route_colour(route.id);
  const float button_w = hud::game_button_metrics(std::nullopt, true).height;  // icon-only: about square
  const float controls = button_w + LIST_SPACING + (e.once_at ? 0.0f : DAY_DOTS.x + LIST_SPACING);
  bool deleted = false;
  hud::board_row(ui, std::pair<std::string_view, uint32_t>("sched_row", e.id), false, [&](tk::Ui& cells) {
    cells.allocate_ui_with_layout(ImVec2(cells.available_width(), LIST_ROW_HEIGHT),
                                  tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = LIST_SPACING;
      const Rect stripe = row.allocate_exact_size(STRIPE, tk::Sense::hover()).first;
      row.painter.rect_filled(stripe, tk::CornerRadius::same(STRIPE.x / 2.0f), k);
      entry_texts(row, route, e, std::max(row.available_width() - controls - LIST_SPACING, MIN_TEXT_ROOM));
      deleted = entry_controls(row, e, k);
    });
  });
  return deleted;
}

}  // namespace

std::optional<PlannerAction> schedule_list(tk::Ui& ui, const GameState& game, uint32_t aircraft_id) {
  std::vector<const ScheduleEntry*> entries = game.schedules_for(aircraft_id);
  engine::schedule::timetable_order(entries);
  if (entries.empty()) {
    empty_list(ui);
    return std::nullopt;
  }
  std::optional<PlannerAction> result;
  for (const ScheduleEntry* e : entries)
    if (const Route* route = game.route_by_id(e->route_id); route != nullptr && entry_row(ui, *route, *e))
      result = PlannerAction{PlannerAction::Kind::Remove, e->id};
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
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), CONTROL_ROW_HEIGHT),
                             tk::Layout::left_to_right(tk::Align::Center), add);
}

// Where a list's rows end so far, noted after each of its items (a wrapping
// row: after each item, so every line's end is noted).
struct Marks {
  FormRows* rows = nullptr;
  void operator()(const tk::Ui& ui) const {
    if (rows != nullptr) rows->bottoms.push_back(ui.min_rect.max.y - rows->top);
  }
};

void weekday_pills(tk::Ui& ui, std::array<bool, 7>& days, bool enabled) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {DAY_PILL_GAP, DAY_PILL_GAP};
    if (!enabled) row.set_enabled(false);
    const float w = day_pill_width(row.available_width());
    for (std::size_t i = 0; i < days.size(); ++i) {
      const bool clicked = ops_common::day_pill(row, engine::time::weekday_name(uint32_t(i)), days[i], w).clicked;
      if (clicked && enabled) days[i] = !days[i];
    }
  });
}

void aircraft_row(tk::Ui& ui, const GameState& game, PlannerForm& form, const Marks& mark) {
  pill_row(ui, [&](tk::Ui& row) {
    for (const Aircraft& a : game.aircraft) {
      const std::string_view type = data::aircraft::aircraft_type(a.type_id).name;
      if (ops_common::pill(row, a.registration, type, form.aircraft == a.id, theme::ACCENT_ORANGE).clicked)
        form.aircraft = a.id;
      mark(row);
    }
  });
}

void route_row(tk::Ui& ui, const GameState& game, PlannerForm& form, std::span<const uint32_t> routes,
               const Marks& mark) {
  pill_row(ui, [&](tk::Ui& row) {
    for (const uint32_t id : routes) {
      const Route* r = game.route_by_id(id);
      if (r == nullptr) continue;
      const std::string km = engine::fmt_km(r->distance_km);
      if (ops_common::pill(row, engine::route_label(r->origin, r->dest), km, form.route == id, route_colour(id)).clicked)
        form.route = id;
      mark(row);
    }
  });
}

// The route caption, and why the list is empty when it is.
void route_caption(tk::Ui& ui, std::span<const uint32_t> routes) {
  section(ui, "Route");
  if (routes.empty())
    ui.label(hud::caps("No valid route for this aircraft", theme::TYPE_SMALL).with_color(theme::GOLD));
}

// Two segments, narrower where the column is, and without icons where a
// caption would not fit beside one.
void mode_switch(tk::Ui& ui, PlannerForm& form) {
  section(ui, "Mode");
  // Two segments, and a point of frame on each side.
  const float seg_w = std::min(MODE_SEGMENT_WIDTH, std::floor((ui.available_width() - 2.0f) / 2.0f));
  bool fits = true;
  for (const auto& m : MODES)
    fits = fits && hud::segment_natural_width(ui.painter, {m.icon, m.label}, CONTROL_ROW_HEIGHT) <= seg_w;
  const std::span<const hud::SegItem<bool>> items = fits ? std::span(MODES) : std::span(MODES_PLAIN);
  hud::segmented_ex(ui, "planner_mode", form.one_off, items, seg_w, CONTROL_ROW_HEIGHT, theme::ACCENT_ORANGE);
}

void time_controls(tk::Ui& ui, PlannerForm& form) {
  section(ui, form.one_off ? "Departure time" : "Departure time (out leg)");
  control_row(ui, [&](tk::Ui& row) {
    stepper_u64(row, form.hour, 0, LAST_HOUR, 1, HOUR_STEPPER_WIDTH);
    row.label(tk::RichText(":").with_family(theme::bold()).with_size(theme::TYPE_HEADING).with_color(BOARD_AMBER));
    stepper_u64(row, form.minute, 0, LAST_MINUTE, MINUTE_STEP, HOUR_STEPPER_WIDTH);
    const Rect cell = row.allocate_exact_size(FLAP_CELL, tk::Sense::hover()).first;
    ops_common::flap_text(row.painter, cell.min.x, cell.center().y, form_clock(form), FLAP_WIDTH, FLAP_HEIGHT,
                          FLAP_FONT, BOARD_AMBER, 1.0f);  // flaps at rest
  });
  section(ui, "Extra ground time at the far end (minutes)");
  stepper_u64(ui, form.extra_ground_min, 0, MAX_EXTRA_GROUND, GROUND_STEP, GROUND_STEPPER_WIDTH);
}

// A one-off's day beside the add button, out of the scrolled form, so the
// day a flight goes on is in view when it is added: the stepper captioned in
// the gap above the row, then the date and time it gives in two lines.
void one_off_day(tk::Ui& row, const GameState& game, PlannerForm& form) {
  hud::paint_caps(row.painter, row.cursor.min.x, row.max_rect.min.y - ACTION_GAP / 2.0f, tk::Align2::left_center(),
                  "Days from today", theme::TYPE_CAPTION_SMALL, theme::semibold(), theme::TEXT_MUTED);
  hud::stepper(row, form.days_ahead, {0, MAX_DAYS_AHEAD}, 1, DAYS_BESIDE_WIDTH);
  const uint64_t start = one_off_start(form, game.minute);
  row.vertical([&](tk::Ui& col) {
    col.spacing.item_spacing.y = 0.0f;
    for (const std::string& line : {engine::time::short_date_string(start), engine::time::time_string(start)})
      hud::fit_text(col, line, {theme::TYPE_CAPTION, theme::semibold()}, BOARD_AMBER);
  });
}

// While weekly timetables are locked, a one-off form shows the days greyed
// out with the note that unlocks them.
void one_off_days(tk::Ui& ui, const GameState& game, PlannerForm& form) {
  const std::expected<void, std::string> weekly_lock = game.require(Feature::WeeklySchedules);
  if (weekly_lock) return;
  section(ui, "Days of the week");
  weekday_pills(ui, form.days, false);
  ui.add_space(NOTE_GAP);
  hud::unlock_note(ui, weekly_lock.error());
}

void weekly_days(tk::Ui& ui, const GameState& game, PlannerForm& form) {
  section(ui, "Days of the week");
  pill_row(ui, [&](tk::Ui& row) {
    for (const auto& [name, preset] : {std::pair<std::string_view, std::array<bool, 7>>{"Daily", DAILY},
                                       {"Weekdays", WEEKDAYS_ONLY},
                                       {"Weekends", WEEKENDS}}) {
      if (ops_common::pill(row, name, {}, form.days == preset, theme::ACCENT_BLUE).clicked) form.days = preset;
    }
  });
  ui.add_space(NOTE_GAP);
  weekday_pills(ui, form.days, true);
  if (const auto multi = game.require(Feature::MultiRotations); !multi) {
    ui.add_space(NOTE_GAP);
    hud::unlock_note(ui, multi.error());
  }
}

// The form under its two lists: mode, time, ground time and the days.
void settings(tk::Ui& ui, const GameState& game, PlannerForm& form) {
  mode_switch(ui, form);
  time_controls(ui, form);
  if (form.one_off) one_off_days(ui, game, form);
  else weekly_days(ui, game, form);
}

// What the form's column measured of itself in the last frame: where its
// lists' rows end, and the height of everything but the lists' areas.
struct FormLayout {
  FormRows aircraft, routes;
  float fixed = 0.0f;
};

float content_height(const FormRows& rows) {
  return rows.bottoms.empty() ? 0.0f : *std::max_element(rows.bottoms.begin(), rows.bottoms.end());
}

// A list of choices in a scroll area at most `cap` high, ending under the
// last row it shows whole. Its place is as high as the list or the cap,
// however it is scrolled, so what lies below it stays put. Returns the
// height it took in the parent.
template <typename F>
float choice_list(tk::Ui& ui, std::string_view id, FormRows& rows, float cap, F&& add) {
  const tk::Id area = tk::Id::make(id);
  const float place = rows.bottoms.empty() ? cap : std::min(cap, content_height(rows) + ROW_END_ROOM);
  const float shown = whole_rows_height(rows.bottoms, tk::scroll_offset(*ui.ctx, area).y, place);
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                               .max_height = shown};
  const float y0 = ui.cursor.min.y;
  tk::scroll_area(ui, area, opts, [&](tk::Ui& s) {
    rows.top = s.max_rect.min.y;
    rows.bottoms.clear();
    add(s, Marks{&rows});
  });
  const float took = ui.cursor.min.y - y0 - ui.spacing.item_spacing.y;
  if (took < place) ui.add_space(place - took);
  return ui.cursor.min.y - y0;
}

// The form with its lists scrolled in the room the rest leaves them (as the
// last frame measured it), so the time, the days and the add button below
// stay in view however many aircraft and routes there are.
void scrolled_form(tk::Ui& ui, const GameState& game, PlannerForm& form, std::span<const uint32_t> routes,
                   float room) {
  FormLayout& kept = tk::temp_get_or_insert_with<FormLayout>(*ui.ctx, tk::Id::make("planner_form_layout"),
                                                             [] { return FormLayout{}; });
  const ListRooms caps =
      list_rooms(std::max(room - kept.fixed, 0.0f), content_height(kept.aircraft), content_height(kept.routes));
  const float top = ui.cursor.min.y;
  section(ui, "Aircraft");
  float lists = choice_list(ui, "planner_aircraft", kept.aircraft, caps.aircraft,
                            [&](tk::Ui& s, const Marks& m) { aircraft_row(s, game, form, m); });
  route_caption(ui, routes);
  lists += choice_list(ui, "planner_routes", kept.routes, caps.routes,
                       [&](tk::Ui& s, const Marks& m) { route_row(s, game, form, routes, m); });
  settings(ui, game, form);
  const float used = ui.cursor.min.y - top;
  // Each area ends with the item spacing below it, which the room holds too.
  const float fixed = used - lists + 2.0f * ui.spacing.item_spacing.y;
  if (std::abs(fixed - kept.fixed) > 0.5f) {
    kept.fixed = fixed;
    tk::request_repaint(*ui.ctx);
  }
  // The rest of the room stays empty: the button keeps its place.
  if (used < room) ui.add_space(room - used);
}

}  // namespace

float whole_rows_height(std::span<const float> bottoms, float offset, float room) {
  if (bottoms.empty() || !(room > 0.0f)) return room;
  float shown = 0.0f;
  for (const float b : bottoms) {
    const float end = b - offset + ROW_END_ROOM;
    if (end <= room) shown = std::max(shown, end);
  }
  // Everything left shows (within a point: the scroll offset is rounded), or
  // not even one row fits: the room as it is.
  if (*std::max_element(bottoms.begin(), bottoms.end()) - offset <= room + 1.0f || shown <= 0.0f) return room;
  return shown;
}

ListRooms list_rooms(float room, float aircraft, float routes) {
  if (aircraft + routes <= room) return {room, room};
  const float half = room / 2.0f;
  if (aircraft <= half) return {aircraft, room - aircraft};
  if (routes <= half) return {room - routes, routes};
  return {half, room - half};
}

void configure(tk::Ui& ui, const GameState& game, PlannerForm& form, std::span<const uint32_t> routes) {
  section(ui, "Aircraft");
  aircraft_row(ui, game, form, {});
  route_caption(ui, routes);
  route_row(ui, game, form, routes, {});
  settings(ui, game, form);
}

std::string refusal_note(const Prepared& prep) {
  if (prep.validation) return {};
  std::string note = prep.validation.error();
  if (prep.earliest)
    note += fmt::format(" Earliest: {} {}.", engine::time::date_string(*prep.earliest),
                        engine::time::time_string(*prep.earliest));
  return note;
}

std::optional<PlannerAction> action_row(tk::Ui& ui, const GameState& game, PlannerForm& form, const Prepared& prep) {
  std::optional<PlannerAction> action;
  const Validation& validation = prep.validation;
  const std::expected<void, std::string> weekly_lock = game.require(Feature::WeeklySchedules);
  ui.add_space(ACTION_GAP);
  ui.horizontal([&](tk::Ui& row) {
    hud::GameButton b;
    b.style = hud::STYLE_PRIMARY;
    b.enabled = validation.has_value();
    if (form.one_off) {
      b.label = "Add one-off flight";
      b.icon = Icon::Rocket;
      b.min_width = ADD_ONE_OFF_WIDTH;
      if (b.show(row).clicked) action = PlannerAction{PlannerAction::Kind::AddOneOff, 0};
      one_off_day(row, game, form);
    } else {
      b.label = "Add rotation";
      b.icon = Icon::Plus;
      b.min_width = ADD_ROTATION_WIDTH;
      if (!weekly_lock) b.locked = weekly_lock.error();
      if (b.show(row).clicked) action = PlannerAction{PlannerAction::Kind::AddWeekly, 0};
    }
  });
  return action;
}

// ---- the tab ----

namespace {

// What the tab's panels need, computed once before drawing.
struct TabFrame {
  Prepared prep;
  const Aircraft* aircraft = nullptr;
  const Route* route = nullptr;  // none without a valid route
  float left_w = 0.0f, right_w = 0.0f;  // the two columns
  float height = 0.0f;                  // theirs
  bool paged = false;  // on a scrolled page the columns take their content's height
};

TabFrame tab_frame(tk::Context& ctx, const GameState& game, PlannerForm& form) {
  TabFrame f;
  KeptRoutes& kept =
      tk::temp_get_or_insert_with<KeptRoutes>(ctx, tk::Id::make("planner_kept_routes"), [] { return KeptRoutes{}; });
  f.prep = prepare(form, game, &kept);
  f.aircraft = game.aircraft_by_id(*form.aircraft);
  f.route = form.route ? game.route_by_id(*form.route) : nullptr;
  return f;
}

// The columns share what the preview leaves; `columns_height` fixes their
// height on a scrolled page.
void place_columns(tk::Ui& ui, TabFrame& f, std::optional<float> columns_height) {
  const float w = ui.available_width() - theme::COLUMN_GAP;
  f.left_w = std::floor(LEFT_SHARE * w);
  f.right_w = w - f.left_w;
  f.paged = columns_height.has_value();
  f.height = columns_height.value_or(std::max(ui.available_size().y, COLUMNS_MIN_HEIGHT));
}

void no_fleet(tk::Ui& ui) {
  hud::panel("Rotation builder", theme::ACCENT_ORANGE, Icon::Operations).show(ui, [&](tk::Ui& in) {
    in.label(hud::caps("Buy or lease an aircraft to build a timetable", theme::TYPE_BODY_SMALL)
                 .with_color(theme::TEXT_MUTED));
  });
}

void preview_panel(tk::Ui& ui, const TabFrame& f) {
  const Route* r = f.route;
  const BarFacts facts{.plan = f.prep.plan ? &*f.prep.plan : nullptr,
                       .dep_minute = f.prep.dep_minute,
                       .colour = r ? route_colour(r->id) : theme::ACCENT_BLUE,
                       .origin = r ? iata_of(r->origin) : "---",
                       .dest = r ? iata_of(r->dest) : "---",
                       .registration = f.aircraft->registration};
  hud::panel("Rotation preview", theme::ACCENT_ORANGE, Icon::Operations).show(ui, [&](tk::Ui& in) {
    rotation_bar(in, facts);
  });
}

// A panel's content in a scroll area of at most `max_height`, or whole on a
// scrolled page (a scroll area inside it would hide the add button again).
template <typename F>
void maybe_scrolled(tk::Ui& ui, bool paged, std::string_view id, float max_height, F&& content) {
  if (paged) {
    content(ui);
    return;
  }
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                               .max_height = max_height};
  tk::scroll_area(ui, tk::Id::make(id), opts, content);
}

// The form with the add button under it, at the foot of the column: the
// lists scroll where they are long, the rest stays in view.
void form_column(tk::Ui& col, const GameState& game, PlannerForm& form, const TabFrame& f,
                 std::optional<PlannerAction>& action) {
  hud::panel("Configure", theme::ACCENT_BLUE, Icon::Settings).show(col, [&](tk::Ui& in) {
    const float room = std::max(f.height - PANEL_CHROME - ACTION_ROW_HEIGHT, 0.0f);
    if (f.paged) configure(in, game, form, f.prep.routes);
    else scrolled_form(in, game, form, f.prep.routes, room);
    if (auto a = action_row(in, game, form, f.prep)) action = a;
  });
}

// The departure row and the preview head the figures' column: the form
// beside it has the tab's whole height, so nothing it needs to book a flight
// goes below the fold.
void figures_column(tk::Ui& col, const GameState& game, UiState& state, const PlannerForm& form, const TabFrame& f,
                    std::optional<PlannerAction>& action) {
  if (const auto go = depart::depart_row(col, game, state, f.aircraft->id))
    action = PlannerAction{.kind = PlannerAction::Kind::Depart, .route_id = go->route_id};
  col.add_space(DEPART_GAP);
  preview_panel(col, f);
  col.add_space(PANELS_GAP);
  hud::panel("Rotation economics", theme::POSITIVE_GREEN, Icon::Finance).show(col, [&](tk::Ui& in) {
    economics(in, game, form, f.prep);
  });
  col.add_space(PANELS_GAP);
  const float h2 = std::max(col.available_size().y, SCHEDULES_MIN_HEIGHT);
  hud::panel("Aircraft schedules", theme::ACCENT_ORANGE, Icon::Clock).show(col, [&](tk::Ui& in) {
    maybe_scrolled(in, f.paged, "planner_schedules", std::max(h2 - PANEL_CHROME, SCHEDULES_MIN_LIST), [&](tk::Ui& s) {
      if (auto a = schedule_list(s, game, f.aircraft->id)) action = a;
    });
  });
}

}  // namespace

std::optional<PlannerAction> body(tk::Ui& ui, const GameState& game, UiState& state, PlannerForm& form,
                                  std::optional<float> columns_height) {
  std::optional<PlannerAction> action;
  if (game.aircraft.empty()) {
    no_fleet(ui);
    return action;
  }
  TabFrame f = tab_frame(*ui.ctx, game, form);
  place_columns(ui, f, columns_height);
  ui.allocate_ui_with_layout(ImVec2(ui.available_width(), f.height), tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& row) {
    row.spacing.item_spacing.x = theme::COLUMN_GAP;
    row.allocate_ui_with_layout(ImVec2(f.left_w, f.height), tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& col) { form_column(col, game, form, f, action); });
    row.allocate_ui_with_layout(ImVec2(f.right_w, f.height), tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& col) { figures_column(col, game, state, form, f, action); });
  });
  return action;
}

void apply(GameState& game, UiState& state, const PlannerForm& form, const PlannerAction& action) {
  if (!form.aircraft) return;
  const uint32_t extra = to_u32(form.extra_ground_min);
  switch (action.kind) {
    case PlannerAction::Kind::Remove:
      toast_result(state, game.remove_schedule(action.entry_id),
                   "Schedule removed. Flights already under way will finish.");
      break;
    case PlannerAction::Kind::AddOneOff: {
      if (!form.route) return;
      const uint64_t start = one_off_start(form, game.minute);
      toast_result(state, game.add_entry(*form.aircraft, *form.route, uint32_t(start % DAY), {}, extra, start),
                   "One-off flight scheduled.");
      break;
    }
    case PlannerAction::Kind::AddWeekly:
      if (!form.route) return;
      toast_result(state,
                   game.add_entry(*form.aircraft, *form.route, departure_minute(form), form.days, extra, std::nullopt),
                   "Rotation added to the timetable.");
      break;
    case PlannerAction::Kind::Depart: depart::depart(game, state, {*form.aircraft, action.route_id}); break;
  }
}

void show(tk::Ui& ui, GameState& game, UiState& state) {
  PlannerForm& form = state.ops.planner;
  // Until weekly timetables unlock, every entry is a one-off; a click on the
  // weekly segment shows the locked button for that frame only.
  if (!game.is_unlocked(Feature::WeeklySchedules)) form.one_off = true;
  // A short window cannot hold the columns at their least height: the page
  // scrolls then, so the add button stays within reach.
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

}  // namespace ui::ops::planner
