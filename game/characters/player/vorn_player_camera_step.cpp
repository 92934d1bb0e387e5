#include <memory>
#include <utility>

#include "game/characters/player/vorn_player.h"

bool VornPlayer::PushCamera(int32_t id, float blendTime) {
  std::unique_ptr<VornPlayerCamera> camera = CurrentVornPlayerCameraFactory().MakeCamera(*this, id);
  if (camera == nullptr) return false;
  cameraStack_.Push(std::move(camera), blendTime, cameraResult_);
  return true;
}

void VornPlayer::UpdateCameraStack(float dt) { cameraStack_.Update(dt, cameraResult_, GetCameraTransform(0)); }
