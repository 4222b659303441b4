#pragma once
// The shading workers: threads made once, on first use, that sleep between
// jobs and are joined when the program exits. Waking a sleeping worker costs a
// few microseconds where starting a thread costs a millisecond, so a picture
// gains from every core instead of paying for them.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ui::air3d::workers {

// Runs task(0) .. task(n - 1), each exactly once, on the pool's threads and on
// the calling thread, which takes part; returns when all have finished. At
// most `threads` threads (the caller one of them, and never more than
// MAX_WORKERS) work on it, taking tasks in order as they come free. Any
// thread may call it. While another caller has the pool, or when no worker
// thread can be started, the calling thread runs every task itself, so a call
// never waits for anybody else's job. A task must not throw.
void run(std::size_t n, const std::function<void(std::size_t)>& task, std::size_t threads = SIZE_MAX);

// Threads the pool has started since the program began (never more than one
// fewer than the largest job); tests and benchmarks read it.
std::size_t threads_started();

}  // namespace ui::air3d::workers
