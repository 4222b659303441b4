/*
 * Checks the airport table against expected data kept here, along with the lookups from code to
 * row and back, the country list and the slot occupancy figure. GROUPS gives the code, country and
 * continent of each row in order, and SIZES sorts the same codes by size class, so a change to the
 * table usually needs a matching change in both. split() turns their code strings into lists for
 * the layout and size tests. The later tests check each row for completeness and show that the
 * extreme values belong to particular airports. The tests only read the table, so their order does
 * not matter.
 */
#include "data/airports.hpp"

#include "engine/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ap = data::airports;

namespace {

// The fixed layout of the table: continent, country and that country's codes
// in row order. Saves store row indices, so any drift here breaks them.
struct Group {
  // Compared with the row's own continent number, which must also be a valid index into
  // CONTINENTS.
  uint8_t continent;
  std::string_view country;
  // Codes are separated by spaces and their order counts, because each takes the next row of the
  // table.
  std::string_view codes;
};

// A row number is the count of codes before it. The first continent holds 46 codes, so "LHR", the
// first of the next one, is row 46. Inserting a code anywhere but at the end shifts each row after
// it, and with it the row numbers written in the tests below.
const std::vector<Group> GROUPS = {
    {0, "South Africa", "JNB CPT DUR HLA PLZ ELS BFN GRJ MQP KIM PTG UTN"}, {0, "Namibia", "WDH WVB"},
    {0, "Botswana", "GBE MUB"}, {0, "Zimbabwe", "HRE VFA"}, {0, "Zambia", "LUN"}, {0, "Mozambique", "MPM"},
    {0, "Malawi", "LLW"}, {0, "Mauritius", "MRU"}, {0, "Seychelles", "SEZ"}, {0, "Madagascar", "TNR"},
    {0, "Kenya", "NBO MBA"}, {0, "Ethiopia", "ADD"}, {0, "Tanzania", "DAR ZNZ JRO"}, {0, "Uganda", "EBB"},
    {0, "Rwanda", "KGL"}, {0, "Angola", "LAD"}, {0, "DR Congo", "FIH"}, {0, "Nigeria", "LOS ABV"},
    {0, "Ghana", "ACC"}, {0, "Côte d'Ivoire", "ABJ"}, {0, "Senegal", "DSS"}, {0, "Morocco", "CMN RAK"},
    {0, "Algeria", "ALG"}, {0, "Tunisia", "TUN"}, {0, "Egypt", "CAI HRG SSH"},
    {1, "United Kingdom", "LHR LGW MAN EDI"}, {1, "Ireland", "DUB"}, {1, "France", "CDG ORY NCE LYS"},
    {1, "Netherlands", "AMS"}, {1, "Belgium", "BRU"}, {1, "Germany", "FRA MUC BER DUS HAM"},
    {1, "Switzerland", "ZRH GVA"}, {1, "Austria", "VIE"}, {1, "Spain", "MAD BCN PMI AGP"},
    {1, "Portugal", "LIS OPO"}, {1, "Italy", "FCO MXP VCE"}, {1, "Denmark", "CPH"}, {1, "Sweden", "ARN"},
    {1, "Norway", "OSL"}, {1, "Finland", "HEL"}, {1, "Iceland", "KEF"}, {1, "Poland", "WAW"},
    {1, "Czech Republic", "PRG"}, {1, "Hungary", "BUD"}, {1, "Greece", "ATH"}, {1, "Turkey", "IST SAW AYT"},
    {1, "Romania", "OTP"}, {1, "Malta", "MLA"},
    {2, "United Arab Emirates", "DXB AUH"}, {2, "Qatar", "DOH"}, {2, "Saudi Arabia", "RUH JED"},
    {2, "Oman", "MCT"}, {2, "Bahrain", "BAH"}, {2, "Kuwait", "KWI"}, {2, "Jordan", "AMM"}, {2, "Israel", "TLV"},
    {3, "India", "DEL BOM BLR MAA CCU HYD"}, {3, "Sri Lanka", "CMB"}, {3, "Maldives", "MLE"}, {3, "Nepal", "KTM"},
    {3, "Bangladesh", "DAC"}, {3, "Pakistan", "KHI"}, {3, "Singapore", "SIN"}, {3, "Malaysia", "KUL"},
    {3, "Thailand", "BKK HKT"}, {3, "Indonesia", "CGK DPS"}, {3, "Philippines", "MNL"},
    {3, "Vietnam", "SGN HAN"}, {3, "Hong Kong", "HKG"}, {3, "Taiwan", "TPE"},
    {3, "China", "PEK PKX PVG CAN SZX CTU"}, {3, "South Korea", "ICN GMP CJU"},
    {3, "Japan", "HND NRT KIX CTS FUK"}, {3, "Kazakhstan", "ALA"}, {3, "Uzbekistan", "TAS"},
    {4, "United States", "ATL LAX ORD DFW DEN JFK EWR BOS IAD MIA MCO SFO SEA LAS PHX IAH MSP DTW CLT HNL ANC"},
    {4, "Canada", "YYZ YVR YUL YYC"}, {4, "Mexico", "MEX CUN GDL"}, {4, "Panama", "PTY"},
    {4, "Costa Rica", "SJO"}, {4, "Cuba", "HAV"}, {4, "Puerto Rico", "SJU"}, {4, "Jamaica", "MBJ"},
    {4, "Bahamas", "NAS"},
    {5, "Brazil", "GRU GIG BSB"}, {5, "Argentina", "EZE"}, {5, "Chile", "SCL"}, {5, "Peru", "LIM"},
    {5, "Colombia", "BOG MDE"}, {5, "Ecuador", "UIO"}, {5, "Venezuela", "CCS"}, {5, "Uruguay", "MVD"},
    {5, "Paraguay", "ASU"}, {5, "Bolivia", "VVI"},
    {6, "Australia", "SYD MEL BNE PER ADL OOL CNS DRW"}, {6, "New Zealand", "AKL CHC WLG"}, {6, "Fiji", "NAN"},
    {6, "French Polynesia", "PPT"}, {6, "New Caledonia", "NOU"}, {6, "Papua New Guinea", "POM"},
};

// The count is stated apart from the codes, so the test can tell a wrong list here from a wrong
// size in the table.
struct SizeClass {
  uint8_t size;
  std::size_t count;
  std::string_view codes;
};

// Within a size class the codes stand in table row order, which the size test enforces. The counts
// 46, 67, 49, 26 and 10 add up to 198, the whole table, so a row with any other size would leave
// one of them short.
const std::vector<SizeClass> SIZES = {
    {5, 46,
     "JNB CAI LHR CDG AMS FRA MUC MAD BCN FCO IST DXB DOH JED DEL BOM SIN KUL BKK CGK HKG PEK PKX PVG CAN SZX "
     "ICN HND NRT ATL LAX ORD DFW DEN JFK MIA MCO SFO LAS CLT YYZ MEX GRU BOG SYD MEL"},
    {4, 67,
     "CPT NBO ADD LOS CMN LGW MAN DUB ORY BRU BER DUS ZRH VIE PMI AGP LIS MXP CPH ARN OSL HEL WAW ATH SAW AYT "
     "AUH RUH TLV BLR MAA CCU HYD DAC DPS MNL SGN HAN TPE CTU GMP CJU KIX CTS FUK EWR BOS IAD SEA PHX IAH MSP "
     "DTW HNL YVR YUL YYC CUN PTY GIG BSB EZE SCL LIM BNE PER AKL"},
    {3, 49,
     "DUR MRU DAR LAD ABV ACC ABJ DSS RAK ALG TUN HRG SSH EDI NCE LYS HAM GVA OPO VCE KEF PRG BUD OTP MLA MCT "
     "BAH KWI AMM CMB MLE KHI HKT ALA TAS ANC GDL SJO HAV SJU MBJ MDE UIO CCS ADL OOL CNS CHC WLG"},
    {2, 26, "HLA PLZ ELS BFN WDH GBE HRE LUN MPM SEZ TNR MBA ZNZ EBB KGL FIH KTM NAS MVD ASU VVI DRW NAN PPT NOU POM"},
    {1, 10, "GRJ MQP KIM PTG UTN WVB MUB VFA LLW JRO"},
};

// Reading with >> skips runs of spaces, so neither doubled blanks nor an empty text produce empty
// words. The words are copies and do not depend on the text passed in.
std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> out;
  // The braces matter: with round brackets around std::string(s) this line would declare a
  // function instead of a stream.
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Accepts ASCII capitals and digits only. An empty text passes too, so callers check the length
// separately.
bool all_upper_alnum(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The tolerance absorbs binary rounding in x * 100. A value such as 26.145 gives 2614.5, which is
// 0.5 away from a whole number, and fails.
bool two_decimals(double x) { return std::fabs(std::round(x * 100.0) - x * 100.0) < 1e-6; }

}  // namespace

TEST(AirportIndex, FindsExactCodesOnly) {
  struct Case {
    std::string_view code;
    // Empty means the code must not be found. Row 0 is a real result, for "JNB", so zero cannot
    // stand for a miss.
    std::optional<uint64_t> want;
  };
  // The misses cover lower and mixed case, codes too short or too long, a leading space, and
  // "FAOR", which is the ICAO code of row 0 and must not match.
  const std::vector<Case> cases = {
      {"JNB", 0},   {"CPT", 1},           {"LHR", 46},          {"ATL", 136},         {"POM", 197},
      {"jnb", {}},  {"Jnb", {}},          {"pom", {}},          {"", {}},             {"XXX", {}},
      {"JN", {}},   {"JNBX", {}},         {" JNB", {}},         {"FAOR", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ap::airport_index(c.code), c.want) << "code '" << c.code << "'";
}

TEST(AirportIndex, EveryRowFindsItself) {
  // If two rows shared a code, the lookup could return only one of them and the other would fail
  // here.
  for (uint64_t i = 0; i < ap::AIRPORTS.size(); ++i) EXPECT_EQ(ap::airport_index(ap::AIRPORTS[i].iata), i);
}

TEST(AirportCode, RowsInsideTheTableAndPastIt) {
  struct Case {
    uint64_t row;
    std::string_view want;
  };
  // Row 198 is the first past the end. 1 << 32 catches a row number cut to 32 bits, which would
  // become 0 and answer "JNB". UINT64_MAX is what -1 turns into as an unsigned number.
  const std::vector<Case> cases = {
      {0, "JNB"},   {1, "CPT"},   {46, "LHR"},  {197, "POM"},
      {198, "???"}, {199, "???"}, {uint64_t{1} << 32, "???"}, {UINT64_MAX, "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(ap::iata_of(c.row), c.want) << "row " << c.row;
}

TEST(Countries, DistinctAndInByteOrder) {
  const std::vector<std::string_view> list = ap::countries();
  // One hundred is also the number of entries in GROUPS, which has one per country.
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list.front(), "Algeria");
  EXPECT_EQ(list.back(), "Zimbabwe");
  EXPECT_EQ(std::count(list.begin(), list.end(), "South Africa"), 1);
  // Strictly less, so this rules out repeated names as well as wrong order.
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]) << "at " << i;

  // Gives list.size() for a name that is not in the list, so a missing name seems to sort after
  // all the others.
  auto pos = [&](std::string_view name) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), name) - list.begin());
  };
  // Byte order, not dictionary order: "ô" sorts after every ASCII letter.
  EXPECT_LT(pos("Czech Republic"), pos("Côte d'Ivoire"));
  // Capital "R" is a smaller byte than small "e", so "DR" comes before "De".
  EXPECT_LT(pos("DR Congo"), pos("Denmark"));
  // Needed because a missing "Côte d'Ivoire" would get the position list.size() and still satisfy
  // the comparison with "Czech Republic".
  EXPECT_LT(pos("Côte d'Ivoire"), list.size());

  // Every row's country is listed and the list holds nothing else.
  std::set<std::string_view> from_rows;
  for (const auto& a : ap::AIRPORTS) from_rows.insert(a.country);
  // Comparing sets finds a country missing from the list as well as one that no row has.
  EXPECT_EQ(std::set<std::string_view>(list.begin(), list.end()), from_rows);
}

