/*
 * Reads ragdoll definitions from token lists, builds ragdolls from them on a test person and
 * simulates them in a Bullet world. A definition gives bones, capsule geometries and joints.
 * CreateRagdoll combines it with the person's current pose into one body per geometry and installs
 * itself as the person's physics controller. While the world advances, the bodies drive the
 * skeleton. Materials must be loaded before definitions and definitions before ragdolls, because
 * each step looks up by name what the one before it made. Clearing the person's controller
 * destroys the ragdoll.
 */
#include <gtest/gtest.h>

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/physics/bullet_joint.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_ragdoll_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/ragdoll_def.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/ragdoll_person.h"
#include "tests/support/recording_frame_functions.h"

namespace zrn {
namespace {

// Definitions keep joint limits in degrees, Bullet keeps them in radians.
constexpr float kDegree = 3.14159265358979f / 180.0f;

// The geometries name material/ragdollflesh, so this has to run before definitions are read;
// without it the geometries are refused.
void LoadFlesh(BulletManager& manager) {
  manager.LoadMaterialsFromText("materials.xml",
                                "<meq>\n"
                                "<rbmaterial name=\"material/default\" friction=\"0.8\" restitution=\"0.1\" />\n"
                                "<rbmaterial name=\"material/ragdollflesh\" friction=\"0.9\" restitution=\"0\" />\n"
                                "</meq>\n");
}

// --- definitions ---------------------------------------------------------------------

TEST(RagdollDefinitionTest, TheHumanoidIsReadFromItsCompiledInTokens) {
  BulletManager manager;
  LoadFlesh(manager);
  ASSERT_TRUE(manager.LoadRagdolls("physics/ragdolls.h"));
  const RagdollDef* const humanoid = manager.FindRagdollDef("HumanoidTest");
  ASSERT_NE(humanoid, nullptr) << "found whatever the letter case";
  // Letter case is ignored, but the whole name has to match: a mere beginning finds nothing.
  EXPECT_EQ(manager.FindRagdollDef("humanoid"), nullptr);
  ASSERT_EQ(humanoid->bones.size(), 15u);
  EXPECT_EQ(humanoid->geometries.size(), 10u);
  ASSERT_EQ(humanoid->joints.size(), 9u);

  // A null parent marks the root. It is handled apart because the names are compared as C strings.
  const struct {
    const char* bone;
    const char* parent;
  } parents[] = {{"pelvis", nullptr},        {"spine3", "pelvis"},   {"head", "spine3"},
                 {"lefthand", "leftforearm"}, {"rightarm", "spine3"}, {"leftupleg", "pelvis"},
                 {"rightfoot", "rightleg"}};
  for (const auto& [bone, parent] : parents) {
    const RagdollBoneDef* const found = humanoid->FindBone(bone);
    ASSERT_NE(found, nullptr) << bone;
    if (parent == nullptr) {
      EXPECT_EQ(found->parent, nullptr) << bone;
    } else {
      ASSERT_NE(found->parent, nullptr) << bone;
      EXPECT_STREQ(found->parent, parent) << bone;
    }
  }
  // The rotation is built from the angle in radians and compared exactly, so the definition has to
  // go through the same conversion.
  Matrix3 head;
  head.SetFromYawPitchRoll(0.0f, 0.0f, -2.159476f);
  EXPECT_EQ(humanoid->FindBone("head")->restRotation, head);
  EXPECT_FALSE(humanoid->FindBone("lefthand")->hasWeight);

  // Each joint belongs to the bone whose block holds it.
  const struct {
    RagdollJointKind kind;
    const char* bone;
    float first;
    // For a ball joint the two limits are swing and twist, for a hinge the lower and upper angle.
    float second;
  } joints[] = {{RagdollJointKind::kBall, "spine3", 50, 50},         {RagdollJointKind::kBall, "leftarm", 110, 30},
                {RagdollJointKind::kHinge, "leftforearm", 5, 110},   {RagdollJointKind::kBall, "rightarm", 110, 30},
                {RagdollJointKind::kHinge, "rightforearm", 5, 110},  {RagdollJointKind::kBall, "leftupleg", 55, 10},
                {RagdollJointKind::kHinge, "leftleg", -120, 0},      {RagdollJointKind::kBall, "rightupleg", 55, 10},
                {RagdollJointKind::kHinge, "rightleg", -120, 0}};
  // Joints are kept in the order their tokens are read, so the index fixes which bone is meant.
  for (size_t i = 0; i < std::size(joints); ++i) {
    const RagdollJointDef& joint = humanoid->joints[i];
    EXPECT_EQ(joint.kind, joints[i].kind) << i;
    EXPECT_STREQ(joint.bone, joints[i].bone) << i;
    EXPECT_EQ(joint.firstLimit, joints[i].first) << i;
    EXPECT_EQ(joint.secondLimit, joints[i].second) << i;
    EXPECT_FLOAT_EQ(joint.softness, 0.2f) << i;
  }
  EXPECT_STREQ(humanoid->geometries[9].firstBone, "rightleg");
  EXPECT_FLOAT_EQ(humanoid->geometries[9].radius, 0.078125f);

  ASSERT_TRUE(manager.LoadRagdolls("physics/ragdolls.h"));
  EXPECT_EQ(manager.RagdollDefCount(), 1u) << "a second load replaces the first";
}

TEST(RagdollDefinitionTest, WithoutTheFleshMaterialTheHumanoidHasNoGeometry) {
  BulletManager manager;
  // The load reports failure but keeps what it could read: bones and joints are complete and only
  // the geometries, whose material cannot be found, are missing.
  EXPECT_FALSE(manager.LoadRagdolls("physics/ragdolls.h"));
  const RagdollDef* const humanoid = manager.FindRagdollDef("humanoidtest");
  ASSERT_NE(humanoid, nullptr) << "what was read stays";
  EXPECT_EQ(humanoid->bones.size(), 15u);
  EXPECT_EQ(humanoid->joints.size(), 9u);
  EXPECT_TRUE(humanoid->geometries.empty());
}

TEST(RagdollDefinitionTest, TheGrammarRefusesMisplacedTokens) {
  // Each list is wrong in one place only. Depth counts the open braces: joints need to be inside a
  // bone's block, which is depth 2 or more, so the ball joint that follows `bone` without a brace
  // is still at depth 1.
  const struct {
    const char* what;
    std::vector<const char*> tokens;
  } cases[] = {
      {"a second ragdoll inside the first", {"ragdoll", "{", "bone", "{", "ragdoll"}},
      {"a hinge at depth 1", {"ragdoll", "{", "hingejoint"}},
      {"a ball joint at depth 1", {"ragdoll", "{", "bone", "balljoint"}},
      {"a token before any ragdoll", {"bone", "ragdoll"}},
      {"an unknown token", {"ragdoll", "{", "bone", "{", "spring"}},
      {"a close past the definition", {"ragdoll", "{", "}", "}"}},
      {"more bones than rows", {"ragdoll", "{", "bone", "{", "bone", "bone", "bone"}},
      {"a geometry naming a bone not read", {"ragdoll", "{", "bone", "geometry"}},
  };
  // Tokens carry no values; each `bone` or `geometry` takes the next row of its table. The case
  // with four bone tokens therefore runs out after three rows, and the case with one bone token
  // has read only pelvis when the geometry asks for spine3.
  const RagdollBoneRow bones[] = {{"pelvis", true, 1.0f, {0, 0, 0}, {0, 0, 0}},
                                  {"spine3", true, 1.0f, {0, 0, 0}, {0, 1, 0}},
                                  {"head", true, 1.0f, {0, 0, 0}, {0, 2, 0}}};
  const RagdollGeometryRow geometries[] = {{"pelvis", "spine3", 0.1f, "material/ragdollflesh"}};
  const RagdollJointRow joints[] = {{{1, 0, 0}, -10, 10, 0.5f}};
  // Both tables of limited joints share the same single row.
  const RagdollTables tables{bones, geometries, joints, joints, {}};
  for (const auto& [what, tokens] : cases) {
    // A new manager for each case, so that no definition from an earlier case can be found.
    BulletManager manager;
    LoadFlesh(manager);
    EXPECT_FALSE(ParseRagdollTokens(manager, "test", tokens, tables)) << what;
  }
  BulletManager manager;
  LoadFlesh(manager);
  // The depth goes 1, 2, 3 and back to 0. The fixed joint stands in the block of the second bone
  // and so belongs to spine3; it takes no row from the joint tables. The geometry comes after both
  // of its bones have been read.
  const std::vector<const char*> fine = {"ragdoll", "{", "bone", "{", "bone", "{", "fixedjoint", "}", "}",
                                         "geometry", "}"};
  EXPECT_TRUE(ParseRagdollTokens(manager, "test", fine, tables));
  const RagdollDef* const made = manager.FindRagdollDef("test");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->joints.size(), 1u);
  EXPECT_EQ(made->joints[0].kind, RagdollJointKind::kFixed);
  EXPECT_STREQ(made->joints[0].bone, "spine3");
}

// --- ragdolls ------------------------------------------------------------------------

class RagdollTest : public testing::Test {
 protected:
  RagdollTest() {
    // The flesh material goes first, since LoadRagdolls looks it up for the geometries.
    LoadFlesh(manager);
    manager.LoadRagdolls("physics/ragdolls.h");
    world = manager.CreateWorld("");
    // The same world seen as its Bullet type; it owns nothing and becomes invalid once `world` is
    // reset.
    bullet = static_cast<BulletWorld*>(world.get());
    world->SetOwner(&owner);
    // All layer bits are allowed to meet all others, so the layer 4096 given to the ragdoll cannot
    // keep it from hitting the ground.
    world->SetLayerInteraction(true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    Matrix4 standing = kIdentityMatrix4;
    standing.position = Vector3(5.0f, 1.2f, -3.0f);
    person.SetWorldTransform(standing);
  }
  ~RagdollTest() override {
    // Destroys the controllers while the manager and, unless a test has reset it, the world still
    // exist.
    person.SetPhysicsController(nullptr);
    ground.SetPhysicsController(nullptr);
  }

  // Total mass 110 on interaction layer 4096; null if it cannot be built. The person owns the
  // result, so the pointer is valid only until its controller is cleared.
  BulletRagdollController* Humanoid() { return CreateRagdoll(*world, &person, "humanoidtest", 110.0f, 4096); }

  void AddGround() {
    btCollisionShape* const plane = manager.CreatePlaneShape(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    GeometryElement element;
    element.shape = plane;
    world->CreateStaticBody(&ground, &element, 1);
    // The test's hold on the shape can go as soon as the body exists.
    manager.DestroyShape(plane);
  }

  // Custom definitions read through the token grammar.
  bool Define(const char* name, const std::vector<const char*>& tokens, const RagdollTables& tables) {
    return ParseRagdollTokens(manager, name, tokens, tables);
  }

  // Declared first and so destroyed last: the world and the bodies in it use shapes and materials
  // that the manager made.
  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  BulletWorld* bullet = nullptr;
  test::TestWorld owner;
  test::RagdollPerson person;
  test::PlacedEntity ground;
};

TEST_F(RagdollTest, TheHumanoidGetsTenBodiesWeighedByItsBones) {
  BulletRagdollController* const ragdoll = Humanoid();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(person.GetPhysicsController(), ragdoll);
  EXPECT_STREQ(ragdoll->GetClassName(), "BulletRagdollController");
  EXPECT_TRUE(ragdoll->IsDynamic());
  // One body for each geometry, in the order of the geometries, so index i here is also the index
  // into `bodies`.
  ASSERT_EQ(ragdoll->BoneCount(), 10);
  // Head, hands and feet have no body: their capsules are their parents'.
  const struct {
    const char* bone;
    float weight;
  } bodies[] = {{"pelvis", 0.4f},   {"spine3", 0.4f},      {"leftarm", 0.07f},   {"leftforearm", 0.1f},
                {"rightarm", 0.07f}, {"rightforearm", 0.1f}, {"leftupleg", 0.2f}, {"rightupleg", 0.2f},
                {"leftleg", 0.15f},  {"rightleg", 0.15f}};
  for (int32_t i = 0; i < ragdoll->BoneCount(); ++i) {
    const BulletBoneController& bone = ragdoll->Bone(i);
    EXPECT_EQ(bone.SkeletonBone(), person.FindSkeletonBone(bodies[i].bone)) << i;
    EXPECT_STREQ(bone.GetClassName(), "BulletBoneController");
    // The mass is shared out by weight over the sum for the whole definition, 1.965. The ten
    // weights listed add up to only 1.84; the rest belongs to bones without a body, so the bodies
    // together weigh about 103 and not 110. The pelvis gets 110 * 0.4 / 1.965, about 22.4.
    EXPECT_NEAR(bone.GetMass(), 110.0f * bodies[i].weight / 1.965f, 1e-3f) << bodies[i].bone;
    EXPECT_EQ(bone.GetInteractionLayer(-1), 4096);
    EXPECT_TRUE(bone.InWorld());
    EXPECT_TRUE(bone.IsActive());
  }
  EXPECT_EQ(ragdoll->GetInteractionLayer(-1), 4096);
  EXPECT_EQ(bullet->Dynamics().getNumCollisionObjects(), 10);
  // Nine joints tie ten bodies into one tree: every body but the pelvis hangs on a parent.
  EXPECT_EQ(bullet->Dynamics().getNumConstraints(), 9);
}

TEST_F(RagdollTest, TheJointsTakeTheLimitsOfTheDefinition) {
  BulletRagdollController* const ragdoll = Humanoid();
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_EQ(ragdoll->Joints().size(), 9u);
  const struct {
    bool ball;
    float first;
    float second;
  } limits[] = {{true, 50, 50}, {true, 110, 30}, {false, 5, 110}, {true, 110, 30}, {false, 5, 110},
                {true, 55, 10}, {false, -120, 0}, {true, 55, 10}, {false, -120, 0}};
  for (size_t i = 0; i < std::size(limits); ++i) {
    // The cast relies on the world being a Bullet world, whose joints are of this type; the
    // constraint type is then checked before each narrower cast.
    btTypedConstraint& constraint = static_cast<BulletJoint*>(ragdoll->Joints()[i])->Constraint();
    if (limits[i].ball) {
      ASSERT_EQ(constraint.getConstraintType(), CONETWIST_CONSTRAINT_TYPE) << i;
      auto& cone = static_cast<btConeTwistConstraint&>(constraint);
      // A ball joint uses its first limit for both swing directions, which makes a round cone, and
      // the second for the twist. A limit of 110 degrees becomes about 1.92 radians.
      EXPECT_NEAR(cone.getSwingSpan1(), limits[i].first * kDegree, 1e-5f) << i;
      EXPECT_NEAR(cone.getSwingSpan2(), limits[i].first * kDegree, 1e-5f) << i;
      EXPECT_NEAR(cone.getTwistSpan(), limits[i].second * kDegree, 1e-5f) << i;
    } else {
      ASSERT_EQ(constraint.getConstraintType(), HINGE_CONSTRAINT_TYPE) << i;
      auto& hinge = static_cast<btHingeConstraint&>(constraint);
      EXPECT_NEAR(hinge.getLowerLimit(), limits[i].first * kDegree, 1e-5f) << i;
      EXPECT_NEAR(hinge.getUpperLimit(), limits[i].second * kDegree, 1e-5f) << i;
    }
  }
  // Each joint ties a bone to its parent where the two meet: the pivot seen
  // from both bodies is one point.
  for (PhysicsJoint* joint : ragdoll->Joints()) {
    btTypedConstraint& constraint = static_cast<BulletJoint*>(joint)->Constraint();
    btTransform inA;
    btTransform inB;
    if (constraint.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
      // The frames are local to their bodies. The two constraint classes have no common accessor
      // for them, hence the cast by type.
      inA = static_cast<btHingeConstraint&>(constraint).getFrameOffsetA();
      inB = static_cast<btHingeConstraint&>(constraint).getFrameOffsetB();
    } else {
      inA = static_cast<btConeTwistConstraint&>(constraint).getFrameOffsetA();
      inB = static_cast<btConeTwistConstraint&>(constraint).getFrameOffsetB();
    }
    const btVector3 fromA = constraint.getRigidBodyA().getWorldTransform() * inA.getOrigin();
    const btVector3 fromB = constraint.getRigidBodyB().getWorldTransform() * inB.getOrigin();
    EXPECT_LT((fromA - fromB).length(), 1e-4f);
    // Bullet turns a hinge about the z axis of its frame, column 2, and twists a cone joint about
    // the x axis, column 0.
    const btVector3 axisA = constraint.getRigidBodyA().getWorldTransform().getBasis() * inA.getBasis().getColumn(
                                constraint.getConstraintType() == HINGE_CONSTRAINT_TYPE ? 2 : 0);
    const btVector3 axisB = constraint.getRigidBodyB().getWorldTransform().getBasis() * inB.getBasis().getColumn(
                                constraint.getConstraintType() == HINGE_CONSTRAINT_TYPE ? 2 : 0);
    EXPECT_GT(axisA.dot(axisB), 0.9999f) << "both bodies see the same axis";
  }
}

TEST_F(RagdollTest, TheBoundsAreTheUnionOfTheBoneBodies) {
  BulletRagdollController* const ragdoll = Humanoid();
  ASSERT_NE(ragdoll, nullptr);
  const Bounds bounds = ragdoll->GetBounds();
  for (int axis = 0; axis < 3; ++axis) {
    // Start values beyond any coordinate in the scene, so the first box replaces both.
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int32_t i = 0; i < ragdoll->BoneCount(); ++i) {
      const Bounds box = ragdoll->Bone(i).GetBounds();
      lowest = std::min(lowest, box.mins[axis]);
      highest = std::max(highest, box.maxs[axis]);
    }
    // Exact equality is right here, since a union only picks one of the boxes' own values and
    // computes nothing new.
    EXPECT_EQ(bounds.mins[axis], lowest) << axis;
    EXPECT_EQ(bounds.maxs[axis], highest) << axis;
  }
  // The humanoid stands at 1.2 m: its feet's capsules end near the ground.
  EXPECT_NEAR(bounds.mins[1], 1.2f - 0.895f - 0.08f, 0.05f);
  // The person stands at x = 5, so both sides are measured from there.
  EXPECT_LT(bounds.mins[0], 5.0f - 0.5f) << "the arms reach out either side";
  EXPECT_GT(bounds.maxs[0], 5.0f + 0.5f);
}

TEST_F(RagdollTest, ADroppedRagdollComesToRestAndItsSkeletonFollowsTheBodies) {
  AddGround();
  Matrix4 high = person.GetTransform();
  // Raised before the ragdoll is made, because the bodies are placed from the person's transform
  // at creation.
  high.position.y = 2.5f;
  person.SetWorldTransform(high);
  BulletRagdollController* const ragdoll = Humanoid();
  ASSERT_NE(ragdoll, nullptr);
  bullet->AddRagdoll(*ragdoll, *ragdoll);
  EXPECT_EQ(world->GetNumRagdolls(), 1);
  // The world reports the entity the ragdoll belongs to, not the controller.
  EXPECT_EQ(world->GetRagdoll(0), &person);

  // Only the positions are copied out, so a later step cannot change an earlier sample.
  const auto centres = [ragdoll] {
    std::vector<Vector3> at;
    for (int32_t i = 0; i < ragdoll->BoneCount(); ++i) at.push_back(ragdoll->Bone(i).GetTransform().position);
    return at;
  };
  // 600 steps of a thirtieth of a second, 20 seconds in all, to let the fall die out; the 60 steps
  // after that measure the drift over two more seconds.
  for (int frame = 0; frame < 30 * 20; ++frame) world->Advance(1.0f / 30.0f);
  const std::vector<Vector3> landed = centres();
  for (int frame = 0; frame < 30 * 2; ++frame) world->Advance(1.0f / 30.0f);
  const std::vector<Vector3> later = centres();
  // The crossed legs of a fallen humanoid keep Bullet from putting it to
  // sleep, but it lies still.
  for (int32_t i = 0; i < ragdoll->BoneCount(); ++i) {
    EXPECT_LT((later[static_cast<size_t>(i)] - landed[static_cast<size_t>(i)]).Size(), 0.02f) << i;
    EXPECT_LT(ragdoll->Bone(i).GetVelocity().Size(), 0.3f) << i;
    EXPECT_GT(later[static_cast<size_t>(i)].y, 0.0f) << "nothing sank through the ground";
    EXPECT_LT(later[static_cast<size_t>(i)].y, 0.5f) << "everything fell";
  }
  // The person is moved by the simulation alone, so a count above 0 shows that the root body
  // drives the entity.
  EXPECT_GT(person.rootMoves, 0);
  EXPECT_LT(person.GetTransform().position.y, 0.5f) << "the root bone carried the person down";

  // Each bone the skeleton places where its body's capsule starts.
  for (int32_t i = 0; i < ragdoll->BoneCount(); ++i) {
    const BulletBoneController& bone = ragdoll->Bone(i);
    ASSERT_TRUE(person.boneMatrices.count(bone.SkeletonBone()) != 0) << i;
    // Bullet's capsules run along their local y axis, and the half height reaches to the centre of
    // the round cap, without the radius. The point at -half is therefore the capsule's first end,
    // where the skeleton has the bone.
    const float half = static_cast<const btCapsuleShape*>(bone.Object().getCollisionShape())->getHalfHeight();
    const Vector3 capsuleStart = bone.GetTransform().TransformPoint(Vector3(0.0f, -half, 0.0f));
    const Vector3 skeleton = person.BoneInWorld(bone.SkeletonBone());
    EXPECT_LT((skeleton - capsuleStart).Size(), 0.02f) << person.names[static_cast<size_t>(bone.SkeletonBone())];
  }

  // From here on `ragdoll` points at a destroyed object; the checks ask only the world what is
  // left.
  person.SetPhysicsController(nullptr);
  EXPECT_EQ(world->GetNumRagdolls(), 0) << "the ragdoll leaves the set when it goes";
  EXPECT_EQ(bullet->Dynamics().getNumConstraints(), 0);
  EXPECT_EQ(bullet->Dynamics().getNumCollisionObjects(), 1) << "only the ground is left";
}

TEST_F(RagdollTest, AnAnimatedPoseStartsTheBodiesWhereTheAnimationHasTheBones) {
  // The left forearm bent up by a quarter turn about its own place.
  const int32_t forearm = person.FindSkeletonBone("leftforearm");
  const int32_t hand = person.FindSkeletonBone("lefthand");
  Matrix4 bend = kIdentityMatrix4;
  bend.orientation.SetRotationZ(1.5707963f);
  const Vector3 pivot = person.rest[static_cast<size_t>(forearm)].position;
  // Makes the turn leave the pivot in place: a point p goes to R * p + pivot - R * pivot, which
  // for p = pivot gives pivot again. Without the offset the forearm would swing about the model's
  // origin.
  bend.position = pivot - bend.orientation * pivot;
  person.current[static_cast<size_t>(forearm)] = Matrix33Multiply(bend, person.rest[static_cast<size_t>(forearm)]);
  // The hand needs the same turn, as the matrices are not relative to the parent; otherwise it
  // would stay behind and the capsule would be stretched to its old place.
  person.current[static_cast<size_t>(hand)] = Matrix33Multiply(bend, person.rest[static_cast<size_t>(hand)]);
  BulletRagdollController* const ragdoll = Humanoid();
  ASSERT_NE(ragdoll, nullptr);
  // Body 3 is the left forearm in the order of the geometries; the next check guards that
  // assumption.
  const BulletBoneController& body = ragdoll->Bone(3);
  ASSERT_EQ(body.SkeletonBone(), forearm);
  const float half = static_cast<const btCapsuleShape*>(body.Object().getCollisionShape())->getHalfHeight();
  // The +half end is the capsule's far end, the mirror of the -half end where the bone itself
  // sits.
  const Vector3 handEnd = body.GetTransform().TransformPoint(Vector3(0.0f, half, 0.0f));
  const Vector3 animatedHand = person.GetTransform().TransformPoint(
      person.current[static_cast<size_t>(hand)].position);
  EXPECT_LT((handEnd - animatedHand).Size(), 1e-4f) << "the capsule reaches the animated hand";
}

TEST_F(RagdollTest, ACreationThatCannotBeBuiltLeavesTheEntityAsItWas) {
  // All three definitions parse, as the grammar knows neither the skeleton nor the sum of the
  // weights. The faults show only when a ragdoll is built on this person.
  const RagdollBoneRow bones[] = {{"pelvis", true, 0.0f, {0, 0, 0}, {0, 0, 0}},
                                  {"spine3", true, 0.0f, {0, 0, 0}, {0, 1, 0}}};
  const RagdollGeometryRow geometries[] = {{"pelvis", "spine3", 0.1f, "material/ragdollflesh"}};
  ASSERT_TRUE(Define("weightless", {"ragdoll", "{", "bone", "{", "bone", "}", "geometry", "}"},
                     RagdollTables{bones, geometries, {}, {}, {}}));
  const RagdollBoneRow unknown[] = {{"pelvis", true, 1.0f, {0, 0, 0}, {0, 0, 0}},
                                    {"tail", true, 1.0f, {0, 0, 0}, {0, -1, 0}}};
  ASSERT_TRUE(Define("tailed", {"ragdoll", "{", "bone", "{", "bone", "}", "}"},
                     RagdollTables{unknown, {}, {}, {}, {}}));
  const RagdollBoneRow root[] = {{"pelvis", true, 1.0f, {0, 0, 0}, {0, 0, 0}}};
  // An added bone brings its own row type and, like any other bone, can hold a joint. The person's
  // skeleton does not have this one.
  const RagdollAddedBoneRow added[] = {{"HeadTerm", {0, 0, 6}, 0.0f}};
  ASSERT_TRUE(Define("added", {"ragdoll", "{", "bone", "{", "addbone", "{", "fixedjoint", "}", "}", "}"},
                     RagdollTables{root, {}, {}, {}, added}));

  GeometryElement element;
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(1, 1, 1));
  element.shape = box;
  // Gives the person a controller beforehand. A failed creation has to leave exactly this one in
  // place, neither removing it nor putting a half-built ragdoll there.
  PhysicsController* const before = world->CreateDynamicBody(&person, &element, 1, {}, 1.0f);
  manager.DestroyShape(box);
  ASSERT_NE(before, nullptr);

