/*
 * Protects payloads with one queue of encryption data, opens them with a second, and compares the
 * verdict, the form and the recovered bytes. A Direction holds both queues, so a test sends
 * through one and checks through the other, and switching just one of them puts the two ends out
 * of step. Checking a sealed packet also changes what the receiving queue remembers, so the order
 * of checks within a test matters. Times are plain microsecond numbers passed in by the test, so
 * nothing waits on a clock.
 */
#include "network/manager/packet_protection.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// Counts up from 0x41 and wraps after 0xFF, so neighbouring bytes differ and a shifted or swapped
// byte shows up in a comparison. Payload(3) is 41 42 43.
std::vector<uint8_t> Payload(size_t length) {
  std::vector<uint8_t> bytes(length);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0x41});
  return bytes;
}

// A matching pair of queues for one direction: the sender's and the
// receiver's, both in the initial form or both switched to one sealed key.
struct Direction {
  ChannelRole sender;
  EncryptionDataQueue send;
  EncryptionDataQueue receive;

  // Each queue gets its own copy of the initial data, chosen by the sender's role because both
  // ends of one direction must start alike. For the sealed form the same raw bytes and key go into
  // both queues, whichever role sends.
  Direction(ChannelRole from, PacketForm form)
      : sender(from), send(Initial(from), 0), receive(Initial(from), 0) {
    if (form == PacketForm::Sealed) {
      AeadKey key{};
      key.fill(0x3C);
      const std::vector<uint8_t> raw(32, 0x11);
      AddServerEncryptionData(send, raw, key);
      AddServerEncryptionData(receive, raw, key);
      // Adding leaves the key pending; packets keep the old form until ActivateNext makes it
      // current, so both ends need this step.
      ActivateNext(send, 0);
      ActivateNext(receive, 0);
    }
  }

  static std::unique_ptr<AEncryptionData> Initial(ChannelRole from) {
    if (from == ChannelRole::Client) return InitialClientEncryptionData().Copy();
    return InitialServerEncryptionData().Copy();
  }

  ChannelRole Receiver() const {
    return sender == ChannelRole::Client ? ChannelRole::Server : ChannelRole::Client;
  }

  std::vector<uint8_t> Protect(const std::vector<uint8_t>& payload, int32_t clientId = 7) {
    std::vector<uint8_t> packet;
    EXPECT_TRUE(ProtectPacket(send.Current(), sender, clientId, payload, packet));
    return packet;
  }

  // Passes the receiving role where Protect passes the sending one. The packet is taken by mutable
  // reference, so tests that need the same bytes again hand in a copy.
  CheckedPacket Check(std::vector<uint8_t>& packet, uint64_t nowUs = 0, int32_t clientId = 7) {
    return CheckPacket(receive, Receiver(), clientId, packet, nowUs);
  }
};

std::string Name(ChannelRole role, PacketForm form, size_t length) {
  return std::string(role == ChannelRole::Client ? "client" : "server") +
         (form == PacketForm::Crc ? " crc " : " sealed ") + std::to_string(length);
}

TEST(PacketProtection, ReflectedCrc32OfTheCheckString) {
  const std::string text = "123456789";
  EXPECT_EQ(PacketCrc32(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
            0xCBF43926u);
}

TEST(PacketProtection, EveryPayloadLengthArrivesIntactInBothFormsAndDirections) {
  for (const ChannelRole role : {ChannelRole::Client, ChannelRole::Server}) {
    for (const PacketForm form : {PacketForm::Crc, PacketForm::Sealed}) {
      Direction direction(role, form);
      // The lengths fall on both sides of the four-byte word: 0, 1 and 3 hold no whole word, 4, 8
      // and 64 divide evenly, and 5, 7 and 13 leave a tail. One Direction serves them all, so
      // later sealed packets are opened by a queue that has already taken earlier ones.
      for (const size_t length : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 13u, 64u, 1200u}) {
        SCOPED_TRACE(Name(role, form, length));
        const std::vector<uint8_t> payload = Payload(length);
        std::vector<uint8_t> packet = direction.Protect(payload);
        EXPECT_EQ(packet.size(), ProtectedSize(form, length));
        // Under four bytes the CRC form leaves the payload readable, so a difference is expected
        // only from one whole word up. In a sealed packet the comparison starts after the first 8
        // bytes.
        if (length >= 4) {
          EXPECT_FALSE(std::equal(payload.begin(), payload.end(),
                                  packet.begin() + (form == PacketForm::Sealed ? 8 : 0)));
        }
        const CheckedPacket checked = direction.Check(packet);
        ASSERT_EQ(checked.result, PacketCheckResult::Accepted);
        EXPECT_EQ(checked.form, form);
        EXPECT_EQ(std::vector<uint8_t>(checked.payload.begin(), checked.payload.end()), payload);
      }
    }
  }
}

