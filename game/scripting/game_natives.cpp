#include "game/scripting/game_natives.h"

#include "game/scripting/event_params.h"
#include "game/scripting/game_descriptors.h"
#include "game/scripting/game_object.h"
#include "game/scripting/quillon_api.h"
#include "src/script/vm/native_binding.h"
#include "src/system/engine.h"
#include "src/system/engine_script_context.h"
#include "src/system/script_console_handler.h"

namespace game {

namespace {

CGame* NativeGetGame() {
  return GetGame();
}

bool DerivesFrom(const zrn::VarType& type, const zrn::VarType& base) {
  for (const zrn::VarType* link = type.Base(); link != nullptr; link = link->Base())
    if (link == &base) return true;
  return false;
}

// Binds a native method the scripts declare on the class, also in the
// method tables of the module's classes derived from it: a call on a
// script instance runs the record of the instance's own class.
template <auto Handler>
void BindClassNative(zrn::ScriptModule& module, zrn::Class& cls, const char* name) {
  if (cls.FindFunctionIndex(name) < 0) return;
  zrn::BindNativeMethod<Handler>(module, cls, name);
  for (zrn::VarType* const type : module.Types()) {
    if (type == nullptr || type->Kind() != zrn::kKindClass || !DerivesFrom(*type, cls)) continue;
    zrn::BindNativeMethod<Handler>(module, *static_cast<zrn::Class*>(type), name, false);
  }
}

void InstallConsoleHandler() {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine == nullptr) return;
  static zrn::ScriptConsoleHandler handler;
  handler.Set(engine, zrn::GetScriptContext());
  engine->AddEventHandler(&handler);
}

}  // namespace

void RegisterGameNatives(zrn::ScriptModule& module, zrn::ScriptContext& context) {
  // Natives the scripts do not declare are left unbound, without a report.
  if (module.FindFunction("GetGame") != nullptr) zrn::BindNative<&NativeGetGame>(module, "GetGame");
  CQuillonAPI& api = CQuillonAPI::Create();
  if (CGameClass* const game = CGameClass::Bind("CGame", module)) {
    api.SetClassEntry("CGame", game);
    if (game->FindFunctionIndex("CreateMission") >= 0)
      zrn::BindNativeMethod<&CGame::CreateMission>(module, *game, "CreateMission");
    BindClassNative<&CGame::RequestExit>(module, *game, "RequestExit");
  }
  if (MissionClass* const mission = MissionClass::Bind("Mission", module))
    api.SetClassEntry("Mission", mission);
  BindGameDescriptors(module, api);
  (void)context;
  InstallConsoleHandler();
}

}  // namespace game
