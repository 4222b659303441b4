// Widget ids: 64-bit hashes of a parent id and a source.
//
// Any hashable value serves as a source: texts, integers, enumerations, and
// pairs or tuples of those. A text and the same text as a string_view, or an
// int and the same value as uint64_t, give the same id.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/hash.hpp"

namespace ui::tk {

namespace id_detail {

// splitmix64 finaliser over the pair, so nearby sources spread out.
constexpr uint64_t mix64(uint64_t h, uint64_t v) {
  uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

template <typename T>
struct is_pair_or_tuple : std::false_type {};
template <typename A, typename B>
struct is_pair_or_tuple<std::pair<A, B>> : std::true_type {};
template <typename... Ts>
struct is_pair_or_tuple<std::tuple<Ts...>> : std::true_type {};

}  // namespace id_detail

struct Id;

// The hash of an id source.
template <typename T>
constexpr uint64_t id_hash(const T& source);

struct Id {
  uint64_t value = 0;

  static Id make(std::string_view source) { return {engine::hash::fnv1a64(source)}; }
  // The id of any hashable source.
  template <typename T>
  static Id from(const T& source) {
    return {id_hash(source)};
  }
  Id with(std::string_view source) const { return {id_detail::mix64(value, engine::hash::fnv1a64(source))}; }
  Id with(uint64_t source) const { return {id_detail::mix64(value, source)}; }
  template <typename T>
  Id with(const T& source) const {
    return {id_detail::mix64(value, id_hash(source))};
  }
  // ImGui's 32-bit id for the same widget (never 0, which ImGui reads as none).
  uint32_t imgui_id() const {
    const auto folded = uint32_t(value ^ (value >> 32));
    return folded != 0 ? folded : 1u;
  }
  bool operator==(const Id&) const = default;
};

template <typename T>
constexpr uint64_t id_hash(const T& source) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Id>) {
    return source.value;
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return engine::hash::fnv1a64(std::string_view(source));
  } else if constexpr (std::is_enum_v<U>) {
    return uint64_t(std::underlying_type_t<U>(source));
  } else if constexpr (std::is_same_v<U, bool>) {
    return source ? 1u : 0u;
  } else if constexpr (std::is_integral_v<U>) {
    return uint64_t(source);
  } else if constexpr (id_detail::is_pair_or_tuple<U>::value) {
    uint64_t h = 0x51ED270B27A4D3C1ull;
    std::apply([&](const auto&... parts) { ((h = id_detail::mix64(h, id_hash(parts))), ...); }, source);
    return h;
  } else {
    static_assert(sizeof(U) == 0, "not a hashable id source");
    return 0;
  }
}

}  // namespace ui::tk
