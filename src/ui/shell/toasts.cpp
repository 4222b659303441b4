/*
 * Turns new game notifications into short-lived toasts or celebration banners and draws both.
 * sync_toasts compares note ids with last_seen_note and passes each fresh note to celebrate or
 * push_toast, which append to the queues in UiState. show_toasts then lays the stack out from the
 * bottom up, draws it, and only afterwards ages the toasts and removes expired or clicked ones.
 * Age is the single clock: the slide, the fade, the life bar and the removal are all derived from
 * it.
 */
#include "ui/shell/toasts.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/celebration.hpp"
#include "ui/shell/dock.hpp"
#include "ui/shell/topbar.hpp"
#include "ui/tk/floating.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::toasts {

using engine::state::NoteCategory;
using engine::state::NoteKind;
using engine::state::Notification;

namespace {

constexpr float APPEAR_SECONDS = 0.35f;
constexpr float LEAVE_SECONDS = 0.4f;
constexpr float TEXT_WRAP = 276.0f;
constexpr float TEXT_SIZE = theme::TYPE_BODY_SMALL;
constexpr float TEXT_X = 58.0f;
constexpr float TEXT_Y = 13.0f;
constexpr float TITLE_ROW = 20.0f;
constexpr tk::Color32 TOAST_INK = tk::Color32::from_rgba_premultiplied(4, 11, 24, 140);  // the dark glass under the text

struct LevelInfo {
  float lifetime;
  tk::Color32 colour;
  Icon icon;
};

// A longer lifetime goes with a more serious level, from 4.5 seconds for Info up to 9 for Danger.
LevelInfo level_info(NoteLevel level) {
  switch (level) {
    case NoteLevel::Info: return {4.5f, theme::ACCENT_BLUE, Icon::Info};
    case NoteLevel::Success: return {4.5f, theme::POSITIVE_GREEN, Icon::Check};
    case NoteLevel::Warning: return {7.0f, theme::GOLD, Icon::Warning};
    case NoteLevel::Danger: return {9.0f, theme::NEGATIVE_RED, Icon::Cross};
  }
  // Reached only by a value outside the enum, which is treated as Info.
  return {4.5f, theme::ACCENT_BLUE, Icon::Info};
}

using engine::num::clamp01;

// Both toast_height and the drawing use this layout, so the card is measured with the same
// wrapping it is painted with.
std::shared_ptr<const tk::Galley> body_galley(tk::Context& ctx, const Toast& t) {
  return tk::layout(ctx, tk::LayoutJob::simple(t.text, tk::FontId{TEXT_SIZE, tk::FontFamily::proportional()},
                                               theme::TEXT_PRIMARY, TEXT_WRAP));
}

// One card into its layer; returns the card's response.
tk::Response draw_toast(tk::Ui& ui, const Toast& t, const tk::Rect& r,
                        const std::shared_ptr<const tk::Galley>& body) {
  const LevelInfo info = level_info(t.level);
  const tk::Color32 c = info.colour;
  tk::Response resp = ui.allocate_rect(r, tk::Sense::clicks());
  tk::probe::widget(ui, tk::probe::Kind::Toast, t.title.empty() ? t.text : t.title, resp, {.value = t.text});
  resp.on_hover_cursor_hand();
  const tk::Painter& p = ui.painter;
  const float x = r.min.x, y = r.min.y, h = r.height();

  std::vector<tk::Shape> card = hud::card_shapes(r, c, resp.hovered ? 1.0f : 0.0f, 0.0f);
  const tk::Shape halo = tk::RectShape{r.shrink(6.0f), tk::CornerRadius::same(7.7f), hud::additive(c, 0.18f), {}, 22.0f};
  // The halo goes in right after the card's first shape, so the remaining shapes paint over it;
  // with an empty card the index falls to 0 and the insert stays valid.
  card.insert(card.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(card.size())), halo);
  for (const tk::Shape& s : card) p.add(s);

  const tk::Rect inner = r.shrink(1.0f);
  p.add(tk::convex_polygon(hud::chamfer(inner, 9.0f), TOAST_INK, {}));

  const tk::Rect bar = tk::Rect::from_xyxy(x, y + 10.0f, x + 3.0f, y + h - 10.0f);
  p.add(tk::RectShape{bar, tk::CornerRadius::same(3.5f), hud::additive(c, 0.5f), {}, 10.0f});
  p.rect_filled(bar, {}, c);

  const ImVec2 badge(x + 32.0f, y + 28.0f);
  const std::vector<ImVec2> hex = hud::hexagon(badge.x, badge.y, 16.0f);
  p.add(hud::gradient_poly(hex, tk::scale(c, 0.35f), tk::scale(c, 0.12f), false));
  p.add(tk::closed_line(hex, tk::Stroke{1.2f, c}));
  const tk::Color32 light = hud::lighten(c, 0.3f);
  icons::paint_icon(p, tk::Rect::from_center_size(badge, {15.0f, 15.0f}), info.icon, light);

