/*
 * Packs numbers, texts, container headers and vectors into a compact byte stream and reads them
 * back. The buffer holds the bytes, their size and one position; the writer adds to a buffer, and
 * the reader walks the bytes from that position without copying them first. Coded values start
 * with a byte that tells kind and width, while raw and quantized ones carry none, so both sides
 * must make matching calls in the same order. Multi-byte fields are little-endian. A read past the
 * end raises failed_.
 */
#include "core/value_pack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Bytes below 0x80 and from 0xE0 up are small integers by themselves. 0x80 to 0x9F and 0xA0 to
// 0xBF hold a container count or a string length of 0 to 31 in the low five bits, which leaves
// 0xC0 to 0xDF for the codes below.
constexpr uint8_t kContainerBase = 0x80;
constexpr uint8_t kShortStringBase = 0xA0;
constexpr uint32_t kShortMax = 31;
constexpr uint8_t kNil = 0xC0;
constexpr uint8_t kFalse = 0xC2;
constexpr uint8_t kTrue = 0xC3;
constexpr uint8_t kFloatZero = 0xC7;
constexpr uint8_t kFloatSigned16 = 0xC8;
constexpr uint8_t kFloatUnit16 = 0xC9;
constexpr uint8_t kFloat32 = 0xCA;
constexpr uint8_t kDouble = 0xCB;
// The codes of one family must stay consecutive and ordered by width: the reader subtracts the
// family's first code and uses the rest as an index into kFieldBytes. 0xCE gives 2, thus a
// four-byte field.
constexpr uint8_t kUnsigned8 = 0xCC;
constexpr uint8_t kUnsigned64 = 0xCF;
constexpr uint8_t kSigned8 = 0xD0;
constexpr uint8_t kSigned16 = 0xD1;
constexpr uint8_t kSigned32 = 0xD2;
constexpr uint8_t kSigned64 = 0xD3;
constexpr uint8_t kString8 = 0xD4;
constexpr uint8_t kString32 = 0xD6;
constexpr uint8_t kContainer8 = 0xD7;
constexpr uint8_t kContainer32 = 0xD9;
constexpr uint8_t kNegativeFixBase = 0xE0;

constexpr uint8_t kUnitVectorBit = 0x40;
constexpr uint8_t kComponentBits = 0x07;
constexpr float kUnitTolerance = 0.0001f;
constexpr float kQuantizedSteps = 65535.0f;
constexpr size_t kMinimumCapacity = 64;

// The field widths of the codes whose low bits count 1, 2, 4, 8 bytes.
constexpr int kFieldBytes[] = {1, 2, 4, 8};

void StoreLittleEndian(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t LoadLittleEndian(const uint8_t* in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

// Moves the field's sign bit to the top, then shifts back arithmetically: the single byte 0xFB
// becomes -5.
int64_t SignExtend(uint64_t value, int bytes) {
  const int shift = 64 - 8 * bytes;
  return static_cast<int64_t>(value << shift) >> shift;
}

uint16_t Quantize(float value, float lo, float hi) {
  const float scaled = (value - lo) * kQuantizedSteps / (hi - lo);
  // Written as a negated test so that a NaN also lands here; converting it to an integer would be
  // undefined.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= kQuantizedSteps) return 0xFFFF;
  return static_cast<uint16_t>(scaled);
}

float Dequantize(uint16_t q, float lo, float hi) {
  const float value = lo + (hi - lo) * static_cast<float>(q) * (1.0f / kQuantizedSteps);
  return std::clamp(value, lo, hi);
}

// The missing part of a unit vector, without its sign. The squares may add up to slightly more
// than 1, and the cap keeps the root's argument from going negative.
float ImpliedComponent(float squares) { return std::sqrt(1.0f - std::min(1.0f, squares)); }

}  // namespace

ValuePackBuffer::ValuePackBuffer(ValuePackBuffer&& other) noexcept { *this = std::move(other); }

// The block keeps its address when ownership moves, so data_ stays valid beside owned_. The source
// ends up empty.
ValuePackBuffer& ValuePackBuffer::operator=(ValuePackBuffer&& other) noexcept {
  if (this == &other) return *this;
  owned_ = std::move(other.owned_);
  data_ = std::exchange(other.data_, nullptr);
  capacity_ = std::exchange(other.capacity_, 0);
  size_ = std::exchange(other.size_, 0);
  position_ = std::exchange(other.position_, 0);
  growth_ = other.growth_;
  return *this;
}

void ValuePackBuffer::Init(int32_t capacity, ValuePackGrowth growth) {
  capacity = std::max(capacity, 0);
  owned_ = capacity > 0 ? std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity))
                        : nullptr;
  data_ = owned_.get();
  capacity_ = capacity;
  size_ = 0;
  position_ = 0;
  growth_ = growth;
}

