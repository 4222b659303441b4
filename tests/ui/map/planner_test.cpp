// The route planner's steps and the map's own rules, as tables: entering,
// clicks in each state, back steps, the camera nudge and the actions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/rng.hpp"
#include "engine/demo.hpp"
#include "engine/setup.hpp"
#include "engine/state.hpp"
#include "ui/map/map.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/panels.hpp"
#include "ui/map/planner.hpp"
#include "ui/map/view.hpp"
#include "ui/shell/ui_state.hpp"

namespace map = ui::map;
namespace tk = ui::tk;
using std::nullopt;
using std::optional;

namespace {

using ui::test::row;

// The fixed seed gives every test the same starting game. The tests below lean on what it holds:
// JNB is its single base, and JNB to PLZ is a route that can be opened once.
engine::state::GameState demo() {
  engine::rng::Rng rng = engine::rng::Rng::seeded(2027);
  return engine::setup::demo_game_with(rng);
}

}  // namespace

TEST(MapPlanner, EnterPlannerTable) {
  // X is in none of the base lists, so it stands for an airport that can be a target but not an
  // origin. With bases {A, B} and X for both, the origin is dropped first, and the target then
  // goes because no origin is left.
  const uint64_t A = 1, B = 2, X = 7;
  struct Case {
    std::vector<uint64_t> bases;
    optional<uint64_t> origin, target;
    optional<uint64_t> want_origin, want_target;
  };
  const Case cases[] = {
      {{A}, nullopt, nullopt, A, nullopt},  // the only base becomes the origin
      {{A}, nullopt, X, A, X},
      {{A, B}, nullopt, X, nullopt, nullopt},  // a target needs an origin
      {{A, B}, X, X, nullopt, nullopt},        // a non-base origin is dropped
      {{A, B}, B, X, B, X},
      {{A, B}, B, B, B, nullopt},  // origin = target: the target goes
      {{}, A, X, nullopt, nullopt},
  };
  for (const Case& c : cases) {
    ui::MapUi m;
    // A leftover notice is planted so that the last check proves entering clears it, not that it
    // was never set.
    m.planner_notice = "old";
    m.enter_planner(c.bases, c.origin, c.target);
    EXPECT_TRUE(m.planner_on);
    EXPECT_EQ(m.planner_origin, c.want_origin);
    EXPECT_EQ(m.planner_target, c.want_target);
    EXPECT_FALSE(m.planner_notice);
  }
}

TEST(MapPlanner, BackStepTable) {
  using S = map::BackStep;
  struct Case {
    // The number of bases decides whether clearing the origin is a step of its own. With origin 1
    // and target 5, two bases give three steps, while one base goes straight from clearing the
    // target to leaving.
    std::size_t bases;
    optional<uint64_t> origin, target;
    std::vector<S> steps;  // until the planner is left
  };
  const Case cases[] = {
      {1, 1, 5, {S::ClearTarget, S::Leave}},  // the only base is never cleared on its own
      {1, 1, nullopt, {S::Leave}},
      {2, 1, 5, {S::ClearTarget, S::ClearOrigin, S::Leave}},
      {2, 1, nullopt, {S::ClearOrigin, S::Leave}},
      {2, nullopt, nullopt, {S::Leave}},
  };
  for (const Case& c : cases) {
    ui::MapUi m;
    m.planner_on = true;
    m.planner_origin = c.origin;
    m.planner_target = c.target;
    m.planner_notice = "n";
    for (S want : c.steps) {
      // Checked before each step, so a step that leaves the planner too early fails here and not
      // at the end of the list.
      ASSERT_TRUE(m.planner_on);
      EXPECT_EQ(map::back_step(m, c.bases), want);
    }
    EXPECT_FALSE(m.planner_on);
    // Leaving must wipe the notice as well, although no step in the table names it.
    EXPECT_FALSE(m.planner_origin || m.planner_target || m.planner_notice);
  }
}

