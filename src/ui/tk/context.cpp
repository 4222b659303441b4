#include "ui/tk/context.hpp"
#include "ui/tk/cover.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <GLFW/glfw3.h>

#include "ui/tk/probe.hpp"

namespace ui::tk {

Context::~Context() {
  layers.reset();  // its lists go while ImGui is still there
  if (imgui == nullptr) return;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  // ImGui counts the frees of the rasterised sizes in the current context:
  // this one, while it is still there.
  ImGui::SetCurrentContext(imgui);
  fonts.parts.clear();
  if (own_atlas != nullptr) imgui->IO.Fonts = own_atlas;
  ImGui::DestroyContext(imgui);
  // DestroyContext clears the current context when it was this one.
  if (prev != imgui) ImGui::SetCurrentContext(prev);
}

ImGuiContext* make_current(Context& ctx) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui);
  return prev;
}

namespace {

// ImGui's memory from the process's heap, where a large block (an atlas's
// texture, megabytes of fresh memory at each bake) asks the kernel for huge
// pages: touched a small page at a time it costs more than its glyphs.
void* imgui_alloc(std::size_t size, void*) {
#if defined(__linux__)
  constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
  if (size >= 2 * HUGE_PAGE) {
    const std::size_t rounded = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (void* p = std::aligned_alloc(HUGE_PAGE, rounded)) {
      madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without it, small pages
      return p;
    }
  }
#endif
  return std::malloc(size);
}

void imgui_free(void* p, void*) { std::free(p); }

// Once, before the first context: every block ImGui frees came from here.
void install_imgui_allocator() {
  static std::once_flag once;
  std::call_once(once, [] { ImGui::SetAllocatorFunctions(imgui_alloc, imgui_free, nullptr); });
}

}  // namespace

