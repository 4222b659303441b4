/*
 * Renders a set of aircraft types into one opaque RGBA8 sheet of cells. sample_sheet turns the
 * set's name into type codes, sizes the sheet from their number and builds the demo livery once.
 * For each code render_picture then runs a 3D job to completion, and the picture is blended into
 * its cell. The model names come last, drawn as one layer of the sheet's size and laid over the
 * finished pictures. Codes without a spec are dropped while the set is built, so they leave no
 * gaps between cells.
 */
#include "ui/offscreen/sheet.hpp"

#include <algorithm>
#include <array>

#include "data/aircraft.hpp"
#include "engine/num.hpp"
#include "ui/air3d/shadow.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/theme.hpp"

namespace ui::air3d {

namespace {

constexpr std::array<uint8_t, 4> SHEET_BACKGROUND{10, 22, 44, 255};
constexpr uint32_t PICTURE_TOP = SHEET_CELL_H - SHEET_PICTURE_H;  // 30
constexpr float LABEL_X = 16.0f;
// The text is centred on this height, so a 20 point label lies roughly between rows 8 and 28,
// inside the 30 rows above the picture.
constexpr float LABEL_Y = 18.0f;
constexpr float LABEL_SIZE = 20.0f;

// The order here is the order of the cells. A catalogue type in neither this list nor REGIONAL
// falls into the wide set.
constexpr std::array<std::string_view, 12> NARROW = {"A319", "A320", "A321", "A21X", "B737", "B738",
                                                     "B739", "B38M", "B39M", "B752", "B38F", "B75F"};
constexpr std::array<std::string_view, 14> REGIONAL = {"B1900D", "AT46", "AT76", "AT7F", "DH8D", "CRJ9", "E170",
                                                       "E175",   "E190", "E195", "E290", "E295", "BCS1", "BCS3"};

bool known(std::string_view code) { return spec::spec(code) != nullptr; }

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

template <std::size_t N>
std::vector<std::string_view> known_of(const std::array<std::string_view, N>& list) {
  std::vector<std::string_view> out;
  for (const std::string_view c : list)
    if (known(c)) out.push_back(c);
  return out;
}

// Straight-alpha source over an opaque sheet pixel; the sheet stays opaque.
void blend_over(uint8_t* dst, const uint8_t* src) {
  // A source value of 200 with alpha 128 over 10 gives about 100.4 + 5.0 = 105.4 before rounding.
  const double a = src[3] / 255.0;
  for (int k = 0; k < 3; ++k)
    dst[k] = engine::num::round_u8(engine::num::clamp(src[k] * a + dst[k] * (1.0 - a), 0.0, 255.0));
}

}  // namespace

Brand demo_brand() { return Brand{"Vantor", "VNT", {255, 138, 31}}; }

std::vector<std::string_view> sample_set(std::string_view set) {
  if (set == "narrow") return known_of(NARROW);
  if (set == "regional") return known_of(REGIONAL);
  std::vector<std::string_view> all;
  for (const data::aircraft::AircraftType& t : data::aircraft::AIRCRAFT_TYPES)
    if (known(t.code)) all.push_back(t.code);
  // Wide has no list of its own: it is what remains of the catalogue, in catalogue order, once
  // both lists are taken out.
  if (set != "wide") return all;
  std::vector<std::string_view> wide;
  for (const std::string_view c : all)
    if (!listed(NARROW, c) && !listed(REGIONAL, c)) wide.push_back(c);
  return wide;
}

std::vector<uint8_t> render_picture(std::string_view code, const LiveryView& livery, const PictureView& view,
                                    std::size_t w, std::size_t h, bool hq, std::size_t shadow_size,
                                    std::size_t workers) {
  const spec::Spec* s = spec::spec(code);
  if (s == nullptr) return {};
  const mesh::Mesh m = mesh::build(*s);
  const raster::ShadowMap shadow(m, raster::LIGHT_DIR, shadow_size);
  Job job(m.positions, s->length, view, w, h, hq);
  job.workers = workers;
  // Each step does part of the work and returns true once the picture is complete, so the loop
  // needs no body.
  while (!job.step(*s, m, shadow, livery, std::nullopt)) {
  }
  return std::move(job).finish();
}

SheetImage sample_sheet(std::string_view set, std::size_t workers) {
  const std::vector<std::string_view> types = sample_set(set);
  const auto n = uint32_t(types.size());
  // Rounds up to whole rows: 13 types give (13 + 3) / 4 = 4. An empty set still gets one row of
  // background.
  const uint32_t rows = std::max<uint32_t>((n + SHEET_COLUMNS - 1) / SHEET_COLUMNS, 1);
  SheetImage sheet;
  sheet.width = SHEET_WIDTH;
  sheet.height = rows * SHEET_CELL_H;

  // Declared outside the block because every cell uses it, while the font context is needed only
  // to make it.
  OwnedLivery livery;
  {
    const auto ctx = font_context();
    livery = demo_brand().livery(*ctx);
  }

  sheet.rgba.resize(std::size_t(sheet.width) * sheet.height * 4);
  // This sets every alpha to 255; blend_over writes only the three colour bytes.
  for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) std::copy_n(SHEET_BACKGROUND.data(), 4, &sheet.rgba[i]);

  const LiveryView view = livery.view();
  for (uint32_t i = 0; i < n; ++i) {
    const std::vector<uint8_t> picture =
        render_picture(types[i], view, SHEET_VIEW, SHEET_PICTURE_W, SHEET_PICTURE_H, true, SHEET_SHADOW_SIZE, workers);
    if (picture.empty()) continue;  // unknown to the registry: the cell stays empty
    // Cell 5 is column 1 of row 1: left = 500, top = 300 + 30 = 330.
    const uint32_t left = (i % SHEET_COLUMNS) * SHEET_CELL_W;
    const uint32_t top = (i / SHEET_COLUMNS) * SHEET_CELL_H + PICTURE_TOP;
    for (uint32_t y = 0; y < SHEET_PICTURE_H; ++y)
      for (uint32_t x = 0; x < SHEET_PICTURE_W; ++x)
        blend_over(&sheet.rgba[(std::size_t(top + y) * sheet.width + left + x) * 4],
                   &picture[(std::size_t(y) * SHEET_PICTURE_W + x) * 4]);
  }

  // The labels: one layer of the sheet's size drawn by the toolkit, laid over.
  if (n == 0) return sheet;
  const std::vector<uint8_t> labels =
      app_icon::rasterize(sheet.width, sheet.height, [&](const tk::Painter& p, const tk::Rect&) {
        const tk::FontId font{LABEL_SIZE, theme::bold()};
        for (uint32_t i = 0; i < n; ++i) {
          const float x = float((i % SHEET_COLUMNS) * SHEET_CELL_W) + LABEL_X;
          const float y = float((i / SHEET_COLUMNS) * SHEET_CELL_H) + LABEL_Y;
          p.text({x, y}, tk::Align2::left_center(), data::aircraft::aircraft_type(types[i]).name, font,
                 tk::WHITE);
        }
      });
  // Both buffers have the same size and layout, so one index serves both. Where the layer has
  // alpha 0 the sheet pixel keeps its value.
  for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) blend_over(&sheet.rgba[i], &labels[i]);
  return sheet;
}

}  // namespace ui::air3d
