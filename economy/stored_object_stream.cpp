/*
 * Reads and writes the raw values that stored records consist of. Reads are bounded by the content
 * and answer false at its end, and the write helpers append in the layout the reads expect, so a
 * change to one side needs the same change on the other.
 */
#include "economy/stored_object_stream.h"

#include <cmath>
#include <cstring>

#include "core/value_pack.h"

// Offsets count from the start of the file, the content from start_. With start_ 32 and 100 bytes,
// 132 is accepted as the end, while 31 and 133 are refused. Testing the lower bound first keeps
// the subtraction from wrapping.
bool StoredObjectStream::SeekTo(size_t offset) {
  if (offset < start_ || offset - start_ > content_.size()) return false;
  position_ = offset - start_;
  return true;
}

// A read that does not fit copies nothing and leaves the position where it was.
bool StoredObjectStream::ReadBytes(size_t n, void* target) {
  if (n > Remaining()) return false;
  if (n > 0) std::memcpy(target, content_.data() + position_, n);
  position_ += n;
  return true;
}

// The files are little-endian, as is every host the server runs on.
bool StoredObjectStream::ReadInt32(int32_t& value) { return ReadBytes(4, &value); }
bool StoredObjectStream::ReadInt64(int64_t& value) { return ReadBytes(8, &value); }
bool StoredObjectStream::ReadFloat(float& value) { return ReadBytes(4, &value); }
bool StoredObjectStream::ReadByte(uint8_t& value) { return ReadBytes(1, &value); }

bool StoredObjectStream::ReadVector(Vector3& value) {
  float xyz[3];
  if (!ReadBytes(sizeof xyz, xyz)) return false;
  value = Vector3(xyz[0], xyz[1], xyz[2]);
  return true;
}

bool StoredObjectStream::ReadTransform(EconomyTransform& transform) {
  // Read into a local so that a failure leaves the caller's transform untouched, though the
  // position has moved past the vectors already read.
  EconomyTransform read;
  if (!ReadVector(read.position) || !ReadVector(read.orientation[2]) ||
      !ReadVector(read.orientation[1]) || !ReadVector(read.orientation[0])) {
    return false;
  }
  transform = read;
  return true;
}

void WriteStoredTransform(ValuePackWriter& out, const EconomyTransform& transform) {
  for (const Vector3* vector : {&transform.position, &transform.orientation[2],
                                &transform.orientation[1], &transform.orientation[0]}) {
    out.WriteRawFloat(vector->x);
    out.WriteRawFloat(vector->y);
    out.WriteRawFloat(vector->z);
  }
}

void WriteStoredByte(ValuePackWriter& out, uint8_t value) {
  // Only a buffer of fixed capacity refuses a byte; the storage files grow.
  static_cast<void>(out.Buffer().Put(&value, 1));
}

void WriteStoredInt64(ValuePackWriter& out, int64_t value) {
  static_cast<void>(out.Buffer().Put(&value, sizeof value));
}
