// Marketing campaigns and the midnight warning about routes losing money.
#include "engine/campaigns.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "data/airports.hpp"
#include "engine/demand.hpp"
#include "engine/format.hpp"
#include "engine/num.hpp"
#include "engine/research.hpp"

namespace engine::campaigns {

// Checks the index before it is used, so a damaged kind cannot read past the table; callers that
// must refuse such a kind have to test it themselves.
const CampaignInfo& campaign_info(state::CampaignKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return CAMPAIGNS[i < CAMPAIGNS.size() ? i : 0];
}

// Sums the daily points of the running campaigns, then scales the sum once by research. Regional
// and National together at Marketing level 2 give (0.25 + 0.40) * 1.5 = 0.975.
double campaign_reputation_gain(const state::GameState& g) {
  double sum = 0.0;
  for (const state::Campaign& c : g.campaigns)
    if (is_running(c, g.minute)) sum += campaign_info(c.kind).reputation_gain;
  const uint8_t level = research::level_of(g.research, state::ResearchArea::Marketing);
  return sum * (1.0 + MARKETING_LEVEL_BOOST * level);
}

}  // namespace engine::campaigns

namespace engine::state {

namespace {

using data::airports::iata_of;

}  // namespace

std::expected<void, std::string> GameState::start_campaign(CampaignKind kind) {
  // Refused here because campaign_info would quietly turn an unknown kind into Regional and charge
  // for that.
  if (static_cast<std::size_t>(kind) >= campaigns::CAMPAIGNS.size()) return std::unexpected("Unknown campaign.");
  const campaigns::CampaignInfo& info = campaigns::campaign_info(kind);
  if (active_campaign(kind)) return std::unexpected("That campaign is already running.");
  // The last of the refusals: nothing is posted or stored until all of them have passed.
  if (auto ok = ensure_cash(info.cost); !ok) return ok;

  post(TxCategory::Marketing, -info.cost, fmt::format("{} marketing campaign", info.name));
  campaigns.push_back(Campaign{kind, minute, num::add_sat(minute, info.minutes())});
  notify(NoteLevel::Success, NoteCategory::Finance, "Campaign launched",
         fmt::format("The {} campaign runs for {} days.", info.name, info.days));
  task_event(daily::TaskEvent{daily::TaskEvent::Investment{}});
  return {};
}

std::optional<Campaign> GameState::active_campaign(CampaignKind kind) const {
  // Tests the time as well as the kind, so an expired entry still in the list does not block a new
  // start.
  for (const Campaign& c : campaigns)
    if (c.kind == kind && campaigns::is_running(c, minute)) return c;
  return std::nullopt;
}

void GameState::route_loss_warnings() {
  // Days as 64-bit: today - 7 and last + 7 must neither wrap nor overflow.
  const uint64_t today = minute / MINUTES_PER_DAY;
  const uint64_t from = num::sub_sat<uint64_t>(today, campaigns::LOSS_WINDOW_DAYS);

  std::vector<std::pair<std::size_t, int64_t>> losing;
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const Route& r = routes[i];
    // Zero stands for never warned. After a warning on day 14 the route is skipped through day 20
    // and looked at again on day 21.
    if (r.last_loss_warning_day != 0 && today < uint64_t{r.last_loss_warning_day} + campaigns::LOSS_WINDOW_DAYS)
      continue;
    int64_t sum = 0;
    // On day 30 this adds days 23 to 29, the seven that have ended.
    for (const auto& [day, profit] : r.daily_profit)
      if (day >= from && day < today) sum = num::add_sat_i64(sum, profit);
    // Breaking even, or having no history in the window, is not a loss.
    if (sum >= 0) continue;
    uint64_t flown = 0;
    for (const auto& [day, count] : r.daily_flights)
      if (day >= from) flown = num::add_sat(flown, uint64_t{count});
    if (flown > campaigns::LOSS_MIN_FLIGHTS) losing.emplace_back(i, sum);
  }

  const auto day = static_cast<uint32_t>(std::min<uint64_t>(today, UINT32_MAX));
  for (const auto& [i, sum] : losing) {
    Route& r = routes[i];
    r.last_loss_warning_day = day;
    // The smallest int64 has no positive counterpart, so negating it would overflow; it becomes
    // the largest value instead.
    const int64_t loss = sum == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -sum;
    notify(NoteLevel::Warning, NoteCategory::Route, "Route is losing money",
           fmt::format("{} lost {} over the last 7 days. Review its schedule and fares.", route_code(r.origin, r.dest),
                       fmt_money(loss)));
  }
}

}  // namespace engine::state
