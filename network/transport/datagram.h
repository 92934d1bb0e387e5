#pragma once
// The datagram every transport message travels as: a 24-byte little-endian
// header (length, flags, checksum, serial, acknowledgement) and the body.
// WIRE.md in this folder describes the bytes for tools outside the server.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace net_flags {
inline constexpr uint16_t kGuaranteed = 0x8000;
inline constexpr uint16_t kUrgent = 0x4000;
inline constexpr uint16_t kOrdered = 0x2000;
inline constexpr uint16_t kUnsequenced = 0x1000;
inline constexpr uint16_t kSetUp = 0x0800;
inline constexpr uint16_t kTimingReply = 0x0400;
inline constexpr uint16_t kTimingRequest = 0x0200;
inline constexpr uint16_t kBandwidthReport = 0x0100;
inline constexpr uint16_t kPaired = 0x0080;
inline constexpr uint16_t kControl = 0x0040;
inline constexpr uint16_t kSplitPart = 0x0020;
inline constexpr uint16_t kLastPart = 0x0010;
inline constexpr uint16_t kIgnored = 0x0008;
inline constexpr uint16_t kSessionControl = 0x0001;

// The bits the session layer may change, and those only the transport sets.
inline constexpr uint16_t kSessionSettable = 0xDA3F;
inline constexpr uint16_t kTransportOwned = 0x25C0;
// Any of these means the acknowledgement bits are 32 wide and the extra
// field follows them.
inline constexpr uint16_t kExtraField = kOrdered | kTimingReply | kBandwidthReport;
}  // namespace net_flags

inline constexpr size_t kDatagramHeaderSize = 24;
// IP and UDP headers plus the datagram header: maxPacketSize less this is
// the largest body.
inline constexpr size_t kDatagramOverhead = 52;
// The receive buffer of a peer.
inline constexpr size_t kMaxReceivedDatagram = 2047;

// Header field offsets.
inline constexpr size_t kLengthOffset = 0;
inline constexpr size_t kFlagsOffset = 2;
inline constexpr size_t kChecksumOffset = 4;
inline constexpr size_t kSerialOffset = 8;
inline constexpr size_t kAckBaseOffset = 12;
inline constexpr size_t kAckBitsOffset = 16;
inline constexpr size_t kExtraOffset = 20;

// Little-endian access to unaligned wire numbers.
uint16_t ReadLe16(const uint8_t* bytes);
uint32_t ReadLe32(const uint8_t* bytes);
uint64_t ReadLe64(const uint8_t* bytes);
void WriteLe16(uint8_t* bytes, uint16_t value);
void WriteLe32(uint8_t* bytes, uint32_t value);
void WriteLe64(uint8_t* bytes, uint64_t value);

struct DatagramHeader {
  uint16_t length = kDatagramHeaderSize;
  uint16_t flags = 0;
  uint32_t checksum = 0;
  uint32_t serial = 0;
  uint32_t ackBase = 1;
  // 64 bits in the wide form; only the low 32 travel when an extra-field
  // flag is set.
  uint64_t ackBits = 0;
  // Predecessor serial, reply delay or bandwidth report; meaningful only
  // with one of the extra-field flags.
  uint32_t extra = 0;

  bool HasExtraField() const { return (flags & net_flags::kExtraField) != 0; }
  // Number of acknowledgement bits this header carries: 32 or 64.
  int AckWidth() const { return HasExtraField() ? 32 : 64; }

  void Encode(uint8_t* out) const;
  static DatagramHeader Decode(const uint8_t* bytes);
};

// Clears the acknowledgement bits that would stand for serial 0 or below.
uint64_t ClampAckBits(uint32_t ackBase, uint64_t bits, int width);

// True when `size` bytes arrived with a matching length field and hold at
// least a header.
bool IsTransportDatagram(const uint8_t* bytes, size_t size);

// The extended acknowledgement a control datagram's body may carry.
inline constexpr uint32_t kExtendedAckMagic = 0xB18AC212;
inline constexpr size_t kExtendedAckMinBody = 20;

struct ExtendedAck {
  uint32_t bandwidthReport = 0;  // bytes per second, 0 for none
  uint32_t high = 0;
  uint32_t low = 0;
  // Word j covers serials low + 32j .. low + 32j + 31, bit 0 the lowest.
  std::vector<uint32_t> words;

  // Calls visit(serial) for every acknowledged serial, lowest first.
  template <class Visit>
  void ForEachAcknowledged(Visit&& visit) const {
    for (size_t j = 0; j < words.size(); ++j) {
      for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((words[j] >> bit & 1u) != 0) visit(low + static_cast<uint32_t>(j) * 32u + bit);
      }
    }
  }
};

// Reads the extended acknowledgement of a control body; none when the body
// is too short or does not start with the magic. Words are taken while they
// lie inside the body and end at or below the high serial.
std::optional<ExtendedAck> ParseExtendedAck(const uint8_t* body, size_t size);
// Writes an extended acknowledgement body.
std::vector<uint8_t> EncodeExtendedAck(const ExtendedAck& ack);
