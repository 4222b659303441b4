// Fonts: faces registered by key, families as ordered lists of faces (a glyph
// missing from one face comes from the next), and text at any size.
//
// ImGui 1.86 bakes each font at a fixed pixel size into one atlas texture. The
// cache keeps one baked ImFont per (family, size): the family's faces are
// merged into it in order, so fallback glyphs come for free. A size first asked
// for during a frame is drawn with the nearest baked size of its family (scaled)
// and baked before the next frame begins, when the atlas is rebuilt. Sizes are
// em sizes in points (one point is one pixel here), kept in half-point steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/geom.hpp"

namespace ui::tk {

struct Context;

enum class FamilyKind : uint8_t { Proportional, Monospace, Named };

struct FontFamily {
  FamilyKind kind = FamilyKind::Proportional;
  std::string name;  // Named families only

  static FontFamily proportional() { return {}; }
  static FontFamily monospace() { return {FamilyKind::Monospace, {}}; }
  static FontFamily named(std::string_view n) { return {FamilyKind::Named, std::string(n)}; }
  bool operator==(const FontFamily&) const = default;
};

struct FontId {
  float size = 14.0f;
  FontFamily family;

  bool operator==(const FontId&) const = default;
};

// A TrueType face held in memory for the life of every context that uses it.
struct FontData {
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
  int index = 0;         // face index inside the file
  bool builtin = false;  // ImGui's own embedded face (ProggyClean); bytes unused

  bool operator==(const FontData&) const = default;
};

// Key of ImGui's embedded face: the toolkit's default proportional and
// monospace face, and the last fallback of every family.
inline constexpr std::string_view DEFAULT_FACE = "ProggyClean";

struct FontDefinitions {
  std::map<std::string, FontData, std::less<>> font_data;
  std::vector<std::pair<FontFamily, std::vector<std::string>>> families;

  // DEFAULT_FACE alone in the proportional and monospace families.
  static FontDefinitions defaults();
  // The face list of a family, or nullptr.
  std::vector<std::string>* family(const FontFamily& f);
  const std::vector<std::string>* family(const FontFamily& f) const;

  bool operator==(const FontDefinitions&) const = default;
};

// Glyphs baked for every font: Latin-1, Latin Extended-A, General Punctuation,
// arrows, minus and the comparison signs. Zero-terminated ImGui range list.
const ImWchar* glyph_ranges();

// A font ready to draw a given size: the baked ImFont and the factor from its
// pixels to the size asked for.
struct ResolvedFont {
  ImFont* font = nullptr;
  float scale = 1.0f;
  float row_height = 0.0f;  // line box height at the size asked for
  float ascent = 0.0f;      // from the top of the line box to the baseline
  bool exact = false;       // false while the size waits for the next rebuild
};

// An atlas baked for contexts that share fonts (see FontCache::share): built
// once per process for its definitions and sizes, never changed afterwards.
struct SharedAtlas;

// Per-context state; lives inside Context.
struct FontCache {
  struct Family {
    FontFamily family;
    std::vector<std::string> faces;
    float px_per_em = 1.0f;  // line box height of the first face per em
    float ascent_per_px = 0.8f;  // baseline depth in the line box, per pixel of its height
    // No face of the family has the arrows: they are drawn into the atlas.
    bool draw_arrows = false;
    float arrow_axis_em = 0.3f;       // height of the arrows' centre line above the baseline
    float arrow_thickness_em = 0.07f; // stroke width, from the minus sign
  };
  struct DrawnGlyph {
    int rect = 0;        // ImFontAtlas custom rectangle, the glyph inside its padding
    char32_t chr = 0;
    float thickness = 1;  // pixels
    ImFont* font = nullptr;
    float advance = 0.0f;
    ImVec2 offset;  // of the glyph's top left corner from the pen
  };
  struct Baked {
    uint16_t family = 0;
    float size = 0.0f;  // em size (the key)
    ImFont* font = nullptr;
  };
  // One size's glyphs as FreeType rasterised them, in an atlas of their own,
  // kept while the definitions stand: a rebuild for a new size rasterises
  // that size alone and copies each other size's glyphs in as one block.
  // Never changed once rasterised, so contexts that share atlases share
  // their parts too.
  struct Part {
    uint16_t family = 0;
    float size = 0.0f;
    std::unique_ptr<ImFontAtlas> atlas;
    ImFont* font = nullptr;
  };

  FontDefinitions definitions = FontDefinitions::defaults();
  bool definitions_dirty = true;
  std::vector<Family> families;
  std::vector<Baked> baked;                    // sorted by (family, size)
  std::vector<std::pair<uint16_t, float>> pending;  // sizes to bake at the next rebuild
  std::vector<FontId> wanted;                  // every size ever asked for, kept across definition changes
  std::vector<std::shared_ptr<const Part>> parts;  // rasterised sizes
  uint64_t parts_rasterised = 0;               // sizes rasterised into parts so far, ever
  uint64_t generation = 0;                     // bumped by every rebuild
  // Threads that rasterise the glyphs of a rebuild, each its share of the
  // sizes; 0: as many as the machine has, at most 4. One builds them all on
  // the calling thread. Either way every glyph comes out the same.
  unsigned bake_workers = 0;
  // Take each atlas from a process-wide store instead of baking it: a context
  // asking for the same definitions and sizes as an earlier one (any earlier
  // context that shared) gets that one's atlas, pixel for pixel what its own
  // bake would make. Set by create_context; tests make hundreds of contexts.
  bool share = false;
  // Keep ImGui's RGBA copy of the atlas (ContextOptions::rgba_atlas).
  bool rgba = true;
  std::shared_ptr<SharedAtlas> shared;  // the atlas the context draws with, when sharing
};

// Hands new definitions to the context; the atlas is rebuilt before the next
// frame (at once when called between frames and flush_fonts follows).
void set_fonts(Context& ctx, FontDefinitions defs);
// Asks for a size to be baked before the next frame.
void preload_font(Context& ctx, const FontId& id);
// The font to draw `id` with now. A size not baked yet is queued and the
// nearest baked size of the family stands in. An unknown family draws with
// the proportional family.
ResolvedFont resolve_font(Context& ctx, const FontId& id);
// Rebuilds the atlas if definitions or sizes are pending; only between frames.
// Returns true when it rebuilt.
bool flush_fonts(Context& ctx);
bool fonts_pending(const Context& ctx);
uint64_t font_generation(const Context& ctx);
// The em size key a size is baked under (half-point steps, 4..256).
float font_size_key(float size);

}  // namespace ui::tk