TEST(MapPlanner, ClicksInEachState) {
  const std::vector<uint64_t> bases = {row("JNB"), row("CPT")};
  struct Case {
    // No clicked airport means the click landed on empty map.
    optional<uint64_t> origin, target, clicked;
    optional<uint64_t> want_origin, want_target;
    bool notice;
  };
  const uint64_t jnb = row("JNB"), cpt = row("CPT"), dur = row("DUR"), lhr = row("LHR");
  const Case cases[] = {
      {nullopt, nullopt, jnb, jnb, nullopt, false},   // a base becomes the origin
      {nullopt, nullopt, dur, nullopt, nullopt, true},  // a non-base is refused with the notice
      {nullopt, nullopt, nullopt, nullopt, nullopt, false},  // empty map does nothing
      {jnb, nullopt, lhr, jnb, lhr, false},           // locks a target of any kind
      {jnb, lhr, dur, jnb, dur, false},               // replaces it
      {jnb, lhr, jnb, jnb, nullopt, false},           // the origin again clears it
      {jnb, nullopt, cpt, jnb, cpt, false},           // another base is a target too
  };
  for (const Case& c : cases) {
    ui::MapUi m;
    m.planner_on = true;
    m.planner_origin = c.origin;
    m.planner_target = c.target;
    // The last argument is the time of the click. A refused click stamps it on the notice, which
    // is why the refused row expects 12.5 in notice_time.
    map::planner_click(m, bases, c.clicked, 12.5);
    EXPECT_EQ(m.planner_origin, c.want_origin);
    EXPECT_EQ(m.planner_target, c.want_target);
    EXPECT_EQ(m.planner_notice.has_value(), c.notice);
    // The text can be spelled out because the one row with a notice clicks DUR. The check also
    // keeps an empty notice from being read in the other rows.
    if (c.notice) {
      EXPECT_EQ(*m.planner_notice, "DUR is not one of your bases. Routes start at a base.");
      EXPECT_DOUBLE_EQ(m.notice_time, 12.5);
    }
  }
}

TEST(MapPlanner, CameraNudgeTable) {
  // Map 1000 wide from x 100, no side panel yet: the panel to come is 640.
  const tk::Rect mr = tk::Rect::from_xyxy(100, 0, 1100, 800);
  struct Case {
    float pointer_x;
    float panel;
    bool compact;
    optional<float> shift;  // points the clicked point moves; none: no nudge
  };
  // w = 640, p = x - 320, lo = 160, hi = 1100 - 640 - 60 = 400.
  const Case cases[] = {
      {600, 0, false, nullopt},   // p 280 lies between lo and hi
      {900, 0, false, -180.0f},   // p 580 > hi 400
      {300, 0, false, 180.0f},    // p -20 < lo 160
      {900, 0, true, nullopt},    // compact: never
      {900, 540, false, nullopt}, // w 100: p 850, hi 940
  };
  for (const Case& c : cases) {
    ui::MapUi m;
    m.centre = {0.5, 0.5};
    m.zoom = 2.0f;
    // The width the panel already has comes off the 640 still to come: at 540 it grows by 100
    // more, so the point at 900 would slide by 50 to 850, inside the limit of 940, and nothing
    // moves.
    m.panel_width = c.panel;
    const tk::Rect vr = map::view_rect(mr, c.panel);
    const auto cam = map::marker_nudge(m, mr, vr, c.compact, ImVec2(c.pointer_x, 400));
    // Stops the test on a mismatch, so the shift read below is known to be set whenever a camera
    // came back.
    ASSERT_EQ(cam.has_value(), c.shift.has_value()) << c.pointer_x;
    if (cam) {
      // At zoom 2 the world is twice the view's width in points, so a shift is divided by that to
      // become world units. The sign turns round: to move the point 180 left, the centre goes
      // right by 180 / (2 x width).
      EXPECT_NEAR(cam->x, 0.5 - *c.shift / (2.0 * vr.width()), 1e-9);
      EXPECT_EQ(cam->y, 0.5);
      EXPECT_EQ(cam->zoom, 2.0f);
    }
  }
  // Narrower than 940, or no pointer: no nudge.
  ui::MapUi m;
  // The width limit is on the view, the third argument, not on the map: the 700 wide map further
  // down still gets a nudge because its view is 1000 wide.
  const tk::Rect small = tk::Rect::from_xyxy(0, 0, 900, 800);
  EXPECT_FALSE(map::marker_nudge(m, small, small, false, ImVec2(850, 10)));
  EXPECT_FALSE(map::marker_nudge(m, mr, mr, false, nullopt));
  // Too narrow for both margins: the middle of what is left.
  const tk::Rect mid = tk::Rect::from_xyxy(0, 0, 700, 800);
  // With 640 to come, 60 points stay free and their middle is 30. The pointer at 500 would slide
  // to 180, so it must move 150 left. In a world 1000 points wide that takes the centre from 0.5
  // to 0.65.
  const tk::Rect wide_view = tk::Rect::from_xyxy(-150, 0, 850, 800);
  m.zoom = 1.0f;
  const auto cam = map::marker_nudge(m, mid, wide_view, false, ImVec2(500, 10));
  ASSERT_TRUE(cam);
  EXPECT_NEAR(cam->x, map::wrap_x(0.5 - (30.0 - 180.0) / 1000.0), 1e-9);
}

