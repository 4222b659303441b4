// The ledger: every movement of money, the day reports it feeds, and the
// shared affordability check.
#include <algorithm>
#include <array>
#include <limits>
#include <iterator>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"

namespace engine::state {

namespace {

// The balance sums the archived totals and the kept entries. Their true sum
// is always a cash balance, so it fits; partial sums may not, and wrapping
// additions reach the exact result all the same, without undefined behaviour.
int64_t wrap_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Folds entries into the per-category totals. Each total is held at the ends
// of its range; what a held total could not take goes to the totals furthest
// the other way, so the totals still sum exactly to what was folded and cash
// keeps matching the ledger. False (nothing changed) when no category has the
// room, which only a hand-made save can bring about.
bool fold_entries(std::vector<int64_t>& archived, const std::vector<Transaction>& entries, std::size_t n) {
  std::array<__int128, TX_CATEGORY_COUNT> exact{};
  for (std::size_t c = 0; c < TX_CATEGORY_COUNT; ++c) exact[c] = archived[c];
  for (std::size_t i = 0; i < n; ++i) exact[tx_index(entries[i].category)] += entries[i].amount;

  constexpr __int128 LO = std::numeric_limits<int64_t>::min();
  constexpr __int128 HI = std::numeric_limits<int64_t>::max();
  std::array<__int128, TX_CATEGORY_COUNT> held{};
  __int128 excess = 0;  // what the held totals could not take
  for (std::size_t c = 0; c < TX_CATEGORY_COUNT; ++c) {
    held[c] = std::clamp(exact[c], LO, HI);
    excess += exact[c] - held[c];
  }
  if (excess != 0) {
    std::array<std::size_t, TX_CATEGORY_COUNT> order{};
    for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
    // Positive excess fills the lowest totals first, negative the highest.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return excess > 0 ? held[a] < held[b] : held[a] > held[b];
    });
    for (std::size_t c : order) {
      if (excess == 0) break;
      const __int128 room = excess > 0 ? HI - held[c] : LO - held[c];
      const __int128 take = excess > 0 ? std::min(excess, room) : std::max(excess, room);
      held[c] += take;
      excess -= take;
    }
    if (excess != 0) return false;
  }
  for (std::size_t c = 0; c < TX_CATEGORY_COUNT; ++c) archived[c] = static_cast<int64_t>(held[c]);
  return true;
}

// A report or summary read from a save could be short; the loaded-game check
// refuses those, but posting must never index past the end.
void ensure_categories(std::vector<int64_t>& cats) {
  if (cats.size() < TX_CATEGORY_COUNT) cats.resize(TX_CATEGORY_COUNT, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Categories
// ---------------------------------------------------------------------------

std::string_view tx_category_label(TxCategory c) {
  auto i = tx_index(c);
  return i < TX_CATEGORY_LABELS.size() ? TX_CATEGORY_LABELS[i] : std::string_view{};
}

TxGroup tx_group(TxCategory c) {
  auto i = tx_index(c);
  if (i <= tx_index(TxCategory::OtherIncome)) return TxGroup::Revenue;
  if (i <= tx_index(TxCategory::LoanInterest)) return TxGroup::Expense;
  if (i <= tx_index(TxCategory::AirportInvestment)) return TxGroup::Capital;
  if (i <= tx_index(TxCategory::LoanRepayment)) return TxGroup::Financing;
  return TxGroup::Rewards;
}

std::string_view tx_group_label(TxGroup g) {
  auto i = static_cast<std::size_t>(g);
  return i < TX_GROUP_LABELS.size() ? TX_GROUP_LABELS[i] : std::string_view{};
}

std::optional<TxCategory> tx_category_at(std::size_t index) {
  if (index >= TX_CATEGORY_COUNT) return std::nullopt;
  return static_cast<TxCategory>(index);
}

bool is_operating(TxCategory c) { return tx_index(c) <= tx_index(TxCategory::LoanInterest); }

// ---------------------------------------------------------------------------
// Posting
// ---------------------------------------------------------------------------

void GameState::post(TxCategory category, int64_t amount, std::string description,
                     std::optional<uint32_t> aircraft_id, std::optional<uint32_t> route_id) {
  // Cash is held at the ends of its range (a save may bring it there); the
  // entry books what cash could take, so the two stay equal.
  const int64_t booked = num::add_sat_i64(cash, amount) - cash;
  // The top id stays free (the loaded-game check refuses it). Only a save can
  // bring the counter there: the kept entries, which nothing refers to by
  // id, are then numbered afresh.
  if (ledger.next_id == std::numeric_limits<uint64_t>::max()) {
    uint64_t fresh = 1;
    for (Transaction& t : ledger.entries) t.id = fresh++;
    ledger.next_id = fresh;
  }
  const uint64_t id = ledger.next_id;
  ledger.next_id += 1;
  ledger.entries.push_back(Transaction{id, minute, category, booked, std::move(description), aircraft_id, route_id});
  cash += booked;

  DayReport& today = today_report_mut();
  ensure_categories(today.cats);
  today.cats[tx_index(category)] = num::add_sat_i64(today.cats[tx_index(category)], booked);

  if (ledger.entries.size() > LEDGER_MAX_ENTRIES) compact_ledger();
}

void GameState::compact_ledger() {
  ensure_categories(ledger.archived);
  std::size_t n = std::min(ledger.entries.size(), LEDGER_FOLD_ENTRIES);
  if (!fold_entries(ledger.archived, ledger.entries, n)) return;
  ledger.entries.erase(ledger.entries.begin(), ledger.entries.begin() + static_cast<std::ptrdiff_t>(n));
  ledger.archived_count = num::add_sat(ledger.archived_count, uint64_t{n});
}

int64_t GameState::ledger_balance() const {
  int64_t sum = 0;
  for (int64_t v : ledger.archived) sum = wrap_add(sum, v);
  for (const Transaction& t : ledger.entries) sum = wrap_add(sum, t.amount);
  return sum;
}

std::expected<void, std::string> GameState::ensure_cash(int64_t needed) const {
  if (cash >= needed) return {};
  return std::unexpected(fmt::format("Not enough cash: this needs {} but you have {}.", fmt_money_full(needed),
                                     fmt_money_full(cash)));
}

// ---------------------------------------------------------------------------
// Day reports
// ---------------------------------------------------------------------------

DayReport& GameState::today_report_mut() {
  const auto day = static_cast<uint32_t>(minute / MINUTES_PER_DAY);

  // Today's report is almost always the newest one. Stop at the first older
  // day: that is where a missing report belongs.
  std::size_t pos = reports.size();
  while (pos > 0) {
    DayReport& r = reports[pos - 1];
    if (r.day == day) return r;
    if (r.day < day) break;
    --pos;
  }

  // Make room first, so the new report itself can never be the one dropped.
  while (!reports.empty() && reports.size() >= MAX_REPORTS) {
    reports.pop_front();
    if (pos > 0) --pos;
  }
  DayReport fresh;
  fresh.day = day;
  if (pos == reports.size()) {
    reports.push_back(std::move(fresh));
    return reports.back();
  }
  // Only reachable with reports from later days (a hand-edited save): keep
  // the list in day order anyway.
  return *reports.insert(reports.begin() + static_cast<std::ptrdiff_t>(pos), std::move(fresh));
}

}  // namespace engine::state
