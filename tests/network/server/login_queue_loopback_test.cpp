// The login and respawn queues of a real server on the loopback interface,
// with a headless test client that plays the launcher's answers: the walk
// to PLAYING with the in-game flag, the respawn path with its new-character
// script, the answers of one client about another, and a uid that still
// logs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/player_connection.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/storage_backend.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace login_queue_loopback_test {

using vorn::test::Slot;

class LoopbackScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view statement,
           const std::vector<PlayerScriptVariable>& variables) override {
    runs.push_back({std::string(statement), variables});
    return true;
  }
  void Reset() override { ++resets; }
  const std::vector<PlayerScriptVariable>* Find(const std::string& statement) const {
    for (const auto& run : runs) {
      if (run.first == statement) return &run.second;
    }
    return nullptr;
  }
  std::vector<std::pair<std::string, std::vector<PlayerScriptVariable>>> runs;
  int resets = 0;
};

// The players' characters as the test sets them: alive or not, and the
// ones killed.
class LoopbackCharacters final : public ICharacterOps {
 public:
  bool IsAlive(const NetworkId&) override { return alive; }
  void Kill(const NetworkId& character) override { killed.push_back(character); }
  void KillAndHide(const NetworkId&) override {}
  void MoveOutOfVehicle(const NetworkId&) override {}
  void Delete(const NetworkId&) override {}
  bool alive = false;
  std::vector<NetworkId> killed;
};

class LoginQueueLoopbackTest : public ::testing::Test {
 protected:
  LoginQueueLoopbackTest() {
    created_ = loop_.Create() &&
               // The mission cycle starts the built-in empty mission.
               PumpUntil([this] {
                 return Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
               });
  }

  NetworkServer& Server() { return loop_.Server(); }
  bool PumpUntil(const std::function<bool()>& done) { return loop_.PumpUntil(done); }
  HeadlessClient& Join(const std::string& name, const std::string& uid) {
    return loop_.Connect(name, uid);
  }

  // Where the first message of the type arrived among the client's; the
  // end when none did.
  static size_t FirstOf(const HeadlessClient& client, int32_t type) {
    const std::vector<RecordedMessage>& received = client.Received();
    const auto found =
        std::find_if(received.begin(), received.end(),
                     [&](const RecordedMessage& message) { return message.type == type; });
    return static_cast<size_t>(found - received.begin());
  }

  static size_t Count(const HeadlessClient& client, int32_t type) {
    size_t count = 0;
    for (const RecordedMessage& message : client.Received()) count += message.type == type;
    return count;
  }

  bool InGame(int32_t player) {
    const NetworkPlayerInfo* record = Server().FindPlayerInfo(player);
    return record != nullptr && record->inGame;
  }

  std::vector<std::string> StateLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& text : loop_.Log().Texts(Slot::LstF)) {
      if (text.rfind(prefix, 0) == 0 && text.find(" -> ") != std::string::npos) {
        lines.push_back(text);
      }
    }
    return lines;
  }

  vorn::test::LoopbackStorage storage_;
  LoopbackScripts scripts_;
  LoopbackCharacters characters_;
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options =
        vorn::test::PersistentMissionOptions(storage_, &scripts_);
    options.adjust = [this, mission = options.adjust](ServerEnvironment& environment) {
      mission(environment);
      environment.playerServices.characters = &characters_;
    };
    return options;
  }

  vorn::test::LoopbackServer loop_{Options()};
  bool created_ = false;
};

