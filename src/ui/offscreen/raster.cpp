#include "ui/offscreen/raster.hpp"

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <variant>

#include "engine/num.hpp"

namespace ui::app_icon {

namespace {

// Smaller triangles than this (twice their area, in square pixels) have no
// stable orientation; f32 epsilon.
constexpr float MIN_AREA = 1.1920929e-7f;

[[noreturn]] void raster_fault(const char* message) {
  std::fprintf(stderr, "fatal: %s\n", message);
  std::abort();
}

// A float to a pixel index: whole part, negatives and NaN give 0.
uint32_t to_index(float x) { return engine::num::trunc_to<uint32_t>(static_cast<double>(x)); }

// One edge U -> V of the triangle, set up for E(U->V, p) at pixel centres.
// E = (V.x - U.x) * (p.y - U.y) - (p.x - U.x) * (V.y - U.y); the first
// product depends only on the row and is hoisted, which does not change the
// value computed.
struct Edge {
  float ux, uy, dx, dy;
  bool top_left;  // owns centres lying exactly on it

  Edge(ImVec2 u, ImVec2 v) : ux(u.x), uy(u.y), dx(v.x - u.x), dy(v.y - u.y) {
    top_left = dy < 0.0f || (dy == 0.0f && dx > 0.0f);
  }
  float row(float py) const { return dx * (py - uy); }
  float at(float row_term, float px) const { return row_term - (px - ux) * dy; }
  bool accepts(float e) const { return e > 0.0f || (e == 0.0f && top_left); }
  bool accepts_at(float row_term, uint32_t x) const { return accepts(at(row_term, static_cast<float>(x) + 0.5f)); }

  // Narrows [begin, end) to the centres of the row this edge accepts. Along a
  // row E is monotone in x (each rounded step is), so the accepted centres
  // form a prefix (dy > 0) or a suffix (dy < 0) of the row, found by binary
  // search with the same test the pixel loop uses: the span never loses a
  // centre the per-pixel test would take.
  void narrow(float row_term, uint32_t& begin, uint32_t& end) const {
    if (begin >= end) return;
    if (dy < 0.0f) {
      uint32_t lo = begin, hi = end;  // first accepted centre
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (accepts_at(row_term, mid)) hi = mid; else lo = mid + 1;
      }
      begin = lo;
    } else if (dy > 0.0f) {
      uint32_t lo = begin, hi = end;  // first rejected centre
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (accepts_at(row_term, mid)) lo = mid + 1; else hi = mid;
      }
      end = lo;
    }
  }
};

void check_count(size_t have, uint32_t width, uint32_t height, const char* what) {
  if (have != size_t{width} * size_t{height}) raster_fault(what);
}

std::vector<Px> convert(const ColorImage& img) {
  check_count(img.pixels.size(), img.width, img.height,
                              "colour image pixel count must be width*height");
  std::vector<Px> out(img.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const auto& p = img.pixels[i];
    out[i] = to_px(p[0], p[1], p[2], p[3]);
  }
  return out;
}

std::vector<Px> convert(const FontImage& img) {
  check_count(img.coverage.size(), img.width, img.height,
                              "font image coverage count must be width*height");
  // Atlases come from 8-bit coverage, so nearly every value is k / 255: look
  // those up instead of taking a power per texel (a 4-megatexel atlas).
  static const std::array<float, 256> BYTE_ALPHA = [] {
    std::array<float, 256> t{};
    for (size_t k = 0; k < t.size(); ++k)
      t[k] = static_cast<float>(coverage_alpha(static_cast<float>(k) / 255.0f)) / 255.0f;
    return t;
  }();
  std::vector<Px> out(img.coverage.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const float c = img.coverage[i];
    const float scaled = c * 255.0f;
    float a;
    if (scaled >= 0.0f && scaled <= 255.0f && scaled == std::floor(scaled) &&
        static_cast<float>(static_cast<int>(scaled)) / 255.0f == c)
      a = BYTE_ALPHA[static_cast<size_t>(scaled)];
    else
      a = static_cast<float>(coverage_alpha(c)) / 255.0f;
    out[i] = {a, a, a, a};
  }
  return out;
}

