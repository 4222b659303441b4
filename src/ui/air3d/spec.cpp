/*
 * Holds the shape data of two aircraft types and the small calculations that turn it into curves
 * and edges. Body profiles are tables of stations, and mono draws a smooth curve through them,
 * taking its end slopes from tangent, which in turn works from slope. The wing's two edges are
 * straight lines computed from a few stored positions. Each aircraft function fills a new Spec and
 * returns it, keeping no shared state. The table of rough sizes at the end is separate and is read
 * by type code alone.
 */
#include "ui/air3d/spec.hpp"

#include <cmath>

namespace ui::air3d::spec {

namespace {

// Needs i + 1 inside the table and two stations at different x, since the step in x is the
// divisor.
float slope(std::span<const P2> p, std::size_t i) {
  return (p[i + 1].v - p[i].v) / (p[i + 1].x - p[i].x);
}

// Brodlie's weighted harmonic mean of the neighbouring slopes; zero at a
// local extremum so the curve never overshoots the data.
float tangent(std::span<const P2> p, std::size_t k) {
  // At least two stations are needed, or n - 2 would wrap round; mono answers shorter tables
  // before it gets here.
  const std::size_t n = p.size();
  // An end station has a single neighbouring segment, so its slope is used as it is.
  if (k == 0) return slope(p, 0);
  if (k == n - 1) return slope(p, n - 2);
  const float d0 = slope(p, k - 1);
  const float d1 = slope(p, k);
  // Also keeps a zero slope out of the divisions below. On a flat stretch, such as 1.75 at both 5
  // and 10.5 in the A320 keel, both end tangents become 0 and the curve stays level.
  if (!(d0 * d1 > 0.0f)) return 0.0f;
  const float h0 = p[k].x - p[k - 1].x;
  const float h1 = p[k + 1].x - p[k].x;
  // The slope of the shorter segment gets the larger weight. With h0 = 1, h1 = 3, d0 = 1 and d1 =
  // 2 the weights are 7 and 5, and the tangent is 12 / (7 + 2.5), about 1.26.
  const float w0 = 2.0f * h1 + h0;
  const float w1 = 2.0f * h0 + h1;
  return (w0 + w1) / (w0 / d0 + w1 / d1);
}

}  // namespace

// Cubic Hermite interpolation between the two stations around x. The stations must be in ascending
// x, because both the end tests and the segment search rely on it.
float mono(std::span<const P2> p, float x) {
  const std::size_t n = p.size();
  if (n == 0) return 0.0f;  // no profile is ever empty; 0 keeps a bad caller harmless
  if (n == 1) return p[0].v;
  // Outside the table the end value is held, not extrapolated.
  if (x <= p[0].x) return p[0].v;
  if (x >= p[n - 1].x) return p[n - 1].v;
  // A NaN station finds no segment and falls through to the last one, which
  // gives NaN back rather than reading out of range.
  std::size_t i = 0;
  while (i < n - 2 && !(p[i + 1].x >= x)) ++i;
  // The search stops at n - 2 at the latest, so i + 1 is a valid station. In the A320 dorsal table
  // x = 30.1 lies between 29.6 and 30.6, giving h = 1 and t = 0.5; the result is about 6.22, where
  // a straight line would give 6.25.
  const float h = p[i + 1].x - p[i].x;
  const float t = (x - p[i].x) / h;
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float m0 = tangent(p, i);
  const float m1 = tangent(p, i + 1);
  // Tangents are per unit of x while t runs from 0 to 1, hence the factor h. At t = 0 and t = 1
  // only one station's value keeps a weight, so the curve passes through the data.
  return (2.0f * t3 - 3.0f * t2 + 1.0f) * p[i].v + (t3 - 2.0f * t2 + t) * h * m0 +
         (-2.0f * t3 + 3.0f * t2) * p[i + 1].v + (t3 - t2) * h * m1;
}

float Wing::le(float y) const { return root_le_x + std::tan(rad(sweep)) * y; }

// Two straight pieces meeting at kink_y, where both give kink_te_x. Needs kink_y above zero and
// semi_span beyond it, as both serve in divisors.
float Wing::te(float y) const {
  if (y <= kink_y) return root_te_x + (y / kink_y) * (kink_te_x - root_te_x);
  // The tip end is derived from the leading edge, so changing the sweep also moves the outer piece
  // but not the inner one.
  const float tip_te = le(semi_span) + tip_chord;
  return kink_te_x + (y - kink_y) / (semi_span - kink_y) * (tip_te - kink_te_x);
}

// ---- measured tables --------------------------------------------------------

Spec a320() {
  // Crown and keel both start at 3.15 where the half width is 0, so the nose closes to a point.
  // Stations crowd together there because the outline bends fastest.
  Spec s;
  s.half_width = {{0, 0},      {0.03f, 0.34f}, {0.12f, 0.64f}, {0.3f, 0.94f}, {0.6f, 1.24f},
                  {1, 1.5f},   {1.6f, 1.72f},  {2.4f, 1.87f},  {3.4f, 1.95f}, {4.5f, 1.98f},
                  {28, 1.98f}, {30, 1.9f},     {32, 1.68f},    {34, 1.32f},   {36, 0.86f},
                  {37.2f, 0.5f}, {37.57f, 0.32f}};
  s.crown = {{0, 3.15f},    {0.03f, 3.4f}, {0.12f, 3.66f}, {0.3f, 3.94f}, {0.6f, 4.25f},
             {1, 4.57f},    {1.6f, 4.97f}, {2.3f, 5.32f},  {3.1f, 5.6f},  {4.1f, 5.8f},
             {5.1f, 5.88f}, {6, 5.89f},    {28, 5.89f},    {30, 5.85f},   {32, 5.72f},
             {34, 5.45f},   {36, 5.06f},   {37.2f, 4.86f}, {37.57f, 4.76f}};
  // Ends at 4.7 against the crown's 4.76, so the tail stays slightly open.
  s.keel = {{0, 3.15f},     {0.03f, 2.92f}, {0.12f, 2.7f}, {0.3f, 2.46f}, {0.7f, 2.18f},
            {1.3f, 1.96f},  {2.2f, 1.84f},  {3.5f, 1.77f}, {5, 1.75f},    {10.5f, 1.75f},
            {12.5f, 1.66f}, {14, 1.6f},     {19, 1.6f},    {21.5f, 1.7f}, {23.5f, 1.77f},
            {26, 1.86f},    {28.5f, 2.15f}, {31, 2.75f},   {33.5f, 3.45f}, {35.5f, 4.02f},
            {36.8f, 4.42f}, {37.57f, 4.7f}};
  // Starts at the crown's own height at x = 28, so it rises from the body without a step.
  s.dorsal = {{28, 5.89f}, {29.6f, 6.08f}, {30.6f, 6.42f}, {31.49f, 6.9f}};
  s.cockpit = {{{1.5f, 4.56f}, {1.8f, 4.9f}, {2.28f, 5.15f}, {2.34f, 4.6f}},
               {{2.44f, 4.6f}, {2.41f, 5.19f}, {3.28f, 5.43f}, {3.32f, 4.62f}},
               {{3.42f, 4.62f}, {3.39f, 5.45f}, {3.8f, 5.52f}, {4.14f, 4.64f}}};
  s.windows = {Windows{{{14.8f, 16.6f}}, 4.42f, 0.23f, 0.33f, 0.533f, 6.6f, 30}};
  // The entries at 14.95 and 15.95 lie within the 14.8 to 16.6 pair given to the windows; move
  // them together.
  s.doors = {{5.25f, 0.81f, 3.4f, 1.85f, 0},   {7.9f, 1.82f, 2.0f, 1.24f, 2},
             {14.95f, 0.51f, 3.98f, 0.92f, 1}, {15.95f, 0.51f, 3.98f, 0.92f, 1},
             {23.9f, 1.82f, 2.02f, 1.24f, 2},  {27.3f, 0.95f, 2.3f, 0.95f, 2},
             {30.35f, 0.81f, 3.45f, 1.85f, 0}};
  s.engines = {EngineMount{0, {3.8f, 10.4f, 1.82f}, TURBOFAN, 0, 5.7f, 1.22f, {0.64f, 0.87f, 0}}};
  s.main_gear = {Leg{17.6f, 3.8f, 0, 0.92f, 0.585f, 1, 2}};
  s.nose_gear = Leg{5.0f, 0, 0, 0.4f, 0.38f, 1, 2};
  // Filled by position, so reordering the struct's members would silently shift these numbers.
  s.wing = Wing{12.7f, 2.3f, 19.8f, 4.2f, 20.0f, 15.9f, 27, 5.1f, 1.5f, 0.95f, 0.2f};
  s.fin = Fin{5.85f, 30.8f, 35.8f, 11.76f, 34.76f, 37.06f};
  s.stab = Stab{31.6f, 4.15f, 3.7f, 5.5f, 32, 6, 1.25f};
  s.tip = Tip{0, 2.4f, 0};
  // Repeats the last station of the three body tables, and the next line their widest half width;
  // change them together.
  s.length = 37.57f;
  s.body_half_width = 1.98f;
  s.radome_len = 1.25f;
  s.title_x = 7.0f;
  s.title_z = 5.12f;
  s.title_height = 0.95f;
  s.title_len = 8.0f;
  s.logo_x = 34.95f;
  s.logo_z = 8.9f;
  s.sweep_start_x = 21.0f;
  s.sweep_end_x = 31.0f;
  s.beacon_x = 15.2f;
  return s;
}

Spec b738() {
  Spec s;
  // Same rules as the A320 tables: ascending x, a nose closed at 2.55 and a shared last station at
  // 38.08.
  s.half_width = {{0, 0},      {0.05f, 0.3f}, {0.2f, 0.6f}, {0.5f, 0.92f}, {1, 1.24f},
                  {1.6f, 1.48f}, {2.4f, 1.68f}, {3.4f, 1.8f}, {4.6f, 1.87f}, {5.6f, 1.88f},
                  {29, 1.88f}, {31, 1.78f},   {33, 1.52f},  {35, 1.16f},   {37, 0.72f},
                  {38.08f, 0.36f}};
  s.crown = {{0, 2.55f},    {0.05f, 2.75f}, {0.2f, 2.98f}, {0.5f, 3.26f}, {1, 3.62f},
             {1.6f, 3.98f}, {2.2f, 4.3f},   {2.9f, 4.62f}, {3.7f, 4.88f}, {4.6f, 5.04f},
             {5.6f, 5.11f}, {30, 5.11f},    {32, 5.05f},   {34, 4.92f},   {36, 4.72f},
             {37.6f, 4.52f}, {38.08f, 4.4f}};
  s.keel = {{0, 2.55f},    {0.05f, 2.38f}, {0.2f, 2.22f}, {0.5f, 2.0f},  {1, 1.74f},
            {1.7f, 1.48f}, {2.6f, 1.3f},   {3.6f, 1.18f}, {4.7f, 1.12f}, {5.8f, 1.1f},
            {12.5f, 1.1f}, {13.8f, 1.02f}, {19.5f, 1.02f}, {21.5f, 1.1f}, {25.5f, 1.12f},
            {28.5f, 1.32f}, {31.5f, 1.95f}, {34, 2.72f},   {36.5f, 3.62f}, {37.6f, 4.05f},
            {38.08f, 4.28f}};
  // Begins on the crown's level stretch at 5.11, again to avoid a step.
  s.dorsal = {{24, 5.11f}, {27, 5.27f}, {29.5f, 5.52f}, {31.3f, 6.0f}, {33.2f, 6.7f}};
  s.cockpit = {{{1.52f, 3.86f}, {1.78f, 4.13f}, {2.36f, 4.39f}, {2.44f, 3.93f}},
               {{2.54f, 3.94f}, {2.51f, 4.43f}, {3.36f, 4.71f}, {3.42f, 3.99f}},
               {{3.52f, 4.01f}, {3.49f, 4.74f}, {3.96f, 4.86f}, {4.34f, 4.52f}}};
  s.windows = {Windows{{{15.45f, 17.2f}}, 3.62f, 0.25f, 0.36f, 0.508f, 6.1f, 30.5f}};
  s.doors = {{4.55f, 0.84f, 2.62f, 1.83f, 0}, {7.6f, 1.22f, 1.27f, 0.89f, 2},
             {15.6f, 0.51f, 3.06f, 0.97f, 1}, {16.55f, 0.51f, 3.06f, 0.97f, 1},
             {25.3f, 1.22f, 1.3f, 0.84f, 2},  {31.1f, 0.76f, 2.66f, 1.65f, 0}};
  s.engines = {EngineMount{0, {3.0f, 11.6f, 1.42f}, TURBOFAN, 0, 4.75f, 1.0f, {0.6f, 0.86f, 0.5f}}};
  s.main_gear = {Leg{19.4f, 2.86f, 0, 0.86f, 0.56f, 1, 2}};
  s.nose_gear = Leg{3.85f, 0, 0, 0.4f, 0.345f, 1, 2};
  s.wing = Wing{13.6f, 1.6f, 21.0f, 3.8f, 21.1f, 16.0f, 27, 6, 1.25f, 1.0f, 0.2f};
  s.fin = Fin{5.08f, 32.1f, 37.75f, 12.55f, 37.3f, 39.4f};
  s.stab = Stab{33.2f, 3.95f, 4.0f, 6.6f, 30, 7, 1.2f};
  s.tip = Tip{1, 2.5f, 0};
  s.length = 38.08f;
  s.body_half_width = 1.88f;
  s.radome_len = 1.3f;
  s.title_x = 6.5f;
  s.title_z = 4.36f;
  s.title_height = 0.95f;
  s.title_len = 8.0f;
  s.logo_x = 36.55f;
  s.logo_z = 9.3f;
  s.sweep_start_x = 22.5f;
  s.sweep_end_x = 31.5f;
  s.beacon_x = 14.6f;
  return s;
}

// ---- dimensions table ---------------------------------------------------------

// Rough real-world proportions, independent of the meshed geometry; each
// freighter sits next to its passenger type.
const std::array<DimensionsRow, TYPE_COUNT> DIMENSIONS = {{
    {"B1900D", {17.6f, 1.9f}}, {"AT46", {22.7f, 2.8f}},  {"AT76", {27.2f, 2.8f}},
    {"AT7F", {27.2f, 2.8f}},   {"DH8D", {32.8f, 2.8f}},  {"CRJ9", {36.4f, 2.75f}},
    {"E170", {29.9f, 3.3f}},   {"E175", {31.7f, 3.3f}},  {"E190", {36.2f, 3.3f}},
    {"E195", {38.7f, 3.3f}},   {"E290", {36.2f, 3.3f}},  {"E295", {41.5f, 3.3f}},
    {"BCS1", {35.0f, 3.8f}},   {"BCS3", {38.7f, 3.8f}},  {"A319", {33.8f, 4.14f}},
    {"A320", {37.6f, 4.14f}},  {"A321", {44.5f, 4.14f}}, {"A21X", {44.5f, 4.14f}},
    {"B737", {33.6f, 3.76f}},  {"B738", {39.5f, 3.76f}}, {"B38M", {39.5f, 3.76f}},
    {"B38F", {39.5f, 3.76f}},  {"B739", {42.1f, 3.76f}}, {"B39M", {42.1f, 3.76f}},
    {"B752", {47.3f, 3.76f}},  {"B75F", {47.3f, 3.76f}}, {"B763", {54.9f, 5.03f}},
    {"A332", {58.8f, 5.64f}},  {"A33F", {58.8f, 5.64f}}, {"A333", {63.7f, 5.64f}},
    {"A339", {63.7f, 5.64f}},  {"B788", {56.7f, 5.77f}}, {"B789", {62.8f, 5.77f}},
    {"B78X", {68.3f, 5.77f}},  {"A359", {66.8f, 5.96f}}, {"A35K", {73.8f, 5.96f}},
    {"B772", {63.7f, 6.2f}},   {"B77F", {63.7f, 6.2f}},  {"B77W", {73.9f, 6.2f}},
    {"B779", {76.7f, 6.2f}},   {"B744", {70.7f, 6.5f}},  {"B748", {76.3f, 6.5f}},
    {"B48F", {76.3f, 6.5f}},   {"A388", {72.7f, 8.4f}},
}};

// Exact, case-sensitive match by linear search. The sizes need not agree with a Spec: B738 gives a
// length of 39.5 here, while b738 sets 38.08.
std::optional<Dimensions> dimensions(std::string_view code) {
  for (const DimensionsRow& row : DIMENSIONS)
    if (row.code == code) return row.dims;
  // An unknown code yields no value, so callers must check before use.
  return std::nullopt;
}

}  // namespace ui::air3d::spec
