// The airports screen driven as a player drives it: the directory's scope,
// search and continent ring, choosing a card, every purchase button with its
// one operation and one toast, a refusal, locked slot buttons, and both
// window layouts.
#include "../driver.hpp"
#include "body_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../engine/game_fixture.hpp"
#include "data/airports.hpp"
#include "engine/design.hpp"
#include "engine/format.hpp"
#include "engine/holdings.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/screens/airports.hpp"
#include "ui/tk/scroll.hpp"

namespace {

namespace ap = ui::airports;
using engine::state::AirportHolding;
using engine::state::GameState;
using engine::state::NoteLevel;
using game_fixture::row;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;
using ui::test::ToastLine;

constexpr Options COMPACT{.width = 1099, .height = 900};
// Tall enough for the whole detail to stand in view in the side panel.
constexpr Options TALL{.width = 1600, .height = 2400};

ui::AirportsUi& airports(Driver& d) { return d.ui().airports; }

void open_airports(Driver& d) {
  d.click("Airports");
  ASSERT_EQ(d.open_screen(), Screen::Airports);
}

// The IATA codes of the directory's cards on screen, in order.
std::vector<std::string> cards(const Driver& d) {
  std::vector<std::string> out;
  for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card})) {
    if (w.label.size() == 3 && data::airports::airport_index(w.label)) out.push_back(w.label);
  }
  return out;
}

// The search and the continent ring over the directory's cards end where
// the cards end, whether or not the list shows its scroll bar, in both
// window sizes.
TEST(AirportsScreen, TheDirectoryControlsEndWhereItsCardsEnd) {
  struct Case {
    std::string_view name;
    Options size;
    std::string_view scope;
    bool bar;  // the list scrolls
  };
  const std::vector<Case> table = {
      {"compact, my network", COMPACT, "My network", false},
      {"compact, all airports", COMPACT, "All airports", true},
      {"side panel, my network", {}, "My network", false},
      {"side panel, all airports", {}, "All airports", true},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    Driver d = Driver::demo(c.size);
    open_airports(d);
    d.click(c.scope, {.kind = Kind::Segment});
    d.settle();
    // (A window's edges fall on whole points: a half point short is no bar.)
    EXPECT_EQ(ui::tk::scroll_right_gap(d.ctx(), ui::tk::Id::make("ap_directory_list")) > 1.0f, c.bar);

    const std::vector<std::string> codes = cards(d);
    ASSERT_FALSE(codes.empty());
    const ui::tk::Rect card = d.find(codes.front(), {.kind = Kind::Card}).rect;
    const ui::tk::Rect search = d.find("Search city, name or code", {.kind = Kind::TextField}).rect;
    const ui::tk::Rect next = d.find(">", {.kind = Kind::Carousel}).rect;
    // The field's text sits as far in from the cards' right edge as from their left one.
    EXPECT_GT(search.min.x, card.min.x);
    EXPECT_FLOAT_EQ(card.max.x - search.max.x, search.min.x - card.min.x);
    EXPECT_FLOAT_EQ(next.max.x, card.max.x);
  }
}

// A search that leaves no card takes the list's bar away with the cards, and
// the search its whole width back.
TEST(AirportsScreen, AnEmptyDirectoryGivesTheSearchItsWholeWidthBack) {
  struct Case {
    std::string_view name;
    Options size;
  };
  for (const Case& c : {Case{"compact", COMPACT}, Case{"side_panel", {}}}) {
    SCOPED_TRACE(c.name);
    Driver d = Driver::demo(c.size);
    open_airports(d);
    const ui::tk::Rect no_bar = d.find("Search city, name or code", {.kind = Kind::TextField}).rect;
    d.click("All airports", {.kind = Kind::Segment});
    d.settle();
    const ui::tk::Id area = ui::tk::Id::make("ap_directory_list");
    ASSERT_GT(ui::tk::scroll_right_gap(d.ctx(), area), 1.0f);
    EXPECT_LT(d.find("Search city, name or code", {.kind = Kind::TextField}).rect.max.x, no_bar.max.x);

    d.click("Search city, name or code", {.kind = Kind::TextField});
    d.type("FACT");
    d.settle();
    EXPECT_TRUE(d.sees_text("No airports match"));
    EXPECT_LE(ui::tk::scroll_right_gap(d.ctx(), area), 1.0f);
    const ui::tk::Rect empty = d.find("Search city, name or code", {.kind = Kind::TextField}).rect;
    EXPECT_FLOAT_EQ(empty.min.x, no_bar.min.x);
    EXPECT_FLOAT_EQ(empty.max.x, no_bar.max.x);
    d.png(fmt::format("no_match_{}", c.name));
  }
}

