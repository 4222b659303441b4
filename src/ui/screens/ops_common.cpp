/*
 * Paints the operations screens' pills, day toggles, split-flap text and hatching, and works out
 * their sizes and colours. The size and blend functions are pure: the widgets feed them the hover
 * and selection fractions they get back from the toolkit's animations. Measured texts, resting
 * shapes and flap glyphs are kept in the context's temporary memory, so a long row or board mostly
 * replays finished work. Text caches are dropped when the font atlas version changes, and each
 * cache is emptied whole once it outgrows its limit. A widget takes its space first, then
 * animates, then paints if visible, and reports to the probe in any case.
 */
#include "ui/screens/ops_common.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/num.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::ops::ops_common {

namespace {

constexpr Color32 PILL_INK = Color32::from_rgb(6, 16, 35);
constexpr Color32 FLAP_CELL = Color32::from_rgb(6, 10, 22);
constexpr Color32 FLAP_UPPER = Color32::from_rgb(18, 25, 44);
constexpr Color32 FLAP_EDGE = Color32::from_rgb(36, 46, 72);
constexpr Color32 DAY_ON_OUTLINE = theme::ORANGE_PALE;
constexpr Color32 PILL_SHADOW = Color32::from_black_alpha(90);
constexpr Color32 FLAP_SPLIT = Color32::from_black_alpha(220);  // the seam across a flap cell
constexpr float LOCKED_DAY_OPACITY = 0.4f;  // a day pill of a disabled row reads as unavailable

using engine::num::clamp01;

Color32 half_bright(Color32 c) {
  return Color32::from_rgb(tk::channel(c.r / 2.0), tk::channel(c.g / 2.0), tk::channel(c.b / 2.0));
}

// Takes the points by value, so a caller that still needs its shape passes a copy.
tk::Shape outline(std::vector<ImVec2> points, Color32 colour) { return tk::closed_line(std::move(points), {1.0f, colour}); }

}  // namespace

// ---- sizes and blends ----

float pill_width(float label_width, float secondary_width, bool has_secondary) {
  // The 22 is an inset of 11 at either end and the 8 is the gap between the texts, the same
  // offsets pill() paints at. A label of 60 with a secondary text of 20 gives 60 + 22 + 28 = 110.
  return label_width + 22.0f + (has_secondary ? secondary_width + 8.0f : 0.0f);
}

// At the usual height of 32 the cut is 7 until the pill is narrower than 14: a width of 10 gives
// 5. The outer max keeps a negative size from giving a negative cut.
float pill_cut(float width, float height) { return std::max(0.0f, std::min({height / 2.0f, width / 2.0f, 7.0f})); }

// Takes no selection value, because the selected look is a gradient laid over this fill.
Color32 pill_body(Color32 colour, float h) { return theme::mix(PILL_INK, colour, 0.15f * h); }

Color32 pill_outline(Color32 colour, float h, float s) {
  // The pill's colour makes up 35% of the resting outline and 75% under full hover. Selection then
  // fades towards the lightened colour, so at s = 1 hover no longer shows in it.
  const Color32 rest = theme::mix(theme::PANEL_BORDER, colour, 0.35f + 0.4f * h);
  const Color32 lit = theme::mix(colour, tk::WHITE, 0.3f);
  return theme::mix(rest, lit, s);
}

Color32 pill_label(float h, float s) {
  return theme::mix(theme::mix(theme::TEXT_MUTED, theme::TEXT_PRIMARY, h), tk::WHITE, s);
}

// Off and unhovered the body starts 2 below the allocated top, on it starts level with it, and on
// with full hover 1 above it.
float day_pill_top(float allocated_top, float on, float hover) { return allocated_top + 2.0f - 2.0f * on - hover; }

Color32 day_pill_top_colour(float o) {
  // Runs from (22, 36, 64) when off to (255, 150, 53) when on; values between give the fade.
  return Color32::from_rgb(tk::channel(22 + 233 * o), tk::channel(36 + 114 * o), tk::channel(64 - 11 * o));
}

Color32 day_pill_bottom_colour(float o) {
  return Color32::from_rgb(tk::channel(11 + 180 * o), tk::channel(21 + 83 * o), tk::channel(43 - 20 * o));
}

Color32 day_pill_outline(float o, float h) {
  // Hover raises the blue share from 40% to 80%, but only as far as the pill is off: at o = 1 the
  // lit outline replaces it.
  return theme::mix(theme::mix(theme::PANEL_BORDER, theme::ACCENT_BLUE, 0.4f + 0.4f * h), DAY_ON_OUTLINE, o);
}

