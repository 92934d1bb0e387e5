#include "landscape/ground_contact.h"

#include <algorithm>
#include <new>

#include "core/containers/auto_array.h"

void GroundContactBuffer::Delete(int32_t index, int32_t count) {
  if (index < 0 || count < 0 || index > count_ || count > count_ - index) {
    auto_array_detail::ReportIndexOutOfRange();
    return;
  }
  std::memmove(static_cast<void*>(data_ + index), data_ + index + count,
               sizeof(GroundContact) * static_cast<size_t>(count_ - index - count));
  count_ -= count;
}

void GroundContactBuffer::Resize(int32_t size) {
  if (size < 0) {
    auto_array_detail::ReportNegativeSize();
    return;
  }
  if (size > capacity_) Grow(size);
  for (int32_t i = count_; i < size; ++i) data_[i] = GroundContact();
  count_ = size;
}

void GroundContactBuffer::Grow(int32_t wanted) {
  // Half the capacity more each time (at least one), and what is wanted.
  const int32_t grown = std::max(wanted, count_ + std::max(1, capacity_ / 2));
  auto* moved = static_cast<GroundContact*>(::operator new(sizeof(GroundContact) * static_cast<size_t>(grown)));
  if (count_ > 0) std::memcpy(static_cast<void*>(moved), data_, sizeof(GroundContact) * static_cast<size_t>(count_));
  // The scratch block stays taken until the list goes: giving it back here
  // would lower the stack's top under blocks taken after it.
  FreeOwn();
  data_ = moved;
  capacity_ = grown;
}

void GroundContactBuffer::FreeOwn() {
  if (data_ != nullptr && data_ != scratch_.Data()) ::operator delete(data_);
}
