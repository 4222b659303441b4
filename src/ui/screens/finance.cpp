// The finance screen's frame, the Overview tab with the treasury hero, the
// period bar and the Reports tab. The loans are in finance_loans.cpp.
#include "ui/screens/finance.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <compare>
#include <utility>

#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/finance_board.hpp"
#include "ui/screens/finance_charts.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui {

// Drops what belongs to one game and keeps the tab, the period kind and the opened flag. Clearing
// offset_chosen makes the next start_visit pick the starting period again. The pending repayment
// has to go because it is only a loan id, which could match another loan in the next game.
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
using icons::Icon;
using tk::Color32;
using tk::Rect;

namespace {

// Counted as offsets back from today, 30 down to 1, so the unfinished day never enters the charts.
constexpr std::size_t HISTORY_DAYS = 30;
// Counts accepted reports, not calendar days. The callers append today's live value, so a
// sparkline has at most 31 points.
constexpr std::size_t SERIES_DAYS = 30;

// ---- the frame's layout ----
constexpr float TAB_HEIGHT = 36.0f;
constexpr float BELOW_HEADER = 6.0f;
constexpr float BELOW_PERIOD_BAR = 6.0f;
constexpr std::array<hud::SegItem<Tab>, 4> TABS = {{{Tab::Overview, Icon::Gauge, "Overview"},
                                                    {Tab::Reports, Icon::Stats, "Reports"},
                                                    {Tab::Ledger, Icon::Operations, "Ledger"},
                                                    {Tab::Loans, Icon::Finance, "Loans"}}};
// Must list the same tabs in the same order as TABS: tab_fit divides the room by TABS.size() for
// both, and either array may feed the selector.
constexpr std::array<hud::SegItem<Tab>, 4> TABS_PLAIN = {{{Tab::Overview, {}, "Overview"},
                                                          {Tab::Reports, {}, "Reports"},
                                                          {Tab::Ledger, {}, "Ledger"},
                                                          {Tab::Loans, {}, "Loans"}}};

// ---- the overview ----
constexpr float SECTION_GAP = 10.0f;     // between the treasury, the tiles and the charts
constexpr float TILE_ROW_GAP = 6.0f;
constexpr float TILES_ABREAST_FROM = 820.0f;  // narrower: two tiles a row
constexpr float TILE_MARGIN = 14.0f;      // the KPI card's inner margin
constexpr float TILE_CAPTION_SPARE = 20.0f;  // the caption row's icon and gap
constexpr float TILE_CAPTION_SIZE = theme::TYPE_CAPTION;
constexpr float CHART_ROW_GAP = 12.0f;
constexpr float CHART_PANEL_EXTRA = 52.0f;  // a chart panel's height over its chart's
constexpr float LEGEND_CELL = 14.0f;
constexpr float LEGEND_SQUARE_INSET = 3.0f;
constexpr float LEGEND_GAP = 8.0f;

// ---- the treasury hero ----
constexpr float HERO_GAP = 18.0f;
constexpr float HERO_HEIGHT = 150.0f;
constexpr float HERO_MIN_WIDTH = 300.0f;
constexpr float HERO_WIDTH_SHARE = 0.64f;
constexpr float CASH_FIGURE_SIZE = 46.0f;
constexpr float SHARE_FIGURE_SIZE = 34.0f;
constexpr float HERO_CAPTION_SIZE = theme::TYPE_SMALL;
constexpr float CASH_SPARK_HEIGHT = 64.0f;
constexpr float SHARE_SPARK_HEIGHT = 44.0f;
constexpr float SPARK_INSET = 6.0f;         // the line inside its box; the clip reaches as far out
constexpr float CREST_SIZE = 30.0f;
constexpr float COMPANY_VALUE_SIZE = theme::TYPE_LABEL;
constexpr float CHIP_HEIGHT = 22.0f;
constexpr float CHIP_TEXT_SIZE = theme::TYPE_CAPTION;

// ---- the period bar and the reports ----
constexpr float PERIOD_SPACING = 10.0f;
constexpr float PERIOD_BOX_WIDTH = 230.0f;
constexpr float PERIOD_ROW_GAP = 6.0f;   // when the bar takes two rows
constexpr float SEG_TRACK = 4.0f;        // a selector's width beyond its segments
constexpr float LIVE_CHIP_EXTRA = 9.0f;  // a live chip's ringing dot
constexpr float PERIOD_BOX_CUT = 9.0f;
constexpr float PERIOD_BOX_HEIGHT = 40.0f;
constexpr float PERIOD_LABEL_SIZE = theme::TYPE_VALUE;
constexpr Color32 PERIOD_BOX_FILL = theme::FIELD_FILL;
constexpr float REPORTS_GAP = 12.0f;
constexpr float REPORTS_MIN_HEIGHT = 10.0f;
constexpr float REPORTS_PANEL_GAP = 8.0f;
constexpr float EMPTY_NOTE_SPACE = 20.0f;
constexpr float OPS_CHIP_GAP_X = 8.0f;
constexpr float OPS_CHIP_GAP_Y = 6.0f;
constexpr float OPS_MARGIN_SPACE = 8.0f;
constexpr float MARGIN_BAR_HEIGHT = 14.0f;
constexpr uint32_t MARGIN_BAR_CELLS = 20;
constexpr float EMPTY_NOTE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float LEDGER_FILTER_SPACE = 4.0f;

// The day number is capped before it is narrowed, so a huge minute count gives UINT32_MAX instead
// of wrapping round to an early day.
uint32_t today_of(const GameState& game) {
  return static_cast<uint32_t>(std::min<uint64_t>(game.minute / engine::time::MINUTES_PER_DAY, UINT32_MAX));
}

}  // namespace

// ---- the frame ----

Tab tab_for_word(std::string_view word) {
  // Lower-cased first, so the case of the request does not matter. A word that matches nothing,
  // the empty one included, opens the Overview.
  const std::string w = engine::text::to_lower(word);
  if (w == "loan" || w == "loans") return Tab::Loans;
  if (w == "ledger") return Tab::Ledger;
  if (w == "reports" || w == "statement") return Tab::Reports;
  return Tab::Overview;
}

