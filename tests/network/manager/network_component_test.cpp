/*
 * Joins a server side and a client side in one process and checks what they pass on, refuse, count
 * and log. A send encodes a frame, protects it with the channel's keys and parks the packet in the
 * sender's outbox; it moves only when a test delivers it, so tests can delay, reorder, damage or
 * repeat packets. Delivery runs ReceiveMessage on the other side, which leads to OnMessage, where
 * key messages are handled first and the rest recorded. Both sides share one clock and one set of
 * drop counters. The key exchange needs alternating deliveries that begin with the server's
 * packet, as in CompleteExchange().
 */
#include "network/manager/network_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/framing.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/login_queue_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_drop_reasons.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"
#include "tests/network/formats/test_frames.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::FrameEntry;
using vorn::test::Slot;

constexpr int32_t kClientId = 5;

// One side of the in-process link: encodes with the stand-in framing,
// protects through the component and keeps the packets for the test to
// deliver; records what reaches its dispatcher.
class TestSide final : public NetworkComponent {
 public:
  struct Received {
    int32_t from;
    int32_t type;
    NetworkMessageRef message;
  };

  // The base gets a reference to reader_ before that member is constructed, which the language
  // allows as long as the reader is not used until this constructor has finished.
  TestSide(ChannelRole role, NetDropCounters& drops, const NetClock& clock)
      : NetworkComponent(role, reader_, drops, clock), reader_(times_) {}

  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override {
    // A message the exchange takes is not recorded, so a test that finds received empty after key
    // traffic knows nothing leaked through to the dispatcher.
    if (HandleKeyMessage(from, message, type)) return;
    // The reference lets tests read the message after the dispatch that handed it over has
    // returned.
    received.push_back({from, type, NetworkMessageRef(&message)});
  }

  using NetworkComponent::SendMsg;
  // Sends one message as a frame of one entry. The using-declaration above keeps the base's other
  // overloads callable, which this override would otherwise hide; the object tests need one of
  // them.
  int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override {
    const FrameEntry entry{type, &message};
    return SendFrame(to, std::span(&entry, 1), flags);
  }

  // Returns 0 once the packet is in the outbox and -1 when encoding or protection fails, in which
  // case nothing is queued. Several entries go out as one container under one protection.
  int32_t SendFrame(int32_t to, std::span<const FrameEntry> entries, int32_t flags = 0) {
    const std::vector<uint8_t> frame = vorn::test::EncodeFrame(entries);
    // An empty result means the entries could not be encoded; leaving here keeps the counters
    // untouched.
    if (frame.empty()) return -1;
    bool carriesSwitch = false;
    for (const FrameEntry& entry : entries) {
      // Types are counted before protection, so a type's count also includes a message whose
      // protection then fails. The size is passed as 0, so this helper adds no bytes to the type.
      CountSentMessage(entry.type, 0, flags);
      // One switching message anywhere in a container marks the whole packet, because protection
      // works on the packet and not on its entries.
      carriesSwitch = carriesSwitch || IsKeySwitchType(entry.type);
    }
    std::vector<uint8_t> packet;
    if (!ProtectForSending(to, frame, carriesSwitch, packet)) return -1;
    // The frame's size is kept beside the packet because the difference between the two tells a
    // test which form protected it: kCrcTrailerSize for the old form, kPacketProtectionOverhead
    // for the sealed one.
    outbox.push_back({to, std::move(packet), frame.size()});
    return 0;
  }

  // Notes the player before the base runs, so the record stands whatever the base does with the
  // channel.
  void EndConnection(int32_t player, int32_t reason) override {
    ended.push_back(player);
    NetworkComponent::EndConnection(player, reason);
  }

  struct Outgoing {
    int32_t to;
    std::vector<uint8_t> packet;
    size_t frameSize;
  };
  std::vector<Outgoing> outbox;
  std::vector<Received> received;
  std::vector<int32_t> ended;

 private:
  // Must stay declared before reader_: members are constructed in declaration order, and reader_
  // is built from this list.
  FrameTimeList times_;
  FramingReader reader_;
};

// Channel 3 differs from the default 0, so the test of FillDefaults() can tell a kept value from a
// reset one.
NetworkMessageRef Chat(const char* text) {
  NetworkMessageRef message = CreateNetworkMessage(15);
  static_cast<NetworkChatRecord&>(*message).text = text;
  static_cast<NetworkChatRecord&>(*message).channel = 3;
  return message;
}

