// The technology tree and the progress ring: the R&D core with its trunk,
// eight areas with their links, nodes and tier nodes, all painted and
// rebuilt from the game every frame; a click on a node or a tier node
// selects its area.
#include "ui/screens/research.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "engine/num.hpp"
#include "engine/research.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/ui.hpp"

namespace ui::research {

namespace {

using engine::state::ResearchState;
using tk::Color32;

// Rows, core and columns.
constexpr float ROW_A = 0.22f;
// A share of the height, like ROW_A. Both apply only to the form with four columns; the folded
// rows use fixed margins.
constexpr float ROW_B = 0.64f;
constexpr float CORE_X = 34.0f;
constexpr float COLUMNS_X = 74.0f;  // where column 0 starts; the trunk ends here
constexpr uint8_t WIDE_COLUMNS = 4;
constexpr uint8_t FOLDED_COLUMNS = 2;
// Four rows: the first row's nodes (with their hover growth) clear the top,
// the last row's level caption the bottom; the core sits a little above the
// middle so its caption clears the third row's link.
constexpr float FOLDED_TOP = 30.0f;
constexpr float FOLDED_BOTTOM = 64.0f;
constexpr float FOLDED_CORE_LIFT = 10.0f;

// An area's span from its column start.
constexpr float NODE_X = 4.0f;
constexpr float TIER_X = 52.0f;
constexpr float TIER_STEP = 42.0f;
constexpr float INCOMING_END = 18.0f;     // the incoming link stops this far left of the column
// Tier 3 sits at 52 + 2 × 42 = 136 from its column's start and has a radius of 13, so the link
// begins just outside that node.
constexpr float PREDECESSOR_END = 150.0f;  // where the left neighbour's outgoing link starts

// Links.
constexpr float LINK_WIDE = 9.0f;
constexpr float LINK_WIDE_SHADE = 0.07f;
constexpr float LINK_MID = 5.0f;
constexpr float LINK_MID_SHADE = 0.14f;
constexpr float LINK_CORE = 2.0f;
constexpr float LINK_LIGHTEN = 0.2f;
constexpr float LINK_CORE_SHADE = 0.95f;
// 0.95 of 255, the same share as LINK_CORE_SHADE. The colours are premultiplied, so shade and
// alpha have to be changed together; the same holds for the node outline and the finished tier's
// fill.
constexpr uint8_t LINK_CORE_ALPHA = 242;
const Color32 DIM_LINK = theme::PANEL_BORDER_90;

// The core.
constexpr float CORE_GLOW_HALF = 15.0f;
constexpr float CORE_GLOW_ROUNDING = 7.7f;
constexpr float CORE_GLOW_BLUR = 22.0f;
constexpr double CORE_PULSE_HZ = 0.5;
constexpr float CORE_RADIUS = 25.0f;
const Color32 CORE_TOP = Color32::from_rgba_premultiplied(24, 57, 93, 102);
const Color32 CORE_BOTTOM = Color32::from_rgba_premultiplied(14, 34, 56, 153);
constexpr float CORE_OUTLINE = 1.6f;
constexpr float CORE_ICON = 22.0f;
constexpr float CORE_CAPTION = theme::TYPE_CAPTION;
constexpr float CORE_CAPTION_Y = 32.0f;
// The caption's line box. In the folded form the core stays this far above
// the row below it, so neither its caption nor its hexagon meets that row.
constexpr float CORE_CAPTION_LINE = 14.0f;
// Comes to 32 + 14 + 8 = 54, which tree_geometry uses as the least distance from the core to the
// third row.
constexpr float CORE_ROW_CLEAR = CORE_CAPTION_Y + CORE_CAPTION_LINE + 8.0f;
// Between the core's hexagon and the captions of the first column. The folded
// form has its core level with a row's captions, so its columns start further
// right, where the captions clear the core by this much.
constexpr float CORE_CAPTION_CLEAR = 10.0f;

// Area nodes.
constexpr float NODE_HIT = 27.0f;
constexpr float HOVER_SECONDS = 0.15f;
constexpr float NODE_GLOW_HALF = 14.0f;
constexpr float NODE_GLOW_ROUNDING = 7.0f;
constexpr float NODE_GLOW_BLUR = 20.0f;
constexpr float NODE_RADIUS = 23.0f;
constexpr float NODE_HOVER_GROWTH = 2.0f;
constexpr float NODE_SHADE = 0.4f;
constexpr float NODE_OUTLINE_SELECTED = 2.2f;
constexpr float NODE_OUTLINE = 1.5f;
constexpr float NODE_OUTLINE_SHADE = 0.9f;
constexpr uint8_t NODE_OUTLINE_ALPHA = 230;
constexpr float NODE_ICON = 22.0f;
constexpr float TREE_NAME_SIZE = 11.5f;
constexpr float NAME_Y = 32.0f;
constexpr float LEVEL_SIZE = theme::TYPE_CAPTION_SMALL;
constexpr float LEVEL_Y = 49.0f;
constexpr float NAME_ROOM = 8.0f;  // kept free before the next column's name

// Tier nodes.
constexpr float TIER_HIT = 17.0f;
// The click square is larger than the painted node, which reaches a radius of 14.5 when hovered.
// Squares of neighbouring tiers, 42 apart and 34 wide, don't overlap, nor does the first one meet
// the area node's square.
constexpr float TIER_RADIUS = 13.0f;
constexpr float TIER_HOVER_GROWTH = 1.5f;
constexpr float DIGIT_SIZE = theme::TYPE_SMALL;
constexpr float RUNNING_GLOW_HALF = 6.0f;
constexpr float RUNNING_GLOW_ROUNDING = 6.3f;
constexpr float RUNNING_GLOW_BLUR = 18.0f;
const Color32 RUNNING_FILL = Color32::from_rgba_premultiplied(36, 19, 4, 36);
constexpr float RUNNING_RING_WIDTH = 3.0f;
constexpr float NEXT_OUTLINE = 1.5f;
const Color32 LOCKED_FILL = theme::APP_BACKGROUND_90;
const Color32 LOCKED_OUTLINE = theme::PANEL_BORDER_90;
constexpr float LOCKED_OUTLINE_WIDTH = 1.2f;
const Color32 LOCK_ICON = theme::TEXT_MUTED_60;
constexpr float LOCK_ICON_SIZE = 11.0f;
constexpr float DONE_GLOW_HALF = 5.0f;
constexpr float DONE_GLOW_ROUNDING = 5.6f;
constexpr float DONE_GLOW_BLUR = 16.0f;
constexpr float DONE_FILL_SHADE = 0.85f;
constexpr uint8_t DONE_FILL_ALPHA = 217;
constexpr float DONE_OUTLINE_LIGHTEN = 0.4f;
constexpr float DONE_ICON = 13.0f;

// The ring.
const Color32 RING_TRACK = theme::PANEL_BORDER_80;
constexpr float RING_MIN_FRACTION = 0.001f;
// Keeps the arc's end from landing on its start, where the drawn line would close on itself.
constexpr float RING_MAX_FRACTION = 0.9999f;
constexpr float RING_GLOW_EXTRA = 5.0f;
const Color32 RING_GLOW = Color32::from_rgba_premultiplied(31, 17, 4, 0);
const Color32 RING_HEAD = Color32::from_rgb(255, 197, 143);
constexpr double RING_HEAD_HZ = 1.4;

// About 30 frames a second, enough for the pulses without drawing at full speed.
constexpr double REPAINT_SECONDS = 0.033;

// Channels times k, alpha kept.
Color32 times(Color32 c, float k) {
  return Color32::from_rgba_premultiplied(tk::channel(c.r * k), tk::channel(c.g * k), tk::channel(c.b * k), c.a);
}

// Replaces the alpha only and leaves the channels as they are. With premultiplied colours the
// caller must have scaled them by the same share first, as the calls around times do.
Color32 with_alpha_byte(Color32 c, uint8_t a) {
  c.a = a;
  return c;
}

// Caps the stored level at the number of tiers, so the comparison for the finished colour and the
// caption hold even for a larger value. An area past the end reads as 0.
uint8_t level(const ResearchState& r, uint8_t area) {
  return area < AREA_COUNT ? std::min<uint8_t>(r.levels[area], TIER_COUNT) : 0;
}


}  // namespace

// ---- geometry ----------------------------------------------------------------------------

uint8_t tree_columns(float width) {
  // Four columns need 74 + 4 × 180 = 794 in width; anything less folds the tree.
  return (width - COLUMNS_X) / float(WIDE_COLUMNS) >= MIN_COLUMN_PITCH ? WIDE_COLUMNS : FOLDED_COLUMNS;
}

namespace {
// Where column 0 starts and the trunk's branches end.
float columns_start(uint8_t columns) {
  // The folded form starts at 34 + 25 + 10 + 18 = 87 instead of 74. Captions begin 18 left of the
  // column, at 69, which is 10 clear of the hexagon's edge at 59.
  return columns == WIDE_COLUMNS ? COLUMNS_X : std::max(COLUMNS_X, CORE_X + CORE_RADIUS + CORE_CAPTION_CLEAR + INCOMING_END);
}
}  // namespace

// Everything else about the layout is derived from this result, for painting and for clicks alike,
// so the two can't drift apart. Positions are absolute, with the rectangle's corner already added.
TreeGeometry tree_geometry(const tk::Rect& rect) {
  TreeGeometry g;
  g.rect = rect;
  g.columns = tree_columns(rect.width());
  // The columns share the width right of the trunk: 874 wide gives four columns of 200, and 487
  // wide gives two of 200.
  g.pitch = (rect.width() - columns_start(g.columns)) / float(g.columns);
  const float mid = (rect.min.y + rect.max.y) / 2.0f;
  if (g.columns == WIDE_COLUMNS) {
    // The last two entries are fillers; loops over the rows must stop at row_count.
    g.rows = {rect.min.y + ROW_A * rect.height(), rect.min.y + ROW_B * rect.height(), 0.0f, 0.0f};
    g.core = {rect.min.x + CORE_X, mid};
  } else {
    // Four rows have three steps between them. A height of 380 gives steps of about 95.3, with
    // rows at 30, 125.3, 220.7 and 316.
    const float step = (rect.height() - FOLDED_TOP - FOLDED_BOTTOM) / 3.0f;
    for (std::size_t r = 0; r < g.rows.size(); ++r) g.rows[r] = rect.min.y + FOLDED_TOP + float(r) * step;
    // The smaller y, that is the higher place, wins. At a height of 380 the lifted middle is 163
    // and the limit above the third row is 166.7, so the middle holds; the limit takes over once
    // the rows are closer than 88.
    g.core = {rect.min.x + CORE_X,
              std::min((g.rows[1] + g.rows[2]) / 2.0f - FOLDED_CORE_LIFT, g.rows[2] - CORE_ROW_CLEAR)};
  }
  g.row_a = g.rows[0];
  g.row_b = g.rows[1];
  return g;
}

float core_caption_bottom(const TreeGeometry& g) { return g.core.y + CORE_CAPTION_Y + CORE_CAPTION_LINE; }

// Gives two links for each row, so 4 for the wide tree and 8 for the folded one.
std::vector<Link> trunk_links(const TreeGeometry& g) {
  const float x = g.rect.min.x + CORE_X;
  const float end = g.rect.min.x + columns_start(g.columns);
  std::vector<Link> out;
  // Adds the vertical piece along the trunk and then the horizontal one out to column 0.
  const auto branch = [&](float from, float y) {
    out.push_back({{x, from}, {x, y}, true});
    out.push_back({{x, y}, {end, y}, true});
  };
  // Up from the core to each row above it, nearest first, then down to each
  // row below; the caption under the core lies over the trunk.
  float from = g.core.y;
  // Counts down with a signed int, since an unsigned counter would never fall below 0 and the loop
  // would not end.
  for (int r = int(g.row_count()) - 1; r >= 0; --r) {
    // A row exactly level with the core belongs to this loop and is skipped by the next one, so
    // each row gets its branch once.
    if (g.rows[std::size_t(r)] > g.core.y) continue;
    branch(from, g.rows[std::size_t(r)]);
    // The next piece starts where this one ended. Lit links are painted with additive light, so
    // overlapping pieces would show as brighter stretches.
    from = g.rows[std::size_t(r)];
  }
  // Returns to the core, as the rows below are reached from there and not from the topmost row.
  from = g.core.y;
  for (uint8_t r = 0; r < g.row_count(); ++r) {
    if (g.rows[r] <= g.core.y) continue;
    branch(from, g.rows[r]);
    from = g.rows[r];
  }
  return out;
}

// The remainder picks the column and row_y's division the row: area 5 is column 1 of the second
// row in the wide tree, and column 1 of the third row in the folded one.
float column_x(const TreeGeometry& g, uint8_t area) {
  return g.rect.min.x + columns_start(g.columns) + float(area % g.columns) * g.pitch;
}

float caption_x(const TreeGeometry& g, uint8_t area) { return column_x(g, area) - INCOMING_END; }

namespace {
// The index is held to the last of the four slots, so an area number past the end can't read
// outside the array.
float row_y(const TreeGeometry& g, uint8_t area) { return g.rows[std::min<std::size_t>(area / g.columns, 3)]; }
}  // namespace

ImVec2 node_pos(const TreeGeometry& g, uint8_t area) { return {column_x(g, area) + NODE_X, row_y(g, area)}; }

// Tiers 1, 2 and 3 lie 52, 94 and 136 right of the column's start. A tier of 0 is placed as 1, and
// one above 3 as 3.
ImVec2 tier_pos(const TreeGeometry& g, uint8_t area, uint8_t tier) {
  const uint8_t j = std::clamp<uint8_t>(tier, 1, TIER_COUNT);
  return {column_x(g, area) + TIER_X + TIER_STEP * float(j - 1), row_y(g, area)};
}

Link incoming_link(const TreeGeometry& g, const ResearchState& r, uint8_t area) {
  const float y = row_y(g, area);
  const float to = column_x(g, area) - INCOMING_END;
  if (area % g.columns == 0) return {{g.rect.min.x + columns_start(g.columns), y}, {to, y}, true};
  // Column 0 has returned by now, so area is at least 1 and the subtraction can't wrap; the
  // neighbour is in the same row.
  const uint8_t left = area - 1;
  // At a pitch of 200 the link runs from 150 to 182 past the left column's start; at the least
  // wide-tree pitch of 180 it is still 12 long.
  return {{column_x(g, left) + PREDECESSOR_END, y}, {to, y}, level(r, area) >= 1 && level(r, left) >= 1};
}

bool tier_link_lit(uint8_t lvl, uint8_t j) { return lvl >= j; }


// A quarter ends at 0 degrees, a half at 90 and a full ring at 269.964. The 90 subtracted moves
// the start from three o'clock to twelve.
float ring_end_angle(float fraction) {
  return std::min(engine::num::clamp01(fraction), RING_MAX_FRACTION) * 360.0f - 90.0f;
}

std::vector<ImVec2> ring_points(float cx, float cy, float radius, float fraction) {
  // Written as a negated comparison so that a fraction that isn't a number also gives no points.
  if (!(fraction > RING_MIN_FRACTION)) return {};
  const double end = ring_end_angle(fraction);
  std::vector<ImVec2> out;
  out.reserve(RING_POINTS);
  for (std::size_t k = 0; k < RING_POINTS; ++k) {
    // The 73 points make 72 equal steps however long the arc is: about 5 degrees each for a full
    // ring and 1.25 for a quarter, so short arcs are just finer.
    const double deg = -90.0 + (end + 90.0) * double(k) / double(RING_POINTS - 1);
    const double a = deg * std::numbers::pi / 180.0;
    out.push_back({cx + radius * float(std::cos(a)), cy + radius * float(std::sin(a))});
  }
  return out;
}

// At 0.5 Hz a cycle lasts two seconds: 0.5 at the start, 1 after half a second and 0 after one and
// a half.
float wave(double hz, double t) { return float(0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * hz * t)); }

