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
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::finance_board {

using engine::state::GameState;
using engine::state::Transaction;
using engine::state::TX_CATEGORY_COUNT;

namespace {

// Each statement group is a half-open range of category indices: Revenue 0 to 3, operating costs 4
// to 18, Capital 19 to 22, Financing from 23 up to Rewards. The numbers are written by hand and
// not derived from tx_group, so they have to move together with the category order, as do the
// icons below.
constexpr std::size_t REVENUE_FIRST = 0;
constexpr std::size_t OPERATING_FIRST = 4;
constexpr std::size_t CAPITAL_FIRST = 19;
constexpr std::size_t FINANCING_FIRST = 23;
// Taken from the enumerator itself. It both ends the Financing range and starts the Rewards one,
// which is a single category wide.
constexpr std::size_t REWARDS_FIRST = engine::state::tx_index(TxCategory::Rewards);

// Icon numbers of the categories, in category order.
constexpr std::array<uint8_t, TX_CATEGORY_COUNT> CATEGORY_ICONS = {2, 36, 32, 7,  25, 5, 5, 6, 23, 3, 6, 6, 37,
                                                                   40, 8, 2,  5,  36, 7, 2, 2, 2,  5, 38, 7, 7,
                                                                   22};

// Zero counts as positive here and gets green; the totals override that for their figure in
// total_figure_colour.
Color32 sign_colour(int64_t amount) { return amount < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN; }

// A group's heading, its non-zero categories, or "No activity".
void group_rows(std::vector<Row>& rows, const PeriodReport& r, Color32 colour, std::string_view title,
                std::size_t first, std::size_t last) {
  rows.push_back(Section{colour, title});
  // The size is taken after the heading went in, so an unchanged size at the end means that no
  // category of the group had an amount.
  const std::size_t before = rows.size();
  // The end index is excluded, so one group's last is the next one's first. A category whose
  // postings cancel to exactly zero is left out like one without postings.
  for (std::size_t i = first; i < last; ++i)
    if (r.cats[i] != 0) rows.push_back(Category{static_cast<TxCategory>(i)});
  if (rows.size() == before) rows.push_back(Empty{});
}

}  // namespace

// ---- the income statement ----

Icon category_icon(TxCategory category) {
  // The index is checked against the table, so a category value outside it gets the general
  // finance icon instead of a read past the end.
  const std::size_t i = engine::state::tx_index(category);
  return i < CATEGORY_ICONS.size() ? static_cast<Icon>(CATEGORY_ICONS[i]) : Icon::Finance;
}

// Builds the statement as a flat list of rows, top to bottom, without measuring or painting
// anything; income_statement walks the list. The totals come from the report's own methods, not
// from adding up the rows. Rewards have a higher index than Capital and Financing but are listed
// before them.
std::vector<Row> statement_rows(const PeriodReport& r) {
  std::vector<Row> rows;
  // Five headings, four totals and at most five "No activity" rows make 14 rows besides the
  // categories, so the vector does not have to grow.
  rows.reserve(TX_CATEGORY_COUNT + 16);
  group_rows(rows, r, theme::POSITIVE_GREEN, "Revenue", REVENUE_FIRST, OPERATING_FIRST);
  rows.push_back(Total{false, theme::POSITIVE_GREEN, r.revenue(), "Total revenue"});
  group_rows(rows, r, theme::NEGATIVE_RED, "Operating expenses", OPERATING_FIRST, CAPITAL_FIRST);
  // The engine gives the costs as a positive figure; the statement shows them as they were posted.
  rows.push_back(Total{false, theme::NEGATIVE_RED, engine::num::neg_sat_i64(r.operating_expenses()),
                       "Total operating expenses"});
  // Held in a local because the sign picks the colour and the same value is the figure shown.
  const int64_t operating = r.operating_profit();
  rows.push_back(Total{true, sign_colour(operating), operating, "Operating profit"});
  // Rewards are cash, but no flight earned them: a line of their own under
  // the operating result.
  group_rows(rows, r, group_colour(TxGroup::Rewards), "Rewards", REWARDS_FIRST, REWARDS_FIRST + 1);
  group_rows(rows, r, theme::ACCENT_BLUE, "Capital", CAPITAL_FIRST, FINANCING_FIRST);
  group_rows(rows, r, theme::GOLD, "Financing", FINANCING_FIRST, REWARDS_FIRST);
  const int64_t net = r.cash_flow();
  rows.push_back(Total{true, sign_colour(net), net, "Net cash flow"});
  return rows;
}

// The scale for the bars: the largest absolute amount among the categories. The conversion to
// double comes before the absolute value, since the smallest int64_t has no positive counterpart.
// A report of zeros gives 1, which keeps the division in statement_bar_length defined.
double statement_bar_top(const PeriodReport& r) {
  double top = 0.0;
  for (int64_t v : r.cats) top = std::max(top, std::abs(static_cast<double>(v)));
  return top > 0.0 ? top : 1.0;
}

// Scales the amount's size to the track, ignoring its sign, and needs a top above zero. On a track
// from 200 to 500 with a top of 1,000,000, an amount of -250,000 gives 300 x 0.25 = 75 points;
// 1,000 would give 0.3 and is raised to 3 so that a small amount stays visible.
float statement_bar_length(float x0, float x1, int64_t amount, double top) {
  const double len = static_cast<double>(x1 - x0) * std::abs(static_cast<double>(amount)) / top;
  return static_cast<float>(std::max(3.0, len));
}

// A total of zero is neither gain nor loss, so its figure takes the plain text colour; the row's
// frame keeps the total's own colour.
Color32 total_figure_colour(const Total& total) { return total.amount == 0 ? theme::TEXT_PRIMARY : total.colour; }

// ---- the ledger: filters and matches ----

bool kind_passes(KindFilter kind, TxCategory category) {
  // The filter works on the category's group. Rewards has no filter of its own, so those entries
  // pass under All alone.
  const TxGroup g = engine::state::tx_group(category);
  switch (kind) {
    case KindFilter::All: return true;
    case KindFilter::Revenue: return g == TxGroup::Revenue;
    case KindFilter::Expense: return g == TxGroup::Expense;
    case KindFilter::Capital: return g == TxGroup::Capital;
    case KindFilter::Financing: return g == TxGroup::Financing;
  }
  // Reached only by a value that is none of the enumerators; it filters nothing out.
  return true;
}

Color32 group_colour(TxGroup group) {
  switch (group) {
    case TxGroup::Revenue: return theme::POSITIVE_GREEN;
    case TxGroup::Expense: return theme::NEGATIVE_RED;
    case TxGroup::Capital: return theme::ACCENT_BLUE;
    case TxGroup::Financing: return theme::GOLD;
    case TxGroup::Rewards: return theme::PURPLE;
  }
  return theme::TEXT_MUTED;
}

// Tests the raw search text, not the query that refresh makes from it, so the Clear button is
// offered as soon as anything stands in the field.
bool filter_active(const LedgerView& view) {
  return view.kind != KindFilter::All || view.category.has_value() || !view.search.empty();
}

namespace {

bool is_ascii(std::string_view s) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
  // pass the comparison as ASCII.
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the lower-cased text contains the needle (already lower-cased).
// ASCII text, nearly every description, is compared as it is read: its full
// lower case is its ASCII lower case, so nothing is copied.
bool lower_contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (is_ascii(text)) {
    // Lengths can be compared directly because lower-casing ASCII keeps the byte count.
    if (needle.size() > text.size()) return false;
    // Only the text's side is lowered, as the needle already is. A needle with non-ASCII bytes
    // simply finds nothing in ASCII text, which is the right answer.
    const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return ascii_lower(a) == b; });
    return it != text.end();
  }
  // Text with other characters needs the full lower-casing, which makes a copy.
  return engine::text::to_lower(text).find(needle) != std::string::npos;
}

