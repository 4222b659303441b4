/*
 * Draws a face that opens a pop-up list, and writes the index of a picked entry back through the
 * caller's reference. combo_box_id first handles the click on the face, then paints the face, and
 * last runs the pop-up, whose scroll area is filled with selectable_row calls. The pop-up's id
 * derives from the combo box's id and the scroll area's from the pop-up's, so toggling, scrolling
 * and drawing act on the same state. A pick happens after the face is painted, so the face cannot
 * show it before the next frame.
 */
#include "ui/kit/kit_choice.hpp"

#include <algorithm>
#include <vector>

#include "ui/kit/hud.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"

namespace ui::hud {
namespace {

using tk::Color32;
using tk::Rect;

constexpr float FACE_FONT = theme::TYPE_BODY_SMALL;
constexpr float ROW_FONT = theme::TYPE_BODY_SMALL;
constexpr float TEXT_INSET = 10.0f;
constexpr float CHEVRON_ROOM = 26.0f;

void paint_chevron(const tk::Painter& p, ImVec2 c, float open, Color32 colour) {
  // Points down when closed and up when open.
  const float s = 4.0f, dy = 2.0f * (1.0f - 2.0f * open);
  // dy runs from 2 when closed to -2 when fully open; halfway it is 0 and the chevron is a flat
  // line.
  p.add(tk::line({{c.x - s, c.y - dy}, {c.x, c.y + dy}, {c.x + s, c.y - dy}}, {1.6f, colour}));
}

}  // namespace

tk::Id combo_popup_id(tk::Id combo_id) { return combo_id.with("popup"); }

tk::Response selectable_row(tk::Ui& ui, std::string_view label, bool selected) {
  return selectable_row(ui, label, selected, ROW_FONT);
}

tk::Response selectable_row(tk::Ui& ui, std::string_view label, bool selected, float font_size) {
  auto [rect, r] = ui.allocate_exact_size({std::max(ui.available_width(), 0.0f), ROW_HEIGHT}, tk::Sense::clicks());
  tk::Context& ctx = *ui.ctx;
  tk::probe::widget(ui, tk::probe::Kind::Row, label, r, {.selected = selected});
  const float hot = tk::animate_bool(ctx, r.id.with("h"), r.hovered, 0.1f);
  if (r.hovered) tk::set_cursor_icon(ctx, tk::CursorIcon::PointingHand);
  if (!ui.is_rect_visible(rect)) return r;
  const tk::Visuals& v = tk::style(ctx).visuals;
  const tk::Painter& p = ui.painter;
  const tk::CornerRadius round = tk::CornerRadius::same(3.0f);
  if (selected) {
    p.rect_filled(rect, round, v.selection.bg_fill);
  } else if (hot > 0.0f) {
    p.rect_filled(rect, round, hud::tint(v.widgets.hovered.weak_bg_fill, hot));
  }
  // A selected row keeps its fill under the pointer and shows the hover as an outline, drawn half
  // a point inside so the line stays within the row.
  if (selected && hot > 0.0f) p.rect_stroke(rect.shrink(0.5f), round, {1.0f, hud::tint(v.selection.stroke.color, hot)});
  const Color32 colour = selected ? tk::WHITE : theme::mix(theme::TEXT_PRIMARY, tk::WHITE, hot);
  const auto g = fit_galley(p, label, {font_size, theme::semibold()}, colour, rect.width() - 2.0f * TEXT_INSET);
  p.galley({rect.min.x + TEXT_INSET, rect.center().y - g->size().y * 0.5f}, g);
  return r;
}

tk::Response combo_box_id(tk::Ui& ui, tk::Id id, float width, std::string_view face_text,
                          std::span<const std::string_view> entries, std::size_t& selected) {
  // No face is narrower than 26 + 2 * 10 = 46 points. This claims the space alone; clicks are
  // sensed below.
  const Rect rect =
      ui.allocate_exact_size({std::max(width, CHEVRON_ROOM + 2.0f * TEXT_INSET), COMBO_HEIGHT}, tk::Sense::hover()).first;
  tk::Context& ctx = *ui.ctx;
  const tk::Id pop = combo_popup_id(id);
  // Interact under the combo box's own id, so it is stable in changing lists.
  tk::Response r = ui.interact(rect, id, ui.enabled ? tk::Sense::clicks() : tk::Sense::hover());
  if (r.clicked) {
    // Runs before the list is drawn, so the new offset holds for the frame it opens in. Two rows
    // stay above the choice: index 5 gives (5 - 2) * 28 = 84, and indexes 0 to 2 give 0.
    tk::toggle_popup(ctx, pop);
    // The list opens on the current choice.
    if (tk::is_popup_open(ctx, pop) && selected < entries.size())
      tk::set_scroll_offset(ctx, pop.with("list"), {0.0f, std::max(0.0f, (float(selected) - 2.0f) * ROW_HEIGHT)});
  }
  // Read after the toggle, so the face and the probe show the new state in the frame of the click.
  const bool open = tk::is_popup_open(ctx, pop);
  tk::probe::widget(ui, tk::probe::Kind::ComboBox, face_text, r, {.selected = open, .value = face_text});
  if (r.hovered && ui.enabled) tk::set_cursor_icon(ctx, tk::CursorIcon::PointingHand);

  const float hot = tk::animate_bool(ctx, id.with("h"), r.hovered && ui.enabled, 0.12f);
  const float opened = tk::animate_bool(ctx, id.with("o"), open, 0.12f);
  if (ui.is_rect_visible(rect)) {
    const tk::Visuals& v = tk::style(ctx).visuals;
    const tk::Painter& p = ui.painter;
    const tk::WidgetVisuals& rest = ui.enabled ? v.widgets.inactive : v.widgets.noninteractive;
    // Resting, hovered and open looks of the theme, blended by their animations.
    const Color32 fill = theme::mix(theme::mix(rest.weak_bg_fill, v.widgets.hovered.weak_bg_fill, hot),
                                    v.widgets.open.weak_bg_fill, opened);
    // The open look is mixed in last and so wins: once opened reaches 1, hovering no longer
    // changes fill or outline.
    const Color32 line = theme::mix(theme::mix(rest.bg_stroke.color, v.widgets.hovered.bg_stroke.color, hot),
                                    v.widgets.open.bg_stroke.color, opened);
    const std::vector<ImVec2> body = chamfer(rect, 6.0f);
    if (hot + opened > 0.0f) p.add(glow(rect.shrink(3.0f), theme::ACCENT_BLUE, 0.15f * std::max(hot, opened), 12.0f));
    p.add(gradient_poly(body, hud::lighten(fill, 0.06f), hud::darken(fill, 0.25f), false));
    p.add(tk::closed_line(body, {1.0f, line}));
    const Color32 text = ui.enabled ? theme::TEXT_PRIMARY : theme::TEXT_MUTED;
    const auto g = fit_galley(p, face_text, {FACE_FONT, theme::semibold()}, text,
                            rect.width() - TEXT_INSET - CHEVRON_ROOM);
    p.galley({rect.min.x + TEXT_INSET, rect.center().y - g->size().y * 0.5f}, g);
    paint_chevron(p, {rect.max.x - CHEVRON_ROOM * 0.5f - 2.0f, rect.center().y}, opened,
                  theme::mix(theme::TEXT_MUTED, tk::WHITE, std::max(hot, opened)));
  }

  const tk::PopupOptions opts{.min_width = rect.width()};
  // The callback captures r and selected by reference, so r is complete only when this call has
  // returned.
  tk::popup_below(ctx, pop, rect, opts, [&](tk::Ui& list) {
    const float max_h = tk::style(ctx).spacing.combo_height;
    tk::scroll_area(list, pop.with("list"), {.vertical = true, .auto_shrink_width = false, .max_height = max_h},
                    [&](tk::Ui& rows) {
                      // Rows must lie exactly ROW_HEIGHT apart, because the scroll offset set on
                      // opening is counted in whole rows.
                      rows.spacing.item_spacing.y = 0.0f;
                      for (std::size_t i = 0; i < entries.size(); ++i) {
                        rows.push_id(i, [&](tk::Ui& cell) {
                          if (selectable_row(cell, entries[i], i == selected).clicked) {
                            // Compared before the assignment; picking the current entry again
                            // closes the list without marking a change.
                            if (selected != i) r.mark_changed();
                            selected = i;
                            tk::close_popup(ctx);
                          }
                        });
                      }
                    });
  });
  return r;
}

tk::Response combo_box_id(tk::Ui& ui, tk::Id id, float width, std::string_view face_text,
                          std::span<const std::string> entries, std::size_t& selected) {
  // The views point into the caller's strings and the span into this vector, which lives until the
  // call below returns.
  std::vector<std::string_view> views(entries.begin(), entries.end());
  return combo_box_id(ui, id, width, face_text, std::span<const std::string_view>(views), selected);
}

}  // namespace ui::hud
