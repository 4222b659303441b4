// The Loans tab: the bank console on the left (credit, rate, amount, term,
// the repayment preview and "Take loan") and the running loans on the right,
// each with a "Repay" that asks the screen frame for a confirmation.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/loans.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/finance.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"
#include "ui/shell/toasts.hpp"
#include "ui/shell/ui_state.hpp"

namespace ui::finance {

using engine::state::Loan;
using icons::Icon;
using tk::Color32;

namespace {

constexpr float COLUMN_GAP = 12.0f;
constexpr float CREDIT_SIZE = 36.0f;
constexpr float RATE_SIZE = 24.0f;
constexpr float RATE_ROOM = 24.0f;  // the least gap between the credit and the rate
constexpr float AMOUNT_SIZE = theme::TYPE_FIGURE;
constexpr float CAPTION = theme::TYPE_SMALL;
constexpr float SMALL_CAPTION = theme::TYPE_CAPTION;
constexpr float CARD_CAPTION = theme::TYPE_CAPTION_SMALL;
constexpr float NOTE_SIZE = theme::TYPE_BODY_SMALL;
constexpr float SECTION_SPACE = 10.0f;
constexpr float PREVIEW_SPACE = 12.0f;
constexpr float SHARE_BUTTON_MIN = 60.0f;
constexpr float TERM_HEIGHT = 46.0f;
constexpr float TERM_ROW_GAP = 6.0f;
constexpr float GAUGE_SIZE = 92.0f;
constexpr float PREVIEW_GAP = 18.0f;
constexpr float PER_DAY_SIZE = 26.0f;
constexpr float DETAIL_SIZE = 13.5f;
constexpr float TAKE_MIN_WIDTH = 190.0f;
constexpr float OUTSTANDING_SIZE = 20.0f;
constexpr float CARD_GAP = 6.0f;
constexpr float CARD_LIST_TOP = 2.0f;
constexpr float CARD_LINE_SIZE = theme::TYPE_LABEL;
constexpr float LINE_MIN_ROOM = 150.0f;  // narrower, the card's line goes under its chip
constexpr float BALANCE_SIZE = 26.0f;
constexpr float CARD_VALUE_SIZE = 20.0f;
constexpr float CARD_FIGURE_GAP = 14.0f;
constexpr float REPAID_BAR_HEIGHT = 10.0f;
constexpr float REPAID_SIZE = theme::TYPE_NOTE;
constexpr float DEBT_FREE_SPACE = 24.0f;
constexpr float DEBT_FREE_ICON = 34.0f;

// The six terms as two rows of three: six segments of at least 70 never fit
// the console in one row.
constexpr std::array<std::string_view, engine::loans::TERMS.size()> TERM_LABELS = {
    "30 days", "90 days", "180 days", "365 days", "1095 days", "1825 days"};
// TERM_LABELS pairs with engine::loans::TERMS by index. Its length follows TERMS, but its texts
// are written by hand. This check pins only the last two terms, so a change to one of the first
// four values has to be carried into the labels by hand.
static_assert(engine::loans::TERMS[4] == 1'095 && engine::loans::TERMS[5] == 1'825);

// The shares are fractions of the credit limit. "Max" goes through share_amount like the others,
// so it is rounded down to a whole LOAN_STEP and can end a little under the limit.
constexpr std::array<std::pair<double, std::string_view>, 4> SHARES = {
    {{0.25, "25%"}, {0.5, "50%"}, {0.75, "75%"}, {1.0, "Max"}}};

}  // namespace

// ---- the amount, the quote and the texts ----

double console_amount(double amount, int64_t credit) {
  // Turns the stored amount into one the form can show. Zero, a negative number or NaN counts as
  // not chosen, and the negated comparison is what catches NaN. Such an amount becomes a quarter
  // of the credit: with 1,000,000 available, 250,000 before the bounds apply. The credit cap is
  // applied last, so it wins over MIN_LENDING should the credit be the smaller of the two.
  const double c = static_cast<double>(credit);
  double a = amount;
  if (!(a > 0.0)) a = static_cast<double>(engine::num::round_i64(c * 0.25));
  return std::min(c, std::max(static_cast<double>(MIN_LENDING), a));
}

// Rounds to the nearest LOAN_STEP, with one step as the least. The cap at the credit comes last,
// so the top of the slider need not be a multiple of the step: with credit for 2.7 steps, an
// amount of 2.6 steps rounds to 3 and is then cut back to 2.7.
double snapped_amount(double amount, int64_t credit) {
  const double steps = std::max(std::round(amount / static_cast<double>(LOAN_STEP)), 1.0);
  return std::min(static_cast<double>(credit), steps * static_cast<double>(LOAN_STEP));
}

// Rounds down, unlike snapped_amount, so a button does not give more than its share unless the
// one-step minimum lifts it. With credit for 10.5 steps, 50% is 5.25 and gives 5 steps; with
// credit for 3 steps, 25% is 0.75, floors to 0 and is lifted to 1.
double share_amount(double share, int64_t credit) {
  const double steps = std::max(std::floor(share * static_cast<double>(credit) / static_cast<double>(LOAN_STEP)), 1.0);
  return std::min(static_cast<double>(credit), steps * static_cast<double>(LOAN_STEP));
}

std::string term_label(uint32_t term) { return fmt::format("{} days", term); }

// Asks the game for a quote only when an input differs from the last call, since the console calls
// this on every frame it draws the form. Cash, the number of loans and the game minute stand in
// the key for the game's side of the answer, so while the clock runs a quote is renewed once the
// minute changes.
std::optional<Quote> quote(const GameState& game, FinanceUi& fin, int64_t amount, uint32_t term) {
  const QuoteInputs in{amount, game.cash, game.loans.size(), term, game.minute};
  // An empty cache holds no inputs and so never equals the key. A refusal is remembered just like
  // a quote, so a refused amount is not asked again until an input changes.
  if (fin.quote_cache.inputs == in) return fin.quote_cache.result;
  std::optional<Quote> result;
  if (amount >= 1) {
    const auto q = game.loan_quote(amount, term);
    if (q) result = Quote{q->daily_payment, q->annual_rate};
  }
  fin.quote_cache = {in, result};
  return result;
}

// Builds the preview from the daily payment alone: 1,200 a day over 90 days is 108,000 in total,
// and for 100,000 borrowed that leaves 8,000 interest. The arithmetic saturates, so a huge payment
// cannot wrap round, and interest stops at 0 if the payments add up to less than the amount.
PreviewTexts preview_texts(const Quote& q, uint32_t term, int64_t amount) {
  const int64_t total = engine::num::mul_sat_i64(q.daily_payment, int64_t{term});
  const int64_t interest = std::max<int64_t>(engine::num::sub_sat_i64(total, amount), 0);
  return {fmt::format("{} / day", engine::fmt_money_full(q.daily_payment)),
          fmt::format("{} days · total ≈ {} · interest ≈ {}", term, engine::fmt_money(total),
                      engine::fmt_money(interest)),
          fmt::format("{} APR", engine::fmt_percent(q.annual_rate * 100.0, 1))};
}

// The subtraction saturates because both counts are unsigned: 30 days paid of 90 leaves 60, and a
// count past the term gives 0 instead of wrapping to a huge number.
uint32_t days_left(const Loan& loan) { return engine::num::sub_sat(loan.term_days, loan.days_paid); }

// A balance of 25,000 on a principal of 100,000 gives 0.75. A principal under 1 counts as fully
// repaid, which also keeps the division away from zero, and a balance above the principal clamps
// to 0.
double repaid_fraction(const Loan& loan) {
  if (loan.principal < 1) return 1.0;
  return engine::num::clamp01(1.0 - static_cast<double>(loan.balance) / static_cast<double>(loan.principal));
}

std::string loan_line(const Loan& loan) {
  // The date function is given minutes, so the day number is multiplied up; it is widened to 64
  // bits first so that the product cannot overflow a narrower type.
  return fmt::format("{} APR · taken {}", engine::fmt_percent(loan.annual_rate * 100.0, 1),
                     engine::time::short_date_string(uint64_t{loan.taken_day} * engine::time::MINUTES_PER_DAY));
}

std::string repaid_line(const Loan& loan) {
  return fmt::format("{} repaid of {}", engine::fmt_share(repaid_fraction(loan)), engine::fmt_money(loan.principal));
}

// ---- the console ----

namespace {

void console_header(tk::Ui& ui, const GameState& game, int64_t credit) {
  // This rate depends on reputation and difficulty only, not on the amount or term being chosen.
  // The preview further down shows the rate that came with the quote instead.
  const double rate = engine::loans::annual_rate(game.airline.reputation, game.airline.difficulty);
  const std::string rate_text = fmt::format("{} APR", engine::fmt_percent(rate * 100.0, 1));
  // The two figures are kept as functions so that the stacked and the side-by-side layouts draw
  // the same thing. Each sets its line spacing to 0, which is why the rate's height can be worked
  // out below as the plain sum of its two text heights.
  const auto credit_figure = [&](tk::Ui& col) {
    col.spacing.item_spacing.y = 0.0f;
    hud::caption(col, "Credit available", CAPTION, theme::TEXT_MUTED);
    hud::animated_number_ex(
        col, "fin_credit", static_cast<double>(credit),
        [](double v) { return engine::fmt_money_full(engine::num::round_i64(v)); },
        hud::NumberStyle{theme::bold(), CREDIT_SIZE, theme::TEXT_PRIMARY, true});
  };
  const auto rate_figure = [&](tk::Ui& col) {
    col.spacing.item_spacing.y = 0.0f;
    hud::caption(col, "Interest rate", SMALL_CAPTION, theme::TEXT_MUTED);
    col.label(hud::bold_text(rate_text, RATE_SIZE, theme::GOLD));
  };
  // Side by side where both fit; on a narrow console the rate goes under
  // the credit rather than squeeze into a sliver beside it.
  const float credit_w = ui.painter.layout_no_wrap(engine::fmt_money_full(credit), {CREDIT_SIZE, theme::bold()},
                                                   theme::TEXT_PRIMARY)->size().x;
  // Both widths are measured with the text, size and font the figures draw with, so a change to
  // either figure has to be made here too. The credit is measured at its final value, not at the
  // number the animation is passing through.
  const float rate_w = ui.painter.layout_no_wrap(rate_text, {RATE_SIZE, theme::bold()}, theme::GOLD)->size().x;
  // With a credit 180 wide and a rate 90 wide, the pair needs 180 + 24 + 90 = 294; a console 280
  // wide stacks them.
  if (credit_w + RATE_ROOM + rate_w > ui.available_width()) {
    ui.vertical(credit_figure);
    ui.vertical(rate_figure);
    return;
  }
  // The rate stands centred on the credit's height.
  const float rate_h = hud::caps_galley(ui.painter, "Interest rate", SMALL_CAPTION, theme::TEXT_MUTED)->size().y +
                       ui.painter.layout_no_wrap(rate_text, {RATE_SIZE, theme::bold()}, theme::GOLD)->size().y;
  ui.horizontal_top([&](tk::Ui& row) {
    // The credit is drawn first because its real height decides how far down the rate starts: a
    // height of 60 beside a rate of 40 pushes the rate down by 10.
    const float credit_h = row.vertical(credit_figure).rect.height();
    row.right_to_left([&](tk::Ui& right) {
      right.with_layout(tk::Layout::top_down(tk::Align::Max), [&](tk::Ui& col) {
        col.add_space(std::max((credit_h - rate_h) / 2.0f, 0.0f));
        rate_figure(col);
      });
    });
  });
}

void amount_picker(tk::Ui& ui, FinanceUi& fin, int64_t credit) {
  hud::caption(ui, "Amount to borrow", CAPTION, theme::TEXT_MUTED);
  // This figure is drawn before the slider and the buttons below it, so a change made there shows
  // here on the next frame.
  ui.label(hud::bold_text(engine::fmt_money_full(engine::num::round_i64(fin.loan_amount)), AMOUNT_SIZE,
                          theme::ACCENT_ORANGE));
  // The slider's range is the right way round only because bank_console stops before this call
  // when the credit is under MIN_LENDING. Snapping happens only when the slider moved, so an
  // amount from console_amount is not rounded to a step by merely being shown.
  if (hud::hud_slider(ui, fin.loan_amount, static_cast<double>(MIN_LENDING), static_cast<double>(credit),
                      ui.available_width())
          .changed)
    fin.loan_amount = snapped_amount(fin.loan_amount, credit);
  ui.horizontal([&](tk::Ui& row) {
    for (const auto& [share, label] : SHARES) {
      hud::GameButton b;
      b.label = label;
      b.small = true;
      b.style = hud::STYLE_SECONDARY;
      b.min_width = SHARE_BUTTON_MIN;
      if (b.show(row).clicked) fin.loan_amount = share_amount(share, credit);
    }
  });
}

void term_picker(tk::Ui& ui, FinanceUi& fin) {
  hud::caption(ui, "Term", CAPTION, theme::TEXT_MUTED);
  std::array<hud::SegItem<uint32_t>, engine::loans::TERMS.size()> items{};
  std::array<hud::SegView, engine::loans::TERMS.size()> views{};
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = {engine::loans::TERMS[i], {}, TERM_LABELS[i]};
    views[i] = {{}, TERM_LABELS[i]};
  }
  // Never narrower than the longest label needs, nor wider than a row of
  // three has room for.
  const float w = ui.available_width();
  // The labels are measured at the same height the segments are drawn with, so that the width
  // found here suits them.
  const float natural = hud::segment_auto_width(ui.painter, views, TERM_HEIGHT);
  // A quarter of the row is held to 70..110, raised to what the labels need, then capped at a
  // third of the row. With a label width of 90, a row of 400 gives 98. A row of 240 gives 58,
  // raised to 70 and then to 90, and the cap cuts it to about 78.7. The cap comes last so that
  // three segments still fit.
  const float seg = std::min(std::max(std::clamp((w - 8.0f) / 4.0f, 70.0f, 110.0f), natural), (w - 4.0f) / 3.0f);
  const std::span<const hud::SegItem<uint32_t>> all(items);
  // Both rows are bound to the same fin.loan_term, so together they act as one choice of six,
  // while each has an id of its own.
  hud::segmented_part(ui, "fin_term", fin.loan_term, all.first(3), seg, TERM_HEIGHT, theme::ACCENT_ORANGE);
  // The layout puts its own item spacing between the rows, so that is taken off to leave
  // TERM_ROW_GAP in all.
  ui.add_space(TERM_ROW_GAP - ui.spacing.item_spacing.y);
  hud::segmented_part(ui, "fin_term_long", fin.loan_term, all.subspan(3), seg, TERM_HEIGHT, theme::ACCENT_ORANGE);
}

void preview(tk::Ui& ui, int64_t a, int64_t credit, uint32_t term, const std::optional<Quote>& q) {
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = PREVIEW_GAP;
    // An amount of 250,000 against a credit of 1,000,000 fills a quarter of the gauge. The test
    // for zero credit keeps the division valid.
    const float used = credit > 0 ? static_cast<float>(std::clamp(static_cast<double>(a) / static_cast<double>(credit),
                                                                  0.0, 1.0))
                                  : 0.0f;
    hud::radial_gauge_text(row, used, hud::gauge_percent_text(used), "Credit used", theme::ACCENT_ORANGE, GAUGE_SIZE);
    row.vertical([&](tk::Ui& col) {
      col.spacing.item_spacing.y = 3.0f;
      // Without a quote the gauge still stands and this message takes the place of the figures;
      // the return leaves only this column.
      if (!q) {
        col.label(hud::regular_text("Amount is above the credit limit.", NOTE_SIZE, theme::NEGATIVE_RED));
        return;
      }
      const PreviewTexts t = preview_texts(*q, term, a);
      hud::caption(col, "Repayment preview", SMALL_CAPTION, theme::TEXT_MUTED);
      col.label(hud::bold_text(t.per_day, PER_DAY_SIZE, theme::TEXT_PRIMARY));
      hud::fit_text(col, t.detail, {DETAIL_SIZE, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
      col.label(hud::regular_text(t.apr, DETAIL_SIZE, theme::GOLD));
    });
  });
}

}  // namespace

