// The finance screen's pure parts as tables: the launch word and the first
// visit, the overview's history and figures, the treasury series and change
// chips, the period probe, the expense breakdown and chips, and the loan
// console's amounts, quote cache and texts.
#include "ui/screens/finance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/shell/ui_state.hpp"

namespace fin = ui::finance;
namespace theme = ui::theme;
using engine::finance::PeriodKind;
using engine::finance::PeriodReport;
using engine::state::DayReport;
using engine::state::GameState;
using engine::state::Loan;
using engine::state::TxCategory;
using fin::Tab;

namespace {

// Minutes in a day. Multiplying a day number by it gives that day's first minute.
constexpr uint64_t DAY = 1440;

// Income is passed as a positive amount and a cost as a negative one, the sign in which categories
// are booked. Categories without a parameter keep their defaults.
DayReport day_report(uint32_t day, int64_t cash_end, double share_price, int64_t ticket = 0, int64_t fuel = 0) {
  DayReport r;
  r.day = day;
  r.cash_end = cash_end;
  r.share_price = share_price;
  r.cats[engine::state::tx_index(TxCategory::TicketRevenue)] = ticket;
  r.cats[engine::state::tx_index(TxCategory::Fuel)] = fuel;
  return r;
}

GameState game_on_day(uint32_t today) {
  GameState g;
  // Ten hours into the day, so `today` is in progress and its own report does not count as
  // completed.
  g.minute = uint64_t{today} * DAY + 600;
  return g;
}

// Reputation and difficulty are fixed because the bank's rate depends on them; the 9 % expected in
// the quote test rests on these two values.
GameState normal_game() {
  GameState::NewGameConfig c;
  c.name = "Finance Test Air";
  c.code = "FTA";
  c.home_airport = 0;
  GameState g = GameState::new_game(c);
  g.airline.reputation = 50.0;
  g.airline.difficulty = engine::state::Difficulty::Normal;
  return g;
}

}  // namespace

// ---- the frame ----

TEST(FinanceFrame, LaunchWordsAreWholeLowerCasedWords) {
  // Case is ignored, but the word is neither trimmed nor matched by its beginning: " loans" and
  // "ledgers" both fall back to the Overview, as does the empty word.
  struct Case {
    std::string word;
    Tab tab;
  };
  const std::vector<Case> cases = {
      {"LOANS", Tab::Loans},       {"loan", Tab::Loans},       {"Statement", Tab::Reports},
      {"reports", Tab::Reports},   {"ledger", Tab::Ledger},    {"ledgers", Tab::Overview},
      {"", Tab::Overview},         {" loans", Tab::Overview},  {"overview", Tab::Overview},
      {"LEDGER", Tab::Ledger},
  };
  for (const Case& c : cases) EXPECT_EQ(fin::tab_for_word(c.word), c.tab) << c.word;
}

TEST(FinanceFrame, FirstVisitTakesTheWordOnceAndSetsTheOffset) {
  ui::FinanceUi f;
  std::optional<std::string> request = "ledger";
  // Minute 3 * DAY + 10 is early on day 3, so a completed day exists and the offset becomes 1. The
  // request is emptied as it is taken, which keeps it from being applied twice.
  fin::start_visit(f, 3 * DAY + 10, request);
  EXPECT_EQ(f.tab, Tab::Ledger);
  EXPECT_FALSE(request.has_value());
  EXPECT_EQ(f.period_offset, 1u);  // the last completed day
  // Later frames leave the word and the offset alone.
  request = "loans";
  f.period_offset = 4;
  // A second call on the same FinanceUi must change nothing, or a player who has stepped back to
  // offset 4 would be thrown out of that period.
  fin::start_visit(f, 9 * DAY, request);
  EXPECT_EQ(f.tab, Tab::Ledger);
  EXPECT_EQ(request, "loans");
  EXPECT_EQ(f.period_offset, 4u);

  // A fresh FinanceUi is needed here, since the first one has already had its visit.
  ui::FinanceUi fresh;
  std::optional<std::string> none;
  fin::start_visit(fresh, 600, none);  // day 0: the day in progress
  EXPECT_EQ(fresh.period_offset, 0u);
  EXPECT_EQ(fresh.tab, Tab::Overview);
}

