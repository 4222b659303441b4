/*
 * Lays out, paints and handles a push button, and holds the reason of a tapped locked button until
 * it is collected. show takes its sizes from game_button_metrics and its widths from content,
 * claims the space, then paints from the shadow up to the label. width uses the same two
 * functions, so a width asked for in advance agrees with what show claims. A locked button goes
 * through show_locked, which draws a disabled, unlocked copy and leaves the reason of a tap in the
 * context's temporary memory, where take_locked_tap looks under the same id.
 */
#include "ui/kit/kit_button.hpp"

#include <algorithm>
#include <array>

#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"

namespace ui::hud {
namespace {

// Indexed by style, so the order must follow the STYLE_ constants. The last entry, for the
// secondary style, serves just the glow: that body and outline take their colours elsewhere.
constexpr std::array<Color32, 4> STYLE_COLORS = {theme::ACCENT_ORANGE, theme::ACCENT_BLUE, theme::NEGATIVE_RED,
                                                 theme::ACCENT_BLUE};
constexpr Color32 DISABLED_BASE = Color32::from_rgb(28, 54, 95);
constexpr Color32 DISABLED_CONTENT = theme::TEXT_MUTED_70;
constexpr Color32 SECONDARY_OUTLINE = theme::BLUE_SOFT;
constexpr Color32 BODY_SHADOW = theme::SHADOW_35;  // under the body and the label
constexpr Color32 SHEEN_TOP = Color32::from_additive_luminance(41);  // the sheen over the body's upper half
constexpr Color32 SHEEN_BOTTOM = Color32::from_additive_luminance(8);
constexpr Color32 EDGE_LIGHT = Color32::from_additive_luminance(115);  // the lit top edge
constexpr Color32 EDGE_LIGHT_DISABLED = Color32::from_additive_luminance(31);
constexpr Color32 ICON_SHADOW = theme::SHADOW_30;

tk::Id locked_tap_id() { return tk::Id::make("locked_tap"); }

tk::Response show_locked(const GameButton& button, tk::Ui& ui) {
  GameButton b = button;
  const std::string reason = std::move(*b.locked);
  // Moving the text out leaves the optional engaged; without this reset b.show would come straight
  // back here and recurse without end.
  b.locked.reset();
  b.enabled = false;
  b.icon = Icon::Lock;
  const tk::Response r = b.show(ui);
  // The disabled copy senses hover alone, so a second interaction over the same rectangle, under
  // its own id, catches the tap.
  tk::Response tap = ui.interact(r.rect, r.id.with("locked_tap"), tk::Sense::clicks());
  if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, r.id)) {
    // To a test the button is there to tap: the tap tells why it is locked.
    w->id = tap.id;
    w->enabled = true;
    w->locked = true;
  }
  if (tap.clicked) tk::temp_insert<std::string>(*ui.ctx, locked_tap_id(), reason);
  tap.on_hover_text(reason);
  // The caller gets the drawn copy's response, not the tap's, so a tap on a locked button does not
  // read as a click.
  return r;
}

}  // namespace

// A full-size button scales with its height between limits: 40 gives a label of 14.8, an icon of
// 16.8, padding of 2 * 20 = 40 and a cut of 9.6. A small one keeps its label, icon and padding
// whatever the height, and just the cut follows it.
ButtonMetrics game_button_metrics(std::optional<float> height, bool small) {
  ButtonMetrics m;
  m.height = height.value_or(small ? 30.0f : 40.0f);
  const float h = m.height;
  m.label_size = small ? 12.5f : std::clamp(0.37f * h, 14.0f, 21.0f);
  m.icon_size = small ? 14.0f : std::clamp(0.42f * h, 16.0f, 22.0f);
  m.padding = small ? 24.0f : 2.0f * std::clamp(0.5f * h, 18.0f, 30.0f);
  m.cut = std::min(0.24f * h, 10.0f);
  return m;
}

