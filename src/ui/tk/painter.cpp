#include "ui/tk/painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "ui/tk/context.hpp"
#include "ui/tk/cover.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/tessellate.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::tk {

Rect Align2::anchor_size(ImVec2 at, ImVec2 size) const {
  auto place = [](Align a, float v, float s) {
    switch (a) {
      case Align::Min: return v;
      case Align::Center: return v - s * 0.5f;
      case Align::Max: return v - s;
    }
    return v;
  };
  const ImVec2 min(place(x, at.x, size.x), place(y, at.y, size.y));
  return Rect::from_min_size(min, size);
}

Painter Painter::with_clip_rect(const Rect& r) const {
  Painter p = *this;
  p.clip = clip.intersect(r);
  return p;
}

Painter Painter::with_flat_shapes() const {
  Painter p = *this;
  p.flat = true;
  return p;
}

Painter Painter::with_opacity(float f) const {
  Painter p = *this;
  p.opacity = opacity * (std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f);
  return p;
}

namespace {

// Adds what `emit` writes to the painter's list under its clip: skipped when
// `bounds` lies outside it, a clip command of its own only where the clip
// differs (so consecutive shapes of one painter share a draw command).
template <class Emit>
void add_clipped(const Painter& p, const Rect& bounds, bool textured, Emit&& emit) {
  ImDrawList* list = p.list;
  if (!p.clip.intersects(bounds) || under_cover_ahead(p, bounds)) return;
  const ImVec4 cur = list->_CmdHeader.ClipRect;
  const Rect want = p.clip.intersect(Rect::from_xyxy(cur.x, cur.y, cur.z, cur.w));
  const bool push = p.clip.is_finite() && !(want.min.x == cur.x && want.min.y == cur.y && want.max.x == cur.z &&
                                             want.max.y == cur.w);
  if (push) {
    if (!want.is_positive()) return;
    list->PushClipRect(want.min, want.max, false);
  }
  // Text samples the atlas and a textured mesh its own texture (it pushes
  // it). A big shape goes without: a software driver fills its pixels
  // several times faster. Small ones stay with the atlas, in the command
  // of the text around them: a draw call more for each would cost more.
  const bool untextured = !textured && [&] {
    const Rect b = p.clip.intersect(bounds);
    if (p.flat) return b.is_positive();
    return b.is_positive() && b.width() * b.height() >= UNTEXTURED_AREA;
  }();
  if (untextured) list->PushTextureID(UNTEXTURED);
  emit(*list);
  if (untextured) list->PopTextureID();
  if (push) list->PopClipRect();
}

// out[i] = in[i] + base. Every sum fits an index (the reservation saw to
// it), so with 16-bit indices four go through one 64-bit add without a
// carry crossing from one into the next.
void offset_indices(ImDrawIdx* out, const ImDrawIdx* in, uint32_t n, ImDrawIdx base) {
  uint32_t i = 0;
  if constexpr (sizeof(ImDrawIdx) == 2) {
    const uint64_t lanes = uint64_t(base) * 0x0001000100010001ull;
    for (; i + 4 <= n; i += 4) {
      uint64_t v;
      std::memcpy(&v, in + i, sizeof v);
      v += lanes;
      std::memcpy(out + i, &v, sizeof v);
    }
  }
  for (; i < n; ++i) out[i] = ImDrawIdx(base + in[i]);
}

bool is_textured(const Shape& shape) {
  return std::holds_alternative<TextShape>(shape) ||
         (std::holds_alternative<MeshShape>(shape) && std::get<MeshShape>(shape).texture != nullptr);
}

}  // namespace

void Painter::add(const Shape& shape) const {
  if (list == nullptr || !(opacity > 0.0f) || std::holds_alternative<EmptyShape>(shape)) return;
  add_clipped(*this, visual_bounds(shape), is_textured(shape), [&](ImDrawList& l) { tessellate(l, shape, opacity); });
}

