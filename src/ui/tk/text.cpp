#include "ui/tk/text.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/hash.hpp"
#include "engine/text.hpp"
#include "ui/tk/context.hpp"

namespace ui::tk {
namespace {

// Letter spacings (in pixels) under this are kept to whole pixels where the
// glyphs are drawn on whole pixels.
constexpr float WHOLE_PIXEL_SPACING_BELOW = 2.0f;

struct SectionFont {
  ResolvedFont font;
  float spacing = 0.0f;
  float row_height = 0.0f;  // line box of the section (its line height when set)
  float ascent = 0.0f;
};

float advance_of(const ResolvedFont& f, char32_t c) {
  if (f.font == nullptr) return 0.0f;
  const ImFontGlyph* g = f.font->FindGlyph(c <= 0xFFFF ? ImWchar(c) : ImWchar(0xFFFD));
  return g ? g->AdvanceX * f.scale : 0.0f;
}

bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }

// A row in the making: glyphs with x from the row's start.
struct RowBuild {
  std::vector<PlacedGlyph> glyphs;
  uint32_t section = 0;  // for the height of an empty row
  bool ends_with_newline = false;
  bool wrapped = false;
};

float glyph_end(const PlacedGlyph& g, const std::vector<SectionFont>& sf) {
  return g.pos.x + g.advance + sf[g.section].spacing;
}

float row_width(const RowBuild& r, const std::vector<SectionFont>& sf) {
  if (r.glyphs.empty()) return 0.0f;
  if (r.wrapped) {
    // Spaces at a wrapped row's end do not count.
    for (auto it = r.glyphs.rbegin(); it != r.glyphs.rend(); ++it)
      if (!is_space(it->chr)) return glyph_end(*it, sf);
    return 0.0f;
  }
  return glyph_end(r.glyphs.back(), sf);
}

uint64_t mix(uint64_t h, uint64_t v) {
  // One multiply-xorshift round per field; the cache compares jobs on a hit anyway.
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}
uint64_t mixf(uint64_t h, float f) { return mix(h, std::bit_cast<uint32_t>(f)); }

uint64_t job_hash(const LayoutJob& job) {
  uint64_t h = engine::hash::fnv1a64(job.text);
  for (const LayoutSection& s : job.sections) {
    h = mixf(h, s.leading_space);
    h = mix(h, s.begin);
    h = mix(h, s.end);
    h = mixf(h, s.format.font.size);
    h = mix(h, uint64_t(s.format.font.family.kind));
    h = engine::hash::fnv1a64(s.format.font.family.name, h);
    h = mixf(h, s.format.extra_letter_spacing);
    h = mixf(h, s.format.line_height.value_or(-1.0f));
    h = mix(h, s.format.color.to_im());
  }
  h = mixf(h, job.wrap.max_width);
  h = mix(h, job.wrap.max_rows);
  h = mix(h, job.wrap.break_anywhere);
  h = mix(h, job.wrap.overflow_character);
  h = mix(h, job.break_on_newline);
  h = mix(h, uint64_t(job.halign));
  return h;
}

}  // namespace

void LayoutJob::append(std::string_view s, float leading_space, const TextFormat& format) {
  const std::size_t begin = text.size();
  text.append(s);
  sections.push_back({leading_space, begin, text.size(), format});
}

LayoutJob LayoutJob::single_section(std::string t, const TextFormat& format) {
  LayoutJob job;
  job.sections.push_back({0.0f, 0, t.size(), format});
  job.text = std::move(t);
  return job;
}

LayoutJob LayoutJob::simple(std::string t, const FontId& font, Color32 color, float wrap_width) {
  TextFormat f;
  f.font = font;
  f.color = color;
  LayoutJob job = single_section(std::move(t), f);
  job.wrap.max_width = wrap_width;
  return job;
}

std::size_t Galley::glyph_count() const {
  std::size_t n = 0;
  for (const Row& r : rows) n += r.glyphs.size();
  return n;
}

namespace {

// The font, spacing and line box each section lays out with.
std::vector<SectionFont> section_fonts(Context& ctx, const LayoutJob& job) {
  std::vector<SectionFont> sf(job.sections.size());
  for (std::size_t i = 0; i < job.sections.size(); ++i) {
    const TextFormat& f = job.sections[i].format;
    SectionFont& s = sf[i];
    s.font = resolve_font(ctx, f.font);
    s.spacing = std::isfinite(f.extra_letter_spacing) ? f.extra_letter_spacing : 0.0f;
    // Glyphs drawn at their baked size land on whole pixels (see add_galley), so
    // a fractional spacing would pile up into one wide gap every few letters:
    // those take whole-pixel spacing and every gap in a word comes out alike.
    // Rounded down, so no text grows wider than it was measured to fit. Only
    // small spacings: there one pixel more is a gap twice as wide.
    if (s.font.scale == 1.0f && s.spacing < WHOLE_PIXEL_SPACING_BELOW) s.spacing = std::floor(s.spacing);
    s.ascent = s.font.ascent;
    s.row_height = s.font.row_height;
    if (f.line_height && std::isfinite(*f.line_height) && *f.line_height > 0.0f) {
      // Extra line height goes half above, half below the glyphs.
      s.ascent += (*f.line_height - s.row_height) * 0.5f;
      s.row_height = *f.line_height;
    }
  }
  return sf;
}

// Breaks a job's text into rows: at newlines, and at the wrap width after
// the row's last space (or anywhere), until the row limit is reached.
struct RowBreaker {
  const LayoutJob& job;
  const std::vector<SectionFont>& sf;
  float max_w = INF;
  uint32_t max_rows = 0;

