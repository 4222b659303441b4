// Bank loans: quotes, taking, early repayment, the credit limit and the
// nightly instalments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/finance.hpp"
#include "engine/format.hpp"
#include "engine/loans.hpp"
#include "engine/state.hpp"
#include "finance_fixture.hpp"

namespace {

using namespace finance_fixture;
using engine::state::Difficulty;
using engine::state::Loan;
using engine::state::NoteCategory;
using engine::state::NoteLevel;

// The term is tested first, then whether the amount is positive, then the credit limit, so an
// amount of 0 over 60 days reports the term. loan_quote() and take_loan() must refuse with the
// same words, and a refused take_loan() must leave the whole game as it was.
TEST(LoanQuote, RefusalsFirstFailingTestWins) {
  struct Case {
    int64_t amount;
    uint32_t term;
    std::string message;
  };
  const std::vector<Case> cases = {
      {1'000'000, 60, "Loan terms are 30, 90, 180 or 365 days, or 3 or 5 years."},
      {0, 60, "Loan terms are 30, 90, 180 or 365 days, or 3 or 5 years."},
      {1'000, 0, "Loan terms are 30, 90, 180 or 365 days, or 3 or 5 years."},
      {0, 30, "Enter the amount you want to borrow."},
      {-5, 365, "Enter the amount you want to borrow."},
      {5'000'001, 90, "That is more than your credit limit of R 5,000,000."},
  };
  GameState g = airline(1'000'000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message + " " + std::to_string(c.amount));
    auto q = g.loan_quote(c.amount, c.term);
    ASSERT_FALSE(q.has_value());
    EXPECT_EQ(q.error(), c.message);
    const GameState before = g;
    auto t = g.take_loan(c.amount, c.term);
    ASSERT_FALSE(t.has_value());
    EXPECT_EQ(t.error(), c.message);
    EXPECT_TRUE(same_state(g, before));
  }
}

TEST(LoanQuote, EveryAllowedTermUpToTheLimitIsQuoted) {
  GameState g = airline(1'000'000);
  // Walks the engine's own list, so a term added there is covered at once. The limit itself is
  // allowed; one more is refused above. The total is the rounded instalment times the days, not a
  // separately rounded figure.
  for (uint32_t term : engine::loans::TERMS) {
    SCOPED_TRACE(term);
    auto q = g.loan_quote(5'000'000, term);  // exactly the limit
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->total, int64_t{term} * q->daily_payment);
    EXPECT_GT(q->total, 5'000'000);
  }
}

TEST(LoanQuote, RateFromReputationAndDifficulty) {
  struct Case {
    double reputation;
    Difficulty difficulty;
    double rate;
  };
  // These rates fit 14% less 0.1 point for each point of reputation, with 3 points off on Easy and
  // 3 added on Hard: reputation 25 on Easy gives 14 - 2.5 - 3 = 8.5%. Reputation 100 on Easy would
  // come to 1% that way, but 3% is expected.
  const std::vector<Case> cases = {
      {50, Difficulty::Normal, 0.09}, {100, Difficulty::Easy, 0.03}, {0, Difficulty::Hard, 0.17},
      {80, Difficulty::Normal, 0.06}, {100, Difficulty::Normal, 0.04}, {25, Difficulty::Easy, 0.085},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reputation);
    GameState g = airline(1'000'000);
    g.airline.reputation = c.reputation;
    g.airline.difficulty = c.difficulty;
    auto q = g.loan_quote(100'000, 365);
    ASSERT_TRUE(q.has_value());
    EXPECT_NEAR(q->annual_rate, c.rate, 1e-12);
  }
}

