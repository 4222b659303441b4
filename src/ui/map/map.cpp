#include "ui/map/map.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/airports.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/map/hover_cards.hpp"
#include "ui/map/overlays.hpp"
#include "ui/map/paint.hpp"
#include "ui/map/panels.hpp"
#include "ui/map/planner.hpp"
#include "ui/map/scene.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/ui.hpp"

namespace ui {

void MapUi::enter_planner(std::span<const uint64_t> bases, std::optional<uint64_t> origin,
                          std::optional<uint64_t> target) {
  planner_on = true;
  planner_origin.reset();
  if (origin && std::find(bases.begin(), bases.end(), *origin) != bases.end()) planner_origin = origin;
  else if (bases.size() == 1) planner_origin = bases.front();
  planner_target.reset();
  if (target && planner_origin && *target != *planner_origin) planner_target = target;
  planner_notice.reset();
}

void MapUi::forget_game() {
  // Queued actions and the planner name airports of the old game's network;
  // the camera fits the next game's network on its first frame.
  actions.clear();
  planner_on = false;
  planner_origin.reset();
  planner_target.reset();
  planner_notice.reset();
  selected.reset();
  from_base.reset();
  fly_to.reset();
  overlay_blocks.clear();
  view_set = false;
  world_request = false;
  tracks.clear();
  track_lengths.clear();
}

}  // namespace ui

