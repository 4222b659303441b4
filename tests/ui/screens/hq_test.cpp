// The headquarters screen's rules as tables: layout metrics, level and
// reputation, the key figures and their trends on synthetic games, the
// narrow split, the operations strip, ages and times left, the flight
// activity board's choice and order, and the overlay cards.
#include "ui/screens/hq.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "bare_game.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/overlays.hpp"
#include "ui/screens/hq_cards.hpp"
#include "ui/screens/hq_detail.hpp"

namespace hq = ui::hq;
namespace theme = ui::theme;
using engine::state::ActiveEvent;
using engine::state::DayReport;
using engine::state::Flight;
using engine::state::FlightStatus;
using engine::state::GameState;
using engine::state::NoteLevel;
using engine::state::Notification;
using engine::state::TxCategory;
using ui::Screen;
using ui::tk::Color32;

namespace {

// Builds small synthetic games and calls the headquarters screen's rules on them directly,
// comparing the returned figures, texts, colours and sizes with tables. Most tests start from an
// empty game, add only the reports, flights or notifications that one rule reads, then ask for the
// result, so a failure points at a single rule. Returned lists are snapshots: a test that changes
// its game afterwards has to ask again. Layout rules take plain numbers, and just the scroll area
// test draws frames through the harness.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

using ui::test::row;

// A game on `day` at 10:00 with nothing in it: no fleet, routes, flights,
// reports or notifications.
GameState bare_game(uint32_t day = 0) {
  GameState g = screen_fixtures::bare_game();
  // The day is widened to 64 bits before the multiplication, so a large one cannot wrap. Day 3
  // gives 3 * 1440 + 600 = minute 4920. The rules pick today's and yesterday's reports by day, so
  // the day passed here must fit the days given to report().
  g.minute = uint64_t{day} * 1440 + 600;
  return g;
}

// Costs are passed as a positive amount and stored negated, since the categories are signed:
// report(4, 5000, 3000) holds +5000 and -3000, from which the tests expect a profit of 2000. All
// other fields keep their defaults, so a test sets passengers, closing cash or share price itself.
DayReport report(uint32_t day, int64_t revenue, int64_t costs) {
  DayReport r;
  r.day = day;
  r.cats[std::size_t(TxCategory::TicketRevenue)] = revenue;
  r.cats[std::size_t(TxCategory::Fuel)] = -costs;
  return r;
}

// The result refers into the list, so the list must outlive it. Callers that pass a temporary list
// therefore copy the figure into a value on the same line. An unknown key throws, which fails the
// test at once instead of comparing some other figure.
const hq::Kpi& kpi(const std::vector<hq::Kpi>& list, std::string_view key) {
  for (const hq::Kpi& k : list)
    if (k.key == key) return k;
  throw std::runtime_error("no such key");
}

}  // namespace

// ---- layout ----

TEST(HqLayout, WideFromNinehundredPoints) {
  EXPECT_TRUE(hq::is_wide(900.0f));
  EXPECT_FALSE(hq::is_wide(899.9f));
  EXPECT_FALSE(hq::is_wide(640.0f));
  // NaN fails every ordered comparison, so a width that is not a number has to end up with the
  // narrow layout.
  EXPECT_FALSE(hq::is_wide(NaN));
}

// The wanted values are height, hero, tile, strip and panels. The height is the smaller of the
// available one and bottom - top - 56: 1100 - 44 - 56 = 1000. The hero is a fifth of it, held
// between 108 and 178. The panels get what is left after the hero, two rows of tiles, the strip
// and 32 of gaps: 1000 - 178 - 192 - 58 - 32 = 540. At height 400 that would leave 54, so the
// floor of 170 applies and the content is taller than the height.
TEST(HqLayout, WideMetricsFollowTheHeight) {
  struct Case {
    float available, bottom, top;
    hq::WideMetrics want;
  };
  const Case cases[] = {
      // A tall window: the band and the tiles stop growing.
      {2000, 1100, 44, {1000, 178, 96, 58, 1000 - 178 - 192 - 58 - 32}},
      // A short one: everything at its least, the panels at 170.
      {2000, 500, 44, {400, 108, 80, 46, 170}},
      // The available height is the smaller.
      {700, 2000, 0, {700, 140, 80, 58, 700 - 140 - 160 - 58 - 32}},
      // The strip grows at 640.
      {639.5f, 5000, 0, {639.5f, 127.9f, 80, 46, 639.5f - 127.9f - 160 - 46 - 32}},
      {640, 5000, 0, {640, 128, 80, 58, 640 - 128 - 160 - 58 - 32}},
      // No window edge to measure: the available height.
      {800, NaN, 0, {800, 160, 84, 58, 800 - 160 - 168 - 58 - 32}},
  };
  for (const Case& c : cases) {
    const hq::WideMetrics m = hq::wide_metrics(c.available, c.bottom, c.top);
    EXPECT_FLOAT_EQ(m.height, c.want.height) << c.available;
    EXPECT_FLOAT_EQ(m.hero, c.want.hero) << c.available;
    EXPECT_FLOAT_EQ(m.tile, c.want.tile) << c.available;
    EXPECT_FLOAT_EQ(m.strip, c.want.strip) << c.available;
    // The panels come out of several float subtractions, so their rounding errors add up and a
    // fixed tolerance is used here.
    EXPECT_NEAR(m.panels, c.want.panels, 1e-3) << c.available;
  }
}

