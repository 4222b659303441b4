// libFuzzer target that plays what it loads: arbitrary bytes as a slot
// file's text; a document that loads is played for a few game days through
// the minute step (midnights and daily closes included). Playing must never
// crash or reach undefined behaviour, whatever finite values the save held,
// and the played game must still pass the loaded-game check that every save
// meets on loading (cash equal to the ledger, every reference intact, room
// for new ids). The check runs on the game itself: encoding it again per
// input would cost more than the play.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/rng.hpp"
#include "engine/save_slots.hpp"
#include "engine/state.hpp"

namespace {

constexpr uint64_t PLAY_DAYS = 3;
constexpr uint64_t PLAY_SEED = 35;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto game = engine::save::load_text(text, "fuzz");
  if (!game) return 0;

  // A save may stand just before a midnight or long after one; three days
  // cross at least two daily closes wherever it starts.
  engine::rng::Rng rng = engine::rng::Rng::seeded(PLAY_SEED);
  game->advance_with(PLAY_DAYS * engine::state::MINUTES_PER_DAY, rng);

  engine::state::GameState checked = *game;
  if (auto ok = checked.validate_loaded(); !ok) {
    std::fprintf(stderr, "a played game would no longer load: %s\n", ok.error().c_str());
    __builtin_trap();
  }
  return 0;
}
