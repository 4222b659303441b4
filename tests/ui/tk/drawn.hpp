// A draw list's vertices, indices and commands in comparable form, for tests
// that check one drawing path gives the draw data of another.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ui/tk/painter.hpp"

namespace tk_test {

struct Drawn {
  std::vector<std::tuple<float, float, float, float, ImU32>> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<std::tuple<unsigned, unsigned, unsigned, ImTextureID, float, float, float, float>> commands;
  bool operator==(const Drawn&) const = default;
};

inline Drawn drawn(const ImDrawList& l) {
  Drawn d;
  for (const ImDrawVert& v : l.VtxBuffer) d.vertices.emplace_back(v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col);
  d.indices.assign(l.IdxBuffer.begin(), l.IdxBuffer.end());
  for (const ImDrawCmd& c : l.CmdBuffer)
    if (c.ElemCount > 0)
      d.commands.emplace_back(c.ElemCount, c.IdxOffset, c.VtxOffset, c.TextureId, c.ClipRect.x, c.ClipRect.y,
                              c.ClipRect.z, c.ClipRect.w);
  return d;
}

// The same indices, commands, colours and texture coordinates; the positions
// but for float rounding (a shape made at one place and moved to another).
inline void expect_same_but_rounding(const Drawn& a, const Drawn& b, const std::string& name) {
  EXPECT_EQ(a.indices, b.indices) << name;
  EXPECT_EQ(a.commands, b.commands) << name;
  ASSERT_EQ(a.vertices.size(), b.vertices.size()) << name;
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    const auto& [ax, ay, au, av, acol] = a.vertices[i];
    const auto& [bx, by, bu, bv, bcol] = b.vertices[i];
    EXPECT_NEAR(ax, bx, 1e-3f) << name << " vertex " << i;
    EXPECT_NEAR(ay, by, 1e-3f) << name << " vertex " << i;
    EXPECT_EQ(au, bu) << name;
    EXPECT_EQ(av, bv) << name;
    EXPECT_EQ(acol, bcol) << name << " vertex " << i;
  }
}

}  // namespace tk_test
