// Daily drifts, the fuel index walk, world events and their expiry.
#include "engine/events.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"

namespace engine::events {

// The limits are cumulative and must stay in ascending order. Of the rolls 0 to 99, fuel takes 25,
// surges 20, disruptions 15, entries 15, exits 10 and tourism the last 15; a roll of 44 is still a
// surge, 45 a disruption.
state::EventKind kind_for_roll(uint64_t roll) {
  using state::EventKind;
  if (roll < 25) return EventKind::FuelPrice;
  if (roll < 45) return EventKind::DemandSurge;
  if (roll < 60) return EventKind::AirportDisruption;
  if (roll < 75) return EventKind::CompetitorEntry;
  if (roll < 85) return EventKind::CompetitorExit;
  return EventKind::TourismBoom;
}

std::string_view continent_name(uint8_t continent) {
  return continent < data::airports::CONTINENTS.size() ? data::airports::CONTINENTS[continent] : std::string_view{};
}

}  // namespace engine::events

namespace engine::state {

namespace {

// Answers null for a row outside the table, so callers test the pointer before reading a city or
// country.
const data::airports::AirportInfo* airport_info(uint64_t row) {
  return row < data::airports::AIRPORT_COUNT ? &data::airports::AIRPORTS[static_cast<std::size_t>(row)] : nullptr;
}

using data::airports::iata_of;

double clamp_fuel(double f) { return std::min(events::FUEL_INDEX_MAX, std::max(events::FUEL_INDEX_MIN, f)); }

// A new event on the list, running from now for `length_min`; the caller
// sets what else it touches.
ActiveEvent& add_event(GameState& g, EventKind kind, std::string title, std::string description, uint64_t length_min) {
  ActiveEvent e;
  e.id = g.take_id();
  e.kind = kind;
  e.title = std::move(title);
  e.description = std::move(description);
  e.start = g.minute;
  e.end = g.minute + length_min;
  g.events.push_back(std::move(e));
  // The reference points into g.events and may not survive another insertion, so callers fill in
  // their extra fields straight away.
  return g.events.back();
}

// Shifts the index once and puts no event on the list, so nothing is undone later; the daily walk
// pulls the index back towards 1. A factor of 0.90 is reported as a fall of 0.10.
void move_fuel_price(GameState& g, rng::Rng& rng) {
  const bool rising = rng.coin();
  const double factor = rising ? rng.range_f64_incl(1.08, 1.20) : rng.range_f64_incl(0.85, 0.93);
  g.fuel_index = clamp_fuel(g.fuel_index * factor);
  g.notify(rising ? NoteLevel::Warning : NoteLevel::Info, NoteCategory::Event,
           rising ? "Fuel prices rising" : "Fuel prices falling",
           fmt::format("Jet fuel moved {} {}.", fmt_share(std::abs(factor - 1.0)), rising ? "higher" : "lower"));
}

void start_demand_surge(GameState& g, rng::Rng& rng) {
  // The order of the draws is part of the result: swapping them gives different events from the
  // same generator state.
  const auto continent = static_cast<uint8_t>(rng.range_u64(0, 6));
  const double mult = 1.0 + rng.range_f64_incl(0.15, 0.30);
  const uint64_t days = rng.range_u64(5, 10);
  ActiveEvent& e = add_event(g, EventKind::DemandSurge, "Passenger demand increased",
                             fmt::format("Travel to and from {} is up {} for {} days.",
                                         events::continent_name(continent), fmt_share(mult - 1.0), days),
                             days * MINUTES_PER_DAY);
  e.continent = continent;
  e.demand_mult = mult;
  // Runs after the event is complete and before another is added, because it reads the last entry
  // of the list.
  g.notify_last_event();
}

void start_airport_disruption(GameState& g, rng::Rng& rng) {
  const std::vector<uint64_t> candidates = g.served_airports();
  // An airline serving no airport gets no disruption, and the roll passes without an event. The
  // test also keeps index from being asked to choose among zero entries.
  if (candidates.empty()) return;
  const uint64_t airport = candidates[static_cast<std::size_t>(rng.index(candidates.size()))];
  const uint64_t hours = rng.range_u64(6, 24);
  const auto* info = airport_info(airport);
  const std::string_view iata = iata_of(airport);
  const std::string_view city = info ? info->city : std::string_view{};
  ActiveEvent& e = add_event(
      g, EventKind::AirportDisruption, fmt::format("Airport disruption at {}", iata),
      fmt::format("Disruption at {} ({}) for the next {} hours. Flights may be delayed.", city, iata, hours),
      hours * 60);
  e.airport = airport;
  // Sends its own note instead of notify_last_event, which would post at Info level with the
  // longer description.
  g.notify(NoteLevel::Warning, NoteCategory::Event, fmt::format("Airport disruption at {}", iata),
           fmt::format("Flights through {} may be delayed.", city));
}

void start_tourism_boom(GameState& g, rng::Rng& rng) {
  std::vector<uint64_t> candidates = g.served_airports();
  // With no served airports the choice widens to the whole table, and the picked number is then
  // the airport row itself.
  const uint64_t count = candidates.empty() ? data::airports::AIRPORT_COUNT : candidates.size();
  const uint64_t pick = rng.index(count);
  const uint64_t airport = candidates.empty() ? pick : candidates[static_cast<std::size_t>(pick)];
  const uint64_t days = rng.range_u64(7, 14);
  const auto* info = airport_info(airport);
  const std::string country(info ? info->country : std::string_view{});
  ActiveEvent& e =
      add_event(g, EventKind::TourismBoom, "Passenger demand increased",
                fmt::format("Tourism is booming in {}. Demand is up 20% for {} days.", country, days),
                days * MINUTES_PER_DAY);
  // Only the country is stored, not the airport that led to it. The description spells out 20%, so
  // a change to TOURISM_MULT needs a change to that text too.
  e.country = country;
  e.demand_mult = events::TOURISM_MULT;
  g.notify_last_event();
}

}  // namespace

// Every call moves popularity and reputation one step further, so it must run once per game day; a
// second call would apply the drift twice.
void GameState::apply_daily_drifts() {
  const uint64_t now = minute;

  for (Aircraft& a : aircraft) {
    // Saturating subtraction gives zero, not a huge age, if the purchase lies later than the
    // present minute.
    const double held = static_cast<double>(num::sub_sat(now, a.acquired_at));
    const double age = held / events::MINUTES_PER_YEAR + a.age_at_acquisition;
    const double cap = std::max(100.0 - events::AGE_WEAR_PER_YEAR * age, events::AGE_CONDITION_FLOOR);
    // Age only lowers condition here: an aircraft below its cap keeps its value, and one repaired
    // above it drops back.
    a.condition = std::min(a.condition, cap);
  }

  // Closes a fixed share of the gap to 1 from either side, so large deviations fade fastest in
  // absolute terms.
  for (Route& r : routes) r.popularity += (1.0 - r.popularity) * events::POPULARITY_RELAX;

  const double campaign_gain = campaigns::campaign_reputation_gain(*this);
  const uint8_t mgmt = staff::group_index(staff::Group::Management);
  const uint32_t required = required_staff(mgmt);  // at least 1
  const double coverage = static_cast<double>(staff.groups[mgmt].count) / static_cast<double>(std::max(required, 1u));
  // Three managers where four are required give coverage 0.75 and a quarter of the full penalty.
  // Extra managers earn nothing.
  const double management = coverage < 1.0 ? -events::MANAGEMENT_SHORTFALL_PENALTY * (1.0 - coverage) : 0.0;
  airline.reputation = num::clamp(airline.reputation + campaign_gain + management, 0.0, 100.0);
}

void GameState::walk_fuel_index(rng::Rng& rng) {
  const double u = rng.range_f64_incl(-events::FUEL_WALK, events::FUEL_WALK);
  const double f = fuel_index;
  // The random step is symmetric, while the pull grows with distance from 1: at 1.2 it adds -0.2 *
  // FUEL_PULL, at 1.0 nothing.
  fuel_index = clamp_fuel(f * (1.0 + u + events::FUEL_PULL * (1.0 - f)));
}

// The first draw decides whether anything happens; the kind and its details are drawn only after
// it passes.
void GameState::roll_world_event(rng::Rng& rng) {
  const double r = rng.unit();
  if (r >= events::EVENT_CHANCE) return;
  const EventKind kind = events::kind_for_roll(rng.range_u64(0, 99));
  switch (kind) {
    case EventKind::FuelPrice: return move_fuel_price(*this, rng);
    case EventKind::DemandSurge: return start_demand_surge(*this, rng);
    case EventKind::AirportDisruption: return start_airport_disruption(*this, rng);
    case EventKind::CompetitorEntry:
    case EventKind::CompetitorExit: {
      // Must come before the draw, which needs at least one route to choose from.
      if (routes.empty()) return;
      const uint32_t route_id = routes[static_cast<std::size_t>(rng.index(routes.size()))].id;
      start_competitor_event(route_id, kind == EventKind::CompetitorEntry);
      return;
    }
    case EventKind::TourismBoom: return start_tourism_boom(*this, rng);
  }
}

// Moves the route's rival count by one and records the route's id on the event, which
// expire_events needs to reverse the step. An unknown route changes nothing.
void GameState::start_competitor_event(uint32_t route_id, bool entering) {
  Route* r = route_by_id(route_id);
  if (!r) return;
  r->competitor_delta = num::add_sat<int32_t>(r->competitor_delta, entering ? 1 : -1);
  const std::string pair = route_code(r->origin, r->dest);

  ActiveEvent& e =
      entering
          ? add_event(*this, EventKind::CompetitorEntry, fmt::format("New competitor on {}", pair),
                      fmt::format("A rival airline now flies {}. Expect a smaller share of the market for 30 days.",
                                  pair),
                      events::COMPETITOR_EVENT_MIN)
          : add_event(*this, EventKind::CompetitorExit, fmt::format("Competitor left {}", pair),
                      fmt::format("A rival airline pulled out of {}. Expect a bigger share of the market for 30 days.",
                                  pair),
                      events::COMPETITOR_EVENT_MIN);
  e.route_id = route_id;
  notify(entering ? NoteLevel::Warning : NoteLevel::Success, NoteCategory::Event, e.title, e.description);
}

void GameState::notify_last_event() {
  if (events.empty()) return;
  const ActiveEvent& e = events.back();
  notify(NoteLevel::Info, NoteCategory::Event, e.title, e.description);
}

// Reverses what start_competitor_event did. The end minute is exclusive: an event ending at 600 is
// already over when the clock reads 600.
void GameState::expire_events() {
  const uint64_t now = minute;

  // Cheap test first: this runs every minute and almost never finds anything.
  const auto over_e = [now](const ActiveEvent& e) { return now >= e.end; };
  if (std::any_of(events.begin(), events.end(), over_e)) {
    for (const ActiveEvent& e : events) {
      // Events without a route have nothing to restore and are simply dropped below.
      if (!over_e(e) || !e.route_id) continue;
      Route* r = route_by_id(*e.route_id);
      if (!r) continue;  // the route closed while the event ran
      // An entry that took the delta from 0 to 1 takes it back to 0 here. Overlapping events on a
      // route stack, each undoing its own step.
      if (e.kind == EventKind::CompetitorEntry) r->competitor_delta = num::add_sat<int32_t>(r->competitor_delta, -1);
      if (e.kind == EventKind::CompetitorExit) r->competitor_delta = num::add_sat<int32_t>(r->competitor_delta, 1);
    }
    // Erased after the loop, since removing entries during it would disturb the iteration and lose
    // the route ids still to be handled.
    std::erase_if(events, over_e);
  }

  const auto over_c = [now](const Campaign& c) { return now >= c.end; };
  if (std::any_of(campaigns.begin(), campaigns.end(), over_c)) {
    // The kinds are copied out first because the notes are sent after the ended campaigns have
    // left the list.
    std::vector<CampaignKind> ended;
    for (const Campaign& c : campaigns)
      if (over_c(c)) ended.push_back(c.kind);
    std::erase_if(campaigns, over_c);
    for (CampaignKind k : ended)
      notify(NoteLevel::Info, NoteCategory::Finance, "Campaign ended",
             fmt::format("The {} campaign has finished.", campaigns::campaign_info(k).name));
  }
}

}  // namespace engine::state
