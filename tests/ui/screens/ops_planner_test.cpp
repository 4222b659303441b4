// The rotation builder: its derived values and texts as tables, and the tab
// driven as a player drives it (choosing, adding, refusing, deleting, the
// weekly lock and the form's life across frames).
#include "../driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../../engine/game_fixture.hpp"
#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/demo.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/progression.hpp"
#include "engine/sim.hpp"
#include "ui/kit/hud.hpp"
#include "engine/text.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/ops_planner.hpp"

namespace {

namespace op = ui::ops::planner;
using engine::state::GameState;
using engine::state::ScheduleEntry;
using op::PlannerAction;
using op::PlannerForm;
using op::RotationPlan;
using ui::Screen;
using ui::test::Driver;
using ui::test::Find;
using ui::test::Kind;
using ui::test::Options;

constexpr Options COMPACT{.width = 1099, .height = 900};
constexpr uint64_t DAY = engine::time::MINUTES_PER_DAY;

RotationPlan plan_of(uint32_t block, uint32_t turn_out, uint32_t turn_back) {
  RotationPlan p;
  p.block_min = block;
  p.turnaround_min = turn_out;
  p.out_arrive = block;
  p.return_depart = block + turn_out;
  p.return_arrive = p.return_depart + block;
  p.rotation_min = p.return_arrive + turn_back;
  return p;
}

PlannerForm& form(Driver& d) { return d.ui().ops.planner; }

void open_planner(Driver& d) {
  d.click("Operations");
  ASSERT_EQ(d.open_screen(), Screen::Ops);
  d.click("Planner", {.kind = Kind::Segment});
  ASSERT_EQ(d.ui().ops.tab, ui::ops::Tab::Planner);
}

// Removes every schedule entry, so any form the test builds is free to be added.
void clear_timetable(GameState& g) {
  while (!g.schedules.empty()) ASSERT_TRUE(g.remove_schedule(g.schedules.front().id));
}

Driver starter() {
  engine::setup::NewGameConfig c;
  c.name = "Quiet Air";
  c.code = "QTA";
  c.home_airport = data::airports::airport_index("JNB").value();
  return Driver::new_game(c);
}

}  // namespace

// ---- the form's derived values ----

TEST(PlannerForm, OneOffStartIsTheChosenDaysMidnightPlusTheTime) {
  struct Case {
    int64_t days_ahead;
    uint64_t hour, minute, game_minute, want;
  };
  const Case cases[] = {
      {1, 9, 0, 0, DAY + 540},
      {0, 6, 30, 3 * DAY + 100, 3 * DAY + 390},
      {14, 23, 55, 10 * DAY + 1439, 24 * DAY + 1435},  // (14 + today) x 1440 + 1435
      {-3, 0, 5, 2 * DAY, 2 * DAY + 5},                // a negative day counts as today
  };
  for (const Case& c : cases) {
    PlannerForm f;
    f.days_ahead = c.days_ahead;
    f.hour = c.hour;
    f.minute = c.minute;
    EXPECT_EQ(op::one_off_start(f, c.game_minute), c.want) << c.days_ahead << " " << c.hour << ":" << c.minute;
  }
}

TEST(PlannerForm, ResolutionTakesTheFirstAircraftAndKeepsOrReplacesTheRoute) {
  GameState g = engine::setup::demo_game();
  ASSERT_GE(g.aircraft.size(), 2u);
  PlannerForm f;
  op::Prepared p = op::prepare(f, g);
  EXPECT_EQ(f.aircraft, g.aircraft.front().id);
  ASSERT_FALSE(p.routes.empty());
  EXPECT_EQ(f.route, p.routes.front());
  EXPECT_EQ(p.routes, op::valid_routes(g, g.aircraft.front().id));

  // A gone aircraft falls back to the first; a route that is not valid to the first valid one.
  f.aircraft = 999999;
  f.route = 777777;
  p = op::prepare(f, g);
  EXPECT_EQ(f.aircraft, g.aircraft.front().id);
  EXPECT_EQ(f.route, p.routes.front());

  // A valid route other than the first is kept.
  if (p.routes.size() > 1) {
    f.route = p.routes[1];
    op::prepare(f, g);
    EXPECT_EQ(f.route, p.routes[1]);
  }

  // No valid route: none, no plan, a rejection.
  for (engine::state::Route& r : g.routes) r.origin = data::airports::airport_index("NBO").value();
  p = op::prepare(f, g);
  EXPECT_FALSE(f.route);
  EXPECT_FALSE(p.plan);
  EXPECT_FALSE(p.validation);
}

// ---- the preview bar ----

TEST(PlannerBar, SegmentsInOrderWithTheirTexts) {
  const RotationPlan p = plan_of(125, 50, 75);
  const auto segs = op::bar_segments(p, ui::ops::ROUTE_PALETTE[0]);
  const std::vector<std::string> want = {"OUT 2h 05m", "50m", "RETURN 2h 05m", "75m"};
  for (std::size_t i = 0; i < segs.size(); ++i) EXPECT_EQ(op::segment_text(segs[i]), want[i]) << i;
  EXPECT_EQ(segs[1].from, 125u);
  EXPECT_EQ(segs[1].to, 175u);
  EXPECT_EQ(segs[3].to, p.rotation_min);
  EXPECT_TRUE(segs[0].solid);
  EXPECT_FALSE(segs[1].solid);
  EXPECT_EQ(segs[2].colour, ui::hud::lighten(ui::ops::ROUTE_PALETTE[0], 0.28f));
  // A turnaround of 0 is an empty segment (the bar skips it).
  const auto flat = op::bar_segments(plan_of(60, 0, 30), ui::ops::ROUTE_PALETTE[0]);
  EXPECT_EQ(flat[1].from, flat[1].to);
}

TEST(PlannerBar, ScaleMapsOffsetsAndALengthOfZeroDividesByOne) {
  struct Case {
    uint32_t offset, length;
    float want;
  };
  for (const Case c : {Case{0, 300, 100.0f}, Case{150, 300, 250.0f}, Case{300, 300, 400.0f}, Case{0, 0, 100.0f},
                       Case{1, 0, 400.0f}})
    EXPECT_FLOAT_EQ(op::bar_x(c.offset, c.length, 100.0f, 400.0f), c.want) << c.offset << "/" << c.length;
}

