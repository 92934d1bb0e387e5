#pragma once
// The little-endian byte streams of an agent's saved state. The writer
// gathers up to 256 bytes before handing them to the output stream; the
// reader refuses any read past what the input holds and stays failed
// afterwards, since the state comes from peers and saves. Over an input in
// memory the reader takes the bytes where they lie and moves the stream
// past what it took when it goes.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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
  // count bytes in the gathered run for the caller to fill at once, handed
  // on with the rest; null when the writer failed or count is over 256.
  uint8_t* Reserve(size_t count);
  // False once any bytes could not be handed on.
  bool Flush();
  bool Failed() const { return failed_; }

 private:
  bool WriteThrough(const void* bytes, size_t count);

  zrn::COutputStream* stream_;
  // Only the used_ bytes are ever read, so it starts unfilled.
  std::array<uint8_t, 256> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
};

class AnimPhysStateReader {
 public:
  explicit AnimPhysStateReader(zrn::CInputStream& stream);
  AnimPhysStateReader(const AnimPhysStateReader&) = delete;
  AnimPhysStateReader& operator=(const AnimPhysStateReader&) = delete;
  ~AnimPhysStateReader();

  // False, with nothing consumed that a caller may trust, when fewer than
  // count bytes are left.
  bool Read(void* destination, size_t count) {
    if (here_ == nullptr) return ReadThrough(destination, count);
    if (failed_ || count > static_cast<size_t>(end_ - here_)) return Fail();
    std::memcpy(destination, here_, count);
    here_ += count;
    return true;
  }
  // The next count bytes: where they lie over an input in memory (valid
  // while that memory is), else read into spill. Null when fewer are left.
  const uint8_t* Take(size_t count, std::vector<uint8_t>& spill);
  bool ReadU8(uint8_t& value) { return Read(&value, 1); }
  bool ReadU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!Read(bytes, sizeof bytes)) return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
  }
  // Also false for a value that is not finite.
  bool ReadFiniteFloat(float& value) {
    uint32_t bits = 0;
    if (!ReadU32(bits)) return false;
    const float read = std::bit_cast<float>(bits);
    if (!std::isfinite(read)) return Fail();
    value = read;
    return true;
  }
  // Up to 16 of them in one read; false when any is missing or not finite.
  bool ReadFiniteFloats(float* values, size_t count);
  uint64_t Remaining() const;
  bool Failed() const { return failed_; }

 private:
  bool ReadThrough(void* destination, size_t count);
  bool Fail() {
    failed_ = true;
    return false;
  }

  zrn::CInputStream* stream_;
  // The input's bytes in memory, or null when it is read through.
  const uint8_t* start_ = nullptr;
  const uint8_t* here_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool failed_ = false;
};

}  // namespace gamelib
