#pragma once
// The little-endian byte streams of an agent's saved state. The writer
// gathers up to 256 bytes before handing them to the output stream; the
// reader refuses any read past what the input holds and stays failed
// afterwards, since the state comes from peers and saves.

#include <array>
#include <cstddef>
#include <cstdint>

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

  bool Write(const void* bytes, size_t count);
  bool WriteU8(uint8_t value) { return Write(&value, 1); }
  bool WriteU32(uint32_t value);
  bool WriteFloat(float value);
  // False once any bytes could not be handed on.
  bool Flush();
  bool Failed() const { return failed_; }

 private:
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
  uint64_t Remaining() const;
  bool Failed() const { return failed_; }

 private:
  zrn::CInputStream* stream_;
  bool failed_ = false;
};

}  // namespace gamelib
