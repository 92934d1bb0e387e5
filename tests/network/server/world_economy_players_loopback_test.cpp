// The economy's table of players hears of each player that joins and
// leaves, never of the server's own connection.

#include <gtest/gtest.h>

#include <vector>

#include "network/server/economy_players.h"
#include "network/server/network_server.h"
#include "tests/network/server/support/loopback_server.h"
#include "tools/headless_client/headless_client.h"

namespace {

// Records the player ids the server hands to the economy, in call order, and compares them with
// two joins and one leave. The recorder goes in through the environment hook and is declared
// before the server, so it outlives the server that is given its address.
class RecordingEconomyPlayers final : public IEconomyPlayers {
 public:
  void AddPlayer(int32_t player) override { added.push_back(player); }
  void RemovePlayer(int32_t player) override { removed.push_back(player); }
  std::vector<int32_t> added;
  std::vector<int32_t> removed;
};

TEST(EconomyPlayersLoopback, AJoiningPlayerIsAddedAndRemovedOnceItsRecordIsGone) {
  RecordingEconomyPlayers players;
  vorn::test::LoopbackServerOptions options;
  options.adjust = [&players](ServerEnvironment& environment) {
    environment.game.economyPlayers = &players;
  };
  vorn::test::LoopbackServer server(options);
  ASSERT_TRUE(server.Create());
  HeadlessClient& first = server.Join("First");
  HeadlessClient& second = server.Join("Second");
  const int32_t firstId = vorn::test::LoopbackServer::Id(first);
  const int32_t secondId = vorn::test::LoopbackServer::Id(second);
  // Whole-vector equality also checks the order and rules out a duplicate or an extra id.
  EXPECT_EQ(players.added, (std::vector<int32_t>{firstId, secondId}));
  EXPECT_TRUE(players.removed.empty());
  server.Leave(first);
  EXPECT_EQ(players.removed, std::vector<int32_t>{firstId});
}

}  // namespace