TEST(FinanceFrame, ForgettingAGameRearmsTheOffsetOnlyAndDropsItsIds) {
  ui::FinanceUi f;
  std::optional<std::string> request = "reports";
  fin::start_visit(f, 5 * DAY, request);
  // From here the state is filled with two sorts of values: the player's choices, which have to
  // survive, and data tied to one particular game, which must not.
  f.period = PeriodKind::Weekly;
  f.period_offset = 3;
  f.pending_repay = 12;
  f.loan_term = 365;
  f.quote_cache = {fin::QuoteInputs{1, 2, 3, 4, 5}, fin::Quote{10, 0.09}};
  f.ledger.search = "fuel";
  f.ledger.rows = {3, 2};
  f.ledger.refresh_key = ui::finance_board::RefreshKey{};
  // The pending id and the ledger rows refer to the old game's loans and entries. Kept, they could
  // point at another loan or past the end of a shorter ledger. The search text, the loan term and
  // the period kind mean the same in any game and stay.
  f.forget_game();
  EXPECT_FALSE(f.pending_repay.has_value());
  EXPECT_FALSE(f.quote_cache.inputs.has_value());
  EXPECT_TRUE(f.ledger.rows.empty());
  EXPECT_FALSE(f.ledger.refresh_key.has_value());
  EXPECT_EQ(f.ledger.search, "fuel");
  EXPECT_EQ(f.loan_term, 365u);
  // The new game on day 0 starts on the period in progress; the word is not read again.
  request = "loans";
  // Minute 600 is day 0, so the offset goes from 3 to 0. The tab stays on Reports and the new
  // request is left unread.
  fin::start_visit(f, 600, request);
  EXPECT_EQ(f.period_offset, 0u);
  EXPECT_EQ(f.tab, Tab::Reports);
  EXPECT_EQ(f.period, PeriodKind::Weekly);
  EXPECT_EQ(request, "loans");
}

TEST(FinanceFrame, TabsFitBesideTheTitleOrTakeTheirOwnRow) {
  struct Case {
    float room;
    fin::TabFit fit;
  };
  // Segments of 130 with icons, 110 captions alone (84 of caption).
  const std::vector<Case> cases = {
      {524.0f, {true, 0.0f, false}},    // 4 x 130 + 4
      {523.0f, {false, 0.0f, false}},   // captions alone
      {444.0f, {false, 0.0f, false}},   // 4 x 110 + 4
      {440.0f, {false, 109.0f, false}}, // narrowed
      {388.0f, {false, 96.0f, false}},  // 84 + 12: the narrowest
      {387.0f, {false, 0.0f, true}},    // under the header
      {0.0f, {false, 0.0f, true}},
  };
  // The two widths passed are for a segment with its icon and for one with its caption alone. The
  // layouts are tried from the roomiest down: at 440 the four segments share 440 - 4 = 436, or 109
  // each, and below 96 each they move to a row of their own.
  for (const Case& c : cases) EXPECT_EQ(fin::tab_fit(c.room, 130.0f, 110.0f), c.fit) << c.room;
}

// The reports column takes 58 % of the width, but leaves at least 280 for its neighbour. The loans
// column fits three rules: 47 % at 1000 gives 470; at 800 that would be 376, so the floor of 380
// holds; and at 612 leaving 300 for the neighbour gives 312, even below the floor.
TEST(FinanceFrame, ColumnWidths) {
  EXPECT_FLOAT_EQ(fin::reports_left_width(1000.0f), 580.0f);
  EXPECT_FLOAT_EQ(fin::reports_left_width(612.0f), 332.0f);  // w - 280 wins
  EXPECT_FLOAT_EQ(fin::loans_left_width(1000.0f), 470.0f);
  EXPECT_FLOAT_EQ(fin::loans_left_width(612.0f), 312.0f);
  EXPECT_FLOAT_EQ(fin::loans_left_width(800.0f), 380.0f);
  EXPECT_EQ(fin::repay_body(1'234'567), "Pay off the remaining balance of R 1,234,567 now? There is no penalty.");
}

