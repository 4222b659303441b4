// The Passenger Market screen driven as the player drives it: the base
// selector, the board's rows and "Plan route", the radar's rivals, and the
// launch of a campaign through its confirmation.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../driver.hpp"
#include "data/airports.hpp"
#include "engine/campaigns.hpp"
#include "engine/demand.hpp"
#include "engine/demo.hpp"
#include "engine/rng.hpp"
#include "engine/sim.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/market.hpp"
#include "ui/tk/painter.hpp"

namespace {

using engine::state::CampaignKind;
using engine::state::GameState;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;

// One point under the 1100 that the picture names split on. Most tests run once with the default
// options and once with this window, so that both layouts are checked.
const ui::test::Options COMPACT{.width = 1099.0f, .height = 900.0f};

// The sixty days are played once, in the static's initialiser on the first call, and later calls
// share the result. It is const for that reason: a test that needs a changed game copies it first,
// as in `GameState g = grown()`.
const GameState& grown() {
  static const GameState g = [] {
    engine::sim::Run run = engine::sim::Run::start(engine::sim::Strategy::Grow);
    for (int d = 0; d < 60; ++d) run.play_day();
    return run.game;
  }();
  return g;
}

// The fixed seed makes every call build the same game, and returning by value lets each test
// change its own.
GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  return engine::setup::demo_game_with(rng);
}

// A base at the row (held directly: the screen only reads the holdings).
void add_base(GameState& g, uint64_t row) {
  // No cash is taken and no duplicate is looked for, so the caller passes a row that is not a base
  // yet, such as the one from second_base_row.
  engine::state::AirportHolding h;
  h.airport = row;
  h.is_base = true;
  h.gates_owned = 1;
  g.holdings.push_back(h);
}

// A second base at the largest airport that is not one yet.
uint64_t second_base_row(const GameState& g) {
  const std::vector<uint64_t> bases = g.bases();
  uint64_t best = 0;
  // Starting below zero lets even an airport with no passengers be chosen. The strict comparison
  // below keeps the lower row on a tie.
  double pax = -1.0;
  for (uint64_t r = 0; r < data::airports::AIRPORT_COUNT; ++r) {
    if (std::find(bases.begin(), bases.end(), r) != bases.end()) continue;
    if (data::airports::AIRPORTS[r].pax_m > pax) {
      pax = data::airports::AIRPORTS[r].pax_m;
      best = r;
    }
  }
  return best;
}

// The click is checked here because everything after it reads this screen. A failed ASSERT leaves
// this helper but not the calling test, which goes on to its own checks.
void open_market(Driver& d) {
  d.click("Market");
  ASSERT_EQ(d.open_screen(), ui::Screen::Market);
}

// Ranks count from 1 and are padded to two digits: 3 gives "03" and 20 gives "20". The tests find
// board rows by this label.
std::string row_label(std::size_t rank) { return fmt::format("{:02}", rank); }

// The texts drawn inside a widget's rectangle.
std::vector<std::string> texts_in(const Driver& d, const ui::tk::Rect& rect) {
  // A text belongs to the rectangle when its centre does, so one that sticks out a little at an
  // edge is still counted.
  std::vector<std::string> out;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (rect.contains(t.rect.center())) out.push_back(t.text);
  return out;
}

// Whether a text was drawn in the last frame, in view or scrolled away.
bool drawn(const Driver& d, std::string_view text) {
  // The whole string must match, not a part of it.
  const auto& texts = d.probe().texts;
  return std::any_of(texts.begin(), texts.end(), [&](const ui::tk::probe::Text& t) { return t.text == text; });
}

