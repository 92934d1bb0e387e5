// Scripts asking for players and network identities in a process with no
// network half (a single-player game): the World's own player answers,
// network ids are empty and name nothing, and lookups by client id find
// nobody without an error.

#include "bindings/commands/handlers/player_identity_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "network/manager/network_manager.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace player_identity_commands_test {
namespace {

class PlayerIdentityCommandsTest : public GameCommandsTest {};

TEST_F(PlayerIdentityCommandsTest, WithoutANetworkTheWorldsPlayerAnswersAndIdsNameNothing) {
  ASSERT_EQ(GetNetworkManager().Server(), nullptr);
  ASSERT_EQ(GetNetworkManager().Client(), nullptr);
  struct Case {
    const char* script;
    const char* answer;
  };
  const Case cases[] = {
      {"isNull player", "true"},
      {"count players", "1"},
      {"isNull (players select 0)", "true"},
      {"isNull playerOn 5", "true"},
      {"isNull playerTarget 5", "true"},
      {"playerCursorPos 5", "[0,0,0]"},
      {"getClientUID -1", "\"\""},
      {"getClientUID 7", "\"\""},
      {"getPlayerUID objNull", "\"\""},
      {"netId objNull", "\"\""},
      {"isNull objectFromNetId \"12\"", "true"},
      {"isNull objectFromNetId \"2:5\"", "true"},
      {"isNull objectFromNetId \"\"", "true"},
      {"owner objNull", "0"},
      {"objNull setOwner 3", "false"},
      {"isPlayer objNull", "false"},
      {"local objNull", "false"},
      {"selectNoPlayer; isNull player", "true"},
      {"selectPlayer objNull; isNull player", "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    EXPECT_EQ(Error(), EvalOK) << c.script << ": " << ErrorText();
  }
}

}  // namespace
}  // namespace player_identity_commands_test
}  // namespace vorn::test
