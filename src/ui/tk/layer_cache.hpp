// Cached layers: a picture that stands still between frames (the map's land
// and coasts while the camera rests) painted once into a texture of its own,
// at the framebuffer's pixels, and shown as one textured quad until its key
// changes. Under a software GL driver a frame's cost is its triangles, and a
// still map is a hundred thousand of them; the quad is two.
//
// The context decides (enable_offscreen_layers): only a renderer that paints
// a frame's offscreen passes into their textures before the frame (the
// window's GL renderer, the offscreen rasterizer's draw_passes) can take
// them. Everywhere else a layer paints straight into the painter every frame,
// exactly as without the cache. Painting into a cleared texture and laying it
// over what is below gives what painting in place gives, premultiplied
// "over" being associative; only the 8-bit rounding of the texture differs.
//
//   if (tk::offscreen_layers(ctx)) {
//     tk::cached_layer(painter, id, rect, key, [&](const tk::Painter& p) { ...paint... });
//   } else { ...paint into painter... }
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/id.hpp"
#include "ui/tk/shape.hpp"

namespace ui::tk {

struct Context;
struct Painter;
struct FrameOutput;

// One picture to paint into a texture before a frame's draw data. Its list's
// positions are screen points; the texture's texel (0, 0) is the screen's
// pixel (x, y), rows from the top, and it is cleared to transparent first.
struct OffscreenPass {
  ImTextureID texture = nullptr;
  int x = 0, y = 0;           // the texture's top-left pixel on the framebuffer
  int width = 0, height = 0;  // pixels
  ImVec2 scale{1.0f, 1.0f};   // framebuffer pixels per point
  const ImDrawList* list = nullptr;  // the context's; valid until its next frame begins
  bool opaque = false;               // every pixel opaque, shown untinted (LayerLook)
};

// A layer's texture is let go after this many frames without it.
inline constexpr uint64_t LAYER_IDLE_FRAMES = 120;

// Whether layers go through textures in this context (off at creation).
void enable_offscreen_layers(Context& ctx, bool on);
bool offscreen_layers(const Context& ctx);

// How a layer is shown.
struct LayerLook {
  // White shows it as painted; a colour with alpha 0 adds its light, scaled.
  Color32 tint = WHITE;
  // Shown only over the tiles of LAYER_TILE pixels its triangles reach,
  // not as one quad over the whole box: for a layer mostly empty (a coast's
  // glow), since each shown pixel costs a software driver as much as any.
  bool sparse = false;
  // Every pixel of the picture is opaque: where its box lies on whole
  // pixels it is drawn without blending, which a software driver does
  // faster (a renderer without the switch blends, to the same effect).
  bool opaque = false;
};

// Draw callbacks a renderer may honour between commands: blending off for
// the commands that follow, and on again (the rasterizer ignores both; a
// GL renderer must not call them).
inline const ImDrawCallback DRAW_BLEND_OFF = reinterpret_cast<ImDrawCallback>(intptr_t(-2));
inline const ImDrawCallback DRAW_BLEND_ON = reinterpret_cast<ImDrawCallback>(intptr_t(-3));
inline constexpr int LAYER_TILE = 64;

// Shows the layer `id` over `rect` (cut to the painter's clip rectangle) as
// a quad of its texture. `paint` runs, painting into the layer's own list,
// when the key, the pixel box, the framebuffer scale or the font atlas
// differ from what the texture holds; then the frame's output carries the
// pass (again each frame until a renderer has painted it). Returns whether
// it ran. Without offscreen layers it only paints, straight into the painter.
bool cached_layer(const Painter& painter, Id id, const Rect& rect, Id key,
                  const std::function<void(const Painter&)>& paint, const LayerLook& look = {});

// Dots that keep their places and sizes while their colours change (stars
// that twinkle, lights that flicker). With offscreen layers each is painted
// once, in white, into a cell of a texture of their own, and shown each frame
// as one quad of its cell tinted by its colour: two triangles where a disc
// and its feathered edge are two dozen, each shaded by a software GL driver
// block by block. A texel holds the disc's coverage, so the tint times the
// texel is what painting the disc gives, but for a level of rounding. The
// texture is painted again when a place or size changes. Without offscreen
// layers, and for dots with a stroke, the dots are painted as circles.
void stamped_dots(const Painter& painter, Id id, std::span<const CircleShape> dots);
// The width of the dots' texture; its height grows with their number.
inline constexpr int STAMP_SHEET_WIDTH = 512;
inline constexpr int STAMP_SHEET_MAX_HEIGHT = 2048;  // dots beyond are painted as circles

// The renderer has painted the output's passes: their layers stand until
// their key changes. A pass not acknowledged is painted again next frame.
void passes_drawn(Context& ctx, const FrameOutput& out);

// ---- inside the toolkit ----

struct LayerStore;
struct LayerStoreDeleter {
  void operator()(LayerStore* s) const;
};
using LayerStorePtr = std::unique_ptr<LayerStore, LayerStoreDeleter>;

// At the end of a frame: the passes of the layers painted in it, and the
// textures of layers that went unused for LAYER_IDLE_FRAMES (their renderer
// frees them).
void collect_layers(Context& ctx, std::vector<OffscreenPass>& passes, std::vector<ImTextureID>& released);

// The smallest box of whole pixels holding a rectangle of points.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelBox&) const = default;
};
PixelBox pixel_box(const Rect& points, ImVec2 scale);
// The pixel rectangles, within `box`, of the LAYER_TILE tiles that the
// list's triangles (those not wholly transparent) reach, joined along rows.
std::vector<PixelBox> occupied_tiles(const ImDrawList& list, const PixelBox& box, ImVec2 scale);
// The same for the triangles of several lists together.
std::vector<PixelBox> occupied_tiles(std::span<const ImDrawList* const> lists, const PixelBox& box, ImVec2 scale);

}  // namespace ui::tk
