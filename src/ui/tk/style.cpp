/*
 * Builds the dark and light themes and the default text styles, and turns them into what text
 * layout and Dear ImGui take. default_style puts a theme and the text styles into one Style;
 * rich_text_job resolves a piece of text against it through Style::font, and apply_to_imgui copies
 * its spacing and colours into an ImGuiStyle. The light theme starts as a copy of the dark one, so
 * a change to the dark theme reaches it wherever it sets no value of its own. The copy into ImGui
 * runs one way and must be repeated for ImGui to follow a changed Style.
 */
#include "ui/tk/style.hpp"

namespace ui::tk {

namespace {
// The braces fill WidgetVisuals by position, so the order here must follow its fields; the one
// rounding goes to all four corners.
WidgetVisuals wv(Color32 bg, Color32 weak, Stroke bg_stroke, float rounding, Stroke fg, float expansion) {
  return {bg, weak, bg_stroke, CornerRadius::same(rounding), fg, expansion};
}
Color32 gray(uint8_t l) { return Color32::from_gray(l); }
}  // namespace

Visuals dark_visuals() {
  Visuals v;
  v.dark_mode = true;
  v.widgets.noninteractive = wv(gray(27), gray(27), {1, gray(60)}, 2, {1, gray(140)}, 0);
  // Width 0 and a transparent colour make an empty stroke: a widget at rest has no outline, and
  // apply_to_imgui gives frames no border.
  v.widgets.inactive = wv(gray(60), gray(60), {0, TRANSPARENT}, 2, {1, gray(180)}, 0);
  v.widgets.hovered = wv(gray(70), gray(70), {1, gray(150)}, 3, {1.5f, gray(240)}, 1);
  v.widgets.active = wv(gray(55), gray(55), {1, WHITE}, 2, {2, WHITE}, 1);
  // The only state here whose two fills differ: ImGui's headers take the weak one, 27, which
  // equals panel_fill, so at rest they blend into the panel.
  v.widgets.open = wv(gray(45), gray(27), {1, gray(60)}, 2, {1, gray(210)}, 0);
  v.selection = {Color32::from_rgb(0, 92, 128), {1, Color32::from_rgb(192, 222, 255)}};
  v.hyperlink_color = Color32::from_rgb(90, 170, 255);
  v.faint_bg_color = Color32::from_additive_luminance(5);
  // Becomes ImGui's resting FrameBg, darker than the panel's 27; the light theme goes the other
  // way, 255 on 248.
  v.extreme_bg_color = gray(10);
  v.code_bg_color = gray(64);
  v.warn_fg_color = Color32::from_rgb(255, 143, 0);
  v.error_fg_color = Color32::from_rgb(255, 0, 0);
  v.window_rounding = CornerRadius::same(6);
  v.window_shadow = {{10, 20}, 15, 0, Color32::from_black_alpha(96)};
  v.window_fill = gray(27);
  v.window_stroke = {1, gray(60)};
  v.menu_rounding = CornerRadius::same(6);
  v.panel_fill = gray(27);
  v.popup_shadow = {{6, 10}, 8, 0, Color32::from_black_alpha(96)};
  // The cursor repeats the selection stroke's colour, here and in the light theme; nothing links
  // the two, so change them together.
  v.text_cursor = {{2, Color32::from_rgb(192, 222, 255)}, true, 0.5f, 0.5f};
  return v;
}

// Stroke widths, roundings and expansions match the dark theme's, so switching themes changes
// colours, not sizes. What is not set here, such as window_rounding, keeps the dark value; a new
// colour in dark_visuals needs a line here unless it suits both.
Visuals light_visuals() {
  Visuals v = dark_visuals();
  v.dark_mode = false;
  v.widgets.noninteractive = wv(gray(248), gray(248), {1, gray(190)}, 2, {1, gray(80)}, 0);
  v.widgets.inactive = wv(gray(230), gray(230), {0, TRANSPARENT}, 2, {1, gray(60)}, 0);
  // Hovering darkens here, 230 to 220, where the dark theme lightens, 60 to 70.
  v.widgets.hovered = wv(gray(220), gray(220), {1, gray(105)}, 3, {1.5f, BLACK}, 1);
  v.widgets.active = wv(gray(165), gray(165), {1, BLACK}, 2, {2, BLACK}, 1);
  v.widgets.open = wv(gray(220), gray(220), {1, gray(160)}, 2, {1, BLACK}, 0);
  v.selection = {Color32::from_rgb(144, 209, 255), {1, Color32::from_rgb(0, 83, 125)}};
  v.hyperlink_color = Color32::from_rgb(0, 155, 255);
  v.faint_bg_color = gray(245);
  v.extreme_bg_color = gray(255);
  v.code_bg_color = gray(230);
  v.warn_fg_color = Color32::from_rgb(255, 100, 0);
  v.error_fg_color = Color32::from_rgb(255, 0, 0);
  v.window_fill = gray(248);
  v.window_stroke = {1, gray(190)};
  v.panel_fill = gray(248);
  v.window_shadow = {{10, 20}, 15, 0, Color32::from_black_alpha(25)};
  v.popup_shadow = {{6, 10}, 8, 0, Color32::from_black_alpha(25)};
  v.text_cursor = {{2, Color32::from_rgb(0, 83, 125)}, true, 0.5f, 0.5f};
  return v;
}

std::map<TextStyle, FontId> default_text_styles() {
  return {
      {TextStyle::Small, {9.0f, FontFamily::proportional()}},
      {TextStyle::Body, {12.5f, FontFamily::proportional()}},
      {TextStyle::Monospace, {12.0f, FontFamily::monospace()}},
      {TextStyle::Button, {12.5f, FontFamily::proportional()}},
      {TextStyle::Heading, {18.0f, FontFamily::proportional()}},
  };
}

// The flag chooses only the visuals; spacing keeps the defaults of Style.
Style default_style(bool dark) {
  Style s;
  s.text_styles = default_text_styles();
  s.visuals = dark ? dark_visuals() : light_visuals();
  return s;
}

// Falls back from the asked style to Body, then to a fixed size 14, so a map with missing entries
// still gives a font: with Body alone, Heading comes out as Body.
FontId Style::font(TextStyle s) const {
  if (auto it = text_styles.find(s); it != text_styles.end()) return it->second;
  if (auto it = text_styles.find(TextStyle::Body); it != text_styles.end()) return it->second;
  return {14.0f, FontFamily::proportional()};
}

LayoutJob rich_text_job(const RichText& text, const Style& style, Color32 default_color, float wrap_width) {
  FontId font = style.font(text.text_style.value_or(TextStyle::Body));
  // Overrides come after the lookup and apply one by one: Heading with size 14 keeps Heading's
  // family.
  if (text.size) font.size = *text.size;
  if (text.family) font.family = *text.family;
  TextFormat f;
  f.font = std::move(font);
  f.extra_letter_spacing = text.extra_letter_spacing;
  f.color = text.color.value_or(default_color);
  LayoutJob job = LayoutJob::single_section(text.text, f);
  job.wrap.max_width = wrap_width;
  return job;
}

void apply_to_imgui(const Style& style, ImGuiStyle& out) {
  const Spacing& sp = style.spacing;
  const Visuals& v = style.visuals;
  out.ItemSpacing = sp.item_spacing;
  out.ItemInnerSpacing = ImVec2(sp.icon_spacing, sp.item_spacing.y);
  out.FramePadding = sp.button_padding;
  // ImGui has one padding per axis, so the right and bottom margins are not carried over.
  out.WindowPadding = ImVec2(sp.window_margin.left, sp.window_margin.top);
  out.IndentSpacing = sp.indent;
  out.ScrollbarSize = sp.scroll_bar_width;
  out.GrabMinSize = sp.slider_rail_height * 1.5f;
  // ImGui takes one radius for each kind of box, so the nw corner stands for all four; the themes
  // here set all corners alike and lose nothing by it.
  out.WindowRounding = v.window_rounding.nw;
  out.ChildRounding = v.window_rounding.nw;
  out.PopupRounding = v.menu_rounding.nw;
  out.FrameRounding = v.widgets.inactive.rounding.nw;
  out.GrabRounding = v.widgets.inactive.rounding.nw;
  out.ScrollbarRounding = sp.scroll_bar_width * 0.5f;
  out.TabRounding = v.widgets.inactive.rounding.nw;
  out.WindowBorderSize = v.window_stroke.width;
  out.PopupBorderSize = v.window_stroke.width;
  // Any width above 0 becomes 1: a stroke of 2.5 gives 1, the themes' 0 gives 0.
  out.FrameBorderSize = v.widgets.inactive.bg_stroke.width > 0.0f ? 1.0f : 0.0f;
  out.AntiAliasedFill = false;
  out.AntiAliasedLines = true;
  out.AntiAliasedLinesUseTex = true;

  // Entries not set below keep the colours `out` came with. Buttons, headers and tabs take the
  // weak fills, while grabs and hovered or pressed frames take bg_fill, so a theme can tune the
  // two groups apart.
  auto set = [&](ImGuiCol idx, Color32 c) { out.Colors[idx] = c.to_vec4(); };
  const Color32 text = v.text_color();
  set(ImGuiCol_Text, text);
  set(ImGuiCol_TextDisabled, scale(text, 0.5f));
  set(ImGuiCol_WindowBg, v.window_fill);
  set(ImGuiCol_ChildBg, TRANSPARENT);
  set(ImGuiCol_PopupBg, v.window_fill);
  set(ImGuiCol_Border, v.window_stroke.color);
  set(ImGuiCol_BorderShadow, TRANSPARENT);
  set(ImGuiCol_FrameBg, v.extreme_bg_color);
  set(ImGuiCol_FrameBgHovered, v.widgets.hovered.bg_fill);
  set(ImGuiCol_FrameBgActive, v.widgets.active.bg_fill);
  set(ImGuiCol_TitleBg, v.panel_fill);
  set(ImGuiCol_TitleBgActive, v.panel_fill);
  set(ImGuiCol_TitleBgCollapsed, v.panel_fill);
  set(ImGuiCol_MenuBarBg, v.panel_fill);
  set(ImGuiCol_ScrollbarBg, TRANSPARENT);
  set(ImGuiCol_ScrollbarGrab, v.widgets.inactive.bg_fill);
  set(ImGuiCol_ScrollbarGrabHovered, v.widgets.hovered.bg_fill);
  set(ImGuiCol_ScrollbarGrabActive, v.widgets.active.bg_fill);
  set(ImGuiCol_CheckMark, v.widgets.inactive.fg_stroke.color);
  set(ImGuiCol_SliderGrab, v.widgets.inactive.bg_fill);
  set(ImGuiCol_SliderGrabActive, v.widgets.active.bg_fill);
  set(ImGuiCol_Button, v.widgets.inactive.weak_bg_fill);
  set(ImGuiCol_ButtonHovered, v.widgets.hovered.weak_bg_fill);
  set(ImGuiCol_ButtonActive, v.widgets.active.weak_bg_fill);
  set(ImGuiCol_Header, v.widgets.open.weak_bg_fill);
  set(ImGuiCol_HeaderHovered, v.widgets.hovered.weak_bg_fill);
  set(ImGuiCol_HeaderActive, v.widgets.active.weak_bg_fill);
  set(ImGuiCol_Separator, v.widgets.noninteractive.bg_stroke.color);
  set(ImGuiCol_SeparatorHovered, v.widgets.hovered.bg_stroke.color);
  set(ImGuiCol_SeparatorActive, v.widgets.active.bg_stroke.color);
  set(ImGuiCol_ResizeGrip, TRANSPARENT);
  set(ImGuiCol_ResizeGripHovered, v.widgets.hovered.bg_fill);
  set(ImGuiCol_ResizeGripActive, v.widgets.active.bg_fill);
  set(ImGuiCol_Tab, v.widgets.inactive.weak_bg_fill);
  set(ImGuiCol_TabHovered, v.widgets.hovered.weak_bg_fill);
  set(ImGuiCol_TabActive, v.widgets.active.weak_bg_fill);
  set(ImGuiCol_TabUnfocused, v.widgets.inactive.weak_bg_fill);
  set(ImGuiCol_TabUnfocusedActive, v.widgets.open.weak_bg_fill);
  set(ImGuiCol_PlotLines, text);
  set(ImGuiCol_PlotLinesHovered, v.hyperlink_color);
  set(ImGuiCol_PlotHistogram, v.widgets.inactive.fg_stroke.color);
  set(ImGuiCol_PlotHistogramHovered, v.hyperlink_color);
  set(ImGuiCol_TableHeaderBg, v.faint_bg_color);
  set(ImGuiCol_TableBorderStrong, v.widgets.noninteractive.bg_stroke.color);
  set(ImGuiCol_TableBorderLight, v.widgets.noninteractive.bg_stroke.color);
  set(ImGuiCol_TableRowBg, TRANSPARENT);
  set(ImGuiCol_TableRowBgAlt, v.faint_bg_color);
  set(ImGuiCol_TextSelectedBg, v.selection.bg_fill);
  set(ImGuiCol_DragDropTarget, v.selection.stroke.color);
  set(ImGuiCol_NavHighlight, v.selection.stroke.color);
  set(ImGuiCol_NavWindowingHighlight, v.selection.stroke.color);
  set(ImGuiCol_NavWindowingDimBg, Color32::from_black_alpha(80));
  set(ImGuiCol_ModalWindowDimBg, Color32::from_black_alpha(100));
}

}  // namespace ui::tk
