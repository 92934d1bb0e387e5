// User messages between the sessions: sending with refusal, splitting and
// broadcast, joining of parts, the received queue and the sent
// notifications, over the simulated link on a manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "network/transport/net_drop_counters.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/session/join_record.h"
#include "network/transport/session/received_queue.h"
#include "network/transport/session/sent_notifications.h"
#include "network/transport/session/session_send.h"
#include "tests/network/transport/session/session_test_support.h"
#include "tests/support/recording_frame_functions.h"

namespace session_messages_test {
namespace {

using session_test::RawRemote;
using session_test::Received;
using session_test::SessionWorld;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Sends user messages between a server and either a session client or a hand-driven raw player,
// then looks at the datagrams, the joined messages and the reports that come out. Most steps
// follow one path: join, send, run the world's manual clock, collect; nothing is collected before
// the clock has run. The later tests drive the sent-notification list, the received queue and the
// join record directly, without a link. The fixture's sessions share the world's environment and
// the process-wide tunables, which is why setup and teardown keep a strict order.
constexpr int32_t kBase = 7000;
// The clock counts microseconds, a second being Run(1000000), so this is 0.2 simulated seconds.
constexpr uint64_t kDeliveryTime = 200000;
constexpr uint32_t kRemoteIp = 0x0A000009;

// The factor 7 alone would repeat the bytes after 256, so the i >> 8 term shifts each further
// block by one. With seed 1, byte 0 is 1 and byte 256 is 1 + 1792 + 1, which is 2 modulo 256.
// Parts joined in the wrong order therefore differ from the original.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

// Read from the tunables at each call, since they can be changed at run time. The refusal test
// below expects 1348 as the value.
uint32_t LargestBody() {
  return static_cast<uint32_t>(NetTunablesMaxDataSize());
}

struct ServerDelivery {
  int32_t id;
  std::vector<uint8_t> body;
};

// Copies the bodies out of the callback, so they can be compared after the call. Collecting also
// empties the queue: a second call returns just what has arrived since, and the tests with several
// rounds depend on that.
std::vector<ServerDelivery> Collect(NetServer& server) {
  std::vector<ServerDelivery> all;
  server.ProcessUserMessages([&](int32_t id, const uint8_t* data, uint32_t size) {
    all.push_back({id, std::vector<uint8_t>(data, data + size)});
  });
  return all;
}

std::vector<std::vector<uint8_t>> Collect(NetClient& client) {
  std::vector<std::vector<uint8_t>> all;
  client.ProcessUserMessages(
      [&](const uint8_t* data, uint32_t size) { all.emplace_back(data, data + size); });
  return all;
}

// User datagrams only: no control messages of the session or the transport.
std::vector<Received> UserDatagrams(const std::vector<Received>& all) {
  std::vector<Received> user;
  for (const Received& r : all) {
    if ((r.header.flags & net_flags::kSessionControl) == 0) user.push_back(r);
  }
  return user;
}

// A missing peer reads as 0. The tests compare with counts above zero, so they fail in that case
// instead of passing by accident.
uint64_t Drops(const char* reason) {
  const Ref<NetPeer> peer = GetServerPeer(false);
  return peer ? peer->GetDropCounters()->TotalFor(reason) : 0;
}

NetClientLogin Request() {
  NetClientLogin login;
  login.playerName = "Cas";
  login.versions = {62, 62, 0, 0, ""};
  return login;
}

// A server and, when wanted, one raw player or one session client.
class SessionMessagesTest : public ::testing::Test {
 protected:
  explicit SessionMessagesTest(const LinkSettings& link = {}) : world_(link) {}

  void SetUp() override {
    server_ = std::make_unique<NetServer>(world_.Environment());
    NetServerSettings settings;
    settings.sessionName = "messages";
    settings.maxPlayers = 8;
    settings.versions = {62, 62, 0, 0, ""};
    ASSERT_TRUE(server_->Init(settings));
  }
  // Both sessions go before the world that gave them their environment, and the derived lossy
  // fixture relies on them being gone when this returns.
  void TearDown() override {
    client_.reset();
    server_.reset();
  }

  // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. After a
  // failed join the test goes on with kNoPlayer. The empty callbacks take the player's creation
  // off the system messages, so a test that looks at them later sees just its own.
  int32_t JoinRaw(RawRemote& remote, int32_t base = kBase) {
    const std::optional<int32_t> id = session_test::JoinAsRawPlayer(world_, remote, base);
    EXPECT_TRUE(id);
    server_->ProcessSystemMessages({}, {});
    return id.value_or(kNoPlayer);
  }

  // Returns the id as the client knows it; the tests pass it to the server as the address, so both
  // ends have to agree on it. A refused login is recorded as a failure but does not stop the
  // caller.
  int32_t ConnectClient() {
    client_ = std::make_unique<NetClient>(world_.Environment());
    uint16_t port = session_test::kServerPort;
    EXPECT_EQ(client_->Connect("", port, Request()), login_result::kAccepted);
    server_->ProcessSystemMessages({}, {});
    return client_->GetPlayerId();
  }

  // Sends user datagrams from a raw player on its channel, serials counted.
  void SendRaw(RawRemote& remote, const std::vector<uint8_t>& body, uint16_t flags) {
    // Raised before use, so the first serial is 1. The counter belongs to the fixture and not to
    // the remote: two raw players sending through here would leave gaps in each other's serials.
    remote.Send(body, flags, NetAddress::Loopback(session_test::kServerPort), ++rawSerial_);
  }

  // Declared first and so destroyed last, after the sessions that were built on its environment.
  SessionWorld world_;
  std::unique_ptr<NetServer> server_;
  std::unique_ptr<NetClient> client_;
  uint32_t rawSerial_ = 0;
};

TEST_F(SessionMessagesTest, GuaranteedMessageOfThreeBodiesAndOneByteLeavesInFourOrderedParts) {
  RawRemote remote(world_, {kRemoteIp, 4000});
  const int32_t id = JoinRaw(remote);
  const uint32_t L = LargestBody();
  const std::vector<uint8_t> data = Pattern(3 * L + 1);
  int32_t messageId = -1;
  // For a split message, both the returned reference and the stored id belong to the last part.
  const Ref<NetMessage> last = server_->SendMsg(id, data.data(), static_cast<int32_t>(data.size()),
                                                &messageId, session_send_flag::kGuaranteed);
  ASSERT_TRUE(last);
  EXPECT_EQ(messageId, SessionMessageId(*last));
  world_.Run(kDeliveryTime);

  const std::vector<Received> parts = UserDatagrams(remote.Take());
  ASSERT_EQ(parts.size(), 4u);
  const uint32_t sizes[] = {L, L, L, 1};
  // Bit 0x0020 marks a part of a split message, and 0x0010 is added on the last one. With a
  // largest body of 1348, the 4045 bytes leave as 1348, 1348, 1348 and 1.
  const uint16_t split[] = {0x0020, 0x0020, 0x0020, 0x0030};
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(parts[i].body.size(), sizes[i]) << i;
    EXPECT_EQ(parts[i].header.flags & 0x0030, split[i]) << i;
    EXPECT_NE(parts[i].header.flags & net_flags::kGuaranteed, 0) << i;
    EXPECT_EQ(parts[i].header.flags & net_flags::kUrgent, 0) << i;
    // Each part waits for the one before it.
    if (i > 0) {
      EXPECT_EQ(parts[i].header.extra, parts[i - 1].header.serial) << i;
    }
    joined.insert(joined.end(), parts[i].body.begin(), parts[i].body.end());
  }
  EXPECT_EQ(joined, data);
}

// Upward the message takes four parts, the last of one byte; downward it takes three, the last of
// 17 bytes, and these go as urgent. The receiver hands over one whole message in both cases.
TEST_F(SessionMessagesTest, SplitMessagesAreJoinedInBothDirections) {
  const int32_t id = ConnectClient();
  const uint32_t L = LargestBody();
  const std::vector<uint8_t> up = Pattern(3 * L + 1, 3);
  const std::vector<uint8_t> down = Pattern(2 * L + 17, 5);
  ASSERT_TRUE(client_->SendMsg(up.data(), static_cast<int32_t>(up.size()), nullptr,
                               session_send_flag::kGuaranteed));
  ASSERT_TRUE(server_->SendMsg(id, down.data(), static_cast<int32_t>(down.size()), nullptr,
                               session_send_flag::kGuaranteed | session_send_flag::kUrgent));
  world_.Run(kDeliveryTime);

  const std::vector<ServerDelivery> atServer = Collect(*server_);
  ASSERT_EQ(atServer.size(), 1u);
  EXPECT_EQ(atServer[0].id, id);
  EXPECT_EQ(atServer[0].body, up);
  const std::vector<std::vector<uint8_t>> atClient = Collect(*client_);
  ASSERT_EQ(atClient.size(), 1u);
  EXPECT_EQ(atClient[0], down);
}

// The halves are interleaved with serials 1 to 4, and 0x4000 sets the urgent ones apart. If both
// kinds shared one record, the last part with serial 3 would close a mixed message of 15 + 10 + 15
// bytes. Kept apart, they give 30 and 20 bytes.
TEST_F(SessionMessagesTest, UrgentAndNormalPartsFromOneSenderAreJoinedSeparately) {
  RawRemote remote(world_, {kRemoteIp, 4001});
  const int32_t id = JoinRaw(remote);
  const std::vector<uint8_t> normal = Pattern(30, 1);
  const std::vector<uint8_t> urgent = Pattern(20, 9);
  const auto half = [](const std::vector<uint8_t>& v, bool second) {
    const size_t middle = v.size() / 2;
    return second ? std::vector<uint8_t>(v.begin() + middle, v.end())
                  : std::vector<uint8_t>(v.begin(), v.begin() + middle);
  };
  SendRaw(remote, half(normal, false), 0x0020);
  SendRaw(remote, half(urgent, false), 0x4020);
  SendRaw(remote, half(normal, true), 0x0030);
  SendRaw(remote, half(urgent, true), 0x4030);
  world_.Run(kDeliveryTime);

  const std::vector<ServerDelivery> all = Collect(*server_);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, id);
  // In the order of the last parts' serials.
  EXPECT_EQ(all[0].body, normal);
  EXPECT_EQ(all[1].body, urgent);
}

