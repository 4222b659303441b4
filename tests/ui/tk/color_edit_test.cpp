// The colour button in both of its homes, an ImGui window's own list (a
// docked panel) and a layer painter (its own borderless window): where it
// lies, that the pointer over it hovers it, and a picture of both for
// people to look at (gallery/colour_edit.png).
#include "ui/tk/color_edit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "ui/kit/theme.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/png.hpp"
#include "headless.hpp"
#include "ui/tk/panels.hpp"

namespace tk = ui::tk;
using tk::Rect;

namespace {

struct Drawn {
  tk::Response docked, layered;
};

Drawn draw(tk::Context& c, std::array<uint8_t, 3>& a, std::array<uint8_t, 3>& b) {
  Drawn d;
  tk::panels::PanelSpec spec;
  spec.id = tk::Id::make("colour_panel");
  spec.side = tk::panels::Side::Top;
  spec.size = 60.0f;
  spec.frame.inner_margin = tk::Margin::symmetric(20.0f, 10.0f);
  tk::panels::docked(c, spec, [&](tk::Ui& ui) { d.docked = tk::colour_edit_button(ui, tk::Id::make("in_panel"), a); });
  tk::Ui root = tk::root_ui(c, tk::Id::make("colour_layer"), Rect::from_xyxy(20, 90, 200, 140),
                            tk::layer_painter(c, tk::Layer::Foreground));
  d.layered = tk::colour_edit_button(root, tk::Id::make("on_layer"), b);
  return d;
}

}  // namespace

TEST(ColourEditButton, SitsInAPanelAndOnALayer) {
  auto ctx = tk::headless::themed_context();
  std::array<uint8_t, 3> a = {242, 131, 29}, b = {32, 79, 128};
  ui::app_icon::TextureMap textures;
  tk::FrameOutput out;
  Drawn d;
  constexpr uint32_t W = 240, H = 160;
  for (int f = 0; f < 6; ++f) {
    tk::FrameInput in = tk::headless::screen(float(W), float(H));
    in.time = 5.0 + f / 60.0;
    // The pointer rests on the layer's button from the third frame on.
    in.pointer = f < 2 ? ImVec2(-1e6f, -1e6f) : d.layered.rect.center();
    out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::layer_painter(c, tk::Layer::Background).rect_filled(in.screen_rect, {}, ui::theme::APP_BACKGROUND);
      d = draw(c, a, b);
    });
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  }
  const float side = d.docked.rect.height();
  EXPECT_GT(side, 10.0f);
  EXPECT_FLOAT_EQ(d.docked.rect.width(), side);
  EXPECT_EQ(d.docked.rect.min, ImVec2(20, 10));
  EXPECT_EQ(d.layered.rect.min, ImVec2(20, 90));
  EXPECT_TRUE(d.layered.hovered);
  EXPECT_FALSE(d.docked.hovered);
  // Nothing picked: the colours stay as they were.
  EXPECT_EQ(a, (std::array<uint8_t, 3>{242, 131, 29}));
  EXPECT_EQ(b, (std::array<uint8_t, 3>{32, 79, 128}));

  const auto rgba = ui::app_icon::rasterize_frame(W, H, *out.draw_data, textures);
  std::filesystem::create_directories("gallery");
  const auto saved = ui::png::save_png("gallery/colour_edit.png", ui::ColorImage::from_rgba(W, H, rgba));
  ASSERT_TRUE(saved.has_value()) << saved.error();
}
