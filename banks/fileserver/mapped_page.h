#pragma once
// Memory-store pages seen from the file server: the pages a request reads
// into, and the stream buffer handed out for a cached piece. Each page is
// held by one use of the store, so evicting a piece never invalidates data a
// stream still reads.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"

class MemoryStore;

// The pages one request reads into, one slot per page of its read range;
// a slot is -1 when no page could be had or once the page has been handed
// on. The pages still held go back to the store with the object.
class MappedTargetPages {
 public:
  MappedTargetPages() = default;
  ~MappedTargetPages() { Clear(); }
  MappedTargetPages(const MappedTargetPages&) = delete;
  MappedTargetPages& operator=(const MappedTargetPages&) = delete;

  // Frees the pages held and makes count empty slots in the store.
  void Reset(MemoryStore& store, size_t count);
  size_t Count() const { return pages_.size(); }
  int Page(size_t slot) const { return pages_[slot]; }
  // The slot takes over a fresh page's use.
  void Set(size_t slot, int page) { pages_[slot] = page; }
  // Hands the slot's page use over to the caller; -1 when it holds none.
  int Take(size_t slot) {
    const int page = pages_[slot];
    pages_[slot] = -1;
    return page;
  }
  // The slot's page address, or null.
  char* Address(size_t slot) const;
  // Frees the pages still held and drops the slots.
  void Clear();

 private:
  MemoryStore* store_ = nullptr;
  std::vector<int> pages_;
};

// The buffer of one store page. Made without a page, it is empty until
// Adopt gives it one; it holds that page's use for its own lifetime.
class QIStreamBufferMapped : public QIStreamBuffer {
 public:
  explicit QIStreamBufferMapped(MemoryStore& store) : QIStreamBuffer(nullptr, 0), store_(store) {}
  ~QIStreamBufferMapped() override;

  // Takes over a use of the page the caller holds; once, while empty (a
  // second page is given back at once).
  void Adopt(int page);
  bool HasPage() const { return page_ >= 0; }
  int Page() const { return page_; }
  MemoryStore& Store() const { return store_; }
  // For the last holder, about to let go of the buffer: hands the page's
  // use over to the caller, who gives many such pages back together
  // (MemoryStore::FreeMany). The buffer's bytes are not read again.
  int TakePageOfLast() { return std::exchange(page_, -1); }

 private:
  MemoryStore& store_;
  int page_ = -1;
};
