// The world's joints: one creation per Bullet constraint kind, in a
// two-body and a one-body form, and their destruction.

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btPoint2PointConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSliderConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_joint.h"
#include "src/physics/bullet_world.h"

namespace zrn {
namespace {

// Null for a controller that is not dynamic, and each creation below turns that into a refusal or
// a one-body joint. The cast relies on the kind check made just before it.
BulletDynamicController* DynamicOf(PhysicsController& controller) {
  return controller.IsKindOf(&BulletDynamicController::kTypeInfo) ? static_cast<BulletDynamicController*>(&controller)
                                                                  : nullptr;
}

btVector3 PivotVector(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// The two bodies of a joint: the first dynamic, the second only when it is
// dynamic too (and not the first itself).
struct JointBodies {
  // Null here makes each creation return null before it builds a constraint.
  BulletDynamicController* first = nullptr;
  // Null here selects the constraint's one-body form, which ties the first body to the world.
  BulletDynamicController* second = nullptr;
};

// The order of the arguments matters: a static a with a dynamic b leaves first null and the joint
// is refused, while a dynamic a with a static b gives a joint to the world. The same controller
// passed twice also ends as a joint to the world, since a constraint needs two different bodies.
JointBodies BodiesOf(PhysicsController& a, PhysicsController& b) {
  JointBodies bodies{DynamicOf(a), DynamicOf(b)};
  if (bodies.second == bodies.first) bodies.second = nullptr;
  return bodies;
}

// A constraint between two frames, or its one-body form on the first frame;
// extra are the constructor's trailing arguments in either form.
template <typename Kind, typename... Extra>
std::unique_ptr<Kind> FramedConstraint(const JointBodies& bodies, const PhysicsTransform& frameA,
                                       const PhysicsTransform& frameB, Extra... extra) {
  // In the one-body form frameB is ignored and Bullet anchors the other end in the world by the
  // body's present transform, so the body must already stand where it is to be held. For the
  // slider and the six-degree kinds Bullet takes that single body as its body B, with its fixed
  // body as A; code that reads the constraint's bodies or the sign of its offsets has to allow for
  // that.
  if (bodies.second != nullptr)
    return std::make_unique<Kind>(bodies.first->Body(), bodies.second->Body(), ToBullet(frameA), ToBullet(frameB),
                                  extra...);
  return std::make_unique<Kind>(bodies.first->Body(), ToBullet(frameA), extra...);
}

}  // namespace

// The shared last step of the creations. The joint map owns the joint, and its address serves both
// as the map's key and as the handle given to the caller. The bodies entered in jointsOf_ must be
// the ones the joint reports as First and Second, because EraseJoint finds the lists through
// those.
PhysicsJoint* BulletWorld::AddJoint(std::unique_ptr<btTypedConstraint> constraint,
                                    const BulletDynamicController& first, const BulletDynamicController* second,
                                    bool noCollision) {
  auto joint = std::make_unique<BulletJoint>(*dynamics_, std::move(constraint), first, second, noCollision);
  // Taken before the move below, which empties the unique pointer; the joint itself stays at this
  // address.
  PhysicsJoint* const handle = joint.get();
  joints_.emplace(handle, std::move(joint));
  jointsOf_[&first].push_back(handle);
  if (second != nullptr) jointsOf_[second].push_back(handle);
  return handle;
}

PhysicsJoint* BulletWorld::JointCreateHinge(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                            const Vector3& axisA, const Vector3& pivotB, const Vector3& axisB,
                                            bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  // The closing flag chooses the body whose frame the hinge angle is measured from, and with it
  // the angle's sign. Changing it in either form would mirror limits and motor directions set on
  // the joint.
  if (bodies.second != nullptr) {
    constraint = std::make_unique<btHingeConstraint>(bodies.first->Body(), bodies.second->Body(), PivotVector(pivotA),
                                                     PivotVector(pivotB), PivotVector(axisA), PivotVector(axisB), true);
  } else {
    constraint = std::make_unique<btHingeConstraint>(bodies.first->Body(), PivotVector(pivotA), PivotVector(axisA), false);
  }
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreateHinge2(PhysicsController& a, PhysicsController& b,
                                             const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                             bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  // Bullet's hinge turns about the z axis of the frames, so the caller's frames carry the axis
  // that JointCreateHinge takes as a vector.
  auto constraint = FramedConstraint<btHingeConstraint>(bodies, frameA, frameB, true);
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreateSlider(PhysicsController& a, PhysicsController& b,
                                             const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                             bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  // The slider moves along, and turns about, the x axis of the frames.
  auto constraint = FramedConstraint<btSliderConstraint>(bodies, frameA, frameB, true);
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreateBallSocket(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                                 const Vector3& pivotB, bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  if (bodies.second != nullptr) {
    constraint = std::make_unique<btPoint2PointConstraint>(bodies.first->Body(), bodies.second->Body(),
                                                           PivotVector(pivotA), PivotVector(pivotB));
  } else {
    constraint = std::make_unique<btPoint2PointConstraint>(bodies.first->Body(), PivotVector(pivotA));
  }
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreateFixed(PhysicsController& a, PhysicsController& b, const Vector3& pivotA,
                                            const Vector3& pivotB, bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  // An identity rotation in the first body's space: the joint frame is turned exactly as that body
  // is.
  const btTransform frameA(btMatrix3x3::getIdentity(), PivotVector(pivotA));
  std::unique_ptr<btGeneric6DofConstraint> constraint;
  if (bodies.second != nullptr) {
    // The second frame turns the second body onto the first as they stand,
    // so locking every degree holds them where they are.
    const btMatrix3x3& rotationA = bodies.first->Body().getWorldTransform().getBasis();
    const btMatrix3x3& rotationB = bodies.second->Body().getWorldTransform().getBasis();
    // The rotation is B's inverse times A's. With A turned 90 degrees about z and B 30, the frame
    // is turned 60 within B, which makes 90 in the world, so the angular error starts at zero. The
    // positions come from the pivots as given: they must name one world point, or the linear lock
    // pulls the bodies together.
    const btTransform frameB(rotationB.transposeTimes(rotationA), PivotVector(pivotB));
    constraint = std::make_unique<btGeneric6DofConstraint>(bodies.first->Body(), bodies.second->Body(), frameA,
                                                           frameB, true);
  } else {
    constraint = std::make_unique<btGeneric6DofConstraint>(bodies.first->Body(), frameA, true);
  }
  const btVector3 zero(0.0f, 0.0f, 0.0f);
  // Bullet locks an axis whose lower and upper limits are equal and frees one whose lower limit is
  // above the upper, so all four calls are needed to hold the six degrees.
  constraint->setLinearLowerLimit(zero);
  constraint->setLinearUpperLimit(zero);
  constraint->setAngularLowerLimit(zero);
  constraint->setAngularUpperLimit(zero);
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreateConeTwist(PhysicsController& a, PhysicsController& b,
                                                const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                                bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  // The cone twist constructors have no reference frame flag, so no trailing argument is passed.
  auto constraint = FramedConstraint<btConeTwistConstraint>(bodies, frameA, frameB);
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreate6DOF(PhysicsController& a, PhysicsController& b,
                                           const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                           bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  // Unlike the fixed joint, no limits are set here; the caller sets those it wants through the
  // joint.
  auto constraint = FramedConstraint<btGeneric6DofConstraint>(bodies, frameA, frameB, true);
  return AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
}

PhysicsJoint* BulletWorld::JointCreate6DOFSpring(PhysicsController& a, PhysicsController& b,
                                                 const PhysicsTransform& frameA, const PhysicsTransform& frameB,
                                                 bool noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (bodies.first == nullptr) return nullptr;
  auto constraint = FramedConstraint<btGeneric6DofSpringConstraint>(bodies, frameA, frameB, true);
  // The reference is taken while the pointer still owns the constraint; after the move into
  // AddJoint the pointer is empty and could not be used to reach it.
  btGeneric6DofSpringConstraint& spring = *constraint;
  PhysicsJoint* const joint = AddJoint(std::move(constraint), *bodies.first, bodies.second, noCollision);
  // Stores the present offset on each of the six axes as the rest point. Without it the rest
  // offsets stay zero, and enabled springs would pull the two frames onto each other.
  spring.setEquilibriumPoint();
  return joint;
}

// The pointer is only compared with the map's keys and not read, so null or a joint that already
// went with its body is accepted. The caller's pointer becomes null in each case.
void BulletWorld::JointDestroy(PhysicsJoint*& joint) {
  if (const auto found = joints_.find(joint); found != joints_.end()) EraseJoint(found);
  joint = nullptr;
}

// The lists are cleaned before the map entry goes, since the entry holds the joint that names its
// bodies. With J1 between A and B and J2 on A alone, erasing J1 leaves A listing J2 and removes
// B's entry.
void BulletWorld::EraseJoint(std::map<const PhysicsJoint*, std::unique_ptr<BulletJoint>>::iterator joint) {
  for (const BulletController* body : {joint->second->First(), joint->second->Second()}) {
    const auto list = jointsOf_.find(body);
    // A one-body joint has no second body; null is not a key of jointsOf_, so the lookup misses
    // and the turn is skipped.
    if (list == jointsOf_.end()) continue;
    std::vector<const PhysicsJoint*>& handles = list->second;
    handles.erase(std::remove(handles.begin(), handles.end(), joint->first), handles.end());
    // An empty list is dropped so that no entry stays behind under the address of a controller
    // that may be gone.
    if (handles.empty()) jointsOf_.erase(list);
  }
  // Destroys the joint, so the iterator and the handle must not be used afterwards.
  joints_.erase(joint);
}

bool BulletWorld::IsLiveJoint(const PhysicsJoint* joint) const { return joint != nullptr && joints_.count(joint) != 0; }

// Goes through EraseJoint for each joint, so the bodies at the other ends lose their handles too.
void BulletWorld::ForgetJointsOf(const BulletController& controller) {
  const auto list = jointsOf_.find(&controller);
  if (list == jointsOf_.end()) return;
  // Erasing a joint changes the lists: work from a copy.
  const std::vector<const PhysicsJoint*> handles = list->second;
  // The entry that list points to disappears with the body's last joint, so list must not be
  // touched from here on.
  for (const PhysicsJoint* handle : handles) {
    if (const auto found = joints_.find(handle); found != joints_.end()) EraseJoint(found);
  }
}

}  // namespace zrn
