// The weekly timeline: one lane per aircraft across Monday to Sunday, its
// rotations as coloured blocks, its maintenance as a hatched bar, the NOW
// marker over the lanes and the route legend under them. It only reads the
// game; the scroll offset and the tooltip are the toolkit's.
#include "ui/screens/ops_timeline.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>
#include <unordered_map>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/research.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_tooltip.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/ops_common.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/tessellation.hpp"
#include "ui/tk/ui.hpp"

namespace ui::ops {

namespace timeline_view {

namespace {

constexpr uint64_t DAY = engine::time::MINUTES_PER_DAY;
using data::airports::iata_of;

}  // namespace

float week_width(float content_width) { return std::max(content_width - LABEL_WIDTH - 6.0f, MIN_WEEK_WIDTH); }

WeekClock week_clock(uint64_t game_minute) {
  WeekClock c;
  const uint64_t day = game_minute / DAY;
  c.weekday = engine::time::weekday_of_day(day);
  c.minute_of_day = uint32_t(game_minute % DAY);
  // Signed: in the game's first three days this Monday lies before minute 0.
  c.week_start = (int64_t(day) - int64_t(c.weekday)) * int64_t(DAY);
  c.now_fraction = double(uint64_t(c.weekday) * DAY + c.minute_of_day) / double(WEEK_MINUTES);
  return c;
}

float lanes_budget(float available_height) {
  // A NaN budget would make every row NaN high; treat it as no room.
  if (!(available_height >= 120.0f)) return 120.0f;
  return available_height;
}

float row_height(float budget, std::size_t aircraft_count) {
  if (aircraft_count == 0) return MAX_ROW;
  return std::clamp((budget - 70.0f) / float(aircraft_count), MIN_ROW, MAX_ROW);
}

float now_line_bottom(float y0, float budget, std::size_t aircraft_count, float row) {
  return std::min(y0 + 6.0f + float(aircraft_count) * row, y0 + budget - 40.0f);
}

float now_glow_strength(double time) {
  const double pulse = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 0.8 * time);
  return float(std::clamp(0.25 + 0.2 * pulse, 0.0, 1.0));
}

float week_x(float week_left, float week_width, double week_minute) {
  return week_left + float(week_minute * double(week_width) / double(WEEK_MINUTES));
}

Span block_span(float week_left, float week_width, uint32_t start, uint32_t end) {
  const float xs = week_x(week_left, week_width, start);
  return {xs, std::max(week_x(week_left, week_width, end), xs + 2.0f)};
}

std::optional<Span> maintenance_span(float week_left, float week_width, int64_t week_start, uint64_t job_start,
                                     uint64_t job_end) {
  // Job minutes are unsigned and may be past any int64 only in a broken
  // save; hold them to the week's reach before going signed.
  const int64_t week_end = week_start + int64_t(WEEK_MINUTES);
  const int64_t js = job_start > uint64_t(week_end) ? week_end : int64_t(job_start);
  const int64_t je = job_end > uint64_t(week_end) ? week_end : int64_t(job_end);
  const int64_t a = std::max(js, week_start);
  const int64_t b = std::min(je, week_end);
  if (b <= a) return std::nullopt;
  const float xs = week_x(week_left, week_width, double(a - week_start));
  return Span{xs, std::max(week_x(week_left, week_width, double(b - week_start)), xs + 3.0f)};
}

void note_route(std::vector<LegendEntry>& legend, const GameState& game, uint32_t route_id) {
  for (const LegendEntry& e : legend)
    if (e.route_id == route_id) return;
  const engine::state::Route* r = game.route_by_id(route_id);
  if (r == nullptr) return;  // a closed route draws but is not listed
  legend.push_back({route_id, engine::route_label_tight(r->origin, r->dest)});
}

std::vector<LegendEntry> legend(const GameState& game) {
  std::vector<LegendEntry> out;
  for (const engine::state::Aircraft& a : game.aircraft)
    for (const WeekBlock& b : game.week_blocks(a.id)) note_route(out, game, b.route_id);
  return out;
}

uint64_t week_inputs(const GameState& game) {
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  tk::Id h = tk::Id::make("week_lanes")
                 .with(uint64_t(week_clock(game.minute).week_start))
                 .with(uint64_t(engine::research::level_of(game.research, engine::state::ResearchArea::Operations)));
  for (const engine::state::Aircraft& a : game.aircraft) h = h.with(a.id).with(std::string_view(a.type_id)).with(a.base);
  for (const engine::state::Route& r : game.routes) h = h.with(r.id).with(r.origin).with(r.dest).with(bits(r.distance_km));
  for (const engine::state::ScheduleEntry& e : game.schedules) {
    uint64_t days = 0;
    for (std::size_t d = 0; d < e.days.size(); ++d) days |= uint64_t(e.days[d]) << d;
    h = h.with(e.id).with(e.aircraft_id).with(e.route_id).with(e.dep_minute).with(days).with(e.extra_ground_min);
    h = e.once_at ? h.with(uint64_t(1)).with(*e.once_at) : h.with(uint64_t(0));
  }
  for (const engine::state::AirportHolding& x : game.holdings) h = h.with(x.airport).with(uint64_t(x.terminal));
  return h.value;
}

uint64_t next_one_off_change(const GameState& game, uint64_t minute) {
  // week_blocks shows a one-off while once_at < minute + week and
  // minute < once_at + its length.
  uint64_t next = UINT64_MAX;
  for (const engine::state::ScheduleEntry& e : game.schedules) {
    if (!e.once_at) continue;
    const auto offsets = game.rotation_offsets(e.aircraft_id, e.route_id, e.extra_ground_min);
    if (!offsets) continue;
    const uint64_t enters = *e.once_at >= WEEK_MINUTES ? *e.once_at - WEEK_MINUTES + 1 : 0;
    const uint64_t leaves = *e.once_at + offsets->second;
    if (minute < enters) next = std::min(next, enters);
    else if (minute < leaves) next = std::min(next, leaves);
  }
  return next;
}

bool refresh_week_lanes(WeekLanes& lanes, const GameState& game) {
  const uint64_t inputs = week_inputs(game);
  if (lanes.built && lanes.inputs == inputs && game.minute >= lanes.built_at && game.minute < lanes.valid_until)
    return false;
  lanes.inputs = inputs;
  lanes.built_at = game.minute;
  lanes.valid_until = next_one_off_change(game, game.minute);
  lanes.aircraft.clear();
  lanes.blocks.clear();
  lanes.legend.clear();
  for (const engine::state::Aircraft& a : game.aircraft) {
    lanes.aircraft.push_back(a.id);
    lanes.blocks.push_back(game.week_blocks(a.id));
    for (const WeekBlock& b : lanes.blocks.back()) note_route(lanes.legend, game, b.route_id);
  }
  lanes.built = true;
  ++lanes.builds;
  return true;
}

uint64_t lane_key(const WeekLanes& lanes, uint32_t aircraft_id, float week_offset, float week_width, float row_width,
                  float row_height, float opacity) {
  auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v)); };
  return tk::Id::make("week_lane")
      .with(lanes.inputs)
      .with(lanes.built_at)
      .with(uint64_t(lanes.builds))
      .with(uint64_t(aircraft_id))
      .with(bits(week_offset))
      .with(bits(week_width))
      .with(bits(row_width))
      .with(bits(row_height))
      .with(bits(opacity))
      .value;
}

