// Cabin rules of a type, the upgrade table and the fleet's fixed figures. The
// operations on the fleet (buy, lease, sell, return, upgrade, refit, ferry,
// transfer) are GameState methods in fleet.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "data/aircraft.hpp"
#include "engine/records.hpp"

namespace engine::fleet {

// The type's default layout; (0, 0, 0) for an unknown code.
state::Cabin default_cabin(std::string_view type_code);

// Whether a layout fits the type: freighters carry no seats, others carry
// at least one and fit y + 2j + 3f space units into max_seats. The first
// problem as a message.
std::expected<void, std::string> validate_cabin(std::string_view type_code, const state::Cabin& cabin);

// validate_cabin's refusal of a passenger layout without seats; the cabin
// configurator shows it beside its disabled button.
inline constexpr std::string_view NO_SEATS_MESSAGE = "A passenger aircraft needs at least one seat.";

// Space units a layout takes: business seats count 2, first class 3.
inline uint64_t cabin_units(const state::Cabin& c) {
  return uint64_t{c.y} + 2 * uint64_t{c.j} + 3 * uint64_t{c.f};
}

struct UpgradeInfo {
  std::string_view label;       // "Wi-Fi"
  std::string_view lower_label; // "wi-fi"
  double price_factor;          // x the type's price
};

// Indexed by UpgradeKind.
inline constexpr std::array<UpgradeInfo, 3> UPGRADES = {{
    {"Winglets", "winglets", 0.025},
    {"Wi-Fi", "wi-fi", 0.008},
    {"Premium seats", "premium seats", 0.015},
}};

inline const UpgradeInfo& upgrade_info(state::UpgradeKind k) {
  auto i = static_cast<std::size_t>(k);
  return UPGRADES[i < UPGRADES.size() ? i : 0];
}

inline std::string_view upgrade_label(state::UpgradeKind k) { return upgrade_info(k).label; }

// Whether the type can take the upgrade at all: winglets need a jet that is
// not of size class 1, Wi-Fi and premium seats a passenger type.
bool upgrade_offered(const data::aircraft::AircraftType& type, state::UpgradeKind k);

// Whether the aircraft carries the upgrade.
bool has_upgrade(const state::Upgrades& u, state::UpgradeKind k);
// Fits the upgrade's flag.
void set_upgrade(state::Upgrades& u, state::UpgradeKind k);

// Leases: the day rate is this share of the price, the deposit this many days of it.
inline constexpr double LEASE_RATE_PER_DAY = 0.0003;
inline constexpr int64_t LEASE_DEPOSIT_DAYS = 90;
// Returning a lease earlier than this after its start costs a fee of the price.
inline constexpr uint64_t EARLY_RETURN_MINUTES = 90 * time::MINUTES_PER_DAY;
inline constexpr double EARLY_RETURN_FEE = 0.02;

// Lease terms of a type's price.
int64_t lease_per_day(int64_t price);
inline constexpr int64_t lease_deposit(int64_t per_day) { return LEASE_DEPOSIT_DAYS * per_day; }

// Resale: 85 % of the price new, losing 7 % a year, scaled by condition
// between half (0 %) and full (100 %).
inline constexpr double RESALE_NEW = 0.85;
inline constexpr double RESALE_YEARLY = 0.93;

// Each gate parks this many based aircraft.
inline constexpr uint32_t AIRCRAFT_PER_GATE = 2;

// Experience for every new aircraft.
inline constexpr uint64_t NEW_AIRCRAFT_XP = 80;

// A cabin refit costs this per seat moved, added or removed in any class.
inline constexpr int64_t REFIT_COST_PER_SEAT = 25'000;
inline constexpr uint32_t REFIT_MINUTES = 360;
inline constexpr uint32_t UPGRADE_MINUTES = 720;

// A ferry leaves this long after it is ordered.
inline constexpr uint64_t FERRY_LEAD_MINUTES = 30;
// The hourly sweep leaves an aircraft alone while an outbound leg leaves its
// airport within this window.
inline constexpr uint64_t FERRY_WAIT_WINDOW = 360;

}  // namespace engine::fleet
