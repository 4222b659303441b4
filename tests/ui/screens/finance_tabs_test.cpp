// The finance screen's Reports, Ledger and Loans tabs driven as a player
// drives them: the period bar, the ledger's filters and its live rows, and
// the bank console with the loan cards.
#include "../driver.hpp"
#include "../../engine/game_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/format.hpp"
#include "engine/loans.hpp"
#include "engine/text.hpp"
#include "ui/screens/finance.hpp"
#include "ui/screens/finance_board.hpp"

namespace {

using engine::finance::PeriodKind;
using engine::state::GameState;
using engine::state::TxCategory;
using ui::Screen;
using ui::finance::Tab;
using ui::finance_board::KindFilter;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

// One below the 1100 at which the search test switches the name of its picture, so this is the
// widest window that still counts as compact there.
constexpr Options COMPACT{.width = 1099, .height = 900};
constexpr Options PANEL_940{.width = 1240, .height = 800};

// A mutable reference into the running screen. Tests read it to check state and also write it to
// skip clicks; after a write the driver has to run frames before the picture can be compared.
ui::FinanceUi& fin(Driver& d) { return d.ui().finance; }

// A failed ASSERT leaves this helper but not the calling test, which carries on. The messages
// print the line held in `here`, since the line of the ASSERT itself is the same for each caller.
void open_tab(Driver& d, std::string_view tab, Driver::Here here = Driver::Here::current()) {
  d.click("Finance");
  ASSERT_EQ(d.open_screen(), Screen::Finance) << "line " << here.line();
  d.click(tab, {.kind = Kind::Segment});
  // The caption doubles as a launch word because tab_for_word ignores case. "Overview" works too,
  // as it maps to the Overview tab.
  ASSERT_EQ(fin(d).tab, ui::finance::tab_for_word(tab)) << "line " << here.line();
}

engine::setup::NewGameConfig fresh_airline() { return game_fixture::jnb_config("Ledger Air", "LGA"); }

// The game is handed out as a const reference. A test that wants to post entries or take loans
// beforehand first makes its own copy, as in GameState g = grown().
const GameState& grown() { return game_fixture::grown_game(60); }

// disabled_ok lets the lookup accept a greyed-out chevron, so the answer comes from its enabled
// flag rather than from a failed search.
bool older_enabled(Driver& d) { return d.find("ChevronLeft", {.kind = Kind::Button, .disabled_ok = true}).enabled; }
bool newer_enabled(Driver& d) { return d.find("ChevronRight", {.kind = Kind::Button, .disabled_ok = true}).enabled; }

// The engine's label for the kind and offset the screen holds at this moment, so it has to be
// asked again after each step of the period bar.
std::string label_of(Driver& d) { return d.game().period_report(fin(d).period, fin(d).period_offset).label; }

// A toast has to equal the text in full; a part of it does not count.
bool has_toast(Driver& d, std::string_view text) {
  const std::vector<std::string> t = d.toasts();
  return std::find(t.begin(), t.end(), text) != t.end();
}

}  // namespace

// ---- the period bar ----

