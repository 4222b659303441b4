// The toolkit context: one ImGui context plus what ImGui lacks (font cache,
// style, layout cache, repaint requests), usable with or without a window.
//
// Headless use:
//   auto ctx = ui::tk::create_context();
//   ui::theme::install(*ctx);
//   ui::tk::FrameOutput out = ui::tk::run_frame(*ctx, {.screen_rect = {{0,0},{800,600}}},
//       [&](ui::tk::Context& c) { ... paint ... });
//   rasterize(out.draw_data, out.atlas);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ui/tk/cursor.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/style.hpp"
#include "ui/tk/text.hpp"

namespace ui::tk {

enum class Layer : uint8_t { Background, Foreground };

namespace probe {
struct Log;
}

// The font atlas as premultiplied RGBA, 8 bits a channel, rows top to bottom
// without padding: every texel is (c, c, c, c) with c the glyph coverage, the
// white pixel (255, 255, 255, 255). Draw commands name it by id.
struct TextureImage {
  ImTextureID id = nullptr;
  int width = 0;
  int height = 0;
  // width * height * 4 bytes, owned by the context; null when the context
  // keeps no RGBA copy (ContextOptions::rgba_atlas).
  const uint8_t* pixels = nullptr;
  // The same atlas as one coverage byte a texel (c above), width * height
  // bytes owned by the context; null when only the RGBA copy is at hand.
  const uint8_t* coverage = nullptr;
  uint64_t version = 0;             // changes whenever the pixels change

  std::span<const uint8_t> bytes() const {
    return {pixels, pixels ? std::size_t(width) * std::size_t(height) * 4 : 0};
  }
  // Whether there are texels at all, in either form.
  bool has_texels() const { return (pixels != nullptr || coverage != nullptr) && width > 0 && height > 0; }
  // The coverage of texel i, from whichever form there is (0 without texels).
  uint8_t coverage_at(std::size_t i) const {
    if (coverage != nullptr) return coverage[i];
    return pixels != nullptr ? pixels[4 * i + 3] : uint8_t(0);
  }
};

// Id under which the atlas appears in draw commands unless a renderer sets its own.
inline const ImTextureID DEFAULT_ATLAS_ID = reinterpret_cast<ImTextureID>(intptr_t(1));

struct Context {
  ImGuiContext* imgui = nullptr;
  FontCache fonts;
  LayoutCache layouts;
  bool dark = true;
  Style dark_style = default_style(true);
  Style light_style = default_style(false);

  double time = 0.0;        // input time of the current frame, seconds
  float dt = 1.0f / 60.0f;  // the frame's step
  uint64_t frame_nr = 0;    // frames begun so far
  bool in_frame = false;
  Rect screen_rect;
  double repaint_after = INF;  // seconds; requests of the current frame
  Rect panel_free;             // space not yet taken by docked panels (tk::panels)
  // The frame is laid out only to learn the font sizes it draws and is never
  // shown (see sizing_pass).
  bool sizing_pass = false;

  // The cursor asked for through set_cursor_icon, in which frame, and what
  // ImGui was told then (a later request through ImGui overrides ours).
  CursorIcon cursor = CursorIcon::Default;
  uint64_t cursor_frame = 0;
  int cursor_imgui = 0;

  // The last frame in which a field said the keyboard is on its way to it
  // (see claim_keyboard).
  uint64_t keyboard_claim_frame = 0;

  ImTextureID atlas_id = DEFAULT_ATLAS_ID;
  uint64_t atlas_version = 0;
  uint64_t atlas_version_output = 0;  // what the last frame output handed out
  uint64_t atlas_rebuilds = 0;
  // The atlas ImGui made with the context, while it draws with a shared one
  // (FontCache::share); handed back to ImGui to delete.
  ImFontAtlas* own_atlas = nullptr;

  ImGuiContext* previous_imgui = nullptr;  // restored when the frame ends

