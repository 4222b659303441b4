#include "ui/kit/theme.hpp"

#include <vector>

extern const unsigned char font_barlow_regular_ttf[];
extern const std::size_t font_barlow_regular_ttf_size;
extern const unsigned char font_barlow_semibold_ttf[];
extern const std::size_t font_barlow_semibold_ttf_size;
extern const unsigned char font_barlow_bold_ttf[];
extern const std::size_t font_barlow_bold_ttf_size;

namespace ui::theme {

using tk::CornerRadius;
using tk::FontFamily;
using tk::FontId;
using tk::Stroke;
using tk::TextStyle;
using tk::WidgetVisuals;

tk::FontFamily bold() { return FontFamily::named(FACE_BOLD); }
tk::FontFamily semibold() { return FontFamily::named(FACE_SEMIBOLD); }

Color32 with_alpha(Color32 c, float alpha) { return tk::with_alpha(c, alpha); }
Color32 mix(Color32 a, Color32 b, float t) { return tk::mix_opaque(a, b, t); }

tk::FontDefinitions font_definitions() {
  tk::FontDefinitions defs = tk::FontDefinitions::defaults();
  defs.font_data[std::string(FACE_REGULAR)] = {font_barlow_regular_ttf, font_barlow_regular_ttf_size, 0, false};
  defs.font_data[std::string(FACE_SEMIBOLD)] = {font_barlow_semibold_ttf, font_barlow_semibold_ttf_size, 0, false};
  defs.font_data[std::string(FACE_BOLD)] = {font_barlow_bold_ttf, font_barlow_bold_ttf_size, 0, false};
  std::vector<std::string> defaults;
  if (auto* prop = defs.family(FontFamily::proportional())) {
    defaults = *prop;
    prop->insert(prop->begin(), std::string(FACE_REGULAR));
  } else {
    defs.families.push_back({FontFamily::proportional(), {std::string(FACE_REGULAR)}});
  }
  for (std::string_view face : {FACE_SEMIBOLD, FACE_BOLD}) {
    std::vector<std::string> faces{std::string(face)};
    faces.insert(faces.end(), defaults.begin(), defaults.end());
    if (auto* existing = defs.family(FontFamily::named(face))) *existing = std::move(faces);
    else defs.families.push_back({FontFamily::named(face), std::move(faces)});
  }
  return defs;
}

namespace {
WidgetVisuals widget(Color32 bg, Color32 weak, Stroke bg_stroke, Stroke fg, float expansion) {
  return {bg, weak, bg_stroke, CornerRadius::same(3), fg, expansion};
}
constexpr Color32 rgb(uint8_t r, uint8_t g, uint8_t b) { return Color32::from_rgb(r, g, b); }
}  // namespace

tk::Style style() {
  tk::Style s = tk::default_style(true);
  s.text_styles = {
      {TextStyle::Heading, {22.0f, bold()}},
      {TextStyle::Body, {15.0f, FontFamily::proportional()}},
      {TextStyle::Button, {15.0f, semibold()}},
      {TextStyle::Small, {12.0f, FontFamily::proportional()}},
      {TextStyle::Monospace, {14.0f, FontFamily::monospace()}},
  };

  tk::Spacing& sp = s.spacing;
  sp.item_spacing = {8, 6};
  sp.button_padding = {12, 5};
  sp.window_margin = tk::Margin::same(14);
  sp.menu_margin = tk::Margin::same(8);
  sp.interact_size.y = 28;
  sp.slider_rail_height = 6;
  sp.combo_height = 320;
  sp.scroll_bar_width = 8;
  sp.scroll_floating = true;

  tk::Visuals v = tk::dark_visuals();
  v.dark_mode = true;
  v.override_text_color.reset();
  v.text_cursor.stroke = {2, ACCENT_ORANGE};
  v.selection = {rgb(126, 84, 54), {1, rgb(255, 173, 98)}};
  v.hyperlink_color = ACCENT_ORANGE;
  v.faint_bg_color = rgb(20, 40, 73);
  v.extreme_bg_color = rgb(5, 13, 32);
  v.code_bg_color = rgb(20, 40, 73);
  v.warn_fg_color = GOLD;
  v.error_fg_color = NEGATIVE_RED;
  v.window_rounding = CornerRadius::same(3);
  v.window_shadow = {{0, 10}, 30, 0, Color32::from_black_alpha(150)};
  v.window_fill = rgb(13, 28, 56);
  v.window_stroke = {1, rgb(45, 100, 165)};
  v.menu_rounding = CornerRadius::same(3);
  v.panel_fill = APP_BACKGROUND;
  v.popup_shadow = {{0, 6}, 18, 0, Color32::from_black_alpha(140)};
  v.striped = false;
  v.slider_trailing_fill = true;
  v.handle_shape = tk::HandleShape::Rect;
  v.handle_aspect_ratio = 0.6f;

  const Color32 white = tk::WHITE;
  v.widgets.noninteractive = widget(rgb(15, 31, 61), rgb(15, 31, 61), {1, PANEL_BORDER}, {1, TEXT_PRIMARY},
                                    v.widgets.noninteractive.expansion);
  v.widgets.inactive = widget(rgb(27, 59, 102), rgb(29, 63, 108), {1, rgb(45, 100, 165)}, {1, TEXT_PRIMARY}, 0);
  v.widgets.hovered = widget(rgb(40, 92, 153), rgb(40, 92, 153), {1, rgb(128, 182, 240)}, {1.5f, white}, 1.5f);
  v.widgets.active = widget(rgb(173, 104, 46), rgb(173, 104, 46), {1, rgb(255, 173, 98)}, {2, white}, 0.5f);
  v.widgets.open = widget(rgb(32, 71, 121), rgb(32, 71, 121), {1, ACCENT_BLUE}, {1, white}, v.widgets.open.expansion);
  s.visuals = v;
  return s;
}

std::span<const tk::FontId> preloaded_fonts() {
  // The sizes the screens set text in, per family.
  static const std::vector<tk::FontId> fonts = [] {
    std::vector<tk::FontId> out;
    auto add = [&](const FontFamily& f, std::initializer_list<float> sizes) {
      for (float s : sizes) out.push_back({s, f});
    };
    add(FontFamily::proportional(), {10, 11, 12, 13, 14, 15, 16, 18});
    add(semibold(), {9.5f, 10, 10.5f, 11, 11.5f, 12, 13, 14, 15, 18, 20});
    add(bold(), {8.5f, 10, 10.5f, 12, 12.5f, 13, 14, 15, 17, 18, 20, 22, 28});
    add(FontFamily::monospace(), {14});
    return out;
  }();
  return fonts;
}

void install(tk::Context& ctx, Fonts fonts) {
  tk::set_dark(ctx, true);
  tk::set_fonts(ctx, font_definitions());
  tk::set_style(ctx, style());
  if (fonts == Fonts::Preload)
    for (const tk::FontId& f : preloaded_fonts()) tk::preload_font(ctx, f);
  // Between frames the atlas is rebuilt at once; inside one, before the next.
  tk::flush_fonts(ctx);
}

}  // namespace ui::theme
