// How many processors this process may run on: its CPU affinity where the
// platform tells it (a container or `taskset` may allow fewer than the
// machine has), else what the standard library reports; at least 1.
#pragma once

namespace engine::cores {

unsigned usable();

}  // namespace engine::cores
