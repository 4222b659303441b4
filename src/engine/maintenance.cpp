// Maintenance: what a job costs and how long it takes, ordering checks,
// finishing jobs, grounding, the status shown for an aircraft and the
// automatic A-check after a landing.
#include "engine/maintenance.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/fleet.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/staff.hpp"
#include "engine/state.hpp"

namespace engine::state {

namespace {

using data::airports::iata_of;

using maintenance::AircraftStatus;
using maintenance::kind_info;
using maintenance::kind_label;

// Facility levels run 0 to 3; a larger value from a save must not turn a
// discount into a negative cost or a negative duration.
constexpr uint8_t MAX_HANGAR = 3;

// The hangar an aircraft can use: the one of a base at its current airport.
uint8_t hangar_at(const GameState& g, const Aircraft& a) {
  // An airport without a holding, or with one that is not a base, counts as hangar level 0.
  const AirportHolding* h = g.holding(a.location);
  if (!h || !h->is_base) return 0;
  return std::min(h->hangar, MAX_HANGAR);
}

// Goes by where the aircraft stands now, not by its assigned base, so any base of the airline will
// do.
bool stands_at_base(const GameState& g, const Aircraft& a) {
  const AirportHolding* h = g.holding(a.location);
  return h && h->is_base;
}

// An aircraft aged 20 years can reach 90; at 80 years the formula gives 60 and the floor lifts it
// to 70.
double ceiling_for_age(double age) { return std::max(maintenance::MIN_CEILING, 100.0 - 0.5 * age); }

uint8_t status_byte(AircraftStatus s) { return static_cast<uint8_t>(s); }

}  // namespace

// ---------------------------------------------------------------------------
// Costs and durations
// ---------------------------------------------------------------------------

int64_t GameState::maintenance_cost(uint32_t aircraft_id, MaintKind kind) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a || kind == MaintKind::CabinRefit || kind == MaintKind::Upgrade) return 0;
  const maintenance::KindInfo& info = kind_info(kind);
  // The discount needs a hangar at a base and the surcharge below applies only away from one, so
  // the two never combine.
  const double discount = info.hangar_discount ? 0.15 * hangar_at(*this, *a) : 0.0;
  const double away = stands_at_base(*this, *a) ? 1.0 : 1.5;
  const double price = static_cast<double>(ac_type(*a).price);
  // An A-check on a type priced 100,000,000 starts from 60,000. A level 2 hangar cuts that to
  // 42,000, while away from a base it costs 90,000.
  return num::round_i64(away * ((1.0 - discount) * (info.cost_factor * price)));
}

// The generator is passed in so the caller controls the draw; it is used only for an unscheduled
// repair. The hangar shortens the job first, then a lack of engineers lengthens the result.
uint32_t GameState::maintenance_duration_with(uint32_t aircraft_id, MaintKind kind, rng::Rng& rng) const {
  // Refits and upgrades have fixed lengths that neither hangar nor staffing changes.
  if (kind == MaintKind::CabinRefit) return fleet::REFIT_MINUTES;
  if (kind == MaintKind::Upgrade) return fleet::UPGRADE_MINUTES;
  double minutes = kind == MaintKind::Unscheduled
                       ? static_cast<double>(rng.range_u64(maintenance::UNSCHEDULED_MIN_MINUTES,
                                                           maintenance::UNSCHEDULED_MAX_MINUTES))
                       : static_cast<double>(kind_info(kind).base_minutes);
  const Aircraft* a = aircraft_by_id(aircraft_id);
  const uint8_t hangar = a ? hangar_at(*this, *a) : 0;
  // Each level takes off a fifth of the base time: a C-check of 4320 minutes takes 1728 at level
  // 3, and with engineer coverage of 0.5 it is back up to 3456.
  minutes *= 1.0 - 0.2 * hangar;
  // Too few engineers stretch the job, but never beyond 2.5 times.
  const double cover = coverage(staff::group_index(staff::Group::Engineers));
  // Coverage above 1 brings no speed-up, and the lower bound also keeps a coverage of zero from
  // dividing by zero.
  if (cover < 1.0) minutes /= std::max(cover, maintenance::MIN_ENGINEER_COVERAGE);
  return std::max<uint32_t>(1, num::round_u32(minutes));
}

