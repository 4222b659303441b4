#include "ui/tk/cover.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tk/context.hpp"
#include "ui/tk/damage.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/painter.hpp"

namespace ui::tk {

void cover(const Painter& painter, const Rect& rect) {
  if (painter.ctx == nullptr || painter.list == nullptr || painter.opacity < 1.0f) return;
  Context& ctx = *painter.ctx;
  detail::ContextState& st = detail::state(ctx);
  if (st.covers_frame != ctx.frame_nr) {
    st.covers_frame = ctx.frame_nr;
    st.covers.clear();
  }
  const Rect hole = whole_pixels_inside(painter.clip.intersect(rect), ctx.imgui->IO.DisplayFramebufferScale);
  if (hole.is_positive()) st.covers.push_back({painter.list, hole});
}

Rect whole_pixels_inside(const Rect& r, ImVec2 scale) {
  if (!r.is_finite() || !(scale.x > 0.0f) || !(scale.y > 0.0f)) return Rect::nothing();
  return Rect::from_xyxy(std::ceil(r.min.x * scale.x) / scale.x, std::ceil(r.min.y * scale.y) / scale.y,
                         std::floor(r.max.x * scale.x) / scale.x, std::floor(r.max.y * scale.y) / scale.y);
}

std::vector<ImVec4> clip_around(const ImVec4& c, const Rect& h) {
  const float x0 = std::max(c.x, h.min.x), y0 = std::max(c.y, h.min.y);
  const float x1 = std::min(c.z, h.max.x), y1 = std::min(c.w, h.max.y);
  if (!(x1 > x0) || !(y1 > y0)) return {c};
  std::vector<ImVec4> out;
  if (y0 > c.y) out.emplace_back(c.x, c.y, c.z, y0);
  if (c.w > y1) out.emplace_back(c.x, y1, c.z, c.w);
  if (x0 > c.x) out.emplace_back(c.x, y0, x0, y1);
  if (c.z > x1) out.emplace_back(x1, y0, c.z, y1);
  return out;
}

namespace {

// Where a command's triangles may draw: the box of the vertices its indices
// name, widened for the rounding of clip rectangles to pixels. Everywhere
// when an index reaches past the list, a vertex is not a number, or the
// pixels per point are not a size.
Rect command_reach(const ImDrawList& list, const ImDrawCmd& cmd, ImVec2 scale) {
  const Rect everywhere = Rect::everything();
  if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return everywhere;
  const unsigned first = cmd.IdxOffset, end = first + cmd.ElemCount;
  if (end > unsigned(list.IdxBuffer.Size) || cmd.ElemCount == 0) return everywhere;
  unsigned lo = 0, hi = 0;
  index_extremes(list.IdxBuffer.Data + first, cmd.ElemCount, lo, hi);
  if (std::size_t(cmd.VtxOffset) + hi >= std::size_t(list.VtxBuffer.Size)) return everywhere;
  float x0 = INF, y0 = INF, x1 = -INF, y1 = -INF;
  for (std::size_t v = std::size_t(cmd.VtxOffset) + lo; v <= std::size_t(cmd.VtxOffset) + hi; ++v) {
    const ImVec2 p = list.VtxBuffer[int(v)].pos;
    if (std::isnan(p.x) || std::isnan(p.y)) return everywhere;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  const float mx = 2.0f / scale.x, my = 2.0f / scale.y;  // two pixels
  return Rect::from_xyxy(x0 - mx, y0 - my, x1 + mx, y1 + my);
}

}  // namespace

void apply_covers(Context& ctx, ImDrawData& data) {
  detail::ContextState& st = detail::state(ctx);
  if (st.covers_frame != ctx.frame_nr || st.covers.empty()) return;
  for (const detail::Cover& cv : st.covers) {
    for (int n = 0; n < data.CmdListsCount && data.CmdLists[n] != cv.list; ++n) {
      ImDrawList& list = *data.CmdLists[n];
      ImVector<ImDrawCmd> kept;
      kept.reserve(list.CmdBuffer.Size);
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) {
          kept.push_back(cmd);
          continue;
        }
        const std::vector<ImVec4> pieces = clip_around(cmd.ClipRect, cv.rect);
        // A piece its triangles cannot reach would only be hashed, measured
        // and handed to the driver for nothing.
        const Rect reach = pieces.size() > 1 ? command_reach(list, cmd, data.FramebufferScale) : Rect::everything();
        for (const ImVec4& piece : pieces) {
          if (!reach.intersects(Rect::from_xyxy(piece.x, piece.y, piece.z, piece.w))) continue;
          ImDrawCmd part = cmd;
          part.ClipRect = piece;
          kept.push_back(part);
        }
      }
      list.CmdBuffer.swap(kept);
    }
  }
  st.covers.clear();
}

}  // namespace ui::tk
