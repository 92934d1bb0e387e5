/*
 * Keeps the installed render-target services in one unsynchronised pointer, falling back to a
 * function-local default object when it is null.
 */
#include "world/r2t_targets.h"

#include <utility>

#include "world/camera_effect.h"

namespace r2t_targets {

R2TServices* installedServices = nullptr;

}  // namespace r2t_targets

// Defined here, where CameraEffect is a complete type.
Ref<CameraEffect> R2TServices::CreateInsideEffect(Object&) { return Ref<CameraEffect>(); }

R2TServices& TheR2TServices() {
  static R2TServices standIn;
  return r2t_targets::installedServices != nullptr ? *r2t_targets::installedServices : standIn;
}

R2TServices* InstallR2TServices(R2TServices* services) {
  return std::exchange(r2t_targets::installedServices, services);
}
