/*
 * Decides which card the pointer calls for and fills it with text. `hover_card` asks `choose_card`
 * for at most one card; that picks a builder from what the frame reports as hovered and from
 * whether the planner is active, and the result is painted as a tooltip. The builders read the
 * game, the scene facts and the frame without changing them. A builder returns no card for an
 * index or id it cannot resolve, so a hover that has gone stale shows nothing.
 */
#include "ui/map/hover_cards.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/panels.hpp"
#include "ui/map/scene.hpp"

namespace ui::map {

namespace {

using data::airports::AIRPORTS;
using engine::state::FlightStatus;
using tk::Color32;
namespace theme = ui::theme;



// A linear search that needs no order in the list, unlike the binary search over `served` in
// `airport_card`.
bool contains(const std::vector<uint64_t>& v, uint64_t a) { return std::find(v.begin(), v.end(), a) != v.end(); }


}  // namespace

// Gives a percentage from 0 to 100. A flight in any status but the two airborne ones reads 0,
// including one that has finished.
double card_progress(const engine::state::Flight& fl, uint64_t minute) {
  const bool flying = fl.status == FlightStatus::Departed || fl.status == FlightStatus::InFlight;
  // The zero check also protects the division below.
  if (!flying || fl.block_min == 0) return 0.0;
  const uint64_t start = fl.sched_dep + fl.delay_min;
  // Minutes are unsigned, so the comparison must come before the subtraction or an early minute
  // would wrap to a huge number. Departure 600 with delay 15 and block time 120 starts at 615:
  // minute 610 gives 0, minute 675 gives 60 / 120, or 50%.
  const double elapsed = minute > start ? double(minute - start) : 0.0;
  // A flight that runs past its block time stays at 100.
  return std::min(1.0, elapsed / double(fl.block_min)) * 100.0;
}

std::string card_eta(const engine::state::Flight& fl) {
  // Uses the same delayed start as `card_progress`, so the progress of an airborne flight reaches
  // 100 at exactly this minute.
  return engine::time::time_string(fl.sched_dep + fl.delay_min + fl.block_min);
}

std::optional<Card> origin_card(const engine::state::GameState& game, const SceneFacts& facts, uint64_t airport) {
  (void)game;
  if (airport >= AIRPORTS.size()) return std::nullopt;
  Card c{theme::ACCENT_ORANGE, engine::airport_city_label(airport), {}};
  if (contains(facts.bases, airport)) c.lines.emplace_back("Click to set as origin", theme::GREEN_LIGHT);
  else c.lines.emplace_back("Not a base", hud::lighten(theme::NEGATIVE_RED, 0.3f));
  return c;
}

std::optional<Card> target_card(const engine::state::GameState& game, uint64_t origin, uint64_t airport) {
  // Both values index the airport table below, so both are checked first.
  if (airport >= AIRPORTS.size() || origin >= AIRPORTS.size()) return std::nullopt;
  const auto& a = AIRPORTS[airport];
  Card c{theme::ACCENT_ORANGE, std::string(a.iata), {}};
  c.lines.emplace_back(fmt::format("{} · {}", a.city, a.country), theme::TEXT_MUTED);
  const std::string km = engine::fmt_km(engine::geo::airport_distance_km(origin, airport));
  c.lines.emplace_back(fmt::format("{} from {}", km, AIRPORTS[origin].iata), theme::ORANGE_LIGHT);
  // The game's own route check decides, and its error text is shown as it stands, so the card
  // holds no rules of its own that could drift from the game's.
  if (auto ok = game.validate_route(origin, airport); ok) c.lines.emplace_back("Click to lock target", theme::GREEN_LIGHT);
  else c.lines.emplace_back(ok.error(), theme::RED_LIGHT);
  return c;
}

std::optional<Card> airport_card(const engine::state::GameState& game, const SceneFacts& facts, uint64_t airport) {
  if (airport >= AIRPORTS.size()) return std::nullopt;
  const auto& a = AIRPORTS[airport];
  const Color32 accent = panels::airport_accent(game, airport);
  Card c{accent, fmt::format("{} · {}", a.iata, a.name), {}};
  c.lines.emplace_back(fmt::format("{} · {}", a.city, a.country), theme::TEXT_MUTED);
  c.lines.emplace_back(fmt::format("{} · size {}", engine::queries::airport_size_name(a.size), a.size), hud::lighten(accent, 0.3f));
  // The order matters: a base is named as such even if it is also served, and the question whether
  // the airport is open comes up only for one that is neither.
  if (contains(facts.bases, airport)) {
    // `served` must be sorted ascending; in an unsorted list the search could miss an airport
    // without any sign.
    c.lines.emplace_back("Your base", theme::ORANGE_LIGHT);
  } else if (std::binary_search(facts.served.begin(), facts.served.end(), airport)) {
    c.lines.emplace_back("Served by your airline", hud::lighten(theme::ACCENT_BLUE, 0.4f));
  } else if (airport != facts.home) {
    // Only a refusal adds a line, with the game's reason; an open airport gets none. The home
    // airport is not asked about.
    if (auto open = game.airport_open(airport); !open)
      c.lines.emplace_back(open.error(), hud::lighten(theme::NEGATIVE_RED, 0.3f));
  }
  return c;
}

std::optional<Card> aircraft_card(const engine::state::GameState& game, uint32_t flight) {
  const engine::state::Flight* fl = game.flight_by_id(flight);
  if (fl == nullptr) return std::nullopt;
  const engine::state::Aircraft* ac = nullptr;
  for (const engine::state::Aircraft& a : game.aircraft)
    if (a.id == fl->aircraft_id) ac = &a;
  const auto& air = game.airline.color;
  Card c{Color32::from_rgb(air[0], air[1], air[2]), fl->number, {}};
  c.lines.emplace_back(engine::route_label(fl->origin, fl->dest),
                       theme::BLUE_LIGHT);
  // Without a matching aircraft this stays empty but is still added, so the status remains the
  // third line.
  std::string second;
  if (ac != nullptr) second = fmt::format("{} · {}", ac->registration, data::aircraft::aircraft_type(ac->type_id).name);
  c.lines.emplace_back(std::move(second), theme::TEXT_MUTED);
  c.lines.emplace_back(fmt::format("{} · {} · ETA {}", engine::queries::flight_status_label(fl->status),
                                   engine::fmt_percent(card_progress(*fl, game.minute)), card_eta(*fl)),
                       theme::GREEN_LIGHT);
  return c;
}

// `route` is a position in this frame's list, not a route id. The id stored there then finds the
// game's route, which holds the distance.
std::optional<Card> route_card(const engine::state::GameState& game, const MapFrame& f, std::size_t route) {
  if (route >= f.routes.size()) return std::nullopt;
  const RouteVis& rv = f.routes[route];
  Card c{rv.colour, engine::route_label(rv.origin, rv.dest), {}};
  double km = 0.0;
  for (const engine::state::Route& r : game.routes)
    if (r.id == rv.id) km = r.distance_km;
  c.lines.emplace_back(engine::fmt_km(km), theme::TEXT_MUTED);
  // An unset profit means there are no results yet, which differs from a profit of zero; that is
  // shown as an amount.
  if (rv.profit_7d)
    c.lines.emplace_back(fmt::format("7-day profit {}", engine::fmt_money(*rv.profit_7d)), hud::lighten(rv.colour, 0.25f));
  else
    c.lines.emplace_back("New route · no results yet", hud::lighten(theme::ACCENT_BLUE, 0.4f));
  return c;
}

std::optional<Card> choose_card(const engine::state::GameState& game, const MapUi& map, const MapFrame& f,
                                const SceneFacts& facts) {
  if (!f.hovered) return std::nullopt;
  std::optional<uint64_t> airport;
  if (f.hover.marker && *f.hover.marker < f.markers.size()) airport = f.markers[*f.hover.marker].airport;
  // While the planner is active only airports get cards; flights and routes under the pointer are
  // ignored. Without an origin the card is about choosing one, and after that about the target.
  if (f.planner_active) {
    if (!airport) return std::nullopt;
    if (map.planner_origin) {
      // The chosen origin cannot be its own target, so it shows no card.
      if (*airport == *map.planner_origin) return std::nullopt;
      return target_card(game, *map.planner_origin, *airport);
    }
    return origin_card(game, facts, *airport);
  }
  // An airport wins over a flight and a flight over a route when the frame reports several at
  // once.
  if (airport) return airport_card(game, facts, *airport);
  if (f.hover.flight) return aircraft_card(game, *f.hover.flight);
  if (f.hover.route) return route_card(game, f, *f.hover.route);
  return std::nullopt;
}

void hover_card(tk::Context& ctx, const engine::state::GameState& game, const MapUi& map, const MapFrame& f,
                const SceneFacts& facts) {
  // The card is placed at the pointer, so without one there is nowhere to draw it and no need to
  // build it.
  if (!f.pointer) return;
  const std::optional<Card> card = choose_card(game, map, f, facts);
  if (!card) return;
  // The screen's foreground list lies above every window, the strips and the
  // side panel included, and is no window: the card never takes the pointer.
  const tk::Painter p = tk::layer_painter(ctx, tk::Layer::Foreground);
  render::paint_tooltip(p, f.pointer->x, f.pointer->y, f.map_rect, card->accent, card->title, card->lines);
}

}  // namespace ui::map
