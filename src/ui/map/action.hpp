// What the map's side panels and clicks ask of the map: a queue of actions,
// carried out by the map at the end of its frame.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "ui/shell/panel_kind.hpp"
#include "ui/shell/screen.hpp"

namespace ui::map::panels {

struct OpenRoute {
  uint64_t from = 0;
  uint64_t to = 0;
};
struct EstablishBase {
  uint64_t airport = 0;
};
struct EnterPlanner {
  std::optional<uint64_t> origin;
  std::optional<uint64_t> target;
};
struct ClearTarget {};
struct ExitPlanner {};
struct GoTo {
  Screen screen = Screen::Map;
};
struct ViewRoute {
  uint32_t id = 0;
};
struct OpenAircraft {
  uint32_t id = 0;
};
struct FlyTo {
  std::vector<uint64_t> airports;
};
struct OpenPanel {
  PanelKind kind;
};
// The aircraft sheet's departure row: one rotation out and back.
struct Depart {
  uint32_t aircraft_id = 0;
  uint32_t route_id = 0;
};

using Action = std::variant<OpenRoute, EstablishBase, EnterPlanner, ClearTarget, ExitPlanner, GoTo, ViewRoute,
                            OpenAircraft, FlyTo, OpenPanel, Depart>;

}  // namespace ui::map::panels
