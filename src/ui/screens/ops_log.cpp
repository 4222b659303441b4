// The flight log: the newest completed flights, one board row each, and the
// money breakdown of the selected one under its row.
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/theme.hpp"
#include "engine/text.hpp"
#include "ui/screens/ops.hpp"
#include "ui/screens/ops_common.hpp"
#include "ui/screens/ops_log.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui::ops {

using engine::state::FlightFinancials;
using tk::Color32;
using tk::Rect;

namespace {

constexpr Color32 RESULT_CYAN = theme::CYAN;
constexpr Color32 NOTE_RED = Color32::from_rgb(243, 118, 114);
using data::airports::iata_of;

tk::RichText text(std::string s, float size, const tk::FontFamily& family, Color32 colour) {
  tk::RichText t(std::move(s));
  t.with_size(size).with_family(family).with_color(colour);
  return t;
}

tk::RichText caption(std::string_view s, float size, Color32 colour) {
  tk::RichText t = hud::caps(s, size);
  t.with_color(colour);
  return t;
}


// The amount is laid out from the right edge, so the amounts of a column end at the same place
// whatever their labels' lengths.
void money_line(tk::Ui& col, const MoneyLine& line) {
  col.horizontal([&](tk::Ui& row) {
    row.label(text(line.label, theme::TYPE_LABEL, theme::semibold(), theme::TEXT_MUTED));
    row.right_to_left([&](tk::Ui& cells) {
      cells.label(text(engine::fmt_money(line.amount), 13.5f, theme::bold(), theme::TEXT_PRIMARY));
    });
  });
}

constexpr float CELL_HEIGHT = 22.0f;
// This size and the three below are used both to measure the columns in log_columns and to paint
// the cells. Measuring with one size and painting with another would make texts overrun their
// columns.
constexpr float ROUTE_SIZE = theme::TYPE_VALUE;
constexpr float REGISTRATION_SIZE = 11.5f;
constexpr float DATE_SIZE = theme::TYPE_LABEL;
constexpr float CARRIED_SIZE = 13.5f;

// A text cell of the column's width, the text at its left and middle.
void cell_text(tk::Ui& row, float width, const std::string& s, float size, const tk::FontFamily& family, Color32 colour) {
  // The space is taken even when the cell is not visible, so the cells after it keep their places.
  const Rect r = row.allocate_exact_size({width, CELL_HEIGHT}, tk::Sense::hover()).first;
  if (row.is_rect_visible(r)) row.painter.text({r.min.x, r.center().y}, tk::Align2::left_center(), s, {size, family}, colour);
}

// Lays out one row from left to right. The measured columns come from log_columns; the flight
// number and status chip have fixed widths, and the result takes what is left, from the right
// edge.
void log_row_cells(tk::Ui& row, const GameState& game, const Flight& f, const log_view::LogColumns& cols) {
  row.spacing.item_spacing.x = 14.0f;
  // 70 is exactly six flaps of 10 with gaps of 2 between them: 12 * 6 - 2.
  const Rect num = row.allocate_exact_size({70.0f, CELL_HEIGHT}, tk::Sense::hover()).first;
  // A long flight number gets narrower flaps rather than running into the route.
  const float cell = ops_common::flap_cell_to_fit(engine::text::char_count(f.number), 10.0f, num.width());
  // The font shrinks with the flap: an eight-character number gets cells of 7 and a size of 9.8.
  // Progress 1 keeps the flaps at rest.
  ops_common::flap_text(row.painter, num.min.x, num.center().y, f.number, cell, 20.0f, 14.0f * cell / 10.0f, BOARD_AMBER,
                        1.0f);
  cell_text(row, cols.route, engine::route_label(f.origin, f.dest), ROUTE_SIZE, theme::bold(), theme::TEXT_PRIMARY);
  const Rect reg = row.allocate_exact_size({cols.registration, CELL_HEIGHT}, tk::Sense::hover()).first;
  if (row.is_rect_visible(reg))
    hud::paint_caps(row.painter, reg.min.x, reg.center().y, tk::Align2::left_center(), registration_of(game, f.aircraft_id),
                    REGISTRATION_SIZE, theme::semibold(), theme::TEXT_MUTED);
  const Rect chip = row.allocate_exact_size({96.0f, CELL_HEIGHT}, tk::Sense::hover()).first;
  const StatusLook look = status_look(f.status);
  if (row.is_rect_visible(chip)) hud::paint_chip(row.painter, chip, look.label, look.colour, false, 0.0);
  cell_text(row, cols.date, engine::time::date_string(f.sched_dep), DATE_SIZE, theme::semibold(), theme::TEXT_MUTED);
  cell_text(row, cols.carried, carried_text(f), CARRIED_SIZE, theme::semibold(), theme::TEXT_PRIMARY);
  row.right_to_left([&](tk::Ui& end) {
    // The profit wins over the note. A flight with neither leaves the end of the row empty.
    if (f.financials) {
      end.label(text(engine::fmt_money(f.financials->profit), 17.0f, theme::bold(), theme::profit_colour(double(f.financials->profit))));
    } else if (!f.note.empty()) {
      end.label(text(f.note, theme::TYPE_NOTE, theme::semibold(), NOTE_RED));
    }
  });
}

}  // namespace

