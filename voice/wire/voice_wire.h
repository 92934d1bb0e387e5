#pragma once
// The voice messages as they travel inside transport messages (all integers
// little-endian, offsets from the start of the transport message's data):
// an 11-byte message header, then the body. A VoiceData body is one voice
// packet (a 17-byte header, then entries), a recipient table of 8-byte
// entries and a recipient count byte last.

#include <cstddef>
#include <cstdint>

namespace voice_wire {

inline constexpr uint32_t kMagic = 0xC1C1A027;
inline constexpr size_t kMessageHeaderSize = 11;
inline constexpr size_t kPacketHeaderSize = 17;
inline constexpr size_t kRecipientSize = 8;
// A client may address at most this many recipients in one message.
inline constexpr size_t kMaxRecipients = 255;
// The largest codec descriptor the server keeps.
inline constexpr size_t kMaxAnnouncementBody = 256;

// Transport flags of the voice messages: every one carries 0x0008.
inline constexpr uint16_t kVoiceFlag = 0x0008;
inline constexpr uint16_t kGuaranteedVoiceFlags = 0x8008;

enum class MessageKind : uint8_t {
  kCodecAnnounce = 1,
  kLeave = 4,
  kVoiceData = 7,
};

// Packet entries: a 16-bit value n, then n = 2 a 16-bit silent run, n = 0
// the end, else n bytes of one codec frame.
inline constexpr uint16_t kEntryEnd = 0;
inline constexpr uint16_t kEntrySilence = 2;

// Mode kinds of the packet's mode byte (bits 0 to 5); bits 6 and 7 are two
// output flags.
inline constexpr uint8_t kModeKindMask = 0x3F;
inline constexpr uint8_t kModeKindRadio = 2;
inline constexpr uint8_t kModeKindPublicAddress = 3;
inline constexpr uint8_t kModeKindMegaphone = 4;

struct MessageHeader {
  uint32_t endpointId = 0;
  uint8_t kind = 0;
  uint16_t bodyLength = 0;
};

struct PacketHeader {
  uint32_t speakerId = 0;
  uint8_t mode = 0;
  uint64_t startSample = 0;
  uint16_t sampleCount = 0;
  // From the end of the header to the end of the packet, terminator included.
  uint16_t bodyLength = 0;
};

struct Recipient {
  uint32_t playerId = 0;
  uint8_t flags = 0;
};

// The header of a message of `size` bytes: false unless it holds the header
// and its body, and the magic matches.
bool ReadMessageHeader(const uint8_t* data, size_t size, MessageHeader& header);
void WriteMessageHeader(uint8_t* out, const MessageHeader& header);

// False when fewer than kPacketHeaderSize bytes are given.
bool ReadPacketHeader(const uint8_t* data, size_t size, PacketHeader& header);
void WritePacketHeader(uint8_t* out, const PacketHeader& header);

Recipient ReadRecipient(const uint8_t* data);
// The reserved bytes are written as zero.
void WriteRecipient(uint8_t* out, const Recipient& recipient);

// The mode kind of the game's voice channel number and back: 0 and 5 swap.
uint8_t ModeKindOfChannel(uint8_t channel);
uint8_t ChannelOfModeKind(uint8_t kind);

uint16_t ReadLe16(const uint8_t* at);
uint32_t ReadLe32(const uint8_t* at);
void WriteLe16(uint8_t* at, uint16_t value);
void WriteLe32(uint8_t* at, uint32_t value);

}  // namespace voice_wire
