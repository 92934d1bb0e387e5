#pragma once
// The compact tagged encoding in which values travel in messages and are kept
// by the storage back end. A stream mixes tagged values (one code byte, then
// the fields the code names, all little-endian) with raw fixed-width fields;
// the order of the calls of writer and reader alone defines a record.
//
// Codes: 0x00-0x7F and 0xE0-0xFF are the integers 0..127 and -32..-1
// themselves; 0x80-0x9F a container header of 0..31 elements; 0xA0-0xBF a
// string of 0..31 bytes; 0xC0 nil; 0xC2/0xC3 false/true; 0xC7 the float 0;
// 0xC8 a float in [-1, 1] and 0xC9 one in [0, 1] as 16-bit fractions; 0xCA a
// raw float; 0xCB a double; 0xCC-0xCF unsigned integers of 1, 2, 4, 8 bytes;
// 0xD0-0xD3 signed ones; 0xD4-0xD6 a string with a 1-, 2- or 4-byte length;
// 0xD7-0xD9 a container header with a 1-, 2- or 4-byte count. The writers
// always choose the shortest code; nil, unsigned, 64-bit and double codes are
// only read.
//
// Every stream is outside input: a read never goes past the data. A read that
// would sets the reader's failed state and answers the neutral value (0,
// false, an empty string).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/math/vector3.h"

// How a buffer answers a write past its capacity.
enum class ValuePackGrowth {
  kDoubling,  // it reallocates to twice its capacity (or more) and goes on
  kFixed,     // the write fails: the caller sized the buffer on purpose
};

// The bytes a writer fills or a reader walks: data, capacity, the size
// (highest end written, or the length of the data read) and a position.
class ValuePackBuffer {
 public:
  ValuePackBuffer() = default;
  ValuePackBuffer(const ValuePackBuffer&) = delete;
  ValuePackBuffer& operator=(const ValuePackBuffer&) = delete;
  ValuePackBuffer(ValuePackBuffer&& other) noexcept;
  ValuePackBuffer& operator=(ValuePackBuffer&& other) noexcept;
  ~ValuePackBuffer() = default;

  // Allocates capacity bytes and empties the buffer.
  void Init(int32_t capacity, ValuePackGrowth growth = ValuePackGrowth::kDoubling);
  // No data at all; the first write allocates.
  void InitEmpty();
  // Takes bytes the buffer owns from now on (capacity = size, position 0).
  void Attach(std::unique_ptr<uint8_t[]> data, int32_t size);
  // Walks bytes owned elsewhere, which must outlive the buffer's use; a write
  // past their end fails instead of reallocating someone else's memory.
  void AttachUnowned(uint8_t* data, int32_t size);
  // Frees and allocates anew; the old bytes are gone.
  void Reset(int32_t capacity) { Init(capacity, growth_); }
  // Reallocates to size when capacity differs (owned bytes only).
  void ShrinkToFit();
  // Copies other's bytes from offset from to its size at the position;
  // false when from is outside other or the bytes do not fit.
  [[nodiscard]] bool AppendFrom(const ValuePackBuffer& other, int32_t from);
  // origin 0: from the start, 1: from the position, 2: from the size; any
  // other origin leaves the position. The position is kept within [0, size].
  void Seek(int32_t offset, int origin);
  // Takes bytes stored straight into Data() as written: size becomes
  // min(size, capacity); the position stays within it.
  void SetSize(int32_t size);
  // Makes room for n bytes at the position; false when the buffer may not
  // grow or the result would pass the 32-bit size.
  [[nodiscard]] bool Reserve(size_t n);
  // Stores n bytes at the position and advances it (size follows). Inline:
  // every value written goes through it.
  [[nodiscard]] bool Put(const void* bytes, size_t n) {
    if (n > static_cast<size_t>(capacity_ - position_)) return PutGrowing(bytes, n);
    if (n != 0) std::memcpy(data_ + position_, bytes, n);
    position_ += static_cast<int32_t>(n);
    if (size_ < position_) size_ = position_;
    return true;
  }

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  int32_t Capacity() const { return capacity_; }
  int32_t Size() const { return size_; }
  int32_t Position() const { return position_; }
  bool Owns() const { return owned_ != nullptr; }

 private:
  [[nodiscard]] bool PutGrowing(const void* bytes, size_t n);

  std::unique_ptr<uint8_t[]> owned_;
  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t size_ = 0;
  int32_t position_ = 0;
  ValuePackGrowth growth_ = ValuePackGrowth::kDoubling;
};

// What the general reader found: the kind and one value slot (the length of
// a string header, the element count of a container header).
struct ValuePackValue {
  enum Kind : uint32_t {
    kNone = 0,  // an unassigned code, or nothing left to read
    kBool = 1,
    kInt = 2,
    kUnsigned = 4,
    kInt64 = 8,
    kUnsigned64 = 16,
    kFloat = 32,
    kDouble = 64,
    kStringHeader = 128,
    kContainerHeader = 256,
    kNil = 4096,
  };
  Kind kind = kNone;
  union {
    bool boolean;
    int64_t signedValue;
    uint64_t unsignedValue;
    float floatValue;
    double doubleValue;
  };
  ValuePackValue() : unsignedValue(0) {}
};