// The cast is unchecked, so the message must be a chat record, as type 15 creates.
const char* ChatText(const NetworkMessageRef& message) {
  return static_cast<NetworkChatRecord&>(*message).text.CStr();
}

// Serves both the key and its acknowledgement, which share one record. The length is not checked,
// so tests can build keys of 31 or 33 bytes on purpose.
NetworkMessageRef Key(int32_t type, const std::vector<uint8_t>& bytes) {
  NetworkMessageRef message = CreateNetworkMessage(type);
  auto& record = static_cast<NetworkPublicKeyRecord&>(*message);
  record.key.Resize(static_cast<int>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), record.key.Data());
  return message;
}

// The first type the registration left as an empty stand-in.
int32_t StandInType() {
  // Searches types 4 to 234 and skips reserved ones. The formats must be registered first, or
  // types that do have a format would match too.
  for (int32_t type = 4; type < 235; ++type) {
    if (NetworkMessageCatalogue(type).kind != NetworkMessageKind::Reserved &&
        GetRegisteredFormat(type) == nullptr)
      return type;
  }
  // No type qualified; the caller must check for this before it creates a message.
  return -1;
}

class NetworkComponentTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so channels, keys, counters and outboxes start
  // afresh every time.
  NetworkComponentTest() {
    RegisterFormats();
    // Each side names its channel after the other one: the server's is for player 5, the client's
    // for the server's id. Deliveries must pass the same ids as the sender.
    server.OpenChannel(kClientId);
    client.OpenChannel(kServerPlayerId);
    client.SetOwnPlayerId(kClientId);
    PlayerIdentity identity;
    identity.dpnid = kClientId;
    // Only the server gets an identity, which is why its checksum line names 'Survivor' while the
    // client's line names nobody.
    identity.name = "Survivor";
    server.Identities().push_back(identity);
  }

  // Hands every packet waiting on one side to the other.
  void DeliverToClient() {
    // Taking the whole queue out first means a packet is handed over once; answers land in the
    // other side's outbox and wait for the next delivery.
    auto packets = std::move(server.outbox);
    server.outbox.clear();
    for (auto& outgoing : packets) client.ReceiveMessage(kServerPlayerId, outgoing.packet);
  }
  void DeliverToServer() {
    auto packets = std::move(client.outbox);
    client.outbox.clear();
    for (auto& outgoing : packets) server.ReceiveMessage(kClientId, outgoing.packet);
  }

  // Four hops: the server's key, the client's key, the server's acknowledgement, the client's
  // acknowledgement. Skipping one leaves a direction in the old form. Packets already waiting in
  // an outbox travel along, so call it with both empty.
  void CompleteExchange() {
    server.StartKeyExchange(kClientId);
    DeliverToClient();
    DeliverToServer();
    DeliverToClient();
    DeliverToServer();
  }

  // Counts only drops charged to player 5 for one reason; use drops.Total() to cover everything
  // both sides refused.
  uint64_t Drops(const char* reason) const {
    return drops.For(DropSource::FromPlayer(kClientId), reason);
  }

  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  ManualNetClock clock{1};
  // Declared after the clock and before the two sides, since it is built from the first and handed
  // to the others.
  NetDropCounters drops{clock};
  TestSide server{ChannelRole::Server, drops, clock};
  TestSide client{ChannelRole::Client, drops, clock};
};

TEST_F(NetworkComponentTest, SingleMessagesAndContainersReachTheDispatcherInOrder) {
  const NetworkMessageRef hello = Chat("hello");
  // The time is set to a value of its own to show that it survives the trip along with the body.
  hello->time = 1234;
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *hello, 15, 0), 0);

  const NetworkMessageRef spyCam = CreateNetworkMessage(151);
  static_cast<NetworkSpyCamRecord&>(*spyCam).dpid = 77;
  const NetworkMessageRef second = Chat("second");
  const FrameEntry entries[] = {{151, spyCam.Get()}, {15, second.Get()}};
  ASSERT_EQ(client.SendFrame(kServerPlayerId, entries), 0);
  DeliverToServer();

  // One message from the single frame plus two from the container, in the order they were sent.
  ASSERT_EQ(server.received.size(), 3u);
  EXPECT_EQ(server.received[0].from, kClientId);
  EXPECT_EQ(server.received[0].type, 15);
  EXPECT_STREQ(ChatText(server.received[0].message), "hello");
  EXPECT_EQ(server.received[0].message->time, 1234);
  EXPECT_EQ(server.received[1].type, 151);
  EXPECT_EQ(static_cast<NetworkSpyCamRecord&>(*server.received[1].message).dpid, 77);
  EXPECT_STREQ(ChatText(server.received[2].message), "second");
  EXPECT_EQ(drops.Total(), 0u);
}