TEST_F(SessionMessagesTest, PartsThatCannotMakeAWholeMessageAreDroppedAndCounted) {
  RawRemote remote(world_, {kRemoteIp, 4002});
  JoinRaw(remote);
  // Set after the join and small enough that two parts of 40 bytes fit and a third does not.
  server_->SetMaxJoinedSize(100);
  const std::vector<uint8_t> part = Pattern(40);

  // A last part without earlier parts.
  SendRaw(remote, part, 0x0030);
  world_.Run(kDeliveryTime);
  EXPECT_TRUE(Collect(*server_).empty());
  EXPECT_EQ(Drops(join_drop::kNoEarlierParts), 1u);

  // Three parts of 40 pass the limit of 100 at the third: it and the rest
  // of that message go, and the next message is whole again.
  for (uint16_t flags : {0x0020, 0x0020, 0x0020, 0x0020, 0x0030}) SendRaw(remote, part, flags);
  // The 0x0030 part before this ended the refused message, and with it the skipping. These two
  // make a new one of 40 + 40 = 80 bytes.
  SendRaw(remote, part, 0x0020);
  SendRaw(remote, part, 0x0030);
  world_.Run(kDeliveryTime);
  const std::vector<ServerDelivery> after = Collect(*server_);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].body.size(), 80u);
  // Counted are the third part, which would have made 120 bytes, and the fourth and fifth that
  // followed it. The two parts already held are not in this number.
  EXPECT_EQ(Drops(join_drop::kTooLarge), 3u);

  // Parts that waited more than 30 s for the next one are dropped.
  SendRaw(remote, part, 0x0020);
  world_.Run(kDeliveryTime);
  // The clock is moved directly, one step past the limit, while a single part is waiting. Its age
  // comes to light when the next part arrives.
  world_.Clock().Advance(JoinLimits::kStaleAfter + 1);
  SendRaw(remote, part, 0x0020);
  SendRaw(remote, part, 0x0030);
  world_.Run(kDeliveryTime);
  const std::vector<ServerDelivery> fresh = Collect(*server_);
  ASSERT_EQ(fresh.size(), 1u);
  // If the old part had been kept, the message would have reached 120 bytes and been refused as
  // too large. 80 shows that just the two fresh parts were joined.
  EXPECT_EQ(fresh[0].body.size(), 80u);
  EXPECT_EQ(Drops(join_drop::kStale), 1u);
}

