#include "ui/tk/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <imgui_freetype.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/cores.hpp"
#include "engine/num.hpp"
#include "ui/tk/context.hpp"

namespace ui::tk {
namespace {

// More bakes than this stop growing the atlas; further sizes scale the nearest.
constexpr std::size_t MAX_BAKED = 128;
constexpr float MIN_SIZE = 4.0f;
constexpr float MAX_SIZE = 256.0f;

ImFontAtlas& atlas_of(Context& ctx) { return *ctx.imgui->IO.Fonts; }

// What the cache needs to know of a family's first face: its line box per
// em as FreeType sizes it for ImGui (ImGui's FreeType builder asks for a pixel
// height equal to ascender - descender), and where its minus sign sits.
struct FaceInfo {
  float px_per_em = 1.0f;
  float ascent_per_px = 0.8f;
  float axis_em = 0.3f;
  float thickness_em = 0.07f;
};

template <typename F>
bool with_face(const FontData& d, F&& f) {
  if (d.builtin || d.bytes == nullptr) return false;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = FT_New_Memory_Face(lib, d.bytes, FT_Long(d.size), d.index, &face) == 0;
  if (ok) {
    f(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return ok;
}

FaceInfo face_info(const FontData& d) {
  FaceInfo info;
  with_face(d, [&](FT_Face face) {
    const float upem = float(face->units_per_EM);
    const float box = float(face->ascender - face->descender);
    if (upem <= 0.0f || box <= 0.0f) return;
    info.px_per_em = box / upem;
    info.ascent_per_px = float(face->ascender) / box;
    for (FT_ULong c : {FT_ULong(0x2212), FT_ULong('-')}) {
      const FT_UInt gi = FT_Get_Char_Index(face, c);
      if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE) != 0) continue;
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      info.thickness_em = float(m.height) / upem;
      info.axis_em = (float(m.horiBearingY) - float(m.height) * 0.5f) / upem;
      break;
    }
  });
  return info;
}

bool face_has(const FontData& d, char32_t c) {
  if (d.builtin) return c >= 0x20 && c <= 0xFF;  // ProggyClean: Latin-1 only
  bool has = false;
  with_face(d, [&](FT_Face face) { has = FT_Get_Char_Index(face, FT_ULong(c)) != 0; });
  return has;
}

constexpr char32_t ARROWS[] = {0x2190, 0x2191, 0x2192, 0x2193};

// Coverage of an arrow pointing along `dir` in a w x h cell: a shaft and a
// two-stroke head, anti-aliased by distance to the strokes.
void draw_arrow(unsigned char* tex, int stride, int x0, int y0, int w, int h, char32_t c, float thickness) {
  const bool vertical = c == 0x2191 || c == 0x2193;
  const float sign = (c == 0x2192 || c == 0x2193) ? 1.0f : -1.0f;
  const float len = (vertical ? float(h) : float(w)) - 2.0f;  // one pixel of padding each end
  const float mid_u = (vertical ? float(h) : float(w)) * 0.5f;
  const float mid_v = (vertical ? float(w) : float(h)) * 0.5f;
  const float half = thickness * 0.5f;
  const float head = std::min(len * 0.45f, (vertical ? float(w) : float(h)) * 0.5f - half - 0.5f);
  // In (u along the arrow, v across) coordinates, tip at the end `sign` points to.
  const float tip = mid_u + sign * (len * 0.5f - half);
  const float tail = mid_u - sign * (len * 0.5f - half);
  struct Seg {
    float au, av, bu, bv;
  };
  const Seg segs[3] = {
      {tail, mid_v, tip, mid_v},
      {tip, mid_v, tip - sign * head, mid_v - head},
      {tip, mid_v, tip - sign * head, mid_v + head},
  };
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const float x = float(px) + 0.5f, y = float(py) + 0.5f;
      const float u = vertical ? y : x, v = vertical ? x : y;
      float dmin = INF;
      for (const Seg& s : segs) {
        const float du = s.bu - s.au, dv = s.bv - s.av;
        const float l2 = du * du + dv * dv;
        float t = l2 > 0.0f ? ((u - s.au) * du + (v - s.av) * dv) / l2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float eu = s.au + du * t - u, ev = s.av + dv * t - v;
        dmin = std::min(dmin, std::sqrt(eu * eu + ev * ev));
      }
      const float cov = std::clamp(half + 0.5f - dmin, 0.0f, 1.0f);
      unsigned char& out = tex[std::size_t(y0 + py) * std::size_t(stride) + std::size_t(x0 + px)];
      out = std::max(out, static_cast<unsigned char>(engine::num::round_u8(cov * 255.0)));
    }
  }
}

