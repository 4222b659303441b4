// Our OpenGL 3.3 core renderer of ImDrawData. It draws the same meshes the
// offscreen rasterizer draws and the same way: premultiplied vertex colours
// times premultiplied texels, blended "source + destination * (1 - source
// alpha)", the font atlas turned into premultiplied white with the
// rasterizer's coverage rule. Needs a current GL 3.3 core context for every
// call except the pure helpers at the end.
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/tk/image.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/damage.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/still_lists.hpp"

namespace ui::tk {

// Of one row of a picture's texels: its first and last column with any byte
// not zero (none: first > last).
struct LitSpan {
  int32_t first = 1, last = 0;
  bool dark() const { return first > last; }
};

struct GlTexture {
  uint32_t name = 0;  // GL texture object
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t version = 0;  // the atlas version it holds; 0 for other textures
  bool freed = false;    // freed by its owner, still drawable until swept
  uint64_t freed_at = 0; // frame number at which it was freed
  uint64_t generation = 0;  // changes whenever its texels do
  bool bottom_up = false;   // painted by a pass: rows from the bottom
  bool window_order = false;  // texels in the window's byte order (see GlRenderer)
  // Of an uploaded picture: each row's span of texels with light, as of
  // generation `lit_generation` (see GlRenderer::cut_pictures).
  std::vector<LitSpan> lit;
  uint64_t lit_generation = 0;
  // Of a texture in the window's order: an RGBA copy for the draws that
  // tint it, and the generation it copies.
  uint32_t tinted = 0;
  uint64_t tinted_generation = 0;
  // Of a layer copied onto the window (GlRenderer::copy_layers): its texels
  // with the rows from the top, as the window keeps its own, and the
  // generation they copy.
  uint32_t window_rows = 0;
  uint64_t window_rows_generation = 0;
  // Painted by a pass into this very GL texture, in frame `painted_in`, and
  // not copied out since (see GlRenderer::software).
  bool painted = false;
  uint64_t painted_in = 0;
};

// A GL name waiting for the frames that may still read it to finish.
struct RetiredTexture {
  uint32_t name = 0;
  uint64_t retired_at = 0;
};

// The last frame, left in the window's back buffer by a runner that shows a
// frame by copying from that buffer rather than swapping it away, and what
// drew it (damage.hpp): a frame that differs from it in a few places is
// drawn there only.
struct KeptFrame {
  bool valid = false;  // the back buffer holds the last frame drawn
  std::vector<DrawnList> lists;
  DrawnTarget target;
  std::array<float, 4> clear{0, 0, 0, 0};
  bool cleared = false;
  // What the frame just drawn changed, rows from the top: all of it when `whole`.
  std::vector<PixelBox> changed;
  bool whole = true;
  uint64_t damage_only_frames = 0;  // frames drawn from their damage so far
  uint64_t changed_vertices = 0;    // commands damaged only over the triangles they changed, so far
};

struct GlRenderer {
  uint32_t program = 0;
  uint32_t vao = 0;
  uint32_t vbo = 0;
  uint32_t ebo = 0;
  // Bytes of storage the buffers hold. They grow, never shrink, and a list
  // is written into them in place: a software driver clears every new
  // storage, so a new one for each list of each frame costs as much again.
  std::size_t vbo_bytes = 0;
  std::size_t ebo_bytes = 0;
  int loc_projection = -1;
  int loc_texture = -1;
  int loc_flip_v = -1;
  uint32_t flat_program = 0;  // for tk::UNTEXTURED commands: no texture to sample
  int loc_flat_projection = -1;
  // For a layer's untinted quads drawn without blending or kept in the
  // window's byte order: the texel alone, no colour to interpolate and
  // multiply.
  uint32_t texel_program = 0;
  int loc_texel_projection = -1;
  int loc_texel_flip_v = -1;
  bool texel_program_on = true;  // off: those commands go through `program`
  // An opaque, untinted layer's texture, a kept run's and every colour
  // image's (the aircraft pictures) keep their texels in BGRA order, a
  // window's own on X11 and Windows: a software driver then shows them for a
  // fraction of the work of converting every texel. Only the texel program
  // draws such a texture; a draw that tints one samples its RGBA copy
  // (GlTexture::tinted). Off (or the texel program off): RGBA as the rest.
  bool window_bgra = true;
  uint32_t white = 0;  // 1x1 opaque white: untextured and unknown-id draws
  uint32_t fbo = 0;    // made on the first offscreen pass

