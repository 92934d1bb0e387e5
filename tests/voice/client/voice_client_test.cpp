/*
 * Checks the voice client at the byte level by joining it to one end of a direct channel pair and
 * looking at what crosses. In the sending tests the far end records each message's flags and
 * bytes, which are compared with the wire layout: an 11-byte header, the body and, for voice data,
 * a recipient table closed by its count. In the receiving tests hand-built messages go in at the
 * far end, and a recording receiver shows which of them the client passes on. The last tests cover
 * the wire helpers alone, without a channel. A client needs its channel first, and to send packets
 * also transmit switched on before its recipients are set.
 */
#include "voice/client/voice_client.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/voice/support/voice_test_players.h"
#include "voice/wire/voice_send.h"
#include "voice/wire/voice_wire.h"

namespace {

using voice_test::MakePacket;
using voice_wire::Recipient;

// A client whose channel's far end records what arrives.
class VoiceClientTest : public testing::Test {
 protected:
  // The client holds the near end and Record listens on the far one, with this fixture as its
  // context.
  VoiceClientTest() {
    auto [near, far] = DirectChannel::MakePair(clock_);
    near_ = near;
    far_ = far;
    far_->SetReceiveHandler(&Record, this);
    client_->SetChannel(near_);
  }
  // The client lets go of the channel before it is closed, while the fixture that serves as the
  // handler's context still exists.
  ~VoiceClientTest() override {
    client_->SetChannel({});
    near_->Close();
  }

  // Static to fit the channel's callback, with the fixture coming back through context. The bytes
  // are copied, and flags_ and sent_ grow together, so one index in both means the same message.
  static uint32_t Record(NetMessage& message, uint32_t, void* context) {
    auto* test = static_cast<VoiceClientTest*>(context);
    test->flags_.push_back(message.GetFlags());
    test->sent_.emplace_back(message.GetData(), message.GetData() + message.GetDataSize());
    return net_message_state::kReceived;
  }

