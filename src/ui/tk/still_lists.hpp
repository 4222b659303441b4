// Draw lists that stand still, kept in textures by the window's GL renderer.
//
// Under a software GL driver a frame costs the pixels its triangles fill, and
// a panel at rest fills its area two or three times over every frame (a
// shadow, a glow, a translucent body, then its cards) for the same picture.
// The renderer compares each draw list with the one it drew the frame before;
// a run of consecutive lists that has stood still for STILL_FRAMES frames is
// painted once into a texture, as a cached layer is (layer_cache.hpp), and
// shown as quads over the tiles it covers until a list of the run, a texture
// it samples or the framebuffer changes. A run that would not save pixels
// (a few glyphs spread over the window) is drawn as before.
//
// Premultiplied "over" being associative, a run laid over what is below from
// its texture gives what drawing it in place gives, but for the 8-bit
// rounding of the texture (none under an opaque first shape).
#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "ui/tk/layer_cache.hpp"

namespace ui::tk {

// Frames a list must have come out the same before it is kept.
inline constexpr uint32_t STILL_FRAMES = 2;
// A run is kept only when its triangles fill at least this many pixels for
// each pixel its texture shows.
inline constexpr double STILL_GAIN = 1.3;
// Records of lists and runs unseen this many frames are let go.
inline constexpr uint64_t STILL_IDLE_FRAMES = 120;

// The fields of a command that decide what it draws.
struct CmdRecord {
  ImVec4 clip{0, 0, 0, 0};
  ImTextureID texture = nullptr;
  unsigned vtx_offset = 0;
  unsigned idx_offset = 0;
  unsigned elem_count = 0;
  ImDrawCallback callback = nullptr;
  void* callback_data = nullptr;
  bool operator==(const CmdRecord& o) const;
};

// A list as it was last drawn.
struct ListRecord {
  std::vector<ImDrawVert> vtx;
  std::vector<ImDrawIdx> idx;
  std::vector<CmdRecord> cmds;
  uint32_t still = 0;       // frames in a row it came out the same
  uint64_t changed_at = 0;  // the frame it last changed in
  uint64_t seen_at = 0;
  // Where it changed in the frame just noted, the frame before's buffers
  // and commands (what it drew then); `before_valid` says they are.
  std::vector<ImDrawVert> vtx_before;
  std::vector<ImDrawIdx> idx_before;
  std::vector<CmdRecord> cmds_before;
  bool before_valid = false;
};

// Compares the list with its record; a list that differs is recorded anew.
// Returns whether it stood still since the last frame.
bool note_list(ListRecord& rec, const ImDrawList& list, uint64_t frame);

// Whether a renderer may paint the list into a texture: it calls no
// callbacks but the toolkit's blend switches.
bool paintable(const ImDrawList& list);

// Runs of consecutive lists that may be kept (ok[i] non-zero), longest first
// in draw order: first index and count.
struct ListRun {
  int first = 0;
  int count = 0;
  bool operator==(const ListRun&) const = default;
};
std::vector<ListRun> runs_of(std::span<const uint8_t> ok);

// The pixel box the lists' triangles reach within their clip rectangles and
// a framebuffer of fb_width x fb_height pixels.
PixelBox drawn_box(std::span<const ImDrawList* const> lists, ImVec2 scale, int fb_width, int fb_height);
// The pixels the lists' triangles fill within their clip rectangles, each
// overlap counted again (a triangle cut by its clip counts by the part of its
// bounding box inside: a close enough share).
double filled_pixels(std::span<const ImDrawList* const> lists, ImVec2 scale);

// A run kept in a texture, as the renderer holds it.
struct StillRun {
  std::vector<const ImDrawList*> lists;
  ImTextureID texture = nullptr;
  PixelBox box;
  std::vector<PixelBox> tiles;  // the quads that show it
  ImVec2 scale{0, 0};
  int fb_width = 0, fb_height = 0;
  uint64_t painted_at = 0;  // 0: not painted (not worth it)
  bool worth = false;
  // Textures its lists sample, with the generation each held when painted.
  std::vector<std::pair<ImTextureID, uint64_t>> sampled;
  uint64_t used_at = 0;
};

// The renderer's lists and runs between frames.
struct StillLists {
  std::unordered_map<const ImDrawList*, ListRecord> records;
  std::vector<StillRun> runs;
  uint64_t frame = 0;
  uint64_t next_texture = 0;
};

// The distinct textures the lists sample.
std::vector<ImTextureID> sampled_textures(std::span<const ImDrawList* const> lists);

}  // namespace ui::tk