std::optional<std::size_t> hit_block(const std::vector<HoverBox>& boxes, ImVec2 pointer) {
  for (const HoverBox& b : boxes) {
    const tk::Rect r = tk::Rect::from_xyxy(b.rect.min.x - 1.0f, b.rect.min.y - 4.0f, b.rect.max.x + 1.0f,
                                           b.rect.max.y + 4.0f);
    if (pointer.x >= r.min.x && pointer.x <= r.max.x && pointer.y >= r.min.y && pointer.y <= r.max.y) return b.block;
  }
  return std::nullopt;
}

BlockTip block_tip(const GameState& game, const WeekBlock& block) {
  BlockTip t;
  const engine::state::Route* r = game.route_by_id(block.route_id);
  t.title = r ? engine::route_label(r->origin, r->dest) : std::string("?");
  t.kind = block.kind == 0 ? "Outbound flight" : block.kind == 1 ? "Return flight" : "Turnaround";
  const uint32_t length = block.end > block.start ? block.end - block.start : 0;
  t.when = fmt::format("{} until {} ({})", week_min_to_text(block.start), week_min_to_text(block.end),
                       engine::fmt_duration(length));
  return t;
}

tk::Color32 block_top_colour(tk::Color32 route, uint8_t kind) {
  return tk::lighten(route, kind == 1 ? 0.3f : 0.1f);
}

