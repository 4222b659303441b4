// The offscreen rasterizer: draws the toolkit's triangle meshes in software
// into a float canvas, with no window, GPU or GL context, the same way the
// window's GL renderer draws them (premultiplied colour, one sample per pixel
// at the pixel centre, "source + destination * (1 - source alpha)").
//
// The headless frame runner (context, fonts, frames) lives in the toolkit
// layer; it hands this file the frame's texture updates and its ImDrawData.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "ui/tk/image.hpp"
#include "ui/tk/layer_cache.hpp"

namespace ui::app_icon {

// The toolkit's image update types and the font coverage rule, under the
// names the rasterizer has always used.
using ui::ImageDelta;
using ui::TextureUpdate;
using ui::coverage_alpha;

// Premultiplied r, g, b, a in 0..1.
using Px = std::array<float, 4>;

// The offscreen copy of one toolkit texture.
struct Texture {
  std::vector<Px> pixels;  // index y * width + x, rows from the top
  uint32_t width = 0;
  uint32_t height = 0;

  void apply(const ImageDelta& delta);
};

// Textures of one picture, by the toolkit's texture id.
using TextureMap = std::map<ImTextureID, Texture>;

struct ClipRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// The picture being drawn: premultiplied floats, transparent black at first.
struct Canvas {
  std::vector<Px> pixels;  // index y * width + x, rows from the top
  uint32_t width = 0;
  uint32_t height = 0;

  static Canvas make(uint32_t width, uint32_t height);

  // Draws one triangle: vertex positions in pixels, uv in 0..1 and
  // premultiplied vertex colours, as the toolkit's tessellator gives them.
  // Without a texture (or with an empty one) the texel is opaque white.
  void fill(const ClipRect& clip, const ImDrawVert& v0, const ImDrawVert& v1, const ImDrawVert& v2,
            const Texture* texture);

  // Straight (not premultiplied) r, g, b, a bytes, rows from the top.
  std::vector<uint8_t> to_rgba8() const;
};

// Colour bytes to floats: [r / 255, g / 255, b / 255, a / 255].
Px to_px(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The same for a vertex colour packed the toolkit's way (IM_COL32).
Px to_px(ImU32 packed);

// Applies a frame's updates in order; an update for an unknown id creates
// the texture.
void apply_updates(TextureMap& textures, std::span<const TextureUpdate> updates);

// Draws every clipped mesh of the frame, in order, onto the canvas (skipping
// paint callbacks). A mesh whose texture id is unknown draws untextured. An
// index past the vertex list is a bug in the producer and stops the program.
// Positions and clip rectangles are taken relative to the frame's display
// position and scaled by its framebuffer scale, as a GL renderer does.
void draw(Canvas& canvas, const ImDrawData& frame, const TextureMap& textures);

// Drops the released layer textures, then paints each offscreen pass of a
// frame into its texture (kept in float, as the canvas holds it), as the
// window's renderer does before it draws the frame. Then tell the context
// (tk::passes_drawn).
void draw_passes(TextureMap& textures, std::span<const tk::OffscreenPass> passes,
                 std::span<const ImTextureID> released = {});

// A width x height canvas with the frame drawn on it, as straight RGBA8 bytes.
std::vector<uint8_t> rasterize_frame(uint32_t width, uint32_t height, const ImDrawData& frame,
                                     const TextureMap& textures);

}  // namespace ui::app_icon