Color32 day_pill_dot(float o) {
  return Color32::from_rgb(tk::channel(50 + 205 * o), tk::channel(57 + 198 * o), tk::channel(69 + 186 * o));
}

float flap_squash(float progress) {
  if (!(progress < 1.0f)) return 1.0f;  // at rest (NaN counts as at rest too)
  // Progress 0.25 gives cos 45°, about 0.71, and 0.5 would give 0, which the floor lifts to 0.08
  // so the cell stays a thin strip. Both ends of the fold are at full height.
  return std::max(std::fabs(std::cos(std::numbers::pi_v<float> * progress)), 0.08f);
}

// A squash of 0.7 gives half opacity. flap_text skips glyphs at the same 0.4, so the two numbers
// must change together.
float flap_glyph_opacity(float squash) { return clamp01((squash - 0.4f) / 0.6f); }

// Each cell brings a gap of 2 and the last gap is taken off again: five cells of 10 take 12 * 5 -
// 2 = 58.
float flap_width(std::size_t chars, float cell_width) { return (cell_width + 2.0f) * float(chars) - 2.0f; }

float flap_cell_to_fit(std::size_t chars, float cell_width, float room) {
  if (chars == 0 || flap_width(chars, cell_width) <= room) return cell_width;
  // flap_width solved for the cell: eight characters in a room of 70 get 72 / 8 - 2 = 7. The floor
  // of 1 wins over the room, so a very long text can still be wider than asked.
  return std::max(1.0f, (room + 2.0f) / float(chars) - 2.0f);
}

// ---- widgets ----

namespace {

// The widths of pills laid out before, by label and secondary text: a row of
// a big fleet's pills is mostly out of view, and a pill there needs only its
// width.
struct PillText {
  float width = 0.0f;
  // second stays null when there is no secondary text, and that null is what pill() tests before
  // painting it.
  std::shared_ptr<const tk::Galley> label, second;
};
// A pill at rest (neither hovered nor selected, as most of a long row are):
// its body and outline made once per width, colour and opacity at the
// pill's top left and drawn moved.
struct PillRest {
  tk::Tessellation body, outline;
};
// Shared by all pills of a context. The fonts version covers by_text, which holds the measured
// texts.
struct PillWidths {
  uint64_t fonts = 0;  // the atlas version they were measured with
  std::unordered_map<uint64_t, PillText> by_text;
  std::unordered_map<uint64_t, PillRest> rest;
};

// The reference points into the map and holds until the map is next cleared. Clearing comes before
// the insertion, so the entry just returned is never the one dropped.
const PillRest& pill_rest(PillWidths& kept, const tk::Painter& p, float width, Color32 colour) {
  // Floats enter by their bit patterns, so widths differing in the last bit are separate entries.
  // The height is left out because it is a constant; if it became variable it would have to join
  // the key.
  const uint64_t key = tk::Id::make("ops_pill_rest")
                           .with(uint64_t(std::bit_cast<uint32_t>(width)))
                           .with(uint64_t(colour.to_im()))
                           .with(uint64_t(std::bit_cast<uint32_t>(p.opacity)))
                           .value;
  if (const auto it = kept.rest.find(key); it != kept.rest.end()) return it->second;
  if (kept.rest.size() > 1024) kept.rest.clear();
  const Rect r({0.0f, 0.0f}, {width, PILL_HEIGHT});
  const std::vector<ImVec2> shape = hud::chamfer(r, pill_cut(r.width(), r.height()));
  PillRest made;
  made.body = tk::tessellate_for(p, tk::convex_polygon(shape, pill_body(colour, 0.0f), tk::NO_STROKE));
  made.outline = tk::tessellate_for(p, outline(shape, pill_outline(colour, 0.0f, 0.0f)));
  return kept.rest.emplace(key, std::move(made)).first->second;
}

// Built from the label as passed, before it is put in capitals. pill_measure and pill must both
// use this key, or measuring would not help the drawing.
uint64_t pill_text_key(std::string_view label, std::string_view secondary) {
  return tk::Id::make("ops_pill").with(label).with(secondary).value;
}

// Whether a pill about to be laid out in this row lies wholly outside the
// clip whatever its width: below it, or far enough above it that wrapping
// onto the next line cannot bring it in.
bool pill_out_of_view(const tk::Ui& ui) {
  const Rect clip = ui.painter.clip;
  const float y = ui.cursor.min.y;
  const float line = PILL_HEIGHT + ui.spacing.item_spacing.y;
  // Two lines cover the pill's own line and the one it may wrap to. With an item spacing of 8 a
  // line is 40, so a pill at y = 100 counts as above the view only if the clip starts below 180.
  return y >= clip.max.y || y + 2.0f * line < clip.min.y;
}

}  // namespace

