// What the server half does with the operations the network manager hands
// it: statements run for the players far enough in, scripts for the
// server's own player, the player's new person, the server's change of state
// and the stored world date.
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
#include "network/server/mission_host.h"
#include "network/server/network_server.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_records.h"
#include "network/server/server_requests.h"
#include "network/server/server_services.h"
#include "network/server/server_message_table.h"
#include "network/server/tracking_observers.h"
#include "network/formats/system/script_and_action_messages.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/temp_dir.h"

namespace server_forwarded_operations_test {

// Each test calls one server operation on a simulated server and reads its effect from a recording
// double or from the player's guaranteed queue. The doubles stand in for scripts, missions, the
// anti-cheat component and the trail observers; the fixture puts their addresses into the server's
// environment and the server calls them from then on. Players are written straight into the
// server's records with a chosen state, so no login has to run first. Queued messages are decoded
// back into typed bodies before they are compared. The world date test works without the fixture
// because it needs a server with its own configuration.
class RecordingScripts final : public IPlayerScripts {
 public:
  struct Run {
    std::string code;
    std::vector<PlayerScriptVariable> variables;
  };
  // Answers false and records nothing, so a statement that came in here instead of through RunCode
  // would show up as a run too few.
  bool Run(std::string_view, const std::vector<PlayerScriptVariable>&) override { return false; }
  // The view is copied into a string, since the caller's text need not outlive the call.
  bool RunCode(std::string_view code, const std::vector<PlayerScriptVariable>& variables) override {
    runs.push_back({std::string(code), variables});
    return true;
  }
  // The method Run hides the struct of the same name, so the type can only be named here with the
  // word struct in front.
  std::vector<struct Run> runs;
};

// The built-in host, counting the deletions of the mission's saves.
class SaveCountingMissions final : public IMissionHost {
 public:
  std::vector<MPMissionEntry> EnumerateMPMissions() override { return host.EnumerateMPMissions(); }
  MissionLocation Locate(const std::string& name, const std::string& world) override {
    return host.Locate(name, world);
  }
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override {
    return host.LoadDescription(world, name, currentName);
  }
  // The reference points into the wrapped host and stays good only as long as this object does.
  const MissionDescription& Description() const override { return host.Description(); }
  std::string CurrentBankFile() const override { return host.CurrentBankFile(); }
  bool LoadMainMission() override { return host.LoadMainMission(); }
  bool WorldLoadingDone() override { return host.WorldLoadingDone(); }
  void SwitchWorld(const std::string& world) override { host.SwitchWorld(world); }
  void SetScriptParameters(float a, float b, const std::vector<float>& array) override {
    host.SetScriptParameters(a, b, array);
  }
  bool StartMission() override { return host.StartMission(); }
  void RunStartScripts() override { host.RunStartScripts(); }
  bool MissionEnded() override { return host.MissionEnded(); }
  std::string TakeErrorText(int32_t& level) override { return host.TakeErrorText(level); }
  const std::vector<MissionDifficulty>& Difficulties() const override {
    return host.Difficulties();
  }
  int32_t CurrentDifficulty() const override { return host.CurrentDifficulty(); }
  void SetDate(const ServerStartTime& date) override { host.SetDate(date); }
  ServerStartTime Date() const override { return host.Date(); }
  // The one call that is not passed on: it is counted, and the wrapped host does not hear of it.
  void DeleteSaveGames() override { ++deletions; }

  BuiltInEmptyMissionHost host;
  int deletions = 0;
};

class ReportedAntiCheat final : public IAntiCheat {
 public:
  bool Start() override { return true; }
  void Shutdown() override {}
  // With false the two output arguments stay untouched, so this component never asks for a kick
  // during a test.
  bool TakeKickRequest(int32_t&, std::string&) override { return false; }
  void ReportPlayer(int32_t player) override { reported.push_back(player); }
  std::vector<int32_t> reported;
};

class RecordingObservers final : public ITrackingObservers {
 public:
  // Additions and removals share one list with a sign in front of the number, so a single
  // comparison also checks their order: "+3" then "-3".
  void AddObserver(int32_t player) override { events.push_back("+" + std::to_string(player)); }
  void RemoveObserver(int32_t player) override { events.push_back("-" + std::to_string(player)); }
  std::vector<std::string> events;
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

