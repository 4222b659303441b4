#include "engine/flights.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine::flights {

using state::Flight;
using state::GameState;

void archive_flights(GameState& game, const std::function<bool(const Flight&)>& pred) {
  std::vector<Flight> keep;
  std::vector<Flight> done;
  keep.reserve(game.flights.size());
  for (Flight& f : game.flights) (pred(f) ? done : keep).push_back(std::move(f));
  game.flights = std::move(keep);
  if (done.empty()) return;

  // Pushing in landing order leaves the latest landing at the front. A flight
  // without a landing minute counts as landed at 0.
  std::stable_sort(done.begin(), done.end(), [](const Flight& a, const Flight& b) {
    return a.landed_at.value_or(0) < b.landed_at.value_or(0);
  });
  for (Flight& f : done) game.flight_log.push_front(std::move(f));
  if (game.flight_log.size() > state::MAX_FLIGHT_LOG) game.flight_log.resize(state::MAX_FLIGHT_LOG);
}

}  // namespace engine::flights
