// The headquarters' key figures and the operations strip: the ten figures
// with their trends against the day before, the tiles that show them, and
// today's traffic in one painted band.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/finance.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"
#include "ui/screens/hq.hpp"

namespace ui::hq {

using engine::state::DayReport;
using PeriodKind = GameState::PeriodKind;

// ---- formatters ----

std::string money_figure(double v) { return engine::fmt_money(engine::num::round_i64(v)); }

std::string share_figure(double v) { return fmt::format("R {:.2f}", engine::num::finite_or(v, 0.0)); }

std::string count_figure(double v) { return engine::fmt_int(engine::num::trunc_to<int64_t>(v)); }

// ---- trends ----

Color32 trend_colour(const Trend& t) {
  return t.up == t.good_when_up ? theme::POSITIVE_GREEN : theme::NEGATIVE_RED;
}

Icon trend_icon(const Trend& t) { return t.up ? Icon::ArrowUp : Icon::ArrowDown; }

namespace {

// A money change; none when there was none.
std::optional<Trend> money_trend(int64_t delta, bool good_when_up = true) {
  if (delta == 0) return std::nullopt;
  return Trend{engine::fmt_money(delta < 0 ? engine::num::neg_sat_i64(delta) : delta), delta > 0, good_when_up};
}

// Yesterday's closing report: the newest whose day + 1 is today.
const DayReport* yesterday_report(const GameState& game) {
  const uint64_t today = game.minute / 1440;
  for (auto it = game.reports.rbegin(); it != game.reports.rend(); ++it)
    if (uint64_t{it->day} + 1 == today) return &*it;
  return nullptr;
}

// Whether a day had any revenue or operating cost.
bool has_data(const GameState::PeriodReport& r) { return r.revenue() != 0 || r.operating_expenses() != 0; }

// Placeholder until the shared percent text lands.
std::string percent_text(double fraction) { return fmt::format("{}%", engine::num::round_i64(fraction * 100.0)); }

uint64_t airborne_count(const GameState& game) {
  uint64_t n = 0;
  for (const Flight& f : game.flights)
    if (f.status == engine::state::FlightStatus::Departed || f.status == engine::state::FlightStatus::InFlight) ++n;
  return n;
}

}  // namespace

std::vector<Kpi> kpis(const GameState& game) {
  const GameState::PeriodReport today = game.period_report(PeriodKind::Daily, 0);
  const GameState::PeriodReport yday = game.period_report(PeriodKind::Daily, 1);
  const GameState::PeriodReport before = game.period_report(PeriodKind::Daily, 2);
  const DayReport* y = yesterday_report(game);
  const bool prev_has_data = has_data(before);
  const int64_t valuation = game.valuation();
  const double share = double(valuation) / 10'000'000.0;

  const std::size_t leased = std::size_t(std::count_if(game.aircraft.begin(), game.aircraft.end(), [](const auto& a) {
    return engine::state::is_leased(a.ownership);
  }));
  const uint64_t pax = engine::num::add_sat(engine::num::add_sat(game.stats.pax[0], game.stats.pax[1]), game.stats.pax[2]);
  const int64_t yprofit = yday.operating_profit();

  std::optional<Trend> share_trend;
  if (y && y->share_price > 0.0) {
    const double c = (share / y->share_price - 1.0) * 100.0;
    share_trend = Trend{fmt::format("{:.1f}%", std::abs(c)), c >= 0.0, true};
  }
  const auto day_trend = [&](int64_t a, int64_t b, bool good_when_up = true) -> std::optional<Trend> {
    if (!prev_has_data) return std::nullopt;
    return money_trend(engine::num::sub_sat_i64(a, b), good_when_up);
  };
  const auto today_text = [](int64_t v) { return fmt::format("Today {} so far", engine::fmt_money(v)); };

  std::vector<Kpi> out;
  out.reserve(10);
  out.push_back({"cash", "Cash", double(game.cash), money_figure, "Balance vs yesterday",
                 y ? money_trend(engine::num::sub_sat_i64(game.cash, y->cash_end)) : std::nullopt,
                 theme::POSITIVE_GREEN, Icon::Finance, Screen::Finance});
  out.push_back({"valuation", "Valuation", double(valuation), money_figure, "Company value",
                 y ? money_trend(engine::num::sub_sat_i64(valuation, y->valuation)) : std::nullopt,
                 theme::ACCENT_BLUE, Icon::Achievements, Screen::Finance});
  out.push_back({"share", "Share price", share, share_figure, "Per share", std::move(share_trend),
                 theme::ACCENT_ORANGE, Icon::Stats, Screen::Finance});
  out.push_back({"revenue", "Revenue / day", double(yday.revenue()), money_figure, today_text(today.revenue()),
                 day_trend(yday.revenue(), before.revenue()), theme::ACCENT_BLUE, Icon::ArrowUp, Screen::Finance});
  out.push_back({"opex", "Op. expenses / day", double(yday.operating_expenses()), money_figure,
                 today_text(today.operating_expenses()),
                 day_trend(yday.operating_expenses(), before.operating_expenses(), false), theme::GOLD,
                 Icon::ArrowDown, Screen::Finance});
  out.push_back({"profit", "Profit / loss day", double(yprofit), money_figure, today_text(today.operating_profit()),
                 day_trend(yprofit, before.operating_profit()),
                 yprofit < 0 ? theme::NEGATIVE_RED : theme::POSITIVE_GREEN, Icon::Bolt, Screen::Finance});
  out.push_back({"aircraft", "Aircraft", double(game.aircraft.size()), count_figure,
                 fmt::format("{} airborne - {} leased", airborne_count(game), leased), std::nullopt,
                 theme::ACCENT_BLUE, Icon::Fleet, Screen::Fleet});
  out.push_back({"routes", "Active routes", double(game.routes.size()), count_figure,
                 fmt::format("{} scheduled departures", game.schedules.size()), std::nullopt, theme::ACCENT_ORANGE,
                 Icon::Routes, Screen::Routes});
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
    const bool primary = k.key == "cash" || k.key == "profit" || k.key == "aircraft" || k.key == "routes";
    (primary ? out.primary : out.rest).push_back(std::move(k));
  }
  return out;
}

