// The finance screen driven as a player drives it: the launch word and the
// first visit, the tabs and their scroll positions, the period kind's effect
// on the key figures, the charts' read-outs, and the confirmation of an early
// loan repayment.
#include "../driver.hpp"
#include "../../engine/game_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/format.hpp"
#include "ui/screens/finance.hpp"
#include "ui/shell/dialog.hpp"
#include "ui/tk/scroll.hpp"

namespace {

using engine::finance::PeriodKind;
using engine::state::GameState;
using ui::Screen;
using ui::finance::Tab;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

constexpr Options COMPACT{.width = 1099, .height = 900};

ui::FinanceUi& fin(Driver& d) { return d.ui().finance; }

void open_finance(Driver& d, Driver::Here here = Driver::Here::current()) {
  d.click("Finance");
  ASSERT_EQ(d.open_screen(), Screen::Finance) << "line " << here.line();
}

engine::setup::NewGameConfig fresh_airline() { return game_fixture::jnb_config("Ledger Air", "LGA"); }

// The demo strategy's airline after 60 days.
const GameState& grown() { return game_fixture::grown_game(60); }

// The text drawn right after a caption (a KPI tile's figure after its caption).
std::string figure_after(Driver& d, std::string_view caption) {
  const std::vector<std::string> texts = d.texts();
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    std::string upper = texts[i];
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    std::string want(caption);
    std::transform(want.begin(), want.end(), want.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (upper == want) return texts[i + 1];
  }
  return "(no " + std::string(caption) + ")";
}

uint32_t take_loan(Driver& d, int64_t amount) {
  const auto id = d.game().take_loan(amount, 90);
  EXPECT_TRUE(id.has_value());
  return id.value_or(0);
}

// The repayment question is on screen (its body text; the title is painted
// with the panel's header).
bool dialog_shown(Driver& d) { return d.sees_text("Pay off the remaining balance of"); }

bool has_loan(Driver& d, uint32_t id) {
  return std::any_of(d.game().loans.begin(), d.game().loans.end(),
                     [id](const engine::state::Loan& l) { return l.id == id; });
}

}  // namespace

// ---- the first visit ----

TEST(FinanceScreen, LaunchWordsOnTheFirstVisit) {
  struct Case {
    std::optional<std::string> word;
    Tab tab;
  };
  const std::vector<Case> cases = {
      {"LOANS", Tab::Loans}, {"loan", Tab::Loans},     {"Statement", Tab::Reports},
      {"ledgers", Tab::Overview}, {"", Tab::Overview}, {std::nullopt, Tab::Overview},
  };
  for (const Case& c : cases) {
    Driver d = Driver::demo();
    d.ui().tab_request = c.word;
    open_finance(d);
    EXPECT_EQ(fin(d).tab, c.tab) << c.word.value_or("(none)");
    EXPECT_FALSE(d.ui().tab_request.has_value()) << c.word.value_or("(none)");
  }
}

TEST(FinanceScreen, AWordAtALaterVisitIsLeftAlone) {
  Driver d = Driver::demo();
  open_finance(d);
  d.click("Reports", {.kind = Kind::Segment});
  ASSERT_EQ(fin(d).tab, Tab::Reports);
  d.press(ui::tk::Key::Escape);
  ASSERT_EQ(d.open_screen(), std::nullopt);
  d.ui().tab_request = "loans";
  open_finance(d);
  EXPECT_EQ(fin(d).tab, Tab::Reports);
  EXPECT_EQ(d.ui().tab_request, "loans");
}

TEST(FinanceScreen, TheFirstVisitStartsOnTheLastCompletedPeriod) {
  Driver day0 = Driver::new_game(fresh_airline());
  ASSERT_EQ(day0.game().minute / 1440, 0u);
  open_finance(day0);
  EXPECT_EQ(fin(day0).period_offset, 0u);
  EXPECT_TRUE(day0.sees_text(engine::time::date_string(day0.game().minute)));

  Driver later = Driver::demo();
  ASSERT_GT(later.game().minute / 1440, 0u);
  open_finance(later);
  EXPECT_EQ(fin(later).period_offset, 1u);
  EXPECT_TRUE(later.sees_text(engine::time::date_string(later.game().minute - 1440)));
}

