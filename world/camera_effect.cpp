#include "world/camera_effect.h"

#include <map>

#include "config/param_archive.h"
#include "entities/entity.h"

namespace camera_effect {

std::map<std::string, CameraEffectFactory>& Factories() {
  static std::map<std::string, CameraEffectFactory> factories;
  return factories;
}

}  // namespace camera_effect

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
