#pragma once
// The script methods a player character calls, answered by the script host:
// "CommandHandler" of the character's own script class, run as any engine
// call into a script (under the context lock and the host's instruction
// limits).

#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_type.h"

namespace game {

class ScriptVornPlayerCalls final : public VornPlayerScriptCalls {
 public:
  void CallCommandHandler(VornPlayer& player, int32_t handler, float dt, int32_t commandType,
                          bool finished) override;
};

// The host's calls, for the composition root to install.
VornPlayerScriptCalls& ScriptVornPlayerScriptCalls();

// "VornPlayerTypeCreate" of the mission's module when a mission is loaded,
// else of the game's, given the type as the scripts see it.
class ScriptVornPlayerTypeCalls final : public VornPlayerTypeScripts {
 public:
  bool CallTypeCreate(VornPlayerType& type) override;
};

VornPlayerTypeScripts& ScriptVornPlayerTypeScripts();

}  // namespace game
