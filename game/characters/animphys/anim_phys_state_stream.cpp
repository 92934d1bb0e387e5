#include "game/characters/animphys/anim_phys_state_stream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "src/system/streams.h"

namespace gamelib {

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

bool AnimPhysStateReader::Read(void* destination, size_t count) {
  if (failed_ || stream_->Remaining() < count) {
    failed_ = true;
    return false;
  }
  if (stream_->Read(destination, count) != count) {
    failed_ = true;
    return false;
  }
  return true;
}

bool AnimPhysStateReader::ReadU32(uint32_t& value) {
  uint8_t bytes[4];
  if (!Read(bytes, sizeof bytes)) return false;
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

bool AnimPhysStateReader::ReadFiniteFloat(float& value) {
  uint32_t bits = 0;
  if (!ReadU32(bits)) return false;
  const float read = std::bit_cast<float>(bits);
  if (!std::isfinite(read)) {
    failed_ = true;
    return false;
  }
  value = read;
  return true;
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

uint64_t AnimPhysStateReader::Remaining() const { return failed_ ? 0 : stream_->Remaining(); }

}  // namespace gamelib