// Bilinear sample with the edge texels clamped: u = 0 and u = 1 read the
// first and last column, never past them.
Px sample(const Texture& t, float u, float v) {
  const float tw = static_cast<float>(t.width);
  const float th = static_cast<float>(t.height);
  float sx = tw * u - 0.5f;
  float sy = th * v - 0.5f;
  if (!(sx >= 0.0f)) sx = 0.0f;  // negative, or NaN from a broken uv
  if (!(sy >= 0.0f)) sy = 0.0f;
  const float fx = std::min(sx, tw - 1.0f);
  const float fy = std::min(sy, th - 1.0f);
  const uint32_t x0 = std::min(to_index(std::floor(fx)), t.width - 1);
  const uint32_t y0 = std::min(to_index(std::floor(fy)), t.height - 1);
  const uint32_t x1 = std::min(x0 + 1, t.width - 1);
  const uint32_t y1 = std::min(y0 + 1, t.height - 1);
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  const Px& t00 = t.pixels[size_t{y0} * t.width + x0];
  const Px& t10 = t.pixels[size_t{y0} * t.width + x1];
  const Px& t01 = t.pixels[size_t{y1} * t.width + x0];
  const Px& t11 = t.pixels[size_t{y1} * t.width + x1];
  Px out;
  for (int i = 0; i < 4; ++i) {
    const float top = t00[i] + (t10[i] - t00[i]) * tx;
    const float bottom = t01[i] + (t11[i] - t01[i]) * tx;
    out[i] = top + (bottom - top) * ty;
  }
  return out;
}

}  // namespace

