#include "ui/screens/hq_cards.hpp"

namespace ui::hq_cards {

// The cards come with the headquarters screen; nothing overlays the map meanwhile.
void show(tk::Context& ctx, const engine::state::GameState& game, const tk::Rect& central, bool compact) {
  (void)ctx;
  (void)game;
  (void)central;
  (void)compact;
}

}  // namespace ui::hq_cards
