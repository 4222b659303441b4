/*
 * Produces upper-cased, letter-spaced captions and the small tags built on them. Captions take two
 * routes: caps and caps_bold return rich text for widgets, while caps_galley lays text out for
 * direct painting and for measuring. Both chip widgets pass through chip_over, which reserves the
 * size from chip_size and then calls paint_chip, so the paddings in these three functions have to
 * agree. Live chips take their motion from the input time alone and keep no state.
 */
#include "ui/kit/hud_caption.hpp"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/text.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"

namespace ui::hud {
namespace {

constexpr float CHIP_CAPTION_SIZE = theme::TYPE_CAPTION;
constexpr float CHIP_HEIGHT = 20.0f;

tk::RichText caption(std::string_view text, float size, tk::FontFamily family, float spacing) {
  tk::RichText t(engine::text::to_upper(text));
  t.size = size;
  t.family = std::move(family);
  // Spacing comes in as a fraction of the letter size and is turned into points here, so captions
  // keep their proportions at any size.
  t.extra_letter_spacing = spacing * size;
  return t;
}

}  // namespace

std::shared_ptr<const tk::Galley> caps_galley(const tk::Painter& painter, std::string_view text, float size,
                                              Color32 color, const tk::FontFamily& family) {
  return painter.layout_job(spaced_job(engine::text::to_upper(text), size, family, color, CAPS_SPACING * size));
}

tk::RichText caps(std::string_view text, float size) { return caption(text, size, theme::semibold(), CAPS_SPACING); }

tk::RichText caps(std::string&& text, float size) {
  // Holds the moved-in string until the call on its view has returned; caption works on an
  // upper-cased copy, so the result does not depend on it.
  const std::string consumed = std::move(text);
  return caps(std::string_view(consumed), size);
}

// Without this overload a string literal would convert equally well to the view and to the string
// overload, and the call would be ambiguous. A null pointer counts as empty text.
tk::RichText caps(const char* text, float size) { return caps(std::string_view(text ? text : ""), size); }

tk::RichText caps_bold(std::string_view text, float size) {
  return caption(text, size, theme::bold(), CAPS_BOLD_SPACING);
}

tk::RichText caps_bold(std::string&& text, float size) {
  const std::string consumed = std::move(text);
  return caps_bold(std::string_view(consumed), size);
}

tk::RichText caps_bold(const char* text, float size) { return caps_bold(std::string_view(text ? text : ""), size); }

// Here spacing is in points, not a fraction of the size. The infinite width turns wrapping off, so
// only newlines in the text break lines.
tk::LayoutJob spaced_job(std::string_view text, float size, const tk::FontFamily& family, Color32 color,
                         float spacing) {
  tk::TextFormat f;
  f.font = {size, family};
  f.color = color;
  f.extra_letter_spacing = spacing;
  tk::LayoutJob job = tk::LayoutJob::single_section(std::string(text), f);
  job.wrap.max_width = tk::INF;
  job.break_on_newline = true;
  return job;
}

float caps_width(const tk::Painter& painter, std::string_view text, float size, const tk::FontFamily& family) {
  // Only the size is read, so the colour passed here has no effect on the result.
  const auto g = caps_galley(painter, text, size, theme::TEXT_PRIMARY, family);
  // An empty caption has no trailing space to take off.
  return std::max(g->size().x - CAPS_SPACING * size, 0.0f);
}

Rect paint_caps(const tk::Painter& painter, float x, float y, tk::Align2 anchor, std::string_view text, float size,
                const tk::FontFamily& family, Color32 color) {
  const auto g = caps_galley(painter, text, size, color, family);
  // The gap after the last letter is taken off as in caps_width, so anchoring centres or aligns
  // the visible letters and the returned rectangle ends with them.
  const float w = std::max(g->size().x - CAPS_SPACING * size, 0.0f);
  const float h = g->size().y;
  const Rect r = anchor.anchor_size({x, y}, {w, h});
  painter.galley(r.min, g, color);
  return r;
}

Rect paint_chip(const tk::Painter& painter, const Rect& rect, std::string_view text, Color32 color, bool live,
                double time) {
  // u swings between 0 and 1 about 1.1 times a second and is 0 for a still chip. The fill's
  // opacity thus moves between 0.16 and 0.22 and the edge's between 0.55 and 0.9, with the low
  // values as the resting look.
  const float u = live ? float(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 1.1 * time)) : 0.0f;
  // A live chip's shapes change every frame: in commands of their own, not in
  // the text's with the list around it, a frame draws again only around them.
  const tk::Painter shapes = live ? painter.with_flat_shapes() : painter;
  const std::vector<ImVec2> outline = chamfer(rect, 5.0f);
  if (live) shapes.add(glow(rect.shrink(2.0f), color, 0.1f + 0.18f * u, 10.0f));
  shapes.add(tk::PathShape{outline, true, hud::tint(color, 0.16f + 0.06f * u), {}});
  shapes.add(tk::PathShape{outline, true, tk::TRANSPARENT, {1.0f, hud::tint(color, 0.55f + 0.35f * u)}});
  const float cy = (rect.min.y + rect.max.y) * 0.5f;
  if (live) {
    const ImVec2 c(rect.min.x + 10.0f, cy);
    const double whole = 0.9 * time;
    // The whole part is removed in double, before narrowing, so a long running time does not cost
    // the phase its precision. At time 2 the product is 1.8 and p is 0.8: the ring has radius 7.8
    // and opacity 0.14, close to vanishing before it restarts at the dot.
    const float p = float(whole - std::floor(whole));
    shapes.circle_stroke(c, 3.0f + 6.0f * p, {1.2f, hud::tint(color, 0.7f * (1.0f - p))});
    shapes.circle_filled(c, 3.0f, hud::lighten(color, 0.2f + 0.3f * u));
  }
  // The live inset clears the dot, whose right edge is at 13. It is 9 more than the still inset,
  // the same 9 that chip_over adds to the width.
  return paint_caps(painter, rect.min.x + (live ? 18.0f : 9.0f), cy, tk::Align2::left_center(), text,
                    CHIP_CAPTION_SIZE, theme::semibold(), hud::lighten(color, 0.3f));
}

