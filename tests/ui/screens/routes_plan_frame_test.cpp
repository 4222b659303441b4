// The route planner in headless frames at the widths the Routes screen gives
// its right column: nothing it draws may reach past the column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kit_harness.hpp"
#include "../tk/headless.hpp"
#include "../test_helpers.hpp"
#include "data/airports.hpp"
#include "engine/demo.hpp"
#include "engine/state.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/routes_plan.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/probe.hpp"

namespace plan = ui::routes::plan;
namespace tk = ui::tk;
using engine::state::GameState;
using kit_test::Harness;
using tk::Rect;

namespace {

using ui::test::row;

// A game whose brief carries a long problem line: a far domestic destination
// and a small type picked for it, in a fleet of several types.
GameState long_texts_game(ui::UiState& state) {
  GameState::NewGameConfig c;
  c.name = "Planner Frame Air";
  c.code = "PFA";
  c.home_airport = row("SYD");
  GameState g = GameState::new_game(c);
  engine::state::Aircraft a = g.aircraft.front();
  for (const char* type : {"B1900D", "DH8D", "A321", "B38M", "E195"}) {
    a.id += 100;
    a.type_id = type;
    g.aircraft.push_back(a);
  }
  state.routes.route_plan_type = "B1900D";
  state.routes.route_plan_type_picked = true;
  state.routes.route_plan_dest = row("PER");
  state.routes.route_plan_search = "  a  ";
  return g;
}

Rect used_width_of_planner(float width, GameState& g, ui::UiState& state) {
  Harness h;
  h.screen = Rect::from_xyxy(0, 0, 1600, 3000);
  Rect used;
  for (int i = 0; i < 4; ++i) {  // fonts baked on the first frames
    h.frame([&](tk::Ui& root) {
      tk::Ui col = root.child(Rect::from_xyxy(10, 10, 10 + width, 2990), tk::Layout::top_down(tk::Align::Min));
      plan::planner(col, g, state);
      used = col.min_rect;
    });
  }
  return used;
}

}  // namespace

TEST(RoutesPlanFrame, StaysInsideTheColumnAtEveryWidth) {
  // The right column is never under 300 wide, less its scroll bar room.
  for (const float width : {288.0f, 302.0f, 440.0f, 720.0f}) {
    {
      ui::UiState state;
      GameState g = long_texts_game(state);
      const Rect used = used_width_of_planner(width, g, state);
      EXPECT_LE(used.max.x, 10.0f + width + 0.5f) << "long texts at " << width;
      EXPECT_GT(used.height(), 400.0f) << "the brief was drawn at " << width;
      EXPECT_EQ(state.routes.route_plan_type, std::optional<std::string_view>("B1900D"));
    }
    {
      ui::UiState state;
      GameState g = engine::setup::demo_game();
      const Rect used = used_width_of_planner(width, g, state);
      EXPECT_LE(used.max.x, 10.0f + width + 0.5f) << "demo at " << width;
    }
  }
}

TEST(RoutesPlanFrame, FigureRowPutsTheValueUnderItsCaptionOnlyWhenBothDoNotFit) {
  struct Case {
    float width;
    bool two_lines;
  };
  for (const Case c : {Case{400.0f, false}, Case{120.0f, true}}) {
    Harness h;
    Rect used;
    for (int i = 0; i < 3; ++i) {
      h.frame([&](tk::Ui& root) {
        tk::Ui col = root.child(Rect::from_xyxy(10, 10, 10 + c.width, 400), tk::Layout::top_down(tk::Align::Min));
        ui::hud::key_value(col, "Operating cost / flight", "R 1,234.5K", ui::theme::TEXT_PRIMARY);
        used = col.min_rect;
      });
    }
    EXPECT_LE(used.max.x, 10.0f + c.width + 0.5f) << c.width;
    if (c.two_lines) {
      EXPECT_GT(used.height(), 30.0f) << c.width;
    } else {
      EXPECT_LT(used.height(), 30.0f) << c.width;
    }
  }
}

TEST(RoutesPlanFrame, WithoutBasesTheColumnStaysEmpty) {
  ui::UiState state;
  GameState g = engine::setup::demo_game();
  for (auto& holding : g.holdings) holding.is_base = false;
  state.routes.route_plan_origin = row("JNB");
  state.routes.route_plan_dest = row("CPT");
  const Rect used = used_width_of_planner(300.0f, g, state);
  EXPECT_LE(used.height(), 0.5f);
  EXPECT_EQ(state.routes.route_plan_origin, std::nullopt);
  EXPECT_EQ(state.routes.route_plan_dest, row("CPT")) << "the form keeps the destination";
}

