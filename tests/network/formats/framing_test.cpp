/*
 * Sends messages through a frame sender into a host that records each buffer, and reads frames
 * back into a sink that collects what is delivered. Expected frames are written out by hand around
 * bodies made by the message encoder, so the tests pin the framing and not the body layout. Sender
 * and reader use the same list of types framed without time, and they must agree on it because the
 * bytes do not show whether a time is present. Formats are registered once, before the first test
 * creates a message.
 */
#include "network/formats/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/system/chat_messages.h"
#include "tests/network/formats/codec_test_support.h"

namespace vorn::test {
namespace {

// The expected report lines spell this number out as 21, so a change here has to be made there
// too.
constexpr int32_t kPlayer = 21;
// Protection adds this many zero bytes; tests cut them off again before they compare or read a
// payload.
constexpr int32_t kTrailer = 4;

struct SentBuffer {
  int32_t to;
  Bytes bytes;
  int32_t flags;
  int keyGeneration;  // the key the buffer was protected under
};

// The component and session side of a send, recorded: an identity
// protection that appends zero bytes, a key generation that a key switch
// advances, and a session that accepts unless told to refuse.
class RecordingHost final : public FrameSendHost {
 public:
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    return GetNetworkMessageFormat(type);
  }
  // Only kPlayer can lose its connection; other destinations keep theirs even when gone is set.
  bool HasSendContext(int32_t to) override { return !gone || to != kPlayer; }
  bool Protect(int32_t, std::span<const uint8_t> payload, bool switchKey,
               std::vector<uint8_t>& packet) override {
    packet.assign(payload.begin(), payload.end());
    packet.resize(packet.size() + kTrailer, 0);
    // Noted before the generation advances, so a buffer that carries a key switch is recorded
    // under the old key and the next one under the new.
    protectedUnder = keyGeneration;
    if (switchKey) ++keyGeneration;
    return true;
  }
  // Has to equal what Protect really appends, because the sender's size limit is worked out from
  // it.
  int32_t ProtectionOverhead() const override { return kTrailer; }
  int32_t MaxPacketSize() const override { return maxPacketSize; }
  int32_t CurrentNetworkTime() const override { return now; }
  void CountSentType(int32_t type, int32_t size, int32_t flags) override {
    typeCounts.push_back({type, size, flags});
  }
  void CountSentTo(int32_t to, int32_t size) override { playerCounts.push_back({to, size, 0}); }
  const char* PlayerName(int32_t) override { return nullptr; }
  bool DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                 int32_t flags) override {
    // A refusal leaves messageId as the caller set it, and the refused-buffer test depends on that
    // for the ID in its report.
    if (refuse) return false;
    // The generation comes from the latest Protect call, so this is right only if each buffer is
    // protected just before it is handed over.
    sent.push_back({to, Bytes(buffer.begin(), buffer.end()), flags, protectedUnder});
    messageId = static_cast<int32_t>(sent.size());
    return true;
  }

  // One record serves both lists: key is the message type in typeCounts and the destination in
  // playerCounts, where flags stay 0.
  struct Count {
    int32_t key;
    int32_t size;
    int32_t flags;
  };
  bool gone = false;
  bool refuse = false;
  int32_t maxPacketSize = 1400;
  // Four different bytes make the byte order visible: the aggregate must carry them as 04 03 02
  // 01.
  int32_t now = 0x01020304;
  int keyGeneration = 0;
  int protectedUnder = 0;
  std::vector<Count> typeCounts;
  std::vector<Count> playerCounts;
  std::vector<SentBuffer> sent;
};

NetworkMessageRef Chat(const char* text, int32_t time) {
  NetworkMessageRef message = CreateNetworkMessage(15);
  // Valid only because type 15 creates a chat record; another type number would need another cast.
  static_cast<NetworkChatRecord&>(*message).text = text;
  message->time = time;
  return message;
}

