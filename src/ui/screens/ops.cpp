#include "ui/screens/ops.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/clock.hpp"
#include "engine/format.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "ui/kit/hud.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/ops_common.hpp"
#include "ui/screens/ops_planner.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/context.hpp"
#include "ui/tk/popup.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/scroll.hpp"
#include "ui/tk/ui.hpp"

namespace ui {

void OpsUi::forget_game() {
  seen.clear();
  aircraft_filter.reset();
  log_selection.reset();
}

}  // namespace ui

namespace ui::ops {

using engine::state::Aircraft;
using tk::Color32;
using tk::Rect;

namespace {

constexpr float CHIP_ROOM = 124.0f;  // the widest status chip, "Delayed 999m"
constexpr float CHIP_OFFSET = 156.0f;  // from the bookings column to the chip
constexpr float CHIP_TEXT = theme::TYPE_CAPTION;     // the chip caption's size
constexpr float TAB_HEIGHT = 36.0f;
constexpr float PILL_GAP = 6.0f;         // between the filter pills, across and down
constexpr float PILL_GROUP_GAP = 10.0f;  // more between the status and the aircraft pills
constexpr float MORE_LIST_WIDTH = 560.0f;   // the folded pills' list, where the panel is wider
constexpr float MORE_LIST_HEIGHT = 300.0f;  // its height before it scrolls

constexpr std::array<hud::SegItem<Tab>, 4> TABS = {{{Tab::Departures, Icon::Fleet, "Departures"},
                                                    {Tab::Planner, Icon::Operations, "Planner"},
                                                    {Tab::Timeline, Icon::Clock, "Timeline"},
                                                    {Tab::Log, Icon::Stats, "Log"}}};
constexpr std::array<hud::SegItem<Tab>, 4> TABS_PLAIN = {{{Tab::Departures, {}, "Departures"},
                                                          {Tab::Planner, {}, "Planner"},
                                                          {Tab::Timeline, {}, "Timeline"},
                                                          {Tab::Log, {}, "Log"}}};
using data::airports::iata_of;

}  // namespace

// ---- the tabs ----

Tab tab_for_word(std::string_view word) {
  const std::string w = engine::text::ascii_lower(word);
  if (w == "planner" || w == "schedule") return Tab::Planner;
  if (w == "timeline" || w == "weekly") return Tab::Timeline;
  if (w == "log") return Tab::Log;
  return Tab::Departures;
}

void take_launch_tab(OpsUi& ops, std::optional<std::string>& request) {
  const std::optional<std::string> word = std::exchange(request, std::nullopt);
  if (word) ops.tab = tab_for_word(*word);
}

// ---- status presentation ----

StatusLook status_look(FlightStatus status) {
  switch (status) {
    case FlightStatus::Scheduled: return {theme::TEXT_MUTED, false, engine::queries::flight_status_label(status)};
    case FlightStatus::Boarding: return {theme::GOLD, true, engine::queries::flight_status_label(status)};
    case FlightStatus::Departed: return {theme::CYAN, false, engine::queries::flight_status_label(status)};
    case FlightStatus::InFlight: return {theme::ACCENT_BLUE, true, engine::queries::flight_status_label(status)};
    case FlightStatus::Landed: return {theme::POSITIVE_GREEN, false, engine::queries::flight_status_label(status)};
    case FlightStatus::Delayed: return {theme::ACCENT_ORANGE, false, engine::queries::flight_status_label(status)};
    case FlightStatus::Cancelled: return {theme::NEGATIVE_RED, false, engine::queries::flight_status_label(status)};
  }
  return {theme::TEXT_MUTED, false, engine::queries::flight_status_label(FlightStatus::Scheduled)};
}

// ---- the status memory ----

void refresh_seen(OpsUi& ops, const GameState& game, double now) {
  for (const Flight& f : game.flights) {
    auto [it, inserted] = ops.seen.try_emplace(f.id, SeenStatus{f.status, std::numeric_limits<double>::lowest()});
    if (!inserted && it->second.status != f.status) it->second = {f.status, now};
  }
  // Every live flight has its entry now, so a larger map holds flights that
  // left the list; they never return, and would grow it for the whole run.
  if (ops.seen.size() > game.flights.size()) {
    std::unordered_map<uint32_t, bool> live;
    live.reserve(game.flights.size());
    for (const Flight& f : game.flights) live.emplace(f.id, true);
    std::erase_if(ops.seen, [&](const auto& kv) { return !live.contains(kv.first); });
  }
}

float flap_progress(const SeenMap& seen, uint32_t flight_id, double now) {
  const auto it = seen.find(flight_id);
  if (it == seen.end()) return 1.0f;
  const double p = (now - it->second.changed_at) / FLASH_SECONDS;
  if (!(p > 0.0)) return p == p ? 0.0f : 1.0f;
  return float(std::min(p, 1.0));
}

// ---- the board's selection ----

bool passes_status(StatusFilter status_filter, FlightStatus status) {
  switch (status_filter) {
    case StatusFilter::Live:
      return status == FlightStatus::Boarding || status == FlightStatus::Departed || status == FlightStatus::InFlight;
    case StatusFilter::Scheduled: return status == FlightStatus::Scheduled;
    case StatusFilter::Delayed: return status == FlightStatus::Delayed || status == FlightStatus::Cancelled;
    case StatusFilter::All: return true;
  }
  return true;
}

std::optional<uint32_t> valid_aircraft_filter(const GameState& game, std::optional<uint32_t> filter) {
  if (filter && game.aircraft_by_id(*filter) == nullptr) return std::nullopt;
  return filter;
}

std::vector<const Flight*> board_flights(const GameState& game, StatusFilter status_filter,
                                         std::optional<uint32_t> aircraft_filter) {
  std::vector<const Flight*> out;
  for (const Flight& f : game.flights) {
    if (aircraft_filter && f.aircraft_id != *aircraft_filter) continue;
    if (!passes_status(status_filter, f.status)) continue;
    out.push_back(&f);
  }
  std::stable_sort(out.begin(), out.end(), [](const Flight* a, const Flight* b) {
    const uint64_t ka = a->sched_dep + a->delay_min, kb = b->sched_dep + b->delay_min;
    if (ka != kb) return ka < kb;
    return a->id < b->id;
  });
  return out;
}

// ---- the board's filter row ----

std::vector<int> flow_lines(std::span<const FlowItem> items, float avail) {
  std::vector<int> out;
  out.reserve(items.size());
  int line = 0;
  float x = 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && x + items[i].gap + items[i].width > avail) {
      ++line;
      x = items[i].width;
    } else {
      x += (i > 0 ? items[i].gap : 0.0f) + items[i].width;
    }
    out.push_back(line);
  }
  return out;
}

