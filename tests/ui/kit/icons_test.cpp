// The icon set: the frame, each drawing's shape list, key points of the
// geometry, and every icon painted into a real frame.
#include "ui/kit/icons.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../tk/headless.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/text.hpp"

namespace tk = ui::tk;
namespace icons = ui::icons;
using icons::Icon;
using tk::Color32;
using tk::Rect;

namespace {

tk::Context& ctx() { return tk::headless::shared_context(); }
// A painter with no draw list: lays out the finance letter, paints nothing.
tk::Painter measuring() { return tk::layer_painter(ctx(), tk::Layer::Foreground); }

constexpr Color32 ORANGE = ui::theme::ACCENT_ORANGE;

// A 100-point square at the origin: centre (50, 50), r = 43.
const Rect UNIT_RECT = Rect::from_xyxy(0, 0, 100, 100);
// Undoes the placement in UNIT_RECT, so tables can be written in the units of the drawings: the
// centre is (0, 0) and y grows downward. Points recorded in another rectangle would come out
// wrong, as 50 and 43 are fixed here.
ImVec2 to_unit(ImVec2 p) { return {(p.x - 50.0f) / 43.0f, (p.y - 50.0f) / 43.0f}; }

// Records the shapes without painting a frame. The painter is there because Finance has to lay out
// its letter.
std::vector<tk::Shape> shapes_of(Icon icon, const Rect& rect = UNIT_RECT, Color32 colour = ORANGE) {
  return icons::icon_shapes(measuring(), rect, icon, colour);
}

// One token per shape: L<n> open line, O<n> outline, F<n> filled polygon,
// R ring, D dot, B block, T text.
std::string signature(const std::vector<tk::Shape>& shapes) {
  std::string out;
  for (const tk::Shape& s : shapes) {
    if (!out.empty()) out += ' ';
    if (const auto* p = std::get_if<tk::PathShape>(&s)) {
      // Fill is tested before closed, so a filled polygon reads F although it is closed too. O and
      // L then tell closed strokes from open ones.
      const bool filled = !p->fill.is_transparent();
      out += filled ? "F" : (p->closed ? "O" : "L");
      out += std::to_string(p->points.size());
    } else if (const auto* c = std::get_if<tk::CircleShape>(&s)) {
      out += c->fill.is_transparent() ? "R" : "D";
    } else if (std::holds_alternative<tk::RectShape>(s)) {
      out += "B";
    } else if (std::holds_alternative<tk::TextShape>(s)) {
      out += "T";
    } else {
      out += "?";
    }
  }
  return out;
}

// Every vertex of the frame (ImGui leaves empty lists out).
std::vector<ImDrawVert> vertices(const tk::FrameOutput& out) {
  std::vector<ImDrawVert> all;
  for (int i = 0; i < out.draw_data->CmdListsCount; ++i) {
    const ImDrawList& l = *out.draw_data->CmdLists[i];
    all.insert(all.end(), l.VtxBuffer.begin(), l.VtxBuffer.end());
  }
  return all;
}

// A wrong index or a shape that isn't a path throws and fails the test. The reference points into
// shapes, so the caller has to keep that vector in a variable for as long as it uses the path.
const tk::PathShape& path(const std::vector<tk::Shape>& shapes, size_t i) {
  return std::get<tk::PathShape>(shapes.at(i));
}

}  // namespace

