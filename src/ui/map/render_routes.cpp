/*
 * Turns screen polylines and aircraft poses into painter shapes, much of it as added light around
 * solid colour. A route is drawn in two passes: route_strokes builds its shapes from the points,
 * colour and emphasis alone, while paint_route_lights places moving streaks and discs from the
 * clock. Lights and dashes are located by running length along the line, so the lengths must
 * belong to the same points. The state kept between calls is per thread: two tessellated discs and
 * one reusable streak shape.
 */
#include "ui/map/render_routes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/num.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/map/view.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::map::render {

namespace {

using tk::Color32;
constexpr Color32 ROUTE_SHEEN = theme::SHEEN_40;  // added light
constexpr Color32 ROUTE_SHADOW = theme::SHADOW_35;

// A flowing light: a streak STREAK points long behind its head, a glow disc and a core.
constexpr float STREAK = 16.0f;
// How far past its head a light's shapes reach, with the stroke's miter room and fringe.
constexpr float LIGHT_REACH = STREAK + 12.0f;

// The light's two discs, made once at the origin and drawn moved to each light.
constexpr float LIGHT_GLOW = 4.5f;
constexpr float LIGHT_CORE = 1.4f;
// Slot 0 holds the glow disc and slot 1 serves any other radius, so two further radii would keep
// evicting each other. A slot is made again when the radius or the draw list's flags differ from
// those it was made with, or when its disc is empty. The returned reference shows the new disc
// once its slot is rebuilt.
const tk::Tessellation& light_disc(const tk::Painter& p, float radius) {
  struct Made {
    float radius = 0.0f;
    ImDrawListFlags flags = 0;
    tk::Tessellation disc;
  };
  thread_local std::array<Made, 2> made;
  Made& m = made[radius == LIGHT_GLOW ? 0 : 1];
  if (m.radius != radius || m.flags != p.list->Flags || m.disc.pieces.empty()) {
    m.radius = radius;
    m.flags = p.list->Flags;
    tk::Painter whole = p;  // the colours are set when drawn: made at full opacity
    whole.opacity = 1.0f;
    m.disc = tk::tessellate_for(whole, tk::circle_filled({0, 0}, radius, tk::WHITE));
  }
  return m.disc;
}

using engine::num::clamp01;
Color32 added(Color32 c, float k) { return hud::additive(c, clamp01(k)); }

void polyline(const tk::Painter& p, const std::vector<ImVec2>& pts, float w, Color32 c) {
  p.add(tk::PathShape{pts, false, tk::TRANSPARENT, {w, c}});
}

// Only the first n points belong to the outline; the rest of the nine stay zero and would pull the
// shape to the centre.
struct Poly {
  std::array<ImVec2, 9> pts;
  int n;
};
// The silhouette's parts across (u) and along (v, toward the tail), in sizes.
const Poly RIGHT_WING{{{{0.12f, -0.32f}, {0.98f, 0.14f}, {0.98f, 0.27f}, {0.12f, 0.12f}}}, 4};
// Lists the right wing's mirrored points in reverse after the first, so both wings wind the same
// way round.
const Poly LEFT_WING{{{{-0.12f, -0.32f}, {-0.12f, 0.12f}, {-0.98f, 0.27f}, {-0.98f, 0.14f}}}, 4};
const Poly RIGHT_TAIL{{{{0.06f, 0.6f}, {0.4f, 0.83f}, {0.4f, 0.94f}, {0.06f, 0.86f}}}, 4};
const Poly LEFT_TAIL{{{{-0.06f, 0.6f}, {-0.06f, 0.86f}, {-0.4f, 0.94f}, {-0.4f, 0.83f}}}, 4};
const Poly RIGHT_ENGINE{{{{0.38f, -0.12f}, {0.5f, -0.12f}, {0.5f, 0.12f}, {0.38f, 0.12f}}}, 4};
const Poly LEFT_ENGINE{{{{-0.5f, -0.12f}, {-0.38f, -0.12f}, {-0.38f, 0.12f}, {-0.5f, 0.12f}}}, 4};
const Poly FUSELAGE{{{{0.0f, -1.05f},
                          {0.1f, -0.88f},
                          {0.16f, -0.58f},
                          {0.15f, 0.55f},
                          {0.07f, 0.98f},
                          {-0.07f, 0.98f},
                          {-0.15f, 0.55f},
                          {-0.16f, -0.58f},
                          {-0.1f, -0.88f}}},
                        9};
const Poly WINDSCREEN{{{{0.0f, -0.98f}, {0.06f, -0.84f}, {-0.06f, -0.84f}}}, 3};
const Poly FIN{{{{0.0f, 0.62f}, {0.05f, 0.95f}, {-0.05f, 0.95f}}}, 3};

// Darkens by scaling the three colour channels; the result is fully opaque whatever alpha came in.
Color32 times(Color32 c, float k) {
  return {tk::channel(c.r * double(k)), tk::channel(c.g * double(k)), tk::channel(c.b * double(k)), 255};
}

// A zero, negative or NaN glow draws nothing.
void glow_discs(const tk::Painter& p, float x, float y, float l, Color32 A, float h) {
  if (!(h > 0.0f)) return;
  p.add(tk::circle_filled({x, y}, 2.6f * l, hud::additive(A, std::min(0.1f * h, 1.0f))));
  p.add(tk::circle_filled({x, y}, 1.4f * l, hud::additive(A, std::min(0.2f * h, 1.0f))));
}

}  // namespace

