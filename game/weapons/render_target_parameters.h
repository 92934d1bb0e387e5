#pragma once
// The run-time record of one render target in use: which of its
// description's cameras draws, and where that camera stands in the world.
// A crewed vehicle keeps one per kept description of its type and shares
// them with the World's sources; a script's picture-in-picture makes one on
// its camera effect's own description.

#include <cstdint>
#include <memory>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "game/weapons/render_target_cameras.h"

namespace render_targets {

class R2TTgtPars : public RefCount {
 public:
  // On a description the caller keeps alive as long as the record (a
  // camera effect's own, held by the same source).
  explicit R2TTgtPars(R2TTgtDescription* description) : description_(description) {}
  // On its own copy: a vehicle type reads its descriptions again whenever
  // its model is bound anew, while the World's sources may still hold the
  // record.
  explicit R2TTgtPars(const R2TTgtDescription& copy)
      : own_(std::make_unique<R2TTgtDescription>(copy)), description_(own_.get()) {}

  // The camera in use: 0 once the description has a camera, -1 while it
  // has none; asked again while it is -1.
  int32_t Resolve();
  int32_t CameraIndex() const { return cameraIndex_; }
  R2TTgtDescription* Description() const { return description_; }
  // The camera at the index; null while unresolved.
  R2TCameraDescription* Camera();

  // Where the camera stands (world space).
  Matrix4 transform = kIdentityMatrix4;

 private:
  std::unique_ptr<R2TTgtDescription> own_;
  R2TTgtDescription* description_;
  int32_t cameraIndex_ = -1;
};

}  // namespace render_targets
