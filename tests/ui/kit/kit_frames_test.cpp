/*
 * Exercises panels, cards and the separator: where content lands, which shapes a state paints, how
 * hover and selection fade, and which widget gets a click. Layout, fade and click tests run the
 * widgets inside Harness frames and compare the returned rectangles and the animation values kept
 * in the context, while the shape tests call panel_shapes and card_shapes directly. Tests with a
 * pointer run one plain frame first, so that the widget has a rectangle for the pointer to meet.
 * Animation values are looked up by an id plus a suffix such as "hud_hover", which must match the
 * widget's own.
 */
#include "ui/kit/kit_frames.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "../kit_harness.hpp"
#include "../test_helpers.hpp"
#include "ui/tk/memory.hpp"

namespace hud = ui::hud;
namespace tk = ui::tk;
namespace theme = ui::theme;
using kit_test::Harness;
using tk::Rect;
using ui::Icon;

namespace {

using ui::test::anim;

// Returns the first text shape, or null when there is none. The pointer leads into the caller's
// vector, so it is good only while that vector lives unchanged.
const tk::TextShape* title_of(const std::vector<tk::Shape>& shapes) {
  for (const tk::Shape& s : shapes) {
    if (const auto* t = std::get_if<tk::TextShape>(&s)) return t;
  }
  return nullptr;
}

}  // namespace

TEST(HudPanelLayout, ContentSitsInsideHeaderAndPadding) {
  struct Case {
    const char* name;
    hud::HudPanel panel;
    Rect area;
    Rect content;  // the 100 x 20 item the content allocates
    Rect panel_rect;
  };
  // With 10 points of padding, content starts at 110 and a 20-point item makes the panel 10 + 20 +
  // 10 = 40 high. A title pushes content down by a 34-point header: 100 + 34 + 10 = 144, and the
  // bottom goes to 174. A minimum height counts the whole panel, header included, so 200 ends at
  // 300, and a negative one changes nothing.
  const Rect area = Rect::from_xyxy(100, 100, 500, 600);
  const std::vector<Case> cases = {
      {"no title", {.padding = 10}, area, Rect::from_xyxy(110, 110, 210, 130), Rect::from_xyxy(100, 100, 500, 140)},
      {"title", {.title = "Fleet", .padding = 10}, area, Rect::from_xyxy(110, 144, 210, 164),
       Rect::from_xyxy(100, 100, 500, 174)},
      {"minimum height", {.title = "Fleet", .min_height = 200, .padding = 10}, area, Rect::from_xyxy(110, 144, 210, 164),
       Rect::from_xyxy(100, 100, 500, 300)},
      {"minimum height below zero", {.min_height = -5, .padding = 10}, area, Rect::from_xyxy(110, 110, 210, 130),
       Rect::from_xyxy(100, 100, 500, 140)},
      {"narrow area", {.padding = 10}, Rect::from_xyxy(100, 100, 120, 600), Rect::from_xyxy(110, 110, 210, 130),
       Rect::from_xyxy(100, 100, 130, 140)},
  };
  Harness h;
  h.frame([&](tk::Ui& root) {
    for (const Case& k : cases) {
      // Every case gets a region of its own, so a panel is not pushed down by the one shown before
      // it.
      tk::Ui ui = root.child(k.area, tk::Layout::top_down(tk::Align::Min));
      Rect content, inner_max;
      const tk::Response r = k.panel.show(ui, [&](tk::Ui& in) {
        inner_max = in.max_rect;
        content = in.allocate_exact_size({100, 20}, tk::Sense::hover()).first;
      });
      EXPECT_EQ(content, k.content) << k.name;
      EXPECT_EQ(r.rect, k.panel_rect) << k.name;
      // The narrow area is 20 wide and its padding takes all 20, yet the content region keeps 10.
      // The panel is then 10 + 10 + 10 = 30 wide, and the 100-point item sticks out without
      // widening it.
      EXPECT_GE(inner_max.width(), 10.0f) << k.name;
      EXPECT_FALSE(r.sense.click) << k.name;
    }
  });
}