float display_pixels_per_point(const Context& ctx) {
  if (ctx.imgui == nullptr) return 1.0f;
  const float s = ctx.imgui->IO.DisplayFramebufferScale.x;
  return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

std::unique_ptr<Context> create_context(ContextOptions options) {
  auto ctx = std::make_unique<Context>();
  ctx->fonts.share = options.share_fonts;
  ctx->fonts.rgba = options.rgba_atlas;
  install_imgui_allocator();
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ctx->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.UserData = ctx.get();
  // Our renderers honour ImDrawCmd::VtxOffset, so lists may pass 64K vertices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = ImVec2(1280, 720);
  // The window's key codes for the keys ImGui's own widgets read (Enter and
  // Escape in a text field, the arrows, Backspace, Ctrl+C …), as the window's
  // platform layer sets them: a headless context then types like the window.
  const std::pair<ImGuiKey, int> keys[] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},          {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},   {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
      {ImGuiKey_UpArrow, GLFW_KEY_UP},       {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
      {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},      {ImGuiKey_End, GLFW_KEY_END},
      {ImGuiKey_Insert, GLFW_KEY_INSERT},    {ImGuiKey_Delete, GLFW_KEY_DELETE},    {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},      {ImGuiKey_Enter, GLFW_KEY_ENTER},      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
      {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER}, {ImGuiKey_A, GLFW_KEY_A},          {ImGuiKey_C, GLFW_KEY_C},
      {ImGuiKey_V, GLFW_KEY_V},              {ImGuiKey_X, GLFW_KEY_X},              {ImGuiKey_Y, GLFW_KEY_Y},
      {ImGuiKey_Z, GLFW_KEY_Z},
  };
  for (const auto& [named, code] : keys) io.KeyMap[named] = code;
  apply_to_imgui(style(*ctx), ImGui::GetStyle());
  const FontId body = style(*ctx).font(TextStyle::Body);
  preload_font(*ctx, body);
  flush_fonts(*ctx);
  ImGui::SetCurrentContext(prev);
  return ctx;
}

const Style& style(const Context& ctx) { return ctx.dark ? ctx.dark_style : ctx.light_style; }
Style& style_mut(Context& ctx) { return ctx.dark ? ctx.dark_style : ctx.light_style; }

void set_style(Context& ctx, Style s) {
  style_mut(ctx) = std::move(s);
  apply_to_imgui(style(ctx), ctx.imgui->Style);
}

void set_dark(Context& ctx, bool dark) {
  ctx.dark = dark;
  apply_to_imgui(style(ctx), ctx.imgui->Style);
}

void begin_frame(Context& ctx, const FrameInput& input) {
  ctx.previous_imgui = make_current(ctx);
  prune_layout_cache(ctx);
  flush_fonts(ctx);
  // Draw commands name the atlas by this context's id, whoever else shares it.
  if (ctx.fonts.shared) ctx.imgui->IO.Fonts->SetTexID(ctx.atlas_id);
  ImGuiIO& io = ImGui::GetIO();
  const Rect screen = input.screen_rect.is_finite() ? input.screen_rect : Rect::from_xyxy(0, 0, 1280, 720);
  ctx.screen_rect = screen;
  ctx.panel_free = screen;
  io.DisplaySize = ImVec2(std::max(screen.max.x, 1.0f), std::max(screen.max.y, 1.0f));
  ctx.dt = std::isfinite(input.dt) && input.dt > 0.0f ? input.dt : 1e-4f;
  io.DeltaTime = ctx.dt;
  if (ctx.frame_nr == 0 && !input.time) ctx.time = 0.0;
  else ctx.time = input.time ? *input.time : ctx.time + ctx.dt;
  if (input.pointer) io.MousePos = *input.pointer;
  if (input.primary_down) io.MouseDown[0] = *input.primary_down;
  ctx.repaint_after = INF;
  if (ctx.probe) {
    ctx.probe->widgets.clear();
    ctx.probe->texts.clear();
  }
  ctx.frame_nr++;
  ctx.in_frame = true;
  ImGui::NewFrame();
}

FrameOutput end_frame(Context& ctx) {
  ImGui::Render();
  ctx.in_frame = false;
  ctx.panel_free = ctx.screen_rect;  // panels laid out between frames start from the whole screen
  FrameOutput out;
  out.draw_data = ImGui::GetDrawData();
  if (out.draw_data != nullptr) apply_covers(ctx, *out.draw_data);
  out.atlas = atlas_image(ctx);
  out.atlas_changed = ctx.atlas_version != ctx.atlas_version_output;
  ctx.atlas_version_output = ctx.atlas_version;
  out.repaint_after = ctx.repaint_after;
  out.fonts_pending = fonts_pending(ctx);
  collect_layers(ctx, out.passes, out.released);
  // A size asked for in this frame is baked before the next one; the caller
  // must come back for it even when nothing else moves.
  if (out.fonts_pending) out.repaint_after = 0.0;
  ImGui::SetCurrentContext(ctx.previous_imgui);
  ctx.previous_imgui = nullptr;
  return out;
}

TextureImage atlas_image(const Context& ctx) {
  const ImFontAtlas& atlas = *ctx.imgui->IO.Fonts;
  TextureImage t;
  t.id = ctx.atlas_id;
  t.width = atlas.TexWidth;
  t.height = atlas.TexHeight;
  t.pixels = reinterpret_cast<const uint8_t*>(atlas.TexPixelsRGBA32);
  // The coverage bake is the atlas once built (the arrows are drawn into it
  // too); the RGBA copy, where kept, is made from it.
  t.coverage = atlas.TexPixelsAlpha8;
  t.version = ctx.atlas_version;
  return t;
}

void set_atlas_texture_id(Context& ctx, ImTextureID id) {
  ctx.atlas_id = id;
  ctx.imgui->IO.Fonts->SetTexID(id);
}

double input_time(const Context& ctx) { return ctx.time; }

bool sizing_pass(const Context& ctx) { return ctx.in_frame && ctx.sizing_pass; }

void request_repaint(Context& ctx) { ctx.repaint_after = 0.0; }

void request_repaint_after(Context& ctx, double seconds) {
  if (std::isnan(seconds)) return;
  ctx.repaint_after = std::min(ctx.repaint_after, std::max(seconds, 0.0));
}

Painter layer_painter(Context& ctx, Layer layer) {
  Painter p;
  p.ctx = &ctx;
  // Between frames there is nothing to draw into; such a painter still measures text.
  if (!ctx.in_frame) return p;
  const ImGuiContext* prev = make_current(ctx);
  p.list = layer == Layer::Background ? ImGui::GetBackgroundDrawList() : ImGui::GetForegroundDrawList();
  ImGui::SetCurrentContext(const_cast<ImGuiContext*>(prev));
  p.clip = ctx.screen_rect;
  return p;
}

}  // namespace ui::tk
