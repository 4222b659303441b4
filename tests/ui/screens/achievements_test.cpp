// The Achievements screen: its view functions over tables (medal icons and
// tiers, texts, filters, totals, the roadmap's lines, the panel heights), the
// medal's painting, and the screen driven as a player drives it (the filter,
// hovering a medal, a fresh airline and one at the top level, both layouts).
#include "../driver.hpp"
#include "scroll_window.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "engine/unlocks.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/achievements.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/painter.hpp"

namespace {

namespace ach = ui::achievements;
using engine::progression::ACHIEVEMENTS;
using engine::state::GameState;
using ui::Icon;
using ui::test::area_window;
using ui::test::Driver;
using ui::test::Kind;

constexpr ui::test::Options COMPACT{.width = 1099, .height = 900};
// A tall window, where the medal wall shows whole rows of tiles.
constexpr ui::test::Options TALL{.width = 1600, .height = 1400};

GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(11);
  return engine::setup::demo_game_with(rng);
}

GameState earned(std::vector<std::string> ids, uint64_t xp = 0) {
  GameState g = demo();
  g.achievements.clear();
  for (std::string& id : ids) g.achievements.emplace_back(std::move(id), 1'440);
  g.airline.xp = xp;
  return g;
}

GameState everything_earned() {
  std::vector<std::string> ids;
  for (const auto& a : ACHIEVEMENTS) ids.emplace_back(a.id);
  return earned(ids, engine::progression::level_threshold(20));
}

void open_achievements(Driver& d) {
  d.click("Achievements", {.kind = Kind::Button});
  ASSERT_EQ(d.open_screen(), ui::Screen::Achievements);
}

std::optional<ui::tk::Rect> text_rect(const Driver& d, std::string_view text) {
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.text == text && t.visible.is_positive()) return t.rect;
  return std::nullopt;
}

// How many visible texts of the screen read exactly this: the top bar, the
// map beside the side panel and the filter's own segments left out. The
// screen begins left of its "{}/31" gauge.
std::size_t count_text(const Driver& d, std::string_view text) {
  float left = 0.0f;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.text.ends_with("/31")) left = t.rect.min.x - 40.0f;
  std::size_t n = 0;
  for (const ui::tk::probe::Text& t : d.probe().texts) {
    if (t.text != text || !t.visible.is_positive() || t.rect.min.x < left) continue;
    bool in_segment = false;
    for (const ui::tk::probe::Widget& w : d.probe().widgets)
      in_segment = in_segment || (w.kind == Kind::Segment && w.rect.contains(t.rect.center()));
    n += !in_segment;
  }
  return n;
}

// ---- medals ----------------------------------------------------------------------------

TEST(AchievementMedals, IconByIdRules) {
  struct Case {
    const char* id;
    Icon icon;
  };
  const Case cases[] = {
      {"", Icon::Medal},           {"re", Icon::Medal},          {"rep", Icon::Achievements},
      {"rep_90", Icon::Achievements}, {"pax_1m", Icon::Market},  {"first_flight", Icon::Fleet},
      {"flights_100", Icon::Fleet}, {"fleet_50", Icon::Fleet},   {"widebody", Icon::Fleet},
      {"superjumbo", Icon::Fleet},  {"routes_5", Icon::Routes},  {"intercontinental", Icon::Routes},
      {"cash_1b", Icon::Finance},   {"profit_day", Icon::Finance}, {"level_10", Icon::Rocket},
      {"freighter", Icon::Cargo},   {"research_all", Icon::Research}, {"research_first", Icon::Research},
      {"ontime_95", Icon::Clock},   {"ontime_9", Icon::Medal},   {"bases_3", Icon::Headquarters},
      {"bases_4", Icon::Medal},     {"unknown", Icon::Medal},
  };
  for (const Case& c : cases) EXPECT_EQ(ach::badge_icon(c.id), c.icon) << '"' << c.id << '"';
}

