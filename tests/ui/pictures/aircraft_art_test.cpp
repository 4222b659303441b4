// The flat aircraft illustration: proportions by type, the fuselage outline,
// doors and windows, engines, scene order and the painting steps.
#include "ui/pictures/aircraft_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/air3d/spec.hpp"
#include "ui/offscreen/app_icon.hpp"

namespace art = ui::aircraft_art;
namespace tk = ui::tk;
using art::Color32;
using art::Pt;
using data::aircraft::aircraft_type;

namespace {

const Color32 BRAND = Color32::from_rgb(255, 138, 31);

art::Geo geo(std::string_view code) { return art::geo_of(aircraft_type(code)); }

// Counts flat fills, those with a single stop. A gradient that contains the colour is not counted,
// and a stroke gives a null pointer, which has to be ruled out before the stops are read.
std::size_t count_fills_in(const art::Scene& s, Color32 colour) {
  return std::ranges::count_if(s.cmds, [&](const art::Cmd& c) {
    const auto* f = std::get_if<art::Fill>(&c);
    return f != nullptr && f->stops.size() == 1 && f->stops[0].colour == colour;
  });
}

// Index of the first command satisfying pred, or npos.
template <typename P>
std::size_t find_cmd(const art::Scene& s, P pred, std::size_t from = 0) {
  for (std::size_t i = from; i < s.cmds.size(); ++i)
    if (pred(s.cmds[i])) return i;
  return std::string::npos;
}

// The same test as in count_fills_in for one command, used as a predicate for find_cmd.
bool is_flat(const art::Cmd& c, Color32 colour) {
  const auto* f = std::get_if<art::Fill>(&c);
  return f != nullptr && f->stops.size() == 1 && f->stops[0].colour == colour;
}

}  // namespace

// ---- proportions by type ----------------------------------------------------

TEST(AircraftArtGeo, EveryCatalogueTypeHasPositiveProportions) {
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES) {
    SCOPED_TRACE(std::string(t.code));
    const art::Geo g = art::geo_of(t);
    const auto dims = ui::air3d::spec::dimensions(t.code);
    ASSERT_TRUE(dims.has_value());
    EXPECT_FLOAT_EQ(g.length, dims->length);
    // Just a lower bound, because the drawn diameter may be larger than the catalogue's. The 0.001
    // absorbs float rounding.
    EXPECT_GT(g.diameter, dims->diameter - 0.001f);
    EXPECT_EQ(g.radius_top, 0.5f * g.diameter);
    EXPECT_EQ(g.radius_bottom, g.radius_top);
    EXPECT_EQ(g.freighter, t.is_freighter());
    EXPECT_EQ(g.window_rows.empty(), t.is_freighter());
    // Size class 7 is the one class with a hump, and freighters of that class have it too.
    EXPECT_EQ(g.hump, t.size_class == 7 ? 1u : 0u);
  }
}

TEST(AircraftArtGeo, SmallTurbopropB1900D) {
  const art::Geo g = geo("B1900D");
  EXPECT_FLOAT_EQ(g.length, 17.6f);
  EXPECT_NEAR(g.diameter, 2.09f, 1e-5);
  const auto* p = std::get_if<art::Props>(&g.engines);
  // get_if gives null when the engines are of another layout, so the test has to stop here before
  // p is read.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->blades, 4);
  EXPECT_FALSE(p->fairing);
  EXPECT_GE(g.wing_height, 0.0f);
  EXPECT_GT(g.dorsal, 0.0f);
  EXPECT_FALSE(g.t_tail);
}

TEST(AircraftArtGeo, A380TwoDecks) {
  const art::Geo g = geo("A388");
  EXPECT_FLOAT_EQ(g.length, 72.7f);
  EXPECT_FLOAT_EQ(g.diameter, 8.4f);
  // Rows are fractions of the radius, and y grows downwards. With a radius of 4.2 the upper row
  // lies at y = -2.1 and the main row at y = 1.26.
  EXPECT_EQ(g.window_rows, (std::vector<float>{-0.5f, 0.3f}));
  EXPECT_EQ(art::door_stations(g).size(), 5u);
  EXPECT_FLOAT_EQ(g.cheat_top, 0.62f);
  // With the numbers filled in, the cheatline starts at 0.62 * 4.2 = 2.604, below 0.3 * 4.2 +
  // 0.0625 * 8.4 = 1.785.
  EXPECT_GT(g.cheat_top * g.radius_top, 0.3f * g.radius_top + 0.0625f * g.diameter);  // below the lower deck
  const auto* w = std::get_if<art::WingJets>(&g.engines);
  ASSERT_NE(w, nullptr);
  // The count is per side: engines() draws this many for the near side and again for the far side.
  EXPECT_EQ(w->count, 2);
}

