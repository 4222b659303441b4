// Marketing campaigns: what each kind costs, how long it runs and what it
// gives. start_campaign, active_campaign and the midnight route loss check are
// GameState methods in campaigns.cpp; the demand model and the daily drifts
// read the table below.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/state.hpp"

namespace engine::campaigns {

struct CampaignInfo {
  std::string_view name;  // "Regional", as texts write it
  int64_t cost;
  uint32_t days;
  double demand_bonus;     // added to captured demand while running
  double reputation_gain;  // reputation points a day while running
  uint64_t minutes() const { return uint64_t{days} * state::MINUTES_PER_DAY; }
};

// Indexed by CampaignKind.
inline constexpr std::array<CampaignInfo, 3> CAMPAIGNS = {{
    {"Regional", 400'000, 7, 0.04, 0.25},
    {"National", 1'500'000, 10, 0.08, 0.40},
    {"Global", 5'000'000, 14, 0.14, 0.60},
}};

// The kind's row; an out-of-range kind reads as Regional.
const CampaignInfo& campaign_info(state::CampaignKind kind);

// start <= now < end.
inline bool is_running(const state::Campaign& c, uint64_t now) { return c.start <= now && now < c.end; }

// What each Marketing research level adds to a campaign's effect.
inline constexpr double MARKETING_LEVEL_BOOST = 0.25;

// Reputation points a day from every running campaign, Marketing research
// included: the daily drifts apply it, the reputation breakdown shows it.
double campaign_reputation_gain(const state::GameState& g);

// A route is warned about its losses at most once in this many days, and
// only when it flew more than LOSS_MIN_FLIGHTS in the window.
inline constexpr uint32_t LOSS_WINDOW_DAYS = 7;
inline constexpr uint64_t LOSS_MIN_FLIGHTS = 3;

}  // namespace engine::campaigns