TEST_F(NetworkComponentTest, AMessageWithoutAFormatEndsItsContainerAndIsCountedOnce) {
  const int32_t standIn = StandInType();
  ASSERT_GE(standIn, 0);
  const NetworkMessageRef first = Chat("first");
  const NetworkMessageRef unreadable = CreateNetworkMessage(standIn);
  const NetworkMessageRef third = Chat("third");
  // The unreadable message sits in the middle: without a format its length is unknown, so the
  // reader cannot find where the third one begins.
  const FrameEntry entries[] = {{15, first.Get()}, {standIn, unreadable.Get()}, {15, third.Get()}};
  ASSERT_EQ(client.SendFrame(kServerPlayerId, entries), 0);
  ASSERT_EQ(client.SendFrame(kServerPlayerId, entries), 0);
  const FrameEntry alone[] = {{standIn, unreadable.Get()}};
  ASSERT_EQ(client.SendFrame(kServerPlayerId, alone), 0);
  DeliverToServer();

  ASSERT_EQ(server.received.size(), 2u);
  EXPECT_STREQ(ChatText(server.received[0].message), "first");
  EXPECT_STREQ(ChatText(server.received[1].message), "first");
  // Two containers and one lone message give one drop each. The third chat of a container is lost
  // with it but is not counted separately.
  EXPECT_EQ(Drops(network_drop_reason::kNoFormat), 3u);
  // One line per player and reason for each 10 s, with the period's count.
  drops.ReportAll();
  EXPECT_EQ(recorded.Texts(Slot::LstF),
            std::vector<std::string>{"Dropped 3 datagrams from player 5: no format"});
}

// Protects a hand-made frame as the client would.
std::vector<uint8_t> ClientPacket(TestSide& client, const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> packet;
  // The frame gets proper protection, so a later refusal comes from its content and not from its
  // checksum. The false says that it carries no key switch.
  EXPECT_TRUE(client.ProtectForSending(kServerPlayerId, frame, false, packet));
  return packet;
}

TEST_F(NetworkComponentTest, BadFramesAreDroppedWithTheirReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
    const char* reason;
  };
  // Type and message count are written seven bits to a byte, lowest first, with the top bit
  // meaning that more follows: 0xEB 0x01 is 107 + 1 * 128 = 235, and 0x81 0x02 is 1 + 2 * 128 =
  // 257.
  const Case cases[] = {
      // Type 235: beyond the table.
      {"type above 234", {0xEB, 0x01, 0, 0, 0, 0}, network_drop_reason::kTypeOutOfRange},
      // A container announcing 257 messages.
      {"257 messages", {0x03, 0, 0, 0, 0, 0x81, 0x02}, network_drop_reason::kTooManyMessages},
      // A chat whose body is missing: the decoder's reason.
      {"cut body", {0x0F, 0, 0, 0, 0}, "message items past the end of the packet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> packet = ClientPacket(client, c.frame);
    EXPECT_FALSE(server.ReceiveMessage(kClientId, packet));
    // The cases share one server and its counters, so each needs a reason of its own for the count
    // to be 1.
    EXPECT_EQ(Drops(c.reason), 1u);
  }
  EXPECT_TRUE(server.received.empty());

  // A container of 0 dispatches nothing and drops nothing.
  std::vector<uint8_t> empty = ClientPacket(client, {0x03, 0, 0, 0, 0, 0x00});
  EXPECT_TRUE(server.ReceiveMessage(kClientId, empty));
  // Still the three from the cases above, so the empty container added none.
  EXPECT_EQ(drops.Total(), 3u);
}

TEST_F(NetworkComponentTest, OversizedPayloadsAreRefusedBeforeAnyWork) {
  // One byte over the limit, the smallest size that must be refused.
  std::vector<uint8_t> packet(kMaxReceivedPayload + 1, 0);
  EXPECT_FALSE(server.ReceiveMessage(kClientId, packet));
  EXPECT_EQ(Drops(network_drop_reason::kPacketTooLarge), 1u);
  // Not even the traffic counters saw the packet, which shows that the size check comes before the
  // counting.
  EXPECT_TRUE(server.PlayerTraffic().empty());
}

