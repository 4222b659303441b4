// Animated figures: a number that counts toward each new value over 0.7 s
// with an ease-out curve and flashes green on a rise, red on a fall; and the
// KPI tile, a card with an icon, a caption and a large animated figure.
//
// Screens pass their own formatter (money, counts, percentages), so one
// widget serves every kind of figure.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/kit/icons.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

inline constexpr double TWEEN_SECONDS = 0.7;
inline constexpr double FLASH_SECONDS = 1.3;

// One figure's animation, kept in the context's temporary memory under the
// figure's id.
struct Tween {
  double from = 0.0;         // where the current animation starts
  double to = 0.0;           // the last target
  double start = 0.0;        // input time the animation started
  double flash_start = 0.0;  // input time the flash started
  float flash_sign = 0.0f;   // +1 rise, -1 fall, 0 before any change

  bool operator==(const Tween&) const = default;
};

// The state after seeing `target` at time `now` (none: first sight).
// A non-finite target counts as 0.
Tween tween_update(const Tween* previous, double target, double now);

struct TweenSample {
  double value = 0.0;    // what the figure shows
  float flash = 0.0f;    // -1..1, signed by the direction of the change
  bool moving = false;   // still counting or flashing: repaint
};
TweenSample tween_sample(const Tween& tw, double now);

// The input time of the current frame, seconds.
double now(const tk::Context& ctx);

// Updates the figure's state under `id` and returns (value to show, flash);
// asks for a repaint while the figure moves or flashes.
std::pair<double, float> tween_number(tk::Context& ctx, tk::Id id, double target);

// The target the figure under `id` last took, if it has been seen.
std::optional<double> tween_target(tk::Context& ctx, tk::Id id);

struct NumberStyle {
  tk::FontFamily family = theme::bold();
  float size = theme::TYPE_FIGURE;
  tk::Color32 colour = theme::TEXT_PRIMARY;
  bool flash = true;

  static NumberStyle defaults() { return {}; }
};

// The id of a figure and of a KPI tile's card for an id source.
template <typename Src>
tk::Id number_id(const Src& source) {
  return tk::Id::from(std::pair<std::string_view, const Src&>("hud_number", source));
}
template <typename Src>
tk::Id kpi_id(const Src& source) {
  return tk::Id::from(std::pair<std::string_view, const Src&>("kpi", source));
}

// Lays out and draws a figure whose texts are already formatted: reserves the
// wider of the shown and the final text so the layout stays still.
tk::Response paint_number(tk::Ui& ui, const std::string& shown, const std::string& final_text, float flash,
                          const NumberStyle& style);

template <typename Src, typename Fmt>
  requires std::invocable<Fmt&, double>
tk::Response animated_number_ex(tk::Ui& ui, const Src& id_source, double value, Fmt&& formatter,
                                const NumberStyle& style) {
  const tk::Id id = number_id(id_source);
  const std::string final_text = formatter(value);
  // A change its text does not show (a value creeping by less than its last
  // digit, as aircraft lose value by the minute) leaves the figure still:
  // it would otherwise flash on every frame the game runs. The figure moves
  // once the creep reaches its text.
  double target = value;
  if (const std::optional<double> held = tween_target(*ui.ctx, id); held && *held != value && formatter(*held) == final_text)
    target = *held;
  const auto [shown, flash] = tween_number(*ui.ctx, id, target);
  const std::string shown_text = formatter(shown);
  return paint_number(ui, shown_text, final_text, flash, style);
}

template <typename Src, typename Fmt>
  requires std::invocable<Fmt&, double>
tk::Response animated_number(tk::Ui& ui, const Src& id_source, double value, Fmt&& formatter) {
  return animated_number_ex(ui, id_source, value, std::forward<Fmt>(formatter), NumberStyle::defaults());
}

// The KPI tile's caption row: the icon in a 14-point square and the caption.
void kpi_caption_row(tk::Ui& ui, std::string_view label, Icon icon, tk::Color32 colour);

// A card stretched to the width left, with an icon, a caption and a large
// animated figure; the card never lights up under the pointer.
template <typename Src, typename Fmt>
  requires std::invocable<Fmt&, double>
tk::Response kpi_tile(tk::Ui& ui, const Src& id_source, std::string_view label, Icon icon, double value,
                      Fmt&& formatter, tk::Color32 colour) {
  const HudCard card{.margin = {14.0f, 10.0f}, .id = kpi_id(id_source), .accent = colour, .clickable = false};
  return card.show(ui, [&](tk::Ui& inner) {
    inner.spacing.item_spacing.y = 2.0f;
    kpi_caption_row(inner, label, icon, colour);
    animated_number_ex(inner, id_source, value, formatter, NumberStyle{theme::bold(), 30.0f, theme::TEXT_PRIMARY, true});
  });
}

}  // namespace ui::hud