TEST(PacketProtection, CrcFormPayloadsUnderAWordAreOnlyFollowedByTheirCrc) {
  Direction direction(ChannelRole::Client, PacketForm::Crc);
  const std::vector<uint8_t> payload = {0xAB, 0xCD, 0xEF};
  const std::vector<uint8_t> packet = direction.Protect(payload);
  // Three payload bytes and a four-byte CRC.
  ASSERT_EQ(packet.size(), 7u);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), packet.begin()));
  const uint32_t crc = PacketCrc32(payload);
  // The trailer is stored lowest byte first. The top byte is widened to unsigned before its shift,
  // because as an int a value of 0x80 or more would be moved into the sign bit.
  EXPECT_EQ(packet[3] | packet[4] << 8 | packet[5] << 16 | static_cast<uint32_t>(packet[6]) << 24,
            crc);
}

TEST(PacketProtection, AnyFlippedByteIsRefused) {
  for (const ChannelRole role : {ChannelRole::Client, ChannelRole::Server}) {
    for (const PacketForm form : {PacketForm::Crc, PacketForm::Sealed}) {
      Direction direction(role, form);
      const std::vector<uint8_t> packet = direction.Protect(Payload(23));
      const PacketCheckResult expected =
          form == PacketForm::Crc ? PacketCheckResult::CrcMismatch : PacketCheckResult::TagMismatch;
      // Runs over the whole packet, so the trailer is damaged as well as the payload: 23 + 4 = 27
      // positions in the CRC form. The same sealed packet is retried at each position, so a failed
      // check must not mark it as seen, or later rounds would report Replayed instead of
      // TagMismatch.
      for (size_t at = 0; at < packet.size(); ++at) {
        SCOPED_TRACE(Name(role, form, at));
        std::vector<uint8_t> damaged = packet;
        damaged[at] ^= 0x10;
        EXPECT_EQ(direction.Check(damaged).result, expected);
      }
    }
  }
}

TEST(PacketProtection, PacketsShorterThanTheirTrailerAreRefusedAsTooShort) {
  Direction crc(ChannelRole::Client, PacketForm::Crc);
  Direction sealed(ChannelRole::Client, PacketForm::Sealed);
  for (const size_t length : {0u, 3u}) {
    std::vector<uint8_t> packet(length, 0);
    EXPECT_EQ(crc.Check(packet).result, PacketCheckResult::TooShort);
  }
  // One byte less than a sealed packet with an empty payload needs.
  std::vector<uint8_t> sealedShort(kPacketProtectionOverhead - 1, 0);
  EXPECT_EQ(sealed.Check(sealedShort).result, PacketCheckResult::TooShort);
  // An empty payload under the CRC form is exactly its trailer.
  std::vector<uint8_t> empty = crc.Protect({});
  EXPECT_EQ(crc.Check(empty).result, PacketCheckResult::Accepted);
}

TEST(PacketProtection, SealedPacketsAreTakenOnceEvenOutOfOrder) {
  Direction direction(ChannelRole::Server, PacketForm::Sealed);
  const std::vector<uint8_t> first = direction.Protect(Payload(10));
  const std::vector<uint8_t> second = direction.Protect(Payload(10));
  // The second packet arrives first. Accepting the older one afterwards and then refusing both
  // repeats means the receiver can't just compare against the highest packet it has seen.
  std::vector<uint8_t> copy = second;
  EXPECT_EQ(direction.Check(copy).result, PacketCheckResult::Accepted);
  copy = first;
  EXPECT_EQ(direction.Check(copy).result, PacketCheckResult::Accepted);
  copy = first;
  EXPECT_EQ(direction.Check(copy).result, PacketCheckResult::Replayed);
  copy = second;
  EXPECT_EQ(direction.Check(copy).result, PacketCheckResult::Replayed);
}

TEST(PacketProtection, CrcFormDependsOnDirectionAndClient) {
  const std::vector<uint8_t> payload = Payload(16);
  Direction fromClient(ChannelRole::Client, PacketForm::Crc);
  // The same packet read as if the server had sent it restores other words.
  std::vector<uint8_t> packet = fromClient.Protect(payload);
  // Gives the sender's own role where Check would give the receiver's.
  EXPECT_EQ(CheckPacket(fromClient.receive, ChannelRole::Client, 7, packet, 0).result,
            PacketCheckResult::CrcMismatch);
  packet = fromClient.Protect(payload, 7);
  // Protected for client 7 but checked as client 8.
  EXPECT_EQ(fromClient.Check(packet, 0, 8).result, PacketCheckResult::CrcMismatch);
}

