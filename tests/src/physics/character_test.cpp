#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <cmath>
#include <limits>

#include "src/base_world/entity_flags.h"
#include "tests/src/physics/support/character_scene.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/physics/support/test_height_grid.h"

namespace zrn {
namespace {

using test::CharacterScene;
using test::Placed;

constexpr float kCharacterNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kCharacterSubstep = BulletWorld::kSubstep;

class SweepCharacterTest : public testing::Test {
 protected:
  CharacterScene scene;
};

// --- creation ------------------------------------------------------------------

TEST_F(SweepCharacterTest, CreationPlacesTheGhostAboveTheFeetAndRegistersIt) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(1, 0, 2));
  const btPairCachingGhostObject& ghost = character.Ghost();
  EXPECT_NEAR(ghost.getWorldTransform().getOrigin().y(), 0.9f, 1e-5f);
  EXPECT_EQ(ghost.getCollisionShape(), &scene.sweep);
  EXPECT_NE(ghost.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
  EXPECT_EQ(ghost.getBroadphaseHandle()->m_collisionFilterGroup, 1);
  EXPECT_EQ(ghost.getBroadphaseHandle()->m_collisionFilterMask, -1);
  EXPECT_EQ(scene.bullet.Dynamics().getNumCollisionObjects(), 2);
  Entity* const owner = character.Owner();
  EXPECT_EQ(owner->EventMask() & 0x4020u, 0x4020u);
  EXPECT_EQ(owner->GetPhysicsController(), &character);
  EXPECT_STREQ(character.GetClassName(), "BulletController");
  EXPECT_TRUE(character.IsKindOf(&PhysicsController::kTypeInfo));
  const Matrix4 feet = character.GetTransform();
  EXPECT_NEAR(feet.position.x, 1.0f, 1e-6f);
  EXPECT_NEAR(feet.position.y, 0.0f, 1e-5f);
  EXPECT_NEAR(feet.position.z, 2.0f, 1e-6f);
  const Ref<PhysicsMaterial> material = AdoptRef(scene.manager.GetDefaultMaterial());
  EXPECT_EQ(character.GetMaterial(), material.Get());
  // Every way of placing it takes the feet.
  character.SetTransformDirect(Placed(3, 1, 0));
  EXPECT_NEAR(character.Ghost().getWorldTransform().getOrigin().y(), 1.9f, 1e-5f);
  EXPECT_NEAR(character.GetTransform().position.x, 3.0f, 1e-6f);
}

TEST_F(SweepCharacterTest, CreationNeedsParametersWithShapes) {
  test::PlacedEntity& entity = scene.NewEntity(Placed(0, 0, 0));
  EXPECT_EQ(scene.world->CreateCharacterController(&entity, Placed(0, 0, 0), nullptr, false), nullptr);
  CharacterParameters parameters = scene.Parameters();
  parameters.shapes.bodyShape = nullptr;
  EXPECT_EQ(scene.world->CreateCharacterController(&entity, Placed(0, 0, 0), &parameters, true), nullptr);
  EXPECT_EQ(entity.GetPhysicsController(), nullptr);
  const CharacterParameters good = scene.Parameters();
  EXPECT_NE(scene.world->CreateCharacterController(&entity, Placed(0, 0, 0), &good, false), nullptr);
}

TEST_F(SweepCharacterTest, RemovingTheBodyTakesGhostAndActionOut) {
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  EXPECT_EQ(scene.bullet.Dynamics().getNumCollisionObjects(), 1);
  scene.world->RemoveBody(character.Owner());
  EXPECT_EQ(scene.bullet.Dynamics().getNumCollisionObjects(), 0);
  scene.world->Advance(0.1f);
}

// --- walking -------------------------------------------------------------------

TEST_F(SweepCharacterTest, StandingStillStaysAndReturnsZero) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  Matrix4 same = character.GetTransform();
  EXPECT_FLOAT_EQ(character.Move(same), 0.0f);
  scene.world->Advance(0.1f);
  EXPECT_FALSE(character.IsFalling());
  EXPECT_NEAR(character.GetTransform().position.y, 0.0f, 1e-4f);
}