// Uses the thread's shared generator, so two calls for an unscheduled repair can differ. Call once
// and keep the value when it is needed twice.
uint32_t GameState::maintenance_duration(uint32_t aircraft_id, MaintKind kind) const {
  return maintenance_duration_with(aircraft_id, kind, rng::thread_rng());
}

bool GameState::at_a_base(uint32_t aircraft_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  return a != nullptr && stands_at_base(*this, *a);
}

bool GameState::may_service_here(uint32_t aircraft_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (a == nullptr) return false;
  // Either exception is enough, and the grounded flag counts whether the engine or the airline set
  // it.
  return stands_at_base(*this, *a) || a->grounded || a->condition < maintenance::GROUNDING_CONDITION;
}

double GameState::max_condition(uint32_t aircraft_id) const {
  if (!aircraft_by_id(aircraft_id)) return 100.0;
  return ceiling_for_age(age_years(aircraft_id));
}

// ---------------------------------------------------------------------------
// Jobs
// ---------------------------------------------------------------------------

void GameState::start_job(uint32_t aircraft_id, MaintKind kind, int64_t cost, uint32_t minutes,
                          std::optional<Cabin> pending_cabin, std::optional<UpgradeKind> pending_upgrade) {
  Aircraft* a = aircraft_by_id(aircraft_id);
  // A running job is never overwritten. The call then does nothing and reports nothing, so callers
  // that need a reason must check first.
  if (!a || a->maintenance) return;
  // The new cabin or upgrade only waits in the job here; process_maintenance applies it when the
  // end minute is reached.
  a->maintenance = MaintJob{kind, minute, minute + minutes, cost, pending_cabin, pending_upgrade};
  a->add_log(minute, fmt::format("{} started", kind_label(kind)));
  // A job without a cost leaves no entry in the books.
  if (cost != 0) {
    const std::string reg = a->registration;
    post(TxCategory::Maintenance, -cost, fmt::format("{} {}", kind_label(kind), reg), aircraft_id);
  }
}

// Every refusal comes before start_job, so a refused order changes neither the aircraft nor the
// cash. The checks also cover the cases in which start_job would silently do nothing.
std::expected<void, std::string> GameState::start_maintenance(uint32_t aircraft_id, MaintKind kind) {
  if (!maintenance::can_be_ordered(kind)) return refuse("Only inspections, A-checks and C-checks can be ordered.");
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  if (a->maintenance) return refuse(fmt::format("{} is already in maintenance.", a->registration));
  if (a->current_flight)
    return refuse(fmt::format("{} is boarding or flying and cannot enter maintenance.", a->registration));
  if (!may_service_here(aircraft_id))
    return refuse(fmt::format(
        "{} can only be serviced at one of your bases (an aircraft that is grounded or below 20% can be repaired "
        "anywhere).",
        a->registration));
  const int64_t cost = maintenance_cost(aircraft_id, kind);
  if (cash < cost)
    return refuse(fmt::format("Not enough cash: the {} costs {}.", kind_label(kind), fmt_money_full(cost)));

  start_job(aircraft_id, kind, cost, maintenance_duration(aircraft_id, kind), std::nullopt, std::nullopt);
  return {};
}