TEST(FinancePeriodBar, StepsBackToTheFirstDayAndForwardAgain) {
  Driver d = Driver::new_game(fresh_airline());
  // The clock must move before the tab is opened, because the first visit is what sets the offset.
  // Three days on, today is day 3 and the offset 1 means day 2.
  d.advance_minutes(3 * 1440);
  open_tab(d, "Reports");
  ASSERT_EQ(fin(d).period_offset, 1u) << "the first visit shows yesterday";
  EXPECT_TRUE(d.sees_text(label_of(d)));
  EXPECT_TRUE(d.has("Latest", {.kind = Kind::Button}));
  EXPECT_FALSE(d.sees_text("In progress"));

  // Two steps take the offset from 1 to 3, which on day 3 is day 0.
  d.click("ChevronLeft", {.kind = Kind::Button});
  d.click("ChevronLeft", {.kind = Kind::Button});
  EXPECT_EQ(fin(d).period_offset, 3u);
  EXPECT_EQ(label_of(d), engine::time::date_string(0)) << "day 0, the game's first";
  EXPECT_TRUE(d.sees_text(label_of(d)));
  EXPECT_FALSE(older_enabled(d)) << "nothing before the first day";
  EXPECT_TRUE(newer_enabled(d));
  // disabled_ok is needed here as well, so that the click is really made on the resting button.
  d.click("ChevronLeft", {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_EQ(fin(d).period_offset, 3u) << "a disabled chevron does nothing";

  d.click("ChevronRight", {.kind = Kind::Button});
  EXPECT_EQ(fin(d).period_offset, 2u);
  // "Latest" goes from offset 2 to 0 in one click, and then has to disappear, since it would lead
  // nowhere.
  d.click("Latest", {.kind = Kind::Button});
  EXPECT_EQ(fin(d).period_offset, 0u);
  EXPECT_FALSE(newer_enabled(d));
  EXPECT_TRUE(older_enabled(d));
  EXPECT_TRUE(d.sees_text("In progress"));
  EXPECT_FALSE(d.has("Latest", {.kind = Kind::Button}));
}

// Day 0 is the first and the current day at once, so there is nothing on either side and the first
// visit opens on the day in progress instead of yesterday.
TEST(FinancePeriodBar, OnTheFirstDayBothChevronsRest) {
  Driver d = Driver::new_game(fresh_airline());
  open_tab(d, "Reports");
  EXPECT_EQ(fin(d).period_offset, 0u);
  EXPECT_FALSE(older_enabled(d));
  EXPECT_FALSE(newer_enabled(d));
  EXPECT_TRUE(d.sees_text("In progress"));
}

TEST(FinancePeriodBar, AKindChangeReturnsToThePeriodInProgress) {
  Driver d = Driver::with_game(grown());
  open_tab(d, "Reports");
  // Any offset other than 0 would do. Carried over unchanged, five days back would turn into five
  // weeks back after the click on "Weekly".
  fin(d).period_offset = 5;
  d.settle();
  d.click("Weekly", {.kind = Kind::Segment});
  EXPECT_EQ(fin(d).period, PeriodKind::Weekly);
  EXPECT_EQ(fin(d).period_offset, 0u);
  EXPECT_TRUE(d.sees_text(d.game().period_report(PeriodKind::Weekly, 0).label));
  EXPECT_TRUE(older_enabled(d)) << "60 days in, last week has data";
  d.click("Monthly", {.kind = Kind::Segment});
  EXPECT_EQ(fin(d).period_offset, 0u);
  EXPECT_TRUE(d.sees_text(d.game().period_report(PeriodKind::Monthly, 0).label));
}

// ---- the reports ----

TEST(FinanceReports, WeeklyAndMonthlyStatementsOnTheGrownGame) {
  // Each window size gets a driver of its own, so the period state of one size does not leak into
  // the next.
  for (const Options o : {Options{}, PANEL_940, COMPACT}) {
    Driver d = Driver::with_game(grown(), o);
    open_tab(d, "Reports");
    for (const char* kind : {"Weekly", "Monthly"}) {
      d.click(kind, {.kind = Kind::Segment});
      // The click on the kind has put the offset back to 0, so a single step back shows the period
      // before the one in progress, for weeks and months alike.
      d.click("ChevronLeft", {.kind = Kind::Button});
      // The expected figures come from the engine for the same kind and offset, so the test holds
      // whatever the grown game earned.
      const engine::finance::PeriodReport r = d.game().period_report(fin(d).period, fin(d).period_offset);
      EXPECT_TRUE(d.sees_text(r.label)) << kind;
      EXPECT_TRUE(d.sees_text(engine::fmt_money_full(r.revenue()))) << kind;
      EXPECT_TRUE(d.sees_text("Ticket revenue")) << kind;
      EXPECT_TRUE(d.sees_text(fmt::format("{} flights", engine::fmt_int(static_cast<int64_t>(r.flights))))) << kind;
      d.png(fmt::format("{}_{}", kind, static_cast<int>(o.width)));
    }
  }
}

// ---- the ledger ----

namespace {

// The expected wording comes from count_text itself, fed with the rows listed, the entries kept
// and the number archived. The tests therefore check that the right counts reach the picture, not
// how the sentence is phrased.
std::string count_line(Driver& d) {
  return ui::finance_board::count_text(fin(d).ledger.rows.size(), d.game().ledger.entries.size(),
                                       d.game().ledger.archived_count);
}

}  // namespace

TEST(FinanceLedger, EveryFilterNarrowsAndClearUndoesThem) {
  Driver d = Driver::with_game(grown());
  open_tab(d, "Ledger");
  // The number of entries kept in the ledger is the yardstick for the whole test: an unfiltered
  // list shows all of them, and Clear has to bring the list back to it.
  const std::size_t all = d.game().ledger.entries.size();
  ASSERT_GT(all, 0u);
  EXPECT_EQ(fin(d).ledger.rows.size(), all);
  EXPECT_TRUE(d.sees_text(count_line(d)));
  EXPECT_TRUE(d.sees_text(ui::finance_board::balance_text(ui::finance_board::balance_check(d.game()), d.game().cash)));
  EXPECT_FALSE(d.has("Clear", {.kind = Kind::Button}));

  d.click("Revenue", {.kind = Kind::Segment});
  EXPECT_EQ(fin(d).ledger.kind, KindFilter::Revenue);
  // Strictly fewer rows, which relies on the grown game having booked something other than
  // revenue.
  EXPECT_LT(fin(d).ledger.rows.size(), all);
  EXPECT_TRUE(d.has("Clear", {.kind = Kind::Button}));
  // The rows are positions in ledger.entries, not copies of the entries, so each has to be looked
  // up to check its group.
  for (std::size_t at : fin(d).ledger.rows)
    EXPECT_EQ(engine::state::tx_group(d.game().ledger.entries[at].category), engine::state::TxGroup::Revenue);

  // Stepping on from "All categories" gives the first category; kind
  // Revenue with the category Fuel lists nothing.
  d.click(">", {.kind = Kind::Carousel});
  EXPECT_EQ(fin(d).ledger.category, TxCategory::TicketRevenue);
  // One step gave TicketRevenue and four more reach Fuel. A category inserted between the two
  // would change this count.
  for (int i = 0; i < 4; ++i) d.click(">", {.kind = Kind::Carousel});
  EXPECT_EQ(fin(d).ledger.category, TxCategory::Fuel);
  // The filters add up: an entry has to pass both the kind and the category, and fuel is not in
  // the revenue group.
  EXPECT_TRUE(fin(d).ledger.rows.empty());
  EXPECT_TRUE(d.sees_text("No entries match these filters."));

  d.click("Clear", {.kind = Kind::Button});
  EXPECT_EQ(fin(d).ledger.kind, KindFilter::All);
  EXPECT_FALSE(fin(d).ledger.category.has_value());
  EXPECT_TRUE(fin(d).ledger.search.empty());
  EXPECT_FALSE(d.has("Clear", {.kind = Kind::Button}));
  EXPECT_EQ(fin(d).ledger.rows.size(), all);
}

// "All categories" is a stop on the ring and is stored as an empty optional. Stepping back from it
// reaches the last category, and stepping on from the last one returns to it.
TEST(FinanceLedger, TheCarouselWrapsBothWays) {
  Driver d = Driver::with_game(grown());
  open_tab(d, "Ledger");
  d.click("<", {.kind = Kind::Carousel});
  EXPECT_EQ(fin(d).ledger.category, TxCategory::LoanRepayment);
  EXPECT_TRUE(d.has("Loan repayment", {.kind = Kind::Carousel}));
  d.click(">", {.kind = Kind::Carousel});
  EXPECT_FALSE(fin(d).ledger.category.has_value());
  EXPECT_TRUE(d.has("All categories", {.kind = Kind::Carousel}));
}

TEST(FinanceLedger, ASearchInCapitalsBetweenBlanksFindsTheCategoryLabel) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::with_game(grown(), o);
    open_tab(d, "Ledger");
    // The empty search field is found by its hint text.
    d.click("Search description…", {.kind = Kind::TextField});
    d.type("  FUEL ");
    d.settle();
    ASSERT_FALSE(fin(d).ledger.rows.empty());
    for (std::size_t at : fin(d).ledger.rows) {
      const engine::state::Transaction& t = d.game().ledger.entries[at];
      // The search covers the description and the category's label, so a row without the word in
      // its description is still right if it is a Fuel entry.
      const bool described = engine::text::to_lower(t.description).find("fuel") != std::string::npos;
      EXPECT_TRUE(described || t.category == TxCategory::Fuel) << t.description;
    }
    EXPECT_TRUE(d.has("Clear", {.kind = Kind::Button}));
    EXPECT_TRUE(d.sees_text(count_line(d)));
    d.png(o.width < 1100 ? "search_compact" : "search");
  }
}

