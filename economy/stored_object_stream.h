#pragma once
// The stream a category file's object records are read from: the content
// of a checked storage file, addressed by absolute file offsets as the
// records' end offsets are. Reads are bounded: a read past the content's
// end fails and moves nothing. The records are outside input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/math/vector3.h"

class ValuePackWriter;

// An object's stored transform: its position and its three orientation
// vectors (aside, up, direction).
struct EconomyTransform {
  Vector3 position{0.0f, 0.0f, 0.0f};
  std::array<Vector3, 3> orientation{Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                     Vector3(0.0f, 0.0f, 1.0f)};
};

class StoredObjectStream {
 public:
  // content starts at the file offset contentStart.
  StoredObjectStream(std::span<const uint8_t> content, size_t contentStart)
      : content_(content), start_(contentStart) {}

  // The absolute file offset of the next byte.
  size_t Offset() const { return start_ + position_; }
  // The offset just past the content.
  size_t EndOffset() const { return start_ + content_.size(); }
  size_t Remaining() const { return content_.size() - position_; }
  // Moves to an absolute offset inside the content (its end included).
  [[nodiscard]] bool SeekTo(size_t offset);

  [[nodiscard]] bool ReadBytes(size_t n, void* target);
  [[nodiscard]] bool ReadInt32(int32_t& value);
  [[nodiscard]] bool ReadInt64(int64_t& value);
  [[nodiscard]] bool ReadFloat(float& value);
  [[nodiscard]] bool ReadByte(uint8_t& value);
  [[nodiscard]] bool ReadVector(Vector3& value);
  // The position, then the orientation vectors in reverse order.
  [[nodiscard]] bool ReadTransform(EconomyTransform& transform);
  // The bytes from here to the content's end.
  std::span<const uint8_t> Rest() const { return content_.subspan(position_); }

 private:
  std::span<const uint8_t> content_;
  size_t start_;
  size_t position_ = 0;
};

void WriteStoredTransform(ValuePackWriter& out, const EconomyTransform& transform);
void WriteStoredByte(ValuePackWriter& out, uint8_t value);
void WriteStoredInt64(ValuePackWriter& out, int64_t value);