ImVec2 chip_size(const tk::Painter& painter, std::string_view text) {
  // The 18 points are 9 of padding on each side of a still chip; room for a live chip's dot is not
  // included.
  return {caps_width(painter, text, CHIP_CAPTION_SIZE, theme::semibold()) + 18.0f, CHIP_HEIGHT};
}

namespace {

tk::Response chip_over(tk::Ui& ui, std::string_view text, Color32 color, bool live, std::optional<Color32> backing) {
  ImVec2 size = chip_size(ui.painter, text);
  if (live) size.x += 9.0f;
  auto [rect, resp] = ui.allocate_exact_size(size, tk::Sense::hover());
  tk::probe::widget(ui, tk::probe::Kind::Chip, text, resp);
  if (ui.is_rect_visible(rect)) {
    // The backing goes in first and uses the same cut of 5 as paint_chip, so it lies exactly under
    // the translucent fill.
    if (backing) ui.painter.add(tk::PathShape{chamfer(rect, 5.0f), true, *backing, {}});
    paint_chip(ui.painter, rect, text, color, live, tk::input_time(*ui.ctx));
    // Keeps the pulse going at roughly 30 frames a second, and only while the chip is visible; a
    // still chip requests nothing.
    if (live) tk::request_repaint_after(*ui.ctx, 0.033);
  }
  return resp;
}

}  // namespace

tk::Response chip(tk::Ui& ui, std::string_view text, Color32 color, bool live) {
  return chip_over(ui, text, color, live, std::nullopt);
}

tk::Response backed_chip(tk::Ui& ui, std::string_view text, Color32 color, Color32 backing) {
  return chip_over(ui, text, color, false, backing);
}

void paint_lock_tag(const tk::Painter& painter, const Rect& rect, std::string_view text) {
  // The text is centred 6 points above the bottom edge and, unlike the captions, is painted in the
  // case it was given.
  const ImVec2 at((rect.min.x + rect.max.x) * 0.5f, rect.max.y - 6.0f);
  painter.text(at, tk::Align2::center_center(), text, {8.5f, theme::bold()}, theme::GOLD);
}

std::string numbers_kept_with_words(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  // Going byte by byte is fine for UTF-8, because a space or digit byte never occurs inside a
  // longer sequence. In "Reach level 12 now" only the space before 12 is replaced, so a line can
  // break after the number but not between "level" and "12". A space at the very start stays as it
  // is.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool before_digit = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (text[i] == ' ' && before_digit && i > 0) out += "\xC2\xA0";  // U+00A0
    else out += text[i];
  }
  return out;
}

void unlock_note(tk::Ui& ui, std::string_view text) {
  // Top alignment keeps the lock beside the first line when the note wraps onto more.
  ui.horizontal_top([&](tk::Ui& row) {
    row.spacing.item_spacing.x = 5.0f;
    icon(row, Icon::Lock, 13.0f, theme::GOLD);
    // The note wraps in what the row has left: a long unlock text in a narrow
    // column would otherwise run out of its panel.
    row.allocate_ui_with_layout(ImVec2(row.available_width(), 0.0f), tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& note) {
      note.label(tk::RichText(numbers_kept_with_words(text))
                     .with_size(theme::TYPE_SMALL)
                     .with_family(tk::FontFamily::proportional())
                     .with_color(theme::GOLD));
    });
  });
}

}  // namespace ui::hud
