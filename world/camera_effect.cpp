#include "world/camera_effect.h"

#include <map>

#include "config/param_archive.h"

namespace camera_effect {

std::map<std::string, CameraEffectFactory>& Factories() {
  static std::map<std::string, CameraEffectFactory> factories;
  return factories;
}

}  // namespace camera_effect

LSError CameraEffect::Serialize(ParamArchive& archive) {
  if (!archive.IsSaving()) return LSOK;
  RString name(TypeName());
  return archive.SerializeString("typeInfoName", name, 1);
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
