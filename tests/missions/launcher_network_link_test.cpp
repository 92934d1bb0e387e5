// The launcher's network part over a real server on the loopback
// interface: its queries answer what the server's own client keeps, and on
// the dedicated server (no game client) a launcher leaving its session
// never moves the server's client or ends the server's session.

#include "missions/launcher_network_link.h"

#include <gtest/gtest.h>

#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/loopback_server.h"

namespace launcher_network_link_test {

using vorn::test::LoopbackServer;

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