// Opens the screen on an airport, chosen the way a player would: "All
// airports", its code typed into the search, its card clicked.
void choose(Driver& d, std::string_view iata) {
  if (d.open_screen() != Screen::Airports) open_airports(d);
  d.click("All airports", {.kind = Kind::Segment});
  d.click("Search city, name or code", {.kind = Kind::TextField});
  d.press(ui::tk::Key::A, {.ctrl = true});
  d.type(iata);
  d.click(iata, {.kind = Kind::Card});
  ASSERT_EQ(airports(d).airports_selected, row(iata));
}

// A game with every feature open and plenty of cash, at Johannesburg.
GameState rich_game() {
  GameState g = game_fixture::jnb_game();
  g.airline.xp = engine::progression::level_threshold(engine::progression::MAX_LEVEL);
  g.post(engine::state::TxCategory::LoanProceeds, 2'000'000'000, "test cash");
  return g;
}

// The whole list of toasts: one, the screen's own, of this level and text.
std::vector<ToastLine> one_toast(NoteLevel level, std::string text) {
  return {ui::test::own_toast(level, std::move(text))};
}

// What a base at the airport would show in the detail.
constexpr const char* BASE_LINE = "Departures per weekday";
constexpr const char* OFFER_LINE = "Includes 1 gate and 10 slots";

}  // namespace

// ---- opening and the directory ----

TEST(AirportsScreen, OpensOnTheHomeBaseAndDropsTheLaunchTab) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    d.ui().tab_request = "log";
    open_airports(d);
    EXPECT_EQ(airports(d).airports_selected, d.game().airline.home_airport) << o.width;
    EXPECT_FALSE(d.ui().tab_request) << o.width;
    EXPECT_TRUE(d.sees_text("Bases 1/2")) << o.width;
    EXPECT_TRUE(d.sees_text(fmt::format("{} served", d.game().served_airports().size()))) << o.width;
    EXPECT_EQ(cards(d).front(), "JNB") << o.width;
    EXPECT_TRUE(d.find("JNB", {.kind = Kind::Card}).selected) << o.width;
    EXPECT_TRUE(d.sees_text(BASE_LINE)) << o.width;
    EXPECT_TRUE(d.has("Release leased gate", {.kind = Kind::Button, .hidden_ok = true, .disabled_ok = true}));
    EXPECT_FALSE(d.sees_text(OFFER_LINE)) << o.width;
  }
}

TEST(AirportsScreen, ScopeSwitchesBetweenTheNetworkAndAllAirports) {
  Driver d = Driver::demo();
  open_airports(d);
  const std::size_t served = d.game().served_airports().size();
  EXPECT_TRUE(d.sees_text(fmt::format("{} airports", served)));
  EXPECT_TRUE(d.find("My network", {.kind = Kind::Segment}).selected);
  d.click("All airports", {.kind = Kind::Segment});
  EXPECT_EQ(airports(d).airports_scope, ap::Scope::All);
  EXPECT_TRUE(d.sees_text("198 airports"));
  EXPECT_EQ(cards(d).front(), "JNB") << "the base leads";
  d.click("My network", {.kind = Kind::Segment});
  EXPECT_EQ(airports(d).airports_scope, ap::Scope::MyNetwork);
  EXPECT_TRUE(d.sees_text(fmt::format("{} airports", served)));
}

