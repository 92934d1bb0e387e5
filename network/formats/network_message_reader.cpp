/*
 * Decodes typed values one after another from a byte buffer, moving the cursor position_ forward
 * as each is taken. Fixed-width values are checked with Fits and then assembled by
 * TakeLittleEndian; variable-length integers come in 7-bit groups and also carry string ids,
 * references and the steps of some quantized floats. Nothing in the bytes names a value's type or
 * method, so the caller must ask in the order and with the methods the writer used. Reads of
 * several variable-length parts hold a PositionGuard, so that a failure in a later part undoes the
 * earlier ones. Once ranOut_ is set, no read clears it.
 */
#include "network/formats/network_message_reader.h"

#include <cstring>

#include "core/diagnostics.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_quantize.h"
#include "network/formats/network_string_tables.h"

namespace nq = network_quantize;

namespace {

// Restores the position unless the read it guards succeeded.
class PositionGuard {
 public:
  explicit PositionGuard(int32_t& position) : position_(position), saved_(position) {}
  ~PositionGuard() {
    if (!kept_) position_ = saved_;
  }
  PositionGuard(const PositionGuard&) = delete;
  PositionGuard& operator=(const PositionGuard&) = delete;
  // Returns true so that a caller can finish with "return guard.Keep()". A return without it
  // leaves kept_ false, and the destructor winds the cursor back.
  bool Keep() {
    kept_ = true;
    return true;
  }

 private:
  int32_t& position_;
  // Guards nest: ReadLocalizedString saves the position before the kind, ReadStringParts the one
  // after it, and the outer guard is destroyed last, so the earlier position wins.
  const int32_t saved_;
  bool kept_ = false;
};

}  // namespace

// A null pointer or a size of zero or less gives an empty reader, on which a read of one byte or
// more fails before data_ is dereferenced.
NetworkMessageReader::NetworkMessageReader(const uint8_t* data, int size)
    : data_(data), size_(data != nullptr && size > 0 ? size : 0) {}

NetworkMessageReader NetworkMessageReader::CopyOf(const uint8_t* data, int size) {
  NetworkMessageReader reader;
  if (data != nullptr && size > 0) {
    reader.own_.reset(new uint8_t[static_cast<size_t>(size)]);
    std::memcpy(reader.own_.get(), data, static_cast<size_t>(size));
    // Points into the heap array, which stays where it is when own_ changes hands, so the default
    // move keeps this pointer valid.
    reader.data_ = reader.own_.get();
    reader.size_ = size;
  }
  return reader;
}

// A negative n also gives null, but without setting ranOut_. The pointer leads into the reader's
// buffer and is valid no longer than that buffer.
const uint8_t* NetworkMessageReader::Skip(int n) {
  if (!Fits(n)) return nullptr;
  const uint8_t* const start = data_ + position_;
  position_ += n;
  return start;
}

// Does no bounds check: the caller must have had Fits(bytes) succeed first, and bytes may be at
// most 8. The first byte is the lowest, so 34 12 gives 0x1234. Each byte is widened to 64 bits
// before the shift, because shifting a 32-bit int by 32 or more is undefined.
uint64_t NetworkMessageReader::TakeLittleEndian(int bytes) {
  const uint8_t* const p = data_ + position_;
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(p[i]) << (8 * i);
  position_ += bytes;
  return value;
}

// ReadVarint comes here with fewer than five bytes left, so each group is checked against the end.
// AC 02 gives 0x2C + (2 << 7) = 300. Value and position are stored only once a group with bit 7
// clear is found.
bool NetworkMessageReader::ReadVarintNearEnd(uint32_t& value) {
  const uint8_t* const p = data_ + position_;
  const int available = size_ - position_;
  uint32_t result = 0;
  // The 5th byte holds bits 28-34; bits beyond 31 fall off the value.
  for (int i = 0; i < 5 && i < available; ++i) {
    const uint8_t b = p[i];
    result |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) {
      value = result;
      position_ += i + 1;
      return true;
    }
  }
  // Leaving the loop with fewer than five bytes available means that the last one still announced
  // another, or that there was none at all.
  if (available < 5) ranOut_ = true;
  return false;
}

