// The three-float vector of all aircraft geometry (metres, aircraft frame:
// x aft from the nose tip, y lateral, z up from the ground).
#pragma once

#include <cmath>

namespace ui::air3d {

struct V3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  friend constexpr V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr V3 operator*(float s, V3 a) { return {a.x * s, a.y * s, a.z * s}; }
  V3& operator+=(V3 b) { return *this = *this + b; }
  friend constexpr bool operator==(V3 a, V3 b) = default;
};

constexpr float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float length(V3 a) { return std::sqrt(dot(a, a)); }

// Unit vector, or `fallback` when the length is not above 1e-9 (or not a
// number), so a degenerate direction never turns into NaNs.
inline V3 normalize_or(V3 a, V3 fallback) {
  const float len = length(a);
  if (!(len > 1e-9f)) return fallback;
  return {a.x / len, a.y / len, a.z / len};
}

// Up in the aircraft's world, for the cameras that look at it.
inline constexpr V3 WORLD_UP{0.0f, 0.0f, 1.0f};

}  // namespace ui::air3d
