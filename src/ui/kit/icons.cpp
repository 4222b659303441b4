/*
 * Turns an icon value and a rectangle into strokes, circles, rectangles and one letter, all in a
 * single colour. frame_of derives centre, radius and stroke width from the rectangle, make_pen
 * puts them in a Pen, and draw picks one of three switches whose cases call the Pen's methods with
 * unit coordinates. Those methods scale the coordinates to points and hand each shape to Pen::add,
 * which either records it or paints it. With a context and a draw list, paint_icon goes through
 * shapes recorded at the origin by icon_shapes and kept under a key; otherwise it draws directly.
 * The enum's order ties together the name table, the choice of switch and the bounds checks.
 */
#include "ui/kit/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "ui/kit/theme.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::icons {
namespace {

using P = ImVec2;
using Pts = std::vector<ImVec2>;

constexpr float BLOCK_RADIUS = 1.5f;  // points, not scaled with the icon
// Limits for the stroke of 0.075 of the smaller side: the lower one holds up to a side of 16
// points (0.075 x 16 = 1.2), the upper one from about 29.3 points. Between them the stroke grows
// with the icon.
constexpr float MIN_STROKE = 1.2f;
constexpr float MAX_STROKE = 2.2f;

// Built by casting each index, so it relies on the enum's values running from 0 to ICON_COUNT - 1
// without gaps.
constexpr std::array<Icon, ICON_COUNT> ALL = [] {
  std::array<Icon, ICON_COUNT> a{};
  for (uint8_t i = 0; i < ICON_COUNT; ++i) a[i] = static_cast<Icon>(i);
  return a;
}();

// Indexed by the enum's value, so the order must match the enum exactly. A name too many fails to
// compile, but one too few compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, ICON_COUNT> NAMES = {
    "Headquarters", "WorldMap", "Fleet",    "Routes",      "Operations",   "Airports", "Market",   "Finance",
    "Research",     "Staff",    "Stats",    "Achievements", "Settings",    "Bell",     "Pause",    "Play",
    "Plus",         "Check",    "Cross",    "Save",        "Folder",       "Trash",    "Trophy",   "Wrench",
    "Clock",        "Fuel",     "Info",     "Warning",     "ArrowUp",      "ArrowDown", "ChevronLeft",
    "ChevronRight", "Sparkle",  "Keyboard", "Copy",        "Medal",        "Cargo",    "Lock",     "Bolt",
    "Refresh",      "Rocket",   "Gauge",    "Eye",
};

// With y pointing down, growing angles turn clockwise on screen: 0 is right, 90 is down, 180 is
// left and 270 (or -90) is up. All arcs below are written that way.
double radians(double deg) { return deg * std::numbers::pi / 180.0; }

