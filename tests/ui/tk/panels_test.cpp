/*
 * Checks how panels carve strips off a 1280 x 720 screen and what is then drawn and clicked there.
 * A harness runs frames whose callbacks lay out panels, and the tests read back the content
 * rectangles, the free space left, the draw list and the click results. Free space is shared
 * through the context, so the order of calls within a frame decides the geometry. Later tests step
 * the clock to follow a sliding panel, replay pointer presses over overlapping surfaces, and
 * rasterize a whole layout to probe single pixels.
 */
#include "ui/tk/panels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../kit_harness.hpp"
#include "ui/offscreen/app_icon.hpp"
#include "ui/tk/floating.hpp"
#include "ui/tk/image.hpp"
#include "ui/offscreen/png.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/scroll.hpp"

namespace tk = ui::tk;
namespace panels = ui::tk::panels;
using kit_test::Harness;
using panels::Side;
using tk::Id;
using tk::Rect;

namespace {

// Compares the four edges with EXPECT rather than ASSERT, so one failure reports the remaining
// edges too. The comparison allows only float rounding, and a NaN edge fails because NaN equals
// nothing.
void expect_rect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_FLOAT_EQ(got.min.x, want.min.x) << what;
  EXPECT_FLOAT_EQ(got.min.y, want.min.y) << what;
  EXPECT_FLOAT_EQ(got.max.x, want.max.x) << what;
  EXPECT_FLOAT_EQ(got.max.y, want.max.y) << what;
}

// The shell's layout: a top bar, a dock bar, a side panel and the screens.
struct Shell {
  Rect top, bottom, right, central;
  // These are the regions inside the frame's inner margin. The bottom and right panels are given
  // no margin, so their content region is the whole strip.
  Rect top_content, central_content;
};

// Order matters: the top and bottom bars go first and span the full width, so the side panel gets
// only the height between them, 720 - 74 - 58 = 588. The central area comes last and fills what is
// left.
Shell shell_frame(tk::Context& ctx) {
  Shell s;
  panels::docked(ctx, {.id = Id::make("top"), .side = Side::Top, .size = 74,
                       .frame = {.inner_margin = tk::Margin::symmetric(16, 0)}},
                 [&](tk::Ui& ui) { s.top_content = ui.max_rect; });
  panels::docked(ctx, {.id = Id::make("bottom"), .side = Side::Bottom, .size = 58}, [&](tk::Ui& ui) { s.bottom = ui.max_rect; });
  panels::docked(ctx, {.id = Id::make("right"), .side = Side::Right, .size = 372}, [&](tk::Ui& ui) { s.right = ui.max_rect; });
  panels::central(ctx, Id::make("central"), {.inner_margin = tk::Margin::same(10)}, [&](tk::Ui& ui) {
    s.central_content = ui.max_rect;
    // Read inside the central content, the free space is still the full central area without the
    // margin, which shows that a central area takes nothing from it.
    s.central = panels::available(ctx);
  });
  return s;
}

}  // namespace

// Expected edges follow from the sizes: 720 - 58 = 662 for the dock bar's top and 1280 - 372 = 908
// for the side panel's left. The margins then move the content in by 16 or 10.
TEST(Panels, CarveTheScreenInCallOrder) {
  Harness h;
  Shell s;
  h.frame([&](tk::Ui& ui) { s = shell_frame(*ui.ctx); });
  expect_rect(s.top_content, Rect::from_xyxy(16, 0, 1264, 74), "top bar content (inner margin)");
  expect_rect(s.bottom, Rect::from_xyxy(0, 662, 1280, 720), "dock bar");
  expect_rect(s.right, Rect::from_xyxy(908, 74, 1280, 662), "side panel");
  expect_rect(s.central, Rect::from_xyxy(0, 74, 908, 662), "central area");
  expect_rect(s.central_content, Rect::from_xyxy(10, 84, 898, 652), "central content (inner margin)");
}

TEST(Panels, FreeSpaceStartsOverEachFrameAndBetweenFrames) {
  Harness h;
  for (int i = 0; i < 2; ++i) {
    Shell s;
    h.frame([&](tk::Ui& ui) {
      // The second pass is the telling one: if strips taken in the first frame carried over, the
      // free space would start as (0,74)-(908,662) instead of the whole screen.
      expect_rect(panels::available(*ui.ctx), h.screen, "frame start");
      s = shell_frame(*ui.ctx);
    });
    expect_rect(s.central, Rect::from_xyxy(0, 74, 908, 662), "central area");
  }
  // Measure-only use between frames: the same layout, nothing drawn.
  Shell s = shell_frame(*h.ctx);
  expect_rect(s.central, Rect::from_xyxy(0, 74, 908, 662), "central area between frames");
  expect_rect(s.right, Rect::from_xyxy(908, 74, 1280, 662), "side panel between frames");
}