TEST(SlotOccupancy, SizeBasePlusCodeJitter) {
  struct Case {
    std::string_view code;
    double want;
  };
  // The figure is a base for the size plus a jitter from the code. JNB has jitter 0.037, so its
  // 0.917 leaves 0.88 for size 5. ATL has the same size, so its 0.972 means a jitter of 0.092.
  const std::vector<Case> cases = {
      {"JNB", 0.917}, {"CPT", 0.854}, {"DUR", 0.838}, {"UTN", 0.572}, {"ATL", 0.972},
  };
  for (const Case& c : cases) {
    auto row = ap::airport_index(c.code);
    // An empty result must end the test here, because the next line dereferences it.
    ASSERT_TRUE(row) << c.code;
    EXPECT_NEAR(ap::AIRPORTS[*row].slot_occupancy(), c.want, 1e-12) << c.code;
  }
}

TEST(SlotOccupancy, UnknownSizeGivesJitterOnly) {
  // This is a copy, so changing its size leaves the table alone. The code stays "JNB", which keeps
  // the jitter the same while the size changes.
  ap::AirportInfo a = ap::AIRPORTS[0];  // JNB, jitter 0.037
  a.size = 0;
  EXPECT_NEAR(a.slot_occupancy(), 0.037, 1e-12);
  // Real sizes run from 1 to 5, so 0 and 9 try both sides of that range.
  a.size = 9;
  EXPECT_NEAR(a.slot_occupancy(), 0.037, 1e-12);
}