TEST(FinanceScreen, AnotherGameRearmsTheOffsetButKeepsTabAndKind) {
  Driver d = Driver::demo();
  open_finance(d);
  d.click("Weekly", {.kind = Kind::Segment});
  d.click("Reports", {.kind = Kind::Segment});
  fin(d).period_offset = 3;
  d.ui().tab_request = "ledger";
  d.app().install_game(GameState::new_game(fresh_airline()));
  d.settle();
  open_finance(d);
  EXPECT_EQ(fin(d).period_offset, 0u) << "the new game is on its day 0";
  EXPECT_EQ(fin(d).period, PeriodKind::Weekly);
  EXPECT_EQ(fin(d).tab, Tab::Reports);
}

// ---- tabs ----

// The ledger's filters read as one row: the category chooser's caption is set
// in the type of the kind segments beside it, at both window sizes.
TEST(FinanceScreen, TheLedgerFiltersShareOneType) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    d.ui().tab_request = "ledger";
    open_finance(d);
    ASSERT_EQ(fin(d).tab, Tab::Ledger);
    auto height_of = [&](std::string_view text) {
      for (const ui::tk::probe::Text& t : d.probe().texts)
        if (t.text == text) return t.rect.height();
      ADD_FAILURE() << text << " not drawn at " << o.width;
      return 0.0f;
    };
    EXPECT_NEAR(height_of("ALL CATEGORIES"), height_of("REVENUE"), 0.5f) << o.width;
  }
}

TEST(FinanceScreen, EachTabKeepsItsScrollPosition) {
  Driver d = Driver::with_game(grown(), COMPACT);
  open_finance(d);
  const ui::test::Widget chart = d.find("line chart", {.kind = Kind::Other, .hidden_ok = true});
  const ImVec2 inside(chart.clip.center().x, chart.clip.min.y + 40.0f);
  d.wheel(inside, -3.0f);
  const float overview = ui::tk::scroll_offset(d.ctx(), ui::finance::body_scroll_id(Tab::Overview)).y;
  ASSERT_GT(overview, 0.0f);
  d.click("Reports", {.kind = Kind::Segment});
  EXPECT_EQ(ui::tk::scroll_offset(d.ctx(), ui::finance::body_scroll_id(Tab::Reports)).y, 0.0f);
  d.click("Overview", {.kind = Kind::Segment});
  EXPECT_EQ(ui::tk::scroll_offset(d.ctx(), ui::finance::body_scroll_id(Tab::Overview)).y, overview);
  // Leaving the screen and coming back keeps it too.
  d.press(ui::tk::Key::Escape);
  open_finance(d);
  EXPECT_EQ(ui::tk::scroll_offset(d.ctx(), ui::finance::body_scroll_id(Tab::Overview)).y, overview);
}

TEST(FinanceScreen, AKindChangeMovesOnlyThePeriodFigures) {
  Driver d = Driver::demo();
  open_finance(d);
  const std::vector<std::string> fixed = {figure_after(d, "Total assets"), figure_after(d, "Aircraft value"),
                                          figure_after(d, "Outstanding loans")};
  EXPECT_TRUE(d.sees_text("Operating margin · Day"));
  EXPECT_TRUE(d.sees_text("Revenue · Day"));
  d.click("Weekly", {.kind = Kind::Segment});
  d.frames(60);  // the margin's figure counts to its new value
  EXPECT_EQ(fin(d).period_offset, 0u) << "a new kind starts on its period in progress";
  const engine::finance::PeriodReport week = d.game().period_report(PeriodKind::Weekly, 0);
  EXPECT_EQ(figure_after(d, "Total assets"), fixed[0]);
  EXPECT_EQ(figure_after(d, "Aircraft value"), fixed[1]);
  EXPECT_EQ(figure_after(d, "Outstanding loans"), fixed[2]);
  EXPECT_TRUE(d.sees_text("Operating margin · Week"));
  EXPECT_EQ(figure_after(d, "Revenue · Week"), engine::fmt_money(week.revenue()));
  EXPECT_EQ(figure_after(d, "Expenses · Week"), engine::fmt_money(week.operating_expenses()));
  EXPECT_EQ(figure_after(d, "Profit / loss · Week"), engine::fmt_money(week.operating_profit()));
  EXPECT_EQ(figure_after(d, "Cash flow · Week"), engine::fmt_money(week.cash_flow()));
  EXPECT_EQ(figure_after(d, "Operating margin · Week"), engine::fmt_percent(ui::finance::margin_percent(week), 1));
}

