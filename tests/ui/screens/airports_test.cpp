// The airports screen's view functions as tables: the directory's filters and
// order, the continent ring, the size badge, the stands, the weekday bars, the
// base offer's reason, the slot buttons, the facility cards and the frame's
// one purchase with its toast text.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../engine/game_fixture.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/holdings.hpp"
#include "engine/progression.hpp"
#include "engine/queries.hpp"
#include "engine/research.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/airports.hpp"

namespace {

namespace ap = ui::airports;
using ap::AirportAction;
using ap::DirectoryRow;
using ap::Scope;
using ap::StandKind;
using engine::state::AirportHolding;
using engine::state::GameState;
using game_fixture::row;

// The index goes into the table unchecked, so callers must pass one that row() or a DirectoryRow
// gave them.
const data::airports::AirportInfo& info(uint64_t airport) { return data::airports::AIRPORTS[airport]; }

// Turning rows into codes lets a test compare a whole list and its order in one expectation, and a
// failure then prints readable codes.
std::vector<std::string> codes(const std::vector<DirectoryRow>& rows) {
  std::vector<std::string> out;
  for (const DirectoryRow& r : rows) out.emplace_back(info(r.airport).iata);
  return out;
}

// The order the directory promises: bases, then larger size, then IATA bytes.
bool in_directory_order(const DirectoryRow& a, const DirectoryRow& b) {
  // Each key decides only when the two rows differ in it. Two equal rows give false both ways
  // round, which keeps this a strict ordering.
  if (a.is_base != b.is_base) return a.is_base;
  if (info(a.airport).size != info(b.airport).size) return info(a.airport).size > info(b.airport).size;
  return info(a.airport).iata < info(b.airport).iata;
}

// Tests push this holding straight into the game's list, so no cash is spent and no base limit is
// checked. That is how they reach states with several bases cheaply.
AirportHolding base_at(uint64_t airport) {
  AirportHolding h;
  h.airport = airport;
  h.is_base = true;
  h.gates_owned = 1;
  h.slots = 10;
  return h;
}

}  // namespace

// ---- the directory ----

TEST(AirportsDirectory, MyNetworkListsTheServedAirportsWithTheBaseFirst) {
  const GameState g = game_fixture::jnb_game();
  const std::vector<uint64_t> served = g.served_airports(), bases = g.bases();
  // No continent and an empty search switch both of those filters off, so the scope alone decides
  // what is listed.
  const auto rows = ap::directory_rows(served, bases, Scope::MyNetwork, std::nullopt, "");
  EXPECT_EQ(codes(rows), (std::vector<std::string>{"JNB", "CPT", "DUR"}));
  EXPECT_TRUE(rows[0].is_base);
  EXPECT_TRUE(rows[0].is_served);
  EXPECT_FALSE(rows[1].is_base);
  EXPECT_TRUE(rows[1].is_served);
  EXPECT_EQ(ap::count_line(rows.size()), "3 airports");
}

TEST(AirportsDirectory, AllAirportsListsEveryRowOnceInTheDirectoryOrder) {
  GameState g = game_fixture::jnb_game();
  // A second, smaller base sorts before every airport that is no base.
  g.holdings.push_back(base_at(row("GRJ")));
  // These lists must be read after the second base is pushed, or GRJ would be missing from the
  // bases handed to the directory.
  const std::vector<uint64_t> served = g.served_airports(), bases = g.bases();
  const auto rows = ap::directory_rows(served, bases, Scope::All, std::nullopt, "");
  ASSERT_EQ(rows.size(), data::airports::AIRPORT_COUNT);
  EXPECT_EQ(codes(rows)[0], "JNB");
  EXPECT_EQ(codes(rows)[1], "GRJ");
  // The comparison runs backwards on purpose: it asks that no row belongs before its predecessor.
  // Rows that tie would pass here; a repeated airport is caught by the duplicate check that
  // follows.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_FALSE(in_directory_order(rows[i], rows[i - 1])) << codes(rows)[i - 1] << " before " << codes(rows)[i];
  // Once sorted, a duplicate would sit next to its twin, and adjacent_find returns the end only if
  // there is none. Together with the row count this shows that no airport is left out or listed
  // twice.
  std::vector<uint64_t> seen;
  for (const DirectoryRow& r : rows) seen.push_back(r.airport);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  for (const DirectoryRow& r : rows) {
    // The binary search relies on served_airports() returning its indexes in ascending order.
    EXPECT_EQ(r.is_served, std::binary_search(served.begin(), served.end(), r.airport));
    EXPECT_EQ(r.is_base, r.airport == row("JNB") || r.airport == row("GRJ"));
  }
}