// The radius is 0.43 of the shorter side, and the stroke is 0.075 of it held between 1.2 and 2.2.
// Side 22 gives 9.46 and 1.65; side 14 would give 1.05 and is raised to 1.2; side 29.4 would give
// 2.205 and is just cut to 2.2. Empty and inverted rectangles get radius 0 but keep the minimum
// stroke.
TEST(IconFrame, CentreRadiusAndStrokeFollowTheSmallerSide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Rect rect;
    float cx, cy, r, width;
  };
  const std::vector<Case> cases = {
      {Rect::from_xyxy(0, 0, 14, 14), 7, 7, 6.02f, 1.2f},          // 1.05 is raised to the floor
      {Rect::from_xyxy(10, 20, 32, 42), 21, 31, 9.46f, 1.65f},
      {Rect::from_xyxy(0, 0, 40, 40), 20, 20, 17.2f, 2.2f},        // 3.0 is cut to the ceiling
      {Rect::from_xyxy(0, 0, 60, 20), 30, 10, 8.6f, 1.5f},         // the long side only moves the centre
      {Rect::from_xyxy(0, 0, 16, 100), 8, 50, 6.88f, 1.2f},
      {Rect::from_xyxy(0, 0, 29.4f, 29.4f), 14.7f, 14.7f, 12.642f, 2.2f},
      {Rect{{0, 0}, {nan, 20}}, nan, 10, 8.6f, 1.5f},              // a side that is no number is ignored
      {Rect::from_xyxy(5, 5, 5, 5), 5, 5, 0.0f, 1.2f},
      {Rect::from_xyxy(10, 10, 0, 0), 5, 5, 0.0f, 1.2f},           // inverted: no room
  };
  for (const Case& c : cases) {
    const icons::IconFrame f = icons::frame_of(c.rect);
    // NaN equals nothing, itself included, so a comparison would fail on the very row that expects
    // it.
    if (!std::isnan(c.cx)) {
      EXPECT_FLOAT_EQ(f.cx, c.cx);
    }
    EXPECT_FLOAT_EQ(f.cy, c.cy);
    EXPECT_NEAR(f.r, c.r, 1e-4) << c.rect.width() << "x" << c.rect.height();
    EXPECT_NEAR(f.width, c.width, 1e-5) << c.rect.width() << "x" << c.rect.height();
  }
}

TEST(IconPen, ArcIncludesBothEndsAndRunsEitherWay) {
  // Radii 2 and 1 make the arc elliptical; the middle point lies at 45 degrees (0.785398 radians),
  // scaled separately per axis to about (1.414, 0.707).
  const auto fwd = icons::Pen::arc(0, 0, 2, 1, 0, 90, 2);
  ASSERT_EQ(fwd.size(), 3u);
  EXPECT_NEAR(fwd[0].x, 2.0f, 1e-6);
  EXPECT_NEAR(fwd[1].x, 2.0f * std::cos(0.785398f), 1e-5);
  EXPECT_NEAR(fwd[1].y, std::sin(0.785398f), 1e-5);
  EXPECT_NEAR(fwd[2].y, 1.0f, 1e-6);
  const auto back = icons::Pen::arc(1, 1, 1, 1, 180, 0, 4);
  ASSERT_EQ(back.size(), 5u);
  EXPECT_NEAR(back[2].x, 1.0f, 1e-6);  // through the bottom (y grows downward)
  EXPECT_NEAR(back[2].y, 2.0f, 1e-6);
  EXPECT_EQ(icons::Pen::arc(0, 0, 1, 1, 0, 360, 0).size(), 1u);
}