// Without the guaranteed flag a message has to fit one datagram, so the limit lies between L and L
// + 1 bytes. The expected log lines contain 1348 and 1349 as text and have to follow if the
// default packet size changes.
TEST_F(SessionMessagesTest, PlainMessagesUpToTheLargestBodyAreSentAndLargerOnesRefused) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reportLines;
  const int32_t id = ConnectClient();
  const uint32_t L = LargestBody();
  const std::vector<uint8_t> fits = Pattern(L);
  const std::vector<uint8_t> above = Pattern(L + 1);
  const auto size = [](const std::vector<uint8_t>& v) { return static_cast<int32_t>(v.size()); };

  EXPECT_TRUE(client_->SendMsg(fits.data(), size(fits), nullptr, 0));
  EXPECT_FALSE(client_->SendMsg(above.data(), size(above), nullptr, 0));
  EXPECT_TRUE(log.Contains(Slot::LstF,
                           "NetClient: trying to send too large non-guaranteed "
                           "message (1349 bytes long)"));
  EXPECT_TRUE(server_->SendMsg(id, fits.data(), size(fits), nullptr, 0));
  EXPECT_FALSE(server_->SendMsg(id, above.data(), size(above), nullptr, 0));
  // A broadcast is never split, guaranteed or not.
  EXPECT_FALSE(
      server_->SendMsg(0, above.data(), size(above), nullptr, session_send_flag::kGuaranteed));
  EXPECT_TRUE(log.Contains(Slot::LstF,
                           "NetServer: trying to send too large non-guaranteed "
                           "message (1349 bytes long, max 1348 allowed)"));
  // The pointer is valid here; the size of 0 alone causes the refusal.
  EXPECT_FALSE(server_->SendMsg(id, fits.data(), 0, nullptr, 0));
  EXPECT_TRUE(log.Contains(Slot::LstF, "NetServer: trying to send empty message to"));
  EXPECT_FALSE(server_->SendMsg(id + 1, fits.data(), 1, nullptr, 0));
  EXPECT_TRUE(log.Contains(Slot::LstF, "users.get failed when sending to"));

  world_.Run(kDeliveryTime);
  const std::vector<ServerDelivery> atServer = Collect(*server_);
  // One message at each end shows that the refused sends put nothing on the link, not even a first
  // part.
  ASSERT_EQ(atServer.size(), 1u);
  EXPECT_EQ(atServer[0].body, fits);
  const std::vector<std::vector<uint8_t>> atClient = Collect(*client_);
  ASSERT_EQ(atClient.size(), 1u);
  EXPECT_EQ(atClient[0], fits);
}

TEST_F(SessionMessagesTest, BroadcastReachesEveryPlayer) {
  RawRemote first(world_, {kRemoteIp, 4003});
  RawRemote second(world_, {kRemoteIp + 1, 4003});
  JoinRaw(first, kBase);
  JoinRaw(second, kBase + 100);
  const std::vector<uint8_t> data = Pattern(64);
  int32_t messageId = -1;
  // Player id 0 addresses all players at once. The 64 bytes fit one body, as a broadcast requires.
  ASSERT_TRUE(server_->SendMsg(0, data.data(), 64, &messageId, session_send_flag::kGuaranteed));
  EXPECT_NE(messageId, -1);
  world_.Run(kDeliveryTime);
  for (RawRemote* remote : {&first, &second}) {
    const std::vector<Received> got = UserDatagrams(remote->Take());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, data);
  }
}

