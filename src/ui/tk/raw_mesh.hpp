// Writing big vertex-coloured meshes straight into a painter's draw list, in
// reservations that 16-bit indices reach (the map's land and ocean dots
// would otherwise be one huge mesh that the tessellator splits again every
// frame), and moving or recolouring vertices after they were painted.
#pragma once

#include <cstdint>
#include <span>

#include "ui/tk/painter.hpp"
#include "ui/tk/tessellate.hpp"

namespace ui::tk {

class RawMesh {
 public:
  // Nothing is written when the painter has no list or is fully faded.
  explicit RawMesh(const Painter& painter);
  ~RawMesh() {
    if (list_ == nullptr) return;
    list_->PopTextureID();
    if (pushed_) list_->PopClipRect();
  }
  RawMesh(const RawMesh&) = delete;
  RawMesh& operator=(const RawMesh&) = delete;

  bool ok() const { return list_ != nullptr; }
  // Starts a piece of `vertices` (at most MAX_VERTICES) and `indices`;
  // indices written next count from the piece's first vertex.
  void begin(int vertices, int indices) {
    list_->PrimReserve(indices, vertices);
    base_ = list_->_VtxCurrentIdx;
  }
  void vtx(ImVec2 pos, Color32 c) { list_->PrimWriteVtx(pos, uv_, colour(c)); }
  // The same with a colour already through colour(), for vertices that share one.
  void vtx(ImVec2 pos, ImU32 colour) { list_->PrimWriteVtx(pos, uv_, colour); }
  void idx(uint32_t i) { list_->PrimWriteIdx(ImDrawIdx(base_ + i)); }

  // A colour as vtx would write it (the painter's opacity applied).
  ImU32 colour(Color32 c) const { return (opacity_ == 1.0f ? c : scale(c, opacity_)).to_im(); }
  // Whole runs of a piece at once, the same bytes as vtx and idx one by one:
  // vertices whose colours repeat every `period` (colours already through colour()),
  // vertices with a colour each, and indices.
  void vertices(std::span<const ImVec2> pos, const ImU32* pattern, int period);
  void vertices(std::span<const ImVec2> pos, std::span<const Color32> colours);
  void indices(std::span<const uint16_t> rel);
  void indices(std::span<const uint32_t> rel);
  // The same moved by `offset` (added to each position as it is written), and
  // indices counted from `shift` vertices into the piece.
  void vertices(std::span<const ImVec2> pos, ImVec2 offset, const ImU32* pattern, int period);
  void vertices(std::span<const ImVec2> pos, ImVec2 offset, std::span<const Color32> colours);
  void indices(std::span<const uint16_t> rel, uint32_t shift);

 private:
  ImDrawList* list_ = nullptr;
  bool pushed_ = false;
  float opacity_ = 1.0f;
  ImVec2 uv_{0, 0};
  unsigned base_ = 0;
};

// How many vertices the painter's list holds so far (0 without a list): the
// mark from which vertices_since reaches what is painted next.
int vertex_mark(const Painter& painter);

// The vertices painted into the painter's list since `mark`, to move or
// recolour in place (empty without a list).
std::span<ImDrawVert> vertices_since(const Painter& painter, int mark);

}  // namespace ui::tk
