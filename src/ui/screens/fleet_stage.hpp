// The picture stage: an aircraft standing in a lit hangar bay under a night
// sky, turned by dragging. The aircraft detail shows it under its header
// texts; the market's cards and the buy or lease dialog paint it still.
//
//   const tk::Response r = stage::spin_input(ui, rect, fleet.stage_view);
//   stage::paint_stage(ui.painter.with_clip_rect(rect), rect, type, brand, 1.0f,
//                      stage::picture_view(fleet.stage_view), !fleet.stage_view.dragging,
//                      !fleet.stage_view.touched, STAGE_HEADER_RESERVE);
#pragma once

#include "data/aircraft.hpp"
#include "ui/air3d/livery.hpp"
#include "ui/air3d/render.hpp"
#include "ui/screens/fleet.hpp"
#include "ui/tk/geom.hpp"
#include "ui/tk/painter.hpp"
#include "ui/tk/ui.hpp"

namespace ui::fleet::stage {

inline constexpr float MAX_PITCH = 35.0f;
// Degrees of turn per point dragged sideways, and of pitch per point down.
inline constexpr float YAW_PER_POINT = 0.4f;
inline constexpr float PITCH_PER_POINT = 0.25f;
// What the stage reports to the tests' probe.
inline constexpr std::string_view PROBE_LABEL = "Aircraft stage";
inline constexpr std::string_view HINT = "Drag to turn";

// Yaw taken into -180..180 (180 itself becomes -180).
float wrap_yaw(float yaw);
// One frame of a drag that moved the pointer by `delta` points; a zero
// movement changes nothing.
void spin_step(StageView& view, ImVec2 delta);
// The double click's reset: the starting camera; `touched` stays.
void reset_view(StageView& view);
// The camera the picture is painted with.
air3d::PictureView picture_view(const StageView& view);

// The three floor lines lie at (k/4)^1.6 of the way from horizon to floor.
float floor_line_fraction(int k);
// Where the picture goes: clear of the header reserve (at most 0.4 h).
tk::Rect picture_rect(const tk::Rect& stage, float header_reserve);

// Makes the rectangle turn the view under a drag, resets it on a double
// click, and shows the open hand (closed while dragging).
tk::Response spin_input(tk::Ui& ui, const tk::Rect& rect, StageView& view);

// Paints the stage into the rectangle: sky, floor, the brand's backlight,
// the floor light, horizon and floor lines, the aircraft, the hint, the frame.
void paint_stage(const tk::Painter& painter, const tk::Rect& rect, const data::aircraft::AircraftType& type,
                 const air3d::Brand& brand, float glow, const air3d::PictureView& view, bool full_quality, bool hint,
                 float header_reserve);

}  // namespace ui::fleet::stage