  std::map<ImTextureID, GlTexture> textures;
  std::vector<RetiredTexture> retired;
  // Frames rendered so far. A texture freed or replaced while frame F is
  // built is still drawn by F and deleted once F + 1 has been rendered too.
  uint64_t frame_nr = 0;
  uint64_t generations = 0;  // the last texture generation given out

  // Draw lists that stand still are kept in textures (still_lists.hpp); off
  // unless asked for (the window runner asks).
  bool keep_still_lists = false;
  std::unique_ptr<StillLists> still;
  // The back buffer keeps the last frame until the next is drawn (nothing
  // swaps it away), so only the damage is drawn again; off unless the
  // window runner says so.
  bool keep_last_frame = false;
  KeptFrame kept;
  // The driver rasterizes on the processor (Mesa's llvmpipe); the window
  // runner says so. Its threads start on what was drawn only at a flush, so
  // a frame is flushed every FLUSH_TRIANGLES triangles, rasterized while the
  // rest is still being set up. And it keeps every scene it drew, finished or
  // not, holding the texture each drew into: a draw that samples such a
  // texture waits for all the drawing before it. A pass's picture is
  // therefore sampled, from the frame after it was painted, from a copy that
  // no scene drew into.
  bool software = false;
  uint32_t unflushed = 0;  // triangles handed to the driver since its last flush
  // A frame drawn whole that begins with an opaque layer over the whole
  // window copies the layer's texels onto it, in place of the clear and the
  // layer's quad: a software driver copies the rows where it would run a
  // shader for every pixel (the start screen's sky was a third of its
  // processor time). The copy is of GlTexture::window_rows, so only where the
  // driver keeps a texture's rows from the top on asking (Mesa's
  // GL_MESA_framebuffer_flip_y), as it keeps the window's; the pixels are
  // the ones the quad draws.
  bool copy_layers = false;
  bool flip_y = false;  // the driver has GL_MESA_framebuffer_flip_y
  const ImDrawCmd* copied_first = nullptr;  // the command so copied in the frame being drawn
  uint64_t layers_copied = 0;               // frames that began so, all told
  // A picture's quad is drawn, blended, only over the boxes where its
  // texels have light (picture_boxes): a texel of zeros adds nothing, and a
  // software driver shades every pixel of a quad, the empty air around an
  // aircraft too. The scissor leaves each pixel drawn as it was.
  bool cut_pictures = true;
  uint64_t pictures_cut = 0;  // quads so drawn in part, all told