void bank_console(tk::Ui& ui, const GameState& game, FinanceUi& fin, std::vector<Act>& acts) {
  // The credit is read once, so the header, the bounds, the slider and the gauge all work from the
  // same number within a frame.
  const int64_t credit = game.credit_limit();
  hud::panel("Bank console", theme::ACCENT_ORANGE, Icon::Finance).show(ui, [&](tk::Ui& body) {
    console_header(body, game, credit);
    body.add_space(SECTION_SPACE);
    // Leaving here keeps the form untouched while nothing can be borrowed, so the amount and term
    // are still there when credit returns.
    if (credit < MIN_LENDING) {
      body.label(hud::regular_text("The bank will not lend any more right now. Repay a loan or grow your assets.", NOTE_SIZE,
                      theme::TEXT_MUTED));
      return;
    }
    // Done each frame, because the credit may have moved since the amount was chosen. It has to
    // come before the pickers, which take the amount to be in range.
    fin.loan_amount = console_amount(fin.loan_amount, credit);
    amount_picker(body, fin, credit);
    body.add_space(SECTION_SPACE);
    term_picker(body, fin);
    body.add_space(PREVIEW_SPACE);
    // Read after the pickers, so a change made in this frame already counts. The quote, the gauge
    // and the button then all use this one rounded amount.
    const int64_t a = engine::num::round_i64(fin.loan_amount);
    const std::optional<Quote> q = quote(game, fin, a, fin.loan_term);
    preview(body, a, credit, fin.loan_term, q);
    body.add_space(PREVIEW_SPACE);
    body.horizontal([&](tk::Ui& row) {
      hud::GameButton take;
      take.label = "Take loan";
      take.icon = Icon::Plus;
      take.min_width = TAKE_MIN_WIDTH;
      take.style = hud::STYLE_PRIMARY;
      take.enabled = a >= 1 && q.has_value();
      // Drawing only records the wish; the game is const here, and the loan is taken when
      // apply_acts runs the list.
      if (take.show(row).clicked) acts.push_back({Act::TakeLoan{a, fin.loan_term}});
    });
  });
}