// ---- painting ------------------------------------------------------------------------------

void ring(const tk::Painter& p, float cx, float cy, float radius, float width, float fraction, double time) {
  p.circle_stroke({cx, cy}, radius, {width, RING_TRACK});
  std::vector<ImVec2> pts = ring_points(cx, cy, radius, fraction);
  // Leaves only the track for a project that has barely begun. It must precede back(), which needs
  // at least one point.
  if (pts.empty()) return;
  // Copied out now because the points are moved into the second line below.
  const ImVec2 head = pts.back();
  p.add(tk::line(pts, {width + RING_GLOW_EXTRA, RING_GLOW}));
  p.add(tk::line(std::move(pts), {width, theme::ACCENT_ORANGE}));
  const float o = wave(RING_HEAD_HZ, time);
  // The head's dot and the circle round it share one wave: as the circle widens by 3 its tint
  // fades from 0.5 to nothing, which reads as a ripple.
  p.circle_filled(head, 0.9f * width + 1.5f * o, RING_HEAD);
  p.circle_stroke(head, width + 3.0f * o, {1.0f, hud::tint(theme::ACCENT_ORANGE, std::clamp((1.0f - o) * 0.5f, 0.0f, 1.0f))});
}

namespace {

// Paints from wide and faint to narrow and bright; the core line must come last to lie on top of
// its own glow.
void lit_link(const tk::Painter& p, ImVec2 a, ImVec2 b, Color32 c) {
  p.line_segment(a, b, {LINK_WIDE, hud::additive(c, LINK_WIDE_SHADE)});
  p.line_segment(a, b, {LINK_MID, hud::additive(c, LINK_MID_SHADE)});
  p.line_segment(a, b, {LINK_CORE, with_alpha_byte(times(tk::lighten(c, LINK_LIGHTEN), LINK_CORE_SHADE), LINK_CORE_ALPHA)});
}

void link(const tk::Painter& p, ImVec2 a, ImVec2 b, bool lit, Color32 c) {
  if (lit) lit_link(p, a, b, c);
  else p.line_segment(a, b, {LINK_CORE, DIM_LINK});
}

// The half is half the side of the square before blurring, so the visible glow reaches further
// than the size given.
tk::RectShape soft(ImVec2 centre, float half, float rounding, float blur, Color32 fill) {
  tk::RectShape s;
  s.rect = tk::Rect::from_center_size(centre, {2.0f * half, 2.0f * half});
  s.rounding = tk::CornerRadius::same(rounding);
  s.fill = fill;
  s.blur = blur;
  return s;
}

tk::Rect square(ImVec2 centre, float size) { return tk::Rect::from_center_size(centre, {size, size}); }

// Worked out once a frame in paint_tree and passed down, so nodes in the same state pulse
// together.
struct Pulses {
  float e0 = 0.0f;  // the running tier's glow
  float s7 = 0.0f;  // the next tier's outline
  float e1 = 0.0f;  // the next tier's fill
};

// Painted before the areas, so their links and nodes lie over the trunk's ends.
void trunk_and_core(const tk::Painter& p, const TreeGeometry& g, double t) {
  for (const Link& l : trunk_links(g)) lit_link(p, l.from, l.to, theme::ACCENT_BLUE);

  const float w = std::clamp(0.25f + 0.2f * wave(CORE_PULSE_HZ, t), 0.0f, 1.0f);
  // The glow changes every frame, so it is added through the flat-shapes painter, apart from the
  // steady hexagon and caption.
  p.with_flat_shapes().add(
      soft(g.core, CORE_GLOW_HALF, CORE_GLOW_ROUNDING, CORE_GLOW_BLUR, hud::additive(theme::ACCENT_BLUE, w)));
  std::vector<ImVec2> hex = hud::hexagon(g.core.x, g.core.y, CORE_RADIUS);
  // The fill works on the points while they are still needed; the outline after it takes them
  // over.
  p.add(hud::gradient_poly(hex, CORE_TOP, CORE_BOTTOM, false));
  p.add(tk::closed_line(std::move(hex), {CORE_OUTLINE, theme::ACCENT_BLUE}));
  icons::paint_icon(p, square(g.core, CORE_ICON), Icon::Research, theme::TEXT_PRIMARY);
  hud::paint_caps(p, g.core.x, g.core.y + CORE_CAPTION_Y, tk::Align2{tk::Align::Center, tk::Align::Min}, "R&D",
                  CORE_CAPTION, theme::semibold(), theme::TEXT_MUTED);
}

// Handles the input first and then paints by state, using tier_state just as the cards do, so tree
// and cards agree on where a tier stands.
void tier_node(tk::Ui& ui, const tk::Painter& p, const engine::state::GameState& game, uint8_t area, uint8_t j,
               ImVec2 at, Color32 area_colour, const Pulses& pulse, double t, uint8_t& selection) {
  // Area and tier both enter the id, so each node keeps its own click and hover state.
  tk::Response r = ui.interact(square(at, 2.0f * TIER_HIT),
                               ui.id.with(std::tuple<std::string_view, uint8_t, uint8_t>("tier", area, uint8_t(j - 1))),
                               tk::Sense::clicks());
  r.on_hover_cursor_hand();
  // Set before the probe reports, so a click shows as selected in the same frame. Locked and
  // finished tiers can be clicked too, since a click only picks the area.
  if (r.clicked) selection = area;
  tk::probe::widget(ui, tk::probe::Kind::Other, fmt::format("{} tier {}", area_name(area), j), r,
                    {.selected = selection == area});
  // Slides between 0 and 1 within HOVER_SECONDS; the radius and, in some states, the brightness
  // follow it.
  const float h = tk::animate_value(*ui.ctx, r.id.with("hv"), r.hovered ? 1.0f : 0.0f, HOVER_SECONDS);
  const float rho = TIER_RADIUS + TIER_HOVER_GROWTH * h;
  const tk::FontFamily digit_face = theme::bold();
  const std::string digit = fmt::format("{}", j);
  // What changes every frame goes in commands of its own, not in the text's
  // with the rest of the tree: a frame then draws again only around it.
  const tk::Painter moving = p.with_flat_shapes();
  switch (tier_state(game.research, area, j)) {
    case TierState::Researching:
      moving.add(soft(at, RUNNING_GLOW_HALF, RUNNING_GLOW_ROUNDING, RUNNING_GLOW_BLUR,
                      hud::additive(theme::ACCENT_ORANGE, pulse.e0)));
      moving.circle_filled(at, rho, RUNNING_FILL);
      // The ring uses the project's true fraction, without the easing the large ring has.
      ring(moving, at.x, at.y, rho + 1.0f, RUNNING_RING_WIDTH, float(fraction_done(game)), t);
      hud::paint_caps(p, at.x, at.y, tk::Align2::center_center(), digit, DIGIT_SIZE, digit_face, theme::TEXT_PRIMARY);
      return;
    case TierState::Next: {
      // Pulse and hover together could reach 0.5 + 0.4 + 0.3 = 1.2, so the sum is held at 1.
      const float edge = std::clamp(std::min(0.5f + 0.4f * pulse.s7 + 0.3f * h, 1.0f), 0.0f, 1.0f);
      moving.circle_filled(at, rho, hud::tint(theme::ACCENT_ORANGE, pulse.e1));
      moving.circle_stroke(at, rho, {NEXT_OUTLINE, hud::tint(theme::ACCENT_ORANGE, edge)});
      hud::paint_caps(p, at.x, at.y, tk::Align2::center_center(), digit, DIGIT_SIZE, digit_face, theme::ACCENT_ORANGE);
      return;
    }
    // Nothing here pulses, so it goes through the ordinary painter, and a lock takes the digit's
    // place.
    case TierState::Locked:
      p.add(tk::CircleShape{at, rho, LOCKED_FILL, {LOCKED_OUTLINE_WIDTH, LOCKED_OUTLINE}});
      icons::paint_icon(p, square(at, LOCK_ICON_SIZE), Icon::Lock, LOCK_ICON);
      return;
    case TierState::Unlocked:
      p.add(soft(at, DONE_GLOW_HALF, DONE_GLOW_ROUNDING, DONE_GLOW_BLUR,
                 hud::additive(area_colour, std::clamp(0.35f + 0.2f * h, 0.0f, 1.0f))));
      p.add(tk::CircleShape{at, rho, with_alpha_byte(times(area_colour, DONE_FILL_SHADE), DONE_FILL_ALPHA),
                            {NODE_OUTLINE, tk::lighten(area_colour, DONE_OUTLINE_LIGHTEN)}});
      icons::paint_icon(p, square(at, DONE_ICON), Icon::Check, theme::APP_BACKGROUND);
      return;
  }
}

// Paints from back to front: links, then the area node, then the tier nodes, so that the nodes
// cover the ends of the links drawn centre to centre.
void area(tk::Ui& ui, const tk::Painter& p, const engine::state::GameState& game, const TreeGeometry& g, uint8_t i,
          const Pulses& pulse, double t, uint8_t& selection) {
  const ResearchState& r = game.research;
  const uint8_t l = level(r, i);
  // Green once all three tiers are done; the links between the tiers, the node and its finished
  // tiers share this colour.
  const Color32 a = l == TIER_COUNT ? theme::POSITIVE_GREEN : theme::ACCENT_BLUE;
  const ImVec2 n = node_pos(g, i);

  const Link in = incoming_link(g, r, i);
  link(p, in.from, in.to, in.lit, theme::ACCENT_BLUE);
  ImVec2 from = n;
  for (uint8_t j = 1; j <= TIER_COUNT; ++j) {
    const ImVec2 to = tier_pos(g, i, j);
    link(p, from, to, tier_link_lit(l, j), a);
    // Each link starts at the previous node, which makes a chain from the area node through all
    // tiers. With level 1 only the first link is lit.
    from = to;
  }

  tk::Response resp = ui.interact(square(n, 2.0f * NODE_HIT), ui.id.with(std::pair<std::string_view, uint8_t>("area", i)),
                                  tk::Sense::clicks());
  resp.on_hover_cursor_hand();
  // The selection changes while the areas are being painted, so an area painted earlier in this
  // frame still shows the old choice until the next one.
  if (resp.clicked) selection = i;
  const bool selected = selection == i;
  tk::probe::widget(ui, tk::probe::Kind::Other, area_name(i), resp, {.selected = selected});
  const float h = tk::animate_value(*ui.ctx, resp.id.with("hv"), resp.hovered ? 1.0f : 0.0f, HOVER_SECONDS);

  const Color32 base = l >= 1 ? a : theme::TEXT_MUTED;
  // An area without a finished level glows only while selected, and then in orange. Hover and
  // selection together bring the glow to at most 0.65.
  if (l >= 1 || selected) {
    const float glow = std::clamp(0.2f + 0.25f * h + (selected ? 0.2f : 0.0f), 0.0f, 1.0f);
    p.add(soft(n, NODE_GLOW_HALF, NODE_GLOW_ROUNDING, NODE_GLOW_BLUR,
               hud::additive(selected ? theme::ACCENT_ORANGE : base, glow)));
  }
  // The hexagon grows with the hover, while the click square stays fixed, so the growth can't
  // change what is hovered.
  std::vector<ImVec2> hex = hud::hexagon(n.x, n.y, NODE_RADIUS + NODE_HOVER_GROWTH * h);
  p.add(hud::gradient_poly(hex, hud::tint(base, l >= 1 ? 0.45f : 0.12f),
                           hud::tint(times(base, NODE_SHADE), l >= 1 ? 0.55f : 0.25f), false));
  const tk::Stroke outline = selected ? tk::Stroke{NODE_OUTLINE_SELECTED, theme::ACCENT_ORANGE}
                                      : tk::Stroke{NODE_OUTLINE, with_alpha_byte(times(base, NODE_OUTLINE_SHADE),
                                                                                 NODE_OUTLINE_ALPHA)};
  p.add(tk::closed_line(std::move(hex), outline));
  icons::paint_icon(p, square(n, NODE_ICON), area_icon(i), l >= 1 ? theme::TEXT_PRIMARY : theme::TEXT_MUTED);
  // The name stops short of the next column's, so a narrow tree never runs
  // one name into the next.
  const float room = std::max(g.pitch - NAME_ROOM, 1.0f);
  hud::paint_caps(p, caption_x(g, i), n.y + NAME_Y, tk::Align2::left_top(),
                  hud::fit_caps(p, area_name(i), TREE_NAME_SIZE, theme::semibold(), room), TREE_NAME_SIZE, theme::semibold(),
                  selected ? theme::ACCENT_ORANGE : theme::TEXT_PRIMARY);
  hud::paint_caps(p, caption_x(g, i), n.y + LEVEL_Y, tk::Align2::left_top(), fmt::format("Level {} / 3", l),
                  LEVEL_SIZE, theme::semibold(), theme::TEXT_MUTED);

  // Last, so the tier nodes lie over the links. A click here picks the area after its own node has
  // been painted, and that node's highlight follows in the next frame.
  for (uint8_t j = 1; j <= TIER_COUNT; ++j) tier_node(ui, p, game, i, j, tier_pos(g, i, j), a, pulse, t, selection);
}

}  // namespace