// The categories' labels lower-cased, made once.
const std::array<std::string, TX_CATEGORY_COUNT>& lower_labels() {
  // A function-local static: built on the first call, then shared by later searches, so matching
  // an entry by its category does not lower-case the label again.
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
  // The two cheap comparisons come first, so text is searched only for entries that pass them. All
  // the filters have to hold, while the needle may be found in either the description or the
  // category's label. It has to be lower-cased already.
  if (!kind_passes(kind, entry.category)) return false;
  if (category && *category != entry.category) return false;
  if (needle.empty()) return true;
  if (lower_contains(entry.description, needle)) return true;
  const std::size_t i = engine::state::tx_index(entry.category);
  // The bound is checked before the label is read, so an unknown category can still match by
  // description but not by label.
  return i < TX_CATEGORY_COUNT && lower_labels()[i].find(needle) != std::string::npos;
}

std::vector<std::size_t> ledger_matches(std::span<const Transaction> entries, KindFilter kind,
                                        std::optional<TxCategory> category, std::string_view needle,
                                        std::size_t from) {
  // Returns indices into entries, newest first, for the entries from the given index on. The
  // counter stays one above the index tested, so the unsigned value never goes below zero. With 5
  // entries and from = 3, it tests 4 and then 3; with from at or past the end, the result is
  // empty.
  std::vector<std::size_t> out;
  for (std::size_t p = entries.size(); p > from; --p)
    if (entry_matches(entries[p - 1], kind, category, needle)) out.push_back(p - 1);
  return out;
}

bool only_new_postings(const RefreshKey& before, const RefreshKey& now) {
  // A changed filter affects the old rows as well, so those cannot be kept.
  if (before.kind != now.kind || before.category != now.category || before.search != now.search) return false;
  // Both differences below are taken only after this check, so neither can be negative. A ledger
  // that did not grow, or whose next id went back, calls for a full rebuild.
  if (now.entries <= before.entries || now.next_id < before.next_id) return false;
  // Equal growth means that no entries were dropped while new ones came in, so the old indices
  // still hold. Going from id 101 with 100 entries to id 104 with 103 is 3 and 3, and passes. If
  // 20 had been removed and 30 posted, it would be 30 against 10, and the rows are built anew.
  return now.next_id - before.next_id == now.entries - before.entries;
}