// ---- the running loans ----

namespace {

void loan_card(tk::Ui& ui, const Loan& loan, std::vector<Act>& acts) {
  // The id comes from the loan and not from its place in the list, so a card keeps its identity
  // when a loan above it goes away.
  hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, uint32_t>("fin_loan", loan.id));
  card.accent = theme::GOLD;
  card.margin = {14.0f, 10.0f};
  card.clickable = false;
  card.show(ui, [&](tk::Ui& in) {
    const std::string line = loan_line(loan);
    const tk::FontId line_font{CARD_LINE_SIZE, tk::FontFamily::proportional()};
    bool line_below = false;
    in.horizontal([&](tk::Ui& row) {
      hud::chip(row, fmt::format("Loan #{}", loan.id), theme::GOLD, false);
      // The button is set up before the line is drawn because its width decides how much room the
      // line gets; it is shown only afterwards, from the right edge.
      hud::GameButton repay;
      repay.label = "Repay";
      repay.small = true;
      repay.style = hud::STYLE_BLUE;
      repay.icon = Icon::Check;
      // The line takes what the button leaves, cut short on a narrow card.
      const float room = row.available_width() - repay.width(row.painter) - 2.0f * row.spacing.item_spacing.x;
      // With 400 left after the chip, a button of 90 and a spacing of 8, the line gets 400 - 90 -
      // 16 = 294 and stays in the row. Below 150 the flag is carried out of this row and the line
      // is drawn under it.
      line_below = room < LINE_MIN_ROOM;
      if (!line_below)
        row.allocate_ui_with_layout({room, row.spacing.interact_size.y}, tk::Layout::left_to_right(tk::Align::Center),
                                    [&](tk::Ui& cell) { hud::fit_text(cell, line, line_font, theme::TEXT_MUTED); });
      row.right_to_left([&](tk::Ui& right) {
        // This only asks. apply_acts stores the id as pending_repay, and the money moves with a
        // separate Act::Repay.
        if (repay.show(right).clicked) acts.push_back({Act::AskRepay{loan.id}});
      });
    });
    // A narrow card gives the line a row of its own.
    if (line_below) hud::fit_text(in, line, line_font, theme::TEXT_MUTED);
    in.add_space(4.0f);
    // Three cells that a narrow card wraps onto a second row.
    in.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true), [&](tk::Ui& row) {
      row.spacing.item_spacing = {CARD_FIGURE_GAP, 4.0f};
      row.vertical([&](tk::Ui& col) {
        col.spacing.item_spacing.y = 0.0f;
        hud::caption(col, "Balance", CARD_CAPTION, theme::TEXT_MUTED);
        // The loan's id is part of the key so that each balance animates on its own.
        hud::animated_number_ex(
            col, std::pair<std::string_view, uint32_t>("fin_loan_bal", loan.id), static_cast<double>(loan.balance),
            [](double v) { return engine::fmt_money(engine::num::round_i64(v)); },
            hud::NumberStyle{theme::bold(), BALANCE_SIZE, theme::TEXT_PRIMARY, false});
      });
      const hud::StatStyle figure{CARD_CAPTION, CARD_VALUE_SIZE, theme::semibold(), 0.0f};
      hud::stat(row, "Daily payment", engine::fmt_money(loan.daily_payment), theme::TEXT_PRIMARY, figure);
      hud::stat(row, "Days left", fmt::format("{}", days_left(loan)), theme::TEXT_PRIMARY, figure);
    });
    in.add_space(4.0f);
    // The bar and the text below both come from repaid_fraction, so they cannot disagree.
    hud::progress_bar(in, static_cast<float>(repaid_fraction(loan)), theme::POSITIVE_GREEN, in.available_width(),
                      REPAID_BAR_HEIGHT);
    in.label(hud::regular_text(repaid_line(loan), REPAID_SIZE, theme::TEXT_MUTED));
  });
}