int family_index(const FontCache& fc, const FontFamily& f) {
  for (std::size_t i = 0; i < fc.families.size(); ++i)
    if (fc.families[i].family == f) return int(i);
  return -1;
}

// The family to use for f: itself when known, else the proportional family,
// else the first one.
int effective_family(const FontCache& fc, const FontFamily& f) {
  int i = family_index(fc, f);
  if (i < 0) i = family_index(fc, FontFamily::proportional());
  return i < 0 ? 0 : i;
}

void rebuild_families(FontCache& fc) {
  fc.families.clear();
  for (const auto& [family, faces] : fc.definitions.families) {
    FontCache::Family f;
    f.family = family;
    for (const std::string& key : faces)
      if (fc.definitions.font_data.contains(key)) f.faces.push_back(key);
    if (f.faces.empty()) f.faces.emplace_back(DEFAULT_FACE);
    const auto it = fc.definitions.font_data.find(f.faces.front());
    if (it != fc.definitions.font_data.end()) {
      const FaceInfo info = face_info(it->second);
      f.px_per_em = info.px_per_em;
      f.ascent_per_px = info.ascent_per_px;
      f.arrow_axis_em = info.axis_em;
      f.arrow_thickness_em = info.thickness_em;
    }
    f.draw_arrows = std::none_of(f.faces.begin(), f.faces.end(), [&](const std::string& key) {
      const auto d = fc.definitions.font_data.find(key);
      return d != fc.definitions.font_data.end() && face_has(d->second, 0x2192);
    });
    fc.families.push_back(std::move(f));
  }
  if (fc.families.empty()) {
    fc.families.push_back({FontFamily::proportional(), {std::string(DEFAULT_FACE)}, 1.0f});
  }
}

// Adds the family's faces at `size` (merged into one font) with the glyphs of
// `ranges`; only its first face when `first_only`.
ImFont* add_faces(ImFontAtlas& atlas, const FontCache& fc, const FontCache::Family& fam, float size,
                  const ImWchar* ranges, bool first_only) {
  static const FontData builtin{nullptr, 0, 0, true};
  const float px = size * fam.px_per_em;
  ImFont* font = nullptr;
  bool first = true;
  for (const std::string& key : fam.faces) {
    const auto it = fc.definitions.font_data.find(key);
    const FontData& d = it == fc.definitions.font_data.end() ? builtin : it->second;
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    cfg.FontNo = d.index;
    cfg.SizePixels = px;
    cfg.GlyphRanges = ranges;
    cfg.MergeMode = !first;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1f", key.c_str(), double(size));
    ImFont* f = nullptr;
    if (d.builtin) {
      f = atlas.AddFontDefault(&cfg);
    } else {
      cfg.FontData = const_cast<uint8_t*>(d.bytes);
      cfg.FontDataSize = int(d.size);
      f = atlas.AddFont(&cfg);
    }
    if (first) font = f;
    first = false;
    if (first_only) break;
  }
  return font;
}

// Room in the atlas for the family's arrows at `size`, when its faces lack
// them; painted by paint_arrows once the atlas is packed.
void add_arrows(ImFontAtlas& atlas, const FontCache::Family& fam, ImFont* font, float size,
                std::vector<FontCache::DrawnGlyph>& out) {
  if (!fam.draw_arrows || font == nullptr) return;
  const float px = size * fam.px_per_em;
  // The arrows sit on the minus sign's centre line, as wide as a figure dash.
  const float thickness = std::max(1.0f, size * fam.arrow_thickness_em);
  const int w = std::max(5, int(std::lround(size * 0.62f + thickness)));
  const int h = std::max(5, int(std::lround(size * 0.5f + thickness)) | 1);
  const float baseline = std::ceil(px * fam.ascent_per_px);
  const float top = std::round(baseline - size * fam.arrow_axis_em - float(h) * 0.5f);
  for (char32_t c : ARROWS) {
    const bool vertical = c == 0x2191 || c == 0x2193;
    const int gw = vertical ? h : w, gh = vertical ? w : h;
    const float gtop = vertical ? std::round(baseline - size * 0.36f - float(gh) * 0.5f) : top;
    // Padded like a rasterised glyph, so that bilinear sampling at its edges
    // never reads a neighbour; the glyph is added once the atlas is packed.
    const int pad = std::max(0, atlas.TexGlyphPadding);
    const int rect = atlas.AddCustomRectRegular(gw + 2 * pad, gh + 2 * pad);
    out.push_back({rect, c, thickness, font, float(gw) + std::round(size * 0.12f),
                        ImVec2(std::round(size * 0.06f), gtop)});
  }
}