void flow_rows(tk::Ui& ui, std::span<const FlowItem> items, float avail, float line_gap,
               const std::function<void(tk::Ui&, std::size_t)>& draw) {
  const std::vector<int> lines = flow_lines(items, avail);
  ui.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
    col.spacing.item_spacing.y = line_gap;
    std::size_t i = 0;
    while (i < items.size()) {
      const int line = lines[i];
      col.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
        row.spacing.item_spacing.x = 0.0f;
        for (bool first = true; i < items.size() && lines[i] == line; ++i, first = false) {
          if (!first) row.add_space(items[i].gap);
          draw(row, i);
        }
      });
    }
  });
}

namespace {

// The end of a wrapping row as items are added to it.
struct Flow {
  float avail = 0.0f;
  int line = 0;
  float x = 0.0f;
  bool empty = true;

  Flow& add(float width, float gap) {
    if (!empty && x + gap + width > avail) {
      ++line;
      x = width;
    } else {
      x += (empty ? 0.0f : gap) + width;
    }
    empty = false;
    return *this;
  }
};

}  // namespace

PillFold fold_pills(std::span<const FlowItem> lead, std::span<const float> aircraft, float gap,
                    const std::function<float(std::size_t)>& more_width, float avail, int max_lines,
                    std::optional<std::size_t> selected) {
  const std::size_t n = aircraft.size();
  // The selected pill's index, n for none.
  const std::size_t sel = selected && *selected < n ? *selected : n;
  Flow start{avail};
  for (const FlowItem& it : lead) start.add(it.width, it.gap);

  PillFold fold;
  Flow all = start;
  for (const float w : aircraft) all.add(w, gap);
  if (all.line < max_lines) {
    fold.shown.resize(n);
    for (std::size_t i = 0; i < n; ++i) fold.shown[i] = i;
    return fold;
  }
  // The most pills k that fit with "+(n - k) more" after them. When the
  // selected aircraft lies at k or later it takes the k-th place.
  std::size_t best = 0;
  Flow before = start;  // the first k - 1 pills laid out
  for (std::size_t k = 1; k < n; ++k) {
    const std::size_t last = sel < n && sel >= k - 1 ? sel : k - 1;
    Flow with = before;
    with.add(aircraft[last], gap).add(more_width(n - k), gap);
    if (with.line >= max_lines) break;
    best = k;
    before.add(aircraft[k - 1], gap);
    if (before.line >= max_lines) break;
  }
  for (std::size_t i = 0; i + 1 < best; ++i) fold.shown.push_back(i);
  if (best > 0) fold.shown.push_back(sel < n && sel >= best - 1 ? sel : best - 1);
  fold.hidden = n - fold.shown.size();
  return fold;
}

