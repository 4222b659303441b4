#include "ui/tk/window.hpp"

#include <epoxy/gl.h>
// GLFW after epoxy, so it does not pull in the system GL header.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/cores.hpp"
#include "engine/num.hpp"
#include "ui/tk/display_probe.hpp"
#include "ui/tk/frame_timing.hpp"
#include "ui/tk/heap_warm.hpp"
#include "ui/tk/input_queue.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/quit_signals.hpp"
#include "ui/tk/startup.hpp"

namespace ui::tk {

namespace {

// What the first frame's GL work takes from the window thread's heap, with
// room to spare (about 40 MB at 1600 x 960 with a software driver).
constexpr std::size_t WARM_HEAP_BYTES = std::size_t(40) << 20;

// A copy of the back buffer to the window costs a round trip to the X
// server, about as long as copying 64k pixels more: copies of nearby damage
// are joined while the pixels they add stay under half that. Pixels outside
// the damage are the kept frame's, which the window shows already.
[[maybe_unused]] constexpr int64_t COPY_PIXELS = 32768;

// The GL renderer uploads the atlas's coverage bytes alone.
constexpr ContextOptions WINDOW_CONTEXT{.rgba_atlas = false};

[[maybe_unused]] std::string_view env_text(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string_view(v) : std::string_view();
}

#if defined(__linux__)
// GLFW's own connection and GLX window (glfw3native.h would pull in headers
// we lack), and GLX_MESA_copy_sub_buffer's entry point.
extern "C" struct _XDisplay* glfwGetX11Display(void);
extern "C" unsigned long glfwGetGLXWindow(GLFWwindow* window);
using CopySubBuffer = void (*)(struct _XDisplay*, unsigned long, int, int, int, int);
#endif

// GLFW's description of its last error, or a fallback.
std::string glfw_error(std::string_view fallback) {
  const char* desc = nullptr;
  const int code = glfwGetError(&desc);
  if (code == GLFW_NO_ERROR || desc == nullptr) return std::string(fallback);
  return std::string(desc);
}

int to_pixels(float points) {
  const float v = std::isfinite(points) ? points : 1.0f;
  return std::max(1, engine::num::round_to<int>(double(v)));
}

// What the input callbacks tell the loop: a frame is wanted, and the events
// it is to see.
struct Wakeups {
  int frames_due = 0;
  InputQueue input;
  bool show_whole = true;  // the window lost what it showed (exposed, resized)
};

Wakeups* wakeups_of(GLFWwindow* w) { return static_cast<Wakeups*>(glfwGetWindowUserPointer(w)); }

void wake(GLFWwindow* w) {
  if (Wakeups* k = wakeups_of(w)) {
    // The frame that sees the event, and one more for what ImGui settles a
    // frame later (hover after a click, a popup's first layout).
    k->frames_due = 2;
  }
}

// What the window showed is gone: the next frame shows all of it.
void lost(GLFWwindow* w) {
  if (Wakeups* k = wakeups_of(w)) k->show_whole = true;
  wake(w);
}

// ImGui's platform backend keeps its data in the current ImGui context, which
// is ours for the whole run; before its set-up there is nothing to forward to.
bool backend_ready() { return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().BackendPlatformUserData != nullptr; }

// Keys, buttons and characters go into the queue (the backend would write
// them straight into ImGui's state, where a tap within one wait is lost);
// the wheel, focus and the pointer entering go to the backend as they come.
void install_callbacks(GLFWwindow* w) {
  glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int) {
    // Held keys repeat inside ImGui; the platform's repeats only wake.
    if (Wakeups* k = wakeups_of(win); k != nullptr && action != GLFW_REPEAT)
      queue_key(k->input, key, action == GLFW_PRESS);
    wake(win);
  });
  glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
    if (Wakeups* k = wakeups_of(win)) {
      double x = 0.0, y = 0.0;
      glfwGetCursorPos(win, &x, &y);
      queue_button(k->input, button, action == GLFW_PRESS, ImVec2(float(x), float(y)));
    }
    wake(win);
  });
  glfwSetCharCallback(w, [](GLFWwindow* win, unsigned int c) {
    if (Wakeups* k = wakeups_of(win)) queue_char(k->input, c);
    wake(win);
  });
  glfwSetScrollCallback(w, [](GLFWwindow* win, double dx, double dy) {
    if (backend_ready()) ImGui_ImplGlfw_ScrollCallback(win, dx, dy);
    wake(win);
  });
  glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) {
    if (backend_ready()) ImGui_ImplGlfw_WindowFocusCallback(win, focused);
    wake(win);
  });
  glfwSetCursorEnterCallback(w, [](GLFWwindow* win, int entered) {
    if (backend_ready()) ImGui_ImplGlfw_CursorEnterCallback(win, entered);
    wake(win);
  });
  glfwSetCursorPosCallback(w, [](GLFWwindow* win, double, double) { wake(win); });
  glfwSetWindowSizeCallback(w, [](GLFWwindow* win, int, int) { lost(win); });
  glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int, int) { lost(win); });
  glfwSetWindowRefreshCallback(w, [](GLFWwindow* win) { lost(win); });
}