// ---- the charts ----

TEST(FinanceScreen, HoveringTheChartsShowsTheirReadOuts) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::with_game(grown(), o);
    open_finance(d);
    const ui::finance::History h = ui::finance::history(d.game());
    ASSERT_EQ(h.labels.size(), 30u);
    const ui::test::Widget line = d.find("line chart", {.kind = Kind::Other, .hidden_ok = true});
    d.scroll_to("line chart", {.kind = Kind::Other});
    const ui::test::Widget shown = d.find("line chart", {.kind = Kind::Other});
    // The last day sits at the plot's right edge.
    d.move_to({shown.rect.max.x - 18.0f, shown.rect.center().y});
    EXPECT_TRUE(d.sees_text(h.labels.back()));
    EXPECT_TRUE(d.sees_text("Revenue  " + engine::fmt_money_rounded(h.revenue.back())));
    EXPECT_TRUE(d.sees_text("Expenses  " + engine::fmt_money_rounded(h.expenses.back())));
    d.png(o.width < 1100 ? "line_readout_compact" : "line_readout");
    (void)line;

    const ui::test::Widget bars = d.find("bar chart", {.kind = Kind::Other});
    // The first bar is at the plot's left edge (62 in from the chart's).
    d.move_to({bars.rect.min.x + 64.0f, bars.rect.center().y});
    EXPECT_TRUE(d.sees_text(h.labels.front()));
    EXPECT_TRUE(d.sees_text(engine::fmt_money_rounded(h.profit.front())));
    d.png(o.width < 1100 ? "bar_readout_compact" : "bar_readout");
  }
}

TEST(FinanceScreen, DayZeroShowsEmptyChartsAndOneSparkPoint) {
  Driver d = Driver::new_game(fresh_airline());
  open_finance(d);
  d.scroll_to("bar chart", {.kind = Kind::Other});
  const std::vector<std::string> texts = d.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "No data yet"), 2);
  EXPECT_FALSE(d.sees_text("vs day start")) << "no completed day to compare with";
}

// ---- the repayment ----

TEST(FinanceRepayment, ConfirmedRepaysTheLoan) {
  Driver d = Driver::demo();
  open_finance(d);
  const uint32_t id = take_loan(d, 2'000'000);
  fin(d).pending_repay = id;
  d.settle();
  EXPECT_TRUE(dialog_shown(d));
  EXPECT_TRUE(d.sees_text("Pay off the remaining balance of R 2,000,000 now? There is no penalty."));
  d.png("repay_dialog");
  GameState copy = d.game();
  ASSERT_TRUE(copy.repay_loan(id));
  d.ui().toasts.clear();
  d.click("Repay in full");
  EXPECT_FALSE(has_loan(d, id));
  EXPECT_FALSE(fin(d).pending_repay.has_value());
  // One toast: the game's own notice of the repayment.
  EXPECT_EQ(d.toast_lines(), std::vector{ui::test::toast_of(copy.notifications.front())});
  EXPECT_EQ(d.toast_lines().front().title, "Loan repaid");
  d.frames(2);
  EXPECT_FALSE(ui::dialogs::any_open(d.ctx()));
}