std::string more_label(std::size_t hidden) { return fmt::format("+{} more", hidden); }

// ---- the board's texts and geometry ----

namespace {

constexpr float TIME_STEP = 77.0f;   // Sched, Est and ETA columns
constexpr float BLOCK_STEP = 70.0f;
constexpr float TIMES_START = 389.0f;     // the first time column shown
constexpr float STATUS_CAPTION = 150.0f;  // the Status caption, past the bookings

// Where each column starts, from the line's left edge, for the columns shown
// (a hidden time column takes no room): the header's captions and every
// line read this one table.
struct ColumnOffsets {
  float day = 12.0f, flight = 78.0f, route = 168.0f, aircraft = 271.0f;
  float sched = 0, est = 0, eta = 0, block = 0, bookings = 0;
  float status = 0;  // the caption; the chip stands CHIP_OFFSET past the bookings
};
ColumnOffsets column_offsets(const BoardColumns& cols) {
  ColumnOffsets t;
  float x = TIMES_START;
  if (cols.sched) t.sched = std::exchange(x, x + TIME_STEP);
  t.est = std::exchange(x, x + TIME_STEP);
  if (cols.eta) t.eta = std::exchange(x, x + TIME_STEP);
  if (cols.block) t.block = std::exchange(x, x + BLOCK_STEP);
  t.bookings = x;
  t.status = x + STATUS_CAPTION;
  return t;
}

BoardColumns all_columns(bool wide) { return {.block = wide, .eta = true, .sched = true}; }

}  // namespace

BoardColumns board_columns(float avail) {
  static constexpr std::array<BoardColumns, 4> RICHEST_FIRST = {{{true, true, true},
                                                                 {false, true, true},
                                                                 {false, false, true},
                                                                 {false, false, false}}};
  // The wide board (Block shown, bookings at 690) only where its chips fit
  // too: just above 900 points they would run past the right edge. Below,
  // the narrow board keeps every other column as long as its chips fit,
  // which they do at 900.
  if (avail > BOARD_WIDE_ABOVE && board_min_width(RICHEST_FIRST.front()) <= avail) return RICHEST_FIRST.front();
  for (const BoardColumns& c : RICHEST_FIRST)
    if (!c.block && board_min_width(c) <= avail) return c;
  return RICHEST_FIRST.back();
}

std::vector<Caption> header_captions(const BoardColumns& cols) {
  const ColumnOffsets t = column_offsets(cols);
  std::vector<Caption> c = {{"Day", t.day}, {"Flight", t.flight}, {"Route", t.route}, {"Aircraft", t.aircraft}};
  if (cols.sched) c.push_back({"Sched", t.sched});
  c.push_back({"Est", t.est});
  if (cols.eta) c.push_back({"ETA", t.eta});
  if (cols.block) c.push_back({"Block", t.block});
  c.push_back({"Y / J / F · cargo", t.bookings});
  c.push_back({"Status", t.status});
  return c;
}

std::vector<Caption> header_captions(bool wide) { return header_captions(all_columns(wide)); }

float bookings_offset(const BoardColumns& cols) { return column_offsets(cols).bookings; }

float bookings_offset(bool wide) { return bookings_offset(all_columns(wide)); }

float board_min_width(const BoardColumns& cols) { return bookings_offset(cols) + CHIP_OFFSET + CHIP_ROOM; }

float board_min_width(bool wide) { return board_min_width(all_columns(wide)); }


DayTexts day_texts(uint64_t sched_dep, uint64_t game_minute) {
  // "Fri 01 Jan 2027": weekday, day, month, year.
  const std::string date = engine::time::date_string(sched_dep);
  std::array<std::string_view, 4> parts{};
  std::size_t n = 0, start = 0;
  const std::string_view d(date);
  while (n < parts.size() && start <= d.size()) {
    const std::size_t end = std::min(d.find(' ', start), d.size());
    parts[n++] = d.substr(start, end - start);
    start = end + 1;
  }
  DayTexts t;
  t.today = sched_dep / engine::time::MINUTES_PER_DAY == game_minute / engine::time::MINUTES_PER_DAY;
  t.top = fmt::format("{} {}", parts[0], parts[1]);
  t.bottom = t.today ? std::string("TODAY") : engine::text::ascii_upper(parts[2]);
  return t;
}

