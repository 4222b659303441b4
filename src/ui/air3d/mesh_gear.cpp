// Landing-gear legs, drawn extended with the wheels on the ground (z = 0).
#include <algorithm>
#include <cmath>

#include "ui/air3d/mesh.hpp"

namespace ui::air3d::mesh {

using spec::mono;
using spec::rad;

void gear_leg(Mesh& mesh, const Spec& spec, const spec::Leg& leg, float side) {
  const float x = leg.x;
  const float yy = side * leg.y;
  const float ay = std::fabs(leg.y);
  const float hw = mono(spec.half_width, x);
  const float r = leg.wheel_r;
  const float rs = std::min(0.17f, std::max(0.07f, 0.2f * r));
  const float z_axle = leg.axles >= 2 ? r + 0.12f * r : r;
  float ww = 0.6f * r;
  // Twin tyres take at most 45 % of the wheel pitch, so neighbours do not touch; a pitch of 0.6
  // with r 0.48 gives 0.27.
  if (leg.wheels >= 2) ww = std::isnan(0.8f * r) ? 0.45f * leg.wheel_pitch : std::min(0.45f * leg.wheel_pitch, 0.8f * r);
  // Half the spread in pitches, which centres the indices on the leg: three axles fall at -1, 0
  // and +1 pitch.
  const float half_a = (static_cast<float>(leg.axles) - 1.0f) * 0.5f;
  const float half_w = (static_cast<float>(leg.wheels) - 1.0f) * 0.5f;

  // Top of the strut: into the nacelle above it, else under the wing, else
  // into the fuselage.
  bool under_nacelle = false;
  float z_top = 0.0f;
  if (!spec.engines.empty() && leg.y != 0.0f) {
    for (const spec::EngineMount& e : spec.engines) {
      // A wing engine within half a metre of the leg, measured from the centre line, takes the
      // strut into its nacelle; the first match wins. With offset 3.05, body half-width 1.345 and
      // leg y 4.4 the distance is 0.005, and an axis at 3.25 with radius 0.6 puts the top at 2.83.
      if (e.on_body == 0 && std::fabs(e.pos[0] + spec.body_half_width - ay) < 0.5f) {
        z_top = e.pos[2] - 0.7f * e.radius;
        under_nacelle = true;
        break;
      }
    }
  }
  const bool under_wing = !under_nacelle && ay > 0.95f * hw && !spec.high_wing;
  // Wing height at the leg less 0.1: root_z 1.15, 5 degrees and 1.095 outside the body give 1.146.
  if (under_wing)
    z_top = spec.wing.root_z + std::tan(rad(spec.wing.dihedral)) * std::max(0.0f, ay - spec.body_half_width) - 0.1f;
  else if (!under_nacelle)
    z_top = mono(spec.keel, x) + 0.35f;

  mesh.cylinder({x, yy, z_top}, {x, yy, z_axle + 0.05f}, rs);
  mesh.cylinder({x - 0.02f, yy, 2.5f * r}, {x - 0.02f, yy, z_axle - 0.05f}, 0.7f * rs);
  if (leg.axles >= 2)
    mesh.cylinder({x - leg.axle_pitch * half_a - 0.2f, yy, z_axle}, {x + leg.axle_pitch * half_a + 0.2f, yy, z_axle},
                  0.8f * rs);

  if (leg.axles >= 1 && leg.wheels >= 1) {
    const LatheRing wheel[] = {{0.04f, 0.0f, Part::Hub},      {0.04f, 0.50f * r, Part::Hub},
                               {0.0f, 0.60f * r, Part::Tyre},  {0.0f, 0.84f * r, Part::Tyre},
                               {0.05f, 0.96f * r, Part::Tyre}, {0.18f, r, Part::Tyre},
                               {0.82f, r, Part::Tyre},         {0.95f, 0.96f * r, Part::Tyre},
                               {1.0f, 0.84f * r, Part::Tyre},  {1.0f, 0.60f * r, Part::Tyre},
                               {0.96f, 0.50f * r, Part::Hub},  {0.96f, 0.0f, Part::Hub}};
    for (uint32_t a = 0; a < leg.axles; ++a) {
      const float xa = x + (static_cast<float>(a) - half_a) * leg.axle_pitch;
      // Twin wheels share an axle that ends inside the outer tyres, 0.4 ww past their centres
      // where the tyre reaches 0.5 ww.
      if (leg.wheels >= 2)
        mesh.cylinder({xa, yy - half_w * leg.wheel_pitch - 0.4f * ww, r},
                      {xa, yy + half_w * leg.wheel_pitch + 0.4f * ww, r}, 0.5f * rs);
      for (uint32_t w = 0; w < leg.wheels; ++w) {
        const float yw = yy + (static_cast<float>(w) - half_w) * leg.wheel_pitch;
        // The lathe axis lies across the aircraft at height r and the largest ring has radius r,
        // so the tyre just touches z = 0.
        mesh.lathe({xa, yw - ww / 2.0f, r}, {xa, yw + ww / 2.0f, r}, wheel, 28);
      }
    }
  }

  // A stay from 65 % up the strut, inward and up under the wing.
  if (under_wing)
    mesh.cylinder({x, yy, r + 0.65f * (z_top - r)}, {x + 0.15f, 0.55f * yy, z_top + 0.15f}, 0.45f * rs);
}

}  // namespace ui::air3d::mesh