Px to_px(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

Px to_px(ImU32 packed) {
  return to_px(static_cast<uint8_t>(packed >> IM_COL32_R_SHIFT), static_cast<uint8_t>(packed >> IM_COL32_G_SHIFT),
               static_cast<uint8_t>(packed >> IM_COL32_B_SHIFT), static_cast<uint8_t>(packed >> IM_COL32_A_SHIFT));
}


void Texture::apply(const ImageDelta& delta) {
  uint32_t img_w = 0;
  uint32_t img_h = 0;
  std::vector<Px> converted = std::visit(
      [&](const auto& img) {
        img_w = img.width;
        img_h = img.height;
        return convert(img);
      },
      delta.image);

  if (!delta.pos) {
    pixels = std::move(converted);
    width = img_w;
    height = img_h;
    return;
  }

  // A patch. Pixels beyond the texture's right or bottom edge are dropped
  // rather than wrapped into the next row.
  const uint64_t x = (*delta.pos)[0];
  const uint64_t y = (*delta.pos)[1];
  for (uint64_t r = 0; r < img_h; ++r) {
    const uint64_t ty = y + r;
    if (ty >= height) break;
    for (uint64_t c = 0; c < img_w; ++c) {
      const uint64_t tx = x + c;
      if (tx >= width) break;
      const uint64_t index = ty * width + tx;
      if (index < pixels.size()) pixels[index] = converted[r * img_w + c];
    }
  }
}

Canvas Canvas::make(uint32_t width, uint32_t height) {
  Canvas c;
  c.width = width;
  c.height = height;
  c.pixels.assign(size_t{width} * size_t{height}, Px{0.0f, 0.0f, 0.0f, 0.0f});
  return c;
}

void Canvas::fill(const ClipRect& clip, const ImDrawVert& v0, const ImDrawVert& v1, const ImDrawVert& v2,
                  const Texture* texture) {
  // Orientation: name the other two corners so that the area is positive.
  const ImDrawVert& a = v0;
  float area = (v2.pos.y - a.pos.y) * (v1.pos.x - a.pos.x) - (v2.pos.x - a.pos.x) * (v1.pos.y - a.pos.y);
  const ImDrawVert* pp = &v1;
  const ImDrawVert* qq = &v2;
  if (area < 0.0f) {
    pp = &v2;
    qq = &v1;
    area = -area;
  }
  // A NaN or infinite corner gives no pixels, only poisoned ones.
  if (!std::isfinite(area) || area <= MIN_AREA) return;
  const ImDrawVert& p = *pp;
  const ImDrawVert& q = *qq;

  // Pixel box: the triangle's bounds cut to the clip rectangle and the canvas.
  const float lo_x = std::min({a.pos.x, p.pos.x, q.pos.x});
  const float hi_x = std::max({a.pos.x, p.pos.x, q.pos.x});
  const float lo_y = std::min({a.pos.y, p.pos.y, q.pos.y});
  const float hi_y = std::max({a.pos.y, p.pos.y, q.pos.y});
  // fmax/fmin skip a NaN clip side instead of spreading it.
  const uint32_t x_begin = to_index(std::floor(std::fmax(0.0f, std::fmax(clip.min_x, lo_x))));
  const uint32_t x_end = to_index(std::ceil(std::fmin(static_cast<float>(width), std::fmin(clip.max_x, hi_x))));
  const uint32_t y_begin = to_index(std::floor(std::fmax(0.0f, std::fmax(clip.min_y, lo_y))));
  const uint32_t y_end = to_index(std::ceil(std::fmin(static_cast<float>(height), std::fmin(clip.max_y, hi_y))));
  if (x_begin >= x_end || y_begin >= y_end) return;

  const bool textured = texture != nullptr && texture->width != 0 && texture->height != 0;
  if (textured && texture->pixels.size() < size_t{texture->width} * size_t{texture->height})
    raster_fault("texture pixel count must be width*height");

  const Edge edge_a(p.pos, q.pos);  // weight of A
  const Edge edge_p(q.pos, a.pos);  // weight of P
  const Edge edge_q(a.pos, p.pos);  // weight of Q
  const Px col_a = to_px(a.col);
  const Px col_p = to_px(p.col);
  const Px col_q = to_px(q.col);

  for (uint32_t y = y_begin; y < y_end; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    const float row_a = edge_a.row(py);
    const float row_p = edge_p.row(py);
    const float row_q = edge_q.row(py);
    uint32_t span_begin = x_begin;
    uint32_t span_end = x_end;
    edge_a.narrow(row_a, span_begin, span_end);
    edge_p.narrow(row_p, span_begin, span_end);
    edge_q.narrow(row_q, span_begin, span_end);
    Px* line = pixels.data() + size_t{y} * width;
    for (uint32_t x = span_begin; x < span_end; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      const float e_a = edge_a.at(row_a, px);
      if (!edge_a.accepts(e_a)) continue;
      const float e_p = edge_p.at(row_p, px);
      if (!edge_p.accepts(e_p)) continue;
      const float e_q = edge_q.at(row_q, px);
      if (!edge_q.accepts(e_q)) continue;

      const float w_a = e_a / area;
      const float w_p = e_p / area;
      const float w_q = e_q / area;
      Px src;
      for (int i = 0; i < 4; ++i) src[i] = w_a * col_a[i] + w_p * col_p[i] + w_q * col_q[i];
      if (textured) {
        const float u = w_a * a.uv.x + w_p * p.uv.x + w_q * q.uv.x;
        const float v = w_a * a.uv.y + w_p * p.uv.y + w_q * q.uv.y;
        const Px texel = sample(*texture, u, v);
        for (int i = 0; i < 4; ++i) src[i] *= texel[i];
      }
      Px& dst = line[x];
      const float keep = 1.0f - src[3];
      for (int i = 0; i < 4; ++i) dst[i] = src[i] + dst[i] * keep;
    }
  }
}

std::vector<uint8_t> Canvas::to_rgba8() const {
  std::vector<uint8_t> out;
  out.reserve(pixels.size() * 4);
  for (const Px& px : pixels) {
    const float a = px[3];
    for (int i = 0; i < 3; ++i) {
      // Un-premultiply; a pixel with no alpha has no colour to show.
      const float c = a > 0.0f ? std::clamp(px[i] / a, 0.0f, 1.0f) * 255.0f : 0.0f;
      out.push_back(engine::num::round_u8(static_cast<double>(c)));
    }
    out.push_back(engine::num::round_u8(static_cast<double>(std::clamp(a, 0.0f, 1.0f) * 255.0f)));
  }
  return out;
}

void apply_updates(TextureMap& textures, std::span<const TextureUpdate> updates) {
  for (const TextureUpdate& u : updates) textures[u.id].apply(u.delta);
}

namespace {

void draw_list(Canvas& canvas, const ImDrawList& list, ImVec2 origin, ImVec2 scale, const TextureMap& textures) {
  const bool identity = origin.x == 0.0f && origin.y == 0.0f && scale.x == 1.0f && scale.y == 1.0f;
  const size_t vtx_count = static_cast<size_t>(list.VtxBuffer.Size);
  const size_t idx_count = static_cast<size_t>(list.IdxBuffer.Size);
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback != nullptr) continue;
    if (size_t{cmd.IdxOffset} + cmd.ElemCount > idx_count) raster_fault("draw command reads past the index list");
    const auto found = textures.find(cmd.GetTexID());
    const Texture* texture = found == textures.end() ? nullptr : &found->second;
    const ClipRect clip{(cmd.ClipRect.x - origin.x) * scale.x, (cmd.ClipRect.y - origin.y) * scale.y,
                        (cmd.ClipRect.z - origin.x) * scale.x, (cmd.ClipRect.w - origin.y) * scale.y};
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    for (size_t t = 0; t + 3 <= cmd.ElemCount; t += 3) {
      ImDrawVert v[3];
      for (int k = 0; k < 3; ++k) {
        const size_t vi = size_t{cmd.VtxOffset} + idx[t + k];
        if (vi >= vtx_count) raster_fault("mesh index past the vertex list");
        v[k] = list.VtxBuffer.Data[vi];
        if (!identity) {
          v[k].pos.x = (v[k].pos.x - origin.x) * scale.x;
          v[k].pos.y = (v[k].pos.y - origin.y) * scale.y;
        }
      }
      canvas.fill(clip, v[0], v[1], v[2], texture);
    }
  }
}

}  // namespace

