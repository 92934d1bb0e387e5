/*
 * Encodes typed values as the bytes that NetworkMessageReader takes back, each typed write
 * mirroring the read of the same type and method. Room comes from Grow, which refuses borrowed
 * buffers and enlarges the owned one; short varuints skip it while enough capacity is left. The
 * method chooses the form of a value but is not itself written, so both sides must agree on it.
 * Growth moves the bytes to a new array, so a pointer from Data, Reserve or Room holds only until
 * the next append.
 */
#include "network/formats/network_message_writer.h"

#include <cstring>

#include "core/diagnostics.h"
#include "network/formats/network_quantize.h"
#include "network/formats/network_string_tables.h"

namespace nq = network_quantize;

void ReportUnsupportedCompression(NetworkCompression method) {
  ErrF("Unsupported compression method %d", static_cast<int>(method));
}

// Serves the types, in reader and writer alike, that do not switch over their methods; those that
// do report from their default case.
bool AcceptsCompressionOrReports(NetworkDataType type, NetworkCompression method) {
  if (NetworkAcceptsCompression(type, method)) return true;
  ReportUnsupportedCompression(method);
  return false;
}

namespace {

// The sign-magnitude code of Integer method Compact: v >= 0 gives 2v, v < 0
// gives 2|v| + 1, both modulo 2^32 (so INT_MIN gives 1, which reads as 0).
uint32_t CompactCode(int32_t v) {
  if (v >= 0) return static_cast<uint32_t>(v) << 1;
  // Negating as unsigned avoids the signed overflow that -v would have for INT_MIN. For -3 the
  // magnitude is 3 and the code 7, while 3 itself gives 6.
  const uint32_t magnitude = 0u - static_cast<uint32_t>(v);
  return (magnitude << 1) | 1u;
}

}  // namespace

NetworkMessageWriter NetworkMessageWriter::Borrow(const uint8_t* data, int size) {
  NetworkMessageWriter writer;
  writer.borrowed_ = data;
  // A null pointer leaves borrowed_ null, so the result is then an ordinary empty writer that
  // accepts appends.
  writer.borrowedSize_ = data != nullptr && size > 0 ? size : 0;
  return writer;
}

void NetworkMessageWriter::ReserveCapacity(int bytes) {
  // Capacity never shrinks here, and a borrowed writer is left as it is.
  if (borrowed_ != nullptr || bytes <= capacity_) return;
  std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(bytes)]);
  if (size_ > 0) std::memcpy(grown.get(), own_.get(), static_cast<size_t>(size_));
  own_ = std::move(grown);
  capacity_ = bytes;
}

bool NetworkMessageWriter::Grow(int n) {
  if (borrowed_ != nullptr) {
    ErrF("Cannot append to a borrowed message buffer");
    return false;
  }
  // Room for 4 bytes on a fresh writer gives a capacity of 4 + 32 - 1 = 35. With 98 of 100 bytes
  // used, 5 more need 103, which gives 103 + 50 - 1 = 152. size_ is left alone, so the caller must
  // advance it.
  const int needed = size_ + n;
  // The array's growth rule: the needed size plus 32 while small, else plus
  // half the old capacity, less one.
  if (needed > capacity_) ReserveCapacity(needed + (capacity_ < 64 ? 32 : capacity_ / 2) - 1);
  return true;
}

uint8_t* NetworkMessageWriter::Reserve(int n) {
  if (n < 0 || !Grow(n)) return nullptr;
  uint8_t* const start = own_.get() + size_;
  size_ += n;
  return start;
}

void NetworkMessageWriter::AppendRaw(const void* bytes, int count) {
  uint8_t* const target = Reserve(count);
  // target is null for a negative count or a borrowed writer. A count of 0 skips the copy, so
  // bytes may then be null.
  if (target != nullptr && count > 0) std::memcpy(target, bytes, static_cast<size_t>(count));
}

void NetworkMessageWriter::PutLittleEndian(uint64_t value, int bytes) {
  uint8_t* const target = Reserve(bytes);
  if (target == nullptr) return;
  // Lowest byte first, whatever the machine's own order: 0x1234 in two bytes is 34 12.
  for (int i = 0; i < bytes; ++i) target[i] = static_cast<uint8_t>(value >> (8 * i));
}

void NetworkMessageWriter::WriteVarUIntGrowing(uint32_t value) {
  // With five bytes of room ensured, WriteVarUInt takes its inline path and does not come back
  // here. On a borrowed writer Grow reports and nothing is written.
  if (Grow(5)) WriteVarUInt(value);
}

void NetworkMessageWriter::WriteVarUInt64(uint64_t value) {
  // 64 bits in groups of seven need at most ten bytes, so one check covers the whole loop.
  if (!Grow(10)) return;
  uint8_t* p = own_.get() + size_;
  // 300 goes out as AC 02: its low seven bits, 2C, with bit 7 set, then 300 >> 7 = 2.
  while (value >= 0x80) {
    *p++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<uint8_t>(value);
  size_ = static_cast<int>(p - own_.get());
}

bool NetworkMessageWriter::WriteInt(int32_t value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
      PutLittleEndian(static_cast<uint32_t>(value), 4);
      return true;
    case NetworkCompression::VarUInt:
      // A negative number has its top bit set and so takes all five bytes: -1 is FF FF FF FF 0F.
      // Under Compact, -1 has code 3 and takes one.
      WriteVarUInt(static_cast<uint32_t>(value));
      return true;
    case NetworkCompression::Compact:
      WriteVarUInt(CompactCode(value));
      return true;
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageWriter::WriteInt64(int64_t value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
      PutLittleEndian(static_cast<uint64_t>(value), 8);
      return true;
    case NetworkCompression::VarUInt:
      WriteVarUInt64(static_cast<uint64_t>(value));
      return true;
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageWriter::WriteByte(uint8_t value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Byte, method)) return false;
  PutLittleEndian(value, 1);
  return true;
}

bool NetworkMessageWriter::WriteBool(bool value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Bool, method)) return false;
  // Exactly 0 or 1, since ReadBool fails on a higher byte.
  PutLittleEndian(value ? 1 : 0, 1);
  return true;
}