TEST(MapPlanner, OpenRouteSucceedsOnceAndTheSecondIsRefused) {
  engine::state::GameState g = demo();
  ui::UiState st;
  const uint64_t jnb = row("JNB"), pe = row("PLZ");
  st.map.planner_on = true;
  st.map.planner_origin = jnb;
  st.map.planner_target = pe;
  const std::size_t routes = g.routes.size();
  // The same request twice in one batch: the second is judged against the game as the first left
  // it.
  std::vector<map::panels::Action> acts = {map::panels::OpenRoute{jnb, pe}, map::panels::OpenRoute{jnb, pe}};
  // The expected text is taken from a copy that already has the route, so the real game is still
  // untouched when the actions run.
  const std::string refusal = [&] {
    engine::state::GameState copy = g;
    (void)copy.open_route(jnb, pe);
    return copy.validate_route(jnb, pe).error();
  }();
  map::run_actions(acts, g, st, tk::Rect::from_xyxy(0, 0, 1600, 900));
  EXPECT_EQ(g.routes.size(), routes + 1);
  // The first request closes the planner and selects the target, and the refusal after it undoes
  // neither. The success itself raises no toast, so the single one is the refusal's.
  EXPECT_FALSE(st.map.planner_on);
  EXPECT_EQ(st.map.selected, pe);
  ASSERT_EQ(st.toasts.size(), 1u);
  EXPECT_EQ(st.toasts[0].text, refusal);
  EXPECT_EQ(st.toasts[0].level, engine::state::NoteLevel::Warning);
  EXPECT_TRUE(st.toasts[0].title.empty());
  // Running the actions empties the list, so a request cannot run again on the next call.
  EXPECT_TRUE(acts.empty());
}

TEST(MapPlanner, RefusedOpenRouteKeepsThePlanner) {
  engine::state::GameState g = demo();
  ui::UiState st;
  const uint64_t jnb = row("JNB"), cpt = row("CPT");
  st.map.enter_planner(g.bases(), jnb, cpt);
  std::vector<map::panels::Action> acts = {map::panels::OpenRoute{jnb, cpt}};
  // This needs a demo game that refuses JNB to CPT, or there would be no error to read.
  const std::string message = g.validate_route(jnb, cpt).error();
  map::run_actions(acts, g, st, tk::Rect::from_xyxy(0, 0, 1600, 900));
  EXPECT_TRUE(st.map.planner_on);
  EXPECT_EQ(st.map.planner_origin, jnb);
  EXPECT_EQ(st.map.planner_target, cpt);
  ASSERT_EQ(st.toasts.size(), 1u);
  EXPECT_EQ(st.toasts[0].text, message);
}

TEST(MapPlanner, EstablishBaseRefusedShowsTheGamesMessage) {
  engine::state::GameState g = demo();
  ui::UiState st;
  const uint64_t lhr = row("LHR");
  // Trying to establish a base could change the game, so it is tried on a copy. Success gives an
  // empty string, which the next check turns into a failure if the demo game could ever afford or
  // allow LHR.
  const std::string message = [&] {
    engine::state::GameState copy = g;
    auto r = copy.establish_base(lhr);
    return r ? std::string() : r.error();
  }();
  ASSERT_FALSE(message.empty());
  std::vector<map::panels::Action> acts = {map::panels::EstablishBase{lhr}};
  map::run_actions(acts, g, st, tk::Rect::from_xyxy(0, 0, 1600, 900));
  ASSERT_EQ(st.toasts.size(), 1u);
  EXPECT_EQ(st.toasts[0].text, message);
  EXPECT_EQ(g.bases().size(), 1u);
}

TEST(MapPlanner, NavigationActionsLastRequestWins) {
  engine::state::GameState g = demo();
  ui::UiState st;
  // An edit open on route 99 and the Market tab are set beforehand, so the checks show that
  // viewing route 42 drops the edit and opening an aircraft switches the tab.
  st.routes.route_price_edit = std::pair<uint32_t, engine::state::Prices>{99, {}};
  st.fleet.fleet_screen_tab = ui::fleet::Tab::Market;
  std::vector<map::panels::Action> acts = {map::panels::GoTo{ui::Screen::Finance}, map::panels::ViewRoute{42},
                                           map::panels::OpenAircraft{7}};
  map::run_actions(acts, g, st, tk::Rect::from_xyxy(0, 0, 1600, 900));
  // Each request overwrites the screen asked for, but what the earlier ones selected stays: route
  // 42 is still selected although the Fleet screen wins.
  EXPECT_EQ(st.nav_request, ui::Screen::Fleet);
  EXPECT_EQ(st.routes.selected_route, 42u);
  EXPECT_FALSE(st.routes.route_price_edit);
  EXPECT_EQ(st.fleet.selected_aircraft, 7u);
  EXPECT_EQ(st.fleet.fleet_screen_tab, ui::fleet::Tab::MyFleet);

  // The same two requests the other way round, to show that order decides and not a rank among
  // screens.
  acts = {map::panels::OpenAircraft{7}, map::panels::ViewRoute{42}};
  map::run_actions(acts, g, st, tk::Rect::from_xyxy(0, 0, 1600, 900));
  EXPECT_EQ(st.nav_request, ui::Screen::Routes);
}