bool NetworkMessageReader::ReadVarint64(uint64_t& value) {
  const uint8_t* const p = data_ + position_;
  const int available = size_ - position_;
  uint64_t result = 0;
  // Ten groups cover 64 bits: nine hold bits 0-62, and of the tenth only the lowest bit lands in
  // the value, as bit 63.
  for (int i = 0; i < 10 && i < available; ++i) {
    const uint8_t b = p[i];
    result |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) {
      value = result;
      position_ += i + 1;
      return true;
    }
  }
  // Ten groups that all have bit 7 set are malformed rather than cut short, so ranOut_ stays as it
  // was.
  if (available < 10) ranOut_ = true;
  return false;
}

bool NetworkMessageReader::ReadVarUInt(int32_t& value) {
  uint32_t pattern;
  if (!ReadVarint(pattern)) return false;
  // Keeps all 32 bits: FF FF FF FF 0F is 0xFFFFFFFF and becomes -1. Callers must be ready for
  // negative numbers, as ReadStringParts is.
  value = static_cast<int32_t>(pattern);
  return true;
}

bool NetworkMessageReader::ReadInt(int32_t& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
      if (!Fits(4)) return false;
      value = static_cast<int32_t>(static_cast<uint32_t>(TakeLittleEndian(4)));
      return true;
    case NetworkCompression::VarUInt:
      return ReadVarUInt(value);
    case NetworkCompression::Compact: {
      uint32_t code;
      if (!ReadVarint(code)) return false;
      // The low bit is the sign and the rest the magnitude: code 6 gives 3, code 7 gives -3, code
      // 1 gives 0. After the shift at most 2^31 - 1 is left, so neither the cast nor the negation
      // can overflow.
      const auto magnitude = static_cast<int32_t>(code >> 1);
      value = (code & 1u) != 0 ? -magnitude : magnitude;
      return true;
    }
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageReader::ReadInt64(int64_t& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
      if (!Fits(8)) return false;
      value = static_cast<int64_t>(TakeLittleEndian(8));
      return true;
    case NetworkCompression::VarUInt: {
      uint64_t pattern;
      if (!ReadVarint64(pattern)) return false;
      value = static_cast<int64_t>(pattern);
      return true;
    }
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageReader::ReadByte(uint8_t& value, NetworkCompression method) {
  // The method is tested before the length, so a refused method is reported and does not set
  // ranOut_.
  if (!AcceptsCompressionOrReports(NetworkDataType::Byte, method) || !Fits(1)) return false;
  value = data_[position_++];
  return true;
}

bool NetworkMessageReader::ReadBool(bool& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Bool, method) || !Fits(1)) return false;
  const uint8_t b = data_[position_++];
  value = b != 0;
  if (b > 1) {
    LstF("Received %d, expected bool", b);
    return false;
  }
  return true;
}

bool NetworkMessageReader::ReadTime(int32_t& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Time, method)) return false;
  // Whichever method was accepted, the time is four plain bytes, as WriteTime puts them.
  return ReadInt(value, NetworkCompression::None);
}

