// The fleet: cabin rules, acquisition, resale, sale and lease return with the
// purge of the aircraft's schedules and flights, upgrades, cabin refits,
// ferries home, transfers and the hourly sweep.
#include "engine/fleet.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/geo.hpp"
#include "engine/maintenance.hpp"
#include "engine/state.hpp"
#include "fleet_fixture.hpp"

namespace {

using namespace fleet_fixture;
using engine::design::Feature;
using engine::state::Cabin;
using engine::state::Leased;
using engine::state::MaintJob;
using engine::state::MaintKind;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::Owned;
using engine::state::TxCategory;
using engine::state::UpgradeKind;

// Amounts are whole rand. The two list prices must agree with the aircraft data, because many
// literals further down derive from them: 0.03% of AT76_PRICE is the daily lease of 143,100, and
// 2.5% of A320_PRICE is the winglet price of 45,450,000. A change of price in the data means
// recomputing those literals too.
constexpr int64_t A320_PRICE = 1'818'000'000;
constexpr int64_t AT76_PRICE = 477'000'000;
// Enough for several purchases in one case: after one A320 there is still 18,182,000,000 left.
// Cases about missing money therefore have to lower the cash themselves with leave_cash.
constexpr int64_t PLENTY = 20'000'000'000;

// The message of a result, or none on success.
template <typename T>
std::optional<std::string> error_of(const std::expected<T, std::string>& r) {
  // Turns success into an empty optional, so that success and refusal can be compared with one
  // EXPECT_EQ. The value of a successful result is dropped; tests that need the new id or the
  // price keep the result itself.
  return r ? std::nullopt : std::optional<std::string>(r.error());
}

// One case of an operation that may refuse: set up, run, expect the message
// (and no change) or success.
struct OpCase {
  // Goes into the trace, so that a failing row of a table can be found by name.
  std::string name;
  // Runs before the state is copied, so whatever it changes belongs to the starting position and
  // does not count as a change made by the refused operation.
  std::function<void(GameState&)> setup;
  std::function<std::optional<std::string>(GameState&)> run;
  // An empty message means the operation must succeed. Such a case checks nothing else about the
  // state afterwards, so effects need a test of their own.
  std::optional<std::string> message;
};

// Runs each case on a fresh game from `make`.
void run_cases(const std::function<GameState()>& make, const std::vector<OpCase>& cases) {
  // A new game for each case keeps them independent: cash spent or aircraft added by one case
  // cannot change the outcome of the next. It also makes ids predictable, which is why cases can
  // refer to aircraft 1 directly.
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = make();
    c.setup(g);
    // The copy has to be taken after setup and before run. Taken earlier, the setup's own changes
    // would look like side effects of the refusal; taken later, real side effects would go unseen.
    const GameState before = g;
    const std::optional<std::string> got = c.run(g);
    if (c.message) {
      EXPECT_EQ(got, c.message);
      // Comparing the message alone would miss an operation that pays, adds a flight or uses up an
      // id first and refuses afterwards. Checks therefore have to come before the first change to
      // the game.
      EXPECT_TRUE(same_state(before, g)) << "a refusal changed the game";
    } else {
      EXPECT_EQ(got, std::nullopt);
    }
  }
}

// The starting level of 1 does not last: open_everything overwrites the experience with that of
// the top level and sets the research levels to 5. What remains of airline() is the base at JNB
// with two gates, room for four aircraft, and the cash.
GameState open_airline(int64_t cash = PLENTY) {
  GameState g = airline(1, cash);
  open_everything(g);
  return g;
}

// ---------------------------------------------------------------------------
// Cabin rules
// ---------------------------------------------------------------------------

