// The finance screen's frame, the Overview tab with the treasury hero, the
// period bar and the Reports tab. The loans are in finance_loans.cpp.
#include "ui/screens/finance.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <utility>

#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/theme.hpp"

namespace ui {

void FinanceUi::forget_game() {
  offset_chosen = false;
  pending_repay.reset();
  quote_cache = {};
  ledger.forget_rows();
}

}  // namespace ui

namespace ui::finance {

using engine::state::DayReport;
using engine::state::TX_CATEGORY_COUNT;

namespace {

constexpr std::size_t HISTORY_DAYS = 30;
constexpr std::size_t SERIES_DAYS = 30;

uint32_t today_of(const GameState& game) {
  return static_cast<uint32_t>(std::min<uint64_t>(game.minute / engine::time::MINUTES_PER_DAY, UINT32_MAX));
}

}  // namespace

// ---- the frame ----

Tab tab_for_word(std::string_view word) {
  const std::string w = engine::text::to_lower(word);
  if (w == "loan" || w == "loans") return Tab::Loans;
  if (w == "ledger") return Tab::Ledger;
  if (w == "reports" || w == "statement") return Tab::Reports;
  return Tab::Overview;
}

void start_visit(FinanceUi& fin, uint64_t minute, std::optional<std::string>& tab_request) {
  if (!fin.opened) {
    fin.opened = true;
    if (std::optional<std::string> word = std::exchange(tab_request, std::nullopt)) fin.tab = tab_for_word(*word);
  }
  if (!fin.offset_chosen) {
    fin.offset_chosen = true;
    // Day 0 has no completed period to show yet.
    fin.period_offset = minute / engine::time::MINUTES_PER_DAY == 0 ? 0 : 1;
  }
}

float reports_left_width(float w) { return std::min(w - 280.0f, std::max(0.58f * w, 360.0f)); }

float loans_left_width(float w) { return std::min(w - 300.0f, std::max(0.47f * w, 380.0f)); }

std::string repay_body(int64_t balance) {
  return fmt::format("Pay off the remaining balance of {} now? There is no penalty.", engine::fmt_money_full(balance));
}

// ---- the overview ----

History history(const GameState& game) {
  History h;
  for (uint32_t k = HISTORY_DAYS; k >= 1; --k) {
    const PeriodReport r = game.period_report(PeriodKind::Daily, k);
    if (r.label == engine::finance::NO_DATA) continue;
    h.labels.push_back(r.label);
    h.revenue.push_back(static_cast<double>(r.revenue()));
    h.expenses.push_back(static_cast<double>(r.operating_expenses()));
    h.profit.push_back(static_cast<double>(r.operating_profit()));
  }
  return h;
}

std::string_view period_word(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::Daily: return "Day";
    case PeriodKind::Weekly: return "Week";
    case PeriodKind::Monthly: return "Month";
  }
  return "Day";
}

double margin_percent(const PeriodReport& report) {
  const int64_t revenue = report.revenue();
  if (revenue <= 0) return 0.0;
  return static_cast<double>(report.operating_profit()) / static_cast<double>(revenue) * 100.0;
}

float chart_height(float h) { return std::min(330.0f, std::max(190.0f, h - 60.0f)); }

float chart_left_width(float w) { return 0.6f * w - 6.0f; }

// ---- the treasury hero ----

namespace {

// Walks the completed day reports newest first, keeps those `keep` accepts,
// at most 30, and gives their values oldest first.
template <typename Keep, typename Value>
std::vector<double> last_days(const GameState& game, Keep&& keep, Value&& value) {
  const uint32_t today = today_of(game);
  std::vector<double> out;
  out.reserve(SERIES_DAYS + 1);
  for (auto it = game.reports.rbegin(); it != game.reports.rend() && out.size() < SERIES_DAYS; ++it)
    if (it->day < today && keep(*it)) out.push_back(value(*it));
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<double> cash_series(const GameState& game) {
  std::vector<double> s = last_days(
      game, [](const DayReport&) { return true; }, [](const DayReport& r) { return static_cast<double>(r.cash_end); });
  s.push_back(static_cast<double>(game.cash));
  return s;
}

std::vector<double> share_series(const GameState& game) {
  std::vector<double> s = last_days(
      game, [](const DayReport& r) { return r.share_price > 0.0; }, [](const DayReport& r) { return r.share_price; });
  s.push_back(game.share_price());
  return s;
}

std::optional<Delta> cash_delta(int64_t cash, std::span<const double> series) {
  if (series.size() < 2) return std::nullopt;
  const int64_t prev = engine::num::round_i64(series[series.size() - 2]);
  const int64_t diff = engine::num::sub_sat_i64(cash, prev);
  return Delta{fmt::format("{} vs day start", engine::fmt_money(diff < 0 ? engine::num::neg_sat_i64(diff) : diff)),
               diff > 0, diff == 0};
}

std::optional<Delta> share_delta(double price, std::span<const double> series) {
  if (series.size() < 2) return std::nullopt;
  const double prev = series[series.size() - 2];
  const double change = prev > 0.0 ? (price - prev) / prev * 100.0 : 0.0;
  const double size = std::abs(change);
  return Delta{fmt::format("{:.2f}%", size), change > 0.0, !(size >= 0.005)};
}

// ---- the period bar and the reports ----

Probe period_probe(PeriodKind kind_now, PeriodKind kind_at_start, uint32_t offset) {
  // A new kind starts again at its period in progress.
  if (kind_now != kind_at_start) return {0, 1};
  return {offset, offset == UINT32_MAX ? offset : offset + 1};
}

std::vector<ExpenseItem> expense_items(const PeriodReport& report) {
  std::vector<ExpenseItem> items;
  for (std::size_t i = 4; i <= 18; ++i) {
    if (report.cats[i] >= 0) continue;
    items.push_back({engine::state::TX_CATEGORY_LABELS[i], -static_cast<double>(report.cats[i]),
                     EXPENSE_PALETTE[i % EXPENSE_PALETTE.size()]});
  }
  std::stable_sort(items.begin(), items.end(), [](const ExpenseItem& a, const ExpenseItem& b) {
    return std::strong_order(a.amount, b.amount) > 0;
  });
  return items;
}

std::array<OpsChip, 6> ops_chips(const PeriodReport& r) {
  const auto grouped = [](uint64_t n) {
    return engine::fmt_int(static_cast<int64_t>(std::min<uint64_t>(n, INT64_MAX)));
  };
  return {{
      {fmt::format("{} flights", grouped(r.flights)), theme::ACCENT_BLUE},
      {fmt::format("{} passengers", grouped(r.pax)), theme::ACCENT_BLUE},
      {fmt::format("{} kg cargo", grouped(r.cargo_kg)), theme::ACCENT_BLUE},
      {fmt::format("{} on time", r.on_time), theme::POSITIVE_GREEN},
      {fmt::format("{} delayed", r.delayed), theme::GOLD},
      {fmt::format("{} cancelled", r.cancelled), theme::NEGATIVE_RED},
  }};
}

}  // namespace ui::finance
