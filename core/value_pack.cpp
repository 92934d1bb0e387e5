#include "core/value_pack.h"

#include <cstring>

namespace {

constexpr uint8_t kShortStringBase = 0xA0;
constexpr size_t kShortStringMax = 31;
constexpr uint8_t kString8 = 0xD4;
constexpr uint8_t kString16 = 0xD5;
constexpr uint8_t kString32 = 0xD6;

void StoreLittleEndian(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t LoadLittleEndian(const uint8_t* in, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

void ValuePackWriter::WriteBytes(const void* data, size_t size) {
  const int start = bytes_.Size();
  bytes_.Resize(start + static_cast<int>(size));
  if (size != 0) std::memcpy(bytes_.Data() + start, data, size);
}

void ValuePackWriter::WriteInt32(int32_t value) {
  uint8_t out[4];
  StoreLittleEndian(out, static_cast<uint32_t>(value), 4);
  WriteBytes(out, 4);
}

void ValuePackWriter::WriteFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteInt32(static_cast<int32_t>(bits));
}

void ValuePackWriter::WriteString(const char* text, size_t length) {
  uint8_t header[5];
  size_t headerSize;
  if (length <= kShortStringMax) {
    header[0] = static_cast<uint8_t>(kShortStringBase + length);
    headerSize = 1;
  } else if (length <= 0xFF) {
    header[0] = kString8;
    StoreLittleEndian(header + 1, static_cast<uint32_t>(length), 1);
    headerSize = 2;
  } else if (length <= 0xFFFF) {
    header[0] = kString16;
    StoreLittleEndian(header + 1, static_cast<uint32_t>(length), 2);
    headerSize = 3;
  } else {
    header[0] = kString32;
    StoreLittleEndian(header + 1, static_cast<uint32_t>(length), 4);
    headerSize = 5;
  }
  WriteBytes(header, headerSize);
  WriteBytes(text, length);
}

void ValuePackWriter::PatchInt32(size_t position, int32_t value) {
  if (position + 4 > Size()) return;
  StoreLittleEndian(bytes_.Data() + position, static_cast<uint32_t>(value), 4);
}

bool ValuePackReader::ReadBytes(void* destination, size_t n) {
  if (n > Remaining()) return false;
  if (n != 0) std::memcpy(destination, data_ + position_, n);
  position_ += n;
  return true;
}

bool ValuePackReader::ReadInt32(int32_t& value) {
  uint8_t in[4];
  if (!ReadBytes(in, 4)) return false;
  value = static_cast<int32_t>(LoadLittleEndian(in, 4));
  return true;
}

bool ValuePackReader::ReadFloat(float& value) {
  int32_t bits;
  if (!ReadInt32(bits)) return false;
  std::memcpy(&value, &bits, 4);
  return true;
}

bool ValuePackReader::ReadString(char* buffer, size_t capacity) {
  const size_t start = position_;
  uint8_t kind;
  if (capacity == 0 || !ReadBytes(&kind, 1)) return false;
  size_t length = 0;
  int lengthBytes = 0;
  if (kind >= kShortStringBase && kind <= kShortStringBase + kShortStringMax) {
    length = kind - kShortStringBase;
  } else if (kind == kString8) {
    lengthBytes = 1;
  } else if (kind == kString16) {
    lengthBytes = 2;
  } else if (kind == kString32) {
    lengthBytes = 4;
  } else {
    position_ = start;
    return false;
  }
  if (lengthBytes != 0) {
    uint8_t in[4];
    if (!ReadBytes(in, static_cast<size_t>(lengthBytes))) {
      position_ = start;
      return false;
    }
    length = LoadLittleEndian(in, lengthBytes);
  }
  if (length >= capacity || !ReadBytes(buffer, length)) {
    position_ = start;
    return false;
  }
  buffer[length] = 0;
  return true;
}

bool ValuePackReader::Skip(size_t n) {
  if (n > Remaining()) return false;
  position_ += n;
  return true;
}

bool ValuePackReader::SubReader(size_t n, ValuePackReader& sub) {
  if (n > Remaining()) return false;
  sub = ValuePackReader(data_ + position_, n);
  position_ += n;
  return true;
}