// The table runs in enum order, and each row's place is checked against the enum value. A new icon
// needs its row at the same position, or the size check or the cast check fails. Reordering the
// drawing calls can also change a signature even when the picture looks the same.
TEST(IconDrawings, EachIconAddsItsShapesInOrder) {
  // Read "O32 R" for Settings as one closed outline of 32 points followed by a ring; those 32 are
  // eight teeth of four points.
  const std::vector<std::pair<Icon, std::string>> table = {
      {Icon::Headquarters, "O4 L2 L2 L2 L2 L2 L2 O4 L2"},
      {Icon::WorldMap, "R L29 L2 L2 L2"},
      {Icon::Fleet, "O18"},
      {Icon::Routes, "R R L25 D"},
      {Icon::Operations, "L3 B B B"},
      {Icon::Airports, "L27 R"},
      {Icon::Market, "R L15 R L9 R L9 L2"},
      {Icon::Finance, "R T"},
      {Icon::Research, "L8 L2 L4 D"},
      {Icon::Staff, "O4 L2 R L13 L2"},
      {Icon::Stats, "L2 B B B"},
      {Icon::Achievements, "O10"},
      {Icon::Settings, "O32 R"},
      {Icon::Bell, "O24 L9 D"},
      {Icon::Pause, "B B"},
      {Icon::Play, "F3"},
      {Icon::Plus, "L2 L2"},
      {Icon::Check, "L3"},
      {Icon::Cross, "L2 L2"},
      {Icon::Save, "O5 L4 O4"},
      {Icon::Folder, "O6 L2"},
      {Icon::Trash, "L2 L4 L4 L2 L2"},
      {Icon::Trophy, "O19 L11 L11 L2 O4"},
      {Icon::Wrench, "L21 O4"},
      {Icon::Clock, "R L3"},
      {Icon::Fuel, "O4 O4 L7 L2"},
      {Icon::Info, "R D L2"},
      {Icon::Warning, "O3 L2 D"},
      {Icon::ArrowUp, "L2 L3"},
      {Icon::ArrowDown, "L2 L3"},
      {Icon::ChevronLeft, "L3"},
      {Icon::ChevronRight, "L3"},
      {Icon::Sparkle, "O8"},
      {Icon::Keyboard, "O4 D D D D D D D D D D L2"},
      {Icon::Copy, "O4 L5"},
      {Icon::Medal, "L2 L2 R O10"},
      {Icon::Cargo, "O6 L3 L2"},
      {Icon::Lock, "O4 L15 L2 L2 D"},
      {Icon::Bolt, "O6"},
      {Icon::Refresh, "L25 L3"},
      {Icon::Rocket, "O5 L4 L4 R L3"},
      {Icon::Gauge, "L25 L2 D"},
      {Icon::Eye, "O26 R"},
  };
  ASSERT_EQ(table.size(), size_t{icons::ICON_COUNT});
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& [icon, expected] = table[i];
    EXPECT_EQ(static_cast<size_t>(icon), i);
    EXPECT_EQ(signature(shapes_of(icon)), expected) << icons::icon_name(icon);
  }
}

