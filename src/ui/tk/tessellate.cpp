#include "ui/tk/tessellate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ui/tk/text.hpp"

namespace ui::tk {
namespace {

constexpr float MITER_LIMIT = 4.0f;  // longest miter, in multiples of the offset

ImVec2 white_uv(const ImDrawList& list) { return list._Data->TexUvWhitePixel; }

// Consecutive repeated points (and a closing point equal to the first) make
// zero-length edges without a normal; they are dropped.
void dedupe(std::span<const ImVec2> in, bool closed, std::vector<ImVec2>& out) {
  out.clear();
  out.reserve(in.size());
  for (const ImVec2& p : in) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (out.empty() || !same_point(out.back(), p)) out.push_back(p);
  }
  if (closed) {
    while (out.size() > 1 && same_point(out.back(), out.front())) out.pop_back();
  }
}

ImVec2 edge_normal(ImVec2 a, ImVec2 b) {
  const ImVec2 d = b - a;
  const float len = length(d);
  return len > 0.0f ? ImVec2(d.y / len, -d.x / len) : ImVec2(0, 0);
}

// Miter normals: offsetting a point by its normal times d moves both adjacent
// edges by d. With clockwise-on-screen points they point outward.
void miter_normals(std::span<const ImVec2> p, bool closed, std::vector<ImVec2>& out) {
  const std::size_t n = p.size();
  out.assign(n, ImVec2(0, 0));
  if (n < 2) return;
  const std::size_t edges = closed ? n : n - 1;
  thread_local std::vector<ImVec2> en;  // kept between calls: no allocation per shape
  en.resize(edges);
  for (std::size_t i = 0; i < edges; ++i) en[i] = edge_normal(p[i], p[(i + 1) % n]);
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && i == 0) {
      out[i] = en[0];
      continue;
    }
    if (!closed && i == n - 1) {
      out[i] = en[edges - 1];
      continue;
    }
    const ImVec2 n0 = en[(i + edges - 1) % edges];
    const ImVec2 n1 = en[i % edges];
    ImVec2 m = (n0 + n1) * 0.5f;
    const float l2 = length_sq(m);
    if (l2 < 1e-6f) {
      out[i] = n1;  // the path turns back on itself
      continue;
    }
    m = m / l2;
    const float l = length(m);
    if (l > MITER_LIMIT) m = m * (MITER_LIMIT / l);
    out[i] = m;
  }
}

float signed_area(std::span<const ImVec2> p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const ImVec2& u = p[i];
    const ImVec2& v = p[(i + 1) % p.size()];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return float(a * 0.5);
}

// Writes one reservation's indices relative to its first vertex.
struct Writer {
  ImDrawList& list;
  ImDrawIdx base = 0;
  ImVec2 uv;

  Writer(ImDrawList& l, int idx_count, int vtx_count) : list(l), uv(white_uv(l)) {
    list.PrimReserve(idx_count, vtx_count);
    base = ImDrawIdx(list._VtxCurrentIdx);
  }
  void vtx(ImVec2 pos, Color32 c) { list.PrimWriteVtx(pos, uv, c.to_im()); }
  void vtx_uv(ImVec2 pos, ImVec2 tex, Color32 c) { list.PrimWriteVtx(pos, tex, c.to_im()); }
  void tri(unsigned a, unsigned b, unsigned c) {
    list.PrimWriteIdx(ImDrawIdx(base + a));
    list.PrimWriteIdx(ImDrawIdx(base + b));
    list.PrimWriteIdx(ImDrawIdx(base + c));
  }
};

