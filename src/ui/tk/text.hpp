// Text layout: jobs with sections (font, size, colour, extra letter spacing),
// wrapping, and the laid-out result (a galley) with measured extents.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/tk/color.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/geom.hpp"

namespace ui::tk {

struct Context;

enum class Align : uint8_t { Min, Center, Max };

enum class TextStyle : uint8_t { Small, Body, Monospace, Button, Heading };

struct TextFormat {
  FontId font;
  // Added after every character, the last one included.
  float extra_letter_spacing = 0.0f;
  // Row height; unset uses the font's line box.
  std::optional<float> line_height;
  Color32 color = Color32::from_gray(200);

  bool operator==(const TextFormat&) const = default;
};

struct LayoutSection {
  float leading_space = 0.0f;  // extra space before the section's first character
  std::size_t begin = 0;       // byte range into LayoutJob::text
  std::size_t end = 0;
  TextFormat format;

  bool operator==(const LayoutSection&) const = default;
};

struct TextWrapping {
  float max_width = INF;       // INF: never wrap
  uint32_t max_rows = 0;       // 0: no limit
  bool break_anywhere = false; // break inside words even when a space is available
  char32_t overflow_character = U'\u2026';  // ends the last row when rows are cut; 0 for none

  bool operator==(const TextWrapping&) const = default;
};

struct LayoutJob {
  std::string text;
  std::vector<LayoutSection> sections;
  TextWrapping wrap;
  bool break_on_newline = true;
  Align halign = Align::Min;  // rows within the galley's width

  void append(std::string_view s, float leading_space, const TextFormat& format);
  static LayoutJob single_section(std::string text, const TextFormat& format);
  // One section, wrapped at wrap_width (INF for one line per paragraph).
  static LayoutJob simple(std::string text, const FontId& font, Color32 color, float wrap_width = INF);

  bool operator==(const LayoutJob&) const = default;
};

struct PlacedGlyph {
  char32_t chr = 0;
  ImVec2 pos{0, 0};  // pen position, y at the top of the font's line box
  float advance = 0.0f;
  ImFont* font = nullptr;
  float scale = 1.0f;
  uint32_t section = 0;
};

struct Row {
  std::vector<PlacedGlyph> glyphs;
  Rect rect;  // relative to the galley's top-left
  bool ends_with_newline = false;
};

// Laid-out text. Glyph positions are relative to the galley's top-left; the
// ImFonts it points at live as long as the context's fonts are not redefined.
struct Galley {
  LayoutJob job;
  std::vector<Row> rows;
  Rect rect;  // (0,0) to the widest row's width and the total height
  bool elided = false;
  uint64_t font_generation = 0;

  ImVec2 size() const { return rect.size(); }
  std::size_t glyph_count() const;
};

// Lays a job out. Identical jobs laid out in one frame or the next share one
// galley; the cache forgets galleys unused for a frame and every galley when
// the font atlas is rebuilt.
std::shared_ptr<const Galley> layout(Context& ctx, LayoutJob job);
Galley layout_uncached(Context& ctx, LayoutJob job);

// Per-context cache of galleys; lives in Context.
struct LayoutCache {
  struct Entry {
    std::shared_ptr<const Galley> galley;
    uint64_t last_used_frame = 0;
  };
  std::unordered_map<uint64_t, Entry> entries;  // by the job's hash
  uint64_t generation = 0;
  uint64_t hits = 0, misses = 0;
};
// Drops galleys not used since the previous frame; called at frame start.
void prune_layout_cache(Context& ctx);

// Text with optional formatting, the input of labels. Unset fields take the
// label's defaults (the style's body text and text colour).
struct RichText {
  std::string text;
  std::optional<float> size;
  std::optional<FontFamily> family;
  std::optional<TextStyle> text_style;
  float extra_letter_spacing = 0.0f;
  std::optional<Color32> color;

  RichText() = default;
  RichText(std::string t) : text(std::move(t)) {}
  RichText(std::string_view t) : text(t) {}
  RichText(const char* t) : text(t) {}

  RichText& with_size(float s) { size = s; return *this; }
  RichText& with_family(FontFamily f) { family = std::move(f); return *this; }
  RichText& with_style(TextStyle s) { text_style = s; return *this; }
  RichText& with_letter_spacing(float s) { extra_letter_spacing = s; return *this; }
  RichText& with_color(Color32 c) { color = c; return *this; }
};

}  // namespace ui::tk
