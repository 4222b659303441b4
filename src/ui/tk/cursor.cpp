#include "ui/tk/cursor.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "ui/tk/context.hpp"

namespace ui::tk {
namespace {

ImGuiMouseCursor to_imgui(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Default: return ImGuiMouseCursor_Arrow;
    case CursorIcon::PointingHand: return ImGuiMouseCursor_Hand;
    case CursorIcon::NotAllowed: return ImGuiMouseCursor_NotAllowed;
    case CursorIcon::Text: return ImGuiMouseCursor_TextInput;
    case CursorIcon::ResizeHorizontal: return ImGuiMouseCursor_ResizeEW;
    case CursorIcon::ResizeVertical: return ImGuiMouseCursor_ResizeNS;
    case CursorIcon::Move: return ImGuiMouseCursor_ResizeAll;
    // ImGui has no such cursors; its nearest stand in for them there.
    case CursorIcon::Grab:
    case CursorIcon::Grabbing: return ImGuiMouseCursor_Hand;
    case CursorIcon::Crosshair: return ImGuiMouseCursor_Arrow;
  }
  return ImGuiMouseCursor_Arrow;
}

CursorIcon from_imgui(ImGuiMouseCursor c) {
  switch (c) {
    case ImGuiMouseCursor_Hand: return CursorIcon::PointingHand;
    case ImGuiMouseCursor_NotAllowed: return CursorIcon::NotAllowed;
    case ImGuiMouseCursor_TextInput: return CursorIcon::Text;
    case ImGuiMouseCursor_ResizeEW: return CursorIcon::ResizeHorizontal;
    case ImGuiMouseCursor_ResizeNS: return CursorIcon::ResizeVertical;
    case ImGuiMouseCursor_ResizeAll: return CursorIcon::Move;
    default: return CursorIcon::Default;
  }
}

// ---- the hand pictures -------------------------------------------------------
// Drawn from capsules (a segment with a radius) on a 24-unit grid: a white
// hand with a dark outline. Each part is filled and outlined over the ones
// before it, so the fingers keep their own outlines where they meet.

struct Capsule {
  ImVec2 a, b;
  float r;
};

float capsule_distance(ImVec2 p, const Capsule& c) {
  const ImVec2 ab = c.b - c.a, ap = p - c.a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  const float t = len2 > 0.0f ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  const ImVec2 d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y) - c.r;
}

// The palm: a rounded box given by its corners and corner radius.
float box_distance(ImVec2 p, ImVec2 lo, ImVec2 hi, float r) {
  const ImVec2 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f - ImVec2(r, r);
  const float qx = std::fabs(p.x - c.x) - h.x, qy = std::fabs(p.y - c.y) - h.y;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

constexpr float OUTLINE = 0.75f;  // units

// Paints one part with distance function `dist` over the straight RGBA image.
template <typename D>
void paint_part(CursorImage& img, float scale, D&& dist) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      // Four samples a pixel, in units of the 24-unit grid.
      float fill = 0.0f, line = 0.0f;
      for (int s = 0; s < 4; ++s) {
        const ImVec2 p((float(x) + 0.25f + 0.5f * float(s & 1)) / scale, (float(y) + 0.25f + 0.5f * float(s >> 1)) / scale);
        const float d = dist(p);
        if (d <= -OUTLINE) fill += 0.25f;
        else if (d <= 0.35f) line += 0.25f;  // the outline straddles the edge a little
      }
      const float cover = fill + line;
      if (cover <= 0.0f) continue;
      uint8_t* px = &img.rgba[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4];
      // Grey level of the new part's pixel, blended over what lies there.
      const float grey = fill / cover * 255.0f + line / cover * 24.0f;
      const float under_a = float(px[3]) / 255.0f;
      const float a = cover + under_a * (1.0f - cover);
      const float c = a > 0.0f ? (grey * cover + float(px[0]) * under_a * (1.0f - cover)) / a : 0.0f;
      const auto byte = [](float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
      px[0] = px[1] = px[2] = byte(c);
      px[3] = byte(a * 255.0f);
    }
  }
}

CursorImage hand_image(bool closed, float scale) {
  const float s = std::isfinite(scale) ? std::clamp(scale, 1.0f, 4.0f) : 1.0f;
  CursorImage img;
  img.width = img.height = int(std::lround(24.0f * s));
  img.hot_x = img.hot_y = int(std::lround(12.0f * s));
  img.rgba.assign(std::size_t(img.width) * std::size_t(img.height) * 4, 0);

  const ImVec2 palm_lo(6.0f, 10.6f), palm_hi(19.4f, 21.0f);
  auto palm = [&](ImVec2 p) { return box_distance(p, palm_lo, palm_hi, 3.2f); };
  // Index to little finger, left to right.
  const float xs[4] = {7.7f, 11.05f, 14.4f, 17.7f};
  const float open_tips[4] = {4.6f, 2.6f, 3.4f, 6.0f};
  const float r = 1.62f;
  std::span<const Capsule> thumb_parts;
  const Capsule open_thumb[] = {{{8.0f, 16.8f}, {3.6f, 11.8f}, 1.75f}};
  const Capsule closed_thumb[] = {{{8.4f, 16.4f}, {5.0f, 13.6f}, 1.75f}};

  paint_part(img, s, palm);
  for (int i = 0; i < 4; ++i) {
    // An open hand's fingers reach up; a closed one shows its knuckles.
    const Capsule finger = closed ? Capsule{{xs[i], 11.4f}, {xs[i], 8.9f + (i == 0 || i == 3 ? 0.6f : 0.0f)}, r}
                                  : Capsule{{xs[i], 11.8f}, {xs[i], open_tips[i]}, r};
    paint_part(img, s, [&](ImVec2 p) { return capsule_distance(p, finger); });
  }
  // The palm again without its outline, so the fingers' bases merge into it.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const ImVec2 p((float(x) + 0.5f) / s, (float(y) + 0.5f) / s);
      if (palm(p) <= -OUTLINE - 0.2f && p.y > 12.4f) {
        uint8_t* px = &img.rgba[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4];
        px[0] = px[1] = px[2] = px[3] = 255;
      }
    }
  thumb_parts = closed ? std::span<const Capsule>(closed_thumb) : std::span<const Capsule>(open_thumb);
  for (const Capsule& c : thumb_parts) paint_part(img, s, [&](ImVec2 p) { return capsule_distance(p, c); });
  return img;
}

}  // namespace

void set_cursor_icon(Context& ctx, CursorIcon icon) {
  if (ctx.imgui == nullptr) return;
  ctx.cursor = icon;
  ctx.cursor_frame = ctx.frame_nr;
  ctx.cursor_imgui = to_imgui(icon);
  ctx.imgui->MouseCursor = ctx.cursor_imgui;
}

CursorIcon cursor_icon(const Context& ctx) {
  if (ctx.imgui == nullptr) return CursorIcon::Default;
  const ImGuiMouseCursor now = ctx.imgui->MouseCursor;
  // Ours stands while nothing asked ImGui for another cursor after it.
  if (ctx.cursor_frame == ctx.frame_nr && ctx.frame_nr != 0 && now == ctx.cursor_imgui) return ctx.cursor;
  return from_imgui(now);
}

std::optional<CursorImage> cursor_image(CursorIcon icon, float scale) {
  switch (icon) {
    case CursorIcon::Grab: return hand_image(false, scale);
    case CursorIcon::Grabbing: return hand_image(true, scale);
    default: return std::nullopt;
  }
}

}  // namespace ui::tk
