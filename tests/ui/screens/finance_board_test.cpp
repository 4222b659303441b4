// The income statement's rows and the ledger's matches, cache and texts, as
// tables over small hand-made reports and ledgers.
#include "ui/screens/finance_board.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/theme.hpp"

namespace fb = ui::finance_board;
namespace theme = ui::theme;
using engine::finance::PeriodReport;
using engine::state::GameState;
using engine::state::Transaction;
using engine::state::TxCategory;
using engine::state::TxGroup;
using fb::KindFilter;

namespace {

// Builds a period report from a short list of categories and amounts. A category that is not named
// keeps the report's default of 0, and one named twice keeps its last amount, since each pair is
// assigned rather than added.
PeriodReport report_with(std::initializer_list<std::pair<TxCategory, int64_t>> totals) {
  PeriodReport r;
  for (const auto& [c, v] : totals) r.cats[engine::state::tx_index(c)] = v;
  return r;
}

// Leaves the id unset, because game_with numbers the entries. The time defaults to 0, the game's
// first minute.
Transaction tx(TxCategory c, int64_t amount, std::string description, uint64_t time = 0) {
  Transaction t;
  t.category = c;
  t.amount = amount;
  t.description = std::move(description);
  t.time = time;
  return t;
}

// A game whose ledger holds exactly these entries (ids counted from 1).
GameState game_with(std::vector<Transaction> entries) {
  // Cash is set to the sum of the amounts and next_id to one past the last id, so a game built
  // here starts with its ledger and cash in agreement. Two entries of 1,000 and -500 give ids 1
  // and 2, next_id 3 and cash 500. Tests that want a mismatch have to change one side afterwards.
  GameState g;
  uint64_t id = 1;
  int64_t cash = 0;
  for (Transaction& t : entries) {
    t.id = id++;
    cash += t.amount;
  }
  g.ledger.entries = std::move(entries);
  g.ledger.next_id = id;
  g.cash = cash;
  return g;
}

// Goes through the game's own posting, unlike game_with, which fills the ledger directly. The
// tests for later postings and for the fold depend on that path moving ids, entries, archive and
// cash together.
void post(GameState& g, TxCategory c, int64_t amount, std::string description) {
  g.post(c, amount, std::move(description));
}

}  // namespace

// ---- the income statement ----

TEST(FinanceStatement, APeriodWithoutActivity) {
  // Each of the five sections keeps its heading and shows an Empty row when nothing in it has an
  // amount. Rewards, Capital and Financing have no total row of their own, with or without
  // entries.
  const std::vector<fb::Row> rows = fb::statement_rows(PeriodReport{});
  const std::vector<fb::Row> want = {
      fb::Section{theme::POSITIVE_GREEN, "Revenue"},
      fb::Empty{},
      fb::Total{false, theme::POSITIVE_GREEN, 0, "Total revenue"},
      fb::Section{theme::NEGATIVE_RED, "Operating expenses"},
      fb::Empty{},
      fb::Total{false, theme::NEGATIVE_RED, 0, "Total operating expenses"},
      fb::Total{true, theme::POSITIVE_GREEN, 0, "Operating profit"},  // 0 is not below 0
      fb::Section{fb::group_colour(TxGroup::Rewards), "Rewards"},
      fb::Empty{},
      fb::Section{theme::ACCENT_BLUE, "Capital"},
      fb::Empty{},
      fb::Section{theme::GOLD, "Financing"},
      fb::Empty{},
      fb::Total{true, theme::POSITIVE_GREEN, 0, "Net cash flow"},
  };
  EXPECT_EQ(rows, want);
  // The colour stored in a total row is not the colour of its figure: a figure of 0 is written in
  // the plain text colour although the row itself is green or red.
  for (const fb::Row& r : rows) {
    if (const auto* t = std::get_if<fb::Total>(&r)) {
      EXPECT_EQ(fb::total_figure_colour(*t), theme::TEXT_PRIMARY);
    }
  }
  // With no amounts to measure the scale is 1 instead of 0, which leaves a usable divisor for the
  // bar lengths.
  EXPECT_EQ(fb::statement_bar_top(PeriodReport{}), 1.0);
}

