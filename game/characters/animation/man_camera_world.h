#pragma once
// What the character's camera, drawing and hit feedback ask of the world
// that shows it: the optics camera toggle, camera effects and shake, the
// engine's hit feedback, the render-target camera and the head-bob and
// blood options. A dedicated server has no camera and shows nothing, so
// the plain world's answers are its answers: nothing toggles, no effect
// is added, no render target is drawn, the head-bob mode setting is 7 and
// both options are 1.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Man;

class ManCameraWorld {
 public:
  static constexpr int32_t kDefaultHeadBobMode = 7;

  virtual ~ManCameraWorld() = default;
  virtual void ToggleOptics(Man& man) {}
  // A camera effect of the kind at the world position (3: a hit).
  virtual void AddCameraEffect(int32_t kind, const Vector3& position) {}
  virtual void HitFeedback(float first, float second) {}
  // The world's camera shake on a camera transform.
  virtual void ApplyCameraShake(Matrix4& transform) const {}
  // The world draws a picture in picture from a camera of its own.
  virtual bool RenderTargetCameraSet() const { return false; }
  virtual int32_t HeadBobModeSetting() const { return kDefaultHeadBobMode; }
  virtual float HeadBobOption() const { return 1.0f; }
  virtual int32_t BloodOption() const { return 1; }
};

// The installed world, or the plain one; never null.
ManCameraWorld& CurrentManCameraWorld();
// Null goes back to the plain world; the previous is returned.
ManCameraWorld* InstallManCameraWorld(ManCameraWorld* world);