TEST(Panels, TakeClampsToTheFreeSpace) {
  struct Case {
    const char* name;
    Side side;
    float size;
    // The strip handed out keeps the full extent of the free space across its side, even when its
    // thickness is clamped to zero. Strip and remaining space together cover the starting space.
    Rect want_strip;
    Rect want_free;
  };
  // The free space is (100,50)-(500,250) when each case starts.
  const std::vector<Case> cases = {
      {"top within room", Side::Top, 30, Rect::from_xyxy(100, 50, 500, 80), Rect::from_xyxy(100, 80, 500, 250)},
      {"top larger than room", Side::Top, 900, Rect::from_xyxy(100, 50, 500, 250), Rect::from_xyxy(100, 250, 500, 250)},
      {"bottom larger than room", Side::Bottom, 201, Rect::from_xyxy(100, 50, 500, 250), Rect::from_xyxy(100, 50, 500, 50)},
      {"left within room", Side::Left, 120, Rect::from_xyxy(100, 50, 220, 250), Rect::from_xyxy(220, 50, 500, 250)},
      {"right larger than room", Side::Right, 1e9f, Rect::from_xyxy(100, 50, 500, 250), Rect::from_xyxy(100, 50, 100, 250)},
      {"negative size", Side::Left, -5, Rect::from_xyxy(100, 50, 100, 250), Rect::from_xyxy(100, 50, 500, 250)},
      {"not a number", Side::Bottom, NAN, Rect::from_xyxy(100, 250, 500, 250), Rect::from_xyxy(100, 50, 500, 250)},
      {"infinite", Side::Top, INFINITY, Rect::from_xyxy(100, 50, 500, 250), Rect::from_xyxy(100, 250, 500, 250)},
  };
  Harness h;
  for (const Case& c : cases) {
    h.frame([&](tk::Ui& ui) {
      tk::Context& ctx = *ui.ctx;
      // Four takes leave the 400 x 200 starting space: 50 off the top, 100 off the left, 1280 -
      // 780 = 500 as the right edge and 720 - 470 = 250 as the bottom edge. Sizes are chosen
      // against that, such as 201 for a bottom strip one point too tall.
      panels::take(ctx, Side::Top, 50);
      panels::take(ctx, Side::Left, 100);
      panels::take(ctx, Side::Right, 780);
      panels::take(ctx, Side::Bottom, 470);
      expect_rect(panels::available(ctx), Rect::from_xyxy(100, 50, 500, 250), std::string(c.name) + ": set-up");
      expect_rect(panels::take(ctx, c.side, c.size), c.want_strip, std::string(c.name) + ": strip");
      expect_rect(panels::available(ctx), c.want_free, std::string(c.name) + ": free space");
    });
  }
}

TEST(Panels, FullScreenPanelLeavesAnEmptyCentralArea) {
  Harness h;
  // Starts empty to tell a central content that never ran from one that ran with a zero-width
  // region. The latter is expected: 5000 is clamped to 1280, leaving no width but the full height.
  std::optional<Rect> central;
  h.frame([&](tk::Ui& ui) {
    panels::docked(*ui.ctx, {.id = Id::make("left"), .side = Side::Left, .size = 5000}, [](tk::Ui&) {});
    panels::central(*ui.ctx, Id::make("c"), [&](tk::Ui& c) { central = c.max_rect; });
  });
  ASSERT_TRUE(central);
  EXPECT_FLOAT_EQ(central->width(), 0.0f);
  EXPECT_FLOAT_EQ(central->height(), 720.0f);
}

