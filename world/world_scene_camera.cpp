// The frame's scene camera, built from the World's camera state.

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "world/camera_clearance.h"
#include "world/frame_camera.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace world_scene_camera {
namespace {

constexpr float kDefaultFov = 0.7f;
constexpr float kNearClip = 0.07f;

// Comparisons with NaN are false, so a position holding a NaN is refused along with one at or
// below -1e30.
bool ValidPosition(const Vector3& position) {
  return position.x > -1e30f && position.y > -1e30f && position.z > -1e30f;
}

constexpr float kCameraRayRadius = 0.1f;
// The view modes of AdjustViewTransform.
constexpr int32_t kOpticsView = 1;
constexpr int32_t kOutsideView = 2;

// The rays of the outside camera against the Landscape's objects, the
// camera entity left out, or against the camera entity alone.
class LandscapeCameraRays final : public CameraRayCaster {
 public:
  LandscapeCameraRays(const Landscape* landscape, const Entity& entity) : landscape_(landscape), entity_(entity) {}
  // Appends to hits without clearing them. With reverse set only the camera entity is tested;
  // otherwise the landscape is tested without it, and a null landscape adds nothing.
  void CastRay(const Vector3& from, const Vector3& to, bool reverse, std::vector<CameraRayHit>& hits) override {
    CollisionBuffer met;
    if (reverse) {
      entity_.IntersectLineAt(0.0f, met, from, to, kCameraRayRadius, IntersectionLevel::View, 0, nullptr);
    } else if (landscape_ != nullptr) {
      const Landscape::FilterIgnoreOne filter(&entity_);
      landscape_->ObjectCollisionLine(0.0f, met, filter, from, to, kCameraRayRadius, IntersectionLevel::View,
                                      IntersectionLevel::Geom, 0);
    }
    for (const CollisionResult& record : met) {
      if (record.object == nullptr) continue;
      const ObjectVisualState& state = record.object->GetVisualState();
      CameraRayHit hit;
      hit.viewDensity = record.object->ViewDensity(record.component);
      hit.size = state.Scale() * record.object->GetRadius();
      // A negative component means no particular part was met, so the object's own position stands
      // in for the contact point.
      hit.place = record.component >= 0 ? record.position : state.Position();
      hit.fraction = record.entry;
      hits.push_back(hit);
    }
  }

 private:
  const Landscape* landscape_;
  const Entity& entity_;
};

// The entity's transform in the frame of the camera: what its inside is
// drawn with, so that it stays steady however far from the origin it is.
Matrix4 RelativeToCamera(const Matrix4& camera, const Matrix4& entity) {
  Matrix4 inverse;
  // The inverse takes world space to camera space, so the product takes the entity's model space
  // straight there. With both unrotated, a camera at x = 1000 and an entity at x = 1001 give an
  // offset of 1.
  inverse.SetInvertScaled(camera);
  return inverse * entity;
}

}  // namespace
}  // namespace world_scene_camera

bool World::ClearOutsideCamera(Vector3& camera, const Entity& entity, const Vector3& eye) const {
  world_scene_camera::LandscapeCameraRays rays(landscape_, entity);
  const float entitySize = entity.GetVisualState().Scale() * entity.GetRadius();
  // The leading :: reaches the free function, which this member of the same name would otherwise
  // hide.
  return ::ClearOutsideCamera(rays, camera, eye, entitySize);
}

