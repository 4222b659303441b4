/*
 * Measures, senses and paints a row of equal segments with a pill that slides under the chosen
 * one. The main routine knows the choice only as an index: it reserves the track, paints track and
 * pill, then goes through the segments, sensing each and painting its icon and caption on top. A
 * click comes back as an index too, and the template in the header turns it into a write to the
 * caller's value. Measuring and painting take their sizes from the same height-based metrics, so
 * an automatic width agrees with what is drawn.
 */
#include "ui/kit/kit_segmented.hpp"

#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/probe.hpp"

namespace ui::hud {
namespace {

constexpr Color32 SEGMENT_TRACK_FILL = theme::TRACK_SUNKEN;
constexpr Color32 TRACK_OUTLINE = theme::PANEL_BORDER_90;
constexpr Color32 SEPARATOR = theme::PANEL_BORDER_80;
// Premultiplied, so no colour channel may exceed the alpha of 31.
constexpr Color32 HOVER_PILL = Color32::from_rgba_premultiplied(7, 17, 28, 31);
constexpr Color32 PILL_HIGHLIGHT = theme::SHEEN_40;

// Exactly 0 for an empty label: the layout code tests for that to tell an icon-only segment and to
// leave out the gap.
float label_width(const tk::Painter& painter, std::string_view label, float f) {
  return label.empty() ? 0.0f : caps_width(painter, label, f, theme::bold());
}

}  // namespace

// At height 32 this gives an icon of 14.4, a label of 12.16 and a cut of 8.32. The icon stops
// growing at height 40, and the label stays within 11 to 14.
SegMetrics segmented_metrics(float height) {
  return {std::min(0.45f * height, 18.0f), std::clamp(0.38f * height, 11.0f, 14.0f), std::min(0.26f * height, 9.0f)};
}

float segment_natural_width(const tk::Painter& painter, const SegView& item, float height) {
  const SegMetrics m = segmented_metrics(height);
  const float lw = label_width(painter, item.label, m.label_size);
  // The gap of 6 counts only when there is both an icon and a label; run places them with the same
  // 6.
  return lw + (item.icon ? m.icon_size + (lw > 0.0f ? 6.0f : 0.0f) : 0.0f);
}

float segment_auto_width(const tk::Painter& painter, std::span<const SegView> items, float height) {
  float widest = 0.0f;
  for (const SegView& v : items) widest = std::max(widest, segment_natural_width(painter, v, height));
  return 26.0f + widest;
}

seg_detail::Outcome seg_detail::run(tk::Ui& ui, tk::Id id, std::size_t k, std::span<const SegView> items,
                                    float segment_width, float H, Color32 A) {
  const SegMetrics m = segmented_metrics(H);
  const float s = m.icon_size, f = m.label_size, q = m.cut;
  const std::size_t n = items.size();
  const float g = segment_width > 0.0f ? segment_width : segment_auto_width(ui.painter, items, H);

  Outcome out;
  // The extra 4 is a margin of 2 at either end, which the pill and segment positions below start
  // from. With no items the track is still one segment wide.
  auto [rect, R] = ui.allocate_exact_size({float(std::max<std::size_t>(n, 1)) * g + 4.0f, H}, tk::Sense::hover());
  out.response = R;
  const float x0 = rect.min.x, y0 = rect.min.y, y1 = rect.max.y;
  const float cy = (y0 + y1) / 2.0f;
  // Without a chosen item the pill is not drawn and keeps its place, so it
  // slides in from there once a value of this selector is chosen again.
  const bool chosen = k < n;
  // Measured in segments, not pixels: halfway from segment 1 to segment 2 it is 1.5, and the
  // pill's left edge is then 1.5 widths along.
  const float a = chosen ? tk::animate_value(*ui.ctx, id.with("seg_x"), float(k), 0.18f) : 0.0f;
  const bool paint = ui.is_rect_visible(rect);
  const tk::Painter& p = ui.painter;

  if (paint) {
    const std::vector<ImVec2> track = chamfer(rect, q);
    p.add(tk::convex_polygon(track, SEGMENT_TRACK_FILL, tk::NO_STROKE));
    p.add(tk::closed_line(track, {1.0f, TRACK_OUTLINE}));
  }
  // Painted before the segments, so that icons and captions lie over the pill.
  if (paint && chosen) {
    const Rect P = Rect::from_xyxy(x0 + 2.0f + a * g, y0 + 2.0f, x0 + 2.0f + a * g + g, y1 - 2.0f);
    const std::vector<ImVec2> pill = chamfer(P, q - 1.5f);
    p.add(glow(P.shrink(2.0f), A, 0.3f, 12.0f));
    p.add(gradient_poly(pill, hud::lighten(A, 0.15f), hud::darken(A, 0.3f), false));
    // Follows the pill's cut corner and top edge one unit inside its outline: the pill's cut is q
    // - 1.5, hence q - 0.5 here.
    p.add(tk::line({{P.min.x + 1.0f, P.min.y + q - 0.5f}, {P.min.x + q - 0.5f, P.min.y + 1.0f}, {P.max.x - 1.0f, P.min.y + 1.0f}},
                   {1.0f, PILL_HIGHLIGHT}));
    p.add(tk::closed_line(pill, {1.0f, hud::lighten(A, 0.35f)}));
  }

  for (std::size_t j = 0; j < n; ++j) {
    const Rect S = Rect::from_xyxy(x0 + 2.0f + float(j) * g, y0, x0 + 2.0f + float(j + 1) * g, y1);
    // Sensed over the full track height and before the visibility check, so the ids stay
    // registered while nothing is painted. Each id holds the index, which keeps equal labels
    // apart.
    const tk::Response r = ui.interact(S, id.with(std::pair<std::string_view, uint64_t>("seg", j)), tk::Sense::clicks());
    // Only noted here; the rest of this pass still paints with the old k.
    if (r.clicked) out.clicked = j;
    tk::probe::widget(ui, tk::probe::Kind::Segment, items[j].label, r,
                      {.selected = j == k,
                       .icon = items[j].label.empty() && items[j].icon ? icons::icon_name(*items[j].icon.get()) : ""});
    if (r.hovered) tk::set_cursor_icon(*ui.ctx, tk::CursorIcon::PointingHand);
    if (!paint) continue;

    Color32 colour = tk::WHITE;
    if (j != k) {
      colour = theme::TEXT_MUTED;
      if (r.hovered) {
        p.add(tk::convex_polygon(chamfer(Rect::from_xyxy(S.min.x + 3.0f, y0 + 3.0f, S.max.x - 3.0f, y1 - 3.0f), q - 2.0f),
                                 HOVER_PILL, tk::NO_STROKE));
        colour = theme::TEXT_PRIMARY;
      }
      // A separator stands at a segment's left edge and is left out on both sides of the pill.
      // With four segments and k = 1, only segment 3 draws one.
      if (j != 0 && j != k + 1) {
        p.add(tk::line_segment({S.min.x, y0 + 0.28f * H}, {S.min.x, y1 - 0.28f * H}, {1.0f, SEPARATOR}));
      }
    }

    const SegView& item = items[j];
    const float lw = label_width(p, item.label, f);
    const float mx = S.center().x;
    const auto ic = item.icon.get();
    if (!ic) {
      paint_caps(p, mx - lw / 2.0f, cy, tk::Align2::left_center(), item.label, f, theme::bold(), colour);
    } else if (lw == 0.0f || s + 6.0f + lw <= g - 6.0f) {
      // Icon and label are centred as one block. An automatic width always leads here, since it
      // leaves 26 beyond the content and only 6 is asked for.
      const float w = s + (lw > 0.0f ? 6.0f : 0.0f) + lw;
      const float x = mx - w / 2.0f;
      icons::paint_icon(p, Rect::from_xyxy(x, cy - s / 2.0f, x + s, cy + s / 2.0f), *ic, colour);
      if (lw > 0.0f) paint_caps(p, x + w - lw, cy, tk::Align2::left_center(), item.label, f, theme::bold(), colour);
    } else {
      // Too narrow for both side by side: the icon shrinks into the top right corner and the label
      // drops by 3. At height 32, 0.6 of 14.4 is 8.64, so the minimum of 9 applies.
      const float sm = std::max(0.6f * s, 9.0f);
      icons::paint_icon(p, Rect::from_xyxy(S.max.x - 3.0f - sm, y0 + 3.0f, S.max.x - 3.0f, y0 + 3.0f + sm), *ic, colour);
      paint_caps(p, mx - lw / 2.0f, cy + 3.0f, tk::Align2::left_center(), item.label, f, theme::bold(), colour);
    }
  }
  return out;
}

}  // namespace ui::hud