namespace log_view {

// Finds the widest text of each column over the given rows, in view or not, so that columns do not
// shift while scrolling. It lays out several texts per row, which is why refresh_columns calls it
// only when its key has changed.
LogColumns log_columns(const tk::Painter& p, const GameState& game, std::size_t rows) {
  auto width = [&](std::string s, float size, const tk::FontFamily& family) {
    return p.layout_no_wrap(std::move(s), {size, family}, theme::TEXT_PRIMARY)->size().x;
  };
  LogColumns c;
  // Clamped to the log's length, so asking for more rows than there are is fine; with none the
  // columns keep their defaults.
  rows = std::min(rows, game.flight_log.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const Flight& f = game.flight_log[i];
    c.route = std::max(c.route, width(engine::route_label(f.origin, f.dest), ROUTE_SIZE, theme::bold()));
    c.registration = std::max(c.registration, hud::caps_width(p, registration_of(game, f.aircraft_id),
                                                              REGISTRATION_SIZE, theme::semibold()));
    c.date = std::max(c.date, width(engine::time::date_string(f.sched_dep), DATE_SIZE, theme::semibold()));
    c.carried = std::max(c.carried, width(carried_text(f), CARRIED_SIZE, theme::semibold()));
  }
  return c;
}

// Hashes the fields the column texts are made from, without laying any out. A column that starts
// to show another field needs that field added here, or its width goes stale.
uint64_t columns_key(const GameState& game, std::size_t rows) {
  rows = std::min(rows, game.flight_log.size());
  tk::Id h = tk::Id::make("ops_log_columns").with(uint64_t(rows));
  for (std::size_t i = 0; i < rows; ++i) {
    const Flight& f = game.flight_log[i];
    // The registration goes in as text rather than as the aircraft's id, so a changed registration
    // is noticed too.
    h = h.with(f.id).with(f.origin).with(f.dest).with(f.sched_dep).with(registration_of(game, f.aircraft_id));
    for (const uint32_t c : f.carried) h = h.with(uint64_t(c));
  }
  return h.value;
}

// Returns true when the columns were measured anew and false when the kept ones still hold.
bool refresh_columns(KeptColumns& kept, const tk::Painter& painter, const GameState& game, std::size_t rows) {
  // Texts measured before their size was baked measure otherwise after.
  const uint64_t fonts = painter.ctx != nullptr ? painter.ctx->atlas_version : 0;
  const uint64_t key = tk::Id::make("ops_log_columns_baked").with(columns_key(game, rows)).with(fonts).value;
  // built is needed beside the key: a fresh entry has measured nothing, whatever its key happens
  // to hold.
  if (kept.built && kept.key == key) return false;
  kept.columns = log_columns(painter, game, rows);
  kept.key = key;
  kept.built = true;
  ++kept.builds;
  return true;
}

// Covers what belongs to one row alone. When the number, the note or the presence of financials
// changes, the kept pitch no longer matches and the row is laid out again.
uint64_t row_print(const Flight& f) {
  return tk::Id::make("ops_log_row").with(f.id).with(std::string_view(f.number)).with(std::string_view(f.note))
      .with(uint64_t(f.financials.has_value())).value;
}

// Covers what all rows share: the list's width, the column widths and the font version. A change
// in any of them makes every kept pitch void at once.
uint64_t pitch_key(float width, const LogColumns& c, uint64_t fonts) {
  auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v)); };
  return tk::Id::make("ops_log_pitch").with(bits(width)).with(bits(c.route)).with(bits(c.registration))
      .with(bits(c.date)).with(bits(c.carried)).with(fonts).value;
}

// To be called before the rows are walked. After a clearing each row has no pitch and is laid out
// once, in view or not.
void RowPitches::reset_unless(uint64_t current) {
  // Flights leave the listed newest ones for good: a map grown past a few
  // lists' worth holds mostly those.
  if (key != current || by_id.size() > 4 * LOG_ROWS) by_id.clear();
  key = current;
}

