#pragma once
// The encoder's byte buffer. Values are appended without alignment or tags;
// fixed-width numbers are little-endian. A value whose method its type does
// not accept is reported ("Unsupported compression method %d") and writes
// nothing; the typed writers then return false.
//
// A writer either owns a growing buffer or wraps encoded bytes it does not
// own; consumers ask Data() and Size() either way. Nothing can be appended
// to a borrowed buffer.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/formats/network_data_type.h"
#include "network/formats/network_value_types.h"

class NetworkMessageWriter {
 public:
  // What senders reserve before the first value of an outgoing message.
  static constexpr int kSenderReserve = 1024;

  NetworkMessageWriter() = default;
  // A view of bytes encoded elsewhere.
  static NetworkMessageWriter Borrow(const uint8_t* data, int size);

  NetworkMessageWriter(NetworkMessageWriter&&) noexcept = default;
  NetworkMessageWriter& operator=(NetworkMessageWriter&&) noexcept = default;
  NetworkMessageWriter(const NetworkMessageWriter&) = delete;
  NetworkMessageWriter& operator=(const NetworkMessageWriter&) = delete;

  const uint8_t* Data() const { return borrowed_ != nullptr ? borrowed_ : own_.get(); }
  int Size() const { return borrowed_ != nullptr ? borrowedSize_ : size_; }
  int Capacity() const { return capacity_; }
  bool IsBorrowed() const { return borrowed_ != nullptr; }
  // Forgets the bytes written, keeping the buffer.
  void Clear() { size_ = 0; }

  // Makes room for at least bytes without writing.
  void ReserveCapacity(int bytes);
  // Appends n bytes and returns where they start (null on a borrowed
  // writer or a negative n).
  uint8_t* Reserve(int n);
  void AppendRaw(const void* bytes, int count);
  // Room for at most n more bytes, written in place and then kept with
  // Commit(end), where end lies within the room: a value whose encoded
  // size is bounded but not known beforehand is written in one pass. Null
  // on a borrowed writer or a negative n; nothing counts as written before
  // Commit.
  uint8_t* Room(int n) {
    if (n < 0 || !Grow(n)) return nullptr;
    return own_.get() + size_;
  }
  void Commit(const uint8_t* end) { size_ = static_cast<int>(end - own_.get()); }

  // 7-bit groups, lowest first, bit 7 = another byte follows.
  void WriteVarUInt(uint32_t value) {
    // Inline while the buffer has room for the longest form.
    if (capacity_ - size_ < 5 || borrowed_ != nullptr) return WriteVarUIntGrowing(value);
    uint8_t* p = own_.get() + size_;
    while (value >= 0x80) {
      *p++ = static_cast<uint8_t>(value | 0x80);
      value >>= 7;
    }
    *p++ = static_cast<uint8_t>(value);
    size_ = static_cast<int>(p - own_.get());
  }
  void WriteVarUInt64(uint64_t value);

  bool WriteInt(int32_t value, NetworkCompression method);
  bool WriteInt64(int64_t value, NetworkCompression method);
  bool WriteByte(uint8_t value, NetworkCompression method);
  bool WriteBool(bool value, NetworkCompression method);
  bool WriteTime(int32_t value, NetworkCompression method);
  bool WriteFloat(float value, NetworkCompression method);
  bool WriteVector(const Vector3& value, NetworkCompression method);
  bool WriteMatrix(const Matrix3& value, NetworkCompression method);
  bool WriteQuaternion(const Quaternion& value, NetworkCompression method);
  bool WriteRawMatrix(const Matrix3& value, NetworkCompression method);
  bool WriteBlock16(const NetworkBlock16& value, NetworkCompression method);
  bool WriteRef(const NetworkRef& value, NetworkCompression method);
  bool WriteString(const char* text, NetworkCompression method);
  // The same for a text whose length is known (no NUL within it).
  bool WriteString(const char* text, size_t length, NetworkCompression method);
  bool WriteString(const RString& text, NetworkCompression method) {
    return WriteString(text.CStr(), method);
  }
  bool WriteStringB(const InternedString& text, NetworkCompression method) {
    return WriteString(text.CStr(), method);
  }
  bool WriteLocalizedString(const NetworkLocalizedString& value, NetworkCompression method);

 private:
  // Room for n more bytes; false on a borrowed writer.
  bool Grow(int n);
  void WriteVarUIntGrowing(uint32_t value);
  void PutLittleEndian(uint64_t value, int bytes);

  std::unique_ptr<uint8_t[]> own_;
  int size_ = 0;
  int capacity_ = 0;
  const uint8_t* borrowed_ = nullptr;
  int borrowedSize_ = 0;
};

// "Unsupported compression method %d" through ErrF.
void ReportUnsupportedCompression(NetworkCompression method);
// Whether values of type can be coded with method; reports the method when
// they cannot.
bool AcceptsCompressionOrReports(NetworkDataType type, NetworkCompression method);