// The reputation terms stand 4 apart, caption over bar over the next
// caption, in both layouts: the gap from a caption to its own value's row is
// the gap from the row above to the caption.
TEST(PassengerMarketScreen, ReputationTermsStandFourApart) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_market(d);
    const auto terms = d.game().reputation_breakdown();
    // The spacing is compared between neighbouring terms, so a single term would leave that
    // comparison unrun.
    ASSERT_GE(terms.size(), 2u);
    std::vector<ui::tk::Rect> captions;
    for (const auto& [label, v] : terms) {
      // Both sides are upper-cased, so the match holds whatever case the caption is drawn in. Each
      // drawn match adds a rectangle, and the size check below then catches a label that is
      // missing or drawn twice.
      for (const ui::tk::probe::Text& t : d.probe().texts)
        if (engine::text::to_upper(t.text) == engine::text::to_upper(label)) captions.push_back(t.rect);
    }
    ASSERT_EQ(captions.size(), terms.size()) << o.width;
    // A term's value: the first signed figure under its caption, in the bar's row.
    auto value_under = [&](const ui::tk::Rect& caption) {
      std::optional<ui::tk::Rect> best;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        // Skips what starts above the caption's bottom edge, with half a point of tolerance, or to
        // the left of the caption.
        if (t.rect.min.y < caption.max.y - 0.5f || t.rect.min.x < caption.min.x || t.text.empty()) continue;
        if (t.text[0] != '+' && t.text[0] != '-') continue;
        // Lower terms have signed figures too, so the highest of the remaining ones is the
        // caption's own.
        if (!best || t.rect.min.y < best->min.y) best = t.rect;
      }
      return best;
    };
    for (std::size_t i = 0; i < captions.size(); ++i) {
      const std::optional<ui::tk::Rect> own = value_under(captions[i]);
      ASSERT_TRUE(own) << o.width << " term " << i;
      // The value sits centred in its row, which starts 4 under the caption.
      const float row_top = captions[i].max.y + 4.0f;
      // With a caption that ends at y = 100 the row starts at 104, and the value's top may lie
      // from 103.5 to 107: the slack below is for the centring.
      EXPECT_GE(own->min.y, row_top - 0.5f) << o.width << " term " << i;
      EXPECT_LE(own->min.y - row_top, 3.0f) << o.width << " term " << i;
      // The first term has no row above it to measure from.
      if (i == 0) continue;
      const std::optional<ui::tk::Rect> above = value_under(captions[i - 1]);
      ASSERT_TRUE(above) << o.width << " term " << i;
      // Both gaps run between text edges, one from the previous value's bottom to this caption and
      // one from this caption to its own value. Comparing them with each other catches uneven
      // spacing that the range check above would let through.
      const float to_above = captions[i].min.y - above->max.y;
      const float to_own = own->min.y - captions[i].max.y;
      EXPECT_NEAR(to_above, to_own, 1.5f) << o.width << " term " << i << ": one spacing throughout";
    }
  }
}

TEST(PassengerMarketScreen, ListsTheTopDestinationsBesideTheRadarInBothLayouts) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_market(d);
    const uint64_t origin = d.game().bases().front();
    EXPECT_EQ(d.ui().market.market_origin, origin) << o.width;
    // The expected selection comes from the same list function that ranks the rows, so the test
    // does not depend on which airport leads.
    const std::vector<ui::market::Dest> list = ui::market::destination_list(d.game(), origin);
    EXPECT_EQ(d.ui().market.market_dest, list.front().row) << "the top destination is selected";
    EXPECT_TRUE(d.sees_text("Daily demand by class")) << o.width;
    EXPECT_TRUE(d.sees_text("passengers per day, all classes")) << o.width;
    EXPECT_TRUE(d.find(row_label(1), {.kind = Kind::Row}).selected) << o.width;
    // Row 20 may be scrolled out of view, hence hidden_ok. Exactly one match also shows that the
    // row is not drawn twice.
    EXPECT_EQ(d.find_all(row_label(20), {.kind = Kind::Row, .hidden_ok = true}).size(), 1u) << o.width;
    d.png(o.width < 1100 ? "demo_compact" : "demo");
  }
}