namespace {

// The label laid out and the widths that follow from it.
struct Content {
  std::shared_ptr<const tk::Galley> text;
  float slot = 0.0f;  // icon and its gap to the label
  float cw = 0.0f;    // icon and label together
  float w = 0.0f;     // the button
};

Content content(const GameButton& b, const tk::Painter& painter, const ButtonMetrics& m) {
  Content c;
  float lw = 0.0f;
  std::string upper = engine::text::to_upper(b.label);
  if (!upper.empty()) {
    const float f = m.label_size;
    c.text = painter.layout_job(spaced_job(std::move(upper), f, theme::bold(), tk::WHITE, CAPS_SPACING * f));
    // One spacing is taken off, so the gap behind the last letter neither widens the button nor
    // pulls the label off centre.
    lw = std::max(c.text->size().x - CAPS_SPACING * f, 0.0f);
  }
  c.slot = b.icon.has_value() ? m.icon_size + (lw > 0.0f ? 8.0f : 0.0f) : 0.0f;
  c.cw = lw + c.slot;
  // With a label 60 wide and an icon at height 40: slot 24.8, cw 84.8, width 124.8. Without a
  // label the button is a square of its height, unless min_width asks for more.
  c.w = std::max(lw > 0.0f ? m.padding + c.cw : m.height, b.min_width);
  return c;
}

}  // namespace

float GameButton::width(const tk::Painter& painter) const {
  // A locked button is drawn with the lock as its icon.
  const GameButton b = locked ? with_locked(std::nullopt).with_icon(Icon::Lock) : *this;
  return content(b, painter, game_button_metrics(height, small)).w;
}

