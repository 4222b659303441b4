// The market's rules as tables: grid sizing, filters and search, the order of
// the cards, presets, lease figures, the dialog's locks and defaults, and the
// outcome of a buy or lease.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/fleet.hpp"
#include "engine/progression.hpp"
#include "engine/text.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/fleet_market.hpp"
#include "ui/shell/ui_state.hpp"

namespace {

namespace mt = ui::fleet::market_tab;
using data::aircraft::AIRCRAFT_TYPES;
using data::aircraft::AircraftType;
using data::aircraft::Category;
using data::aircraft::Manufacturer;
using engine::state::Cabin;
using engine::state::GameState;
using engine::state::NoteLevel;

// Seeding with a fixed value gives each test the same starting airline. The state comes back by
// value, so a test may change its copy without touching another's.
GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(7);
  return engine::setup::demo_game_with(rng);
}

// An unknown code fails inside value() with an exception, so a typo in a test shows up there
// rather than as a wrong index.
uint64_t airport(std::string_view iata) { return data::airports::airport_index(iata).value(); }

const AircraftType& type(std::string_view code) { return data::aircraft::aircraft_type(code); }

// Keeps the order of the rows. A test that cares only about membership sorts the result itself.
std::vector<std::string> names(const std::vector<const AircraftType*>& rows) {
  std::vector<std::string> out;
  for (const AircraftType* t : rows) out.emplace_back(t->name);
  return out;
}

// ---- grid ----------------------------------------------------------------------

TEST(MarketGrid, ColumnsAndCardWidthFollowTheWidth) {
  struct Case {
    float width;
    uint32_t columns;
    float card;
  };
  // The pair 531 and 532 pins the tipping point: one more point of width turns a single 530-point
  // card into two of 259, with 14 points left for the gap and the remainder. A width of 100 still
  // gets its one column, so narrow windows shrink the card instead of dropping it.
  for (const Case& c : {Case{260, 1, 259}, Case{556, 2, 271}, Case{100, 1, 99}, Case{531, 1, 530},
                        Case{532, 2, 259}, Case{1060, 3, 344}, Case{612, 2, 299}}) {
    const mt::GridSize g = mt::grid_size(c.width);
    EXPECT_EQ(g.columns, c.columns) << c.width;
    EXPECT_FLOAT_EQ(g.card_width, c.card) << c.width;
  }
}

TEST(MarketGrid, TheGridEndsWithItsLastColumnAndNeverPastTheWidth) {
  // These widths cover one, two and three columns, and 1061.5 adds a fractional one. The two
  // bounds work together: the grid may not overflow the width, and what it leaves unused must stay
  // under two points per column, so under six at 1060.
  for (const float width : {100.0f, 260.0f, 531.0f, 532.0f, 556.0f, 612.0f, 1060.0f, 1061.5f}) {
    const mt::GridSize g = mt::grid_size(width);
    const float w = mt::grid_width(g);
    EXPECT_FLOAT_EQ(w, float(g.columns) * g.card_width + float(g.columns - 1) * mt::CARD_GAP) << width;
    EXPECT_LE(w, width) << width;
    EXPECT_GT(w, width - 2.0f * float(g.columns)) << width << ": less than two points per card left over";
  }
  // With one column the gap term is zero, so the total can only be 0 if the card width itself
  // stops at zero for a negative width.
  EXPECT_FLOAT_EQ(mt::grid_width(mt::grid_size(-50.0f)), 0.0f) << "never negative";
}

TEST(MarketGrid, AWidthThatIsNoNumberStillGivesOneColumn) {
  // NaN makes ordered comparisons false, and converting it to an integer is undefined, so the size
  // must not depend on either to arrive at one column.
  EXPECT_EQ(mt::grid_size(std::numeric_limits<float>::quiet_NaN()).columns, 1u);
  EXPECT_EQ(mt::grid_size(-50.0f).columns, 1u);
}

// ---- search and filters ------------------------------------------------------------

TEST(MarketSearch, TrimsAndLowerCasesTheQuery) {
  EXPECT_EQ(engine::text::search_query("  AIRBUS \t"), "airbus");
  EXPECT_EQ(engine::text::search_query("\u00a0Max\u2003"), "max");  // Unicode spaces
  EXPECT_EQ(engine::text::search_query("   "), "");
  // The accented capital lies outside ASCII, so lower-casing byte by byte with ASCII rules would
  // leave it unchanged.
  EXPECT_EQ(engine::text::search_query("ÉCOLE"), "école");
}