TEST(PlannerBar, MarkerRowsFollowThe78PointRule) {
  struct Case {
    std::vector<float> xs;
    std::vector<uint8_t> rows;
  };
  const Case cases[] = {
      {{0, 100, 200, 300, 400}, {1, 1, 1, 1, 1}},    // all far apart
      {{0, 50, 100, 300, 320}, {1, 2, 1, 1, 2}},     // close ones drop to row 2
      {{0, 10, 20, 30, 200}, {1, 2, 1, 1, 1}},       // row 2 busy too: stay in row 1
      {{-5000, -4990, 0, 1, 2}, {1, 2, 1, 2, 1}},    // the first marker always has room
  };
  for (const Case& c : cases) EXPECT_EQ(op::marker_rows(c.xs), c.rows);
}

TEST(PlannerBar, ASecondLabelRowHangsBelowTheFirstRowsLabels) {
  const std::vector<uint8_t> one = {1, 1, 1, 1, 1}, two = {1, 2, 1, 1, 2};
  const op::LabelBand row1 = op::marker_label_band(1), row2 = op::marker_label_band(2);
  // Each band is a real band, the second wholly below the first.
  EXPECT_LT(row1.top, row1.bottom);
  EXPECT_LT(row2.top, row2.bottom);
  EXPECT_GE(row2.top, row1.bottom);
  // The bar is tall enough for the rows it has, and no taller with one row.
  EXPECT_LE(row1.bottom, op::bar_height(one));
  EXPECT_LE(row2.bottom, op::bar_height(two));
  EXPECT_LT(op::bar_height(one), op::bar_height(two));
  // The band the tab keeps for the bar holds either.
  EXPECT_GE(op::BAR_BAND_HEIGHT, op::bar_height(two));
}

TEST(PlannerBar, ClockTextsCarryTheDaysPastMidnight) {
  struct Case {
    uint32_t dep, offset;
    const char* want;
  };
  for (const Case c : {Case{540, 0, "09:00"}, Case{1320, 0, "22:00"}, Case{1320, 120, "00:00 +1d"},
                       Case{1320, 300, "03:00 +1d"}, Case{495, 1440, "08:15 +1d"}, Case{0, 2 * 1440 + 5, "00:05 +2d"},
                       Case{1320, 119, "23:59"}})
    EXPECT_EQ(op::marker_clock(c.dep, c.offset), c.want) << c.dep << "+" << c.offset;
}

TEST(PlannerBar, MarkersNameBothEndsAndReady) {
  const auto m = op::bar_markers(plan_of(100, 40, 30), "JNB", "CPT");
  const std::vector<std::pair<std::string, uint32_t>> want = {
      {"DEP JNB", 0}, {"ARR CPT", 100}, {"DEP CPT", 140}, {"ARR JNB", 240}, {"READY", 270}};
  for (std::size_t i = 0; i < m.size(); ++i) {
    EXPECT_EQ(m[i].label, want[i].first);
    EXPECT_EQ(m[i].offset, want[i].second);
  }
}

TEST(PlannerBar, TheLightRunsAlongTheTrackAndStartsOverEveryFewSeconds) {
  // Always on the track, and moving forwards between two wraps.
  float last = op::light_fraction(0.0);
  EXPECT_FLOAT_EQ(last, 0.0f);
  int wraps = 0;
  for (int i = 1; i <= 2000; ++i) {  // 20 seconds in steps of 10 ms
    const float x = op::light_fraction(double(i) * 0.01);
    ASSERT_GE(x, 0.0f) << i;
    ASSERT_LT(x, 1.0f) << i;
    if (x < last) ++wraps;
    last = x;
  }
  // A pass takes a few seconds: neither a flicker nor a crawl.
  EXPECT_GE(wraps, 2);
  EXPECT_LE(wraps, 6);
  // The same moment, the same place; a clock that is no number leaves it at the start.
  EXPECT_FLOAT_EQ(op::light_fraction(3.7), op::light_fraction(3.7));
  EXPECT_FLOAT_EQ(op::light_fraction(std::numeric_limits<double>::quiet_NaN()), 0.0f);
  EXPECT_FLOAT_EQ(op::light_fraction(std::numeric_limits<double>::infinity()), 0.0f);
}

// ---- economics and the list ----

TEST(PlannerEconomics, CabinCrewIsOnePer50SeatsAndNoneOnAFreighter) {
  const auto& atr = data::aircraft::aircraft_type("AT76");
  ASSERT_FALSE(atr.is_freighter());
  const data::aircraft::AircraftType* freighter = nullptr;
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES)
    if (t.is_freighter()) freighter = &t;
  ASSERT_NE(freighter, nullptr);
  struct Case {
    uint32_t y, j, f, want;
  };
  // The planner shows the engine's count, the one the flights roster.
  auto crew = [](std::string_view type, engine::state::Cabin cabin) {
    engine::state::Aircraft a;
    a.type_id = std::string(type);
    a.cabin = cabin;
    return engine::flights::cabin_crew_needed(a);
  };
  for (const Case c : {Case{0, 0, 0, 1}, Case{1, 0, 0, 1}, Case{50, 0, 0, 1}, Case{51, 0, 0, 2}, Case{40, 8, 3, 2},
                       Case{150, 0, 0, 3}, Case{151, 0, 0, 4}})
    EXPECT_EQ(crew(atr.code, {c.y, c.j, c.f}), c.want) << c.y << "/" << c.j << "/" << c.f;
  EXPECT_EQ(crew(freighter->code, {200, 0, 0}), 0u);
}

TEST(PlannerEconomics, ProfitPerRotationIsBothLegsRounded) {
  struct Case {
    double out_rev, out_cost, back_rev, back_cost, want;
  };
  for (const Case c : {Case{1000.2, 500.0, 200.0, 100.0, 600.0}, Case{100.25, 0.0, 0.25, 0.0, 101.0},
                       Case{0.0, 0.5, 0.0, 0.0, -1.0}, Case{10.0, 10.0, 0.0, 0.0, 0.0},
                       Case{0.0, 100.5, 0.0, 0.0, -101.0}}) {
    GameState::RouteEstimate out, back;
    out.econ.ticket = {c.out_rev, 0.0, 0.0};
    out.econ.fuel = c.out_cost;
    back.econ.ticket = {c.back_rev, 0.0, 0.0};
    back.econ.fuel = c.back_cost;
    EXPECT_EQ(op::rotation_profit(out, back), c.want) << c.out_rev;
  }
  EXPECT_EQ(engine::fmt_money_rounded(0.0), "R 0");
  EXPECT_EQ(engine::fmt_money_rounded(-1.0), "-R 1");
  EXPECT_EQ(engine::fmt_money_rounded(std::numeric_limits<double>::quiet_NaN()), "R 0");
  EXPECT_EQ(engine::fmt_money_rounded(1e300), engine::fmt_money(std::numeric_limits<int64_t>::max()));
}

