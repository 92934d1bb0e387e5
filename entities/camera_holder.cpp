#include "entities/camera_holder.h"

#include <algorithm>
#include <limits>

#include "core/strings/c_string.h"
#include "entities/entity_world.h"
#include "entities/entity_type.h"
#include "objects/object_link.h"

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A direction as the camera keeps it: a unit vector, or the old one when
// the new one has no length to speak of.
Vector3 UnitOr(const Vector3& direction, const Vector3& fallback) {
  return direction.SquaredSize() > std::numeric_limits<float>::min() ? direction.Normalized() : fallback;
}

Vector3 ObjectPosition(const Object& object) { return object.GetVisualState().Position(); }

}  // namespace

CameraHolder::CameraHolder(EntityType* type)
    : Entity(type != nullptr ? type->GetShape() : nullptr, type, CreationRecord{}) {}

void CameraHolder::SetCameraPosition(const Vector3& position) {
  set_.position = position;
  set_.positionChanged = true;
}

void CameraHolder::SetCameraDirection(const Vector3& direction) {
  set_.direction = UnitOr(direction, set_.direction);
  set_.directionChanged = true;
}

void CameraHolder::SetCameraFov(float fov) {
  set_.fov = fov;
  set_.fovChanged = true;
  SetCameraFovRange(fov, fov);
}

void CameraHolder::SetCameraFovRange(float fovMin, float fovMax) {
  set_.fovMin = fovMin;
  set_.fovMax = fovMax;
  set_.fovRangeChanged = true;
}

void CameraHolder::SetCameraFocus(float distance, float blur) {
  set_.focusDistance = distance;
  set_.focusBlur = blur;
  set_.focusChanged = true;
}

void CameraHolder::SetCameraTargetPosition(const Vector3& position) {
  set_.target.SetPosition(position);
  set_.targetChanged = true;
}

void CameraHolder::SetCameraTargetObject(Object* target) {
  set_.target.SetObject(target);
  set_.targetChanged = true;
}

void CameraHolder::PrepareCameraPosition(const Vector3& position) {
  prepared_.position = position;
  prepared_.positionChanged = true;
}

void CameraHolder::PrepareCameraFov(float fov) {
  prepared_.fov = fov;
  prepared_.fovChanged = true;
  PrepareCameraFovRange(fov, fov);
}

void CameraHolder::PrepareCameraFovRange(float fovMin, float fovMax) {
  prepared_.fovMin = fovMin;
  prepared_.fovMax = fovMax;
  prepared_.fovRangeChanged = true;
}

void CameraHolder::PrepareCameraFocus(float distance, float blur) {
  prepared_.focusDistance = distance;
  prepared_.focusBlur = blur;
  prepared_.focusChanged = true;
}

void CameraHolder::PrepareCameraTargetPosition(const Vector3& position) {
  prepared_.target.SetPosition(position);
  prepared_.targetChanged = true;
}

void CameraHolder::PrepareCameraTargetObject(Object* target) {
  prepared_.target.SetObject(target);
  prepared_.targetChanged = true;
}

bool CameraHolder::Command(const char* text) {
  struct Mode {
    const char* on;
    const char* off;
    bool CameraHolder::*flag;
  };
  static constexpr Mode kModes[] = {
      {"manual on", "manual off", &CameraHolder::manual_},
      {"comfy on", "comfy off", &CameraHolder::comfy_},
      {"mouse move on", "mouse move off", &CameraHolder::mouseMove_},
  };
  if (text == nullptr) return false;
  for (const Mode& mode : kModes) {
    if (StrICmp(text, mode.on) == 0) {
      this->*mode.flag = true;
      return true;
    }
    if (StrICmp(text, mode.off) == 0) {
      this->*mode.flag = false;
      return true;
    }
  }
  return false;
}

Vector3 CameraHolder::TargetPosition() const {
  if (const Object* const target = set_.target.TargetObject()) return ObjectPosition(*target);
  if (set_.target.kind == CameraTarget::Kind::kPosition) return set_.target.position;
  return GetVisualState().Position() + set_.direction;
}

CommittingCamera::CommittingCamera(EntityType* type) : CameraHolder(type) {
  view_.position = GetVisualState().Position();
  from_ = to_ = view_;
}

void CommittingCamera::Commit(float time) {
  StartCommit(set_, time);
  set_.ClearChanged();
}

void CommittingCamera::CommitPrepared(float time) {
  // The prepared items become the set ones, so that a later commit goes on
  // from them.
  const CameraParameters& p = prepared_;
  if (p.positionChanged) set_.position = p.position;
  if (p.fovChanged) set_.fov = p.fov;
  if (p.fovRangeChanged) {
    set_.fovMin = p.fovMin;
    set_.fovMax = p.fovMax;
  }
  if (p.focusChanged) {
    set_.focusDistance = p.focusDistance;
    set_.focusBlur = p.focusBlur;
  }
  if (p.targetChanged) set_.target = p.target;
  StartCommit(prepared_, time);
  prepared_.ClearChanged();
}

