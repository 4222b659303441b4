// Feature gates. Every answer is recomputed from experience, research levels
// and achievements, so a feature never closes again and a loaded game follows
// the built-in rules rather than those it was saved with.
#include "engine/unlocks.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"

namespace engine::state {

using design::Feature;
using unlocks::feature_label;

namespace {

std::string join_labels(const std::vector<Feature>& features) {
  std::string out;
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (i) out += ", ";
    out += feature_label(features[i]);
  }
  return out;
}

}  // namespace

// A feature opens by either of two routes: the level and research conditions together, or the
// achievement alone. A rule with no research part leaves research_met true, so only the level
// counts. With level 5 and research level 2 required, an airline at level 6 with research 1 stays
// locked unless it has the achievement.
bool GameState::is_unlocked(Feature feature) const {
  const design::UnlockRule& rule = design.rule(feature);
  bool research_met = true;
  if (rule.research) {
    auto area = static_cast<std::size_t>(rule.research->area);
    // The bounds test must come first: an area with no entry in levels counts as unmet instead of
    // being read past the end.
    research_met = area < research.levels.size() && research.levels[area] >= rule.research->level;
  }
  if (airline_level() >= rule.level && research_met) return true;
  // The achievement is an alternative to both the level and the research.
  return rule.achievement && has_achievement(*rule.achievement);
}

std::expected<void, std::string> GameState::require(Feature feature) const {
  if (is_unlocked(feature)) return {};
  return std::unexpected(fmt::format("{} is locked. {}", feature_label(feature), unlock_text(feature)));
}

// States the rule itself, not the airline's progress towards it, so the text is the same whether
// the feature is open or not.
std::string GameState::unlock_text(Feature feature) const {
  const design::UnlockRule& rule = design.rule(feature);
  std::string text;
  if (rule.research) {
    text = fmt::format("Unlocks at airline level {} with {} research level {}.", rule.level,
                       research_area_label(rule.research->area), rule.research->level);
  } else {
    text = fmt::format("Unlocks at airline level {}.", rule.level);
  }
  if (rule.achievement) {
    const progression::Achievement* row = progression::find_achievement(*rule.achievement);
    // An achievement without a row is shown by the rule's own identifier, which keeps the sentence
    // complete.
    std::string_view title = row ? row->title : std::string_view(*rule.achievement);
    text += fmt::format(" Or earn the {} achievement.", title);
  }
  return text;
}

std::string GameState::unlock_tag(Feature feature) const { return fmt::format("LV {}", design.rule(feature).level); }

std::vector<Feature> GameState::locked_features() const {
  std::vector<Feature> out;
  for (Feature f : unlocks::ALL_FEATURES)
    if (!is_unlocked(f)) out.push_back(f);
  return out;
}

// Expects a locked_features() list taken before the change. A feature that was already open then
// would be reported as new.
std::vector<Feature> GameState::newly_unlocked(const std::vector<Feature>& before) const {
  std::vector<Feature> out;
  for (Feature f : before)
    if (is_unlocked(f)) out.push_back(f);
  return out;
}

// Sends one notice however many features opened, and none when nothing did. Leasing and Cargo
// together give "Now available: Leasing, Cargo.", with labels in the order of `before`.
void GameState::announce_unlocks(const std::vector<Feature>& before) {
  std::vector<Feature> opened = newly_unlocked(before);
  if (opened.empty()) return;
  std::string title = opened.size() == 1 ? "Feature unlocked" : "Features unlocked";
  notify(NoteLevel::Success, NoteCategory::System, std::move(title),
         fmt::format("Now available: {}.", join_labels(opened)));
}

std::vector<std::pair<Feature, std::string>> GameState::upcoming_unlocks(uint64_t n) const {
  std::vector<Feature> locked = locked_features();
  // locked is in Feature order already, so a stable sort by level keeps that
  // order among features of equal level.
  std::stable_sort(locked.begin(), locked.end(),
                   [this](Feature a, Feature b) { return design.rule(a).level < design.rule(b).level; });
  // Narrowing n is harmless here, since it is known to be below the list's size; a larger n keeps
  // the whole list.
  if (locked.size() > n) locked.resize(static_cast<std::size_t>(n));
  std::vector<std::pair<Feature, std::string>> out;
  out.reserve(locked.size());
  for (Feature f : locked) out.emplace_back(f, unlock_text(f));
  return out;
}

// Tests run from broad to narrow: known airport, home country, International, then the size gate.
// The first that fails words the refusal, so with both gates shut the player is told about
// International. Airports at home skip both gates.
std::expected<void, std::string> GameState::airport_open(uint64_t airport) const {
  if (airport >= data::airports::AIRPORT_COUNT) return std::unexpected(std::string("Unknown airport."));
  const data::airports::AirportInfo& info = data::airports::AIRPORTS[static_cast<std::size_t>(airport)];
  if (info.country == airline.home_country) return {};
  if (!is_unlocked(Feature::International))
    return std::unexpected(fmt::format("{} is abroad. {}", info.iata, unlock_text(Feature::International)));
  Feature size_feature = design::foreign_airport_size(info.size);
  if (!is_unlocked(size_feature))
    return std::unexpected(
        fmt::format("{} is a size {} airport abroad. {}", info.iata, info.size, unlock_text(size_feature)));
  return {};
}

std::optional<uint32_t> GameState::airport_lock_level(uint64_t airport) const {
  // A row outside the catalogue has no level that would open it: no tag.
  if (airport >= data::airports::AIRPORT_COUNT) return std::nullopt;
  // The result converts to true when the airport is open, so past this point it is abroad and at
  // least one gate is shut.
  if (airport_open(airport)) return std::nullopt;
  // Keep this in the same order as airport_open, so that the level returned belongs to the gate
  // its refusal names.
  if (!is_unlocked(Feature::International)) return design.rule(Feature::International).level;
  const data::airports::AirportInfo& info = data::airports::AIRPORTS[static_cast<std::size_t>(airport)];
  return design.rule(design::foreign_airport_size(info.size)).level;
}

// A level set in the design overrides the catalogue's: 7 there and 4 in the catalogue gives 7. A
// code found in neither gives 1.
uint32_t GameState::type_required_level(std::string_view code) const {
  if (auto it = design.aircraft_levels.find(std::string(code)); it != design.aircraft_levels.end()) return it->second;
  if (const data::aircraft::AircraftType* t = data::aircraft::try_aircraft_type(code)) return t->level;
  return 1;
}

}  // namespace engine::state
