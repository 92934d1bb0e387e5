// A playing client leaves a real server on the loopback interface: the
// game scripts hear of it with the logout wait, the others are told it
// left, and the scripts' end of the wait finishes the disconnect.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/server/player_connection.h"
#include "network/server/player_status.h"
#include "network/server/server_connection_host.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace player_disconnect_loopback_test {

using vorn::test::LoopbackServer;

// Joins headless clients to a loopback server, lets one of them leave, and compares what the
// server told its services with what was expected. The recorders stand behind the service
// interfaces and are wired in by the fixture's options, so a server call made while the loop runs
// lands in a vector that the test reads afterwards. A disconnect has two phases: the first saves
// the character and runs `onPlayerDisconnected`, the second saves it again and deletes it.
// `OnDisconnectFinished` starts the second phase in one test; in the other the server gets there
// itself because the script run returns false.
class RecordingScripts final : public IPlayerScripts {
 public:
  bool Run(std::string_view statement,
           const std::vector<PlayerScriptVariable>& variables) override {
    // Recorded before the result is decided, so a statement that returns false is kept too. The
    // view is copied into a string because its characters belong to the caller.
    runs.emplace_back(std::string(statement), variables);
    // Only `onPlayerDisconnected` can return false, and only while `disconnectHandled` is off; the
    // other statements count as handled.
    return statement != "onPlayerDisconnected" || disconnectHandled;
  }
  const std::vector<PlayerScriptVariable>* Last(const std::string& statement) const {
    // Searches from the newest run back, so a statement that ran more than once gives its latest
    // variables. The result points into `runs`, and a further `Run` may move the elements, so read
    // it before the loop is pumped again.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
      if (it->first == statement) return &it->second;
    }
    return nullptr;
  }
  std::vector<std::pair<std::string, std::vector<PlayerScriptVariable>>> runs;
  // Whether the mission handles `onPlayerDisconnected`.
  bool disconnectHandled = true;
};

class RecordingWorld final : public IWorldPlayers {
 public:
  void OnPlayerLeft(int32_t player, std::string_view) override { left.push_back(player); }
  std::vector<int32_t> left;
};

// Every character is a living person with a unit; the stores and the
// state recorded before a full save are kept.
class RecordingPlayerCharacters final : public IPlayerCharacters {
 public:
  bool IsPerson(const NetworkId&) override { return true; }
  bool HasUnit(const NetworkId&) override { return true; }
  bool IsDead(const NetworkId&) override { return false; }
  float Scalar(const NetworkId&, const char*) override { return 0.0f; }
  bool Bool(const NetworkId&, const char*) override { return false; }
  // Keeps the name without the value: a test can see that a flag was written and in which order,
  // but not what it was set to.
  void SetBool(const NetworkId&, const char* name, bool) override { set.emplace_back(name); }
  std::vector<std::string> Strings(const NetworkId&, const char*) override { return {}; }
  void SetDamageArray(const NetworkId&, const std::vector<std::pair<std::string, float>>&) override {
    // Goes into the same list as the flags, which lets one comparison check both the writes and
    // their order.
    set.emplace_back("damageArray");
  }
  std::array<std::string, 2> TakeLastDamage(const NetworkId&) override { return {}; }
  std::vector<std::string> HitPointNames() override { return {}; }
  float HitPointDamage(const NetworkId&, const std::string&) override { return 0.0f; }
  void Store(const std::string& uid, const NetworkId& character, bool dead) override {
    // Appends every call, so the number of entries tells how many of the two phases have saved the
    // character.
    stores.push_back({uid, character, dead});
  }
  struct Stored {
    std::string uid;
    NetworkId character;
    bool dead = false;
  };
  std::vector<Stored> stores;
  std::vector<std::string> set;
};

