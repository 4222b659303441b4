// Notifications: the engine's only channel to the player.
#include "engine/state.hpp"

namespace engine::state {

void GameState::notify(NoteLevel level, NoteCategory category, std::string title, std::string text, NoteKind kind) {
  const uint32_t id = take_id();
  notifications.push_front(Notification{id, minute, level, category, std::move(title), std::move(text), false, kind});
  while (notifications.size() > MAX_NOTIFICATIONS) notifications.pop_back();
}

}  // namespace engine::state
