/*
 * Tells which draw lists have stopped changing and what painting them costs. note_list compares a
 * list with the copy in its ListRecord and counts the still frames; paintable and runs_of serve to
 * pick neighbours that may share a texture. drawn_box and filled_pixels measure lists through the
 * same walk over their triangles, so both skip the same ones. The state kept between calls is the
 * caller's ListRecord, which must be noted once a frame for its count to mean frames.
 */
#include "ui/tk/still_lists.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui::tk {

// The clip is compared by its bits, so a NaN in it equals itself and does not make a still list
// look changed.
bool CmdRecord::operator==(const CmdRecord& o) const {
  return std::memcmp(&clip, &o.clip, sizeof clip) == 0 && texture == o.texture && vtx_offset == o.vtx_offset &&
         idx_offset == o.idx_offset && elem_count == o.elem_count && callback == o.callback &&
         callback_data == o.callback_data;
}

namespace {

CmdRecord record_of(const ImDrawCmd& c) {
  return {c.ClipRect, c.TextureId, c.VtxOffset, c.IdxOffset, c.ElemCount, c.UserCallback, c.UserCallbackData};
}

template <typename T>
bool same_bytes(const std::vector<T>& kept, const ImVector<T>& now) {
  return kept.size() == std::size_t(now.Size) &&
         (kept.empty() || std::memcmp(kept.data(), now.Data, kept.size() * sizeof(T)) == 0);
}

}  // namespace

bool note_list(ListRecord& rec, const ImDrawList& list, uint64_t frame) {
  // Read before seen_at is overwritten. Zero stands for never seen: without the second test a new
  // record would pass in frame 1, as 0 + 1 == 1.
  const bool seen_just_before = rec.seen_at + 1 == frame && rec.seen_at != 0;
  rec.seen_at = frame;
  bool same = same_bytes(rec.vtx, list.VtxBuffer) && same_bytes(rec.idx, list.IdxBuffer) &&
              rec.cmds.size() == std::size_t(list.CmdBuffer.Size);
  for (std::size_t i = 0; same && i < rec.cmds.size(); ++i) same = rec.cmds[i] == record_of(list.CmdBuffer[int(i)]);
  // Cleared even for a still list, whose `before` buffers are left over from an earlier change.
  rec.before_valid = false;
  if (same) {
    ++rec.still;
    return true;
  }
  // The buffers go on being the frame before's, for damage finer than a command's box.
  rec.vtx.swap(rec.vtx_before);
  rec.idx.swap(rec.idx_before);
  rec.cmds.swap(rec.cmds_before);
  rec.before_valid = seen_just_before;
  // After the swaps these hold the older buffers, whose storage assign can reuse.
  rec.vtx.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
  rec.idx.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
  rec.cmds.clear();
  for (const ImDrawCmd& c : list.CmdBuffer) rec.cmds.push_back(record_of(c));
  rec.still = 0;
  rec.changed_at = frame;
  return false;
}

bool paintable(const ImDrawList& list) {
  return std::all_of(list.CmdBuffer.begin(), list.CmdBuffer.end(), [](const ImDrawCmd& c) {
    return c.UserCallback == nullptr || c.UserCallback == DRAW_BLEND_OFF || c.UserCallback == DRAW_BLEND_ON;
  });
}

// Takes each stretch of non-zero flags whole: 1, 1, 0, 1 gives {0, 2} and {3, 1}.
std::vector<ListRun> runs_of(std::span<const uint8_t> ok) {
  std::vector<ListRun> out;
  for (std::size_t i = 0; i < ok.size();) {
    if (ok[i] == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < ok.size() && ok[end] != 0) ++end;
    out.push_back({int(i), int(end - i)});
    i = end;
  }
  return out;
}

