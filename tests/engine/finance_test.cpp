// Daily finance at midnight, day report snapshots, valuation and period reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/daily.hpp"
#include "engine/finance.hpp"
#include "engine/rng.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "finance_fixture.hpp"
#include "game_fixture.hpp"

namespace {

using namespace finance_fixture;
using engine::finance::PeriodKind;
using engine::finance::PeriodReport;
using engine::state::DayReport;
using engine::state::Loan;
using engine::state::NoteLevel;

// The first catalogue airport of a size class.
uint64_t airport_of_size(uint8_t size) {
  // Returns the row in the catalogue, which is how holdings name their airport. If no airport has
  // the size, the test is marked as failed but goes on with row 0, because a fatal assertion
  // cannot be used in a function that returns a value.
  for (std::size_t i = 0; i < data::airports::AIRPORT_COUNT; ++i)
    if (data::airports::AIRPORTS[i].size == size) return i;
  ADD_FAILURE() << "no airport of size " << int{size};
  return 0;
}

// Returns a std::string so that the expected descriptions can be joined with +.
std::string iata(uint64_t row) { return std::string(data::airports::AIRPORTS[row].iata); }

// Prices are read from the catalogue, so the expected insurance follows a change of price and only
// the rate is fixed in the tests.
int64_t price_of(std::string_view code) { return data::aircraft::aircraft_type(code).price; }

// The midnight order of the minute step: the clock on the ended day's last minute.
void close_day(GameState& g, uint32_t day) {
  // For day 3 this is minute 3 x 1,440 + 1,439 = 5,759. Costs are booked under the day of the
  // clock, so one minute later they would land in the next day's report. The snapshot comes last
  // because its closing cash has to include those costs.
  g.minute = uint64_t{day} * DAY + DAY - 1;
  g.process_daily_finance();
  g.snapshot_day_report(day);
}

// ---------------------------------------------------------------------------
// Daily finance: fixed costs
// ---------------------------------------------------------------------------

struct CostCase {
  std::string name;
  // Plain function pointers, which lambdas convert to only if they capture nothing. Each case
  // therefore has to build its state and its expected lines from the game it is handed.
  void (*setup)(GameState&);
  std::vector<Line> (*expected)(const GameState&);
};

TEST(DailyFinance, BooksEachFixedCostWithItsCategoryAndText) {
  const std::vector<CostCase> cases = {
      {"nothing to pay", [](GameState&) {}, [](const GameState&) { return std::vector<Line>{}; }},
      {"pilots only; empty groups book nothing",
       [](GameState& g) { g.staff.groups[0].count = 6; },
       [](const GameState&) { return std::vector<Line>{{TxCategory::Salaries, -19'800, "Pilots salaries"}}; }},
      {"every group in order",
       [](GameState& g) {
         // One pilot up to five managers, so the amounts are headcount times day rate: 3,300 for a
         // pilot, 950 for cabin crew, 1,600 for an engineer, 650 for ground staff and 2,800 for a
         // manager.
         for (uint32_t i = 0; i < 5; ++i) g.staff.groups[i].count = i + 1;
       },
       [](const GameState&) {
         return std::vector<Line>{{TxCategory::Salaries, -3'300, "Pilots salaries"},
                                  {TxCategory::Salaries, -1'900, "Cabin crew salaries"},
                                  {TxCategory::Salaries, -4'800, "Engineers salaries"},
                                  {TxCategory::Salaries, -2'600, "Ground staff salaries"},
                                  {TxCategory::Salaries, -14'000, "Management salaries"}};
       }},
      {"insurance on owned and leased types, then the lease",
       [](GameState& g) {
         add_owned(g, "A320", "ZS-OWN");
         add_leased(g, "B738", 21'000, 1'890'000, "ZS-LSE");
       },
       [](const GameState&) {
         // Insurance is a single line for the whole fleet, 12 per million of catalogue price a
         // day. The prices are added up first and rounded once; rounding per aircraft could differ
         // by a unit. The leased aircraft is insured as well.
         const double sum = static_cast<double>(price_of("A320") + price_of("B738"));
         return std::vector<Line>{{TxCategory::Insurance, -std::llround(sum * 0.000012), "Fleet insurance"},
                                  {TxCategory::Leasing, -21'000, "Lease ZS-LSE"}};
       }},
      {"unknown type insured as the ATR 72-600",
       [](GameState& g) {
         // Built by hand, because add_owned looks the type up in the catalogue to find its cabin
         // and price, and this type is meant to be unknown.
         Aircraft a;
         a.id = 99;
         a.type_id = "ZZZZ";
         g.aircraft.push_back(a);
       },
       [](const GameState&) {
         return std::vector<Line>{
             {TxCategory::Insurance, -std::llround(static_cast<double>(price_of("AT76")) * 0.000012), "Fleet insurance"}};
       }},
      {"lease with no day rate books nothing but insurance",
       [](GameState& g) { add_leased(g, "AT76", 0, 0); },
       [](const GameState&) {
         // A day rate of 0 leaves out the lease line altogether instead of booking a line of 0,
         // while the aircraft is still insured.
         return std::vector<Line>{
             {TxCategory::Insurance, -std::llround(static_cast<double>(price_of("AT76")) * 0.000012), "Fleet insurance"}};
       }},
      {"gate leases then upkeep per holding, in holding order",
       [](GameState& g) {
         // The base that airline() sets up is removed so that the three holdings below are the
         // whole list and their order is known. Each reference is filled in before the next
         // insert, which could move the earlier holdings.
         g.holdings.clear();
         auto& a = g.holding_mut_or_insert(airport_of_size(3));
         a.gates_leased = 2;
         a.investment = 10'000'000;
         auto& b = g.holding_mut_or_insert(airport_of_size(5));
         b.gates_leased = 1;
         auto& c = g.holding_mut_or_insert(airport_of_size(1));
         c.investment = 3'000;  // 1.5 rounds away from zero
       },
       [](const GameState&) {
         // Two gates at size 3 cost 2 x 15,000. Upkeep is one two-thousandth of the investment a
         // day: 10,000,000 gives 5,000, and 3,000 gives 1.5, which becomes 2. The size 5 holding
         // has no investment and the size 1 holding no leased gate, so each books only one line.
         return std::vector<Line>{
             {TxCategory::Facilities, -30'000, "Gate leases " + iata(airport_of_size(3))},
             {TxCategory::Facilities, -5'000, "Facility upkeep " + iata(airport_of_size(3))},
             {TxCategory::Facilities, -45'000, "Gate leases " + iata(airport_of_size(5))},
             {TxCategory::Facilities, -2, "Facility upkeep " + iata(airport_of_size(1))}};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(0);
    c.setup(g);
    // Taken after the setup, so that only the lines booked by the daily run are compared.
    const std::size_t mark = g.ledger.entries.size();
    g.process_daily_finance();
    EXPECT_EQ(lines_since(g, mark), c.expected(g));
  }
}

TEST(DailyFinance, LeaseLineNamesTheAircraft) {
  GameState g = airline(0);
  const uint32_t id = add_leased(g, "AT76", 5'000, 450'000);
  g.process_daily_finance();
  // The lease is booked after the insurance, so it is the last line. It carries the aircraft's id
  // and no route, because the cost belongs to the aircraft and not to a flight.
  EXPECT_EQ(g.ledger.entries.back().aircraft, id);
  EXPECT_EQ(g.ledger.entries.back().route, std::nullopt);
}

TEST(DailyFinance, CostsTakeCashBelowZeroAndLandInTheEndedDay) {
  GameState g = airline(1'000, 3);
  g.staff.groups[0].count = 10;
  close_day(g, 3);
  // Ten pilots at 3,300 cost 33,000, which takes 1,000 in cash to -32,000. Fixed costs are booked
  // in full even when the money is not there.
  EXPECT_EQ(g.cash, 1'000 - 33'000);
  EXPECT_EQ(g.cash, g.ledger_balance());
  ASSERT_EQ(g.reports.back().day, 3u);
  // The same amount must show up in the report of day 3, and the closing cash must already contain
  // it. This depends on the order of steps in close_day.
  EXPECT_EQ(g.reports.back().cats[engine::state::tx_index(TxCategory::Salaries)], -33'000);
  EXPECT_EQ(g.reports.back().cash_end, g.cash);
}

TEST(AirportCosts, GateLeaseByAirportSize) {
  const std::vector<std::pair<uint8_t, int64_t>> per_gate = {
      {1, 3'750}, {2, 7'500}, {3, 15'000}, {4, 27'500}, {5, 45'000}};
  for (const auto& [size, cost] : per_gate) {
    SCOPED_TRACE(int{size});
    GameState g = airline(0);
    const uint64_t a = airport_of_size(size);
    // Asked before the holding is added, so the result for an airport without one is checked as 0.
    EXPECT_EQ(g.gate_lease_cost(a), 0);  // no holding
    auto& h = g.holding_mut_or_insert(a);
    h.gates_leased = 3;
    h.gates_owned = 5;  // owned gates cost nothing a day
    h.investment = 2'000'000;
    EXPECT_EQ(g.gate_lease_cost(a), 3 * cost);
    EXPECT_EQ(GameState::gate_lease_per_day(a), cost);
    EXPECT_EQ(g.facility_upkeep(a), 1'000);
    // The daily total is leased gates plus upkeep. At size 1 that is 3 x 3,750 + 2,000,000 / 2,000
    // = 12,250, and the five owned gates add nothing.
    EXPECT_EQ(g.airport_daily_costs(a), 3 * cost + 1'000);
  }
}

TEST(AirportCosts, NothingWithoutAHoldingOrForARowOutsideTheTable) {
  GameState g = airline(0);
  const uint64_t a = airport_of_size(5);
  EXPECT_EQ(g.facility_upkeep(a), 0);
  EXPECT_EQ(g.airport_daily_costs(a), 0);
  // A row past the end of the catalogue, as a damaged save might hold. Even with four leased gates
  // on record it has to cost 0, because there is no airport entry to take a size from.
  const uint64_t bad = data::airports::AIRPORT_COUNT + 5;
  g.holding_mut_or_insert(bad).gates_leased = 4;
  EXPECT_EQ(g.gate_lease_cost(bad), 0);
  EXPECT_EQ(GameState::gate_lease_per_day(bad), 0);
}

// ---------------------------------------------------------------------------
// Daily finance: loans
// ---------------------------------------------------------------------------

Loan loan(uint32_t id, int64_t balance, double rate, uint32_t term, int64_t daily, uint32_t days_paid) {
  // The fields are filled by position, so the order must follow the declaration of Loan. The
  // balance goes in twice, and days_paid against the term decides how near the loan is to its last
  // day.
  return Loan{id, balance, balance, rate, term, daily, 0, days_paid};
}

TEST(DailyLoans, LastDayPaysTheWholeBalanceAndAnnouncesOnce) {
  GameState g = airline(10'000'000);
  // With 29 of 30 and 89 of 90 days paid, tonight is the last day for both. The remaining balance
  // is then due whole, not the daily 10. The rate of 0 keeps interest lines out of the ledger.
  g.loans = {loan(1, 500'000, 0.0, 30, 10, 29), loan(2, 300'000, 0.0, 90, 10, 89)};
  const std::size_t mark = g.ledger.entries.size();
  const std::size_t notes = g.notifications.size();
  g.process_daily_finance();
  EXPECT_EQ(lines_since(g, mark), (std::vector<Line>{{TxCategory::LoanRepayment, -500'000, "Loan repayment"},
                                                     {TxCategory::LoanRepayment, -300'000, "Loan repayment"}}));
  EXPECT_TRUE(g.loans.empty());
  // Two loans end on the same night but share one notice.
  ASSERT_EQ(g.notifications.size(), notes + 1);
  EXPECT_EQ(g.notifications.front().title, "Loan paid off");
  EXPECT_EQ(g.notifications.front().text, "A loan was repaid in full.");
  EXPECT_EQ(g.notifications.front().level, NoteLevel::Success);
}

TEST(DailyLoans, InterestThenPrincipalPerLoanInListOrder) {
  GameState g = airline(10'000'000);
  // A day's interest is balance x rate / 365: 1,000,000 x 0.0365 / 365 = 100. The daily payment of
  // 3,000 covers that first and the other 2,900 reduce the balance to 997,100. The second loan is
  // twice the size, so its figures are double.
  g.loans = {loan(1, 1'000'000, 0.0365, 365, 3'000, 0), loan(2, 2'000'000, 0.0365, 365, 6'000, 0)};
  const std::size_t mark = g.ledger.entries.size();
  g.process_daily_finance();
  EXPECT_EQ(lines_since(g, mark), (std::vector<Line>{{TxCategory::LoanInterest, -100, "Loan interest"},
                                                     {TxCategory::LoanRepayment, -2'900, "Loan repayment"},
                                                     {TxCategory::LoanInterest, -200, "Loan interest"},
                                                     {TxCategory::LoanRepayment, -5'800, "Loan repayment"}}));
  EXPECT_EQ(g.loans[0].balance, 997'100);
  EXPECT_EQ(g.loans[0].days_paid, 1u);
  EXPECT_EQ(g.loans[1].balance, 1'994'200);
}

TEST(DailyLoans, WarningsLookAheadToTomorrow) {
  struct Case {
    std::string name;
    std::vector<Loan> loans;
    int64_t cash;
    std::vector<std::string> texts;  // new notices, oldest first
  };
  // The check runs after tonight's payment. With 363 of 365 days paid, tonight is the 364th and
  // tomorrow the last, when the whole balance falls due. In the last row that is 1,000,000 - 1,000
  // = 999,000 against 500 in cash, so both warnings appear.
  const std::vector<Case> cases = {
      {"plenty of cash, term far away", {loan(1, 1'000'000, 0.0, 365, 1'000, 0)}, 5'000'000, {}},
      {"final payment tomorrow",
       {loan(1, 1'000'000, 0.0, 365, 1'000, 363)},
       5'000'000,
       {"The final payment on a loan is due tomorrow. Keep enough cash available."}},
      {"cash below tomorrow's instalment",
       {loan(1, 1'000'000, 0.0, 365, 1'000, 0)},
       1'500,  // 500 left after tonight's 1,000
       {"Cash is below tomorrow's loan payments of R 1,000."}},
      {"both, final payment first",
       {loan(1, 1'000'000, 0.0, 365, 1'000, 363)},
       1'500,
       {"The final payment on a loan is due tomorrow. Keep enough cash available.",
        "Cash is below tomorrow's loan payments of R 999,000."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(c.cash);
    g.loans = c.loans;
    const std::size_t notes = g.notifications.size();
    g.process_daily_finance();
    EXPECT_EQ(newest_texts(g, g.notifications.size() - notes), c.texts);
    // The list of notices is newest first, the opposite of the expected texts, but title and level
    // are the same for both warnings, so the order does not matter here.
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(g.notifications[i].title, "Loan repayment due");
      EXPECT_EQ(g.notifications[i].level, NoteLevel::Warning);
    }
  }
}

TEST(DailyLoans, BrokenLoanValuesNeverWrapOrGoNegative) {
  GameState g = airline(10'000'000);
  // The first loan's payment of 1,000 is larger than its balance of 50. In the second, adding one
  // to the largest 32-bit count would wrap to 0 and make the loan look new, so it would pay 10
  // instead of its balance.
  g.loans = {loan(1, 50, 0.0, 30, 1'000, 0), loan(2, 1'000, 0.0, 30, 10, UINT32_MAX)};
  g.process_daily_finance();
  // The first is capped at its balance; the second is on its last day however
  // many days it claims to have paid.
  EXPECT_TRUE(g.loans.empty());
  EXPECT_EQ(g.cash, 10'000'000 - 1'050);
}

// ---------------------------------------------------------------------------
// Day report snapshots
// ---------------------------------------------------------------------------

TEST(Snapshot, QuietDayGetsAReportWithClosingFigures) {
  // The opening capital is booked on day 4, so day 5 has no report until the snapshot creates one.
  // Its categories must then be a full-length list of zeros.
  GameState g = airline(2'000'000, 4);
  g.airline.reputation = 37.5;
  g.snapshot_day_report(5);
  const DayReport* r = report_of(g, 5);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->cats, std::vector<int64_t>(engine::state::TX_CATEGORY_COUNT, 0));
  EXPECT_EQ(r->flights, 0u);
  EXPECT_EQ(r->cash_end, 2'000'000);
  EXPECT_EQ(r->valuation, g.valuation());
  // The share price is the valuation spread over 10,000,000 shares.
  EXPECT_EQ(r->share_price, static_cast<double>(g.valuation()) / 10'000'000.0);
  EXPECT_EQ(r->reputation, 37.5);
  EXPECT_EQ(g.reports.back().day, 5u);
}

TEST(Snapshot, KeepsTheDaysFiguresAndDayOrder) {
  GameState g = airline(1'000'000, 2);  // report of day 2 holds the capital
  g.minute = 6 * DAY;
  // Booking a line creates the report for the day on the clock, so days 2 and 6 exist before the
  // snapshots. The one for day 4 then has to be inserted between them and not added at the end.
  g.post(TxCategory::Fuel, -100, "fuel");
  g.snapshot_day_report(4);  // between 2 and 6
  g.snapshot_day_report(2);
  std::vector<uint32_t> days;
  for (const auto& r : g.reports) days.push_back(r.day);
  EXPECT_EQ(days, (std::vector<uint32_t>{2, 4, 6}));
  EXPECT_EQ(report_of(g, 2)->cats[engine::state::tx_index(TxCategory::InitialCapital)], 1'000'000);
  // A second snapshot of a day keeps the amounts booked but takes the closing figures afresh: cash
  // is now 999,900, after the fuel line of day 6.
  EXPECT_EQ(report_of(g, 2)->cash_end, g.cash);
}

TEST(Snapshot, KeepsAtMost400Reports) {
  GameState g = airline(0);
  // Days 10 to 409 fill the list to its limit exactly. Day 410 then pushes out day 10, so the
  // oldest report left is day 11.
  for (uint32_t d = 0; d < 400; ++d) g.snapshot_day_report(d + 10);
  ASSERT_EQ(g.reports.size(), 400u);
  g.snapshot_day_report(410);
  EXPECT_EQ(g.reports.size(), 400u);
  EXPECT_EQ(g.reports.front().day, 11u);
  EXPECT_EQ(g.reports.back().day, 410u);

  // A day older than every kept report drops out again; nothing else changes.
  const auto before = g.reports;
  g.snapshot_day_report(3);
  EXPECT_EQ(g.reports, before);
}

TEST(DayReportProfit, LeavesOutCapitalAndFinancing) {
  DayReport r;
  // Tickets less fuel less loan interest: 50,000 - 20,000 - 1,000 = 29,000. Interest counts as an
  // operating cost, while the aircraft purchase, the loan paid out and its repayment do not.
  r.cats[0] = 50'000;                                             // tickets
  r.cats[engine::state::tx_index(TxCategory::Fuel)] = -20'000;
  r.cats[engine::state::tx_index(TxCategory::LoanInterest)] = -1'000;
  r.cats[engine::state::tx_index(TxCategory::AircraftPurchase)] = -90'000'000;
  r.cats[engine::state::tx_index(TxCategory::LoanProceeds)] = 5'000'000;
  r.cats[engine::state::tx_index(TxCategory::LoanRepayment)] = -30'000;
  EXPECT_EQ(engine::finance::operating_profit(r), 29'000);
  // Only the first three categories are left, so fuel and interest are gone and must be read as 0
  // rather than from beyond the end of the list.
  r.cats.resize(3);  // a short list from a broken save
  EXPECT_EQ(engine::finance::operating_profit(r), 50'000);
}

// A reward is cash no flight earned: an airline that flies nothing and is
// paid one makes no operating profit that day, earns no profit record,
// achievement, task progress or earnings value from it, yet holds the cash.
TEST(DayReportProfit, ARewardIsCashButNotOperatingProfit) {
  GameState g = airline(1'000'000);
  engine::daily::DailyTask profit_day;
  profit_day.kind = engine::design::TaskKind::ProfitDay;
  // The target is below the reward of 200,000, so the task would show progress if the reward were
  // wrongly taken for profit. That gives the check for 0 further down its force.
  profit_day.target = 100'000;
  g.daily.tasks = {profit_day};
  g.pay_reward(200'000, 0, "Daily task complete", "Complete 10 flights");
  EXPECT_EQ(g.cash, 1'200'000);
  EXPECT_EQ(g.ledger_balance(), g.cash);
  EXPECT_EQ(g.ledger.entries.back().category, TxCategory::Rewards);

  engine::rng::Rng rng = engine::rng::Rng::seeded(1);
  // The clock stands at 06:00, so this advances 1,440 - 360 = 1,080 minutes, just far enough for
  // the day to be closed with its report, records and tasks.
  g.advance_with(DAY - g.minute % DAY, rng);  // through midnight
  const engine::state::DayReport& day0 = g.reports.front();
  ASSERT_EQ(day0.day, 0u);
  EXPECT_EQ(engine::finance::operating_profit(day0), 0);
  EXPECT_EQ(day0.cats[engine::state::tx_index(TxCategory::Rewards)], 200'000);
  EXPECT_EQ(g.stats.best_day_profit, 0);
  EXPECT_FALSE(g.has_achievement("profit_day"));
  EXPECT_EQ(g.daily.tasks[0].progress, 0u);

  // The clock is now on day 1, so an offset of 1 asks for day 0, on which the capital and the
  // reward were booked.
  const auto yesterday = g.period_report(GameState::PeriodKind::Daily, 1);
  EXPECT_EQ(yesterday.revenue(), 0);
  EXPECT_EQ(yesterday.operating_profit(), 0);
  EXPECT_EQ(yesterday.operating_margin(), 0.0);
  EXPECT_EQ(yesterday.cash_flow(), 1'200'000);  // the reward is still cash
  // Sixty days of yesterday's operating profit add nothing to the value.
  EXPECT_EQ(g.valuation(), g.cash);
}

// ---------------------------------------------------------------------------
// Valuation
// ---------------------------------------------------------------------------

GameState new_game() { return game_fixture::jnb_game("Test Air", "TA"); }

TEST(Valuation, NewGameIsCashPlusTheStarterAircraft) {
  const GameState g = new_game();
  ASSERT_EQ(g.aircraft.size(), 1u);
  const Aircraft& a = g.aircraft[0];
  // The resale value is 85% of the price, less 7% for each of six years, times a factor for
  // condition. At condition 92 that factor is 0.5 + 0.46 = 0.96.
  const int64_t resale = std::llround(static_cast<double>(a.purchase_price) * 0.85 * std::pow(0.93, 6.0) *
                                      (0.5 + 92.0 / 200.0));
  EXPECT_EQ(g.valuation(), 300'000'000 + resale);
  EXPECT_EQ(g.share_price(), static_cast<double>(300'000'000 + resale) / 10'000'000.0);
  EXPECT_EQ(g.total_assets(), 300'000'000 + resale);
  // Reputation 15: (0.15 + 0.5) x 0.6 x (cash + aircraft).
  EXPECT_EQ(g.credit_limit(), std::llround(0.65 * 0.6 * static_cast<double>(300'000'000 + resale)));
}

TEST(Valuation, DayZeroIsCashFleetHalfTheAirportsAndDepositsLessLoans) {
  GameState g = airline(10'000'000);
  add_owned(g, "AT76");
  add_leased(g, "B738", 20'000, 1'800'000);
  // An odd amount, so that half of it ends in .5 and shows the rounding. The valuation takes half
  // of the investment, but total assets take all of it and leave the loan out. The leased aircraft
  // counts through its deposit of 1,800,000.
  g.holdings[0].investment = 4'000'001;
  g.loans = {loan(7, 3'000'000, 0.09, 365, 9'000, 0)};
  const int64_t fleet = g.fleet_resale_value();
  EXPECT_EQ(g.valuation(), 10'000'000 + fleet + 1'800'000 + 2'000'001 - 3'000'000);  // 2,000,000.5 rounds up
  EXPECT_EQ(g.total_assets(), 10'000'000 + fleet + 1'800'000 + 4'000'001);
}

TEST(Valuation, EarningsAreSixtyDaysOfTheRecentAverageNeverNegative) {
  struct Case {
    std::string name;
    std::vector<std::pair<uint32_t, int64_t>> days;  // (day, operating profit)
    uint32_t today;
    int64_t earnings;
  };
  std::vector<std::pair<uint32_t, int64_t>> fourteen;
  for (uint32_t d = 0; d < 14; ++d) fourteen.push_back({d, 10'000});
  std::vector<std::pair<uint32_t, int64_t>> twenty = fourteen;
  // The newest fourteen add up to 80,000 + 144,000 = 224,000, an average of 16,000, and sixty days
  // of that are 960,000.
  for (uint32_t d = 14; d < 20; ++d) twenty.push_back({d, 24'000});  // newest 14: 8 x 10,000 + 6 x 24,000
  // The average is over the reports there are, not over calendar days: 1,000 and 2,000 average
  // 1,500 and give 90,000 despite the gap. Losses are netted first, so -50,000 and 20,000 average
  // -15,000, which counts as 0. Today's report is left out because the day is not closed.
  const std::vector<Case> cases = {
      {"no closed day", {}, 0, 0},
      {"fourteen days of 10,000", fourteen, 14, 600'000},
      {"only the newest fourteen count", twenty, 20, 960'000},
      {"today's own report is left out", {{0, 7'000}, {1, 900'000}}, 1, 420'000},
      {"losses give nothing", {{0, -50'000}, {1, 20'000}}, 2, 0},
      {"gaps average over the reports there are", {{0, 1'000}, {9, 2'000}}, 12, 90'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(0);
    g.reports.clear();
    for (const auto& [day, profit] : c.days) {
      DayReport r;
      r.day = day;
      r.cats[0] = profit;
      r.cats[engine::state::tx_index(TxCategory::AircraftPurchase)] = -1'000'000;  // not operating
      g.reports.push_back(r);
    }
    g.minute = uint64_t{c.today} * DAY + 700;
    // The airline has no cash, aircraft, investment or loans, so the whole valuation is the
    // earnings part.
    EXPECT_EQ(g.valuation(), c.earnings);
  }
}

// ---------------------------------------------------------------------------
// Period reports
// ---------------------------------------------------------------------------

uint32_t day_of(uint32_t month, uint32_t dom) {  // 2027 and January 2028
  // The number of days before each month in a year of 365 days; the thirteenth entry stands for
  // January 2028. Day 0 is 1 January 2027, so 15 March is 59 + 15 - 1 = 73.
  static constexpr uint32_t start[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  return start[month - 1] + dom - 1;
}

TEST(PeriodReport, LabelsAndDays) {
  struct Case {
    PeriodKind kind;
    uint32_t today;
    uint32_t offset;
    std::string label;
    uint32_t first;
    uint32_t last;
  };
  // Day 0 is a Friday, so the first week has only days 0 to 2 and later weeks start on days 3, 10
  // and so on. The current week or month is given with its full range, even the days still to
  // come. An offset that reaches back before day 0 gives "No data" with both days at 0.
  const std::vector<Case> cases = {
      {PeriodKind::Daily, 0, 0, "Fri 01 Jan 2027", 0, 0},
      {PeriodKind::Daily, 5, 2, "Mon 04 Jan 2027", 3, 3},
      {PeriodKind::Daily, 5, 5, "Fri 01 Jan 2027", 0, 0},
      {PeriodKind::Daily, 5, 6, "No data", 0, 0},
      {PeriodKind::Weekly, 0, 0, "01 Jan 2027 - 03 Jan 2027", 0, 2},
      {PeriodKind::Weekly, 2, 0, "01 Jan 2027 - 03 Jan 2027", 0, 2},
      {PeriodKind::Weekly, 0, 1, "No data", 0, 0},
      {PeriodKind::Weekly, 3, 0, "04 Jan 2027 - 10 Jan 2027", 3, 9},
      {PeriodKind::Weekly, 9, 1, "01 Jan 2027 - 03 Jan 2027", 0, 2},
      {PeriodKind::Weekly, 10, 1, "04 Jan 2027 - 10 Jan 2027", 3, 9},
      {PeriodKind::Weekly, 10, 2, "01 Jan 2027 - 03 Jan 2027", 0, 2},
      {PeriodKind::Weekly, 10, 3, "No data", 0, 0},
      {PeriodKind::Weekly, day_of(12, 30), 0, "27 Dec 2027 - 02 Jan 2028", day_of(12, 27), day_of(12, 27) + 6},
      {PeriodKind::Monthly, 0, 0, "January 2027", 0, 30},
      {PeriodKind::Monthly, 30, 1, "No data", 0, 0},
      {PeriodKind::Monthly, day_of(3, 15), 1, "February 2027", 31, 58},
      {PeriodKind::Monthly, day_of(3, 1), 2, "January 2027", 0, 30},
      {PeriodKind::Monthly, day_of(3, 31), 3, "No data", 0, 0},
      {PeriodKind::Monthly, day_of(12, 31), 0, "December 2027", day_of(12, 1), day_of(12, 31)},
      {PeriodKind::Monthly, 365 + 10, 1, "December 2027", day_of(12, 1), day_of(12, 31)},
      {PeriodKind::Monthly, 365 + 31 + 3, 0, "February 2028", 365 + 31, 365 + 31 + 28},  // leap year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + " today " + std::to_string(c.today) + " offset " + std::to_string(c.offset));
    GameState g = airline(0);
    // The last minute of the day, so a day number that was rounded up instead of down would pick
    // the wrong period.
    g.minute = uint64_t{c.today} * DAY + 1439;
    const PeriodReport r = g.period_report(c.kind, c.offset);
    EXPECT_EQ(r.label, c.label);
    EXPECT_EQ(r.first_day, c.first);
    EXPECT_EQ(r.last_day, c.last);
  }
}

TEST(PeriodReport, HugeOffsetsAreNoData) {
  // Day 800 is far smaller than the offset. Going back that far must not wrap around into a valid
  // day, so the whole report is compared with an empty one.
  GameState g = airline(0, 800);
  for (PeriodKind k : {PeriodKind::Daily, PeriodKind::Weekly, PeriodKind::Monthly}) {
    const PeriodReport r = g.period_report(k, UINT32_MAX);
    PeriodReport empty;
    empty.label = "No data";
    EXPECT_EQ(r, empty);
  }
}

TEST(PeriodReport, SumsTheReportsInsideThePeriod) {
  GameState g = airline(0);
  g.reports.clear();
  auto add = [&](uint32_t day, int64_t tickets, uint64_t pax) {
    DayReport r;
    r.day = day;
    r.cats[0] = tickets;
    r.cats[engine::state::tx_index(TxCategory::Fuel)] = -tickets / 2;
    r.pax = pax;
    r.cargo_kg = pax * 10;
    r.seats = 999;
    r.flights = 2;
    r.on_time = 1;
    r.delayed = 1;
    r.cancelled = 1;
    g.reports.push_back(r);
  };
  // Days 2 and 10 lie just outside the week of days 3 to 9, and days 3 and 9 are its first and
  // last. The sums 200 + 400 and 2 + 4 come out right only if both ends are included and both
  // neighbours left out.
  add(2, 100, 1);  // Sunday of the first week
  add(3, 200, 2);  // the week of Monday 4 January
  add(9, 400, 4);
  add(10, 800, 8);  // next week
  g.minute = 9 * DAY + 100;
  const PeriodReport w = g.period_report(PeriodKind::Weekly, 0);
  EXPECT_EQ(w.cats[0], 600);
  EXPECT_EQ(w.cats[engine::state::tx_index(TxCategory::Fuel)], -300);
  EXPECT_EQ(w.pax, 6u);
  EXPECT_EQ(w.cargo_kg, 60u);
  EXPECT_EQ(w.flights, 4u);
  EXPECT_EQ(w.on_time, 2u);
  EXPECT_EQ(w.delayed, 2u);
  EXPECT_EQ(w.cancelled, 2u);

  // A short category list from a broken save adds what it has.
  g.reports[1].cats.resize(1);
  // Day 3 has lost its fuel entry, so only the -200 of day 9 is left. Its tickets are still there,
  // and the month adds up all four reports to 1,500, including day 10, which lies after the
  // current day.
  EXPECT_EQ(g.period_report(PeriodKind::Weekly, 0).cats[engine::state::tx_index(TxCategory::Fuel)], -200);
  EXPECT_EQ(g.period_report(PeriodKind::Monthly, 0).cats[0], 1'500);
}

TEST(PeriodReport, DerivedFigures) {
  PeriodReport r;
  EXPECT_EQ(r.operating_margin(), 0.0);  // no revenue
  r.cats[0] = 8'000;
  r.cats[3] = 2'000;
  r.cats[engine::state::tx_index(TxCategory::Fuel)] = -6'000;
  r.cats[engine::state::tx_index(TxCategory::LoanInterest)] = -500;
  r.cats[engine::state::tx_index(TxCategory::AircraftPurchase)] = -100'000;
  r.cats[engine::state::tx_index(TxCategory::LoanProceeds)] = 50'000;
  // Revenue is 8,000 + 2,000 and the expenses are fuel and interest, shown as a positive number.
  // The profit of 3,500 on 10,000 is a margin of 0.35. Cash flow takes in every category: 3,500 -
  // 100,000 + 50,000 = -46,500.
  EXPECT_EQ(r.revenue(), 10'000);
  EXPECT_EQ(r.operating_expenses(), 6'500);
  EXPECT_EQ(r.operating_profit(), 3'500);
  EXPECT_DOUBLE_EQ(r.operating_margin(), 0.35);
  EXPECT_EQ(r.cash_flow(), -46'500);

  PeriodReport loss;
  loss.cats[engine::state::tx_index(TxCategory::Salaries)] = -1'000;
  // Without revenue there is nothing to divide by, so the margin is 0 even when there is a loss.
  EXPECT_EQ(loss.operating_margin(), 0.0);
  EXPECT_EQ(loss.operating_expenses(), 1'000);
}

TEST(PeriodReport, CashFlowIsTheChangeOfCashOverThePeriod) {
  GameState g = airline(5'000'000);
  g.staff.groups[0].count = 4;
  g.loans = {loan(1, 900'000, 0.05, 90, 10'500, 0)};
  add_leased(g, "AT76", 4'000, 360'000);
  int64_t cash_before_week = 0;
  for (uint32_t day = 0; day < 12; ++day) {
    // Read before anything is booked on day 3, so it is the closing cash of day 2, the last day
    // before the week.
    if (day == 3) cash_before_week = g.cash;
    g.minute = uint64_t{day} * DAY + 600;
    // The amount differs from day to day, so a week that is off by a day would give a different
    // sum.
    g.post(TxCategory::TicketRevenue, 30'000 + day, "tickets");
    close_day(g, day);
  }
  // The loop ran on to day 11, so the clock is set back into the week. The reports of days 10 and
  // 11 exist and have to stay out of the sum.
  g.minute = 9 * DAY + 1000;  // within the week of 4 to 10 January
  // The sum over all categories, with salaries, insurance, lease, interest and repayment among
  // them, must equal the difference between two cash balances. A booking that changed cash but
  // missed the day report would break this.
  EXPECT_EQ(g.period_report(PeriodKind::Weekly, 0).cash_flow(), report_of(g, 9)->cash_end - cash_before_week);
}

}  // namespace
