// The routes screen's cards and pictures in headless frames: what they take,
// what they paint, when they ask to be painted again, and their clicks.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "../kit_harness.hpp"
#include "../tk/headless.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/game_widgets/route_art.hpp"
#include "ui/kit/hud.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/dash.hpp"
#include "ui/tk/memory.hpp"

namespace art = ui::routes::art;
namespace routes = ui::routes;
namespace tk = ui::tk;
namespace theme = ui::theme;
using engine::state::Route;
using kit_test::Harness;
using tk::Rect;

namespace {

// Fills in the id, the two ends and the distance and leaves every other field at its default. An
// airport code that is not in the data fails at value(), so a typo stops the test instead of
// drawing a wrong card.
Route route(uint32_t id, const char* from, const char* to, double km) {
  Route r;
  r.id = id;
  r.origin = data::airports::airport_index(from).value();
  r.dest = data::airports::airport_index(to).value();
  r.distance_km = km;
  return r;
}

// A frame without draw data counts as zero vertices, so an empty frame can be compared like one
// that painted something.
std::size_t vertices(const tk::FrameOutput& out) {
  return out.draw_data != nullptr ? std::size_t(out.draw_data->TotalVtxCount) : 0;
}

}  // namespace

// The list column is 288 wide in the side panel; less the panel's padding
// the cards get 260. The widest texts a card can show must fit in it.
TEST(RoutesCardFrame, WidestTextsStayInsideTheCard) {
  // One row of card input: the name goes into the failure messages, the distance into the route,
  // and the summary is handed to the card as it stands, without a game behind it.
  struct Case {
    const char* name;
    double km;
    routes::Summary s;
  };
  const std::vector<Case> cases = {
      {"large gain, full load", 13'999.6, {1.0, 999'999, 12, 140}},
      {"large loss", 9'876.0, {0.999, -88'880'000, 99, 999}},
      {"millions", 12'345.0, {0.5, 888'880'000, 9, 70}},
      {"nothing flown", 300.0, {std::nullopt, 0, 0, 0}},
  };
  // 260 is the side panel's card width. 302 is the compact window's: a 330 list less the same 28
  // of padding.
  for (const float width : {260.0f, 302.0f}) {
    for (const Case& c : cases) {
      // A fresh harness per case and width, so nothing an earlier card left in the context can
      // affect this one.
      Harness h;
      const Route r = route(1, "JNB", "CPT", c.km);
      Rect used;
      for (int i = 0; i < 3; ++i) {  // fonts baked on the first
        h.frame([&](tk::Ui& root) {
          // The region is exactly as wide as the card may be, from 10 to 10 + width, so text that
          // does not fit shows up as a min_rect wider than the region.
          tk::Ui col = root.child(Rect::from_xyxy(10, 10, 10 + width, 400), tk::Layout::top_down(tk::Align::Min));
          routes::route_card(col, r, c.s, false);
          // Overwritten on every pass, so the checks below see the third frame, laid out with the
          // fonts already baked.
          used = col.min_rect;
        });
      }
      // The 0.01 only absorbs float rounding from adding and subtracting the region's offset of
      // 10.
      EXPECT_LE(used.width(), width + 0.01f) << c.name << " at " << width;
      EXPECT_LE(used.height(), 80.0f) << c.name << " at " << width;
    }
  }
}

TEST(RoutesCardFrame, ReportsItsClick) {
  Harness h;
  const Route r = route(7, "JNB", "DUR", 478.0);
  // Both are written by the body on each frame: the card's place, needed to aim the click, and the
  // result of the latest frame only.
  Rect card;
  bool clicked = false;
  auto body = [&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(10, 10, 270, 400), tk::Layout::top_down(tk::Align::Min));
    clicked = routes::route_card(col, r, {0.9, 100, 1, 6}, true);
    card = col.min_rect;
  };
  // This frame has to come before the click. Until the body has run once, card is an empty rect
  // and its centre is not on the card.
  h.frame(body);
  EXPECT_FALSE(clicked);
  h.click(card.center(), body);
  EXPECT_TRUE(clicked);
  // With the pointer away the same body must report false again: a click belongs to the frames of
  // the click and is not remembered.
  h.at(kit_test::AWAY, false, body);
  EXPECT_FALSE(clicked);
}