// Each class's demand stands over its fully lit bar, and beside the bar's
// top as the whole market, as the demand chart writes every column.
TEST(PassengerMarketScreen, EachClassDemandFigureStandsOverAndBesideItsBar) {
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_market(d);
    const uint64_t origin = d.ui().market.market_origin.value();
    const uint64_t dest = d.ui().market.market_dest.value();
    // The demand is asked for the current day: the minute count divided by the 1440 minutes of a
    // day, so minute 4320 falls on day 3.
    const std::array<double, 3> pax = d.game().market_demand(origin, dest, uint32_t(d.game().minute / 1440));
    for (const double v : pax) {
      const std::string figure = ui::routes::art::bar_figure(v, "");
      const auto& texts = d.probe().texts;
      // One match is the figure over the bar and the other the figure beside it. The count is over
      // the whole frame, so it relies on the three classes having different figures.
      EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const ui::tk::probe::Text& t) { return t.text == figure; }), 2)
          << figure << " at " << o.width;
    }
  }
}

// No board row's text runs past the row, in the side panel, in the compact
// window and where the right column is narrow; the rows say every fact.
TEST(PassengerMarketScreen, BoardRowsKeepTheirTextsInsideInEveryLayout) {
  const ui::test::Options layouts[] = {ui::test::Options{}, COMPACT, {.width = 1000.0f, .height = 800.0f}};
  for (const ui::test::Options& o : layouts) {
    Driver d = Driver::with_game(grown(), o);
    open_market(d);
    for (std::size_t rank = 1; rank <= ui::market::TOP_COUNT; ++rank) {
      const std::string label = row_label(rank);
      // Scrolling moves the rows, so the rectangle and the texts are read afresh after it for
      // every rank.
      d.scroll_to(label, {.kind = Kind::Row});
      const ui::tk::Rect row = d.find(label, {.kind = Kind::Row}).rect;
      std::size_t inside = 0;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        const ImVec2 c = t.rect.center();
        // A text is assigned to the row by its vertical centre and its left edge. The right edge
        // is left out on purpose: a text that runs past the row must still be picked up here for
        // the check below to fail on it.
        if (c.y < row.min.y || c.y > row.max.y || t.rect.min.x < row.min.x || t.rect.min.x > row.max.x) continue;
        ++inside;
        EXPECT_LE(t.rect.max.x, row.max.x + 0.5f) << t.text << " in row " << rank << " at " << o.width;
      }
      // Without a minimum count, a row whose texts were not found at all would pass the width
      // check.
      EXPECT_GE(inside, 6u) << "rank, code, city, passengers, distance and rivals of row " << rank;
    }
    // The three windows give three names: 1000 wide is the narrow column, 1099 the compact rows,
    // and 1100 or more the plain one.
    d.png(o.width < 1100 ? (o.width < 1050 ? "narrow_right_column" : "rows_compact") : "rows");
  }
}

TEST(PassengerMarketScreen, WithoutABaseNothingIsDrawnAndNothingSelected) {
  GameState g = demo();
  g.holdings.clear();
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(g, o);
    // A selection is planted first, so the nullopt checks show that the screen clears it and not
    // merely that it started empty.
    d.ui().market.market_origin = 3;
    d.ui().market.market_dest = 4;
    open_market(d);
    EXPECT_EQ(d.ui().market.market_origin, std::nullopt);
    EXPECT_EQ(d.ui().market.market_dest, std::nullopt);
    EXPECT_FALSE(d.sees_text("Daily demand by class"));
    // With hidden_ok the row must be absent altogether, not just scrolled away. The same goes for
    // "Launch" below.
    EXPECT_FALSE(d.has(row_label(1), {.kind = Kind::Row, .hidden_ok = true}));
    EXPECT_FALSE(d.has("Launch", {.hidden_ok = true}));
    d.png(o.width < 1100 ? "empty_compact" : "empty");
  }
}

