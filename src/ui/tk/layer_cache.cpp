/*
 * Keeps painted pictures in off-screen textures and repaints them only when what they were painted
 * for has changed. Layers and dot sheets share one store in the context: each use finds its
 * record, refills the record's draw list if it is stale, and adds textured quads to the painter's
 * own list. At the end of the frame the lists not yet rendered are handed out as passes, along
 * with the textures that went unused too long. Once the renderer reports the passes drawn, the
 * records stop asking for them; until then each use asks again.
 */
#include "ui/tk/layer_cache.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <unordered_map>

#include "ui/tk/context.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::tk {

// A stamped dot: the framebuffer pixels its disc reaches and where its cell
// of the same size lies in the texture (u < 0: no room, painted in place).
struct StampCell {
  PixelBox box;
  int u = -1, v = 0;
};

// One layer: its list, its texture and what both hold.
struct LayerRecord {
  ImTextureID texture = nullptr;
  std::unique_ptr<ImDrawList> list;
  // What the list was last painted for.
  Id key;
  PixelBox box;
  ImVec2 scale{0.0f, 0.0f};
  // The list's vertices hold atlas coordinates, so another atlas version makes the list stale.
  uint64_t atlas_version = 0;
  bool painted = false;  // the list holds the picture of the fields above
  bool drawn = false;    // ... and a renderer has put it into the texture
  bool sparse = false;
  bool opaque = false;
  std::vector<PixelBox> parts;  // sparse: the tiles shown
  std::vector<StampCell> cells;  // stamped dots: each dot's pixels and its cell
  uint64_t used_frame = 0;
  uint64_t pass_frame = 0;  // the frame whose output carries its pass
};

namespace {

// Ids count up and are not handed out twice, so a layer made again after its release cannot be
// taken for the old texture.
ImTextureID next_layer_texture() {
  // Far from the atlas's small ids and the aircraft pictures' range.
  static std::atomic<uint64_t> next{0x1A7E00000000ull};
  return reinterpret_cast<ImTextureID>(intptr_t(next.fetch_add(1, std::memory_order_relaxed)));
}

}  // namespace

struct LayerStore {
  // Layers and dot sheets are both found here by the plain id value, so an id must serve one
  // picture per frame: a second use with other content would refill the list that the first one's
  // quads show. References to records stay valid while others are added, which matters because one
  // is held across the paint callback.
  std::unordered_map<uint64_t, LayerRecord> layers;
};

// LayerStore is complete only in this source file, so the deletion has to happen here.
void LayerStoreDeleter::operator()(LayerStore* s) const { delete s; }

namespace {

// The layer `id`'s record, made with its texture and list the first time,
// marked used this frame.
LayerRecord& layer_record(Context& ctx, Id id) {
  if (!ctx.layers) ctx.layers.reset(new LayerStore);
  LayerRecord& l = ctx.layers->layers[id.value];
  if (l.texture == nullptr) {
    l.texture = next_layer_texture();
    l.list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
  }
  l.used_frame = ctx.frame_nr;
  return l;
}

// The record's list emptied, and a painter like `painter` drawing into it
// within `clip`.
Painter painter_into(LayerRecord& l, const Painter& painter, const Rect& clip) {
  ImDrawList& list = *l.list;
  // The reset also clears the flags and the clip and texture stacks, so all three are set again
  // before anything is painted. The two pushes have no pops; the next reset drops them.
  list._ResetForNewFrame();
  list.Flags = painter.list->Flags;
  list.PushTextureID(painter.ctx->imgui->IO.Fonts->TexID);
  list.PushClipRect(clip.min, clip.max);
  Painter into = painter;
  into.list = &list;
  into.clip = clip;
  return into;
}

}  // namespace

PixelBox pixel_box(const Rect& r, ImVec2 scale) {
  // Whole pixels that the rectangle touches, as a clip rectangle's scissor box.
  auto lo = [](float v) { return std::isfinite(v) ? int(std::floor(v)) : 0; };
  auto hi = [](float v) { return std::isfinite(v) ? int(std::ceil(v)) : 0; };
  // Near edges round down and far edges up: at scale 1.5, x from 10.3 to 20.1 is 15.45 to 30.15
  // and gives pixels 15 to 31. Only the near edges are cut at 0, so a rectangle wholly left of the
  // screen ends with x1 below x0.
  PixelBox b{lo(r.min.x * scale.x), lo(r.min.y * scale.y), hi(r.max.x * scale.x), hi(r.max.y * scale.y)};
  if (b.x0 < 0) b.x0 = 0;
  if (b.y0 < 0) b.y0 = 0;
  return b;
}

