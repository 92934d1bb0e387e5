#pragma once
// The newer engine's input stream, as far as the older layers read it: a
// position that reads advance, and the bytes left after it. Reads never fail;
// they deliver fewer bytes at the end of the data.

#include <cstdint>

namespace zrn {

class CInputStream {
 public:
  CInputStream() = default;
  virtual ~CInputStream() = default;
  CInputStream(const CInputStream&) = delete;
  CInputStream& operator=(const CInputStream&) = delete;

  // Copies up to count bytes from the position, advances it, and returns the
  // number copied.
  virtual uint32_t Read(void* destination, uint64_t count) = 0;
  virtual uint64_t Remaining() const = 0;
};

// A stream over memory that stays its owner's.
class CBufferInputStream : public CInputStream {
 public:
  CBufferInputStream(const void* data, uint64_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  uint32_t Read(void* destination, uint64_t count) override;
  uint64_t Remaining() const override { return size_ - position_; }
  uint64_t Position() const { return position_; }

 private:
  const unsigned char* data_;
  uint64_t size_;
  uint64_t position_ = 0;
};

}  // namespace zrn