void GameState::process_maintenance() {
  // The ids are gathered first and each aircraft is looked up again below, so the scan is over
  // before any job is closed or notification sent.
  std::vector<uint32_t> due;
  for (const Aircraft& a : aircraft)
    if (a.maintenance && a.maintenance->end <= minute) due.push_back(a.id);

  for (uint32_t id : due) {
    const double ceiling = ceiling_for_age(age_years(id));
    Aircraft& a = *aircraft_by_id(id);
    // A copy, because the reset below destroys the job while its kind and pending changes are
    // still needed.
    const MaintJob job = *a.maintenance;
    const double old = a.condition;
    a.maintenance.reset();

    double candidate = old;
    // With a ceiling of 90 and a condition of 75, an A-check aims for 95 and is cut to 90, and a
    // C-check goes straight to 90. An aircraft already at 92 stays at 92.
    switch (job.kind) {
      case MaintKind::Inspection: candidate = old + 3.0; break;
      case MaintKind::ACheck: candidate = old + 20.0; break;
      case MaintKind::CCheck: candidate = ceiling; break;
      case MaintKind::Unscheduled: candidate = old + 5.0; break;
      case MaintKind::CabinRefit:
      case MaintKind::Upgrade: break;
    }
    // Never worse than before, never above the ceiling.
    a.condition = std::max(old, std::min(candidate, ceiling));

    if (job.pending_cabin) a.cabin = *job.pending_cabin;
    if (job.pending_upgrade) fleet::set_upgrade(a.upgrades, *job.pending_upgrade);

    // Only a grounding the engine imposed for low condition is lifted; the
    // airline's own grounding of a sound aircraft stays.
    const bool lifted = old < maintenance::GROUNDING_CONDITION && a.grounded &&
                        a.condition >= maintenance::GROUNDING_CONDITION;
    // An inspection lifts a condition of 15 only to 18, so the aircraft stays grounded; an A-check
    // takes it to 35 and releases it.
    if (lifted) a.grounded = false;

    const std::string_view label = kind_label(job.kind);
    a.add_log(minute, fmt::format("{} completed", label));
    std::string text = fmt::format("{}: {} finished; condition is {}.", a.registration, label, fmt_percent(a.condition));
    if (lifted) text += " The grounding has been lifted.";
    notify(NoteLevel::Info, NoteCategory::Fleet, fmt::format("{} complete", label), std::move(text));
  }
}

// ---------------------------------------------------------------------------
// Grounding and status
// ---------------------------------------------------------------------------

std::expected<void, std::string> GameState::set_grounded(uint32_t aircraft_id, bool grounded) {
  Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return refuse("Aircraft not found.");
  if (grounded) {
    if (a->current_flight)
      return refuse(fmt::format("{} is boarding or flying and cannot be grounded.", a->registration));
    // It must be the aircraft's own base; another base of the airline is not enough.
    if (a->location != a->base)
      return refuse(fmt::format("{} must be back at its base ({}) before it is grounded.", a->registration,
                                iata_of(a->base)));
    // Grounding an aircraft that is already grounded succeeds without a second log entry.
    if (!a->grounded) {
      a->grounded = true;
      a->add_log(minute, "Grounded by the airline");
    }
    return {};
  }
  // Tested before the flag, so a worn aircraft is refused even if it is not marked as grounded. A
  // condition of exactly 20 passes.
  if (a->condition < maintenance::GROUNDING_CONDITION)
    return refuse(fmt::format("{} is below 20% condition and must be maintained before it can fly again.",
                              a->registration));
  if (a->grounded) {
    a->grounded = false;
    a->add_log(minute, "Returned to service");
  }
  return {};
}

// The first match wins: maintenance hides a grounding, and a grounding hides a flight. An unknown
// aircraft reads as available.
uint8_t GameState::aircraft_status(uint32_t aircraft_id) const {
  const Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return status_byte(AircraftStatus::Available);
  if (a->maintenance) return status_byte(AircraftStatus::Maintenance);
  if (a->grounded) return status_byte(AircraftStatus::Grounded);
  if (a->current_flight) {
    // A flight that cannot be found, or one in any other state, falls through to the schedule test
    // below.
    if (const Flight* f = flight_by_id(*a->current_flight)) {
      if (f->status == FlightStatus::Departed || f->status == FlightStatus::InFlight)
        return status_byte(AircraftStatus::InFlight);
      // A ferry flight shows as in flight from boarding on.
      if (f->status == FlightStatus::Boarding)
        return status_byte(f->ferry ? AircraftStatus::InFlight : AircraftStatus::Boarding);
    }
  }
  const bool assigned = std::any_of(schedules.begin(), schedules.end(),
                                    [&](const ScheduleEntry& e) { return e.aircraft_id == aircraft_id; });
  return status_byte(assigned ? AircraftStatus::Assigned : AircraftStatus::Available);
}

