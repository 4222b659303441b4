/*
 * Checks the design settings: the built-in document, the rule and name lookups, the reader for
 * other documents, and the save-file spelling of task kinds and rewards. The first tests read the
 * embedded document back and compare it with tables written out here. The reading tests wrap a
 * fragment in an otherwise valid document with the with_ helpers and hand it to parse_design,
 * which gives a config or an error message, so a refusal can be laid to that fragment. Tests share
 * only constant strings and make their own configs, so their order does not matter.
 */
#include "engine/design.hpp"

#include "data/aircraft.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine::design;
using engine::state::ResearchArea;

// ---------------------------------------------------------------------------
// The built-in document, read back field for field.

TEST(DesignDocument, TextIsPrettyPrintedInKeyOrder) {
  std::string_view text = embedded_text();
  // An empty text must stop the test here, because back() on an empty view is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Two-space pretty layout in document key order: re-rendering the parsed
  // text with keys kept in order must give the same bytes.
  auto ordered = nlohmann::ordered_json::parse(text);
  // dump writes no final newline, so one is added. The comparison also pins how numbers are
  // spelled: 0.150 in the document would be rendered as 0.15 and fail.
  EXPECT_EQ(ordered.dump(2) + "\n", text);
  std::vector<std::string> top;
  for (const auto& [k, v] : ordered.items()) top.push_back(k);
  EXPECT_EQ(top, (std::vector<std::string>{"settings_version", "unlocks", "aircraft_levels", "daily"}));
  std::vector<std::string> features;
  for (const auto& [k, v] : ordered["unlocks"].items()) features.push_back(k);
  // Comparing the whole list ties the document to FEATURE_NAMES in both directions: a feature
  // missing from the unlocks, an extra one, or one out of order fails.
  EXPECT_EQ(features, std::vector<std::string>(FEATURE_NAMES.begin(), FEATURE_NAMES.end()));
  for (const auto& entry : ordered["daily"]["pool"]) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : entry.items()) keys.push_back(k);
    // Threshold is the one key an entry may leave out. When present it must stand between
    // target_per_level and cash, so an entry has either seven or eight keys.
    std::vector<std::string> want = {"kind", "enabled", "target_base", "target_per_level"};
    if (entry.contains("threshold")) want.push_back("threshold");
    for (const char* k : {"cash", "xp", "min_level"}) want.push_back(k);
    EXPECT_EQ(keys, want) << entry.dump();
  }
}

TEST(DesignDocument, UnlockRules) {
  struct Case {
    Feature feature;
    uint32_t level;
    std::optional<ResearchReq> research;
    std::optional<std::string> achievement;
  };
  // One row for each feature: the airline level, then the research and the achievement asked on
  // top of it, where empty braces mean none. Time skip, for example, needs level 6 and the
  // achievement flights_100, but no research.
  const std::vector<Case> cases = {
      {Feature::International, 4, {}, {}},
      {Feature::ForeignAirportSize1, 1, {}, {}},
      {Feature::ForeignAirportSize2, 1, {}, {}},
      {Feature::ForeignAirportSize3, 1, {}, {}},
      {Feature::ForeignAirportSize4, 5, {}, {}},
      {Feature::ForeignAirportSize5, 6, {}, {}},
      {Feature::WeeklySchedules, 2, ResearchReq{ResearchArea::Operations, 1}, {}},
      {Feature::MultiRotations, 5, ResearchReq{ResearchArea::Operations, 2}, {}},
      {Feature::Leasing, 3, {}, {}},
      {Feature::CustomCabin, 3, ResearchReq{ResearchArea::Comfort, 1}, {}},
      {Feature::Wifi, 6, ResearchReq{ResearchArea::Comfort, 2}, {}},
      {Feature::Cargo, 4, ResearchReq{ResearchArea::Cargo, 1}, {}},
      {Feature::BuySlots, 3, {}, {}},
      {Feature::Speed4x, 2, {}, {}},
      {Feature::Speed8x, 4, {}, {}},
      {Feature::TimeSkip, 6, {}, std::string("flights_100")},
  };
  const DesignConfig cfg = DesignConfig::embedded();
  EXPECT_EQ(cfg.settings_version, 1u);
  ASSERT_EQ(cfg.unlocks.size(), FEATURE_COUNT);
  // A feature added without a row here makes the counts differ, so the table cannot silently fall
  // behind.
  ASSERT_EQ(cases.size(), FEATURE_COUNT);
  for (const auto& c : cases) {
    SCOPED_TRACE(feature_name(c.feature));
    const UnlockRule& r = cfg.rule(c.feature);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.research, c.research);
    EXPECT_EQ(r.achievement, c.achievement);
    // The addresses are compared, not the values: rule must hand back a reference to the entry in
    // the map, neither a copy nor the open fallback.
    EXPECT_EQ(&r, &cfg.unlocks.at(c.feature));
  }
}