namespace {

// Writes kept triangles piece by piece, each piece's vertices through
// `put(out, in, count)`, its indices moved to where its vertices land.
template <class Put>
void add_pieces(ImDrawList& l, const Tessellation& shape, Put&& put) {
  const ImDrawVert* v = shape.vertices.data();
  const ImDrawIdx* ix = shape.indices.data();
  for (const Tessellation::Piece& piece : shape.pieces) {
    l.PrimReserve(int(piece.indices), int(piece.vertices));
    const ImDrawIdx base = ImDrawIdx(l._VtxCurrentIdx);
    put(l._VtxWritePtr, v, piece.vertices);
    v += piece.vertices;
    l._VtxWritePtr += piece.vertices;
    l._VtxCurrentIdx += piece.vertices;
    offset_indices(l._IdxWritePtr, ix, piece.indices, base);
    ix += piece.indices;
    l._IdxWritePtr += piece.indices;
  }
}

}  // namespace

void add_tessellation(const Painter& painter, const Tessellation& shape) {
  if (painter.list == nullptr || !(painter.opacity > 0.0f) || shape.pieces.empty()) return;
  add_clipped(painter, shape.bounds, false, [&](ImDrawList& l) {
    const ImVec2 uv = l._Data->TexUvWhitePixel;
    // The vertices are copied whole while the atlas's white pixel is where it was.
    const bool same_uv = !shape.vertices.empty() && shape.vertices[0].uv.x == uv.x && shape.vertices[0].uv.y == uv.y;
    add_pieces(l, shape, [&](ImDrawVert* out, const ImDrawVert* in, uint32_t n) {
      if (same_uv) std::memcpy(out, in, n * sizeof(ImDrawVert));
      else
        for (uint32_t i = 0; i < n; ++i) out[i] = ImDrawVert{in[i].pos, uv, in[i].col};
    });
  });
}

void add_tessellation_at(const Painter& painter, const Tessellation& shape, ImVec2 offset, Color32 colour) {
  if (painter.list == nullptr || !(painter.opacity > 0.0f) || shape.pieces.empty()) return;
  const Color32 fill = scale(colour, painter.opacity);
  if (fill.is_transparent()) return;  // as a shape of no colour draws nothing
  const ImU32 col = fill.to_im();
  add_clipped(painter, shape.bounds.translate(offset), false, [&](ImDrawList& l) {
    const ImVec2 uv = l._Data->TexUvWhitePixel;
    add_pieces(l, shape, [&](ImDrawVert* out, const ImDrawVert* in, uint32_t n) {
      for (uint32_t i = 0; i < n; ++i) out[i] = ImDrawVert{in[i].pos + offset, uv, in[i].col != 0 ? col : ImU32(0)};
    });
  });
}

void add_tessellation_moved(const Painter& painter, const Tessellation& shape, ImVec2 offset) {
  if (painter.list == nullptr || !(painter.opacity > 0.0f) || shape.pieces.empty()) return;
  add_clipped(painter, shape.bounds.translate(offset), false, [&](ImDrawList& l) {
    const ImVec2 uv = l._Data->TexUvWhitePixel;
    add_pieces(l, shape, [&](ImDrawVert* out, const ImDrawVert* in, uint32_t n) {
      for (uint32_t i = 0; i < n; ++i) out[i] = ImDrawVert{in[i].pos + offset, uv, in[i].col};
    });
  });
}

Tessellation tessellate_for(const Painter& painter, const Shape& shape) {
  if (painter.list == nullptr || is_textured(shape) || std::holds_alternative<EmptyShape>(shape)) {
    Tessellation t;
    t.opacity = painter.opacity;
    return t;
  }
  ImDrawList scratch(painter.list->_Data);
  scratch._ResetForNewFrame();
  scratch.Flags = painter.list->Flags;
  return tessellate_in(scratch, shape, painter.opacity);
}