namespace {

// Every lookup in by_text should go through here first, since this is where outdated measurements
// are dropped.
PillWidths& pill_widths(tk::Ui& ui) {
  PillWidths& widths =
      tk::temp_get_or_insert_with<PillWidths>(*ui.ctx, tk::Id::make("ops_pill_widths"), [] { return PillWidths{}; });
  // Captions measured before their size was baked measure otherwise after.
  if (widths.fonts != ui.ctx->atlas_version) {
    widths.by_text.clear();
    widths.fonts = ui.ctx->atlas_version;
  }
  return widths;
}

// Finds the measured text or lays it out now. The returned reference lasts until by_text is
// cleared, which a later call with a new text can do.
const PillText& pill_text(PillWidths& widths, const tk::Painter& p, uint64_t text_key, std::string_view label,
                          std::string_view secondary) {
  if (const auto known = widths.by_text.find(text_key); known != widths.by_text.end()) return known->second;
  PillText t;
  t.label = p.layout_no_wrap(engine::text::to_upper(label), {theme::TYPE_LABEL, theme::semibold()}, tk::WHITE);
  if (!secondary.empty())
    t.second = p.layout_no_wrap(std::string(secondary), {11.5f, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
  t.width = pill_width(t.label->size().x, t.second ? t.second->size().x : 0.0f, t.second != nullptr);
  if (widths.by_text.size() > 4096) widths.by_text.clear();
  return widths.by_text.insert_or_assign(text_key, std::move(t)).first->second;
}

}  // namespace

// Fills the same cache pill() reads, so a row measured beforehand can take the short path for its
// hidden pills from their first drawing.
float pill_measure(tk::Ui& ui, std::string_view label, std::string_view secondary) {
  return pill_text(pill_widths(ui), ui.painter, pill_text_key(label, secondary), label, secondary).width;
}

tk::Response pill(tk::Ui& ui, std::string_view label, std::string_view secondary, bool selected, Color32 colour) {
  const tk::Painter& p = ui.painter;
  PillWidths& widths = pill_widths(ui);
  const uint64_t text_key = pill_text_key(label, secondary);
  const auto known = widths.by_text.find(text_key);
  // Only a text already measured can take the short path, as its width is needed to allocate. An
  // unknown one falls through and is measured below, even out of view.
  if (known != widths.by_text.end() && pill_out_of_view(ui)) {
    // Same size and same sense as on the full path, so the pills after it land in the same places
    // whether or not this one is painted.
    tk::Response resp = ui.allocate_exact_size({known->second.width, PILL_HEIGHT}, tk::Sense::clicks()).second;
    // The animations are still fed under the same ids as below, so a selection changed out of view
    // does not wait for the pill to scroll back before it starts to fade.
    tk::animate_bool(*ui.ctx, resp.id.with("h"), resp.hovered, 0.1f);
    tk::animate_bool(*ui.ctx, resp.id.with("s"), selected, 0.15f);
    resp.on_hover_cursor_hand();
    tk::probe::widget(ui, tk::probe::Kind::Button, label, resp, {.selected = selected});
    return resp;
  }
  // Held by reference to the end: nothing below adds to or clears by_text, and pill_rest works on
  // the other map.
  const PillText& text = pill_text(widths, p, text_key, label, secondary);
  const float w = text.width;
  auto [rect, resp] = ui.allocate_exact_size({w, PILL_HEIGHT}, tk::Sense::clicks());

  const float h = tk::animate_bool(*ui.ctx, resp.id.with("h"), resp.hovered, 0.1f);
  const float s = tk::animate_bool(*ui.ctx, resp.id.with("s"), selected, 0.15f);
  if (ui.is_rect_visible(rect)) {
    // The kept shapes are made with the colours of h = 0 and s = 0, so they serve only when both
    // are exactly zero. Any fade in progress is built afresh.
    if (const PillRest* rest = h == 0.0f && s == 0.0f && p.list != nullptr ? &pill_rest(widths, p, w, colour) : nullptr) {
      tk::add_tessellation_moved(p, rest->body, rect.min);
      tk::add_tessellation_moved(p, rest->outline, rect.min);
    } else {
      const std::vector<ImVec2> shape = hud::chamfer(rect, pill_cut(rect.width(), rect.height()));
      p.add(tk::convex_polygon(shape, pill_body(colour, h), tk::NO_STROKE));
      // Painted over the body and under the outline, so the edge stays crisp. Everything scales
      // with s: halfway, the glow is at 0.11 and the gradient at 0.275 above and 0.225 below.
      if (s > 0.0f) {
        p.add(hud::glow(rect, colour, 0.22f * s, 12.0f));
        p.add(hud::gradient_poly(shape, tk::scale(colour, std::min(0.55f * s, 1.0f)),
                                 tk::scale(half_bright(colour), std::min(0.45f * s, 1.0f)), false));
      }
      p.add(outline(shape, pill_outline(colour, h, s)));
    }
    const float cy = rect.center().y;
    // Most pills rest: their label's colour is worked out once.
    static const Color32 resting_label = pill_label(0.0f, 0.0f);
    const Color32 label_ink = h == 0.0f && s == 0.0f ? resting_label : pill_label(h, s);
    // The inset of 11 and the gap of 8 must match pill_width, or the texts sit off balance in the
    // pill.
    p.galley({rect.min.x + 11.0f, cy - text.label->size().y / 2.0f}, text.label, label_ink);
    if (text.second)
      p.galley({rect.min.x + 11.0f + text.label->size().x + 8.0f, cy - text.second->size().y / 2.0f}, text.second);
  }
  resp.on_hover_cursor_hand();
  tk::probe::widget(ui, tk::probe::Kind::Button, label, resp, {.selected = selected});
  return resp;
}

// The caller gives the width; the height is fixed. The allocated 48 leaves room for the 42 high
// body, its resting offset of 2 and the shadow 3 below it.
tk::Response day_pill(tk::Ui& ui, std::string_view label, bool on, float width) {
  // In a disabled row the pill shows its day faded, without hover or hand.
  const bool enabled = ui.is_enabled();
  auto [rect, resp] = ui.allocate_exact_size({width, DAY_PILL_HEIGHT}, enabled ? tk::Sense::clicks() : tk::Sense::hover());
  // A disabled pill still senses hover, so the enabled test is what keeps it from lifting under
  // the pointer.
  const float h = tk::animate_bool(*ui.ctx, resp.id.with("h"), resp.hovered && enabled, 0.1f);
  // A disabled row is never lit: a day it holds keeps only a grey dot.
  const float o = enabled ? tk::animate_bool(*ui.ctx, resp.id.with("on"), on, 0.14f) : 0.0f;
  if (ui.is_rect_visible(rect)) {
    const tk::Painter p = enabled ? ui.painter : ui.painter.with_opacity(LOCKED_DAY_OPACITY);
    const float top = day_pill_top(rect.min.y, o, h);
    const Rect body({rect.min.x, top}, {rect.max.x, top + DAY_PILL_BODY});
    // 21 is half of DAY_PILL_BODY and has to follow it. The cut is 8 from a width of 16 upwards.
    const float k = std::max(0.0f, std::min({21.0f, width / 2.0f, 8.0f}));
    const std::vector<ImVec2> shape = hud::chamfer(body, k);
    // Painted first and 3 lower, so the body covers all of it but a strip along the bottom.
    p.add(tk::convex_polygon(hud::chamfer(body.translate({0.0f, 3.0f}), k), PILL_SHADOW, tk::NO_STROKE));
    p.add(hud::gradient_poly(shape, day_pill_top_colour(o), day_pill_bottom_colour(o), false));
    if (o > 0.0f) p.add(hud::glow(body, theme::ACCENT_ORANGE, 0.35f * o, 14.0f));
    // A light edge up the cut at the top left and along the top, from 15% white when off to 45%
    // when on.
    p.add(tk::line({{body.min.x, body.min.y + k}, {body.min.x + k, body.min.y}, {body.max.x, body.min.y}},
                   {1.0f, tk::scale(tk::WHITE, clamp01(0.15f + 0.3f * o))}));
    p.add(outline(shape, day_pill_outline(o, h)));
    // The label sits 5 above the body's middle to leave room for the dot, whose centre is 8 above
    // the bottom edge.
    hud::paint_caps(p, body.center().x, body.center().y - 5.0f, tk::Align2::center_center(), label,
                    theme::TYPE_BODY_SMALL, theme::bold(),
                    theme::mix(theme::mix(theme::TEXT_MUTED, theme::TEXT_PRIMARY, h), tk::WHITE, o));
    // In a disabled row o is 0, so day_pill_dot would show a held day like an unheld one; the
    // muted grey tells them apart.
    p.circle_filled({body.center().x, body.max.y - 8.0f}, 3.0f,
                    enabled || !on ? day_pill_dot(o) : theme::TEXT_MUTED);
  }
  resp.on_hover_cursor_hand();
  tk::probe::widget(ui, tk::probe::Kind::Toggle, label, resp, {.selected = on});
  return resp;
}

// ---- painters ----

void hatch(const tk::Painter& painter, const Rect& rect, Color32 colour, float spacing) {
  // Written as a negation so that NaN returns here too, along with zero and negative spacing.
  if (!(spacing > 0.0f)) return;  // would never end
  const tk::Painter p = painter.with_clip_rect(rect);
  if (!p.is_visible(rect)) return;
  const float h = rect.height();
  // A line starting at x on the bottom edge ends h further right at the top, so the first starts h
  // to the left to fill the upper left corner. A rectangle from 0 to 100, 40 high, at spacing 10
  // gets lines from -40 to 90; the clip trims what sticks out.
  for (float x = rect.min.x - h; x < rect.max.x; x += spacing)
    p.line_segment({x, rect.max.y}, {x + h, rect.min.y}, {1.2f, colour});
}

namespace {

// One flap cell's shapes under its glyph (the cell and its upper half) and
// over it (the seam and the edge), made once per size and opacity at the
// cell's own origin (its left edge, on the centre line) and drawn moved to
// every cell: a board shows hundreds of cells of a few sizes.
struct FlapCell {
  uint64_t key = 0;
  tk::Tessellation under_cell, under_upper, over_seam, over_edge;
};
struct FlapCells {
  std::vector<FlapCell> made;
};

// Glyph, colour and font size are absent because the glyph is drawn separately between the kept
// shapes.
uint64_t flap_key(float cell_width, float half, float opacity) {
  auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v)); };
  return tk::Id::make("flap_cell").with(bits(cell_width)).with(bits(half)).with(bits(opacity)).value;
}

