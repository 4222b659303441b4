#include "engine/sim.hpp"

#include "engine/text.hpp"

namespace engine::sim {

std::optional<Strategy> strategy_from_key(std::string_view key) {
  const std::string k = text::ascii_lower(key);
  if (k == "demo" || k == "none") return Strategy::Demo;
  if (k == "grow") return Strategy::Grow;
  if (k == "starter") return Strategy::Starter;
  return std::nullopt;
}

std::string_view strategy_name(Strategy s) {
  switch (s) {
    case Strategy::Demo: return "Demo";
    case Strategy::Grow: return "Grow";
    case Strategy::Starter: return "Starter";
  }
  return "Demo";
}

}  // namespace engine::sim
