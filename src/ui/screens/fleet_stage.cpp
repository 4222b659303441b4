/*
 * Turns an aircraft picture under the pointer and paints the stage around it. Each frame,
 * spin_input feeds the drag into the StageView through spin_step, or restores the starting camera
 * through reset_view; picture_view then converts that state into the camera handed to paint_stage.
 * Painting only reads its arguments and works from back to front, so the order of its calls
 * decides what covers what. Angles are in degrees, and every position derives from the stage
 * rectangle, so the stage can stand anywhere at any size.
 */
#include "ui/screens/fleet_stage.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/kit/hud.hpp"
#include "ui/kit/theme.hpp"
#include "ui/pictures/aircraft_picture.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/tessellation.hpp"
#include "ui/tk/probe.hpp"

namespace ui::fleet::stage {

namespace {

using tk::Color32;

// The channels must already be scaled by the alpha, which is why no colour channel in the
// constants below exceeds its alpha.
constexpr Color32 rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return Color32::from_rgba_premultiplied(r, g, b, a);
}

constexpr Color32 SKY_TOP = rgba(6, 13, 28, 140);
constexpr Color32 SKY_HORIZON = rgba(15, 29, 56, 191);
constexpr Color32 FLOOR_NEAR = rgba(22, 38, 70, 217);
constexpr Color32 FLOOR_FAR = rgba(7, 14, 30, 242);
constexpr Color32 FLOOR_LINE = theme::PANEL_BORDER_35;
constexpr Color32 HINT_COLOUR = rgba(122, 139, 167, 217);
constexpr Color32 FRAME_COLOUR = theme::PANEL_BORDER_50;

// The horizon lies this far down the stage.
constexpr float HORIZON = 0.7f;

Color32 brand_colour(const air3d::Brand& brand) {
  return Color32::from_rgb(brand.colour[0], brand.colour[1], brand.colour[2]);
}

// A line fading in from both ends to `middle` at its centre.
void faded_line(const tk::Painter& painter, float x0, float x1, float y, float width, Color32 middle) {
  painter.add(hud::gradient_hline(x0, x1, y, width, {{0.0f, tk::TRANSPARENT}, {0.5f, middle}, {1.0f, tk::TRANSPARENT}}));
}

}  // namespace

// std::fmod keeps the sign of its first argument, so a negative remainder needs one more turn:
// -190 gives -10, then 350, and finally 170.
float wrap_yaw(float yaw) {
  float w = std::fmod(yaw + 180.0f, 360.0f);
  if (w < 0.0f) w += 360.0f;
  return w - 180.0f;
}

void spin_step(StageView& view, ImVec2 delta) {
  // A held pointer that rests for a frame leaves `dragging` as it was, so a pause in the middle of
  // a drag does not end it.
  if (delta.x == 0.0f && delta.y == 0.0f) return;
  view.dragging = true;
  view.touched = true;
  view.yaw = wrap_yaw(view.yaw + YAW_PER_POINT * delta.x);
  // Pitch stops at its limits where yaw wraps: from the starting 9 degrees, 104 points downward
  // reach 35, and further movement adds nothing.
  view.pitch = std::clamp(view.pitch + PITCH_PER_POINT * delta.y, 0.0f, MAX_PITCH);
}

void reset_view(StageView& view) {
  view.yaw = StageView::START_YAW;
  view.pitch = StageView::START_PITCH;
  // spin_input returns straight after a reset, before the branch that would otherwise clear this
  // flag.
  view.dragging = false;
}

air3d::PictureView picture_view(const StageView& view) { return {view.yaw, view.pitch, true}; }

// The exponent crowds the lines towards the horizon, as perspective would: k = 1, 2, 3 give about
// 0.11, 0.33 and 0.63.
float floor_line_fraction(int k) { return std::pow(float(k) / 4.0f, 1.6f); }

tk::Rect picture_rect(const tk::Rect& stage, float header_reserve) {
  const float w = stage.width();
  const float h = stage.height();
  // On a stage 200 high a reserve of 100 is cut to 80, so the picture still runs from 84 to 192.
  const float m = std::min(header_reserve, 0.4f * h);
  return tk::Rect::from_xyxy(stage.min.x + 0.03f * w, stage.min.y + m + 0.02f * h, stage.max.x - 0.03f * w,
                             stage.max.y - 0.04f * h);
}