TEST(PlannerList, SubtitlesSayWeeklyOrOneOffWithTheGroundTime) {
  struct Case {
    uint32_t dep;
    std::optional<uint64_t> once_at;
    uint32_t extra;
    const char* want;
  };
  const Case cases[] = {
      {450, std::nullopt, 0, "DEPARTS 07:30"},
      {450, std::nullopt, 30, "DEPARTS 07:30 · +30m ground"},
      {1440 + 450, std::nullopt, 0, "DEPARTS 07:30"},
      {450, DAY + 450, 0, "ONE-OFF · Sat 02 Jan 2027 07:30"},
      {1435, 3 * DAY + 1435, 15, "ONE-OFF · Mon 04 Jan 2027 23:55 · +15m ground"},
  };
  for (const Case& c : cases) {
    ScheduleEntry e;
    e.dep_minute = c.dep;
    e.once_at = c.once_at;
    e.extra_ground_min = c.extra;
    EXPECT_EQ(op::schedule_subtitle(e), c.want);
  }
}

TEST(PlannerForm, TheFormsAreaEndsUnderTheLastRowItShowsWhole) {
  const std::vector<float> rows = {20, 58, 96, 130, 180, 260};
  struct Case {
    const char* name;
    float offset, room, want;
  };
  const Case cases[] = {
      {"at the top, between two rows", 0, 120, 96 + op::ROW_END_ROOM},
      {"a row ending right at the edge less its room", 0, 130 + op::ROW_END_ROOM, 130 + op::ROW_END_ROOM},
      {"a row a point too long", 0, 129.0f + op::ROW_END_ROOM, 96 + op::ROW_END_ROOM},
      {"scrolled", 50, 120, 130 - 50 + op::ROW_END_ROOM},
      {"scrolled to the end: the last row ends the area", 150, 110, 110},
      {"everything fits", 0, 400, 400},
      {"not even the first row fits", 0, 10, 10},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(op::whole_rows_height(rows, c.offset, c.room), c.want) << c.name;
  EXPECT_FLOAT_EQ(op::whole_rows_height({}, 0, 120), 120) << "not laid out yet";
}

TEST(PlannerTab, TheFormsScrollAreaCutsNoRowAtItsFootAndTheButtonStaysPut) {
  // A fleet of eleven: the form scrolls in both windows. Wherever it is
  // scrolled to, the area ends under a row it shows whole, and the add
  // button under it does not move.
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(game_fixture::grown_game(60), o);
    open_planner(d);
    d.frames(2);
    const ui::test::Widget first = d.find(d.game().aircraft.front().registration, {.kind = Kind::Button});
    const ui::tk::Rect button = d.find("Add rotation", {.kind = Kind::Button}).rect;
    bool scrolls = false;
    for (int turn = 0; turn < 40; ++turn) {
      const ui::tk::Rect clip = d.find(d.game().aircraft.front().registration, {.kind = Kind::Button, .hidden_ok = true}).clip;
      for (const ui::test::Widget& w : d.probe().widgets) {
        if (w.clip.min.x != clip.min.x || w.clip.max.y != clip.max.y || w.rect.width() <= 0.0f) continue;
        scrolls = scrolls || w.rect.max.y > clip.max.y;
        EXPECT_FALSE(w.rect.min.y < clip.max.y - 0.5f && w.rect.max.y > clip.max.y + 0.5f)
            << "\"" << w.label << "\" cut at the area's foot after " << turn << " notches";
      }
      EXPECT_LT(clip.max.y, button.min.y);
      EXPECT_EQ(d.find("Add rotation", {.kind = Kind::Button}).rect, button) << turn << " notches";
      d.wheel(first.rect.center(), -0.5f);
      d.frames(3);
    }
    EXPECT_TRUE(scrolls) << "the form should need scrolling here";
  }
}

TEST(PlannerForm, KeptRoutesAreTheEnginesAnswerThroughGameChanges) {
  GameState g = game_fixture::grown_game(60);
  ASSERT_GE(g.aircraft.size(), 3u);
  op::KeptRoutes kept;
  auto check = [&](const char* step) {
    for (const auto& a : g.aircraft)
      EXPECT_EQ(op::kept_valid_routes(kept, g, a.id), op::valid_routes(g, a.id)) << step << ", " << a.registration;
  };
  check("as grown");
  const uint32_t first = g.aircraft.front().id;
  EXPECT_EQ(op::kept_valid_routes(kept, g, first), op::valid_routes(g, first));
  const uint32_t again = kept.works;
  EXPECT_EQ(op::kept_valid_routes(kept, g, first), op::valid_routes(g, first));
  EXPECT_EQ(kept.works, again) << "one aircraft asked twice";

  struct Step {
    const char* name;
    void (*apply)(GameState&);
  };
  const Step steps[] = {
      {"grounded", [](GameState& x) { x.aircraft.front().grounded = true; }},
      {"back in service", [](GameState& x) { x.aircraft.front().grounded = false; }},
      {"seats taken out", [](GameState& x) { x.aircraft.front().cabin = {}; }},
      {"based elsewhere", [](GameState& x) { x.aircraft.front().base = x.aircraft.back().base + 1; }},
      {"another type", [](GameState& x) { x.aircraft.front().type_id = x.aircraft.back().type_id; }},
      {"a route closed", [](GameState& x) { x.routes.erase(x.routes.begin()); }},
      {"a route's far end changed", [](GameState& x) { std::swap(x.routes.front().dest, x.routes.back().dest); }},
      {"an aircraft sold", [](GameState& x) { x.aircraft.erase(x.aircraft.begin() + 1); }},
  };
  for (const Step& s : steps) {
    s.apply(g);
    check(s.name);
  }
}

TEST(PlannerForm, WeekdayPillsFillOneRowWhereTheyFitAndStayReadable) {
  // The seven pills and their gaps in one row of this width.
  auto row = [](float available) { return 7.0f * op::day_pill_width(available) + 6.0f * op::DAY_PILL_GAP; };
  const float narrowest_row = row(0.0f);
  float last = 0.0f;
  for (float available = 0.0f; available <= 2000.0f; available += 1.0f) {
    const float w = op::day_pill_width(available);
    // Never narrower than on the narrowest column, never shrinking as the row grows.
    EXPECT_GE(w, op::day_pill_width(0.0f)) << available;
    EXPECT_GE(w, last) << available;
    last = w;
    // Where a row of the narrowest pills fits, the pills stay on one row.
    if (available >= narrowest_row) {
      EXPECT_LE(row(available), available + 1e-3f) << available;
    }
  }
  // They stop growing: a wide column does not get giant pills.
  EXPECT_FLOAT_EQ(op::day_pill_width(2000.0f), op::day_pill_width(5000.0f));
  EXPECT_LT(op::day_pill_width(2000.0f), 2000.0f / 7.0f);
}

