// The sanitizer build (`make sanitize`, TW_SANITIZED) checks every memory
// access and costs many times the normal run: the longest engine plays use a
// shorter length there. The normal build always runs them at full length.
#pragma once

#include <cstdint>

namespace sanitized {

#ifdef TW_SANITIZED
inline constexpr bool BUILD = true;
#else
inline constexpr bool BUILD = false;
#endif

// `full` in the normal build, `shortened` under the sanitizers.
constexpr uint64_t length(uint64_t full, uint64_t shortened) { return BUILD ? shortened : full; }

}  // namespace sanitized