// ---- the overview ----

TEST(FinanceOverview, HistorySkipsDaysBeforeTheGameAndNeverToday) {
  GameState g = game_on_day(0);
  // Today's report exists and holds money, yet the history stays empty because the day is not
  // over.
  g.reports.push_back(day_report(0, 0, 0.0, 500, -100));
  EXPECT_TRUE(fin::history(g).labels.empty());  // day 0: nothing completed

  g = game_on_day(3);
  // Four reports for days 0 to 3 with today being day 3: the last one, with 4,000 of revenue, must
  // be missing. Expenses come out as positive numbers, and the profit of day 0 is 1,000 - 200 =
  // 800.
  for (uint32_t d = 0; d <= 3; ++d) g.reports.push_back(day_report(d, 0, 0.0, 1'000 * (d + 1), -200));
  const fin::History h = fin::history(g);
  ASSERT_EQ(h.labels.size(), 3u);
  EXPECT_EQ(h.labels.front(), "Fri 01 Jan 2027");
  EXPECT_EQ(h.revenue, (std::vector<double>{1'000, 2'000, 3'000}));
  EXPECT_EQ(h.expenses, (std::vector<double>{200, 200, 200}));
  EXPECT_EQ(h.profit, (std::vector<double>{800, 1'800, 2'800}));

  // No reports are added for this game, yet 30 labels come back: the history goes by days, and a
  // day without a report still has its place.
  g = game_on_day(100);
  EXPECT_EQ(fin::history(g).labels.size(), 30u);
}

TEST(FinanceOverview, MarginPeriodWordsAndChartSizes) {
  PeriodReport r;
  // A cost with no revenue would mean dividing by zero, so the margin is defined as 0 there.
  r.cats[4] = -500;
  EXPECT_EQ(fin::margin_percent(r), 0.0);  // costs without revenue
  r.cats[0] = 1'000;
  EXPECT_DOUBLE_EQ(fin::margin_percent(r), 50.0);
  // Costs above revenue give a negative margin: (1,000 - 1,500) / 1,000 is -50 %.
  r.cats[4] = -1'500;
  EXPECT_DOUBLE_EQ(fin::margin_percent(r), -50.0);
  EXPECT_EQ(fin::period_word(PeriodKind::Daily), "Day");
  EXPECT_EQ(fin::period_word(PeriodKind::Weekly), "Week");
  EXPECT_EQ(fin::period_word(PeriodKind::Monthly), "Month");
  // The height is held between 190 and 330. In between, 300 gives 240, which is four fifths of the
  // argument.
  EXPECT_FLOAT_EQ(fin::chart_height(100.0f), 190.0f);
  EXPECT_FLOAT_EQ(fin::chart_height(300.0f), 240.0f);
  EXPECT_FLOAT_EQ(fin::chart_height(900.0f), 330.0f);
}

// ---- the treasury hero ----

TEST(FinanceHero, SeriesOnDayZeroHoldOnlyNow) {
  GameState g = normal_game();
  g.minute = 600;
  // The report's cash of 1 and price of 2.0 are recognisable values that must not turn up in
  // either series.
  g.reports.push_back(day_report(0, 1, 2.0));  // today's: not completed
  const std::vector<double> cash = fin::cash_series(g);
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_EQ(cash.back(), double(g.cash));
  const std::vector<double> share = fin::share_series(g);
  ASSERT_EQ(share.size(), 1u);
  // The share price now is the valuation divided by ten million.
  EXPECT_DOUBLE_EQ(share.back(), double(g.valuation()) / 10'000'000.0);
  // A change needs an earlier value to compare with; with the present one alone there is no chip
  // at all, rather than a chip showing zero.
  EXPECT_FALSE(fin::cash_delta(g.cash, cash).has_value());
  EXPECT_FALSE(fin::share_delta(share.back(), share).has_value());
}

TEST(FinanceHero, SeriesKeepThirtyCompletedDaysAndSkipZeroSharePrices) {
  GameState g = normal_game();
  // Reports the new game may have brought along are removed, so the series hold nothing but the
  // values set below.
  g.reports.clear();
  g.minute = 45 * DAY + 100;
  // The day can be read back from each value: cash is 1,000 + day and the price is 10 + day. Each
  // fifth day has a price of 0, meaning no price.
  for (uint32_t d = 0; d <= 45; ++d) g.reports.push_back(day_report(d, 1'000 + d, d % 5 == 0 ? 0.0 : 10.0 + d));
  const std::vector<double> cash = fin::cash_series(g);
  // Thirty completed days and the present value at the end.
  ASSERT_EQ(cash.size(), 31u);
  EXPECT_EQ(cash.front(), 1'015.0);  // days 15 .. 44
  EXPECT_EQ(cash[29], 1'044.0);
  EXPECT_EQ(cash.back(), double(g.cash));
  const std::vector<double> share = fin::share_series(g);
  ASSERT_EQ(share.size(), 31u);
  // Days 44 back to 8 without the multiples of 5: 30 of them, oldest first.
  EXPECT_EQ(share.front(), 18.0);
  // 54 is the price of day 44, the last completed day. Skipped days are made up for by going
  // further back, so the share series may begin on an earlier day than the cash series.
  EXPECT_EQ(share[29], 54.0);
  // The last element is left out of the check because it is today's price, not one from the
  // reports.
  for (std::size_t i = 0; i + 1 < share.size(); ++i) EXPECT_GT(share[i], 0.0);
}

TEST(FinanceHero, CashChipTexts) {
  // The first flag tells a rise and the second an unchanged value. The text carries the size of
  // the change without a sign, so the flags alone tell a fall from a rise.
  struct Case {
    int64_t cash;
    double prev;
    fin::Delta delta;
  };
  const std::vector<Case> cases = {
      {1'500, 1'000.0, {"R 500 vs day start", true, false}},
      {1'000, 1'500.0, {"R 500 vs day start", false, false}},       // a fall: no minus
      {1'000, 1'000.0, {"R 0 vs day start", false, true}},          // unchanged: flat
      {1'000, 999.6, {"R 0 vs day start", false, true}},            // the close is made whole first
      {25'000, std::nan(""), {"R 25.0K vs day start", true, false}},  // NaN counts as 0
      {std::numeric_limits<int64_t>::min(), 1.0, {"R 9223372036.85B vs day start", false, false}},  // held, no minus
  };
  for (const Case& c : cases) {
    // The series ends with the present value, so the comparison is with the element before it.
    const std::vector<double> s = {c.prev, double(c.cash)};
    EXPECT_EQ(fin::cash_delta(c.cash, s), c.delta) << c.cash;
  }
}

TEST(FinanceHero, ShareChipTexts) {
  // The two flags are independent: from 10 to 10.0004 is a rise of 0.004 %, which prints as 0.00%
  // and is flat, yet still counts as up. An earlier price of 0 gives no percentage and is shown as
  // flat instead of dividing by zero.
  struct Case {
    double now, prev;
    fin::Delta delta;
  };
  const std::vector<Case> cases = {
      {11.0, 10.0, {"10.00%", true, false}},
      {9.0, 10.0, {"10.00%", false, false}},         // a fall: red, no minus
      {10.0004, 10.0, {"0.00%", true, true}},        // under 0.005 %: flat
      {10.0, 0.0, {"0.00%", false, true}},           // no earlier price
      {10.0, 10.0, {"0.00%", false, true}},
  };
  for (const Case& c : cases) {
    const std::vector<double> s = {c.prev, c.now};
    EXPECT_EQ(fin::share_delta(c.now, s), c.delta) << c.now << " " << c.prev;
  }
}

// ---- the period bar and the reports ----

TEST(FinancePeriod, ProbeFollowsTheKindChange) {
  // A probe is the offset to show and the next older one. While the kind stays the same the offset
  // is kept; when the two kinds differ it starts again at 0, so 4 becomes 0 and 1.
  EXPECT_EQ(fin::period_probe(PeriodKind::Daily, PeriodKind::Daily, 0), (fin::Probe{0, 1}));
  EXPECT_EQ(fin::period_probe(PeriodKind::Daily, PeriodKind::Daily, 4), (fin::Probe{4, 5}));
  EXPECT_EQ(fin::period_probe(PeriodKind::Weekly, PeriodKind::Daily, 4), (fin::Probe{0, 1}));
  // One more than the largest offset does not fit in 32 bits, so this edge needs its own case; the
  // offset itself must come through unchanged.
  EXPECT_EQ(fin::period_probe(PeriodKind::Daily, PeriodKind::Daily, UINT32_MAX).offset, UINT32_MAX);
}

TEST(FinanceReports, ExpenseItemsLeaveOutRefundsAndKeepCategoryOrderOnTies) {
  PeriodReport r;
  r.cats[engine::state::tx_index(TxCategory::Fuel)] = -500;
  r.cats[engine::state::tx_index(TxCategory::Maintenance)] = -900;
  // The same amount as Fuel, to force a tie. Sorting by size alone could put the two in either
  // order, so the category order has to decide.
  r.cats[engine::state::tx_index(TxCategory::Salaries)] = -500;
  r.cats[engine::state::tx_index(TxCategory::Insurance)] = 300;        // a refund
  r.cats[engine::state::tx_index(TxCategory::AircraftPurchase)] = -9;  // capital: not an expense here
  r.cats[engine::state::tx_index(TxCategory::LoanInterest)] = -100;
  const std::vector<fin::ExpenseItem> items = fin::expense_items(r);
  // Largest first, with the amounts turned positive. Insurance is absent because its total is
  // income, and the aircraft purchase although it is negative.
  const std::vector<fin::ExpenseItem> want = {
      {"Maintenance", 900.0, ui::tk::Color32::from_rgb(255, 138, 31)},
      {"Fuel", 500.0, ui::tk::Color32::from_rgb(79, 195, 247)},
      {"Salaries", 500.0, ui::tk::Color32::from_rgb(245, 192, 74)},
      {"Loan interest", 100.0, ui::tk::Color32::from_rgb(245, 192, 74)},
  };
  EXPECT_EQ(items, want);
  EXPECT_TRUE(fin::expense_items(PeriodReport{}).empty());
}

// The frame's record holds what the period bar and the tab draw: the report
// of the period shown, whether an older one has data, and the last 30 days
// only where the Overview draws them.
TEST(FinanceFrame, HoldsTheShownPeriodItsOlderNeighbourAndTheOverviewsDays) {
  GameState g;
  g.minute = 10 * engine::time::MINUTES_PER_DAY + 600;  // day 10
  for (uint32_t day = 0; day < 10; ++day) {
    DayReport r;
    r.day = day;
    // Each day earns a different amount, so a report taken at the wrong offset shows up: offset 1
    // on day 10 is day 9, with 1,009.
    r.cats[engine::state::tx_index(TxCategory::TicketRevenue)] = 1000 + day;
    g.reports.push_back(r);
  }
  struct Case {
    Tab tab;
    PeriodKind kind;
    uint32_t offset;
    bool older;
    bool days;
  };
  // On day 10 the offset 10 is day 0, which has nothing older. Offset 1 still has days before it,
  // and so does the week in progress.
  for (const Case& c : {Case{Tab::Overview, PeriodKind::Daily, 1, true, true},
                        Case{Tab::Reports, PeriodKind::Daily, 1, true, false},
                        Case{Tab::Reports, PeriodKind::Daily, 10, false, false},
                        Case{Tab::Overview, PeriodKind::Weekly, 0, true, true}}) {
    ui::FinanceUi ui;
    ui.tab = c.tab;
    ui.period = c.kind;
    ui.period_offset = c.offset;
    const fin::Frame f = fin::frame(g, ui);
    // The frame has to hold the same report the engine gives for this kind and offset.
    const PeriodReport want = g.period_report(c.kind, c.offset);
    EXPECT_EQ(f.report.label, want.label) << c.offset;
    EXPECT_EQ(f.report.revenue(), want.revenue()) << c.offset;
    EXPECT_EQ(f.older, c.older) << c.offset;
    // On a tab other than the Overview the history stays empty, which saves building 30 days of
    // figures that are not drawn.
    EXPECT_EQ(f.history.labels.size(), c.days ? fin::history(g).labels.size() : 0u) << c.offset;
  }
}

TEST(FinanceReports, ChipsGroupVolumesButNotPunctuality) {
  PeriodReport r;
  r.flights = 12'345;
  r.pax = 1'234'567;
  r.cargo_kg = 9'000;
  r.on_time = 1'234;
  r.delayed = 2'001;
  r.cancelled = 7;
  // The order of the six chips is fixed, and the checks below go by position.
  const std::array<fin::OpsChip, 6> chips = fin::ops_chips(r);
  EXPECT_EQ(chips[0].text, "12,345 flights");
  EXPECT_EQ(chips[1].text, "1,234,567 passengers");
  EXPECT_EQ(chips[2].text, "9,000 kg cargo");
  EXPECT_EQ(chips[3].text, "1234 on time");
  EXPECT_EQ(chips[4].text, "2001 delayed");
  EXPECT_EQ(chips[5].text, "7 cancelled");
  EXPECT_EQ(chips[3].colour, theme::POSITIVE_GREEN);
  EXPECT_EQ(chips[4].colour, theme::GOLD);
  EXPECT_EQ(chips[5].colour, theme::NEGATIVE_RED);
}

// ---- the loans ----

TEST(FinanceLoans, AmountRulesAtTheCreditEdges) {
  // An amount of 0, a negative one or NaN counts as not chosen and is replaced by a quarter of the
  // credit, at least 10,000. A chosen amount is kept unless it exceeds the credit, which then
  // takes its place.
  struct Case {
    double amount;
    int64_t credit;
    double shown;
  };
  const std::vector<Case> cases = {
      {0.0, 30'000, 10'000.0},         // a quarter is 7,500: raised to the minimum
      {0.0, 1'000'000, 250'000.0},
      {-5.0, 1'000'000, 250'000.0},
      {0.0, 10'000, 10'000.0},
      {600'000.0, 500'000, 500'000.0},  // a smaller credit pulls it down
      {std::nan(""), 1'000'000, 250'000.0},
  };
  for (const Case& c : cases) EXPECT_EQ(fin::console_amount(c.amount, c.credit), c.shown) << c.amount;
}

TEST(FinanceLoans, SliderSnapsAndShareButtons) {
  // 1,235,000 is not a whole step of 10,000, so plain rounding would either miss the full credit
  // or exceed it. The end of the track is therefore an exception.
  EXPECT_EQ(fin::snapped_amount(1'235'000.0, 1'235'000), 1'235'000.0);  // the far end: exactly the credit
  EXPECT_EQ(fin::snapped_amount(254'999.0, 1'235'000), 250'000.0);
  // Halfway between two steps rounds up: 25.5 steps become 26. The line above, at 25.4999 steps,
  // falls to 25.
  EXPECT_EQ(fin::snapped_amount(255'000.0, 1'235'000), 260'000.0);
  EXPECT_EQ(fin::snapped_amount(2'000.0, 1'235'000), 10'000.0);  // at least one step
  EXPECT_EQ(fin::share_amount(1.0, 1'234'567), 1'230'000.0);     // "Max" floors
  // A quarter of 35,000 is 8,750, which is less than one step.
  EXPECT_EQ(fin::share_amount(0.25, 35'000), 10'000.0);          // floor 0, raised to a step
  EXPECT_EQ(fin::share_amount(0.5, 1'000'000), 500'000.0);
  EXPECT_EQ(fin::share_amount(1.0, 10'000), 10'000.0);
  EXPECT_EQ(fin::term_label(1095), "1095 days");
}

TEST(FinanceLoans, QuoteCacheAsksOncePerInputSet) {
  GameState g = normal_game();
  ui::FinanceUi f;
  const std::optional<fin::Quote> q = fin::quote(g, f, 1'000'000, 90);
  ASSERT_TRUE(q.has_value());
  // The rate follows from the reputation and difficulty set in normal_game.
  EXPECT_EQ(q->daily_payment, 11'236);
  EXPECT_DOUBLE_EQ(q->annual_rate, 0.09);
  // A hit answers from the cache even when the bank would now answer otherwise.
  f.quote_cache.result = fin::Quote{1, 0.5};
  EXPECT_EQ(fin::quote(g, f, 1'000'000, 90), (fin::Quote{1, 0.5}));
  // Each input misses: amount, term, cash, loans, minute.
  EXPECT_EQ(fin::quote(g, f, 1'000'000, 180)->annual_rate, 0.09);
  // The miss has just overwritten the planted result, so it is planted again before each further
  // input is changed.
  f.quote_cache.result = fin::Quote{1, 0.5};
  g.minute += 1;
  EXPECT_EQ(fin::quote(g, f, 1'000'000, 180)->annual_rate, 0.09);
  f.quote_cache.result = fin::Quote{1, 0.5};
  g.cash += 1;
  EXPECT_EQ(fin::quote(g, f, 1'000'000, 180)->annual_rate, 0.09);
  f.quote_cache.result = fin::Quote{1, 0.5};
  // An empty loan is enough, as the test is about the key noticing a change in the loans.
  g.loans.push_back(Loan{});
  EXPECT_EQ(fin::quote(g, f, 1'000'000, 180)->annual_rate, 0.09);
  // Nothing to borrow, or more than the credit: no quote, cached too.
  EXPECT_FALSE(fin::quote(g, f, 0, 90).has_value());
  // A refusal is stored like an answer; otherwise an amount that cannot be borrowed would go to
  // the bank again at each call.
  EXPECT_TRUE(f.quote_cache.inputs.has_value());
  EXPECT_FALSE(fin::quote(g, f, g.credit_limit() + 1, 90).has_value());
  // The amount is far below the million quoted above, so it is the term of 91 days that is
  // refused.
  EXPECT_FALSE(fin::quote(g, f, 10'000, 91).has_value());
}

TEST(FinanceLoans, PreviewTexts) {
  // The total is 11,236 * 90 = 1,011,240, and what exceeds the principal is the interest, 11,240.
  // In the second preview 100 * 30 = 3,000 is less than the 3,100 borrowed, and the interest is
  // held at 0 instead of going negative.
  const fin::PreviewTexts t = fin::preview_texts({11'236, 0.09}, 90, 1'000'000);
  EXPECT_EQ(t.per_day, "R 11,236 / day");
  EXPECT_EQ(t.detail, "90 days · total ≈ R 1.01M · interest ≈ R 11.2K");
  EXPECT_EQ(t.apr, "9.0% APR");
  // Interest below 1 shows as R 0.
  EXPECT_EQ(fin::preview_texts({100, 0.03}, 30, 3'100).detail, "30 days · total ≈ R 3,000 · interest ≈ R 0");
}

TEST(FinanceLoans, CardFigures) {
  // A loan of 1,000,000 with 750,000 still owed, over 90 days of which 30 are paid. That leaves 60
  // days and a quarter repaid. It was taken on day 72, and with day 0 on 1 January that is 14
  // March.
  Loan l{4, 1'000'000, 750'000, 0.09, 90, 11'236, 72, 30};
  EXPECT_EQ(fin::days_left(l), 60u);
  EXPECT_DOUBLE_EQ(fin::repaid_fraction(l), 0.25);
  EXPECT_EQ(fin::loan_line(l), "9.0% APR · taken 14 Mar 2027");
  EXPECT_EQ(fin::repaid_line(l), "25% repaid of R 1.00M");
  // More days paid than the term has: an unsigned 90 - 95 would wrap round to a huge number, so
  // the result is held at 0.
  l.days_paid = 95;
  EXPECT_EQ(fin::days_left(l), 0u);  // never below 0
  // Without a principal the fraction would divide by zero; such a loan counts as fully repaid.
  const Loan zero{5, 0, 0, 0.09, 30, 0, 0, 0};
  EXPECT_DOUBLE_EQ(fin::repaid_fraction(zero), 1.0);
  EXPECT_EQ(fin::repaid_line(zero), "100% repaid of R 0");
  const Loan over{6, 1'000, 5'000, 0.09, 30, 0, 0, 0};  // a balance above the principal: 0 %
  EXPECT_DOUBLE_EQ(fin::repaid_fraction(over), 0.0);
}