TEST(AchievementMedals, TierByRewardScoreAtItsBounds) {
  struct Case {
    uint64_t xp;
    int64_t cash;
    ach::Tier tier;
  };
  const Case cases[] = {
      {0, 0, ach::Tier::Bronze},
      {399, 9'999, ach::Tier::Bronze},        // the cash rounds down to nothing
      {150, 500'000, ach::Tier::Bronze},      // 200
      {400, 0, ach::Tier::Silver},
      {300, 1'000'000, ach::Tier::Silver},    // 400
      {1'499, 9'999, ach::Tier::Silver},
      {1'500, 0, ach::Tier::Gold},
      {2'000, 0, ach::Tier::Gold},
      {1'500, 25'000'000, ach::Tier::Gold},   // 4,000
      {0, -50'000'000, ach::Tier::Bronze},    // a cost never lifts a medal
      {std::numeric_limits<uint64_t>::max(), std::numeric_limits<int64_t>::max(), ach::Tier::Gold},
  };
  for (const Case& c : cases) EXPECT_EQ(ach::tier(c.xp, c.cash), c.tier) << c.xp << " " << c.cash;
  EXPECT_NE(ach::tier_colours(ach::Tier::Bronze), ach::tier_colours(ach::Tier::Gold));
}

TEST(AchievementMedals, ALockedMedalLooksTheSameWhateverItsTier) {
  const ui::tk::Painter p;
  const auto gold = ach::badge_shapes(p, 100, 100, 32, Icon::Fleet, false, ach::tier_colours(ach::Tier::Gold), 0, 1.0);
  const auto bronze =
      ach::badge_shapes(p, 100, 100, 32, Icon::Fleet, false, ach::tier_colours(ach::Tier::Bronze), 1, 7.0);
  ASSERT_EQ(gold.size(), bronze.size());
  for (std::size_t i = 0; i < gold.size(); ++i) {
    EXPECT_EQ(gold[i].index(), bronze[i].index());
    if (const auto* a = std::get_if<ui::tk::PathShape>(&gold[i])) {
      const auto& b = std::get<ui::tk::PathShape>(bronze[i]);
      EXPECT_EQ(a->fill, b.fill);
      EXPECT_EQ(a->stroke, b.stroke);
    }
  }
}

// The additive glow behind an earned medal: its strength in the colour's red.
uint8_t glow_red(float hover, double time) {
  const ui::tk::Painter p;
  const auto shapes = ach::badge_shapes(p, 0, 0, 32, Icon::Fleet, true, ach::tier_colours(ach::Tier::Gold), hover, time);
  const auto& glow = std::get<ui::tk::RectShape>(shapes.front());
  EXPECT_EQ(glow.fill.a, 0);  // adds light
  EXPECT_GT(glow.blur, 0.0f);
  return glow.fill.r;
}

TEST(AchievementMedals, AnEarnedMedalGlowsMoreUnderThePointerAndPulses) {
  EXPECT_GT(glow_red(1.0f, 0.0), glow_red(0.0f, 0.0));
  EXPECT_NE(glow_red(0.0f, 0.625), glow_red(0.0f, 1.875));  // a peak and a trough of the 0.4 Hz pulse
}

// ---- texts ----------------------------------------------------------------------------------

TEST(AchievementTexts, TruncateCountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string out;
  };
  const Case cases[] = {
      {"Complete your first research", 28, "Complete your first research"},  // exactly 28
      {"Open a route between two continents", 28, "Open a route between two ..."},
      {"Carry 1,000 passengers", 28, "Carry 1,000 passengers"},
      {"Über München nach Zürich fliegen", 10, "Über Mü..."},
      {"ÄÖÜäöüß", 7, "ÄÖÜäöüß"},  // 7 characters in 14 bytes
      {"ÄÖÜäöüßé", 7, "ÄÖÜä..."},
      {"Fly ✈✈✈✈ far", 8, "Fly ✈..."},
      {"", 28, ""},
      {"abcdef", 3, "..."},
  };
  for (const Case& c : cases) {
    const std::string got = ach::truncate(c.text, c.max);
    EXPECT_EQ(got, c.out) << c.text;
    EXPECT_LE(engine::text::char_count(got), std::max<std::size_t>(c.max, 3)) << c.text;
  }
}

TEST(AchievementTexts, RewardLinesAndNumbers) {
  EXPECT_EQ(ach::reward_line(2'000, 20'000'000), "+2000 XP · R 20.00M");  // experience without grouping
  EXPECT_EQ(ach::reward_line(400, 0), "+400 XP");
  EXPECT_EQ(ach::reward_line(0, 2'000'000), "R 2.00M");
  EXPECT_EQ(ach::tooltip_reward(150, 500'000), "Reward: 150 XP, R 500.0K");
  EXPECT_EQ(ach::tooltip_reward(100, 0), "Reward: 100 XP, R 0");
  EXPECT_EQ(ach::measure_text(412.4, 1'000), "412 / 1,000");
  EXPECT_EQ(ach::measure_text(0, 1e6), "0 / 1,000,000");
  EXPECT_EQ(ach::measure_text(2'500.5, 1'000), "2,501 / 1,000");  // the real values, past the target
  struct Bar {
    double current, target;
    float share;
  };
  const Bar bars[] = {{0, 100, 0.0f}, {25, 100, 0.25f}, {250, 100, 1.0f}, {5, 0, 0.0f}, {5, -3, 0.0f}};
  for (const Bar& b : bars) EXPECT_FLOAT_EQ(ach::measure_fraction(b.current, b.target), b.share);
}

// ---- totals and filters ------------------------------------------------------------------------

TEST(AchievementTotals, OnlyRowsOfTheTableCount) {
  GameState g = earned({"first_flight", "pax_1k", "not_an_achievement", "pax_1k_old", "first_flight"});
  const ach::Totals t = ach::totals(g);
  EXPECT_EQ(t.earned, 2u);  // a stray id and a repeated entry add nothing
  EXPECT_EQ(t.total, 31u);
  EXPECT_EQ(t.xp, 150u);
  EXPECT_EQ(t.cash, 250'000);

  const ach::Totals none = ach::totals(earned({}));
  EXPECT_EQ(none, (ach::Totals{0, 31, 0, 0}));
  const ach::Totals all = ach::totals(everything_earned());
  EXPECT_EQ(all.earned, 31u);
}

TEST(AchievementFilters, KeepTableOrder) {
  const GameState some = earned({"rep_50", "first_flight", "stray"});
  const GameState none = earned({});
  const GameState all = everything_earned();
  struct Case {
    const GameState* game;
    ach::Filter filter;
    std::size_t count;
    const char* first;
  };
  const Case cases[] = {
      {&some, ach::Filter::All, 31, "first_flight"},
      {&some, ach::Filter::Unlocked, 2, "first_flight"},
      {&some, ach::Filter::Locked, 29, "pax_1k"},
      {&none, ach::Filter::Unlocked, 0, nullptr},
      {&none, ach::Filter::Locked, 31, "first_flight"},
      {&all, ach::Filter::Locked, 0, nullptr},
  };
  for (const Case& c : cases) {
    const auto list = ach::filtered_medals(c.filter, *c.game);
    ASSERT_EQ(list.size(), c.count);
    if (c.first) {
      EXPECT_EQ(list.front()->id, c.first);
    }
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]);  // table order
  }
  EXPECT_EQ(ach::earned_minute(some, "rep_50"), 1'440u);
  EXPECT_EQ(ach::earned_minute(some, "pax_1k"), std::nullopt);
}

// ---- layout ------------------------------------------------------------------------------------------

TEST(AchievementLayout, MedalColumnsAndPanelHeights) {
  struct Columns {
    float width;
    std::size_t columns;
  };
  const Columns cols[] = {{700, 3}, {528, 3}, {527, 2}, {175, 1}, {0, 1}, {-5, 1}, {1037, 5}, {NAN, 1}};
  for (const Columns& c : cols) EXPECT_EQ(ach::medal_columns(c.width), c.columns) << c.width;

  EXPECT_FLOAT_EQ(ach::roadmap_height(100), 190);
  EXPECT_FLOAT_EQ(ach::roadmap_height(600), 228);
  EXPECT_FLOAT_EQ(ach::roadmap_height(2000), 262);
  EXPECT_FLOAT_EQ(ach::wall_height(600, 228), 364);
  // The wall's floor: one whole row of medal tiles in its box (further rows
  // scroll), where 120 cut the medals across the middle.
  EXPECT_FLOAT_EQ(ach::wall_height(200, 190), ach::WALL_CHROME + ach::MEDAL_TILE_HEIGHT);
  EXPECT_FLOAT_EQ(ach::wall_height(300, 248), ach::WALL_CHROME + ach::MEDAL_TILE_HEIGHT);
  // Never more than fits above the window's bottom less 20.
  EXPECT_FLOAT_EQ(ach::remaining_height(5000, 960, 100, 300), 960 - 100 - 20 - 200 - 8);
  EXPECT_FLOAT_EQ(ach::remaining_height(500, 960, 100, 300), 500 - 200 - 8);
  // The strip gets the roadmap panel less its band and padding, at least 100.
  EXPECT_FLOAT_EQ(ach::roadmap_strip_height(262), 204);
  EXPECT_FLOAT_EQ(ach::roadmap_strip_height(190), 132);
  EXPECT_FLOAT_EQ(ach::roadmap_strip_height(150), 100);
  // The roadmap that holds a strip whole gives it its scroll bar below and
  // never squeezes it.
  for (const float strip : {176.0f, 218.0f}) {
    const float whole = ach::roadmap_whole_height(strip, 8.0f);
    EXPECT_GE(ach::roadmap_strip_height(whole) - 8.0f, strip) << strip;
    EXPECT_GE(ach::roadmap_line_room(ach::roadmap_strip_height(whole) - 8.0f),
              ach::roadmap_line_room(strip)) << strip;
  }
}

// ---- the roadmap ----------------------------------------------------------------------------------------

TEST(AchievementRoadmap, LinesPerLevelWithMore) {
  using ach::LineKind;
  GameState g = demo();
  // Six types at level 15: four named, then the rest counted.
  const char* moved[] = {"A320", "B738", "A321", "E190", "AT76", "DH8D"};
  for (const char* code : moved) g.design.aircraft_levels[code] = 15;
  const auto fifteen = ach::roadmap_lines(g, 15);
  ASSERT_EQ(fifteen.size(), 5u);
  EXPECT_EQ(fifteen.back(), (ach::RoadmapLine{LineKind::More, "+2 more"}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(fifteen[i].kind, LineKind::Aircraft);

  // Four features at level 17: three named, then "+1 more"; after the types.
  for (auto f : {engine::design::Feature::Wifi, engine::design::Feature::Cargo, engine::design::Feature::Leasing,
                 engine::design::Feature::TimeSkip})
    g.design.unlocks[f] = {17, std::nullopt, std::nullopt};
  const auto seventeen = ach::roadmap_lines(g, 17);
  const std::vector<ach::RoadmapLine> tail(seventeen.end() - 4, seventeen.end());
  EXPECT_EQ(tail, (std::vector<ach::RoadmapLine>{{LineKind::Feature, "Leasing"},
                                                 {LineKind::Feature, "Wi-Fi"},
                                                 {LineKind::Feature, "Cargo"},
                                                 {LineKind::More, "+1 more"}}));
  // Exactly four types and three features need no count.
  g.design.aircraft_levels.erase("A320");
  g.design.aircraft_levels.erase("B738");
  const auto four = ach::roadmap_lines(g, 15);
  EXPECT_EQ(four.size(), 4u);
  EXPECT_TRUE(std::none_of(four.begin(), four.end(), [](const auto& l) { return l.kind == LineKind::More; }));

  // A level that opens nothing reads "Prestige".
  EXPECT_EQ(ach::roadmap_lines(g, 19), (std::vector<ach::RoadmapLine>{{LineKind::Prestige, "Prestige"}}));
}

// A card cut to the lines its strip has room for: the last line left counts
// everything it hides, "+N more" lines by what they stand for.
TEST(AchievementRoadmap, ACardCutToItsRoomCountsWhatItHides) {
  using ach::LineKind;
  const std::vector<ach::RoadmapLine> card = {{LineKind::Aircraft, "A", 1}, {LineKind::Aircraft, "B", 1},
                                              {LineKind::Aircraft, "C", 1}, {LineKind::Aircraft, "D", 1},
                                              {LineKind::More, "+3 more", 3},  {LineKind::Feature, "F", 1},
                                              {LineKind::More, "+2 more", 2}};
  struct Case {
    std::size_t room;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {9, {"A", "B", "C", "D", "+3 more", "F", "+2 more"}},
      {7, {"A", "B", "C", "D", "+3 more", "F", "+2 more"}},
      {6, {"A", "B", "C", "D", "+6 more"}},
      {5, {"A", "B", "C", "D", "+6 more"}},
      {4, {"A", "B", "C", "+7 more"}},
      {1, {"+10 more"}},
      {0, {"+10 more"}},
  };
  for (const Case& c : cases) {
    const auto got = ach::fit_roadmap_lines(card, c.room);
    std::vector<std::string> texts;
    for (const auto& l : got) texts.push_back(l.text);
    EXPECT_EQ(texts, c.want) << c.room;
    EXPECT_LE(got.size(), std::max<std::size_t>(c.room, 1)) << c.room;
    for (std::size_t i = 1; i < got.size(); ++i)
      EXPECT_FALSE(got[i].kind == LineKind::More && got[i - 1].kind == LineKind::More) << c.room;
    if (got.size() < card.size()) {
      EXPECT_EQ(got.back().kind, LineKind::More) << c.room;
    }
  }
  // A single line needs no count, whatever the room.
  const std::vector<ach::RoadmapLine> one = {{LineKind::Feature, "Leasing"}};
  EXPECT_EQ(ach::fit_roadmap_lines(one, 0), one);
  // The room grows by one line a step and is never negative.
  EXPECT_EQ(ach::roadmap_line_room(0), 0u);
  for (float v = 60; v < 400; v += 7)
    EXPECT_LE(ach::roadmap_line_room(v), ach::roadmap_line_room(v + 16) - 1) << v;
}

TEST(AchievementRoadmap, StripGeometry) {
  EXPECT_FLOAT_EQ(ach::roadmap_width(), 3020);
  EXPECT_FLOAT_EQ(ach::node_x(1), 85);
  EXPECT_FLOAT_EQ(ach::node_x(20), 85 + 150 * 19);
}

// The strip opens with a whole card at its left edge and the airline's own
// card in view, the view never past the strip's end.
TEST(AchievementRoadmap, TheStripOpensOnWholeCards) {
  for (const float view : {480.0f, 608.0f, 1050.0f, 2000.0f, 5000.0f}) {
    for (uint32_t level = 1; level <= 20; ++level) {
      const float at = ach::roadmap_start_offset(level, view);
      const std::string where = std::to_string(level) + " in " + std::to_string(int(view));
      EXPECT_GE(at, 0.0f) << where;
      EXPECT_LE(at, std::max(ach::roadmap_width() - view, 0.0f)) << where;
      const float card_left = ach::node_x(1) - 75.0f;
      const float cards = (at - card_left) / 150.0f;
      const bool at_end = at == ach::roadmap_width() - view;
      EXPECT_TRUE(at == 0.0f || at_end || std::abs(cards - std::round(cards)) < 1e-4f) << where << ": at " << at;
      EXPECT_GE(ach::node_x(level) - 75.0f, at) << where;
      if (ach::roadmap_width() > view) {
        EXPECT_LE(ach::node_x(level) + 75.0f, at + view) << where;
      }
    }
  }
}

// ---- driven --------------------------------------------------------------------------------------------------

TEST(AchievementsScreen, TheFilterSwitchesTheWallAndStaysAcrossScreens) {
  Driver d = Driver::with_game(earned({"first_flight", "pax_1k"}), TALL);
  open_achievements(d);
  EXPECT_TRUE(d.find("All", {.kind = Kind::Segment}).selected);
  // The wall's first row: the table's first three.
  EXPECT_EQ(count_text(d, "First Departure"), 1u);
  EXPECT_EQ(count_text(d, "10,000 Passengers"), 1u);

  d.click("Unlocked", {.kind = Kind::Segment});
  EXPECT_EQ(d.ui().achievements.filter, ach::Filter::Unlocked);
  EXPECT_EQ(count_text(d, "First Departure"), 1u);
  EXPECT_EQ(count_text(d, "Thousand Travellers"), 1u);
  EXPECT_EQ(count_text(d, "10,000 Passengers"), 0u);
  EXPECT_EQ(count_text(d, "LOCKED"), 0u);

  d.click("Locked", {.kind = Kind::Segment});
  EXPECT_EQ(count_text(d, "First Departure"), 0u);
  EXPECT_EQ(count_text(d, "10,000 Passengers"), 1u);
  EXPECT_GT(count_text(d, "LOCKED"), 0u);

  d.click("Fleet", {.kind = Kind::Button});
  open_achievements(d);
  EXPECT_TRUE(d.find("Locked", {.kind = Kind::Segment}).selected);
  EXPECT_EQ(d.ui().achievements.filter, ach::Filter::Locked);
}

// The top row of the earned medal above a title: the first bright pixel going
// down the tile's centre column.
std::optional<uint32_t> medal_top(Driver& d, const ui::tk::Rect& title) {
  const ui::ColorImage img = d.picture();
  const uint32_t x = uint32_t(std::lround(title.center().x));
  const uint32_t from = uint32_t(std::max(0.0f, title.min.y - 90.0f));
  for (uint32_t y = from; y < uint32_t(title.min.y); ++y) {
    const auto& px = img.pixels[std::size_t(y) * img.width + x];
    if (px[0] > 150 && px[1] > 110) return y;
  }
  return std::nullopt;
}

TEST(AchievementsScreen, HoveringAMedalLiftsItAndShowsItsTooltip) {
  Driver d = Driver::with_game(earned({"first_flight"}), TALL);
  open_achievements(d);
  const std::optional<ui::tk::Rect> title = text_rect(d, "First Departure");
  ASSERT_TRUE(title.has_value());
  const std::optional<uint32_t> resting = medal_top(d, *title);
  ASSERT_TRUE(resting.has_value());
  EXPECT_FALSE(d.sees_text("Reward: 50 XP, R 0"));

  d.move_to({title->center().x, title->min.y - 20.0f});
  d.frames(20);  // longer than the 0.15 s lift
  EXPECT_TRUE(d.sees_text("Reward: 50 XP, R 0"));
  EXPECT_TRUE(d.sees_text("Complete your first flight"));
  const std::optional<uint32_t> lifted = medal_top(d, *title);
  ASSERT_TRUE(lifted.has_value());
  EXPECT_GE(*resting - *lifted, 2u);
  EXPECT_LE(*resting - *lifted, 4u);
  d.png("hover");

  d.move_to({5.0f, 5.0f});
  d.frames(20);
  EXPECT_EQ(medal_top(d, *title), resting);
}

// A fresh airline sees the Progress and Coming up panels and a whole row of
// medals at once; the roadmap under the wall, where the window is too low
// for it too, is a scroll away.
TEST(AchievementsScreen, AFreshAirlineSeesEveryPanel) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(earned({}, 0), o);
    open_achievements(d);
    EXPECT_EQ(count_text(d, "0/31"), 1u);
    EXPECT_TRUE(d.sees_text("LEVEL 1"));
    EXPECT_TRUE(d.sees_text("Unlocks at airline level 2."));  // coming up
    EXPECT_GE(count_text(d, "LOCKED"), 1u);  // the wall's first row
    d.png(o.width < 1100 ? "fresh_compact" : "fresh_side_panel");
    // The roadmap below the wall: level 2's threshold.
    const std::optional<ui::tk::Rect> gauge = text_rect(d, "0/31");
    ASSERT_TRUE(gauge.has_value());
    for (int i = 0; i < 6; ++i) d.wheel(gauge->center(), -10.0f);
    d.frames(5);
    EXPECT_EQ(count_text(d, "500 XP"), 1u);
  }
}

TEST(AchievementsScreen, AnAirlineAtTheTopWithEveryMedal) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(everything_earned(), o);
    open_achievements(d);
    EXPECT_TRUE(d.sees_text("31/31"));
    EXPECT_TRUE(d.sees_text("LEVEL 20"));
    EXPECT_EQ(count_text(d, "LOCKED"), 0u);
    d.png(o.width < 1100 ? "top_compact" : "top_side_panel");
  }
}

// Nothing the screen draws runs past the window's right edge, in both layouts.
TEST(AchievementsScreen, TextsStayInsideTheWindow) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    Driver d = Driver::with_game(earned({"first_flight", "pax_1k", "pax_10k"}, 20'000), o);
    open_achievements(d);
    for (const ui::tk::probe::Text& t : d.probe().texts) {
      if (t.visible.is_positive()) {
        EXPECT_LE(t.visible.max.x, o.width) << t.text;
      }
    }
    d.png(o.width < 1100 ? "compact" : "side_panel");
  }
}

std::optional<ui::tk::Rect> title_rect(const Driver& d, std::string_view title) {
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (engine::text::to_upper(t.text) == engine::text::to_upper(title) && t.visible.is_positive()) return t.rect;
  return std::nullopt;
}

// In the side panel and the compact window, on a fresh airline (Coming up
// with its rows) and at the top with every medal (no Coming up): the four
// panels stand one under the other in their order without overlapping, and
// the roadmap's strip, in view, shows whole lines with its scroll bar under
// the cards.
TEST(AchievementsScreen, ThePanelsStackInTheirOrder) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    for (const bool top : {false, true}) {
      const std::string where = fmt::format("{}x{}{}", o.width, o.height, top ? " at the top" : " fresh");
      Driver d = Driver::with_game(top ? everything_earned() : earned({}, 0), o);
      open_achievements(d);
      d.frames(3);
      const ImGuiWindow* wall = area_window(d, "ach_wall");
      ASSERT_NE(area_window(d, "ach_roadmap"), nullptr) << where;
      ASSERT_NE(wall, nullptr) << where;
      // The panels in order, none over the next.
      const std::optional<ui::tk::Rect> progress = title_rect(d, "Progress");
      const std::optional<ui::tk::Rect> medals = title_rect(d, "Medal wall");
      const std::optional<ui::tk::Rect> roadmap = title_rect(d, "Level roadmap");
      ASSERT_TRUE(progress && medals && roadmap) << where;
      // (At the top, features tied to research may still be locked.)
      const std::optional<ui::tk::Rect> coming = title_rect(d, "Coming up");
      EXPECT_TRUE(coming.has_value() || top) << where;
      if (coming) {
        EXPECT_GT(coming->min.y, progress->max.y) << where;
        EXPECT_NEAR(coming->min.x, progress->min.x, 0.5f) << where;
        EXPECT_LT(coming->max.y, medals->min.y) << where;
      }
      EXPECT_NEAR(medals->min.x, progress->min.x, 0.5f) << where;
      EXPECT_NEAR(roadmap->min.x, progress->min.x, 0.5f) << where;
      EXPECT_LT(wall->Rect().Max.y, roadmap->min.y) << where;
      EXPECT_LT(medals->max.y, wall->Rect().Min.y + 0.5f) << where;

      // No two texts of the panels overlap (the level ring's "LV" sits on
      // its number's line box by design).
      const float left = progress->min.x - 40.0f, above = progress->min.y - 20.0f;
      // (The screen's texts follow its title; the map's come before.)
      std::vector<const ui::tk::probe::Text*> seen;
      bool screen = false;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        screen = screen || engine::text::to_upper(t.text) == "ACHIEVEMENTS";
        if (!screen || !t.visible.is_positive() || t.rect.min.x < left || t.rect.min.y < above || t.text.empty() ||
            t.text == "LV")
          continue;
        for (const ui::tk::probe::Text* r : seen) {
          const ui::tk::Rect both = r->visible.intersect(t.visible);
          EXPECT_FALSE(both.width() > 1.0f && both.height() > 1.0f) << where << ": " << r->text << " / " << t.text;
        }
        seen.push_back(&t);
      }
      d.png(fmt::format("{}{}", o.width < 1100 ? "compact" : "side_panel", top ? "_top" : "_fresh"));
      for (int i = 0; i < 6; ++i) d.wheel(progress->center(), -10.0f);
      d.frames(5);
      const float bottom = d.find("All", {.kind = Kind::Segment, .hidden_ok = true}).clip.max.y;
      const ImGuiWindow* road = area_window(d, "ach_roadmap");
      ASSERT_NE(road, nullptr) << where;
      // The roadmap's area, its horizontal scroll bar included, is in view
      // (where the panels need more than the body, once it is scrolled down).
      EXPECT_LE(road->Rect().Max.y, bottom + 0.5f) << where;
      EXPECT_TRUE(road->ScrollbarX) << where;
      // The bar lies under the cards, and the strip never scrolls up and
      // down: where squeezed, its cards show whole lines and count the rest.
      EXPECT_LE(road->InnerRect.Max.y, road->Rect().Max.y - road->ScrollbarSizes.y + 0.5f) << where;
      EXPECT_FALSE(road->ScrollbarY) << where;
      for (const ui::tk::probe::Text& t : d.probe().texts) {
        if (!t.visible.is_positive() || t.rect.min.y < road->Rect().Min.y || t.rect.min.y >= road->InnerRect.Max.y)
          continue;
        if (t.rect.max.x < road->Rect().Min.x || t.rect.min.x > road->Rect().Max.x) continue;
        // Every line of the strip in view is whole, "+N more" lines too.
        EXPECT_LE(t.rect.max.y, road->InnerRect.Max.y + 0.5f) << where << ": " << t.text;
      }
    }
  }
}

// The smallest window the shell allows (1100x700, the side panel) and a
// compact one as low: the panels need more than the body, which scrolls;
// scrolled to its end, the roadmap shows its whole strip with the scroll
// bar under the cards, never over them.
TEST(AchievementsScreen, WhereThePanelsCannotFitTheBodyScrollsToAWholeRoadmap) {
  for (const ui::test::Options& o : {ui::test::Options{.width = 1100, .height = 700},
                                     ui::test::Options{.width = 1099, .height = 700}}) {
    const std::string where = fmt::format("{}x{}", o.width, o.height);
    Driver d = Driver::with_game(earned({"first_flight"}, 3'000), o);
    open_achievements(d);
    const std::optional<ui::tk::Rect> progress = title_rect(d, "Progress");
    ASSERT_TRUE(progress.has_value()) << where;
    for (int i = 0; i < 6; ++i) d.wheel(progress->center(), -10.0f);
    d.frames(5);
    const float bottom = d.find("Unlocked", {.kind = Kind::Segment, .hidden_ok = true}).clip.max.y;
    const ImGuiWindow* road = area_window(d, "ach_roadmap");
    ASSERT_NE(road, nullptr) << where;
    EXPECT_LE(road->Rect().Max.y, bottom + 0.5f) << where;
    EXPECT_TRUE(road->ScrollbarX) << where;
    EXPECT_FALSE(road->ScrollbarY) << where;
    EXPECT_LE(road->ContentSize.y, road->InnerRect.GetHeight() + 0.5f) << where;
    d.png(o.width < 1100 ? "compact_scrolled" : "side_panel_scrolled");
  }
}

// Coming up lists the five soonest features, every one of them, with no
// count in its band; the roadmap's cards start their lines 70 below the
// strip's top (22 under the threshold caption's middle, plus half a line).
TEST(AchievementsScreen, ComingUpListsFiveAndTheCardsTheirLines) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(earned({"first_flight"}, 3'000), o);
    open_achievements(d);
    const auto upcoming = d.game().upcoming_unlocks(5);
    ASSERT_EQ(upcoming.size(), 5u);
    for (const auto& [feature, text] : upcoming) {
      EXPECT_EQ(count_text(d, engine::text::to_upper(engine::unlocks::feature_label(feature))), 1u)
          << engine::unlocks::feature_label(feature);
      EXPECT_TRUE(d.sees_text(text)) << text;
    }
    for (const ui::tk::probe::Text& t : d.probe().texts)
      EXPECT_FALSE(t.visible.is_positive() && t.text.ends_with(" MORE")) << t.text;

    // The roadmap under the wall.
    const std::optional<ui::tk::Rect> gauge = text_rect(d, "1/31");
    ASSERT_TRUE(gauge.has_value());
    for (int i = 0; i < 6; ++i) d.wheel(gauge->center(), -10.0f);
    d.frames(5);
    const std::vector<std::string_view> level2 = d.game().unlocked_types_at(2);
    ASSERT_FALSE(level2.empty());
    const std::optional<ui::tk::Rect> caption = text_rect(d, "500 XP");
    const std::optional<ui::tk::Rect> first = text_rect(d, level2.front());
    ASSERT_TRUE(caption && first);
    EXPECT_NEAR(first->center().y - caption->center().y, 70.0f + 5.5f - 48.0f, 0.75f);
  }
}

// The visible texts of the last frame inside a rectangle, whole or cut.
std::vector<const ui::tk::probe::Text*> texts_in(const Driver& d, const ui::tk::Rect& r) {
  std::vector<const ui::tk::probe::Text*> out;
  for (const ui::tk::probe::Text& t : d.probe().texts)
    if (t.visible.is_positive() && r.contains(t.rect.center())) out.push_back(&t);
  return out;
}

bool whole(const ui::tk::probe::Text& t) {
  return t.visible.min.x <= t.rect.min.x + 0.5f && t.visible.max.x >= t.rect.max.x - 0.5f &&
         t.visible.min.y <= t.rect.min.y + 0.5f && t.visible.max.y >= t.rect.max.y - 0.5f;
}

bool is_medal_title(std::string_view text) {
  return std::any_of(ACHIEVEMENTS.begin(), ACHIEVEMENTS.end(), [&](const auto& a) { return a.title == text; });
}

// On a fresh airline and on the demo, in the side panel and the compact
// window, under every filter: the wall shows at least one whole row of
// medals, each title with its second line ("LOCKED" or the date earned)
// and its third whole in the wall's box. (Its box was once 62 high for
// 168-high tiles: medals cut across the middle and no text.)
TEST(AchievementsScreen, TheWallShowsAWholeRowOfMedalsWithTheirTexts) {
  const std::pair<const char*, GameState> airlines[] = {{"fresh", earned({}, 0)}, {"demo", demo()}};
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    for (const auto& [name, game] : airlines) {
      for (const ach::Filter filter : {ach::Filter::All, ach::Filter::Unlocked, ach::Filter::Locked}) {
        const std::string where = fmt::format("{}x{} {} filter {}", o.width, o.height, name, int(filter));
        Driver d = Driver::with_game(game, o);
        d.ui().achievements.filter = filter;
        open_achievements(d);
        d.frames(3);
        const ImGuiWindow* wall = area_window(d, "ach_wall");
        ASSERT_NE(wall, nullptr) << where;
        const ui::tk::Rect box = ui::tk::Rect::from_xyxy(wall->InnerRect.Min.x, wall->InnerRect.Min.y,
                                                         wall->InnerRect.Max.x, wall->InnerRect.Max.y);
        const std::size_t listed = ach::filtered_medals(filter, d.game()).size();
        const std::size_t row = std::min(listed, ach::medal_columns(box.width()));
        // The first row's tiles: titles whole in the box, each over its two lines.
        std::size_t titles = 0;
        for (const ui::tk::probe::Text* t : texts_in(d, box)) {
          if (!is_medal_title(t->text) || t->rect.min.y > box.min.y + ach::MEDAL_TILE_HEIGHT) continue;
          EXPECT_TRUE(whole(*t)) << where << ": " << t->text;
          std::size_t below = 0;
          for (const ui::tk::probe::Text* u : texts_in(d, box)) {
            const bool under = std::abs(u->rect.center().x - t->rect.center().x) < 1.0f &&
                               u->rect.min.y > t->rect.max.y && u->rect.min.y < t->rect.max.y + 40.0f;
            if (!under) continue;
            EXPECT_TRUE(whole(*u)) << where << ": " << u->text << " under " << t->text;
            ++below;
          }
          EXPECT_GE(below, 2u) << where << ": " << t->text;
          ++titles;
        }
        EXPECT_GE(titles, row) << where;
        if (filter == ach::Filter::All) {
          EXPECT_GE(count_text(d, "LOCKED"), 1u) << where;
        }
        d.png(fmt::format("{}_{}_{}", o.width < 1100 ? "compact" : "side_panel", name, int(filter)));
      }
    }
  }
}

// Opens the screen of an airline with no medal and scrolls its body to the
// foot, where the roadmap's strip has opened on the airline's own level;
// returns the "0/31" gauge's place, none when it was not drawn.
std::optional<ui::tk::Rect> open_at_roadmap(Driver& d) {
  open_achievements(d);
  const std::optional<ui::tk::Rect> gauge = text_rect(d, "0/31");
  if (!gauge) return std::nullopt;
  for (int i = 0; i < 6; ++i) d.wheel(gauge->center(), -10.0f);
  d.frames(5);
  return gauge;
}

// Every level that opens no aircraft and no feature reads "Prestige" on its
// card, under its threshold, in both window sizes; a level that opens
// something does not.
TEST(AchievementsScreen, ALevelThatOpensNothingReadsPrestige) {
  const GameState base = earned({}, 0);
  std::vector<uint32_t> nothing;
  for (uint32_t level = 1; level <= ach::LEVELS; ++level)
    if (base.unlocked_types_at(level).empty() && base.unlocked_feature_labels(level).empty()) nothing.push_back(level);
  ASSERT_FALSE(nothing.empty());
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    for (const uint32_t level : {2u, nothing.front(), nothing[nothing.size() / 2], nothing.back()}) {
      const std::string where = fmt::format("{}x{} level {}", o.width, o.height, level);
      Driver d = Driver::with_game(earned({}, engine::progression::level_threshold(level)), o);
      const std::optional<ui::tk::Rect> gauge = open_at_roadmap(d);
      ASSERT_TRUE(gauge.has_value()) << where;
      const std::string threshold =
          fmt::format("{} XP", engine::fmt_int(int64_t(engine::progression::level_threshold(level))));
      std::optional<ui::tk::Rect> caption;
      for (const ui::tk::probe::Text& t : d.probe().texts)
        if (t.text == threshold && t.visible.is_positive() && t.rect.min.x > gauge->min.x - 40.0f) caption = t.rect;
      ASSERT_TRUE(caption.has_value()) << where;
      // The card's column: 150 wide around the threshold's centre.
      const ui::tk::Rect card = ui::tk::Rect::from_xyxy(caption->center().x - 75.0f, caption->max.y,
                                                        caption->center().x + 75.0f, caption->max.y + 160.0f);
      std::size_t prestige = 0;
      for (const ui::tk::probe::Text* t : texts_in(d, card)) {
        if (t->text != "Prestige") continue;
        EXPECT_TRUE(whole(*t)) << where;
        EXPECT_LE(t->rect.max.x, card.max.x) << where;
        ++prestige;
      }
      const bool opens_nothing = std::find(nothing.begin(), nothing.end(), level) != nothing.end();
      EXPECT_EQ(prestige, opens_nothing ? 1u : 0u) << where;
      if (level == nothing.back()) d.png(o.width < 1100 ? "compact" : "side_panel");
    }
  }
}

// The roadmap's cards keep every line whole at both sizes: each level's
// aircraft, its features and their counts, none folded into a shorter card.
TEST(AchievementsScreen, TheRoadmapCardsKeepEveryLine) {
  for (const ui::test::Options& o : {ui::test::Options{}, COMPACT}) {
    for (const uint32_t level : {1u, 2u, 3u, 5u}) {
      const std::string where = fmt::format("{}x{} level {}", o.width, o.height, level);
      Driver d = Driver::with_game(earned({}, engine::progression::level_threshold(level)), o);
      ASSERT_TRUE(open_at_roadmap(d).has_value()) << where;
      const ImGuiWindow* road = area_window(d, "ach_roadmap");
      ASSERT_NE(road, nullptr) << where;
      const ui::tk::Rect strip = ui::tk::Rect::from_xyxy(road->InnerRect.Min.x, road->InnerRect.Min.y,
                                                         road->InnerRect.Max.x, road->InnerRect.Max.y);
      for (const ach::RoadmapLine& line : ach::roadmap_lines(d.game(), level)) {
        bool seen = false;
        for (const ui::tk::probe::Text* t : texts_in(d, strip)) {
          if (t->text != line.text) continue;
          // The level's own card is the one whose lines start at its node.
          seen = seen || whole(*t);
        }
        EXPECT_TRUE(seen) << where << ": " << line.text;
      }
    }
  }
}

TEST(AchievementsScreen, TheLaunchTabRequestIsDropped) {
  Driver d = Driver::with_game(earned({}));
  d.ui().tab_request = "market";
  open_achievements(d);
  EXPECT_FALSE(d.ui().tab_request.has_value());
}

}  // namespace