bool NetworkMessageWriter::WriteTime(int32_t value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Time, method)) return false;
  PutLittleEndian(static_cast<uint32_t>(value), 4);
  return true;
}

bool NetworkMessageWriter::WriteFloat(float value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    case NetworkCompression::Compact: {
      uint32_t bits;
      std::memcpy(&bits, &value, 4);
      PutLittleEndian(bits, 4);
      return true;
    }
    case NetworkCompression::UnitByte:
    case NetworkCompression::DoubleUnitByte:
    case NetworkCompression::SignedUnitByte:
    case NetworkCompression::AngleByte:
      PutLittleEndian(nq::FloatToByte(value, method), 1);
      return true;
    case NetworkCompression::UnitVarInt:
    case NetworkCompression::AngleVarInt:
      // The step is signed, so Compact keeps small negative steps as short as positive ones.
      // ReadFloat must read it with the same integer method.
      return WriteInt(nq::FloatToVarStep(value, method), NetworkCompression::Compact);
    case NetworkCompression::Fixed8:
      PutLittleEndian(nq::FloatToFixed8(value), 2);
      return true;
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageWriter::WriteVector(const Vector3& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    case NetworkCompression::Compact:
      for (int i = 0; i < 3; ++i) WriteFloat(value[i], NetworkCompression::None);
      return true;
    case NetworkCompression::UnitByte:
      PutLittleEndian(nq::PackUnitDirection(value), 4);
      return true;
    case NetworkCompression::WorldPosition:
      PutLittleEndian(nq::PackWorldPosition(value), 4);
      return true;
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageWriter::WriteMatrix(const Matrix3& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    case NetworkCompression::Compact:
      AppendRaw(value.m, sizeof(value.m));
      return true;
    case NetworkCompression::Orientation: {
      uint8_t packed[nq::kOrientationBytes];
      nq::PackOrientation(value, packed);
      AppendRaw(packed, sizeof(packed));
      return true;
    }
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageWriter::WriteQuaternion(const Quaternion& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Quaternion, method)) return false;
  const float parts[4] = {value.x, value.y, value.z, value.w};
  for (const float part : parts) WriteFloat(part, NetworkCompression::None);
  return true;
}

bool NetworkMessageWriter::WriteRawMatrix(const Matrix3& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::RawMatrix, method)) return false;
  for (const float part : value.m) WriteFloat(part, NetworkCompression::None);
  return true;
}

bool NetworkMessageWriter::WriteBlock16(const NetworkBlock16& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Block16Array, method)) return false;
  AppendRaw(value.bytes, sizeof(value.bytes));
  return true;
}

bool NetworkMessageWriter::WriteRef(const NetworkRef& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Ref, method)) return false;
  WriteVarUInt(static_cast<uint32_t>(value.creator));
  // The id goes out as its 64-bit pattern, so a negative one takes ten bytes.
  WriteVarUInt64(static_cast<uint64_t>(value.id));
  return true;
}

bool NetworkMessageWriter::WriteString(const char* text, NetworkCompression method) {
  if (text == nullptr) text = "";
  return WriteString(text, std::strlen(text), method);
}

bool NetworkMessageWriter::WriteString(const char* text, size_t length, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::String, method)) return false;
  if (text == nullptr) {
    text = "";
    length = 0;
  }
  if (method != NetworkCompression::None) {
    const bool frequent = method == NetworkCompression::Compact;
    // For frequent strings a "no" from this test skips the lookup and sends the text in full;
    // action names are looked up each time.
    if (!frequent || NetworkFrequentStringsMayHold(text, length)) {
      const DynEnum& table = frequent ? NetworkFrequentStrings() : NetworkActionNames();
      const int32_t id = table.GetValue(text);
      if (id != DynEnum::kNotFound) {
        // Plus one, because 0 tells the reader that text follows: entry 4 goes out as 5.
        WriteVarUInt(static_cast<uint32_t>(id) + 1);
        return true;
      }
    }
    PutLittleEndian(0, 1);  // not in the table: the text follows
  }
  // The extra byte is the NUL that ReadStringParts searches for, so text[length] must be that NUL.
  // An empty string is one zero byte.
  AppendRaw(text, static_cast<int>(length) + 1);
  return true;
}

bool NetworkMessageWriter::WriteLocalizedString(const NetworkLocalizedString& value,
                                                NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::LocalizedString, method)) return false;
  // The method is checked before this, so one refused for the type does not leave a kind without
  // its text. ReadLocalizedString expects the kind first.
  WriteVarUInt(static_cast<uint32_t>(value.kind));
  return WriteString(value.text, method);
}
