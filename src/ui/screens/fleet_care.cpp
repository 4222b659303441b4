// The Care & upgrades section: the maintenance panel (running job, checks,
// threshold, grounding), the upgrade cards and the base and ownership panel.
// The panels only queue actions or ask the screen's question; the rules of
// what a button may do are the engine's, asked, not repeated here.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/fleet.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/screens/fleet.hpp"

namespace ui::fleet {

namespace {

using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::UpgradeKind;

// What each upgrade does for the airline, in UpgradeKind order.
constexpr std::array<std::string_view, 3> UPGRADE_EFFECTS = {"Less fuel burn", "Ancillary income", "Higher demand"};

}  // namespace

// ---- rules -----------------------------------------------------------------------

MaintenanceRules maintenance_rules(const GameState& game, const Aircraft& aircraft) {
  MaintenanceRules r;
  r.can_order = !aircraft.maintenance && !aircraft.current_flight;
  r.allowed_here = game.may_service_here(aircraft.id);
  r.at_base = game.at_a_base(aircraft.id);
  if (!r.allowed_here) r.note = NOTE_AWAY_REFUSED;
  else if (!r.at_base) r.note = NOTE_AWAY_REPAIR;
  return r;
}

JobProgress job_progress(const engine::state::MaintJob& job, uint64_t minute) {
  // Minutes are unsigned: a job not yet started, or one past its end, must
  // not wrap around.
  const uint64_t duration = engine::num::sub_sat(job.end, job.start);
  const uint64_t elapsed = engine::num::sub_sat(minute, job.start);
  JobProgress p;
  p.remaining = engine::num::sub_sat(job.end, minute);
  p.fraction = duration == 0 ? 1.0f : std::min(float(elapsed) / float(duration), 1.0f);
  return p;
}

double slider_threshold(double value) {
  const double v = engine::num::finite_or(value, 0.0);
  return engine::num::clamp(engine::num::round_half_away(v), 0.0, engine::queries::MAX_AUTO_MAINT_THRESHOLD);
}

UpgradeCard upgrade_card(const GameState& game, const Aircraft& aircraft, UpgradeKind kind) {
  const data::aircraft::AircraftType& type = GameState::ac_type(aircraft);
  UpgradeCard c;
  c.kind = kind;
  c.name = engine::fleet::upgrade_label(kind);
  c.effect = UPGRADE_EFFECTS[std::min<std::size_t>(std::size_t(kind), UPGRADE_EFFECTS.size() - 1)];
  if (engine::fleet::has_upgrade(aircraft.upgrades, kind)) c.state = UpgradeState::Installed;
  else if (engine::fleet::upgrade_offered(type, kind)) c.state = UpgradeState::Offered;
  else c.state = UpgradeState::NotAvailable;
  c.price = game.upgrade_cost(aircraft.id, kind);
  c.enabled = !aircraft.maintenance && !aircraft.current_flight && aircraft.location == aircraft.base;
  if (kind == UpgradeKind::Wifi) {
    if (auto open = game.require(engine::design::Feature::Wifi); !open) c.locked = std::move(open.error());
  }
  return c;
}

CareRules care_rules(const Aircraft& aircraft) {
  CareRules r;
  r.away = aircraft.location != aircraft.base;
  r.busy = aircraft.current_flight.has_value();
  r.ferry = r.away && !r.busy && !aircraft.maintenance && !aircraft.grounded;
  r.grounded_note = r.away && aircraft.grounded;
  r.transfer = !r.away && !r.busy;
  r.dispose = !r.busy;
  return r;
}

std::vector<uint64_t> transfer_targets(const GameState& game, const Aircraft& aircraft) {
  std::vector<uint64_t> out = game.bases();
  std::erase(out, aircraft.base);
  return out;
}

std::optional<uint64_t> transfer_choice(std::span<const uint64_t> targets, std::optional<uint64_t> remembered) {
  if (targets.empty()) return std::nullopt;
  if (remembered && std::find(targets.begin(), targets.end(), *remembered) != targets.end()) return remembered;
  return targets.front();
}

}  // namespace ui::fleet