// A rounded rectangle's outline with exact normals: radial on the arcs, the
// diagonal miter at a sharp corner. `sample_extra` is added to each radius
// when choosing how finely to sample the corners (soft rectangles offset the
// outline outward by that much).
void rounded_outline(Rect r, CornerRadius cr, float sample_extra, std::vector<ImVec2>& pts,
                     std::vector<ImVec2>& nrm) {
  pts.clear();
  nrm.clear();
  const float lim = std::max(0.0f, std::min(r.width(), r.height()) * 0.5f);
  auto fix = [&](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, lim); };
  struct Corner {
    float rad;
    ImVec2 at;     // the sharp corner
    ImVec2 sign;   // toward the outside
    float a0;      // first angle, degrees
  };
  const Corner corners[4] = {
      {fix(cr.nw), r.min, {-1, -1}, 180.0f},
      {fix(cr.ne), {r.max.x, r.min.y}, {1, -1}, 270.0f},
      {fix(cr.se), r.max, {1, 1}, 0.0f},
      {fix(cr.sw), {r.min.x, r.max.y}, {-1, 1}, 90.0f},
  };
  for (const Corner& c : corners) {
    const float reach = c.rad + sample_extra;
    if (reach < 0.5f) {
      pts.push_back(c.at);
      nrm.push_back(c.sign);
      continue;
    }
    const ImVec2 centre(c.at.x - c.sign.x * c.rad, c.at.y - c.sign.y * c.rad);
    const int k = std::max(2, (circle_segments(reach) + 3) / 4);
    for (int i = 0; i <= k; ++i) {
      const float a = (c.a0 + 90.0f * float(i) / float(k)) * std::numbers::pi_v<float> / 180.0f;
      const ImVec2 n(std::cos(a), std::sin(a));
      pts.push_back(centre + n * c.rad);
      nrm.push_back(n);
    }
  }
}

// Core polygon (inner, coloured) joined to an outer ring (transparent).
void fill_with_ring(ImDrawList& list, std::span<const ImVec2> inner, std::span<const ImVec2> outer, Color32 fill) {
  const int n = int(inner.size());
  if (n < 3) return;
  Writer w(list, 3 * (n - 2) + 6 * n, 2 * n);
  for (int i = 0; i < n; ++i) {
    w.vtx(inner[i], fill);
    w.vtx(outer[i], TRANSPARENT);
  }
  for (int i = 1; i + 1 < n; ++i) w.tri(0, 2 * i, 2 * (i + 1));
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    w.tri(2 * i, 2 * j, 2 * j + 1);
    w.tri(2 * i, 2 * j + 1, 2 * i + 1);
  }
}

// The unit circle's points for n segments (8 to 512), worked out once per n.
const std::vector<ImVec2>& unit_circle(int n) {
  thread_local std::vector<std::vector<ImVec2>> table(513);
  std::vector<ImVec2>& u = table[std::size_t(n)];
  if (u.empty()) {
    u.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(n);
      u[std::size_t(i)] = ImVec2(std::cos(a), std::sin(a));
    }
  }
  return u;
}

void add_circle(ImDrawList& list, const CircleShape& c, float opacity) {
  if (!(c.radius > 0.0f) || !std::isfinite(c.radius)) return;
  const int n = circle_segments(c.radius);
  const std::vector<ImVec2>& unit = unit_circle(n);
  thread_local std::vector<ImVec2> pts;
  pts.resize(std::size_t(n));
  for (std::size_t i = 0; i < std::size_t(n); ++i) pts[i] = c.center + unit[i] * c.radius;
  if (!c.fill.is_transparent()) fill_convex(list, pts, scale(c.fill, opacity));
  if (!c.stroke.is_empty()) stroke_path(list, pts, true, {c.stroke.width, scale(c.stroke.color, opacity)});
}

void add_rect(ImDrawList& list, const RectShape& r, float opacity) {
  if (!r.rect.is_finite()) return;
  if (!r.fill.is_transparent() && r.rect.is_positive()) fill_rect(list, r.rect, r.rounding, scale(r.fill, opacity), r.blur);
  if (!r.stroke.is_empty()) {
    const std::vector<ImVec2> pts = rounded_rect_points(r.rect, r.rounding);
    stroke_path(list, pts, true, {r.stroke.width, scale(r.stroke.color, opacity)});
  }
}

void add_path(ImDrawList& list, const PathShape& p, float opacity) {
  if (p.closed && !p.fill.is_transparent()) fill_convex(list, p.points, scale(p.fill, opacity));
  if (!p.stroke.is_empty()) stroke_path(list, p.points, p.closed, {p.stroke.width, scale(p.stroke.color, opacity)});
}

}  // namespace