TEST_F(SweepCharacterTest, OnFlatGroundTheWholeMoveIsMade) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  float moved = 0.0f;
  // The vertical part of a request is dropped while gravity is on.
  const Matrix4 after = CharacterScene::Walk(character, Vector3(0.1f, 0.5f, 0.0f), &moved);
  EXPECT_FLOAT_EQ(moved, 1.0f);
  EXPECT_NEAR(after.position.x, 0.1f, 1e-4f);
  EXPECT_NEAR(after.position.y, 0.0f, 1e-3f);
}

// The wall's face is at x = 1: the capsule's radius keeps the centre at
// 0.7. Head on, the move stops there; against a wall turned 45 degrees the
// rest of the move slides along it.
TEST_F(SweepCharacterTest, WallsStopAndAngledWallsSlide) {
  scene.Ground();
  scene.Box(Vector3(1.1f, 1, 0), Vector3(0.2f, 2, 10));
  BulletCharacterCtrl& straight = scene.Sweeping(Placed(0.5f, 0, 0));
  float moved = 0.0f;
  Matrix4 after = CharacterScene::Walk(straight, Vector3(0.4f, 0, 0), &moved);
  EXPECT_NEAR(after.position.x, 0.7f, 2e-3f);
  EXPECT_NEAR(after.position.z, 0.0f, 1e-3f);
  EXPECT_NEAR(moved, 0.5f, 0.01f);

  // A wall through (1, 0, 10) turned 45 degrees.
  BulletController* const wall = scene.Box(Vector3(1, 1, 10), Vector3(0.2f, 2, 10), 0.0f, -0.78539816f);
  const btVector3 normal = wall->Object().getWorldTransform().getBasis().getColumn(0);
  BulletCharacterCtrl& angled = scene.Sweeping(Placed(0, 0, 10));
  after = CharacterScene::Walk(angled, Vector3(1.0f, 0, 0), &moved);
  EXPECT_GT(moved, 0.1f);
  EXPECT_LT(moved, 1.0f);
  // Along the wall, its radius and half the wall's thickness from its
  // middle plane.
  const btVector3 centre(after.position.x - 1.0f, 0.0f, after.position.z - 10.0f);
  EXPECT_GT(std::fabs(centre.z()), 0.1f);
  EXPECT_NEAR(std::fabs(centre.dot(normal)), 0.1f + 0.3f, 0.01f);
}

// Into the apex of a narrow wedge: each slide meets the other wall, and
// the slides end (six at most) with the character outside both walls.
TEST_F(SweepCharacterTest, SlidesInANarrowWedgeEndWithTheCharacterOutsideBothWalls) {
  scene.Ground();
  const float half = 0.35f;
  BulletController* const left = scene.Box(Vector3(3, 1, 0.0f), Vector3(0.2f, 2, 8), 0.0f, 1.5707963f - half);
  BulletController* const right = scene.Box(Vector3(3, 1, 0.0f), Vector3(0.2f, 2, 8), 0.0f, half - 1.5707963f);
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  float moved = 1.0f;
  Matrix4 at = character.GetTransform();
  for (int frame = 0; frame < 40; ++frame) at = CharacterScene::Walk(character, Vector3(0.2f, 0, 0.01f), &moved);
  EXPECT_LT(moved, 1.0f);
  for (BulletController* const wall : {left, right}) {
    const btTransform& place = wall->Object().getWorldTransform();
    const btVector3 local = place.invXform(btVector3(at.position.x, 0.9f, at.position.z));
    // The character's radius (less the sweep allowance) from the wall's
    // middle plane, past its half thickness.
    EXPECT_GT(std::fabs(local.x()), 0.1f + 0.3f - 0.01f);
  }
  EXPECT_LT(at.position.x, 3.0f);
}