  RowBreaker(const LayoutJob& j, const std::vector<SectionFont>& fonts)
      : job(j), sf(fonts), max_w(std::isnan(j.wrap.max_width) ? INF : j.wrap.max_width), max_rows(j.wrap.max_rows) {}

  std::vector<RowBuild> rows;
  RowBuild row;
  float x = 0.0f;
  int last_space = -1;
  bool elided = false;  // the row limit cut text off

  // Ends the current row; returns false once the row limit leaves no room.
  bool next_row(bool newline, bool wrapped, uint32_t section) {
    row.ends_with_newline = newline;
    row.wrapped = wrapped;
    rows.push_back(std::move(row));
    row = RowBuild{};
    row.section = section;
    x = 0.0f;
    last_space = -1;
    if (max_rows > 0 && rows.size() >= max_rows) {
      elided = true;
      return false;
    }
    return true;
  }

  // Wraps before the next glyph: after the row's last space when there is
  // one, else here; the words after that space start the new row. False when
  // the row limit stops the text.
  bool wrap(uint32_t si) {
    std::vector<PlacedGlyph> carry;
    if (last_space >= 0 && !job.wrap.break_anywhere) {
      carry.assign(row.glyphs.begin() + last_space + 1, row.glyphs.end());
      row.glyphs.resize(std::size_t(last_space) + 1);
    }
    const uint32_t carry_section = carry.empty() ? si : carry.front().section;
    if (!next_row(false, true, carry_section)) return false;
    if (!carry.empty()) {
      const float shift = carry.front().pos.x;
      for (PlacedGlyph& pg : carry) pg.pos.x -= shift;
      x = glyph_end(carry.back(), sf);
      row.glyphs = std::move(carry);
      for (std::size_t k = 0; k < row.glyphs.size(); ++k)
        if (is_space(row.glyphs[k].chr)) last_space = int(k);
    }
    return true;
  }

  void place(char32_t c, float adv, uint32_t si) {
    PlacedGlyph pg;
    pg.chr = c;
    pg.pos = ImVec2(x, 0.0f);
    pg.advance = adv;
    pg.font = sf[si].font.font;
    pg.scale = sf[si].font.scale;
    pg.section = si;
    row.glyphs.push_back(pg);
    x += adv + sf[si].spacing;
    if (is_space(c)) last_space = int(row.glyphs.size()) - 1;
  }