bool NetworkMessageReader::ReadFloat(float& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    case NetworkCompression::Compact: {
      if (!Fits(4)) return false;
      const auto bits = static_cast<uint32_t>(TakeLittleEndian(4));
      std::memcpy(&value, &bits, 4);
      return true;
    }
    case NetworkCompression::UnitByte:
    case NetworkCompression::DoubleUnitByte:
    case NetworkCompression::SignedUnitByte:
    case NetworkCompression::AngleByte:
      if (!Fits(1)) return false;
      // The byte alone does not tell which of the four scales it was made with, so the method must
      // be the one given to WriteFloat.
      value = nq::ByteToFloat(data_[position_++], method);
      return true;
    case NetworkCompression::UnitVarInt:
    case NetworkCompression::AngleVarInt: {
      int32_t step;
      // ReadInt leaves the position alone when it fails, so this single read needs no guard.
      if (!ReadInt(step, NetworkCompression::Compact)) return false;
      value = nq::VarStepToFloat(step, method);
      return true;
    }
    case NetworkCompression::Fixed8:
      if (!Fits(2)) return false;
      value = nq::Fixed8ToFloat(static_cast<uint16_t>(TakeLittleEndian(2)));
      return true;
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageReader::ReadVector(Vector3& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    case NetworkCompression::Compact:
      // Testing all 12 bytes at once means that none of the three reads can fail. Their results
      // can be ignored, and a short buffer leaves both value and position untouched.
      if (!Fits(12)) return false;
      for (int i = 0; i < 3; ++i) ReadFloat(value[i], NetworkCompression::None);
      return true;
    case NetworkCompression::UnitByte:
      if (!Fits(4)) return false;
      // For a vector this method means one packed 32-bit word for all three components, not a byte
      // for each.
      value = nq::UnpackUnitDirection(static_cast<uint32_t>(TakeLittleEndian(4)));
      return true;
    case NetworkCompression::WorldPosition:
      if (!Fits(4)) return false;
      value = nq::UnpackWorldPosition(static_cast<uint32_t>(TakeLittleEndian(4)));
      return true;
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageReader::ReadMatrix(Matrix3& value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    case NetworkCompression::Compact:
      if (!Fits(36)) return false;
      for (float& part : value.m) ReadFloat(part, NetworkCompression::None);
      return true;
    case NetworkCompression::Orientation: {
      if (!Fits(nq::kOrientationBytes)) return false;
      uint8_t packed[nq::kOrientationBytes];
      // Skip cannot return null here, because Fits has just accepted the same count.
      std::memcpy(packed, Skip(nq::kOrientationBytes), sizeof(packed));
      value = nq::UnpackOrientation(packed);
      return true;
    }
    default:
      ReportUnsupportedCompression(method);
      return false;
  }
}

bool NetworkMessageReader::ReadQuaternion(Quaternion& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Quaternion, method) || !Fits(16)) return false;
  // The order x, y, z, w is the one WriteQuaternion uses.
  ReadFloat(value.x, NetworkCompression::None);
  ReadFloat(value.y, NetworkCompression::None);
  ReadFloat(value.z, NetworkCompression::None);
  ReadFloat(value.w, NetworkCompression::None);
  return true;
}

bool NetworkMessageReader::ReadRawMatrix(Matrix3& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::RawMatrix, method) || !Fits(36)) return false;
  for (float& part : value.m) ReadFloat(part, NetworkCompression::None);
  return true;
}

bool NetworkMessageReader::ReadBlock16(NetworkBlock16& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Block16Array, method) || !Fits(16))
    return false;
  std::memcpy(value.bytes, Skip(16), 16);
  return true;
}

bool NetworkMessageReader::ReadRef(NetworkRef& value, NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::Ref, method)) return false;
  // Matters when the creator is complete but the id is not: without the guard the cursor would
  // stay between the two. The fields of value are assigned only after both were read.
  PositionGuard guard(position_);
  uint32_t creator;
  uint64_t id;
  if (!ReadVarint(creator) || !ReadVarint64(id)) return false;
  value.creator = static_cast<int32_t>(creator);
  value.id = static_cast<int64_t>(id);
  return guard.Keep();
}

