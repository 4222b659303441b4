// Whole-frame timing of the window: with TARNWICK_TIMING set, the runner
// times every frame from the start of its build to the return of its swap
// (what a player waits for between two pictures, the driver's drawing
// included) and prints, every FRAMES_PER_REPORT frames and once more at the
// end, the median and the worst of the frames since the last line, with the
// build's and the drawing's share, and the processor time the process spent
// on a frame, all its threads together (a software GL driver's included):
// on a busy machine that moves less than the clock. The first frame is
// start-up's (see startup.hpp) and is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui::tk {

struct FrameTimes {
  static constexpr std::size_t FRAMES_PER_REPORT = 60;
  // A last line for fewer frames than this would say little.
  static constexpr std::size_t FEWEST_REPORTED = 5;

  struct Frame {
    double build_ms = 0.0;  // the application's frame: layout and painting
    double draw_ms = 0.0;   // uploads, the GL drawing and the swap
    double cpu_ms = -1.0;   // the process's processor time, all threads; < 0: unknown
    double total() const { return build_ms + draw_ms; }
  };
  std::vector<Frame> frames;  // since the last line
  uint64_t first_nr = 0;      // the window's number of frames[0]

  // Adds a frame; returns the line to print when it completes a report.
  std::string add(uint64_t frame_nr, Frame f);
  // The line for the frames not reported yet (empty when too few), once.
  std::string finish();
};

// The median of the values (the mean of the middle two for an even count);
// 0 for none.
double median(std::vector<double> values);
// The processor time of the whole process so far, in milliseconds, all
// threads together; negative where the platform does not tell.
double process_cpu_ms();
// "frames 2–61: whole frame median 12.4 ms, worst 20.1 ms (build 1.10 ms,
// drawing and swap 11.3 ms, processor 15.0 ms, medians)"; the processor
// time is left out when unknown.
std::string frame_times_line(uint64_t first_nr, const std::vector<FrameTimes::Frame>& frames);

}  // namespace ui::tk
