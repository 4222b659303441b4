/*
 * Checks the game state as plain data: the values a new game and fresh records start with, the
 * names and numbers of the enums, the lookups by id, the aircraft log and the progress of daily
 * tasks. The tests fill a GameState by hand, so no simulation has to run first. The lookups hand
 * back pointers or references into the state's own containers, which is why several tests compare
 * addresses as well as contents.
 */
#include "engine/state.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace engine::state;
using engine::daily::DailyTask;
using engine::daily::TaskKind;

namespace {

// Sets only the id and the number. The number serves as a label that tells which of several
// flights sharing an id was found.
Flight flight(uint32_t id, std::string number) {
  Flight f;
  f.id = id;
  f.number = std::move(number);
  return f;
}

}  // namespace

TEST(GameStateDefaults, NewGameValues) {
  GameState g;
  EXPECT_EQ(g.save_version, 2u);
  EXPECT_EQ(g.minute, 360u);
  EXPECT_FALSE(g.paused);
  EXPECT_EQ(g.speed, 1);
  EXPECT_EQ(g.fuel_index, 1.0);
  // Several containers share one check, so a failure here doesn't say which of them was not empty.
  EXPECT_TRUE(g.aircraft.empty() && g.routes.empty() && g.schedules.empty() && g.flights.empty());
  EXPECT_TRUE(g.flight_log.empty() && g.holdings.empty() && g.reports.empty() && g.loans.empty());
  EXPECT_TRUE(g.ledger.entries.empty());
  // One zero for each transaction category, not an empty list, so totals can be added by category
  // index from the start.
  EXPECT_EQ(g.ledger.archived, std::vector<int64_t>(engine::state::TX_CATEGORY_COUNT, 0));
  EXPECT_EQ(g.ledger.archived_count, 0u);
  EXPECT_EQ(g.ledger.next_id, 1u);
  EXPECT_EQ(g.cash, 0);
  EXPECT_EQ(g.research, ResearchState{});
  EXPECT_FALSE(g.research.active.has_value());
  EXPECT_EQ(g.stats, Stats{});
  EXPECT_TRUE(g.settings.autosave);
  EXPECT_FALSE(g.settings.flight_movement_notes);
  EXPECT_EQ(g.next_id, 1u);
  EXPECT_EQ(g.schedule_seq, 0u);
  EXPECT_FALSE(g.autosave_due);
  // A fresh daily state: no day drawn, no tasks, every counter 0 or false.
  EXPECT_FALSE(g.daily.day.has_value());
  EXPECT_TRUE(g.daily.tasks.empty());
  EXPECT_EQ(g.daily.streak, 0u);
  EXPECT_FALSE(g.daily.bonus_paid);
  EXPECT_EQ(g.daily.on_time_run, 0u);
  EXPECT_EQ(g.daily.game_day_cancels, 0u);
  // The first midnight comes after 1,080 minute steps.
  EXPECT_EQ(1440 - g.minute, 1080u);
}

TEST(RecordDefaults, FreshRecordsMatchTheirNewState) {
  Route r;
  EXPECT_EQ(r.popularity, 1.0);
  for (const DemandPool& p : r.pools) {
    // The largest 32-bit value stands for a day not yet reached. Zero wouldn't do, as a new game
    // begins at minute 360, within day 0.
    EXPECT_EQ(p.day, 4294967295u);
    EXPECT_FALSE(p.prev.has_value());
    EXPECT_EQ(p.cargo_remaining, 0.0);
  }
  EXPECT_TRUE(r.daily_flights.empty());

  Aircraft a;
  EXPECT_TRUE(std::holds_alternative<Owned>(a.ownership));
  EXPECT_EQ(enum_name(a.ownership), "Owned");
  // Ownership holds one alternative at a time, so assigning a lease replaces the owned state. The
  // pointer from lease_of is checked before it is read, because it is null when there is no lease.
  a.ownership = Leased{1000, 5000, 5000};
  ASSERT_NE(lease_of(a.ownership), nullptr);
  EXPECT_EQ(lease_of(a.ownership)->since, 5000u);
  EXPECT_EQ(enum_name(a.ownership), "Leased");
  EXPECT_EQ(a.auto_maint_threshold, 40.0);
  EXPECT_EQ(a.condition, 100.0);

  DayReport d;
  EXPECT_EQ(d.cats.size(), engine::state::TX_CATEGORY_COUNT);
  EXPECT_EQ(ActiveEvent{}.demand_mult, 1.0);
  Notification n;
  EXPECT_FALSE(n.read);
}

