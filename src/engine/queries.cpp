// Performance figures for the screens: seven-day route results, load factors,
// on-time rates and the reputation breakdown; plus the automatic maintenance
// threshold setter.
#include "engine/queries.hpp"

#include <algorithm>
#include <cmath>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/demand.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/research.hpp"

namespace engine::queries {

// The two branches meet at 1 for a reputation of 50. Below it the scale rises in a straight line,
// 4 at 25 and 7 at 0; above it falls to 0.5 at 75 and rests on the floor of 0.05 from 97.5 on.
double gain_scale(double reputation) {
  if (reputation < 50.0) return 1.0 + (50.0 - reputation) * 6.0 / 50.0;
  return std::max((100.0 - reputation) / 50.0, 0.05);
}

std::vector<std::pair<uint64_t, std::string_view>> base_code_options(std::span<const uint64_t> rows) {
  std::vector<std::pair<uint64_t, std::string_view>> out;
  out.reserve(rows.size());
  for (const uint64_t row : rows) out.emplace_back(row, data::airports::iata_of(row));
  return out;
}

bool is_flown(const state::GameState& game, uint64_t origin, uint64_t dest) {
  return std::any_of(game.routes.begin(), game.routes.end(), [&](const state::Route& r) {
    return (r.origin == origin && r.dest == dest) || (r.origin == dest && r.dest == origin);
  });
}

state::Prices guide_fares(uint64_t origin, uint64_t dest) {
  const double distance = geo::airport_distance_km(origin, dest);
  const auto guide = demand::price_guide(origin, dest, distance, demand::competitors(origin, dest, 0));
  state::Prices p;
  for (std::size_t c = 0; c < p.pax.size(); ++c) p.pax[c] = std::round(guide.base[c]);
  // Scaled to cents, rounded and scaled back: 1.234 becomes 123.4, then 123, then 1.23.
  p.cargo = std::round(guide.cargo * 100.0) / 100.0;
  return p;
}

std::string_view flight_status_label(state::FlightStatus status) {
  const auto i = static_cast<std::size_t>(status);
  // The bound is checked because a status byte outside the enumeration would otherwise index past
  // the labels.
  return i < FLIGHT_STATUS_LABELS.size() ? FLIGHT_STATUS_LABELS[i] : FLIGHT_STATUS_LABELS[0];
}

uint64_t passengers(const std::array<uint64_t, state::CLASS_COUNT>& pax) {
  uint64_t sum = 0;
  for (const uint64_t p : pax) sum = num::add_sat(sum, p);
  return sum;
}

std::string_view airport_size_name(uint8_t size) {
  switch (size) {
    case 1: return "Regional Airport";
    case 2: return "Domestic Airport";
    case 3: return "Major Airport";
    case 4: return "International Hub";
    default: return "Mega Hub";
  }
}

}  // namespace engine::queries

