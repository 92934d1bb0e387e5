#include "game/scripting/vorn_player_script_calls.h"

#include "game/scripting/game_object.h"
#include "game/scripting/quillon_api.h"
#include "src/script/vm/script_context.h"

namespace game {

void ScriptVornPlayerCalls::CallCommandHandler(VornPlayer& player, int32_t, float dt, int32_t commandType,
                                               bool finished) {
  // A player without a script class has no handler to call.
  if (player.GetClass() == nullptr) return;
  player.CallByName("CommandHandler", {dt, commandType, finished});
}

VornPlayerScriptCalls& ScriptVornPlayerScriptCalls() {
  static ScriptVornPlayerCalls calls;
  return calls;
}

bool ScriptVornPlayerTypeCalls::CallTypeCreate(VornPlayerType& type) {
  constexpr const char* kTypeCreateFunction = "VornPlayerTypeCreate";
  const CGame* const game = GetGame();
  // The mission's own function first; a mission without one uses the game's.
  for (zrn::ScriptModule* const module : {game != nullptr ? game->MissionModule() : nullptr, GetGameScriptModule()}) {
    if (module == nullptr || module->FindFunctionIndex(kTypeCreateFunction) < 0) continue;
    // Null when the scripts bind no "VornPlayerType" class.
    module->CallFunction(kTypeCreateFunction, {type.ScriptInstance()});
    return true;
  }
  return false;
}

VornPlayerTypeScripts& ScriptVornPlayerTypeScripts() {
  static ScriptVornPlayerTypeCalls calls;
  return calls;
}

}  // namespace game