TEST(AirportsDirectory, SearchMatchesCodeCityNameAndCountryButNeverTheIcao) {
  const std::vector<uint64_t> none;
  // With no served airports and no bases, found rows are ordered by size and then code. That is
  // why JNB, size 5, comes before HLA, size 2, in the Johannesburg search.
  auto find = [&](std::string_view search) {
    return codes(ap::directory_rows(none, none, Scope::All, std::nullopt, search));
  };
  // Blanks around a code in capitals.
  EXPECT_EQ(find("  JNB \t"), (std::vector<std::string>{"JNB"}));
  // A city in any letter case.
  EXPECT_EQ(find("JOHANNESBURG"), (std::vector<std::string>{"JNB", "HLA"}));
  // A country word: every South African airport, and only airports that contain it somewhere.
  const auto south = ap::directory_rows(none, none, Scope::All, std::nullopt, "south");
  // The word may match airports outside South Africa as well, so the total is not fixed. Only the
  // South African ones are counted, while each row must still pass the single-airport matcher,
  // which ties the list and matches_query together.
  std::size_t in_south_africa = 0;
  for (const DirectoryRow& r : south) {
    if (info(r.airport).country == "South Africa") ++in_south_africa;
    EXPECT_TRUE(ap::matches_query(r.airport, "south"));
  }
  EXPECT_EQ(in_south_africa, 12u);
  // A name, not a city.
  EXPECT_EQ(find("tambo"), (std::vector<std::string>{"JNB"}));
  // ICAO codes are not searched.
  EXPECT_TRUE(find("FAOR").empty());
  // Non-ASCII letters are lower-cased too.
  const auto accented = find("FÉLIX");
  EXPECT_EQ(accented, (std::vector<std::string>{"ABJ"}));
  // A text of blanks is no search.
  EXPECT_EQ(find("   ").size(), data::airports::AIRPORT_COUNT);
}

TEST(AirportsDirectory, ContinentAndScopeNarrowTogether) {
  const GameState g = game_fixture::jnb_game();
  const std::vector<uint64_t> served = g.served_airports(), bases = g.bases();
  // Europe (1): no served airport of this airline there.
  EXPECT_TRUE(ap::directory_rows(served, bases, Scope::MyNetwork, uint8_t{1}, "").empty());
  // Only a count of one takes the singular; zero reads as a plural, like the three airports of the
  // network.
  EXPECT_EQ(ap::count_line(0), "0 airports");
  EXPECT_EQ(ap::count_line(1), "1 airport");
  // Africa (0) keeps the three.
  EXPECT_EQ(ap::directory_rows(served, bases, Scope::MyNetwork, uint8_t{0}, "").size(), 3u);
  // Every continent's airports are listed under "All airports" and only there.
  std::size_t total = 0;
  // Continents run from 0 to 6. The seven lists hold only their own airports, so a sum equal to
  // the table size means that no airport carries an index outside that range.
  for (uint8_t c = 0; c < 7; ++c) {
    const auto rows = ap::directory_rows(served, bases, Scope::All, c, "");
    for (const DirectoryRow& r : rows) EXPECT_EQ(info(r.airport).continent, c);
    total += rows.size();
  }
  EXPECT_EQ(total, data::airports::AIRPORT_COUNT);
  // A stray continent index lists every continent, as the carousel's caption says.
  EXPECT_EQ(ap::directory_rows(served, bases, Scope::All, uint8_t{7}, "").size(), data::airports::AIRPORT_COUNT);
}

// ---- the continent ring ----