void enable_offscreen_layers(Context& ctx, bool on) {
  ctx.offscreen_layers = on;
  // This frees the draw lists at once, so it must not happen while a frame's passes still point at
  // them.
  if (!on) ctx.layers.reset();
}

bool offscreen_layers(const Context& ctx) { return ctx.offscreen_layers; }

std::vector<PixelBox> occupied_tiles(const ImDrawList& list, const PixelBox& box, ImVec2 scale) {
  const ImDrawList* one = &list;
  return occupied_tiles(std::span(&one, 1), box, scale);
}

// Marks each tile that the bounding box of a visible triangle reaches, then joins marked
// neighbours within a row. A tile that only the bounding box touches is kept too, so the result
// may cover too much but leaves out no painted tile.
std::vector<PixelBox> occupied_tiles(std::span<const ImDrawList* const> lists, const PixelBox& box, ImVec2 scale) {
  std::vector<PixelBox> out;
  if (box.empty()) return out;
  const int cols = (box.width() + LAYER_TILE - 1) / LAYER_TILE;
  const int rows = (box.height() + LAYER_TILE - 1) / LAYER_TILE;
  std::vector<uint8_t> used(std::size_t(cols) * std::size_t(rows), 0);
  // A coordinate on the far edge of the box would give tile n, one past the end; the clamp puts it
  // in the last tile.
  auto tile = [](float pixel, int origin, int n) { return std::clamp(int(std::floor(pixel - float(origin))) / LAYER_TILE, 0, n - 1); };
  for (const ImDrawList* l : lists) {
    const ImDrawList& list = *l;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
      const float cx0 = cmd.ClipRect.x * scale.x, cy0 = cmd.ClipRect.y * scale.y;
      const float cx1 = cmd.ClipRect.z * scale.x, cy1 = cmd.ClipRect.w * scale.y;
      for (unsigned t = 0; t + 2 < cmd.ElemCount; t += 3) {
        const ImDrawVert* v[3];
        bool clear = true;
        for (int k = 0; k < 3; ++k) {
          v[k] = &list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + t + unsigned(k))])];
          clear = clear && v[k]->col == 0;
        }
        // Colours are premultiplied, so a triangle whose three corners are all zero adds nothing.
        // One corner with any colour or alpha keeps it.
        if (clear) continue;
        const float x0 = std::max(std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}) * scale.x, cx0);
        const float x1 = std::min(std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}) * scale.x, cx1);
        const float y0 = std::max(std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}) * scale.y, cy0);
        const float y1 = std::min(std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}) * scale.y, cy1);
        // Written with a negated comparison so that a NaN extent is skipped as well, before it
        // reaches the conversion to int.
        if (!(x1 >= x0) || !(y1 >= y0) || x1 < float(box.x0) || x0 > float(box.x1) || y1 < float(box.y0) ||
            y0 > float(box.y1))
          continue;
        const int tx0 = tile(x0, box.x0, cols), tx1 = tile(x1, box.x0, cols);
        const int ty0 = tile(y0, box.y0, rows), ty1 = tile(y1, box.y0, rows);
        for (int ty = ty0; ty <= ty1; ++ty)
          for (int tx = tx0; tx <= tx1; ++tx) used[std::size_t(ty * cols + tx)] = 1;
      }
    }
  }
  for (int ty = 0; ty < rows; ++ty) {
    for (int tx = 0; tx < cols;) {
      if (used[std::size_t(ty * cols + tx)] == 0) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < cols && used[std::size_t(ty * cols + end)] != 0) ++end;
      // Used columns 0 1 1 0 1 give two boxes, one over tiles 1 and 2 and one over tile 4. The
      // boxes never overlap, so no pixel is blended twice, and the last ones are cut to the
      // layer's box.
      out.push_back({box.x0 + tx * LAYER_TILE, box.y0 + ty * LAYER_TILE, std::min(box.x0 + end * LAYER_TILE, box.x1),
                     std::min(box.y0 + (ty + 1) * LAYER_TILE, box.y1)});
      tx = end;
    }
  }
  return out;
}