// Two separate latches: `opened` guards the tab request and `offset_chosen` the starting period.
// forget_game clears only the second, so a new game gets a fresh period without the tab being
// moved. show calls this first, before anything reads the tab or the offset.
void start_visit(FinanceUi& fin, uint64_t minute, std::optional<std::string>& tab_request) {
  if (!fin.opened) {
    fin.opened = true;
    // The exchange empties the request as it reads it, so one request moves the tab once and the
    // player's later choice stands. A request that arrives while `opened` is set stays where it
    // is.
    if (std::optional<std::string> word = std::exchange(tab_request, std::nullopt)) fin.tab = tab_for_word(*word);
  }
  // Offset 0 is the period in progress and 1 the one before it. Once the offset is chosen, later
  // frames leave it to the player.
  if (!fin.offset_chosen) {
    fin.offset_chosen = true;
    // Day 0 has no completed period to show yet.
    fin.period_offset = minute / engine::time::MINUTES_PER_DAY == 0 ? 0 : 1;
  }
}

// Tries the roomiest form first: icons, plain captions, plain captions in narrowed segments, and
// last a row of their own. With automatic widths of 120 and 100, icons need 4 * 120 + 4 = 484 and
// plain captions 404. A room of 360 gives segments of 89, above the least of 100 - 26 + 12 = 86. A
// room of 340 gives 84, too little, so the tabs move to their own row.
TabFit tab_fit(float room, float auto_with_icons, float auto_plain) {
  constexpr float PADDING = 26.0f;  // of an automatic segment around its caption
  constexpr float SPARE = 12.0f;    // the least a narrowed segment keeps around its caption
  const float n = static_cast<float>(TABS.size());
  if (n * auto_with_icons + SEG_TRACK <= room) return {true, 0.0f, false};
  if (n * auto_plain + SEG_TRACK <= room) return {false, 0.0f, false};
  // The selector's track is taken off before the division, or the four segments together would
  // overrun the room by that much.
  const float narrowed = (room - SEG_TRACK) / n;
  if (narrowed >= auto_plain - PADDING + SPARE) return {false, narrowed, false};
  return {false, 0.0f, true};
}

// A share of 58 percent, at least 360, but the right column's 280 comes first. A width of 1000
// gives 580, and 500 gives 220 because the cap beats the minimum. Below 280 the result is
// negative, which reports() raises to 0.
float reports_left_width(float w) { return std::min(w - 280.0f, std::max(0.58f * w, 360.0f)); }

// The same scheme as the reports with 300 kept for the right side: 1000 gives 470, and 600 gives
// 300 instead of the 380 minimum. Below 300 the result is negative.
float loans_left_width(float w) { return std::min(w - 300.0f, std::max(0.47f * w, 380.0f)); }

// The tab is part of the id, so Overview and Reports, which share one scroll area call, do not
// share a scroll position.
tk::Id body_scroll_id(Tab tab) { return tk::Id::make("fin_body").with(static_cast<uint8_t>(tab)); }

std::string repay_body(int64_t balance) {
  return fmt::format("Pay off the remaining balance of {} now? There is no penalty.", engine::fmt_money_full(balance));
}

// ---- the overview ----

History history(const GameState& game) {
  History h;
  // Counts down from the oldest day, so the vectors come out oldest first, ready to be drawn left
  // to right.
  for (uint32_t k = HISTORY_DAYS; k >= 1; --k) {
    const PeriodReport r = game.period_report(PeriodKind::Daily, k);
    // A day without a report is skipped in all four vectors at once. That keeps them equally long
    // and aligned by index, and it closes the gap instead of drawing a false zero.
    if (r.label == engine::finance::NO_DATA) continue;
    h.labels.push_back(r.label);
    h.revenue.push_back(static_cast<double>(r.revenue()));
    h.expenses.push_back(static_cast<double>(r.operating_expenses()));
    h.profit.push_back(static_cast<double>(r.operating_profit()));
  }
  return h;
}

// Takes the figures for the kind and offset as they stand when the frame begins. The period bar
// may change both afterwards, and the change reaches the report on the next frame.
Frame frame(const GameState& game, const FinanceUi& fin) {
  Frame f;
  f.report = game.period_report(fin.period, fin.period_offset);
  // An older period exists if the next offset back has data. The test against UINT32_MAX comes
  // first because adding 1 there would wrap to 0 and ask about the period in progress instead.
  f.older = fin.period_offset != UINT32_MAX &&
            game.period_report(fin.period, fin.period_offset + 1).label != engine::finance::NO_DATA;
  // The history costs thirty more reports, so it is built only for the Overview; on the Reports
  // tab it stays empty.
  if (fin.tab == Tab::Overview) f.history = history(game);
  return f;
}

std::string_view period_word(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::Daily: return "Day";
    case PeriodKind::Weekly: return "Week";
    case PeriodKind::Monthly: return "Month";
  }
  // Reached only by a value outside the enumeration; it reads as a day.
  return "Day";
}

// Gives percent, not a share: a profit of 50 on a revenue of 200 is 25, and a loss of 50 is -25.
// Without revenue there is nothing to divide by, so the result is 0 even when there were expenses.
double margin_percent(const PeriodReport& report) {
  const int64_t revenue = report.revenue();
  if (revenue <= 0) return 0.0;
  return static_cast<double>(report.operating_profit()) / static_cast<double>(revenue) * 100.0;
}

// The room less 60, held between 190 and 330: a height of 300 gives 240, 200 gives 190 and 500
// gives 330. On a low window the chart keeps its 190 and the tab scrolls.
float chart_height(float h) { return std::min(330.0f, std::max(190.0f, h - 60.0f)); }

// The 6 is half of CHART_ROW_GAP, so both charts give up the same amount for the gap. A width of
// 1000 splits into 594, the gap of 12, and 394.
float chart_left_width(float w) { return 0.6f * w - 6.0f; }

// ---- the treasury hero ----