// A card's city is cut only where it would reach the size badge: in All
// airports the demo's base leads with "Johannesburg" whole beside its BASE
// tag, in both windows, and no card's city runs into its badge.
TEST(AirportsScreen, ACardsCityIsWholeWhereTheRowHasRoom) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(int(o.width));
    Driver d = Driver::demo(o);
    open_airports(d);
    d.click("All airports", {.kind = Kind::Segment});
    const ui::test::Widget jnb = d.find("JNB", {.kind = Kind::Card});
    bool city = false, tag = false;
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (!jnb.rect.contains(t.rect.center())) continue;
      city = city || (t.text == "Johannesburg" && t.visible == t.rect);
      tag = tag || engine::text::to_upper(t.text) == "BASE";
      EXPECT_FALSE(t.text.starts_with("Johannesbu") && t.text != "Johannesburg") << "cut: " << t.text;
    }
    EXPECT_TRUE(city) << "Johannesburg is not shown whole";
    EXPECT_TRUE(tag);
    // Every card's city ends short of where its size badge begins.
    for (const ui::test::Widget& card : d.find_all("", {.kind = Kind::Card})) {
      const auto at = data::airports::airport_index(card.label);
      if (card.label.size() != 3 || !at) continue;
      const float badge_left = card.rect.max.x - 12.0f - 42.0f;  // its margin, the badge's reach
      const std::string_view city = data::airports::AIRPORTS[*at].city;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        const bool top_line = card.rect.contains(t.rect.center()) && t.rect.center().y < card.rect.center().y;
        if (top_line && t.text.starts_with(city.substr(0, 3))) {
          EXPECT_LT(t.rect.max.x, badge_left) << card.label << ": " << t.text;
        }
      }
    }
    d.png(fmt::format("all_{}", int(o.width)));
  }
}

TEST(AirportsScreen, ATypedSearchIgnoresBlanksAndCapitals) {
  Driver d = Driver::demo();
  open_airports(d);
  d.click("All airports", {.kind = Kind::Segment});
  d.click("Search city, name or code", {.kind = Kind::TextField});
  d.type("  cPt ");
  EXPECT_EQ(airports(d).airports_search, "  cPt ");
  EXPECT_TRUE(d.sees_text("1 airport"));
  EXPECT_FALSE(d.sees_text("1 airports"));
  EXPECT_EQ(cards(d), (std::vector<std::string>{"CPT"}));
  // An ICAO code finds nothing: the empty state.
  d.press(ui::tk::Key::A, {.ctrl = true});
  d.type("FACT");
  EXPECT_TRUE(d.sees_text("0 airports"));
  EXPECT_TRUE(d.sees_text("No airports match"));
  EXPECT_TRUE(cards(d).empty());
  // The selection stays while the filter hides it.
  EXPECT_EQ(airports(d).airports_selected, d.game().airline.home_airport);
  EXPECT_TRUE(d.has("Release leased gate", {.kind = Kind::Button, .hidden_ok = true, .disabled_ok = true}));
  // The field holds at most 40 characters.
  d.press(ui::tk::Key::A, {.ctrl = true});
  d.type(std::string(60, 'x'));
  EXPECT_EQ(airports(d).airports_search, std::string(ap::SEARCH_LIMIT, 'x'));
}

TEST(AirportsScreen, TheContinentCarouselGoesRoundBothWays) {
  Driver d = Driver::demo();
  open_airports(d);
  d.click("All airports", {.kind = Kind::Segment});
  EXPECT_TRUE(d.sees_text("All continents"));
  d.click(">", {.kind = Kind::Carousel});
  EXPECT_EQ(airports(d).airports_continent, uint8_t{0});
  EXPECT_TRUE(d.sees_text("Africa"));
  d.click("<", {.kind = Kind::Carousel});
  EXPECT_EQ(airports(d).airports_continent, std::nullopt);
  d.click("<", {.kind = Kind::Carousel});
  EXPECT_EQ(airports(d).airports_continent, uint8_t{6});
  EXPECT_TRUE(d.sees_text("Oceania"));
  for (const std::string& code : cards(d)) EXPECT_EQ(data::airports::AIRPORTS[row(code)].continent, 6) << code;
  // Europe in "My network": the demo flies only in Africa.
  d.click("<", {.kind = Kind::Carousel});
  d.click("<", {.kind = Kind::Carousel});
  d.click("<", {.kind = Kind::Carousel});
  d.click("<", {.kind = Kind::Carousel});
  d.click("<", {.kind = Kind::Carousel});
  EXPECT_EQ(airports(d).airports_continent, uint8_t{1});
  d.click("My network", {.kind = Kind::Segment});
  EXPECT_TRUE(d.sees_text("0 airports"));
  EXPECT_TRUE(d.sees_text("No airports match"));
}