// The window system's cursors by icon, made on first use; the two hands are
// our own pictures. A cursor the system cannot make falls back to the arrow.
struct Cursors {
  std::array<GLFWcursor*, 10> made{};
  std::array<bool, 10> tried{};
  CursorIcon shown = CursorIcon::Default;
  bool any_shown = false;

  GLFWcursor* get(GLFWwindow* w, CursorIcon icon) {
    const auto i = std::size_t(icon);
    if (i >= made.size()) return nullptr;
    if (tried[i]) return made[i];
    tried[i] = true;
    int shape = 0;
    switch (icon) {
      case CursorIcon::PointingHand: shape = GLFW_HAND_CURSOR; break;
      case CursorIcon::Text: shape = GLFW_IBEAM_CURSOR; break;
      case CursorIcon::ResizeHorizontal: shape = GLFW_HRESIZE_CURSOR; break;
      case CursorIcon::ResizeVertical: shape = GLFW_VRESIZE_CURSOR; break;
      case CursorIcon::Crosshair: shape = GLFW_CROSSHAIR_CURSOR; break;
#ifdef GLFW_NOT_ALLOWED_CURSOR
      case CursorIcon::NotAllowed: shape = GLFW_NOT_ALLOWED_CURSOR; break;
#endif
#ifdef GLFW_RESIZE_ALL_CURSOR
      case CursorIcon::Move: shape = GLFW_RESIZE_ALL_CURSOR; break;
#endif
      default: break;
    }
    if (shape != 0) {
      made[i] = glfwCreateStandardCursor(shape);
    } else if (auto pic = cursor_image(icon, content_scale(w))) {
      GLFWimage image{pic->width, pic->height, pic->rgba.data()};
      made[i] = glfwCreateCursor(&image, pic->hot_x, pic->hot_y);
    }
    return made[i];
  }

  static float content_scale(GLFWwindow* w) {
    float sx = 1.0f, sy = 1.0f;
    glfwGetWindowContentScale(w, &sx, &sy);
    return std::max(sx, sy);
  }

  // Shows the frame's cursor when it differs from the one shown.
  void show(GLFWwindow* w, CursorIcon icon) {
    if (any_shown && icon == shown) return;
    glfwSetCursor(w, icon == CursorIcon::Default ? nullptr : get(w, icon));
    shown = icon;
    any_shown = true;
  }

  void destroy() {
    for (GLFWcursor*& c : made) {
      if (c != nullptr) glfwDestroyCursor(c);
      c = nullptr;
    }
    tried = {};
  }
};

// Everything the runner opens, closed in reverse order whatever way the run ends.
struct Session {
  bool glfw = false;
  GLFWwindow* window = nullptr;
#if defined(__linux__)
  // A GLX window whose frames are shown by copying from the back buffer,
  // which then keeps them: the renderer draws only what changed.
  CopySubBuffer copy_sub_buffer = nullptr;
  // The framebuffer size the last frame was shown at (0: none yet).
  int shown_width = 0, shown_height = 0;
#endif
  Cursors cursors;
  std::unique_ptr<Context> ctx;
  bool backend = false;
  GlRenderer renderer;

