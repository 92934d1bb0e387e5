#pragma once
// The little-endian byte streams of an agent's saved state. The writer
// gathers up to 256 bytes before handing them to the output stream; the
// reader refuses any read past what the input holds and stays failed
// afterwards, since the state comes from peers and saves.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zrn {
class COutputStream;
class CInputStream;
}  // namespace zrn

namespace gamelib {

class AnimPhysStateWriter {
 public:
  explicit AnimPhysStateWriter(zrn::COutputStream& stream) : stream_(&stream) {}
  AnimPhysStateWriter(const AnimPhysStateWriter&) = delete;
  AnimPhysStateWriter& operator=(const AnimPhysStateWriter&) = delete;
  // Flushes what is left; a failure there shows only through Flush.
  ~AnimPhysStateWriter() { Flush(); }

  bool Write(const void* bytes, size_t count) {
    // Most writes are a few bytes that fit what is gathered.
    if (failed_ || count > buffer_.size() - used_) return WriteThrough(bytes, count);
    std::memcpy(buffer_.data() + used_, bytes, count);
    used_ += count;
    return true;
  }
  bool WriteU8(uint8_t value) { return Write(&value, 1); }
  bool WriteU32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Write(bytes, sizeof bytes);
  }
  bool WriteFloat(float value) { return WriteU32(std::bit_cast<uint32_t>(value)); }
  // False once any bytes could not be handed on.
  bool Flush();
  bool Failed() const { return failed_; }

 private:
  bool WriteThrough(const void* bytes, size_t count);

  zrn::COutputStream* stream_;
  std::array<uint8_t, 256> buffer_{};
  size_t used_ = 0;
  bool failed_ = false;
};

class AnimPhysStateReader {
 public:
  explicit AnimPhysStateReader(zrn::CInputStream& stream) : stream_(&stream) {}

  // False, with nothing consumed that a caller may trust, when fewer than
  // count bytes are left.
  bool Read(void* destination, size_t count);
  bool ReadU8(uint8_t& value) { return Read(&value, 1); }
  bool ReadU32(uint32_t& value);
  // Also false for a value that is not finite.
  bool ReadFiniteFloat(float& value);
  // Up to 16 of them in one read; false when any is missing or not finite.
  bool ReadFiniteFloats(float* values, size_t count);
  uint64_t Remaining() const;
  bool Failed() const { return failed_; }

 private:
  zrn::CInputStream* stream_;
  bool failed_ = false;
};

}  // namespace gamelib