// The caller's selection is changed in place. Geometry, time and pulses are settled once before
// the loop and shared by all areas.
void paint_tree(tk::Ui& ui, const engine::state::GameState& game, uint8_t& selection, float width, float height) {
  const tk::Rect rect = ui.allocate_exact_size({width, height}, tk::Sense::hover()).first;
  // Clipped to exactly the tree's rectangle, so the row margins must leave room for hover growth
  // and captions.
  const tk::Painter p = ui.painter.with_clip_rect(ui.painter.clip.intersect(rect));
  const double t = tk::input_time(*ui.ctx);
  const TreeGeometry g = tree_geometry(rect);
  trunk_and_core(p, g, t);
  Pulses pulse;
  pulse.e0 = std::clamp(0.2f + 0.3f * wave(1.0, t), 0.0f, 1.0f);
  pulse.s7 = wave(0.7, t);
  // Derived from the outline's wave, so the next tier's fill and outline brighten together, the
  // fill only between 0.1 and 0.15.
  pulse.e1 = std::clamp(0.1f + 0.05f * pulse.s7, 0.0f, 1.0f);
  for (uint8_t i = 0; i < AREA_COUNT; ++i) area(ui, p, game, g, i, pulse, t, selection);
  // Asked for even when no project runs, because the core and the next tiers pulse all the same.
  tk::request_repaint_after(*ui.ctx, REPAINT_SECONDS);
}

}  // namespace ui::research