// ---- the band ----

TEST(RoutesHeroFrame, RepaintsEvery33MsOnlyWhileVisible) {
  Harness h;
  const art::End a{"JNB", "Johannesburg"}, b{"CPT", "Cape Town"};
  // The same body runs in both frames, so the second one finds the text sizes the first one asked
  // for.
  auto visible = [&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(0, 0, 600, 400), tk::Layout::top_down(tk::Align::Min));
    art::route_hero(col, a, b, 1272.0, 95, theme::ACCENT_ORANGE, 150.0f);
  };
  h.frame(visible);  // its text sizes are baked for the next frame
  const tk::FrameOutput shown = h.frame(visible);
  // Stops here if fonts are still pending, because such a frame is not the settled one whose
  // repaint time is being checked.
  ASSERT_FALSE(shown.fonts_pending);
  EXPECT_NEAR(shown.repaint_after, art::HERO_REPAINT_SECONDS, 1e-9);

  // The vertex count of a frame with no content is the baseline. The hidden band is compared with
  // it and not with zero, so whatever the harness itself paints does not matter.
  std::size_t empty = 0;
  h.frame([](tk::Ui&) {});
  empty = vertices(h.last);
  const tk::FrameOutput hidden = h.frame([&](tk::Ui& root) {
    // Scrolled out of view: below the region's clip.
    tk::Ui col = root.child(Rect::from_xyxy(0, 0, 600, 400), tk::Layout::top_down(tk::Align::Min));
    // The clip ends at y 100 and the space below pushes the band down to at least y 120, so no
    // part of it can be seen, although the region itself still has room for it.
    col.painter = col.painter.with_clip_rect(Rect::from_xyxy(0, 0, 600, 100));
    col.add_space(120.0f);
    art::route_hero(col, a, b, 1272.0, 95, theme::ACCENT_ORANGE, 150.0f);
  });
  // INF means that no repaint was asked for. A band scrolled out of sight must not keep the whole
  // screen animating.
  EXPECT_EQ(hidden.repaint_after, tk::INF);
  EXPECT_EQ(vertices(hidden), empty);
}

TEST(RoutesHeroFrame, TakesTheFullWidthAndTheHeight) {
  Harness h;
  Rect used;
  h.frame([&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(20, 30, 520, 400), tk::Layout::top_down(tk::Align::Min));
    art::route_hero(col, {"JNB", "Johannesburg"}, {"CPT", "Cape Town"}, 1272.0, std::nullopt, theme::NEGATIVE_RED,
                    140.0f);
    // The region runs from x 20 to 520 and starts at y 30. With a height of 140 the band must
    // therefore end at exactly 170, and the missing block time must not change that.
    used = col.min_rect;
  });
  EXPECT_EQ(used, Rect::from_xyxy(20, 30, 520, 170));
}

// ---- the bars ----

