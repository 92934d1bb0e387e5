#include "objects/collision_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

void CollisionBuffer::Init() {
  FreeOwn();
  data_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void CollisionBuffer::Grow() {
  const int32_t wanted = count_ + std::max(1, capacity_ / 2);
  const bool inScratch = data_ == nullptr || data_ == scratch_.Data();
  if (inScratch && scratch_.Data() != nullptr && wanted <= kScratchRecords) {
    // The records already there (if any) are in the block: it only widens.
    data_ = static_cast<CollisionResult*>(scratch_.Data());
    capacity_ = kScratchRecords;
    return;
  }
  auto* moved = static_cast<CollisionResult*>(::operator new(sizeof(CollisionResult) * static_cast<size_t>(wanted)));
  if (count_ > 0) std::memcpy(static_cast<void*>(moved), data_, sizeof(CollisionResult) * static_cast<size_t>(count_));
  // The scratch block stays taken until the buffer goes: giving it back
  // here would lower the stack's top under blocks taken after it.
  FreeOwn();
  data_ = moved;
  capacity_ = wanted;
}

void CollisionBuffer::FreeOwn() {
  if (data_ != nullptr && data_ != scratch_.Data()) ::operator delete(data_);
}

Vector3 CollisionBuffer::AveragePosition(int32_t first, int32_t end) const {
  Vector3 sum;
  for (int32_t i = first; i < end; ++i) sum += data_[i].position;
  return sum * (1.0f / static_cast<float>(end - first));
}
