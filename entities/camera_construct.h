#pragma once
// The building-placement camera (simulation "camconstruct"): steered by
// the user's input, it flies within a circle around a centre and a height
// band above the ground, turns, and carries the object being placed (its
// committed target) to the ground point under the centre of the view,
// turning it freely or in steps of 45 degrees. The server's input moves
// nothing, so there it stays where it stands.

#include <cstdint>

#include "core/time.h"
#include "entities/camera_holder.h"

class CameraConstruct final : public CameraHolder {
 public:
  // Just under a quarter turn: the steepest the view looks down.
  static constexpr float kSteepestPitch = 1.5607964f;
  static constexpr float kLowestHeight = 0.2f;

  explicit CameraConstruct(EntityType* type);

  size_t MemorySize() const override { return sizeof(CameraConstruct); }
  CameraConstruct* AsConstructionCamera() override { return this; }

  // The centre is an engine point.
  void SetConstructionParams(const Vector3& centre, float radius, float maxHeightAboveLand);
  const Vector3& Centre() const { return camCenter_; }
  float Radius() const { return radiusConstr_; }
  float MaxHeightAboveLand() const { return maxhalConstr_; }
  // The object being placed; null when none was committed.
  Object* PlacedObject() const { return target_.TargetObject(); }
  Object* GetTargetObject() const override { return target_.TargetObject(); }

  // Only the target is taken: the object placed from now on, none when no
  // target was given since the last commit.
  void Commit(float time) override;
  void CommitPrepared(float time) override;
  bool IsCommitted() const override;
  bool IsPreloaded() const override { return preloadDone_; }
  bool CameraEffectAutoTerminate() const { return Manual(); }

  void Simulate(float deltaT, int32_t listIndex) override;
  bool IsInActiveArea(int32_t) override { return true; }
  LSError Serialize(ParamArchive& archive) override;

 private:
  struct Steering {
    Vector3 velocity;  // world, m/s
    float yaw = 0.0f;
    float pitch = 0.0f;
  };
  void Step(float deltaT);
  Steering ReadInput() const;
  void Fly(const Steering& steering, float deltaT);
  void Turn(const Steering& steering, float deltaT);
  void TurnPlaced(Object& placed, float yawAngle);
  void Place(Object& placed);

  Vector3 camCenter_{-1.0f, -1.0f, -1.0f};
  float radiusConstr_ = 50.0f;
  float maxhalConstr_ = 20.0f;
  CameraTarget target_;
  float focusBlurConstr_ = 1.0f;
  float focusDistanceConstr_ = -1.0f;
  Time timeCommitted_{Time::kMin};
  bool preloadDone_ = true;
  float lastFov_ = 0.7f;
  float turnAccumulator_ = 0.0f;
  bool inertiaConstr_ = false;
  bool crossHairsConstr_ = false;
};