// A box turned about z rises along x; its up face's normal has the cosine
// of the turn as up component.
TEST_F(SweepCharacterTest, SlopesSteeperThanTheLimitAreWalls) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case& c : {Case{30.0f, true}, Case{70.0f, false}}) {
    SCOPED_TRACE(c.degrees);
    CharacterScene scene;
    scene.Ground();
    const float angle = c.degrees * 3.1415927f / 180.0f;
    // The face starts at x = 1 on the ground.
    scene.Box(Vector3(1.0f + 5.0f * std::cos(angle), 5.0f * std::sin(angle) - 0.5f / std::cos(angle) * 0 - 0.5f, 0),
              Vector3(10, 1, 4), angle);
    BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
    Matrix4 at = character.GetTransform();
    for (int frame = 0; frame < 30; ++frame) {
      at = CharacterScene::Walk(character, Vector3(0.1f, 0, 0));
      scene.world->Advance(kCharacterSubstep);
    }
    if (c.climbs) {
      EXPECT_GT(at.position.x, 2.0f);
      EXPECT_GT(at.position.y, 0.4f);
    } else {
      EXPECT_LT(at.position.x, 1.2f);
      EXPECT_LT(at.position.y, 0.45f);
    }
  }
}

TEST_F(SweepCharacterTest, AStepBelowTheStepHeightIsClimbed) {
  scene.Ground();
  scene.Box(Vector3(3, 0.15f, 0), Vector3(4, 0.3f, 4));
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0.5f, 0, 0));
  Matrix4 at = character.GetTransform();
  for (int frame = 0; frame < 10; ++frame) at = CharacterScene::Walk(character, Vector3(0.1f, 0, 0));
  EXPECT_NEAR(at.position.x, 1.5f, 1e-3f);
  EXPECT_NEAR(at.position.y, 0.3f, 0.02f);
}

// Off a platform 2 m high: the ground probe starts the fall with the last
// displacement, Move carries the ghost along the fall velocity, and the
// landing puts the feet on the ground below.
TEST_F(SweepCharacterTest, WalkingOffALedgeFallsAndLands) {
  scene.Ground();
  scene.Box(Vector3(-2, 1, 0), Vector3(4, 2, 4));
  BulletCharacterCtrl& character = scene.Sweeping(Placed(-0.5f, 2, 0));
  Matrix4 at = character.GetTransform();
  int frame = 0;
  for (; frame < 20 && !character.IsFalling(); ++frame) {
    at = CharacterScene::Walk(character, Vector3(0.1f, 0, 0));
    scene.world->Advance(kCharacterSubstep);
  }
  ASSERT_TRUE(character.IsFalling());
  // The first fall step added g * dt / 16 to the carried displacement.
  EXPECT_NEAR(character.FallVelocity().x(), 0.1f * 0.999f, 1e-5f);
  EXPECT_NEAR(character.FallVelocity().y(), -9.8f * kCharacterSubstep / 16.0f, 1e-5f);
  float fallenX = at.position.x;
  for (int falls = 0; falls < 200 && character.IsFalling(); ++falls) {
    const Vector3 before = character.GetTransform().position;
    Matrix4 wanted = character.GetTransform();
    wanted.position.x += 0.1f;
    character.Move(wanted);
    if (character.IsFalling()) {
      // Requested moves are ignored while falling: the velocity moves it.
      EXPECT_NEAR(wanted.position.x - before.x, character.FallVelocity().x(), 1e-4f);
      fallenX = wanted.position.x;
    }
    scene.world->Advance(kCharacterSubstep);
  }
  EXPECT_FALSE(character.IsFalling());
  const Matrix4 landed = character.GetTransform();
  EXPECT_NEAR(landed.position.y, 0.0f, 0.02f);
  EXPECT_GE(landed.position.x, fallenX - 1e-4f);
  EXPECT_GT(landed.position.x, 0.3f);
}

// --- shapes and space ----------------------------------------------------------------

TEST_F(SweepCharacterTest, SetShapeAgainstAWallPushesOutSideways) {
  scene.Ground();
  scene.Box(Vector3(1.1f, 1, 0), Vector3(0.2f, 2, 10));
  // The centre 0.2 m from the face: 0.1 m inside the wall.
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0.8f, 0, 0));
  const float before = character.GetTransform().position.x;
  character.SetShape(CharacterShapeSet{&scene.sweep, &scene.body, CharacterScene::kStep});
  const Matrix4 after = character.GetTransform();
  EXPECT_LT(after.position.x, before - 0.05f);
  EXPECT_NEAR(after.position.z, 0.0f, 1e-4f);
  EXPECT_NEAR(after.position.y, 0.0f, 1e-4f);
}