TEST(PassengerMarketScreen, AnOriginNoLongerABaseMovesToTheFirstBaseAndKeepsTheDestination) {
  GameState g = demo();
  const uint64_t first = g.bases().front();
  const uint64_t gone = second_base_row(g);
  // The last destination of the list is taken because it differs from the first, which is what the
  // screen would select by default. A reset would therefore show.
  const uint64_t picked = ui::market::destination_list(g, first).back().row;
  Driver d = Driver::with_game(g);
  // Left from another game: a base this airline does not have, and its pick.
  d.ui().market.market_origin = gone;
  d.ui().market.market_dest = picked;
  open_market(d);
  EXPECT_EQ(d.ui().market.market_origin, first);
  EXPECT_EQ(d.ui().market.market_dest, picked) << "only the base selector clears the destination";
  // The destination that is the new origin gives way to the list's first.
  d.ui().market.market_origin = gone;
  // The origin is about to move to the first base, which would make both ends of the pair the same
  // airport.
  d.ui().market.market_dest = first;
  // The screen is already open, so further frames have to run before it corrects the planted
  // values.
  d.settle();
  EXPECT_EQ(d.ui().market.market_dest, ui::market::destination_list(d.game(), first).front().row);
}

TEST(PassengerMarketScreen, AnotherBaseClearsTheDestinationAndSelectsItsTopOne) {
  GameState g = grown();
  const uint64_t second = second_base_row(g);
  add_base(g, second);
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(g, o);
    open_market(d);
    // The third row is picked so that a destination other than the default is selected before the
    // base changes.
    d.scroll_to(row_label(3), {.kind = Kind::Row});
    d.click(row_label(3), {.kind = Kind::Row});
    ASSERT_NE(d.ui().market.market_dest, std::nullopt);
    // The base selector's segments are found by airport code; the kind keeps the same code
    // elsewhere on the screen from matching.
    d.click(data::airports::iata_of(second), {.kind = Kind::Segment});
    EXPECT_EQ(d.ui().market.market_origin, second) << o.width;
    const std::vector<ui::market::Dest> list = ui::market::destination_list(d.game(), second);
    EXPECT_EQ(d.ui().market.market_dest, list.front().row) << o.width;
  }
}

TEST(PassengerMarketScreen, AClickedRowStaysSelectedAsTheListIsRebuilt) {
  Driver d = Driver::with_game(grown());
  open_market(d);
  const uint64_t origin = *d.ui().market.market_origin;
  // Index 2 of the list is rank 3, the row labelled "03".
  const uint64_t third = ui::market::destination_list(d.game(), origin)[2].row;
  d.scroll_to(row_label(3), {.kind = Kind::Row});
  d.click(row_label(3), {.kind = Kind::Row});
  EXPECT_EQ(d.ui().market.market_dest, third);
  EXPECT_TRUE(d.find(row_label(3), {.kind = Kind::Row}).selected);
  d.advance_minutes(3 * engine::state::MINUTES_PER_DAY);  // other days, other demand
  d.settle();
  // The airport is compared, not the rank, since the changed demand may have moved it to another
  // row.
  EXPECT_EQ(d.ui().market.market_dest, third);
  EXPECT_TRUE(d.sees_text(fmt::format("{}", data::airports::iata_of(third))));
}

TEST(PassengerMarketScreen, PlanRouteOpensThePlannerOnThePair) {
  Driver d = Driver::with_game(grown());
  open_market(d);
  const uint64_t origin = *d.ui().market.market_origin;
  // The first row the airline does not fly yet.
  const std::vector<ui::market::Dest> list = ui::market::destination_list(d.game(), origin);
  const auto open = std::find_if(list.begin(), list.end(), [&](const ui::market::Dest& x) {
    return !d.game().find_route(origin, x.row);
  });
  ASSERT_NE(open, list.end());
  // Set beforehand so that finding it false afterwards proves that "Plan route" resets it.
  d.ui().routes.route_plan_type_picked = true;
  // List indexes start at 0 and ranks at 1: an unflown pair at index 4 is the row "05".
  const std::string label = row_label(std::size_t(open - list.begin()) + 1);
  d.scroll_to(label, {.kind = Kind::Row});
  // Other rows can carry the same button, so the search is limited to this row's rectangle.
  d.click("Plan route", {.within = d.find(label, {.kind = Kind::Row}).rect});
  EXPECT_EQ(d.open_screen(), ui::Screen::Routes);
  EXPECT_EQ(d.ui().routes.route_plan_origin, origin);
  EXPECT_EQ(d.ui().routes.route_plan_dest, open->row);
  EXPECT_TRUE(d.ui().routes.route_planner_open);
  EXPECT_FALSE(d.ui().routes.route_plan_type_picked) << "the planner starts from the fleet's first type";
  EXPECT_TRUE(d.sees_text(std::string(data::airports::AIRPORTS[open->row].city)));
}

