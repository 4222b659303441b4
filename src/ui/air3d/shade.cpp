// Job stepping and the shading pass: one sun, a sky-and-ground environment,
// the shadow map, and the livery's materials, shaded band by band on the
// shading workers, each piece a disjoint run of rows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

#include "ui/air3d/material.hpp"
#include "ui/air3d/render.hpp"
#include "ui/air3d/shadow.hpp"
#include "ui/air3d/workers.hpp"

namespace ui::air3d {

namespace {

constexpr V3 LIGHT_COLOUR{1.75f, 1.68f, 1.55f};
constexpr V3 FALLBACK_UP{0.0f, 0.0f, 1.0f};

bool past(const Deadline& deadline) { return deadline && Clock::now() >= *deadline; }

V3 mul(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 v3(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// Everything a worker reads; shared by all workers of a band, never written.
struct ShadeInput {
  const Job& job;
  const spec::Spec& spec;
  const mesh::Mesh& mesh;
  const raster::ShadowMap& shadow;
  const paint::Painter& painter;
};

// The screen offsets of a band's sample columns and of one row from the
// camera's centre, in the units the camera scales by; worked out once each
// rather than at every sample.
float screen_x(const raster::Camera& cam, std::size_t col) {
  const float px = float(col) + 0.5f;
  return (px - cam.offset[0]) / cam.scale;
}
float screen_y(const raster::Camera& cam, std::size_t row) {
  const float py = float(row) + 0.5f;
  return (cam.offset[1] - py) / cam.scale;
}

// Writes the sample's colour and alpha: transparent black, or the ground's
// shadow.
void shade_background(const ShadeInput& in, float sx, float sy, float* out) {
  const raster::Camera& cam = in.job.camera;
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = 0.0f;
  out[3] = 0.0f;
  V3 origin = cam.eye, dir = cam.forward;
  if (cam.perspective) {
    const V3 d = cam.forward + sx * cam.right + sy * cam.up;
    const float len = length(d);
    if (!(len > 1e-9f)) return;
    dir = {d.x / len, d.y / len, d.z / len};  // normalize_or, its length known
  } else {
    origin = cam.eye + sx * cam.right + sy * cam.up;
  }
  // Rising or level rays see the sky, which stays transparent.
  if (!(dir.z < -1e-4f)) return;
  const float t = -origin.z / dir.z;
  const V3 g{origin.x + t * dir.x, origin.y + t * dir.y, 0.0f};
  out[3] = in.shadow.ground_occlusion(g);
}

// ---- background far from the shadow ------------------------------------------
//
// Most of a picture is ground far from the aircraft's shadow, which shades to
// transparent black; so does the sky. A run of samples along a row is known
// to be all of that, without shading each, from its two end samples worked
// out in double precision: a straight run on screen that does not cross the
// horizon is a straight run on the ground, each sample's ground point lying
// between the ends' points, and so is its place in the shadow map. When both
// ends lie well off the same side of the texels the mesh reached, no sample
// between can reach them. The margin covers the float shading's rounding
// (well under a texel for rays a little below the horizon, and growing no
// faster than the distance itself for rays grazing it) many times over.

constexpr std::size_t FAR_RUN = 16;      // samples along a row
constexpr double FAR_MARGIN = 64.0;      // shadow map texels

// Where the ground under a sample falls in the shadow map, in texels, or
// nothing when its ray does not head down.
std::optional<std::array<double, 2>> ground_texel(const raster::Camera& cam, const raster::Camera& light, double sx,
                                                  double sy) {
  const auto v3d = [](const V3& a) { return std::array<double, 3>{a.x, a.y, a.z}; };
  const auto e = v3d(cam.eye), f = v3d(cam.forward), r = v3d(cam.right), u = v3d(cam.up);
  std::array<double, 3> o{}, d{};
  for (int i = 0; i < 3; ++i) {
    if (cam.perspective) {
      o[i] = e[i];
      d[i] = f[i] + sx * r[i] + sy * u[i];
    } else {
      o[i] = e[i] + sx * r[i] + sy * u[i];
      d[i] = f[i];
    }
  }
  if (!(d[2] < 0.0)) return std::nullopt;
  const double t = -o[2] / d[2];
  const std::array<double, 3> g{o[0] + t * d[0] - light.eye.x, o[1] + t * d[1] - light.eye.y, -double(light.eye.z)};
  const auto lr = v3d(light.right), lu = v3d(light.up);
  const double x = lr[0] * g[0] + lr[1] * g[1] + lr[2] * g[2];
  const double y = lu[0] * g[0] + lu[1] * g[1] + lu[2] * g[2];
  return std::array<double, 2>{light.offset[0] + light.scale * x, light.offset[1] - light.scale * y};
}

// True when every background sample from screen offset sx_a to sx_b on the
// row at sy shades to transparent black.
bool far_from_shadow(const ShadeInput& in, float sx_a, float sx_b, float sy) {
  const raster::ShadowMap& map = in.shadow;
  if (map.col0 == map.col1) return true;  // nothing casts a shadow
  if (map.camera.perspective) return false;
  const auto a = ground_texel(in.job.camera, map.camera, sx_a, sy);
  const auto b = ground_texel(in.job.camera, map.camera, sx_b, sy);
  if (!a || !b) return false;
  const double reach = double(raster::GROUND_WINDOW) + FAR_MARGIN;
  const double lo_u = double(map.col0) - reach, hi_u = double(map.col1) + reach;
  const double lo_v = double(map.row0) - reach, hi_v = double(map.row1) + reach;
  return ((*a)[0] < lo_u && (*b)[0] < lo_u) || ((*a)[0] > hi_u && (*b)[0] > hi_u) ||
         ((*a)[1] < lo_v && (*b)[1] < lo_v) || ((*a)[1] > hi_v && (*b)[1] > hi_v);
}

void shade_surface(const ShadeInput& in, uint32_t tri, const std::array<float, 3>& w, float* out) {
  const mesh::Triangle& t = in.mesh.triangles[tri];
  const auto& pos = in.mesh.positions;
  const auto& nor = in.mesh.normals;
  const V3 p = w[0] * pos[t[0]] + w[1] * pos[t[1]] + w[2] * pos[t[2]];
  V3 n = normalize_or(w[0] * nor[t[0]] + w[1] * nor[t[1]] + w[2] * nor[t[2]], FALLBACK_UP);
  const raster::Camera& cam = in.job.camera;
  const V3 v = cam.perspective ? normalize_or(cam.eye - p, FALLBACK_UP) : -cam.forward;
  // Every surface is lit from the side it is seen from.
  if (dot(n, v) < 0.0f) n = -n;

  const paint::Material m = paint::material(in.painter, uint8_t(in.mesh.parts[tri]), p, n);
  const float s = in.shadow.visibility(p, n);
  const V3 light = raster::LIGHT_DIR;

  const float h = std::clamp(0.5f * n.z + 0.5f, 0.0f, 1.0f);
  const V3 ambient{0.08f + 0.22f * h, 0.08f + 0.26f * h, 0.08f + 0.34f * h};
  const float ndl = std::max(dot(n, light), 0.0f);
  const float d = s * ndl;
  const float ndv = dot(n, v);
  const float rz = 2.0f * ndv * n.z - v.z;
  float fresnel = std::pow(1.0f - std::max(ndv, 0.0f), 5.0f) * (1.0f - m.reflectance);

  V3 env;
  if (rz >= 0.0f) {
    const float e = std::clamp(std::pow(rz, 0.6f), 0.0f, 1.0f);
    env = {0.70f - 0.40f * e, 0.73f - 0.31f * e, 0.78f - 0.16f * e};
  } else {
    const float e = std::min(1.0f, -6.0f * rz);
    env = {0.245f - 0.145f * e, 0.2555f - 0.1555f * e, 0.273f - 0.163f * e};
  }

  const V3 albedo = v3(m.albedo);
  V3 diffuse;
  if (m.metal) {
    diffuse = 0.4f * ambient + (0.35f * d) * LIGHT_COLOUR;
    fresnel *= 0.5f;
    env = 1.6f * mul(env, albedo);
  } else {
    diffuse = ambient + d * LIGHT_COLOUR;
    fresnel *= 0.35f;
  }
  const float mix = std::clamp(m.reflectance + fresnel, 0.0f, 1.0f);
  float highlight = 0.0f;
  if (ndl > 0.0f) {
    const V3 half = normalize_or(light + v, FALLBACK_UP);
    highlight = s * m.specular * std::pow(std::max(dot(n, half), 0.0f), m.shininess);
  }
  const V3 c = v3(m.emission) + (1.0f - mix) * mul(diffuse, albedo) + mix * env + highlight * LIGHT_COLOUR;
  out[0] = c.x;
  out[1] = c.y;
  out[2] = c.z;
  out[3] = 1.0f;
}

// Rows [first, end) of the grid, top to bottom, left to right; `out` holds
// exactly those rows of the colour buffer, `xs` every column's screen offset.
// A job leaves the colours unwritten until here, and every sample's four are
// written once.
void shade_run(const ShadeInput& in, const float* xs, std::size_t first, std::size_t end, float* out) {
  const std::size_t w = in.job.grid_w;
  const raster::Camera& cam = in.job.camera;
  for (std::size_t row = first; row < end; ++row) {
    const float sy = screen_y(cam, row);
    for (std::size_t run = 0; run < w; run += FAR_RUN) {
      const std::size_t run_end = std::min(run + FAR_RUN, w);
      const bool far = far_from_shadow(in, xs[run], xs[run_end - 1], sy);
      for (std::size_t col = run; col < run_end; ++col) {
        const std::size_t k = row * w + col;
        float* px = out + ((row - first) * w + col) * 4;
        const uint32_t tri = in.job.tri_ids[k];
        if (tri != Job::NO_TRIANGLE)
          shade_surface(in, tri, in.job.bary[k], px);
        else if (far)
          std::fill_n(px, 4, 0.0f);
        else
          shade_background(in, xs[col], sy, px);
      }
    }
  }
}

[[noreturn]] void worker_failed(const char* what) {
  std::fprintf(stderr, "fatal: aircraft shading thread failed: %s\n", what);
  std::abort();
}

}  // namespace

void Job::shade_rows(std::size_t end, const spec::Spec& spec, const mesh::Mesh& mesh,
                     const raster::ShadowMap& shadow, const LiveryView& livery) {
  const std::size_t first = next_row;
  // Rows no triangle reached still need their "no triangle" marks.
  fill_rows(first, end);
  const paint::Painter painter(spec, livery);
  const ShadeInput in{*this, spec, mesh, shadow, painter};
  std::vector<float> xs(grid_w);
  for (std::size_t col = 0; col < grid_w; ++col) xs[col] = screen_x(camera, col);
  // Each band split over the workers as its own; pieces of several bands go
  // out together. Waking the workers costs more than a thin band saves.
  const std::size_t t = split_count();
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  bool split = false;
  for (std::size_t band = first; band < end; band += SHADE_BAND) {
    const std::size_t rows = std::min(band + SHADE_BAND, end) - band;
    const bool thin = rows * grid_w < MIN_SPLIT_SAMPLES;
    split = split || (!thin && t > 1);
    for (const auto& [a, b] : split_rows(rows, thin ? 1 : t)) pieces.emplace_back(band + a, band + b);
  }
  const auto shade_piece = [&](std::size_t i) {
    const auto [a, b] = pieces[i];
    shade_run(in, xs.data(), a, b, color.data() + a * grid_w * 4);
  };
  if (!split) {
    // Thin bands, a preview's: all on the calling thread.
    for (std::size_t i = 0; i < pieces.size(); ++i) shade_piece(i);
    return;
  }
  // A worker that throws stops the program: a band is shaded whole or not at all.
  workers::run(pieces.size(), [&](std::size_t i) {
    try {
      shade_piece(i);
    } catch (const std::exception& e) {
      worker_failed(e.what());
    }
  }, threads());
}

bool Job::step(const spec::Spec& spec, const mesh::Mesh& mesh, const raster::ShadowMap& shadow,
               const LiveryView& livery, Deadline deadline) {
  const std::size_t count = mesh.triangles.size();
  if (!deadline) {
    // Nothing to stop for: the rest of each phase in one go. Banded, the
    // raster phase also gives the untouched tiles their starting values.
    if (next_tri < count || split_raster()) raster_bands(next_tri, count, mesh, split_raster());
    next_tri = count;
    if (next_row < grid_h) shade_rows(grid_h, spec, mesh, shadow, livery);
    next_row = grid_h;
    return true;
  }
  while (next_tri < count) {
    const std::size_t end = std::min(next_tri + RASTER_CHUNK, count);
    raster_bands(next_tri, end, mesh, false);
    next_tri = end;
    if (past(deadline)) return false;
  }
  while (next_row < grid_h) {
    const std::size_t end = std::min(next_row + SHADE_BAND, grid_h);
    shade_rows(end, spec, mesh, shadow, livery);
    next_row = end;
    if (past(deadline)) return next_row == grid_h;
  }
  return true;
}

}  // namespace ui::air3d