// Encodes the message without any framing. It uses EXPECT because a fatal ASSERT cannot be used in
// a function that returns a value.
Bytes Body(NetworkMessage& message, int32_t type) {
  NetworkMessageWriter writer;
  EXPECT_TRUE(EncodeMessage(writer, message, *GetNetworkMessageFormat(type)));
  return Written(writer);
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Collects what a frame reads as.
class CollectingSink final : public FrameMessageSink {
 public:
  bool OnContainer(int32_t count) override {
    containers.push_back(count);
    return true;
  }
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    return GetNetworkMessageFormat(type);
  }
  bool OnFrameMessage(int32_t type, NetworkMessage& message, int32_t) override {
    types.push_back(type);
    times.push_back(message.time);
    // Other types are recorded by number and time only, since the cast fits chat records alone.
    if (type == 15) texts.emplace_back(static_cast<NetworkChatRecord&>(message).text.CStr());
    return true;
  }
  void OnDecodeFailure(int32_t, NetworkDecodeFailure failure) override {
    failures.push_back(failure);
  }

  std::vector<int32_t> containers, types, times;
  std::vector<std::string> texts;
  std::vector<NetworkDecodeFailure> failures;
};

class FramingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterNetworkFormats(); }

  RecordingHost host;
  FrameTimeList times;
  // Declared after host and times because it is built from them and members are initialised in
  // declaration order.
  FrameSender sender{host, times};
};

// The type 15 is the byte 0F and the time 1000, or 0x3E8, is E8 03 00 00. The size stored in the
// message and counted per type leaves out the trailer, while the returned length and the
// per-player count include it.
TEST_F(FramingTest, SingleFrameIsTypeTimeBodyThenTrailer) {
  const NetworkMessageRef chat = Chat("hi", 1000);
  const int32_t length = sender.SendSingle(kPlayer, *chat, 15, frame_send_flag::kGuaranteed);
  ASSERT_EQ(host.sent.size(), 1u);
  const Bytes& bytes = host.sent[0].bytes;
  Bytes expected{0x0F, 0xE8, 0x03, 0x00, 0x00};
  Append(expected, Body(*chat, 15));
  EXPECT_EQ(chat->encodedSize, static_cast<int32_t>(expected.size()));
  expected.resize(expected.size() + kTrailer, 0);
  EXPECT_EQ(Hex(bytes), Hex(expected));
  EXPECT_EQ(length, static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(host.typeCounts.size(), 1u);
  EXPECT_EQ(host.typeCounts[0].size, chat->encodedSize);
  ASSERT_EQ(host.playerCounts.size(), 1u);
  EXPECT_EQ(host.playerCounts[0].size, length);
}

// With the type on the list, the body follows the type byte directly. The reader is given the same
// list; without it, the first four body bytes would be taken for a time.
TEST_F(FramingTest, TypeWithoutTimeLeavesTheFieldOutBothWays) {
  times.SetWithoutTime(15, true);
  const NetworkMessageRef chat = Chat("no time", 1000);
  sender.SendSingle(kPlayer, *chat, 15, 0);
  Bytes expected{0x0F};
  Append(expected, Body(*chat, 15));
  Bytes sent = host.sent.at(0).bytes;
  sent.resize(sent.size() - kTrailer);
  EXPECT_EQ(Hex(sent), Hex(expected));

  CollectingSink sink;
  FramingReader(times).ReadFrame(sent, sink);
  EXPECT_EQ(sink.texts, std::vector<std::string>{"no time"});
  EXPECT_TRUE(sink.failures.empty());
}

TEST_F(FramingTest, AggregateLayoutByteByByteAndReadBack) {
  const FrameQueueEntry queue[] = {{15, Chat("first", 7)}, {15, Chat("second", 9)}};
  sender.SendAggregated(kPlayer, queue, 2, frame_send_flag::kGuaranteed);
  ASSERT_EQ(host.sent.size(), 1u);
  // The container is type 3, then the host's current time, then the count 2. Each message inside
  // follows as its own type, time and body, so the times 7 and 9 survive beside the container's
  // time.
  Bytes expected{0x03, 0x04, 0x03, 0x02, 0x01, 0x02, 0x0F, 0x07, 0, 0, 0};
  Append(expected, Body(*queue[0].message, 15));
  Append(expected, Bytes{0x0F, 0x09, 0, 0, 0});
  Append(expected, Body(*queue[1].message, 15));
  Bytes payload = host.sent[0].bytes;
  payload.resize(payload.size() - kTrailer);
  EXPECT_EQ(Hex(payload), Hex(expected));
  EXPECT_EQ(host.sent[0].flags, frame_send_flag::kGuaranteed);
  EXPECT_TRUE(host.typeCounts.empty());  // the aggregate counts no types

  CollectingSink sink;
  FramingReader(times).ReadFrame(payload, sink);
  EXPECT_EQ(sink.containers, std::vector<int32_t>{2});
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(sink.times, (std::vector<int32_t>{7, 9}));
  EXPECT_TRUE(sink.failures.empty());
}

// A queue of one is sent without a container, so the buffer starts with the message's own type.
// The sender adds the not-counted flag, which keeps the type counts empty just as they are for a
// real aggregate.
TEST_F(FramingTest, CountOneAggregateGoesSingleAndUncounted) {
  const FrameQueueEntry queue[] = {{15, Chat("alone", 1000)}};
  sender.SendAggregated(kPlayer, queue, 1, frame_send_flag::kUrgent);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].bytes.at(0), 0x0F);
  EXPECT_EQ(host.sent[0].flags, frame_send_flag::kUrgent | frame_send_flag::kNotCounted);
  EXPECT_TRUE(host.typeCounts.empty());
}

