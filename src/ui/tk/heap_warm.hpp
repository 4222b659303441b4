// Start-up help for the window thread's heap. On some machines (virtual
// ones above all) the first write to a fresh page of memory costs around
// 10 us, and the GL driver's first frame writes to thousands of them: its
// shader compiler, vertex buffers and binned triangles come from the heap of
// the thread that draws. A HeapWarmer takes a block of that thread's heap,
// has other threads write to each page of it while the thread goes on (it
// opens the window meanwhile), and gives the block back, pages in place, for
// the driver's allocations to reuse.
//
// With glibc only; elsewhere every call does nothing.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace ui::tk {

// Keeps blocks up to 32 MB on the heap, where freed pages are reused, rather
// than in mappings of their own that are unmapped when freed and fault anew
// when made again; and keeps freed memory at the top of the heap up to
// 48 MB. Process-wide; for the game, not for tools that run for an instant.
void keep_large_blocks_on_heap();

class HeapWarmer {
 public:
  HeapWarmer() = default;
  // Takes `bytes` of the calling thread's heap (rounded up to whole blocks)
  // and starts `threads` threads (at least one) writing to its pages. Needs
  // keep_large_blocks_on_heap() first, or the blocks are mappings of their own.
  HeapWarmer(std::size_t bytes, unsigned threads);
  HeapWarmer(const HeapWarmer&) = delete;
  HeapWarmer& operator=(const HeapWarmer&) = delete;
  ~HeapWarmer();

  // Waits for the writers and frees the blocks, on the thread that took them
  // so they go back to its heap. Once; later calls do nothing.
  void release();
  // How many bytes it holds until released.
  std::size_t held() const;

 private:
  std::vector<unsigned char*> blocks_;
  std::size_t block_bytes_ = 0;
  std::vector<std::thread> writers_;
};

}  // namespace ui::tk
