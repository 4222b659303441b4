// The airline crest: its label, letter size and colour, and its shapes.
#include "ui/kit/crest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tk/headless.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"

namespace tk = ui::tk;
namespace hud = ui::hud;
using tk::Color32;
using tk::Rect;

namespace {

tk::Context& ctx() { return tk::headless::shared_context(); }
// crest_shapes needs a painter to lay out its letters, but it returns the shapes instead of
// drawing them, so these tests can call it outside a frame.
tk::Painter measuring() { return tk::layer_painter(ctx(), tk::Layer::Foreground); }

constexpr Color32 ORANGE = ui::theme::ACCENT_ORANGE;
// The dark letter colour expected on bright crests.
constexpr Color32 NAVY = Color32::from_rgb(11, 22, 46);

// The centre is fixed at (100, 200); the positions checked below are all offsets from it, in
// fractions of the size.
std::vector<tk::Shape> crest(float size, std::string_view code, Color32 colour = ORANGE) {
  return hud::crest_shapes(measuring(), 100, 200, size, code, colour);
}

int count_text(const std::vector<tk::Shape>& shapes) {
  int n = 0;
  for (const tk::Shape& s : shapes) n += std::holds_alternative<tk::TextShape>(s);
  return n;
}

}  // namespace

TEST(CrestLabel, TrimsCutsToThreeAndUpperCases) {
  struct Case {
    std::string code;
    std::string label;
    float size_factor;
  };
  // Cutting to three comes before upper-casing, so the sharp s can still push the label to four
  // letters. Length is counted in characters, not bytes: the accented pair takes three bytes in
  // UTF-8 but gets the two-letter size. Up to two letters use 0.33 of the crest size, longer
  // labels 0.27.
  const std::vector<Case> cases = {
      {"  ab  ", "AB", 0.33f},
      {"vantor", "VAN", 0.27f},
      {"HLV", "HLV", 0.27f},
      {"ßab", "SSAB", 0.27f},  // the sharp s grows into two letters
      {"ß", "SS", 0.33f},
      {"\u00e9x", "\u00c9X", 0.33f},
      {"   ", "", 0.33f},
      {"", "", 0.33f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hud::crest_label(c.code), c.label) << c.code;
    EXPECT_FLOAT_EQ(hud::crest_letter_size(c.label, 100.0f), c.size_factor * 100.0f) << c.code;
  }
}