  ~Session() {
    if (ctx && backend) {
      ImGuiContext* prev = make_current(*ctx);
      ImGui_ImplGlfw_Shutdown();
      ImGui::SetCurrentContext(prev);
    }
    cursors.destroy();
    if (window != nullptr) {
      glfwMakeContextCurrent(window);
      destroy_gl_renderer(renderer);
      glfwMakeContextCurrent(nullptr);
      glfwDestroyWindow(window);
    }
    ctx.reset();
    if (glfw) {
      quit_signals::set_waker(nullptr);
      glfwTerminate();
    }
  }
};

// Checked before the platform is even started: it must never be asked for a
// size it would truncate or refuse with a fatal error.
std::expected<void, std::string> check_sizes(const WindowOptions& o) {
  if (!window_size_ok(o.inner_size))
    return std::unexpected(fmt::format("the window size {}x{} is outside 1 to {} points per side", o.inner_size.x,
                                       o.inner_size.y, MAX_WINDOW_SIDE));
  if (o.min_inner_size && !window_size_ok(*o.min_inner_size))
    return std::unexpected(fmt::format("the minimum window size {}x{} is outside 1 to {} points per side",
                                       o.min_inner_size->x, o.min_inner_size->y, MAX_WINDOW_SIDE));
  return {};
}

std::expected<void, std::string> open_window(Session& s, std::string_view app_name, const WindowOptions& o,
                                             std::optional<HeapWarmer>& warm) {
  if (glfwInit() != GLFW_TRUE) return std::unexpected(fmt::format("could not start GLFW: {}", glfw_error("no display")));
  s.glfw = true;
  // A quit signal wakes a loop that waits for input.
  quit_signals::set_waker([] { glfwPostEmptyEvent(); });
  startup::mark("GLFW");

  const std::string title = o.title.empty() ? std::string(app_name) : o.title;
  const std::string app_id = o.app_id.empty() ? std::string(app_name) : o.app_id;
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);  // macOS insists
  glfwWindowHint(GLFW_RESIZABLE, o.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_id.c_str());

  const int w = to_pixels(o.inner_size.x), h = to_pixels(o.inner_size.y);
  [[maybe_unused]] bool through_egl = false;
#if defined(__linux__)
  // EGL or GLX, as x11_gl_api says; GLX stays the fallback for a system
  // without a working EGL.
  if (x11_gl_api(env_text("TARNWICK_GL"), env_text("LIBGL_ALWAYS_SOFTWARE"), x11_direct_rendering()) == GlApi::Egl) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    s.window = glfwCreateWindow(w, h, title.c_str(), nullptr, nullptr);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    through_egl = s.window != nullptr;
  }
#endif
  if (s.window == nullptr) s.window = glfwCreateWindow(w, h, title.c_str(), nullptr, nullptr);
  if (s.window == nullptr)
    return std::unexpected(fmt::format("could not open an OpenGL 3.3 window: {}", glfw_error("refused")));
  if (o.min_inner_size)
    glfwSetWindowSizeLimits(s.window, to_pixels(o.min_inner_size->x), to_pixels(o.min_inner_size->y), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
  glfwMakeContextCurrent(s.window);
  glfwSwapInterval(o.vsync ? 1 : 0);
  // Which API, for whoever reads the timing of the frames.
#if defined(__linux__)
  startup::mark(through_egl ? "window and GL context (EGL)" : "window and GL context (GLX)");
#else
  startup::mark("window and GL context");
#endif
  // The shaders and the first frame take their memory from here on.
  warm.reset();

  if (auto made = create_gl_renderer(s.renderer); !made) return std::unexpected(made.error());
  s.renderer.keep_still_lists = true;
  const auto* gl_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  s.renderer.software = gl_name != nullptr && software_rasterizer(gl_name);
  s.renderer.copy_layers = s.renderer.software && s.renderer.flip_y;
#if defined(__linux__)
  // Mesa's software drivers offer the copy; a frame there costs the pixels
  // it draws, and swapping would leave the back buffer undefined. A hardware
  // driver may offer it too (GLX as a fallback), but there it skips vsync.
  if (!through_egl && s.renderer.software && glfwGetX11Display() != nullptr &&
      glfwExtensionSupported("GLX_MESA_copy_sub_buffer") == GLFW_TRUE)
    s.copy_sub_buffer = reinterpret_cast<CopySubBuffer>(glfwGetProcAddress("glXCopySubBufferMESA"));
  s.renderer.keep_last_frame = s.copy_sub_buffer != nullptr;
#endif
  startup::mark("GL renderer (shaders)");
  return {};
}

