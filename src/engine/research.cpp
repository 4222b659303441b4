// Research projects: checked, paid up front, completed by the minute step.
// A project cannot be cancelled and its cost is never refunded.
#include "engine/research.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/num.hpp"
#include "engine/state.hpp"

namespace engine::state {

using research::level_cost;
using research::MAX_RESEARCH_LEVEL;

using research::known_area;
using research::level_of;

std::expected<void, std::string> GameState::can_research(ResearchArea area) const {
  // Only one project at a time; the message names the running one.
  if (research.active)
    return std::unexpected(fmt::format("{} research is already in progress. Only one project at a time.",
                                       research_area_label(research.active->area)));
  const unsigned next = level_of(research, area) + 1u;
  // An area outside the table has nothing left to research.
  if (!known_area(area) || next > MAX_RESEARCH_LEVEL)
    return std::unexpected(fmt::format("{} research is already at the maximum level.", research_area_label(area)));
  const research::LevelCost& row = level_cost(static_cast<uint8_t>(next));
  if (airline_level() < row.airline_level)
    return std::unexpected(fmt::format("Level {} {} research needs airline level {}.", next,
                                       research_area_label(area), row.airline_level));
  return ensure_cash(row.cost);
}

std::expected<void, std::string> GameState::start_research(ResearchArea area) {
  if (auto ok = can_research(area); !ok) return ok;
  const auto next = static_cast<uint8_t>(level_of(research, area) + 1);
  const research::LevelCost& row = level_cost(next);

  post(TxCategory::Research, -row.cost, fmt::format("Research: {} level {}", research_area_label(area), next));
  research.active = ActiveResearch{area, next, minute, num::add_sat(minute, row.minutes)};
  notify(NoteLevel::Info, NoteCategory::Research, "Research started",
         fmt::format("{} level {} will be ready in {} days.", research_area_label(area), next, row.days));
  task_event(daily::TaskEvent{daily::TaskEvent::Investment{}});
  return {};
}

void GameState::process_research() {
  if (!research.active || minute < research.active->end) return;
  const ActiveResearch done = *research.active;
  research.active.reset();

  const std::vector<design::Feature> before = locked_features();
  auto i = static_cast<std::size_t>(done.area);
  // A saved project can only name a real area at levels 1 to 3; hold a
  // damaged one there rather than writing past the table.
  if (i >= research.levels.size()) return;
  research.levels[i] = std::min(done.level, MAX_RESEARCH_LEVEL);

  notify(NoteLevel::Success, NoteCategory::Research, "Research complete",
         fmt::format("{} level {} is now in effect. {}", research_area_label(done.area), research.levels[i],
                     research::effect_text(done.area)));
  announce_unlocks(before);
  add_xp(research::COMPLETION_XP);
  check_achievements();
}

std::optional<double> GameState::research_progress() const {
  if (!research.active) return std::nullopt;
  const ActiveResearch& a = *research.active;
  const uint64_t elapsed = num::sub_sat(minute, a.start);
  const uint64_t total = std::max<uint64_t>(num::sub_sat(a.end, a.start), 1);
  return std::min(1.0, static_cast<double>(elapsed) / static_cast<double>(total));
}

}  // namespace engine::state
