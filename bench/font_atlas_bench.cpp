// A text size first asked for in the middle of a session (a gauge or a
// headline that scales with an unusual window size): the time the frame
// thread spends from the frame that asks for it until it is drawn from its
// own glyphs, with the sizes a session has gathered already baked. Time the
// atlas spends being built elsewhere is not counted; the rounds between
// frames are, one frame's work each (the counter `frames`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/fonts.hpp"

namespace {

namespace tk = ui::tk;

// A window's context with every size the screens use already baked.
std::unique_ptr<tk::Context> session() {
  auto ctx = tk::create_context({.rgba_atlas = false});
  ui::theme::install(*ctx, ui::theme::Fonts::Preload);
  return ctx;
}

// Sizes no screen asks for at the usual window sizes, a new one each round.
float unusual_size(int round) { return 23.0f + 0.5f * float(round % 40) + 0.25f; }

void BM_FontAtlasNewSizeMidSession(benchmark::State& state) {
  int round = 0;
  double frames = 0.0, rounds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = session();
    const tk::FontId id{unusual_size(round++), ui::theme::bold()};
    state.ResumeTiming();
    // The frame that asks draws with a stand-in and queues the size.
    (void)tk::resolve_font(*ctx, id);
    for (int frame = 0; frame < 10'000; ++frame) {
      tk::flush_fonts(*ctx);  // between frames, as the window does
      frames += 1.0;
      if (tk::resolve_font(*ctx, id).exact) break;
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      state.ResumeTiming();
    }
    rounds += 1.0;
  }
  state.counters["frames"] = frames / rounds;
}
BENCHMARK(BM_FontAtlasNewSizeMidSession)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
