// The headquarters screen's layout: the wide and the narrow hero band, the
// order and sizes of everything below it, and `show`.
#include "ui/screens/hq.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "ui/kit/crest.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_gauges.hpp"
#include "ui/kit/kit_header.hpp"
#include "ui/kit/kit_segmented.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq_charts.hpp"
#include "ui/screens/hq_detail.hpp"
#include "ui/screens/hq_globe.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/memory.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hq {

// ---- pure pieces ----

uint32_t range_days(uint8_t range) { return RANGE_DAYS[std::min<std::size_t>(range, RANGE_DAYS.size() - 1)]; }

bool is_wide(float available_width) { return available_width >= WIDE_MIN_WIDTH; }

namespace {

// std::clamp with a NaN held at the low end.
float clamp_f(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

}  // namespace

// Divides the height into the band, two rows of tiles, the strip and the panels; the 32 is the
// four gaps between these five blocks. A height of 800 gives 160, twice 84, 58 and 382 for the
// panels.
WideMetrics wide_metrics(float available_height, float window_bottom, float cursor_top) {
  WideMetrics m;
  const float room = window_bottom - cursor_top - 56.0f;
  // The available height can reach beyond the window's lower edge, so the room really left above
  // that edge caps it. A room that is not a number is ignored.
  m.height = std::isnan(room) ? available_height : std::min(available_height, room);
  // The band follows the height only between 540 and 890 points, and is held at 108 below and 178
  // above that range.
  m.hero = clamp_f(0.2f * m.height, 108.0f, 178.0f);
  m.tile = clamp_f(0.105f * m.height, 80.0f, 96.0f);
  m.strip = m.height < 640.0f ? 46.0f : 58.0f;
  // The floor wins over the total: at 500 points the other blocks and gaps take 346, leaving 154,
  // yet the panels get 170 and the layout runs 16 points past the height.
  m.panels = std::max(m.height - m.hero - 2.0f * m.tile - m.strip - 32.0f, 170.0f);
  return m;
}

// Splits the side column into events above and notes below, with 8 points between them. At a
// height of 382, no running events give 78 and 296; running events without a least height give
// 152.8 and 221.2. Below 260 the compact form starts from 88 instead.
SideColumn side_column_heights(float height, bool events_running, float least_events) {
  SideColumn s;
  s.compact = height < 260.0f;
  if (!events_running) s.events = 78.0f;
  else s.events = std::max(s.compact ? 88.0f : std::max(0.4f * height, 110.0f), least_events);
  s.notes = height - s.events - 8.0f;
  return s;
}

// A card height of zero or less yields 0, which drops out of the std::max in side_column_heights
// and leaves the usual share standing.
float events_height_for_card(float card) { return card > 0.0f ? HQ_PANEL_CHROME + card + CAPPED_SCROLL_LOSS : 0.0f; }

// Takes the gaps between the tiles off first: five tiles in 1032 points lose four gaps of 8 and
// get 200 each. A count of zero is treated as one, which avoids dividing by zero.
float tile_width(float available_width, std::size_t per_row) {
  const float n = float(std::max<std::size_t>(per_row, 1));
  return (available_width - 8.0f * (n - 1.0f)) / n;
}

LevelProgress level_progress(uint64_t xp) {
  LevelProgress lp;
  lp.level = engine::progression::level_for_xp(xp);
  // The level is capped at 19 before adding one, so the threshold asked for never goes beyond
  // level 20; at level 5 it is the one for level 6.
  lp.next = engine::progression::level_threshold(std::min<uint32_t>(lp.level, 19) + 1);
  lp.progress = engine::progression::level_progress(xp);
  return lp;
}

std::string xp_text(uint64_t xp, const LevelProgress& lp, std::string_view at_top) {
  // At the top level there is no next threshold to show, so the caller's own wording replaces the
  // figures; the wide and narrow bands each pass theirs.
  if (lp.level >= engine::progression::MAX_LEVEL) return std::string(at_top);
  // The unsigned totals go through a saturating conversion, so one too large for a signed 64-bit
  // integer is held at the limit instead of turning negative.
  return fmt::format("{} / {} XP", engine::fmt_int(engine::num::saturate<int64_t>(double(xp))),
                     engine::fmt_int(engine::num::saturate<int64_t>(double(lp.next))));
}

// Each bound belongs to the better colour: 70.0 is green and 69.9 gold. A value that is not a
// number fails all three comparisons and comes out red.
Color32 reputation_colour(double reputation) {
  if (reputation >= 70.0) return theme::POSITIVE_GREEN;
  if (reputation >= 40.0) return theme::GOLD;
  if (reputation >= 20.0) return theme::ACCENT_ORANGE;
  return theme::NEGATIVE_RED;
}

std::string reputation_text(double reputation) { return fmt::format("{}", engine::num::round_i64(reputation)); }

std::string reputation_tooltip(double reputation) {
  return fmt::format("Reputation {:.1f} / 100", engine::num::finite_or(reputation, 0.0));
}

// Collects the daily points from the oldest day to today. Idle days are dropped only before the
// first point and for today itself, so revenues of 0, 0, 5, 0, 3 and an idle today, with no
// expenses, leave 5, 0, 3.
Series build_series(const GameState& game, uint32_t days_back) {
  Series s;
  const uint64_t today = game.minute / 1440;
  const double live_price = game.share_price();
  // Starting from the live price gives the first points a value even when no stored report matches
  // their day.
  double running = live_price;
  // The test reads k before lowering it, so the unsigned counter ends after 0 without wrapping
  // into the loop. With days_back at 7 it visits 7 down to 0, which is up to eight points
  // including today.
  for (uint32_t k = days_back + 1; k-- > 0;) {
    const GameState::PeriodReport r = game.period_report(GameState::PeriodKind::Daily, k);
    // The label is the only sign of a missing report tested here, so this text must stay the same
    // as the one period_report returns.
    if (r.label == "No data") continue;
    const int64_t revenue = r.revenue();
    const int64_t opex = r.operating_expenses();
    // Idle days lead nothing in, and an idle today would drag the lines to 0.
    if (revenue == 0 && opex == 0 && (k == 0 || s.days.empty())) continue;
    const uint32_t day = uint32_t(today - k);
    if (k == 0) {
      running = live_price;
    } else {
      const auto stored = std::find_if(game.reports.begin(), game.reports.end(),
                                       [&](const engine::state::DayReport& d) { return d.day == day; });
      // A day without a stored report keeps the price of the point before it, so the price line
      // runs flat there instead of falling to zero.
      if (stored != game.reports.end()) running = stored->share_price;
    }
    // All five lists grow together, so one index means one day in each of them. Skipped days leave
    // gaps in the day numbers, so an index must not be taken for a day offset.
    s.days.push_back(day);
    s.revenue.push_back(double(revenue));
    s.opex.push_back(double(opex));
    s.profit.push_back(double(r.operating_profit()));
    s.price.push_back(running);
  }
  return s;
}

// ---- drawing ----

namespace {

// wide_metrics counts four of these gaps in its fixed 32 points, so a change here has to be made
// there too.
constexpr float ITEM_SPACING = 8.0f;
constexpr std::string_view TITLE = "Headquarters";
constexpr std::string_view SUBTITLE = "Airline overview · key figures · today's operations";
// The wide band.
const ImVec2 HERO_INSET{18.0f, 10.0f};
constexpr float HERO_GAP = 16.0f;
constexpr float CREST_MAX = 104.0f;
constexpr float IDENTITY_MAX_W = 300.0f;
constexpr float IDENTITY_SHARE = 0.4f;    // of the band's inner width
constexpr float IDENTITY_H = 84.0f;       // the identity column's content, centred in the band
constexpr float IDENTITY_GAP = 5.0f;      // between its four lines
constexpr float IDENTITY_MARGIN = 4.0f;   // the least room its last line leaves to the band's edge
constexpr float NAME_WIDE = 30.0f;
constexpr float LEVEL_RING_MAX = 84.0f;
constexpr float LEVEL_COL_W = 150.0f;
constexpr float LEVEL_COL_H = 58.0f;
constexpr float LEVEL_CAPTION = theme::TYPE_BODY;
const ImVec2 LEVEL_BAR{140.0f, 9.0f};
constexpr float GAUGE_MAX = 86.0f;
// The narrow band.
constexpr float HERO_NARROW_H = 124.0f;
const ImVec2 HERO_NARROW_INSET{14.0f, 10.0f};
constexpr float HERO_NARROW_GAP = 12.0f;
constexpr float CREST_NARROW = 88.0f;
constexpr float NARROW_TEXT_ROOM = 230.0f;  // crest and level ring beside the text column
constexpr float NAME_NARROW = 24.0f;
constexpr float LEVEL_RING_NARROW = 72.0f;
// Both.
constexpr float HERO_CAPTION = theme::TYPE_CAPTION_SMALL;
constexpr float DATE_TEXT = theme::TYPE_NOTE;
constexpr float XP_TEXT = theme::TYPE_SMALL;
constexpr float CHIP_GAP = 6.0f;
constexpr float CHIP_CAPTION = theme::TYPE_CAPTION;  // a chip's caption size
constexpr float CHIP_PAD = 18.0f;      // a chip's width beyond its caption
// Below the band.
constexpr std::size_t WIDE_PER_ROW = 5;
constexpr std::size_t NARROW_PER_ROW = 2;
constexpr float NARROW_TILE_H = 84.0f;
constexpr float NARROW_STRIP_H = 58.0f;
constexpr float NARROW_PANEL_H = 280.0f;
constexpr float PANEL_ROW_GAP = 8.0f;
constexpr float TICKER_SHARE = 0.31f;
constexpr float CHARTS_SHARE = 0.38f;
// The financial overview: two charts share what the header row and the
// caption between them leave.
constexpr float CHARTS_CHROME = 66.0f;
constexpr float CHART_MIN_H = 40.0f;
constexpr float CHARTS_GAP = 4.0f;
constexpr float CHART_CAPTION = theme::TYPE_CAPTION_SMALL;
// Under the narrow layout's Money tab the panel is tall enough for each
// chart to show its four axis labels and bars a player can compare.
constexpr float NARROW_CHART_H = 120.0f;
// This is the chart height calculation in charts_panel turned round: taking off both chromes and
// halving the rest gives each chart exactly NARROW_CHART_H.
constexpr float NARROW_MONEY_H = HQ_PANEL_CHROME + CHARTS_CHROME + 2.0f * NARROW_CHART_H;
constexpr std::array<std::pair<uint8_t, std::string_view>, 3> RANGE_ITEMS = {
    {{RANGE_7D, "7D"}, {RANGE_14D, "14D"}, {RANGE_30D, "30D"}}};

// What the hero bands show, worked out once a frame.
struct Hero {
  // The views borrow their text instead of owning it, so a Hero is good only for the frame that
  // built it and must not outlive the game's airline.
  std::string_view code;
  Color32 colour;
  std::string_view name;
  std::string home;           // "JNB - Johannesburg"
  std::string_view difficulty;
  std::string date;
  LevelProgress level;
  uint64_t xp = 0;
  double reputation = 0.0;
};

Hero hero_of(const GameState& game) {
  const engine::state::Airline& a = game.airline;
  Hero h;
  h.code = a.code;
  h.colour = Color32::from_rgb(a.color[0], a.color[1], a.color[2]);
  h.name = a.name;
  h.home = engine::airport_city_label_hyphen(a.home_airport);
  // The difficulty is capped at index 2, so an out-of-range value shows that name instead of
  // reading past it.
  h.difficulty = engine::state::DIFFICULTY_NAMES[std::min<std::size_t>(std::size_t(a.difficulty), 2)];
  h.date = engine::time::date_string(game.minute);
  h.level = level_progress(a.xp);
  h.xp = a.xp;
  h.reputation = a.reputation;
  return h;
}

// The three chips; the home airport's gives way when the row is narrow.
void chip_row(tk::Ui& ui, const Hero& h) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = CHIP_GAP;
    const auto chip_w = [&](std::string_view t) {
      return hud::caps_width(row.painter, t, CHIP_CAPTION, theme::semibold()) + CHIP_PAD;
    };
    const float others = chip_w(h.code) + chip_w(h.difficulty) + 2.0f * CHIP_GAP;
    // What remains for the home caption once the other two chips, both gaps and its own padding
    // are taken off. In a row of 280 with chips of 50 and 70 that is 280 - 132 - 18 = 130.
    const float room = row.available_width() - others - CHIP_PAD;
    hud::chip(row, h.code, theme::ACCENT_ORANGE, false);
    hud::chip(row, hud::fit_caps(row.painter, h.home, CHIP_CAPTION, theme::semibold(), std::max(room, 1.0f)),
              theme::ACCENT_BLUE, false);
    hud::chip(row, h.difficulty, theme::TEXT_MUTED, false);
  });
}

