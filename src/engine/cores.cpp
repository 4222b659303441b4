/*
 * Counts the processors this process may use, trying Linux affinity first, then the standard
 * library, and finally 1.
 */
#include "engine/cores.hpp"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine::cores {

unsigned usable() {
  unsigned n = 0;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = unsigned(CPU_COUNT(&set));
#endif
  if (n == 0) n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace engine::cores