// Matching ignores the blanks around the text, so three blanks filter nothing. Clear goes by the
// text as typed, so the player can still empty the field.
TEST(FinanceLedger, ASearchOfBlanksFiltersNothingButOffersClear) {
  Driver d = Driver::with_game(grown());
  open_tab(d, "Ledger");
  d.click("Search description…", {.kind = Kind::TextField});
  d.type("   ");
  d.settle();
  EXPECT_EQ(fin(d).ledger.rows.size(), d.game().ledger.entries.size());
  EXPECT_TRUE(d.has("Clear", {.kind = Kind::Button}));
}

TEST(FinanceLedger, TheArrowIsFoundButShownAsADash) {
  GameState g = grown();
  // The entry goes in before the driver takes the game over. The stored description keeps its
  // arrow; the swap to an en dash happens in what is drawn.
  g.post(TxCategory::OtherIncome, 1'500, "Charter JNB\u2192CPT", std::nullopt, std::nullopt);
  Driver d = Driver::with_game(std::move(g));
  open_tab(d, "Ledger");
  EXPECT_TRUE(d.sees_text("Charter JNB\u2013CPT"));
  EXPECT_FALSE(d.sees_text("Charter JNB\u2192CPT"));
  d.click("Search description…", {.kind = Kind::TextField});
  // The typed arrow is compared with the stored description. Searching the drawn text instead
  // would find no row, as the dash has replaced the arrow there.
  d.type("\u2192");
  d.settle();
  // Exactly one match also shows that no entry of the grown game holds an arrow.
  ASSERT_EQ(fin(d).ledger.rows.size(), 1u);
  EXPECT_EQ(d.game().ledger.entries[fin(d).ledger.rows[0]].description, "Charter JNB\u2192CPT");
  EXPECT_TRUE(d.sees_text("+1,500"));
}

TEST(FinanceLedger, NewPostingsAppearWhileTheClockRuns) {
  Driver d = Driver::with_game(grown());
  open_tab(d, "Ledger");
  const std::size_t before = fin(d).ledger.rows.size();
  // The next id tells whether anything was posted while the clock ran, independently of the list
  // on the screen.
  const uint64_t next = d.game().ledger.next_id;
  d.advance_minutes(12 * 60);
  ASSERT_GT(d.game().ledger.next_id, next) << "half a day of flying posts something";
  // The list is refreshed when the screen is drawn, so a frame has to pass between the clock and
  // the comparison.
  d.frame();
  // The whole list is compared with a fresh search without filters, so a wrong order or a stale
  // position fails here too, not just a wrong count.
  EXPECT_EQ(fin(d).ledger.rows, ui::finance_board::ledger_matches(d.game().ledger.entries, KindFilter::All,
                                                                   std::nullopt, ""));
  EXPECT_GT(fin(d).ledger.rows.size(), before);
  EXPECT_TRUE(d.sees_text(count_line(d)));
}

// ---- the loans ----

namespace {

// This is the engine's limit, asked afresh; the tests compare the drawn figure with it.
int64_t credit_shown(Driver& d) { return d.game().credit_limit(); }

}  // namespace

TEST(FinanceLoans, TakingALoanAddsACardAndResetsTheAmount) {
  Driver d = Driver::demo();
  open_tab(d, "Loans");
  // Both the credit and the amount are saved before the loan is taken, because the loan lowers the
  // one and resets the other.
  const int64_t credit = credit_shown(d);
  ASSERT_GE(credit, ui::finance::MIN_LENDING);
  EXPECT_TRUE(d.sees_text("Debt free"));
  EXPECT_TRUE(d.sees_text(engine::fmt_money_full(credit)));
  const double amount = fin(d).loan_amount;
  // An amount of 0 means nothing has been chosen yet, so the console proposes a quarter of the
  // credit: 250,000 when the credit is 1,000,000.
  EXPECT_EQ(amount, ui::finance::console_amount(0.0, credit));

  d.click("90 days", {.kind = Kind::Segment});
  d.click("Take loan", {.kind = Kind::Button});
  ASSERT_EQ(d.game().loans.size(), 1u);
  EXPECT_EQ(d.game().loans[0].principal, static_cast<int64_t>(amount));
  EXPECT_TRUE(has_toast(d, fmt::format("Loan of {} approved", engine::fmt_money(static_cast<int64_t>(amount)))));
  EXPECT_TRUE(d.sees_text(fmt::format("Loan #{}", d.game().loans[0].id)));
  EXPECT_FALSE(d.sees_text("Debt free"));
  EXPECT_LT(d.game().credit_limit(), credit);
  EXPECT_EQ(fin(d).loan_amount, ui::finance::console_amount(0.0, d.game().credit_limit()))
      << "the console starts again from a quarter of the smaller credit";
  // The drawn credit is looked for after 60 more frames, whereas the state above is checked
  // straight after the click.
  d.frames(60);
  EXPECT_TRUE(d.sees_text(engine::fmt_money_full(d.game().credit_limit())));
}

TEST(FinanceLoans, ShareButtonsTermsAndTheSliderSnap) {
  Driver d = Driver::demo();
  open_tab(d, "Loans");
  const int64_t credit = credit_shown(d);
  d.click("Max", {.kind = Kind::Button});
  // Shares are rounded down to whole steps of 10,000, so "Max" can come out slightly below the
  // credit.
  EXPECT_EQ(fin(d).loan_amount, ui::finance::share_amount(1.0, credit));
  d.click("50%", {.kind = Kind::Button});
  EXPECT_EQ(fin(d).loan_amount, ui::finance::share_amount(0.5, credit));
  d.click("1825 days", {.kind = Kind::Segment});
  EXPECT_EQ(fin(d).loan_term, 1825u);
  EXPECT_TRUE(d.find("1825 days", {.kind = Kind::Segment}).selected);
  EXPECT_FALSE(d.find("90 days", {.kind = Kind::Segment}).selected);
  d.click("30 days", {.kind = Kind::Segment});
  EXPECT_EQ(fin(d).loan_term, 30u);

  // The slider has no caption, so it is looked up by its kind with an empty name.
  const ui::test::Widget slider = d.find("", {.kind = Kind::Slider});
  // The click lands 37 % along the track. The checks below ask for a whole step within the limits
  // rather than an exact amount, so they do not depend on how the track is inset.
  d.click_at({slider.rect.min.x + 0.37f * slider.rect.width(), slider.rect.center().y});
  d.settle();
  const double a = fin(d).loan_amount;
  EXPECT_EQ(std::fmod(a, 10'000.0), 0.0) << a;
  EXPECT_GE(a, 10'000.0);
  EXPECT_LE(a, static_cast<double>(credit));
}

TEST(FinanceLoans, RepayOpensTheConfirmation) {
  Driver d = Driver::demo();
  // Both loans are taken directly in the engine before the tab opens, so two cards with a "Repay"
  // button each are there to choose from.
  ASSERT_TRUE(d.game().take_loan(1'000'000, 90).has_value());
  ASSERT_TRUE(d.game().take_loan(500'000, 365).has_value());
  open_tab(d, "Loans");
  const uint32_t second = d.game().loans[1].id;
  d.png("two_loans");
  // Index 1 picks the second "Repay" button. What the screen remembers has to be that loan's id,
  // not its place in the list.
  d.click("Repay", {.kind = Kind::Button, .index = 1});
  EXPECT_EQ(fin(d).pending_repay, second);
  EXPECT_TRUE(d.sees_text("Pay off the remaining balance of"));
}

// ---- the three tabs at every width ----

TEST(FinanceTabs, PicturesAtEveryWidth) {
  // The loans are added to a copy of the grown game, and each width then starts from that same
  // game.
  GameState g = grown();
  ASSERT_TRUE(g.take_loan(1'000'000, 90).has_value());
  ASSERT_TRUE(g.take_loan(400'000, 1'095).has_value());
  struct Case {
    const char* name;
    Options options;
    bool notifications;  // open, they leave the side panel its narrowest 640
  };
  for (const Case c : {Case{"1040", Options{}, false}, Case{"940", PANEL_940, false},
                       Case{"640", Options{.width = 1312, .height = 800}, true}, Case{"compact", COMPACT, false}}) {
    Driver d = Driver::with_game(g, c.options);
    // The notifications have to be open before the tabs are drawn, since they are what narrows the
    // panel in this case.
    if (c.notifications) d.click("Notifications");
    d.click("Finance");
    for (const char* tab : {"Reports", "Ledger", "Loans"}) {
      d.click(tab, {.kind = Kind::Segment});
      d.frames(30);
      // The button may lie below the visible part, so it is scrolled into view first. The
      // std::string makes this a comparison of contents; two const char pointers would compare
      // addresses.
      if (tab == std::string("Loans")) d.scroll_to("Take loan", {.kind = Kind::Button});
      EXPECT_TRUE(d.sees_text(tab == std::string("Loans") ? "Take loan" : tab == std::string("Ledger")
                                                                             ? "Ledger balance = cash"
                                                                             : "Total revenue"))
          << c.name << " " << tab;
      d.png(fmt::format("{}_{}", tab, c.name));
    }
  }
}

namespace {

// The first visible text that reads `text` (case ignored).
std::optional<ui::tk::Rect> text_rect(Driver& d, std::string_view text) {
  // Text with no visible width is skipped, as when it is clipped away. The rectangle returned is
  // the full one, not the visible part, so positions and spacing measured from it are not
  // distorted by clipping.
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.visible.width() > 0.0f && engine::text::to_upper(t.text) == engine::text::to_upper(text)) return t.rect;
  return std::nullopt;
}

}  // namespace

// The bank console's header: the interest rate at the row's right end,
// centred on the height of the credit beside it, at every width.
TEST(FinanceLoans, TheInterestRateStandsCentredBesideTheCredit) {
  for (const Options o : {Options{}, PANEL_940, COMPACT}) {
    Driver d = Driver::demo(o);
    open_tab(d, "Loans");
    const int64_t credit = d.game().credit_limit();
    const std::optional<ui::tk::Rect> credit_caption = text_rect(d, "Credit available");
    const std::optional<ui::tk::Rect> credit_figure = text_rect(d, engine::fmt_money_full(credit));
    const std::optional<ui::tk::Rect> rate_caption = text_rect(d, "Interest rate");
    ASSERT_TRUE(credit_caption && credit_figure && rate_caption) << o.width;
    // The rate is worked out from the airline's reputation and difficulty, so the figure is found
    // in the picture whatever the demo game's values are.
    const double rate = engine::loans::annual_rate(d.game().airline.reputation, d.game().airline.difficulty);
    const std::optional<ui::tk::Rect> rate_figure =
        text_rect(d, fmt::format("{} APR", engine::fmt_percent(rate * 100.0, 1)));
    ASSERT_TRUE(rate_figure) << o.width;
    // Comparing the middles means something only if the two blocks share a row, so a stacked
    // layout stops the test here.
    ASSERT_GT(rate_caption->min.x, credit_figure->max.x) << o.width << ": side by side";
    // Each block runs from the top of its caption to the bottom of its figure: from 100 to 150,
    // for example, the middle is 125. The sizes of caption and figure may therefore differ between
    // the blocks.
    const float credit_mid = (credit_caption->min.y + credit_figure->max.y) / 2.0f;
    const float rate_mid = (rate_caption->min.y + rate_figure->max.y) / 2.0f;
    EXPECT_NEAR(rate_mid, credit_mid, 1.5f) << o.width;
  }
}

// A chart legend: each word the row's spacing after its square, the next
// square the spacing and 8 more after the word, in both layouts. The charts'
// row spaces its panels 12 apart, and the legends inside keep that spacing.
TEST(FinanceOverview, LegendEntriesKeepTheirSpacing) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_tab(d, "Overview");
    // The chart may be out of view at first, and text_rect passes over text that is not visible.
    d.scroll_to("line chart", {.kind = Kind::Other});
    const std::optional<ui::tk::Rect> revenue = text_rect(d, "Revenue");
    const std::optional<ui::tk::Rect> expenses = text_rect(d, "Expenses");
    ASSERT_TRUE(revenue && expenses) << o.width;
    // The gap below is measured along x and would be meaningless if the legend had wrapped, so one
    // row is required first.
    ASSERT_NEAR(revenue->center().y, expenses->center().y, 0.5f) << o.width << ": one row";
    // Word, 12, 8 of space, the 14-wide square, 12, the next word.
    EXPECT_NEAR(expenses->min.x - revenue->max.x, 12.0f + 8.0f + 14.0f + 12.0f, 1.0f) << o.width;
  }
}
