/*
 * Builds the interface's fonts and style and hands them to a toolkit context. The embedded faces
 * are added to the toolkit's default fonts, and the colours, sizes and spacing are laid over its
 * dark defaults. A table of text sizes, one row per screen and face, is boiled down to a list of
 * distinct fonts, which install bakes up front on request and is_preloaded searches. Text styles
 * and table name the faces through families, so the names bold and semibold return must be the
 * ones font_definitions registers.
 */
#include "ui/kit/theme.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

// Declared outside the namespace because the symbols are global. An extern array of unknown length
// carries no size, hence the separate size beside each one.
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
    // Copied before the insert, so the semibold and bold families take over the toolkit's own
    // faces but not Barlow-Regular. If the toolkit has no proportional family, this list stays
    // empty and each of the two holds just its own face.
    defaults = *prop;
    prop->insert(prop->begin(), std::string(FACE_REGULAR));
  } else {
    defs.families.push_back({FontFamily::proportional(), {std::string(FACE_REGULAR)}});
  }
  for (std::string_view face : {FACE_SEMIBOLD, FACE_BOLD}) {
    std::vector<std::string> faces{std::string(face)};
    faces.insert(faces.end(), defaults.begin(), defaults.end());
    // An existing family has its list replaced rather than a second entry added under the same
    // name.
    if (auto* existing = defs.family(FontFamily::named(face))) *existing = std::move(faces);
    else defs.families.push_back({FontFamily::named(face), std::move(faces)});
  }
  return defs;
}

namespace {
// Gives the widget states one corner radius of 3, so they differ in colours, strokes and expansion
// alone.
WidgetVisuals widget(Color32 bg, Color32 weak, Stroke bg_stroke, Stroke fg, float expansion) {
  return {bg, weak, bg_stroke, CornerRadius::same(3), fg, expansion};
}
constexpr Color32 rgb(uint8_t r, uint8_t g, uint8_t b) { return Color32::from_rgb(r, g, b); }
}  // namespace