TEST(PacketProtection, ThePreviousFormIsTriedOnlyWithinFiveSecondsOfTheSwitch) {
  Direction direction(ChannelRole::Client, PacketForm::Crc);
  const std::vector<uint8_t> late = direction.Protect(Payload(30));
  AeadKey key{};
  // Only the receiving queue gets the key and switches, so the packet made above stays in the CRC
  // form the receiver has just left.
  ASSERT_TRUE(AddClientEncryptionData(direction.receive, std::vector<uint8_t>(32, 1), key));
  const uint64_t switchedAt = 10'000'000;
  ASSERT_TRUE(ActivateNext(direction.receive, switchedAt));

  std::vector<uint8_t> copy = late;
  const CheckedPacket within = direction.Check(copy, switchedAt + 4'000'000);
  EXPECT_EQ(within.result, PacketCheckResult::Accepted);
  EXPECT_EQ(within.form, PacketForm::Crc);
  EXPECT_EQ(std::vector<uint8_t>(within.payload.begin(), within.payload.end()), Payload(30));

  copy = late;
  // The end of the window is exclusive: with the switch at 10 s, 14 s is still inside and exactly
  // 15 s is not. From then on the current form's verdict is reported, hence Sealed with a tag
  // mismatch.
  const CheckedPacket after = direction.Check(copy, switchedAt + 5'000'000);
  EXPECT_EQ(after.result, PacketCheckResult::TagMismatch);
  EXPECT_EQ(after.form, PacketForm::Sealed);
}

// The other end seals from the packet after its switching one; when a
// later packet overtakes that one (the switching datagram lost and sent
// again), its messages, already acknowledged by the transport, must not be
// lost: the pending key opens it.
TEST(PacketProtection, ASealedPacketThatOvertakesTheSwitchIsTakenWithThePendingKey) {
  Direction direction(ChannelRole::Client, PacketForm::Crc);
  AeadKey key{};
  key.fill(0x5A);
  const std::vector<uint8_t> raw(32, 0x22);
  ASSERT_TRUE(AddClientEncryptionData(direction.send, raw, key));
  ASSERT_TRUE(AddClientEncryptionData(direction.receive, raw, key));
  // The sender's key is still pending here, so this packet goes out in the CRC form; the one after
  // ActivateNext is sealed.
  std::vector<uint8_t> switching = direction.Protect(Payload(20));
  ASSERT_TRUE(ActivateNext(direction.send, 0));
  const std::vector<uint8_t> sealed = direction.Protect(Payload(40));

  std::vector<uint8_t> early = sealed;
  const CheckedPacket overtaking = direction.Check(early, 1'000'000);
  ASSERT_EQ(overtaking.result, PacketCheckResult::Accepted);
  EXPECT_EQ(overtaking.form, PacketForm::Sealed);
  EXPECT_EQ(std::vector<uint8_t>(overtaking.payload.begin(), overtaking.payload.end()),
            Payload(40));

  const CheckedPacket switched = direction.Check(switching, 1'000'000);
  EXPECT_EQ(switched.result, PacketCheckResult::Accepted);
  EXPECT_EQ(switched.form, PacketForm::Crc);
  // The switch must keep the record of what the pending key has already opened. If it started
  // afresh, the sealed packet would be accepted a second time below.
  ASSERT_TRUE(ActivateNext(direction.receive, 1'000'000));
  std::vector<uint8_t> again = sealed;
  EXPECT_EQ(direction.Check(again, 1'100'000).result, PacketCheckResult::Replayed);

  // A packet sealed with a key the receiver does not hold is still refused.
  Direction stranger(ChannelRole::Client, PacketForm::Crc);
  AeadKey other{};
  other.fill(0x77);
  ASSERT_TRUE(AddClientEncryptionData(stranger.send, raw, other));
  ASSERT_TRUE(ActivateNext(stranger.send, 0));
  std::vector<uint8_t> forged = stranger.Protect(Payload(40));
  // The raw bytes match the sender's and only the AEAD key differs, 0x5A against 0x77, so the key
  // alone has to cause the refusal.
  ASSERT_TRUE(AddClientEncryptionData(stranger.receive, raw, key));
  EXPECT_NE(stranger.Check(forged, 1'000'000).result, PacketCheckResult::Accepted);
}

}  // namespace
