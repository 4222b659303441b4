// Maintenance: costs, durations, ordering checks, finishing jobs, grounding,
// the status code and the automatic A-check.
#include "engine/maintenance.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/num.hpp"
#include "engine/rng.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"
#include "fleet_fixture.hpp"

namespace {

using namespace fleet_fixture;
using engine::maintenance::AircraftStatus;
using engine::state::Cabin;
using engine::state::MaintJob;
using engine::state::MaintKind;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::TxCategory;
using engine::state::UpgradeKind;

// Index of the engineers' slot in g.staff.groups, fixed at compile time, so tests can set the head
// count directly instead of hiring.
constexpr uint8_t ENGINEERS = engine::staff::group_index(engine::staff::Group::Engineers);

// Creates the holding when the airport has none yet. That does not turn the airport into a base,
// which the Cape Town hangar test below depends on.
void set_hangar(GameState& g, std::string_view iata, uint8_t level) { g.holding_mut_or_insert(row(iata)).hangar = level; }

// An A320 at Johannesburg with a full engineering team.
GameState with_a320(uint32_t* id) {
  // The new aircraft's id goes back through the pointer, so the state itself can be returned by
  // value. Three engineers are full cover for one A320: in the duration table the same three count
  // as half for two of them.
  GameState g = airline();
  *id = add_aircraft(g, "A320", "JNB");
  g.staff.groups[ENGINEERS].count = 3;
  return g;
}

// Writes the job straight into the aircraft, past start_job, so no cash, ledger entry or log line
// changes. The cost is 0 and the start is the current minute. An end equal to g.minute makes the
// job due at the next process_maintenance.
void put_job(GameState& g, uint32_t id, MaintKind kind, uint64_t end, std::optional<Cabin> cabin = std::nullopt,
             std::optional<UpgradeKind> upgrade = std::nullopt) {
  ac(g, id).maintenance = MaintJob{kind, g.minute, end, 0, cabin, upgrade};
}

// ---------------------------------------------------------------------------
// Costs
// ---------------------------------------------------------------------------

TEST(MaintenanceCost, A320FiguresAtBaseAwayAndWithHangar) {
  // The four costs stand in the order in which the loop reads them by index, so a reordered row
  // would be compared with the wrong kind of job.
  struct Case {
    std::string name;
    uint8_t hangar;  // at Johannesburg
    bool away;       // grounded at Cape Town, not a base
    std::array<int64_t, 4> costs;  // inspection, A, C, unscheduled
  };
  // Away from the bases the price is 1.5 times the base price: 181,800 becomes 272,700 for an
  // inspection. Hangar level 3 charges 55% for the three checks that can be ordered (1,090,800
  // becomes 599,940), while an unscheduled repair keeps its full 1,454,400. In the last row the
  // hangar stands at Johannesburg and the aircraft at Cape Town, so the away price applies
  // undiminished.
  const std::vector<Case> cases = {
      {"base without hangar", 0, false, {181'800, 1'090'800, 7'272'000, 1'454'400}},
      {"away from the bases", 0, true, {272'700, 1'636'200, 10'908'000, 2'181'600}},
      {"hangar level 3", 3, false, {99'990, 599'940, 3'999'600, 1'454'400}},
      {"home hangar does not help away", 3, true, {272'700, 1'636'200, 10'908'000, 2'181'600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = 0;
    GameState g = with_a320(&id);
    set_hangar(g, "JNB", c.hangar);
    if (c.away) {
      ac(g, id).location = row("CPT");
      ac(g, id).grounded = true;
    }
    EXPECT_EQ(g.maintenance_cost(id, MaintKind::Inspection), c.costs[0]);
    EXPECT_EQ(g.maintenance_cost(id, MaintKind::ACheck), c.costs[1]);
    EXPECT_EQ(g.maintenance_cost(id, MaintKind::CCheck), c.costs[2]);
    EXPECT_EQ(g.maintenance_cost(id, MaintKind::Unscheduled), c.costs[3]);
    // Refits and upgrades have no price in this function, wherever the aircraft stands and
    // whatever the hangar level.
    EXPECT_EQ(g.maintenance_cost(id, MaintKind::CabinRefit), 0);
    EXPECT_EQ(g.maintenance_cost(id, MaintKind::Upgrade), 0);
  }
  // An id that is not in the fleet yields 0 rather than an error.
  EXPECT_EQ(airline().maintenance_cost(77, MaintKind::CCheck), 0);
}

// A hangar cuts cost and time where the airline has a base, not merely a holding. With level 3 at
// Cape Town the A-check still costs 1.5 × 1,090,800 = 1,636,200 and still takes the full 480
// minutes.
TEST(MaintenanceCost, HangarOfANonBaseHoldingDoesNotCount) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  set_hangar(g, "CPT", 3);  // a holding, but not a base
  ac(g, id).location = row("CPT");
  EXPECT_EQ(g.maintenance_cost(id, MaintKind::ACheck), 1'636'200);
  EXPECT_EQ(g.maintenance_duration(id, MaintKind::ACheck), 480u);
}

// ---------------------------------------------------------------------------
// Durations
// ---------------------------------------------------------------------------

TEST(MaintenanceDuration, HangarAndEngineersSetTheLength) {
  // The fleet is part of each case because engineer cover is measured against the aircraft owned,
  // not against the one being serviced.
  struct Case {
    std::string name;
    std::vector<std::string> fleet;
    uint32_t engineers;
    uint8_t hangar;
    MaintKind kind;
    uint32_t minutes;
  };
  // Hangar level and staffing multiply. Level 2 cuts an A-check from 480 to 288 minutes, and half
  // the engineers double that to 576. Level 3 cuts a C-check from 4,320 to 1,728. The slowdown is
  // capped, since a tenth of the engineers and none at all both give 300 minutes for an
  // inspection. Thirty engineers on one A320 stay at 480, so surplus staff gain nothing.
  const std::vector<Case> cases = {
      {"A-check, hangar 2, half the engineers", {"A320", "A320"}, 3, 2, MaintKind::ACheck, 576},
      {"C-check, hangar 3, full cover", {"A320"}, 3, 3, MaintKind::CCheck, 1'728},
      {"inspection, a tenth of the engineers", {"AT76", "AT76", "AT76", "AT76", "AT76"}, 1, 0, MaintKind::Inspection,
       300},
      {"no engineers at all", {"A320"}, 0, 0, MaintKind::Inspection, 300},
      {"overstaffed is no faster", {"A320"}, 30, 0, MaintKind::ACheck, 480},
      {"refit is fixed", {"A320"}, 0, 3, MaintKind::CabinRefit, 360},
      {"upgrade is fixed", {"A320"}, 0, 3, MaintKind::Upgrade, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline();
    uint32_t first = 0;
    for (const std::string& t : c.fleet) {
      const uint32_t id = add_aircraft(g, t, "JNB");
      // Keeps the id of the first aircraft as the one to measure. Zero stands for "not set yet",
      // so this relies on real ids being above 0.
      if (first == 0) first = id;
    }
    g.staff.groups[ENGINEERS].count = c.engineers;
    set_hangar(g, "JNB", c.hangar);
    EXPECT_EQ(g.maintenance_duration(first, c.kind), c.minutes);
  }
}

// With no aircraft there is no location to look up a hangar for and no fleet to staff, so the
// level 3 hangar at Johannesburg has no effect and cover does not slow the work.
TEST(MaintenanceDuration, UnknownAircraftOfAnEmptyFleetTakesTheBaseLength) {
  GameState g = airline();
  set_hangar(g, "JNB", 3);
  EXPECT_EQ(g.maintenance_duration(42, MaintKind::ACheck), 480u);
  EXPECT_EQ(g.maintenance_duration(42, MaintKind::CCheck), 4'320u);
}

// Unscheduled repairs are the random kind. The test repeats the draw on a copy of the generator
// and expects the same length and the same generator state, because an extra or missing draw would
// shift later random results for the same seed.
TEST(MaintenanceDuration, UnscheduledRepairDrawsOnceFromTheGenerator) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  set_hangar(g, "JNB", 1);
  for (uint64_t seed = 0; seed < 50; ++seed) {
    engine::rng::Rng rng = engine::rng::Rng::seeded(seed);
    // The copy must be taken before the call below, while both generators still hold the same
    // state.
    engine::rng::Rng twin = rng;
    const uint32_t got = g.maintenance_duration_with(id, MaintKind::Unscheduled, rng);
    const double drawn = static_cast<double>(twin.range_u64(240, 960));
    // Hangar level 1 takes a fifth off the drawn length, and the result is then rounded to whole
    // minutes: a draw of 600 gives 480.
    EXPECT_EQ(got, engine::num::round_u32(drawn * 0.8));
    EXPECT_EQ(rng.s, twin.s) << "exactly one draw";
  }
  engine::rng::Rng rng = engine::rng::Rng::seeded(1);
  const engine::rng::Rng untouched = rng;
  // The same level 1 hangar applied to a fixed length: 480 × 0.8 = 384.
  EXPECT_EQ(g.maintenance_duration_with(id, MaintKind::ACheck, rng), 384u);
  EXPECT_EQ(rng.s, untouched.s) << "the fixed kinds draw nothing";
}

// ---------------------------------------------------------------------------
// Ordering a check
// ---------------------------------------------------------------------------

TEST(MaintenanceRefusals, StartMaintenance) {
  // A case without a message is expected to succeed. unknown_id makes the loop ask for an id
  // outside the fleet while setup still works on the real aircraft.
  struct Case {
    std::string name;
    std::function<void(GameState&, uint32_t)> setup;
    MaintKind kind;
    bool unknown_id;
    std::optional<std::string> message;
  };
  // Moves the aircraft to Cape Town, which is not a base, without grounding it or lowering its
  // condition.
  auto away = [](GameState& g, uint32_t id) { ac(g, id).location = row("CPT"); };
  // Several rows break two rules at once to pin the order of the checks. An unscheduled repair on
  // an unknown id reports the kind, so the kind is tested before the aircraft is looked up. An
  // aircraft with both a job and a flight reports the job.
  const std::vector<Case> cases = {
      {"kind first", [](GameState&, uint32_t) {}, MaintKind::Unscheduled, true,
       "Only inspections, A-checks and C-checks can be ordered."},
      {"refit cannot be ordered", [](GameState&, uint32_t) {}, MaintKind::CabinRefit, false,
       "Only inspections, A-checks and C-checks can be ordered."},
      {"unknown aircraft", [](GameState&, uint32_t) {}, MaintKind::ACheck, true, "Aircraft not found."},
      {"already in a job",
       [](GameState& g, uint32_t id) {
         // The job and the flight are both set so that the message shows which check comes first.
         put_job(g, id, MaintKind::Inspection, g.minute + 10);
         ac(g, id).current_flight = 5;
       },
       MaintKind::ACheck, false, "ZS-AAA is already in maintenance."},
      {"flying", [](GameState& g, uint32_t id) { ac(g, id).current_flight = 5; }, MaintKind::ACheck, false,
       "ZS-AAA is boarding or flying and cannot enter maintenance."},
      {"away and sound", away, MaintKind::ACheck, false,
       "ZS-AAA can only be serviced at one of your bases (an aircraft that is grounded or below 20% can be repaired "
       "anywhere)."},
      {"away at exactly 20%",
       [away](GameState& g, uint32_t id) {
         away(g, id);
         // The exception for poor condition is strict: at exactly 20.0 the aircraft must still
         // return to a base, while 19.9 in a later row is accepted at Cape Town.
         ac(g, id).condition = 20.0;
       },
       MaintKind::Inspection, false,
       "ZS-AAA can only be serviced at one of your bases (an aircraft that is grounded or below 20% can be repaired "
       "anywhere)."},
      {"away but grounded",
       [away](GameState& g, uint32_t id) {
         away(g, id);
         // Grounding alone is enough to allow service away from base, since the condition is left
         // untouched here.
         ac(g, id).grounded = true;
       },
       MaintKind::ACheck, false, std::nullopt},
      {"away below 20%",
       [away](GameState& g, uint32_t id) {
         away(g, id);
         ac(g, id).condition = 19.9;
       },
       MaintKind::CCheck, false, std::nullopt},
      {"cash short", [](GameState& g, uint32_t) { leave_cash(g, 1'090'799); }, MaintKind::ACheck, false,
       "Not enough cash: the A-check costs R 1,090,800."},
      {"cash short away costs 1.5 times",
       [away](GameState& g, uint32_t id) {
         away(g, id);
         ac(g, id).grounded = true;
         // One rand less than the away price of 7,272,000 × 1.5 = 10,908,000, so the refusal also
         // shows that the cash check uses the price at the aircraft's location.
         leave_cash(g, 10'907'999);
       },
       MaintKind::CCheck, false, "Not enough cash: the C-check costs R 10,908,000."},
      {"cash exactly enough", [](GameState& g, uint32_t) { leave_cash(g, 181'800); }, MaintKind::Inspection, false,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = 0;
    GameState g = with_a320(&id);
    c.setup(g, id);
    // Taken after setup and before the call, so a refused order can be shown to have changed
    // nothing, neither cash nor log nor job.
    const GameState before = g;
    auto result = g.start_maintenance(c.unknown_id ? id + 100 : id, c.kind);
    if (c.message) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.message);
      EXPECT_TRUE(same_state(before, g));
    } else {
      EXPECT_TRUE(result.has_value()) << result.error();
      EXPECT_TRUE(ac(g, id).maintenance.has_value());
    }
  }
}

// The full price is taken when the check is ordered, and the job stores it along with its start
// and end minutes. Condition is not touched until process_maintenance finishes the job.
TEST(MaintenanceJobs, OrderedCheckIsPaidAtTheStart) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  const int64_t cash = g.cash;
  ASSERT_TRUE(g.start_maintenance(id, MaintKind::ACheck).has_value());
  // With full cover and no hangar the check ends 480 minutes after the current minute. The last
  // two fields stay empty because a check carries neither a cabin nor an upgrade.
  const MaintJob want{MaintKind::ACheck, g.minute, g.minute + 480, 1'090'800, std::nullopt, std::nullopt};
  EXPECT_EQ(ac(g, id).maintenance, want);
  EXPECT_EQ(g.cash, cash - 1'090'800);
  // Ledger entries and aircraft logs are appended, so the newest is at the back. Notifications are
  // the other way round, with the newest at the front.
  const auto& t = g.ledger.entries.back();
  EXPECT_EQ(t.category, TxCategory::Maintenance);
  EXPECT_EQ(t.amount, -1'090'800);
  EXPECT_EQ(t.description, "A-check ZS-AAA");
  EXPECT_EQ(t.aircraft, id);
  EXPECT_EQ(ac(g, id).log.back().text, "A-check started");
  EXPECT_EQ(ac(g, id).condition, 100.0) << "the effect comes at the end";
}

// start_job returns no error, so a call it cannot honour has to leave the state as it was. The
// ignored calls carry a cost of 500, which would show in cash and ledger if one of them went
// through.
TEST(MaintenanceJobs, StartJobIgnoresBusyOrUnknownAircraftAndFreeJobs) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  const auto entries = g.ledger.entries.size();
  g.start_job(id, MaintKind::Unscheduled, 0, 300, std::nullopt, std::nullopt);
  EXPECT_EQ(g.ledger.entries.size(), entries) << "a job of cost 0 posts nothing";
  EXPECT_EQ(ac(g, id).log.back().text, "Unscheduled repair started");

  // The snapshot comes after the first job has started, because that job is what makes the
  // aircraft busy for the next call.
  const GameState before = g;
  g.start_job(id, MaintKind::CCheck, 500, 60, std::nullopt, std::nullopt);
  g.start_job(id + 1, MaintKind::CCheck, 500, 60, std::nullopt, std::nullopt);
  EXPECT_TRUE(same_state(before, g));
}

// ---------------------------------------------------------------------------
// Finishing jobs
// ---------------------------------------------------------------------------

TEST(MaintenanceJobs, CompletionRestoresConditionUpToTheCeiling) {
  // age is the age at acquisition and sets the ceiling on condition. after and still_grounded are
  // the values expected once the job has been processed.
  struct Case {
    std::string name;
    MaintKind kind;
    double age;
    double condition;
    bool grounded;
    double after;
    bool still_grounded;
    std::string text;
  };
  // An inspection adds 3 points, an unscheduled repair 5 and an A-check 20, while a C-check goes
  // straight to the ceiling. At 10 years the ceiling is 95, yet a condition of 99 stays at 99, so
  // finishing a job never lowers it. A grounding is lifted when the work brings the aircraft from
  // below 20% to 20% or more: 15 to 35 lifts it, 15 to 18 does not, and 50 to 70 leaves the
  // airline's own grounding in place.
  const std::vector<Case> cases = {
      {"C-check at 10 years", MaintKind::CCheck, 10, 50, false, 95, false,
       "ZS-AAA: C-check finished; condition is 95%."},
      {"C-check at 70 years", MaintKind::CCheck, 70, 40, false, 70, false,
       "ZS-AAA: C-check finished; condition is 70%."},
      {"inspection above the ceiling", MaintKind::Inspection, 10, 99, false, 99, false,
       "ZS-AAA: Inspection finished; condition is 99%."},
      {"inspection keeps a grounding", MaintKind::Inspection, 0, 15, true, 18, true,
       "ZS-AAA: Inspection finished; condition is 18%."},
      {"A-check lifts a grounding", MaintKind::ACheck, 0, 15, true, 35, false,
       "ZS-AAA: A-check finished; condition is 35%. The grounding has been lifted."},
      {"the airline's own grounding stays", MaintKind::ACheck, 0, 50, true, 70, true,
       "ZS-AAA: A-check finished; condition is 70%."},
      {"unscheduled repair", MaintKind::Unscheduled, 0, 10, true, 15, true,
       "ZS-AAA: Unscheduled repair finished; condition is 15%."},
      {"refit leaves condition", MaintKind::CabinRefit, 0, 60, false, 60, false,
       "ZS-AAA: Cabin refit finished; condition is 60%."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = 0;
    GameState g = with_a320(&id);
    ac(g, id).age_at_acquisition = c.age;
    ac(g, id).condition = c.condition;
    ac(g, id).grounded = c.grounded;
    // The job ends at the current minute, so a job counts as due when its end has been reached,
    // not first a minute later.
    put_job(g, id, c.kind, g.minute);
    g.process_maintenance();
    EXPECT_FALSE(ac(g, id).maintenance.has_value());
    EXPECT_DOUBLE_EQ(ac(g, id).condition, c.after);
    EXPECT_EQ(ac(g, id).grounded, c.still_grounded);
    EXPECT_EQ(ac(g, id).log.back().text, fmt::format("{} completed", engine::maintenance::kind_label(c.kind)));
    ASSERT_FALSE(g.notifications.empty());
    const auto& n = g.notifications.front();
    EXPECT_EQ(n.level, NoteLevel::Info);
    EXPECT_EQ(n.category, NoteCategory::Fleet);
    EXPECT_EQ(n.title, fmt::format("{} complete", engine::maintenance::kind_label(c.kind)));
    EXPECT_EQ(n.text, c.text);
  }
}

// The new cabin and the upgrade travel inside the job and reach the aircraft when it completes.
// The two jobs end a minute apart, so one pass must finish the second and leave the first alone.
TEST(MaintenanceJobs, PendingCabinAndUpgradeTakeEffectAtTheEnd) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  const uint32_t other = add_aircraft(g, "A320", "JNB", "ZS-BBB");
  put_job(g, id, MaintKind::CabinRefit, g.minute + 1, Cabin{120, 20, 4});
  put_job(g, other, MaintKind::Upgrade, g.minute, std::nullopt, UpgradeKind::Wifi);

  g.process_maintenance();
  EXPECT_TRUE(ac(g, id).maintenance.has_value()) << "not due yet";
  // Until the refit is done the aircraft keeps the cabin it was created with.
  EXPECT_EQ(ac(g, id).cabin, (Cabin{150, 12, 0}));
  EXPECT_TRUE(ac(g, other).upgrades.wifi);
  EXPECT_FALSE(ac(g, other).upgrades.winglets);

  g.minute += 1;
  g.process_maintenance();
  EXPECT_EQ(ac(g, id).cabin, (Cabin{120, 20, 4}));
  // The upgrade finished in the earlier pass, so its message has moved behind this one.
  EXPECT_EQ(g.notifications.front().title, "Cabin refit complete");
}

// Age is the age at acquisition plus the time played. The ceiling drops half a point a year, down
// to 70: 10 years give 100 − 5 = 95 and 60 years give 100 − 30 = 70.
TEST(MaintenanceJobs, MaxConditionFallsWithAge) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  EXPECT_DOUBLE_EQ(g.max_condition(id), 100.0);
  ac(g, id).age_at_acquisition = 10.0;
  EXPECT_DOUBLE_EQ(g.max_condition(id), 95.0);
  // A year counts 365 × 1,440 = 525,600 minutes. The 64-bit literal keeps the product out of
  // 32-bit arithmetic.
  g.minute += uint64_t{525'600} * 50;  // 60 years old
  EXPECT_DOUBLE_EQ(g.max_condition(id), 70.0);
  // At 80 years the straight line would give 60, so this shows that the floor of 70 holds.
  g.minute += uint64_t{525'600} * 20;
  EXPECT_DOUBLE_EQ(g.max_condition(id), 70.0);
  // An unknown aircraft gets the ceiling of a new one.
  EXPECT_DOUBLE_EQ(g.max_condition(id + 9), 100.0);
}

// ---------------------------------------------------------------------------
// Grounding
// ---------------------------------------------------------------------------

TEST(MaintenanceGrounding, GroundAndRelease) {
  // grounded_after and log are compared after a successful call. A refusal is checked against the
  // snapshot of the whole state instead.
  struct Case {
    std::string name;
    std::function<void(GameState&, uint32_t)> setup;
    bool ground;
    bool unknown_id;
    std::optional<std::string> message;
    bool grounded_after;
    std::optional<std::string> log;  // newest log entry expected, none: no new entry
  };
  auto none = [](GameState&, uint32_t) {};
  // The two directions have different rules. Grounding needs the aircraft at its base and not
  // flying, while release works anywhere but needs a condition of at least 20%. Asking for the
  // state the aircraft is already in succeeds and adds no log entry.
  const std::vector<Case> cases = {
      {"unknown", none, true, true, "Aircraft not found.", false, std::nullopt},
      {"flying", [](GameState& g, uint32_t id) { ac(g, id).current_flight = 3; }, true, false,
       "ZS-AAA is boarding or flying and cannot be grounded.", false, std::nullopt},
      {"away", [](GameState& g, uint32_t id) { ac(g, id).location = row("DUR"); }, true, false,
       "ZS-AAA must be back at its base (JNB) before it is grounded.", false, std::nullopt},
      {"ground", none, true, false, std::nullopt, true, "Grounded by the airline"},
      {"ground again", [](GameState& g, uint32_t id) { ac(g, id).grounded = true; }, true, false, std::nullopt, true,
       std::nullopt},
      {"release below 20%",
       [](GameState& g, uint32_t id) {
         ac(g, id).grounded = true;
         // Just under the limit and refused, whereas 20.0 in the next row is released.
         ac(g, id).condition = 19.99;
       },
       false, false, "ZS-AAA is below 20% condition and must be maintained before it can fly again.", true,
       std::nullopt},
      {"release at exactly 20%",
       [](GameState& g, uint32_t id) {
         ac(g, id).grounded = true;
         ac(g, id).condition = 20.0;
       },
       false, false, std::nullopt, false, "Returned to service"},
      {"release a free aircraft", none, false, false, std::nullopt, false, std::nullopt},
      {"release away from base",
       [](GameState& g, uint32_t id) {
         ac(g, id).grounded = true;
         ac(g, id).location = row("DUR");
       },
       false, false, std::nullopt, false, "Returned to service"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = 0;
    GameState g = with_a320(&id);
    c.setup(g, id);
    const GameState before = g;
    // Counted after setup, so that "no new entry" can be told from an entry that happens to have
    // the same text.
    const auto logs = ac(g, id).log.size();
    auto result = g.set_grounded(c.unknown_id ? id + 1 : id, c.ground);
    if (c.message) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), *c.message);
      EXPECT_TRUE(same_state(before, g));
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(ac(g, id).grounded, c.grounded_after);
    if (c.log) {
      ASSERT_EQ(ac(g, id).log.size(), logs + 1);
      EXPECT_EQ(ac(g, id).log.back().text, *c.log);
    } else {
      EXPECT_EQ(ac(g, id).log.size(), logs);
    }
    EXPECT_EQ(g.notifications, before.notifications) << "no notification";
  }
}

// ---------------------------------------------------------------------------
// Status
// ---------------------------------------------------------------------------

TEST(MaintenanceStatus, CodesInPriorityOrder) {
  using FS = FlightStatus;
  struct Case {
    std::string name;
    std::function<void(GameState&, uint32_t)> setup;
    AircraftStatus status;
  };
  // Builds a setup step that gives the aircraft a flight in the wanted state and makes it the
  // current one. The ferry flag is set on the last flight, which must be the one just added.
  auto flying = [](FS s, bool ferry) {
    return [s, ferry](GameState& g, uint32_t id) {
      const uint32_t f = add_flight(g, id, "JNB", "CPT", s, g.minute);
      g.flights.back().ferry = ferry;
      ac(g, id).current_flight = f;
    };
  };
  // Maintenance outranks grounding, grounding outranks the current flight, and the flight outranks
  // the schedule. A ferry that is still boarding already reads as in flight. A landed flight no
  // longer counts, so the status falls through to the schedule and becomes Assigned.
  const std::vector<Case> cases = {
      {"free", [](GameState&, uint32_t) {}, AircraftStatus::Available},
      {"scheduled", [](GameState& g, uint32_t id) { add_schedule(g, id, {true}); }, AircraftStatus::Assigned},
      {"boarding", flying(FS::Boarding, false), AircraftStatus::Boarding},
      {"ferry boarding", flying(FS::Boarding, true), AircraftStatus::InFlight},
      {"departed", flying(FS::Departed, false), AircraftStatus::InFlight},
      {"in flight", flying(FS::InFlight, false), AircraftStatus::InFlight},
      {"current flight already landed and scheduled",
       [flying](GameState& g, uint32_t id) {
         flying(FS::Landed, false)(g, id);
         add_schedule(g, id, {true});
       },
       AircraftStatus::Assigned},
      {"current flight in the log",
       [](GameState& g, uint32_t id) {
         engine::state::Flight f;
         f.id = 900;
         f.status = FS::InFlight;
         // The flight exists in the log and not among the active flights, so the status lookup has
         // to search both.
         g.flight_log.push_back(f);
         ac(g, id).current_flight = 900;
       },
       AircraftStatus::InFlight},
      {"current flight missing", [](GameState& g, uint32_t id) { ac(g, id).current_flight = 12345; },
       AircraftStatus::Available},
      {"grounded beats flying",
       [flying](GameState& g, uint32_t id) {
         flying(FS::InFlight, false)(g, id);
         ac(g, id).grounded = true;
       },
       AircraftStatus::Grounded},
      {"maintenance beats grounded",
       [](GameState& g, uint32_t id) {
         ac(g, id).grounded = true;
         put_job(g, id, MaintKind::ACheck, g.minute + 5);
       },
       AircraftStatus::Maintenance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = 0;
    GameState g = with_a320(&id);
    c.setup(g, id);
    // The status comes back as a plain number, hence the cast of the expected enum value.
    EXPECT_EQ(g.aircraft_status(id), static_cast<uint8_t>(c.status));
  }
  // An unknown aircraft has code 0, and a code outside the known range gets the label "Available".
  EXPECT_EQ(airline().aircraft_status(3), 0);
  EXPECT_EQ(engine::maintenance::status_label(3), "In flight");
  EXPECT_EQ(engine::maintenance::status_label(200), "Available");
}

// ---------------------------------------------------------------------------
// Automatic A-check
// ---------------------------------------------------------------------------

TEST(MaintenanceAuto, StartsWhenThereIsRoomElseWarns) {
  // Nothing means that the state is unchanged, Started that an A-check was ordered and paid for,
  // and Warned that the check was due but could not begin, so a notification went out instead.
  enum class Outcome { Nothing, Started, Warned };
  struct Case {
    std::string name;
    std::function<void(GameState&, uint32_t)> setup;
    Outcome outcome;
  };
  // Adds a flight that leaves the given number of minutes from now. The delay is kept apart from
  // the departure time, so the check has to add the two.
  auto next_departure = [](uint64_t in, FlightStatus s = FlightStatus::Scheduled, uint32_t delay = 0) {
    return [=](GameState& g, uint32_t id) {
      add_flight(g, id, "JNB", "CPT", s, g.minute + in);
      g.flights.back().delay_min = delay;
    };
  };
  // The room needed before the next departure is the length of the check plus 70 minutes, but at
  // least 510. Without a hangar that is 480 + 70 = 550, so 550 starts and 549 warns. A departure
  // in 400 minutes with a delay of 150 also reaches 550.
  const std::vector<Case> cases = {
      {"nothing scheduled", [](GameState&, uint32_t) {}, Outcome::Started},
      // A full check takes 480 minutes here: room needed 550.
      {"next departure just in time", next_departure(550), Outcome::Started},
      {"next departure a minute too soon", next_departure(549), Outcome::Warned},
      {"delay counts", next_departure(400, FlightStatus::Delayed, 150), Outcome::Started},
      {"the earliest departure decides",
       [next_departure](GameState& g, uint32_t id) {
         // The later flight is added first, so taking the first entry in the list instead of the
         // earliest departure would give the wrong answer.
         next_departure(900)(g, id);
         next_departure(300)(g, id);
       },
       Outcome::Warned},
      {"finished flights do not count", next_departure(10, FlightStatus::Landed), Outcome::Started},
      {"short check still wants 510",
       [next_departure](GameState& g, uint32_t id) {
         // With this hangar 288 + 70 = 358 minutes would do, so the minimum of 510 is what
         // decides.
         set_hangar(g, "JNB", 2);  // 288 minutes
         next_departure(510)(g, id);
       },
       Outcome::Started},
      {"short check at 509",
       [next_departure](GameState& g, uint32_t id) {
         set_hangar(g, "JNB", 2);
         next_departure(509)(g, id);
       },
       Outcome::Warned},
      {"cash short", [](GameState& g, uint32_t) { leave_cash(g, 1'090'799); }, Outcome::Warned},
      {"away from the bases", [](GameState& g, uint32_t id) { ac(g, id).location = row("CPT"); }, Outcome::Warned},
      {"has a current flight", [](GameState& g, uint32_t id) { ac(g, id).current_flight = 77; }, Outcome::Warned},
      {"switched off", [](GameState& g, uint32_t id) { ac(g, id).auto_maint_threshold = 0.0; }, Outcome::Nothing},
      {"at the threshold", [](GameState& g, uint32_t id) { ac(g, id).condition = 40.0; }, Outcome::Nothing},
      {"already in a job",
       [](GameState& g, uint32_t id) { put_job(g, id, MaintKind::Inspection, g.minute + 60); }, Outcome::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = 0;
    GameState g = with_a320(&id);
    // Set before the case's own setup, so that a row can override it.
    ac(g, id).condition = 30.0;
    c.setup(g, id);
    const GameState before = g;
    g.check_auto_maintenance(id);
    switch (c.outcome) {
      case Outcome::Nothing:
        EXPECT_TRUE(same_state(before, g));
        break;
      case Outcome::Started: {
        ASSERT_TRUE(ac(g, id).maintenance.has_value());
        EXPECT_EQ(ac(g, id).maintenance->kind, MaintKind::ACheck);
        // The automatic check costs the same as one ordered by hand and is paid at once as well.
        EXPECT_EQ(g.cash, before.cash - g.maintenance_cost(id, MaintKind::ACheck));
        EXPECT_EQ(g.ledger.entries.back().description, "A-check ZS-AAA");
        const auto& n = g.notifications.front();
        EXPECT_EQ(n.level, NoteLevel::Info);
        EXPECT_EQ(n.title, "Automatic maintenance started");
        EXPECT_EQ(n.text, "ZS-AAA entered an A-check because its condition fell below its threshold.");
        break;
      }
      case Outcome::Warned: {
        EXPECT_FALSE(ac(g, id).maintenance.has_value());
        EXPECT_EQ(g.cash, before.cash);
        // Exactly one new message, so a failed attempt to start the check must not add a
        // notification of its own.
        ASSERT_EQ(g.notifications.size(), before.notifications.size() + 1);
        const auto& n = g.notifications.front();
        EXPECT_EQ(n.level, NoteLevel::Warning);
        EXPECT_EQ(n.category, NoteCategory::Fleet);
        EXPECT_EQ(n.title, "Aircraft requires maintenance");
        EXPECT_EQ(n.text, "ZS-AAA is in poor condition and should be serviced at a base soon.");
        break;
      }
    }
  }
}

// Both aircraft are worn and stand away from the bases, so a check can never start and each call
// has to choose between warning and staying silent.
TEST(MaintenanceAuto, WarnsAtMostOncePerAircraftAndDay) {
  uint32_t id = 0;
  GameState g = with_a320(&id);
  const uint32_t other = add_aircraft(g, "A320", "JNB", "ZS-BBB");
  for (uint32_t a : {id, other}) {
    ac(g, a).condition = 30.0;
    ac(g, a).location = row("CPT");
  }
  // Captures the state by reference and counts again at each call, so the expected totals below
  // are running totals over all days and both aircraft.
  auto warnings = [&g] {
    return std::count_if(g.notifications.begin(), g.notifications.end(),
                         [](const auto& n) { return n.title == "Aircraft requires maintenance"; });
  };

  // Day 0: the earlier warning in the list is what stops a second one.
  g.check_auto_maintenance(id);
  g.check_auto_maintenance(id);
  EXPECT_EQ(warnings(), 1);
  // A warning about one aircraft must not silence the other, although both messages have the same
  // title.
  g.check_auto_maintenance(other);
  EXPECT_EQ(warnings(), 2);

  // Minute 2,040 lies in day 1, as 2,040 / 1,440 rounds down to 1. From here the day stored on the
  // aircraft shows that a warning has been given.
  g.minute = 1'440 + 600;
  g.check_auto_maintenance(id);
  EXPECT_EQ(ac(g, id).last_maint_warning_day, 1u);
  g.check_auto_maintenance(id);
  EXPECT_EQ(warnings(), 3);

  // Minute 2,880 is the very first of day 2. The limit follows the calendar day, not a span of 24
  // hours: only 840 minutes have passed since the last warning.
  g.minute = 2 * 1'440;
  g.check_auto_maintenance(id);
  EXPECT_EQ(warnings(), 4);
}

}  // namespace
