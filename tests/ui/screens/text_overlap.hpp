// Which visible texts of a driven frame overlap: a screen's layout check in
// either window size, whatever its exact positions.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../driver.hpp"
#include "engine/text.hpp"

namespace ui::test {

// Pairs "a / b" of the screen's visible texts whose rectangles, each shrunk
// by `slack` points on every side, intersect; empty when nothing overlaps.
// The screen's texts are those drawn from its title (matched ignoring case)
// on, right of the title's badge: not the map or the dock around it.
inline std::vector<std::string> overlapping_texts(const Driver& d, std::string_view title, float slack) {
  constexpr float BADGE_ROOM = 80.0f;
  std::vector<const tk::probe::Text*> shown;
  std::optional<float> left;
  for (const tk::probe::Text& t : d.probe().texts) {
    if (!t.visible.is_positive() || t.text.empty()) continue;
    if (!left) {
      if (engine::text::to_upper(t.text) == engine::text::to_upper(title)) left = t.rect.min.x - BADGE_ROOM;
      else continue;
    }
    if (t.rect.min.x >= *left) shown.push_back(&t);
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      // A text drawn twice in one place (a label over its own shadow) is one text.
      const ImVec2 a = shown[i]->rect.center(), b = shown[j]->rect.center();
      if (shown[i]->text == shown[j]->text && std::abs(a.x - b.x) <= 3.0f && std::abs(a.y - b.y) <= 3.0f) continue;
      if (shown[i]->rect.shrink(slack).intersects(shown[j]->rect.shrink(slack)))
        out.push_back(shown[i]->text + " / " + shown[j]->text);
    }
  }
  return out;
}

// How many visible texts the last frame drew.
inline std::size_t visible_text_count(const Driver& d) {
  std::size_t n = 0;
  for (const tk::probe::Text& t : d.probe().texts) n += t.visible.is_positive() && !t.text.empty();
  return n;
}

}  // namespace ui::test
