/*
 * Gives the script host a size and a construct function for the player's native object, so the
 * object is built in memory the caller provides.
 */
#include "bindings/scripting/vorn_player_script_factory.h"

#include "game/characters/player/vorn_player.h"

namespace game {
namespace vorn_player_script_factory {
namespace {

zrn::Instance* ConstructScriptVornPlayer(void* memory, const ScriptConstructParams& params) {
  return ConstructVornPlayerInPlace(memory, params.type, params.createFlag, params.id);
}

// Size and constructor belong together: the memory handed over must hold at least this many bytes.
const NativeEntityFactory kScriptVornPlayers{kVornPlayerNativeSize, &ConstructScriptVornPlayer};

}  // namespace
}  // namespace vorn_player_script_factory

const NativeEntityFactory& ScriptVornPlayerFactory() { return vorn_player_script_factory::kScriptVornPlayers; }

}  // namespace game
