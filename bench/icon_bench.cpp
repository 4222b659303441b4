// The program's icon rendered headless: a fresh themed context, two frames
// and the software rasterizer, as --make-web-icons does for each size; and
// the icon painter alone, which every screen calls many times per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/offscreen/app_icon.hpp"
#include "ui/kit/icons.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"

namespace {

namespace app_icon = ui::app_icon;
namespace tk = ui::tk;

void BM_RenderWebIcon(benchmark::State& state) {
  const auto size = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    auto rgba = app_icon::rasterize(size, size, [size](const tk::Painter& p, const tk::Rect& r) {
      app_icon::render(p, r, size);
    });
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{size} * size);
}
BENCHMARK(BM_RenderWebIcon)->Arg(192)->Arg(512)->Unit(benchmark::kMillisecond);

// The same picture with the PNG encoding, the whole cost of one file.
void BM_EncodeWebIcon512(benchmark::State& state) {
  constexpr uint32_t SIZE = 512;
  for (auto _ : state) {
    const auto rgba = app_icon::rasterize(SIZE, SIZE, [](const tk::Painter& p, const tk::Rect& r) {
      app_icon::render(p, r, SIZE);
    });
    auto png = ui::png::encode_png(SIZE, SIZE, rgba);
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_EncodeWebIcon512)->Unit(benchmark::kMillisecond);

// All 43 icons tessellated into one frame's list at 22 points.
void BM_PaintAllIcons(benchmark::State& state) {
  auto ctx = tk::create_context();
  ui::theme::install(*ctx);
  tk::FrameInput in;
  in.screen_rect = tk::Rect::from_xyxy(0, 0, 1200, 200);
  for (auto _ : state) {
    tk::run_frame(*ctx, in, [](tk::Context& c) {
      const tk::Painter p = tk::layer_painter(c, tk::Layer::Background);
      float x = 4;
      for (ui::Icon icon : ui::icons::all_icons()) {
        ui::icons::paint_icon(p, tk::Rect::from_xyxy(x, 4, x + 22, 26), icon, ui::theme::TEXT_PRIMARY);
        x += 26;
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * ui::icons::ICON_COUNT);
}
BENCHMARK(BM_PaintAllIcons);

}  // namespace