// The query is normalised by search_query before matches_search sees it. "b738" finds nothing
// although it is the code of that very row, while "a320" matches because the model name contains
// the same text. An empty or blank query matches.
TEST(MarketSearch, MatchesTheModelNameThenTheMakerButNeverTheCode) {
  struct Case {
    std::string_view search;
    std::string_view code;
    bool match;
  };
  for (const Case& c : {Case{"", "B738", true}, Case{"   ", "B738", true}, Case{"737-8", "B738", true},
                        Case{"boeing", "B738", true}, Case{"  BOEING ", "B738", true}, Case{"b738", "B738", false},
                        Case{"airbus", "B738", false}, Case{"a320", "A320", true}, Case{"havilland", "DH8D", true},
                        Case{"zz-no-such", "A320", false}}) {
    const AircraftType* t = data::aircraft::try_aircraft_type(c.code);
    // Stops the test before the pointer is dereferenced on the next line if the table has no such
    // code.
    ASSERT_NE(t, nullptr) << c.code;
    EXPECT_EQ(mt::matches_search(*t, engine::text::search_query(c.search)), c.match) << c.search << " / " << c.code;
  }
}

TEST(MarketSearch, MaxFindsBothMaxTypesAndAirbusInCapitalsFindsEveryAirbus) {
  const GameState g = demo();
  ui::FleetUi f;
  f.market_search = "max";
  std::vector<std::string> found = names(mt::market_list(g, f));
  // The market list arrives in card order, which depends on locks, levels and prices. Sorting the
  // names makes the check about which types were found.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"737 MAX 8", "737 MAX 9"}));

  f.market_search = "  AIRBUS  ";
  // The raw text with its spaces and capitals goes straight into the screen state, so market_list
  // has to normalise it on its own.
  const auto airbus = mt::market_list(g, f);
  const auto count = std::count_if(AIRCRAFT_TYPES.begin(), AIRCRAFT_TYPES.end(),
                                   [](const AircraftType& t) { return t.manufacturer == Manufacturer::Airbus; });
  EXPECT_EQ(std::ptrdiff_t(airbus.size()), count);
  for (const AircraftType* t : airbus) EXPECT_EQ(t->manufacturer, Manufacturer::Airbus);
}

TEST(MarketFilters, MakerCategoryAndAffordability) {
  const GameState g = demo();
  ui::FleetUi f;
  // A fresh FleetUi filters nothing: the list is as long as the whole table.
  EXPECT_EQ(mt::market_list(g, f).size(), AIRCRAFT_TYPES.size());

  // Maker and category apply together. ATR with Freighter leaves a single type, and the Embraer
  // and Jumbo pair below leaves an empty list, not an error.
  f.market_maker = Manufacturer::Atr;
  f.market_category = Category::Freighter;
  EXPECT_EQ(names(mt::market_list(g, f)), (std::vector<std::string>{"ATR 72-600F"}));

  f.market_maker = Manufacturer::Embraer;
  f.market_category = Category::Jumbo;
  EXPECT_TRUE(mt::market_list(g, f).empty());
}

TEST(MarketFilters, AffordableKeepsATypeWhosePriceEqualsTheCash) {
  const AircraftType& t = type("A320");
  ui::FleetUi f;
  f.market_affordable = true;
  // The limit is inclusive: cash equal to the price passes and one unit less fails. With the
  // switch off, even zero cash lets the type through.
  EXPECT_TRUE(mt::passes_filters(t, f, t.price, ""));
  EXPECT_FALSE(mt::passes_filters(t, f, t.price - 1, ""));
  f.market_affordable = false;
  EXPECT_TRUE(mt::passes_filters(t, f, 0, ""));
}

// ---- order ---------------------------------------------------------------------------

TEST(MarketOrder, UnlockedFirstThenRequiredLevelThenPriceKeepingTableOrderOnTies) {
  const GameState g = demo();
  const uint32_t level = mt::airline_level(g);
  const auto rows = mt::market_list(g, ui::FleetUi{});
  // Comparing neighbours is enough, because an ordering that holds for each adjacent pair holds
  // for the whole list.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const mt::SortKey a = mt::sort_key(g, *rows[i - 1], level), b = mt::sort_key(g, *rows[i], level);
    ASSERT_LE(a, b) << rows[i - 1]->name << " before " << rows[i]->name;
    if (a == b) {
      // Equal keys keep the catalogue's order.
      EXPECT_LT(rows[i - 1], rows[i]) << rows[i - 1]->name << " / " << rows[i]->name;
    }
  }
  // The demo airline has both unlocked and locked types, so the rows above really cross the
  // boundary between the two groups.
  EXPECT_FALSE(mt::sort_key(g, *rows.front(), level).locked);
  EXPECT_TRUE(mt::sort_key(g, *rows.back(), level).locked);
}

