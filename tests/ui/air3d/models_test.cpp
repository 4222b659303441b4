/*
 * Checks how a compact aircraft design is built into a full spec, and how one design or spec is
 * derived from another. Most cases copy a stock design, change a field or two, build it, and
 * compare the resulting stations, heights and door counts with values worked out from the design's
 * own fields. Derivation happens at two levels: some functions take and return a design that still
 * has to be built, while stretch_spec, freighter and the narrow-body variants work on a finished
 * spec. Stations run from 0 at the nose to the body length, so most derived expectations are a
 * base station plus the lengths inserted ahead of it.
 */
#include "ui/air3d/models.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace spec = ui::air3d::spec;
namespace models = ui::air3d::models;
using spec::door_kind::LOWER_CARGO;
using spec::door_kind::MAIN_CARGO;
using spec::door_kind::OVERWING_EXIT;
using spec::door_kind::PASSENGER;

namespace {

int count_doors(const spec::Spec& s, uint8_t kind) {
  int n = 0;
  for (const spec::Door& d : s.doors) n += d.kind == kind ? 1 : 0;
  return n;
}

// Compares both coordinates exactly, so a caller has to write the expected numbers with the same
// float arithmetic as the builder, or use values that come out exact, such as 10.5 + 1.
bool has_point(const spec::Profile& p, float x, float v) {
  for (const spec::P2& q : p)
    if (q.x == x && q.v == v) return true;
  return false;
}

}  // namespace