TEST(FleetCabin, ValidateCabin) {
  struct Case {
    std::string code;
    Cabin cabin;
    std::optional<std::string> message;
  };
  // Units are economy + 2 x business + 3 x first class. {150, 15, 0} needs 150 + 30 = 180 and just
  // fits; {0, 0, 61} needs 183 and does not. The UINT32_MAX row adds up to 4,294,967,297, which 32
  // bits would wrap to 1 and let through, so the sum must be 64 bits wide. For a freighter the
  // seat rule is reported before the space rule.
  const std::vector<Case> cases = {
      {"ZZZ", {}, "Unknown aircraft type ZZZ."},
      {"a320", {150, 12, 0}, "Unknown aircraft type a320."},
      {"A320", {150, 15, 0}, std::nullopt},  // exactly 180 units
      {"A320", {181, 0, 0},
       "That cabin needs 181 space units but the A320 has 180 (business seats take 2, first class 3)."},
      {"A320", {0, 0, 61}, "That cabin needs 183 space units but the A320 has 180 (business seats take 2, first class 3)."},
      // A passenger aircraft without seats would fly empty for ever.
      {"A320", {0, 0, 0}, "A passenger aircraft needs at least one seat."},
      {"A320", {1, 0, 0}, std::nullopt},
      {"A320", {0, 0, 1}, std::nullopt},
      {"AT7F", {0, 0, 0}, std::nullopt},
      {"AT7F", {0, 0, 1}, "The ATR 72-600F is a freighter and cannot have passenger seats."},
      // A sum that would wrap a 32-bit counter must not pass.
      {"A320", {UINT32_MAX, 1, 0},
       "That cabin needs 4294967297 space units but the A320 has 180 (business seats take 2, first class 3)."},
      {"B38F", {UINT32_MAX, 1, 0}, "The 737-800BCF is a freighter and cannot have passenger seats."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(error_of(engine::fleet::validate_cabin(c.code, c.cabin)), c.message);
  }
  // Default of the A320 needs 150 + 24 = 174 of its 180 units. An unknown code gives an empty
  // cabin and no error, so callers cannot tell it from a freighter by this value alone.
  EXPECT_EQ(engine::fleet::default_cabin("A320"), (Cabin{150, 12, 0}));
  EXPECT_EQ(engine::fleet::default_cabin("AT7F"), (Cabin{0, 0, 0}));
  EXPECT_EQ(engine::fleet::default_cabin("nope"), (Cabin{0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Acquisition refusals
// ---------------------------------------------------------------------------

TEST(FleetAcquisition, Refusals) {
  const uint64_t jnb = row("JNB");
  const Cabin a320 = {150, 12, 0};
  // Returns a closure that holds its arguments by value, because it runs later, inside run_cases,
  // after this call has ended. The new aircraft id is discarded and just the message is compared.
  auto buy = [](std::string code, uint64_t base, Cabin cabin) {
    return [=](GameState& g) { return error_of(g.buy_aircraft(code, base, cabin)); };
  };
  auto lease = [](std::string code, uint64_t base, Cabin cabin) {
    return [=](GameState& g) { return error_of(g.lease_aircraft(code, base, cabin)); };
  };
  // Passes the level check while leaving the research undone. A purchase then gets as far as the
  // feature gates and is stopped there, which separates the two kinds of lock.
  auto top_level_no_research = [](GameState& g) { g.airline.xp = engine::progression::level_threshold(20); };
  // Takes the expected wording from the engine, so that these cases follow a change of the text.
  // The feature must really be shut in the game built here: error() on a result that holds a value
  // is undefined behaviour.
  auto require_text = [](Feature f) {
    GameState g = airline(1);  // level 1, no research: every gate here is shut
    return g.require(f).error();
  };
  // One gate parks two aircraft, so cutting JNB to a single gate and basing two ATRs there leaves
  // no place. The aircraft are placed directly and cost no cash.
  auto fill_base = [](GameState& g) {
    g.holding(row("JNB"))->gates_owned = 1;
    add_aircraft(g, "AT76", "JNB", "ZS-AAA");
    add_aircraft(g, "AT76", "JNB", "ZS-BBB");
  };
  // The order of the checks is part of what these cases fix. Several rows break more than one rule
  // at once and expect the message of the earlier one; the first, for instance, names an unknown
  // type at level 1, and the type is reported. Moving a check in the engine changes which message
  // the player sees, even if the same purchases are refused.
  run_cases([] { return airline(1, PLENTY); },
            {
                {"unknown type", [](GameState&) {}, buy("ZZZ9", 500, a320), "Unknown aircraft type ZZZ9."},
                {"level", [](GameState&) {}, buy("A320", jnb, a320),
                 "The A320 unlocks at airline level 2 (you are level 1)."},
                {"freighter needs cargo", top_level_no_research, buy("AT7F", jnb, {}), require_text(Feature::Cargo)},
                {"different cabin needs custom_cabin", top_level_no_research, buy("A320", jnb, {150, 11, 0}),
                 require_text(Feature::CustomCabin)},
                {"fewer seats are different too", top_level_no_research, buy("A320", jnb, {100, 0, 0}),
                 require_text(Feature::CustomCabin)},
                {"freighter seats hit the cabin gate first",
                 [&](GameState& g) {
                   top_level_no_research(g);
                   // Opens cargo, so the freighter itself is allowed. One economy seat differs
                   // from its default of none and needs the custom cabin feature, which is still
                   // shut; that refusal comes before the rule that freighters carry no seats. The
                   // next case opens everything and gets that later message.
                   g.research.levels[static_cast<std::size_t>(engine::design::ResearchArea::Cargo)] = 1;
                 },
                 buy("AT7F", jnb, {1, 0, 0}), require_text(Feature::CustomCabin)},
                {"freighter seats once the gate is open", open_everything, buy("AT7F", jnb, {1, 0, 0}),
                 "The ATR 72-600F is a freighter and cannot have passenger seats."},
                {"unknown airport", open_everything, buy("A320", 198, a320), "Unknown airport."},
                {"not a base", open_everything, buy("A320", row("CPT"), a320), "CPT is not one of your bases."},
                {"gates full",
                 [&](GameState& g) {
                   // The cabin asked for here, 200 economy seats, would not fit the 180 units
                   // either. Expecting the gate message fixes that parking is checked before the
                   // cabin size.
                   open_everything(g);
                   fill_base(g);
                 },
                 buy("A320", jnb, {200, 0, 0}),
                 "No gate capacity at JNB: every gate parks two based aircraft. Buy or lease another gate first."},
                {"no seats", open_everything, buy("A320", jnb, {0, 0, 0}),
                 "A passenger aircraft needs at least one seat."},
                {"lease: no seats", open_everything, lease("A320", jnb, {0, 0, 0}),
                 "A passenger aircraft needs at least one seat."},
                {"cabin too big", open_everything, buy("A320", jnb, {181, 0, 0}),
                 "That cabin needs 181 space units but the A320 has 180 (business seats take 2, first class 3)."},
                {"buy: cash short",
                 [](GameState& g) {
                   open_everything(g);
                   // One rand below the price must be refused, and the next case with exactly the
                   // price must pass. Together they pin the comparison to cash < price; either
                   // case alone would let an off-by-one through.
                   leave_cash(g, A320_PRICE - 1);
                 },
                 buy("A320", jnb, a320), "Not enough cash: the A320 costs R 1,818,000,000."},
                {"buy: cash exactly the price",
                 [](GameState& g) {
                   open_everything(g);
                   leave_cash(g, A320_PRICE);
                 },
                 buy("A320", jnb, a320), std::nullopt},
                {"lease: leasing first", [](GameState&) {}, lease("ZZZ9", 500, a320), require_text(Feature::Leasing)},
                {"lease: shared checks", open_everything, lease("A320", row("CPT"), a320),
                 "CPT is not one of your bases."},
                {"lease: deposit short",
                 [](GameState& g) {
                   open_everything(g);
                   // The deposit is 90 days of rent: 143,100 x 90 = 12,879,000. One rand less is
                   // refused, although the message and the check concern the deposit and not the
                   // purchase price of 477,000,000.
                   leave_cash(g, 12'878'999);
                 },
                 lease("AT76", jnb, {70, 0, 0}), "Not enough cash: the lease deposit for the ATR 72-600 is R 12,879,000."},
                {"lease: deposit exactly",
                 [](GameState& g) {
                   open_everything(g);
                   // Spending the last rand is allowed, so a lease may leave the airline with a
                   // balance of zero.
                   leave_cash(g, 12'879'000);
                 },
                 lease("AT76", jnb, {70, 0, 0}), std::nullopt},
            });
}

// Level 2 unlocks the A320, and no research is done. Asking for exactly the default cabin must not
// touch the custom cabin gate; a single seat fewer would, as the refusals above show.
TEST(FleetAcquisition, DefaultCabinNeedsNoFeature) {
  GameState g = airline(2, PLENTY);
  EXPECT_TRUE(g.buy_aircraft("A320", row("JNB"), {150, 12, 0}).has_value());
  EXPECT_TRUE(g.check_acquisition("AT76", row("JNB"), {70, 0, 0}).has_value());
  // A successful check yields a pointer to the aircraft type's data, hence the double dereference:
  // the first opens the result, the second follows the pointer. It runs the shared checks without
  // adding an aircraft.
  auto row_of = g.check_acquisition("AT76", row("JNB"), {70, 0, 0});
  EXPECT_EQ((*row_of)->code, "AT76");
}

// ---------------------------------------------------------------------------
// Buying and leasing
// ---------------------------------------------------------------------------

TEST(FleetAcquisition, BuyAddsANewAircraftAndPays) {
  GameState g = open_airline();
  // An aircraft already in the fleet makes the order visible: the purchase has to go behind it,
  // and its id must not be reused.
  add_aircraft(g, "AT76", "JNB", "ZS-OLD");
  // Read before the purchase, since buying advances next_id. The id, the fleet entry and the
  // ledger entry must later agree on this one number.
  const uint32_t expected_id = g.next_id;
  const int64_t cash = g.cash;
  const uint64_t xp = g.airline.xp;
  // Set after the older aircraft was placed and to a value other than zero, so that a delivery
  // time left at its default would be noticed in acquired_at and in the log.
  g.minute = 5'000;

  // Uses 140 + 30 + 9 = 179 of 180 units and differs from the default in all three classes, so a
  // purchase that ignored the requested cabin or mixed up two classes would fail below.
  auto id = g.buy_aircraft("A320", row("JNB"), {140, 15, 3});
  ASSERT_TRUE(id.has_value()) << id.error();
  EXPECT_EQ(*id, expected_id);
  ASSERT_EQ(g.aircraft.size(), 2u);
  EXPECT_EQ(g.aircraft.front().registration, "ZS-OLD") << "appended at the end";
  // A reference into the fleet vector. It stays valid here because nothing is added to or removed
  // from the fleet afterwards; another purchase could move the elements and leave it dangling.
  const auto& a = g.aircraft.back();
  EXPECT_EQ(a.id, expected_id);
  EXPECT_EQ(a.type_id, "A320");
  EXPECT_TRUE(a.registration.starts_with("ZS-"));
  EXPECT_EQ(a.registration.size(), 6u);
  EXPECT_EQ(a.ownership, engine::state::Ownership{Owned{}});
  EXPECT_EQ(a.purchase_price, A320_PRICE);
  EXPECT_EQ(a.acquired_at, 5'000u);
  EXPECT_EQ(a.age_at_acquisition, 0.0);
  EXPECT_EQ(a.condition, 100.0);
  EXPECT_EQ(a.base, row("JNB"));
  EXPECT_EQ(a.location, row("JNB"));
  EXPECT_EQ(a.cabin, (Cabin{140, 15, 3}));
  EXPECT_FALSE(a.maintenance.has_value());
  EXPECT_FALSE(a.grounded);
  EXPECT_FALSE(a.current_flight.has_value());
  EXPECT_EQ(a.busy_until, 0u);
  EXPECT_EQ(a.auto_maint_threshold, 40.0);
  EXPECT_EQ(a.upgrades, engine::state::Upgrades{});
  EXPECT_EQ(a.cycles, 0u);
  EXPECT_EQ(a.flight_hours, 0.0);
  ASSERT_EQ(a.log.size(), 1u);
  EXPECT_EQ(a.log[0], (engine::state::LogEntry{5'000, "Delivered to the fleet"}));

  EXPECT_EQ(g.cash, cash - A320_PRICE);
  // A purchase earns 80 experience points, and they are still added for an airline already at the
  // top level.
  EXPECT_EQ(g.airline.xp, xp + 80);
  // The ledger grows at the back, while the newest notification stands at the front. Mixing up the
  // two ends would read the opening capital entry or an old message.
  const auto& t = g.ledger.entries.back();
  EXPECT_EQ(t.category, TxCategory::AircraftPurchase);
  EXPECT_EQ(t.amount, -A320_PRICE);
  EXPECT_EQ(t.description, "Purchase of A320 " + a.registration);
  EXPECT_EQ(t.aircraft, expected_id);
  EXPECT_FALSE(t.route.has_value());
  const auto& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Success);
  EXPECT_EQ(n.category, NoteCategory::Fleet);
  EXPECT_EQ(n.title, "Aircraft purchase completed");
  EXPECT_EQ(n.text, "A320 " + a.registration + " has joined the fleet at JNB.");
}

TEST(FleetAcquisition, LeaseTermsOfTheAtr72) {
  // The daily rent is 0.03% of the price: 477,000,000 x 0.0003 = 143,100 and 1,818,000,000 x
  // 0.0003 = 545,400. The deposit takes the daily rent, not the price, and multiplies it by 90.
  EXPECT_EQ(engine::fleet::lease_per_day(AT76_PRICE), 143'100);
  EXPECT_EQ(engine::fleet::lease_deposit(143'100), 12'879'000);
  EXPECT_EQ(engine::fleet::lease_per_day(A320_PRICE), 545'400);

  GameState g = open_airline();
  g.minute = 7'777;
  const int64_t cash = g.cash;
  auto id = g.lease_aircraft("AT76", row("JNB"), {70, 0, 0});
  ASSERT_TRUE(id.has_value()) << id.error();
  const auto& a = ac(g, *id);
  // The fields are the daily rent, the deposit and the minute the lease began. They are stored
  // with the aircraft, and the return of the lease works from the stored start and deposit.
  EXPECT_EQ(a.ownership, engine::state::Ownership{(Leased{143'100, 12'879'000, 7'777})});
  EXPECT_EQ(a.purchase_price, AT76_PRICE);
  // Signing costs the deposit alone; the first day's rent is not taken at this moment. The
  // purchase price is recorded for a leased aircraft as well, though it was not paid.
  EXPECT_EQ(g.cash, cash - 12'879'000);
  const auto& t = g.ledger.entries.back();
  EXPECT_EQ(t.category, TxCategory::LeaseDeposit);
  EXPECT_EQ(t.amount, -12'879'000);
  EXPECT_EQ(t.description, "Lease deposit ATR 72-600 " + a.registration);
  EXPECT_EQ(g.notifications.front().title, "Aircraft lease started");
  EXPECT_EQ(g.notifications.front().text, "ATR 72-600 " + a.registration + " is leased and based at JNB.");
}

TEST(FleetAcquisition, LevelUpIsAnnouncedBeforeThePurchase) {
  GameState g = airline(1, PLENTY);
  // Exactly 80 points short of level 2, the amount a purchase earns, so this one purchase reaches
  // the threshold without a point to spare. The AT76 is used because it can be bought at level 1.
  g.airline.xp = engine::progression::level_threshold(2) - 80;
  const auto notes = g.notifications.size();
  ASSERT_TRUE(g.buy_aircraft("AT76", row("JNB"), {70, 0, 0}).has_value());
  EXPECT_EQ(g.airline_level(), 2u);
  // At least two messages must be new, the level-up and the purchase. As the newest stands first,
  // the purchase at the front means that the experience was credited, and the new level announced,
  // before it.
  ASSERT_GE(g.notifications.size(), notes + 2);
  EXPECT_EQ(g.notifications.front().title, "Aircraft purchase completed");
}

// ---------------------------------------------------------------------------
// Gate capacity
// ---------------------------------------------------------------------------

TEST(FleetGates, EveryGateParksTwo) {
  GameState g = airline(1, PLENTY);
  g.holding(row("JNB"))->gates_owned = 1;
  const Cabin atr = {70, 0, 0};
  EXPECT_TRUE(g.buy_aircraft("AT76", row("JNB"), atr).has_value());
  EXPECT_TRUE(g.buy_aircraft("AT76", row("JNB"), atr).has_value());
  EXPECT_EQ(error_of(g.buy_aircraft("AT76", row("JNB"), atr)),
            "No gate capacity at JNB: every gate parks two based aircraft. Buy or lease another gate first.");
  // Leased gates count like owned ones. One of each makes two gates and four places, so the third
  // ATR, refused a moment ago, now fits.
  g.holding(row("JNB"))->gates_leased = 1;
  EXPECT_TRUE(g.buy_aircraft("AT76", row("JNB"), atr).has_value());
}

// CPT gets one gate, so two places, and one of them is taken by ZS-CPT. The answer for the second
// depends on whether ZS-MOV holds it by an open ferry. Without that rule several transfers could
// be ordered into the same last place.
TEST(FleetGates, InboundTransfersHoldAPlace) {
  using FS = FlightStatus;
  struct Case {
    std::string name;
    std::function<void(GameState&, uint32_t mover)> setup;
    bool capacity;
  };
  // The flag is set on the last flight in the list, which works because add_flight appends.
  // Origin, destination and aircraft are the same for the different statuses, so the status alone
  // decides the outcome.
  auto ferry = [](FS status) {
    return [status](GameState& g, uint32_t mover) {
      add_flight(g, mover, "JNB", "CPT", status, g.minute + 30);
      g.flights.back().ferry = true;
    };
  };
  const std::vector<Case> cases = {
      {"nothing inbound", [](GameState&, uint32_t) {}, true},
      {"scheduled ferry", ferry(FS::Scheduled), false},
      {"ferry in the air", ferry(FS::InFlight), false},
      {"landed ferry", ferry(FS::Landed), true},
      {"cancelled ferry", ferry(FS::Cancelled), true},
      {"scheduled flight that is no ferry",
       [](GameState& g, uint32_t mover) { add_flight(g, mover, "JNB", "CPT", FS::Scheduled, g.minute + 30); }, true},
      {"ferry of a missing aircraft",
       [ferry](GameState& g, uint32_t mover) {
         ferry(FS::Scheduled)(g, mover);
         // No aircraft has this id, so the ferry will bring nobody and must not hold a place.
         g.flights.back().aircraft_id = 999;
       },
       true},
      {"ferry of an aircraft already based there",
       [ferry](GameState& g, uint32_t mover) {
         ferry(FS::Scheduled)(g, mover);
         // With its base moved, ZS-MOV and ZS-CPT are the two based aircraft that fill the gate,
         // whatever the ferry says.
         ac(g, mover).base = row("CPT");
       },
       false},  // counted once, as based: 2 of 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    add_base(g, "CPT", 1);
    add_aircraft(g, "AT76", "CPT", "ZS-CPT");
    const uint32_t mover = add_aircraft(g, "AT76", "JNB", "ZS-MOV");
    c.setup(g, mover);
    EXPECT_EQ(g.has_gate_capacity(row("CPT")), c.capacity);
  }
  // An airport where the airline holds nothing has no gates, so the answer is a plain no and not
  // an error.
  EXPECT_FALSE(airline().has_gate_capacity(row("DUR"))) << "no holding";
}

// ---------------------------------------------------------------------------
// Resale value
// ---------------------------------------------------------------------------

TEST(FleetResale, ValueAfterYearsAndCondition) {
  // The figures fit price x 0.85 x 0.93 per year of age x (0.5 + half the condition). New:
  // 1,818,000,000 x 0.85 = 1,545,300,000. Five years at 70%: that times 0.6957 times 0.85 gives
  // 913,790,152 after rounding. Condition 0 still leaves half.
  struct Case {
    std::string name;
    double age_at_acquisition;
    uint64_t years_held;
    double condition;
    bool leased;
    int64_t value;
  };
  const std::vector<Case> cases = {
      {"new", 0.0, 0, 100.0, false, 1'545'300'000},
      {"five years old at 70%", 5.0, 0, 70.0, false, 913'790'152},
      {"held five years at 70%", 0.0, 5, 70.0, false, 913'790'152},
      {"condition 0 halves it", 0.0, 0, 0.0, false, 772'650'000},
      {"leased", 0.0, 0, 100.0, true, 0},
      {"condition not a number", 0.0, 0, std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    const uint32_t id = add_aircraft(g, "A320", "JNB");
    ac(g, id).age_at_acquisition = c.age_at_acquisition;
    ac(g, id).condition = c.condition;
    // A leased aircraft belongs to the lessor, so its value to the airline is zero however new it
    // is.
    if (c.leased) ac(g, id).ownership = Leased{545'400, 49'086'000, g.minute};
    // A year is 365 x 24 x 60 = 525,600 minutes. The clock moves after the aircraft was acquired,
    // so the age grows by the time held. Five years of age at purchase and five years of holding
    // must give the same value.
    g.minute += c.years_held * 525'600;
    // For a condition that is not a number the value must come out as 0. Converting such a result
    // to an integer unchecked would be undefined behaviour.
    EXPECT_EQ(g.resale_value(id), c.value);
  }
  EXPECT_EQ(airline().resale_value(1), 0) << "unknown aircraft";
}

TEST(FleetResale, FleetValueSumsOwnedAircraft) {
  GameState g = airline();
  add_aircraft(g, "A320", "JNB", "ZS-AAA");
  const uint32_t leased = add_aircraft(g, "A320", "JNB", "ZS-BBB");
  // Its age and condition match the new aircraft, so wrongly counting it would add a further
  // 1,545,300,000 to the sum.
  ac(g, leased).ownership = Leased{1, 90, 0};
  const uint32_t old = add_aircraft(g, "A320", "JNB", "ZS-CCC");
  ac(g, old).age_at_acquisition = 5.0;
  ac(g, old).condition = 70.0;
  EXPECT_EQ(g.fleet_resale_value(), int64_t{1'545'300'000} + 913'790'152);
  EXPECT_EQ(airline().fleet_resale_value(), 0);
}

// ---------------------------------------------------------------------------
// Selling and returning
// ---------------------------------------------------------------------------

TEST(FleetDisposal, Refusals) {
  auto sell = [](uint32_t id) { return [id](GameState& g) { return error_of(g.sell_aircraft(id)); }; };
  auto give_back = [](uint32_t id) { return [id](GameState& g) { return error_of(g.return_lease(id)); }; };
  // Replaces the ownership of aircraft 1 directly, without a deposit in the ledger, because the
  // refusals depend just on the ownership and the flights.
  auto leased = [](GameState& g) { ac(g, 1).ownership = Leased{143'100, 12'879'000, g.minute}; };
  // Records the flight on both sides, in the flight list and as the aircraft's current flight. The
  // next helper leaves out the second, so the engine has to look through the flight list as well.
  auto flying = [](GameState& g) { ac(g, 1).current_flight = add_flight(g, 1, "JNB", "CPT", FlightStatus::InFlight, 0); };
  auto boarding_unrecorded = [](GameState& g) { add_flight(g, 1, "JNB", "CPT", FlightStatus::Boarding, g.minute); };
  run_cases(
      [] {
        GameState g = airline();
        add_aircraft(g, "AT76", "JNB");  // id 1
        return g;
      },
      {
          {"sell: unknown", [](GameState&) {}, sell(9), "Aircraft not found."},
          {"sell: leased", leased, sell(1), "ZS-AAA is leased. Return the lease instead of selling it."},
          {"sell: leased before flying",
           [&](GameState& g) {
             // Both obstacles apply, and the lease is the one reported: waiting for the landing
             // would not make the aircraft sellable.
             leased(g);
             flying(g);
           },
           sell(1), "ZS-AAA is leased. Return the lease instead of selling it."},
          {"sell: flying", flying, sell(1), "ZS-AAA is boarding or flying and cannot be sold right now."},
          {"sell: a boarding flight without the current flight", boarding_unrecorded, sell(1),
           "ZS-AAA is boarding or flying and cannot be sold right now."},
          {"return: unknown", [](GameState&) {}, give_back(9), "Aircraft not found."},
          {"return: owned", [](GameState&) {}, give_back(1), "ZS-AAA is owned, not leased. Sell it instead."},
          {"return: flying",
           [&](GameState& g) {
             // The lease has to be set, otherwise the refusal for an owned aircraft would answer
             // before the flight is considered.
             leased(g);
             flying(g);
           },
           give_back(1), "ZS-AAA is boarding or flying and cannot be returned yet."},
          {"sell: in maintenance is allowed",
           [](GameState& g) { ac(g, 1).maintenance = MaintJob{MaintKind::CCheck, 0, 99'999, 5, {}, {}}; }, sell(1),
           std::nullopt},
      });
}

TEST(FleetDisposal, SaleBooksTheResaleValue) {
  GameState g = airline();
  add_aircraft(g, "AT76", "JNB", "ZS-AAA");
  // The aircraft to be sold stands between two others. Afterwards ZS-AAA and ZS-CCC must remain in
  // this order, so removal may not swap the last one into the gap.
  const uint32_t id = add_aircraft(g, "A320", "JNB", "ZS-BBB");
  add_aircraft(g, "AT76", "JNB", "ZS-CCC");
  ac(g, id).age_at_acquisition = 5.0;
  ac(g, id).condition = 70.0;
  const int64_t cash = g.cash;

  auto price = g.sell_aircraft(id);
  ASSERT_TRUE(price.has_value()) << price.error();
  // The same age and condition as in the resale cases, so the sale must pay exactly the quoted
  // value. Result, cash, ledger and message all have to carry this one amount.
  EXPECT_EQ(*price, 913'790'152);
  EXPECT_EQ(g.cash, cash + 913'790'152);
  ASSERT_EQ(g.aircraft.size(), 2u);
  EXPECT_EQ(g.aircraft[0].registration, "ZS-AAA");
  EXPECT_EQ(g.aircraft[1].registration, "ZS-CCC");
  const auto& t = g.ledger.entries.back();
  EXPECT_EQ(t.category, TxCategory::AircraftSale);
  EXPECT_EQ(t.amount, 913'790'152);
  EXPECT_EQ(t.description, "Sale of A320 ZS-BBB");
  EXPECT_EQ(t.aircraft, id);
  const auto& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Info);
  EXPECT_EQ(n.title, "Aircraft sold");
  EXPECT_EQ(n.text, "A320 ZS-BBB was sold for R 913,790,152.");
}

TEST(FleetDisposal, UnknownTypeSellsUnderTheFallbackName) {
  GameState g = airline();
  const uint32_t id = add_aircraft(g, "AT76", "JNB");
  // An unknown type must not block the sale; names fall back on the ATR 72-600. This matters for a
  // state whose type code is no longer in the aircraft data, as the aircraft could otherwise not
  // be removed by a sale.
  ac(g, id).type_id = "XXXX";
  ASSERT_TRUE(g.sell_aircraft(id).has_value());
  EXPECT_EQ(g.ledger.entries.back().description, "Sale of ATR 72-600 ZS-AAA");
}

// The fee is 2% of the purchase price, 477,000,000 x 0.02 = 9,540,000, and is due before 90 days
// (129,600 minutes) are complete. At 129,599 minutes it is charged in full, not in proportion,
// which leaves 12,879,000 - 9,540,000 = 3,339,000.
TEST(FleetDisposal, ReturnRefundsTheDepositLessAnEarlyFee) {
  struct Case {
    std::string name;
    uint64_t held;  // minutes since the lease started
    bool since_in_future;
    int64_t fee;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"after 90 days", 129'600, false, 0, "ZS-AAA was returned to the lessor. Deposit refunded: R 12,879,000."},
      {"a minute early", 129'599, false, 9'540'000,
       "ZS-AAA was returned to the lessor. Deposit refunded: R 3,339,000."},
      {"at once", 0, false, 9'540'000, "ZS-AAA was returned to the lessor. Deposit refunded: R 3,339,000."},
      {"start after now counts as 0", 0, true, 9'540'000,
       "ZS-AAA was returned to the lessor. Deposit refunded: R 3,339,000."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = open_airline();
    // Must be larger than the longest time held, because minutes are unsigned: 200,000 - 129,600 =
    // 70,400 is a valid start, while a clock near zero would wrap around.
    g.minute = 200'000;
    auto id = g.lease_aircraft("AT76", row("JNB"), {70, 0, 0});
    ASSERT_TRUE(id.has_value());
    // Purchases and leases generate the registration, so it is replaced by a fixed one for the
    // messages below.
    g.aircraft_by_id(*id)->registration = "ZS-AAA";
    auto& lease = std::get<Leased>(ac(g, *id).ownership);
    // With a start 500 minutes ahead, a plain unsigned subtraction would give a huge time held and
    // waive the fee. Such a lease has to count as held for 0 minutes and pay it.
    lease.since = c.since_in_future ? g.minute + 500 : g.minute - c.held;
    const int64_t cash = g.cash;
    const auto entries = g.ledger.entries.size();

    ASSERT_TRUE(g.return_lease(*id).has_value());
    EXPECT_TRUE(g.aircraft.empty());
    EXPECT_EQ(g.cash, cash + 12'879'000 - c.fee);
    // The deposit is refunded in full and the fee booked as a second entry, never as one reduced
    // refund. The count from before the return then also serves as the index of the refund entry.
    ASSERT_EQ(g.ledger.entries.size(), entries + (c.fee > 0 ? 2 : 1));
    const auto& refund = g.ledger.entries[entries];
    EXPECT_EQ(refund.category, TxCategory::LeaseDeposit);
    EXPECT_EQ(refund.amount, 12'879'000);
    EXPECT_EQ(refund.description, "Lease deposit refund ZS-AAA");
    EXPECT_EQ(refund.aircraft, *id);
    if (c.fee > 0) {
      const auto& fee = g.ledger.entries.back();
      // Filed under leasing, not under deposits, so the deposit paid and the deposit refunded
      // cancel out within their own category.
      EXPECT_EQ(fee.category, TxCategory::Leasing);
      EXPECT_EQ(fee.amount, -c.fee);
      EXPECT_EQ(fee.description, "Early lease return fee ZS-AAA");
    }
    EXPECT_EQ(g.notifications.front().title, "Leased aircraft returned");
    EXPECT_EQ(g.notifications.front().text, c.text);
  }
}

// A busy aircraft with schedules, waiting and finished flights, next to
// another whose records must survive untouched.
struct BusyFleet {
  GameState g = airline();
  uint32_t gone = 0;
  uint32_t stays = 0;
  std::vector<uint32_t> landed_order;  // archive order expected: latest landing first
};

// Builds records of two aircraft mixed in both lists, so that a purge working on neighbouring
// entries or by position would hit the wrong ones. The departing aircraft has two landed flights,
// one cancelled, one scheduled and one delayed; the other has one scheduled and one landed.
BusyFleet busy_fleet() {
  BusyFleet b;
  GameState& g = b.g;
  b.gone = add_aircraft(g, "AT76", "JNB", "ZS-GON");
  b.stays = add_aircraft(g, "AT76", "JNB", "ZS-STY");
  const std::array<bool, 7> daily{true, true, true, true, true, true, true};
  const uint32_t s1 = add_schedule(g, b.gone, daily);
  add_schedule(g, b.stays, daily);
  add_schedule(g, b.gone, daily);
  add_schedule(g, b.stays, daily);

  auto flight = [&](uint32_t aircraft_id, FlightStatus s, std::optional<uint64_t> landed) {
    const uint32_t id = add_flight(g, aircraft_id, "JNB", "CPT", s, g.minute + 100);
    g.flights.back().landed_at = landed;
    // Gives the flight the first schedule whichever aircraft flies it; the loop below corrects
    // this for the aircraft that stays.
    g.flights.back().schedule_id = s1;
    return id;
  };
  // Added before the flight that landed at 800, so the order in the list and the order of landing
  // differ and the archive has to sort by landing time.
  const uint32_t early = flight(b.gone, FlightStatus::Landed, 500);
  flight(b.stays, FlightStatus::Scheduled, std::nullopt);
  flight(b.gone, FlightStatus::Scheduled, std::nullopt);
  const uint32_t cancelled = flight(b.gone, FlightStatus::Cancelled, std::nullopt);
  flight(b.gone, FlightStatus::Delayed, std::nullopt);
  flight(b.stays, FlightStatus::Landed, 900);
  const uint32_t late = flight(b.gone, FlightStatus::Landed, 800);
  // The staying aircraft's flights need a schedule that survives. If they kept s1, the sale would
  // remove it and dangling_references would rightly report the scheduled one.
  for (auto& f : g.flights)
    if (f.aircraft_id == b.stays) f.schedule_id = g.schedules[1].id;
  // Landing times 800 and 500 come first in descending order; the cancelled flight has no landing
  // time and goes last. The scheduled and delayed flights are missing because they are dropped
  // without being archived.
  b.landed_order = {late, early, cancelled};

  // The log has its newest entry at the front, so this older entry must end up behind the three
  // that the purge adds.
  engine::state::Flight archived;
  archived.id = 5'000;
  archived.aircraft_id = b.gone;
  g.flight_log.push_back(archived);
  return b;
}

TEST(FleetDisposal, SellingPurgesSchedulesAndWaitingFlights) {
  BusyFleet b = busy_fleet();
  GameState& g = b.g;
  // Copies taken before the sale, because the purge changes the lists themselves. Comparing whole
  // entries catches a changed field as well as a lost or reordered one.
  std::vector<engine::state::ScheduleEntry> kept_schedules;
  std::vector<engine::state::Flight> kept_flights;
  for (const auto& e : g.schedules)
    if (e.aircraft_id == b.stays) kept_schedules.push_back(e);
  for (const auto& f : g.flights)
    if (f.aircraft_id == b.stays) kept_flights.push_back(f);

  ASSERT_TRUE(g.sell_aircraft(b.gone).has_value());

  EXPECT_EQ(g.schedules, kept_schedules) << "the others keep their order";
  EXPECT_EQ(g.flights, kept_flights);
  // Three finished flights of the sold aircraft plus the one already archived. The landed flight
  // of the other aircraft stays in the live list and must not be counted here.
  ASSERT_EQ(g.flight_log.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(g.flight_log[i].id, b.landed_order[i]) << i;
  EXPECT_EQ(g.flight_log[3].id, 5'000u) << "older history stays behind";
  EXPECT_EQ(dangling_references(g, b.gone), std::vector<std::string>{});
}

TEST(FleetDisposal, ReturningPurgesTheSameWay) {
  BusyFleet b = busy_fleet();
  GameState& g = b.g;
  // Switches the ownership directly, which makes the lease return the only way out. It has to
  // leave the same schedules, flights and log behind as a sale.
  ac(g, b.gone).ownership = Leased{143'100, 12'879'000, 0};
  ASSERT_TRUE(g.return_lease(b.gone).has_value());
  EXPECT_EQ(g.aircraft.size(), 1u);
  EXPECT_EQ(g.flight_log.front().id, b.landed_order.front());
  EXPECT_EQ(dangling_references(g, b.gone), std::vector<std::string>{});
}

TEST(FleetDisposal, PurgeLeavesFlightsUnderwayAndCutsTheLog) {
  GameState g = airline();
  const uint32_t id = add_aircraft(g, "AT76", "JNB");
  // Fills the log to one below its limit of 400, with ids from 10,000 to 10,398. Two archived
  // flights make 401 entries, so just the last one, 10,398, has to go and 10,397 becomes the end.
  for (uint32_t i = 0; i < 399; ++i) {
    engine::state::Flight f;
    f.id = 10'000 + i;
    g.flight_log.push_back(f);
  }
  add_flight(g, id, "JNB", "CPT", FlightStatus::Landed, 0);
  add_flight(g, id, "JNB", "CPT", FlightStatus::Cancelled, 0);
  const uint32_t airborne = add_flight(g, id, "JNB", "CPT", FlightStatus::InFlight, 0);
  // Called directly, because selling would be refused with a flight in the air. The purge itself
  // leaves a flight underway in the list and does not erase the aircraft; the callers have to rule
  // out the first and do the second.
  g.remove_aircraft_references(id);
  ASSERT_EQ(g.flights.size(), 1u);
  EXPECT_EQ(g.flights[0].id, airborne);
  EXPECT_EQ(g.flight_log.size(), 400u);
  EXPECT_EQ(g.flight_log.back().id, 10'397u) << "the oldest fell off";
  EXPECT_EQ(g.aircraft.size(), 1u) << "the aircraft record is the caller's";
}

// ---------------------------------------------------------------------------
// Upgrades
// ---------------------------------------------------------------------------

TEST(FleetUpgrades, PricesOfTheA320) {
  GameState g = airline();
  const uint32_t id = add_aircraft(g, "A320", "JNB");
  // Prices are shares of the aircraft's price of 1,818,000,000: 2.5% for winglets, 0.8% for wi-fi
  // and 1.5% for premium seats. An unknown aircraft costs 0, so a zero here does not mean that the
  // upgrade is free.
  EXPECT_EQ(g.upgrade_cost(id, UpgradeKind::Winglets), 45'450'000);
  EXPECT_EQ(g.upgrade_cost(id, UpgradeKind::Wifi), 14'544'000);
  EXPECT_EQ(g.upgrade_cost(id, UpgradeKind::PremiumSeats), 27'270'000);
  EXPECT_EQ(g.upgrade_cost(id + 1, UpgradeKind::Winglets), 0);
}

TEST(FleetUpgrades, Refusals) {
  auto install = [](uint32_t id, UpgradeKind k) {
    return [id, k](GameState& g) { return error_of(g.install_upgrade(id, k)); };
  };
  // Changes the type code of an aircraft already placed. The other fields stay those of the A320,
  // which is enough because the checks on the type read the code.
  auto as_type = [](std::string type) { return [type](GameState& g) { ac(g, 1).type_id = type; }; };
  // Built and called on the spot, at level 20 without research, the same position the first case
  // sets up. The text can then be compared without writing it out.
  const std::string wifi_locked = [] {
    GameState g = airline(20);
    return g.require(Feature::Wifi).error();
  }();
  run_cases(
      [] {
        GameState g = open_airline();
        add_aircraft(g, "A320", "JNB");  // id 1
        return g;
      },
      {
          {"wi-fi locked first",
           [](GameState& g) {
             // The starting game has all features open, so the research must be cleared to shut
             // wi-fi again. Asking for aircraft 9, which does not exist, fixes that the feature is
             // checked before the aircraft.
             g.research.levels.fill(0);
             g.airline.xp = engine::progression::level_threshold(20);
           },
           install(9, UpgradeKind::Wifi), wifi_locked},
          {"unknown", [](GameState&) {}, install(9, UpgradeKind::Winglets), "Aircraft not found."},
          {"winglets on a turboprop", as_type("AT76"), install(1, UpgradeKind::Winglets),
           "Winglets are only available for jets, not the ATR 72-600."},
          {"winglets on the small freighter", as_type("AT7F"), install(1, UpgradeKind::Winglets),
           "Winglets are only available for jets, not the ATR 72-600F."},
          {"winglets on a larger freighter", as_type("B38F"), install(1, UpgradeKind::Winglets), std::nullopt},
          {"wi-fi on a freighter", as_type("B38F"), install(1, UpgradeKind::Wifi),
           "Wi-Fi only make sense on passenger aircraft, not the 737-800BCF."},
          {"premium seats on a freighter", as_type("AT7F"), install(1, UpgradeKind::PremiumSeats),
           "Premium seats only make sense on passenger aircraft, not the ATR 72-600F."},
          {"premium seats on a turboprop", as_type("AT76"), install(1, UpgradeKind::PremiumSeats), std::nullopt},
          {"type before already fitted",
           [&](GameState& g) {
             // Fitted winglets on a turboprop break two rules, and the unsuitable type is the one
             // that must be reported.
             as_type("AT76")(g);
             ac(g, 1).upgrades.winglets = true;
           },
           install(1, UpgradeKind::Winglets), "Winglets are only available for jets, not the ATR 72-600."},
          {"already fitted", [](GameState& g) { ac(g, 1).upgrades.premium_seats = true; },
           install(1, UpgradeKind::PremiumSeats), "ZS-AAA already has premium seats."},
          {"already fitted wi-fi", [](GameState& g) { ac(g, 1).upgrades.wifi = true; }, install(1, UpgradeKind::Wifi),
           "ZS-AAA already has wi-fi."},
          {"in maintenance",
           [](GameState& g) {
             ac(g, 1).maintenance = MaintJob{MaintKind::ACheck, 0, g.minute + 9, 0, {}, {}};
             // No flight with this id exists; a current flight being set is enough to count as
             // flying. As the aircraft is also in maintenance, the case fixes that maintenance is
             // reported first.
             ac(g, 1).current_flight = 3;
           },
           install(1, UpgradeKind::Winglets), "ZS-AAA is already in maintenance."},
          {"flying", [](GameState& g) { ac(g, 1).current_flight = 3; }, install(1, UpgradeKind::Winglets),
           "ZS-AAA is boarding or flying and cannot be upgraded."},
          {"away", [](GameState& g) { ac(g, 1).location = row("CPT"); }, install(1, UpgradeKind::Winglets),
           "ZS-AAA must be back at its base (JNB) to be upgraded."},
          {"cash short", [](GameState& g) { leave_cash(g, 45'449'999); }, install(1, UpgradeKind::Winglets),
           "Not enough cash: Winglets cost R 45,450,000."},
      });
}

TEST(FleetUpgrades, InstallRunsAsAJobAndFitsAtTheEnd) {
  GameState g = open_airline();
  const uint32_t id = add_aircraft(g, "A320", "JNB");
  const int64_t cash = g.cash;
  ASSERT_TRUE(g.install_upgrade(id, UpgradeKind::Winglets).has_value());
  // The fields are kind, start, end, cost, new cabin and upgrade. An upgrade takes 720 minutes,
  // which is 12 hours, and leaves the cabin field empty; a refit does the reverse.
  const MaintJob want{MaintKind::Upgrade, g.minute, g.minute + 720, 45'450'000, std::nullopt, UpgradeKind::Winglets};
  EXPECT_EQ(ac(g, id).maintenance, want);
  EXPECT_EQ(g.cash, cash - 45'450'000);
  EXPECT_EQ(g.ledger.entries.back().description, "Upgrade ZS-AAA");
  EXPECT_EQ(g.ledger.entries.back().category, TxCategory::Maintenance);
  // The money leaves at once, but the upgrade takes effect when the job ends. Until then it may
  // not show on the aircraft.
  EXPECT_FALSE(ac(g, id).upgrades.winglets);

  // Moves the clock exactly to the end of the job, so a job whose end equals the current minute
  // must count as finished. Moving the clock alone does nothing; process_maintenance applies the
  // result.
  g.minute += 720;
  g.process_maintenance();
  EXPECT_TRUE(ac(g, id).upgrades.winglets);
  EXPECT_EQ(error_of(g.install_upgrade(id, UpgradeKind::Winglets)), "ZS-AAA already has winglets.");
}

// ---------------------------------------------------------------------------
// Cabin refits
// ---------------------------------------------------------------------------

TEST(FleetRefit, CostCountsEverySeatMoved) {
  // Each class is compared separately and the differences are added, at 25,000 a seat. From
  // 150/12/0 to 138/24/0 it is 12 fewer economy and 12 more business seats, so 24 x 25,000 =
  // 600,000, although the seat total stays at 162.
  GameState g = airline();
  const uint32_t id = add_aircraft(g, "A320", "JNB");  // 150 / 12 / 0
  EXPECT_EQ(g.reconfigure_cost(id, {138, 24, 0}), 600'000);
  EXPECT_EQ(g.reconfigure_cost(id, {150, 12, 0}), 0);
  EXPECT_EQ(g.reconfigure_cost(id, {0, 0, 0}), 162 * 25'000);
  // Not a cabin that fits, but the cost is calculated without checking that. The differences have
  // to be worked out in 64 bits, since the result is about 107 million million.
  EXPECT_EQ(g.reconfigure_cost(id, {UINT32_MAX, 0, 0}), (int64_t{UINT32_MAX} - 150 + 12) * 25'000);
  EXPECT_EQ(g.reconfigure_cost(id + 5, {1, 1, 1}), 0);
}

TEST(FleetRefit, Refusals) {
  auto refit = [](uint32_t id, Cabin c) {
    return [id, c](GameState& g) { return error_of(g.reconfigure_cabin(id, c)); };
  };
  // Asking for the present cabin would by itself be refused as unchanged. Used in the maintenance,
  // flying and away cases, it fixes that those obstacles are reported before that one.
  const Cabin same = {150, 12, 0};
  const Cabin business = {126, 24, 0};  // 174 of 180 units, 36 seats changed
  const std::string locked = [] {
    GameState g = airline(1);
    return g.require(Feature::CustomCabin).error();
  }();
  // Ends nine minutes ahead, so the job is still running. The cases with an impossible cabin use
  // it too, and there the cabin is reported before the maintenance.
  auto in_job = [](GameState& g) { ac(g, 1).maintenance = MaintJob{MaintKind::ACheck, 0, g.minute + 9, 0, {}, {}}; };
  run_cases(
      [] {
        GameState g = open_airline();
        add_aircraft(g, "A320", "JNB");  // id 1
        return g;
      },
      {
          {"locked first", [](GameState& g) { g.research.levels.fill(0); }, refit(9, business), locked},
          {"unknown", [](GameState&) {}, refit(9, business), "Aircraft not found."},
          {"does not fit", in_job, refit(1, {181, 0, 0}),
           "That cabin needs 181 space units but the A320 has 180 (business seats take 2, first class 3)."},
          {"no seats", in_job, refit(1, {0, 0, 0}), "A passenger aircraft needs at least one seat."},
          {"in maintenance", in_job, refit(1, same), "ZS-AAA is already in maintenance."},
          {"flying", [](GameState& g) { ac(g, 1).current_flight = 4; }, refit(1, same),
           "ZS-AAA is boarding or flying and cannot be refitted."},
          {"away", [](GameState& g) { ac(g, 1).location = row("DUR"); }, refit(1, same),
           "ZS-AAA must be back at its base (JNB) to be refitted."},
          {"unchanged", [](GameState&) {}, refit(1, same), "The cabin layout is unchanged."},
          {"cash short", [](GameState& g) { leave_cash(g, 899'999); }, refit(1, business),
           "Not enough cash: the refit costs R 900,000."},
          {"cash exactly", [](GameState& g) { leave_cash(g, 900'000); }, refit(1, business), std::nullopt},
      });
}

TEST(FleetRefit, RefitRunsSixHoursAndInstallsTheCabinAtTheEnd) {
  GameState g = open_airline();
  const uint32_t id = add_aircraft(g, "A320", "JNB");
  ASSERT_TRUE(g.reconfigure_cabin(id, {126, 24, 0}).has_value());
  // A refit runs 360 minutes. The cost is 24 fewer economy plus 12 more business seats, 36 x
  // 25,000 = 900,000, and the new cabin waits inside the job.
  const MaintJob want{MaintKind::CabinRefit, g.minute, g.minute + 360, 900'000, Cabin{126, 24, 0}, std::nullopt};
  EXPECT_EQ(ac(g, id).maintenance, want);
  EXPECT_EQ(g.ledger.entries.back().description, "Cabin refit ZS-AAA");
  // The old cabin stays in force during the work and is replaced when process_maintenance finds
  // the job finished.
  EXPECT_EQ(ac(g, id).cabin, (Cabin{150, 12, 0}));
  g.minute += 360;
  g.process_maintenance();
  EXPECT_EQ(ac(g, id).cabin, (Cabin{126, 24, 0}));
}

// ---------------------------------------------------------------------------
// Ferries
// ---------------------------------------------------------------------------

TEST(FleetFerry, PushFerryBuildsAnEmptyPositioningFlight) {
  GameState g = airline();
  const uint32_t id = add_aircraft(g, "B77W", "JNB");
  // Kept to show that pushing a ferry changes nothing on the aircraft: neither its location nor
  // its current flight moves until the flight is carried out.
  const Aircraft before = ac(g, id);
  const uint32_t expected = g.next_id;
  const uint32_t fid = g.push_ferry(id, row("CPT"), row("JNB"), 1271.78);
  EXPECT_EQ(fid, expected);
  EXPECT_EQ(g.next_id, expected + 1);
  ASSERT_EQ(g.flights.size(), 1u);
  // Fields not set here keep their defaults, and the comparison covers the whole flight. A
  // passenger or price field that the engine filled in for a ferry would therefore fail the test.
  engine::state::Flight want;
  want.id = expected;
  want.number = "TAFERRY";
  want.aircraft_id = id;
  want.origin = row("CPT");
  want.dest = row("JNB");
  want.distance_km = 1271.78;
  // The flying time follows from the distance and this type's speed of 905. Departure is 30
  // minutes after ordering, and three pilots come from the type, against two for the ATR further
  // down.
  want.block_min = engine::geo::block_minutes(1271.78, 905);
  want.sched_dep = g.minute + 30;
  want.status = FlightStatus::Scheduled;
  want.ferry = true;
  want.pilots = 3;
  EXPECT_EQ(g.flights[0], want);
  EXPECT_EQ(ac(g, id), before) << "the aircraft is the life cycle's to move";

  // Without an aircraft the ATR 72-600's figures stand in.
  g.push_ferry(77, row("CPT"), row("JNB"), 500.0);
  EXPECT_EQ(g.flights[1].block_min, engine::geo::block_minutes(500.0, 510));
  EXPECT_EQ(g.flights[1].pilots, 2u);
}

TEST(FleetFerry, FerryHomeRefusals) {
  auto home = [](uint32_t id) { return [id](GameState& g) { return error_of(g.ferry_home(id)); }; };
  // Places one flight to JNB well in the future. An open ferry blocks from any origin, whereas an
  // ordinary flight blocks just when it leaves from where the aircraft stands: from CPT it does,
  // from DUR it does not.
  auto waiting = [](std::string from, FlightStatus s, bool ferry) {
    return [=](GameState& g) {
      add_flight(g, 1, from, "JNB", s, g.minute + 2'000);
      g.flights.back().ferry = ferry;
    };
  };
  run_cases(
      [] {
        GameState g = airline();
        add_base(g, "PLZ", 1);
        const uint32_t id = add_aircraft(g, "A320", "JNB");  // id 1
        // Based at JNB but standing at CPT, the position in which a flight home makes sense. Cases
        // without an obstacle must therefore succeed.
        ac(g, id).location = row("CPT");
        return g;
      },
      {
          {"unknown", [](GameState&) {}, home(9), "Aircraft not found."},
          {"at base", [](GameState& g) { ac(g, 1).location = row("JNB"); }, home(1),
           "ZS-AAA is already at its base (JNB)."},
          {"maintenance before grounded",
           [](GameState& g) {
             // Both states are set, and maintenance is the one reported. Telling the player to
             // repair the aircraft would be no help while it is already being worked on.
             ac(g, 1).grounded = true;
             ac(g, 1).maintenance = MaintJob{MaintKind::Unscheduled, 0, g.minute + 60, 0, {}, {}};
           },
           home(1), "ZS-AAA is in maintenance."},
          {"grounded", [](GameState& g) { ac(g, 1).grounded = true; }, home(1),
           "ZS-AAA is grounded. Repair it first, then fly it home."},
          {"flying", [](GameState& g) { ac(g, 1).current_flight = 3; }, home(1),
           "ZS-AAA is already flying or waiting for a ferry flight."},
          {"ferry already ordered", waiting("CPT", FlightStatus::Scheduled, true), home(1),
           "ZS-AAA is already flying or waiting for a ferry flight."},
          {"ferry from elsewhere still open", waiting("DUR", FlightStatus::Delayed, true), home(1),
           "ZS-AAA is already flying or waiting for a ferry flight."},
          {"landed ferry does not count", waiting("CPT", FlightStatus::Landed, true), home(1), std::nullopt},
          {"flight waiting to leave", waiting("CPT", FlightStatus::Scheduled, false), home(1),
           "ZS-AAA still has a flight waiting to leave CPT."},
          {"cancelled flight does not wait", waiting("CPT", FlightStatus::Cancelled, false), home(1), std::nullopt},
          {"flight from elsewhere does not wait", waiting("DUR", FlightStatus::Scheduled, false), home(1),
           std::nullopt},
          {"out of range", [](GameState& g) { ac(g, 1).type_id = "B1900D"; }, home(1),
           "JNB is out of range for the Beechcraft 1900D: 1272 km against a range of 1200 km."},
          {"runway where it stands", [](GameState& g) { ac(g, 1).location = row("PLZ"); }, home(1),
           "The runway is too short for the A320."},
          {"runway at the base",
           [](GameState& g) {
             // Reverses the direction, so the short runway is now at the destination. Both ends of
             // the flight have to be long enough for the type.
             ac(g, 1).base = row("PLZ");
             ac(g, 1).location = row("JNB");
           },
           home(1), "The runway is too short for the A320."},
      });
}

TEST(FleetFerry, FerryHomeSchedulesTheFlightAndLogsIt) {
  GameState g = airline();
  const uint32_t id = add_aircraft(g, "A320", "JNB");
  ac(g, id).location = row("CPT");
  // Counted because a ferry ordered by hand writes to the aircraft's log and sends no
  // notification. The message comes from the hourly sweep, where the player did not ask for the
  // flight.
  const auto notes = g.notifications.size();
  auto fid = g.ferry_home(id);
  ASSERT_TRUE(fid.has_value()) << fid.error();
  const auto& f = g.flights.back();
  EXPECT_EQ(f.id, *fid);
  EXPECT_TRUE(f.ferry);
  EXPECT_EQ(f.origin, row("CPT"));
  EXPECT_EQ(f.dest, row("JNB"));
  EXPECT_DOUBLE_EQ(f.distance_km, engine::geo::airport_distance_km(row("CPT"), row("JNB")));
  EXPECT_EQ(ac(g, id).log.back().text, "Ferry home to JNB scheduled");
  // Ordering moves nothing yet: base and location stay as they were, and the waiting flight alone
  // stops a second order in the last line.
  EXPECT_EQ(ac(g, id).base, row("JNB"));
  EXPECT_EQ(ac(g, id).location, row("CPT"));
  EXPECT_EQ(g.notifications.size(), notes);
  EXPECT_EQ(error_of(g.ferry_home(id)), "ZS-AAA is already flying or waiting for a ferry flight.");
}

// ---------------------------------------------------------------------------
// Transfers
// ---------------------------------------------------------------------------

TEST(FleetTransfer, Refusals) {
  auto move_to = [](uint32_t id, uint64_t to) {
    return [id, to](GameState& g) { return error_of(g.transfer_aircraft(id, to)); };
  };
  const uint64_t cpt = row("CPT");
  run_cases(
      [] {
        GameState g = airline();
        // One gate gives CPT two places, both free at the start. PLZ is a base as well, so the
        // cases about its short runway get past the check for a base.
        add_base(g, "CPT", 1);
        add_base(g, "PLZ", 1);
        add_aircraft(g, "A320", "JNB");  // id 1
        return g;
      },
      {
          {"unknown aircraft", [](GameState&) {}, move_to(9, 300), "Aircraft not found."},
          {"unknown airport", [](GameState&) {}, move_to(1, 198), "Unknown airport."},
          {"not a base", [](GameState&) {}, move_to(1, row("DUR")), "DUR is not one of your bases."},
          {"same base", [](GameState& g) { ac(g, 1).location = row("DUR"); }, move_to(1, row("JNB")),
           "ZS-AAA is already based at JNB."},
          {"away", [](GameState& g) { ac(g, 1).location = row("DUR"); }, move_to(1, cpt),
           "ZS-AAA must be at its base (JNB) to be transferred."},
          {"schedules",
           [](GameState& g) {
             // Sets the first weekday and leaves the other six false; a single flying day is
             // enough to block the transfer. The aircraft is grounded too, which fixes that
             // schedules are reported first.
             add_schedule(g, 1, {true});
             ac(g, 1).grounded = true;
           },
           move_to(1, cpt), "ZS-AAA still has schedules. Remove them before transferring it."},
          {"maintenance",
           [](GameState& g) {
             // The job still has one minute to run. Grounded and in maintenance at once, the
             // aircraft must be refused for the maintenance.
             ac(g, 1).maintenance = MaintJob{MaintKind::Inspection, 0, g.minute + 1, 0, {}, {}};
             ac(g, 1).grounded = true;
           },
           move_to(1, cpt), "ZS-AAA is in maintenance."},
          {"grounded", [](GameState& g) { ac(g, 1).grounded = true; }, move_to(1, cpt), "ZS-AAA is grounded."},
          {"flying", [](GameState& g) { ac(g, 1).current_flight = 8; }, move_to(1, cpt),
           "ZS-AAA is already flying or waiting for a ferry flight."},
          {"ferry open",
           [](GameState& g) {
             add_flight(g, 1, "JNB", "CPT", FlightStatus::Scheduled, g.minute + 30);
             g.flights.back().ferry = true;
           },
           move_to(1, cpt), "ZS-AAA is already flying or waiting for a ferry flight."},
          {"out of range", [](GameState& g) { ac(g, 1).type_id = "B1900D"; }, move_to(1, cpt),
           "CPT is out of range for the Beechcraft 1900D: 1272 km against a range of 1200 km."},
          {"runway at the new base", [](GameState&) {}, move_to(1, row("PLZ")), "The runway is too short for the A320."},
          {"runway at the old base",
           [](GameState& g) {
             // Base and location must move together. Otherwise the aircraft would count as away
             // from its base and be refused before the runway is looked at.
             ac(g, 1).base = ac(g, 1).location = row("PLZ");
           },
           move_to(1, cpt), "The runway is too short for the A320."},
          {"gates full",
           [](GameState& g) {
             // Two based ATRs use up the two places of the single gate. Aircraft and route are
             // otherwise fit for the transfer, so the missing place is the one obstacle left.
             add_aircraft(g, "AT76", "CPT", "ZS-C1");
             add_aircraft(g, "AT76", "CPT", "ZS-C2");
           },
           move_to(1, cpt), "No gate capacity at CPT: buy or lease another gate first."},
          {"fine", [](GameState&) {}, move_to(1, cpt), std::nullopt},
      });
}

TEST(FleetTransfer, TwoTransfersFillAOneGateBase) {
  GameState g = airline();
  add_base(g, "CPT", 1);
  const uint32_t a = add_aircraft(g, "A320", "JNB", "ZS-AAA");
  const uint32_t b = add_aircraft(g, "A320", "JNB", "ZS-BBB");
  const uint32_t c = add_aircraft(g, "A320", "JNB", "ZS-CCC");
  auto fa = g.transfer_aircraft(a, row("CPT"));
  ASSERT_TRUE(fa.has_value()) << fa.error();
  // A place at CPT must be held although nobody is based there yet. Counting based aircraft alone
  // would find CPT empty and let the third transfer through.
  EXPECT_EQ(ac(g, a).base, row("JNB")) << "the base changes when the ferry lands";
  EXPECT_EQ(ac(g, a).log.back().text, "Transfer to CPT scheduled");
  EXPECT_EQ(g.flights.back().origin, row("JNB"));
  EXPECT_EQ(g.flights.back().dest, row("CPT"));
  ASSERT_TRUE(g.transfer_aircraft(b, row("CPT")).has_value());
  // The two ferries hold both places. The purchase in the next statement is refused by the same
  // count, but with its own wording, so the two messages cannot be merged without changing this
  // test.
  EXPECT_EQ(error_of(g.transfer_aircraft(c, row("CPT"))), "No gate capacity at CPT: buy or lease another gate first.");
  EXPECT_EQ(error_of(g.buy_aircraft("AT76", row("CPT"), {70, 0, 0})),
            "No gate capacity at CPT: every gate parks two based aircraft. Buy or lease another gate first.");
}

// ---------------------------------------------------------------------------
// The hourly sweep
// ---------------------------------------------------------------------------

TEST(FleetSweep, StrandedIdleAircraftFlyHome) {
  struct Case {
    std::string name;
    std::function<void(GameState&, uint32_t)> setup;
    bool ferried;
  };
  // Adds a flight that leaves from CPT, where the aircraft stands, with a chosen status, delay in
  // minutes and direction. A waiting flight from there means that the aircraft still has work and
  // must not be sent home.
  auto flight_from_here = [](FlightStatus s, uint64_t in, uint8_t dir) {
    return [=](GameState& g, uint32_t id) { add_flight(g, id, "CPT", "DUR", s, g.minute + in, dir); };
  };
  // Departures in 359 and 360 minutes lie on either side of six hours, and both keep the aircraft
  // where it is. A landed flight does not, so the aircraft is ferried. The B1900D cannot cover the
  // 1,272 km with its range of 1,200 km and is left alone without a message.
  const std::vector<Case> cases = {
      {"nothing to fly", [](GameState&, uint32_t) {}, true},
      {"return leg waiting", flight_from_here(FlightStatus::Scheduled, 5'000, 1), false},
      {"outbound within six hours", flight_from_here(FlightStatus::Scheduled, 359, 0), false},
      {"outbound later still blocks the ferry", flight_from_here(FlightStatus::Scheduled, 360, 0), false},
      {"boarding here", flight_from_here(FlightStatus::Boarding, 0, 0), false},
      {"landed flight does not wait", flight_from_here(FlightStatus::Landed, 0, 0), true},
      {"at base", [](GameState& g, uint32_t id) { ac(g, id).location = row("JNB"); }, false},
      {"flying", [](GameState& g, uint32_t id) { ac(g, id).current_flight = 50; }, false},
      {"in maintenance",
       [](GameState& g, uint32_t id) {
         ac(g, id).maintenance = MaintJob{MaintKind::Unscheduled, 0, g.minute + 60, 0, {}, {}};
       },
       false},
      {"grounded", [](GameState& g, uint32_t id) { ac(g, id).grounded = true; }, false},
      {"out of range stays silently", [](GameState& g, uint32_t id) { ac(g, id).type_id = "B1900D"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    const uint32_t id = add_aircraft(g, "A320", "JNB");
    ac(g, id).location = row("CPT");
    c.setup(g, id);
    const GameState before = g;
    g.auto_ferry_home();
    if (!c.ferried) {
      // Where no ferry is due the whole state must be unchanged, notifications and next_id
      // included. The sweep repeats, so even a harmless message would pile up hour after hour.
      EXPECT_TRUE(same_state(before, g));
      continue;
    }
    // Counted against the state before, because the case with the landed flight already has one in
    // the list.
    ASSERT_EQ(g.flights.size(), before.flights.size() + 1);
    EXPECT_TRUE(g.flights.back().ferry);
    EXPECT_EQ(g.flights.back().dest, row("JNB"));
    const auto& n = g.notifications.front();
    EXPECT_EQ(n.level, NoteLevel::Info);
    EXPECT_EQ(n.category, NoteCategory::Fleet);
    EXPECT_EQ(n.title, "Aircraft ferrying home");
    EXPECT_EQ(n.text, "ZS-AAA is away from its base with nothing to fly, so it is being flown home empty.");
  }
}

TEST(FleetSweep, FleetOrderAndOneFerryEach) {
  GameState g = airline();
  for (std::string reg : {"ZS-AAA", "ZS-BBB"}) {
    const uint32_t id = add_aircraft(g, "A320", "JNB", reg);
    // Both aircraft stand at the same foreign airport, so one sweep has to handle them separately,
    // with a ferry and a message for each.
    ac(g, id).location = row("DUR");
  }
  g.auto_ferry_home();
  ASSERT_EQ(g.flights.size(), 2u);
  // The newest message is at the front, so ZS-BBB there means that ZS-AAA was handled first, in
  // the order of the fleet.
  EXPECT_TRUE(g.notifications[0].text.starts_with("ZS-BBB"));
  EXPECT_TRUE(g.notifications[1].text.starts_with("ZS-AAA"));
  // The first ferries have not left yet, so the aircraft are still away from base with no current
  // flight. The waiting ferry is what keeps the second sweep from ordering another.
  g.auto_ferry_home();
  EXPECT_EQ(g.flights.size(), 2u) << "a ferry already waiting blocks another";
}

}  // namespace