// Returns null when the painter has no context or draw list, and flap_text then paints the cell
// directly. The pointer is into a vector, so it must not be held across another call, which may
// grow or clear it.
const FlapCell* flap_cell(const tk::Painter& painter, float cell_width, float half) {
  if (painter.ctx == nullptr || painter.list == nullptr) return nullptr;
  FlapCells& cells = tk::temp_get_or_insert_with<FlapCells>(*painter.ctx, tk::Id::make("ops_flap_cells"),
                                                            [] { return FlapCells{}; });
  const uint64_t key = flap_key(cell_width, half, painter.opacity);
  for (const FlapCell& c : cells.made)
    if (c.key == key) return &c;
  if (cells.made.size() >= 24) cells.made.clear();
  // y = 0 is the seam, so moving the shapes to (cell left, centre_y) puts the seam on the row's
  // centre line.
  const Rect cell({0.0f, -half}, {cell_width, half});
  FlapCell c;
  c.key = key;
  c.under_cell = tk::tessellate_for(painter, tk::RectShape{cell, tk::CornerRadius::same(2.0f), FLAP_CELL, {}, 0.0f});
  c.under_upper = tk::tessellate_for(
      painter, tk::RectShape{Rect(cell.min, {cell.max.x, 0.0f}), {2.0f, 2.0f, 0.0f, 0.0f}, FLAP_UPPER, {}, 0.0f});
  c.over_seam = tk::tessellate_for(painter, tk::PathShape{{{0.0f, 0.0f}, {cell_width, 0.0f}}, false, tk::TRANSPARENT,
                                                          {1.0f, FLAP_SPLIT}});
  c.over_edge = tk::tessellate_for(
      painter, tk::RectShape{cell, tk::CornerRadius::same(2.0f), tk::TRANSPARENT, {0.7f, FLAP_EDGE}, 0.0f});
  cells.made.push_back(std::move(c));
  return &cells.made.back();
}