void hero_wide(tk::Ui& ui, const GameState& game, const Hero& h, float height) {
  const tk::Rect band = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  // The space is claimed before this return, so everything below keeps its place while the band is
  // out of view.
  if (!ui.is_rect_visible(band)) return;
  for (const tk::Shape& s : hud::panel_shapes(ui.painter, band, theme::ACCENT_BLUE, 0.0f, {{}, hud::TITLE_NO_HEADER}))
    ui.painter.add(s);
  // Painted after the panel and before the row, so the globe lies behind the texts; shrinking the
  // clip by one point keeps it off the panel's edge.
  hq_globe::paint(ui.painter.with_clip_rect(band.shrink(1.0f)), band, game, tk::input_time(*ui.ctx));
  tk::Ui row = ui.child(band.shrink2(HERO_INSET), tk::Layout::left_to_right(tk::Align::Center));
  row.spacing.item_spacing.x = HERO_GAP;
  const float inner_h = row.max_rect.height();
  hud::crest(row, h.code, h.colour, std::min(height - 34.0f, CREST_MAX));
  // The four lines with their gaps stand taller than IDENTITY_H. Where
  // centring IDENTITY_H would bring the date within IDENTITY_MARGIN of the
  // band's edge (or past it, in a band at its 108-point minimum), the lines
  // are centred in the band itself, reaching into its insets, their gaps
  // closed up as far as the band needs. The lines' own height is the fonts'
  // and the chips': the most they have measured (at first, IDENTITY_H).
  const tk::Id lines_id = tk::Id::make("hq_identity_lines");
  const float identity_w = std::min(IDENTITY_SHARE * row.max_rect.width(), IDENTITY_MAX_W);
  const float lines = tk::temp_get<float>(*ui.ctx, lines_id).value_or(IDENTITY_H);
  const float lead = std::max(0.0f, (inner_h - IDENTITY_H) * 0.5f);
  const auto identity = [&](tk::Ui& col, float first, float gap) {
    col.spacing.item_spacing.y = gap;
    col.add_space(first);
    // Taken after the leading space, so that the measurement covers the lines alone and can be
    // compared in either placement.
    const float top = col.cursor.min.y;
    hud::caption(col, "Headquarters", HERO_CAPTION);
    hud::fit_text(col, h.name, {NAME_WIDE, theme::bold()}, theme::TEXT_PRIMARY);
    chip_row(col, h);
    const float bottom = col.label(hud::regular_text(h.date, DATE_TEXT, theme::TEXT_MUTED)).rect.max.y;
    // Whole points, and never less than before: texts snap to pixels, and a
    // height that followed them would move the column a little every frame.
    const float measured = std::ceil(bottom - top - 3.0f * gap);
    // This frame's placement was already chosen from the old value, so a taller measurement takes
    // effect on the next one.
    if (measured > lines) tk::temp_insert(*ui.ctx, lines_id, measured);
  };
  // A band of 178 has an inner height of 158, so lines of 84 need 37 + 84 + 15 = 136 of the 164
  // allowed and are placed normally. At 108 they need 101 of 94, and the other branch takes over.
  if (lead + lines + 3.0f * IDENTITY_GAP <= inner_h + HERO_INSET.y - IDENTITY_MARGIN) {
    row.allocate_ui_with_layout(ImVec2(identity_w, inner_h), tk::Layout::top_down(tk::Align::Min),
                                [&](tk::Ui& col) { identity(col, lead, IDENTITY_GAP); });
  } else {
    // With a band of 108 and measured lines of 90, the three gaps share 10 points, about 3.3 each.
    // The column is then 100 high and keeps 4 points clear at both edges.
    const float gap = std::clamp((height - 2.0f * IDENTITY_MARGIN - lines) / 3.0f, 1.0f, IDENTITY_GAP);
    const float column = lines + 3.0f * gap;
    // The slot holds the column's place in the row, so the level ring still lands beside it, while
    // the child drawn over it may be taller than the slot.
    const tk::Rect slot = row.allocate_exact_size({identity_w, inner_h}, tk::Sense::hover()).first;
    const float top = std::round((band.min.y + band.max.y - column) * 0.5f);
    tk::Ui col = row.child(tk::Rect::from_xyxy(slot.min.x, top, slot.max.x, top + column),
                           tk::Layout::top_down(tk::Align::Min));
    identity(col, 0.0f, gap);
  }
  hud::level_ring(row, h.level.level, h.level.progress, std::min(height - 40.0f, LEVEL_RING_MAX));
  row.allocate_ui_with_layout(ImVec2(LEVEL_COL_W, inner_h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
    col.spacing.item_spacing.y = 4.0f;
    col.add_space(std::max(0.0f, (inner_h - LEVEL_COL_H) * 0.5f));
    hud::caption(col, fmt::format("Level {}", h.level.level), LEVEL_CAPTION, theme::TEXT_PRIMARY);
    hud::progress_bar(col, h.level.progress, theme::ACCENT_ORANGE, LEVEL_BAR.x, LEVEL_BAR.y);
    col.label(hud::regular_text(xp_text(h.xp, h.level, MAX_LEVEL_WIDE), XP_TEXT, theme::TEXT_MUTED));
  });
  // The gauge takes a fraction while the text and colour take the value out of 100: a reputation
  // of 62 fills 0.62, reads 62 and is gold.
  hud::radial_gauge_text(row, float(h.reputation / 100.0), reputation_text(h.reputation), "Reputation",
                         reputation_colour(h.reputation), std::min(height - 36.0f, GAUGE_MAX))
      .on_hover_text(reputation_tooltip(h.reputation));
}