// Picks the view in a fixed order: a running camera effect, then the camera entity, then the
// transform the scene already has. With none of them it returns 0 and leaves the scene's camera as
// it was; otherwise it returns the underwater factor.
float World::SetSceneCamera(float deltaT, float fovScale) {
  using namespace world_scene_camera;
  WorldScene& scene = TheWorldScene();
  Matrix4 previous;
  // Read before the scene takes its new transform, because the jump test below needs the old one.
  const bool hadCamera = scene.CameraTransform(previous) && ValidPosition(previous.position);
  Matrix4 transform;
  float fov = kDefaultFov;
  Entity* const camera = GetCameraOn();
  if (!cameraEffect_.IsNull()) {
    fov = cameraEffect_->GetFOV();
    // A negative value means the effect sets no field of view, so the attached object's is taken,
    // or the default without an object.
    if (fov < 0.0f) {
      const Object* const object = cameraEffect_->AttachedObject();
      fov = object != nullptr ? object->GetCameraEffectFieldOfView() : kDefaultFov;
    }
    transform = cameraEffect_->GetTransform();
  } else if (camera != nullptr) {
    const float own = camera->GetCameraFOV();
    fov = own > 0.0f ? own : kDefaultFov;
    transform = camera->GetVisualState().Transform();
    Matrix4 local = transform;
    // The result can be ignored: both matrices start as the entity's own transform and stay so
    // when no camera type supplies one.
    CameraTransformForTypes(transform, local, deltaT);
    transform.orientation = SaneCameraOrientation(transform.orientation);
    cameraLocalTransform_ = local;
    cameraMatrix_ = transform;
    cameraRelative_ = RelativeToCamera(transform, camera->GetVisualState().Transform());
  } else if (hadCamera) {
    transform = previous;
  } else {
    return 0.0f;
  }
  // Kept out of the ground, with a usable orientation.
  if (landscape_ != nullptr) {
    const float raised = CameraHeightAboveGround(transform.position.y,
                                                 landscape_->SurfaceY(transform.position.x, transform.position.z));
    // The entity camera's kept matrices must follow the lift. Otherwise cameraRelative_ would
    // still place the entity against the unraised camera.
    if (raised != transform.position.y && cameraEffect_.IsNull() && camera != nullptr) {
      transform.position.y = raised;
      cameraMatrix_ = transform;
      cameraRelative_ = RelativeToCamera(transform, camera->GetVisualState().Transform());
    }
    transform.position.y = raised;
  }
  // The entity's camera has already been through this; here it covers the effect's transform and
  // the reused previous one.
  transform.orientation = SaneCameraOrientation(transform.orientation);
  if (hadCamera && CameraJumped(previous, transform)) scene.ClearDrawLists();
  const bool followsEntity = cameraEffect_.IsNull() && camera != nullptr;
  // Only a camera following an entity passes on a speed; an effect or a reused transform counts as
  // standing still.
  scene.SetCameraTransform(transform, followsEntity ? camera->CurrentState().Speed() : Vector3{});

  CameraPerspective perspective;
  perspective.nearClip = kNearClip;
  // Without a drawing engine its field-of-view values are 1.
  perspective.fovHorizontal = fovScale > 0.0f ? fovScale * fov : fov;
  perspective.fovVertical = fov;
  const float sceneFog = scene.ViewSettings().fogDistance;
  const float waterHeight = landscape_ != nullptr ? landscape_->WaterSurfaceY(transform.position) : -1.0e10f;
  // The first argument is the camera's depth, positive below the surface. Without a landscape the
  // water lies at -1e10, so the depth is hugely negative.
  const UnderwaterView water = UnderwaterViewAt(waterHeight - transform.position.y, sceneFog);
  perspective.farClip = CameraFarClip(sceneFog);
  perspective.fogDistance = water.fogDistance;
  // Must be read before the new perspective replaces it, or a sudden zoom could not be noticed.
  const float oldVertical = scene.CameraFovVertical();
  scene.SetCameraPerspective(perspective);
  if (FieldOfViewJumped(oldVertical, perspective.fovVertical)) scene.ClearDrawLists();
  return water.factor;
}

// --- the per-type cameras ------------------------------------------------------------------------

