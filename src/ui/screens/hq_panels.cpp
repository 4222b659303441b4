// The headquarters' list panels: the running world events, the newest
// notifications and the flight activity board, each in a scroll area of
// bounded height.
#include <fmt/format.h>

#include <algorithm>

#include "data/airports.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq.hpp"
#include "ui/screens/hq_detail.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hq {

using engine::state::ActiveEvent;
using engine::state::EventKind;
using engine::state::FlightStatus;
using engine::state::NoteLevel;
using engine::flights::departure;

// ---- pure pieces ----

std::string ago_text(uint64_t now, uint64_t time) {
  // The saturating subtraction takes a time later than `now` as an age of zero; a plain unsigned
  // difference would wrap to a huge one.
  return engine::fmt_ago(engine::num::sub_sat(now, time), engine::AgoStyle::Compact);
}

std::string ago(const GameState& game, uint64_t time) { return ago_text(game.minute, time); }

// The fraction is the share of the event still to run, so its bar drains as time passes. An event
// from minute 100 to 400 seen at minute 250 has 150 minutes remaining of 300, a fraction of 0.5;
// from its end on, both values are 0.
EventTiming event_timing(const ActiveEvent& e, uint64_t now) {
  EventTiming t;
  t.remaining = engine::num::sub_sat(e.end, now);
  // At least one minute, so an event that ends the minute it starts does not divide by zero.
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
  // Reached only by a value outside the enumerators. The switch has no default on purpose of use:
  // a compiler can then warn when a new kind is added and not handled here.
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

// The dot does not follow note_colour: a warning has a gold card but an orange dot, and only
// danger gives both the same red.
Color32 unread_dot_colour(NoteLevel level) { return level == NoteLevel::Danger ? theme::NEGATIVE_RED : theme::ACCENT_ORANGE; }

// Counts the whole list, not just the cards drawn, so the panel's badge can show more than
// NOTES_SHOWN.
std::size_t unread_count(const GameState& game) {
  return std::size_t(std::count_if(game.notifications.begin(), game.notifications.end(),
                                   [](const engine::state::Notification& n) { return !n.read; }));
}

// The floor of 20 keeps the scroll area at a positive height when the panel is so short that the
// subtraction would leave little or nothing.
float capped_scroll_cap(float max_height) { return std::max(max_height - CAPPED_SCROLL_LOSS, 20.0f); }

namespace {

// The one key shared by drawn_event_card, which reads the height, and events_panel, which stores
// it; both must use it for the layout to see what was drawn.
tk::Id event_card_key() { return tk::Id::make("hq_event_card"); }

}  // namespace

// Height of the tallest event card as last stored by events_panel, or 0 when none is stored. The
// panel writes nothing while there are no events, so an empty list does not reset it.
float drawn_event_card(tk::Context& ctx) { return tk::temp_get<float>(ctx, event_card_key()).value_or(0.0f); }

namespace {

// These four states must match the ones ticker_status_look marks as live; otherwise a row's chip
// and the board's "live" count would disagree.
bool is_live(FlightStatus s) {
  return s == FlightStatus::Boarding || s == FlightStatus::Departed || s == FlightStatus::InFlight ||
         s == FlightStatus::Delayed;
}


}  // namespace

// Live flights come first, earliest departure on top, then finished ones, latest departure on top,
// until TICKER_ROWS is reached. The rows are pointers into the game's flights and flight log, so
// they hold only while neither container changes; ticker() builds and uses them within one call.
// Flights that are neither live nor finished are left out.
TickerRows ticker_rows(const GameState& game) {
  TickerRows out;
  std::vector<const Flight*> live;
  std::vector<const Flight*> done;
  for (const Flight& f : game.flights) {
    if (is_live(f.status)) live.push_back(&f);
    else if (engine::flights::is_finished(f.status)) done.push_back(&f);
  }
  // Log entries join without a status check. They are added after the current flights, so the
  // stable sort below puts a current flight ahead of a logged one with the same departure.
  for (const Flight& f : game.flight_log) done.push_back(&f);
  // Stable, so flights departing in the same minute keep the game's order and do not trade places
  // from one frame to the next.
  std::stable_sort(live.begin(), live.end(), [](const Flight* a, const Flight* b) { return departure(*a) < departure(*b); });
  std::stable_sort(done.begin(), done.end(), [](const Flight* a, const Flight* b) { return departure(*a) > departure(*b); });
  // Counted before the vector is moved from and before the cut, so the badge gives every live
  // flight even when the board cannot list them all.
  out.live = live.size();
  out.rows = std::move(live);
  for (const Flight* f : done) {
    if (out.rows.size() >= TICKER_ROWS) break;
    out.rows.push_back(f);
  }
  // The loop above only limits finished flights. The live ones were moved in whole, so they may
  // already exceed the limit and the latest departures among them are dropped here.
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

std::string departure_clock(const Flight& f) { return engine::time::time_string(departure(f)); }

// Departure plus block minutes: a departure at minute 600 with a block of 95 arrives at minute
// 695. The sum saturates instead of wrapping round to an early time.
std::string arrival_clock(const Flight& f) {
  return engine::time::time_string(engine::num::add_sat<uint64_t>(departure(f), f.block_min));
}

std::string pax_text(const Flight& f) {
  // Widening the first count makes the whole sum run in 64 bits, and the braces refuse to compile
  // if the field's type ever stops fitting.
  const uint64_t pax = uint64_t{f.carried[0]} + f.carried[1] + f.carried[2];
  return fmt::format("{} pax", engine::fmt_int(int64_t(pax)));
}

std::string delay_text(const Flight& f) {
  if (f.delay_min > 0) return fmt::format("+{}m", f.delay_min);
  return "on time";
}

// A flight the game gives no progress for draws an empty bar.
float ticker_progress(const GameState& game, const Flight& f) {
  return float(game.flight_progress(f.id).value_or(0.0));
}

// ---- drawing ----

namespace {

constexpr float LIST_ICON = 13.0f;
constexpr float LIST_ROW_GAP = 5.0f;
constexpr float EMPTY_TEXT = theme::TYPE_LABEL;
constexpr float EVENT_TITLE = theme::TYPE_LABEL;
constexpr float EVENT_TIME = theme::TYPE_SMALL;
constexpr float EVENT_TEXT = theme::TYPE_CAPTION;
constexpr float EVENT_BAR = 5.0f;
constexpr float NOTE_TITLE = theme::TYPE_NOTE;
constexpr float NOTE_AGE = theme::TYPE_CAPTION_SMALL;
constexpr float NOTE_TEXT = theme::TYPE_CAPTION;
constexpr float UNREAD_CELL = 8.0f;
// A radius: the dot is 6 wide, which leaves 1 on each side of its 8-wide cell.
constexpr float UNREAD_DOT = 3.0f;
constexpr float CHIP_CELL_W = 96.0f;
constexpr float CHIP_CELL_H = 20.0f;
constexpr float BOARD_ROW_H = 32.0f;   // the route over the flight number
constexpr float ROUTE_TEXT = theme::TYPE_BODY_SMALL;
constexpr float NUMBER_TEXT = theme::TYPE_CAPTION_SMALL;
constexpr float PAX_TEXT = theme::TYPE_SMALL;
constexpr float TICKER_BAR_W = 54.0f;
constexpr float TICKER_BAR_H = 6.0f;
constexpr float EMPTY_BOARD_DROP = 0.3f;  // of the body's height, above the empty board's line

// A row of one list card: icon on the left, then `right` from the right edge,
// then `title` cut to the room left between them.
template <typename Right>
void card_head(tk::Ui& ui, Icon icon, Color32 colour, const std::string& title, float title_size,
               Color32 title_colour, Right&& right) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = LIST_ROW_GAP;
    hud::icon(row, icon, LIST_ICON, colour);
    // The right side is laid out before the title so that its width is already taken when the
    // title is fitted. Items added by `right` therefore run from the right edge inwards.
    row.right_to_left([&](tk::Ui& rest) {
      rest.spacing.item_spacing.x = LIST_ROW_GAP;
      right(rest);
      // Turns the direction back, so a short title starts beside the icon instead of against the
      // figures on the right.
      rest.with_layout(tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& left) {
        hud::fit_text(left, title, {title_size, theme::semibold()}, title_colour);
      });
    });
  });
}