TEST_F(SweepCharacterTest, FreeSpaceInTheOpenButNotInANarrowCorridor) {
  scene.Ground();
  BulletCharacterCtrl& open = scene.Sweeping(Placed(0, 0, 0));
  const CharacterBox box{Vector3(-0.5f, 0, -0.5f), Vector3(0.5f, 1.8f, 0.5f)};
  EXPECT_TRUE(open.TestFreeSpace(box));

  scene.Box(Vector3(10, 1, 0.45f), Vector3(4, 2, 0.1f));
  scene.Box(Vector3(10, 1, -0.45f), Vector3(4, 2, 0.1f));
  BulletCharacterCtrl& corridor = scene.Sweeping(Placed(10, 0, 0));
  const btVector3 origin = corridor.Ghost().getWorldTransform().getOrigin();
  EXPECT_FALSE(corridor.TestFreeSpace(box));
  // The ghost carries its sweep shape again, where it was.
  EXPECT_EQ(corridor.Ghost().getCollisionShape(), &scene.sweep);
  EXPECT_EQ(corridor.Ghost().getWorldTransform().getOrigin(), origin);
  float moved = 0.0f;
  CharacterScene::Walk(corridor, Vector3(0.2f, 0, 0), &moved);
  EXPECT_FLOAT_EQ(moved, 1.0f);
}

// --- impulses ------------------------------------------------------------------------

TEST_F(SweepCharacterTest, AMovingCrateGivesImpulsesThatAreConsumedOnce) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  BulletDynamicController* const crate = scene.Crate(Vector3(0.55f, 1.0f, 0), Vector3(0.6f, 0.6f, 0.6f), 20.0f);
  ASSERT_NE(crate, nullptr);
  crate->SetVelocity(Vector3(-3, 0, 0));
  scene.world->Advance(kCharacterSubstep);
  crate->SetVelocity(Vector3(-3, 0, 0));
  Vector3 impulse;
  character.QueryImpulses(impulse);
  ASSERT_GT(impulse.Size(), 0.0f);
  EXPECT_LT(impulse.x, 0.0f);
  Entity* other = nullptr;
  EXPECT_NEAR(character.ConsumeImpulse(&other), impulse.Size(), 1e-3f);
  EXPECT_EQ(other, crate->Owner());
  EXPECT_FLOAT_EQ(character.ConsumeImpulse(nullptr), 0.0f);
  // The impulse set the character falling, away from the crate.
  EXPECT_TRUE(character.IsFalling());
  Vector3 whileFalling(1, 1, 1);
  character.QueryImpulses(whileFalling);
  EXPECT_EQ(whileFalling, Vector3());
}

TEST_F(SweepCharacterTest, WalkingIntoACratePushesIt) {
  scene.Ground();
  BulletDynamicController* const crate = scene.Crate(Vector3(1.0f, 0.3f, 0), Vector3(0.6f, 0.6f, 0.6f), 20.0f);
  scene.world->Advance(0.5f);
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  character.SetMass(80.0f);
  CharacterScene::Walk(character, Vector3(0.6f, 0, 0));
  EXPECT_GT(crate->GetVelocity().x, 0.1f);
}

// A fall that starts beside a body (a standing character's box) carries
// the last step into the body's face: the face stops the fall's way
// forward but is no ground, and the feet do not rise to the point met on
// it, whatever the step and the step height.
TEST_F(SweepCharacterTest, AFallAgainstABodysSideDoesNotLandPartWayUpIt) {
  for (const float stepHeight : {0.0f, CharacterScene::kStep}) {
    for (const float step : {0.1f, 0.5f, 0.9f}) {
      CharacterScene local;
      local.Ground();
      local.Box(Vector3(1.0f, 0.9f, 0), Vector3(0.6f, 1.8f, 0.6f));
      BulletCharacterCtrl& walker = local.Sweeping(Placed(0.39f, 0, 0));
      walker.SetStepHeight(stepHeight);
      CharacterScene::Walk(walker, Vector3(step, 0, 0));
      walker.SetFalling(true);
      for (int frame = 0; frame < 30; ++frame) {
        CharacterScene::Walk(walker, Vector3(step, 0, 0));
        local.world->Advance(kCharacterSubstep);
        ASSERT_LT(walker.GetTransform().position.y, 0.05f)
            << "step height " << stepHeight << ", step " << step << ", frame " << frame;
      }
      EXPECT_FALSE(walker.IsFalling());
      EXPECT_LT(walker.GetTransform().position.x, 0.7f) << "step " << step;
    }
  }
}

