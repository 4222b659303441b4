// Marketing campaigns and the midnight route loss warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/campaigns.hpp"
#include "engine/format.hpp"
#include "engine/state.hpp"
#include "finance_fixture.hpp"

namespace {

using namespace finance_fixture;
using engine::daily::DailyTask;
using engine::daily::TaskKind;
using engine::state::Campaign;
using engine::state::CampaignKind;
using engine::state::NoteCategory;
using engine::state::NoteLevel;
using engine::state::Route;

// Launches each kind in a game of its own, then checks every effect of the launch: the ledger
// line, the cash, the campaign record, the notice and the daily task.
TEST(StartCampaign, ChargesRunsAndAnnouncesEachKind) {
  struct Case {
    CampaignKind kind;
    int64_t cost;
    uint64_t minutes;
    std::string line;
    std::string notice;
  };
  // The minutes are the days named in the notice times 1,440: 7 days give 10,080, 10 give 14,400
  // and 14 give 20,160.
  const std::vector<Case> cases = {
      {CampaignKind::Regional, 400'000, 10'080, "Regional marketing campaign", "The Regional campaign runs for 7 days."},
      {CampaignKind::National, 1'500'000, 14'400, "National marketing campaign",
       "The National campaign runs for 10 days."},
      {CampaignKind::Global, 5'000'000, 20'160, "Global marketing campaign", "The Global campaign runs for 14 days."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    GameState g = airline(10'000'000, 3);
    DailyTask invest;
    invest.kind = TaskKind::Invest;
    // With a target of 1, any amount spent completes the task. It replaces the whole task list
    // before the launch, so index 0 is certain to be this one.
    invest.target = 1;
    g.daily.tasks = {invest};
    const uint64_t now = g.minute;
    // Remembers the ledger's length before the launch, so the comparison covers only the lines the
    // launch adds.
    const std::size_t mark = g.ledger.entries.size();
    ASSERT_TRUE(g.start_campaign(c.kind).has_value());
    EXPECT_EQ(lines_since(g, mark), (std::vector<Line>{{TxCategory::Marketing, -c.cost, c.line}}));
    EXPECT_EQ(g.cash, 10'000'000 - c.cost);
    EXPECT_EQ(g.campaigns, (std::vector<Campaign>{{c.kind, now, now + c.minutes}}));
    EXPECT_EQ(g.notifications.front().level, NoteLevel::Success);
    EXPECT_EQ(g.notifications.front().category, NoteCategory::Finance);
    EXPECT_EQ(g.notifications.front().title, "Campaign launched");
    EXPECT_EQ(g.notifications.front().text, c.notice);
    EXPECT_TRUE(g.daily.tasks[0].finished());  // the investment reached the daily tasks
  }
}

TEST(StartCampaign, OneRunningCampaignPerKind) {
  GameState g = airline(10'000'000);
  ASSERT_TRUE(g.start_campaign(CampaignKind::Regional).has_value());
  // Taken after the first launch, so the comparison shows that a refused second launch changes
  // nothing at all: no charge, no record, no notice.
  const GameState before = g;
  EXPECT_EQ(g.start_campaign(CampaignKind::Regional).error(), "That campaign is already running.");
  EXPECT_TRUE(same_state(g, before));
  EXPECT_TRUE(g.start_campaign(CampaignKind::National).has_value());
  EXPECT_EQ(g.campaigns.size(), 2u);

  // Once the Regional one has ended the kind can run again, even before the
  // daily drifts have removed the old record.
  g.minute = g.campaigns[0].end;
  EXPECT_TRUE(g.start_campaign(CampaignKind::Regional).has_value());
}

TEST(StartCampaign, ShortCashGivesTheSharedRefusal) {
  // One short of the 400,000 price, the closest a balance can come and still be refused.
  GameState g = airline(399'999);
  const GameState before = g;
  EXPECT_EQ(g.start_campaign(CampaignKind::Regional).error(),
            "Not enough cash: this needs R 400,000 but you have R 399,999.");
  EXPECT_TRUE(same_state(g, before));
  // The value 7 matches none of the three kinds. Cash is still short here, yet the answer names
  // the unknown kind, so that refusal takes precedence over the cash one.
  EXPECT_EQ(g.start_campaign(static_cast<CampaignKind>(7)).error(), "Unknown campaign.");
  EXPECT_TRUE(same_state(g, before));
}

TEST(ActiveCampaign, RunsFromStartUntilJustBeforeEnd) {
  GameState g = airline(10'000'000);
  const uint64_t m = g.minute;
  ASSERT_TRUE(g.start_campaign(CampaignKind::Regional).has_value());
  // The run includes its start and excludes its end: with 10,080 minutes from m, minute m + 10,079
  // is the last one running. The clock is set directly rather than played forward, so the record
  // itself stays unchanged throughout.
  const std::vector<std::pair<uint64_t, bool>> at = {{m - 1, false}, {m, true}, {m + 10'079, true}, {m + 10'080, false}};
  for (const auto& [minute, running] : at) {
    g.minute = minute;
    EXPECT_EQ(g.active_campaign(CampaignKind::Regional).has_value(), running) << minute;
    EXPECT_FALSE(g.active_campaign(CampaignKind::Global).has_value());
  }
  // The loop leaves the clock at the end minute, where nothing is running, so it goes back to the
  // start before the record is read.
  g.minute = m;
  EXPECT_EQ(g.active_campaign(CampaignKind::Regional), (Campaign{CampaignKind::Regional, m, m + 10'080}));
}

TEST(CampaignReputationGain, SumsRunningCampaignsWithMarketingResearch) {
  GameState g = airline(0);
  g.minute = 5'000;
  g.campaigns = {{CampaignKind::Regional, 0, 10'000},
                 {CampaignKind::Global, 0, 20'000},
                 {CampaignKind::National, 6'000, 20'000}};  // not started yet
  // The 0.85 is the Regional and Global gains together. National starts at minute 6,000, after the
  // current 5,000, and adds nothing.
  EXPECT_NEAR(engine::campaigns::campaign_reputation_gain(g), 0.85, 1e-12);
  // Level 2 research scales the whole sum by 1.5, from 0.85 to 1.275.
  g.research.levels[static_cast<std::size_t>(engine::state::ResearchArea::Marketing)] = 2;
  EXPECT_NEAR(engine::campaigns::campaign_reputation_gain(g), 0.85 * 1.5, 1e-12);
}

// ---------------------------------------------------------------------------
// Route loss warnings
// ---------------------------------------------------------------------------

Route& add_route(GameState& g, std::string_view from, std::string_view to) {
  Route r;
  r.id = g.next_id++;
  r.origin = row(from);
  r.dest = row(to);
  g.routes.push_back(r);
  // The reference points into the routes vector, so adding another route may invalidate it. Tests
  // with several routes reach the earlier ones by index.
  return g.routes.back();
}

// The midnight check at the start of `today`.
void check_at(GameState& g, uint32_t today) {
  // Widened before multiplying, because the test with huge days passes a day close to UINT32_MAX,
  // whose minutes don't fit in 32 bits.
  g.minute = uint64_t{today} * DAY;
  g.route_loss_warnings();
}

std::size_t warnings(const GameState& g) {
  std::size_t n = 0;
  // Each match adds 1 through the bool. Warnings are recognised by exact title, so rewording the
  // title in the engine makes this count 0.
  for (const auto& note : g.notifications) n += note.title == "Route is losing money";
  return n;
}

// A warning needs a negative profit sum and at least four flights, both taken over the seven days
// before today. For day 12 the window is days 5 to 11.
TEST(RouteLossWarnings, WarnsLosingRoutesThatFlewEnough) {
  struct Case {
    std::string name;
    // Both lists hold pairs of a day and that day's figure: profit here, number of flights below.
    std::vector<std::pair<uint32_t, int64_t>> profit;
    std::vector<std::pair<uint32_t, uint32_t>> flights;
    uint32_t today;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"loss with four flights", {{10, -5'000}}, {{10, 4}}, 12, true},
      {"loss with three flights", {{10, -5'000}}, {{10, 3}}, 12, false},
      {"flights spread over the window", {{8, -1}}, {{5, 2}, {8, 1}, {11, 1}}, 12, true},
      {"flights before the window do not count", {{8, -1}}, {{4, 9}, {8, 3}}, 12, false},
      {"profit outweighs the loss", {{8, -5'000}, {9, 6'000}}, {{8, 6}}, 12, false},
      {"break-even is no loss", {{8, -5'000}, {9, 5'000}}, {{8, 6}}, 12, false},
      {"a loss older than seven days is forgotten", {{4, -5'000}, {5, 1'000}}, {{5, 9}}, 12, false},
      {"the first day of the window counts", {{5, -5'000}}, {{5, 9}}, 12, true},
      {"today's entries are outside the loss window", {{12, -5'000}}, {{12, 9}}, 12, false},
      // The first week of a game: the window starts at day 0, never wraps.
      {"day 0: nothing has been flown yet", {{0, -5'000}}, {{0, 9}}, 0, false},
      {"day 1 sees day 0", {{0, -5'000}}, {{0, 9}}, 1, true},
      {"day 3 sees days 0 to 2", {{0, -100}, {2, -100}}, {{0, 2}, {2, 2}}, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState g = airline(0);
    Route& r = add_route(g, "JNB", "CPT");
    r.daily_profit = c.profit;
    r.daily_flights = c.flights;
    check_at(g, c.today);
    EXPECT_EQ(warnings(g), c.warned ? 1u : 0u);
    // A last warning day of 0 stands for no warning so far. The day 1 case relies on this: counted
    // as a real warning on day 0, it would silence the route for the week.
    EXPECT_EQ(g.routes[0].last_loss_warning_day, c.warned ? c.today : 0u);
  }
}

TEST(RouteLossWarnings, TextAndAtMostOncePerWeek) {
  GameState g = airline(0);
  add_route(g, "JNB", "CPT");
  Route& other = add_route(g, "JNB", "DUR");
  // The history runs to day 39, well past the days checked, so entries for today and later must be
  // left out for the total in the text to come out right.
  for (uint32_t d = 0; d < 40; ++d) {
    g.routes[0].daily_profit.push_back({d, -2'500});
    g.routes[0].daily_flights.push_back({d, 2});
    other.daily_profit.push_back({d, 1'000});
    other.daily_flights.push_back({d, 2});
  }
  check_at(g, 10);
  ASSERT_EQ(warnings(g), 1u);
  const auto& n = g.notifications.front();
  EXPECT_EQ(n.level, NoteLevel::Warning);
  EXPECT_EQ(n.category, NoteCategory::Route);
  // On day 10 the window is days 3 to 9, and seven losses of 2,500 make 17,500, shown as 17.5K.
  EXPECT_EQ(n.text, "JNB-CPT lost R 17.5K over the last 7 days. Review its schedule and fares.");
  EXPECT_EQ(g.routes[0].last_loss_warning_day, 10u);
  EXPECT_EQ(g.routes[1].last_loss_warning_day, 0u);  // a profitable route is left alone

  // Days 11 to 16 fall less than a week after the warning on day 10 and stay silent, though the
  // route keeps losing. Day 17 is exactly seven days later and warns again.
  for (uint32_t d = 11; d < 17; ++d) check_at(g, d);
  EXPECT_EQ(warnings(g), 1u);
  check_at(g, 17);
  EXPECT_EQ(warnings(g), 2u);
  EXPECT_EQ(g.routes[0].last_loss_warning_day, 17u);
}

TEST(RouteLossWarnings, ProfitableWeekLeavesTheLastWarningDay) {
  GameState g = airline(0);
  Route& r = add_route(g, "JNB", "CPT");
  // Ten days before the check, so the weekly limit isn't what holds the warning back. Nine flights
  // are enough too, which leaves the profit as the only reason for silence.
  r.last_loss_warning_day = 20;
  r.daily_profit = {{25, 9'000}};
  r.daily_flights = {{25, 9}};
  check_at(g, 30);
  EXPECT_EQ(warnings(g), 0u);
  EXPECT_EQ(g.routes[0].last_loss_warning_day, 20u);
}

TEST(RouteLossWarnings, HugeDaysNeverOverflow) {
  GameState g = airline(0);
  Route& r = add_route(g, "JNB", "CPT");
  // In 32 bits, UINT32_MAX - 2 plus 7 wraps to 4, and any late day would then look due.
  r.last_loss_warning_day = UINT32_MAX - 2;  // + 7 must not wrap into "long ago"
  r.daily_profit = {{UINT32_MAX - 3, -1}};
  r.daily_flights = {{UINT32_MAX - 3, 9}};
  // Only one day after the last warning. The loss and the nine flights lie inside the window, so
  // the weekly limit alone must keep the route quiet.
  check_at(g, UINT32_MAX - 1);
  EXPECT_EQ(warnings(g), 0u);
}

}  // namespace