// Returns whether paint was called. The key must change with everything paint depends on beyond
// the pixel box, the scale, the atlas version and the look's flags, as those are all that is
// compared besides it.
bool cached_layer(const Painter& painter, Id id, const Rect& rect, Id key,
                  const std::function<void(const Painter&)>& paint, const LayerLook& look) {
  Context& ctx = *painter.ctx;
  if (!ctx.offscreen_layers || painter.list == nullptr || !ctx.in_frame) {
    paint(painter);
    return true;
  }
  const Rect shown = painter.clip.intersect(rect);
  if (!shown.is_positive() || !shown.is_finite()) return false;
  const ImVec2 scale = ctx.imgui->IO.DisplayFramebufferScale;
  if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return false;
  const PixelBox box = pixel_box(shown, scale);
  if (box.empty()) return false;

  LayerRecord& l = layer_record(ctx, id);
  // A tint other than white cancels the opaque treatment. Otherwise the tint touches only the
  // quads, so changing it on a layer that is not opaque costs no repaint.
  const bool shown_opaque = look.opaque && look.tint == WHITE;
  // Fresh speaks of the list alone; whether the texture holds that picture is tracked by drawn.
  const bool fresh = l.painted && l.key == key && l.box == box && l.scale.x == scale.x && l.scale.y == scale.y &&
                     l.atlas_version == ctx.atlas_version && l.sparse == look.sparse && l.opaque == shown_opaque;
  if (!fresh) {
    ImDrawList& list = *l.list;
    paint(painter_into(l, painter, shown));
    list._PopUnusedDrawCmd();
    l.sparse = look.sparse;
    l.opaque = shown_opaque;
    l.parts.clear();
    if (look.sparse) l.parts = occupied_tiles(list, box, scale);
    l.key = key;
    l.box = box;
    l.scale = scale;
    l.atlas_version = ctx.atlas_version;
    l.painted = true;
    l.drawn = false;
  }
  // Repeated in each frame that uses the layer until passes_drawn confirms it, so a frame that was
  // never rendered loses nothing.
  if (!l.drawn) l.pass_frame = ctx.frame_nr;

  // The quads: the texture's pixel box (or its occupied tiles), cut to what
  // the layer showed.
  ImDrawList& dl = *painter.list;
  const std::span<const PixelBox> parts = look.sparse ? std::span<const PixelBox>(l.parts) : std::span(&box, 1);
  if (parts.empty()) return !fresh;
  // Opaque and on whole pixels: nothing below shows through any of its pixels.
  const bool replace = look.opaque && !look.sparse && look.tint == WHITE && float(box.x0) == shown.min.x * scale.x &&
                       float(box.y0) == shown.min.y * scale.y && float(box.x1) == shown.max.x * scale.x &&
                       float(box.y1) == shown.max.y * scale.y;
  // Blending is off for these quads alone. At scale 1.5 an edge at 10 is pixel 15 and qualifies,
  // while one at 11 falls on 16.5 and keeps blending on for the whole layer.
  if (replace) dl.AddCallback(DRAW_BLEND_OFF, nullptr);
  // The box was rounded outwards, so the quads may stick out by part of a pixel; the clip cuts
  // that off.
  dl.PushClipRect(shown.min, shown.max, true);
  dl.PushTextureID(l.texture);
  dl.PrimReserve(int(parts.size()) * 6, int(parts.size()) * 4);
  const float w = float(box.width()), h = float(box.height());
  for (const PixelBox& q : parts) {
    const ImVec2 p0(float(q.x0) / scale.x, float(q.y0) / scale.y), p1(float(q.x1) / scale.x, float(q.y1) / scale.y);
    // The texture spans exactly the layer's box. In a box from x 100 to 300, a part from 164 to
    // 228 reads 64/200 = 0.32 to 128/200 = 0.64.
    const ImVec2 uv0(float(q.x0 - box.x0) / w, float(q.y0 - box.y0) / h);
    const ImVec2 uv1(float(q.x1 - box.x0) / w, float(q.y1 - box.y0) / h);
    dl.PrimRectUV(p0, p1, uv0, uv1, look.tint.to_im());
  }
  dl.PopTextureID();
  dl.PopClipRect();
  if (replace) dl.AddCallback(DRAW_BLEND_ON, nullptr);
  return !fresh;
}