TEST(PlannerList, RoutesEightIdsApartShareAStripeColour) {
  for (uint32_t id : {1u, 7u, 12u, 4000000000u}) EXPECT_EQ(ui::ops::route_colour(id), ui::ops::route_colour(id + 8));
  EXPECT_NE(ui::ops::route_colour(1), ui::ops::route_colour(2));
}

// ---- the tab, driven ----

TEST(PlannerTab, FirstVisitChoosesTheFirstAircraftAndRouteAtNineEveryDay) {
  Driver d = Driver::demo();
  ASSERT_TRUE(d.game().is_unlocked(engine::design::Feature::WeeklySchedules));
  open_planner(d);
  const PlannerForm& f = form(d);
  EXPECT_EQ(f.aircraft, d.game().aircraft.front().id);
  EXPECT_EQ(f.route, op::valid_routes(d.game(), d.game().aircraft.front().id).front());
  EXPECT_EQ(f.hour, 9u);
  EXPECT_EQ(f.minute, 0u);
  EXPECT_EQ(f.extra_ground_min, 0u);
  EXPECT_EQ(f.days, PlannerForm{}.days);
  EXPECT_FALSE(f.one_off);
  EXPECT_TRUE(d.find(d.game().aircraft.front().registration, {.kind = Kind::Button}).selected);
  EXPECT_TRUE(d.sees_text("READY"));
  // The demo's first aircraft already flies its route every day, so the
  // default form is refused, in the schedule validation's own words.
  PlannerForm probe = f;
  const op::Prepared prep = op::prepare(probe, d.game());
  ASSERT_FALSE(prep.validation.has_value());
  EXPECT_NE(prep.validation.error().find("already has a rotation"), std::string::npos) << prep.validation.error();
  EXPECT_TRUE(d.sees_text(prep.validation.error()));
  EXPECT_FALSE(d.sees_text("Valid: ready to schedule"));
  EXPECT_TRUE(d.sees_text("Profit per rotation"));
}

TEST(PlannerTab, AnotherAircraftKeepsItsRouteWhereValid) {
  Driver d = Driver::demo();
  open_planner(d);
  const auto& second = d.game().aircraft[1];
  const std::optional<uint32_t> before = form(d).route;
  d.click(second.registration, {.kind = Kind::Button});
  EXPECT_EQ(form(d).aircraft, second.id);
  const std::vector<uint32_t> valid = op::valid_routes(d.game(), second.id);
  const bool kept = before && std::find(valid.begin(), valid.end(), *before) != valid.end();
  EXPECT_EQ(form(d).route, kept ? before : (valid.empty() ? std::nullopt : std::optional(valid.front())));
}

TEST(PlannerTab, NoWeekdayDisablesAddingAndDailySelectsAll) {
  Driver d = Driver::demo();
  clear_timetable(d.game());
  open_planner(d);
  d.scroll_to("Add rotation", {.kind = Kind::Button});
  EXPECT_TRUE(d.find("Add rotation", {.kind = Kind::Button}).enabled);
  form(d).days = {};
  d.frames(2);
  EXPECT_FALSE(d.find("Add rotation", {.kind = Kind::Button}).enabled);
  EXPECT_TRUE(d.sees_text("Choose at least one day of the week."));
  d.scroll_to("Daily", {.kind = Kind::Button});
  d.click("Daily", {.kind = Kind::Button});
  EXPECT_EQ(form(d).days, PlannerForm{}.days);
  EXPECT_TRUE(d.find("Daily", {.kind = Kind::Button}).selected);
  EXPECT_FALSE(d.find("Weekdays", {.kind = Kind::Button}).selected);
  EXPECT_FALSE(d.find("Weekends", {.kind = Kind::Button}).selected);
  // A day pill toggles its day, and the preset no longer matches.
  d.click("Sat", {.kind = Kind::Toggle});
  EXPECT_FALSE(form(d).days[5]);
  EXPECT_FALSE(d.find("Daily", {.kind = Kind::Button}).selected);
}

TEST(PlannerTab, AddingAWeeklyRotationMakesTheFormsEntry) {
  Driver d = Driver::demo();
  clear_timetable(d.game());
  open_planner(d);
  form(d).hour = 7;
  form(d).minute = 35;
  form(d).extra_ground_min = 30;
  form(d).days = {true, false, true, false, true, false, false};
  d.frames(2);
  d.scroll_to("Add rotation", {.kind = Kind::Button});
  d.click("Add rotation", {.kind = Kind::Button});
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(d.toasts().back(), "Rotation added to the timetable.");
  ASSERT_EQ(d.game().schedules.size(), 1u);
  const ScheduleEntry& e = d.game().schedules.back();
  EXPECT_EQ(e.aircraft_id, *form(d).aircraft);
  EXPECT_EQ(e.route_id, *form(d).route);
  EXPECT_EQ(e.dep_minute, 7u * 60 + 35);
  EXPECT_EQ(e.extra_ground_min, 30u);
  EXPECT_EQ(e.days, form(d).days);
  EXPECT_FALSE(e.once_at);
  // The form keeps its values for the next entry, and the list shows it.
  EXPECT_EQ(form(d).hour, 7u);
  EXPECT_TRUE(d.sees_text("DEPARTS 07:35 · +30M GROUND"));
}

TEST(PlannerTab, AddingAOneOffFlightBooksTheChosenDay) {
  Driver d = Driver::demo();
  clear_timetable(d.game());
  open_planner(d);
  d.click("One-off flight", {.kind = Kind::Segment});
  EXPECT_TRUE(form(d).one_off);
  form(d).days_ahead = 2;
  form(d).hour = 10;
  form(d).minute = 15;
  d.frames(2);
  const uint64_t want = op::one_off_start(form(d), d.game().minute);
  d.scroll_to("", {.kind = Kind::Number, .caption = "Days from today"});
  EXPECT_TRUE(d.sees_text(engine::time::short_date_string(want)));
  EXPECT_TRUE(d.sees_text("10:15"));
  d.scroll_to("Add one-off flight", {.kind = Kind::Button});
  d.click("Add one-off flight", {.kind = Kind::Button});
  EXPECT_EQ(d.toasts().back(), "One-off flight scheduled.");
  ASSERT_EQ(d.game().schedules.size(), 1u);
  const ScheduleEntry& e = d.game().schedules.back();
  EXPECT_EQ(e.once_at, want);
  EXPECT_EQ(e.dep_minute, uint32_t(want % DAY));
  EXPECT_EQ(e.days, (std::array<bool, 7>{}));
  d.png("one_off");
}