// One light for each started 90 points: 24 and 90 both give 1, 91 gives 2 and 200 gives 3. The
// negated test also sends a NaN length to 0.
int flow_lights(float length) {
  if (!(length >= 24.0f)) return 0;
  return std::max(int(std::ceil(length / 90.0f)), 1);
}

// Strokes go from wide to narrow so the faint halo lies under the line. At emphasis 0 the first
// three have strengths 0.05, 0.12 and 0.45; at 1 they reach 0.13, 0.3 and 1. Fewer than two points
// give no shapes.
std::vector<tk::Shape> route_strokes(const std::vector<ImVec2>& P, tk::Color32 C, float e) {
  std::vector<tk::Shape> out;
  if (P.size() < 2) return out;
  const float g = clamp01(e);
  out.push_back(tk::line(P, {11.0f, added(C, 0.08f * g + 0.05f)}));
  out.push_back(tk::line(P, {4.0f, added(C, 0.18f * g + 0.12f)}));
  out.push_back(tk::line(P, {2.0f, tk::tint(tk::lighten(C, 0.15f), clamp01(0.55f * g + 0.45f))}));
  // The white core appears only above emphasis 0.8, so it marks a strongly emphasised route.
  if (g > 0.8f) out.push_back(tk::line(P, {0.7f, hud::additive(tk::WHITE, std::min(0.35f * g, 1.0f))}));
  return out;
}

void paint_route(const tk::Painter& p, const std::vector<ImVec2>& P, tk::Color32 C, float e, double t, double seed) {
  for (const tk::Shape& s : route_strokes(P, C, e)) p.add(s);
  if (P.size() >= 2) paint_route_lights(p, P, cumulative(P), C, e, t, seed);
}

