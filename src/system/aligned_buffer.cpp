/*
 * Manages one aligned block that is either owned or viewed; external_ decides whether it is freed
 * here.
 */
#include "src/system/aligned_buffer.h"

#include <cstring>

#include "core/memory/global_allocator.h"

namespace zrn {

AlignedBuffer::~AlignedBuffer() {
  if (!external_) MemFreeAligned(data_);
}

void* AlignedBuffer::Resize(uint32_t size, uint32_t alignment) {
  if (external_) return data_;
  MemFreeAligned(data_);
  // Cleared before allocating, so a zero size or a failed allocation leaves an empty buffer. Old
  // contents are not carried over.
  data_ = nullptr;
  size_ = 0;
  if (size == 0) return nullptr;
  data_ = MemAllocAligned(size, alignment);
  if (data_ != nullptr) size_ = size;
  return data_;
}

void* AlignedBuffer::Assign(void* data, uint32_t size, uint32_t alignment) {
  if (external_) {
    data_ = data;
    size_ = size;
    return data_;
  }
  // The new block is filled before the old one goes: data may lie inside it.
  void* const block = size != 0 ? MemAllocAligned(size, alignment) : nullptr;
  // On failure the old block and size stay in use.
  if (size != 0 && block == nullptr) return nullptr;
  if (block != nullptr && data != nullptr) std::memcpy(block, data, size);
  MemFreeAligned(data_);
  data_ = block;
  size_ = size;
  return data_;
}

}  // namespace zrn
