/*
 * Checks the shared list of aircraft specs and the separate dimension table looked up by the same
 * codes. A lookup returns a pointer into one shared list, while registry() builds a new list each
 * time, and the two must agree. The codes are compared across registry, dimension table and
 * catalogue, so a new type has to be added to all three, and the fixed counts and positions used
 * here have to follow. The invariants then run over every entry, including derived variants that
 * no other test builds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "data/aircraft.hpp"
#include "ui/air3d/spec.hpp"

namespace spec = ui::air3d::spec;

TEST(Air3dRegistry, LooksUpExactCodesOnly) {
  const spec::Spec* a320 = spec::spec("A320");
  ASSERT_NE(a320, nullptr);
  EXPECT_EQ(a320->length, 37.57f);
  // Near misses: wrong case, stray spaces, a shortened code and a longer one. No trimming, case
  // folding or prefix match may happen.
  for (const std::string_view bad : {"a320", "A320 ", " A320", "B190", "", "A3", "A3200", "b1900d", "XXXX"})
    EXPECT_EQ(spec::spec(bad), nullptr) << '"' << bad << '"';
  // The six-letter code is entry 31.
  const spec::Spec* beech = spec::spec("B1900D");
  ASSERT_NE(beech, nullptr);
  // Compares addresses, not contents, so a lookup that handed out an equal copy would fail.
  EXPECT_EQ(beech, &spec::entries()[30].spec);
  EXPECT_EQ(spec::entries()[30].code, "B1900D");
  // Lookups hand out the one shared copy.
  EXPECT_EQ(spec::spec("A388"), spec::spec("A388"));
}

TEST(Air3dRegistry, HoldsTheSameCodesAsTheCatalogueAndTheDimensions) {
  const auto& entries = spec::entries();
  ASSERT_EQ(entries.size(), spec::TYPE_COUNT);
  std::set<std::string_view> reg;
  for (const spec::Entry& e : entries) reg.insert(e.code);
  // A set drops repeats, so a size below the 44 entries means that two share a code.
  EXPECT_EQ(reg.size(), 44u) << "duplicate codes";

  std::set<std::string_view> dims;
  for (const spec::DimensionsRow& r : spec::DIMENSIONS) dims.insert(r.code);
  EXPECT_EQ(dims.size(), 44u);
  // Set equality catches a code missing on either side, which equal counts alone would not.
  EXPECT_EQ(reg, dims);

  std::set<std::string_view> catalogue;
  for (const data::aircraft::AircraftType& t : data::aircraft::AIRCRAFT_TYPES) catalogue.insert(t.code);
  EXPECT_EQ(reg, catalogue);
  for (const data::aircraft::AircraftType& t : data::aircraft::AIRCRAFT_TYPES) {
    EXPECT_NE(spec::spec(t.code), nullptr) << t.code;
    EXPECT_TRUE(spec::dimensions(t.code).has_value()) << t.code;
  }

  // Registry order starts with the two measured tables.
  EXPECT_EQ(entries[0].code, "A320");
  EXPECT_EQ(entries[1].code, "B738");
  EXPECT_EQ(entries[29].code, "A388");
  EXPECT_EQ(entries[43].code, "BCS3");
}

TEST(Air3dRegistry, ResultingLengths) {
  struct Case {
    std::string_view code;
    float length;
  };
  // Derived lengths are the base plus its plugs: E190 is 29.90 + 2.7 + 3.64 = 36.24. Freighters
  // keep the length of the type they come from, as B75F does with B752.
  const Case cases[] = {
      {"A320", 37.57f}, {"B738", 38.08f}, {"A319", 33.84f}, {"A321", 44.51f}, {"A21X", 44.51f},
      {"B737", 32.24f}, {"B739", 40.72f}, {"B39M", 40.72f}, {"B38M", 38.08f}, {"B38F", 38.08f},
      {"B752", 47.32f}, {"B75F", 47.32f}, {"A333", 63.67f}, {"A339", 63.67f}, {"A35K", 73.79f},
      {"AT76", 27.17f}, {"AT7F", 27.17f}, {"B748", 76.25f}, {"B48F", 76.25f}, {"B77W", 73.86f},
      {"B779", 76.72f}, {"B789", 62.81f}, {"B78X", 68.28f}, {"BCS3", 38.7f},  {"E175", 31.68f},
      {"E190", 36.24f}, {"E290", 36.24f}, {"E195", 38.65f}, {"E295", 41.49f}, {"A388", 72.72f},
      {"B1900D", 17.63f},
  };
  for (const Case& c : cases) {
    const spec::Spec* s = spec::spec(c.code);
    ASSERT_NE(s, nullptr) << c.code;
    EXPECT_NEAR(s->length, c.length, 1e-4f) << c.code;
  }
}

TEST(Air3dRegistry, EverySpecKeepsTheInvariants) {
  for (const spec::Entry& e : spec::entries()) {
    SCOPED_TRACE(std::string(e.code));
    const spec::Spec& s = e.spec;
    std::vector<const spec::Profile*> profiles = {&s.half_width, &s.crown, &s.keel};
    // The lobe is optional, but where present it has to span the whole body like the other
    // profiles.
    if (s.upper_lobe) profiles.push_back(&*s.upper_lobe);
    for (const spec::Profile* p : profiles) {
      ASSERT_GE(p->size(), 2u);
      EXPECT_EQ(p->front().x, 0.0f);
      EXPECT_NEAR(p->back().x, s.length, 1e-4f);
      // Strictly increasing, because two points at one station would give the profile two values
      // there.
      for (std::size_t i = 1; i < p->size(); ++i) EXPECT_LT((*p)[i - 1].x, (*p)[i].x);
    }
    float widest = 0.0f;
    for (const spec::P2& p : s.half_width) widest = std::max(widest, p.v);
    EXPECT_FLOAT_EQ(widest, s.body_half_width);
    ASSERT_EQ(s.cockpit.size(), 3u);
    for (const auto& pane : s.cockpit) EXPECT_EQ(pane.size(), 4u);
    ASSERT_GE(s.dorsal.size(), 2u);
    // This outline is ordered by height, not by station: each point must be higher than the one
    // before.
    for (std::size_t i = 1; i < s.dorsal.size(); ++i) EXPECT_LT(s.dorsal[i - 1].v, s.dorsal[i].v);
    EXPECT_GT(s.fin.tip_z, s.fin.root_z);
    EXPECT_GT(s.wing.kink_y, 0.0f);
    EXPECT_GT(s.wing.semi_span, s.wing.kink_y);
    EXPECT_GT(s.stab.semi_span, 0.0f);
    EXPECT_GT(s.length, 1.35f);
    EXPECT_FALSE(s.main_gear.empty());
    for (const spec::EngineMount& m : s.engines) {
      EXPECT_GT(m.length, 0.0f);
      EXPECT_GT(m.radius, 0.0f);
      if (m.prop == spec::TURBOPROP)
        EXPECT_GT(m.shape[0], 0.72f * m.radius);
      else
        EXPECT_GT(m.shape[0], 0.0f);
    }
  }
}

TEST(Air3dRegistry, DoubleDeckerTitleSitsBetweenTheDecks) {
  const spec::Spec* s = spec::spec("A388");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->windows.size(), 2u);
  const spec::Windows& r0 = s->windows[0];
  const spec::Windows& r1 = s->windows[1];
  EXPECT_FLOAT_EQ(s->title_z, (r0.z + r1.z) / 2.0f);
  // Half the space left between the rows once a window height is taken off, but at least 0.45: a
  // space of 0.8 would give 0.4 and be raised to 0.45.
  EXPECT_FLOAT_EQ(s->title_height, std::max((r1.z - r0.z - r0.h) / 2.0f, 0.45f));
  // Not applied to the 747, whose second row is on the upper deck too.
  const spec::Spec* b744 = spec::spec("B744");
  ASSERT_NE(b744, nullptr);
  EXPECT_NE(b744->title_z, (b744->windows[0].z + b744->windows[1].z) / 2.0f);
}

TEST(Air3dRegistry, RebuildingGivesTheSameList) {
  // Equality shows that building is repeatable and that nothing has altered the shared list since
  // it was made.
  const std::vector<spec::Entry> fresh = spec::registry();
  const auto& shared = spec::entries();
  ASSERT_EQ(fresh.size(), shared.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(fresh[i].code, shared[i].code);
    EXPECT_EQ(fresh[i].spec, shared[i].spec) << fresh[i].code;
  }
}

TEST(Air3dDimensions, Table) {
  struct Case {
    std::string_view code;
    bool found;
    float length, diameter;
  };
  // The table holds lengths rounded to a tenth, such as 72.7 where the A388 spec has 72.72, so the
  // two sources are not interchangeable.
  const Case cases[] = {
      {"A388", true, 72.7f, 8.4f}, {"B1900D", true, 17.6f, 1.9f}, {"A320", true, 37.6f, 4.14f},
      {"B48F", true, 76.3f, 6.5f}, {"", false, 0, 0},             {"a388", false, 0, 0},
      {"A38", false, 0, 0},        {"A3888", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto d = spec::dimensions(c.code);
    ASSERT_EQ(d.has_value(), c.found) << c.code;
    // Rows for unknown codes end here; their zeros are placeholders and are never compared.
    if (!d) continue;
    EXPECT_EQ(d->length, c.length);
    EXPECT_EQ(d->diameter, c.diameter);
  }
}
