#include "ui/kit/celebration.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/raw_mesh.hpp"

namespace ui::hud {
namespace {

using tk::Color32;
using tk::Rect;

constexpr Color32 BAND = Color32::from_rgba_premultiplied(4, 8, 18, 240);
constexpr Color32 TITLE_SHADOW = theme::SHADOW_50;
constexpr int RAYS = 14;
constexpr int CONFETTI = 28;

using engine::num::clamp01;

float radians(double deg) { return float(deg * std::numbers::pi / 180.0); }

std::vector<ImVec2> rect_points(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A caption at `size`, laid out at the resting title size and scaled about
// its anchor. The entrance sweeps the title through some sixty sizes in half
// a second; asking the font cache for each would rebake the atlas every frame
// and fill the cache with sizes nobody needs again.
void paint_title(const tk::Painter& painter, float x, float y, std::string_view text, float size, Color32 colour) {
  constexpr float REST = 40.0f;
  if (size == REST || painter.list == nullptr) {
    paint_caps(painter, x, y, tk::Align2::center_center(), text, size, theme::bold(), colour);
    return;
  }
  const int first = tk::vertex_mark(painter);
  paint_caps(painter, x, y, tk::Align2::center_center(), text, REST, theme::bold(), colour);
  const float k = size / REST;
  for (ImDrawVert& v : tk::vertices_since(painter, first)) v.pos = ImVec2(x + (v.pos.x - x) * k, y + (v.pos.y - y) * k);
}

}  // namespace

float celebration_opacity(float age) {
  return clamp01(age / 0.18f) * (1.0f - clamp01((age - 2.8f) / 0.6f));
}

float celebration_scale(float age) {
  // Ease-out-back: overshoots to about 1.10 and settles at exactly 1.
  const float p = clamp01(age / 0.5f);
  const float q = p - 1.0f;
  return 1.0f + 2.70158f * q * q * q + 1.70158f * q * q;
}

float celebration_ray_turn_deg(float age) { return 18.0f * age; }

float celebration_confetti_spread(float age) { return ease_out_cubic(age / 1.6f); }

float celebration_confetti_fade(float age) { return 0.8f * clamp01(1.0f - age / 2.0f); }

Color32 celebration_colour(uint8_t kind) {
  return kind == CELEBRATION_LEVEL_UP ? theme::ACCENT_ORANGE : theme::GOLD;
}

Icon celebration_icon(uint8_t kind) { return kind == CELEBRATION_LEVEL_UP ? Icon::ArrowUp : Icon::Trophy; }

BannerLayout celebration_layout(const Rect& screen, float e) {
  BannerLayout l;
  const float H = screen.height();
  l.centre_x = (screen.min.x + screen.max.x) * 0.5f;
  l.centre_y = screen.min.y + 0.42f * H;
  l.band_height = std::clamp(e, 0.0f, 1.15f) * 270.0f;
  l.accent_offset = 0.31f * l.band_height;
  l.emblem = {l.centre_x, l.centre_y - 40.0f * e};
  l.emblem_radius = 44.0f * e;
  l.title_size = std::clamp(e, 0.3f, 1.2f) * 40.0f;
  l.title_y = l.emblem.y + l.emblem_radius + 26.0f * e;
  l.text_y = l.title_y + 0.85f * l.title_size;
  return l;
}

void paint_celebration(const tk::Painter& base, const Rect& screen, const Celebration& c) {
  const float age = c.age;
  const float o = celebration_opacity(age);
  if (!(o > 0.0f)) return;
  const tk::Painter painter = base.with_clip_rect(screen).with_opacity(o);

  const float e = celebration_scale(age);
  const Color32 K = celebration_colour(c.kind);
  const BannerLayout L = celebration_layout(screen, e);
  const float X0 = screen.min.x, X1 = screen.max.x;
  const float cx = L.centre_x, cy = L.centre_y;

  // Band: dark in the middle, fading out above and below.
  const float half = L.band_height * 0.5f;
  painter.add(gradient_poly(rect_points(X0, cy - half, X1, cy), tk::TRANSPARENT, BAND, false));
  painter.add(gradient_poly(rect_points(X0, cy, X1, cy + half), BAND, tk::TRANSPARENT, false));

  // Accent glow, brightest at the centre column.
  const float G = L.accent_offset;
  const Color32 glow_k = hud::additive(K, 0.1f);
  painter.add(gradient_poly(rect_points(X0, cy - G, cx, cy + G), tk::TRANSPARENT, glow_k, true));
  painter.add(gradient_poly(rect_points(cx, cy - G, X1, cy + G), glow_k, tk::TRANSPARENT, true));

  // Accent lines.
  for (const float y : {cy - G, cy + G}) {
    painter.add(gradient_hline(X0, X1, y, 1.5f, {{0.0f, tk::TRANSPARENT}, {0.5f, hud::tint(K, 0.95f)}, {1.0f, tk::TRANSPARENT}}));
    painter.add(gradient_hline(X0, X1, y, 7.0f,
                               {{0.0f, tk::TRANSPARENT}, {0.5f, hud::additive(K, 0.22f)}, {1.0f, tk::TRANSPARENT}}));
  }

  // Rays turning around the emblem.
  const ImVec2 P = L.emblem;
  const Color32 ray = hud::additive(K, 0.07f);
  for (int i = 0; i < RAYS; ++i) {
    const float a = radians(360.0 / RAYS * i + double(celebration_ray_turn_deg(age)));
    const float a2 = a + 0.1f;
    const float reach = 230.0f * e;
    painter.add(tk::convex_polygon(
        {P, P + ImVec2(std::cos(a), std::sin(a)) * reach, P + ImVec2(std::cos(a2), std::sin(a2)) * reach}, ray,
        tk::NO_STROKE));
  }

  // Radial glow behind the emblem.
  painter.add(radial_gradient(P.x, P.y, 150.0f * e, 150.0f * e,
                              {{0.0f, hud::additive(K, 0.35f)}, {0.4f, hud::additive(K, 0.1f)}, {1.0f, tk::TRANSPARENT}}));

  // Confetti on a flattened golden-angle spiral, flying outward.
  const float N = celebration_confetti_spread(age);
  const Color32 confetti = hud::additive(hud::lighten(K, 0.4f), celebration_confetti_fade(age));
  for (int i = 0; i < CONFETTI; ++i) {
    const float ang = radians(137.5 * i);
    const float d = float(120 + (37 * i) % 90) * N;
    painter.circle_filled({P.x + d * std::cos(ang), P.y + 0.55f * d * std::sin(ang)}, 2.2f, confetti);
  }

  // Emblem and its icon.
  const float O = L.emblem_radius;
  const std::vector<ImVec2> hex = hexagon(P.x, P.y, O);
  painter.add(gradient_poly(hex, hud::lighten(K, 0.25f), hud::darken(K, 0.45f), false));
  painter.add(tk::closed_line(hex, {2.0f, hud::lighten(K, 0.5f)}));
  icons::paint_icon(painter, Rect::from_center_size(P, {0.95f * O, 0.95f * O}), celebration_icon(c.kind), tk::WHITE);

  // Title with its shadow, then the second line.
  paint_title(painter, cx, L.title_y + 2.0f, c.title, L.title_size, TITLE_SHADOW);
  paint_title(painter, cx, L.title_y, c.title, L.title_size, tk::WHITE);
  if (!c.text.empty())
    paint_caps(painter, cx, L.text_y, tk::Align2::center_center(), c.text, theme::TYPE_BODY, theme::semibold(),
               hud::lighten(K, 0.35f));
}

void celebration_banner(tk::Context& ctx, const Celebration& c) {
  if (!(celebration_opacity(c.age) > 0.0f)) return;
  // The foreground layer lies above every window and popup and takes no input.
  paint_celebration(tk::layer_painter(ctx, tk::Layer::Foreground), ctx.screen_rect, c);
  tk::request_repaint(ctx);
}

}  // namespace ui::hud
