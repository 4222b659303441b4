/*
 * Counts a figure from its old value to a new one and flashes it by the direction of the change.
 * tween_number reads the state held under an id, advances it with tween_update, stores it and
 * samples it with tween_sample, all at one frame time. tween_update and tween_sample work on their
 * arguments alone, with no context. paint_number takes texts already formatted by the caller and
 * draws the flash as a halo and a shift of colour.
 */
#include "ui/kit/kit_figures.hpp"

#include <algorithm>
#include <cmath>

#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/tk/memory.hpp"

namespace ui::hud {
namespace {

constexpr float GLOW_OFFSET = 1.5f;
constexpr float FLASH_VISIBLE = 0.01f;

// The animation's progress 0..1 at `now`.
double progress(double start, double now) { return std::clamp((now - start) / TWEEN_SECONDS, 0.0, 1.0); }

// The value shown at progress p: eased in 32-bit floats, summed in 64-bit,
// and exactly the target once p reads as 1 in 32 bits.
double eased_value(double from, double to, double p) {
  if (float(p) == 1.0f) return to;
  return from + (to - from) * double(ease_out_cubic(float(p)));
}

}  // namespace

Tween tween_update(const Tween* previous, double target, double now) {
  // A NaN would differ from the held target on every call and restart the animation each time.
  if (!std::isfinite(target)) target = 0.0;
  if (previous == nullptr) {
    // First sight: show the target at once, with the flash long over.
    return Tween{target, target, now - 10.0, now - 10.0, 0.0f};
  }
  // An unchanged target keeps its start time, so calling this every frame does not restart the
  // count.
  if (previous->to == target) return *previous;
  Tween t;
  // The sign compares targets, not the shown value: a figure standing at 40 on its way to 100 that
  // gets the target 60 flashes as a fall, yet counts up from 40.
  t.flash_sign = target > previous->to ? 1.0f : -1.0f;
  // Continue from where the figure stands, not from the old target.
  t.from = eased_value(previous->from, previous->to, progress(previous->start, now));
  t.to = target;
  t.start = now;
  t.flash_start = now;
  return t;
}

TweenSample tween_sample(const Tween& tw, double now) {
  TweenSample s;
  s.value = eased_value(tw.from, tw.to, progress(tw.start, now));
  const float q = float((now - tw.flash_start) / FLASH_SECONDS);
  // The flash fades with the cube of the time left: halfway through, u is 0.5 and the strength
  // 0.125.
  if (q < 1.0f) {
    const float u = 1.0f - std::clamp(q, 0.0f, 1.0f);
    s.flash = tw.flash_sign * u * u * u;
    s.moving = true;
  } else {
    s.flash = 0.0f;
    s.moving = now - tw.start < TWEEN_SECONDS;
  }
  return s;
}

double now(const tk::Context& ctx) { return tk::input_time(ctx); }

std::pair<double, float> tween_number(tk::Context& ctx, tk::Id id, double target) {
  const double t = now(ctx);
  const Tween* prev = tk::temp_get_mut<Tween>(ctx, id);
  // Computed before temp_insert, since prev points into the memory that the insert writes.
  const Tween next = tween_update(prev, target, t);
  tk::temp_insert(ctx, id, next);
  const TweenSample s = tween_sample(next, t);
  if (s.moving) tk::request_repaint(ctx);
  return {s.value, s.flash};
}

std::optional<double> tween_target(tk::Context& ctx, tk::Id id) {
  const Tween* held = tk::temp_get_mut<Tween>(ctx, id);
  return held ? std::optional<double>(held->to) : std::nullopt;
}

tk::Response paint_number(tk::Ui& ui, const std::string& shown, const std::string& final_text, float flash,
                          const NumberStyle& style) {
  const tk::Painter& p = ui.painter;
  const tk::FontId font{style.size, style.family};
  const auto shown_g = p.layout_no_wrap(shown, font, style.colour);
  const auto final_g = p.layout_no_wrap(final_text, font, style.colour);
  const float final_w = final_g->size().x;
  // Reserving the final text's width keeps the row still while a figure
  // counts toward a longer text.
  const float width = std::isnan(final_w) ? shown_g->size().x : std::max(shown_g->size().x, final_w);
  auto [rect, resp] = ui.allocate_exact_size({width, shown_g->size().y}, tk::Sense::hover());
  const ImVec2 at = rect.min;

  tk::Color32 colour = style.colour;
  if (style.flash && std::fabs(flash) > FLASH_VISIBLE) {
    const tk::Color32 f = flash > 0.0f ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
    const float m = std::fabs(flash);
    const tk::Color32 halo = hud::additive(f, std::min(0.22f * m, 1.0f));
    // Drawn before the figure itself, so the halo lies under it.
    for (const ImVec2 d : {ImVec2(-GLOW_OFFSET, 0), ImVec2(GLOW_OFFSET, 0), ImVec2(0, -GLOW_OFFSET),
                           ImVec2(0, GLOW_OFFSET)})
      p.galley(at + d, shown_g, halo);
    colour = theme::mix(style.colour, f, m);
  }
  p.galley(at, shown_g, colour);
  return resp;
}

void kpi_caption_row(tk::Ui& ui, std::string_view label, Icon icon, tk::Color32 colour) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 6.0f;
    // The qualifier is needed: the parameter icon hides the function of that name.
    hud::icon(row, icon, 14.0f, colour);
    row.label(caps(label, theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED));
  });
}

}  // namespace ui::hud
