#include "game/scripting/vorn_player_script_calls.h"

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

}  // namespace game