void use_freetype(ImFontAtlas& atlas) {
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
}

// A glyph added to a font whose lookup is built, into the lookup too; past
// the lookup's end it is built again.
void add_looked_up(ImFont& f, ImWchar c, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   float advance) {
  const bool built = !f.DirtyLookupTables;
  const ImFontGlyph* const data = f.Glyphs.Data;
  const std::ptrdiff_t fallback = f.FallbackGlyph != nullptr ? f.FallbackGlyph - data : -1;
  f.AddGlyph(nullptr, c, x0, y0, x1, y1, u0, v0, u1, v1, advance);
  if (f.Glyphs.Data != data && fallback >= 0) f.FallbackGlyph = f.Glyphs.Data + fallback;
  if (!built || int(c) >= f.IndexLookup.Size) return;
  const ImFontGlyph& g = f.Glyphs.back();
  f.IndexLookup[int(c)] = ImWchar(f.Glyphs.Size - 1);
  f.IndexAdvanceX[int(c)] = g.AdvanceX;
  f.Used4kPagesMap[int(c) >> 12 >> 3] |= ImU8(1 << ((int(c) >> 12) & 7));
  f.DirtyLookupTables = false;
}

// The arrows drawn into the atlas they had room in, and into their fonts.
void paint_arrows(ImFontAtlas& atlas, const std::vector<FontCache::DrawnGlyph>& arrows) {
  if (atlas.TexPixelsAlpha8 == nullptr) return;
  const int pad = std::max(0, atlas.TexGlyphPadding);
  const float su = 1.0f / float(atlas.TexWidth), sv = 1.0f / float(atlas.TexHeight);
  for (const FontCache::DrawnGlyph& d : arrows) {
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(d.rect);
    const int x = r->X + pad, y = r->Y + pad, w = r->Width - 2 * pad, h = r->Height - 2 * pad;
    draw_arrow(atlas.TexPixelsAlpha8, atlas.TexWidth, x, y, w, h, d.chr, d.thickness);
    add_looked_up(*d.font, ImWchar(d.chr), d.offset.x, d.offset.y, d.offset.x + float(w), d.offset.y + float(h),
                  float(x) * su, float(y) * sv, float(x + w) * su, float(y + h) * sv, d.advance);
  }
}

// Few sizes are not worth the threads.
constexpr std::size_t PARALLEL_MIN_SIZES = 4;
constexpr unsigned MAX_BAKE_WORKERS = 4;

unsigned bake_workers(const FontCache& fc, std::size_t sizes) {
  unsigned n = fc.bake_workers;
  if (n == 0) n = std::clamp(engine::cores::usable(), 1u, MAX_BAKE_WORKERS);
  if (sizes < PARALLEL_MIN_SIZES) return 1;
  return unsigned(std::min<std::size_t>(n, sizes));
}

// A part's texture is this wide with its padding, so that the atlas lays the
// parts out as whole blocks, two abreast, instead of packing every glyph again.
constexpr int PART_BLOCK_WIDTH = 512;
constexpr int ATLAS_WIDTH = 2 * PART_BLOCK_WIDTH;

// A part made and not yet rasterised, with room for the arrows it draws.
struct Unmade {
  std::shared_ptr<FontCache::Part> part;
  std::vector<FontCache::DrawnGlyph> arrows;
};