TEST(AirportsScreen, ClickingACardShowsItsAirport) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_airports(d);
    d.click("CPT", {.kind = Kind::Card});
    EXPECT_EQ(airports(d).airports_selected, row("CPT")) << o.width;
    EXPECT_TRUE(d.find("CPT", {.kind = Kind::Card}).selected) << o.width;
    EXPECT_FALSE(d.find("JNB", {.kind = Kind::Card}).selected) << o.width;
    EXPECT_TRUE(d.sees_text("Cape Town International")) << o.width;
    EXPECT_TRUE(d.sees_text(OFFER_LINE)) << o.width;
  }
}

TEST(AirportsScreen, AllAirportsDrawsOnlyTheCardsInView) {
  Driver d = Driver::demo();
  open_airports(d);
  d.click("All airports", {.kind = Kind::Segment});
  const std::vector<ui::test::Widget> shown = d.find_all("", {.kind = Kind::Card});
  const std::vector<ui::test::Widget> all = d.find_all("", {.kind = Kind::Card, .hidden_ok = true});
  EXPECT_LT(all.size(), 40u) << "cards out of view are not drawn";
  EXPECT_GE(shown.size(), 5u);
  // Scrolling down the list brings later airports in.
  const ui::tk::Rect list = shown.front().clip;
  d.wheel(list.center(), -200.0f);
  const std::vector<std::string> later = cards(d);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(std::find(later.begin(), later.end(), "JNB"), later.end());
}

// The directory's cards keep the gap the detail's cards keep from the scroll
// bar beside them, rather than touching it.
TEST(AirportsScreen, DirectoryCardsKeepClearOfTheScrollBar) {
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::demo(o);
    open_airports(d);
    d.click("All airports", {.kind = Kind::Segment});
    const std::vector<ui::test::Widget> shown = d.find_all("", {.kind = Kind::Card});
    ASSERT_GE(shown.size(), 5u) << o.width << ": the list is long enough to scroll";
    for (const ui::test::Widget& w : shown) {
      if (w.label.size() != 3) continue;
      EXPECT_LE(w.rect.max.x, w.clip.max.x - 7.5f) << w.label << " at " << o.width << ": touches the scroll bar";
      EXPECT_GE(w.rect.min.x, w.clip.min.x - 0.5f) << w.label << " at " << o.width;
    }
    d.png(o.width < 1100 ? "directory_compact" : "directory_side_panel");
  }
}

// ---- purchases: one operation and one toast each ----

TEST(AirportsPurchases, EveryButtonRunsOneOperationWithOneToast) {
  Driver d = Driver::with_game(rich_game(), TALL);
  choose(d, "JNB");
  const uint64_t jnb = row("JNB");
  struct Step {
    const char* button;
    std::string toast;
  };
  const Step steps[] = {
      {"Buy gate", "Gate bought at JNB."},
      {"Lease gate", "Gate leased at JNB."},
      {"Release leased gate", "Gate released at JNB."},
      {"Slots x1", "1 slot bought at JNB."},
      {"Slots x5", "5 slots bought at JNB."},
  };
  for (const Step& s : steps) {
    const AirportHolding before = *d.game().holding(jnb);
    const int64_t cash = d.game().cash;
    d.ui().toasts.clear();
    d.click(s.button, {.kind = Kind::Button});
    EXPECT_EQ(d.toast_lines(), one_toast(NoteLevel::Success, s.toast)) << s.button;
    const AirportHolding& after = *d.game().holding(jnb);
    const int changed = int(after.gates_owned != before.gates_owned) + int(after.gates_leased != before.gates_leased) +
                        int(after.slots != before.slots);
    EXPECT_EQ(changed, 1) << s.button;
    const auto delta = [](uint32_t a, uint32_t b) { return std::abs(int64_t{a} - int64_t{b}); };
    EXPECT_EQ(delta(after.gates_owned, before.gates_owned) + delta(after.gates_leased, before.gates_leased) +
                  delta(after.slots, before.slots),
              std::string_view(s.button) == "Slots x5" ? 5 : 1)
        << s.button;
    EXPECT_LE(d.game().cash, cash) << s.button;
  }
  EXPECT_EQ(d.game().holding(jnb)->gates_leased, 0u);

}

