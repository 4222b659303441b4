// The finance screen: the treasury desk with four tabs (Overview, Reports,
// Ledger and Loans) and the confirmation of an early loan repayment.
//
// Files: finance.cpp (the frame, the overview with the treasury hero, the
// period bar and the reports), finance_loans.cpp (the bank console and the
// active loans), finance_board.{hpp,cpp} (the income statement and the
// ledger table) and finance_charts.{hpp,cpp} (the chart kit).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/finance.hpp"
#include "engine/records.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/finance_board.hpp"
#include "ui/screens/finance_ui.hpp"
#include "ui/shell/ui_state_fwd.hpp"
#include "ui/tk/id.hpp"

namespace ui::finance {

using engine::finance::PeriodKind;
using engine::finance::PeriodReport;

}  // namespace ui::finance

namespace ui::finance {

using engine::state::GameState;

// ---- the frame ----

// The tab a launch word opens: lower-cased, whole words only.
Tab tab_for_word(std::string_view word);
// The start of a frame: on the program's first visit the launch word is
// taken (leaving none) and chosen from; on the first visit to a game the
// reports start on the last completed period (the current one on day 0).
void start_visit(FinanceUi& fin, uint64_t minute, std::optional<std::string>& tab_request);
// How the tab selector sits in the header, given the room beside the title
// and the automatic segment widths with and without icons: with icons,
// captions alone, captions in narrower segments (never narrower than a
// caption with 12 points to spare), or in a row of its own under the
// header where even those would run into the title.
struct TabFit {
  bool icons = true;
  float segment_width = 0.0f;  // 0: automatic
  bool own_row = false;
  bool operator==(const TabFit&) const = default;
};
TabFit tab_fit(float room, float auto_with_icons, float auto_plain);
// The left column of the Reports tab for the width w of its scroll area.
float reports_left_width(float w);
// The left column of the Loans tab for the available width W.
float loans_left_width(float w);
// The scroll area of the Overview or Reports body: one per tab, so each
// keeps its own position.
tk::Id body_scroll_id(Tab tab);
// The repayment dialog's text for a balance.
std::string repay_body(int64_t balance);

// ---- the overview ----

// The last completed days, oldest first, at most 30; today never.
struct History {
  std::vector<std::string> labels;
  std::vector<double> revenue;
  std::vector<double> expenses;  // costs as positive amounts
  std::vector<double> profit;
};
History history(const GameState& game);

// What the Overview and Reports tabs draw from, worked out once as the frame
// starts: a choice in the period bar shows from the next frame on.
struct Frame {
  PeriodReport report;  // the period the bar shows
  bool older = false;   // the period before it has data: the older button is on
  History history;      // the Overview's last 30 days; empty on Reports
};
Frame frame(const GameState& game, const FinanceUi& fin);
// "Day", "Week" or "Month".
std::string_view period_word(PeriodKind kind);
// Operating profit over revenue in percent; 0 without revenue.
double margin_percent(const PeriodReport& report);
// The chart height for the height h left in the viewport.
float chart_height(float h);
// A chart area's width in the chart row for the width available.
float chart_left_width(float w);

// Draws the tab: the treasury, two rows of key figures and the last 30 days.
void overview(tk::Ui& ui, const FinanceUi& fin, const GameState& game, const Frame& f);
// A row of legend entries: a glowing square and a caption each.
void legend(tk::Ui& ui, std::span<const std::pair<std::string_view, tk::Color32>> entries);

// ---- the treasury hero ----

// Closing cash of the last 30 completed days, oldest first, then the cash now.
std::vector<double> cash_series(const GameState& game);
// Share prices of the last 30 completed days that recorded one, then now.
std::vector<double> share_series(const GameState& game);

// A change chip: its text, its direction and whether it shows no change.
struct Delta {
  std::string text;
  bool up = false;
  bool flat = false;
  bool operator==(const Delta&) const = default;
};
// The cash against the last completed day's close; none without one.
std::optional<Delta> cash_delta(int64_t cash, std::span<const double> series);
// The share price against the last completed day's; none without one.
std::optional<Delta> share_delta(double price, std::span<const double> series);

// Draws the panel body: the cash column and the share column.
void hero(tk::Ui& ui, const GameState& game, float hero_width, std::span<const double> cash,
          std::span<const double> share);
// Draws one change chip.
void delta_chip(tk::Ui& ui, std::string_view text, bool up, bool flat);

// ---- the period bar and the reports ----

// The offset the older button probes, and the offset after the kind change
// (if any) of this frame.
struct Probe {
  uint32_t offset = 0;  // the offset the bar shows
  uint32_t probe = 1;   // the period whose data enables the older button
  bool operator==(const Probe&) const = default;
};
Probe period_probe(PeriodKind kind_now, PeriodKind kind_at_start, uint32_t offset);

// A cost category of the period as a bar: label, size and colour.
struct ExpenseItem {
  std::string_view label;
  double amount = 0.0;  // the cost as a positive number
  tk::Color32 colour;
  bool operator==(const ExpenseItem&) const = default;
};
inline constexpr std::array<tk::Color32, 8> EXPENSE_PALETTE = {
    theme::ACCENT_ORANGE, theme::ACCENT_BLUE, theme::GOLD, theme::LAVENDER,
    theme::SKY,           theme::PINK,        theme::POSITIVE_GREEN, theme::NEGATIVE_RED,
};
// The operating costs of the period, largest first (equal ones in category order).
std::vector<ExpenseItem> expense_items(const PeriodReport& report);
// The six operations chips: flights, passengers and cargo grouped, the
// punctuality counts plain.
struct OpsChip {
  std::string text;
  tk::Color32 colour;
  bool operator==(const OpsChip&) const = default;
};
std::array<OpsChip, 6> ops_chips(const PeriodReport& report);

// Draws the period bar inside the caller's row.
void period_bar(tk::Ui& ui, FinanceUi& fin, PeriodKind kind_at_start, const Frame& f);
// Draws the Reports body: the statement left, breakdown and operations right.
void reports(tk::Ui& ui, const PeriodReport& report, float left_width);

// ---- the ledger ----

void ledger_tab(tk::Ui& ui, finance_board::LedgerView& view, const GameState& game);

// ---- the loans ----

inline constexpr int64_t LOAN_STEP = 10'000;  // the console's amounts move in these steps
inline constexpr int64_t MIN_LENDING = 10'000;

// The amount as a frame starts: a quarter of the credit when none is chosen,
// then held to 10,000 .. credit.
double console_amount(double amount, int64_t credit);
// The slider's snap: whole steps, at least one, never beyond the credit.
double snapped_amount(double amount, int64_t credit);
// A share button's amount: whole steps of the share rounded down, at least one.
double share_amount(double share, int64_t credit);
// "{} days", ungrouped.
std::string term_label(uint32_t term);
// The cached quote: asked of the bank at most once per input set.
std::optional<Quote> quote(const GameState& game, FinanceUi& fin, int64_t amount, uint32_t term);
// The preview column's texts for a quote.
struct PreviewTexts {
  std::string per_day;  // "R 11,236 / day"
  std::string detail;   // "90 days · total ≈ R 1.01M · interest ≈ R 11.2K"
  std::string apr;      // "9.0% APR"
  bool operator==(const PreviewTexts&) const = default;
};
PreviewTexts preview_texts(const Quote& q, uint32_t term, int64_t amount);
// A loan card's figures.
uint32_t days_left(const engine::state::Loan& loan);
double repaid_fraction(const engine::state::Loan& loan);
std::string loan_line(const engine::state::Loan& loan);    // "9.0% APR · taken 01 Jan 2027"
std::string repaid_line(const engine::state::Loan& loan);  // "25% repaid of R 1.00M"

// What the loans tab and the repayment question ask, gathered while drawing.
struct Act {
  struct TakeLoan {
    int64_t amount = 0;
    uint32_t term = 0;
  };
  struct AskRepay {  // opens the repayment question
    uint32_t loan_id = 0;
  };
  struct Repay {  // the question answered
    uint32_t loan_id = 0;
  };
  std::variant<TakeLoan, AskRepay, Repay> v;
};
// Carries out the actions in order: one game operation each, with its toast
// (asking for a repayment only opens its question).
void apply_acts(GameState& game, UiState& state, std::span<const Act> acts);

void loans_tab(tk::Ui& ui, float left_width, float height, const GameState& game, UiState& state, FinanceUi& fin,
               std::vector<Act>& acts);
void bank_console(tk::Ui& ui, const GameState& game, FinanceUi& fin, std::vector<Act>& acts);
void active_loans(tk::Ui& ui, const GameState& game, std::vector<Act>& acts);

// ---- the screen ----

// One frame of the screen.
void show(tk::Ui& ui, GameState& game, UiState& state);

}  // namespace ui::finance