BookingTexts booking_texts(const GameState& game, const Flight& flight) {
  BookingTexts t;
  t.final = flight.bookings_final;
  if (flight.ferry) {
    t.top = "FERRY";
    t.bottom = "positioning";
    return t;
  }
  std::array<uint32_t, 3> pax{flight.booked[0], flight.booked[1], flight.booked[2]};
  uint32_t cargo = flight.cargo_kg;
  if (!flight.bookings_final) {
    const GameState::Bookings b = game.estimate_bookings(flight.id);
    pax = {b.pax[0], b.pax[1], b.pax[2]};
    cargo = b.cargo_kg;
  }
  t.top = fmt::format("{} / {} / {}", pax[0], pax[1], pax[2]);
  t.bottom = fmt::format("{} kg cargo{}", cargo, flight.bookings_final ? "" : " est.");
  return t;
}

std::string chip_label(const Flight& flight) {
  if (flight.status == FlightStatus::Delayed && flight.delay_min != 0) return fmt::format("Delayed {}m", flight.delay_min);
  return std::string(status_look(flight.status).label);
}

float chip_width(float caption_width, bool live) { return caption_width + (live ? 40.0f : 30.0f); }

ChipPlace chip_place(const tk::Painter& painter, const Flight& flight, const BoardColumns& cols, float line_width,
                     float column) {
  const StatusLook look = status_look(flight.status);
  ChipPlace c;
  c.left = bookings_offset(cols) + CHIP_OFFSET;
  c.caption = chip_label(flight);
  c.width = chip_width(hud::caps_width(painter, c.caption, CHIP_TEXT, theme::semibold()), look.live);
  // A delay of four digits or more would run past the line: the chip then
  // says only "Delayed" (the Est column shows by how much).
  if (c.left + c.width > std::max(line_width, board_min_width(cols)) && c.caption != look.label) {
    c.caption = std::string(look.label);
    c.width = chip_width(hud::caps_width(painter, c.caption, CHIP_TEXT, theme::semibold()), look.live);
  }
  c.width = std::max(c.width, column);
  return c;
}

float status_column_width(const tk::Painter& painter, std::span<const Flight* const> flights,
                          const BoardColumns& cols, float line_width) {
  float w = 0.0f;
  for (std::size_t i = 0; i < engine::state::FLIGHT_STATUS_NAMES.size(); ++i) {
    const StatusLook look = status_look(FlightStatus(i));
    w = std::max(w, chip_width(hud::caps_width(painter, look.label, CHIP_TEXT, theme::semibold()), look.live));
  }
  for (const Flight* f : flights)
    if (f->status == FlightStatus::Delayed && f->delay_min != 0)
      w = std::max(w, chip_place(painter, *f, cols, line_width).width);
  return w;
}

std::string week_min_to_text(uint32_t week_minute) {
  return fmt::format("{} {}", engine::time::weekday_name(week_minute / engine::time::MINUTES_PER_DAY),
                     engine::time::time_string(week_minute));
}

// ---- drawing: the board ----

