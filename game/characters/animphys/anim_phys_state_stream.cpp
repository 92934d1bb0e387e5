/*
 * Buffers state bytes on their way to a stream and reads them back, either straight from the
 * stream's memory or through its read calls. Failure is sticky on both sides: after a short write
 * or a rejected read, later calls fail too. An in-place reader moves only its own cursor, and the
 * stream catches up when the reader is destroyed.
 */
#include "game/characters/animphys/anim_phys_state_stream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "src/system/streams.h"

namespace gamelib {

// Copies in pieces, flushing only when more bytes arrive at a full buffer: with 10 bytes free, a
// write of 25 copies 10, flushes, then continues at the start.
bool AnimPhysStateWriter::WriteThrough(const void* bytes, size_t count) {
  if (failed_) return false;
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    if (used_ == buffer_.size() && !Flush()) return false;
    const size_t taken = std::min(count, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, from, taken);
    used_ += taken;
    from += taken;
    count -= taken;
  }
  return true;
}

bool AnimPhysStateWriter::Flush() {
  if (failed_) return false;
  if (used_ == 0) return true;
  const uint32_t written = stream_->Write(buffer_.data(), used_);
  if (written != used_) failed_ = true;
  used_ = 0;
  return !failed_;
}

// Returns room for count contiguous bytes and counts them as used at once, so the caller must fill
// them before the next flush.
uint8_t* AnimPhysStateWriter::Reserve(size_t count) {
  if (failed_ || count > buffer_.size()) return nullptr;
  if (count > buffer_.size() - used_ && !Flush()) return nullptr;
  uint8_t* const at = buffer_.data() + used_;
  used_ += count;
  return at;
}

AnimPhysStateReader::AnimPhysStateReader(zrn::CInputStream& stream) : stream_(&stream) {
  if (const unsigned char* const bytes = stream.InPlace()) {
    start_ = here_ = bytes;
    end_ = bytes + stream.Remaining();
  }
}

AnimPhysStateReader::~AnimPhysStateReader() {
  // Until this runs, the stream's own position does not include the bytes taken in place.
  if (here_ != start_) stream_->Skip(static_cast<uint64_t>(here_ - start_));
}

bool AnimPhysStateReader::ReadThrough(void* destination, size_t count) {
  if (failed_ || stream_->Remaining() < count) return Fail();
  if (stream_->Read(destination, count) != count) return Fail();
  return true;
}

const uint8_t* AnimPhysStateReader::Take(size_t count, std::vector<uint8_t>& spill) {
  if (failed_ || count > Remaining()) {
    Fail();
    return nullptr;
  }
  // Without in-place memory the bytes are copied into spill, so the returned pointer lasts only
  // while spill is left unchanged.
  if (here_ == nullptr) {
    spill.resize(count);
    return Read(spill.data(), count) ? spill.data() : nullptr;
  }
  const uint8_t* const at = here_;
  here_ += count;
  return at;
}

bool AnimPhysStateReader::ReadFiniteFloats(float* values, size_t count) {
  uint8_t bytes[16 * 4];
  if (count > 16) {
    failed_ = true;
    return false;
  }
  if (!Read(bytes, count * 4)) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* const at = bytes + i * 4;
    // Assembles the value from little-endian bytes, so the result does not depend on the host's
    // byte order: 00 00 80 3F gives 1.0.
    const uint32_t bits = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                          static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    const float read = std::bit_cast<float>(bits);
    if (!std::isfinite(read)) {
      failed_ = true;
      return false;
    }
    values[i] = read;
  }
  return true;
}

uint64_t AnimPhysStateReader::Remaining() const {
  if (failed_) return 0;
  return here_ != nullptr ? static_cast<uint64_t>(end_ - here_) : stream_->Remaining();
}

}  // namespace gamelib