TEST(PassengerMarketScreen, APairFlownFromTheDestinationShowsFlown) {
  GameState g = demo();
  const uint64_t origin = g.bases().front();
  const uint64_t top = ui::market::destination_list(g, origin).front().row;
  // If the demo game already flies the pair, that route serves; otherwise one is made with the
  // ends swapped, so the row has to recognise a route whichever end it was opened from.
  if (!g.find_route(origin, top)) g.create_route(top, origin, false);  // opened from the other end
  Driver d = Driver::with_game(g);
  open_market(d);
  const ui::tk::Rect row = d.find(row_label(1), {.kind = Kind::Row}).rect;
  const std::vector<std::string> texts = texts_in(d, row);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "FLOWN"), texts.end());
  // A flown pair offers no second planning, so the button must be gone from this row while others
  // may keep theirs.
  EXPECT_TRUE(d.find_all("Plan route", {.within = row}).empty());
}

// The board counts the pair's rivals as the market has them; the radar
// counts them with the change the airline's own route made.
TEST(PassengerMarketScreen, TheBoardCountsThePairsRivalsAndTheRadarTheRoutes) {
  GameState g = demo();
  const uint64_t origin = g.bases().front();
  const uint64_t top = ui::market::destination_list(g, origin).front().row;
  std::optional<uint32_t> id = g.find_route(origin, top);
  if (!id) id = g.create_route(top, origin, false);
  // A change that moves the count away from the pair's own.
  const uint32_t plain = engine::demand::competitors(origin, top, 0);
  // The direction depends on the count so that it cannot fall below zero: 5 rivals with -3 leave
  // 2, while 2 with +3 make 5. The ASSERT_NE below confirms that the two counts really differ.
  g.route_by_id(*id)->competitor_delta = plain >= 4 ? -3 : 3;
  const uint32_t n = ui::market::rivals(g, origin, top);
  ASSERT_NE(n, plain);
  EXPECT_EQ(ui::market::board_rivals(origin, top), plain);
  Driver d = Driver::with_game(g);
  open_market(d);
  EXPECT_TRUE(d.sees_text(ui::market::competitors_text(n)));
  const std::vector<std::string> texts = texts_in(d, d.find(row_label(1), {.kind = Kind::Row}).rect);
  EXPECT_NE(std::find(texts.begin(), texts.end(), ui::market::rivals_text(plain)), texts.end());
  // The adjusted count must be missing from the row as well, or a row that showed both would pass.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), ui::market::rivals_text(n)), texts.end());
}

// ---- campaigns ----

GameState campaign_game(int64_t cash) {
  // Running campaigns are cleared so that every kind still offers its launch, and the cash is set
  // exactly because tests probe the limit at a campaign's cost.
  GameState g = demo();
  g.campaigns.clear();
  g.cash = cash;
  return g;
}

void to_campaigns(Driver& d) {
  open_market(d);
  // The button may be disabled when the game is short of cash, and it must be reachable then too.
  d.scroll_to("Launch", {.index = 0, .disabled_ok = true});
}

// A card's "Launch", scrolled into view first.
void click_launch(Driver& d, std::size_t card) {
  d.scroll_to("Launch", {.index = card});
  d.click("Launch", {.index = card});
}

// The dialog's confirm button: drawn last.
Find dialog_button(const Driver& d, std::string_view label) {
  // The cards behind the dialog have buttons with the same label, so the last match is taken: of
  // four found, index 3. At least one must be on screen, since size() - 1 of an empty result would
  // wrap round.
  return {.index = d.find_all(label).size() - 1};
}

