// libFuzzer target for the save reader: arbitrary bytes as a slot file's
// text. Loading must end in a game or a message, never in a crash; a game
// that loads must save and load again to the same document; the save-list
// header scan must survive the same bytes and give the same answer with
// and without its quick pass over skipped values; and our JSON reader must read
// them exactly as the nlohmann parser it replaced (events, stop, message).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/engine/json_reader_compare.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"
#include "engine/state.hpp"
#include "engine/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (!(json_compare::ours(text) == json_compare::theirs(text))) __builtin_trap();

  // The header scan's quick pass over skipped values answers as reading
  // them token by token does, and the list takes a file exactly when it is
  // UTF-8 throughout and its header reads with this version.
  const auto header = engine::save::header_of(text);
  const auto by_tokens = engine::save::header_of_by_tokens(text);
  if (header != by_tokens) __builtin_trap();
  const bool listed = by_tokens && by_tokens->save_version == engine::state::SAVE_VERSION &&
                      engine::text::valid_utf8(text);
  const auto in_list = engine::save::listed_header(text);
  if (in_list.has_value() != listed || (in_list && *in_list != *by_tokens)) __builtin_trap();

  auto game = engine::save::load_text(text, "fuzz");
  if (!game) return 0;

  // A loaded game is a valid game: what it saves must load again, and its
  // second save must equal its first.
  const std::string first = engine::save::encode_game(*game);
  auto again = engine::save::load_text(first, "fuzz");
  if (!again) __builtin_trap();
  if (engine::save::encode_game(*again) != first) __builtin_trap();
  return 0;
}