  // A cover said ahead this frame (tk/cover.hpp): what `ahead_list` would
  // draw wholly within `ahead_hidden` is not built. Off for good once a
  // cover said ahead failed to come.
  const ImDrawList* ahead_list = nullptr;
  uint64_t ahead_frame = 0;
  Rect ahead_hidden = Rect::nothing();
  bool ahead_off = false;

  // What the frame put on screen, for tests (tk/probe.hpp); null when off.
  std::unique_ptr<probe::Log> probe;

  // The renderer paints offscreen passes (tk/layer_cache.hpp), and the layers
  // kept for it.
  bool offscreen_layers = false;
  LayerStorePtr layers;

  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();
};

struct ContextOptions {
  // Atlases from the process-wide store (FontCache::share) instead of baked
  // for this context alone: for the many short-lived contexts of tests.
  bool share_fonts = false;
  // Keep an RGBA copy of the atlas beside its coverage bytes. A renderer that
  // reads the coverage alone (the GL window's, the tests' pictures) does
  // without: the copy is four times the atlas in fresh memory to write at
  // each bake. The store hands a shared atlas only to contexts that want the
  // copy as it was baked.
  bool rgba_atlas = true;
};

// A context without a window: ImGui with no ini file, vertex offsets enabled,
// the default fonts baked and the default dark style. Not yet themed.
std::unique_ptr<Context> create_context(ContextOptions options = {});

struct FrameInput {
  Rect screen_rect = Rect::from_xyxy(0, 0, 1280, 720);
  float dt = 1.0f / 60.0f;        // seconds since the previous frame
  std::optional<double> time;     // input time; unset advances by dt
  std::optional<ImVec2> pointer;  // pointer position; unset leaves ImGui's input alone
  std::optional<bool> primary_down;
};

struct FrameOutput {
  ImDrawData* draw_data = nullptr;  // owned by the context; valid until its next frame begins
  TextureImage atlas;
  bool atlas_changed = false;   // the atlas pixels differ from the previous output's
  double repaint_after = INF;   // 0: repaint at once; INF: nothing asked
  bool fonts_pending = false;   // sizes were asked for that the next frame bakes
  // Cached layers (tk/layer_cache.hpp): pictures to paint into their textures
  // before draw_data is drawn (then passes_drawn), and textures let go.
  std::vector<OffscreenPass> passes;
  std::vector<ImTextureID> released;
};

// Fonts are rebuilt here when pending; then ImGui's frame starts.
void begin_frame(Context& ctx, const FrameInput& input);
FrameOutput end_frame(Context& ctx);

template <typename F>
FrameOutput run_frame(Context& ctx, const FrameInput& input, F&& body) {
  begin_frame(ctx, input);
  body(ctx);
  return end_frame(ctx);
}

TextureImage atlas_image(const Context& ctx);
// A renderer that uploads the atlas under its own handle names it here.
void set_atlas_texture_id(Context& ctx, ImTextureID id);

const Style& style(const Context& ctx);
Style& style_mut(Context& ctx);
// Replaces the current (dark or light) style and hands ImGui its part.
void set_style(Context& ctx, Style s);
void set_dark(Context& ctx, bool dark);

double input_time(const Context& ctx);
// Whether the current frame is one the window runner lays out before the
// window is there, only to bake the font sizes it draws, and then throws
// away: work the frame would wait for (and that does not choose sizes) can
// be left out of it.
bool sizing_pass(const Context& ctx);
void request_repaint(Context& ctx);
void request_repaint_after(Context& ctx, double seconds);

// A painter on the whole-screen layer behind or in front of everything. Between
// frames it has no list: it measures text and paints nothing.
Painter layer_painter(Context& ctx, Layer layer);

// Makes ctx's ImGui context current; returns the one that was.
ImGuiContext* make_current(Context& ctx);

// Framebuffer pixels per point of the frame's display (1 without a display,
// or where it reports no usable scale).
float display_pixels_per_point(const Context& ctx);

}  // namespace ui::tk