void hero_narrow(tk::Ui& ui, const Hero& h) {
  const tk::Rect band = ui.allocate_exact_size({ui.available_width(), HERO_NARROW_H}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(band)) return;
  for (const tk::Shape& s : hud::panel_shapes(ui.painter, band, theme::ACCENT_BLUE, 0.0f, {{}, hud::TITLE_NO_HEADER}))
    ui.painter.add(s);
  tk::Ui row = ui.child(band.shrink2(HERO_NARROW_INSET), tk::Layout::left_to_right(tk::Align::Center));
  row.spacing.item_spacing.x = HERO_NARROW_GAP;
  const float inner_h = row.max_rect.height();
  // The 230 points set aside cover the crest of 88, the ring of 72 and two gaps of 12, which make
  // 184, with 46 to spare. The lower limit keeps the width positive on a very small screen.
  const float text_w = std::max(row.max_rect.width() - NARROW_TEXT_ROOM, 1.0f);
  hud::crest(row, h.code, h.colour, CREST_NARROW);
  row.allocate_ui_with_layout(ImVec2(text_w, inner_h), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& col) {
    col.spacing.item_spacing.y = 4.0f;
    hud::caption(col, "Headquarters", HERO_CAPTION);
    hud::fit_text(col, h.name, {NAME_NARROW, theme::bold()}, theme::TEXT_PRIMARY);
    chip_row(col, h);
    hud::fit_text(col, fmt::format("{} · {}", h.date, xp_text(h.xp, h.level, MAX_LEVEL_NARROW)),
                  {DATE_TEXT, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
  });
  hud::level_ring(row, h.level.level, h.level.progress, LEVEL_RING_NARROW);
}

void wide(tk::Ui& ui, GameState& game, UiState& state, const Hero& h) {
  // Measured before anything is placed, because each block drawn afterwards moves the cursor and
  // shrinks the space these heights are meant to divide.
  const WideMetrics m =
      wide_metrics(ui.available_size().y, ui.ctx->screen_rect.max.y, ui.available_rect_before_wrap().min.y);
  hero_wide(ui, game, h, m.hero);
  kpi_rows(ui, state, kpis(game), WIDE_PER_ROW, m.tile);
  ops_strip(ui, game, m.strip);
  const float a = ui.available_width() - 2.0f * PANEL_ROW_GAP;
  ui.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
    row.spacing.item_spacing.x = PANEL_ROW_GAP;
    const auto column = [&](float w, auto&& body) {
      row.allocate_ui_with_layout(ImVec2(w, m.panels), tk::Layout::top_down(tk::Align::Min), body);
    };
    column(TICKER_SHARE * a, [&](tk::Ui& c) { ticker(c, game, state, m.panels); });
    column(CHARTS_SHARE * a, [&](tk::Ui& c) { charts_panel(c, game, state, m.panels); });
    // The last column takes the remainder instead of a share of its own, so the three widths
    // always add up to `a`: 1000 points split into 310, 380 and 310.
    column(a - TICKER_SHARE * a - CHARTS_SHARE * a, [&](tk::Ui& c) { side_column(c, game, state, m.panels); });
  });
}