namespace {

// The pixels a dot's disc and feathered edge reach, on the framebuffer.
PixelBox dot_pixels(const CircleShape& c, ImVec2 scale) {
  // Not cut at 0 as pixel_box does: a dot partly off the screen still needs its whole cell.
  const Rect r = visual_bounds(Shape(c));
  return {int(std::floor(r.min.x * scale.x)), int(std::floor(r.min.y * scale.y)), int(std::ceil(r.max.x * scale.x)),
          int(std::ceil(r.max.y * scale.y))};
}

// Must hold before dot_pixels converts the bounds to int. The radius is in interface units, so at
// a high scale a cell can still be too wide for the sheet; lay_out_cells passes over it.
bool stampable(const CircleShape& c) {
  return std::isfinite(c.center.x) && std::isfinite(c.center.y) && std::isfinite(c.radius) && c.radius > 0.0f &&
         c.radius < float(STAMP_SHEET_WIDTH) / 4.0f;
}

// Rows of cells left to right, a clear pixel between neighbours so that no
// cell's feathered edge reaches another's. Returns the rows' height.
int lay_out_cells(std::vector<StampCell>& cells) {
  int x = 0, y = 0, row = 0;
  for (StampCell& c : cells) {
    const int w = c.box.width(), h = c.box.height();
    // Cells passed over keep u at -1, among them the dots that were not stampable and so have no
    // box.
    if (w <= 0 || h <= 0 || w > STAMP_SHEET_WIDTH) continue;
    // The new row starts below the tallest cell of the last one: after cells 10 and 20 pixels
    // high, y moves on by 21.
    if (x + w > STAMP_SHEET_WIDTH) {
      x = 0;
      y += row + 1;
      row = 0;
    }
    // Ends the layout, so all later dots are painted in place, even ones small enough to fit.
    if (y + h > STAMP_SHEET_MAX_HEIGHT) break;
    c.u = x;
    c.v = y;
    x += w + 1;
    row = std::max(row, h);
  }
  return y + row;
}

}  // namespace

