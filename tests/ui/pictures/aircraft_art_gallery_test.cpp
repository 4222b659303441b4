// Every aircraft type's flat illustration in the demo livery, drawn headless
// and written to gallery/illustrations.png in the working directory (the
// build folder under ctest) for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "ui/offscreen/sheet.hpp"
#include "ui/pictures/aircraft_art.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/tk/image.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"

namespace tk = ui::tk;
namespace theme = ui::theme;

namespace {

constexpr uint32_t COLUMNS = 4;
constexpr float CELL_W = 420.0f;
constexpr float CELL_H = 170.0f;
constexpr float LABEL_H = 24.0f;

}  // namespace

TEST(AircraftArtGallery, AllTypesInTheDemoLivery) {
  const auto& types = data::aircraft::AIRCRAFT_TYPES;
  // Rounds up so that a partly filled last row still gets its space: with 4 columns, 9 types give
  // (9 + 3) / 4 = 3 rows.
  const uint32_t rows = uint32_t((types.size() + COLUMNS - 1) / COLUMNS);
  const uint32_t w = uint32_t(COLUMNS * CELL_W);
  const uint32_t h = uint32_t(rows * CELL_H);
  const ui::air3d::Brand brand = ui::air3d::demo_brand();

  const std::vector<uint8_t> rgba = ui::app_icon::rasterize(w, h, [&](const tk::Painter& p, const tk::Rect& all) {
    p.rect_filled(all, {}, theme::APP_BACKGROUND);
    for (std::size_t i = 0; i < types.size(); ++i) {
      const float x = float(i % COLUMNS) * CELL_W;
      const float y = float(i / COLUMNS) * CELL_H;
      // The inset of 6 on each side leaves a gap of 12 between neighbouring panels.
      const tk::Rect cell = tk::Rect::from_min_size({x + 6.0f, y + 6.0f}, {CELL_W - 12.0f, CELL_H - 12.0f});
      p.rect_filled(cell, tk::CornerRadius::same(6.0f), theme::PANEL_INK);
      const std::string label = std::string(types[i].code) + "  " + std::string(types[i].name);
      p.text({cell.min.x + 10.0f, cell.min.y + 6.0f}, tk::Align2::left_top(), label, tk::FontId{14.0f, theme::bold()},
             theme::TEXT_MUTED);
      // Starts LABEL_H below the panel's top edge, so the aircraft is fitted into the part under
      // the label.
      const tk::Rect art = tk::Rect::from_min_max({cell.min.x, cell.min.y + LABEL_H}, cell.max);
      ui::aircraft_art::paint_aircraft(p, art, types[i], brand);
    }
  });
  // Four bytes per pixel, row after row. The pixel index below relies on this size, so a mismatch
  // ends the test here.
  ASSERT_EQ(rgba.size(), std::size_t(w) * h * 4);

  // Each cell shows the brand colour somewhere (tail, cheatline).
  for (std::size_t i = 0; i < types.size(); ++i) {
    // The same column and row arithmetic as in the drawing callback, so cell i is searched where
    // type i was painted.
    const uint32_t x0 = uint32_t(float(i % COLUMNS) * CELL_W);
    const uint32_t y0 = uint32_t(float(i / COLUMNS) * CELL_H);
    bool orange = false;
    for (uint32_t y = y0; y < y0 + uint32_t(CELL_H) && !orange; ++y)
      for (uint32_t x = x0; x < x0 + uint32_t(CELL_W) && !orange; ++x) {
        const uint8_t* px = &rgba[(std::size_t(y) * w + x) * 4];
        // A range instead of one exact colour, so blended shades count too: (255, 138, 31) passes,
        // while greys fail on the blue limit.
        orange = px[0] > 200 && px[1] > 100 && px[1] < 170 && px[2] < 80;
      }
    EXPECT_TRUE(orange) << types[i].code;
  }

  // The colour checks above use EXPECT, which lets the test go on, so the picture is written even
  // when a type fails them.
  const auto saved = ui::png::save_png("gallery/illustrations.png", ui::ColorImage::from_rgba(w, h, rgba));
  ASSERT_TRUE(saved.has_value()) << saved.error();
}