TEST(AircraftArtGeo, MakerSplitsClassColumns) {
  struct Case {
    std::string_view code;
    float nose_length;
    // Index of the alternative held by the engines variant: 0 is WingJets and 2 is Props, so
    // reordering the variant's types changes these numbers.
    std::size_t layout;
    bool t_tail;
  };
  const std::vector<Case> cases = {
      {"AT76", 2.9f, 2, true}, {"DH8D", 3.5f, 2, true}, {"CRJ9", 3.8f, 1, true}, {"A320", 4.6f, 0, false},
      {"B738", 4.2f, 0, false}, {"E190", 3.9f, 0, false}, {"BCS3", 3.9f, 0, false}, {"B752", 5.0f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    const art::Geo g = geo(c.code);
    EXPECT_FLOAT_EQ(g.nose_length, c.nose_length);
    EXPECT_EQ(g.engines.index(), c.layout);
    EXPECT_EQ(g.t_tail, c.t_tail);
  }
  // Airbus and other makers differ in class 3's engine diameter and class 4's winglet.
  EXPECT_FLOAT_EQ(std::get<art::WingJets>(geo("E190").engines).diameter, 1.55f);
  EXPECT_FLOAT_EQ(std::get<art::WingJets>(geo("A319").engines).diameter, 2.0f);
  EXPECT_FLOAT_EQ(geo("A320").winglet, 0.9f);
  EXPECT_FLOAT_EQ(geo("B738").winglet, 1.3f);
  EXPECT_FLOAT_EQ(std::get<art::Props>(geo("DH8D").engines).length, 6.4f);
}

TEST(AircraftArtGeo, CodeRefinements) {
  struct Case {
    std::string_view code;
    float nose_power, wing_sweep, winglet;
  };
  const std::vector<Case> cases = {
      {"B772", 2.5f, 17.5f, 0.0f}, {"B77W", 2.5f, 17.5f, 0.0f}, {"B779", 2.5f, 17.5f, 1.4f}, {"B77F", 2.5f, 17.5f, 0.0f},
      {"B788", 2.2f, 14.0f, 0.0f}, {"B78X", 2.2f, 14.0f, 0.0f}, {"A359", 2.3f, 15.0f, 1.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    const art::Geo g = geo(c.code);
    EXPECT_FLOAT_EQ(g.nose_power, c.nose_power);
    EXPECT_FLOAT_EQ(g.wing_sweep, c.wing_sweep);
    EXPECT_FLOAT_EQ(g.winglet, c.winglet);
  }
  // Kept as a named object because e777 refers into its variant. A reference taken from a
  // temporary Geo would dangle after the statement.
  const art::Geo b77w = geo("B77W");
  const auto& e777 = std::get<art::WingJets>(b77w.engines);
  EXPECT_FLOAT_EQ(e777.length, 7.9f);
  EXPECT_FLOAT_EQ(e777.diameter, 4.0f);
  EXPECT_FLOAT_EQ(std::get<art::WingJets>(geo("A359").engines).length, 6.9f);
}

TEST(AircraftArtGeo, Jumbo400And8DifferOnlyInSizeAndHump) {
  art::Geo a = geo("B744");
  art::Geo b = geo("B748");
  EXPECT_FLOAT_EQ(a.hump_level, 17.5f);
  EXPECT_FLOAT_EQ(a.hump_end, 31.0f);
  EXPECT_FLOAT_EQ(b.hump_level, 20.0f);
  EXPECT_FLOAT_EQ(b.hump_end, 34.0f);
  // Levels out the size and hump fields. The radii are stored beside the diameter, not derived on
  // use, so they have to be copied as well.
  b.length = a.length;
  b.diameter = a.diameter;
  b.radius_top = a.radius_top;
  b.radius_bottom = a.radius_bottom;
  b.hump_level = a.hump_level;
  b.hump_end = a.hump_end;
  // Same everything else: the same scene.
  const art::Scene sa = art::build_scene(a, BRAND);
  const art::Scene sb = art::build_scene(b, BRAND);
  // The scenes are compared by their number of commands, the outlines below point by point.
  ASSERT_EQ(sa.cmds.size(), sb.cmds.size());
  EXPECT_EQ(a.outline(), b.outline());
}

TEST(AircraftArtGeo, FreighterB77F) {
  const art::Geo g = geo("B77F");
  EXPECT_TRUE(g.freighter);
  EXPECT_TRUE(g.window_rows.empty());
  // Negative, so the cheatline starts above the centre line, unlike the A380's at 0.62.
  EXPECT_FLOAT_EQ(g.cheat_top, -0.15f);
  EXPECT_FALSE(g.upper_windows);
  EXPECT_FLOAT_EQ(g.wing_sweep, 17.5f);
  EXPECT_FLOAT_EQ(std::get<art::WingJets>(g.engines).length, 7.9f);
  EXPECT_TRUE(art::window_centres(g).empty());
  // The 747 freighter keeps its hump but draws no windows in it.
  const art::Geo f = geo("B48F");
  EXPECT_EQ(f.hump, 1u);
  EXPECT_TRUE(art::window_centres(f).empty());
}

TEST(AircraftArtGeo, UnknownCodeUsesClassFallback) {
  // A copy, so the new code does not touch the catalogue entry. The size class stays that of the
  // B789, which leaves geo_of the class to go by.
  data::aircraft::AircraftType t = aircraft_type("B789");
  t.code = "ZZZZ";
  const art::Geo g = art::geo_of(t);
  EXPECT_FLOAT_EQ(g.length, 62.8f);
  EXPECT_FLOAT_EQ(g.diameter, 5.77f * 1.17f);
  // Same length and class as the B789 but without its code's refinements.
  EXPECT_FLOAT_EQ(g.nose_power, 2.3f);
  // The same number of points as for the known types without a hump.
  EXPECT_EQ(g.outline().size(), 92u);
}

// ---- fuselage profile -------------------------------------------------------

TEST(AircraftArtProfile, OutlinePointCounts) {
  struct Case {
    std::string_view code;
    std::size_t points;
  };
  // The hump makes the outline 133 - 92 = 41 points longer.
  const std::vector<Case> cases = {{"B1900D", 92}, {"AT76", 92}, {"A320", 92}, {"B77W", 92}, {"A388", 92}, {"B744", 133}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    EXPECT_EQ(geo(c.code).outline().size(), c.points);
  }
  // 747-400: 87 top points ascending, then 46 bottom points descending.
  const std::vector<Pt> o = geo("B744").outline();
  // Points 0 to 86 are the top line and 87 to 132 the bottom line. Neither loop compares 86 with
  // 87, where the outline turns round at the nose. The strict comparisons also rule out two
  // neighbours with the same x.
  for (std::size_t i = 1; i < 87; ++i) EXPECT_LT(o[i - 1].x, o[i].x);
  for (std::size_t i = 88; i < o.size(); ++i) EXPECT_GT(o[i - 1].x, o[i].x);
}

TEST(AircraftArtProfile, TopAndBottomLines) {
  const art::Geo g = geo("A320");
  // In these coordinates x runs from the tail tip at 0 to the nose at length, and y grows
  // downwards from the centre line, so the roof is at -R and the belly at R.
  const float R = g.radius_top;
  // Tail tip spans tail_tip_height +- half its depth.
  EXPECT_NEAR(g.top(0.0f), (g.tail_tip_height - 0.5f * g.tail_tip_depth) * R, 1e-5);
  EXPECT_NEAR(g.bottom(0.0f), (g.tail_tip_height + 0.5f * g.tail_tip_depth) * R, 1e-5);
  // The cylinder.
  EXPECT_FLOAT_EQ(g.top(20.0f), -R);
  EXPECT_FLOAT_EQ(g.bottom(20.0f), R);
  // Nose tip closes at the droop.
  EXPECT_NEAR(g.top(g.length), g.nose_droop * R, 0.01f * R);
  EXPECT_NEAR(g.bottom(g.length), g.nose_droop * R, 0.01f * R);
  // With y growing downwards this says that the two lines may meet at the nose but not cross.
  EXPECT_LE(g.top(g.length), g.bottom(g.length));

  // The hump rises to (1 + rise) R over the level part, and not elsewhere.
  const art::Geo j = geo("B744");
  // Hump positions are distances back from the nose, so each is subtracted from the length to get
  // an x.
  const float Rj = j.radius_top;
  EXPECT_NEAR(j.top(j.length - j.hump_full), -Rj * (1.0f + j.hump_rise), 1e-4);
  // 15 behind the nose is still within the level part, which for this type reaches back to 17.5.
  // Less than -1.7 R means higher than that.
  EXPECT_LT(j.top(j.length - 15.0f), -1.7f * Rj);
  // One unit behind the end of the hump the roof is back on the plain cylinder.
  EXPECT_FLOAT_EQ(j.top(j.length - j.hump_end - 1.0f), -Rj);
  EXPECT_NEAR(j.top(j.length - j.hump_end), -Rj, 1e-4);
  // The hump changes the top line alone; below it the belly stays at R.
  EXPECT_FLOAT_EQ(j.bottom(j.length - 15.0f), Rj);
}

// ---- doors and windows ------------------------------------------------------

TEST(AircraftArtCabin, A320DoorsAndWindows) {
  const art::Geo g = geo("A320");
  const std::vector<float> doors = art::door_stations(g);
  // Has to hold before the two elements are read. The stations come front door first, then the
  // rear one.
  ASSERT_EQ(doors.size(), 2u);
  EXPECT_NEAR(doors[0], 31.55f, 0.001f);
  EXPECT_NEAR(doors[1], 8.6f, 0.001f);
  EXPECT_NEAR(g.x_front(), 32.928f, 0.0005f);

  const std::vector<Pt> w = art::window_centres(g);
  ASSERT_EQ(w.size(), 25u);
  EXPECT_NEAR(w.front().x, 32.928f, 0.001f);
  EXPECT_NEAR(w.back().x, 6.498f, 0.002f);
  for (const Pt& p : w) {
    EXPECT_NEAR(p.y, -0.22f * g.radius_top, 1e-5);
    // 31.984 is 0.944 behind the first window and 0.43 from the door station at 31.55, so a window
    // there would crowd the door.
    EXPECT_GT(std::abs(p.x - 31.984f), 0.1f) << "window beside the front door";
  }
  // Every window lies on the 0.2 D pitch from the front reference.
  for (const Pt& p : w) {
    // Number of pitches from the front reference. Windows dropped beside a door leave a gap but do
    // not shift the rest, so k may skip values yet stays whole.
    const float k = (g.x_front() - p.x) / (0.2f * g.diameter);
    EXPECT_NEAR(k, std::round(k), 1e-3);
  }
}

TEST(AircraftArtCabin, DoorsDrawnOnlyInRangeButKeepWindowsAway) {
  art::Geo g = geo("A320");
  // A door just past L - 0.9 N, beside the first window.
  const float x = g.length - 0.9f * g.nose_length + 0.2f;
  // Turns x into the scale of door_fractions, 0 at the front reference and 1 at the rear one, so
  // that the extra door lands exactly on x.
  g.door_fractions = {(x - g.x_front()) / (g.x_rear() - g.x_front())};
  art::Scene s;
  art::cabin(s, g);
  // Doors drawn: two strokes in the door line colour.
  const Color32 door_line = Color32::from_rgba_unmultiplied(40, 55, 85, 105);
  // Picks out the door strokes by colour, whatever else cabin() adds to the scene.
  const auto strokes = std::ranges::count_if(s.cmds, [&](const art::Cmd& c) {
    const auto* k = std::get_if<art::Stroke>(&c);
    return k != nullptr && k->colour == door_line;
  });
  // The front and the rear door give one stroke each. The added door is out of the drawing range
  // and gives none.
  EXPECT_EQ(strokes, 2);
  // The front window (at x_front) now sits beside the undrawn door.
  const std::vector<Pt> w = art::window_centres(g);
  ASSERT_FALSE(w.empty());
  // The first window left is behind x_front, so the station of a door that is not drawn still
  // removes windows.
  EXPECT_LT(w.front().x, g.x_front() - 0.1f);
}

TEST(AircraftArtCabin, FreighterCargoDoorTakesTheFrontDoor) {
  const art::Geo g = geo("B77F");
  const auto cargo = art::cargo_door(g);
  ASSERT_TRUE(cargo.has_value());
  // The front edge of the cargo door is 1.2 behind the point where the nose section ends.
  EXPECT_NEAR(cargo->x1, g.length - g.nose_length - 1.2f, 1e-4);
  EXPECT_NEAR(cargo->x1 - cargo->x0, 0.95f * g.diameter, 1e-4);
  const std::vector<float> doors = art::door_stations(g);
  // Front door gone; rear door and the two fraction doors stay.
  EXPECT_EQ(doors.size(), 3u);
  // The rest keep clear of the cargo door's rear edge by 0.2 D, or by 0.5 for diameters under 2.5,
  // where 0.2 D would be less.
  for (const float d : doors) EXPECT_LT(d, cargo->x0 - std::max(0.2f * g.diameter, 0.5f));
  // The passenger type B772 gets no cargo door, so callers have to check the optional.
  EXPECT_FALSE(art::cargo_door(geo("B772")).has_value());
}

TEST(AircraftArtCabin, A380TwoRows) {
  const art::Geo g = geo("A388");
  const float R = g.radius_top;
  const std::vector<Pt> w = art::window_centres(g);
  std::vector<Pt> upper, main;
  // Sorts the windows by height: those on the row at -0.5 R are the upper deck, the remainder has
  // to lie on the main row, which is checked below.
  for (const Pt& p : w) (std::abs(p.y + 0.5f * R) < 1e-4 ? upper : main).push_back(p);
  ASSERT_EQ(upper.size() + main.size(), w.size());
  ASSERT_FALSE(upper.empty());
  // Both lists must have entries: the loops below would pass without checking anything on an empty
  // one, and std::ranges::min needs at least one element.
  ASSERT_FALSE(main.empty());
  for (const Pt& p : main) EXPECT_NEAR(p.y, 0.3f * R, 1e-4);
  // The upper row ends 18 % of the window span ahead of the rear reference.
  const float upper_end = g.x_rear() + 0.18f * (g.x_front() - g.x_rear());
  for (const Pt& p : upper) {
    EXPECT_GT(p.x, upper_end);
    // The upper deck has a tighter pitch, 0.92 of the main one: with D = 8.4 that is about 1.546
    // instead of 1.68.
    const float k = (g.x_front() - p.x) / (0.92f * 0.2f * g.diameter);
    EXPECT_NEAR(k, std::round(k), 1e-3);
  }
  const float main_min = std::ranges::min(main, {}, &Pt::x).x;
  EXPECT_LT(main_min, upper_end - 1.0f);  // the main deck runs further back
}

TEST(AircraftArtCabin, Jumbo400HumpWindows) {
  const art::Geo g = geo("B744");
  const float R = g.radius_top;
  // Collects the windows higher than -1.2 R. The plain roof is at -R, so a window above that limit
  // can only be in the hump.
  std::vector<Pt> hump;
  for (const Pt& p : art::window_centres(g))
    if (p.y < -1.2f * R) hump.push_back(p);
  ASSERT_EQ(hump.size(), 6u);
  for (const Pt& p : hump) {
    EXPECT_NEAR(p.y, -1.336f * R, 1e-4);
    // The hump windows lie between 7.5 and 16.5 behind the nose, ahead of the 17.5 where the level
    // part of the hump ends.
    EXPECT_LT(p.x, g.length - 7.5f);
    EXPECT_GT(p.x, g.length - 16.5f);
  }
}

TEST(AircraftArtCabin, RoundedRect) {
  struct Case {
    float x0, y0, x1, y1, radius;
    uint32_t segments;
  };
  // An ordinary radius, one larger than half the height, zero, and a negative one.
  const std::vector<Case> cases = {{0, 0, 4, 2, 0.5f, 2}, {0, 0, 4, 2, 5.0f, 3}, {0, 0, 4, 2, 0.0f, 2}, {0, 0, 1, 1, -1, 5}};
  for (const Case& c : cases) {
    const std::vector<Pt> p = art::rrect(c.x0, c.y0, c.x1, c.y1, c.radius, c.segments);
    // Each of the four corners gives segments + 1 points whatever the radius, so 2 segments make
    // 12 points and 5 make 24.
    ASSERT_EQ(p.size(), 4 * (c.segments + 1u));
    for (const Pt& q : p) {
      // The small margin is for rounding in the arcs. The same bounds apply to the oversized and
      // negative radii, so neither may push a point outside the rectangle.
      EXPECT_GE(q.x, c.x0 - 1e-5f);
      EXPECT_LE(q.x, c.x1 + 1e-5f);
      EXPECT_GE(q.y, c.y0 - 1e-5f);
      EXPECT_LE(q.y, c.y1 + 1e-5f);
    }
  }
  // First point: top of the top-right corner; radius 0 repeats the corners.
  const std::vector<Pt> sharp = art::rrect(0, 0, 4, 2, 0.0f, 2);
  // With 2 segments a corner has 3 points, so 0 to 2 are the top-right corner and 9 to 11 the last
  // one, on the left edge.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(sharp[i].x, 4.0f, 1e-6);
    EXPECT_NEAR(sharp[i].y, 0.0f, 1e-6);
    EXPECT_NEAR(sharp[9 + i].x, 0.0f, 1e-6);
  }
  // A radius above half the height gives a stadium: ends are half circles of radius 1.
  const std::vector<Pt> st = art::rrect(0, 0, 4, 2, 5.0f, 3);
  // The radius of 5 is cut to 1, half the height. The first arc then has its centre at (3, 1), and
  // after 3 segments point 3 is its end, (4, 1).
  EXPECT_NEAR(st[3].x, 4.0f, 1e-5);  // rightmost point at angle 0
  EXPECT_NEAR(st[3].y, 1.0f, 1e-5);
}

// ---- engines ----------------------------------------------------------------

TEST(AircraftArtEngines, PropellerBlades) {
  struct Case {
    uint8_t blades;
    std::size_t drawn;
  };
  // At least two blades are drawn, so a count of 1 or 0 still gives two.
  const std::vector<Case> cases = {{4, 4}, {6, 6}, {2, 2}, {1, 2}, {0, 2}};
  const Color32 near_blade = Color32::from_rgb(34, 44, 66);
  for (const Case& c : cases) {
    // A fresh Geo for each case, because the next line changes the blade count inside its engines
    // variant.
    art::Geo g = geo("B1900D");
    std::get<art::Props>(g.engines).blades = c.blades;
    art::Scene s;
    art::prop_engine(s, g, 10.0f, 1.0f, BRAND, false);
    EXPECT_EQ(count_fills_in(s, near_blade), c.drawn) << int(c.blades);
  }
  // Four blades at offset 0.26: lengths 0.937, -0.249, -0.937, 0.249 of the radius.
  const art::Geo g = geo("B1900D");
  const float Rp = std::get<art::Props>(g.engines).radius;
  art::Scene s;
  art::prop_engine(s, g, 10.0f, 1.0f, BRAND, false);
  std::vector<float> lengths;
  for (const art::Cmd& c : s.cmds)
    if (is_flat(c, near_blade)) {
      const auto& f = std::get<art::Fill>(c);
      // Height of point 2 of the blade over point 0, as a part of the propeller radius. Since y
      // grows downwards, a positive value means that the blade points up.
      lengths.push_back((f.points[0].y - f.points[2].y) / Rp);
    }
  ASSERT_EQ(lengths.size(), 4u);
  // These follow 0.97 cos(0.26 + k * 90 degrees), with 0.26 in radians: 0.97 * 0.966 = 0.937 for
  // the first blade and -0.97 * 0.257 = -0.249 for the second.
  const std::vector<float> want = {0.937f, -0.249f, -0.937f, 0.249f};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(lengths[i], want[i], 0.001f);
}

TEST(AircraftArtEngines, FarPropellerHasNoVisibleOutline) {
  const art::Geo g = geo("AT76");
  art::Scene far, near;
  // Both scenes use the same aircraft and position, so the last argument, the far flag, is the one
  // thing that differs.
  art::prop_engine(far, g, 10.0f, -1.0f, BRAND, true);
  art::prop_engine(near, g, 10.0f, -1.0f, BRAND, false);
  for (const art::Cmd& c : far.cmds) {
    if (const auto* k = std::get_if<art::Stroke>(&c)) {
      // The far propeller may still contain stroke commands, but with a transparent colour, so it
      // is the colour that is checked and not their absence.
      EXPECT_TRUE(k->colour.is_transparent());
    }
  }
  bool visible = false;
  for (const art::Cmd& c : near.cmds)
    if (const auto* k = std::get_if<art::Stroke>(&c)) visible |= !k->colour.is_transparent();
  EXPECT_TRUE(visible);
  // Not a propeller layout: nothing at all.
  art::Scene none;
  // The A320 has wing jets. prop_engine leaves the scene as it was instead of failing on the other
  // layout.
  art::prop_engine(none, geo("A320"), 10.0f, 1.0f, BRAND, false);
  EXPECT_TRUE(none.cmds.empty());
}

TEST(AircraftArtEngines, WingJetPlacement) {
  for (const std::string_view code : {"A320", "B744"}) {
    SCOPED_TRACE(std::string(code));
    const art::Geo g = geo(code);
    const auto& w = std::get<art::WingJets>(g.engines);
    art::Scene near, far;
    art::engines(near, g, BRAND, false);
    art::engines(far, g, BRAND, true);
    // Near: pylon (fill + stroke), then the nacelle's exhaust plug, body, fan, inlet, spinner.
    const std::size_t near_per = 2 + 1 + 2 + 3;
    // Three for the far side, the plug and the two of the body; the pylon, fan, inlet and spinner
    // are left out. A near engine takes eight, and these counts are also the strides used to index
    // the commands below.
    const std::size_t far_per = 1 + 2;
    ASSERT_EQ(near.cmds.size(), near_per * w.count);
    ASSERT_EQ(far.cmds.size(), far_per * w.count);
    for (std::size_t i = 0; i < w.count; ++i) {
      const float f = w.stations[i];
      // Going outwards along the wing by the station f moves the mounting point back by the sweep
      // and down by the drop.
      const float px = g.xw() - g.wing_sweep * f;
      const float py = g.y_root() + g.wing_drop * f;
      // The nacelle's centre is 0.2 of its length ahead of the mounting point and hangs below it
      // by a part of its diameter plus 0.3.
      const float xn = px + 0.2f * w.length;
      const float yn = py + w.hang * w.diameter + 0.3f;
      // The plug's first point is (xr + 0.02 Ln, y - 0.27 Dn).
      const auto& plug = std::get<art::Fill>(near.cmds[i * near_per + 2]);
      // The rear end is half a length behind the centre, so the plug's first point is at -0.5 +
      // 0.02 = -0.48 of the length.
      EXPECT_NEAR(plug.points[0].x, xn - 0.48f * w.length, 1e-4);
      EXPECT_NEAR(plug.points[0].y, yn - 0.27f * w.diameter, 1e-4);
      // The far engine: 0.26 Ln further forward, higher by 1.8 drop f + 0.1 Dn + 0.3, 0.97 x 0.95 the size.
      const float xf = xn + 0.26f * w.length;
      // Subtracting raises the engine, as y grows downwards. The term with f makes the lift larger
      // for an engine further out.
      const float yf = yn - (1.8f * g.wing_drop * f + 0.1f * w.diameter + 0.3f);
      const auto& fplug = std::get<art::Fill>(far.cmds[i * far_per]);
      // The same plug point as on the near engine, with the length scaled by 0.97 here and the
      // diameter by 0.95 below.
      EXPECT_NEAR(fplug.points[0].x, xf - 0.48f * 0.97f * w.length, 1e-4);
      EXPECT_NEAR(fplug.points[0].y, yf - 0.27f * 0.95f * w.diameter, 1e-4);
    }
  }
}

// ---- scene ------------------------------------------------------------------

TEST(AircraftArtScene, OrderByTailAndWing) {
  const Color32 outline = Color32::from_rgba_premultiplied(14, 22, 40, 150);
  // Recognises the fuselage outline by closed path, colour and width together. The width is
  // compared exactly and has to be written 0.9f: a float holding 0.9f is not equal to the double
  // 0.9.
  auto outline_stroke = [&](const art::Cmd& c) {
    const auto* k = std::get_if<art::Stroke>(&c);
    return k != nullptr && k->closed && k->colour == outline && k->width == 0.9f;
  };
  const Color32 t_far_half = Color32::from_rgb(118, 134, 164);
  const Color32 far_wing = Color32::from_rgb(112, 128, 158);
  struct Case {
    std::string_view code;
    bool t_tail, high_wing, fairing;
  };
  // One type for each combination in use here: a T-tail with a low and with a high wing, and a low
  // wing with and without a fairing.
  const std::vector<Case> cases = {{"CRJ9", true, false, true},
                                   {"AT76", true, true, false},
                                   {"A320", false, false, true},
                                   {"B1900D", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    const art::Scene s = art::build_scene(geo(c.code), BRAND);
    // The outline's position in the command list is the reference for the order, since later
    // commands are painted over earlier ones.
    const std::size_t out = find_cmd(s, outline_stroke);
    ASSERT_NE(out, std::string::npos);
    const std::size_t stab = find_cmd(s, [&](const art::Cmd& x) { return is_flat(x, t_far_half); });
    if (c.t_tail) {
      EXPECT_GT(stab, out);
    } else {
      // Without a T-tail this colour does not occur as a flat fill at all.
      EXPECT_EQ(stab, std::string::npos);
    }
    // The far wing's colour turns up as a flat fill exactly when the type has a high wing.
    EXPECT_EQ(find_cmd(s, [&](const art::Cmd& x) { return is_flat(x, far_wing); }) != std::string::npos, c.high_wing);
    // The fairing is recognised by its shape, an open stroke of 15 points, so changing its number
    // of points means changing this test.
    const std::size_t fairing = find_cmd(s, [&](const art::Cmd& x) {
      const auto* k = std::get_if<art::Stroke>(&x);
      return k != nullptr && !k->closed && k->points.size() == 15;
    });
    EXPECT_EQ(fairing != std::string::npos, c.fairing);
  }
}

TEST(AircraftArtScene, ZeroCheatDepthDrawsNoCheatlineButAPinstripe) {
  art::Geo g = geo("A320");
  // With no depth the cheatline's band has zero height. Its fill command stays in the scene and
  // vanishes when the shapes are made.
  g.cheat_depth = 0.0f;
  const art::Scene s = art::build_scene(g, BRAND);
  const std::size_t cheat = find_cmd(s, [&](const art::Cmd& c) { return is_flat(c, BRAND); });
  ASSERT_NE(cheat, std::string::npos);
  // A scene of just these two commands, so that nothing else contributes to the shapes.
  art::Scene only;
  only.cmds.push_back(s.cmds[cheat]);
  const std::size_t pin = find_cmd(s, [&](const art::Cmd& c) { return is_flat(c, tk::darken(BRAND, 0.25f)); });
  ASSERT_NE(pin, std::string::npos);
  only.cmds.push_back(s.cmds[pin]);
  // Scale 10 without an offset, so dividing a vertex position by 10 gives back aircraft
  // coordinates.
  const std::vector<tk::Shape> shapes = only.shapes(art::Fit{10.0f, 0.0f, 0.0f});
  ASSERT_EQ(shapes.size(), 1u);  // only the pinstripe
  const auto& mesh = std::get<tk::MeshShape>(shapes[0]);
  // Consecutive fills share one mesh, so the shape count alone would not reveal a leftover
  // cheatline. The bounds do: the vertices must lie between 0.09 R and 0.135 R, the pinstripe's
  // band.
  for (const tk::Vertex& v : mesh.vertices) {
    EXPECT_GE(v.pos.y / 10.0f, 0.02f * g.radius_top + 0.07f * g.radius_top - 1e-4f);
    EXPECT_LE(v.pos.y / 10.0f, 0.02f * g.radius_top + 0.115f * g.radius_top + 1e-4f);
  }
}

TEST(AircraftArtScene, EveryTypeStaysSmall) {
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES) {
    const art::Scene s = art::build_scene(art::geo_of(t), BRAND);
    std::size_t points = 0;
    // Fill and Stroke both have a points member, so one generic lambda serves every command.
    for (const art::Cmd& c : s.cmds) std::visit([&](const auto& x) { points += x.points.size(); }, c);
    // An upper limit on the commands keeps a picture cheap to draw, while the lower limit on
    // points catches a scene that came out nearly empty.
    EXPECT_LT(s.cmds.size(), 160u) << t.code;
    EXPECT_GT(points, 200u) << t.code;
  }
}

// ---- painting ---------------------------------------------------------------

TEST(AircraftArtPaint, GradientColours) {
  const Color32 a = Color32::from_rgb(0, 0, 0);
  const Color32 b = Color32::from_rgb(200, 100, 50);
  const Color32 c = Color32::from_rgb(255, 255, 255);
  // The stops are not evenly spaced, so a colour computed from the stop's index instead of its
  // position would show up.
  const std::vector<art::Stop> stops = {{-1.0f, a}, {1.0f, b}, {2.0f, c}};
  struct Case {
    float y;
    Color32 want;
  };
  const std::vector<Case> cases = {
      {-5.0f, a}, {-1.0f, a}, {0.0f, Color32::from_rgb(100, 50, 25)}, {1.0f, b}, {1.5f, tk::lerp(b, c, 0.5f)}, {2.0f, c}, {9.0f, c}};
  // Between stops the colour is linear in y: 0 is halfway from -1 to 1 and gives (100, 50, 25).
  // Outside the range the nearest end stop's colour holds.
  for (const Case& k : cases) EXPECT_EQ(art::gradient_at(stops, k.y), k.want) << k.y;
  EXPECT_EQ(art::gradient_at(std::vector<art::Stop>{{3.0f, b}}, -9.0f), b);
  // With a single stop there is nothing to interpolate, and its colour applies both above and
  // below it.
  EXPECT_EQ(art::gradient_at(std::vector<art::Stop>{{3.0f, b}}, 9.0f), b);
}

TEST(AircraftArtPaint, Triangulation) {
  struct Case {
    std::vector<Pt> pts;
    std::size_t triangles;
  };
  // A simple polygon of n points gives n - 2 triangles, and fewer than three points give none. The
  // checks below pick cases 3, 5 and 6 by position, so a new case belongs at the end.
  const std::vector<Case> cases = {
      {{}, 0},
      {{{0, 0}, {1, 0}}, 0},
      {{{0, 0}, {1, 0}, {0, 1}}, 1},
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2},                      // convex square: fan
      {{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 3},              // collinear point ignored for convexity
      {{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, 3},              // concave arrow: ear clipping
      {{{0, 0}, {1, 0}, {NAN, 0.5f}, {1, 1}, {0, 1}}, 3},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<uint32_t> idx = art::triangulate(cases[i].pts);
    if (i == 6) {
      // A point that is not a number: whatever comes back names real vertices.
      for (const uint32_t v : idx) EXPECT_LT(v, cases[i].pts.size());
      // Skips the triangle count, which is not defined for the case with NAN; valid indices are
      // all that is asked of it.
      continue;
    }
    EXPECT_EQ(idx.size(), 3 * cases[i].triangles) << i;
    for (const uint32_t v : idx) EXPECT_LT(v, cases[i].pts.size());
  }
  // The convex fan starts at the first point.
  EXPECT_EQ(art::triangulate(cases[3].pts), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // The concave polygon's triangles cover its area (12).
  const std::vector<Pt>& arrow = cases[5].pts;
  const std::vector<uint32_t> idx = art::triangulate(arrow);
  float area = 0.0f;
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Pt a = arrow[idx[t]], b = arrow[idx[t + 1]], c = arrow[idx[t + 2]];
    // Half the absolute cross product is the triangle's area in either winding. Overlapping
    // triangles, or one reaching across the notch, would make the sum too large.
    area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
  }
  // The 4 by 4 square less the notch, a triangle 4 wide and 3 deep: 16 - 6 = 10.
  EXPECT_NEAR(area, 10.0f, 1e-4);
}

TEST(AircraftArtPaint, ClipPolygon) {
  const std::vector<Pt> sq = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  struct Case {
    // A point on the clip line and a normal; the side the normal points to is kept.
    art::Clip clip;
    std::size_t points;
    float min_x, max_x;
  };
  // The diagonal case keeps x + y >= 2. That leaves three corners, and the two lying on the line,
  // (2, 0) and (0, 2), are added once more as crossings, which makes 5.
  const std::vector<Case> cases = {
      {{{1, 0}, {1, 0}}, 4, 1, 2},    // keep x >= 1
      {{{1, 0}, {-1, 0}}, 4, 0, 1},   // keep x <= 1
      {{{5, 0}, {1, 0}}, 0, 0, 0},    // nothing left
      {{{-5, 0}, {1, 0}}, 4, 0, 2},   // all kept
      {{{1, 1}, {1, 1}}, 5, 0, 2},    // diagonal: the corners on the line come twice
  };
  for (const Case& c : cases) {
    const std::vector<Pt> out = art::clip_polygon(sq, c.clip);
    ASSERT_EQ(out.size(), c.points);
    // An empty result has no smallest or largest point, so the x limits of that case are not read.
    if (out.empty()) continue;
    EXPECT_FLOAT_EQ(std::ranges::min(out, {}, &Pt::x).x, c.min_x);
    EXPECT_FLOAT_EQ(std::ranges::max(out, {}, &Pt::x).x, c.max_x);
  }
}

TEST(AircraftArtPaint, FillsShareMeshesAndStrokesFlush) {
  const Color32 red = Color32::from_rgb(255, 0, 0);
  const std::vector<Pt> tri = {{0, 0}, {1, 0}, {0, 1}};
  art::Scene s;
  s.flat(tri, red);
  s.flat(tri, red);
  // A band of zero width: clipped to nothing, adds nothing.
  s.cmds.emplace_back(art::Fill{tri, {{0, red}}, {art::Clip{{0.5f, 0}, {1, 0}}, art::Clip{{0.5f, 0}, {-1, 0}}, art::Clip{{0.5f, 0}, {1, 1}}}});
  // A stroke ends the mesh being filled, so fills after it start a new one and the painting order
  // is kept.
  s.cmds.emplace_back(art::Stroke{tri, red, 0.9f, true});
  // Wholly clipped away, as the triangle has no part beyond x = 5. It must not put an empty mesh
  // between the two strokes.
  s.cmds.emplace_back(art::Fill{tri, {{0, red}}, {art::Clip{{5, 0}, {1, 0}}}});
  s.cmds.emplace_back(art::Stroke{tri, red, 0.9f, false});
  s.flat(tri, red);

  for (const float scale : {1.0f, 100.0f}) {
    const std::vector<tk::Shape> shapes = s.shapes(art::Fit{scale, 3.0f, 4.0f});
    // One mesh for the first two triangles, the closed stroke, the open stroke, and a second mesh
    // for the last triangle.
    ASSERT_EQ(shapes.size(), 4u);
    const auto& m0 = std::get<tk::MeshShape>(shapes[0]);
    EXPECT_EQ(m0.vertices.size(), 6u);
    EXPECT_EQ(m0.indices.size(), 6u);
    const auto& p1 = std::get<tk::PathShape>(shapes[1]);
    EXPECT_TRUE(p1.closed);
    EXPECT_EQ(p1.stroke.width, 0.9f);  // not scaled with the picture
    // The fit scales first and then shifts: (1, 0) becomes (scale + 3, 4).
    EXPECT_EQ(p1.points[1], (ImVec2{scale + 3.0f, 4.0f}));
    EXPECT_FALSE(std::get<tk::PathShape>(shapes[2]).closed);
    EXPECT_EQ(std::get<tk::MeshShape>(shapes[3]).indices.size(), 3u);
  }
}

TEST(AircraftArtPaint, GradientBandsAreExactAtStops) {
  const Color32 top = Color32::from_rgb(250, 250, 250);
  const Color32 mid = Color32::from_rgb(100, 100, 100);
  const Color32 bot = Color32::from_rgb(0, 0, 0);
  art::Scene s;
  s.cmds.emplace_back(art::Fill{{{0, -1}, {2, -1}, {2, 1}, {0, 1}}, {{-1, top}, {0, mid}, {1, bot}}, {}});
  const auto shapes = s.shapes(art::Fit{});
  ASSERT_EQ(shapes.size(), 1u);
  const auto& m = std::get<tk::MeshShape>(shapes[0]);
  // Two triangles, each split at y = 0 into two bands.
  EXPECT_EQ(m.indices.size() % 3, 0u);
  // At least one triangle for each of the two bands in both halves of the square. A band with four
  // corners takes two, so there may be more.
  EXPECT_GE(m.indices.size() / 3, 4u);
  // The exact comparisons need the default Fit, which leaves coordinates as they are. Vertices on
  // a stop must have precisely its colour, or neighbouring bands would show a seam.
  for (const tk::Vertex& v : m.vertices) {
    if (v.pos.y == -1.0f) {
      EXPECT_EQ(v.color, top);
    }
    if (v.pos.y == 0.0f) {
      EXPECT_EQ(v.color, mid);
    }
    if (v.pos.y == 1.0f) {
      EXPECT_EQ(v.color, bot);
    }
  }
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const float ys[3] = {m.vertices[m.indices[t]].pos.y, m.vertices[m.indices[t + 1]].pos.y,
                         m.vertices[m.indices[t + 2]].pos.y};
    // A vertex on the stop at y = 0 belongs to both sides, hence <= here and >= below. Colours are
    // blended linearly across a triangle, so one spanning a stop would miss the middle colour.
    const bool upper = std::ranges::all_of(ys, [](float y) { return y <= 0.0f; });
    const bool lower = std::ranges::all_of(ys, [](float y) { return y >= 0.0f; });
    EXPECT_TRUE(upper || lower) << "a triangle crosses a stop";
  }
  // A triangle wholly between two stops is one band.
  art::Scene one;
  one.cmds.emplace_back(art::Fill{{{0, 0.2f}, {1, 0.2f}, {0, 0.8f}}, {{-1, top}, {0, mid}, {1, bot}}, {}});
  EXPECT_EQ(std::get<tk::MeshShape>(one.shapes(art::Fit{})[0]).indices.size(), 3u);
}

TEST(AircraftArtPaint, SizeFactorAndFit) {
  EXPECT_NEAR(art::size_factor(17.6f), 0.789f, 0.001f);
  EXPECT_NEAR(art::size_factor(72.7f), 0.991f, 0.001f);
  // Lengths of 10 and 90 are beyond the ends of the scale, so the factor stays at its limits of
  // 0.78 and 1.
  EXPECT_FLOAT_EQ(art::size_factor(10.0f), 0.78f);
  EXPECT_FLOAT_EQ(art::size_factor(90.0f), 1.0f);

  art::Scene s;
  s.flat({{0, 0}, {10, 0}, {10, 2}, {0, 2}}, tk::WHITE);
  // Width-limited: the short type fills about 79 % of the usable width, centred.
  const tk::Rect r = tk::Rect::from_min_size({100, 50}, {400, 400});
  const auto f = art::fit_scene(s, r, 17.6f);
  ASSERT_TRUE(f.has_value());
  // 400 less 24 of margin leaves 376. Times 0.789 that is about 297 for the 10 units, a scale near
  // 29.7.
  EXPECT_NEAR(10.0f * f->s, (400.0f - 24.0f) * art::size_factor(17.6f), 1e-3);
  // The middle of the scene, (5, 1), lands on the middle of the rectangle, (300, 250).
  EXPECT_NEAR(f->apply({5, 1}).x, 300.0f, 1e-3);
  EXPECT_NEAR(f->apply({5, 1}).y, 250.0f, 1e-3);
  // Very wide: height-limited, equal space left and right.
  const tk::Rect wide = tk::Rect::from_min_size({0, 0}, {2000, 50});
  const auto w = art::fit_scene(s, wide, 72.7f);
  ASSERT_TRUE(w.has_value());
  // The height of 50 less 4 leaves 46 for 2 units, so the scale is 23 and the picture 230 wide.
  // The size factor plays no part when the height is the limit.
  EXPECT_NEAR(2.0f * w->s, 50.0f - 4.0f, 1e-3);
  EXPECT_NEAR(w->apply({0, 0}).x - 0.0f, 2000.0f - w->apply({10, 0}).x, 1e-2);
  // Nothing, or no area: no fit.
  EXPECT_FALSE(art::fit_scene(art::Scene{}, r, 30.0f).has_value());
  art::Scene flat_line;
  // A horizontal line has width but no height, so its bounds have no area to fit.
  flat_line.cmds.emplace_back(art::Stroke{{{0, 1}, {5, 1}}, tk::WHITE, 1.0f, false});
  EXPECT_FALSE(art::fit_scene(flat_line, r, 30.0f).has_value());
}

TEST(AircraftArtPaint, PaintsOnlyIntoLargeEnoughRectangles) {
  struct Case {
    uint32_t w, h;
    bool ink;
  };
  // Both sides must be at least 4: a side of 3 paints nothing even when the other is 100, while 4
  // by 4 already gives ink.
  const std::vector<Case> cases = {{3, 100, false}, {100, 3, false}, {4, 4, true}, {160, 60, true}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> px = ui::app_icon::rasterize(c.w, c.h, [&](const tk::Painter& p, const tk::Rect& r) {
      art::paint_aircraft(p, r, aircraft_type("A320"), BRAND);
    });
    bool any = false;
    // Looks at the alpha bytes, every fourth one starting at 3. They are all zero when nothing was
    // painted.
    for (std::size_t i = 3; i < px.size(); i += 4) any |= px[i] != 0;
    EXPECT_EQ(any, c.ink) << c.w << "x" << c.h;
  }
}
