#pragma once
// A growing block of bytes with a write position and the highest position
// ever written. The capacity is a 64-bit field grown in 32-bit steps: growth
// past 4 GiB fails and leaves the buffer as it was.

#include <cstdint>

namespace zrn {

class ByteBuffer {
 public:
  static constexpr uint64_t kMaxCapacity = UINT32_MAX;

  ByteBuffer() = default;
  ~ByteBuffer() { Free(); }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  bool Init(uint64_t capacity);
  void Free();
  // Room for n bytes: the larger of n and twice the old capacity.
  bool Reserve(uint64_t n);
  // Exactly capacity bytes; position and length 0.
  bool Reset(uint64_t capacity);
  void Clear() { position_ = length_ = 0; }
  void SetPosition(uint64_t position) { position_ = position < length_ ? position : length_; }
  bool Append(const void* data, uint64_t n);

  const unsigned char* Data() const { return data_; }
  uint64_t Capacity() const { return capacity_; }
  uint64_t Position() const { return position_; }
  uint64_t Length() const { return length_; }

 private:
  bool Reallocate(uint64_t capacity);

  unsigned char* data_ = nullptr;
  uint64_t capacity_ = 0;
  uint64_t position_ = 0;
  uint64_t length_ = 0;
};

}  // namespace zrn
