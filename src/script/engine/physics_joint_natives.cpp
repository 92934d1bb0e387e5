// The geometry and joint natives. Handles that scripts hold are checked
// against the manager's and the world's live sets before use, so a handle
// given again after it was destroyed does nothing.

#include <cmath>

#include "src/base_world/entity.h"
#include "src/physics/physics_joint.h"
#include "src/physics/physics_manager.h"
#include "src/script/engine/physics_native_args.h"
#include "src/script/engine/physics_natives_groups.h"
#include "src/physics/physics_world.h"
#include "src/script/vm/native_binding.h"

namespace zrn {
namespace {

using physics_args::ControllerOf;
using physics_args::EntityAt;
using physics_args::TransformAt;
using physics_args::VectorFrom;
using physics_args::World;

// ---- Geometries.

// The handle scripts hold is the shape itself.
void* CreateBox(const float* size) {
  // The geometry creators go through the manager and need no physics world, so shapes can be made
  // before a world exists. Without a manager they answer null.
  PhysicsManager* const manager = GetPhysicsManager();
  return manager != nullptr ? manager->CreateBoxShape(VectorFrom(size)) : nullptr;
}

void* CreateSphere(float radius) {
  PhysicsManager* const manager = GetPhysicsManager();
  return manager != nullptr ? manager->CreateSphereShape(radius) : nullptr;
}

void* CreateCapsule(float radius, const float* extent) {
  PhysicsManager* const manager = GetPhysicsManager();
  // Only the extent is converted from the script's floats; the radius goes through as it is.
  return manager != nullptr ? manager->CreateCapsuleShape(radius, VectorFrom(extent)) : nullptr;
}

void DestroyGeometry(void* geometry) {
  PhysicsManager* const manager = GetPhysicsManager();
  auto* const handle = static_cast<btCollisionShape*>(geometry);
  // The handle is compared with the manager's live shapes before it is destroyed, so a second
  // destroy of the same handle ends here. BuildDefinitions applies the same test before it uses a
  // shape.
  if (manager == nullptr || handle == nullptr || !manager->IsLiveShape(handle)) return;
  manager->DestroyShape(handle);
}

// ---- Joint creators: two bodies with physics in a world, or null.

struct JointBodies {
  // What a joint creator needs, gathered in one place. The fields start as null, so a lookup that
  // fails or is skipped shows up in Ready(), which has to be true before any of them is
  // dereferenced.
  PhysicsWorld* world = nullptr;
  PhysicsController* a = nullptr;
  PhysicsController* b = nullptr;
  bool Ready() const { return world != nullptr && a != nullptr && b != nullptr; }
};

JointBodies BodiesOf(void* a, void* b) {
  JointBodies bodies;
  bodies.a = ControllerOf(EntityAt(a, 0));
  bodies.b = ControllerOf(EntityAt(b, 1));
  // The world is looked up only when both entities have bodies. Otherwise it stays null, Ready()
  // is false and the creator returns null to the script.
  if (bodies.a != nullptr && bodies.b != nullptr) bodies.world = World();
  return bodies;
}

PhysicsJoint* CreateHinge(void* a, void* b, const float* pivotA, const float* axisA,
                          const float* pivotB, const float* axisB, int32_t noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (!bodies.Ready()) return nullptr;
  // The script's integer flag becomes a bool here: any value other than 0 counts as set. The pivot
  // and axis of body a come before those of body b.
  return bodies.world->JointCreateHinge(*bodies.a, *bodies.b, VectorFrom(pivotA), VectorFrom(axisA),
                                        VectorFrom(pivotB), VectorFrom(axisB), noCollision != 0);
}

using FrameCreator = PhysicsJoint* (PhysicsWorld::*)(PhysicsController&, PhysicsController&,
                                                     const PhysicsTransform&,
                                                     const PhysicsTransform&, bool);

// Serves the joint kinds that are placed by a frame on each body. The world's method is a template
// argument, so each kind becomes a separate function with the same script parameters, as
// BindNative needs.
template <FrameCreator Create>
PhysicsJoint* CreateFromFrames(void* a, void* b, const void* frameA, const void* frameB,
                               int32_t noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (!bodies.Ready()) return nullptr;
  // The 2 and 3 are argument positions, following the two entities at 0 and 1; they change if a
  // parameter is added before the frames.
  return (bodies.world->*Create)(*bodies.a, *bodies.b, TransformAt(frameA, 2),
                                 TransformAt(frameB, 3), noCollision != 0);
}

using PivotCreator = PhysicsJoint* (PhysicsWorld::*)(PhysicsController&, PhysicsController&,
                                                     const Vector3&, const Vector3&, bool);

// The same scheme for joints placed by one point on each body. A world method with another
// parameter list does not match PivotCreator, so a wrong pairing fails to compile.
template <PivotCreator Create>
PhysicsJoint* CreateFromPivots(void* a, void* b, const float* pivotA, const float* pivotB,
                               int32_t noCollision) {
  const JointBodies bodies = BodiesOf(a, b);
  if (!bodies.Ready()) return nullptr;
  return (bodies.world->*Create)(*bodies.a, *bodies.b, VectorFrom(pivotA), VectorFrom(pivotB),
                                 noCollision != 0);
}

// ---- Joint setters: a joint the landscape's world still holds, or nothing.

PhysicsJoint* Live(void* handle) {
  // The cast only renames the pointer. Nothing may be read through it until the world has
  // confirmed the joint, because a script can hold a handle long after its joint was destroyed.
  auto* const joint = static_cast<PhysicsJoint*>(handle);
  if (joint == nullptr) return nullptr;
  const PhysicsWorld* const world = World();
  // A null answer stands for a null handle, an absent world and a joint the world does not hold.
  // The setters then do nothing and the getters answer 0.
  return world != nullptr && world->IsLiveJoint(joint) ? joint : nullptr;
}

void DestroyJoint(void* handle) {
  // World() can be used here without a null test, because Live() gives a joint only when the world
  // exists.
  if (PhysicsJoint* joint = Live(handle)) World()->JointDestroy(joint);
}

void HingeSetLimits(void* handle, float low, float high, float softness, float bias,
                    float relaxation) {
  if (PhysicsJoint* joint = Live(handle))
    joint->HingeSetLimit(low, high, softness, bias, relaxation);
}

void HingeSetMotorTargetAngle(void* handle, float angle, float timeStep, float maxImpulse) {
  PhysicsJoint* const joint = Live(handle);
  if (joint == nullptr) return;
  // Every call switches the motor on and gives it the impulse limit before the target is set; no
  // argument value switches it off again.
  joint->HingeEnableAngularMotor(true, maxImpulse);
  joint->HingeSetMotorTarget(angle, timeStep);
}

void HingeSetAxis(void* handle, const float* axis) {
  if (PhysicsJoint* joint = Live(handle)) joint->HingeSetAxis(VectorFrom(axis));
}

void ConeTwistSetAngularOnly(void* handle, int32_t angularOnly) {
  if (PhysicsJoint* joint = Live(handle)) joint->ConeTwistSetAngularOnly(angularOnly != 0);
}

// 3: twist span, 4: second swing span, 5: first swing span.
void ConeTwistSetLimit(void* handle, int32_t index, float value) {
  // An index outside 3 to 5 is dropped before the handle is even looked up, so the joint is never
  // asked for a limit it has no span for. 2 and 6 do nothing.
  if (index < 3 || index > 5) return;
  if (PhysicsJoint* joint = Live(handle)) joint->ConeTwistSetLimit(index, value);
}

void ConeTwistSetLimits(void* handle, float swing1, float swing2, float twist, float softness,
                        float bias, float relaxation) {
  // Sets the three spans together with softness, bias and relaxation in one call, where
  // ConeTwistSetLimit changes a single span.
  if (PhysicsJoint* joint = Live(handle))
    joint->ConeTwistSetLimits(swing1, swing2, twist, softness, bias, relaxation);
}

void SixDofSetLinearLimits(void* handle, const float* lower, const float* upper) {
  // Both bounds are vectors with one value for each axis, so this sets three axes at once;
  // SixDofSetLimit sets a single one.
  if (PhysicsJoint* joint = Live(handle))
    joint->SixDofSetLinearLimits(VectorFrom(lower), VectorFrom(upper));
}

void SixDofSetAngularLimits(void* handle, const float* lower, const float* upper) {
  if (PhysicsJoint* joint = Live(handle))
    joint->SixDofSetAngularLimits(VectorFrom(lower), VectorFrom(upper));
}

constexpr int32_t kSixDofAxes = 6;

// The valid axes are 0 to 5. The setters that take an axis test it first, so -1 or 6 does not
// reach the joint.
bool IsSixDofAxis(int32_t axis) {
  return axis >= 0 && axis < kSixDofAxes;
}

void SixDofSetLimit(void* handle, int32_t axis, float low, float high) {
  if (!IsSixDofAxis(axis)) return;
  if (PhysicsJoint* joint = Live(handle)) joint->SixDofSetLimit(axis, low, high);
}

// A negative stiffness or damping switches the axis's spring off; otherwise
// both are set and the spring runs when the stiffness is not 0.
void SixDofSpringSetSpring(void* handle, int32_t axis, float stiffness, float damping) {
  if (!IsSixDofAxis(axis)) return;
  PhysicsJoint* const joint = Live(handle);
  if (joint == nullptr) return;
  // A stiffness of 0 with a damping of 0.5 takes this branch: the spring is switched off, yet both
  // values are stored. NaN fails either comparison and so lands in the other branch.
  if (stiffness >= 0.0f && damping >= 0.0f) {
    joint->SixDofEnableSpring(axis, stiffness != 0.0f);
    joint->SixDofSetDamping(axis, damping);
    joint->SixDofSetStiffness(axis, stiffness);
  } else {
    // Only the switch changes here; the stiffness and damping set earlier stay on the joint, since
    // neither setter is called.
    joint->SixDofEnableSpring(axis, false);
  }
}

void SliderSetLinearLimits(void* handle, float lower, float upper) {
  if (PhysicsJoint* joint = Live(handle)) joint->SliderSetLinearLimits(lower, upper);
}

void SliderSetAngularLimits(void* handle, float lower, float upper) {
  if (PhysicsJoint* joint = Live(handle)) joint->SliderSetAngularLimits(lower, upper);
}

// The six group natives share this body. The group is fixed at compile time, so the script passes
// only the three values and cannot name a group that does not exist.
template <SliderGroup Group>
void SliderSetGroup(void* handle, float softness, float restitution, float damping) {
  if (PhysicsJoint* joint = Live(handle))
    joint->SliderSetGroup(Group, softness, restitution, damping);
}

// A force of 0 (or not a number) switches the motor off.
template <SliderMotor Motor>
void SliderSetMotor(void* handle, float velocity, float force) {
  PhysicsJoint* const joint = Live(handle);
  if (joint == nullptr) return;
  // The test for NaN is needed in its own right, because NaN != 0 is true and would switch the
  // motor on. A negative force passes both tests and is handed on unchanged.
  if (force != 0.0f && !std::isnan(force)) {
    joint->SliderEnableMotor(Motor, true);
    joint->SliderSetMotorVelocity(Motor, velocity);
    joint->SliderSetMotorMaxForce(Motor, force);
  } else {
    // Switching off leaves the velocity unapplied: with a force of 0 the velocity argument is
    // ignored, and the values from the last call that ran the motor are not overwritten.
    joint->SliderEnableMotor(Motor, false);
  }
}

float SliderGetLinearPos(void* handle) {
  const PhysicsJoint* const joint = Live(handle);
  // 0 is also a position a live joint can have, so a script cannot learn from this value whether
  // its joint still exists. The angular getter works the same way.
  return joint != nullptr ? joint->SliderLinearPosition() : 0.0f;
}

float SliderGetAngularPos(void* handle) {
  const PhysicsJoint* const joint = Live(handle);
  return joint != nullptr ? joint->SliderAngularPosition() : 0.0f;
}

}  // namespace

void RegisterPhysicsGeometryNatives(ScriptModule& module) {
  // The geometry natives are registered apart from the joints, so each group can be bound without
  // the other.
  BindNative<&CreateBox>(module, "dGeomCreateBox");
  BindNative<&CreateSphere>(module, "dGeomCreateSphere");
  BindNative<&CreateCapsule>(module, "dGeomCreateCapsule");
  BindNative<&DestroyGeometry>(module, "dGeomDestroy");
}

void RegisterPhysicsJointNatives(ScriptModule& module) {
  BindNative<&CreateHinge>(module, "dJointCreateHinge");
  // The world's method is named inside the template argument, so this line alone decides which
  // joint the script name creates. Swapping two such methods would still compile, since their
  // types are equal.
  BindNative<&CreateFromFrames<&PhysicsWorld::JointCreateHinge2>>(module, "dJointCreateHinge2");
  BindNative<&CreateFromFrames<&PhysicsWorld::JointCreateSlider>>(module, "dJointCreateSlider");
  // Ball socket and fixed joints take a pivot for each body instead of a frame, hence the other
  // template.
  BindNative<&CreateFromPivots<&PhysicsWorld::JointCreateBallSocket>>(module,
                                                                      "dJointCreateBallSocket");
  BindNative<&CreateFromPivots<&PhysicsWorld::JointCreateFixed>>(module, "dJointCreateFixed");
  BindNative<&CreateFromFrames<&PhysicsWorld::JointCreateConeTwist>>(module,
                                                                     "dJointCreateConeTwist");
  BindNative<&CreateFromFrames<&PhysicsWorld::JointCreate6DOF>>(module, "dJointCreate6DOF");
  BindNative<&CreateFromFrames<&PhysicsWorld::JointCreate6DOFSpring>>(module,
                                                                      "dJointCreate6DOFSpring");
  BindNative<&DestroyJoint>(module, "dJointDestroy");
  BindNative<&HingeSetLimits>(module, "dJointHingeSetLimits");
  BindNative<&HingeSetMotorTargetAngle>(module, "dJointHingeSetMotorTargetAngle");
  BindNative<&HingeSetAxis>(module, "dJointHingeSetAxis");
  BindNative<&ConeTwistSetAngularOnly>(module, "dJointConeTwistSetAngularOnly");
  BindNative<&ConeTwistSetLimit>(module, "dJointConeTwistSetLimit");
  BindNative<&ConeTwistSetLimits>(module, "dJointConeTwistSetLimits");
  BindNative<&SixDofSetLinearLimits>(module, "dJoint6DOFSetLinearLimits");
  BindNative<&SixDofSetAngularLimits>(module, "dJoint6DOFSetAngularLimits");
  BindNative<&SixDofSetLimit>(module, "dJoint6DOFSetLimit");
  BindNative<&SixDofSpringSetSpring>(module, "dJoint6DOFSpringSetSpring");
  BindNative<&SliderSetLinearLimits>(module, "dJointSliderSetLinearLimits");
  BindNative<&SliderSetAngularLimits>(module, "dJointSliderSetAngularLimits");
  // From here the script name and the SliderGroup value have to be kept in step by hand: the six
  // instances have the same signature, so the compiler cannot notice a mismatch.
  BindNative<&SliderSetGroup<SliderGroup::kDirectionLinear>>(module, "dJointSliderSetDirLinear");
  BindNative<&SliderSetGroup<SliderGroup::kDirectionAngular>>(module, "dJointSliderSetDirAngular");
  BindNative<&SliderSetGroup<SliderGroup::kLimitLinear>>(module, "dJointSliderSetLimLinear");
  BindNative<&SliderSetGroup<SliderGroup::kLimitAngular>>(module, "dJointSliderSetLimAngular");
  BindNative<&SliderSetGroup<SliderGroup::kOrthogonalLinear>>(module, "dJointSliderSetOrthoLinear");
  BindNative<&SliderSetGroup<SliderGroup::kOrthogonalAngular>>(module,
                                                               "dJointSliderSetOrthoAngular");
  // The linear and angular motors differ only in the SliderMotor value, so the rule for a force of
  // 0 holds for both.
  BindNative<&SliderSetMotor<SliderMotor::kLinear>>(module, "dJointSliderSetLinearMotor");
  BindNative<&SliderSetMotor<SliderMotor::kAngular>>(module, "dJointSliderSetAngularMotor");
  BindNative<&SliderGetLinearPos>(module, "dJointSliderGetLinearPos");
  BindNative<&SliderGetAngularPos>(module, "dJointSliderGetAngularPos");
  // Bound a second time, as the engine has always done.
  BindNative<&SixDofSetLinearLimits>(module, "dJoint6DOFSetLinearLimits");
}

}  // namespace zrn
