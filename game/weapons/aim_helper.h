#pragma once
// A player's two aiming aids, configured by "CfgAimHelperParameters":
// target snapping turns the aim onto the nearest bone of a living light-AI
// creature found along the view, in equal steps over a number of frames,
// when the player raises the weapon; scope slowing scales the aim input
// while a creature lies under the crosshair of optics that zoom far enough.
// The helper reads its aimer and the scene through AimHelperOwner, so the
// weapons layer needs neither the soldier nor the creature classes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "objects/object_link.h"

class Object;
class ParamEntry;

namespace zrn {
class DebugShapeSink;
}

// Which geometry a line query of the helper tests: the search along the
// view, or the sight test from the eye to a bone.
enum class AimLineQuery : int32_t { Search = 8, Sight = 2 };

// What the helper reads of its aimer and of the scene it aims into.
class AimHelperOwner {
 public:
  virtual ~AimHelperOwner() = default;

  virtual Vector3 EyePosition() const = 0;
  // The current camera's view direction (any length).
  virtual Vector3 CameraDirection() const = 0;
  // The aimer's weapon direction for its weapons context (any length).
  virtual Vector3 WeaponDirection() const = 0;
  // Where the current weapon mode's shots start, in world space.
  virtual Vector3 WeaponPosition() const = 0;
  // "distanceZoomMin" of the current optics; none without optics.
  virtual std::optional<float> OpticsZoomMin() const = 0;
  // The objects the segment widened by the radius meets, in the order the
  // landscape answers, with the world's player left out; nothing without a
  // landscape.
  virtual std::vector<Object*> ObjectsAlong(const Vector3& from, const Vector3& to, float radius,
                                            AimLineQuery query) const = 0;

  // The creatures the helper snaps to: whether the object is a light-AI
  // creature, dead, an animal, where it stands and where its bone of that
  // name is in world space (none when its skeleton lacks it).
  virtual bool IsCreature(const Object& object) const = 0;
  virtual bool IsDead(const Object& creature) const = 0;
  virtual bool IsAnimal(const Object& creature) const = 0;
  virtual Vector3 PositionOf(const Object& creature) const = 0;
  virtual std::optional<Vector3> BonePosition(const Object& creature, std::string_view bone) const = 0;
};

struct AimSnapStep {
  float pitch = 0.0f;
  float yaw = 0.0f;
};

class AimHelper {
 public:
  // Reads the global configuration's "CfgAimHelperParameters".
  explicit AimHelper(const AimHelperOwner& owner);
  AimHelper(const AimHelperOwner& owner, const ParamEntry* parameters);
  virtual ~AimHelper() = default;

  AimHelper(const AimHelper&) = delete;
  AimHelper& operator=(const AimHelper&) = delete;

  // The keys of the parameters class (null: both aids off).
  void LoadConfig(const ParamEntry* parameters);

  void BeginAim();
  // Ending the aim before the snap is done drops the target.
  void EndAim();
  // Starts a snap: the target under the view and the angles to it.
  void Acquire();
  // Whether the owner takes this frame's aim steps from ComputeSnapStep.
  bool IsSnapping() const;
  // The frame's pitch and yaw steps towards the target.
  AimSnapStep ComputeSnapStep(float deltaT);
  // What the owner multiplies its aim input by.
  float GetScopeSlowing() const;
  void DrawDebug(zrn::DebugShapeSink& shapes) const;

  // The first living creature along the view between the distances whose
  // bones are in sight, and its snap point; null when none.
  Object* FindTarget(float width, float minDistance, float maxDistance, Vector3& point) const;
  // The point of the creature's chained bone segments closest to the aim
  // line at its distance; (0, 0, 0) when none, or when checkSight is set
  // and something else stands between the eye and it.
  Vector3 ClosestBonePoint(const Object& creature, bool checkSight) const;
  Vector3 GetAimDirection() const;
  Vector3 GetAimOrigin() const;

  bool IsActive() const { return active_; }
  Object* Target() const { return target_.Get(); }
  int32_t SnapFramesDone() const { return snapFramesDone_; }

  struct Snapping {
    bool enabled = false;
    float crosshairWidth = 0.3f;
    float aimMinDistance = 3.0f;
    float aimMaxDistance = 45.0f;
    int32_t framesPerSnapAnim = 15;
    bool dynamicRecalcDuringSnapAnim = true;
    std::vector<std::string> animalBonePairs;
    std::vector<std::string> humanBonePairs;
  };
  struct ScopeSlowing {
    bool enabled = false;
    float speedMultiplier = 0.3f;
    float maxInputSpeed = 1.0f;
    float aimMinDistance = 3.0f;
    float aimMaxDistance = 45.0f;
    float minScopeZoom = 1.0f;
  };
  bool DebugDraw() const { return debugDraw_; }
  const Snapping& SnappingParameters() const { return snapping_; }
  const ScopeSlowing& ScopeSlowingParameters() const { return scopeSlowing_; }

 private:
  // framesPerSnapAnim counts at least one frame: a configured 0 or less
  // would divide the angles by zero.
  int32_t SnapFrames() const;

  const AimHelperOwner& owner_;
  bool debugDraw_ = false;
  bool active_ = false;
  Vector3 aimDirection_;
  Vector3 targetOffset_;
  float yawDelta_ = 0.0f;
  float pitchDelta_ = 0.0f;
  ObjectLink target_;
  Snapping snapping_;
  int32_t snapFramesDone_ = 0;
  ScopeSlowing scopeSlowing_;
};
