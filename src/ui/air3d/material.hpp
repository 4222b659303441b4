// What the aircraft's surface looks like at one point: colour, shine,
// reflection, glow and whether it shades as metal. The livery colour, the
// painted name and fin badge, windows, doors, cockpit and beacon are all
// decided here from the type's description, not modelled in the mesh.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/air3d/spec.hpp"
#include "ui/air3d/v3.hpp"

namespace ui::air3d {

namespace paint {

// Coverage of text, row 0 at the top, cropped to the ink. Never empty: the
// blank mask is one texel of 0.
struct Mask {
  std::vector<float> data{0.0f};
  std::size_t w = 1;
  std::size_t h = 1;

  static Mask blank() { return {}; }
  // Value at (u, v) in 0..1 (v = 0 the top); callers keep u and v in range.
  float sample(float u, float v) const;
  friend bool operator==(const Mask&, const Mask&) = default;
};

}  // namespace paint

// A borrowed livery, handed to every shading step.
struct LiveryView {
  const paint::Mask& word;
  const paint::Mask& name;
  const paint::Mask& code;
  std::array<uint8_t, 3> colour;
};

namespace paint {

struct Material {
  std::array<float, 3> albedo{};
  float reflectance = 0.0f;
  float specular = 0.0f;
  float shininess = 0.0f;
  std::array<float, 3> emission{};
  bool metal = false;
};

// sRGB byte to linear light, (b / 255)^2.2.
float linear(uint8_t byte);
// Luminance of a linear colour (Rec. 709 weights).
float luminance(const std::array<float, 3>& c);

// The livery's colours in linear light.
struct LiveryColours {
  std::array<float, 3> body{};   // the livery colour
  std::array<float, 3> dark{};   // the livery darkened
  std::array<float, 3> title{};  // the painted name's ink
  bool light = false;            // a light livery takes dark lettering
};

// What every point of one type in one livery shares, worked out once rather
// than at every sample: the livery's colours, the size of the painted name and
// of the fin badge, the wing's edges and which windows of each row exist.
// Borrows the aircraft type's figures and the livery's masks.
struct Painter {
  Painter(const spec::Spec& spec, const LiveryView& livery);

  const spec::Spec& spec;
  LiveryView livery;
  LiveryColours colours;
  float wing_sweep_tan = 0.0f;  // tan of the leading edge's sweep
  float wing_tip_te = 0.0f;     // trailing edge at the tip
  float badge_r = 0.0f;         // the fin badge's size
  float code_w = 0.0f, code_h = 0.0f;
  const Mask* title_mask = nullptr;
  float title_w = 0.0f, title_h = 0.0f;
  float cockpit_last_x = 0.0f;  // rear end of the last cockpit pane
  // Per window row, 1 where the window at station x0 + k pitch exists, for k
  // from 0 while the station lies within the row.
  std::vector<std::vector<uint8_t>> windows;
};

// The material at world point p with the unit normal n that faces the viewer,
// on a triangle tagged `part`. Pure; called from every shading thread.
Material material(const Painter& painter, uint8_t part, V3 p, V3 n);
Material material(const spec::Spec& spec, const LiveryView& livery, uint8_t part, V3 p, V3 n);

// Signed distance to a rounded box in the side view: negative inside.
float rounded_box(float x, float z, float cx, float cz, float a, float b, float r);

}  // namespace paint

// a + (b - a) * clamp(t, 0, 1).
V3 mixv(V3 a, V3 b, float t);
// Smoothstep of clamp(t, 0, 1).
float smooth(float t);

}  // namespace ui::air3d
