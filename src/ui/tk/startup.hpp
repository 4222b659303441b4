// Launch-to-first-frame timing: with TARNWICK_TIMING set in the environment,
// the program marks the end of each start-up phase and prints the phases to
// stderr once the first frame is on screen. Without it every call is a test
// of one flag.
#pragma once

#include <string_view>

namespace ui::tk::startup {

// Whether TARNWICK_TIMING is set (read once).
bool enabled();
// Ends the phase running since the previous mark (or since launch) and names it.
// Any thread may mark; the report shows a worker's phases beside the main
// thread's, each timed from the previous mark of its own thread.
// Names must be string literals: they are kept, not copied.
void mark(std::string_view phase);
// Prints the phases once, the first time it is called after a mark.
void report();

}  // namespace ui::tk::startup
