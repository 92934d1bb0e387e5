#include "game/characters/player/vorn_player_type.h"

#include "entities/entity_type_links.h"
#include "game/characters/player/vorn_player.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"

namespace vorn_player_type_impl {
namespace {

constexpr uint32_t kPlayerTypeLogChannel = 1;

VornPlayerTypeScripts& StandInTypeScripts() {
  static VornPlayerTypeScripts none;
  return none;
}

VornPlayerTypeScripts* installedTypeScripts = nullptr;

}  // namespace
}  // namespace vorn_player_type_impl

VornPlayerTypeScripts& CurrentVornPlayerTypeScripts() {
  VornPlayerTypeScripts* const installed = vorn_player_type_impl::installedTypeScripts;
  return installed != nullptr ? *installed : vorn_player_type_impl::StandInTypeScripts();
}

void InstallVornPlayerTypeScripts(VornPlayerTypeScripts* scripts) {
  vorn_player_type_impl::installedTypeScripts = scripts;
}

VornPlayerType::VornPlayerType(const ParamEntryPtr& entry) : HumanType(entry) {
  cameraTable_.fill(kNoCamera);
  if (!CurrentVornPlayerTypeScripts().CallTypeCreate(*this)) {
    zrn::EngineLog(zrn::kLogError, vorn_player_type_impl::kPlayerTypeLogChannel,
                   "VornPlayerType create funtion: VornPlayerTypeCreate not found");
  }
}

Object* VornPlayerType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "VornPlayer", nullptr)) return scripted;
  EntityScriptModule* const module = CurrentEntityHostLinks().ScriptModule();
  const zrn::Class* const playerClass = module != nullptr ? module->FindClass("VornPlayer") : nullptr;
  return new VornPlayer(*this, flag, record, playerClass);
}