class ValuePackWriter {
 public:
  // Writes into a growing buffer of its own.
  ValuePackWriter();
  // Writes into buffer at its position; the buffer must outlive the writer.
  explicit ValuePackWriter(ValuePackBuffer& buffer) : buffer_(&buffer) {}
  ValuePackWriter(const ValuePackWriter&) = delete;
  ValuePackWriter& operator=(const ValuePackWriter&) = delete;

  // Tagged values in their shortest form.
  void WriteInt(int32_t value);
  void WriteBool(bool value);
  // 0 exactly as one byte, (0, 1] and [-1, 0) as 16-bit fractions, anything
  // else (NaN included) as the raw float.
  void WriteFloat(float value);
  void WriteContainerHeader(uint32_t count);
  void WriteString(const char* text, size_t length);
  void WriteString(std::string_view text) { WriteString(text.data(), text.size()); }

  // Raw forms: no code byte.
  void WriteRawInt32(int32_t value);
  void WriteRawFloat(float value);
  // int32 length, then the bytes.
  void WriteRawString(std::string_view text);
  // A 16-bit fraction of [lo, hi].
  void WriteQuantized16(float value, float lo, float hi);
  // One header byte, then what the vector's kind needs: 1 to 5 bytes for a
  // unit vector, up to 12 for any other.
  void WritePackedVector(const Vector3& vector);
  // Overwrites a raw number written earlier at that byte position.
  void PatchInt32(size_t position, int32_t value);
  // Bytes copied as they are, such as a stored block written back unread.
  void WriteRawBytes(const void* bytes, size_t n) { Put(bytes, n); }

  // A write that did not fit a buffer of fixed capacity (or passed the 32-bit
  // size) fails, and every write after it too.
  bool Failed() const { return failed_; }
  size_t Size() const { return static_cast<size_t>(buffer_->Size()); }
  const uint8_t* Data() const { return buffer_->Data(); }
  ValuePackBuffer& Buffer() { return *buffer_; }

 private:
  void Put(const void* bytes, size_t n) {
    if (!failed_ && !buffer_->Put(bytes, n)) failed_ = true;
  }
  void PutCode(uint8_t code) { Put(&code, 1); }
  void PutCodeAndField(uint8_t code, uint32_t field, int fieldBytes);

  ValuePackBuffer own_;
  ValuePackBuffer* buffer_;
  bool failed_ = false;
};

// Reads from a block of bytes it does not own, with a position of its own.
class ValuePackReader {
 public:
  ValuePackReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Reads buffer's bytes from its position to its size.
  explicit ValuePackReader(const ValuePackBuffer& buffer);

  // One code and its fixed fields. For strings and containers only the
  // header is consumed: the caller reads the bytes or the elements next. A
  // string length or container count larger than the bytes left fails here.
  ValuePackValue ReadValue();
  // True only for 0xC3; any code is consumed as one byte.
  bool ReadBool();
  // The integer codes up to 32 bits; any other code answers 0 and is
  // consumed alone.
  int32_t ReadInt();
  // 0xC8, 0xC9 and 0xCA; any other code (0xC7 included) answers 0.
  float ReadFloat();
  // A tagged string; any other code answers an empty string, consumed alone.
  std::string ReadString();
  // A tagged string as a new terminated array; null for another code.
  std::unique_ptr<char[]> ReadStringPtr();
  // int32 length, then the bytes.
  std::string ReadRawString();
  std::string ReadBytesAsString(size_t n);
  [[nodiscard]] bool ReadBytesTo(size_t n, void* target);
  float ReadQuantized16(float lo, float hi);
  Vector3 ReadPackedVector();

  // Bounded reads: false when the data ends first, the position is kept.
  [[nodiscard]] bool ReadRawInt32(int32_t& value);
  [[nodiscard]] bool ReadRawFloat(float& value);
  // Reads a tagged string into buffer, zero-terminated; fails (position
  // kept) when the code is not a string's, the text does not fit in
  // capacity - 1 bytes or its bytes run past the data.
  [[nodiscard]] bool ReadString(char* buffer, size_t capacity);
  [[nodiscard]] bool Skip(size_t n);

  // Some read wanted more bytes than were left.
  bool Failed() const { return failed_; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return size_ - position_; }
  // The bytes from the position on (Remaining() of them), for a reader of
  // another form that goes on where this one stands.
  const uint8_t* Here() const { return data_ + position_; }
  // A reader over the next n bytes, which this reader skips; false when
  // fewer remain.
  [[nodiscard]] bool SubReader(size_t n, ValuePackReader& sub);

 private:
  [[nodiscard]] bool ReadBytes(void* destination, size_t n);
  [[nodiscard]] bool ReadField(int bytes, uint64_t& value);
  // The length a string code announces; false for another code or a
  // length larger than the bytes left.
  [[nodiscard]] bool ReadStringLength(uint8_t code, size_t& length);

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool failed_ = false;
};