TEST(SlotOccupancy, StaysInsideTheTableRange) {
  double lo = 1.0, hi = 0.0;
  for (const auto& a : ap::AIRPORTS) {
    lo = std::min(lo, a.slot_occupancy());
    hi = std::max(hi, a.slot_occupancy());
  }
  // The lower figure is only a floor, while the upper one is pinned to the value ATL has in the
  // test above.
  EXPECT_GE(lo, 0.56 - 1e-12);
  EXPECT_NEAR(hi, 0.972, 1e-12);
}

TEST(AirportTable, KnownRowsFieldByField) {
  struct Row {
    uint64_t row;
    std::string_view iata, icao, city, country;
    double lat, lon, pax_m;
    uint32_t runway_m;
    uint8_t size, continent;
  };
  // These rows are picked by number and not by code, so a row that has moved fails on nearly all
  // its fields at once.
  const std::vector<Row> rows = {
      {0, "JNB", "FAOR", "Johannesburg", "South Africa", -26.14, 28.25, 21.0, 4420, 5, 0},
      {1, "CPT", "FACT", "Cape Town", "South Africa", -33.97, 18.6, 11.0, 3201, 4, 0},
      {2, "DUR", "FALE", "Durban", "South Africa", -29.61, 31.12, 6.0, 3700, 3, 0},
      {5, "ELS", "FAEL", "East London", "South Africa", -33.04, 27.83, 0.8, 1935, 2, 0},
      {11, "UTN", "FAUP", "Upington", "South Africa", -28.4, 21.26, 0.05, 4900, 1, 0},
      {24, "NBO", "HKJK", "Nairobi", "Kenya", -1.32, 36.93, 8.5, 4117, 4, 0},
      {43, "CAI", "HECA", "Cairo", "Egypt", 30.12, 31.41, 28.0, 4000, 5, 0},
      {46, "LHR", "EGLL", "London", "United Kingdom", 51.47, -0.45, 80.0, 3902, 5, 1},
      {51, "CDG", "LFPG", "Paris", "France", 49.01, 2.55, 70.0, 4215, 5, 1},
      {57, "FRA", "EDDF", "Frankfurt", "Germany", 50.03, 8.57, 61.0, 4000, 5, 1},
      {83, "IST", "LTFM", "Istanbul", "Turkey", 41.26, 28.74, 76.0, 4100, 5, 1},
      {88, "DXB", "OMDB", "Dubai", "United Arab Emirates", 25.25, 55.36, 87.0, 4447, 5, 2},
      {90, "DOH", "OTHH", "Doha", "Qatar", 25.27, 51.61, 46.0, 4850, 5, 2},
      {98, "DEL", "VIDP", "Delhi", "India", 28.57, 77.1, 73.0, 4430, 5, 3},
      {109, "SIN", "WSSS", "Singapore", "Singapore", 1.36, 103.99, 68.0, 4000, 5, 3},
      {120, "PEK", "ZBAA", "Beijing", "China", 40.08, 116.58, 53.0, 3800, 5, 3},
      {129, "HND", "RJTT", "Tokyo", "Japan", 35.55, 139.78, 85.0, 3360, 5, 3},
      {136, "ATL", "KATL", "Atlanta", "United States", 33.64, -84.43, 104.0, 3776, 5, 4},
      {141, "JFK", "KJFK", "New York", "United States", 40.64, -73.78, 62.0, 4423, 5, 4},
      {157, "YYZ", "CYYZ", "Toronto", "Canada", 43.68, -79.63, 45.0, 3389, 5, 4},
      {161, "MEX", "MMMX", "Mexico City", "Mexico", 19.44, -99.07, 48.0, 3985, 5, 4},
      {170, "GRU", "SBGR", "São Paulo", "Brazil", -23.43, -46.47, 41.0, 3700, 5, 5},
      {173, "EZE", "SAEZ", "Buenos Aires", "Argentina", -34.82, -58.54, 11.0, 3300, 4, 5},
      {176, "BOG", "SKBO", "Bogotá", "Colombia", 4.7, -74.15, 40.0, 3800, 5, 5},
      {183, "SYD", "YSSY", "Sydney", "Australia", -33.95, 151.18, 41.0, 3962, 5, 6},
      {191, "AKL", "NZAA", "Auckland", "New Zealand", -37.01, 174.79, 18.0, 3635, 4, 6},
      {197, "POM", "AYPY", "Port Moresby", "Papua New Guinea", -9.44, 147.22, 1.5, 3200, 2, 6},
  };
  for (const Row& r : rows) {
    const ap::AirportInfo& a = ap::AIRPORTS[r.row];
    SCOPED_TRACE(testing::Message() << "row " << r.row << " " << r.iata);
    EXPECT_EQ(a.iata, r.iata);
    EXPECT_EQ(a.icao, r.icao);
    EXPECT_EQ(a.city, r.city);
    EXPECT_EQ(a.country, r.country);
    // The doubles are compared exactly, without a tolerance. That holds as long as the table
    // stores the same decimal as written here. A value that passed through single precision would
    // fail.
    EXPECT_EQ(a.lat, r.lat);
    EXPECT_EQ(a.lon, r.lon);
    EXPECT_EQ(a.pax_m, r.pax_m);
    EXPECT_EQ(a.runway_m, r.runway_m);
    EXPECT_EQ(a.size, r.size);
    EXPECT_EQ(a.continent, r.continent);
  }
  // The names the screens show for a few well-known airports.
  EXPECT_EQ(ap::AIRPORTS[1].name, "Cape Town International");
  EXPECT_EQ(ap::AIRPORTS[46].name, "Heathrow");
  EXPECT_EQ(ap::AIRPORTS[88].name, "Dubai International");
}