tk::Style style() {
  // Starts from the toolkit's dark style, so whatever is not set below keeps the toolkit's value.
  tk::Style s = tk::default_style(true);
  // Assigned as a whole, which drops the default entries: a text style left out of this list has
  // no size or family here.
  s.text_styles = {
      {TextStyle::Heading, {TYPE_HEADING, bold()}},
      {TextStyle::Body, {TYPE_BODY, FontFamily::proportional()}},
      {TextStyle::Button, {TYPE_BODY, semibold()}},
      {TextStyle::Small, {TYPE_SMALL, FontFamily::proportional()}},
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

  // A working copy: nothing set on it counts until it is stored back into the style at the end.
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
  // The expansion is read from the dark defaults before the assignment overwrites it, so this
  // state and the open one keep the toolkit's value while the other three set their own.
  v.widgets.noninteractive = widget(rgb(15, 31, 61), rgb(15, 31, 61), {1, PANEL_BORDER}, {1, TEXT_PRIMARY},
                                    v.widgets.noninteractive.expansion);
  v.widgets.inactive = widget(rgb(27, 59, 102), rgb(29, 63, 108), {1, rgb(45, 100, 165)}, {1, TEXT_PRIMARY}, 0);
  v.widgets.hovered = widget(rgb(40, 92, 153), rgb(40, 92, 153), {1, rgb(128, 182, 240)}, {1.5f, white}, 1.5f);
  v.widgets.active = widget(rgb(173, 104, 46), rgb(173, 104, 46), {1, rgb(255, 173, 98)}, {2, white}, 0.5f);
  v.widgets.open = widget(rgb(32, 71, 121), rgb(32, 71, 121), {1, ACCENT_BLUE}, {1, white}, v.widgets.open.expansion);
  s.visuals = v;
  return s;
}

namespace {

enum class Face : uint8_t { Regular, SemiBold, Bold, Mono };

// An initializer_list only points at its numbers. They live as long as the table because its rows
// are brace-initialised in place; a row filled by assignment from a temporary list would be left
// dangling.
struct PreloadRow {
  std::string_view who;  // what draws these sizes
  Face face;
  std::initializer_list<float> sizes;
};

// The sizes baked up front, one row per part of the interface. A screen adds
// its sizes to its own row (the preload test names any size it draws that is
// missing), so screens built side by side edit different lines. Repeats
// across rows are fine.
const PreloadRow PRELOAD[] = {
    {"text styles, kit", Face::Regular, {10, 11, 12, 13, 14, 15, 16, 18}},
    {"text styles, kit", Face::SemiBold, {9.5f, 10, 10.5f, 11, 11.5f, 12, 13, 14, 15, 18, 20}},
    {"text styles, kit", Face::Bold, {8.5f, 10, 10.5f, 12, 12.5f, 13, 14, 15, 17, 18, 20, 22, 28}},
    {"text styles, kit", Face::Mono, {14}},
    {"shell, map, fleet, routes, ops, setup", Face::Regular, {9, 11.5f, 13.5f}},
    {"shell, map, fleet, routes, ops, setup", Face::SemiBold, {8.5f, 12.5f, 13.5f, 14.5f, 16, 16.5f, 17}},
    {"shell, map, fleet, routes, ops, setup", Face::Bold,
     {6.5f, 7.5f, 9, 9.5f, 11, 11.5f, 13.5f, 14.5f, 16, 17.5f, 19, 20.5f, 21, 22.5f, 23, 24, 25, 26, 30, 40, 46, 64}},
    // The screens still to come: each fills its own rows.
    {"hq", Face::Regular, {10.5f, 11, 12, 12.5f, 13, 15}},
    // The strip's labels fit the window in half points from 10 down to 8.
    {"hq", Face::SemiBold, {8, 9, 10, 10.5f, 11, 12, 12.5f, 13, 15}},
    {"hq", Face::Bold, {7, 13, 14, 15, 17, 20, 21, 24, 24.5f, 25, 30}},
    {"stats", Face::Bold, {}},
    {"achievements", Face::Bold, {}},
    {"dailytasks", Face::Bold, {}},
    {"airports", Face::Regular, {12.5f}},
    {"airports", Face::Bold, {54}},
    {"finance", Face::Regular, {11, 12.5f, 13, 13.5f, 14, 15, 16}},
    {"finance", Face::SemiBold, {10.5f, 11, 11.5f, 12, 13, 14, 14.5f, 15, 16, 20}},
    {"finance", Face::Bold, {8, 16, 20, 21, 24, 26, 28, 30, 34, 36, 46}},
    {"finance", Face::Mono, {12, 12.5f, 14}},
    {"market", Face::Bold, {}},
    {"settings", Face::Regular, {12.5f}},
    {"settings", Face::Bold, {15.5f, 16.5f}},
    {"settings", Face::Mono, {12.5f}},
    {"research", Face::Bold, {}},
    {"staff", Face::Bold, {15.5f, 32}},
    {"fleet care", Face::Regular, {12.5f}},
    {"fleet care", Face::Bold, {}},
};

// Regular leaves the switch for the return below, so there is a result for any value, and with no
// default label the compiler can warn when a new Face is not handled.
FontFamily family_of(Face f) {
  switch (f) {
    case Face::SemiBold: return semibold();
    case Face::Bold: return bold();
    case Face::Mono: return FontFamily::monospace();
    case Face::Regular: break;
  }
  return FontFamily::proportional();
}

}  // namespace

std::span<const tk::FontId> preloaded_fonts() {
  // Built on the first call and kept for the life of the program, so the returned span stays valid
  // and later calls cost nothing. The order is that of first appearance in the table.
  static const std::vector<tk::FontId> fonts = [] {
    std::vector<tk::FontId> out;
    for (const PreloadRow& row : PRELOAD)
      for (const float size : row.sizes) {
        // Sizes are turned into their baked key before the comparison, so two sizes that share a
        // key make one entry. Mono 14 stands in both the kit's and the finance rows and is listed
        // once.
        const tk::FontId id{tk::font_size_key(size), family_of(row.face)};
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
      }
    return out;
  }();
  return fonts;
}

bool is_preloaded(const tk::FontId& font) {
  // The size asked about needs the same key as the stored ones, or a size that was baked could be
  // reported as missing.
  const tk::FontId key{tk::font_size_key(font.size), font.family};
  const std::span<const tk::FontId> all = preloaded_fonts();
  return std::find(all.begin(), all.end(), key) != all.end();
}

void install(tk::Context& ctx, Fonts fonts) {
  tk::set_dark(ctx, true);
  // The definitions go in before the preloading, because the preloaded fonts name families that
  // only these definitions provide. The flush comes last so that it takes in the fonts and the
  // sizes together.
  tk::set_fonts(ctx, font_definitions());
  tk::set_style(ctx, style());
  if (fonts == Fonts::Preload)
    for (const tk::FontId& f : preloaded_fonts()) tk::preload_font(ctx, f);
  // Between frames the atlas is rebuilt at once; inside one, before the next.
  tk::flush_fonts(ctx);
}

}  // namespace ui::theme