// A card of the events and notifications lists: it only shows, yet lights up
// under the pointer.
template <typename Src>
hud::HudCard list_card(const Src& id_source, Color32 accent, float margin_y) {
  // Callers pass a prefix along with the number, which keeps event 7 and notification 7 from
  // sharing an id.
  return {.margin = {10.0f, margin_y}, .id = tk::Id::from(id_source), .accent = accent, .clickable = false,
          .hover_highlight = true};
}

// Returns the card's height.
float event_card(tk::Ui& ui, const ActiveEvent& e, uint64_t now, bool compact) {
  const Color32 colour = event_colour(e.kind);
  const EventTiming timing = event_timing(e, now);
  return list_card(std::pair<std::string_view, uint32_t>("hq_event", e.id), colour, 6.0f).show(ui, [&](tk::Ui& inner) {
    inner.spacing.item_spacing.y = 3.0f;
    card_head(inner, Icon::Bolt, colour, e.title, EVENT_TITLE, theme::TEXT_PRIMARY, [&](tk::Ui& right) {
      right.label(hud::semibold_text(engine::fmt_time_left(timing.remaining), EVENT_TIME, colour));
    });
    // Compact cards drop the description, so the height returned here, and stored by events_panel,
    // depends on the mode.
    if (!compact) inner.label(hud::regular_text(e.description, EVENT_TEXT, theme::TEXT_MUTED));
    hud::progress_bar(inner, timing.fraction, colour, inner.available_width(), EVENT_BAR);
  }).rect.height();
}