namespace world_scene_camera {
namespace {

constexpr float kPivotClamp = 0.2f;
constexpr float kPivotRayRadius = 0.2f;
// Compared with a squared length for the camera offset, where it means 0.1 mm, and with
// TransformDifference for the blend.
constexpr float kLocalDifference = 1e-8f;

// The view direction tilted from the world's up by the angle it keeps to
// the entity's up, turned with the horizontal heading it has; the frame
// built from it and the world's up.
Matrix3 AimFrame(const Vector3& view, const Vector3& entityUp) {
  const Vector3 worldUp(0.0f, 1.0f, 0.0f);
  // The clamp keeps rounding from pushing the cosine past 1. An entity pitched up 30 degrees and
  // looking along its own nose has cosine 0, so the direction comes out level: the camera does not
  // pitch with the entity.
  const float cosine = std::clamp(view.Normalized().Dot(entityUp.Normalized()), -1.0f, 1.0f);
  const float sine = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
  Vector3 heading(view.x, 0.0f, view.z);
  // A vertical view has no heading and a zero vector cannot be normalized, so +z is taken.
  heading = heading.SquaredSize() > 0.0f ? heading.Normalized() : Vector3(0.0f, 0.0f, 1.0f);
  const Vector3 direction = heading * sine + worldUp * cosine;
  Matrix3 frame;
  // Straight up or down: the heading gives the frame its up.
  frame.SetDirectionAndUp(direction, std::abs(cosine) < 0.999f ? worldUp : heading);
  return frame;
}

// (1 - w) a + w b, orthonormal again.
Matrix4 Blend(const Matrix4& a, const Matrix4& b, float w) {
  Matrix4 mixed;
  mixed.Scale(a, 1.0f - w);
  mixed.AddScaled(b, w);
  // A weighted sum of two rotations is generally not a rotation: halfway between two axes 90
  // degrees apart the length is only 0.707.
  mixed.orientation.SetDirectionAndUpFromSelf();
  return mixed;
}

}  // namespace
}  // namespace world_scene_camera

