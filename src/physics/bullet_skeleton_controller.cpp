/*
 * Keeps one optional child controller per bone plus a last slot for geometry bound to no bone, and
 * forwards activation, transforms, impulses and proxy refreshes to the filled slots.
 * CreateBoneObject and CreateBoneBody fill a slot, or add geometry to the child already there.
 * UpdateTransforms then brings waiting children into the world and records, for dynamic bones, the
 * transform from which MoveBone measures its first change. Joints are held as bare pointers: the
 * destructor destroys them through the world, while DetachWorld only drops them.
 */
#include "src/physics/bullet_skeleton_controller.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "src/base_world/entity.h"
#include "src/physics/moving_body_info.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_lock_hold.h"

namespace zrn {

// IsKindOf compares the address of this object, not its name.
const TypeInfo BulletSkeletonController::kTypeInfo{"BulletSkeletonController"};

namespace {

// Outcodes of a point against a box: which of its six faces it lies beyond.
uint32_t OutCode(const Vector3& p, const Bounds& box) {
  // Zero means inside or on a face, since the comparisons are strict. Against a box from 0 to 1 on
  // each axis, the point (2, 0.5, -1) gives 0x1 | 0x10 = 0x11.
  uint32_t code = 0;
  if (p.x > box.maxs[0]) code |= 0x1;
  if (p.x < box.mins[0]) code |= 0x2;
  if (p.y > box.maxs[1]) code |= 0x4;
  if (p.y < box.mins[1]) code |= 0x8;
  if (p.z < box.mins[2]) code |= 0x10;
  if (p.z > box.maxs[2]) code |= 0x20;
  return code;
}

// Whether the segment from a to b meets the box: the slabs of the three
// axes clip the segment's parameter range.
bool ClipSegment(const Vector3& a, const Vector3& b, const Bounds& box) {
  const float from[3] = {a.x, a.y, a.z};
  const float delta[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  // The part of the segment still inside all slabs seen so far, 0 at a and 1 at b. Along x from -1
  // to 3, a slab from 0 to 1 narrows it to 0.25..0.5.
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    // A segment parallel to the slab would divide by zero below. It lies either wholly outside,
    // which settles the miss, or within, where this axis sets no limit.
    if (delta[axis] == 0.0f) {
      if (from[axis] < box.mins[axis] || from[axis] > box.maxs[axis]) return false;
      continue;
    }
    float t0 = (box.mins[axis] - from[axis]) / delta[axis];
    float t1 = (box.maxs[axis] - from[axis]) / delta[axis];
    // A segment running towards smaller values meets the upper face first.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

bool SegmentMeetsBox(const Vector3& a, const Vector3& b, const Bounds& box) {
  const uint32_t start = OutCode(a, box);
  if (start == 0) return true;
  const uint32_t end = OutCode(b, box);
  if (end == 0) return true;
  // A shared bit puts both ends beyond the same face, so the segment cannot reach the box.
  // Different bits, such as 0x1 and 0x4, prove nothing: it may cut the corner or pass it by, and
  // the clip decides.
  if ((start & end) != 0) return false;
  return ClipSegment(a, b, box);
}

Matrix4 Inverse(const Matrix4& matrix) {
  Matrix4 inverse;
  inverse.SetInvertScaled(matrix);
  return inverse;
}

}  // namespace

// There is one more child slot than there are bone matrices: 3 bones give matrices 0 to 2 and
// slots 0 to 3. A negative count is taken as 0, so children_ has at least one slot until
// destruction, and the loops that use size() - 1 cannot wrap around.
BulletSkeletonController::BulletSkeletonController(BulletWorld& world, Entity& owner, int32_t boneCount)
    : BulletMultiBodyController(world, owner),
      boneMatrices_(static_cast<size_t>(std::max(boneCount, 0)), kIdentityMatrix4),
      children_(static_cast<size_t>(std::max(boneCount, 0)) + 1) {}

BulletSkeletonController::~BulletSkeletonController() {
  if (world_ != nullptr) {
    // Joints go before the children, whose bodies they connect.
    for (JointEntry& entry : joints_) world_->JointDestroy(entry.joint);
  }
  joints_.clear();
  children_.clear();
}

void BulletSkeletonController::DetachWorld() {
  // The world's joints went before it: the handles are dead.
  joints_.clear();
  BulletMultiBodyController::DetachWorld();
}

BulletController* BulletSkeletonController::Child(int32_t slot) const {
  return IsSlot(slot) ? children_[static_cast<size_t>(slot)].get() : nullptr;
}

bool BulletSkeletonController::ExtendChild(const GeometryElement* elements, int32_t count, int32_t slot) {
  // The slot is not checked here; both callers run IsSlot first.
  BulletController* const child = children_[static_cast<size_t>(slot)].get();
  if (child == nullptr) return false;
  // The first element's layer mask stands for the whole batch; an empty or null batch gives -1,
  // every bit set.
  child->SetGeometry(elements, count, count > 0 && elements != nullptr ? elements[0].layerMask : -1);
  return true;
}

bool BulletSkeletonController::CreateBoneObject(const GeometryElement* elements, int32_t count, int32_t slot) {
  if (!IsSlot(slot) || world_ == nullptr) return false;
  // A filled slot keeps the child it has, static or dynamic; only geometry is added, and none of
  // the setup below runs again.
  if (ExtendChild(elements, count, slot)) return true;
  const int32_t layers = count > 0 && elements != nullptr ? elements[0].layerMask : -1;
  const PhysicsLockHold hold(world_->PhysicsLock());
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
  object->setActivationState(ISLAND_SLEEPING);
  auto child = std::make_unique<BulletController>(*world_, owner_, std::move(object));
  world_->Adopt(*child);
  child->Record().layerMask = static_cast<uint32_t>(layers);
  child->SetTransformDirect(owner_->GetTransform());
  child->SetGeometry(elements, count, layers);
  // The slot is filled last, with the lock still held, so it receives a child that is already set
  // up.
  children_[static_cast<size_t>(slot)] = std::move(child);
  return true;
}

bool BulletSkeletonController::CreateBoneBody(const GeometryElement* elements, int32_t count, int32_t slot) {
  if (!IsSlot(slot) || world_ == nullptr) return false;
  if (ExtendChild(elements, count, slot)) return true;
  const int32_t layers = count > 0 && elements != nullptr ? elements[0].layerMask : -1;
  auto body = std::make_unique<btRigidBody>(MovingBodyInfo(nullptr, nullptr));
  body->setCollisionFlags(MovingBodyFlags(false));
  const PhysicsLockHold hold(world_->PhysicsLock());
  auto child = std::make_unique<BulletDynamicController>(*world_, owner_, std::move(body));
  world_->Adopt(*child);
  child->SetTransformDirect(owner_->GetTransform());
  child->Record().layerMask = static_cast<uint32_t>(layers);
  child->SetGeometry(elements, count, layers);
  btRigidBody& rigid = child->Body();
  // Inertia is computed from the collision shape, so a body without one skips this step.
  if (child->HasShape()) {
    btVector3 inertia(0, 0, 0);
    rigid.getCollisionShape()->calculateLocalInertia(kBoneMass, inertia);
    rigid.setMassProps(kBoneMass, inertia);
  }
  // Bullet derives the world-space inertia from the local inertia and the body's orientation, so
  // this follows both the transform and the mass.
  rigid.updateInertiaTensor();
  // The new child is handed the owner's present flags and event mask, with 0 as the value before.
  child->OnFlagsChanged(*owner_, 0, owner_->Flags());
  child->OnEventMaskChanged(*owner_, 0, owner_->EffectiveEventMask());
  children_[static_cast<size_t>(slot)] = std::move(child);
  return true;
}

// From here the destructor is responsible for the joint. A bone may have several entries;
// FindJoint returns the one added first.
void BulletSkeletonController::AddJoint(PhysicsJoint* joint, int32_t bone) { joints_.push_back({joint, bone}); }

const BulletSkeletonController::JointEntry* BulletSkeletonController::FindJoint(int32_t bone) const {
  const auto found =
      std::find_if(joints_.begin(), joints_.end(), [bone](const JointEntry& entry) { return entry.bone == bone; });
  // The pointer leads into joints_, so a later AddJoint may invalidate it.
  return found != joints_.end() ? &*found : nullptr;
}

void BulletSkeletonController::UpdateTransforms(PhysicsWorld& world) {
  if (world_ == nullptr || &world != world_) return;
  // A bone body starts inside or against its own object's other parts (a
  // door leaf in its frame): it never touches them, only the world.
  for (const std::unique_ptr<BulletController>& child : children_) {
    // All blocks are set in this first pass, before the second pass brings any child into the
    // world. Children already there are skipped in both, so a repeated call handles only newly
    // filled slots.
    if (child == nullptr || child->InWorld() || !child->IsDynamic()) continue;
    for (const std::unique_ptr<BulletController>& other : children_) {
      if (other != nullptr && other != child) world_->Filter().AddBlock(&child->Object(), -1, &other->Object());
    }
  }
  for (size_t slot = 0; slot < children_.size(); ++slot) {
    BulletController* const child = children_[slot].get();
    if (child == nullptr || child->InWorld()) continue;
    if (child->IsDynamic()) {
      world_->AddDynamicObject(*child);
      child->SetActive(0);
      // The last slot has no bone matrix, hence the bound.
      if (slot < boneMatrices_.size()) boneMatrices_[slot] = child->GetTransform();
    } else {
      world_->AddStaticObject(*child);
    }
  }
}

void BulletSkeletonController::MoveBone(const Matrix4& matrix, int32_t bone) {
  // The matrix bound is the tighter one: it also shuts out the last slot, which SlotCount would
  // let through.
  if (bone < 0 || bone >= SlotCount() || static_cast<size_t>(bone) >= boneMatrices_.size()) return;
  BulletController* const child = children_[static_cast<size_t>(bone)].get();
  // A matrix that is not finite would stay in the record and spoil the next change computed from
  // it.
  if (child == nullptr || !IsFinite(matrix)) return;
  Matrix4& recorded = boneMatrices_[static_cast<size_t>(bone)];
  // The change is taken between bone matrices and then applied to the child's own transform, so
  // motion the body gained from physics is kept. A matrix equal to the recorded one leaves the
  // child in place.
  const Matrix4 delta = Matrix33Multiply(Inverse(recorded), matrix);
  const Matrix4 moved = Matrix33Multiply(child->GetTransform(), delta);
  // Placed as it stands: no new box and no wake-up.
  child->SetTransformDirect(moved);
  recorded = matrix;
}

void BulletSkeletonController::ApplyImpulseAt(const Vector3& point, const Vector3& impulse) {
  if (!IsFinite(point) || !IsFinite(impulse)) return;
  const float squared = impulse.Dot(impulse);
  // Only the direction survives: (0, 3, 4) and (0, 30, 40) both give (0, 0.6, 0.8). An impulse too
  // short to divide by its length is used as it is.
  const Vector3 unit = squared > FLT_MIN ? impulse * (1.0f / std::sqrt(squared)) : impulse;
  for (const std::unique_ptr<BulletController>& child : children_) {
    if (child == nullptr || !child->IsDynamic()) continue;
    if (!SegmentMeetsBox(point, point + unit, child->GetBounds())) continue;
    // The point goes over in the child's own space, while the direction stays as given.
    const Vector3 local = Inverse(child->GetTransform()).TransformPoint(point);
    child->ApplyForceAt(local, unit);
  }
}

bool BulletSkeletonController::IsActive() const {
  const size_t bones = children_.size() - 1;
  for (size_t slot = 0; slot < bones; ++slot) {
    // The first filled bone slot decides, even when a later bone is awake.
    if (children_[slot] != nullptr) return children_[slot]->IsActive();
  }
  return false;
}

bool BulletSkeletonController::SetActive(int32_t mode) {
  bool answer = false;
  const size_t bones = children_.size() - 1;
  for (size_t slot = 0; slot < bones; ++slot) {
    if (children_[slot] != nullptr) answer = children_[slot]->SetActive(mode);
  }
  return answer;
}

void BulletSkeletonController::SetTransform(const Matrix4& transform) {
  for (const std::unique_ptr<BulletController>& child : children_) {
    if (child != nullptr) child->SetTransform(transform);
  }
}

void BulletSkeletonController::SetTransformDirect(const Matrix4& transform) {
  for (const std::unique_ptr<BulletController>& child : children_) {
    // Dynamic children are passed over here; MoveBone reaches them by calling the child's own
    // SetTransformDirect.
    if (child != nullptr && !child->IsDynamic()) child->SetTransformDirect(transform);
  }
}

void BulletSkeletonController::RefreshProxy() {
  for (const std::unique_ptr<BulletController>& child : children_) {
    if (child != nullptr) child->RefreshProxy();
  }
}

}  // namespace zrn
