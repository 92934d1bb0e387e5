/*
 * Allocates, resizes and frees the memory behind stream buffers, with owned_ telling its own
 * blocks from borrowed ones.
 */
#include "banks/streams/stream_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/memory/global_allocator.h"

QIStreamBuffer::QIStreamBuffer(uint64_t size) : size_(size) {
  if (size > 0) data_ = static_cast<char*>(MemAlloc(static_cast<size_t>(size)));
}

QIStreamBuffer::~QIStreamBuffer() {
  if (owned_) MemFree(data_);
}

void QIStreamBuffer::Resize(uint64_t newSize, uint64_t keep) {
  if (newSize == size_) return;
  char* const block =
      newSize > 0 ? static_cast<char*>(MemAlloc(static_cast<size_t>(newSize))) : nullptr;
  keep = std::min({keep, newSize, size_});
  if (keep > 0) std::memcpy(block, data_, static_cast<size_t>(keep));
  // Borrowed memory is left to its owner; the new block belongs to this buffer, and the destructor
  // frees it.
  if (owned_) MemFree(data_);
  data_ = block;
  size_ = newSize;
  owned_ = true;
}
