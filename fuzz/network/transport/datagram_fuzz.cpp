// The receive path of a peer on arbitrary bytes: validity, unscrambling,
// checksum, header and extended acknowledgement. Half of the mutated inputs
// get a valid length field and checksum, so that the fuzzer reaches the
// header and acknowledgement parsing instead of stopping at the checksum.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"

namespace datagram_fuzz {

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const DatagramScrambler& Scrambler() {
  static const DatagramScrambler scrambler;
  return scrambler;
}

}  // namespace

extern "C" size_t VORN_FUZZ_ENTRY(datagram_fuzz, CustomMutator)(uint8_t* data, size_t size,
                                                                size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if ((seed & 1) != 0 || size < kDatagramHeaderSize || size > 0xFFFF) return size;
  // Treat the bytes as a clear datagram and seal it as a peer would.
  WriteLe16(data, static_cast<uint16_t>(size));
  std::vector<uint8_t> clear(data, data + size);
  SealDatagram(Scrambler(), clear.data(), size, data);
  return size;
}

extern "C" int VORN_FUZZ_ENTRY(datagram_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > kMaxReceivedDatagram + 1) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  AcceptedDatagram accepted;
  const OpenResult result = AcceptDatagram(Scrambler(), bytes.data(), bytes.size(), accepted);
  if (result != OpenResult::kOpened) return 0;
  // The accepted header re-encodes to the bytes it came from.
  uint8_t header[kDatagramHeaderSize];
  accepted.header.Encode(header);
  if (std::memcmp(header, bytes.data(), kDatagramHeaderSize) != 0) __builtin_trap();
  if (accepted.bodySize + kDatagramHeaderSize != size) __builtin_trap();
  if (accepted.extendedAck) {
    uint64_t visited = 0;
    accepted.extendedAck->ForEachAcknowledged([&](uint32_t serial) {
      if (serial < accepted.extendedAck->low || serial > accepted.extendedAck->high)
        __builtin_trap();
      ++visited;
    });
    if (accepted.extendedAck->words.size() * 4 + 16 > accepted.bodySize) __builtin_trap();
    (void)visited;
  }
  return 0;
}

}  // namespace datagram_fuzz
