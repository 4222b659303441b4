/*
 * Turns four 64-bit words of state into integers, reals and coin flips, all drawn through
 * next_u64. Integer ranges go through index, which may draw more than once, while empty ranges
 * return early and leave the state alone, so the order and arguments of calls decide what a seed
 * replays. Each thread gets its own generator on first use, which a scope object can replace for a
 * while.
 */
#include "engine/rng.hpp"

#include <chrono>
#include <random>
#include <thread>

namespace engine::rng {
namespace {

// Advances x in place, so successive calls give different words; the mixing is one-to-one, so the
// four seeded words can't all be zero, a state next_u64 would never leave.
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Rng Rng::seeded(uint64_t seed) {
  Rng r;
  uint64_t x = seed;
  for (auto& w : r.s) w = splitmix64(x);
  return r;
}

Rng Rng::from_entropy() {
  uint64_t seed = 0;
  try {
    std::random_device rd;  // only a seed source, never a distribution
    seed = (uint64_t(rd()) << 32) ^ rd();
  } catch (...) {
  }
  // Still varies the seed when random_device throws and leaves it at 0.
  seed ^= uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  seed ^= std::hash<std::thread::id>{}(std::this_thread::get_id()) * 0x9E3779B97F4A7C15ull;
  return seeded(seed);
}

uint64_t Rng::next_u64() {
  const uint64_t result = rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

uint64_t Rng::index(uint64_t n) {
  if (n == 0) return 0;
  // Lemire's multiply-and-reject: unbiased and the same on every platform.
  __uint128_t m = __uint128_t(next_u64()) * n;
  uint64_t low = uint64_t(m);
  if (low < n) {
    // This is 2^64 mod n, for n = 6 it is 4, so low values 0 to 3 are redrawn.
    const uint64_t threshold = (0 - n) % n;
    while (low < threshold) {
      m = __uint128_t(next_u64()) * n;
      low = uint64_t(m);
    }
  }
  return uint64_t(m >> 64);
}

uint64_t Rng::range_u64(uint64_t lo, uint64_t hi) {
  if (hi <= lo) return lo;
  const uint64_t span = hi - lo;
  // Here span + 1 would wrap to 0 and index would always give 0.
  if (span == UINT64_MAX) return next_u64();
  return lo + index(span + 1);
}

int64_t Rng::range_i64(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  // Unsigned subtraction avoids signed overflow: -3 to 2 gives span 5.
  const uint64_t span = uint64_t(hi) - uint64_t(lo);
  const uint64_t off = span == UINT64_MAX ? next_u64() : index(span + 1);
  return int64_t(uint64_t(lo) + off);
}

double Rng::unit() { return double(next_u64() >> 11) * 0x1.0p-53; }

double Rng::range_f64(double lo, double hi) {
  if (!(hi > lo)) return lo;
  const double v = lo + (hi - lo) * unit();
  return v < hi ? v : lo;  // rounding can land on hi; keep the end excluded
}

double Rng::range_f64_incl(double lo, double hi) {
  if (!(hi > lo)) return lo;
  // 2^53 + 1 equally likely steps from lo to hi, both ends reachable.
  const double t = double(index((uint64_t(1) << 53) + 1)) * 0x1.0p-53;
  const double v = lo + (hi - lo) * t;
  return v > hi ? hi : v;
}

bool Rng::coin() { return (next_u64() >> 63) != 0; }

Rng& thread_rng() {
  thread_local Rng r = Rng::from_entropy();
  return r;
}

// The copy is taken before reseeding; destroy the scope on the same thread.
SeededThreadScope::SeededThreadScope(uint64_t seed) : saved_(thread_rng()) { thread_rng() = Rng::seeded(seed); }

SeededThreadScope::~SeededThreadScope() { thread_rng() = saved_; }

}  // namespace engine::rng
