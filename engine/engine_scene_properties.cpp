/*
 * Gives default scene properties, with a camera at the origin facing positive Z.
 */
#include "engine/engine_scene_properties.h"

namespace {

constexpr Vector3 kOrigin{0.0f, 0.0f, 0.0f};
constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};

}  // namespace

const Vector3& EngineSceneProperties::GetCameraPosition() const {
  return kOrigin;
}

const Vector3& EngineSceneProperties::GetCameraDirection() const {
  return kForward;
}

EngineSceneProperties& DefaultEngineSceneProperties() {
  // SetSceneProperties falls back to this one shared object when given null.
  static EngineSceneProperties properties;
  return properties;
}
