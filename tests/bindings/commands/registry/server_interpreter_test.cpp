// The network server's own interpreter: the core language and the server
// commands only, `_this` bound to the event's values in a fresh scope.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/commands/registry/server_interpreter.h"

namespace vorn::test {
namespace {

TEST(ServerScriptInterpreter, EventTextsSeeTheirValuesAndTheCoreLanguage) {
  ServerScriptInterpreter scripts;
  const std::vector<ServerEventValue> values = {3.0f, std::string("Anna")};
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"_this select 1", "Anna"},
      {"(_this select 0) + 1", "4"},
      {"count _this", "2"},
      {"1 + 2", "3"},
      // No player commands yet: no users and no files.
      {"users", "[]"},
      {"numberOfFiles (_this select 0)", "0"},
      {"kick 3; lock true; \"done\"", "done"},
  };
  for (const Case& c : cases) EXPECT_EQ(scripts.Run(c.text, values), c.result) << c.text;
}

TEST(ServerScriptInterpreter, GameCommandsAreUndefinedAndScopesDoNotCarryOver) {
  ServerScriptInterpreter scripts;
  // The game's nulars are unknown here: plain undefined variables.
  EXPECT_EQ(scripts.Run("isNil \"player\"", {}), "true");
  EXPECT_EQ(scripts.Run("player", {}), "");
  EXPECT_EQ(scripts.Run("isNil {configFile}", {}), "true");
  EXPECT_EQ(scripts.Run("format [\"%1\", 1]", {}), "");
  // A local of one event is gone in the next; a global stays in "server".
  EXPECT_EQ(scripts.Run("_kept = 1; kept = 2; _kept", {}), "1");
  EXPECT_EQ(scripts.Run("isNil \"_kept\"", {}), "true");
  EXPECT_EQ(scripts.Run("kept", {}), "2");
  // A text that does not compile answers nothing.
  EXPECT_EQ(scripts.Run("1 +", {}), "");
  EXPECT_EQ(scripts.Run("_this", {}), "[]");
}

}  // namespace
}  // namespace vorn::test
