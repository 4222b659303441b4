// The Care & upgrades rules as data: when checks may be ordered and which
// note shows, the running job's progress, the threshold the slider queues,
// the upgrade cards' states, the base panel's buttons and the transfer choice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/screens/fleet.hpp"
#include "fleet_fixtures.hpp"

namespace {

using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::MaintJob;
using engine::state::MaintKind;
using engine::state::UpgradeKind;
using namespace ui::fleet;

using fleet_fixtures::add_idle;
using fleet_fixtures::airport;
using fleet_fixtures::open_everything;

// Each call builds a new game from the same seed, so a change made for one table row never reaches
// the next and registrations repeat from run to run.
GameState demo() { return fleet_fixtures::demo_game(7); }

// Sets only the kind and the two minutes; the other fields keep their defaults. Nothing checks
// that end follows start, and the progress test relies on that to build empty and reversed jobs.
MaintJob job(MaintKind kind, uint64_t start, uint64_t end) {
  MaintJob j;
  j.kind = kind;
  j.start = start;
  j.end = end;
  return j;
}

// ---- maintenance -------------------------------------------------------------------

TEST(FleetCareRules, MaintenanceMatrix) {
  // In every row enabled equals can_order and allowed_here together, so a failure on enabled alone
  // points at how the two are joined.
  struct Case {
    std::string_view name;
    // A plain function pointer takes only lambdas that capture nothing. That is why the clock and
    // the away airport are passed in as arguments.
    void (*set)(Aircraft&, uint64_t minute, uint64_t away);
    bool can_order, allowed_here, enabled;
    std::string_view note;
  };
  // The rows with condition 20.0 and 19.9 pin a strict limit: away from base, 20.0 is still
  // refused and 19.9 is let through. Grounding lets an aircraft through whatever its condition.
  // The note follows the place and the state of the aircraft, not whether it is busy, so "busy
  // away" still shows the refusal.
  const std::vector<Case> table = {
      {"at its base", [](Aircraft&, uint64_t, uint64_t) {}, true, true, true, ""},
      {"away", [](Aircraft& a, uint64_t, uint64_t away_row) { a.location = away_row; }, true, false, false, NOTE_AWAY_REFUSED},
      {"away at 20%", [](Aircraft& a, uint64_t, uint64_t away_row) { a.location = away_row; a.condition = 20.0; }, true, false, false,
       NOTE_AWAY_REFUSED},
      {"away below 20%", [](Aircraft& a, uint64_t, uint64_t away_row) { a.location = away_row; a.condition = 19.9; }, true, true, true,
       NOTE_AWAY_REPAIR},
      {"away and grounded", [](Aircraft& a, uint64_t, uint64_t away_row) { a.location = away_row; a.grounded = true; }, true, true, true,
       NOTE_AWAY_REPAIR},
      {"grounded at its base", [](Aircraft& a, uint64_t, uint64_t) { a.grounded = true; }, true, true, true, ""},
      {"busy", [](Aircraft& a, uint64_t, uint64_t) { a.current_flight = 4242; }, false, true, false, ""},
      {"busy away", [](Aircraft& a, uint64_t, uint64_t away_row) { a.current_flight = 4242; a.location = away_row; }, false, false, false,
       NOTE_AWAY_REFUSED},
      {"in a job", [](Aircraft& a, uint64_t m, uint64_t) { a.maintenance = job(MaintKind::ACheck, m, m + 480); }, false, true,
       false, ""},
      {"in a job, away and grounded",
       [](Aircraft& a, uint64_t m, uint64_t away_row) {
         // The job starts at the current minute and runs 300 more, so it is still open when the
         // rules are read. It blocks the order while the repair note stays.
         a.maintenance = job(MaintKind::Unscheduled, m, m + 300);
         a.location = away_row;
         a.grounded = true;
       },
       false, true, false, NOTE_AWAY_REPAIR},
  };
  for (const Case& c : table) {
    // A new game per row, because the setters leave flights, jobs and locations behind.
    GameState g = demo();
    const uint32_t id = add_idle(g);
    // The demo has one base, JNB, so CPT counts as away until a test establishes a base there.
    c.set(*g.aircraft_by_id(id), g.minute, airport("CPT"));
    const MaintenanceRules r = maintenance_rules(g, *g.aircraft_by_id(id));
    EXPECT_EQ(r.can_order, c.can_order) << c.name;
    EXPECT_EQ(r.allowed_here, c.allowed_here) << c.name;
    EXPECT_EQ(r.enabled(), c.enabled) << c.name;
    EXPECT_EQ(r.note, c.note) << c.name;
  }
}

TEST(FleetCareRules, AnotherBaseCountsAsABase) {
  GameState g = demo();
  // This has to come before establish_base, which needs the money and the opened features to
  // succeed here.
  open_everything(g);
  const uint64_t cpt = airport("CPT");
  // Asserted rather than expected: without the second base the aircraft would simply be away and
  // the checks below would test another rule.
  ASSERT_TRUE(g.establish_base(cpt).has_value());
  const uint32_t id = add_idle(g);
  g.aircraft_by_id(id)->location = cpt;  // away from its own base, but at a base
  const MaintenanceRules r = maintenance_rules(g, *g.aircraft_by_id(id));
  EXPECT_TRUE(r.enabled());
  // The aircraft's own base is still JNB, so at_base must look at all the airline's bases and not
  // compare location with base alone.
  EXPECT_TRUE(r.at_base);
  EXPECT_EQ(r.note, "");
}

// Reads every orderable cost at JNB, then moves and grounds the same aircraft and expects each
// cost to be 1.5 times the first reading.
TEST(FleetCareRules, RepairsAwayFromEveryBaseCostHalfAsMuchAgain) {
  GameState g = demo();
  const uint32_t id = add_idle(g);
  // Set before the first reading, so both sets of costs are taken with the same hangar value at
  // JNB.
  g.holding(airport("JNB"))->hangar = 0;
  std::vector<int64_t> at_base;
  // These must be read before the aircraft moves; read afterwards, the away cost would be compared
  // with 1.5 times itself.
  for (const MaintKind k : ORDERABLE) at_base.push_back(g.maintenance_cost(id, k));
  g.aircraft_by_id(id)->location = airport("CPT");
  g.aircraft_by_id(id)->grounded = true;
  for (std::size_t i = 0; i < ORDERABLE.size(); ++i) {
    // An odd cost gives a half, as 1,001 gives 1,501.5, so the expectation rounds with the
    // engine's own function instead of truncating.
    EXPECT_EQ(g.maintenance_cost(id, ORDERABLE[i]), engine::num::round_i64(1.5 * double(at_base[i]))) << i;
  }
}

TEST(FleetCareRules, JobProgressNeverWrapsAndAnEmptyJobIsDone) {
  struct Case {
    // The times are unsigned, so subtracting a later minute from an earlier one wraps to a huge
    // number instead of going negative. The rows put the minute before, inside and after the job
    // to catch that.
    uint64_t start, end, minute;
    uint64_t remaining;
    float fraction;
  };
  // In the second row 120 of 480 minutes have passed, giving 0.25 with 360 remaining. At minute
  // 900 the remaining time is 1,480 - 900 = 580, longer than the job itself, while the fraction
  // stays at 0. In the last row 5 minutes of the largest possible span is 0 within the tolerance.
  for (const Case c : {
           Case{1'000, 1'480, 1'000, 480, 0.0f},
           Case{1'000, 1'480, 1'120, 360, 0.25f},
           Case{1'000, 1'480, 1'480, 0, 1.0f},
           Case{1'000, 1'480, 2'000, 0, 1.0f},   // past its end, not yet closed: 0h 00m and full
           Case{1'000, 1'480, 900, 580, 0.0f},   // not started (a job from a save ahead of the clock)
           Case{1'000, 1'000, 1'000, 0, 1.0f},   // starts where it ends: full, no division by zero
           Case{1'000, 1'000, 500, 500, 1.0f},
           Case{2'000, 1'000, 1'500, 0, 1.0f},   // ends before it starts
           Case{0, std::numeric_limits<uint64_t>::max(), 5, std::numeric_limits<uint64_t>::max() - 5, 0.0f},
       }) {
    const JobProgress p = job_progress(job(MaintKind::ACheck, c.start, c.end), c.minute);
    // Minutes are whole and compared exactly; only the fraction gets a tolerance.
    EXPECT_EQ(p.remaining, c.remaining) << c.start << ".." << c.end << " at " << c.minute;
    EXPECT_NEAR(p.fraction, c.fraction, 1e-6f) << c.start << ".." << c.end << " at " << c.minute;
  }
}

TEST(FleetCareRules, TheSliderQueuesWholePercentsWithinItsRange) {
  struct Case {
    double slider, queued;
  };
  // Halves round up, as 37.5 gives 38, and results stay within 0 to 80, so 95 gives 80 and -3
  // gives 0. NaN needs a rule of its own, because every ordered comparison with it is false and a
  // plain clamp would pass it through.
  for (const Case c : {Case{37.4, 37}, Case{37.5, 38}, Case{0.4, 0}, Case{79.6, 80}, Case{80, 80}, Case{0, 0},
                       Case{-3, 0}, Case{95, 80}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
                       Case{-std::numeric_limits<double>::infinity(), 0}}) {
    EXPECT_EQ(slider_threshold(c.slider), c.queued) << c.slider;
  }
}

// ---- upgrades ---------------------------------------------------------------------------

TEST(FleetCareRules, UpgradeMatrix) {
  using S = UpgradeState;
  struct Case {
    std::string_view code;
    // The order must match UPGRADE_KINDS, because the loop below indexes both with the same i.
    std::array<S, 3> states;  // winglets, Wi-Fi, premium seats
  };
  const std::vector<Case> table = {
      {"AT76", {S::NotAvailable, S::Offered, S::Offered}},        // turboprop
      {"DH8D", {S::NotAvailable, S::Offered, S::Offered}},        // turboprop
      {"AT7F", {S::NotAvailable, S::NotAvailable, S::NotAvailable}},  // size class 1, freighter
      {"B77F", {S::Offered, S::NotAvailable, S::NotAvailable}},   // jet freighter
      {"A320", {S::Offered, S::Offered, S::Offered}},             // passenger jet
  };
  // One game serves all rows, since each row adds its own aircraft and installs nothing that
  // succeeds.
  GameState g = demo();
  // With every feature open no card may carry a lock, which lets the loop expect locked to be
  // empty throughout.
  open_everything(g);
  for (const Case& c : table) {
    const uint32_t id = add_idle(g, c.code);
    for (std::size_t i = 0; i < UPGRADE_KINDS.size(); ++i) {
      const UpgradeCard card = upgrade_card(g, *g.aircraft_by_id(id), UPGRADE_KINDS[i]);
      EXPECT_EQ(card.state, c.states[i]) << c.code << " " << card.name;
      EXPECT_TRUE(card.enabled) << c.code << ": idle at its base";
      EXPECT_EQ(card.locked, std::nullopt);
      // The engine agrees: what is not offered is refused with its reason.
      if (c.states[i] == S::NotAvailable) {
        // Only kinds that are not available are tried. Installing an offered one would start a job
        // and disable the cards checked after it.
        EXPECT_FALSE(g.install_upgrade(id, UPGRADE_KINDS[i]).has_value());
      }
    }
  }
}

TEST(FleetCareRules, UpgradeCardsNamePriceAndEffect) {
  GameState g = demo();
  open_everything(g);
  const uint32_t id = add_idle(g, "A320");
  // The reference stays in use to the end of the test, and no aircraft is added after this point.
  const Aircraft& a = *g.aircraft_by_id(id);
  std::vector<UpgradeCard> cards;
  for (const UpgradeKind k : UPGRADE_KINDS) cards.push_back(upgrade_card(g, a, k));
  EXPECT_EQ(cards[0].name, "Winglets");
  EXPECT_EQ(cards[0].effect, "Less fuel burn");
  EXPECT_EQ(cards[1].name, "Wi-Fi");
  EXPECT_EQ(cards[1].effect, "Ancillary income");
  EXPECT_EQ(cards[2].name, "Premium seats");
  EXPECT_EQ(cards[2].effect, "Higher demand");
  const int64_t price = data::aircraft::aircraft_type("A320").price;
  // Cross-multiplied to compare the ratio in whole numbers. For a type costing 100,000,000 the
  // prices would be 2,500,000, 800,000 and 1,500,000, and 2,500,000 * 8 equals 800,000 * 25.
  EXPECT_EQ(cards[0].price * 8, cards[1].price * 25) << "25 : 8 : 15";
  EXPECT_EQ(cards[2].price * 8, cards[1].price * 15);
  EXPECT_EQ(cards[0].price, engine::num::round_i64(0.025 * double(price)));
  // Ties the card to the engine's own quote, so the price shown can't drift from the one the
  // engine names.
  for (const UpgradeCard& c : cards) EXPECT_EQ(c.price, g.upgrade_cost(id, c.kind)) << c.name;
}

TEST(FleetCareRules, UpgradeButtonsOnlyAtBaseAndIdleAndFittedShowsInstalled) {
  struct Case {
    std::string_view name;
    void (*set)(Aircraft&);
    bool enabled;
  };
  // The away row needs only a location that differs from the base, so base + 1 will do.
  const std::vector<Case> table = {
      {"idle at its base", [](Aircraft&) {}, true},
      {"away", [](Aircraft& a) { a.location = a.base + 1; }, false},
      {"boarding or flying", [](Aircraft& a) { a.current_flight = 77; }, false},
      {"in maintenance", [](Aircraft& a) { a.maintenance = job(MaintKind::Inspection, 0, 120); }, false},
      {"grounded at its base", [](Aircraft& a) { a.grounded = true; }, true},
  };
  GameState g = demo();
  open_everything(g);
  for (const Case& c : table) {
    const uint32_t id = add_idle(g, "A320");
    // Fetched after add_idle and dropped before the next row adds an aircraft, so it doesn't
    // matter whether adding one moves the others.
    Aircraft& a = *g.aircraft_by_id(id);
    c.set(a);
    for (const UpgradeKind k : UPGRADE_KINDS) {
      EXPECT_EQ(upgrade_card(g, a, k).enabled, c.enabled) << c.name;
      // Being away or busy turns the button off but leaves the state at Offered; enabled and state
      // are separate answers.
      EXPECT_EQ(upgrade_card(g, a, k).state, UpgradeState::Offered) << c.name;
    }
    // Fits all three by hand, without running jobs. Installed must show in every row, also for an
    // aircraft that is away or flying.
    a.upgrades = {true, true, true};
    for (const UpgradeKind k : UPGRADE_KINDS) EXPECT_EQ(upgrade_card(g, a, k).state, UpgradeState::Installed) << c.name;
  }

  // An upgrade underway keeps its price until the job ends.
  const uint32_t id = add_idle(g, "A320");
  ASSERT_TRUE(g.install_upgrade(id, UpgradeKind::Winglets).has_value());
  const UpgradeCard underway = upgrade_card(g, *g.aircraft_by_id(id), UpgradeKind::Winglets);
  EXPECT_EQ(underway.state, UpgradeState::Offered);
  EXPECT_FALSE(underway.enabled);
  // Setting the minute runs no game logic, so process_maintenance is called by hand. The clock
  // stands exactly on the end, which shows that a job completes at that minute and not one later.
  g.minute = g.aircraft_by_id(id)->maintenance->end;
  g.process_maintenance();
  EXPECT_EQ(upgrade_card(g, *g.aircraft_by_id(id), UpgradeKind::Winglets).state, UpgradeState::Installed);
}

TEST(FleetCareRules, ALockedWifiCarriesTheFeaturesMessage) {
  GameState g = demo();
  // Level 1, and open_everything is not called, so the feature stays closed.
  g.airline.xp = 0;
  const uint32_t id = add_idle(g, "A320");
  const auto locked = g.require(engine::design::Feature::Wifi);
  ASSERT_FALSE(locked.has_value()) << "Wi-Fi is locked at level 1";
  const UpgradeCard wifi = upgrade_card(g, *g.aircraft_by_id(id), UpgradeKind::Wifi);
  // Compared with the engine's own refusal, so a change of wording there does not break the test.
  EXPECT_EQ(wifi.locked, locked.error());
  EXPECT_EQ(wifi.state, UpgradeState::Offered);
  // A lock does not clear enabled, so code that draws the button has to look at both.
  EXPECT_TRUE(wifi.enabled) << "it could otherwise be installed";
  EXPECT_EQ(upgrade_card(g, *g.aircraft_by_id(id), UpgradeKind::Winglets).locked, std::nullopt);
  EXPECT_EQ(upgrade_card(g, *g.aircraft_by_id(id), UpgradeKind::PremiumSeats).locked, std::nullopt);
}

// ---- base and ownership -------------------------------------------------------------------

TEST(FleetCareRules, BaseAndOwnershipButtons) {
  struct Case {
    std::string_view name;
    void (*set)(Aircraft&);
    // The whole struct is compared. A member a row does not name is expected to keep its default,
    // so an extra button fails the test too.
    CareRules rules;
  };
  // Only a current flight sets busy and takes away dispose; maintenance does neither. Ferry needs
  // an aircraft that is away, not grounded, not in a job and not flying.
  const std::vector<Case> table = {
      {"at its base", [](Aircraft&) {}, {.transfer = true, .dispose = true}},
      {"away", [](Aircraft& a) { a.location = a.base + 1; }, {.away = true, .ferry = true, .dispose = true}},
      {"away and grounded", [](Aircraft& a) { a.location = a.base + 1; a.grounded = true; },
       {.away = true, .grounded_note = true, .dispose = true}},
      {"away in maintenance",
       [](Aircraft& a) { a.location = a.base + 1; a.maintenance = job(MaintKind::Unscheduled, 0, 300); },
       {.away = true, .dispose = true}},
      {"away and flying", [](Aircraft& a) { a.location = a.base + 1; a.current_flight = 9; },
       {.away = true, .busy = true}},
      {"flying from its base", [](Aircraft& a) { a.current_flight = 9; }, {.busy = true}},
      // The engine answers a transfer of an aircraft in maintenance or grounded.
      {"grounded at its base", [](Aircraft& a) { a.grounded = true; }, {.transfer = true, .dispose = true}},
      {"in maintenance at its base", [](Aircraft& a) { a.maintenance = job(MaintKind::CCheck, 0, 4'320); },
       {.transfer = true, .dispose = true}},
  };
  for (const Case& c : table) {
    // care_rules gets no game, so a bare aircraft is enough and away can only mean that location
    // differs from base.
    Aircraft a;
    a.base = a.location = 10;
    c.set(a);
    EXPECT_EQ(care_rules(a), c.rules) << c.name;
  }
}

TEST(FleetCareRules, TransferTargetsAreTheOtherBasesAndTheChoiceIsRepaired) {
  GameState g = demo();
  open_everything(g);
  const uint64_t jnb = airport("JNB"), cpt = airport("CPT"), dur = airport("DUR");
  const uint32_t id = add_idle(g);
  EXPECT_TRUE(transfer_targets(g, *g.aircraft_by_id(id)).empty()) << "the demo's one base";
  ASSERT_TRUE(g.establish_base(cpt).has_value());
  // The second establish_base call is evaluated only when the first has failed, so it neither
  // founds a base twice nor reads an error from a success.
  ASSERT_TRUE(g.establish_base(dur).has_value()) << g.establish_base(dur).error();
  EXPECT_THAT(transfer_targets(g, *g.aircraft_by_id(id)), testing::ElementsAre(cpt, dur));
  // Only the base changes while the aircraft still stands at JNB, so the targets must leave out
  // its base and not its location. ElementsAre checks their order as well.
  g.aircraft_by_id(id)->base = cpt;
  EXPECT_THAT(transfer_targets(g, *g.aircraft_by_id(id)), testing::ElementsAre(jnb, dur));

  struct Case {
    std::vector<uint64_t> targets;
    std::optional<uint64_t> remembered, choice;
  };
  // A remembered target is kept only if it is still in the list; otherwise the first target is
  // taken. With no targets there is no choice, even when one is remembered.
  for (const Case& c : std::vector<Case>{
           {{cpt, dur}, std::nullopt, cpt},
           {{cpt, dur}, dur, dur},
           {{cpt, dur}, jnb, cpt},          // its own base, or no longer a base
           {{cpt, dur}, 197, cpt},
           {{}, dur, std::nullopt},
           {{}, std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(transfer_choice(c.targets, c.remembered), c.choice);
  }
}

}  // namespace
