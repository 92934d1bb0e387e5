#pragma once
// A block of a chosen alignment, or a view of somebody else's memory (an
// external buffer is never freed or replaced by an allocation).

#include <cstdint>

namespace zrn {

class AlignedBuffer {
 public:
  AlignedBuffer() = default;
  // An external buffer over the caller's memory.
  AlignedBuffer(void* data, uint32_t size) : data_(data), size_(size), external_(true) {}
  ~AlignedBuffer();
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;

  // Frees the old block and, for a non-zero size, allocates a new one; an
  // external buffer is returned unchanged.
  void* Resize(uint32_t size, uint32_t alignment);
  // An external buffer points at data; otherwise a new block is made and the
  // bytes are copied when data is given.
  void* Assign(void* data, uint32_t size, uint32_t alignment);

  void* Data() const { return data_; }
  uint32_t Size() const { return size_; }
  bool IsExternal() const { return external_; }

 private:
  void* data_ = nullptr;
  uint32_t size_ = 0;
  bool external_ = false;
};

}  // namespace zrn
