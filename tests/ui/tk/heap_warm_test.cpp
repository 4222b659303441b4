#include "ui/tk/heap_warm.hpp"

#include <gtest/gtest.h>

namespace tk = ui::tk;

TEST(HeapWarmer, HoldsWholeBlocksUntilReleasedOnce) {
  tk::HeapWarmer warm(9u << 20, 2);
#if defined(__GLIBC__)
  // Rounded up to whole blocks of just under 4 MB each.
  EXPECT_GE(warm.held(), std::size_t(9) << 20);
  EXPECT_LT(warm.held(), std::size_t(13) << 20);
#else
  EXPECT_EQ(warm.held(), 0u);
#endif
  warm.release();
  EXPECT_EQ(warm.held(), 0u);
  warm.release();  // a second release, and the destructor after it, do nothing
  EXPECT_EQ(warm.held(), 0u);
}

TEST(HeapWarmer, OddRequestsTakeNothingOrStillWork) {
  struct Case {
    std::size_t bytes;
    unsigned threads;
    bool holds;
  };
  const Case cases[] = {
      {0, 4, false},        // nothing asked
      {1, 0, true},         // no writer asked for: one writes anyway
      {5u << 20, 64, true}, // more writers than blocks
  };
  for (const Case& c : cases) {
    tk::HeapWarmer warm(c.bytes, c.threads);
#if defined(__GLIBC__)
    EXPECT_EQ(warm.held() > 0, c.holds) << c.bytes << " bytes, " << c.threads << " threads";
#endif
  }  // each destructor joins its writers and frees
  tk::HeapWarmer none;
  EXPECT_EQ(none.held(), 0u);
}
