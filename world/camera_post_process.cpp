/*
 * Turns a material path into its file name and hands it to the world, reporting an overlong path
 * apart from a refused or absent world.
 */
#include "world/camera_post_process.h"

#include <cstring>

#include "src/base_world/base_world.h"

std::optional<std::string> CameraMaterialFile(const char* materialPath) {
  // A null path counts as empty and gives just ".emat".
  const char* const path = materialPath != nullptr ? materialPath : "";
  if (std::strlen(path) > kMaxCameraMaterialPath) return std::nullopt;
  return std::string(path) + ".emat";
}

CameraPostProcessResult SetCameraPostProcessEffect(zrn::BaseWorld* world, int32_t camera, int32_t slot,
                                                   const char* effectName, const char* materialPath) {
  const std::optional<std::string> material = CameraMaterialFile(materialPath);
  // Checked before the world, so an overlong path is reported as such even without one.
  if (!material) return CameraPostProcessResult::kPathTooLong;
  if (world == nullptr) return CameraPostProcessResult::kNotBound;
  return world->SetPostProcessEffect(camera, slot, effectName, material->c_str()) ? CameraPostProcessResult::kBound
                                                                                   : CameraPostProcessResult::kNotBound;
}
