#pragma once
// The camera effects of "CfgCameraEffects": a still camera beside an
// object looking at it (static), the same zooming with the distance
// (tracking), the object's own view (internal), a flight stored as a
// model's keyframe animation (interpolated) and a chain of other effects
// played in turn (chained).
//
// A timed effect ends when its time to live has run out unless it is
// infinite. A chain nests at most kMaxChainDepth effects deep (a chain
// that leads back to itself is cut there), plays at most kMaxChainEntries
// entries, and a flight keeps at most kMaxFlightKeys keys, so that no
// configuration makes the server recurse or allocate without bound.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "core/strings/enum_name_table.h"
#include "engine/interpolators.h"
#include "game/weapons/render_target_cameras.h"
#include "world/camera_effect.h"

class ParamFile;

// The fourteen positions around an object, "TOP" (0) to "BOTTOM" (13), as
// the scripts and the archive name them; the table ends with the row -1.
inline constexpr int32_t kCameraEffectPositions = 14;
const EnumName* CameraEffectPositionNames();
// The position of the name, compared without case; -1 for none.
int32_t CameraEffectPositionOf(const char* name);
// The position's unit direction in the object's model space (any index
// outside the table: "TOP").
Vector3 CameraEffectPositionVector(int32_t position);

// What the effects ask of the layers above the World: the running
// mission's configuration (null: none), where a model the configuration
// names lies (empty: nowhere) and the height of the ground or the water,
// whichever is higher, at a place. Unset, no mission configuration is
// read, models are found by their normalised name in the banks and the
// ground is the World's landscape (none: nothing raises a camera).
struct CameraEffectSources {
  ParamFile* (*missionConfig)() = nullptr;
  std::string (*modelFile)(const std::string& name) = nullptr;
  float (*surfaceY)(float x, float z) = nullptr;
};
// Installs the sources and returns the previous ones.
CameraEffectSources InstallCameraEffectSources(const CameraEffectSources& sources);

// How far from an object its effects place the camera: 0 for the scripted
// camera, 3 for the bird, 10 for persons, 25 for tanks, twice its radius
// but at least 20 for a ship, 20 for every other object.
float CameraEffectDistance(const Object& object);

inline constexpr int32_t kMaxChainDepth = 8;
inline constexpr int32_t kMaxChainEntries = 256;
inline constexpr int32_t kMaxFlightKeys = 4096;

class CameraEffectTimed : public CameraEffect {
 public:
  CameraEffectTimed(Object* object, bool infinite, float timeToLive)
      : CameraEffect(object), timeToLive_(timeToLive), infinite_(infinite) {}
  void Simulate(float deltaT) override { timeToLive_ -= deltaT; }
  bool IsTerminated() const override { return !infinite_ && timeToLive_ <= 0.0f; }
  float TimeToLive() const { return timeToLive_; }
  bool Infinite() const { return infinite_; }
  // Then "infinite" (saved only) and "timeToLive".
  LSError Serialize(ParamArchive& archive) override;

 protected:
  float timeToLive_;
  bool infinite_;
};

// A fixed point at the object's effect distance in the position's
// direction, never below the ground or the water, looking at the object.
class CameraEffectStatic : public CameraEffectTimed {
 public:
  CameraEffectStatic(Object* object, int32_t position, bool infinite);
  int32_t GetType() const override { return kStatic; }
  void Simulate(float deltaT) override;
};

// The static camera with a field of view of 0.7 times the object's effect
// distance over its distance, within [0.1, 0.7]; 0.5 without an object.
class CameraEffectTracking final : public CameraEffectStatic {
 public:
  CameraEffectTracking(Object* object, int32_t position, bool infinite)
      : CameraEffectStatic(object, position, infinite) {}
  int32_t GetType() const override { return kTracking; }
  float GetFOV() const override;
};

// The object's own view; it ends with a manual camera that is gone.
class CameraEffectInternal final : public CameraEffectTimed {
 public:
  CameraEffectInternal(Object* object, bool infinite) : CameraEffectTimed(object, infinite, 2.0f) {}
  int32_t GetType() const override { return kInternal; }
  bool IsInside() const override { return true; }
  void Simulate(float deltaT) override;
  Matrix4 GetTransform() const override;
  // -1 while the object's own transform is shown.
  float GetFOV() const override { return r2tIndex_ == -1 ? -1.0f : fov_; }
  void SetFOV(float fov) override { fov_ = fov; }
  void SetTargetIndex(int32_t index) override { r2tIndex_ = index; }
  render_targets::R2TTgtDescription& RenderTargetDescription() override {
    return targetDescription_;
  }
  void DrawOverlay() override;
  bool IsTerminated() const override;
  // Then "autoTerminate", "r2tIndex" and "tgtDesc".
  LSError Serialize(ParamArchive& archive) override;

 private:
  bool autoTerminate_ = false;
  int32_t r2tIndex_ = -1;
  render_targets::R2TTgtDescription targetDescription_;
  float fov_ = -1.0f;
};

// A flight of a camera and its target read from the class's model
// ("file"): the "camera" and "target" points of its memory level in each
// keyframe, timed by "duration", scaled by "scale", played linearly or as
// a spline ("spline" 1 with at least three keys). A model without them
// flies still for "duration" with the reason logged.
class CameraEffectInterpolated final : public CameraEffectTimed {
 public:
  CameraEffectInterpolated(Object* object, const char* name, int32_t position, bool infinite);
  int32_t GetType() const override { return kInterpolated; }
  void Simulate(float deltaT) override;
  const std::vector<float>& KeyTimes() const { return times_; }
  // Then "name" (saved only), "time" and "hardTrack".
  LSError Serialize(ParamArchive& archive) override;

 private:
  void ReadKeys(const ParamEntry& effectClass, Object* object, int32_t position);
  void StillFlight(float duration);
  void MakeInterpolators(bool spline);

  RString name_;
  std::vector<Matrix4> cameraKeys_;
  std::vector<Matrix4> targetKeys_;
  std::vector<float> times_;
  std::unique_ptr<M4Function> camera_;
  std::unique_ptr<M4Function> target_;
  bool hardTrack_ = true;
  float time_ = 0.0f;
};

// The effects of the class's "chain" played in turn for the same object
// and position; it ends with its last entry unless it is infinite.
class CameraEffectChained final : public CameraEffect {
 public:
  // `depth` counts the chains this one is nested in; `start` makes the
  // first entry (a load reads the running one instead).
  CameraEffectChained(Object* object, const char* name, ParamEntryPtr effectClass, int32_t position,
                      bool infinite, int32_t depth, bool start);
  int32_t GetType() const override { return kChained; }
  void Simulate(float deltaT) override;
  Matrix4 GetTransform() const override;
  bool IsTerminated() const override;
  const CameraEffect* Active() const { return active_.Get(); }
  int32_t Index() const { return index_; }
  // "name" (saved only), "cPos", "index", "inf" and "act".
  LSError Serialize(ParamArchive& archive) override;

 private:
  int32_t ChainLength() const;
  void Start(int32_t index);

  RString name_;
  ParamEntryPtr class_;
  int32_t position_;
  Ref<CameraEffect> active_;
  int32_t index_ = 0;
  bool infinite_;
  int32_t depth_;
};
