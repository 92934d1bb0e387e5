#pragma once
// The scripted camera (simulation "camera"): moves to a committed place in
// a committed time (linearly, or speeding up and braking with inertia),
// turns to a committed direction, looks at a committed target while
// blending from the one before, zooms between a committed field-of-view
// range by the target's distance, focuses, and loads the scene around a
// prepared view ahead of a cut. All by the game clock; a commit of time 0
// applies at once.
//
// Times never reached are kNever, times long past kLongAgo. A destination
// or a target point whose squared length is not above 0.5 is none.

#include <cstdint>

#include "core/math/matrix3.h"
#include "core/time.h"
#include "entities/camera_holder.h"

class CameraVehicle final : public CameraHolder {
 public:
  // The clock's own ends, so that a time never reached is never reached
  // however long a server runs.
  static constexpr Time kNever{Time::kMax};
  static constexpr Time kLongAgo{Time::kMin};

  explicit CameraVehicle(EntityType* type);

  size_t MemorySize() const override { return sizeof(CameraVehicle); }
  CameraVehicle* AsScriptedCamera() override { return this; }

  // "inertia on/off", then the holder's commands.
  bool Command(const char* text) override;
  // A point target takes effect at once, with no blend.
  void SetCameraTargetPosition(const Vector3& position) override;
  void Commit(float time) override;
  void CommitPrepared(float time) override;
  void PreloadPrepared(float timeout) override;
  bool IsCommitted() const override;
  bool IsPreloaded() const override { return preloadDone_; }
  Object* GetTargetObject() const override { return target_.TargetObject(); }
  // The target 100 km ahead along the view.
  void ResetTarget();

  // The field of view the World draws with: 10 / the target's distance
  // within the current range (the range's maximum wins when inverted),
  // the camera turned to look at the target. The last value without one.
  float GetCameraFOV() override;
  // The focus distance (negative: the World's automatic focus toward the
  // target) and blur.
  void GetCameraFocus(float& distance, float& blur) const;
  // The current target point: the blend from the old target to the new
  // one while the target commit runs; (0, 0, 0) for none.
  Vector3 CurrentTargetPoint() const;
  // Only in manual mode, with the cross-hairs on: the target marker and
  // the cross-hair, drawn through the engine (nothing on a server).
  void DrawCameraOverlay() {}
  bool CameraEffectAutoTerminate() const { return Manual(); }

  // Preload, then (outside manual mode) move, turn, field-of-view range
  // and focus.
  void Simulate(float deltaT, int32_t listIndex) override;
  bool IsInActiveArea(int32_t) override { return true; }
  LSError Serialize(ParamArchive& archive) override;

  // The user's free-flying and orbiting controls; nothing in the server
  // calls them, and the server's input would leave the camera still.
  void SimulateManual(float deltaT);
  void SimulateOrbit(float deltaT);

  bool Inertia() const { return inertia_; }
  bool CrossHairs() const { return crossHairs_; }
  bool LookCompensation() const { return lookCompensation_; }
  float Accel() const { return accel_; }
  float AccelTime() const { return accelTime_; }
  float MinFov() const { return minFov_; }
  float MaxFov() const { return maxFov_; }
  float FocusDistance() const { return focusDistance_; }
  float FocusBlur() const { return focusBlur_; }
  float LastFov() const { return lastFov_; }
  Time PreloadTimeout() const { return preloadTimeout_; }
  const Vector3& MovePosition() const { return movePos_; }
  const CameraTarget& Target() const { return target_; }
  float OrbitYaw() const { return orbitYaw_; }
  float OrbitPitch() const { return orbitPitch_; }
  float OrbitDistance() const { return orbitDistance_; }
  float SpeedFactor() const { return speedFactor_; }

 private:
  Time Now() const;
  // The camera's own steps of a frame, which a commit of time 0 runs at
  // once.
  void Step(float deltaT);
  void CommitPosition(float time, Time end);
  void CommitDirection(float time, Time end);
  void CommitFovRange(float time, Time end);
  void StepPreload();
  void StepMove(float deltaT, Time now);
  void StepTurn(Time now);
  void StepFovRange(float deltaT, Time now);
  void StepFocus(float deltaT, Time now);
  // Turns to look at the point with the world up.
  void LookAt(const Vector3& point);
  // The orientation of the entity's frame that committed directions are
  // taken in.
  Matrix3 ReferenceFrame() const;
  void PickTarget();

  Vector3 movePos_;
  Matrix3 wantedOrient_ = kIdentityMatrix3;
  CameraTarget oldTarget_;
  CameraTarget target_;
  float minFovT_ = -1.0f;
  float maxFovT_ = -1.0f;
  float focusBlurT_ = 0.0f;
  float focusDistanceT_ = 0.0f;
  float minFov_ = 0.7f;
  float maxFov_ = 0.7f;
  float focusBlur_ = 1.0f;
  float focusDistance_ = -1.0f;
  Time oldTargetTime_ = kNever;
  Time targetTime_ = kNever;
  Time movePosTime_ = kNever;
  Time orientationTime_{0};
  Time minMaxFovTime_ = kNever;
  Time focusTime_ = kNever;
  Time timeCommitted_ = kLongAgo;
  Time startTime_{0};
  Vector3 preloadPos_;
  Vector3 preloadDir_{0.0f, 0.0f, 1.0f};
  float preloadFov_ = 0.7f;
  Time preloadTimeout_ = kLongAgo;
  bool preloadDone_ = true;
  float lastFov_ = 0.7f;
  Vector3 lastTgtPos_;
  float accel_ = 0.001f;
  float accelTime_ = 0.0f;
  bool inertia_ = false;
  bool crossHairs_ = true;
  float orientTimeMult_ = 0.0f;
};
