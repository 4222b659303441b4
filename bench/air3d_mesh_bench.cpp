// Cost of the aircraft geometry: building all 44 specs, and meshing them.
#include <benchmark/benchmark.h>

#include "ui/air3d/mesh.hpp"

namespace {

namespace spec = ui::air3d::spec;
namespace mesh = ui::air3d::mesh;

void BM_Air3dBuildAllSpecs(benchmark::State& state) {
  for (auto _ : state) {
    auto list = spec::registry();
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_Air3dBuildAllSpecs)->Unit(benchmark::kMicrosecond);

void BM_Air3dBuildAllMeshes(benchmark::State& state) {
  // Fetched before the loop, so the time covers meshing alone and not the making of the specs.
  const auto& entries = spec::entries();
  std::size_t triangles = 0;
  for (auto _ : state) {
    // Starts again each pass, so the counter reports the triangles of one pass over the entries,
    // however many iterations the library chooses to run.
    triangles = 0;
    for (const spec::Entry& e : entries) {
      const mesh::Mesh m = mesh::build(e.spec);
      triangles += m.triangles.size();
      benchmark::DoNotOptimize(m.positions.data());
    }
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["types"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_Air3dBuildAllMeshes)->Unit(benchmark::kMillisecond);

// The largest mesh, the one a cache miss can cost the most.
void BM_Air3dBuildMeshA388(benchmark::State& state) {
  const spec::Spec* s = spec::spec("A388");
  for (auto _ : state) {
    // The mesh is local to the pass and destroyed at its end, so the time includes releasing it as
    // well as building it.
    const mesh::Mesh m = mesh::build(*s);
    benchmark::DoNotOptimize(m.positions.data());
  }
}
BENCHMARK(BM_Air3dBuildMeshA388)->Unit(benchmark::kMillisecond);

}  // namespace
