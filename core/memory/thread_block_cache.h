#pragma once
// Small blocks freed through MemFree wait in a cache of the freeing thread
// and serve that thread's next MemAlloc of a size they can hold, without a
// call into the heap and without asking it for the block's size. The cache
// is bounded (a few blocks per size, 64 KiB in all), is given back to the
// heap when its thread ends and when an allocation fails, and holds blocks
// only of the program's own entry points. Cached blocks count as freed.
//
// Under AddressSanitizer the cache stays off: a reused block would hide a use
// after free from it.

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VORN_THREAD_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_THREAD_BLOCK_CACHE 0
#endif
#endif
#ifndef VORN_THREAD_BLOCK_CACHE
#define VORN_THREAD_BLOCK_CACHE 1
#endif

inline constexpr bool kThreadBlockCacheOn = VORN_THREAD_BLOCK_CACHE != 0;

namespace thread_block_cache_detail {

// Bin b holds blocks of usable sizes 16b - 8 to 16b + 7: the C heap's sizes
// are 16b - 8, so a request of s bytes finds its own size in bin
// ceil((s + 8) / 16), whose every block holds at least s bytes. Requests up
// to a page are cached: past the C heap's own per-thread cache (about 1 KB)
// each of its allocations costs twice what a cached block does.
inline constexpr size_t kBins = 258;
inline constexpr size_t kSmallestCached = 16;  // room for the link and the size
inline constexpr size_t kLargestUsable = 16 * (kBins - 1) + 7;
inline constexpr size_t kLargestRequest = 16 * (kBins - 1) - 8;
inline constexpr uint16_t kBlocksPerBin = 16;
inline constexpr size_t kCacheBytes = 64 * 1024;

struct CachedBlock {
  CachedBlock* next;
  size_t usable;
};

enum class CacheState : uint8_t { Unarmed, Armed, Closed };

struct Cache {
  CachedBlock* heads[kBins];
  uint16_t counts[kBins];
  size_t bytes;
  CacheState state;
};

extern constinit thread_local Cache tCache;

// Arms the cache of a thread on its first free (so it is emptied when the
// thread ends); false once that thread has ended.
bool Arm();

}  // namespace thread_block_cache_detail

// A cached block able to hold `size` bytes, with its usable size; null when
// the thread has none.
inline void* TakeCachedBlock(size_t size, size_t& usable) {
  using namespace thread_block_cache_detail;
  if constexpr (!kThreadBlockCacheOn) return nullptr;
  if (size > kLargestRequest) return nullptr;
  Cache& cache = tCache;
  const size_t bin = (size + 23) / 16;
  CachedBlock* const block = cache.heads[bin];
  if (block == nullptr) return nullptr;
  cache.heads[bin] = block->next;
  --cache.counts[bin];
  usable = block->usable;
  cache.bytes -= usable;
  return block;
}

// Keeps a freed block of the program's entry points for reuse by this
// thread; false when it must go back to the heap.
inline bool KeepFreedBlock(void* block, size_t usable) {
  using namespace thread_block_cache_detail;
  if constexpr (!kThreadBlockCacheOn) return false;
  if (usable < kSmallestCached || usable > kLargestUsable) return false;
  Cache& cache = tCache;
  const size_t bin = (usable + 8) / 16;
  if (cache.counts[bin] >= kBlocksPerBin || cache.bytes + usable > kCacheBytes) return false;
  if (cache.state != CacheState::Armed && !Arm()) return false;
  CachedBlock* const cached = static_cast<CachedBlock*>(block);
  cached->next = cache.heads[bin];
  cached->usable = usable;
  cache.heads[bin] = cached;
  ++cache.counts[bin];
  cache.bytes += usable;
  return true;
}

// Gives every block the calling thread holds back to the heap.
void ReleaseThreadBlockCache();

// The bytes the calling thread's cache holds.
size_t ThreadBlockCacheBytes();
