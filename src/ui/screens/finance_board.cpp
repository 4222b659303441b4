// The income statement and the ledger table: their rows and texts first,
// then the painting.
#include "ui/screens/finance_board.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/theme.hpp"

namespace ui::finance_board {

using engine::state::GameState;
using engine::state::Transaction;
using engine::state::TX_CATEGORY_COUNT;

namespace {

constexpr std::size_t REVENUE_FIRST = 0;
constexpr std::size_t OPERATING_FIRST = 4;
constexpr std::size_t CAPITAL_FIRST = 19;
constexpr std::size_t FINANCING_FIRST = 23;

// Icon numbers of the categories, in category order.
constexpr std::array<uint8_t, TX_CATEGORY_COUNT> CATEGORY_ICONS = {2, 36, 32, 7,  25, 5, 5, 6, 23, 3, 6, 6, 37,
                                                                   40, 8, 2,  5,  36, 7, 2, 2, 2,  5, 38, 7, 7};

// The sum of categories [first, last), held at the ends of the range.
int64_t sum_of(const PeriodReport& r, std::size_t first, std::size_t last) {
  int64_t s = 0;
  for (std::size_t i = first; i < last; ++i) s = engine::num::add_sat_i64(s, r.cats[i]);
  return s;
}

Color32 sign_colour(int64_t amount) { return amount < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN; }

// A group's heading, its non-zero categories, or "No activity".
void group_rows(std::vector<Row>& rows, const PeriodReport& r, Color32 colour, std::string_view title,
                std::size_t first, std::size_t last) {
  rows.push_back(Section{colour, title});
  const std::size_t before = rows.size();
  for (std::size_t i = first; i < last; ++i)
    if (r.cats[i] != 0) rows.push_back(Category{static_cast<TxCategory>(i)});
  if (rows.size() == before) rows.push_back(Empty{});
}

}  // namespace

// ---- the income statement ----

Icon category_icon(TxCategory category) {
  const std::size_t i = engine::state::tx_index(category);
  return i < CATEGORY_ICONS.size() ? static_cast<Icon>(CATEGORY_ICONS[i]) : Icon::Finance;
}

std::vector<Row> statement_rows(const PeriodReport& r) {
  std::vector<Row> rows;
  rows.reserve(TX_CATEGORY_COUNT + 16);
  group_rows(rows, r, theme::POSITIVE_GREEN, "Revenue", REVENUE_FIRST, OPERATING_FIRST);
  rows.push_back(Total{false, theme::POSITIVE_GREEN, sum_of(r, REVENUE_FIRST, OPERATING_FIRST), "Total revenue"});
  group_rows(rows, r, theme::NEGATIVE_RED, "Operating expenses", OPERATING_FIRST, CAPITAL_FIRST);
  rows.push_back(
      Total{false, theme::NEGATIVE_RED, sum_of(r, OPERATING_FIRST, CAPITAL_FIRST), "Total operating expenses"});
  const int64_t operating = sum_of(r, REVENUE_FIRST, CAPITAL_FIRST);
  rows.push_back(Total{true, sign_colour(operating), operating, "Operating profit"});
  group_rows(rows, r, theme::ACCENT_BLUE, "Capital", CAPITAL_FIRST, FINANCING_FIRST);
  group_rows(rows, r, theme::GOLD, "Financing", FINANCING_FIRST, TX_CATEGORY_COUNT);
  const int64_t net = sum_of(r, REVENUE_FIRST, TX_CATEGORY_COUNT);
  rows.push_back(Total{true, sign_colour(net), net, "Net cash flow"});
  return rows;
}

double statement_bar_top(const PeriodReport& r) {
  double top = 0.0;
  for (int64_t v : r.cats) top = std::max(top, std::abs(static_cast<double>(v)));
  return top > 0.0 ? top : 1.0;
}

float statement_bar_length(float x0, float x1, int64_t amount, double top) {
  const double len = static_cast<double>(x1 - x0) * std::abs(static_cast<double>(amount)) / top;
  return static_cast<float>(std::max(3.0, len));
}

Color32 total_figure_colour(const Total& total) { return total.amount == 0 ? theme::TEXT_PRIMARY : total.colour; }

// ---- the ledger: filters and matches ----

bool kind_passes(KindFilter kind, TxCategory category) {
  const TxGroup g = engine::state::tx_group(category);
  switch (kind) {
    case KindFilter::All: return true;
    case KindFilter::Revenue: return g == TxGroup::Revenue;
    case KindFilter::Expense: return g == TxGroup::Expense;
    case KindFilter::Capital: return g == TxGroup::Capital;
    case KindFilter::Financing: return g == TxGroup::Financing;
  }
  return true;
}

Color32 group_colour(TxGroup group) {
  switch (group) {
    case TxGroup::Revenue: return theme::POSITIVE_GREEN;
    case TxGroup::Expense: return theme::NEGATIVE_RED;
    case TxGroup::Capital: return theme::ACCENT_BLUE;
    case TxGroup::Financing: return theme::GOLD;
  }
  return theme::TEXT_MUTED;
}

bool filter_active(const LedgerView& view) {
  return view.kind != KindFilter::All || view.category.has_value() || !view.search.empty();
}

namespace {

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the lower-cased text contains the needle (already lower-cased).
// ASCII text, nearly every description, is compared as it is read: its full
// lower case is its ASCII lower case, so nothing is copied.
bool lower_contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (is_ascii(text)) {
    if (needle.size() > text.size()) return false;
    const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return ascii_lower(a) == b; });
    return it != text.end();
  }
  return engine::text::to_lower(text).find(needle) != std::string::npos;
}