  const struct {
    const char* what;
    const char* definition;
    // Spoils the person for its own case only; everything it may touch is saved before and
    // restored after.
    std::function<void()> arrange;
  } cases[] = {
      {"no such definition", "nobody", [] {}},
      {"no pose to take", "humanoidtest", [this] { person.hasPose = false; }},
      {"a bone the skeleton lacks", "tailed", [] {}},
      {"a joint on a bone the skeleton lacks", "added", [] {}},
      {"a skeleton without one of the humanoid's bones", "humanoidtest", [this] { person.names[11] = "toes"; }},
      {"weights summing to 0", "weightless", [] {}},
      {"two bones of a geometry in one place",
       "humanoidtest",
       [this] { person.rest[1].position = person.rest[0].position; }},
  };
  for (const auto& [what, definition, arrange] : cases) {
    const std::vector<std::string> names = person.names;
    const std::vector<Matrix4> rest = person.rest;
    arrange();
    EXPECT_EQ(CreateRagdoll(*world, &person, definition, 110.0f, 4096), nullptr) << what;
    EXPECT_EQ(person.GetPhysicsController(), before) << what;
    // Restored after the checks, or the next case could fail for the reason of this one and prove
    // nothing.
    person.hasPose = true;
    person.names = names;
    person.rest = rest;
  }
  test::PlacedEntity faceless;
  EXPECT_EQ(CreateRagdoll(*world, &faceless, "humanoidtest", 110.0f, 4096), nullptr)
      << "an entity that gives no pose gets no ragdoll";
  // A NaN mass is refused as well. It would otherwise run into every body's mass and from there
  // into the simulation.
  EXPECT_EQ(CreateRagdoll(*world, &person, "humanoidtest", NAN, 4096), nullptr);
}

TEST_F(RagdollTest, ABoneWithoutWeightIsMovedByItsAnimationAlone) {
  // The pelvis carries a weight of 0. That is allowed as long as the sum is not 0, and it makes
  // the body kinematic.
  const RagdollBoneRow bones[] = {{"pelvis", true, 0.0f, {0, 0, 0}, {0, 0, 0}},
                                  {"spine3", true, 1.0f, {0, 0, 0}, {0, 0.5f, 0}},
                                  {"head", true, 1.0f, {0, 0, 0}, {0, 1.0f, 0}}};
  const RagdollGeometryRow geometries[] = {{"pelvis", "spine3", 0.1f, "material/ragdollflesh"},
                                           {"spine3", "head", 0.1f, "material/ragdollflesh"}};
  // Two geometries give two bodies, pelvis to spine3 and spine3 to head. The head has no body of
  // its own, and the fixed joint in the block of spine3 ties that bone's body to the pelvis.
  ASSERT_TRUE(Define("stiff", {"ragdoll", "{", "bone", "{", "bone", "{", "fixedjoint", "bone", "}", "}",
                               "geometry", "geometry", "}"},
                     RagdollTables{bones, geometries, {}, {}, {}}));
  BulletRagdollController* const ragdoll = CreateRagdoll(*world, &person, "stiff", 60.0f, -1);
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_EQ(ragdoll->BoneCount(), 2);
  EXPECT_TRUE(ragdoll->Bone(0).IsKinematic());
  EXPECT_FALSE(ragdoll->Bone(1).IsKinematic());
  // The weights are 0, 1 and 1, so spine3 gets 60 * 1 / 2 = 30. The other half goes to the head,
  // which has no body to carry it.
  EXPECT_NEAR(ragdoll->Bone(1).GetMass(), 30.0f, 1e-4f) << "the flagged weights share the mass";
  ASSERT_EQ(ragdoll->Joints().size(), 1u);
  const float before = ragdoll->Bone(1).GetTransform().position.y;
  // There is no ground in this test, so within this second a body that nothing holds would drop
  // far more than the 5 cm allowed.
  for (int frame = 0; frame < 30; ++frame) world->Advance(1.0f / 30.0f);
  EXPECT_NEAR(ragdoll->Bone(1).GetTransform().position.y, before, 0.05f) << "held by the fixed joint";
  // The body's centre is halfway between its two bones, hence half the height of spine3 above the
  // person's 1.2 m.
  EXPECT_NEAR(ragdoll->Bone(0).GetTransform().position.y, 1.2f + person.rest[1].position.y * 0.5f, 1e-4f)
      << "a kinematic body does not fall";
}

TEST_F(RagdollTest, TheRagdollAnswersForItsBodies) {
  BulletRagdollController* const ragdoll = Humanoid();
  ASSERT_NE(ragdoll, nullptr);
  const Vector3 from(5.0f, 1.2f, 5.0f);
  const Vector3 to(5.0f, 1.2f, -10.0f);
  // The person stands at x = 5 and z = -3, so a ray from z = 5 to z = -10 at its height passes
  // through; the one at x = 50 goes by far to the side.
  EXPECT_TRUE(ragdoll->RayTestBody(from, to, 0xFFFFFFFFu)) << "a ray through the pelvis";
  EXPECT_FALSE(ragdoll->RayTestBody(Vector3(50, 1.2f, 5), Vector3(50, 1.2f, -10), 0xFFFFFFFFu));
  PhysicsTrace trace;
  {
    // Lives only for this block, so it holds nothing but what TraceBody reports. The call answers
    // false and logs the failed assertion with exactly this text.
    vorn::test::RecordingFrameFunctions log;
    EXPECT_FALSE(ragdoll->TraceBody(trace));
    EXPECT_EQ(log.Texts(vorn::test::Slot::ErrF),
              std::vector<std::string>{"src/Physics/zrn_physicsragdoll(1328) : Assertion failed '0', 'not implemented'"});
  }
  // The rest time counts down from 15: taking 4 leaves 11, and taking 1 more leaves 10. Had the
  // reset in between done anything, the second result would be 14.
  EXPECT_FLOAT_EQ(ragdoll->ConsumeRestTime(4.0f), 11.0f);
  ragdoll->ResetRestTime();
  EXPECT_FLOAT_EQ(ragdoll->ConsumeRestTime(1.0f), 10.0f) << "nothing resets a ragdoll's rest";
  EXPECT_EQ(ragdoll->GetTransform().position, person.GetTransform().position);

  ragdoll->ApplyImpulse(Vector3(0.0f, 0.0f, 100.0f), false);
  // Must use the same share as the creation does, about 22.4, so the impulse of 100 gives the
  // pelvis a speed of about 4.47. The world has not been advanced, so no other motion mixes in.
  const float pelvisMass = 110.0f * 0.4f / 1.965f;
  EXPECT_NEAR(ragdoll->Bone(0).GetVelocity().z, 100.0f / pelvisMass, 1e-3f) << "the first bone takes it";

  // The world goes before the ragdoll, the reverse of the usual order. `bullet` dangles from here
  // on, and the fixture's destructor later destroys a ragdoll that no longer has a world.
  world.reset();
  EXPECT_EQ(ragdoll->World(), nullptr) << "a world going first leaves the ragdoll without it";
  ragdoll->SetTransform(kIdentityMatrix4);
  // It goes with the person afterwards, touching nothing of the world.
}

}  // namespace
}  // namespace zrn
