#include "network/transport/datagram_crc32.h"

#include <cstring>

#include "network/transport/datagram.h"

namespace {

// The checksum of a datagram (at least a header) whose checksum field is read
// as zero, without writing to it.
uint32_t ChecksumWithFieldZero(const uint8_t* datagram, size_t size) {
  static_assert(kChecksumOffset + 4 <= 8 && kDatagramHeaderSize >= 8);
  // The first eight bytes, the field among them, go in from a copy with the
  // field cleared; the rest is read in place.
  uint8_t head[8];
  std::memcpy(head, datagram, sizeof head);
  std::memset(head + kChecksumOffset, 0, 4);
  const uint32_t value = NameHashUpdate(kNameHashStart, head, sizeof head);
  return ~NameHashUpdate(value, datagram + sizeof head, size - sizeof head);
}

}  // namespace

void StoreDatagramChecksum(uint8_t* datagram, size_t size) {
  if (size < kDatagramHeaderSize) return;
  WriteLe32(datagram + kChecksumOffset, ChecksumWithFieldZero(datagram, size));
}

bool DatagramChecksumMatches(const uint8_t* datagram, size_t size) {
  if (size < kDatagramHeaderSize) return false;
  return ReadLe32(datagram + kChecksumOffset) == ChecksumWithFieldZero(datagram, size);
}