// Brings rows up to date with the ledger and the filters, and does nothing when neither changed.
// The rows are indices, not copies, so this has to run before they are used with a ledger that may
// have changed.
void LedgerView::refresh(const GameState& game) {
  const std::vector<Transaction>& entries = game.ledger.entries;
  // Holds what the rows depend on: the ledger's next id and length, and the three filters. The
  // entries' contents are not compared, so an edit in place would go unnoticed.
  RefreshKey key{game.ledger.next_id, entries.size(), kind, category, search};
  if (refresh_key && *refresh_key == key) return;
  const std::string needle = engine::text::search_query(search);
  if (refresh_key && only_new_postings(*refresh_key, key)) {
    // While the clock runs this is nearly every frame: only the new entries
    // are tested, and their matches go in front.
    std::vector<std::size_t> fresh = ledger_matches(entries, kind, category, needle, refresh_key->entries);
    // New entries have the higher indices, so putting them in front keeps the order newest first:
    // rows 7, 2 with fresh matches 9, 8 become 9, 8, 7, 2.
    rows.insert(rows.begin(), fresh.begin(), fresh.end());
  } else {
    rows = ledger_matches(entries, kind, category, needle);
  }
  // Stored last, because the branch above still needs the old key's entry count as its starting
  // index.
  refresh_key = std::move(key);
}

// Both have to go together. With the rows cleared but the key kept, the next refresh could find an
// equal key and leave the table empty.
void LedgerView::forget_rows() {
  rows.clear();
  refresh_key.reset();
}

// ---- the category carousel ----

std::size_t carousel_position(std::optional<TxCategory> category) {
  // Position 0 stands for "All categories", and category i sits at position i + 1. An index
  // outside the table also falls back to 0.
  if (!category) return 0;
  const std::size_t i = engine::state::tx_index(*category);
  return i < TX_CATEGORY_COUNT ? i + 1 : 0;
}

std::optional<TxCategory> carousel_category(std::size_t position) {
  // Handled first, since position - 1 would wrap around for an unsigned 0.
  if (position == 0) return std::nullopt;
  return engine::state::tx_category_at(position - 1);
}

std::string_view carousel_label(std::size_t position) {
  // A position past the last category reads as "All categories" rather than reaching beyond the
  // label table.
  if (position == 0 || position > TX_CATEGORY_COUNT) return "All categories";
  return engine::state::TX_CATEGORY_LABELS[position - 1];
}

// Moves by a signed step and wraps at both ends. The work is done in int64_t because % keeps the
// sign of a negative value: from position 0 with step -1, p is -1, and (-1 + n) % n gives n - 1,
// the last position. A position out of range is first held to the last one.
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

// Replaces arrows with en dashes for display only; the search still runs on the stored
// description. Both characters take three bytes in UTF-8, so the reserved size is exactly what the
// result needs.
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
    // Continues after the whole arrow, not one byte on, so that no part of its encoding is copied.
    at = hit + ARROW.size();
  }
  // The rest after the last arrow, or the whole text when there was none.
  out.append(d.substr(at));
  return out;
}

std::string amount_text(int64_t amount) {
  // Only amounts of 1 and more get a plus here. Zero has no sign, though amount_colour shows it in
  // green.
  return fmt::format("{}{}", amount >= 1 ? "+" : "", engine::fmt_int(amount));
}

Color32 amount_colour(int64_t amount) { return amount < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN; }

std::string aircraft_cell(const GameState& game, std::optional<uint32_t> aircraft_id) {
  if (!aircraft_id) return {};
  // An entry may name an aircraft that the game no longer finds; the cell is then empty, and
  // table_row paints nothing there. The route cell follows the same rule.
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
  // Whole numbers are compared exactly, so a difference of a single unit already fails the check.
  return {balance, balance == game.cash};
}

std::string balance_text(const BalanceCheck& check, int64_t cash) {
  if (check.passes) return fmt::format("Ledger balance = cash  ({})", engine::fmt_money_full(check.balance));
  return fmt::format("Ledger balance {} does not match cash {}", engine::fmt_money_full(check.balance),
                     engine::fmt_money_full(cash));
}

namespace {

std::string count(uint64_t n) {
  // The value is capped before the cast, since a count above the int64_t maximum would turn
  // negative.
  return engine::fmt_int(static_cast<int64_t>(std::min<uint64_t>(n, std::numeric_limits<int64_t>::max())));
}

}  // namespace

