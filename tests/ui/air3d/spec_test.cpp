/*
 * Checks mono, which reads a value between stored (x, v) points, and then the a320 and b738 tables
 * that feed it. The mono tests start with stored points and inputs beyond the ends, go on to lists
 * of no, one and two points, and finish by sampling between the stored points of both aircraft.
 * The wing test compares the leading and trailing edge functions with the fields they should pass
 * through. The table tests check rules that hold across fields, such as profiles spanning the
 * whole length, and that each call hands out a table of its own.
 */
#include "ui/air3d/spec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace spec = ui::air3d::spec;
using spec::mono;
using spec::P2;

namespace {

// ASSERT_GE leaves only this helper, not the calling test, but it keeps front() and back() from
// being read on an empty list. The strict comparison also rejects two points at the same x, which
// would leave an interval of zero width to interpolate over.
void expect_profile_sound(const spec::Profile& p, float length, const char* what) {
  ASSERT_GE(p.size(), 2u) << what;
  EXPECT_EQ(p.front().x, 0.0f) << what;
  EXPECT_NEAR(p.back().x, length, 1e-4f) << what;
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1].x, p[i].x) << what << " at " << i;
}

}  // namespace

TEST(Air3dMono, EndsAndStoredPoints) {
  const spec::Spec a = spec::a320();
  struct Case {
    float x;
    float want;
  };
  const Case cases[] = {
      {0.0f, 0.0f},     // first station
      {-5.0f, 0.0f},    // before it: held
      {28.0f, 1.98f},   // a stored point
      {37.57f, 0.32f},  // last station
      {50.0f, 0.32f},   // beyond it: held, no extrapolation
      {4.5f, 1.98f},
      {36.0f, 0.86f},
  };
  // The station is printed on failure, since the loop gives all cases the same source line.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(mono(a.half_width, c.x), c.want) << c.x;
}

TEST(Air3dMono, ShortAndOddInputs) {
  const std::vector<P2> one = {{3.0f, 7.5f}};
  EXPECT_EQ(mono(one, -1.0f), 7.5f);
  EXPECT_EQ(mono(one, 3.0f), 7.5f);
  EXPECT_EQ(mono(one, 99.0f), 7.5f);
  // With no points there is no end value to hold, so the answer is zero.
  EXPECT_EQ(mono(std::vector<P2>{}, 1.0f), 0.0f);
  // Two points: a straight line.
  const std::vector<P2> two = {{0.0f, 1.0f}, {2.0f, 3.0f}};
  // The slope is (3 - 1) / (2 - 0) = 1, so x = 0.5 gives 1 + 0.5 = 1.5.
  EXPECT_FLOAT_EQ(mono(two, 0.5f), 1.5f);
  EXPECT_FLOAT_EQ(mono(two, 1.0f), 2.0f);
  // A station that is not a number reads nothing out of range.
  EXPECT_TRUE(std::isnan(mono(two, std::numeric_limits<float>::quiet_NaN())));
}

TEST(Air3dMono, FlatAtALocalMaximum) {
  // The slopes on the two sides are 1 and -0.5, so the middle point is a true peak although its
  // intervals differ in width.
  const std::vector<P2> peak = {{0.0f, 0.0f}, {1.0f, 1.0f}, {3.0f, 0.0f}};
  EXPECT_FLOAT_EQ(mono(peak, 1.0f), 1.0f);
  // Zero tangent: the value falls off only to second order on both sides.
  for (const float dx : {0.001f, 0.01f}) {
    EXPECT_LE(mono(peak, 1.0f - dx), 1.0f);
    EXPECT_LE(mono(peak, 1.0f + dx), 1.0f);
    // At dx = 0.01 the allowed drop is 0.0003. A straight line would drop 0.01 on the left and
    // 0.005 on the right, so a corner at the peak fails here.
    EXPECT_NEAR(mono(peak, 1.0f - dx), 1.0f, 3.0f * dx * dx);
    EXPECT_NEAR(mono(peak, 1.0f + dx), 1.0f, 3.0f * dx * dx);
  }
}

TEST(Air3dMono, NeverOvershootsBetweenPoints) {
  for (const spec::Spec& s : {spec::a320(), spec::b738()}) {
    for (const spec::Profile* p : {&s.half_width, &s.crown, &s.keel}) {
      // Writing i + 1 < size() rather than i < size() - 1 keeps an empty profile from wrapping the
      // unsigned size around.
      for (std::size_t i = 0; i + 1 < p->size(); ++i) {
        const P2 a = (*p)[i];
        const P2 b = (*p)[i + 1];
        // The small margin allows for float rounding where both ends have the same value and the
        // range would otherwise have no width.
        const float lo = std::min(a.v, b.v) - 1e-5f;
        const float hi = std::max(a.v, b.v) + 1e-5f;
        for (int k = 1; k < 20; ++k) {
          // k runs from 1 to 19, so the samples lie at 5% to 95% of the interval and leave out the
          // stored points themselves.
          const float x = a.x + (b.x - a.x) * static_cast<float>(k) / 20.0f;
          const float v = mono(*p, x);
          EXPECT_GE(v, lo) << x;
          EXPECT_LE(v, hi) << x;
        }
      }
    }
  }
}

