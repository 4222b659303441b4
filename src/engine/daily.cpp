// Daily tasks: drawn per local calendar day, advanced through task_event,
// claimed by the player. The draw depends only on the airline code, the day
// number, the level, the open features, the routes and the design settings,
// so the same day always gives the same set.
#include "engine/daily.hpp"

#include <algorithm>
#include <array>
#include <ctime>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/hash.hpp"
#include "engine/num.hpp"
#include "engine/progression.hpp"
#include "engine/rng.hpp"
#include "engine/state.hpp"

namespace engine::daily {

namespace {

std::string_view plural(uint64_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

// Caps at the int64 maximum, because the formatters are given signed numbers and a larger target
// would turn negative.
int64_t as_i64(uint64_t v) {
  return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                         : static_cast<int64_t>(v);
}

}  // namespace

// Reads only the values stored in the task. NoCancelDay, HealthyFleet and Invest show no count,
// since task_event completes them in a single step.
std::string task_text(const DailyTask& task) {
  const uint64_t n = task.target;
  // Every count in digit groups, as the card's "{} of {}" shows it.
  const std::string count = fmt_int(as_i64(n));
  switch (task.kind) {
    case TaskKind::FlyFlights: return fmt::format("Complete {} {}", count, plural(n, "flight", "flights"));
    case TaskKind::CarryPax:
      return fmt::format("Carry {} {}", count, plural(n, "passenger", "passengers"));
    case TaskKind::FullPlanes:
      return fmt::format("Land {} {} with {} or more of seats sold", count, plural(n, "flight", "flights"),
                         fmt_share(task.threshold));
    case TaskKind::OnTimeStreak: return fmt::format("Land {} {} on time in a row", count, plural(n, "flight", "flights"));
    case TaskKind::NoCancelDay: return "Go a full game day without a cancellation";
    case TaskKind::ProfitDay: return fmt::format("Make {} operating profit in one game day", fmt_money(as_i64(n)));
    case TaskKind::FeaturedDest: {
      std::string_view city = "your featured airport";
      if (task.featured && *task.featured < data::airports::AIRPORT_COUNT)
        city = data::airports::AIRPORTS[static_cast<std::size_t>(*task.featured)].city;
      return fmt::format("Fly into {} {} {}", city, count, plural(n, "time", "times"));
    }
    case TaskKind::LongHaul:
      return fmt::format("Land {} {} on routes longer than {} km", count, plural(n, "flight", "flights"),
                         fmt_int(num::round_i64(task.threshold)));
    case TaskKind::NewRoute: return fmt::format("Open {} new {}", count, plural(n, "route", "routes"));
    case TaskKind::CargoTonnes: return fmt::format("Carry {} {} of cargo", count, plural(n, "tonne", "tonnes"));
    case TaskKind::HealthyFleet: return fmt::format("Have every aircraft above {} condition", fmt_percent(task.threshold));
    case TaskKind::Invest: return "Start a research project or a marketing campaign";
    case TaskKind::TrainStaff: return fmt::format("Train {} staff", count);
  }
  return {};
}

// The unit follows the kind: 0.85 is a share of seats sold, 2000 is kilometres and 70 is an
// aircraft condition in percent. task_event compares no threshold for the kinds that get 0.
double default_threshold(TaskKind kind) {
  switch (kind) {
    case TaskKind::FullPlanes: return 0.85;
    case TaskKind::LongHaul: return 2000.0;
    case TaskKind::HealthyFleet: return 70.0;
    default: return 0.0;
  }
}

int32_t day_number(int32_t year, uint32_t month, uint32_t day) {
  // Days from the civil date, counted from 1 March of year 0 in 400-year eras.
  const int64_t m = std::clamp<int64_t>(month, 1, 12);
  // January and February count as the last months of the year before, so a leap day falls at the
  // end of the counted year and needs no special case.
  const int64_t y = static_cast<int64_t>(year) - (m <= 2 ? 1 : 0);
  // Integer division truncates towards zero, so negative years are shifted by 399 to round down:
  // year -1 gives era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                                    // 0 to 399
  // Counted from March, five months in a row hold 153 days, so this gives the days before the
  // month: April is month 1 and (153 + 2) / 5 = 31. For 1 January of year 1, y is 0, doy and doe
  // are 306, and n is 306 - 305 = 1.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<int64_t>(day) - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // 0 to 146096
  // era 0 starts on 1 March of year 0, which is day -305 when 1 January of
  // year 1 is day 1.
  const int64_t n = era * 146097 + doe - 305;
  return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

LocalClock local_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, static_cast<uint32_t>(local.tm_mon + 1), static_cast<uint32_t>(local.tm_mday),
          static_cast<uint32_t>(local.tm_hour), static_cast<uint32_t>(local.tm_min),
          static_cast<uint32_t>(local.tm_sec)};
}

int32_t local_day_number() {
  const LocalClock now = local_clock();
  return day_number(now.year, now.month, now.day);
}

uint64_t draw_seed(std::string_view code, int32_t day) {
  return hash::fnv1a64(code) ^ static_cast<uint64_t>(static_cast<int64_t>(day));
}

std::string DailyTask::text() const { return task_text(*this); }

}  // namespace engine::daily

