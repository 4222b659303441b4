// The kit's small text pieces: captions, stats, key-value rows and text cut
// to its room. Checked for what a layout change keeps: everything inside its
// room, nothing overlapping, the whole text when it fits.
#include "ui/kit/kit_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::Harness;
using tk::Rect;

namespace {

// One point per code point, so a room is a count of characters.
float chars(std::string_view s) { return float(engine::text::char_count(s)); }

TEST(KitFitTo, CutsWholeCharactersAndDropsTheSpaceBeforeTheEllipsis) {
  struct Case {
    const char* text;
    float room;
    const char* want;
  };
  const Case cases[] = {
      {"FRANCE", 10, "FRANCE"},                      // fits whole
      {"FRANCE", 6, "FRANCE"},                       // exactly
      {"UNITED ARAB EMIRATES", 12, "UNITED ARAB…"},  // the trailing space goes with the cut
      {"UNITED ARAB EMIRATES", 9, "UNITED A…"},
      {"CÔTE D'IVOIRE", 4, "CÔT…"},                  // two-byte letters stay whole
      {"AB", 0, "AB"},                               // three characters or fewer: never cut
      {"WWY", 1, "WWY"},
      {"WWWWWWWWWW", 2, "WWW"},                      // not even three and "…" fit: the three alone
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string got = hud::fit_to(c.text, c.room, chars);
    EXPECT_EQ(got, c.want) << c.text << " in " << c.room;
    EXPECT_TRUE(engine::text::valid_utf8(got));
  }
  // Another least length.
  EXPECT_EQ(hud::fit_to("ABCDEF", 2, chars, 1), "A…");
  EXPECT_EQ(hud::fit_to("ABCDEF", 1, chars, 1), "A");
}

TEST(KitFitCaps, UpperCasedAndWithinItsRoomAsPainted) {
  Harness h;
  h.frame([&](tk::Ui& ui) {
    const tk::Painter& p = ui.painter;
    auto width = [&](std::string_view s) { return hud::caps_width(p, s, 12.0f, theme::bold()); };
    EXPECT_EQ(hud::fit_caps(p, "Straße", 12.0f, theme::bold(), 500.0f), "STRASSE");
    for (const float room : {40.0f, 70.0f, 120.0f}) {
      const std::string got = hud::fit_caps(p, "Great Southern Transcontinental Air", 12.0f, theme::bold(), room);
      EXPECT_TRUE(got.ends_with("…")) << got;
      EXPECT_LE(width(got), room) << got;
      EXPECT_TRUE(std::string("GREAT SOUTHERN TRANSCONTINENTAL AIR").starts_with(got.substr(0, got.size() - 3)));
    }
  });
}

TEST(KitFitText, OneRowWithinTheRegionWhateverTheText) {
  Harness h;
  const std::string longest = "O.R. Tambo International Airport, Johannesburg, Gauteng, South Africa";
  struct Case {
    float width;
    std::string text;
    bool cut;
  };
  const std::vector<Case> cases = {
      {400.0f, "Cape Town", false},
      {120.0f, longest, true},
      {60.0f, "Supercalifragilisticexpialidocious", true},  // no space to break at
      {200.0f, "two\nlines", false},                      // a line break starts no row
      {0.0f, "anything", true},                           // no room at all: still one row
  };
  for (const Case& c : cases) {
    Rect used;
    float row_height = 0.0f;
    h.frame([&](tk::Ui& ui) {
      tk::Ui col = ui.child(Rect::from_min_size({10, 10}, {c.width, 300}), tk::Layout::top_down(tk::Align::Min));
      const auto g = hud::fit_galley(col.painter, c.text, {15.0f, theme::semibold()}, theme::TEXT_PRIMARY, c.width);
      row_height = g->size().y;
      EXPECT_EQ(g->rows.size(), 1u) << c.text;
      EXPECT_EQ(g->elided, c.cut) << c.text;
      used = hud::fit_text(col, c.text, {15.0f, theme::semibold()}, theme::TEXT_PRIMARY).rect;
    });
    // With no room at all the row keeps its first glyph and the "…".
    if (c.width > 0.0f) {
      EXPECT_LE(used.width(), c.width + 0.01f) << c.text;
    }
    EXPECT_FLOAT_EQ(used.height(), row_height) << c.text;
  }
}

TEST(KitStat, CaptionOverValueInOneCell) {
  Harness h;
  Rect cell, second;
  h.frame([&](tk::Ui& ui) {
    ui.horizontal([&](tk::Ui& row) {
      cell = hud::stat(row, "Revenue potential / flight", "R 12.3K", theme::POSITIVE_GREEN);
      second = hud::stat(row, "Seats", "150 Y · 12 J · 0 F");
    });
  });
  const tk::Painter p = tk::layer_painter(*h.ctx, tk::Layer::Foreground);
  const float cap_w = hud::caps_width(p, "Revenue potential / flight", theme::TYPE_CAPTION_SMALL, theme::semibold());
  EXPECT_GE(cell.width(), cap_w);
  // Caption and value stacked: taller than either row alone.
  const float value_h = p.layout_no_wrap("R 12.3K", {theme::TYPE_VALUE, theme::semibold()}, theme::TEXT_PRIMARY)->size().y;
  EXPECT_GT(cell.height(), value_h);
  // Side by side in a row, never overlapping.
  EXPECT_LE(cell.max.x, second.min.x);
}

// A caption and its value share a row while both fit; in a narrow column the
// value takes its own row under the caption, and stays inside the column.
TEST(KitKeyValue, SideBySideOrStackedNeverOverlapping) {
  struct Case {
    float width;
    bool one_row;
  };
  for (const Case& c : {Case{420.0f, true}, Case{120.0f, false}}) {
    Harness h;
    Rect used;
    h.frame([&](tk::Ui& ui) {
      tk::Ui col = ui.child(Rect::from_min_size({20, 20}, {c.width, 200}), tk::Layout::top_down(tk::Align::Min));
      hud::key_value(col, "Operating cost / flight", "R 1,234,567", theme::NEGATIVE_RED);
      used = col.used_rect();
    });
    const float row = tk::style(*h.ctx).spacing.interact_size.y;
    EXPECT_LE(used.max.x, 20.0f + c.width + 0.01f) << c.width;
    if (c.one_row)
      EXPECT_LE(used.height(), row + 0.01f) << c.width;
    else
      EXPECT_GT(used.height(), row) << c.width;  // a second row under the first
  }
}

TEST(KitCaption, UpperCasedMutedByDefault) {
  Harness h;
  tk::Response r;
  h.frame([&](tk::Ui& ui) { r = hud::caption(ui, "Departure time"); });
  const tk::Painter p = tk::layer_painter(*h.ctx, tk::Layer::Foreground);
  EXPECT_NEAR(r.rect.width(),
              hud::caps_width(p, "Departure time", theme::TYPE_CAPTION, theme::semibold()) +
                  hud::CAPS_SPACING * theme::TYPE_CAPTION,
              0.5f);
}

TEST(KitText, FacesOfTheRichTextMakers) {
  const tk::RichText r = hud::regular_text("Gate", 12.5f, theme::TEXT_MUTED);
  EXPECT_EQ(r.text, "Gate");
  EXPECT_EQ(r.size, 12.5f);
  EXPECT_EQ(r.family, tk::FontFamily::proportional());
  EXPECT_EQ(r.color, theme::TEXT_MUTED);
  EXPECT_EQ(hud::bold_text("A", 10.0f, theme::GOLD).family, theme::bold());
  EXPECT_EQ(hud::semibold_text("A", 10.0f, theme::GOLD).family, theme::semibold());
}

}  // namespace