// Empty both for a flight not seen yet and for one whose print has changed; the caller lays the
// row out in either case.
std::optional<float> RowPitches::find(uint32_t id, uint64_t print) const {
  const auto it = by_id.find(id);
  if (it == by_id.end() || it->second.first != print) return std::nullopt;
  return it->second.second;
}

// Overwrites the flight's earlier entry, so a pitch with an old print does not linger beside the
// new one.
void RowPitches::keep(uint32_t id, uint64_t print, float pitch) { by_id[id] = {print, pitch}; }

}  // namespace log_view

std::vector<MoneyLine> revenue_lines(const FlightFinancials& f) {
  return {{"Economy tickets", f.ticket[0]},
          {"Business tickets", f.ticket[1]},
          {"First tickets", f.ticket[2]},
          {"Cargo", f.cargo},
          {"Ancillary", f.ancillary}};
}

std::vector<MoneyLine> cost_lines(const FlightFinancials& f) {
  // An infinite or NaN weight is shown as 0 kg; the fuel cost on the line is passed on unchanged.
  const double kg = std::isfinite(f.fuel_kg) ? f.fuel_kg : 0.0;
  return {{fmt::format("Fuel ({:.0f} kg)", kg), f.fuel},
          {"Landing", f.landing},
          {"Airport fees", f.airport},
          {"Crew", f.crew},
          {"Maintenance", f.maintenance},
          {"Operations", f.operations}};
}

// The view points into the aircraft's own string, so it must not be kept beyond the aircraft's
// life or a change of its registration. An unknown id gives "?".
std::string_view registration_of(const GameState& game, uint32_t aircraft_id) {
  const engine::state::Aircraft* a = game.aircraft_by_id(aircraft_id);
  return a ? std::string_view(a->registration) : std::string_view("?");
}

std::string carried_text(const Flight& f) { return fmt::format("{} / {} / {}", f.carried[0], f.carried[1], f.carried[2]); }

void breakdown(tk::Ui& ui, const Flight& f) {
  // The background must lie under the texts, but its size is known only once they are laid out. So
  // its place in the draw order is reserved here and filled after the frame.
  const tk::ShapeSlot slot = ui.reserve_shape_slot();
  const auto framed = ui.frame(tk::Margin{16.0f, 16.0f, 10.0f, 10.0f}, [&](tk::Ui& in) {
    in.set_min_width(in.available_width());
    // Leaves only the frame's body: the background and the space below are still added for a
    // flight without financials.
    if (!f.financials) {
      const std::string_view why = f.note.empty() ? std::string_view("No financials for this flight") : f.note;
      in.label(caption(why, theme::TYPE_SMALL, theme::TEXT_MUTED));
      return;
    }
    const FlightFinancials& m = *f.financials;
    in.columns(3, [&](std::span<tk::Ui> c) {
      c[0].label(caption("Revenue", theme::TYPE_CAPTION, theme::POSITIVE_GREEN));
      for (const MoneyLine& line : revenue_lines(m)) money_line(c[0], line);
      c[1].label(caption("Costs", theme::TYPE_CAPTION, theme::NEGATIVE_RED));
      for (const MoneyLine& line : cost_lines(m)) money_line(c[1], line);
      c[2].label(caption("Result", theme::TYPE_CAPTION, RESULT_CYAN));
      c[2].label(text(engine::fmt_money(m.profit), 30.0f, theme::bold(), theme::profit_colour(double(m.profit))));
      c[2].label(caption(fmt::format("Pax {} / {} / {} · {} kg", f.carried[0], f.carried[1], f.carried[2], f.cargo_kg),
                         theme::TYPE_CAPTION, theme::TEXT_MUTED));
      // Tests for non-zero, not for positive, so a negative value would be written out as well.
      if (f.delay_min != 0)
        c[2].label(caption(fmt::format("Delayed {} min", f.delay_min), theme::TYPE_CAPTION, theme::ACCENT_ORANGE));
    });
  });
  const tk::Shape back = tk::rect_filled(framed.response.rect, tk::CornerRadius::same(4.0f),
                                         theme::with_alpha(theme::APP_BACKGROUND, 0.7f));
  ui.fill_shape_slot(slot, std::span<const tk::Shape>(&back, 1));
  ui.add_space(4.0f);
}

