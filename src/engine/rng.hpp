// The game's own random generator: xoshiro256** seeded through splitmix64,
// with our own uniform draws, so a seed plays the same game on every compiler
// and platform. Game logic never uses <random>'s distributions.
#pragma once

#include <array>
#include <cstdint>

namespace engine::rng {

struct Rng {
  std::array<uint64_t, 4> s{};

  static Rng seeded(uint64_t seed);
  // Seeded from the operating system's entropy and the clock.
  static Rng from_entropy();

  uint64_t next_u64();
  // Uniform integer in [lo, hi], both ends included; lo > hi gives lo.
  uint64_t range_u64(uint64_t lo, uint64_t hi);
  int64_t range_i64(int64_t lo, int64_t hi);
  // Uniform index in [0, n); n == 0 gives 0.
  uint64_t index(uint64_t n);
  // Uniform real in [0, 1): 53 random bits.
  double unit();
  // Uniform real in [lo, hi): the upper end excluded.
  double range_f64(double lo, double hi);
  // Uniform real in [lo, hi]: both ends included.
  double range_f64_incl(double lo, double hi);
  // A fair coin.
  bool coin();
};

// The calling thread's system-seeded generator (the windowed game's clock,
// registrations, the unseeded demo game).
Rng& thread_rng();

// For its lifetime the calling thread's generator plays from a fixed seed;
// afterwards it goes on from where it was, as if the scope never drew.
class SeededThreadScope {
 public:
  explicit SeededThreadScope(uint64_t seed);
  ~SeededThreadScope();
  SeededThreadScope(const SeededThreadScope&) = delete;
  SeededThreadScope& operator=(const SeededThreadScope&) = delete;

 private:
  Rng saved_;
};

}  // namespace engine::rng
