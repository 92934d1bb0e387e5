#pragma once
// The decoder's bounds-checked cursor. Every read checks that the bytes it
// needs are inside the buffer and returns false otherwise; a failed read
// leaves the position where it was. A method the type does not accept is
// reported ("Unsupported compression method %d") and fails.
//
// A reader either reads bytes it does not own or keeps its own copy.

#include <cstdint>
#include <memory>

#include "network/formats/network_data_type.h"
#include "network/formats/network_value_types.h"

class NetworkMessageReader {
 public:
  // Reads the caller's bytes, which must outlive the reader.
  NetworkMessageReader(const uint8_t* data, int size);
  // Reads its own copy of the bytes.
  static NetworkMessageReader CopyOf(const uint8_t* data, int size);

  NetworkMessageReader(NetworkMessageReader&&) noexcept = default;
  NetworkMessageReader& operator=(NetworkMessageReader&&) noexcept = default;
  NetworkMessageReader(const NetworkMessageReader&) = delete;
  NetworkMessageReader& operator=(const NetworkMessageReader&) = delete;

  const uint8_t* Data() const { return data_; }
  int Size() const { return size_; }
  int Position() const { return position_; }
  int Remaining() const { return size_ - position_; }
  // Whether a read failed for want of bytes: the data ends inside a value.
  bool RanOut() const { return ranOut_; }
  // The next n bytes, advancing past them; null when fewer remain.
  const uint8_t* Skip(int n);

  // Unsigned variable-length integers. A group after the last one the type
  // can hold (a 5th byte, or 10th for 64 bits, with bit 7 set) fails.
  bool ReadVarint(uint32_t& value) {
    // Inline while five bytes are left, so no group needs its own bounds check.
    if (size_ - position_ >= 5) {
      const uint8_t* const p = data_ + position_;
      uint32_t result = p[0];
      int length = 1;
      if (result >= 0x80) {
        result = (result & 0x7F) | static_cast<uint32_t>(p[1]) << 7;
        length = 2;
        if (p[1] >= 0x80) {
          result = (result & 0x3FFF) | static_cast<uint32_t>(p[2]) << 14;
          length = 3;
          if (p[2] >= 0x80) {
            result = (result & 0x1FFFFF) | static_cast<uint32_t>(p[3]) << 21;
            length = 4;
            if (p[3] >= 0x80) {
              // Bits of the 5th group beyond 32 fall off; bit 7 set there fails.
              if (p[4] >= 0x80) return false;
              result = (result & 0xFFFFFFF) | static_cast<uint32_t>(p[4]) << 28;
              length = 5;
            }
          }
        }
      }
      value = result;
      position_ += length;
      return true;
    }
    return ReadVarintNearEnd(value);
  }
  bool ReadVarint64(uint64_t& value);
  // A varuint taken as the signed 32-bit pattern (array counts).
  bool ReadVarUInt(int32_t& value);

  bool ReadInt(int32_t& value, NetworkCompression method);
  bool ReadInt64(int64_t& value, NetworkCompression method);
  bool ReadByte(uint8_t& value, NetworkCompression method);
  // A byte above 1 sets true, reports "Received %d, expected bool" and fails.
  bool ReadBool(bool& value, NetworkCompression method);
  bool ReadTime(int32_t& value, NetworkCompression method);
  bool ReadFloat(float& value, NetworkCompression method);
  bool ReadVector(Vector3& value, NetworkCompression method);
  bool ReadMatrix(Matrix3& value, NetworkCompression method);
  bool ReadQuaternion(Quaternion& value, NetworkCompression method);
  bool ReadRawMatrix(Matrix3& value, NetworkCompression method);
  bool ReadBlock16(NetworkBlock16& value, NetworkCompression method);
  bool ReadRef(NetworkRef& value, NetworkCompression method);
  bool ReadString(RString& value, NetworkCompression method);
  bool ReadStringB(InternedString& value, NetworkCompression method);
  bool ReadString(NetworkVariableName& value, NetworkCompression method);
  // NUL-terminated text.
  bool ReadText(RString& value);
  bool ReadTextB(InternedString& value);
  bool ReadLocalizedString(NetworkLocalizedString& value, NetworkCompression method);

 private:
  NetworkMessageReader() = default;
  bool ReadVarintNearEnd(uint32_t& value);
  bool Fits(int n) const {
    if (n >= 0 && n <= size_ - position_) return true;
    if (n > size_ - position_) ranOut_ = true;
    return false;
  }
  uint64_t TakeLittleEndian(int bytes);
  // The text of a string item: its table entry or the text that follows.
  // Returns the table name (when from a table) or the text's extent.
  bool ReadStringParts(NetworkCompression method, const InternedString*& tableName,
                       const char*& text, int& length);

  std::unique_ptr<uint8_t[]> own_;
  const uint8_t* data_ = nullptr;
  int size_ = 0;
  int32_t position_ = 0;
  // A read wanted bytes past the end.
  mutable bool ranOut_ = false;
};
