// Laying out and painting a screen's worth of captions: about what one
// dashboard frame asks of the text layer (panel titles, column heads, chips).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"

namespace {

namespace tk = ui::tk;

const std::vector<std::string>& captions() {
  static const std::vector<std::string> words = [] {
    const char* base[] = {"Fleet",     "Routes",   "Operations", "Airports", "Finance",  "Research",
                          "Staff",     "Load factor", "On time", "Revenue",  "Profit today", "Airborne",
                          "Departures", "Gate",    "Status",     "Straße",   "São Paulo", "Zürich"};
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i) out.push_back(std::string(base[i % 18]) + " " + std::to_string(i % 37));
    return out;
  }();
  return words;
}

tk::FrameInput screen() {
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
  return in;
}

std::unique_ptr<tk::Context> themed() {
  auto ctx = tk::create_context();
  ui::theme::install(*ctx);
  return ctx;
}

// Measuring and painting 200 captions per frame, the steady state: every
// layout after the first frame comes from the cache.
void BM_CaptionsFrame(benchmark::State& state) {
  auto ctx = themed();
  auto frame = [&] {
    return tk::run_frame(*ctx, screen(), [](tk::Context& c) {
      const tk::Painter p = tk::layer_painter(c, tk::Layer::Foreground);
      float y = 0;
      for (const std::string& s : captions()) {
        const float w = ui::hud::caps_width(p, s, 11, ui::theme::semibold());
        ui::hud::paint_caps(p, 10 + w * 0.01f, y, {}, s, 11, ui::theme::semibold(), ui::theme::TEXT_MUTED);
        y += 4;
      }
    });
  };
  frame();
  for (auto _ : state) benchmark::DoNotOptimize(frame().draw_data);
  state.SetItemsProcessed(state.iterations() * int64_t(captions().size()));
}
BENCHMARK(BM_CaptionsFrame)->Unit(benchmark::kMicrosecond);

// The same captions laid out from scratch (a frame where every text is new).
void BM_CaptionLayoutUncached(benchmark::State& state) {
  auto ctx = themed();
  for (auto _ : state) {
    for (const std::string& s : captions()) {
      tk::Galley g = tk::layout_uncached(
          *ctx, ui::hud::spaced_job(s, 11, ui::theme::semibold(), ui::theme::TEXT_PRIMARY, 1.32f));
      benchmark::DoNotOptimize(g.rect);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(captions().size()));
}
BENCHMARK(BM_CaptionLayoutUncached)->Unit(benchmark::kMicrosecond);

// A wrapped paragraph of body text at the screens' width.
void BM_WrappedParagraph(benchmark::State& state) {
  auto ctx = themed();
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Open a route between two airports and schedule a rotation. ";
  for (auto _ : state) {
    tk::Galley g = tk::layout_uncached(
        *ctx, tk::LayoutJob::simple(text, {15, tk::FontFamily::proportional()}, ui::theme::TEXT_PRIMARY, 420));
    benchmark::DoNotOptimize(g.rows.size());
  }
}
BENCHMARK(BM_WrappedParagraph)->Unit(benchmark::kMicrosecond);

// Theme installation: the font bakes a fresh context pays once.
void BM_ThemeInstall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(themed().get());
}
BENCHMARK(BM_ThemeInstall)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