// The categories' labels lower-cased, made once.
const std::array<std::string, TX_CATEGORY_COUNT>& lower_labels() {
  static const std::array<std::string, TX_CATEGORY_COUNT> labels = [] {
    std::array<std::string, TX_CATEGORY_COUNT> out;
    for (std::size_t i = 0; i < TX_CATEGORY_COUNT; ++i)
      out[i] = engine::text::to_lower(engine::state::TX_CATEGORY_LABELS[i]);
    return out;
  }();
  return labels;
}

}  // namespace

bool entry_matches(const Transaction& entry, KindFilter kind, std::optional<TxCategory> category,
                   std::string_view needle) {
  if (!kind_passes(kind, entry.category)) return false;
  if (category && *category != entry.category) return false;
  if (needle.empty()) return true;
  if (lower_contains(entry.description, needle)) return true;
  const std::size_t i = engine::state::tx_index(entry.category);
  return i < TX_CATEGORY_COUNT && lower_labels()[i].find(needle) != std::string::npos;
}

std::vector<std::size_t> ledger_matches(std::span<const Transaction> entries, KindFilter kind,
                                        std::optional<TxCategory> category, std::string_view needle,
                                        std::size_t from) {
  std::vector<std::size_t> out;
  for (std::size_t p = entries.size(); p > from; --p)
    if (entry_matches(entries[p - 1], kind, category, needle)) out.push_back(p - 1);
  return out;
}

bool only_new_postings(const RefreshKey& before, const RefreshKey& now) {
  if (before.kind != now.kind || before.category != now.category || before.search != now.search) return false;
  if (now.entries <= before.entries || now.next_id < before.next_id) return false;
  return now.next_id - before.next_id == now.entries - before.entries;
}

void LedgerView::refresh(const GameState& game) {
  const std::vector<Transaction>& entries = game.ledger.entries;
  RefreshKey key{game.ledger.next_id, entries.size(), kind, category, search};
  if (refresh_key && *refresh_key == key) return;
  const std::string needle = engine::text::search_query(search);
  if (refresh_key && only_new_postings(*refresh_key, key)) {
    // While the clock runs this is nearly every frame: only the new entries
    // are tested, and their matches go in front.
    std::vector<std::size_t> fresh = ledger_matches(entries, kind, category, needle, refresh_key->entries);
    rows.insert(rows.begin(), fresh.begin(), fresh.end());
  } else {
    rows = ledger_matches(entries, kind, category, needle);
  }
  refresh_key = std::move(key);
}

