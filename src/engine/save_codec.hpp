// The save document: the whole GameState as one compact JSON text, and back.
//
// Writing never fails. Reading walks a value tree of the document (objects
// visited in ascending byte order of their keys, a repeated key keeping its
// last value) and answers the game or the first failure's text, worded the
// same way for every record. The slot layer wraps those texts in its own
// messages.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/state.hpp"

namespace engine::save {

// The only version a save may carry to be loaded.
inline constexpr uint32_t CURRENT_SAVE_VERSION = state::SAVE_VERSION;

// ---------------------------------------------------------------------------
// Writing

// The compact document: the 27 saved fields in declaration order, no
// whitespace, reals in their shortest exact form. A real that is not finite
// is written as 0 so that a save always loads back.
std::string encode_game(const state::GameState& game);
// The same, appended to a buffer.
void append_game(std::string& out, const state::GameState& game);

// ---------------------------------------------------------------------------
// Reading

// Parses a whole document; only whitespace may surround the value. The
// failure is the parser's syntax error, with its line and column.
std::expected<nlohmann::json, std::string> parse_document(std::string_view text);

// The version gate the loader runs on the parsed tree before decoding: none
// when the document carries save version 2, else the refusal naming the slot:
// "Save '{}' has no save version and cannot be loaded." or
// "Save '{}' uses an unsupported save version ({}); expected {}.".
std::optional<std::string> version_gate(const nlohmann::json& doc, std::string_view slot);

// Decodes a library value tree into a game; the tree is consumed. On success
// the design settings come from the built-in document and no autosave is
// pending. The failure text is bare, e.g. "missing field `stats`". A flight
// whose direction is not 0 or 1 (it picks one of two demand pools) fails with
// "flight {} has the direction {}, which does not exist".
std::expected<state::GameState, std::string> decode_tree(nlohmann::json&& doc);

// Text to game without the version gate: the same syntax errors as
// parse_document, then the same decoding as decode_tree, bare. Faster than
// the two in turn: our own reader (json_reader.hpp) fills a compact tree.
std::expected<state::GameState, std::string> decode_game(std::string_view text);

// What the loader does with a save file's text, short of the loaded-game
// check: parse, version gate, decode (as decode_game). Failures come fully
// worded for the slot: "Save '{}' is corrupt: {}" around a syntax or
// decoding failure, or the version gate's refusal. A decoded flight whose
// direction is neither 0 nor 1 is refused too (see decode_tree).
std::expected<state::GameState, std::string> load_document(std::string_view text, std::string_view slot);

// A flight whose direction names neither of its route's two demand pools;
// the decoder and the loaded-game check both refuse it with this text.
std::optional<std::string> flight_direction_problem(const state::Flight& f);

}  // namespace engine::save