void ValuePackBuffer::InitEmpty() { Init(0, ValuePackGrowth::kDoubling); }

// Takes over the block as full content: size_ equals capacity_ and position_ is 0, ready for
// reading.
void ValuePackBuffer::Attach(std::unique_ptr<uint8_t[]> data, int32_t size) {
  owned_ = std::move(data);
  data_ = owned_.get();
  capacity_ = data_ != nullptr ? std::max(size, 0) : 0;
  size_ = capacity_;
  position_ = 0;
  growth_ = ValuePackGrowth::kDoubling;
}

// The caller keeps ownership and must keep the memory alive while the buffer uses it. kFixed stops
// Reserve from swapping it for a block of its own.
void ValuePackBuffer::AttachUnowned(uint8_t* data, int32_t size) {
  owned_.reset();
  data_ = data;
  capacity_ = data != nullptr ? std::max(size, 0) : 0;
  size_ = capacity_;
  position_ = 0;
  growth_ = ValuePackGrowth::kFixed;
}

void ValuePackBuffer::ShrinkToFit() {
  if (owned_ == nullptr || capacity_ == size_) return;
  std::unique_ptr<uint8_t[]> fitted =
      size_ > 0 ? std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size_)) : nullptr;
  if (size_ > 0) std::memcpy(fitted.get(), data_, static_cast<size_t>(size_));
  owned_ = std::move(fitted);
  data_ = owned_.get();
  capacity_ = size_;
}

bool ValuePackBuffer::AppendFrom(const ValuePackBuffer& other, int32_t from) {
  if (from < 0 || from > other.size_) return false;
  return Put(other.data_ + from, static_cast<size_t>(other.size_ - from));
}

// Origins 0, 1 and 2 count from the start, the current position and the end; another value changes
// nothing. The sum is taken in 64 bits so that it cannot wrap before the clamp: in 100 bytes, -4
// from the end gives 96 and +10 gives 100.
void ValuePackBuffer::Seek(int32_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = size_; break;
    default: return;
  }
  position_ = static_cast<int32_t>(std::clamp<int64_t>(base + offset, 0, size_));
}

// Never allocates: a size above capacity_ is cut to it, and a position past the new end is pulled
// back.
void ValuePackBuffer::SetSize(int32_t size) {
  size_ = std::clamp(size, 0, capacity_);
  position_ = std::min(position_, size_);
}

