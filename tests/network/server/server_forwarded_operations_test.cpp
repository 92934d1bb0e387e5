// What the server half does with the operations the network manager hands
// it: statements run for the players far enough in, scripts for the
// server's own player, the player's new person and the stored world date.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_records.h"
#include "network/server/server_requests.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/temp_dir.h"

namespace server_forwarded_operations_test {

class RecordingScripts final : public IPlayerScripts {
 public:
  struct Run {
    std::string code;
    std::vector<PlayerScriptVariable> variables;
  };
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return false; }
  bool RunCode(std::string_view code, const std::vector<PlayerScriptVariable>& variables) override {
    runs.push_back({std::string(code), variables});
    return true;
  }
  std::vector<struct Run> runs;
};

std::string TextOf(const std::vector<PlayerScriptVariable>& variables, const char* name) {
  for (const PlayerScriptVariable& variable : variables) {
    if (variable.name != name) continue;
    if (const auto* text = std::get_if<std::string>(&variable.value)) return *text;
    if (const auto* number = std::get_if<double>(&variable.value))
      return std::to_string(static_cast<int>(*number));
  }
  return "<none>";
}

class ServerForwardedOperationsTest : public ::testing::Test {
 protected:
  NetworkServer& Server() { return *simulated_.server; }
  ServerRequests& Requests() { return *Server().Requests(); }

  void AddPlayer(int32_t id, const std::string& name, int32_t state, bool withIdentity) {
    Server().AddPlayer(id, name)->clientState = state;
    if (!withIdentity) return;
    PlayerIdentity identity;
    identity.dpnid = id;
    identity.playerid = id + 100;
    identity.id = RString(("uid" + std::to_string(id)).c_str());
    identity.name = RString(name.c_str());
    Server().Identities().push_back(identity);
  }

  const ReportLinesWhileSilenced reportLines_;
  RecordingScripts scripts_;
  vorn::test::SimulatedServer simulated_{
      "vorn_server_forwarded_operations", 8,
      [this](ServerEnvironment& environment) { environment.playerServices.scripts = &scripts_; }};
};

TEST_F(ServerForwardedOperationsTest, AConnectingStatementRunsAtOnceOnlyForPlayersPastTheMission) {
  ASSERT_TRUE(Server().Dedicated());
  AddPlayer(3, "Anna", 10, true);
  AddPlayer(4, "Boris", 8, true);   // still receiving its mission
  AddPlayer(5, "Clara", 9, false);  // no identity
  AddPlayer(6, "Dora", 9, true);
  Requests().OnPlayerConnecting("diag_log _uid");

  ASSERT_EQ(scripts_.runs.size(), 2u) << "never the server's own player";
  EXPECT_EQ(scripts_.runs[0].code, "diag_log _uid");
  EXPECT_EQ(TextOf(scripts_.runs[0].variables, "_uid"), "uid3");
  EXPECT_EQ(TextOf(scripts_.runs[0].variables, "_id"), "103");
  EXPECT_EQ(TextOf(scripts_.runs[0].variables, "_name"), "Anna");
  EXPECT_EQ(TextOf(scripts_.runs[1].variables, "_uid"), "uid6");
  EXPECT_TRUE(Server().LoginQueue()->HasConnectingStatements())
      << "the players still loading meet it when their objects are made";
}

TEST_F(ServerForwardedOperationsTest, SpawnedCodeRunsAtOnceForTheServersOwnPlayer) {
  EXPECT_EQ(Requests().SendSpawnForPlayer(kLocalPlayerId, "hint 1", {}), 0);
  ASSERT_EQ(scripts_.runs.size(), 1u);
  EXPECT_EQ(scripts_.runs[0].code, "hint 1");
  EXPECT_EQ(Requests().SendSpawnForPlayer(77, "hint 2", {}), -1) << "an unknown player";
  EXPECT_EQ(scripts_.runs.size(), 1u);
}

TEST_F(ServerForwardedOperationsTest, ASelectedPersonIsStoredAndThePlayerIsTold) {
  AddPlayer(3, "Anna", 10, true);
  const NetworkId person{3, 17};
  Requests().SelectPlayer(3, person);
  NetworkPlayerInfo* const record = Server().FindPlayerInfo(3);
  EXPECT_EQ(record->person, person);
  bool told = false;
  for (int i = 0; i < record->guaranteedQueue.Size(); ++i) {
    const NetworkMessageQueueItem& item = record->guaranteedQueue[i];
    if (item.type != SelectPlayerMessage::kType) continue;
    SelectPlayerMessage body;
    ASSERT_LT(ReceiveNetworkBody(*item.message, &Server(), body), 2);
    EXPECT_EQ(body.player, 3);
    EXPECT_EQ(body.creator, 3);
    EXPECT_EQ(body.id, 17);
    told = true;
  }
  EXPECT_TRUE(told);
}

TEST(ServerForwardedWorldDateTest, AKeptDateIsLoadedAndSavedAsPlainNumbers) {
  const ReportLinesWhileSilenced reportLines;
  vorn::test::TempDir dir;
  auto config = std::make_shared<ParamFile>();
  ASSERT_EQ(config->Parse(dir.Write("server.cfg", "serverTimePersistent = 1;\n").c_str()), LSOK);
  vorn::test::SimulatedServer simulated("vorn_server_forwarded_date", 8, config);
  ServerRequests& requests = *simulated.server->Requests();
  requests.LoadWorldDate("2035/7/3/14/5");
  EXPECT_EQ(requests.SaveWorldDate(), "2035/7/3/14/5");
}

}  // namespace server_forwarded_operations_test