void debt_free(tk::Ui& ui) {
  ui.add_space(DEBT_FREE_SPACE);
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
    hud::icon(col, Icon::Check, DEBT_FREE_ICON, hud::tint(theme::POSITIVE_GREEN, 0.8f));
    col.label(hud::semibold_text("Debt free", 20.0f, theme::POSITIVE_GREEN));
    col.label(hud::regular_text("Take a loan on the left to fund expansion.", DETAIL_SIZE, theme::TEXT_MUTED));
  });
  ui.add_space(DEBT_FREE_SPACE);
}

}  // namespace

void active_loans(tk::Ui& ui, const GameState& game, std::vector<Act>& acts) {
  const int64_t total = game.total_loan_balance();
  hud::panel("Active loans", theme::GOLD, Icon::Finance)
      .with_badge(fmt::format("{}", game.loans.size()), theme::GOLD)
      .show(ui, [&](tk::Ui& body) {
        body.horizontal([&](tk::Ui& row) {
          hud::caption(row, "Outstanding", SMALL_CAPTION, theme::TEXT_MUTED);
          row.label(hud::bold_text(engine::fmt_money_full(total), OUTSTANDING_SIZE,
                                   total < 1 ? theme::POSITIVE_GREEN : theme::GOLD));
        });
        body.add_space(6.0f);
        if (game.loans.empty()) {
          debt_free(body);
          return;
        }
        const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
        // The cards scroll inside the panel, while the outstanding total above stays in view.
        tk::scroll_area(body, body.id.with("fin_loan_cards"), opts, [&](tk::Ui& list) {
          list.add_space(CARD_LIST_TOP);  // the first card's outline inside the clip
          for (const Loan& loan : game.loans) {
            // A click in a card only adds to acts, so game.loans does not change while this loop
            // walks it.
            loan_card(list, loan, acts);
            list.add_space(CARD_GAP);
          }
        });
      });
}

