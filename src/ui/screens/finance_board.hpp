// The finance screen's boards: the income statement of the Reports tab and
// the ledger table of the Ledger tab with its filters, match cache and
// balance check.
//
// The rows, matches and texts are pure functions declared here so tests
// reach them; income_statement, ledger_filters and ledger_board paint them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/finance.hpp"
#include "engine/records.hpp"
#include "ui/kit/icons.hpp"
#include "ui/screens/finance_ui.hpp"
#include "ui/tk/color.hpp"

namespace engine::state {
struct GameState;
}

namespace ui::tk {
struct Ui;
}

namespace ui::finance_board {

using engine::finance::PeriodReport;
using engine::state::TxCategory;
using engine::state::TxGroup;
using icons::Icon;
using tk::Color32;

// ---- the income statement ----

struct Section {
  Color32 colour;
  std::string_view title;
  bool operator==(const Section&) const = default;
};
struct Category {
  TxCategory category = TxCategory::TicketRevenue;
  bool operator==(const Category&) const = default;
};
struct Empty {
  bool operator==(const Empty&) const = default;
};
struct Total {
  bool emphasised = false;
  Color32 colour;
  int64_t amount = 0;
  std::string_view label;
  bool operator==(const Total&) const = default;
};
// One line of the statement, built first and then drawn.
using Row = std::variant<Section, Category, Empty, Total>;

// The icon each category shows, in category order.
Icon category_icon(TxCategory category);
// The statement's rows: revenue, operating expenses and their totals, the
// operating profit, capital, financing and the net cash flow; categories
// whose total is 0 have no line and an empty group says "No activity".
std::vector<Row> statement_rows(const PeriodReport& report);
// One bar scale for every line: the largest absolute category total, or 1.
double statement_bar_top(const PeriodReport& report);
// A category bar's length on a track from x0 to x1 (at least 3).
float statement_bar_length(float x0, float x1, int64_t amount, double top);
// A total's figure colour: a zero total is drawn in the primary text colour.
Color32 total_figure_colour(const Total& total);

// Draws the statement of the period at the available width.
void income_statement(tk::Ui& ui, const PeriodReport& report);

// ---- the ledger ----

inline constexpr std::size_t KIND_FILTER_COUNT = 5;
inline constexpr std::array<std::string_view, KIND_FILTER_COUNT> KIND_FILTER_LABELS = {"All", "Revenue", "Expense",
                                                                                        "Capital", "Financing"};

// Whether a category passes a kind filter.
bool kind_passes(KindFilter kind, TxCategory category);
// The colour of a category group (a table row's colour).
Color32 group_colour(TxGroup group);

inline constexpr std::size_t SEARCH_LIMIT = 40;  // code points

// Whether any filter narrows the list (a search of spaces counts).
bool filter_active(const LedgerView& view);
// Whether the entry passes kind, category and needle (the search as
// engine::text::search_query makes it; the description is tried first, then
// the category's label).
bool entry_matches(const engine::state::Transaction& entry, KindFilter kind, std::optional<TxCategory> category,
                   std::string_view needle);
// Positions from `from` to the last entry that pass, newest first.
std::vector<std::size_t> ledger_matches(std::span<const engine::state::Transaction> entries, KindFilter kind,
                                        std::optional<TxCategory> category, std::string_view needle,
                                        std::size_t from = 0);
// True when between two keys only postings were added: the filters are the
// same, and the entries grew by exactly as many as the ids did (no fold).
bool only_new_postings(const RefreshKey& before, const RefreshKey& now);

// The category carousel: 27 positions, 0 for "All categories".
inline constexpr std::size_t CAROUSEL_POSITIONS = 27;
std::size_t carousel_position(std::optional<TxCategory> category);
std::optional<TxCategory> carousel_category(std::size_t position);
std::string_view carousel_label(std::size_t position);
// One step (-1 or +1) around the 27 positions, wrapping both ways.
std::size_t carousel_step(std::size_t position, int step);

// Cell texts of a table row.
std::string date_time_text(uint64_t minute);        // "14 Mar 2027 07:05"
std::string shown_description(std::string_view d);  // every "→" drawn as "–"
std::string amount_text(int64_t amount);            // "+1,500", "-1,500", "0"
Color32 amount_colour(int64_t amount);
std::string aircraft_cell(const engine::state::GameState& game, std::optional<uint32_t> aircraft_id);
std::string route_cell(const engine::state::GameState& game, std::optional<uint32_t> route_id);

// The footer's balance check.
struct BalanceCheck {
  int64_t balance = 0;
  bool passes = false;
};
BalanceCheck balance_check(const engine::state::GameState& game);
std::string balance_text(const BalanceCheck& check, int64_t cash);
std::string count_text(std::size_t rows, std::size_t entries, uint64_t archived);

// The filter row; applies the player's changes to the view.
void ledger_filters(tk::Ui& ui, LedgerView& view);
// Refreshes the view, then draws the column header, the table and the footer.
void ledger_board(tk::Ui& ui, const engine::state::GameState& game, LedgerView& view);

}  // namespace ui::finance_board
