/*
 * Builds a jointed set of rigid bodies from a ragdoll definition and an entity's skeleton, then
 * feeds the simulated poses back into that skeleton. CreateRagdoll first lets RagdollLayout
 * resolve bones, capsules, joints and weights, so a definition that does not fit is turned down
 * before the entity is touched. It then gives the entity its new controller, makes the bodies
 * through CreateBoneBody and links them with MakeJoint, in that order, since each stage uses the
 * one before. Afterwards each bone's setWorldTransform turns a body pose into a bone matrix, and
 * the root bone moves the entity as well.
 */
#include "src/physics/bullet_ragdoll_controller.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "src/base_world/entity.h"
#include "src/physics/moving_body_info.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_joint.h"
#include "src/physics/physics_lock_hold.h"
#include "src/physics/ragdoll_def.h"
#include "src/physics/ragdoll_pose_source.h"

namespace zrn {

const TypeInfo BulletBoneController::kTypeInfo{"BulletBoneController"};
const TypeInfo BulletRagdollController::kTypeInfo{"BulletRagdollController"};

namespace {

constexpr float kRadiansPerDegree = kPi / 180.0f;
constexpr float kJointBias = 0.3f;
constexpr float kJointRelaxation = 1.0f;

Matrix4 Inverse(const Matrix4& matrix) {
  Matrix4 inverse;
  inverse.SetInvertRotation(matrix);
  return inverse;
}

// A zero vector comes back unchanged instead of being divided by zero, so the result has length 1
// only for nonzero input.
Vector3 Unit(const Vector3& v) {
  const float length = v.Size();
  return length > 0.0f ? v * (1.0f / length) : v;
}

PhysicsTransform ToFrame(const Matrix4& matrix) {
  PhysicsTransform frame;
  // The rows of the frame take the columns of the orientation, so each row is one axis; the
  // position follows as the fourth row.
  for (int axis = 0; axis < 3; ++axis) frame.rows[axis] = matrix.orientation.Column(axis);
  frame.rows[3] = matrix.position;
  return frame;
}

Matrix3 FromAxes(const Vector3& first, const Vector3& second, const Vector3& third) {
  Matrix3 axes;
  axes.SetColumn(0, first);
  axes.SetColumn(1, second);
  axes.SetColumn(2, third);
  return axes;
}

// One bone of the definition as the entity's skeleton places it.
struct BoneInstance {
  const RagdollBoneDef* definition = nullptr;
  // Index into the layout's bones, -1 for a root. It is smaller than the bone's own index, because
  // a parent is looked up among the bones entered before it.
  int32_t parent = -1;
  // -1 for an added bone.
  int32_t skeletonBone = -1;
  // The skeleton bone whose pose moves it: its own, or an added bone's parent's.
  int32_t poseBone = -1;
  // Model space, at rest.
  Matrix4 frame = kIdentityMatrix4;
  // After NormaliseWeights a flagged bone holds its share of the total mass; an unflagged one
  // keeps the number from the definition.
  float weight = 0.0f;
  // Stays null for a bone that is no geometry's lowerBone; joints touching such a bone are passed
  // over.
  BulletBoneController* body = nullptr;
};

struct GeometryInstance {
  // The bone that owns the body. Parents are entered before their children, so for a capsule
  // between parent and child this is the parent.
  int32_t lowerBone = -1;
  // The capsule's frame at rest, its second axis from the first bone to the second.
  Matrix4 capsule = kIdentityMatrix4;
  float radius = 0.0f;
  float length = 0.0f;
  PhysicsMaterial* material = nullptr;
};

struct JointInstance {
  const RagdollJointDef* definition = nullptr;
  int32_t bone = -1;
};

// The instances of a definition for one entity: what CreateRagdoll checks
// before it changes anything.
class RagdollLayout {
 public:
  RagdollLayout(const RagdollDef& definition, RagdollPoseSource& pose) : definition_(definition), pose_(pose) {}

  bool Build() {
    if (!pose_.GetRagdollPose(current, rest, definition_)) return false;
    // The smaller count makes one bound check enough for an index into both arrays.
    poseCount_ = std::min(current.size(), rest.size());
    // Bones come first because the other three steps read them; the first step that fails ends the
    // build.
    return BuildBones() && BuildGeometries() && BuildJoints() && NormaliseWeights();
  }

