// The two containers every screen is built from: HudPanel, a titled panel
// with a header band, and HudCard, a smaller card that reacts to hovering and
// selection. Both run the caller's content first, measure what it used, and
// then paint their background into a slot reserved before the content, so the
// background lies beneath it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/hud.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hud {

// The title byte of panel_shapes: an Icon value, or one of these.
inline constexpr uint8_t TITLE_NO_ICON = 255;
inline constexpr uint8_t TITLE_NO_HEADER = 254;

// A panel's title and the byte that says how its header looks.
struct PanelTitle {
  std::string_view text;
  uint8_t icon = TITLE_NO_ICON;
};

namespace frames_detail {
struct PanelOpen {
  tk::ShapeSlot slot;
  tk::Ui child;
  ImVec2 origin{0, 0};
  float outer_width = 0.0f;
};
struct CardOpen {
  tk::ShapeSlot slot;
  std::size_t probe_mark = 0;  // the tests' probe names a clickable card by its first text
};
}  // namespace frames_detail

struct HudPanel {
  std::optional<std::string> badge = std::nullopt;  // caption of a chip at the right end of the header
  Color32 badge_color = {};
  std::string_view title = {};       // empty: no header band
  Color32 accent = theme::ACCENT_BLUE;
  float min_height = 0.0f;           // outer height, used when above 0
  float padding = theme::PANEL_PADDING;  // between the frame and the content, every side
  bool chamfered = false;            // opaque ink under the translucent body
  icons::OptionalIcon icon = {};     // left of the title

  // The panel with its badge chip set (any previous badge text is dropped).
  HudPanel with_badge(std::string text, Color32 color) const;
  HudPanel with_badge(std::string_view text, Color32 color) const { return with_badge(std::string(text), color); }
  HudPanel with_badge(const char* text, Color32 color) const { return with_badge(std::string(text), color); }

  // Draws the panel around the content; the result senses hover only.
  template <typename F>
  tk::Response show(tk::Ui& ui, F&& add_contents) const {
    frames_detail::PanelOpen open = panel_begin(ui);
    add_contents(open.child);
    return panel_end(ui, open);
  }

  frames_detail::PanelOpen panel_begin(tk::Ui& ui) const;
  tk::Response panel_end(tk::Ui& ui, frames_detail::PanelOpen& open) const;
};

// A titled panel, its icon (if any) left of the title.
inline HudPanel panel(std::string_view title, Color32 accent, icons::OptionalIcon icon = {}) {
  HudPanel p;
  p.title = title;
  p.accent = accent;
  p.icon = icon;
  return p;
}

// A thin line across the region with room above and below it: `space`
// points high in all, the line in the middle.
void separator(tk::Ui& ui, float space);

// The background shapes of a panel in painting order; hover 0..1. The painter
// only lays out the title.
std::vector<tk::Shape> panel_shapes(const tk::Painter& painter, const Rect& rect, Color32 accent, float hover,
                                    PanelTitle title);
// A resting panel frame painted at once, its icon (if any) in the accent.
void paint_panel(const tk::Painter& painter, const Rect& rect, Color32 accent, PanelTitle title);

struct HudCard {
  ImVec2 min_size{0, 0};   // outer, margin included
  ImVec2 margin{12, 10};   // inner margin, the same on both sides of each axis
  tk::Id id = {};
  Color32 accent = theme::ACCENT_BLUE;
  bool selected = false;
  bool fill_width = true;
  bool clickable = true;  // senses clicks and shows the pointing hand
  // The hover glow, apart from clicking: a card that only shows something
  // may still light up under the pointer. Unset, it glows while clickable.
  std::optional<bool> hover_highlight = std::nullopt;

  bool glows_on_hover() const { return hover_highlight.value_or(clickable); }

  // A card with the defaults, its id made from the source.
  template <typename T>
  static HudCard make(const T& id_source) {
    HudCard c;
    c.id = tk::Id::from(id_source);
    return c;
  }

  // Draws the card around the content; returns the card's clicks and hover.
  template <typename F>
  tk::Response show(tk::Ui& ui, F&& add_contents) const {
    frames_detail::CardOpen open = card_begin(ui);
    const tk::InnerResponse<void> scope =
        ui.scope_sensed(id.with("card"), clickable ? tk::Sense::clicks() : tk::Sense::hover(), [&](tk::Ui& s) {
          s.frame(tk::Margin::symmetric(margin.x, margin.y), [&](tk::Ui& inner) {
            if (fill_width) inner.set_min_width(inner.available_width());
            inner.set_min_size({std::max(min_size.x - 2.0f * margin.x, 0.0f), std::max(min_size.y - 2.0f * margin.y, 0.0f)});
            add_contents(inner);
          });
        });
    return card_end(ui, open, scope.response);
  }

  frames_detail::CardOpen card_begin(tk::Ui& ui) const;
  tk::Response card_end(tk::Ui& ui, frames_detail::CardOpen& open, tk::Response scope) const;
};

// The background shapes of a card in painting order; hover and selected 0..1.
std::vector<tk::Shape> card_shapes(const Rect& rect, Color32 accent, float hover, float selected);

}  // namespace ui::hud