TEST(CrestLabel, LettersTurnDarkOnBrightColours) {
  struct Case {
    Color32 colour;
    Color32 letters;
  };
  // Green weighs 0.7152 and blue 0.0722, so (0, 215, 60) gives 153.768 + 4.332 = 158.1, and 158.1
  // / 255 = 0.62. Letters turn navy only above that value; one more step of blue tips it over.
  const std::vector<Case> cases = {
      {tk::WHITE, NAVY},
      {Color32::from_rgb(0, 215, 60), tk::WHITE},  // brightness exactly 0.62
      {Color32::from_rgb(0, 215, 61), NAVY},
      {ORANGE, tk::WHITE},
      {ui::theme::GOLD, NAVY},
      {tk::BLACK, tk::WHITE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hud::crest_letter_color(c.colour), c.letters) << int(c.colour.r) << "," << int(c.colour.g);
}

// The shapes come back in painting order: halo, outer and inner hexagon, inner and outer edge,
// letter shadow, letters, swoosh. std::get throws when a shape is of another type, so a changed
// order fails the test.
TEST(CrestShapes, LayersInOrderWithWidthsThatFollowTheSize) {
  struct Case {
    float size;
    float inner_width;
    float swoosh_width;
  };
  // The inner edge is 0.025 and the swoosh 0.035 of the size, neither thinner than 1. At 20 they
  // would be 0.5 and 0.7, so both become 1; at 80 they are 2 and 2.8.
  for (const Case& c : std::vector<Case>{{20, 1.0f, 1.0f}, {80, 2.0f, 2.8f}, {115.2f, 2.88f, 4.032f}}) {
    const auto shapes = crest(c.size, "hlv");
    ASSERT_EQ(shapes.size(), 8u);
    const auto& halo = std::get<tk::RectShape>(shapes[0]);
    EXPECT_EQ(halo.fill, hud::additive(ORANGE, 0.32f));
    EXPECT_NEAR(halo.blur, 0.45f * c.size, 1e-4);
    // The halo reaches 0.35 of the size from the centre and its corners are rounded by the same
    // amount, which makes it a circle.
    EXPECT_EQ(halo.rounding, tk::CornerRadius::same(0.35f * c.size));
    EXPECT_NEAR(halo.rect.min.x, 100 - 0.35f * c.size, 1e-4);
    EXPECT_NEAR(halo.rect.max.y, 200 + 0.35f * c.size, 1e-4);

    const auto& outer = std::get<tk::MeshShape>(shapes[1]);
    const auto& inner = std::get<tk::MeshShape>(shapes[2]);
    // Vertex 0 is the centroid and the corners follow from the top, so 1 is the top, 2 the upper
    // right and 4 the bottom. The side corner is 0.5 x cos 30 degrees = 0.4330127 of the size from
    // the centre.
    ASSERT_EQ(outer.vertices.size(), 7u);  // centroid and six corners
    EXPECT_NEAR(outer.vertices[1].pos.y, 200 - 0.5f * c.size, 1e-4);  // standing on a point
    EXPECT_NEAR(outer.vertices[4].pos.y, 200 + 0.5f * c.size, 1e-4);
    EXPECT_NEAR(outer.vertices[2].pos.x, 100 + 0.4330127f * c.size, 1e-3);
    // Both hexagons run from light at the top to dark at the bottom, the inner one over a narrower
    // range, which sets it apart from the rim.
    EXPECT_EQ(outer.vertices[1].color, hud::lighten(ORANGE, 0.25f));
    EXPECT_EQ(outer.vertices[4].color, hud::darken(ORANGE, 0.45f));
    EXPECT_EQ(inner.vertices[1].color, hud::lighten(ORANGE, 0.08f));
    EXPECT_EQ(inner.vertices[4].color, hud::darken(ORANGE, 0.2f));

    const auto& inner_edge = std::get<tk::PathShape>(shapes[3]);
    EXPECT_TRUE(inner_edge.closed);
    EXPECT_TRUE(inner_edge.fill.is_transparent());
    EXPECT_FLOAT_EQ(inner_edge.stroke.width, c.inner_width);
    EXPECT_EQ(inner_edge.stroke.color, Color32::from_additive_luminance(89));
    const auto& outer_edge = std::get<tk::PathShape>(shapes[4]);
    EXPECT_FLOAT_EQ(outer_edge.stroke.width, 1.0f);
    EXPECT_EQ(outer_edge.stroke.color, hud::lighten(ORANGE, 0.45f));

    const auto& shadow = std::get<tk::TextShape>(shapes[5]);
    const auto& letters = std::get<tk::TextShape>(shapes[6]);
    // The galley is dereferenced from here on, so a missing one must end the test.
    ASSERT_TRUE(letters.galley);
    EXPECT_EQ(letters.galley->job.text, "HLV");
    EXPECT_NEAR(letters.galley->job.sections.at(0).format.font.size, 0.27f * c.size, 1e-4);
    EXPECT_EQ(letters.galley->job.sections.at(0).format.font.family, ui::theme::bold());
    EXPECT_EQ(letters.galley->job.sections.at(0).format.color, tk::WHITE);
    // The shadow gets its colour from the override, not from the text's own format, and sits one
    // point below the letters that are painted over it.
    EXPECT_EQ(shadow.override_color, Color32::from_black_alpha(89));
    EXPECT_FLOAT_EQ(shadow.pos.y, letters.pos.y + 1.0f);
    const ImVec2 centre = letters.pos + letters.galley->size() * 0.5f;
    EXPECT_NEAR(centre.x, 100, 1e-3);
    // The letters are centred a little above the middle, at -0.05 of the size, while the swoosh
    // passes below them between +0.13 and +0.23.
    EXPECT_NEAR(centre.y, 200 - 0.05f * c.size, 1e-3);

    const auto& swoosh = std::get<tk::PathShape>(shapes[7]);
    EXPECT_FALSE(swoosh.closed);
    // 13 points make 12 straight segments along the curve.
    ASSERT_EQ(swoosh.points.size(), 13u);
    EXPECT_NEAR(swoosh.stroke.width, c.swoosh_width, 1e-4);
    EXPECT_EQ(swoosh.stroke.color, hud::tint(tk::WHITE, 0.85f));
    EXPECT_NEAR(swoosh.points.front().x, 100 - 0.21f * c.size, 1e-3);
    EXPECT_NEAR(swoosh.points.front().y, 200 + 0.23f * c.size, 1e-3);
    EXPECT_NEAR(swoosh.points.back().x, 100 + 0.21f * c.size, 1e-3);
    // y grows downwards, so the smaller offset at the right end (0.13 against 0.23) is the higher
    // one.
    EXPECT_NEAR(swoosh.points.back().y, 200 + 0.13f * c.size, 1e-3);  // rises to the right
  }
}

TEST(CrestShapes, EmptyCodeDrawsNoLetters) {
  const auto shapes = crest(60, "  ");
  // A code of spaces trims to nothing, which drops the shadow and the letters from the usual eight
  // shapes. The swoosh stays and becomes the last.
  EXPECT_EQ(shapes.size(), 6u);
  EXPECT_EQ(count_text(shapes), 0);
  EXPECT_TRUE(std::holds_alternative<tk::PathShape>(shapes.back()));
}

// Letters and swoosh share one colour choice, so on white both must turn navy together.
TEST(CrestShapes, BrightColourGetsNavyLettersAndSwoosh) {
  const auto shapes = crest(60, "ab", tk::WHITE);
  const auto& letters = std::get<tk::TextShape>(shapes.at(6));
  EXPECT_EQ(letters.galley->job.text, "AB");
  EXPECT_EQ(letters.galley->job.sections.at(0).format.color, NAVY);
  EXPECT_NEAR(letters.galley->job.sections.at(0).format.font.size, 0.33f * 60, 1e-4);
  EXPECT_EQ(std::get<tk::PathShape>(shapes.at(7)).stroke.color, hud::tint(NAVY, 0.85f));
}

TEST(CrestWidget, AllocatesItsCellAndPaintsOnlyWhenVisible) {
  struct Case {
    Rect clip;
    bool painted;
  };
  // The second clip lies wholly outside the widget's area of 10 to 400. Layout must not depend on
  // that: the cell is still allocated, and only the painting is skipped.
  for (const Case& c : std::vector<Case>{{Rect::from_xyxy(0, 0, 800, 600), true}, {Rect::from_xyxy(500, 500, 800, 600), false}}) {
    tk::Response resp;
    const tk::FrameOutput out = tk::headless::paint_frame(ctx(), [&](const tk::Painter& p) {
      tk::Ui ui = tk::root_ui(ctx(), tk::Id::make("crest"), Rect::from_xyxy(10, 10, 400, 400), p.with_clip_rect(c.clip));
      resp = hud::crest(ui, "HLV", ORANGE, 40);
    });
    // The cell is 0.9 of the size wide, 0.9 x 40 = 36, and as tall as the size.
    EXPECT_NEAR(resp.rect.width(), 36.0f, 1e-4);
    EXPECT_NEAR(resp.rect.height(), 40.0f, 1e-4);
    EXPECT_FALSE(resp.clicked);
    // ImGui leaves empty lists out of the frame's draw data.
    EXPECT_EQ(out.draw_data->TotalVtxCount > 0, c.painted);
  }
}