TEST(AirportTable, RowsFollowTheFixedLayout) {
  // The pointers lead into GROUPS, which is constant and so never moves its elements.
  std::vector<const Group*> expected;  // one entry per row
  for (const Group& g : GROUPS)
    for (std::size_t i = 0; i < split(g.codes).size(); ++i) expected.push_back(&g);
  // Later lines use the row number as an index into both lists, so a different length has to stop
  // the test first.
  ASSERT_EQ(expected.size(), ap::AIRPORT_COUNT);

  // Filled by the same walk over GROUPS as the list above, so entry i of both belongs to row i.
  std::vector<std::string> codes;
  for (const Group& g : GROUPS)
    for (const std::string& c : split(g.codes)) codes.push_back(c);

  for (std::size_t i = 0; i < ap::AIRPORTS.size(); ++i) {
    const ap::AirportInfo& a = ap::AIRPORTS[i];
    EXPECT_EQ(a.iata, codes[i]) << "row " << i;
    EXPECT_EQ(a.country, expected[i]->country) << "row " << i;
    EXPECT_EQ(a.continent, expected[i]->continent) << "row " << i;
  }

  // Continent blocks start where saves expect them.
  const std::vector<std::pair<uint8_t, std::size_t>> firsts = {{0, 0},    {1, 46},   {2, 88}, {3, 98},
                                                                {4, 136}, {5, 170}, {6, 183}};
  // Checking the row before as well proves that the block starts exactly there. Row 46 must have
  // continent 1 and row 45 continent 0. Row 0 has no row before it.
  for (auto [cont, row] : firsts) {
    EXPECT_EQ(ap::AIRPORTS[row].continent, cont);
    if (row > 0) {
      EXPECT_EQ(ap::AIRPORTS[row - 1].continent, cont - 1);
    }
  }
}

