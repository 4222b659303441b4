// What the finance screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/finance.hpp"
#include "engine/records.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::finance_board {

using engine::state::TxCategory;

enum class KindFilter : uint8_t { All = 0, Revenue = 1, Expense = 2, Capital = 3, Financing = 4 };

// The inputs the ledger's match list was computed from.
struct RefreshKey {
  uint64_t next_id = 0;
  std::size_t entries = 0;
  KindFilter kind = KindFilter::All;
  std::optional<TxCategory> category;
  std::string search;  // as typed
  bool operator==(const RefreshKey&) const = default;
};

// The Ledger tab's view, kept in the finance screen's state.
struct LedgerView {
  std::string search;             // as typed, at most 40 code points
  std::vector<std::size_t> rows;  // entry positions that pass the filters, newest first
  std::optional<RefreshKey> refresh_key;
  KindFilter kind = KindFilter::All;
  std::optional<TxCategory> category;  // none: all categories

  // Brings `rows` up to date with the game when anything it came from changed.
  void refresh(const engine::state::GameState& game);
  // Forgets the rows and their key (another game); the filters stay.
  void forget_rows();
};

}  // namespace ui::finance_board

namespace ui::finance {

enum class Tab : uint8_t { Overview = 0, Reports = 1, Ledger = 2, Loans = 3 };

// What a loan quote was worked out from; one differing input asks again.
struct QuoteInputs {
  int64_t amount = 0;
  int64_t cash = 0;
  std::size_t loans = 0;
  uint32_t term = 0;
  uint64_t minute = 0;
  bool operator==(const QuoteInputs&) const = default;
};
// The bank's answer as the console shows it.
struct Quote {
  int64_t daily_payment = 0;
  double annual_rate = 0.0;
  bool operator==(const Quote&) const = default;
};
// The last quote and its inputs. Empty until the first quote; then either
// no quote (the bank refused, or nothing to borrow) or one.
struct QuoteCache {
  std::optional<QuoteInputs> inputs;  // none: nothing computed yet
  std::optional<Quote> result;
};

}  // namespace ui::finance

namespace ui {

// What the finance screen keeps between frames. Lives for the whole run:
// the tab, the period kind, the ledger's filters and the loan form survive
// starting or loading another game; forget_game drops what belongs to the
// game being left.
struct FinanceUi {
  finance::Tab tab = finance::Tab::Overview;
  engine::finance::PeriodKind period = engine::finance::PeriodKind::Daily;
  uint32_t period_offset = 0;           // whole periods back; 0 is the one in progress
  bool opened = false;                  // the launch word has had its one chance
  bool offset_chosen = false;           // the first visit to this game set the offset
  std::optional<uint32_t> pending_repay;  // a loan id waiting for confirmation
  finance_board::LedgerView ledger;
  double loan_amount = 0.0;             // the bank console's amount; 0 or less: not chosen
  uint32_t loan_term = 90;              // days
  finance::QuoteCache quote_cache;

  // Loan ids restart in every game, and a new game may start on day 0: the
  // pending repayment, the cached quote and the ledger's rows go, and the
  // next visit chooses the report offset afresh. The launch word is still
  // read only once a run; tab, period kind, filters and form stay.
  void forget_game();
};

}  // namespace ui
