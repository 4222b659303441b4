/*
 * Builds styled text and places it: captions, captioned values and rows cut to the room they have.
 * The placing functions measure first and then decide, so the galley or rich text that was
 * measured is also the one shown. Cutting is done in two ways: fit_galley leaves it to the
 * toolkit's layout and yields something to paint, while fit_to shortens a string step by step
 * against a measure the caller supplies. Nothing is kept between calls.
 */
#include "ui/kit/kit_text.hpp"

#include <algorithm>
#include <utility>

#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/style.hpp"

namespace ui::hud {

namespace {

constexpr std::string_view ELLIPSIS = "…";

// The width of rich text laid out on one line, as a label would lay it out.
float one_line_width(tk::Ui& ui, const tk::RichText& text) {
  // The infinite wrap width keeps the text from wrapping, so the result is the full width it wants
  // and can be compared with the room.
  const tk::Style& st = tk::style(*ui.ctx);
  return tk::layout(*ui.ctx, tk::rich_text_job(text, st, st.visuals.text_color(), tk::INF))->size().x;
}

}  // namespace

tk::RichText bold_text(std::string text, float size, tk::Color32 colour) {
  tk::RichText t(std::move(text));
  t.with_size(size).with_family(theme::bold()).with_color(colour);
  return t;
}

tk::RichText semibold_text(std::string text, float size, tk::Color32 colour) {
  tk::RichText t(std::move(text));
  t.with_size(size).with_family(theme::semibold()).with_color(colour);
  return t;
}

// Unlike the two above, the face is the toolkit's proportional family and not one named by the
// theme.
tk::RichText regular_text(std::string text, float size, tk::Color32 colour) {
  tk::RichText t(std::move(text));
  t.with_size(size).with_family(tk::FontFamily::proportional()).with_color(colour);
  return t;
}

tk::Response caption(tk::Ui& ui, std::string_view text, float size, tk::Color32 colour) {
  return ui.label(caps(text, size).with_color(colour));
}

tk::Rect stat(tk::Ui& ui, std::string_view caption_text, std::string_view value, tk::Color32 colour,
              const StatStyle& style) {
  const tk::Painter& p = ui.painter;
  // Both texts are laid out even when the cell turns out to be off screen, because the cell's size
  // depends on them.
  const auto upper = caps_galley(p, caption_text, style.caption_size, theme::TEXT_MUTED);
  const auto lower = p.layout_no_wrap(std::string(value), {style.value_size, style.value_family}, colour);
  const ImVec2 a = upper->size(), b = lower->size();
  // A caption of 40 by 10 over a value of 60 by 20 with a gap of 1 takes a cell of 60 by 31, and
  // the value starts 11 below the top.
  const tk::Rect r =
      ui.allocate_exact_size({std::max(a.x, b.x), a.y + style.gap + b.y}, tk::Sense::hover()).first;
  if (ui.is_rect_visible(r)) {
    p.galley(r.min, upper);
    p.galley({r.min.x, r.min.y + a.y + style.gap}, lower);
  }
  return r;
}

void key_value(tk::Ui& ui, std::string_view key, std::string_view value, tk::Color32 colour,
               const KeyValueStyle& style) {
  const tk::RichText left = caps(key, style.key_size).with_color(theme::TEXT_MUTED);
  tk::RichText right(std::string{value});
  right.with_size(style.value_size).with_family(style.value_family).with_color(colour);
  // The item spacing is counted because the row puts it between the two labels. Widths of 80 and
  // 120 with a spacing of 8 need 208, so in a room of 200 the value goes underneath; an exact fit
  // stays on one row.
  const float need = one_line_width(ui, left) + ui.spacing.item_spacing.x + one_line_width(ui, right);
  if (need > ui.available_width()) {
    ui.label(left);
    ui.with_layout(tk::Layout::right_to_left(tk::Align::Center), [&](tk::Ui& cells) { cells.label(right); });
    return;
  }
  ui.horizontal([&](tk::Ui& line) {
    line.label(left);
    line.right_to_left([&](tk::Ui& cells) { cells.label(right); });
  });
}

std::shared_ptr<const tk::Galley> fit_galley(const tk::Painter& painter, std::string_view text, const tk::FontId& font,
                                             tk::Color32 colour, float max_width, float letter_spacing) {
  tk::LayoutJob job;
  tk::TextFormat format;
  format.font = font;
  format.extra_letter_spacing = letter_spacing;
  format.color = colour;
  job.append(text, 0.0f, format);
  // The room left in a full row can be zero or less; the layout still gets a width of 1.
  job.wrap.max_width = std::max(max_width, 1.0f);
  // These settings work together: one row at most, a cut allowed inside a word, and line breaks in
  // the text not starting a second row that the limit would then hide.
  job.wrap.max_rows = 1;
  job.wrap.break_anywhere = true;
  job.break_on_newline = false;
  return painter.layout_job(std::move(job));
}

tk::Response fit_text(tk::Ui& ui, std::string_view text, const tk::FontId& font, tk::Color32 colour,
                      float letter_spacing) {
  const auto g = fit_galley(ui.painter, text, font, colour, ui.available_width(), letter_spacing);
  // Takes the size of the text after cutting, so a short text leaves the rest of the row free.
  auto [rect, resp] = ui.allocate_exact_size(g->size(), tk::Sense::hover());
  if (ui.is_rect_visible(rect)) ui.painter.galley(rect.min, g);
  return resp;
}

std::string fit_to(std::string_view text, float room, const std::function<float(std::string_view)>& measure,
                   std::size_t keep) {
  // Text that fits comes back untouched, trailing white space included.
  if (measure(text) <= room) return std::string(text);
  std::size_t n = engine::text::char_count(text);
  // Goes down one code point at a time, so the first fit is the longest, at the price of one
  // measurement per step. "Harbour" with keep 3 tries "Harbou…" down to "Har…" and then falls
  // through to "Har".
  while (n > keep) {
    --n;
    // Trimmed before the ellipsis is added, so cutting "New York" after four code points gives
    // "New…" and not "New …".
    std::string tried(engine::text::trim_end(engine::text::take_chars(text, n)));
    tried += ELLIPSIS;
    if (measure(tried) <= room) return tried;
  }
  // This result is not measured and may be wider than room. A text of keep code points or fewer
  // skips the loop and arrives here whole.
  return std::string(engine::text::take_chars(text, n));
}

std::string fit_caps(const tk::Painter& painter, std::string_view text, float size, const tk::FontFamily& family,
                     float room) {
  // Upper-cased before cutting, since capitals have other widths; the result is already in upper
  // case.
  return fit_to(engine::text::to_upper(text), room,
                [&](std::string_view s) { return caps_width(painter, s, size, family); });
}

}  // namespace ui::hud