void narrow_layout(tk::Ui& ui, GameState& game, UiState& state, const Hero& h) {
  hero_narrow(ui, h);
  NarrowSplit split = narrow(kpis(game));
  // Counted before the list may be moved into kpi_rows below, since the button's label still needs
  // the number afterwards.
  const std::size_t rest = split.rest.size();
  kpi_rows(ui, state, std::move(split.primary), NARROW_PER_ROW, NARROW_TILE_H);
  if (state.hq.all_figures) kpi_rows(ui, state, std::move(split.rest), NARROW_PER_ROW, NARROW_TILE_H);
  const std::string label = figures_button_label(state.hq.all_figures, rest);
  hud::GameButton figures;
  figures.label = label;
  figures.small = true;
  figures.style = hud::STYLE_SECONDARY;
  // The tiles above are already drawn by now, so a click folds or unfolds them from the next
  // frame.
  if (figures.show(ui).clicked) state.hq.all_figures = !state.hq.all_figures;
  ops_strip(ui, game, NARROW_STRIP_H);
  if (!game.events.empty()) {
    events_panel(ui, game, std::max(NARROW_EVENTS_HEIGHT, events_height_for_card(drawn_event_card(*ui.ctx))), false);
  }
  const std::array<std::pair<uint8_t, std::string_view>, 3> tabs = {
      {{TAB_FLIGHTS, "Flights"}, {TAB_MONEY, "Money"}, {TAB_NOTIFICATIONS, "Notifications"}}};
  ui.horizontal([&](tk::Ui& row) {
    hud::segmented(row, "hq_tab", state.hq.tab, std::span<const std::pair<uint8_t, std::string_view>>(tabs));
  });
  switch (state.hq.tab) {
    case TAB_NOTIFICATIONS: notifications_panel(ui, game, state, NARROW_PANEL_H, false); break;
    case TAB_MONEY: charts_panel(ui, game, state, NARROW_MONEY_H); break;
    // Any stored tab value other than the two above also lands here, so the narrow layout always
    // has a panel to show.
    default: ticker(ui, game, state, NARROW_PANEL_H); break;
  }
}

}  // namespace

