#pragma once
// A render-to-texture source camera as a save knows it: the camera effect
// that looks for it (by its type number), the render target it draws
// into ("rtid", 0 to 3, -1 for none) and its eye settings. The render
// targets themselves come with the drawing layer; on the second load pass
// a camera asks them for the targets of its effect's object and takes
// target index -1 when there are none, else 0.

#include <cstdint>
#include <vector>

#include "config/serialize_class.h"
#include "core/ref_count.h"
#include "world/camera_effect.h"
#include "world/r2t_targets.h"

class Object;

struct R2TSourceCamera final : public SerializeClass {
  static constexpr int32_t kNoTarget = -1;
  static constexpr int32_t kLastTarget = 3;

  Ref<CameraEffect> camEffect;
  int32_t rtid = kNoTarget;
  float deltaT = 0.0f;
  float eyeAccom = 1.0f;
  bool eyeAccomCut = false;
  float customEyeAccom = 0.0f;
  bool allowCockpitDrawing = false;
  bool custom = false;
  // Set on the second load pass from the render targets of the effect's
  // object.
  int32_t targetIndex = kNoTarget;
  // Which description and view it draws; shared with the vehicle.
  Ref<render_targets::R2TTgtPars> targetPars;

  // The effect (when given) replaces the camera and gets the target index;
  // then no target, no gathered time, the eye's own adaptation cut to 1.
  void Reset(Ref<CameraEffect> effect, int32_t index);

  LSError Serialize(ParamArchive& archive) override;
};

// What the drawing layer answers about render targets; the stand-in has
// none (the server draws nothing).
class RenderTargetLookup {
 public:
  virtual ~RenderTargetLookup() = default;
  // Whether render-target parameters made from the object name any target.
  virtual bool HasTargets(const Object* object) const { return false; }
};
const RenderTargetLookup& TheRenderTargetLookup();
// Installing null puts the stand-in back; returns the previous one.
const RenderTargetLookup* InstallRenderTargetLookup(const RenderTargetLookup* lookup);

// The "r2tSourceCamera" item array (tolerant: read by position without
// "items").
LSError SerializeR2TSourceCameras(ParamArchive& archive, std::vector<R2TSourceCamera>& cameras);