TEST(Air3dModels, NoseCurve) {
  EXPECT_EQ(models::nose_curve(0.0f, 0.7f), 0.0f);
  EXPECT_FLOAT_EQ(models::nose_curve(1.0f, 0.7f), 1.0f);
  // The two midpoint results fit 0.5 raised to half the second argument: 0.5^0.5 = 0.7071 for 1
  // and 0.5^1 = 0.5 for 2. A larger second argument therefore gives a lower, more pointed curve at
  // the same fraction.
  EXPECT_FLOAT_EQ(models::nose_curve(0.5f, 1.0f), std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(models::nose_curve(0.5f, 2.0f), 0.5f);
  EXPECT_EQ(models::nose_curve(-3.0f, 0.7f), 0.0f);  // clamped
  EXPECT_FLOAT_EQ(models::nose_curve(7.0f, 0.7f), 1.0f);
}

TEST(Air3dModels, BuiltProfilesAreSortedAndThinned) {
  // The four designs take different paths through the builder: a plain body, one with an upper
  // deck, a freighter with a nose blister and a small body without lower-deck doors.
  for (const models::Design& d : {models::b752(), models::b744(), models::a33f(), models::dh8d()}) {
    const spec::Spec s = models::build(d);
    for (const spec::Profile* p : {&s.crown, &s.keel, &s.half_width}) {
      ASSERT_GE(p->size(), 2u);
      EXPECT_EQ(p->front().x, 0.0f);
      EXPECT_NEAR(p->back().x, d.length, 1e-4f);
      // The minimum gap checks the order too, since a pair out of order gives a negative
      // difference. The size check above has to be fatal because front() and back() need a point
      // to read.
      for (std::size_t i = 1; i < p->size(); ++i) EXPECT_GE((*p)[i].x - (*p)[i - 1].x, 0.05f);
    }
    EXPECT_EQ(s.length, d.length);
    EXPECT_EQ(s.body_half_width, d.width / 2.0f);
    ASSERT_EQ(s.cockpit.size(), 3u);
    for (const auto& pane : s.cockpit) EXPECT_EQ(pane.size(), 4u);
  }
}

TEST(Air3dModels, CloseProfilePointsKeepTheFirst) {
  // A nose blister point 3 cm behind a nose point is dropped; the nose point
  // (smaller station) survives with its own height.
  models::Design d = models::e170();
  d.nose_blister = true;
  const float nose_x = 0.32f * d.nose_len;
  // The blister begins 3.5 m ahead of the nose gear, so this gear station puts its first point at
  // nose_x + 0.03, inside the 5 cm spacing that thinning enforces.
  d.nose_gear.x = nose_x + 3.5f + 0.03f;
  const spec::Spec s = models::build(d);
  // Derived from the gear station again, not written as nose_x + 0.03: the loop compares floats
  // exactly, and a differently rounded value would never match, so the check would prove nothing.
  const float blister_x = d.nose_gear.x - 3.5f;
  bool saw_nose = false;
  for (const spec::P2& p : s.keel) {
    EXPECT_NE(p.x, blister_x);
    saw_nose = saw_nose || p.x == nose_x;
  }
  EXPECT_TRUE(saw_nose);
  // The blister's other points are all there, 38 cm below the keel.
  EXPECT_TRUE(has_point(s.keel, d.nose_gear.x - 1.5f, d.keel_z - 0.38f));
  EXPECT_TRUE(has_point(s.keel, d.nose_gear.x + 1.5f, d.keel_z - 0.38f));
}

TEST(Air3dModels, UpperDeckHumpAndLobe) {
  const models::Design d = models::b744();
  const spec::Spec s = models::build(d);
  const float top = d.keel_z + d.height;
  const float e = d.upper_deck->end_x;
  const float rise = d.upper_deck->rise;
  int on_deck = 0;
  for (const spec::P2& p : s.crown) {
    // The full rise holds from 1.25 nose lengths to 5 m ahead of the deck's end, and the plain
    // body top is back 3 m behind that end. Crown points in the 8 m between are on the slope down
    // and are left unchecked.
    if (p.x >= 1.25f * d.nose_len && p.x <= e - 5.0f) {
      EXPECT_FLOAT_EQ(p.v, top + rise) << p.x;
      ++on_deck;
    }
    if (p.x >= e + 3.0f && p.x <= d.length - d.tail_len) {
      EXPECT_FLOAT_EQ(p.v, top) << p.x;
    }
  }
  // Without this count the loop would also pass if no crown point fell on the deck at all.
  EXPECT_GT(on_deck, 5);
  // Fatal, as are the size checks near it, because the lines below dereference the optional and
  // index into the vectors.
  ASSERT_TRUE(s.upper_lobe.has_value());
  ASSERT_EQ(s.upper_lobe->size(), 5u);
  EXPECT_FLOAT_EQ((*s.upper_lobe)[1].v, d.upper_deck->half_width);
  EXPECT_FLOAT_EQ(s.upper_lobe->back().x, d.length);
  // The cockpit sits under the hump's nose.
  EXPECT_FLOAT_EQ(s.cockpit[0][0].v, spec::mono(s.crown, 0.5f * d.nose_len) - 0.75f);
  // Second window row on the upper deck.
  ASSERT_EQ(s.windows.size(), 2u);
  EXPECT_FLOAT_EQ(s.windows[1].z, top + 0.45f * rise);
  EXPECT_FLOAT_EQ(s.windows[1].x1, e - 3.0f);

  // Without a deck: no lobe, sill at 0.68 H above the keel.
  const models::Design plain = models::b752();
  const spec::Spec p = models::build(plain);
  EXPECT_FALSE(p.upper_lobe.has_value());
  EXPECT_FLOAT_EQ(p.cockpit[0][0].v, 0.68f * plain.height + plain.keel_z);
}

TEST(Air3dModels, DoorsBySize) {
  // One row per body size or layout. The name only labels failures; door_w is compared with the
  // first door in the list, whose station follows from the nose length alone.
  struct Case {
    const char* name;
    models::Design d;
    int passenger, exits, lower, main, window_rows;
    float door_w;
  };
  const Case cases[] = {
      // 4.0 m body: wide doors, lower-deck cargo doors.
      {"b752", models::b752(), 2, 2, 2, 0, 1, 0.81f},
      // Under 2.9 m: no lower-deck doors; under 3.5 m: narrow doors.
      {"b1900d", models::b1900d(), 2, 0, 0, 0, 1, 0.72f},
      {"dh8d", models::dh8d(), 2, 0, 0, 0, 1, 0.72f},
      // Freighters: no windows; three cargo doors when the body is tall enough.
      {"at7f", models::at7f(), 2, 0, 0, 1, 0, 0.72f},
      {"a33f", models::a33f(), 5, 0, 2, 1, 0, 0.81f},
      // Two window rows without an upper deck.
      {"a388", models::a388(), 5, 0, 2, 0, 2, 0.81f},
  };
  for (const Case& c : cases) {
    const spec::Spec s = models::build(c.d);
    EXPECT_EQ(count_doors(s, PASSENGER), c.passenger) << c.name;
    EXPECT_EQ(count_doors(s, OVERWING_EXIT), c.exits) << c.name;
    EXPECT_EQ(count_doors(s, LOWER_CARGO), c.lower) << c.name;
    EXPECT_EQ(count_doors(s, MAIN_CARGO), c.main) << c.name;
    EXPECT_EQ(s.windows.size(), static_cast<std::size_t>(c.window_rows)) << c.name;
    EXPECT_FLOAT_EQ(s.doors.front().w, c.door_w) << c.name;
    EXPECT_FLOAT_EQ(s.doors.front().x, 1.02f * c.d.nose_len + 0.1f) << c.name;
  }
}

TEST(Air3dModels, BellyFairingNeedsRoom) {
  models::Design d = models::e170();
  // If the stock design lost its fairing, each pair of builds below would be identical and the two
  // skip cases would pass without testing anything.
  ASSERT_TRUE(d.belly_fairing);
  models::Design without = d;
  without.belly_fairing = false;
  // Both builds differ only in the flag, so the four extra keel points come from the fairing.
  EXPECT_EQ(models::build(d).keel.size(), models::build(without).keel.size() + 4);

  // Wing root too close to the nose, or to the tail cone: skipped.
  models::Design near_nose = d;
  // Lands right on the bound: (n + 2) - 1.5 = n + 0.5. Equality counts as too close, so the whole
  // keel must match the build without a fairing.
  near_nose.wing.root_le_x = d.nose_len + 2.0f;  // le - 1.5 <= n + 0.5
  models::Design near_nose_off = near_nose;
  near_nose_off.belly_fairing = false;
  EXPECT_EQ(models::build(near_nose).keel, models::build(near_nose_off).keel);

  models::Design near_tail = d;
  // The same bound at the other end, with ts the start of the tail cone: (ts - 2) + 1.5 = ts -
  // 0.5, which is again skipped.
  near_tail.wing.root_te_x = d.length - d.tail_len - 2.0f;  // te + 1.5 >= ts - 0.5
  models::Design near_tail_off = near_tail;
  near_tail_off.belly_fairing = false;
  EXPECT_EQ(models::build(near_tail).keel, models::build(near_tail_off).keel);
}

TEST(Air3dModels, DorsalAndTitleLimits) {
  models::Design d = models::e170();
  EXPECT_EQ(models::build(d).dorsal.size(), 3u);
  // A zero or negative length drops the middle point and leaves a two-point outline, the smallest
  // the registry's invariants accept.
  d.dorsal_len = 0.0f;
  EXPECT_EQ(models::build(d).dorsal.size(), 2u);
  d.dorsal_len = -1.0f;
  EXPECT_EQ(models::build(d).dorsal.size(), 2u);

  // Title length and height stay inside their ranges whatever the design.
  for (const float wing_x : {-50.0f, 0.0f, 10.0f, 200.0f}) {
    for (const float h : {0.5f, 2.0f, 8.0f, 40.0f}) {
      models::Design t = models::e170();
      t.wing.root_le_x = wing_x;
      t.height = h;
      const spec::Spec s = models::build(t);
      EXPECT_GE(s.title_len, 3.0f);
      EXPECT_LE(s.title_len, 14.0f);
      EXPECT_GE(s.title_height, 0.45f);
      EXPECT_LE(s.title_height, 0.95f);
    }
  }
}

TEST(Air3dModels, ExtraDoorsStrictlyInsideTheCabin) {
  models::Design d;
  d.nose_len = 6.0f;
  d.rear_door_x = 40.0f;
  const float lo = 1.02f * d.nose_len + 2.0f;
  const float hi = d.rear_door_x - 2.0f;
  // With these numbers lo is 6.12 + 2 = 8.12 and hi is 38. Of the seven candidates 8.22, 20 and
  // 37.9 stay in their order, while the two lying exactly on a bound go. Writing lo and hi as the
  // same expressions as the rule is what makes those two compare equal.
  d.extra_doors = {lo - 1.0f, lo, lo + 0.1f, 20.0f, hi - 0.1f, hi, hi + 1.0f};
  // Filters the list in place; doors outside the range are removed, not moved to its edge.
  d.clamp_to_hw();
  EXPECT_EQ(d.extra_doors, (std::vector<float>{lo + 0.1f, 20.0f, hi - 0.1f}));
}

TEST(Air3dModels, PlugRule) {
  struct Case {
    float x, a1, d1, a2, d2, want;
  };
  // A station moves by d1 if it is beyond a1 and by d2 if it is beyond a2, both tested against its
  // original value. So 21 becomes 23 and does not collect the second plug although 23 is past it,
  // while 30 becomes 30 + 2 + 3 = 35.
  const Case cases[] = {
      {9.0f, 9.0f, 2.0f, 21.0f, 3.0f, 9.0f},     // at the plug: stays
      {9.001f, 9.0f, 2.0f, 21.0f, 3.0f, 11.001f},  // a millimetre behind: full plug
      {21.0f, 9.0f, 2.0f, 21.0f, 3.0f, 23.0f},
      {30.0f, 9.0f, 2.0f, 21.0f, 3.0f, 35.0f},
      {30.0f, 9.0f, -1.6f, 21.0f, -2.13f, 26.27f},  // shrink
      {5.0f, 9.0f, 2.0f, 21.0f, 3.0f, 5.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(models::plug(c.x, c.a1, c.d1, c.a2, c.d2), c.want) << c.x;
}

TEST(Air3dModels, StretchSpecMovesStationsOnly) {
  const spec::Spec a = spec::a320();
  // Plugs that cancel: the length stays, the stations between them move.
  const spec::Spec s = models::stretch_spec(a, 9.0f, 1.0f, 21.0f, -1.0f);
  EXPECT_EQ(s.length, a.length);
  EXPECT_TRUE(has_point(s.keel, 11.5f, 1.75f));     // 10.5 moved by 1
  EXPECT_TRUE(has_point(s.keel, 28.5f, 2.15f));     // behind both plugs: back in place
  EXPECT_EQ(s.nose_gear, a.nose_gear);              // never moved
  EXPECT_EQ(s.cockpit, a.cockpit);
  EXPECT_EQ(s.title_x, a.title_x);
  EXPECT_FLOAT_EQ(s.wing.root_le_x, a.wing.root_le_x + 1.0f);
  EXPECT_FLOAT_EQ(s.main_gear[0].x, a.main_gear[0].x + 1.0f);
  // For a wing-mounted engine the station is the second number and the first is the span offset.
  EXPECT_FLOAT_EQ(s.engines[0].pos[1], a.engines[0].pos[1] + 1.0f);
  EXPECT_EQ(s.engines[0].pos[0], a.engines[0].pos[0]);  // a span offset, not a station
  EXPECT_FLOAT_EQ(s.windows[0].gaps[0].x0, a.windows[0].gaps[0].x0 + 1.0f);
  EXPECT_EQ(s.wing.semi_span, a.wing.semi_span);

  // A fuselage-mounted engine moves by its first number.
  spec::Spec pods = a;
  // Mounting on the body swaps the roles: the first number is now the station, 25 + 2 + 1 = 28,
  // and the second must stay as it is.
  pods.engines[0].on_body = 1;
  pods.engines[0].pos = {25.0f, 2.4f, 2.6f};
  const spec::Spec sp = models::stretch_spec(pods, 9.0f, 2.0f, 21.0f, 1.0f);
  EXPECT_FLOAT_EQ(sp.engines[0].pos[0], 28.0f);
  EXPECT_EQ(sp.engines[0].pos[1], 2.4f);
}

TEST(Air3dModels, StretchDesign) {
  const models::Design base = models::e170();
  const models::Design d = models::stretch(base, 8.0f, 0.8f, 16.0f, 0.98f);
  // Both plugs add 0.8 + 0.98 = 1.78, so the base is 29.90 m long. Parts behind the second plug at
  // 16.0 move by the full 1.78.
  EXPECT_FLOAT_EQ(d.length, 31.68f);
  EXPECT_FLOAT_EQ(d.fin_le_x, base.fin_le_x + 1.78f);
  EXPECT_FLOAT_EQ(d.stab.root_le_x, base.stab.root_le_x + 1.78f);
  EXPECT_FLOAT_EQ(d.rear_door_x, base.rear_door_x + 1.78f);
  EXPECT_FLOAT_EQ(d.wing.root_le_x, base.wing.root_le_x + 0.8f);  // 11.0: behind the first plug only
  EXPECT_FLOAT_EQ(d.exits[0], base.exits[0] + 0.8f);
  EXPECT_EQ(d.nose_gear, base.nose_gear);
  // These are lengths, not stations. Keeping the tail length while the body grows makes the start
  // of the tail cone move back by 1.78 with the parts on it.
  EXPECT_EQ(d.nose_len, base.nose_len);
  EXPECT_EQ(d.tail_len, base.tail_len);
}

TEST(Air3dModels, Freighter) {
  // The 737-800: windows and exits go; a main-deck door opens 0.7 m behind
  // the forward passenger door.
  const spec::Spec b = spec::b738();
  const spec::Spec f = models::freighter(b);
  EXPECT_TRUE(f.windows.empty());
  EXPECT_EQ(count_doors(f, OVERWING_EXIT), 0);
  EXPECT_EQ(count_doors(f, PASSENGER), 2);
  // The cargo door is appended, so it is the last in the list; the two passenger doors keep their
  // places ahead of it.
  const spec::Door& cargo = f.doors.back();
  EXPECT_EQ(cargo.kind, MAIN_CARGO);
  EXPECT_FLOAT_EQ(cargo.x, 4.55f + 0.84f + 0.7f);
  EXPECT_FLOAT_EQ(cargo.w, 3.4f);
  EXPECT_FLOAT_EQ(cargo.z, 2.67f);
  // The opening is the room between the 2.62 level and the crown at station 8.55, less 0.4, and
  // never taller than 2.3.
  EXPECT_FLOAT_EQ(cargo.h, std::min(spec::mono(b.crown, 8.55f) - 2.62f - 0.4f, 2.3f));

  // Without any passenger door only windows and exits are removed.
  spec::Spec bare = b;
  // The cargo door is placed from the forward passenger door, so with none left there is nothing
  // to place it from and no door is added.
  std::erase_if(bare.doors, [](const spec::Door& d) { return d.kind == PASSENGER; });
  const spec::Spec fb = models::freighter(bare);
  EXPECT_TRUE(fb.windows.empty());
  EXPECT_EQ(fb.doors.size(), 2u);  // the two lower-deck doors
  EXPECT_EQ(count_doors(fb, MAIN_CARGO), 0);
}

TEST(Air3dModels, NarrowBodyVariantsDoorsAndExits) {
  const spec::Spec a320 = spec::a320();
  const spec::Spec b738 = spec::b738();
  // Holds finished specs, not designs: these variants are derived from a built base spec that is
  // passed in.
  struct Case {
    const char* name;
    spec::Spec s;
    int passenger, exits;
  };
  const Case cases[] = {
      {"a319", models::a319(a320), 2, 1}, {"a321", models::a321(a320), 4, 0},
      {"a21x", models::a21x(a320), 3, 2}, {"b737", models::b737(b738), 2, 1},
      {"b739", models::b739(b738), 2, 3}, {"b38m", models::b38m(b738), 2, 2},
      {"b39m", models::b39m(b738), 2, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count_doors(c.s, PASSENGER), c.passenger) << c.name;
    EXPECT_EQ(count_doors(c.s, OVERWING_EXIT), c.exits) << c.name;
  }
  const spec::Spec a321 = models::a321(a320);
  EXPECT_FLOAT_EQ(a321.main_gear[0].wheel_r, 0.6f);
  // The next-to-last door is tied to the wing of the stretched variant, 2.4 m ahead of its root
  // leading edge, so it follows if the plugs change.
  EXPECT_FLOAT_EQ(a321.doors[a321.doors.size() - 2].x, a321.wing.root_le_x - 2.4f);
  const spec::Spec max8 = models::b38m(b738);
  EXPECT_EQ(max8.tip, (spec::Tip{2, 2.5f, 0.95f}));
  EXPECT_EQ(max8.engines.size(), 1u);
  EXPECT_EQ(max8.engines[0].blades, 1);
  EXPECT_FLOAT_EQ(max8.nose_gear.wheel_r, 0.37f);
  // The base specs were not touched.
  EXPECT_EQ(a320, spec::a320());
  EXPECT_EQ(b738, spec::b738());
}

TEST(Air3dModels, DerivedDesignSteps) {
  const models::Design a333 = models::a333();
  const models::Design a332 = models::a332();
  EXPECT_FLOAT_EQ(a333.fin_tip_z, 16.79f);
  EXPECT_FLOAT_EQ(a333.nose_gear.x, a332.nose_gear.x - 2.6f);

  const models::Design a339 = models::a339();
  EXPECT_EQ(a339.tip.kind, 0u);
  EXPECT_FLOAT_EQ(a339.tip.size, 3.7f);
  EXPECT_FLOAT_EQ(a339.engines[0].pos[1], a333.engines[0].pos[1] - 0.4f);
  EXPECT_FLOAT_EQ(a339.engines[0].pos[2], a333.engines[0].pos[2] + 0.2f);
  EXPECT_FLOAT_EQ(a339.engines[0].radius, 1.68f);

  const models::Design a35k = models::a35k();
  for (const spec::Leg& l : a35k.main_gear) EXPECT_EQ(l.axles, 3);

  const models::Design at76 = models::at76();
  EXPECT_FLOAT_EQ(at76.main_gear[0].x, at76.wing.root_le_x + 1.8f);
  EXPECT_FLOAT_EQ(at76.wing.semi_span, 12.1f);

  const models::Design e190 = models::e190();
  const models::Design e170 = models::e170();
  // The wing is plugged first and shifted afterwards: 11.0 + 2.7 = 13.7, then 13.7 - 0.6 = 13.1.
  // Engine and main gear are set from that final wing, at 10.2 and 17.6; taking them from the wing
  // before the shift would leave both 0.6 m too far back.
  EXPECT_FLOAT_EQ(e190.wing.root_le_x, models::plug(e170.wing.root_le_x, 8, 2.7f, 16, 3.64f) - 0.6f);
  EXPECT_FLOAT_EQ(e190.engines[0].pos[1], e190.wing.root_le_x - 2.9f);
  EXPECT_FLOAT_EQ(e190.main_gear[0].x, e190.wing.root_le_x + 4.5f);

  const models::Design e290 = models::e290();
  EXPECT_FLOAT_EQ(e290.keel_z, e190.keel_z + 0.12f);
  EXPECT_FLOAT_EQ(e290.main_gear[0].wheel_r, 0.52f);
  EXPECT_EQ(e290.tip, (spec::Tip{3, 0.9f, 0}));

  const models::Design b48f = models::b48f();
  EXPECT_TRUE(b48f.freighter);
  EXPECT_FLOAT_EQ(b48f.upper_deck->end_x, 22.0f);
  EXPECT_TRUE(models::a33f().nose_blister);
  EXPECT_TRUE(models::b77f().freighter);
}

TEST(Air3dModels, WideBodyProportions) {
  const models::Design d = models::a388();
  EXPECT_EQ(d.engines.size(), 2u);
  ASSERT_EQ(d.main_gear.size(), 2u);
  EXPECT_EQ(d.main_gear[1].axles, 3);  // body gear
  EXPECT_FLOAT_EQ(d.main_gear[1].x, d.main_gear[0].x + 3.6f);
  EXPECT_FLOAT_EQ(d.nose_gear.x, d.main_gear[0].x - 30.4f);
  // The tail takes 24 % of the length, 17.45 m, and the rear door sits 0.4 m ahead of where it
  // starts, at about 54.87.
  EXPECT_FLOAT_EQ(d.tail_len, 0.24f * 72.72f);
  EXPECT_FLOAT_EQ(d.rear_door_x, 72.72f - d.tail_len - 0.4f);
  EXPECT_FLOAT_EQ(d.stab.semi_span, 15.3f - 1.2f);
  EXPECT_FLOAT_EQ(d.wing.dihedral, 5.5f);
  EXPECT_TRUE(d.belly_fairing);
  for (const spec::EngineMount& e : d.engines) {
    EXPECT_EQ(e.on_body, 0);
    // Keeps the underside of each nacelle at least 0.75 m above z = 0.
    EXPECT_GE(e.pos[2], e.radius + 0.75f);
  }
  // Candidate doors on a bound are dropped; the a332's three all lie inside.
  EXPECT_EQ(models::a332().extra_doors.size(), 3u);
}
