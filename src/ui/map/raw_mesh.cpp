/*
 * Narrows the draw list's clip to the painter's where the two differ, then reserves room piece by
 * piece; an empty clip leaves the mesh not ok and nothing pushed.
 */
#include "ui/map/raw_mesh.hpp"

namespace ui::map {

RawMesh::RawMesh(const tk::Painter& painter) {
  if (painter.list == nullptr || !(painter.opacity > 0.0f)) return;
  ImDrawList* list = painter.list;
  const ImVec4 cur = list->_CmdHeader.ClipRect;
  const tk::Rect want = painter.clip.intersect(tk::Rect::from_xyxy(cur.x, cur.y, cur.z, cur.w));
  const bool differs = !(want.min.x == cur.x && want.min.y == cur.y && want.max.x == cur.z && want.max.y == cur.w);
  if (painter.clip.is_finite() && differs) {
    if (!want.is_positive()) return;
    list->PushClipRect(want.min, want.max, false);
    pushed_ = true;
  }
  list_ = list;
  opacity_ = std::min(painter.opacity, 1.0f);
  uv_ = list->_Data != nullptr ? list->_Data->TexUvWhitePixel : ImVec2(0, 0);
}

RawMesh::~RawMesh() {
  if (pushed_) list_->PopClipRect();
}

void RawMesh::begin(int vertices, int indices) {
  list_->PrimReserve(indices, vertices);
  // Read after PrimReserve, which may start a new vertex offset and set the index count back to
  // zero.
  base_ = list_->_VtxCurrentIdx;
}

}  // namespace ui::map
