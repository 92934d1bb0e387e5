#include "core/zrn/input_stream.h"

#include <algorithm>
#include <cstring>

namespace zrn {

void CBufferInputStream::Close() {
  data_ = nullptr;
  position_ = 0;
  size_ = 0;
}

uint32_t CBufferInputStream::Read(void* destination, uint64_t count) {
  // The count delivered is 32-bit, so one read takes at most 4 GiB - 1.
  const uint64_t n = std::min<uint64_t>({count, Remaining(), UINT32_MAX});
  if (n > 0) std::memcpy(destination, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<uint32_t>(n);
}

uint64_t CBufferInputStream::Skip(uint64_t count) {
  const uint64_t n = std::min(count, Remaining());
  position_ += n;
  return n;
}

}  // namespace zrn