// The two heights always add up to the column less 8 in these tables. With no event the upper part
// is 78. With one it takes 40 percent, at least 110: 500 gives 200, while 260 would give 104 and
// so gets 110. The flag is set in the rows of 200 and 250 and clear from 260 up; at 250 with an
// event the upper part is down to 88.
TEST(HqLayout, SideColumnGivesEventsTheirShare) {
  struct Case {
    float height;
    bool events;
    hq::SideColumn want;
  };
  const Case cases[] = {
      {300, false, {78, 214, false}},
      {200, false, {78, 114, true}},
      {250, true, {88, 154, true}},
      {260, true, {110, 142, false}},
      {500, true, {200, 292, false}},
      {1000, true, {400, 592, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(hq::side_column_heights(c.height, c.events), c.want) << c.height;
  // Never lower than the height that holds one whole event card, while one runs.
  const Case least[] = {
      {270, true, {131, 131, false}},
      {250, true, {131, 111, true}},
      {500, true, {200, 292, false}},
      {300, false, {78, 214, false}},
  };
  for (const Case& c : least) EXPECT_EQ(hq::side_column_heights(c.height, c.events, 131.0f), c.want) << c.height;
  // That height: the panel's band and padding, the card, and what the list's scroll area keeps.
  EXPECT_FLOAT_EQ(hq::events_height_for_card(75.0f), 34.0f + 20.0f + 75.0f + 2.0f);
  EXPECT_FLOAT_EQ(hq::events_height_for_card(0.0f), 0.0f);  // none drawn yet
}

// Gaps of 8 lie between the tiles only, so n tiles lose n - 1 of them: (616 - 8) / 2 = 304 and
// (1040 - 32) / 5 = 201.6. One tile has no gap and takes the full width.
TEST(HqLayout, TileWidthsShareTheRow) {
  EXPECT_FLOAT_EQ(hq::tile_width(616, 2), 304);
  EXPECT_FLOAT_EQ(hq::tile_width(1040, 5), 201.6f);
  EXPECT_FLOAT_EQ(hq::tile_width(100, 1), 100);
  EXPECT_FLOAT_EQ(hq::tile_width(100, 0), 100);  // never divides by nothing
}

// ---- hero ----

TEST(HqHero, LevelAndProgress) {
  // Progress counts from the start of the current level, not from zero: 500 XP is the first point
  // of level 2 and shows 0, although the text reads 500 / 2,828. Reaching a threshold exactly is
  // enough for the next level. At level 20 there is no next threshold, so the bar is full and the
  // text is fixed, even for the largest 64-bit value.
  struct Case {
    uint64_t xp;
    uint32_t level;
    float progress;
    const char* wide;
    const char* narrow;
  };
  const Case cases[] = {
      {0, 1, 0.0f, "0 / 500 XP", "0 / 500 XP"},
      {250, 1, 0.5f, "250 / 500 XP", "250 / 500 XP"},
      {499, 1, 0.998f, "499 / 500 XP", "499 / 500 XP"},
      {500, 2, 0.0f, "500 / 2,828 XP", "500 / 2,828 XP"},
      {786780, 19, 0.99999f, "786,780 / 786,781 XP", "786,780 / 786,781 XP"},
      {786781, 20, 1.0f, "MAX LEVEL", "Max level"},
      {std::numeric_limits<uint64_t>::max(), 20, 1.0f, "MAX LEVEL", "Max level"},
  };
  for (const Case& c : cases) {
    const hq::LevelProgress lp = hq::level_progress(c.xp);
    // The tolerance of 0.001 is still fine enough to tell 499 of 500 XP (0.998) from a full bar.
    EXPECT_EQ(lp.level, c.level) << c.xp;
    EXPECT_NEAR(lp.progress, c.progress, 1e-3) << c.xp;
    EXPECT_EQ(hq::xp_text(c.xp, lp, hq::MAX_LEVEL_WIDE), c.wide);
    EXPECT_EQ(hq::xp_text(c.xp, lp, hq::MAX_LEVEL_NARROW), c.narrow);
  }
}

// The colour limits are 70, 40 and 20, each belonging to the better colour. They are tested
// against the raw value, so 69.96 prints as 70 but stays gold, and 39.5 prints as 40 but is
// orange. The tooltip has one decimal, so it too can show 70.0 beside the gold. NaN is treated as
// 0 in colour and texts.
TEST(HqHero, ReputationColourTakesTheUnroundedValue) {
  struct Case {
    double rep;
    Color32 colour;
    const char* text;
    const char* tip;
  };
  const Case cases[] = {
      {69.96, theme::GOLD, "70", "Reputation 70.0 / 100"},
      {70.0, theme::POSITIVE_GREEN, "70", "Reputation 70.0 / 100"},
      {40.0, theme::GOLD, "40", "Reputation 40.0 / 100"},
      {39.5, theme::ACCENT_ORANGE, "40", "Reputation 39.5 / 100"},
      {20.0, theme::ACCENT_ORANGE, "20", "Reputation 20.0 / 100"},
      {19.99, theme::NEGATIVE_RED, "20", "Reputation 20.0 / 100"},
      {0.0, theme::NEGATIVE_RED, "0", "Reputation 0.0 / 100"},
      {std::nan(""), theme::NEGATIVE_RED, "0", "Reputation 0.0 / 100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hq::reputation_colour(c.rep), c.colour) << c.rep;
    EXPECT_EQ(hq::reputation_text(c.rep), c.text) << c.rep;
    EXPECT_EQ(hq::reputation_tooltip(c.rep), c.tip) << c.rep;
  }
}

// ---- key figures ----

TEST(HqFigures, TenFiguresInOrderWithTheirScreens) {
  const std::vector<hq::Kpi> list = hq::kpis(bare_game());
  // The order is part of the rule, as the narrow layout keeps it when it splits the list.
  const std::vector<std::pair<std::string_view, Screen>> want = {
      {"cash", Screen::Finance},   {"valuation", Screen::Finance}, {"share", Screen::Finance},
      {"revenue", Screen::Finance}, {"opex", Screen::Finance},     {"profit", Screen::Finance},
      {"aircraft", Screen::Fleet}, {"routes", Screen::Routes},     {"pax", Screen::Stats},
      {"flights", Screen::Stats}};
  // The sizes must match before the loop, which indexes both lists by the same i; ASSERT stops the
  // test here if they do not.
  ASSERT_EQ(list.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(list[i].key, want[i].first);
    EXPECT_EQ(list[i].screen, want[i].second) << list[i].key;
  }
}

TEST(HqFigures, FirstDayHasNoTrends) {
  const std::vector<hq::Kpi> list = hq::kpis(bare_game(0));
  for (const hq::Kpi& k : list) EXPECT_FALSE(k.trend.has_value()) << k.key;
  EXPECT_EQ(kpi(list, "revenue").value, 0.0);
  EXPECT_EQ(kpi(list, "opex").value, 0.0);
  EXPECT_EQ(kpi(list, "profit").value, 0.0);
  // A profit of exactly 0 is not a loss, so the accent is green.
  EXPECT_EQ(kpi(list, "profit").accent, theme::POSITIVE_GREEN);
}

// Cash, valuation and share price are compared with the closing values in the report of the day
// before: the game is on day 3, the report is for day 2. A stored share price of 0 offers nothing
// to take a percentage of, so no trend is shown for it.
TEST(HqFigures, LiveFiguresCompareWithYesterdaysClose) {
  struct Case {
    int64_t cash_now, cash_end;
    double share_end;
    bool cash_trend;
    bool cash_up;
    const char* share_text;  // null: no share trend
  };
  const Case cases[] = {
      {1'000'000, 1'000'000, 0.0, false, false, nullptr},  // equal cash: no arrow; a stored price of 0: no trend
      {1'200'000, 1'000'000, 0.0, true, true, nullptr},
      {800'000, 1'000'000, 0.0, true, false, nullptr},
  };
  for (const Case& c : cases) {
    GameState g = bare_game(3);
    g.cash = c.cash_now;
    DayReport y = report(2, 0, 0);
    y.cash_end = c.cash_end;
    // Read after the cash has been set, so that yesterday's valuation equals today's in every
    // case, whatever the cash contributes to it.
    y.valuation = g.valuation();
    y.share_price = c.share_end;
    g.reports.push_back(y);
    const std::vector<hq::Kpi> list = hq::kpis(g);
    const hq::Kpi& cash = kpi(list, "cash");
    EXPECT_EQ(cash.trend.has_value(), c.cash_trend) << c.cash_now;
    if (cash.trend) {
      EXPECT_EQ(cash.trend->up, c.cash_up);
      // The text is the size of the change without a sign: 1,200,000 and 800,000 both differ from
      // 1,000,000 by 200.0K. Only the arrow and its colour tell the direction.
      EXPECT_EQ(cash.trend->text, "R 200.0K");
      EXPECT_EQ(hq::trend_colour(*cash.trend), c.cash_up ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED);
    }
    EXPECT_FALSE(kpi(list, "valuation").trend.has_value()) << "the valuation equals yesterday's";
    EXPECT_FALSE(kpi(list, "share").trend.has_value());
  }
}

TEST(HqFigures, AnUnchangedSharePriceStillShowsItsTrend) {
  GameState g = bare_game(3);
  DayReport y = report(2, 0, 0);
  // The share price is the valuation divided by 10,000,000; storing that same quotient as
  // yesterday's close makes the change exactly zero.
  y.share_price = double(g.valuation()) / 10'000'000.0;
  g.reports.push_back(y);
  // Copied into a value, because the list returned by kpis() is gone at the end of this line.
  const hq::Kpi share = kpi(hq::kpis(g), "share");
  ASSERT_TRUE(share.trend.has_value());
  EXPECT_EQ(share.trend->text, "0.0%");
  EXPECT_TRUE(share.trend->up);
  // No change is neither good nor bad news.
  EXPECT_EQ(hq::trend_colour(*share.trend), theme::TEXT_MUTED);

  // The change is taken relative to yesterday: with the old price doubled it is (1 - 2) / 2 = -50
  // percent, shown without its sign.
  y.share_price *= 2.0;  // the price halved since
  // The game holds its own copy of the report, so changing y has no effect until it is written
  // back.
  g.reports.back() = y;
  const hq::Kpi fell = kpi(hq::kpis(g), "share");
  ASSERT_TRUE(fell.trend.has_value());
  EXPECT_EQ(fell.trend->text, "50.0%");
  EXPECT_FALSE(fell.trend->up);
}

// A share price change reads green when up, red when down, and muted when
// it shows as 0.0 % either way: a fall too small to show is not bad news.
TEST(HqFigures, AShareChangeTooSmallToShowIsNeitherRedNorGreen) {
  // The ratio multiplies yesterday's price, so a ratio above 1 is a fall today. 1.01 gives 1 /
  // 1.01 - 1 = -0.99 percent, shown as 1.0% and red. 1.0004 gives -0.04 percent, which shows as
  // 0.0%; the arrow then counts as up, so direction as well as colour follows the shown figure.
  struct Case {
    double ratio;  // yesterday's price over today's
    const char* text;
    bool up;
    ui::tk::Color32 colour;
  };
  const Case cases[] = {
      {1.0, "0.0%", true, theme::TEXT_MUTED},
      {1.0004, "0.0%", true, theme::TEXT_MUTED},  // down 0.04 %
      {0.9996, "0.0%", true, theme::TEXT_MUTED},  // up 0.04 %
      {1.01, "1.0%", false, theme::NEGATIVE_RED},
      {0.99, "1.0%", true, theme::POSITIVE_GREEN},
  };
  for (const Case& c : cases) {
    GameState g = bare_game(3);
    DayReport y = report(2, 0, 0);
    y.share_price = double(g.valuation()) / 10'000'000.0 * c.ratio;
    g.reports.push_back(y);
    const hq::Kpi share = kpi(hq::kpis(g), "share");
    ASSERT_TRUE(share.trend.has_value()) << c.ratio;
    EXPECT_EQ(share.trend->text, c.text) << c.ratio;
    EXPECT_EQ(share.trend->up, c.up) << c.ratio;
    EXPECT_EQ(hq::trend_colour(*share.trend), c.colour) << c.ratio;
  }
}

// Revenue, expenses and profit show yesterday's closed day, because today's is still running and
// appears only in the line below. Their trends compare yesterday with the day before, hence
// reports for days 3, 4 and 5 in a game on day 5. A day before with neither revenue nor costs
// gives no trend, while costs alone are enough.
TEST(HqFigures, ADaysFiguresNeedTheDayBefore) {
  struct Case {
    int64_t rev_before, cost_before, rev_yday, cost_yday;
    bool trends;
    bool opex_up;
    Color32 opex_colour;
    Color32 profit_accent;
  };
  // In the first case the expense colour is a placeholder that is never compared, as there is no
  // trend to colour.
  const Case cases[] = {
      // The day before idle: no trend, yesterday's figures still shown.
      {0, 0, 5000, 3000, false, false, {}, theme::POSITIVE_GREEN},
      // Expenses rose: red rising arrow.
      {5000, 3000, 5000, 4000, true, true, theme::NEGATIVE_RED, theme::POSITIVE_GREEN},
      // Expenses fell: green falling arrow.
      {5000, 3000, 5000, 2000, true, false, theme::POSITIVE_GREEN, theme::POSITIVE_GREEN},
      // Only costs the day before still counts as data; a loss yesterday turns the tile red.
      {0, 100, 1000, 2000, true, true, theme::NEGATIVE_RED, theme::NEGATIVE_RED},
  };
  for (const Case& c : cases) {
    GameState g = bare_game(5);
    g.reports.push_back(report(3, c.rev_before, c.cost_before));
    g.reports.push_back(report(4, c.rev_yday, c.cost_yday));
    // Today's report supplies only the lines that say so far: 700 revenue, 200 costs, and so 500
    // profit. None of it may leak into the main values.
    g.reports.push_back(report(5, 700, 200));
    const std::vector<hq::Kpi> list = hq::kpis(g);
    const hq::Kpi& rev = kpi(list, "revenue");
    const hq::Kpi& opex = kpi(list, "opex");
    const hq::Kpi& profit = kpi(list, "profit");
    EXPECT_EQ(rev.value, double(c.rev_yday));
    EXPECT_EQ(opex.value, double(c.cost_yday));
    EXPECT_EQ(profit.value, double(c.rev_yday - c.cost_yday));
    EXPECT_EQ(rev.sub, "Today R 700 so far");
    EXPECT_EQ(opex.sub, "Today R 200 so far");
    EXPECT_EQ(profit.sub, "Today R 500 so far");
    EXPECT_EQ(profit.accent, c.profit_accent);
    EXPECT_EQ(opex.trend.has_value(), c.trends) << c.cost_yday;
    if (opex.trend) {
      EXPECT_EQ(opex.trend->up, c.opex_up);
      // For expenses a rise is bad news, so the colour is the reverse of the arrow: up is red,
      // down is green.
      EXPECT_FALSE(opex.trend->good_when_up);
      EXPECT_EQ(hq::trend_colour(*opex.trend), c.opex_colour);
    }
    // Revenue unchanged: no arrow even with data the day before.
    if (c.trends && c.rev_before == c.rev_yday) {
      EXPECT_FALSE(rev.trend.has_value());
    }
  }
}

// Passengers and flights show the totals from the game's statistics, summed over the cabin classes
// (1000 + 200 + 34 = 1,234), while the line below comes from today's report. In flight and
// departed both count as airborne, boarding does not, which makes 2 of the 3 flights.
TEST(HqFigures, CountsAndTheirLines) {
  GameState g = bare_game(1);
  engine::state::Aircraft a;
  a.id = 1;
  g.aircraft.push_back(a);
  a.id = 2;
  a.ownership = engine::state::Leased{};
  g.aircraft.push_back(a);
  Flight f;
  f.status = FlightStatus::InFlight;
  g.flights.push_back(f);
  f.status = FlightStatus::Departed;
  g.flights.push_back(f);
  f.status = FlightStatus::Boarding;  // not airborne
  g.flights.push_back(f);
  g.stats.pax = {1000, 200, 34};
  g.stats.flights = 77;
  DayReport today = report(1, 0, 0);
  today.pax = 1234;
  today.flights = 5;
  g.reports.push_back(today);
  const std::vector<hq::Kpi> list = hq::kpis(g);
  EXPECT_EQ(kpi(list, "aircraft").sub, "2 airborne - 1 leased");
  EXPECT_EQ(kpi(list, "routes").sub, "0 scheduled departures");
  g.schedules.push_back(engine::state::ScheduleEntry{});
  // The list taken above does not follow the game, so the new schedule entry needs a fresh call.
  // One entry also switches the text to the singular.
  EXPECT_EQ(kpi(hq::kpis(g), "routes").sub, "1 scheduled departure");
  EXPECT_EQ(kpi(list, "pax").value, 1234.0);
  EXPECT_EQ(kpi(list, "pax").sub, "+1,234 today");
  EXPECT_EQ(kpi(list, "flights").value, 77.0);
  EXPECT_EQ(kpi(list, "flights").sub, "+5 today");
}

// Money rounds to the nearest unit, with 1234.5 going up, and puts the minus before the R; 25,000
// is already shortened to thousands. Counts are cut, not rounded: 9.99 gives 9, so a count is not
// shown before it is reached. NaN prints as 0 in both.
TEST(HqFigures, Formatters) {
  struct Case {
    hq::Format format;
    double v;
    const char* want;
  };
  const Case cases[] = {
      {hq::money_figure, 1234.4, "R 1,234"},
      {hq::money_figure, 1234.5, "R 1,235"},
      {hq::money_figure, -25'000.0, "-R 25.0K"},
      {hq::money_figure, std::nan(""), "R 0"},
      {hq::share_figure, 1.234, "R 1.23"},
      {hq::count_figure, 9.99, "9"},
      {hq::count_figure, 12345.0, "12,345"},
      {hq::count_figure, std::nan(""), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(c.v), c.want) << c.v;
}

// Four fixed keys make up the primary group and everything else goes to the rest. Both groups keep
// the order of the full list, so profit, sixth there, comes right after cash.
TEST(HqFigures, NarrowSplitKeepsListOrder) {
  std::vector<std::string_view> primary, rest;
  const hq::NarrowSplit s = hq::narrow(hq::kpis(bare_game()));
  for (const hq::Kpi& k : s.primary) primary.push_back(k.key);
  for (const hq::Kpi& k : s.rest) rest.push_back(k.key);
  EXPECT_EQ(primary, (std::vector<std::string_view>{"cash", "profit", "aircraft", "routes"}));
  EXPECT_EQ(rest, (std::vector<std::string_view>{"valuation", "share", "revenue", "opex", "pax", "flights"}));

  // A different capital or a trailing space is enough to miss the primary group; an empty list
  // gives two empty groups.
  std::vector<hq::Kpi> odd(2);
  odd[0].key = "Cash";
  odd[1].key = "routes ";
  EXPECT_TRUE(hq::narrow(std::move(odd)).primary.empty()) << "keys compare exactly";
  const hq::NarrowSplit none = hq::narrow({});
  EXPECT_TRUE(none.primary.empty() && none.rest.empty());
}

TEST(HqFigures, FiguresButtonAndSizes) {
  // The argument is the number of hidden figures, and the label adds the four that always show: 6
  // + 4 = 10.
  EXPECT_EQ(hq::figures_button_label(false, 6), "All figures (10)");
  EXPECT_EQ(hq::figures_button_label(true, 6), "Fewer figures");
  // The larger size starts at exactly 190; anything below it gets the smaller one.
  EXPECT_EQ(hq::figure_size(190.0f), 25.0f);
  EXPECT_EQ(hq::figure_size(189.9f), 21.0f);
}

// ---- operations strip ----

TEST(HqStrip, ItemsOfTheDay) {
  // Load is passengers over seats, 150 / 200 = 75%. Punctuality is on time over flights flown, 3 /
  // (3 + 1) = 75%; cancelled flights are left out of it. With nothing to divide by, the text is
  // two dashes and there is no bar at all, which differs from an empty bar. The bar stops at 1.0
  // where the text does not: 210 / 200 reads 105%.
  struct Case {
    bool report;
    uint64_t pax, seats;
    uint32_t on_time, delayed, cancelled;
    const char* load;
    std::optional<float> load_bar;
    const char* punctual;
    std::optional<float> punctual_bar;
  };
  const Case cases[] = {
      // Before the day's first flight: no report at all.
      {false, 0, 0, 0, 0, 0, "--", std::nullopt, "--", std::nullopt},
      // Every flight cancelled: no punctuality to speak of.
      {true, 0, 0, 0, 0, 3, "--", std::nullopt, "--", std::nullopt},
      {true, 150, 200, 3, 1, 0, "75%", 0.75f, "75%", 0.75f},
      // More passengers than recorded seats: the full number, a full bar.
      {true, 210, 200, 1, 0, 0, "105%", 1.0f, "100%", 1.0f},
  };
  for (const Case& c : cases) {
    GameState g = bare_game(2);
    if (c.report) {
      DayReport r = report(2, 0, 0);
      r.pax = c.pax;
      r.seats = c.seats;
      r.on_time = c.on_time;
      r.delayed = c.delayed;
      r.cancelled = c.cancelled;
      r.flights = c.on_time + c.delayed;
      g.reports.push_back(r);
    }
    const std::array<hq::StripItem, 6> items = hq::strip_items(g);
    EXPECT_EQ(items[0].label, "Flights");
    EXPECT_EQ(items[2].label, "Load factor");
    EXPECT_EQ(items[3].label, "On time");
    EXPECT_EQ(items[5].label, "Cancelled");
    EXPECT_EQ(items[2].value, c.load);
    EXPECT_EQ(items[2].bar, c.load_bar);
    EXPECT_EQ(items[3].value, c.punctual);
    EXPECT_EQ(items[3].bar, c.punctual_bar);
    EXPECT_EQ(items[5].value, std::to_string(c.cancelled));
    // Only load factor and punctuality are shares, so the other four items carry no bar.
    for (std::size_t i : {0u, 1u, 4u, 5u}) EXPECT_FALSE(items[i].bar.has_value());
  }
  // Only the exact text 0 is muted. A value that merely contains a zero, or the dashes for no
  // data, keeps the normal colour.
  EXPECT_EQ(hq::strip_value_colour("0"), theme::TEXT_MUTED);
  EXPECT_EQ(hq::strip_value_colour("10"), theme::TEXT_PRIMARY);
  EXPECT_EQ(hq::strip_value_colour("--"), theme::TEXT_PRIMARY);
}

// The clock takes 120 from a width of 900 and 80 below it. After another 32 of padding the six
// items share the rest evenly: (900 - 32 - 120) / 6 = 124.67 each.
TEST(HqStrip, Geometry) {
  const hq::StripGeometry wide = hq::strip_geometry(ui::tk::Rect::from_xyxy(0, 0, 900, 58));
  EXPECT_EQ(wide.clock, 120.0f);
  EXPECT_FLOAT_EQ(wide.pitch, (900 - 32 - 120) / 6.0f);
  EXPECT_FLOAT_EQ(wide.middle, 29.0f);
  const hq::StripGeometry narrow = hq::strip_geometry(ui::tk::Rect::from_xyxy(0, 0, 899, 58));
  EXPECT_EQ(narrow.clock, 80.0f);
  // A tight strip keeps its bars 30 long.
  const hq::StripGeometry tight = hq::strip_geometry(ui::tk::Rect::from_xyxy(0, 0, 400, 58));
  EXPECT_LT(tight.pitch, 54.0f);
  EXPECT_EQ(tight.bar, 30.0f);
  // Columns start one pitch apart even where the bar is at its minimum length, so the minimum does
  // not push the items apart.
  EXPECT_FLOAT_EQ(tight.column(1) - tight.column(0), tight.pitch);
}

// ---- events and notifications ----

TEST(HqPanels, AgeTexts) {
  // Ages are cut down to whole units and change over at 60 and 1440 minutes: 1539 - 100 = 1439 is
  // still 23h, one minute more is 1d. The times are unsigned, so a time after now has to be caught
  // before subtracting, or it would wrap to an enormous age.
  struct Case {
    uint64_t now, time;
    const char* want;
  };
  const Case cases[] = {
      {100, 100, "0m"}, {159, 100, "59m"}, {160, 100, "1h"}, {1539, 100, "23h"},
      {1540, 100, "1d"}, {100, 5000, "0m"},  // from the future
  };
  for (const Case& c : cases) EXPECT_EQ(hq::ago_text(c.now, c.time), c.want) << c.now << " " << c.time;
  GameState g = bare_game(1);
  EXPECT_EQ(hq::ago(g, g.minute - 90), "1h");
}

// The fraction is what remains over the whole duration: 500 / 1000 = 0.5. An end at or before the
// start counts as one minute, which avoids a division by zero and a wrapped unsigned difference:
// 3000 to 2000 seen at 1000 leaves 1000 / 1. The result is not limited to 1 here, so whoever draws
// it has to clamp.
TEST(HqPanels, EventTiming) {
  struct Case {
    uint64_t start, end, now;
    uint64_t remaining;
    float fraction;
  };
  const Case cases[] = {
      {1000, 2000, 1500, 500, 0.5f},
      {1000, 2000, 2500, 0, 0.0f},     // ended: 0 left until the engine removes it
      {3000, 4000, 2000, 2000, 2.0f},  // not started: more than the duration; the bar clamps
      {2000, 2000, 1990, 10, 10.0f},   // no duration: counted as one minute
      {3000, 2000, 1000, 1000, 1000.0f},
  };
  for (const Case& c : cases) {
    ActiveEvent e;
    e.start = c.start;
    e.end = c.end;
    const hq::EventTiming t = hq::event_timing(e, c.now);
    EXPECT_EQ(t.remaining, c.remaining);
    EXPECT_FLOAT_EQ(t.fraction, c.fraction);
  }
}

TEST(HqPanels, NotificationLooks) {
  EXPECT_EQ(hq::note_colour(NoteLevel::Danger), theme::NEGATIVE_RED);
  EXPECT_EQ(hq::note_icon(NoteLevel::Danger), ui::icons::Icon::Cross);
  EXPECT_EQ(hq::note_icon(NoteLevel::Info), ui::icons::Icon::Info);
  EXPECT_EQ(hq::note_icon(NoteLevel::Warning), ui::icons::Icon::Warning);
  EXPECT_EQ(hq::unread_dot_colour(NoteLevel::Danger), theme::NEGATIVE_RED);
  EXPECT_EQ(hq::unread_dot_colour(NoteLevel::Warning), theme::ACCENT_ORANGE);
  EXPECT_EQ(hq::event_colour(engine::state::EventKind::FuelPrice), theme::GOLD);
  EXPECT_EQ(hq::event_colour(engine::state::EventKind::CompetitorEntry), theme::NEGATIVE_RED);
  EXPECT_EQ(hq::event_colour(engine::state::EventKind::TourismBoom), theme::POSITIVE_GREEN);
}

// The unread ones sit behind the first eight entries, so a count over just the newest few would
// miss them.
TEST(HqPanels, UnreadCountsEveryNotification) {
  GameState g = bare_game();
  for (uint32_t i = 0; i < 12; ++i) {
    Notification n;
    n.id = 100 - i;
    n.read = i < 8;  // the newest eight read, the four oldest not
    g.notifications.push_back(n);
  }
  EXPECT_EQ(hq::unread_count(g), 4u);
}

// The cap is the height offered less 2, but at least 20, so even a negative height leaves a usable
// area.
TEST(HqPanels, CappedScrollHeight) {
  EXPECT_EQ(hq::capped_scroll_cap(226.0f), 224.0f);
  EXPECT_EQ(hq::capped_scroll_cap(22.0f), 20.0f);
  EXPECT_EQ(hq::capped_scroll_cap(-50.0f), 20.0f);
}

// The area takes its content's height up to the cap, and never less room
// than 20 points; the content's height counts, not the room offered.
TEST(HqPanels, CappedScrollTakesOnlyWhatItsContentNeeds) {
  struct Case {
    float max_height;
    float content;
    float want;
  };
  const Case cases[] = {
      {200, 50, 50},    // short content: its own height
      {200, 500, 198},  // long content: the cap, the rest scrolls
      {10, 500, 20},    // a tiny panel still leaves 20
      {10, 5, 5},
  };
  for (const Case& c : cases) {
    // The list id is the same in all cases, so each case gets its own harness and does not start
    // from the content size of the one before.
    kit_test::Harness h;
    float used = -1.0f;
    for (int i = 0; i < 3; ++i) {  // the area learns its content's size a frame later
      h.frame([&](ui::tk::Ui& ui) {
        const float top = ui.available_rect_before_wrap().min.y;
        hq::capped_scroll(ui, "hq_test_list", c.max_height, [&](ui::tk::Ui& list) {
          list.allocate_exact_size({100, c.content}, ui::tk::Sense::hover());
        });
        // Measured from the top noted before the area was added, so this is the height it really
        // took. Each frame overwrites the value and only the last one, after the size has settled,
        // is checked.
        used = ui.used_rect().max.y - top;
      });
    }
    EXPECT_FLOAT_EQ(used, c.want) << c.max_height << " " << c.content;
  }
}

// ---- flight activity ----

namespace {

// The departure that counts is dep plus delay, in game minutes, and the arrival lies a block time
// of 120 after it unless a test changes that.
Flight flight(uint32_t id, uint64_t dep, FlightStatus status, uint32_t delay = 0) {
  Flight f;
  f.id = id;
  f.number = "HQ" + std::to_string(id);
  f.origin = row("JNB");
  f.dest = row("CPT");
  f.sched_dep = dep;
  f.delay_min = delay;
  f.block_min = 120;
  f.status = status;
  return f;
}

// The rows are pointers to flights, not copies, so the game they were picked from must stay alive
// and its flight lists unchanged while they are read.
std::vector<uint32_t> ids(const hq::TickerRows& t) {
  std::vector<uint32_t> out;
  for (const Flight* f : t.rows) out.push_back(f->id);
  return out;
}

}  // namespace

// Live flights come first by actual departure, earliest first: 2 leaves at 1900 + 50 = 1950 like
// 3, and the tie keeps their stored order, then 1 at 2000. Finished ones follow, latest first,
// taken from both the current flights and the log; 6 and 7 tie at 1700 and the current flight goes
// ahead.
TEST(HqTicker, LiveFirstThenFinishedLatestFirst) {
  GameState g = bare_game(1);
  g.flights = {
      flight(1, 2000, FlightStatus::InFlight),
      flight(2, 1900, FlightStatus::Boarding, 50),  // departs 1950
      flight(3, 1950, FlightStatus::Delayed),       // the same departure: stays after 2
      flight(4, 1500, FlightStatus::Landed),
      flight(5, 1600, FlightStatus::Scheduled),     // on neither list
      flight(6, 1700, FlightStatus::Cancelled),
  };
  g.flight_log = {flight(7, 1700, FlightStatus::Landed), flight(8, 1200, FlightStatus::Landed)};
  const hq::TickerRows t = hq::ticker_rows(g);
  EXPECT_EQ(ids(t), (std::vector<uint32_t>{2, 3, 1, 6, 7, 4, 8}));
  EXPECT_EQ(t.live, 3u);
}

TEST(HqTicker, AtMostTwelveRowsAndEveryLiveFlightCounted) {
  GameState g = bare_game(1);
  // Later ids depart earlier: 100 at 3000, down to 114 at 2860. Stored order and wanted order are
  // thus opposite, so the test fails if the rows are cut to twelve before sorting. The rows must
  // be 114 down to 103, while the live count still covers all 15.
  for (uint32_t i = 0; i < 15; ++i) g.flights.push_back(flight(100 + i, 3000 - 10 * i, FlightStatus::InFlight));
  g.flight_log.push_back(flight(1, 10, FlightStatus::Landed));
  const hq::TickerRows t = hq::ticker_rows(g);
  ASSERT_EQ(t.rows.size(), hq::TICKER_ROWS);
  EXPECT_EQ(t.live, 15u);
  // The twelve earliest departures, earliest first; no finished flight.
  for (std::size_t i = 0; i < t.rows.size(); ++i) EXPECT_EQ(t.rows[i]->id, 114 - i);
}

TEST(HqTicker, EmptyWithoutFlights) {
  // The game is a temporary that ends with this line. That works only because no row is left
  // pointing to a flight.
  const hq::TickerRows t = hq::ticker_rows(bare_game());
  EXPECT_TRUE(t.rows.empty());
  EXPECT_EQ(t.live, 0u);
}

// The clock is the minute modulo 1440, taken after adding the delay: 1430 + 20 = 1450 gives 00:10,
// and the block of 60 then leads to 01:10. Whole days drop out, so day 3 at minute 600 reads
// 10:00.
TEST(HqTicker, ClockTimesWrapAtMidnight) {
  struct Case {
    uint64_t dep;
    uint32_t delay, block;
    const char* departs;
    const char* arrives;
  };
  const Case cases[] = {
      {1430, 20, 60, "00:10", "01:10"},
      {1440 * 3 + 600, 0, 90, "10:00", "11:30"},
      {1380, 0, 120, "23:00", "01:00"},
  };
  for (const Case& c : cases) {
    Flight f = flight(1, c.dep, FlightStatus::InFlight, c.delay);
    f.block_min = c.block;
    EXPECT_EQ(hq::departure_clock(f), c.departs);
    EXPECT_EQ(hq::arrival_clock(f), c.arrives);
  }
}

TEST(HqTicker, LandedLines) {
  Flight f = flight(1, 100, FlightStatus::Landed, 12);
  f.carried = {1000, 200, 34};
  // The passengers of the cabin classes are added up: 1000 + 200 + 34.
  EXPECT_EQ(hq::pax_text(f), "1,234 pax");
  EXPECT_EQ(hq::delay_text(f), "+12m");
  f.delay_min = 0;
  EXPECT_EQ(hq::delay_text(f), "on time");
}

// Time since departure over block time: (1060 - 1000) / 120 = 0.5, kept within 0 and 1. Minute 990
// lies before the departure, where an unsigned difference would wrap. A block time of 0 gives 0
// instead of a division, and a landed flight gives 0 whatever the time.
TEST(HqTicker, ProgressOfAFlightInTheAir) {
  struct Case {
    FlightStatus status;
    uint32_t block;
    uint64_t minute;
    float want;
  };
  const Case cases[] = {
      {FlightStatus::InFlight, 120, 1060, 0.5f},
      {FlightStatus::Departed, 120, 990, 0.0f},  // before its departure: 0 flown
      {FlightStatus::InFlight, 120, 5000, 1.0f},
      {FlightStatus::InFlight, 0, 1060, 0.0f},   // no block time
      {FlightStatus::Landed, 120, 1060, 0.0f},
  };
  for (const Case& c : cases) {
    GameState g = bare_game();
    g.minute = c.minute;
    Flight f = flight(9, 1000, c.status);
    f.block_min = c.block;
    g.flights.push_back(f);
    EXPECT_FLOAT_EQ(hq::ticker_progress(g, g.flights.back()), c.want);
  }
}

TEST(HqTicker, StatusLooks) {
  EXPECT_EQ(hq::ticker_status_look(FlightStatus::Delayed).colour, theme::GOLD);
  EXPECT_TRUE(hq::ticker_status_look(FlightStatus::Delayed).live);
  // Boarding and delayed flights count as live although they are not in the air, which matches the
  // group that the ticker lists first. The airborne figures use a narrower choice.
  EXPECT_TRUE(hq::ticker_status_look(FlightStatus::Boarding).live);
  EXPECT_FALSE(hq::ticker_status_look(FlightStatus::Landed).live);
  EXPECT_EQ(hq::ticker_status_look(FlightStatus::Cancelled).colour, theme::NEGATIVE_RED);
}

// ---- overlay cards ----

TEST(HqCards, TextsAndAccents) {
  // The cards read today's report, not yesterday's as the key figures do: 1000 - 4000 = -3,000. Of
  // the five flights only the one in flight and the departed one are airborne.
  GameState g = bare_game(1);
  DayReport r = report(1, 1000, 4000);
  r.flights = 1234;
  g.reports.push_back(r);
  g.flights = {flight(1, 0, FlightStatus::InFlight), flight(2, 0, FlightStatus::Departed),
               flight(3, 0, FlightStatus::Boarding), flight(4, 0, FlightStatus::Delayed),
               flight(5, 0, FlightStatus::Landed)};
  const auto cards = ui::hq_cards::cards(g);
  EXPECT_EQ(cards[0].title, "Profit today");
  EXPECT_EQ(cards[0].value, "-R 3,000");
  EXPECT_EQ(cards[0].accent, theme::NEGATIVE_RED);
  EXPECT_EQ(cards[1].value, "1,234");
  EXPECT_EQ(cards[2].title, "Airborne");
  EXPECT_EQ(cards[2].value, "2");

  // An even result has its own accent here, whereas the profit tile among the key figures is green
  // at 0.
  g.reports.back() = report(1, 500, 500);  // exactly even: orange
  EXPECT_EQ(ui::hq_cards::cards(g)[0].accent, theme::ACCENT_ORANGE);
  // The alpha of 153 is 255 * 0.6. The colour channels are premultiplied, so they are scaled by
  // the same 0.6, and a red of 153 stands for full red.
  EXPECT_EQ(ui::hq_cards::outline_colour(theme::ACCENT_ORANGE), Color32::from_rgba_premultiplied(153, 83, 19, 153));
}

TEST(HqCards, TheNarrowestWideMapHoldsTheCards) {
  // The shell draws the cards over a wide map only; the narrowest one holds
  // them in a row, and a tall one stacked, inside the central area.
  using ui::tk::Rect;
  const float w = ui::map::WIDE_MAP_MIN_WIDTH;
  EXPECT_TRUE(ui::map::wide_map(w, false));
  // The next float below the limit must already fail, so the limit itself is the narrowest wide
  // map.
  EXPECT_FALSE(ui::map::wide_map(std::nextafter(w, 0.0f), false));
  // 679 and 680 sit on either side of the height at which the cards begin to stack, so both
  // arrangements are tried at their tightest, with 300 as a very low row.
  for (const float h : {300.0f, 679.0f, 680.0f, 1200.0f}) {
    const Rect central = Rect::from_xyxy(0, 74, w, 74 + h);
    const bool stacked = ui::hq_cards::stacked(central, false);
    for (const Rect& card : ui::hq_cards::card_rects(ui::hq_cards::area_origin(central), stacked, false))
      EXPECT_TRUE(central.contains_rect(card)) << h;
  }
}

// Stacking starts at a height of 680 (780 - 100), measured on the area and not on its lower edge.
// Gaps are 6 either way, so from (10, 20) the stacked tops are 20, 76 and 132, and the row's left
// edges 10, 192 and 374.
TEST(HqCards, StackedOrInARow) {
  using ui::tk::Rect;
  EXPECT_TRUE(ui::hq_cards::stacked(Rect::from_xyxy(0, 100, 900, 780), false));
  EXPECT_FALSE(ui::hq_cards::stacked(Rect::from_xyxy(0, 100, 900, 779), false));
  EXPECT_FALSE(ui::hq_cards::stacked(Rect::from_xyxy(0, 100, 900, 2000), true)) << "compact never stacks";

  const auto stack = ui::hq_cards::card_rects({10, 20}, true, false);
  // This local hides the airport helper of the same name for the rest of the test.
  const auto row = ui::hq_cards::card_rects({10, 20}, false, false);
  const auto small = ui::hq_cards::card_rects({10, 20}, false, true);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stack[i].size(), ImVec2(176, 50));
    EXPECT_EQ(row[i].size(), ImVec2(176, 50));
    EXPECT_EQ(small[i].size(), ImVec2(132, 40));
    if (i > 0) {
      EXPECT_FLOAT_EQ(stack[i].min.y - stack[i - 1].max.y, 6.0f);
      EXPECT_FLOAT_EQ(stack[i].min.x, stack[0].min.x);
      EXPECT_FLOAT_EQ(row[i].min.x - row[i - 1].max.x, 6.0f);
      EXPECT_FLOAT_EQ(small[i].min.y, small[0].min.y);
    }
  }
  // The cards start 12 in from the left edge and 70 down from the top of the central area.
  EXPECT_EQ(ui::hq_cards::area_origin(Rect::from_xyxy(100, 50, 900, 900)), ImVec2(112, 120));
  EXPECT_EQ(ui::hq_cards::corner_cut(Rect::from_xyxy(0, 0, 176, 50)), 6.0f);
  // The cut is 6, but no more than half the shorter side: a width of 8 allows 4, so the cuts of
  // two corners meet without crossing.
  EXPECT_EQ(ui::hq_cards::corner_cut(Rect::from_xyxy(0, 0, 8, 50)), 4.0f);
}