// The promotion limit is the packet size less the link headers less the
// protection trailer; flags 0 become 9 (guaranteed, notify).
TEST_F(FramingTest, OversizedMessagePromotedToGuaranteed) {
  const NetworkMessageRef chat = Chat("x", 1000);
  // The 5 is one type byte and four time bytes in front of the body.
  const int32_t payload = static_cast<int32_t>(5 + Body(*chat, 15).size());
  struct Case {
    int32_t maxPacketSize;
    int32_t flags;
    int32_t expectedFlags;
  } const cases[] = {
      {payload + kTrailer + kFrameLinkHeaders, 0, 0},      // fits exactly
      {payload + kTrailer + kFrameLinkHeaders - 1, 0, 9},  // fits only unprotected
      {payload + kFrameLinkHeaders - 1, 0, 9},
      {payload + kFrameLinkHeaders - 1, 2, 11},
      {payload + kFrameLinkHeaders - 1, 1, 1},  // already guaranteed
  };
  // Promotion adds bits to the flags given: 2 becomes 2 | 9 = 11. A message that is already
  // guaranteed keeps its flags, so 1 stays 1 and gains no notify bit.
  for (const Case& c : cases) {
    // The host is shared by the rows, so its records are emptied before each send.
    host.sent.clear();
    host.typeCounts.clear();
    host.maxPacketSize = c.maxPacketSize;
    sender.SendSingle(kPlayer, *chat, 15, c.flags);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].flags, c.expectedFlags) << c.maxPacketSize;
    ASSERT_EQ(host.typeCounts.size(), 1u);
    EXPECT_EQ(host.typeCounts[0].flags, c.expectedFlags);
  }
}

TEST_F(FramingTest, OversizedAggregatePromoted) {
  const FrameQueueEntry queue[] = {{15, Chat("first", 7)}, {15, Chat("second", 9)}};
  // Less the link headers and the trailer of 4, this leaves 16 bytes. The framing alone takes them
  // all, 6 for the container and 5 for each of two messages, so the bodies push the buffer over
  // the limit.
  host.maxPacketSize = kFrameLinkHeaders + 20;
  sender.SendAggregated(kPlayer, queue, 2, 0);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].flags, 9);
}

// Both ways of sending return 0 and write one line each. The aggregate reports once for the whole
// queue, not once per message, which is why two lines are expected for three queued or sent
// messages.
TEST_F(FramingTest, GoneConnectionReportsAndCountsNothing) {
  host.gone = true;
  CapturedReports reports;
  const NetworkMessageRef chat = Chat("lost", 1);
  EXPECT_EQ(sender.SendSingle(kPlayer, *chat, 15, 0), 0);
  const FrameQueueEntry queue[] = {{15, chat}, {15, chat}};
  EXPECT_EQ(sender.SendAggregated(kPlayer, queue, 2, 0), 0);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_TRUE(host.typeCounts.empty());
  EXPECT_TRUE(host.playerCounts.empty());
  const std::string line =
      "GetDContext failed for player 21 (sending). The connection no longer exists";
  EXPECT_EQ(reports.Lines(), (std::vector<std::string>{line, line}));
}

// SendBuffer gets a ready payload here, without the framing step. A refusal by the session gives
// -1, unlike the 0 for a lost connection. The ID prints as ffffffff because the host never set it,
// and the name as <no> because the host returns null for it.
TEST_F(FramingTest, RefusedBufferReported) {
  host.refuse = true;
  CapturedReports reports;
  int32_t sent = 0;
  const Bytes payload{0x0F, 1, 0, 0, 0};
  EXPECT_EQ(sender.SendBuffer(kPlayer, payload, false, 0, sent), -1);
  EXPECT_EQ(
      reports.Lines(),
      std::vector<std::string>{"Message not sent - error 0, message ID = ffffffff, to 21 (<no>)"});
}

