// The fault guard of mapped files. Reading a page of a mapping past the end
// of a file that another program has cut short raises SIGBUS, which would
// end the game. A mapping armed here has that fault taken for it: zero pages
// are laid over the whole mapping, the mapping is marked torn (cut short, or
// a page the disk could not give) and the read goes on over zeros. Every
// other SIGBUS goes where it went before the guard was installed.
//
// One process-wide SIGBUS handler with a fixed table of armed mappings. Where
// the system has no such signal (Windows) nothing is ever armed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::fault_guard {

// Mappings armed at once; a file beyond them is read into memory instead.
inline constexpr int SLOTS = 64;

enum class Tear : uint8_t {
  None,        // no fault was taken
  Cut,         // the fault fell at or past the file's end: another program cut it short
  Unreadable,  // within the file: a page the system could not read
};

// Arms a slot for the mapping [begin, begin + span) of the file open as `fd`
// (which stays open while armed: the handler measures the file with it).
// None when every slot is taken, or when SIGBUS is not handled by the guard
// at this moment (a library or a sanitizer put its own handler there):
// then nothing takes the fault, and the caller must not map.
std::optional<int> claim(const void* begin, std::size_t span, int fd);

// Disarms the slot; waits for a fault being taken for it on another thread
// to end first, so the mapping can be unmapped as soon as this returns.
void release(int slot);

// What the guard did to the slot's mapping since it was claimed.
Tear torn(int slot);

// Whether the guard handles SIGBUS now (installed on the first claim).
bool handling();

// Faults taken for armed mappings since the program started.
uint64_t faults_taken();

}  // namespace engine::fault_guard
