// Feature gates: which of the sixteen features the airline may use, what
// opens each one, and the same gates applied to foreign airports and aircraft
// types. The operations are GameState methods (declared in state.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/design.hpp"

namespace engine::unlocks {

using design::Feature;
using design::FEATURE_COUNT;

// What refusals, notices and lock badges call each feature, in Feature order.
inline constexpr std::array<std::string_view, FEATURE_COUNT> FEATURE_LABELS = {
    "International flights",    "Foreign airports, size 1", "Foreign airports, size 2",
    "Foreign airports, size 3", "Foreign airports, size 4", "Foreign airports, size 5",
    "Weekly schedules",         "Several rotations a day",  "Leasing",
    "Custom cabin layout",      "Wi-Fi",                    "Cargo",
    "Buy extra slots",          "Speed 4x",                 "Speed 8x",
    "Skip buttons"};

// Every feature, in order.
inline constexpr std::array<Feature, FEATURE_COUNT> ALL_FEATURES = {
    Feature::International,       Feature::ForeignAirportSize1, Feature::ForeignAirportSize2,
    Feature::ForeignAirportSize3, Feature::ForeignAirportSize4, Feature::ForeignAirportSize5,
    Feature::WeeklySchedules,     Feature::MultiRotations,      Feature::Leasing,
    Feature::CustomCabin,         Feature::Wifi,                Feature::Cargo,
    Feature::BuySlots,            Feature::Speed4x,             Feature::Speed8x,
    Feature::TimeSkip};

constexpr std::string_view feature_label(Feature f) {
  auto i = static_cast<std::size_t>(f);
  return i < FEATURE_LABELS.size() ? FEATURE_LABELS[i] : std::string_view{};
}

}  // namespace engine::unlocks
