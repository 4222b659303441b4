// The toolkit's style: text styles, spacing and visuals, read and written as a
// whole. Our own widgets read it directly; apply_to_imgui maps what ImGui's own
// widgets (text fields, scroll bars, popups, tooltips) understand.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "ui/tk/color.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/text.hpp"

namespace ui::tk {

struct Margin {
  float left = 0, right = 0, top = 0, bottom = 0;

  static constexpr Margin same(float m) { return {m, m, m, m}; }
  static constexpr Margin symmetric(float x, float y) { return {x, x, y, y}; }
  ImVec2 sum() const { return {left + right, top + bottom}; }
  bool operator==(const Margin&) const = default;
};

struct Spacing {
  ImVec2 item_spacing{8, 3};
  ImVec2 button_padding{4, 1};
  Margin window_margin = Margin::same(6);
  Margin menu_margin = Margin::same(6);
  float indent = 18;
  ImVec2 interact_size{40, 18};  // minimum size of an interactive widget
  float slider_width = 100;
  float slider_rail_height = 8;
  float combo_width = 100;
  float combo_height = 200;
  float text_edit_width = 280;
  float icon_width = 14;
  float icon_spacing = 4;
  float tooltip_width = 500;
  float scroll_bar_width = 10;
  bool scroll_floating = false;

  bool operator==(const Spacing&) const = default;
};

struct Shadow {
  ImVec2 offset{0, 0};
  float blur = 0;
  float spread = 0;
  Color32 color = TRANSPARENT;

  bool operator==(const Shadow&) const = default;
};

// How one interaction state of a widget looks.
struct WidgetVisuals {
  Color32 bg_fill;        // mandatory background (check boxes, sliders)
  Color32 weak_bg_fill;   // optional background (framed buttons, combo boxes)
  Stroke bg_stroke;       // frame outline
  CornerRadius rounding;
  Stroke fg_stroke;       // text and glyphs
  float expansion = 0;    // painted frame grows beyond the widget's rectangle

  bool operator==(const WidgetVisuals&) const = default;
};

struct Widgets {
  WidgetVisuals noninteractive, inactive, hovered, active, open;

  bool operator==(const Widgets&) const = default;
};

struct Selection {
  Color32 bg_fill;
  Stroke stroke;

  bool operator==(const Selection&) const = default;
};

struct TextCursorStyle {
  Stroke stroke;
  bool blink = true;
  float on_duration = 0.5f, off_duration = 0.5f;

  bool operator==(const TextCursorStyle&) const = default;
};

enum class HandleShape : uint8_t { Circle, Rect };

struct Visuals {
  bool dark_mode = true;
  std::optional<Color32> override_text_color;
  Widgets widgets;
  Selection selection;
  Color32 hyperlink_color;
  Color32 faint_bg_color;
  Color32 extreme_bg_color;
  Color32 code_bg_color;
  Color32 warn_fg_color;
  Color32 error_fg_color;
  CornerRadius window_rounding;
  Shadow window_shadow;
  Color32 window_fill;
  Stroke window_stroke;
  CornerRadius menu_rounding;
  Color32 panel_fill;
  Shadow popup_shadow;
  bool striped = false;
  bool slider_trailing_fill = false;
  HandleShape handle_shape = HandleShape::Circle;
  float handle_aspect_ratio = 0.5f;  // width / height of a Rect handle
  TextCursorStyle text_cursor;

  // Colour of ordinary text: the override, else the non-interactive foreground.
  Color32 text_color() const { return override_text_color.value_or(widgets.noninteractive.fg_stroke.color); }
  bool operator==(const Visuals&) const = default;
};

Visuals dark_visuals();
Visuals light_visuals();

struct Style {
  std::map<TextStyle, FontId> text_styles;
  Spacing spacing;
  Visuals visuals = dark_visuals();

  // The font of a text style; the body style when the table lacks it, and 14
  // points proportional when it lacks that too.
  FontId font(TextStyle s) const;
  bool operator==(const Style&) const = default;
};

std::map<TextStyle, FontId> default_text_styles();
Style default_style(bool dark);

// A rich text as a layout job: unset size and family come from the text style
// (body when unset), an unset colour is default_color.
LayoutJob rich_text_job(const RichText& text, const Style& style, Color32 default_color, float wrap_width);

// Writes what ImGui's own widgets can use of the style into an ImGuiStyle:
// sizes, roundings, and premultiplied colours. ImGui's filled anti-aliasing is
// turned off (its fringes keep the colour's red, green and blue, which shows
// as a bright halo under premultiplied blending); its lines stay anti-aliased
// through the atlas texture, which is premultiplied.
void apply_to_imgui(const Style& style, ImGuiStyle& out);

}  // namespace ui::tk