// A time the rules refuse is kept as the player set it: the add button is
// off, the game's reason shows under it with the earliest time allowed, and
// nothing moves the time by itself, not even as the clock runs on.
TEST(PlannerTab, ARefusedTimeStaysAsTypedWithWhyAndTheEarliestTime) {
  Driver d = Driver::demo();
  clear_timetable(d.game());
  open_planner(d);
  d.click("One-off flight", {.kind = Kind::Segment});
  // Today, at the present time: less than the hour ahead the rules want.
  const uint64_t now = d.game().minute;
  form(d).days_ahead = 0;
  form(d).hour = now % DAY / 60;
  form(d).minute = (now % 60) / 5 * 5;
  const PlannerForm typed = form(d);
  d.frames(2);
  EXPECT_EQ(form(d), typed) << "the form keeps the typed time";
  const uint64_t earliest = d.game().earliest_departure(*form(d).aircraft, *form(d).route).value();
  const std::string why = "A one-off flight must start at least an hour in the future.";
  const std::string hint =
      fmt::format("Earliest: {} {}.", engine::time::date_string(earliest), engine::time::time_string(earliest));
  EXPECT_FALSE(d.find("Add one-off flight", {.kind = Kind::Button}).enabled);
  EXPECT_TRUE(d.sees_text(why + " " + hint));
  d.png("refused_time");

  // The clock runs on: still the typed time, still refused, the hint moves.
  d.advance_minutes(90);
  EXPECT_EQ(form(d).hour, typed.hour);
  EXPECT_EQ(form(d).minute, typed.minute);
  EXPECT_EQ(form(d).days_ahead, typed.days_ahead);
  EXPECT_FALSE(d.find("Add one-off flight", {.kind = Kind::Button}).enabled);
  const uint64_t later = d.game().earliest_departure(*form(d).aircraft, *form(d).route).value();
  EXPECT_GE(later, d.game().minute + 60);
  EXPECT_TRUE(d.sees_text(fmt::format("Earliest: {} {}.", engine::time::date_string(later),
                                      engine::time::time_string(later))));

  // The player takes the hint: the flight goes at that time.
  form(d).days_ahead = int64_t(later / DAY - d.game().minute / DAY);
  form(d).hour = later % DAY / 60;
  form(d).minute = later % 60;
  d.frames(2);
  EXPECT_FALSE(d.sees_text(why));
  EXPECT_TRUE(d.find("Add one-off flight", {.kind = Kind::Button}).enabled);
  d.click("Add one-off flight", {.kind = Kind::Button});
  ASSERT_EQ(d.game().schedules.size(), 1u);
  EXPECT_EQ(d.game().schedules.back().once_at, later);

  // Carried out anyway with a passed time (the game changed under the form),
  // the refusal is a warning with the game's text.
  ui::UiState& st = d.ui();
  PlannerForm passed = form(d);
  passed.days_ahead = 0;
  passed.hour = d.game().minute % DAY / 60;
  passed.minute = 0;
  const std::size_t before = d.toasts().size();
  const std::size_t entries = d.game().schedules.size();
  op::apply(d.game(), st, passed, {PlannerAction::Kind::AddOneOff, 0});
  ASSERT_EQ(d.toasts().size(), before + 1);
  EXPECT_EQ(d.toasts().back(), why);
  EXPECT_EQ(d.game().schedules.size(), entries);
}

// A one-off form on a day and time another of the aircraft's flights takes:
// the earliest time offered is on that day, after the taken rotation, not
// today; with ground time at the far end it is a time the form can book.
TEST(PlannerTab, TheEarliestTimeOfferedIsOnOrAfterTheFormsOwn) {
  for (const uint64_t ground : {uint64_t{0}, uint64_t{90}}) {
    SCOPED_TRACE(ground);
    Driver d = Driver::demo();
    clear_timetable(d.game());
    open_planner(d);
    d.click("One-off flight", {.kind = Kind::Segment});
    const uint32_t ac = *form(d).aircraft, route = *form(d).route;
    const uint64_t today = d.game().minute / DAY;
    const uint64_t taken = (today + 2) * DAY + 9 * 60;  // Wed 06 09:00
    ASSERT_TRUE(d.game().add_one_off(ac, route, taken, 0));
    form(d).days_ahead = 2;
    form(d).hour = 9;
    form(d).minute = 0;
    form(d).extra_ground_min = ground;
    d.frames(2);
    EXPECT_FALSE(d.find("Add one-off flight", {.kind = Kind::Button}).enabled);
    const uint64_t earliest =
        d.game()
            .earliest_departure(ac, route, {.not_before = taken, .extra_ground_min = uint32_t(ground)})
            .value();
    EXPECT_GE(earliest, taken + d.game().rotation_offsets(ac, route, 0)->second) << "after the taken rotation";
    EXPECT_EQ(earliest / DAY, today + 2) << "on the form's day";
    const std::string hint =
        fmt::format("Earliest: {} {}.", engine::time::date_string(earliest), engine::time::time_string(earliest));
    EXPECT_TRUE(d.sees_text(hint)) << hint;
    EXPECT_FALSE(d.sees_text(fmt::format("Earliest: {}", engine::time::date_string(today * DAY))))
        << "a time today offered";
    // Taken as offered, the form books.
    form(d).hour = earliest % DAY / 60;
    form(d).minute = earliest % 60;
    d.frames(2);
    EXPECT_TRUE(d.find("Add one-off flight", {.kind = Kind::Button}).enabled);
  }
}

TEST(PlannerForm, TheRefusalNoteNamesTheEarliestTimeOnlyWhenThereIsOne) {
  op::Prepared p;
  p.validation = RotationPlan{};
  EXPECT_EQ(op::refusal_note(p), "");
  p.validation = std::unexpected(std::string("ZS-ABC overlaps HA101 (JNB - CPT)."));
  EXPECT_EQ(op::refusal_note(p), "ZS-ABC overlaps HA101 (JNB - CPT).");
  p.earliest = 3 * DAY + 12 * 60 + 25;
  EXPECT_EQ(op::refusal_note(p), "ZS-ABC overlaps HA101 (JNB - CPT). Earliest: Mon 04 Jan 2027 12:25.");
}

