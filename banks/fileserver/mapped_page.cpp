#include "banks/fileserver/mapped_page.h"

#include "core/memory/memory_store.h"

MappedTargetPage::~MappedTargetPage() {
  if (page_ >= 0) store_.Free(page_);
}

char* MappedTargetPage::Map() {
  if (page_ >= 0) mapped_ = static_cast<char*>(store_.Address(page_));
  return mapped_;
}

QIStreamBufferMapped::QIStreamBufferMapped(MemoryStore& store, int page)
    : QIStreamBuffer(static_cast<char*>(store.Address(page)), MemoryStore::kPageSize),
      store_(store),
      page_(page) {
  store_.AddRef(page_);
}

QIStreamBufferMapped::QIStreamBufferMapped(MemoryStore& store, int page, AdoptUse)
    : QIStreamBuffer(static_cast<char*>(store.Address(page)), MemoryStore::kPageSize),
      store_(store),
      page_(page) {}

QIStreamBufferMapped::~QIStreamBufferMapped() {
  store_.Free(page_);
}
