// A seat layout: economy, business and first-class seats, always in that order.
#pragma once

#include <cstdint>

namespace engine::state {

struct Cabin {
  uint32_t y = 0;
  uint32_t j = 0;
  uint32_t f = 0;

  friend constexpr bool operator==(const Cabin&, const Cabin&) = default;
};

}  // namespace engine::state
