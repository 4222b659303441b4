// The finance screen headless (goal: under 1 ms of CPU a frame).
//
// - The screen's own frame on the Overview, in a region as wide as the side
//   panel gives it at 1600 x 960 (1040) and at its narrowest (640), on the
//   demo, on the demo strategy's airline grown for 60 days and on the
//   160-aircraft airline of bench_games; and the whole window's frame with
//   the screen open (0 the demo, 1 grown, 2 the 160 aircraft).
// - The ledger at 25,000 entries with one posting a frame (the clock
//   running), with and without a search; and one full rescan with a search,
//   which a filter change costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_frame.hpp"
#include "bench_games.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/finance.hpp"
#include "ui/screens/finance_board.hpp"
#include "ui/shell/app.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/ui.hpp"

namespace {

namespace tk = ui::tk;
using engine::state::GameState;
using engine::state::TxCategory;
using ui::finance::Tab;

constexpr float HEIGHT = 860.0f;  // the side panel's content at 1600 x 960

// The screen's own frame in a region as wide as the side panel gives it.
struct Screen {
  bench_games::ScreenFrames frames;
  GameState game;
  ui::UiState state;
  tk::Rect area;

  Screen(const GameState& g, float width, Tab tab) : game(g), area(tk::Rect::from_min_size({20, 60}, {width, HEIGHT})) {
    state.finance.tab = tab;
    state.finance.opened = true;
  }
  tk::FrameOutput frame() {
    return frames.frame(area, [&](tk::Ui& ui) { ui::finance::show(ui, game, state); });
  }
};

void run(benchmark::State& st, Screen& s) { bench_games::time_frames(st, [&] { return s.frame(); }); }

void BM_FinanceOverviewDemo(benchmark::State& st) {
  Screen s(bench_games::demo(), float(st.range(0)), Tab::Overview);
  run(st, s);
}
BENCHMARK(BM_FinanceOverviewDemo)->Arg(1040)->Arg(640)->Unit(benchmark::kMicrosecond);

void BM_FinanceOverviewGrown60d(benchmark::State& st) {
  Screen s(bench_games::grown(), float(st.range(0)), Tab::Overview);
  run(st, s);
}
BENCHMARK(BM_FinanceOverviewGrown60d)->Arg(1040)->Arg(640)->Unit(benchmark::kMicrosecond);

void BM_FinanceOverviewBig160(benchmark::State& st) {
  Screen s(bench_games::big(), float(st.range(0)), Tab::Overview);
  run(st, s);
}
BENCHMARK(BM_FinanceOverviewBig160)->Arg(1040)->Arg(640)->Unit(benchmark::kMicrosecond);

// The whole window's frame with the finance screen open in the side panel.
void BM_FinanceShellFrame(benchmark::State& st) {
  auto ctx = tk::create_context();
  ui::theme::install(*ctx);
  ui::App app;
  const int64_t which = st.range(0);
  app.game = which == 0 ? bench_games::demo() : which == 1 ? bench_games::grown() : bench_games::big();
  app.ui.reset_for_game(*app.game);
  app.game->paused = true;
  app.game->settings.autosave = false;  // the bench must not write the player's saves
  app.ui.panel.current = ui::PanelKind::screen(ui::Screen::Finance);
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
  double time = 0.0;
  bench_games::time_frames(st, [&] {
    in.time = time;
    time += 1.0 / 60.0;
    tk::Viewport vp;
    vp.inner_size = ImVec2(1600, 960);
    return tk::run_frame(*ctx, in, [&](tk::Context& c) { app.update(c, vp); });
  });
}
BENCHMARK(BM_FinanceShellFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A game whose ledger holds exactly `n` entries of the kinds a running
// airline posts, with descriptions of the usual length: plain ASCII as the
// game writes them, or each with an arrow (the slow case of the search).
GameState ledger_game(std::size_t n, bool arrows = false) {
  GameState g = bench_games::grown();
  g.ledger.entries.clear();
  g.ledger.entries.reserve(n + 1);
  static constexpr TxCategory KINDS[] = {TxCategory::TicketRevenue, TxCategory::Fuel, TxCategory::LandingFees,
                                         TxCategory::CrewCosts, TxCategory::CargoRevenue, TxCategory::Maintenance};
  int64_t cash = 0;
  for (std::size_t i = 0; i < n; ++i) {
    engine::state::Transaction t;
    t.id = i + 1;
    t.time = i * 3;
    t.category = KINDS[i % 6];
    t.amount = (i % 6 == 0 || i % 6 == 4) ? 25'000 : -4'000;
    t.description = "Flight HV" + std::to_string(100 + i % 900) + (arrows ? " JNB\u2192CPT" : " JNB-CPT");
    cash += t.amount;
    g.ledger.entries.push_back(std::move(t));
  }
  g.ledger.archived.assign(engine::state::TX_CATEGORY_COUNT, 0);
  g.ledger.archived[0] = g.cash - cash;
  g.ledger.archived_count = 0;
  g.ledger.next_id = n + 1;
  return g;
}

void BM_LedgerFullRescanWithSearch(benchmark::State& st) {
  const GameState g = ledger_game(25'000, st.range(0) != 0);
  ui::finance_board::LedgerView v;
  v.search = "  Fuel ";
  for (auto _ : st) {
    v.refresh_key.reset();
    v.refresh(g);
    benchmark::DoNotOptimize(v.rows.data());
  }
  st.counters["rows"] = double(v.rows.size());
}
BENCHMARK(BM_LedgerFullRescanWithSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The Reports tab on a month of the grown game.
void BM_FinanceReportsMonthlyGrown60d(benchmark::State& st) {
  Screen s(bench_games::grown(), float(st.range(0)), Tab::Reports);
  s.state.finance.period = engine::finance::PeriodKind::Monthly;
  run(st, s);
}
BENCHMARK(BM_FinanceReportsMonthlyGrown60d)->Arg(1040)->Arg(640)->Unit(benchmark::kMicrosecond);

// The Loans tab with two running loans.
void BM_FinanceLoansGrown60d(benchmark::State& st) {
  GameState g = bench_games::grown();
  (void)g.take_loan(1'000'000, 90);
  (void)g.take_loan(400'000, 1'095);
  Screen s(g, float(st.range(0)), Tab::Loans);
  run(st, s);
}
BENCHMARK(BM_FinanceLoansGrown60d)->Arg(1040)->Arg(640)->Unit(benchmark::kMicrosecond);

// The Ledger tab at 25,000 entries with one posting a frame, as while the
// clock runs; with and without a search. The game folds its oldest 5,000
// entries once it holds more than 25,000, as it does in play: one full
// rescan every 5,000 frames.
void BM_FinanceLedgerPostingEachFrame(benchmark::State& st) {
  Screen s(ledger_game(25'000), 1040.0f, Tab::Ledger);
  if (st.range(0) != 0) s.state.finance.ledger.search = "fuel";
  s.frame();
  uint64_t n = 0;
  bench_games::time_frames(st, [&] {
    s.game.post(TxCategory::Fuel, -1'000, "Fuel uplift HV" + std::to_string(n++ % 900));
    return s.frame();
  });
  st.counters["rows"] = double(s.state.finance.ledger.rows.size());
}
BENCHMARK(BM_FinanceLedgerPostingEachFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
