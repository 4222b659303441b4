#include "ui/map/paint.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <numbers>
#include <span>
#include <unordered_map>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/land.hpp"
#include "ui/map/panels.hpp"
#include "ui/map/render_base.hpp"
#include "ui/map/render_routes.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/layer_cache.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/raw_mesh.hpp"

namespace ui::map {

namespace {

using data::airports::AIRPORTS;
using engine::state::FlightStatus;
using tk::Color32;

constexpr Color32 ORANGE = theme::ACCENT_ORANGE;
constexpr double TAU = 2.0 * std::numbers::pi;
constexpr Color32 OTHER_PLANE = Color32::from_rgb(182, 195, 217);  // aircraft of no route shown
constexpr Color32 LEGEND_LOCKED = Color32::from_rgb(86, 98, 118);
constexpr Color32 LEGEND_AIRPORT = Color32::from_rgb(186, 190, 198);
constexpr Color32 LEGEND_SERVED = Color32::from_rgb(147, 193, 242);
constexpr Color32 CONTRAIL = Color32::from_rgb(200, 228, 255);
constexpr float PARKED_GLOW_SHARE = 3.0f;
constexpr float PLANE_GLOW_NEAR = 24.0f;  // points: aircraft closer than this share their glow  // aircraft at one airport glowing at full strength, at most
constexpr float PARKED_REACH = 32.0f;  // points: a parked aircraft's glow and picture reach this far from it
constexpr Color32 FRAME_IDLE = Color32::from_rgb(79, 154, 234);  // the map's frame outside the planner

// The copy of a world point nearest the view's centre.
ImVec2 nearest_copy(const View& view, PointD w) {
  double k = std::round(view.centre.x - w.x);
  return view.to_screen(w, k);
}

std::optional<std::size_t> hovered_airport(const MapFrame& f) {
  if (!f.hover.marker) return std::nullopt;
  return f.markers[*f.hover.marker].airport;
}

// What is drawn over the map this frame (the overlays as last drawn, the
// shell's cards and the compact dock): no label goes under it.
std::vector<tk::Rect> covered(const MapUi& map) {
  std::vector<tk::Rect> out = map.overlay_blocks;
  out.insert(out.end(), map.shell_covers.begin(), map.shell_covers.end());
  if (map.floating_dock) out.push_back(*map.floating_dock);
  return out;
}

void paint_parked(const tk::Painter& p, tk::Context& ctx, const engine::state::GameState& game, const MapFrame& f,
                  const air3d::Brand& brand, Color32 airline) {
  const float pulse = float((0.5 + 0.5 * std::sin(TAU * 1.2 * f.t)) * 0.5 + 0.5);
  // The first boarding or airborne flight of each aircraft, in flight order.
  std::unordered_map<uint32_t, FlightStatus> first;
  for (const engine::state::Flight& fl : game.flights) {
    if (fl.status == FlightStatus::Boarding || fl.status == FlightStatus::Departed || fl.status == FlightStatus::InFlight)
      first.try_emplace(fl.aircraft_id, fl.status);
  }
  const auto parked = [&](const engine::state::Aircraft& a) {
    const auto it = first.find(a.id);
    return a.location < AIRPORTS.size() && (it == first.end() || it->second == FlightStatus::Boarding);
  };
  // A hub's many aircraft share one glow's worth of light: added up, their
  // glows would wash out the hub and its label.
  std::unordered_map<uint64_t, uint32_t> at_airport;
  for (const engine::state::Aircraft& a : game.aircraft)
    if (parked(a)) ++at_airport[a.location];
  std::unordered_map<uint64_t, uint32_t> counted;
  const auto [wmin, wmax] = f.view.world_rect();
  const double m = 30.0 / f.view.scale;
  const tk::Rect shown = p.clip.expand(PARKED_REACH);
  for (const engine::state::Aircraft& a : game.aircraft) {
    if (!parked(a)) continue;
    float alpha = first.contains(a.id) ? pulse : 0.25f;
    alpha *= std::min(1.0f, PARKED_GLOW_SHARE / float(at_airport[a.location]));
    const uint32_t n = counted[a.location]++;
    const data::airports::AirportInfo& info = AIRPORTS[a.location];
    const float angle = parked_angle(n) * std::numbers::pi_v<float> / 180.0f;
    const float d = parked_distance(info.size, f.zoom);
    const ImVec2 off(d * std::cos(angle), d * std::sin(angle));
    const float heading = parked_angle(n) - 90.0f;
    const PointD w = project(info.lat, info.lon);
    if (!(w.y >= wmin.y - m && w.y <= wmax.y + m)) continue;
    const data::aircraft::AircraftType& type = engine::state::GameState::ac_type(a);
    for (int k = -2; k <= 2; ++k) {
      if (!(w.x + k >= wmin.x - m && w.x + k <= wmax.x + m)) continue;
      const ImVec2 at = f.view.to_screen(w, double(k)) + off;
      if (!shown.contains(at)) continue;  // all it draws would be cut away
      if (auto sprite = air3d::widgets::map_sprite(ctx, type, brand))
        render::paint_plane_3d(p, at.x, at.y, heading, 6.0f, *sprite, airline, alpha);
      else
        render::paint_plane(p, at.x, at.y, heading, 6.0f, OTHER_PLANE, airline, alpha);
    }
  }
}

void paint_labels(const tk::Painter& p, const MapUi& map, const MapFrame& f) {
  const std::optional<std::size_t> hovered = hovered_airport(f);
  const tk::FontId font_big{theme::TYPE_NOTE, theme::semibold()}, font_small{theme::TYPE_CAPTION, theme::semibold()};
  struct Look {
    tk::Rect first;  // the code's own line
    float size = 0.0f;
    bool city = false;
  };
  std::vector<LabelCandidate> cands;
  std::vector<Look> looks;
  for (std::size_t i : label_order(f.markers, map, f, hovered)) {
    const Marker& m = f.markers[i];
    const data::airports::AirportInfo& info = AIRPORTS[m.airport];
    const bool selected = !f.planner_active && map.selected == m.airport;
    const bool big = m.kind == Kind::Served || m.kind == Kind::Base || selected;
    const auto g = p.layout_no_wrap(std::string(info.iata), big ? font_big : font_small, theme::TEXT_PRIMARY);
    const ImVec2 ts = g->size();
    const tk::Rect first = tk::Rect::from_min_size({m.pos.x + m.radius + 5.0f, m.pos.y - 0.5f * ts.y}, ts);
    tk::Rect r = first;
    const bool city = f.zoom >= 6.0f && info.size >= 2;
    if (city) {
      r.max.y += 12.0f;
      r.max.x = std::max(r.max.x, r.min.x + 5.6f * float(info.city.size()));
    }
    cands.push_back({i, r});
    looks.push_back({first, big ? 12.5f : 11.0f, city});
  }
  // Labels keep out from under the strips, cards and dock as from each other.
  const std::vector<std::size_t> kept = place_labels(f.markers, cands, f.map_rect, covered(map));
  for (std::size_t c : kept) {
    const Marker& m = f.markers[cands[c].marker];
    const data::airports::AirportInfo& info = AIRPORTS[m.airport];
    const Look& look = looks[c];
    render::paint_label(p, look.first, info.iata, look.size, label_colour(m.kind, m.alpha));
    if (look.city) {
      const float a = std::min(1.0f, std::max(0.0f, 0.8f * m.alpha));
      p.text({look.first.min.x, look.first.max.y}, tk::Align2::left_top(), info.city, {10.0f, theme::semibold()},
             tk::scale(theme::TEXT_MUTED, a));
    }
  }
}

// The light the vignette leaves at each of the dots at sea, kept with them.
struct DotShades {
  tk::Id key;
  std::vector<float> keep;
};

std::span<const float> dot_shades(tk::Context& ctx, const OceanDots& dots, tk::Id key, const tk::Rect& map_rect) {
  const tk::Id id = tk::Id::make("map_dot_shades");
  DotShades* s = tk::temp_get_mut<DotShades>(ctx, id);
  if (s == nullptr) {
    tk::temp_insert(ctx, id, DotShades{});
    s = tk::temp_get_mut<DotShades>(ctx, id);
  }
  if (s->key != key || s->keep.size() != dots.points.size()) {
    s->key = key;
    s->keep.resize(dots.points.size());
    for (std::size_t i = 0; i < dots.points.size(); ++i) s->keep[i] = render::vignette_keep(map_rect, dots.points[i]);
  }
  return s->keep;
}

}  // namespace

SeaCells& sea_cells(tk::Context& ctx) {
  const tk::Id id = tk::Id::make("map_sea_cells");
  if (SeaCells* c = tk::temp_get_mut<SeaCells>(ctx, id)) return *c;
  tk::temp_insert(ctx, id, SeaCells{});
  return *tk::temp_get_mut<SeaCells>(ctx, id);
}

void find_sea_dots(OceanDots& dots, SeaCells& cells, const View& view, bool land) {
  dots.points = render::ocean_dot_points(view);
  dots.valid = true;
  if (!land || dots.points.empty()) return;
  const double step = render::ocean_dot_step(view);
  // Each dot's place in the world, exactly: the lattice's steps are powers of
  // two, so a dot on the grid of one zoom is the same double on the next
  // one's grid, and its key (in the finest lattice's steps) is the same.
  // Cells across the date line are the same dots of the next world copy.
  const int64_t columns = std::max<int64_t>(1, int64_t(std::llround(1.0 / step)));
  const double fine = step * double(SeaCells::FINE);
  const bool keyed = fine >= 1.0 && fine == std::floor(fine);
  const ImVec2 rc = view.rect_centre();
  std::vector<PointD> world(dots.points.size());
  std::vector<uint64_t> keys(dots.points.size(), 0);
  for (std::size_t n = 0; n < dots.points.size(); ++n) {
    const ImVec2 q = dots.points[n];
    const int64_t i = int64_t(std::llround((double(q.x - rc.x) / view.scale + view.centre.x) / step));
    const int64_t j = int64_t(std::llround((double(q.y - rc.y) / view.scale + view.centre.y) / step));
    const int64_t wrapped = ((i % columns) + columns) % columns;
    world[n] = {double(wrapped) * step, double(j) * step};
    if (keyed)
      keys[n] = (uint64_t(int64_t(double(j) * fine) + SeaCells::ROW_BIAS) << 32) | uint64_t(int64_t(double(wrapped) * fine));
  }
  std::vector<uint8_t> state(dots.points.size(), 2);  // 0 sea, 1 land, 2 not known
  std::vector<PointD> fresh;
  std::vector<std::size_t> fresh_at;
  if (keyed && cells.on_land.size() > SeaCells::MAX_KEPT) cells.on_land.clear();
  for (std::size_t n = 0; n < dots.points.size(); ++n) {
    if (keyed) {
      const auto it = cells.on_land.find(keys[n]);
      if (it != cells.on_land.end()) {
        state[n] = it->second ? 1 : 0;
        continue;
      }
    }
    fresh.push_back(world[n]);
    fresh_at.push_back(n);
  }
  if (!fresh.empty()) {
    std::vector<uint8_t> on_land;
    mark_on_land(fresh, step, on_land);
    for (std::size_t n = 0; n < fresh.size(); ++n) {
      state[fresh_at[n]] = on_land[n] != 0 ? 1 : 0;
      if (keyed) cells.on_land[keys[fresh_at[n]]] = on_land[n] != 0;
    }
  }
  std::size_t kept = 0;
  for (std::size_t n = 0; n < dots.points.size(); ++n)
    if (state[n] == 0) dots.points[kept++] = dots.points[n];
  dots.points.resize(kept);
}

namespace {

// Whether the still picture's key changed since the last frame (the
// camera, the window or the world's shapes): decided once a frame.
struct StillMotion {
  tk::Id key;
  uint64_t frame = UINT64_MAX;
  bool moving = true;
};

bool camera_moving(tk::Context& ctx, tk::Id key) {
  const tk::Id id = tk::Id::make("map_still_motion");
  StillMotion* m = tk::temp_get_mut<StillMotion>(ctx, id);
  if (m == nullptr) {
    tk::temp_insert(ctx, id, StillMotion{});
    m = tk::temp_get_mut<StillMotion>(ctx, id);
  }
  if (m->frame != uint64_t(ctx.frame_nr)) {
    m->moving = m->key != key || m->frame == UINT64_MAX;
    m->key = key;
    m->frame = uint64_t(ctx.frame_nr);
  }
  return m->moving;
}

// The ocean with its dots, the grid, land, borders and coasts: what stands
// still while the camera does, but for the dots' wave and the coasts'
// pulse. Where the context caches layers they are painted only when the
// camera, the window or the world changes, with the coasts at pulse 0 and
// the vignette over them (a software driver would otherwise blend it over
// the whole map each frame); the dots at sea are drawn over that picture,
// and the pulse goes over them as a layer of its own, tinted each frame.
// Both are shaded as the vignette would shade them.
// Returns whether the vignette is in the cached picture: then what is
// painted over it until the vignette's turn is shaded by vertex instead.
bool paint_still_layers(const tk::Painter& p, tk::Context& ctx, const MapUi& map, const MapFrame& f) {
  const View& view = f.view;
  const float pulse = float(0.5 + 0.5 * std::sin(TAU * 0.15 * f.t));
  // A frame laid out only for its font sizes does not wait for the world's shapes.
  const bool land = !tk::sizing_pass(ctx) || geo_ready();
  if (!tk::offscreen_layers(ctx)) {
    render::paint_ocean(p, f.map_rect);
    render::paint_ocean_texture(p, view, f.t);
    render::paint_graticule(p, view, f.zoom);
    if (land) paint_land_layers(p, view, f.zoom, pulse, map.land_cache);
    render::paint_graticule_labels(p, view, f.zoom, f.map_rect, covered(map));
    return false;
  }
  const tk::Id key = still_layer_key(view, f.zoom, f.map_rect, land);
  // A camera on the move has the picture painted every frame anyway: the
  // coast goes into it at its pulse, as the uncached map paints it, and no
  // pulse layer is made to lay over it (finding the tiles that layer covers
  // cost more than the rest of a pan's frame). The first frame the camera
  // stands still paints the picture again without the pulse.
  const bool moving = camera_moving(ctx, key);
  tk::cached_layer(p, tk::Id::make("map_still"), f.map_rect, key.with(moving), [&](const tk::Painter& layer) {
    render::paint_ocean(layer, f.map_rect);
    render::paint_graticule(layer, view, f.zoom);
    // A moving camera may draw the coasts a zoom step behind stretched
    // to its scale; the first still frame works them out afresh.
    if (land) paint_land_layers(layer, view, f.zoom, moving ? pulse : 0.0f, map.land_cache, geo(), moving);
    render::paint_vignette(layer, f.map_rect);
  }, {.opaque = true});
  // The ocean's dots lie under the land: over the cached picture only those
  // out at sea are drawn.
  OceanDots& dots = map.ocean_dots;
  if (!dots.valid || dots.key != key) find_sea_dots(dots, sea_cells(ctx), view, land);
  dots.key = key;
  // What goes over the picture is shaded as the vignette in it would shade it.
  render::paint_ocean_dots(p, dots.points, f.t, dot_shades(ctx, dots, key, f.map_rect));
  if (land && !moving)
    tk::cached_layer(
        p, tk::Id::make("map_coast_pulse"), f.map_rect, key,
        [&](const tk::Painter& layer) {
          const int first = tk::vertex_mark(layer);
          paint_coast_pulse(layer, view, f.zoom, map.land_cache);
          render::shade_by_vignette(layer, first, f.map_rect);
        },
        {.tint = coast_pulse_tint(pulse), .sparse = true});
  // A few dozen glyphs: shaded as they are drawn.
  const int labels = tk::vertex_mark(p);
  render::paint_graticule_labels(p, view, f.zoom, f.map_rect, covered(map));
  render::shade_by_vignette(p, labels, f.map_rect);
  return true;
}

// A marker's still shapes as last painted, and their triangles once it has
// stood still for a frame: a panning camera moves every marker each frame,
// and making triangles to keep would cost it more than painting them.
struct StillMarker {
  std::size_t airport = SIZE_MAX;
  ImVec2 pos{0, 0};
  float radius = 0.0f;
  Kind kind = Kind::Locked;
  float intensity = 0.0f;
  float selection = 0.0f;
  float opacity = 0.0f;  // of the painter
  bool made = false;
  std::vector<tk::Tessellation> shapes;

