#include "ui/air3d/material.hpp"

#include <algorithm>
#include <cmath>

#include "engine/num.hpp"
#include "ui/air3d/mesh.hpp"

namespace ui::air3d {

V3 mixv(V3 a, V3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float smooth(float t) {
  const float c = std::clamp(t, 0.0f, 1.0f);
  return c * c * (3.0f - 2.0f * c);
}

namespace paint {

float Mask::sample(float u, float v) const {
  const std::size_t col = std::min(w - 1, engine::num::saturate<std::size_t>(std::floor(double(u) * double(w))));
  const std::size_t row = std::min(h - 1, engine::num::saturate<std::size_t>(std::floor(double(v) * double(h))));
  return data[row * w + col];
}

namespace {

using Rgb = std::array<float, 3>;

// (b / 255)^2.2 for every byte, made once: the shading threads call for
// colours hundreds of thousands of times a picture.
const std::array<float, 256>& linear_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = std::pow(float(i) / 255.0f, 2.2f);
    return t;
  }();
  return table;
}

Rgb rgb(uint8_t r, uint8_t g, uint8_t b) {
  const auto& t = linear_table();
  return {t[r], t[g], t[b]};
}

Rgb scaled(const Rgb& c, float k) { return {c[0] * k, c[1] * k, c[2] * k}; }
Rgb lerp(const Rgb& a, const Rgb& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// ---- finishes ----------------------------------------------------------------

Material painted(const Rgb& c, float reflectance = 0.05f) { return {c, reflectance, 0.5f, 60.0f, {}, false}; }
Material bare_metal(const Rgb& c) { return {c, 0.55f, 0.9f, 90.0f, {}, true}; }
Material dark_matte(const Rgb& c, float reflectance) { return {c, reflectance, 0.08f, 12.0f, {}, false}; }
Material glass() { return {rgb(14, 18, 28), 0.3f, 1.2f, 120.0f, {}, false}; }

// ---- the livery's colours ---------------------------------------------------

LiveryColours livery_colours(const std::array<uint8_t, 3>& bytes) {
  LiveryColours c;
  c.body = rgb(bytes[0], bytes[1], bytes[2]);
  const auto darken = [](uint8_t b) { return engine::num::round_u8(double(b) * 0.55); };
  c.dark = rgb(darken(bytes[0]), darken(bytes[1]), darken(bytes[2]));
  c.light = luminance(c.body) > 0.55f;
  c.title = c.light ? c.dark : scaled(c.body, 0.85f);
  return c;
}

// ---- wing and fin -------------------------------------------------------------

// The wing's edges at a span, as spec::Wing gives them, with the sweep's
// tangent and the tip's trailing edge taken from the painter.
float wing_le(const Painter& pt, float y) { return pt.spec.wing.root_le_x + pt.wing_sweep_tan * y; }

float wing_te(const Painter& pt, float y) {
  const spec::Wing& w = pt.spec.wing;
  if (y <= w.kink_y) return w.root_te_x + (y / w.kink_y) * (w.kink_te_x - w.root_te_x);
  return w.kink_te_x + (y - w.kink_y) / (w.semi_span - w.kink_y) * (pt.wing_tip_te - w.kink_te_x);
}

Material wing(const Painter& pt, V3 p, V3 n) {
  const float span = std::max(std::fabs(p.y) - pt.spec.body_half_width, 0.0f);
  const float le = wing_le(pt, span);
  const float te = wing_te(pt, span);
  const float f = (p.x - le) / (te - le);
  if (f < 0.06f) return bare_metal(rgb(196, 202, 212));
  Rgb c = n.z > 0.0f ? rgb(198, 204, 214) : rgb(176, 184, 198);
  // Two panel lines along the span.
  if (std::fabs(f - 0.12f) < 0.005f || std::fabs(f - 0.78f) < 0.006f) c = scaled(c, 0.6f);
  return painted(c, 0.03f);
}

// A hexagon with corners at top and bottom, squeezed to 0.9 of its width.
bool in_hexagon(float dx, float dz, float k, float r) {
  const float ax = std::fabs(dx) / 0.9f;
  const float lim = 0.866f * k * r;
  return ax <= lim && 0.866f * std::fabs(dz) + 0.5f * ax <= lim;
}

// Size of the fin badge: its radius, and the code's box within it.
float badge_radius(const spec::Spec& s) {
  const spec::Fin& f = s.fin;
  const float t = std::clamp((s.logo_z - f.root_z) / (f.tip_z - f.root_z), 0.0f, 1.0f);
  const float root_chord = f.root_te_x - f.root_le_x;
  const float chord = root_chord + ((f.tip_te_x - f.tip_le_x) - root_chord) * t;
  return std::min(0.3f * chord, 1.2f);
}

Material fin(const Painter& pt, V3 p) {
  const spec::Spec& s = pt.spec;
  const LiveryColours& lc = pt.colours;
  const float dx = p.x - s.logo_x;
  const float dz = p.z - s.logo_z;
  const float r = pt.badge_r;
  const Rgb badge_white = rgb(250, 251, 253);
  const Rgb fill = lc.light ? lc.dark : badge_white;
  const Rgb ring = lc.light ? badge_white : lc.body;

  if (!in_hexagon(dx, dz, 1.0f, r)) return painted(lc.body);
  if (in_hexagon(dx, dz, 0.82f, r) && !in_hexagon(dx, dz, 0.76f, r)) return painted(ring);

  const paint::Mask& code = pt.livery.code;
  const float height = pt.code_h;
  const float width = pt.code_w;
  float u = 0.5f + dx / width;
  const float v = 0.5f - dz / height;
  // Mirrored on the +y side, so the code reads right from both sides.
  if (p.y > 0.0f) u = 1.0f - u;
  if (u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f) {
    const float m = code.sample(u, v);
    if (m > 0.0f) return painted(lerp(fill, ring, std::min(1.0f, m)));
  }
  return painted(fill);
}

// ---- fuselage -----------------------------------------------------------------

// Even-odd containment of (x, z) in a closed polygon of the side view.
bool polygon_contains(const std::vector<spec::P2>& poly, float x, float z) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const spec::P2& a = poly[i];
    const spec::P2& b = poly[j];
    if ((a.v > z) != (b.v > z)) {
      const float at = a.x + (z - a.v) * (b.x - a.x) / (b.v - a.v);
      if (at > x) inside = !inside;
    }
  }
  return inside;
}

float segment_distance(const spec::P2& a, const spec::P2& b, float x, float z) {
  const float ex = b.x - a.x, ez = b.v - a.v;
  const float len2 = ex * ex + ez * ez;
  float t = len2 > 0.0f ? ((x - a.x) * ex + (z - a.v) * ez) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float dx = x - (a.x + t * ex), dz = z - (a.v + t * ez);
  return std::sqrt(dx * dx + dz * dz);
}

float edge_distance(const std::vector<spec::P2>& poly, float x, float z) {
  float best = INFINITY;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    best = std::min(best, segment_distance(poly[j], poly[i], x, z));
  return best;
}

// The painted name along the cabin: the full name when its letters would be
// at least 0.45 m high, else the first word at a readable height. Sets the
// painter's mask and the name's length and height.
void title_size(const spec::Spec& s, const LiveryView& livery, Painter& pt) {
  const auto fitted = [&](const paint::Mask& m) {
    const float by_len = s.title_len * float(m.h) / float(m.w);
    return std::isnan(by_len) ? s.title_height : std::min(s.title_height, by_len);
  };
  const paint::Mask* mask = &livery.name;
  float hl = fitted(livery.name);
  if (!(hl >= 0.45f)) {
    mask = &livery.word;
    hl = std::max(fitted(livery.word), std::min(s.title_height, 0.45f));
  }
  pt.title_mask = mask;
  pt.title_h = hl;
  pt.title_w = float(mask->w) * hl / float(mask->h);
}

void title(const Painter& pt, V3 p, Rgb& base) {
  const spec::Spec& s = pt.spec;
  const float hl = pt.title_h;
  const float lt = pt.title_w;
  const float u = p.y <= 0.0f ? (p.x - s.title_x) / lt : (s.title_x + lt - p.x) / lt;
  const float v = (s.title_z + hl / 2.0f - p.z) / hl;
  if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return;
  const float m = pt.title_mask->sample(u, v);
  if (m > 0.0f) base = lerp(base, pt.colours.title, std::min(1.0f, m));
}

// Whether the window of a row centred at station xc is there: not at a
// door unless beside an overwing exit, and within the row.
bool window_exists(const spec::Spec& s, const spec::Windows& row, float xc) {
  bool near_exit = false;
  bool at_door = false;
  for (const spec::Door& d : s.doors) {
    if (d.kind == spec::door_kind::OVERWING_EXIT && std::fabs(xc - (d.x + d.w / 2.0f)) < 0.6f * row.pitch)
      near_exit = true;
    if ((d.kind == spec::door_kind::PASSENGER || d.kind == spec::door_kind::OVERWING_EXIT) &&
        d.x - 0.15f < xc && xc < d.x + d.w + 0.15f)
      at_door = true;
  }
  bool in_gap = false;
  for (const spec::Span& g : row.gaps)
    if (g.x0 < xc && xc < g.x1) in_gap = true;
  const bool exists = in_gap ? near_exit : (!at_door || near_exit);
  return exists && row.x0 <= xc && xc <= row.x1;
}

// Window stations a row may hold at most, for the painter's table; a row
// longer than this is looked up station by station.
constexpr std::size_t MAX_WINDOWS = 4096;

Material fuselage(const Painter& pt, V3 p, V3 n) {
  const spec::Spec& s = pt.spec;
  const float x = p.x, y = p.y, z = p.z;
  // The crown is read only where a test needs it.
  float crown_value = 0.0f;
  bool crown_known = false;
  const auto crown = [&] {
    if (!crown_known) {
      crown_value = spec::mono(s.crown, x);
      crown_known = true;
    }
    return crown_value;
  };
  const bool side = std::fabs(n.y) > 0.32f && std::fabs(n.z) < 0.92f;
  const Rgb frame = rgb(40, 44, 52);

  // Cockpit: the windshield, the side panes and the dark band. A type
  // without a usable windshield polygon simply has no cockpit painted.
  const bool has_cockpit = !s.cockpit.empty() && s.cockpit.front().size() >= 4;
  float z_sill = -INFINITY;
  if (has_cockpit) {
    const auto& w = s.cockpit.front();
    const spec::P2 p0 = w[0], p2 = w[2], p3 = w[3];
    z_sill = p0.v + (p3.v - p0.v) * (x - p0.x) / (p3.x - p0.x);
    const float x_rear = p3.x + (p2.x - p3.x) * (z - p3.v) / (p2.v - p3.v);
    if (x > p0.x - 0.7f && z >= z_sill && x <= x_rear) {
      if (z - z_sill < 0.04f || std::fabs(y) < 0.045f || x_rear - x < 0.035f) return painted(frame);
      return glass();
    }
    if (side) {
      for (std::size_t i = 1; i < s.cockpit.size(); ++i) {
        const auto& pane = s.cockpit[i];
        if (pane.empty() || !polygon_contains(pane, x, z)) continue;
        return edge_distance(pane, x, z) < 0.035f ? painted(frame) : glass();
      }
      if (s.window_band) {
        if (p0.x - 0.3f < x && x <= pt.cockpit_last_x + 0.18f && z < crown() - 0.06f && z > z_sill - 0.14f)
          return painted(rgb(18, 20, 24));
      }
    }
  }

  // Base: white with the livery sweeping up from the keel towards the tail.
  Rgb base = rgb(244, 246, 250);
  if (x > s.sweep_start_x) {
    const float sw = std::pow(std::clamp((x - s.sweep_start_x) / (s.sweep_end_x - s.sweep_start_x), 0.0f, 1.0f),
                              4.0f / 3.0f);
    const float keel = spec::mono(s.keel, x);
    const float top = crown();
    const float hgt = std::clamp((z - keel) / std::max(top - keel, 0.001f), 0.0f, 1.0f);
    if (sw > hgt) base = pt.colours.body;
    if (sw < 0.999f && std::fabs(hgt - sw) < 0.02f) base = rgb(250, 236, 214);
  }
  if (x < s.radome_len && z < crown() - 0.05f) base = lerp(base, rgb(206, 210, 218), 0.5f);

  if (side) {
    title(pt, p, base);

    for (const spec::Door& d : s.doors) {
      if (d.kind == spec::door_kind::LOWER_CARGO && !(y > 0.0f)) continue;
      if (d.kind == spec::door_kind::MAIN_CARGO && !(y <= 0.0f)) continue;
      // The outline is drawn within 0.018 m of the door's edge and its window
      // lies inside it: half a metre clear of the door neither can be hit.
      if (std::fabs(x - (d.x + d.w / 2.0f)) > d.w / 2.0f + 0.5f || std::fabs(z - (d.z + d.h / 2.0f)) > d.h / 2.0f + 0.5f)
        continue;
      const float outline = rounded_box(x, z, d.x + d.w / 2.0f, d.z + d.h / 2.0f, d.w / 2.0f, d.h / 2.0f, 0.14f);
      if (std::fabs(outline) < 0.018f) return painted(lerp(base, rgb(90, 98, 112), 0.7f));
      if (d.kind == spec::door_kind::PASSENGER &&
          rounded_box(x, z, d.x + d.w / 2.0f, d.z + 0.66f * d.h, 0.10f, 0.14f, 0.08f) < 0.0f)
        return glass();
    }

    for (std::size_t r = 0; r < s.windows.size(); ++r) {
      const spec::Windows& row = s.windows[r];
      const double k = engine::num::round_half_away(double((x - row.x0) / row.pitch));
      const float xc = float(k) * row.pitch + row.x0;
      const std::vector<uint8_t>& known = pt.windows[r];
      const bool exists =
          k >= 0.0 && k < double(known.size()) ? known[std::size_t(k)] != 0 : window_exists(s, row, xc);
      if (!exists) continue;
      const float d = rounded_box(x, z, xc, row.z, row.w / 2.0f, row.h / 2.0f, 0.45f * row.w);
      if (d < 0.0f) return glass();
      if (d < 0.025f) return painted(rgb(170, 178, 192));
    }
  }

  if (std::fabs(y) < 0.12f && std::fabs(x - s.beacon_x) < 0.16f && z > crown() - 0.08f) {
    Material m = painted(rgb(200, 30, 26));
    m.emission = {0.9f, 0.05f, 0.03f};
    return m;
  }
  return painted(base);
}

}  // namespace