TEST(AirportsContinents, StepsRunThroughARingOfEight) {
  // An empty optional stands for the "All" position, the eighth place on the ring next to the
  // seven continents.
  struct Case {
    std::optional<uint8_t> from;
    int32_t step;
    std::optional<uint8_t> want;
  };
  const Case cases[] = {
      {std::nullopt, +1, 0},           {std::nullopt, -1, 6},        // "All" to Africa, back to Oceania
      {6, +1, std::nullopt},           {0, -1, std::nullopt},        // and back to "All"
      {3, +1, 4},                      {3, -1, 2},
      {3, 0, 3},                       {std::nullopt, 0, std::nullopt},
      {uint8_t{200}, +1, 0},                                         // a stray index reads as "All"
  };
  // A failure message prints -1 for "All", and the cast to int keeps a uint8_t index from being
  // printed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(ap::continent_step(c.from, c.step), c.want)
        << (c.from ? int(*c.from) : -1) << " step " << c.step;
  // Eight steps either way come home.
  for (int32_t dir : {-1, +1}) {
    // Going up from 2 the walk is 3, 4, 5, 6, All, 0, 1, 2. A ring that skipped "All" or stopped
    // at an end would not be back at 2 after eight steps.
    std::optional<uint8_t> at = 2;
    for (int i = 0; i < 8; ++i) at = ap::continent_step(at, dir);
    EXPECT_EQ(at, uint8_t{2});
  }
}

// Index 7 is the first one past the continents and takes the caption of "All", in step with the
// directory, which lists every airport for it.
TEST(AirportsContinents, CaptionsNameTheContinentOrAll) {
  EXPECT_EQ(ap::continent_caption(std::nullopt), "All continents");
  EXPECT_EQ(ap::continent_caption(uint8_t{0}), "Africa");
  EXPECT_EQ(ap::continent_caption(uint8_t{2}), "Middle East");
  EXPECT_EQ(ap::continent_caption(uint8_t{6}), "Oceania");
  EXPECT_EQ(ap::continent_caption(uint8_t{7}), "All continents");
}

// ---- the size badge ----

TEST(AirportsCards, SizeBadgeLightsOneBarPerSizeClass) {
  // The sizes go past both ends of the scale: 0 lights nothing, and 9 lights the same five bars as
  // 5.
  for (uint8_t size : {0, 1, 2, 3, 4, 5, 9}) {
    const auto bars = ap::badge_bars(100.0f, 50.0f, size);
    std::size_t lit = 0;
    // A lit bar needs a lit left neighbour, so the lit bars form one run from the left. With the
    // count checked as well, size 3 can only mean that bars 0, 1 and 2 are lit.
    for (std::size_t k = 0; k < bars.size(); ++k) {
      if (bars[k].lit) ++lit;
      if (k > 0) {
        EXPECT_TRUE(!bars[k].lit || bars[k - 1].lit) << "lit from the left";
      }
    }
    EXPECT_EQ(lit, std::min<std::size_t>(size, 5)) << int(size);
  }
  // The bars lean right, end at the right x and stay 10 high.
  const auto bars = ap::badge_bars(100.0f, 50.0f, 3);
  // Corners 0 and 1 are the top edge, 2 and 3 the bottom edge, with 3 at the left. The feet of the
  // five bars span 58 to 100, which is 42 wide, and the lean may carry a top corner up to 2.5 past
  // the right end.
  EXPECT_FLOAT_EQ(bars[0].corners[3].x, 58.0f);
  EXPECT_FLOAT_EQ(bars[4].corners[2].x, 100.0f);
  for (const ap::BadgeBar& b : bars) {
    EXPECT_GT(b.corners[0].x, b.corners[3].x);  // the top sits right of the bottom
    EXPECT_FLOAT_EQ(b.corners[3].y - b.corners[0].y, 10.0f);
    EXPECT_LE(b.corners[1].x, 102.5f);
  }
}

// ---- the hero ----