// The first frame as the start-up worker laid it out, waiting for the window.
struct EarlyFrame {
  FrameOutput out;
  Viewport vp;
  std::vector<uint8_t> atlas_texels;  // its atlas as the renderer uploads it
  int width = 0;  // the screen it was laid out for, in points
  int height = 0;
};

// What exists before the window does: the GUI context with the theme and
// fonts the creator installs, the application, and (when asked) its first frame.
struct Prepared {
  std::unique_ptr<Context> ctx;
  App app;
  std::optional<EarlyFrame> first;
};

// The runner's frame of a window not yet there: the size asked for, no
// renderer, no platform input. Run on the start-up worker, which alone uses
// ImGui until the window thread takes the context over.
std::optional<EarlyFrame> lay_out_first_frame(Context& ctx, App& app, const WindowOptions& o) {
  if (!app.update) return std::nullopt;
  const int w = to_pixels(o.inner_size.x), h = to_pixels(o.inner_size.y);
  const auto begun = std::chrono::steady_clock::now();
  // As in the loop below: a frame that asked for sizes the atlas lacks is
  // laid out again once they are baked, a few times at most. The first is
  // only for its sizes (the atlas holds one so far), so it need not wait for
  // the rest of the start-up work, and it is never shown.
  for (int unshown = 0;; ++unshown) {
    ctx.sizing_pass = unshown == 0;
    FrameInput input;
    input.screen_rect = Rect::from_xyxy(0.0f, 0.0f, float(w), float(h));
    input.dt = 1.0f / 60.0f;
    input.time = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    Viewport vp;
    vp.inner_size = ImVec2(float(w), float(h));
    vp.framebuffer_width = w;
    vp.framebuffer_height = h;
    vp.frame_nr = 1;
    if (app.raw_input_hook) app.raw_input_hook(input);
    if (flush_fonts(ctx)) startup::mark("font atlas bake");
    begin_frame(ctx, input);
    app.update(ctx, vp);
    FrameOutput out = end_frame(ctx);
    if (std::exchange(ctx.sizing_pass, false) || (out.fonts_pending && unshown < 3)) {
      startup::mark("first frame, held back for its font sizes");
      continue;
    }
    startup::mark("first frame: layout and painting");
    // The texels the window thread would otherwise make while it waits.
    std::vector<uint8_t> texels;
    if (out.atlas.coverage != nullptr)
      texels = atlas_coverage_texels({out.atlas.coverage, std::size_t(out.atlas.width) * std::size_t(out.atlas.height)});
    return EarlyFrame{out, std::move(vp), std::move(texels), w, h};
  }
}

Prepared prepare(const WindowOptions& o, const AppCreator& create, bool lay_out) {
  startup::mark("started");
  Prepared p;
  p.ctx = create_context(WINDOW_CONTEXT);
  enable_offscreen_layers(*p.ctx, true);
  startup::mark("GUI context");
  p.app = create ? create(*p.ctx) : App{};
  if (lay_out) p.first = lay_out_first_frame(*p.ctx, p.app, o);
  return p;
}

// ---- the runner's steps: open, a frame at a time, close ----