// 3000 bytes need three parts, so the guaranteed flag has to survive the way through the base
// interface. The client has one possible receiver and ignores the id: 12345 is no player, yet the
// message arrives.
TEST_F(SessionMessagesTest, FramingSendGoesThroughSendMsg) {
  const int32_t id = ConnectClient();
  const std::vector<uint8_t> data = Pattern(3000);
  FrameSession& serverSide = *server_;
  FrameSession& clientSide = *client_;
  int32_t serverId = -1;
  int32_t clientId = -1;
  EXPECT_TRUE(serverSide.SendMsg(id, data, serverId, session_send_flag::kGuaranteed));
  EXPECT_TRUE(clientSide.SendMsg(12345, data, clientId, session_send_flag::kGuaranteed));
  EXPECT_NE(serverId, -1);
  EXPECT_NE(clientId, -1);
  // The same bytes without the guaranteed flag are refused, which shows that the size rule of the
  // ordinary send applies on this way too.
  EXPECT_FALSE(clientSide.SendMsg(id, data, clientId, 0));
  world_.Run(kDeliveryTime);
  EXPECT_EQ(Collect(*server_).at(0).body, data);
  EXPECT_EQ(Collect(*client_).at(0), data);
}

TEST_F(SessionMessagesTest, ASenderThatFillsTheReceivedQueueIsDestroyed) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reportLines;
  RawRemote flooder(world_, {kRemoteIp, 4004});
  RawRemote quiet(world_, {kRemoteIp + 1, 4004});
  const int32_t flooderId = JoinRaw(flooder, kBase);
  const int32_t quietId = JoinRaw(quiet, kBase + 100);
  // Sent directly with a serial of its own, so the fixture's counter stays with the flooder and
  // its serials run without a gap.
  quiet.Send({1, 2, 3}, 0, NetAddress::Loopback(session_test::kServerPort), 1);
  // The loop includes its bound and so sends 4097 messages, one more than a sender may have
  // waiting. Nothing is collected meanwhile, because collecting would free the sender's share and
  // the limit would not be reached.
  for (size_t n = 0; n <= ReceivedQueue::kMaxMessagesPerSender; ++n) {
    SendRaw(flooder, {static_cast<uint8_t>(n)}, 0);
    world_.Run(1000);
  }
  world_.Run(kDeliveryTime);

  std::vector<int32_t> destroyed;
  server_->ProcessSystemMessages({}, [&](int32_t id) { destroyed.push_back(id); });
  EXPECT_EQ(destroyed, std::vector<int32_t>{flooderId});
  EXPECT_TRUE(log.Contains(Slot::LstF, "has more than 4096 received messages"));
  // The flooder's messages went with it; the other player's stayed.
  const std::vector<ServerDelivery> left = Collect(*server_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, quietId);
}

TEST_F(SessionMessagesTest, PlainMessagesReportTheirFinishToTheSender) {
  ConnectClient();
  const std::vector<uint8_t> data = Pattern(10);
  int32_t messageId = -1;
  ASSERT_TRUE(client_->SendMsg(data.data(), 10, &messageId, 0));
  world_.Run(kDeliveryTime);
  std::vector<std::pair<int32_t, bool>> reports;
  client_->ProcessSentNotifications(
      [&](int32_t id, bool delivered) { reports.emplace_back(id, delivered); });
  EXPECT_EQ(reports, (std::vector<std::pair<int32_t, bool>>{{messageId, true}}));
  // The first call took the report away, so this one adds nothing and the size stays 1.
  client_->ProcessSentNotifications(
      [&](int32_t id, bool delivered) { reports.emplace_back(id, delivered); });
  EXPECT_EQ(reports.size(), 1u);
}