TEST_F(NetworkComponentTest, ShortAndUnknownPacketsAreRefused) {
  std::vector<uint8_t> tiny = {1, 2, 3};
  EXPECT_FALSE(server.ReceiveMessage(kClientId, tiny));
  // Refused without a checksum line, but counted (and in the drop log)
  // like any other garbage.
  EXPECT_FALSE(recorded.Contains(Slot::LstF, "CRC packet mismatch"));
  EXPECT_EQ(drops.Total(), 1u);
  EXPECT_EQ(drops.For(DropSource::FromPlayer(kClientId), network_drop_reason::kTooShort), 1u);

  // Player 9 has no channel, so the lookup of the keys fails before the content of the packet
  // matters.
  std::vector<uint8_t> packet = ClientPacket(client, {0x0F, 0, 0, 0, 0});
  EXPECT_FALSE(server.ReceiveMessage(9, packet));
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF, "GetDContext failed for player 9 (receiving). The connection no longer exists"));
}

TEST_F(NetworkComponentTest, KeyExchangeSwitchesEachDirectionRightAfterItsAcknowledgement) {
  server.StartKeyExchange(kClientId);
  ASSERT_EQ(server.outbox.size(), 1u);
  DeliverToClient();  // PublicKey(K1)
  ASSERT_EQ(client.outbox.size(), 1u);
  DeliverToServer();  // PublicKey(K2)
  // The acknowledgement leaves under the old form; the next packet is sealed.
  ASSERT_EQ(server.outbox.size(), 1u);
  // The acknowledgement must still be in the old form, since the client can only switch its
  // receiving direction after reading it.
  EXPECT_EQ(server.outbox[0].packet.size(), server.outbox[0].frameSize + kCrcTrailerSize);
  const NetworkMessageRef after = Chat("sealed");
  ASSERT_EQ(server.SendMsg(kClientId, *after, 15, 0), 0);
  EXPECT_EQ(server.outbox[1].packet.size(), server.outbox[1].frameSize + kPacketProtectionOverhead);

  // Order matters within this delivery: the acknowledgement switches the client's receiving key,
  // and the chat behind it needs that key to open.
  DeliverToClient();  // PublicKeyAck(K2), then the sealed chat
  ASSERT_EQ(client.received.size(), 1u);
  EXPECT_STREQ(ChatText(client.received[0].message), "sealed");
  ASSERT_EQ(client.outbox.size(), 1u);
  // The same rule in the other direction: the client's acknowledgement goes out in the old form,
  // and its next packet is sealed.
  EXPECT_EQ(client.outbox[0].packet.size(), client.outbox[0].frameSize + kCrcTrailerSize);
  const NetworkMessageRef back = Chat("back");
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *back, 15, 0), 0);
  EXPECT_EQ(client.outbox[1].packet.size(), client.outbox[1].frameSize + kPacketProtectionOverhead);
  DeliverToServer();
  // Only the chat counts; the key messages that travelled with it were taken by
  // HandleKeyMessage().
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_STREQ(ChatText(server.received[0].message), "back");

  ChannelKeys& serverKeys = *server.Channel(kClientId);
  ChannelKeys& clientKeys = *client.Channel(kServerPlayerId);
  EXPECT_EQ(serverKeys.receive.Current().Form(), PacketForm::Sealed);
  EXPECT_EQ(clientKeys.receive.Current().Form(), PacketForm::Sealed);
  // What one side sends with, the other receives with. The two directions use different keys, as
  // the last of these three checks shows.
  EXPECT_EQ(serverKeys.receive.Current().RawKey(), clientKeys.send.Current().RawKey());
  EXPECT_EQ(serverKeys.send.Current().RawKey(), clientKeys.receive.Current().RawKey());
  EXPECT_NE(serverKeys.send.Current().RawKey(), serverKeys.receive.Current().RawKey());
  EXPECT_EQ(drops.Total(), 0u);
}

