// The weekly timeline: where the week and the NOW line lie, row heights,
// block and maintenance geometry, the route legend, the tooltip's hit box
// and texts, and frames drawn headless (empty fleet, every row drawn, the
// tooltip under the pointer).
#include "ui/screens/ops_timeline.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../driver.hpp"
#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/format.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/ops.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"

namespace tv = ui::ops::timeline_view;
namespace theme = ui::theme;
using engine::state::Aircraft;
using engine::state::GameState;
using engine::state::MaintJob;
using engine::state::Route;
using engine::state::ScheduleEntry;
using ui::tk::Color32;
using ui::tk::Rect;
using WeekBlock = GameState::WeekBlock;

namespace {

using ui::test::row;

const GameState& demo() {
  static const GameState g = [] {
    engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
    return engine::setup::demo_game_with(rng);
  }();
  return g;
}

// A game of its own: one ATR at JNB, routes to CPT (id 50) and DUR (id 51),
// no schedules.
GameState small_game() {
  GameState g = demo();
  g.schedules.clear();
  g.flights.clear();
  g.routes.clear();
  Aircraft a = g.aircraft.front();
  a.id = 10;
  a.registration = "ZS-TLA";
  a.type_id = "AT76";
  a.base = a.location = row("JNB");
  a.maintenance.reset();
  g.aircraft = {a};
  for (const auto& [id, dest] : {std::pair<uint32_t, const char*>{50, "CPT"}, {51, "DUR"}}) {
    Route r;
    r.id = id;
    r.origin = row("JNB");
    r.dest = row(dest);
    r.distance_km = id == 50 ? 1270.0 : 500.0;
    g.routes.push_back(r);
  }
  g.next_id = 100;
  return g;
}

ScheduleEntry weekly(uint32_t id, uint32_t aircraft, uint32_t route, uint32_t dep, std::array<bool, 7> days) {
  ScheduleEntry e;
  e.id = id;
  e.seq = id;
  e.aircraft_id = aircraft;
  e.route_id = route;
  e.dep_minute = dep;
  e.days = days;
  return e;
}

constexpr std::array<bool, 7> MONDAY{true, false, false, false, false, false, false};
constexpr std::array<bool, 7> SUNDAY{false, false, false, false, false, false, true};

// What one timeline frame drew, at a screen size and pointer.
struct Drawn {
  std::vector<ui::tk::probe::Text> texts;
  bool has(std::string_view t) const {
    return std::any_of(texts.begin(), texts.end(), [&](const auto& x) { return x.text == t; });
  }
  std::size_t count(std::string_view t) const {
    return std::size_t(std::count_if(texts.begin(), texts.end(), [&](const auto& x) { return x.text == t; }));
  }
  const ui::tk::probe::Text* find(std::string_view t) const {
    for (const auto& x : texts)
      if (x.text == t) return &x;
    return nullptr;
  }
};

Drawn draw(const GameState& g, float width, float height, ImVec2 pointer = kit_test::AWAY, int frames = 3) {
  kit_test::Harness h;
  h.screen = Rect::from_xyxy(0, 0, width, height);
  h.pointer = pointer;
  ui::tk::probe::enable(*h.ctx, true);
  for (int i = 0; i < frames; ++i) h.frame([&](ui::tk::Ui& ui) { ui::ops::timeline(ui, g); });
  return {ui::tk::probe::log(*h.ctx)->texts};
}

}  // namespace

// ---- the week and the clock ----

TEST(TimelineWeek, WeekStartIsThisMondayAndMayLieBeforeTheGame) {
  struct Case {
    uint64_t minute;
    int64_t start;
    uint32_t weekday;
    uint32_t minute_of_day;
  };
  const Case cases[] = {
      {0, -5760, 4, 0},                  // Friday 1 January: Monday was four days before
      {2 * 1440 + 1439, -5760, 6, 1439},  // Sunday 23:59, still the first week
      {3 * 1440, 4320, 0, 0},             // the first Monday
      {9 * 1440 + 720, 4320, 6, 720},     // Sunday noon of that week
      {10 * 1440 + 5, 14400, 0, 5},       // the next Monday
  };
  for (const Case& c : cases) {
    const tv::WeekClock w = tv::week_clock(c.minute);
    EXPECT_EQ(w.week_start, c.start) << c.minute;
    EXPECT_EQ(w.weekday, c.weekday) << c.minute;
    EXPECT_EQ(w.minute_of_day, c.minute_of_day) << c.minute;
  }
}

TEST(TimelineWeek, NowFractionRunsFromMondayMidnight) {
  const std::pair<uint64_t, double> cases[] = {
      {0, 4.0 / 7.0},                         // Friday 00:00: the left edge of Friday
      {3 * 1440, 0.0},                        // Monday 00:00
      {3 * 1440 + 720, 720.0 / 10080.0},      // Monday noon
      {9 * 1440 + 1439, 10079.0 / 10080.0},   // Sunday 23:59
  };
  for (const auto& [minute, fraction] : cases) EXPECT_DOUBLE_EQ(tv::week_clock(minute).now_fraction, fraction) << minute;
}

