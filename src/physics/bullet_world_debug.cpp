// One controller's bodies drawn as debug shapes: a ragdoll's and a
// skeleton's children, a moving body's centre of mass, each collision
// shape through the physics manager, and a vehicle's wheel axes.

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_ragdoll_controller.h"
#include "src/physics/bullet_raycast_vehicle.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_vehicle_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/debug_shape_sink.h"

namespace zrn {
namespace bullet_world_debug {

constexpr uint32_t kCentreOfMassFlag = 0x100;
constexpr uint32_t kWheelFlag = 0x40;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueYellow = 0xFFFFFF00u;
constexpr float kLargestCentreOfMassHalfSize = 0.5f;

Vector3 ToVector(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

}  // namespace bullet_world_debug

void BulletWorld::DrawControllerDebug(PhysicsController* controller, uint32_t flags) {
  using namespace bullet_world_debug;
  if (controller == nullptr) return;
  // Controllers of several bodies draw their bodies, without the centre of
  // mass boxes.
  if (!controller->IsKindOf(&BulletController::kTypeInfo)) {
    const uint32_t childFlags = flags & ~kCentreOfMassFlag;
    if (auto* const ragdoll = dynamic_cast<BulletRagdollController*>(controller)) {
      for (int32_t i = 0; i < ragdoll->BoneCount(); ++i) DrawControllerDebug(&ragdoll->Bone(i), childFlags);
    } else if (auto* const skeleton = dynamic_cast<BulletSkeletonController*>(controller)) {
      for (int32_t slot = 0; slot < skeleton->SlotCount(); ++slot) {
        if (BulletController* const child = skeleton->Child(slot)) DrawControllerDebug(child, childFlags);
      }
    }
    return;
  }
  auto& body = static_cast<BulletController&>(*controller);
  const btCollisionObject& object = body.Object();
  const btCollisionShape* const shape = object.getCollisionShape();
  if (shape == nullptr) return;
  DebugShapeSink& sink = InstalledDebugShapeSink();
  const btTransform& placed = object.getWorldTransform();
  if ((flags & kCentreOfMassFlag) != 0 && controller->IsKindOf(&BulletDynamicController::kTypeInfo)) {
    btVector3 minimum;
    btVector3 maximum;
    shape->getAabb(placed, minimum, maximum);
    const float half = std::min(0.05f * (maximum - minimum).length(), kLargestCentreOfMassHalfSize);
    sink.PlacedBox(Vector3(-half, -half, -half), Vector3(half, half, half), FromBullet(placed), kOpaqueWhite,
                   kDebugCentreOfMassFlags);
  }
  // The entity's place: the body's moved back by its turned centre of
  // mass. A body of one shape has its centre of mass at the entity's
  // origin; compound children are kept relative to the centre of mass, so
  // they are placed from the body itself.
  Matrix4 entity = FromBullet(placed);
  entity.position = entity.position - entity.orientation * controller->GetCenterOfMass();
  if (!shape->isCompound()) {
    manager_.DrawShapeDebug(*shape, entity, flags);
  } else {
    const auto& compound = *static_cast<const btCompoundShape*>(shape);
    const Matrix4 centre = FromBullet(placed);
    const float scale = body.Record().scale;
    for (int child = 0; child < compound.getNumChildShapes(); ++child) {
      Matrix4 local = FromBullet(compound.getChildTransform(child));
      local.orientation.ScaleInPlace(scale);
      local.position = local.position * scale;
      manager_.DrawShapeDebug(*compound.getChildShape(child), centre * local, flags);
    }
  }
  if ((flags & kWheelFlag) != 0 && controller->IsKindOf(&BulletVehicleController::kTypeInfo)) {
    BulletRaycastVehicle& vehicle = static_cast<BulletVehicleController&>(*controller).Vehicle();
    const btVector3 right = placed.getBasis().getColumn(vehicle.getRightAxis());
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
      btWheelInfo wheel = vehicle.getWheelInfo(i);
      vehicle.updateWheelTransformsWS(wheel, false);
      const btVector3 centre =
          wheel.m_raycastInfo.m_hardPointWS + wheel.m_raycastInfo.m_wheelDirectionWS * wheel.m_raycastInfo.m_suspensionLength;
      sink.Line(ToVector(centre), ToVector(centre + 2.0f * right), kOpaqueYellow, kDebugLineFlags);
    }
  }
}

}  // namespace zrn