tk::Response spin_input(tk::Ui& ui, const tk::Rect& rect, StageView& view) {
  const tk::Id id = ui.id.with("stage_spin");
  const tk::Response r = ui.interact(rect, id, tk::Sense::click_and_drag());
  tk::probe::widget(ui, tk::probe::Kind::Other, PROBE_LABEL, r);
  // The toolkit marks the second press of a double click; the reset waits for
  // its release, so that grabbing the aircraft again quickly to turn it on
  // does not snap it back.
  bool& second_press = tk::temp_get_or_insert_with<bool>(*ui.ctx, id, [] { return false; });
  if (r.double_clicked) second_press = true;
  if (r.clicked && second_press) {
    second_press = false;
    reset_view(view);
    return r;
  }
  // Must follow the click test: on the release frame the button is already up, and clearing first
  // would lose the reset.
  if (!r.is_pointer_button_down_on) second_press = false;
  if (r.dragged) {
    spin_step(view, r.drag_delta);
  } else {
    view.dragging = false;
  }
  if (r.dragged) tk::set_cursor_icon(*ui.ctx, tk::CursorIcon::Grabbing);
  else if (r.hovered) tk::set_cursor_icon(*ui.ctx, tk::CursorIcon::Grab);
  return r;
}

void paint_stage(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                 const air3d::Brand& brand, float glow, const air3d::PictureView& view, bool full_quality, bool hint,
                 float header_reserve) {
  const float l = rect.min.x, t = rect.min.y, r = rect.max.x, b = rect.max.y;
  const float w = rect.width(), h = rect.height();
  const float y0 = t + HORIZON * h;
  const Color32 brand_rgb = brand_colour(brand);

  // Sky and floor.
  painter.add(hud::gradient_poly({{l, t}, {r, t}, {r, y0}, {l, y0}}, SKY_TOP, SKY_HORIZON, false));
  painter.add(hud::gradient_poly({{l, y0}, {r, y0}, {r, b}, {l, b}}, FLOOR_NEAR, FLOOR_FAR, false));

  // The livery's colour glows behind the aircraft as added light, and a pool
  // of light lies on the floor under it: rings kept between frames by the
  // stage's size and colours, moved to where the stage stands.
  auto glows = [&, brand_rgb, glow, w, h] {
    const float k = std::clamp(0.2f * glow, 0.0f, 1.0f);
    const float mid = 0.5f * w, floor_y = HORIZON * h;
    const uint8_t g = tk::channel(255.0 * std::clamp(0.16 * double(glow), 0.0, 1.0));
    return std::vector<tk::Shape>{
        hud::radial_gradient(mid, 0.3f * h, 0.46f * w, 0.62f * h,
                             hud::smooth_rings(tk::additive(brand_rgb, k), tk::TRANSPARENT, 0.0f, 1.0f, 10)),
        hud::radial_gradient(mid, floor_y + 6.0f, 0.4f * w, 0.09f * h,
                             hud::smooth_rings(Color32::from_additive_luminance(g), tk::TRANSPARENT, 0.0f, 1.0f, 8))};
  };
  if (painter.ctx != nullptr) {
    // Everything the builder reads must be in this key, or a change would go on showing old rings.
    // The position stays out because the shapes are built around a stage at the origin.
    uint64_t key = tk::key_with_float(tk::key_with_float(tk::Id::make("fleet::stage_glow").value, w), h);
    key = tk::key_with_float(tk::key_with(key, brand_rgb.to_im()), glow);
    tk::add_kept_shapes(painter, tk::kept_shapes(*painter.ctx, painter, key, glows), rect.min);
  } else {
    const std::vector<tk::Shape> shapes = glows();
    tk::add_kept_shapes(painter, tk::keep_shapes(painter, shapes), rect.min);
  }

  // Horizon in the brand's colour, then the floor lines closing in on it.
  const Color32 horizon = rgba(tk::channel(0.7 * brand_rgb.r), tk::channel(0.7 * brand_rgb.g),
                               tk::channel(0.7 * brand_rgb.b), 179);
  // Alpha 179 is 0.7 of 255, matching the factor on the channels, so the colour stays correctly
  // premultiplied.
  faded_line(painter, l, r, y0, 1.5f, horizon);
  for (int i = 1; i <= 3; ++i) faded_line(painter, l, r, y0 + floor_line_fraction(i) * (b - y0), 1.0f, FLOOR_LINE);

  air3d::widgets::paint_aircraft_q(painter, picture_rect(rect, header_reserve), type, brand, view, full_quality);

  if (hint) {
    painter.text({r - 14.0f, b - 12.0f}, tk::Align2::right_bottom(), HINT,
                 tk::FontId{theme::TYPE_CAPTION_SMALL, theme::semibold()}, HINT_COLOUR);
  }
  painter.rect_stroke(rect, tk::CornerRadius{}, tk::Stroke{1.0f, FRAME_COLOUR});
}

}  // namespace ui::fleet::stage