namespace engine::state {

using daily::DailyTask;
using daily::TaskEvent;
using design::Reward;
using design::TaskDef;
using design::TaskKind;

// ---------------------------------------------------------------------------
// Level factors
// ---------------------------------------------------------------------------

Reward GameState::scaled(uint64_t experience, double growth, int64_t reward_cash, uint64_t reward_xp) {
  const uint32_t level = progression::level_for_xp(experience);
  // Level 1 pays the plain reward: with growth 0.1, level 6 pays 1 + 0.1 * 5 = 1.5 times, so 1000
  // becomes 1500. The level must be at least 1, since level - 1 is unsigned and would wrap at 0.
  const double f = 1.0 + growth * static_cast<double>(level - 1);
  return Reward{num::round_i64(static_cast<double>(reward_cash) * f),
                num::round_u64(static_cast<double>(reward_xp) * f)};
}

uint64_t GameState::task_target(const TaskDef& entry) const {
  // The level counts in full here, unlike in scaled, where level 1 adds nothing: base 3 with 0.5
  // per level gives 5 at level 4. The floor of 1 keeps a task from asking for nothing.
  const double raw = entry.target_base + entry.target_per_level * static_cast<double>(airline_level());
  return std::max<uint64_t>(1, num::round_u64(raw));
}

Reward GameState::task_reward(const TaskDef& entry) const {
  return scaled(airline.xp, design.daily.reward_growth_per_level, entry.cash, entry.xp);
}

// Both figures use the experience held now. claim_task works them out again after paying the last
// task, so a level gained by that claim can make the paid bonus differ.
std::pair<Reward, Reward> GameState::daily_bonus_preview() const {
  const design::DailyConfig& cfg = design.daily;
  return {scaled(airline.xp, cfg.reward_growth_per_level, cfg.all_done.cash, cfg.all_done.xp),
          scaled(airline.xp, cfg.reward_growth_per_level, cfg.streak_bonus.cash, cfg.streak_bonus.xp)};
}

uint64_t GameState::daily_ready_to_claim() const {
  return static_cast<uint64_t>(std::count_if(daily.tasks.begin(), daily.tasks.end(),
                                             [](const DailyTask& t) { return t.finished() && !t.claimed; }));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

std::vector<DailyTask> GameState::draw_daily_tasks(int32_t day) const {
  // Filters the pool to the entries open to this airline, shuffles them, cuts the list to
  // tasks_per_day and puts it back in pool order. Changing the order or number of random calls
  // changes the set drawn for a given day.
  const design::DailyConfig& cfg = design.daily;
  const uint32_t level = airline_level();

  std::vector<uint64_t> dests;
  dests.reserve(routes.size());
  for (const Route& r : routes) dests.push_back(r.dest);
  // With repeats removed, two routes to one airport give it no extra chance, and sorting keeps the
  // order of the routes from affecting the pick.
  std::sort(dests.begin(), dests.end());
  dests.erase(std::unique(dests.begin(), dests.end()), dests.end());

  // Where each kind first appears in the pool: the order of the drawn set.
  std::array<std::size_t, design::TASK_KIND_COUNT> first_pos;
  first_pos.fill(cfg.pool.size());
  // Walking backwards lets the earliest entry of a kind write last, so its position is the one
  // kept.
  for (std::size_t i = cfg.pool.size(); i-- > 0;) {
    auto k = static_cast<std::size_t>(cfg.pool[i].kind);
    if (k < first_pos.size()) first_pos[k] = i;
  }

  std::vector<std::size_t> candidates;
  std::array<bool, design::TASK_KIND_COUNT> taken{};
  for (std::size_t i = 0; i < cfg.pool.size(); ++i) {
    const TaskDef& e = cfg.pool[i];
    auto k = static_cast<std::size_t>(e.kind);
    // An entry is tested before its kind is marked taken, so a kind whose first entry is closed
    // can still be drawn from a later one. The range check on k guards the arrays indexed by kind.
    if (k >= taken.size() || !e.enabled || e.min_level > level) continue;
    if (e.kind == TaskKind::FeaturedDest && dests.empty()) continue;
    if (e.kind == TaskKind::LongHaul && !is_unlocked(design::Feature::International)) continue;
    if (e.kind == TaskKind::CargoTonnes && !is_unlocked(design::Feature::Cargo)) continue;
    if (taken[k]) continue;  // one task per kind
    taken[k] = true;
    candidates.push_back(i);
  }

  rng::Rng gen = rng::Rng::seeded(daily::draw_seed(airline.code, day));
  for (std::size_t i = candidates.size(); i-- > 1;) {
    auto j = static_cast<std::size_t>(gen.range_u64(0, i));
    std::swap(candidates[i], candidates[j]);
  }
  if (candidates.size() > cfg.tasks_per_day) candidates.resize(cfg.tasks_per_day);
  std::sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
    return first_pos[static_cast<std::size_t>(cfg.pool[a].kind)] < first_pos[static_cast<std::size_t>(cfg.pool[b].kind)];
  });

