#pragma once
// The two ends of the wire: sealing a clear datagram (checksum, then body,
// then header scrambled) and opening a received one (size check, header and
// body unscrambled, checksum checked).

#include <cstddef>
#include <cstdint>

class DatagramScrambler;

// Computes and stores the checksum of `clear` (its checksum field is
// overwritten), then writes the scrambled copy into `out` (size bytes).
void SealDatagram(const DatagramScrambler& scrambler, uint8_t* clear, size_t size, uint8_t* out);

enum class OpenResult {
  kOpened,        // clear datagram with a good checksum
  kNotTransport,  // size and length field differ, or shorter than a header; left untouched
  kBadChecksum,   // unscrambled, but the checksum failed: drop silently
};

// Unscrambles in place and checks the checksum.
OpenResult OpenDatagram(const DatagramScrambler& scrambler, uint8_t* bytes, size_t size);

#include <optional>

#include "network/transport/datagram.h"

// A received datagram after the checks: its header, its body and, for a
// control datagram, the extended acknowledgement its body carries.
struct AcceptedDatagram {
  DatagramHeader header;
  const uint8_t* body = nullptr;
  size_t bodySize = 0;
  std::optional<ExtendedAck> extendedAck;
};

// The whole receive path of one datagram: validity, unscrambling in place,
// checksum, header and extended acknowledgement.
OpenResult AcceptDatagram(const DatagramScrambler& scrambler, uint8_t* bytes, size_t size,
                          AcceptedDatagram& out);
