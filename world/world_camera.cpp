// The World's per-frame camera type choice over its camera fields.

#include <cstring>

#include "app/difficulty.h"
#include "core/profiler/profiler.h"
#include "world/camera_state.h"
#include "world/world.h"

namespace world_camera {
namespace {

bool ThirdPersonViewAllowed() {
  for (int index = 0; index < kDifficultyFlagCount; ++index) {
    if (std::strcmp(kDifficultyFlagNames[index], "3rdPersonView") == 0)
      return TheDifficultySettings().GetDifficultyFlag(index);
  }
  return true;
}

}  // namespace
}  // namespace world_camera

void World::SelectCameraType(float deltaT) {
  const ProfilerScope scope("WorldSelectCameraType", "World::SelectCameraType");
  CameraTypeState state;
  state.type = camType_;
  state.cur = camTypeCur_;
  state.old = camTypeOld_;
  state.blend = camTypeBlend_;
  state.cut = camTypeProgress_;
  state.external = cameraExternal_;
  const CameraSelectionContext context{.thirdPersonView = world_camera::ThirdPersonViewAllowed(),
                                       .cameraEffectRuns = !cameraEffect_.IsNull()};
  // No entity holds the server's camera, so nothing commands it.
  ::SelectCameraType(state, context, nullptr, deltaT);
  camType_ = state.type;
  camTypeCur_ = state.cur;
  camTypeOld_ = state.old;
  camTypeBlend_ = state.blend;
  camTypeProgress_ = state.cut;
  cameraExternal_ = state.external;
}