  std::vector<DailyTask> tasks;
  tasks.reserve(candidates.size());
  for (std::size_t i : candidates) {
    const TaskDef& e = cfg.pool[i];
    DailyTask t;
    t.kind = e.kind;
    t.target = task_target(e);
    t.progress = 0;
    t.threshold = e.threshold.value_or(daily::default_threshold(e.kind));
    // Target and reward are fixed at the level of the draw; claim_task pays this stored reward
    // even if the level has risen since.
    t.reward = task_reward(e);
    t.claimed = false;
    // dests cannot be empty here, as the filter above drops this kind when there are no routes.
    // The pick continues the generator used for the shuffle.
    if (e.kind == TaskKind::FeaturedDest) t.featured = dests[static_cast<std::size_t>(gen.index(dests.size()))];
    tasks.push_back(std::move(t));
  }
  return tasks;
}

void GameState::refresh_daily_tasks(int32_t day) {
  if (daily.day == day) return;
  if (daily.day) {
    const int32_t previous = *daily.day;
    const bool had_tasks = !daily.tasks.empty();
    const bool unfinished =
        std::any_of(daily.tasks.begin(), daily.tasks.end(), [](const DailyTask& t) { return !t.finished(); });
    // Finished work is never lost to the change of day: pay it as if claimed.
    for (std::size_t i = 0; i < daily.tasks.size(); ++i)
      if (daily.tasks[i].finished() && !daily.tasks[i].claimed) (void)claim_task(i);
    const auto gap = static_cast<int32_t>(static_cast<uint32_t>(day) - static_cast<uint32_t>(previous));
    // An empty set, a skipped day or an unfinished task ends the streak. With streak_days at 7 and
    // a streak of 3, a set completed and claimed on day 100 makes it 4; a refresh on day 101 keeps
    // 4, but one on day 102 has a gap of 2 and sets 0.
    if (!had_tasks || gap > 1 || unfinished) daily.streak = 0;
  }
  // Drawn after the claims above, so the experience they paid already counts towards the level of
  // the new set.
  daily.tasks = draw_daily_tasks(day);
  daily.day = day;
  // game_day_cancels is left alone, because it belongs to the game day that task_event closes, not
  // to the calendar day.
  daily.on_time_run = 0;
  daily.bonus_paid = false;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void GameState::task_event(const TaskEvent& event) {
  const auto* landed = std::get_if<TaskEvent::FlightLanded>(&event.value);
  const auto* profit_day = std::get_if<TaskEvent::ProfitDay>(&event.value);
  const bool cancelled = std::holds_alternative<TaskEvent::FlightCancelled>(event.value);
  const bool route_opened = std::holds_alternative<TaskEvent::RouteOpened>(event.value);
  const bool investment = std::holds_alternative<TaskEvent::Investment>(event.value);
  const auto* trained = std::get_if<TaskEvent::StaffTrained>(&event.value);

  if (landed) daily.on_time_run = landed->on_time ? num::add_sat<uint32_t>(daily.on_time_run, 1) : 0;
  if (cancelled) {
    daily.on_time_run = 0;
    daily.game_day_cancels = num::add_sat<uint32_t>(daily.game_day_cancels, 1);
  }

  for (DailyTask& t : daily.tasks) {
    if (t.claimed || t.finished()) continue;
    const auto complete = [&t] { t.progress = t.effective_target(); };
    switch (t.kind) {
      case TaskKind::FlyFlights:
        if (landed) t.advance(1);
        break;
      case TaskKind::CarryPax:
        if (landed) t.advance(landed->pax);
        break;
      case TaskKind::FullPlanes:
        // The test on seats keeps a landing without seats out of the division. At the default
        // 0.85, 153 passengers on 180 seats count and 152 do not.
        if (landed && landed->seats > 0 &&
            static_cast<double>(landed->pax) / static_cast<double>(landed->seats) >= t.threshold)
          t.advance(1);
        break;
      case TaskKind::OnTimeStreak:
        // Progress holds the best run so far. With a target of 5, a run of 3 and then a late
        // landing leave progress at 3, and the new run moves it once it reaches 4.
        if (landed) t.progress = std::max(t.progress, std::min<uint64_t>(t.target, daily.on_time_run));
        break;
      case TaskKind::NoCancelDay:
        // The ProfitDay event closes a game day, so the cancellations are read here and cleared
        // only after the loop; clearing them earlier would make every day look free of them.
        if (profit_day && daily.game_day_cancels == 0) complete();
        break;
      case TaskKind::ProfitDay:
        if (profit_day) {
          // A loss counts as 0, as a negative value cast to unsigned would be huge. Progress is
          // the best single day, not a sum: 400 and then 300 towards 1000 leave it at 400.
          const auto made = static_cast<uint64_t>(std::max<int64_t>(profit_day->profit, 0));
          t.progress = std::max(t.progress, std::min(t.target, made));
        }
        break;
      case TaskKind::FeaturedDest:
        if (landed && t.featured && *t.featured == landed->dest) t.advance(1);
        break;
      case TaskKind::LongHaul:
        if (landed && landed->distance_km >= t.threshold) t.advance(1);
        break;
      case TaskKind::NewRoute:
        if (route_opened) t.advance(1);
        break;
      case TaskKind::CargoTonnes:
        if (landed) t.advance(landed->cargo_kg);
        break;
      case TaskKind::HealthyFleet:
        if (landed || profit_day) {
          const double bound = t.threshold;
          // all_of is true for an empty fleet, hence the separate test. An aircraft exactly at the
          // bound does not pass.
          const bool healthy = !aircraft.empty() && std::all_of(aircraft.begin(), aircraft.end(), [bound](const Aircraft& a) {
                                 return a.condition > bound;
                               });
          if (healthy) complete();
        }
        break;
      case TaskKind::Invest:
        if (investment) complete();
        break;
      case TaskKind::TrainStaff:
        if (trained) t.advance(trained->count);
        break;
    }
  }

  if (profit_day) daily.game_day_cancels = 0;
}

// ---------------------------------------------------------------------------
// Claims and rewards
// ---------------------------------------------------------------------------

std::expected<void, std::string> GameState::claim_task(uint64_t index) {
  if (index >= daily.tasks.size()) return std::unexpected(std::string("No such task."));
  DailyTask& task = daily.tasks[static_cast<std::size_t>(index)];
  if (task.claimed) return std::unexpected(std::string("Already claimed."));
  if (!task.finished()) return std::unexpected(std::string("That task is not finished yet."));

  // Marked before the all_claimed test below, which must count this task too.
  task.claimed = true;
  const Reward reward = task.reward;
  pay_reward(reward.cash, reward.xp, "Daily task complete", daily::task_text(task));

  const bool all_claimed =
      std::all_of(daily.tasks.begin(), daily.tasks.end(), [](const DailyTask& t) { return t.claimed; });
  // bonus_paid lets the bonus and the streak step happen once per drawn set.
  if (!daily.bonus_paid && all_claimed) {
    const design::DailyConfig& cfg = design.daily;
    daily.bonus_paid = true;
    // Grown by the level reached with this task's own experience.
    const Reward bonus = scaled(airline.xp, cfg.reward_growth_per_level, cfg.all_done.cash, cfg.all_done.xp);
    pay_reward(bonus.cash, bonus.xp, "Daily tasks: all done", "Every task for today is finished.");
    daily.streak = num::add_sat<uint32_t>(daily.streak, 1);
    // With streak_days at 7, the seventh full day raises the streak to 7, pays the extra reward
    // and starts again from 0, so the next payment needs seven more days.
    if (daily.streak >= cfg.streak_days) {
      daily.streak = 0;
      const Reward streak =
          scaled(airline.xp, cfg.reward_growth_per_level, cfg.streak_bonus.cash, cfg.streak_bonus.xp);
      pay_reward(streak.cash, streak.xp, "Daily task streak",
                 fmt::format("All tasks finished {} days in a row.", cfg.streak_days));
    }
  }
  return {};
}

void GameState::pay_reward(int64_t reward_cash, uint64_t reward_xp, std::string_view title, std::string_view text) {
  if (reward_cash > 0) post(TxCategory::Rewards, reward_cash, fmt::format("{}: {}", title, text));

  std::string suffix;
  if (reward_cash != 0 && reward_xp != 0)
    suffix = fmt::format(" +{}, +{} XP.", fmt_money(reward_cash), reward_xp);
  else if (reward_cash != 0)
    suffix = fmt::format(" +{}.", fmt_money(reward_cash));
  else if (reward_xp != 0)
    suffix = fmt::format(" +{} XP.", reward_xp);

  // A text that already ends with a full stop keeps just one.
  const std::string joined = fmt::format("{}.{}", text, suffix);
  std::string body;
  body.reserve(joined.size());
  for (std::size_t i = 0; i < joined.size(); ++i) {
    body += joined[i];
    // Skips the second stop of a pair, so a text ending in "finished." does not come out with two
    // once the joining stop is added.
    if (joined[i] == '.' && i + 1 < joined.size() && joined[i + 1] == '.') ++i;
  }
  notify(NoteLevel::Success, NoteCategory::System, std::string(title), std::move(body));
  // Added before returning, because claim_task then scales the all-done bonus from airline.xp.
  if (reward_xp != 0) add_xp(reward_xp);
}

}  // namespace engine::state