TEST(RoutesBarsFrame, LitPartEasesOverAQuarterSecondAndSnapsOnFirstSight) {
  Harness h;
  // The lit part is captured over market: 80 of 100 gives 0.8. The second bar has a market of 0,
  // where a division would have no usable result, so it must come out as 0 in spite of its capture
  // of 5.
  std::vector<art::Bar> bars = {{"Y", "", 100.0, 80.0, theme::ACCENT_BLUE},
                                {"J", "", 0.0, 5.0, theme::GOLD}};
  tk::Id chart;
  auto body = [&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(0, 0, 300, 200), tk::Layout::top_down(tk::Align::Min));
    chart = col.id.with(uint64_t{0});  // the chart is the region's first allocation
    art::demand_bars(col, bars, 150.0f);
  };
  // Reads the animation kept in the context's memory for one bar. The key is built from the
  // chart's id and the pair ("bar", i), so it must change along with the key the chart uses. A
  // missing entry fails the test and yields a default value, which avoids reading past the map's
  // end.
  auto anim = [&](uint64_t i) {
    const auto& values = tk::detail::state(*h.ctx).values;
    const auto it = values.find(chart.with(std::pair<std::string_view, uint64_t>("bar", i)).value);
    EXPECT_NE(it, values.end());
    return it == values.end() ? tk::detail::AnimValue{} : it->second;
  };
  h.frame(body);
  EXPECT_FLOAT_EQ(anim(0).from, 0.8f);  // first sight: already there
  EXPECT_FLOAT_EQ(anim(0).to, 0.8f);
  EXPECT_FLOAT_EQ(anim(1).to, 0.0f);    // no market: nothing lit
  // The target moves from 0.8 to 30 / 100 = 0.3. The next frame must start the easing from the 0.8
  // on show and not jump, so from stays 0.8 while to becomes 0.3.
  bars[0].captured = 30.0;
  h.frame(body);
  EXPECT_FLOAT_EQ(anim(0).from, 0.8f);
  EXPECT_FLOAT_EQ(anim(0).to, 0.3f);
  EXPECT_FLOAT_EQ(anim(0).duration, art::BAR_EASE_SECONDS);
  EXPECT_LT(h.last.repaint_after, tk::INF);  // still moving
}

TEST(RoutesBarsFrame, NoBarsOrOutOfViewPaintNothing) {
  Harness h;
  // The baseline for both halves of this test: a frame in which nothing is drawn.
  h.frame([](tk::Ui&) {});
  const std::size_t empty = vertices(h.last);
  Rect used;
  h.frame([&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(0, 0, 300, 200), tk::Layout::top_down(tk::Align::Min));
    // An empty list still allocates the full width and the height of 150, so what lies below the
    // chart does not move when bars come and go.
    art::demand_bars(col, {}, 150.0f);
    used = col.min_rect;
  });
  EXPECT_EQ(vertices(h.last), empty);
  EXPECT_EQ(used, Rect::from_xyxy(0, 0, 300, 150));  // the space stays taken

  const std::vector<art::Bar> bars = {{"Y", "", 100.0, 80.0, theme::ACCENT_BLUE}};
  h.frame([&](tk::Ui& root) {
    tk::Ui col = root.child(Rect::from_xyxy(0, 0, 300, 400), tk::Layout::top_down(tk::Align::Min));
    // Visible down to y 50 only, while the chart starts at 100 or lower. These bars are real ones,
    // so it is the clip alone that keeps them from being painted.
    col.painter = col.painter.with_clip_rect(Rect::from_xyxy(0, 0, 300, 50));
    col.add_space(100.0f);
    art::demand_bars(col, bars, 150.0f);
  });
  EXPECT_EQ(vertices(h.last), empty);
}

// ---- the arc ----

namespace {

// Vertices the foreground layer got for what `paint` draws.
template <typename F>
int painted(F&& paint) {
  // Each call paints one frame through the same shared context, so the counts of separate calls
  // can be subtracted from each other.
  tk::Context& ctx = tk::headless::shared_context();
  const tk::FrameOutput out = tk::headless::paint_frame(ctx, [&](const tk::Painter& p) { paint(p); });
  return tk::headless::foreground(out).VtxBuffer.Size;
}

}  // namespace

