// The demo game. It is built from the built-in tables alone, so a broken
// precondition is a fault of the program, not of anyone's input.
#include "engine/demo.hpp"

#include <array>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/setup.hpp"
#include "engine/staff.hpp"

namespace engine::setup {

namespace {

using state::GameState;

// It never returns, which is why build can dereference a result right after the check that calls
// this on failure.
[[noreturn]] void fault(const std::string& what) { throw std::logic_error(what); }

// The bounds test comes first because a route's destination is used as an index into the airport
// table. The first matching route wins.
std::optional<uint32_t> route_to(const GameState& g, std::string_view iata) {
  for (const state::Route& r : g.routes)
    if (r.dest < data::airports::AIRPORT_COUNT && data::airports::AIRPORTS[static_cast<std::size_t>(r.dest)].iata == iata)
      return r.id;
  return std::nullopt;
}

GameState build(rng::Rng& rng) {
  const auto jnb = data::airports::airport_index("JNB");
  if (!jnb) fault("JNB exists");

  NewGameConfig config;
  config.name = DEMO_NAME;
  config.code = DEMO_CODE;
  config.home_airport = *jnb;
  config.difficulty = state::Difficulty::Normal;
  config.color = {255, 138, 31};
  GameState g = GameState::new_game(config);

  g.add_xp(DEMO_XP);
  // Granted outright: no cost, no project, no notice.
  g.research.levels[static_cast<std::size_t>(state::ResearchArea::Operations)] = 1;

  const auto& e190 = data::aircraft::aircraft_type("E190");
  const auto leased = g.lease_aircraft("E190", *jnb, e190.default_cabin);
  if (!leased) fault("demo E190 lease: " + leased.error());

  using staff::Group;
  using staff::group_index;
  for (const auto& [group, count] : {std::pair{Group::Pilots, 4u}, std::pair{Group::CabinCrew, 4u},
                                     std::pair{Group::Engineers, 2u}, std::pair{Group::GroundStaff, 4u}})
    (void)g.hire(group_index(group), count);  // a smaller demo is still a demo

  // Nothing in this function opens a route, so both must already be in the game that the steps
  // above set up.
  const auto cpt = route_to(g, "CPT");
  if (!cpt) fault("CPT route");
  const auto dur = route_to(g, "DUR");
  if (!dur) fault("DUR route");

  // A job nothing fits stays unscheduled; the demo goes on without it.
  (void)demo_rotation(g, g.aircraft.front().id, *dur, 480);
  (void)demo_rotation(g, *leased, *cpt, 420);

  // Runs last, because the days played here can only contain flights of rotations that are already
  // scheduled.
  g.advance_with(DEMO_RUN_MINUTES, rng);
  return g;
}

}  // namespace

bool demo_rotation(GameState& g, uint32_t aircraft_id, uint32_t route_id, uint32_t first) {
  constexpr std::array<bool, 7> EVERY_DAY = {true, true, true, true, true, true, true};
  constexpr uint32_t WINDOW = 480;
  constexpr uint32_t STEP = 30;
  constexpr int ATTEMPTS = 6;
  const state::Route* route = g.route_by_id(route_id);
  if (!route) return false;
  // Copied out now, so the route pointer is not needed once add_entry and buy_slots start changing
  // the game.
  const uint64_t dest = route->dest;
  // Sixteen departure times: a first of 480 tries 480, 510 and so on up to 930.
  for (uint32_t t = first; t < first + WINDOW; t += STEP) {
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
      const auto added = g.add_entry(aircraft_id, route_id, t, EVERY_DAY, 0, std::nullopt);
      if (added) return true;
      // The refusal is recognised by its wording, so the text from add_entry must keep the word
      // "slot". Any other refusal moves on to the next time.
      if (added.error().find("slot") == std::string::npos) break;
      // A failed purchase gives up this time only. Slots bought earlier are kept even if the time
      // is abandoned.
      if (!g.buy_slots(dest, 2)) break;
    }
  }
  return false;
}

GameState demo_game() {
  // Must be constructed before build starts, because registrations also draw from the thread's
  // generator.
  const rng::SeededThreadScope seeded(DEMO_SEED);
  return build(rng::thread_rng());
}

GameState demo_game_with(rng::Rng& rng) { return build(rng); }

}  // namespace engine::setup