TEST(AirportsHero, ChipsByWhatTheAirlineHasThere) {
  using ui::theme::ACCENT_BLUE;
  using ui::theme::ACCENT_ORANGE;
  using ui::theme::GOLD;
  using ui::theme::NEGATIVE_RED;
  using ui::theme::POSITIVE_GREEN;
  const GameState g = game_fixture::jnb_game();
  const uint64_t lhr = row("LHR");
  // The last case expects a chip with the level that opens the airport, so it only makes sense
  // while LHR is closed to this airline.
  ASSERT_FALSE(g.airport_open(lhr));
  struct Case {
    const char* iata;
    bool is_base;
    // Chips are compared in order, with their text, their colour and whether they pulse.
    std::vector<ap::ChipSpec> want;
  };
  // The size chip comes first in each case. After it comes at most one more: base wins over
  // served, an open airport without routes gets none, and a closed one shows its level in red.
  const Case cases[] = {
      // A base that routes also serve: the size and the pulsing base chip only.
      {"JNB", true, {{"Mega Hub", ACCENT_ORANGE, false}, {"Your base", ACCENT_ORANGE, true}}},
      {"CPT", false, {{"International Hub", GOLD, false}, {"Served", POSITIVE_GREEN, false}}},
      {"HLA", false, {{"Domestic Airport", ui::theme::airport_size_colour(2), false}}},
      {"GRJ", false, {{"Regional Airport", POSITIVE_GREEN, false}}},
      {"LHR", false, {{"Mega Hub", ACCENT_ORANGE, false},
                      {fmt::format("Level {}", g.airport_lock_level(lhr).value()), NEGATIVE_RED, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ap::hero_chips(g, row(c.iata), c.is_base), c.want) << c.iata;
  EXPECT_EQ(ui::theme::airport_size_colour(3), ACCENT_BLUE);
  EXPECT_EQ(ui::theme::airport_size_colour(2), ui::tk::Color32::from_rgb(60, 173, 180));
  // Sizes outside 1 to 5 fall back to the green that size 1 has.
  for (uint8_t odd : {0, 6, 255}) EXPECT_EQ(ui::theme::airport_size_colour(odd), POSITIVE_GREEN) << int(odd);
  // Being a base overrides the size colour: the same size 1 is orange with a base and green
  // without.
  EXPECT_EQ(ap::airport_accent(1, true), ACCENT_ORANGE);
  EXPECT_EQ(ap::airport_accent(1, false), POSITIVE_GREEN);
}

TEST(AirportsHero, FeesAndFactsBySizeClass) {
  struct Case {
    uint8_t size;
    const char* label;
    const char* pax;
    const char* handling;
  };
  // Size 0 lies outside the scale, and the functions answer it differently: the name falls back to
  // the largest class, while both fees become zero.
  for (const Case c : {Case{5, "Mega Hub", "R 72", "R 5,200"}, Case{4, "International Hub", "R 58", "R 3,800"},
                       Case{3, "Major Airport", "R 45", "R 2,600"}, Case{2, "Domestic Airport", "R 32", "R 1,600"},
                       Case{1, "Regional Airport", "R 22", "R 900"}, Case{0, "Mega Hub", "R 0", "R 0"}}) {
    EXPECT_EQ(engine::queries::airport_size_name(c.size), c.label);
    EXPECT_EQ(ap::pax_fee_text(c.size), c.pax);
    EXPECT_EQ(ap::handling_fee_text(c.size), c.handling);
  }
  // The figure is in millions a year and is cut to one decimal place, so 21.04 reads 21.0.
  EXPECT_EQ(ap::market_text(21.04), "21.0 M/yr");
  EXPECT_EQ(ap::fact_line(row("JNB")), "Johannesburg, South Africa · FAOR · Africa · 4,420 m runway");
}

// ---- gate stands ----

TEST(AirportsStands, CapAtFortyCutsFreeStandsFirst) {
  // Two owned, one leased and 47 free make 50 stands, ten over the cap. All ten come off the free
  // ones, leaving 37. A width of 300 holds ten stands of 30 each, so forty fill four rows.
  const ap::StandLayout l = ap::stand_layout(2, 1, 47, {0, 0}, 300.0f);
  ASSERT_EQ(l.stands.size(), ap::MAX_STANDS);
  const auto count = [&](StandKind k) {
    return std::count_if(l.stands.begin(), l.stands.end(), [&](const ap::Stand& s) { return s.kind == k; });
  };
  EXPECT_EQ(count(StandKind::Owned), 2);
  EXPECT_EQ(count(StandKind::Leased), 1);
  EXPECT_EQ(count(StandKind::Free), 37);
  // Stands are laid out owned first, then leased, then free, so indexes 0 and 1 are owned and
  // index 2 is the leased one.
  EXPECT_EQ(l.stands[0].kind, StandKind::Owned);
  EXPECT_EQ(l.stands[2].kind, StandKind::Leased);
  EXPECT_EQ(l.per_row, 10u);
  EXPECT_EQ(l.rows, 4u);
  // More owned than the cap: all forty green.
  const ap::StandLayout full = ap::stand_layout(60, 5, 5, {0, 0}, 300.0f);
  EXPECT_EQ(full.stands.size(), ap::MAX_STANDS);
  EXPECT_EQ(full.stands.back().kind, StandKind::Owned);
  // Counts near the top of the range do not wrap around.
  const uint32_t big = std::numeric_limits<uint32_t>::max();
  EXPECT_EQ(ap::stand_layout(big, big, big, {0, 0}, 300.0f).stands.size(), ap::MAX_STANDS);
}

TEST(AirportsStands, RowsFollowTheWidthWithAtLeastOneStandEach) {
  struct Case {
    float width;
    uint32_t per_row;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A row takes as many whole 30-wide stands as fit, so 299 gives 9. The result is held between 1
  // and the cap: zero, negative and NaN widths give 1, and an infinite width gives the cap.
  for (const Case c : {Case{300.0f, 10}, Case{299.0f, 9}, Case{30.0f, 1}, Case{29.0f, 1}, Case{0.0f, 1},
                       Case{-50.0f, 1}, Case{nan, 1}, Case{inf, ap::MAX_STANDS}}) {
    const ap::StandLayout l = ap::stand_layout(3, 0, 7, {10, 20}, c.width);
    EXPECT_EQ(l.per_row, c.per_row) << c.width;
    // Ten stands are divided by the row length and rounded up. With 9 a row this is (10 + 8) / 9 =
    // 2 rows, and at 38 a row the layout is 76 high.
    EXPECT_EQ(l.rows, (10 + c.per_row - 1) / c.per_row) << c.width;
    EXPECT_FLOAT_EQ(l.height, float(l.rows) * 38.0f);
    for (std::size_t i = 0; i < l.stands.size(); ++i) {
      const ui::tk::Rect& r = l.stands[i].rect;
      EXPECT_GE(r.min.x, 10.0f);
      EXPECT_GE(r.min.y, 20.0f);
      EXPECT_LE(r.max.y, 20.0f + l.height);
      // Below 30 a row still keeps one stand, which may then reach past the width, so the right
      // edge is only checked from 30 up.
      if (c.width >= 30.0f && std::isfinite(c.width)) {
        EXPECT_LE(r.max.x, 10.0f + c.width) << c.width;
      }
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(l.stands[j].rect.intersects(r)) << i << " and " << j;
    }
  }
  // No gates at all: one empty row.
  const ap::StandLayout none = ap::stand_layout(0, 0, 0, {0, 0}, 200.0f);
  EXPECT_TRUE(none.stands.empty());
  // Rounding up alone would give (0 + 6 - 1) / 6 = 0 rows at this width, so the minimum of one row
  // is a rule of its own.
  EXPECT_EQ(none.rows, 1u);
}

// ---- weekday bars ----

TEST(AirportsSlotBars, ColoursTurnGoldAtEightyPercentAndRedAboveTheSlotsHeld) {
  struct Case {
    uint32_t usage, held;
    ui::tk::Color32 want;
  };
  using ui::theme::GOLD;
  using ui::theme::NEGATIVE_RED;
  using ui::theme::POSITIVE_GREEN;
  const uint32_t top = std::numeric_limits<uint32_t>::max();
  // Gold starts at exactly 80 percent, as 8 of 10 and 4 of 5 show, while 3 of 4 stays green. Red
  // needs more than the slots held, so 10 of 10 is still gold, and any use with none held is red.
  // The two cases at the top of the range guard against a percentage worked out in 32 bits, where
  // the product would wrap.
  for (const Case c : {Case{8, 10, GOLD}, Case{7, 10, POSITIVE_GREEN}, Case{11, 10, NEGATIVE_RED},
                       Case{10, 10, GOLD}, Case{1, 0, NEGATIVE_RED}, Case{3, 4, POSITIVE_GREEN},
                       Case{4, 5, GOLD}, Case{top, top, GOLD}, Case{top - 1, top, GOLD}})
    EXPECT_EQ(ap::slot_bar_colour(c.usage, c.held), c.want) << c.usage << "/" << c.held;
}

TEST(AirportsSlotBars, TheHeldLineAndBarsShareOneScale) {
  // With no use and no slots the scale itself is zero, so this case also covers the division that
  // must not happen.
  const std::array<uint32_t, 7> quiet{};
  EXPECT_FLOAT_EQ(ap::held_line_y(quiet, 0, 58.0f, 58.0f), 58.0f) << "no slots: on the baseline";
  EXPECT_FLOAT_EQ(ap::held_line_y(quiet, 10, 58.0f, 58.0f), 0.0f) << "slots only: at the top";
  const std::array<uint32_t, 7> busy = {20, 10, 5, 0, 0, 0, 1};
  // The scale is the larger of the busiest day and the slots held, here 20. Ten held slots are
  // half of it, which puts the line at 58 - 29 = 29.
  EXPECT_FLOAT_EQ(ap::held_line_y(busy, 10, 58.0f, 58.0f), 29.0f);
  // The same scale of 20 applies to the bars: 20 fills the height, 10 reaches half of it and so
  // meets the held line exactly.
  const auto f = ap::bar_fractions(busy, 10);
  EXPECT_FLOAT_EQ(f[0], 1.0f);
  EXPECT_FLOAT_EQ(f[1], 0.5f);
  EXPECT_FLOAT_EQ(f[3], 0.0f);
  EXPECT_EQ(ap::weekday_label(0, 20), "Mon 20");
  EXPECT_EQ(ap::weekday_label(6, 1234), "Sun 1234");
}

// ---- the base offer ----

TEST(AirportsBaseOffer, ReasonsComeInTheirOrder) {
  GameState g = game_fixture::jnb_game();
  const uint64_t cpt = row("CPT"), lhr = row("LHR");
  // JNB already uses up the one base allowed at this level, which the first expectation depends
  // on.
  ASSERT_EQ(g.max_bases(), 1u);

  // Level 1, one base, cash enough, an open airport: the base limit names level 3.
  ap::BaseOffer o = ap::base_offer(g, cpt);
  EXPECT_FALSE(o.enabled);
  EXPECT_EQ(o.reason, "Base limit reached. Level 3 allows another base.");

  // A foreign airport that is still closed gives the opening rule's message,
  // even with too little cash.
  g.cash = 0;
  // Three obstacles hold at once: LHR is closed, the base limit is reached and there is no cash.
  // The opening rule is reported ahead of the other two.
  o = ap::base_offer(g, lhr);
  EXPECT_FALSE(o.enabled);
  EXPECT_EQ(o.reason, g.airport_open(lhr).error());

  // Room for a base but too little cash.
  g.airline.xp = engine::progression::level_threshold(3);
  o = ap::base_offer(g, cpt);
  EXPECT_EQ(o.reason, "Not enough cash");
  // Cash equal to the base cost is enough, and one unit less, tested below, is not.
  g.cash = engine::network::airport_figures(cpt).base_cost;
  o = ap::base_offer(g, cpt);
  EXPECT_TRUE(o.enabled);
  EXPECT_TRUE(o.reason.empty());
  g.cash -= 1;
  EXPECT_FALSE(ap::base_offer(g, cpt).enabled);
}

TEST(AirportsBaseOffer, TheLastBaseTheLevelsAllowNamesNoFurtherLevel) {
  GameState g = game_fixture::jnb_game();
  g.cash = 1'000'000'000;
  // The first five join JNB to make six bases, and the last is kept for the seventh. GRJ is left
  // out because it is the airport the offer is asked about.
  const char* const others[] = {"CPT", "DUR", "HLA", "PLZ", "ELS", "BFN"};
  // Level 15: six bases allowed and held; level 18 allows a seventh.
  g.airline.xp = engine::progression::level_threshold(15);
  for (int i = 0; i < 5; ++i) g.holdings.push_back(base_at(row(others[i])));
  // Held and allowed bases must match exactly here; with room for one more, the offer would not
  // speak of the limit at all.
  ASSERT_EQ(g.bases().size(), 6u);
  ASSERT_EQ(g.max_bases(), 6u);
  EXPECT_EQ(ap::base_offer(g, row("GRJ")).reason, "Base limit reached. Level 18 allows another base.");
  // From level 18 on, all seven bases: no level allows an eighth.
  g.airline.xp = engine::progression::level_threshold(20);
  g.holdings.push_back(base_at(row(others[5])));
  ASSERT_EQ(g.max_bases(), 7u);
  // A next level above the top one is how the game says that no further base can be earned, and
  // the reason then drops its second sentence.
  ASSERT_GT(g.next_base_level(), engine::progression::MAX_LEVEL);
  EXPECT_EQ(ap::base_offer(g, row("GRJ")).reason, "Base limit reached.");
}

// ---- slot buttons ----

TEST(AirportsSlotButtons, EnabledByFreeSlotsAndCashLockedWhileTheFeatureIs) {
  GameState g = game_fixture::jnb_game();
  const uint64_t dur = row("DUR");
  const int64_t price = engine::network::airport_figures(dur).slot_price;
  g.airline.xp = engine::progression::level_threshold(engine::progression::MAX_LEVEL);
  ASSERT_TRUE(g.is_unlocked(engine::design::Feature::BuySlots));
  // Leave exactly three free slots.
  AirportHolding& h = g.holding_mut_or_insert(dur);
  // The holding's own slots count against what is available, so they are cleared before the
  // reading. If 20 are then free, holding 17 leaves 3. Without the reset, the slots already held
  // would be left out of the sum and the free count would come out too high.
  h.slots = 0;
  h.slots = g.available_slots(dur) - 3;
  ASSERT_EQ(g.available_slots(dur), 3u);
  // Three free slots are enough for the single purchase but not for the one of five. The larger
  // button is disabled yet still shows its price.
  auto b = ap::slot_buttons_view(g, dur);
  EXPECT_EQ(b[0].label, "Slots x1");
  EXPECT_EQ(b[1].label, "Slots x5");
  EXPECT_TRUE(b[0].enabled);
  EXPECT_FALSE(b[1].enabled);
  EXPECT_EQ(b[0].hover, engine::fmt_money_full(price));
  EXPECT_EQ(b[1].hover, engine::fmt_money_full(5 * price));
  EXPECT_FALSE(b[0].lock);
  // Cash for one slot exactly, one unit short of it.
  g.cash = price;
  EXPECT_TRUE(ap::slot_buttons_view(g, dur)[0].enabled);
  g.cash = price - 1;
  EXPECT_FALSE(ap::slot_buttons_view(g, dur)[0].enabled);

  // Locked: the reason on both, no price.
  g.cash = 1'000'000'000;
  // Cash was made ample again just before, so the lock can come only from the level.
  g.airline.xp = 0;
  ASSERT_FALSE(g.is_unlocked(engine::design::Feature::BuySlots));
  b = ap::slot_buttons_view(g, dur);
  for (const ap::SlotButton& s : b) {
    EXPECT_EQ(s.lock, g.require(engine::design::Feature::BuySlots).error());
    EXPECT_TRUE(s.hover.empty());
  }
}

// ---- facilities ----

TEST(AirportsFacilities, CostTextsOfANewBaseOfSizeTwo) {
  GameState g = game_fixture::jnb_game();
  const uint64_t hla = row("HLA");
  ASSERT_EQ(info(hla).size, 2);
  g.holdings.push_back(base_at(hla));
  struct Case {
    uint8_t facility;
    int64_t cost;
  };
  // The cost grows with the size over 3 and the next level. For facility 2 that is 5,000,000 x 2/3
  // x 1, rounded to 3,333,333; facility 1 shows that rounding goes to the nearest unit, up to
  // 2,666,667.
  for (const Case c : {Case{0, 1'333'333}, Case{1, 2'666'667}, Case{2, 3'333'333}, Case{3, 2'000'000}}) {
    const ap::FacilityView v = ap::facility_view(g, hla, c.facility, 0);
    EXPECT_FALSE(v.at_max);
    EXPECT_EQ(v.cost, c.cost) << int(c.facility);
    EXPECT_EQ(v.cost_text, engine::fmt_money(c.cost));
    EXPECT_EQ(v.hover, fmt::format("Level 1 costs {}", engine::fmt_money_full(c.cost)));
    EXPECT_EQ(v.to_level, "to level 1");
    EXPECT_TRUE(v.affordable);
  }
  // The loop builds its expected text with the same formatter, so a change in the money format
  // would pass there. This literal pins the format itself.
  EXPECT_EQ(ap::facility_view(g, hla, 0, 0).hover, "Level 1 costs R 1,333,333");
}

TEST(AirportsFacilities, CashEqualToTheCostIsEnoughAndLevelThreeIsTheTop) {
  GameState g = game_fixture::jnb_game();
  const uint64_t jnb = row("JNB");
  // This is a reference into the game, so setting the hangar level below changes what
  // facility_cost sees.
  AirportHolding& h = *g.holding(jnb);
  h.hangar = 2;
  // Size 5, hangar at level 2, research level 3: round(0.55 x 5/3 x 3 x 5,000,000).
  g.research.levels[std::size_t(engine::state::ResearchArea::Facilities)] = 3;
  const int64_t cost = g.facility_cost(jnb, 2);
  EXPECT_EQ(cost, 13'750'000);
  g.cash = cost;
  EXPECT_TRUE(ap::facility_view(g, jnb, 2, 2).affordable);
  g.cash = cost - 1;
  EXPECT_FALSE(ap::facility_view(g, jnb, 2, 2).affordable);

  // At level 3 there is no next level to price, so the view reports the maximum and a cost of 0.
  h.hangar = 3;
  const ap::FacilityView top = ap::facility_view(g, jnb, 2, 3);
  EXPECT_TRUE(top.at_max);
  EXPECT_EQ(top.cost, 0);

  // Levels come from the holding copy, 0 without one.
  EXPECT_EQ(ap::facility_level_of(*g.holding(jnb), 2), 3);
  EXPECT_EQ(ap::facility_level_of(std::nullopt, 2), 0);
}

// ---- the frame's one purchase ----

TEST(AirportsActions, SuccessTextsNameTheCountOrFacilityThenTheCode) {
  // The code is passed in as text, so these cases need no game state.
  struct Case {
    AirportAction action;
    const char* want;
  };
  using Tag = AirportAction::Tag;
  const Case cases[] = {
      {AirportAction::of(Tag::EstablishBase), ""},  // the game's own notice says it
      {AirportAction::of(Tag::BuyGate), "Gate bought at JNB."},
      {AirportAction::of(Tag::LeaseGate), "Gate leased at JNB."},
      {AirportAction::of(Tag::ReleaseGate), "Gate released at JNB."},
      {AirportAction::slots(5), "5 slots bought at JNB."},
      {AirportAction::upgrade(3), "Cargo terminal upgraded at JNB."},
      {AirportAction::upgrade(0), "Lounge upgraded at JNB."},
      {AirportAction{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ap::success_text(c.action, "JNB"), c.want);
}

TEST(AirportsActions, EachActionRunsItsOneOperationOnTheGivenAirport) {
  GameState g = game_fixture::jnb_game();
  const uint64_t jnb = row("JNB");
  using Tag = AirportAction::Tag;
  const int64_t gate = engine::network::airport_figures(jnb).gate_price;

  // A copy is needed here, since each purchase changes the holding in place and the counts are
  // compared with those from before.
  const AirportHolding before = *g.holding(jnb);
  int64_t cash = g.cash;
  ASSERT_TRUE(ap::perform(g, jnb, AirportAction::of(Tag::BuyGate)));
  EXPECT_EQ(g.holding(jnb)->gates_owned, before.gates_owned + 1);
  EXPECT_EQ(g.cash, cash - gate);

  ASSERT_TRUE(ap::perform(g, jnb, AirportAction::of(Tag::LeaseGate)));
  EXPECT_EQ(g.holding(jnb)->gates_leased, before.gates_leased + 1);
  // The release undoes the lease, so the airline is back to its starting number of leased gates.
  // The refusal at the end relies on that number being zero.
  ASSERT_TRUE(ap::perform(g, jnb, AirportAction::of(Tag::ReleaseGate)));
  EXPECT_EQ(g.holding(jnb)->gates_leased, before.gates_leased);

  // Leasing and releasing may have moved the cash, so it is read afresh before the upgrade is
  // judged.
  cash = g.cash;
  ASSERT_TRUE(ap::perform(g, jnb, AirportAction::upgrade(2)));
  EXPECT_EQ(g.holding(jnb)->hangar, 1);
  // The lounge staying at 0 shows that the facility index reached the right field and no other one
  // was raised.
  EXPECT_EQ(g.holding(jnb)->lounge, 0);
  EXPECT_LT(g.cash, cash);

  // Nothing to do: nothing changes.
  const std::vector<AirportHolding> holdings = g.holdings;
  // The snapshot of holdings and cash serves both the empty action and the refused release,
  // neither of which may alter them.
  cash = g.cash;
  EXPECT_TRUE(ap::perform(g, jnb, AirportAction{}));
  EXPECT_EQ(g.holdings, holdings);
  EXPECT_EQ(g.cash, cash);

  // A refusal comes back unchanged and changes nothing.
  const auto refused = ap::perform(g, jnb, AirportAction::of(Tag::ReleaseGate));
  // The check must stop the test on failure, because error() may only be read when the result
  // holds no success.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "You do not lease any gate at JNB.");
  EXPECT_EQ(g.holdings, holdings);
  EXPECT_EQ(g.cash, cash);
}