  GlRenderer() = default;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  GlRenderer(GlRenderer&& other) noexcept;
  GlRenderer& operator=(GlRenderer&& other) noexcept;
  ~GlRenderer();  // releases the GL objects; the context must still be current
};

// Renders a freed texture outlives: the frame being built (which may draw it)
// and the next one, by which time the driver is done with the first.
inline constexpr uint64_t RETIRE_FRAMES = 2;

// Triangles a software driver is handed between flushes (GlRenderer::software).
inline constexpr uint32_t FLUSH_TRIANGLES = 4096;

// Compiles the shaders and makes the buffers. Fails with a text when there is
// no current context, it is older than 3.3, or a shader does not build.
std::expected<void, std::string> create_gl_renderer(GlRenderer& r);
// Deletes every GL object at once (only when no frame is in flight any more,
// that is, at shutdown).
void destroy_gl_renderer(GlRenderer& r);

// Uploads the atlas when its version differs from the copy held under its id
// (a new GL texture each time; the old one is retired, not deleted). `made`
// may hold atlas_coverage_texels of the atlas's coverage, made ahead on
// another thread; it is used when its size fits, else the texels are made here.
void upload_atlas(GlRenderer& r, const TextureImage& atlas, std::span<const uint8_t> made = {});

// Applies texture updates in order, as the rasterizer's apply_updates does:
// a whole image replaces (or creates) the texture under its id, a patch is
// copied into the existing one (pixels past its edges are dropped; a patch
// for an unknown id is ignored). Colour images are premultiplied already;
// font images go through the coverage rule.
void apply_updates(GlRenderer& r, std::span<const TextureUpdate> updates);

// The owner is done with the texture; it stays drawable for the frame being
// built and is deleted RETIRE_FRAMES frames later. Unknown ids are ignored.
void free_texture(GlRenderer& r, ImTextureID id);

// Paints each pass into its texture (made, or made anew at another size,
// under the pass's id), then binds the window's framebuffer again. Call
// before render() of the same frame; textures it replaces are retired.
void render_passes(GlRenderer& r, std::span<const OffscreenPass> passes);

// Draws the frame into the current framebuffer of fb_width x fb_height
// pixels, after clearing it to the premultiplied clear colour (when given),
// then sweeps retired textures. With keep_last_frame, over the last frame
// where that is what it draws: `kept.changed` says what it changed. Paint callbacks are called with ImGui's
// contract; ImDrawCallback_ResetRenderState restores our state.
void render(GlRenderer& r, const ImDrawData* frame, int fb_width, int fb_height,
            const std::array<float, 4>* clear_color);

// Reads the current framebuffer's w x h pixels as an opaque RGBA image, rows
// from the top (GL hands them bottom-up).
ColorImage read_pixels(int width, int height);

// Helpers with no GL calls.
// The premultiplied white texels of a (c, c, c, c) atlas: each c replaced by
// coverage_alpha(c / 255) in every channel.
std::vector<uint8_t> atlas_texels(std::span<const uint8_t> rgba);
// The same rule on one coverage byte a texel: the single channel the atlas is
// uploaded as and sampled (c, c, c, c) from.
std::vector<uint8_t> atlas_coverage_texels(std::span<const uint8_t> coverage);
// Each row's span of texels with light, of packed RGBA rows.
std::vector<LitSpan> lit_spans(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// A quad showing a picture: its corners in pixels (rows from the top) and
// the texture coordinates there, each following x or y alone.
struct PictureQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
// Rows of pixels a box of picture_boxes spans at least, and the most boxes.
inline constexpr int PICTURE_BAND_ROWS = 24;
inline constexpr int PICTURE_BOXES = 16;
// The boxes (pixels, rows from the top, within the quad's) outside which the
// quad, sampling the picture whose rows have the spans `lit` (its width
// `width`) bilinearly or nearest, samples only texels of zeros. Nothing: it
// samples none with light. False where the quad's coordinates leave [0, 1]
// or are not finite, or it has no width or height: then it is drawn whole.
bool picture_boxes(const PictureQuad& q, std::span<const LitSpan> lit, uint32_t width, std::vector<PixelBox>& out);
// Reverses the row order of packed RGBA rows.
void flip_rows(std::vector<uint8_t>& rgba, int width, int height);
// The orthographic projection of ImGui's display rectangle onto clip space,
// column-major, y pointing down. `rows_from_top`: the top of the rectangle
// goes to the framebuffer's first row (a texture read with v = 0 at the top)
// rather than to the window's top.
std::array<float, 16> ortho_projection(ImVec2 display_pos, ImVec2 display_size, bool rows_from_top = false);
// A clip rectangle of the frame (points) as a GL scissor box (pixels, origin
// at the bottom left): x, y, width, height. Empty when it covers no pixel.
struct ScissorBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};
ScissorBox scissor_box(const ImVec4& clip, ImVec2 display_pos, ImVec2 fb_scale, int fb_width, int fb_height,
                       bool rows_from_top = false);

}  // namespace ui::tk