// Each flap's glyph laid out once per character and size: a board shows
// hundreds of flaps of a few dozen characters.
struct FlapGlyphs {
  uint64_t fonts = 0;  // the atlas version they were laid out with
  std::unordered_map<uint64_t, std::shared_ptr<const tk::Galley>> by_key;
};

// The key holds the character and size but not the font family. That works because flap_text
// always asks for the bold one; a second family would have to be added to the key.
std::shared_ptr<const tk::Galley> flap_glyph(const tk::Painter& painter, std::string_view ch, const tk::FontId& font) {
  if (painter.ctx == nullptr) return painter.layout_no_wrap(std::string(ch), font, tk::WHITE);
  FlapGlyphs& kept = tk::temp_get_or_insert_with<FlapGlyphs>(*painter.ctx, tk::Id::make("ops_flap_glyphs"),
                                                             [] { return FlapGlyphs{}; });
  if (kept.fonts != painter.ctx->atlas_version || kept.by_key.size() > 512) {
    kept.by_key.clear();
    kept.fonts = painter.ctx->atlas_version;
  }
  const uint64_t key =
      tk::Id::make("flap_glyph").with(ch).with(uint64_t(std::bit_cast<uint32_t>(font.size))).value;
  auto it = kept.by_key.find(key);
  if (it == kept.by_key.end())
    it = kept.by_key.emplace(key, painter.layout_no_wrap(std::string(ch), font, tk::WHITE)).first;
  // Returned as a shared pointer, so the galley outlives a clearing of the map.
  return it->second;
}

}  // namespace

