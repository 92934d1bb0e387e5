/*
 * Tests physics joints through the engine's world interface and checks the results on the Bullet
 * constraints underneath. A shared fixture owns a manager, a world, three shapes and the entities,
 * and its helpers place bodies and turn a joint handle into its constraint. Tests create bodies
 * first and then joints between them, call setters or step the world, and read back limits,
 * motors, poses or reference counts. The last group covers lifetime: joints must disappear with a
 * removed body, after a removal made in mid-step, and with the world itself.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSliderConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_joint.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

constexpr float kPi = 3.14159265358979f;

// Lets a test run code in the middle of a world step: the simulate event is forwarded to a
// function the test assigns.
class StepEntity final : public test::PlacedEntity {
 public:
  void EOnSimulate(Entity*, float) override {
    // Calling an empty std::function throws, so entities without a hook must skip the call.
    if (onSimulate) onSimulate();
  }
  std::function<void()> onSimulate;
};

// Members are destroyed in reverse order of declaration: entities go first, then the world, then
// the manager that made it. Keep that order when adding members.
class JointTest : public testing::Test {
 protected:
  // The reference is bound by dereferencing world, so world has to be declared before bullet.
  JointTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)) {
    // Done in the constructor body because owner is declared after world and is not yet
    // constructed while world is being initialised.
    world->SetOwner(&owner);
    box = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
    door = manager.CreateBoxShape(Vector3(1.0f, 2.0f, 0.1f));
    plane = manager.CreatePlaneShape(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
  }
  ~JointTest() override {
    // Runs before any member is destroyed, so entities drop their controllers while the manager is
    // still there. In the test that resets the world early, the world is already gone at this
    // point.
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    manager.DestroyShape(box);
    manager.DestroyShape(door);
    manager.DestroyShape(plane);
  }

  // Entities are held by pointer, so the returned reference stays valid when the vector grows.
  // They are stored in creation order, and the lifetime tests rely on this: entities[1] belongs to
  // the second body made.
  StepEntity& NewEntity(const Matrix4& placement) {
    entities.push_back(std::make_unique<StepEntity>());
    entities.back()->SetWorldTransform(placement);
    return *entities.back();
  }

  static Matrix4 At(float x, float y, float z) {
    Matrix4 m = kIdentityMatrix4;
    m.position = Vector3(x, y, z);
    return m;
  }

  // A null shape means the unit box. The entity must have its placement before the body is
  // created, which NewEntity takes care of.
  BulletDynamicController& Dynamic(const Matrix4& placement, btCollisionShape* shape = nullptr, float mass = 1.0f) {
    GeometryElement element;
    element.shape = shape != nullptr ? shape : box;
    StepEntity& entity = NewEntity(placement);
    auto* const body = world->CreateDynamicBody(&entity, &element, 1, {}, mass);
    EXPECT_NE(body, nullptr);
    return *static_cast<BulletDynamicController*>(body);
  }

  // The plane faces up and lies at y = -50, 60 units below bodies placed at y = 10, so it stays
  // out of their way. Tests use this body mainly as the static second side that yields a one-body
  // joint. Calling it again adds another entity and body.
  BulletController& Static() {
    GeometryElement element;
    element.shape = plane;
    StepEntity& entity = NewEntity(At(0, -50, 0));
    return *static_cast<BulletController*>(world->CreateStaticBody(&entity, &element, 1));
  }

  // The cast is unchecked: the handle must be non-null and come from a Bullet world. Callers cast
  // the result further, to the class that fits the kind of joint they created.
  static btTypedConstraint& ConstraintOf(PhysicsJoint* joint) {
    return static_cast<BulletJoint*>(joint)->Constraint();
  }

  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  // The same object as world, seen as its concrete type. It dangles once world is reset.
  BulletWorld& bullet;
  test::TestWorld owner;
  btCollisionShape* box = nullptr;
  btCollisionShape* door = nullptr;
  btCollisionShape* plane = nullptr;
  std::vector<std::unique_ptr<StepEntity>> entities;
};

using Creation = std::function<PhysicsJoint*(PhysicsWorld&, PhysicsController&, PhysicsController&)>;

// One way to create a joint, with the Bullet constraint type that the resulting handle must wrap.
struct CreationCase {
  const char* name;
  Creation create;
  btTypedConstraintType type;
};

// The lambdas capture by copy because they run after these locals are gone. The pivots suit bodies
// one unit apart on x: with centres at x = 0 and x = 1, +0.5 on the first and -0.5 on the second
// both give x = 0.5, so the joint starts without strain.
std::vector<CreationCase> Creations() {
  const PhysicsTransform frame;
  const Vector3 pivot(0.5f, 0.0f, 0.0f);
  const Vector3 axis(0.0f, 1.0f, 0.0f);
  return {
      {"hinge", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreateHinge(a, b, pivot, axis, -pivot, axis, true);
       }, HINGE_CONSTRAINT_TYPE},
      {"hinge from frames", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreateHinge2(a, b, frame, frame, true);
       }, HINGE_CONSTRAINT_TYPE},
      {"slider", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreateSlider(a, b, frame, frame, true);
       }, SLIDER_CONSTRAINT_TYPE},
      {"ball socket", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreateBallSocket(a, b, pivot, -pivot, true);
       }, POINT2POINT_CONSTRAINT_TYPE},
      {"fixed", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         // A fixed joint is expected to be a six-degree constraint, hence the same type as the
         // 6dof case.
         return w.JointCreateFixed(a, b, pivot, -pivot, true);
       }, D6_CONSTRAINT_TYPE},
      {"cone twist", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreateConeTwist(a, b, frame, frame, true);
       }, CONETWIST_CONSTRAINT_TYPE},
      {"6dof", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreate6DOF(a, b, frame, frame, true);
       }, D6_CONSTRAINT_TYPE},
      {"6dof spring", [=](PhysicsWorld& w, PhysicsController& a, PhysicsController& b) {
         return w.JointCreate6DOFSpring(a, b, frame, frame, true);
       }, D6_SPRING_CONSTRAINT_TYPE},
  };
}

// --- creation ---------------------------------------------------------------------

TEST_F(JointTest, EveryKindTiesTwoDynamicBodiesOrOneToTheWorld) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  BulletDynamicController& second = Dynamic(At(1, 10, 0));
  BulletController& ground = Static();
  for (const CreationCase& kind : Creations()) {
    SCOPED_TRACE(kind.name);
    PhysicsJoint* const pair = kind.create(*world, first, second);
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(world->IsLiveJoint(pair));
    btTypedConstraint& joined = ConstraintOf(pair);
    EXPECT_EQ(joined.getConstraintType(), kind.type);
    EXPECT_EQ(&joined.getRigidBodyA(), &first.Body());
    EXPECT_EQ(&joined.getRigidBodyB(), &second.Body());
    EXPECT_FLOAT_EQ(joined.getDbgDrawSize(), 0.1f);
    EXPECT_FALSE(first.Body().checkCollideWith(&second.Body())) << "the flag stops the pair colliding";

    // A static second controller makes the one-body form.
    PhysicsJoint* const single = kind.create(*world, first, ground);
    ASSERT_NE(single, nullptr);
    // Bullet's one-body sliders and six-degree joints hold the body as
    // their second side.
    const btRigidBody* const sides[] = {&ConstraintOf(single).getRigidBodyA(), &ConstraintOf(single).getRigidBodyB()};
    // Bullet's shared static body, which stands for the world in a constraint that has one real
    // body.
    const btRigidBody* const fixed = &btTypedConstraint::getFixedBody();
    EXPECT_TRUE((sides[0] == &first.Body() && sides[1] == fixed) || (sides[1] == &first.Body() && sides[0] == fixed));

    // The order of arguments matters: the same two bodies gave a joint when the dynamic one came
    // first.
    EXPECT_EQ(kind.create(*world, ground, first), nullptr) << "the first body must be dynamic";
    // JointDestroy nulls the pointer it is given, so copies are passed. The original value of
    // single is kept to ask afterwards whether that handle is still live.
    PhysicsJoint* paired = pair;
    world->JointDestroy(paired);
    PhysicsJoint* doomed = single;
    world->JointDestroy(doomed);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_FALSE(world->IsLiveJoint(single));
  }
  // Checked after the loop, so a constraint left behind by any of the kinds would show up here.
  EXPECT_EQ(bullet.Dynamics().getNumConstraints(), 0);
  EXPECT_TRUE(first.Body().checkCollideWith(&second.Body())) << "destroying the joint lets them collide again";
}

TEST_F(JointTest, WithoutTheFlagTheJoinedBodiesStillCollide) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  BulletDynamicController& second = Dynamic(At(1, 10, 0));
  ASSERT_NE(world->JointCreateBallSocket(first, second, {}, {}, false), nullptr);
  EXPECT_TRUE(first.Body().checkCollideWith(&second.Body()));
}

// The lock holds the pose the bodies had, however both are turned.
TEST_F(JointTest, AFixedJointHoldsTheBodiesAsTheyStood) {
  Matrix4 turnedA = At(0, 10, 0);
  turnedA.orientation.SetRotationAxis(Vector3(0.0f, 0.0f, 1.0f), 0.7f);
  Matrix4 turnedB = At(2, 10, 0);
  turnedB.orientation.SetRotationAxis(Vector3(1.0f, 0.0f, 0.0f), 1.1f);
  BulletDynamicController& first = Dynamic(turnedA);
  BulletDynamicController& second = Dynamic(turnedB, nullptr, 3.0f);
  // The second body's pose as seen from the first. Both bodies fall, so their world poses change,
  // but this one must not.
  const btTransform before = first.Body().getWorldTransform().inverseTimes(second.Body().getWorldTransform());
  // Pivots: the same world point (1, 10, 0) in either body.
  const btVector3 meeting(1.0f, 10.0f, 0.0f);
  // Pivots are given in body space, so the turn of the body has to be undone. For the second body
  // the offset is (1 - 2, 0, 0) = (-1, 0, 0), which lies along its own turning axis and so stays
  // as it is; the first body's offset (1, 0, 0) does change.
  const btVector3 pivotA = first.Body().getWorldTransform().invXform(meeting);
  const btVector3 pivotB = second.Body().getWorldTransform().invXform(meeting);
  ASSERT_NE(world->JointCreateFixed(first, second, Vector3(pivotA.x(), pivotA.y(), pivotA.z()),
                                    Vector3(pivotB.x(), pivotB.y(), pivotB.z()), true),
            nullptr);
  // Spins one body alone, so a joint that left rotation free would show a relative turn below.
  second.Body().applyTorqueImpulse(btVector3(0.0f, 2.0f, 0.0f));
  for (int frame = 0; frame < 60; ++frame) world->Advance(1.0f / 60.0f);
  const btTransform after = first.Body().getWorldTransform().inverseTimes(second.Body().getWorldTransform());
  EXPECT_LT(after.getOrigin().distance(before.getOrigin()), 0.05f);
  // The rotation left over between the two relative poses, which is no turn at all if the lock
  // held. The shortest-path angle keeps a tiny turn from being read as almost a full one.
  const btQuaternion turn = after.getRotation() * before.getRotation().inverse();
  EXPECT_LT(std::fabs(turn.getAngleShortestPath()), 0.05f);
  EXPECT_LT(first.Body().getWorldTransform().getOrigin().y(), 9.0f) << "the pair falls together";
}

TEST_F(JointTest, ASpringRestsWhereTheBodiesWereWhenMade) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  BulletDynamicController& second = Dynamic(At(3, 10, 0));
  const PhysicsTransform frame;
  auto& spring = static_cast<btGeneric6DofSpringConstraint&>(
      ConstraintOf(world->JointCreate6DOFSpring(first, second, frame, frame, true)));
  // Index 0 is the offset along x: the second body stands at 3 and the first at 0, so the rest
  // point is 3. Index 1 is y, where both stand at 10, giving 0.
  EXPECT_NEAR(spring.getEquilibriumPoint(0), 3.0f, 1e-4f);
  EXPECT_NEAR(spring.getEquilibriumPoint(1), 0.0f, 1e-4f);
}

// --- setters ----------------------------------------------------------------------

TEST(JointAngleTest, AnglesWrapIntoHalfTurnsEitherSide) {
  // Values beyond half a turn move by whole turns: 7 becomes about 0.717. 13 needs two turns taken
  // off, since one would leave about 6.717. Both ends of the range are kept, so -pi does not
  // become pi.
  const struct {
    float angle;
    float expected;
  } cases[] = {{4.0f, 4.0f - 2.0f * kPi}, {-4.0f, 2.0f * kPi - 4.0f}, {7.0f, 7.0f - 2.0f * kPi},
               {-7.0f, 2.0f * kPi - 7.0f}, {0.5f, 0.5f}, {kPi, kPi}, {-kPi, -kPi}, {0.0f, 0.0f},
               {13.0f, 13.0f - 4.0f * kPi}};
  for (const auto& c : cases) EXPECT_NEAR(NormalizeJointAngle(c.angle), c.expected, 1e-5f) << c.angle;
}

TEST_F(JointTest, AngularLimitsAreStoredWrapped) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  const PhysicsTransform frame;
  PhysicsJoint* const six = world->JointCreate6DOF(first, Static(), frame, frame, false);
  // On x, 4 wraps to about -2.283 and 7 to about 0.717; values already within half a turn pass
  // unchanged.
  six->SixDofSetAngularLimits(Vector3(4.0f, -0.5f, 0.0f), Vector3(7.0f, 0.5f, 1.0f));
  btVector3 lower, upper;
  auto& sixDof = static_cast<btGeneric6DofConstraint&>(ConstraintOf(six));
  sixDof.getAngularLowerLimit(lower);
  sixDof.getAngularUpperLimit(upper);
  EXPECT_NEAR(lower.x(), 4.0f - 2.0f * kPi, 1e-5f);
  EXPECT_NEAR(upper.x(), 7.0f - 2.0f * kPi, 1e-5f);
  EXPECT_NEAR(upper.z(), 1.0f, 1e-6f);
  // Degrees 0 to 2 are linear x, y, z and 3 to 5 angular x, y, z. Degree 4 is therefore the turn
  // about y and is wrapped, while degree 1 below is the distance along y.
  six->SixDofSetLimit(4, 4.0f, 5.0f);
  sixDof.getAngularLowerLimit(lower);
  EXPECT_NEAR(lower.y(), 4.0f - 2.0f * kPi, 1e-5f);
  six->SixDofSetLimit(1, 4.0f, 5.0f);
  sixDof.getLinearLowerLimit(lower);
  EXPECT_FLOAT_EQ(lower.y(), 4.0f) << "linear limits are distances, not wrapped";
  six->SixDofSetLimit(6, -1.0f, 1.0f);  // no such degree: nothing happens

  PhysicsJoint* const slider = world->JointCreateSlider(first, Static(), frame, frame, false);
  // The two bounds are wrapped separately: -4 becomes about 2.283 and 4 about -2.283.
  slider->SliderSetAngularLimits(-4.0f, 4.0f);
  auto& slide = static_cast<btSliderConstraint&>(ConstraintOf(slider));
  EXPECT_NEAR(slide.getLowerAngLimit(), 2.0f * kPi - 4.0f, 1e-5f);
  EXPECT_NEAR(slide.getUpperAngLimit(), 4.0f - 2.0f * kPi, 1e-5f);

  PhysicsJoint* const hinge = world->JointCreateHinge(first, Static(), {}, Vector3(0, 1, 0), {}, {}, false);
  hinge->HingeSetLimit(-1.0f, 4.0f, 0.9f, 0.3f, 1.0f);
  auto& hinged = static_cast<btHingeConstraint&>(ConstraintOf(hinge));
  EXPECT_NEAR(hinged.getLowerLimit(), -1.0f, 1e-5f);
  EXPECT_NEAR(hinged.getUpperLimit(), 4.0f - 2.0f * kPi, 1e-5f);
}

TEST_F(JointTest, ConeTwistLimitsByIndexAndSettersOfOtherKindsDoNothing) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  const PhysicsTransform frame;
  PhysicsJoint* const cone = world->JointCreateConeTwist(first, Static(), frame, frame, false);
  auto& twist = static_cast<btConeTwistConstraint&>(ConstraintOf(cone));
  cone->ConeTwistSetLimits(0.1f, 0.2f, 0.3f, 0.8f, 0.3f, 1.0f);
  // 2 and 6 lie just outside the accepted indices 3 to 5, so the three spans set above must
  // survive both calls.
  cone->ConeTwistSetLimit(2, 1.5f);
  cone->ConeTwistSetLimit(6, 1.5f);
  EXPECT_FLOAT_EQ(twist.getSwingSpan1(), 0.1f);
  EXPECT_FLOAT_EQ(twist.getSwingSpan2(), 0.2f);
  EXPECT_FLOAT_EQ(twist.getTwistSpan(), 0.3f);
  // Index 3 is the twist, 4 the second swing and 5 the first swing, the reverse of the order
  // ConeTwistSetLimits takes them in.
  cone->ConeTwistSetLimit(3, 0.6f);
  cone->ConeTwistSetLimit(4, 0.5f);
  cone->ConeTwistSetLimit(5, 0.4f);
  EXPECT_FLOAT_EQ(twist.getTwistSpan(), 0.6f);
  EXPECT_FLOAT_EQ(twist.getSwingSpan2(), 0.5f);
  EXPECT_FLOAT_EQ(twist.getSwingSpan1(), 0.4f);

  // Setters of other kinds leave the cone twist as it was.
  cone->HingeSetLimit(-1.0f, 1.0f, 0.9f, 0.3f, 1.0f);
  cone->SixDofSetAngularLimits(Vector3(1, 1, 1), Vector3(2, 2, 2));
  cone->SliderEnableMotor(SliderMotor::kLinear, true);
  EXPECT_FLOAT_EQ(twist.getSwingSpan1(), 0.4f);
  // Getters of another kind answer 0 instead of failing.
  EXPECT_FLOAT_EQ(cone->SliderLinearPosition(), 0.0f);
  EXPECT_FLOAT_EQ(cone->HingeAngle(), 0.0f) << "no hinge, no angle";
}

TEST_F(JointTest, ASwitchedOffSliderMotorKeepsItsValues) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  const PhysicsTransform frame;
  PhysicsJoint* const slider = world->JointCreateSlider(first, Static(), frame, frame, false);
  auto& slide = static_cast<btSliderConstraint&>(ConstraintOf(slider));
  slider->SliderEnableMotor(SliderMotor::kLinear, true);
  slider->SliderSetMotorVelocity(SliderMotor::kLinear, 3.0f);
  slider->SliderSetMotorMaxForce(SliderMotor::kLinear, 8.0f);
  // Comes after the values are set, to show that switching off clears the power flag and leaves
  // speed and force alone.
  slider->SliderEnableMotor(SliderMotor::kLinear, false);
  EXPECT_FALSE(slide.getPoweredLinMotor());
  EXPECT_FLOAT_EQ(slide.getTargetLinMotorVelocity(), 3.0f);
  EXPECT_FLOAT_EQ(slide.getMaxLinMotorForce(), 8.0f);
  EXPECT_FALSE(slide.getPoweredAngMotor()) << "the other motor is its own";
}

// A door hung on the world at its edge, turned by the hinge motor a frame at
// a time as the building code drives it.
TEST_F(JointTest, ADoorDrivenByItsMotorReachesItsAngleWithinItsLimits) {
  BulletDynamicController& leaf = Dynamic(At(1, 2, 0), door, 20.0f);
  // The leaf's centre is at x = 1 and the pivot at -1 in its own space, so the hinge line runs
  // vertically through x = 0, along the edge of the door.
  PhysicsJoint* const hinge = world->JointCreateHinge(leaf, Static(), Vector3(-1.0f, 0.0f, 0.0f),
                                                      Vector3(0.0f, 1.0f, 0.0f), {}, {}, false);
  ASSERT_NE(hinge, nullptr);
  hinge->HingeSetLimit(-1.2f, 1.2f, 0.9f, 0.3f, 1.0f);
  auto& hinged = static_cast<btHingeConstraint&>(ConstraintOf(hinge));
  // The motor target becomes a speed, the remaining angle divided by the time step: from 0 to 0.8
  // in 1/30 s asks for 24 radians a second. It must be set again before each step, or the door
  // would keep an outdated speed after reaching its angle. Ninety frames give it three seconds.
  const auto drive = [&](float target, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      hinge->HingeEnableAngularMotor(true, 50.0f);
      hinge->HingeSetMotorTarget(target, 1.0f / 30.0f);
      world->Advance(1.0f / 30.0f);
    }
    EXPECT_FLOAT_EQ(hinge->HingeAngle(), hinged.getHingeAngle()) << "the handle reads the hinge's angle";
    return hinged.getHingeAngle();
  };
  EXPECT_NEAR(drive(0.8f, 90), 0.8f, 0.05f);
  EXPECT_NEAR(drive(-0.5f, 90), -0.5f, 0.05f);
  EXPECT_LE(drive(3.0f, 120), 1.2f + 0.05f) << "a target past the limit stops at it";
  EXPECT_TRUE(hinged.getEnableAngularMotor());
  EXPECT_FLOAT_EQ(hinged.getMaxMotorImpulse(), 50.0f);

  // A resting door wakes for its motor.
  for (int frame = 0; frame < 240; ++frame) world->Advance(1.0f / 30.0f);
  // The premise of the next check: if the door had not fallen asleep in these eight seconds,
  // driving it would prove nothing about waking.
  ASSERT_FALSE(leaf.Body().isActive());
  EXPECT_NEAR(drive(0.3f, 90), 0.3f, 0.05f);

  // A time step of 0 would ask for an endless speed: it is ignored.
  const float speed = hinged.getMotorTargetVelocity();
  hinge->HingeSetMotorTarget(0.0f, 0.0f);
  hinge->HingeSetMotorTarget(0.0f, -1.0f);
  EXPECT_FLOAT_EQ(hinged.getMotorTargetVelocity(), speed);
}

// --- lifetime ---------------------------------------------------------------------

TEST_F(JointTest, ABodyTakesItsJointsWithIt) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  BulletDynamicController& second = Dynamic(At(2, 10, 0));
  BulletDynamicController& third = Dynamic(At(4, 10, 0));
  PhysicsJoint* const firstToSecond = world->JointCreateBallSocket(first, second, {}, {}, true);
  PhysicsJoint* const secondToThird = world->JointCreateBallSocket(second, third, {}, {}, true);
  // Closes a triangle of joints, so removing the second body must take two of them and spare this
  // one.
  PhysicsJoint* const thirdAlone = world->JointCreateBallSocket(third, first, {}, {}, true);
  world->RemoveBody(entities[1].get());
  EXPECT_FALSE(world->IsLiveJoint(firstToSecond));
  EXPECT_FALSE(world->IsLiveJoint(secondToThird));
  EXPECT_TRUE(world->IsLiveJoint(thirdAlone));
  EXPECT_EQ(bullet.Dynamics().getNumConstraints(), 1);
  // Bullet's bodies keep their own lists of constraints. One entry is left on either survivor, for
  // the joint between them.
  EXPECT_EQ(first.Body().getNumConstraintRefs(), 1);
  EXPECT_EQ(third.Body().getNumConstraintRefs(), 1);
  world->Advance(0.1f);  // no constraint reaches the deleted body

  // A joint destroyed by hand is no longer either body's.
  PhysicsJoint* handle = thirdAlone;
  world->JointDestroy(handle);
  EXPECT_EQ(handle, nullptr);
  world->RemoveBody(entities[0].get());
  world->RemoveBody(entities[2].get());
  // Both counts matter: one is the world's own joints, the other the constraints registered with
  // Bullet.
  EXPECT_EQ(bullet.GetNumJoints(), 0);
  EXPECT_EQ(bullet.Dynamics().getNumConstraints(), 0);
}

TEST_F(JointTest, ABodyRemovedDuringAStepTakesItsJointsAfterIt) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  BulletDynamicController& second = Dynamic(At(2, 10, 0));
  PhysicsJoint* const joint = world->JointCreateBallSocket(first, second, {}, {}, true);
  StepEntity& remover = *entities[1];
  remover.SetEventMask(EntityEvents::kSimulate);
  // Starts false, so the test also fails if the simulate hook does not run.
  bool liveDuringStep = false;
  remover.onSimulate = [&] {
    // Called from inside Advance, where the removal is held back: the joint is still live right
    // after the call and is gone once the step returns.
    world->RemoveBody(&remover);
    liveDuringStep = world->IsLiveJoint(joint);
    // Keeps the second Advance from removing the body again. It stays the last statement because
    // the assignment destroys the running lambda along with its captures.
    remover.onSimulate = nullptr;
  };
  world->Advance(1.0f / 30.0f);
  EXPECT_TRUE(liveDuringStep);
  EXPECT_FALSE(world->IsLiveJoint(joint));
  EXPECT_EQ(first.Body().getNumConstraintRefs(), 0);
  world->Advance(1.0f / 30.0f);
}

TEST_F(JointTest, AWorldGoingFirstTakesItsJoints) {
  BulletDynamicController& first = Dynamic(At(0, 10, 0));
  BulletDynamicController& second = Dynamic(At(2, 10, 0));
  ASSERT_NE(world->JointCreateHinge(first, second, {}, Vector3(0, 1, 0), {}, Vector3(0, 1, 0), true), nullptr);
  // The bodies are still attached to their entities here, and first is read afterwards, so the
  // joints must have been taken off the bodies as the world went. Do not use bullet after this
  // line.
  world.reset();
  EXPECT_EQ(first.Body().getNumConstraintRefs(), 0);
}

}  // namespace
}  // namespace zrn