// The part of a size, made (not yet rasterised) when there is none.
std::size_t part_index(FontCache& fc, uint16_t family, float size, std::vector<Unmade>& missing) {
  for (std::size_t i = 0; i < fc.parts.size(); ++i)
    if (fc.parts[i]->family == family && fc.parts[i]->size == size) return i;
  auto part =
      std::make_shared<FontCache::Part>(FontCache::Part{family, size, std::make_unique<ImFontAtlas>(), nullptr});
  ImFontAtlas& atlas = *part->atlas;
  atlas.TexDesiredWidth = PART_BLOCK_WIDTH - 2 * std::max(0, atlas.TexGlyphPadding);
  atlas.Flags |= ImFontAtlasFlags_NoMouseCursors | ImFontAtlasFlags_NoBakedLines;
  part->font = add_faces(atlas, fc, fc.families[family], size, glyph_ranges(), false);
  Unmade unmade{part, {}};
  add_arrows(atlas, fc.families[family], part->font, size, unmade.arrows);
  use_freetype(atlas);
  missing.push_back(std::move(unmade));
  fc.parts.push_back(std::move(part));
  return fc.parts.size() - 1;
}

// The part of each size of fc.baked: the glyphs of each size are rasterised
// into an atlas of their own, its drawn arrows too, once while the definitions
// stand (a size added later rasterises alone), those not yet rasterised by up
// to `workers` threads.
std::vector<std::size_t> rasterise_parts(FontCache& fc, unsigned workers) {
  std::vector<std::size_t> part_of(fc.baked.size());
  std::vector<Unmade> missing;
  // ImGui counts allocations in the current context: none while the
  // threads run (the caller waits for them, no one else draws meanwhile).
  struct NoContext {
    ImGuiContext* prev = ImGui::GetCurrentContext();
    NoContext() { ImGui::SetCurrentContext(nullptr); }
    ~NoContext() { ImGui::SetCurrentContext(prev); }
  } no_context;
  // Fonts are added here: ImGui's built-in face is unpacked through static
  // state. Only the builds run on the threads.
  for (std::size_t i = 0; i < fc.baked.size(); ++i)
    part_of[i] = part_index(fc, fc.baked[i].family, fc.baked[i].size, missing);
  const auto threads = unsigned(std::min<std::size_t>(workers, missing.size()));
  auto build_share = [&missing, threads](unsigned w) {
    for (std::size_t k = w; k < missing.size(); k += threads) {
      ImFontAtlas& atlas = *missing[k].part->atlas;
      atlas.Build();
      paint_arrows(atlas, missing[k].arrows);
    }
  };
  if (threads <= 1) {
    if (!missing.empty()) build_share(0);
  } else {
    std::vector<std::future<void>> running;
    for (unsigned w = 0; w < threads; ++w) running.push_back(std::async(std::launch::async, build_share, w));
    for (auto& r : running) r.wait();
    for (auto& r : running) r.get();  // a worker's failure comes out here
  }
  fc.parts_rasterised += missing.size();
  return part_of;
}

// Where a part's glyphs lie in its texture (the box round every drawn glyph
// and its padding) and the atlas rectangle that takes them.
struct Block {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int rect = -1;  // none: the part draws nothing
};

struct GlyphTexels {
  int x = 0, y = 0, w = 0, h = 0;
  bool drawn = false;
};

// The texel nearest a texture coordinate: coordinates are texel edges, never
// negative, so this is lround without its call.
int texel(float uv, int size) { return int(uv * float(size) + 0.5f); }

GlyphTexels texels_of(const ImFontGlyph& g, const ImFontAtlas& from) {
  GlyphTexels t;
  t.x = texel(g.U0, from.TexWidth);
  t.y = texel(g.V0, from.TexHeight);
  t.w = texel(g.U1 - g.U0, from.TexWidth);
  t.h = texel(g.V1 - g.V0, from.TexHeight);
  t.drawn = g.Visible && t.w > 0 && t.h > 0;
  return t;
}

Block block_of(const FontCache::Part& part, int pad) {
  const ImFontAtlas& from = *part.atlas;
  Block b{from.TexWidth, from.TexHeight, 0, 0};
  for (const ImFontGlyph& g : part.font->Glyphs) {
    const GlyphTexels t = texels_of(g, from);
    if (!t.drawn) continue;
    b.x0 = std::min(b.x0, t.x - pad);
    b.y0 = std::min(b.y0, t.y - pad);
    b.x1 = std::max(b.x1, t.x + t.w + pad);
    b.y1 = std::max(b.y1, t.y + t.h + pad);
  }
  if (b.x1 <= b.x0 || b.y1 <= b.y0) return {};
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, from.TexWidth);
  b.y1 = std::min(b.y1, from.TexHeight);
  return b;
}

