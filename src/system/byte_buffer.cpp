/*
 * Writes bytes at a movable position in one reallocated block, keeping position_ <= length_ <=
 * capacity_. Reallocate updates the fields only after the allocation succeeds.
 */
#include "src/system/byte_buffer.h"

#include <cstring>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"

namespace zrn {

bool ByteBuffer::Init(uint64_t capacity) {
  position_ = length_ = 0;
  return Reallocate(capacity);
}

void ByteBuffer::Free() {
  MemFree(data_);
  data_ = nullptr;
  capacity_ = position_ = length_ = 0;
}

bool ByteBuffer::Reserve(uint64_t n) {
  if (capacity_ >= n) return true;
  if (n > kMaxCapacity) {
    ErrF("Byte buffer of %llu bytes refused: the limit is %llu", static_cast<unsigned long long>(n),
         static_cast<unsigned long long>(kMaxCapacity));
    return false;
  }
  const uint64_t doubled = capacity_ * 2;
  // From capacity 100, a need of 150 gives 200 and a need of 500 gives 500.
  uint64_t capacity = doubled > n ? doubled : n;
  if (capacity > kMaxCapacity) capacity = kMaxCapacity;
  return Reallocate(capacity);
}

bool ByteBuffer::Reset(uint64_t capacity) {
  if (capacity > kMaxCapacity || !Reallocate(capacity)) return false;
  position_ = length_ = 0;
  return true;
}

bool ByteBuffer::Append(const void* data, uint64_t n) {
  if (n == 0) return true;
  // Checking the remaining room first keeps position_ + n within the limit and from wrapping.
  if (n > kMaxCapacity - position_ || !Reserve(position_ + n)) return false;
  std::memcpy(data_ + position_, data, static_cast<size_t>(n));
  position_ += n;
  // Overwriting earlier bytes keeps the length: with length 10, writing 3 bytes at position 4 ends
  // at position 7, length still 10.
  if (length_ < position_) length_ = position_;
  return true;
}

bool ByteBuffer::Reallocate(uint64_t capacity) {
  if (capacity == 0) {
    Free();
    return true;
  }
  void* const block = MemRealloc(data_, static_cast<size_t>(capacity));
  if (block == nullptr) return false;
  data_ = static_cast<unsigned char*>(block);
  capacity_ = capacity;
  if (length_ > capacity_) length_ = capacity_;
  if (position_ > capacity_) position_ = capacity_;
  return true;
}

}  // namespace zrn
