#include "ui/tk/cover.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/tk/context.hpp"
#include "ui/tk/damage.hpp"
#include "ui/tk/layer_cache.hpp"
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

namespace {

// The pixels the cut adds around a cover's pieces and the rounding of them
// to whole pixels: what lies this far within a hole reaches no piece.
constexpr float CUT_MARGIN = 3.0f;

}  // namespace

void cover_ahead(const Painter& painter, const Rect& rect) {
  if (painter.ctx == nullptr || painter.list == nullptr) return;
  Context& ctx = *painter.ctx;
  const ImVec2 scale = ctx.imgui->IO.DisplayFramebufferScale;
  const Rect hole = whole_pixels_inside(rect, scale);
  ctx.ahead_list = painter.list;
  ctx.ahead_frame = ctx.frame_nr;
  ctx.ahead_hidden = hole.is_positive() ? hole.shrink2({CUT_MARGIN / scale.x, CUT_MARGIN / scale.y}) : Rect::nothing();
}

bool under_cover_ahead(const Painter& painter, const Rect& bounds) {
  const Context* ctx = painter.ctx;
  return ctx != nullptr && painter.list == ctx->ahead_list && ctx->ahead_frame == ctx->frame_nr && !ctx->ahead_off &&
         ctx->ahead_hidden.contains_rect(bounds);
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

// Whether every command's indices lie within the list's.
bool indices_whole(const ImDrawList& list) {
  return std::all_of(list.CmdBuffer.begin(), list.CmdBuffer.end(), [&](const ImDrawCmd& c) {
    return c.UserCallback != nullptr || std::size_t(c.IdxOffset) + c.ElemCount <= std::size_t(list.IdxBuffer.Size);
  });
}

// A list's commands, a cover's hole left out: each command that reaches
// into it is drawn over the pieces of its clip rectangle around it, each
// piece with only the triangles that can reach it (drawn as the whole
// command draws them, indices_within), in a new index buffer.
void cut_list(ImDrawList& list, const Rect& hole, const DrawnTarget& target) {
  thread_local std::vector<ImDrawIdx> idx;
  thread_local std::vector<PixelBox> boxes;
  thread_local std::vector<BoxIndices> got;
  idx.clear();
  idx.reserve(std::size_t(list.IdxBuffer.Size));
  // Triangles within the hole, three pixels in from its edges (the pieces
  // rounded out to pixels and the pixel the cut adds around them), reach no piece.
  const Rect inner = hole.shrink2({CUT_MARGIN / target.scale.x, CUT_MARGIN / target.scale.y});
  ImVector<ImDrawCmd> kept;
  kept.reserve(list.CmdBuffer.Size);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    const auto at = unsigned(idx.size());
    if (cmd.UserCallback != nullptr) {
      kept.push_back(cmd);
      kept.back().IdxOffset = at;
      continue;
    }
    const ImDrawIdx* from = list.IdxBuffer.Data + cmd.IdxOffset;
    const std::vector<ImVec4> pieces = clip_around(cmd.ClipRect, hole);
    if (pieces.size() == 1 && std::memcmp(&pieces[0], &cmd.ClipRect, sizeof(ImVec4)) == 0) {
      idx.insert(idx.end(), from, from + cmd.ElemCount);
      kept.push_back(cmd);
      kept.back().IdxOffset = at;
      continue;
    }
    boxes.clear();
    for (const ImVec4& piece : pieces)
      boxes.push_back(pixel_box(Rect::from_xyxy(piece.x - target.pos.x, piece.y - target.pos.y, piece.z - target.pos.x,
                                                piece.w - target.pos.y),
                                target.scale));
    got.resize(pieces.size());
    indices_within_each(list, cmd, boxes, target, idx, got, inner);
    unsigned next = at;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      // The triangles drawn one at a time, then the run the driver takes in pairs, each in a draw of its own.
      for (const uint32_t count : {got[k].loose, got[k].whole}) {
        if (count == 0) continue;
        ImDrawCmd part = cmd;
        part.ClipRect = pieces[k];
        part.IdxOffset = next;
        part.ElemCount = count;
        kept.push_back(part);
        next += count;
      }
    }
  }
  list.CmdBuffer.swap(kept);
  list.IdxBuffer.resize(int(idx.size()));
  if (!idx.empty()) std::memcpy(list.IdxBuffer.Data, idx.data(), idx.size() * sizeof(ImDrawIdx));
}

// The same where a command's indices reach past the list's: each piece
// with the command's triangles, which can reach no further.
void cut_clips(ImDrawList& list, const Rect& hole) {
  ImVector<ImDrawCmd> kept;
  kept.reserve(list.CmdBuffer.Size);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback != nullptr) {
      kept.push_back(cmd);
      continue;
    }
    for (const ImVec4& piece : clip_around(cmd.ClipRect, hole)) {
      ImDrawCmd part = cmd;
      part.ClipRect = piece;
      kept.push_back(part);
    }
  }
  list.CmdBuffer.swap(kept);
}

// Whether a cover said ahead came: a cover in a list drawn after the one it
// was said for, over all the painter left out. If not, what was left out is
// missing from this frame: it is drawn again, and nothing is left out again.
void check_ahead(Context& ctx, const ImDrawData& data, const std::vector<detail::Cover>& covers) {
  if (ctx.ahead_frame != ctx.frame_nr || ctx.ahead_off || !ctx.ahead_hidden.is_positive()) return;
  int at = 0;
  while (at < data.CmdListsCount && data.CmdLists[at] != ctx.ahead_list) ++at;
  const bool came = at == data.CmdListsCount || std::any_of(covers.begin(), covers.end(), [&](const detail::Cover& cv) {
    for (int n = at + 1; n < data.CmdListsCount; ++n)
      if (data.CmdLists[n] == cv.list) return cv.rect.contains_rect(ctx.ahead_hidden);
    return false;
  });
  if (came) return;
  ctx.ahead_off = true;
  request_repaint(ctx);
}

}  // namespace

void apply_covers(Context& ctx, ImDrawData& data) {
  detail::ContextState& st = detail::state(ctx);
  if (st.covers_frame != ctx.frame_nr) st.covers.clear();
  check_ahead(ctx, data, st.covers);
  if (st.covers.empty()) return;
  const ImVec2 scale = data.FramebufferScale;
  const DrawnTarget target{data.DisplayPos, scale, int(std::ceil(data.DisplaySize.x * scale.x)),
                           int(std::ceil(data.DisplaySize.y * scale.y))};
  const bool measurable = scale.x > 0.0f && scale.y > 0.0f && std::isfinite(scale.x) && std::isfinite(scale.y);
  for (const detail::Cover& cv : st.covers) {
    for (int n = 0; n < data.CmdListsCount && data.CmdLists[n] != cv.list; ++n) {
      ImDrawList& list = *data.CmdLists[n];
      const int before = list.IdxBuffer.Size;
      if (measurable && indices_whole(list)) cut_list(list, cv.rect, target);
      else cut_clips(list, cv.rect);
      data.TotalIdxCount += list.IdxBuffer.Size - before;
    }
  }
  st.covers.clear();
}

}  // namespace ui::tk
