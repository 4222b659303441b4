// The failure texts of reading a typed document (a save, a save's header,
// the design settings), worded alike wherever the reading happens. None of
// them says where in the document the fault sits, e.g. "invalid type:
// string \"2\", expected u32" or "missing field `stats`"; the save readers
// add the place to a number beyond its field's range, which its value alone
// does not give away (" at routes[2].id").
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace engine::read_faults {

// `found` describes the value read: "integer `5`", "map", "string \"x\"".
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected `A`", "... `A` or `B`", "... one of `A`, `B`, `C`".
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names);

}  // namespace engine::read_faults
