/*
 * Builds the frames of panels and cards as lists of shapes and sets them behind content whose
 * height is known only once it is laid out. panel_begin and card_begin reserve a shape slot ahead
 * of the content; panel_end and card_end measure the result, run the fades and fill that slot, so
 * each begin needs its end after the content. At rest the shapes are built at the origin, kept
 * under a key and moved into place; during a fade they are built anew each frame. paint_panel
 * draws a panel's frame straight into a rectangle already known.
 */
#include "ui/kit/kit_frames.hpp"

#include <algorithm>
#include <cmath>

#include "engine/text.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/tessellation.hpp"

namespace ui::hud {
namespace {

constexpr float HEADER_HEIGHT = 34.0f;
constexpr float TITLE_SIZE = theme::TYPE_LABEL;
constexpr float TITLE_SPACING = 1.82f;
constexpr float BADGE_SIZE = theme::TYPE_CAPTION;
constexpr float TITLE_LEFT = 16.0f;       // from the panel's left edge
constexpr float TITLE_LEFT_ICON = 42.0f;  // past the header icon
constexpr Color32 PANEL_BODY_TOP = Color32::from_rgba_premultiplied(14, 32, 67, 224);
constexpr Color32 PANEL_BODY_BOTTOM = Color32::from_rgba_premultiplied(7, 18, 42, 224);
constexpr Color32 PANEL_SHEEN_MID = theme::PANEL_BORDER_60;
constexpr Color32 PANEL_SHEEN_END = Color32::from_rgba_premultiplied(3, 6, 11, 26);
constexpr Color32 TOP_SHEEN = Color32::from_additive_luminance(6);  // the faint light over a card's top
constexpr Color32 CARD_BODY_TOP = Color32::from_rgb(16, 36, 76);
constexpr Color32 CARD_BODY_BOTTOM = Color32::from_rgba_premultiplied(7, 19, 43, 230);

bool is_icon(uint8_t byte) { return icons::OptionalIcon::from_byte(byte).has_value(); }

// The 16-point square of a panel's header icon.
Rect header_icon_rect(float x0, float y0) { return Rect::from_xyxy(x0 + 16.0f, y0 + 9.0f, x0 + 32.0f, y0 + 25.0f); }

}  // namespace

HudPanel HudPanel::with_badge(std::string text, Color32 color) const {
  HudPanel p = *this;
  p.badge = std::move(text);
  p.badge_color = color;
  return p;
}

// Shapes come back to front, with the border and corner lines last, over body and header. The
// shadow must stay first, because panel_end puts a further polygon at index 1.
std::vector<tk::Shape> panel_shapes(const tk::Painter& painter, const Rect& r, Color32 accent, float hover,
                                    PanelTitle title) {
  const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  const float w = r.width(), h = r.height();
  // The cut is 14 from a height of about 47 up; a panel 30 high gets 9.
  const float c1 = std::min(0.3f * h, 14.0f);
  const std::vector<ImVec2> outline = chamfer(r, c1);

  std::vector<tk::Shape> out;
  out.reserve(14);
  out.emplace_back(drop_shadow(r, 8.0f, 22.0f, 0.45f));
  out.emplace_back(glow(r.shrink(6.0f), accent, 0.07f + 0.09f * hover, 26.0f));
  out.push_back(gradient_poly(outline, PANEL_BODY_TOP,
                              PANEL_BODY_BOTTOM, false));
  const float s = std::min(0.45f * h, 120.0f);
  out.push_back(gradient_poly({{x0 + c1, y0}, {x1, y0}, {x1, y0 + s}, {x0, y0 + s}, {x0, y0 + c1}},
                              TOP_SHEEN, tk::TRANSPARENT, false));
  if (title.icon != TITLE_NO_HEADER) {
    out.push_back(gradient_poly(
        {{x0 + c1, y0}, {x1, y0}, {x1, y0 + HEADER_HEIGHT}, {x0, y0 + HEADER_HEIGHT}, {x0, y0 + c1}},
        hud::tint(accent, 0.17f), tk::TRANSPARENT, true));
    out.emplace_back(gradient_hline(x0 + 1.0f, x1 - 1.0f, y0 + HEADER_HEIGHT, 1.0f,
                                    std::vector<ColorStop>{{0.0f, hud::tint(accent, 0.65f)},
                                     {0.35f, PANEL_SHEEN_MID},
                                     {1.0f, PANEL_SHEEN_END}}));
    float title_x = x0 + TITLE_LEFT;
    if (is_icon(title.icon)) {
      out.emplace_back(glow(header_icon_rect(x0, y0).shrink(3.0f), accent, 0.35f, 10.0f));
      title_x = x0 + TITLE_LEFT_ICON;
    }
    auto g = painter.layout_job(
        spaced_job(engine::text::to_upper(title.text), TITLE_SIZE, theme::semibold(), theme::TEXT_PRIMARY, TITLE_SPACING));
    // Centred on y0 + 17, half of HEADER_HEIGHT and also the middle of the icon's square, which
    // spans 9 to 25.
    out.emplace_back(tk::TextShape{{title_x, y0 + 17.0f - g->size().y / 2.0f}, g, std::nullopt});
  }
  out.push_back(tk::closed_line(outline, {1.0f, hud::tint(theme::mix(theme::PANEL_BORDER, accent, 0.25f + 0.35f * hover), 0.95f)}));
  // 28 percent of the width, held between 30 and 150: a panel 400 wide gets 112.
  const float L = std::min(std::max(0.28f * w, 30.0f), 150.0f);
  const std::vector<ImVec2> bracket = {{x0, y0 + c1 + 10.0f}, {x0, y0 + c1}, {x0 + c1, y0}, {x0 + c1 + L, y0}};
  // The same points are drawn twice: a wide additive stroke as a halo, then the thin line on it.
  out.push_back(tk::line(bracket, {5.0f, hud::additive(accent, 0.22f + 0.15f * hover)}));
  out.push_back(tk::line(bracket, {1.6f, accent}));
  const float L2 = std::min(std::max(0.12f * w, 16.0f), 60.0f);
  out.push_back(tk::line({{x1 - c1 - L2, y1}, {x1 - c1, y1}, {x1, y1 - c1}}, {1.6f, hud::tint(accent, 0.75f)}));
  const tk::Stroke tick{1.4f, hud::tint(hud::lighten(accent, 0.3f), 0.6f)};
  out.push_back(tk::line({{x1 - 9.0f, y0}, {x1, y0}, {x1, y0 + 9.0f}}, tick));
  out.push_back(tk::line({{x0, y1 - 9.0f}, {x0, y1}, {x0 + 9.0f, y1}}, tick));
  return out;
}

void separator(tk::Ui& ui, float space) {
  const Rect r = ui.allocate_exact_size({ui.available_width(), std::max(space, 1.0f)}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  // On the pixel's centre, so the 1-point line stays sharp.
  const float y = std::floor(r.center().y) + 0.5f;
  ui.painter.line_segment({r.min.x, y}, {r.max.x, y}, {1.0f, theme::PANEL_BORDER});
}

void paint_panel(const tk::Painter& painter, const Rect& rect, Color32 accent, PanelTitle title) {
  for (const tk::Shape& s : panel_shapes(painter, rect, accent, 0.0f, title)) painter.add(s);
  // panel_shapes adds the icon's glow but not the icon, so whoever draws its shapes paints the
  // icon on top.
  if (is_icon(title.icon)) {
    icons::paint_icon(painter, header_icon_rect(rect.min.x, rect.min.y), static_cast<Icon>(title.icon), accent);
  }
}

frames_detail::PanelOpen HudPanel::panel_begin(tk::Ui& ui) const {
  frames_detail::PanelOpen open;
  open.slot = ui.reserve_shape_slot();
  const float header = title.empty() ? 0.0f : HEADER_HEIGHT;
  const float p = padding;
  const Rect avail = ui.available_rect_before_wrap();
  const float x = avail.min.x, y = avail.min.y;
  // Leaves the content at least 10 points of width, even where the region has none to give; the
  // panel then runs past it.
  const float C = std::max(avail.width(), 2.0f * p + 10.0f);
  open.origin = {x, y};
  open.outer_width = C;
  const Rect inner = Rect::from_xyxy(x + p, y + header + p, x + C - p,
                                     y + header + p + std::max(avail.max.y - y - header - 2.0f * p, 10.0f));
  open.child = ui.child(inner, tk::Layout::top_down(tk::Align::Min));
  open.child.set_min_width(C - 2.0f * p);
  // min_height counts the whole panel: 200 with a title and a padding of 12 leaves 200 - 34 - 24 =
  // 142 for the content.
  if (min_height > 0.0f) open.child.set_min_height(std::max(min_height - header - 2.0f * p, 0.0f));
  return open;
}

tk::Response HudPanel::panel_end(tk::Ui& ui, frames_detail::PanelOpen& open) const {
  const float x = open.origin.x, y = open.origin.y;
  // The width was settled in panel_begin, so content that ran wider does not stretch the frame;
  // the height follows the content.
  const Rect rect = Rect::from_xyxy(x, y, x + open.outer_width, open.child.min_rect.max.y + padding);
  const tk::Response resp = ui.allocate_rect(rect, tk::Sense::hover());
  // Tests the rectangle and not the response, so the frame stays lit while the pointer is on a
  // widget inside.
  const float hover = tk::animate_bool(*ui.ctx, resp.id.with("hud_hover"), ui.rect_contains_pointer(rect), 0.2f);
  const PanelTitle head{title, title.empty() ? TITLE_NO_HEADER : icon.byte};
  auto make = [&](const Rect& at) {
    std::vector<tk::Shape> shapes = panel_shapes(ui.painter, at, accent, hover, head);
    if (chamfered) {
      // Index 1 is right after the shadow, which puts the ink under the glow and the translucent
      // body.
      shapes.insert(shapes.begin() + 1, tk::convex_polygon(chamfer(at, 14.0f), theme::PANEL_INK, tk::NO_STROKE));
    }
    return shapes;
  };
  // A resting frame's triangles are kept and moved with the panel; one in
  // the middle of its hover fade is made afresh (it changes every frame).
  std::vector<tk::Shape> shapes;
  const tk::KeptShapes* kept = nullptr;
  if (hover == 0.0f || hover == 1.0f) {
    // The key must hold everything make depends on except the position: size, accent, title, icon
    // byte, chamfered and hover. An input left out would let a frame with the old look be reused.
    uint64_t key = tk::Id::make("hud::panel").value;
    key = tk::key_with_float(tk::key_with_float(key, rect.width()), rect.height());
    key = tk::key_with(tk::key_with(key, accent.to_im()), tk::Id::make(title).value);
    key = tk::key_with(key, (uint64_t(head.icon) << 1) | uint64_t(chamfered));
    key = tk::key_with_float(key, hover);
    kept = tk::fill_shape_slot_kept(ui, open.slot, key, rect.min,
                                    [&] { return make(Rect::from_min_size({0.0f, 0.0f}, rect.size())); });
  } else {
    shapes = make(rect);
    ui.fill_shape_slot(open.slot, shapes);
  }
  // Icon and badge are painted afresh over the filled slot, so the badge needs no place in the
  // key. An untitled panel shows neither.
  if (!title.empty() && ui.is_visible()) {
    if (const auto ic = icon.get()) {
      icons::paint_icon(ui.painter, header_icon_rect(x, y), *ic, hud::lighten(accent, 0.15f));
    }
    if (badge) {
      // Nine points on either side of the text; the chip is 20 high and centred on y + 17, like
      // the title.
      const float bw = caps_width(ui.painter, *badge, BADGE_SIZE, theme::semibold()) + 18.0f;
      const float right = x + open.outer_width - 14.0f;
      paint_chip(ui.painter, Rect::from_xyxy(right - bw, y + 7.0f, right, y + 27.0f), *badge, badge_color, false, 0.0);
    }
  }
  // The title is one of the frame's shapes, which the painter's text report
  // never sees: report it for the tests' probe, last, so the labels of rows
  // and cards and the texts around the panel keep their order.
  if (tk::probe::enabled(*ui.ctx) && ui.is_visible()) {
    auto report = [&](const tk::Shape& s, ImVec2 offset) {
      if (const auto* t = std::get_if<tk::TextShape>(&s))
        tk::probe::text(ui.painter, t->galley->rect.translate(t->pos + offset), t->galley->job.text);
    };
    // At most one of the two loops finds work: shapes stays empty when the frame was kept, and
    // kept is null during a fade. Kept shapes lie at the origin, hence the offset.
    for (const tk::Shape& s : shapes) report(s, {0.0f, 0.0f});
    if (kept != nullptr)
      for (const tk::KeptShapes::Item& item : kept->items) report(item.textured, rect.min);
  }
  return resp;
}

// A resting, unselected card comes to four shapes: shadow, a glow of strength 0, body and border.
// The other layers are added as hover or sel rises above 0.
std::vector<tk::Shape> card_shapes(const Rect& r, Color32 accent, float hover, float sel) {
  const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
  const float h = r.height();
  const float c = std::min(0.25f * h, 10.0f);
  const std::vector<ImVec2> outline = chamfer(r, c);

  std::vector<tk::Shape> out;
  out.reserve(10);
  out.emplace_back(drop_shadow(r, 4.0f + 5.0f * hover, 10.0f + 10.0f * hover, 0.35f + 0.15f * hover));
  out.emplace_back(glow(r.shrink(4.0f), accent, 0.1f * hover + 0.16f * sel, 18.0f));
  out.push_back(gradient_poly(outline, hud::tint(hud::lighten(CARD_BODY_TOP, 0.04f * hover), 0.9f),
                              CARD_BODY_BOTTOM, false));
  if (sel > 0.0f) out.push_back(gradient_poly(outline, hud::tint(accent, 0.2f * sel), hud::tint(accent, 0.05f * sel), false));
  if (hover > 0.0f) out.push_back(gradient_poly(outline, hud::additive(tk::WHITE, 0.035f * hover), tk::TRANSPARENT, false));
  // Hover takes the border 55 percent of the way to the accent; at full selection it is the accent
  // whether hovered or not.
  const Color32 edge = theme::mix(theme::mix(theme::PANEL_BORDER, accent, 0.55f * hover), accent, sel);
  out.push_back(tk::closed_line(outline, {1.0f + 0.6f * sel, hud::tint(edge, 0.9f)}));
  if (sel > 0.0f) {
    const std::vector<ImVec2> bracket = {{x0, y0 + c + 14.0f}, {x0, y0 + c}, {x0 + c, y0}, {x0 + c + 40.0f, y0}};
    out.push_back(tk::line(bracket, {5.0f, hud::additive(accent, 0.3f * sel)}));
    out.push_back(tk::line(bracket, {2.0f, hud::tint(hud::lighten(accent, 0.2f), sel)}));
    out.push_back(tk::line({{x1 - c - 24.0f, y1}, {x1 - c, y1}, {x1, y1 - c}}, {2.0f, hud::tint(accent, sel)}));
  }
  return out;
}

frames_detail::CardOpen HudCard::card_begin(tk::Ui& ui) const {
  // The probe mark is taken ahead of the content too, and card_end reports a clickable card as a
  // group from it.
  return {ui.reserve_shape_slot(), tk::probe::mark(*ui.ctx)};
}

tk::Response HudCard::card_end(tk::Ui& ui, frames_detail::CardOpen& open, tk::Response scope) const {
  const bool pointed = ui.rect_contains_pointer(scope.rect);
  const bool hovered = clickable && pointed;
  // Both fades are stored under the card's own id, so two cards sharing an id would disturb each
  // other's fade.
  const float hover = tk::animate_bool(*ui.ctx, id.with("card_hover"), glows_on_hover() && pointed, 0.15f);
  const float sel = tk::animate_bool(*ui.ctx, id.with("card_sel"), selected, 0.2f);
  const Rect& r = scope.rect;
  // Both fades have to be settled; one still in motion would make a new key each frame.
  if ((hover == 0.0f || hover == 1.0f) && (sel == 0.0f || sel == 1.0f)) {
    uint64_t key = tk::Id::make("hud::card").value;
    key = tk::key_with_float(tk::key_with_float(key, r.width()), r.height());
    key = tk::key_with_float(tk::key_with_float(tk::key_with(key, accent.to_im()), hover), sel);
    tk::fill_shape_slot_kept(ui, open.slot, key, r.min,
                             [&] { return card_shapes(Rect::from_min_size({0.0f, 0.0f}, r.size()), accent, hover, sel); });
  } else {
    ui.fill_shape_slot(open.slot, card_shapes(r, accent, hover, sel));
  }
  if (clickable) tk::probe::group(ui, tk::probe::Kind::Card, open.probe_mark, scope, {.selected = selected});
  if (hovered) tk::set_cursor_icon(*ui.ctx, tk::CursorIcon::PointingHand);
  return scope;
}

}  // namespace ui::hud