TEST(TimelineWeek, TheWeekTakesWhatIsLeftBesideTheLabelsButNeverUnder300) {
  const std::pair<float, float> cases[] = {{1000, 866}, {434, 300}, {433, 300}, {200, 300}, {0, 300}};
  for (const auto& [w, want] : cases) EXPECT_FLOAT_EQ(tv::week_width(w), want) << w;
}

TEST(TimelineRows, RowsShareTheBudgetBetween52And96) {
  struct Case {
    float available;
    std::size_t aircraft;
    float row;
  };
  const Case cases[] = {
      {900, 1, 96},   // one aircraft in a tall panel: the upper clamp
      {500, 40, 52},  // forty in 500 points: the lower clamp, and the lanes scroll
      {470, 5, 80},   // (470 - 70) / 5
      {50, 1, 52},    // the budget never falls under 120
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(tv::row_height(tv::lanes_budget(c.available), c.aircraft), c.row) << c.available;
  EXPECT_FLOAT_EQ(tv::lanes_budget(50), 120);
  EXPECT_FLOAT_EQ(tv::lanes_budget(std::numeric_limits<float>::quiet_NaN()), 120);
}

TEST(TimelineRows, TheNowLineEndsUnderTheLastRowOrAtTheScrollAreasFoot) {
  EXPECT_FLOAT_EQ(tv::now_line_bottom(100, 900, 2, 96), 100 + 6 + 192);
  EXPECT_FLOAT_EQ(tv::now_line_bottom(100, 500, 40, 52), 100 + 500 - 40);
}

TEST(TimelineRows, TheNowGlowPulsesBetweenAQuarterAndPoint45) {
  EXPECT_NEAR(tv::now_glow_strength(0.0), 0.35f, 1e-6);
  EXPECT_NEAR(tv::now_glow_strength(0.3125), 0.45f, 1e-6);  // a quarter period of 0.8 Hz
  EXPECT_NEAR(tv::now_glow_strength(0.9375), 0.25f, 1e-6);
}

// ---- blocks and maintenance ----

TEST(TimelineBlocks, BlocksMapMinutesLinearlyAndAreAtLeastTwoPointsWide) {
  struct Case {
    uint32_t start, end;
    float left, right;
  };
  // A week 1008 points wide from x 100: 0.1 point a minute.
  const Case cases[] = {
      {0, 10080, 100, 1108},
      {540, 690, 154, 169},      // Monday 09:00 to 11:30
      {600, 605, 160, 162},      // half a point of minutes: two points
      {10075, 10080, 1107.5f, 1109.5f},
  };
  for (const Case& c : cases) {
    const tv::Span s = tv::block_span(100, 1008, c.start, c.end);
    EXPECT_FLOAT_EQ(s.left, c.left) << c.start;
    EXPECT_FLOAT_EQ(s.right, c.right) << c.start;
  }
}

TEST(TimelineBlocks, MaintenanceIsClippedToTheCurrentWeek) {
  struct Case {
    const char* what;
    uint64_t game_minute, job_start, job_end;
    std::optional<tv::Span> span;
  };
  // Week 1008 points from x 0: 0.1 point a minute; Friday starts at 576.
  const Case cases[] = {
      {"first day, 10:00 to 18:00 on Friday", 30, 600, 1080, tv::Span{636, 684}},
      {"runs past Sunday midnight", 30, 3 * 1440 - 60, 3 * 1440 + 600, tv::Span{1002, 1008}},
      {"began last week", 3 * 1440 + 10, 1000, 3 * 1440 + 120, tv::Span{0, 12}},
      {"ended before this Monday", 3 * 1440 + 10, 100, 3 * 1440, std::nullopt},
      {"starts next Monday", 30, 3 * 1440, 3 * 1440 + 500, std::nullopt},
      {"a minute long: three points", 30, 600, 601, tv::Span{636, 639}},
      {"ends before it starts", 30, 900, 600, std::nullopt},
  };
  for (const Case& c : cases) {
    const tv::WeekClock w = tv::week_clock(c.game_minute);
    EXPECT_EQ(tv::maintenance_span(0, 1008, w.week_start, c.job_start, c.job_end), c.span) << c.what;
  }
}

TEST(TimelineBlocks, GradientLightensTheTopMoreForAReturnAndDarkensTheFoot) {
  const Color32 k = Color32::from_rgb(59, 143, 232);
  EXPECT_EQ(tv::block_top_colour(k, 0), Color32::from_rgb(79, 154, 234));
  EXPECT_EQ(tv::block_top_colour(k, 1), Color32::from_rgb(118, 177, 239));
  EXPECT_EQ(tv::block_bottom_colour(k), Color32::from_rgb(32, 79, 128));
}

TEST(TimelineBlocks, RoutesWhoseIdsDifferByEightShareAColour) {
  EXPECT_EQ(ui::ops::route_colour(3), ui::ops::route_colour(11));
  EXPECT_NE(ui::ops::route_colour(3), ui::ops::route_colour(4));
}

// ---- the legend ----

TEST(TimelineLegend, RoutesInOrderOfFirstAppearanceEachOnce) {
  GameState g = small_game();
  Aircraft second = g.aircraft.front();
  second.id = 11;
  second.registration = "ZS-TLB";
  g.aircraft.push_back(second);
  // The first aircraft flies to DUR late on Monday, then to CPT early on
  // Monday: CPT comes first in its week. The second flies to DUR again.
  g.schedules = {weekly(60, 10, 51, 20 * 60, MONDAY), weekly(61, 10, 50, 6 * 60, MONDAY),
                 weekly(62, 11, 51, 8 * 60, MONDAY)};
  const std::vector<tv::LegendEntry> want = {{50, "JNB–CPT"}, {51, "JNB–DUR"}};
  EXPECT_EQ(tv::legend(g), want);

  // Aircraft order decides before the week does.
  std::swap(g.aircraft[0], g.aircraft[1]);
  const std::vector<tv::LegendEntry> swapped = {{51, "JNB–DUR"}, {50, "JNB–CPT"}};
  EXPECT_EQ(tv::legend(g), swapped);
}

TEST(TimelineLegend, AGoneRouteIsNotListedAndNoRouteTwice) {
  const GameState g = small_game();
  std::vector<tv::LegendEntry> l;
  tv::note_route(l, g, 51);
  tv::note_route(l, g, 999);
  tv::note_route(l, g, 51);
  tv::note_route(l, g, 50);
  const std::vector<tv::LegendEntry> want = {{51, "JNB–DUR"}, {50, "JNB–CPT"}};
  EXPECT_EQ(l, want);
}

TEST(TimelineLegend, MaintenanceAlwaysEndsTheLegend) {
  GameState g = small_game();
  g.schedules = {weekly(60, 10, 50, 6 * 60, MONDAY)};
  const Drawn d = draw(g, 1200, 700);
  const auto* cpt = d.find("JNB–CPT");
  const auto* maint = d.find("MAINTENANCE");
  ASSERT_NE(cpt, nullptr);
  ASSERT_NE(maint, nullptr) << "also with no aircraft in maintenance";
  EXPECT_LT(cpt->rect.min.x, maint->rect.min.x);
}

// ---- the tooltip ----

TEST(TimelineTooltip, TheHitBoxGrowsOnePointSidewaysAndFourUpAndDown) {
  const std::vector<tv::HoverBox> boxes = {{Rect::from_xyxy(100, 50, 102, 80), 0},
                                           {Rect::from_xyxy(101, 50, 140, 80), 1}};
  struct Case {
    ImVec2 at;
    std::optional<std::size_t> hit;
  };
  const Case cases[] = {
      {{99, 46}, 0},       // the grown corner
      {{98.9f, 60}, std::nullopt},
      {{101, 60}, 0},      // both hold it: the first wins
      {{103.5f, 60}, 1},   // past the first's grown edge
      {{141, 84}, 1},
      {{141.1f, 60}, std::nullopt},
      {{120, 84.1f}, std::nullopt},
      {{120, 45.9f}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::hit_block(boxes, c.at), c.hit) << c.at.x << "," << c.at.y;
}

TEST(TimelineTooltip, TitleKindAndTimes) {
  const GameState g = small_game();
  struct Case {
    WeekBlock block;
    tv::BlockTip tip;
  };
  const Case cases[] = {
      {{540, 690, 60, 50, 0}, {"JNB – CPT", "Outbound flight", "Mon 09:00 until Mon 11:30 (2h 30m)"}},
      {{10000, 10080, 60, 51, 1}, {"JNB – DUR", "Return flight", "Sun 22:40 until Mon 00:00 (1h 20m)"}},
      {{0, 45, 60, 51, 2}, {"JNB – DUR", "Turnaround", "Mon 00:00 until Mon 00:45 (0h 45m)"}},
      {{1440, 1500, 60, 77, 0}, {"?", "Outbound flight", "Tue 00:00 until Tue 01:00 (1h 00m)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::block_tip(g, c.block), c.tip) << c.block.start;
}

TEST(TimelineTooltip, APieceAcrossSundayMidnightShowsItsOwnTimes) {
  GameState g = small_game();
  g.schedules = {weekly(60, 10, 50, 22 * 60, SUNDAY)};
  const std::vector<WeekBlock> blocks = g.week_blocks(10);
  ASSERT_FALSE(blocks.empty());
  // Cut at midnight: a piece at the start of Monday and one at the end of Sunday.
  EXPECT_EQ(blocks.front().start, 0u);
  EXPECT_EQ(blocks.back().end, 10080u);

  // Hover the middle of each piece in a frame 1200 wide: the lane starts at
  // 128 and the week is 1066 points; the registration sits 8 over the row's middle.
  const float ww = tv::week_width(1200);
  const auto lanes = draw(g, 1200, 700);  // kept: `reg` points into it
  const auto* reg = lanes.find("ZS-TLA");
  ASSERT_NE(reg, nullptr);
  const float cy = reg->rect.center().y + 8.0f;
  const auto middle = [&](const WeekBlock& b) {
    const tv::Span s = tv::block_span(128, ww, b.start, b.end);
    return ImVec2((s.left + s.right) / 2.0f, cy);
  };
  const Drawn first = draw(g, 1200, 700, middle(blocks.front()));
  EXPECT_TRUE(first.has("JNB – CPT"));
  EXPECT_TRUE(first.has(fmt::format("Mon 00:00 until {} ({})", ui::ops::week_min_to_text(blocks.front().end),
                                    engine::fmt_duration(blocks.front().end))));
  const Drawn last = draw(g, 1200, 700, middle(blocks.back()));
  EXPECT_TRUE(last.has(fmt::format("{} until Mon 00:00 ({})", ui::ops::week_min_to_text(blocks.back().start),
                                   engine::fmt_duration(10080 - blocks.back().start))));
  // Away from every block: no tooltip.
  const Drawn none = draw(g, 1200, 700, ImVec2(700, cy));
  EXPECT_FALSE(none.has("JNB – CPT"));
}

// ---- frames ----

TEST(TimelineFrame, AnEmptyFleetShowsOnlyItsText) {
  GameState g = small_game();
  g.aircraft.clear();
  const Drawn d = draw(g, 1200, 700);
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.texts.front().text, "NO AIRCRAFT YET");
}

TEST(TimelineFrame, HeaderNowAndLabelsOnTheDemo) {
  const GameState& g = demo();
  const Drawn d = draw(g, 1200, 700);
  for (const char* day : {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"}) EXPECT_EQ(d.count(day), 1u) << day;
  EXPECT_EQ(d.count("06"), 7u);
  EXPECT_EQ(d.count("NOW"), 1u) ;
  for (const Aircraft& a : g.aircraft) {
    EXPECT_TRUE(d.has(a.registration));
    EXPECT_TRUE(d.has(data::aircraft::aircraft_type(a.type_id).name));
  }
  // The NOW tag sits on the week at the current minute.
  const tv::WeekClock w = tv::week_clock(g.minute);
  const auto* now = d.find("NOW");
  ASSERT_NE(now, nullptr);
  EXPECT_NEAR(now->rect.center().x, 128 + tv::week_width(1200) * float(w.now_fraction), 1.0f);
}

TEST(TimelineFrame, RowsInViewAreDrawnTheOthersOnlyTakeTheirHeight) {
  GameState g = small_game();
  Aircraft a = g.aircraft.front();
  g.aircraft.clear();
  for (uint32_t i = 0; i < 40; ++i) {
    a.id = 200 + i;
    a.registration = fmt::format("ZS-{:03}", i);
    a.type_id = i == 1 ? "ZZZZ" : "B738";
    g.aircraft.push_back(a);
  }
  // 500 points high: rows of 52, most of them out of view.
  const Drawn d = draw(g, 1200, 500);
  const auto* first = d.find("ZS-000");
  const auto* second = d.find("ZS-001");
  ASSERT_TRUE(first && second);
  EXPECT_FLOAT_EQ(second->rect.min.y - first->rect.min.y, 52.0f);
  EXPECT_TRUE(first->visible.is_positive());
  EXPECT_EQ(d.find("ZS-039"), nullptr) << "the last row lies below the scroll area's foot";
  EXPECT_EQ(d.count("ATR 72-600"), 1u) << "an unknown type reads as the ATR";

  // Scrolled to the end, the last rows are drawn where their height puts
  // them, and the first are not.
  kit_test::Harness h;
  h.screen = Rect::from_xyxy(0, 0, 1200, 500);
  ui::tk::probe::enable(*h.ctx, true);
  for (int i = 0; i < 3; ++i) {
    h.frame([&](ui::tk::Ui& ui) { ui::ops::timeline(ui, g); });
    ui::tk::set_scroll_offset(*h.ctx, ui::tk::Id::make("ops_timeline_lanes"), {0.0f, 100000.0f});
  }
  const Drawn end{ui::tk::probe::log(*h.ctx)->texts};
  const auto* last = end.find("ZS-039");
  const auto* before = end.find("ZS-038");
  ASSERT_TRUE(last && before);
  EXPECT_TRUE(last->visible.is_positive());
  EXPECT_FLOAT_EQ(last->rect.min.y - before->rect.min.y, 52.0f);
  EXPECT_EQ(end.find("ZS-000"), nullptr);
}

TEST(TimelineLanes, WorkedOutOnceWhileTheWeekAndTheSchedulesStandStill) {
  GameState g = small_game();
  g.schedules.push_back(weekly(60, 10, 50, 540, MONDAY));
  tv::WeekLanes lanes;
  EXPECT_TRUE(tv::refresh_week_lanes(lanes, g));
  const std::vector<WeekBlock> blocks = g.week_blocks(10);
  ASSERT_EQ(lanes.blocks.size(), 1u);
  EXPECT_EQ(lanes.blocks[0], blocks);
  EXPECT_EQ(lanes.legend, tv::legend(g));

  // Minutes pass within the week: nothing to work out.
  for (uint64_t m : {60, 600, 1400}) {
    g.minute += m;
    EXPECT_FALSE(tv::refresh_week_lanes(lanes, g)) << m;
  }
  // Each of these changes what the lanes show.
  struct Change {
    const char* name;
    void (*apply)(GameState&);
  };
  const Change changes[] = {
      {"an entry added", [](GameState& x) { x.schedules.push_back(weekly(61, 10, 51, 900, SUNDAY)); }},
      {"an entry moved", [](GameState& x) { x.schedules.front().dep_minute += 30; }},
      {"an entry's days", [](GameState& x) { x.schedules.front().days[3] = true; }},
      {"extra ground time", [](GameState& x) { x.schedules.front().extra_ground_min = 45; }},
      {"a route closed", [](GameState& x) { x.routes.erase(x.routes.begin()); }},
      {"an aircraft sold", [](GameState& x) { x.aircraft.clear(); }},
      {"another type", [](GameState& x) { x.aircraft.front().type_id = "B738"; }},
      {"a faster turnaround", [](GameState& x) { x.research.levels[2] += 1; }},  // Operations
      {"next week", [](GameState& x) { x.minute += 7 * 1440; }},
  };
  for (const Change& c : changes) {
    GameState changed = g;
    tv::WeekLanes kept = lanes;
    c.apply(changed);
    EXPECT_TRUE(tv::refresh_week_lanes(kept, changed)) << c.name;
    std::vector<std::vector<WeekBlock>> want;
    for (const Aircraft& x : changed.aircraft) want.push_back(changed.week_blocks(x.id));
    EXPECT_EQ(kept.blocks, want) << c.name;
    EXPECT_EQ(kept.legend, tv::legend(changed)) << c.name;
  }
}

TEST(TimelineLanes, ALanesKeptShapesAreMadeAnewForEveryChangeOfWhatTheyShow) {
  GameState g = small_game();
  g.schedules.push_back(weekly(60, 10, 50, 540, MONDAY));
  tv::WeekLanes lanes;
  tv::refresh_week_lanes(lanes, g);
  const auto key = [](const tv::WeekLanes& l, uint32_t id = 10, float offset = 128, float week = 900, float width = 1034,
                      float row = 60, float opacity = 1.0f) {
    return tv::lane_key(l, id, offset, week, width, row, opacity);
  };
  const uint64_t base = key(lanes);
  EXPECT_EQ(key(lanes), base);
  g.minute += 90;
  tv::refresh_week_lanes(lanes, g);
  EXPECT_EQ(key(lanes), base) << "minutes passing within the week move nothing";

  tv::WeekLanes rescheduled = lanes;
  GameState moved = g;
  moved.schedules.front().dep_minute += 30;
  ASSERT_TRUE(tv::refresh_week_lanes(rescheduled, moved));
  tv::WeekLanes next_week = lanes;
  GameState later = g;
  later.minute += 7 * 1440;
  ASSERT_TRUE(tv::refresh_week_lanes(next_week, later));
  // Worked out again from the same schedules (say the kept lanes were lost):
  // still made anew, since the lanes they were made from are other objects.
  tv::WeekLanes again;
  tv::refresh_week_lanes(again, g);
  again.builds = lanes.builds + 1;

  const struct {
    const char* name;
    uint64_t key;
  } changes[] = {
      {"the schedules", key(rescheduled)},
      {"next week", key(next_week)},
      {"lanes worked out again", key(again)},
      {"another aircraft's lane", key(lanes, 11)},
      {"the week further right", key(lanes, 10, 140)},
      {"a wider week", key(lanes, 10, 128, 960)},
      {"a wider row", key(lanes, 10, 128, 900, 1100)},
      {"taller rows", key(lanes, 10, 128, 900, 1034, 64)},
      {"a fading painter", key(lanes, 10, 128, 900, 1034, 60, 0.5f)},
  };
  for (const auto& c : changes) EXPECT_NE(c.key, base) << c.name;
}

namespace {

// Every vertex, index and clip rectangle a frame drew, to compare frames.
struct Picture {
  std::vector<float> numbers;
  std::vector<uint32_t> colours_and_indices;
  bool operator==(const Picture&) const = default;
};

Picture picture_of(const ui::tk::FrameOutput& out) {
  Picture p;
  for (int l = 0; out.draw_data != nullptr && l < out.draw_data->CmdListsCount; ++l) {
    const ImDrawList& list = *out.draw_data->CmdLists[l];
    for (const ImDrawVert& v : list.VtxBuffer) {
      p.numbers.insert(p.numbers.end(), {v.pos.x, v.pos.y, v.uv.x, v.uv.y});
      p.colours_and_indices.push_back(v.col);
    }
    for (const ImDrawIdx i : list.IdxBuffer) p.colours_and_indices.push_back(i);
    for (const ImDrawCmd& c : list.CmdBuffer)
      p.numbers.insert(p.numbers.end(), {c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w, float(c.ElemCount)});
  }
  return p;
}

// A timeline drawn in a context of its own at a fixed frame time: three
// frames, so its fonts are baked and the last frame draws what it kept.
struct Timeline {
  kit_test::Harness h;
  Picture draw(const GameState& g, float width, float height, float scroll = 0.0f) {
    h.screen = Rect::from_xyxy(0, 0, width, height);
    ui::tk::FrameOutput out;
    for (int i = 0; i < 3; ++i) {
      h.time = 5.0;  // the NOW glow pulses with the time
      ui::tk::set_scroll_offset(*h.ctx, ui::tk::Id::make("ops_timeline_lanes"), {0.0f, scroll});
      out = h.frame([&](ui::tk::Ui& ui) { ui::ops::timeline(ui, g); });
    }
    return picture_of(out);
  }
};

}  // namespace

// The lanes drawn from what a context kept are what a fresh context draws,
// after each change of the game, the window or the scroll offset.
TEST(TimelineLanes, KeptLanesDrawWhatAFreshContextDraws) {
  GameState g = small_game();
  Aircraft a = g.aircraft.front();
  for (uint32_t i = 1; i < 14; ++i) {
    a.id = 10 + i;
    a.registration = fmt::format("ZS-T{:02}", i);
    g.aircraft.push_back(a);
  }
  for (uint32_t i = 0; i < 14; ++i) {
    g.schedules.push_back(weekly(100 + 2 * i, 10 + i, 50, 300 + 20 * i, {true, true, false, true, false, true, true}));
    g.schedules.push_back(weekly(101 + 2 * i, 10 + i, 51, 900 + 10 * i, {false, true, true, true, true, false, true}));
  }
  MaintJob job;
  job.start = g.minute + 600;
  job.end = g.minute + 1800;
  g.aircraft[2].maintenance = job;

  Timeline warm;
  Picture first = warm.draw(g, 1200, 600);
  EXPECT_EQ(warm.draw(g, 1200, 600), first) << "drawn again unchanged";
  EXPECT_EQ(Timeline{}.draw(g, 1200, 600), first);
  ASSERT_FALSE(first.colours_and_indices.empty());

  struct Step {
    const char* name;
    void (*apply)(GameState&);
    float width = 1200, height = 600, scroll = 0;
  };
  const Step steps[] = {
      {"scrolled", [](GameState&) {}, 1200, 600, 130},
      {"an entry moved", [](GameState& x) { x.schedules[3].dep_minute += 45; }, 1200, 600, 130},
      {"an entry removed", [](GameState& x) { x.schedules.erase(x.schedules.begin()); }},
      {"a route closed", [](GameState& x) { x.routes.pop_back(); }},
      {"an aircraft sold", [](GameState& x) { x.aircraft.erase(x.aircraft.begin() + 1); }},
      {"next week", [](GameState& x) { x.minute += 7 * 1440; }},
      {"narrower", [](GameState&) {}, 1000, 600},
      {"taller rows", [](GameState&) {}, 1000, 1600},
      {"back as it was", [](GameState&) {}, 1200, 600},
  };
  GameState now = g;
  for (const Step& s : steps) {
    s.apply(now);
    const Picture kept = warm.draw(now, s.width, s.height, s.scroll);
    EXPECT_EQ(kept, Timeline{}.draw(now, s.width, s.height, s.scroll)) << s.name;
  }
}

TEST(TimelineLanes, AOneOffComesIntoTheWeekAndLeavesItOnTime) {
  GameState g = small_game();
  g.minute = 3 * 1440;  // Monday 00:00 of the game's first full week
  ScheduleEntry once = weekly(70, 10, 51, 600, {});
  once.once_at = g.minute + 9 * 1440 + 600;  // the Wednesday after next, 10:00
  g.schedules.push_back(once);
  tv::WeekLanes lanes;
  tv::refresh_week_lanes(lanes, g);
  // Walk the game on minute by minute around both changes: the kept lanes
  // always equal the blocks worked out afresh.
  const uint64_t length = g.rotation_offsets(10, 51, 0)->second;
  const uint64_t enters = *once.once_at - 10080 + 1, leaves = *once.once_at + length;
  EXPECT_EQ(tv::next_one_off_change(g, g.minute), enters);
  for (uint64_t m : {enters - 1, enters, enters + 1, leaves - 1, leaves, leaves + 1}) {
    g.minute = m;
    tv::refresh_week_lanes(lanes, g);
    EXPECT_EQ(lanes.blocks.at(0), g.week_blocks(10)) << "minute " << m;
  }
  EXPECT_EQ(tv::next_one_off_change(g, leaves + 1), std::numeric_limits<uint64_t>::max());
}

TEST(TimelineFrame, ALongRegistrationIsCutAtTheLane) {
  GameState g = small_game();
  g.aircraft.front().registration = "ZS-A-VERY-LONG-REGISTRATION-FROM-A-SAVE";
  const Drawn d = draw(g, 1200, 700);
  const auto* reg = d.find(g.aircraft.front().registration);
  ASSERT_NE(reg, nullptr);
  EXPECT_GT(reg->rect.max.x, tv::LABEL_WIDTH);
  EXPECT_LE(reg->visible.max.x, tv::LABEL_WIDTH - 4.0f);
}

TEST(TimelineFrame, ALongLegendWrapsWholeEntriesInsideThePanel) {
  GameState g = small_game();
  // Twenty routes out of JNB, one Monday flight each.
  g.routes.clear();
  uint32_t id = 50;
  for (const char* dest : {"CPT", "DUR", "PLZ", "ELS", "GRJ", "BFN", "KIM", "MQP", "PTG", "UTN", "WDH", "GBE", "HRE",
                           "LUN", "NBO", "DAR", "EBB", "LAD", "FIH", "MPM"}) {
    Route r;
    r.id = id;
    r.origin = row("JNB");
    r.dest = row(dest);
    r.distance_km = 900.0;
    g.routes.push_back(r);
    g.schedules.push_back(weekly(id + 100, 10, id, 3 * 60 + (id - 50) * 15, MONDAY));
    ++id;
  }
  ASSERT_EQ(tv::legend(g).size(), 20u);
  // Wide enough for every entry on two lines; narrower, the entries past two
  // lines are counted by "+N more" and the legend stays two lines high.
  for (const float width : {1400.0f, 700.0f}) {
    SCOPED_TRACE(width);
    const Drawn d = draw(g, width, 700);
    const auto* first = d.find("JNB–CPT");
    const auto* maint = d.find("MAINTENANCE");
    ASSERT_TRUE(first && maint);
    EXPECT_GT(maint->rect.min.y, first->rect.max.y) << "the legend took more than one line";
    EXPECT_LT(maint->rect.min.y, first->rect.max.y + 16.0f + 6.0f + 1.0f) << "and at most two";
    std::size_t drawn = 0;
    for (const tv::LegendEntry& e : tv::legend(g)) {
      const auto* t = d.find(e.label);
      if (t == nullptr) continue;
      ++drawn;
      EXPECT_LE(t->rect.max.x, width) << e.label;
      EXPECT_LE(t->rect.max.y, maint->rect.max.y + 0.5f) << e.label;
    }
    if (drawn == 20) {
      EXPECT_EQ(width, 1400.0f);
      EXPECT_FALSE(std::ranges::any_of(d.texts, [](const auto& t) { return t.text.ends_with(" MORE"); }));
    } else {
      EXPECT_GE(drawn, 10u);
      EXPECT_TRUE(d.has(fmt::format("+{} MORE", 20 - drawn))) << "the rest counted";
    }
  }
}

TEST(TimelineFrame, AsksForARepaintEvery50Milliseconds) {
  kit_test::Harness h;
  // Once the scroll area has its size, nothing else is moving: only the pulse asks.
  for (int i = 0; i < 5; ++i) h.frame([&](ui::tk::Ui& ui) { ui::ops::timeline(ui, demo()); });
  EXPECT_LE(h.last.repaint_after, 0.05);
  EXPECT_GT(h.last.repaint_after, 0.0);
}

// ---- driven ----

TEST(TimelineScreen, TheTabShowsEveryAircraftsWeekAndABlocksTooltip) {
  for (const ui::test::Options o : {ui::test::Options{}, ui::test::Options{.width = 1099, .height = 900}}) {
    GameState g = demo();
    // The first aircraft in the hangar since this morning, until tomorrow noon.
    const uint64_t today = g.minute / 1440 * 1440;
    g.aircraft.front().maintenance = MaintJob{.start = today, .end = today + 1440 + 720, .cost = 0, .pending_cabin = {}, .pending_upgrade = {}};
    ui::test::Driver d = ui::test::Driver::with_game(g, o);
    d.click("Operations");
    d.click("Timeline", {.kind = ui::test::Kind::Segment});
    ASSERT_EQ(d.ui().ops.tab, ui::ops::Tab::Timeline);
    EXPECT_TRUE(d.sees_text("NOW"));
    EXPECT_TRUE(d.sees_text("MAINTENANCE"));
    for (const tv::LegendEntry& e : tv::legend(d.game())) EXPECT_TRUE(d.sees_text(e.label)) << e.label;

    // Find the second aircraft's lane by its registration, then hover the
    // middle of its first outbound flight.
    const Aircraft& a = d.game().aircraft[1];
    const ui::tk::probe::Text* reg = nullptr;
    for (const auto& t : d.probe().texts)
      if (t.text == a.registration) reg = &t;
    ASSERT_NE(reg, nullptr) << o.width;
    const float left = reg->rect.min.x - 6.0f;
    const std::vector<WeekBlock> blocks = d.game().week_blocks(a.id);
    const auto out = std::find_if(blocks.begin(), blocks.end(), [](const WeekBlock& b) { return b.kind == 0; });
    ASSERT_NE(out, blocks.end());
    // The week's width from the day names: Monday's and Tuesday's centres lie a day apart.
    const ui::tk::probe::Text *mon = nullptr, *tue = nullptr;
    for (const auto& t : d.probe().texts) {
      if (t.text == "MON") mon = &t;
      if (t.text == "TUE") tue = &t;
    }
    ASSERT_TRUE(mon && tue);
    const float day = tue->rect.center().x - mon->rect.center().x;
    const tv::Span s = tv::block_span(left + tv::LABEL_WIDTH, day * 7.0f, out->start, out->end);
    d.move_to(ImVec2((s.left + s.right) / 2.0f, reg->rect.center().y + 8.0f));
    d.frames(2);
    const tv::BlockTip tip = tv::block_tip(d.game(), *out);
    EXPECT_TRUE(d.sees_text(tip.title)) << o.width;
    EXPECT_TRUE(d.sees_text(tip.when)) << o.width;
    d.png(o.width > 1100 ? "wide" : "compact");
  }
}

TEST(TimelineScreen, FortyAircraftScrollUnderTheHeaderAndTheLegendStaysInView) {
  GameState g = demo();
  const std::vector<Aircraft> base = g.aircraft;
  const std::vector<ScheduleEntry> entries = g.schedules;
  for (std::size_t i = 0; g.aircraft.size() < 40; ++i) {
    Aircraft a = base[i % base.size()];
    const uint32_t original = a.id;
    a.id = g.next_id++;
    a.registration = fmt::format("ZS-T{:02}", i);
    for (ScheduleEntry e : entries) {
      if (e.aircraft_id != original) continue;
      e.id = g.next_id++;
      e.aircraft_id = a.id;
      g.schedules.push_back(e);
    }
    g.aircraft.push_back(std::move(a));
  }
  for (const ui::test::Options o : {ui::test::Options{}, ui::test::Options{.width = 1099, .height = 900}}) {
    ui::test::Driver d = ui::test::Driver::with_game(g, o);
    d.ui().ops.tab = ui::ops::Tab::Timeline;
    d.click("Operations");
    d.settle();
    EXPECT_TRUE(d.sees_text("MAINTENANCE")) << o.width;
    EXPECT_TRUE(d.sees_text(g.aircraft.front().registration)) << o.width;
    EXPECT_FALSE(d.sees_text("ZS-T37")) << o.width << ": below the scroll area's foot";
    d.png(o.width > 1100 ? "wide" : "compact");
  }
}

TEST(TimelineScreen, OnTheFirstFridayNowStandsAtFridaysLeftEdge) {
  GameState g = small_game();
  g.minute = 0;
  g.aircraft.front().maintenance = MaintJob{.start = 600, .end = 1080, .cost = 0, .pending_cabin = {}, .pending_upgrade = {}};
  g.schedules = {weekly(60, 10, 50, 22 * 60, SUNDAY)};
  ui::test::Driver d = ui::test::Driver::with_game(g);
  d.ui().ops.tab = ui::ops::Tab::Timeline;
  d.click("Operations");
  d.settle();
  const ui::tk::probe::Text *mon = nullptr, *tue = nullptr, *now = nullptr;
  for (const auto& t : d.probe().texts) {
    if (t.text == "MON") mon = &t;
    if (t.text == "TUE") tue = &t;
    if (t.text == "NOW") now = &t;
  }
  ASSERT_TRUE(mon && tue && now);
  const float day = tue->rect.center().x - mon->rect.center().x;
  const float friday_left = mon->rect.center().x - day / 2.0f + 4.0f * day;
  EXPECT_NEAR(now->rect.center().x, friday_left, 1.0f);
  d.png("first_friday");
}
