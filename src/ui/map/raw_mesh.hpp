// Writing big vertex-coloured meshes straight into a painter's draw list, in
// reservations that 16-bit indices reach (land and the ocean's dots would
// otherwise be one huge mesh that the tessellator splits again every frame).
#pragma once

#include <cstdint>
#include <span>

#include "ui/tk/painter.hpp"
#include "ui/tk/tessellate.hpp"

namespace ui::map {

class RawMesh {
 public:
  // Nothing is written when the painter has no list or is fully faded.
  explicit RawMesh(const tk::Painter& painter);
  ~RawMesh();
  RawMesh(const RawMesh&) = delete;
  RawMesh& operator=(const RawMesh&) = delete;

  bool ok() const { return list_ != nullptr; }
  // Starts a piece of `vertices` (at most tk::MAX_VERTICES) and `indices`;
  // indices written next count from the piece's first vertex.
  void begin(int vertices, int indices);
  void vtx(ImVec2 pos, tk::Color32 c) {
    list_->PrimWriteVtx(pos, uv_, (opacity_ == 1.0f ? c : tk::scale(c, opacity_)).to_im());
  }
  void idx(uint32_t i) { list_->PrimWriteIdx(ImDrawIdx(base_ + i)); }

  // A colour as vtx would write it (the painter's opacity applied).
  ImU32 colour(tk::Color32 c) const { return (opacity_ == 1.0f ? c : tk::scale(c, opacity_)).to_im(); }
  // Whole runs of a piece at once, the same bytes as vtx and idx one by one:
  // vertices whose colours repeat every `period` (colours already through colour()),
  // vertices with a colour each, and indices.
  void vertices(std::span<const ImVec2> pos, const ImU32* pattern, int period);
  void vertices(std::span<const ImVec2> pos, std::span<const tk::Color32> colours);
  void indices(std::span<const uint16_t> rel);
  void indices(std::span<const uint32_t> rel);
  // The same moved by `offset` (added to each position as it is written), and
  // indices counted from `shift` vertices into the piece.
  void vertices(std::span<const ImVec2> pos, ImVec2 offset, const ImU32* pattern, int period);
  void vertices(std::span<const ImVec2> pos, ImVec2 offset, std::span<const tk::Color32> colours);
  void indices(std::span<const uint16_t> rel, uint32_t shift);

 private:
  ImDrawList* list_ = nullptr;
  bool pushed_ = false;
  float opacity_ = 1.0f;
  ImVec2 uv_{0, 0};
  unsigned base_ = 0;
};

}  // namespace ui::map
