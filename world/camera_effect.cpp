#include "world/camera_effect.h"

#include <map>

#include "config/param_archive.h"
#include "entities/entity.h"
#include "world/r2t_targets.h"

namespace camera_effect {

std::map<std::string, CameraEffectFactory>& Factories() {
  static std::map<std::string, CameraEffectFactory> factories;
  return factories;
}

CameraEffectMaker*& InstalledMaker() {
  static CameraEffectMaker* maker = nullptr;
  return maker;
}

}  // namespace camera_effect

CameraEffectMaker* InstallCameraEffectMaker(CameraEffectMaker* maker) {
  CameraEffectMaker* const previous = camera_effect::InstalledMaker();
  camera_effect::InstalledMaker() = maker;
  return previous;
}

Ref<CameraEffect> CameraEffect::Create(Object* object, const char* name, int32_t position, bool infinite) {
  CameraEffectMaker* const maker = camera_effect::InstalledMaker();
  if (maker == nullptr || name == nullptr) return nullptr;
  Ref<CameraEffect> effect = maker->Make(object, name, position, infinite);
  if (!effect.IsNull()) effect->Simulate(0.0f);
  return effect;
}

CameraEffect::CameraEffect(Object* object) : object_(object) { transform_.SetIdentity(); }

LSError CameraEffect::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    RString name(TypeName());
    if (const LSError result = archive.SerializeString("typeInfoName", name, 1); result != LSOK) return result;
  }
  // The object is found by its id once every entity of the save exists.
  if (const LSError result = SerializeLink(archive, "obj", object_); result != LSOK) return result;
  // A save made before effects kept their transform loads with the identity.
  if (!archive.IsSaving() && !archive.Exists("transform")) return LSOK;
  return archive.SerializeMatrix4("transform", transform_, 1);
}

Ref<CameraEffect> CameraEffect::CreateObject(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const auto found = camera_effect::Factories().find(typeName);
  return found != camera_effect::Factories().end() ? found->second() : nullptr;
}

void RegisterCameraEffectType(const std::string& typeName, CameraEffectFactory factory) {
  if (factory) {
    camera_effect::Factories()[typeName] = std::move(factory);
  } else {
    camera_effect::Factories().erase(typeName);
  }
}

render_targets::R2TTgtDescription& CameraEffect::RenderTargetDescription() {
  static render_targets::R2TTgtDescription shared;
  return shared;
}