class RecordingCharacters final : public ICharacterOps {
 public:
  // A living character is what makes the end of the disconnect delete it, which the tests look for
  // in `deleted`.
  bool IsAlive(const NetworkId&) override { return true; }
  void Kill(const NetworkId&) override {}
  void KillAndHide(const NetworkId& character) override { killed.push_back(character); }
  void MoveOutOfVehicle(const NetworkId&) override {}
  void Delete(const NetworkId& character) override { deleted.push_back(character); }
  std::vector<NetworkId> killed;
  std::vector<NetworkId> deleted;
};

// Returns a pointer into the given vector, valid as long as that vector is unchanged, or null when
// no variable has the name. With duplicates the first one wins.
const PlayerScriptValue* Variable(const std::vector<PlayerScriptVariable>& variables,
                                  const std::string& name) {
  for (const PlayerScriptVariable& variable : variables) {
    if (variable.name == name) return &variable.value;
  }
  return nullptr;
}

class PlayerDisconnectLoopbackTest : public ::testing::Test {
 protected:
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options =
        vorn::test::PersistentMissionOptions(storage_, &scripts_);
    // The persistent mission's own `adjust` is moved into the new function and called first.
    // Without that call its settings would be lost, and if it ran last it could overwrite the
    // recorders set here.
    options.adjust = [this, persistent = std::move(options.adjust)](ServerEnvironment& environment) {
      persistent(environment);
      environment.playerServices.world = &world_;
      environment.playerServices.characters = &characters_;
      environment.game.playerCharacters = &personStates_;
    };
    return options;
  }

  // A player without a record counts as not in the game, so a pump can poll this before the record
  // exists.
  bool InGame(int32_t player) const {
    const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(player);
    return record != nullptr && record->inGame;
  }

  vorn::test::LoopbackStorage storage_;
  RecordingScripts scripts_;
  RecordingWorld world_;
  RecordingCharacters characters_;
  RecordingPlayerCharacters personStates_;
  // Must stay the last member: `Options()` takes the addresses of the members above, and as
  // members are destroyed in reverse order, the server goes before the recorders it points to.
  LoopbackServer loop_{Options()};
};

