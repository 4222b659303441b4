/*
 * Posts transactions to a fresh GameState and checks that everything a posting touches moves
 * together: the cash, the list of entries, the sums of archived entries and the report of the
 * current day. The rule behind most ledger tests is that ledger_balance() equals cash, also after
 * old entries have been folded into the archive. The clock, minute, is set by hand where days
 * matter, with 1440 minutes to a day. The last tests cover the check for enough cash, which
 * changes nothing, and the table of categories.
 */
#include "engine/state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <numeric>

using namespace engine::state;

namespace {

// The start value is int64_t{0} because std::accumulate adds in the type of its start value; a
// plain 0 would add in int and could overflow.
int64_t sum(const std::vector<int64_t>& v) { return std::accumulate(v.begin(), v.end(), int64_t{0}); }

}  // namespace

TEST(LedgerPost, MovesCashAndTodaysReport) {
  GameState g;
  g.post(TxCategory::TicketRevenue, 100, "Flight HV100 tickets", 3u, 8u);
  g.post(TxCategory::Fuel, -30, "Flight HV100 fuel", 3u, 8u);

  EXPECT_EQ(g.cash, 70);
  ASSERT_EQ(g.ledger.entries.size(), 2u);
  // Ids start at 1, and 360 is the minute at which a new GameState stands, since the test has not
  // moved the clock. That minute belongs to day 0, where the report is expected.
  EXPECT_EQ(g.ledger.entries[0], (Transaction{1, 360, TxCategory::TicketRevenue, 100, "Flight HV100 tickets", 3u, 8u}));
  EXPECT_EQ(g.ledger.entries[1].id, 2u);
  EXPECT_EQ(g.ledger.next_id, 3u);
  ASSERT_EQ(g.reports.size(), 1u);
  EXPECT_EQ(g.reports[0].day, 0u);
  EXPECT_EQ(g.reports[0].cats[tx_index(TxCategory::TicketRevenue)], 100);
  EXPECT_EQ(g.reports[0].cats[tx_index(TxCategory::Fuel)], -30);
  EXPECT_EQ(sum(g.reports[0].cats), 70);
  EXPECT_EQ(g.ledger_balance(), g.cash);
  EXPECT_EQ(g.next_id, 1u);  // transactions have their own counter
}

TEST(LedgerPost, FixedTextsCarryNoIdsAndZeroIsAccepted) {
  GameState g;
  g.post(TxCategory::InitialCapital, 300'000'000, "Initial capital");
  // A posting of zero with an empty text is still recorded as an entry and takes an id; it is not
  // dropped for having no effect on cash.
  g.post(TxCategory::OtherIncome, 0, "");
  ASSERT_EQ(g.ledger.entries.size(), 2u);
  for (const Transaction& t : g.ledger.entries) {
    EXPECT_FALSE(t.aircraft.has_value());
    EXPECT_FALSE(t.route.has_value());
  }
  EXPECT_EQ(g.ledger.entries[0].id, 1u);
  EXPECT_EQ(g.cash, 300'000'000);
}

// The day is the minute divided by 1440, rounded down: 1439 is still day 0, 1440 is day 1 and
// 28,800 is day 20. Days without a posting get no report, and the two postings on day 1 share one,
// hence the -2.
TEST(LedgerPost, DayBoundary) {
  struct Case { uint64_t minute; uint32_t day; };
  GameState g;
  for (Case c : {Case{1439, 0}, Case{1440, 1}, Case{2879, 1}, Case{2880 * 10, 20}}) {
    g.minute = c.minute;
    g.post(TxCategory::Fuel, -1, "x");
    EXPECT_EQ(g.reports.back().day, c.day) << c.minute;
    EXPECT_EQ(g.ledger.entries.back().time, c.minute);
  }
  EXPECT_EQ(g.reports.size(), 3u);  // days 0, 1, 20
  EXPECT_EQ(g.reports[1].cats[tx_index(TxCategory::Fuel)], -2);
}