TEST(Panels, ZeroSizePanelTakesNothingAndRunsNothing) {
  Harness h;
  for (const float size : {0.0f, -3.0f, NAN}) {
    int calls = 0;
    // Starts at -1, a value neither the content (7) nor a skipped panel (0) gives, so the check
    // proves docked returned a value-initialised int.
    int result = -1;
    h.frame([&](tk::Ui& ui) {
      result = panels::docked(*ui.ctx, {.id = Id::make("z"), .side = Side::Left, .size = size}, [&](tk::Ui&) {
        ++calls;
        return 7;
      });
      expect_rect(panels::available(*ui.ctx), h.screen, "free space");
    });
    EXPECT_EQ(calls, 0) << size;
    EXPECT_EQ(result, 0) << "value-initialised result for size " << size;
  }
  // A panel with room returns what its content returned.
  h.frame([&](tk::Ui& ui) {
    EXPECT_EQ(panels::docked(*ui.ctx, {.id = Id::make("z"), .side = Side::Left, .size = 10}, [](tk::Ui&) { return 7; }), 7);
  });
}

TEST(Panels, FrameIsPaintedBeneathTheContent) {
  Harness h;
  const tk::Color32 fill = tk::Color32::from_rgb(10, 200, 30);
  const tk::Color32 ink = tk::Color32::from_rgb(250, 0, 0);
  const tk::Stroke stroke{2, tk::Color32::from_rgb(0, 0, 255)};
  const ImDrawList* list = nullptr;
  tk::FrameOutput out = h.frame([&](tk::Ui& ui) {
    panels::docked(*ui.ctx, {.id = Id::make("framed"), .side = Side::Top, .size = 40,
                             .frame = {.fill = fill, .stroke = stroke}},
                   [&](tk::Ui& p) {
                     // Keeps the panel's list for inspection after the frame. No other frame is
                     // run before it is read.
                     list = p.painter.list;
                     p.painter.rect_filled(Rect::from_xyxy(10, 10, 20, 20), {}, ink);
                   });
  });
  ASSERT_NE(list, nullptr);
  // The panel's own list is in the frame and is not a screen layer.
  bool found = false;
  for (int i = 0; i < out.draw_data->CmdListsCount; ++i) found = found || out.draw_data->CmdLists[i] == list;
  EXPECT_TRUE(found);
  // Fill, then the stroke, then the content's square, in list order.
  auto first = [&](tk::Color32 c) {
    // Vertices are appended in drawing order, so the first index with a given colour tells when
    // that shape was drawn. This needs the three colours to be distinct and passed to the list
    // unchanged.
    for (int i = 0; i < list->VtxBuffer.Size; ++i)
      if (list->VtxBuffer[i].col == c.to_im()) return i;
    return -1;
  };
  const int f = first(fill), st = first(stroke.color), k = first(ink);
  // A missing colour gives -1, which would satisfy the order checks below when it stands on the
  // left, so presence is asserted first.
  ASSERT_GE(f, 0);
  ASSERT_GE(st, 0);
  ASSERT_GE(k, 0);
  EXPECT_LT(f, st);
  EXPECT_LT(st, k);
  // The stroke lies inside the panel (the fill's anti-aliasing fringe is half a point wide).
  for (const ImDrawVert& v : list->VtxBuffer) {
    // A 2-point stroke centred on the panel's edge would reach y = -1 and y = 41 and fail here, so
    // these bounds require it to be drawn inward.
    EXPECT_GE(v.pos.y, -0.51f);
    EXPECT_LE(v.pos.y, 40.51f);
  }
}

