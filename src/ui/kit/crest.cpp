/*
 * Builds a badge as an ordered list of shapes from one colour, one size and a short code. crest
 * reserves a cell and passes its centre to paint_crest, which adds the shapes from crest_shapes
 * one by one, so the order in that vector is the paint order and later shapes cover earlier ones.
 * The letter size follows from the label and the letter colour from the badge colour. initials
 * stands apart and only derives letters from a name. No state is kept between calls.
 */
#include "ui/kit/crest.hpp"

#include <algorithm>
#include <vector>

#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"

namespace ui::hud {
namespace {

constexpr tk::Color32 NAVY = tk::Color32::from_rgb(11, 22, 46);
constexpr tk::Color32 LETTER_SHADOW = theme::SHADOW_35;
constexpr tk::Color32 INNER_EDGE = theme::SHEEN_35;

}  // namespace

std::string initials(std::string_view name) {
  // Words: runs of code points that are not white space.
  std::vector<std::string_view> words;
  // start is npos between words, otherwise the byte offset where the current word began.
  std::size_t i = 0, start = std::string_view::npos;
  while (i < name.size()) {
    // next_code_point moves i past the character, so its first byte is remembered here; the cut at
    // `at` then leaves the white space out of the word.
    const std::size_t at = i;
    const char32_t cp = engine::text::next_code_point(name, i);
    if (engine::text::is_white_space(cp)) {
      if (start != std::string_view::npos) words.push_back(name.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  // A name that does not end in white space still has its last word open.
  if (start != std::string_view::npos) words.push_back(name.substr(start));

  std::string picked;
  // The short case cuts the raw name, not the word found in it, so " Sky" gives " SK". With more
  // words, "Blue Sky Air Lines" gives "BSA".
  if (words.size() < 2) {
    picked = std::string(engine::text::take_chars(name, 3));
  } else {
    for (std::size_t w = 0; w < words.size() && w < 3; ++w) picked += engine::text::take_chars(words[w], 1);
  }
  return engine::text::to_upper(picked);
}

std::string crest_label(std::string_view code) {
  return engine::text::to_upper(engine::text::take_chars(engine::text::trim(code), 3));
}

// Counts the label as shown, after upper-casing, so a two-character code that grows to three gets
// the smaller letters.
float crest_letter_size(std::string_view label, float size) {
  return engine::text::char_count(label) >= 3 ? 0.27f * size : 0.33f * size;
}

tk::Color32 crest_letter_color(tk::Color32 colour) {
  // The weights add up to 1, which keeps brightness within 0..1. Pure red gives 0.2126 and takes
  // white letters; pure green gives 0.7152 and takes navy.
  const double brightness = (0.2126 * colour.r + 0.7152 * colour.g + 0.0722 * colour.b) / 255.0;
  return brightness <= 0.62 ? tk::WHITE : NAVY;
}

std::vector<tk::Shape> crest_shapes(const tk::Painter& painter, float cx, float cy, float size,
                                    std::string_view code, tk::Color32 colour) {
  std::vector<tk::Shape> shapes;
  const float s = size;
  const ImVec2 c(cx, cy);

  // Halo: soft added light behind the badge.
  tk::RectShape halo;
  // The square is 0.7 s wide and its corner radius is half of that, so the halo is round.
  halo.rect = Rect::from_min_max(c - ImVec2(0.35f * s, 0.35f * s), c + ImVec2(0.35f * s, 0.35f * s));
  halo.rounding = tk::CornerRadius::same(0.35f * s);
  halo.fill = hud::additive(colour, 0.32f);
  halo.blur = 0.45f * s;
  shapes.push_back(halo);

  const std::vector<ImVec2> outer = hexagon(cx, cy, 0.5f * s);
  const std::vector<ImVec2> inner = hexagon(cx, cy, 0.4f * s);
  shapes.push_back(gradient_poly(outer, hud::lighten(colour, 0.25f), hud::darken(colour, 0.45f), false));
  shapes.push_back(gradient_poly(inner, hud::lighten(colour, 0.08f), hud::darken(colour, 0.2f), false));
  // The width scales with the badge but stops at 1 point, which is reached at a size of 40 and
  // below.
  shapes.push_back(tk::closed_line(inner, {std::max(0.025f * s, 1.0f), INNER_EDGE}));
  shapes.push_back(tk::closed_line(outer, {1.0f, hud::lighten(colour, 0.45f)}));

  const tk::Color32 letters = crest_letter_color(colour);
  const std::string label = crest_label(code);
  // An empty code still gets the full badge and swoosh, just no text shapes.
  if (!label.empty()) {
    const tk::FontId font{crest_letter_size(label, s), theme::bold()};
    const float ly = cy - 0.05f * s;
    // Laid out once in the letter colour; the shadow draws the same galley in black.
    const auto g = painter.layout_no_wrap(label, font, letters);
    const Rect box = tk::Align2::center_center().anchor_size({cx, ly}, g->size());
    shapes.push_back(tk::TextShape{box.min + ImVec2(0.0f, 1.0f), g, LETTER_SHADOW});
    shapes.push_back(tk::TextShape{box.min, g, std::nullopt});
  }

  // Swoosh under the letters, rising toward its right end.
  std::vector<ImVec2> swoosh;
  swoosh.reserve(13);
  for (int i = 0; i <= 12; ++i) {
    const float t = float(i) / 12.0f;
    // The t * t term starts the curve flat and steepens it. At size 100 it runs from (cx - 21, cy
    // + 23) to (cx + 21, cy + 13).
    swoosh.emplace_back(cx + 0.42f * s * (t - 0.5f), cy + 0.23f * s - 0.1f * s * t * t);
  }
  shapes.push_back(tk::line(std::move(swoosh), {std::max(0.035f * s, 1.0f), hud::tint(letters, 0.85f)}));
  return shapes;
}

void paint_crest(const tk::Painter& painter, float cx, float cy, float size, std::string_view code,
                 tk::Color32 colour) {
  for (const tk::Shape& shape : crest_shapes(painter, cx, cy, size, code, colour)) painter.add(shape);
}

tk::Response crest(tk::Ui& ui, std::string_view code, tk::Color32 colour, float size) {
  auto [rect, resp] = ui.allocate_exact_size({0.9f * size, size}, tk::Sense::hover());
  if (ui.is_rect_visible(rect)) {
    const ImVec2 c = rect.center();
    paint_crest(ui.painter, c.x, c.y, size, code, colour);
  }
  return resp;
}

}  // namespace ui::hud
