#include "ui/tk/heap_warm.hpp"

#include <algorithm>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace ui::tk {

namespace {

// glibc's largest threshold for a block of its own mapping.
constexpr std::size_t LARGEST_HEAP_BLOCK = std::size_t(32) << 20;
constexpr std::size_t TRIM_ABOVE = std::size_t(48) << 20;
// Each writer has blocks of its own: threads faulting the same 2 MB of
// page table wait for each other.
constexpr std::size_t BLOCK = std::size_t(4) << 20;

std::size_t page_size() {
#if defined(__GLIBC__)
  const long p = sysconf(_SC_PAGESIZE);
  if (p > 0) return std::size_t(p);
#endif
  return 4096;
}

}  // namespace

void keep_large_blocks_on_heap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, int(LARGEST_HEAP_BLOCK));
  mallopt(M_TRIM_THRESHOLD, int(TRIM_ABOVE));
#endif
}

HeapWarmer::HeapWarmer(std::size_t bytes, unsigned threads) {
#if defined(__GLIBC__)
  if (bytes == 0) return;
  const std::size_t count = (bytes + BLOCK - 1) / BLOCK;
  // Just under the block so the chunk header keeps it within its 4 MB.
  block_bytes_ = BLOCK - 64;
  for (std::size_t i = 0; i < count; ++i) {
    auto* b = static_cast<unsigned char*>(std::malloc(block_bytes_));
    if (b == nullptr) break;  // short of memory: warm what there is
    blocks_.push_back(b);
  }
  if (blocks_.empty()) return;
  const std::size_t n = std::clamp<std::size_t>(threads, 1, blocks_.size());
  const std::size_t page = page_size();
  try {
    for (std::size_t w = 0; w < n; ++w) {
      writers_.emplace_back([this, w, n, page] {
        for (std::size_t i = w; i < blocks_.size(); i += n)
          for (std::size_t at = 0; at < block_bytes_; at += page) blocks_[i][at] = 0;
      });
    }
  } catch (...) {
    // No thread to be had: the blocks go back cold, nothing is lost.
    release();
  }
#else
  (void)bytes;
  (void)threads;
#endif
}

HeapWarmer::~HeapWarmer() { release(); }

void HeapWarmer::release() {
  for (std::thread& t : writers_)
    if (t.joinable()) t.join();
  writers_.clear();
  for (unsigned char* b : blocks_) std::free(b);
  blocks_.clear();
}

std::size_t HeapWarmer::held() const { return blocks_.size() * block_bytes_; }

}  // namespace ui::tk
