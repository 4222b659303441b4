// The pricing editor: four price rows (slider against the market guide,
// number box, bookings preview), the per-flight line, the button row, and
// the step that carries out the pressed button after the panel is drawn.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/aircraft.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_inputs.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/routes.hpp"
#include "ui/screens/routes_detail.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/anim.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/cursor.hpp"
#include "ui/tk/pointer.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::routes::art {

using tk::Color32;
using tk::Rect;

namespace {

// These colours are premultiplied: the channels already carry the alpha, so the two must change
// together. An alpha of 242 leaves the track nearly opaque.
constexpr Color32 TRACK_FILL = Color32::from_rgba_premultiplied(16, 30, 52, 242);
constexpr Color32 TRACK_LINE = theme::PANEL_BORDER_90;
// Alpha 51 of 255 is 0.2, so this stands for about (60, 205, 125) at a fifth of its strength; the
// track stays visible through the band.
constexpr Color32 BAND_FILL = Color32::from_rgba_premultiplied(12, 41, 25, 51);
// Zero alpha with non-zero channels adds light in premultiplied blending: the glow brightens what
// lies beneath it and covers none of it.
constexpr Color32 VALUE_GLOW = Color32::from_rgba_premultiplied(41, 22, 5, 0);
constexpr Color32 VALUE_TOP = theme::ORANGE_SOFT;
constexpr Color32 VALUE_BOTTOM = theme::ORANGE_DEEP;
constexpr Color32 KNOB_BOTTOM = theme::ORANGE_CREAM;
// Half the bar's height, so the track is 12 high. The filled part uses the same half height and
// corner cut, which keeps its left end flush with the track's.
constexpr float TRACK_HALF = 6.0f;
constexpr float TRACK_CUT = 4.0f;

// Places a value in its range as 0 to 1: 150 in 100..300 gives 50 / 200 = 0.25. The negated test
// also catches a NaN span. An empty or reversed range and any non-finite value, infinity included,
// give 0, so no NaN reaches the drawing coordinates.
float fraction(double value, double minimum, double maximum) {
  const double span = maximum - minimum;
  if (!(span > 0.0) || !std::isfinite(value)) return 0.0f;
  return float(engine::num::clamp((value - minimum) / span, 0.0, 1.0));
}

}  // namespace

// Turns a pointer position into a price, the way back from slider_x. With x0 = 100, len = 200 and
// a range of 50..250, a pointer at 150 gives t = 0.25 and a price of 100. Past either end t stays
// at 0 or 1, and a track without length counts as t = 0 instead of dividing by zero.
double slider_value(float pointer_x, float x0, float len, double minimum, double maximum) {
  const double t = len > 0.0f ? engine::num::clamp((double(pointer_x) - x0) / len, 0.0, 1.0) : 0.0;
  return std::round(minimum + (maximum - minimum) * t);
}

// Values outside the range sit at the nearer end of the track, since fraction clamps them; a
// marker or the knob therefore never leaves the track, even when the typed price does leave the
// range.
float slider_x(double value, float x0, float len, double minimum, double maximum) {
  return x0 + fraction(value, minimum, maximum) * len;
}

// Finds the band by the marker texts MIN and MAX, so these must match the labels price_row gives.
// The pair follows the markers' order and is not sorted: MIN has to be listed before MAX for the
// left edge to come first.
std::optional<std::pair<float, float>> guide_band(std::span<const Marker> markers, float x0, float len, double minimum,
                                                  double maximum) {
  std::vector<float> xs;
  for (const Marker& m : markers) {
    if (m.label == "MIN" || m.label == "MAX") xs.push_back(slider_x(m.value, x0, len, minimum, maximum));
  }
  // The cargo row has a MAX but no MIN marker, which leaves one position here and so no band.
  if (xs.size() != 2) return std::nullopt;
  return std::pair(xs[0], xs[1]);
}

