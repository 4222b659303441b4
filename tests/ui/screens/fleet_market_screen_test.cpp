// The Aircraft Market and its buy or lease dialog, and the Cabin section's
// configurator, driven as a player drives them.
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/fleet.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/text.hpp"
#include "fleet_fixtures.hpp"
#include "ui/game_widgets/depart.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_market.hpp"
#include "ui/tk/scroll.hpp"

namespace {

namespace mt = ui::fleet::market_tab;
using engine::state::Cabin;
using engine::state::GameState;
using engine::state::NoteLevel;
using ui::fleet::Tab;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::own_toast;
using ui::test::toast_of;
using ui::test::ToastLine;

// The compact window: the market there is wide (more columns).
constexpr ui::test::Options WIDE{.width = 1099, .height = 900};

// An unknown code makes value() throw, so a mistyped airport fails the test at once.
uint64_t airport(std::string_view iata) { return data::airports::airport_index(iata).value(); }

const data::aircraft::AircraftType& type(std::string_view code) { return data::aircraft::aircraft_type(code); }

// The demo airline with money, and its home base with gate room to spare.
GameState demo() {
  // A fixed seed makes every call give the same airline, so tests can build their own game and
  // change it freely.
  engine::rng::Rng rng = engine::rng::Rng::seeded(11);
  GameState g = engine::setup::demo_game_with(rng);
  g.post(engine::state::TxCategory::OtherIncome, 9'000'000'000, "test capital");
  // A test that wants a full base has to zero the gates after this call, and both the owned and
  // the leased ones.
  for (engine::state::AirportHolding& h : g.holdings)
    if (h.is_base) h.gates_owned += 4;
  return g;
}

// Every feature open and the level high enough for every type.
void open_everything(GameState& g) {
  // Leaves the cash alone, since demo() has already posted the money.
  g.airline.xp = engine::progression::level_threshold(20);
  g.research.levels.fill(3);
}

// The order matters: the Aircraft Market segment is part of the Fleet screen, so that screen has
// to be open first.
void open_market(Driver& d) {
  d.click("Fleet", {.kind = Kind::Button});
  d.click("Aircraft Market", {.kind = Kind::Segment});
}

// Clicks a type's card, scrolling it into view first.
void click_card(Driver& d, std::string_view name) {
  d.scroll_to(name, {.kind = Kind::Card});
  d.click(name, {.kind = Kind::Card});
  // The dialog is placed by its height of a frame ago.
  d.frames(2);
  // Settled before returning, so callers can read positions or click inside the dialog straight
  // away.
  d.settle();
}

// The dialog's base row is on screen with its type's buy button.
bool dialog_open(Driver& d, std::string_view code) {
  // The type is recognised by the price on its button alone. The base text is checked as well, so
  // a buy label elsewhere is not taken for the dialog.
  return d.sees_text("Delivery base") && d.has(fmt::format("Buy {}", engine::fmt_money(type(code).price)), {.kind = Kind::Button});
}

std::string buy_label(std::string_view code) { return fmt::format("Buy {}", engine::fmt_money(type(code).price)); }

std::string lease_label(std::string_view code) {
  // The deposit comes from the market's own function, so the label follows a change in the deposit
  // rule. A changed wording would still break the tests that click it.
  return fmt::format("Lease - deposit {}", engine::fmt_money(mt::lease_deposit_of(type(code).price)));
}

// ---- the showroom -------------------------------------------------------------------

TEST(MarketScreen, ALockedCardSaysItsUnlockLevelAndOpensNothing) {
  // Uses the plain demo without open_everything, so the airline's level stays low enough for the
  // type to be locked.
  Driver d = Driver::with_game(demo());
  open_market(d);
  const uint32_t required = d.game().type_required_level("A388");
  // Guards the premise: if the demo's level ever reached the requirement, the click would open the
  // dialog and the failures below would mislead.
  ASSERT_GT(required, d.game().airline_level());
  click_card(d, "A380-800");
  EXPECT_EQ(d.ui().fleet.buy_type, std::nullopt);
  ASSERT_FALSE(d.ui().toasts.empty());
  // The toast uses the model name shown on the card, while the engine is asked by the code A388.
  EXPECT_EQ(d.ui().toasts.back().text, fmt::format("The A380-800 unlocks at airline level {}.", required));
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  EXPECT_FALSE(dialog_open(d, "A388"));
  d.png("locked_card");
}

TEST(MarketScreen, SearchAndFiltersNarrowTheGridAndNothingLeftShowsTheEmptyLine) {
  Driver d = Driver::with_game(demo(), WIDE);
  open_market(d);
  // hidden_ok counts the cards scrolled out of view too; without it the result would depend on the
  // window's height. Locked types are listed as well, since this game has not opened everything.
  EXPECT_EQ(d.find_all("", {.kind = Kind::Card, .hidden_ok = true}).size(), data::aircraft::AIRCRAFT_TYPE_COUNT);
  d.click("Search model or maker");
  // The spaces are deliberate. The field must keep the text exactly as typed, while the filter has
  // to ignore the blanks around it and still find the two matches.
  d.type("  MAX ");
  d.frames(2);
  EXPECT_EQ(d.ui().fleet.market_search, "  MAX ");
  EXPECT_EQ(d.find_all("", {.kind = Kind::Card, .hidden_ok = true}).size(), 2u);
  // Typing goes on in the same field, making the text "  MAX zz", which no aircraft matches.
  d.type("zz");
  d.frames(2);
  EXPECT_TRUE(d.find_all("", {.kind = Kind::Card, .hidden_ok = true}).empty());
  EXPECT_TRUE(d.sees_text("No aircraft match these filters."));
}

// The filter row and the cash and level chips end where the grid's cards
// end, whether or not the grid shows its scroll bar, in both window sizes.
TEST(MarketScreen, TheFiltersAndChipsEndWhereTheGridEnds) {
  struct Case {
    std::string_view name;
    ui::test::Options size;
    std::string_view search;
    bool bar;  // the grid scrolls
  };
  // Each window size is tried with a grid long enough to scroll and with one that fits, because a
  // scroll bar takes width from the cards and the filters have to follow.
  const std::vector<Case> table = {
      {"compact, every type", WIDE, "", true},
      {"compact, two rows", WIDE, "e19", false},
      {"side panel, every type", {}, "", true},
      {"side panel, two rows", {}, "e19", false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    Driver d = Driver::with_game(demo(), c.size);
    open_market(d);
    if (!c.search.empty()) {
      d.click("Search model or maker");
      d.type(c.search);
    }
    // Positions are read only after the layout has come to rest, since the search has just changed
    // how many rows the grid needs.
    d.settle();
    // (A window's edges fall on whole points: a half point short is no bar.)
    EXPECT_EQ(ui::tk::scroll_right_gap(d.ctx(), ui::tk::Id::make("mk_grid")) > 1.0f, c.bar);

    // The limits start inverted, so if no card is found left stays greater than right and the
    // assertion after the loop stops the test.
    float left = 1e9f, right = -1e9f;
    // Without hidden_ok this takes only the cards in view. The outermost edges are the grid's own
    // as long as one visible row is full.
    for (const ui::test::Widget& w : d.find_all("", {.kind = Kind::Card})) {
      left = std::min(left, w.rect.min.x);
      right = std::max(right, w.rect.max.x);
    }
    ASSERT_LT(left, right);
    const ui::tk::Rect search = d.find("Search model or maker", {.kind = Kind::TextField}).rect;
    // (The map under the panel has a level chip of its own, above the market's.)
    const ui::tk::Rect screen = ui::tk::Rect::from_xyxy(left, search.min.y - search.height(), 1e5f, 1e5f);
    // The search area starts one field height above the search box. That leaves out the map's chip
    // and still finds the market's chip if it wraps to a line below.
    const ui::tk::Rect level =
        d.find(fmt::format("Level {}", d.game().airline_level()), {.kind = Kind::Chip, .within = screen}).rect;
    const ui::tk::Rect cash =
        d.find(fmt::format("Cash {}", engine::fmt_money(d.game().cash)), {.kind = Kind::Chip, .within = screen}).rect;
    EXPECT_GT(search.min.x, left);
    EXPECT_FLOAT_EQ(level.max.x, right) << "the last chip ends with the grid";
    // The chips stand side by side without overlapping, cash to the left of the level.
    EXPECT_LT(cash.max.x, level.min.x);
  }
}

// A search that leaves no card keeps the filters and chips where a grid
// without a bar ends.
TEST(MarketScreen, AnEmptyGridKeepsTheFiltersWhereAGridWithoutABarEnds) {
  struct Case {
    std::string_view name;
    ui::test::Options size;
  };
  for (const Case& c : {Case{"compact", WIDE}, Case{"side_panel", {}}}) {
    SCOPED_TRACE(c.name);
    Driver d = Driver::with_game(demo(), c.size);
    open_market(d);
    const std::string level = fmt::format("Level {}", d.game().airline_level());
    // Both rectangles are found anew on each call, because the chips may have moved after the text
    // changed. The area begins 20 points left of the field, so a chip wrapped beneath it is still
    // inside.
    const auto level_right = [&] {
      const ui::tk::Rect search = d.find("Search model or maker", {.kind = Kind::TextField}).rect;
      const ui::tk::Rect below = ui::tk::Rect::from_xyxy(search.min.x - 20.0f, search.min.y - search.height(), 1e5f, 1e5f);
      return d.find(level, {.kind = Kind::Chip, .within = below}).rect.max.x;
    };
    d.click("Search model or maker");
    d.type("e19");
    d.settle();
    // Confirms that the reference really has no bar. An empty grid has no cards to measure
    // against, so the chip's edge from this state stands in for the grid's.
    ASSERT_LE(ui::tk::scroll_right_gap(d.ctx(), ui::tk::Id::make("mk_grid")), 1.0f);
    const float without_bar = level_right();

    // The field now holds "e19zz", which leaves no card while the window and everything else stay
    // the same.
    d.type("zz");
    d.settle();
    EXPECT_TRUE(d.sees_text("No aircraft match these filters."));
    EXPECT_FLOAT_EQ(level_right(), without_bar);
    d.png(fmt::format("no_match_{}", c.name));
  }
}

// Through the window sizes at which the grid's bar comes or goes and the
// filter row wraps its chips, the filters and the bar settle: neither
// changes by turns from frame to frame.
TEST(MarketScreen, TheFiltersAndTheGridsBarSettleAtEverySize) {
  // One driver goes through all the sizes, so each layout starts from what the previous size left
  // behind, as when a window is dragged.
  Driver d = Driver::with_game(demo(), WIDE);
  open_market(d);
  d.click("Search model or maker");
  d.type("e19");
  const ui::tk::Id grid = ui::tk::Id::make("mk_grid");
  const std::string level = fmt::format("Level {}", d.game().airline_level());
  const auto search = [&] { return d.find("Search model or maker", {.kind = Kind::TextField}).rect; };
  // The market's level chip (the map under the panel has one of its own, higher up).
  const auto level_chip = [&] {
    const ui::tk::Rect s = search();
    const ui::tk::Rect below = ui::tk::Rect::from_xyxy(s.min.x - 20.0f, s.min.y - s.height(), 1e5f, 1e5f);
    return d.find(level, {.kind = Kind::Chip, .within = below}).rect;
  };
  // These record which layouts the loop met. A chip whose centre lies above the bottom of the
  // search field is on the same row; otherwise it has wrapped.
  bool saw_bar = false, saw_none = false, saw_inline = false, saw_wrapped = false;
  // Five widths and seven heights, ends included, make 35 sizes. The steps are whole numbers that
  // a float holds exactly, so the last size is not lost to rounding.
  for (float width = 920.0f; width <= 1000.0f; width += 20.0f) {
    for (float height = 520.0f; height <= 880.0f; height += 60.0f) {
      SCOPED_TRACE(fmt::format("{}x{}", width, height));
      d.resize(width, height);
      const float bar = ui::tk::scroll_right_gap(d.ctx(), grid);
      const ui::tk::Rect chip = level_chip();
      // The readings taken right after the resize are the reference. A layout that alternates
      // between two states differs from it in the first extra frame, and three frames also catch a
      // slower drift.
      for (int i = 0; i < 3; ++i) {
        d.frame();
        EXPECT_FLOAT_EQ(ui::tk::scroll_right_gap(d.ctx(), grid), bar) << "frame " << i;
        EXPECT_TRUE(level_chip() == chip) << "frame " << i;
      }
      (bar > 1.0f ? saw_bar : saw_none) = true;
      (chip.center().y < search().max.y ? saw_inline : saw_wrapped) = true;
    }
  }
  // Without these two checks the loop could pass at sizes that all give the same layout, and prove
  // nothing about the change between them.
  EXPECT_TRUE(saw_bar && saw_none) << "the sizes cross where the bar comes";
  EXPECT_TRUE(saw_inline && saw_wrapped) << "the sizes cross where the chips wrap";
}

TEST(MarketScreen, TheSearchHoldsTwentyFourCodePoints) {
  Driver d = Driver::with_game(demo());
  open_market(d);
  d.click("Search model or maker");
  // The letter takes two bytes in UTF-8, so a limit of 24 bytes would stop after 12 letters. The
  // test therefore tells a count of code points from a count of bytes.
  d.type("ééééééééééééééééééééééééééééé");  // 29
  d.frames(2);
  EXPECT_EQ(engine::text::char_count(d.ui().fleet.market_search), 24u);
}

TEST(MarketScreen, MakerAndCategoryCombos) {
  Driver d = Driver::with_game(demo());
  open_market(d);
  // The first click opens the combo by the label of its current choice, and the second picks an
  // entry from the list.
  d.click("All makers");
  d.click("ATR");
  EXPECT_EQ(d.ui().fleet.market_maker, data::aircraft::Manufacturer::Atr);
  d.click("All categories");
  d.click("Freighter");
  EXPECT_EQ(d.ui().fleet.market_category, data::aircraft::Category::Freighter);
  // Both filters apply together: the maker chosen first still holds when the category is added,
  // which leaves a single card.
  const auto cards = d.find_all("", {.kind = Kind::Card, .hidden_ok = true});
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_TRUE(d.sees_text("ATR 72-600F"));
}

// ---- the dialog -----------------------------------------------------------------------

TEST(MarketScreen, AnUnlockedCardOpensTheDialogOnTheDefaultBaseAndCabin) {
  Driver d = Driver::with_game(demo());
  open_market(d);
  click_card(d, "A320");
  EXPECT_EQ(d.ui().fleet.buy_type, "A320");
  // The expected base comes from the same function the market offers for it, so the test follows
  // the demo's bases and does not name one.
  EXPECT_EQ(d.ui().fleet.buy_base, mt::default_base(d.game()));
  EXPECT_EQ(d.ui().fleet.buy_cabin, type("A320").default_cabin);
  EXPECT_TRUE(dialog_open(d, "A320"));
  EXPECT_TRUE(d.has(buy_label("A320"), {.kind = Kind::Button}));
  d.png("dialog");
}

TEST(MarketScreen, BuyingAndLeasingDeliverTheAircraftSelectedInMyFleet) {
  // Each way of paying gets its own driver, so the aircraft count and the notices start from the
  // same state.
  for (const bool lease : {false, true}) {
    Driver d = Driver::with_game(demo());
    open_market(d);
    click_card(d, "A320");
    const std::size_t before = d.game().aircraft.size();
    // Plants an unfinished cabin edit for a different aircraft. The delivery has to drop it, or
    // the edit would linger after the selection moves to the new one.
    d.ui().fleet.cabin_edit = std::pair(d.game().aircraft.front().id, Cabin{1, 0, 0});
    // Cleared just before the click, so the comparison below sees only what the purchase itself
    // raised.
    d.ui().toasts.clear();
    d.click(lease ? lease_label("A320") : buy_label("A320"), {.kind = Kind::Button});
    ASSERT_EQ(d.game().aircraft.size(), before + 1) << lease;
    const engine::state::Aircraft& added = d.game().aircraft.back();
    EXPECT_EQ(engine::state::is_leased(added.ownership), lease);
    // One toast: the game's own notice of the delivery.
    const engine::state::Notification& notice = d.game().notifications.front();
    // The newest notice is at the front of the list, while the newest aircraft is at the back of
    // its own.
    EXPECT_EQ(notice.title, lease ? "Aircraft lease started" : "Aircraft purchase completed");
    EXPECT_EQ(notice.level, NoteLevel::Success);
    EXPECT_EQ(d.toast_lines(), std::vector{toast_of(notice)}) << lease;
    EXPECT_EQ(d.ui().fleet.fleet_screen_tab, Tab::MyFleet);
    // The tab and the selection change together, so the player lands on the aircraft just
    // delivered.
    EXPECT_EQ(d.ui().fleet.selected_aircraft, added.id);
    EXPECT_EQ(d.ui().fleet.cabin_edit, std::nullopt);
    EXPECT_EQ(d.ui().fleet.buy_type, std::nullopt);
    EXPECT_TRUE(d.sees_text(added.registration));
  }
}

TEST(MarketScreen, AnEngineRefusalLeavesTheDialogOpenWithItsTextUnchanged) {
  GameState g = demo();
  // One base, and it is full: the dialog opens on it all the same.
  for (engine::state::AirportHolding& h : g.holdings) h.gates_owned = h.gates_leased = 0;
  // With a second base the dialog could open there instead, and the purchase would not be refused.
  ASSERT_EQ(g.bases().size(), 1u);
  Driver d = Driver::with_game(g);
  open_market(d);
  click_card(d, "A320");
  ASSERT_EQ(d.ui().fleet.buy_base, d.game().bases().front());
  // Asks the engine first, with the same type, base and cabin the button will use, to learn the
  // exact refusal. The assertion after it matters: had this call succeeded, the click would test a
  // second purchase.
  const auto expected = d.game().buy_aircraft("A320", d.ui().fleet.buy_base, type("A320").default_cabin);
  ASSERT_FALSE(expected.has_value());
  d.click(buy_label("A320"), {.kind = Kind::Button});
  EXPECT_EQ(d.ui().toasts.back().text, expected.error());
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  // The type stays chosen, so the player can correct the order without opening the card again.
  EXPECT_EQ(d.ui().fleet.buy_type, "A320");
  EXPECT_TRUE(dialog_open(d, "A320"));
  EXPECT_TRUE(d.sees_text("(no gate)"));
  // The full base is the one selected, yet its own button is off: selection and availability are
  // separate.
  EXPECT_FALSE(d.find(std::string(data::airports::AIRPORTS[d.ui().fleet.buy_base].iata),
                      {.kind = Kind::Button}).enabled);
}

TEST(MarketScreen, CancelAndEscapeCloseTheDialog) {
  Driver d = Driver::with_game(demo());
  open_market(d);
  click_card(d, "A320");
  d.click("Cancel", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().fleet.buy_type, std::nullopt);
  // Cancelling must not fall through to the My Fleet tab, which a completed purchase opens.
  EXPECT_EQ(d.ui().fleet.fleet_screen_tab, Tab::Market);
  click_card(d, "A320");
  // Asserted so that Escape is pressed on an open dialog; pressed without one, it could act on the
  // screen itself.
  ASSERT_TRUE(d.ui().fleet.buy_type.has_value());
  d.press(ui::tk::Key::Escape);
  EXPECT_EQ(d.ui().fleet.buy_type, std::nullopt);
  EXPECT_EQ(d.open_screen(), ui::Screen::Fleet) << "Escape closed only the dialog";
}

TEST(MarketScreen, AFullFirstBaseIsDisabledAndMarkedAndTheDialogOpensOnTheSecond) {
  GameState g = demo();
  open_everything(g);
  const uint64_t first = g.bases().front();
  // Owned and leased gates both go to zero, so the base has no room whichever kind is counted.
  g.holding(first)->gates_owned = 0;
  g.holding(first)->gates_leased = 0;
  // Enters the second base straight into the holdings instead of establishing it. It has two
  // gates, so it is the base that can take a delivery.
  engine::state::AirportHolding& cpt = g.holding_mut_or_insert(airport("CPT"));
  cpt.is_base = true;
  cpt.gates_owned = 2;
  Driver d = Driver::with_game(g);
  open_market(d);
  click_card(d, "A320");
  // The default skips the first base because it is full, not because of its place in the list.
  EXPECT_EQ(d.ui().fleet.buy_base, airport("CPT"));
  const std::string first_code(data::airports::AIRPORTS[first].iata);
  EXPECT_FALSE(d.find(first_code, {.kind = Kind::Button}).enabled);
  EXPECT_TRUE(d.find("CPT", {.kind = Kind::Button}).enabled);
  EXPECT_TRUE(d.sees_text("(no gate)"));
}

TEST(MarketScreen, AFreighterWithCargoLockedCarriesTheCargoMessageOnBothButtons) {
  GameState g = demo();
  g.airline.xp = engine::progression::level_threshold(5);  // the type is open, leasing too
  g.research.levels.fill(0);                               // cargo needs its research
  // Reading error() without a test relies on the feature being closed, which the research levels
  // set above ensure.
  const std::string cargo = g.require(engine::design::Feature::Cargo).error();
  Driver d = Driver::with_game(g);
  open_market(d);
  click_card(d, "ATR 72-600F");
  ASSERT_EQ(d.ui().fleet.buy_type, "AT7F");
  // The note shows once: under the buy button, not again under the lease button.
  EXPECT_TRUE(d.sees_text(cargo));
  const auto texts = d.texts();
  // Counts texts equal to the whole message, so a second copy under the lease button would make it
  // 2.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), cargo), 1);
  EXPECT_FALSE(d.sees_text("Cabin preset"));
  EXPECT_FALSE(d.sees_text("Standard layout"));
  const std::size_t before = d.game().aircraft.size();
  // disabled_ok lets the driver click a button that is drawn as disabled. The click must buy
  // nothing and still answer with the reason.
  d.click(buy_label("AT7F"), {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_EQ(d.game().aircraft.size(), before);
  EXPECT_EQ(d.ui().toasts.back().text, cargo);
  EXPECT_EQ(d.ui().toasts.back().level, NoteLevel::Warning);
  EXPECT_TRUE(d.ui().fleet.buy_type.has_value());
}

TEST(MarketScreen, ALockedCustomCabinShowsTheStandardLayoutAndItsNote) {
  GameState g = demo();
  g.research.levels.fill(0);
  ASSERT_FALSE(g.require(engine::design::Feature::CustomCabin).has_value());
  Driver d = Driver::with_game(g);
  open_market(d);
  click_card(d, "A320");
  // Written straight into the state, because the locked dialog offers no preset buttons to reach
  // such a cabin.
  d.ui().fleet.buy_cabin = Cabin{1, 1, 1};
  d.frames(2);
  EXPECT_EQ(d.ui().fleet.buy_cabin, type("A320").default_cabin) << "forced back every frame";
  EXPECT_FALSE(d.has("Two-class", {.kind = Kind::Button}));
  const Cabin c = type("A320").default_cabin;
  // The sentence gives the seats of all three classes added together.
  EXPECT_TRUE(d.sees_text(fmt::format("Standard layout, {} seats.", c.y + c.j + c.f)));
}

TEST(MarketScreen, PresetsAndStepperSetTheNewCabinAndOverCapacityDisablesBoth) {
  GameState g = demo();
  // Custom cabins need their research, and without it the presets would not be shown at all.
  open_everything(g);
  Driver d = Driver::with_game(g, WIDE);
  open_market(d);
  click_card(d, "A320");
  // The type's largest seat count serves as the space the presets divide up.
  const uint32_t space = type("A320").max_seats;
  d.click("Two-class", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().fleet.buy_cabin, mt::preset_cabin(space, mt::Preset::TwoClass));
  d.click("Three-class", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().fleet.buy_cabin, mt::preset_cabin(space, mt::Preset::ThreeClass));
  d.click("All economy", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().fleet.buy_cabin, (Cabin{space, 0, 0}));
  // A cabin that fills the space exactly is still allowed; only going beyond it turns the buttons
  // off.
  EXPECT_TRUE(d.find(buy_label("A320"), {.kind = Kind::Button}).enabled);
  // One first-class seat more than the space holds: both buttons off.
  d.ui().fleet.buy_cabin = Cabin{space, 0, 1};
  // The cabin was set behind the dialog's back, so frames have to pass before the buttons show the
  // new state.
  d.frames(2);
  d.png("over_capacity");
  EXPECT_TRUE(d.sees_text("Over capacity"));
  EXPECT_FALSE(d.find(buy_label("A320"), {.kind = Kind::Button}).enabled);
  EXPECT_FALSE(d.find(lease_label("A320"), {.kind = Kind::Button}).enabled);
}

// ---- the Cabin section --------------------------------------------------------------------

struct CabinSection {
  GameState game = demo();
  uint32_t id = 0;
  CabinSection() {
    open_everything(game);
    const auto& t = type("A320");
    id = game.add_new_aircraft(t, game.bases().front(), t.default_cabin, engine::state::Owned{});
  }
};

void open_cabin(Driver& d, uint32_t id) {
  // The selection and the section are set before the click, so the Fleet screen already draws this
  // aircraft's cabin when it opens.
  d.ui().fleet.selected_aircraft = id;
  d.ui().fleet.detail_section = ui::fleet::Section::Cabin;
  d.click("Fleet", {.kind = Kind::Button});
}

TEST(CabinScreen, ARefitOrderGivesItsToastAndClearsTheEdit) {
  CabinSection s;
  Driver d = Driver::with_game(s.game, WIDE);
  open_cabin(d, s.id);
  d.scroll_to("Apply refit", {.kind = Kind::Button});
  ASSERT_TRUE(d.sees_text("Potential uses recommended fares, 1,000 km."));
  // A copy of the seats, so the count to compare with stays the same whatever the clicks change.
  const Cabin before = d.game().aircraft_by_id(s.id)->cabin;
  // Each class has a "+" of its own, and the caption tells the steppers apart. One click adds a
  // single business seat.
  d.click("+", {.kind = Kind::Stepper, .caption = "Business"});
  ASSERT_TRUE(d.ui().fleet.cabin_edit.has_value());
  EXPECT_EQ(d.ui().fleet.cabin_edit->second.j, before.j + 1);
  d.click("Apply refit", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().toasts.back().text, "Cabin refit ordered. The aircraft is in the hangar for 6 hours.");
  // An accepted order clears the edit, since the layout is no longer a draft.
  EXPECT_EQ(d.ui().fleet.cabin_edit, std::nullopt);
  EXPECT_TRUE(d.sees_text("Aircraft is in maintenance."));
}

TEST(CabinScreen, ResetDropsTheEditAndAnEditSurvivesASectionSwitch) {
  CabinSection s;
  s.game.research.levels.fill(0);  // custom cabins locked: Apply carries the lock, the note shows
  Driver d = Driver::with_game(s.game);
  open_cabin(d, s.id);
  // The lock blocks applying a layout, not trying one, so the stepper still creates an edit.
  d.click("+", {.kind = Kind::Stepper, .caption = "First"});
  ASSERT_TRUE(d.ui().fleet.cabin_edit.has_value());
  const Cabin edited = d.ui().fleet.cabin_edit->second;
  d.click("Stats", {.kind = Kind::Segment});  // the narrow label
  d.click("Cabin", {.kind = Kind::Segment});
  // The edit lives in the screen's state and not in the section's widgets, so leaving the section
  // must not lose it.
  ASSERT_TRUE(d.ui().fleet.cabin_edit.has_value());
  EXPECT_EQ(d.ui().fleet.cabin_edit->second, edited);
  d.scroll_to("Reset", {.kind = Kind::Button});
  d.png("narrow_edit");
  d.click("Reset", {.kind = Kind::Button});
  EXPECT_EQ(d.ui().fleet.cabin_edit, std::nullopt);
  // Without an edit there is nothing to drop, so the button goes off.
  EXPECT_FALSE(d.find("Reset", {.kind = Kind::Button}).enabled);
}

TEST(CabinScreen, AwayFromBaseOrInMaintenanceApplyIsOffAndTheNoteSaysWhy) {
  struct Case {
    bool away, busy;
    std::string note;
  };
  // The last case is both away and busy, which fixes the order of the notes: being away from base
  // is reported first.
  for (const Case& c : {Case{true, false, "Must be at base JNB to refit."}, Case{false, true, "Aircraft is in maintenance."},
                        Case{true, true, "Must be at base JNB to refit."}}) {
    CabinSection s;
    engine::state::Aircraft& a = *s.game.aircraft_by_id(s.id);
    // The expected notes name JNB, so the aircraft has to be based there.
    ASSERT_EQ(a.base, airport("JNB"));
    if (c.away) a.location = airport("CPT");
    if (c.busy) {
      engine::state::MaintJob job;
      // Only the end is set. At 120 minutes ahead of the clock the job is still running when the
      // screen is drawn.
      job.end = s.game.minute + 120;
      a.maintenance = job;
    }
    Driver d = Driver::with_game(s.game, WIDE);
    open_cabin(d, s.id);
    // Makes an edit first, so Apply is off for the reason under test and not for lack of a change,
    // and Reset has something to undo.
    d.click("+", {.kind = Kind::Stepper, .caption = "Business"});
    d.scroll_to("Apply refit", {.kind = Kind::Button});
    EXPECT_TRUE(d.sees_text(c.note)) << c.note;
    EXPECT_FALSE(d.find("Apply refit", {.kind = Kind::Button}).enabled) << c.note;
    EXPECT_TRUE(d.find("Reset", {.kind = Kind::Button}).enabled) << c.note;
  }
}

TEST(CabinScreen, ALayoutWithoutSeatsCannotBeAppliedAndTheNoteSaysWhy) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "normal");
    CabinSection s;
    // Five seats are exactly one economy step, so a single click on "-" empties the cabin.
    s.game.aircraft_by_id(s.id)->cabin = Cabin{5, 0, 0};
    Driver d = compact ? Driver::with_game(s.game, WIDE) : Driver::with_game(s.game);
    open_cabin(d, s.id);
    d.click("-", {.kind = Kind::Stepper, .caption = "Economy"});
    ASSERT_TRUE(d.ui().fleet.cabin_edit.has_value());
    // The stepper may go down to no seats at all; the rule is enforced at Apply, not while
    // editing.
    ASSERT_EQ(d.ui().fleet.cabin_edit->second, (Cabin{0, 0, 0}));
    d.scroll_to("Apply refit", {.kind = Kind::Button});
    d.png(compact ? "no_seats_compact" : "no_seats_normal");
    EXPECT_FALSE(d.find("Apply refit", {.kind = Kind::Button}).enabled);
    EXPECT_TRUE(d.sees_text(std::string(engine::fleet::NO_SEATS_MESSAGE)));
    // One seat back and the layout can be ordered.
    d.click("+", {.kind = Kind::Stepper, .caption = "First"});
    // One seat in any class is enough, so a lone first-class seat brings the button back.
    EXPECT_TRUE(d.find("Apply refit", {.kind = Kind::Button}).enabled);
    EXPECT_FALSE(d.sees_text(std::string(engine::fleet::NO_SEATS_MESSAGE)));
  }
}

TEST(CabinScreen, EconomyStepsByFiveAndStopsAtItsMaximum) {
  CabinSection s;
  const uint32_t space = type("A320").max_seats;
  // Starts three seats below the maximum, less than one step of five. With a space of 180, say,
  // 177 goes to 180 and not 182, and the next step down gives 175 and not the starting 177.
  s.game.aircraft_by_id(s.id)->cabin = Cabin{space - 3, 0, 0};
  Driver d = Driver::with_game(s.game, WIDE);
  open_cabin(d, s.id);
  d.click("+", {.kind = Kind::Stepper, .caption = "Economy"});
  ASSERT_TRUE(d.ui().fleet.cabin_edit.has_value());
  EXPECT_EQ(d.ui().fleet.cabin_edit->second.y, space);
  d.click("-", {.kind = Kind::Stepper, .caption = "Economy"});
  EXPECT_EQ(d.ui().fleet.cabin_edit->second.y, space - 5);
}

TEST(CabinScreen, AFreighterShowsItsCargoHold) {
  GameState g = demo();
  open_everything(g);
  const auto& t = type("AT7F");
  // The type's default cabin is passed like for any other aircraft, although the section shows no
  // seats for a freighter.
  const uint32_t id = g.add_new_aircraft(t, g.bases().front(), t.default_cabin, engine::state::Owned{});
  Driver d = Driver::with_game(g, WIDE);
  open_cabin(d, id);
  d.png("cargo_hold");
  EXPECT_TRUE(d.sees_text("Freighters carry no passenger seats."));
  EXPECT_FALSE(d.has("Apply refit", {.kind = Kind::Button}));
}

// ---- every action's answer --------------------------------------------------------

// Each kind of fleet action asked the way a player asks it: the game's answer,
// refusal or success, is the one toast word for word (a delivery is announced
// by the game's own notice). `act` works out the answer on a copy of the game
// as it stands, then clicks; the frame leaves that toast and no other.
TEST(FleetActions, EachAnswerReachesTheToastUnchanged) {
  using fleet_fixtures::add_idle;
  // These are std::function and not plain pointers, because some of the lambdas below capture the
  // lease terms or the question to ask.
  struct Case {
    std::string name;
    std::function<uint32_t(GameState&)> prepare;  // the aircraft the case is about
    std::function<ToastLine(Driver&, uint32_t)> act;
    NoteLevel level;
  };
  const auto buy = [](Driver& d, uint32_t) {
    open_market(d);
    click_card(d, "A320");
    // Copied once the dialog is open and before the click, so the trial purchase sees the same
    // state as the real one and leaves the driver's game untouched.
    GameState copy = d.game();
    const auto answer = copy.buy_aircraft("A320", d.ui().fleet.buy_base, type("A320").default_cabin);
    d.ui().toasts.clear();
    d.click(buy_label("A320"), {.kind = Kind::Button});
    if (!answer) return own_toast(NoteLevel::Warning, answer.error());
    // The registration is drawn at random: the notice is the game's own, its title the copy's.
    const engine::state::Notification& notice = d.game().notifications.front();
    EXPECT_EQ(notice.title, copy.notifications.front().title);
    return toast_of(notice);
  };
  // Builds the action for a confirm question. The inner lambda captures by value because it runs
  // after this call has returned; the button's view stays valid since it points at a string
  // literal.
  const auto answer_question = [](ui::fleet::FleetConfirm ask, std::string_view button) {
    return [ask, button](Driver& d, uint32_t id) {
      d.click("Fleet", {.kind = Kind::Button});
      d.ui().fleet.selected_aircraft = id;
      // The cases are built with id 0 before any aircraft exists, so only the kind is taken from
      // them and the real id is filled in here.
      d.ui().fleet.fleet_confirm = ui::fleet::FleetConfirm{ask.kind, id};
      d.frames(2);
      d.settle();
      GameState copy = d.game();
      const std::string reg = copy.aircraft_by_id(id)->registration;
      const bool sell = ask.kind == ui::fleet::FleetConfirm::Kind::Sell;
      std::optional<std::string> refusal;
      if (sell) {
        // The copy answers the same question the button will ask. Only a refusal carries text of
        // its own; a success is worded below from the registration.
        if (auto sold = copy.sell_aircraft(id); !sold) refusal = sold.error();
      } else if (auto returned = copy.return_lease(id); !returned) {
        refusal = returned.error();
      }
      d.ui().toasts.clear();
      d.click(button);
      return refusal ? own_toast(NoteLevel::Warning, *refusal)
                     : own_toast(NoteLevel::Success, fmt::format("{} {}.", reg, sell ? "sold" : "returned"));
    };
  };
  const auto depart = [](Driver& d, uint32_t id) {
    d.click("Fleet", {.kind = Kind::Button});
    d.ui().fleet.selected_aircraft = id;
    d.frame();
    // Everything that decides the answer is worked out on the copy before the click, since the
    // departure changes the aircraft's state.
    GameState copy = d.game();
    const engine::state::Aircraft& a = *copy.aircraft_by_id(id);
    const std::vector<uint32_t> offered = ui::depart::offered_routes(copy, a.base);
    // Takes the route the screen would take, including any quick choice held in its state, so the
    // expected destination matches the button's.
    const uint32_t route = ui::depart::chosen_route(copy, d.ui().quick_routes, id, offered);
    const auto when = copy.earliest_departure(id, route);
    // The success text needs the departure time and the destination, the refusal only the engine's
    // message. Both are built before the toasts are cleared.
    const ToastLine want =
        when ? own_toast(NoteLevel::Success,
                         ui::depart::departure_text(a.registration,
                                                    data::airports::AIRPORTS[copy.route_by_id(route)->dest].iata, *when))
             : own_toast(NoteLevel::Warning, when.error());
    d.ui().toasts.clear();
    d.click("Depart", {.kind = Kind::Button});
    return want;
  };
  const engine::state::Ownership leased = engine::state::Leased{500, 45'000, 0};
  const std::vector<Case> cases = {
      {"buy", [](GameState&) { return uint32_t{0}; }, buy, NoteLevel::Success},
      {"buy with no gate free",
       [](GameState& g) {
         // With no gates of either kind at any airport, no choice of base in the dialog can let
         // the purchase through.
         for (engine::state::AirportHolding& h : g.holdings) h.gates_owned = h.gates_leased = 0;
         return uint32_t{0};
       },
       buy, NoteLevel::Warning},
      {"sell", [](GameState& g) { return add_idle(g); }, answer_question(ui::fleet::FleetConfirm::sell(0), "Sell"),
       NoteLevel::Success},
      {"sell a leased one", [&](GameState& g) { return add_idle(g, leased); },
       answer_question(ui::fleet::FleetConfirm::sell(0), "Sell"), NoteLevel::Warning},
      {"return the lease", [&](GameState& g) { return add_idle(g, leased); },
       answer_question(ui::fleet::FleetConfirm::return_lease(0), "Return"), NoteLevel::Success},
      {"depart", [](GameState& g) { return add_idle(g); }, depart, NoteLevel::Success},
      {"depart grounded",
       [](GameState& g) {
         const uint32_t id = add_idle(g);
         g.aircraft_by_id(id)->grounded = true;
         return id;
       },
       depart, NoteLevel::Warning},
  };
  for (const Case& c : cases) {
    // A new game per case, so a sale or a delivery in one can't affect the next.
    GameState g = demo();
    const uint32_t id = c.prepare(g);
    Driver d = Driver::with_game(g);
    const ToastLine want = c.act(d, id);
    // The level is also written out in the table. Otherwise a case that should succeed could be
    // refused in both the copy and the game, and still match.
    EXPECT_EQ(want.level, c.level) << c.name;
    // Comparing the whole list also fails on a second toast, not just on a wrong text.
    EXPECT_EQ(d.toast_lines(), std::vector<ToastLine>{want}) << c.name;
  }
}

}  // namespace
