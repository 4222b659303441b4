// Number helpers shared by the whole engine.
//
// Every place where a real becomes a whole number goes through here: rounding
// is half away from zero, a value outside the target range is held at the
// range's end, and NaN becomes 0. Never cast a double to an integer directly;
// an out-of-range cast is undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine::num {

// Half away from zero (std::round already does this; named for intent).
inline double round_half_away(double x) { return std::round(x); }

// Saturating conversion of an already whole (or truncated) value.
template <typename I>
constexpr I saturate(double x) {
  static_assert(std::is_integral_v<I>);
  if (std::isnan(x)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  // max() of 64-bit types is not representable; 2^63 / 2^64 are the first
  // doubles above the range.
  constexpr double hi_excl = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  if (x <= lo) return std::numeric_limits<I>::min();
  if (x >= hi_excl) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

// Truncates toward zero, then saturates.
template <typename I>
constexpr I trunc_to(double x) { return saturate<I>(std::trunc(x)); }

// Rounds half away from zero, then saturates.
template <typename I>
constexpr I round_to(double x) { return saturate<I>(std::round(x)); }

inline int64_t round_i64(double x) { return round_to<int64_t>(x); }
inline uint64_t round_u64(double x) { return round_to<uint64_t>(x); }
inline uint32_t round_u32(double x) { return round_to<uint32_t>(x); }
inline int32_t round_i32(double x) { return round_to<int32_t>(x); }
inline uint8_t round_u8(double x) { return round_to<uint8_t>(x); }

// a - b, but never below zero.
template <typename U>
constexpr U sub_sat(U a, U b) {
  static_assert(std::is_unsigned_v<U>);
  return a > b ? U(a - b) : U(0);
}

// a + b, held at the ends of the type's range. Every sum that can hold a
// value read from a save goes through here, so that no save, however absurd
// its numbers, can make play wrap or overflow.
template <typename I>
constexpr I add_sat(I a, I b) {
  static_assert(std::is_integral_v<I>);
  I r{};
  if (!__builtin_add_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<I>)
    return b > 0 ? std::numeric_limits<I>::max() : std::numeric_limits<I>::min();
  else
    return std::numeric_limits<I>::max();
}

// Signed 64-bit addition held at the ends of the range.
constexpr int64_t add_sat_i64(int64_t a, int64_t b) { return add_sat<int64_t>(a, b); }

// Signed 64-bit a - b held at the ends of the range.
constexpr int64_t sub_sat_i64(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r))
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

// Signed 64-bit a * b held at the ends of the range.
constexpr int64_t mul_sat_i64(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}

// -a, with the lowest value turned into the highest.
constexpr int64_t neg_sat_i64(int64_t a) { return a == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -a; }

// A finite value, or the fallback.
inline double finite_or(double x, double fallback) { return std::isfinite(x) ? x : fallback; }

inline double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// A share, fade or blend factor held to [0, 1]. NaN becomes 0 (written so
// that every comparison with NaN falls through to 0); infinities go to the
// nearer end.
constexpr double clamp01(double x) { return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0; }
constexpr float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

}  // namespace engine::num