float linear(uint8_t byte) { return linear_table()[byte]; }

float luminance(const std::array<float, 3>& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

float rounded_box(float x, float z, float cx, float cz, float a, float b, float r) {
  const float qx = std::fabs(x - cx) - (a - r);
  const float qz = std::fabs(z - cz) - (b - r);
  const float ox = std::max(qx, 0.0f), oz = std::max(qz, 0.0f);
  return std::sqrt(ox * ox + oz * oz) + std::min(std::max(qx, qz), 0.0f) - r;
}

Painter::Painter(const spec::Spec& s, const LiveryView& view)
    : spec(s), livery(view), colours(livery_colours(view.colour)) {
  wing_sweep_tan = std::tan(spec::rad(s.wing.sweep));
  wing_tip_te = s.wing.le(s.wing.semi_span) + s.wing.tip_chord;
  badge_r = badge_radius(s);
  code_h = 0.52f * badge_r;
  code_w = code_h * float(view.code.w) / float(view.code.h);
  title_size(s, view, *this);
  cockpit_last_x = -INFINITY;
  if (!s.cockpit.empty())
    for (const spec::P2& q : s.cockpit.back()) cockpit_last_x = std::max(cockpit_last_x, q.x);
  windows.resize(s.windows.size());
  for (std::size_t r = 0; r < s.windows.size(); ++r) {
    const spec::Windows& row = s.windows[r];
    for (std::size_t k = 0; k < MAX_WINDOWS; ++k) {
      const float xc = float(double(k)) * row.pitch + row.x0;
      if (!(xc <= row.x1)) break;
      windows[r].push_back(window_exists(s, row, xc) ? 1 : 0);
    }
  }
}

Material material(const spec::Spec& spec, const LiveryView& livery, uint8_t part, V3 p, V3 n) {
  return material(Painter(spec, livery), part, p, n);
}

Material material(const Painter& pt, uint8_t part, V3 p, V3 n) {
  using mesh::Part;
  const LiveryColours& lc = pt.colours;
  switch (Part(part)) {
    case Part::Fuselage: return fuselage(pt, p, n);
    case Part::Wing: return wing(pt, p, n);
    case Part::TipBlade: return painted(lc.body);
    case Part::Stab: return painted(n.z > 0.0f ? rgb(198, 204, 214) : rgb(176, 184, 198), 0.03f);
    case Part::Fin: return fin(pt, p);
    case Part::Cowl: return painted(lc.body);
    case Part::InletLip: return bare_metal(rgb(214, 218, 226));
    case Part::InletDuct: return dark_matte(rgb(70, 74, 82), 0.01f);
    case Part::Fan: return bare_metal(rgb(60, 64, 72));
    case Part::Spinner: return bare_metal(rgb(40, 42, 48));
    case Part::NozzleDark: return dark_matte(rgb(10, 10, 12), 0.01f);
    case Part::CoreCowl: return bare_metal(rgb(150, 154, 162));
    case Part::ExhaustPlug: return bare_metal(rgb(120, 104, 88));
    case Part::Pylon: return painted(rgb(226, 230, 236));
    case Part::GearStrut: return bare_metal(rgb(176, 180, 190));
    case Part::Tyre: return dark_matte(rgb(24, 24, 27), 0.01f);
    case Part::Hub: return bare_metal(rgb(150, 156, 168));
    case Part::Exhaust: return dark_matte(rgb(28, 28, 32), 0.01f);
    case Part::PropBlade: return dark_matte(rgb(40, 42, 48), 0.04f);
    case Part::GearFairing: return painted(rgb(236, 239, 244));
  }
  // Tags come from the mesh builders and are always below 20.
  return painted(rgb(244, 246, 250));
}

}  // namespace paint

}  // namespace ui::air3d