// Makes room for n bytes counted from position_, not from size_, so overwriting earlier bytes
// needs no growth. Growth takes the largest of the need, twice the capacity and 64: at capacity 64
// and position 60, ten bytes need 70 and get 128. It replaces the block, so pointers into the old
// one become invalid.
bool ValuePackBuffer::Reserve(size_t n) {
  const size_t needed = static_cast<size_t>(position_) + n;
  if (needed > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  if (needed <= static_cast<size_t>(capacity_)) return true;
  if (growth_ == ValuePackGrowth::kFixed) return false;
  const size_t grown = std::min<size_t>(
      std::max({needed, 2 * static_cast<size_t>(capacity_), kMinimumCapacity}),
      static_cast<size_t>(std::numeric_limits<int32_t>::max()));
  auto larger = std::make_unique_for_overwrite<uint8_t[]>(grown);
  if (size_ > 0) std::memcpy(larger.get(), data_, static_cast<size_t>(size_));
  owned_ = std::move(larger);
  data_ = owned_.get();
  capacity_ = static_cast<int32_t>(grown);
  return true;
}

// A false return leaves the buffer unchanged. size_ rises only when the write ends beyond it, so a
// write after seeking back replaces bytes without cutting off the rest.
bool ValuePackBuffer::PutGrowing(const void* bytes, size_t n) {
  if (!Reserve(n)) return false;
  if (n != 0) std::memcpy(data_ + position_, bytes, n);
  position_ += static_cast<int32_t>(n);
  size_ = std::max(size_, position_);
  return true;
}

ValuePackWriter::ValuePackWriter() : buffer_(&own_) {}

void ValuePackWriter::PutCodeAndField(uint8_t code, uint32_t field, int fieldBytes) {
  uint8_t out[5];
  out[0] = code;
  StoreLittleEndian(out + 1, field, fieldBytes);
  Put(out, 1 + static_cast<size_t>(fieldBytes));
}

// Picks the shortest form that holds the value. -5 is the single byte 0xFB, 100 is 0x64, and 200,
// too large for a signed byte, becomes 0xD1 0xC8 0x00.
void ValuePackWriter::WriteInt(int32_t value) {
  if (value >= -32 && value <= 127) {
    PutCode(static_cast<uint8_t>(value));
  } else if (value >= -128 && value <= 127) {
    PutCodeAndField(kSigned8, static_cast<uint32_t>(value), 1);
  } else if (value >= -32768 && value <= 32767) {
    PutCodeAndField(kSigned16, static_cast<uint32_t>(value), 2);
  } else {
    PutCodeAndField(kSigned32, static_cast<uint32_t>(value), 4);
  }
}

void ValuePackWriter::WriteBool(bool value) { PutCode(value ? kTrue : kFalse); }

// Spends one byte on zero (a negative zero loses its sign), three on other values from -1 to 1,
// which lose precision, and five on the rest. NaN fails each comparison and so reaches the last
// branch with its bits kept.
void ValuePackWriter::WriteFloat(float value) {
  if (value == 0.0f) {
    PutCode(kFloatZero);
  } else if (value > 0.0f && value <= 1.0f) {
    PutCodeAndField(kFloatUnit16, Quantize(value, 0.0f, 1.0f), 2);
  } else if (value >= -1.0f && value < 0.0f) {
    PutCodeAndField(kFloatSigned16, Quantize(value, -1.0f, 1.0f), 2);
  } else {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutCodeAndField(kFloat32, bits, 4);
  }
}

// Writes only the count; the elements follow through later calls. 3 gives 0x83, 40 gives 0xD7 0x28
// and 300 gives 0xD8 0x2C 0x01.
void ValuePackWriter::WriteContainerHeader(uint32_t count) {
  if (count <= kShortMax) {
    PutCode(static_cast<uint8_t>(kContainerBase | count));
  } else if (count <= 0xFF) {
    PutCodeAndField(kContainer8, count, 1);
  } else if (count <= 0xFFFF) {
    PutCodeAndField(kContainer8 + 1, count, 2);
  } else {
    PutCodeAndField(kContainer32, count, 4);
  }
}

// Length first, then the bytes without a terminator, so the text may contain zeros. A length above
// the signed 32-bit range sets failed_ and writes nothing.
void ValuePackWriter::WriteString(const char* text, size_t length) {
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    failed_ = true;
    return;
  }
  const auto n = static_cast<uint32_t>(length);
  if (n <= kShortMax) {
    PutCode(static_cast<uint8_t>(kShortStringBase | n));
  } else if (n <= 0xFF) {
    PutCodeAndField(kString8, n, 1);
  } else if (n <= 0xFFFF) {
    PutCodeAndField(kString8 + 1, n, 2);
  } else {
    PutCodeAndField(kString32, n, 4);
  }
  Put(text, length);
}

void ValuePackWriter::WriteRawInt32(int32_t value) {
  uint8_t out[4];
  StoreLittleEndian(out, static_cast<uint32_t>(value), 4);
  Put(out, 4);
}

void ValuePackWriter::WriteRawFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteRawInt32(static_cast<int32_t>(bits));
}

void ValuePackWriter::WriteRawString(std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    failed_ = true;
    return;
  }
  WriteRawInt32(static_cast<int32_t>(text.size()));
  Put(text.data(), text.size());
}

void ValuePackWriter::WriteQuantized16(float value, float lo, float hi) {
  uint8_t out[2];
  StoreLittleEndian(out, Quantize(value, lo, hi), 2);
  Put(out, 2);
}

