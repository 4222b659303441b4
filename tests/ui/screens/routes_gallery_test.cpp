// A headless gallery of the route pictures for people to look at: it writes
// gallery/routes.png (relative to the working directory, the build folder
// under ctest) with the band at several widths and distances, one narrower
// than its two insets, and the demand bars with three and four columns, a
// zero market and a capture above its market.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../gallery.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/game_widgets/route_art.hpp"

namespace art = ui::routes::art;
namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using tk::Rect;

namespace {

// The picture's size in points. The scenes use W as their right edge and H as the bottom of the
// last row, so a change here stretches those areas.
constexpr uint32_t W = 1280;
constexpr uint32_t H = 1240;

using gallery::Scene;

// Lists the scenes top to bottom. Their areas are laid out by hand and tile the picture without
// overlap: the rows start at y 0, 210, 390, 660, 880 and 980. Making one row taller means moving
// all the rows below it.
std::vector<Scene> scenes() {
  const art::End jnb{"JNB", "Johannesburg"}, cpt{"CPT", "Cape Town"}, lhr{"LHR", "London"},
      syd{"SYD", "Sydney"}, dur{"DUR", "Durban"};
  std::vector<Scene> s;
  // Adds one band scene. The drawing closure copies its arguments, because it runs only after this
  // function has returned.
  auto band = [&](std::string caption, Rect area, art::End a, art::End b, double km, std::optional<uint32_t> block,
                  tk::Color32 accent, float height) {
    s.push_back({std::move(caption), area, [=](tk::Ui& ui) { art::route_hero(ui, a, b, km, block, accent, height); }});
  };
  // The block time is in minutes: 1270 is 21 × 60 + 10, hence 21h 10m in the caption.
  band("Band 1240 wide, 17,000 km, block 21h 10m, height 168", Rect::from_xyxy(0, 0, W, 210), lhr, syd, 17012.4, 1270,
       theme::ACCENT_ORANGE, 168);
  band("Band 616 wide, 1,272 km, block 1h 35m, height 140", Rect::from_xyxy(0, 210, 640, 390), jnb, cpt, 1271.6, 95,
       theme::ACCENT_ORANGE, 140);
  band("Band 360 wide, 478 km, no block time, red", Rect::from_xyxy(640, 210, 1040, 390), jnb, dur, 478.0,
       std::nullopt, theme::NEGATIVE_RED, 140);
  // Both ends are the same airport and the distance is 0. The block time is a real 0 here, unlike
  // the absent one in the scene before.
  band("Band 120 wide, 0 km", Rect::from_xyxy(1040, 210, W, 390), jnb, jnb, 0.0, 0, theme::ACCENT_ORANGE, 140);

  // The bars are moved into the closure, which then owns them until the gallery draws the scene.
  auto bars = [&](std::string caption, Rect area, std::vector<art::Bar> b, float height) {
    s.push_back({std::move(caption), area, [b = std::move(b), height](tk::Ui& ui) { art::demand_bars(ui, b, height); }});
  };
  const tk::Color32 y = theme::ACCENT_BLUE, j = theme::GOLD, f = tk::Color32::from_rgb(163, 123, 255);
  bars("Three cabins, height 150", Rect::from_xyxy(0, 390, 420, 660),
       {{"Y", "", 412.7, 180.2, y}, {"J", "", 38.4, 12.0, j}, {"F", "", 6.2, 1.0, f}}, 150);
  // Nearly full beside nearly empty: 236 of 240 is about 0.98, while 0.02 of 3 is under 0.01. The
  // cargo column has a unit and far larger figures than the seats.
  bars("Four with cargo, height 190", Rect::from_xyxy(420, 390, 860, 660),
       {{"Y", "", 240.0, 236.0, y}, {"J", "", 22.0, 9.9, j}, {"F", "", 3.0, 0.02, f},
        {"Cargo", "kg", 5400.0, 2950.5, theme::ACCENT_ORANGE}},
       190);
  // The cases where captured over market is no proper fraction: 0 of 0, 25 of 10, which would be
  // 2.5, and a market below zero.
  bars("Zero market, capture above market", Rect::from_xyxy(860, 390, W, 660),
       {{"Y", "", 0.0, 0.0, y}, {"J", "", 10.0, 25.0, j}, {"F", "", -3.0, 2.0, f}}, 150);
  bars("One bar in a wide space", Rect::from_xyxy(0, 660, 640, 880), {{"Y", "", 99.94, 99.94, y}}, 150);
  bars("Twelve bars in a narrow space", Rect::from_xyxy(640, 660, W, 880),
       std::vector<art::Bar>(12, art::Bar{"Y", "", 100.0, 60.0, y}), 150);

  s.push_back({"Card arcs: 0, 3,000, 12,000 km in green, blue, red", Rect::from_xyxy(0, 880, W, 980), [](tk::Ui& ui) {
                 const tk::Color32 colours[] = {theme::POSITIVE_GREEN, theme::ACCENT_BLUE, theme::NEGATIVE_RED};
                 const double kms[] = {0.0, 3000.0, 12000.0};
                 for (int i = 0; i < 3; ++i) {
                   // Each arc gets a slot 66 wide, 120 apart from the next. The ends sit 8 inside
                   // it, which leaves a chord of 50.
                   const Rect r = Rect::from_min_size(ui.max_rect.min + ImVec2(40.0f + 120.0f * float(i), 10.0f),
                                                      ImVec2(66, 50));
                   const float y0 = r.max.y - 12.0f;
                   // The bow grows with distance from 16 to at most 28: 0 km gives 16, 3,000 km
                   // gives 16 + 12 × 0.25 = 19, and 12,000 km or more gives 28.
                   const float bow = 16.0f + 12.0f * std::min(float(kms[i]) / 12000.0f, 1.0f);
                   art::paint_arc(ui.painter, {r.min.x + 8, y0}, {r.max.x - 8, y0}, bow, colours[i], 0.0, false);
                 }
               }});
  // Three badges 140 apart, one of them with a letter outside ASCII in its city name.
  s.push_back({"Badges alone", Rect::from_xyxy(0, 980, W, H), [](tk::Ui& ui) {
                 const ImVec2 o = ui.max_rect.min;
                 art::paint_badge(ui.painter, o + ImVec2(60, 60), "JNB", "Johannesburg", theme::ACCENT_ORANGE);
                 art::paint_badge(ui.painter, o + ImVec2(200, 60), "GRU", "São Paulo", theme::NEGATIVE_RED);
                 art::paint_badge(ui.painter, o + ImVec2(340, 60), "DXB", "Dubai", theme::ACCENT_BLUE);
               }});
  return s;
}

}  // namespace

TEST(RoutesGallery, BandsBarsArcsAndBadges) {
  // The size passed here must be the one the scenes were laid out for.
  gallery::write("gallery/routes.png", W, H, scenes());
  EXPECT_TRUE(std::filesystem::exists("gallery/routes.png"));
}