void note_card(tk::Ui& ui, const engine::state::Notification& n, uint64_t now, bool compact) {
  const Color32 colour = note_colour(n.level);
  list_card(std::pair<std::string_view, uint32_t>("hq_note", n.id), colour, 5.0f).show(ui, [&](tk::Ui& inner) {
    inner.spacing.item_spacing.y = 1.0f;
    card_head(inner, note_icon(n.level), colour, n.title, NOTE_TITLE, n.read ? theme::TEXT_MUTED : theme::TEXT_PRIMARY,
              [&](tk::Ui& right) {
                right.label(hud::regular_text(ago_text(now, n.time), NOTE_AGE, theme::TEXT_MUTED));
                // A read note reserves no dot cell, which leaves its title a little more room.
                if (n.read) return;
                // The space is taken even when the card is scrolled out of view; only the painting
                // is skipped, so the layout does not depend on the scroll position.
                const tk::Rect cell = right.allocate_exact_size({UNREAD_CELL, UNREAD_CELL}, tk::Sense::hover()).first;
                if (right.is_rect_visible(cell))
                  right.painter.circle_filled(cell.center(), UNREAD_DOT, unread_dot_colour(n.level));
              });
    if (!compact) inner.label(hud::regular_text(n.text, NOTE_TEXT, theme::TEXT_MUTED));
  });
}

// A top-down, left-aligned block of two lines as wide as the wider of them,
// placed from the right edge of a right-to-left row.
template <typename F>
void right_block(tk::Ui& ui, float width, float gap, F&& lines) {
  ui.with_layout_sized(ImVec2(width, 0.0f), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
    col.spacing.item_spacing.y = gap;
    lines(col);
  });
}

// Only the measured size is used, so the colour passed has no effect on the result.
float text_width(const tk::Painter& p, std::string text, float size) {
  return p.layout_no_wrap(std::move(text), {size, tk::FontFamily::proportional()}, theme::TEXT_MUTED)->size().x;
}