TEST(DesignDocument, AircraftLevels) {
  struct Case {
    const char* code;
    uint32_t level;
  };
  // Rows are grouped by rising level and each code appears once.
  const std::vector<Case> cases = {
      {"AT46", 1}, {"AT76", 1}, {"B1900D", 1}, {"CRJ9", 1}, {"DH8D", 1}, {"E170", 1}, {"E175", 1},
      {"A319", 2}, {"A320", 2}, {"AT7F", 2}, {"B737", 2}, {"B738", 2}, {"BCS1", 2}, {"E190", 2}, {"E195", 2},
      {"A321", 3}, {"B38F", 3}, {"B38M", 3}, {"B39M", 3}, {"B739", 3}, {"B752", 3}, {"BCS3", 3}, {"E290", 3},
      {"E295", 3}, {"A21X", 4}, {"A332", 4}, {"B75F", 4}, {"B763", 4}, {"B788", 4}, {"A333", 5}, {"A339", 5},
      {"A33F", 5}, {"B772", 5}, {"B789", 5}, {"A359", 6}, {"A35K", 6}, {"B77F", 6}, {"B77W", 6}, {"B78X", 6},
      {"B48F", 7}, {"B744", 7}, {"B748", 7}, {"B779", 7}, {"A388", 8},
  };
  const DesignConfig cfg = DesignConfig::embedded();
  // The two counts work together with the lookups below. With 44 different codes here, all found
  // in a map of 44, the document can hold no aircraft that this table lacks.
  ASSERT_EQ(cases.size(), 44u);
  EXPECT_EQ(cfg.aircraft_levels.size(), 44u);
  for (const auto& c : cases) {
    auto it = cfg.aircraft_levels.find(c.code);
    ASSERT_NE(it, cfg.aircraft_levels.end()) << c.code;
    EXPECT_EQ(it->second, c.level) << c.code;
  }
  // The document agrees with the catalogue's own level column, type by type.
  for (const auto& t : data::aircraft::AIRCRAFT_TYPES) {
    auto it = cfg.aircraft_levels.find(std::string(t.code));
    // Walking the catalogue also catches a type that was added there but never given a level in
    // the document.
    ASSERT_NE(it, cfg.aircraft_levels.end()) << t.code;
    EXPECT_EQ(it->second, t.level) << t.code;
  }
}