  // The body moves down by the same TITLE_ROW that toast_height adds for a title, so the two must
  // change together.
  float body_y = y + TEXT_Y;
  if (!t.title.empty()) {
    hud::paint_caps(p, x + TEXT_X, y + TEXT_Y, tk::Align2::left_top(), t.title, theme::TYPE_NOTE, theme::bold(), light);
    body_y += TITLE_ROW;
  }
  p.galley({x + TEXT_X, body_y}, body);

  // The remaining share of the lifetime sets the bar's length: an Info toast aged 1.5 of 4.5
  // seconds shows two thirds of it.
  const float life_t = clamp01(1.0f - t.age / info.lifetime);
  const tk::Rect life = tk::Rect::from_xyxy(x + TEXT_X, y + h - 6.0f,
                                            x + TEXT_X + life_t * (TOAST_WIDTH - 14.0f - TEXT_X), y + h - 4.0f);
  p.rect_filled(life, {}, tk::scale(c, 0.7f));
  return resp;
}

}  // namespace

float toast_lifetime(NoteLevel level) { return level_info(level).lifetime; }
tk::Color32 toast_colour(NoteLevel level) { return level_info(level).colour; }
Icon toast_icon(NoteLevel level) { return level_info(level).icon; }

// Caps the step at 0.1 seconds, so a two-second stall does not expire toasts unseen; a NaN or
// infinite step counts as 0.
float frame_step(const tk::Context& ctx) { return std::isfinite(ctx.dt) ? std::clamp(ctx.dt, 0.0f, 0.1f) : 0.0f; }

void push_toast(UiState& ui, NoteLevel level, std::string title, std::string text) {
  for (Toast& t : ui.toasts) {
    if (t.level == level && t.title == title && t.text == text) {
      // A repeat renews the toast already on screen instead of stacking a copy. Taking the smaller
      // age means one still younger than TOAST_REPULSE_AGE is not pushed forward.
      t.age = std::min(t.age, TOAST_REPULSE_AGE);
      return;
    }
  }
  ui.toasts.push_back(Toast{std::move(title), std::move(text), 0.0f, level});
  if (ui.toasts.size() > MAX_TOASTS)
    ui.toasts.erase(ui.toasts.begin(), ui.toasts.begin() + std::ptrdiff_t(ui.toasts.size() - MAX_TOASTS));
}

void sync_toasts(const engine::state::GameState& game, UiState& ui) {
  const auto& notes = game.notifications;
  if (notes.empty()) return;
  // Relies on the list being newest first with falling ids; the early break below depends on it
  // too.
  const uint32_t newest = notes.front().id;
  if (newest <= ui.last_seen_note) return;

  std::vector<const Notification*> fresh;
  for (const Notification& n : notes) {
    if (n.id <= ui.last_seen_note) break;
    fresh.push_back(&n);
  }
  // Newest first; keep the newest ten and hand them on oldest first.
  if (fresh.size() > MAX_NOTES_PER_FRAME) fresh.resize(MAX_NOTES_PER_FRAME);
  std::reverse(fresh.begin(), fresh.end());

  for (const Notification* n : fresh) {
    const std::string& line = n->title.empty() ? n->text : n->title;
    // The order matters: achievements and level-ups are celebrated whatever their level, and of
    // the rest only Info notes make no toast.
    if (n->category == NoteCategory::Achievement) {
      celebrate(ui, CELEBRATION_ACHIEVEMENT, "Achievement unlocked", line);
    } else if (n->kind == NoteKind::LevelUp) {
      celebrate(ui, CELEBRATION_LEVEL_UP, "Level up!", line);
    } else if (n->level != NoteLevel::Info) {
      push_toast(ui, n->level, n->title, n->text);
    }
  }
  // Moves past every note up to the newest, including those cut by the limit or left without a
  // toast, so none of them comes back next frame.
  ui.last_seen_note = newest;
}

ToastMotion toast_motion(const Toast& t) {
  const float life = toast_lifetime(t.level);
  ToastMotion m;
  const float in = clamp01(t.age / APPEAR_SECONDS);
  // A cubic ease-out, fast at first: at 0.175 seconds `in` is 0.5 and appear is already 0.875.
  m.appear = 1.0f - (1.0f - in) * (1.0f - in) * (1.0f - in);
  // Stays 0 until the last 0.4 seconds: for a 4.5-second toast it starts at 4.1 and is 0.5 at age
  // 4.3.
  m.leave = clamp01((t.age - (life - LEAVE_SECONDS)) / LEAVE_SECONDS);
  m.opacity = std::min(m.appear, 1.0f - m.leave);
  return m;
}