// Gives the transform of one camera type, with the frame it belongs to in local. False means that
// both outputs are untouched. Only the external branch changes World state, by stepping
// cameraLocalPos_.
bool World::CameraTransformForType(WorldCameraType type, Matrix4& transform, Matrix4& local, float deltaT) {
  using namespace world_scene_camera;
  Entity* const entity = GetCameraOn();
  if (entity == nullptr) return false;
  const Matrix4 current = entity->GetVisualState().Transform();
  switch (type) {
    case WorldCameraType::kGroup:
      return false;
    case WorldCameraType::kInternal:
      transform = entity->GetCameraTransform(static_cast<int32_t>(type));
      local = transform;
      return true;
    case WorldCameraType::kGunner:
      // The optics view is adjusted from identity, while the outside views below are adjusted from
      // the entity's transform.
      transform = kIdentityMatrix4;
      entity->AdjustViewTransform(kOpticsView, transform);
      local = transform;
      return true;
    case WorldCameraType::kExternal:
      break;
  }
  // A player character takes its outside view as it is, without the pivot, the clearance or the
  // smoothing that follow.
  if (entity->IsPlayerCharacter()) {
    transform = current;
    entity->AdjustViewTransform(kOutsideView, transform);
    local = transform;
    return true;
  }
  // 1.
  const Vector3 view = entity->GetViewDirection();
  const Matrix3 aim = AimFrame(view, current.orientation.Up());
  // 2. The pivot kept within 0.2 m of the entity's axis, and short of what
  // stands between the axis and the outside view's own point.
  Matrix4 outside = current;
  entity->AdjustViewTransform(kOutsideView, outside);
  Matrix4 toModel;
  toModel.SetInvertScaled(current);
  // Clamping in model space limits the entity's own side and forward axes and leaves the height
  // alone: (1.5, 2, -4) becomes (0.2, 2, -0.2).
  const Vector3 modelPoint = toModel.TransformPoint(outside.position);
  Vector3 clamped = modelPoint;
  clamped.x = std::clamp(clamped.x, -kPivotClamp, kPivotClamp);
  clamped.z = std::clamp(clamped.z, -kPivotClamp, kPivotClamp);
  Vector3 pivot = outside.position;
  if ((clamped - modelPoint).SquaredSize() > 1e-6f) {
    const Vector3 start = current.TransformPoint(clamped);
    pivot = start;
    if (landscape_ != nullptr) {
      CollisionBuffer met;
      const Landscape::FilterIgnoreOne filter(entity);
      landscape_->ObjectCollisionLine(0.0f, met, filter, start, outside.position, kPivotRayRadius,
                                      IntersectionLevel::View, IntersectionLevel::Geom, 0);
      // Starting at 1 lets the pivot reach the outside view's point when nothing is met; a nearest
      // hit at 0.25 stops it a quarter of the way.
      float first = 1.0f;
      for (const CollisionResult& record : met) first = std::min(first, record.entry);
      pivot = start + (outside.position - start) * first;
    } else {
      pivot = outside.position;
    }
  }
  // 3. and 4.
  const int32_t external = static_cast<int32_t>(WorldCameraType::kExternal);
  const Vector3 wanted = entity->GetCameraPosition(external);
  const float aimFactor = entity->GetCameraVerticalAimFactor(external);
  // Takes an offset in the aim frame to the world, lets the clearance move it, and projects the
  // result back onto the frame's axes. The output is written only on success.
  const auto pulledOffset = [&](const Vector3& offset, Vector3& pulled) {
    Vector3 camera = pivot + aim * offset;
    if (!ClearOutsideCamera(camera, *entity, pivot)) return false;
    const Vector3 moved = camera - pivot;
    pulled = Vector3(moved.Dot(aim.Aside()), moved.Dot(aim.Up()), moved.Dot(aim.Direction()));
    return true;
  };
  Vector3 target = wanted;
  // The shorter of the cleared wanted offset and the cleared current one wins, so lengths 8 and 5
  // give the second. If the current offset cannot be cleared it becomes the target itself, and if
  // the wanted one cannot, it is used unchanged.
  if (Vector3 pulled; pulledOffset(wanted, pulled)) {
    target = pulled;
    if (cameraLocalPos_.SquaredSize() > kLocalDifference) {
      Vector3 pulledLocal;
      if (pulledOffset(cameraLocalPos_, pulledLocal)) {
        if (pulledLocal.SquaredSize() < target.SquaredSize()) target = pulledLocal;
      } else {
        target = cameraLocalPos_;
      }
    }
  }
  // 5.
  cameraLocalPos_ = OutsideCameraOffsetStep(cameraLocalPos_, target, deltaT);
  // 6.
  const float follow = 1.0f - std::abs(aim.Direction().y) * aimFactor;
  const Vector3 offset(cameraLocalPos_.x, cameraLocalPos_.y * follow, cameraLocalPos_.z * follow);
  transform.orientation = aim;
  transform.position = pivot + aim * offset;
  // The external camera belongs to the entity's frame; the other types give their own transform as
  // the frame.
  local = current;
  return true;
}

bool World::CameraTransformForTypes(Matrix4& transform, Matrix4& local, float deltaT) {
  using namespace world_scene_camera;
  if (camTypeCur_ == camTypeOld_) return CameraTransformForType(camTypeCur_, transform, local, deltaT);
  Matrix4 oldTransform = transform;
  Matrix4 oldLocal = local;
  Matrix4 newTransform = transform;
  Matrix4 newLocal = local;
  // The two types differ here, so at most one is external and the smoothed offset is stepped only
  // once. A type that answers false leaves the incoming transform as its end of the blend.
  const bool hasOld = CameraTransformForType(camTypeOld_, oldTransform, oldLocal, deltaT);
  const bool hasNew = CameraTransformForType(camTypeCur_, newTransform, newLocal, deltaT);
  if (!hasOld && !hasNew) return false;
  // Weight 0 shows the old camera and 1 the new; the eased weight holds only while both share a
  // frame.
  float weight = CameraEase(camTypeBlend_);
  local = newLocal;
  // Cameras on different frames blend in the world, at the plain blend.
  if (TransformDifference(oldLocal, newLocal) >= kLocalDifference) {
    weight = camTypeBlend_;
    local = kIdentityMatrix4;
  }
  transform = Blend(oldTransform, newTransform, weight);
  return true;
}