// The new key starts with the next buffer, not with the next message: "b" sits behind the switch
// in the same aggregate and still goes out under generation 0. The switch sent alone goes under
// generation 1, and only the message after it under 2.
TEST_F(FramingTest, KeySwitchAfterTheBufferThatCarriesIt) {
  const NetworkMessageRef ack = CreateNetworkMessage(kKeySwitchFrameType);
  ASSERT_NE(ack, nullptr);
  const FrameQueueEntry queue[] = {
      {15, Chat("a", 1)}, {kKeySwitchFrameType, ack}, {15, Chat("b", 2)}};
  sender.SendAggregated(kPlayer, queue, 3, frame_send_flag::kGuaranteed);
  sender.SendSingle(kPlayer, *Chat("next", 3), 15, frame_send_flag::kGuaranteed);
  sender.SendSingle(kPlayer, *ack, kKeySwitchFrameType, frame_send_flag::kGuaranteed);
  sender.SendSingle(kPlayer, *Chat("after", 4), 15, frame_send_flag::kGuaranteed);
  ASSERT_EQ(host.sent.size(), 4u);
  EXPECT_EQ(host.sent[0].keyGeneration, 0);
  EXPECT_EQ(host.sent[1].keyGeneration, 1);
  EXPECT_EQ(host.sent[2].keyGeneration, 1);
  EXPECT_EQ(host.sent[3].keyGeneration, 2);
}

// The client sender replaces the requested destination 77 with the server id 1 it was built with,
// while the server sender passes 77 on unchanged. With counting on, the server adds up the
// buffer's three bytes.
TEST_F(FramingTest, ClientSendAlwaysGoesToTheServer) {
  struct Session final : FrameSession {
    bool SendMsg(int32_t to, std::span<const uint8_t>, int32_t& id, int32_t) override {
      destinations.push_back(to);
      id = 5;
      return true;
    }
    std::vector<int32_t> destinations;
  } session;
  ClientFrameSend client(session, 1);
  ServerFrameSend server(session);
  server.SetByteCounting(true);
  int32_t id = -1;
  const Bytes buffer{1, 2, 3};
  EXPECT_TRUE(client.DXSendMsg(77, buffer, id, 0));
  EXPECT_TRUE(server.DXSendMsg(77, buffer, id, 0));
  EXPECT_EQ(session.destinations, (std::vector<int32_t>{1, 77}));
  EXPECT_EQ(server.BytesSent(), 3);
}

// Each frame in the table breaks off or names an unknown type before a message is complete, so the
// sink must receive none. The fourth row promises two messages and ends after the first one's type
// and time.
TEST_F(FramingTest, BadFramesReportedNotDelivered) {
  const NetworkMessageRef chat = Chat("whole", 5);
  Bytes single{0x0F, 5, 0, 0, 0};
  Append(single, Body(*chat, 15));
  struct Case {
    const char* name;
    Bytes frame;
    size_t delivered;
  } const cases[] = {
      {"empty", {}, 0},
      {"time cut", {0x0F, 1, 0}, 0},
      {"aggregate count cut", {0x03, 0, 0, 0, 0}, 0},
      {"aggregate short of messages", {0x03, 0, 0, 0, 0, 0x02, 0x0F, 5, 0, 0, 0}, 0},
      {"unregistered type", {0x70, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // Keeps the expected complaints out of the test output; their text is not compared.
    CapturedReports reports;
    CollectingSink sink;
    FramingReader(times).ReadFrame(c.frame, sink);
    EXPECT_EQ(sink.types.size(), c.delivered) << c.name;
  }
  // One stray byte behind a whole message does not undo it: the message is delivered, and the
  // leftover is then reported as truncated.
  Bytes trailing = single;
  trailing.push_back(0);
  CollectingSink sink;
  FramingReader(times).ReadFrame(trailing, sink);
  EXPECT_EQ(sink.texts, std::vector<std::string>{"whole"});
  EXPECT_EQ(sink.failures, std::vector<NetworkDecodeFailure>{NetworkDecodeFailure::Truncated});
}

}  // namespace
}  // namespace vorn::test