namespace {

// Walks the completed day reports newest first, keeps those `keep` accepts,
// at most 30, and gives their values oldest first.
template <typename Keep, typename Value>
std::vector<double> last_days(const GameState& game, Keep&& keep, Value&& value) {
  // Used to leave out today's own report, whose figures are not final. The callers append the live
  // value in its place.
  const uint32_t today = today_of(game);
  std::vector<double> out;
  // One place more than the limit, for the live value the callers push.
  out.reserve(SERIES_DAYS + 1);
  // The limit is on accepted values, so a report that `keep` turns down uses up no place and the
  // walk goes further back to fill it. This relies on the reports being stored oldest first.
  for (auto it = game.reports.rbegin(); it != game.reports.rend() && out.size() < SERIES_DAYS; ++it)
    if (it->day < today && keep(*it)) out.push_back(value(*it));
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

// The last point is the live cash and the one before it the closing cash of the newest completed
// day; cash_delta relies on that order. Before any day is complete the series is the live value
// alone.
std::vector<double> cash_series(const GameState& game) {
  std::vector<double> s = last_days(
      game, [](const DayReport&) { return true; }, [](const DayReport& r) { return static_cast<double>(r.cash_end); });
  s.push_back(static_cast<double>(game.cash));
  return s;
}

// Days without a positive share price are left out, since a zero would draw a plunge to the floor
// and leave share_delta nothing to divide by. The point before the last is therefore the last
// price on record, not necessarily yesterday's.
std::vector<double> share_series(const GameState& game) {
  std::vector<double> s = last_days(
      game, [](const DayReport& r) { return r.share_price > 0.0; }, [](const DayReport& r) { return r.share_price; });
  s.push_back(game.share_price());
  return s;
}

// Compares with the point before the last, the newest completed day's close; with one point there
// is nothing to compare and no chip. The present cash comes in as an integer because the series
// holds doubles, which lose exactness for very large amounts.
std::optional<Delta> cash_delta(int64_t cash, std::span<const double> series) {
  if (series.size() < 2) return std::nullopt;
  const int64_t prev = engine::num::round_i64(series[series.size() - 2]);
  // Subtraction and negation both saturate, so cash at the ends of the int64 range cannot
  // overflow. The text carries the size only and the flags the direction: 900 against 1,000 gives
  // an amount of 100 with `up` and `flat` both false.
  const int64_t diff = engine::num::sub_sat_i64(cash, prev);
  return Delta{fmt::format("{} vs day start", engine::fmt_money(diff < 0 ? engine::num::neg_sat_i64(diff) : diff)),
               diff > 0, diff == 0};
}

std::optional<Delta> share_delta(double price, std::span<const double> series) {
  if (series.size() < 2) return std::nullopt;
  const double prev = series[series.size() - 2];
  // From 50 to 51 the change is 2 percent. A previous price of 0 or less would make the division
  // meaningless, so it counts as no change.
  const double change = prev > 0.0 ? (price - prev) / prev * 100.0 : 0.0;
  const double size = std::abs(change);
  // 0.005 is where two decimals begin to show 0.01, so a change that prints as 0.00 is flat even
  // if `up` is true. The negated comparison also turns a NaN into flat, which a plain "less than"
  // would not.
  return Delta{engine::fmt_percent(size, 2), change > 0.0, !(size >= 0.005)};
}

// ---- the period bar and the reports ----

Probe period_probe(PeriodKind kind_now, PeriodKind kind_at_start, uint32_t offset) {
  // A new kind starts again at its period in progress.
  if (kind_now != kind_at_start) return {0, 1};
  // At the largest offset the probe stays equal to the offset, and the period bar reads that
  // equality as "no older period".
  return {offset, offset == UINT32_MAX ? offset : offset + 1};
}

// Turns the report's negative expense totals into positive amounts for the bars, largest first.
// The result is empty when nothing was spent, and expense_breakdown shows a note for that.
std::vector<ExpenseItem> expense_items(const PeriodReport& report) {
  std::vector<ExpenseItem> items;
  for (std::size_t i = 0; i < TX_CATEGORY_COUNT; ++i) {
    const std::optional<engine::state::TxCategory> category = engine::state::tx_category_at(i);
    if (!category || engine::state::tx_group(*category) != engine::state::TxGroup::Expense) continue;
    // Expenses are stored as negative sums. A category at zero, or one whose refunds outweigh its
    // costs, has no bar length to show and is dropped.
    if (report.cats[i] >= 0) continue;
    // The value becomes a double before the sign is turned, so even the lowest integer can be
    // negated. The colour follows the category's index, not its rank, so a category keeps its
    // colour from period to period; past the palette's end the colours repeat.
    items.push_back({engine::state::TX_CATEGORY_LABELS[i], -static_cast<double>(report.cats[i]),
                     EXPENSE_PALETTE[i % EXPENSE_PALETTE.size()]});
  }
  // Stable, so equal amounts stay in category order and the bars do not swap places between
  // frames.
  std::stable_sort(items.begin(), items.end(), [](const ExpenseItem& a, const ExpenseItem& b) {
    // strong_order puts every double in one total order, NaN included, which the sort needs; a
    // plain comparison breaks that requirement on a NaN.
    return std::strong_order(a.amount, b.amount) > 0;
  });
  return items;
}

std::array<OpsChip, 6> ops_chips(const PeriodReport& r) {
  const auto grouped = [](uint64_t n) {
    // The formatter takes a signed number, so the count is capped at INT64_MAX first; a bare cast
    // of a larger one would come out negative.
    return engine::fmt_int(static_cast<int64_t>(std::min<uint64_t>(n, INT64_MAX)));
  };
  return {{
      {engine::fmt_count(r.flights, "flight", "flights"), theme::ACCENT_BLUE},
      {engine::fmt_count(r.pax, "passenger", "passengers"), theme::ACCENT_BLUE},
      {fmt::format("{} kg cargo", grouped(r.cargo_kg)), theme::ACCENT_BLUE},
      {fmt::format("{} on time", r.on_time), theme::POSITIVE_GREEN},
      {fmt::format("{} delayed", r.delayed), theme::GOLD},
      {fmt::format("{} cancelled", r.cancelled), theme::NEGATIVE_RED},
  }};
}

// ---- drawing ----

namespace {

std::string money(double v) { return engine::fmt_money_rounded(v); }

// A caption cut to a KPI tile's room, so that a narrow tile never runs its
// caption into the next one.
std::string tile_caption(const tk::Ui& column, std::string_view label) {
  // Needs the column's own Ui, so it has to be called inside the tile's callback: the row's width
  // would allow too long a caption. A column 200 wide leaves 200 - 28 - 20 = 152.
  const float room = column.available_width() - 2.0f * TILE_MARGIN - TILE_CAPTION_SPARE;
  return hud::fit_caps(column.painter, label, TILE_CAPTION_SIZE, theme::semibold(), room);
}

// Four tiles abreast, or two rows of two where four would be too narrow for
// their figures.
template <typename... Tile>
void tile_rows(tk::Ui& ui, Tile&&... tiles) {
  // The tiles are lambdas of different types, and std::function lets one array hold them. Pass
  // exactly four: a fifth does not compile, while a missing one leaves an empty function that
  // throws when called.
  std::array<std::function<void(tk::Ui&)>, 4> cells = {std::forward<Tile>(tiles)...};
  if (ui.available_width() >= TILES_ABREAST_FROM) {
    ui.columns(4, [&](std::span<tk::Ui> c) {
      for (std::size_t i = 0; i < 4; ++i) cells[i](c[i]);
    });
    return;
  }
  for (std::size_t r = 0; r < 2; ++r) {
    if (r > 0) ui.add_space(TILE_ROW_GAP);
    ui.columns(2, [&](std::span<tk::Ui> c) {
      // Row 0 takes tiles 0 and 1 and row 1 takes 2 and 3, so the reading order is the same as
      // with four abreast.
      cells[2 * r](c[0]);
      cells[2 * r + 1](c[1]);
    });
  }
}

}  // namespace

void legend(tk::Ui& ui, std::span<const std::pair<std::string_view, Color32>> entries) {
  // The row's own spacing between a square and its word, and the gap on top
  // of it before the next entry.
  ui.horizontal([&](tk::Ui& row) {
    for (const auto& [label, colour] : entries) {
      auto [cell, unused] = row.allocate_exact_size({LEGEND_CELL, LEGEND_CELL}, tk::Sense::hover());
      (void)unused;
      // An inset of 3 on each side leaves a square of 8 in the cell of 14, with room around it for
      // the glow.
      const Rect square = cell.shrink(LEGEND_SQUARE_INSET);
      // The glow goes down before the solid square, which would otherwise be tinted by it.
      row.painter.add(tk::RectShape{square, tk::CornerRadius::same(2.8f), hud::additive(colour, 0.5f), {}, 8.0f});
      row.painter.rect_filled(square, tk::CornerRadius::same(2.0f), colour);
      hud::caption(row, label, theme::TYPE_CAPTION, theme::TEXT_MUTED);
      row.add_space(LEGEND_GAP);
    }
  });
}

void delta_chip(tk::Ui& ui, std::string_view label, bool up, bool flat) {
  const float tw = hud::caps_width(ui.painter, label, CHIP_TEXT_SIZE, theme::semibold());
  // The text starts 25 from the left, so the extra 38 leaves 13 free on its right. The space is
  // claimed before the visibility test; otherwise the layout would shift as the chip scrolls out
  // of view.
  auto [rect, unused] = ui.allocate_exact_size({tw + 38.0f, CHIP_HEIGHT}, tk::Sense::hover());
  (void)unused;
  if (!ui.is_rect_visible(rect)) return;
  const Color32 trend = up ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
  // `flat` wins over `up`, so a change too small to print is grey and has no arrow, whichever way
  // it went.
  const Color32 k = flat ? theme::TEXT_MUTED : trend;
  const tk::Painter& p = ui.painter;
  // The channels are scaled by the same share as the alpha, as premultiplied colours need: 0.16 of
  // 255 is about 41, and 0.6 of 255 is 153 for the edge.
  const Color32 fill{tk::channel(k.r * 0.16), tk::channel(k.g * 0.16), tk::channel(k.b * 0.16), 41};
  const Color32 edge{tk::channel(k.r * 0.6), tk::channel(k.g * 0.6), tk::channel(k.b * 0.6), 153};
  p.add(tk::convex_polygon(hud::chamfer(rect, 5.0f), fill, {1.0f, edge}));
  const float cy = rect.center().y;
  if (!flat) {
    const Rect icon = Rect::from_center_size({rect.min.x + 13.0f, cy}, {12.0f, 12.0f});
    icons::paint_icon(p, icon, up ? Icon::ArrowUp : Icon::ArrowDown, trend);
  }
  // The text keeps its place when there is no arrow, so the chip's width depends on the text
  // alone.
  hud::paint_caps(p, rect.min.x + 25.0f, cy, tk::Align2::left_center(), label, CHIP_TEXT_SIZE, theme::semibold(),
                  hud::lighten(k, 0.3f));
}

namespace {

// A sparkline in a box of the whole width: the line inside the box less its
// inset, its glow and end dot free to reach as far beyond the top and bottom.
void spark_box(tk::Ui& ui, float height, std::span<const double> values, Color32 colour) {
  auto [box, unused] = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover());
  (void)unused;
  if (!ui.is_rect_visible(box)) return;
  // The clip grows only up and down; sideways the line still ends at the box, so it cannot paint
  // into the neighbouring column.
  const tk::Painter p = ui.painter.with_clip_rect(box.expand2({0.0f, SPARK_INSET}));
  finance_charts::sparkline(p, box.shrink(SPARK_INSET), values, colour);
}

void cash_column(tk::Ui& col, const GameState& game, std::span<const double> series) {
  const bool overdrawn = game.cash < 0;
  hud::caption(col, "Cash on hand", HERO_CAPTION_SIZE, theme::TEXT_MUTED);
  // The animation runs in doubles, so each step is rounded to a whole amount before the money
  // formatter sees it.
  hud::animated_number_ex(
      col, "fin_cash_hero", static_cast<double>(game.cash),
      [](double v) { return engine::fmt_money_full(engine::num::round_i64(v)); },
      hud::NumberStyle{theme::bold(), CASH_FIGURE_SIZE, overdrawn ? theme::NEGATIVE_RED : theme::TEXT_PRIMARY, true});
  const std::optional<Delta> delta = cash_delta(game.cash, series);
  // The row is opened only when it will hold something, or an empty one would still take space
  // above the sparkline. On the first day there is no delta, yet overdrawn cash still shows its
  // chip.
  if (delta || overdrawn) {
    col.horizontal([&](tk::Ui& row) {
      if (delta) delta_chip(row, delta->text, delta->up, delta->flat);
      if (overdrawn) hud::chip(row, "Overdrawn", theme::NEGATIVE_RED, true);
    });
  }
  spark_box(col, CASH_SPARK_HEIGHT, series, overdrawn ? theme::NEGATIVE_RED : theme::ACCENT_ORANGE);
}

void share_column(tk::Ui& col, const GameState& game, std::span<const double> series) {
  const double price = game.share_price();
  col.horizontal_top([&](tk::Ui& row) {
    hud::crest(row, game.airline.code, theme::ACCENT_ORANGE, CREST_SIZE);
    row.vertical([&](tk::Ui& figure) {
      // Removes the spacing between the caption and the figure, so that the two stay together
      // beside the crest.
      figure.spacing.item_spacing.y = 0.0f;
      hud::caption(figure, fmt::format("{} · share price", game.airline.code), HERO_CAPTION_SIZE, theme::TEXT_MUTED);
      hud::animated_number_ex(figure, "fin_share", price, [](double v) { return engine::fmt_share_price(v); },
                              hud::NumberStyle{theme::bold(), SHARE_FIGURE_SIZE, theme::TEXT_PRIMARY, true});
    });
  });
  if (const std::optional<Delta> delta = share_delta(price, series)) delta_chip(col, delta->text, delta->up, delta->flat);
  spark_box(col, SHARE_SPARK_HEIGHT, series, theme::POSITIVE_GREEN);
  col.label(hud::regular_text(fmt::format("Company value {}", engine::fmt_money(game.valuation())), COMPANY_VALUE_SIZE,
                 theme::TEXT_MUTED));
}

}  // namespace

void hero(tk::Ui& ui, const GameState& game, float hero_width, std::span<const double> cash,
          std::span<const double> share) {
  ui.allocate_ui_with_layout({ui.available_width(), HERO_HEIGHT}, tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& row) {
                               row.spacing.item_spacing.x = HERO_GAP;
                               // The cash column is 40 narrower than the hero width passed in, and
                               // never negative. In a tab 1000 wide that is 640 - 40 = 600.
                               const float cash_w = std::max(hero_width - 40.0f, 0.0f);
                               row.allocate_ui_with_layout({cash_w, HERO_HEIGHT}, tk::Layout::top_down(tk::Align::Min),
                                                           [&](tk::Ui& col) {
                                                             // Claims the full column even if its content is
                                                             // narrower; otherwise the share column would slide
                                                             // left as the cash figure changes length.
                                                             col.set_min_size({cash_w, HERO_HEIGHT});
                                                             cash_column(col, game, cash);
                                                           });
                               // Read after the cash column has been laid out, so it is what that
                               // column and the gap left over. It is clamped because a narrow
                               // window may leave nothing.
                               const float share_w = std::max(row.available_width(), 0.0f);
                               row.allocate_ui_with_layout({share_w, HERO_HEIGHT}, tk::Layout::top_down(tk::Align::Min),
                                                           [&](tk::Ui& col) {
                                                             col.set_min_size({share_w, HERO_HEIGHT});
                                                             share_column(col, game, share);
                                                           });
                             });
}