// The right end of a board row, by the flight's status.
void ticker_figure(tk::Ui& ui, const GameState& game, const Flight& f) {
  // Flights under way show progress over the expected arrival, landed ones passengers over delay,
  // and the rest, boarding, delayed and cancelled among them, just the departure time.
  switch (f.status) {
    case FlightStatus::Departed:
    case FlightStatus::InFlight: {
      const std::string eta = fmt::format("ETA {}", arrival_clock(f));
      // The block's width has to be known before its lines are placed, so it is the wider of the
      // bar and the measured text.
      const float w = std::max(TICKER_BAR_W, text_width(ui.painter, eta, NUMBER_TEXT));
      right_block(ui, w, 2.0f, [&](tk::Ui& col) {
        hud::progress_bar(col, ticker_progress(game, f), theme::ACCENT_BLUE, TICKER_BAR_W, TICKER_BAR_H);
        col.label(hud::regular_text(eta, NUMBER_TEXT, theme::TEXT_MUTED));
      });
      return;
    }
    case FlightStatus::Landed: {
      const std::string pax = pax_text(f);
      const std::string delay = delay_text(f);
      const float w = std::max(text_width(ui.painter, pax, PAX_TEXT), text_width(ui.painter, delay, NUMBER_TEXT));
      right_block(ui, w, 0.0f, [&](tk::Ui& col) {
        col.label(hud::regular_text(pax, PAX_TEXT, theme::TEXT_PRIMARY));
        col.label(hud::regular_text(delay, NUMBER_TEXT, f.delay_min > 0 ? theme::GOLD : theme::TEXT_MUTED));
      });
      return;
    }
    default:
      ui.label(hud::semibold_text(departure_clock(f), EVENT_TITLE, theme::TEXT_PRIMARY));
      return;
  }
}

bool ticker_row(tk::Ui& ui, const GameState& game, const Flight& f) {
  const StatusLook look = ticker_status_look(f.status);
  const auto row = hud::board_row(ui, std::pair<std::string_view, uint32_t>("hq_flight", f.id), false, [&](tk::Ui& in) {
    in.with_layout_sized(ImVec2(in.available_width(), BOARD_ROW_H), tk::Layout::left_to_right(tk::Align::Center),
                         [&](tk::Ui& cells) {
                           cells.spacing.item_spacing.x = 8.0f;
                           // A fixed cell keeps the routes in one column however long the status
                           // label is.
                           cells.with_layout_sized(ImVec2(CHIP_CELL_W, CHIP_CELL_H),
                                                   tk::Layout::left_to_right(tk::Align::Center), [&](tk::Ui& c) {
                                                     hud::chip(c, engine::queries::flight_status_label(f.status),
                                                               look.colour, look.live);
                                                   });
                           cells.with_layout(tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
                             col.spacing.item_spacing.y = 0.0f;
                             col.label(hud::bold_text(engine::route_label_hyphen(f.origin, f.dest), ROUTE_TEXT,
                                                      theme::TEXT_PRIMARY));
                             col.label(hud::regular_text(f.number, NUMBER_TEXT, theme::TEXT_MUTED));
                           });
                           cells.right_to_left([&](tk::Ui& right) { ticker_figure(right, game, f); });
                         });
  });
  // A reader of the frame finds the row by its flight number.
  if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, row.response.id)) w->label = f.number;
  return row.response.clicked;
}

}  // namespace

