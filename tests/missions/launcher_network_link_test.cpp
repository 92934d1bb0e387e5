// The launcher's network part over a real server on the loopback
// interface: its queries answer what the server's own client keeps, and on
// the dedicated server (no game client) a launcher leaving its session
// never moves the server's client or ends the server's session.

#include "missions/launcher_network_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/mission_variables.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"
#include "world/world_script_host.h"

namespace launcher_network_link_test {

using vorn::test::LoopbackServer;

// A script host of a game client (a hosting one, over the loopback server).
class GameClientHost final : public WorldScriptHost {
 public:
  bool IsGameClient() override { return true; }
};

class GameClientScope {
 public:
  GameClientScope() : previous_(InstallWorldScriptHost(&host_)) {}
  ~GameClientScope() { InstallWorldScriptHost(previous_); }

 private:
  GameClientHost host_;
  WorldScriptHost* previous_;
};

// "param1" in the mission namespace, as the launcher set it.
class Param1Variable final : public IMissionVariables {
 public:
  std::optional<ScriptValue> Variable(std::string_view name) override {
    if (name != "param1") return std::nullopt;
    ScriptValue value;
    value.kind = ScriptValueKind::Scalar;
    value.scalar = 5.0f;
    return value;
  }
};

TEST(ManagerLauncherNetwork, WithoutHalvesEveryAnswerIsNeutral) {
  NetworkManager manager;
  ManagerLauncherNetwork network(&manager);
  EXPECT_FALSE(network.HasServer());
  EXPECT_EQ(network.ClientState(), 0);
  EXPECT_EQ(network.ServerState(), 0);
  int32_t remaining = -1;
  int32_t total = -1;
  EXPECT_FALSE(network.PrepareProgress(remaining, total));
  EXPECT_EQ(network.Param1(), 0.0f);
  EXPECT_FALSE(network.IsGameClient());
  int32_t received = -1;
  EXPECT_FALSE(network.MissionFileProgress(received, total));
  EXPECT_EQ(received, -1);
  EXPECT_EQ(network.ClientMissionName(), "");
  EXPECT_TRUE(network.ParamValuesWithFlags().empty());
  EXPECT_FALSE(network.LocalPlayerPresent()) << "no World, no player";
  network.PublicVariable("param1");
  network.NotifyClientMissionStart();
  network.SetClientLoadingStage(5);
  network.SwitchToMissionWorld();
  network.StartHostedMission();
  network.SetClientState(6);
  network.SetServerState(5);
  network.DestroyAllObjects();
  network.Close();
}

TEST(ManagerLauncherNetwork, OnTheServerItAnswersTheServersClientAndLeavesTheSessionAlone) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  ManagerLauncherNetwork network(&loop.Manager());
  ASSERT_TRUE(loop.PumpUntil([&] { return network.ServerState() != 0; }));
  EXPECT_TRUE(network.HasServer());
  EXPECT_FALSE(network.IsGameClient());
  const int32_t clientState = network.ClientState();
  EXPECT_NE(clientState, 0);
  const int32_t serverState = loop.Server().State();
  // What LeaveSession and the hosting branch ask of the network on a game
  // client.
  network.SetClientState(kLauncherMissionAsked);
  network.SetServerState(kLauncherLoadingGame);
  network.DestroyAllObjects();
  network.Close();
  loop.Frame();
  EXPECT_EQ(network.ClientState(), clientState);
  EXPECT_EQ(loop.Server().State(), serverState) << "the mission cycle keeps the server's state";
  EXPECT_TRUE(network.HasServer());
  EXPECT_TRUE(loop.Server().HasSession()) << "the server's session outlived the launcher";
}

// A hosting game client's launcher: the loading stage lands in its client,
// and a published parameter reaches every other player once (the client's
// own namespace holds it already). The dedicated server's launcher moves
// neither.
TEST(ManagerLauncherNetwork, AGameClientSetsItsLoadingStageAndPublishesToEveryOtherPlayer) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  Param1Variable variables;
  loop.LocalClient().PublicVariables().SetVariables(&variables);
  HeadlessClient& ann = loop.Join("Ann");
  HeadlessClient& bob = loop.Join("Bob", "76561190000000152");
  ManagerLauncherNetwork network(&loop.Manager());
  const NetworkManagerForwarding forwarding = NetworkManagerForwarding::Of(loop.Manager());
  // Until the server's own client knows both players.
  ASSERT_TRUE(loop.PumpUntil([&] {
    return forwarding.FindIdentity(LoopbackServer::Id(ann)) != nullptr &&
           forwarding.FindIdentity(LoopbackServer::Id(bob)) != nullptr;
  }));

  network.SetClientLoadingStage(5);
  EXPECT_EQ(forwarding.GetClientLoadingStage(), 0) << "the server's own client is the cycle's";
  {
    const GameClientScope gameClient;
    network.SetClientLoadingStage(5);
    EXPECT_EQ(forwarding.GetClientLoadingStage(), 5);
    network.PublicVariable("param1");
  }
  EXPECT_NE(loop.PumpUntilReceived(ann, NetworkMessagePublicVariableTo::kType), nullptr);
  EXPECT_NE(loop.PumpUntilReceived(bob, NetworkMessagePublicVariableTo::kType), nullptr);
  loop.RunFrames(5);
  for (const HeadlessClient* client : {&ann, &bob}) {
    const ScriptValue* const value = client->PublicVariable("param1");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->scalar, 5.0f);
    EXPECT_EQ(std::count_if(client->Received().begin(), client->Received().end(),
                            [](const RecordedMessage& message) {
                              return message.type == NetworkMessagePublicVariableTo::kType;
                            }),
              1);
  }
  EXPECT_FALSE(loop.ReportHas("publicVariable no longer supported"));
  loop.LocalClient().PublicVariables().SetVariables(nullptr);
}

// Installed, the launcher's own leaving on the server changes nothing of
// the server's network either.
TEST(ManagerLauncherNetwork, ALauncherLeavingOnTheServerKeepsItsSession) {
  LoopbackServer loop;
  ASSERT_TRUE(loop.Create());
  ManagerLauncherNetwork network(&loop.Manager());
  LauncherNetwork* const previous = InstallLauncherNetwork(&network);
  {
    MultiplayerLauncherClient launcher;
    launcher.LeaveSession(true);
  }
  InstallLauncherNetwork(previous);
  loop.Frame();
  EXPECT_TRUE(loop.Server().HasSession());
}

}  // namespace launcher_network_link_test