// selection is both read and written: a click on a row selects its flight, and a click on the
// selected row clears it. It holds a flight id rather than a row index, so it stays with its
// flight when the log moves on.
void log(tk::Ui& ui, const GameState& game, std::optional<uint32_t>& selection) {
  if (game.flight_log.empty()) {
    ui.add_space(40.0f);
    ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
      col.label(caption("No completed flights yet. Let the clock run.", theme::TYPE_BODY_SMALL, theme::TEXT_MUTED));
    });
    return;
  }
  // Fills the space left less 4, but at least 160: with 500 free the limit is 496, with 100 free
  // it is 160.
  const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                               .max_height = std::max(ui.available_size().y - 4.0f, 160.0f)};
  tk::scroll_area(ui, tk::Id::make("ops_log"), opts, [&](tk::Ui& list) {
    list.set_min_width(list.available_width());
    const std::size_t n = std::min(game.flight_log.size(), LOG_ROWS);
    log_view::KeptColumns& kept =
        tk::temp_get_or_insert_with<log_view::KeptColumns>(*list.ctx, tk::Id::make("ops_log_columns"),
                                                           [] { return log_view::KeptColumns{}; });
    // Must come before the pitches are checked, since their key is built from these column widths.
    log_view::refresh_columns(kept, list.painter, game, n);
    const log_view::LogColumns& cols = kept.columns;
    // Only the rows in view are laid out; one out of view keeps the room it
    // took when it was last laid out at this width and these columns (each
    // is laid out once first). The selected row and its breakdown always are.
    const float width = list.available_width();
    log_view::RowPitches& pitches = tk::temp_get_or_insert_with<log_view::RowPitches>(
        *list.ctx, tk::Id::make("ops_log_pitches"), [] { return log_view::RowPitches{}; });
    pitches.reset_unless(log_view::pitch_key(width, cols, list.ctx->atlas_version));
    const bool probing = tk::probe::enabled(*list.ctx);
    const tk::Rect clip = list.painter.clip;
    const float gap = list.spacing.item_spacing.y;
    float skipped = 0.0f;  // the room of the rows passed over, gaps included
    const auto keep_place = [&] {
      // A pitch includes the gap after its row, and allocating adds one gap itself, so one is
      // taken off. Three rows of 40 with a gap of 4 make 120 skipped and 116 allocated, and the
      // cursor moves by 120.
      if (skipped > 0.0f) list.allocate_rect_space(tk::Rect::from_min_size(list.cursor.min, {width, skipped - gap}));
      skipped = 0.0f;
    };
    for (std::size_t i = 0; i < n; ++i) {
      const Flight& f = game.flight_log[i];
      const bool selected = selection == f.id;
      const std::pair<std::string_view, uint32_t> id_source("log", f.id);
      const uint64_t print = log_view::row_print(f);
      // The cursor stays put while rows are passed over, so the skipped room is added to get the
      // row's true place.
      const float y = list.cursor.min.y + skipped;
      if (const std::optional<float> pitch = pitches.find(f.id, print);
          !selected && pitch && (y + *pitch <= clip.min.y || y >= clip.max.y)) {
        // A reader of the frame still finds the row, out of view.
        if (probing) {
          tk::Response hidden;
          hidden.rect = tk::Rect::from_min_size({list.cursor.min.x, y}, {width, std::max(*pitch - gap, 0.0f)});
          // Derived from the same id source as the drawn board row below.
          hidden.id = hud::board_row_id(id_source).with("row");
          hidden.sense = tk::Sense::clicks();
          tk::probe::widget(list, tk::probe::Kind::Row, f.number, hidden);
        }
        // Only summed up here; a whole run of hidden rows becomes a single allocation in
        // keep_place.
        skipped += *pitch;
        continue;
      }
      // Has to run before top is read, or the room of the skipped rows would be counted into this
      // row's pitch.
      keep_place();
      const float top = list.cursor.min.y;
      const tk::Response row = hud::board_row(list, id_source, selected, [&](tk::Ui& in) {
                                 in.horizontal([&](tk::Ui& r) { log_row_cells(r, game, f, cols); });
                               }).response;
      // selected was read before the click, so the breakdown opens or closes the next time the
      // list is drawn.
      if (row.clicked) {
        if (selected) selection.reset();
        else selection = f.id;
      }
      // The selected row's pitch is not kept, as it would include the breakdown and leave too much
      // room once the row is closed.
      if (selected) breakdown(list, f);
      else pitches.keep(f.id, print, list.cursor.min.y - top);
    }
    // Rows skipped at the end still need their room, or the scroll area would end at the last row
    // drawn.
    keep_place();
  });
}

}  // namespace ui::ops
