#pragma once
// What the World keeps of the camera and screen options scripts set: the
// cutscene camera's night vision and thermal imaging, the camera shakes
// (their settings are the program's), the aperture, the end-dialog and subtitles
// switches, and the script cameras made. A server draws none of it; the
// values are kept so that scripts read back what they set.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "entities/camera_shake.h"
#include "objects/object_link.h"

// One shaking source: what it is (its kind), how strongly, how long and
// how often it picks a new random pose, and what it is about.
struct CameraShakeSource {
  static constexpr int32_t kExplosionKind = 0;
  static constexpr int32_t kWeaponFireKind = 1;
  static constexpr int32_t kPlayerFireKind = 2;
  static constexpr int32_t kPlayerHitKind = 3;
  static constexpr int32_t kPassingVehicleKind = 4;
  static constexpr int32_t kOwnVehicleKind = 5;
  static constexpr int32_t kScriptKind = 6;
  int32_t kind = kScriptKind;
  float power = 0.0f;
  float duration = 0.0f;
  float frequency = 0.0f;
  ObjectLink source;
  float strength = 0.0f;
  float elapsed = 0.0f;

  // The vehicles' shakes keep their power to the end; the others fade
  // with the square of the time gone. 0 once over.
  float Strength() const;
};

// What shakes the camera, with what the caller knows of its source: an
// explosion or a shot at a place, the player's own shot or a hit on the
// player, with the ammunition's shake of that kind (null: none); a
// vehicle passing, with its type's shake; the vehicle the camera's unit
// sits in; or a script's shake.
struct CameraShakeEvent {
  int32_t kind = CameraShakeSource::kScriptKind;
  Vector3 position;
  Object* source = nullptr;
  const CameraShake* description = nullptr;
  // The ammunition's "whistleDist" and "whistleOnFire", which decide
  // whether an explosion or a shot shakes by default.
  float whistleDistance = 0.0f;
  int32_t whistleOnFire = 0;
  // The player's shots and hits: only bullets and spread shot shake by
  // default, by their caliber; the player's own shot also by the person's
  // fire-shake factor.
  bool bulletOrSpread = false;
  float caliber = 0.0f;
  float personFactor = 1.0f;
  // A passing vehicle: only a crewed one with a type shakes; its speed,
  // mass and top speed (km/h).
  bool crewedWithType = false;
  float vehicleSpeed = 0.0f;
  float vehicleMass = 0.0f;
  float vehicleMaxSpeed = 0.0f;
  // The camera unit's own vehicle (false for any other) and its shake now.
  bool cameraVehicle = false;
  float vehicleShake = 0.0f;
  // Above 0.0001 each replaces the power or duration found.
  float powerOverride = 0.0f;
  float durationOverride = 0.0f;
};

// The fraction of a shake's power and duration left at that distance from
// the camera within the limit: (1 - d / limit)^2, at least 0.05; negative
// beyond the limit (nothing shakes).
float CameraShakeAttenuation(float distance, float limit);

// The camera shakes running, the World's: the strongest source drives a
// random shake of the camera in its own frame, blended between random
// poses drawn at the source's frequency. At most kMaxSources run; beyond
// them the oldest gives way. Numbers that are not finite are refused.
class CameraShakeManager {
 public:
  static constexpr size_t kMaxSources = 64;

  CameraShakeManager();

  // A shake event seen from the camera at `camera`, with the factor of
  // the vehicle the camera sits in (1 on foot).
  void AddEvent(const CameraShakeEvent& event, const Vector3& camera, float vehicleFactor = 1.0f);
  // While shakes act: a passing vehicle's or the camera's own vehicle's
  // entry for the same object is re-armed; any other source is added.
  void AddSource(int32_t kind, float power, float duration, float frequency, Object* source);
  // Ages the sources, drops the ones over and moves the shake on.
  void Simulate(float deltaT);
  // The camera transform shaken in its own frame; whether shakes act.
  bool Apply(Matrix4& camera) const;
  void Clear();

  const std::vector<CameraShakeSource>& Sources() const { return sources_; }
  // The strongest source of the last step; -1 for none.
  int32_t Strongest() const { return strongest_; }
  const Matrix4& ShakeTransform() const { return transform_; }

 private:
  void ResetShake();
  void DrawTarget(float strength);

  std::vector<CameraShakeSource> sources_;
  int32_t strongest_ = -1;
  Matrix4 transform_;
  Vector3 previousOffset_;
  Vector3 targetOffset_;
  Quaternion previousRotation_;
  Quaternion targetRotation_;
  float timeLeft_ = 0.0f;
};

// The script cameras a mission made, at most kMaxCameras alive at once.
class ScriptCameraList {
 public:
  static constexpr size_t kMaxCameras = 1024;

  // False when the list is full of cameras still alive.
  bool HasRoom();
  void Add(Object& camera) { cameras_.emplace_back(&camera); }
  // The cameras still alive.
  size_t Count();

 private:
  void DropGone();

  std::vector<ObjectLink> cameras_;
};

struct ScriptViewState {
  // The cutscene camera's night vision, and its thermal imaging and mode.
  bool nightVision = false;
  bool thermalImaging = false;
  int32_t thermalMode = 0;
  // 1 / (aperture squared), or -1 for the automatic one.
  float aperture = -1.0f;
  bool endDialog = false;
  bool subtitles = false;
  CameraShakeManager shakes;
  ScriptCameraList cameras;
};
