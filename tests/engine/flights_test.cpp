#include "engine/flights.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace engine::state;
using engine::flights::archive_flights;

namespace {

Flight flight(uint32_t id, FlightStatus status, std::optional<uint64_t> landed_at) {
  Flight f;
  f.id = id;
  f.status = status;
  f.landed_at = landed_at;
  return f;
}

std::vector<uint32_t> ids(const auto& list) {
  std::vector<uint32_t> out;
  for (const Flight& f : list) out.push_back(f.id);
  return out;
}

bool finished(const Flight& f) { return f.status == FlightStatus::Landed || f.status == FlightStatus::Cancelled; }

}  // namespace

TEST(FlightsArchive, MovesMatchesLatestLandingFirstAndKeepsTheRestInOrder) {
  GameState g;
  g.flight_log.push_back(flight(90, FlightStatus::Landed, 10));  // archived earlier
  g.flights = {
      flight(1, FlightStatus::Landed, 500),
      flight(2, FlightStatus::Scheduled, std::nullopt),
      flight(3, FlightStatus::Cancelled, 300),
      flight(4, FlightStatus::InFlight, std::nullopt),
      flight(5, FlightStatus::Landed, 700),
      flight(6, FlightStatus::Delayed, std::nullopt),
  };
  archive_flights(g, finished);
  EXPECT_EQ(ids(g.flights), (std::vector<uint32_t>{2, 4, 6}));
  EXPECT_EQ(ids(g.flight_log), (std::vector<uint32_t>{5, 1, 3, 90}));
}

TEST(FlightsArchive, NoLandingMinuteCountsAsZeroAndTiesKeepListOrder) {
  GameState g;
  g.flights = {
      flight(1, FlightStatus::Cancelled, 200),
      flight(2, FlightStatus::Cancelled, std::nullopt),
      flight(3, FlightStatus::Landed, 200),
      flight(4, FlightStatus::Landed, 0),
  };
  archive_flights(g, finished);
  // Ascending by landing (2 and 4 at 0, then 1 and 3 at 200), each pushed to
  // the front: the last pushed comes first.
  EXPECT_EQ(ids(g.flight_log), (std::vector<uint32_t>{3, 1, 4, 2}));
  EXPECT_TRUE(g.flights.empty());
}

TEST(FlightsArchive, ThePredicateDecides) {
  GameState g;
  g.flights = {flight(1, FlightStatus::Landed, 5), flight(2, FlightStatus::Landed, 6),
               flight(3, FlightStatus::Scheduled, std::nullopt)};
  // The removal of an aircraft archives its flights whatever their status.
  archive_flights(g, [](const Flight& f) { return f.id != 2; });
  EXPECT_EQ(ids(g.flights), (std::vector<uint32_t>{2}));
  EXPECT_EQ(ids(g.flight_log), (std::vector<uint32_t>{1, 3}));

  const std::deque<Flight> log = g.flight_log;
  archive_flights(g, [](const Flight&) { return false; });
  EXPECT_EQ(ids(g.flights), (std::vector<uint32_t>{2}));
  EXPECT_EQ(g.flight_log, log);
}

TEST(FlightsArchive, LogKeepsTheNewest400) {
  GameState g;
  for (uint32_t i = 1; i <= 400; ++i) g.flight_log.push_front(flight(i, FlightStatus::Landed, i));
  g.flights = {flight(401, FlightStatus::Landed, 401), flight(402, FlightStatus::Landed, 402)};
  archive_flights(g, finished);
  ASSERT_EQ(g.flight_log.size(), 400u);
  EXPECT_EQ(g.flight_log.front().id, 402u);
  EXPECT_EQ(g.flight_log[1].id, 401u);
  EXPECT_EQ(g.flight_log.back().id, 3u);  // 1 and 2, the oldest, are gone
}
