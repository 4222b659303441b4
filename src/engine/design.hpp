// The design settings: feature unlock rules, aircraft levels and the daily-task
// pool, read from the built-in assets/game_settings.json. Never saved.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::state {

// Research areas, in their fixed order (names as written in documents and saves).
enum class ResearchArea : uint8_t { Fuel, Comfort, Operations, Maintenance, Marketing, Cargo, Facilities, RevenueMgmt };
inline constexpr std::array<std::string_view, 8> RESEARCH_AREA_NAMES = {
    "Fuel", "Comfort", "Operations", "Maintenance", "Marketing", "Cargo", "Facilities", "RevenueMgmt"};

}  // namespace engine::state

namespace engine::design {

using state::ResearchArea;

enum class Feature : uint8_t {
  International,
  ForeignAirportSize1, ForeignAirportSize2, ForeignAirportSize3, ForeignAirportSize4, ForeignAirportSize5,
  WeeklySchedules, MultiRotations, Leasing, CustomCabin, Wifi, Cargo, BuySlots, Speed4x, Speed8x, TimeSkip,
};
inline constexpr std::size_t FEATURE_COUNT = 16;
inline constexpr std::array<std::string_view, FEATURE_COUNT> FEATURE_NAMES = {
    "international", "foreign_airport_size1", "foreign_airport_size2", "foreign_airport_size3",
    "foreign_airport_size4", "foreign_airport_size5", "weekly_schedules", "multi_rotations", "leasing",
    "custom_cabin", "wifi", "cargo", "buy_slots", "speed4x", "speed8x", "time_skip"};

std::string_view feature_name(Feature f);
// Exact, case-sensitive lookup of a document name.
std::optional<Feature> feature_from_name(std::string_view name);
// The feature as a JSON string of its document name, e.g. "\"international\"".
std::string feature_json(Feature f);
// The feature that gates foreign airports of a size class (clamped to 1..5).
Feature foreign_airport_size(uint8_t size);

struct ResearchReq {
  ResearchArea area = ResearchArea::Fuel;
  uint8_t level = 0;
  friend bool operator==(const ResearchReq&, const ResearchReq&) = default;
};

struct UnlockRule {
  uint32_t level = 1;
  std::optional<ResearchReq> research;
  std::optional<std::string> achievement;
  friend bool operator==(const UnlockRule&, const UnlockRule&) = default;
};

struct Reward {
  int64_t cash = 0;
  uint64_t xp = 0;
  friend bool operator==(const Reward&, const Reward&) = default;
};

enum class TaskKind : uint8_t {
  FlyFlights, CarryPax, FullPlanes, OnTimeStreak, NoCancelDay, ProfitDay, FeaturedDest, LongHaul,
  NewRoute, CargoTonnes, HealthyFleet, Invest, TrainStaff,
};
inline constexpr std::size_t TASK_KIND_COUNT = 13;
inline constexpr std::array<std::string_view, TASK_KIND_COUNT> TASK_KIND_NAMES = {
    "fly_flights", "carry_pax", "full_planes", "on_time_streak", "no_cancel_day", "profit_day",
    "featured_dest", "long_haul", "new_route", "cargo_tonnes", "healthy_fleet", "invest", "train_staff"};

std::string_view task_kind_name(TaskKind k);
std::optional<TaskKind> task_kind_from_name(std::string_view name);

// Save-file spelling of the two design types that daily tasks carry. The
// writers produce compact JSON ("\"fly_flights\"", {"cash":500000,"xp":100});
// the readers take a value of the save's parsed tree and answer the record or
// the reading failure, worded like every other save field's.
std::string task_kind_json(TaskKind k);
void append_task_kind_json(std::string& out, TaskKind k);
std::string reward_json(const Reward& r);
void append_reward_json(std::string& out, const Reward& r);
std::expected<TaskKind, std::string> read_task_kind(const nlohmann::json& value);
std::expected<Reward, std::string> read_reward(const nlohmann::json& value);

// How reading failures describe a value they did not expect: "null",
// "boolean `true`", "integer `5`", "floating point `3.0`", "string \"x\"",
// "sequence", "map".
std::string describe_value(const nlohmann::json& value);

struct TaskDef {
  TaskKind kind = TaskKind::FlyFlights;
  bool enabled = true;
  double target_base = 0;
  double target_per_level = 0;
  std::optional<double> threshold;
  int64_t cash = 0;
  uint64_t xp = 0;
  uint32_t min_level = 1;
  friend bool operator==(const TaskDef&, const TaskDef&) = default;
};

struct DailyConfig {
  uint32_t tasks_per_day = 0;
  double reward_growth_per_level = 0;
  Reward all_done;
  uint32_t streak_days = 0;
  Reward streak_bonus;
  std::vector<TaskDef> pool;
  friend bool operator==(const DailyConfig&, const DailyConfig&) = default;
};

struct DesignConfig {
  uint32_t settings_version = 1;
  std::map<Feature, UnlockRule> unlocks;
  std::map<std::string, uint32_t> aircraft_levels;
  DailyConfig daily;

  static const UnlockRule OPEN;  // level 1, nothing else

  // Parsed from the built-in document on every call; a broken document stops
  // the program.
  static DesignConfig embedded();
  // The feature's rule, or OPEN when the document gives it none.
  const UnlockRule& rule(Feature f) const;

  friend bool operator==(const DesignConfig&, const DesignConfig&) = default;
};

// The built-in document's text.
std::string_view embedded_text();

// Reads a settings document. On failure the answer is the whole message:
// "This is not a valid settings file: ..." or the version refusal.
std::expected<DesignConfig, std::string> parse_design(std::string_view text);

// parse_design, but a failure is a fault of the program: it prints
// "assets/game_settings.json is valid: <message>" to stderr and aborts.
DesignConfig design_or_stop(std::string_view text);

}  // namespace engine::design