TEST(AirportsPurchases, EachUpgradeButtonRaisesItsOwnFacility) {
  const char* const toasts[] = {"Lounge upgraded at JNB.", "Terminal upgraded at JNB.", "Hangar upgraded at JNB.",
                                "Cargo terminal upgraded at JNB."};
  for (uint8_t f = 0; f < engine::network::FACILITY_COUNT; ++f) {
    Driver d = Driver::with_game(rich_game(), TALL);
    choose(d, "JNB");
    // The cards stand lounge, terminal (first row), hangar, cargo terminal.
    d.ui().toasts.clear();
    d.click("Upgrade", {.kind = Kind::Button, .index = f});
    EXPECT_EQ(d.toast_lines(), one_toast(NoteLevel::Success, toasts[f]));
    const AirportHolding& h = *d.game().holding(row("JNB"));
    const std::array<uint8_t, 4> levels = {h.lounge, h.terminal, h.hangar, h.cargo_terminal};
    for (uint8_t g = 0; g < 4; ++g) EXPECT_EQ(levels[g], g == f ? 1 : 0) << int(f) << " " << int(g);
    EXPECT_TRUE(d.sees_text("to level 2"));
  }
}

TEST(AirportsPurchases, EstablishingABaseMakesItABaseAndShowsItsFacilities) {
  Driver d = Driver::with_game(rich_game(), TALL);
  choose(d, "CPT");
  EXPECT_TRUE(d.sees_text(OFFER_LINE));
  EXPECT_TRUE(d.sees_text("Establish a base here to build lounges, terminals, hangars and cargo terminals."));
  GameState copy = d.game();
  ASSERT_TRUE(copy.establish_base(row("CPT")));
  d.ui().toasts.clear();
  d.click("Establish base", {.kind = Kind::Button});
  // One toast: the game's own notice of the base.
  EXPECT_EQ(d.toast_lines(), std::vector{ui::test::toast_of(copy.notifications.front())});
  EXPECT_EQ(d.toast_lines().front().title, "Base established");
  ASSERT_NE(d.game().holding(row("CPT")), nullptr);
  EXPECT_TRUE(d.game().holding(row("CPT"))->is_base);
  EXPECT_TRUE(d.sees_text(BASE_LINE));
  EXPECT_FALSE(d.sees_text(OFFER_LINE));
  EXPECT_EQ(d.find_all("Upgrade", {.kind = Kind::Button}).size(), 4u);
  EXPECT_TRUE(d.has("Your base", {.kind = Kind::Chip}));
}

TEST(AirportsPurchases, ARefusalShowsTheEnginesMessageAndChangesNothing) {
  GameState g = rich_game();
  const uint64_t jnb = row("JNB");
  // Three aircraft at JNB on one owned gate and one leased: the leased gate is needed.
  AirportHolding& h = *g.holding(jnb);
  h.gates_owned = 1;
  h.gates_leased = 1;
  while (std::count_if(g.aircraft.begin(), g.aircraft.end(), [&](const auto& a) { return a.base == jnb; }) < 3) {
    const auto& type = data::aircraft::aircraft_type("AT76");
    ASSERT_TRUE(g.buy_aircraft("AT76", jnb, type.default_cabin));
  }
  Driver d = Driver::with_game(std::move(g), TALL);
  choose(d, "JNB");
  const std::vector<AirportHolding> holdings = d.game().holdings;
  const int64_t cash = d.game().cash;
  const auto expected = GameState(d.game()).release_gate(jnb);
  ASSERT_FALSE(expected);
  d.ui().toasts.clear();
  d.click("Release leased gate", {.kind = Kind::Button});
  EXPECT_EQ(d.toast_lines(), one_toast(NoteLevel::Warning, expected.error()));
  EXPECT_EQ(d.toasts().back(), "Too many aircraft are based at JNB: move some elsewhere before releasing a gate.");
  EXPECT_EQ(d.ui().toasts.back().level, engine::state::NoteLevel::Warning);
  EXPECT_EQ(d.game().holdings, holdings);
  EXPECT_EQ(d.game().cash, cash);
}

