// The settings screen's showcase as tables: the flagship rule, the profile's
// picture box and chips, and the gallery's grid; then both drawn through the
// driver in the side panel and the compact window.
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/settings.hpp"
#include "ui/screens/settings_showcase.hpp"

namespace {

namespace st = ui::settings;
using engine::state::Difficulty;
using engine::state::GameState;
using ui::test::Driver;
using ui::test::Kind;
using ui::test::Options;

GameState fleet_of(std::vector<std::string> types, Difficulty difficulty = Difficulty::Normal) {
  GameState::NewGameConfig c;
  c.name = "Showcase Air";
  c.code = "SHW";
  c.difficulty = difficulty;
  GameState g = GameState::new_game(c);
  g.aircraft.clear();
  uint32_t id = 1;
  for (std::string& t : types) {
    engine::state::Aircraft a;
    a.id = id++;
    a.type_id = std::move(t);
    g.aircraft.push_back(std::move(a));
  }
  return g;
}

TEST(SettingsShowcase, TheFlagshipIsTheLargestTypeByMaxOfSeatsAndCargo) {
  struct Case {
    std::vector<std::string> fleet;
    const char* want;
  };
  for (const Case& c : {
           Case{{"AT76", "B77F"}, "B77F"},          // 78 seats against 1,020 (102,000 kg / 100)
           Case{{"AT7F", "DH8D"}, "DH8D"},          // a freighter's 85 loses to 90 seats
           Case{{"DH8D", "AT7F"}, "DH8D"},
           Case{{"A359", "AT76", "E190"}, "A359"},  // order does not matter for a clear winner
       })
    EXPECT_EQ(st::flagship(fleet_of(c.fleet)).code, c.want) << c.fleet.front();
}

TEST(SettingsShowcase, OnEqualRatingsTheLaterAircraftWins) {
  // Two types of the same rating, found in the catalogue.
  const auto& types = data::aircraft::AIRCRAFT_TYPES;
  for (std::size_t i = 0; i < types.size(); ++i)
    for (std::size_t j = 0; j < types.size(); ++j) {
      if (i == j || st::flagship_rating(types[i]) != st::flagship_rating(types[j])) continue;
      EXPECT_EQ(st::flagship(fleet_of({std::string(types[i].code), std::string(types[j].code)})).code,
                types[j].code);
      return;
    }
  // No two types share a rating: the rule still holds for one type twice.
  EXPECT_EQ(st::flagship(fleet_of({"AT76", "AT76"})).code, "AT76");
}

TEST(SettingsShowcase, AnEmptyFleetShowsTheDifficultysDefaultType) {
  struct Case {
    Difficulty d;
    const char* want;
  };
  for (const Case& c : {Case{Difficulty::Easy, "DH8D"}, Case{Difficulty::Normal, "AT76"},
                        Case{Difficulty::Hard, "AT46"}}) {
    const GameState g = fleet_of({}, c.d);
    EXPECT_EQ(st::flagship(g).code, c.want);
    EXPECT_EQ(st::profile_chips(g)[3].text, "0 aircraft");
  }
}

TEST(SettingsShowcase, AnUnknownTypeCountsAsTheCataloguesFallback) {
  EXPECT_EQ(st::flagship(fleet_of({"ZZZZ"})).code, "AT76");
}

TEST(SettingsShowcase, ThePictureBoxGrowsWithTheWidthUpTo380) {
  const float knee = 380.0f / 0.46f;
  struct Case {
    float available, width;
  };
  for (const Case& c : {Case{200.0f, 92.0f}, Case{knee - 10.0f, 0.46f * (knee - 10.0f)}, Case{knee, 380.0f},
                        Case{2000.0f, 380.0f}, Case{0.0f, 0.0f}}) {
    const ImVec2 s = st::profile_picture_size(c.available);
    EXPECT_NEAR(s.x, c.width, 0.01f) << c.available;
    EXPECT_NEAR(s.y, c.width / 2.6f + 10.0f, 0.01f) << c.available;
  }
}

TEST(SettingsShowcase, TheChipsSayLevelDifficultyHubAndFleet) {
  GameState g = fleet_of({"AT76", "AT76", "DH8D"}, Difficulty::Hard);
  const auto chips = st::profile_chips(g);
  EXPECT_EQ(chips[0], (st::ProfileChip{fmt::format("Level {}", g.airline_level()), ui::theme::ACCENT_ORANGE}));
  EXPECT_EQ(chips[1], (st::ProfileChip{"Hard", ui::theme::NEGATIVE_RED}));
  EXPECT_EQ(chips[2].text, fmt::format("Hub {}", data::airports::iata_of(g.airline.home_airport)));
  EXPECT_EQ(chips[3], (st::ProfileChip{"3 aircraft", ui::theme::TEXT_MUTED}));
  EXPECT_EQ(st::profile_chips(fleet_of({}, Difficulty::Easy))[1], (st::ProfileChip{"Easy", ui::theme::POSITIVE_GREEN}));
}

TEST(SettingsShowcase, TheChipsWrapWhenTheColumnIsTooNarrowForAllFour) {
  struct Case {
    std::vector<float> widths;
    float room;
    uint32_t rows;
  };
  for (const Case& c : {
           Case{{60, 50, 70, 80}, 500, 1},  // all on one line
           Case{{60, 50, 70, 80}, 278, 1},  // 60+6+50+6+70+6+80: exactly the room
           Case{{60, 50, 70, 80}, 277, 2},
           Case{{60, 50, 70, 80}, 120, 3},  // 60 50 | 70 | 80
           Case{{60, 50, 70, 80}, 10, 4},   // each chip keeps a line of its own
           Case{{}, 100, 0},
       })
    EXPECT_EQ(st::chip_rows(c.widths, c.room, 6.0f), c.rows) << c.room;
  // The column grows by a chip and a gap for each further row.
  EXPECT_FLOAT_EQ(st::profile_text_height(2, 20.0f) - st::profile_text_height(1, 20.0f), 26.0f);
}

TEST(SettingsShowcase, TheGalleryHasAColumnPer250PointsAndAtLeastTwo) {
  struct Case {
    float width;
    st::GalleryGrid want;
  };
  for (const Case& c : {Case{750.0f, {3, 242.0f}}, Case{738.0f, {3, 238.0f}}, Case{737.9f, {2, 362.0f}},
                        Case{487.0f, {2, 237.0f}}, Case{120.0f, {2, 54.0f}}, Case{1000.0f, {4, 241.0f}},
                        Case{0.0f, {2, 0.0f}}})
    EXPECT_EQ(st::gallery_layout(c.width), c.want) << c.width;
}

TEST(SettingsShowcase, FreightersShowAGoldMarkInsteadOfSeats) {
  std::size_t freighters = 0;
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES) {
    const auto [text, colour] = st::seats_chip(t);
    if (t.max_seats == 0) {
      ++freighters;
      EXPECT_EQ(text, "Freighter");
      EXPECT_EQ(colour, ui::theme::GOLD);
    } else {
      EXPECT_EQ(text, fmt::format("{} pax", t.max_seats));
      EXPECT_EQ(colour, ui::theme::ACCENT_BLUE);
    }
  }
  EXPECT_EQ(freighters, 6u);
}

