// The headquarters overlay cards at the top left of the central area.
#pragma once

#include "engine/state.hpp"
#include "ui/tk/context.hpp"

namespace ui::hq_cards {

void show(tk::Context& ctx, const engine::state::GameState& game, const tk::Rect& central, bool compact);

}  // namespace ui::hq_cards
