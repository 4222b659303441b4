/*
 * Eases booleans and numbers by id across frames, with the entries held in the context's state.
 * Booleans store the shown value and step it on each call; numbers store endpoints, start time and
 * duration, and work out the shown value afresh. Once an id is forgotten, its next call starts at
 * the target.
 */
#include "ui/tk/anim.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"

namespace ui::tk {

float animate_bool(Context& ctx, Id id, bool value, float duration) {
  const float target = value ? 1.0f : 0.0f;
  const double now = input_time(ctx);
  auto [it, first] = detail::state(ctx).bools.try_emplace(id.value, detail::AnimBool{target, now});
  detail::AnimBool& a = it->second;
  if (!first) {
    if (!(duration > 0.0f)) {
      a.value = target;
    } else {
      // Time may stand still (several calls in a frame) but never runs back.
      const auto step = float(std::max(now - a.time, 0.0) / double(duration));
      // With a duration of 0.2 and 0.05 seconds since the last call the step is 0.25; min and max
      // stop it at the target.
      a.value = target > a.value ? std::min(target, a.value + step) : std::max(target, a.value - step);
    }
    a.time = now;
  }
  if (a.value != target) request_repaint(ctx);
  return a.value;
}

float animate_value(Context& ctx, Id id, float target, float duration) {
  if (!std::isfinite(target)) return target;
  const double now = input_time(ctx);
  auto [it, first] = detail::state(ctx).values.try_emplace(id.value, detail::AnimValue{target, target, now, duration});
  detail::AnimValue& a = it->second;
  auto current = [&]() {
    if (!(a.duration > 0.0f)) return a.to;
    const double t = (now - a.start) / double(a.duration);
    if (t >= 1.0) return a.to;
    if (!(t > 0.0)) return a.from;
    return a.from + (a.to - a.from) * float(t);
  };
  if (!first && a.to != target) {
    // current() reads the old endpoints, start and duration, so it must run before they are
    // overwritten.
    a.from = current();
    a.to = target;
    a.start = now;
    a.duration = duration;
  }
  const float v = current();
  if (v != a.to) request_repaint(ctx);
  return v;
}

void forget_animation(Context& ctx, Id id) {
  detail::ContextState& st = detail::state(ctx);
  st.bools.erase(id.value);
  st.values.erase(id.value);
}

}  // namespace ui::tk
