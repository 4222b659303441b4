/*
 * Builds one-line fault texts from pieces the caller has already worded; nothing is checked or
 * stored, and none of the functions depends on another.
 */
#include "engine/read_faults.hpp"

#include <fmt/format.h>

namespace engine::read_faults {

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", n, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

// The number of names picks the wording, and the size tests keep the fixed indexes within the
// span.
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  std::string list;
  if (names.size() == 1) {
    list = fmt::format("`{}`", names[0]);
  } else if (names.size() == 2) {
    list = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    // An empty span comes here too and leaves "one of " with nothing behind it.
    list = "one of ";
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k > 0) list += ", ";
      list += '`';
      list += names[k];
      list += '`';
    }
  }
  return fmt::format("unknown variant `{}`, expected {}", text, list);
}

}  // namespace engine::read_faults