std::string count_text(std::size_t rows, std::size_t entries, uint64_t archived) {
  // The first number is the rows that pass the filters, the second the entries held in the ledger.
  // Archived entries are in neither and are named only when there are some.
  std::string out = fmt::format("{} of {}", count(rows), engine::fmt_count(entries, "entry", "entries"));
  if (archived > 0) out += fmt::format("  +  {} archived", count(archived));
  return out;
}

// ---- painting the income statement ----

namespace {

using tk::Rect;

constexpr float SECTION_HEIGHT = 24.0f;
constexpr float SECTION_SPACE = 8.0f;  // above every heading but the first
constexpr float SECTION_CUT = 5.0f;
constexpr float SECTION_STRIP = 3.0f;
constexpr float SECTION_TITLE_SIZE = theme::TYPE_SMALL;
constexpr float LINE_HEIGHT = 30.0f;
constexpr float LINE_ICON = 16.0f;
constexpr float LINE_LABEL_SIZE = theme::TYPE_BODY_SMALL;
constexpr float LINE_AMOUNT_SIZE = 14.5f;
constexpr float EMPTY_HEIGHT = 24.0f;
constexpr float EMPTY_SIZE = theme::TYPE_LABEL;
constexpr float TOTAL_HEIGHT = 30.0f;
constexpr float EMPHASISED_HEIGHT = 40.0f;
// The colour is premultiplied, so 13 in all four channels is white at about 5 % opacity (13 /
// 255).
constexpr Color32 HOVER_FILL = Color32::from_rgba_premultiplied(13, 13, 13, 13);
constexpr Color32 TRACK_FILL = theme::SHADOW_30;

tk::FontId regular(float size) { return {size, tk::FontFamily::proportional()}; }

// A label column of 30 % of the width, held to 130 .. 190.
float label_column(float w) { return std::clamp(0.3f * w, 130.0f, 190.0f); }

void paint_section(const tk::Painter& p, const Rect& row, const Section& s) {
  p.add(hud::gradient_poly(hud::chamfer(row, SECTION_CUT), hud::tint(s.colour, 0.2f), tk::TRANSPARENT, true));
  p.rect_filled(Rect::from_xyxy(row.min.x, row.min.y, row.min.x + SECTION_STRIP, row.max.y), tk::CornerRadius{},
                s.colour);
  hud::paint_caps(p, row.min.x + 12.0f, row.center().y, tk::Align2::left_center(), s.title, SECTION_TITLE_SIZE,
                  theme::semibold(), hud::lighten(s.colour, 0.25f));
}

void paint_category(const tk::Painter& p, const Rect& row, bool hovered, int64_t amount, TxCategory category,
                    float lw, double top) {
  const float cy = row.center().y;
  const Color32 colour = sign_colour(amount);
  if (hovered) p.rect_filled(row, tk::CornerRadius::same(4.0f), HOVER_FILL);
  icons::paint_icon(p, Rect::from_center_size({row.min.x + 20.0f, cy}, {LINE_ICON, LINE_ICON}),
                    category_icon(category), hud::tint(colour, 0.9f));
  // The track starts where the label column ends and leaves 112 points on the right for the
  // amount. A row 500 wide has a label column of 150, so the track runs from 188 to 388.
  const float x0 = row.min.x + 38.0f + lw;
  // The second bound keeps at least 22 points of track on a narrow row: at 300 wide the label
  // column is 130, the track starts at 168, and 190 wins over 188.
  const float x1 = std::max(row.max.x - 112.0f, row.min.x + lw + 60.0f);
  // A long label stops short of the track.
  const auto label = hud::fit_galley(p, engine::state::tx_category_label(category), regular(LINE_LABEL_SIZE),
                                     theme::TEXT_PRIMARY, std::max(x0 - row.min.x - 38.0f - 6.0f, 1.0f));
  p.galley({row.min.x + 38.0f, cy - 0.5f * label->size().y}, label);
  p.add(tk::convex_polygon(hud::chamfer(Rect::from_xyxy(x0, cy - 5.0f, x1, cy + 5.0f), 3.0f), TRACK_FILL,
                           tk::NO_STROKE));
  // The top is that of the whole report, so bars can be compared between groups and not just
  // within one.
  const float b = statement_bar_length(x0, x1, amount, top);
  const Rect bar = Rect::from_xyxy(x0, cy - 5.0f, x0 + b, cy + 5.0f);
  p.add(tk::RectShape{bar, tk::CornerRadius::same(2.8f), hud::additive(colour, 0.22f), {}, 8.0f});
  p.add(hud::gradient_poly(hud::chamfer(bar, 3.0f), hud::tint(colour, 0.5f), colour, true));
  p.text({row.max.x - 8.0f, cy}, tk::Align2::right_center(), engine::fmt_money(amount),
         {LINE_AMOUNT_SIZE, theme::semibold()}, colour);
}

void paint_empty(const tk::Painter& p, const Rect& row) {
  p.text({row.min.x + 36.0f, row.center().y}, tk::Align2::left_center(), "No activity", regular(EMPTY_SIZE),
         hud::tint(theme::TEXT_MUTED, 0.7f));
}

void paint_total(const tk::Painter& p, const Rect& row, const Total& t) {
  const float cy = row.center().y;
  if (t.emphasised) {
    p.add(tk::RectShape{row.shrink(3.0f), tk::CornerRadius::same(4.9f), hud::additive(t.colour, 0.1f), {}, 14.0f});
    p.add(tk::convex_polygon(hud::chamfer(row, 7.0f), hud::tint(t.colour, 0.13f), {1.0f, hud::tint(t.colour, 0.6f)}));
  } else {
    // A plain total has only a thin rule along its top edge, setting it off from the rows it sums
    // up.
    p.line_segment({row.min.x + 8.0f, row.min.y}, {row.max.x - 8.0f, row.min.y},
                   {1.0f, hud::tint(theme::PANEL_BORDER, 0.9f)});
  }
  const float value_size = t.emphasised ? 21.0f : 16.0f;
  // The figure is painted before the caption because its rectangle tells how much room is left:
  // the caption may run up to 8 points before the figure's left edge.
  const Rect value = p.text({row.max.x - 10.0f, cy}, tk::Align2::right_center(), engine::fmt_money_full(t.amount),
                            {value_size, theme::bold()}, total_figure_colour(t));
  // The caption gives way to the figure on a narrow panel.
  const float caption_size = t.emphasised ? 13.0f : 11.5f;
  const std::string caption =
      hud::fit_caps(p, t.label, caption_size, theme::semibold(), std::max(value.min.x - row.min.x - 14.0f - 8.0f, 1.0f));
  hud::paint_caps(p, row.min.x + 14.0f, cy, tk::Align2::left_center(), caption, caption_size, theme::semibold(),
                  theme::TEXT_PRIMARY);
}

}  // namespace

