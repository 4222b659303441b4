// The cursor a frame asks for: the last request wins (ImGui's own widgets
// included), it is readable headless after the frame, and the hands the
// window system lacks are pictures of our own.
#include "ui/tk/cursor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gallery.hpp"
#include "headless.hpp"
#include "ui/tk/image.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {
namespace {

TEST(Cursor, TheLastRequestOfAFrameWinsAndIsReadAfterIt) {
  struct Case {
    const char* name;
    std::vector<CursorIcon> ours;
    bool imgui_text_after = false;  // an ImGui widget asks for the text cursor after ours
    CursorIcon want;
  };
  const Case cases[] = {
      {"nothing asked", {}, false, CursorIcon::Default},
      {"open hand", {CursorIcon::Grab}, false, CursorIcon::Grab},
      {"closed hand over open", {CursorIcon::Grab, CursorIcon::Grabbing}, false, CursorIcon::Grabbing},
      {"crosshair", {CursorIcon::Crosshair}, false, CursorIcon::Crosshair},
      {"pointing hand", {CursorIcon::Crosshair, CursorIcon::PointingHand}, false, CursorIcon::PointingHand},
      {"ImGui's text field after ours", {CursorIcon::Grab}, true, CursorIcon::Text},
  };
  auto ctx = create_context();
  for (const Case& c : cases) {
    CursorIcon inside = CursorIcon::Default;
    run_frame(*ctx, headless::screen(), [&](Context& x) {
      for (CursorIcon i : c.ours) set_cursor_icon(x, i);
      if (c.imgui_text_after) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
      inside = cursor_icon(x);
    });
    EXPECT_EQ(inside, c.want) << c.name;
    EXPECT_EQ(cursor_icon(*ctx), c.want) << c.name << " (between frames)";
  }
  // A frame that asks for nothing goes back to the arrow.
  run_frame(*ctx, headless::screen(), [](Context&) {});
  EXPECT_EQ(cursor_icon(*ctx), CursorIcon::Default);
}

TEST(Cursor, ResponsesSetItThroughTheContext) {
  auto ctx = create_context();
  FrameInput in = headless::screen(200, 200);
  in.pointer = ImVec2(50, 50);
  run_frame(*ctx, in, [](Context& c) {
    Ui ui = root_ui(c, Id::make("c"), c.screen_rect, layer_painter(c, Layer::Background));
    ui.allocate_rect(Rect::from_xyxy(0, 0, 100, 100), Sense::drags()).on_hover_cursor(CursorIcon::Grab);
  });
  EXPECT_EQ(cursor_icon(*ctx), CursorIcon::Grab);
}

TEST(Cursor, HandsArePicturesOfTheirOwn) {
  for (CursorIcon icon : {CursorIcon::Grab, CursorIcon::Grabbing}) {
    for (float scale : {1.0f, 2.0f}) {
      const std::optional<CursorImage> img = cursor_image(icon, scale);
      ASSERT_TRUE(img.has_value());
      EXPECT_EQ(img->width, int(24 * scale));
      EXPECT_EQ(img->height, int(24 * scale));
      ASSERT_EQ(img->rgba.size(), std::size_t(img->width * img->height * 4));
      // The click point lies on the hand (an opaque white palm), and the
      // corners are empty.
      const auto at = [&](int x, int y) { return &img->rgba[(std::size_t(y) * img->width + x) * 4]; };
      EXPECT_EQ(at(img->hot_x, img->hot_y + int(4 * scale))[3], 255);
      EXPECT_GT(at(img->hot_x, img->hot_y + int(4 * scale))[0], 200);
      EXPECT_EQ(at(0, 0)[3], 0);
      EXPECT_EQ(at(img->width - 1, img->height - 1)[3], 0);
    }
  }
  // The closed hand has no raised fingers: its top rows are emptier.
  auto ink = [](const CursorImage& img, int rows) {
    int n = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < img.width; ++x) n += img.rgba[(std::size_t(y) * img.width + x) * 4 + 3] > 0;
    return n;
  };
  EXPECT_GT(ink(*cursor_image(CursorIcon::Grab), 8), 3 * ink(*cursor_image(CursorIcon::Grabbing), 8));
  for (CursorIcon icon : {CursorIcon::Default, CursorIcon::PointingHand, CursorIcon::Crosshair})
    EXPECT_FALSE(cursor_image(icon).has_value());
}

// For people to look at: both hands, eight times enlarged, over light and
// dark. Each hand shows over its ground, its corner is the ground alone, and
// its palm lies just below its click point.
TEST(CursorGallery, WritesCursorsPng) {
  constexpr int ZOOM = 8;
  const CursorImage open = *cursor_image(CursorIcon::Grab), closed = *cursor_image(CursorIcon::Grabbing);
  const uint32_t w = uint32_t(open.width * ZOOM * 4), h = uint32_t(open.height * ZOOM);
  ColorImage out;
  out.width = w;
  out.height = h;
  out.pixels.assign(std::size_t(w) * h, {0, 0, 0, 255});
  const CursorImage* pics[4] = {&open, &closed, &open, &closed};
  for (int k = 0; k < 4; ++k) {
    const uint8_t bg = k < 2 ? 70 : 200;
    for (uint32_t y = 0; y < h; ++y)
      for (int x = 0; x < open.width * ZOOM; ++x) {
        const CursorImage& p = *pics[k];
        const uint8_t* s = &p.rgba[(std::size_t(y / ZOOM) * p.width + std::size_t(x / ZOOM)) * 4];
        const float a = s[3] / 255.0f;
        const auto c = uint8_t(s[0] * a + bg * (1.0f - a));
        out.pixels[std::size_t(y) * w + std::size_t(k * open.width * ZOOM + x)] = {c, c, c, 255};
      }
  }
  const std::vector<uint8_t> rgba = out.to_bytes();
  for (int k = 0; k < 4; ++k) {
    const uint8_t bg = k < 2 ? 70 : 200;
    const float x0 = float(k * open.width * ZOOM);
    const ImVec2 palm(x0 + float(pics[k]->hot_x * ZOOM), float((pics[k]->hot_y + 4) * ZOOM));
    const gallery::Shows shows{.painted = {Rect::from_xyxy(x0, 0, x0 + float(open.width * ZOOM), float(h)),
                                           Rect::from_min_size(palm, {float(ZOOM), float(ZOOM)})},
                               .bare = {Rect::from_xyxy(x0, 0, x0 + float(ZOOM), float(ZOOM))},
                               .ground = Color32::from_rgb(bg, bg, bg)};
    gallery::expect_shows(rgba, w, h, shows, "hand " + std::to_string(k));
  }
  gallery::save("gallery/cursors.png", w, h, rgba);
}

}  // namespace
}  // namespace ui::tk