namespace {

// Each drawn triangle (one not wholly transparent) with its clip rectangle, in pixels.
template <typename F>
void each_triangle(std::span<const ImDrawList* const> lists, ImVec2 scale, F&& f) {
  for (const ImDrawList* l : lists) {
    const ImDrawList& list = *l;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
      const ImVec4 clip(cmd.ClipRect.x * scale.x, cmd.ClipRect.y * scale.y, cmd.ClipRect.z * scale.x,
                        cmd.ClipRect.w * scale.y);
      // Adding 2 to t, rather than taking it from the unsigned count, keeps small counts from
      // wrapping; a leftover of one or two indices is dropped.
      for (unsigned t = 0; t + 2 < cmd.ElemCount; t += 3) {
        const ImDrawVert* v[3];
        bool clear = true;
        for (int k = 0; k < 3; ++k) {
          const unsigned at = cmd.IdxOffset + t + unsigned(k);
          if (at >= unsigned(list.IdxBuffer.Size)) return;
          const unsigned vi = cmd.VtxOffset + list.IdxBuffer[int(at)];
          if (vi >= unsigned(list.VtxBuffer.Size)) return;
          v[k] = &list.VtxBuffer[int(vi)];
          // The whole packed colour is tested, not alpha alone: premultiplied, a vertex with
          // colour but no alpha still adds light.
          clear = clear && v[k]->col == 0;
        }
        if (clear) continue;
        f(ImVec2(v[0]->pos.x * scale.x, v[0]->pos.y * scale.y), ImVec2(v[1]->pos.x * scale.x, v[1]->pos.y * scale.y),
          ImVec2(v[2]->pos.x * scale.x, v[2]->pos.y * scale.y), clip);
      }
    }
  }
}

}  // namespace

PixelBox drawn_box(std::span<const ImDrawList* const> lists, ImVec2 scale, int fb_width, int fb_height) {
  float x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
  each_triangle(lists, scale, [&](ImVec2 a, ImVec2 b, ImVec2 c, const ImVec4& clip) {
    const float tx0 = std::max(std::min({a.x, b.x, c.x}), clip.x), tx1 = std::min(std::max({a.x, b.x, c.x}), clip.z);
    const float ty0 = std::max(std::min({a.y, b.y, c.y}), clip.y), ty1 = std::min(std::max({a.y, b.y, c.y}), clip.w);
    if (!(tx1 > tx0) || !(ty1 > ty0)) return;
    x0 = std::min(x0, tx0);
    y0 = std::min(y0, ty0);
    x1 = std::max(x1, tx1);
    y1 = std::max(y1, ty1);
  });
  // The bounds are still infinite when nothing was drawn, and an infinity must not reach the casts
  // to int below.
  if (!(x1 > x0) || !(y1 > y0)) return {};
  // Rounded outwards so that partly covered pixels count: 10.2 to 20.6 becomes 10 to 21.
  PixelBox b{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
  b.x0 = std::clamp(b.x0, 0, fb_width);
  b.x1 = std::clamp(b.x1, 0, fb_width);
  b.y0 = std::clamp(b.y0, 0, fb_height);
  b.y1 = std::clamp(b.y1, 0, fb_height);
  return b;
}

double filled_pixels(std::span<const ImDrawList* const> lists, ImVec2 scale) {
  double sum = 0.0;
  each_triangle(lists, scale, [&](ImVec2 a, ImVec2 b, ImVec2 c, const ImVec4& clip) {
    const double area = std::abs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) * 0.5;
    const float bx0 = std::min({a.x, b.x, c.x}), bx1 = std::max({a.x, b.x, c.x});
    const float by0 = std::min({a.y, b.y, c.y}), by1 = std::max({a.y, b.y, c.y});
    const double whole = double(bx1 - bx0) * double(by1 - by0);
    const double inside = double(std::max(0.0f, std::min(bx1, clip.z) - std::max(bx0, clip.x))) *
                          double(std::max(0.0f, std::min(by1, clip.w) - std::max(by0, clip.y)));
    // A 10 x 10 right triangle has area 50; with half its box clipped away it adds 25. The test on
    // `whole` avoids dividing by zero for a triangle with a flat box.
    if (whole > 0.0 && std::isfinite(area)) sum += area * std::min(1.0, inside / whole);
  });
  return sum;
}

// In order of first use; a command that calls back or draws nothing does not count.
std::vector<ImTextureID> sampled_textures(std::span<const ImDrawList* const> lists) {
  std::vector<ImTextureID> out;
  for (const ImDrawList* l : lists)
    for (const ImDrawCmd& c : l->CmdBuffer)
      if (c.UserCallback == nullptr && c.ElemCount > 0 && std::find(out.begin(), out.end(), c.TextureId) == out.end())
        out.push_back(c.TextureId);
  return out;
}

}  // namespace ui::tk