tk::Color32 block_bottom_colour(tk::Color32 route) {
  return tk::Color32::from_rgb(tk::channel(route.r * 0.55), tk::channel(route.g * 0.55), tk::channel(route.b * 0.55));
}

}  // namespace timeline_view

namespace {

using namespace timeline_view;
using engine::state::Aircraft;
using tk::Color32;
using tk::Rect;

constexpr Color32 TODAY_INK = theme::ORANGE_PALE;

struct Week {
  float left = 0.0f;   // x of Monday 00:00
  float width = 0.0f;
  float day() const { return width / 7.0f; }
};

void header_band(const tk::Painter& p, const Rect& band, const Week& week, uint32_t today) {
  const float dw = week.day();
  for (uint32_t d = 0; d < 7; ++d) {
    const float c = week.left + float(d) * dw;
    const bool is_today = d == today;
    p.rect_filled(Rect::from_xyxy(c + 1.0f, band.min.y, c + dw - 1.0f, band.min.y + 18.0f),
                  tk::CornerRadius::same(3.0f),
                  is_today ? tk::scale(theme::ACCENT_ORANGE, 0.28f) : tk::scale(theme::ACCENT_BLUE, 0.12f));
    hud::paint_caps(p, c + dw / 2.0f, band.min.y + 9.0f, tk::Align2::center_center(), engine::time::weekday_name(d), 11.5f,
                    theme::bold(), is_today ? TODAY_INK : theme::TEXT_MUTED);
    for (const int h : {6, 12, 18})
      p.text({c + dw * float(h) / 24.0f, band.max.y - 6.0f}, tk::Align2::center_center(), fmt::format("{:02}", h),
             {theme::TYPE_TAG, theme::semibold()}, tk::scale(theme::TEXT_MUTED, 0.7f));
  }
}

// A lane's ground and blocks as triangles made once, at the lane row's own
// origin, and drawn moved to wherever the row is (see LaneGeometry).
struct KeptShape {
  tk::Tessellation shape;
  std::optional<Rect> clip;  // in the row's own coordinates: a hatch's block
};

struct Keeper {
  const tk::Painter& p;
  std::vector<KeptShape>& out;
  void add(const tk::Shape& shape, std::optional<Rect> clip = std::nullopt) {
    out.push_back({tk::tessellate_for(p, shape), clip});
  }
  void line(ImVec2 a, ImVec2 b, tk::Stroke stroke, std::optional<Rect> clip = std::nullopt) {
    add(tk::PathShape{{a, b}, false, tk::TRANSPARENT, stroke}, clip);
  }
  void rect(const Rect& r, tk::CornerRadius rounding, Color32 fill) { add(tk::RectShape{r, rounding, fill, {}, 0.0f}); }
  // Parallel lines rising at 45° over the rectangle, kept to it.
  void hatch(const Rect& r, Color32 colour, float spacing) {
    const float h = r.height();
    for (float x = r.min.x - h; x < r.max.x; x += spacing) line({x, r.max.y}, {x + h, r.min.y}, {1.2f, colour}, r);
  }
};

void lane_ground(Keeper& k, const Rect& lane, const Week& week) {
  const std::vector<ImVec2> outline = hud::chamfer(lane, 6.0f);
  k.add(tk::convex_polygon(outline, tk::scale(theme::APP_BACKGROUND, 0.75f), tk::NO_STROKE));
  const float dw = week.day();
  for (uint32_t d = 0; d < 7; ++d) {
    const float x = week.left + float(d) * dw;
    if (d % 2 == 1) k.rect(Rect::from_xyxy(x, lane.min.y, x + dw, lane.max.y), {}, tk::scale(theme::ACCENT_BLUE, 0.05f));
    k.line({x, lane.min.y}, {x, lane.max.y}, {1.0f, tk::scale(theme::PANEL_BORDER, 0.8f)});
    for (const float h : {6.0f, 12.0f, 18.0f}) {
      const float tx = x + dw * h / 24.0f;
      k.line({tx, lane.max.y - 4.0f}, {tx, lane.max.y}, {1.0f, tk::scale(theme::TEXT_MUTED, 0.4f)});
    }
  }
  k.add(tk::closed_line(outline, {1.0f, tk::scale(theme::PANEL_BORDER, 0.9f)}));
}

void paint_block(Keeper& k, const Rect& r, const WeekBlock& b) {
  const Color32 c = route_colour(b.route_id);
  if (b.kind != 0 && b.kind != 1) {
    k.rect(r, tk::CornerRadius::same(2.0f), tk::scale(c, 0.12f));
    k.hatch(r, tk::scale(c, 0.3f), 6.0f);
    return;
  }
  k.add(hud::glow(r, c, 0.12f, 8.0f));
  const std::vector<ImVec2> shape = hud::chamfer(r, 4.0f);
  k.add(hud::gradient_poly(shape, block_top_colour(c, b.kind), block_bottom_colour(c), false));
  k.add(tk::closed_line(shape, {1.0f, tk::lighten(c, 0.45f)}));
}

// A lane's row, in its own coordinates: the lane itself, and a block's rectangle.
Rect lane_rect(const Week& week, float row) { return Rect::from_xyxy(week.left, 3.0f, week.left + week.width, row - 3.0f); }
Rect block_rect(const Week& week, const Rect& lane, const WeekBlock& b) {
  const Span s = block_span(week.left, week.width, b.start, b.end);
  return Rect::from_xyxy(s.left, lane.min.y + 5.0f, s.right, lane.max.y - 5.0f);
}

// One lane's ground and blocks, kept between frames while the key holds.
struct LaneGeometry {
  uint64_t key = 0;
  std::vector<KeptShape> ground;
  std::vector<KeptShape> blocks;
};
struct LaneStore {
  std::unordered_map<uint32_t, LaneGeometry> by_aircraft;
  uint32_t builds = 0;
};

void draw_kept(const tk::Painter& p, const std::vector<KeptShape>& shapes, ImVec2 origin) {
  for (const KeptShape& k : shapes) {
    if (k.clip) tk::add_tessellation_moved(p.with_clip_rect(k.clip->translate(origin)), k.shape, origin);
    else tk::add_tessellation_moved(p, k.shape, origin);
  }
}

void paint_maintenance(const tk::Painter& p, const Rect& r) {
  p.rect_filled(r, tk::CornerRadius::same(2.0f), tk::scale(theme::GOLD, 0.14f));
  ops_common::hatch(p, r, tk::scale(theme::GOLD, 0.75f), 5.0f);
  p.rect_stroke(r, tk::CornerRadius::same(2.0f), {1.0f, theme::GOLD});
}

void block_tooltip(tk::Context& ctx, const GameState& game, const WeekBlock& b) {
  const BlockTip t = block_tip(game, b);
  const Color32 k = route_colour(b.route_id);
  hud::Tooltip tip{.caption = t.title,
                   .rows = {{t.kind, theme::TEXT_MUTED, true, theme::TYPE_CAPTION}, {t.when, theme::TEXT_PRIMARY}},
                   .accent = k,
                   .caption_color = k,
                   .caption_size = theme::TYPE_BODY};
  hud::show_tooltip(ctx, tip);
}

// One aircraft's row: labels, lane, blocks, maintenance and the tooltip.
void lane_row(tk::Ui& ui, const GameState& game, const Aircraft& a, const std::vector<WeekBlock>& blocks,
              const Week& week, const WeekClock& clock, float width, float row, LaneGeometry& kept, uint64_t key,
              LaneStore& store) {
  const auto [r, resp] = ui.allocate_exact_size({width, row}, tk::Sense::hover());
  const tk::Painter& p = ui.painter;
  const ImVec2 origin = r.min;
  // The week in the row's own coordinates.
  const Week local{week.left - origin.x, week.width};
  const Rect lane_here = lane_rect(local, row);
  if (kept.key != key || kept.ground.empty()) {
    kept.ground.clear();
    kept.blocks.clear();
    Keeper ground{p, kept.ground};
    lane_ground(ground, lane_here, local);
    Keeper shapes{p, kept.blocks};
    for (const WeekBlock& b : blocks) paint_block(shapes, block_rect(local, lane_here, b), b);
    // Nothing is made for an invisible painter: make them when it draws.
    kept.key = p.list != nullptr ? key : 0;
    ++store.builds;
  }
  draw_kept(p, kept.ground, origin);

  // A registration from an old save may be long: it is cut at the lane
  // rather than written over the blocks.
  const tk::Painter label = p.with_clip_rect(Rect::from_xyxy(r.min.x, r.min.y, week.left - 4.0f, r.max.y));
  const float cy = r.center().y;
  label.text({r.min.x + 6.0f, cy - 8.0f}, tk::Align2::left_center(), a.registration, {theme::TYPE_BODY, theme::bold()},
             theme::TEXT_PRIMARY);
  label.text({r.min.x + 6.0f, cy + 8.0f}, tk::Align2::left_center(), data::aircraft::aircraft_type(a.type_id).name,
             {11.5f, theme::semibold()}, theme::TEXT_MUTED);

  draw_kept(p, kept.blocks, origin);

  const Rect lane = lane_here.translate(origin);
  if (a.maintenance) {
    if (const auto s = maintenance_span(week.left, week.width, clock.week_start, a.maintenance->start,
                                        a.maintenance->end))
      paint_maintenance(p, Rect::from_xyxy(s->left, lane.min.y + 2.0f, s->right, lane.max.y - 2.0f));
  }

  if (resp.hovered && !tk::any_popup_open(*ui.ctx)) {
    if (const std::optional<ImVec2> at = tk::pointer_pos(*ui.ctx)) {
      std::vector<HoverBox> hover;
      hover.reserve(blocks.size());
      for (std::size_t i = 0; i < blocks.size(); ++i) hover.push_back({block_rect(week, lane, blocks[i]), i});
      if (const auto hit = hit_block(hover, *at)) block_tooltip(*ui.ctx, game, blocks[*hit]);
    }
  }
}

void now_line(const tk::Painter& p, float x, float y0, float y1, double time) {
  p.add(hud::glow(Rect::from_xyxy(x - 1.0f, y0, x + 1.0f, y1), theme::ACCENT_ORANGE, now_glow_strength(time), 12.0f));
  p.line_segment({x, y0}, {x, y1}, {2.0f, theme::ACCENT_ORANGE});
}

void now_tag(const tk::Painter& p, float x, float y0) {
  const Rect tag = Rect::from_xyxy(x - 22.0f, y0 - 9.0f, x + 22.0f, y0 + 7.0f);
  p.rect_filled(tag, tk::CornerRadius::same(3.0f), theme::ACCENT_ORANGE);
  p.text(tag.center(), tk::Align2::center_center(), "NOW", {theme::TYPE_CAPTION_SMALL, theme::bold()}, tk::BLACK);
}

// The legend's captions laid out once per legend and font atlas: a big
// airline's legend has a caption per route.
struct LegendCaptions {
  uint32_t builds = 0;
  uint64_t fonts = 0;
  bool made = false;
  std::vector<std::shared_ptr<const tk::Galley>> galleys;  // the routes', then "Maintenance"
};

constexpr float LEGEND_CAPTION = theme::TYPE_CAPTION;
constexpr int LEGEND_LINES = 2;  // the most the legend takes under the lanes

const LegendCaptions& legend_captions(const tk::Ui& ui, const WeekLanes& lanes) {
  LegendCaptions& kept = tk::temp_get_or_insert_with<LegendCaptions>(
      *ui.ctx, tk::Id::make("ops_timeline_legend"), [] { return LegendCaptions{}; });
  if (kept.made && kept.builds == lanes.builds && kept.fonts == ui.ctx->atlas_version) return kept;
  kept.galleys.clear();
  auto add = [&](std::string_view label) {
    kept.galleys.push_back(hud::caps_galley(ui.painter, label, LEGEND_CAPTION, theme::TEXT_MUTED, theme::semibold()));
  };
  for (const LegendEntry& e : lanes.legend) add(e.label);
  add("Maintenance");
  kept.builds = lanes.builds;
  kept.fonts = ui.ctx->atlas_version;
  kept.made = true;
  return kept;
}

constexpr float SWATCH = 14.0f, LEGEND_GAP = 14.0f, LEGEND_LINE = 16.0f, LEGEND_LINE_GAP = 4.0f;

// Where the legend's entries go. A big airline's legend would push the
// lanes out of the panel: it keeps to LEGEND_LINES, "Maintenance" always in
// it, and the routes past what fits are counted by "+N more" (their names in
// its hover text). "Maintenance" goes in as the one entry the fold keeps.
struct LegendLayout {
  struct Item {
    std::size_t index = 0;  // a route's, the route count for "Maintenance", one more for "+N more"
    float width = 0.0f;
  };
  std::vector<Item> items;
  std::size_t hidden = 0;
  std::string folded;  // the hover text of "+N more"
  int lines = 0;
};

std::string more_text(std::size_t n) { return fmt::format("+{} more", n); }

// A caption's size as the kit measures and paints it: less its last letter's spacing.
ImVec2 legend_text_size(const tk::Galley& g) {
  return {std::max(g.size().x - hud::CAPS_SPACING * LEGEND_CAPTION, 0.0f), g.size().y};
}

LegendLayout legend_layout(const tk::Ui& ui, const WeekLanes& lanes, const LegendCaptions& captions) {
  const std::vector<LegendEntry>& legend = lanes.legend;
  const std::size_t routes = legend.size();
  std::vector<float> widths;
  widths.reserve(routes + 1);
  for (const auto& g : captions.galleys) widths.push_back(SWATCH + LEGEND_GAP + legend_text_size(*g).x);
  const float avail = ui.available_width();
  const auto more_width = [&](std::size_t n) {
    return hud::caps_width(ui.painter, more_text(n), LEGEND_CAPTION, theme::semibold());
  };
  const PillFold fold = fold_pills({}, widths, LEGEND_GAP, more_width, avail, LEGEND_LINES, routes);
  LegendLayout out;
  out.hidden = fold.hidden;
  for (const std::size_t i : fold.shown) out.items.push_back({i, widths[i]});
  if (fold.hidden > 0) out.items.push_back({routes + 1, more_width(fold.hidden)});
  std::vector<FlowItem> flow;
  for (const LegendLayout::Item& it : out.items) flow.push_back({it.width, LEGEND_GAP});
  const std::vector<int> lines = flow_lines(flow, avail);
  out.lines = lines.empty() ? 0 : lines.back() + 1;
  if (fold.hidden > 0) {
    std::vector<bool> shown(routes + 1, false);
    for (const std::size_t i : fold.shown) shown[i] = true;
    for (std::size_t i = 0; i < routes; ++i)
      if (!shown[i]) out.folded += fmt::format("{}{}", out.folded.empty() ? "" : ", ", legend[i].label);
  }
  return out;
}

void legend_row(tk::Ui& ui, const WeekLanes& lanes, const LegendCaptions& captions, const LegendLayout& layout) {
  const std::vector<LegendEntry>& legend = lanes.legend;
  const std::size_t routes = legend.size();
  std::vector<FlowItem> flow;
  for (const LegendLayout::Item& it : layout.items) flow.push_back({it.width, LEGEND_GAP});
  flow_rows(ui, flow, ui.available_width(), LEGEND_LINE_GAP, [&](tk::Ui& row, std::size_t k) {
    const LegendLayout::Item& it = layout.items[k];
    if (it.index > routes) {
      tk::Response r = row.allocate_exact_size({it.width, LEGEND_LINE}, tk::Sense::hover()).second;
      hud::paint_caps(row.painter, r.rect.min.x, r.rect.center().y, tk::Align2::left_center(),
                      more_text(layout.hidden), LEGEND_CAPTION, theme::semibold(), theme::TEXT_PRIMARY);
      r.on_hover_text(layout.folded);
      return;
    }
    const Rect r = row.allocate_exact_size({it.width, LEGEND_LINE}, tk::Sense::hover()).first;
    const Rect sq = Rect::from_min_size({r.min.x, r.center().y - SWATCH / 2.0f}, {SWATCH, SWATCH});
    if (it.index < routes) {
      row.painter.rect_filled(sq, tk::CornerRadius::same(3.0f), route_colour(legend[it.index].route_id));
    } else {
      ops_common::hatch(row.painter, sq, tk::scale(theme::GOLD, 0.8f), 4.0f);
      row.painter.rect_stroke(sq, tk::CornerRadius::same(2.0f), {1.0f, theme::GOLD});
    }
    const std::shared_ptr<const tk::Galley>& g = captions.galleys[it.index];
    const Rect t = tk::Align2::left_center().anchor_size({sq.max.x + LEGEND_GAP, r.center().y}, legend_text_size(*g));
    row.painter.galley(t.min, g, theme::TEXT_MUTED);
  });
}

}  // namespace