Tessellation tessellate_in(ImDrawList& scratch, const Shape& shape, float opacity) {
  Tessellation t;
  t.opacity = opacity;
  if (is_textured(shape) || std::holds_alternative<EmptyShape>(shape)) return t;
  t.bounds = visual_bounds(shape);
  // Written to a list of its own, then kept piece by piece: a piece is what
  // one reservation wrote, its indices counted from its first vertex.
  const ImDrawListFlags flags = scratch.Flags;
  scratch._ResetForNewFrame();
  scratch.Flags = flags;
  tessellate(scratch, shape, opacity);
  t.vertices.assign(scratch.VtxBuffer.begin(), scratch.VtxBuffer.end());
  for (int c = 0; c < scratch.CmdBuffer.Size; ++c) {
    const ImDrawCmd& cmd = scratch.CmdBuffer[c];
    if (cmd.ElemCount == 0) continue;
    unsigned end = unsigned(scratch.VtxBuffer.Size);
    for (int n = c + 1; n < scratch.CmdBuffer.Size; ++n)
      if (scratch.CmdBuffer[n].VtxOffset != cmd.VtxOffset) {
        end = scratch.CmdBuffer[n].VtxOffset;
        break;
      }
    t.pieces.push_back({end - cmd.VtxOffset, cmd.ElemCount});
    t.indices.insert(t.indices.end(), scratch.IdxBuffer.Data + cmd.IdxOffset,
                     scratch.IdxBuffer.Data + cmd.IdxOffset + cmd.ElemCount);
  }
  return t;
}

namespace {

// At most the vertices and indices tessellate() writes for a shape (paths,
// circles and plain meshes; nothing for others): a fill with its ring and a
// stroke of four vertices across, each point once more for closing and
// sharing a reservation's end.
std::optional<std::pair<std::size_t, std::size_t>> most_written(const Shape& shape) {
  const auto outline = [](std::size_t n) { return std::pair{8 * (n + 2), 32 * (n + 2)}; };
  if (const auto* p = std::get_if<PathShape>(&shape)) return outline(p->points.size());
  if (const auto* c = std::get_if<CircleShape>(&shape)) return outline(std::size_t(circle_segments(c->radius)));
  if (const auto* m = std::get_if<MeshShape>(&shape); m != nullptr && m->texture == nullptr)
    return std::pair{std::max(m->vertices.size(), m->indices.size()), m->indices.size()};
  return std::nullopt;
}

}  // namespace

std::optional<Tessellation> tessellate_reserved(ImDrawList& scratch, const Shape& shape, float opacity) {
  const auto most = most_written(shape);
  // Under 64K vertices no reservation starts a command; a command more would need room too.
  if (!most || most->first >= (1u << 16) || most->first > std::size_t(scratch.VtxBuffer.Capacity) ||
      most->second > std::size_t(scratch.IdxBuffer.Capacity) || scratch.CmdBuffer.Capacity < 1)
    return std::nullopt;
  return tessellate_in(scratch, shape, opacity);
}

void drop_outside(Tessellation& made, const Rect& keep) {
  if (!keep.is_finite()) return;
  // Pieces that do not add up, or point past their vertices, are left whole.
  std::size_t v_all = 0, i_all = 0;
  for (const Tessellation::Piece& piece : made.pieces) {
    if (piece.indices % 3 != 0 || v_all + piece.vertices > made.vertices.size() ||
        i_all + piece.indices > made.indices.size())
      return;
    for (uint32_t k = 0; k < piece.indices; ++k)
      if (made.indices[i_all + k] >= piece.vertices) return;
    v_all += piece.vertices;
    i_all += piece.indices;
  }
  const Rect wider = keep.expand(1.0f);
  constexpr uint32_t DROPPED = UINT32_MAX;
  thread_local std::vector<uint32_t> moved_to;  // each vertex's place in its piece after
  ImDrawIdx* idx = made.indices.data();
  std::size_t v_in = 0, i_in = 0, v_out = 0, i_out = 0;
  for (Tessellation::Piece& piece : made.pieces) {
    const ImDrawVert* vtx = made.vertices.data() + v_in;
    moved_to.assign(piece.vertices, DROPPED);
    const std::size_t first_index = i_out, first_vertex = v_out;
    for (uint32_t k = 0; k < piece.indices; k += 3) {
      const ImDrawIdx a = idx[i_in + k], b = idx[i_in + k + 1], c = idx[i_in + k + 2];
      if (beyond_an_edge(vtx[a].pos, vtx[b].pos, vtx[c].pos, wider)) continue;
      moved_to[a] = moved_to[b] = moved_to[c] = 0;
      idx[i_out] = a;
      idx[i_out + 1] = b;
      idx[i_out + 2] = c;
      i_out += 3;
    }
    for (uint32_t n = 0; n < piece.vertices; ++n) {
      if (moved_to[n] == DROPPED) continue;
      moved_to[n] = uint32_t(v_out - first_vertex);
      made.vertices[v_out++] = vtx[n];
    }
    for (std::size_t k = first_index; k < i_out; ++k) idx[k] = ImDrawIdx(moved_to[idx[k]]);
    v_in += piece.vertices;
    i_in += piece.indices;
    piece.vertices = uint32_t(v_out - first_vertex);
    piece.indices = uint32_t(i_out - first_index);
  }
  made.vertices.resize(v_out);
  made.indices.resize(i_out);
}

