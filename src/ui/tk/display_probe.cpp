#include "ui/tk/display_probe.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#if defined(TW_X11_PROBE)
#include <X11/Xlib.h>

// GLFW's own connection (glfw3native.h would pull in headers we lack).
extern "C" Display* glfwGetX11Display(void);
#endif

namespace ui::tk {

std::optional<bool> x11_direct_rendering() {
#if defined(TW_X11_PROBE)
  Display* d = glfwGetX11Display();
  if (d == nullptr) return std::nullopt;
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(d, "DRI3", &opcode, &event, &error) != 0 ||
         XQueryExtension(d, "DRI2", &opcode, &event, &error) != 0;
#else
  return std::nullopt;
#endif
}

}  // namespace ui::tk