// shape picks an entry of the icon's recorded list and point an index within that path, so
// inserting a shape or changing a segment count can shift the rows here as well as the signatures.
TEST(IconDrawings, KeyPointsLieWhereTheDrawingsPutThem) {
  struct Case {
    Icon icon;
    size_t shape;
    size_t point;
    float x, y;
    const char* what;
  };
  // Worked examples in drawing units: the first gear point is 0.66 from the centre at -9.5
  // degrees, so x = 0.66 * cos 9.5 = 0.6509. Teeth are 45 degrees apart, which puts the next one's
  // start at 45 - 9.5 = 35.5. The gauge turns around (0, 0.25) with radius 0.85, so at 160 degrees
  // x is -0.7987 and y is 0.25 + 0.2907 = 0.5407.
  const std::vector<Case> cases = {
      {Icon::Settings, 0, 0, 0.6509f, -0.1089f, "first gear point"},
      {Icon::Settings, 0, 3, 0.6509f, 0.1089f, "tooth 0 ends at 0.66, +9.5 degrees"},
      {Icon::Settings, 0, 4, 0.53732f, 0.38326f, "valley to tooth 1 at 35.5 degrees"},
      {Icon::Settings, 0, 31, 0.53732f, -0.38326f, "last point: tooth 7 at 324.5 degrees"},
      {Icon::Fleet, 0, 0, 0.6583f, -0.6583f, "nose, turned to the upper right"},
      {Icon::Routes, 2, 0, -0.68f, 0.46f, "curve starts on the left ring's top"},
      {Icon::Routes, 2, 12, 0.0f, -0.495f, "curve apex above the dot"},
      {Icon::Routes, 2, 24, 0.68f, 0.46f, "curve ends on the right ring's top"},
      {Icon::Achievements, 0, 0, 0.0f, -0.92f, "top tip of the star"},
      {Icon::Achievements, 0, 1, 0.42f * 0.587785f, 0.06f - 0.42f * 0.809017f, "first inner corner"},
      {Icon::Bell, 0, 2, -0.56f, -0.1f, "point before the arc"},
      {Icon::Bell, 0, 3, -0.56f, -0.1f, "arc start repeats it"},
      {Icon::Bell, 0, 12, 0.0f, -0.82f, "bell top"},
      {Icon::Bell, 0, 23, 0.84f, 0.56f, "right flare"},
      {Icon::Trophy, 0, 9, 0.0f, 0.3f, "cup bottom"},
      {Icon::Refresh, 1, 0, -0.03f, -0.6955f, "arrowhead before S"},
      {Icon::Refresh, 1, 1, 0.39f, -0.6755f, "S, the arc's first point"},
      {Icon::Refresh, 1, 2, 0.41f, -0.2555f, "arrowhead after S"},
      {Icon::Refresh, 0, 24, 0.78f * -0.642788f, 0.78f * -0.766044f, "arc end at 230 degrees"},
      {Icon::Eye, 0, 0, -0.809f, -0.0378f, "upper lid starts left"},
      {Icon::Eye, 0, 12, 0.809f, -0.0378f, "upper lid ends right"},
      {Icon::Eye, 0, 13, 0.809f, 0.0378f, "lower lid starts right"},
      {Icon::Eye, 0, 25, -0.809f, 0.0378f, "lower lid ends left"},
      {Icon::WorldMap, 1, 0, 0.4f, 0.0f, "meridian start"},
      {Icon::WorldMap, 1, 28, 0.4f, 0.0f, "meridian end meets its start"},
      {Icon::Airports, 0, 0, 0.0f, 0.98f, "pin tip"},
      {Icon::Airports, 0, 1, -0.52864f, 0.10395f, "arc at 148.5 degrees"},
      {Icon::Airports, 0, 26, 0.0f, 0.98f, "pin tip again"},
      {Icon::Medal, 3, 0, 0.0f, 0.02f, "medal star tip inside the disc"},
      {Icon::Gauge, 0, 0, -0.79874f, 0.54072f, "dial starts at 160 degrees"},
      {Icon::Gauge, 0, 24, 0.79874f, 0.54072f, "dial ends at 380 degrees"},
      {Icon::Gauge, 1, 1, 0.42f, -0.25f, "needle to the upper right"},
      {Icon::Wrench, 0, 0, 0.85817f, -0.42183f, "ring opens at -5 degrees"},
      {Icon::Wrench, 1, 2, -0.8431f, 0.6669f, "handle"},
      {Icon::Lock, 1, 7, 0.0f, -0.86f, "shackle top"},
      {Icon::Market, 1, 7, 0.0f, 0.16f, "middle shoulders' top"},
  };
  for (const Case& c : cases) {
    const auto shapes = shapes_of(c.icon);
    const auto& pts = path(shapes, c.shape).points;
    ASSERT_LT(c.point, pts.size()) << c.what;
    const ImVec2 u = to_unit(pts[c.point]);
    EXPECT_NEAR(u.x, c.x, 1e-3) << icons::icon_name(c.icon) << ": " << c.what;
    EXPECT_NEAR(u.y, c.y, 1e-3) << icons::icon_name(c.icon) << ": " << c.what;
  }
}

// Centres and radii are in drawing units. A radius is scaled by 43 alone, without the centre's
// offset: the Routes ring of 0.2 measures 8.6 points. The rows tie in with the point table: that
// ring's top is 0.66 - 0.2 = 0.46, where the route curve starts.
TEST(IconDrawings, RingsAndDotsHaveTheirCentresAndRadii) {
  struct Case {
    Icon icon;
    size_t shape;
    float x, y, radius;
  };
  const std::vector<Case> cases = {
      {Icon::Settings, 1, 0, 0, 0.3f},      {Icon::WorldMap, 0, 0, 0, 0.88f},   {Icon::Routes, 0, -0.68f, 0.66f, 0.2f},
      {Icon::Routes, 3, 0, -0.46f, 0.1f},   {Icon::Airports, 1, 0, -0.22f, 0.22f}, {Icon::Finance, 0, 0, 0, 0.9f},
      {Icon::Info, 1, 0, -0.44f, 0.1f},     {Icon::Warning, 2, 0, 0.5f, 0.09f}, {Icon::Bell, 2, 0, -0.9f, 0.08f},
      {Icon::Keyboard, 1, -0.62f, -0.25f, 0.07f}, {Icon::Keyboard, 10, 0.62f, 0.05f, 0.07f},
      {Icon::Medal, 2, 0, 0.3f, 0.56f},     {Icon::Lock, 4, 0, 0.36f, 0.11f},   {Icon::Rocket, 3, 0, -0.3f, 0.13f},
      {Icon::Gauge, 2, 0, 0.25f, 0.1f},     {Icon::Eye, 1, 0, 0, 0.26f},        {Icon::Research, 3, 0.02f, 0.58f, 0.07f},
  };
  for (const Case& c : cases) {
    const auto shapes = shapes_of(c.icon);
    const auto& circle = std::get<tk::CircleShape>(shapes.at(c.shape));
    const ImVec2 u = to_unit(circle.center);
    EXPECT_NEAR(u.x, c.x, 1e-5) << icons::icon_name(c.icon) << " shape " << c.shape;
    EXPECT_NEAR(u.y, c.y, 1e-5) << icons::icon_name(c.icon) << " shape " << c.shape;
    EXPECT_NEAR(circle.radius, c.radius * 43.0f, 1e-4) << icons::icon_name(c.icon) << " shape " << c.shape;
  }
}