// An empty font of the atlas with the metrics and special characters of a
// part's: its glyphs come once the atlas is packed.
ImFont* font_like(ImFontAtlas& atlas, const ImFont& from) {
  ImFont* f = IM_NEW(ImFont);
  f->FontSize = from.FontSize;
  f->Ascent = from.Ascent;
  f->Descent = from.Descent;
  f->Scale = from.Scale;
  f->ContainerAtlas = &atlas;
  // Its faces and their names, as the part added them.
  f->ConfigData = from.ConfigData;
  f->ConfigDataCount = from.ConfigDataCount;
  f->FallbackChar = from.FallbackChar;
  f->EllipsisChar = from.EllipsisChar;
  f->DotChar = from.DotChar;
  // No lookup to build while it has no glyph: the packing leaves it alone.
  f->DirtyLookupTables = false;
  atlas.Fonts.push_back(f);
  return f;
}

// A part's glyphs and their lookup, built already, into a font of the atlas:
// `place` moves each glyph's texels to where the atlas has them. Building the
// lookup again would cost more than all the rest (it spans every code point up
// to the last glyph's).
template <typename Place>
void copy_glyphs(ImFont& f, const ImFont& from, Place&& place) {
  f.Glyphs.resize(from.Glyphs.Size);
  if (from.Glyphs.Size > 0)
    std::memcpy(f.Glyphs.Data, from.Glyphs.Data, std::size_t(from.Glyphs.Size) * sizeof(ImFontGlyph));
  for (ImFontGlyph& g : f.Glyphs) place(g);
  f.IndexAdvanceX = from.IndexAdvanceX;
  f.IndexLookup = from.IndexLookup;
  f.FallbackAdvanceX = from.FallbackAdvanceX;
  f.FallbackGlyph = from.FallbackGlyph != nullptr ? f.Glyphs.Data + (from.FallbackGlyph - from.Glyphs.Data) : nullptr;
  f.FallbackChar = from.FallbackChar;
  f.MetricsTotalSurface = from.MetricsTotalSurface;
  std::memcpy(f.Used4kPagesMap, from.Used4kPagesMap, sizeof f.Used4kPagesMap);
  f.DirtyLookupTables = from.DirtyLookupTables;
}

// Every size of fc.baked from its part: each part's glyphs go into the atlas
// as one block copied whole, where ImGui would pack and copy each glyph of
// every size again (a new size then cost the whole atlas).
void build_from_parts(ImFontAtlas& atlas, FontCache& fc, unsigned workers) {
  const std::vector<std::size_t> part_of = rasterise_parts(fc, workers);
  const int pad = std::max(0, atlas.TexGlyphPadding);
  std::vector<Block> blocks(fc.baked.size());
  int widest = 0;
  for (std::size_t i = 0; i < fc.baked.size(); ++i) {
    FontCache::Baked& b = fc.baked[i];
    const FontCache::Part& part = *fc.parts[part_of[i]];
    b.font = font_like(atlas, *part.font);
    Block& k = blocks[i];
    k = block_of(part, pad);
    if (k.x1 > k.x0) {
      k.rect = atlas.AddCustomRectRegular(k.x1 - k.x0 + 2 * pad, k.y1 - k.y0 + 2 * pad);
      widest = std::max(widest, k.x1 - k.x0 + 2 * pad);
    }
  }
  // The builder wants a face: the built-in one with its space alone, cheap.
  static const ImWchar SPACE_ONLY[] = {0x0020, 0x0020, 0};
  ImFontConfig base;
  base.GlyphRanges = SPACE_ONLY;
  atlas.AddFontDefault(&base);
  atlas.TexDesiredWidth = std::max(ATLAS_WIDTH, widest);
  use_freetype(atlas);
  atlas.Build();
  if (atlas.TexPixelsAlpha8 == nullptr) return;

  const float su = 1.0f / float(atlas.TexWidth), sv = 1.0f / float(atlas.TexHeight);
  for (std::size_t i = 0; i < fc.baked.size(); ++i) {
    const Block& k = blocks[i];
    const ImFontAtlas& from = *fc.parts[part_of[i]]->atlas;
    const ImFontAtlasCustomRect* r = k.rect >= 0 ? atlas.GetCustomRectByIndex(k.rect) : nullptr;
    // The block's texels shift by this much from the part to the atlas.
    const int dx = r != nullptr ? r->X + pad - k.x0 : 0, dy = r != nullptr ? r->Y + pad - k.y0 : 0;
    if (r != nullptr)
      for (int y = k.y0; y < k.y1; ++y)
        std::memcpy(atlas.TexPixelsAlpha8 + std::size_t(y + dy) * std::size_t(atlas.TexWidth) + std::size_t(k.x0 + dx),
                    from.TexPixelsAlpha8 + std::size_t(y) * std::size_t(from.TexWidth) + std::size_t(k.x0),
                    std::size_t(k.x1 - k.x0));
    copy_glyphs(*fc.baked[i].font, *fc.parts[part_of[i]]->font, [&](ImFontGlyph& g) {
      const GlyphTexels t = texels_of(g, from);
      if (!t.drawn) {
        g.U0 = g.V0 = g.U1 = g.V1 = 0.0f;
        return;
      }
      const int tx = t.x + dx, ty = t.y + dy;
      g.U0 = float(tx) * su;
      g.V0 = float(ty) * sv;
      g.U1 = float(tx + t.w) * su;
      g.V1 = float(ty + t.h) * sv;
    });
  }
}