TEST(Enums, NamesFollowDeclarationOrder) {
  struct Case { std::string_view got, want; };
  const Case cases[] = {
      {enum_name(UpgradeKind::PremiumSeats), "PremiumSeats"},
      {enum_name(MaintKind::ACheck), "ACheck"},
      {enum_name(MaintKind::Upgrade), "Upgrade"},
      {enum_name(FlightStatus::InFlight), "InFlight"},
      {enum_name(FlightStatus::Cancelled), "Cancelled"},
      {enum_name(TxCategory::TicketRevenue), "TicketRevenue"},
      {enum_name(TxCategory::LoanInterest), "LoanInterest"},
      {enum_name(TxCategory::LoanRepayment), "LoanRepayment"},
      {enum_name(Difficulty::Hard), "Hard"},
      {enum_name(ResearchArea::RevenueMgmt), "RevenueMgmt"},
      {enum_name(CampaignKind::Global), "Global"},
      {enum_name(EventKind::TourismBoom), "TourismBoom"},
      {enum_name(NoteLevel::Danger), "Danger"},
      {enum_name(NoteCategory::System), "System"},
      {research_area_label(ResearchArea::Fuel), "Fuel Efficiency"},
      {research_area_label(ResearchArea::Facilities), "Airport Facilities"},
      {research_area_label(ResearchArea::RevenueMgmt), "Revenue Management"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // The numbers are fixed as well as the names: adding or moving a value ahead of these would
  // shift them, and with them anything indexed or stored by number.
  EXPECT_EQ(static_cast<int>(TxCategory::LoanRepayment), 25);
  EXPECT_EQ(static_cast<int>(NoteCategory::System), 9);
  EXPECT_EQ(static_cast<int>(FlightStatus::Cancelled), 6);
}

TEST(Lookups, ByIdFindsFirstMatchOrNothing) {
  GameState g;
  Route r1; r1.id = 4; r1.dest = 10;
  Route r2; r2.id = 7;
  Route r3; r3.id = 4; r3.dest = 20;  // a duplicate: the first one wins
  g.routes = {r1, r2, r3};
  Aircraft a; a.id = 3; a.registration = "ZS-ABC";
  g.aircraft = {a};

  ASSERT_NE(g.route_by_id(4), nullptr);
  EXPECT_EQ(g.route_by_id(4)->dest, 10u);
  // Comparing addresses shows that the lookup returns the stored route itself, not a copy, so
  // changes made through it reach the game.
  EXPECT_EQ(g.route_by_id(7), &g.routes[1]);
  EXPECT_EQ(g.route_by_id(5), nullptr);
  EXPECT_EQ(g.aircraft_by_id(3)->registration, "ZS-ABC");
  EXPECT_EQ(g.aircraft_by_id(4), nullptr);
  const GameState& cg = g;
  EXPECT_EQ(cg.route_by_id(7), &g.routes[1]);
  EXPECT_EQ(cg.aircraft_by_id(99), nullptr);
}

TEST(Lookups, FlightByIdSearchesLiveThenArchiveNewestFirst) {
  GameState g;
  g.flights = {flight(10, "live10"), flight(12, "live12")};
  // Flight 12 is both live and archived, and the live one must win. Flight 9 is archived twice,
  // and the one nearer the front, the newer, is found.
  g.flight_log = {flight(12, "old12"), flight(9, "newer9"), flight(9, "older9")};

  struct Case { uint32_t id; const char* want; };
  for (Case c : {Case{10, "live10"}, Case{12, "live12"}, Case{9, "newer9"}, Case{11, nullptr}}) {
    const Flight* f = g.flight_by_id(c.id);
    if (c.want == nullptr) {
      EXPECT_EQ(f, nullptr) << c.id;
    } else {
      ASSERT_NE(f, nullptr) << c.id;
      EXPECT_EQ(f->number, c.want);
    }
  }

  // Archiving moves a flight to the front of the log; it is still found.
  g.flight_log.push_front(g.flights.front());
  g.flights.erase(g.flights.begin());
  ASSERT_NE(g.flight_by_id(10), nullptr);
  EXPECT_EQ(g.flight_by_id(10), &g.flight_log.front());
}

TEST(Lookups, HoldingMutOrInsertAppendsOnce) {
  GameState g;
  AirportHolding home; home.airport = 5; home.is_base = true; home.slots = 12;
  g.holdings.push_back(home);

  // A missing airport gets a blank holding with only its id filled in, added at the end. The
  // reference leads to the stored holding, so the gates written through it are seen by the second
  // call, which finds the entry and adds nothing.
  AirportHolding& h = g.holding_mut_or_insert(42);
  EXPECT_EQ(g.holdings.size(), 2u);
  AirportHolding blank; blank.airport = 42;
  EXPECT_EQ(h, blank);
  h.gates_owned = 2;

  AirportHolding& again = g.holding_mut_or_insert(42);
  EXPECT_EQ(g.holdings.size(), 2u);
  EXPECT_EQ(&again, &g.holdings[1]);
  EXPECT_EQ(again.gates_owned, 2u);

  EXPECT_EQ(g.holding_mut_or_insert(5).slots, 12u);
  EXPECT_EQ(g.holdings.size(), 2u);
  EXPECT_EQ(g.holding(5), &g.holdings[0]);
  EXPECT_EQ(g.holding(6), nullptr);
}

TEST(Lookups, BasesInHoldingsOrder) {
  GameState g;
  // The ids are deliberately unsorted: the expected 30, 17, 1 is the order of the holdings with
  // the non-bases left out.
  const std::vector<std::pair<uint64_t, bool>> rows = {{30, true}, {2, false}, {17, true}, {8, false}, {1, true}};
  for (auto [airport, base] : rows) {
    AirportHolding h; h.airport = airport; h.is_base = base;
    g.holdings.push_back(h);
  }
  EXPECT_EQ(g.bases(), (std::vector<uint64_t>{30, 17, 1}));
  EXPECT_TRUE(GameState{}.bases().empty());
}

TEST(Lookups, AcTypeFallsBackToAtr72) {
  struct Case { const char* code; std::string_view want; };
  // Codes must match exactly. Lower case, a trailing space or an empty code all give the AT76, so
  // callers get a usable type but no sign that the code was wrong.
  for (Case c : {Case{"A320", "A320"}, Case{"DH8D", "DH8D"}, Case{"a320", "AT76"}, Case{"", "AT76"},
                 Case{"A320 ", "AT76"}}) {
    Aircraft a;
    a.type_id = c.code;
    EXPECT_EQ(GameState::ac_type(a).code, c.want) << c.code;
  }
}

TEST(Lookups, AgeYears) {
  GameState g;
  Aircraft a; a.id = 1; a.acquired_at = 360; a.age_at_acquisition = 6.0;
  Aircraft b; b.id = 2; b.acquired_at = 1'000'000;  // later than now: no negative age
  g.aircraft = {a, b};
  // Half a year of 525,600 minutes after the purchase at minute 360, so 6.0 + 0.5 = 6.5. The
  // second aircraft is acquired later than this, where an unsigned subtraction would wrap; its age
  // stays 0, as does that of the unknown id 3.
  g.minute = 360 + 525'600 / 2;
  EXPECT_DOUBLE_EQ(g.age_years(1), 6.5);
  EXPECT_DOUBLE_EQ(g.age_years(2), 0.0);
  EXPECT_DOUBLE_EQ(g.age_years(3), 0.0);
}

TEST(AircraftLog, KeepsNewestHundredOldestFirst) {
  Aircraft a;
  for (uint64_t t = 0; t < 100; ++t) a.add_log(t, "entry " + std::to_string(t));
  EXPECT_EQ(a.log.size(), 100u);
  EXPECT_EQ(a.log.front().text, "entry 0");

  // The 101st entry pushes out the oldest one, so the log now runs from entry 1 to entry 100.
  a.add_log(100, "entry 100");
  ASSERT_EQ(a.log.size(), 100u);
  EXPECT_EQ(a.log.front().text, "entry 1");
  EXPECT_EQ(a.log[98].text, "entry 99");
  EXPECT_EQ(a.log.back(), (LogEntry{100, "entry 100"}));

  // A log that came over-long (say, from a save) is cut back on the next entry.
  a.log.resize(150);
  a.add_log(200, "latest");
  EXPECT_EQ(a.log.size(), 100u);
  EXPECT_EQ(a.log.back().text, "latest");
}

TEST(DailyTaskRecord, AdvanceStopsAtEffectiveTarget) {
  // Cargo targets are in tonnes but progress counts in thousandths, so a target of 5 becomes 5,000
  // and 3,000 + 1,999 falls one short. The UINT64_MAX rows guard against wrapping: the target
  // times 1,000 stays at the maximum, and a huge step lands on 500.
  struct Case { TaskKind kind; uint64_t target; uint64_t steps[3]; uint64_t want_progress; uint64_t eff; };
  const Case cases[] = {
      {TaskKind::CargoTonnes, 5, {3000, 1999, 0}, 4999, 5000},
      {TaskKind::CargoTonnes, 5, {3000, 1999, 1}, 5000, 5000},
      {TaskKind::CargoTonnes, 5, {3000, 9000, 9000}, 5000, 5000},
      {TaskKind::FlyFlights, 5, {3, 4, 0}, 5, 5},
      {TaskKind::CarryPax, 500, {UINT64_MAX, 1, 0}, 500, 500},
      {TaskKind::CargoTonnes, UINT64_MAX, {1, 0, 0}, 1, UINT64_MAX},
  };
  for (const Case& c : cases) {
    DailyTask t;
    t.kind = c.kind;
    t.target = c.target;
    // Steps that arrive after the target is reached leave the progress there, so it can't pass the
    // effective target.
    for (uint64_t s : c.steps) t.advance(s);
    EXPECT_EQ(t.progress, c.want_progress);
    EXPECT_EQ(t.effective_target(), c.eff);
    EXPECT_EQ(t.finished(), c.want_progress >= c.eff);
  }
}