void add_made(const Painter& painter, const Tessellation& made, const Shape& shape) {
  const ImDrawList* l = painter.list;
  // Painter::add reserves each piece of a shape on its own, and a list starts
  // a command where a reservation would take it past 64K vertices: the made
  // triangles, reserved at once, give the same commands only short of that.
  const bool same_commands = l != nullptr && (sizeof(ImDrawIdx) > 2 || (l->Flags & ImDrawListFlags_AllowVtxOffset) == 0 ||
                                              std::size_t(l->_VtxCurrentIdx) + made.vertices.size() < (1u << 16));
  if (same_commands && made.opacity == painter.opacity && made.pieces.size() == 1)
    add_tessellation(painter, made);
  else
    painter.add(shape);
}

namespace {

// A textured shape moved by d (texts and textured meshes are kept as shapes).
Shape moved_by(const Shape& shape, ImVec2 d) {
  if (const auto* t = std::get_if<TextShape>(&shape)) {
    TextShape m = *t;
    m.pos = m.pos + d;
    return m;
  }
  if (const auto* mesh = std::get_if<MeshShape>(&shape)) {
    MeshShape m = *mesh;
    for (Vertex& v : m.vertices) v.pos = v.pos + d;
    return m;
  }
  return shape;
}

// The context's kept lists: those used in this frame and in the one before.
// A list is carried over when it is used again, so one unused for a whole
// frame goes with the next swap.
struct KeptStore {
  uint64_t frame = 0;
  std::unordered_map<uint64_t, KeptShapes> now, before;
  KeptShapes spare;  // made but not kept (the store is full)
};
// Far more frames than any screen draws at once.
constexpr std::size_t KEPT_MAX = 4096;

KeptStore& kept_store(Context& ctx) {
  KeptStore& st = temp_get_or_insert_with<KeptStore>(ctx, Id::make("tk::kept_shapes"), [] { return KeptStore{}; });
  if (st.frame != ctx.frame_nr) {
    if (st.frame + 1 == ctx.frame_nr) {
      std::swap(st.now, st.before);
      st.now.clear();
    } else {
      st.now.clear();
      st.before.clear();
    }
    st.frame = ctx.frame_nr;
  }
  return st;
}

}  // namespace

KeptShapes keep_shapes(const Painter& painter, std::span<const Shape> shapes) {
  KeptShapes kept;
  kept.font_generation = painter.ctx != nullptr ? font_generation(*painter.ctx) : 0;
  kept.items.reserve(shapes.size());
  for (const Shape& s : shapes) {
    if (std::holds_alternative<EmptyShape>(s)) continue;
    KeptShapes::Item item;
    if (is_textured(s)) item.textured = s;
    else item.triangles = tessellate_for(painter, s);
    kept.items.push_back(std::move(item));
  }
  return kept;
}

void add_kept_shapes(const Painter& painter, const KeptShapes& kept, ImVec2 offset) {
  for (const KeptShapes::Item& item : kept.items) {
    if (std::holds_alternative<EmptyShape>(item.textured)) add_tessellation_moved(painter, item.triangles, offset);
    else painter.add(moved_by(item.textured, offset));
  }
}

uint64_t key_with_float(uint64_t key, float v) {
  if (v == 0.0f) v = 0.0f;  // -0 and 0 shape alike
  uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return key_with(key, uint64_t(bits));
}