// The click lands in the middle of the planner's frame: the planner only
// asks, the rest of that frame is still the planner, and the route opens
// when the screen applies the action after the frame.
TEST(RoutesPlanFrame, OpeningIsAskedInTheClickFrameAndAppliedAfterIt) {
  Harness h;
  tk::probe::enable(*h.ctx, true);
  h.screen = Rect::from_xyxy(0, 0, 1600, 3000);
  ui::UiState state;
  state.routes.route_planner_open = true;
  GameState g = engine::setup::demo_game();
  const std::size_t before = g.routes.size();
  std::optional<ui::routes::Act> asked;
  auto body = [&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(10, 10, 400, 2990), tk::Layout::top_down(tk::Align::Min));
    if (std::optional<ui::routes::Act> act = plan::planner(col, g, state)) asked = std::move(act);
  };
  for (int i = 0; i < 3; ++i) h.frame(body);
  ASSERT_TRUE(state.routes.route_plan_dest.has_value());
  const uint64_t dest = *state.routes.route_plan_dest;
  const std::string label = plan::open_label(plan::open_cost(dest));
  std::optional<Rect> button;
  for (const auto& w : tk::probe::log(*h.ctx)->widgets) {
    if (w.kind == tk::probe::Kind::Button && w.label == label) button = w.rect;
  }
  ASSERT_TRUE(button.has_value());

  h.click(button->center(), body);
  EXPECT_EQ(g.routes.size(), before) << "drawing changes nothing";
  ASSERT_TRUE(asked.has_value());
  const auto* open = std::get_if<ui::routes::Act::OpenRoute>(&asked->v);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->dest, dest);
  // The click frame drew the whole planner, its open row last.
  bool drawn = false;
  for (const auto& w : tk::probe::log(*h.ctx)->widgets) drawn = drawn || (w.kind == tk::probe::Kind::Button && w.label == label);
  EXPECT_TRUE(drawn);

  ui::routes::apply(g, state, *asked);
  ASSERT_EQ(g.routes.size(), before + 1);
  EXPECT_EQ(state.routes.selected_route, g.routes.back().id);
  EXPECT_FALSE(state.routes.route_planner_open);
  EXPECT_EQ(state.routes.route_plan_dest, dest);
  // The screen adds no toast of its own: the game's notice announces the route.
  EXPECT_TRUE(state.toasts.empty());
  EXPECT_EQ(g.notifications.front().title, "Route opened");
}

// The destination list lays out only the rows in view, unless the test probe
// reports (then every row is laid out): both draw the same triangles, so the
// rows skipped out of view leave nothing missing or moved, frame after frame.
TEST(RoutesPlanFrame, DestinationListDrawsTheSameWithOnlyItsRowsInViewLaidOut) {
  for (const float width : {330.0f, 640.0f}) {
    ui::UiState every_state, in_view_state;
    GameState every_game = long_texts_game(every_state);
    GameState in_view_game = long_texts_game(in_view_state);
    // The blank search lists the nearest eighty: far more than the list shows.
    every_state.routes.route_plan_search.clear();
    in_view_state.routes.route_plan_search.clear();
    Harness every, in_view;
    every.screen = in_view.screen = Rect::from_xyxy(0, 0, 1600, 3000);
    tk::probe::enable(*every.ctx, true);
    const auto draw = [&](GameState& g, ui::UiState& state) {
      return [&, width](tk::Ui& root) {
        tk::Ui col = root.child(Rect::from_xyxy(10, 10, 10 + width, 2990), tk::Layout::top_down(tk::Align::Min));
        plan::planner(col, g, state);
      };
    };
    for (int frame = 0; frame < 5; ++frame) {
      every.frame(draw(every_game, every_state));
      in_view.frame(draw(in_view_game, in_view_state));
      ASSERT_NE(every.list, nullptr);
      ASSERT_NE(in_view.list, nullptr);
      const ImDrawList& a = *every.list;
      const ImDrawList& b = *in_view.list;
      ASSERT_EQ(a.VtxBuffer.Size, b.VtxBuffer.Size) << width << " frame " << frame;
      ASSERT_EQ(a.IdxBuffer.Size, b.IdxBuffer.Size) << width << " frame " << frame;
      for (int i = 0; i < a.VtxBuffer.Size; ++i) {
        EXPECT_EQ(a.VtxBuffer[i].pos.x, b.VtxBuffer[i].pos.x) << width << " " << i;
        EXPECT_EQ(a.VtxBuffer[i].pos.y, b.VtxBuffer[i].pos.y) << width << " " << i;
        EXPECT_EQ(a.VtxBuffer[i].col, b.VtxBuffer[i].col) << width << " " << i;
      }
      for (int i = 0; i < a.IdxBuffer.Size; ++i) EXPECT_EQ(a.IdxBuffer[i], b.IdxBuffer[i]) << width << " " << i;
    }
  }
}