TEST(Panels, AnimatedPanelSlidesLinearly) {
  Harness h;
  h.dt = 0.05f;
  const float size = 300;
  struct Seen {
    float taken = 0;           // width taken from the free space
    std::optional<Rect> content;  // the content region, if the content ran
    Rect clip;
  };
  // Runs one frame, and so one animation step, with the wanted state. A fresh Seen each time
  // leaves content empty unless the callback ran in this very frame.
  auto show = [&](bool open) {
    Seen s;
    h.frame([&](tk::Ui& ui) {
      panels::animated(*ui.ctx, {.id = Id::make("slide"), .side = Side::Right, .size = size,
                                 .frame = {.inner_margin = tk::Margin::same(10)}},
                       open, 0.2f, [&](tk::Ui& p) {
                         s.content = p.max_rect;
                         s.clip = p.painter.clip;
                       });
      // A right-hand panel moves only the right edge of the free space, so the distance from 1280
      // is the width taken.
      s.taken = 1280 - panels::available(*ui.ctx).max.x;
    });
    return s;
  };
  // Closed when first seen: nothing.
  Seen s = show(false);
  EXPECT_FLOAT_EQ(s.taken, 0);
  EXPECT_FALSE(s.content);
  // Opening over 0.2 s in steps of 0.05 s: a quarter of the width a step.
  for (const float want : {75.0f, 150.0f, 225.0f, 300.0f, 300.0f}) {
    // The step shows in the same frame that asks for the panel to open: 0.05 / 0.2 * 300 = 75. The
    // repeated 300 at the end checks that it stops at full width.
    s = show(true);
    EXPECT_NEAR(s.taken, want, 0.01f);
    ASSERT_TRUE(s.content);
    // The content keeps its full width and slides in from the right edge.
    EXPECT_NEAR(s.content->width(), size - 20, 0.01f);
    // At 75 points shown, the content starts at 1280 - 75 + 10 = 1215 and runs on to 1495, while
    // the clip covers 1205 to 1280 and cuts off the rest.
    EXPECT_NEAR(s.content->min.x, 1280 - want + 10, 0.01f);
    EXPECT_NEAR(s.clip.min.x, 1280 - want, 0.01f);
    EXPECT_NEAR(s.clip.max.x, 1280, 0.01f);
  }
  // Closing runs back the same way.
  for (const float want : {225.0f, 150.0f, 75.0f, 0.0f}) {
    s = show(false);
    EXPECT_NEAR(s.taken, want, 0.01f);
    // At zero width the content must not run at all, rather than run with an empty clip.
    EXPECT_EQ(s.content.has_value(), want > 0.0f);
  }
}

TEST(Panels, AnimatedPanelBelowOnePointIsNotShown) {
  Harness h;
  const float size = 300;
  struct Case {
    float dt;
    bool shown;
  };
  // 300 * dt / 0.2 points after one step.
  const std::vector<Case> cases = {{0.0006f, false}, {0.00066f, false}, {0.0007f, true}, {0.01f, true}};
  // The widths reached are 0.9, 0.99, 1.05 and 15 points, so the middle two cases bracket the
  // one-point limit closely.
  for (const Case& c : cases) {
    h.dt = 0.05f;
    int calls = 0;
    float taken = 0;
    auto frame = [&](bool open) {
      calls = 0;
      h.frame([&](tk::Ui& ui) {
        panels::animated(*ui.ctx, {.id = Id::make("tiny"), .side = Side::Left, .size = size}, open, 0.2f,
                         [&](tk::Ui&) { ++calls; });
        taken = panels::available(*ui.ctx).min.x;
      });
    };
    // The harness and the panel's Id are shared by the cases, so a panel left partly open by the
    // previous one must first close. Five frames at 0.05 s exceed the 0.2 s a full slide takes.
    for (int i = 0; i < 5; ++i) frame(false);
    // The harness steps its clock after each frame: the next frame comes c.dt later.
    h.dt = c.dt;
    frame(false);
    ASSERT_EQ(calls, 0);
    frame(true);
    EXPECT_EQ(calls > 0, c.shown) << c.dt;
    if (c.shown) EXPECT_NEAR(taken, size * c.dt / 0.2f, 1e-3f) << c.dt;
    else EXPECT_FLOAT_EQ(taken, 0.0f) << c.dt;
  }
}

namespace {

// A full-screen central area begun first, a right panel over part of it,
// and optionally a floating layer over the panel's button.
struct ClickRig {
  Harness h;
  bool with_layer = false;
  bool layer_first = false;  // the layer is begun inside the central area, before the panel
  bool central_clicked = false, panel_clicked = false, layer_clicked = false, background_clicked = false;
  // Overlaps the floating layer, which starts at x = 1050: x 1000 to 1050 is button alone, and
  // 1050 to 1100 is button under the layer.
  Rect panel_button = Rect::from_xyxy(1000, 100, 1100, 140);

  ClickRig() { h.layer = tk::Layer::Background; }

