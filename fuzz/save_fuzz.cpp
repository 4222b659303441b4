// libFuzzer target for the save reader: arbitrary bytes as a slot file's
// text. Loading must end in a game or a message, never in a crash; a game
// that loads must save and load again to the same document; the save-list
// header scan must survive the same bytes; and our JSON reader must read
// them exactly as the nlohmann parser it replaced (events, stop, message).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/engine/json_reader_compare.hpp"
#include "engine/save_codec.hpp"
#include "engine/save_list.hpp"
#include "engine/save_slots.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (!(json_compare::ours(text) == json_compare::theirs(text))) __builtin_trap();

  (void)engine::save::header_of(text);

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