  // Sets the state directly instead of taking the player through the login. Without an identity
  // the server has a record of the player but no entry in its identity list.
  void AddPlayer(int32_t id, const std::string& name, int32_t state, bool withIdentity) {
    Server().AddPlayer(id, name)->clientState = state;
    if (!withIdentity) return;
    PlayerIdentity identity;
    identity.dpnid = id;
    // Kept apart from the network id on purpose: player 3 gets 103, so a test can tell which of
    // the two numbers a script was given.
    identity.playerid = id + 100;
    identity.id = RString(("uid" + std::to_string(id)).c_str());
    identity.name = RString(name.c_str());
    Server().Identities().push_back(identity);
  }

  // The bodies of `type` queued for the player.
  template <typename Body>
  std::vector<std::unique_ptr<Body>> Queued(int32_t player) {
    // Decodes copies and leaves the queue as it is, so it can be called repeatedly. An unknown
    // player gives an empty list, just like a known one with nothing of this type queued.
    std::vector<std::unique_ptr<Body>> bodies;
    NetworkPlayerInfo* const record = Server().FindPlayerInfo(player);
    for (int i = 0; record != nullptr && i < record->guaranteedQueue.Size(); ++i) {
      const NetworkMessageQueueItem& item = record->guaranteedQueue[i];
      if (item.type != Body::kType) continue;
      auto body = std::make_unique<Body>();
      // An answer below 2 counts as a readable body. The check cannot be an ASSERT, because those
      // macros return without a value and this method has one to return.
      EXPECT_LT(ReceiveNetworkBody(*item.message, &Server(), *body), 2);
      bodies.push_back(std::move(body));
    }
    return bodies;
  }

