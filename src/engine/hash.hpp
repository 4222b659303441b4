// FNV-1a 64-bit: seeds the daily-task draw from the airline code.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::hash {

inline constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
inline constexpr uint64_t FNV_PRIME = 1099511628211ull;

constexpr uint64_t fnv1a64(std::string_view bytes, uint64_t h = FNV_OFFSET) {
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= FNV_PRIME;
  }
  return h;
}

}  // namespace engine::hash
