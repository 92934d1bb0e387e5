/*
 * Runs script text on the global game state for the tests derived from it, registering the
 * commands once, and turns a result or an error code into comparable text.
 */
#include "tests/exprscript/commands/registry/game_commands_fixture.h"

#include <mutex>

#include "exprscript/commands/registry/script_command_registration.h"

namespace vorn::test {

GameState& GameCommandsTest::State() {
  static std::once_flag registered;
  std::call_once(registered, [] { RegisterGameScriptCommands(); });
  return GlobalGameState();
}

GameValue GameCommandsTest::Run(const char* text) {
  GameState& state = State();
  // Drops the error an earlier script left, so the code read afterwards belongs to this text.
  state.SetError(EvalOK);
  return state.EvaluateMultiple(text, nullptr, &DefaultNamespace(), "test", "test.sqf");
}

std::string GameCommandsTest::Text(const char* text) {
  const GameValue result = Run(text);
  if (Error() != EvalOK) return "error " + std::to_string(Error());
  return result.GetText().CStr();
}

}  // namespace vorn::test
