// Helpers the UI tests share: an airport's row by its code, an animated
// bool's value, and the pointer moves of a rig over the kit's harness.
#pragma once

#include "../engine/game_fixture.hpp"
#include "kit_harness.hpp"
#include "ui/tk/memory.hpp"

namespace ui::test {

// The row of the airport with this code (which the test knows is there).
using game_fixture::row;

// The value of the animated bool `id`, or -1 where none was asked for yet.
inline float anim(tk::Context& ctx, tk::Id id) {
  const auto& bools = tk::detail::state(ctx).bools;
  const auto it = bools.find(id.value);
  return it == bools.end() ? -1.0f : it->second.value;
}

// The pointer moves of a rig: a struct that holds a kit_test::Harness `h`
// and draws its frame in frame(), or draws one with the pointer where it is
// told in its own at(p, down).
//
//   struct ComboRig : ui::test::PointerMoves<ComboRig> { kit_test::Harness h; void frame() { … } };
//   ComboRig r;
//   r.click(r.face_resp.rect.center());
template <typename Rig>
struct PointerMoves {
  // One frame with the pointer at p, the button down or up.
  void at(ImVec2 p, bool down) {
    Rig& rig = static_cast<Rig&>(*this);
    rig.h.pointer = p;
    rig.h.down = down;
    rig.frame();
  }
  // A click as a player's: over p, pressed, let go, a frame each.
  void click(ImVec2 p) {
    Rig& rig = static_cast<Rig&>(*this);
    rig.at(p, false);
    rig.at(p, true);
    rig.at(p, false);
  }
};

}  // namespace ui::test
