// The aircraft picture widgets: what they ask the cache for, when they draw
// the flat illustration and when the rendered picture, headless; then the
// real window under Xvfb, where the rendered pictures must replace the
// illustration quickly without any frame's pump running far past its budget.
#include "ui/pictures/aircraft_picture.hpp"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../tk/headless.hpp"
#include "ui/pictures/aircraft_art.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/picture_store.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/gl_renderer.hpp"
#include "ui/tk/window.hpp"

namespace ui::air3d::widgets {
namespace {

using data::aircraft::aircraft_type;
using Clock = std::chrono::steady_clock;

// Several tests paint the illustration directly in from_rgb(255, 138, 31) and compare pixels with
// what the widget draws, so a change of this colour has to be made in those calls too.
const Brand BRAND{"Vantor", "VNT", {255, 138, 31}};
const PictureView VIEW{38.0f, 9.0f, true};

// A themed headless context whose picture cache loads into an offscreen
// texture map, with frames that paint, pump and keep the font atlas.
struct Headless {
  // Members are destroyed in reverse order, so standing ahead of ctx is what keeps this map alive
  // until the context is gone. Moving it below ctx would turn that round.
  app_icon::TextureMap textures;  // outlives the context and its cache
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  // The screen size of each frame and also the size pixels() rasterizes at. Tests that need
  // another size set it before their first frame, and in whole numbers, as pixels() casts both to
  // integers.
  float width = 640.0f, height = 200.0f;

  // The store is put in place before any frame runs, so the first picture a pump finishes already
  // goes into textures, where the tests look it up.
  Headless() {
    cache::set_texture_store(*ctx, cache::texture_map_store(textures));
    // Fewer frames per picture; these tests are about what is drawn, not when.
    shared()->cache.budget_ms = 30.0;
  }

  std::shared_ptr<cache::SharedCache> shared() { return cache::shared(*ctx); }
  cache::Cache& cache() { return shared()->cache; }