void paint_route_lights(const tk::Painter& p, const std::vector<ImVec2>& P, const std::vector<float>& lengths,
                        tk::Color32 C, float e, double t, double seed) {
  // Lengths of another size than the points would make point_at read mismatched data, so such a
  // call draws nothing.
  if (P.size() < 2 || lengths.size() != P.size() || p.list == nullptr) return;
  const float g = clamp01(e);
  const float L = lengths.back();
  const int n = flow_lights(L);
  if (n == 0) return;
  const float g2 = 0.6f * g + 0.4f;
  const Color32 D = tk::lighten(C, 0.3f);
  // Lights are spaced 90 apart in a cycle that is then stretched onto the route. For L = 200 there
  // are 3 lights and a cycle of 270, which puts neighbouring phases 200 * 90 / 270 = 66.7 points
  // apart.
  const double cycle = 90.0 * n;
  // Everything a light draws lies within LIGHT_REACH of its head: a light
  // whose head is farther out of the clip would be culled shape by shape.
  const tk::Rect shown = p.clip.expand(LIGHT_REACH);
  // The streak's two points are rewritten in place: no allocation per light.
  thread_local tk::Shape streak = tk::line_segment({0, 0}, {0, 0}, {});
  tk::PathShape& seg = std::get<tk::PathShape>(streak);
  const tk::Tessellation& glow = light_disc(p, LIGHT_GLOW);
  const tk::Tessellation& core = light_disc(p, LIGHT_CORE);
  for (int i = 0; i < n; ++i) {
    const double raw = seed * 997.0 + double(float(t)) * 38.0 + 90.0 * i;
    double m = std::fmod(raw, cycle);
    // fmod keeps the sign of its first argument, so a negative seed or time needs one cycle added
    // to land in range.
    if (m < 0.0) m += cycle;
    const float s = float(m / cycle * L);
    // Even lights run from the first point to the last and odd ones the other way, so the tail
    // below is looked up on opposite sides of the head.
    const bool forward = i % 2 == 0;
    const float pos = forward ? s : L - s;
    const ImVec2 head = point_at(P, lengths, pos).first;
    if (!shown.contains(head)) continue;
    const ImVec2 tail = point_at(P, lengths, forward ? std::max(pos - STREAK, 0.0f) : std::min(pos + STREAK, L)).first;
    // Fades a light within 20 points of either end, which hides its jump back to the start of the
    // cycle. At pos 5 the strength is 0.25.
    const float f = std::clamp(std::min(pos, L - pos) / 20.0f, 0.0f, 1.0f);
    seg.points.resize(2);
    seg.points[0] = tail;
    seg.points[1] = head;
    seg.stroke = {2.2f, added(D, 0.55f * f * g2)};
    p.add(streak);
    tk::add_tessellation_at(p, glow, head, added(C, 0.22f * f * g2));
    tk::add_tessellation_at(p, core, head, hud::additive(tk::WHITE, std::min(0.85f * f * g2, 1.0f)));
  }
}

void paint_dashed_arc(const tk::Painter& p, const std::vector<ImVec2>& P, tk::Color32 C, double t, bool strong) {
  if (P.size() < 2) return;
  polyline(p, P, 10.0f, hud::additive(C, strong ? 0.16f : 0.08f));
  const std::vector<float> lengths = cumulative(P);
  const float L = lengths.back();
  const Color32 dash = tk::lighten(C, 0.15f);
  // The pattern repeats every 23 points: a 14 point dash and a 9 point gap. At t = 0.5 the shift
  // is 21, so the first dash would cover -21 to -7 and is skipped, and the next covers 2 to 16.
  // Dashes crossing either end are cut to the line.
  for (float o = -std::fmod(float(t) * 42.0f, 23.0f); o < L; o += 23.0f) {
    if (!(o + 14.0f > 0.0f)) continue;
    const ImVec2 a = point_at(P, lengths, std::max(o, 0.0f)).first;
    const ImVec2 b = point_at(P, lengths, std::min(o + 14.0f, L)).first;
    p.add(tk::line_segment(a, b, {strong ? 2.6f : 2.0f, dash}));
  }
  if (strong) polyline(p, P, 0.8f, ROUTE_SHEEN);
}