void header_row(tk::Ui& ui, const BoardColumns& cols) {
  const Rect r = ui.allocate_exact_size({ui.available_width(), 22.0f}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  const tk::Painter& p = ui.painter;
  const Color32 ink = tk::scale(BOARD_AMBER, 0.75f);
  for (const Caption& c : header_captions(cols))
    hud::paint_caps(p, r.min.x + c.offset, r.center().y, tk::Align2::left_center(), c.text, theme::TYPE_CAPTION_SMALL,
                    theme::semibold(), ink);
  p.line_segment({r.min.x, r.max.y - 0.5f}, {r.max.x, r.max.y - 0.5f}, {1.0f, tk::scale(BOARD_AMBER, 0.4f)});
}

namespace {

// What every part of one line draws with: where the line is and which
// columns it has.
struct Line {
  const tk::Painter& p;
  float left = 0.0f;    // the columns' zero: the row's content less its margin
  float centre = 0.0f;  // the line's middle
  ColumnOffsets at;
};

// Two stacked texts, a bold figure over a small caption, the way the day,
// aircraft and bookings columns read.
void two_lines(const Line& l, float x, std::string_view top, Color32 top_ink, std::string_view bottom,
               float bottom_size) {
  l.p.text({l.left + x, l.centre - 7.0f}, tk::Align2::left_center(), top, {theme::TYPE_BODY_SMALL, theme::bold()},
           top_ink);
  if (!bottom.empty())
    l.p.text({l.left + x, l.centre + 8.0f}, tk::Align2::left_center(), bottom, {bottom_size, theme::semibold()},
             theme::TEXT_MUTED);
}

void day_cell(const Line& l, const Flight& flight, uint64_t game_minute) {
  const DayTexts day = day_texts(flight.sched_dep, game_minute);
  two_lines(l, l.at.day, day.top, day.today ? BOARD_AMBER : theme::TEXT_PRIMARY, day.bottom, 11.0f);
}

void flight_and_route(const Line& l, const Flight& flight) {
  // The number has the 90 points up to the route, less a gap.
  const float cell = ops_common::flap_cell_to_fit(engine::text::char_count(flight.number), 11.0f, 84.0f);
  ops_common::flap_text(l.p, l.left + l.at.flight, l.centre, flight.number, cell, 22.0f, 15.0f * cell / 11.0f,
                        BOARD_AMBER, 1.0f);
  const bool cancelled = flight.status == FlightStatus::Cancelled;
  ops_common::flap_text(l.p, l.left + l.at.route, l.centre, engine::route_code(flight.origin, flight.dest), 11.0f,
                        22.0f, 15.0f, cancelled ? theme::TEXT_MUTED : tk::WHITE, 1.0f);
}

void aircraft_cell(const Line& l, const GameState& game, const Flight& flight) {
  const Aircraft* a = game.aircraft_by_id(flight.aircraft_id);
  two_lines(l, l.at.aircraft, a ? std::string_view(a->registration) : "?", theme::TEXT_PRIMARY,
            a ? data::aircraft::aircraft_type(a->type_id).name : std::string_view(), 11.5f);
}

// Sched, Est (flapping while the status is fresh), ETA and Block, as shown.
void time_cells(const Line& l, const Flight& flight, const BoardColumns& cols, float progress) {
  const bool delayed = flight.delay_min != 0;
  const uint64_t est = flight.sched_dep + flight.delay_min;
  const auto flap = [&](float x, uint64_t minute, Color32 ink, float shown) {
    ops_common::flap_text(l.p, l.left + x, l.centre, engine::time::time_string(minute), 12.0f, 22.0f, 15.0f, ink,
                          shown);
  };
  if (cols.sched) flap(l.at.sched, flight.sched_dep, delayed ? theme::TEXT_MUTED : BOARD_AMBER, 1.0f);
  flap(l.at.est, est, delayed ? theme::ACCENT_ORANGE : BOARD_AMBER, progress);
  if (cols.eta) flap(l.at.eta, est + flight.block_min, tk::scale(BOARD_AMBER, 0.8f), 1.0f);
  if (cols.block)
    l.p.text({l.left + l.at.block, l.centre}, tk::Align2::left_center(), engine::fmt_duration(flight.block_min),
             {theme::TYPE_LABEL, theme::semibold()}, theme::TEXT_MUTED);
}

void bookings_cell(const Line& l, const GameState& game, const Flight& flight) {
  const BookingTexts books = booking_texts(game, flight);
  two_lines(l, l.at.bookings, books.top, books.final ? theme::TEXT_PRIMARY : theme::TEXT_MUTED, books.bottom, 11.0f);
}

// The status chip (reported to the probe), asking for frames while it pulses;
// returns where it stands.
Rect status_chip(tk::Ui& ui, const Line& l, const Flight& flight, const BoardColumns& cols, const Rect& content,
                 const tk::Response& row, double time, float chip_column) {
  const StatusLook look = status_look(flight.status);
  const ChipPlace chip = chip_place(l.p, flight, cols, content.width() + 24.0f, chip_column);
  const Rect chip_rect = Rect::from_min_size({l.left + chip.left, l.centre - 12.0f}, {chip.width, 24.0f});
  hud::paint_chip(l.p, chip_rect, chip.caption, look.colour, look.live, time);
  if (tk::probe::enabled(*ui.ctx)) {
    tk::Response r = row;
    r.rect = chip_rect;
    r.id = row.id.with("chip");
    tk::probe::widget(ui, tk::probe::Kind::Chip, chip.caption, r);
  }
  if (look.live) tk::request_repaint_after(*ui.ctx, 0.033);
  return chip_rect;
}

// The flight's note right of the chip, where it has room; two rows at most so
// it stays inside its line.
void note_cell(const Line& l, const Flight& flight, const Rect& chip_rect, const Rect& content) {
  if (flight.note.empty()) return;
  const float x = chip_rect.max.x + 10.0f;
  const float w = content.max.x - x - 6.0f;
  if (w <= 50.0f) return;
  const Color32 ink = flight.status == FlightStatus::Cancelled ? theme::mix(theme::NEGATIVE_RED, tk::WHITE, 0.2f)
                                                               : theme::mix(theme::ACCENT_ORANGE, tk::WHITE, 0.1f);
  tk::LayoutJob job = tk::LayoutJob::simple(flight.note, {theme::TYPE_SMALL, theme::semibold()}, ink, w);
  job.wrap.max_rows = 2;
  const auto g = l.p.layout_job(std::move(job));
  l.p.galley({x, l.centre - g->size().y / 2.0f}, g);
}

}  // namespace

void board_line(tk::Ui& ui, const GameState& game, const Flight& flight, float progress, const BoardColumns& cols,
                double time, float chip_column) {
  const auto row = hud::board_row(ui, std::pair<std::string_view, uint32_t>("dep", flight.id), false, [&](tk::Ui& in) {
    return in.allocate_exact_size({in.available_width(), 34.0f}, tk::Sense::hover()).first;
  });
  const Rect content = row.inner;
  // A reader of the frame finds the line by its flight number, not its day.
  if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, row.response.id)) w->label = flight.number;
  if (!ui.is_rect_visible(content.expand(6.0f))) return;
  const Line l{ui.painter, content.min.x - 12.0f, content.center().y, column_offsets(cols)};

  day_cell(l, flight, game.minute);
  flight_and_route(l, flight);
  aircraft_cell(l, game, flight);
  time_cells(l, flight, cols, progress);
  bookings_cell(l, game, flight);
  const Rect chip_rect = status_chip(ui, l, flight, cols, content, row.response, time, chip_column);
  // A status change lights the line up and fades.
  if (progress < 1.0f) {
    l.p.add(hud::glow(content, status_look(flight.status).colour, std::clamp((1.0f - progress) * 0.25f, 0.0f, 1.0f),
                      14.0f));
    tk::request_repaint(*ui.ctx);
  }
  note_cell(l, flight, chip_rect, content);
}