// Walks the rows of statement_rows and paints each by its type. The label width and the bar scale
// are worked out once for the whole list, so that the tracks line up and share one scale. A row
// claims its space before the visibility test, which keeps the content height the same wherever
// the view is scrolled.
void income_statement(tk::Ui& ui, const PeriodReport& report) {
  const float w = ui.available_width();
  const float lw = label_column(w);
  const double top = statement_bar_top(report);
  bool first = true;
  for (const Row& row : statement_rows(report)) {
    if (const auto* s = std::get_if<Section>(&row)) {
      if (!first) ui.add_space(SECTION_SPACE);
      auto [rect, unused] = ui.allocate_exact_size({w, SECTION_HEIGHT}, tk::Sense::hover());
      (void)unused;
      if (ui.is_rect_visible(rect)) paint_section(ui.painter, rect, *s);
    } else if (const auto* c = std::get_if<Category>(&row)) {
      auto [rect, response] = ui.allocate_exact_size({w, LINE_HEIGHT}, tk::Sense::hover());
      if (ui.is_rect_visible(rect))
        paint_category(ui.painter, rect, response.hovered, report.cats[engine::state::tx_index(c->category)],
                       c->category, lw, top);
    } else if (std::holds_alternative<Empty>(row)) {
      auto [rect, unused] = ui.allocate_exact_size({w, EMPTY_HEIGHT}, tk::Sense::hover());
      (void)unused;
      if (ui.is_rect_visible(rect)) paint_empty(ui.painter, rect);
    } else if (const auto* t = std::get_if<Total>(&row)) {
      auto [rect, unused] = ui.allocate_exact_size({w, t->emphasised ? EMPHASISED_HEIGHT : TOTAL_HEIGHT},
                                                   tk::Sense::hover());
      (void)unused;
      if (ui.is_rect_visible(rect)) paint_total(ui.painter, rect, *t);
    }
    first = false;
  }
}

// ---- painting the ledger ----