TEST(Air3dWing, PlanformEdges) {
  for (const spec::Spec& s : {spec::a320(), spec::b738()}) {
    const spec::Wing& w = s.wing;
    EXPECT_FLOAT_EQ(w.le(0.0f), w.root_le_x);
    // The factor turns degrees into radians, so sweep is held in degrees.
    EXPECT_FLOAT_EQ(w.le(10.0f), w.root_le_x + std::tan(w.sweep * 0.017453292f) * 10.0f);
    EXPECT_FLOAT_EQ(w.te(0.0f), w.root_te_x);
    EXPECT_FLOAT_EQ(w.te(w.kink_y), w.kink_te_x);
    // The trailing edge has no tip field of its own: it must end one tip chord behind the leading
    // edge.
    EXPECT_FLOAT_EQ(w.te(w.semi_span), w.le(w.semi_span) + w.tip_chord);
    // Straight from kink to tip: the midpoint lies halfway.
    const float mid = (w.kink_y + w.semi_span) / 2.0f;
    EXPECT_NEAR(w.te(mid), (w.kink_te_x + w.te(w.semi_span)) / 2.0f, 1e-4f);
  }
  // The a320's numbers.
  const spec::Wing w = spec::a320().wing;
  // The checks above compare the functions with the table's own fields and would still pass if a
  // field changed. This fixed number notices such a change.
  EXPECT_NEAR(w.le(w.semi_span), 20.8015f, 1e-3f);
}

TEST(Air3dMeasuredTables, KeepTheInvariants) {
  struct Case {
    spec::Spec s;
    float body_half_width;
    float nose_tip_z;
  };
  const Case cases[] = {{spec::a320(), 1.98f, 3.15f}, {spec::b738(), 1.88f, 2.55f}};
  for (const Case& c : cases) {
    const spec::Spec& s = c.s;
    expect_profile_sound(s.half_width, s.length, "half_width");
    expect_profile_sound(s.crown, s.length, "crown");
    expect_profile_sound(s.keel, s.length, "keel");
    EXPECT_FALSE(s.upper_lobe.has_value());
    // The widest point is searched for in the profile, then both it and the separate
    // body_half_width field must equal the expected number exactly, so the two can't drift apart.
    float widest = 0.0f;
    for (const P2& p : s.half_width) widest = std::max(widest, p.v);
    EXPECT_EQ(widest, c.body_half_width);
    EXPECT_EQ(s.body_half_width, c.body_half_width);
    // Crown and keel start at the same height, which closes the body to a point at the nose.
    EXPECT_EQ(s.crown.front().v, c.nose_tip_z);
    EXPECT_EQ(s.keel.front().v, c.nose_tip_z);
    ASSERT_EQ(s.cockpit.size(), 3u);
    for (const auto& pane : s.cockpit) EXPECT_EQ(pane.size(), 4u);
    EXPECT_FALSE(s.window_band || s.high_wing || s.t_tail);
    // The window row's gap covers both over-wing exits.
    ASSERT_EQ(s.windows.size(), 1u);
    ASSERT_EQ(s.windows[0].gaps.size(), 1u);
    const spec::Span gap = s.windows[0].gaps[0];
    int exits = 0;
    for (const spec::Door& d : s.doors) {
      if (d.kind != spec::door_kind::OVERWING_EXIT) continue;
      ++exits;
      // The door covers x to x + w, and both ends must lie inside the gap.
      EXPECT_LE(gap.x0, d.x);
      EXPECT_GE(gap.x1, d.x + d.w);
    }
    // Without this count, a table with no over-wing exits would pass the loop above unchecked.
    EXPECT_EQ(exits, 2);
  }
}

TEST(Air3dMeasuredTables, CallsAreEqualButIndependent) {
  spec::Spec a = spec::a320();
  const spec::Spec b = spec::a320();
  EXPECT_EQ(a, b);
  EXPECT_EQ(spec::b738(), spec::b738());
  EXPECT_NE(spec::a320(), spec::b738());

  // A clone shares no list with its source.
  spec::Spec clone = a;
  // The writes reach different depths: a list element, a list inside a list element, a nested
  // list, a whole list and a plain number. Sharing at any of these depths would show up in a.
  clone.half_width[5].v = 99.0f;
  clone.windows[0].gaps[0].x0 = -1.0f;
  clone.cockpit[1][2].x = 0.0f;
  clone.doors.clear();
  clone.length += 3.0f;
  // b came from a separate call, so it still holds the original values to compare a with.
  EXPECT_EQ(a, b);
  EXPECT_NE(clone, a);
}