namespace {

constexpr std::array<std::pair<StatusFilter, std::string_view>, 4> STATUS_PILLS = {
    {{StatusFilter::All, "All"}, {StatusFilter::Live, "Live"}, {StatusFilter::Scheduled, "Scheduled"},
     {StatusFilter::Delayed, "Delayed"}}};
constexpr std::string_view ALL_AIRCRAFT = "All aircraft";

// The pills of the filter row that fold_pills keeps, in the row's order.
enum class PillKind : uint8_t { Status, AllAircraft, Aircraft, More };
struct PlacedPill {
  PillKind kind = PillKind::Status;
  std::size_t index = 0;  // the status pill's or the aircraft's
};

std::optional<std::size_t> fleet_index(const GameState& game, std::optional<uint32_t> id) {
  if (!id) return std::nullopt;
  for (std::size_t i = 0; i < game.aircraft.size(); ++i)
    if (game.aircraft[i].id == *id) return i;
  return std::nullopt;
}

void filter_row(tk::Ui& ui, StatusFilter& status_filter, std::optional<uint32_t>& aircraft_filter, const GameState& game) {
  const float avail = ui.available_width();
  const float row_left = ui.available_rect_before_wrap().min.x;
  std::vector<FlowItem> lead;
  for (std::size_t i = 0; i < STATUS_PILLS.size(); ++i)
    lead.push_back({ops_common::pill_measure(ui, STATUS_PILLS[i].second, {}), PILL_GAP});
  lead.push_back({ops_common::pill_measure(ui, ALL_AIRCRAFT, {}), PILL_GAP + PILL_GROUP_GAP});
  std::vector<float> widths;
  widths.reserve(game.aircraft.size());
  for (const Aircraft& a : game.aircraft) widths.push_back(ops_common::pill_measure(ui, a.registration, {}));
  const auto more_width = [&](std::size_t n) { return ops_common::pill_measure(ui, more_label(n), {}); };
  const PillFold fold = fold_pills(lead, widths, PILL_GAP, more_width, avail, FILTER_LINES,
                                   fleet_index(game, aircraft_filter));

  std::vector<PlacedPill> placed;
  std::vector<FlowItem> items = lead;
  for (std::size_t i = 0; i < STATUS_PILLS.size(); ++i) placed.push_back({PillKind::Status, i});
  placed.push_back({PillKind::AllAircraft, 0});
  for (const std::size_t i : fold.shown) {
    placed.push_back({PillKind::Aircraft, i});
    items.push_back({widths[i], PILL_GAP});
  }
  if (fold.hidden > 0) {
    placed.push_back({PillKind::More, 0});
    items.push_back({more_width(fold.hidden), PILL_GAP});
  }

  // Lines laid out one by one: the row keeps the lines fold_pills counted.
  const tk::Id more_id = ui.id.with("ops_more_aircraft");
  std::optional<Rect> more_rect;
  flow_rows(ui, items, avail, PILL_GAP, [&](tk::Ui& row, std::size_t i) {
    const PlacedPill& pp = placed[i];
    switch (pp.kind) {
      case PillKind::Status: {
        const auto& [value, text] = STATUS_PILLS[pp.index];
        if (ops_common::pill(row, text, {}, status_filter == value, BOARD_AMBER).clicked) status_filter = value;
        break;
      }
      case PillKind::AllAircraft:
        if (ops_common::pill(row, ALL_AIRCRAFT, {}, !aircraft_filter, theme::ACCENT_BLUE).clicked)
          aircraft_filter.reset();
        break;
      case PillKind::Aircraft: {
        const Aircraft& a = game.aircraft[pp.index];
        if (ops_common::pill(row, a.registration, {}, aircraft_filter == a.id, theme::ACCENT_BLUE).clicked)
          aircraft_filter = a.id;
        break;
      }
      case PillKind::More: {
        const tk::Response r = ops_common::pill(row, more_label(fold.hidden), {},
                                                tk::is_popup_open(*row.ctx, more_id), theme::ACCENT_BLUE);
        if (r.clicked) tk::toggle_popup(*row.ctx, more_id);
        more_rect = r.rect;
        break;
      }
    }
  });
  if (!more_rect) return;

  // The folded pills, in fleet order, in a list below "+N more".
  std::vector<bool> in_row(game.aircraft.size(), false);
  for (const std::size_t i : fold.shown) in_row[i] = true;
  // Right edge under the pill's, so the list stays over the panel.
  const float list_w = std::min(avail, MORE_LIST_WIDTH);
  const Rect anchor = Rect::from_xyxy(std::max(row_left, more_rect->max.x - list_w), more_rect->min.y,
                                      more_rect->max.x, more_rect->max.y);
  tk::popup_below(*ui.ctx, more_id, anchor, {.min_width = list_w}, [&](tk::Ui& pop) {
    tk::scroll_area(pop, more_id.with("list"),
                    {.vertical = true, .auto_shrink_width = false, .max_height = MORE_LIST_HEIGHT},
                    [&](tk::Ui& list) {
                      list.with_layout(tk::Layout::left_to_right(tk::Align::Min).with_main_wrap(true),
                                       [&](tk::Ui& wrap) {
                                         wrap.spacing.item_spacing = {PILL_GAP, PILL_GAP};
                                         for (std::size_t i = 0; i < game.aircraft.size(); ++i) {
                                           if (in_row[i]) continue;
                                           const Aircraft& a = game.aircraft[i];
                                           if (ops_common::pill(wrap, a.registration, {}, aircraft_filter == a.id, theme::ACCENT_BLUE)
                                                   .clicked) {
                                             aircraft_filter = a.id;
                                             tk::close_popup(*wrap.ctx);
                                           }
                                         }
                                       });
                    });
  });
}

void empty_text(tk::Ui& ui, std::string_view text) {
  ui.add_space(40.0f);
  ui.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& col) {
    col.label(hud::caps(text, theme::TYPE_BODY_SMALL).with_color(theme::TEXT_MUTED));
  });
}

