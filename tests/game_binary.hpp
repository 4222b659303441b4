// The game binary the tests start. The sanitized run links the same test
// objects and points them at its instrumented copy through TW_BINARY_PATH.
#pragma once

#include <cstdlib>
#include <string>

inline std::string game_binary() {
  if (const char* path = std::getenv("TW_BINARY_PATH"); path != nullptr && *path != '\0') return path;
  return TW_BINARY;
}