// The client seals from the packet after the one carrying its
// acknowledgement. When that acknowledgement is late (lost and sent again),
// the sealed packet reaches the server first: the login queue's preload
// answer it carries was already acknowledged by the transport and is never
// sent again, so the server must take it then, or the client waits in the
// queue until its preload time-out.
TEST_F(NetworkComponentTest, APreloadAnswerSealedBeforeTheServerSwitchedIsTaken) {
  server.StartKeyExchange(kClientId);
  DeliverToClient();  // PublicKey(K1)
  DeliverToServer();  // PublicKey(K2)
  DeliverToClient();  // PublicKeyAck(K2)
  // This is the client's own acknowledgement, held back here so that the sealed answer can arrive
  // before it.
  ASSERT_EQ(client.outbox.size(), 1u);
  NetworkMessageRef answer = CreateNetworkMessage(NetworkMessageLoginQueuePreloadCamDone::kType);
  static_cast<NetworkLoginQueuePreloadCamDoneRecord&>(*answer).dpid = kClientId;
  ASSERT_EQ(
      client.SendMsg(kServerPlayerId, *answer, NetworkMessageLoginQueuePreloadCamDone::kType, 0),
      0);
  ASSERT_EQ(client.outbox.size(), 2u);
  ASSERT_EQ(client.outbox[1].packet.size(), client.outbox[1].frameSize + kPacketProtectionOverhead);

  // The sealed answer overtakes the acknowledgement that switches.
  std::vector<uint8_t> sealed = client.outbox[1].packet;
  std::vector<uint8_t> acknowledgement = client.outbox[0].packet;
  client.outbox.clear();
  clock.Advance(20'000);
  // The server's current receiving form is still the old one, but it already holds K2 from the
  // client, so the sealed packet can be opened ahead of the switch.
  EXPECT_TRUE(server.ReceiveMessage(kClientId, sealed));
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].type, NetworkMessageLoginQueuePreloadCamDone::kType);
  EXPECT_EQ(static_cast<NetworkLoginQueuePreloadCamDoneRecord&>(*server.received[0].message).dpid,
            kClientId);
  // The late acknowledgement must still be accepted in the old form and complete the switch,
  // although a sealed packet has already been taken.
  EXPECT_TRUE(server.ReceiveMessage(kClientId, acknowledgement));
  EXPECT_EQ(server.Channel(kClientId)->receive.Current().Form(), PacketForm::Sealed);
  EXPECT_EQ(drops.Total(), 0u);

  // Later sealed packets go as usual, and the early one is not taken twice.
  const NetworkMessageRef later = Chat("later");
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *later, 15, 0), 0);
  DeliverToServer();
  ASSERT_EQ(server.received.size(), 2u);
  EXPECT_STREQ(ChatText(server.received[1].message), "later");
  // The packet opened before the switch must be remembered across it; otherwise this second copy
  // would be dispatched again.
  EXPECT_FALSE(server.ReceiveMessage(kClientId, sealed));
  EXPECT_EQ(Drops(network_drop_reason::kReplayed), 1u);
}

TEST_F(NetworkComponentTest, KeysOfAWrongLengthOrAtALowOrderPointAreRefused) {
  struct Case {
    std::vector<uint8_t> key;
    const char* line;
  };
  // Lengths 31 and 33 lie on either side of the required 32. The last key has the right length and
  // so reaches the later check of the key itself.
  const Case cases[] = {
      {std::vector<uint8_t>(31, 9), "Wrong PublicKeyLength"},
      {std::vector<uint8_t>(33, 9), "Wrong PublicKeyLength"},
      {std::vector<uint8_t>(32, 0), "VerifyPublicKey failed"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the comparison below proves exactly one line was written.
    recorded.Clear();
    const NetworkMessageRef key = Key(kPublicKeyType, c.key);
    ASSERT_EQ(server.SendMsg(kClientId, *key, kPublicKeyType, 1), 0);
    DeliverToClient();
    EXPECT_EQ(recorded.Texts(Slot::LstF), std::vector<std::string>{c.line});
    // A refused key leaves no trace: no answer goes out and no key waits to become current, so the
    // next case starts from the same state.
    EXPECT_TRUE(client.outbox.empty());
    EXPECT_EQ(client.Channel(kServerPlayerId)->receive.PendingCount(), 0u);
  }
}

TEST_F(NetworkComponentTest, TheLocalPlayerTakesNoPartInTheExchange) {
  // The channel is opened so that the silence below is a result of the local player's id and not
  // of a missing channel.
  server.OpenChannel(kLocalPlayerId);
  server.StartKeyExchange(kLocalPlayerId);
  EXPECT_TRUE(server.outbox.empty());
  // Has the right length, so the length check cannot be what stops it.
  const NetworkMessageRef key = Key(kPublicKeyType, std::vector<uint8_t>(32, 9));
  server.AddLocalMessage(kLocalPlayerId, kPublicKeyType, key.Get());
  EXPECT_TRUE(server.outbox.empty());
  EXPECT_TRUE(server.received.empty());
  EXPECT_EQ(server.Channel(kLocalPlayerId)->send.PendingCount(), 0u);
}

TEST_F(NetworkComponentTest, AnAcknowledgementOfAnotherKeyEndsTheConnection) {
  server.StartKeyExchange(kClientId);
  DeliverToClient();
  client.outbox.clear();  // K2 never reaches the server
  // A key of the right length that is not the K2 the client sent, so only the comparison with the
  // client's own key can refuse it.
  const NetworkMessageRef wrong = Key(kPublicKeyAckType, std::vector<uint8_t>(32, 0x42));
  ASSERT_EQ(server.SendMsg(kClientId, *wrong, kPublicKeyAckType, 1), 0);
  DeliverToClient();
  EXPECT_EQ(client.ended, std::vector<int32_t>{kServerPlayerId});
  // Ending the connection also removes the channel, so pointers to it from an earlier Channel()
  // call must not be used afterwards.
  EXPECT_EQ(client.Channel(kServerPlayerId), nullptr);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Packets acknowledged in an incorrect order"));
}

TEST_F(NetworkComponentTest, ASecondPublicKeyAfterTheExchangeIsDropped) {
  CompleteExchange();
  const X25519Key scalar = GenerateX25519Scalar();
  X25519Key other{};
  // A freshly generated, valid key, so the drop can only be due to its being the second one.
  ASSERT_TRUE(X25519PublicKey(scalar, other));
  const NetworkMessageRef again = Key(kPublicKeyType, {other.begin(), other.end()});
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *again, kPublicKeyType, 1), 0);
  DeliverToServer();
  EXPECT_EQ(Drops(network_drop_reason::kSecondPublicKey), 1u);
  EXPECT_TRUE(server.outbox.empty());
  // The keys agreed in the exchange stay in place, with no new one waiting.
  EXPECT_EQ(server.Channel(kClientId)->send.PendingCount(), 0u);
}