  ManualNetClock clock_;
  Ref<DirectChannel> near_;
  Ref<DirectChannel> far_;
  // Endpoint id 20, with announcements accepted. Passing true instead makes a client that ignores
  // them, as a later test shows.
  Ref<VoiceClient> client_{new VoiceClient(20, false)};
  std::vector<uint16_t> flags_;
  std::vector<std::vector<uint8_t>> sent_;
};

TEST_F(VoiceClientTest, SendsVoiceDataWithTheRecipientTableAndCountLast) {
  client_->SetTransmit(true);
  // The packet's mode 0x05 is merged into each recipient's flags on sending: 0x40 becomes 0x45 and
  // 0x00 becomes 0x05.
  const std::vector<Recipient> recipients = {{21, 0x40}, {2, 0x00}};
  client_->SetRecipients(recipients);
  const std::vector<uint8_t> packet = MakePacket(20, 160, 0x05);
  ASSERT_TRUE(client_->SendPacket(packet));
  ASSERT_EQ(sent_.size(), 1u);
  const std::vector<uint8_t>& message = sent_[0];
  // The mask leaves out the bits this test does not fix. Compared with the guaranteed announcement
  // below, bit 0x8000 is absent.
  EXPECT_EQ(flags_[0] & 0xDA3F, 0x0008);
  // Header 11, then the packet, 8 bytes for each of the two recipients and 1 for the count. The
  // body length leaves out the header, hence packet size plus 17.
  ASSERT_EQ(message.size(), 11 + packet.size() + 8 * 2 + 1);
  voice_wire::MessageHeader header;
  ASSERT_TRUE(voice_wire::ReadMessageHeader(message.data(), message.size(), header));
  EXPECT_EQ(header.endpointId, 20u);
  EXPECT_EQ(header.kind, 7);
  EXPECT_EQ(header.bodyLength, packet.size() + 17);
  EXPECT_TRUE(std::equal(packet.begin(), packet.end(), message.begin() + 11));
  const uint8_t* table = message.data() + 11 + packet.size();
  EXPECT_EQ(voice_wire::ReadRecipient(table).playerId, 21u);
  EXPECT_EQ(voice_wire::ReadRecipient(table).flags, 0x45);
  EXPECT_EQ(voice_wire::ReadRecipient(table + 8).playerId, 2u);
  EXPECT_EQ(voice_wire::ReadRecipient(table + 8).flags, 0x05);
  // The last three bytes of an 8-byte entry must go out as zero. The OR is zero only if each of
  // them is.
  EXPECT_EQ(table[5] | table[6] | table[7], 0);
  EXPECT_EQ(message.back(), 2);
}

TEST_F(VoiceClientTest, SendsNothingWithoutOrWithTooManyRecipients) {
  const std::vector<uint8_t> packet = MakePacket(20);
  client_->SetTransmit(true);
  EXPECT_FALSE(client_->SendPacket(packet));

  // The count travels in one byte, so 256 recipients cannot be expressed at all.
  std::vector<Recipient> recipients(256, Recipient{21, 0});
  client_->SetRecipients(recipients);
  EXPECT_FALSE(client_->SendPacket(packet));
  recipients.pop_back();
  client_->SetRecipients(recipients);
  // 255 recipients fit no 1438-byte message either, but the table is built.
  EXPECT_FALSE(client_->SendPacket(packet));
  // 100 entries take 800 bytes, 812 with header and count, which leaves room for the packet in
  // 1438.
  recipients.resize(100);
  client_->SetRecipients(recipients);
  EXPECT_TRUE(client_->SendPacket(packet));

  // Not transmitting empties the list.
  client_->SetTransmit(false);
  // The same list was accepted a moment ago. With transmit off it is not even stored, so the count
  // of sent messages stays at one.
  client_->SetRecipients(recipients);
  EXPECT_TRUE(client_->Recipients().empty());
  EXPECT_FALSE(client_->SendPacket(packet));
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(VoiceClientTest, RefusesAPacketWhoseLengthDisagreesWithItsHeader) {
  client_->SetTransmit(true);
  const std::vector<Recipient> recipients = {{21, 0}};
  client_->SetRecipients(recipients);
  std::vector<uint8_t> packet = MakePacket(20);
  // One byte more than the body length in the packet's header accounts for. The 10-byte packet
  // below fails earlier, as a packet header alone takes 17.
  packet.push_back(0);
  EXPECT_FALSE(client_->SendPacket(packet));
  EXPECT_FALSE(client_->SendPacket(std::vector<uint8_t>(10)));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(VoiceClientTest, AnnouncesItsCodecGuaranteed) {
  const uint8_t descriptor[3] = {4, 0x40, 0x1F};
  ASSERT_TRUE(client_->SendAnnouncement(descriptor));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(flags_[0] & 0xDA3F, 0x8008);
  // Four magic bytes, the endpoint id 20 in four bytes, kind 1, the length 3 in two bytes, then
  // the descriptor unchanged. Numbers are little-endian.
  EXPECT_EQ(sent_[0], (std::vector<uint8_t>{0x27, 0xA0, 0xC1, 0xC1, 20, 0, 0, 0, 1, 3, 0, 4, 0x40, 0x1F}));
}

// The two counts say how many announcements and packets the receiver should get from the one
// message.
struct ReceivedCase {
  const char* what;
  std::vector<uint8_t> message;
  size_t announcements;
  size_t packets;
};

class VoiceClientReceives : public VoiceClientTest, public testing::WithParamInterface<ReceivedCase> {};

// Builds a message as it comes from endpoint 2 with kind 7. The packet is taken by value because
// the recipient count is appended to it, and the body length must include that byte.
std::vector<uint8_t> Relayed(std::vector<uint8_t> packet, uint8_t count = 0) {
  std::vector<uint8_t> message(11);
  packet.push_back(count);
  voice_wire::WriteMessageHeader(message.data(), {2, 7, static_cast<uint16_t>(packet.size())});
  message.insert(message.end(), packet.begin(), packet.end());
  return message;
}

TEST_P(VoiceClientReceives, OnlyWellFormedMessages) {
  voice_test::RecordingReceiver receiver;
  client_->SetReceiver(&receiver);
  // The receiver is checked right after this call with no clock advanced, so the pair has to
  // deliver during the send.
  ASSERT_TRUE(SendVoiceCopy(*far_, GetParam().message.data(), static_cast<uint32_t>(GetParam().message.size()),
                            voice_wire::kVoiceFlag));
  EXPECT_EQ(receiver.Announcements().size(), GetParam().announcements) << GetParam().what;
  EXPECT_EQ(receiver.Packets().size(), GetParam().packets) << GetParam().what;
  // The receiver is a local and the client outlives it, so it is detached first.
  client_->SetReceiver(nullptr);
}

// Each refused case breaks one rule: a table count of 1 with no entry behind it, no samples, a
// length of 4 with 3 bytes present, a changed first magic byte, and 10 bytes where the header
// needs 11.
INSTANTIATE_TEST_SUITE_P(
    Messages, VoiceClientReceives,
    testing::Values(ReceivedCase{"a relayed packet", Relayed(MakePacket(21)), 0, 1},
                    ReceivedCase{"a packet with a table", Relayed(MakePacket(21), 1), 0, 0},
                    ReceivedCase{"a packet without samples", Relayed(MakePacket(21, 0)), 0, 0},
                    ReceivedCase{"an announcement", {0x27, 0xA0, 0xC1, 0xC1, 21, 0, 0, 0, 1, 3, 0, 4, 0x40, 0x1F}, 1, 0},
                    ReceivedCase{"a body beyond the data", {0x27, 0xA0, 0xC1, 0xC1, 21, 0, 0, 0, 1, 4, 0, 4, 0x40, 0x1F}, 0, 0},
                    ReceivedCase{"another magic", {0x28, 0xA0, 0xC1, 0xC1, 21, 0, 0, 0, 1, 3, 0, 4, 0x40, 0x1F}, 0, 0},
                    ReceivedCase{"a short header", {0x27, 0xA0, 0xC1, 0xC1, 21, 0, 0, 0, 1, 0}, 0, 0}));

// The same bytes reach the receiver in the case "an announcement" above, so the constructor's
// second argument makes the difference.
TEST_F(VoiceClientTest, AClientWithReplaysDisabledIgnoresAnnouncements) {
  const Ref<VoiceClient> own(new VoiceClient(2, true));
  auto [near, far] = DirectChannel::MakePair(clock_);
  own->SetChannel(near);
  voice_test::RecordingReceiver receiver;
  own->SetReceiver(&receiver);
  const std::vector<uint8_t> announcement = {0x27, 0xA0, 0xC1, 0xC1, 21, 0, 0, 0, 1, 3, 0, 4, 0x40, 0x1F};
  SendVoiceCopy(*far, announcement.data(), static_cast<uint32_t>(announcement.size()), voice_wire::kGuaranteedVoiceFlags);
  EXPECT_TRUE(receiver.Announcements().empty());
  own->SetChannel({});
  near->Close();
}

TEST_F(VoiceClientTest, TheGamesVoiceChannelSetsTheModeKind) {
  client_->SetInteger(0);
  EXPECT_EQ(client_->Mode(), 5);
  client_->SetInteger(5);
  EXPECT_EQ(client_->Mode(), 0);
  client_->SetInteger(2);
  EXPECT_EQ(client_->Mode(), 2);
}

// A swap undoes itself, so going to the mode kind and back must give every channel from 0 to 9
// again.
TEST(VoiceWire, TheGamesChannelZeroAndFiveSwapAsModeKinds) {
  EXPECT_EQ(voice_wire::ModeKindOfChannel(0), 5);
  EXPECT_EQ(voice_wire::ModeKindOfChannel(5), 0);
  EXPECT_EQ(voice_wire::ModeKindOfChannel(3), 3);
  for (uint8_t channel = 0; channel < 10; ++channel) {
    EXPECT_EQ(voice_wire::ChannelOfModeKind(voice_wire::ModeKindOfChannel(channel)), channel);
  }
}

// Fields lie packed without padding: speaker 0 to 3, mode 4, start sample 5 to 12, sample count 13
// and 14, body length 15 and 16. The values have differing bytes, so a reversed order shows. One
// byte short of 17 is refused.
TEST(VoiceWire, APacketHeaderKeepsItsFieldsLittleEndian) {
  voice_wire::PacketHeader header;
  header.speakerId = 0x01020304;
  header.mode = 0xC2;
  header.startSample = 0x1122334455667788ull;
  header.sampleCount = 0xABCD;
  header.bodyLength = 0x0102;
  uint8_t bytes[17];
  voice_wire::WritePacketHeader(bytes, header);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[4], 0xC2);
  EXPECT_EQ(bytes[5], 0x88);
  EXPECT_EQ(bytes[12], 0x11);
  EXPECT_EQ(bytes[13], 0xCD);
  EXPECT_EQ(bytes[16], 0x01);
  voice_wire::PacketHeader read;
  ASSERT_TRUE(voice_wire::ReadPacketHeader(bytes, sizeof bytes, read));
  EXPECT_EQ(read.startSample, header.startSample);
  EXPECT_EQ(read.sampleCount, header.sampleCount);
  EXPECT_FALSE(voice_wire::ReadPacketHeader(bytes, 16, read));
}

}  // namespace