void side_column(tk::Ui& ui, const GameState& game, UiState& state, float height) {
  // The events panel makes room for one whole card, as tall as it was drawn.
  const SideColumn s =
      side_column_heights(height, !game.events.empty(), events_height_for_card(drawn_event_card(*ui.ctx)));
  events_panel(ui, game, s.events, s.compact);
  notifications_panel(ui, game, state, s.notes, s.compact);
}

void charts_panel(tk::Ui& ui, const GameState& game, UiState& state, float height) {
  // Built before the selector is drawn: a new range shows from the next frame.
  const Series s = build_series(game, range_days(state.hq.range));
  const std::array<hq_charts::Line, 2> lines = {
      {{"Revenue", theme::ACCENT_BLUE, s.revenue}, {"Op. expenses", theme::ACCENT_ORANGE, s.opex}}};
  // On a short panel the floor of 40 points wins, and the two charts may then need more height
  // than the panel leaves them.
  const float chart_h = std::max((height - HQ_PANEL_CHROME - CHARTS_CHROME) * 0.5f, CHART_MIN_H);
  fixed_panel(ui, hq_panel("Financial overview", theme::ACCENT_ORANGE, Icon::Stats, height), height,
              [&](tk::Ui& body) {
                body.spacing.item_spacing.y = CHARTS_GAP;
                body.horizontal([&](tk::Ui& row) {
                  hud::caption(row, "Revenue vs expenses", CHART_CAPTION);
                  row.right_to_left([&](tk::Ui& right) {
                    hud::segmented(right, "hq_range", state.hq.range,
                                   std::span<const std::pair<uint8_t, std::string_view>>(RANGE_ITEMS));
                  });
                });
                hq_charts::two_line_chart(body, chart_h, s.days, lines, true);
                hud::caption(body, "Share price and daily profit", CHART_CAPTION);
                // Both charts get the same list of days, so a day skipped by build_series is
                // missing from both.
                hq_charts::price_profit_chart(body, chart_h, s.days, s.profit, s.price);
              });
}

void show(tk::Ui& ui, GameState& game, UiState& state) {
  // A tab request still pending is dropped here without being read, on every frame this screen is
  // shown.
  state.tab_request.reset();
  ui.spacing.item_spacing = {ITEM_SPACING, ITEM_SPACING};
  hud::screen_header(ui, Icon::Headquarters, TITLE, SUBTITLE);
  // Gathered once for whichever band is drawn. The header comes first, so the wide layout divides
  // only the height left beneath it.
  const Hero h = hero_of(game);
  if (is_wide(ui.available_width())) wide(ui, game, state, h);
  else narrow_layout(ui, game, state, h);
}

}  // namespace ui::hq
