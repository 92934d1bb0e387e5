// The network component's send road through the framing: a message handed
// to DXSendMsg is framed, protected by the component and given to the
// side's session, and the other side's component reads it back.

#include "network/manager/component_frame_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_component.h"
#include "network/manager/packet_protection.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_transport_config.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::Slot;

constexpr int32_t kPlayer = 5;
constexpr int32_t kChatType = 15;

// One side whose session keeps what it is given, and whose dispatcher keeps
// what arrives.
class SessionSide final : public NetworkComponent {
 public:
  // Owns a copy of the bytes, because the span passed to the send callback is only a view of
  // someone else's buffer.
  struct Handed {
    int32_t to;
    std::vector<uint8_t> buffer;
    int32_t flags;
  };

  // reader_ is built over times_, and AttachRecordingSession later passes the same list along with
  // the send callback, so this side's reader and its session send share one record of frame times.
  SessionSide(ChannelRole role, NetDropCounters& drops, const NetClock& clock)
      : NetworkComponent(role, reader_, drops, clock), reader_(times_) {}

  // The callback captures this, so the side must stay at its address while the session is
  // attached. The fixture holds both sides as plain members for that reason.
  void AttachRecordingSession() {
    AttachSessionSend(
        [this](int32_t to, std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags) {
          // Refusing comes before anything is stored, so a refused buffer leaves handed and
          // messageId untouched.
          if (refuse) return false;
          handed.push_back({to, std::vector<uint8_t>(buffer.begin(), buffer.end()), flags});
          // Ids follow the size after the push: the first buffer gets 1, the second 2. Clearing
          // handed starts them again at 1.
          messageId = static_cast<int32_t>(handed.size());
          return true;
        },
        times_);
  }

  // Keeps a reference of its own, so a test can still read the message's fields once
  // ReceiveMessage has returned.
  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override {
    received.push_back({from, type, NetworkMessageRef(&message)});
  }
  using NetworkComponent::SendMsg;
  // Sends go straight to DXSendMsg with nothing queued. Declaring this overload would hide the
  // base's other SendMsg overloads, hence the using-declaration above.
  int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override {
    return DXSendMsg(to, message, type, flags);
  }

  struct Received {
    int32_t from;
    int32_t type;
    NetworkMessageRef message;
  };
  bool refuse = false;
  std::vector<Handed> handed;
  std::vector<Received> received;

 private:
  // Must stay declared before reader_: members are constructed in declaration order, and reader_
  // takes this list in its constructor.
  FrameTimeList times_;
  FramingReader reader_;
};

// The casts are unchecked and hold only while kChatType creates a NetworkChatRecord, so changing
// the constant means changing the record type here too.
NetworkMessageRef Chat(const std::string& text) {
  NetworkMessageRef message = CreateNetworkMessage(kChatType);
  static_cast<NetworkChatRecord&>(*message).text = text.c_str();
  static_cast<NetworkChatRecord&>(*message).channel = 3;
  return message;
}

// Each side opens a channel to the other, but only the server gets an identity for the player and
// a recording session. The refusal test depends on the client having no session. The clock
// precedes the drop counters, and both precede the sides, because each is constructed from those
// before it.
class ComponentFrameHostTest : public testing::Test {
 protected:
  ComponentFrameHostTest() {
    RegisterFormats();
    server.OpenChannel(kPlayer);
    client.OpenChannel(kServerPlayerId);
    client.SetOwnPlayerId(kPlayer);
    PlayerIdentity identity;
    identity.dpnid = kPlayer;
    identity.name = "Survivor";
    server.Identities().push_back(identity);
    server.AttachRecordingSession();
  }

  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  ManualNetClock clock{1};
  NetDropCounters drops{clock};
  SessionSide server{ChannelRole::Server, drops, clock};
  SessionSide client{ChannelRole::Client, drops, clock};
};

