#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/design.hpp"
#include "engine/economics.hpp"
#include "engine/rotation.hpp"
#include "engine/state.hpp"

using namespace engine::state;

namespace {

constexpr std::size_t ROUTES = 25;
constexpr uint64_t DAY = 1440;
// Departure minutes of each direction of each route, every day.
constexpr uint64_t DEPARTURES[] = {390, 600, 900, 1140};

// An airline at Johannesburg with 25 routes, one A320 on each, a day of
// archived flights and two days of live ones: the live list and the archive
// that booking_ctx scans hold 400 flights each.
GameState network_game() {
  GameState g;
  g.design = engine::design::DesignConfig::embedded();
  g.airline.name = "Bench Air";
  g.airline.code = "BA";
  g.airline.home_airport = data::airports::airport_index("JNB").value();
  g.airline.home_country = "South Africa";
  g.airline.reputation = 55.0;
  g.minute = DAY + 360;
  const uint64_t home = g.airline.home_airport;

  for (std::size_t k = 0; k < ROUTES; ++k) {
    // Spread the destinations over the table: domestic, regional and long haul.
    uint64_t dest = 1 + 7 * k;
    if (dest == home) dest += 1;
    const uint32_t route = g.create_route(home, dest, false);

    Aircraft a;
    a.id = g.next_id++;
    a.type_id = "A320";
    a.registration = "ZS-B" + std::to_string(k);
    a.base = home;
    a.location = home;
    a.cabin = data::aircraft::aircraft_type("A320").default_cabin;
    g.aircraft.push_back(a);

    const Route& r = *g.route_by_id(route);
    for (uint64_t day = 0; day < 3; ++day) {
      for (uint8_t dir = 0; dir < 2; ++dir) {
        for (uint64_t dep : DEPARTURES) {
          Flight f;
          f.id = g.next_id++;
          f.number = "BA" + std::to_string(100 + f.id);
          f.route_id = route;
          f.aircraft_id = a.id;
          f.dir = dir;
          f.origin = dir == 0 ? r.origin : r.dest;
          f.dest = dir == 0 ? r.dest : r.origin;
          f.distance_km = r.distance_km;
          f.sched_dep = day * DAY + dep + (dir == 0 ? 0 : 60);
          if (day == 0) {
            f.status = FlightStatus::Landed;
            g.flight_log.push_front(f);
          } else {
            g.flights.push_back(f);
          }
        }
      }
    }
  }
  return g;
}

}  // namespace

// The route planner and the route screens ask for one estimate per frame.
static void BM_RouteEstimate(benchmark::State& state) {
  const GameState g = network_game();
  const Cabin cabin = data::aircraft::aircraft_type("A320").default_cabin;
  std::size_t i = 0;
  for (auto _ : state) {
    const Route& r = g.routes[i++ % g.routes.size()];
    benchmark::DoNotOptimize(g.route_estimate(r.origin, r.dest, "A320", cabin, r.prices));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RouteEstimate);

// Boarding: one take_bookings per flight, scanning 800 flights for the day's
// share and consuming the route's pool.
static void BM_TakeBookings(benchmark::State& state) {
  GameState g = network_game();
  std::vector<uint32_t> ids;
  for (const Flight& f : g.flights) ids.push_back(f.id);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.take_bookings(ids[i++ % ids.size()]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_TakeBookings);

// The departures board shows an estimate for every listed flight.
static void BM_EstimateBookings(benchmark::State& state) {
  const GameState g = network_game();
  std::vector<uint32_t> ids;
  for (const Flight& f : g.flights) ids.push_back(f.id);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.estimate_bookings(ids[i++ % ids.size()]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EstimateBookings);

// Flight completion prices every landed flight once.
static void BM_FlightEconomics(benchmark::State& state) {
  const GameState g = network_game();
  const Route& r = g.routes[3];
  GameState::FlightParams p;
  p.type_code = "A320";
  p.origin = r.origin;
  p.dest = r.dest;
  p.distance_km = r.distance_km;
  p.prices = r.prices;
  p.pax = {140, 10, 0};
  p.cargo_kg = 800;
  p.seats = 162;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.flight_economics(p).to_financials());
  }
}
BENCHMARK(BM_FlightEconomics);

// Flight generation and slot usage ask for the rotation timing of every entry.
static void BM_RotationOffsets(benchmark::State& state) {
  const GameState g = network_game();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % ROUTES;
    benchmark::DoNotOptimize(g.rotation_offsets(g.aircraft[k].id, g.routes[k].id, 30));
  }
}
BENCHMARK(BM_RotationOffsets);
