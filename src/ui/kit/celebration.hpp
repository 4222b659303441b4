// The celebration banner: a full-width band over everything else with rays,
// a glow, confetti and a hexagonal emblem, shown when the airline levels up
// or earns an achievement. One frame is a pure function of the banner's age.
#pragma once

#include <cstdint>
#include <string>

#include "ui/kit/icons.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"

namespace ui {

// One queued banner, owned by the interface state. The shell advances `age`
// after drawing it and drops it at CELEBRATION_SECONDS.
struct Celebration {
  std::string title;  // the large caption
  std::string text;   // second line; empty draws none
  float age = 0.0f;   // seconds since it first appeared
  uint8_t kind = 0;   // CELEBRATION_LEVEL_UP or CELEBRATION_ACHIEVEMENT
};

inline constexpr uint8_t CELEBRATION_LEVEL_UP = 0;
inline constexpr uint8_t CELEBRATION_ACHIEVEMENT = 1;
inline constexpr float CELEBRATION_SECONDS = 3.4f;

}  // namespace ui

namespace ui::hud {

// Timing of the banner, functions of the age in seconds.
float celebration_opacity(float age);         // in over 0.18 s, out from 2.8 s to 3.4 s
float celebration_scale(float age);           // ease-out-back over 0.5 s, then 1
float celebration_ray_turn_deg(float age);    // 18 degrees per second
float celebration_confetti_spread(float age); // 0 to 1 over 1.6 s
float celebration_confetti_fade(float age);   // 0.8 to 0 over 2 s

// Orange for a level up, gold for anything else; arrow up or trophy.
tk::Color32 celebration_colour(uint8_t kind);
Icon celebration_icon(uint8_t kind);

// Where the banner's parts lie on a screen at a given entrance scale.
struct BannerLayout {
  float centre_x = 0.0f;
  float centre_y = 0.0f;     // the band's centre line, 42 % down the screen
  float band_height = 0.0f;  // B
  float accent_offset = 0.0f;  // G: accent lines at centre_y -/+ G
  ImVec2 emblem{0, 0};       // P
  float emblem_radius = 0.0f;  // O
  float title_size = 0.0f;   // fs
  float title_y = 0.0f;      // ty
  float text_y = 0.0f;
};
BannerLayout celebration_layout(const tk::Rect& screen, float scale);

// Paints one frame of the banner over `screen`, clipped to it and faded by
// the banner's opacity on top of the painter's own. Draws nothing when the
// opacity is 0 (before the first frame's age grows, and from 3.4 s on).
void paint_celebration(const tk::Painter& painter, const tk::Rect& screen, const Celebration& c);

// The shell's call: one frame on the top layer at the banner's opacity, and a
// repaint request while it is visible.
void celebration_banner(tk::Context& ctx, const Celebration& c);

}  // namespace ui::hud