bool is_baked(const FontCache& fc, uint16_t fam, float size) {
  return std::any_of(fc.baked.begin(), fc.baked.end(),
                     [&](const FontCache::Baked& b) { return b.family == fam && b.size == size; });
}

void queue(FontCache& fc, uint16_t fam, float key) {
  if (is_baked(fc, fam, key)) return;
  for (const auto& p : fc.pending)
    if (p.first == fam && p.second == key) return;
  if (fc.baked.size() + fc.pending.size() >= MAX_BAKED) return;
  fc.pending.emplace_back(fam, key);
  fc.wanted.push_back({key, fc.families[fam].family});
}


// The RGBA copy of the coverage as premultiplied white, every channel the
// coverage, in one pass: ImGui's own copy writes white texels that a second
// pass would then overwrite. The atlas frees it as its own.
void write_rgba(ImFontAtlas& atlas) {
  if (atlas.TexPixelsAlpha8 == nullptr || atlas.TexPixelsRGBA32 != nullptr) return;
  const std::size_t n = std::size_t(atlas.TexWidth) * std::size_t(atlas.TexHeight);
  auto* out = static_cast<unsigned int*>(ImGui::MemAlloc(n * sizeof(unsigned int)));
  const unsigned char* in = atlas.TexPixelsAlpha8;
  for (std::size_t i = 0; i < n; ++i) out[i] = unsigned(in[i]) * 0x01010101u;
  atlas.TexPixelsRGBA32 = out;
}

// Lays the atlas out anew with every size of fc.baked and paints it: the
// fonts in fc.baked and the pixels (as premultiplied RGBA too where kept).
void bake(ImFontAtlas& atlas, FontCache& fc) {
  atlas.Clear();
  build_from_parts(atlas, fc, bake_workers(fc, fc.baked.size()));
  for (const FontCache::Baked& b : fc.baked)
    if (b.font != nullptr && b.font->DirtyLookupTables) b.font->BuildLookupTable();
  if (!fc.rgba) return;
  write_rgba(atlas);
}

// Shared atlases kept for later contexts beyond those in use (a tall atlas
// takes 20 MB): a test binary asks for a few sets of sizes hundreds of times
// (the bare context's, the theme's, the test driver's) and for many others
// once or twice.
constexpr std::size_t MAX_SHARED_KEPT = 6;

struct SharedStore {
  std::mutex mutex;
  std::vector<std::shared_ptr<SharedAtlas>> atlases;  // least recently used first
  ~SharedStore() {
    // ImGui counts frees in the current context, which may be gone by now.
    ImGui::SetCurrentContext(nullptr);
    atlases.clear();
  }
};

SharedStore& shared_store() {
  static SharedStore store;
  return store;
}

}  // namespace

