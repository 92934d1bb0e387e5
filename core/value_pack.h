#pragma once
// The compact encoding in which values travel in messages and persistence
// blocks. Numbers are 32-bit little-endian words; a text is one byte
// 0xA0 + length for up to 31 bytes, or 0xD4, 0xD5 or 0xD6 followed by an 8-,
// 16- or 32-bit length, and then its bytes (no terminator).

#include <cstddef>
#include <cstdint>

#include "core/containers/auto_array.h"

class ValuePackWriter {
 public:
  void WriteInt32(int32_t value);
  // The raw bits of the float.
  void WriteFloat(float value);
  void WriteString(const char* text, size_t length);
  // Overwrites a number written earlier at that byte position.
  void PatchInt32(size_t position, int32_t value);

  size_t Size() const { return static_cast<size_t>(bytes_.Size()); }
  const uint8_t* Data() const { return bytes_.Data(); }

 private:
  void WriteBytes(const void* data, size_t size);

  AutoArray<uint8_t> bytes_;
};

// Reads from a block of bytes it does not own. Every read checks the bytes
// that remain; a failed read returns false and leaves the position where it
// was.
class ValuePackReader {
 public:
  ValuePackReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  [[nodiscard]] bool ReadInt32(int32_t& value);
  [[nodiscard]] bool ReadFloat(float& value);
  // Reads a text into buffer, zero-terminated; fails when the text does not
  // fit in capacity - 1 bytes or its bytes run past the data.
  [[nodiscard]] bool ReadString(char* buffer, size_t capacity);
  [[nodiscard]] bool Skip(size_t n);

  size_t Position() const { return position_; }
  size_t Remaining() const { return size_ - position_; }
  // A reader over the next n bytes, which this reader skips; false when
  // fewer remain.
  [[nodiscard]] bool SubReader(size_t n, ValuePackReader& sub);

 private:
  [[nodiscard]] bool ReadBytes(void* destination, size_t n);

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};
