/*
 * Keeps count of who holds a memory-store page, with -1 for none: a use is freed by its holder or
 * handed on.
 */
#include "banks/fileserver/mapped_page.h"

#include "core/memory/memory_store.h"

void MappedTargetPages::Reset(MemoryStore& store, size_t count) {
  // Must come first: the pages held belong to the store that store_ still names.
  Clear();
  store_ = &store;
  pages_.assign(count, -1);
}

char* MappedTargetPages::Address(size_t slot) const {
  const int page = pages_[slot];
  return page >= 0 ? static_cast<char*>(store_->Address(page)) : nullptr;
}

void MappedTargetPages::Clear() {
  for (const int page : pages_) {
    if (page >= 0) store_->Free(page);
  }
  pages_.clear();
}

QIStreamBufferMapped::~QIStreamBufferMapped() {
  if (page_ >= 0) store_.Free(page_);
}

void QIStreamBufferMapped::Adopt(int page) {
  if (page < 0) return;
  if (page_ >= 0) {
    store_.Free(page);
    return;
  }
  Borrow(static_cast<char*>(store_.Address(page)), MemoryStore::kPageSize);
  page_ = page;
}