// For a unit vector the last non-zero component is left out, as the reader can work it out from
// the others. (0, -0.6, 0.8) gets the header 0x56: 0x40 for unit length, 0x10 for a negative y,
// 0x06 for y and z being non-zero. Only 0.6 follows in two bytes, three bytes in all.
void ValuePackWriter::WritePackedVector(const Vector3& vector) {
  const float squares = vector.x * vector.x + vector.y * vector.y + vector.z * vector.z;
  const bool unit = std::fabs(1.0f - squares) < kUnitTolerance;
  uint8_t header = unit ? kUnitVectorBit : 0;
  for (int i = 0; i < 3; ++i) {
    if (vector[i] != 0.0f) header |= static_cast<uint8_t>(1 << i);
    if (vector[i] < 0.0f) header |= static_cast<uint8_t>(8 << i);
  }
  PutCode(header);
  if (!unit) {
    for (int i = 0; i < 3; ++i) {
      if (vector[i] != 0.0f) WriteRawFloat(vector[i]);
    }
    return;
  }
  switch (header & kComponentBits) {
    case 7:
      WriteQuantized16(std::fabs(vector.x), 0.0f, 1.0f);
      WriteQuantized16(std::fabs(vector.y), 0.0f, 1.0f);
      break;
    case 6: WriteQuantized16(std::fabs(vector.y), 0.0f, 1.0f); break;
    case 3:
    case 5: WriteQuantized16(std::fabs(vector.x), 0.0f, 1.0f); break;
    default: break;  // one component: it is +-1 by its sign bit
  }
}

// Overwrites four bytes already written, for example a length put in by WriteRawInt32 before its
// value was known. A position without four bytes behind it is ignored.
void ValuePackWriter::PatchInt32(size_t position, int32_t value) {
  if (position + 4 > Size()) return;
  StoreLittleEndian(buffer_->Data() + position, static_cast<uint32_t>(value), 4);
}

// The reader borrows the buffer's bytes from its current position on; the buffer must outlive it
// and must not replace its block meanwhile.
ValuePackReader::ValuePackReader(const ValuePackBuffer& buffer)
    : data_(buffer.Data() + buffer.Position()),
      size_(static_cast<size_t>(buffer.Size() - buffer.Position())) {}

// All or nothing: on a short input the target and position_ stay untouched and failed_ is set.
bool ValuePackReader::ReadBytes(void* destination, size_t n) {
  if (n > Remaining()) {
    failed_ = true;
    return false;
  }
  if (n != 0) std::memcpy(destination, data_ + position_, n);
  position_ += n;
  return true;
}

bool ValuePackReader::ReadField(int bytes, uint64_t& value) {
  uint8_t in[8];
  if (!ReadBytes(in, static_cast<size_t>(bytes))) return false;
  value = LoadLittleEndian(in, bytes);
  return true;
}

// A code that is no string returns false without setting failed_; a length beyond the input does
// set it. ReadStringPtr allocates by this length, so the check bounds the allocation by the bytes
// really present.
bool ValuePackReader::ReadStringLength(uint8_t code, size_t& length) {
  uint64_t field = 0;
  if (code >= kShortStringBase && code <= kShortStringBase + kShortMax) {
    field = code - kShortStringBase;
  } else if (code >= kString8 && code <= kString32) {
    if (!ReadField(kFieldBytes[code - kString8], field)) return false;
  } else {
    return false;
  }
  if (field > Remaining()) {
    failed_ = true;
    return false;
  }
  length = static_cast<size_t>(field);
  return true;
}

