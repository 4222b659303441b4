// The headquarters' list panels: the running world events, the newest
// notifications and the flight activity board, each in a scroll area of
// bounded height.
#include <fmt/format.h>

#include <algorithm>

#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq.hpp"

namespace ui::hq {

using engine::state::ActiveEvent;
using engine::state::EventKind;
using engine::state::FlightStatus;
using engine::state::NoteLevel;

// ---- pure pieces ----

std::string ago_text(uint64_t now, uint64_t time) {
  const uint64_t elapsed = engine::num::sub_sat(now, time);
  if (elapsed >= 1440) return fmt::format("{}d", elapsed / 1440);
  if (elapsed >= 60) return fmt::format("{}h", elapsed / 60);
  return fmt::format("{}m", elapsed);
}

std::string ago(const GameState& game, uint64_t time) { return ago_text(game.minute, time); }

std::string time_left_text(uint64_t remaining) {
  if (remaining < 1440) return engine::fmt_duration(uint32_t(remaining));
  return fmt::format("{}d {}h", remaining / 1440, (remaining % 1440) / 60);
}

EventTiming event_timing(const ActiveEvent& e, uint64_t now) {
  EventTiming t;
  t.remaining = engine::num::sub_sat(e.end, now);
  const uint64_t duration = std::max<uint64_t>(engine::num::sub_sat(e.end, e.start), 1);
  t.fraction = float(double(t.remaining) / double(duration));
  return t;
}

Color32 event_colour(EventKind kind) {
  switch (kind) {
    case EventKind::FuelPrice: return theme::GOLD;
    case EventKind::AirportDisruption:
    case EventKind::CompetitorEntry: return theme::NEGATIVE_RED;
    case EventKind::DemandSurge:
    case EventKind::CompetitorExit:
    case EventKind::TourismBoom: return theme::POSITIVE_GREEN;
  }
  return theme::POSITIVE_GREEN;
}

Color32 note_colour(NoteLevel level) {
  switch (level) {
    case NoteLevel::Info: return theme::ACCENT_BLUE;
    case NoteLevel::Success: return theme::POSITIVE_GREEN;
    case NoteLevel::Warning: return theme::GOLD;
    case NoteLevel::Danger: return theme::NEGATIVE_RED;
  }
  return theme::ACCENT_BLUE;
}

Icon note_icon(NoteLevel level) {
  switch (level) {
    case NoteLevel::Info: return Icon::Info;
    case NoteLevel::Success: return Icon::ArrowDown;
    case NoteLevel::Warning: return Icon::Warning;
    case NoteLevel::Danger: return Icon::Cross;
  }
  return Icon::Info;
}

Color32 unread_dot_colour(NoteLevel level) { return level == NoteLevel::Danger ? theme::NEGATIVE_RED : theme::ACCENT_ORANGE; }

std::size_t unread_count(const GameState& game) {
  return std::size_t(std::count_if(game.notifications.begin(), game.notifications.end(),
                                   [](const engine::state::Notification& n) { return !n.read; }));
}

float capped_scroll_cap(float max_height) { return std::max(max_height - 2.0f, 20.0f); }

namespace {

bool is_live(FlightStatus s) {
  return s == FlightStatus::Boarding || s == FlightStatus::Departed || s == FlightStatus::InFlight ||
         s == FlightStatus::Delayed;
}

bool is_finished(FlightStatus s) { return s == FlightStatus::Landed || s == FlightStatus::Cancelled; }

// The effective departure, held at the top of the range for absurd saves.
uint64_t departs(const Flight& f) { return engine::num::add_sat<uint64_t>(f.sched_dep, f.delay_min); }

}  // namespace

TickerRows ticker_rows(const GameState& game) {
  TickerRows out;
  std::vector<const Flight*> live;
  std::vector<const Flight*> done;
  for (const Flight& f : game.flights) {
    if (is_live(f.status)) live.push_back(&f);
    else if (is_finished(f.status)) done.push_back(&f);
  }
  for (const Flight& f : game.flight_log) done.push_back(&f);
  std::stable_sort(live.begin(), live.end(), [](const Flight* a, const Flight* b) { return departs(*a) < departs(*b); });
  std::stable_sort(done.begin(), done.end(), [](const Flight* a, const Flight* b) { return departs(*a) > departs(*b); });
  out.live = live.size();
  out.rows = std::move(live);
  for (const Flight* f : done) {
    if (out.rows.size() >= TICKER_ROWS) break;
    out.rows.push_back(f);
  }
  if (out.rows.size() > TICKER_ROWS) out.rows.resize(TICKER_ROWS);
  return out;
}

StatusLook ticker_status_look(FlightStatus status) {
  switch (status) {
    case FlightStatus::Scheduled: return {theme::TEXT_MUTED, false};
    case FlightStatus::Boarding: return {theme::ACCENT_ORANGE, true};
    case FlightStatus::Departed: return {theme::ACCENT_BLUE, true};
    case FlightStatus::InFlight: return {theme::ACCENT_BLUE, true};
    case FlightStatus::Landed: return {theme::POSITIVE_GREEN, false};
    case FlightStatus::Delayed: return {theme::GOLD, true};
    case FlightStatus::Cancelled: return {theme::NEGATIVE_RED, false};
  }
  return {theme::TEXT_MUTED, false};
}

std::string departure_clock(const Flight& f) { return engine::time::time_string(departs(f)); }

std::string arrival_clock(const Flight& f) {
  return engine::time::time_string(engine::num::add_sat<uint64_t>(departs(f), f.block_min));
}

std::string pax_text(const Flight& f) {
  const uint64_t pax = uint64_t{f.carried[0]} + f.carried[1] + f.carried[2];
  return fmt::format("{} pax", engine::fmt_int(int64_t(pax)));
}

std::string delay_text(const Flight& f) {
  if (f.delay_min > 0) return fmt::format("+{}m", f.delay_min);
  return "on time";
}

float ticker_progress(const GameState& game, const Flight& f) {
  return float(game.flight_progress(f.id).value_or(0.0));
}

}  // namespace ui::hq