TEST(HudPanelShapes, HeaderBandTitleAndIcon) {
  struct Case {
    const char* name;
    // One byte holds either an icon's value or one of the two TITLE_ markers, which is why the
    // icon is cast to uint8_t below.
    uint8_t byte;
    bool text;
    float title_x;
    // The header with its title adds three shapes to the ten of a bare panel, and the icon adds
    // one more. The icon also moves the title from 116 to 142, 26 points to the right.
    std::size_t count;  // shapes in painting order
  };
  const std::vector<Case> cases = {
      {"no header", hud::TITLE_NO_HEADER, false, 0, 10},
      {"title without icon", hud::TITLE_NO_ICON, true, 116, 13},
      {"title with icon", uint8_t(Icon::Fleet), true, 142, 14},
  };
  Harness h;
  h.frame([&](tk::Ui& ui) {
    for (const Case& k : cases) {
      const auto shapes =
          hud::panel_shapes(ui.painter, Rect::from_xyxy(100, 200, 500, 400), theme::ACCENT_BLUE, 0, {"Fleet", k.byte});
      EXPECT_EQ(shapes.size(), k.count) << k.name;
      const tk::TextShape* t = title_of(shapes);
      // A failed ASSERT leaves only this lambda, not the whole test. The null check below is still
      // needed, because a case without a header passes here with t null.
      ASSERT_EQ(t != nullptr, k.text) << k.name;
      if (t) {
        EXPECT_FLOAT_EQ(t->pos.x, k.title_x) << k.name;
        // The text is centred in the 34-point header: 200 + 34 / 2 = 217. Its top depends on the
        // font's height, so the middle is compared instead.
        EXPECT_NEAR(t->pos.y + t->galley->size().y / 2, 217, 1e-3) << k.name;
        EXPECT_EQ(t->galley->job.text, "FLEET") << k.name;
      }
    }
    // The drop shadow comes first: black at alpha 115, 8 points down.
    const auto shapes = hud::panel_shapes(ui.painter, Rect::from_xyxy(0, 0, 100, 100), theme::ACCENT_BLUE, 0, {});
    const auto& shadow = std::get<tk::RectShape>(shapes[0]);
    EXPECT_EQ(shadow.fill, tk::Color32::from_black_alpha(115));
    EXPECT_EQ(shadow.rect, Rect::from_xyxy(0, 8, 100, 108));
  });
}

TEST(HudPanelShow, AnIconWithoutTitleIsNotShownAndChamferedPanelsGetInk) {
  struct Case {
    const char* name;
    hud::HudPanel panel;
    bool ink;
  };
  const std::vector<Case> cases = {
      {"icon, no title", {.padding = 10, .icon = Icon::Fleet}, false},
      {"chamfered", {.title = "Routes", .padding = 10, .chamfered = true}, true},
  };
  for (const Case& k : cases) {
    Harness h;
    h.frame([&](tk::Ui& ui) { k.panel.show(ui, [](tk::Ui&) {}); });
    bool ink = false;
    // The ink polygon reaches the draw list as vertices in its fill colour, so a single matching
    // vertex is enough to show it was painted.
    for (const ImDrawVert& v : h.list->VtxBuffer) ink |= tk::Color32::from_im(v.col) == theme::PANEL_INK;
    EXPECT_EQ(ink, k.ink) << k.name;
  }
}

TEST(HudPanelShow, HoverGlowFadesInOverAFifthOfASecond) {
  Harness h;
  h.dt = 0.05f;
  tk::Response r;
  auto body = [&](tk::Ui& ui) { r = hud::HudPanel{.title = "Stats", .padding = 12}.show(ui, [](tk::Ui&) {}); };
  h.frame(body);
  EXPECT_EQ(anim(*h.ctx, r.id.with("hud_hover")), 0.0f);
  // The fade takes 0.2 s and a frame 0.05 s, so the value climbs by 0.25 a frame. The second 1.0
  // checks that it stops there.
  const std::vector<float> want = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
  for (float w : want) {
    h.at({50, 20}, false, body);
    EXPECT_NEAR(anim(*h.ctx, r.id.with("hud_hover")), w, 1e-5);
  }
}