// The callback is static and gets its list as an untyped pointer, in the form the message layer
// calls it. Its return value asks for no notice on cancelling, whatever the final state was.
TEST(SentNotificationsTest, DeliveredOnlyForSentSentAgainAndAcknowledged) {
  SentNotifications list;
  const struct {
    uint32_t state;
    bool delivered;
  } cases[] = {{net_message_state::kSent, true},
               {net_message_state::kExpired, false},
               {net_message_state::kSentAgain, true},
               {net_message_state::kAcknowledged, true},
               {net_message_state::kSendFailed, false}};
  std::vector<int32_t> ids;
  for (const auto& c : cases) {
    const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(1, nullptr);
    ids.push_back(SessionMessageId(*message));
    EXPECT_EQ(SentNotifications::OnMessageFinished(*message, c.state, &list),
              net_message_state::kNoCancelNotice);
  }
  std::vector<std::pair<int32_t, bool>> reports;
  list.Process([&](int32_t id, bool delivered) { reports.emplace_back(id, delivered); });
  ASSERT_EQ(reports.size(), 5u);
  // Newest first.
  for (size_t i = 0; i < 5; ++i) {
    // The list hands over the latest report first, so report 0 belongs to ids[4] and report 4 to
    // ids[0].
    EXPECT_EQ(reports[i].first, ids[4 - i]);
    EXPECT_EQ(reports[i].second, cases[4 - i].delivered) << cases[4 - i].state;
  }
  EXPECT_EQ(list.Size(), 0u);

  // A report for a list that is gone finds nothing, and an ignoring list
  // keeps nothing.
  const Ref<NetMessage> late = GlobalNetMessagePool().newMessage(1, nullptr);
  auto dead = std::make_unique<SentNotifications>();
  // Just the address is kept. The callback must look it up among the living lists before it
  // touches it, since a message can finish after its session has gone.
  void* const gone = dead.get();
  dead.reset();
  SentNotifications::OnMessageFinished(*late, net_message_state::kSent, gone);
  list.SetIgnoring(true);
  SentNotifications::OnMessageFinished(*late, net_message_state::kSent, &list);
  EXPECT_EQ(list.Size(), 0u);
}

// The sender serves as an identity only: some tests pass made-up addresses that must not be
// dereferenced. The size sets both the room allocated and the data size, which counts towards the
// sender's share of bytes.
Ref<NetMessage> WithSerial(uint32_t serial, const NetMessageChannel* sender = nullptr,
                           uint32_t size = 1) {
  Ref<NetMessage> message =
      GlobalNetMessagePool().newMessage(size, const_cast<NetMessageChannel*>(sender));
  message->SetSerial(serial);
  message->SetDataSize(size);
  return message;
}

// PopFront gives a null reference on an empty queue, and that ends the loop.
std::vector<uint32_t> Drain(ReceivedQueue& queue) {
  std::vector<uint32_t> serials;
  while (const Ref<NetMessage> message = queue.PopFront()) serials.push_back(message->GetSerial());
  return serials;
}

// Serials are compared by their distance modulo 2^32, not by plain value. 2 lies three steps after
// 0xFFFFFFFF and so comes behind it, although it is the smaller number.
TEST(ReceivedQueueTest, MessagesWaitInSerialOrderAcrossTheWrap) {
  const struct {
    std::vector<uint32_t> arrivals;
    std::vector<uint32_t> order;
  } cases[] = {
      {{7, 9, 8}, {7, 8, 9}},
      {{9, 7, 8}, {7, 8, 9}},
      {{0xFFFFFFFE, 1, 0xFFFFFFFF, 0}, {0xFFFFFFFE, 0xFFFFFFFF, 0, 1}},
      {{2, 0xFFFFFFFF}, {0xFFFFFFFF, 2}},
  };
  for (const auto& c : cases) {
    ReceivedQueue queue;
    for (uint32_t serial : c.arrivals) ASSERT_TRUE(queue.Insert(WithSerial(serial)));
    EXPECT_EQ(Drain(queue), c.order);
  }
}

