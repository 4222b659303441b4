// Software rasterizer throughput: a 512 x 512 picture of a few thousand
// triangles, the size and load of a web icon or a review-sheet label layer.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <vector>

#include "engine/rng.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/offscreen/raster.hpp"

namespace {

using ui::app_icon::Canvas;
using ui::app_icon::ClipRect;

constexpr uint32_t SIZE = 512;

// Holds its three corners directly, with no index buffer, so fill_all can hand them straight to
// Canvas::fill.
struct Tri {
  ImDrawVert v[3];
};

float draw_f(engine::rng::Rng& r, double lo, double hi) { return static_cast<float>(r.range_f64(lo, hi)); }

// Triangles scattered over the picture, each with a corner-to-corner extent
// up to max_extent pixels and translucent per-vertex colours.
std::vector<Tri> scatter(size_t count, double max_extent) {
  // The fixed seed repeats the same triangles in every run, which keeps timings comparable.
  auto r = engine::rng::Rng::seeded(42);
  std::vector<Tri> out(count);
  for (Tri& t : out) {
    const float cx = draw_f(r, 0, SIZE);
    const float cy = draw_f(r, 0, SIZE);
    // Each corner lies up to max_extent from the centre on either axis, so two corners can be
    // twice that apart: 12 pixels for 6. Near the border they can fall outside the picture, which
    // is why fill_all passes a clip rectangle.
    for (ImDrawVert& v : t.v) {
      v.pos = ImVec2(cx + draw_f(r, -max_extent, max_extent), cy + draw_f(r, -max_extent, max_extent));
      v.uv = ImVec2(draw_f(r, 0, 1), draw_f(r, 0, 1));
      const auto a = static_cast<ImU32>(r.range_u64(64, 255));
      // Colours are premultiplied: each channel is scaled by alpha and cannot exceed it. With a =
      // 64, a drawn 200 becomes 64 * 200 / 255 = 50.
      v.col = IM_COL32(a * r.range_u64(0, 255) / 255, a * r.range_u64(0, 255) / 255, a * r.range_u64(0, 255) / 255, a);
    }
  }
  return out;
}

void fill_all(benchmark::State& state, const std::vector<Tri>& tris, const ui::app_icon::Texture* tex) {
  const ClipRect clip{0, 0, SIZE, SIZE};
  for (auto _ : state) {
    // A new canvas per pass keeps translucent layers from piling up across iterations; its
    // creation is part of the measured time.
    Canvas canvas = Canvas::make(SIZE, SIZE);
    for (const Tri& t : tris) canvas.fill(clip, t.v[0], t.v[1], t.v[2], tex);
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
  // Counts triangles, not passes: 10 iterations over 4000 triangles report 40,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris.size()));
}

ui::app_icon::Texture atlas_like() {
  auto r = engine::rng::Rng::seeded(7);
  ui::FontImage img{512, 128, {}};
  img.coverage.resize(size_t{img.width} * img.height);
  for (float& c : img.coverage) c = static_cast<float>(r.unit());
  ui::app_icon::Texture t;
  t.apply({img, std::nullopt});
  return t;
}

void BM_FillSmallTriangles(benchmark::State& state) {
  const auto tris = scatter(static_cast<size_t>(state.range(0)), 6);
  fill_all(state, tris, nullptr);
}
BENCHMARK(BM_FillSmallTriangles)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_FillMediumTriangles(benchmark::State& state) {
  // Offsets reach four times as far as in the small case, so a triangle covers about sixteen times
  // the area before clipping, at the same count.
  const auto tris = scatter(static_cast<size_t>(state.range(0)), 24);
  fill_all(state, tris, nullptr);
}
BENCHMARK(BM_FillMediumTriangles)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_FillTexturedTriangles(benchmark::State& state) {
  const auto tris = scatter(static_cast<size_t>(state.range(0)), 24);
  // Built before the timed loop. The triangles match the medium case, so the difference between
  // the two is the cost of texturing.
  const auto tex = atlas_like();
  fill_all(state, tris, &tex);
}
BENCHMARK(BM_FillTexturedTriangles)->Arg(4000)->Unit(benchmark::kMillisecond);

// A real toolkit frame: text, anti-aliased circles and rounded rectangles
// (thin fringe triangles with large bounding boxes), drawn and converted.
void BM_RasterizeToolkitFrame(benchmark::State& state) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Keeps ImGui from reading or writing a settings file.
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(SIZE, SIZE);
  unsigned char* alpha = nullptr;
  int aw = 0, ah = 0;
  io.Fonts->GetTexDataAsAlpha8(&alpha, &aw, &ah);
  const auto font_id = reinterpret_cast<ImTextureID>(uintptr_t{1});
  // Must be set before any drawing: the draw commands carry this id, and the same id keys the
  // textures map.
  io.Fonts->SetTexID(font_id);
  ui::app_icon::TextureMap textures;
  const auto uw = static_cast<uint32_t>(aw), uh = static_cast<uint32_t>(ah);
  textures[font_id].apply({ui::FontImage::from_alpha8(uw, uh, {alpha, size_t{uw} * uh}), std::nullopt});

  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  // Twelve rows 42 pixels apart; the last spans 470 to 506 and still fits in 512.
  for (int i = 0; i < 12; ++i) {
    const float y = 8.0f + static_cast<float>(i) * 42.0f;
    dl->AddRectFilled(ImVec2(8, y), ImVec2(504, y + 36), IM_COL32(20, 40, 80, 230), 10.0f);
    dl->AddCircleFilled(ImVec2(30, y + 18), 14, IM_COL32(200, 120, 0, 255), 32);
    dl->AddLine(ImVec2(56, y + 4), ImVec2(500, y + 30), IM_COL32(0, 128, 160, 160), 2.0f);
    dl->AddText(ImVec2(56, y + 10), IM_COL32(255, 255, 255, 255), "Halcyra Vantor  HVA 1234  LHR - JFK  08:45");
  }
  ImGui::Render();
  // The draw data belongs to the context, so the context is destroyed only after the loop. The
  // frame is built once and only its rasterizing is timed.
  const ImDrawData* frame = ImGui::GetDrawData();
  state.counters["triangles"] = static_cast<double>(frame->TotalIdxCount / 3);
  for (auto _ : state) benchmark::DoNotOptimize(ui::app_icon::rasterize_frame(SIZE, SIZE, *frame, textures));
  ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_RasterizeToolkitFrame)->Unit(benchmark::kMillisecond);

void BM_EncodePng512(benchmark::State& state) {
  auto r = engine::rng::Rng::seeded(3);
  // Four equal-based bytes per pixel follow the column: column 100 gives 50 plus 0 to 3.
  std::vector<uint8_t> rgba(size_t{SIZE} * SIZE * 4);
  // Smooth gradients with a little noise, like a rendered picture.
  for (size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = static_cast<uint8_t>((i / 4 % SIZE) / 2 + r.range_u64(0, 3));
  for (auto _ : state) benchmark::DoNotOptimize(ui::png::encode_png(SIZE, SIZE, rgba));
}
BENCHMARK(BM_EncodePng512)->Unit(benchmark::kMillisecond);

}  // namespace
