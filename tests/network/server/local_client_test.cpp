// The server's own local client, player 2, against a real server on the
// loopback interface: each side's messages reach the other's dispatcher
// while the send runs, with no transport in between. Headless clients join
// the same server over UDP.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/transport/session/net_server.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace local_client_test {

using vorn::test::LoopbackServer;
using vorn::test::Slot;

// GoogleTest builds a fresh fixture for each test, so no test inherits another's loop_. The
// fixture does not start the server itself: a test must call loop_.Create() and assert it before
// it uses Server() or Client().
class LocalClientServerTest : public ::testing::Test {
 protected:
  NetworkServer& Server() { return loop_.Server(); }
  NetworkClient& Client() { return loop_.LocalClient(); }

  LoopbackServer loop_;
};

TEST_F(LocalClientServerTest, TheServersMessagesReachTheLocalClientAtOnce) {
  ASSERT_TRUE(loop_.Create());
  Client().OnClientStateChanged(client_state::kConnected);
  NetworkMessageRef state = CreateNetworkMessage(ServerStateMessage::kType);
  static_cast<NetworkServerStateRecord&>(*state).serverState = 6;
  // A leftover size is planted here so that the zero checked at the end proves the send itself
  // cleared it. With an untouched message that check could pass without the send doing anything.
  state->encodedSize = 12;
  EXPECT_EQ(Server().SendMessage(kLocalPlayerId, *state, ServerStateMessage::kType,
                                 network_send_flag::kGuaranteed),
            0);
  // No frame or pump runs between the send and this check, so state 6 must have been handled
  // inside SendMessage.
  EXPECT_EQ(Client().ClientState(), client_state::kPlaying);
  EXPECT_EQ(state->encodedSize, 0);
}

TEST_F(LocalClientServerTest, TheLocalClientsSendsReachTheServersDispatcherBeforeTheyReturn) {
  ASSERT_TRUE(loop_.Create());
  Client().OnClientStateChanged(client_state::kConnected);
  // A type the server has no case for names itself on the console.
  ServerTimeMessage time;
  EXPECT_EQ(Client().SendMsgToServer(&time, 0), 0);
  EXPECT_TRUE(loop_.ConsoleHas("Server: Unhandled user message ServerTime"));
  // The message went out without the guaranteed flag, so this is the queue where it would sit if
  // it had been put off instead of delivered at once.
  EXPECT_TRUE(Client().NonGuaranteedQueue().empty());
}

TEST_F(LocalClientServerTest, AHeadlessClientJoinsOverLoopbackAndTheServerSeesItsPlayer) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& client = loop_.Connect("Loopback tester");
  ASSERT_NE(client.Client(), nullptr);
  EXPECT_FALSE(client.Client()->HasLocalServer());
  // The server's own client keeps kLocalPlayerId, so a client that joins from outside must get a
  // higher id.
  EXPECT_GT(client.Client()->OwnPlayerId(), kLocalPlayerId);
  loop_.ServerFrame();
  EXPECT_TRUE(loop_.ReportHas("created: Loopback tester from 127.0.0.1"));
  client.Disconnect();
}

TEST_F(LocalClientServerTest, SeveralHeadlessClientsOfOneProcessJoinAsPlayersOfTheirOwn) {
  ASSERT_TRUE(loop_.Create());
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    ASSERT_NE(loop_.Connect(name).Client(), nullptr) << name;
  }
  // A set drops duplicates, so a size of 3 proves that no two clients share an id.
  std::set<int32_t> ids;
  for (const auto& client : loop_.Clients()) ids.insert(LoopbackServer::Id(*client));
  ASSERT_EQ(ids.size(), 3u);
  // Each client gets the server's word of its own player, and only its own.
  // Every client keeps its frames running meanwhile, as a game would.
  const auto playerMessage = [](const HeadlessClient& client) -> const RecordedMessage* {
    for (const RecordedMessage& message : client.Received()) {
      if (message.type == PlayerMessage::kType) return &message;
    }
    return nullptr;
  };
  ASSERT_TRUE(loop_.PumpUntil([&] {
    for (const auto& client : loop_.Clients()) {
      if (playerMessage(*client) == nullptr) return false;
    }
    return true;
  }));
  for (const auto& client : loop_.Clients()) {
    const int32_t own = LoopbackServer::Id(*client);
    PlayerMessage body;
    // A result below 2 counts as a body that was read. The assert stops the test before an unread
    // body.player could be compared.
    ASSERT_LT(ReceiveNetworkBody(*playerMessage(*client)->record, client->Client(), body), 2);
    EXPECT_EQ(body.player, own);
  }
  for (const int32_t id : ids) EXPECT_NE(Server().FindPlayerInfo(id), nullptr) << id;
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    EXPECT_TRUE(loop_.ReportHas(std::string("created: ") + name + " from 127.0.0.1")) << name;
  }
}

TEST_F(LocalClientServerTest, AClientSilentFor10sIsDisconnectedAndItsSessionPlayerRemoved) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& client = loop_.Join("Quiet");
  const int32_t id = LoopbackServer::Id(client);
  client.GoSilent(true);
  // The session clock is moved by hand and the server acts on it in its next frame: at 9000 ms of
  // silence the player is still there, at 9000 + 1000 = 10000 ms it is gone.
  loop_.AdvanceSessionClock(9000);
  loop_.ServerFrame();
  ASSERT_NE(Server().FindPlayerInfo(id), nullptr);
  loop_.AdvanceSessionClock(1000);
  loop_.ServerFrame();
  EXPECT_EQ(Server().FindPlayerInfo(id), nullptr);
  EXPECT_FALSE(Server().Session()->GetPlayerChannel(id));
}

TEST_F(LocalClientServerTest, AGarbagePacketIsDroppedCountedAndInTheNextDropsTotal) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& client = loop_.Join("Garbler");
  const int32_t id = LoopbackServer::Id(client);
  const uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22};
  // Joining may already have left drops behind, so the wait is for a rise above this count and not
  // for a fixed number.
  const uint64_t before = loop_.PlayerDrops(id);
  ASSERT_TRUE(client.SendRaw(garbage));
  ASSERT_TRUE(loop_.PumpUntil([&] { return loop_.PlayerDrops(id) > before; }));
  // The next report names the total.
  loop_.AdvanceFrameClock(10000);
  loop_.ServerFrame();
  EXPECT_TRUE(loop_.ReportHas("NetDrops total="));
}

TEST_F(LocalClientServerTest, AConnectedClientGetsTheServerTimeEvery15s) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& client = loop_.Join("Timer");
  loop_.AdvanceFrameClock(15000);
  EXPECT_NE(loop_.PumpUntilNext(client, ServerTimeMessage::kType), nullptr);
  // The second step shows that the timer starts over after it has fired once.
  loop_.AdvanceFrameClock(15000);
  EXPECT_NE(loop_.PumpUntilNext(client, ServerTimeMessage::kType), nullptr);
  EXPECT_NE(Server().FindPlayerInfo(LoopbackServer::Id(client)), nullptr);
}

}  // namespace local_client_test
