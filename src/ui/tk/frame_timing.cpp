/*
 * Gathers frame times and turns each batch into one line of text. add collects frames until a
 * report is full, finish flushes the remainder, and both format through frame_times_line. The
 * batch is cleared after a report, so no frame counts twice.
 */
#include "ui/tk/frame_timing.hpp"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

namespace ui::tk {

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const std::size_t mid = values.size() / 2;
  // Afterwards nothing before mid exceeds values[mid], so the lower middle is the largest of that
  // part: 4, 1, 3, 2 gives upper 3, lower 2, median 2.5.
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
  if (values.size() % 2 == 1) return values[mid];
  const double upper = values[mid];
  const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(mid));
  return (lower + upper) / 2.0;
}

double process_cpu_ms() {
#if defined(__unix__) || defined(__APPLE__)
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) == 0) return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
#endif
  return -1.0;
}

std::string frame_times_line(uint64_t first_nr, const std::vector<FrameTimes::Frame>& frames) {
  if (frames.empty()) return {};
  std::vector<double> whole, build, draw, cpu;
  double worst = 0.0;
  for (const FrameTimes::Frame& f : frames) {
    whole.push_back(f.total());
    build.push_back(f.build_ms);
    draw.push_back(f.draw_ms);
    if (f.cpu_ms >= 0.0) cpu.push_back(f.cpu_ms);
    worst = std::max(worst, f.total());
  }
  // One frame of unknown processor time drops this figure, whose median would otherwise cover
  // fewer frames than the others.
  const std::string processor = cpu.size() == frames.size() ? fmt::format(", processor {:.1f} ms", median(cpu)) : "";
  // The last number assumes consecutive frames: 2 + 60 - 1 = 61.
  return fmt::format(
      "frames {}–{}: whole frame median {:.1f} ms, worst {:.1f} ms (build {:.2f} ms, drawing and swap {:.1f} ms{}, "
      "medians)",
      first_nr, first_nr + frames.size() - 1, median(whole), worst, median(build), median(draw), processor);
}

std::string FrameTimes::add(uint64_t frame_nr, Frame f) {
  if (frames.empty()) first_nr = frame_nr;
  frames.push_back(f);
  if (frames.size() < FRAMES_PER_REPORT) return {};
  std::string line = frame_times_line(first_nr, frames);
  frames.clear();
  return line;
}

std::string FrameTimes::finish() {
  std::string line;
  // Fewer than five leftover frames are discarded unreported.
  if (frames.size() >= FEWEST_REPORTED) line = frame_times_line(first_nr, frames);
  frames.clear();
  return line;
}

}  // namespace ui::tk