// Room for the list below the filters: the panel's space left, kept usable
// when the screen scrolls as a whole.
float list_height(const tk::Ui& ui) { return std::max(ui.available_size().y - 4.0f, 160.0f); }

}  // namespace

void departures(tk::Ui& ui, StatusFilter& status_filter, std::optional<uint32_t>& aircraft_filter, const SeenMap& seen,
                const GameState& game, double time) {
  // A filter left over from a sold aircraft or another game would empty the
  // board under its "no flights" text.
  aircraft_filter = valid_aircraft_filter(game, aircraft_filter);
  filter_row(ui, status_filter, aircraft_filter, game);
  ui.add_space(6.0f);
  const std::vector<const Flight*> flights = board_flights(game, status_filter, aircraft_filter);
  const float avail = ui.available_width();
  const BoardColumns cols = board_columns(avail);
  // The columns are at fixed offsets: a board too narrow even for the fewest
  // columns keeps its width and the panel scrolls sideways, rather than
  // cutting the chips off.
  const float w = std::max(avail, board_min_width(cols));
  const float chip_column = status_column_width(ui.painter, flights, cols, w);
  ui.allocate_ui_with_layout(ImVec2(w, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& table) {
    table.set_min_width(w);
    header_row(table, cols);
    const tk::ScrollOptions opts{.vertical = true, .auto_shrink_width = false, .auto_shrink_height = true,
                                 .max_height = list_height(table)};
    tk::scroll_area(table, tk::Id::make("ops_board"), opts, [&](tk::Ui& list) {
      list.set_min_width(list.available_width());
      if (flights.empty()) {
        empty_text(list, "No flights on the board. Build a rotation in the planner.");
        return;
      }
      for (const Flight* f : flights) {
        // Lines are all one height: one out of view is only space, so a long
        // board never estimates the bookings of lines nobody sees.
        const Rect next =
            Rect::from_min_size(list.available_rect_before_wrap().min, {list.available_width(), LINE_HEIGHT});
        if (!list.is_rect_visible(next)) {
          list.allocate_rect_space(next);
          continue;
        }
        board_line(list, game, *f, flap_progress(seen, f->id, time), cols, time, chip_column);
      }
    });
  });
}

