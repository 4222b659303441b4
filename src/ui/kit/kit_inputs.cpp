/*
 * Draws the kit's input controls and applies the user's input to values the caller owns, or
 * reports a step for the caller to take. A control allocates its rectangle, reads the input,
 * updates the value, then eases its colours and paints, so a frame shows the value it has just
 * produced. Fields that accept typed numbers share one small state machine, kept in the toolkit's
 * temporary memory under ids derived from the field's id: a click starts it and a later frame
 * draws the editor. Typed text goes through one parser before range and rounding rules apply.
 * Where a background depends on the editor's focus, a slot reserved beforehand keeps it beneath
 * the text.
 */
#include "ui/kit/kit_inputs.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/fonts.hpp"
#include "ui/tk/item_host.hpp"
#include "ui/tk/keys.hpp"
#include "ui/tk/line_edit.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/probe.hpp"

namespace ui::hud {
namespace {

using tk::Color32;
using tk::Rect;

// Shared by the slider's track and the toggle's track.
constexpr Color32 TRACK_FILL = Color32::from_rgba_premultiplied(18, 33, 58, 242);
constexpr Color32 SLIDER_TRACK_LINE = theme::PANEL_BORDER_80;
constexpr Color32 STEPPER_FILL = theme::TRACK_SUNKEN;
// Also colours the carousel's separators, so a change here shows in both controls.
constexpr Color32 STEPPER_LINE = theme::PANEL_BORDER_90;
// The body gradient shared by the carousel, the text field and the number field.
constexpr Color32 BODY_TOP = theme::FIELD_FILL;
constexpr Color32 BODY_BOTTOM = Color32::from_rgba_premultiplied(7, 18, 42, 235);
constexpr Color32 KNOB_LINE = theme::SHEEN_40;
constexpr Color32 FILL_TOP = Color32::from_rgb(255, 167, 87);
constexpr Color32 FILL_BOTTOM = Color32::from_rgb(204, 110, 25);
constexpr Color32 DIAMOND_BOTTOM = theme::ORANGE_CREAM;
constexpr Color32 GREEN_DEEP = Color32::from_rgb(36, 122, 76);
constexpr Color32 KNOB_GREEN = Color32::from_rgb(138, 224, 178);
constexpr Color32 CHEVRON = theme::BLUE_ICON;
constexpr Color32 HINT = theme::TEXT_MUTED_60;

// The slider's threshold for a change: an absolute difference, not one scaled to its range.
constexpr double EPSILON = std::numeric_limits<double>::epsilon();

using engine::num::clamp01;

// Works for an inverted range too (where std::clamp would be undefined).
int64_t clamp_i64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

void fill(const tk::Painter& p, const std::vector<ImVec2>& pts, Color32 fill_colour, tk::Stroke stroke = tk::NO_STROKE) {
  p.add(tk::convex_polygon(pts, fill_colour, stroke));
}

void hand(tk::Context& ctx) { tk::set_cursor_icon(ctx, tk::CursorIcon::PointingHand); }

// ---- the single-line editor --------------------------------------------------

// The theme's caret over the toolkit's editor: 2 points wide, orange.
constexpr float CARET_WIDTH = 2.0f;

// The toolkit's single-line editor over `rect`: no frame or background of its
// own, text vertically centred, in the given font and colours.
tk::LineEditResult single_line_editor(tk::Ui& ui, const Rect& rect, tk::Id id, std::string& text, std::string_view hint,
                                      const tk::FontId& font, Color32 text_colour, uint32_t limit,
                                      tk::LineEditOptions options = {}, CharFilter filter = nullptr) {
  // The limit and filter arguments replace whatever the options carried; the other options pass
  // through.
  options.limit = limit;
  options.filter = filter;
  return tk::line_edit(ui, rect, id, text, hint, {font, text_colour, HINT, theme::ACCENT_ORANGE, CARET_WIDTH},
                       options);
}

// ---- typing a number -----------------------------------------------------------

constexpr int FOCUS_WAIT_FRAMES = 3;  // an edit that never got the keyboard ends

// Typing state of one number field, kept while its editor is open.
struct NumberEdit {
  // The editor works on this string directly, so it has to persist from frame to frame.
  std::string text;
  // Set once the editor has held the keyboard; from then on, losing it means the edit is over.
  bool focus_seen = false;
  // Counts calls without the keyboard before the first focus, for the FOCUS_WAIT_FRAMES limit.
  int frames_waiting = 0;
};

// One frame's outcome, copied out so callers can still use it after the stored NumberEdit is
// removed.
struct NumberTyping {
  bool open = false;  // the editor was drawn this frame
  tk::LineEditResult editor;
  // The edit ended this frame with Enter, Tab or a click elsewhere: the text typed.
  std::optional<std::string> commit;
  std::string text;  // what the editor holds while open
};

// Opens the editor of a number field on the number as shown (a click on it).
// Keys typed before the editor has the keyboard are already the field's.
void start_number_edit(tk::Context& ctx, tk::Id id, std::string shown) {
  // The edit starts unfocused with a waiting count of 0; the next number_typing call for the same
  // id finds it and draws the editor.
  tk::temp_insert(ctx, id.with("edit"), NumberEdit{std::move(shown), false, 0});
  tk::claim_keyboard(ctx);
}

// While an edit is open under `id`: the editor over `inner`, its text all
// selected as it takes the keyboard. The edit ends when the editor lets the
// keyboard go (Escape drops the text and its press goes no further; anything
// else commits it) or when it never gets the keyboard.
NumberTyping number_typing(tk::Ui& ui, tk::Id id, const Rect& inner, const tk::FontId& font) {
  NumberTyping out;
  tk::Context& ctx = *ui.ctx;
  // This points into stored state, so it must not be used after a temp_remove below.
  NumberEdit* edit = tk::temp_get_mut<NumberEdit>(ctx, id.with("edit"));
  if (edit == nullptr) return out;
  // A field disabled in the middle of an edit drops the typed text: nothing is committed, and open
  // stays false so the caller draws the plain number at once.
  if (!ui.enabled) {
    tk::temp_remove<NumberEdit>(ctx, id.with("edit"));
    return out;
  }
  // Stays true on the frame the edit ends as well, so callers do not draw the plain number over
  // the editor's last text.
  out.open = true;
  tk::LineEditOptions extras;
  // Focus is requested until it has been seen once; asking after that would take the keyboard back
  // from whatever the user clicked.
  extras.take_focus = !edit->focus_seen;
  extras.select_all = true;
  out.editor = single_line_editor(ui, inner, id.with("editor"), edit->text, "", font, theme::TEXT_PRIMARY, 40, extras);
  // Copied now because the stored edit may be removed further down.
  out.text = edit->text;
  if (out.editor.focused) {
    edit->focus_seen = true;
    return out;
  }
  // The count rises before the test, so three calls without focus keep waiting and the fourth
  // falls through to the removal. Nothing is committed then, since focus was never seen.
  if (!edit->focus_seen && ++edit->frames_waiting <= FOCUS_WAIT_FRAMES) {
    tk::claim_keyboard(ctx);
    return out;
  }
  // For an edit that had focus, this is the frame it was lost, and the key state of that same
  // frame tells a cancel from a commit.
  const bool escape = tk::key_pressed(ctx, tk::Key::Escape);
  if (edit->focus_seen && !escape) out.commit = edit->text;
  if (edit->focus_seen && escape) tk::consume_key(ctx, tk::Key::Escape);
  tk::temp_remove<NumberEdit>(ctx, id.with("edit"));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------

tk::Response hud_slider(tk::Ui& ui, double& value, double lo, double hi, float width) {
  // The value passed in is not clamped here: one outside the range is drawn at the nearer end and
  // stays as it is until the user clicks or drags.
  auto [rect, r] = ui.allocate_exact_size({width, 26.0f}, tk::Sense::click_and_drag());
  tk::Context& ctx = *ui.ctx;
  const float cy = rect.center().y;
  // The track is inset 10 points at both ends to leave room for the knob there.
  const float rx0 = rect.min.x + 10.0f, rx1 = rect.max.x - 10.0f;

  const std::optional<ImVec2> pointer = tk::pointer_pos(ctx);
  if (pointer && (r.dragged || r.clicked || r.drag_started)) {
    // In a slider 220 wide starting at x 0 the track runs from 10 to 210, so a pointer at 60 gives
    // t 0.25, and a range of 0 to 80 gives 20. A track with no length gives t 0 instead of a
    // division by zero.
    const double t = rx1 > rx0 ? engine::num::clamp((double(pointer->x) - rx0) / (double(rx1) - rx0), 0.0, 1.0) : 0.0;
    const double n = lo + (hi - lo) * t;
    // NaN fails the first comparison, so the second test lets a pointer position replace a NaN
    // value, while a NaN result does not overwrite a number.
    if (std::fabs(n - value) > EPSILON || (std::isnan(value) && !std::isnan(n))) {
      value = n;
      r.mark_changed();
    }
  }
  if (tk::probe::enabled(ctx))
    tk::probe::widget(ui, tk::probe::Kind::Slider, "", r, {.value = fmt::format("{}", value)});
  // An empty or inverted range has no proportion to show, so the knob rests at the left end.
  const float u = hi > lo ? clamp01(float((value - lo) / (hi - lo))) : 0.0f;
  // Kept outside the visibility test, so the fade is still updated while the slider is scrolled
  // out of view.
  const float b = tk::animate_bool(ctx, r.id.with("h"), r.dragged || r.hovered, 0.12f);

  if (ui.is_rect_visible(rect)) {
    const tk::Painter& p = ui.painter;
    fill(p, chamfer(Rect::from_xyxy(rx0, cy - 4.0f, rx1, cy + 4.0f), 3.0f), TRACK_FILL, {1.0f, SLIDER_TRACK_LINE});
    const float kx = rx0 + (rx1 - rx0) * u;
    // At the left end the fill would have no width, so it is left out.
    if (u > 0.0f) {
      const Rect f = Rect::from_xyxy(rx0, cy - 4.0f, kx, cy + 4.0f);
      p.add(glow(f, theme::ACCENT_ORANGE, 0.18f, 10.0f));
      p.add(gradient_poly(chamfer(f, 3.0f), FILL_TOP, FILL_BOTTOM, false));
    }
    // The knob's radius grows from 9 to 11 points on hover or drag, and its halo reaches 6 points
    // further.
    const float kr = 9.0f + 2.0f * b;
    p.circle_filled({kx, cy}, kr + 6.0f, hud::additive(theme::ACCENT_ORANGE, clamp01(0.12f + 0.18f * b)));
    const std::vector<ImVec2> diamond = {{kx, cy - kr}, {kx + kr, cy}, {kx, cy + kr}, {kx - kr, cy}};
    p.add(gradient_poly(diamond, tk::WHITE, DIAMOND_BOTTOM, false));
    p.add(tk::closed_line(diamond, {1.5f, theme::ACCENT_ORANGE}));
  }
  if (r.dragged || r.hovered) hand(ctx);
  return r;
}

// ---------------------------------------------------------------------------
// Toggle
// ---------------------------------------------------------------------------

tk::Response hud_toggle(tk::Ui& ui, bool& on) {
  auto [rect, r] = ui.allocate_exact_size({58.0f, 26.0f}, tk::Sense::clicks());
  tk::Context& ctx = *ui.ctx;
  // The flip comes before anything reads the value, so the probe, the caption and the knob's
  // animation target see the new state in the same frame.
  if (r.clicked) {
    on = !on;
    r.mark_changed();
  }
  tk::probe::widget(ui, tk::probe::Kind::Toggle, "", r, {.selected = on, .value = on ? "on" : "off"});
  // k runs from 0 (off) to 1 (on) and drives the knob's position and the green together; hv just
  // strengthens the outline.
  const float k = tk::animate_bool(ctx, r.id, on, 0.16f);
  const float hv = tk::animate_bool(ctx, r.id.with("h"), r.hovered, 0.12f);

  if (ui.is_rect_visible(rect)) {
    const tk::Painter& p = ui.painter;
    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y, cy = rect.center().y;
    const std::vector<ImVec2> track = chamfer(rect, 7.0f);
    fill(p, track, TRACK_FILL);
    if (k > 0.0f) {
      // The green reaches a strength of 0.45 at most, laid over the dark track painted before it.
      const float m = std::min(0.45f * k, 1.0f);
      p.add(gradient_poly(track, hud::tint(theme::POSITIVE_GREEN, m), hud::tint(GREEN_DEEP, m), false));
      p.add(glow(rect.shrink(3.0f), theme::POSITIVE_GREEN, std::min(0.18f * k, 1.0f), 12.0f));
    }
    p.add(tk::closed_line(track, {1.0f, hud::tint(theme::mix(theme::PANEL_BORDER, theme::POSITIVE_GREEN, k),
                                             clamp01(0.7f + 0.3f * hv))}));
    // The caption follows the value at once; only knob and colours glide.
    const tk::FontId caption{10.0f, theme::bold()};
    const Color32 cc = hud::tint(theme::TEXT_PRIMARY, clamp01(0.55f + 0.3f * k));
    // The caption takes the side the knob leaves free: left when on, right when off.
    if (on) p.text({x0 + 15.0f, cy}, tk::Align2::center_center(), "ON", caption, cc);
    else p.text({x1 - 17.0f, cy}, tk::Align2::center_center(), "OFF", caption, cc);
    // The 26 is the knob's 22 points plus a margin of 2 at both ends. In the 58-point track the
    // knob's left edge travels from x0 + 2 to x0 + 34, where its right edge stops 2 points short
    // of the end.
    const float kx = x0 + 2.0f + (rect.width() - 26.0f) * k;
    const std::vector<ImVec2> knob = chamfer(Rect::from_xyxy(kx, y0 + 3.0f, kx + 22.0f, y1 - 3.0f), 5.0f);
    const Color32 base = theme::mix(theme::TEXT_MUTED, tk::WHITE, k);
    p.add(gradient_poly(knob, hud::lighten(base, 0.1f), theme::mix(theme::TEXT_MUTED, KNOB_GREEN, k), false));
    p.add(tk::closed_line(knob, {1.0f, KNOB_LINE}));
  }
  if (r.hovered) hand(ctx);
  return r;
}

// ---------------------------------------------------------------------------
// Stepper
// ---------------------------------------------------------------------------

tk::Response stepper(tk::Ui& ui, int64_t& value, std::pair<int64_t, int64_t> range, int64_t step, float width) {
  // The floor of 96 leaves at least 32 points for the number between two 32-point button zones.
  // The outer rectangle senses hover alone; the buttons and the number interact on their own, and
  // their changes are marked on this response.
  auto [rect, r] = ui.allocate_exact_size({std::max(width, 96.0f), 32.0f}, tk::Sense::hover());
  tk::Context& ctx = *ui.ctx;
  const auto [lo, hi] = range;
  const bool visible = ui.is_rect_visible(rect);
  const tk::Painter& p = ui.painter;
  const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x;
  if (visible) {
    const std::vector<ImVec2> frame = chamfer(rect, 8.0f);
    fill(p, frame, STEPPER_FILL);
    p.add(tk::closed_line(frame, {1.0f, STEPPER_LINE}));
  }

  // The sign of delta decides which end of the range disables the button, while minus picks the
  // glyph and the probe's label.
  struct Button {
    float bx0;
    int64_t delta;
    bool minus;
  };
  const Button buttons[2] = {{x0 + 2.0f, -step, true}, {x1 - 30.0f, step, false}};
  for (const Button& btn : buttons) {
    const Rect br = Rect::from_xyxy(btn.bx0, y0 + 2.0f, btn.bx0 + 28.0f, y0 + 30.0f);
    // The plus button sees the value the minus button left.
    const bool enabled = btn.delta < 0 ? value > lo : value < hi;
    // The id comes from the signed delta, which tells the two buttons apart for any step but 0. At
    // its end of the range a button senses hover alone, so it takes no clicks.
    const tk::Response b =
        ui.interact(br, r.id.with(btn.delta), enabled ? tk::Sense::clicks() : tk::Sense::hover());
    if (tk::probe::enabled(ctx))
      tk::probe::widget(ui, tk::probe::Kind::Stepper, btn.minus ? "-" : "+", b, {.value = fmt::format("{}", value)});
    const bool hot = b.hovered && enabled;
    if (visible) {
      const Color32 m = enabled ? theme::ACCENT_BLUE : theme::PANEL_BORDER;
      const float o = hot ? 0.7f : 0.4f;
      p.add(gradient_poly(chamfer(br, 6.0f), hud::tint(hud::lighten(m, 0.1f), o), hud::tint(hud::darken(m, 0.4f), 0.5f), false));
      const Color32 glyph = enabled ? tk::WHITE : theme::TEXT_MUTED;
      const float bcy = br.center().y;
      if (btn.minus) p.line_segment({br.min.x + 9.0f, bcy}, {br.max.x - 9.0f, bcy}, {2.0f, glyph});
      else icons::paint_icon(p, br.shrink(8.0f), Icon::Plus, glyph);
    }
    if (hot) hand(ctx);
    if (enabled && b.clicked) {
      // The saturating add keeps a value near the int64 limits from wrapping, and the clamp
      // shortens the last step: 98 plus 5 in 0..100 gives 100.
      value = clamp_i64(engine::num::add_sat_i64(value, btn.delta), lo, hi);
      r.mark_changed();
    }
  }
  // The number between the buttons can be typed: a click opens an editor on
  // it; Enter or a click elsewhere keeps what was typed (held to the range
  // and the steps), Escape drops it.
  const Rect value_rect = Rect::from_xyxy(x0 + 32.0f, y0 + 2.0f, x1 - 32.0f, y0 + 30.0f);
  // One id serves the clickable number and its stored edit, so an edit started by the click below
  // is found by number_typing on a later frame.
  const tk::Id type_id = r.id.with("type");
  // Runs after the buttons, so a number committed in the same frame has the last word over their
  // steps.
  const NumberTyping typed = number_typing(ui, type_id, value_rect, {17.0f, theme::bold()});
  // Text that does not parse leaves the value alone, and a number that snaps back to the current
  // value is not marked as a change.
  if (typed.commit)
    if (const std::optional<int64_t> v = stepper_value(*typed.commit, range, step); v && *v != value) {
      value = *v;
      r.mark_changed();
    }
  if (!typed.open) {
    const tk::Response vr = ui.interact(value_rect, type_id, tk::Sense::clicks());
    if (tk::probe::enabled(ctx))
      tk::probe::widget(ui, tk::probe::Kind::Number, engine::fmt_int(value), vr, {.value = fmt::format("{}", value)});
    if (vr.hovered && ui.enabled) tk::set_cursor_icon(ctx, tk::CursorIcon::Text);
    // The editor starts from plain decimal digits, a form stepper_value can read back. It appears
    // on the next frame, since number_typing has already run in this one.
    if (vr.clicked && ui.enabled) start_number_edit(ctx, type_id, fmt::format("{}", value));
    if (visible)
      p.text(rect.center(), tk::Align2::center_center(), engine::fmt_int(value), {17.0f, theme::bold()},
             theme::TEXT_PRIMARY);
  } else if (tk::probe::enabled(ctx)) {
    // While the editor is open the probe gets its response and the raw text; on the committing
    // frame it gets the resulting value instead.
    tk::probe::widget(ui, tk::probe::Kind::Number, engine::fmt_int(value), typed.editor.response,
                      {.selected = true, .value = typed.commit ? fmt::format("{}", value) : typed.text});
  }
  return r;
}

// Holds the typed number to the range, then snaps it to a grid that starts at lo, not at 0: in
// 5..50 with step 10, a typed 22 becomes 25. Text that is no number gives nullopt.
std::optional<int64_t> stepper_value(std::string_view typed, std::pair<int64_t, int64_t> range, int64_t step) {
  const std::optional<double> number = parse_number(typed, DragNumber{});
  if (!number) return std::nullopt;
  const auto [lo, hi] = range;
  const double v = std::clamp(*number, double(lo), double(hi));
  // Without a positive step there is no grid to divide by, so the number is just rounded to an
  // integer.
  if (step <= 0) return clamp_i64(engine::num::round_i64(v), lo, hi);
  // The nearest value lo + k·step, halves upward, never past hi.
  const int64_t k = engine::num::saturate<int64_t>(std::floor((v - double(lo)) / double(step) + 0.5));
  int64_t out = engine::num::add_sat_i64(lo, engine::num::mul_sat_i64(k, step));
  // Needed when the range is not a whole number of steps: in 0..10 with step 4, a typed 10 gives k
  // 3 and 12, which steps back to 8.
  if (out > hi) out = engine::num::sub_sat_i64(out, step);
  return clamp_i64(out, lo, hi);
}

// ---------------------------------------------------------------------------
// Carousel
// ---------------------------------------------------------------------------

CarouselResult carousel_id(tk::Ui& ui, tk::Id id, std::string_view caption, float width, float caption_size) {
  // Holds no selection of its own: an arrow click comes back as a step, and moving the selection
  // is left to the caller. At a width of 200 from x 0 the left arrow covers 0 to 38, the centre 38
  // to 162 and the right arrow 162 to 200.
  auto [rect, unused] = ui.allocate_exact_size({width, 40.0f}, tk::Sense::hover());
  (void)unused;
  tk::Context& ctx = *ui.ctx;
  const bool visible = ui.is_rect_visible(rect);
  const tk::Painter& p = ui.painter;
  const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
  const std::vector<ImVec2> body = chamfer(rect, 9.0f);
  // The fill goes down first and the outline over the same points last, so the hover washes stay
  // beneath the border.
  if (visible) p.add(gradient_poly(body, BODY_TOP, BODY_BOTTOM, false));

  CarouselResult out;
  // step serves as the cell's id source as well as the result it reports.
  struct Cell {
    float cx0;
    int32_t step;
    Icon icon;
  };
  const Cell cells[2] = {{x0, -1, Icon::ChevronLeft}, {x1 - 38.0f, 1, Icon::ChevronRight}};
  for (const Cell& cell : cells) {
    const Rect cr = Rect::from_xyxy(cell.cx0, y0, cell.cx0 + 38.0f, y1);
    const tk::Response a = ui.interact(cr, id.with(cell.step), tk::Sense::clicks());
    const float e = tk::animate_bool(ctx, a.id.with("h"), a.hovered, 0.1f);
    if (visible) {
      if (e > 0.0f) fill(p, chamfer(cr.shrink(3.0f), 6.0f), hud::tint(theme::ACCENT_BLUE, std::min(0.25f * e, 1.0f)));
      icons::paint_icon(p, Rect::from_center_size(cr.center(), {16.0f, 16.0f}), cell.icon,
                        theme::mix(CHEVRON, tk::WHITE, e));
    }
    if (a.hovered) hand(ctx);
    // Written on a click alone, so without one the result keeps its default step.
    if (a.clicked) out.step = cell.step;
    tk::probe::widget(ui, tk::probe::Kind::Carousel, cell.step < 0 ? "<" : ">", a, {.value = caption});
  }
  if (visible) {
    for (const float x : {x0 + 38.0f, x1 - 38.0f})
      p.line_segment({x, y0 + 9.0f}, {x, y1 - 9.0f}, {1.0f, STEPPER_LINE});
  }

  // The centre is a target of its own, so a click on the caption arrives in out.response and
  // leaves step untouched.
  out.response = ui.interact(Rect::from_xyxy(x0 + 38.0f, y0, x1 - 38.0f, y1), id.with("centre"), tk::Sense::clicks());
  tk::probe::widget(ui, tk::probe::Kind::Carousel, caption, out.response, {.value = caption});
  const float c = tk::animate_bool(ctx, out.response.id.with("h"), out.response.hovered, 0.1f);
  // Starts 2 points inside the separators and 4 points from the top and bottom, so the wash does
  // not touch the lines.
  if (visible && c > 0.0f)
    p.rect_filled(Rect::from_xyxy(x0 + 40.0f, y0 + 4.0f, x1 - 40.0f, y1 - 4.0f), tk::CornerRadius{},
                  hud::tint(theme::ACCENT_BLUE, std::min(0.12f * c, 1.0f)));
  if (out.response.hovered) hand(ctx);
  if (visible) {
    const ImVec2 mid = rect.center();
    paint_caps(p, mid.x, mid.y, tk::Align2::center_center(), caption, caption_size, theme::bold(), theme::TEXT_PRIMARY);
    // The blend towards blue runs from 0.4 at rest to 0.8 with the pointer over the centre.
    p.add(tk::closed_line(body, {1.0f, theme::mix(theme::PANEL_BORDER, theme::ACCENT_BLUE, 0.4f + 0.4f * c)}));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Text field
// ---------------------------------------------------------------------------

tk::Response text_field(tk::Ui& ui, std::string& text, std::string_view hint, float width, float font_size,
                        uint32_t limit, CharFilter filter) {
  // Forwards to the overload below without asking for the keyboard.
  return text_field(ui, text, hint, width, font_size, limit, filter, false);
}

tk::Response text_field(tk::Ui& ui, std::string& text, std::string_view hint, float width, float font_size,
                        uint32_t limit, CharFilter filter, bool take_focus) {
  // The height follows the font: 22 points plus its size, so a 14-point font gives a field 36
  // high.
  auto [rect, unused] = ui.allocate_exact_size({width, 22.0f + font_size}, tk::Sense::hover());
  (void)unused;
  tk::Context& ctx = *ui.ctx;
  // The background is painted after the editor but must lie beneath it.
  const tk::ShapeSlot slot = ui.reserve_shape_slot();

  const Rect inner = Rect::from_xyxy(rect.min.x + 13.0f, rect.min.y, rect.max.x - 13.0f, rect.max.y);
  tk::Ui row = ui.child(inner, tk::Layout::left_to_right(tk::Align::Center));
  // The 26 is the two 13-point insets together; the floor stops a narrow field from producing a
  // negative width.
  const float edit_w = std::max(width - 26.0f, 0.0f);
  const Rect edit_rect = Rect::from_xyxy(inner.min.x, inner.min.y, inner.min.x + edit_w, inner.max.y);
  row.allocate_rect_space(edit_rect);
  const tk::Id edit_id = row.next_id();
  const tk::LineEditResult ed =
      single_line_editor(row, edit_rect, edit_id, text, hint, {font_size, theme::semibold()}, theme::TEXT_PRIMARY,
                         limit, {.take_focus = take_focus}, filter);
  // The caller gets the editor's response, not one for the outer frame.
  tk::Response t = ed.response;
  tk::probe::widget(row, tk::probe::Kind::TextField, hint, t, {.selected = ed.focused, .value = text});

  // The editor's own window covers the field, so the pointer test accepts it.
  const std::optional<ImVec2> ptr = tk::pointer_pos(ctx);
  // When the pointer is over the editor's window, the rectangle and clip are checked here by hand,
  // so a part scrolled out of view does not count as hovered.
  const bool inside = ui.rect_contains_pointer(rect) ||
                      (ed.pointer_over_host && ptr && rect.contains(*ptr) && ui.painter.clip.contains(*ptr));
  // Separate keys let focus and hover fade independently of each other.
  const float fo = tk::animate_bool(ctx, t.id.with("focus"), ed.focused, 0.15f);
  const float ho = tk::animate_bool(ctx, t.id.with("hover"), inside, 0.12f);

  std::vector<tk::Shape> shapes;
  // The list is in paint order, from the glow at the bottom to the focus underline on top.
  shapes.push_back(glow(rect.shrink(3.0f), theme::ACCENT_ORANGE, 0.22f * fo, 14.0f));
  const std::vector<ImVec2> body = chamfer(rect, 8.0f);
  shapes.push_back(gradient_poly(body, BODY_TOP, BODY_BOTTOM, false));
  // Focus is mixed in last, so a fully focused field is orange whatever tint hover gave it.
  shapes.push_back(tk::closed_line(
      body, {1.0f, theme::mix(theme::mix(theme::PANEL_BORDER, theme::ACCENT_BLUE, 0.6f * ho), theme::ACCENT_ORANGE, fo)}));
  if (fo > 0.0f)
    shapes.push_back(gradient_hline(rect.min.x + 8.0f, rect.max.x - 8.0f, rect.max.y - 1.0f, 2.0f,
                                    {{0.0f, hud::tint(theme::ACCENT_ORANGE, std::min(fo, 1.0f))},
                                     {1.0f, hud::tint(theme::ACCENT_ORANGE, std::min(0.1f * fo, 1.0f))}}));
  // The slot is filled on both paths, with nothing when the field is out of view.
  if (ui.is_rect_visible(rect)) ui.fill_shape_slot(slot, shapes);
  else ui.fill_shape_slot(slot, {});
  return t;
}

// ---------------------------------------------------------------------------
// Drag number
// ---------------------------------------------------------------------------

namespace {

constexpr float NUMBER_HEIGHT = 30.0f;
constexpr float NUMBER_FONT = theme::TYPE_BODY_SMALL;

// Drag state: the unrounded value the drag has reached.
struct NumberDrag {
  // Kept apart from the shown value so that small moves add up. With 0 decimals and a gain of 0.3
  // per frame, 1.0 becomes 1.3 and then 1.6, and the shown value goes from 1 to 2; rounding the
  // stored value each frame would hold it at 1.
  double precise = 0.0;
};

// Negative decimals mean no rounding, more than 15 count as 15, and infinities and NaN pass
// through unchanged.
double round_decimals(double v, int decimals) {
  if (decimals < 0 || !std::isfinite(v)) return v;
  const double scale = std::pow(10.0, double(std::min(decimals, 15)));
  // Scaling 1e300 for 15 decimals overflows to infinity; the check below then returns the value
  // unrounded.
  const double r = engine::num::round_half_away(v * scale) / scale;
  return std::isfinite(r) ? r : v;
}

}  // namespace

// Applies the range and the rounding together, for the caller's own value as well as dragged and
// typed ones. A NaN limit means that side is open, and limits given in reverse are put in order.
double clamp_number(double v, const DragNumber& opts) {
  double lo = opts.min, hi = opts.max;
  // NaN limits are replaced before the ordering test, because comparisons with NaN are false and
  // would let them through.
  if (std::isnan(lo)) lo = -std::numeric_limits<double>::infinity();
  if (std::isnan(hi)) hi = std::numeric_limits<double>::infinity();
  if (lo > hi) std::swap(lo, hi);
  // A value that is no number takes the range's low end (0 when it has none).
  if (std::isnan(v)) v = std::isfinite(lo) ? lo : (std::isfinite(hi) && hi < 0.0 ? hi : 0.0);
  // By now lo is not above hi and v is a number, which std::clamp relies on.
  v = std::clamp(v, lo, hi);
  const double r = round_decimals(v, opts.decimals);
  // Rounding may not leave the range (R 0.995 with 2 decimals in 0..0.995).
  return r < lo || r > hi ? v : r;
}

// The range without the rounding: a drag keeps its fractions between frames.
double clamp_number_unrounded(double v, const DragNumber& opts) {
  // Works on a copy; -1 decimals switches off the rounding in round_decimals and leaves the range
  // rules as they are.
  DragNumber raw = opts;
  raw.decimals = -1;
  return clamp_number(v, raw);
}

// Prints between 0 and 15 decimals, so options with negative decimals show a whole number. With 2
// decimals, -0.004 comes out as 0.00, without its sign.
std::string number_text(double v, const DragNumber& opts) {
  const int d = std::clamp(opts.decimals, 0, 15);
  // Halves away from zero, as the value itself is rounded (fmt rounds to even).
  std::string s = fmt::format("{:.{}f}", round_decimals(v, d), d);
  // No "-0" for a value that rounds to zero.
  if (s.starts_with('-') && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  return s;
}

// Turns typed text into a finite number or nothing. The prefix and suffix are optional and
// compared without their outer spaces: with the prefix "R ", both "R 12.5" and "12.5" give 12.5.
std::optional<double> parse_number(std::string_view typed, const DragNumber& opts) {
  std::string_view t = engine::text::trim(typed);
  const std::string_view prefix = engine::text::trim(opts.prefix);
  const std::string_view suffix = engine::text::trim(opts.suffix);
  if (!prefix.empty() && t.starts_with(prefix)) t = engine::text::trim(t.substr(prefix.size()));
  if (!suffix.empty() && t.ends_with(suffix)) t = engine::text::trim(t.substr(0, t.size() - suffix.size()));
  // std::from_chars does not accept a leading plus sign, so it is taken off first.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text has to be used up, so 12abc is refused; so are inf and nan, and 1e400, which is
  // too large for a double.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// One control with two modes under one id: a drag field, or an editor while an edit is open. In
// both, the value leaves held to the range, and the response carries the whole field's rectangle.
tk::Response drag_number_id(tk::Ui& ui, tk::Id id, double& value, const DragNumber& opts) {
  // Zero, negative and NaN widths take the default of 100.
  const float width = opts.width > 0.0f ? opts.width : 100.0f;
  auto [rect, unused] = ui.allocate_exact_size({width, NUMBER_HEIGHT}, tk::Sense::hover());
  (void)unused;
  tk::Context& ctx = *ui.ctx;
  // The body is painted after the editor (when typing) but lies beneath it.
  const tk::ShapeSlot slot = ui.reserve_shape_slot();

  // The range holds every frame, for the value passed in too.
  const double before = value;
  value = clamp_number(value, opts);

  tk::Response r;
  const Rect inner = Rect::from_xyxy(rect.min.x + 10.0f, rect.min.y, rect.max.x - 10.0f, rect.max.y);
  // Called ahead of the drag handling because its result decides which mode this frame has.
  const NumberTyping typed = number_typing(ui, id, inner, {NUMBER_FONT, theme::semibold()});
  const bool typing = typed.open;
  const bool focused = typed.editor.focused;
  if (typing) {
    r = typed.editor.response;
    // The editor was given the inner area and an id of its own; these replacements give the caller
    // the same rectangle and id as in drag mode.
    r.rect = rect;
    r.id = id;
    // Text that is no finite number leaves the value as it was.
    if (typed.commit)
      if (const std::optional<double> number = parse_number(*typed.commit, opts)) value = clamp_number(*number, opts);
  } else {
    r = ui.interact(rect, id, tk::Sense::click_and_drag());
    // Starts from the value already clamped above, so movement counts from the number shown.
    if (r.drag_started) tk::temp_insert(ctx, id.with("drag"), NumberDrag{value});
    if (r.dragged) {
      // If a drag arrives without stored state, it begins from the current value.
      NumberDrag& d = tk::temp_get_or_insert_with<NumberDrag>(ctx, id.with("drag"), [&] { return NumberDrag{value}; });
      // A NaN or infinite speed would spoil the running value for the rest of the drag, so it
      // counts as no movement.
      const double speed = std::isfinite(opts.speed) ? opts.speed : 0.0;
      // Holding the running value to the range means a pull far past a limit builds up no excess:
      // the number can move again as soon as the pointer turns back.
      d.precise = clamp_number_unrounded(d.precise + double(r.drag_delta.x) * speed, opts);
      value = clamp_number(d.precise, opts);
    }
    // The hidden fractions end with the drag; the next one starts from the rounded value.
    if (r.drag_stopped) tk::temp_remove<NumberDrag>(ctx, id.with("drag"));
    // A click (no drag) opens the editor on the number as shown.
    if (r.clicked && ui.enabled) start_number_edit(ctx, id, number_text(value, opts));
    if (r.hovered || r.dragged) tk::set_cursor_icon(ctx, tk::CursorIcon::ResizeHorizontal);
  }
  // The old value was read ahead of the first clamp, so a correction counts as a change too: 120
  // with a maximum of 100 becomes 100 and is reported.
  if (value != before && !(std::isnan(value) && std::isnan(before))) r.mark_changed();
  const std::string shown = fmt::format("{}{}{}", opts.prefix, number_text(value, opts), opts.suffix);
  if (tk::probe::enabled(ctx)) {
    // In typing mode the response came from the editor, so the field's own state and sense are put
    // in for the probe.
    r.enabled = ui.enabled;
    r.sense = tk::Sense::click_and_drag();
    // While typing, the value is the text typed so far.
    const std::string held = typing && !typed.commit ? typed.text : number_text(value, opts);
    tk::probe::widget(ui, tk::probe::Kind::Number, shown, r, {.selected = typing, .value = held});
  }

  const float hot = tk::animate_bool(ctx, id.with("h"), r.hovered || r.dragged, 0.12f);
  // Dragging and typing share this fade, which drives both the glow and the orange border.
  const float active = tk::animate_bool(ctx, id.with("a"), r.dragged || focused, 0.15f);
  std::vector<tk::Shape> shapes;
  if (ui.is_rect_visible(rect)) {
    const std::vector<ImVec2> body = chamfer(rect, 7.0f);
    if (active > 0.0f) shapes.push_back(glow(rect.shrink(3.0f), theme::ACCENT_ORANGE, 0.2f * active, 12.0f));
    shapes.push_back(gradient_poly(body, BODY_TOP, BODY_BOTTOM, false));
    // A disabled field keeps orange out of its border, whatever is left of the fade.
    const Color32 line = theme::mix(theme::mix(theme::PANEL_BORDER, theme::ACCENT_BLUE, 0.6f * hot), theme::ACCENT_ORANGE,
                                    ui.enabled ? active : 0.0f);
    shapes.push_back(tk::closed_line(body, {1.0f, line}));
    // Grip ticks at both ends say the number can be dragged sideways.
    if (!typing) {
      const Color32 tick = hud::tint(theme::TEXT_MUTED, 0.35f + 0.4f * hot);
      for (const float x : {rect.min.x + 6.0f, rect.max.x - 6.0f})
        shapes.push_back(tk::line_segment({x, rect.center().y - 5.0f}, {x, rect.center().y + 5.0f}, {1.0f, tick}));
    }
  }
  // Filled even when the field is out of view, then with an empty list.
  ui.fill_shape_slot(slot, shapes);
  // Painted over the slot's body; while typing, the editor shows the text instead.
  if (!typing && ui.is_rect_visible(rect)) {
    const Color32 colour = ui.enabled ? theme::TEXT_PRIMARY : theme::TEXT_MUTED;
    // The 20 points match the 10-point insets at both ends. A single row that may break anywhere
    // keeps a long number within that width instead of letting it wrap.
    tk::LayoutJob job = tk::LayoutJob::simple(shown, {NUMBER_FONT, theme::semibold()}, colour, rect.width() - 20.0f);
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    const auto g = tk::layout(ctx, std::move(job));
    ui.painter.galley(rect.center() - g->size() * 0.5f, g);
  }
  return r;
}

}  // namespace ui::hud