namespace {

constexpr float FILTER_GAP_X = 10.0f;
constexpr float FILTER_GAP_Y = 8.0f;
constexpr float CAROUSEL_WIDTH = 230.0f;
constexpr float SEARCH_WIDTH = 220.0f;
constexpr float SEARCH_SIZE = theme::TYPE_BODY_SMALL;
constexpr float TABLE_MIN_WIDTH = 800.0f;  // narrower, the fixed columns run into each other
constexpr float HEADER_HEIGHT = 20.0f;
constexpr float HEADER_SIZE = theme::TYPE_CAPTION_SMALL;
constexpr float ROW_HEIGHT = 30.0f;
constexpr float BOARD_MARGIN_Y = 4.0f;
constexpr float BOARD_MIN_HEIGHT = 120.0f;
constexpr float BOARD_FOOTER_ROOM = 40.0f;
constexpr float FOOTER_HEIGHT = 40.0f;
constexpr float NOTE_SIZE = theme::TYPE_BODY;
// The cell ends at 162 + 152 = 314, 4 points before the Kind column at 318. A chip is at most 150
// wide and so fits inside it.
constexpr float CHIP_CELL = 152.0f;
constexpr float CHIP_MAX = 150.0f;
constexpr float CHIP_HEIGHT = 20.0f;
constexpr Color32 BOARD_FILL = theme::NIGHT_SKY;
constexpr Color32 STRIPE = Color32::from_rgba_premultiplied(6, 6, 6, 6);
constexpr Color32 REGISTRATION = theme::SKY;

// Columns from the row's left edge x and right edge r.
constexpr float COL_DATE = 12.0f;
constexpr float COL_CATEGORY = 162.0f;
constexpr float COL_KIND = 318.0f;
constexpr float COL_DESCRIPTION = 394.0f;
// This and the next two are measured from the right edge, so extra width goes to the description
// alone. It ends 8 points before the aircraft column.
constexpr float COL_DESCRIPTION_END = 294.0f;  // from r
constexpr float COL_AIRCRAFT = 286.0f;         // from r
constexpr float COL_ROUTE = 212.0f;            // from r
constexpr float COL_AMOUNT = 12.0f;            // from r

tk::FontId mono(float size) { return {size, tk::FontFamily::monospace()}; }

void column_header(tk::Ui& ui, float w) {
  auto [strip, unused] = ui.allocate_exact_size({w, HEADER_HEIGHT}, tk::Sense::hover());
  (void)unused;
  if (!ui.is_rect_visible(strip)) return;
  // The captions are placed from edges already moved in by 12 points, so their offsets are 12 less
  // than the COL_ values: 12 + 150 is COL_CATEGORY at 162, and 12 + 274 is COL_AIRCRAFT at 286. A
  // column that moves needs both numbers changed.
  const float x0 = strip.min.x + 12.0f;
  const float x1 = strip.max.x - 12.0f;
  const float cy = strip.center().y;
  const Color32 c = hud::tint(theme::TEXT_MUTED, 0.9f);
  const auto cap = [&](float x, tk::Align2 anchor, std::string_view t) {
    hud::paint_caps(ui.painter, x, cy, anchor, t, HEADER_SIZE, theme::semibold(), c);
  };
  cap(x0, tk::Align2::left_center(), "Date / time");
  cap(x0 + 150.0f, tk::Align2::left_center(), "Category");
  cap(x0 + 306.0f, tk::Align2::left_center(), "Kind");
  cap(x0 + 382.0f, tk::Align2::left_center(), "Description");
  cap(x1 - 274.0f, tk::Align2::left_center(), "Aircraft");
  cap(x1 - 200.0f, tk::Align2::left_center(), "Route");
  cap(x1, tk::Align2::right_center(), "Amount");
}

// The place is the row's number in the filtered list, not on the screen, so a row keeps its stripe
// while the table scrolls.
void table_row(tk::Ui& ui, const GameState& game, const Transaction& t, std::size_t place, float w) {
  auto [row, response] = ui.allocate_exact_size({w, ROW_HEIGHT}, tk::Sense::hover());
  if (!ui.is_rect_visible(row)) return;
  const tk::Painter& p = ui.painter;
  const float x = row.min.x;
  const float r = row.max.x;
  const float cy = row.center().y;
  const Color32 g = group_colour(engine::state::tx_group(t.category));
  if (response.hovered) {
    const Rect band = Rect::from_xyxy(x + 2.0f, row.min.y, r - 2.0f, row.max.y);
    p.add(hud::gradient_poly(hud::chamfer(band, 4.0f), hud::tint(g, 0.16f), hud::tint(g, 0.02f), true));
  } else if (place % 2 == 1) {
    p.rect_filled(row, tk::CornerRadius{}, STRIPE);
  }
  p.text({x + COL_DATE, cy}, tk::Align2::left_center(), date_time_text(t.time), mono(theme::TYPE_SMALL),
         theme::TEXT_MUTED);

  const std::string_view label = engine::state::tx_category_label(t.category);
  // The chip is the label's width plus 18 points of padding, held to 150: a label of 100 gives
  // 118, one of 140 gives 150.
  const float chip_w = std::min(hud::caps_width(p, label, theme::TYPE_CAPTION, theme::semibold()) + 18.0f, CHIP_MAX);
  // The clip cuts off whatever a long label paints beyond its cell, so it cannot run into the Kind
  // column.
  const tk::Painter cell = p.with_clip_rect(Rect::from_xyxy(x + COL_CATEGORY, row.min.y, x + COL_CATEGORY + CHIP_CELL,
                                                            row.max.y));
  hud::paint_chip(cell, Rect::from_min_size({x + COL_CATEGORY, cy - 0.5f * CHIP_HEIGHT}, {chip_w, CHIP_HEIGHT}), label, g,
                  false, 0.0);

  p.text({x + COL_KIND, cy}, tk::Align2::left_center(), engine::state::tx_group_label(engine::state::tx_group(t.category)),
         {theme::TYPE_NOTE, tk::FontFamily::proportional()}, hud::tint(g, 0.9f));

  const float desc_end = r - COL_DESCRIPTION_END;
  // Without this check the clip rectangle could turn inside out. The narrowest row the table lays
  // out is 798 points, which leaves the description 394 to 504.
  if (desc_end > x + COL_DESCRIPTION) {
    const auto desc = p.layout_no_wrap(shown_description(t.description),
                                       {theme::TYPE_BODY_SMALL, tk::FontFamily::proportional()}, theme::TEXT_PRIMARY);
    p.with_clip_rect(Rect::from_xyxy(x + COL_DESCRIPTION, row.min.y, desc_end, row.max.y))
        .galley({x + COL_DESCRIPTION, cy - 0.5f * desc->size().y}, desc);
  }

  const std::string reg = aircraft_cell(game, t.aircraft);
  if (!reg.empty())
    p.text({r - COL_AIRCRAFT, cy}, tk::Align2::left_center(), reg, mono(theme::TYPE_NOTE), REGISTRATION);
  const std::string route = route_cell(game, t.route);
  if (!route.empty())
    p.text({r - COL_ROUTE, cy}, tk::Align2::left_center(), route, mono(theme::TYPE_NOTE), theme::TEXT_MUTED);
  p.text({r - COL_AMOUNT, cy}, tk::Align2::right_center(), amount_text(t.amount), mono(theme::TYPE_BODY_SMALL),
         amount_colour(t.amount));
}

// The table's rows, laid out only where they are in view.
void table(tk::Ui& ui, const GameState& game, const LedgerView& view, float w, float h) {
  // Rows outside the view are replaced by blank space of the same height, so the cost of a frame
  // depends on the height of the view and not on the length of the ledger. The scrollbar still
  // sees the full length.
  const tk::Id id = ui.id.with("fin_ledger_rows");
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .max_height = h};
  tk::ScrollOpen open = tk::scroll_begin(ui, id, opts);
  {
    tk::Ui& in = open.inner;
    const float spacing = in.spacing.item_spacing.y;
    // The distance from one row's top to the next. It must match what table_row allocates, or the
    // rows drawn would drift from the scroll offset.
    const float pitch = ROW_HEIGHT + spacing;
    const std::size_t n = view.rows.size();
    // With a spacing of 4 the pitch is 34; at offset 340 in a view 170 high, first is 10.
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(open.offset.y / pitch)));
    // One past the last row to draw, with one row to spare. In the same example it is 510 / 34 =
    // 15, plus 1, so rows 10 to 15 are laid out, or fewer if the list ends before.
    const auto last = std::min(n, static_cast<std::size_t>(std::ceil((open.offset.y + open.visible.y) / pitch)) + 1);
    const float row_w = std::max(in.available_width(), w - 2.0f);
    if (first > 0 && first < n) in.add_space(static_cast<float>(first) * pitch);  // row i starts at i x pitch
    const std::vector<Transaction>& entries = game.ledger.entries;
    // The start is held to n, so an offset beyond a list that has just become shorter draws no
    // rows instead of reading past its end.
    for (std::size_t i = std::min(first, n); i < last; ++i) {
      const std::size_t at = view.rows[i];
      if (at < entries.size()) table_row(in, game, entries[at], i, row_w);
    }
    // Stands for the rows below. The last row has no gap after it, hence the one spacing taken
    // off: with 100 rows and last at 16, 84 x 34 - 4 = 2852 points.
    if (last < n) in.add_space(static_cast<float>(n - last) * pitch - spacing);
  }
  tk::scroll_end(ui, open);
}

