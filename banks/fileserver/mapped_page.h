#pragma once
// Memory-store pages seen from the file server: the page a request reads
// into, and the stream buffer handed out for a cached piece. Each holds one
// use of its store page, so evicting a piece never invalidates data a
// stream still reads.

#include <cstdint>

#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"

class MemoryStore;

class MappedTargetPage : public RefCount {
 public:
  // page is a fresh store page with one use, or -1 when none could be had.
  MappedTargetPage(MemoryStore& store, int page) : store_(store), page_(page) {}
  ~MappedTargetPage() override;
  MappedTargetPage(const MappedTargetPage&) = delete;
  MappedTargetPage& operator=(const MappedTargetPage&) = delete;

  int Page() const { return page_; }
  // Hands the page's use over to the caller; the target holds none after.
  int TakePage() {
    const int page = page_;
    page_ = -1;
    return page;
  }
  // The page's address while a read operation targets it.
  char* Mapped() const { return mapped_; }
  char* Map();
  void Unmap() { mapped_ = nullptr; }

 private:
  MemoryStore& store_;
  int page_;
  char* mapped_ = nullptr;
};

class QIStreamBufferMapped : public QIStreamBuffer {
 public:
  // Takes a use of the page; the buffer's size is the store's page size.
  QIStreamBufferMapped(MemoryStore& store, int page);
  struct AdoptUse {};
  // Takes over a use the caller holds.
  QIStreamBufferMapped(MemoryStore& store, int page, AdoptUse);
  ~QIStreamBufferMapped() override;

 private:
  MemoryStore& store_;
  const int page_;
};