// The bars grow with the icon but their rounding stays at 1.5 points, from side 13 up to 200.
// Scaling it with the rest would break this.
TEST(IconDrawings, BlocksKeepAFixedCornerRadius) {
  for (float side : {13.0f, 22.0f, 40.0f, 200.0f}) {
    for (Icon icon : {Icon::Operations, Icon::Stats, Icon::Pause}) {
      const auto shapes = shapes_of(icon, Rect::from_xyxy(0, 0, side, side));
      int blocks = 0;
      for (const tk::Shape& s : shapes) {
        const auto* r = std::get_if<tk::RectShape>(&s);
        if (r == nullptr) continue;
        ++blocks;
        EXPECT_EQ(r->rounding, tk::CornerRadius::same(1.5f)) << icons::icon_name(icon) << " at " << side;
        EXPECT_TRUE(r->stroke.is_empty());
        EXPECT_EQ(r->blur, 0.0f);
      }
      // Shapes that aren't blocks are skipped above, so without this count an icon that lost its
      // bars would pass unchecked.
      EXPECT_GE(blocks, 2);
    }
  }
  // The first pause bar spans -0.5..-0.12 by -0.65..0.65 units.
  const auto pause = shapes_of(Icon::Pause);
  const Rect bar = std::get<tk::RectShape>(pause.at(0)).rect;
  EXPECT_NEAR(bar.min.x, 50 - 0.5f * 43, 1e-4);
  EXPECT_NEAR(bar.max.x, 50 - 0.12f * 43, 1e-4);
  EXPECT_NEAR(bar.min.y, 50 - 0.65f * 43, 1e-4);
  EXPECT_NEAR(bar.max.y, 50 + 0.65f * 43, 1e-4);
}

TEST(IconDrawings, EveryShapeUsesTheColourUnchanged) {
  // A translucent colour makes the whole icon translucent: no shape gets a
  // shade or an alpha of its own.
  const Color32 colour = Color32::from_rgba_premultiplied(100, 50, 20, 128);
  const Rect rect = Rect::from_xyxy(0, 0, 22, 22);
  const float width = icons::frame_of(rect).width;
  for (Icon icon : icons::all_icons()) {
    for (const tk::Shape& s : shapes_of(icon, rect, colour)) {
      const std::string name(icons::icon_name(icon));
      if (const auto* p = std::get_if<tk::PathShape>(&s)) {
        // A transparent fill marks a stroked shape, the same rule signature goes by. Stroked
        // shapes carry the frame's width, 0.075 * 22 = 1.65 here. Filled ones must have no stroke,
        // since its overlap with the fill would show in a translucent colour.
        if (p->fill.is_transparent()) {
          EXPECT_EQ(p->stroke.color, colour) << name;
          EXPECT_FLOAT_EQ(p->stroke.width, width) << name;
        } else {
          EXPECT_EQ(p->fill, colour) << name;
          EXPECT_TRUE(p->stroke.is_empty()) << name << ": fills have no outline";
        }
      } else if (const auto* c = std::get_if<tk::CircleShape>(&s)) {
        if (c->fill.is_transparent()) {
          EXPECT_EQ(c->stroke.color, colour) << name;
          EXPECT_FLOAT_EQ(c->stroke.width, width) << name;
        } else {
          EXPECT_EQ(c->fill, colour) << name;
          EXPECT_TRUE(c->stroke.is_empty()) << name;
        }
      } else if (const auto* r = std::get_if<tk::RectShape>(&s)) {
        EXPECT_EQ(r->fill, colour) << name;
      } else if (const auto* t = std::get_if<tk::TextShape>(&s)) {
        ASSERT_TRUE(t->galley);
        // The letter's colour may sit in the shape's override or in its layout job. The override
        // wins when present, so the check looks there first.
        const Color32 text = t->override_color ? *t->override_color : t->galley->job.sections.at(0).format.color;
        EXPECT_EQ(text, colour) << name;
      }
    }
  }
}

