/*
 * Builds little-endian integers from single bytes, whatever the machine's byte order, and keeps a
 * bounded view in step with the source stream it reads through.
 */
#include "resources/images/image_stream.h"

#include <algorithm>

namespace zrn {

namespace {

bool ReadLittleEndian(CInputStream& stream, uint32_t bytes, uint32_t& value) {
  unsigned char read[4] = {};
  if (stream.Read(read, bytes) != bytes) return false;
  // Cleared only after a full read, so a short one leaves the caller's value alone. Bytes 34 12
  // (hex) give 0x1234.
  value = 0;
  for (uint32_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(read[i]) << (8 * i);
  return true;
}

}  // namespace

bool ReadImageU16(CInputStream& stream, uint32_t& value) { return ReadLittleEndian(stream, 2, value); }
bool ReadImageU24(CInputStream& stream, uint32_t& value) { return ReadLittleEndian(stream, 3, value); }
bool ReadImageU32(CInputStream& stream, uint32_t& value) { return ReadLittleEndian(stream, 4, value); }

uint64_t ImageStreamSize(const CInputStream& stream) { return stream.Tell() + stream.Remaining(); }

BoundedInputStream::BoundedInputStream(CInputStream& source, uint64_t size)
    : source_(source), start_(source.Tell()), size_(std::min(size, source.Remaining())) {}

uint64_t BoundedInputStream::Seek(uint64_t position) {
  position_ = std::min(position, size_);
  source_.Seek(start_ + position_);
  return position;
}

uint32_t BoundedInputStream::Read(void* destination, uint64_t count) {
  const uint32_t read = source_.Read(destination, std::min(count, Remaining()));
  // Advances by what arrived, not by what was asked for.
  position_ += read;
  return read;
}

uint64_t BoundedInputStream::Skip(uint64_t count) {
  const uint64_t skipped = source_.Skip(std::min(count, Remaining()));
  position_ += skipped;
  return skipped;
}

}  // namespace zrn