  bool same_as(const StillMarker& o) const {
    return airport == o.airport && pos == o.pos && radius == o.radius && kind == o.kind &&
           intensity == o.intensity && selection == o.selection && opacity == o.opacity;
  }
};
struct StillMarkers {
  std::vector<StillMarker> markers;  // in the frame's marker order
};

// The routes' strokes while the camera pans. A pan slides every stroke by
// the same amount, so each route's strokes are made once where the pan
// found them and drawn moved; the vignette, which stays with the map, is put
// on as they are drawn. A route is made again when its copies on screen
// change (it crosses the view's edge) or anything else it depends on does.
// A still camera draws the strokes kept for it (route_strokes), made afresh
// in the first frame it stands still.
struct PanRoute {
  uint32_t id = 0;
  uint64_t origin = 0;
  uint64_t dest = 0;
  Color32 colour;
  float emphasis = -1.0f;
  PointD anchor;                                     // the camera's centre they were made for
  std::vector<ImVec2> firsts;                        // each path's first point there
  std::vector<std::vector<tk::Tessellation>> paths;  // unshaded
  std::vector<tk::Rect> reach;                       // each path's strokes' bounds
  std::vector<std::vector<float>> lengths;
};
struct PanRoutes {
  std::optional<View> last;  // the camera of the last frame painted
  tk::Rect rect;             // the view's rectangle, scale and painter's opacity they were made for
  double scale = 0.0;
  float opacity = -1.0f;
  std::vector<PanRoute> routes;  // in the frame's route order
};

PanRoutes& pan_routes(tk::Context& ctx) {
  const tk::Id id = tk::Id::make("map_pan_routes");
  if (PanRoutes* c = tk::temp_get_mut<PanRoutes>(ctx, id)) return *c;
  tk::temp_insert(ctx, id, PanRoutes{});
  return *tk::temp_get_mut<PanRoutes>(ctx, id);
}

// How far the strokes made for a camera at `anchor` move for this one.
ImVec2 pan_shift(const View& view, PointD anchor) {
  return ImVec2(float((anchor.x - view.centre.x) * view.scale), float((anchor.y - view.centre.y) * view.scale));
}

const PanRoute& pan_route(const tk::Painter& p, PanRoutes& pan, const View& view, std::size_t i, const RouteVis& r,
                          float emphasis) {
  if (pan.routes.size() <= i) pan.routes.resize(i + 1);
  PanRoute& c = pan.routes[i];
  bool same = c.id == r.id && c.origin == r.origin && c.dest == r.dest && c.colour == r.colour &&
              c.emphasis == emphasis && c.paths.size() == r.paths.size();
  if (same) {
    // The same copies of the route, each where the pan has slid it.
    const ImVec2 shift = pan_shift(view, c.anchor);
    constexpr float SLIDE_SLACK = 0.01f;  // points: float rounding only
    for (std::size_t k = 0; k < r.paths.size() && same; ++k) {
      const ImVec2 d = r.paths[k].empty() ? ImVec2(0, 0) : c.firsts[k] + shift - r.paths[k].front();
      same = !r.paths[k].empty() && std::abs(d.x) <= SLIDE_SLACK && std::abs(d.y) <= SLIDE_SLACK;
    }
  }
  if (same) return c;
  c = PanRoute{r.id, r.origin, r.dest, r.colour, emphasis, view.centre, {}, {}, {}, {}};
  for (const std::vector<ImVec2>& path : r.paths) {
    c.firsts.push_back(path.empty() ? ImVec2(0, 0) : path.front());
    c.lengths.push_back(cumulative(path));
    std::vector<tk::Tessellation>& out = c.paths.emplace_back();
    tk::Rect reach = tk::Rect::nothing();
    for (const tk::Shape& s : render::route_strokes(path, r.colour, emphasis)) {
      out.push_back(tk::tessellate_for(p, s));
      reach = reach.union_with(out.back().bounds);
    }
    c.reach.push_back(reach);
  }
  return c;
}

}  // namespace

tk::Id still_layer_key(const View& view, float zoom, const tk::Rect& map_rect, bool land) {
  auto bits = [](auto v) { return uint64_t(std::bit_cast<std::conditional_t<sizeof(v) == 8, uint64_t, uint32_t>>(v)); };
  // The vignette is drawn over the map's rectangle, the rest over the view's.
  return tk::Id::make("map_still_key")
      .with(bits(view.centre.x))
      .with(bits(view.centre.y))
      .with(bits(view.scale))
      .with(bits(zoom))
      .with(bits(view.rect.min.x))
      .with(bits(view.rect.min.y))
      .with(bits(view.rect.max.x))
      .with(bits(view.rect.max.y))
      .with(bits(map_rect.min.x))
      .with(bits(map_rect.min.y))
      .with(bits(map_rect.max.x))
      .with(bits(map_rect.max.y))
      .with(land);
}

void paint_markers(const tk::Painter& p, tk::Context& ctx, const MapUi& map, const MapFrame& f,
                   std::optional<std::size_t> hovered, std::optional<std::size_t> arc_airport) {
  const tk::Id id = tk::Id::make("map_still_markers");
  if (tk::temp_get_mut<StillMarkers>(ctx, id) == nullptr) tk::temp_insert(ctx, id, StillMarkers{});
  std::vector<StillMarker>& kept = tk::temp_get_mut<StillMarkers>(ctx, id)->markers;
  if (kept.size() < f.markers.size()) kept.resize(f.markers.size());
  thread_local std::vector<tk::Shape> shapes;
  for (std::size_t i = 0; i < f.markers.size(); ++i) {
    const Marker& m = f.markers[i];
    const bool full = m.airport == map.planner_origin || (arc_airport && m.airport == *arc_airport);
    const float e = full ? 1.0f : m.alpha, s = hovered == m.airport ? 1.0f : 0.0f;
    render::paint_marker_rings(p, m.pos.x, m.pos.y, m.radius, m.kind, e, s, f.t, double(m.airport % 13) * 0.071);
    StillMarker& c = kept[i];
    const StillMarker now{m.airport, m.pos, m.radius, m.kind, e, s, p.opacity, false, {}};
    shapes.clear();
    if (!c.same_as(now)) {
      c = now;
      render::marker_still_shapes(m.pos.x, m.pos.y, m.radius, m.kind, e, s, shapes);
      for (const tk::Shape& shape : shapes) p.add(shape);
      continue;
    }
    if (!c.made) {
      render::marker_still_shapes(m.pos.x, m.pos.y, m.radius, m.kind, e, s, shapes);
      for (const tk::Shape& shape : shapes) c.shapes.push_back(tk::tessellate_for(p, shape));
      c.made = true;
    }
    for (const tk::Tessellation& shape : c.shapes) tk::add_tessellation(p, shape);
  }
}


float parked_angle(uint32_t n) {
  float s = 40.0f * float((n + 1) / 2);
  if (n % 2 == 1) s = -s;
  return 200.0f - s;
}

float parked_distance(uint8_t size, float zoom) {
  return (float(size) * 0.45f + 5.0f) * render::marker_zoom_factor(zoom) + 13.0f;
}

std::vector<std::size_t> label_order(const std::vector<Marker>& markers, const MapUi& map, const MapFrame& f,
                                     std::optional<std::size_t> hovered) {
  struct Cand {
    std::size_t index;
    bool emphasised;
  };
  std::vector<Cand> c;
  const bool all = map.show_labels;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const Marker& m = markers[i];
    const bool selected = !f.planner_active && map.selected == m.airport;
    const bool hover = hovered == m.airport;
    const bool origin = map.planner_origin == m.airport;
    const bool any = all && (f.zoom >= 2.5f || AIRPORTS[m.airport].size > 3 || m.kind == Kind::Served || m.kind == Kind::Base);
    if (selected || hover || origin || any) c.push_back({i, selected || hover});
  }
  std::stable_sort(c.begin(), c.end(), [&](const Cand& a, const Cand& b) {
    if (a.emphasised != b.emphasised) return a.emphasised;
    const Marker& ma = markers[a.index];
    const Marker& mb = markers[b.index];
    if (ma.kind != mb.kind) return ma.kind > mb.kind;
    return AIRPORTS[ma.airport].size > AIRPORTS[mb.airport].size;
  });
  std::vector<std::size_t> out;
  out.reserve(c.size());
  for (const Cand& x : c) out.push_back(x.index);
  return out;
}