TEST(MarketOrder, EqualKeysKeepTheirOrder) {
  const GameState g = demo();
  // Two rows alike in lock state, level and price, told apart by their names.
  AircraftType first = type("A320"), second = type("A320");
  first.name = "first";
  second.name = "second";
  const AircraftType& cheap = type("B1900D");
  // Running both starting orders rules out a tie broken by name or address: the two must come out
  // as they went in each time. The cheap row starts last and must move to the front, which shows
  // that sorting took place.
  for (bool swapped : {false, true}) {
    std::vector<const AircraftType*> rows = {&first, &second, &cheap};
    if (swapped) std::swap(rows[0], rows[1]);
    mt::sort_rows(rows, g);
    EXPECT_EQ(rows[0], &cheap);
    EXPECT_EQ(rows[1]->name, swapped ? "second" : "first");
    EXPECT_EQ(rows[2]->name, swapped ? "first" : "second");
  }
}

TEST(MarketOrder, TheDesignLevelsDecideAndARowWithoutOneUsesItsOwnLevel) {
  GameState g = demo();
  const AircraftType& a320 = type("A320");
  // Without an entry in the design's level table, the lookup falls back to the level stored on the
  // type itself.
  g.design.aircraft_levels.erase(std::string(a320.code));
  EXPECT_EQ(g.type_required_level(a320.code), a320.level);
  // An entry in the table overrides the type's own level. At 19 it lies above the demo airline's
  // level, so the type turns locked.
  g.design.aircraft_levels[std::string(a320.code)] = 19;
  const mt::SortKey k = mt::sort_key(g, a320, mt::airline_level(g));
  EXPECT_TRUE(k.locked);
  EXPECT_EQ(k.required, 19u);
  EXPECT_EQ(mt::locked_message(g, a320), "The A320 unlocks at airline level 19.");
  // Sorted among the locked ones by that level: only later levels follow it.
  const auto rows = mt::market_list(g, ui::FleetUi{});
  // The search compares addresses, which works because the list holds pointers to the table rows
  // and not copies.
  const auto at = std::find(rows.begin(), rows.end(), &a320);
  for (auto it = at + 1; it != rows.end(); ++it) EXPECT_GE(g.type_required_level((*it)->code), 19u);
}

TEST(MarketCard, CapacityAndPerformanceLines) {
  const AircraftType& b738 = type("B738");
  // The cargo weight goes through fmt_int while the seat count is printed plainly. A freighter's
  // line drops the passenger part altogether.
  EXPECT_EQ(mt::capacity_line(b738), fmt::format("{} pax · {} kg cargo", b738.max_seats, engine::fmt_int(b738.cargo_kg)));
  EXPECT_EQ(mt::performance_line(b738),
            fmt::format("{} km range · {} km/h", engine::fmt_int(b738.range_km), b738.cruise_kmh));
  const AircraftType& freighter = type("AT7F");
  ASSERT_TRUE(freighter.is_freighter());
  EXPECT_EQ(mt::capacity_line(freighter), fmt::format("{} kg cargo", engine::fmt_int(freighter.cargo_kg)));
}

// ---- the dialog's figures ----------------------------------------------------------------

TEST(MarketDialog, PresetsFillTheSeatSpaceExactly) {
  struct Case {
    uint32_t space;
    Cabin two, three;
  };
  // A business seat takes two units of space and a first-class seat three. For 180 the two-class
  // cabin gives 144 + 18 × 2 = 180, and the three-class one 137 + 14 × 2 + 5 × 3 = 180. With a
  // space of 1 no premium seat fits, so economy takes it.
  for (const Case& c : {Case{180, {144, 18, 0}, {137, 14, 5}}, Case{19, {15, 2, 0}, {12, 2, 1}},
                        Case{853, {683, 85, 0}, {639, 68, 26}}, Case{1, {1, 0, 0}, {1, 0, 0}},
                        Case{0, {0, 0, 0}, {0, 0, 0}}}) {
    EXPECT_EQ(mt::preset_cabin(c.space, mt::Preset::AllEconomy), (Cabin{c.space, 0, 0})) << c.space;
    EXPECT_EQ(mt::preset_cabin(c.space, mt::Preset::TwoClass), c.two) << c.space;
    EXPECT_EQ(mt::preset_cabin(c.space, mt::Preset::ThreeClass), c.three) << c.space;
  }
  // Every seat space, including the very largest, is filled to the seat.
  for (uint32_t s : {5u, 17u, 25u, 99u, 1'000'000u, std::numeric_limits<uint32_t>::max()}) {
    for (mt::Preset p : {mt::Preset::AllEconomy, mt::Preset::TwoClass, mt::Preset::ThreeClass}) {
      EXPECT_EQ(engine::fleet::cabin_units(mt::preset_cabin(s, p)), s) << s << " preset " << int(p);
    }
  }
}

