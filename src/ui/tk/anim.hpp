// Animated booleans and values by id, timed by the frame's input time.
//
// Both are linear. The first time an id is seen the result is the target at
// once. While a value is still moving the context is asked to repaint, so an
// animation runs to its end even when no input arrives; a settled one asks
// for nothing.
#pragma once

#include "ui/tk/id.hpp"

namespace ui::tk {

struct Context;

// 0..1, moving toward 1 while `value` is true and toward 0 otherwise at a
// rate of 1 / duration per second (a reversal mid-way turns back from where
// it is). A duration of 0 or less jumps.
float animate_bool(Context& ctx, Id id, bool value, float duration);

// Moves linearly over `duration` seconds from the value shown when the target
// last changed to the new target. A duration of 0 or less jumps.
float animate_value(Context& ctx, Id id, float target, float duration);

// Forgets the animation state of an id (both kinds).
void forget_animation(Context& ctx, Id id);

}  // namespace ui::tk
