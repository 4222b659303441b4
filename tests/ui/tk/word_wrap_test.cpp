#include "ui/tk/word_wrap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Every character one unit wide.
float units(std::string_view s) { return float(s.size()); }

TEST(WordWrap, BreaksAtSpacesOnly) {
  struct Case {
    const char* text;
    float width;
    const char* rows;
  };
  const Case cases[] = {
      // A figure with a full stop at the edge moves whole to the next row.
      {"costs x1.12, loan rate 16.0% (moves)", 27.0f, "costs x1.12, loan rate\n16.0% (moves)"},
      {"costs x1.12, loan rate 16.0% (moves)", 26.0f, "costs x1.12, loan rate\n16.0% (moves)"},
      {"short", 40.0f, "short"},
      {"one two three", 7.0f, "one two\nthree"},
      // A word wider than the row stands alone, uncut.
      {"a verylongword b", 5.0f, "a\nverylongword\nb"},
      // The text's own newlines stay, each paragraph wrapped on its own.
      {"first line\nsecond one here", 10.0f, "first line\nsecond one\nhere"},
      {"", 10.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ui::tk::wrap_at_spaces(c.text, c.width, units), c.rows);
  }
}

TEST(WordWrap, NoRowIsWiderThanTheWidthUnlessOneWordIs) {
  const std::string text = "Hard: start reputation 10, demand x0.88, costs x1.12, loan rate 16.0% (moves with reputation)";
  for (float width = 12.0f; width <= 60.0f; width += 1.0f) {
    const std::string rows = ui::tk::wrap_at_spaces(text, width, units);
    std::size_t start = 0;
    while (start <= rows.size()) {
      std::size_t end = rows.find('\n', start);
      if (end == std::string::npos) end = rows.size();
      const std::string_view row = std::string_view(rows).substr(start, end - start);
      EXPECT_TRUE(units(row) <= width || row.find(' ') == std::string_view::npos) << width << ": " << row;
      if (row.find("16.") != std::string_view::npos) {
        EXPECT_NE(row.find("16.0%"), std::string_view::npos) << row;
      }
      start = end + 1;
    }
  }
}

}  // namespace
