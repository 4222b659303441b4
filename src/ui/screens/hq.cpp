// The headquarters screen's layout: the wide and the narrow hero band, the
// order and sizes of everything below it, and `show`.
#include "ui/screens/hq.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/progression.hpp"
#include "engine/state.hpp"
#include "ui/kit/theme.hpp"

namespace ui::hq {

// ---- pure pieces ----

uint32_t range_days(uint8_t range) { return RANGE_DAYS[std::min<std::size_t>(range, RANGE_DAYS.size() - 1)]; }

bool is_wide(float available_width) { return available_width >= WIDE_MIN_WIDTH; }

namespace {

// std::clamp with a NaN held at the low end.
float clamp_f(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

}  // namespace

WideMetrics wide_metrics(float available_height, float window_bottom, float cursor_top) {
  WideMetrics m;
  const float room = window_bottom - cursor_top - 56.0f;
  m.height = std::isnan(room) ? available_height : std::min(available_height, room);
  m.hero = clamp_f(0.2f * m.height, 108.0f, 178.0f);
  m.tile = clamp_f(0.105f * m.height, 80.0f, 96.0f);
  m.strip = m.height < 640.0f ? 46.0f : 58.0f;
  m.panels = std::max(m.height - m.hero - 2.0f * m.tile - m.strip - 32.0f, 170.0f);
  return m;
}

SideColumn side_column_heights(float height, bool events_running) {
  SideColumn s;
  s.compact = height < 260.0f;
  if (!events_running) s.events = 78.0f;
  else s.events = s.compact ? 88.0f : std::max(0.4f * height, 110.0f);
  s.notes = height - s.events - 8.0f;
  return s;
}

float tile_width(float available_width, std::size_t per_row) {
  const float n = float(std::max<std::size_t>(per_row, 1));
  return (available_width - 8.0f * (n - 1.0f)) / n;
}

LevelProgress level_progress(uint64_t xp) {
  LevelProgress lp;
  lp.level = engine::progression::level_for_xp(xp);
  const uint64_t c = engine::progression::level_threshold(lp.level);
  lp.next = engine::progression::level_threshold(std::min<uint32_t>(lp.level, 19) + 1);
  if (lp.level <= 19 && c < lp.next) lp.progress = float(double(xp - c) / double(lp.next - c));
  else lp.progress = 1.0f;
  return lp;
}

std::string xp_text(uint64_t xp, const LevelProgress& lp, std::string_view at_top) {
  if (lp.level >= engine::progression::MAX_LEVEL) return std::string(at_top);
  return fmt::format("{} / {} XP", engine::fmt_int(engine::num::saturate<int64_t>(double(xp))),
                     engine::fmt_int(engine::num::saturate<int64_t>(double(lp.next))));
}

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

Series build_series(const GameState& game, uint32_t days_back) {
  Series s;
  const uint64_t today = game.minute / 1440;
  const double live_price = double(game.valuation()) / 10'000'000.0;
  double running = live_price;
  for (uint32_t k = days_back + 1; k-- > 0;) {
    const GameState::PeriodReport r = game.period_report(GameState::PeriodKind::Daily, k);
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
      if (stored != game.reports.end()) running = stored->share_price;
    }
    s.days.push_back(day);
    s.revenue.push_back(double(revenue));
    s.opex.push_back(double(opex));
    s.profit.push_back(double(r.operating_profit()));
    s.price.push_back(running);
  }
  return s;
}

}  // namespace ui::hq