TEST(AirportsPurchases, LockedSlotButtonsNeverBuy) {
  GameState g = game_fixture::jnb_game();
  ASSERT_FALSE(g.is_unlocked(engine::design::Feature::BuySlots));
  Driver d = Driver::with_game(std::move(g), TALL);
  choose(d, "JNB");
  const std::string reason = d.game().require(engine::design::Feature::BuySlots).error();
  EXPECT_TRUE(d.sees_text(reason)) << "the unlock note";
  const ui::test::Widget x1 = d.find("Slots x1", {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_TRUE(x1.locked);
  EXPECT_EQ(x1.tooltip, reason) << "the reason, no price, while locked";
  const std::vector<AirportHolding> holdings = d.game().holdings;
  const int64_t cash = d.game().cash;
  for (const char* button : {"Slots x1", "Slots x5"}) {
    d.ui().toasts.clear();
    d.click(button, {.kind = Kind::Button, .disabled_ok = true});
    // The tap says why, as a warning; nothing is bought.
    EXPECT_EQ(d.toast_lines(), one_toast(NoteLevel::Warning, reason)) << button;
    EXPECT_EQ(d.game().holdings, holdings);
    EXPECT_EQ(d.game().cash, cash);
  }
}

TEST(AirportsPurchases, WithFreeGatesButLittleCashOnlyLeasingIsOffered) {
  GameState g = game_fixture::jnb_game();
  g.post(engine::state::TxCategory::AircraftPurchase, -(g.cash - 1000), "spent");
  ASSERT_EQ(g.cash, 1000);
  Driver d = Driver::with_game(std::move(g), TALL);
  choose(d, "JNB");
  ASSERT_GT(d.game().available_gates(row("JNB")), 0u);
  EXPECT_FALSE(d.find("Buy gate", {.kind = Kind::Button, .disabled_ok = true}).enabled);
  EXPECT_TRUE(d.find("Lease gate", {.kind = Kind::Button}).enabled);
  // A click on the disabled button does nothing.
  const std::vector<AirportHolding> holdings = d.game().holdings;
  d.ui().toasts.clear();
  d.click("Buy gate", {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_TRUE(d.toasts().empty());
  EXPECT_EQ(d.game().holdings, holdings);
}

// ---- pictures of the other kinds of airport ----

TEST(AirportsScreen, AServedAirportOffersSlotsUnderTheBase) {
  for (const Options o : {TALL, COMPACT}) {
    Driver d = Driver::with_game(rich_game(), o);
    choose(d, "DUR");
    EXPECT_TRUE(d.sees_text("Departure slots here are bought separately from a base.")) << o.width;
    EXPECT_TRUE(d.has("Slots x1", {.kind = Kind::Button, .hidden_ok = true})) << o.width;
    EXPECT_TRUE(d.has("Served", {.kind = Kind::Chip})) << o.width;
    d.png(o.width < 1100 ? "served_compact" : "served");
  }
}

TEST(AirportsScreen, AForeignAirportStillLockedShowsItsLevelAndReason) {
  for (const Options o : {TALL, COMPACT}) {
    Driver d = Driver::demo(o);
    choose(d, "LHR");
    const GameState& g = d.game();
    ASSERT_FALSE(g.airport_open(row("LHR")));
    const uint32_t level = g.airport_lock_level(row("LHR")).value();
    EXPECT_TRUE(d.has(fmt::format("Level {}", level), {.kind = Kind::Chip})) << o.width;
    EXPECT_TRUE(d.sees_text(g.airport_open(row("LHR")).error())) << o.width;
    EXPECT_FALSE(d.find("Establish base", {.kind = Kind::Button, .disabled_ok = true}).enabled) << o.width;
    EXPECT_TRUE(d.sees_text("Establish a base here to build lounges, terminals, hangars and cargo terminals."));
    d.png(o.width < 1100 ? "locked_compact" : "locked");
  }
}

// The empty directory's line and the locked facilities' note are plain body text.
TEST(AirportsScreen, PlainLinesAreInTheBodyText) {
  Driver d = Driver::demo(COMPACT);
  choose(d, "LHR");
  EXPECT_TRUE(ui::test::in_body_text(d, "Establish a base here to build lounges, terminals, hangars and cargo terminals."));
  airports(d).airports_search = "no such airport";
  d.settle();
  EXPECT_TRUE(ui::test::in_body_text(d, "No airports match"));
}
