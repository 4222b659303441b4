// Building the illustration: engines, doors and windows, and the whole scene
// from the shadow at the back to the near engines at the front.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_art.hpp"

namespace ui::aircraft_art {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// The channels are already multiplied by the alpha, so none may exceed 150. The translucent
// colours made through unmul below take plain channels instead.
constexpr Color32 OUTLINE = Color32::from_rgba_premultiplied(14, 22, 40, 150);
constexpr Color32 GLASS_TOP = Color32::from_rgb(70, 96, 134);
constexpr Color32 GLASS_BOTTOM = Color32::from_rgb(16, 26, 46);

// Far-side parts are darker and plainer; the near side catches the light.
constexpr Color32 FAR_LIGHT = Color32::from_rgb(150, 166, 194);
constexpr Color32 FAR_DARK = Color32::from_rgb(98, 115, 146);
constexpr Color32 NEAR_LIGHT = Color32::from_rgb(244, 247, 252);
constexpr Color32 NEAR_MID = Color32::from_rgb(226, 232, 243);
constexpr Color32 NEAR_DARK = Color32::from_rgb(138, 153, 182);
constexpr Color32 PYLON_LIGHT = Color32::from_rgb(238, 242, 249);
constexpr Color32 PYLON_DARK = Color32::from_rgb(168, 183, 208);
constexpr Color32 SURFACE_LIGHT = Color32::from_rgb(232, 237, 246);
constexpr Color32 SURFACE_DARK = Color32::from_rgb(156, 172, 200);

Color32 unmul(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color32::from_rgba_unmultiplied(r, g, b, a); }

// Stop positions are y values of the scene, not fractions of a shape, and y grows downwards, so
// the first stop at -radius_top is the lit roof. Because of that, a second shape filled with the
// same stops, such as the wing root fairing, has the body's tone at every height and blends in.
std::vector<Stop> body_gradient(const Geo& g) {
  return {{-g.radius_top, Color32::from_rgb(253, 254, 255)},
          {-0.45f * g.radius_top, Color32::from_rgb(244, 247, 252)},
          {0.35f * g.radius_bottom, Color32::from_rgb(222, 229, 241)},
          {g.radius_bottom, Color32::from_rgb(158, 173, 199)}};
}

}  // namespace