  void run() {
    bool stop = false;
    for (uint32_t si = 0; si < job.sections.size() && !stop; ++si) {
      const LayoutSection& sec = job.sections[si];
      const std::size_t end = std::min(sec.end, job.text.size());
      std::size_t i = std::min(sec.begin, end);
      if (row.glyphs.empty()) row.section = si;
      x += std::isfinite(sec.leading_space) ? sec.leading_space : 0.0f;
      while (i < end && !stop) {
        const std::string_view rest(job.text.data(), end);
        const char32_t c = engine::text::next_code_point(rest, i);
        if (c == U'\n' && job.break_on_newline) {
          if (!next_row(true, false, si)) stop = true;
          continue;
        }
        if (c == U'\r') continue;
        const float adv = advance_of(sf[si].font, c);
        if (std::isfinite(max_w) && !row.glyphs.empty() && !is_space(c) && x + adv > max_w + 1e-3f && !wrap(si)) {
          stop = true;
          break;
        }
        place(c, adv, si);
      }
    }
    if (!stop) rows.push_back(std::move(row));
  }
};

// The row limit cut text off: the last row ends with the overflow character,
// dropping glyphs until it fits the wrap width.
void elide_last_row(RowBuild& last, const LayoutJob& job, const std::vector<SectionFont>& sf, float max_w) {
  const uint32_t s = last.glyphs.empty() ? last.section : last.glyphs.back().section;
  const float e_adv = advance_of(sf[s].font, job.wrap.overflow_character);
  last.wrapped = false;
  while (!last.glyphs.empty() && std::isfinite(max_w) && row_width(last, sf) + e_adv > max_w)
    last.glyphs.pop_back();
  while (!last.glyphs.empty() && is_space(last.glyphs.back().chr)) last.glyphs.pop_back();
  PlacedGlyph pg;
  pg.chr = job.wrap.overflow_character;
  pg.pos = ImVec2(last.glyphs.empty() ? 0.0f : glyph_end(last.glyphs.back(), sf), 0.0f);
  pg.advance = e_adv;
  pg.font = sf[s].font.font;
  pg.scale = sf[s].font.scale;
  pg.section = s;
  last.glyphs.push_back(pg);
}

// Vertical placement: glyphs of one row share a baseline; then each row is
// aligned within the widest.
void place_rows(Galley& g, std::vector<RowBuild>& rows, const std::vector<SectionFont>& sf, Align halign) {
  float y = 0.0f;
  float width = 0.0f;
  g.rows.reserve(rows.size());
  for (RowBuild& rb : rows) {
    float asc = 0.0f, below = 0.0f;
    if (rb.glyphs.empty()) {
      asc = sf[rb.section].ascent;
      below = sf[rb.section].row_height - asc;
    }
    for (const PlacedGlyph& pg : rb.glyphs) {
      asc = std::max(asc, sf[pg.section].ascent);
      below = std::max(below, sf[pg.section].row_height - sf[pg.section].ascent);
    }
    const float w = row_width(rb, sf);
    Row r;
    r.ends_with_newline = rb.ends_with_newline;
    r.glyphs = std::move(rb.glyphs);
    for (PlacedGlyph& pg : r.glyphs) {
      const SectionFont& s = sf[pg.section];
      // pos.y is the top of the font's own line box.
      pg.pos.y = y + asc - s.font.ascent;
    }
    r.rect = Rect::from_xyxy(0.0f, y, w, y + asc + below);
    y += asc + below;
    width = std::max(width, w);
    g.rows.push_back(std::move(r));
  }
  if (halign != Align::Min) {
    for (Row& r : g.rows) {
      const float dx = halign == Align::Center ? (width - r.rect.width()) * 0.5f : width - r.rect.width();
      for (PlacedGlyph& pg : r.glyphs) pg.pos.x += dx;
      r.rect = r.rect.translate({dx, 0.0f});
    }
  }
  g.rect = Rect::from_xyxy(0.0f, 0.0f, width, y);
}

}  // namespace

Galley layout_uncached(Context& ctx, LayoutJob job) {
  Galley g;
  g.font_generation = ctx.fonts.generation;
  if (job.sections.empty()) {
    // Text without a section still gets a row of the body font's height.
    TextFormat f;
    f.font = style(ctx).font(TextStyle::Body);
    job.sections.push_back({0.0f, 0, job.text.size(), f});
  }
  const std::vector<SectionFont> sf = section_fonts(ctx, job);
  RowBreaker breaker(job, sf);
  breaker.run();
  g.elided = breaker.elided;
  if (g.elided && !breaker.rows.empty() && job.wrap.overflow_character != 0)
    elide_last_row(breaker.rows.back(), job, sf, breaker.max_w);
  place_rows(g, breaker.rows, sf, job.halign);
  g.job = std::move(job);
  return g;
}

std::shared_ptr<const Galley> layout(Context& ctx, LayoutJob job) {
  LayoutCache& lc = ctx.layouts;
  if (lc.generation != ctx.fonts.generation) {
    lc.entries.clear();
    lc.generation = ctx.fonts.generation;
  }
  const uint64_t h = job_hash(job);
  auto it = lc.entries.find(h);
  if (it != lc.entries.end() && it->second.galley->job == job) {
    it->second.last_used_frame = ctx.frame_nr;
    lc.hits++;
    return it->second.galley;
  }
  lc.misses++;
  auto g = std::make_shared<const Galley>(layout_uncached(ctx, std::move(job)));
  // A galley laid out with stand-in fonts is not kept: the next frame has the real ones.
  bool exact = true;
  for (const LayoutSection& s : g->job.sections) {
    const float key = font_size_key(s.format.font.size);
    bool found = false;
    for (const FontCache::Baked& b : ctx.fonts.baked)
      if (b.size == key && ctx.fonts.families[b.family].family == s.format.font.family) found = true;
    if (!found) exact = false;
  }
  if (exact) lc.entries[h] = {g, ctx.frame_nr};
  return g;
}

void prune_layout_cache(Context& ctx) {
  LayoutCache& lc = ctx.layouts;
  if (lc.generation != ctx.fonts.generation) {
    lc.entries.clear();
    lc.generation = ctx.fonts.generation;
    return;
  }
  std::erase_if(lc.entries, [&](const auto& e) { return e.second.last_used_frame < ctx.frame_nr; });
}

}  // namespace ui::tk