TEST(MapPlanner, FlyToWithAListAndEmpty) {
  engine::state::GameState g = demo();
  ui::UiState st;
  st.map.panel_width = 400.0f;
  const tk::Rect vr = tk::Rect::from_xyxy(0, 0, 1600, 900);
  std::vector<map::panels::Action> acts = {map::panels::FlyTo{{row("JNB"), row("CPT")}}};
  map::run_actions(acts, g, st, vr);
  ASSERT_TRUE(st.map.fly_to);
  const uint64_t pair[2] = {row("JNB"), row("CPT")};
  const auto fit = map::fit_view(pair, vr, 400.0f, 6.0f).value();
  // The fitted centre is moved by half the panel, 200 points, turned into world units by the
  // world's width of zoom x 1600 points. That is 0.125 / zoom, or 0.0625 at zoom 2.
  EXPECT_NEAR(st.map.fly_to->x, fit.x - 0.5 * 400.0 / (double(fit.zoom) * 1600.0), 1e-12);
  EXPECT_EQ(st.map.fly_to->zoom, fit.zoom);
  // The flight from the first half is still set here, so an empty list has to clear it, not merely
  // leave it alone.
  acts = {map::panels::FlyTo{}};
  map::run_actions(acts, g, st, vr);
  EXPECT_FALSE(st.map.fly_to);
}

TEST(MapPlanner, EnterPlannerClosesThePanelAndFitsThePair) {
  engine::state::GameState g = demo();
  ui::UiState st;
  st.panel.current = ui::PanelKind::airport(row("CPT"));
  const tk::Rect vr = tk::Rect::from_xyxy(0, 0, 1600, 900);
  // No origin is given, so the game's only base, JNB, is filled in by the rule in the first table.
  std::vector<map::panels::Action> acts = {map::panels::EnterPlanner{nullopt, row("CPT")}};
  map::run_actions(acts, g, st, vr);
  EXPECT_FALSE(st.panel.current);
  EXPECT_EQ(st.map.planner_origin, row("JNB"));
  EXPECT_EQ(st.map.planner_target, row("CPT"));
  EXPECT_EQ(st.map.fly_to, map::planner_view(row("JNB"), row("CPT"), vr));
  acts = {map::panels::ClearTarget{}};
  map::run_actions(acts, g, st, vr);
  EXPECT_FALSE(st.map.planner_target);
  acts = {map::panels::ExitPlanner{}};
  map::run_actions(acts, g, st, vr);
  EXPECT_FALSE(st.map.planner_on || st.map.planner_origin);
}

TEST(MapPlanner, ThePairFramedClearOfTheRoutePreview) {
  // The planner frames its two airports in the part of the map the route
  // preview leaves free, on either side of the width where the panel grows.
  struct Case {
    const char* a;
    const char* b;
  };
  // SYD, AKL and HNL bring in long pairs and one across the date line. JNB with itself has no
  // extent at all and must still give a camera.
  const Case pairs[] = {{"JNB", "CPT"}, {"JNB", "LHR"}, {"SYD", "LHR"}, {"AKL", "HNL"}, {"JNB", "JNB"}};
  for (const float w : {700.0f, 960.0f, 1149.0f, 1150.0f, 1600.0f, 2400.0f}) {
    const tk::Rect m = tk::Rect::from_xyxy(0, 74, w, 886);
    const float preview_left = map::panels::side_panel_rect(m).min.x;
    for (const Case& c : pairs) {
      const optional<map::Camera> cam = map::planner_view(row(c.a), row(c.b), m);
      ASSERT_TRUE(cam) << c.a << c.b;
      // Rebuilds the view from the camera: the scale is the world's width in points, so zoom 2 on
      // a 1600 wide map gives 3200.
      const map::View v{m, {cam->x, cam->y}, double(cam->zoom) * double(w)};
      for (const char* end : {c.a, c.b}) {
        const auto& ap = data::airports::AIRPORTS[row(end)];
        bool clear = false;  // some copy of the world shows it left of the preview
        // The world repeats sideways, and a pair across the date line can have one end showing in
        // a neighbouring copy, so the copies on both sides are tried too.
        for (double k = -1.0; k <= 1.0; k += 1.0) {
          const float x = v.to_screen(map::project(ap.lat, ap.lon), k).x;
          clear = clear || (x >= m.min.x && x <= preview_left);
        }
        EXPECT_TRUE(clear) << end << " on " << c.a << "-" << c.b << " at " << w;
      }
    }
  }
}