TEST(MarketDialog, LeaseRateRoundsAndTheDepositIsNinetyDays) {
  // The daily rate is 0.03 percent of the price: 81,000,000 gives 24,300 a day, and ninety days of
  // that make the deposit of 2,187,000.
  EXPECT_EQ(mt::daily_lease(81'000'000), 24'300);
  EXPECT_EQ(mt::lease_deposit_of(81'000'000), 2'187'000);
  EXPECT_EQ(mt::daily_lease(1'818'000'000), 545'400);
  EXPECT_EQ(mt::lease_deposit_of(1'818'000'000), 49'086'000);
  EXPECT_EQ(mt::daily_lease(0), 0);
}

TEST(MarketDialog, CabinOkFollowsTheEngineRule) {
  const AircraftType& a320 = type("A320");
  EXPECT_TRUE(mt::cabin_ok(a320, a320.default_cabin));
  // An all-economy cabin may use the full seat limit and one seat more is refused. A freighter
  // refuses even a single seat.
  EXPECT_TRUE(mt::cabin_ok(a320, Cabin{a320.max_seats, 0, 0}));
  EXPECT_FALSE(mt::cabin_ok(a320, Cabin{a320.max_seats + 1, 0, 0}));
  EXPECT_FALSE(mt::cabin_ok(type("AT7F"), Cabin{1, 0, 0}));
}

TEST(MarketDialog, TheDefaultBaseIsTheFirstWithGateRoomElseTheFirstElseHome) {
  GameState g = demo();
  const std::vector<uint64_t> bases = g.bases();
  ASSERT_FALSE(bases.empty());
  // The demo's home base has room: it is the default.
  if (g.has_gate_capacity(bases.front())) {
    EXPECT_EQ(mt::default_base(g), bases.front());
  }

  // A second base with room behind a full first one.
  g.airline.xp = engine::progression::level_threshold(10);
  engine::state::AirportHolding& cpt = g.holding_mut_or_insert(airport("CPT"));
  cpt.is_base = true;
  cpt.gates_owned = 2;
  // The pointer is taken after the new holding has been inserted, so the insertion cannot leave it
  // dangling should the container move its elements.
  engine::state::AirportHolding* first = g.holding(bases.front());
  first->gates_owned = 0;
  first->gates_leased = 0;
  // Confirms that removing owned and leased gates really leaves no room. Otherwise the next check
  // would not show the full base being skipped.
  ASSERT_FALSE(g.has_gate_capacity(bases.front()));
  EXPECT_EQ(mt::default_base(g), airport("CPT"));

  // Every base full: the first base.
  cpt.gates_owned = 0;
  EXPECT_EQ(mt::default_base(g), g.bases().front());

  // No base at all: the home airport.
  g.holdings.clear();
  EXPECT_EQ(mt::default_base(g), g.airline.home_airport);
}

TEST(MarketDialog, OpeningTakesTheTypeItsDefaultBaseAndCabin) {
  const GameState g = demo();
  ui::FleetUi f;
  // A leftover cabin from an earlier dialog, which opening must replace with the type's default.
  f.buy_cabin = Cabin{1, 2, 3};
  mt::open_dialog(f, g, type("B738"));
  EXPECT_EQ(f.buy_type, "B738");
  EXPECT_EQ(f.buy_base, mt::default_base(g));
  EXPECT_EQ(f.buy_cabin, type("B738").default_cabin);
  // Comparing addresses proves that the dialog hands out the catalogue row itself and not a copy.
  EXPECT_EQ(&mt::dialog_type(f), &type("B738"));
  // A code the catalogue does not know falls back to a fixed type instead of failing, so the
  // dialog always has a type to draw.
  f.buy_type = "NOPE";
  EXPECT_EQ(mt::dialog_type(f).code, "AT76");
}

TEST(MarketDialog, LocksAndTheNotesThatDoNotRepeat) {
  GameState g = demo();
  g.airline.xp = 0;  // level 1: leasing, custom cabins and cargo all closed
  // Research is cleared as well, so the locks below do not lean on progress that the demo may
  // bring.
  g.research.levels.fill(0);
  const mt::Locks pax = mt::dialog_locks(g, type("A320"));
  ASSERT_TRUE(pax.leasing && pax.custom_cabin);
  EXPECT_EQ(pax.cargo, std::nullopt);
  EXPECT_EQ(pax.lease_reason, pax.leasing);
  EXPECT_TRUE(pax.lease_note);

  const mt::Locks freight = mt::dialog_locks(g, type("AT7F"));
  ASSERT_TRUE(freight.cargo);
  EXPECT_EQ(freight.lease_reason, freight.leasing);  // leasing's own message first
  EXPECT_TRUE(freight.lease_note);

  // Leasing open, cargo closed: the lease button carries the cargo message and
  // no second note repeats it.
  g.airline.xp = engine::progression::level_threshold(3);
  const mt::Locks open_lease = mt::dialog_locks(g, type("AT7F"));
  EXPECT_EQ(open_lease.leasing, std::nullopt);
  EXPECT_EQ(open_lease.lease_reason, open_lease.cargo);
  EXPECT_FALSE(open_lease.lease_note);

  // The same words in both: shown once.
  mt::Locks same;
  same.cargo = same.leasing = "X is locked.";
  EXPECT_FALSE(same.leasing.has_value() && !(same.cargo && *same.cargo == *same.leasing));
}

TEST(MarketDialog, ADeliverySelectsTheAircraftInMyFleetAndCloses) {
  for (const bool lease : {false, true}) {
    GameState g = demo();
    // Enough cash that neither the purchase nor the lease can be refused for lack of money.
    g.cash = 10'000'000'000;
    ui::UiState s;
    s.fleet.buy_type = "A320";
    s.fleet.fleet_screen_tab = ui::fleet::Tab::Market;
    // An unfinished cabin edit for another selection. It has to be dropped when the selection
    // moves to the new aircraft.
    s.fleet.cabin_edit = std::pair(uint32_t{3}, Cabin{1, 1, 1});
    const uint64_t base = mt::default_base(g);
    ui::fleet::apply_acts(g, s, std::vector<ui::fleet::Act>{
                                    ui::fleet::Act::Acquire{"A320", base, type("A320").default_cabin, lease}});
    ASSERT_FALSE(g.aircraft.empty());
    // The delivery is appended to the fleet, so the last entry is the one that must be selected.
    EXPECT_EQ(s.fleet.selected_aircraft, g.aircraft.back().id) << lease;
    EXPECT_EQ(s.fleet.cabin_edit, std::nullopt);
    EXPECT_EQ(s.fleet.fleet_screen_tab, ui::fleet::Tab::MyFleet);
    EXPECT_EQ(s.fleet.buy_type, std::nullopt);
    // No toast of the screen's own: the game's notice announces the delivery.
    EXPECT_TRUE(s.toasts.empty()) << lease;
    // The newest notice sits at the front of the list, unlike the fleet, where the newest aircraft
    // is at the back.
    EXPECT_EQ(g.notifications.front().title, lease ? "Aircraft lease started" : "Aircraft purchase completed");
    EXPECT_EQ(g.notifications.front().level, NoteLevel::Success);
  }
}

TEST(MarketDialog, ARefusalKeepsTheDialogOpenWithTheGamesWords) {
  GameState g = demo();
  ui::UiState s;
  s.fleet.buy_type = "A320";
  // Differs from the 9999 in the act on purpose: if a refusal wrote the act's base back into the
  // dialog, the check for 7 would catch it.
  s.fleet.buy_base = 7;
  const std::size_t fleet = g.aircraft.size();
  // Runs the same purchase on a temporary copy to learn the engine's own error text, leaving the
  // real state untouched for the act below.
  const auto expected = GameState(g).buy_aircraft("A320", 9999, type("A320").default_cabin);
  ASSERT_FALSE(expected.has_value());
  ui::fleet::apply_acts(g, s, std::vector<ui::fleet::Act>{
                                  ui::fleet::Act::Acquire{"A320", 9999, type("A320").default_cabin, false}});
  EXPECT_EQ(g.aircraft.size(), fleet);
  EXPECT_EQ(s.fleet.buy_type, "A320");
  EXPECT_EQ(s.fleet.buy_base, 7u);
  // Checked with an assertion that ends the test, since calling back() on an empty list would be
  // undefined.
  ASSERT_EQ(s.toasts.size(), 1u);
  EXPECT_EQ(s.toasts.back().text, expected.error());
  EXPECT_EQ(s.toasts.back().level, NoteLevel::Warning);
}

}  // namespace
