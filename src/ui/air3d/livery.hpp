// An airline's identity on its aircraft pictures, and the prepared livery
// made from it: the name, its first word and the airline code as ink masks
// set in the interface's bold face.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/air3d/material.hpp"
#include "ui/tk/context.hpp"

namespace ui::air3d {

struct OwnedLivery;

struct Brand {
  std::string name;
  std::string code;
  std::array<uint8_t, 3> colour{};

  // The livery of this brand. The context must have run a pass, so that its
  // fonts exist.
  OwnedLivery livery(tk::Context& ctx) const;
  friend bool operator==(const Brand&, const Brand&) = default;
};

struct OwnedLivery {
  paint::Mask name;  // the whole name, trimmed and upper-cased
  paint::Mask word;  // its first word
  paint::Mask code;  // up to three characters of the code, upper-cased
  std::array<uint8_t, 3> colour{};

  LiveryView view() const { return LiveryView{word, name, code, colour}; }
};

// Point size of the text in a livery's masks.
inline constexpr float LIVERY_TEXT_SIZE = 64.0f;

namespace text {

// Ink coverage of the text on one line in "Barlow-Bold" at the size in points,
// cropped to the texels above 0.2 coverage; the blank mask when there is no ink.
paint::Mask mask(tk::Context& ctx, std::string_view text, float size);

}  // namespace text

// A windowless context with the interface's fonts loaded, for text masks.
std::unique_ptr<tk::Context> font_context();

}  // namespace ui::air3d

template <>
struct std::hash<ui::air3d::Brand> {
  std::size_t operator()(const ui::air3d::Brand& b) const noexcept;
};