// The twins carry equal serials, so the test compares the message pointers. Inserted as 5a, 5b,
// 8a, 8b, they leave as 5a, 5b, 8b, 8a: a message at the head keeps its place, one further back
// gives way to its twin.
TEST(ReceivedQueueTest, AnEqualSerialGoesInFrontOfItsTwinExceptBehindTheHead) {
  ReceivedQueue queue;
  Ref<NetMessage> head = WithSerial(5);
  Ref<NetMessage> twinOfHead = WithSerial(5);
  Ref<NetMessage> eight = WithSerial(8);
  Ref<NetMessage> twinOfEight = WithSerial(8);
  for (const Ref<NetMessage>& m : {head, twinOfHead, eight, twinOfEight}) queue.Insert(m);
  EXPECT_EQ(queue.PopFront().Get(), head.Get());
  EXPECT_EQ(queue.PopFront().Get(), twinOfHead.Get());
  EXPECT_EQ(queue.PopFront().Get(), twinOfEight.Get());
  EXPECT_EQ(queue.PopFront().Get(), eight.Get());
}

TEST(ReceivedQueueTest, EachSenderHasItsOwnShareOfMessagesAndBytes) {
  ReceivedQueue queue;
  const auto* a = reinterpret_cast<const NetMessageChannel*>(0x1000);
  const auto* b = reinterpret_cast<const NetMessageChannel*>(0x2000);
  for (uint32_t n = 0; n < ReceivedQueue::kMaxMessagesPerSender; ++n)
    ASSERT_TRUE(queue.Insert(WithSerial(n, a)));
  EXPECT_FALSE(queue.Insert(WithSerial(99999, a)));
  EXPECT_TRUE(queue.Insert(WithSerial(1, b)));
  // Collecting frees the share again.
  queue.PopFront();
  EXPECT_TRUE(queue.Insert(WithSerial(99999, a)));
  EXPECT_EQ(queue.RemoveFrom(a), ReceivedQueue::kMaxMessagesPerSender);
  EXPECT_EQ(queue.Size(), 1u);

  const uint32_t big = 1u << 20;
  // Four messages of 1 MiB fill the byte limit exactly, and one more byte is refused. This also
  // shows that RemoveFrom gave back the bytes of the removed messages, since a remainder would
  // have made the fourth insert fail.
  for (int n = 0; n < 4; ++n) ASSERT_TRUE(queue.Insert(WithSerial(n, a, big)));
  EXPECT_FALSE(queue.Insert(WithSerial(5, a, 1)));
}

TEST(ReceivedQueueTest, ABatchTakesABudgetPerSenderAndLeavesTheRestInOrder) {
  ReceivedQueue queue;
  const auto* busy = reinterpret_cast<const NetMessageChannel*>(0x1000);
  const auto* quiet = reinterpret_cast<const NetMessageChannel*>(0x2000);
  // Nine messages come from the busy sender and one, serial 7, from the quiet one.
  for (uint32_t n = 0; n < 10; ++n) ASSERT_TRUE(queue.Insert(WithSerial(n, n == 7 ? quiet : busy)));

  const auto serials = [](const std::vector<Ref<NetMessage>>& batch) {
    std::vector<uint32_t> out;
    for (const Ref<NetMessage>& message : batch) out.push_back(message->GetSerial());
    return out;
  };
  // The busy sender's budget is spent at serial 3; the quiet one's message
  // behind it still goes.
  EXPECT_EQ(serials(queue.TakeBatch(4)), (std::vector<uint32_t>{0, 1, 2, 3, 7}));
  // Serial 7 has already gone, so the next four of the busy sender are 4, 5, 6 and 8, and 9 is
  // left for the last batch.
  EXPECT_EQ(serials(queue.TakeBatch(4)), (std::vector<uint32_t>{4, 5, 6, 8}));
  EXPECT_EQ(serials(queue.TakeBatch(4)), (std::vector<uint32_t>{9}));
  EXPECT_TRUE(queue.Empty());
  // What was taken no longer counts against the sender's share.
  for (uint32_t n = 0; n < ReceivedQueue::kMaxMessagesPerSender; ++n)
    ASSERT_TRUE(queue.Insert(WithSerial(n, busy)));
}