TEST(FinanceRepayment, EscapeCancelsWithoutAToast) {
  Driver d = Driver::demo();
  open_finance(d);
  const uint32_t id = take_loan(d, 2'000'000);
  const std::size_t toasts = d.toasts().size();
  fin(d).pending_repay = id;
  d.settle();
  ASSERT_TRUE(dialog_shown(d));
  d.press(ui::tk::Key::Escape);
  EXPECT_TRUE(has_loan(d, id));
  EXPECT_FALSE(fin(d).pending_repay.has_value());
  EXPECT_EQ(d.toasts().size(), toasts);
  EXPECT_EQ(d.open_screen(), Screen::Finance) << "Escape answers the dialog, it does not close the screen";
}

TEST(FinanceRepayment, WithoutTheCashTheBanksAnswerIsAWarning) {
  Driver d = Driver::demo();
  open_finance(d);
  const uint32_t id = take_loan(d, 2'000'000);
  fin(d).pending_repay = id;
  d.settle();
  d.game().cash = 1'000;  // spent meanwhile
  const std::string refusal = d.game().repay_loan(id).error();
  d.click("Repay in full");
  EXPECT_TRUE(has_loan(d, id));
  EXPECT_FALSE(fin(d).pending_repay.has_value());
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), refusal);
  EXPECT_EQ(d.ui().toasts.back().level, engine::state::NoteLevel::Warning);
}

TEST(FinanceRepayment, ALoanPaidOffMeanwhileAsksNothing) {
  Driver d = Driver::demo();
  open_finance(d);
  const uint32_t id = take_loan(d, 2'000'000);
  const std::size_t toasts = d.toasts().size();
  d.game().loans.clear();  // paid off by the daily finance
  fin(d).pending_repay = id;
  d.settle();
  EXPECT_FALSE(dialog_shown(d));
  EXPECT_FALSE(ui::dialogs::any_open(d.ctx()));
  EXPECT_FALSE(fin(d).pending_repay.has_value());
  EXPECT_EQ(d.toasts().size(), toasts);
}

TEST(FinanceRepayment, AnotherGameDropsTheRequest) {
  Driver d = Driver::demo();
  open_finance(d);
  const uint32_t id = take_loan(d, 2'000'000);
  fin(d).pending_repay = id;
  // Loan ids restart in every game: the new game's loan with the same id
  // must not be repaid by the old game's request.
  GameState other = GameState::new_game(fresh_airline());
  while (other.next_id < id) other.take_id();
  ASSERT_TRUE(other.take_loan(1'000'000, 90).has_value());
  ASSERT_EQ(other.loans.back().id, id);
  d.app().install_game(std::move(other));
  d.settle();
  open_finance(d);
  EXPECT_FALSE(fin(d).pending_repay.has_value());
  EXPECT_FALSE(dialog_shown(d));
  EXPECT_TRUE(has_loan(d, id));
}

// ---- the narrowest panel ----

namespace {

// The screen's texts cut at a side by their painter's clip: a text running
// out of its panel.
std::vector<std::string> cut_at_a_side(Driver& d) {
  const ui::tk::Rect screen = d.find("Overview", {.kind = Kind::Segment}).clip;
  std::vector<std::string> cut;
  for (const ui::tk::probe::Text& t : d.probe().texts) {
    if (!t.visible.is_positive() || !screen.contains_rect(t.visible)) continue;
    if (t.rect.min.x < t.visible.min.x - 0.5f || t.rect.max.x > t.visible.max.x + 0.5f) cut.push_back(t.text);
  }
  return cut;
}

}  // namespace