TEST_F(NetworkComponentTest, DamagedPacketsAreDroppedBeforeAndAfterTheSwitch) {
  const NetworkMessageRef message = Chat("damaged");
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *message, 15, 0), 0);
  // A single flipped bit must be enough for the checksum to fail.
  client.outbox[0].packet[5] ^= 0x01;
  DeliverToServer();
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "CRC packet mismatch of client 'Survivor' and server"));
  EXPECT_EQ(Drops(network_drop_reason::kCrcMismatch), 1u);
  ASSERT_EQ(server.SendMsg(kClientId, *message, 15, 0), 0);
  server.outbox[0].packet[2] ^= 0x80;
  DeliverToClient();
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "CRC packet mismatch of client and server"));
  EXPECT_TRUE(client.received.empty());

  CompleteExchange();
  // Within the grace period a packet in the old form would still be accepted; once it is over, the
  // damaged packet is judged as a sealed one, and the reason is the tag.
  clock.Advance(EncryptionDataQueue::kPreviousFormGraceUs);
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *message, 15, 0), 0);
  std::vector<uint8_t> replay = client.outbox[0].packet;
  client.outbox[0].packet[12] ^= 0x01;
  DeliverToServer();
  EXPECT_EQ(Drops(network_drop_reason::kTagMismatch), 1u);
  EXPECT_TRUE(server.received.empty());

  ASSERT_EQ(client.SendMsg(kServerPlayerId, *message, 15, 0), 0);
  // Copied before the delivery, which empties the outbox, so that the identical bytes can be
  // handed over a second time.
  std::vector<uint8_t> good = client.outbox[0].packet;
  DeliverToServer();
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_FALSE(server.ReceiveMessage(kClientId, good));
  EXPECT_EQ(Drops(network_drop_reason::kReplayed), 1u);
  EXPECT_EQ(server.received.size(), 1u);
}

TEST_F(NetworkComponentTest, CommandsAreTakenOnlyFromSealedPackets) {
  const NetworkMessageRef command = CreateNetworkMessage(kNetworkCommandType);
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *command, kNetworkCommandType, 1), 0);
  DeliverToServer();
  EXPECT_TRUE(server.received.empty());
  // No key exchange has run yet, so the packet opens correctly and is refused only because of the
  // type it carries.
  EXPECT_EQ(Drops(network_drop_reason::kCommandNotSealed), 1u);

  CompleteExchange();
  // Within the grace period a packet in the old form still opens, but a
  // command in it is refused.
  const FrameEntry entry{kNetworkCommandType, command.Get()};
  const std::vector<uint8_t> frame = vorn::test::EncodeFrame(std::span(&entry, 1));
  std::vector<uint8_t> oldForm;
  // The client itself seals by now, so the old form is rebuilt from a copy of the initial keys and
  // applied directly, without going through the component.
  std::unique_ptr<AEncryptionData> initial = InitialClientEncryptionData().Copy();
  ASSERT_TRUE(ProtectPacket(*initial, ChannelRole::Client, kClientId, frame, oldForm));
  EXPECT_FALSE(server.ReceiveMessage(kClientId, oldForm));
  // The second refusal after the one before the exchange; the old form opened, yet the command was
  // still not dispatched.
  EXPECT_EQ(Drops(network_drop_reason::kCommandNotSealed), 2u);

  ASSERT_EQ(client.SendMsg(kServerPlayerId, *command, kNetworkCommandType, 1), 0);
  DeliverToServer();
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].type, kNetworkCommandType);
}