// Mesa's llvmpipe fills a tile that holds only rectangles with a routine of
// its own that rounds a level apart from its general one, and which tiles
// those are depends on where the frame was cut into the driver's scenes (at
// each flush, and wherever it has to wait). Asked to fill every tile the
// general way, it makes each pixel the same however a frame is cut: drawn
// whole, drawn from its damage, or flushed as it goes. Before any GL: the
// driver reads it once, when it starts. Other drivers ignore it.
void fill_tiles_one_way() {
  constexpr std::string_view FLAG = "no_rast_linear";
  const char* had = std::getenv("LP_PERF");
  std::string flags = had != nullptr ? had : "";
  if (flags.find(FLAG) != std::string::npos) return;
  flags += flags.empty() ? "" : ",";
  flags += FLAG;
#if defined(_WIN32)
  _putenv_s("LP_PERF", flags.c_str());
#else
  setenv("LP_PERF", flags.c_str(), 1);
#endif
}

// Checks the sizes, opens the window and makes the GUI context, or takes it
// with the application and its first frame from the start-up worker.
std::expected<Prepared, std::string> open_session(Session& s, std::string_view app_name, const WindowOptions& options,
                                                  const AppCreator& create) {
  if (auto sizes = check_sizes(options); !sizes) return std::unexpected(sizes.error());
  fill_tiles_one_way();  // before the workers below start
  // The driver's first frame reuses heap pages other threads wrote to while
  // the window opened, rather than faulting fresh ones on this thread.
  keep_large_blocks_on_heap();
  // With the cores left over: the start-up workers and the display server
  // need theirs while the window opens. On two cores it gains nothing.
  std::optional<HeapWarmer> warm;
  if (const unsigned cores = std::min(engine::cores::usable(), 7u); cores >= 4)
    warm.emplace(WARM_HEAP_BYTES, std::max(1u, cores - 4));
  // The work that needs no window runs on a worker while the window and its
  // GL context are made; the future is joined before this returns, so before
  // the session closes.
  std::future<Prepared> early;
  if (options.prepare_while_opening)
    early = std::async(std::launch::async, [&options, &create] { return prepare(options, create, true); });
  if (auto opened = open_window(s, app_name, options, warm); !opened) return std::unexpected(opened.error());

  Prepared prepared;
  if (early.valid()) {
    prepared = early.get();  // the worker's exception, if any, comes out here
    startup::mark("waited for the worker");
    s.ctx = std::move(prepared.ctx);
  } else {
    s.ctx = create_context(WINDOW_CONTEXT);
    enable_offscreen_layers(*s.ctx, true);
  }
  return prepared;
}

// Our input callbacks and ImGui's platform backend, with our context current.
std::expected<void, std::string> attach_input(Session& s, Wakeups& wakeups) {
  glfwSetWindowUserPointer(s.window, &wakeups);
  install_callbacks(s.window);
  // The backend's own callbacks stay out: ours queue the input (see above).
  if (!ImGui_ImplGlfw_InitForOpenGL(s.window, false)) return std::unexpected(std::string("could not set up the window's input"));
  s.backend = true;
  startup::mark("window input");
  // The cursor is ours to show (after each frame, below), hands included.
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  return {};
}

// The frame loop's state between frames.
struct Loop {
  Session& s;
  Context& ctx;
  Wakeups& wakeups;
  const WindowOptions& options;
  App app{};
  std::optional<EarlyFrame> early_frame{};  // the worker's, for the first frame
  double start = 0.0;
  double last_frame_at = 0.0;
  double last_save_at = 0.0;
  double repaint_after = 0.0;  // the first frame at once
  uint64_t frames = 0;
  RestingPointer resting{};
  std::vector<ColorImage> delivered{};  // screenshots for the next frame
  bool close = false;
  bool shown = false;  // a frame has reached the screen
  int unshown = 0;     // first frames held back for their fonts
  bool timing = false;
  FrameTimes times{};
};

using TimingClock = std::chrono::steady_clock;

// A quit signal ends the loop as the close button does, after the frame
// under way.
bool closing(const Loop& l) { return glfwWindowShouldClose(l.s.window) == GLFW_TRUE || quit_signals::requested(); }

