#pragma once
// The seam through which weapons and objects reach the scene's frame-scoped
// overlays and its shadow reach: infrared laser beams registered every
// frame, and the length a shadow volume needs to reach the ground. The
// stand-in, used until a scene installs itself, keeps no beam and answers
// the length it is given.

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class SceneOverlays {
 public:
  virtual ~SceneOverlays() = default;
  // On: the owner's beam starts at origin along direction this frame; off:
  // the owner's beam goes. The owner is only a key; null does nothing.
  virtual void SetIRLaser(const void* owner, bool on, const Vector3& origin,
                          const Vector3& direction) {}
  // How long a shadow volume of the model-space box placed by transform
  // must be to reach the ground, given its current length.
  virtual float ShadowVolumeGroundDistance(const Vector3& minimum, const Vector3& maximum,
                                           const Matrix4& transform, float length) {
    return length;
  }
};

// The installed overlays; never null.
SceneOverlays& TheSceneOverlays();
// Installs one (null: the stand-in) and returns the previous (null for the
// stand-in).
SceneOverlays* InstallSceneOverlays(SceneOverlays* overlays);