TEST(HudCardLayout, MinimumSizeMarginAndFullWidth) {
  struct Case {
    const char* name;
    hud::HudCard card;
    Rect rect;
  };
  auto card = [](auto edit) {
    hud::HudCard c = hud::HudCard::make("card");
    edit(c);
    return c;
  };
  // The margins are 12 at the sides and 10 above and below, so a 50 x 20 item needs 74 x 40. The
  // minimum size is that of the whole card: {200, 80} is taken as it stands, while {20, 16} gives
  // way to what the content needs.
  const std::vector<Case> cases = {
      {"full width", card([](hud::HudCard&) {}), Rect::from_xyxy(0, 0, 400, 40)},
      {"content width", card([](hud::HudCard& c) { c.fill_width = false; }), Rect::from_xyxy(0, 0, 74, 40)},
      {"minimum size", card([](hud::HudCard& c) { c.fill_width = false; c.min_size = {200, 80}; }),
       Rect::from_xyxy(0, 0, 200, 80)},
      {"minimum size below the margins", card([](hud::HudCard& c) { c.fill_width = false; c.min_size = {20, 16}; }),
       Rect::from_xyxy(0, 0, 74, 40)},
  };
  Harness h;
  h.frame([&](tk::Ui& root) {
    for (const Case& k : cases) {
      tk::Ui ui = root.child(Rect::from_xyxy(0, 0, 400, 600), tk::Layout::top_down(tk::Align::Min));
      Rect content;
      const tk::Response r =
          k.card.show(ui, [&](tk::Ui& in) { content = in.allocate_exact_size({50, 20}, tk::Sense::hover()).first; });
      EXPECT_EQ(r.rect, k.rect) << k.name;
      // Holds for all cases: a larger minimum size adds room after the content and does not centre
      // it.
      EXPECT_EQ(content.min, ImVec2(12, 10)) << k.name;
    }
  });
}

