/*
 * Lands prepared flights with complete_flight and checks what that changes: the ledger, the
 * aircraft, the route, the airline's totals, reputation, holdings and notices. The Landing fixture
 * builds a game with one flight due to land now, and its economics() works out the expected money
 * from the same model the game uses. Those figures have to be taken before the landing, because
 * the landing wears the aircraft and condition is one of the model's inputs. The later tests take
 * away the passengers, the aircraft or the route, or finish the flight beforehand, to show which
 * effects must then stay away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/economics.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/geo.hpp"
#include "flights_fixture.hpp"

using namespace engine::state;
namespace ff = flights_fixture;

namespace {

constexpr uint64_t NOW = 3 * 1440 + 600;  // Monday 10:00 of day 3
// The day that NOW falls on, 4920 / 1440 = 3 in whole days; change the two together, since the day
// reports and route histories are checked against it.
constexpr uint32_t TODAY = 3;

// A new game with the ATR in the air on a flight of the route between JNB and
// CPT, landing now. The first-flight achievement is already earned so that
// landing pays no reward that would blur the figures.
struct Landing {
  GameState g = ff::jnb_game();
  uint32_t id = 0;
  // f(), a() and economics() work from these two ids. A test that moves the flight to another
  // aircraft must change this one as well.
  uint32_t aircraft = ff::ATR;

  // The codes set the direction of the flight. The aircraft is based at JNB, so the default flies
  // away from its base, and the tests that need an arrival at home pass CPT and JNB.
  explicit Landing(std::string_view from = "JNB", std::string_view to = "CPT", uint32_t aircraft_id = ff::ATR) {
    g.minute = NOW;
    g.achievements.emplace_back("first_flight", 0);
    aircraft = aircraft_id;
    const Route& r = *g.route_by_id(ff::CPT_ROUTE);
    const uint32_t block = engine::geo::block_minutes(r.distance_km, 510);
    // Departure lies one block time before NOW, so the flight arrives at exactly NOW and without
    // delay.
    id = ff::add_flight(g, aircraft, ff::CPT_ROUTE, ff::row(from), ff::row(to), NOW - block, FlightStatus::InFlight,
                        block);
    Flight& f = ff::live(g, id);
    f.distance_km = r.distance_km;
    // 60 of the 78 seats are taken. The 62 booked differ from the 60 carried on purpose, as the
    // expected tickets, statistics and notices all count 60.
    f.carried = {60, 0, 0};
    f.booked = {62, 0, 0};
    f.cargo_kg = 500;
    // Locked prices win over those of the route, so later changes to the route's prices do not
    // reach this flight unless a test resets them.
    f.locked_prices = Prices{{1400.0, 0.0, 0.0}, 4.0};
    f.checks_rolled = f.bookings_final = true;
    // Flight and aircraft refer to each other; add_flight is given the aircraft, and this sets the
    // way back, which the landing must clear again.
    ff::ac(g, aircraft).current_flight = id;
  }
  // Looks the flight up by id at each call instead of keeping a reference, so it can be used
  // before and after the landing alike.
  Flight& f() { return ff::live(g, id); }
  Aircraft& a() { return ff::ac(g, aircraft); }

  // What the economics model makes of the flight as it stands.
  GameState::FlightEconomics economics() {
    GameState::FlightParams p;
    const Aircraft& ac = a();
    const Flight& fl = f();
    p.type_code = ac.type_id;
    p.origin = fl.origin;
    p.dest = fl.dest;
    p.distance_km = fl.distance_km;
    // Without locked prices this falls to zero prices and does not look at the route. A test that
    // expects the route's prices has to lock them first.
    p.prices = fl.locked_prices.value_or(Prices{});
    p.condition = ac.condition;
    p.age_years = g.age_years(ac.id);
    p.pax = fl.carried;
    p.cargo_kg = fl.cargo_kg;
    // A freighter counts as 0 seats; for the ATR the three cabins add up to 78.
    p.seats = GameState::ac_type(ac).is_freighter() ? 0 : ac.cabin.y + ac.cabin.j + ac.cabin.f;
    p.winglets = ac.upgrades.winglets;
    p.wifi = ac.upgrades.wifi;
    p.premium_seats = ac.upgrades.premium_seats;
    p.ferry = fl.ferry;
    return g.flight_economics(p);
  }
};

// Copies the entries posted since the ledger held "before" entries, so take that size ahead of the
// landing. The cast gives the iterator the signed offset it works with.
std::vector<Transaction> new_entries(const GameState& g, std::size_t before) {
  return {g.ledger.entries.begin() + static_cast<std::ptrdiff_t>(before), g.ledger.entries.end()};
}

}  // namespace

// ---------------------------------------------------------------------------
// Money
// ---------------------------------------------------------------------------

TEST(CompletionLedger, PostsTheFlightsMoneyInOrder) {
  Landing s;
  const FlightFinancials fin = s.economics().to_financials();
  const int64_t cash = s.g.cash;
  const std::size_t before = s.g.ledger.entries.size();
  s.g.complete_flight(s.id);

  const std::string label = fmt::format("HA{} JNB–CPT", s.id);
  struct Line {
    TxCategory category;
    int64_t amount;
    std::string text;
  };
  // The order of the rows is part of the check. The financials hold costs as positive amounts, so
  // they are negated here to match the ledger, where money going out is negative.
  std::vector<Line> want = {
      {TxCategory::TicketRevenue, fin.ticket[0] + fin.ticket[1] + fin.ticket[2], label + " tickets Y60 J0 F0"},
      {TxCategory::CargoRevenue, fin.cargo, label + " cargo 500 kg"},
      {TxCategory::AncillaryRevenue, fin.ancillary, label + " ancillary"},
      {TxCategory::Fuel, -fin.fuel, fmt::format("{} fuel {:.0f} kg", label, fin.fuel_kg)},
      {TxCategory::LandingFees, -fin.landing, label + " landing fee"},
      {TxCategory::AirportFees, -fin.airport, label + " airport fees"},
      {TxCategory::CrewCosts, -fin.crew, label + " crew"},
      {TxCategory::Maintenance, -fin.maintenance, label + " maintenance reserve"},
      {TxCategory::FlightOperations, -fin.operations, label + " operations"},
  };
  // Amounts of zero are not posted, so they must not be expected either.
  std::erase_if(want, [](const Line& l) { return l.amount == 0; });
  const std::vector<Transaction> got = new_entries(s.g, before);
  // An assertion, not an expectation, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(got[i].category, want[i].category);
    EXPECT_EQ(got[i].amount, want[i].amount);
    EXPECT_EQ(got[i].description, want[i].text);
    EXPECT_EQ(got[i].time, NOW);
    EXPECT_EQ(got[i].aircraft, ff::ATR);
    EXPECT_EQ(got[i].route, ff::CPT_ROUTE);
  }
  EXPECT_GT(fin.ticket[0], 0);
  // Holds because nothing else moves cash during the landing; a reward for the first flight would
  // break it, which is why the fixture has that achievement already.
  EXPECT_EQ(s.g.cash - cash, fin.profit);
  EXPECT_EQ(s.f().financials, fin);
  EXPECT_EQ(s.f().status, FlightStatus::Landed);
  EXPECT_EQ(s.f().landed_at, NOW);
}

TEST(CompletionLedger, PricesFallBackToTheRouteThenToNothing) {
  Landing s;
  s.g.route_by_id(ff::CPT_ROUTE)->prices = Prices{{2000.0, 0.0, 0.0}, 3.0};
  s.f().locked_prices.reset();
  // Locked for a moment so that economics() prices the flight as the route does. The lock is
  // removed before the landing, which then has to find the same prices on the route by itself.
  s.f().locked_prices = s.g.route_by_id(ff::CPT_ROUTE)->prices;
  const FlightFinancials at_route = s.economics().to_financials();
  s.f().locked_prices.reset();
  s.g.complete_flight(s.id);
  EXPECT_EQ(s.f().financials, at_route);

  Landing t;
  // With neither a lock nor a route left, the flight is priced at zero but still lands and pays
  // its costs.
  t.g.routes.clear();
  t.f().locked_prices.reset();
  const FlightFinancials free = t.economics().to_financials();
  EXPECT_EQ(free.ticket[0], 0);
  const std::size_t before = t.g.ledger.entries.size();
  t.g.complete_flight(t.id);
  EXPECT_EQ(t.f().financials, free);
  // Nothing was earned from tickets: no zero posting.
  for (const Transaction& tx : new_entries(t.g, before)) EXPECT_NE(tx.category, TxCategory::TicketRevenue);
}

// ---------------------------------------------------------------------------
// The aircraft
// ---------------------------------------------------------------------------

TEST(CompletionAircraft, WearPositionAndHistory) {
  Landing s;
  ff::set_research(s.g, ResearchArea::Maintenance, 2);
  // Block hours, age and condition are all read before the landing, as the wear is worked out from
  // the state the aircraft flew in.
  const GameState::FlightEconomics econ = s.economics();
  const FlightFinancials fin = econ.to_financials();
  const double age = s.g.age_years(ff::ATR);
  const double condition = s.a().condition;
  s.g.complete_flight(s.id);

  const Aircraft& a = s.a();
  // Wear is 0.1 per block hour plus 0.3 per landing, raised by 2% per year of age and cut by 20%
  // for the research set above. For example, 2 hours at an age of 5 years cost (0.2 + 0.3) * 1.1 *
  // 0.8 = 0.44 points.
  EXPECT_DOUBLE_EQ(a.condition, condition - (0.1 * econ.block_hours + 0.3) * (1 + 0.02 * age) * (1 - 0.2));
  EXPECT_EQ(a.location, ff::row("CPT"));
  // A normal flight moves the location and leaves the base alone; a ferry moves both.
  EXPECT_EQ(a.base, ff::row("JNB"));
  EXPECT_DOUBLE_EQ(a.flight_hours, econ.block_hours);
  EXPECT_EQ(a.cycles, 1u);
  EXPECT_EQ(a.busy_until, NOW + 25);  // the turboprop's turnaround
  EXPECT_EQ(a.current_flight, std::nullopt);
  EXPECT_EQ(a.total_revenue, fin.ticket[0] + fin.ticket[1] + fin.ticket[2] + fin.cargo + fin.ancillary);
  EXPECT_EQ(a.total_profit, fin.profit);
  EXPECT_EQ(a.pax_carried, 60u);
  // Counts the seats offered, all 78, and not the 60 that were filled.
  EXPECT_EQ(a.seats_flown, 78u);
  EXPECT_EQ(a.log.back().time, NOW);
  EXPECT_EQ(a.log.back().text, fmt::format("HA{} JNB–CPT: 60 pax, profit {}", s.id, engine::fmt_money(fin.profit)));
  EXPECT_FALSE(a.grounded);
}

TEST(CompletionAircraft, GroundedOnceWhenConditionFallsBelowTwenty) {
  Landing s;
  // Just above the limit of 20, so the wear of this one landing carries the aircraft across it.
  s.a().condition = 20.5;
  s.a().auto_maint_threshold = 0;  // keep the automatic A-check out of the way
  s.g.complete_flight(s.id);
  EXPECT_LT(s.a().condition, 20.0);
  EXPECT_TRUE(s.a().grounded);
  ASSERT_EQ(ff::count_notes(s.g, "Aircraft grounded"), 1);
  const Notification& n = s.g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Danger);
  EXPECT_EQ(n.category, NoteCategory::Fleet);
  EXPECT_EQ(n.text, fmt::format("{} has been grounded: condition fell to {:.0f}%. It needs maintenance before it can "
                                "fly again.",
                                s.a().registration, s.a().condition));
  // The last log line is the landing summary, so the grounding has to be the one before it.
  EXPECT_EQ(s.a().log[s.a().log.size() - 2].text, "Grounded: condition below 20%");

  // An aircraft already grounded gets no second notice, and wear stops at 0.
  const uint32_t again = ff::add_flight(s.g, ff::ATR, ff::CPT_ROUTE, ff::row("CPT"), ff::row("JNB"), NOW - 100,
                                        FlightStatus::InFlight);
  // Less than the fixed 0.3 of wear per landing, so without a floor the condition would turn
  // negative.
  s.a().condition = 0.1;
  s.g.complete_flight(again);
  EXPECT_EQ(s.a().condition, 0.0);
  EXPECT_EQ(ff::count_notes(s.g, "Aircraft grounded"), 1);
}

TEST(CompletionAircraft, WornAircraftHomeAtItsBaseEntersAnACheck) {
  // Flies home to JNB, the aircraft's base, where the automatic check can begin.
  Landing s("CPT", "JNB");
  s.a().condition = 35.0;  // below the threshold of 40
  s.g.complete_flight(s.id);
  ASSERT_TRUE(s.a().maintenance.has_value());
  EXPECT_EQ(s.a().maintenance->kind, MaintKind::ACheck);
  EXPECT_TRUE(ff::has_note(s.g, "Automatic maintenance started"));
}

// ---------------------------------------------------------------------------
// Punctuality, statistics and reputation
// ---------------------------------------------------------------------------

TEST(CompletionStats, DelayThresholds) {
  struct Case {
    uint32_t delay;
    bool on_time;
    double popularity;   // route popularity afterwards, from 1.0
    double reputation;   // change, from 15
  };
  // At reputation 15 every gain is scaled by 1 + 6 x 35 / 50 = 5.2; 60 of 78
  // seats is no full flight.
  const std::vector<Case> cases = {
      {0, true, 1.002, 0.02 * 5.2},
      {14, true, 1.002, 0.02 * 5.2},
      {15, false, 1.0, 0.0},
      {60, false, 1.0, 0.0},
      {61, false, 0.997, -0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    Landing s;
    s.f().delay_min = c.delay;
    // Moves the planned departure back by the delay, so that the late flight still lands at NOW.
    s.f().sched_dep -= c.delay;
    const double rep = s.g.airline.reputation;
    // The factor 5.2 in the table holds for a reputation of 15 alone, so stop here if a new game
    // ever starts with another value.
    ASSERT_EQ(rep, 15.0);
    s.g.complete_flight(s.id);
    const Route& r = *s.g.route_by_id(ff::CPT_ROUTE);
    EXPECT_EQ(r.stats.on_time, c.on_time ? 1u : 0u);
    EXPECT_EQ(r.stats.delayed, c.on_time ? 0u : 1u);
    EXPECT_DOUBLE_EQ(r.popularity, c.popularity);
    EXPECT_EQ(s.g.stats.on_time, c.on_time ? 1u : 0u);
    EXPECT_EQ(s.g.stats.delayed, c.on_time ? 0u : 1u);
    const DayReport& day = s.g.today_report_mut();
    EXPECT_EQ(day.on_time, c.on_time ? 1u : 0u);
    EXPECT_EQ(day.delayed, c.on_time ? 0u : 1u);
    EXPECT_NEAR(s.g.airline.reputation, rep + c.reputation, 1e-12);
  }
}

TEST(CompletionStats, ReputationGainsShrinkTowardTheTop) {
  struct Case {
    double reputation;
    double scale;
  };
  // Below 50 the scale is 1 + 6 * (50 - reputation) / 50, so 25 gives 4. Above 50 it is (100 -
  // reputation) / 50, so 90 gives 0.2, but never less than 0.05: 99 would give 0.02 and is lifted
  // to 0.05.
  const std::vector<Case> cases = {{25.0, 4.0}, {50.0, 1.0}, {90.0, 0.2}, {99.0, 0.05}, {100.0, 0.05}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reputation);
    Landing s;
    s.g.airline.reputation = c.reputation;
    s.f().carried = {78, 0, 0};               // a full flight
    s.a().upgrades.premium_seats = true;      // + 0.005
    ff::set_research(s.g, ResearchArea::Comfort, 2);  // + 0.01
    s.g.complete_flight(s.id);
    // The parts are being on time, the full flight, the research and the premium seats, 0.045
    // together. At 25 that adds 0.18; at 100 the cap swallows it.
    const double gain = (0.02 + 0.01 + 0.01 + 0.005) * c.scale;
    EXPECT_NEAR(s.g.airline.reputation, std::min(c.reputation + gain, 100.0), 1e-12);
  }
}

TEST(CompletionStats, RouteAirlineAndDayFigures) {
  Landing s;
  const FlightFinancials fin = s.economics().to_financials();
  const int64_t revenue = fin.ticket[0] + fin.ticket[1] + fin.ticket[2] + fin.cargo + fin.ancillary;
  const uint64_t xp = s.g.airline.xp;
  const double pilots_xp = s.g.staff.groups[0].experience;
  const double cabin_xp = s.g.staff.groups[1].experience;
  s.g.complete_flight(s.id);

  const RouteStats& r = s.g.route_by_id(ff::CPT_ROUTE)->stats;
  EXPECT_EQ(r.flights, 1u);
  EXPECT_EQ(r.pax, (std::array<uint64_t, 3>{60, 0, 0}));
  EXPECT_EQ(r.cargo_kg, 500u);
  EXPECT_EQ(r.seats_flown, 78u);
  EXPECT_EQ(r.revenue, revenue);
  // Costs are whatever separates revenue from profit, so the route's three figures agree with each
  // other.
  EXPECT_EQ(r.costs, revenue - fin.profit);
  const Route& route = *s.g.route_by_id(ff::CPT_ROUTE);
  // The histories hold pairs of day and value, with one entry per day.
  EXPECT_EQ(route.daily_profit, (std::vector<std::pair<uint32_t, int64_t>>{{TODAY, fin.profit}}));
  EXPECT_EQ(route.daily_flights, (std::vector<std::pair<uint32_t, uint32_t>>{{TODAY, 1}}));

  EXPECT_EQ(s.g.stats.flights, 1u);
  EXPECT_EQ(s.g.stats.pax, (std::array<uint64_t, 3>{60, 0, 0}));
  EXPECT_EQ(s.g.stats.cargo_kg, 500u);
  EXPECT_DOUBLE_EQ(s.g.stats.distance_km, s.f().distance_km);
  EXPECT_EQ(s.g.stats.revenue, revenue);

  const DayReport& day = s.g.today_report_mut();
  EXPECT_EQ(day.day, TODAY);
  EXPECT_EQ(day.flights, 1u);
  EXPECT_EQ(day.pax, 60u);
  EXPECT_EQ(day.cargo_kg, 500u);
  EXPECT_EQ(day.seats, 78u);

  // Whole-number division throughout: 8 for the flight, 60 / 3 = 20 for the passengers and 500 /
  // 2000 = 0 for the cargo, 28 in all.
  EXPECT_EQ(s.g.airline.xp - xp, 8u + 60 / 3 + 500 / 2000);
  EXPECT_DOUBLE_EQ(s.g.staff.groups[0].experience, pilots_xp + 0.02);
  EXPECT_DOUBLE_EQ(s.g.staff.groups[1].experience, cabin_xp + 0.02);
}

TEST(CompletionStats, RouteHistoryKeepsThirtyDays) {
  Landing s;
  Route& r = *s.g.route_by_id(ff::CPT_ROUTE);
  // Fills the history to its limit with days 0 to 29, so the landing on day 40 must push out day
  // 0. The limit counts entries and not age: day 1 stays, although it is 39 days old.
  for (uint32_t d = 0; d < 30; ++d) {
    r.daily_profit.emplace_back(d, 1);
    r.daily_flights.emplace_back(d, 1);
  }
  s.g.minute = 40 * 1440 + 600;
  // 37 days is the distance from day 3 to day 40; departure and clock move together, so the flight
  // remains on time.
  s.f().sched_dep += 37 * 1440;
  s.g.complete_flight(s.id);
  const Route& after = *s.g.route_by_id(ff::CPT_ROUTE);
  ASSERT_EQ(after.daily_profit.size(), 30u);
  ASSERT_EQ(after.daily_flights.size(), 30u);
  EXPECT_EQ(after.daily_profit.front().first, 1u);
  EXPECT_EQ(after.daily_flights.back(), (std::pair<uint32_t, uint32_t>{40, 1}));

  // A second landing the same day adds to the day's entries.
  const uint32_t again = ff::add_flight(s.g, ff::ATR, ff::CPT_ROUTE, ff::row("CPT"), ff::row("JNB"),
                                        s.g.minute - 100, FlightStatus::InFlight);
  s.g.complete_flight(again);
  const Route& twice = *s.g.route_by_id(ff::CPT_ROUTE);
  EXPECT_EQ(twice.daily_flights.size(), 30u);
  EXPECT_EQ(twice.daily_flights.back(), (std::pair<uint32_t, uint32_t>{40, 2}));
}

TEST(CompletionStats, AirportTrafficAtBasesAndLandingNotes) {
  Landing s("CPT", "JNB");
  s.g.settings.flight_movement_notes = true;
  AirportHolding& jnb = *s.g.holding(ff::row("JNB"));
  jnb.handled_day = TODAY;
  // Adding 60 passengers to this would wrap a 32-bit count round to 49; it has to stop at the
  // maximum instead.
  jnb.handled_pax = UINT32_MAX - 10;
  // A copy, not a reference, so that the holding can be compared with its own state before the
  // landing.
  const AirportHolding cpt = *s.g.holding(ff::row("CPT"));  // slots only: not a base
  s.g.complete_flight(s.id);
  EXPECT_EQ(s.g.holding(ff::row("JNB"))->handled_pax, UINT32_MAX);  // saturates
  EXPECT_EQ(*s.g.holding(ff::row("CPT")), cpt);
  EXPECT_TRUE(ff::has_note(s.g, "Flight landed"));
  bool found = false;
  for (const Notification& n : s.g.notifications)
    if (n.title == "Flight landed") found = n.text == fmt::format("HA{} CPT–JNB landed with 60 passengers.", s.id);
  EXPECT_TRUE(found);

  // Another day starts the count again.
  Landing t("CPT", "JNB");
  // The count belongs to yesterday, so the landing must replace the 900 with 60 and not add up to
  // 960.
  t.g.holding(ff::row("JNB"))->handled_day = TODAY - 1;
  t.g.holding(ff::row("JNB"))->handled_pax = 900;
  t.g.complete_flight(t.id);
  EXPECT_EQ(t.g.holding(ff::row("JNB"))->handled_day, TODAY);
  EXPECT_EQ(t.g.holding(ff::row("JNB"))->handled_pax, 60u);
  EXPECT_FALSE(ff::has_note(t.g, "Flight landed"));
}

TEST(CompletionStats, FreighterHasNoSeats) {
  Landing s;
  // Has to come before the line that changes s.aircraft: a() follows that id, so afterwards it
  // would reach the freighter and leave the ATR tied to the flight.
  s.a().current_flight.reset();
  s.aircraft = ff::add_aircraft(s.g, "AT7F", "ZS-FRT");
  s.f().aircraft_id = s.aircraft;
  s.a().current_flight = s.id;
  s.f().carried = {0, 0, 0};
  // No cabin crew flies, so the cabin group must gain no experience; the last check of this test
  // relies on it.
  s.f().cabin_crew = 0;
  s.f().cargo_kg = 6000;
  s.g.airline.reputation = 50.0;  // scale 1
  const double cabin_xp = s.g.staff.groups[1].experience;
  s.g.complete_flight(s.id);
  EXPECT_EQ(s.a().seats_flown, 0u);
  EXPECT_EQ(s.g.route_by_id(ff::CPT_ROUTE)->stats.seats_flown, 0u);
  EXPECT_EQ(s.g.today_report_mut().seats, 0u);
  EXPECT_NEAR(s.g.airline.reputation, 50.02, 1e-12);  // on time; no load bonus without seats
  EXPECT_EQ(s.g.staff.groups[1].experience, cabin_xp);
}

// ---------------------------------------------------------------------------
// Ferries and lost aircraft
// ---------------------------------------------------------------------------

TEST(CompletionFerry, MovesTheBaseAndBooksOnlyCosts) {
  Landing s;
  s.f().ferry = true;
  // A ferry belongs to no route or schedule and carries nothing, so everything the fixture filled
  // in for a paying flight is cleared.
  s.f().route_id.reset();
  s.f().schedule_id.reset();
  s.f().carried = {0, 0, 0};
  s.f().cargo_kg = 0;
  s.f().locked_prices.reset();
  // A full copy of the game, against which the parts a ferry must leave alone are compared below.
  const GameState before = s.g;
  const FlightFinancials fin = s.economics().to_financials();
  const std::size_t entries = s.g.ledger.entries.size();
  s.g.complete_flight(s.id);

  for (const Transaction& tx : new_entries(s.g, entries)) {
    EXPECT_LT(tx.amount, 0) << tx.description;
    EXPECT_EQ(tx.route, std::nullopt);
  }
  // Profit is negative here, as there are costs and no income, and cash falls by exactly that
  // amount.
  EXPECT_EQ(s.g.cash - before.cash, fin.profit);
  EXPECT_EQ(s.a().base, ff::row("CPT"));
  EXPECT_EQ(s.a().location, ff::row("CPT"));
  EXPECT_EQ(s.a().cycles, 1u);
  EXPECT_LT(s.a().condition, before.aircraft[0].condition);
  EXPECT_EQ(s.a().log.back().text, "Ferried JNB to CPT; now based at CPT");
  EXPECT_EQ(s.g.notifications.front().title, "Transfer complete");
  EXPECT_EQ(s.g.notifications.front().text, "The aircraft has arrived at CPT and is now based there.");
  // From here on the figures that a paying flight would change must equal the copy: routes,
  // statistics, reputation, experience and holdings.
  EXPECT_EQ(s.g.routes, before.routes);
  EXPECT_EQ(s.g.stats, before.stats);
  EXPECT_EQ(s.g.airline.reputation, before.airline.reputation);
  EXPECT_EQ(s.g.airline.xp, before.airline.xp);
  EXPECT_EQ(s.g.holdings, before.holdings);
  EXPECT_EQ(s.a().pax_carried, 0u);
  EXPECT_FALSE(ff::has_note(s.g, "Flight landed"));
}

TEST(CompletionMissing, AircraftGoneLandsTheFlightAndNothingElse) {
  Landing s;
  s.g.aircraft.clear();
  // The expected result is built by hand from the game without aircraft, changing nothing but the
  // flight's status and landing time. Comparing whole states then also catches a stray posting,
  // notice or statistic.
  GameState want = s.g;
  ff::live(want, s.id).status = FlightStatus::Landed;
  ff::live(want, s.id).landed_at = NOW;
  s.g.complete_flight(s.id);
  EXPECT_TRUE(ff::same_state(s.g, want));
}

TEST(CompletionMissing, RouteGoneSkipsOnlyTheRoute) {
  Landing s;
  // The flight keeps the id of the route it lost, so the landing has to cope with a lookup that
  // finds nothing and still count the flight for the airline and the day.
  s.g.routes.erase(s.g.routes.begin());  // the CPT route
  s.g.complete_flight(s.id);
  EXPECT_EQ(s.g.stats.flights, 1u);
  EXPECT_EQ(s.g.today_report_mut().flights, 1u);
  EXPECT_EQ(s.f().status, FlightStatus::Landed);
}

TEST(CompletionMissing, FinishedOrUnknownFlightsAreLeftAlone) {
  for (const FlightStatus status : {FlightStatus::Landed, FlightStatus::Cancelled}) {
    Landing s;
    s.f().status = status;
    // Taken after the status is set, so one comparison covers both calls: the finished flight and
    // the id 999, which no flight here has.
    const GameState before = s.g;
    s.g.complete_flight(s.id);
    s.g.complete_flight(999);
    EXPECT_TRUE(ff::same_state(s.g, before));
  }
}