bool label_fits(const tk::Rect& r, const tk::Rect& map, const std::vector<tk::Rect>& placed) {
  if (!map.contains_rect(r)) return false;
  for (const tk::Rect& q : placed)
    if (q.expand(2.0f).intersects(r)) return false;
  return true;
}

tk::Rect label_dot(const Marker& m) {
  return tk::Rect::from_center_size(m.pos, ImVec2(2.0f * m.radius, 2.0f * m.radius));
}

std::vector<std::size_t> place_labels(const std::vector<Marker>& markers, std::span<const LabelCandidate> candidates,
                                      const tk::Rect& map, const std::vector<tk::Rect>& covers) {
  std::vector<std::size_t> out;
  std::vector<tk::Rect> texts, shadows, dots;  // of the labels placed
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const LabelCandidate& l = candidates[c];
    // A code reads as its dot's: with the dot out of the map (a wrapped or
    // panned-away airport whose text still reaches in) it goes too.
    if (l.marker >= markers.size() || !map.contains_rect(l.text) || !map.contains(markers[l.marker].pos)) continue;
    const tk::Rect shadow = l.text.expand(LABEL_SHADOW_REACH);
    const tk::Rect dot = label_dot(markers[l.marker]);
    if (!label_fits(l.text, tk::Rect::everything(), covers) || !label_fits(l.text, tk::Rect::everything(), texts))
      continue;
    const auto hits = [](const std::vector<tk::Rect>& v, const tk::Rect& r) {
      return std::any_of(v.begin(), v.end(), [&](const tk::Rect& q) { return q.intersects(r); });
    };
    if (hits(dots, shadow) || hits(shadows, dot)) continue;
    texts.push_back(l.text);
    shadows.push_back(shadow);
    dots.push_back(dot);
    out.push_back(c);
  }
  return out;
}

