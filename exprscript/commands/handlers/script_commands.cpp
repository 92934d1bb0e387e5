/*
 * Starts scripts from code or from a file, places them on the scheduled list and hands back a
 * value by which a script can later end them or ask whether they are done.
 */
#include "exprscript/commands/handlers/script_commands.h"

#include "exprscript/commands/values/game_value_links.h"
#include "exprscript/commands/values/game_value_types.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/script_file_search.h"
#include "exprscript/script_vm.h"

namespace {

// The type and content checks must come before the cast. Null covers a value of another type, an
// empty one and one whose script is gone, which is why ScriptDone answers true for all three.
ScriptVM* ScriptOf(const GameValue& value) {
  if (!(value.GetType() == GameScript) || value.IsNilOrEmpty()) return nullptr;
  return static_cast<GameDataScript*>(value.GetData())->GetScript();
}

// The counted parameter keeps the new machine alive while the list and the returned value are
// given the raw pointer.
GameValue Scheduled(Ref<ScriptVM> script) {
  ScriptVM* const raw = script.Get();
  TheScheduledScriptList().Add(raw);
  return GameValueExt(raw);
}

}  // namespace

GameValue SpawnScript(GameState* state, const GameValue& argument, const GameValue& code) {
  const auto* const body = static_cast<const GameDataCode*>(code.GetData());
  return Scheduled(new ScriptVM(*state, *body, argument, state->CurrentNamespace(), false));
}

GameValue ExecVMScript(GameState* state, const GameValue& argument, const GameValue& file) {
  const RString name = file.GetString();
  if (name.IsEmpty() || !IsRelativeScriptName(name.CStr())) return GameValue();
  // Looked up before a machine is made, so a file that is not found gives nil and schedules
  // nothing.
  if (TheScriptFileSearch().FindScriptFile(name.CStr()).IsEmpty()) return GameValue();
  return Scheduled(new ScriptVM(*state, name.CStr(), argument, state->CurrentNamespace(), true));
}

GameValue TerminateScript(GameState*, const GameValue& script) {
  if (ScriptVM* const running = ScriptOf(script)) running->Terminate();
  return GameValue();
}

GameValue ScriptDone(GameState*, const GameValue& script) {
  return GameValue(ScriptOf(script) == nullptr);
}
