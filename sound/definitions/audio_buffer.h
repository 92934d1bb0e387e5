#pragma once
// A shared block of decoded PCM sound data: the streams decode into it and
// the waves play from it, each holding a reference.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/ref_count.h"

namespace Sound {

class AudioBuffer : public RefCount {
 public:
  // The bytes start uncleared: every writer fills what it hands out.
  explicit AudioBuffer(size_t size)
      : data_(std::make_unique_for_overwrite<uint8_t[]>(size)), size_(size), capacity_(size) {}
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  // Keeps only the first `size` bytes (a read that came back short).
  void Shrink(size_t size) {
    if (size < size_) size_ = size;
  }
  // Holds `size` bytes again (at most its capacity), for a writer that
  // refills a buffer nobody else holds.
  void Refill(size_t size) { size_ = size < capacity_ ? size : capacity_; }
  size_t GetMemoryUsed() const override { return capacity_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_;
  size_t capacity_;
};

}  // namespace Sound
