// The globe as the window draws it, its still pieces (halo, disc, sheens,
// limb and rim) in cached layers, looks like the globe painted whole, and
// hands the driver fewer triangles a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../../engine/game_fixture.hpp"
#include "../tk/drawn.hpp"
#include "../tk/headless.hpp"
#include "ui/kit/theme.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/offscreen/raster.hpp"
#include "ui/screens/hq_globe.hpp"
#include "ui/tk/layer_cache.hpp"

namespace tk = ui::tk;

namespace {

constexpr float W = 700.0f, H = 260.0f;

const engine::state::GameState& demo() {
  static const engine::state::GameState g = game_fixture::demo_game(2027);
  return g;
}

struct Frame {
  std::size_t passes = 0;
  std::size_t indices = 0;  // three a triangle
  std::vector<tk_test::Drawn> lists;
  std::vector<uint8_t> rgba;
};

// A band on a panel, the globe painted into it as the headquarters screen
// paints it, in a headless context of its own.
struct GlobeRig {
  std::unique_ptr<tk::Context> ctx = tk::headless::themed_context();
  ui::app_icon::TextureMap textures;

  explicit GlobeRig(bool offscreen) { tk::enable_offscreen_layers(*ctx, offscreen); }

  Frame frame(double t, const tk::Rect& band, float opacity = 1.0f) {
    tk::FrameInput in = tk::headless::screen(W, H);
    in.time = t;
    in.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
    const tk::FrameOutput out = tk::run_frame(*ctx, in, [&](tk::Context& c) {
      const tk::Painter p = tk::layer_painter(c, tk::Layer::Background).with_opacity(opacity);
      p.add(tk::rect_filled(tk::Rect::from_xyxy(0, 0, W, H), {}, ui::theme::PANEL_INK));
      ui::hq_globe::paint(p.with_clip_rect(band.shrink(1.0f)), band, demo(), t);
    });
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
    ui::app_icon::draw_passes(textures, out.passes, out.released);
    tk::passes_drawn(*ctx, out);
    Frame f;
    f.passes = out.passes.size();
    for (int n = 0; n < out.draw_data->CmdListsCount; ++n) {
      f.indices += std::size_t(out.draw_data->CmdLists[n]->IdxBuffer.Size);
      f.lists.push_back(tk_test::drawn(*out.draw_data->CmdLists[n]));
    }
    f.rgba = ui::app_icon::rasterize_frame(uint32_t(W), uint32_t(H), *out.draw_data, textures);
    return f;
  }
};

int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int most = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

const tk::Rect BAND = tk::Rect::from_xyxy(20, 40, 680, 170);

}  // namespace

TEST(HqGlobeLayers, StillPiecesInLayersLookLikeTheGlobePaintedWhole) {
  GlobeRig layered(true), whole(false);
  for (const double t : {0.0, 3.7, 12.25, 40.0}) {
    const Frame a = layered.frame(t, BAND);
    const Frame b = whole.frame(t, BAND);
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    // "Over" is associative: only the layer texture's 8-bit rounding differs.
    EXPECT_LE(largest_difference(a.rgba, b.rgba), 2) << "t " << t;
    EXPECT_LT(a.indices + 3 * 1500, b.indices) << "the still pieces go as quads, t " << t;
    EXPECT_EQ(b.passes, 0u);
  }
}

TEST(HqGlobeLayers, LayersArePaintedAgainOnlyWhenTheBandMoves) {
  GlobeRig rig(true);
  EXPECT_EQ(rig.frame(1.0, BAND).passes, 2u) << "under and over the turning globe";
  EXPECT_EQ(rig.frame(1.5, BAND).passes, 0u);
  EXPECT_EQ(rig.frame(2.0, BAND).passes, 0u);
  const tk::Rect lower = BAND.translate({0.0f, 30.0f});
  EXPECT_EQ(rig.frame(2.5, lower).passes, 2u) << "a scrolled band";
  EXPECT_EQ(rig.frame(3.0, lower).passes, 0u);
}

// While the panel fades, the globe is painted whole, exactly as without
// layers: a layer painted at one opacity and shown at another would not be
// the globe painted at it.
TEST(HqGlobeLayers, AFadingGlobeIsPaintedWhole) {
  GlobeRig layered(true), whole(false);
  for (const float opacity : {0.0f, 0.35f, 0.99f}) {
    const Frame a = layered.frame(5.0, BAND, opacity);
    const Frame b = whole.frame(5.0, BAND, opacity);
    EXPECT_EQ(a.passes, 0u) << opacity;
    EXPECT_TRUE(a.lists == b.lists) << opacity;
    EXPECT_EQ(a.rgba, b.rgba) << opacity;
  }
}
