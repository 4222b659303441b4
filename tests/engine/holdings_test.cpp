/*
 * Exercises what an airline may hold at airports: gates, slots, facilities and bases, with the
 * costs, limits and messages that go with them. Tests build a GameState of their own, mostly with
 * the fixture's airline(), adjust holdings, cash or flights directly, call the operation and read
 * back the holding, cash, ledger and notices. Refused operations go through one table that also
 * compares the state before and after. Airports are row numbers found by code with row(); 198 is
 * used as a row that does not exist. The last tests count the slots that schedules take per day.
 */
#include "engine/holdings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/design.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "network_fixture.hpp"

using namespace engine::state;
using network_fixture::add_aircraft;
using network_fixture::airline;
using network_fixture::leave_cash;
using network_fixture::row;
using network_fixture::same_state;

namespace {

using Op = std::function<std::expected<void, std::string>(GameState&)>;
using Prepare = std::function<void(GameState&)>;
using Expect = std::function<std::string(const GameState&)>;

// Wraps a fixed message as an Expect, so a table can mix it with messages worked out from the
// state. The lambda owns the string and ignores the state.
Expect says(std::string text) {
  return [text = std::move(text)](const GameState&) { return text; };
}

// One operation that must be refused. setup may be empty and is then skipped; op runs on the
// prepared state, and expected is called afterwards with that same state to give the message.
struct RefusalCase {
  std::string name;
  uint32_t level;
  Prepare setup;
  Op op;
  Expect expected;
};

// Takes as owned gates all that are still open, so available_gates drops to 0. At an airport
// without a holding this creates one but does not make it a base, which lets the establish_base
// cases get past the check for an existing base.
void fill_gates(GameState& g, std::string_view iata) {
  AirportHolding& h = g.holding_mut_or_insert(row(iata));
  h.gates_owned += g.available_gates(row(iata));
}

// A base at JNB with one owned and one leased gate, and n aircraft based there.
Prepare leased_base_with(int n) {
  // The JNB holding must already exist, as the pointer is not tested. Both gate counts are
  // overwritten, so releasing the lease leaves one gate whatever was there before.
  return [n](GameState& g) {
    AirportHolding& h = *g.holding(row("JNB"));
    h.gates_owned = 1;
    h.gates_leased = 1;
    for (int i = 0; i < n; ++i) add_aircraft(g, "AT76", "JNB", "ZS-A" + std::to_string(i));
  };
}

// An aircraft based at CPT on a ferry to JNB with the given status.
void ferry_to_jnb(GameState& g, FlightStatus status) {
  // Being based at CPT, this aircraft can count against JNB's gates only through the flight added
  // below, so the status alone decides whether it does.
  uint32_t id = add_aircraft(g, "AT76", "CPT", "ZS-FER");
  Flight f;
  f.id = g.next_id++;
  f.aircraft_id = id;
  f.ferry = true;
  f.origin = row("CPT");
  f.dest = row("JNB");
  f.status = status;
  g.flights.push_back(f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Open capacity
// ---------------------------------------------------------------------------

TEST(HoldingsCapacity, OpenShareOfGatesAndSlots) {
  struct Case {
    std::string_view iata;
    uint32_t gates, slots;
  };
  GameState g = airline(1, 0);
  g.holdings.clear();
  for (Case c : {Case{"JNB", 13, 99}, Case{"UTN", 2, 25}}) {
    EXPECT_EQ(g.available_gates(row(c.iata)), c.gates) << c.iata;
    EXPECT_EQ(g.available_slots(row(c.iata)), c.slots) << c.iata;
  }
  EXPECT_EQ(g.available_gates(198), 0u);
  EXPECT_EQ(g.available_slots(198), 0u);
}

TEST(HoldingsCapacity, HoldingIsSubtractedAfterTheFloorAndNeverGoesNegative) {
  GameState g = airline(1, 0);  // JNB: 2 owned gates, 20 slots
  // Owned and leased gates count alike: 2 + 3 = 5 are taken from 13, leaving 8, and 20 slots from
  // 99, leaving 79.
  g.holding(row("JNB"))->gates_leased = 3;
  EXPECT_EQ(g.available_gates(row("JNB")), 13u - 5u);
  EXPECT_EQ(g.available_slots(row("JNB")), 99u - 20u);
  // Now more is held than the airport offers, 43 gates against 13. The counts are unsigned, so a
  // plain subtraction would wrap to a huge number; 0 is required.
  g.holding(row("JNB"))->slots = 500;
  g.holding(row("JNB"))->gates_owned = 40;
  EXPECT_EQ(g.available_slots(row("JNB")), 0u);
  EXPECT_EQ(g.available_gates(row("JNB")), 0u);
}

TEST(HoldingsCapacity, BaseLimitByLevel) {
  struct Case {
    uint64_t xp;
    uint32_t max, next;
  };
  using engine::progression::level_threshold;
  // The figures follow 1 + level / 3 in whole numbers, with the next base at the next multiple of
  // 3: level 5 gives 2 and 6, level 20 gives 7 and 21. One point below the threshold of level 3
  // still counts as level 2. The largest possible xp gives the same as level 20.
  std::vector<Case> cases = {
      {0, 1, 3},
      {level_threshold(3) - 1, 1, 3},
      {level_threshold(3), 2, 6},
      {level_threshold(5), 2, 6},
      {level_threshold(6), 3, 9},
      {level_threshold(9), 4, 12},
      {level_threshold(12), 5, 15},
      {level_threshold(15), 6, 18},
      {level_threshold(18), 7, 21},
      {level_threshold(20), 7, 21},
      {UINT64_MAX, 7, 21},
  };
  GameState g;
  for (const Case& c : cases) {
    g.airline.xp = c.xp;
    EXPECT_EQ(g.max_bases(), c.max) << c.xp;
    EXPECT_EQ(g.next_base_level(), c.next) << c.xp;
  }
  // The table above is built from level_threshold and would move along with it, so two of its
  // values are pinned as numbers.
  EXPECT_EQ(engine::progression::level_threshold(3), 2828u);
  EXPECT_EQ(engine::progression::level_threshold(18), 595789u);
}

// ---------------------------------------------------------------------------
// Facility cost and handling capacity
// ---------------------------------------------------------------------------

TEST(HoldingsFigures, FacilityCost) {
  struct Case {
    std::string name;
    std::string_view iata;
    uint8_t facility;
    uint8_t level;     // level already built (a base is made when > 0)
    uint8_t research;  // Facilities research level
    int64_t cost;
  };
  // The price grows with the airport's size and with the level to be built: size 4 and level 1
  // give 4/3 x 1 x 4,000,000 = 5,333,333 for a terminal, in whole rand.
  std::vector<Case> cases = {
      {"first terminal, size 4", "CPT", 1, 0, 0, 5'333'333},
      {"third hangar, size 5, research 2", "JNB", 2, 2, 2, 17'500'000},
      {"first lounge, size 5", "JNB", 0, 0, 0, 3'333'333},
      {"second cargo terminal, size 1, research 3", "UTN", 3, 1, 3, 1'100'000},
      {"top level costs nothing", "JNB", 3, 3, 0, 0},
  };
  for (const Case& c : cases) {
    GameState g = airline(1, 0);
    g.research.levels[static_cast<std::size_t>(ResearchArea::Facilities)] = c.research;
    // Level 0 is left unset, so the CPT case has no holding at all and is priced as a first level.
    if (c.level > 0) {
      AirportHolding& h = g.holding_mut_or_insert(row(c.iata));
      uint8_t* levels[] = {&h.lounge, &h.terminal, &h.hangar, &h.cargo_terminal};
      *levels[c.facility] = c.level;
    }
    EXPECT_EQ(g.facility_cost(row(c.iata), c.facility), c.cost) << c.name;
  }
  GameState g = airline(1, 0);
  // An unknown airport or facility gives 0, just like one at the top level, so a cost of 0 must
  // not be read as free.
  EXPECT_EQ(g.facility_cost(198, 0), 0);
  EXPECT_EQ(g.facility_cost(row("JNB"), 4), 0);
}

TEST(HoldingsFigures, HandlingCapacity) {
  GameState g = airline(1, 0);
  EXPECT_EQ(g.handling_capacity(row("CPT")), 2'500u);  // no holding
  EXPECT_EQ(g.handling_capacity(row("JNB")), 2'500u);  // terminal 0
  // Terminal 3 with research 3 gives JNB 16,000, four times the 4,000 that CPT gets from research
  // alone; research thus helps even where nothing is held.
  g.holding(row("JNB"))->terminal = 3;
  g.research.levels[static_cast<std::size_t>(ResearchArea::Facilities)] = 3;
  EXPECT_EQ(g.handling_capacity(row("JNB")), 16'000u);
  EXPECT_EQ(g.handling_capacity(row("CPT")), 4'000u);
}

TEST(HoldingsFigures, HandledTodayCountsOnlyTodaysPassengers) {
  GameState g = airline(1, 0);
  const uint64_t jnb = row("JNB");
  const uint32_t today = uint32_t(g.minute / 1440);
  EXPECT_EQ(g.handled_today(row("CPT")), 0u);  // no holding
  AirportHolding& h = *g.holding(jnb);
  // The passenger count is valid only for the day stored beside it. Nothing here clears it at
  // midnight: once minute moves on by 1440, the day number no longer matches and the old 3,100
  // must read as 0.
  h.handled_day = today;
  h.handled_pax = 3'100;
  EXPECT_EQ(g.handled_today(jnb), 3'100u);
  g.minute += 1440;  // the count belongs to yesterday now
  EXPECT_EQ(g.handled_today(jnb), 0u);
}

TEST(HoldingsFigures, FacilityLevelsByIndex) {
  AirportHolding h;
  h.lounge = 1;
  h.terminal = 2;
  h.hangar = 3;
  h.cargo_terminal = 0;
  const uint8_t want[] = {1, 2, 3, 0, 0, 0};
  for (uint8_t f = 0; f < 6; ++f) EXPECT_EQ(engine::network::facility_level(h, f), want[f]) << int(f);
}

// ---------------------------------------------------------------------------
// Refusals: the message, and nothing changed
// ---------------------------------------------------------------------------

TEST(HoldingsRefusals, MessageAndNoChange) {
  const uint64_t JNB = row("JNB"), CPT = row("CPT"), LHR = row("LHR");
  // Where several things are wrong at once, the message shows which check comes first: with
  // neither gates nor cash the gates are named, and zero slots are refused before row 198 is. The
  // cash cases leave one rand less than the price, so 24,999,999 fails against 25,000,000. In the
  // release cases two gates would become one, which holds two aircraft, so a third one, even on
  // its way, blocks it.
  std::vector<RefusalCase> cases = {
      // establish_base
      {"base: unknown row", 3, {}, [](GameState& g) { return g.establish_base(198); }, says("Unknown airport.")},
      {"base: already a base", 3, {}, [=](GameState& g) { return g.establish_base(JNB); },
       says("JNB is already one of your bases.")},
      {"base: abroad and locked", 3, {}, [=](GameState& g) { return g.establish_base(LHR); },
       [=](const GameState& g) { return g.airport_open(LHR).error(); }},
      {"base: limit of the level", 2, {}, [=](GameState& g) { return g.establish_base(CPT); },
       says("You already have the maximum number of bases (1) for airline level 2.")},
      {"base: no free gate even with cash", 3, [](GameState& g) { fill_gates(g, "CPT"); },
       [=](GameState& g) { return g.establish_base(CPT); }, says("No gates are available at CPT.")},
      {"base: gates before cash", 3, [](GameState& g) { fill_gates(g, "CPT"); leave_cash(g, 0); },
       [=](GameState& g) { return g.establish_base(CPT); }, says("No gates are available at CPT.")},
      {"base: cash", 3, [](GameState& g) { leave_cash(g, 24'999'999); },
       [=](GameState& g) { return g.establish_base(CPT); },
       says("Not enough cash: a base at CPT costs R 25,000,000.")},
      // buy_gate
      {"buy gate: unknown row", 1, {}, [](GameState& g) { return g.buy_gate(198); }, says("Unknown airport.")},
      {"buy gate: not a base", 1, [](GameState& g) { g.holding_mut_or_insert(row("CPT")).slots = 2; },
       [=](GameState& g) { return g.buy_gate(CPT); }, says("CPT is not one of your bases.")},
      {"buy gate: no free gate", 1, [](GameState& g) { fill_gates(g, "JNB"); },
       [=](GameState& g) { return g.buy_gate(JNB); }, says("No gates are available at JNB.")},
      {"buy gate: cash", 1, [](GameState& g) { leave_cash(g, 17'999'999); },
       [=](GameState& g) { return g.buy_gate(JNB); }, says("Not enough cash: a gate at JNB costs R 18,000,000.")},
      // lease_gate
      {"lease gate: unknown row", 1, {}, [](GameState& g) { return g.lease_gate(198); }, says("Unknown airport.")},
      {"lease gate: not a base", 1, {}, [=](GameState& g) { return g.lease_gate(CPT); },
       says("CPT is not one of your bases.")},
      {"lease gate: no free gate", 1, [](GameState& g) { fill_gates(g, "JNB"); },
       [=](GameState& g) { return g.lease_gate(JNB); }, says("No gates are available at JNB.")},
      // release_gate
      {"release: unknown row", 1, {}, [](GameState& g) { return g.release_gate(198); }, says("Unknown airport.")},
      {"release: not a base", 1, {}, [=](GameState& g) { return g.release_gate(CPT); },
       says("CPT is not one of your bases.")},
      {"release: nothing leased", 1, {}, [=](GameState& g) { return g.release_gate(JNB); },
       says("You do not lease any gate at JNB.")},
      {"release: three aircraft on two gates", 1, leased_base_with(3),
       [=](GameState& g) { return g.release_gate(JNB); },
       says("Too many aircraft are based at JNB: move some elsewhere before releasing a gate.")},
      {"release: a ferry on its way counts", 1,
       [](GameState& g) { leased_base_with(2)(g); ferry_to_jnb(g, FlightStatus::InFlight); },
       [=](GameState& g) { return g.release_gate(JNB); },
       says("Too many aircraft are based at JNB: move some elsewhere before releasing a gate.")},
      // buy_slots
      {"slots: locked feature", 1, {}, [=](GameState& g) { return g.buy_slots(CPT, 1); },
       [](const GameState& g) { return g.require(engine::design::Feature::BuySlots).error(); }},
      {"slots: zero before the airport", 3, {}, [](GameState& g) { return g.buy_slots(198, 0); },
       says("Choose how many slots to buy.")},
      {"slots: unknown row", 3, {}, [](GameState& g) { return g.buy_slots(198, 1); }, says("Unknown airport.")},
      {"slots: more than free", 3,
       [](GameState& g) { g.holding_mut_or_insert(row("CPT")).slots = g.available_slots(row("CPT")) - 4; },
       [=](GameState& g) { return g.buy_slots(CPT, 5); }, says("Only 4 slots are available at CPT.")},
      {"slots: cash", 3, [](GameState& g) { leave_cash(g, 1'299'999); },
       [=](GameState& g) { return g.buy_slots(CPT, 2); },
       says("Not enough cash: 2 slots at CPT cost R 1,300,000.")},
      // upgrade_facility
      {"facility: unknown row", 1, {}, [](GameState& g) { return g.upgrade_facility(198, 0); },
       says("Unknown airport.")},
      {"facility: not a base", 1, {}, [=](GameState& g) { return g.upgrade_facility(CPT, 0); },
       says("CPT is not one of your bases.")},
      {"facility: unknown index", 1, {}, [=](GameState& g) { return g.upgrade_facility(JNB, 4); },
       says("Unknown facility.")},
      {"facility: at the top", 1, [](GameState& g) { g.holding(row("JNB"))->cargo_terminal = 3; },
       [=](GameState& g) { return g.upgrade_facility(JNB, 3); },
       says("The cargo terminal at JNB is already at the maximum level.")},
      {"facility: cash", 1, [](GameState& g) { leave_cash(g, 3'333'332); },
       [=](GameState& g) { return g.upgrade_facility(JNB, 0); },
       says("Not enough cash: the upgrade costs R 3,333,333.")},
  };
  for (const RefusalCase& c : cases) {
    GameState g = airline(c.level);
    if (c.setup) c.setup(g);
    // Copied after the setup, so that only changes made by the refused operation can differ.
    const GameState before = g;
    auto result = c.op(g);
    ASSERT_FALSE(result.has_value()) << c.name;
    // expected reads the state after the call, which gives the right text only because a refusal
    // changes nothing, as the next line checks. The cases that take their text from airport_open
    // or require need those to refuse in this state, since error() may not be called on a success.
    EXPECT_EQ(result.error(), c.expected(g)) << c.name;
    EXPECT_TRUE(same_state(before, g)) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Operations that succeed
// ---------------------------------------------------------------------------

TEST(HoldingsEstablishBase, AddsToSlotsAlreadyHeldAndPays) {
  GameState g = airline(3);
  g.holding_mut_or_insert(row("CPT")).slots = 2;  // from a route
  const uint64_t xp = g.airline.xp;
  const int64_t cash = g.cash;

  ASSERT_TRUE(g.establish_base(row("CPT")));

  const AirportHolding& h = *g.holding(row("CPT"));
  EXPECT_TRUE(h.is_base);
  EXPECT_EQ(h.gates_owned, 1u);
  EXPECT_EQ(h.gates_leased, 0u);
  // The 10 slots of a new base are added to the 2 already held, not put in their place.
  EXPECT_EQ(h.slots, 12u);
  EXPECT_EQ(h.investment, 25'000'000);
  EXPECT_EQ(g.cash, cash - 25'000'000);
  // The newest ledger entry is at the back and the newest notice at the front. Money spent is a
  // negative amount.
  const Transaction& t = g.ledger.entries.back();
  EXPECT_EQ(t.category, TxCategory::AirportInvestment);
  EXPECT_EQ(t.amount, -25'000'000);
  EXPECT_EQ(t.description, "Established base at CPT");
  EXPECT_FALSE(t.aircraft.has_value());
  EXPECT_FALSE(t.route.has_value());
  EXPECT_EQ(g.airline.xp, xp + 150);
  EXPECT_EQ(g.notifications.front().title, "Base established");
  EXPECT_EQ(g.notifications.front().text, "Cape Town is now a base with 1 gate and 10 slots.");
  EXPECT_EQ(g.notifications.front().level, NoteLevel::Success);
  EXPECT_EQ(g.notifications.front().category, NoteCategory::Airport);
  EXPECT_EQ(g.bases(), (std::vector<uint64_t>{row("JNB"), row("CPT")}));
}

TEST(HoldingsEstablishBase, NewHoldingAndCashExactlyTheCost) {
  GameState g = airline(3);
  // Cash equal to the price is enough: 3,000,000 at a size 1 airport is paid in full and leaves 0.
  // The refusal table covers the other side, one rand short.
  leave_cash(g, 3'000'000);
  ASSERT_TRUE(g.establish_base(row("UTN")));  // size 1
  EXPECT_EQ(g.cash, 0);
  EXPECT_EQ(g.holding(row("UTN"))->slots, 10u);
  EXPECT_EQ(g.holdings.size(), 2u);
}

TEST(HoldingsGates, BuyLeaseRelease) {
  GameState g = airline(1);
  const uint64_t JNB = row("JNB");
  const int64_t cash = g.cash;
  const std::size_t notes = g.notifications.size();

  ASSERT_TRUE(g.buy_gate(JNB));
  EXPECT_EQ(g.holding(JNB)->gates_owned, 3u);
  EXPECT_EQ(g.holding(JNB)->investment, 18'000'000);
  EXPECT_EQ(g.cash, cash - 18'000'000);
  EXPECT_EQ(g.ledger.entries.back().description, "Gate purchased at JNB");
  EXPECT_EQ(g.ledger.entries.back().category, TxCategory::AirportInvestment);

  // Counted after the purchase, so that neither the lease nor the release may add an entry.
  const std::size_t entries = g.ledger.entries.size();
  ASSERT_TRUE(g.lease_gate(JNB));
  EXPECT_EQ(g.holding(JNB)->gates_leased, 1u);
  EXPECT_EQ(g.ledger.entries.size(), entries);  // paid daily, not now
  EXPECT_EQ(g.cash, cash - 18'000'000);

  ASSERT_TRUE(g.release_gate(JNB));
  EXPECT_EQ(g.holding(JNB)->gates_leased, 0u);
  EXPECT_EQ(g.holding(JNB)->gates_owned, 3u);
  EXPECT_EQ(g.ledger.entries.size(), entries);
  EXPECT_EQ(g.notifications.size(), notes);  // gates raise no notice
}

TEST(HoldingsGates, ReleaseCountsOnlyAircraftThatNeedTheGates) {
  struct Case {
    std::string name;
    int based;
    std::optional<FlightStatus> ferry;  // a CPT aircraft on a ferry to JNB
    bool ok;
  };
  // After the release one owned gate is left, with room for two aircraft. Two based plus a
  // scheduled ferry make 3 and are refused; one based plus a ferry in the air make 2 and fit.
  // Landed and cancelled ferries add nothing, so the two based aircraft still fit.
  std::vector<Case> cases = {
      {"two based aircraft fit on one gate", 2, std::nullopt, true},
      {"three do not", 3, std::nullopt, false},
      {"a landed ferry no longer counts", 2, FlightStatus::Landed, true},
      {"a cancelled ferry does not count", 2, FlightStatus::Cancelled, true},
      {"a scheduled ferry counts", 2, FlightStatus::Scheduled, false},
      {"one aircraft and a ferry fit", 1, FlightStatus::InFlight, true},
  };
  for (const Case& c : cases) {
    GameState g = airline(1);
    leased_base_with(c.based)(g);
    if (c.ferry) ferry_to_jnb(g, *c.ferry);
    EXPECT_EQ(g.release_gate(row("JNB")).has_value(), c.ok) << c.name;
  }
}

TEST(HoldingsGates, FerryOfAnAircraftBasedHereIsNotCountedTwice) {
  GameState g = airline(1);
  leased_base_with(2)(g);
  Flight f;
  f.id = g.next_id++;
  // Two aircraft and the ferry of one of them are still two aircraft; adding up based aircraft and
  // ferries without regard to the id would give 3 and refuse.
  f.aircraft_id = g.aircraft[0].id;  // based at JNB already
  f.ferry = true;
  f.dest = row("JNB");
  g.flights.push_back(f);
  EXPECT_TRUE(g.release_gate(row("JNB")));
}

TEST(HoldingsSlots, BuyAtAnyAirport) {
  GameState g = airline(3);
  const int64_t cash = g.cash;
  // Slots need no base: the purchase creates a plain holding. At 300,000 each, three cost 900,000.
  ASSERT_TRUE(g.buy_slots(row("DUR"), 3));  // size 3, not a base
  const AirportHolding& h = *g.holding(row("DUR"));
  EXPECT_FALSE(h.is_base);
  EXPECT_EQ(h.slots, 3u);
  EXPECT_EQ(h.investment, 900'000);
  EXPECT_EQ(g.cash, cash - 900'000);
  EXPECT_EQ(g.ledger.entries.back().description, "3 slots bought at DUR");
  EXPECT_EQ(g.ledger.entries.back().amount, -900'000);
  ASSERT_TRUE(g.buy_slots(row("DUR"), 1));
  EXPECT_EQ(g.ledger.entries.back().description, "1 slot bought at DUR");

  // All that is free may be bought.
  const uint32_t free = g.available_slots(row("DUR"));
  // Asking for exactly what is free must pass. The number is read beforehand, because it is 0
  // after the purchase.
  ASSERT_TRUE(g.buy_slots(row("DUR"), free));
  EXPECT_EQ(g.available_slots(row("DUR")), 0u);
  EXPECT_EQ(g.holding(row("DUR"))->slots, 3 + 1 + free);
}

TEST(HoldingsFacilities, UpgradeToTheTopThenRefuse) {
  GameState g = airline(1);
  const uint64_t JNB = row("JNB");
  // Set directly and not bought, so investment is still 0 and afterwards equals the price of level
  // 3 alone.
  g.holding(JNB)->terminal = 2;
  const int64_t cost = g.facility_cost(JNB, 1);
  EXPECT_EQ(cost, 20'000'000);  // 5/3 x 3 x 4,000,000
  const int64_t cash = g.cash;

  ASSERT_TRUE(g.upgrade_facility(JNB, 1));
  EXPECT_EQ(g.holding(JNB)->terminal, 3);
  EXPECT_EQ(g.holding(JNB)->investment, cost);
  EXPECT_EQ(g.cash, cash - cost);
  EXPECT_EQ(g.ledger.entries.back().description, "Terminal level 3 at JNB");
  EXPECT_EQ(g.ledger.entries.back().category, TxCategory::AirportInvestment);
  EXPECT_EQ(g.facility_cost(JNB, 1), 0);

  // At the top the cost is 0, which a cash check would let through, so the refusal has to come
  // from the level itself.
  auto again = g.upgrade_facility(JNB, 1);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "The terminal at JNB is already at the maximum level.");
}

TEST(HoldingsFacilities, EachIndexRaisesItsOwnLevel) {
  GameState g = airline(1);
  const uint64_t JNB = row("JNB");
  const std::vector<std::string> names = {"Lounge level 1 at JNB", "Terminal level 1 at JNB",
                                          "Hangar level 1 at JNB", "Cargo terminal level 1 at JNB"};
  for (uint8_t f = 0; f < 4; ++f) {
    ASSERT_TRUE(g.upgrade_facility(JNB, f)) << int(f);
    EXPECT_EQ(g.ledger.entries.back().description, names[f]);
  }
  const AirportHolding& h = *g.holding(JNB);
  EXPECT_EQ(h.lounge + h.terminal + h.hangar + h.cargo_terminal, 4);
  EXPECT_EQ(h.lounge, 1);
  EXPECT_EQ(h.cargo_terminal, 1);
}

// ---------------------------------------------------------------------------
// Slot usage of the schedules
// ---------------------------------------------------------------------------

namespace {

// Builds an entry without adding it; the state is used just for the next id. Without once_at it
// repeats weekly on days, which start at Monday; with it the entry flies once at that absolute
// minute, and callers pass empty days.
ScheduleEntry entry(GameState& g, uint32_t aircraft, uint32_t route, uint32_t dep, std::array<bool, 7> days,
                    std::optional<uint64_t> once_at = std::nullopt) {
  ScheduleEntry e;
  e.id = g.next_id++;
  e.aircraft_id = aircraft;
  e.route_id = route;
  e.dep_minute = dep;
  e.days = days;
  e.once_at = once_at;
  return e;
}

}  // namespace

TEST(HoldingsSlotUsage, RecurringEntriesByWeekday) {
  GameState g = airline(1);
  const uint32_t ac = add_aircraft(g, "AT76", "JNB");
  const uint32_t jnb_cpt = network_fixture::add_route(g, "JNB", "CPT");
  g.route_by_id(jnb_cpt)->distance_km = 1270.0;
  const uint32_t jnb_dur = network_fixture::add_route(g, "JNB", "DUR");
  const uint32_t dep = 1430;  // the return leg is on the next day
  const std::array<bool, 7> mon_wed_sun = {true, false, true, false, false, false, true};
  const std::array<bool, 7> monday = {true, false, false, false, false, false, false};

  g.schedules.push_back(entry(g, ac, jnb_cpt, dep, mon_wed_sun));
  g.schedules.push_back(entry(g, ac, jnb_dur, 600, monday));
  g.schedules.push_back(entry(g, ac, jnb_cpt, 600, {}, 3 * 1440 + 600));  // one-off: not weekly
  g.schedules.push_back(entry(g, 9999, jnb_cpt, 600, monday));             // aircraft gone
  g.schedules.push_back(entry(g, ac, 9998, 600, monday));                  // route gone

  auto offsets = g.rotation_offsets(ac, jnb_cpt, 0);
  ASSERT_TRUE(offsets);
  // offsets->first is the time from the outbound departure to the return one; adding 1430 and
  // dividing by 1440 gives how many days later it falls. The figures for CPT assume 1, so the test
  // stops if the timing changes.
  const uint32_t shift = (offsets->first + dep) / 1440;
  ASSERT_EQ(shift, 1u);

  // An airport's slot is counted for the leg that leaves it. JNB has Monday, Wednesday and Sunday
  // to CPT plus Monday to DUR, so Monday is 2. At CPT the return leaves a day later, giving
  // Tuesday, Thursday and, past the end of the week, Monday.
  EXPECT_EQ(g.slot_usage(row("JNB")), (std::array<uint32_t, 7>{2, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(g.slot_usage(row("CPT")), (std::array<uint32_t, 7>{1, 1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(g.slot_usage(row("DUR")), (std::array<uint32_t, 7>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g.slot_usage(row("UTN")), (std::array<uint32_t, 7>{}));
}

TEST(HoldingsSlotUsage, OneOffEntriesByDay) {
  GameState g = airline(1);
  const uint32_t ac = add_aircraft(g, "AT76", "JNB");
  const uint32_t route = network_fixture::add_route(g, "JNB", "CPT");
  g.route_by_id(route)->distance_km = 1270.0;
  const std::array<bool, 7> every_day = {true, true, true, true, true, true, true};
  // Day 5 at minute 1430, so the flight leaves JNB on day 5 and CPT on day 6.
  g.schedules.push_back(entry(g, ac, route, 1430, {}, 5 * 1440 + 1430));
  g.schedules.push_back(entry(g, ac, route, 600, every_day));  // recurring: not counted here
  g.schedules.push_back(entry(g, 9999, route, 600, {}, 5 * 1440 + 600));  // aircraft gone

  struct Case {
    std::string_view iata;
    uint32_t day;
    uint32_t count;
  };
  // The day is the absolute day number, minute / 1440, not a weekday. If the repeating entry were
  // counted, JNB would show 2 on day 5 and 1 on day 6.
  for (Case c : {Case{"JNB", 5, 1}, Case{"JNB", 6, 0}, Case{"CPT", 5, 0}, Case{"CPT", 6, 1}, Case{"DUR", 5, 0}})
    EXPECT_EQ(g.one_off_usage(row(c.iata), c.day), c.count) << c.iata << " day " << c.day;
}
