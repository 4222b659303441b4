// Bank loans: quotes, taking and early repayment, the credit limit and the
// daily instalment each loan owes.
#include "engine/loans.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"

namespace engine::loans {

// Prices bank loans and keeps their records in the game state. A quote checks term, amount and
// credit limit in that order, then turns reputation and difficulty into a yearly rate and that
// rate into a level daily instalment. Taking a loan runs the quote again, so both apply the same
// rules, and freezes the rate and instalment in the loan record. The split of a payment into
// interest and principal is worked out afresh from the remaining balance, and the sum of all
// balances is deducted from the credit limit.
bool is_allowed_term(uint32_t term_days) {
  return std::find(TERMS.begin(), TERMS.end(), term_days) != TERMS.end();
}

double base_rate(state::Difficulty difficulty) { return setup::difficulty_figures(difficulty).loan_rate; }

double annual_rate(double reputation, state::Difficulty difficulty) {
  // Each reputation point away from 50 moves the rate by 0.001: at reputation 80 and a base of
  // 0.09 the result is 0.06.
  const double rate = (50.0 - reputation) / 1000.0 + base_rate(difficulty);
  // A non-number reputation (a broken save) must not make the loan free.
  return std::isnan(rate) ? std::max(MIN_RATE, base_rate(difficulty)) : std::max(MIN_RATE, rate);
}

int64_t annuity_payment(int64_t amount, double annual_rate, uint32_t term_days) {
  if (term_days == 0) return 0;
  const double r = annual_rate / 365.0;
  const double a = static_cast<double>(amount);
  // The negated test also catches a rate that is not a number; a zero rate would make the formula
  // below divide zero by zero.
  if (!(r > 0.0)) return num::round_i64(a / term_days);
  // 1,000,000 over 30 days at a yearly 0.0365 gives r = 0.0001 and an instalment of 33,385,
  // against 33,333 without interest.
  return num::round_i64(a * r / (1.0 - std::pow(1.0 + r, -static_cast<double>(term_days))));
}

}  // namespace engine::loans

namespace engine::state {

int64_t GameState::total_loan_balance() const {
  int64_t sum = 0;
  for (const Loan& l : loans) sum = num::add_sat_i64(sum, l.balance);
  return sum;
}

GameState::Payment GameState::next_payment(const Loan& loan) {
  Payment p;
  const int64_t balance = std::max<int64_t>(loan.balance, 0);
  p.interest = num::round_i64(static_cast<double>(balance) * loan.annual_rate / 365.0);
  // 64-bit: days_paid + 1 must not wrap on a broken save.
  if (uint64_t{loan.days_paid} + 1 < loan.term_days) {
    // An instalment that does not cover the interest repays no principal.
    const int64_t rest = loan.daily_payment > p.interest ? num::sub_sat_i64(loan.daily_payment, p.interest) : 0;
    p.principal = std::min(rest, balance);
  } else {
    // The last instalment takes the whole balance, including what daily rounding left over.
    p.principal = balance;
  }
  return p;
}

int64_t GameState::credit_limit() const {
  const double assets = static_cast<double>(cash) + static_cast<double>(fleet_resale_value());
  const double base = std::max(loans::CREDIT_SHARE * assets, static_cast<double>(loans::CREDIT_FLOOR));
  // Reputation 0 to 100 scales the base by 0.5 to 1.5. Assets of 10,000,000 give a base of
  // 6,000,000, and reputation 80 makes that 7,800,000 before debt.
  const int64_t gross = num::round_i64((airline.reputation / 100.0 + 0.5) * base);
  const int64_t debt = total_loan_balance();
  // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
  const int64_t limit =
      num::add_sat_i64(gross, debt == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -debt);
  return std::max<int64_t>(limit, 0);
}

std::expected<GameState::LoanQuote, std::string> GameState::loan_quote(int64_t amount, uint32_t term_days) const {
  if (!loans::is_allowed_term(term_days)) return refuse("Loan terms are 30, 90, 180 or 365 days, or 3 or 5 years.");
  if (amount < 1) return refuse("Enter the amount you want to borrow.");
  const int64_t limit = credit_limit();
  if (amount > limit) return refuse(fmt::format("That is more than your credit limit of {}.", fmt_money_full(limit)));

  LoanQuote q;
  q.annual_rate = loans::annual_rate(airline.reputation, airline.difficulty);
  q.daily_payment = loans::annuity_payment(amount, q.annual_rate, term_days);
  q.total = num::mul_sat_i64(term_days, q.daily_payment);
  return q;
}

std::expected<uint32_t, std::string> GameState::take_loan(int64_t amount, uint32_t term_days) {
  auto q = loan_quote(amount, term_days);
  if (!q) return refuse(std::move(q.error()));

  const uint32_t id = take_id();
  Loan l;
  l.id = id;
  l.principal = amount;
  l.balance = amount;
  l.annual_rate = q->annual_rate;
  l.term_days = term_days;
  l.daily_payment = q->daily_payment;
  l.taken_day = static_cast<uint32_t>(std::min<uint64_t>(minute / MINUTES_PER_DAY, UINT32_MAX));
  l.days_paid = 0;
  loans.push_back(l);

  post(TxCategory::LoanProceeds, amount, fmt::format("Bank loan {} over {} days", fmt_money_full(amount), term_days));
  notify(NoteLevel::Info, NoteCategory::Finance, "Loan approved",
         fmt::format("{} at {} over {} days; you will pay {} a day.", fmt_money_full(amount),
                     fmt_percent(100.0 * q->annual_rate, 1), term_days, fmt_money_full(q->daily_payment)));
  return id;
}

std::expected<void, std::string> GameState::repay_loan(uint32_t loan_id) {
  auto it = std::find_if(loans.begin(), loans.end(), [loan_id](const Loan& l) { return l.id == loan_id; });
  if (it == loans.end()) return refuse("Loan not found.");
  const int64_t balance = it->balance;
  // Checked before the erase, so a refusal leaves the loan in place.
  if (auto ok = ensure_cash(balance); !ok) return ok;

  loans.erase(it);
  if (balance > 0) post(TxCategory::LoanRepayment, -balance, "Early loan repayment");
  notify(NoteLevel::Success, NoteCategory::Finance, "Loan repaid",
         fmt::format("{} repaid in full.", fmt_money_full(balance)));
  return {};
}

}  // namespace engine::state