  // One frame: paint with the background painter, then the shell's pump.
  tk::FrameOutput frame(const std::function<void(const tk::Painter&)>& paint, bool pump = true) {
    // Painting comes ahead of the pump, so a picture finished in this frame can be drawn in the
    // next one at the earliest. With pump set to false the requests stay in the queue, where a
    // test can read them.
    const tk::FrameOutput out = tk::run_frame(*ctx, tk::headless::screen(width, height), [&](tk::Context& c) {
      paint(tk::layer_painter(c, tk::Layer::Background));
      if (pump) pump_air3d(c);
    });
    // The texture changes this frame carries must be in the map before pixels() draws from it.
    app_icon::apply_updates(textures, app_icon::frame_texture_updates(out));
    return out;
  }
  std::vector<uint8_t> pixels(const tk::FrameOutput& out) const {
    return app_icon::rasterize_frame(uint32_t(width), uint32_t(height), *out.draw_data, textures);
  }
};

// Textures other than the font atlas that a frame's draw commands use.
std::set<ImTextureID> pictures_drawn(const tk::FrameOutput& out, ImTextureID atlas) {
  // A set, so a picture drawn by several commands counts once. Commands without elements draw
  // nothing, and those using the atlas are text or flat shapes. An empty result therefore means
  // that no rendered picture was shown, only the illustration or nothing at all.
  std::set<ImTextureID> ids;
  for (int n = 0; n < out.draw_data->CmdListsCount; ++n)
    for (const ImDrawCmd& cmd : out.draw_data->CmdLists[n]->CmdBuffer)
      if (cmd.ElemCount > 0 && cmd.TextureId != atlas && cmd.TextureId != nullptr) ids.insert(cmd.TextureId);
  return ids;
}

// Counts the vertices of all draw lists, whatever their texture. Zero means that nothing was
// painted, flat shapes included, which pictures_drawn() cannot tell because it passes over the
// atlas.
int vertex_count(const tk::FrameOutput& out) {
  int n = 0;
  for (int i = 0; i < out.draw_data->CmdListsCount; ++i) n += out.draw_data->CmdLists[i]->VtxBuffer.Size;
  return n;
}

// Spans 20,20 to 300,170, inside the default 640 x 200 screen. At one pixel per point it asks for
// 280 x 150, which the cache keys as 280 x 152.
const tk::Rect CARD = tk::Rect::from_min_size({20, 20}, {280, 150});

// ---------------------------------------------------------------------------
// What is asked for.

TEST(PictureWidget, EmptyRectanglesPaintAndQueueNothing) {
  Headless h;
  // Ordered comparisons with NaN are false, so a check written as height <= 0 would let such a
  // rectangle through. The check has to ask for a positive size instead.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In turn: no width, no height, left and right swapped, and a top edge that is not a number.
  for (const tk::Rect r : {tk::Rect::from_xyxy(10, 10, 10, 110), tk::Rect::from_xyxy(10, 10, 110, 10),
                           tk::Rect::from_xyxy(110, 10, 10, 110), tk::Rect::from_xyxy(10, nan, 110, 110)}) {
    const tk::FrameOutput out = h.frame(
        [&](const tk::Painter& p) { paint_aircraft_q(p, r, aircraft_type("A320"), BRAND, VIEW, true); }, false);
    EXPECT_EQ(vertex_count(out), 0) << r.min.x << "," << r.min.y << " " << r.max.x << "," << r.max.y;
  }
  // No frame above pumped and nothing cleared the queue, so a request from any of the four
  // rectangles would still be here.
  EXPECT_TRUE(h.cache().queue.empty());
}

TEST(PictureWidget, ARectangleTouchingTheClipIsPainted) {
  struct Case {
    const char* name;
    tk::Rect rect;
    bool asked;
  };
  // An edge shared with the clip counts as touching: a card starting at x = 300 is asked for, one
  // starting at 300.5 is not.
  const tk::Rect clip = tk::Rect::from_xyxy(100, 100, 300, 200);
  const Case cases[] = {
      {"inside", tk::Rect::from_xyxy(120, 120, 200, 180), true},
      {"touching the right edge", tk::Rect::from_xyxy(300, 120, 380, 180), true},
      {"touching the left edge", tk::Rect::from_xyxy(20, 120, 100, 180), true},
      {"touching the top", tk::Rect::from_xyxy(120, 40, 200, 100), true},
      {"touching the bottom", tk::Rect::from_xyxy(120, 200, 200, 260), true},
      {"just right of it", tk::Rect::from_xyxy(300.5f, 120, 380, 180), false},
      {"just below it", tk::Rect::from_xyxy(120, 200.5f, 200, 260), false},
  };
  Headless h;
  for (const Case& c : cases) {
    // The frames here do not pump, so requests of earlier cases would stay and make the two cases
    // that expect an empty queue fail.
    h.cache().queue.clear();
    h.frame(
        [&](const tk::Painter& p) {
          paint_aircraft_q(p.with_clip_rect(clip), c.rect, aircraft_type("A320"), BRAND, VIEW, true);
        },
        false);
    EXPECT_EQ(h.cache().queue.size(), c.asked ? 1u : 0u) << c.name;
  }
}

TEST(PictureWidget, PicturesAreAskedForInPhysicalPixels) {
  struct Case {
    // Pixels per point, the scale between the widget's layout size and the picture it asks for.
    float ppp;
    ImVec2 points;
    // asked is the size in pixels after rounding and limits; key is the size the picture is cached
    // under, with each side taken up to a multiple of 8.
    cache::Size2 asked, key;
  };
  // Each side is points times scale, rounded to the nearest pixel and held between 8 and
  // MAX_PICTURE_SIDE. In the third case 50.2 x 2 = 100.4 gives 100 and 20.3 x 2 = 40.6 gives 41;
  // the key then goes up to 104 x 48. In the second case 3 x 3 is raised to 8 x 8.
  const Case cases[] = {
      {1.5f, {100, 60}, {150, 90}, {152, 96}},
      {1.0f, {3, 3}, {8, 8}, {8, 8}},
      {2.0f, {50.2f, 20.3f}, {100, 41}, {104, 48}},
      {1.0f, {280, 150}, {280, 150}, {280, 152}},
      {1.0f, {5000, 100}, {MAX_PICTURE_SIDE, 100}, {MAX_PICTURE_SIDE, 104}},
      // Single precision: 13.2 x 1.25 is 16.5 exactly and rounds up (a double
      // product lies just below the half and would ask for 16, key 16).
      {1.25f, {13.2f, 12.4f}, {17, 16}, {24, 16}},
  };
  Headless h;
  // Wide enough for the 5000 point case to lie within the screen.
  h.width = 6000;
  for (const Case& c : cases) {
    h.cache().queue.clear();
    // Set ahead of the frame, because the widget turns points into pixels while it paints.
    h.ctx->imgui->IO.DisplayFramebufferScale = ImVec2(c.ppp, c.ppp);
    h.frame(
        [&](const tk::Painter& p) {
          paint_aircraft_q(p, tk::Rect::from_min_size({0, 0}, c.points), aircraft_type("B738"), BRAND, VIEW, false);
        },
        false);
    // Fatal on failure, since the lines below read the queue's first entry.
    ASSERT_EQ(h.cache().queue.size(), 1u) << c.points.x;
    const cache::Req& req = h.cache().queue[0].req;
    EXPECT_EQ(req.size, c.asked) << c.ppp << " x " << c.points.x;
    EXPECT_EQ(h.cache().queue[0].key.size, c.key) << c.ppp << " x " << c.points.x;
    EXPECT_EQ(req.code, "B738");
    EXPECT_EQ(req.brand, BRAND);
    EXPECT_EQ(req.view, VIEW);
    // The widget's last argument, false here, must reach the request unchanged.
    EXPECT_FALSE(req.hq);
  }
}

// Besides the layout, this holds that aircraft_image() asks for the high quality picture by
// itself: the caller passes no such flag, yet req.hq is true.
TEST(PictureWidget, AircraftImageTakesExactlyItsSizeAndSensesHoverOnly) {
  Headless h;
  tk::Response got;
  h.frame(
      [&](const tk::Painter& p) {
        tk::Ui ui = tk::root_ui(*h.ctx, tk::Id::make("gallery"), tk::Rect::from_xyxy(10, 10, 600, 190), p);
        got = aircraft_image(ui, aircraft_type("E190"), BRAND, 210, 120, VIEW);
      },
      false);
  EXPECT_EQ(got.rect.width(), 210.0f);
  EXPECT_EQ(got.rect.height(), 120.0f);
  EXPECT_EQ(got.sense, tk::Sense::hover());
  ASSERT_EQ(h.cache().queue.size(), 1u);
  EXPECT_TRUE(h.cache().queue[0].req.hq);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(h.cache().queue[0].req.size, (cache::Size2{210, 120}));

  // A context of its own, whose queue starts empty. In the first one the visible image's request
  // is still waiting and would hide the result.
  Headless hidden;
  hidden.frame(
      [&](const tk::Painter& p) {
        tk::Ui ui = tk::root_ui(*hidden.ctx, tk::Id::make("gallery"), tk::Rect::from_xyxy(10, 10, 600, 190), p);
        ui.set_invisible();
        got = aircraft_image(ui, aircraft_type("E190"), BRAND, 210, 120, VIEW);
      },
      false);
  EXPECT_EQ(got.rect.width(), 210.0f) << "the space is taken all the same";
  EXPECT_TRUE(hidden.cache().queue.empty());
}

// ---------------------------------------------------------------------------
// What is drawn.

// Frames until the widget's picture is drawn as a texture (at most n).
template <typename Paint>
std::optional<tk::FrameOutput> frames_until_picture(Headless& h, Paint paint, int n = 1000) {
  // Frames are pumped, so each pass moves the rendering on. The limit ends the wait when a picture
  // never comes, and the caller then gets nullopt. A picture that is ready already is returned
  // from the first pass.
  for (int i = 0; i < n; ++i) {
    tk::FrameOutput out = h.frame(paint);
    if (!pictures_drawn(out, h.ctx->atlas_id).empty()) return out;
  }
  return std::nullopt;
}

TEST(PictureWidget, TheIllustrationComesFirstThenTheRenderedPicture) {
  Headless h;
  const auto& type = aircraft_type("A320");
  // Goes through the cache, while art below paints the illustration directly. Equal pixels from
  // the two prove which one the widget chose.
  const auto widget = [&](const tk::Painter& p) { paint_aircraft_q(p, CARD, type, BRAND, VIEW, true); };
  const auto art = [&](const tk::Painter& p) {
    aircraft_art::paint_aircraft(p, CARD, type, tk::Color32::from_rgb(255, 138, 31));
  };

  const tk::FrameOutput first = h.frame(widget);
  EXPECT_TRUE(pictures_drawn(first, h.ctx->atlas_id).empty());
  const std::vector<uint8_t> fallback = h.pixels(first);
  // Not pumped, so drawing the comparison does not move the rendering on.
  const std::vector<uint8_t> direct = h.pixels(h.frame(art, false));
  EXPECT_EQ(fallback, direct) << "the first frame shows the illustration in the brand colour";

  const std::optional<tk::FrameOutput> later = frames_until_picture(h, widget);
  ASSERT_TRUE(later.has_value());
  const std::set<ImTextureID> ids = pictures_drawn(*later, h.ctx->atlas_id);
  ASSERT_EQ(ids.size(), 1u);
  // Fatal on failure, as at() below would throw for a texture the map does not hold.
  ASSERT_TRUE(h.textures.contains(*ids.begin()));
  // The texture has the key's size, so it is 152 high although the card is 150; the quad fits it
  // to the card.
  EXPECT_EQ(h.textures.at(*ids.begin()).width, 280u);
  EXPECT_EQ(h.textures.at(*ids.begin()).height, 152u);
  // The quad covers the card with the whole texture, untinted.
  const ImDrawList& list = *later->draw_data->CmdLists[0];
  // Looks for the card's bottom right corner, 300,170, carrying the texture's far corner 1,1.
  // ImGui multiplies the texture by the vertex colour, so opaque white leaves the picture as it
  // was rendered.
  bool found = false;
  for (const ImDrawVert& v : list.VtxBuffer) {
    if (v.pos.x == CARD.max.x && v.pos.y == CARD.max.y && v.uv.x == 1.0f && v.uv.y == 1.0f) {
      found = true;
      EXPECT_EQ(v.col, IM_COL32(255, 255, 255, 255));
    }
  }
  EXPECT_TRUE(found);
  EXPECT_NE(h.pixels(*later), fallback);
}

TEST(PictureWidget, ANewAngleKeepsTheOldPictureUntilItIsFinished) {
  Headless h;
  const auto& type = aircraft_type("B738");
  PictureView view = VIEW;
  // Holds view by reference, so the new yaw set further down takes effect in the next frame
  // without a new widget.
  const auto widget = [&](const tk::Painter& p) { paint_aircraft_q(p, CARD, type, BRAND, view, true); };
  const std::optional<tk::FrameOutput> shown = frames_until_picture(h, widget);
  ASSERT_TRUE(shown.has_value());
  const ImTextureID old_id = *pictures_drawn(*shown, h.ctx->atlas_id).begin();

  view.yaw = 140.0f;
  int frames_with_old = 0;
  ImTextureID now_id = old_id;
  // Stops at the first frame that draws another texture, or after 1000 frames, in which case the
  // check after the loop fails.
  for (int i = 0; i < 1000 && now_id == old_id; ++i) {
    const std::set<ImTextureID> ids = pictures_drawn(h.frame(widget), h.ctx->atlas_id);
    // No texture would mean the illustration came back; two would mean the old and the new picture
    // were drawn together.
    ASSERT_EQ(ids.size(), 1u) << "never the illustration again, frame " << i;
    now_id = *ids.begin();
    frames_with_old += now_id == old_id;
  }
  EXPECT_NE(now_id, old_id);
  // Holds however fast the rendering is: the new angle is first asked for while painting, ahead of
  // that frame's pump, so that frame can only draw the old picture.
  EXPECT_GE(frames_with_old, 1);
}

TEST(PictureWidget, UnknownTypesAndABrokenLockDrawTheIllustration) {
  // A copy of the A320 with only its code changed. The illustration still has a full set of data
  // to draw, while the code has no picture behind it.
  data::aircraft::AircraftType unknown = aircraft_type("A320");
  unknown.code = "ZZ99";
  Headless h;
  const auto art = [&](const tk::Painter& p) {
    aircraft_art::paint_aircraft(p, CARD, unknown, tk::Color32::from_rgb(255, 138, 31));
  };
  const auto widget = [&](const tk::Painter& p) { paint_aircraft_q(p, CARD, unknown, BRAND, VIEW, true); };
  const std::vector<uint8_t> want = h.pixels(h.frame(art, false));
  EXPECT_EQ(h.pixels(h.frame(widget)), want);
  EXPECT_TRUE(h.cache().queue.empty());
  EXPECT_EQ(map_sprite(*h.ctx, unknown, BRAND), std::nullopt);
  // No pump ran since map_sprite(), so a request made by it would still be in the queue.
  EXPECT_TRUE(h.cache().queue.empty());

  // A known type whose picture is ready, then the lock breaks.
  const auto& a320 = aircraft_type("A320");
  const auto known = [&](const tk::Painter& p) { paint_aircraft_q(p, CARD, a320, BRAND, VIEW, true); };
  // The picture has to be ready first; otherwise the illustration seen below could just mean that
  // rendering had not finished.
  ASSERT_TRUE(frames_until_picture(h, known).has_value());
  // An exception leaving with_cache() reaches the caller and leaves the lock broken. From here on
  // this context draws illustrations only, so checks that need a picture must come earlier.
  EXPECT_THROW(cache::with_cache(*h.shared(), [](cache::Cache&) { throw std::runtime_error("failed"); }),
               std::runtime_error);
  const tk::FrameOutput out = h.frame(known);
  EXPECT_TRUE(pictures_drawn(out, h.ctx->atlas_id).empty());
  const auto art_a320 = [&](const tk::Painter& p) {
    aircraft_art::paint_aircraft(p, CARD, a320, tk::Color32::from_rgb(255, 138, 31));
  };
  EXPECT_EQ(h.pixels(out), h.pixels(h.frame(art_a320, false)));
  // The map gets no sprite either, although this is a known type.
  EXPECT_EQ(map_sprite(*h.ctx, a320, BRAND), std::nullopt);
}

TEST(MapSprite, AsksForATopDownPictureAndGivesItsTextureWhenReady) {
  Headless h;
  const auto& type = aircraft_type("B77W");
  std::optional<ImTextureID> sprite;
  // Not pumped, so the request can be read from the queue below.
  h.frame([&](const tk::Painter&) { sprite = map_sprite(*h.ctx, type, BRAND); }, false);
  ASSERT_FALSE(sprite.has_value());
  ASSERT_EQ(h.cache().queue.size(), 1u);
  // Points into the queue, so it is read in full before the loop below starts pumping.
  const cache::Req& req = h.cache().queue[0].req;
  EXPECT_EQ(req.size, (cache::Size2{SPRITE_SIZE, SPRITE_SIZE}));
  EXPECT_EQ(req.view, (PictureView{0.0f, 90.0f, false}));
  EXPECT_TRUE(req.hq);
  // Calls map_sprite() again in every frame; the result is overwritten each time until a texture
  // is given.
  for (int i = 0; i < 1000 && !sprite; ++i)
    h.frame([&](const tk::Painter&) { sprite = map_sprite(*h.ctx, type, BRAND); });
  ASSERT_TRUE(sprite.has_value());
  ASSERT_TRUE(h.textures.contains(*sprite));
  EXPECT_EQ(h.textures.at(*sprite).width, SPRITE_SIZE);
  // The sprite never stands in with another picture of the type.
  EXPECT_EQ(map_sprite(*h.ctx, type, Brand{"Other", "OTH", {10, 20, 30}}), std::nullopt);
}

TEST(PictureWidget, TheBrandComesFromTheAirline) {
  engine::state::GameState game;
  game.airline.name = "Blue Heron";
  game.airline.code = "BHR";
  game.airline.color = {20, 90, 200};
  // brand_of() takes the name, code and colour from the airline, so a game with nothing else set
  // is enough.
  EXPECT_EQ(brand_of(game), (Brand{"Blue Heron", "BHR", {20, 90, 200}}));
}

// A look at the widgets: three cards before and after their pictures are
// ready, written to the temporary folder.
TEST(PictureWidget, GalleryBeforeAndAfter) {
  Headless h;
  // The two sizes must match the 700 x 160 given to ColorImage::from_rgba() further down.
  h.width = 700;
  h.height = 160;
  const char* codes[] = {"A320", "B77W", "AT76"};
  const auto gallery = [&](const tk::Painter& p) {
    // Painted first, so it lies beneath the cards and fills the space around them in the saved
    // images.
    p.rect_filled(tk::Rect::from_xyxy(0, 0, h.width, h.height), tk::CornerRadius{}, theme::APP_BACKGROUND);
    tk::Ui ui = tk::root_ui(*h.ctx, tk::Id::make("gallery"), tk::Rect::from_xyxy(10, 10, 690, 150), p,
                            tk::Layout::left_to_right(tk::Align::Min));
    for (const char* code : codes) aircraft_image(ui, aircraft_type(code), BRAND, 215, 140, VIEW);
  };
  const std::vector<uint8_t> before = h.pixels(h.frame(gallery));
  std::optional<tk::FrameOutput> after;
  for (int i = 0; i < 1000 && !after; ++i) {
    tk::FrameOutput out = h.frame(gallery);
    // Counts distinct textures in a single frame, so the loop ends only once all three cards show
    // their own picture together.
    if (pictures_drawn(out, h.ctx->atlas_id).size() == 3) after = out;
  }
  ASSERT_TRUE(after.has_value());
  const std::vector<uint8_t> ready = h.pixels(*after);
  // A fixed folder, so the images of one run replace those of the run before.
  const auto dir = std::filesystem::temp_directory_path() / "tw_aircraft_picture";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(png::save_png(dir / "fallback.png", ColorImage::from_rgba(700, 160, before)).has_value());
  ASSERT_TRUE(png::save_png(dir / "ready.png", ColorImage::from_rgba(700, 160, ready)).has_value());
  EXPECT_NE(before, ready);
}

// ---------------------------------------------------------------------------
// The real window.

bool have_display() {
  // A DISPLAY that is set but empty counts as no display, just like one that is not set.
  const char* d = std::getenv("DISPLAY");
  return d != nullptr && *d != '\0';
}

TEST(WindowRunner, AircraftPicturesReplaceTheIllustration) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY (the xvfb-run CTest entry runs this)";
  // Used twice: it closes the window when the pictures do not come, and it is the limit the frame
  // count is checked against at the end.
  constexpr uint64_t MAX_FRAMES = 3000;