TEST_F(ComponentFrameHostTest, AMessageSentThroughTheSessionReadsBackOnTheOtherSide) {
  const NetworkMessageRef chat = Chat("over the wire");
  // The returned length covers the whole buffer given to the session, protection included, and not
  // just the framed message.
  const int32_t length = server.DXSendMsg(kPlayer, *chat, kChatType, frame_send_flag::kUrgent);
  ASSERT_EQ(server.handed.size(), 1u);
  const SessionSide::Handed& handed = server.handed[0];
  EXPECT_EQ(length, static_cast<int32_t>(handed.buffer.size()));
  EXPECT_EQ(handed.to, kPlayer);
  EXPECT_EQ(handed.flags, frame_send_flag::kUrgent);

  // Works on a copy, since handed is const and should keep the bytes as they were sent.
  std::vector<uint8_t> packet = handed.buffer;
  ASSERT_TRUE(client.ReceiveMessage(kServerPlayerId, packet));
  ASSERT_EQ(client.received.size(), 1u);
  EXPECT_EQ(client.received[0].type, kChatType);
  EXPECT_STREQ(static_cast<NetworkChatRecord&>(*client.received[0].message).text.CStr(),
               "over the wire");
  // Counted once per message and once per packet.
  ASSERT_EQ(server.TypeTraffic().size(), 1u);
  EXPECT_EQ(server.TypeTraffic()[0].sentUrgent, 1);
  ASSERT_EQ(server.PlayerTraffic().size(), 1u);
  EXPECT_EQ(server.PlayerTraffic()[0].sent, 1);
  EXPECT_EQ(server.PlayerTraffic()[0].bytesSent, length);
}

// A message that would not fit one datagram once the protection trailer is
// added goes guaranteed, so that the session may split it.
TEST_F(ComponentFrameHostTest, PromotionAllowsForTheFullProtectionTrailer) {
  // The loop tries the 41 sizes from limit - 40 to limit, a window meant to straddle the point
  // where promotion starts.
  const int32_t limit = NetTunables().maxPacketSize - 52;
  int promoted = 0;
  int plain = 0;
  for (int32_t size = limit - 40; size <= limit; ++size) {
    server.handed.clear();
    // The text is 16 characters shorter than size to leave room for the rest of the frame. This is
    // only an aim: the frame's real length is measured from the buffer below.
    const NetworkMessageRef chat = Chat(std::string(static_cast<size_t>(size - 16), 'x'));
    ASSERT_GT(server.DXSendMsg(kPlayer, *chat, kChatType, 0), 0);
    const SessionSide::Handed& handed = server.handed.at(0);
    // The server's buffer here carries just the CRC trailer, so taking that off gives the bare
    // frame. The promotion rule still counts the larger kPacketProtectionOverhead: a frame of
    // exactly limit minus that overhead stays plain, and one byte more goes guaranteed.
    const auto frame = static_cast<int32_t>(handed.buffer.size() - kCrcTrailerSize);
    const bool mustPromote = frame + static_cast<int32_t>(kPacketProtectionOverhead) > limit;
    EXPECT_EQ((handed.flags & frame_send_flag::kGuaranteed) != 0, mustPromote) << frame;
    ++(mustPromote ? promoted : plain);
  }
  // Without both counts the loop could pass while testing one side of the threshold only, for
  // example after a change to maxPacketSize or the overhead.
  EXPECT_GT(promoted, 0);
  EXPECT_GT(plain, 0);
}

// No channel was opened for player 9, so the send ends with -1 and a log line, before the session
// or the traffic counts are touched.
TEST_F(ComponentFrameHostTest, NothingLeavesForAGoneConnectionOrARefusingSession) {
  const NetworkMessageRef chat = Chat("nobody");
  EXPECT_EQ(server.DXSendMsg(9, *chat, kChatType, 0), -1);
  EXPECT_TRUE(recorded.Contains(
      Slot::LstF, "GetDContext failed for player 9 (sending). The connection no longer exists"));
  EXPECT_TRUE(server.handed.empty());
  EXPECT_TRUE(server.TypeTraffic().empty());

  // A refused buffer is reported with the player's name.
  server.refuse = true;
  server.DXSendMsg(kPlayer, *chat, kChatType, 0);
  EXPECT_TRUE(server.handed.empty());
  // The name comes from the identity the fixture added to the server. The log must show it beside
  // the id.
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "to 5 (Survivor)"));

  // A side without a session sends nothing.
  EXPECT_EQ(client.DXSendMsg(kServerPlayerId, *chat, kChatType, 0), -1);
}

}  // namespace