TEST(FinanceScreen, NothingRunsOutOfThePanelAtAnyWidth) {
  struct Case {
    const char* name;
    Options options;
    bool notifications;
  };
  // The side panel is 640 wide at its narrowest: a 1312-wide window with the
  // notifications open leaves it exactly the 940 points it needs.
  for (const Case c : {Case{"1040", Options{}, false}, Case{"940", Options{.width = 1240, .height = 800}, false},
                       Case{"640", Options{.width = 1312, .height = 800}, true}, Case{"compact", COMPACT, false}}) {
    Driver d = Driver::with_game(grown(), c.options);
    if (c.notifications) d.click("Notifications");
    open_finance(d);
    d.png(std::string("overview_top_") + c.name);
    for (int step = 0; step < 4; ++step) {
      EXPECT_EQ(cut_at_a_side(d), std::vector<std::string>{}) << c.name << " step " << step;
      d.wheel(d.find("line chart", {.kind = Kind::Other, .hidden_ok = true}).clip.center(), -4.0f);
    }
    d.png(std::string("overview_") + c.name);
  }
}

// ---- every action's answer ----

// Each finance action asked the way a player asks it: the game's answer,
// refusal or success, is the one toast word for word (a repayment is
// announced by the game's own notice). `act` works out the answer on a copy
// of the game as it stands, then clicks; the frame leaves that toast and no
// other.
TEST(FinanceActions, EachAnswerReachesTheToastUnchanged) {
  using engine::state::NoteLevel;
  using ui::test::own_toast;
  using ui::test::toast_of;
  using ui::test::ToastLine;
  const auto take = [](Driver& d) {
    d.click("Loans", {.kind = Kind::Segment});
    d.scroll_to("Take loan", {.kind = Kind::Button});
    const auto amount = static_cast<int64_t>(fin(d).loan_amount);
    GameState copy = d.game();
    const auto answer = copy.take_loan(amount, fin(d).loan_term);
    d.ui().toasts.clear();
    d.click("Take loan", {.kind = Kind::Button});
    return answer ? own_toast(NoteLevel::Success, fmt::format("Loan of {} approved", engine::fmt_money(amount)))
                  : own_toast(NoteLevel::Warning, answer.error());
  };
  const auto repay = [](int64_t cash) {
    return [cash](Driver& d) {
      const uint32_t id = take_loan(d, 2'000'000);
      fin(d).pending_repay = id;
      d.settle();
      d.game().cash = cash;
      GameState copy = d.game();
      const auto answer = copy.repay_loan(id);
      d.ui().toasts.clear();
      d.click("Repay in full");
      return answer ? toast_of(copy.notifications.front()) : own_toast(NoteLevel::Warning, answer.error());
    };
  };
  struct Case {
    std::string name;
    std::function<ToastLine(Driver&)> act;
    NoteLevel level;
  };
  const std::vector<Case> cases = {
      {"take a loan", take, NoteLevel::Success},
      {"repay", repay(50'000'000), NoteLevel::Success},
      {"repay without the cash", repay(1'000), NoteLevel::Warning},
  };
  for (const Case& c : cases) {
    Driver d = Driver::demo();
    open_finance(d);
    const ToastLine want = c.act(d);
    EXPECT_EQ(want.level, c.level) << c.name;
    EXPECT_EQ(d.toast_lines(), std::vector<ToastLine>{want}) << c.name;
  }
}

// A loan the bank will not give is the bank's refusal, unchanged, and the
// console keeps its amount.
TEST(FinanceActions, ARefusedLoanKeepsTheForm) {
  Driver d = Driver::demo();
  fin(d).loan_amount = 123'000.0;
  GameState copy = d.game();
  const auto refused = copy.take_loan(0, 90);
  ASSERT_FALSE(refused);
  ui::finance::apply_acts(d.game(), d.ui(), std::vector<ui::finance::Act>{{ui::finance::Act::TakeLoan{0, 90}}});
  ASSERT_EQ(d.ui().toasts.size(), 1u);
  EXPECT_EQ(d.ui().toasts.back().text, refused.error());
  EXPECT_EQ(d.ui().toasts.back().level, engine::state::NoteLevel::Warning);
  EXPECT_EQ(fin(d).loan_amount, 123'000.0);
}
