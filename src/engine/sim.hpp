// Headless balance simulation: strategies and the report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::sim {

enum class Strategy : uint8_t { Demo, Grow, Starter };

// ASCII letters lower-cased, the whole key matched: demo/none, grow, starter.
std::optional<Strategy> strategy_from_key(std::string_view key);
// The variant name: "Demo", "Grow", "Starter".
std::string_view strategy_name(Strategy s);

}  // namespace engine::sim