// Paints one cell per code point from left to right: cell, glyph, then seam and edge. Folding
// squeezes the cells towards the centre line while their width and the returned row width stay the
// same.
float flap_text(const tk::Painter& painter, float left, float centre_y, std::string_view text, float cell_width,
                float cell_height, float font_size, Color32 colour, float progress) {
  const float q = flap_squash(progress);
  const Color32 glyph = tk::scale(colour, flap_glyph_opacity(q));
  const float half = cell_height * q / 2.0f;
  const tk::FontId font{font_size, theme::bold()};
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t chars = engine::text::char_count(text);
  const float width = flap_width(chars, cell_width);
  // Uses the unfolded height, so visibility and the reported area do not change during a fold. An
  // empty text has a width of -2, which is raised to 0 here but returned as it is.
  const Rect row({left, centre_y - cell_height / 2.0f}, {left + std::max(width, 0.0f), centre_y + cell_height / 2.0f});
  if (!painter.is_visible(row)) return width;
  // The whole text once, so a reader of the frame finds it as one word.
  tk::probe::text(painter, row, text);
  // Folding cells (a status change, for 0.7 s) are drawn as they come.
  const FlapCell* kept = q == 1.0f ? flap_cell(painter, cell_width, half) : nullptr;
  while (i < text.size()) {
    const std::size_t start = i;
    // Moves i past the whole UTF-8 sequence, so start to i are the bytes of one character and
    // count, not i, gives the cell's place.
    const char32_t cp = engine::text::next_code_point(text, i);
    const float x0 = left + float(count) * (cell_width + 2.0f);
    const Rect cell({x0, centre_y - half}, {x0 + cell_width, centre_y + half});
    const ImVec2 at(x0, centre_y);
    if (kept) {
      tk::add_tessellation_moved(painter, kept->under_cell, at);
      tk::add_tessellation_moved(painter, kept->under_upper, at);
    } else {
      painter.rect_filled(cell, tk::CornerRadius::same(2.0f), FLAP_CELL);
      painter.rect_filled(Rect(cell.min, {cell.max.x, centre_y}), {2.0f, 2.0f, 0.0f, 0.0f}, FLAP_UPPER);
    }
    // A space keeps its empty cell. At a squash of 0.4 or less the glyph would be fully
    // transparent, so it is not laid out.
    if (cp != U' ' && q > 0.4f) {
      const std::shared_ptr<const tk::Galley> g = flap_glyph(painter, text.substr(start, i - start), font);
      const Rect at_cell = tk::Align2::center_center().anchor_size({cell.center().x, centre_y}, g->size());
      painter.galley(at_cell.min, g, glyph);
    }
    // After the glyph, so that the seam cuts across the letter.
    if (kept) {
      tk::add_tessellation_moved(painter, kept->over_seam, at);
      tk::add_tessellation_moved(painter, kept->over_edge, at);
    } else {
      painter.line_segment({cell.min.x, centre_y}, {cell.max.x, centre_y}, {1.0f, FLAP_SPLIT});
      painter.rect_stroke(cell, tk::CornerRadius::same(2.0f), {0.7f, FLAP_EDGE});
    }
    ++count;
  }
  return width;
}

}  // namespace ui::ops::ops_common