tk::Color32 label_colour(Kind kind, float alpha) {
  Color32 c;
  switch (kind) {
    case Kind::Locked: c = LEGEND_LOCKED; break;
    case Kind::Airport: c = LEGEND_AIRPORT; break;
    case Kind::Served: c = LEGEND_SERVED; break;
    case Kind::Base: c = theme::ORANGE_LIGHT; break;
  }
  return tk::scale(c, std::clamp(alpha, 0.5f, 1.0f));
}

const RouteStrokes& route_strokes(const tk::Painter& p, RouteScreenCache& cache, const View& view, std::size_t i,
                                  const RouteVis& r, float emphasis, const std::optional<tk::Rect>& shade) {
  cache.use_view(view);
  if (cache.opacity != p.opacity || cache.shade != shade) {
    cache.strokes.clear();
    cache.opacity = p.opacity;
    cache.shade = shade;
  }
  if (cache.strokes.size() <= i) cache.strokes.resize(i + 1);
  RouteStrokes& c = cache.strokes[i];
  if (c.id == r.id && c.origin == r.origin && c.dest == r.dest && c.colour == r.colour && c.emphasis == emphasis &&
      c.paths.size() == r.paths.size())
    return c;
  c = RouteStrokes{r.id, r.origin, r.dest, r.colour, emphasis, {}, {}};
  for (const std::vector<ImVec2>& path : r.paths) {
    c.lengths.push_back(cumulative(path));
    std::vector<tk::Tessellation>& out = c.paths.emplace_back();
    for (const tk::Shape& s : render::route_strokes(path, r.colour, emphasis)) {
      tk::Tessellation& t = out.emplace_back(tk::tessellate_for(p, s));
      if (shade) render::shade_by_vignette(t.vertices, *shade);
    }
  }
  return c;
}