TEST(RoutesArcFrame, CardsGetNoDotsAndTheDotsAreThreePairsOfCircles) {
  const ImVec2 a(100, 300), b(400, 300);
  const tk::Color32 c = theme::ACCENT_ORANGE;
  // Both arcs use the same time, 2.0, and the same geometry. Only the last flag differs, so the
  // difference in vertices is what the dots add.
  const int still = painted([&](const tk::Painter& p) { art::paint_arc(p, a, b, 60, c, 2.0, false); });
  const int moving = painted([&](const tk::Painter& p) { art::paint_arc(p, a, b, 60, c, 2.0, true); });
  // The dots drawn by hand: for each position a wide faint circle and a small bright one. Only
  // vertex counts are compared, so the radii must match the ones paint_arc uses, while a wrong
  // colour would go unnoticed here.
  const int dots = painted([&](const tk::Painter& p) {
    for (const float t : art::dot_params(2.0)) {
      p.circle_filled(art::arc_point(a, b, 60, t), 7.0f, ui::hud::additive(c, 0.18f));
      p.circle_filled(art::arc_point(a, b, 60, t), 2.6f, ui::hud::lighten(c, 0.7f));
    }
  });
  EXPECT_GT(dots, 0);
  EXPECT_EQ(moving - still, dots);
  // The glow strokes and the dashes: more than the two strokes alone.
  const int strokes = painted([&](const tk::Painter& p) {
    const auto pts = art::arc_samples(a, b, 60);
    const std::vector<ImVec2> line(pts.begin(), pts.end());
    p.add(tk::line(line, {9.0f, ui::hud::additive(c, 0.05f)}));
    p.add(tk::line(line, {4.5f, ui::hud::additive(c, 0.10f)}));
  });
  EXPECT_GT(still, strokes);
  // What remains after taking off the two glow strokes must be exactly the dashed line drawn
  // alone, so a resting arc is two strokes plus dashes and nothing more.
  EXPECT_EQ(still - strokes,
            painted([&](const tk::Painter& p) {
              const auto pts = art::arc_samples(a, b, 60);
              p.dashed_line(pts, {1.8f, ui::hud::lighten(c, 0.25f)}, {.dash = 7, .gap = 4});
            }));
}

namespace {

// A copy of one frame's foreground geometry. It has to be a copy, since the next frame painted
// through the shared context reuses the draw list's buffers and two frames are to be compared.
struct Drawn {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<unsigned> commands;  // each command's index count
};

// Paints one frame and copies out what it put on the foreground layer, for comparing two ways of
// drawing the same thing.
template <typename F>
Drawn drawn_by(F&& paint) {
  tk::Context& ctx = tk::headless::shared_context();
  const tk::FrameOutput out = tk::headless::paint_frame(ctx, [&](const tk::Painter& p) { paint(p); });
  Drawn d;
  // Without a draw list there is no foreground to read. The empty result still compares equal to
  // another empty one, which suits a case that lies wholly outside its clip.
  if (out.draw_data == nullptr || out.draw_data->CmdListsCount == 0) return d;  // nothing drawn at all
  const ImDrawList& l = tk::headless::foreground(out);
  d.vertices.assign(l.VtxBuffer.begin(), l.VtxBuffer.end());
  d.indices.assign(l.IdxBuffer.begin(), l.IdxBuffer.end());
  // ImGui may leave a command with no indices in the list. It draws nothing, so it is skipped and
  // cannot make two equal pictures differ.
  for (const ImDrawCmd& c : l.CmdBuffer)
    if (c.ElemCount > 0) d.commands.push_back(c.ElemCount);
  return d;
}

}  // namespace

