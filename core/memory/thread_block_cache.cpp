#include "core/memory/thread_block_cache.h"

#include <cstdlib>

#include "core/memory/allocator_entry_points.h"

namespace thread_block_cache_detail {
namespace {

// Empties the cache when its thread ends; frees made by later thread-exit
// destructors go straight to the heap.
struct CacheRelease {
  bool armed = false;
  ~CacheRelease() {
    ReleaseThreadBlockCache();
    tCache.state = CacheState::Closed;
  }
};
thread_local CacheRelease tRelease;

}  // namespace

constinit thread_local Cache tCache{};

bool Arm() {
  Cache& cache = tCache;
  if (cache.state == CacheState::Closed) return false;
  // The first use of the releaser registers its destructor for this thread.
  tRelease.armed = true;
  cache.state = CacheState::Armed;
  return true;
}

}  // namespace thread_block_cache_detail

void ReleaseThreadBlockCache() {
  using namespace thread_block_cache_detail;
  Cache& cache = tCache;
  if (cache.bytes == 0) return;
  // Only the program's own entry points feed the cache.
  const MemoryEntryPoints& entries = ProgramEntryPoints();
  for (size_t bin = 0; bin < kBins; ++bin) {
    for (CachedBlock* block = cache.heads[bin]; block != nullptr;) {
      CachedBlock* const next = block->next;
      if (entries.loaded) {
        entries.free(block);
      } else {
        std::free(block);
      }
      block = next;
    }
    cache.heads[bin] = nullptr;
    cache.counts[bin] = 0;
  }
  cache.bytes = 0;
}

size_t ThreadBlockCacheBytes() {
  return thread_block_cache_detail::tCache.bytes;
}