TEST(LoanQuote, AnnuityOfThirtyDaysAtNinePercent) {
  GameState g = airline(1'000'000);
  // With a daily rate of 0.09 / 365, the annuity over 30 days comes to about 33,460.9, so the
  // whole instalment is 33,461 and the total 30 x 33,461 = 1,003,830.
  auto q = g.loan_quote(1'000'000, 30);
  ASSERT_TRUE(q.has_value());
  EXPECT_DOUBLE_EQ(q->annual_rate, 0.09);
  EXPECT_EQ(q->daily_payment, 33'461);
  EXPECT_EQ(q->total, 1'003'830);
}

TEST(LoanQuote, AnnuityHelperEdgeCases) {
  // At a rate of zero the annuity formula would divide zero by zero, so the amount is simply
  // spread over the days: 3,000 / 30 = 100. A term of zero days gives 0 instead of a division by
  // zero.
  EXPECT_EQ(engine::loans::annuity_payment(3'000, 0.0, 30), 100);
  EXPECT_EQ(engine::loans::annuity_payment(3'000, 0.09, 0), 0);
  EXPECT_EQ(engine::loans::annuity_payment(1'000'000, 0.09, 30), 33'461);
}

TEST(TakeLoan, PaysOutBooksAndAnnounces) {
  GameState g = airline(1'000'000, 12);
  const uint32_t expected_id = g.next_id;
  const std::size_t mark = g.ledger.entries.size();
  auto id = g.take_loan(1'000'000, 30);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(*id, expected_id);
  EXPECT_EQ(g.next_id, expected_id + 2);  // the notice takes the next one
  EXPECT_EQ(g.cash, 2'000'000);
  EXPECT_EQ(lines_since(g, mark),
            (std::vector<Line>{{TxCategory::LoanProceeds, 1'000'000, "Bank loan R 1,000,000 over 30 days"}}));
  ASSERT_EQ(g.loans.size(), 1u);
  // In order: id, principal, balance, annual rate, term, instalment, the 12 passed to airline()
  // above, and days paid.
  EXPECT_EQ(g.loans[0], (Loan{expected_id, 1'000'000, 1'000'000, 0.09, 30, 33'461, 12, 0}));
  // New notifications go to the front of the list, so this is the one the loan has just produced.
  const auto& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Info);
  EXPECT_EQ(n.category, NoteCategory::Finance);
  EXPECT_EQ(n.title, "Loan approved");
  EXPECT_EQ(n.text, "R 1,000,000 at 9.0% over 30 days; you will pay R 33,461 a day.");
}

TEST(TakeLoan, FirstNightBooksInterestAndPrincipal) {
  GameState g = airline(1'000'000);
  ASSERT_TRUE(g.take_loan(1'000'000, 30).has_value());
  const std::size_t mark = g.ledger.entries.size();
  g.minute = DAY - 1;
  g.process_daily_finance();
  // A day's interest is 1,000,000 x 0.09 / 365 = 246.6, booked as 247. The rest of the instalment,
  // 33,461 - 247 = 33,214, goes to the principal and is all that lowers the balance.
  EXPECT_EQ(lines_since(g, mark), (std::vector<Line>{{TxCategory::LoanInterest, -247, "Loan interest"},
                                                     {TxCategory::LoanRepayment, -33'214, "Loan repayment"}}));
  EXPECT_EQ(g.loans[0].balance, 1'000'000 - 33'214);
  EXPECT_EQ(g.loans[0].days_paid, 1u);
}

TEST(TakeLoan, WholeTermRepaysThePrincipalExactly) {
  GameState g = airline(1'000'000);
  ASSERT_TRUE(g.take_loan(1'000'000, 30).has_value());
  const std::size_t mark = g.ledger.entries.size();
  std::size_t paid_off = 0, final_warnings = 0;
  for (uint32_t day = 0; day < 30; ++day) {
    // The loan must last through all 30 nights, so paying it off a night early fails here.
    ASSERT_EQ(g.loans.size(), 1u) << day;
    g.minute = uint64_t{day} * DAY + DAY - 1;
    const std::size_t notes = g.notifications.size();
    g.process_daily_finance();
    // The newest notes come first, so the growth of the list tells how many leading entries belong
    // to this night.
    for (std::size_t i = 0; i < g.notifications.size() - notes; ++i) {
      paid_off += g.notifications[i].title == "Loan paid off";
      if (g.notifications[i].text.starts_with("The final payment")) {
        ++final_warnings;
        // Days count from 0, so 28 is the 29th night: the warning comes one instalment ahead of
        // the last.
        EXPECT_EQ(day, 28u);
      }
    }
  }
  EXPECT_TRUE(g.loans.empty());
  EXPECT_EQ(paid_off, 1u);
  EXPECT_EQ(final_warnings, 1u);
  int64_t principal = 0, interest = 0;
  for (const Line& l : lines_since(g, mark)) {
    if (l.category == TxCategory::LoanRepayment) principal += l.amount;
    if (l.category == TxCategory::LoanInterest) interest += l.amount;
  }
  // No tolerance here: the last instalment takes whatever balance is left, so rounding on earlier
  // nights cannot leave a remainder.
  EXPECT_EQ(principal, -1'000'000);
  EXPECT_NEAR(static_cast<double>(-interest), 3'830.0, 30.0);  // the annuity's interest, give or take rounding
}

TEST(NextPayment, FollowsTheInstalmentRule) {
  struct Case {
    std::string name;
    Loan loan;
    int64_t interest;
    int64_t principal;
  };
  // A balance of 1,000,000 at 3.65% costs 100 a day, leaving 2,900 of a 3,000 instalment for the
  // principal. An instalment of 50 pays no principal, rather than a negative one. From the last
  // day on the whole balance falls due, whatever the instalment. With days paid at UINT32_MAX,
  // adding one in 32 bits would wrap to 0 and look like a new loan; the full 500 is still
  // expected.
  const std::vector<Case> cases = {
      {"ordinary day", {1, 0, 1'000'000, 0.0365, 365, 3'000, 0, 0}, 100, 2'900},
      {"instalment below the interest", {1, 0, 1'000'000, 0.0365, 365, 50, 0, 0}, 100, 0},
      {"principal capped at the balance", {1, 0, 1'000, 0.0, 365, 3'000, 0, 10}, 0, 1'000},
      {"last day of the term", {1, 0, 7'777, 0.0365, 30, 10, 0, 29}, 1, 7'777},
      {"past the term", {1, 0, 7'777, 0.0, 30, 10, 0, 45}, 0, 7'777},
      {"days paid at the maximum", {1, 0, 500, 0.0, 30, 10, 0, UINT32_MAX}, 0, 500},
      {"negative balance pays nothing", {1, 0, -20, 0.09, 30, 10, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = GameState::next_payment(c.loan);
    EXPECT_EQ(p.interest, c.interest);
    EXPECT_EQ(p.principal, c.principal);
  }
}

TEST(CreditLimit, FromCashAircraftAndReputation) {
  // The expected limit is a function because the A320's resale value is known only once the
  // aircraft has been added to the game. The other cases ignore the argument.
  struct Case {
    std::string name;
    int64_t cash;
    double reputation;
    bool owned_a320;
    bool leased_b738;
    int64_t loans;
    int64_t (*expected)(int64_t a320_resale);
  };
  // The limit is 60% of cash plus owned aircraft, at least 5,000,000, then scaled by reputation
  // from one half to one and a half, then reduced by running loans and held at 0 or more. The
  // order matters: reputation scales the floor too, so 5,000,000 becomes 2,500,000 at reputation
  // 0.
  const std::vector<Case> cases = {
      {"floor at reputation 50", 1'000'000, 50, false, false, 0, [](int64_t) -> int64_t { return 5'000'000; }},
      {"leased aircraft count nothing", 1'000'000, 50, false, true, 0, [](int64_t) -> int64_t { return 5'000'000; }},
      {"cash above the floor", 100'000'000, 50, false, false, 0, [](int64_t) -> int64_t { return 60'000'000; }},
      {"owned aircraft count their resale value", 10'000'000, 50, true, false, 0,
       [](int64_t a) -> int64_t { return std::llround(0.6 * static_cast<double>(10'000'000 + a)); }},
      {"reputation 100 lends half as much again", 1'000'000, 100, false, false, 0,
       [](int64_t) -> int64_t { return 7'500'000; }},
      {"reputation 0 lends half", 1'000'000, 0, false, false, 0, [](int64_t) -> int64_t { return 2'500'000; }},
      {"running loans are taken off", 1'000'000, 50, false, false, 1'250'000,
       [](int64_t) -> int64_t { return 3'750'000; }},
      {"never negative", 1'000'000, 50, false, false, 9'000'000, [](int64_t) -> int64_t { return 0; }},
      {"negative cash still gets the floor", -40'000'000, 50, false, false, 0,
       [](int64_t) -> int64_t { return 5'000'000; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(c.cash);
    g.airline.reputation = c.reputation;
    int64_t resale = 0;
    if (c.owned_a320) resale = g.resale_value(add_owned(g, "A320"));
    if (c.leased_b738) add_leased(g, "B738", 20'000, 1'800'000);
    // Added straight to the list, so the debt counts without the cash rising as it would through
    // take_loan().
    if (c.loans) g.loans.push_back(Loan{50, c.loans, c.loans, 0.09, 365, 1'000, 0, 0});
    EXPECT_EQ(g.credit_limit(), c.expected(resale));
  }
}

TEST(CreditLimit, TakingALoanUsesUpTheLimit) {
  GameState g = airline(1'000'000);
  EXPECT_EQ(g.credit_limit(), 5'000'000);
  ASSERT_TRUE(g.take_loan(2'000'000, 90).has_value());
  EXPECT_EQ(g.cash, 3'000'000);
  // The borrowed cash does not raise the limit: 0.6 x 3,000,000 = 1,800,000 is still under the
  // floor, and 5,000,000 less the 2,000,000 owed leaves 3,000,000.
  EXPECT_EQ(g.credit_limit(), 3'000'000);
  EXPECT_EQ(g.total_loan_balance(), 2'000'000);
  EXPECT_EQ(g.take_loan(3'000'001, 90).error(), "That is more than your credit limit of R 3,000,000.");
}

TEST(RepayLoan, RefusesUnknownLoansAndShortCash) {
  GameState g = airline(1'000'000);
  ASSERT_TRUE(g.take_loan(2'000'000, 90).has_value());
  const uint32_t id = g.loans[0].id;
  // The loan raised the cash to 3,000,000, enough to repay it, so the cash must first drop below
  // the balance. The snapshot comes after this, to compare only what the refusals do.
  leave_cash(g, 1'500'000);
  const GameState before = g;
  EXPECT_EQ(g.repay_loan(id + 1).error(), "Loan not found.");
  EXPECT_EQ(g.repay_loan(id).error(), "Not enough cash: this needs R 2,000,000 but you have R 1,500,000.");
  EXPECT_TRUE(same_state(g, before));
}

TEST(RepayLoan, PaysTheRemainingBalanceWithoutFurtherInterest) {
  GameState g = airline(10'000'000);
  ASSERT_TRUE(g.take_loan(1'000'000, 365).has_value());
  ASSERT_TRUE(g.take_loan(500'000, 30).has_value());
  // One night passes first, so the balance is below the principal and repaying the wrong one of
  // the two would show.
  g.minute = DAY - 1;
  g.process_daily_finance();
  // A copy, because repaying removes the loan from the list and index 0 then holds the other one.
  const Loan first = g.loans[0];
  const int64_t cash = g.cash;
  const std::size_t mark = g.ledger.entries.size();
  ASSERT_TRUE(g.repay_loan(first.id).has_value());
  EXPECT_EQ(g.cash, cash - first.balance);
  EXPECT_EQ(lines_since(g, mark),
            (std::vector<Line>{{TxCategory::LoanRepayment, -first.balance, "Early loan repayment"}}));
  ASSERT_EQ(g.loans.size(), 1u);
  EXPECT_EQ(g.loans[0].principal, 500'000);
  EXPECT_EQ(g.notifications.front().title, "Loan repaid");
  EXPECT_EQ(g.notifications.front().level, NoteLevel::Success);
  EXPECT_EQ(g.notifications.front().text, engine::fmt_money_full(first.balance) + " repaid in full.");
}

}  // namespace