// The arc's lines are made once and drawn moved in later frames: each frame
// draws the triangles of its shapes made in place (the same indices, colours
// and texture coordinates; positions but for float rounding), whatever the
// chord, bow, colour, clip and fade, and a second colour on one chord does
// not take the first one's triangles.
TEST(RoutesArcFrame, KeptLinesDrawWhatTheirShapesDraw) {
  struct Case {
    const char* name;
    ImVec2 from, to;
    float bow;
    tk::Color32 colour;
    Rect clip;
    float opacity;
  };
  // The order counts, because all cases share one context. The first card's lines are already kept
  // when the red one with the same chord runs, and the third case has the same 50-long chord at
  // another place, with different fractions in its coordinates.
  const std::vector<Case> cases = {
      {"card", {1010.5f, 233.0f}, {1060.5f, 233.0f}, 17.4f, theme::POSITIVE_GREEN, Rect::everything(), 1.0f},
      {"same card, red", {1010.5f, 233.0f}, {1060.5f, 233.0f}, 17.4f, theme::NEGATIVE_RED, Rect::everything(), 1.0f},
      {"same chord elsewhere", {300.25f, 512.75f}, {350.25f, 512.75f}, 17.4f, theme::POSITIVE_GREEN,
       Rect::everything(), 1.0f},
      {"band", {120.0f, 300.0f}, {560.0f, 300.0f}, 84.0f, theme::ACCENT_ORANGE, Rect::everything(), 1.0f},
      {"right to left", {560.0f, 300.0f}, {120.0f, 310.0f}, 40.0f, theme::ACCENT_ORANGE, Rect::everything(), 1.0f},
      {"across the clip", {100.0f, 300.0f}, {400.0f, 300.0f}, 60.0f, theme::ACCENT_BLUE,
       Rect::from_xyxy(150, 200, 300, 320), 1.0f},
      {"outside the clip", {100.0f, 300.0f}, {400.0f, 300.0f}, 60.0f, theme::ACCENT_BLUE,
       Rect::from_xyxy(500, 500, 600, 600), 1.0f},
      {"half faded", {100.0f, 300.0f}, {400.0f, 300.0f}, 60.0f, theme::ACCENT_BLUE, Rect::everything(), 0.5f},
  };
  for (const Case& c : cases) {
    // Puts the case's clip and fade on a painter. Both ways of drawing go through it, so they
    // differ only in where their triangles come from.
    const auto in = [&](const tk::Painter& p) { return p.with_clip_rect(c.clip).with_opacity(c.opacity); };
    const Drawn direct = drawn_by([&](const tk::Painter& p) {
      const tk::Painter q = in(p);
      for (const tk::Shape& s : art::arc_line_shapes(c.from, c.to, c.bow, c.colour)) q.add(s);
    });
    // Two frames, so that the lines are compared both when they may have just been made and when
    // they are sure to have been kept from the frame before.
    for (int frame = 0; frame < 2; ++frame) {
      const Drawn kept = drawn_by([&](const tk::Painter& p) {
        // The last flag is false, so no dots are drawn and only the lines are compared with
        // arc_line_shapes.
        art::paint_arc(in(p), c.from, c.to, c.bow, c.colour, 0.0, false);
      });
      EXPECT_EQ(direct.indices, kept.indices) << c.name << " frame " << frame;
      EXPECT_EQ(direct.commands, kept.commands) << c.name << " frame " << frame;
      // An ASSERT, as the loop below indexes both arrays up to the size of the first.
      ASSERT_EQ(direct.vertices.size(), kept.vertices.size()) << c.name << " frame " << frame;
      for (std::size_t i = 0; i < direct.vertices.size(); ++i) {
        const ImDrawVert& a = direct.vertices[i];
        const ImDrawVert& b = kept.vertices[i];
        // Moving kept triangles rounds differently from making them in place, so positions get a
        // tolerance of 0.001. Texture coordinates and colours are not touched by a move and must
        // match exactly.
        EXPECT_NEAR(a.pos.x, b.pos.x, 1e-3f) << c.name << " " << i;
        EXPECT_NEAR(a.pos.y, b.pos.y, 1e-3f) << c.name << " " << i;
        EXPECT_EQ(a.uv.x, b.uv.x) << c.name << " " << i;
        EXPECT_EQ(a.uv.y, b.uv.y) << c.name << " " << i;
        EXPECT_EQ(a.col, b.col) << c.name << " " << i;
      }
    }
  }
}
