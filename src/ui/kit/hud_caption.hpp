// Captions (upper-cased, letter-spaced labels) and caption chips.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/text.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// Letter spacing of captions per point of size (caps_bold spaces a little wider).
inline constexpr float CAPS_SPACING = 0.12f;
inline constexpr float CAPS_BOLD_SPACING = 0.14f;

// Rich text of the upper-cased text in "Barlow-SemiBold" (caps) or
// "Barlow-Bold" (caps_bold) with letter spacing; the colour is left to the
// label. Any form of text serves; an owned one is consumed.
tk::RichText caps(std::string_view text, float size);
tk::RichText caps(std::string&& text, float size);
tk::RichText caps(const char* text, float size);
tk::RichText caps_bold(std::string_view text, float size);
tk::RichText caps_bold(std::string&& text, float size);
tk::RichText caps_bold(const char* text, float size);

// Width of the upper-cased text laid out on one line with letter spacing
// 0.12 x size, less the spacing after the last letter (never below 0).
float caps_width(const tk::Painter& painter, std::string_view text, float size, const tk::FontFamily& family);
// Paints a caption so that the anchor's point of its rectangle lies on (x, y);
// returns that rectangle.
Rect paint_caps(const tk::Painter& painter, float x, float y, tk::Align2 anchor, std::string_view text, float size,
                const tk::FontFamily& family, Color32 color);
// The laid-out caption (upper-cased, letter-spaced, one line) in a face;
// "Barlow-SemiBold" unless told.
std::shared_ptr<const tk::Galley> caps_galley(const tk::Painter& painter, std::string_view text, float size,
                                              Color32 color, const tk::FontFamily& family = theme::semibold());
// A one-section, one-line layout job of the text as given (not upper-cased).
tk::LayoutJob spaced_job(std::string_view text, float size, const tk::FontFamily& family, Color32 color,
                         float spacing);

// A chamfered tag with a tinted body and outline; a live chip pulses and shows
// a ringing dot. Hover-only; repaints itself while live and visible.
tk::Response chip(tk::Ui& ui, std::string_view text, Color32 color, bool live);
// A chip over a moving picture (a globe's lights, a photo): the same chip on
// an opaque backing of its own shape, so nothing behind shows through the
// translucent body and the caption stays legible.
tk::Response backed_chip(tk::Ui& ui, std::string_view text, Color32 color, Color32 backing);
// Paints a chip into rect at the given time; returns the caption's rectangle.
Rect paint_chip(const tk::Painter& painter, const Rect& rect, std::string_view text, Color32 color, bool live,
                double time);
// Size of a chip that is not live.
ImVec2 chip_size(const tk::Painter& painter, std::string_view text);

// Small gold text (case kept) centred 6 points above the rectangle's bottom.
void paint_lock_tag(const tk::Painter& painter, const Rect& rect, std::string_view text);
// A row with the lock icon and a gold note saying what unlocks an option.
// A number in it wraps together with the word before it.
void unlock_note(tk::Ui& ui, std::string_view text);
// The text with each space before a digit made a no-break space, so a
// wrapped line never starts with a bare number ("level" / "1.").
std::string numbers_kept_with_words(std::string_view text);

}  // namespace ui::hud
