// The player statements a mission's scripts register, run by a real server
// on loopback for headless clients: a client whose stored character the
// back end returns gets the ready statement with its own values, one with
// a new character the new-character statement instead.

#include <gtest/gtest.h>

#include <string>

#include "bindings/commands/handlers/player_handler_slots.h"
#include "exprscript/game_namespace.h"
#include "network/server/network_server.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"

namespace vorn::test {
namespace player_statements_loopback_test {
namespace {

class PlayerStatementsLoopbackTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    ThePlayerHandlerSlots().Clear();
    ASSERT_TRUE(loop_.Create());
    // The mission cycle starts the built-in empty mission.
    ASSERT_TRUE(loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    }));
    // What the mission's init script registers.
    Run("onClientReady {ready = [_id, _uid, _name, _agent]}; onClientNew {created = _uid}");
    ASSERT_EQ(Error(), EvalOK) << ErrorText();
  }
  void TearDown() override {
    ThePlayerHandlerSlots().Clear();
    for (const char* name : {"ready", "created"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  // Joins and waits until the server has the client in the game.
  bool Plays(const std::string& name, const std::string& uid) {
    const int32_t id = loop_.Connect(name, uid).Client()->OwnPlayerId();
    return loop_.PumpUntil([&] {
      const NetworkPlayerInfo* const record = loop_.Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame;
    });
  }
  GameValue Global(const char* name) {
    return State().VarGet(name, false, &DefaultNamespace());
  }

  LoopbackStorage storage_;
  ScriptPlayerStatements statements_;
  LoopbackServer loop_{PersistentMissionOptions(storage_, &statements_)};
};

TEST_F(PlayerStatementsLoopbackTest, AReturningClientRunsTheReadyStatementWithItsValues) {
  ASSERT_TRUE(Plays("Returner", "76561190000000021"));
  const GameValue ready = Global("ready");
  ASSERT_EQ(ready.GetType(), GameArray) << ready.GetText().CStr();
  const GameArrayType& values = ready.GetArray();
  ASSERT_EQ(values.Size(), 4);
  EXPECT_EQ(values[0].GetType(), GameScalar);
  EXPECT_EQ(std::string(values[1].GetString().CStr()), "76561190000000021");
  EXPECT_EQ(std::string(values[2].GetString().CStr()), "Returner");
  EXPECT_TRUE(Global("created").IsNilOrEmpty());
}

TEST_F(PlayerStatementsLoopbackTest, ANewCharacterRunsTheNewCharacterStatementInstead) {
  storage_.newCharacter = true;
  ASSERT_TRUE(Plays("Newcomer", "76561190000000022"));
  EXPECT_EQ(std::string(Global("created").GetString().CStr()), "76561190000000022");
  EXPECT_TRUE(Global("ready").IsNilOrEmpty());
}

}  // namespace
}  // namespace player_statements_loopback_test
}  // namespace vorn::test
