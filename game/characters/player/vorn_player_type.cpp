/*
 * Sets up the player characters' configuration type, makes characters from it and reads native
 * camera profiles when they are first asked for. The constructor hands the type to the installed
 * script hook, so a hook has to be installed before the types it should see are built.
 * CameraProfile finds its class through CameraProfileClass, loads it with a bone lookup and
 * remembers the outcome by camera id, failures included.
 */
#include "game/characters/player/vorn_player_type.h"

#include <string_view>

#include "animation/animation_system.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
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

// The pointer is kept without ownership: the hook must outlive its installation, or be replaced
// with null before it goes.
void InstallVornPlayerTypeScripts(VornPlayerTypeScripts* scripts) {
  vorn_player_type_impl::installedTypeScripts = scripts;
}

VornPlayerType::VornPlayerType(const ParamEntryPtr& entry) : HumanType(entry) {
  // Bound before the scripts' creation function runs, which is handed the
  // type.
  scriptFace_.Attach("VornPlayerType");
  if (!CurrentVornPlayerTypeScripts().CallTypeCreate(*this)) {
    zrn::EngineLog(zrn::kLogError, vorn_player_type_impl::kPlayerTypeLogChannel,
                   "VornPlayerType create funtion: VornPlayerTypeCreate not found");
  }
}

// A scripted object wins. Otherwise the character is built natively with the module's "VornPlayer"
// class, or with a null class when there is no module.
Object* VornPlayerType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "VornPlayer", nullptr)) return scripted;
  EntityScriptModule* const module = CurrentEntityHostLinks().ScriptModule();
  const zrn::Class* const playerClass = module != nullptr ? module->FindClass("VornPlayer") : nullptr;
  return new VornPlayer(*this, flag, record, playerClass);
}

// Walks from the type's entry to "VornPlayer", then to its profiles class, and returns the first
// class whose cameraId matches; a later duplicate id is not reached. A missing step on the way
// gives an empty pointer.
ParamEntryPtr VornPlayerType::CameraProfileClass(const ParamEntryPtr& typeEntry, int32_t id) {
  if (!typeEntry) return {};
  const ParamEntryPtr player = typeEntry->FindEntry("VornPlayer");
  const ParamEntryPtr profiles = player && player->IsClass() ? player->FindEntry(VornPlayerType::kCameraProfilesClass)
                                                             : ParamEntryPtr();
  if (!profiles || !profiles->IsClass()) return {};
  for (int32_t n = 0; n < profiles->GetEntryCount(); ++n) {
    const ParamEntryPtr cls = profiles->GetEntryByIndex(n);
    if (!cls || !cls->IsClass()) continue;
    const ParamEntryPtr named = cls->FindEntry("cameraId");
    // A cameraId that is itself a class or an array is passed over before its integer is read.
    if (named && !named->IsClass() && !named->IsArray() && named->GetInt() == id) return cls;
  }
  return {};
}

namespace vorn_player_type_impl {
namespace {

// Handed to a profile's Load as its bone lookup; without an animation system each name gives -1.
int32_t AnimationBoneIndex(std::string_view name) {
  const zrn::AnimationSystem* const bones = zrn::CurrentAnimationSystem();
  return bones != nullptr ? bones->FindBoneIndex(name) : -1;
}

}  // namespace
}  // namespace vorn_player_type_impl

const VornPlayerCameraProfile* VornPlayerType::CameraProfile(int32_t id, CameraKind kind) const {
  const auto known = cameraProfiles_.find(id);
  if (known != cameraProfiles_.end()) {
    // An id is one camera: asked for as the other kind it has no profile.
    return known->second.kind == kind ? known->second.profile.get() : nullptr;
  }
  // The entry is made before anything is read. If the lookup or the load fails, its null profile
  // stays, and the next request returns null above without a second read or log line. The first
  // request also fixes the id's kind.
  LoadedProfile& loaded = cameraProfiles_[id];
  loaded.kind = kind;
  const ParamEntryPtr cls = CameraProfileClass(GetConfigClass(), id);
  if (!cls) {
    zrn::EngineLog(zrn::kLogError, vorn_player_type_impl::kPlayerTypeLogChannel,
                   "VornPlayerType %s: no camera profile with cameraId %d in %s", GetClassName().CStr(), id,
                   kCameraProfilesClass);
    return nullptr;
  }
  std::unique_ptr<VornPlayerCameraProfile> profile;
  if (kind == CameraKind::kThirdPerson) {
    profile = std::make_unique<VornPlayerCameraProfile_Cam3rd>(id);
  } else {
    profile = std::make_unique<VornPlayerCameraProfile_Cam1st>(id);
  }
  // A profile that does not load is dropped here, leaving the entry's pointer null.
  if (profile->Load(*cls, &vorn_player_type_impl::AnimationBoneIndex)) loaded.profile = std::move(profile);
  return loaded.profile.get();
}