struct SharedAtlas {
  FontDefinitions definitions;
  std::vector<std::pair<uint16_t, float>> sizes;  // (family, size) in the order of FontCache::baked
  unsigned workers = 1;
  bool rgba = true;  // baked with the RGBA copy
  ImFontAtlas atlas;
  std::vector<ImFont*> fonts;  // one per size
  // The sizes as rasterised for it: a context that takes this atlas and
  // then meets a new size rasterises that size alone.
  std::vector<std::shared_ptr<const FontCache::Part>> parts;
};

namespace {

// The shared atlas with fc's definitions and sizes, baked now if no context
// asked for it before; sets the fonts of fc.baked.
std::shared_ptr<SharedAtlas> shared_atlas(FontCache& fc) {
  const unsigned workers = bake_workers(fc, fc.baked.size());
  std::vector<std::pair<uint16_t, float>> sizes;
  sizes.reserve(fc.baked.size());
  for (const FontCache::Baked& b : fc.baked) sizes.emplace_back(b.family, b.size);
  SharedStore& store = shared_store();
  // Held while baking: a second context asking for the same atlas waits for it.
  const std::lock_guard lock(store.mutex);
  std::shared_ptr<SharedAtlas> found;
  for (auto it = store.atlases.begin(); it != store.atlases.end(); ++it) {
    const SharedAtlas& a = **it;
    if (a.workers == workers && a.rgba == fc.rgba && a.sizes == sizes && a.definitions == fc.definitions) {
      found = *it;
      store.atlases.erase(it);
      break;
    }
  }
  if (found) {
    for (std::size_t i = 0; i < fc.baked.size(); ++i) fc.baked[i].font = found->fonts[i];
    for (const auto& part : found->parts)
      if (std::none_of(fc.parts.begin(), fc.parts.end(), [&](const auto& p) {
            return p->family == part->family && p->size == part->size;
          }))
        fc.parts.push_back(part);
  } else {
    found = std::make_shared<SharedAtlas>();
    found->definitions = fc.definitions;
    found->sizes = std::move(sizes);
    found->workers = workers;
    found->rgba = fc.rgba;
    bake(found->atlas, fc);
    for (const FontCache::Baked& b : fc.baked) found->fonts.push_back(b.font);
    found->parts = fc.parts;
  }
  store.atlases.push_back(found);
  if (store.atlases.size() > MAX_SHARED_KEPT) store.atlases.erase(store.atlases.begin());
  return found;
}

}  // namespace

FontDefinitions FontDefinitions::defaults() {
  FontDefinitions d;
  d.font_data.emplace(std::string(DEFAULT_FACE), FontData{nullptr, 0, 0, true});
  d.families.push_back({FontFamily::proportional(), {std::string(DEFAULT_FACE)}});
  d.families.push_back({FontFamily::monospace(), {std::string(DEFAULT_FACE)}});
  return d;
}

std::vector<std::string>* FontDefinitions::family(const FontFamily& f) {
  for (auto& [fam, faces] : families)
    if (fam == f) return &faces;
  return nullptr;
}

const std::vector<std::string>* FontDefinitions::family(const FontFamily& f) const {
  for (const auto& [fam, faces] : families)
    if (fam == f) return &faces;
  return nullptr;
}

const ImWchar* glyph_ranges() {
  static const ImWchar ranges[] = {
      0x0020, 0x00FF,  // Basic Latin and Latin-1 Supplement
      0x0100, 0x017F,  // Latin Extended-A
      0x2000, 0x206F,  // General Punctuation (– — … and friends)
      0x20A0, 0x20BF,  // currency signs (€ ₹ ₩ …), where a face has them
      0x2190, 0x2193,  // arrows ← ↑ → ↓
      0x2212, 0x2212,  // minus sign
      0x2248, 0x2248,  // ≈
      0x2264, 0x2265,  // ≤ ≥
      0xFFFD, 0xFFFD,  // replacement character, where a face has it
      0,
  };
  return ranges;
}

float font_size_key(float size) {
  if (!std::isfinite(size)) return MIN_SIZE;
  return std::clamp(std::round(size * 2.0f) / 2.0f, MIN_SIZE, MAX_SIZE);
}

void set_fonts(Context& ctx, FontDefinitions defs) {
  if (defs == ctx.fonts.definitions && !ctx.fonts.families.empty()) return;
  ctx.fonts.definitions = std::move(defs);
  ctx.fonts.definitions_dirty = true;
}

