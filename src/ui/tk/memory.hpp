// Per-context state kept between frames: typed temporary values by id, the
// animation values, the interaction bookkeeping and the open shape slots.
//
// The state hangs off the ImGui context through a shutdown hook, so it lives
// exactly as long as the context and needs no field in Context.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"

namespace ui::tk {

struct Context;

namespace detail {

struct MemKey {
  uint64_t id = 0;
  std::type_index type;
  bool operator==(const MemKey&) const = default;
};
struct MemKeyHash {
  std::size_t operator()(const MemKey& k) const { return std::size_t(id_detail::mix64(k.id, k.type.hash_code())); }
};

// An animated boolean: its value moves at 1/duration per second toward 0 or 1.
struct AnimBool {
  float value = 0.0f;
  double time = 0.0;  // input time of the last update
};

// An animated value: a linear move from `from` to `to` starting at `start`.
struct AnimValue {
  float from = 0.0f;
  float to = 0.0f;
  double start = 0.0;
  float duration = 0.0f;
};

// A shape slot being held open on a draw list (see Ui::begin_shape_slot).
struct OpenSlot {
  ImDrawList* list = nullptr;
  uint64_t serial = 0;
};

// A rectangle filled opaque by what its list has drawn so far.
struct Cover {
  const ImDrawList* list = nullptr;
  Rect rect;
};

struct ContextState {
  std::unordered_map<MemKey, std::any, MemKeyHash> temp;
  std::unordered_map<uint64_t, AnimBool> bools;
  std::unordered_map<uint64_t, AnimValue> values;

  // A click (release) completed this frame by the widget with this ImGui id;
  // later queries of the same widget in the frame still see the click.
  uint64_t released_frame = 0;
  uint32_t released_id = 0;
  bool released_moved = false;  // the press travelled past the drag threshold
  // The active widget's drag: when it passed the threshold.
  uint32_t drag_id = 0;
  uint64_t drag_started_frame = 0;

  // Splitters are reused from frame to frame; one per nesting depth.
  std::vector<std::unique_ptr<ImDrawListSplitter>> splitters;
  std::vector<OpenSlot> open_slots;
  uint64_t slot_serial = 0;

  // Opaque covers of this frame (tk/cover.hpp).
  uint64_t covers_frame = 0;
  std::vector<Cover> covers;
};

// The state of ctx, created on first use.
ContextState& state(Context& ctx);
// Closes every shape slot still open, empty (at the end of a frame).
void close_open_slots(ContextState& st);
// Number of states alive in the process (tests check none leaks).
std::size_t live_states();

}  // namespace detail

// Typed temporary memory: values of any copyable type stored under an id for
// as long as the context lives. Each type has its own space, so one id may
// hold a float and a string at once.
template <typename T>
void temp_insert(Context& ctx, Id id, T value) {
  detail::state(ctx).temp.insert_or_assign(detail::MemKey{id.value, typeid(T)}, std::any(std::move(value)));
}

template <typename T>
T* temp_get_mut(Context& ctx, Id id) {
  auto& m = detail::state(ctx).temp;
  const auto it = m.find(detail::MemKey{id.value, typeid(T)});
  return it == m.end() ? nullptr : std::any_cast<T>(&it->second);
}

template <typename T>
std::optional<T> temp_get(Context& ctx, Id id) {
  const T* v = temp_get_mut<T>(ctx, id);
  return v ? std::optional<T>(*v) : std::nullopt;
}

// Removes the value and hands it back (none when nothing was stored).
template <typename T>
std::optional<T> temp_remove(Context& ctx, Id id) {
  auto& m = detail::state(ctx).temp;
  const auto it = m.find(detail::MemKey{id.value, typeid(T)});
  if (it == m.end()) return std::nullopt;
  std::optional<T> out;
  if (T* v = std::any_cast<T>(&it->second)) out = std::move(*v);
  m.erase(it);
  return out;
}

template <typename T, typename F>
T& temp_get_or_insert_with(Context& ctx, Id id, F&& make) {
  auto& m = detail::state(ctx).temp;
  auto [it, inserted] = m.try_emplace(detail::MemKey{id.value, typeid(T)});
  if (inserted) it->second = std::any(T(make()));
  return *std::any_cast<T>(&it->second);
}

}  // namespace ui::tk