// A new airline's first flights are one-offs: the day they go on stands by
// the add button, in view without scrolling, in both windows.
TEST(PlannerTab, TheDayOfAOneOffStandsByTheAddButtonAtBothSizes) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(int(o.width));
    engine::setup::NewGameConfig c;
    c.name = "Spree Air";
    c.code = "SPR";
    c.home_airport = data::airports::airport_index("BER").value();
    c.difficulty = engine::state::Difficulty::Easy;
    Driver d = Driver::new_game(c, o);
    open_planner(d);
    ASSERT_TRUE(form(d).one_off);
    const ui::test::Widget days = d.find("", {.kind = Kind::Number, .caption = "Days from today"});
    const ui::test::Widget add = d.find("Add one-off flight", {.kind = Kind::Button});
    EXPECT_TRUE(days.clip.contains_rect(days.rect)) << "cut off by a scroll area";
    EXPECT_TRUE(add.clip.contains_rect(add.rect));
    EXPECT_LE(days.rect.max.y, o.height);
    EXPECT_LE(add.rect.max.y, o.height);
    EXPECT_GE(days.rect.min.x, add.rect.max.x) << "beside the button";
    EXPECT_LT(days.rect.min.x - add.rect.max.x, 80.0f) << "right beside it (its minus button between)";
    EXPECT_TRUE(days.rect.center().y > add.rect.min.y && days.rect.center().y < add.rect.max.y) << "on its line";
    const uint64_t start = op::one_off_start(form(d), d.game().minute);
    for (const std::string& line : {engine::time::short_date_string(start), engine::time::time_string(start)}) {
      bool whole = false;
      for (const ui::tk::probe::Text& t : d.probe().texts)
        whole = whole || (t.text == line && t.visible == t.rect && t.rect.min.x > add.rect.max.x);
      EXPECT_TRUE(whole) << line << " is not shown whole beside the button";
    }
    d.png(fmt::format("days_by_button_{}", int(o.width)));
  }
}

TEST(PlannerTab, TheFormStaysPutWhenAChoiceChanges) {
  // Whichever aircraft and route is chosen (a rotation whose markers need a
  // second label row included), the form's rows keep their place, so the
  // next click lands where the player aims.
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(o.width);
    Driver d = Driver::with_game(game_fixture::grown_game(20), o);
    open_planner(d);
    const Find hour{.kind = Kind::Number, .caption = "Departure time (out leg)", .hidden_ok = true};
    const Find mode{.kind = Kind::Segment, .hidden_ok = true};
    const float hour_y = d.find("", hour).rect.min.y;
    const float mode_y = d.find("Weekly rotation", mode).rect.min.y;
    int choices = 0;
    for (const auto& a : d.game().aircraft) {
      form(d).aircraft = a.id;
      for (const uint32_t r : op::valid_routes(d.game(), a.id)) {
        form(d).route = r;
        d.frames(2);
        ++choices;
        ASSERT_FLOAT_EQ(d.find("", hour).rect.min.y, hour_y) << a.registration << " on route " << r;
        ASSERT_FLOAT_EQ(d.find("Weekly rotation", mode).rect.min.y, mode_y);
      }
    }
    EXPECT_GT(choices, 3);
  }
}

TEST(PlannerTab, TheAddButtonIsInViewWithoutScrollingAtBothSizes) {
  for (const Options o : {Options{}, COMPACT}) {
    for (const bool one_off : {false, true}) {
      SCOPED_TRACE(std::to_string(o.width) + (one_off ? " one-off" : " weekly"));
      Driver d = Driver::demo(o);
      clear_timetable(d.game());
      open_planner(d);
      if (one_off) d.click("One-off flight", {.kind = Kind::Segment});
      const std::string label = one_off ? "Add one-off flight" : "Add rotation";
      const ui::test::Widget b = d.find(label, {.kind = Kind::Button});
      EXPECT_TRUE(b.clip.contains_rect(b.rect)) << "cut off by its scroll area";
      EXPECT_LE(b.rect.max.y, o.height) << "below the window";
      EXPECT_TRUE(b.enabled) << "a valid plan";
      d.png(fmt::format("{}_{}", int(o.width), one_off ? "one_off" : "weekly"));
      d.click(label, {.kind = Kind::Button});
      EXPECT_EQ(d.game().schedules.size(), 1u);
    }
  }
}

// ---- what a booking needs, in view as the planner opens ----

namespace {

// A widget shown whole: nothing of it clipped by a scroll area, inside the window.
bool whole(const ui::test::Widget& w, const Options& o) {
  return w.rect.is_positive() && w.visible == w.rect && w.rect.min.x >= 0.0f && w.rect.min.y >= 0.0f &&
         w.rect.max.x <= o.width && w.rect.max.y <= o.height;
}

// Weekly timetables open for a new airline: its level and research as the rule asks.
void open_weekly(GameState& g) {
  const engine::design::UnlockRule& rule = g.design.rule(engine::design::Feature::WeeklySchedules);
  g.airline.xp = std::max(g.airline.xp, engine::progression::level_threshold(rule.level));
  if (rule.research) {
    uint8_t& level = g.research.levels[std::size_t(rule.research->area)];
    level = std::max(level, rule.research->level);
  }
  ASSERT_TRUE(g.is_unlocked(engine::design::Feature::WeeklySchedules));
}

// A new airline at JNB.
Driver pair_air(const Options& o) {
  engine::setup::NewGameConfig c;
  c.name = "Pair Air";
  c.code = "PRA";
  c.home_airport = data::airports::airport_index("JNB").value();
  return Driver::new_game(c, o);
}

// A second aircraft bought beside the first (a small one a new airline can
// afford), and weekly timetables opened when asked.
void second_aircraft(GameState& g, bool weekly) {
  const std::string type = "B1900D";
  const auto bought = g.buy_aircraft(type, g.airline.home_airport, data::aircraft::aircraft_type(type).default_cabin);
  EXPECT_TRUE(bought) << bought.error();
  EXPECT_EQ(g.aircraft.size(), 2u);
  if (weekly) open_weekly(g);
}

}  // namespace

