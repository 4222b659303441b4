// The map's own side panel at its right edge: "Route preview" while the
// planner has an origin and a locked target. It lies in a layer of its own
// over the map, so the map never gets the pointer under it, and its
// rectangle goes to the map's overlay list for the frames that follow.
#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "ui/kit/hud.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/map.hpp"
#include "ui/map/overlays.hpp"
#include "ui/map/panels.hpp"
#include "ui/tk/floating.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/scroll.hpp"

namespace ui::map::panels {

namespace {

constexpr float TITLE_BAND = 34.0f;
constexpr float PADDING = 14.0f;
// The panel is the wider on a map at least WIDE_FROM wide.
constexpr float WIDE_FROM = 1150.0f;
constexpr float WIDTH_WIDE = 340.0f, WIDTH_NARROW = 310.0f;
constexpr float MARGIN = 12.0f;  // from the map's right and bottom edges
constexpr float BELOW_TOP = 66.0f;  // from the map's top: under the top band

tk::Id appear_id() { return tk::Id::make("map_side_panel_appear"); }
tk::Id layer_id() { return tk::Id::make("map_side_panel_layer"); }
tk::Id height_id() { return tk::Id::make("map_side_panel_height"); }

// The panel frame with a scroll area for the body and the footer under it.
tk::Response side_panel(tk::Ui& ui, std::string_view title, float scroll_height, float footer_height,
                        const std::function<void(tk::Ui&)>& body, const std::function<void(tk::Ui&)>& footer) {
  hud::HudPanel panel;
  panel.title = title;
  panel.accent = theme::ACCENT_ORANGE;
  panel.min_height = 0.0f;
  panel.padding = PADDING;
  panel.chamfered = false;
  panel.icon = icons::Icon::Routes;
  return panel.show(ui, [&](tk::Ui& inner) {
    const tk::ScrollOptions opts{.horizontal = false, .vertical = true, .auto_shrink_width = false,
                                 .auto_shrink_height = true, .max_height = std::max(scroll_height, 0.0f)};
    tk::scroll_area(inner, tk::Id::from(std::pair<std::string_view, std::string_view>("map_side_scroll", title)), opts,
                    [&](tk::Ui& area) {
                      // Room for the scroll bar.
                      area.allocate_ui_with_layout({std::max(area.available_width() - 6.0f, 1.0f), 0.0f},
                                                   tk::Layout::top_down(tk::Align::Min), body);
                    });
    if (footer_height > 0.0f) {
      inner.add_space(10.0f);
      footer(inner);
    }
  });
}

}  // namespace

float side_panel_width(float map_width) { return map_width >= WIDE_FROM ? WIDTH_WIDE : WIDTH_NARROW; }

float side_panel_inset(float map_width) { return side_panel_width(map_width) + MARGIN; }

float side_scroll_height(float panel_height) {
  return panel_height - TITLE_BAND - 2.0f * PADDING - (SIDE_FOOTER_HEIGHT + 10.0f);
}

tk::Rect side_panel_rect(const tk::Rect& m) {
  const float right = m.max.x - MARGIN;
  return tk::Rect::from_xyxy(right - side_panel_width(m.width()), m.min.y + BELOW_TOP, right, m.max.y - MARGIN);
}

namespace {

// Clear of the controls column at the map's left edge (12 + 48, and a gap).
constexpr float CONTROLS_CLEAR = 68.0f;
// Title band, padding and footer: the least a panel can be.
constexpr float SIDE_MIN_HEIGHT = TITLE_BAND + 2.0f * PADDING + SIDE_FOOTER_HEIGHT + 10.0f;

float side_bottom(const tk::Rect& m, const std::optional<tk::Rect>& dock, float left, float right) {
  float bottom = m.max.y - MARGIN;
  // A floating dock over the bottom of the map.
  if (dock && dock->max.x > left && dock->min.x < right) bottom = std::min(bottom, dock->min.y - 8.0f);
  return bottom;
}

}  // namespace

bool side_panel_covers_band(const tk::Rect& m, const std::optional<tk::Rect>& dock) {
  const tk::Rect r = side_panel_rect(m);
  const float left = std::max(r.min.x, m.min.x + CONTROLS_CLEAR);
  return side_bottom(m, dock, left, r.max.x) - r.min.y < SIDE_MIN_BELOW_BAND;
}

SidePlace side_panel_place(const tk::Rect& m, const std::optional<tk::Rect>& dock, float banner_bottom) {
  const tk::Rect r = side_panel_rect(m);
  const float right = r.max.x;
  const float left = std::min(right, std::max(r.min.x, m.min.x + CONTROLS_CLEAR));
  SidePlace out;
  float bottom = side_bottom(m, dock, left, right);
  float top = std::max(r.min.y, banner_bottom + 10.0f);
  if (bottom - r.min.y < SIDE_MIN_BELOW_BAND) {
    out.covers_band = true;
    top = m.min.y + 12.0f;
  }
  // Too short even so: the footer keeps its room, the dock notwithstanding.
  if (bottom - top < SIDE_MIN_HEIGHT) bottom = std::max(bottom, m.max.y - 12.0f);
  out.rect = tk::Rect::from_xyxy(left, top, right, std::max(bottom, top));
  return out;
}

tk::Rect side_panel_clear_of(const tk::Rect& rest, std::span<const tk::Rect> covers, float gap) {
  tk::Rect r = rest;
  // Moving down may bring it onto a lower cover: settle over a few passes.
  for (std::size_t pass = 0; pass <= covers.size(); ++pass) {
    bool moved = false;
    for (const tk::Rect& c : covers) {
      if (!c.intersects(r)) continue;
      r.min.y = c.max.y + gap;
      moved = true;
    }
    if (!moved) break;
  }
  return r.height() >= SIDE_MIN_HEIGHT ? r : rest;
}

void map_side_panel(tk::Ui& ui, const engine::state::GameState& game, const MapUi& map, bool planner_active,
                    std::vector<Action>& actions, std::vector<tk::Rect>& overlays) {
  tk::Context& ctx = *ui.ctx;
  const bool shown = planner_active && map.planner_origin && map.planner_target;
  // Runs every frame, so a panel shown again soon starts part-way in.
  const float a = tk::animate_bool(ctx, appear_id(), shown, SIDE_APPEAR_SECONDS);
  if (!shown) return;
  const float k = 1.0f - std::clamp(a, 0.0f, 1.0f);
  const float e = 1.0f - k * k * k;

  // The banner is drawn before the panel in the same frame; it may have
  // wrapped onto more rows on a narrow map.
  const std::optional<tk::Rect> banner = planner_banner_rect(ctx);
  const float banner_bottom = banner ? std::min(banner->max.y, map.map_rect.max.y) : map.map_rect.min.y + 56.0f;
  const tk::Rect rest =
      side_panel_clear_of(side_panel_place(map.map_rect, map.floating_dock, banner_bottom).rect, map.shell_covers, 10.0f);
  const float width = rest.width();
  const tk::Rect slid = rest.translate({(width + 22.0f) * (1.0f - e), 0.0f});
  const tk::Rect clip = rest.expand2({52.0f, 40.0f}).intersect(ui.painter.clip);
  // The layer takes the pointer only over the panel as tall as it was last
  // frame, so the map below a short panel still answers.
  const float last_h = tk::temp_get<float>(ctx, height_id()).value_or(rest.height());
  const tk::Rect layer_rect = tk::Rect::from_min_size(slid.min, {width, std::clamp(last_h, 1.0f, rest.height())});
  const uint64_t origin = *map.planner_origin, target = *map.planner_target;

  const tk::Rect panel_rect = tk::floating::layer(
      ctx, {.id = layer_id(), .rect = layer_rect, .opacity = a < 1.0f ? e : 1.0f, .paint_margin = 52.0f},
      [&](tk::Ui& layer) {
        layer.painter = layer.painter.with_clip_rect(clip);
        tk::Ui child = layer.child(slid, tk::Layout::top_down(tk::Align::Min));
        const tk::Response r = side_panel(
            child, "Route preview", side_scroll_height(rest.height()), SIDE_FOOTER_HEIGHT,
            [&](tk::Ui& body) { route_preview(body, game, origin, target); },
            [&](tk::Ui& footer) { route_preview_footer(footer, origin, target, actions); });
        return r.rect;
      });
  tk::temp_insert(ctx, height_id(), panel_rect.height());
  overlays.push_back(panel_rect);
}

}  // namespace ui::map::panels