// Joins point lists into one path.
Pts join(std::initializer_list<Pts> parts) {
  // Parts are appended in order and nothing is merged at the seams, so a point shared by two
  // neighbouring parts stays in the path twice.
  Pts out;
  for (const Pts& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A ten-point star about (0, cy): tips at `outer`, inner corners at `inner`,
// the first point the top tip, then clockwise.
Pts star(float cy, float outer, float inner) {
  Pts p;
  p.reserve(10);
  for (int i = 0; i < 10; ++i) {
    // Steps of 36 degrees from -90: i = 0 gives the top tip (0, cy - outer), i = 1 an inner corner
    // at -54 degrees, i = 2 the next tip at -18.
    const double a = radians(36.0 * i - 90.0);
    const double rho = i % 2 == 0 ? outer : inner;
    p.emplace_back(float(rho * std::cos(a)), float(cy + rho * std::sin(a)));
  }
  return p;
}

// The aircraft seen from above, nose turned to the upper right.
Pts aircraft() {
  // The first ten points run from the nose down the right side to the tail's middle (0, 0.86); the
  // last eight mirror the right side back up. A change on one side needs the same change on the
  // other.
  static const std::array<P, 18> NOSE_UP = {{
      {0.0f, -0.98f}, {0.13f, -0.68f},  {0.13f, -0.18f}, {0.98f, 0.34f},  {0.98f, 0.56f},   {0.13f, 0.28f},
      {0.13f, 0.66f}, {0.46f, 0.86f},   {0.46f, 0.98f},  {0.0f, 0.86f},   {-0.46f, 0.98f},  {-0.46f, 0.86f},
      {-0.13f, 0.66f}, {-0.13f, 0.28f}, {-0.98f, 0.56f}, {-0.98f, 0.34f}, {-0.13f, -0.18f}, {-0.13f, -0.68f},
  }};
  // The sine and cosine of 45 degrees are equal, so one constant serves the whole rotation. The
  // nose (0, -0.98) lands at about (0.66, -0.66). The wing tip (0.98, 0.56) would reach y = 1.09
  // after turning; the scale brings it to about 1.03.
  constexpr float c = 0.70710677f;
  constexpr float scale = 0.95f;
  Pts p;
  p.reserve(NOSE_UP.size());
  for (const P& q : NOSE_UP) p.emplace_back((q.x * c - q.y * c) * scale, (q.x * c + q.y * c) * scale);
  return p;
}

// The route's arc: a quadratic curve from the top of one ring to the other.
Pts route_curve() {
  // The ends are the tops of the two rings in Icon::Routes (0.66 - 0.2 = 0.46), so moving a ring
  // means moving these too. The middle point only pulls the curve: at t = 0.5 it passes (0,
  // -0.495), where the icon's dot, centred at -0.46 with radius 0.1, covers it.
  const P p0(-0.68f, 0.46f), p1(0.0f, -1.45f), p2(0.68f, 0.46f);
  Pts p;
  p.reserve(25);
  for (int i = 0; i <= 24; ++i) {
    const float t = float(i) / 24.0f;
    const float u = 1.0f - t;
    p.emplace_back(p0.x * u * u + p1.x * 2.0f * u * t + p2.x * t * t, p0.y * u * u + p1.y * 2.0f * u * t + p2.y * t * t);
  }
  return p;
}

// Eight teeth as one closed outline of 32 points.
Pts gear() {
  Pts p;
  p.reserve(32);
  auto polar = [&](double rho, double deg) {
    p.emplace_back(float(rho * std::cos(radians(deg))), float(rho * std::sin(radians(deg))));
  };
  for (int k = 0; k < 8; ++k) {
    // Tooth k is centred on 45k degrees: up from the root at -9.5, across the tip from -6 to +6,
    // down to the root at +9.5. The next tooth starts at 35.5, and the straight edge between them
    // forms the valley; closing the outline makes the last one.
    const double a = 45.0 * k;
    polar(0.66, a - 9.5);
    polar(0.94, a - 6.0);
    polar(0.94, a + 6.0);
    polar(0.66, a + 9.5);
  }
  return p;
}

// --- screen icons (0 to 11) --------------------------------------------------

void draw_screen_icon(const Pen& pen, Icon icon) {
  // A value without a case here falls to the default and draws nothing, with no error. The same
  // holds for the two switches below.
  switch (icon) {
    case Icon::Headquarters:
      pen.outline({{-0.62f, 0.88f}, {-0.62f, -0.78f}, {0.62f, -0.78f}, {0.62f, 0.88f}});
      for (float y : {-0.48f, -0.06f, 0.36f}) {
        pen.line({{-0.28f, y}, {-0.12f, y}});
        pen.line({{0.12f, y}, {0.28f, y}});
      }
      pen.outline({{-0.16f, 0.88f}, {-0.16f, 0.5f}, {0.16f, 0.5f}, {0.16f, 0.88f}});
      pen.line({{-0.95f, 0.88f}, {0.95f, 0.88f}});
      return;
    case Icon::WorldMap:
      pen.ring({0.0f, 0.0f}, 0.88f);
      pen.line(Pen::arc(0.0f, 0.0f, 0.4f, 0.88f, 0.0f, 360.0f, 28));
      pen.line({{-0.88f, 0.0f}, {0.88f, 0.0f}});
      // The ends lie on the ring: at y = 0.44 a circle of radius 0.88 is sqrt(0.88² - 0.44²) =
      // 0.762 wide on each side.
      pen.line({{-0.76f, -0.44f}, {0.76f, -0.44f}});
      pen.line({{-0.76f, 0.44f}, {0.76f, 0.44f}});
      return;
    case Icon::Fleet:
      pen.outline(aircraft());
      return;
    case Icon::Routes:
      pen.ring({-0.68f, 0.66f}, 0.2f);
      pen.ring({0.68f, 0.66f}, 0.2f);
      pen.line(route_curve());
      pen.dot({0.0f, -0.46f}, 0.1f);
      return;
    case Icon::Operations:
      pen.line({{-0.9f, -0.85f}, {-0.9f, 0.85f}, {0.95f, 0.85f}});
      pen.rect_fill(-0.55f, -0.62f, 0.15f, -0.38f);
      pen.rect_fill(-0.15f, -0.14f, 0.7f, 0.1f);
      pen.rect_fill(-0.4f, 0.34f, 0.45f, 0.58f);
      return;
    // The arc runs clockwise from the lower left over the top to the lower right. Its ends at
    // 148.5 and 391.5 degrees are close to where lines from the tip touch the circle, so the
    // straight sides continue it without a visible corner.
    case Icon::Airports:
      // An open path whose two ends meet at the tip.
      pen.line(join({{{0.0f, 0.98f}}, Pen::arc(0.0f, -0.22f, 0.62f, 0.62f, 148.5f, 391.5f, 24), {{0.0f, 0.98f}}}));
      pen.ring({0.0f, -0.22f}, 0.22f);
      return;
    // The middle figure has full shoulders from -0.56 to 0.56. The outer two draw only their
    // outward quarter and stop at x = -0.72 and 0.72, which keeps their lines clear of it.
    case Icon::Market:
      pen.ring({0.0f, -0.45f}, 0.26f);
      pen.line(Pen::arc(0.0f, 0.78f, 0.56f, 0.62f, 180.0f, 360.0f, 14));
      pen.ring({-0.72f, -0.2f}, 0.18f);
      pen.line(Pen::arc(-0.72f, 0.74f, 0.3f, 0.46f, 190.0f, 270.0f, 8));
      pen.ring({0.72f, -0.2f}, 0.18f);
      pen.line(Pen::arc(0.72f, 0.74f, 0.3f, 0.46f, 270.0f, 350.0f, 8));
      pen.line({{-0.56f, 0.78f}, {0.56f, 0.78f}});
      return;
    case Icon::Finance: {
      pen.ring({0.0f, 0.0f}, 0.9f);
      const float size = 1.25f * pen.r;
      // Laying out the letter needs a positive size and a context, though no draw list. The
      // negated test also catches a size that is not a number. The ring has been added by now, so
      // without these the icon is the ring alone.
      if (!(size > 0.0f) || pen.painter == nullptr || pen.painter->ctx == nullptr) return;
      const auto g = pen.painter->layout_no_wrap("R", {size, theme::bold()}, pen.stroke.color);
      // The letter's box is centred slightly below the ring's centre, by 0.04 of the radius.
      const ImVec2 at(pen.cx, pen.cy + pen.r * 0.04f);
      const Rect box = tk::Align2::center_center().anchor_size(at, g->size());
      pen.add(tk::TextShape{box.min, g, std::nullopt});
      return;
    }
    case Icon::Research:
      // An open path, so the neck stays open at the top; the separate line below it is the rim.
      pen.line({{-0.2f, -0.9f},
                {-0.2f, -0.28f},
                {-0.86f, 0.72f},
                {-0.78f, 0.9f},
                {0.78f, 0.9f},
                {0.86f, 0.72f},
                {0.2f, -0.28f},
                {0.2f, -0.9f}});
      pen.line({{-0.4f, -0.9f}, {0.4f, -0.9f}});
      pen.line({{-0.52f, 0.22f}, {-0.2f, 0.0f}, {0.2f, 0.3f}, {0.58f, 0.22f}});
      pen.dot({0.02f, 0.58f}, 0.07f);
      return;
    case Icon::Staff:
      pen.outline({{-0.66f, -0.88f}, {0.66f, -0.88f}, {0.66f, 0.88f}, {-0.66f, 0.88f}});
      pen.line({{-0.22f, -0.66f}, {0.22f, -0.66f}});
      pen.ring({0.0f, -0.12f}, 0.24f);
      pen.line(Pen::arc(0.0f, 0.7f, 0.42f, 0.44f, 180.0f, 360.0f, 12));
      pen.line({{-0.42f, 0.7f}, {0.42f, 0.7f}});
      return;
    case Icon::Stats:
      pen.line({{-0.9f, 0.85f}, {0.95f, 0.85f}});
      pen.rect_fill(-0.75f, -0.05f, -0.38f, 0.85f);
      pen.rect_fill(-0.18f, -0.8f, 0.2f, 0.85f);
      pen.rect_fill(0.4f, 0.28f, 0.77f, 0.85f);
      return;
    case Icon::Achievements:
      // The star reaches 0.98 above its centre but only about 0.79 below. With the centre at 0.06
      // it spans -0.92 to 0.85 and sits nearly level in the frame.
      pen.outline(star(0.06f, 0.98f, 0.42f));
      return;
    default:
      return;
  }
}

// --- controls and status (12 to 27) ------------------------------------------

void draw_control_icon(const Pen& pen, Icon icon) {
  switch (icon) {
    case Icon::Settings:
      pen.outline(gear());
      pen.ring({0.0f, 0.0f}, 0.3f);
      return;
    case Icon::Bell:
      // The point (-0.56, -0.1) appears twice in a row: before the arc and as its start.
      pen.outline(join({{{-0.84f, 0.56f}, {-0.56f, 0.4f}, {-0.56f, -0.1f}},
                        Pen::arc(0.0f, -0.1f, 0.56f, 0.72f, 180.0f, 360.0f, 18),
                        {{0.56f, 0.4f}, {0.84f, 0.56f}}}));
      // From 10 to 170 degrees the arc passes through 90, the lowest point, so it curves downward
      // below the bell.
      pen.line(Pen::arc(0.0f, 0.62f, 0.2f, 0.2f, 10.0f, 170.0f, 8));
      pen.dot({0.0f, -0.9f}, 0.08f);
      return;
    case Icon::Pause:
      pen.rect_fill(-0.5f, -0.65f, -0.12f, 0.65f);
      pen.rect_fill(0.12f, -0.65f, 0.5f, 0.65f);
      return;
    case Icon::Play:
      pen.fill({{-0.42f, -0.7f}, {0.62f, 0.0f}, {-0.42f, 0.7f}});
      return;
    case Icon::Plus:
      pen.line({{-0.7f, 0.0f}, {0.7f, 0.0f}});
      pen.line({{0.0f, -0.7f}, {0.0f, 0.7f}});
      return;
    case Icon::Check:
      pen.line({{-0.72f, 0.05f}, {-0.25f, 0.55f}, {0.75f, -0.55f}});
      return;
    case Icon::Cross:
      pen.line({{-0.6f, -0.6f}, {0.6f, 0.6f}});
      pen.line({{0.6f, -0.6f}, {-0.6f, 0.6f}});
      return;
    case Icon::Save:
      pen.outline({{-0.85f, -0.85f}, {0.5f, -0.85f}, {0.85f, -0.5f}, {0.85f, 0.85f}, {-0.85f, 0.85f}});
      // Left open at the top, where the body's outline already runs.
      pen.line({{-0.45f, -0.85f}, {-0.45f, -0.38f}, {0.3f, -0.38f}, {0.3f, -0.85f}});
      pen.outline({{-0.5f, 0.12f}, {0.5f, 0.12f}, {0.5f, 0.85f}, {-0.5f, 0.85f}});
      return;
    case Icon::Folder:
      pen.outline(
          {{-0.92f, -0.62f}, {-0.32f, -0.62f}, {-0.16f, -0.42f}, {0.92f, -0.42f}, {0.92f, 0.78f}, {-0.92f, 0.78f}});
      pen.line({{-0.92f, -0.14f}, {0.92f, -0.14f}});
      return;
    case Icon::Trash:
      pen.line({{-0.86f, -0.6f}, {0.86f, -0.6f}});
      pen.line({{-0.26f, -0.6f}, {-0.26f, -0.88f}, {0.26f, -0.88f}, {0.26f, -0.6f}});
      pen.line({{-0.62f, -0.6f}, {-0.5f, 0.88f}, {0.5f, 0.88f}, {0.62f, -0.6f}});
      pen.line({{-0.2f, -0.28f}, {-0.17f, 0.58f}});
      pen.line({{0.2f, -0.28f}, {0.17f, 0.58f}});
      return;
    case Icon::Trophy:
      // The cup's arc runs from 180 down to 0 degrees, through the bottom point (0, 0.3).
      pen.outline(join(
          {{{-0.55f, -0.85f}}, Pen::arc(0.0f, -0.32f, 0.55f, 0.62f, 180.0f, 0.0f, 16), {{0.55f, -0.85f}}}));
      // The left handle goes from 90 to 270 through 180 and so bulges left; the right one goes
      // from -90 to 90 through 0 and bulges right. Swapping the ranges would turn both into the
      // cup.
      pen.line(Pen::arc(-0.55f, -0.58f, 0.3f, 0.26f, 90.0f, 270.0f, 10));
      pen.line(Pen::arc(0.55f, -0.58f, 0.3f, 0.26f, -90.0f, 90.0f, 10));
      pen.line({{0.0f, 0.3f}, {0.0f, 0.62f}});
      pen.outline({{-0.44f, 0.62f}, {0.44f, 0.62f}, {0.44f, 0.9f}, {-0.44f, 0.9f}});
      return;
    case Icon::Wrench:
      // The jaw leaves a gap of 80 degrees at the upper right (275 to 355). The handle's two upper
      // corners lie about 0.46 and 0.51 from the jaw's centre, close to its radius of 0.48, so
      // moving or resizing the jaw means recomputing them.
      pen.line(Pen::arc(0.38f, -0.38f, 0.48f, 0.48f, -5.0f, 275.0f, 20));
      pen.outline({{0.1537f, 0.0225f}, {-0.6669f, 0.7731f}, {-0.8431f, 0.6669f}, {-0.0725f, -0.1537f}});
      return;
    case Icon::Clock:
      pen.ring({0.0f, 0.0f}, 0.88f);
      pen.line({{0.0f, -0.56f}, {0.0f, 0.0f}, {0.42f, 0.24f}});
      return;
    case Icon::Fuel:
      pen.outline({{-0.72f, -0.86f}, {0.22f, -0.86f}, {0.22f, 0.88f}, {-0.72f, 0.88f}});
      pen.outline({{-0.52f, -0.62f}, {0.02f, -0.62f}, {0.02f, -0.2f}, {-0.52f, -0.2f}});
      pen.line({{0.22f, -0.36f},
                {0.58f, -0.36f},
                {0.74f, -0.16f},
                {0.74f, 0.52f},
                {0.58f, 0.62f},
                {0.46f, 0.5f},
                {0.46f, 0.1f}});
      pen.line({{-0.9f, 0.88f}, {0.4f, 0.88f}});
      return;
    case Icon::Info:
      pen.ring({0.0f, 0.0f}, 0.88f);
      pen.dot({0.0f, -0.44f}, 0.1f);
      pen.line({{0.0f, -0.12f}, {0.0f, 0.52f}});
      return;
    case Icon::Warning:
      pen.outline({{0.0f, -0.86f}, {0.94f, 0.8f}, {-0.94f, 0.8f}});
      pen.line({{0.0f, -0.28f}, {0.0f, 0.24f}});
      pen.dot({0.0f, 0.5f}, 0.09f);
      return;
    default:
      return;
  }
}

// --- arrows, objects and symbols (28 to 42) ------------------------------------

void draw_symbol_icon(const Pen& pen, Icon icon) {
  switch (icon) {
    case Icon::ArrowUp:
      pen.line({{0.0f, 0.8f}, {0.0f, -0.8f}});
      pen.line({{-0.55f, -0.24f}, {0.0f, -0.8f}, {0.55f, -0.24f}});
      return;
    case Icon::ArrowDown:
      pen.line({{0.0f, -0.8f}, {0.0f, 0.8f}});
      pen.line({{-0.55f, 0.24f}, {0.0f, 0.8f}, {0.55f, 0.24f}});
      return;
    case Icon::ChevronLeft:
      pen.line({{0.3f, -0.68f}, {-0.36f, 0.0f}, {0.3f, 0.68f}});
      return;
    case Icon::ChevronRight:
      pen.line({{-0.3f, -0.68f}, {0.36f, 0.0f}, {-0.3f, 0.68f}});
      return;
    case Icon::Sparkle:
      // The shape is concave at its four inner corners. It can be stroked, but it does not meet
      // the convex rule of Pen::fill.
      pen.outline({{0.0f, -0.95f},
                   {0.2f, -0.2f},
                   {0.95f, 0.0f},
                   {0.2f, 0.2f},
                   {0.0f, 0.95f},
                   {-0.2f, 0.2f},
                   {-0.95f, 0.0f},
                   {-0.2f, -0.2f}});
      return;
    case Icon::Keyboard:
      pen.outline({{-0.95f, -0.55f}, {0.95f, -0.55f}, {0.95f, 0.6f}, {-0.95f, 0.6f}});
      for (float y : {-0.25f, 0.05f}) {
        for (float x : {-0.62f, -0.31f, 0.0f, 0.31f, 0.62f}) pen.dot({x, y}, 0.07f);
      }
      pen.line({{-0.42f, 0.34f}, {0.42f, 0.34f}});
      return;
    case Icon::Copy:
      pen.outline({{-0.85f, -0.85f}, {0.3f, -0.85f}, {0.3f, 0.3f}, {-0.85f, 0.3f}});
      // The rear sheet starts and ends on the front sheet's edges, at (0.3, -0.3) and (-0.3, 0.3).
      // Its hidden part is left out because the front sheet has no fill to cover it.
      pen.line({{0.3f, -0.3f}, {0.85f, -0.3f}, {0.85f, 0.85f}, {-0.3f, 0.85f}, {-0.3f, 0.3f}});
      return;
    case Icon::Medal:
      pen.line({{-0.48f, -0.92f}, {-0.14f, -0.22f}});
      pen.line({{0.48f, -0.92f}, {0.14f, -0.22f}});
      pen.ring({0.0f, 0.3f}, 0.56f);
      pen.outline(star(0.32f, 0.3f, 0.13f));
      return;
    case Icon::Cargo:
      pen.outline({{0.0f, -0.9f}, {0.85f, -0.45f}, {0.85f, 0.5f}, {0.0f, 0.95f}, {-0.85f, 0.5f}, {-0.85f, -0.45f}});
      pen.line({{-0.85f, -0.45f}, {0.0f, 0.0f}, {0.85f, -0.45f}});
      pen.line({{0.0f, 0.0f}, {0.0f, 0.95f}});
      return;
    case Icon::Lock:
      pen.outline({{-0.68f, -0.12f}, {0.68f, -0.12f}, {0.68f, 0.88f}, {-0.68f, 0.88f}});
      // The half ellipse ends at y = -0.36; the two short lines carry it down to the body's top at
      // -0.12.
      pen.line(Pen::arc(0.0f, -0.36f, 0.4f, 0.5f, 180.0f, 360.0f, 14));
      pen.line({{-0.4f, -0.36f}, {-0.4f, -0.12f}});
      pen.line({{0.4f, -0.36f}, {0.4f, -0.12f}});
      pen.dot({0.0f, 0.36f}, 0.11f);
      return;
    case Icon::Bolt:
      pen.outline({{0.18f, -0.95f}, {-0.6f, 0.12f}, {-0.04f, 0.12f}, {-0.2f, 0.95f}, {0.6f, -0.14f}, {0.04f, -0.14f}});
      return;
    case Icon::Refresh: {
      // The arc covers 290 degrees and leaves a gap of 70 at the top, between 230 and 300.
      const Pts arc = Pen::arc(0.0f, 0.0f, 0.78f, 0.78f, -60.0f, 230.0f, 24);
      pen.line(arc);
      // The arrowhead sits on the arc's first point, at the right end of the gap.
      const P s = arc.front();
      pen.line({{s.x - 0.42f, s.y - 0.02f}, s, {s.x + 0.02f, s.y + 0.42f}});
      return;
    }
    case Icon::Rocket:
      pen.outline({{0.0f, -0.95f}, {0.32f, -0.5f}, {0.32f, 0.45f}, {-0.32f, 0.45f}, {-0.32f, -0.5f}});
      pen.line({{-0.32f, 0.05f}, {-0.65f, 0.5f}, {-0.65f, 0.7f}, {-0.32f, 0.45f}});
      pen.line({{0.32f, 0.05f}, {0.65f, 0.5f}, {0.65f, 0.7f}, {0.32f, 0.45f}});
      pen.ring({0.0f, -0.3f}, 0.13f);
      pen.line({{-0.14f, 0.6f}, {0.0f, 0.95f}, {0.14f, 0.6f}});
      return;
    case Icon::Gauge:
      // The 220 degrees pass over the top, and both ends drop below the hub, to y = 0.54 against
      // 0.25.
      pen.line(Pen::arc(0.0f, 0.25f, 0.85f, 0.85f, 160.0f, 380.0f, 24));
      pen.line({{0.0f, 0.25f}, {0.42f, -0.25f}});
      pen.dot({0.0f, 0.25f}, 0.1f);
      return;
    // Each lid is part of a circle of radius 1 centred 0.55 beyond the other side of the eye. The
    // upper one runs from (-0.81, -0.04) over (0, -0.45) to (0.81, -0.04). The opposite directions
    // keep the joined outline from crossing itself, with a short upright edge at each corner.
    case Icon::Eye:
      // The upper lid left to right, then the lower lid right to left.
      pen.outline(join({Pen::arc(0.0f, 0.55f, 1.0f, 1.0f, 216.0f, 324.0f, 12),
                        Pen::arc(0.0f, -0.55f, 1.0f, 1.0f, 36.0f, 144.0f, 12)}));
      pen.ring({0.0f, 0.0f}, 0.26f);
      return;
    default:
      return;
  }
}

void draw(const Pen& pen, Icon icon) {
  const uint8_t v = static_cast<uint8_t>(icon);
  // The groups are ranges of the enum's order, with Achievements (11) and Warning (27) as the last
  // of theirs. A case placed in the wrong switch is never reached, and the icon then draws
  // nothing.
  if (v <= static_cast<uint8_t>(Icon::Achievements)) draw_screen_icon(pen, icon);
  else if (v <= static_cast<uint8_t>(Icon::Warning)) draw_control_icon(pen, icon);
  else draw_symbol_icon(pen, icon);
}

// The pen keeps the painter's address, so it must not outlive the painter. Its record stays null
// here, which sends shapes to the painter until a caller sets it.
Pen make_pen(const tk::Painter& painter, const Rect& rect, Color32 colour) {
  const IconFrame f = frame_of(rect);
  Pen pen;
  pen.painter = &painter;
  pen.cx = f.cx;
  pen.cy = f.cy;
  pen.stroke = {f.width, colour};
  pen.r = f.r;
  return pen;
}

}  // namespace

std::span<const Icon> all_icons() { return ALL; }

std::string_view icon_name(Icon icon) {
  // An Icon can hold any byte, so the value is checked before it indexes the table.
  const uint8_t v = static_cast<uint8_t>(icon);
  return v < ICON_COUNT ? NAMES[v] : std::string_view();
}

IconFrame frame_of(const Rect& rect) {
  // fmin skips a side that is not a number; an inverted rectangle has no room.
  float s = std::fmin(rect.width(), rect.height());
  // Written as a negation so that a side that is still not a number also becomes 0. The radius is
  // then 0, while the stroke keeps its minimum.
  if (!(s > 0.0f)) s = 0.0f;
  IconFrame f;
  f.cx = (rect.min.x + rect.max.x) * 0.5f;
  f.cy = (rect.min.y + rect.max.y) * 0.5f;
  // The factor leaves a margin for the stroke and for points just beyond 1. A 24 x 30 rectangle
  // gives s = 24, r = 10.32 and width 1.8: a point at 1.03 plus half the stroke reaches about 11.5
  // of the 12 points available.
  f.r = s * 0.5f * 0.86f;
  f.width = std::fmax(MIN_STROKE, 0.075f * s);
  if (f.width > MAX_STROKE) f.width = MAX_STROKE;
  return f;
}

std::vector<ImVec2> Pen::pts(std::span<const ImVec2> unit) const {
  std::vector<ImVec2> out;
  out.reserve(unit.size());
  for (const ImVec2& u : unit) out.emplace_back(cx + r * u.x, cy + r * u.y);
  return out;
}

// Static, so cx and cy here are the arc's own centre in unit coordinates, not the pen's; the
// result still has to go through line or outline to be scaled. An a1 below a0 runs the arc
// counter-clockwise, as the trophy's cup does.
std::vector<ImVec2> Pen::arc(float cx, float cy, float rx, float ry, float a0, float a1, uint32_t n) {
  std::vector<ImVec2> out;
  // With no segments the arc is its start point alone (i / n has no meaning).
  if (n == 0) {
    const double t = radians(a0);
    out.emplace_back(float(cx + rx * std::cos(t)), float(cy + ry * std::sin(t)));
    return out;
  }
  // Widened before adding, since n + 1 in 32 bits would wrap to 0 for the largest n.
  out.reserve(size_t{n} + 1);
  for (uint32_t i = 0; i <= n; ++i) {
    const double t = radians(double(a0) + (double(a1) - double(a0)) * double(i) / double(n));
    out.emplace_back(float(cx + rx * std::cos(t)), float(cy + ry * std::sin(t)));
  }
  return out;
}

void Pen::add(tk::Shape shape) const {
  // Recording takes precedence over painting, so a shape never goes to both. With neither target
  // set it is dropped.
  if (record != nullptr) record->push_back(std::move(shape));
  else if (painter != nullptr) painter->add(shape);
}

void Pen::line(std::span<const ImVec2> unit) const { add(tk::PathShape{pts(unit), false, tk::TRANSPARENT, stroke}); }

void Pen::outline(std::span<const ImVec2> unit) const {
  add(tk::PathShape{pts(unit), true, tk::TRANSPARENT, stroke});
}

// The stroke's colour serves as the fill and the stroke is left empty, so the polygon does not
// grow by half a line width.
void Pen::fill(std::span<const ImVec2> unit) const { add(tk::PathShape{pts(unit), true, stroke.color, {}}); }

void Pen::ring(ImVec2 centre, float radius) const {
  // The radius scales with the icon, but the stroke is already in points and is used as it is.
  add(tk::CircleShape{{cx + r * centre.x, cy + r * centre.y}, radius * r, tk::TRANSPARENT, stroke});
}

void Pen::dot(ImVec2 centre, float radius) const {
  add(tk::CircleShape{{cx + r * centre.x, cy + r * centre.y}, radius * r, stroke.color, {}});
}

void Pen::rect_fill(float x0, float y0, float x1, float y1) const {
  const Rect box = Rect::from_xyxy(cx + r * x0, cy + r * y0, cx + r * x1, cy + r * y1);
  add(tk::RectShape{box, tk::CornerRadius::same(BLOCK_RADIUS), stroke.color, {}, 0.0f});
}

void paint_icon(const tk::Painter& painter, const Rect& rect, Icon icon, Color32 colour) {
  if (static_cast<uint8_t>(icon) >= ICON_COUNT) return;
  // The kept shapes below dereference the context, so a painter lacking it or a list takes the
  // direct path, shape by shape.
  if (painter.ctx == nullptr || painter.list == nullptr) {
    draw(make_pen(painter, rect, colour), icon);
    return;
  }
  // An icon's triangles are kept between frames by its look and size, and
  // moved to where it stands.
  uint64_t key = tk::key_with(tk::Id::make("icons::paint_icon").value, static_cast<uint64_t>(icon));
  // Size and colour belong to the key because they change the shapes; the position does not, so
  // equal icons in different places share one entry. Any new input that alters the drawing must be
  // added here.
  key = tk::key_with(tk::key_with_float(tk::key_with_float(key, rect.width()), rect.height()), colour.to_im());
  // The shapes are built at the origin because adding them moves them by rect.min; building them
  // in rect itself would apply the offset twice.
  const tk::KeptShapes& kept = tk::kept_shapes(*painter.ctx, painter, key, [&] {
    return icon_shapes(painter, Rect::from_min_size({0.0f, 0.0f}, rect.size()), icon, colour);
  });
  tk::add_kept_shapes(painter, kept, rect.min);
}

std::vector<tk::Shape> icon_shapes(const tk::Painter& painter, const Rect& rect, Icon icon, Color32 colour) {
  std::vector<tk::Shape> shapes;
  if (static_cast<uint8_t>(icon) >= ICON_COUNT) return shapes;
  Pen pen = make_pen(painter, rect, colour);
  // Must be set before draw, or the shapes would go to the painter and the returned list would
  // stay empty.
  pen.record = &shapes;
  draw(pen, icon);
  return shapes;
}

}  // namespace ui::icons