// Clicking and the hover glow are two choices: a card that only shows
// something (an event, a notification, a facility) may glow under the
// pointer without taking clicks or showing the hand.
TEST(HudCardInteraction, ClicksAndTheHoverGlowAreSeparateChoices) {
  struct Case {
    bool clickable;
    std::optional<bool> highlight;
    bool glows;
  };
  // An unset highlight follows clickable, as the first two rows show; a set one wins over it
  // either way.
  const std::array<Case, 6> cases = {{{true, std::nullopt, true},
                                      {false, std::nullopt, false},
                                      {false, true, true},
                                      {true, false, false},
                                      {true, true, true},
                                      {false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "clickable " << c.clickable << " highlight "
                                      << (c.highlight ? int(*c.highlight) : -1));
    // A new harness for each case keeps hover values and pointer state from leaking into the next
    // one.
    Harness h;
    hud::HudCard card = hud::HudCard::make(std::pair<std::string_view, int>("route", 3));
    card.clickable = c.clickable;
    card.hover_highlight = c.highlight;
    tk::Response r;
    auto body = [&](tk::Ui& ui) { r = card.show(ui, [](tk::Ui& in) { in.allocate_exact_size({50, 20}, tk::Sense::hover()); }); };
    h.frame(body);
    // The glow is compared exactly with 1 or 0, so the pointer rests for ten frames to let the
    // fade finish.
    for (int i = 0; i < 10; ++i) h.at({100, 20}, false, body);
    EXPECT_EQ(tk::cursor_icon(*h.ctx), c.clickable ? tk::CursorIcon::PointingHand : tk::CursorIcon::Default);
    EXPECT_EQ(anim(*h.ctx, card.id.with("card_hover")), c.glows ? 1.0f : 0.0f);
    h.click({100, 20}, body);
    EXPECT_EQ(r.clicked, c.clickable);
  }
}

TEST(HudCardInteraction, AButtonInsideTheCardKeepsItsClick) {
  Harness h;
  tk::Response card, inner;
  auto body = [&](tk::Ui& ui) {
    card = hud::HudCard::make("c").show(
        ui, [&](tk::Ui& in) { inner = in.allocate_exact_size({50, 20}, tk::Sense::clicks()).second; });
  };
  // The click below aims at the centre of inner.rect, which is filled in only once this frame has
  // run.
  h.frame(body);
  h.click(inner.rect.center(), body);
  EXPECT_TRUE(inner.clicked);
  EXPECT_FALSE(card.clicked);
}

TEST(HudCardShapes, RestHoverAndSelection) {
  struct Case {
    const char* name;
    float hover, sel;
    std::size_t count;
  };
  // Hover adds one shape to the four at rest and selection adds four. A selection of 0.01 already
  // paints all four, so they stay until the fade reaches exactly 0.
  const std::vector<Case> cases = {
      {"rest", 0, 0, 4}, {"hovered", 1, 0, 5}, {"selected", 0, 1, 8}, {"both", 1, 1, 9}, {"fading out", 0, 0.01f, 8}};
  for (const Case& k : cases) {
    const auto shapes = hud::card_shapes(Rect::from_xyxy(0, 0, 200, 80), theme::ACCENT_BLUE, k.hover, k.sel);
    EXPECT_EQ(shapes.size(), k.count) << k.name;
  }
  // The body at rest runs from (14, 32, 68, 230) at the top to (7, 19, 43, 230).
  const auto rest = hud::card_shapes(Rect::from_xyxy(0, 0, 200, 80), theme::ACCENT_BLUE, 0, 0);
  // The third shape is the body's gradient mesh. Vertex 1 carries the top colour and vertex 4 the
  // bottom one, so a change in shape or vertex order breaks these lookups.
  const auto& body = std::get<tk::MeshShape>(rest[2]);
  const tk::Color32 top = body.vertices[1].color;
  EXPECT_EQ((std::array<int, 3>{top.r, top.g, top.b}), (std::array<int, 3>{14, 32, 68}));
  EXPECT_NEAR(int(top.a), 230, 1);  // 255 x 0.9 sits on the rounding edge
  EXPECT_EQ(body.vertices[4].color, tk::Color32::from_rgba_premultiplied(7, 19, 43, 230));
}

TEST(HudCardShow, DeselectingFadesTheSelectionOut) {
  Harness h;
  h.dt = 0.05f;
  hud::HudCard card = hud::HudCard::make("sel");
  card.selected = true;
  auto body = [&](tk::Ui& ui) { card.show(ui, [](tk::Ui&) {}); };
  // A card first seen selected starts at 1 and does not fade in, so the fade out can be measured
  // from the next frame.
  h.frame(body);
  EXPECT_EQ(anim(*h.ctx, card.id.with("card_sel")), 1.0f);
  card.selected = false;
  const std::vector<float> want = {0.75f, 0.5f, 0.25f, 0.0f};
  for (float w : want) {
    const tk::FrameOutput out = h.frame(body);
    EXPECT_NEAR(anim(*h.ctx, card.id.with("card_sel")), w, 1e-5);
    // The frame asks for an immediate repaint while the fade runs and stops asking once it reaches
    // 0; otherwise an idle screen would keep redrawing.
    EXPECT_EQ(out.repaint_after == 0.0, w > 0.0f);
  }
}

namespace {

TEST(Separator, TakesItsSpaceAcrossTheRegion) {
  Harness h;
  Rect used;
  float next_y = 0.0f;
  h.frame([&](tk::Ui& ui) {
    tk::Ui col = ui.child(Rect::from_min_size({20, 30}, {240, 200}), tk::Layout::top_down(tk::Align::Min));
    // Without item spacing the cursor moves by the separator's height alone, from 30 to 36.
    col.spacing.item_spacing.y = 0.0f;
    hud::separator(col, 6.0f);
    used = col.used_rect();
    next_y = col.cursor.min.y;
  });
  EXPECT_FLOAT_EQ(used.width(), 240.0f);
  EXPECT_FLOAT_EQ(used.height(), 6.0f);
  EXPECT_FLOAT_EQ(next_y, 36.0f);
}

}  // namespace