TEST(FinanceStatement, OnlyNonZeroCategoriesAndTotalsWithoutCapitalOrFinancingSums) {
  // OtherIncome is given an explicit 0 to show that it is skipped just like a category that was
  // never set. The sale is listed before the purchase here but comes out after it, because rows
  // follow the category order and not the order of this list.
  const PeriodReport r = report_with({{TxCategory::TicketRevenue, 5'000},
                                      {TxCategory::OtherIncome, 0},
                                      {TxCategory::Fuel, -7'000},
                                      {TxCategory::AircraftSale, 9'000},
                                      {TxCategory::AircraftPurchase, -20'000},
                                      {TxCategory::LoanProceeds, 1'000}});
  // Operating profit is 5,000 - 7,000 = -2,000. Net cash flow takes in the capital and financing
  // amounts as well: -2,000 + 9,000 - 20,000 + 1,000 = -12,000.
  const std::vector<fb::Row> want = {
      fb::Section{theme::POSITIVE_GREEN, "Revenue"},
      fb::Category{TxCategory::TicketRevenue},
      fb::Total{false, theme::POSITIVE_GREEN, 5'000, "Total revenue"},
      fb::Section{theme::NEGATIVE_RED, "Operating expenses"},
      fb::Category{TxCategory::Fuel},
      fb::Total{false, theme::NEGATIVE_RED, -7'000, "Total operating expenses"},
      fb::Total{true, theme::NEGATIVE_RED, -2'000, "Operating profit"},
      fb::Section{fb::group_colour(TxGroup::Rewards), "Rewards"},
      fb::Empty{},
      fb::Section{theme::ACCENT_BLUE, "Capital"},
      fb::Category{TxCategory::AircraftPurchase},
      fb::Category{TxCategory::AircraftSale},
      fb::Section{theme::GOLD, "Financing"},
      fb::Category{TxCategory::LoanProceeds},
      fb::Total{true, theme::NEGATIVE_RED, -12'000, "Net cash flow"},
  };
  EXPECT_EQ(fb::statement_rows(r), want);
}

// A reward is cash but no operating income: its own line under the
// operating result, counted in the net cash flow only.
TEST(FinanceStatement, ARewardStandsUnderTheOperatingResult) {
  // The reward is far larger than the operating loss, so the two results differ in sign and
  // colour: -2,000 in red before it, and -2,000 + 200,000 = 198,000 in green after it.
  const PeriodReport r = report_with({{TxCategory::TicketRevenue, 5'000},
                                      {TxCategory::Fuel, -7'000},
                                      {TxCategory::Rewards, 200'000}});
  const std::vector<fb::Row> want = {
      fb::Section{theme::POSITIVE_GREEN, "Revenue"},
      fb::Category{TxCategory::TicketRevenue},
      fb::Total{false, theme::POSITIVE_GREEN, 5'000, "Total revenue"},
      fb::Section{theme::NEGATIVE_RED, "Operating expenses"},
      fb::Category{TxCategory::Fuel},
      fb::Total{false, theme::NEGATIVE_RED, -7'000, "Total operating expenses"},
      fb::Total{true, theme::NEGATIVE_RED, -2'000, "Operating profit"},
      fb::Section{fb::group_colour(TxGroup::Rewards), "Rewards"},
      fb::Category{TxCategory::Rewards},
      fb::Section{theme::ACCENT_BLUE, "Capital"},
      fb::Empty{},
      fb::Section{theme::GOLD, "Financing"},
      fb::Empty{},
      fb::Total{true, theme::POSITIVE_GREEN, 198'000, "Net cash flow"},
  };
  EXPECT_EQ(fb::statement_rows(r), want);
  EXPECT_EQ(r.operating_profit(), -2'000);
  // The margin is operating profit over revenue, -2,000 / 5,000 = -0.4. The reward enters neither
  // side; counted as revenue it would turn the margin positive.
  EXPECT_EQ(r.operating_margin(), -0.4);
  EXPECT_EQ(engine::state::tx_category_label(TxCategory::Rewards), "Rewards");
  EXPECT_EQ(engine::state::tx_group(TxCategory::Rewards), TxGroup::Rewards);
  // No kind but "All" lists a reward among operating lines.
  EXPECT_TRUE(fb::kind_passes(fb::KindFilter::All, TxCategory::Rewards));
  EXPECT_FALSE(fb::kind_passes(fb::KindFilter::Revenue, TxCategory::Rewards));
}

TEST(FinanceStatement, OneBarScaleOverEveryCategory) {
  // The top of the scale is the largest amount by size, whatever its sign, and a bar takes its
  // share of the width: 5,000 of 10,000 over a width of 200 is 100.
  const PeriodReport small = report_with({{TxCategory::TicketRevenue, 10'000}, {TxCategory::Fuel, -5'000}});
  EXPECT_EQ(fb::statement_bar_top(small), 10'000.0);
  EXPECT_FLOAT_EQ(fb::statement_bar_length(0.0f, 200.0f, 10'000, 10'000.0), 200.0f);
  EXPECT_FLOAT_EQ(fb::statement_bar_length(0.0f, 200.0f, -5'000, 10'000.0), 100.0f);
  // A large loan shortens every other bar; the shortest stays 3 long.
  PeriodReport big = small;
  big.cats[engine::state::tx_index(TxCategory::LoanProceeds)] = 10'000'000;
  const double top = fb::statement_bar_top(big);
  EXPECT_EQ(top, 10'000'000.0);
  // In proportion this bar would be 10,000 / 10,000,000 x 200 = 0.2 long and the next one 0.1, so
  // both are raised to the minimum of 3 and stay visible.
  EXPECT_FLOAT_EQ(fb::statement_bar_length(0.0f, 200.0f, 10'000, top), 3.0f);
  EXPECT_FLOAT_EQ(fb::statement_bar_length(0.0f, 200.0f, -5'000, top), 3.0f);
  // The lowest total is measured by its size without overflowing.
  PeriodReport extreme;
  // INT64_MIN has no positive counterpart in int64_t, so negating it as an integer would overflow.
  // Its size is 2^63, about 9.22e18, hence the bound of 9e18.
  extreme.cats[4] = INT64_MIN;
  EXPECT_GT(fb::statement_bar_top(extreme), 9e18);
}

TEST(FinanceStatement, CategoryIconsInCategoryOrder) {
  EXPECT_EQ(fb::category_icon(TxCategory::TicketRevenue), ui::icons::Icon::Fleet);
  EXPECT_EQ(fb::category_icon(TxCategory::Fuel), ui::icons::Icon::Fuel);
  EXPECT_EQ(fb::category_icon(TxCategory::CrewCosts), ui::icons::Icon::Market);
  EXPECT_EQ(fb::category_icon(TxCategory::Insurance), ui::icons::Icon::Lock);
  EXPECT_EQ(fb::category_icon(TxCategory::InitialCapital), ui::icons::Icon::Bolt);
  EXPECT_EQ(fb::category_icon(TxCategory::LoanRepayment), ui::icons::Icon::Finance);
}

// ---- ledger matches ----

TEST(FinanceLedgerMatch, KindCategoryAndSearchCombine) {
  // The expected rows below are positions in this list, counted from 0, not entry ids.
  const GameState g = game_with({
      tx(TxCategory::TicketRevenue, 1'000, "Flight HV101 JNB→CPT"),
      tx(TxCategory::Fuel, -500, "Fuel uplift ZS-ABC"),
      tx(TxCategory::Fuel, -300, "Uplift at CPT"),
      tx(TxCategory::AircraftPurchase, -9'000, "Bought A320"),
      tx(TxCategory::LoanProceeds, 5'000, "Bank loan"),
  });
  struct Case {
    KindFilter kind;
    std::optional<TxCategory> category;
    std::string search;
    std::vector<std::size_t> rows;
  };
  // The kind goes by the category's group and not by the sign of the amount: the aircraft purchase
  // is negative, yet Expense leaves it out. Kind, category and search must all accept an entry for
  // it to be listed.
  const std::vector<Case> cases = {
      {KindFilter::All, std::nullopt, "", {4, 3, 2, 1, 0}},  // newest first
      {KindFilter::Expense, std::nullopt, "", {2, 1}},
      {KindFilter::Revenue, TxCategory::Fuel, "", {}},         // kind Revenue with category Fuel: nothing
      {KindFilter::All, TxCategory::Fuel, "", {2, 1}},
      {KindFilter::All, std::nullopt, "  FUEL  ", {2, 1}},     // capitals between blanks; entry 2 by its label
      {KindFilter::All, std::nullopt, "   ", {4, 3, 2, 1, 0}}, // blanks only filter nothing
      {KindFilter::All, std::nullopt, "loan proceeds", {4}},   // the category label
      {KindFilter::All, std::nullopt, "→", {0}},               // the stored arrow
      {KindFilter::All, std::nullopt, "–", {}},                // the dash is only drawn
      {KindFilter::Financing, std::nullopt, "bank", {4}},
      {KindFilter::Capital, std::nullopt, "bank", {}},
  };
  for (const Case& c : cases) {
    // A new view for each case has no rows cached, so each result comes from a full scan.
    fb::LedgerView v;
    v.kind = c.kind;
    v.category = c.category;
    v.search = c.search;
    v.refresh(g);
    EXPECT_EQ(v.rows, c.rows) << int(c.kind) << " '" << c.search << "'";
  }
}

TEST(FinanceLedgerMatch, DescriptionIsTriedBeforeTheLabelAndBothLowerCased) {
  // The description does not contain "maint", so that search can match through the category label
  // alone. The accented word needs lower-casing that reaches beyond ASCII, in the query and in the
  // description.
  const Transaction t = tx(TxCategory::Maintenance, -10, "A-Check ÉCOLE");
  EXPECT_TRUE(fb::entry_matches(t, KindFilter::All, std::nullopt, engine::text::search_query("école")));
  EXPECT_TRUE(fb::entry_matches(t, KindFilter::All, std::nullopt, engine::text::search_query("a-CHECK")));
  EXPECT_TRUE(fb::entry_matches(t, KindFilter::All, std::nullopt, engine::text::search_query("MAINT")));
  // The text would match, but Maintenance is not a revenue category, so the kind rejects the
  // entry.
  EXPECT_FALSE(fb::entry_matches(t, KindFilter::Revenue, std::nullopt, engine::text::search_query("maint")));
}

TEST(FinanceLedgerMatch, NewPostingsAloneGoInFrontAndMatchAFullScan) {
  // One view is refreshed after each posting and keeps its rows in between, while a second view is
  // built from nothing at each step. Equal rows show that adding to the front gives the same
  // answer as scanning the whole ledger.
  GameState g = game_with({tx(TxCategory::Fuel, -1, "Fuel 1"), tx(TxCategory::TicketRevenue, 9, "Ticket 1")});
  fb::LedgerView inc;
  inc.search = "fuel";
  inc.refresh(g);
  EXPECT_EQ(inc.rows, (std::vector<std::size_t>{0}));
  for (int i = 0; i < 6; ++i) {
    post(g, i % 2 == 0 ? TxCategory::Fuel : TxCategory::LandingFees, -5, "Step " + std::to_string(i));
    inc.refresh(g);
    fb::LedgerView full;
    full.search = "fuel";
    full.refresh(g);
    EXPECT_EQ(inc.rows, full.rows) << i;
  }
  // The steps land at positions 2 to 7. Steps 0, 2 and 4 are Fuel and match by label at 2, 4 and
  // 6; the landing fees in between match neither by text nor by label.
  EXPECT_EQ(inc.rows, (std::vector<std::size_t>{6, 4, 2, 0}));
  // The shortcut holds when the ids and the entry count grow by the same amount under unchanged
  // filters, here by 3 each. Then the old positions are still valid and just the new tail needs
  // matching.
  EXPECT_TRUE(fb::only_new_postings({1, 2, KindFilter::All, {}, ""}, {4, 5, KindFilter::All, {}, ""}));
  // A fold (entries shrink while ids grow), a filter change or the same key: a full scan.
  EXPECT_FALSE(fb::only_new_postings({1, 20, KindFilter::All, {}, ""}, {2, 16, KindFilter::All, {}, ""}));
  EXPECT_FALSE(fb::only_new_postings({1, 2, KindFilter::All, {}, ""}, {4, 5, KindFilter::All, {}, "x"}));
  EXPECT_FALSE(fb::only_new_postings({1, 2, KindFilter::All, {}, ""}, {4, 5, KindFilter::Expense, {}, ""}));
  // The ids grew by 4 but the entries by 3, so the new entries do not account for the whole change
  // and the old positions cannot be relied on.
  EXPECT_FALSE(fb::only_new_postings({1, 2, KindFilter::All, {}, ""}, {5, 5, KindFilter::All, {}, ""}));
}

TEST(FinanceLedgerMatch, AFoldRescansAndTheFooterCountsTheArchive) {
  GameState g = game_with({});
  g.ledger.entries.reserve(25'001);
  // Of the 25,000 postings, 8,334 are Fuel (0, 3, up to 24,999). Their positive amounts do not
  // matter, since the Expense filter looks at the category.
  for (int i = 0; i < 25'000; ++i) post(g, i % 3 == 0 ? TxCategory::Fuel : TxCategory::TicketRevenue, 7, "x");
  fb::LedgerView v;
  v.kind = KindFilter::Expense;
  v.refresh(g);
  const std::size_t before = v.rows.size();
  post(g, TxCategory::Fuel, -3, "fold");  // the 25,001st entry folds the oldest 5,000
  ASSERT_EQ(g.ledger.archived_count, 5'000u);
  // The fold moves the remaining entries down by 5,000 positions, so rows kept from before would
  // point at the wrong entries. This refresh has to scan again.
  v.refresh(g);
  fb::LedgerView full;
  full.kind = KindFilter::Expense;
  full.refresh(g);
  EXPECT_EQ(v.rows, full.rows);
  // Adding the new entry to the old rows would give 8,335. The fold removed 1,667 Fuel entries, so
  // the right count is 8,334 - 1,667 + 1 = 6,668.
  EXPECT_NE(v.rows.size(), before + 1);
  EXPECT_EQ(v.rows.front(), g.ledger.entries.size() - 1);
  // The check still passes after the fold because the archived amounts remain part of the ledger's
  // balance.
  const fb::BalanceCheck check = fb::balance_check(g);
  EXPECT_TRUE(check.passes);
  EXPECT_EQ(fb::count_text(v.rows.size(), g.ledger.entries.size(), g.ledger.archived_count),
            "6,668 of 20,001 entries  +  5,000 archived");
}

TEST(FinanceLedgerMatch, ForgettingTheRowsForcesARescanOfAnotherGame) {
  const GameState a = game_with({tx(TxCategory::Fuel, -1, "a"), tx(TxCategory::Fuel, -1, "b")});
  GameState b = game_with({tx(TxCategory::Salaries, -1, "c"), tx(TxCategory::Fuel, -1, "d")});
  fb::LedgerView v;
  v.kind = KindFilter::Expense;
  v.category = TxCategory::Fuel;
  v.refresh(a);
  EXPECT_EQ(v.rows, (std::vector<std::size_t>{1, 0}));
  // Same entry count and next id: the key alone cannot tell the games apart.
  v.refresh(b);
  // These are still the rows of the first game. In the second one entry 0 is a salary and should
  // not be listed, so code that swaps the game under a view must call forget_rows before
  // refreshing.
  EXPECT_EQ(v.rows, (std::vector<std::size_t>{1, 0}));
  v.forget_rows();
  v.refresh(b);
  EXPECT_EQ(v.rows, (std::vector<std::size_t>{1}));
  // Forgetting drops the cached rows but leaves the player's filters in place.
  EXPECT_EQ(v.kind, KindFilter::Expense);
  EXPECT_EQ(v.category, TxCategory::Fuel);
}

TEST(FinanceLedgerFilters, ActiveWhileAnyFilterNarrows) {
  fb::LedgerView v;
  EXPECT_FALSE(fb::filter_active(v));
  // A single blank counts as an active filter although it hides no entries: this looks at the raw
  // search text, while matching trims it first.
  v.search = " ";
  EXPECT_TRUE(fb::filter_active(v));
  v.search.clear();
  v.kind = KindFilter::Capital;
  EXPECT_TRUE(fb::filter_active(v));
  v.kind = KindFilter::All;
  v.category = TxCategory::Fuel;
  EXPECT_TRUE(fb::filter_active(v));
}

TEST(FinanceLedgerFilters, CarouselWrapsBothWaysOver27Positions) {
  // Position 0 stands for no category and 1 to 26 for the categories in their order, so a step
  // wraps modulo 27.
  EXPECT_EQ(fb::carousel_step(0, -1), 26u);
  EXPECT_EQ(fb::carousel_step(26, 1), 0u);
  EXPECT_EQ(fb::carousel_step(5, 1), 6u);
  EXPECT_EQ(fb::carousel_label(0), "All categories");
  EXPECT_EQ(fb::carousel_label(26), "Loan repayment");
  EXPECT_EQ(fb::carousel_label(1), "Ticket revenue");
  EXPECT_EQ(fb::carousel_category(0), std::nullopt);
  EXPECT_EQ(fb::carousel_category(5), TxCategory::Fuel);
  EXPECT_EQ(fb::carousel_position(TxCategory::Fuel), 5u);
  EXPECT_EQ(fb::carousel_position(std::nullopt), 0u);
  EXPECT_EQ(fb::carousel_position(TxCategory::LoanRepayment), 26u);
}

// ---- row texts ----

TEST(FinanceLedgerTexts, DateTimeAmountAndDescription) {
  // 14 March 2027 is day 72; 07:05 is minute 425.
  EXPECT_EQ(fb::date_time_text(72 * 1440 + 425), "14 Mar 2027 07:05");
  EXPECT_EQ(fb::date_time_text(0), "01 Jan 2027 00:00");
  struct Case {
    int64_t amount;
    const char* text;
    bool red;
  };
  // Zero takes no sign and counts as green; red starts below zero.
  for (const Case c : {Case{1'500, "+1,500", false}, Case{-1'500, "-1,500", true}, Case{0, "0", false},
                       Case{1, "+1", false}}) {
    EXPECT_EQ(fb::amount_text(c.amount), c.text);
    EXPECT_EQ(fb::amount_colour(c.amount), c.red ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN);
  }
  // Each arrow is replaced for drawing while the stored text keeps it, which is why a ledger
  // search finds the arrow and not the dash.
  EXPECT_EQ(fb::shown_description("JNB→CPT→DUR"), "JNB–CPT–DUR");
  EXPECT_EQ(fb::shown_description("no arrow"), "no arrow");
  EXPECT_EQ(fb::shown_description("→"), "–");
}

TEST(FinanceLedgerTexts, SoldAircraftAndClosedRoutesLeaveEmptyCells) {
  // Ledger entries refer to aircraft and routes by id, and those ids can outlive what they name.
  // An id that is no longer found gives the same empty cell as an entry without one.
  GameState g;
  engine::state::Aircraft a;
  a.id = 7;
  a.registration = "ZS-FIN";
  g.aircraft.push_back(a);
  engine::state::Route r;
  r.id = 3;
  r.origin = data::airports::airport_index("JNB").value();
  r.dest = data::airports::airport_index("CPT").value();
  g.routes.push_back(r);
  EXPECT_EQ(fb::aircraft_cell(g, 7), "ZS-FIN");
  EXPECT_EQ(fb::aircraft_cell(g, 8), "");
  EXPECT_EQ(fb::aircraft_cell(g, std::nullopt), "");
  EXPECT_EQ(fb::route_cell(g, 3), "JNB-CPT");
  EXPECT_EQ(fb::route_cell(g, 4), "");
  EXPECT_EQ(fb::route_cell(g, std::nullopt), "");
}

TEST(FinanceLedgerTexts, BalanceCheckTexts) {
  GameState g = game_with({tx(TxCategory::InitialCapital, 300'000'000, "Initial capital")});
  fb::BalanceCheck c = fb::balance_check(g);
  EXPECT_TRUE(c.passes);
  EXPECT_EQ(fb::balance_text(c, g.cash), "Ledger balance = cash  (R 300,000,000)");
  // Changing cash without a posting is what breaks the balance. The check must then be taken
  // again, since the earlier result describes the game before the change.
  g.cash += 5;
  c = fb::balance_check(g);
  EXPECT_FALSE(c.passes);
  EXPECT_EQ(fb::balance_text(c, g.cash), "Ledger balance R 300,000,000 does not match cash R 300,000,005");
  // The archive part appears when something has been archived, and a ledger of one entry takes the
  // singular.
  EXPECT_EQ(fb::count_text(3, 3, 0), "3 of 3 entries");
  EXPECT_EQ(fb::count_text(0, 12'345, 5'000), "0 of 12,345 entries  +  5,000 archived");
  EXPECT_EQ(fb::count_text(1, 1, 0), "1 of 1 entry");
}