// The font size is 1.25 times the radius, at small sizes too: side 14 gives radius 6.02 and size
// 7.525, side 40 gives 17.2 and 21.5.
TEST(IconDrawings, FinanceLetterGrowsWithTheIcon) {
  for (float side : {14.0f, 22.0f, 40.0f}) {
    const Rect rect = Rect::from_xyxy(100, 100, 100 + side, 100 + side);
    const icons::IconFrame f = icons::frame_of(rect);
    const auto shapes = shapes_of(Icon::Finance, rect);
    const auto& text = std::get<tk::TextShape>(shapes.at(1));
    ASSERT_TRUE(text.galley);
    EXPECT_EQ(text.galley->job.text, "R");
    const tk::FontId& font = text.galley->job.sections.at(0).format.font;
    EXPECT_NEAR(font.size, 1.25f * f.r, 1e-4) << side;
    EXPECT_EQ(font.family, ui::theme::bold());
    // Centred on the unit point (0, 0.04).
    const ImVec2 centre = text.pos + text.galley->size() * 0.5f;
    // pos is the top-left corner of the laid-out letter, so half its size was added to get the
    // centre. The letter sits 0.04 of the radius below the icon's centre.
    EXPECT_NEAR(centre.x, f.cx, 1e-3);
    EXPECT_NEAR(centre.y, f.cy + 0.04f * f.r, 1e-3);
  }
  EXPECT_NEAR(icons::frame_of(Rect::from_xyxy(0, 0, 40, 40)).r * 1.25f, 21.5f, 1e-4);
}

TEST(IconDrawings, PlayIsTheOnlyFilledPolygon) {
  for (Icon icon : icons::all_icons()) {
    for (const tk::Shape& s : shapes_of(icon)) {
      const auto* p = std::get_if<tk::PathShape>(&s);
      if (p == nullptr || p->fill.is_transparent()) continue;
      // Shapes left after the filter are filled polygons, so an icon other than Play reaching this
      // line is an error. Circles and blocks with a fill don't count, as they aren't paths.
      EXPECT_EQ(icon, Icon::Play) << icons::icon_name(icon);
      EXPECT_TRUE(p->closed);
    }
  }
}