  // The matrix taking a bone from rest to its current pose, in model space.
  Matrix4 Animation(int32_t poseBone) const {
    const auto at = static_cast<size_t>(poseBone);
    // Undoes the rest pose, then applies the current one; a bone still at rest gets the identity.
    // The index needs no check here, as BuildBones let in only values below poseCount_.
    return Matrix33Multiply(current[at], Inverse(rest[at]));
  }

  std::vector<Matrix4> current;
  std::vector<Matrix4> rest;
  std::vector<BoneInstance> bones;
  std::vector<GeometryInstance> geometries;
  std::vector<JointInstance> joints;

 private:
  int32_t IndexOf(const char* name) const {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < bones.size(); ++i) {
      if (std::strcmp(bones[i].definition->name, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
  }

  bool BuildBones() {
    for (const RagdollBoneDef& bone : definition_.bones) {
      BoneInstance instance;
      instance.definition = &bone;
      instance.weight = bone.weight;
      // Finds bones already entered only, so a definition must list a parent ahead of its
      // children.
      const int32_t parent = IndexOf(bone.parent);
      if (!bone.added) {
        const int32_t index = pose_.FindSkeletonBone(bone.name);
        // One bone missing from the skeleton or the pose arrays rejects the whole ragdoll, even if
        // its parent was left out.
        if (index < 0 || static_cast<size_t>(index) >= poseCount_) return false;
        instance.skeletonBone = index;
        instance.poseBone = index;
        instance.frame = rest[static_cast<size_t>(index)];
      } else {
        // An added bone borrows its parent's pose, so the parent must itself be a skeleton bone;
        // added bones cannot be chained.
        if (parent < 0 || bones[static_cast<size_t>(parent)].skeletonBone < 0) return false;
        const BoneInstance& above = bones[static_cast<size_t>(parent)];
        instance.poseBone = above.poseBone;
        // The offset is added along the model axes and not turned by the parent: a parent at (0,
        // 0, 10) with offset (0, 0, 2) puts the bone at (0, 0, 12), whatever its orientation.
        instance.frame = Matrix4{above.frame.orientation, above.frame.position + bone.offset};
      }
      // A bone whose parent was left out is left out too.
      if (bone.parent != nullptr && parent < 0) continue;
      instance.parent = parent;
      bones.push_back(instance);
    }
    return true;
  }

  bool BuildGeometries() {
    for (const RagdollGeometryDef& geometry : definition_.geometries) {
      const int32_t first = IndexOf(geometry.firstBone);
      const int32_t second = IndexOf(geometry.secondBone);
      // A geometry naming a bone that was left out is dropped without failing the build.
      if (first < 0 || second < 0) continue;
      const Vector3 from = bones[static_cast<size_t>(first)].frame.position;
      Vector3 direction = bones[static_cast<size_t>(second)].frame.position - from;
      const float length = direction.Size();
      // Coinciding bones give the capsule no direction.
      if (!(length > 0.0f) || !std::isfinite(length)) return false;
      direction *= 1.0f / length;
      GeometryInstance instance;
      instance.lowerBone = std::min(first, second);
      // The capsule is centred midway between the bones: with bones at z 0 and z 40 the direction
      // is (0, 0, 1), the centre z 20 and the length 40.
      instance.capsule = Matrix4{Matrix3FromUpAxis(direction), from + direction * (length * 0.5f)};
      instance.radius = geometry.radius;
      instance.length = length;
      instance.material = geometry.material.Get();
      geometries.push_back(instance);
    }
    return true;
  }

  bool BuildJoints() {
    for (const RagdollJointDef& joint : definition_.joints) {
      // A joint on a bone the skeleton lacks fails the build, whereas one on a skeleton bone that
      // the ragdoll does not use is merely skipped.
      if (pose_.FindSkeletonBone(joint.bone) < 0) return false;
      const int32_t bone = IndexOf(joint.bone);
      if (bone >= 0) joints.push_back({&joint, bone});
    }
    return true;
  }

  // Flagged weights become shares of 1; with none to share there is no mass
  // to give.
  bool NormaliseWeights() {
    float sum = 0.0f;
    for (const BoneInstance& bone : bones) {
      if (bone.definition->hasWeight) sum += bone.weight;
    }
    // Written as a negated comparison so that a NaN sum is refused along with zero and negative
    // ones.
    if (!(sum > 0.0f) || !std::isfinite(sum)) return false;
    for (BoneInstance& bone : bones) {
      // Flagged weights 1 and 3 become 0.25 and 0.75, so a ragdoll of mass 80 gives these bones 20
      // and 60.
      if (bone.definition->hasWeight) bone.weight /= sum;
    }
    return true;
  }

  const RagdollDef& definition_;
  RagdollPoseSource& pose_;
  size_t poseCount_ = 0;
};

void MakeJoint(BulletWorld& world, BulletRagdollController& ragdoll, const RagdollJointDef& definition,
               BulletBoneController& child, BulletBoneController& parent, const Matrix4& jointFrame,
               const Vector3& worldAxis) {
  // Both bodies already stand in their starting pose, so taking the same world point and axis into
  // each body's space gives a joint that is satisfied at the start.
  const Matrix4 intoChild = Inverse(child.GetTransform());
  const Matrix4 intoParent = Inverse(parent.GetTransform());
  const Vector3& position = jointFrame.position;
  PhysicsJoint* joint = nullptr;
  switch (definition.kind) {
    case RagdollJointKind::kHinge:
      joint = world.JointCreateHinge(child, parent, intoChild.TransformPoint(position),
                                     intoChild.TransformDirection(worldAxis), intoParent.TransformPoint(position),
                                     intoParent.TransformDirection(worldAxis), true);
      if (joint != nullptr) {
        // The definition holds degrees and the joint takes radians: a limit of 90 is passed as
        // about 1.571.
        joint->HingeSetLimit(definition.firstLimit * kRadiansPerDegree, definition.secondLimit * kRadiansPerDegree,
                             definition.softness, kJointBias, kJointRelaxation);
      }
      break;
    case RagdollJointKind::kBall: {
      // Bullet's cone-twist constraint twists about the first axis of its frame, so the joint axis
      // has to go there.
      const Matrix4 frame{Matrix3FromFirstAxis(worldAxis), position};
      joint = world.JointCreateConeTwist(child, parent, ToFrame(Matrix33Multiply(intoChild, frame)),
                                         ToFrame(Matrix33Multiply(intoParent, frame)), true);
      if (joint != nullptr) {
        const float swing = definition.firstLimit * kRadiansPerDegree;
        // One swing limit serves both swing directions, which makes the cone round; the second
        // limit bounds the twist.
        joint->ConeTwistSetLimits(swing, swing, definition.secondLimit * kRadiansPerDegree, definition.softness,
                                  kJointBias, kJointRelaxation);
      }
      break;
    }
    case RagdollJointKind::kFixed:
      // Needs just the shared point; the axis and the limits of the definition play no part in
      // this kind.
      joint = world.JointCreateFixed(child, parent, intoChild.TransformPoint(position),
                                     intoParent.TransformPoint(position), true);
      break;
  }
  if (joint != nullptr) ragdoll.AddJoint(joint);
}

}  // namespace

// Expects a unit direction and returns a right-handed basis with it as the second column. The
// helper axis is x when the direction is nearly along z, and z otherwise, so that removing its
// part along the direction never leaves almost nothing. For (0, 0, 1) the columns are (1, 0, 0),
// (0, 0, 1) and (0, -1, 0).
Matrix3 Matrix3FromUpAxis(const Vector3& direction) {
  if (std::fabs(direction.z) >= 0.9f) {
    const Vector3 x(1.0f, 0.0f, 0.0f);
    const Vector3 first = Unit(x - direction * x.Dot(direction));
    return FromAxes(first, direction, Unit(first.Cross(direction)));
  }
  const Vector3 z(0.0f, 0.0f, 1.0f);
  const Vector3 third = Unit(z - direction * z.Dot(direction));
  return FromAxes(Unit(direction.Cross(third)), direction, third);
}

// The same construction with the unit direction as the first column. Of y and z the helper is the
// one the direction leans on less, and z on a tie, so (1, 0, 0) yields the identity.
Matrix3 Matrix3FromFirstAxis(const Vector3& direction) {
  if (std::fabs(direction.y) >= std::fabs(direction.z)) {
    const Vector3 z(0.0f, 0.0f, 1.0f);
    const Vector3 third = Unit(z - direction * z.Dot(direction));
    return FromAxes(direction, Unit(third.Cross(direction)), third);
  }
  const Vector3 y(0.0f, 1.0f, 0.0f);
  const Vector3 second = Unit(y - direction * y.Dot(direction));
  return FromAxes(direction, second, Unit(direction.Cross(second)));
}

// --- BulletBoneController ------------------------------------------------------------

BulletBoneController::BulletBoneController(BulletWorld& world, BulletRagdollController& ragdoll,
                                           std::unique_ptr<btRigidBody> body, const Matrix4& offset,
                                           int32_t skeletonBone)
    : BulletDynamicController(world, ragdoll.Owner(), std::move(body)),
      ragdoll_(ragdoll),
      offset_(offset),
      skeletonBone_(skeletonBone) {}

// Puts the body somewhere without telling the skeleton, unlike setWorldTransform. The
// interpolation transform is set too, or Bullet would blend from the old place to the new one.
void BulletBoneController::Place(const btTransform& transform) {
  transform_ = transform;
  object_->setWorldTransform(transform);
  object_->setInterpolationWorldTransform(transform);
}

void BulletBoneController::setWorldTransform(const btTransform& transform) {
  transform_ = transform;
  Entity* const owner = ragdoll_.Owner();
  if (owner == nullptr) return;
  const bool root = skeletonBone_ == 0;
  // The root moves the entity, so measuring it against the entity's own transform would feed its
  // motion back into itself; the fixed creation transform avoids that. Other bones are measured
  // from where the entity stands now.
  const Matrix4 reference = root ? ragdoll_.CreationTransform() : owner->GetTransform();
  // The bone's matrix in model space: the body's pose, back through the
  // offset, relative to the reference.
  Matrix4 bone = Matrix33Multiply(Inverse(reference), Matrix33Multiply(FromBullet(transform), offset_));
  if (root) {
    // The root carries the entity: the bone keeps its turn, the entity its place.
    ragdoll_.Pose().Move(Matrix4{reference.orientation, reference.TransformPoint(bone.position)});
    // The entity has just taken this displacement, and keeping it in the bone would apply it
    // twice. With an unrotated creation at (100, 0, 0) and a bone position of (0, 0, 5), the
    // entity goes to (100, 0, 5) and the bone to zero.
    bone.position = Vector3();
  }
  // Added bones carry -1: their bodies are simulated but have no skeleton matrix to write.
  if (skeletonBone_ >= 0) ragdoll_.Pose().SetRagdollBoneMatrix(bone, skeletonBone_);
}

// --- BulletRagdollController ---------------------------------------------------------

BulletRagdollController::BulletRagdollController(BulletWorld& world, Entity& owner, RagdollPoseSource& pose,
                                                 const Matrix4& creation, int32_t layerMask)
    : BulletMultiBodyController(world, owner), pose_(pose), layerMask_(layerMask), creation_(creation) {}

BulletRagdollController::~BulletRagdollController() {
  if (world_ != nullptr) {
    // Joints are destroyed while the bodies still exist, because a Bullet constraint refers to the
    // bodies it links; the bones are released after that.
    world_->RemoveRagdoll(*this, *this);
    for (PhysicsJoint*& joint : joints_) world_->JointDestroy(joint);
  }
  joints_.clear();
  bones_.clear();
}

// Once the base has nulled world_, the destructor no longer tries to destroy joints and
// CreateBoneBody returns null.
void BulletRagdollController::DetachWorld() {
  // The world's joints went before it: the handles are dead.
  joints_.clear();
  BulletMultiBodyController::DetachWorld();
}

BulletBoneController* BulletRagdollController::CreateBoneBody(const Matrix4& world, const Matrix4& offset,
                                                              int32_t skeletonBone, float radius, float length,
                                                              PhysicsMaterial* material, float mass) {
  // The ragdoll must already be the entity's controller, which is why CreateRagdoll hands it over
  // before making bodies.
  if (world_ == nullptr || owner_->GetPhysicsController() != this) return nullptr;
  if (!IsFinite(world) || !IsFinite(offset) || !std::isfinite(mass) || mass < 0.0f) return nullptr;
  auto body = std::make_unique<btRigidBody>(MovingBodyInfo(nullptr, nullptr, kBoneBodyDamping));
  body->setCollisionFlags(MovingBodyFlags(mass == 0.0f));
  auto bone = std::make_unique<BulletBoneController>(*world_, *this, std::move(body), offset, skeletonBone);
  BulletBoneController* const made = bone.get();
  world_->Adopt(*made);

  BulletManager& manager = world_->Manager();
  // The capsule is given half its length along the second axis, the one Matrix3FromUpAxis lines up
  // with the bones; a length of 40 passes (0, 20, 0). Length zero makes a sphere, which the layout
  // never asks for.
  btCollisionShape* const shape = length == 0.0f ? manager.CreateSphereShape(radius)
                                                 : manager.CreateCapsuleShape(radius, Vector3(0.0f, length * 0.5f, 0.0f));
  GeometryElement element;
  element.shape = shape;
  element.material = material;
  made->SetGeometry(&element, shape != nullptr ? 1 : 0, -1);
  // The body holds its shape; it goes when the body lets it go.
  manager.DestroyShape(shape);
  made->Record().layerMask = static_cast<uint32_t>(layerMask_);

  btRigidBody& rigid = made->Body();
  // A body of zero mass keeps the mass properties it was built with.
  if (made->HasShape() && mass != 0.0f) {
    btVector3 inertia(0, 0, 0);
    rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
    rigid.setMassProps(mass, inertia);
  }
  rigid.updateInertiaTensor();
  // Placed before it is added, so that the body enters the world at its starting pose and not at
  // the origin.
  made->Place(ToBullet(PlaceBody(world).unit));
  // A bone whose shape could not be made is still kept and returned, but stays out of the world.
  if (made->HasShape()) {
    if (rigid.isStaticOrKinematicObject()) {
      world_->AddStaticObject(*made);
    } else {
      world_->AddDynamicObject(*made);
    }
  }
  // Forced, because Bullet otherwise ignores the call for static and kinematic bodies.
  rigid.activate(true);
  // Ownership moves into the list, while the returned pointer stays valid until the ragdoll drops
  // its bones.
  bones_.push_back(std::move(bone));
  return made;
}

float BulletRagdollController::ConsumeRestTime(float seconds) {
  // A NaN or infinite step is ignored, since it would spoil the counter for good. The counter may
  // fall below zero: 0.25 left and a step of 0.5 return -0.25.
  if (std::isfinite(seconds)) restTime_ -= seconds;
  return restTime_;
}

void BulletRagdollController::ApplyImpulse(const Vector3& impulse, bool) {
  // The push goes to the first body made, and the joints pass it on to the others. The caller's
  // flag is not used.
  if (!bones_.empty()) bones_.front()->ApplyImpulse(impulse, true);
}

bool BulletRagdollController::IsActive() const {
  return std::any_of(bones_.begin(), bones_.end(),
                     [](const std::unique_ptr<BulletBoneController>& bone) { return bone->IsActive(); });
}

Bounds BulletRagdollController::GetBounds() const {
  Bounds bounds;
  bool first = true;
  for (const std::unique_ptr<BulletBoneController>& bone : bones_) {
    if (!bone->HasShape()) continue;
    const Bounds box = bone->GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
      // The first box replaces the initial bounds rather than merging with them, so their starting
      // values cannot widen the result. Boxes spanning x 10 to 20 and 15 to 30 give 10 to 30.
      bounds.mins[axis] = first ? box.mins[axis] : std::min(bounds.mins[axis], box.mins[axis]);
      bounds.maxs[axis] = first ? box.maxs[axis] : std::max(bounds.maxs[axis], box.maxs[axis]);
    }
    first = false;
  }
  return bounds;
}

void BulletRagdollController::SetTransform(const Matrix4& transform) {
  for (const std::unique_ptr<BulletBoneController>& bone : bones_) bone->SetTransform(transform);
}

void BulletRagdollController::RefreshProxy() {
  for (const std::unique_ptr<BulletBoneController>& bone : bones_) bone->RefreshProxy();
}

int32_t BulletRagdollController::GetInteractionLayer(int32_t) const {
  // The first bone answers for the whole ragdoll whatever index is asked for; without bones the
  // creation mask is returned.
  return bones_.empty() ? layerMask_ : bones_.front()->GetInteractionLayer(-1);
}

bool BulletRagdollController::RayTestBody(const Vector3& from, const Vector3& to, uint32_t layerClasses) const {
  // Stops at the first bone hit, in creation order, which need not be the one nearest to the start
  // of the ray.
  return std::any_of(bones_.begin(), bones_.end(), [&](const std::unique_ptr<BulletBoneController>& bone) {
    return bone->RayTestBody(from, to, layerClasses);
  });
}

bool BulletRagdollController::TraceBody(PhysicsTrace&) const {
  ErrF("%s(%d) : Assertion failed '%s', '%s'", "src/Physics/zrn_physicsragdoll", 1328, "0", "not implemented");
  return false;
}

// --- creation ------------------------------------------------------------------------

BulletRagdollController* CreateRagdoll(PhysicsWorld& world, Entity* entity, std::string_view definitionName,
                                       float mass, int32_t layerMask) {
  if (entity == nullptr || !world.IsKindOf(&BulletWorld::kTypeInfo) || !std::isfinite(mass) || mass < 0.0f)
    return nullptr;
  auto& bullet = static_cast<BulletWorld&>(world);
  const RagdollDef* const definition = bullet.Manager().FindRagdollDef(definitionName);
  if (definition == nullptr) return nullptr;
  // The entity has to implement RagdollPoseSource, as its skeleton is both read and driven through
  // it.
  auto* const pose = dynamic_cast<RagdollPoseSource*>(entity);
  if (pose == nullptr) return nullptr;
  const Matrix4 creation = entity->GetTransform();
  if (!IsFinite(creation)) return nullptr;
  RagdollLayout layout(*definition, *pose);
  // Up to here nothing has been changed, so a null result leaves the entity with the controller it
  // had.
  if (!layout.Build()) return nullptr;

  // Held until the function returns, so the controller, bodies and joints go in under one hold.
  const PhysicsLockHold hold(bullet.PhysicsLock());
  auto made = std::make_unique<BulletRagdollController>(bullet, *entity, *pose, creation, layerMask);
  // The entity becomes the owner; this pointer, also the return value, is a borrowed one.
  BulletRagdollController* const ragdoll = made.get();
  entity->SetPhysicsController(std::move(made));
  // The entity may have been listening before this controller existed, so its present mask is
  // reported as a change from nothing.
  ragdoll->OnEventMaskChanged(*entity, 0, entity->EffectiveEventMask());

  for (const GeometryInstance& geometry : layout.geometries) {
    BoneInstance& bone = layout.bones[static_cast<size_t>(geometry.lowerBone)];
    const Matrix4 animation = layout.Animation(bone.poseBone);
    const Matrix4 placed = Matrix33Multiply(animation, geometry.capsule);
    // Chosen so that placed times offset gives back the animation matrix. The body starts at
    // creation times placed, so setWorldTransform would compute the very pose the skeleton had,
    // and the change to physics causes no jump.
    const Matrix4 offset = Matrix33Multiply(Inverse(placed), animation);
    bone.body = ragdoll->CreateBoneBody(Matrix33Multiply(creation, placed), offset, bone.skeletonBone,
                                        geometry.radius, geometry.length, geometry.material, mass * bone.weight);
  }
  for (const JointInstance& joint : layout.joints) {
    const BoneInstance& bone = layout.bones[static_cast<size_t>(joint.bone)];
    // A root has nothing above it to be joined to.
    if (bone.parent < 0) continue;
    BulletBoneController* const child = bone.body;
    BulletBoneController* const parent = layout.bones[static_cast<size_t>(bone.parent)].body;
    if (child == nullptr || parent == nullptr) continue;
    // Takes model space at rest to the bone's present place in the world; the joint's frame and
    // axis, both given at rest, go through it together.
    const Matrix4 toWorld = Matrix33Multiply(creation, layout.Animation(bone.poseBone));
    MakeJoint(bullet, *ragdoll, *joint.definition, *child, *parent, Matrix33Multiply(toWorld, bone.frame),
              Unit(toWorld.orientation * joint.definition->axis));
  }
  return ragdoll;
}

}  // namespace zrn
