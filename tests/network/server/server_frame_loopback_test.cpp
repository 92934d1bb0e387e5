// The server's frame against headless clients over loopback: the periodic
// identity updates, the drop report's player lines, the script's estimate of
// the mission's end, the frame's time line in the report log, a player who
// leaves within a frame, and what the session tells browsers of the mission.
#include <gtest/gtest.h>

#include <string>

#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/server_mission_cycle.h"
#include "network/transport/session/net_server.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace server_frame_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;
using vorn::test::Slot;

constexpr int32_t kPlayerUpdateType = 82;
constexpr int32_t kMissionHeaderType = 20;

// A server whose clock moves only as the test moves it; `mission` lets the
// mission cycle start the built-in empty mission on "SampleIsland" (its
// waits need the clock to run).
LoopbackServerOptions FrameOptions(bool mission) {
  LoopbackServerOptions options;
  options.frameClockFollowsTicks = mission;
  if (mission) {
    options.config =
        "persistent = 1;\n"
        "class Missions { class Empty { template = \"Empty.SampleIsland\"; "
        "difficulty = \"Regular\"; }; };\n";
  }
  return options;
}

size_t LinesStartingWith(const LoopbackServer& loop, const std::string& prefix) {
  size_t count = 0;
  for (const std::string& text : loop.Log().Texts(Slot::LstF)) count += text.rfind(prefix, 0) == 0;
  return count;
}

bool Playing(LoopbackServer& loop) {
  return loop.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
}

TEST(ServerFrameLoopbackTest, EveryConnectedClientGetsAnUpdateOfEveryIdentityEvery30s) {
  LoopbackServer loop(FrameOptions(false));
  ASSERT_TRUE(loop.Create());
  HeadlessClient& ann = loop.JoinAccepted("Ann", "76561190000000011");
  HeadlessClient& bob = loop.JoinAccepted("Bob", "76561190000000012");
  const auto updates = [](const HeadlessClient& client) {
    size_t count = 0;
    for (const RecordedMessage& message : client.Received()) {
      count += message.type == kPlayerUpdateType;
    }
    return count;
  };
  const size_t annBefore = updates(ann);
  const size_t bobBefore = updates(bob);
  loop.AdvanceFrameClock(30000);
  // One update per identity to each of them.
  EXPECT_TRUE(loop.PumpUntil([&] {
    return updates(ann) >= annBefore + 2 && updates(bob) >= bobBefore + 2;
  })) << updates(ann) - annBefore
      << " and " << updates(bob) - bobBefore << " updates";
}

TEST(ServerFrameLoopbackTest, AGarbagePacketShowsInTheNextDropsTotalAndItsPlayersLine) {
  LoopbackServer loop(FrameOptions(false));
  ASSERT_TRUE(loop.Create());
  HeadlessClient& garbler = loop.JoinAccepted("Garbler", "76561190000000021");
  HeadlessClient& bystander = loop.JoinAccepted("Bystander", "76561190000000022");
  const int32_t id = LoopbackServer::Id(garbler);
  const uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  ASSERT_TRUE(garbler.SendRaw(garbage));
  ASSERT_TRUE(loop.PumpUntil([&] { return loop.PacketCheckDrops(id) > 0; }));
  loop.AdvanceFrameClock(10000);
  loop.ServerFrame();
  const std::string total = std::to_string(loop.PlayerDrops(id));
  EXPECT_TRUE(loop.ReportHas("NetDrops total=")) << "no total line";
  EXPECT_TRUE(loop.ReportHas("NetDrops player=" + std::to_string(id) + " total=" + total))
      << "no line for player " << id;
  // The bystander's line, if any, holds only its own drops.
  const std::string other = "NetDrops player=" + std::to_string(LoopbackServer::Id(bystander));
  EXPECT_EQ(loop.ReportHas(other), loop.PlayerDrops(LoopbackServer::Id(bystander)) > 0);
  // The garbler stays connected.
  EXPECT_NE(loop.Server().FindPlayerInfo(id), nullptr);
}

