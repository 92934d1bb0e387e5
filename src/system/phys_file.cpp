/*
 * Serves file reads by copying out of shared cache pages, and loads pages ahead of a sequential
 * reader. Pages are looked up and requested under the cache lock, but waiting for the disk and
 * copying happen outside it, with a pin holding the page meanwhile. Whoever gets a pinned page has
 * to unpin it on every path, and a page whose read failed is dropped from the cache after that.
 * Only Read and Seek move the position.
 */
#include "src/system/phys_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "src/system/file_system_core.h"
#include "src/system/page_cache.h"

namespace zrn {

// Advances by the bytes delivered, not by those asked for, so after a short read the position
// stands right behind the last byte copied.
uint32_t PhysFile::Read(void* destination, uint32_t count) {
  const uint32_t read = ReadAt(destination, position_, count);
  position_ += read;
  return read;
}

bool PhysFile::Seek(int64_t offset, int origin) {
  // Computed in 64 bits, so a sum below zero or past 32 bits is refused and the old position
  // stays. A position beyond the file's size is accepted; ReadAt then delivers 0 bytes.
  const int64_t target = origin == 1 ? int64_t{position_} + offset : offset;
  if (target < 0 || target > UINT32_MAX) return false;
  position_ = static_cast<uint32_t>(target);
  return true;
}

uint32_t PhysFile::RequestAhead(PageCache& cache, uint32_t offset, CachePage** ahead) {
  uint32_t count = 0;
  for (uint32_t i = 1; i <= kReadAheadPages; ++i) {
    // In 64 bits so that the sum cannot wrap near the top of the range. With 32 KB pages, a size
    // of 100000 and offset 0, the pages at 32768, 65536 and 98304 are considered, the last with
    // 1696 bytes; 131072 ends the loop.
    const uint64_t next = uint64_t{offset} + uint64_t{i} * kCachePageSize;
    if (next >= size_) break;
    const auto at = static_cast<uint32_t>(next);
    if (cache.IsCached(*this, at)) continue;
    size_t index = 0;
    // Read-ahead never waits for the pool: the reader holds pages of its own.
    CachePage* const page =
        cache.RequestPage(*this, std::min(size_ - at, kCachePageSize), at, index, false);
    if (page == nullptr) break;
    ahead[count++] = page;
  }
  return count;
}

// Call it without the cache lock: it waits for the disk, and takes that lock itself when a page
// has failed.
void PhysFile::FillAhead(CachePage** ahead, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t error = PageCache::WaitForData(*this, *ahead[i]);
    PageCache::Unpin(*ahead[i]);
    if (error != 0) {
      // The reader that asks for the page tries the disk again.
      PageCache& cache = fileSystem_.Pages();
      std::lock_guard<std::mutex> lock(cache.Lock());
      cache.DropFailed(*ahead[i]);
    }
  }
}

uint32_t PhysFile::ReadAt(void* destination, uint32_t offset, uint32_t count) {
  if (offset >= size_) return 0;
  const uint32_t wanted = std::min(count, size_ - offset);
  PageCache& cache = fileSystem_.Pages();
  auto* const bytes = static_cast<unsigned char*>(destination);
  uint32_t copied = 0;
  while (copied < wanted) {
    const uint32_t at = offset + copied;
    // Splits the request at page borders: 30000 bytes from offset 40000 start at 7232 inside the
    // page at 32768 and take 25536 bytes from it, then 4464 from the page at 65536.
    const uint32_t pageOffset = at - at % kCachePageSize;
    const uint32_t inPage = at - pageOffset;
    const uint32_t share = std::min(size_ - pageOffset, kCachePageSize);
    const uint32_t chunk = std::min(share - inPage, wanted - copied);
    CachePage* ahead[kReadAheadPages];
    uint32_t aheadCount = 0;
    CachePage* page = nullptr;
    {
      // Lookup and request share one hold of the lock; otherwise two threads could both miss the
      // page and both request it.
      std::lock_guard<std::mutex> lock(cache.Lock());
      page = cache.PinCached(*this, pageOffset);
      if (page == nullptr) {
        size_t index = 0;
        page = cache.RequestPage(*this, share, pageOffset, index, true);
      }
      // A read that runs to the end of this page will want the next ones.
      if (wanted - copied >= kCachePageSize - inPage)
        aheadCount = RequestAhead(cache, pageOffset, ahead);
    }
    const int32_t error = PageCache::WaitForData(*this, *page);
    const uint32_t valid = error == 0 ? page->validBytes : 0;
    // The page may hold fewer bytes than its share, even fewer than inPage, so the subtraction is
    // made only when valid is the larger.
    const uint32_t usable = valid > inPage ? std::min(chunk, valid - inPage) : 0;
    if (usable != 0) std::memcpy(bytes + copied, page->buffer + inPage, usable);
    PageCache::Unpin(*page);
    if (error != 0) {
      {
        std::lock_guard<std::mutex> lock(cache.Lock());
        cache.DropFailed(*page);
      }
      // Left requested: the next reader of those pages fills them.
      for (uint32_t i = 0; i < aheadCount; ++i) PageCache::Unpin(*ahead[i]);
      fileSystem_.SetLastIOError(error);
      // Bytes copied from earlier pages still count, so a failed read can return more than 0; the
      // recorded error tells it from a short file.
      return copied;
    }
    FillAhead(ahead, aheadCount);
    copied += usable;
    // The file became shorter on disk than when it was opened.
    if (usable < chunk) break;
  }
  return copied;
}

uint32_t PhysFile::ReadPastCache(void* destination, uint32_t offset, uint32_t count) {
  if (offset >= size_) return 0;
  const uint32_t wanted = std::min(count, size_ - offset);
  uint32_t delivered = 0;
  const int32_t error = FillPage(destination, offset, wanted, delivered);
  if (error != 0) fileSystem_.SetLastIOError(error);
  // Unlike ReadAt, an error here discards the partial count.
  return error == 0 ? delivered : 0;
}

void PhysFile::Prefetch(uint32_t offset, uint32_t count) {
  if (offset >= size_) return;
  PageCache& cache = fileSystem_.Pages();
  // The bound is kept inside the file and in 64 bits, so neither the sum nor the page step can
  // wrap. The size is at least 1 here because offset lies below it.
  const uint64_t last = std::min<uint64_t>(uint64_t{offset} + count, size_ - 1);
  for (uint64_t at = offset - offset % kCachePageSize; at <= last; at += kCachePageSize) {
    const auto pageOffset = static_cast<uint32_t>(at);
    CachePage* page = nullptr;
    {
      std::lock_guard<std::mutex> lock(cache.Lock());
      if (cache.IsCached(*this, pageOffset)) continue;
      size_t index = 0;
      page = cache.RequestPage(*this, std::min(size_ - pageOffset, kCachePageSize), pageOffset,
                               index, false);
    }
    // No page to be had without waiting: prefetching is optional, so it gives up quietly.
    if (page == nullptr) return;
    const int32_t error = PageCache::WaitForData(*this, *page);
    PageCache::Unpin(*page);
    if (error != 0) {
      // Not kept: the read that wants the page tries the disk again.
      std::lock_guard<std::mutex> lock(cache.Lock());
      cache.DropFailed(*page);
      return;
    }
  }
}

}  // namespace zrn