void overview(tk::Ui& ui, const FinanceUi& fin, const GameState& game, const Frame& f) {
  // Measured before the panel is opened, so the hero's share is of the whole tab and not of the
  // panel's inner width. At 400 the share would be 256, and the minimum of 300 takes over.
  const float w = ui.available_width();
  const std::vector<double> cash = cash_series(game);
  const std::vector<double> share = share_series(game);
  hud::panel("Treasury", theme::ACCENT_ORANGE, Icon::Finance).show(ui, [&](tk::Ui& body) {
    hero(body, game, std::max(HERO_WIDTH_SHARE * w, HERO_MIN_WIDTH), cash, share);
  });
  ui.add_space(SECTION_GAP);

  // The report taken when the frame began. After a click in the period bar these tiles show the
  // former period for one more frame.
  const PeriodReport& r = f.report;
  const std::string_view word = period_word(fin.period);
  const int64_t profit = r.operating_profit();
  const Color32 profit_colour = theme::profit_colour(static_cast<double>(profit));
  const int64_t debt = game.total_loan_balance();
  const auto percent = [](double v) { return engine::fmt_percent(v, 1); };
  tile_rows(
      ui,
      [&](tk::Ui& c) {
        hud::kpi_tile(c, "fin_assets", tile_caption(c, "Total assets"), Icon::WorldMap,
                      static_cast<double>(game.total_assets()), money, theme::ACCENT_BLUE);
      },
      [&](tk::Ui& c) {
        hud::kpi_tile(c, "fin_fleet", tile_caption(c, "Aircraft value"), Icon::Fleet,
                      static_cast<double>(game.fleet_resale_value()), money, theme::ACCENT_BLUE);
      },
      [&](tk::Ui& c) {
        // Any debt is gold; none at all is green, so a loan-free company reads as good news.
        hud::kpi_tile(c, "fin_loans", tile_caption(c, "Outstanding loans"), Icon::Finance, static_cast<double>(debt),
                      money, debt > 0 ? theme::GOLD : theme::POSITIVE_GREEN);
      },
      [&](tk::Ui& c) {
        hud::kpi_tile(c, "fin_margin", tile_caption(c, fmt::format("Operating margin · {}", word)), Icon::Gauge,
                      margin_percent(r), percent, profit_colour);
      });
  ui.add_space(TILE_ROW_GAP);
  // The period kind is part of these ids, so a tile's state for days is kept apart from that for
  // weeks or months. The amounts differ in scale between kinds and should not run into each other.
  const auto id = [&](std::string_view name) { return std::pair<std::string_view, PeriodKind>(name, fin.period); };
  const int64_t flow = r.cash_flow();
  tile_rows(
      ui,
      [&](tk::Ui& c) {
        hud::kpi_tile(c, id("fin_rev"), tile_caption(c, fmt::format("Revenue · {}", word)), Icon::ArrowUp,
                      static_cast<double>(r.revenue()), money, theme::POSITIVE_GREEN);
      },
      [&](tk::Ui& c) {
        hud::kpi_tile(c, id("fin_exp"), tile_caption(c, fmt::format("Expenses · {}", word)), Icon::ArrowDown,
                      static_cast<double>(r.operating_expenses()), money, theme::NEGATIVE_RED);
      },
      [&](tk::Ui& c) {
        hud::kpi_tile(c, id("fin_pl"), tile_caption(c, fmt::format("Profit / loss · {}", word)), Icon::Stats,
                      static_cast<double>(profit), money, profit_colour);
      },
      [&](tk::Ui& c) {
        hud::kpi_tile(c, id("fin_cf"), tile_caption(c, fmt::format("Cash flow · {}", word)), Icon::Bolt,
                      static_cast<double>(flow), money, flow < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN);
      });
  ui.add_space(SECTION_GAP);

  // The charts cover the last thirty days whatever period the bar has chosen; only the tiles above
  // follow it.
  const History& h = f.history;
  // Read after the treasury and the tiles have taken their space, so the charts get the height
  // that remains, within chart_height's limits.
  const float chart_h = chart_height(ui.available_size().y);
  ui.allocate_ui_with_layout({ui.available_width(), chart_h + CHART_PANEL_EXTRA},
                             tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = CHART_ROW_GAP;
    const float left_w = chart_left_width(row.available_width());
    row.allocate_ui_with_layout({left_w, chart_h + CHART_PANEL_EXTRA}, tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& area) {
      hud::panel("Revenue vs expenses · last 30 days", theme::ACCENT_BLUE, Icon::Stats).show(area, [&](tk::Ui& body) {
        const std::array<std::pair<std::string_view, Color32>, 2> keys = {
            {{"Revenue", theme::POSITIVE_GREEN}, {"Expenses", theme::NEGATIVE_RED}}};
        legend(body, keys);
        const std::array<finance_charts::Series, 2> series = {{
            {h.revenue, "Revenue", theme::POSITIVE_GREEN, true},
            {h.expenses, "Expenses", theme::NEGATIVE_RED, false},
        }};
        finance_charts::line_chart(body, body.available_width(), chart_h, series, h.labels);
      });
    });
    // The left panel and the gap are already laid out, so the available width is exactly the right
    // panel's part.
    row.allocate_ui_with_layout({row.available_width(), chart_h + CHART_PANEL_EXTRA},
                                tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& area) {
      hud::panel("Profit per day", theme::POSITIVE_GREEN, Icon::Stats).show(area, [&](tk::Ui& body) {
        const std::array<std::pair<std::string_view, Color32>, 2> keys = {
            {{"Profit", theme::POSITIVE_GREEN}, {"Loss", theme::NEGATIVE_RED}}};
        legend(body, keys);
        finance_charts::bar_chart(body, body.available_width(), chart_h, h.profit, h.labels);
      });
    });
  });
}