TEST(IconPaint, EveryIconDrawsFiniteVerticesInsideItsRectangle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Rect> rects = {
      Rect::from_xyxy(10, 10, 23, 23),  Rect::from_xyxy(40, 10, 54, 24),  Rect::from_xyxy(80, 10, 102, 32),
      Rect::from_xyxy(120, 10, 160, 50), Rect::from_xyxy(200, 10, 260, 30), Rect::from_xyxy(300, 10, 500, 210),
  };
  for (Icon icon : icons::all_icons()) {
    for (const Rect& rect : rects) {
      // Goes through the real tessellation, unlike the tests above that read recorded shapes; this
      // is where joins and fringes can stick out.
      const tk::FrameOutput out = tk::headless::paint_frame(
          ctx(), [&](const tk::Painter& p) { icons::paint_icon(p, rect, icon, ORANGE); });
      const std::vector<ImDrawVert> drawn = vertices(out);
      ASSERT_FALSE(drawn.empty()) << icons::icon_name(icon);
      const icons::IconFrame f = icons::frame_of(rect);
      // Strokes reach half their width past their points, miters up to four
      // times that, fringes one more point.
      const float s = std::min(rect.width(), rect.height());
      // Half a stroke times the miter limit of 4 is two stroke widths, plus 1 for the fringe. A
      // 22-point icon may thus reach 2 * 1.65 + 1 = 4.3 points beyond its square. In the 60 by 20
      // rectangle the square is 20 wide around the middle, not the full rectangle.
      const Rect allowed = Rect::from_center_size({f.cx, f.cy}, {s, s}).expand(2.0f * f.width + 1.0f);
      for (const ImDrawVert& v : drawn) {
        ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y)) << icons::icon_name(icon);
        if (icon == Icon::Finance) continue;  // glyph quads carry the font's own side bearings
        EXPECT_TRUE(allowed.contains(v.pos))
            << icons::icon_name(icon) << " at " << rect.width() << ": " << v.pos.x << "," << v.pos.y;
      }
    }
    // Degenerate rectangles draw nothing that is not a number.
    for (const Rect& rect : {Rect{{0, 0}, {nan, nan}}, Rect{{0, 0}, {nan, 12}}, Rect::from_xyxy(5, 5, 5, 5)}) {
      // These frames may come out empty, so emptiness isn't checked. The rectangle with a single
      // NaN side still has a usable size of 12, yet its centre x is NaN, so painting has to cope
      // with bad coordinates and not just with a zero radius.
      const tk::FrameOutput out = tk::headless::paint_frame(
          ctx(), [&](const tk::Painter& p) { icons::paint_icon(p, rect, icon, ORANGE); });
      for (const ImDrawVert& v : vertices(out))
        ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y)) << icons::icon_name(icon);
    }
  }
}

TEST(IconPaint, PaintsWhatIconShapesRecords) {
  // paint_icon and icon_shapes share one drawing: same vertex count.
  const Rect rect = Rect::from_xyxy(0, 0, 30, 30);
  for (Icon icon : icons::all_icons()) {
    const tk::FrameOutput a = tk::headless::paint_frame(
        ctx(), [&](const tk::Painter& p) { icons::paint_icon(p, rect, icon, ORANGE); });
    const size_t direct = vertices(a).size();
    // Replays the recorded list through the painter. Comparing counts catches a shape that one
    // route adds and the other lacks; it wouldn't notice one that merely moved.
    const tk::FrameOutput b = tk::headless::paint_frame(ctx(), [&](const tk::Painter& p) {
      for (const tk::Shape& s : icons::icon_shapes(p, rect, icon, ORANGE)) p.add(s);
    });
    EXPECT_EQ(vertices(b).size(), direct) << icons::icon_name(icon);
  }
}

// The 43 icons take bytes 0 to 42, which leaves 255 free to stand for none without a separate
// flag. from_byte folds an out-of-range value such as 200 into 255, so it looks the same as none.
// The 43 used below is the first value past the icons and has to move when an icon is added.
TEST(IconValues, OptionalIconIsOneByteWith255ForNone) {
  EXPECT_EQ(sizeof(Icon), 1u);
  EXPECT_EQ(sizeof(icons::OptionalIcon), 1u);
  const icons::OptionalIcon none;
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(none.byte, 255);
  const icons::OptionalIcon eye = Icon::Eye;
  EXPECT_EQ(eye.byte, 42);
  EXPECT_EQ(eye.get(), Icon::Eye);
  EXPECT_EQ(icons::OptionalIcon::from_byte(0).get(), Icon::Headquarters);
  EXPECT_FALSE(icons::OptionalIcon::from_byte(43).has_value());
  EXPECT_EQ(icons::OptionalIcon::from_byte(200).byte, 255);
  EXPECT_EQ(icons::icon_name(Icon::Settings), "Settings");
  EXPECT_EQ(icons::icon_name(static_cast<Icon>(43)), "");
  // A byte that is no icon draws nothing.
  EXPECT_TRUE(icons::icon_shapes(measuring(), UNIT_RECT, static_cast<Icon>(43), ORANGE).empty());
}