// Decodes one value of whatever kind comes next. For strings and containers only the header is
// consumed, and the contents are left for the caller to read or skip. When a field is missing,
// kind keeps its initial value.
ValuePackValue ValuePackReader::ReadValue() {
  ValuePackValue value;
  uint8_t code;
  if (!ReadBytes(&code, 1)) return value;
  uint64_t field = 0;
  if (code <= 0x7F || code >= kNegativeFixBase) {
    value.kind = ValuePackValue::kInt;
    value.signedValue = static_cast<int8_t>(code);
  } else if (code < kShortStringBase) {
    if ((code & kShortMax) > Remaining()) {
      failed_ = true;
      return value;
    }
    value.kind = ValuePackValue::kContainerHeader;
    value.unsignedValue = code & kShortMax;
  } else if (code <= kShortStringBase + kShortMax || (code >= kString8 && code <= kString32)) {
    size_t length;
    if (!ReadStringLength(code, length)) return value;
    value.kind = ValuePackValue::kStringHeader;
    value.unsignedValue = length;
  } else if (code >= kContainer8 && code <= kContainer32) {
    // Every element takes one byte at least: a larger count cannot be real.
    if (!ReadField(kFieldBytes[code - kContainer8], field)) return value;
    if (field > Remaining()) {
      failed_ = true;
      return value;
    }
    value.kind = ValuePackValue::kContainerHeader;
    value.unsignedValue = field;
  } else if (code >= kUnsigned8 && code <= kUnsigned64) {
    const int bytes = kFieldBytes[code - kUnsigned8];
    if (!ReadField(bytes, field)) return value;
    // Eight-byte integers get kinds of their own, so that a caller can tell a value that may not
    // fit 32 bits.
    value.kind = bytes == 8 ? ValuePackValue::kUnsigned64 : ValuePackValue::kUnsigned;
    value.unsignedValue = field;
  } else if (code >= kSigned8 && code <= kSigned64) {
    const int bytes = kFieldBytes[code - kSigned8];
    if (!ReadField(bytes, field)) return value;
    value.kind = bytes == 8 ? ValuePackValue::kInt64 : ValuePackValue::kInt;
    value.signedValue = SignExtend(field, bytes);
  } else {
    switch (code) {
      case kNil: value.kind = ValuePackValue::kNil; break;
      case kFalse:
      case kTrue:
        value.kind = ValuePackValue::kBool;
        value.boolean = code == kTrue;
        break;
      case kFloatZero:
        value.kind = ValuePackValue::kFloat;
        value.floatValue = 0.0f;
        break;
      case kFloatSigned16:
      case kFloatUnit16:
        if (!ReadField(2, field)) return value;
        value.kind = ValuePackValue::kFloat;
        value.floatValue = code == kFloatUnit16
                               ? Dequantize(static_cast<uint16_t>(field), 0.0f, 1.0f)
                               : Dequantize(static_cast<uint16_t>(field), -1.0f, 1.0f);
        break;
      case kFloat32: {
        if (!ReadField(4, field)) return value;
        const auto bits = static_cast<uint32_t>(field);
        value.kind = ValuePackValue::kFloat;
        std::memcpy(&value.floatValue, &bits, 4);
        break;
      }
      case kDouble:
        if (!ReadField(8, field)) return value;
        value.kind = ValuePackValue::kDouble;
        std::memcpy(&value.doubleValue, &field, 8);
        break;
      default: break;  // unassigned: consumed as one byte
    }
  }
  return value;
}

bool ValuePackReader::ReadBool() {
  uint8_t code;
  return ReadBytes(&code, 1) && code == kTrue;
}

int32_t ValuePackReader::ReadInt() {
  uint8_t code;
  if (!ReadBytes(&code, 1)) return 0;
  if (code <= 0x7F || code >= kNegativeFixBase) return static_cast<int8_t>(code);
  if (code < kSigned8 || code > kSigned32) return 0;
  const int bytes = kFieldBytes[code - kSigned8];
  uint64_t field;
  if (!ReadField(bytes, field)) return 0;
  return static_cast<int32_t>(SignExtend(field, bytes));
}

float ValuePackReader::ReadFloat() {
  uint8_t code;
  if (!ReadBytes(&code, 1)) return 0.0f;
  uint64_t field;
  switch (code) {
    case kFloatUnit16:
      return ReadField(2, field) ? Dequantize(static_cast<uint16_t>(field), 0.0f, 1.0f) : 0.0f;
    case kFloatSigned16:
      return ReadField(2, field) ? Dequantize(static_cast<uint16_t>(field), -1.0f, 1.0f) : 0.0f;
    case kFloat32: {
      if (!ReadField(4, field)) return 0.0f;
      const auto bits = static_cast<uint32_t>(field);
      float value;
      std::memcpy(&value, &bits, 4);
      return value;
    }
    default: return 0.0f;
  }
}

std::string ValuePackReader::ReadString() {
  uint8_t code;
  size_t length;
  if (!ReadBytes(&code, 1) || !ReadStringLength(code, length)) return {};
  return ReadBytesAsString(length);
}

// Null means a failed read or a code that is no string, whereas an empty string gives a block with
// just the terminator; the std::string form returns an empty text for both.
std::unique_ptr<char[]> ValuePackReader::ReadStringPtr() {
  uint8_t code;
  size_t length;
  if (!ReadBytes(&code, 1) || !ReadStringLength(code, length)) return nullptr;
  auto text = std::make_unique_for_overwrite<char[]>(length + 1);
  if (!ReadBytes(text.get(), length)) return nullptr;
  text[length] = 0;
  return text;
}