// Walks the corners top right, bottom right, bottom left, top left, each as an arc of segments + 1
// points, so the result is one closed outline that never crosses itself. Five segments give 24
// points, 18 degrees apart within a corner.
std::vector<Pt> rrect(float x0, float y0, float x1, float y1, float radius, uint32_t segments) {
  // The radius is held to half the shorter side so that neighbouring arcs cannot overlap. The
  // outer max turns the negative limit of an inverted rectangle into a plain zero radius.
  const float r = std::max(std::min({radius, 0.5f * (x1 - x0), 0.5f * (y1 - y0)}), 0.0f);
  const std::array<Pt, 4> centres = {Pt{x1 - r, y0 + r}, Pt{x1 - r, y1 - r}, Pt{x0 + r, y1 - r}, Pt{x0 + r, y0 + r}};
  const std::array<float, 4> starts = {-90.0f, 0.0f, 90.0f, 180.0f};
  // No segments: one point per corner, at its start angle.
  const float step = segments == 0 ? 0.0f : 90.0f / float(segments);
  std::vector<Pt> pts;
  pts.reserve(4 * (std::size_t(segments) + 1));
  for (std::size_t c = 0; c < 4; ++c) {
    for (uint32_t i = 0; i <= segments; ++i) {
      // The factor is pi / 180. With y pointing down, -90 degrees is straight up, so the first arc
      // leaves the top edge and ends on the right side.
      const float a = (starts[c] + float(i) * step) * 0.017453292f;
      pts.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return pts;
}

// ---- engines ----------------------------------------------------------------

void nacelle(Scene& scene, float x, float y, float Ln, float Dn, Color32 colour, bool far) {
  const float xf = x + 0.5f * Ln;
  const float xr = x - 0.5f * Ln;
  scene.flat({{xr + 0.02f * Ln, y - 0.27f * Dn}, {xr - 0.17f * Ln, y + 0.02f * Dn}, {xr + 0.02f * Ln, y + 0.27f * Dn}},
             far ? Color32::from_rgb(88, 102, 130) : Color32::from_rgb(120, 134, 160));

  std::vector<Pt> body;
  body.reserve(13);
  const float lip_x = xf - 0.06f * Ln;
  // Nine points trace the rounded lip from the top (-90 degrees) through the foremost point to the
  // bottom (+90). At i = 4 the cosine is 1 and x comes out as exactly xf.
  for (int i = 0; i <= 8; ++i) {
    const float a = (-90.0f + 22.5f * float(i)) * PI / 180.0f;
    body.push_back({lip_x + 0.06f * Ln * std::cos(a), y + 0.5f * Dn * std::sin(a)});
  }
  // The rear corners go on from the bottom back up to the top, the direction the lip ended in.
  // Swapping them would make the outline cross itself.
  body.push_back({xr + 0.16f * Ln, y + 0.44f * Dn});
  body.push_back({xr + 0.03f * Ln, y + 0.3f * Dn});
  body.push_back({xr + 0.03f * Ln, y - 0.3f * Dn});
  body.push_back({xr + 0.16f * Ln, y - 0.44f * Dn});
  std::vector<Stop> stops =
      far ? std::vector<Stop>{{y - 0.5f * Dn, FAR_LIGHT}, {y + 0.5f * Dn, FAR_DARK}}
          : std::vector<Stop>{{y - 0.5f * Dn, NEAR_LIGHT}, {y - 0.1f * Dn, NEAR_MID}, {y + 0.5f * Dn, NEAR_DARK}};
  scene.solid(std::move(body), std::move(stops), OUTLINE, 0.7f);
  // A far engine shows neither the intake nor the livery colour, so colour goes unused for it.
  if (far) return;

  // The livery ring is what remains visible of this ellipse once the dark intake is laid over it:
  // half-heights of 0.5 and 0.4 Dn leave a rim 0.1 Dn thick above and below. The small hub goes on
  // last.
  scene.flat(ellipse(xf - 0.045f * Ln, y, 0.055f * Ln, 0.5f * Dn, 18), colour);
  scene.flat(ellipse(xf - 0.025f * Ln, y, 0.04f * Ln, 0.4f * Dn, 18), Color32::from_rgb(22, 31, 52));
  scene.flat(ellipse(xf - 0.03f * Ln, y, 0.016f * Ln, 0.14f * Dn, 10), Color32::from_rgb(120, 140, 175));
}

// Draws one propeller engine for the wing's leading edge point (xe, ye), from the fairing at the
// back to the spinner at the front. Any other engine layout in geo makes it return without
// drawing.
void prop_engine(Scene& scene, const Geo& geo, float xe, float ye, Color32 colour, bool far) {
  const Props* p = std::get_if<Props>(&geo.engines);
  if (p == nullptr) return;
  const float Lp = p->length;
  const float Hp = p->height;
  const float Rp = p->radius;
  // A wing_height of zero or more is a low wing, and its pod is raised by 0.32 Hp. Under a high
  // wing the pod hangs 0.3 Hp below the edge instead.
  const float yc = geo.wing_height >= 0.0f ? ye - 0.32f * Hp : ye + 0.3f * Hp;
  const float xf = xe + p->reach;
  const float xcn = xf - 0.5f * Lp;

  const std::vector<Stop> body =
      far ? std::vector<Stop>{{yc - 0.5f * Hp, FAR_LIGHT}, {yc + 0.5f * Hp, FAR_DARK}}
          : std::vector<Stop>{{yc - 0.5f * Hp, NEAR_LIGHT}, {yc - 0.1f * Hp, NEAR_MID}, {yc + 0.5f * Hp, NEAR_DARK}};
  const Color32 line = far ? tk::TRANSPARENT : OUTLINE;
  const Color32 blade = far ? Color32::from_rgb(70, 84, 112) : Color32::from_rgb(34, 44, 66);
  const uint8_t disc_alpha = far ? 16 : 38;

  if (p->fairing) {
    std::vector<Stop> stops =
        far ? std::vector<Stop>{{yc, FAR_LIGHT}, {yc + Hp, FAR_DARK}}
            : std::vector<Stop>{{yc - 0.8f * Hp, NEAR_LIGHT}, {yc - 0.16f * Hp, NEAR_MID}, {yc + 0.8f * Hp, NEAR_DARK}};
    // The fairing is drawn before the pod, so only its lower part stays in view: it reaches down
    // to yc + 0.86 Hp while the pod ends at yc + 0.5 Hp.
    scene.solid(ellipse(xcn - 0.12f * Lp, yc + 0.46f * Hp, 0.26f * Lp, 0.4f * Hp, 20), std::move(stops), line, 0.6f);
  }
  const std::vector<Pt> pod = rrect(xf - Lp, yc - 0.5f * Hp, xf, yc + 0.5f * Hp, 0.48f * Hp, 5);
  scene.solid(pod, body, line, 0.7f);
  if (!far) {
    scene.flat({{xcn - 0.12f * Lp, yc - 0.5f * Hp}, {xcn - 0.3f * Lp, yc - 0.5f * Hp}, {xcn - 0.22f * Lp, yc - 0.72f * Hp}},
               Color32::from_rgb(110, 124, 150));
    // Refills the pod's own shape, cut by two half-planes whose normals point to the side that is
    // kept. What is left is a band from 0.16 to 0.11 Lp behind the pod's front, 0.2 wide on a pod
    // 4 long.
    scene.cmds.emplace_back(Fill{pod, {Stop{0.0f, colour}},
                                 {Clip{{xf - 0.16f * Lp, 0.0f}, {1.0f, 0.0f}}, Clip{{xf - 0.11f * Lp, 0.0f}, {-1.0f, 0.0f}}}});
  }

  const float xd = xf + 0.1f;
  // The spinning disc is seen almost from the side, hence an ellipse only 0.13 Rp in half-width
  // but the full Rp in half-height.
  scene.flat(ellipse(xd, yc, 0.13f * Rp, Rp, 28), unmul(205, 220, 242, disc_alpha));
  // Blade counts of 0, 1 and 2 are all drawn as two blades.
  const uint32_t n = p->blades >= 3 ? p->blades : 2;
  for (uint32_t i = 0; i < n; ++i) {
    // Only the vertical reach of each blade is used, its cosine. The offset of 0.26 radians turns
    // the propeller so that blades do not vanish: with four blades and no offset, two would have a
    // cosine of zero and be skipped below, while with it their reach is about 0.25 Rp.
    const float theta = 2.0f * PI * float(i) / float(n) + 0.26f;
    const float l = std::cos(theta) * Rp * 0.97f;
    if (std::abs(l) < 0.08f * Rp) continue;  // edge-on
    const float al = std::abs(l);
    // The blade narrows from 0.14 Rp at the hub to 0.08 Rp at the tip, and the tip leans back by
    // 0.03 of its reach. A positive l points up, because it is subtracted from yc.
    scene.flat({{xd - 0.07f * Rp, yc},
                {xd + 0.07f * Rp, yc},
                {xd - 0.03f * al + 0.04f * Rp, yc - l},
                {xd - 0.03f * al - 0.04f * Rp, yc - l}},
               blade);
  }
  if (!far) {
    // Goes on after the blades so that their roots disappear under it.
    scene.flat({{xd + 0.22f * Rp, yc},
                {xd + 0.06f * Rp, yc - 0.115f * Rp},
                {xd - 0.06f * Rp, yc - 0.115f * Rp},
                {xd - 0.06f * Rp, yc + 0.115f * Rp},
                {xd + 0.06f * Rp, yc + 0.115f * Rp}},
               tk::lighten(colour, 0.20f));
  }
}

// Draws one side's engines for whichever layout the geometry holds. build_scene calls it twice:
// with far set before the body is painted, so that the body covers the inner parts, and again
// without it after the near wing.
void engines(Scene& scene, const Geo& g, Color32 c, bool far) {
  const float xw = g.xw();
  const float y_root = g.y_root();
  if (const WingJets* w = std::get_if<WingJets>(&g.engines)) {
    // Keeps the index into stations at 0 or 1, whatever the count says.
    const uint32_t count = std::min<uint32_t>(w->count, 2);
    const float Ln = w->length;
    const float Dn = w->diameter;
    for (uint32_t i = 0; i < count; ++i) {
      const float f = w->stations[i];
      if (far) {
        // The far wing rises on the picture where the near one falls, so the drop is subtracted
        // here. The far engine also sits 0.46 Ln ahead of the leading edge against 0.2 Ln on the
        // near side, which keeps it from hiding exactly behind its twin.
        nacelle(scene, xw - g.wing_sweep * f + 0.18f * Ln + 0.28f * Ln,
                y_root - 0.8f * g.wing_drop * f + (w->hang - 0.1f) * Dn, 0.97f * Ln, 0.95f * Dn, c, true);
        continue;
      }
      // The station f is a fraction of the way from root to tip along the leading edge. With a
      // sweep of 5.5, a drop of 2.2 and f = 0.3, the engine hangs from a point 1.65 behind and
      // 0.66 below the root.
      const float px = xw - g.wing_sweep * f;
      const float py = y_root + g.wing_drop * f;
      const float xn = px + 0.2f * Ln;
      const float yn = py + w->hang * Dn + 0.3f;
      // The pylon runs down to the nacelle's axis at yn, and its lower end is hidden by the
      // nacelle drawn next.
      scene.solid({{xn + 0.22f * Ln, py - 0.15f}, {xn - 0.4f * Ln, py + 0.45f}, {xn - 0.3f * Ln, yn}, {xn + 0.18f * Ln, yn}},
                  {{py, PYLON_LIGHT}, {yn, PYLON_DARK}}, OUTLINE, 0.6f);
      nacelle(scene, xn, yn, Ln, Dn, c, false);
    }
  } else if (const RearJets* r = std::get_if<RearJets>(&g.engines)) {
    const float R = g.radius_top;
    if (far) {
      // Lifts the far jet over the body's back. For a height of -0.08 the centre lies at -1.03 R
      // less 0.3 diameters, above the roof line at -R, so it peeks out once the body is painted.
      nacelle(scene, r->x + 0.12f * r->length, R * r->height - 0.95f * R - 0.3f * r->diameter, r->length, r->diameter,
              c, true);
      return;
    }
    const float x = r->x;
    const float y = R * r->height;
    const float Lr = r->length;
    const float Dr = r->diameter;
    scene.solid({{x + 0.2f * Lr, y - 0.2f * Dr}, {x - 0.3f * Lr, y - 0.2f * Dr}, {x - 0.3f * Lr, y + 0.1f * Dr},
                 {x + 0.2f * Lr, y + 0.1f * Dr}},
                {{y - 0.2f * Dr, PYLON_LIGHT}, {y + 0.1f * Dr, PYLON_DARK}}, OUTLINE, 0.6f);
    nacelle(scene, x, y, Lr, Dr, c, false);
  } else if (const Props* p = std::get_if<Props>(&g.engines)) {
    const float xe = xw - g.wing_sweep * p->station;
    if (far) {
      // The 1.5 for a high wing is the same factor that far_high_wing_half uses for its tip, so
      // the engine stays on the wing drawn there. A low wing has no far half on the picture, and
      // its engine is raised less.
      const float k = g.wing_height >= 0.0f ? 0.55f : 1.5f;
      prop_engine(scene, g, xe, y_root - k * g.wing_drop * p->station, c, true);
    } else {
      prop_engine(scene, g, xe, y_root + g.wing_drop * p->station, c, false);
    }
  }
}

// ---- doors and windows ------------------------------------------------------

namespace {

// The minimum takes over below a diameter of 2.5: a body 2.09 across would give 0.418 and gets
// 0.5. The stations, the window gaps and the drawn doors all rely on this one width.
float door_width(const Geo& g) { return std::max(0.2f * g.diameter, 0.5f); }

}  // namespace

// Gives the span from its rear edge x0 to its front edge x1, ending 1.2 behind the nose section,
// or nothing for a passenger aircraft.
std::optional<Span> cargo_door(const Geo& g) {
  if (!g.freighter) return std::nullopt;
  const float x1 = g.length - g.nose_length - 1.2f;
  return Span{x1 - 0.95f * g.diameter, x1};
}

// Returns door centres in the order front, rear, then those between, so the list is not sorted by
// x. The fractions count from the front: 0 is x_front and 1 is x_rear.
std::vector<float> door_stations(const Geo& g) {
  const float w = door_width(g);
  const float xf = g.x_front();
  const float xr = g.x_rear();
  std::vector<float> doors{g.length - g.nose_length - 0.9f * w - 0.6f, std::max(g.tail_length - 0.9f, xr)};
  for (const float f : g.door_fractions) doors.push_back(xf + f * (xr - xf));
  if (const std::optional<Span> cargo = cargo_door(g))
    std::erase_if(doors, [&](float x) { return x >= cargo->x0 - w && x <= cargo->x1 + w; });
  return doors;
}

// Lists the centres of all windows, each row from front to back, leaving gaps at the doors from
// door_stations. A freighter gets an empty list. The pane size here repeats the factors in cabin,
// and both must change together or the gaps will no longer fit the drawn panes.
std::vector<Pt> window_centres(const Geo& g) {
  std::vector<Pt> out;
  if (g.freighter) return out;
  const float R = g.radius_top;
  const float ww = 0.085f * g.diameter;
  const float wh = 0.125f * g.diameter;
  // Measured between centres. For a diameter of 4 the door is 0.8 and the pane 0.34 wide, so
  // centres closer than 0.808 are dropped, leaving at least 0.7 of a pane between door and glass.
  const float keep_off = 0.5f * door_width(g) + 1.2f * ww;
  const std::vector<float> doors = door_stations(g);
  const float xf = g.x_front();
  const float xr = g.x_rear();

  for (std::size_t row = 0; row < g.window_rows.size(); ++row) {
    const float y = g.window_rows[row] * R;
    // Only the first of two or more rows counts as the upper deck. It stops 18 percent of the
    // cabin's length before the rear end and has its windows slightly closer together.
    const bool upper = row == 0 && g.window_rows.size() >= 2;
    const float end = upper ? xr + 0.18f * (xf - xr) : xr;
    const float pitch = upper ? 0.92f * 0.2f * g.diameter : 0.2f * g.diameter;
    // A pitch of zero would never move x and the loop below would not end. The negated comparison
    // rejects a NaN as well.
    if (!(pitch > 0.0f)) continue;
    for (uint32_t k = 0;; ++k) {
      // Computed afresh from k instead of by repeated subtraction, so rounding errors do not add
      // up along the row.
      const float x = xf - float(k) * pitch;
      if (!(x > end)) break;
      const bool by_door = std::ranges::any_of(doors, [&](float d) { return std::abs(d - x) < keep_off; });
      if (by_door) continue;
      const float top = y - 0.5f * wh;
      const float bottom = y + 0.5f * wh;
      // Skips a pane that comes too near the roof or belly, which matters where the body tapers.
      // It goes on rather than stops, as the next position may fit again.
      if (!(top > g.top(x) + 0.25f * R) || !(bottom < g.bottom(x) - 0.2f * R)) continue;
      out.push_back({x, y});
    }
  }
  if (g.hump == 1 && g.upper_windows) {
    // With a hump_rise of 0.8 the row lies at -1.336 R, above the normal roof line at -R.
    const float y = -R * (1.0f + 0.42f * g.hump_rise);
    const float top = y - 0.5f * wh;
    const float step = 0.95f * 0.2f * g.diameter;
    if (step > 0.0f) {
      // Both ends are distances behind the nose tip. A hump_start of 6.4 and a hump_level of 17.5
      // place the row between 7.5 and 16.5 behind it.
      const float first = g.length - g.hump_start - 1.1f;
      const float last = g.length - g.hump_level + 1.0f;
      for (uint32_t k = 0;; ++k) {
        const float x = first - float(k) * step;
        if (!(x > last)) break;
        // The roof must clear the pane by 0.15 R. On the front slope of the hump it may still be
        // too low, so positions are passed over until it has risen enough.
        if (g.top(x) > top - 0.15f * R) continue;
        out.push_back({x, y});
      }
    }
  }
  return out;
}

// Paints the cargo door, the cabin doors and the windows straight over the body, so it has to run
// after the body's fill and livery.
void cabin(Scene& scene, const Geo& g) {
  const float R = g.radius_top;
  const float w = door_width(g);
  if (const std::optional<Span> cargo = cargo_door(g)) {
    const std::vector<Pt> pts = rrect(cargo->x0, -0.62f * R, cargo->x1, 0.36f * R, 0.04f * g.diameter, 3);
    scene.flat(pts, unmul(120, 135, 165, 38));
    scene.cmds.emplace_back(Stroke{pts, unmul(40, 55, 85, 150), 0.8f, true});
  }
  const float lo = g.x_rear() - 1.0f;
  const float hi = g.length - 0.9f * g.nose_length;
  for (const float x : door_stations(g)) {
    // A door beyond these limits is not drawn, though window_centres still leaves a gap for it.
    if (x < lo || x > hi) continue;
    const std::vector<Pt> pts = rrect(x - 0.5f * w, -0.56f * R, x + 0.5f * w, 0.42f * R, 0.22f * w, 2);
    scene.flat(pts, unmul(120, 135, 165, 22));
    scene.cmds.emplace_back(Stroke{pts, unmul(40, 55, 85, 105), 0.7f, true});
  }

  const float ww = 0.085f * g.diameter;
  const float wh = 0.125f * g.diameter;
  for (const Pt& c : window_centres(g)) {
    const float top = c.y - 0.5f * wh;
    const float bottom = c.y + 0.5f * wh;
    scene.cmds.emplace_back(Fill{rrect(c.x - 0.5f * ww, top, c.x + 0.5f * ww, bottom, 0.38f * ww, 2),
                                 {{top, GLASS_TOP}, {bottom, GLASS_BOTTOM}},
                                 {}});
  }
}

// ---- the scene --------------------------------------------------------------

namespace {

// Soft ground shadow: three nested ellipses, darker towards the middle.
void ground_shadow_ellipses(Scene& scene, const Geo& g) {
  const float cx = 0.5f * g.length;
  const float cy = g.ground() + 0.55f * g.radius_bottom;
  const float rx = 0.46f * g.length;
  const float ry = 0.16f * g.radius_bottom;
  // The three layers add up where they overlap: alphas of 18, 22 and 28 make about 62 of 255 in
  // the middle.
  scene.flat(ellipse(cx, cy, rx, ry, 36), Color32::from_black_alpha(18));
  scene.flat(ellipse(cx, cy, 0.78f * rx, 0.912f * ry, 36), Color32::from_black_alpha(22));
  scene.flat(ellipse(cx, cy, 0.55f * rx, 0.82f * ry, 36), Color32::from_black_alpha(28));
}

// A high wing's far half shows above the body.
void far_high_wing_half(Scene& scene, const Geo& g) {
  const float xw = g.xw();
  const float y_root = g.y_root();
  const float R2 = g.radius_bottom;
  // Corners run from the leading edge at the root to the tip and back along the trailing edge. The
  // tip rises by 1.5 times the near wing's drop, and the body painted later covers the root.
  scene.flat({{xw, y_root},
              {xw - g.wing_sweep, y_root - 1.5f * g.wing_drop},
              {xw - g.wing_sweep - g.wing_tip_chord, y_root - 1.5f * g.wing_drop + 0.048f * R2},
              {xw - g.wing_root_chord, y_root + 0.08f * R2}},
             Color32::from_rgb(112, 128, 158));
}

// The fin's top, where a T-tail's stabiliser sits.
float fin_top_y(const Geo& g) { return -g.radius_top - g.fin_height; }

// Fin and dorsal fillet, their roots hidden by the body drawn over them, with
// two diagonal white flashes across the fin.
void fin_with_flashes(Scene& scene, const Geo& g, Color32 c) {
  const float R = g.radius_top;
  const float y_fin = fin_top_y(g);
  // Keeps the foot of the trailing edge from running out behind the tail end at x = 0.
  const float xr_fin = std::max(g.fin_x - g.fin_root_chord, 0.15f);
  const std::vector<Pt> shape = {{g.fin_x, g.top(g.fin_x) + 0.45f * R},
                               {g.fin_x - g.fin_sweep, y_fin},
                               {g.fin_x - g.fin_sweep - g.fin_tip_chord, y_fin},
                               {xr_fin, g.top(xr_fin) + 0.45f * R}};
  // These are the two tones of the tail livery in body_livery, so fin and tail cone read as one
  // painted area. Change both together.
  const std::vector<Stop> fin_stops = {{y_fin, tk::lighten(c, 0.16f)}, {g.radius_bottom, tk::darken(c, 0.28f)}};
  const Color32 fin_line = tk::darken(c, 0.55f);
  scene.solid(shape, fin_stops, fin_line, 0.9f);

  if (g.dorsal > 0.0f) {
    // The upper corner lies 42 percent of the way up the leading edge, since R + y_fin equals
    // -fin_height: a fin 2.2 high puts it 0.924 above the roof line.
    scene.solid({{g.fin_x + g.dorsal, -0.92f * R},
                 {g.fin_x - 0.42f * g.fin_sweep, 0.42f * (R + y_fin) - R},
                 {g.fin_x - 0.3f, -0.7f * R}},
                fin_stops, fin_line, 0.8f);
  }

  Pt C{0.0f, 0.0f};
  // Averages the four corners, hence the weight of 0.25. The flashes are placed from this point
  // and so follow the fin's shape.
  for (const Pt& p : shape) C = {C.x + 0.25f * p.x, C.y + 0.25f * p.y};
  const float rc = g.fin_root_chord;
  const Pt A{C.x, C.y - 0.06f * g.fin_height};
  // A unit normal and its opposite enclose a slanted strip between two points. From A to A2 that
  // is 0.19 * 0.8 + 0.14 * 0.6 = 0.236 root chords wide, from B to B2 0.064.
  const Pt n{0.8f, 0.6f};
  const Pt m{-0.8f, -0.6f};
  const Pt A2{A.x + 0.19f * rc, A.y + 0.14f * rc};
  scene.cmds.emplace_back(Fill{shape, {{0.0f, unmul(255, 255, 255, 215)}}, {Clip{A, n}, Clip{A2, m}}});
  const Pt B{A.x - 0.16f * rc, A.y + 0.12f * rc};
  const Pt B2{B.x + 0.05f * rc, B.y + 0.04f * rc};
  scene.cmds.emplace_back(Fill{shape, {{0.0f, unmul(255, 255, 255, 140)}}, {Clip{B, n}, Clip{B2, m}}});
}

// The wing's root fairing under a low wing of a jet.
void wing_root_fairing(Scene& scene, const Geo& g, const std::vector<Stop>& body) {
  const float R2 = g.radius_bottom;
  const float cx = g.xw() - 0.38f * g.wing_root_chord;
  const float cy = 0.8f * R2;
  const float rx = 0.62f * g.wing_root_chord;
  const float ry = 0.3f * R2;
  scene.cmds.emplace_back(Fill{ellipse(cx, cy, rx, ry, 28), body, {}});
  std::vector<Pt> lower;
  // Angles from 0 to pi have a positive sine, which is downwards here, so only the lower rim gets
  // a line and the upper one melts into the body.
  for (int i = 0; i <= 14; ++i) {
    const float a = float(i) * PI / 14.0f;
    lower.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  scene.cmds.emplace_back(Stroke{std::move(lower), OUTLINE, 0.6f, false});
}

// The livery over the body: the tail's colour, the cheatline with its
// pinstripe, and the grey nose cap.
void body_livery(Scene& scene, const Geo& g, Color32 c, const std::vector<Pt>& outline) {
  const float L = g.length;
  const float N = g.nose_length;
  const float R = g.radius_top;
  const float R2 = g.radius_bottom;
  const float Tc = g.tail_length;
  // Tail livery: everything behind the slanted line from (0.52 Tc, R2) up to (1.04 Tc, -R).
  scene.cmds.emplace_back(Fill{outline,
                               {{-R, tk::lighten(c, 0.16f)}, {R2, tk::darken(c, 0.28f)}},
                               {Clip{{0.52f * Tc, R2}, {-(R + R2), -0.52f * Tc}}}});

  // Cheatline, tapering to a point under the cockpit, and its pinstripe.
  const float y0 = g.cheat_top * R;
  const float y1 = y0 + g.cheat_depth * R;
  const float xs = (L - N) - 0.28f * (L - N - Tc);
  const float xe = L - 0.9f * N;
  {
    const float h = y1 - y0;
    const float dx = xe - xs;
    // The normal of the line from (xs, y0) to (xe, y1), pointing down and back. Keeping that side
    // lowers the band's top edge until it meets the bottom edge at xe; behind xs the line runs
    // above the band and cuts nothing.
    Pt taper{-h, dx};
    const float len = std::sqrt(taper.x * taper.x + taper.y * taper.y);
    // A band without height or length has no direction, and dividing by its zero length must be
    // avoided.
    if (len > 0.0f) taper = {taper.x / len, taper.y / len};
    scene.cmds.emplace_back(
        Fill{outline, {{0.0f, c}}, {Clip{{0.0f, y0}, {0.0f, 1.0f}}, Clip{{xs, y0}, taper}, Clip{{0.0f, y1}, {0.0f, -1.0f}}}});
  }
  // The pinstripe is 0.045 R thick and lies 0.07 R under the cheatline. It stops at xs, where the
  // taper begins.
  scene.cmds.emplace_back(Fill{outline,
                               {{0.0f, tk::darken(c, 0.25f)}},
                               {Clip{{0.0f, y1 + 0.07f * R}, {0.0f, 1.0f}},
                                Clip{{0.0f, y1 + 0.115f * R}, {0.0f, -1.0f}},
                                Clip{{xs, 0.0f}, {-1.0f, 0.0f}},
                                Clip{{0.5f * Tc, 0.0f}, {1.0f, 0.0f}}}});

  scene.cmds.emplace_back(
      Fill{outline, {{0.0f, Color32::from_rgb(150, 162, 184)}}, {Clip{{L - 0.12f * N, 0.0f}, {1.0f, 0.0f}}}});
}

// Windscreen and its centre divider.
void windscreen_panes(Scene& scene, const Geo& g) {
  const float L = g.length;
  const float N = g.nose_length;
  const float R = g.radius_top;
  const float xa = L - 0.8f * N;
  const float xb = L - 0.2f * N;
  const float ta = g.top(xa);
  const float tb = g.top(xb);
  // The corners hang from the roof height at each end, so the pane follows the slope of the nose.
  scene.solid({{xa, ta + 0.3f * R}, {xb, tb + 0.4f * R}, {xb - 0.03f * N, tb + 0.7f * R}, {xa - 0.1f * N, ta + 0.7f * R}},
              {{ta + 0.3f * R, GLASS_TOP}, {ta + 0.7f * R, GLASS_BOTTOM}}, unmul(8, 14, 28, 160), 0.6f);
  const Pt M{0.5f * (xa + xb), 0.5f * (ta + 0.3f * R + tb + 0.4f * R)};
  scene.cmds.emplace_back(
      Stroke{{M, {M.x - 0.045f * N, M.y + 0.36f * R}}, theme::TEXT_PRIMARY, 0.9f, false});
}

// Horizontal stabiliser: on the fin tip for a T-tail (far half showing
// above), otherwise one near half on the tail cone's axis.
void tail_plane(Scene& scene, const Geo& g) {
  const float R = g.radius_top;
  if (g.t_tail) {
    const float x0 = g.fin_x - g.fin_sweep + 0.9f;
    const float ys = fin_top_y(g) + 0.12f;
    scene.flat({{x0, ys},
                {x0 - g.stab_sweep, ys - 1.1f * g.stab_drop},
                {x0 - g.stab_sweep - g.stab_tip_chord, ys - 1.1f * g.stab_drop + 0.096f},
                {x0 - g.stab_root_chord, ys + 0.16f}},
               Color32::from_rgb(118, 134, 164));
    scene.solid({{x0, ys},
                 {x0 - g.stab_sweep, ys + g.stab_drop},
                 {x0 - g.stab_sweep - g.stab_tip_chord, ys + g.stab_drop + 0.12f},
                 {x0 - g.stab_root_chord, ys + 0.2f}},
                {{ys, SURFACE_LIGHT}, {ys + g.stab_drop, SURFACE_DARK}}, OUTLINE, 0.7f);
    return;
  }
  // The axis is the midpoint between roof and belly, taken halfway along the stabiliser's root.
  const float xm = g.stab_x - 0.5f * g.stab_root_chord;
  const float ys = 0.5f * (g.top(xm) + g.bottom(xm));
  scene.solid({{g.stab_x, ys},
               {g.stab_x - g.stab_sweep, ys + g.stab_drop},
               {g.stab_x - g.stab_sweep - g.stab_tip_chord, ys + g.stab_drop + 0.036f * R},
               {g.stab_x - g.stab_root_chord, ys + 0.06f * R}},
              {{ys, SURFACE_LIGHT}, {ys + g.stab_drop, SURFACE_DARK}}, OUTLINE, 0.7f);
}

// The near wing, and its winglet in the livery's colour.
void near_wing_half(Scene& scene, const Geo& g, Color32 c) {
  const float R2 = g.radius_bottom;
  const float xw = g.xw();
  const float y_root = g.y_root();
  const float y_tip = g.y_tip();
  const Pt T1{xw - g.wing_sweep, y_tip};
  const Pt T2{T1.x - g.wing_tip_chord, y_tip + 0.054f * R2};
  scene.solid({{xw, y_root}, T1, T2, {xw - g.wing_root_chord, y_root + 0.09f * R2}},
              {{y_root, SURFACE_LIGHT}, {y_tip, SURFACE_DARK}}, OUTLINE, 0.8f);
  if (g.winglet > 0.0f) {
    // Shares both tip corners with the wing, so the two shapes join without a gap. It rises from
    // the tip, as y falls by the winglet's height.
    scene.solid({T2, T1, {T1.x - 0.15f * g.wing_tip_chord, y_tip - g.winglet}, {T2.x + 0.1f, T2.y - 0.2f * g.winglet}},
                {{y_tip - g.winglet, tk::lighten(c, 0.25f)}, {y_tip, c}}, OUTLINE, 0.7f);
  }
}

}  // namespace

// Back to front: the shadow, the far wing and engines, the fin, the body with
// its livery, windows and outline, the tail plane, the near wing and engines.
Scene build_scene(const Geo& g, Color32 c) {
  Scene scene;
  const std::vector<Pt> outline = g.outline();
  const std::vector<Stop> body = body_gradient(g);

  ground_shadow_ellipses(scene, g);
  if (g.wing_height < 0.0f) far_high_wing_half(scene, g);
  engines(scene, g, c, true);
  fin_with_flashes(scene, g, c);

  // This fill hides the roots of everything drawn so far, so the far parts and the fin must come
  // before it.
  scene.cmds.emplace_back(Fill{outline, body, {}});
  if (g.wing_height >= 0.0f && !std::holds_alternative<Props>(g.engines)) wing_root_fairing(scene, g, body);
  body_livery(scene, g, c, outline);
  windscreen_panes(scene, g);
  cabin(scene, g);
  // Stroked only after the livery, whose fills reach the same edge and would paint over the inner
  // half of the line.
  scene.cmds.emplace_back(Stroke{outline, OUTLINE, 0.9f, true});

  tail_plane(scene, g);
  near_wing_half(scene, g, c);
  // Follows the near wing so that pylons and pods lie on top of it.
  engines(scene, g, c, false);
  return scene;
}

}  // namespace ui::aircraft_art