void footer(tk::Ui& ui, const GameState& game, const LedgerView& view, float w) {
  auto [strip, unused] = ui.allocate_exact_size({w, FOOTER_HEIGHT}, tk::Sense::hover());
  (void)unused;
  if (!ui.is_rect_visible(strip)) return;
  const tk::Painter& p = ui.painter;
  const float cy = strip.center().y;
  // The ledger is checked against the cash only after the visibility test, so a footer out of view
  // does not ask for the balance.
  const BalanceCheck check = balance_check(game);
  const Color32 s = check.passes ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
  const ImVec2 mark(strip.min.x + 15.0f, cy);
  p.add(tk::RectShape{Rect::from_center_size(mark, {12.0f, 12.0f}), tk::CornerRadius::same(3.5f),
                      hud::additive(s, 0.3f), {}, 10.0f});
  icons::paint_icon(p, Rect::from_center_size(mark, {18.0f, 18.0f}), check.passes ? Icon::Check : Icon::Warning, s);
  // Painted first, as its left edge limits the balance text: that starts 32 points in and stops 12
  // before the counts.
  const Rect counts = p.text({strip.max.x - 6.0f, cy}, tk::Align2::right_center(),
                             count_text(view.rows.size(), game.ledger.entries.size(), game.ledger.archived_count),
                             {theme::TYPE_LABEL, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
  const auto text = hud::fit_galley(p, balance_text(check, game.cash), {theme::TYPE_BODY, theme::semibold()}, s,
                                    std::max(counts.min.x - strip.min.x - 32.0f - 12.0f, 1.0f));
  p.galley({strip.min.x + 32.0f, cy - 0.5f * text->size().y}, text);
}

}  // namespace

void ledger_filters(tk::Ui& ui, LedgerView& view) {
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
    row.spacing.item_spacing = {FILTER_GAP_X, FILTER_GAP_Y};
    std::array<std::pair<KindFilter, std::string_view>, KIND_FILTER_COUNT> kinds{};
    // The enumerator's value doubles as the index of its label, so KindFilter and
    // KIND_FILTER_LABELS have to keep the same order.
    for (std::size_t i = 0; i < KIND_FILTER_COUNT; ++i)
      kinds[i] = {static_cast<KindFilter>(i), KIND_FILTER_LABELS[i]};
    hud::segmented(row, "fin_ledger_kind", view.kind,
                   std::span<const std::pair<KindFilter, std::string_view>>(kinds));
    // The position is not stored but worked out from the chosen category each frame, so the
    // carousel follows when Clear or other code changes the category.
    const std::size_t at = carousel_position(view.category);
    // Captioned in the type of the kind filter beside it.
    const hud::CarouselResult step = hud::carousel(row, "fin_ledger_cat", carousel_label(at), CAROUSEL_WIDTH,
                                                   hud::segmented_metrics(hud::SEGMENTED_HEIGHT).label_size);
    if (step.step != 0) view.category = carousel_category(carousel_step(at, step.step));
    hud::text_field(row, view.search, "Search description\u2026", SEARCH_WIDTH, SEARCH_SIZE,
                    static_cast<uint32_t>(SEARCH_LIMIT));
    // Asked after the controls have run, so it takes in what they changed in this frame.
    if (filter_active(view)) {
      hud::GameButton clear;
      clear.label = "Clear";
      clear.small = true;
      clear.style = hud::STYLE_SECONDARY;
      clear.icon = Icon::Cross;
      if (clear.show(row).clicked) {
        // All three have to be reset, or filter_active would stay true. The rows are not touched
        // here; the next refresh sees a different key and rebuilds them.
        view.kind = KindFilter::All;
        view.category.reset();
        view.search.clear();
      }
    }
  });
}