// ---- the period bar ----

void period_bar(tk::Ui& ui, FinanceUi& fin, PeriodKind kind_at_start, const Frame& f) {
  static constexpr std::array<std::pair<PeriodKind, std::string_view>, 3> KINDS = {{
      {PeriodKind::Daily, engine::finance::PERIOD_KIND_LABELS[0]},
      {PeriodKind::Weekly, engine::finance::PERIOD_KIND_LABELS[1]},
      {PeriodKind::Monthly, engine::finance::PERIOD_KIND_LABELS[2]},
  }};
  std::array<hud::SegView, 3> kind_views{};
  for (std::size_t i = 0; i < KINDS.size(); ++i) kind_views[i] = {{}, KINDS[i].second};
  // All three segments share one automatic width, and the track is added once around them.
  const float kinds_w = 3.0f * hud::segment_auto_width(ui.painter, kind_views, hud::SEGMENTED_HEIGHT) + SEG_TRACK;

  // One button object serves both directions; its icon and enabled flag are changed between the
  // two draws in `steps`. One width is therefore enough for the sum below.
  hud::GameButton chevron;
  chevron.style = hud::STYLE_BLUE;
  chevron.icon = Icon::ChevronLeft;
  hud::GameButton latest;
  latest.label = "Latest";
  latest.small = true;
  latest.style = hud::STYLE_SECONDARY;
  // The last place holds either the Latest button or the live chip. Taking the wider of the two
  // keeps the choice between one row and two from flipping when the player steps to or from offset
  // 0.
  const float tail_w =
      std::max(latest.width(ui.painter), hud::chip_size(ui.painter, "In progress").x + LIVE_CHIP_EXTRA);
  // Two chevrons, the period box and the tail make four items, hence three gaps.
  const float steps_w = 2.0f * chevron.width(ui.painter) + PERIOD_BOX_WIDTH + tail_w + 3.0f * PERIOD_SPACING;
  // One row, or the chevrons and the period under the kinds where the panel
  // is too narrow for both.
  const bool one_row = kinds_w + PERIOD_SPACING + steps_w <= ui.available_width();
  const auto row_of = [&](auto&& add) {
    ui.allocate_ui_with_layout({ui.available_width(), PERIOD_BOX_HEIGHT}, tk::Layout::left_to_right(tk::Align::Center),
                               [&](tk::Ui& row) {
                                 row.spacing.item_spacing.x = PERIOD_SPACING;
                                 add(row);
                               });
  };
  const auto kinds = [&](tk::Ui& row) {
    hud::segmented(row, "fin_period", fin.period, std::span<const std::pair<PeriodKind, std::string_view>>(KINDS));
  };
  // Runs after the kinds, so that a kind picked this frame starts again on
  // its period in progress at once.
  const auto steps = [&](tk::Ui& row) {
    // fin.period may have been changed by the selector a moment ago. Comparing it with the kind
    // from the frame's start shows that, and the offset goes back to 0: five weeks back does not
    // become five months back.
    const Probe probe = period_probe(fin.period, kind_at_start, fin.period_offset);
    fin.period_offset = probe.offset;
    // The frame's report is for the kind and period the frame started on.
    chevron.enabled = probe.probe != probe.offset && f.older;
    // Cannot wrap: at the largest offset the probe equals the offset and the chevron is disabled.
    if (chevron.show(row).clicked) ++fin.period_offset;

    auto [box, unused] = row.allocate_exact_size({PERIOD_BOX_WIDTH, PERIOD_BOX_HEIGHT}, tk::Sense::hover());
    (void)unused;
    if (row.is_rect_visible(box)) {
      row.painter.add(tk::convex_polygon(hud::chamfer(box, PERIOD_BOX_CUT), PERIOD_BOX_FILL,
                                         {1.0f, hud::tint(theme::PANEL_BORDER, 0.9f)}));
      // Cut to the box less its chamfers on both sides, so a long label never runs over the
      // slanted corners.
      const auto label = hud::fit_galley(row.painter, f.report.label,
                                         {PERIOD_LABEL_SIZE, theme::semibold()}, theme::TEXT_PRIMARY,
                                         box.width() - 2.0f * PERIOD_BOX_CUT);
      row.painter.galley({box.center().x - 0.5f * label->size().x, box.center().y - 0.5f * label->size().y}, label);
    }

    chevron.icon = Icon::ChevronRight;
    // Looks at the offset after the older chevron has had its click, so the newer one is enabled
    // in the same frame that leaves the period in progress.
    chevron.enabled = fin.period_offset != 0;
    // The offset is unsigned, so stepping below 0 would jump to the far past; the test here holds
    // that off whatever the button reports.
    if (chevron.show(row).clicked && fin.period_offset > 0) --fin.period_offset;

    // Decided after both chevrons, so stepping from 1 to 0 replaces the Latest button with the
    // chip at once.
    if (fin.period_offset != 0) {
      if (latest.show(row).clicked) fin.period_offset = 0;
    } else {
      hud::chip(row, "In progress", theme::POSITIVE_GREEN, true);
    }
  };
  if (one_row) {
    row_of([&](tk::Ui& row) {
      kinds(row);
      steps(row);
    });
    return;
  }
  row_of(kinds);
  ui.add_space(PERIOD_ROW_GAP);
  row_of(steps);
}

