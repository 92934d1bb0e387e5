/*
 * Runs script text in the process-wide interpreter and passes serializable objects through archive
 * text for the tests built on this fixture. State registers the commands on first use and the
 * other helpers reach the interpreter through it. Variables set by a script land in the default
 * namespace and outlast the test.
 */
#include "tests/bindings/commands/registry/game_commands_fixture.h"

#include <mutex>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value_archive.h"

namespace vorn::test {

GameState& GameCommandsTest::State() {
  static std::once_flag registered;
  std::call_once(registered, [] { RegisterGameScriptCommands(); });
  return GlobalGameState();
}

GameValue GameCommandsTest::Run(const char* text) {
  GameState& state = State();
  // Clears the error of an earlier run, so Error() afterwards speaks of this text alone.
  state.SetError(EvalOK);
  return state.EvaluateMultiple(text, nullptr, &DefaultNamespace(), "test", "test.sqf");
}

std::string GameCommandsTest::Text(const char* text) {
  const GameValue result = Run(text);
  // A failed script yields its code as text, so a comparison fails with the code visible.
  if (Error() != EvalOK) return "error " + std::to_string(Error());
  return result.GetText().CStr();
}

std::string GameCommandsTest::SaveScript(SerializeClass& script, int version) {
  AutoArray<void*> params;
  params.Add(&State());
  ParamArchiveSave save(version, params);
  EXPECT_EQ(save.SerializeObject("script", script, 0), LSOK);
  QOStrStream out;
  EXPECT_TRUE(save.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

void GameCommandsTest::LoadScript(const std::string& text, SerializeClass& script) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad load;
  EXPECT_TRUE(load.LoadStream(in));
  load.SetParam(&State(), kArchiveGameStateParam);
  // The Ref keeps the current namespace alive until it is put back.
  const Ref<GameDataNamespace> previous = State().CurrentNamespace();
  State().SetCurrentNamespace(&DefaultNamespace());
  // Both passes fill the same object, in order, from one loaded archive.
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    EXPECT_EQ(load.SerializeObject("script", script, 0), LSOK);
  }
  State().SetCurrentNamespace(previous.Get());
}

}  // namespace vorn::test