void ledger_board(tk::Ui& ui, const GameState& game, LedgerView& view) {
  // Comes before any drawing, because the table, the empty note and the footer's count all read
  // the rows.
  view.refresh(game);
  const auto draw = [&](tk::Ui& area) {
    const float w = std::max(area.available_width(), TABLE_MIN_WIDTH);
    column_header(area, w);
    // Leaves 40 points for the footer and at least 120 for the board: 600 points left give 560, of
    // which the rows get 552 after the margins.
    const float h = std::max(area.available_size().y - BOARD_FOOTER_ROOM, BOARD_MIN_HEIGHT);
    // The background lies under the rows, but its size is known only once they are laid out. The
    // slot keeps its place in the paint order and is filled after the frame closes.
    const tk::ShapeSlot slot = area.reserve_shape_slot();
    const auto framed = area.frame(tk::Margin{0.0f, 0.0f, BOARD_MARGIN_Y, BOARD_MARGIN_Y}, [&](tk::Ui& in) {
      in.set_min_width(w - 2.0f);
      if (!view.rows.empty()) {
        table(in, game, view, w, h - 2.0f * BOARD_MARGIN_Y);
        return;
      }
      // Takes the same height as the table would, so the footer stays where it is when the filters
      // leave no rows.
      auto [rect, unused] = in.allocate_exact_size({w, h - 2.0f * BOARD_MARGIN_Y}, tk::Sense::hover());
      (void)unused;
      in.painter.text(rect.center(), tk::Align2::center_center(),
                      game.ledger.entries.empty() ? "The ledger is empty." : "No entries match these filters.",
                      {NOTE_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    });
    const tk::Shape back = tk::RectShape{framed.response.rect, tk::CornerRadius::same(6.0f), BOARD_FILL,
                                         {1.0f, hud::tint(theme::PANEL_BORDER, 0.9f)}, 0.0f};
    area.fill_shape_slot(slot, std::span<const tk::Shape>(&back, 1));
    footer(area, game, view, w);
  };
  // From 800 points on, the board fills the panel directly and needs no sideways scrolling.
  if (ui.available_width() >= TABLE_MIN_WIDTH) {
    draw(ui);
    return;
  }
  // A narrow panel scrolls the table sideways rather than crush its columns.
  const tk::ScrollOptions side{.horizontal = true, .vertical = false, .auto_shrink_width = false,
                               .auto_shrink_height = false};
  // Here the width inside draw becomes 800. Header, rows and footer sit in the same scroll area,
  // so the captions stay above their columns; vertical scrolling remains with the table's own
  // area.
  tk::scroll_area(ui, ui.id.with("fin_ledger_side"), side, draw);
}

}  // namespace ui::finance_board