void loans_tab(tk::Ui& ui, float left_width, float height, const GameState& game, UiState& state, FinanceUi& fin,
               std::vector<Act>& acts) {
  (void)state;
  ui.allocate_ui_with_layout({ui.available_width(), height}, tk::Layout::left_to_right(tk::Align::Min),
                             [&](tk::Ui& row) {
    row.spacing.item_spacing.x = COLUMN_GAP;
    // The left column has the width the caller chose and the right one takes what remains. Both
    // are held at 0 or more, since a very narrow window could otherwise ask for a negative width.
    // Each gets the full height and scrolls on its own.
    row.allocate_ui_with_layout({std::max(left_width, 0.0f), height}, tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& left) {
      const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = false};
      tk::scroll_area(left, left.id.with("fin_console"), opts, [&](tk::Ui& in) { bank_console(in, game, fin, acts); });
    });
    row.allocate_ui_with_layout({std::max(row.available_width(), 0.0f), height}, tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& right) { active_loans(right, game, acts); });
  });
}

// ---- the actions ----

void apply_acts(GameState& game, UiState& state, std::span<const Act> acts) {
  FinanceUi& fin = state.finance;
  // The acts run in the order they were collected, and a refused one does not stop those after it.
  for (const Act& act : acts) {
    if (const auto* take = std::get_if<Act::TakeLoan>(&act.v)) {
      // The game decides again here, with the amount and term recorded at the click, so the loan
      // may still be refused although the button was enabled.
      const auto taken = game.take_loan(take->amount, take->term);
      // A refusal keeps the form as it was; after a loan the console starts
      // again from a quarter of the smaller credit.
      if (toast_result(state, taken, fmt::format("Loan of {} approved", engine::fmt_money(take->amount))))
        fin.loan_amount = 0.0;
    } else if (const auto* ask = std::get_if<Act::AskRepay>(&act.v)) {
      // There is one pending slot, so a later request replaces an earlier one. No money moves
      // here.
      fin.pending_repay = ask->loan_id;
    } else if (const auto* repay = std::get_if<Act::Repay>(&act.v)) {
      // The game's own notice announces the repayment.
      toast_result(state, game.repay_loan(repay->loan_id));
    }
  }
}

}  // namespace ui::finance
