#pragma once
// The script methods a player character calls, answered by the script host:
// "CommandHandler" and "CameraHandler" of the character's own script class,
// run as any engine call into a script (under the context lock and the
// host's instruction limits).

#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_type.h"

namespace game {

class ScriptVornPlayerCalls final : public VornPlayerScriptCalls {
 public:
  void CallCommandHandler(VornPlayer& player, int32_t handler, float dt, int32_t commandType,
                          bool finished) override;
  // With the world's current camera type and the player's camera result
  // as its scripts see it; none unless the method answers an int.
  std::optional<int32_t> CallCameraHandler(VornPlayer& player, int32_t handler, float dt) override;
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
