// A tooltip with styled content: a caption and rows, each in its own colour,
// in a small dark card beside the pointer. It is painted on the topmost layer
// (over panels, pop-ups and dialogs) and takes no input, so it never steals
// the hover it depends on.
//
//   if (resp.hovered)
//     hud::show_tooltip(*ui.ctx, {.caption = "ZS-VNA", .accent = theme::ACCENT_BLUE,
//                                 .rows = {{"A320neo", theme::TEXT_PRIMARY}, {"In maintenance", theme::GOLD}}});
//
// For plain text the toolkit's own `Response::on_hover_text` serves.
#pragma once

#include <string>
#include <vector>

#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/geom.hpp"

namespace ui::hud {

struct TooltipRow {
  std::string text{};
  tk::Color32 color = theme::TEXT_PRIMARY;
  bool caps = false;   // a caption row: upper-cased, letter-spaced Barlow-SemiBold
  float size = theme::TYPE_NOTE;
};

struct Tooltip {
  std::string caption{};                // Barlow-Bold, caption_size; empty: rows only
  std::vector<TooltipRow> rows{};       // 12.5 regular, each in its colour; a row wraps past max_width
  tk::Color32 accent = theme::ACCENT_BLUE;  // the bar on the left edge and the outline's tint
  float max_width = 320.0f;
  tk::Color32 caption_color = tk::WHITE;
  float caption_size = theme::TYPE_LABEL;
};

// Where the card lies for the pointer at `at`: 14 right of and 18 below it,
// flipped to the left or above where it would leave `screen`, and kept inside.
tk::Rect tooltip_placement(ImVec2 at, ImVec2 size, const tk::Rect& screen);
// Where the card lies over `anchor`: centred on it a little above its top,
// kept inside `screen` (sideways, and below its top edge).
tk::Rect tooltip_above_placement(const tk::Rect& anchor, ImVec2 size, const tk::Rect& screen);
// The card's size for this content.
ImVec2 tooltip_size(tk::Context& ctx, const Tooltip& tip);

// Shows the card beside the pointer this frame (nothing when the pointer is
// unknown); returns where it lies.
tk::Rect show_tooltip(tk::Context& ctx, const Tooltip& tip);
// The same beside a given point (a chart's hovered sample).
tk::Rect show_tooltip_at(tk::Context& ctx, ImVec2 at, const Tooltip& tip);
// The same over a widget, clear of what lies beside it (a row of buttons
// whose labels a card beside the pointer would cover).
tk::Rect show_tooltip_above(tk::Context& ctx, const tk::Rect& anchor, const Tooltip& tip);

}  // namespace ui::hud
