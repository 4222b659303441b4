// Experience levels and achievements. The level is never stored: it is
// recomputed from xp wherever it is needed, so a save holds only xp and the
// list of earned achievements.
#include "engine/progression.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "data/aircraft.hpp"
#include "data/airports.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/queries.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"
#include "engine/unlocks.hpp"

namespace engine::state {

using design::Feature;
using progression::Achievement;
using progression::Goal;

namespace {

// Takes two categories so that one search can accept either; a caller that wants a single category
// passes it twice. How an aircraft is held is not looked at, so a leased one counts as much as a
// bought one.
bool owns_category(const GameState& g, data::aircraft::Category a, data::aircraft::Category b) {
  return std::any_of(g.aircraft.begin(), g.aircraft.end(), [&](const Aircraft& ac) {
    auto c = GameState::ac_type(ac).category;
    return c == a || c == b;
  });
}

// One route between two continents is enough, whichever way round it is stored. The range check on
// both rows has to come before the catalogue is indexed.
bool has_intercontinental_route(const GameState& g) {
  using data::airports::AIRPORTS;
  return std::any_of(g.routes.begin(), g.routes.end(), [](const Route& r) {
    // Rows outside the catalogue can only come from a damaged save; they
    // prove nothing.
    if (r.origin >= AIRPORTS.size() || r.dest >= AIRPORTS.size()) return false;
    return AIRPORTS[static_cast<std::size_t>(r.origin)].continent !=
           AIRPORTS[static_cast<std::size_t>(r.dest)].continent;
  });
}

// Share of on-time landings in percent, 0 before any landing.
double on_time_percent(const Stats& s) {
  // The saturating sum cannot wrap round to zero, so the zero test below is enough to keep the
  // division defined.
  uint64_t landed = num::add_sat(s.on_time, s.delayed);
  if (landed == 0) return 0.0;
  return 100.0 * static_cast<double>(s.on_time) / static_cast<double>(landed);
}

// Tells whether the condition holds at this moment, without asking whether the achievement was
// already granted. Counts are turned into double because the target is one.
bool goal_met(const GameState& g, const Achievement& a) {
  const Stats& s = g.stats;
  switch (a.goal) {
    case Goal::Flights: return static_cast<double>(s.flights) >= a.target;
    case Goal::Passengers: return static_cast<double>(queries::passengers(s.pax)) >= a.target;
    case Goal::Fleet: return static_cast<double>(g.aircraft.size()) >= a.target;
    case Goal::Routes: return static_cast<double>(g.routes.size()) >= a.target;
    case Goal::ProfitDay: return s.best_day_profit > 0;
    case Goal::Cash: return static_cast<double>(g.cash) >= a.target;
    case Goal::WideBody:
      return owns_category(g, data::aircraft::Category::WideBody, data::aircraft::Category::Jumbo);
    case Goal::Freighter:
      return owns_category(g, data::aircraft::Category::Freighter, data::aircraft::Category::Freighter);
    case Goal::Superjumbo:
      return std::any_of(g.aircraft.begin(), g.aircraft.end(),
                         [](const Aircraft& ac) { return GameState::ac_type(ac).code == "A388"; });
    case Goal::Reputation: return g.airline.reputation >= a.target;
    case Goal::Level: return static_cast<double>(g.airline_level()) >= a.target;
    case Goal::Bases: return static_cast<double>(g.bases().size()) >= a.target;
    case Goal::Intercontinental: return has_intercontinental_route(g);
    // The limits are written here and not read from the row: its target of 95 serves only the
    // progress figure. With 100 landings, 95 on time pass and 94 do not. The flight count is
    // tested separately from the landings.
    case Goal::OnTime: {
      uint64_t landed = num::add_sat(s.on_time, s.delayed);
      return s.flights >= 100 && landed > 0 &&
             static_cast<double>(s.on_time) / static_cast<double>(landed) >= 0.95;
    }
    case Goal::ResearchFirst:
      return std::any_of(g.research.levels.begin(), g.research.levels.end(), [](uint8_t l) { return l > 0; });
    case Goal::ResearchAll:
      return std::all_of(g.research.levels.begin(), g.research.levels.end(), [](uint8_t l) { return l >= 3; });
  }
  // Reached only when the goal byte is none of the listed values.
  return false;
}

// How far the airline is, before capping at the target.
double goal_current(const GameState& g, const Achievement& a) {
  const Stats& s = g.stats;
  switch (a.goal) {
    case Goal::Flights: return static_cast<double>(s.flights);
    case Goal::Passengers: return static_cast<double>(queries::passengers(s.pax));
    case Goal::Fleet: return static_cast<double>(g.aircraft.size());
    case Goal::Routes: return static_cast<double>(g.routes.size());
    // A negative balance reads as no progress instead of a figure below zero.
    case Goal::Cash: return static_cast<double>(std::max<int64_t>(g.cash, 0));
    case Goal::Reputation: return g.airline.reputation;
    case Goal::Level: return static_cast<double>(g.airline_level());
    case Goal::Bases: return static_cast<double>(g.bases().size());
    case Goal::OnTime:
      // The percentage is scaled by how much of the 100 flights is done, so a perfect start does
      // not fill the bar at once: 50 flights at 90% on time give 0.5 x 90 = 45 of 95.
      return std::min(static_cast<double>(s.flights) / 100.0, 1.0) * on_time_percent(s);
    case Goal::ResearchAll: {
      double sum = 0;
      // Capped per area, so a higher level in one cannot make up for another. Eight areas at 3
      // give the row's target of 24; seven at 3 and one at 0 give 21.
      for (uint8_t l : g.research.levels) sum += std::min<uint8_t>(l, 3);
      return sum;
    }
    // Goals without a count jump from 0 to 1, which fits the target of 1 in their rows.
    case Goal::ProfitDay:
    case Goal::WideBody:
    case Goal::Freighter:
    case Goal::Superjumbo:
    case Goal::Intercontinental:
    case Goal::ResearchFirst: return goal_met(g, a) ? 1.0 : 0.0;
  }
  return 0.0;
}

// Begins with a space because it is put right after the description's full stop. A reward of zero
// is left out: 100 XP and no cash give " +100 XP.", and neither gives an empty text.
std::string reward_suffix(uint64_t xp, int64_t cash) {
  if (xp > 0 && cash > 0) return fmt::format(" +{} XP, +{}.", xp, fmt_money(cash));
  if (xp > 0) return fmt::format(" +{} XP.", xp);
  if (cash > 0) return fmt::format(" +{}.", fmt_money(cash));
  return {};
}

template <class List>
std::string join(const List& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

// Worked out on every call, so writing airline.xp changes the level at once. add_xp relies on this
// when it swaps the totals.
uint32_t GameState::airline_level() const { return progression::level_for_xp(airline.xp); }

// Compares the level before and after the gain, and for each level reached sends a notice naming
// the aircraft types and features that came with it.
void GameState::add_xp(uint64_t amount) {
  const uint32_t old_level = airline_level();
  const uint64_t old_xp = airline.xp;
  // No upper limit in play, but a wrapped total would drop the level.
  const uint64_t new_xp = num::add_sat(old_xp, amount);
  airline.xp = new_xp;
  const uint32_t new_level = airline_level();
  // At the top level the two are equal as well, so further experience is still added but announces
  // nothing.
  if (new_level == old_level) return;
  // Most experience changes no level: what was locked before is looked at
  // only when one is reached, with the old total put back for the look.
  airline.xp = old_xp;
  // Must run while the old total is in place, and newly_unlocked after the new one is back;
  // otherwise the two looks would not differ by the level.
  const std::vector<Feature> before = locked_features();
  airline.xp = new_xp;
  const std::vector<Feature> opened = newly_unlocked(before);

  // One gain can pass several levels, and each gets its own notice: from 0, a gain of 3,000 XP
  // passes 500 and 2,828 and so reports levels 2 and 3.
  for (uint32_t level = old_level + 1; level <= new_level; ++level) {
    std::string body;
    std::vector<std::string_view> types = unlocked_types_at(level);
    // The space at the end parts this sentence from the features' one; when no features follow,
    // the trim below removes it.
    if (!types.empty()) body += fmt::format("Aircraft unlocked: {}. ", join(types));
    std::vector<std::string_view> feats;
    for (Feature f : opened)
      if (design.rule(f).level == level) feats.push_back(unlocks::feature_label(f));
    if (!feats.empty()) body += fmt::format("Features unlocked: {}.", join(feats));
    if (body.empty()) body = "Keep growing your airline.";
    notify(NoteLevel::Success, NoteCategory::System, fmt::format("Level {} reached", level),
           std::string(text::trim(body)), NoteKind::LevelUp);
  }
}

std::vector<std::string_view> GameState::unlocked_types_at(uint32_t level) const {
  std::vector<std::string_view> out;
  for (const data::aircraft::AircraftType& t : data::aircraft::AIRCRAFT_TYPES)
    if (type_required_level(t.code) == level) out.push_back(t.name);
  return out;
}

// Goes by the design rules alone, so it lists every feature tied to the level, while add_xp names
// only those that were locked until then. Levels 0 and 1 give an empty list.
std::vector<std::string_view> GameState::unlocked_feature_labels(uint32_t level) const {
  std::vector<std::string_view> out;
  if (level < 2) return out;
  for (const Feature f : unlocks::ALL_FEATURES)
    if (design.rule(f).level == level) out.push_back(unlocks::feature_label(f));
  return out;
}

// Looks at the present state only: a cash goal can be earned and later read false here. An unknown
// id is false.
bool GameState::achievement_met(std::string_view id) const {
  const Achievement* row = progression::find_achievement(id);
  return row && goal_met(*this, *row);
}

bool GameState::has_achievement(std::string_view id) const {
  return std::any_of(achievements.begin(), achievements.end(), [&](const auto& e) { return e.first == id; });
}

// Grants one achievement per pass and then scans again, because its rewards may meet another goal.
// Each pass records an id that has_achievement finds from then on, so the loop ends after the
// whole table at the latest.
void GameState::check_achievements() {
  for (;;) {
    const Achievement* grant = nullptr;
    for (const Achievement& row : progression::ACHIEVEMENTS) {
      if (!has_achievement(row.id) && goal_met(*this, row)) {
        grant = &row;
        break;
      }
    }
    if (!grant) return;

    // Taken before the achievement is recorded, so that announce_unlocks has the earlier state to
    // compare with.
    const std::vector<Feature> before = locked_features();
    achievements.emplace_back(std::string(grant->id), minute);
    announce_unlocks(before);
    if (grant->cash > 0) post(TxCategory::Rewards, grant->cash, fmt::format("Achievement: {}", grant->title));
    notify(NoteLevel::Success, NoteCategory::Achievement, fmt::format("Achievement: {}", grant->title),
           fmt::format("{}.{}", grant->description, reward_suffix(grant->xp, grant->cash)));
    // Its level-up notices follow the achievement's own; the next scan starts
    // over at the first row, so what this experience makes true is granted now.
    if (grant->xp > 0) add_xp(grant->xp);
  }
}

// Gives the current figure and the target, or none for an unknown id. An earned achievement stays
// full even if the figure has dropped since. With 250 million in cash, "cash_1b" gives 2.5e8 of
// 1e9.
std::optional<std::pair<double, double>> GameState::achievement_progress(std::string_view id) const {
  const Achievement* row = progression::find_achievement(id);
  if (!row) return std::nullopt;
  if (has_achievement(id)) return std::pair{row->target, row->target};
  return std::pair{std::min(goal_current(*this, *row), row->target), row->target};
}

}  // namespace engine::state