TEST_F(LoginQueueLoopbackTest, AClientWalksTheQueueToPlayingAndIsInTheGame) {
  ASSERT_TRUE(created_);
  HeadlessClient& client = Join("Walker", "76561190000000001");
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(PumpUntil([&] { return InGame(id); })) << "never in the game";
  EXPECT_EQ(Server().GetPlayerClientState(id), client_state::kPlaying);
  EXPECT_EQ(Server().LoginQueue()->Queue().Find(id), nullptr);
  // The character the back end made is the player's person.
  EXPECT_EQ(Server().FindPlayerInfo(id)->person, (NetworkId{3, 77}));
  EXPECT_NE(scripts_.Find("onClientReady"), nullptr);

  const std::string prefix = "LOGINQUEUE: Player Walker (" + std::to_string(id) + ") ";
  const std::vector<std::string> expected{
      prefix + "NEW -> WAITFORCREATEPLAYER",       prefix + "WAITFORCREATEPLAYER -> GETCHARACTER",
      prefix + "GETCHARACTER -> GETCHARACTERINFO", prefix + "GETCHARACTERINFO -> CREATENETOBJECTS",
      prefix + "CREATENETOBJECTS -> PRELOADCAM",   prefix + "PRELOADCAM -> WAITFORPRELOADCAM",
      prefix + "WAITFORPRELOADCAM -> PLAYING",     prefix + "PLAYING -> FINISHED"};
  EXPECT_EQ(StateLines(prefix), expected);
  // The preload carried the back end's start point, dropped onto the surface.
  EXPECT_TRUE(loop_.ReportHas(prefix + "preloading at: 10.000000 0.500000 20.000000"));
}

// A mission's player statements end with it: a connecting statement of the
// last mission no longer sends the next mission's players down the
// custom-mission path, where they would never get a character.
TEST_F(LoginQueueLoopbackTest, ARestartedMissionDropsThePlayerStatementsOfTheLastOne) {
  ASSERT_TRUE(created_);
  Server().LoginQueue()->SetConnectingStatements(true);
  const int resetsBefore = scripts_.resets;
  ASSERT_TRUE(Server().MissionCycle()->Cycle().RestartRunning());
  ASSERT_TRUE(PumpUntil([&] { return scripts_.resets > resetsBefore; }));
  EXPECT_FALSE(Server().LoginQueue()->HasConnectingStatements());
  ASSERT_TRUE(PumpUntil([this] {
    return Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
  }));

  HeadlessClient& client = Join("Next", "76561190000000011");
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(PumpUntil([&] { return InGame(id); })) << "never in the game";
  EXPECT_EQ(Server().FindPlayerInfo(id)->person, (NetworkId{3, 77}));
  EXPECT_NE(scripts_.Find("onClientReady"), nullptr);
}

// The process's game clock with a world date of its own.
class DatedGameClock final : public NetworkGameClock {
 public:
  explicit DatedGameClock(const NetworkGameClock& running) : running_(running) {}
  int64_t NowMs() const override { return running_.NowMs(); }
  GameClocks Dates() const override { return dates; }
  GameClocks dates = InitialGameClocks();

 private:
  const NetworkGameClock& running_;
};

TEST_F(LoginQueueLoopbackTest, APlayingClientTakesBothWorldClocksOfTheServer) {
  ASSERT_TRUE(created_);
  DatedGameClock clock(CurrentNetworkGameClock());
  clock.dates[0] = {0.5f, 788'400'000, 1.0e-9f, 0.25f, 4.0f, 2023};
  clock.dates[1] = {0.5f, 788'400'001, -2.0e-9f, 0.75f, 1.0f, 2024};
  InstallNetworkGameClock(&clock);
  HeadlessClient& client = Join("Dated", "76561190000000008");
  const int32_t id = client.Client()->OwnPlayerId();
  const bool inGame = PumpUntil([&] { return InGame(id); });
  InstallNetworkGameClock(nullptr);
  ASSERT_TRUE(inGame) << "never in the game";
  ASSERT_GE(Count(client, ServerTimeMessage::kType), 1u);
  // The test client keeps its own clocks; the process's are the server's.
  EXPECT_EQ(client.Client()->Clocks().dates, clock.dates);
}