  void frame(ImVec2 p, bool down) {
    h.at(p, down, [&](tk::Ui& root) {
      tk::Context& ctx = *root.ctx;
      // Whatever is painted on the screen's background layer lies beneath every panel.
      background_clicked = root.allocate_rect(h.screen, tk::Sense::clicks()).clicked;
      // Reset by hand because the layer is optional; the other flags are overwritten as their
      // surfaces run in each frame.
      layer_clicked = false;
      auto layer = [&] {
        ui::tk::floating::layer(ctx, {.id = Id::make("toast"), .rect = Rect::from_xyxy(1050, 90, 1250, 200)},
                            [&](tk::Ui& ui) { layer_clicked = ui.allocate_rect(ui.max_rect, tk::Sense::clicks()).clicked; });
      };
      panels::central(ctx, Id::make("central"), {}, [&](tk::Ui& ui) {
        central_clicked = ui.allocate_rect(ui.max_rect, tk::Sense::clicks()).clicked;
        if (with_layer && layer_first) layer();
      });
      panels::docked(ctx, {.id = Id::make("side"), .side = Side::Right, .size = 372}, [&](tk::Ui& ui) {
        panel_clicked = ui.allocate_rect(panel_button, tk::Sense::clicks()).clicked;
      });
      if (with_layer && !layer_first) layer();
    });
  }
  // Moves to the point, presses, then releases. Each frame overwrites the flags, so what can be
  // read afterwards is the result of the release frame.
  void click(ImVec2 p) {
    frame(p, false);
    frame(p, true);
    frame(p, false);
  }
};

}  // namespace

TEST(Panels, ClicksGoToTheTopmostSurface) {
  struct Case {
    const char* name;
    bool with_layer;
    bool layer_first;
    ImVec2 at;
    bool central, panel, layer;
  };
  const std::vector<Case> cases = {
      {"panel button over the central area", false, false, {1010, 120}, false, true, false},
      {"central area outside the panel", false, false, {500, 300}, true, false, false},
      {"panel beside its button", false, false, {1200, 400}, false, false, false},
      {"floating layer over the panel button", true, false, {1060, 120}, false, false, true},
      {"panel button beside the layer", true, false, {1020, 120}, false, true, false},
      {"layer begun before the panel still over it", true, true, {1060, 120}, false, false, true},
  };
  for (const Case& c : cases) {
    ClickRig rig;
    rig.with_layer = c.with_layer;
    rig.layer_first = c.layer_first;
    // Lets the surfaces be laid out once before the pointer reaches the tested point.
    rig.frame(kit_test::AWAY, false);
    rig.click(c.at);
    EXPECT_EQ(rig.central_clicked, c.central) << c.name;
    EXPECT_EQ(rig.panel_clicked, c.panel) << c.name;
    EXPECT_EQ(rig.layer_clicked, c.layer) << c.name;
    EXPECT_FALSE(rig.background_clicked) << c.name;
  }
}

TEST(Panels, BackgroundLayerTakesClicksWhereNoPanelLies) {
  // With no central area, the screen's background layer is only covered by the panel.
  Harness h;
  h.layer = tk::Layer::Background;
  bool background = false, panel = false;
  auto body = [&](tk::Ui& root) {
    background = root.allocate_rect(h.screen, tk::Sense::clicks()).clicked;
    panels::docked(*root.ctx, {.id = Id::make("top"), .side = Side::Top, .size = 74},
                   [&](tk::Ui& ui) { panel = ui.allocate_rect(Rect::from_xyxy(0, 0, 50, 50), tk::Sense::clicks()).clicked; });
  };
  // This point is inside the bar (y below 74) but outside its 50 x 50 clickable square, so the bar
  // must swallow the click without reporting one.
  h.at({600, 60}, false, body);
  h.click({600, 60}, body);
  EXPECT_FALSE(background);
  EXPECT_FALSE(panel);
  h.at({600, 400}, false, body);
  h.click({600, 400}, body);
  EXPECT_TRUE(background);
  h.at({20, 20}, false, body);
  h.click({20, 20}, body);
  EXPECT_TRUE(panel);
  EXPECT_FALSE(background);
}

