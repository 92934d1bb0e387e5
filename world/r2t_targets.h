#pragma once
// What the World asks of the crewed vehicles, the main light and the
// drawing passes for its picture-in-picture views: the camera's vehicle,
// the render-target records it shares with the World's sources (their
// descriptions are those vehicle types read from configuration), its
// inside camera, and the passes. The stand-in knows no vehicle and draws
// nothing; the server's engine has no render targets anyway.

#include <vector>

#include "core/ref_count.h"
#include "game/weapons/render_target_parameters.h"

class CameraEffect;
class Object;
class World;
struct R2TSourceCamera;

class R2TServices {
 public:
  virtual ~R2TServices() = default;
  // The vehicle the camera entity's brain sits in; null without.
  virtual Object* CameraVehicle(World& world) { return nullptr; }
  // The vehicle's target parameters, in order; none for a vehicle that
  // has no render targets.
  virtual std::vector<Ref<render_targets::R2TTgtPars>> TargetParameters(Object& vehicle) { return {}; }
  // The vehicle's inside camera ("internal", position kind 4).
  virtual Ref<CameraEffect> CreateInsideEffect(Object& vehicle);
  // The main light's adaptation limits (the lower one differs for target
  // views) and its automatic value at the scene camera.
  virtual float EyeAccomLowerLimit(bool targetView) { return 0.0f; }
  virtual float EyeAccomUpperLimit() { return 1e10f; }
  virtual float AutomaticEyeAccom() { return 1.0f; }
  // The target pass of a source (the scene's settings for the target, the
  // draw preparation within 500 m, the lights, the Landscape's passes and
  // the drawing into the target), with the camera and eye already set.
  virtual void DrawTargetPass(World& world, R2TSourceCamera& source,
                              const render_targets::R2TCameraDescription& camera, float deltaT,
                              Object* insideObject) {}
};
R2TServices& TheR2TServices();
// Installing null puts the stand-in back; returns the previous one.
R2TServices* InstallR2TServices(R2TServices* services);