// ---- the reports ----

namespace {

void expense_breakdown(tk::Ui& ui, const PeriodReport& report) {
  hud::panel("Expense breakdown", theme::NEGATIVE_RED, Icon::Stats).show(ui, [&](tk::Ui& body) {
    const std::vector<ExpenseItem> items = expense_items(report);
    if (items.empty()) {
      body.add_space(EMPTY_NOTE_SPACE);
      body.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& c) {
        c.label(hud::regular_text("No expenses in this period.", EMPTY_NOTE_SIZE, theme::TEXT_MUTED));
      });
      body.add_space(EMPTY_NOTE_SPACE);
      // Leaves only the panel's body: the frame and its title are still drawn around the note.
      return;
    }
    std::vector<finance_charts::HBar> bars;
    bars.reserve(items.size());
    for (const ExpenseItem& it : items) bars.push_back({std::string(it.label), it.amount, it.colour});
    finance_charts::hbars(body, bars);
  });
}

void operations(tk::Ui& ui, const PeriodReport& report) {
  hud::panel("Operations", theme::ACCENT_BLUE, Icon::Fleet).show(ui, [&](tk::Ui& body) {
    body.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
      row.spacing.item_spacing = {OPS_CHIP_GAP_X, OPS_CHIP_GAP_Y};
      for (const OpsChip& c : ops_chips(report)) hud::chip(row, c.text, c.colour, false);
    });
    // This margin is a share, while margin_percent gives percent, hence the factor of 100 in the
    // caption: 0.25 reads as 25 percent.
    const double margin = report.operating_margin();
    body.add_space(OPS_MARGIN_SPACE);
    hud::caption(body, fmt::format("Operating margin {}", engine::fmt_percent(margin * 100.0, 1)),
                 theme::TYPE_CAPTION, theme::TEXT_MUTED);
    // The bar can show only 0 to 1, so a loss leaves it empty and the caption carries the negative
    // figure. A margin of 0.25 is worth 5 of the 20 cells.
    hud::segmented_bar_sized(body, static_cast<float>(std::clamp(margin, 0.0, 1.0)), MARGIN_BAR_CELLS,
                             margin >= 0.0 ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED, body.available_width(),
                             MARGIN_BAR_HEIGHT);
  });
}

}  // namespace