// Sleeps until a frame is due or input arrives; false once the window is to close.
bool wait_for_frame(Loop& l) {
  if (l.close || closing(l)) return false;
  const double before = glfwGetTime();
  const bool due_now = l.wakeups.frames_due > 0 || !l.delivered.empty() || !l.wakeups.input.empty();
  const std::optional<double> wait = due_now ? std::optional<double>(0.0) : wait_time(before, l.last_frame_at, l.repaint_after);
  if (!wait) glfwWaitEvents();
  else if (*wait > 0.0) glfwWaitEventsTimeout(*wait);
  else glfwPollEvents();
  return !closing(l);
}

// The worker's first frame, shown as it was laid out.
FrameOutput take_early_frame(Loop& l, Viewport& vp, std::vector<uint8_t>& early_texels) {
  EarlyFrame& early = *l.early_frame;
  early_texels = std::move(early.atlas_texels);
  vp.commands = std::move(early.vp.commands);
  // Textures of the application's own join on this thread: one more frame at once.
  l.wakeups.frames_due = std::max(l.wakeups.frames_due, 1);
  return early.out;
}

// The application's frame with this frame's input.
FrameOutput build_frame(Loop& l, FrameInput& input, Viewport& vp) {
  ImGui_ImplGlfw_NewFrame();
  // After the backend, which sets the buttons from their live state.
  if (feed_frame(l.wakeups.input, ImGui::GetIO()) > 0) {
    // One more frame after the last queued event, as for any input.
    l.wakeups.frames_due = std::max(l.wakeups.frames_due, 1);
  }
  if (l.options.pointer_only_once_moved) {
    const ImGuiIO& io = ImGui::GetIO();
    const bool pressed = std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool d) { return d; });
    input.pointer = unless_resting(l.resting, io.MousePos, pressed);
  }
  if (l.app.raw_input_hook) l.app.raw_input_hook(input);
  if (!l.shown && flush_fonts(l.ctx)) startup::mark("font atlas bake");
  begin_frame(l.ctx, input);
  if (l.app.update) l.app.update(l.ctx, vp);
  return end_frame(l.ctx);
}

// Puts the frame drawn in the back buffer on the screen: swapped, or copied
// where it changed (all of it when the window lost what it showed).
void show_frame(Loop& l, int fb_width, int fb_height) {
  Session& s = l.s;
#if defined(__linux__)
  if (s.copy_sub_buffer != nullptr) {
    // Mesa's software GLX sizes its back buffer anew only at a swap: copied
    // at a new size, the copy would read past the old buffer (an X error
    // that ends the program). A frame of a new size is swapped, which leaves
    // the back buffer undefined, so the next one is drawn and shown whole.
    if (fb_width != s.shown_width || fb_height != s.shown_height) {
      s.shown_width = fb_width;
      s.shown_height = fb_height;
      glfwSwapBuffers(s.window);
      s.renderer.kept.valid = false;  // so the next frame is drawn, and shown, whole
      wake(s.window);
      return;
    }
    const KeptFrame& k = s.renderer.kept;
    struct _XDisplay* display = glfwGetX11Display();
    const unsigned long drawable = glfwGetGLXWindow(s.window);
    if (std::exchange(l.wakeups.show_whole, false) || k.whole) {
      s.copy_sub_buffer(display, drawable, 0, 0, fb_width, fb_height);
    } else {
      // GL's rows from the bottom.
      for (const PixelBox& b : join_boxes(k.changed, k.changed.size(), COPY_PIXELS))
        s.copy_sub_buffer(display, drawable, b.x0, fb_height - b.y1, b.width(), b.height());
      glFlush();
    }
    return;
  }
#endif
  glfwSwapBuffers(s.window);
}

