// The Routes screen in the whole game window, headless, for people to look
// at: gallery/routes_<case>.png (in the working directory, the build folder
// under ctest) for a game grown by the autopilot for 60 days and for a new
// game without routes, each in the side panel and in the compact window.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <string>

#include "../../engine/game_fixture.hpp"
#include "../tk/headless.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/shell/app.hpp"
#include "ui/tk/image.hpp"

namespace tk = ui::tk;
using engine::state::GameState;

namespace {

// Sixty days of the growth strategy, shared with the other tests that grow one.
const GameState& grown() { return game_fixture::grown_game(60); }

GameState without_routes() {
  GameState::NewGameConfig c;
  c.name = "Fresh Start Air";
  c.code = "FSA";
  c.home_airport = data::airports::airport_index("NBO").value();
  return GameState::new_game(c);
}

// Runs the window for a second of frames and writes what it shows.
void shoot(const GameState& game, uint32_t w, uint32_t h, const std::string& file) {
  auto ctx = tk::headless::themed_context();
  ui::App app;
  app.game = game;
  app.game->paused = true;
  app.game->settings.autosave = false;
  app.ui.reset_for_game(*app.game);
  app.ui.panel.current = ui::PanelKind::screen(ui::Screen::Routes);
  ui::app_icon::TextureMap textures;
  tk::FrameOutput out;
  for (int i = 0; i < 40; ++i) {
    tk::FrameInput in;
    in.screen_rect = tk::Rect::from_xyxy(0, 0, float(w), float(h));
    in.time = 5.0 + i / 60.0;
    in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
    tk::Viewport vp;
    vp.inner_size = ImVec2(float(w), float(h));
    out = tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  }
  EXPECT_FALSE(out.fonts_pending) << file;
  const auto rgba = ui::app_icon::rasterize_frame(w, h, *out.draw_data, textures);
  std::filesystem::create_directories("gallery");
  const auto saved = ui::png::save_png(file, ui::ColorImage::from_rgba(w, h, rgba));
  ASSERT_TRUE(saved) << saved.error();
}

}  // namespace

TEST(RoutesScreenGallery, GrownGameAndNoRoutesInBothLayouts) {
  const GameState& g = grown();
  ASSERT_GE(g.routes.size(), 4u);
  shoot(g, 1600, 960, "gallery/routes_grown.png");
  shoot(g, 1099, 900, "gallery/routes_grown_compact.png");
  const GameState empty = without_routes();
  ASSERT_TRUE(empty.routes.empty());
  shoot(empty, 1600, 960, "gallery/routes_none.png");
  shoot(empty, 1099, 900, "gallery/routes_none_compact.png");
  EXPECT_TRUE(std::filesystem::exists("gallery/routes_none_compact.png"));
}