const KeptShapes& kept_shapes(Context& ctx, const Painter& painter, uint64_t key,
                              const std::function<std::vector<Shape>()>& make_at_origin) {
  KeptStore& st = kept_store(ctx);
  const uint64_t k = key_with_float(key, painter.opacity);
  // Texts laid out before the fonts were rebuilt point at fonts that are gone.
  const uint64_t fonts = font_generation(ctx);
  if (const auto it = st.now.find(k); it != st.now.end() && it->second.font_generation == fonts) return it->second;
  if (const auto it = st.before.find(k); it != st.before.end() && it->second.font_generation == fonts)
    return st.now.insert(st.before.extract(it)).position->second;
  const std::vector<Shape> shapes = make_at_origin();
  KeptShapes made = keep_shapes(painter, shapes);
  if (st.now.size() >= KEPT_MAX && !st.now.contains(k)) {
    st.spare = std::move(made);
    return st.spare;
  }
  return st.now.insert_or_assign(k, std::move(made)).first->second;
}

std::size_t kept_shapes_count(Context& ctx) {
  const KeptStore& st = kept_store(ctx);
  return st.now.size() + st.before.size();
}

void Painter::rect_filled(const Rect& r, CornerRadius rounding, Color32 fill) const {
  add(RectShape{r, rounding, fill, {}, 0.0f});
}

void Painter::rect_stroke(const Rect& r, CornerRadius rounding, Stroke stroke) const {
  add(RectShape{r, rounding, TRANSPARENT, stroke, 0.0f});
}

void Painter::circle_filled(ImVec2 c, float radius, Color32 fill) const { add(CircleShape{c, radius, fill, {}}); }

void Painter::circle_stroke(ImVec2 c, float radius, Stroke stroke) const {
  add(CircleShape{c, radius, TRANSPARENT, stroke});
}

void Painter::line_segment(ImVec2 a, ImVec2 b, Stroke stroke) const { add(PathShape{{a, b}, false, TRANSPARENT, stroke}); }

void Painter::dashed_line(std::span<const ImVec2> points, Stroke stroke, const DashPattern& pattern) const {
  if (list == nullptr) return;
  for (const Shape& s : dashed_shapes(points, false, stroke, pattern)) add(s);
}

void Painter::dashed_closed(std::span<const ImVec2> points, Stroke stroke, const DashPattern& pattern) const {
  if (list == nullptr) return;
  for (const Shape& s : dashed_shapes(points, true, stroke, pattern)) add(s);
}

void Painter::dashed_rect(const Rect& r, Stroke stroke, const DashPattern& pattern) const {
  const ImVec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  dashed_closed(corners, stroke, pattern);
}

std::shared_ptr<const Galley> Painter::layout_job(LayoutJob job) const { return layout(*ctx, std::move(job)); }

std::shared_ptr<const Galley> Painter::layout_no_wrap(std::string text, const FontId& font, Color32 color) const {
  return layout(*ctx, LayoutJob::simple(std::move(text), font, color, INF));
}

void Painter::galley(ImVec2 pos, const std::shared_ptr<const Galley>& g, std::optional<Color32> override_color) const {
  if (!g) return;
  probe::text(*this, g->rect.translate(pos), g->job.text);
  add(TextShape{pos, g, override_color});
}

Rect Painter::text(ImVec2 at, Align2 anchor, std::string_view text, const FontId& font, Color32 color) const {
  auto g = layout_no_wrap(std::string(text), font, color);
  const Rect r = anchor.anchor_size(at, g->size());
  galley(r.min, g);
  return r;
}

std::vector<Rect> rects_around(const Rect& outer, const Rect& hole) {
  const Rect h = outer.intersect(hole);
  if (!h.is_positive()) return {outer};
  std::vector<Rect> out;
  auto keep = [&](const Rect& r) {
    if (r.is_positive()) out.push_back(r);
  };
  keep(Rect::from_xyxy(outer.min.x, outer.min.y, outer.max.x, h.min.y));
  keep(Rect::from_xyxy(outer.min.x, h.max.y, outer.max.x, outer.max.y));
  keep(Rect::from_xyxy(outer.min.x, h.min.y, h.min.x, h.max.y));
  keep(Rect::from_xyxy(h.max.x, h.min.y, outer.max.x, h.max.y));
  return out;
}