// Edits value in place and marks the response as changed when it did. The pointer is handled
// before painting, so the knob is drawn at the new price in the same frame.
tk::Response pricing_slider(tk::Ui& ui, std::pair<std::string_view, uint32_t> id_source, double& value,
                            double minimum, double maximum, std::span<const Marker> markers, float width) {
  // The space is reserved with hover sense only; the clicks and drags belong to the interaction on
  // the next line, whose id is built from id_source so that each row's slider keeps a state of its
  // own.
  const Rect rect = ui.allocate_exact_size({width, SLIDER_HEIGHT}, tk::Sense::hover()).first;
  tk::Response r = ui.interact(rect, ui.id.with(id_source), tk::Sense::click_and_drag());
  tk::Context& ctx = *ui.ctx;
  const float cy = rect.center().y;
  const float x0 = rect.min.x + SLIDER_INSET, x1 = rect.max.x - SLIDER_INSET;
  const float len = x1 - x0;

  const std::optional<ImVec2> pointer = tk::pointer_pos(ctx);
  // A plain press counts as well as a drag, so clicking on the track moves the knob there. With no
  // pointer position the price stays as it was.
  if (pointer && (r.dragged || r.clicked || r.drag_started)) {
    const double v = slider_value(pointer->x, x0, len, minimum, maximum);
    // Several pointer positions can round to the same price; only a real difference marks the
    // response as changed.
    if (v != value) {
      value = v;
      r.mark_changed();
    }
  }
  // Reported after the pointer step, so the probe sees the price this frame ends with, not the one
  // it began with.
  tk::probe::widget(ui, tk::probe::Kind::Slider, id_source.first, r, {.value = fmt::format("{}", value)});
  // Runs from 0 at rest to 1 when hovered or dragged, and drives the knob's size and glow below.
  // It stays outside the visibility test, so it is also updated while the slider is out of view.
  const float h = tk::animate_bool(ctx, r.id.with(id_source), ui.enabled && (r.hovered || r.dragged), SLIDER_HOVER_SECONDS);

  if (ui.is_rect_visible(rect)) {
    const tk::Painter p = ui.painter.with_clip_rect(rect.expand(6.0f));
    const Rect track = Rect::from_xyxy(x0, cy - TRACK_HALF, x1, cy + TRACK_HALF);
    p.add(tk::convex_polygon(hud::chamfer(track, TRACK_CUT), TRACK_FILL, {1.0f, TRACK_LINE}));
    // Painting order matters from here on: the band goes over the track, the filled part over the
    // band, then the markers, and the knob last so that nothing hides it.
    if (const auto band = guide_band(markers, x0, len, minimum, maximum)) {
      p.rect_filled(Rect::from_xyxy(band->first, cy - 4.0f, band->second, cy + 4.0f), tk::CornerRadius::same(2.0f),
                    BAND_FILL);
    }
    const float xv = slider_x(value, x0, len, minimum, maximum);
    // At the minimum xv equals x0; the extra point keeps the filled shape from collapsing to zero
    // width.
    const float xe = std::max(xv, x0 + 1.0f);
    const Rect filled = Rect::from_xyxy(x0, cy - TRACK_HALF, xe, cy + TRACK_HALF);
    p.add(tk::RectShape{filled, tk::CornerRadius::same(3.5f), VALUE_GLOW, {}, 10.0f});
    p.add(hud::gradient_poly(hud::chamfer(filled, TRACK_CUT), VALUE_TOP, VALUE_BOTTOM, false));
    const tk::FontId mark_font{theme::TYPE_CAPTION_SMALL, theme::semibold()};
    for (const Marker& m : markers) {
      const float x = slider_x(m.value, x0, len, minimum, maximum);
      // The line reaches 11 each way, past the track's half height of 6. The label's alignment is
      // what keeps it clear of the line: above, its bottom edge rests at cy - 14; below, its top
      // edge starts at cy + 14.
      p.line_segment({x, cy - 11.0f}, {x, cy + 11.0f}, {2.0f, m.colour});
      if (m.above) p.text({x, cy - 14.0f}, {tk::Align::Center, tk::Align::Max}, m.label, mark_font, m.colour);
      else p.text({x, cy + 14.0f}, {tk::Align::Center, tk::Align::Min}, m.label, mark_font, m.colour);
    }
    // As h goes from 0 to 1 the glow's radius grows from 18 to 20 and its strength from 0.12 to
    // 0.30, while the diamond's half size s goes from 11 to 13.
    p.circle_filled({xv, cy}, 18.0f + 2.0f * h, hud::additive(theme::ACCENT_ORANGE, std::clamp(0.12f + 0.18f * h, 0.0f, 1.0f)));
    const float s = 11.0f + 2.0f * h;
    const std::vector<ImVec2> diamond = {{xv, cy - s}, {xv + s, cy}, {xv, cy + s}, {xv - s, cy}};
    p.add(hud::gradient_poly(diamond, tk::WHITE, KNOB_BOTTOM, false));
    p.add(tk::closed_line(diamond, {1.6f, theme::ACCENT_ORANGE}));
  }
  if (ui.enabled && (r.hovered || r.dragged)) tk::set_cursor_icon(ctx, tk::CursorIcon::PointingHand);
  return r;
}

}  // namespace ui::routes::art