TEST_F(NetworkComponentTest, TrafficCountersMatchWhatWasSent) {
  const NetworkMessageRef a = Chat("a");
  const NetworkMessageRef b = Chat("bb");
  // One message for each of the three send classes: guaranteed, urgent and neither.
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *a, 15, network_send_flag::kGuaranteed), 0);
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *b, 15, network_send_flag::kUrgent), 0);
  ASSERT_EQ(client.SendMsg(kServerPlayerId, *b, 15, 0), 0);
  size_t bytes = 0;
  // Sums the protected packets, so the player's byte counters are expected to include the trailer
  // and not just the frame.
  for (const auto& outgoing : client.outbox) bytes += outgoing.packet.size();
  DeliverToServer();

  // Three messages of one type to one player share one entry in each list.
  ASSERT_EQ(client.TypeTraffic().size(), 1u);
  const TypeTrafficCounters& sent = client.TypeTraffic()[0];
  EXPECT_EQ(sent.type, 15);
  EXPECT_EQ(sent.sentGuaranteed, 1);
  EXPECT_EQ(sent.sentUrgent, 1);
  EXPECT_EQ(sent.sentOther, 1);
  ASSERT_EQ(client.PlayerTraffic().size(), 1u);
  EXPECT_EQ(client.PlayerTraffic()[0].player, kServerPlayerId);
  EXPECT_EQ(client.PlayerTraffic()[0].sent, 3);
  EXPECT_EQ(client.PlayerTraffic()[0].bytesSent, static_cast<int32_t>(bytes));

  ASSERT_EQ(server.PlayerTraffic().size(), 1u);
  EXPECT_EQ(server.PlayerTraffic()[0].player, kClientId);
  EXPECT_EQ(server.PlayerTraffic()[0].received, 3);
  EXPECT_EQ(server.PlayerTraffic()[0].bytesReceived, static_cast<int32_t>(bytes));
  ASSERT_EQ(server.TypeTraffic().size(), 1u);
  EXPECT_EQ(server.TypeTraffic()[0].received, 3);
}

// A server that runs for weeks counts past 2^31 bytes of one type and of
// one player.
TEST_F(NetworkComponentTest, TrafficCountersKeepCountingPastTwoGigabytes) {
  // Three additions are needed: two reach 4294967264, which an unsigned 32-bit counter would still
  // hold, while the third gives 6442450896 and would wrap that as well.
  constexpr int32_t kLargest = 0x7FFFFFF0;
  for (int i = 0; i < 3; ++i) {
    server.CountSentMessage(15, kLargest, 0);
    server.CountReceivedMessage(15, kLargest);
    server.CountSentPacket(kClientId, kLargest);
    server.CountReceivedPacket(kClientId, kLargest);
  }
  // The 64-bit factor makes the product itself 64 bits wide; in int32_t it would overflow before
  // being stored.
  constexpr int64_t kTotal = int64_t{3} * kLargest;
  ASSERT_EQ(server.TypeTraffic().size(), 1u);
  EXPECT_EQ(server.TypeTraffic()[0].bytesSent, kTotal);
  EXPECT_EQ(server.TypeTraffic()[0].bytesReceived, kTotal);
  ASSERT_EQ(server.PlayerTraffic().size(), 1u);
  EXPECT_EQ(server.PlayerTraffic()[0].bytesSent, kTotal);
  EXPECT_EQ(server.PlayerTraffic()[0].bytesReceived, kTotal);
}