TEST(PassengerMarketLaunch, LaunchConfirmStartsTheCampaign) {
  Driver d = Driver::with_game(campaign_game(50'000'000));
  to_campaigns(d);
  click_launch(d, 0);
  EXPECT_EQ(d.ui().market.market_campaign, CampaignKind::Regional);
  EXPECT_TRUE(d.sees_text("Launch the Regional campaign for R 400,000 (7 days)?"));
  // The same campaign is started on a copy to obtain the notice the engine writes, which the toast
  // is compared with further down.
  GameState copy = d.game();
  ASSERT_TRUE(copy.start_campaign(CampaignKind::Regional));
  // Earlier toasts are dropped so that the comparison below sees just what the confirmation
  // raised.
  d.ui().toasts.clear();
  d.click("Launch", dialog_button(d, "Launch"));
  EXPECT_EQ(d.ui().market.market_campaign, std::nullopt);
  ASSERT_TRUE(d.game().active_campaign(CampaignKind::Regional));
  // One toast: the game's own notice of the campaign.
  EXPECT_EQ(d.toast_lines(), std::vector{ui::test::toast_of(copy.notifications.front())});
  EXPECT_EQ(d.toast_lines().front().text, "The Regional campaign runs for 7 days.");
  EXPECT_TRUE(d.sees_text("Active"));
  EXPECT_TRUE(d.sees_text(ui::market::campaign_badge(d.game())));
  EXPECT_TRUE(d.sees_text("7 days left"));
  // Three kinds less the running one. The dialog's own button has to be gone as well, or the count
  // would be higher.
  EXPECT_EQ(d.find_all("Launch", {.hidden_ok = true}).size(), 2u) << "a running kind offers no launch";
  d.png("launched");
}

TEST(PassengerMarketLaunch, CancelAndEscapeLaunchNothing) {
  // Both ways out of the dialog must leave the campaigns, the toasts and the cash as they were.
  for (const bool escape : {false, true}) {
    Driver d = Driver::with_game(campaign_game(50'000'000));
    to_campaigns(d);
    const int64_t cash = d.game().cash;
    click_launch(d, 1);
    EXPECT_EQ(d.ui().market.market_campaign, CampaignKind::National);
    d.ui().toasts.clear();
    if (escape) d.press(ui::tk::Key::Escape);
    else d.click("Cancel");
    EXPECT_EQ(d.ui().market.market_campaign, std::nullopt) << escape;
    EXPECT_TRUE(d.game().campaigns.empty()) << escape;
    EXPECT_TRUE(d.toast_lines().empty()) << escape;
    EXPECT_EQ(d.game().cash, cash);
  }
}

TEST(PassengerMarketLaunch, CashSpentMeanwhileGivesTheEnginesRefusal) {
  const int64_t cost = engine::campaigns::campaign_info(CampaignKind::Global).cost;
  // Cash equal to the cost is just enough to enable the button and open the dialog.
  Driver d = Driver::with_game(campaign_game(cost));
  to_campaigns(d);
  click_launch(d, 2);
  ASSERT_EQ(d.ui().market.market_campaign, CampaignKind::Global);
  // One unit is taken away while the dialog is open, so the shortfall can be noticed only when the
  // launch is confirmed.
  d.game().cash = cost - 1;
  // The expected wording is taken from the engine's own cash check, so the toast must pass that
  // message on unchanged.
  const std::string refusal = d.game().ensure_cash(cost).error();
  d.ui().toasts.clear();
  d.click("Launch", dialog_button(d, "Launch"));
  EXPECT_TRUE(d.game().campaigns.empty());
  EXPECT_EQ(d.toast_lines(), std::vector{ui::test::own_toast(engine::state::NoteLevel::Warning, refusal)});
}