// --- jumping and falling -----------------------------------------------------------

TEST_F(SweepCharacterTest, AJumpRisesWithItsLaunchVelocityPerStep) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  character.Jump(Vector3(0, 1, 0));
  ASSERT_TRUE(character.IsFalling());
  EXPECT_NEAR(character.FallVelocity().y(), std::sqrt(19.62f) * kCharacterSubstep, 1e-4f);
  EXPECT_NEAR(character.FallVelocity().x(), 0.0f, 1e-6f);
  Matrix4 wanted = character.GetTransform();
  character.Move(wanted);
  EXPECT_GT(wanted.position.y, 0.1f);
  // No jump while falling or downwards.
  const btVector3 velocity = character.FallVelocity();
  character.Jump(Vector3(0, 5, 0));
  EXPECT_EQ(character.FallVelocity(), velocity);
}

// An impulse is a speed per second, the fall velocity a move per step: an
// explosion's push of 6 m/s sideways on a character 5 m up lands it a few
// metres away, for either controller, not hundreds.
TEST(CharacterImpulseTest, APushCarriesTheCharacterAtItsSpeedPerSecond) {
  for (const bool simple : {false, true}) {
    SCOPED_TRACE(simple ? "simple controller" : "sweeping controller");
    CharacterScene scene;
    scene.Ground();
    PhysicsCharacterCtrl& character =
        simple ? static_cast<PhysicsCharacterCtrl&>(scene.Simple(Placed(0, 5, 0)))
               : static_cast<PhysicsCharacterCtrl&>(scene.Sweeping(Placed(0, 5, 0)));
    character.ApplyImpulse(Vector3(480.0f, 0.0f, 0.0f), true);
    ASSERT_TRUE(character.IsFalling());
    EXPECT_NEAR(character.GetVelocity().x, 6.0f * kCharacterSubstep, 1e-4f);
    int steps = 0;
    for (; steps < 2000 && character.IsFalling(); ++steps) {
      Matrix4 wanted = character.GetTransform();
      character.Move(wanted);
      scene.world->Advance(kCharacterSubstep);
    }
    EXPECT_FALSE(character.IsFalling());
    const Vector3 landed = character.GetTransform().position;
    EXPECT_GT(landed.x, 1.0f);
    EXPECT_LT(landed.x, 10.0f);
    EXPECT_NEAR(landed.z, 0.0f, 1e-3f);
  }
}

TEST_F(SweepCharacterTest, AForwardJumpLeansTheLaunchTowardsTheTarget) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  character.Jump(Vector3(2, 1, 0));
  ASSERT_TRUE(character.IsFalling());
  EXPECT_GT(character.FallVelocity().x(), 0.0f);
  EXPECT_GT(character.FallVelocity().y(), 0.0f);
  EXPECT_NEAR(character.FallVelocity().z(), 0.0f, 1e-6f);
}