// ---- paint_map's steps ----

namespace {

// Shades what was drawn from vertex `first` on as the vignette would, when the
// vignette lies in the picture below.
void shade_from(const tk::Painter& p, const std::optional<tk::Rect>& shade, int first) {
  if (shade) render::shade_by_vignette(p, first, *shade);
}

// A route's light: brighter at the airport in focus and under the pointer,
// dimmed while the planner is open.
float route_light(const MapFrame& f, std::size_t i, std::optional<std::size_t> focus) {
  const RouteVis& r = f.routes[i];
  float g = 0.7f;
  if (focus) g = (r.origin == *focus || r.dest == *focus) ? 1.0f : 0.3f;
  if (f.hover.route == i) g = 1.0f;
  if (f.planner_active) g *= 0.5f;
  return g;
}

// Whether the camera only moved sideways since the last frame; the routes'
// strokes made for a pan are dropped when the view's size, scale or the
// painter's opacity change.
bool routes_panning(const tk::Painter& p, PanRoutes& pan, const View& view) {
  const bool panning = pan.last && pan.last->rect == view.rect && pan.last->scale == view.scale &&
                       (pan.last->centre.x != view.centre.x || pan.last->centre.y != view.centre.y);
  pan.last = view;
  if (pan.rect != view.rect || pan.scale != view.scale || pan.opacity != p.opacity) {
    pan.routes.clear();
    pan.rect = view.rect;
    pan.scale = view.scale;
    pan.opacity = p.opacity;
  }
  return panning;
}

// A route while the camera pans: its strokes moved, not made again.
void paint_panned_route(const tk::Painter& p, PanRoutes& pan, const MapFrame& f, std::size_t i, float g,
                        const std::optional<tk::Rect>& shade) {
  const RouteVis& r = f.routes[i];
  const PanRoute& strokes = pan_route(p, pan, f.view, i, r, g);
  const ImVec2 shift = pan_shift(f.view, strokes.anchor);
  for (std::size_t k = 0; k < r.paths.size(); ++k) {
    const int first = tk::vertex_mark(p);
    for (const tk::Tessellation& s : strokes.paths[k]) tk::add_tessellation_moved(p, s, shift);
    render::paint_route_lights(p, r.paths[k], strokes.lengths[k], r.colour, g, f.t, double(r.id % 97) * 0.37);
    if (shade && !render::vignette_clear(*shade, strokes.reach[k].translate(shift).expand(2.0f)))
      shade_from(p, shade, first);
  }
}

// A route from its kept strokes (shaded once, as they were made).
void paint_kept_route(const tk::Painter& p, RouteScreenCache& cache, const MapFrame& f, std::size_t i, float g,
                      const std::optional<tk::Rect>& shade) {
  const RouteVis& r = f.routes[i];
  const RouteStrokes& strokes = route_strokes(p, cache, f.view, i, r, g, shade);
  for (std::size_t k = 0; k < r.paths.size(); ++k) {
    for (const tk::Tessellation& s : strokes.paths[k]) tk::add_tessellation(p, s);
    const int lights = tk::vertex_mark(p);
    render::paint_route_lights(p, r.paths[k], strokes.lengths[k], r.colour, g, f.t, double(r.id % 97) * 0.37);
    // The lights ride inside the widest stroke: a path clear of the
    // vignette needs none of its lights shaded.
    tk::Rect reach = tk::Rect::nothing();
    for (const tk::Tessellation& s : strokes.paths[k]) reach = reach.union_with(s.bounds);
    if (shade && !render::vignette_clear(*shade, reach.expand(2.0f))) shade_from(p, shade, lights);
  }
}

// The routes, brighter at the airport in focus (the selected one, else the
// hovered one; none while planning).
void paint_routes(const tk::Painter& p, tk::Context& ctx, const MapUi& map, const MapFrame& f,
                  std::optional<std::size_t> hovered, const std::optional<tk::Rect>& shade) {
  std::optional<std::size_t> focus;
  if (!f.planner_active) focus = map.selected ? std::optional<std::size_t>(*map.selected) : hovered;
  RouteScreenCache& cache = route_screen_cache(ctx);
  PanRoutes& pan = pan_routes(ctx);
  const bool panning = routes_panning(p, pan, f.view);
  for (std::size_t i = 0; i < f.routes.size(); ++i) {
    const float g = route_light(f, i, focus);
    if (panning)
      paint_panned_route(p, pan, f, i, g, shade);
    else
      paint_kept_route(p, cache, f, i, g, shade);
  }
}

// Where the planner's arc ends: the airport and its point on screen.
struct PlannerArc {
  std::optional<std::size_t> airport;
  std::optional<ImVec2> end;
};

// The planner's arc to the locked target or the hovered airport.
PlannerArc paint_planner_arc(const tk::Painter& p, const MapUi& map, const MapFrame& f,
                             std::optional<std::size_t> hovered, const std::optional<tk::Rect>& shade) {
  PlannerArc arc;
  if (!f.planner_active || !map.planner_origin) return arc;
  bool strong = false;
  if (map.planner_target) {
    arc.airport = *map.planner_target;
    strong = true;
  } else if (hovered && *hovered != *map.planner_origin) {
    arc.airport = *hovered;
  }
  if (arc.airport && *map.planner_origin < AIRPORTS.size() && *arc.airport < AIRPORTS.size()) {
    const Track track = great_circle_span(AIRPORTS[*map.planner_origin], AIRPORTS[*arc.airport], 0.0, 1.0, 64);
    const int first = tk::vertex_mark(p);
    for (const auto& path : screen_paths(track, f.view, 20.0f)) render::paint_dashed_arc(p, path, ORANGE, f.t, strong);
    shade_from(p, shade, first);
    const data::airports::AirportInfo& e = AIRPORTS[*arc.airport];
    arc.end = nearest_copy(f.view, project(e.lat, e.lon));
  }
  return arc;
}

// The brackets round the selected airport, opening as it is chosen.
void paint_selection(const tk::Painter& p, tk::Context& ctx, const engine::state::GameState& game, const MapUi& map,
                     const MapFrame& f) {
  if (!map.selected || f.planner_active) return;
  const float appear = tk::animate_bool(ctx, tk::Id::make("map_sel_appear").with(uint64_t(*map.selected)), true, 0.35f);
  const Color32 accent = panels::airport_accent(game, *map.selected);
  for (const Marker& m : f.markers)
    if (m.airport == *map.selected) render::paint_lock_brackets(p, m.pos.x, m.pos.y, m.radius, accent, f.t, appear);
}

// The aircraft in flight with their contrails, in the airline's livery.
void paint_planes(const tk::Painter& p, tk::Context& ctx, const MapFrame& f, const air3d::Brand& brand,
                  Color32 airline) {
  for (const PlaneVis& pv : f.planes) render::paint_contrail(p, pv.trail, 4.0f, CONTRAIL, 0.75f);
  const float size = std::clamp(7.0f + 1.4f * std::log2(f.zoom), 7.0f, 12.0f);
  for (std::size_t i = 0; i < f.planes.size(); ++i) {
    const PlaneVis& pv = f.planes[i];
    const bool hot = f.hover.flight == pv.flight;
    const float l = hot ? size * 1.25f : size;
    // Aircraft bunched together (a hub's departures) share their light:
    // added up, their glows would wash out the hub and its label.
    uint32_t near = 0;
    for (std::size_t j = 0; j < i; ++j)
      if (tk::length(f.planes[j].pos - pv.pos) < PLANE_GLOW_NEAR) ++near;
    const float glow = (hot ? 1.4f : 1.0f) / float(1 + near);
    const data::aircraft::AircraftType& type = data::aircraft::AIRCRAFT_TYPES[pv.type_row];
    if (auto sprite = air3d::widgets::map_sprite(ctx, type, brand))
      render::paint_plane_3d(p, pv.pos.x, pv.pos.y, pv.heading, l, *sprite, airline, glow);
    else
      render::paint_plane(p, pv.pos.x, pv.pos.y, pv.heading, l, tk::WHITE, airline, glow);
  }
}

// The planner's marks over everything: the targeting overlay, the origin's
// ping and brackets, the target's reticle and the pointer's.
void paint_planner_marks(const tk::Painter& p, const MapUi& map, const MapFrame& f, const PlannerArc& arc) {
  const double t = f.t;
  render::paint_targeting_overlay(p, f.map_rect, t);
  if (map.planner_origin && *map.planner_origin < AIRPORTS.size()) {
    const data::airports::AirportInfo& o = AIRPORTS[*map.planner_origin];
    const ImVec2 at = nearest_copy(f.view, project(o.lat, o.lon));
    render::paint_ping(p, at.x, at.y, ORANGE, t);
    render::paint_lock_brackets(p, at.x, at.y, (float(o.size) * 0.45f + 5.0f) * render::marker_zoom_factor(f.zoom),
                                ORANGE, t, 1.0f);
  }
  if (map.planner_target && arc.end) render::paint_reticle(p, f.map_rect, arc.end->x, arc.end->y, ORANGE, t, true);
  if (f.hovered && f.pointer) {
    const Color32 soft = theme::ORANGE_SOFT;
    if (f.hover.marker) {
      const ImVec2 at = f.markers[*f.hover.marker].pos;
      render::paint_reticle(p, f.map_rect, at.x, at.y, soft, t, true);
    } else if (!map.planner_target) {
      render::paint_reticle(p, f.map_rect, f.pointer->x, f.pointer->y, soft, t, false);
    }
  }
}

}  // namespace