// Nothing is folded at 25,000 entries. Posting number 25,001 moves the oldest 5,000 into sums by
// category, which leaves 20,001 entries starting at id 5,001.
TEST(LedgerCompaction, FoldsOldestFiveThousandPastTwentyFiveThousand) {
  GameState g;
  std::array<int64_t, TX_CATEGORY_COUNT> want_archived{};
  constexpr std::size_t kPosts = 25'001;
  for (std::size_t i = 0; i < kPosts; ++i) {
    auto cat = static_cast<TxCategory>(i % TX_CATEGORY_COUNT);
    // Signs and sizes are mixed, for example -3 for i = 3 and 9 for i = 4, so that an entry folded
    // into the wrong category would show in the sums.
    int64_t amount = (i % 3 == 0) ? -static_cast<int64_t>(i) : static_cast<int64_t>(2 * i + 1);
    if (i < 5000) want_archived[tx_index(cat)] += amount;
    g.minute = 360 + i;  // spread over several days
    g.post(cat, amount, "posting");
    if (i + 1 == 25'000) {
      EXPECT_EQ(g.ledger.entries.size(), 25'000u);
      EXPECT_EQ(g.ledger.archived_count, 0u);
    }
  }
  EXPECT_EQ(g.ledger.entries.size(), 20'001u);
  EXPECT_EQ(g.ledger.archived_count, 5'000u);
  EXPECT_EQ(g.ledger.entries.front().id, 5'001u);
  EXPECT_EQ(g.ledger.entries.back().id, 25'001u);
  for (std::size_t c = 0; c < TX_CATEGORY_COUNT; ++c) EXPECT_EQ(g.ledger.archived[c], want_archived[c]) << c;
  EXPECT_EQ(g.ledger_balance(), g.cash);

  // Full ledgers oscillate between 20,001 and 25,000 entries.
  for (int i = 0; i < 4'999; ++i) g.post(TxCategory::Fuel, -1, "more");
  EXPECT_EQ(g.ledger.entries.size(), 25'000u);
  // The list is back at 25,000, so this one posting sets off a second fold. The archive must add
  // to its earlier sums and count and not replace them.
  g.post(TxCategory::Fuel, -1, "more");
  EXPECT_EQ(g.ledger.entries.size(), 20'001u);
  EXPECT_EQ(g.ledger.archived_count, 10'000u);
  EXPECT_EQ(g.ledger_balance(), g.cash);
}

TEST(LedgerCompaction, ExtendsShortSummaryAndHandlesSmallLedgers) {
  GameState g;
  g.post(TxCategory::LoanRepayment, -7, "a");
  g.post(TxCategory::TicketRevenue, 5, "b");
  g.ledger.archived.clear();  // as a broken save would have it
  // Called directly, compaction has no threshold: with fewer than 5,000 entries it folds all there
  // are. The cleared list of sums must first grow to one place for each category, or adding at
  // index 25 would run past its end.
  g.compact_ledger();
  EXPECT_TRUE(g.ledger.entries.empty());
  EXPECT_EQ(g.ledger.archived.size(), TX_CATEGORY_COUNT);
  EXPECT_EQ(g.ledger.archived[25], -7);
  EXPECT_EQ(g.ledger.archived[0], 5);
  EXPECT_EQ(g.ledger.archived_count, 2u);
  // No entries remain, so the balance comes from the archive alone: -7 + 5 = -2.
  EXPECT_EQ(g.ledger_balance(), g.cash);
}

TEST(LedgerPost, ShortReportCategoryListIsExtended) {
  GameState g;
  DayReport broken;
  broken.day = 0;
  broken.cats.resize(3);
  g.reports.push_back(broken);
  // The clock stands in day 0, so the posting lands in the short report pushed above. Its category
  // has index 25 and needs a place beyond the three present.
  g.post(TxCategory::LoanRepayment, -50, "repay");
  ASSERT_EQ(g.reports.back().cats.size(), TX_CATEGORY_COUNT);
  EXPECT_EQ(g.reports.back().cats[25], -50);
}

// No particular result is required once a sum leaves the range of int64_t; what counts is that
// cash, changed posting by posting, and the balance, summed from the entries, deal with it alike.
TEST(LedgerPost, ExtremeAmountsKeepCashEqualToBalance) {
  GameState g;
  g.post(TxCategory::OtherIncome, std::numeric_limits<int64_t>::max(), "huge");
  g.post(TxCategory::OtherIncome, 1, "one more");
  g.post(TxCategory::Fuel, std::numeric_limits<int64_t>::min(), "huge cost");
  EXPECT_EQ(g.ledger_balance(), g.cash);
}

TEST(DayReports, TodayReportIsFoundOrCreated) {
  GameState g;
  g.minute = 5 * 1440 + 10;
  // The reference points into g.reports, so what is written through it stays in the state. The
  // second call must return the same object and not add another report for day 5.
  DayReport& r = g.today_report_mut();
  EXPECT_EQ(r.day, 5u);
  EXPECT_EQ(r, (DayReport{.day = 5}));
  r.flights = 3;
  EXPECT_EQ(&g.today_report_mut(), &r);
  EXPECT_EQ(g.reports.size(), 1u);
  EXPECT_EQ(g.today_report_mut().flights, 3u);
}

TEST(DayReports, CappedAtFourHundredDroppingOldest) {
  GameState g;
  for (uint32_t d = 0; d < 400; ++d) {
    g.minute = uint64_t{d} * 1440;
    g.today_report_mut();
  }
  EXPECT_EQ(g.reports.size(), 400u);
  EXPECT_EQ(g.reports.front().day, 0u);

  // Day 400 would be the 401st report, so day 0 has to go.
  g.minute = 400 * 1440;
  DayReport& r = g.today_report_mut();
  EXPECT_EQ(r.day, 400u);
  EXPECT_EQ(g.reports.size(), 400u);
  EXPECT_EQ(g.reports.front().day, 1u);
  EXPECT_EQ(&g.reports.back(), &r);

  // An over-long list from a save is cut to the cap on the next new day.
  GameState big;
  for (uint32_t d = 0; d < 450; ++d) big.reports.push_back(DayReport{.day = d});
  big.minute = 450 * 1440;
  // Days 0 to 449 and the new day 450 make 451 reports, so 51 are dropped at once and day 51
  // becomes the oldest.
  big.today_report_mut();
  EXPECT_EQ(big.reports.size(), 400u);
  EXPECT_EQ(big.reports.front().day, 51u);
  EXPECT_EQ(big.reports.back().day, 450u);
}

TEST(DayReports, MissingDayIsInsertedInDayOrder) {
  // Reports of later days cannot arise in play, but a report for today must
  // never break the ascending order.
  GameState g;
  // Today's report cannot simply be appended when later days exist: day 5 has to go between 4 and
  // 9, and day 1 in front of all.
  for (uint32_t d : {2u, 4u, 9u}) g.reports.push_back(DayReport{.day = d});
  g.minute = 5 * 1440;
  EXPECT_EQ(g.today_report_mut().day, 5u);
  g.minute = 1 * 1440;
  EXPECT_EQ(g.today_report_mut().day, 1u);
  std::vector<uint32_t> days;
  for (const DayReport& r : g.reports) days.push_back(r.day);
  EXPECT_EQ(days, (std::vector<uint32_t>{1, 2, 4, 5, 9}));
}

TEST(EnsureCash, RefusesOnlyWhenShort) {
  // A null message means the amount is affordable. Needing exactly the cash at hand passes; one
  // more is refused, with digits grouped by threes and a minus sign placed before the R.
  struct Case { int64_t cash; int64_t needed; const char* message; };
  const Case cases[] = {
      {1'000'000, 1'000'000, nullptr},
      {1'000'000, 0, nullptr},
      {1'000'000, 1'000'001, "Not enough cash: this needs R 1,000,001 but you have R 1,000,000."},
      {-2'500, 10'000, "Not enough cash: this needs R 10,000 but you have -R 2,500."},
      {0, 1, "Not enough cash: this needs R 1 but you have R 0."},
  };
  for (const Case& c : cases) {
    GameState g;
    g.cash = c.cash;
    GameState before = g;
    auto r = g.ensure_cash(c.needed);
    if (c.message == nullptr) {
      EXPECT_TRUE(r.has_value()) << c.cash << " " << c.needed;
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.message);
    }
    EXPECT_EQ(g.cash, before.cash);
    EXPECT_TRUE(g.ledger.entries.empty());
  }
}

TEST(TxCategories, LabelsAndGroups) {
  struct Case { TxCategory c; std::string_view label; TxGroup group; std::string_view group_label; };
  const Case cases[] = {
      {TxCategory::TicketRevenue, "Ticket revenue", TxGroup::Revenue, "Revenue"},
      {TxCategory::OtherIncome, "Other income", TxGroup::Revenue, "Revenue"},
      {TxCategory::Fuel, "Fuel", TxGroup::Expense, "Expense"},
      {TxCategory::FlightOperations, "Flight operations", TxGroup::Expense, "Expense"},
      {TxCategory::LoanInterest, "Loan interest", TxGroup::Expense, "Expense"},
      {TxCategory::AircraftPurchase, "Aircraft purchase", TxGroup::Capital, "Capital"},
      {TxCategory::AirportInvestment, "Airport investment", TxGroup::Capital, "Capital"},
      {TxCategory::InitialCapital, "Initial capital", TxGroup::Financing, "Financing"},
      {TxCategory::LoanRepayment, "Loan repayment", TxGroup::Financing, "Financing"},
      {TxCategory::Rewards, "Rewards", TxGroup::Rewards, "Rewards"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tx_category_label(c.c), c.label);
    EXPECT_EQ(tx_group(c.c), c.group) << c.label;
    EXPECT_EQ(tx_group_label(tx_group(c.c)), c.group_label);
  }
  int counts[5] = {};
  for (std::size_t i = 0; i < TX_CATEGORY_COUNT; ++i) {
    auto c = tx_category_at(i);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(tx_index(*c), i);
    counts[static_cast<int>(tx_group(*c))]++;
    // Operating categories are those with index 0 to 18, 19 in all, which matches the first two
    // group counts below, 4 + 15. The order of the categories therefore matters: one inserted
    // among them shifts this limit.
    EXPECT_EQ(is_operating(*c), i <= 18) << i;
  }
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(counts[1], 15);
  EXPECT_EQ(counts[2], 4);
  EXPECT_EQ(counts[3], 3);
  EXPECT_EQ(counts[4], 1);
  // The group counts add up to 27, so 27 is the first index past the end and must give an empty
  // result.
  EXPECT_FALSE(tx_category_at(27).has_value());
}
