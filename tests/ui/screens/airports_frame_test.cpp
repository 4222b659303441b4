// The airports screen in headless frames at the widths it is drawn at (the
// side panel, the compact window, a wide region): no text runs out of the
// screen or out of a card, and a card keeps its one height whatever it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine/game_fixture.hpp"
#include "../kit_harness.hpp"
#include "data/airports.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "ui/screens/airports.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/probe.hpp"

namespace ap = ui::airports;
namespace tk = ui::tk;
using engine::state::GameState;
using game_fixture::row;
using kit_test::Harness;
using tk::Rect;

namespace {

// The texts the last frame drew, with where they lie.
std::vector<tk::probe::Text> texts(const Harness& h) {
  const tk::probe::Log* log = tk::probe::log(*h.ctx);
  return log != nullptr ? log->texts : std::vector<tk::probe::Text>{};
}

// Every feature open and cash to spare, with a base at JNB whose facilities
// are part built.
GameState grown_airline() {
  GameState g = game_fixture::jnb_game();
  g.airline.xp = engine::progression::level_threshold(engine::progression::MAX_LEVEL);
  g.post(engine::state::TxCategory::LoanProceeds, 900'000'000, "test cash");
  engine::state::AirportHolding& h = *g.holding(row("JNB"));
  h.gates_leased = 3;
  h.lounge = 3;
  h.terminal = 1;
  h.investment = 80'000'000;
  return g;
}

}  // namespace

TEST(AirportsFrame, NoTextRunsOutOfTheScreenAtAnyWidth) {
  struct Airport {
    const char* iata;
    ap::Scope scope;
  };
  const float widths[] = {616.0f, 1075.0f, 1500.0f};  // side panel, compact window, wide
  const Airport airports[] = {{"JNB", ap::Scope::MyNetwork}, {"DUR", ap::Scope::MyNetwork},
                              {"VVI", ap::Scope::All}, {"SGN", ap::Scope::All}};
  for (const float width : widths) {
    for (const Airport& a : airports) {
      Harness h;
      h.screen = Rect::from_xyxy(0, 0, 1600, 3000);
      tk::probe::enable(*h.ctx, true);
      GameState game = grown_airline();
      ui::UiState state;
      state.airports.airports_selected = row(a.iata);
      state.airports.airports_scope = a.scope;
      const Rect area = Rect::from_min_size({20, 10}, {width, 2900});
      for (int i = 0; i < 4; ++i) {  // fonts baked, scroll areas sized
        h.frame([&](tk::Ui& root) {
          tk::Ui ui = root.child(area, tk::Layout::top_down(tk::Align::Min));
          ap::show(ui, game, state);
        });
      }
      const std::vector<tk::probe::Text> drawn = texts(h);
      ASSERT_FALSE(drawn.empty());
      for (const tk::probe::Text& t : drawn) {
        if (!t.visible.is_positive()) continue;
        EXPECT_GE(t.rect.min.x, area.min.x - 0.5f) << '"' << t.text << "\" at " << width << " for " << a.iata;
        EXPECT_LE(t.rect.max.x, area.max.x + 0.5f) << '"' << t.text << "\" at " << width << " for " << a.iata;
      }
    }
  }
}

TEST(AirportsFrame, ACardKeepsItsHeightAndItsTextsInside) {
  // The longest city, the longest country, and a short pair; in the side
  // panel's directory (272 wide) and a wide one.
  for (const float width : {272.0f, 372.0f}) {
    for (const char* iata : {"VVI", "DXB", "JNB"}) {
      for (const bool served : {false, true}) {
        Harness h;
        tk::probe::enable(*h.ctx, true);
        tk::Response card;
        for (int i = 0; i < 3; ++i) {
          h.frame([&](tk::Ui& root) {
            tk::Ui col = root.child(Rect::from_xyxy(10, 10, 10 + width, 400), tk::Layout::top_down(tk::Align::Min));
            card = ap::airport_card(col, row(iata), false, false, served);
          });
        }
        EXPECT_FLOAT_EQ(card.rect.height(), 54.0f) << iata;
        EXPECT_LE(card.rect.width(), width + 0.01f) << iata;
        std::vector<tk::probe::Text> inside = texts(h);
        ASSERT_GE(inside.size(), 3u) << iata;
        for (const tk::probe::Text& t : inside) {
          EXPECT_TRUE(card.rect.contains(t.rect.min) && card.rect.contains(t.rect.max))
              << '"' << t.text << "\" of " << iata << " at " << width;
        }
        // No two texts of the card overlap (the size badge is no text).
        for (std::size_t i = 0; i < inside.size(); ++i)
          for (std::size_t j = i + 1; j < inside.size(); ++j)
            EXPECT_FALSE(inside[i].rect.shrink(0.5f).intersects(inside[j].rect.shrink(0.5f)))
                << '"' << inside[i].text << "\" and \"" << inside[j].text << "\" of " << iata << " at " << width;
      }
    }
  }
}

TEST(AirportsFrame, AWideHeroPutsItsFiguresAtTheRightEnd) {
  Harness h;
  h.screen = Rect::from_xyxy(0, 0, 1600, 1200);
  tk::probe::enable(*h.ctx, true);
  const GameState game = grown_airline();
  const Rect area = Rect::from_min_size({10, 10}, {1200, 600});
  for (int i = 0; i < 3; ++i) {
    h.frame([&](tk::Ui& root) {
      tk::Ui ui = root.child(area, tk::Layout::top_down(tk::Align::Min));
      ap::hero(ui, game, row("JNB"), true);
    });
  }
  Rect name, market;
  for (const tk::probe::Text& t : texts(h)) {
    if (t.text == "O. R. Tambo International") name = t.rect;
    if (t.text == "MARKET") market = t.rect;
  }
  ASSERT_TRUE(name.is_positive());
  ASSERT_TRUE(market.is_positive());
  EXPECT_GT(market.min.x, name.max.x) << "beside the column, not under it";
  EXPECT_LT(market.min.y, name.max.y + 30.0f) << "on the row of the code";
  EXPECT_GT(market.min.x, area.max.x - 330.0f);
  EXPECT_LE(market.max.x, area.max.x);
}