void preload_font(Context& ctx, const FontId& id) {
  FontCache& fc = ctx.fonts;
  if (fc.definitions_dirty) {
    // Families are not known yet: remember the size for the rebuild.
    const FontId want{font_size_key(id.size), id.family};
    if (std::find(fc.wanted.begin(), fc.wanted.end(), want) == fc.wanted.end()) fc.wanted.push_back(want);
    return;
  }
  queue(fc, uint16_t(effective_family(fc, id.family)), font_size_key(id.size));
}

ResolvedFont resolve_font(Context& ctx, const FontId& id) {
  FontCache& fc = ctx.fonts;
  ResolvedFont out;
  if (fc.families.empty() || fc.baked.empty()) return out;
  const uint16_t fam = uint16_t(effective_family(fc, id.family));
  const float key = font_size_key(id.size);
  const FontCache::Baked* best = nullptr;
  float best_d = INF;
  for (const FontCache::Baked& b : fc.baked) {
    if (b.family != fam) continue;
    const float d = std::fabs(b.size - key);
    if (d < best_d) {
      best_d = d;
      best = &b;
    }
  }
  out.exact = best != nullptr && best_d == 0.0f;
  if (!out.exact) {
    queue(fc, fam, key);
    if (best == nullptr) best = &fc.baked.front();
  }
  out.font = best->font;
  const float want_px = std::isfinite(id.size) ? std::max(id.size, 0.0f) * fc.families[fam].px_per_em : 0.0f;
  out.scale = out.font->FontSize > 0.0f ? want_px / out.font->FontSize : 0.0f;
  out.row_height = out.font->FontSize * out.scale;
  out.ascent = out.font->Ascent * out.scale;
  return out;
}

bool fonts_pending(const Context& ctx) { return ctx.fonts.definitions_dirty || !ctx.fonts.pending.empty(); }

uint64_t font_generation(const Context& ctx) { return ctx.fonts.generation; }

bool flush_fonts(Context& ctx) {
  FontCache& fc = ctx.fonts;
  if (ctx.in_frame || !fonts_pending(ctx)) return false;
  // A shared atlas is never changed: the context moves to another one.
  if (!fc.share && atlas_of(ctx).Locked) return false;
  if (fc.definitions_dirty) {
    rebuild_families(fc);
    if (!fc.share) atlas_of(ctx).Clear();
    fc.baked.clear();
    fc.pending.clear();
    fc.parts.clear();  // rasterised from the old faces
    // Sizes asked for under the old definitions are baked again.
    std::vector<FontId> wanted;
    wanted.swap(fc.wanted);
    fc.definitions_dirty = false;
    for (const FontId& w : wanted) {
      const int i = family_index(fc, w.family);
      if (i >= 0) queue(fc, uint16_t(i), w.size);
    }
    if (fc.pending.empty()) queue(fc, uint16_t(effective_family(fc, FontFamily::proportional())), 13.0f);
  }
  for (const auto& [fam, size] : fc.pending) fc.baked.push_back({fam, size, nullptr});
  fc.pending.clear();
  std::sort(fc.baked.begin(), fc.baked.end(), [](const FontCache::Baked& a, const FontCache::Baked& b) {
    return a.family != b.family ? a.family < b.family : a.size < b.size;
  });

  if (fc.share) {
    std::shared_ptr<SharedAtlas> shared = shared_atlas(fc);
    if (ctx.own_atlas == nullptr) ctx.own_atlas = ctx.imgui->IO.Fonts;
    ctx.imgui->IO.Fonts = &shared->atlas;
    fc.shared = std::move(shared);
  } else {
    bake(atlas_of(ctx), fc);
  }
  atlas_of(ctx).SetTexID(ctx.atlas_id);

  fc.generation++;
  ctx.atlas_version++;
  ctx.atlas_rebuilds++;
  ctx.layouts.entries.clear();
  ctx.layouts.generation = fc.generation;

  // ImGui's own widgets draw with the body text style.
  const ResolvedFont body = resolve_font(ctx, style(ctx).font(TextStyle::Body));
  ctx.imgui->IO.FontDefault = body.font;
  return true;
}

}  // namespace ui::tk
