/*
 * Turns the game state and the current view into flat lists of markers, routes and planes in
 * screen points, and finds which of them lies under the pointer. scene_facts is gathered first,
 * and marker_kind and marker_alpha read it for each airport. The world repeats sideways, so one
 * airport or flight can yield several entries, one per visible copy. Great circle tracks are kept
 * in MapUi by airport pair, while their screen paths live in RouteScreenCache and last only as
 * long as the view stays the same.
 */
#include "ui/map/scene.hpp"

#include <algorithm>
#include <cmath>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/geo.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/memory.hpp"

namespace ui::map {

namespace {

using data::airports::AIRPORTS;
using engine::state::FlightStatus;

bool contains(const std::vector<uint64_t>& v, uint64_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

SceneFacts scene_facts(const engine::state::GameState& game) {
  SceneFacts f;
  f.bases = game.bases();
  f.served = game.served_airports();
  // marker_kind looks airports up here by binary search, which needs the list sorted.
  std::sort(f.served.begin(), f.served.end());
  f.home = game.airline.home_airport;
  return f;
}

// The order of the tests decides: a base that is also served stays a Base, and the home airport
// counts as Airport even if it isn't open.
Kind marker_kind(const engine::state::GameState& game, const SceneFacts& facts, uint64_t airport) {
  if (contains(facts.bases, airport)) return Kind::Base;
  if (std::binary_search(facts.served.begin(), facts.served.end(), airport)) return Kind::Served;
  if (airport == facts.home) return Kind::Airport;
  if (game.airport_open(airport)) return Kind::Airport;
  return Kind::Locked;
}

// An empty result means the marker is left out altogether. Airports that pass the filters get 1;
// bases, served airports and, while planning, all others stay visible at 0.35. The airport must be
// a valid index into the table.
std::optional<float> marker_alpha(const MapUi& map, const SceneFacts& facts, Kind kind, uint64_t airport,
                                  bool planner_active) {
  const data::airports::AirportInfo& info = AIRPORTS[airport];
  const bool retained = kind == Kind::Base || kind == Kind::Served || planner_active;
  const bool continent_ok = !map.continent_filter || *map.continent_filter == info.continent;
  std::optional<float> alpha;
  if (continent_ok && !map.country_filter) alpha = 1.0f;
  else if (continent_ok && *map.country_filter == info.country) alpha = 1.0f;
  else if (retained) alpha = 0.35f;
  // Keeps the selected airport on the map when the filters would have removed it.
  if (!alpha && map.selected == airport) alpha = 0.35f;
  // Until an origin is picked, airports that aren't bases are dimmed: 1 becomes 0.4 and 0.35
  // becomes 0.14. hit_test then ignores the locked ones, as they fall below 0.5.
  if (alpha && planner_active && !map.planner_origin && !contains(facts.bases, airport)) *alpha *= 0.4f;
  return alpha;
}

std::vector<Marker> build_markers(const engine::state::GameState& game, const MapUi& map, const SceneFacts& facts,
                                  const View& view, float zoom, bool planner_active, const tk::Rect& shown) {
  std::vector<Marker> out;
  out.reserve(214);
  const auto [wmin, wmax] = view.world_rect();
  // A margin of 40 screen points in world units, so a marker centred just outside the view still
  // shows its edge.
  const double m = 40.0 / view.scale;
  const tk::Rect reach = shown.expand(MARKER_REACH);
  for (std::size_t i = 0; i < AIRPORTS.size(); ++i) {
    const data::airports::AirportInfo& info = AIRPORTS[i];
    const PointD w = project(info.lat, info.lon);
    if (!(w.y >= wmin.y - m && w.y <= wmax.y + m)) continue;
    bool any = false;
    // Tests whether some copy of the world puts the airport in view before the costlier kind and
    // alpha lookups are made.
    for (int k = -2; k <= 2 && !any; ++k) any = w.x + k >= wmin.x - m && w.x + k <= wmax.x + m;
    if (!any) continue;
    const Kind kind = marker_kind(game, facts, i);
    const std::optional<float> alpha = marker_alpha(map, facts, kind, i, planner_active);
    if (!alpha) continue;
    const float radius = render::marker_radius(kind, info.size, zoom);
    for (int k = -2; k <= 2; ++k) {
      if (!(w.x + k >= wmin.x - m && w.x + k <= wmax.x + m)) continue;
      const ImVec2 at = view.to_screen(w, double(k));
      if (reach.contains(at)) out.push_back({i, at, radius, *alpha, kind});
    }
  }
  sort_markers(out);
  return out;
}

// Lower kinds and smaller airports come first, so painting in list order leaves bases and large
// airports on top. The stable sort keeps ties in their earlier order, so overlapping equals don't
// swap between frames.
void sort_markers(std::vector<Marker>& markers) {
  std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) {
    const uint8_t sa = AIRPORTS[a.airport].size, sb = AIRPORTS[b.airport].size;
    if (a.kind != b.kind) return a.kind < b.kind;
    return sa < sb;
  });
}

// Empty means the route has no daily figures yet, which route_colour shows differently from a
// profit of zero.
std::optional<int64_t> profit_7d(const engine::state::GameState& game, const engine::state::Route& route) {
  if (route.daily_profit.empty()) return std::nullopt;
  return game.route_profit_7d(route.id);
}

// Blue without figures, red for a loss; a profit of exactly zero counts as green.
tk::Color32 route_colour(const std::optional<int64_t>& profit) {
  if (!profit) return theme::ACCENT_BLUE;
  if (*profit < 0) return theme::NEGATIVE_RED;
  return theme::POSITIVE_GREEN;
}

// Builds the track on first use and returns the stored one after that. The key has the origin in
// the upper 32 bits, so A to B and B to A are separate entries. Both airports must be valid
// indices, which build_routes checks beforehand.
const Track& route_track(MapUi& map, uint64_t origin, uint64_t dest) {
  const uint64_t key = (origin << 32) ^ dest;
  auto it = map.tracks.find(key);
  if (it == map.tracks.end())
    it = map.tracks.emplace(key, great_circle_span(AIRPORTS[origin], AIRPORTS[dest], 0.0, 1.0, 64)).first;
  return it->second;
}

// Paths and strokes are in screen points, so any change of rectangle, centre or scale makes them
// stale. The comparison is exact: the smallest pan clears both, and a still camera keeps them.
void RouteScreenCache::use_view(const View& v) {
  const bool same = view && view->rect == v.rect && view->centre.x == v.centre.x && view->centre.y == v.centre.y &&
                    view->scale == v.scale;
  if (same) return;
  view = v;
  paths.clear();
  strokes.clear();
}

RouteScreenCache& route_screen_cache(tk::Context& ctx) {
  const tk::Id id = tk::Id::make("map_route_screen");
  if (RouteScreenCache* c = tk::temp_get_mut<RouteScreenCache>(ctx, id)) return *c;
  tk::temp_insert(ctx, id, RouteScreenCache{});
  // Fetched again after the insert so that the caller gets the stored cache and not the temporary
  // one.
  return *tk::temp_get_mut<RouteScreenCache>(ctx, id);
}

const std::vector<std::vector<ImVec2>>& route_screen_paths(RouteScreenCache& cache, MapUi& map, uint64_t origin,
                                                           uint64_t dest, const View& view) {
  // Has to come before the lookup, or a path made for the previous view could be returned.
  cache.use_view(view);
  const uint64_t key = (origin << 32) ^ dest;
  auto it = cache.paths.find(key);
  if (it == cache.paths.end())
    it = cache.paths.emplace(key, screen_paths(route_track(map, origin, dest), view, 20.0f)).first;
  return it->second;
}

// Passing a null cache projects each route afresh; the tracks still come from MapUi. Routes with
// an airport outside the table are skipped, so a position in the result need not match one in
// game.routes.
std::vector<RouteVis> build_routes(const engine::state::GameState& game, MapUi& map, const View& view,
                                   RouteScreenCache* cache) {
  std::vector<RouteVis> out;
  out.reserve(game.routes.size());
  for (const engine::state::Route& r : game.routes) {
    if (r.origin >= AIRPORTS.size() || r.dest >= AIRPORTS.size()) continue;
    RouteVis v;
    v.paths = cache != nullptr ? route_screen_paths(*cache, map, r.origin, r.dest, view)
                               : screen_paths(route_track(map, r.origin, r.dest), view, 20.0f);
    v.profit_7d = profit_7d(game, r);
    v.origin = r.origin;
    v.dest = r.dest;
    v.id = r.id;
    v.colour = route_colour(v.profit_7d);
    out.push_back(std::move(v));
  }
  return out;
}

// Carry is in minutes, added on top of the whole game minute so planes move smoothly. For a
// departure at 600, a delay of 15 and a block of 120, minute 675 gives 60 / 120 = 0.5, and a carry
// of 0.6 makes it 0.505.
double flight_progress(const engine::state::Flight& f, uint64_t minute, double carry) {
  const uint64_t start = f.sched_dep + f.delay_min;
  // The minutes are unsigned, so subtracting before departure would wrap to a huge number.
  const double elapsed = minute > start ? double(minute - start) : 0.0;
  const double block = double(f.block_min);
  const double p = block > 0.0 ? std::min(elapsed / block, 1.0) : 1.0;
  return std::clamp(p + carry / std::max(block, 1.0), 0.0, 1.0);
}

float flight_heading(const engine::state::Flight& f, double p) {
  const data::airports::AirportInfo& a = AIRPORTS[f.origin];
  const data::airports::AirportInfo& b = AIRPORTS[f.dest];
  // At the destination the bearing to it is undefined, so the last stretch uses the point at 0.99
  // instead.
  const auto [lat, lon] = engine::geo::great_circle_point(a.lat, a.lon, b.lat, b.lon, p >= 0.995 ? 0.99 : p);
  const double h = engine::geo::initial_bearing_deg(lat, lon, b.lat, b.lon);
  // Brings a negative bearing into 0 to 360: -90 becomes 270.
  return float(std::fmod(h + 360.0, 360.0));
}

double trail_fraction(double length, double scale) {
  // Aims for a trail 80 points long on screen, as a share of the whole track. A 400 point track
  // gives 0.2; one of 100 points is held to 0.6 and one of 2000 to 0.08.
  return std::min(0.6, std::max(0.08, 80.0 / std::max(length * scale, 1.0)));
}

double plane_track_length(const data::airports::AirportInfo& a, const data::airports::AirportInfo& b) {
  const Track whole = great_circle_span(a, b, 0.0, 1.0, 12);
  double length = 0.0;
  for (std::size_t i = 1; i < whole.points.size(); ++i)
    length += std::hypot(whole.points[i].x - whole.points[i - 1].x, whole.points[i].y - whole.points[i - 1].y);
  return length;
}

std::vector<PlaneVis> build_planes(const engine::state::GameState& game, const View& view, double carry,
                                   const tk::Rect& shown, std::unordered_map<uint64_t, double>* lengths) {
  std::vector<PlaneVis> out;
  const tk::Rect reach = shown.expand(PLANE_REACH);
  for (const engine::state::Flight& f : game.flights) {
    if (f.status != FlightStatus::Departed && f.status != FlightStatus::InFlight) continue;
    // The airport checks must come before the table lookups below.
    if (f.block_min == 0 || f.origin >= AIRPORTS.size() || f.dest >= AIRPORTS.size()) continue;
    const engine::state::Aircraft* ac = game.aircraft_by_id(f.aircraft_id);
    if (ac == nullptr) continue;
    const double p = flight_progress(f, game.minute, carry);
    const data::airports::AirportInfo& a = AIRPORTS[f.origin];
    const data::airports::AirportInfo& b = AIRPORTS[f.dest];
    double length = 0.0;
    if (lengths != nullptr) {
      // The length depends on the airport pair and not on the view, so the caller may keep this
      // map while the camera moves.
      const uint64_t key = (f.origin << 32) ^ f.dest;
      auto it = lengths->find(key);
      if (it == lengths->end()) it = lengths->emplace(key, plane_track_length(a, b)).first;
      length = it->second;
    } else {
      length = plane_track_length(a, b);
    }
    const double frac = trail_fraction(length, view.scale);
    // The trail ends at the plane's present progress, which is why its last point below is also
    // the plane's position.
    const Track trail = great_circle_span(a, b, std::max(p - frac, 0.0), p, 20);
    const auto offsets = view.offsets(trail.min, trail.max, 30.0f);
    if (offsets.empty()) continue;
    const float heading = flight_heading(f, p);
    const data::aircraft::AircraftType& type = engine::state::GameState::ac_type(*ac);
    // The row comes from the distance between two addresses, so ac_type must return a reference
    // into AIRCRAFT_TYPES; a copy would give a meaningless number.
    const std::size_t type_row = std::size_t(&type - data::aircraft::AIRCRAFT_TYPES.data());
    for (double k : offsets) {
      if (!reach.intersects(tk::Rect::from_min_max(view.to_screen(trail.min, k), view.to_screen(trail.max, k))))
        continue;
      PlaneVis v;
      v.trail.reserve(trail.points.size());
      for (const PointD& q : trail.points) v.trail.push_back(view.to_screen(q, k));
      v.pos = v.trail.empty() ? view.rect_centre() : v.trail.back();
      v.type_row = type_row;
      v.flight = f.id;
      v.heading = heading;
      out.push_back(std::move(v));
    }
  }
  return out;
}

// Markers win over planes and planes over routes, whatever the distances; within a group the
// nearest wins. Marker and route come back as positions in the given lists, so they hold only for
// those lists, while flight is the flight's id.
Hover hit_test(ImVec2 pointer, const std::vector<Marker>& markers, const std::vector<PlaneVis>& planes,
               const std::vector<RouteVis>& routes, bool planner_active) {
  Hover h;
  const float slack = planner_active ? 16.0f : 7.0f;
  float best = tk::INF;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const Marker& m = markers[i];
    if (planner_active && m.kind == Kind::Locked && m.alpha < 0.5f) continue;
    const float d = tk::length(m.pos - pointer);
    // A marker of radius 5 is hit within 12 points normally and within 21 while planning.
    if (d <= m.radius + slack && d < best) {
      best = d;
      h.marker = i;
    }
  }
  // While planning only airports can be picked, so planes and routes are never tested.
  if (h.marker || planner_active) return h;
  best = tk::INF;
  for (const PlaneVis& p : planes) {
    const float d = tk::length(p.pos - pointer);
    if (d <= 12.0f && d < best) {
      best = d;
      h.flight = p.flight;
    }
  }
  if (h.flight) return h;
  best = tk::INF;
  for (std::size_t i = 0; i < routes.size(); ++i) {
    float d = tk::INF;
    // A route may be drawn as several paths, and the nearest of them counts.
    for (const auto& path : routes[i].paths) d = std::min(d, distance_to_polyline(pointer, path));
    if (d <= 6.0f && d < best) {
      best = d;
      h.route = i;
    }
  }
  return h;
}

}  // namespace ui::map
