#include "engine/design.hpp"

namespace engine::design {

// Placeholder until the reader is written.
const UnlockRule DesignConfig::OPEN{};

std::string_view feature_name(Feature f) { return FEATURE_NAMES[static_cast<std::size_t>(f)]; }
std::string_view task_kind_name(TaskKind k) { return TASK_KIND_NAMES[static_cast<std::size_t>(k)]; }
Feature foreign_airport_size(uint8_t) { return Feature::ForeignAirportSize1; }
DesignConfig DesignConfig::embedded() { return {}; }
const UnlockRule& DesignConfig::rule(Feature f) const {
  auto it = unlocks.find(f);
  return it == unlocks.end() ? OPEN : it->second;
}

}  // namespace engine::design