bool NetworkMessageReader::ReadStringParts(NetworkCompression method,
                                           const InternedString*& tableName, const char*& text,
                                           int& length) {
  // Callers tell the two kinds of success apart by this pointer: non-null means a table entry,
  // with text and length not set; null means that text and length hold the string.
  tableName = nullptr;
  if (!AcceptsCompressionOrReports(NetworkDataType::String, method)) return false;
  PositionGuard guard(position_);
  if (method != NetworkCompression::None) {
    int32_t n;
    if (!ReadVarUInt(n)) return false;
    // 0, or a number negative as a signed 32-bit value, means the text follows.
    if (n > 0) {
      const bool frequent = method == NetworkCompression::Compact;
      const int count = frequent ? kNetworkFrequentStringCount : kNetworkActionNameCount;
      if (n > count) {
        LstF("String id out of range %d / %d", n - 1, count - 1);
        return false;
      }
      // Ids are sent plus one because 0 is taken, so n = 5 is entry 4 and n = count is the last
      // entry. Both sides must hold the same table in the same order for the id to give the same
      // string.
      tableName = &(frequent ? NetworkFrequentStrings() : NetworkActionNames()).GetName(n - 1);
      return guard.Keep();
    }
  }
  // A reader over nothing (possibly a null pointer) has no text to search.
  if (position_ >= size_) {
    ranOut_ = true;
    return false;
  }
  const uint8_t* const start = data_ + position_;
  // The search is limited to the bytes left, so text without a terminator fails instead of running
  // past the buffer.
  const void* const end = std::memchr(start, 0, static_cast<size_t>(size_ - position_));
  if (end == nullptr) {
    ranOut_ = true;
    return false;
  }
  text = reinterpret_cast<const char*>(start);
  length = static_cast<int>(static_cast<const uint8_t*>(end) - start);
  // length leaves out the NUL but the cursor passes it: for "ab" and its NUL, length is 2 and the
  // position moves by 3. text still points into the buffer, so callers must use it while the
  // buffer lives.
  position_ += length + 1;
  return guard.Keep();
}

bool NetworkMessageReader::ReadString(RString& value, NetworkCompression method) {
  const InternedString* tableName;
  const char* text = nullptr;
  int length = 0;
  if (!ReadStringParts(method, tableName, text, length)) {
    // The old string is given up on failure, so it cannot be mistaken for a decoded one.
    value.Release();
    return false;
  }
  if (tableName != nullptr) {
    value = tableName->GetRString();
  } else {
    value.AssignChars(text, static_cast<size_t>(length));
  }
  return true;
}

bool NetworkMessageReader::ReadString(NetworkVariableName& value, NetworkCompression method) {
  const InternedString* tableName;
  const char* text = nullptr;
  int length = 0;
  if (!ReadStringParts(method, tableName, text, length)) {
    value.Assign("", 0);
    return false;
  }
  if (tableName != nullptr) {
    value = tableName->CStr();
  } else {
    value.Assign(text, static_cast<size_t>(length));
  }
  return true;
}

bool NetworkMessageReader::ReadStringB(InternedString& value, NetworkCompression method) {
  const InternedString* tableName;
  const char* text = nullptr;
  int length = 0;
  if (!ReadStringParts(method, tableName, text, length)) {
    value.Release();
    return false;
  }
  if (tableName != nullptr) {
    value = *tableName;
  } else {
    // The text has a known length, so it goes into an RString first, which is then handed to the
    // InternedString by move.
    RString copy;
    copy.AssignChars(text, static_cast<size_t>(length));
    value.AssignFrom(std::move(copy));
  }
  return true;
}

bool NetworkMessageReader::ReadText(RString& value) {
  return ReadString(value, NetworkCompression::None);
}

bool NetworkMessageReader::ReadTextB(InternedString& value) {
  return ReadStringB(value, NetworkCompression::None);
}

bool NetworkMessageReader::ReadLocalizedString(NetworkLocalizedString& value,
                                               NetworkCompression method) {
  if (!AcceptsCompressionOrReports(NetworkDataType::LocalizedString, method)) return false;
  PositionGuard guard(position_);
  int32_t kind;
  // The kind stays in a local until the text is read too. value.text has no such protection:
  // ReadString releases it when it fails, even though the guard restores the position.
  if (!ReadVarUInt(kind) || !ReadString(value.text, method)) return false;
  value.kind = kind;
  return guard.Keep();
}
