// The headquarters' key figures and the operations strip: the ten figures
// with their trends against the day before, the tiles that show them, and
// today's traffic in one painted band.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/finance.hpp"
#include "engine/flights.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/hud_caption.hpp"
#include "ui/kit/kit_button.hpp"
#include "ui/kit/kit_figures.hpp"
#include "ui/kit/kit_frames.hpp"
#include "ui/kit/kit_text.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq.hpp"
#include "ui/shell/ui_state.hpp"
#include "ui/tk/probe.hpp"
#include "ui/tk/ui.hpp"

namespace ui::hq {

using engine::state::DayReport;
using PeriodKind = GameState::PeriodKind;

// ---- formatters ----

std::string money_figure(double v) { return engine::fmt_money_rounded(v); }

// The finance screen and the statistics read the same price, so the same text.
std::string share_figure(double v) { return engine::fmt_share_price(v); }

std::string count_figure(double v) { return engine::fmt_int(engine::num::trunc_to<int64_t>(v)); }

// ---- trends ----

Color32 trend_colour(const Trend& t) {
  // Flat is tested first because a flat trend still carries an up direction and would otherwise be
  // coloured as a gain or a loss.
  if (t.flat) return theme::TEXT_MUTED;
  // The colour judges whether the change is welcome, not which way it went. Rising expenses have
  // up true and good_when_up false, so they are red, and falling ones are green.
  return t.up == t.good_when_up ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
}

// The arrow shows direction only. A flat share price trend is marked as up in kpis, so it shows a
// muted upward arrow.
Icon trend_icon(const Trend& t) { return t.up ? Icon::ArrowUp : Icon::ArrowDown; }

namespace {

// A money change; none when there was none.
std::optional<Trend> money_trend(int64_t delta, bool good_when_up = true) {
  if (delta == 0) return std::nullopt;
  // The text holds the size of the change without a sign, since the arrow shows the direction:
  // -500 becomes the text of 500 with up false. The saturating negation covers the smallest 64-bit
  // value, which has no positive counterpart.
  return Trend{engine::fmt_money(delta < 0 ? engine::num::neg_sat_i64(delta) : delta), delta > 0, good_when_up};
}

// Yesterday's closing report: the newest whose day + 1 is today.
const DayReport* yesterday_report(const GameState& game) {
  const uint64_t today = game.minute / 1440;
  // The search goes from the end so that the latest matching report wins. Adding 1 to the report's
  // day, instead of taking 1 from today, avoids an underflow on day 0, where nothing matches and
  // the result is null.
  for (auto it = game.reports.rbegin(); it != game.reports.rend(); ++it)
    if (uint64_t{it->day} + 1 == today) return &*it;
  return nullptr;
}

// Whether a day had any revenue or operating cost.
bool has_data(const GameState::PeriodReport& r) { return r.revenue() != 0 || r.operating_expenses() != 0; }

}  // namespace

std::vector<Kpi> kpis(const GameState& game) {
  // The last argument counts days back from today. Revenue, expenses and profit show yesterday
  // against the day before, because today is still running; its amounts appear only in the line
  // under the figure.
  const GameState::PeriodReport today = game.period_report(PeriodKind::Daily, 0);
  const GameState::PeriodReport yday = game.period_report(PeriodKind::Daily, 1);
  const GameState::PeriodReport before = game.period_report(PeriodKind::Daily, 2);
  // Cash, valuation and share price are levels, so they compare the present value with yesterday's
  // closing report. Without that report the pointer is null and these three tiles have no trend.
  const DayReport* y = yesterday_report(game);
  // When the day before yesterday had neither revenue nor costs, the daily figures get no trend,
  // as there is nothing meaningful to compare with.
  const bool prev_has_data = has_data(before);
  const int64_t valuation = game.valuation();
  const double share = game.share_price();

  const std::size_t leased = std::size_t(std::count_if(game.aircraft.begin(), game.aircraft.end(), [](const auto& a) {
    return engine::state::is_leased(a.ownership);
  }));
  // The sums saturate, so a very large total stays at the limit instead of wrapping round to a
  // small number.
  const uint64_t pax = engine::num::add_sat(engine::num::add_sat(game.stats.pax[0], game.stats.pax[1]), game.stats.pax[2]);
  const int64_t yprofit = yday.operating_profit();

  std::optional<Trend> share_trend;
  // The test for a positive price guards the division below as well as the missing report.
  if (y && y->share_price > 0.0) {
    // A price of 10.50 after a close of 10.00 gives 5; the sign goes into the arrow and the text
    // takes the absolute value.
    const double c = (share / y->share_price - 1.0) * 100.0;
    std::string text = engine::fmt_percent(std::abs(c), 1);
    // A change too small to show reads as none: "0.0%" is not a fall.
    const bool flat = text == engine::fmt_percent(0.0, 1);
    // Flatness is decided on the formatted text, so it always agrees with what the tile shows: a
    // change of -0.04 reads "0.0%" and is flat. Setting up for a flat change keeps it from showing
    // a falling arrow.
    share_trend = Trend{std::move(text), flat || c >= 0.0, true, flat};
  }
  const auto day_trend = [&](int64_t a, int64_t b, bool good_when_up = true) -> std::optional<Trend> {
    if (!prev_has_data) return std::nullopt;
    // Two equal days also end without a trend, because money_trend returns none for a zero
    // difference.
    return money_trend(engine::num::sub_sat_i64(a, b), good_when_up);
  };
  const auto today_text = [](int64_t v) { return fmt::format("Today {} so far", engine::fmt_money(v)); };

  // The order of the entries is the order of the tiles, and the keys have a job too: narrow picks
  // by them, and kpi_tile uses them to identify its card and its animated number. They must stay
  // unique, and a renamed key must be changed in narrow as well.
  std::vector<Kpi> out;
  out.reserve(10);
  out.push_back({"cash", "Cash", double(game.cash), money_figure, "Balance vs yesterday",
                 y ? money_trend(engine::num::sub_sat_i64(game.cash, y->cash_end)) : std::nullopt,
                 theme::POSITIVE_GREEN, Icon::Finance, Screen::Finance});
  out.push_back({"valuation", "Valuation", double(valuation), money_figure, "Company value",
                 y ? money_trend(engine::num::sub_sat_i64(valuation, y->valuation)) : std::nullopt,
                 theme::ACCENT_BLUE, Icon::Achievements, Screen::Finance});
  // The share trend is moved out here, so it must not be read further down.
  out.push_back({"share", "Share price", share, share_figure, "Per share", std::move(share_trend),
                 theme::ACCENT_ORANGE, Icon::Stats, Screen::Finance});
  out.push_back({"revenue", "Revenue / day", double(yday.revenue()), money_figure, today_text(today.revenue()),
                 day_trend(yday.revenue(), before.revenue()), theme::ACCENT_BLUE, Icon::ArrowUp, Screen::Finance});
  // The false marks a rise as bad news, which turns the colours round for expenses only.
  out.push_back({"opex", "Op. expenses / day", double(yday.operating_expenses()), money_figure,
                 today_text(today.operating_expenses()),
                 day_trend(yday.operating_expenses(), before.operating_expenses(), false), theme::GOLD,
                 Icon::ArrowDown, Screen::Finance});
  // The accent follows the sign of the result, while the trend follows its change. Going from -200
  // to -50 gives a red accent with a green upward arrow for 150; a result of exactly zero has the
  // green accent.
  out.push_back({"profit", "Profit / loss day", double(yprofit), money_figure, today_text(today.operating_profit()),
                 day_trend(yprofit, before.operating_profit()),
                 yprofit < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN, Icon::Bolt, Screen::Finance});
  out.push_back({"aircraft", "Aircraft", double(game.aircraft.size()), count_figure,
                 fmt::format("{} airborne - {} leased", engine::flights::airborne_count(game), leased), std::nullopt,
                 theme::ACCENT_BLUE, Icon::Fleet, Screen::Fleet});
  out.push_back({"routes", "Active routes", double(game.routes.size()), count_figure,
                 engine::fmt_count(game.schedules.size(), "scheduled departure", "scheduled departures"), std::nullopt,
                 theme::ACCENT_ORANGE,
                 Icon::Routes, Screen::Routes});
  // Today's passenger number is brought into the signed 64-bit range by saturation, as the integer
  // formatter is given that type.
  out.push_back({"pax", "Passengers", double(pax), count_figure,
                 fmt::format("+{} today", engine::fmt_int(engine::num::saturate<int64_t>(double(today.pax)))),
                 std::nullopt, theme::POSITIVE_GREEN, Icon::Market, Screen::Stats});
  out.push_back({"flights", "Total flights", double(game.stats.flights), count_figure,
                 fmt::format("+{} today", engine::fmt_int(int64_t{today.flights})), std::nullopt, theme::ACCENT_BLUE,
                 Icon::Clock, Screen::Stats});
  return out;
}

NarrowSplit narrow(std::vector<Kpi> list) {
  NarrowSplit out;
  for (Kpi& k : list) {
    // The choice goes by key, so both lists keep the order they came in. The ten figures from kpis
    // split into four primary ones and six others.
    const bool primary = k.key == "cash" || k.key == "profit" || k.key == "aircraft" || k.key == "routes";
    (primary ? out.primary : out.rest).push_back(std::move(k));
  }
  return out;
}

std::string figures_button_label(bool all_figures, std::size_t rest_count) {
  if (all_figures) return "Fewer figures";
  // The 4 stands for the primary figures that narrow sets apart, so six others give "All figures
  // (10)". It has to change together with the keys listed there.
  return fmt::format("All figures ({})", rest_count + 4);
}

float figure_size(float tile_width) { return tile_width >= BIG_FIGURE_MIN_WIDTH ? 25.0f : 21.0f; }

// ---- tiles ----

namespace {

constexpr float TILE_GAP = 8.0f;              // between tiles of a row
const ImVec2 TILE_MARGIN{12.0f, 7.0f};
constexpr float TILE_ICON = 13.0f;
constexpr float TILE_ARROW = 12.0f;
constexpr float TILE_CAPTION = 10.0f;
constexpr float TILE_TREND_TEXT = theme::TYPE_CAPTION;
constexpr float TILE_SUB = theme::TYPE_CAPTION;
constexpr float TILE_HEADER_GAP = 5.0f;

// The tile's header: icon, caption and, at the right, the trend.
void tile_header(tk::Ui& ui, const Kpi& kpi, float tile_w) {
  ui.horizontal([&](tk::Ui& row) {
    row.spacing.item_spacing.x = TILE_HEADER_GAP;
    hud::icon(row, kpi.icon, TILE_ICON, kpi.accent);
    // On a tile wide enough for it the trend's amount stays whole beside its
    // arrow and the caption gives way (cut to the room left): the amount is
    // the news, the caption only names the tile.
    float trend_w = 0.0f;
    // This stays null when there is no trend or the tile is too narrow, and the right-hand part
    // below uses that to decide whether to paint the amount.
    std::shared_ptr<const tk::Galley> trend_text;
    if (kpi.trend) {
      // The arrow and its gap take 17 points. An amount 40 points wide adds 45, so 62 are kept
      // free and a row with 150 left gives the caption 88.
      trend_w = TILE_ARROW + TILE_HEADER_GAP;
      if (tile_w >= TREND_TEXT_MIN_WIDTH) {
        trend_text = row.painter.layout_no_wrap(kpi.trend->text, {TILE_TREND_TEXT, theme::semibold()},
                                                trend_colour(*kpi.trend));
        trend_w += trend_text->size().x + TILE_HEADER_GAP;
      }
    }
    // The trend is measured before the caption is placed because the row fills from the left; a
    // caption laid out first could take the trend's room. The limit at 0 covers tiles narrower
    // than the trend itself.
    const float room = std::max(row.available_width() - trend_w, 0.0f);
    row.label(hud::caps(hud::fit_caps(row.painter, kpi.label, TILE_CAPTION, theme::semibold(), room), TILE_CAPTION)
                  .with_color(theme::TEXT_MUTED));
    if (!kpi.trend) return;
    const Color32 colour = trend_colour(*kpi.trend);
    // Items here are placed from the right edge inwards, so the amount, added first, is outermost
    // and the arrow stands to its left.
    row.right_to_left([&](tk::Ui& right) {
      right.spacing.item_spacing.x = TILE_HEADER_GAP;
      if (trend_text) {
        // The text was already laid out for measuring, so its exact size is reserved and the same
        // galley painted, which keeps the room and the text in step.
        const tk::Rect r = right.allocate_exact_size(trend_text->size(), tk::Sense::hover()).first;
        if (right.is_rect_visible(r)) right.painter.galley(r.min, trend_text);
      }
      // The hover text gives the amount on narrow tiles too, where only the arrow is painted.
      hud::icon(right, trend_icon(*kpi.trend), TILE_ARROW, colour).on_hover_text(kpi.trend->text);
    });
  });
}

}  // namespace

void kpi_tile(tk::Ui& ui, float width, float height, Kpi kpi, UiState& state) {
  ui.allocate_ui_with_layout(ImVec2(width, height), tk::Layout::top_down(tk::Align::Min), [&](tk::Ui& cell) {
    hud::HudCard card = hud::HudCard::make(kpi.key);
    card.accent = kpi.accent;
    card.margin = TILE_MARGIN;
    // The minimum size equals the cell, so tiles with little content are still as large as their
    // neighbours.
    card.min_size = {width, height};
    const tk::Response r = card.show(cell, [&](tk::Ui& inner) {
      inner.spacing.item_spacing.y = 1.0f;
      // The margin is taken off both sides: a tile 200 wide asks for 176 inside, and the card
      // comes out at 200 again.
      inner.set_min_width(width - 2.0f * TILE_MARGIN.x);
      tile_header(inner, kpi, width);
      const hud::NumberStyle style{theme::bold(), figure_size(width), theme::TEXT_PRIMARY, true};
      // The pair of "hq" and the key names this number's animation, so two tiles with the same key
      // would share one.
      hud::animated_number_ex(inner, std::pair<std::string_view, std::string_view>("hq", kpi.key), kpi.value,
                              kpi.format, style);
      hud::fit_text(inner, kpi.sub, {TILE_SUB, tk::FontFamily::proportional()}, theme::TEXT_MUTED);
    });
    // A reader of the frame finds the tile by its whole caption, cut or not.
    if (tk::probe::Widget* w = tk::probe::reported(*ui.ctx, r.id)) w->label = std::string(kpi.label);
    // A tile asks for its screen only: the tab the player left there stays.
    if (r.clicked) state.nav_request = kpi.screen;
  });
}

void kpi_rows(tk::Ui& ui, UiState& state, std::vector<Kpi> list, std::size_t per_row, float height) {
  if (list.empty()) return;
  // A value of 0 would leave the loop below stuck at the first tile, as it advances by per_row.
  per_row = std::max<std::size_t>(per_row, 1);
  // The width depends on per_row and not on how many tiles a row holds, so a short last row keeps
  // the same columns. Ten tiles at four per row make rows of 4, 4 and 2.
  const float w = tile_width(ui.available_width(), per_row);
  for (std::size_t first = 0; first < list.size(); first += per_row) {
    ui.with_layout(tk::Layout::left_to_right(tk::Align::Min), [&](tk::Ui& row) {
      row.spacing.item_spacing.x = TILE_GAP;
      // The upper limit stops the last row at the end of the list. Each entry is moved from once,
      // since the rows do not overlap.
      for (std::size_t i = first; i < std::min(first + per_row, list.size()); ++i)
        kpi_tile(row, w, height, std::move(list[i]), state);
    });
  }
}

// ---- operations strip ----

std::array<StripItem, 6> strip_items(const GameState& game) {
  const GameState::PeriodReport today = game.period_report(PeriodKind::Daily, 0);
  const std::optional<double> load = game.today_load_factor();
  const std::optional<double> on_time = game.today_on_time_rate();
  // A rate that is not known yet shows "--" and has no bar, which keeps it apart from a real rate
  // of zero.
  const auto rate = [](std::string_view label, std::optional<double> v) {
    StripItem s{"--", label, std::nullopt, theme::POSITIVE_GREEN};
    if (v) {
      s.value = engine::fmt_share(*v);
      // Only the bar is held to 0..1; the text is made from the rate as it came.
      s.bar = engine::num::clamp01(float(*v));
    }
    return s;
  };
  // The position in this array is the column on the strip, as ops_strip paints item i at column i.
  return {{
      {engine::fmt_int(int64_t{today.flights}), "Flights", std::nullopt, theme::POSITIVE_GREEN},
      {engine::fmt_int(engine::num::saturate<int64_t>(double(today.pax))), "Passengers", std::nullopt,
       theme::POSITIVE_GREEN},
      rate("Load factor", load),
      rate("On time", on_time),
      {engine::fmt_int(int64_t{today.delayed}), "Delayed", std::nullopt, theme::POSITIVE_GREEN},
      {engine::fmt_int(int64_t{today.cancelled}), "Cancelled", std::nullopt, theme::POSITIVE_GREEN},
  }};
}

// The match is on the exact text, so a count of zero is dimmed while the "--" of an unknown rate
// keeps the primary colour.
Color32 strip_value_colour(std::string_view value) { return value == "0" ? theme::TEXT_MUTED : theme::TEXT_PRIMARY; }

StripGeometry strip_geometry(const tk::Rect& strip) {
  StripGeometry g;
  g.top = strip.min.y + 6.0f;
  g.bottom = strip.max.y - 6.0f;
  g.middle = (g.top + g.bottom) * 0.5f;
  g.x0 = strip.min.x + 16.0f;
  g.clock = strip.width() >= 900.0f ? 120.0f : 80.0f;
  // The width left after both margins and the clock is shared by the six items of strip_items. A
  // strip 1000 wide gives (1000 - 32 - 120) / 6, about 141.3, and one 700 wide gives (700 - 32 -
  // 80) / 6 = 98.
  g.pitch = (strip.max.x - 16.0f - g.x0 - g.clock) / 6.0f;
  // The bar leaves 24 points of its column free, 74 of 98 in the narrower example, and stays at 30
  // once the pitch falls below 54.
  g.bar = std::max(g.pitch - 24.0f, 30.0f);
  return g;
}

namespace {

constexpr Color32 STRIP_DIVIDER = theme::PANEL_BORDER_60;
constexpr Color32 BAR_TRACK = theme::PANEL_BORDER_70;
constexpr float STRIP_ICON = 16.0f;
constexpr float CLOCK_TITLE = theme::TYPE_LABEL;
constexpr float CLOCK_TIME = 10.0f;
constexpr float STRIP_LABEL = 10.0f;
constexpr float STRIP_LABEL_MIN = 8.0f;
constexpr float STRIP_VALUE = 20.0f;
constexpr float BAR_HEIGHT = 5.0f;
constexpr float BAR_GLOW_BLUR = 6.0f;

void paint_strip_item(const tk::Painter& p, const StripGeometry& g, float x, float label_room, float label_size,
                      const StripItem& item) {
  // The divider stands 6 points left of the column and the text starts 4 points right of it. This
  // is why ops_strip takes 10 from the pitch for a label: the label then ends at the next divider
  // at the latest.
  p.line_segment({x - 6.0f, g.top + 6.0f}, {x - 6.0f, g.bottom - 6.0f}, {1.0f, STRIP_DIVIDER});
  const std::string label = hud::fit_caps(p, item.label, label_size, theme::semibold(), label_room);
  hud::paint_caps(p, x + 4.0f, g.top + 7.0f, tk::Align2::left_center(), label, label_size, theme::semibold(),
                  theme::TEXT_MUTED);
  // The value between the label and the rate bar's place (kept in every
  // column, so the values line up), as large as that room allows.
  const float label_bottom = g.top + 12.0f;
  const float y0 = g.bottom - 6.0f;
  // On a strip 60 high there are 30 points between label and bar, so the value gets its full 20.
  // On one 44 high only 14 are left and the value shrinks to that.
  const float value_size = std::min(STRIP_VALUE, y0 - label_bottom);
  p.text({x + 4.0f, 0.5f * (label_bottom + y0)}, tk::Align2::left_center(), item.value, {value_size, theme::bold()},
         strip_value_colour(item.value));
  // Counts have no bar and end here, with the bar's place left empty.
  if (!item.bar) return;
  // strip_items already clamps its rates; doing it here as well keeps the lit part inside the
  // track for an item built elsewhere.
  const float f = engine::num::clamp01(*item.bar);
  const tk::Rect track = tk::Rect::from_xyxy(x + 4.0f, y0, x + 4.0f + g.bar, y0 + BAR_HEIGHT);
  const tk::Rect lit = tk::Rect::from_xyxy(x + 4.0f, y0, x + 4.0f + f * g.bar, y0 + BAR_HEIGHT);
  p.rect_filled(track, tk::CornerRadius::same(2.0f), BAR_TRACK);
  // The glow is painted between the track and the lit bar, so it spreads over the track without
  // covering the bar itself.
  p.add(tk::RectShape{lit, tk::CornerRadius::same(2.1f), hud::additive(item.bar_colour, 0.25f), {}, BAR_GLOW_BLUR});
  p.rect_filled(lit, tk::CornerRadius::same(2.0f), item.bar_colour);
}

}  // namespace

void ops_strip(tk::Ui& ui, const GameState& game, float height) {
  // The space is claimed even when the strip is out of view, so what follows keeps its place.
  const tk::Rect r = ui.allocate_exact_size({ui.available_width(), height}, tk::Sense::hover()).first;
  if (!ui.is_rect_visible(r)) return;
  const tk::Painter& p = ui.painter;
  // The panel's shapes go first, as everything after them is painted on top.
  for (const tk::Shape& s : hud::panel_shapes(p, r, theme::ACCENT_ORANGE, 0.0f, {{}, hud::TITLE_NO_HEADER})) p.add(s);
  const StripGeometry g = strip_geometry(r);
  icons::paint_icon(p, tk::Rect::from_center_size({g.x0 + 8.0f, g.middle - 8.0f}, {STRIP_ICON, STRIP_ICON}),
                    Icon::Clock, theme::ACCENT_ORANGE);
  hud::paint_caps(p, g.x0 + 24.0f, g.middle - 8.0f, tk::Align2::left_center(), "Today", CLOCK_TITLE, theme::bold(),
                  theme::TEXT_PRIMARY);
  hud::paint_caps(p, g.x0 + 24.0f, g.middle + 9.0f, tk::Align2::left_center(), engine::time::time_string(game.minute),
                  CLOCK_TIME, theme::semibold(), theme::TEXT_MUTED);
  // A label stops short of the next column's divider.
  const float label_room = std::max(g.pitch - 10.0f, 1.0f);
  const std::array<StripItem, 6> items = strip_items(game);
  // One size for every label, small enough for the longest to be whole
  // (down to a floor; below it a label is cut).
  float label_size = STRIP_LABEL;
  // The widest label sets the size for all, on the footing that width grows in step with size: a
  // label 115 wide with room for 100 asks for about 8.7, which becomes 8.5. Rounding goes down, so
  // the chosen size does not outgrow the room unless the floor of 8 applies.
  for (const StripItem& item : items) {
    const float w = hud::caps_width(p, item.label, STRIP_LABEL, theme::semibold());
    if (w > label_room) label_size = std::min(label_size, STRIP_LABEL * label_room / w);
  }
  // Half-point steps: every size is a font the atlas bakes.
  label_size = std::max(std::floor(label_size * 2.0f) / 2.0f, STRIP_LABEL_MIN);
  for (std::size_t i = 0; i < items.size(); ++i)
    paint_strip_item(p, g, g.column(i), label_room, label_size, items[i]);
}

}  // namespace ui::hq