void CommittingCamera::StartCommit(const CameraParameters& goal, float time) {
  const Time now = CurrentEntityWorld().GetGameTime();
  // A commit over a running one starts from where the camera now is; a
  // camera at rest starts from where it was placed.
  if (moving_) {
    Step(now);
  } else {
    view_.position = GetVisualState().Position();
  }
  from_ = view_;
  to_ = view_;
  if (goal.positionChanged) to_.position = goal.position;
  if (goal.directionChanged) to_.direction = goal.direction;
  if (goal.fovChanged) to_.fov = goal.fov;
  if (goal.fovRangeChanged) {
    to_.fovMin = goal.fovMin;
    to_.fovMax = goal.fovMax;
  }
  if (goal.focusChanged) {
    to_.focusDistance = goal.focusDistance;
    to_.focusBlur = goal.focusBlur;
  }
  if (goal.targetChanged) to_.target = goal.target;
  // The target is taken at once: only the place and the view blend.
  from_.target = to_.target;
  commitStart_ = now;
  commitEnd_ = time > 0.0f ? now.AddSeconds(time) : now;
  moving_ = true;
  stepped_ = false;
  Step(now);
}

bool CommittingCamera::IsCommitted() const {
  const Time now = CurrentEntityWorld().GetGameTime();
  if (now < commitEnd_) return false;
  // The clock may pass the commit's end before the camera's own step of
  // that frame: a camera answered committed stands at its target, as a
  // script reading its place right after expects.
  const_cast<CommittingCamera*>(this)->Step(now);
  return true;
}

void CommittingCamera::Step(Time now) {
  // The view of one moment is computed once, so that a mode switched since
  // does not move the camera without the clock moving.
  if (!moving_ || (now == lastStep_ && stepped_)) return;
  lastStep_ = now;
  stepped_ = true;
  const float total = commitEnd_.Diff(commitStart_);
  float t = total > 0.0f ? std::clamp(now.Diff(commitStart_) / total, 0.0f, 1.0f) : 1.0f;
  if (inertia_) t = t * t * (3.0f - 2.0f * t);
  view_.position = Lerp(from_.position, to_.position, t);
  view_.direction = UnitOr(Lerp(from_.direction, to_.direction, t), to_.direction);
  view_.fov = Lerp(from_.fov, to_.fov, t);
  view_.fovMin = Lerp(from_.fovMin, to_.fovMin, t);
  view_.fovMax = Lerp(from_.fovMax, to_.fovMax, t);
  view_.focusDistance = Lerp(from_.focusDistance, to_.focusDistance, t);
  view_.focusBlur = Lerp(from_.focusBlur, to_.focusBlur, t);
  view_.target = to_.target;
  if (now >= commitEnd_) moving_ = false;
  PlaceEntity();
}

void CommittingCamera::PlaceEntity() {
  // A camera with a target looks at it; else along its own direction.
  Vector3 look = view_.direction;
  if (const Object* const target = view_.target.TargetObject()) {
    look = ObjectPosition(*target) - view_.position;
  } else if (view_.target.kind == CameraTarget::Kind::kPosition) {
    look = view_.target.position - view_.position;
  }
  Matrix4 transform = GetVisualState().Transform();
  transform.SetDirectionAndUpAt(UnitOr(look, view_.direction), Vector3(0.0f, 1.0f, 0.0f));
  transform.position = view_.position;
  Move(transform);
}

void CommittingCamera::Simulate(float deltaT, int32_t listIndex) {
  Step(CurrentEntityWorld().GetGameTime());
  Entity::Simulate(deltaT, listIndex);
}

bool CameraVehicle::Command(const char* text) {
  if (text != nullptr && StrICmp(text, "inertia on") == 0) {
    SetInertia(true);
    return true;
  }
  if (text != nullptr && StrICmp(text, "inertia off") == 0) {
    SetInertia(false);
    return true;
  }
  return CommittingCamera::Command(text);
}

void CameraVehicle::Preload(float) {
  // Nothing is drawn here, so nothing waits to be loaded.
  SetPreloaded(true);
}

void CameraConstruct::SetConstructionParams(const Vector3& centre, float radius, float maxHeightAboveLand) {
  centre_ = centre;
  radius_ = radius;
  maxHeightAboveLand_ = maxHeightAboveLand;
}

CameraHolder* AsCameraHolder(Object* object) {
  return static_cast<CameraHolder*>(CastToCameraHolder(object));
}

Object* MakeCameraVehicle(EntityType& type, bool, const CreationRecord&) { return new CameraVehicle(&type); }
Object* MakeCameraConstruct(EntityType& type, bool, const CreationRecord&) { return new CameraConstruct(&type); }