std::string figures_button_label(bool all_figures, std::size_t rest_count) {
  if (all_figures) return "Fewer figures";
  return fmt::format("All figures ({})", rest_count + 4);
}

float figure_size(float tile_width) { return tile_width >= BIG_FIGURE_MIN_WIDTH ? 25.0f : 21.0f; }

// ---- operations strip ----

std::array<StripItem, 6> strip_items(const GameState& game) {
  const GameState::PeriodReport today = game.period_report(PeriodKind::Daily, 0);
  const std::optional<double> load = game.today_load_factor();
  const std::optional<double> on_time = game.today_on_time_rate();
  const auto rate = [](std::string_view label, std::optional<double> v) {
    StripItem s{"--", label, std::nullopt, theme::POSITIVE_GREEN};
    if (v) {
      s.value = percent_text(*v);
      s.bar = engine::num::clamp01(float(*v));
    }
    return s;
  };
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

Color32 strip_value_colour(std::string_view value) { return value == "0" ? theme::TEXT_MUTED : theme::TEXT_PRIMARY; }

StripGeometry strip_geometry(const tk::Rect& strip) {
  StripGeometry g;
  g.top = strip.min.y + 6.0f;
  g.bottom = strip.max.y - 6.0f;
  g.middle = (g.top + g.bottom) * 0.5f;
  g.x0 = strip.min.x + 16.0f;
  g.clock = strip.width() >= 900.0f ? 120.0f : 80.0f;
  g.pitch = (strip.max.x - 16.0f - g.x0 - g.clock) / 6.0f;
  g.bar = std::max(g.pitch - 24.0f, 30.0f);
  return g;
}

}  // namespace ui::hq
