// What the market screen keeps between frames: its record in the interface
// state, apart from the screen's functions (the interface state includes only
// the screens' records).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/records.hpp"

namespace ui {

// The market's selections. Airport rows name no game, so they carry over
// into the next game and are checked against its bases every frame.
struct MarketUi {
  std::optional<uint64_t> market_origin;  // the base whose market is shown
  std::optional<uint64_t> market_dest;    // the destination of the radar
  std::optional<engine::state::CampaignKind> market_campaign;  // a launch waiting for its confirmation

  // A launch asked for in one game is never offered in another.
  void forget_game() { market_campaign.reset(); }
};

}  // namespace ui
