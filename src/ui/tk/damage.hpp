// Damage: the pixels of a frame that may differ from the frame before.
//
// Under a software GL driver a frame costs the pixels its triangles fill, and
// most of a frame is the frame before: a panel at rest around a turning
// globe, a pulsing dot or a ticking clock. The window's renderer keeps the
// last frame's picture; each command of the new frame is matched, in order,
// with an equal command of the last one (same list, same clip rectangle,
// texture and its texels, blending, triangles, vertices), and the boxes of the
// commands left unmatched on either side are the damage. Outside it every
// pixel is made by the same commands in the same order as before, so it is
// the kept picture's; inside it the frame is cleared and drawn again, each
// command cut to each box of damage (the triangles that reach the box, the
// scissor on the box), which leaves the pixels it reaches exactly as a whole
// drawing makes them.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "ui/tk/layer_cache.hpp"
#include "ui/tk/still_lists.hpp"

namespace ui::tk {

// A command as a later frame compares it: everything that decides its
// pixels, hashed, and the pixels it may change.
struct DrawnCmd {
  uint64_t hash = 0;
  PixelBox box;
};

// A frame's lists as they were drawn.
struct DrawnList {
  const ImDrawList* list = nullptr;
  bool blend_in = true;  // blending as the list begins (a list may switch it for the next)
  bool blend_out = true;
  std::vector<DrawnCmd> cmds;
  // The textures it samples, with the generation each held.
  std::vector<std::pair<ImTextureID, uint64_t>> sampled;
};

// Where a frame is drawn: the display rectangle's corner and the pixels per point.
struct DrawnTarget {
  ImVec2 pos{0, 0};
  ImVec2 scale{1, 1};
  int fb_width = 0, fb_height = 0;
  bool operator==(const DrawnTarget&) const;
};

// The generation of a texture's texels (0 for an unknown id).
using TextureGeneration = std::function<uint64_t(ImTextureID)>;

// What decides a command's pixels, as one number: its clip rectangle, texture
// and the texture's generation, callback, blending, and its triangles' vertices
// in order (where they lie in the list's buffers does not count).
uint64_t command_hash(const ImDrawList& list, const ImDrawCmd& cmd, uint64_t texture_generation, bool blend);

// The pixels a command may change: the box of its triangles (wholly
// transparent ones change nothing while blending), widened by a pixel, within
// its clip rectangle and the framebuffer. Where its vertices lie together it
// is the box of them all, transparent or not, and empty where every one is
// transparent while blending.
PixelBox command_box(const ImDrawList& list, const ImDrawCmd& cmd, bool blend, const DrawnTarget& target);

// Mesa's software driver hands a long draw to its rasterizer in runs of this
// many indices, and a run whose count is a multiple of six two triangles at
// a time, drawing a pair that makes an upright rectangle as one, its colours
// rounded a level apart from the two triangles'. Other runs it draws a
// triangle at a time.
inline constexpr unsigned DRIVER_RUN = 1023;

// The indices a command needs drawn within `box` (pixels, rows from the top),
// appended to `out`: first `loose`, then `whole`. Every triangle that can
// reach the box is kept, and each is drawn as the whole command draws it:
// from the runs drawn a triangle at a time only the triangles that reach the
// box (their run padded with an empty triangle where the driver would take
// it two at a time), and a run drawn two at a time whole, in its own draw.
// Nothing where no triangle reaches the box, or the command reaches past the
// list's indices (drawn as nothing).
struct BoxIndices {
  uint32_t loose = 0;
  uint32_t whole = 0;
};
BoxIndices indices_within(const ImDrawList& list, const ImDrawCmd& cmd, const PixelBox& box, const DrawnTarget& target,
                          std::vector<ImDrawIdx>& out);

// The same for several boxes, each triangle measured once: the indices for
// each box appended to `out` in the boxes' order, their counts in `got`
// (as many as the boxes). A triangle whose box lies within `away` (points),
// which the caller knows lies apart from every box, is not measured further.
void indices_within_each(const ImDrawList& list, const ImDrawCmd& cmd, std::span<const PixelBox> boxes,
                         const DrawnTarget& target, std::vector<ImDrawIdx>& out, std::span<BoxIndices> got,
                         const Rect& away = Rect::nothing());

// The lowest and the highest of `n` indices (n > 0).
void index_extremes(const ImDrawIdx* idx, unsigned n, unsigned& lo, unsigned& hi);

// Whether the callback is one the renderer honours itself: blending off and on.
bool blend_switch(ImDrawCallback callback);

// A list's buffers and commands as the last frame drew them (all empty where
// they are not known).
struct ListBefore {
  std::span<const ImDrawVert> vtx;
  std::span<const ImDrawIdx> idx;
  std::span<const CmdRecord> cmds;
};
using ListsBefore = std::function<ListBefore(const ImDrawList*)>;

// Hashes the list's commands (boxes left empty) and notes the textures it
// samples. `blend` is blending as it begins, and as it ends on return. With
// `before` (the list as the last frame drew it), a command of at least
// FRESH_INDICES indices that differs from the one in its place then (the
// same clip and texture, other triangles or vertices: a globe turning) is
// given a hash nothing else has, not hashed: it could match no command of
// the last frame but an equal one elsewhere in the list, and that costs
// only its box drawn again.
inline constexpr unsigned FRESH_INDICES = 4096;
DrawnList hash_list(const ImDrawList& list, bool& blend, const TextureGeneration& generation,
                    const ListBefore* before = nullptr);

// A command that kept its clip, texture, blending and triangles but changed
// some of its vertices (dots twinkling in turn) is damaged only over the
// triangles that changed, in at most this many boxes: past them, each more
// joins the box it grows least.
inline constexpr std::size_t FINE_BOXES = 16;
// Past this many changed triangles within its clip it moved as a whole: its boxes.
inline constexpr std::size_t FINE_TRIANGLES = 256;
// Nor is a command whose boxes then and now span more than this share of
// the framebuffer followed triangle by triangle: its boxes.
inline constexpr double FINE_SHARE = 0.25;

// Matches the frame's lists with the last frame's, in order, and each matched
// list's commands with its last commands, in order. Fills the boxes of the
// new lists (taken over from matched commands, measured for the rest) and
// returns the boxes of every command matched on neither side, empty ones left
// out. With `before`, a command left unmatched that differs from the last
// frame's next unmatched one only in some vertices (and spans at most
// FINE_SHARE of the framebuffer) gives the boxes of the
// triangles that changed (old and new) in place of both commands' boxes, and
// one that drew nothing in place of the next that drew nothing gives none;
// both counted in `changed_vertices`.
std::vector<PixelBox> diff_frames(std::span<const DrawnList> last, std::span<DrawnList> now,
                                  std::span<const ImDrawList* const> lists, const DrawnTarget& target,
                                  const ListsBefore& before = {}, uint64_t* changed_vertices = nullptr);

// Boxes joined until none overlaps another and at most `most` are left,
// joining first the pair whose joint box adds the fewest pixels; past that,
// pairs are joined while their joint box adds at most `free_pixels` (none
// when it is negative).
std::vector<PixelBox> join_boxes(std::vector<PixelBox> boxes, std::size_t most, int64_t free_pixels = -1);

// The pixels within both boxes.
PixelBox intersect(const PixelBox& a, const PixelBox& b);

}  // namespace ui::tk
