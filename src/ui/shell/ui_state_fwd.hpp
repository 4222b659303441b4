// The names the screens', the map's and the game widgets' headers take by
// reference without needing them whole: the game, the interface state, and
// the toolkit's region, painter, response and context. Including this
// instead of ui_state.hpp keeps a screen's header from pulling in every
// other screen's record.
#pragma once

namespace engine::state {
struct GameState;
}

namespace ui {
struct UiState;
namespace tk {
struct Ui;
struct Painter;
struct Response;
struct Context;
}  // namespace tk
}  // namespace ui