std::vector<ImVec2> rounded_rect_points(Rect r, CornerRadius rounding) {
  std::vector<ImVec2> pts, nrm;
  rounded_outline(r, rounding, 0.0f, pts, nrm);
  return pts;
}

int circle_segments(float radius) {
  if (!(radius > 0.5f)) return 8;
  const float err = 0.25f;
  const float a = std::acos(std::max(-1.0f, 1.0f - err / radius));
  const int n = int(std::ceil(std::numbers::pi_v<float> / a));
  return std::clamp(n, 8, 512);
}

void fill_convex(ImDrawList& list, std::span<const ImVec2> points, Color32 fill, float feather) {
  if (fill.is_transparent()) return;
  thread_local std::vector<ImVec2> p, q, nrm, inner, outer;  // kept between calls
  dedupe(points, true, p);
  if (p.size() < 3) return;
  // Keep a huge polygon inside one reservation; dropping points keeps it convex.
  const std::size_t max_pts = MAX_VERTICES / 2;
  if (p.size() > max_pts) {
    const std::size_t stride = (p.size() + max_pts - 1) / max_pts;
    q.clear();
    for (std::size_t i = 0; i < p.size(); i += stride) q.push_back(p[i]);
    p.swap(q);
    if (p.size() < 3) return;
  }
  const int n = int(p.size());
  if (feather <= 0.0f) {
    Writer w(list, 3 * (n - 2), n);
    for (const ImVec2& v : p) w.vtx(v, fill);
    for (int i = 1; i + 1 < n; ++i) w.tri(0, i, i + 1);
    return;
  }
  miter_normals(p, true, nrm);
  const float dir = signed_area(p) < 0.0f ? -1.0f : 1.0f;
  const float h = feather * 0.5f * dir;
  inner.resize(std::size_t(n));
  outer.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    inner[i] = p[i] - nrm[i] * h;
    outer[i] = p[i] + nrm[i] * h;
  }
  fill_with_ring(list, inner, outer, fill);
}

void stroke_path(ImDrawList& list, std::span<const ImVec2> points, bool closed, Stroke stroke, float feather) {
  if (stroke.is_empty() || !std::isfinite(stroke.width)) return;
  thread_local std::vector<ImVec2> p, nrm;  // kept between calls: no allocation per shape
  thread_local std::vector<int> seq;
  dedupe(points, closed, p);
  if (p.size() < 2) return;
  if (p.size() < 3) closed = false;
  miter_normals(p, closed, nrm);
  const int n = int(p.size());
  const float w = stroke.width;

  // Vertices across the line at each point, outermost first, and their colours.
  int across = 2;
  float off[4] = {0, 0, 0, 0};
  Color32 col[4];
  if (feather <= 0.0f) {
    across = 2;
    off[0] = w * 0.5f;
    off[1] = -w * 0.5f;
    col[0] = col[1] = stroke.color;
  } else if (w <= feather) {
    // A hairline: full fringe on both sides, colour weakened by its width.
    across = 3;
    off[0] = feather;
    off[1] = 0;
    off[2] = -feather;
    col[0] = col[2] = TRANSPARENT;
    col[1] = scale(stroke.color, w / feather);
  } else {
    across = 4;
    off[0] = w * 0.5f + feather * 0.5f;
    off[1] = w * 0.5f - feather * 0.5f;
    off[2] = -off[1];
    off[3] = -off[0];
    col[0] = col[3] = TRANSPARENT;
    col[1] = col[2] = stroke.color;
  }

  // The sequence of point indices, the closing point repeated for closed paths,
  // cut into pieces that each fit one reservation (pieces share their ends).
  seq.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) seq[std::size_t(i)] = i;
  if (closed) seq.push_back(0);
  const int max_pts = MAX_VERTICES / across;
  for (std::size_t start = 0; start + 1 < seq.size();) {
    const std::size_t count = std::min<std::size_t>(seq.size() - start, std::size_t(max_pts));
    const int segs = int(count) - 1;
    const int quads = across - 1;
    Writer wr(list, segs * quads * 6, int(count) * across);
    for (std::size_t k = 0; k < count; ++k) {
      const int i = seq[start + k];
      for (int a = 0; a < across; ++a) wr.vtx(p[i] + nrm[i] * off[a], col[a]);
    }
    for (int s = 0; s < segs; ++s) {
      const unsigned i0 = unsigned(s * across), i1 = unsigned((s + 1) * across);
      for (int q = 0; q < quads; ++q) {
        wr.tri(i0 + q, i1 + q, i1 + q + 1);
        wr.tri(i0 + q, i1 + q + 1, i0 + q + 1);
      }
    }
    start += count - 1;
  }
}

