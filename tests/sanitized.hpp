// The sanitized run (`make sanitize`) checks every memory access of the game
// and costs many times the normal run: the longest engine plays use a shorter
// length there. The normal run always plays them at full length. The same
// test objects serve both runs, so this is decided when the program starts:
// the run sets TW_SANITIZED, and a program linked with AddressSanitizer is
// recognised on its own.
#pragma once

#include <cstdint>
#include <cstdlib>

#if defined(__GNUC__) && !defined(_WIN32)
extern "C" int __asan_address_is_poisoned(void const volatile* addr) __attribute__((weak));
#endif

namespace sanitized {

inline bool detect() {
  if (const char* flag = std::getenv("TW_SANITIZED"); flag != nullptr && *flag != '\0' && *flag != '0') return true;
#if defined(__GNUC__) && !defined(_WIN32)
  if (&__asan_address_is_poisoned != nullptr) return true;
#endif
  return false;
}

inline const bool BUILD = detect();

// `full` in the normal run, `shortened` under the sanitizers.
inline uint64_t length(uint64_t full, uint64_t shortened) { return BUILD ? shortened : full; }

}  // namespace sanitized