// Aircraft, route, time, the days (or the day from today) and the add
// button: all whole on screen as the tab opens, without a scroll, in both
// windows, in both modes, on a new airline with two aircraft, the demo and a
// grown airline whose long lists scroll instead of pushing the rest down.
TEST(PlannerTab, EverythingABookingNeedsIsInViewAsThePlannerOpens) {
  struct Case {
    const char* name;
    int airline;       // 0 a new airline with two aircraft, 1 the demo, 2 a grown airline
    bool weekly_open;  // a new airline's weekly timetables opened
    bool weekly;       // the mode the form is in
  };
  const Case cases[] = {{"new airline, one-off (weekly locked)", 0, false, false},
                        {"new airline, weekly", 0, true, true},
                        {"new airline, weekly open, one-off", 0, true, false},
                        {"demo, weekly", 1, true, true},
                        {"demo, one-off", 1, true, false},
                        {"grown airline, weekly", 2, true, true},
                        {"grown airline, one-off", 2, true, false}};
  for (const Options o : {Options{}, COMPACT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{} at {}", c.name, int(o.width)));
      Driver d = c.airline == 0   ? pair_air(o)
                 : c.airline == 1 ? Driver::demo(o)
                                  : Driver::with_game(game_fixture::grown_game(60), o);
      if (c.airline == 0) second_aircraft(d.game(), c.weekly_open);
      open_planner(d);
      if (c.weekly_open) {
        form(d).one_off = !c.weekly;
        d.frames(3);
      }
      ASSERT_EQ(form(d).one_off, !c.weekly);
      const GameState& g = d.game();
      const engine::state::Aircraft& a = *g.aircraft_by_id(*form(d).aircraft);
      EXPECT_TRUE(whole(d.find(a.registration, {.kind = Kind::Button, .hidden_ok = true}), o)) << "the aircraft";
      ASSERT_TRUE(form(d).route);
      const engine::state::Route& r = *g.route_by_id(*form(d).route);
      EXPECT_TRUE(whole(d.find(engine::route_label(r.origin, r.dest), {.kind = Kind::Button, .hidden_ok = true}), o))
          << "the route";
      const std::string time = c.weekly ? "Departure time (out leg)" : "Departure time";
      EXPECT_TRUE(whole(d.find("", {.kind = Kind::Number, .caption = time, .hidden_ok = true}), o)) << "the hour";
      EXPECT_TRUE(whole(d.find("", {.kind = Kind::Number, .caption = ":", .hidden_ok = true}), o)) << "the minute";
      if (c.weekly) {
        const float line = d.find("Mon", {.kind = Kind::Toggle, .hidden_ok = true}).rect.min.y;
        for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
          const ui::test::Widget w = d.find(day, {.kind = Kind::Toggle, .hidden_ok = true});
          EXPECT_TRUE(whole(w, o)) << day;
          EXPECT_FLOAT_EQ(w.rect.min.y, line) << day << " wraps to a second line";
        }
      } else {
        EXPECT_TRUE(whole(d.find("", {.kind = Kind::Number, .caption = "Days from today", .hidden_ok = true}), o))
            << "the day";
      }
      EXPECT_TRUE(whole(d.find(c.weekly ? "Add rotation" : "Add one-off flight", {.kind = Kind::Button, .hidden_ok = true}),
                        o))
          << "the add button";
      d.png(fmt::format("booking_{}_{}_{}", int(o.width), c.airline, c.weekly ? "weekly" : "one_off"));
    }
  }
}

// A grown airline's lists scroll in their own areas; scrolled to their ends,
// the time, the days and the add button stay where they were.
TEST(PlannerTab, LongListsScrollAndTheRestStaysPut) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(int(o.width));
    Driver d = Driver::with_game(game_fixture::grown_game(60), o);
    open_planner(d);
    d.frames(3);
    const GameState& g = d.game();
    const Find hour{.kind = Kind::Number, .caption = "Departure time (out leg)", .hidden_ok = true};
    const ui::tk::Rect hour_at = d.find("", hour).rect;
    const ui::tk::Rect add_at = d.find("Add rotation", {.kind = Kind::Button}).rect;
    const ui::test::Widget last = d.find(g.aircraft.back().registration, {.kind = Kind::Button, .hidden_ok = true});
    EXPECT_FALSE(whole(last, o)) << "eleven aircraft need more room than the list has";
    d.scroll_to(g.aircraft.back().registration, {.kind = Kind::Button});
    EXPECT_TRUE(whole(d.find(g.aircraft.back().registration, {.kind = Kind::Button}), o));
    EXPECT_EQ(d.find("", hour).rect, hour_at);
    EXPECT_EQ(d.find("Add rotation", {.kind = Kind::Button}).rect, add_at);
    // The routes keep their own area beside the aircraft's: one row of each in view.
    const ui::test::Widget route = d.find(engine::route_label(g.route_by_id(*form(d).route)->origin,
                                                              g.route_by_id(*form(d).route)->dest),
                                          {.kind = Kind::Button, .hidden_ok = true});
    EXPECT_TRUE(whole(route, o));
  }
}

TEST(PlannerForm, ListsShareTheRoomByWhatTheyNeed) {
  struct Case {
    const char* name;
    float room, aircraft, routes;
    op::ListRooms want;
  };
  const Case cases[] = {
      {"both fit", 300, 100, 150, {300, 300}},
      {"a short aircraft list keeps all it needs", 200, 60, 400, {60, 140}},
      {"a short route list keeps all it needs", 200, 400, 80, {120, 80}},
      {"both long: half each", 200, 400, 300, {100, 100}},
      {"not measured yet", 200, 0, 0, {200, 200}},
  };
  for (const Case& c : cases) {
    const op::ListRooms got = op::list_rooms(c.room, c.aircraft, c.routes);
    EXPECT_FLOAT_EQ(got.aircraft, c.want.aircraft) << c.name;
    EXPECT_FLOAT_EQ(got.routes, c.want.routes) << c.name;
  }
}

// The aircraft's schedules read in one order whatever the order they were
// added in: the weekly ones by their time, then the one-offs by day; the
// same order as the fleet's stat sheet.
TEST(PlannerTab, TheSchedulesListReadsInTimetableOrder) {
  for (const Options o : {Options{}, COMPACT}) {
    SCOPED_TRACE(int(o.width));
    Driver d = Driver::demo(o);
    clear_timetable(d.game());
    open_planner(d);
    GameState& g = d.game();
    const uint32_t ac = *form(d).aircraft, route = *form(d).route;
    const uint64_t today = g.minute / DAY;
    const std::array<bool, 7> monday = {true, false, false, false, false, false, false};
    // Added out of order: Tue 05, a weekly Monday 20:00, Mon 04, Wed 06.
    ASSERT_TRUE(g.add_one_off(ac, route, (today + 1) * DAY + 540, 0));
    ASSERT_TRUE(g.add_schedule(ac, route, 1200, monday, 0));
    ASSERT_TRUE(g.add_one_off(ac, route, today * DAY + 540, 0));
    ASSERT_TRUE(g.add_one_off(ac, route, (today + 2) * DAY + 540, 0));
    d.frames(3);
    std::vector<std::string> want;
    for (const ui::fleet::ScheduleRow& r : ui::fleet::schedule_summary(g, ac).rows) {
      ScheduleEntry e;
      e.dep_minute = r.dep_minute;
      e.once_at = r.once_at;
      want.push_back(engine::text::to_upper(op::schedule_subtitle(e)));
    }
    ASSERT_EQ(want.size(), 4u);
    EXPECT_TRUE(want[0].starts_with("DEPARTS 20:00")) << want[0];
    std::vector<std::pair<float, std::string>> drawn;
    for (const ui::tk::probe::Text& t : d.probe().texts)
      if (std::find(want.begin(), want.end(), engine::text::to_upper(t.text)) != want.end() && t.visible.is_positive())
        drawn.emplace_back(t.rect.min.y, engine::text::to_upper(t.text));
    std::sort(drawn.begin(), drawn.end());
    std::vector<std::string> order;
    for (const auto& [y, text] : drawn) order.push_back(text);
    // The list's area shows the first of them (two or more), in that order.
    ASSERT_GE(order.size(), 2u);
    want.resize(std::min(want.size(), order.size()));
    EXPECT_EQ(order, want);
    d.png(fmt::format("schedules_{}", int(o.width)));
  }
}

