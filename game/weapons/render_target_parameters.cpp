/*
 * Settles on camera 0 once the description has one; Camera never resolves by itself, and checks
 * the index against the list at each call.
 */
#include "game/weapons/render_target_parameters.h"

namespace render_targets {

int32_t R2TTgtPars::Resolve() {
  if (cameraIndex_ == -1) cameraIndex_ = description_ != nullptr && description_->cameras.Size() > 0 ? 0 : -1;
  return cameraIndex_;
}

R2TCameraDescription* R2TTgtPars::Camera() {
  if (cameraIndex_ < 0 || description_ == nullptr || cameraIndex_ >= description_->cameras.Size()) return nullptr;
  return &description_->cameras[cameraIndex_];
}

}  // namespace render_targets