// ---------------------------------------------------------------------------
// Automatic A-check
// ---------------------------------------------------------------------------

void GameState::check_auto_maintenance(uint32_t aircraft_id) {
  Aircraft* a = aircraft_by_id(aircraft_id);
  if (!a) return;
  // A threshold of zero turns the automatic check off. The negated comparisons also stop here when
  // a value is not a number.
  if (!(a->auto_maint_threshold > 0.0) || !(a->condition < a->auto_maint_threshold) || a->maintenance) return;

  if (stands_at_base(*this, *a) && !a->current_flight) {
    // Finds the earliest departure still to come, counting its delay; flights already boarding,
    // flown or cancelled do not limit the window.
    std::optional<uint64_t> next;
    for (const Flight& f : flights) {
      if (f.aircraft_id != aircraft_id) continue;
      if (f.status != FlightStatus::Scheduled && f.status != FlightStatus::Delayed) continue;
      const uint64_t dep = f.sched_dep + f.delay_min;
      if (!next || dep < *next) next = dep;
    }
    // The same duration sets the window and the job, so the check that starts is the one that was
    // found to fit.
    const uint32_t minutes = maintenance_duration(aircraft_id, MaintKind::ACheck);
    const int64_t cost = maintenance_cost(aircraft_id, MaintKind::ACheck);
    const uint64_t room =
        std::max<uint64_t>(minutes, maintenance::MIN_AUTO_WINDOW) + maintenance::AUTO_MARGIN;
    // A 480-minute check needs 480 + 70 = 550 minutes, so at minute 1000 the next departure must
    // be at 1550 or later. A 192-minute check still needs 440 + 70 = 510. Without enough time or
    // cash, control goes on to the warning.
    if ((!next || *next >= minute + room) && cash >= cost) {
      const std::string reg = a->registration;
      start_job(aircraft_id, MaintKind::ACheck, cost, minutes, std::nullopt, std::nullopt);
      notify(NoteLevel::Info, NoteCategory::Fleet, "Automatic maintenance started",
             fmt::format("{} entered an A-check because its condition fell below its threshold.", reg));
      return;
    }
  }

  // At most one warning per aircraft and game day. On day 0 the warning day
  // still holds its initial 0, so look for an earlier warning instead.
  const auto today = static_cast<uint32_t>(std::min<uint64_t>(minute / MINUTES_PER_DAY, UINT32_MAX));
  constexpr std::string_view TITLE = "Aircraft requires maintenance";
  bool warn = false;
  if (today == 0) {
    const std::string& reg = a->registration;
    // Recognises an earlier warning by its title and by a text that begins with the registration.
    // The message sent below must keep that form, or day 0 would repeat the warning.
    warn = std::none_of(notifications.begin(), notifications.end(), [&](const Notification& n) {
      return n.title == TITLE && std::string_view(n.text).starts_with(reg);
    });
  } else {
    warn = a->last_maint_warning_day < today;
  }
  if (!warn) return;
  // Set only when a warning goes out; from day 1 on, this is what holds back a second one on the
  // same day.
  a->last_maint_warning_day = today;
  notify(NoteLevel::Warning, NoteCategory::Fleet, std::string(TITLE),
         fmt::format("{} is in poor condition and should be serviced at a base soon.", a->registration));
}

}  // namespace engine::state