void paint_map(const tk::Painter& p, tk::Context& ctx, const engine::state::GameState& game, const MapUi& map,
               const MapFrame& f) {
  const std::optional<std::size_t> hovered = hovered_airport(f);
  const Color32 airline = Color32::from_rgb(game.airline.color[0], game.airline.color[1], game.airline.color[2]);
  const air3d::Brand brand = air3d::widgets::brand_of(game);

  // With the vignette in the picture below, what goes over it until the
  // vignette's turn is shaded as the vignette would shade it: the routes'
  // kept strokes once as they are made, the rest as it is drawn.
  const bool vignette_below = paint_still_layers(p, ctx, map, f);
  const std::optional<tk::Rect> shade = vignette_below ? std::optional<tk::Rect>(f.map_rect) : std::nullopt;
  if (map.show_routes) paint_routes(p, ctx, map, f, hovered, shade);
  const PlannerArc arc = paint_planner_arc(p, map, f, hovered, shade);

  if (!vignette_below) render::paint_vignette(p, f.map_rect);
  if (map.show_aircraft && f.zoom >= 1.6f) paint_parked(p, ctx, game, f, brand, airline);
  paint_markers(p, ctx, map, f, hovered, arc.airport);
  paint_selection(p, ctx, game, map, f);
  paint_planes(p, ctx, f, brand, airline);
  // Labels over the markers' and aircraft's glows, which would wash them out.
  if (map.show_labels || f.planner_active) paint_labels(p, map, f);
  if (f.planner_active) paint_planner_marks(p, map, f, arc);
  render::paint_frame(p, f.map_rect, f.planner_active ? ORANGE : FRAME_IDLE);
}

}  // namespace ui::map