// A body as wide as a figure with its arms out and without a step (a box
// 1.6 by 1.8 by 0.35 m) turning on a slope: its corners swing into the
// rising side, and walking down it falls a little at each stride. It must
// not keep falling where it stands, nor be moved sideways when it lands,
// nor sink through the slope, whether or not the caller puts it back where
// its move left it, as the characters do.
TEST(SweepCharacterSlopeTest, AWideBodyWithoutAStepTurningOnASlopeStaysOnIt) {
  struct Case {
    float slope;
    float stride;
    bool callerPlacesIt;
  };
  for (const Case c : {Case{0.04f, 0.0f, false}, Case{0.04f, 0.0f, true}, Case{0.04f, 0.1f, true},
                       Case{0.15f, 0.0f, true}, Case{0.15f, 0.1f, false}, Case{0.15f, 0.1f, true}}) {
    SCOPED_TRACE(testing::Message() << "slope " << c.slope << ", stride " << c.stride
                                    << (c.callerPlacesIt ? ", placed by the caller" : ""));
    const auto surfaceAt = [&](float x) { return (0.5f + std::sin(c.slope) * x) / std::cos(c.slope) - 0.5f; };
    btBoxShape sweep(btVector3(0.8f, 0.9f, 0.175f));
    btBoxShape body(btVector3(0.8f, 0.9f, 0.175f));
    CharacterScene scene;
    scene.Box(Vector3(0, -0.5f, 0), Vector3(100, 1, 100), c.slope);
    const Matrix4 start = Placed(0, surfaceAt(0.8f) + 0.01f, 0);
    test::PlacedEntity& entity = scene.NewEntity(start);
    CharacterParameters parameters = scene.Parameters();
    parameters.shapes = CharacterShapeSet{&sweep, &body, 0.0f};
    auto& character =
        static_cast<BulletCharacterCtrl&>(*scene.world->CreateCharacterController(&entity, start, &parameters, false));
    // Resting on its lowest corner: at most the slope's rise over the half
    // diagonal above the surface, and a small fall down it.
    const float highest = 0.82f * std::tan(c.slope) + 0.1f;
    float yaw = 0.0f;
    bool fellLastStep = false;
    for (int frame = 0; frame < 400; ++frame) {
      Matrix4 wanted = character.GetTransform();
      yaw += 0.05f;
      wanted.orientation.SetRotationY(yaw);
      wanted.position += Vector3(std::sin(yaw), 0, std::cos(yaw)) * c.stride;
      character.Move(wanted);
      if (c.callerPlacesIt) character.SetTransform(wanted);
      scene.world->Advance(kCharacterSubstep);
      const Vector3 feet = character.GetTransform().position;
      ASSERT_GT(feet.y - surfaceAt(feet.x), -0.01f) << "frame " << frame;
      ASSERT_LT(feet.y - surfaceAt(feet.x), highest) << "frame " << frame;
      if (c.stride == 0.0f) {
        // A corner turned into the slope may start one fall, whose landing
        // lifts the body out at once.
        ASSERT_FALSE(character.IsFalling() && fellLastStep) << "frame " << frame;
        fellLastStep = character.IsFalling();
        ASSERT_NEAR(feet.x, 0.0f, 0.01f) << "frame " << frame;
        ASSERT_NEAR(feet.z, 0.0f, 0.01f) << "frame " << frame;
      }
    }
  }
}

// The landing step answers where the body came to rest, as every other
// step of a fall does: a caller that moves its character to the answer
// would otherwise put it back into the air.
TEST_F(SweepCharacterTest, TheLandingMoveAnswersWhereTheBodyLanded) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 1, 0));
  bool landed = false;
  for (int frame = 0; frame < 200 && !landed; ++frame) {
    scene.world->Advance(kCharacterSubstep);
    Matrix4 wanted = character.GetTransform();
    wanted.position.x += 0.05f;
    const bool falling = character.IsFalling();
    character.Move(wanted);
    landed = falling && !character.IsFalling();
    if (landed) {
      EXPECT_NEAR(character.GetTransform().position.y, 0.0f, 0.02f);
      EXPECT_NEAR(wanted.position.x, character.GetTransform().position.x, 1e-5f);
      EXPECT_NEAR(wanted.position.y, character.GetTransform().position.y, 1e-5f);
    }
  }
  EXPECT_TRUE(landed);
}

TEST_F(SweepCharacterTest, FallStepAddsASixteenthOfGravityPerStep) {
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 10, 0));
  character.SetFalling(true);
  scene.world->SetGravity(Vector3(1.6f, -16.0f, 0));
  character.FallStep(0.5f);
  EXPECT_NEAR(character.FallVelocity().y(), -0.5f, 1e-6f);
  EXPECT_NEAR(character.FallVelocity().x(), 0.05f * 0.999f, 1e-6f);
  EXPECT_NEAR(character.FallTime(), 0.5f + 1e-5f, 1e-6f);
  character.SetFalling(false);
  EXPECT_TRUE(character.FallVelocity().isZero());
}