namespace ui::routes {

using engine::state::Cabin;
using engine::state::GameState;
using engine::state::NoteLevel;
using tk::Color32;

// ---- pure pieces ----

bool prices_differ(const Prices& a, const Prices& b) {
  // The tolerances are half of the steps that recommended_prices rounds to. Seat fares of 120 and
  // 120.4 count as equal, 120 and 121 do not; cargo at 2.10 and 2.11 differs, as 0.01 is above
  // 0.005. pricing_panel uses the answer to enable Apply and Reset.
  for (std::size_t c = 0; c < a.pax.size(); ++c) {
    if (std::fabs(a.pax[c] - b.pax[c]) > 0.5) return true;
  }
  return std::fabs(a.cargo - b.cargo) > 0.005;
}

// Seat fares are rounded to whole units, cargo to hundredths: 3.456 becomes 345.6, then 346, then
// 3.46.
Prices recommended_prices(const PriceGuide& guide) {
  Prices p;
  for (std::size_t c = 0; c < p.pax.size(); ++c) p.pax[c] = std::round(guide.base[c]);
  p.cargo = std::round(guide.cargo * 100.0) / 100.0;
  return p;
}

// Builds what one row shows and the limits its controls use. Indices below CARGO_ROW are seat
// classes, in the order of the guide's arrays; CARGO_ROW and anything above it is cargo. Seat rows
// keep PriceRow's own default speed and decimals, while cargo sets finer ones.
PriceRow price_row(const PriceGuide& guide, std::size_t index) {
  PriceRow row;
  if (index >= CARGO_ROW) {
    row.label = "Cargo / kg";
    row.colour = theme::POSITIVE_GREEN;
    row.rec = guide.cargo;
    // The guide has one cargo price, so the upper mark is derived from it: 2.00 gives a MAX of
    // 2.60.
    row.markers = {{"REC", guide.cargo, theme::POSITIVE_GREEN, true},
                   {"MAX", 1.3 * guide.cargo, theme::NEGATIVE_RED, true}};
    row.speed = 0.05;
    row.decimals = 2;
    return row;
  }
  row.label = theme::SEAT_CLASSES[index].name;
  row.colour = class_colour(index);
  row.rec = guide.base[index];
  // MIN and AVG are labelled below the track, REC and MAX above it, which leaves neighbouring
  // labels more room. Keep MIN ahead of MAX, as guide_band relies on the order.
  row.markers = {{"MIN", guide.low[index], theme::GOLD, false},
                 {"AVG", guide.market[index], theme::TEXT_MUTED, false},
                 {"REC", guide.base[index], theme::POSITIVE_GREEN, true},
                 {"MAX", guide.high[index], theme::NEGATIVE_RED, true}};
  return row;
}

// Gives a reference into prices, so writing through it changes the caller's object; it must not
// outlive that object. pricing_rows uses it to store the edited price.
double& row_price(Prices& prices, std::size_t index) {
  return index >= CARGO_ROW ? prices.cargo : prices.pax[index];
}

double row_price(const Prices& prices, std::size_t index) {
  return index >= CARGO_ROW ? prices.cargo : prices.pax[index];
}

namespace {

// The preview of a type, with the lock that keeps its hold empty.
PreviewAircraft preview_of(const GameState& game, std::string_view code, const Cabin& cabin) {
  PreviewAircraft p{code, cabin, {}};
  // The lock text is set only when the type books no cargo and the Cargo feature is also what is
  // missing. If the feature is there, cargo_lock stays empty and bookings_line shows the usual
  // bar.
  if (!game.books_cargo(data::aircraft::aircraft_type(code))) {
    if (auto locked = game.require(engine::design::Feature::Cargo); !locked) p.cargo_lock = std::move(locked.error());
  }
  return p;
}

}  // namespace

// Chooses what the preview is based on: the first aircraft assigned to the route with its real
// cabin, else the first owned type. Only the first assignment is looked at; later ones are not
// tried when its aircraft is gone. Empty means the player owns no type at all.
std::optional<PreviewAircraft> preview_aircraft(const GameState& game, uint32_t route_id) {
  const std::vector<uint32_t> ids = assigned_aircraft(game.schedules, route_id);
  if (!ids.empty()) {
    // An entry whose aircraft has gone previews with the owned types instead.
    if (const engine::state::Aircraft* a = game.aircraft_by_id(ids.front())) {
      return preview_of(game, GameState::ac_type(*a).code, a->cabin);
    }
  }
  const std::vector<std::string_view> types = owned_types(game.aircraft);
  if (types.empty()) return std::nullopt;
  return preview_of(game, types.front(), cabin_for(game.aircraft, types.front()));
}

// Starts from the preview's cabin, which is all there is to go by when nothing is assigned yet,
// and then only adds classes. A preview with economy seats alone plus an assigned aircraft with
// business seats offers both and leaves first class dimmed. Cargo is offered in any case; a locked
// hold is explained by bookings_line.
RowsOffered rows_offered(const GameState& game, uint32_t route_id, const std::optional<PreviewAircraft>& preview) {
  if (!preview) return ALL_ROWS_OFFERED;
  RowsOffered offered = {preview->cabin.y > 0, preview->cabin.j > 0, preview->cabin.f > 0, true};
  // Any aircraft flying the route sells the classes it has seats in.
  for (const uint32_t id : assigned_aircraft(game.schedules, route_id)) {
    if (const engine::state::Aircraft* a = game.aircraft_by_id(id)) {
      offered[0] = offered[0] || a->cabin.y > 0;
      offered[1] = offered[1] || a->cabin.j > 0;
      offered[2] = offered[2] || a->cabin.f > 0;
    }
  }
  return offered;
}

// Counts the preview aircraft alone, unlike rows_offered, which looks at every assigned one. An
// offered class can therefore have a capacity of 0 here, and its row then reads "no capacity".
uint32_t row_capacity(const std::optional<PreviewAircraft>& preview, std::size_t index) {
  if (!preview) return 0;
  switch (index) {
    case 0: return preview->cabin.y;
    case 1: return preview->cabin.j;
    case 2: return preview->cabin.f;
    default: return data::aircraft::aircraft_type(preview->code).cargo_kg;
  }
}

std::string capacity_text(std::size_t index, uint32_t capacity) {
  if (index >= CARGO_ROW) return fmt::format("{} kg hold", engine::fmt_int(int64_t{capacity}));
  return engine::fmt_count(capacity, "seat", "seats");
}

// The zero test avoids a division by zero. The result is not clamped, so more bookings than
// capacity would give a value above 1.
float bookings_fraction(uint32_t booked, uint32_t capacity) {
  return capacity == 0 ? 0.0f : float(double(booked) / double(capacity));
}

// Both limits are exclusive: 90 of 100 booked is green, 60 of 100 takes the row's colour, and
// exactly 50 of 100 is still gold.
Color32 bookings_colour(float fraction, Color32 row_colour) {
  if (fraction > 0.85f) return theme::POSITIVE_GREEN;
  if (fraction > 0.5f) return row_colour;
  return theme::GOLD;
}

std::string bookings_text(uint32_t booked, uint32_t capacity, double revenue) {
  if (capacity == 0) return "no capacity";
  return fmt::format("{}/{} · {}", engine::fmt_int(int64_t{booked}), engine::fmt_int(int64_t{capacity}), engine::fmt_money_rounded(revenue));
}

uint32_t row_booked(const RouteEstimate& estimate, std::size_t index) {
  return index >= CARGO_ROW ? estimate.cargo_kg : estimate.pax[index];
}

double row_revenue(const FlightEconomics& econ, std::size_t index) {
  return index >= CARGO_ROW ? econ.cargo : econ.ticket[index];
}

PerFlight per_flight(const FlightEconomics& econ) {
  PerFlight f;
  f.revenue = econ.revenue();
  f.cost = econ.costs();
  f.profit = econ.profit();
  return f;
}


// ---- drawing ----

namespace {

// BOOKINGS_INDENT is this width plus 8, and the stacked test in pricing_rows adds it up too, so a
// change here has to be carried over to the indent.
constexpr float LABEL_BLOCK_W = 96.0f;
constexpr float LABEL_BLOCK_H = 54.0f;
constexpr float BOX_ROOM = 132.0f;  // the number box and its gap beside the slider
constexpr float SLIDER_MIN_W = 120.0f;
constexpr float BOOKINGS_INDENT = 104.0f;  // under the slider
constexpr float BOX_MIN_W = 96.0f;  // "R 12345" with its grips
constexpr float PER_FLIGHT_ONE_LINE_MIN_WIDTH = 460.0f;
constexpr float BUTTONS_ONE_LINE_MIN_WIDTH = 560.0f;
constexpr float NOT_OFFERED_OPACITY = 0.4f;  // a fare row of a class without seats
const ImVec2 BOOKINGS_BAR{150.0f, 9.0f};  // the bookings bar, width and height

tk::RichText pricing_text(std::string s, float size, Color32 colour) {
  tk::RichText t(std::move(s));
  t.with_size(size).with_color(colour);
  return t;
}

void label_block(tk::Ui& ui, const PriceRow& row, uint32_t capacity, std::size_t index) {
  // Space is taken before the visibility test, so a row out of view keeps its layout and the
  // controls beside it do not shift.
  const tk::Rect r = ui.allocate_exact_size({LABEL_BLOCK_W, LABEL_BLOCK_H}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  const tk::Painter& p = ui.painter;
  p.text({r.min.x, r.min.y + 10.0f}, tk::Align2::left_center(), engine::text::to_upper(row.label),
         {theme::TYPE_LABEL, theme::bold()}, hud::lighten(row.colour, 0.3f));
  p.text({r.min.x, r.min.y + 28.0f}, tk::Align2::left_center(), capacity_text(index, capacity), {theme::TYPE_SMALL, {}},
         theme::TEXT_MUTED);
}

void bookings_line(tk::Ui& ui, const PriceRow& row, std::size_t index, const std::optional<RouteEstimate>& estimate,
                   const std::optional<PreviewAircraft>& preview, uint32_t capacity, bool stacked) {
  // A hold that takes no bookings yet says so, and when that changes, in
  // place of a bar that would promise cargo no flight carries.
  if (index >= CARGO_ROW && preview && !preview->cargo_lock.empty()) {
    if (!stacked) {
      ui.horizontal_top([&](tk::Ui& line) {
        // The indent counts one item gap as part of itself: with a gap of 8, 96 is added, the
        // width of the label block.
        line.add_space(BOOKINGS_INDENT - line.spacing.item_spacing.x);
        line.vertical([&](tk::Ui& note) { hud::unlock_note(note, preview->cargo_lock); });
      });
    } else {
      hud::unlock_note(ui, preview->cargo_lock);
    }
    return;
  }
  const tk::RichText caption =
      hud::caps("Bookings at this price", theme::TYPE_CAPTION_SMALL).with_color(theme::TEXT_MUTED);
  // Shared by both layouts: the stacked one hands it a line of its own, the wide one calls it
  // after the caption. Without an estimate it prints a hint and draws no bar, since there is
  // nothing to measure.
  auto figures = [&](tk::Ui& line) {
    if (!estimate) {
      line.label(pricing_text("buy an aircraft to preview", theme::TYPE_NOTE, theme::TEXT_MUTED));
      return;
    }
    const uint32_t booked = row_booked(*estimate, index);
    const float f = bookings_fraction(booked, capacity);
    hud::progress_bar(line, f, bookings_colour(f, row.colour), BOOKINGS_BAR.x, BOOKINGS_BAR.y);
    line.add_space(hud::progress_head_reach(BOOKINGS_BAR.y));
    line.label(pricing_text(bookings_text(booked, capacity, row_revenue(estimate->econ, index)), theme::TYPE_LABEL,
                            theme::TEXT_PRIMARY));
  };
  // A narrow column gives the caption a line of its own.
  if (stacked) {
    ui.label(caption);
    ui.horizontal(figures);
    return;
  }
  ui.horizontal([&](tk::Ui& line) {
    line.add_space(BOOKINGS_INDENT - line.spacing.item_spacing.x);
    line.label(caption);
    figures(line);
  });
}

void per_flight_line(tk::Ui& ui, const RouteEstimate& estimate) {
  const PerFlight f = per_flight(estimate.econ);
  const tk::RichText caption = hud::caps("Per flight", theme::TYPE_CAPTION).with_color(theme::TEXT_MUTED);
  const tk::RichText revenue = pricing_text(fmt::format("revenue {}", engine::fmt_money_rounded(f.revenue)),
                                            theme::TYPE_BODY_SMALL, theme::TEXT_PRIMARY);
  const tk::RichText cost = pricing_text(fmt::format("cost {}", engine::fmt_money_rounded(f.cost)),
                                         theme::TYPE_BODY_SMALL, theme::TEXT_MUTED);
  const tk::RichText profit = tk::RichText(fmt::format("profit {}", engine::fmt_money_signed_rounded(f.profit)))
                                  .with_size(theme::TYPE_BODY)
                                  .with_family(theme::bold())
                                  .with_color(theme::profit_colour(f.profit));
  // The texts are built before this choice, so both layouts show the same figures. The narrow one
  // takes three lines and ends with the profit.
  if (ui.available_width() < PER_FLIGHT_ONE_LINE_MIN_WIDTH) {
    ui.label(caption);
    ui.horizontal([&](tk::Ui& line) {
      line.label(revenue);
      line.label(cost);
    });
    ui.label(profit);
    return;
  }
  ui.horizontal([&](tk::Ui& line) {
    line.label(caption);
    line.label(revenue);
    line.label(cost);
    line.label(profit);
  });
}

}  // namespace

// Edits the prices in place, one row at a time. The estimate was worked out by the caller
// beforehand, so the bookings and the per-flight line do not yet reflect a price changed during
// this call.
void pricing_rows(tk::Ui& ui, Prices& edit, const PriceGuide& guide, const std::optional<RouteEstimate>& estimate,
                  const std::optional<PreviewAircraft>& preview, const RowsOffered& offered) {
  const float gap = ui.spacing.item_spacing.x;
  // A column too narrow for label, slider and box side by side puts the box
  // beside the label and gives the slider a line of its own.
  const bool stacked = ui.available_width() < LABEL_BLOCK_W + SLIDER_MIN_W + BOX_MIN_W + 2.0f * gap;
  for (std::size_t i = 0; i < PRICE_ROWS; ++i) {
    const PriceRow row = price_row(guide, i);
    const uint32_t capacity = row_capacity(preview, i);
    // Slider and box work on this one copy, so whichever is drawn second already shows what the
    // first one changed in this frame.
    double price = row_price(edit, i);
    // A class nobody can book keeps its fare, shown dimmed and out of reach.
    auto line_for_row = [&](tk::Ui& line) {
      // Disabling stops the input and the opacity dims the look; both are needed. They apply to
      // this line's own Ui, so the next row starts enabled and at full strength.
      if (offered[i]) return;
      line.set_enabled(false);
      line.painter = line.painter.with_opacity(NOT_OFFERED_OPACITY);
    };
    auto slider = [&](tk::Ui& line, float width) {
      art::pricing_slider(line, {"price_slider", uint32_t(i)}, price, row.slider_min(), row.slider_max(), row.markers,
                          width);
    };
    auto box = [&](tk::Ui& line, float width) {
      const hud::DragNumber opts{.speed = row.speed,
                                 .min = row.box_min(),
                                 .max = row.box_max(),
                                 .prefix = "R ",
                                 .decimals = row.decimals,
                                 .width = width};
      hud::drag_number(line, std::pair<std::string_view, uint32_t>("price_box", uint32_t(i)), price, opts);
    };
    const ImVec2 line_size(ui.available_width(), art::SLIDER_HEIGHT);
    if (!stacked) {
      ui.with_layout_sized(line_size, tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& line) {
        line_for_row(line);
        label_block(line, row, capacity, i);
        // The slider leaves BOX_ROOM for the box but never goes below its minimum: with 396 left
        // it gets 264. The box then takes the rest, and at least 1 so that its width cannot become
        // zero or negative.
        slider(line, std::max(line.available_width() - BOX_ROOM, SLIDER_MIN_W));
        box(line, std::max(line.available_width(), 1.0f));
      });
    } else {
      ui.with_layout_sized(ImVec2(line_size.x, LABEL_BLOCK_H), tk::Layout::left_to_right(tk::Align::Center),
                           [&](tk::Ui& line) {
                             line_for_row(line);
                             label_block(line, row, capacity, i);
                             box(line, std::max(line.available_width(), 1.0f));
                           });
      ui.with_layout_sized(line_size, tk::Layout::left_to_right(tk::Align::Center),
                           [&](tk::Ui& line) {
                             line_for_row(line);
                             slider(line, line.available_width());
                           });
    }
    row_price(edit, i) = price;
    (void)ui.scope([&](tk::Ui& under) {
      // The bookings line is outside the row's Ui and has to be dimmed again; the scope ends the
      // dimming before the next row.
      if (!offered[i]) under.painter = under.painter.with_opacity(NOT_OFFERED_OPACITY);
      bookings_line(under, row, i, estimate, preview, capacity, stacked);
    });
    ui.add_space(4.0f);
  }
  if (estimate) per_flight_line(ui, *estimate);
}

// Draws the panel and reports which button was pressed without carrying it out. The route id in
// stored_edit is neither read nor set here, so the caller must pass the edit that belongs to the
// route shown.
PricingAction pricing_panel(tk::Ui& ui, const Prices& frame_edit, const PriceGuide& guide,
                            const std::optional<RouteEstimate>& estimate, const std::optional<PreviewAircraft>& preview,
                            std::optional<std::pair<uint32_t, Prices>>& stored_edit, const Prices& stored,
                            const RowsOffered& offered) {
  PricingAction action = PricingAction::None;
  hud::HudPanel panel;
  panel.title = "Pricing editor";
  panel.accent = theme::ACCENT_ORANGE;
  panel.icon = Icon::Finance;
  panel.show(ui, [&](tk::Ui& body) {
    Prices working = frame_edit;
    pricing_rows(body, working, guide, estimate, preview, offered);
    // This is what carries an edit over to the next frame. When no edit is stored, the working
    // copy ends with this call and its changes go with it.
    if (stored_edit) stored_edit->second = working;
    // Compared after the rows have run, so a price moved in this frame enables Apply and Reset at
    // once.
    const bool dirty = prices_differ(working, stored);
    body.add_space(6.0f);
    auto apply = [&](tk::Ui& row) {
      const hud::GameButton b{.label = "Apply prices", .enabled = dirty, .style = hud::STYLE_PRIMARY, .icon = Icon::Check};
      if (b.show(row).clicked) action = PricingAction::Apply;
    };
    auto recommended = [&](tk::Ui& row) {
      if (hud::game_button(row, "Apply recommended", Icon::Sparkle, hud::STYLE_BLUE).clicked)
        action = PricingAction::Recommended;
    };
    auto reset = [&](tk::Ui& row) {
      const hud::GameButton b{.label = "Reset", .enabled = dirty, .style = hud::STYLE_SECONDARY, .icon = Icon::Refresh};
      if (b.show(row).clicked) action = PricingAction::Reset;
    };
    auto unsaved = [&](tk::Ui& row) {
      if (dirty) hud::chip(row, "Unsaved", theme::GOLD, true);
    };
    // A narrow column takes the buttons one under the other rather than past its edge.
    const float line_h = hud::game_button_metrics(std::nullopt, false).height;
    // Gives the added content a strip of full width and button height; the wide layout uses one
    // strip for everything, the narrow one a strip per button, with the chip beside Reset.
    auto line = [&](auto&& add) {
      body.with_layout_sized(ImVec2(body.available_width(), line_h), tk::Layout::left_to_right(tk::Align::Center), add);
    };
    if (body.available_width() >= BUTTONS_ONE_LINE_MIN_WIDTH) {
      line([&](tk::Ui& row) {
        apply(row);
        recommended(row);
        reset(row);
        unsaved(row);
      });
    } else {
      line(apply);
      line(recommended);
      line([&](tk::Ui& row) {
        reset(row);
        unsaved(row);
      });
    }
  });
  return action;
}

// Translates the button into a change for the game or the screen. Apply needs a stored edit and
// otherwise does nothing. The last field of SetPrices is false for the player's own prices and
// true for the guide's. Reset only drops the stored edit and asks nothing of the game; the two
// SetPrices cases leave that edit in place.
std::optional<Act> pricing_action(RoutesUi& routes, uint32_t route_id, const PriceGuide& guide, PricingAction action) {
  switch (action) {
    case PricingAction::Apply:
      if (!routes.route_price_edit) return std::nullopt;
      return Act{Act::SetPrices{route_id, routes.route_price_edit->second, false}};
    case PricingAction::Recommended: return Act{Act::SetPrices{route_id, recommended_prices(guide), true}};
    case PricingAction::Reset: routes.route_price_edit.reset(); return std::nullopt;
    case PricingAction::None: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace ui::routes