void paint_plane(const tk::Painter& p, float x, float y, float heading, float l, tk::Color32 B, tk::Color32 A, float h) {
  glow_discs(p, x, y, l, A, h);
  const float th = heading * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(th), s = std::sin(th);
  // Rotates and scales the outline first and adds the shift afterwards in screen space, so the
  // shadow falls the same way for every heading. At heading 90 the nose (0, -1.05) lands 1.05 * l
  // to the right of x.
  auto place = [&](const Poly& poly, ImVec2 shift) {
    std::vector<ImVec2> out(std::size_t(poly.n));
    for (int i = 0; i < poly.n; ++i) {
      const ImVec2 q = poly.pts[std::size_t(i)];
      out[std::size_t(i)] = ImVec2(x + l * (q.x * c - q.y * s), y + l * (q.x * s + q.y * c)) + shift;
    }
    return out;
  };
  const ImVec2 shadow_off(0.35f * l, 0.45f * l);
  const Color32 shadow = ROUTE_SHADOW;
  for (const Poly* poly : {&RIGHT_WING, &LEFT_WING, &RIGHT_TAIL, &LEFT_TAIL, &FUSELAGE})
    p.add(tk::convex_polygon(place(*poly, shadow_off), shadow, {}));
  const Color32 wing = times(B, 0.88f), engine = times(B, 0.7f), screen = times(B, 0.65f);
  // Wings, tail and engines go before the fuselage so it covers their inner edges; windscreen and
  // fin must follow it to be seen.
  for (const Poly* poly : {&RIGHT_WING, &LEFT_WING, &RIGHT_TAIL, &LEFT_TAIL})
    p.add(tk::convex_polygon(place(*poly, {}), wing, {}));
  p.add(tk::convex_polygon(place(RIGHT_ENGINE, {}), engine, {}));
  p.add(tk::convex_polygon(place(LEFT_ENGINE, {}), engine, {}));
  p.add(tk::convex_polygon(place(FUSELAGE, {}), B, {}));
  p.add(tk::convex_polygon(place(WINDSCREEN, {}), screen, {}));
  p.add(tk::convex_polygon(place(FIN, {}), A, {}));
}

// The angle is in radians, unlike the headings. Corners run top left, top right, bottom right,
// bottom left before turning, and paint_plane_3d pairs its texture corners with that order.
std::array<ImVec2, 4> plane_quad(ImVec2 centre, float h, float a) {
  const float c = std::cos(a), s = std::sin(a);
  const ImVec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  std::array<ImVec2, 4> out;
  for (int i = 0; i < 4; ++i) {
    const ImVec2 q = corners[i];
    out[std::size_t(i)] = centre + ImVec2(q.x * c - q.y * s, q.x * s + q.y * c);
  }
  return out;
}

void paint_plane_3d(const tk::Painter& p, float x, float y, float heading, float l, ImTextureID picture,
                    tk::Color32 A, float h) {
  glow_discs(p, x, y, l, A, h);
  const auto q = plane_quad({x, y}, 1.25f * l, heading * std::numbers::pi_v<float> / 180.0f);
  tk::MeshShape m;
  m.texture = picture;
  const ImVec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) m.vertices.push_back({q[std::size_t(i)], uv[i], tk::WHITE});
  m.indices = {0, 1, 2, 0, 2, 3};
  p.add(m);
}

// Builds a ribbon with two vertices per point. The first point is the faded end, at 0.3 of the
// width and no light; the last has full width and strength k. Halfway along, the light is a
// quarter of k.
void paint_contrail(const tk::Painter& p, const std::vector<ImVec2>& P, float w, tk::Color32 C, float k) {
  const std::size_t n = P.size();
  if (n < 2) return;
  tk::MeshShape m;
  m.vertices.reserve(2 * n);
  m.indices.reserve(6 * (n - 1));
  for (std::size_t i = 0; i < n; ++i) {
    // The last point has no successor, so it takes the direction of the segment before it.
    const ImVec2 d = i + 1 < n ? P[i + 1] - P[i] : P[i] - P[i - 1];
    ImVec2 nrm(-d.y, d.x);
    const float len = tk::length(nrm);
    // Two equal neighbouring points leave a zero normal; skipping the division avoids NaN vertices
    // and only pinches the ribbon there.
    if (len > 0.0f) nrm = nrm / len;
    const float q = float(i) / float(n - 1);
    const float half = (0.7f * q + 0.3f) * w * 0.5f;
    const Color32 c = hud::additive(C, std::clamp(k * q * q, 0.0f, 1.0f));
    m.add_vertex(P[i] + nrm * half, c);
    m.add_vertex(P[i] - nrm * half, c);
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // Vertices 2i and 2i + 1 are the two sides at point i. The first step gives triangles 0, 1, 2
    // and 1, 3, 2, which share the edge 1 to 2.
    m.add_triangle(2 * i, 2 * i + 1, 2 * i + 2);
    m.add_triangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
  }
  p.add(m);
}

}  // namespace ui::map::render