// Uploads, the frame's offscreen passes, the drawing, the screenshots its
// commands ask for (read before the swap) and the swap.
void present_frame(Loop& l, const FrameOutput& out, const Viewport& vp, std::span<const uint8_t> early_texels) {
  Session& s = l.s;
  const int fb_w = vp.framebuffer_width, fb_h = vp.framebuffer_height;
  upload_atlas(s.renderer, out.atlas, early_texels);
  if (l.frames == 1) startup::mark("first frame: atlas upload");
  for (ImTextureID id : out.released) free_texture(s.renderer, id);
  render_passes(s.renderer, out.passes);
  render(s.renderer, out.draw_data, fb_w, fb_h, &l.app.clear_color);
  passes_drawn(l.ctx, out);
  bool shot_taken = false;
  for (ViewportCommand c : vp.commands) {
    if (c == ViewportCommand::Screenshot && !shot_taken) {
      // The back buffer still holds this frame; one reading serves every request of it.
      const ColorImage shot = read_pixels(fb_w, fb_h);
      shot_taken = true;
      l.delivered.push_back(shot);
    } else if (c == ViewportCommand::Screenshot) {
      l.delivered.push_back(l.delivered.back());
    } else if (c == ViewportCommand::Close) {
      l.close = true;
    }
  }
  show_frame(l, fb_w, fb_h);
}

// TARNWICK_TIMING: the frame's build, drawing and processor time, a line
// every FrameTimes::FRAMES_PER_REPORT frames.
void time_frame(Loop& l, TimingClock::time_point build_start, TimingClock::time_point build_end, double cpu_start) {
  const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
  const double cpu_end = process_cpu_ms();
  const std::string line = l.times.add(l.frames, {ms(build_end - build_start), ms(TimingClock::now() - build_end),
                                                  cpu_start >= 0.0 && cpu_end >= 0.0 ? cpu_end - cpu_start : -1.0});
  if (!line.empty()) fmt::print(stderr, "{}\n", line);
}

// One frame when one is due: input, the application, the drawing, then the
// timing line, the next repaint and the auto-save.
void run_frame(Loop& l) {
  const auto build_start = TimingClock::now();
  const double cpu_start = l.timing ? process_cpu_ms() : 0.0;
  const double now = glfwGetTime();
  const bool timer_due = l.repaint_after <= now - l.last_frame_at;
  if (!timer_due && l.wakeups.frames_due == 0 && l.delivered.empty() && l.wakeups.input.empty()) return;
  if (l.wakeups.frames_due > 0) l.wakeups.frames_due--;

  int win_w = 0, win_h = 0, fb_w = 0, fb_h = 0;
  glfwGetWindowSize(l.s.window, &win_w, &win_h);
  glfwGetFramebufferSize(l.s.window, &fb_w, &fb_h);
  // A minimised window has nothing to draw; input brings it back.
  if (win_w <= 0 || win_h <= 0 || fb_w <= 0 || fb_h <= 0) {
    l.repaint_after = INF;
    // Nobody sees frames now: the queue is emptied into ImGui's state (keys
    // let go as the window went away stay let go) rather than kept waking the loop.
    while (!l.wakeups.input.empty()) feed_frame(l.wakeups.input, ImGui::GetIO());
    return;
  }

  FrameInput input;
  input.screen_rect = Rect::from_xyxy(0.0f, 0.0f, float(win_w), float(win_h));
  const double step = l.frames == 0 ? 1.0 / 60.0 : now - l.last_frame_at;
  input.dt = float(std::clamp(step, 1e-4, 1.0));
  input.time = now - l.start;
  l.last_frame_at = now;
  l.frames++;

  Viewport vp;
  vp.inner_size = ImVec2(float(win_w), float(win_h));
  vp.framebuffer_width = fb_w;
  vp.framebuffer_height = fb_h;
  vp.frame_nr = l.frames;
  vp.screenshots = std::move(l.delivered);
  l.delivered.clear();
  vp.renderer = &l.s.renderer;

  // The worker's first frame is shown when the window came out the size it
  // was laid out for; otherwise it counts as held back and a new one runs.
  const bool laid_out_early = l.early_frame && l.frames == 1 && l.early_frame->width == win_w &&
                              l.early_frame->height == win_h && fb_w == win_w && fb_h == win_h;
  std::vector<uint8_t> early_texels;
  const FrameOutput out = laid_out_early ? take_early_frame(l, vp, early_texels) : build_frame(l, input, vp);
  l.early_frame.reset();
  // The very first frame is not shown with stand-in sizes: when it asked for
  // sizes the atlas lacks, it runs again once they are baked (a few times
  // at most, in case a frame keeps finding new ones).
  if (!l.shown && !laid_out_early && out.fonts_pending && l.unshown < 3) {
    ++l.unshown;
    --l.frames;
    l.wakeups.frames_due = std::max(l.wakeups.frames_due, 1);
    startup::mark("first frame, held back for its font sizes");
    return;
  }
  l.shown = true;
  const auto build_end = TimingClock::now();
  l.s.cursors.show(l.s.window, cursor_icon(l.ctx));
  if (l.frames == 1 && !laid_out_early) startup::mark("first frame: layout and painting");

  present_frame(l, out, vp, early_texels);
  if (l.frames == 1) {
    startup::mark("first frame: drawing and swap");
    startup::report();
  } else if (l.timing) {
    time_frame(l, build_start, build_end, cpu_start);
  }

  l.repaint_after = out.repaint_after;
  if (l.app.save && l.app.auto_save_interval >= 0.0 && now - l.last_save_at >= l.app.auto_save_interval) {
    l.last_save_at = now;
    l.app.save();
  }
}

