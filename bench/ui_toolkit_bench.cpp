// The shared toolkit pieces, headless: a frame with a combo box whose list
// of 200 entries is open, a frame of ten drag-number fields, dashing a long
// map curve, and lower-casing the airport table's names.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/text.hpp"
#include "ui/kit/kit_choice.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/dash.hpp"
#include "ui/tk/popup.hpp"

namespace {

namespace tk = ui::tk;

// Each benchmark builds one of these, so widget state kept in the context carries over from frame
// to frame. The pointer is set once and stays at (300, 420).
struct Frames {
  std::unique_ptr<tk::Context> ctx = tk::create_context();
  tk::FrameInput in;
  double time = 0.0;

  Frames() {
    ui::theme::install(*ctx);
    in.screen_rect = tk::Rect::from_xyxy(0, 0, 1600, 960);
    in.pointer = ImVec2(300, 420);
  }
  template <typename F>
  tk::FrameOutput frame(F&& body) {
    // The frame is stamped before the clock moves on, so successive calls see 0, 1/60, 2/60 s and
    // so on. Animations therefore advance by simulated time, not by how fast the benchmark runs.
    in.time = time;
    time += 1.0 / 60.0;
    return tk::run_frame(*ctx, in, [&](tk::Context& c) {
      tk::Ui ui = tk::root_ui(c, tk::Id::make("bench"), c.screen_rect, tk::layer_painter(c, tk::Layer::Background));
      body(ui);
    });
  }
};

void BM_ComboBoxOpen200(benchmark::State& state) {
  Frames f;
  std::vector<std::string> entries;
  for (int i = 0; i < 200; ++i) entries.push_back(fmt::format("Entry {} · somewhere", i));
  std::size_t sel = 100;
  tk::Id combo;
  // The box's id comes from its response, so one frame has to be drawn before the popup can be
  // opened by that id.
  auto body = [&](tk::Ui& ui) { combo = ui::hud::combo_box(ui, "c", 220, entries[sel], entries, sel).id; };
  f.frame(body);
  tk::open_popup(*f.ctx, ui::hud::combo_popup_id(combo));
  // Half a second of simulated frames, untimed, so that the loop measures the open list and not
  // its opening.
  for (int i = 0; i < 30; ++i) f.frame(body);
  for (auto _ : state) benchmark::DoNotOptimize(f.frame(body).draw_data);
}
BENCHMARK(BM_ComboBoxOpen200)->Unit(benchmark::kMicrosecond);

void BM_DragNumbers10(benchmark::State& state) {
  Frames f;
  std::vector<double> values(10, 120.0);
  // The index serves as each field's id, which keeps ten otherwise identical fields apart.
  auto body = [&](tk::Ui& ui) {
    for (std::size_t i = 0; i < values.size(); ++i)
      ui::hud::drag_number(ui, i, values[i], {.speed = 4, .min = 30, .max = 3000, .prefix = "R ", .width = 120});
  };
  for (int i = 0; i < 30; ++i) f.frame(body);
  for (auto _ : state) benchmark::DoNotOptimize(f.frame(body).draw_data);
}
BENCHMARK(BM_DragNumbers10)->Unit(benchmark::kMicrosecond);

void BM_DashLongCurve(benchmark::State& state) {
  // A great-circle-like curve of 2,000 samples across a wide map.
  std::vector<ImVec2> pts;
  // The angle runs to 1999 * 0.004, about 8 radians, so the line makes roughly one and a quarter
  // waves between y = 100 and y = 500.
  for (int i = 0; i < 2000; ++i) pts.push_back({float(i), 300.0f + 200.0f * std::sin(float(i) * 0.004f)});
  std::size_t n = 0;
  for (auto _ : state) {
    // A dash and its gap take 23 units, so a curve at least 1,999 long spans more than 86 such
    // periods.
    const auto d = tk::dash_polyline(pts, false, {.dash = 14, .gap = 9, .offset = 5});
    n = d.size();
    benchmark::DoNotOptimize(d.data());
  }
  state.counters["dashes"] = double(n);
}
BENCHMARK(BM_DashLongCurve)->Unit(benchmark::kMicrosecond);

void BM_ToLowerAirportNames(benchmark::State& state) {
  std::vector<std::string> names;
  // Upper-cased beforehand, outside the timing, so that the lower-casing has letters to change.
  for (const auto& a : data::airports::AIRPORTS) names.push_back(engine::text::to_upper(a.city));
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& s : names) {
      const std::string l = engine::text::to_lower(s);
      bytes += l.size();
      benchmark::DoNotOptimize(l.data());
    }
  }
  state.counters["names"] = double(names.size());
}
BENCHMARK(BM_ToLowerAirportNames)->Unit(benchmark::kMicrosecond);

}  // namespace