float toast_height(tk::Context& ctx, const Toast& t) {
  const float text_h = body_galley(ctx, t)->size().y;
  const float title_h = t.title.empty() ? 0.0f : TITLE_ROW;
  // The 26 is TEXT_Y above the text and as much below it.
  return std::max(text_h + title_h + 26.0f, TOAST_MIN_HEIGHT);
}

std::vector<tk::Rect> toast_rects(tk::Context& ctx, const UiState& ui, const tk::Rect& area) {
  std::vector<tk::Rect> rects(ui.toasts.size());
  float left = area.max.x - TOAST_EDGE - TOAST_WIDTH;
  if (ui.notifications_open) left -= NOTIFICATIONS_PANEL_SHIFT;
  float bottom = area.max.y - TOAST_EDGE;
  // Walks from the newest, at the back, so it sits at the bottom and older ones stack above;
  // rects[k] still belongs to toasts[k].
  for (std::size_t k = ui.toasts.size(); k-- > 0;) {
    const Toast& t = ui.toasts[k];
    const ToastMotion m = toast_motion(t);
    const float h = toast_height(ctx, t);
    // A new toast starts 390 points to the right and slides in; a leaving one drifts 60 points
    // back.
    const float x = left + (1.0f - m.appear) * 390.0f + m.leave * 60.0f;
    rects[k] = tk::Rect::from_xyxy(x, bottom - h, x + TOAST_WIDTH, bottom);
    bottom -= h + TOAST_GAP;
  }
  return rects;
}

tk::Rect toast_area(const tk::Rect& screen, bool game_running, bool compact) {
  if (!game_running) return screen;
  tk::Rect area = screen;
  area.min.y = std::min(screen.max.y, screen.min.y + topbar::BAR_HEIGHT);
  // The max keeps the area from turning inside out on a window too short for both bars.
  area.max.y = std::max(area.min.y, screen.max.y - (compact ? dock::FLOAT_RISE : dock::BAR_HEIGHT));
  return area;
}

void show_toasts(tk::Context& ctx, UiState& ui) { show_toasts(ctx, ui, ctx.screen_rect); }

void show_toasts(tk::Context& ctx, UiState& ui, const tk::Rect& area) {
  if (ui.toasts.empty()) return;
  const std::vector<tk::Rect> rects = toast_rects(ctx, ui, area);
  const std::size_t n = ui.toasts.size();
  std::vector<bool> hovered(n, false);
  std::optional<std::size_t> clicked;
  const tk::Id base = tk::Id::make("tw_toast_layer");

  for (std::size_t k = n; k-- > 0;) {
    // A skipped toast is neither hovered nor clicked, but it still ages below.
    const Toast& t = ui.toasts[k];
    // Older toasts above the area wait under the newer ones' column.
    if (rects[k].min.y < area.min.y) continue;
    const tk::floating::LayerSpec spec{base.with(uint64_t(k)), rects[k], tk::floating::Order::Foreground,
                                   toast_motion(t).opacity, 24.0f};
    const std::shared_ptr<const tk::Galley> body = body_galley(ctx, t);
    const tk::Response r = tk::floating::layer(ctx, spec, [&](tk::Ui& layer_ui) { return draw_toast(layer_ui, t, rects[k], body); });
    hovered[k] = r.hovered;
    if (r.clicked && !clicked) clicked = k;
  }

  const float dt = frame_step(ctx);
  for (std::size_t k = 0; k < n; ++k) {
    Toast& t = ui.toasts[k];
    // Hovering holds a toast's age only once it has reached TOAST_REPULSE_AGE; a younger one keeps
    // running.
    if (!(hovered[k] && t.age >= TOAST_REPULSE_AGE)) t.age += dt;
  }
  std::vector<Toast> kept;
  kept.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    Toast& t = ui.toasts[k];
    // An empty `clicked` equals no index, so without a click only expired toasts go.
    if (t.age >= toast_lifetime(t.level) || clicked == k) continue;
    kept.push_back(std::move(t));
  }
  ui.toasts = std::move(kept);
  tk::request_repaint(ctx);
}

// Only the front banner is drawn and aged; the others wait at age 0 until it has run for
// CELEBRATION_SECONDS.
void show_celebrations(tk::Context& ctx, UiState& ui) {
  if (ui.celebrations.empty()) return;
  hud::celebration_banner(ctx, ui.celebrations.front());
  ui.celebrations.front().age += frame_step(ctx);
  if (ui.celebrations.front().age >= CELEBRATION_SECONDS) ui.celebrations.pop_front();
}

}  // namespace ui::toasts

namespace ui {

// Past the limit the oldest is dropped from the front, which may be the banner now showing.
void celebrate(UiState& ui, uint8_t kind, std::string_view title, std::string text) {
  ui.celebrations.push_back(Celebration{std::string(title), std::move(text), 0.0f, kind});
  while (ui.celebrations.size() > toasts::MAX_CELEBRATIONS) ui.celebrations.pop_front();
}

}  // namespace ui