TEST(AirportTable, SizeClasses) {
  // operator[] starts a missing size at zero, so a class with no rows shows up as a wrong count
  // and not as an error.
  std::map<uint8_t, std::size_t> counts;
  for (const auto& a : ap::AIRPORTS) ++counts[a.size];
  for (const SizeClass& s : SIZES) {
    EXPECT_EQ(counts[s.size], s.count) << "size " << int(s.size);
    const auto codes = split(s.codes);
    EXPECT_EQ(codes.size(), s.count) << "size " << int(s.size);
    std::size_t last_row = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      auto row = ap::airport_index(codes[i]);
      ASSERT_TRUE(row) << codes[i];
      EXPECT_EQ(ap::AIRPORTS[*row].size, s.size) << codes[i];
      // The first code has nothing to compare with. Without this test "JNB" would fail, since its
      // row 0 is not greater than the starting value 0.
      if (i > 0) {
        // Strictly greater, so a code listed twice in one class fails too.
        EXPECT_GT(*row, last_row) << codes[i] << " out of row order";
      }
      last_row = *row;
    }
  }
}

TEST(AirportTable, EveryRowIsComplete) {
  std::set<std::string_view> iata, icao;
  for (std::size_t i = 0; i < ap::AIRPORTS.size(); ++i) {
    const ap::AirportInfo& a = ap::AIRPORTS[i];
    SCOPED_TRACE(testing::Message() << "row " << i << " " << a.iata);
    EXPECT_EQ(a.iata.size(), 3u);
    EXPECT_TRUE(all_upper_alnum(a.iata));
    EXPECT_EQ(a.icao.size(), 4u);
    EXPECT_TRUE(all_upper_alnum(a.icao));
    EXPECT_FALSE(a.name.empty());
    EXPECT_FALSE(a.city.empty());
    EXPECT_FALSE(a.country.empty());
    // Names and cities may hold letters outside ASCII, such as "São Paulo", so they must be valid
    // UTF-8. Comparing with the trimmed text finds blanks at either end.
    for (std::string_view t : {a.name, a.city, a.country}) {
      EXPECT_TRUE(engine::text::valid_utf8(t)) << t;
      EXPECT_EQ(engine::text::trim(t), t) << "stray spaces in '" << t << "'";
    }
    // The sets live across the whole loop, so a code is compared with those of all earlier rows.
    EXPECT_TRUE(iata.insert(a.iata).second) << "duplicate IATA code";
    EXPECT_TRUE(icao.insert(a.icao).second) << "duplicate ICAO code";

    // A coordinate of exactly zero is treated as one that was not filled in.
    EXPECT_NE(a.lat, 0.0);
    EXPECT_NE(a.lon, 0.0);
    // The limits from here to the runway lengths are the table's own extremes, not general ones. A
    // new airport further north or with a longer runway means changing them here and in the
    // extremes test below.
    EXPECT_GE(a.lat, -43.49);
    EXPECT_LE(a.lat, 63.98);
    EXPECT_GE(a.lon, -157.92);
    EXPECT_LE(a.lon, 177.44);
    EXPECT_TRUE(two_decimals(a.lat)) << a.lat;
    EXPECT_TRUE(two_decimals(a.lon)) << a.lon;
    EXPECT_GE(a.pax_m, 0.05);
    EXPECT_LE(a.pax_m, 104.0);
    EXPECT_GE(a.runway_m, 1935u);
    EXPECT_LE(a.runway_m, 4900u);
    EXPECT_GE(a.size, 1);
    EXPECT_LE(a.size, 5);
    EXPECT_LT(a.continent, ap::CONTINENTS.size());
  }
}