  tk::WindowOptions opts;
  opts.inner_size = {700, 160};
  opts.resizable = false;
  // Without vsync the frames do not wait for the display's refresh.
  opts.vsync = false;
  const char* codes[] = {"A320", "B77W", "AT76"};

  // These locals are filled by the update function through references. They are read only after
  // run_native() has returned.
  uint64_t frames = 0;
  bool art_in_first_frame = false;
  // Records the frame in which all three pictures were first drawn, and also divides the run in
  // two: the screenshots and the pump times are sorted by whether it is set.
  std::optional<uint64_t> ready_frame;
  double ready_after_s = 0.0;
  std::vector<double> pump_ms;           // frames while pictures were still rendering
  std::vector<double> pump_ms_building;  // the same, with a mesh, shadow map or livery built
  Clock::time_point start;
  std::optional<ColorImage> fallback_shot, ready_shot;

  const auto result = tk::run_native("Halcyra Vantor", opts, [&](tk::Context& ctx) {
    theme::install(ctx);
    tk::App app;
    app.update = [&](tk::Context& c, tk::Viewport& vp) {
      // Comes before any widget of the frame, so pictures are loaded into this window's renderer,
      // whose textures are looked up below.
      cache::use_gl_renderer(c, *vp.renderer);
      frames = vp.frame_nr;
      // Taken in the first frame, so the time to open the window is not part of the figure.
      if (frames == 1) start = Clock::now();
      // A screenshot is read in a later update than the one that asked for it. The one asked for
      // in frame 1 comes while ready_frame is still unset and is kept as the fallback; the one
      // asked for when the pictures were ready comes after it is set.
      for (const ColorImage& shot : vp.screenshots) (ready_frame ? ready_shot : fallback_shot) = shot;

      const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
      p.rect_filled(c.screen_rect, tk::CornerRadius{}, theme::APP_BACKGROUND);
      tk::Ui ui = tk::root_ui(c, tk::Id::make("gallery"), c.screen_rect.shrink(10), p,
                              tk::Layout::left_to_right(tk::Align::Min));
      for (const char* code : codes) aircraft_image(ui, aircraft_type(code), BRAND, 215, 140, VIEW);

      // Rendered pictures this frame draws: textures of the renderer's other
      // than the font atlas.
      std::set<ImTextureID> in_use;
      for (const ImDrawCmd& cmd : p.list->CmdBuffer)
        if (cmd.ElemCount > 0 && cmd.TextureId != c.atlas_id && vp.renderer->textures.contains(cmd.TextureId))
          in_use.insert(cmd.TextureId);
      if (frames == 1) {
        // An empty window would also have no pictures in use. The vertex count tells the
        // illustrations from a bare background.
        art_in_first_frame = in_use.empty() && p.list->VtxBuffer.Size > 1000;
        vp.send(tk::ViewportCommand::Screenshot);
      }
      // Runs once, as it sets ready_frame itself, so the second screenshot is asked for a single
      // time.
      if (!ready_frame && in_use.size() == 3) {
        ready_frame = frames;
        ready_after_s = std::chrono::duration<double>(Clock::now() - start).count();
        vp.send(tk::ViewportCommand::Screenshot);
      }

      // Frames whose pump also had to build a mesh, shadow map or livery are
      // counted apart from those that only stepped jobs.
      // A shadow map in the making counts as building in every frame it takes.
      const auto prepared = [&] {
        // Gives the number of meshes, shadow maps and liveries held, and whether a shadow map is
        // in the making. Comparing the values from before and after a pump shows what that pump
        // built.
        const cache::Cache& k = cache::shared(c)->cache;
        return std::pair{k.meshes.size() + k.shadows.size() + k.liveries.size(), k.pending_shadow.has_value()};
      };
      const auto before = prepared();
      // Only the pump is timed, not the painting or the bookkeeping around it.
      const Clock::time_point t0 = Clock::now();
      pump_air3d(c);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const auto after = prepared();
      // The flag is looked at on both sides: a shadow map begun in this pump shows only
      // afterwards, one finished in it only before.
      const bool building = after.first != before.first || before.second || after.second;
      // ready_frame is set above, ahead of the pump, so the frame that first shows all pictures is
      // no longer counted.
      if (!ready_frame) (building ? pump_ms_building : pump_ms).push_back(ms);

      // A slow watchdog only: the pump itself must ask for the frames it needs.
      tk::request_repaint_after(c, 2.0);
      // The wall clock only ends a run that hangs; no assertion reads it.
      if ((ready_shot && fallback_shot) || frames > MAX_FRAMES || Clock::now() - start > std::chrono::seconds(120))
        vp.send(tk::ViewportCommand::Close);
    };
    return app;
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(art_in_first_frame) << "the illustration shows at once";
  // Fatal on failure, because the figures below read the value.
  ASSERT_TRUE(ready_frame.has_value()) << "after " << frames << " frames";

  // An empty list gives 0, as max_element() would return the end, which must not be read. This
  // happens when every frame before the pictures also built something, or none did.
  const auto worst_of = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
  std::vector<double> sorted = pump_ms;
  std::sort(sorted.begin(), sorted.end());
  const double worst = worst_of(pump_ms);
  const double worst_building = worst_of(pump_ms_building);
  // With an even count this is the upper of the two middle values: of four, the third.
  const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  std::cout << "[ figures  ] 3D pictures in use after " << *ready_frame << " frames, " << ready_after_s * 1000.0
            << " ms; pump per frame while rendering: median " << median << " ms, worst " << worst << " ms over "
            << pump_ms.size() << " frames; worst " << worst_building << " ms over " << pump_ms_building.size()
            << " frames that also built a mesh, shadow map or livery (budget " << cache::BUDGET_MS
            << " ms, shading workers " << available_workers() << ")\n";
  // Properties go into GoogleTest's report file, so the figures can be read there as well as in
  // the printed line.
  RecordProperty("frames_until_pictures", std::to_string(*ready_frame));
  RecordProperty("ms_until_pictures", std::to_string(ready_after_s * 1000.0));
  RecordProperty("pump_ms_median", std::to_string(median));
  RecordProperty("pump_ms_worst", std::to_string(worst));
  RecordProperty("pump_ms_worst_building", std::to_string(worst_building));
  // Tests never judge speed: the pump's time per frame is measured by the
  // cache benchmarks (BM_CacheLongestStep, BM_CachePumpThreeCards*) and the
  // figures above are only printed. What is checked is that the pictures come
  // at all, in a bounded number of frames, without the watchdog's help.
  EXPECT_LT(*ready_frame, MAX_FRAMES);

  const auto dir = std::filesystem::temp_directory_path() / "tw_window_test";
  std::filesystem::create_directories(dir);
  // Both shots are checked before they are read for saving; one may be missing when the run was
  // ended by the frame or time limit.
  ASSERT_TRUE(fallback_shot.has_value());
  ASSERT_TRUE(ready_shot.has_value());
  EXPECT_TRUE(png::save_png(dir / "aircraft_fallback.png", *fallback_shot).has_value());
  EXPECT_TRUE(png::save_png(dir / "aircraft_pictures.png", *ready_shot).has_value());
}

}  // namespace
}  // namespace ui::air3d::widgets