void timeline(tk::Ui& ui, const GameState& game) {
  if (game.aircraft.empty()) {
    ui.add_space(30.0f);
    ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
      col.label(hud::caps("No aircraft yet", theme::TYPE_BODY_SMALL).with_color(theme::TEXT_MUTED));
    });
    return;
  }

  const float width = ui.available_width();
  const Week week{ui.available_rect_before_wrap().min.x + LABEL_WIDTH, week_width(width)};
  const WeekClock clock = week_clock(game.minute);
  const std::size_t count = game.aircraft.size();

  const Rect band = ui.allocate_exact_size({width, HEADER_HEIGHT}, tk::Sense::hover()).first;
  header_band(ui.painter, band, week, clock.weekday);

  WeekLanes& lanes = tk::temp_get_or_insert_with<WeekLanes>(*ui.ctx, tk::Id::make("ops_timeline_week"),
                                                            [] { return WeekLanes{}; });
  refresh_week_lanes(lanes, game);
  const LegendCaptions& captions = legend_captions(ui, lanes);
  const LegendLayout legend = legend_layout(ui, lanes, captions);
  // The lanes leave room for one line of legend; a second comes off them.
  const float more_legend = float(std::max(legend.lines - 1, 0)) * (LEGEND_LINE + LEGEND_LINE_GAP);
  const float budget = lanes_budget(ui.available_size().y - more_legend);
  const float row = row_height(budget, count);
  const float y0 = band.max.y - 2.0f;
  const float y1 = now_line_bottom(y0, budget, count, row);
  const float x = week_x(week.left, week.width, clock.now_fraction * WEEK_MINUTES);
  const double time = tk::input_time(*ui.ctx);
  const float lanes_top = ui.available_rect_before_wrap().min.y;
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                               .max_height = budget - 40.0f};
  LaneStore& store = tk::temp_get_or_insert_with<LaneStore>(*ui.ctx, tk::Id::make("ops_timeline_lane_shapes"),
                                                           [] { return LaneStore{}; });
  // Aircraft sold or from another game leave their lanes behind.
  if (store.by_aircraft.size() > 2 * count + 16) store.by_aircraft.clear();
  tk::scroll_area(ui, tk::Id::make("ops_timeline_lanes"), opts, [&](tk::Ui& area) {
    area.spacing.item_spacing.y = 0.0f;
    // Only the rows in view are laid out; the others only take their height.
    for (std::size_t i = 0; i < count; ++i) {
      const Rect next = Rect::from_min_size(area.available_rect_before_wrap().min, {width, row});
      if (!area.is_rect_visible(next)) {
        area.allocate_rect_space(next);
        continue;
      }
      const Aircraft& a = game.aircraft[i];
      const uint64_t key = lane_key(lanes, a.id, week.left - next.min.x, week.width, width, row, area.painter.opacity);
      lane_row(area, game, a, lanes.blocks[i], week, clock, width, row, store.by_aircraft[a.id], key, store);
    }
    // The scroll area is a window of its own, drawn over the panel: the part
    // of the marker over the lanes goes on the area's painter, at fixed
    // screen points, so it lies on top and stays put while the lanes scroll.
    now_line(area.painter, x, y0, y1, time);
  });
  // The rest (the line's top and the tag over the day names) on the panel,
  // above the lanes.
  const Rect everything = Rect::everything();
  const tk::Painter above =
      ui.painter.with_clip_rect(Rect::from_xyxy(everything.min.x, everything.min.y, everything.max.x, lanes_top));
  now_line(above, x, y0, y1, time);
  now_tag(above, x, y0);
  tk::request_repaint_after(*ui.ctx, 0.05);

  ui.add_space(4.0f);
  legend_row(ui, lanes, captions, legend);
}

}  // namespace ui::ops
