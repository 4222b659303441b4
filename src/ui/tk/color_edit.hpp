// The colour-edit button: a small square of the colour that opens ImGui's
// colour picker. The caller holds the colour as 8-bit sRGB; the picker works
// in floats, and the two are converted so that a byte survives the round
// trip unchanged (a colour typed into the picker comes back as typed).
#pragma once

#include <array>
#include <cstdint>

#include "ui/tk/id.hpp"
#include "ui/tk/ui.hpp"

namespace ui::tk {

// Byte to the picker's 0..1 channel and back (rounded, held to 0..255,
// NaN as 0); channel_from_unit(channel_to_unit(c)) == c for every byte.
float channel_to_unit(uint8_t c);
uint8_t channel_from_unit(float f);

// A frame-height square button showing the colour; a click opens the
// picker (an ImGui pop-up) below it. The response is marked changed on the
// frame the picker changed the colour.
Response colour_edit_button(Ui& ui, Id id, std::array<uint8_t, 3>& rgb);

}  // namespace ui::tk
