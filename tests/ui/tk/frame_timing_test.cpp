/*
 * Checks how per-frame timings become text: a collector is fed numbered frames and hands back a
 * line when a report is full, an empty string otherwise, and finish() gives what is left over. The
 * median, the line's wording and the processor clock are also checked directly.
 */
#include "ui/tk/frame_timing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tk = ui::tk;

TEST(FrameTiming, MedianOfOddEvenAndNoValues) {
  struct Case {
    std::vector<double> values;
    double median;
  };
  const Case cases[] = {
      {{}, 0.0},
      {{7.0}, 7.0},
      {{9.0, 1.0, 5.0}, 5.0},
      {{4.0, 1.0, 3.0, 100.0}, 3.5},  // the middle two, whatever the outlier
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(tk::median(c.values), c.median) << c.values.size() << " values";
}

TEST(FrameTiming, ReportsEverySixtyFramesAndTheRestAtTheEnd) {
  tk::FrameTimes times;
  std::vector<std::string> lines;
  // Frames 2 to 128 are 127 frames: two full reports of 60, ending at 61 and 121, and 7 left for
  // finish().
  for (uint64_t nr = 2; nr < 2 + 2 * tk::FrameTimes::FRAMES_PER_REPORT + 7; ++nr) {
    // One slow frame in the first report; it is its worst, not its median.
    const double build = nr == 10 ? 50.0 : 1.0;
    if (std::string line = times.add(nr, {build, 9.0, 12.0}); !line.empty()) lines.push_back(line);
  }
  // Stops the test here on a wrong count, since lines[0] and lines[1] are read below.
  ASSERT_EQ(lines.size(), 2u);
  // The whole frame is build plus drawing: 1 + 9 = 10 as median, 50 + 9 = 59 at worst; the
  // processor's 12 is not added.
  EXPECT_EQ(lines[0],
            "frames 2–61: whole frame median 10.0 ms, worst 59.0 ms (build 1.00 ms, drawing and swap 9.0 ms, "
            "processor 12.0 ms, medians)");
  EXPECT_NE(lines[1].find("frames 62–121:"), std::string::npos) << lines[1];
  const std::string last = times.finish();
  EXPECT_NE(last.find("frames 122–128:"), std::string::npos) << last;
  EXPECT_EQ(times.finish(), "") << "the rest is reported once";
}

TEST(FrameTiming, ProcessorTimeOnlyWhenEveryFrameHasIt) {
  // A negative third value marks a frame without processor time; one such frame drops that part
  // for the whole line.
  const std::vector<tk::FrameTimes::Frame> some = {{1.0, 2.0, 5.0}, {1.0, 2.0, -1.0}};
  EXPECT_EQ(tk::frame_times_line(2, some).find("processor"), std::string::npos);
#if defined(__unix__)
  EXPECT_GE(tk::process_cpu_ms(), 0.0) << "a POSIX system tells its processor time";
#endif
}

TEST(FrameTiming, TooFewFramesAtTheEndPrintNothing) {
  tk::FrameTimes times;
  // Feeds one frame fewer than the minimum, so finish() has frames left but must stay silent.
  for (uint64_t nr = 2; nr < 2 + tk::FrameTimes::FEWEST_REPORTED - 1; ++nr) EXPECT_EQ(times.add(nr, {1.0, 1.0}), "");
  EXPECT_EQ(times.finish(), "");
}
