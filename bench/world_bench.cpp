/*
 * Measures the cost of turning the built-in outline text into triangles, once as the full parse
 * and once for ear clipping alone. Both benchmarks view the same embedded bytes without copying
 * them. The clipping one picks and flattens its ring before the timed loop, so parsing stays out
 * of its figure.
 */
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "data/world.hpp"

extern const unsigned char world_shapes_txt[];
extern const std::size_t world_shapes_txt_size;

namespace {

std::string_view shape_text() {
  return {reinterpret_cast<const char*>(world_shapes_txt), world_shapes_txt_size};
}

// The largest land ring of the built-in text, projected and laid out flat.
std::vector<double> largest_ring() {
  std::string_view text = shape_text();
  std::vector<data::world::PointD> best;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line = text.substr(0, lf);
    // A last line without a newline gives npos; dropping all that remains then ends the loop.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (!line.starts_with("L ")) continue;
    auto pts = data::world::parse_points(line.substr(2));
    // Largest means most points, not most area; on a tie the earlier ring stays.
    if (pts.size() > best.size()) best = std::move(pts);
  }
  std::vector<double> xy;
  // Writing i + 1 on the left keeps an empty ring from wrapping size() - 1 around.
  for (std::size_t i = 0; i + 1 < best.size(); ++i) {  // without the closing point
    xy.push_back(best[i].x);
    xy.push_back(best[i].y);
  }
  return xy;
}

}  // namespace

// The whole first-use cost of the world: read, project and triangulate.
static void BM_WorldBuild(benchmark::State& state) {
  for (auto _ : state) {
    data::world::World w = data::world::parse(shape_text());
    benchmark::DoNotOptimize(w.triangles.data());
  }
}
BENCHMARK(BM_WorldBuild)->Unit(benchmark::kMillisecond);

static void BM_EarClipLargestRing(benchmark::State& state) {
  const std::vector<double> xy = largest_ring();
  for (auto _ : state) benchmark::DoNotOptimize(data::world::ear_clip(xy));
  state.counters["points"] = static_cast<double>(xy.size() / 2);
}
BENCHMARK(BM_EarClipLargestRing)->Unit(benchmark::kMillisecond);