namespace engine::state {

namespace {

// Whether a (day, value) entry lies in the last seven days including today.
// 64-bit, so neither side can wrap.
bool in_last_week(uint32_t day, uint64_t today) { return uint64_t{day} + 6 >= today; }

// A (day, value) series summed over the last seven days, held to the
// value's range.
template <class V>
V last_week_sum(const std::vector<std::pair<uint32_t, V>>& series, uint64_t today) {
  // The sum has the series' own type, so flight counts are held at the 32-bit limit and profits at
  // the 64-bit ones. On day 10 the entries from day 4 on are taken.
  V sum = 0;
  for (const auto& [day, v] : series)
    if (in_last_week(day, today)) sum = num::add_sat(sum, v);
  return sum;
}

// Searches from the newest report back, as today's is expected near the end. The pointer leads
// into g.reports and holds only until that list changes; it is null when today has no report.
const DayReport* today_report(const GameState& g) {
  const uint64_t today = g.minute / MINUTES_PER_DAY;
  for (auto it = g.reports.rbegin(); it != g.reports.rend(); ++it)
    if (it->day == today) return &*it;
  return nullptr;
}

// None means there was nothing to measure, which a screen can tell apart from a true 0.
std::optional<double> ratio(uint64_t part, uint64_t whole) {
  if (whole == 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

// An id without a route gives 0, the same as a route with no entries in the week.
int64_t GameState::route_profit_7d(uint32_t route_id) const {
  const Route* r = route_by_id(route_id);
  if (!r) return 0;
  return last_week_sum(r->daily_profit, minute / MINUTES_PER_DAY);
}

uint32_t GameState::route_flights_7d(uint32_t route_id) const {
  const Route* r = route_by_id(route_id);
  if (!r) return 0;
  return last_week_sum(r->daily_flights, minute / MINUTES_PER_DAY);
}

// Uses the route's running totals, not the daily series, so this is no seven-day figure.
std::optional<double> GameState::route_load_factor(uint32_t route_id) const {
  const Route* r = route_by_id(route_id);
  if (!r) return std::nullopt;
  return ratio(queries::passengers(r->stats.pax), r->stats.seats_flown);
}

std::optional<double> GameState::today_load_factor() const {
  const DayReport* d = today_report(*this);
  if (!d) return std::nullopt;
  return ratio(d->pax, d->seats);
}

std::optional<double> GameState::route_on_time_rate(uint32_t route_id) const {
  const Route* r = route_by_id(route_id);
  if (!r) return std::nullopt;
  // Widened before adding, since both counts are 32-bit. Cancelled flights are not part of the
  // whole.
  return ratio(r->stats.on_time, uint64_t{r->stats.on_time} + r->stats.delayed);
}

std::optional<double> GameState::today_on_time_rate() const {
  const DayReport* d = today_report(*this);
  if (!d) return std::nullopt;
  return ratio(d->on_time, uint64_t{d->on_time} + d->delayed);
}

std::optional<double> GameState::aircraft_load_factor(uint32_t aircraft_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return std::nullopt;
  return ratio(a->pax_carried, a->seats_flown);
}

std::vector<std::pair<std::string_view, double>> GameState::reputation_breakdown() const {
  const uint64_t now = minute;
  // Stops at 0 during the first three days instead of wrapping to a huge minute.
  const uint64_t start = num::sub_sat(now, queries::BREAKDOWN_WINDOW_MIN);
  // The divisor that turns sums into daily averages: 1.5 after 36 hours, 3 once the window is
  // full, and at least 1 so that a few early hours are not blown up.
  const double days =
      std::max(static_cast<double>(std::min(now, queries::BREAKDOWN_WINDOW_MIN)) / MINUTES_PER_DAY, 1.0);
  const double rep = airline.reputation;
  const uint8_t comfort_level = research::level_of(research, ResearchArea::Comfort);

  double on_time = 0.0;
  double comfort = 0.0;
  double load = 0.0;
  double cancels = 0.0;
  auto count = [&](const Flight& f) {
    if (f.ferry) return;
    if (f.status == FlightStatus::Cancelled) {
      // A cancelled flight is dated by its planned departure, so one cancelled ahead of time
      // counts only once that minute has come.
      if (f.sched_dep >= start && f.sched_dep <= now) cancels -= 0.3;
      return;
    }
    if (f.status != FlightStatus::Landed || !f.landed_at || *f.landed_at < start) return;
    // Delays from 15 to 60 minutes change nothing either way.
    if (f.delay_min < 15)
      on_time += 0.02;
    else if (f.delay_min > 60)
      on_time -= 0.05;
    // May be null when the aircraft is no longer in the fleet; the research part of comfort still
    // counts, the cabin parts do not.
    const Aircraft* a = aircraft_by_id(f.aircraft_id);
    comfort += 0.005 * comfort_level;
    if (a && a->upgrades.premium_seats) comfort += 0.005;
    if (a && !ac_type(*a).is_freighter()) {
      const uint64_t seats = uint64_t{a->cabin.y} + a->cabin.j + a->cabin.f;
      const uint64_t carried = uint64_t{f.carried[0]} + f.carried[1] + f.carried[2];
      // Strictly above 90%: with 100 seats, 90 passengers earn nothing and 91 do. The seat test
      // keeps an empty cabin out.
      if (seats >= 1 && static_cast<double>(carried) > 0.9 * static_cast<double>(seats)) load += 0.01;
    }
  };
  // Current and logged flights are both walked, so a flight standing in both lists would count
  // twice.
  for (const Flight& f : flights) count(f);
  for (const Flight& f : flight_log) count(f);

  const double g = queries::gain_scale(rep);

  const uint64_t operational = uint64_t{staff.groups[0].count} + staff.groups[1].count + staff.groups[2].count +
                               staff.groups[3].count;
  // One manager per 25 other staff, rounded up and at least one. 26 staff need 2; with 1 manager
  // the coverage is 0.5 and the result -0.025. Managers beyond the need bring no gain.
  const uint64_t needed = std::max<uint64_t>((operational + 24) / 25, 1);
  const double coverage = static_cast<double>(staff.groups[4].count) / static_cast<double>(needed);
  const double management = coverage < 1.0 ? -0.05 * (1.0 - coverage) : 0.0;

  // The order must match REPUTATION_FACTORS. Gains from flights are scaled by the present
  // reputation, losses are not. The marketing and management figures are no sums over the window,
  // so they are not divided by days.
  return {
      {queries::REPUTATION_FACTORS[0], (on_time > 0.0 ? on_time * g : on_time) / days},
      {queries::REPUTATION_FACTORS[1], load * g / days},
      {queries::REPUTATION_FACTORS[2], comfort * g / days},
      {queries::REPUTATION_FACTORS[3], campaigns::campaign_reputation_gain(*this)},
      {queries::REPUTATION_FACTORS[4], management},
      {queries::REPUTATION_FACTORS[5], cancels / days},
  };
}

std::expected<void, std::string> GameState::set_auto_maint_threshold(uint32_t aircraft_id, double threshold) {
  Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return std::unexpected("Aircraft not found.");
  // NaN and infinities become 0, which turns the automatic check off. Finite values are then
  // clamped: 120 gives 80 and -5 gives 0.
  const double t = std::isfinite(threshold) ? threshold : 0.0;
  a->auto_maint_threshold = num::clamp(t, 0.0, queries::MAX_AUTO_MAINT_THRESHOLD);
  return {};
}

}  // namespace engine::state
