#pragma once
// Obfuscation of datagrams on the wire with constants both ends derive from
// one shared 32-bit parameter. It is not encryption and hides nothing from
// anyone who has the program: it only keeps casual tools and middleboxes from
// reading or rewriting the header. Secrecy comes from the packet protection
// of the layers above.
//
// Bytes 0-1 (length) and 4-7 (checksum) stay clear. Bytes 2-3 and 8-23 are
// XORed with fixed masks drawn from RC4 keystreams; the body is XORed with a
// 2,048-byte table at an offset hashed from the clear serial. Every operation
// is its own inverse; the receiver unscrambles the header first so that the
// body sees the clear serial.

#include <array>
#include <cstddef>
#include <cstdint>

// The parameter both ends of every connection use.
uint32_t DefaultScramblerParameter();

class DatagramScrambler {
 public:
  static constexpr size_t kBodyTableSize = 2048;

  explicit DatagramScrambler(uint32_t parameter = DefaultScramblerParameter());

  // XORs bytes 2-3 and 8-23 of a datagram of at least 24 bytes.
  void ScrambleHeader(uint8_t* datagram) const;
  // XORs bytes 24 .. size-1, offset by the hash of `clearSerial`.
  void ScrambleBody(uint32_t clearSerial, uint8_t* datagram, size_t size) const;

  // The body table's starting offset for a serial.
  static uint32_t BodyOffset(uint32_t serial);

  const std::array<uint8_t, 2>& FlagsMask() const { return flagsMask_; }
  const std::array<uint8_t, 16>& TailMask() const { return tailMask_; }
  // The 2,048 bytes of the body table.
  const uint8_t* BodyTable() const { return bodyTable_.data(); }

 private:
  std::array<uint8_t, 2> flagsMask_{};
  std::array<uint8_t, 16> tailMask_{};
  // The table twice over, so that a body reads it without wrapping.
  std::array<uint8_t, 2 * kBodyTableSize> bodyTable_{};
};