void events_panel(tk::Ui& ui, const GameState& game, float height, bool compact) {
  hud::HudPanel p = hq_panel("Active events", theme::GOLD, Icon::Bolt, height);
  if (!game.events.empty()) p = p.with_badge(fmt::format("{}", game.events.size()), theme::GOLD);
  fixed_panel(ui, p, height, [&](tk::Ui& body) {
    if (game.events.empty()) {
      body.label(hud::regular_text("No active events. Skies are calm.", EMPTY_TEXT, theme::TEXT_MUTED));
      return;
    }
    // Gathered while the cards are drawn, since a card's height is known only after it is shown.
    float tallest = 0.0f;
    capped_scroll(body, "hq_events", height - HQ_PANEL_CHROME, [&](tk::Ui& list) {
      list.spacing.item_spacing.y = 5.0f;
      for (const ActiveEvent& e : game.events) tallest = std::max(tallest, event_card(list, e, game.minute, compact));
    });
    // The layout gives the next frame's panel the room for this card whole.
    if (tallest > 0.0f && tallest != drawn_event_card(*ui.ctx)) {
      // Stored only when it differs from the last height, so an unchanged list stops asking for
      // repaints.
      tk::temp_insert(*ui.ctx, event_card_key(), tallest);
      tk::request_repaint(*ui.ctx);
    }
  });
}

void notifications_panel(tk::Ui& ui, const GameState& game, UiState& state, float height, bool compact) {
  const std::size_t unread = unread_count(game);
  hud::HudPanel p = hq_panel("Notifications", theme::ACCENT_BLUE, Icon::Bell, height);
  if (unread > 0) p = p.with_badge(fmt::format("{} new", unread), theme::ACCENT_ORANGE);
  bool open_all = false;
  fixed_panel(ui, p, height, [&](tk::Ui& body) {
    if (game.notifications.empty()) {
      body.label(hud::regular_text("All quiet. Nothing to report.", EMPTY_TEXT, theme::TEXT_MUTED));
      return;
    }
    capped_scroll(body, "hq_notes", height - HQ_PANEL_CHROME, [&](tk::Ui& list) {
      list.spacing.item_spacing.y = 4.0f;
      // The list may be shorter than NOTES_SHOWN, and the loop indexes it directly.
      const std::size_t n = std::min(NOTES_SHOWN, game.notifications.size());
      for (std::size_t i = 0; i < n; ++i) note_card(list, game.notifications[i], game.minute, compact);
      list.add_space(2.0f);
      const hud::GameButton all{.label = "All notifications", .small = true, .style = hud::STYLE_BLUE, .icon = Icon::Bell};
      // The button sits inside the scroll area, so it moves with the cards and is absent when
      // there are no notifications. The click is noted here and applied to the state once the
      // panel is done.
      if (all.show(list).clicked) open_all = true;
    });
  });
  if (open_all) state.notifications_open = true;
}

void ticker(tk::Ui& ui, const GameState& game, UiState& state, float height) {
  const TickerRows t = ticker_rows(game);
  hud::HudPanel p = hq_panel("Flight activity", theme::ACCENT_BLUE, Icon::Fleet, height);
  if (t.live > 0) p = p.with_badge(fmt::format("{} live", t.live), theme::POSITIVE_GREEN);
  bool clicked = false;
  fixed_panel(ui, p, height, [&](tk::Ui& body) {
    if (t.rows.empty()) {
      body.add_space(EMPTY_BOARD_DROP * (height - HQ_PANEL_CHROME));
      body.with_layout(tk::Layout::top_down(tk::Align::Center), [&](tk::Ui& centred) {
        centred.label(hud::regular_text("No flights yet. Schedule aircraft to see departures here.", theme::TYPE_BODY,
                            theme::TEXT_MUTED));
      });
      return;
    }
    capped_scroll(body, "hq_ticker", height - HQ_PANEL_CHROME, [&](tk::Ui& list) {
      list.spacing.item_spacing.y = 1.0f;
      // A click sets a flag instead of leaving the loop, so the remaining rows are still drawn in
      // that frame.
      for (const Flight* f : t.rows)
        if (ticker_row(list, game, *f)) clicked = true;
    });
  });
  // The row asks for the operations screen and leaves its tabs and filters
  // as the player set them.
  if (clicked) state.nav_request = Screen::Ops;
}

}  // namespace ui::hq