// The last timing line, the last save and the exit hook.
void close_loop(Loop& l) {
  if (const std::string line = l.times.finish(); l.timing && !line.empty()) fmt::print(stderr, "{}\n", line);
  if (l.app.save) l.app.save();
  if (l.app.on_exit) l.app.on_exit();
}

}  // namespace

bool window_size_ok(ImVec2 size) {
  auto side_ok = [](float v) { return std::isfinite(v) && v >= 1.0f && v <= MAX_WINDOW_SIDE; };
  return side_ok(size.x) && side_ok(size.y);
}

GlApi x11_gl_api(std::string_view asked, std::string_view always_software, std::optional<bool> direct) {
  if (asked == "glx") return GlApi::Glx;
  if (asked == "egl") return GlApi::Egl;
  // Mesa's reading of a yes.
  for (std::string_view yes : {"1", "true", "yes", "y"})
    if (always_software == yes) return GlApi::Glx;
  return direct == false ? GlApi::Glx : GlApi::Egl;
}

bool software_rasterizer(std::string_view gl_renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  return false;
}

std::function<void(FrameInput&)> fixed_frame_times(double step) {
  return [step, frame = uint64_t{0}](FrameInput& in) mutable {
    ++frame;
    in.time = double(frame) * step;
    in.dt = float(step);
  };
}

std::optional<double> wait_time(double now, double last_frame_at, double repaint_after) {
  if (std::isnan(repaint_after) || std::isinf(repaint_after)) return std::nullopt;
  return std::max(0.0, last_frame_at + std::max(0.0, repaint_after) - now);
}

std::expected<void, std::string> run_native(std::string_view app_name, const WindowOptions& options,
                                            const AppCreator& create) {
  Session s;
  auto prepared = open_session(s, app_name, options, create);
  if (!prepared) return std::unexpected(prepared.error());
  Context& ctx = *s.ctx;
  ImGuiContext* const outer_imgui = make_current(ctx);
  ImGui::GetIO().IniFilename = nullptr;  // nothing of ImGui's is kept between runs
  Wakeups wakeups;
  if (auto input = attach_input(s, wakeups); !input) {
    ImGui::SetCurrentContext(outer_imgui);
    return input;
  }
  // ImGui's GLFW callbacks find their data through the current context, so
  // ours stays current for the whole run, event waits included.
  struct RestoreImgui {
    ImGuiContext* outer;
    ~RestoreImgui() { ImGui::SetCurrentContext(outer); }
  } restore{outer_imgui};

  Loop loop{.s = s, .ctx = ctx, .wakeups = wakeups, .options = options};
  loop.app = options.prepare_while_opening ? std::move(prepared->app) : create ? create(ctx) : App{};
  loop.early_frame = std::move(prepared->first);
  loop.start = loop.last_frame_at = loop.last_save_at = glfwGetTime();
  loop.timing = startup::enabled();
  while (wait_for_frame(loop)) run_frame(loop);
  close_loop(loop);
  return {};
}

}  // namespace ui::tk
