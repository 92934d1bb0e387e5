#pragma once
// Script cameras: entities that carry a camera a cutscene moves between
// positions, directions, fields of view and targets over time. Each holds
// the parameters a script set and those it prepared; a commit moves the
// camera to one of the two sets over a time. The server simulates them
// (their place and their commits follow the game clock), but nobody looks
// through them. The base holder (the bird's) has no commit of its own.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/time.h"
#include "entities/entity.h"
#include "objects/object_link.h"

class CameraConstruct;

// Where a camera looks: an object, a world point, or nothing.
struct CameraTarget {
  enum class Kind : uint8_t { kNone, kObject, kPosition };
  Kind kind = Kind::kNone;
  ObjectLink object;
  Vector3 position;

  // The object looked at; null for a point, for none and once it is gone.
  Object* TargetObject() const { return kind == Kind::kObject ? object.Get() : nullptr; }
  void SetObject(Object* target) {
    kind = target != nullptr ? Kind::kObject : Kind::kNone;
    object = ObjectLink(target);
  }
  void SetPosition(const Vector3& point) {
    kind = Kind::kPosition;
    object = ObjectLink();
    position = point;
  }
};

// One parameter set, with a changed flag per item: a commit takes only the
// items changed since the last one.
struct CameraParameters {
  Vector3 position;
  Vector3 direction{0.0f, 0.0f, 1.0f};
  float fov = 0.7f;
  float fovMin = 0.7f;
  float fovMax = 0.7f;
  float focusDistance = -1.0f;
  float focusBlur = 1.0f;
  CameraTarget target;

  bool positionChanged = false;
  bool directionChanged = false;
  bool fovChanged = false;
  bool fovRangeChanged = false;
  bool focusChanged = false;
  bool targetChanged = false;

  void ClearChanged() {
    positionChanged = directionChanged = fovChanged = fovRangeChanged = focusChanged = targetChanged = false;
  }
};

// The camera as it stands between commits.
struct CameraView {
  Vector3 position;
  Vector3 direction{0.0f, 0.0f, 1.0f};
  float fov = 0.7f;
  float fovMin = 0.7f;
  float fovMax = 0.7f;
  float focusDistance = -1.0f;
  float focusBlur = 1.0f;
  CameraTarget target;
};

class CameraHolder : public Entity {
 public:
  explicit CameraHolder(EntityType* type);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::CameraHolder || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(CameraHolder); }
  // The construction camera's own class test; null for every other holder.
  virtual CameraConstruct* AsConstructionCamera() { return nullptr; }

  // The set parameters. A field of view set alone is also its range.
  void SetCameraPosition(const Vector3& position);
  void SetCameraDirection(const Vector3& direction);
  void SetCameraFov(float fov);
  void SetCameraFovRange(float fovMin, float fovMax);
  void SetCameraFocus(float distance, float blur);
  void SetCameraTargetPosition(const Vector3& position);
  void SetCameraTargetObject(Object* target);
  // The prepared parameters.
  void PrepareCameraPosition(const Vector3& position);
  void PrepareCameraFov(float fov);
  void PrepareCameraFovRange(float fovMin, float fovMax);
  void PrepareCameraFocus(float distance, float blur);
  void PrepareCameraTargetPosition(const Vector3& position);
  void PrepareCameraTargetObject(Object* target);
  const CameraParameters& SetParameters() const { return set_; }
  const CameraParameters& PreparedParameters() const { return prepared_; }

  // A camera command, its text compared without case; false for a text the
  // camera does not know (nothing changes then). Every holder knows
  // "manual on/off", "comfy on/off" and "mouse move on/off".
  virtual bool Command(const char* text);
  bool Manual() const { return manual_; }
  bool Comfy() const { return comfy_; }
  bool MouseMove() const { return mouseMove_; }

  // The move to the set or the prepared parameters over a time in seconds
  // (0 or less: at once). The base holder has no commit and ignores both.
  virtual void Commit(float time) {}
  virtual void CommitPrepared(float time) {}
  // The scene's data for the prepared parameters asked for, with a
  // time-out; nothing in the base.
  virtual void Preload(float timeout) {}
  // Whether the last commit has run its time; the base is always there.
  virtual bool IsCommitted() const { return true; }
  virtual bool IsPreloaded() const { return true; }

  // The object the camera's target link holds (null for a point or none):
  // the set parameters' target.
  Object* TargetObject() const { return set_.target.TargetObject(); }
  // The point the camera looks at: the target object's place, the target
  // point, or the camera's own place plus its direction without a target.
  Vector3 TargetPosition() const;

 protected:
  CameraParameters set_;
  CameraParameters prepared_;

 private:
  bool manual_ = false;
  bool comfy_ = false;
  bool mouseMove_ = false;
};

// A holder whose commits move it: from where it stands to the committed
// parameters, linearly over the commit's time (eased in and out with
// inertia), by the game clock.
class CommittingCamera : public CameraHolder {
 public:
  explicit CommittingCamera(EntityType* type);

  void Commit(float time) override;
  void CommitPrepared(float time) override;
  // True once the game clock has reached the end of the last commit.
  bool IsCommitted() const override;
  bool IsPreloaded() const override { return preloaded_; }

  // The camera's place and view follow the commit running.
  void Simulate(float deltaT, int32_t listIndex) override;

  const CameraView& View() const { return view_; }
  bool Inertia() const { return inertia_; }

 protected:
  void SetInertia(bool inertia) { inertia_ = inertia; }
  void SetPreloaded(bool preloaded) { preloaded_ = preloaded; }

 private:
  // Starts the move to the changed items of the parameters.
  void StartCommit(const CameraParameters& goal, float time);
  void Step(Time now);
  void PlaceEntity();

  CameraView view_;
  CameraView from_;
  CameraView to_;
  Time commitStart_;
  Time commitEnd_;
  Time lastStep_;
  bool stepped_ = false;
  bool moving_ = false;
  bool inertia_ = false;
  bool preloaded_ = true;
};

// The scripted camera (simulation "camera"): also "inertia on/off", and a
// preload, which on a server that draws nothing is ready at once.
class CameraVehicle final : public CommittingCamera {
 public:
  using CommittingCamera::CommittingCamera;
  size_t MemorySize() const override { return sizeof(CameraVehicle); }
  bool Command(const char* text) override;
  void Preload(float timeout) override;
};

// The construction camera (simulation "camconstruct"): moves within a
// radius of a centre and at most a height above the land; no preload.
class CameraConstruct final : public CommittingCamera {
 public:
  using CommittingCamera::CommittingCamera;
  size_t MemorySize() const override { return sizeof(CameraConstruct); }
  CameraConstruct* AsConstructionCamera() override { return this; }

  // The centre is an engine point.
  void SetConstructionParams(const Vector3& centre, float radius, float maxHeightAboveLand);
  const Vector3& Centre() const { return centre_; }
  float Radius() const { return radius_; }
  float MaxHeightAboveLand() const { return maxHeightAboveLand_; }

 private:
  Vector3 centre_;
  float radius_ = 0.0f;
  float maxHeightAboveLand_ = 0.0f;
};

// The holder behind a world object; null for any other object.
CameraHolder* AsCameraHolder(Object* object);

// The "camera" and "camconstruct" simulations' factories.
Object* MakeCameraVehicle(EntityType& type, bool flag, const CreationRecord& record);
Object* MakeCameraConstruct(EntityType& type, bool flag, const CreationRecord& record);
