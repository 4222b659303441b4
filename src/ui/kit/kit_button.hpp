// GameButton, the program's one push button: a chamfered gradient body, an
// optional icon, an upper-case Barlow Bold label, four colour styles, a hover
// animation that lifts the body, a pressed look, an optional permanent
// highlight and a locked state whose tap hands its reason to the shell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/hud.hpp"
#include "ui/kit/icons.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// Colour styles of a button.
inline constexpr uint8_t STYLE_PRIMARY = 0;    // orange
inline constexpr uint8_t STYLE_BLUE = 1;
inline constexpr uint8_t STYLE_DANGER = 2;     // red
inline constexpr uint8_t STYLE_SECONDARY = 3;  // translucent blue

// Sizes of a button derived from its height: label and icon size, padding of
// both sides together, and the corner cut.
struct ButtonMetrics {
  float height = 0.0f;
  float label_size = 0.0f;
  float icon_size = 0.0f;
  float padding = 0.0f;
  float cut = 0.0f;
};
ButtonMetrics game_button_metrics(std::optional<float> height, bool small);

struct GameButton {
  std::optional<std::string> locked = std::nullopt;  // lock reason: drawn locked, a tap reports it
  std::optional<float> height = std::nullopt;  // none: 40, or 30 when small
  std::string_view label = {};        // shown upper-cased; may be empty
  float min_width = 0.0f;
  bool small = false;
  bool enabled = true;                // disabled: hover only, never a click
  bool active = false;                // permanent highlight
  uint8_t style = STYLE_PRIMARY;      // 0..3; anything above reads as 0
  icons::OptionalIcon icon = {};      // left of the label

  // The button with its icon replaced.
  GameButton with_icon(icons::OptionalIcon i) const {
    GameButton b = *this;
    b.icon = i;
    return b;
  }
  // The button with its lock reason replaced.
  GameButton with_locked(std::optional<std::string> reason) const {
    GameButton b = *this;
    b.locked = std::move(reason);
    return b;
  }

  // The width show takes in a region painted by this painter.
  float width(const tk::Painter& painter) const;
  // Takes the space it needs, paints, sets the cursor; returns the result.
  tk::Response show(tk::Ui& ui) const;
};

// A button with every field but these at its default, shown at once.
tk::Response game_button(tk::Ui& ui, std::string_view label, icons::OptionalIcon icon, uint8_t style);

// A size x size cell (hover only) with the icon painted into it.
tk::Response icon(tk::Ui& ui, Icon which, float size, Color32 colour);

// The reason of the last tapped locked button, removed as it is returned.
std::optional<std::string> take_locked_tap(tk::Context& ctx);

}  // namespace ui::hud