// ---- drawn ---------------------------------------------------------------------------

void open_settings(Driver& d) {
  d.click("Settings");
  ASSERT_EQ(d.open_screen(), ui::Screen::Settings);
}

TEST(SettingsShowcase, TheProfileOpensTheGeneralTab) {
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::demo(o);
    open_settings(d);
    d.settle();
    const std::string flagship = fmt::format("Flagship {}", st::flagship(d.game()).name);
    EXPECT_TRUE(d.sees_text(flagship)) << o.width;
    for (const st::ProfileChip& c : st::profile_chips(d.game())) EXPECT_TRUE(d.sees_text(c.text)) << c.text;
    // The first text of the frame equal to `text` (letter case aside) that
    // starts right of x and below y.
    const auto at = [&](std::string_view text, float x, float y) {
      for (const auto& t : d.probe().texts)
        if (engine::text::ascii_lower(t.text) == engine::text::ascii_lower(text) && t.rect.min.x >= x &&
            t.rect.min.y >= y)
          return t.rect;
      ADD_FAILURE() << "no text " << text;
      return ui::tk::Rect{};
    };
    // The name, the flagship and the chips stay together beside the picture
    // rather than spreading over the panel's height.
    const ui::tk::Rect ship = at(flagship, 0.0f, 0.0f);
    const ui::tk::Rect name = at(engine::text::to_upper(d.game().airline.name), ship.min.x - 1.0f, ship.min.y - 60.0f);
    // The chips start under the crest, left of the name.
    const ui::tk::Rect level = at(st::profile_chips(d.game())[0].text, ship.min.x - 100.0f, ship.max.y);
    EXPECT_LE(name.max.y, ship.min.y + 1.0f) << o.width;
    EXPECT_LT(level.min.y - name.min.y, 100.0f) << o.width;
    d.png(o.width == 1099 ? "profile_compact" : "profile_panel");
  }
}