// The shell's layout with a scrolled list in the side panel, written to
// gallery/panels.png for a person to look at.
TEST(PanelsGallery, ShellLayoutWithAScrolledList) {
  namespace theme = ui::theme;
  Harness h;
  h.layer = tk::Layer::Background;
  const panels::PanelFrame bar{.fill = theme::PANEL_INK, .stroke = {1, theme::PANEL_BORDER},
                               .inner_margin = tk::Margin::symmetric(16, 0)};
  const panels::PanelFrame side{.fill = theme::PANEL_INK, .stroke = {1, theme::PANEL_BORDER},
                                .rounding = tk::CornerRadius::same(8), .inner_margin = tk::Margin::same(16)};
  auto body = [&](tk::Ui& root) {
    tk::Context& ctx = *h.ctx;
    root.painter.rect_filled(h.screen, {}, theme::APP_BACKGROUND);
    panels::docked(ctx, {.id = Id::make("top"), .side = Side::Top, .size = 74, .frame = bar}, [&](tk::Ui& ui) {
      ui.with_layout_sized({0, 74}, tk::Layout::left_to_right(tk::Align::Center),
                           [](tk::Ui& row) { row.label(tk::RichText("Top bar").with_size(20)); });
    });
    panels::docked(ctx, {.id = Id::make("dock"), .side = Side::Bottom, .size = 58, .frame = bar}, [&](tk::Ui& ui) {
      ui.with_layout_sized({0, 58}, tk::Layout::left_to_right(tk::Align::Center),
                           [](tk::Ui& row) { row.label("Dock bar"); });
    });
    panels::docked(ctx, {.id = Id::make("side"), .side = Side::Right, .size = 372, .frame = side}, [&](tk::Ui& ui) {
      ui.label(tk::RichText("Routes").with_size(22));
      ui.add_space(8);
      // Thirty rows of 44 points need at least 1320, well over the 420 allowed, so the list really
      // scrolls.
      tk::scroll_area(ui, Id::make("routes"), {.max_height = 420}, [&](tk::Ui& list) {
        for (int i = 0; i < 30; ++i) {
          const auto [r, resp] = list.allocate_exact_size(ImVec2(list.available_width(), 44), tk::Sense::clicks());
          list.painter.rect_filled(r.shrink2({0, 2}), tk::CornerRadius::same(6),
                                   resp.hovered ? theme::PANEL_BORDER : tk::Color32::from_rgb(16, 32, 62));
          list.painter.text(ImVec2(r.min.x + 12, r.center().y), tk::Align2::left_center(),
                            fmt::format("Route {:02}  OSL - BGO", i + 1), tk::style(ctx).font(tk::TextStyle::Body),
                            theme::TEXT_PRIMARY);
        }
      });
      ui.add_space(8);
      ui.label(tk::RichText("Below the list").with_color(theme::TEXT_MUTED));
    });
    panels::central(ctx, Id::make("central"), {.fill = theme::APP_BACKGROUND, .inner_margin = tk::Margin::same(24)},
                    [&](tk::Ui& ui) { ui.label(tk::RichText("Central area").with_size(28)); });
  };
  h.frame(body);
  // Set after a first frame has run the list, and under the same Id the scroll area uses; a
  // different Id would not address this list.
  tk::set_scroll_offset(*h.ctx, Id::make("routes"), ImVec2(0, 130));
  h.at({1100, 300}, false, body);
  h.at({1100, 300}, false, body);
  // The same input is repeated so that scrolling and hover have settled in the frame that is kept
  // for rasterizing.
  const tk::FrameOutput out = h.at({1100, 300}, false, body);
  EXPECT_FALSE(out.fonts_pending);
  ui::app_icon::TextureMap textures;
  ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(out));
  // The atlas may have been built in an earlier frame: hand the rasterizer the current one.
  if (textures.empty()) {
    tk::FrameOutput all = out;
    all.atlas_changed = true;
    ui::app_icon::apply_updates(textures, ui::app_icon::frame_texture_updates(all));
  }
  const auto rgba = ui::app_icon::rasterize_frame(1280, 720, *out.draw_data, textures);
  // The scrolled list shows rows 3 to 11 with the hovered row 7 lit.
  using Rgb = std::array<uint8_t, 3>;
  auto pixel = [&](int x, int y) {
    // Four bytes a pixel, row by row from the top: pixel (0, 1) starts at byte 1280 * 4 = 5120.
    // Alpha is left out of the comparison.
    const std::size_t i = std::size_t(y * 1280 + x) * 4;
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
  };
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(pixel(1100, 310), (Rgb{theme::PANEL_BORDER.r, theme::PANEL_BORDER.g, theme::PANEL_BORDER.b}));
  EXPECT_EQ(pixel(1240, 260), (Rgb{16, 32, 62}));
  EXPECT_EQ(pixel(1100, 140), (Rgb{16, 32, 62})) << "row 3, partly scrolled away";
  EXPECT_EQ(pixel(1100, 125), (Rgb{theme::PANEL_INK.r, theme::PANEL_INK.g, theme::PANEL_INK.b})) << "above the list";
  std::filesystem::create_directories("gallery");
  const auto saved = ui::png::save_png("gallery/panels.png", ui::ColorImage::from_rgba(1280, 720, rgba));
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(saved) << saved.error();
}
