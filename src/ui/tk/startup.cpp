#include "ui/tk/startup.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/resource.h>
#endif

namespace ui::tk::startup {

namespace {

using Clock = std::chrono::steady_clock;

struct Mark {
  std::string_view phase;
  double at;        // seconds since launch
  std::thread::id thread;
  long faults;      // the thread's page faults so far, -1 when unknown
};

// Page faults of the calling thread: on some virtual machines a first touch
// of a page costs ~10 us, so they explain much of a slow phase.
long thread_faults() {
#ifdef __linux__
  rusage use{};
  if (getrusage(RUSAGE_THREAD, &use) == 0) return use.ru_minflt + use.ru_majflt;
#endif
  return -1;
}

struct Log {
  std::mutex mutex;
  std::vector<Mark> marks;
  double launch_to_first_mark = -1.0;  // the time before main, when known
  Clock::time_point first;
  std::thread::id main_thread;
  bool reported = false;
};

Log& log() {
  static Log l;
  return l;
}

// Seconds from the process's start to now, from the kernel's start time of
// the process (in clock ticks since boot); negative when unknown.
double since_process_start() {
#ifdef __linux__
  std::ifstream f("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name in field 2 may hold spaces; count fields after its ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long start_ticks = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start_ticks = std::strtoull(field.c_str(), nullptr, 10);
  const long hz = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (start_ticks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(start_ticks) / double(hz);
#else
  return -1.0;
#endif
}

}  // namespace

bool enabled() {
  static const bool on = [] {
    const char* v = std::getenv("TARNWICK_TIMING");
    return v != nullptr && *v != '\0' && std::string_view(v) != "0";
  }();
  return on;
}

void mark(std::string_view phase) {
  if (!enabled()) return;
  Log& l = log();
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(l.mutex);
  if (l.marks.empty() && l.launch_to_first_mark < 0.0) {
    l.first = now;
    l.launch_to_first_mark = std::max(0.0, since_process_start());
    l.main_thread = std::this_thread::get_id();
  }
  const double at = l.launch_to_first_mark + std::chrono::duration<double>(now - l.first).count();
  l.marks.push_back({phase, at, std::this_thread::get_id(), thread_faults()});
}

void report() {
  if (!enabled()) return;
  Log& l = log();
  std::lock_guard lock(l.mutex);
  if (l.reported || l.marks.empty()) return;
  l.reported = true;
  std::fprintf(stderr, "start-up (ms from launch; the kernel's start time is only good to 10 ms; page faults of the phase):\n");
  // Phases of other threads (the start-up workers) run beside the main
  // thread's: each counts from the previous mark of its own thread, a
  // thread's first from the main thread's mark before it.
  // The fault column counts the marking thread's page faults in the phase.
  struct Lane {
    std::thread::id thread;
    double at;
    long faults;
  };
  std::vector<Lane> last;  // per worker: its previous mark
  double prev_main = 0.0;
  long faults_main = 0;
  for (const Mark& m : l.marks) {
    double prev = prev_main;
    long prev_faults = faults_main;
    std::size_t lane = 0;
    if (m.thread != l.main_thread) {
      auto it = std::find_if(last.begin(), last.end(), [&](const Lane& e) { return e.thread == m.thread; });
      if (it == last.end()) it = last.insert(last.end(), {m.thread, prev_main, 0});
      prev = it->at;
      prev_faults = it->faults;
      it->at = m.at;
      it->faults = m.faults;
      lane = std::size_t(it - last.begin()) + 1;
    } else {
      prev_main = m.at;
      faults_main = m.faults;
    }
    char tag[40] = "";
    if (lane > 0) std::snprintf(tag, sizeof tag, "[worker %zu] ", lane);
    char faults[24] = "";
    if (m.faults >= 0 && prev_faults >= 0) std::snprintf(faults, sizeof faults, "%6ld", m.faults - prev_faults);
    std::fprintf(stderr, "  %8.1f  %+7.1f  %6s  %s%.*s\n", m.at * 1e3, (m.at - prev) * 1e3, faults, tag,
                 int(m.phase.size()), m.phase.data());
  }
}

}  // namespace ui::tk::startup
