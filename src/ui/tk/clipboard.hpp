// The system clipboard as text: the window's (through the platform layer) or,
// in a headless context, the toolkit's own, which keeps what was put there
// for the context's life so tests can read it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui::tk {

struct Context;

// Puts the text on the clipboard. The platform may refuse silently; read it
// back with clipboard_text to know whether it took.
void set_clipboard_text(Context& ctx, std::string_view text);
// What the clipboard holds as text; none when it holds no text or the
// platform cannot tell.
std::optional<std::string> clipboard_text(Context& ctx);

}  // namespace ui::tk