// Three parts of 40000 bytes make 120000, more than the 16-bit length field can hold. The field
// stays at 0xFFFF while GetDataSize gives the true size, so code that handles joined messages must
// not take the size from the header.
TEST(JoinRecordTest, JoinedMessageKeepsItsFullSizeAboveTheLengthField) {
  JoinRecord record;
  JoinLimits limits;
  const uint32_t partSize = 40000;
  Ref<NetMessage> joined;
  std::vector<uint8_t> expected;
  for (int n = 0; n < 3; ++n) {
    Ref<NetMessage> part = WithSerial(static_cast<uint32_t>(n + 1), nullptr, partSize);
    const std::vector<uint8_t> body = Pattern(partSize, static_cast<uint8_t>(n));
    part->setData(body.data(), partSize);
    // The third part adds 0x0010 and thereby completes the message. The result has both part bits
    // cleared and carries the last part's serial, 3.
    part->SetRawFlags(static_cast<uint16_t>(0x8020 | (n == 2 ? 0x0010 : 0)));
    expected.insert(expected.end(), body.begin(), body.end());
    JoinOutcome outcome = record.Add(*part, limits);
    EXPECT_TRUE(outcome.drops.empty());
    if (n == 2) joined = outcome.joined;
  }
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->GetDataSize(), 3 * partSize);
  EXPECT_EQ(ReadLe16(joined->GetHeader() + kLengthOffset), 0xFFFF);
  EXPECT_EQ(joined->GetFlags() & 0x0030, 0);
  EXPECT_EQ(joined->GetSerial(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(joined->GetData(), joined->GetData() + 3 * partSize), expected);
  EXPECT_EQ(record.PendingParts(), 0u);
}

// A lossy link with the bandwidth raised, so that a large transfer ends in
// a few simulated seconds.
LinkSettings Lossy() {
  LinkSettings link;
  link.lossRate = 0.2;
  link.delay = 5000;
  return link;
}

class LossySessionMessagesTest : public SessionMessagesTest {
 protected:
  LossySessionMessagesTest() : SessionMessagesTest(Lossy()) {}
  // The tunables are saved first, because gtest runs TearDown even when SetUp fails and would then
  // restore them. The raised bandwidth is applied before the base class makes the server.
  void SetUp() override {
    saved_ = NetTunables();
    NetTransportConfig raised = saved_;
    raised.initBandwidth = 1000000;
    NetTransportConfig::Apply(raised);
    SessionMessagesTest::SetUp();
  }
  // The sessions are destroyed first and the shared tunables put back afterwards, so later tests
  // in the same process do not inherit the raised bandwidth.
  void TearDown() override {
    SessionMessagesTest::TearDown();
    NetTransportConfig::Apply(saved_);
  }
  NetTransportConfig saved_;
};

TEST_F(LossySessionMessagesTest, OneMebibyteGuaranteedArrivesWholeUnderTwentyPercentLoss) {
  const int32_t id = ConnectClient();
  // ConnectClient records a failed login without stopping, so this ends the test before a long
  // transfer to nobody.
  ASSERT_GE(id, kFirstNetworkPlayerId);
  const std::vector<uint8_t> data = Pattern(size_t{1} << 20, 11);
  ASSERT_TRUE(client_->SendMsg(data.data(), static_cast<int32_t>(data.size()), nullptr,
                               session_send_flag::kGuaranteed));
  std::vector<ServerDelivery> got;
  // Collects once per simulated second and stops at the first arrival. The bound of 120 turns a
  // stalled transfer into a failure instead of an endless loop.
  for (int second = 0; second < 120 && got.empty(); ++second) {
    world_.Run(1000000);
    got = Collect(*server_);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, id);
  EXPECT_TRUE(got[0].body == data);
  // Confirms that the link did lose datagrams; without this the test could pass on a link that
  // drops nothing.
  EXPECT_GT(world_.Link().Counters().lost, 0u);
}

}  // namespace
}  // namespace session_messages_test
