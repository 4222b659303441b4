// Text as ink coverage for the livery: laid out by the toolkit in the bold
// face, copied glyph by glyph out of its font atlas and cropped to the ink.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/num.hpp"
#include "engine/text.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/kit/theme.hpp"

namespace ui::air3d {

namespace {

// Ink below this is antialiasing fringe; the mask's edges are cut there.
constexpr float INK = 0.2f;

struct Quad {
  float x = 0.0f, y = 0.0f;  // top-left in points
  float w = 0.0f, h = 0.0f;  // size in points
  int tx0 = 0, ty0 = 0;      // atlas rectangle in texels, end exclusive
  int tx1 = 0, ty1 = 0;
};

bool blank_text(std::string_view text) { return engine::text::trim(text).empty(); }

std::size_t size_of(float v) { return engine::num::saturate<std::size_t>(std::ceil(double(v))); }

}  // namespace

namespace text {

paint::Mask mask(tk::Context& ctx, std::string_view text, float size) {
  if (blank_text(text)) return paint::Mask::blank();

  tk::TextFormat format;
  format.font = tk::FontId{size, theme::bold()};
  format.color = tk::WHITE;
  // A size not baked yet is baked now when we are between frames, so the
  // mask is made from glyphs of the right size rather than a scaled stand-in.
  if (!ctx.in_frame && !tk::resolve_font(ctx, format.font).exact) tk::flush_fonts(ctx);
  tk::LayoutJob job = tk::LayoutJob::single_section(std::string(text), format);
  job.wrap.max_width = tk::INF;
  job.break_on_newline = false;
  const tk::Galley galley = tk::layout_uncached(ctx, std::move(job));

  const tk::TextureImage atlas = tk::atlas_image(ctx);
  if (!atlas.has_texels()) return paint::Mask::blank();
  const float aw = float(atlas.width), ah = float(atlas.height);

  std::vector<Quad> quads;
  for (const tk::Row& row : galley.rows) {
    for (const tk::PlacedGlyph& pg : row.glyphs) {
      if (pg.font == nullptr) continue;
      const char32_t c = pg.chr <= 0xFFFF ? pg.chr : char32_t(0xFFFD);
      const ImFontGlyph* g = pg.font->FindGlyph(ImWchar(c));
      if (g == nullptr) continue;
      Quad q;
      q.x = pg.pos.x + g->X0 * pg.scale;
      q.y = pg.pos.y + g->Y0 * pg.scale;
      q.w = (g->X1 - g->X0) * pg.scale;
      q.h = (g->Y1 - g->Y0) * pg.scale;
      q.tx0 = engine::num::round_i32(double(g->U0 * aw));
      q.ty0 = engine::num::round_i32(double(g->V0 * ah));
      q.tx1 = engine::num::round_i32(double(g->U1 * aw));
      q.ty1 = engine::num::round_i32(double(g->V1 * ah));
      if (q.tx1 <= q.tx0 || q.ty1 <= q.ty0 || !(q.w > 0.0f)) continue;
      quads.push_back(q);
    }
  }
  if (quads.empty()) return paint::Mask::blank();

  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const Quad& q : quads) {
    min_x = std::fmin(min_x, q.x);
    min_y = std::fmin(min_y, q.y);
    max_x = std::fmax(max_x, q.x + q.w);
    max_y = std::fmax(max_y, q.y + q.h);
  }
  // Texels per point, from the first glyph: the toolkit rasterises at its
  // pixels per point, or at a stand-in size while a size waits to be baked.
  const float scale = float(quads.front().tx1 - quads.front().tx0) / quads.front().w;
  const std::size_t w = engine::num::saturate<std::size_t>(double(size_of((max_x - min_x) * scale)) + 1.0);
  const std::size_t h = engine::num::saturate<std::size_t>(double(size_of((max_y - min_y) * scale)) + 1.0);
  std::vector<float> buf(w * h, 0.0f);

  for (const Quad& q : quads) {
    const int64_t x0 = engine::num::round_i64(double((q.x - min_x) * scale));
    const int64_t y0 = engine::num::round_i64(double((q.y - min_y) * scale));
    for (int ty = q.ty0; ty < q.ty1; ++ty) {
      const int64_t by = y0 + (ty - q.ty0);
      if (by < 0 || by >= int64_t(h)) continue;
      for (int tx = q.tx0; tx < q.tx1; ++tx) {
        const int64_t bx = x0 + (tx - q.tx0);
        if (bx < 0 || bx >= int64_t(w)) continue;
        const float cov = float(atlas.coverage_at(std::size_t(ty) * std::size_t(atlas.width) + std::size_t(tx))) / 255.0f;
        float& cell = buf[std::size_t(by) * w + std::size_t(bx)];
        cell = std::max(cell, cov);
      }
    }
  }

  std::size_t c0 = w, c1 = 0, r0 = h, r1 = 0;
  for (std::size_t r = 0; r < h; ++r)
    for (std::size_t c = 0; c < w; ++c)
      if (buf[r * w + c] > INK) {
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
      }
  if (c0 > c1 || r0 > r1) return paint::Mask::blank();

  paint::Mask out;
  out.w = c1 - c0 + 1;
  out.h = r1 - r0 + 1;
  out.data.resize(out.w * out.h);
  for (std::size_t r = 0; r < out.h; ++r)
    std::copy_n(&buf[(r0 + r) * w + c0], out.w, &out.data[r * out.w]);
  return out;
}

}  // namespace text

std::unique_ptr<tk::Context> font_context() {
  auto ctx = tk::create_context();
  theme::install(*ctx);
  tk::FrameInput input;
  (void)tk::run_frame(*ctx, input, [](tk::Context&) {});
  return ctx;
}

OwnedLivery Brand::livery(tk::Context& ctx) const {
  const std::string upper = engine::text::to_upper(engine::text::trim(name));
  // The first word: the run up to the first white space.
  std::size_t i = 0, end = 0;
  while (i < upper.size() && !engine::text::is_white_space(engine::text::next_code_point(upper, i))) end = i;
  const std::string word = upper.substr(0, end);
  const std::string code_text = engine::text::to_upper(engine::text::take_chars(engine::text::trim(code), 3));

  OwnedLivery out;
  out.name = text::mask(ctx, upper, LIVERY_TEXT_SIZE);
  out.word = text::mask(ctx, word, LIVERY_TEXT_SIZE);
  out.code = text::mask(ctx, code_text, LIVERY_TEXT_SIZE);
  out.colour = colour;
  return out;
}

}  // namespace ui::air3d

std::size_t std::hash<ui::air3d::Brand>::operator()(const ui::air3d::Brand& b) const noexcept {
  std::size_t h = std::hash<std::string>{}(b.name);
  h ^= std::hash<std::string>{}(b.code) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  const std::size_t c = (std::size_t(b.colour[0]) << 16) | (std::size_t(b.colour[1]) << 8) | b.colour[2];
  h ^= c + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}
