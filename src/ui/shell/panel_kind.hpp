// What the side panel can show: a screen, an airport, a route or an aircraft.
// Apart from the interface state so that the map's queued actions can name it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/shell/screen.hpp"

namespace ui {

// What the side panel shows.
enum class PanelTag : uint8_t { Screen, Airport, Route, Aircraft };

struct PanelKind {
  PanelTag tag = PanelTag::Screen;
  uint64_t payload = 0;  // the screen's value, an airport row, a route or an aircraft id

  static constexpr PanelKind screen(Screen s) { return {PanelTag::Screen, static_cast<uint64_t>(s)}; }
  static constexpr PanelKind airport(std::size_t row) { return {PanelTag::Airport, static_cast<uint64_t>(row)}; }
  static constexpr PanelKind route(uint32_t id) { return {PanelTag::Route, id}; }
  static constexpr PanelKind aircraft(uint32_t id) { return {PanelTag::Aircraft, id}; }

  // The screen when this kind is one, else none (also for a stray payload).
  constexpr std::optional<Screen> as_screen() const {
    if (tag != PanelTag::Screen || payload >= SCREEN_COUNT) return std::nullopt;
    return static_cast<Screen>(payload);
  }
  // Routes and aircraft are ids of one game; screens and airport rows are not.
  constexpr bool names_game_id() const { return tag == PanelTag::Route || tag == PanelTag::Aircraft; }

  // Equal tags and equal payloads: a route and a screen never match.
  constexpr bool operator==(const PanelKind&) const = default;
};

}  // namespace ui