// An object that travels as a SpyCam message.
class SpyCamObject final : public NetworkSimpleObject {
 public:
  explicit SpyCamObject(int32_t result) : result_(result) {}
  // Gives its type only for update class -1 and refuses others with -1, so the send must ask with
  // -1 to get 151.
  int32_t GetNMType(int32_t updateClass) const override { return updateClass == -1 ? 151 : -1; }
  // Fills the record before returning the configured result, so a failing transfer still leaves
  // data behind that must not be sent.
  int32_t TransferMsg(NetworkMessageContext& context) override {
    seenClass = context.MessageClass();
    sending = context.IsSending();
    static_cast<NetworkSpyCamRecord&>(*context.Record()).dpid = 31;
    return result_;
  }
  // Starts at -2, a value that neither the expected class 0 nor the -1 of GetNMType() can be
  // mistaken for.
  int32_t seenClass = -2;
  bool sending = false;

 private:
  int32_t result_;
};

TEST_F(NetworkComponentTest, ObjectsAreSentAsTheirMessageWhenTheirTransferSucceeds) {
  SpyCamObject object(kNetworkTransferOk);
  EXPECT_EQ(client.SendMsg(kServerPlayerId, &object, 0), 0);
  EXPECT_EQ(object.seenClass, 0);
  EXPECT_TRUE(object.sending);
  DeliverToServer();
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].type, 151);
  EXPECT_EQ(static_cast<NetworkSpyCamRecord&>(*server.received[0].message).dpid, 31);

  SpyCamObject refusing(kNetworkTransferBadRecord);
  EXPECT_EQ(client.SendMsg(kServerPlayerId, &refusing, 0), -1);
  // The cast picks the overload for objects; a bare nullptr does not name one.
  EXPECT_EQ(client.SendMsg(kServerPlayerId, static_cast<NetworkSimpleObject*>(nullptr), 0), -1);
  EXPECT_TRUE(client.outbox.empty());
}

TEST_F(NetworkComponentTest, OnlyTheClientFillsRecordsWithDefaults) {
  const NetworkMessageRef message = Chat("kept");
  auto& record = static_cast<NetworkChatRecord&>(*message);
  server.FillDefaults(record, 15);
  EXPECT_STREQ(record.text.CStr(), "kept");
  EXPECT_EQ(record.channel, 3);
  // The same record and call as on the server, but here the text is emptied and the channel goes
  // from 3 to 0.
  client.FillDefaults(record, 15);
  EXPECT_STREQ(record.text.CStr(), "");
  EXPECT_EQ(record.channel, 0);
}

TEST_F(NetworkComponentTest, IdentityLookupsTakeTheFirstExactMatch) {
  PlayerIdentity twin;
  // Shares its id with 'Survivor' but is added later, so a lookup by that id must still return the
  // first entry.
  twin.dpnid = kClientId;
  twin.name = "Twin";
  twin.playerid = 12;
  server.Identities().push_back(twin);
  EXPECT_STREQ(server.FindIdentity(kClientId)->name.CStr(), "Survivor");
  EXPECT_STREQ(server.FindIdentityByClientId(12)->name.CStr(), "Twin");
  // Names are compared with their letter case, and a miss gives a null pointer.
  EXPECT_EQ(server.FindIdentityByName("survivor"), nullptr);
  EXPECT_NE(server.FindIdentityByName("Survivor"), nullptr);
  EXPECT_EQ(server.FindIdentity(99), nullptr);
}

TEST_F(NetworkComponentTest, LocalMessagesGoStraightToTheDispatcher) {
  const NetworkMessageRef message = Chat("local");
  server.AddLocalMessage(kLocalPlayerId, 15, message.Get());
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].from, kLocalPlayerId);
  // Local messages skip the packet path, so no player traffic is counted for them.
  EXPECT_TRUE(server.PlayerTraffic().empty());

  server.AddLocalMessage(kLocalPlayerId, 15, nullptr);
  EXPECT_EQ(recorded.Texts(Slot::ErrF),
            std::vector<std::string>{
                "AddLocalMessage called with NULL NetworkMessage*, from: 2, type: 15"});
  // The null message was logged but not dispatched; the one entry is the chat from before.
  EXPECT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.GetObject(NetworkId{}), nullptr);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Server: GetObject is not implemented"));
}

TEST_F(NetworkComponentTest, SendingToAGoneConnectionSendsNothing) {
  const NetworkMessageRef message = Chat("nobody");
  // Player 42 has no channel, so protection fails and the send returns before anything reaches the
  // outbox.
  EXPECT_EQ(server.SendMsg(42, *message, 15, 0), -1);
  EXPECT_TRUE(server.outbox.empty());
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF, "GetDContext failed for player 42 (sending). The connection no longer exists"));
  EXPECT_TRUE(server.PlayerTraffic().empty());
}

}  // namespace