TEST(SettingsShowcase, ALongAirlineNameEndsAtThePanelsEdge) {
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    GameState g = Driver::demo(o).game();
    g.airline.name = "Wwwwwwwwwwwwwwwwwwwwwwwwwwwwww";  // the longest name the form takes, in wide letters
    Driver d = Driver::with_game(std::move(g), o);
    open_settings(d);
    d.settle();
    ui::tk::Rect name{}, badge{};
    for (const auto& t : d.probe().texts) {
      if (t.text.starts_with("WWW")) name = t.rect;
      if (engine::text::ascii_lower(t.text).ends_with("/6 used")) badge = t.rect;
    }
    ASSERT_TRUE(name.is_positive()) << o.width;
    ASSERT_TRUE(badge.is_positive()) << o.width;
    // The profile and the slots share their column: the badge's text, inside
    // its chip's margin, marks the column's right edge.
    EXPECT_LE(name.max.x, badge.max.x + 12.0f) << o.width;
    EXPECT_GT(name.max.x, badge.min.x) << "cut at the edge, not well short of it";
  }
}

TEST(SettingsShowcase, TheGalleryShowsEveryTypeAsACard) {
  for (const Options o : {Options{}, Options{.width = 1099, .height = 900}}) {
    Driver d = Driver::demo(o);
    d.ui().tab_request = "gallery";
    open_settings(d);
    d.settle();
    const auto& types = data::aircraft::AIRCRAFT_TYPES;
    EXPECT_TRUE(d.sees_text("44 types"));
    EXPECT_EQ(d.find_all("", {.kind = Kind::Card, .hidden_ok = true}).size() >= types.size(), true) << o.width;
    EXPECT_TRUE(d.has(engine::text::to_upper(types.front().name), {.kind = Kind::Card})) << o.width;
    d.png(o.width == 1099 ? "gallery_compact" : "gallery_panel");
    // A card taller than its cell pushes the next row down instead of running into it.
    const auto cards = d.find_all("", {.kind = Kind::Card, .hidden_ok = true});
    for (std::size_t i = 0; i < cards.size(); ++i)
      for (std::size_t j = i + 1; j < cards.size(); ++j)
        EXPECT_FALSE(cards[i].rect.shrink(0.5f).intersects(cards[j].rect.shrink(0.5f)))
            << cards[i].label << " / " << cards[j].label << " at " << o.width;
    const std::string last = engine::text::to_upper(types.back().name);
    // A card out of view has no text yet: the wheel takes the grid down to it.
    const ImVec2 over = d.find(engine::text::to_upper(types.front().name), {.kind = Kind::Card}).rect.center();
    for (int notches = 0; notches < 60 && !d.has(last, {.kind = Kind::Card}); ++notches) d.wheel(over, -1.0f);
    d.scroll_to(last, {.kind = Kind::Card});
    EXPECT_TRUE(d.has(last, {.kind = Kind::Card})) << o.width;
    EXPECT_TRUE(d.sees_text("Freighter"));
  }
}

}  // namespace