TEST_F(LoginQueueLoopbackTest, ALoggedInClientReadsTheMissionHeaderAndParametersBeforeItsPlace) {
  ASSERT_TRUE(created_);
  HeadlessClient& client = Join("Reader", "76561190000000006");
  client.Step(LauncherStep::PlayerAssigned).enabled = false;
  const int32_t id = client.Client()->OwnPlayerId();
  // Logged in, it gets the running mission's header and parameters, takes
  // the mission and asks for its file.
  ASSERT_TRUE(PumpUntil([&] {
    return Server().GetPlayerClientState(id) == client_state::kMissionAsked;
  }));
  const size_t header = FirstOf(client, MissionHeaderMessage::kType);
  const size_t params = FirstOf(client, MissionParamsMessage::kType);
  ASSERT_LT(params, client.Received().size());
  EXPECT_LT(header, params);
  MissionHeaderMessage headerBody;
  ASSERT_LT(ReceiveNetworkBody(*client.Received()[header].record, client.Client(), headerBody), 2);
  EXPECT_FALSE(headerBody.updateOnly);
  const MissionHeaderMessage& served = Server().MissionCycle()->Cycle().Header();
  EXPECT_STREQ(headerBody.island.CStr(), served.island.CStr());
  EXPECT_EQ(headerBody.randomSeed, served.randomSeed);
  MissionParamsMessage paramsBody;
  ASSERT_LT(ReceiveNetworkBody(*client.Received()[params].record, client.Client(), paramsBody), 2);
  EXPECT_EQ(client.Client()->MissionParam(0), paramsBody.param1);
  EXPECT_EQ(client.Client()->MissionParam(1), paramsBody.param2);
  EXPECT_TRUE(client.Client()->MissionReceived());
  EXPECT_EQ(client.Client()->ClientState(), client_state::kMissionAsked);
  EXPECT_TRUE(Server().MissionCycle()->Cycle().MissionFileRequested(id))
      << "asked with the header in hand";
  // The game is running: the client learns for how long.
  const auto playTime = [&](const RecordedMessage& message) {
    NetworkCommandMessage command;
    return message.type == NetworkCommandMessage::kType &&
           ReceiveNetworkBody(*message.record, client.Client(), command) < 2 &&
           command.type == 12 && command.content.Size() == 4;
  };
  EXPECT_TRUE(std::any_of(client.Received().begin(), client.Received().end(), playTime));

  // Its place taken, it walks on into the game; no state it reported on
  // the way was refused.
  client.Step(LauncherStep::PlayerAssigned).enabled = true;
  ASSERT_TRUE(PumpUntil([&] { return InGame(id); })) << "never in the game";
  EXPECT_EQ(loop_.Dropped(id, client_state_drop::kIllegal), 0u);
  EXPECT_EQ(loop_.Dropped(id, client_state_drop::kEarlyPlaying), 0u);
  EXPECT_EQ(Count(client, MissionHeaderMessage::kType), 1u);

  // Its PLAYING is noted and answered with the server clock to take as its
  // own; the clocks sent with its objects came before GAME LOADED.
  EXPECT_NE(Server().FindPlayerInfo(id)->playingSince, 0x7FFFFFFF);
  size_t loaded = client.Received().size();
  for (size_t i = 0; i < client.Received().size() && loaded == client.Received().size(); ++i) {
    ClientStateMessage state;
    const RecordedMessage& message = client.Received()[i];
    if (message.type == ClientStateMessage::kType &&
        ReceiveNetworkBody(*message.record, client.Client(), state) < 2 &&
        state.clientState == client_state::kGameLoaded) {
      loaded = i;
    }
  }
  ASSERT_LT(loaded, client.Received().size());
  const auto initialTimeAfter = [&] {
    for (size_t i = loaded + 1; i < client.Received().size(); ++i) {
      ServerTimeMessage time;
      const RecordedMessage& message = client.Received()[i];
      if (message.type == ServerTimeMessage::kType &&
          ReceiveNetworkBody(*message.record, client.Client(), time) < 2 && time.initial) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(PumpUntil(initialTimeAfter));
}

TEST_F(LoginQueueLoopbackTest, ARespawnRunsTheNewCharacterScriptWithTheChoices) {
  ASSERT_TRUE(created_);
  HeadlessClient& client = Join("Phoenix", "76561190000000002");
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(PumpUntil([&] { return InGame(id); }));
  storage_.newCharacter = true;
  RequestRespawnMessage respawn;
  respawn.dpid = id;
  client.Send(respawn, network_send_flag::kGuaranteed);
  // The second preload is the respawn's.
  ASSERT_TRUE(PumpUntil([&] { return Count(client, LoginQueuePreloadCamMessage::kType) == 2; }));
  LoginQueuePreloadCamDoneMessage done;
  done.dpid = id;
  done.topN = 3;
  done.bottomN = 1;
  done.shoeN = 2;
  done.charTypeN = 4;
  client.Send(done, network_send_flag::kGuaranteed);
  ASSERT_TRUE(PumpUntil([&] { return Server().LoginQueue()->Queue().Find(id) == nullptr; }));

  const std::vector<PlayerScriptVariable>* run = scripts_.Find("onClientNew");
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->front().name, "_this");
  const auto& values = std::get<std::shared_ptr<const PlayerScriptArray>>(run->front().value);
  ASSERT_EQ(values->items.size(), 4u);
  const auto numbers = [](const PlayerScriptValue& value) {
    std::vector<double> out;
    for (const auto& item : std::get<std::shared_ptr<const PlayerScriptArray>>(value)->items) {
      out.push_back(std::get<double>(item));
    }
    return out;
  };
  // The start point in script order (x, z, y), the choices, the back end's numbers.
  EXPECT_EQ(numbers(values->items[0]), (std::vector<double>{0.0, 0.0, 0.5}));
  EXPECT_EQ(numbers(values->items[1]), (std::vector<double>{3, 1, 2, 4}));
  EXPECT_EQ(std::get<double>(values->items[2]), 5.0);
  EXPECT_EQ(std::get<double>(values->items[3]), 4711.0);
  EXPECT_TRUE(loop_.ReportHas("LOGINQUEUE: Adding player Phoenix (" + std::to_string(id) +
                              ") to respawn queue"));
}

TEST_F(LoginQueueLoopbackTest,
       ARespawnIsRefusedWhileTheCharacterLivesOrOneIsUnderWayAndTakenOnceItDied) {
  ASSERT_TRUE(created_);
  HeadlessClient& client = Join("Lazarus", "76561190000000004");
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(PumpUntil([&] { return InGame(id); }));
  const NetworkId character = Server().FindPlayerInfo(id)->person;
  const auto refused = [&] {
    const auto totals = Server().Drops().TotalsByReason(DropSource::FromPlayer(id));
    const auto found = totals.find(login_queue_drop::kRespawnRefused);
    return found != totals.end() ? found->second : 0u;
  };
  const auto lines = [&](const std::string& reason) {
    const std::string line =
        "Respawn refused: player Lazarus (" + std::to_string(id) + "), " + reason;
    int count = 0;
    for (const std::string& text : loop_.Log().Texts(Slot::LstF)) count += text == line;
    return count;
  };
  RequestRespawnMessage respawn;
  respawn.dpid = id;

  // Alive: each request is refused and counted, one line in ten seconds
  // for a player asking again and again; the character stays his.
  characters_.alive = true;
  for (int i = 0; i < 3; ++i) client.Send(respawn, network_send_flag::kGuaranteed);
  ASSERT_TRUE(PumpUntil([&] { return refused() == 3; }));
  EXPECT_EQ(lines("his character lives"), 1);
  EXPECT_TRUE(characters_.killed.empty());
  EXPECT_EQ(Server().LoginQueue()->Queue().FindRespawn(id), nullptr);
  EXPECT_EQ(scripts_.Find("onClientRespawn"), nullptr);
  EXPECT_EQ(Server().FindPlayerInfo(id)->person, character);

  // Dead: taken, the body finished off; a second request while the new
  // character is under way is refused.
  characters_.alive = false;
  client.Send(respawn, network_send_flag::kGuaranteed);
  client.Send(respawn, network_send_flag::kGuaranteed);
  ASSERT_TRUE(PumpUntil([&] { return refused() == 4; }));
  EXPECT_EQ(characters_.killed, std::vector<NetworkId>{character});
  EXPECT_NE(Server().LoginQueue()->Queue().FindRespawn(id), nullptr);
  EXPECT_NE(scripts_.Find("onClientRespawn"), nullptr);
  EXPECT_TRUE(loop_.ReportHas("CLIENT killed character 76561190000000004 (clientId " +
                              std::to_string(id) + ")"));
}

TEST_F(LoginQueueLoopbackTest, AnswersAboutAnotherPlayerAreDroppedAndCounted) {
  ASSERT_TRUE(created_);
  HeadlessClient& client = Join("Meddler", "76561190000000003");
  // The client answers nothing by itself.
  client.Step(LauncherStep::QueueWaitDone).enabled = false;
  client.Step(LauncherStep::PreloadCamDone).enabled = false;
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(PumpUntil([&] {
    const LoginQueueEntry* entry = Server().LoginQueue()->Queue().FindActive(id);
    return entry != nullptr && entry->state == LoginQueueState::WaitForPreloadCam;
  }));
  const int32_t other = id + 1;
  RequestRespawnMessage respawn;
  respawn.dpid = other;
  client.Send(respawn, network_send_flag::kGuaranteed);
  LoginQueueWaitDoneMessage wait;
  wait.dpid = other;
  client.Send(wait, network_send_flag::kGuaranteed);
  LoginQueuePreloadCamDoneMessage done;
  done.dpid = other;
  client.Send(done, network_send_flag::kGuaranteed);
  // A choice out of range from the player itself.
  done.dpid = id;
  done.shoeN = -5;
  client.Send(done, network_send_flag::kGuaranteed);
  // Out of turn: the wait is over.
  wait.dpid = id;
  client.Send(wait, network_send_flag::kGuaranteed);
  const auto drops = [&] { return Server().Drops().TotalsByReason(DropSource::FromPlayer(id)); };
  ASSERT_TRUE(PumpUntil([&] {
    const auto totals = drops();
    const auto found = totals.find(login_queue_drop::kWrongState);
    return found != totals.end() && found->second == 1;
  }));
  const auto totals = drops();
  EXPECT_EQ(totals.at(login_queue_drop::kOtherPlayer), 3u);
  EXPECT_EQ(totals.at(login_queue_drop::kBadChoice), 1u);
  EXPECT_EQ(Server().LoginQueue()->Queue().FindActive(id)->state,
            LoginQueueState::WaitForPreloadCam);
  EXPECT_EQ(Server().LoginQueue()->Queue().FindRespawn(other), nullptr);
}

TEST_F(LoginQueueLoopbackTest, AUidThatStillLogsOutWaitsInGetCharacter) {
  ASSERT_TRUE(created_);
  const std::string uid = "76561190000000004";
  HeadlessClient& first = Join("Returner", uid);
  const int32_t firstId = first.Client()->OwnPlayerId();
  ASSERT_TRUE(PumpUntil([&] { return InGame(firstId); }));
  loop_.Leave(first);
  ASSERT_EQ(Server().FindPlayerInfo(firstId), nullptr);
  HeadlessClient& second = Join("Returner", uid);
  const int32_t secondId = second.Client()->OwnPlayerId();
  const std::string line =
      "LOGINQUEUE: player " + std::to_string(secondId) + " waiting on disconnectPlayers";
  ASSERT_TRUE(PumpUntil([&] { return loop_.ReportHas(line); }));
  // Still waiting in later passes, said once.
  loop_.RunFrames(5);
  EXPECT_EQ(Server().LoginQueue()->Queue().FindActive(secondId)->state,
            LoginQueueState::GetCharacter);
  size_t count = 0;
  for (const std::string& text : loop_.Log().Texts(Slot::LstF)) count += text == line ? 1 : 0;
  EXPECT_EQ(count, 1u);
}

}  // namespace login_queue_loopback_test
