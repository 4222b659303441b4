/*
 * Checks the notification list that GameState::notify maintains: newest first, stamped with the
 * game minute, numbered from the shared next_id counter and limited to 300 entries.
 */
#include "engine/state.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace engine::state;

TEST(Notify, NewestFirstWithConsecutiveIds) {
  GameState g;
  // Starting values other than the defaults show that ids and times come from the state. The older
  // notice gets 41, the newer 42.
  g.next_id = 41;
  g.minute = 7'777;
  g.notify(NoteLevel::Warning, NoteCategory::Fleet, "Maintenance due", "ZS-ABC is worn.");
  g.notify(NoteLevel::Success, NoteCategory::Finance, "Loan approved", "R 1,000,000 credited.");

  ASSERT_EQ(g.notifications.size(), 2u);
  EXPECT_EQ(g.notifications[0],
            (Notification{42, 7'777, NoteLevel::Success, NoteCategory::Finance, "Loan approved",
                          "R 1,000,000 credited.", false}));
  EXPECT_EQ(g.notifications[1],
            (Notification{41, 7'777, NoteLevel::Warning, NoteCategory::Fleet, "Maintenance due", "ZS-ABC is worn.",
                          false}));
  EXPECT_EQ(g.next_id, 43u);
}

TEST(Notify, CappedAtThreeHundred) {
  GameState g;
  // One more than the limit, so exactly the oldest is dropped. The counter starts at 1, which
  // gives the last notice id 301.
  for (int i = 0; i < 301; ++i) g.notify(NoteLevel::Info, NoteCategory::Flight, "t" + std::to_string(i), "");
  ASSERT_EQ(g.notifications.size(), 300u);
  EXPECT_EQ(g.notifications.front().title, "t300");
  EXPECT_EQ(g.notifications.back().title, "t1");  // t0 dropped
  EXPECT_EQ(g.notifications.front().id, 301u);
  for (std::size_t i = 1; i < g.notifications.size(); ++i)
    EXPECT_GT(g.notifications[i - 1].id, g.notifications[i].id);

  // Read flags set by the interface survive later insertions.
  g.notifications[5].read = true;
  // Inserting at the front moves index 5 to index 6, and the flag must move with its notice.
  g.notify(NoteLevel::Danger, NoteCategory::System, "x", "y");
  EXPECT_TRUE(g.notifications[6].read);
  EXPECT_FALSE(g.notifications[0].read);
  EXPECT_EQ(g.notifications.size(), 300u);
}

// Notices use up ids like other records, so ids of aircraft or routes may have gaps between them.
TEST(Notify, SharesTheIdCounter) {
  GameState g;
  uint32_t aircraft_id = g.next_id++;  // how the engine numbers any record
  g.notify(NoteLevel::Info, NoteCategory::System, "Welcome", "");
  uint32_t route_id = g.next_id++;
  EXPECT_EQ(aircraft_id, 1u);
  EXPECT_EQ(g.notifications.front().id, 2u);
  EXPECT_EQ(route_id, 3u);
}
