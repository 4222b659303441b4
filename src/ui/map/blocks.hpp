// The small pieces the map's airport view and route preview are built from:
// section headers, coloured notes, the big glowing code, size pips, the
// three-cabin demand row and the animated stat tile. None keeps state; the
// stat tile's easing lives in the kit's memory under ids made of its key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/kit/icons.hpp"
#include "ui/tk/color.hpp"
#include "ui/tk/ui.hpp"

namespace ui::map::panels {

// A section header across the width: icon, caption, a fading rule under it.
void section(tk::Ui& ui, icons::Icon icon, std::string_view text, tk::Color32 accent);
// One wrapping note: an icon and a text in the colour's family.
void hint(tk::Ui& ui, icons::Icon icon, tk::Color32 colour, std::string_view text);
// A large code with a glow in the colour; reserves exactly the text's size.
void big_code(tk::Ui& ui, std::string_view text, float size, tk::Color32 colour);
// A 70 x 11 cell of airport size pips.
void pips(tk::Ui& ui, uint8_t size_class, tk::Color32 colour);

// A demand figure as a whole number: rounded half away from zero, NaN as 0,
// saturating at the ends of the range.
int64_t demand_figure(double value);
// The cabin bars' scale: the largest value, never below 1.
double demand_scale(const std::array<double, 3>& demand);
// "Market demand from {} today: {} economy, {} business, {} first passengers per day".
std::string demand_hover_text(std::string_view code, const std::array<double, 3>& demand);
// One 22-point row: the code and three cabin bars (Y, J, F).
void demand_row(tk::Ui& ui, std::string_view code, const std::array<double, 3>& demand, tk::Color32 colour);

// The identity of a stat tile: a short key and up to two airport rows.
struct StatKey {
  std::string_view key;
  uint64_t a = 0;
  uint64_t b = UINT64_MAX;  // none
};
// The tile's card id and its figure's id source.
tk::Id stat_card_id(const StatKey& k);
// A card with a caption row and an animated figure; `formatter` turns the
// shown number into its text.
using StatFormatter = std::string (*)(double);
void stat_tile_ex(tk::Ui& ui, const StatKey& key, icons::Icon icon, std::string_view label, double value,
                  tk::Color32 accent, tk::Color32 value_colour, StatFormatter formatter);

}  // namespace ui::map::panels