void fill_rect(ImDrawList& list, Rect rect, CornerRadius rounding, Color32 fill, float blur) {
  if (fill.is_transparent() || !rect.is_positive() || !rect.is_finite()) return;
  std::vector<ImVec2> pts, nrm;
  if (std::isfinite(blur) && blur > FEATHER) {
    // Soft rectangle: the fade is centred on the edge, from blur / 2 inside to
    // blur / 2 outside, so a shadow's half-tone line is the rectangle itself.
    // A blur wider than the rectangle's smaller side is held to that side.
    const float b = std::min({blur, rect.width(), rect.height()});
    const Rect core = rect.shrink(b * 0.5f);
    rounded_outline(core, rounding, b, pts, nrm);
    std::vector<ImVec2> outer(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) outer[i] = pts[i] + nrm[i] * b;
    fill_with_ring(list, pts, outer, fill);
    return;
  }
  rounded_outline(rect, rounding, 0.0f, pts, nrm);
  const float h = FEATHER * 0.5f;
  std::vector<ImVec2> inner(pts.size()), outer(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    inner[i] = pts[i] - nrm[i] * h;
    outer[i] = pts[i] + nrm[i] * h;
  }
  fill_with_ring(list, inner, outer, fill);
}

void add_mesh(ImDrawList& list, const MeshShape& mesh, float opacity) {
  const std::size_t nv = mesh.vertices.size();
  if (mesh.indices.size() < 3 || nv == 0) return;
  const bool textured = mesh.texture != nullptr;
  if (textured) list.PushTextureID(mesh.texture);
  const ImVec2 wuv = white_uv(list);
  auto colour = [&](const Vertex& v) { return opacity == 1.0f ? v.color : scale(v.color, opacity); };
  const std::size_t tri_count = mesh.indices.size() / 3;
  // Triangles naming a vertex that does not exist are dropped, and so are
  // those whose three corners are transparent black: they add nothing, and
  // a GL driver would still fill them (a vignette's clear middle is most of
  // the screen).
  thread_local std::vector<uint8_t> clear;  // kept between calls
  clear.resize(nv);
  for (std::size_t i = 0; i < nv; ++i) clear[i] = colour(mesh.vertices[i]) == TRANSPARENT;
  auto drawn = [&](const uint32_t* ix) {
    return ix[0] < nv && ix[1] < nv && ix[2] < nv && !(clear[ix[0]] && clear[ix[1]] && clear[ix[2]]);
  };
  if (nv <= std::size_t(MAX_VERTICES)) {
    std::size_t valid = 0;
    for (std::size_t t = 0; t < tri_count; ++t)
      if (drawn(&mesh.indices[3 * t])) ++valid;
    if (valid > 0) {
      list.PrimReserve(int(valid * 3), int(nv));
      const ImDrawIdx base = ImDrawIdx(list._VtxCurrentIdx);
      for (const Vertex& v : mesh.vertices) list.PrimWriteVtx(v.pos, textured ? v.uv : wuv, colour(v).to_im());
      for (std::size_t t = 0; t < tri_count; ++t) {
        const uint32_t* ix = &mesh.indices[3 * t];
        if (!drawn(ix)) continue;
        for (int k = 0; k < 3; ++k) list.PrimWriteIdx(ImDrawIdx(base + ix[k]));
      }
    }
  } else {
    // Too many vertices for 16-bit indices: copy the triangles piece by piece,
    // each piece with its own copies of the vertices it uses.
    std::vector<int32_t> remap(nv, -1);
    std::vector<uint32_t> used;
    std::vector<uint32_t> idx;
    auto flush = [&]() {
      if (idx.empty()) return;
      list.PrimReserve(int(idx.size()), int(used.size()));
      const ImDrawIdx base = ImDrawIdx(list._VtxCurrentIdx);
      for (uint32_t u : used) {
        const Vertex& v = mesh.vertices[u];
        list.PrimWriteVtx(v.pos, textured ? v.uv : wuv, colour(v).to_im());
      }
      for (uint32_t i : idx) list.PrimWriteIdx(ImDrawIdx(base + i));
      for (uint32_t u : used) remap[u] = -1;
      used.clear();
      idx.clear();
    };
    for (std::size_t t = 0; t < tri_count; ++t) {
      const uint32_t* ix = &mesh.indices[3 * t];
      if (!drawn(ix)) continue;
      if (used.size() + 3 > std::size_t(MAX_VERTICES)) flush();
      for (int k = 0; k < 3; ++k) {
        if (remap[ix[k]] < 0) {
          remap[ix[k]] = int32_t(used.size());
          used.push_back(ix[k]);
        }
        idx.push_back(uint32_t(remap[ix[k]]));
      }
    }
    flush();
  }
  if (textured) list.PopTextureID();
}

