/*
 * Writes vertices and indices straight through an ImGui draw list's write pointers. The
 * constructor settles the clip, opacity and texture; the writers then fill space and move the
 * pointers on. They check neither for room nor for a null list, so both must be settled before
 * they are called. Indices are relative to base_, which is added as they are written. The two free
 * functions at the end reach vertices already in a painter's list, to be changed afterwards.
 */
#include "ui/tk/raw_mesh.hpp"

#include <algorithm>

namespace ui::tk {

namespace {

// Indices counted from `base`, in blocks of eight the compiler turns into
// vector adds (a frame of land and coasts writes some 300k of them).
template <typename T>
void shifted(ImDrawIdx* __restrict out, const T* __restrict in, std::size_t n, unsigned base) {
  // With n = 19, two blocks write 0 to 15 and the second loop writes 16 to 18. Base plus index
  // must fit ImDrawIdx, as the cast drops higher bits.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (std::size_t j = 0; j < 8; ++j) out[i + j] = ImDrawIdx(base + in[i + j]);
  for (; i < n; ++i) out[i] = ImDrawIdx(base + in[i]);
}

// Vertices moved by `o` whose colours repeat every P, P known here so the
// pattern stays in registers.
template <std::size_t P>
void patterned(ImDrawVert* __restrict out, const ImVec2* __restrict pos, std::size_t n, ImVec2 o, ImVec2 uv,
               const ImU32* pattern) {
  ImU32 col[P];
  for (std::size_t a = 0; a < P; ++a) col[a] = pattern[a];
  std::size_t i = 0;
  for (; i + P <= n; i += P) {
    for (std::size_t a = 0; a < P; ++a) {
      out[i + a].pos = ImVec2(pos[i + a].x + o.x, pos[i + a].y + o.y);
      out[i + a].uv = uv;
      out[i + a].col = col[a];
    }
  }
  // The colours restart at 0 because i is a multiple of P here. With P = 3 and n = 8, vertices 6
  // and 7 get colours 0 and 1.
  for (std::size_t a = 0; i < n; ++i, ++a) {
    out[i].pos = ImVec2(pos[i].x + o.x, pos[i].y + o.y);
    out[i].uv = uv;
    out[i].col = col[a];
  }
}

}  // namespace

RawMesh::RawMesh(const Painter& painter) {
  if (painter.list == nullptr || !(painter.opacity > 0.0f)) return;
  ImDrawList* list = painter.list;
  const ImVec4 cur = list->_CmdHeader.ClipRect;
  // PushClipRect is told not to intersect with the current clip, so that is done here: a list clip
  // of 0 to 100 and a painter clip of 50 to 200 give 50 to 100. Without it, drawing could escape
  // the list's clip.
  const Rect want = painter.clip.intersect(Rect::from_xyxy(cur.x, cur.y, cur.z, cur.w));
  const bool differs = !(want.min.x == cur.x && want.min.y == cur.y && want.max.x == cur.z && want.max.y == cur.w);
  if (painter.clip.is_finite() && differs) {
    // Leaves before anything is pushed, so there is nothing to undo.
    if (!want.is_positive()) return;
    list->PushClipRect(want.min, want.max, false);
    pushed_ = true;
  }
  list_ = list;
  opacity_ = std::min(painter.opacity, 1.0f);
  uv_ = list->_Data != nullptr ? list->_Data->TexUvWhitePixel : ImVec2(0, 0);
  // Untextured, like the toolkit's own shapes (see Painter::add).
  list->PushTextureID(UNTEXTURED);
}

// The period must be at least 1, since i advances only in the inner loop. Pattern colours are
// written as given, without opacity_.
void RawMesh::vertices(std::span<const ImVec2> pos, const ImU32* pattern, int period) {
  ImDrawVert* out = list_->_VtxWritePtr;
  const std::size_t n = pos.size();
  for (std::size_t i = 0; i < n;) {
    for (int a = 0; a < period && i < n; ++a, ++i) {
      out[i].pos = pos[i];
      out[i].uv = uv_;
      out[i].col = pattern[a];
    }
  }
  list_->_VtxWritePtr = out + n;
  list_->_VtxCurrentIdx += unsigned(n);
}

void RawMesh::vertices(std::span<const ImVec2> pos, std::span<const Color32> colours) {
  ImDrawVert* out = list_->_VtxWritePtr;
  // Extra entries in the longer span are ignored, and the list moves on by the shorter length.
  const std::size_t n = std::min(pos.size(), colours.size());
  for (std::size_t i = 0; i < n; ++i) {
    out[i].pos = pos[i];
    out[i].uv = uv_;
    out[i].col = colour(colours[i]);
  }
  list_->_VtxWritePtr = out + n;
  list_->_VtxCurrentIdx += unsigned(n);
}

void RawMesh::indices(std::span<const uint16_t> rel) {
  shifted(list_->_IdxWritePtr, rel.data(), rel.size(), base_);
  list_->_IdxWritePtr += rel.size();
}

void RawMesh::indices(std::span<const uint32_t> rel) {
  shifted(list_->_IdxWritePtr, rel.data(), rel.size(), base_);
  list_->_IdxWritePtr += rel.size();
}

void RawMesh::vertices(std::span<const ImVec2> pos, ImVec2 offset, const ImU32* pattern, int period) {
  ImDrawVert* out = list_->_VtxWritePtr;
  const std::size_t n = pos.size();
  // The two periods with a fixed-size version go there; any other takes the general loop, whose i
  // + a < n test ends a partial last group.
  if (period == 3) {
    patterned<3>(out, pos.data(), n, offset, uv_, pattern);
  } else if (period == 4) {
    patterned<4>(out, pos.data(), n, offset, uv_, pattern);
  } else {
    const std::size_t per = std::size_t(period);
    for (std::size_t i = 0; i < n; i += per) {
      for (std::size_t a = 0; a < per && i + a < n; ++a) {
        out[i + a].pos = ImVec2(pos[i + a].x + offset.x, pos[i + a].y + offset.y);
        out[i + a].uv = uv_;
        out[i + a].col = pattern[a];
      }
    }
  }
  list_->_VtxWritePtr = out + n;
  list_->_VtxCurrentIdx += unsigned(n);
}

void RawMesh::vertices(std::span<const ImVec2> pos, ImVec2 offset, std::span<const Color32> colours) {
  ImDrawVert* out = list_->_VtxWritePtr;
  const std::size_t n = std::min(pos.size(), colours.size());
  // The constructor caps opacity at 1, so this exact comparison catches every fully opaque painter
  // and skips the scaling.
  if (opacity_ == 1.0f) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i].pos = ImVec2(pos[i].x + offset.x, pos[i].y + offset.y);
      out[i].uv = uv_;
      out[i].col = colours[i].to_im();
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      out[i].pos = ImVec2(pos[i].x + offset.x, pos[i].y + offset.y);
      out[i].uv = uv_;
      out[i].col = scale(colours[i], opacity_).to_im();
    }
  }
  list_->_VtxWritePtr = out + n;
  list_->_VtxCurrentIdx += unsigned(n);
}

void RawMesh::indices(std::span<const uint16_t> rel, uint32_t shift) {
  // The shift lets one index table serve several copies of a shape: base_ 100, shift 40 and index
  // 2 give 142.
  shifted(list_->_IdxWritePtr, rel.data(), rel.size(), base_ + shift);
  list_->_IdxWritePtr += rel.size();
}

// A count, not a pointer, so it still holds after the buffer grows and moves.
int vertex_mark(const Painter& painter) { return painter.list != nullptr ? painter.list->VtxBuffer.Size : 0; }

std::span<ImDrawVert> vertices_since(const Painter& painter, int mark) {
  if (painter.list == nullptr) return {};
  ImVector<ImDrawVert>& vtx = painter.list->VtxBuffer;
  // A negative mark gives the whole buffer and one past the end an empty span. The span itself is
  // good only until the buffer reallocates.
  const int first = std::clamp(mark, 0, vtx.Size);
  return {vtx.Data + first, std::size_t(vtx.Size - first)};
}

}  // namespace ui::tk