// ---- the screen ----

bool tab_icons_fit(const tk::Painter& painter, float segment_width) {
  for (const hud::SegItem<Tab>& t : TABS)
    if (hud::segment_natural_width(painter, {t.icon, t.label}, TAB_HEIGHT) > segment_width) return false;
  return true;
}

void show(tk::Ui& ui, GameState& game, UiState& state) {
  OpsUi& ops = state.ops;
  take_launch_tab(ops, state.tab_request);
  const bool narrow = ui.available_width() < NARROW_BELOW;

  hud::screen_header(ui, Icon::Operations, "Flight Operations", "Departures · timetable · history", [&](tk::Ui& slot) {
    const float seg_w = narrow ? 112.0f : 128.0f;
    // Where a caption and its icon do not fit, the caption alone is shown:
    // the kit would otherwise run the caption under the icon.
    const std::span<const hud::SegItem<Tab>> items =
        tab_icons_fit(slot.painter, seg_w) ? std::span<const hud::SegItem<Tab>>(TABS) : std::span(TABS_PLAIN);
    hud::segmented_ex(slot, "ops_tabs", ops.tab, items, seg_w, TAB_HEIGHT, theme::ACCENT_ORANGE);
  });
  ui.add_space(8.0f);

  const double now = tk::input_time(*ui.ctx);
  hud::HudPanel panel;
  switch (ops.tab) {
    case Tab::Planner:
      planner::show(ui, game, state);  // draws its own panels
      break;
    case Tab::Timeline:
      panel.title = "Weekly timeline";
      panel.accent = theme::ACCENT_BLUE;
      panel.icon = Icon::Clock;
      panel.show(ui, [&](tk::Ui& body) { timeline(body, game); });
      break;
    case Tab::Log:
      panel.title = "Flight log";
      panel.icon = Icon::Stats;
      panel.accent = theme::POSITIVE_GREEN;
      panel = panel.with_badge(engine::fmt_count(game.flight_log.size(), "flight", "flights"), theme::POSITIVE_GREEN);
      panel.show(ui, [&](tk::Ui& body) { log(body, game, ops.log_selection); });
      break;
    case Tab::Departures:
      refresh_seen(ops, game, now);
      panel.title = "Departures board";
      panel.icon = Icon::Fleet;
      panel.accent = BOARD_AMBER;
      panel = panel.with_badge(engine::fmt_count(game.flights.size(), "flight", "flights"), BOARD_AMBER);
      panel.show(ui, [&](tk::Ui& body) {
        departures(body, ops.status_filter, ops.aircraft_filter, ops.seen, game, now);
      });
      break;
  }
}

}  // namespace ui::ops