TEST(PassengerMarketLaunch, LaunchNeedsTheWholeCost) {
  const int64_t cost = engine::campaigns::campaign_info(CampaignKind::Regional).cost;
  // The two games stand either side of the limit: one unit short disables the launch and the exact
  // cost enables it.
  Driver poor = Driver::with_game(campaign_game(cost - 1));
  to_campaigns(poor);
  EXPECT_FALSE(poor.find("Launch", {.index = 0}).enabled);
  // disabled_ok lets the driver click the button despite its state, and the click must not open
  // the dialog.
  poor.click("Launch", {.index = 0, .disabled_ok = true});
  EXPECT_EQ(poor.ui().market.market_campaign, std::nullopt);
  Driver exact = Driver::with_game(campaign_game(cost));
  to_campaigns(exact);
  EXPECT_TRUE(exact.find("Launch", {.index = 0}).enabled);
}

TEST(PassengerMarketScreen, GrownGameWithASecondBaseACampaignAndAnEvent) {
  GameState g = grown();
  add_base(g, second_base_row(g));
  // Raises the cash to ten million if it is lower, so that the campaign below can be paid for
  // however the sixty days went.
  g.cash = std::max<int64_t>(g.cash, 10'000'000);
  ASSERT_TRUE(g.start_campaign(CampaignKind::National));
  engine::state::ActiveEvent e;
  // The id is drawn from the game's own counter, which moves on so that the next object does not
  // get the same one.
  e.id = g.next_id++;
  e.kind = engine::state::EventKind::DemandSurge;
  e.title = "Demand surge";
  e.description = "Travel demand is up across Africa.";
  e.start = g.minute;
  // Ends exactly two days from now, which is where the "2 days left" below comes from.
  e.end = g.minute + 2 * engine::state::MINUTES_PER_DAY;
  g.events.push_back(e);
  const ui::test::Options layouts[] = {ui::test::Options{}, COMPACT, {.width = 1000.0f, .height = 800.0f}};
  for (const ui::test::Options& o : layouts) {
    Driver d = Driver::with_game(g, o);
    open_market(d);
    // The panels may lie below the visible part, so the texts are looked for in the whole frame
    // and not just in view.
    EXPECT_TRUE(drawn(d, "2 days left")) << "the event";
    EXPECT_TRUE(drawn(d, "10 days left")) << "the campaign";
    const std::string name = fmt::format("grown_{}", int(o.width));
    d.png(name);
    // The National campaign is running and has no launch, so index 0 is the first of the kinds
    // still on offer.
    d.scroll_to("Launch", {.index = 0});
    d.png(name + "_campaigns");
    d.wheel(d.find("Launch", {.index = 0}).rect.center(), -30.0f);  // down to the events
    d.png(name + "_events");
  }
}

// Lines the screen sets in the body style: the radar's day total and the
// events panel's quiet line, each as high as a 15-point line.
TEST(PassengerMarketScreen, TheDayTotalAndTheQuietLineReadInTheBodyStyle) {
  GameState g = demo();
  // With no events left the panel falls back to its quiet line.
  g.events.clear();
  for (const ui::test::Options o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(g, o);
    open_market(d);
    // Uses the driver's own context, so the reference line is measured with the same fonts and
    // scale as the screen's texts.
    const ui::tk::Painter p{.ctx = &d.ctx()};
    for (const std::string_view part : {std::string_view("passengers per day, all classes"), std::string_view("All quiet.")}) {
      bool seen = false;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        if (t.text.find(part) == std::string::npos) continue;
        const float line = p.layout_no_wrap("Ag", {15.0f, ui::tk::FontFamily::proportional()}, ui::theme::TEXT_MUTED)->size().y;
        // A wrapped line is a whole number of 15-point lines.
        const float lines = t.rect.height() / line;
        // If a reference line were 18 high, a text of 36 would give 2 and pass, while one of 16
        // would give about 0.89 and fail.
        EXPECT_NEAR(lines, std::round(lines), 0.02f) << part << " at " << o.width;
        // A height of zero would also count as a whole number of lines; this rules it out.
        EXPECT_GE(lines, 0.99f) << part;
        seen = true;
      }
      // The height checks sit inside the loop and would not run if the text were missing, so its
      // presence is required separately.
      EXPECT_TRUE(seen) << part << " at " << o.width;
    }
  }
}

}  // namespace
