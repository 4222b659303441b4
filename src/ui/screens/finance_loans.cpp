// The Loans tab: the bank console on the left (credit, rate, amount, term,
// the repayment preview and "Take loan") and the running loans on the right,
// each with a "Repay" that asks the screen frame for a confirmation.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/screens/finance.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"

namespace ui::finance {

using engine::state::Loan;

// ---- the amount, the quote and the texts ----

double console_amount(double amount, int64_t credit) {
  const double c = static_cast<double>(credit);
  double a = amount;
  if (!(a > 0.0)) a = static_cast<double>(engine::num::round_i64(c * 0.25));
  return std::min(c, std::max(static_cast<double>(MIN_LENDING), a));
}

double snapped_amount(double amount, int64_t credit) {
  const double steps = std::max(std::round(amount / static_cast<double>(LOAN_STEP)), 1.0);
  return std::min(static_cast<double>(credit), steps * static_cast<double>(LOAN_STEP));
}

double share_amount(double share, int64_t credit) {
  const double steps = std::max(std::floor(share * static_cast<double>(credit) / static_cast<double>(LOAN_STEP)), 1.0);
  return std::min(static_cast<double>(credit), steps * static_cast<double>(LOAN_STEP));
}

std::string term_label(uint32_t term) { return fmt::format("{} days", term); }

std::optional<Quote> quote(const GameState& game, FinanceUi& fin, int64_t amount, uint32_t term) {
  const QuoteInputs in{amount, game.cash, game.loans.size(), term, game.minute};
  if (fin.quote_cache.inputs == in) return fin.quote_cache.result;
  std::optional<Quote> result;
  if (amount >= 1) {
    const auto q = game.loan_quote(amount, term);
    if (q) result = Quote{q->daily_payment, q->annual_rate};
  }
  fin.quote_cache = {in, result};
  return result;
}

PreviewTexts preview_texts(const Quote& q, uint32_t term, int64_t amount) {
  const int64_t total = engine::num::mul_sat_i64(q.daily_payment, int64_t{term});
  const int64_t interest = std::max<int64_t>(engine::num::sub_sat_i64(total, amount), 0);
  return {fmt::format("{} / day", engine::fmt_money_full(q.daily_payment)),
          fmt::format("{} days · total ≈ {} · interest ≈ {}", term, engine::fmt_money(total),
                      engine::fmt_money(interest)),
          fmt::format("{} APR", engine::fmt_percent(q.annual_rate * 100.0, 1))};
}

uint32_t days_left(const Loan& loan) { return engine::num::sub_sat(loan.term_days, loan.days_paid); }

double repaid_fraction(const Loan& loan) {
  if (loan.principal < 1) return 1.0;
  return engine::num::clamp01(1.0 - static_cast<double>(loan.balance) / static_cast<double>(loan.principal));
}

std::string loan_line(const Loan& loan) {
  return fmt::format("{} APR · taken {}", engine::fmt_percent(loan.annual_rate * 100.0, 1),
                     engine::time::short_date_string(uint64_t{loan.taken_day} * engine::time::MINUTES_PER_DAY));
}

std::string repaid_line(const Loan& loan) {
  return fmt::format("{} repaid of {}", engine::fmt_share(repaid_fraction(loan)), engine::fmt_money(loan.principal));
}

// ---- the actions ----

void apply_acts(GameState& game, UiState& state, std::span<const Act> acts) {
  FinanceUi& fin = state.finance;
  for (const Act& act : acts) {
    if (const auto* take = std::get_if<Act::TakeLoan>(&act.v)) {
      const auto taken = game.take_loan(take->amount, take->term);
      // A refusal keeps the form as it was; after a loan the console starts
      // again from a quarter of the smaller credit.
      if (toast_result(state, taken, fmt::format("Loan of {} approved", engine::fmt_money(take->amount))))
        fin.loan_amount = 0.0;
    } else if (const auto* ask = std::get_if<Act::AskRepay>(&act.v)) {
      fin.pending_repay = ask->loan_id;
    }
  }
}

}  // namespace ui::finance