TEST_F(PlayerDisconnectLoopbackTest, TheScriptsWaitThenEndTheDisconnectAndEveryoneHearsOfIt) {
  ASSERT_TRUE(loop_.Create());
  HeadlessClient& stayer = loop_.JoinAccepted("Stayer", "76561190000000901");
  const std::string uid = "76561190000000902";
  HeadlessClient& leaver = loop_.Connect("Leaver", uid);
  const int32_t leaving = LoopbackServer::Id(leaver);
  ASSERT_TRUE(loop_.PumpUntil([&] { return InGame(leaving); })) << "never in the game";
  // Read while the player is still there, because the record is gone after the leave and the later
  // comparisons need this id.
  const NetworkId agent = loop_.Server().FindPlayerInfo(leaving)->person;
  // Without a real creator the comparisons with `agent` below could hold for an id that was never
  // assigned.
  ASSERT_NE(agent.creator, 0);

  // The checks that follow do not pump, so they rely on the first phase having run by the time
  // this returns.
  loop_.Leave(leaver);
  // First phase: saved, the world told, and the scripts start the wait.
  const std::vector<PlayerScriptVariable>* run = scripts_.Last("onPlayerDisconnected");
  ASSERT_NE(run, nullptr);
  // `std::get` throws when the value holds another type, so these lines check the type of each
  // script variable as well as its value.
  EXPECT_EQ(std::get<double>(*Variable(*run, "_queueTime")), 30.0);
  EXPECT_EQ(std::get<std::string>(*Variable(*run, "_uid")), uid);
  EXPECT_EQ(std::get<NetworkId>(*Variable(*run, "_agent")), agent);
  EXPECT_EQ(world_.left, std::vector<int32_t>{leaving});
  // Stored alive as it is, under the leaver's uid.
  ASSERT_EQ(personStates_.stores.size(), 1u);
  EXPECT_EQ(personStates_.stores[0].uid, uid);
  EXPECT_EQ(personStates_.stores[0].character, agent);
  EXPECT_FALSE(personStates_.stores[0].dead);
  // The first save leaves the unconscious flag and the damage array alone; both are written by the
  // second one.
  EXPECT_TRUE(personStates_.set.empty());
  EXPECT_TRUE(loop_.ReportHas("DISCONNECT: Player Leaver (uid: " + uid + ")"));
  // The record is gone while the wait runs; the uid waits for the end.
  EXPECT_EQ(loop_.Server().FindPlayerInfo(leaving), nullptr);
  PlayerConnections& connections = loop_.Server().Connections()->Connections();
  ASSERT_TRUE(connections.Disconnecting().Contains(uid));
  EXPECT_TRUE(characters_.deleted.empty());

  const RecordedMessage* logout =
      loop_.PumpUntilReceived(stayer, LogoutMessage::kType, [&](const RecordedMessage& message) {
        // Logout messages can concern any player, so the body is read and matched on the leaver's
        // id. A read result of 2 or more does not count as a match.
        LogoutMessage body;
        return ReceiveNetworkBody(*message.record, stayer.Client(), body) < 2 &&
               body.dpnid == leaving;
      });
  EXPECT_NE(logout, nullptr);

  // Second phase, as the scripts' `endDisconnectPlayer` calls it once the
  // wait is over: saved again, the living character leaves the world.
  EXPECT_TRUE(connections.OnDisconnectFinished(agent, uid));
  ASSERT_EQ(personStates_.stores.size(), 2u);
  // Compares the whole list, so it also shows that the flag is written once, before the damage
  // array.
  EXPECT_EQ(personStates_.set, (std::vector<std::string>{"unconscious", "damageArray"}));
  EXPECT_EQ(characters_.deleted, std::vector<NetworkId>{agent});
  EXPECT_FALSE(connections.Disconnecting().Contains(uid));
  EXPECT_TRUE(loop_.ReportHas("LOGINQUEUE: Player " + uid + " disconnect finished"));
}

// The sample mission handles no disconnect: the server ends it once the
// character's save is out, and the player comes back with the same
// identity at once.
TEST_F(PlayerDisconnectLoopbackTest, WithoutAHandlerALeaverComesBackWithTheSameIdentity) {
  // Set before anyone leaves. The test never calls `OnDisconnectFinished`, so everything the
  // second phase does below comes from the server.
  scripts_.disconnectHandled = false;
  ASSERT_TRUE(loop_.Create());
  loop_.JoinAccepted("Stayer", "76561190000000901");
  const std::string uid = "76561190000000903";
  HeadlessClient& first = loop_.Connect("Leaver", uid);
  const int32_t firstId = LoopbackServer::Id(first);
  ASSERT_TRUE(loop_.PumpUntil([&] { return InGame(firstId); })) << "never in the game";
  loop_.Leave(first);

  // Connects with the same uid straight after the leave, without pumping in between. The new
  // connection is polled by its own id, not by the first one's.
  HeadlessClient& again = loop_.Connect("Leaver", uid);
  const int32_t againId = LoopbackServer::Id(again);
  EXPECT_TRUE(loop_.PumpUntil([&] { return InGame(againId); })) << "never in the game again";
  EXPECT_TRUE(loop_.ReportHas("LOGINQUEUE: Player " + uid + " disconnect finished"));
  // A mission without a handler is an ordinary case and must not put a warning in the report.
  EXPECT_FALSE(loop_.ReportHas("Warning: onPlayerDisconnected"));
  // One store for each phase, both from the first stay; the returned player's character is neither
  // stored nor deleted.
  EXPECT_EQ(personStates_.stores.size(), 2u);
  EXPECT_EQ(characters_.deleted.size(), 1u);
}

}  // namespace player_disconnect_loopback_test