TEST(DesignDocument, DailyConfig) {
  const DailyConfig d = DesignConfig::embedded().daily;
  EXPECT_EQ(d.tasks_per_day, 3u);
  EXPECT_DOUBLE_EQ(d.reward_growth_per_level, 0.15);
  EXPECT_EQ(d.all_done, (Reward{500'000, 100}));
  EXPECT_EQ(d.streak_days, 7u);
  EXPECT_EQ(d.streak_bonus, (Reward{3'000'000, 500}));

  using K = TaskKind;
  // Fields run kind, enabled, target_base, target_per_level, threshold, cash, xp, min_level. Kinds
  // without a threshold hold nullopt, which differs from a threshold of 0. TrainStaff is switched
  // off but must still be read into the pool.
  const std::vector<TaskDef> want = {
      {K::FlyFlights, true, 6, 4, std::nullopt, 150'000, 40, 1},
      {K::CarryPax, true, 800, 300, std::nullopt, 150'000, 40, 1},
      {K::FullPlanes, true, 5, 1, 0.85, 200'000, 50, 1},
      {K::OnTimeStreak, true, 10, 0, std::nullopt, 200'000, 50, 1},
      {K::NoCancelDay, true, 1, 0, std::nullopt, 150'000, 40, 2},
      {K::ProfitDay, true, 0, 1'000'000, std::nullopt, 300'000, 60, 2},
      {K::FeaturedDest, true, 4, 0, std::nullopt, 200'000, 50, 1},
      {K::LongHaul, true, 2, 0, 2000.0, 250'000, 50, 4},
      {K::NewRoute, true, 1, 0, std::nullopt, 200'000, 50, 1},
      {K::CargoTonnes, true, 20, 5, std::nullopt, 250'000, 50, 1},
      {K::HealthyFleet, true, 1, 0, 70.0, 150'000, 40, 1},
      {K::Invest, true, 1, 0, std::nullopt, 150'000, 40, 2},
      {K::TrainStaff, false, 5, 0, std::nullopt, 100'000, 30, 3},
  };
  ASSERT_EQ(d.pool.size(), want.size());
  // Entries are compared by position, so the pool's order in the document is part of what is
  // checked, and the sizes must agree before b is indexed this way.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(d.pool[i], want[i]) << "pool entry " << i;
}

TEST(DesignDocument, EachCallGivesAnEqualIndependentValue) {
  DesignConfig a = DesignConfig::embedded();
  const DesignConfig b = DesignConfig::embedded();
  EXPECT_EQ(a, b);
  // Only a is changed. If embedded() gave out storage shared between its callers, the changes
  // would show in b or in the fresh value asked for at the end.
  a.unlocks.clear();
  a.aircraft_levels["A388"] = 1;
  a.daily.pool.clear();
  EXPECT_EQ(b.unlocks.size(), FEATURE_COUNT);
  EXPECT_EQ(b.aircraft_levels.at("A388"), 8u);
  EXPECT_EQ(b.daily.pool.size(), 13u);
  EXPECT_EQ(DesignConfig::embedded(), b);
}

// ---------------------------------------------------------------------------
// Rules, names and lookups.

TEST(DesignRules, FeatureWithoutRuleIsOpen) {
  DesignConfig cfg = DesignConfig::embedded();
  cfg.unlocks.erase(Feature::Wifi);
  // The address shows that the shared OPEN rule itself is returned when the map has no entry. The
  // checks after it spell out what open means: level 1, with neither research nor achievement.
  EXPECT_EQ(&cfg.rule(Feature::Wifi), &DesignConfig::OPEN);
  EXPECT_EQ(cfg.rule(Feature::Wifi).level, 1u);
  EXPECT_FALSE(cfg.rule(Feature::Wifi).research);
  EXPECT_FALSE(cfg.rule(Feature::Wifi).achievement);
  EXPECT_EQ(cfg.rule(Feature::Cargo).level, 4u);
  // A default config has no unlock entries, so the lookup falls back for International as well.
  EXPECT_EQ(DesignConfig{}.rule(Feature::International), DesignConfig::OPEN);
}

TEST(DesignRules, ForeignAirportSizeClamps) {
  struct Case {
    uint8_t size;
    Feature want;
  };
  // Sizes outside 1 to 5 are pulled to the nearer end: 0 counts as 1, while 9 and 255 count as 5.
  // The size is printed as an int because a uint8_t would go to the stream as a character.
  for (auto c : {Case{0, Feature::ForeignAirportSize1}, Case{1, Feature::ForeignAirportSize1},
                 Case{2, Feature::ForeignAirportSize2}, Case{3, Feature::ForeignAirportSize3},
                 Case{4, Feature::ForeignAirportSize4}, Case{5, Feature::ForeignAirportSize5},
                 Case{9, Feature::ForeignAirportSize5}, Case{255, Feature::ForeignAirportSize5}})
    EXPECT_EQ(foreign_airport_size(c.size), c.want) << int(c.size);
}

TEST(DesignRules, NamesRoundTrip) {
  // Casting the counter to a Feature relies on the enumerators running from 0 without gaps, in the
  // same order as FEATURE_NAMES. The task kinds below rely on the same numbering.
  for (std::size_t k = 0; k < FEATURE_COUNT; ++k) {
    auto f = static_cast<Feature>(k);
    EXPECT_EQ(feature_from_name(feature_name(f)), f);
    EXPECT_EQ(feature_json(f), "\"" + std::string(FEATURE_NAMES[k]) + "\"");
  }
  for (std::size_t k = 0; k < TASK_KIND_COUNT; ++k) {
    auto t = static_cast<TaskKind>(k);
    EXPECT_EQ(task_kind_from_name(task_kind_name(t)), t);
  }
  // A few spellings are written out, because a round trip would still pass if a name were wrong in
  // the same way in both directions.
  EXPECT_EQ(feature_json(Feature::International), "\"international\"");
  EXPECT_EQ(feature_name(Feature::TimeSkip), "time_skip");
  EXPECT_EQ(task_kind_name(TaskKind::TrainStaff), "train_staff");
  // Names must match exactly: a capital letter, a trailing space, a hyphen for an underscore or an
  // empty text finds nothing.
  for (const char* bad : {"", "International", "time_skip ", "speed16x"}) EXPECT_FALSE(feature_from_name(bad)) << bad;
  for (const char* bad : {"", "FlyFlights", "fly-flights"}) EXPECT_FALSE(task_kind_from_name(bad)) << bad;
}

// ---------------------------------------------------------------------------
// Reading other documents.

const std::string DAILY =
    R"({"tasks_per_day":3,"reward_growth_per_level":0.15,"all_done":{"cash":500000,"xp":100},)"
    R"("streak_days":7,"streak_bonus":{"cash":3000000,"xp":500},"pool":[]})";

// The text in rest goes between the version and the daily part, so it must be empty or end with a
// comma.
std::string with_daily(const std::string& rest) {
  return R"({"settings_version":1,)" + rest + R"("daily":)" + DAILY + "}";
}
// The pool text is placed between the square brackets as it is, so it can be one entry or several
// with commas between them. The rewards are small and all different, which would expose a mix-up
// of fields.
std::string with_pool(const std::string& pool) {
  return R"({"settings_version":1,"daily":{"tasks_per_day":3,"reward_growth_per_level":0.15,)"
         R"("all_done":{"cash":1,"xp":2},"streak_days":7,"streak_bonus":{"cash":3,"xp":4},"pool":[)" +
         pool + "]}}";
}
// The rule text becomes the value for wifi, and the comma that with_daily needs is added here.
std::string with_unlock(const std::string& rule) { return with_daily(R"("unlocks":{"wifi":)" + rule + "},"); }

// A complete entry without a threshold. Tests put a key in front of it by writing their own
// opening brace and appending TASK.substr(1), which drops the brace here.
const std::string TASK = R"({"kind":"fly_flights","enabled":true,"target_base":6,"target_per_level":4,)"
                         R"("cash":150000,"xp":40,"min_level":1})";

// Only the version and the daily part are required. Leaving out unlocks and aircraft_levels gives
// empty maps, and with no rule a feature counts as open.
TEST(DesignReading, MinimalDocumentHasEmptyMaps) {
  auto cfg = parse_design(with_daily(""));
  ASSERT_TRUE(cfg) << cfg.error();
  EXPECT_TRUE(cfg->unlocks.empty());
  EXPECT_TRUE(cfg->aircraft_levels.empty());
  EXPECT_EQ(cfg->daily.tasks_per_day, 3u);
  EXPECT_EQ(cfg->daily.all_done, (Reward{500'000, 100}));
  EXPECT_TRUE(cfg->daily.pool.empty());
  EXPECT_EQ(cfg->rule(Feature::International), DesignConfig::OPEN);
}

TEST(DesignReading, UnlockRulesInEveryAcceptedForm) {
  struct Case {
    const char* name;
    std::string rule;
    UnlockRule want;
  };
  const ResearchReq comfort2{ResearchArea::Comfort, 2};
  // A record may be an object or an array of its fields in order, so [6,["Comfort",2],null] means
  // level 6, Comfort research 2 and no achievement. In an object, an optional field that is null
  // reads the same as one left out. An enum name may also be written as a map with that one key
  // and null. The last two rows hold the largest values their integer types can take.
  const std::vector<Case> cases = {
      {"level only", R"({"level":6})", {6, {}, {}}},
      {"research object", R"({"level":6,"research":{"area":"Comfort","level":2}})", {6, comfort2, {}}},
      {"nulls are none", R"({"level":6,"research":null,"achievement":null})", {6, {}, {}}},
      {"achievement", R"({"achievement":"flights_100","level":2})", {2, {}, std::string("flights_100")}},
      {"unknown keys skipped unread", R"({"label":[1,{"x":null}],"level":6,"level_":"x"})", {6, {}, {}}},
      {"rule as array", R"([6,["Comfort",2],null])", {6, comfort2, {}}},
      {"area as one-key map", R"({"level":6,"research":{"area":{"Comfort":null},"level":2}})", {6, comfort2, {}}},
      {"u8 at its top", R"({"level":6,"research":["Cargo",255]})", {6, ResearchReq{ResearchArea::Cargo, 255}, {}}},
      {"u32 at its top", R"({"level":4294967295})", {4294967295u, {}, {}}},
  };
  for (const auto& c : cases) {
    auto cfg = parse_design(with_unlock(c.rule));
    ASSERT_TRUE(cfg) << c.name << ": " << cfg.error();
    EXPECT_EQ(cfg->rule(Feature::Wifi), c.want) << c.name;
  }
}

// In a map a repeated key is allowed and the later value wins: wifi goes from 2 to 7 and A388 from
// 3 to 5. This differs from a record, where a repeated field is an error.
TEST(DesignReading, MapsKeepLastRepeatAndDropUnknownFeatures) {
  auto cfg = parse_design(with_daily(
      R"("unlocks":{"wifi":{"level":2},"teleport":{"level":9},"wifi":{"level":7},"Cargo":{"level":8}},)"
      R"("aircraft_levels":{"A388":3,"ZZZZ":2,"A388":5},)"));
  ASSERT_TRUE(cfg) << cfg.error();
  // Only wifi is left, since neither teleport nor Cargo is a feature name.
  EXPECT_EQ(cfg->unlocks.size(), 1u);
  EXPECT_EQ(cfg->rule(Feature::Wifi).level, 7u);
  EXPECT_EQ(cfg->rule(Feature::Cargo), DesignConfig::OPEN);  // names are case-sensitive
  // Aircraft codes are not checked against the catalogue when read, so ZZZZ stays, unlike the
  // unknown feature names above.
  EXPECT_EQ(cfg->aircraft_levels, (std::map<std::string, uint32_t>{{"A388", 5}, {"ZZZZ", 2}}));
}

TEST(DesignReading, TaskDefsInEveryAcceptedForm) {
  struct Case {
    const char* name;
    std::string entry;
    TaskDef want;
  };
  // The value TASK spells out; each row below states only how its result differs from it.
  const TaskDef base{TaskKind::FlyFlights, true, 6, 4, std::nullopt, 150'000, 40, 1};
  auto with_threshold = [&](std::optional<double> t) {
    TaskDef d = base;
    d.threshold = t;
    return d;
  };
  // The targets and the threshold are real numbers, so 6, 6.0 and 4e0 are all accepted there. In
  // array form the threshold's place must be filled, with null for none. The one-key map row cuts
  // TASK from its enabled key onwards, because leaving the first kind in would make a duplicate
  // field. The last two rows reach the lowest cash an int64_t holds and the highest xp a uint64_t
  // holds.
  const std::vector<Case> cases = {
      {"no threshold", TASK, base},
      {"null threshold", R"({"threshold":null,)" + TASK.substr(1), base},
      {"integer threshold", R"({"threshold":70,)" + TASK.substr(1), with_threshold(70.0)},
      {"real threshold", R"({"threshold":0.85,)" + TASK.substr(1), with_threshold(0.85)},
      {"array form", R"(["fly_flights",true,6,4,null,150000,40,1])", base},
      {"array form reals", R"(["fly_flights",true,6.0,4e0,2000,150000,40,1])", with_threshold(2000.0)},
      {"kind as one-key map", R"({"kind":{"fly_flights":null},)" + TASK.substr(TASK.find("\"enabled\"")), base},
      {"negative cash", R"(["fly_flights",true,6,4,null,-9223372036854775808,40,1])",
       TaskDef{TaskKind::FlyFlights, true, 6, 4, std::nullopt, INT64_MIN, 40, 1}},
      {"largest xp", R"(["fly_flights",true,6,4,null,0,18446744073709551615,1])",
       TaskDef{TaskKind::FlyFlights, true, 6, 4, std::nullopt, 0, UINT64_MAX, 1}},
  };
  for (const auto& c : cases) {
    auto cfg = parse_design(with_pool(c.entry));
    ASSERT_TRUE(cfg) << c.name << ": " << cfg.error();
    // The size must be 1 before the entry is read, since indexing an empty vector is undefined.
    ASSERT_EQ(cfg->daily.pool.size(), 1u) << c.name;
    EXPECT_EQ(cfg->daily.pool[0], c.want) << c.name;
  }
}

TEST(DesignReading, WholeRecordsAsArrays) {
  // The top level runs version, unlocks, aircraft_levels, daily, and daily runs tasks, growth,
  // all_done, streak_days, streak_bonus, pool. Arrays and objects can be mixed at each depth, as
  // with the task object inside the pool, and white space around the document is accepted.
  auto cfg = parse_design(R"( [1, {"speed4x":[3,null,null]}, {}, [3, 0.5, [10, 20], 7, [30, 40], [)" + TASK +
                          "]]]\n\t ");
  ASSERT_TRUE(cfg) << cfg.error();
  EXPECT_EQ(cfg->rule(Feature::Speed4x).level, 3u);
  EXPECT_EQ(cfg->daily.all_done, (Reward{10, 20}));
  EXPECT_EQ(cfg->daily.streak_bonus, (Reward{30, 40}));
  EXPECT_DOUBLE_EQ(cfg->daily.reward_growth_per_level, 0.5);
  EXPECT_EQ(cfg->daily.pool.size(), 1u);
}

// Each row breaks one rule of the reader and states the exact reason, so a change of wording
// counts as a failure too.
TEST(DesignReading, BrokenDocumentsAreRefusedWithTheirMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string why;  // inside "This is not a valid settings file: {}."
  };
  // A value of the wrong kind is an invalid type, while an integer that does not fit its field is
  // an invalid value. Whole reals such as 3.0 are refused for integers, and 18446744073709551616,
  // one more than a uint64_t holds, is read as a real and so reported as a wrong type. For an
  // array that is too short, the length given is the place of the first required element not
  // found: [1] reports 3, because the two maps may be left out but daily may not. An UnlockRule
  // array gets no such allowance, so [2] reports 1.
  const std::vector<Case> cases = {
      {"missing daily", R"({"settings_version":1})", "missing field `daily`"},
      {"missing version", R"({"daily":)" + DAILY + "}", "missing field `settings_version`"},
      {"missing rule level", with_unlock(R"({"research":null})"), "missing field `level`"},
      {"missing research level", with_unlock(R"({"level":2,"research":{"area":"Fuel"}})"), "missing field `level`"},
      {"missing task kind", with_pool(R"({"enabled":true,"target_base":1,"target_per_level":1,"cash":1,"xp":1,)"
                                      R"("min_level":1})"),
       "missing field `kind`"},
      {"duplicate key in a record", with_unlock(R"({"level":2,"level":3})"), "duplicate field `level`"},
      {"duplicate key at the top", R"({"settings_version":1,"settings_version":1,"daily":)" + DAILY + "}",
       "duplicate field `settings_version`"},
      {"duplicate pool key", with_pool(R"({"xp":1,)" + TASK.substr(1)), "duplicate field `xp`"},
      {"level as text", with_unlock(R"({"level":"4"})"), "invalid type: string \"4\", expected u32"},
      {"level as real", with_unlock(R"({"level":3.0})"), "invalid type: floating point `3.0`, expected u32"},
      {"level with exponent", with_unlock(R"({"level":1e2})"), "invalid type: floating point `100.0`, expected u32"},
      {"negative level", with_unlock(R"({"level":-1})"), "invalid value: integer `-1`, expected u32"},
      {"level too large", with_unlock(R"({"level":4294967296})"),
       "invalid value: integer `4294967296`, expected u32"},
      {"u8 too large", with_unlock(R"({"level":1,"research":{"area":"Fuel","level":300}})"),
       "invalid value: integer `300`, expected u8"},
      {"i64 too large", with_pool(R"(["fly_flights",true,6,4,null,9223372036854775808,40,1])"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"integer beyond 64 bits is a real", with_pool(R"(["fly_flights",true,6,4,null,0,18446744073709551616,1])"),
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {"negative xp", with_pool(R"(["fly_flights",true,6,4,null,0,-5,1])"),
       "invalid value: integer `-5`, expected u64"},
      {"real as text", with_pool(R"(["fly_flights",true,"6",4,null,0,0,1])"),
       "invalid type: string \"6\", expected f64"},
      {"real as null", with_pool(R"(["fly_flights",true,null,4,null,0,0,1])"), "invalid type: null, expected f64"},
      {"enabled as number", with_pool(R"(["fly_flights",1,6,4,null,0,0,1])"),
       "invalid type: integer `1`, expected a boolean"},
      {"achievement as number", with_unlock(R"({"level":1,"achievement":5})"),
       "invalid type: integer `5`, expected a string"},
      {"rule as text", with_unlock(R"("open")"), "invalid type: string \"open\", expected struct UnlockRule"},
      {"research as true", with_unlock(R"({"level":1,"research":true})"),
       "invalid type: boolean `true`, expected struct ResearchReq"},
      {"reward as number", R"({"settings_version":1,"daily":{"tasks_per_day":3,"reward_growth_per_level":0,)"
                           R"("all_done":5,"streak_days":7,"streak_bonus":[1,2],"pool":[]}})",
       "invalid type: integer `5`, expected struct Reward"},
      {"daily as list of one", R"({"settings_version":1,"daily":[3]})",
       "invalid length 1, expected struct DailyConfig with 6 elements"},
      {"pool as object", R"({"settings_version":1,"daily":[3,0,[1,2],7,[1,2],{}]})",
       "invalid type: map, expected a sequence"},
      {"unlocks as list", with_daily(R"("unlocks":[],)"), "invalid type: sequence, expected a map"},
      {"aircraft level as real", with_daily(R"("aircraft_levels":{"A388":8.5},)"),
       "invalid type: floating point `8.5`, expected u32"},
      {"top level not a record", "42", "invalid type: integer `42`, expected struct RawConfig"},
      {"top level array too short", "[1]", "invalid length 3, expected struct RawConfig with 4 elements"},
      {"task too short", with_pool(R"(["fly_flights",true,6,4,null,150000,40])"),
       "invalid length 7, expected struct TaskDef with 8 elements"},
      {"task too long", with_pool(R"(["fly_flights",true,6,4,null,150000,40,1,0])"),
       "invalid length 9, expected fewer elements in array"},
      {"optional still needs its element", with_unlock("[2]"),
       "invalid length 1, expected struct UnlockRule with 3 elements"},
      {"reward too short", R"({"settings_version":1,"daily":[3,0,[1],7,[1,2],[]]})",
       "invalid length 1, expected struct Reward with 2 elements"},
      {"research too short", with_unlock(R"([1,["Fuel"],null])"),
       "invalid length 1, expected struct ResearchReq with 2 elements"},
      {"unknown task kind", with_pool(R"(["teleport",true,6,4,null,0,0,1])"),
       "unknown variant `teleport`, expected one of `fly_flights`, `carry_pax`, `full_planes`, `on_time_streak`, "
       "`no_cancel_day`, `profit_day`, `featured_dest`, `long_haul`, `new_route`, `cargo_tonnes`, "
       "`healthy_fleet`, `invest`, `train_staff`"},
      {"research area in lower case", with_unlock(R"({"level":1,"research":{"area":"comfort","level":1}})"),
       "unknown variant `comfort`, expected one of `Fuel`, `Comfort`, `Operations`, `Maintenance`, `Marketing`, "
       "`Cargo`, `Facilities`, `RevenueMgmt`"},
      {"enum map with a value", with_unlock(R"({"level":1,"research":{"area":{"Fuel":1},"level":1}})"),
       "invalid type: integer `1`, expected unit"},
      {"enum map with two keys", with_unlock(R"({"level":1,"research":{"area":{"Fuel":null,"Cargo":null},"level":1}})"),
       "invalid value: map, expected map with a single key"},
      {"enum empty map", with_unlock(R"({"level":1,"research":{"area":{},"level":1}})"),
       "invalid value: map, expected map with a single key"},
      {"enum map with unknown key", with_unlock(R"({"level":1,"research":{"area":{"Warp":null},"level":1}})"),
       "unknown variant `Warp`, expected one of `Fuel`, `Comfort`, `Operations`, `Maintenance`, `Marketing`, "
       "`Cargo`, `Facilities`, `RevenueMgmt`"},
      {"enum as number", with_unlock(R"({"level":1,"research":{"area":2,"level":1}})"),
       "invalid type: integer `2`, expected string or map"},
      {"first fault in text order wins", with_unlock(R"({"achievement":1,"level":"x"})"),
       "invalid type: integer `1`, expected a string"},
      {"trailing garbage", with_daily("") + " x", "trailing characters"},
      {"second document", with_daily("") + "{}", "trailing characters"},
      {"string escapes in descriptions", with_unlock(R"({"level":"a\"b\\c\n"})"),
       R"(invalid type: string "a\"b\\c\n", expected u32)"},
      {"nesting too deep", with_daily(R"("x":)" + std::string(200, '[') + std::string(200, ']') + ","),
       "recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    auto cfg = parse_design(c.text);
    // The error may be read only after a refusal, so a document accepted by mistake has to end the
    // test here.
    ASSERT_FALSE(cfg) << c.name;
    EXPECT_EQ(cfg.error(), "This is not a valid settings file: " + c.why + ".") << c.name;
  }
}

// For text the JSON parser itself rejects, only the frame of the message is checked, not the
// parser's wording. The library starts its exception texts with a json.exception tag, which must
// not reach the player. The inputs include blank text, a trailing comma, single quotes and a byte
// that is not valid UTF-8.
TEST(DesignReading, TextThatIsNotJsonIsRefused) {
  for (std::string text : {"", "   ", "{", R"({"settings_version":1,})", "{'a':1}", "\xff"}) {
    auto cfg = parse_design(text);
    ASSERT_FALSE(cfg) << text;
    EXPECT_TRUE(cfg.error().starts_with("This is not a valid settings file: ")) << cfg.error();
    EXPECT_TRUE(cfg.error().ends_with(".")) << cfg.error();
    EXPECT_EQ(cfg.error().find("json.exception"), std::string::npos) << cfg.error();
  }
}

TEST(DesignReading, VersionIsChecked) {
  struct Case {
    uint32_t version;
    std::string message;
  };
  for (const auto& c : {Case{2, "Settings file version 2 is not supported; this game reads version 1."},
                        Case{0, "Settings file version 0 is not supported; this game reads version 1."}}) {
    std::string text = with_daily("");
    // The first match of this pattern is the version's own value, because settings_version opens
    // the document. For version 2 the three characters become :2, and the rest stays valid, so the
    // version alone causes the refusal.
    text.replace(text.find(":1,"), 3, ":" + std::to_string(c.version) + ",");
    auto cfg = parse_design(text);
    ASSERT_FALSE(cfg) << c.version;
    EXPECT_EQ(cfg.error(), c.message);
  }
  // The shape is read before the version is looked at.
  auto cfg = parse_design(R"({"settings_version":2})");
  ASSERT_FALSE(cfg);
  // This document has two faults, an unsupported version and no daily part, and the missing field
  // is the one reported.
  EXPECT_EQ(cfg.error(), "This is not a valid settings file: missing field `daily`.");
}

TEST(DesignReadingDeathTest, BrokenDocumentStopsTheProgram) {
  // The call runs in a child process, so the test goes on after the stop. The expected text is a
  // regular expression matched against what the child writes to standard error, which is why the
  // closing full stops are escaped.
  EXPECT_DEATH(design_or_stop(R"({"settings_version":2,"daily":)" + DAILY + "}"),
               "assets/game_settings.json is valid: Settings file version 2 is not supported; this game reads "
               "version 1\\.");
  EXPECT_DEATH(design_or_stop(R"({"settings_version":1})"),
               "assets/game_settings.json is valid: This is not a valid settings file: missing field `daily`\\.");
  // With a valid document the same function returns the config as usual.
  EXPECT_EQ(design_or_stop(embedded_text()), DesignConfig::embedded());
}

// ---------------------------------------------------------------------------
// Save-file spelling of TaskKind and Reward.

TEST(DesignSaveSpelling, WritesCompactJson) {
  EXPECT_EQ(task_kind_json(TaskKind::FlyFlights), "\"fly_flights\"");
  EXPECT_EQ(task_kind_json(TaskKind::HealthyFleet), "\"healthy_fleet\"");
  EXPECT_EQ(reward_json({500'000, 100}), R"({"cash":500000,"xp":100})");
  // Negative cash and the largest xp must be written digit for digit, with no loss from passing
  // through a real number.
  EXPECT_EQ(reward_json({-5, UINT64_MAX}), R"({"cash":-5,"xp":18446744073709551615})");
  // The append forms add to what the string already holds, so the opening bracket and the comma
  // must survive. The array is left unclosed, since only the appended text matters.
  std::string out = "[";
  append_task_kind_json(out, TaskKind::Invest);
  out += ",";
  append_reward_json(out, {1, 2});
  EXPECT_EQ(out, R"(["invest",{"cash":1,"xp":2})");
  for (std::size_t k = 0; k < TASK_KIND_COUNT; ++k) {
    auto t = static_cast<TaskKind>(k);
    // Each kind is written and read back, which keeps the writer and the reader on the same
    // spelling.
    EXPECT_EQ(read_task_kind(nlohmann::json::parse(task_kind_json(t))), t);
  }
}

TEST(DesignSaveSpelling, ReadsFromAParsedTree) {
  // A row with a want must be read as that reward; a row without one must fail with the error
  // given.
  struct Case {
    const char* json;
    std::optional<Reward> want;
    std::string error;
  };
  // The rules match those for a settings document: key order is free, unknown keys are skipped
  // however deeply they nest, and the array form takes exactly two elements, cash and then xp.
  // Cash may be negative but xp may not, and a real is refused for either.
  const std::vector<Case> cases = {
      {R"({"cash":500000,"xp":100})", Reward{500'000, 100}, ""},
      {R"({"xp":100,"cash":-1,"note":[[[[[[1]]]]]]})", Reward{-1, 100}, ""},
      {"[7,8]", Reward{7, 8}, ""},
      {R"({"cash":1})", std::nullopt, "missing field `xp`"},
      {R"({"cash":1,"xp":-1})", std::nullopt, "invalid value: integer `-1`, expected u64"},
      {R"({"cash":1.5,"xp":1})", std::nullopt, "invalid type: floating point `1.5`, expected i64"},
      {"[1]", std::nullopt, "invalid length 1, expected struct Reward with 2 elements"},
      {"[1,2,3]", std::nullopt, "invalid length 3, expected fewer elements in array"},
      {"\"x\"", std::nullopt, "invalid type: string \"x\", expected struct Reward"},
  };
  for (const auto& c : cases) {
    auto r = read_reward(nlohmann::json::parse(c.json));
    if (c.want) {
      ASSERT_TRUE(r) << c.json << ": " << r.error();
      EXPECT_EQ(*r, *c.want) << c.json;
    } else {
      ASSERT_FALSE(r) << c.json;
      EXPECT_EQ(r.error(), c.error) << c.json;
    }
  }
  EXPECT_EQ(read_task_kind(nlohmann::json::parse(R"({"invest":null})")), TaskKind::Invest);
  EXPECT_EQ(read_task_kind(nlohmann::json::parse("[]")).error(), "invalid type: sequence, expected string or map");
  // The first 44 characters end with the first letter of the list of kinds, so the check covers
  // the refused name and the start of the sentence without repeating the whole list. Invest with a
  // capital is refused because the spelling is matched exactly.
  EXPECT_EQ(read_task_kind(nlohmann::json::parse("\"Invest\"")).error().substr(0, 44),
            "unknown variant `Invest`, expected one of `f");
}

TEST(DesignSaveSpelling, DescribesValues) {
  struct Case {
    const char* json;
    const char* want;
  };
  // These are the phrases placed after "invalid type:" in the errors above. A real keeps a decimal
  // part, so 3.0 is not mistaken for the integer 3, and it is written out without an exponent:
  // 1e-7 becomes 0.0000001. Control characters in a string are escaped, while a letter such as é
  // stays as it is. Arrays and objects are named only by their kind, without their contents.
  for (auto c : {Case{"null", "null"}, Case{"true", "boolean `true`"}, Case{"5", "integer `5`"},
                 Case{"-5", "integer `-5`"}, Case{"3.0", "floating point `3.0`"}, Case{"-0.0", "floating point `-0.0`"},
                 Case{"0.1", "floating point `0.1`"}, Case{"1e-7", "floating point `0.0000001`"},
                 Case{"1e21", "floating point `1000000000000000000000.0`"}, Case{R"("a\u0001")", "string \"a\\u{1}\""},
                 Case{"\"é\"", "string \"é\""}, Case{"[1]", "sequence"}, Case{"{}", "map"}})
    EXPECT_EQ(describe_value(nlohmann::json::parse(c.json)), c.want) << c.json;
}

}  // namespace