void paint_around(const Painter& painter, const Rect& hole, const std::function<void(const Painter&)>& paint) {
  if (painter.list == nullptr) {
    paint(painter);
    return;
  }
  ImDrawList& list = *painter.list;
  const std::vector<Rect> pieces = rects_around(painter.clip, hole);
  // The painting's triangles are the indices written from here on, whichever
  // commands ImGui files them under (it may merge into the one before).
  const unsigned first_index = unsigned(list.IdxBuffer.Size);
  paint(painter);
  int keep = list.CmdBuffer.Size;
  while (keep > 0) {
    const ImDrawCmd& c = list.CmdBuffer[keep - 1];
    if (c.UserCallback == nullptr && c.ElemCount > 0 && c.IdxOffset + c.ElemCount <= first_index) break;
    --keep;
  }
  const std::vector<ImDrawCmd> made(list.CmdBuffer.Data + keep, list.CmdBuffer.Data + list.CmdBuffer.Size);
  list.CmdBuffer.resize(keep);
  const unsigned painted_end = unsigned(list.IdxBuffer.Size);
  for (const ImDrawCmd& cmd : made) {
    if (cmd.UserCallback != nullptr) {
      list.CmdBuffer.push_back(cmd);
      continue;
    }
    unsigned begin = cmd.IdxOffset;
    const unsigned end = cmd.IdxOffset + cmd.ElemCount;
    if (end <= begin) continue;
    if (begin < first_index) {
      // What was there before the painting stays as it was.
      ImDrawCmd before = cmd;
      before.ElemCount = first_index - begin;
      list.CmdBuffer.push_back(before);
      begin = first_index;
    }
    const Rect clip = Rect::from_xyxy(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
    for (const Rect& piece : pieces) {
      const Rect r = clip.intersect(piece);
      if (!r.is_positive()) continue;
      // Each piece gets the triangles that reach it: a driver sets up every
      // triangle it is given, seen or not.
      const unsigned at = unsigned(list.IdxBuffer.Size);
      for (unsigned t = begin; t + 2 < end; t += 3) {
        const ImDrawIdx* ix = list.IdxBuffer.Data + t;
        const ImVec2 a = list.VtxBuffer[int(cmd.VtxOffset + ix[0])].pos;
        const ImVec2 b = list.VtxBuffer[int(cmd.VtxOffset + ix[1])].pos;
        const ImVec2 c = list.VtxBuffer[int(cmd.VtxOffset + ix[2])].pos;
        if (std::max({a.x, b.x, c.x}) < r.min.x || std::min({a.x, b.x, c.x}) > r.max.x ||
            std::max({a.y, b.y, c.y}) < r.min.y || std::min({a.y, b.y, c.y}) > r.max.y)
          continue;
        // push_back may move the buffer: read the indices first.
        const ImDrawIdx i0 = ix[0], i1 = ix[1], i2 = ix[2];
        list.IdxBuffer.push_back(i0);
        list.IdxBuffer.push_back(i1);
        list.IdxBuffer.push_back(i2);
      }
      if (unsigned(list.IdxBuffer.Size) == at) continue;
      ImDrawCmd c = cmd;
      c.IdxOffset = at;
      c.ElemCount = unsigned(list.IdxBuffer.Size) - at;
      c.ClipRect = ImVec4(r.min.x, r.min.y, r.max.x, r.max.y);
      list.CmdBuffer.push_back(c);
    }
  }
  // The painting's own indices make way for the pieces' copies.
  const unsigned gap = painted_end - first_index;
  if (gap > 0) {
    std::memmove(list.IdxBuffer.Data + first_index, list.IdxBuffer.Data + painted_end,
                 std::size_t(unsigned(list.IdxBuffer.Size) - painted_end) * sizeof(ImDrawIdx));
    list.IdxBuffer.resize(list.IdxBuffer.Size - int(gap));
    for (int i = keep; i < list.CmdBuffer.Size; ++i) {
      ImDrawCmd& c = list.CmdBuffer[i];
      if (c.IdxOffset >= painted_end) c.IdxOffset -= gap;
      else if (c.IdxOffset > first_index) c.IdxOffset = first_index;
    }
  }
  // The write pointer follows; a fresh command for what comes next, so it
  // does not run on into the last piece.
  list._IdxWritePtr = list.IdxBuffer.Data + list.IdxBuffer.Size;
  list.AddDrawCmd();
}

}  // namespace ui::tk
