// A drawing surface: one ImDrawList (a layer), a clip rectangle and an opacity
// factor. Shapes outside the clip rectangle are skipped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/dash.hpp"
#include "ui/tk/shape.hpp"
#include "ui/tk/text.hpp"

namespace ui::tk {

struct Context;

// Horizontal then vertical alignment of a point on a rectangle.
struct Align2 {
  Align x = Align::Min;
  Align y = Align::Min;

  static constexpr Align2 left_top() { return {Align::Min, Align::Min}; }
  static constexpr Align2 center_center() { return {Align::Center, Align::Center}; }
  static constexpr Align2 left_center() { return {Align::Min, Align::Center}; }
  static constexpr Align2 right_center() { return {Align::Max, Align::Center}; }
  static constexpr Align2 right_bottom() { return {Align::Max, Align::Max}; }
  // The rectangle of this size whose aligned point lies on `at`.
  Rect anchor_size(ImVec2 at, ImVec2 size) const;
  bool operator==(const Align2&) const = default;
};

// The texture id of untextured shapes. A renderer draws them with their
// vertex colours alone (a software GL driver fills a pixel several times
// faster without a texture to sample); their uv still names the atlas's
// white pixel, so a renderer that samples anyway gets the same colours.
inline const ImTextureID UNTEXTURED = nullptr;
// Shapes covering at least this many square points go untextured.
inline constexpr float UNTEXTURED_AREA = 64.0f * 64.0f;

struct Painter {
  Context* ctx = nullptr;
  ImDrawList* list = nullptr;
  Rect clip = Rect::everything();
  float opacity = 1.0f;
  // Small untextured shapes go untextured too, not with the atlas: for a
  // picture of many small dots and no text among them, which a software
  // driver fills faster unsampled (long thin strokes it did not).
  bool flat = false;

  // A painter on the same layer clipped to the intersection with r.
  Painter with_clip_rect(const Rect& r) const;
  // The same painter with every untextured shape untextured (flat).
  Painter with_flat_shapes() const;
  // A painter whose shapes are faded by f on top of this one's opacity.
  Painter with_opacity(float f) const;
  bool is_visible(const Rect& r) const { return clip.intersects(r); }

  void add(const Shape& shape) const;
  void rect_filled(const Rect& r, CornerRadius rounding, Color32 fill) const;
  void rect_stroke(const Rect& r, CornerRadius rounding, Stroke stroke) const;
  void circle_filled(ImVec2 c, float radius, Color32 fill) const;
  void circle_stroke(ImVec2 c, float radius, Stroke stroke) const;
  void line_segment(ImVec2 a, ImVec2 b, Stroke stroke) const;
  // Dashed paths (see dash.hpp): an open polyline, a closed one, a rectangle
  // (clockwise from its top-left corner).
  void dashed_line(std::span<const ImVec2> points, Stroke stroke, const DashPattern& pattern) const;
  void dashed_closed(std::span<const ImVec2> points, Stroke stroke, const DashPattern& pattern) const;
  void dashed_rect(const Rect& r, Stroke stroke, const DashPattern& pattern) const;

  std::shared_ptr<const Galley> layout_job(LayoutJob job) const;
  std::shared_ptr<const Galley> layout_no_wrap(std::string text, const FontId& font, Color32 color) const;
  // Draws laid-out text with its top-left at pos.
  void galley(ImVec2 pos, const std::shared_ptr<const Galley>& g, std::optional<Color32> override_color = {}) const;
  // One line of text placed by anchor at `at`; returns the rectangle it covers.
  Rect text(ImVec2 at, Align2 anchor, std::string_view text, const FontId& font, Color32 color) const;
};

// Paints once what `paint` paints, but keeps only what falls outside `hole`:
// each draw command it makes is repeated for the (up to four) pieces of the
// clip rectangle around the hole, so no pixel under the hole is touched. For
// a backdrop under something opaque (a software GL driver pays for every
// pixel of every layer).
void paint_around(const Painter& painter, const Rect& hole, const std::function<void(const Painter&)>& paint);

// The pieces of `outer` outside `hole`: above, below, left and right of it
// (empty ones left out); `outer` itself when they do not meet.
std::vector<Rect> rects_around(const Rect& outer, const Rect& hole);

}  // namespace ui::tk