// Each dot is drawn once as a white disc in a sheet, and a quad tinted with its fill then shows it
// on the painter's list. New colours therefore need no new sheet. A single dot with a stroke sends
// the whole set down the direct path.
void stamped_dots(const Painter& painter, Id id, std::span<const CircleShape> dots) {
  Context* ctx = painter.ctx;
  const bool stamps = ctx != nullptr && ctx->offscreen_layers && painter.list != nullptr && ctx->in_frame &&
                      std::all_of(dots.begin(), dots.end(), [](const CircleShape& c) { return c.stroke.is_empty(); });
  const ImVec2 scale = stamps ? ctx->imgui->IO.DisplayFramebufferScale : ImVec2(0.0f, 0.0f);
  if (!stamps || !(scale.x > 0.0f) || !(scale.y > 0.0f) || dots.empty()) {
    for (const CircleShape& c : dots) painter.add(c);
    return;
  }
  // The key: every dot's place and size.
  uint64_t key = id.value;
  for (const CircleShape& c : dots)
    for (const float v : {c.center.x, c.center.y, c.radius}) key = key_with_float(key, v);

  LayerRecord& l = layer_record(*ctx, id);
  // The size check keeps the cells matched to the dots by index, even if two different sets gave
  // the same key.
  const bool fresh = l.painted && l.key == Id{key} && l.scale.x == scale.x && l.scale.y == scale.y &&
                     l.atlas_version == ctx->atlas_version && l.cells.size() == dots.size();
  if (!fresh) {
    l.cells.assign(dots.size(), {});
    for (std::size_t i = 0; i < dots.size(); ++i)
      if (stampable(dots[i])) l.cells[i].box = dot_pixels(dots[i], scale);
    // At least one row, as the height divides the texture coordinates below.
    const int height = std::max(lay_out_cells(l.cells), 1);
    const Rect sheet = Rect::from_xyxy(0.0f, 0.0f, float(STAMP_SHEET_WIDTH) / scale.x, float(height) / scale.y);
    Painter into = painter_into(l, painter, sheet);
    // The key does not cover the caller's opacity, so it must not get into the sheet.
    into.opacity = 1.0f;
    for (std::size_t i = 0; i < dots.size(); ++i) {
      const StampCell& cell = l.cells[i];
      if (cell.u < 0) continue;
      // Moved by whole pixels, so the disc covers its cell's pixels as it
      // covers the framebuffer's.
      const ImVec2 by(float(cell.u - cell.box.x0) / scale.x, float(cell.v - cell.box.y0) / scale.y);
      // A dot whose box starts at pixel 37 with its cell at 12 moves by -25 pixels, which is -12.5
      // units at scale 2.
      into.add(CircleShape{dots[i].center + by, dots[i].radius, WHITE, {}});
    }
    l.list->_PopUnusedDrawCmd();
    l.sparse = false;
    l.opaque = false;
    l.parts.clear();
    l.key = Id{key};
    l.box = {0, 0, STAMP_SHEET_WIDTH, height};
    l.scale = scale;
    l.atlas_version = ctx->atlas_version;
    l.painted = true;
    l.drawn = false;
  }
  if (!l.drawn) l.pass_frame = ctx->frame_nr;

  MeshShape quads;
  quads.texture = l.texture;
  quads.vertices.reserve(4 * dots.size());
  quads.indices.reserve(6 * dots.size());
  const float w = float(l.box.width()), h = float(l.box.height());
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const StampCell& cell = l.cells[i];
    const Color32 c = dots[i].fill;
    if (c.is_transparent()) continue;
    if (cell.u < 0) {
      // In its place among the others: a dot painted over may hide them.
      if (!quads.is_empty()) painter.add(quads);
      quads.vertices.clear();
      quads.indices.clear();
      painter.add(dots[i]);
      continue;
    }
    const PixelBox& b = cell.box;
    // The corners lie on whole pixels and the texture area has the same pixel size, so each texel
    // lands on one framebuffer pixel.
    const float x0 = float(b.x0) / scale.x, y0 = float(b.y0) / scale.y;
    const float x1 = float(b.x1) / scale.x, y1 = float(b.y1) / scale.y;
    const float u0 = float(cell.u) / w, v0 = float(cell.v) / h;
    const float u1 = float(cell.u + b.width()) / w, v1 = float(cell.v + b.height()) / h;
    const auto at = uint32_t(quads.vertices.size());
    quads.vertices.push_back({{x0, y0}, {u0, v0}, c});
    quads.vertices.push_back({{x1, y0}, {u1, v0}, c});
    quads.vertices.push_back({{x1, y1}, {u1, v1}, c});
    quads.vertices.push_back({{x0, y1}, {u0, v1}, c});
    quads.add_triangle(at, at + 1, at + 2);
    quads.add_triangle(at, at + 2, at + 3);
  }
  if (!quads.is_empty()) painter.add(quads);
}

// Meant for after the frame's painting, when the use marks are set. The passes point at the
// records' own lists, so they must be rendered before those are refilled or dropped.
void collect_layers(Context& ctx, std::vector<OffscreenPass>& passes, std::vector<ImTextureID>& released) {
  if (!ctx.layers) return;
  auto& layers = ctx.layers->layers;
  for (auto it = layers.begin(); it != layers.end();) {
    LayerRecord& l = it->second;
    // A layer last used in frame 100 is kept through frame 100 + LAYER_IDLE_FRAMES and released at
    // the first call after that.
    if (l.used_frame + LAYER_IDLE_FRAMES < ctx.frame_nr) {
      released.push_back(l.texture);
      it = layers.erase(it);
      continue;
    }
    if (l.pass_frame == ctx.frame_nr && !l.drawn && l.painted)
      passes.push_back({l.texture, l.box.x0, l.box.y0, l.box.width(), l.box.height(), l.scale, l.list.get(), l.opaque});
    ++it;
  }
}

// Must come before the layers are painted again: a refilled list keeps its address and texture, so
// it would be marked as drawn without having been rendered.
void passes_drawn(Context& ctx, const FrameOutput& out) {
  if (!ctx.layers) return;
  for (const OffscreenPass& p : out.passes)
    for (auto& [id, l] : ctx.layers->layers)
      if (l.texture == p.texture && l.list.get() == p.list) l.drawn = true;
}

}  // namespace ui::tk
