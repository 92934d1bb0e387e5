#include "network/transport/datagram_codec.h"

#include <cstring>

#include "network/transport/datagram.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/datagram_scrambler.h"

void SealDatagram(const DatagramScrambler& scrambler, uint8_t* clear, size_t size, uint8_t* out) {
  StoreDatagramChecksum(clear, size);
  std::memcpy(out, clear, size);
  scrambler.ScrambleBody(ReadLe32(clear + kSerialOffset), out, size);
  scrambler.ScrambleHeader(out);
}

OpenResult OpenDatagram(const DatagramScrambler& scrambler, uint8_t* bytes, size_t size) {
  if (!IsTransportDatagram(bytes, size)) return OpenResult::kNotTransport;
  scrambler.ScrambleHeader(bytes);
  scrambler.ScrambleBody(ReadLe32(bytes + kSerialOffset), bytes, size);
  return DatagramChecksumMatches(bytes, size) ? OpenResult::kOpened : OpenResult::kBadChecksum;
}

OpenResult AcceptDatagram(const DatagramScrambler& scrambler, uint8_t* bytes, size_t size,
                          AcceptedDatagram& out) {
  const OpenResult result = OpenDatagram(scrambler, bytes, size);
  if (result != OpenResult::kOpened) return result;
  out.header = DatagramHeader::Decode(bytes);
  out.body = bytes + kDatagramHeaderSize;
  out.bodySize = size - kDatagramHeaderSize;
  out.extendedAck.reset();
  if ((out.header.flags & net_flags::kControl) != 0) {
    out.extendedAck = ParseExtendedAck(out.body, out.bodySize);
  }
  return result;
}
