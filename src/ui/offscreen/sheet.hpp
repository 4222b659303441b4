// The review sheet: every aircraft type of a set, four to a row, rendered in
// full quality in the demo livery and labelled with its model name, so the
// geometry can be checked without starting the game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/air3d/livery.hpp"
#include "ui/air3d/render.hpp"

namespace ui::air3d {

struct SheetImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // straight RGBA8, rows top first, every alpha 255
};

inline constexpr uint32_t SHEET_COLUMNS = 4;
inline constexpr uint32_t SHEET_CELL_W = 500;
inline constexpr uint32_t SHEET_CELL_H = 300;
inline constexpr uint32_t SHEET_WIDTH = SHEET_COLUMNS * SHEET_CELL_W;
inline constexpr uint32_t SHEET_PICTURE_W = 500;
inline constexpr uint32_t SHEET_PICTURE_H = 270;
inline constexpr std::size_t SHEET_SHADOW_SIZE = 1024;
inline constexpr PictureView SHEET_VIEW{38.0f, 9.0f, true};

// The demo airline every sheet is painted in.
Brand demo_brand();

// The names of the sets a sheet is drawn for; "all" is every type.
inline constexpr std::array<std::string_view, 4> SAMPLE_SETS = {"regional", "narrow", "wide", "all"};

// The type codes of a set: "narrow", "regional", "wide", or everything for
// any other name (exact, case-sensitive).
std::vector<std::string_view> sample_set(std::string_view set);

// The sheet of a set; `workers` as a Job's (0: all the machine has).
SheetImage sample_sheet(std::string_view set, std::size_t workers = 0);

// One full-quality picture of a type in a livery, run to completion (the
// sheet's cell picture; also used by the benchmarks). Empty for an unknown code.
std::vector<uint8_t> render_picture(std::string_view code, const LiveryView& livery, const PictureView& view,
                                    std::size_t w, std::size_t h, bool hq, std::size_t shadow_size,
                                    std::size_t workers = 0);

}  // namespace ui::air3d