void reports(tk::Ui& ui, const PeriodReport& report, float left_width) {
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = REPORTS_GAP;
    // reports_left_width turns negative in a very narrow window, and a column cannot be laid out
    // with a negative width.
    row.allocate_ui_with_layout({std::max(left_width, 0.0f), REPORTS_MIN_HEIGHT}, tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& left) {
      hud::panel(fmt::format("Income statement · {}", report.label), theme::ACCENT_ORANGE, Icon::Operations)
          .show(left, [&](tk::Ui& body) { finance_board::income_statement(body, report); });
    });
    row.allocate_ui_with_layout({std::max(row.available_width(), 0.0f), REPORTS_MIN_HEIGHT},
                                tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& right) {
      expense_breakdown(right, report);
      right.add_space(REPORTS_PANEL_GAP);
      operations(right, report);
    });
  });
}

// ---- the ledger ----

void ledger_tab(tk::Ui& ui, finance_board::LedgerView& view, const GameState& game) {
  // The filters come first and share the view with the board, so a filter changed this frame
  // already applies to the rows drawn below it.
  finance_board::ledger_filters(ui, view);
  ui.add_space(LEDGER_FILTER_SPACE);
  finance_board::ledger_board(ui, game, view);
}

// ---- the screen ----

namespace {

// Keeps the icon and caption of each tab and drops its value, which the width measurement has no
// use for.
std::vector<hud::SegView> views(std::span<const hud::SegItem<Tab>> items) {
  std::vector<hud::SegView> out;
  for (const hud::SegItem<Tab>& t : items) out.push_back({t.icon, t.label});
  return out;
}

void tab_selector(tk::Ui& ui, FinanceUi& fin, const TabFit& fit) {
  const std::span<const hud::SegItem<Tab>> items = fit.icons ? std::span<const hud::SegItem<Tab>>(TABS) : TABS_PLAIN;
  hud::segmented_ex(ui, "fin_tabs", fin.tab, items, fit.segment_width, TAB_HEIGHT, theme::ACCENT_ORANGE);
}

void header(tk::Ui& ui, FinanceUi& fin) {
  // Both widths are measured before the header is drawn, because its slot has to choose a form as
  // soon as its room is known, and the fallback row below needs the same two numbers.
  const float with_icons = hud::segment_auto_width(ui.painter, views(TABS), TAB_HEIGHT);
  const float plain = hud::segment_auto_width(ui.painter, views(TABS_PLAIN), TAB_HEIGHT);
  bool own_row = false;
  hud::screen_header(ui, Icon::Finance, "Finance", "Treasury · reports · ledger · loans", [&](tk::Ui& slot) {
    // The slot is only the room beside the title. When it is too small nothing is drawn in it, and
    // the flag carries that out of the callback.
    const TabFit fit = tab_fit(slot.available_width(), with_icons, plain);
    own_row = fit.own_row;
    if (!own_row) tab_selector(slot, fin, fit);
  });
  // Where the tabs would run into the title, they take a row of their own.
  if (own_row) {
    // Fitted afresh, since a whole row has more room than the slot and may even allow the icons
    // again. If it is still too narrow, tab_fit gives plain captions at their automatic width, so
    // the tabs are drawn in any case.
    TabFit fit = tab_fit(ui.available_width(), with_icons, plain);
    fit.own_row = false;
    tab_selector(ui, fin, fit);
  }
}

void overview_or_reports(tk::Ui& ui, const GameState& game, FinanceUi& fin) {
  // Must be saved before period_bar runs, since the selector there overwrites fin.period and the
  // bar could no longer tell that the kind had changed.
  const PeriodKind kind_at_start = fin.period;
  const Frame f = frame(game, fin);
  period_bar(ui, fin, kind_at_start, f);
  ui.add_space(BELOW_PERIOD_BAR);
  // Shrinking is off in both directions, so the scroll area fills the space below the bar however
  // short its content is.
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
  tk::scroll_area(ui, body_scroll_id(fin.tab), opts, [&](tk::Ui& body) {
    if (fin.tab == Tab::Overview) {
      overview(body, fin, game, f);
      return;
    }
    reports(body, f.report, reports_left_width(body.available_width()));
  });
}

// The header has run already, so a tab picked this frame is the one drawn here. Only the loans
// branch is handed `acts`; the other tabs just read the game.
void tab_body(tk::Ui& ui, const GameState& game, UiState& state, FinanceUi& fin, std::vector<Act>& acts) {
  switch (fin.tab) {
    case Tab::Overview:
    case Tab::Reports:
      overview_or_reports(ui, game, fin);
      return;
    case Tab::Ledger:
      hud::panel("Ledger", theme::ACCENT_BLUE, Icon::Operations).show(ui, [&](tk::Ui& body) {
        ledger_tab(body, fin.ledger, game);
      });
      return;
    case Tab::Loans: {
      const float w = ui.available_width();
      loans_tab(ui, loans_left_width(w), ui.available_size().y, game, state, fin, acts);
      return;
    }
  }
}

// The confirmation of an early repayment, every frame while one is asked
// for; the repayment once the player confirms.
void repayment(tk::Ui& ui, const GameState& game, FinanceUi& fin, std::vector<Act>& acts) {
  // Runs after the tab's body and on every tab, so the question stays up even if the player
  // switches tabs, and a request made by the body is asked in the same frame.
  if (!fin.pending_repay) return;
  // Copied out because pending_repay is cleared before the id goes into the action.
  const uint32_t id = *fin.pending_repay;
  // Looked up by id on each frame and not held as a pointer, because the loan list can change
  // while the dialog is open. The balance in the question is therefore always the present one.
  const auto loan = std::find_if(game.loans.begin(), game.loans.end(), [id](const engine::state::Loan& l) {
    return l.id == id;
  });
  if (loan == game.loans.end()) {
    // Paid off by the daily finance meanwhile: nothing left to ask.
    fin.pending_repay.reset();
    return;
  }
  switch (dialogs::confirm(*ui.ctx, "fin_repay", "Repay loan", repay_body(loan->balance), "Repay in full", false)) {
    case dialogs::ConfirmResult::Confirmed:
      // Cleared together with queueing the action, so one confirmation repays once and the dialog
      // is gone on the next frame.
      fin.pending_repay.reset();
      acts.push_back({Act::Repay{id}});
      return;
    case dialogs::ConfirmResult::Cancelled:
      fin.pending_repay.reset();
      return;
    case dialogs::ConfirmResult::Open:
      return;
  }
}

}  // namespace

// The order matters: start_visit settles the tab and period, the header may change the tab, the
// body draws the result, and the repayment question follows. The drawing steps take the game as
// const and collect their wishes in `acts`, so the loan list and the figures do not change under
// the code that is reading them.
void show(tk::Ui& ui, GameState& game, UiState& state) {
  FinanceUi& fin = state.finance;
  start_visit(fin, game.minute, state.tab_request);
  header(ui, fin);
  ui.add_space(BELOW_HEADER);
  // Starts empty on each frame, so no action is carried over and made twice.
  std::vector<Act> acts;
  tab_body(ui, game, state, fin, acts);
  repayment(ui, game, fin, acts);
  // Everything above only asked; the game changes here, once per action.
  apply_acts(game, state, acts);
}

}  // namespace ui::finance
