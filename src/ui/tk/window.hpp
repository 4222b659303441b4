// The native window runner: a GLFW window with an OpenGL 3.3 core context,
// ImGui's GLFW platform backend for the pointer, wheel, focus and clipboard,
// our input queue for keys, buttons and characters (see input_queue.hpp),
// our GL renderer for output, and a frame loop that
// draws only when asked (repaint requests, input, resizes).
//
//   auto result = ui::tk::run_native("Halcyra Vantor", options, [](ui::tk::Context& ctx) {
//     ui::theme::install(ctx);
//     ui::tk::App app;
//     app.update = [](ui::tk::Context& c, ui::tk::Viewport& vp) { ... };
//     return app;
//   });
//   if (!result) fmt::print(stderr, "Error: {}\n", result.error());
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/image.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/gl_renderer.hpp"

namespace ui::tk {

// The largest window side, in points, the runner asks the platform for. X11
// sizes are 16 bits and GL drivers cap framebuffers at 16384 pixels or less
// per side; beyond this the platform truncates the size or fails.
inline constexpr float MAX_WINDOW_SIDE = 16384.0f;

// Whether the runner can open a window of this inner size.
bool window_size_ok(ImVec2 size);

struct WindowOptions {
  std::string title;   // empty: the application name
  std::string app_id;  // X11 class and instance name; empty: the application name
  ImVec2 inner_size{1600.0f, 960.0f};     // points
  std::optional<ImVec2> min_inner_size;  // none: no minimum
  bool resizable = true;
  bool vsync = true;
  // The creator and the first frame run on a start-up worker while the window
  // and its GL context are made (the creator then runs even when the window
  // fails to open). That frame has no renderer (`Viewport::renderer` is null)
  // and is laid out at `inner_size`; it is shown when the window comes out
  // that size and laid out again otherwise.
  bool prepare_while_opening = false;
  // The pointer counts as absent until it moves or a button goes down (a
  // picture of the window shows no hover from wherever the pointer happened
  // to rest).
  bool pointer_only_once_moved = false;
};

enum class ViewportCommand : uint8_t {
  Screenshot,  // the frame being built is read back and delivered next frame
  Close,       // the window closes after this frame
};

// The window as one frame of the application sees it.
struct Viewport {
  ImVec2 inner_size{0.0f, 0.0f};  // points
  int framebuffer_width = 0;      // pixels
  int framebuffer_height = 0;
  uint64_t frame_nr = 0;  // frames run so far, this one included
  // Screenshot events delivered to this frame, oldest first: opaque RGBA,
  // rows from the top, one pixel per framebuffer pixel.
  std::vector<ColorImage> screenshots;
  // Commands sent during this frame; the runner carries them out after it.
  std::vector<ViewportCommand> commands;
  // The renderer, for textures of the application's own (valid during update).
  GlRenderer* renderer = nullptr;

  void send(ViewportCommand c) { commands.push_back(c); }
};

// The application as the runner calls it; the only operation table the game has.
struct App {
  // Once per frame, inside the toolkit frame: draws the whole interface.
  std::function<void(Context&, Viewport&)> update;
  // The persistence hook, every auto_save_interval seconds and once at exit.
  std::function<void()> save;
  double auto_save_interval = 30.0;
  // When the window closes, after the last save.
  std::function<void()> on_exit;
  // The window's background, premultiplied r, g, b, a in 0..1.
  std::array<float, 4> clear_color{0.0f, 0.0f, 0.0f, 1.0f};
  // May change the frame's raw input (screen rectangle, time step) before the frame.
  std::function<void(FrameInput&)> raw_input_hook;
};

// Receives the toolkit context once, before the first frame (install the
// theme here), and returns the application. With
// `WindowOptions::prepare_while_opening` it runs on a worker thread.
using AppCreator = std::function<App(Context&)>;

// Opens the window, runs frames until it closes, calls the exit hooks and
// closes everything down. Failures to start (no display, no suitable GL
// context, window refused) come back as text; nothing is left open.
std::expected<void, std::string> run_native(std::string_view app_name, const WindowOptions& options,
                                            const AppCreator& create);

// The API the window's GL context is made through on X11. GLX where the
// driver will draw in software (the server offers no direct rendering, or
// Mesa is told LIBGL_ALWAYS_SOFTWARE): Mesa's software GLX hands each frame
// to a local server through shared memory, its EGL writes the whole picture
// down the socket, which the next frame's round trips then wait behind. EGL
// elsewhere: it finds a config without asking the server about each of its
// hundreds. `asked` is TARNWICK_GL ("egl" or "glx" decide outright),
// `always_software` Mesa's LIBGL_ALWAYS_SOFTWARE, `direct` what the server
// offers (none: not known).
enum class GlApi : uint8_t { Egl, Glx };
GlApi x11_gl_api(std::string_view asked, std::string_view always_software, std::optional<bool> direct);

// Whether GL_RENDERER names one of Mesa's software rasterisers (llvmpipe,
// softpipe, swrast). Only there is a frame shown by copying the changed
// pixels out of the back buffer: a hardware driver's copy would bypass the
// swap's vertical sync and tear.
bool software_rasterizer(std::string_view gl_renderer);

// A raw input hook that plays the same frames in every run, whatever the
// machine's pace: frame n comes at n steps of `step` seconds (window tests and
// benchmarks that compare pictures or counts frame for frame).
std::function<void(FrameInput&)> fixed_frame_times(double step = 1.0 / 60.0);

// The whole seconds-to-wait decision of the loop, kept apart from GLFW: the
// time until the next frame is due, or none to wait for input only.
// `repaint_after` is the last frame's request in seconds (INF: none).
std::optional<double> wait_time(double now, double last_frame_at, double repaint_after);

}  // namespace ui::tk