  const ReportLinesWhileSilenced reportLines_;
  RecordingScripts scripts_;
  SaveCountingMissions missions_;
  ReportedAntiCheat antiCheat_;
  RecordingObservers observers_;
  // Declared after the doubles: members are built in order and destroyed in reverse, so the
  // addresses taken in the lambda are valid when the server gets them and until it is gone.
  vorn::test::SimulatedServer simulated_{"vorn_server_forwarded_operations", 8,
                                         [this](ServerEnvironment& environment) {
                                           environment.game.trackingObservers = &observers_;
                                           environment.playerServices.scripts = &scripts_;
                                           environment.game.missions = &missions_;
                                           environment.services.antiCheat = &antiCheat_;
                                         }};
};

// Of the four added players only 3 and 6 qualify: state 10 and state 9 with an identity. Player 4
// stops at state 8, and player 5 has the state but no identity.
TEST_F(ServerForwardedOperationsTest, AConnectingStatementRunsAtOnceOnlyForPlayersPastTheMission) {
  // The count of two below leaves out the server's own player, so the test first makes sure that
  // this is a dedicated server.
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
  // Running the statement for some players does not use it up; the login queue still holds it.
  EXPECT_TRUE(Server().LoginQueue()->HasConnectingStatements())
      << "the players still loading meet it when their objects are made";
}

TEST_F(ServerForwardedOperationsTest, SpawnedCodeRunsAtOnceForTheServersOwnPlayer) {
  // The run is already recorded when the call returns, with no frame in between.
  EXPECT_EQ(Requests().SendSpawnForPlayer(kLocalPlayerId, "hint 1", {}), 0);
  ASSERT_EQ(scripts_.runs.size(), 1u);
  EXPECT_EQ(scripts_.runs[0].code, "hint 1");
  EXPECT_EQ(Requests().SendSpawnForPlayer(77, "hint 2", {}), -1) << "an unknown player";
  // The refused call ran nothing: the count is still the one from "hint 1".
  EXPECT_EQ(scripts_.runs.size(), 1u);
}

TEST_F(ServerForwardedOperationsTest, ASelectedPersonIsStoredAndThePlayerIsTold) {
  AddPlayer(3, "Anna", 10, true);
  // The two parts travel as separate fields of the message: 3 arrives as the creator and 17 as the
  // id.
  const NetworkId person{3, 17};
  Requests().SelectPlayer(3, person);
  NetworkPlayerInfo* const record = Server().FindPlayerInfo(3);
  EXPECT_EQ(record->person, person);
  // The loop also passes when it finds no such message, so the flag is what proves that one was
  // queued.
  bool told = false;
  for (int i = 0; i < record->guaranteedQueue.Size(); ++i) {
    const NetworkMessageQueueItem& item = record->guaranteedQueue[i];
    // The queue may hold other types as well; decoding those as this body would fail.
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

TEST_F(ServerForwardedOperationsTest, SendSelectPlayerStoresThePersonAndItsPlaceAndTellsThePlayer) {
  AddPlayer(3, "Anna", 10, true);
  const NetworkId person{3, 21};
  const Vector3 place(100.0f, 4.0f, 250.0f);
  // Zero or more means accepted; the answer for an unknown player is -1.
  EXPECT_GE(Requests().SendSelectPlayer(3, person, place), 0);
  NetworkPlayerInfo* const record = Server().FindPlayerInfo(3);
  EXPECT_EQ(record->person, person);
  EXPECT_EQ(record->cameraPosition, place) << "the centre of the player's bubble";
  const auto told = Queued<SelectPlayerMessage>(3);
  // Exactly one message, and the check must stop the test, since the lines below index the first
  // entry.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]->player, 3);
  EXPECT_EQ(told[0]->creator, 3);
  EXPECT_EQ(told[0]->id, 21);
  EXPECT_EQ(told[0]->position, place);
  EXPECT_FALSE(told[0]->respawn);

  EXPECT_EQ(Requests().SendSelectPlayer(77, person, place), -1) << "an unknown player";
}

TEST_F(ServerForwardedOperationsTest, AStateChangeAnswersItsNameAndTellsThePlayers) {
  AddPlayer(3, "Anna", 10, true);
  AddPlayer(4, "Boris", 10, false);  // no identity: not told
  // The call does three things at once: it sets the state to 6, queues the new state for the
  // players with an identity and answers the state's name.
  EXPECT_EQ(Requests().ServerStateText(6), "PLAYING");
  EXPECT_EQ(Server().State(), 6);
  const auto told = Queued<ServerStateMessage>(3);
  // Must hold before back() is used, which is undefined on an empty list.
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back()->serverState, 6);
  EXPECT_TRUE(Queued<ServerStateMessage>(4).empty());
  EXPECT_EQ(missions_.deletions, 0);

  // Only the change into editing a mission drops the mission's saves.
  EXPECT_EQ(Requests().ServerStateText(2), "EDITING MISSION");
  // The second call still answers the name, but the state is 2 already, so it is no change and the
  // count of deletions stays at one.
  EXPECT_EQ(Requests().ServerStateText(2), "EDITING MISSION");
  EXPECT_EQ(missions_.deletions, 1);

  // One value below the range and two above it. The state checked after each is the 2 set by the
  // calls before.
  for (const int32_t unnamed : {-1, 8, 1000}) {
    SCOPED_TRACE(unnamed);
    EXPECT_EQ(Requests().ServerStateText(unnamed), "");
    EXPECT_EQ(Server().State(), 2) << "a value without a name changes nothing";
  }
}

TEST_F(ServerForwardedOperationsTest, OnlyAKnownPlayerIsReportedToTheAntiCheatComponent) {
  AddPlayer(3, "Anna", 10, true);
  Requests().ReportPlayerToAntiCheat(3);
  // Player 77 has no record, so the server drops the report before it reaches the component.
  Requests().ReportPlayerToAntiCheat(77);
  EXPECT_EQ(antiCheat_.reported, std::vector<int32_t>{3});
}

TEST_F(ServerForwardedOperationsTest, APlayerObservesTheTrailsFromHisSelectedUnitToHisLeaving) {
  AddPlayer(3, "Anna", 10, true);
  AddPlayer(4, "Boris", 10, true);
  // Both ways of selecting a person are used, one for each player, because either has to register
  // the observer.
  Requests().SelectPlayer(3, NetworkId{3, 17});
  Requests().SendSelectPlayer(4, NetworkId{4, 18}, Vector3(1.0f, 2.0f, 3.0f));
  // The person's creator is a known player here; it is the unknown receiver, 77 and then 78, that
  // makes both calls fail.
  Requests().SelectPlayer(77, NetworkId{3, 19});
  EXPECT_EQ(Requests().SendSelectPlayer(78, NetworkId{3, 19}, Vector3()), -1);
  // Only player 3 leaves, so there is a "-3" and no "-4" in the list.
  Server().NotifyPlayerRemoved(3);
  EXPECT_EQ(observers_.events, (std::vector<std::string>{"+3", "+4", "-3"})) << "unknown players observe nothing";
}

TEST_F(ServerForwardedOperationsTest, ATrackingMessageGoesToItsPlayerOnlyAndNoneIsTakenFromAClient) {
  AddPlayer(3, "Anna", 10, true);
  // Queued messages are held by reference count.
  const Ref<NetworkMessageTrackingAddAgentPoint> message(new NetworkMessageTrackingAddAgentPoint);
  NetworkMessageTrackingAddAgentPoint& point = *message;
  point.agentId = 5;
  point.segmentId = 7;
  point.position = Vector3(10.0f, 1.0f, 20.0f);
  point.groupSize = 1;
  EXPECT_GE(Requests().SendToPlayer(3, point, point.GetNMType(), network_send_flag::kGuaranteed), 0);
  const NetworkPlayerInfo* const record = Server().FindPlayerInfo(3);
  int32_t queued = 0;
  // Only type 231, the one of this message, is counted, as other messages may be waiting in the
  // same queue.
  for (int i = 0; i < record->guaranteedQueue.Size(); ++i) queued += record->guaranteedQueue[i].type == 231 ? 1 : 0;
  EXPECT_EQ(queued, 1) << "guaranteed, to that player";
  EXPECT_EQ(Requests().SendToPlayer(77, point, point.GetNMType(), network_send_flag::kGuaranteed), -1);

  // Only the server sends trails: the four tracking types from a client
  // are dropped without a handler.
  for (const int32_t type : {229, 230, 231, 232}) {
    SCOPED_TRACE(type);
    // Looks the row up in the dispatch table instead of sending such a message.
    EXPECT_EQ(Server().MessageTable().RowOf(type), ServerMessageTable::Row::Ignored);
  }
}

TEST(ServerForwardedWorldDateTest, AKeptDateIsLoadedAndSavedAsPlainNumbers) {
  const ReportLinesWhileSilenced reportLines;
  vorn::test::TempDir dir;
  auto config = std::make_shared<ParamFile>();
  // The setting must be in the parsed configuration before the server is built from it; the text
  // is written to a file because Parse takes a path.
  ASSERT_EQ(config->Parse(dir.Write("server.cfg", "serverTimePersistent = 1;\n").c_str()), LSOK);
  vorn::test::SimulatedServer simulated("vorn_server_forwarded_date", 8, config);
  ServerRequests& requests = *simulated.server->Requests();
  requests.LoadWorldDate("2035/7/3/14/5");
  // The date comes back in the same notation, without padding: the 7 stays "7" and does not become
  // "07".
  EXPECT_EQ(requests.SaveWorldDate(), "2035/7/3/14/5");
}

}  // namespace server_forwarded_operations_test