TEST(ServerFrameLoopbackTest, TheScriptsEstimateOfTheEndGoesOutWithTheNextServerTimeAndHeader) {
  LoopbackServer loop(FrameOptions(true));
  ASSERT_TRUE(loop.Create());
  ASSERT_TRUE(loop.PumpUntil([&] { return Playing(loop); }));
  HeadlessClient& client = loop.JoinAccepted("Timer", "76561190000000031");
  const size_t received = client.Received().size();
  const int64_t gameNow = CurrentNetworkGameClock().NowMs();
  loop.Server().SetEstimatedTimeLeft(gameNow + 10 * 60000);
  EXPECT_EQ(loop.Server().GetMinutesLeft(), 10);
  // Due at once: the next frame sends it, with no clock moved.
  const RecordedMessage* time = loop.PumpUntilNext(client, ServerTimeMessage::kType);
  ASSERT_NE(time, nullptr);
  ServerTimeMessage body;
  ASSERT_LT(ReceiveNetworkBody(*time->record, client.Client(), body), 2);
  // The end lies ten minutes of server time ahead (the game clock may have
  // moved a little while the frames ran).
  const int64_t ahead = static_cast<int64_t>(static_cast<uint32_t>(body.endTime)) -
                        static_cast<int64_t>(static_cast<uint32_t>(body.time));
  EXPECT_NEAR(static_cast<double>(ahead), 600000.0, 5000.0);
  bool headerUpdate = false;
  for (size_t i = received; i < client.Received().size(); ++i) {
    const RecordedMessage& message = client.Received()[i];
    if (message.type != kMissionHeaderType) continue;
    MissionHeader header;
    headerUpdate =
        ReceiveNetworkBody(*message.record, client.Client(), header) < 2 && header.updateOnly;
  }
  EXPECT_TRUE(headerUpdate || loop.PumpUntilNext(client, kMissionHeaderType) != nullptr);
  EXPECT_TRUE(loop.Server().MissionCycle()->Cycle().Header().updateOnly);
  // Browsers see the minutes left.
  loop.ServerFrame();
  EXPECT_EQ(loop.Server().Session()->GetDescription().valueH, 10);
}

TEST(ServerFrameLoopbackTest, TheFirstQueueFlushOfAFrameStampsTheReportWithTheGameTime) {
  LoopbackServer loop(FrameOptions(false));
  ASSERT_TRUE(loop.Create());
  loop.JoinAccepted("Ann", "76561190000000041");
  loop.JoinAccepted("Bob", "76561190000000042");
  const std::string line = "Network simulation, time = ";
  loop.ServerFrame();
  const size_t before = LinesStartingWith(loop, line);
  // Two players' queues flushed in one frame: one line.
  ChatMessage chat;
  chat.text = "to everyone";
  loop.Server().SendToAllConnected(chat);
  loop.ServerFrame();
  EXPECT_EQ(LinesStartingWith(loop, line), before + 1);
  loop.Server().SendToAllConnected(chat);
  loop.ServerFrame();
  EXPECT_EQ(LinesStartingWith(loop, line), before + 2);
}

TEST(ServerFrameLoopbackTest, APlayerWhoLeavesWithinTheFrameHisMessagesWereQueuedOrSentInLeavesNoErrors) {
  LoopbackServer loop(FrameOptions(false));
  ASSERT_TRUE(loop.Create());
  HeadlessClient& brief = loop.JoinAccepted("Brief", "76561190000000043");
  const int32_t id = LoopbackServer::Id(brief);
  loop.ServerFrame();
  // The session loses the player after the frame's system messages were
  // read, with messages queued for him.
  ChatMessage chat;
  chat.text = "to everyone";
  loop.Server().SendToAllConnected(chat);
  brief.Disconnect();
  // No server frame meanwhile: the session's listener alone takes the leave.
  ASSERT_TRUE(
      loop.Server().Session()->WaitForPlayerCount(0, LoopbackServer::kDeliveryTimeoutMs));
  loop.Server().SendToAllConnected(chat);
  // An urgent message goes to the session at once, past the queues.
  NetworkComponent& server = loop.Server();
  server.SendMsg(id, &chat, network_send_flag::kGuaranteed | network_send_flag::kUrgent);
  loop.Server().OnSimulateDone(0.05f);
  loop.ServerFrame();
  EXPECT_EQ(loop.Server().FindPlayerInfo(id), nullptr);
  for (const char* fault : {"cannot find channel", "users.get failed", "Message not sent"}) {
    EXPECT_FALSE(loop.ReportHas(fault)) << fault;
  }
}

TEST(ServerFrameLoopbackTest, BrowsersLearnTheGameTypeMissionAndIslandOnceAMissionRuns) {
  LoopbackServer loop(FrameOptions(true));
  ASSERT_TRUE(loop.Create());
  const SessionDescription waiting = loop.Server().Session()->GetDescription();
  EXPECT_EQ(waiting.textC, "");
  ASSERT_TRUE(loop.PumpUntil([&] { return Playing(loop); }));
  const MissionHeaderMessage& header = loop.Server().MissionCycle()->Cycle().Header();
  const SessionDescription running = loop.Server().Session()->GetDescription();
  EXPECT_EQ(running.textC, "SampleIsland");
  EXPECT_EQ(running.textB, std::string(header.name.text.CStr()));
  EXPECT_FALSE(running.textB.empty());
  EXPECT_EQ(running.textA, std::string(header.gameType.CStr()).substr(0, 7));
  EXPECT_EQ(running.valueD, static_cast<int32_t>(NetworkServerState::Playing));
  EXPECT_EQ(running.valueH, 15);
}

}  // namespace server_frame_loopback_test
