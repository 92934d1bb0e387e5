#include "bindings/scripting/vorn_player_script_calls.h"

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_player_camera.h"
#include "src/script/vm/script_context.h"
#include "world/world.h"

namespace game {

void ScriptVornPlayerCalls::CallCommandHandler(VornPlayer& player, int32_t, float dt, int32_t commandType,
                                               bool finished) {
  // A player without a script class has no handler to call.
  if (player.GetClass() == nullptr) return;
  player.CallByName("CommandHandler", {dt, commandType, finished});
}

namespace vorn_player_script_calls_impl {
namespace {

// The script host's own state of a player: only it sets one.
class PlayerScriptState final : public VornPlayerScriptState {
 public:
  CameraResultFace cameraResult;
};

PlayerScriptState& StateOf(VornPlayer& player) {
  std::unique_ptr<VornPlayerScriptState>& state = player.ScriptState();
  if (!state) state = std::make_unique<PlayerScriptState>();
  return static_cast<PlayerScriptState&>(*state);
}

}  // namespace
}  // namespace vorn_player_script_calls_impl

std::optional<int32_t> ScriptVornPlayerCalls::CallCameraHandler(VornPlayer& player, int32_t, float dt) {
  if (player.GetClass() == nullptr) return std::nullopt;
  const World* const world = GetWorld();
  const int32_t cameraType = world != nullptr ? static_cast<int32_t>(world->CurrentCameraType()) : 0;
  const CameraResultFace& face = vorn_player_script_calls_impl::StateOf(player).cameraResult;
  // The handler reads the result; the stack fills it afresh after.
  face.CopyIn(player.CameraResult());
  const zrn::Variable* const wanted = player.CallByName("CameraHandler", {dt, cameraType, face.Instance()});
  if (wanted == nullptr || wanted->Kind() != zrn::kKindInt) return std::nullopt;
  return wanted->value.i;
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
