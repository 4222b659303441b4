// What the display server offers a GL driver, asked before the window's
// context is made (GLFW must be initialised).
#pragma once

#include <optional>

namespace ui::tk {

// Whether GLFW's X server offers direct rendering (DRI3 or DRI2) to a GL
// driver. Without it every driver draws in software. None when GLFW is not
// talking to an X server or the build cannot ask one.
std::optional<bool> x11_direct_rendering();

}  // namespace ui::tk