void add_galley(ImDrawList& list, ImVec2 pos, const Galley& galley, const std::optional<Color32>& override_color,
                float opacity) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  // Count visible glyphs first so each reservation is exact.
  struct Quad {
    ImVec2 a, b, uva, uvb;
    Color32 col;
  };
  thread_local std::vector<Quad> quads;  // kept between calls
  quads.clear();
  quads.reserve(galley.glyph_count());
  for (const Row& row : galley.rows) {
    for (const PlacedGlyph& g : row.glyphs) {
      if (g.font == nullptr) continue;
      const ImFontGlyph* fg = g.font->FindGlyph(g.chr <= 0xFFFF ? ImWchar(g.chr) : ImWchar(0xFFFD));
      if (fg == nullptr || !fg->Visible) continue;
      Color32 c = override_color ? *override_color : galley.job.sections[g.section].format.color;
      if (opacity != 1.0f) c = scale(c, opacity);
      if (c.is_transparent()) continue;
      ImVec2 origin = pos + g.pos;
      // Glyphs drawn at their baked size land on whole pixels, which keeps them sharp.
      if (g.scale == 1.0f) origin = ImVec2(std::round(origin.x), std::round(origin.y));
      quads.push_back({origin + ImVec2(fg->X0, fg->Y0) * g.scale, origin + ImVec2(fg->X1, fg->Y1) * g.scale,
                       ImVec2(fg->U0, fg->V0), ImVec2(fg->U1, fg->V1), c});
    }
  }
  const std::size_t per = MAX_VERTICES / 4;
  for (std::size_t start = 0; start < quads.size(); start += per) {
    const std::size_t count = std::min(per, quads.size() - start);
    list.PrimReserve(int(count * 6), int(count * 4));
    for (std::size_t k = 0; k < count; ++k) {
      const Quad& q = quads[start + k];
      list.PrimRectUV(q.a, q.b, q.uva, q.uvb, q.col.to_im());
    }
  }
}

void tessellate(ImDrawList& list, const Shape& shape, float opacity) {
  if (!(opacity > 0.0f)) return;
  opacity = std::min(opacity, 1.0f);
  if (const auto* p = std::get_if<PathShape>(&shape)) {
    add_path(list, *p, opacity);
  } else if (const auto* c = std::get_if<CircleShape>(&shape)) {
    add_circle(list, *c, opacity);
  } else if (const auto* r = std::get_if<RectShape>(&shape)) {
    add_rect(list, *r, opacity);
  } else if (const auto* m = std::get_if<MeshShape>(&shape)) {
    add_mesh(list, *m, opacity);
  } else if (const auto* t = std::get_if<TextShape>(&shape)) {
    if (t->galley) add_galley(list, t->pos, *t->galley, t->override_color, opacity);
  }
}

}  // namespace ui::tk
