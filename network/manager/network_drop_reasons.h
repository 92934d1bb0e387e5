/*
 * Fixed texts for the reason argument of NetworkComponent::CountDrop, a plain const char*; as
 * string literals they live for the whole run, so a kept pointer never dangles.
 */
#pragma once
// The reasons for which the network components drop received packets and
// messages, as the drop counters name them.
namespace network_drop_reason {
inline constexpr const char* kNoFormat = "no format";
inline constexpr const char* kTypeOutOfRange = "type out of range";
// Tied to kMaxContainerMessages: 256 announced messages are within the limit, 257 lose the whole
// container.
inline constexpr const char* kTooManyMessages = "container of too many messages";
// Tied to kMaxReceivedPayload: a remote client's 16384 bytes are within the limit, 16385 are
// refused unread.
inline constexpr const char* kPacketTooLarge = "packet too large";
inline constexpr const char* kNoConnection = "no connection";
inline constexpr const char* kTooShort = "packet too short";
inline constexpr const char* kCrcMismatch = "CRC mismatch";
inline constexpr const char* kTagMismatch = "tag mismatch";
inline constexpr const char* kReplayed = "replayed packet";
inline constexpr const char* kCommandNotSealed = "command outside a sealed packet";
inline constexpr const char* kSecondPublicKey = "second public key";
inline constexpr const char* kKeyQueueFull = "too many pending keys";
inline constexpr const char* kKeyOutOfOrder = "key acknowledged out of order";
inline constexpr const char* kFileRefused = "file transfer refused";
}  // namespace network_drop_reason