namespace ui::map {

namespace {

using data::airports::AIRPORTS;

// Latitude band the centre may show: ±82° widened by 0.012 on each side.
constexpr double BAND_TOP = 0.06459912966133148;
constexpr double BAND_BOTTOM = 0.9354008703386689;
constexpr double BAND_HEIGHT = 0.8708017406773374;

// The most the first frame zooms in on the bases and a selected airport, and
// on the whole network.
constexpr float SELECTED_MAX_ZOOM = 4.0f;
constexpr float NETWORK_MAX_ZOOM = 3.0f;
// A network in the south is framed higher by this share of the view's height.
constexpr double NETWORK_LIFT = 0.12;

// Camera flights ease out exponentially at this rate (per second), with
// steps of at most 0.1 s, and land once this close (world units, log zoom).
constexpr double FLY_RATE = 5.5;
constexpr double FLY_LONGEST_STEP = 0.1;
constexpr double FLY_LANDED = 1e-5;
constexpr double FLY_LANDED_ZOOM = 0.001;
// A zoom factor this near 1 leaves the camera alone.
constexpr float ZOOM_STILL = 0.0001f;

void first_frame_camera(MapUi& map, const engine::state::GameState& game, const SceneFacts& facts,
                        const tk::Rect& view) {
  std::optional<Camera> cam;
  if (map.world_request) {
    cam = WORLD_VIEW;
  } else if (map.planner_on && map.planner_origin && map.planner_target) {
    cam = planner_view(*map.planner_origin, *map.planner_target, view);  // clear of the route preview
  } else if (map.selected) {
    std::vector<uint64_t> list = facts.bases;
    list.push_back(*map.selected);
    // Clear of the side panel the airport opens in.
    cam = fit_view(list, view, panels::side_panel_inset(view.width()), SELECTED_MAX_ZOOM);
  } else {
    cam = network_view(game, view);
  }
  if (cam) {
    map.centre = {cam->x, cam->y};
    map.zoom = cam->zoom;
  }
  map.view_set = true;
}

}  // namespace

double wrap_x(double x) {
  double m = std::fmod(x, 1.0);
  if (m < 0.0) m += 1.0;
  if (m >= 1.0) m = 0.0;
  return m;
}

tk::Rect view_rect(const tk::Rect& m, float panel_width) {
  const float w = m.width() + std::max(panel_width, 0.0f);
  const float cx = (m.min.x + m.max.x) * 0.5f;
  return tk::Rect::from_xyxy(cx - w * 0.5f, m.min.y, cx + w * 0.5f, m.max.y);
}

namespace {

// Fitting airports into a view.
constexpr double FIT_SHARE = 0.62;      // of the free width and of the height, the airports' extent at most
constexpr double FIT_MIN_FREE = 100.0;  // points of width counted free whatever the inset covers
constexpr double FIT_MIN_EXTENT = 0.0001;  // world units: one airport still gets a finite zoom

// Where airports lie on the world, as a box: across the date line when
// that is the narrower way (then `cx` may pass 1).
struct Extent {
  double cx = 0.0, cy = 0.0;
  double width = 0.0, height = 0.0;
};

std::optional<Extent> extent_of(std::span<const uint64_t> airports) {
  double x0 = NO_MIN, x1 = NO_MAX, w0 = NO_MIN, w1 = NO_MAX, y0 = NO_MIN, y1 = NO_MAX;
  bool any = false;
  for (uint64_t a : airports) {
    if (a >= AIRPORTS.size()) continue;
    const PointD p = project(AIRPORTS[a].lat, AIRPORTS[a].lon);
    const double wx = p.x < 0.5 ? p.x + 1.0 : p.x;  // the same point seen past the date line
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    w0 = std::min(w0, wx), w1 = std::max(w1, wx);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    any = true;
  }
  if (!any) return std::nullopt;
  const bool wrapped = (w1 - w0) < (x1 - x0);
  return Extent{.cx = wrapped ? (w0 + w1) * 0.5 : (x0 + x1) * 0.5,
                .cy = (y0 + y1) * 0.5,
                .width = wrapped ? w1 - w0 : x1 - x0,
                .height = y1 - y0};
}

// The largest zoom (1 to max_zoom) at which the extent fills at most its
// share of the height and of the width the inset leaves free.
float fit_zoom(const Extent& e, const tk::Rect& rect, float inset, float max_zoom) {
  const double W = std::max(double(rect.width()), 1.0);
  const double open = std::max(double(rect.width()) - double(inset), FIT_MIN_FREE);
  const double sx = std::max(e.width, FIT_MIN_EXTENT), sy = std::max(e.height, FIT_MIN_EXTENT);
  double z = std::numeric_limits<double>::infinity();
  for (double c : {open * FIT_SHARE / (W * sx), double(rect.height()) * FIT_SHARE / (W * sy)})
    if (!std::isnan(c)) z = std::min(z, c);
  return std::clamp(float(z), 1.0f, std::max(max_zoom, 1.0f));
}

}  // namespace

std::optional<Camera> fit_view(std::span<const uint64_t> airports, const tk::Rect& rect, float inset, float max_zoom) {
  const std::optional<Extent> e = extent_of(airports);
  if (!e) return std::nullopt;
  const float zoom = fit_zoom(*e, rect, inset, max_zoom);
  const double W = std::max(double(rect.width()), 1.0);
  // The centre moves right by half the inset, so the airports sit in the middle of the free part.
  return Camera{wrap_x(e->cx + double(inset) * 0.5 / (double(zoom) * W)), e->cy, zoom};
}

std::optional<Camera> network_view(const engine::state::GameState& game, const tk::Rect& rect) {
  const std::vector<uint64_t> served = game.served_airports();
  std::optional<Camera> c = fit_view(served, rect, 0.0f, NETWORK_MAX_ZOOM);
  const bool south = c && c->y > 0.5;  // below the middle of the world
  if (south) c->y -= NETWORK_LIFT * double(rect.height()) / (double(c->zoom) * double(rect.width()));
  return c;
}

void apply_tab(MapUi& map, std::string_view text, std::span<const uint64_t> bases, uint64_t home) {
  const std::string upper = engine::text::ascii_upper(engine::text::trim(text));
  const std::size_t colon = upper.find(':');
  const std::string_view all(upper);
  const std::string_view head = colon == std::string::npos ? all : all.substr(0, colon);
  std::optional<uint64_t> tail_airport;
  if (colon != std::string::npos) tail_airport = data::airports::airport_index(engine::text::trim(all.substr(colon + 1)));
  if (head == "ROUTE" || head == "PLANNER") {
    map.enter_planner(bases, home, tail_airport);
  } else if (head == "WORLD") {
    map.world_request = true;
  } else if (head == "CONTINENT-OPEN") {
    map.continent_open_request = true;
  } else if (head == "AIRPORT") {
    map.selected = tail_airport;
  } else {
    map.selected = data::airports::airport_index(head);
  }
  if (!map.planner_on && map.selected) map.actions.push_back(panels::OpenPanel{PanelKind::airport(*map.selected)});
}

void zoom_about(MapUi& map, const tk::Rect& view, float factor, ImVec2 anchor) {
  if (!(std::abs(factor - 1.0f) > ZOOM_STILL)) return;
  const double w = std::max(double(view.width()), 1.0);
  const double old_scale = double(map.zoom) * w;
  map.zoom = std::clamp(factor * map.zoom, MIN_ZOOM, MAX_ZOOM);
  const double new_scale = double(map.zoom) * w;
  const ImVec2 c = view.center();
  const double dx = double(anchor.x - c.x), dy = double(anchor.y - c.y);
  map.centre.x += dx / old_scale - dx / new_scale;
  map.centre.y += dy / old_scale - dy / new_scale;
  map.fly_to.reset();
}

void fly_step(MapUi& map, double dt) {
  if (!map.fly_to) return;
  const Camera goal = *map.fly_to;
  const double a = 1.0 - std::exp(-FLY_RATE * std::min(std::max(dt, 0.0), FLY_LONGEST_STEP));
  double dx = goal.x - map.centre.x;  // the shorter way round the world
  if (dx > 0.5) dx -= 1.0;
  else if (dx < -0.5) dx += 1.0;
  const double dy = goal.y - map.centre.y;
  map.centre.x += a * dx;
  map.centre.y += a * dy;
  const double dl = std::log(double(goal.zoom)) - std::log(double(map.zoom));
  map.zoom = float(std::exp(std::log(double(map.zoom)) + a * dl));
  if (std::abs(dx) < FLY_LANDED && std::abs(dy) < FLY_LANDED && std::abs(dl) < FLY_LANDED_ZOOM) map.fly_to.reset();
}

void clamp_camera(MapUi& map, const tk::Rect& view) {
  map.zoom = std::clamp(map.zoom, MIN_ZOOM, MAX_ZOOM);
  if (std::isnan(map.zoom)) map.zoom = MIN_ZOOM;
  map.centre.x = wrap_x(map.centre.x);
  const double h = double(view.height()) / (2.0 * std::max(double(view.width()), 1.0) * double(map.zoom));
  if (2.0 * h >= BAND_HEIGHT) map.centre.y = (BAND_TOP + BAND_BOTTOM) / 2.0;
  else map.centre.y = std::clamp(map.centre.y, BAND_TOP + h, BAND_BOTTOM - h);
}

namespace {

// The map's rectangle and what the pointer does over it this frame.
struct MapInput {
  tk::Rect map_rect;
  tk::Rect view;  // the camera's rectangle (see view_rect)
  tk::Response resp;
  std::optional<ImVec2> pointer;
  bool hovered = false;  // over the map itself, not an overlay or a pop-up
};

// The launch words are the map's only in its first frame of the run, and
// only when the side panel shows no screen (then they are that screen's).
void take_launch_words(MapUi& map, UiState& state, const engine::state::GameState& game, const SceneFacts& facts) {
  const bool screen_open = state.panel.current && state.panel.current->tag == PanelTag::Screen;
  const bool launch = !std::exchange(map.launch_words_seen, true);
  if (launch && state.tab_request && !screen_open) {
    const std::string text = std::exchange(state.tab_request, std::nullopt).value_or("");
    apply_tab(map, text, facts.bases, game.airline.home_airport);
  }
}

MapInput read_input(tk::Ui& ui, MapUi& map, const engine::state::GameState& game, const SceneFacts& facts) {
  constexpr float MIN_HEIGHT = 200.0f;
  tk::Context& ctx = *ui.ctx;
  MapInput in;
  in.map_rect = ui.available_rect_before_wrap();
  if (!(in.map_rect.max.y >= in.map_rect.min.y + MIN_HEIGHT)) in.map_rect.max.y = in.map_rect.min.y + MIN_HEIGHT;
  in.resp = ui.allocate_rect(in.map_rect, tk::Sense::click_and_drag());
  map.map_rect = in.map_rect;
  map.painted_rect = in.map_rect.intersect(ui.painter.clip);
  in.view = view_rect(in.map_rect, map.panel_width);
  if (!map.view_set) first_frame_camera(map, game, facts, in.view);
  // Last frame's overlay rectangles take the pointer from the map.
  for (std::size_t i = 0; i < map.overlay_blocks.size(); ++i)
    (void)ui.interact(map.overlay_blocks[i], tk::Id::make("map_overlay_block").with(uint64_t(i)),
                      tk::Sense::click_and_drag());
  in.pointer = tk::pointer_pos(ctx);
  const ImVec2 mouse = in.pointer.value_or(ImVec2(0.0f, 0.0f));
  in.hovered = in.pointer && in.map_rect.contains(mouse) && !tk::any_popup_open(ctx) &&
               ui.rect_contains_pointer(in.map_rect);
  for (const tk::Rect& b : map.overlay_blocks) in.hovered = in.hovered && !b.contains(mouse);
  return in;
}

// Drag pans, the wheel zooms about the pointer, a flight goes on.
void move_camera(tk::Context& ctx, MapUi& map, const MapInput& in) {
  constexpr float ZOOM_PER_POINT = 0.0022f;  // of wheel travel, exponentially
  const double vw = std::max(double(in.view.width()), 1.0);
  if (in.resp.dragged) {
    map.centre.x -= double(in.resp.drag_delta.x) / (vw * double(map.zoom));
    map.centre.y -= double(in.resp.drag_delta.y) / (vw * double(map.zoom));
    map.fly_to.reset();
  }
  if (in.hovered) {
    const float s = tk::wheel(ctx).y * WHEEL_POINTS;
    zoom_about(map, in.view, std::exp(s * ZOOM_PER_POINT), in.pointer.value_or(in.view.center()));
  }
  if (map.fly_to) {
    fly_step(map, double(ctx.dt));
    tk::request_repaint(ctx);
  }
  clamp_camera(map, in.view);
}

MapFrame build_frame(tk::Context& ctx, const engine::state::GameState& game, UiState& state, const SceneFacts& facts,
                  const MapInput& in) {
  MapUi& map = state.map;  // the route cache is kept in it
  MapFrame f;
  f.view = View{in.view, map.centre, std::max(double(in.view.width()), 1.0) * double(map.zoom)};
  f.map_rect = in.map_rect;
  f.zoom = map.zoom;
  f.t = tk::input_time(ctx);
  f.planner_active = map.planner_on && !state.panel.current;
  f.hovered = in.hovered;
  f.pointer = in.pointer;
  // Only what reaches the painted part of the view: a side panel hides the rest.
  f.markers = build_markers(game, map, facts, f.view, f.zoom, f.planner_active, map.painted_rect);
  if (map.show_routes) f.routes = build_routes(game, map, f.view, &route_screen_cache(ctx));
  if (map.show_aircraft)
    f.planes = build_planes(game, f.view, state.clock_carry, map.painted_rect, &map.track_lengths);
  if (in.hovered) f.hover = hit_test(*in.pointer, f.markers, f.planes, f.routes, f.planner_active);
  return f;
}

// Planner keys and clicks, or the normal clicks. Esc belongs to an open
// pop-up or a text field first; the shell has already taken it when it
// closed the side panel. One back step a frame, whichever asked.
void handle_clicks(tk::Context& ctx, const engine::state::GameState& game, UiState& state, const SceneFacts& facts,
                   const MapFrame& f, const MapInput& in, std::vector<panels::Action>& actions) {
  MapUi& map = state.map;
  const bool esc = !tk::any_popup_open(ctx) && !tk::keyboard_taken(ctx) && tk::key_pressed(ctx, tk::Key::Escape);
  const bool clicked = in.hovered && in.resp.clicked;
  if (f.planner_active) {
    if (esc || (in.hovered && in.resp.secondary_clicked)) back_step(map, facts.bases.size());
    else if (clicked && f.hover.marker && *f.hover.marker < f.markers.size())
      planner_click(map, facts.bases, f.markers[*f.hover.marker].airport, f.t);
    return;
  }
  if (esc) map.selected.reset();
  if (clicked && map_click(map, game, f, actions))
    if (auto nudge = marker_nudge(map, in.map_rect, in.view, state.compact, f.pointer)) map.fly_to = nudge;
}

void set_cursor(tk::Context& ctx, const MapFrame& f, const MapInput& in) {
  if (!in.hovered) return;
  tk::CursorIcon icon = tk::CursorIcon::Grab;
  if (in.resp.dragged) icon = tk::CursorIcon::Grabbing;
  else if (f.planner_active) icon = tk::CursorIcon::Crosshair;
  else if (f.hover.marker || f.hover.flight) icon = tk::CursorIcon::PointingHand;
  tk::set_cursor_icon(ctx, icon);
}

// Overlays over the map, then the map's own side panel (the route preview)
// after the strips; the rectangles they take block the map's input from the
// next frame on.
void draw_overlays(tk::Ui& ui, const engine::state::GameState& game, UiState& state, const MapFrame& f,
                   std::vector<panels::Action>& actions) {
  std::vector<tk::Rect> blocks;
  overlays(*ui.ctx, game, state, f, actions, blocks);
  panels::map_side_panel(ui, game, state.map, f.planner_active, actions, blocks);
  state.map.overlay_blocks = std::move(blocks);
}

}  // namespace

void show(tk::Ui& ui, engine::state::GameState& game, UiState& state) {
  tk::Context& ctx = *ui.ctx;
  MapUi& map = state.map;
  const SceneFacts facts = scene_facts(game);
  take_launch_words(map, state, game, facts);
  std::vector<panels::Action> actions = std::exchange(map.actions, {});
  const MapInput in = read_input(ui, map, game, facts);
  move_camera(ctx, map, in);
  const MapFrame f = build_frame(ctx, game, state, facts, in);
  handle_clicks(ctx, game, state, facts, f, in, actions);
  set_cursor(ctx, f, in);
  paint_map(ui.painter.with_clip_rect(in.map_rect), ctx, game, map, f);
  draw_overlays(ui, game, state, f, actions);
  hover_card(ctx, game, map, f, facts);
  tk::request_repaint(ctx);
  run_actions(actions, game, state, in.view);
}

}  // namespace ui::map