std::string ValuePackReader::ReadRawString() {
  int32_t length;
  if (!ReadRawInt32(length)) return {};
  // The sign is tested before the conversion, which would turn a negative length into a huge one.
  if (length < 0 || static_cast<size_t>(length) > Remaining()) {
    failed_ = true;
    return {};
  }
  return ReadBytesAsString(static_cast<size_t>(length));
}

std::string ValuePackReader::ReadBytesAsString(size_t n) {
  if (n > Remaining()) {
    failed_ = true;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data_ + position_), n);
  position_ += n;
  return text;
}

bool ValuePackReader::ReadBytesTo(size_t n, void* target) { return ReadBytes(target, n); }

float ValuePackReader::ReadQuantized16(float lo, float hi) {
  uint64_t field;
  return ReadField(2, field) ? Dequantize(static_cast<uint16_t>(field), lo, hi) : 0.0f;
}

// Mirrors WritePackedVector for unit vectors: stored magnitudes first, then the implied one, and
// signs last, because the magnitudes carry none. For header 0x56, y is read as about 0.6, z
// becomes about 0.8, and y is negated.
Vector3 ValuePackReader::ReadPackedVector() {
  Vector3 vector;
  uint8_t header;
  if (!ReadBytes(&header, 1)) return vector;
  if ((header & kUnitVectorBit) == 0) {
    for (int i = 0; i < 3; ++i) {
      float component = 0.0f;
      if ((header & (1 << i)) != 0 && !ReadRawFloat(component)) return {};
      vector[i] = component;
    }
    return vector;
  }
  switch (header & kComponentBits) {
    case 7:
      vector.x = ReadQuantized16(0.0f, 1.0f);
      vector.y = ReadQuantized16(0.0f, 1.0f);
      vector.z = ImpliedComponent(vector.x * vector.x + vector.y * vector.y);
      break;
    case 6:
      vector.y = ReadQuantized16(0.0f, 1.0f);
      vector.z = ImpliedComponent(vector.y * vector.y);
      break;
    case 5:
      vector.x = ReadQuantized16(0.0f, 1.0f);
      vector.z = ImpliedComponent(vector.x * vector.x);
      break;
    case 3:
      vector.x = ReadQuantized16(0.0f, 1.0f);
      vector.y = ImpliedComponent(vector.x * vector.x);
      break;
    default:
      for (int i = 0; i < 3; ++i) {
        if ((header & (1 << i)) != 0) vector[i] = 1.0f;
      }
      break;
  }
  // A failed ReadQuantized16 returns 0, which looks like a real component; only failed_ tells the
  // difference.
  if (failed_) return {};
  for (int i = 0; i < 3; ++i) {
    if ((header & (8 << i)) != 0) vector[i] = -vector[i];
  }
  return vector;
}

bool ValuePackReader::ReadRawInt32(int32_t& value) {
  uint64_t field;
  if (!ReadField(4, field)) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(field));
  return true;
}

bool ValuePackReader::ReadRawFloat(float& value) {
  int32_t bits;
  if (!ReadRawInt32(bits)) return false;
  std::memcpy(&value, &bits, 4);
  return true;
}

// Succeeds only when text and terminator fit in capacity. On failure position_ returns to the
// start, so the same string can be read again, for instance into a larger buffer.
bool ValuePackReader::ReadString(char* buffer, size_t capacity) {
  const size_t start = position_;
  uint8_t code;
  size_t length;
  if (capacity == 0 || !ReadBytes(&code, 1) || !ReadStringLength(code, length) ||
      length >= capacity || !ReadBytes(buffer, length)) {
    position_ = start;
    return false;
  }
  buffer[length] = 0;
  return true;
}

bool ValuePackReader::Skip(size_t n) {
  if (n > Remaining()) {
    failed_ = true;
    return false;
  }
  position_ += n;
  return true;
}

// Gives sub a view of the next n bytes and moves this reader past all of them, however many sub
// goes on to read. The view shares the memory, and reads through sub cannot pass its end.
bool ValuePackReader::SubReader(size_t n, ValuePackReader& sub) {
  if (n > Remaining()) {
    failed_ = true;
    return false;
  }
  sub = ValuePackReader(data_ + position_, n);
  position_ += n;
  return true;
}