TEST(AirportTable, ExtremesBelongToTheNamedAirports) {
  struct Extreme {
    const char* what;
    std::string_view code;
    // True when the first airport beats the second outright. The comparisons are strict, so a tie
    // counts as a failure. A plain function pointer is enough because the lambdas capture nothing.
    bool (*better)(const ap::AirportInfo&, const ap::AirportInfo&);
  };
  const std::vector<Extreme> cases = {
      {"fewest passengers", "UTN", [](const ap::AirportInfo& a, const ap::AirportInfo& b) { return a.pax_m < b.pax_m; }},
      {"most passengers", "ATL", [](const ap::AirportInfo& a, const ap::AirportInfo& b) { return a.pax_m > b.pax_m; }},
      {"longest runway", "UTN",
       [](const ap::AirportInfo& a, const ap::AirportInfo& b) { return a.runway_m > b.runway_m; }},
      {"shortest runway", "ELS",
       [](const ap::AirportInfo& a, const ap::AirportInfo& b) { return a.runway_m < b.runway_m; }},
  };
  for (const Extreme& e : cases) {
    const ap::AirportInfo& winner = ap::AIRPORTS[*ap::airport_index(e.code)];
    // The named airport is left out because it cannot be strictly better than itself.
    for (const auto& a : ap::AIRPORTS)
      if (a.iata != e.code) {
        EXPECT_TRUE(e.better(winner, a)) << e.what << ": " << a.iata << " ties or beats " << e.code;
      }
  }

  // The coordinate bounds are reached, not just respected.
  double lat_lo = 90, lat_hi = -90, lon_lo = 180, lon_hi = -180;
  for (const auto& a : ap::AIRPORTS) {
    lat_lo = std::min(lat_lo, a.lat);
    lat_hi = std::max(lat_hi, a.lat);
    lon_lo = std::min(lon_lo, a.lon);
    lon_hi = std::max(lon_hi, a.lon);
  }
  // Exact equality is right here, since min and max return one of the stored values without any
  // arithmetic.
  EXPECT_EQ(lat_lo, -43.49);
  EXPECT_EQ(lat_hi, 63.98);
  EXPECT_EQ(lon_lo, -157.92);
  EXPECT_EQ(lon_hi, 177.44);
}