TEST(PlannerTab, DeletingAnEntryRemovesItAndSaysSo) {
  Driver d = Driver::demo();
  open_planner(d);
  const uint32_t ac = *form(d).aircraft;
  const std::vector<const ScheduleEntry*> before = d.game().schedules_for(ac);
  ASSERT_FALSE(before.empty()) << "the demo's aircraft fly rotations";
  const uint32_t gone = before.front()->id;
  d.click("Delete this schedule", {.index = 0});
  EXPECT_EQ(d.toasts().back(), "Schedule removed. Flights already under way will finish.");
  for (const ScheduleEntry& e : d.game().schedules) EXPECT_NE(e.id, gone);
  EXPECT_EQ(d.game().schedules_for(ac).size(), before.size() - 1);
}

TEST(PlannerTab, LockedWeeklySchedulesForceOneOff) {
  Driver d = starter();
  GameState& g = d.game();
  ASSERT_FALSE(g.is_unlocked(engine::design::Feature::WeeklySchedules));
  ASSERT_FALSE(g.aircraft.empty());
  ASSERT_FALSE(g.routes.empty()) << "a starter airline has its first route";
  open_planner(d);
  EXPECT_TRUE(form(d).one_off);
  EXPECT_TRUE(d.sees_text("Days from today"));
  d.scroll_to("Mon", {.kind = Kind::Toggle});
  EXPECT_TRUE(d.sees_text(g.require(engine::design::Feature::WeeklySchedules).error()));
  EXPECT_FALSE(d.find("Mon", {.kind = Kind::Toggle, .hidden_ok = true}).enabled);
  d.png("weekly_locked");
  // The weekday row only shows the form's days while weekly is locked.
  const std::array<bool, 7> days = form(d).days;
  d.click("Mon", {.kind = Kind::Toggle, .disabled_ok = true});
  EXPECT_EQ(form(d).days, days);
  // A click on the weekly segment shows the weekly controls for that frame
  // only; the next frames are one-off again.
  d.click("Weekly rotation", {.kind = Kind::Segment});
  EXPECT_TRUE(form(d).one_off);
  EXPECT_TRUE(d.has("Add one-off flight", {.kind = Kind::Button, .hidden_ok = true}));
}

TEST(PlannerTab, TheFormSurvivesLeavingTheTabAndADepartureInTheSameFrame) {
  Driver d = Driver::demo();
  open_planner(d);
  form(d).hour = 14;
  form(d).extra_ground_min = 45;
  d.frames(2);
  const PlannerForm kept = form(d);
  d.click("Depart", {.kind = Kind::Button});
  ASSERT_FALSE(d.toasts().empty());
  EXPECT_EQ(form(d), kept);
  d.click("Departures", {.kind = Kind::Segment});
  d.click("Planner", {.kind = Kind::Segment});
  EXPECT_EQ(form(d), kept);
}

TEST(PlannerTab, WithoutAircraftOnlyTheBuilderPanelShows) {
  Driver d = starter();
  d.game().aircraft.clear();
  open_planner(d);
  EXPECT_TRUE(d.sees_text("Buy or lease an aircraft to build a timetable"));
  EXPECT_FALSE(d.sees_text("Choose an aircraft and a route"));
  EXPECT_FALSE(d.sees_text("Select an aircraft and route"));
  EXPECT_FALSE(form(d).aircraft);
}

TEST(PlannerTab, TheCompactWindowKeepsTheFormReachable) {
  Driver d = Driver::demo(COMPACT);
  clear_timetable(d.game());
  open_planner(d);
  d.scroll_to("Add rotation", {.kind = Kind::Button});
  EXPECT_TRUE(d.find("Add rotation", {.kind = Kind::Button}).enabled);
  d.png("compact");
}

TEST(PlannerTab, AShortWindowScrollsThePageSoARotationCanStillBeAdded) {
  for (const float height : {680.0f, 600.0f}) {
    SCOPED_TRACE(height);
    Driver d = Driver::demo(Options{.width = 1099.0f, .height = height});
    clear_timetable(d.game());
    open_planner(d);
    d.scroll_to("Add rotation", {.kind = Kind::Button});
    d.png(fmt::format("short_window_{}", int(height)));
    d.click("Add rotation", {.kind = Kind::Button});
    ASSERT_FALSE(d.toasts().empty());
    EXPECT_EQ(d.toasts().back(), "Rotation added to the timetable.");
    EXPECT_EQ(d.game().schedules.size(), 1u);
  }
}

TEST(PlannerTab, AnAircraftWithoutAValidRouteShowsWhyAndCannotAdd) {
  Driver d = starter();
  d.game().routes.clear();
  open_planner(d);
  EXPECT_TRUE(d.sees_text("No valid route for this aircraft"));
  EXPECT_TRUE(d.sees_text("Choose an aircraft and a route"));
  EXPECT_TRUE(d.sees_text("Select an aircraft and route"));
  EXPECT_FALSE(form(d).route);
  d.scroll_to("Add one-off flight", {.kind = Kind::Button});
  EXPECT_FALSE(d.find("Add one-off flight", {.kind = Kind::Button}).enabled);
  d.click("Add one-off flight", {.kind = Kind::Button, .disabled_ok = true});
  EXPECT_TRUE(d.game().schedules.empty());
}

// ---- pictures (written when TW_DRIVER_PNG_DIR is set) ----

TEST(PlannerPictures, AGrownAirlinesBusiestAircraft) {
  GameState g = game_fixture::grown_game(20);
  // The aircraft with the most entries, a one-off with ground time among them.
  uint32_t busiest = g.aircraft.front().id;
  for (const auto& a : g.aircraft)
    if (g.schedules_for(a.id).size() > g.schedules_for(busiest).size()) busiest = a.id;
  for (const Options o : {Options{}, COMPACT}) {
    Driver d = Driver::with_game(g, o);
    form(d).aircraft = busiest;
    form(d).extra_ground_min = 45;
    open_planner(d);
    EXPECT_EQ(form(d).aircraft, busiest);
    d.png(o.width < 1100 ? "compact" : "wide");
  }
}
