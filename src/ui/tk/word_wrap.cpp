/*
 * Greedy word wrap: each newline-separated paragraph is filled word by word, and a space becomes a
 * newline where the measured row would exceed the width, so the output has exactly as many bytes
 * as the input.
 */
#include "ui/tk/word_wrap.hpp"

namespace ui::tk {

namespace {

void wrap_paragraph(std::string_view para, float width, const std::function<float(std::string_view)>& measure,
                    std::string& out) {
  std::size_t row_start = out.size();
  std::size_t pos = 0;
  bool first = true;
  // With `<=`, a trailing space yields a final empty word: "a " gives "a" and "", so its space is
  // not lost.
  while (pos <= para.size()) {
    std::size_t end = para.find(' ', pos);
    if (end == std::string_view::npos) end = para.size();
    const std::string_view word = para.substr(pos, end - pos);
    if (first) {
      out.append(word);
      first = false;
    } else {
      const std::size_t before = out.size();
      out.push_back(' ');
      out.append(word);
      // Measures the whole row so far, spaces included. A word that starts a row is not tested
      // alone, so one wider than `width` overflows unbroken.
      if (measure(std::string_view(out).substr(row_start)) > width) {
        out.resize(before);
        out.push_back('\n');
        row_start = out.size();
        out.append(word);
      }
    }
    pos = end + 1;
  }
}

}  // namespace

std::string wrap_at_spaces(std::string_view text, float width, const std::function<float(std::string_view)>& measure) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t nl = text.find('\n', pos);
    wrap_paragraph(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos), width, measure,
                   out);
    if (nl == std::string_view::npos) break;
    out.push_back('\n');
    pos = nl + 1;
  }
  return out;
}

}  // namespace ui::tk