void LedgerView::forget_rows() {
  rows.clear();
  refresh_key.reset();
}

// ---- the category carousel ----

std::size_t carousel_position(std::optional<TxCategory> category) {
  if (!category) return 0;
  const std::size_t i = engine::state::tx_index(*category);
  return i < TX_CATEGORY_COUNT ? i + 1 : 0;
}

std::optional<TxCategory> carousel_category(std::size_t position) {
  if (position == 0) return std::nullopt;
  return engine::state::tx_category_at(position - 1);
}

std::string_view carousel_label(std::size_t position) {
  if (position == 0 || position > TX_CATEGORY_COUNT) return "All categories";
  return engine::state::TX_CATEGORY_LABELS[position - 1];
}

std::size_t carousel_step(std::size_t position, int step) {
  const auto n = static_cast<int64_t>(CAROUSEL_POSITIONS);
  const int64_t p = static_cast<int64_t>(std::min(position, CAROUSEL_POSITIONS - 1)) + step;
  return static_cast<std::size_t>(((p % n) + n) % n);
}

// ---- row texts ----

std::string date_time_text(uint64_t minute) {
  // The weekday is left out: the column is narrow.
  return fmt::format("{} {}", engine::time::short_date_string(minute), engine::time::time_string(minute));
}

std::string shown_description(std::string_view d) {
  constexpr std::string_view ARROW = "\u2192";
  constexpr std::string_view EN_DASH = "\u2013";
  std::string out;
  out.reserve(d.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t hit = d.find(ARROW, at);
    if (hit == std::string_view::npos) break;
    out.append(d.substr(at, hit - at));
    out.append(EN_DASH);
    at = hit + ARROW.size();
  }
  out.append(d.substr(at));
  return out;
}

std::string amount_text(int64_t amount) {
  return fmt::format("{}{}", amount >= 1 ? "+" : "", engine::fmt_int(amount));
}

Color32 amount_colour(int64_t amount) { return amount < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN; }

std::string aircraft_cell(const GameState& game, std::optional<uint32_t> aircraft_id) {
  if (!aircraft_id) return {};
  const engine::state::Aircraft* a = game.aircraft_by_id(*aircraft_id);
  return a != nullptr ? a->registration : std::string();
}

std::string route_cell(const GameState& game, std::optional<uint32_t> route_id) {
  if (!route_id) return {};
  const engine::state::Route* r = game.route_by_id(*route_id);
  return r != nullptr ? engine::route_code(r->origin, r->dest) : std::string();
}

// ---- the footer ----

BalanceCheck balance_check(const GameState& game) {
  const int64_t balance = game.ledger_balance();
  return {balance, balance == game.cash};
}

std::string balance_text(const BalanceCheck& check, int64_t cash) {
  if (check.passes) return fmt::format("Ledger balance = cash  ({})", engine::fmt_money_full(check.balance));
  return fmt::format("Ledger balance {} does not match cash {}", engine::fmt_money_full(check.balance),
                     engine::fmt_money_full(cash));
}

namespace {

std::string count(uint64_t n) {
  return engine::fmt_int(static_cast<int64_t>(std::min<uint64_t>(n, std::numeric_limits<int64_t>::max())));
}

}  // namespace

std::string count_text(std::size_t rows, std::size_t entries, uint64_t archived) {
  std::string out = fmt::format("{} of {} entries", count(rows), count(entries));
  if (archived > 0) out += fmt::format("  +  {} archived", count(archived));
  return out;
}

}  // namespace ui::finance_board