tk::Response GameButton::show(tk::Ui& ui) const {
  if (locked) return show_locked(*this, ui);

  const ButtonMetrics m = game_button_metrics(height, small);
  const float h = m.height, s = m.icon_size;
  const uint8_t st = style <= STYLE_SECONDARY ? style : STYLE_PRIMARY;

  const Content laid = content(*this, ui.painter, m);
  const std::shared_ptr<const tk::Galley>& text = laid.text;
  const float slot = laid.slot, cw = laid.cw, w = laid.w;

  auto [rect, r] = ui.allocate_exact_size({w, h}, enabled ? tk::Sense::clicks() : tk::Sense::hover());
  r.enabled = r.enabled && enabled;
  tk::probe::widget(ui, tk::probe::Kind::Button, label, r,
                    {.selected = active, .icon = label.empty() && icon ? icons::icon_name(*icon.get()) : ""});
  // Comes after the space is claimed and the probe told, so a button scrolled out of view still
  // holds its place and is reported.
  if (!ui.is_rect_visible(rect)) return r;

  const float t = tk::animate_bool(*ui.ctx, r.id.with("gb_hover"), r.hovered && enabled, 0.12f);
  const bool pressed = enabled && r.is_pointer_button_down_on;
  // Grows or shrinks the painted body alone; the claimed rectangle stays, so neighbours do not
  // move. Fully hovered and pressed gives 1.6 - 1.2 = 0.4 outward.
  const Rect B = rect.expand(1.6f * t - (pressed ? 1.2f : 0.0f));
  const float c = m.cut;
  const std::vector<ImVec2> body = chamfer(B, c);
  const Color32 C = enabled ? STYLE_COLORS[st] : DISABLED_BASE;
  const bool secondary = st == STYLE_SECONDARY;
  const tk::Painter& p = ui.painter;

  if (!pressed) p.add(drop_shadow(B, 3.0f, 8.0f, 0.4f));
  if (enabled && (t > 0.0f || active)) p.add(glow(B.shrink(2.0f), C, 0.3f * std::max(t, active ? 0.6f : 0.0f), 16.0f));

  // A disabled secondary button skips this translucent body and takes the last branch, with the
  // same dark gradient as the other disabled styles.
  if (enabled && secondary) {
    const float a = active ? 0.18f : 0.0f;
    p.add(gradient_poly(body, hud::tint(theme::ACCENT_BLUE, std::clamp(0.16f + 0.16f * t + a, 0.0f, 1.0f)),
                        hud::tint(theme::ACCENT_BLUE, std::clamp(0.05f + 0.08f * t + a, 0.0f, 1.0f)), false));
  } else if (enabled && pressed) {
    p.add(gradient_poly(body, hud::darken(C, 0.28f), hud::darken(C, 0.08f), false));
  } else {
    p.add(gradient_poly(body, hud::lighten(C, 0.14f + 0.1f * t), hud::darken(C, 0.32f - 0.08f * t), false));
  }

  const bool sheen = !pressed && !(enabled && secondary);
  if (sheen) {
    const float yb = B.min.y + 0.48f * B.height();
    p.add(gradient_poly({{B.min.x + c, B.min.y}, {B.max.x, B.min.y}, {B.max.x, yb}, {B.min.x, yb}, {B.min.x, B.min.y + c}},
                        SHEEN_TOP, SHEEN_BOTTOM, false));
    if (!secondary) {
      p.add(tk::line({{B.min.x + 1.0f, B.min.y + c + 0.5f}, {B.min.x + c + 0.5f, B.min.y + 1.0f}, {B.max.x - 1.0f, B.min.y + 1.0f}},
                     {1.0f, enabled ? EDGE_LIGHT : EDGE_LIGHT_DISABLED}));
      p.add(tk::line({{B.min.x + 1.0f, B.max.y - 1.0f}, {B.max.x - c - 0.5f, B.max.y - 1.0f}, {B.max.x - 1.0f, B.max.y - c - 0.5f}},
                     {1.0f, BODY_SHADOW}));
    }
  }

  if (secondary) {
    p.add(tk::closed_line(body, {1.0f, hud::tint(SECONDARY_OUTLINE, enabled ? std::clamp(0.55f + 0.4f * t, 0.0f, 1.0f) : 0.25f)}));
  } else {
    p.add(tk::closed_line(body, {1.0f, hud::tint(hud::lighten(C, 0.35f + 0.2f * t), enabled ? 0.95f : 0.4f)}));
  }

  const Color32 K = !enabled ? DISABLED_CONTENT : secondary ? hud::lighten(theme::TEXT_PRIMARY, t) : tk::WHITE;
  const bool shadowed = enabled && !secondary;
  const float d = pressed ? 1.0f : 0.0f;
  const float cy = B.center().y;
  // cw leaves out the padding, so icon and label are centred as one block, also when min_width
  // makes the button wider.
  float x = B.center().x - cw / 2.0f;
  if (const auto ic = icon.get()) {
    const Rect sq = Rect::from_xyxy(x, cy - s / 2.0f + d, x + s, cy + s / 2.0f + d);
    if (shadowed) icons::paint_icon(p, sq.translate({0.0f, 1.0f}), *ic, ICON_SHADOW);
    icons::paint_icon(p, sq, *ic, K);
    x += slot;
  }
  if (text) {
    const ImVec2 at(x, cy - text->size().y / 2.0f + d);
    if (shadowed) p.galley(at + ImVec2(0.0f, 1.0f), text, BODY_SHADOW);
    p.galley(at, text, K);
  }

  if (r.hovered) tk::set_cursor_icon(*ui.ctx, enabled ? tk::CursorIcon::PointingHand : tk::CursorIcon::NotAllowed);
  return r;
}

tk::Response game_button(tk::Ui& ui, std::string_view label, icons::OptionalIcon icon, uint8_t style) {
  GameButton b;
  b.label = label;
  b.icon = icon;
  b.style = style;
  return b.show(ui);
}

tk::Response icon(tk::Ui& ui, Icon which, float size, Color32 colour) {
  auto [rect, r] = ui.allocate_exact_size({size, size}, tk::Sense::hover());
  if (ui.is_rect_visible(rect)) icons::paint_icon(ui.painter, rect, which, colour);
  return r;
}

std::optional<std::string> take_locked_tap(tk::Context& ctx) {
  return tk::temp_remove<std::string>(ctx, locked_tap_id());
}

}  // namespace ui::hud