void draw(Canvas& canvas, const ImDrawData& frame, const TextureMap& textures) {
  for (int l = 0; l < frame.CmdListsCount; ++l)
    draw_list(canvas, *frame.CmdLists[l], frame.DisplayPos, frame.FramebufferScale, textures);
}

void draw_passes(TextureMap& textures, std::span<const tk::OffscreenPass> passes, std::span<const ImTextureID> released) {
  for (ImTextureID id : released) textures.erase(id);
  for (const tk::OffscreenPass& p : passes) {
    if (p.list == nullptr || p.width <= 0 || p.height <= 0) continue;
    Canvas c = Canvas::make(uint32_t(p.width), uint32_t(p.height));
    draw_list(c, *p.list, ImVec2(float(p.x) / p.scale.x, float(p.y) / p.scale.y), p.scale, textures);
    Texture& t = textures[p.texture];
    t.width = c.width;
    t.height = c.height;
    t.pixels = std::move(c.pixels);
  }
}

std::vector<uint8_t> rasterize_frame(uint32_t width, uint32_t height, const ImDrawData& frame,
                                     const TextureMap& textures) {
  Canvas canvas = Canvas::make(width, height);
  draw(canvas, frame, textures);
  return canvas.to_rgba8();
}

}  // namespace ui::app_icon