// --- standing on the terrain ----------------------------------------------------------

// A body standing still on the terrain is not probed again while nothing
// it stood by changes; once the terrain under it is lowered or taken away,
// or its layers no longer meet the terrain, it falls at the next step.
TEST(SweepCharacterTerrainTest, AStillBodyFallsOnceWhatItStoodOnIsNoLongerUnderIt) {
  const test::TestHeightGrid high(9, 9, 1.0f, [](int32_t, int32_t) { return 5.0f; });
  const test::TestHeightGrid low(9, 9, 1.0f, [](int32_t, int32_t) { return 2.0f; });
  enum class Change { kLowerTerrain, kNoTerrain, kNoLayers };
  for (const Change change : {Change::kLowerTerrain, Change::kNoTerrain, Change::kNoLayers}) {
    SCOPED_TRACE(static_cast<int>(change));
    test::TestMaterialTypes types;
    CharacterScene scene;
    test::LoadTestMaterials(scene.manager);
    ASSERT_TRUE(scene.world->AddLandscape(high, nullptr));
    BulletCharacterCtrl& character = scene.Sweeping(Placed(4, 5, 4));
    for (int step = 0; step < 10; ++step) scene.world->Advance(kCharacterSubstep);
    ASSERT_FALSE(character.IsFalling()) << "it stands on the terrain";
    switch (change) {
      case Change::kLowerTerrain: ASSERT_TRUE(scene.world->AddLandscape(low, nullptr)); break;
      case Change::kNoTerrain: scene.world->RemoveTerrain(); break;
      case Change::kNoLayers: character.SetInteractionLayer(0, 0); break;
    }
    scene.world->Advance(kCharacterSubstep);
    EXPECT_TRUE(character.IsFalling());
  }
}

// --- states and the boundary -------------------------------------------------------------

TEST_F(SweepCharacterTest, SuspendedCharactersAreNotSteppedAndMoveWithoutCollision) {
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 5, 0));
  scene.Box(Vector3(1, 6, 0), Vector3(0.2f, 2, 2));
  character.SetSuspended(true);
  EXPECT_FALSE(character.IsActive());
  scene.world->Advance(0.1f);
  EXPECT_FALSE(character.IsFalling());
  Matrix4 wanted = Placed(2, 5, 0);
  EXPECT_FLOAT_EQ(character.Move(wanted), 0.0f);
  EXPECT_NEAR(character.GetTransform().position.x, 2.0f, 1e-5f);
  EXPECT_FALSE(character.SetActive(0));
  EXPECT_TRUE(character.SetActive(1));
  scene.world->Advance(0.1f);
  EXPECT_TRUE(character.IsFalling());
}

TEST_F(SweepCharacterTest, GravityPicksTheLayer) {
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  EXPECT_FALSE(character.EnableGravity(false));
  EXPECT_EQ(character.GetInteractionLayer(-1), 0x200);
  EXPECT_TRUE(character.EnableGravity(true));
  EXPECT_EQ(character.GetInteractionLayer(-1), 0x10);
}

TEST_F(SweepCharacterTest, NonFiniteInputChangesNothing) {
  scene.Ground();
  BulletCharacterCtrl& character = scene.Sweeping(Placed(0, 0, 0));
  const btTransform before = character.Ghost().getWorldTransform();
  Matrix4 wanted = Placed(kCharacterNaN, 0, 0);
  EXPECT_FLOAT_EQ(character.Move(wanted), 0.0f);
  character.Translate(Vector3(kCharacterNaN, 0, 0));
  character.SetPosition(Vector3(0, kCharacterNaN, 0));
  character.SetTransform(Placed(0, 0, kCharacterNaN));
  character.ApplyImpulse(Vector3(kCharacterNaN, 1, 0), true);
  character.Jump(Vector3(kCharacterNaN, 1, 0));
  EXPECT_EQ(character.Ghost().getWorldTransform().getOrigin(), before.getOrigin());
  EXPECT_EQ(character.Ghost().getWorldTransform().getBasis(), before.getBasis());
  EXPECT_FALSE(character.IsFalling());
  EXPECT_TRUE(character.FallVelocity().isZero());
}

}  // namespace
}  // namespace zrn
