#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "src/base_world/entity_flags.h"
#include "src/system/engine_log.h"
#include "tests/src/physics/support/character_scene.h"

namespace zrn {
namespace {

using test::CharacterScene;
using test::Placed;

class SimpleCharacterTest : public testing::Test {
 protected:
  CharacterScene scene;
};

// The shape floats the step height above the feet.
TEST_F(SimpleCharacterTest, CreationFloatsTheBodyShapeAndKeepsItsOwnLayers) {
  scene.Ground();
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(0, 0, 0));
  const btPairCachingGhostObject& ghost = character.Ghost();
  EXPECT_EQ(ghost.getCollisionShape(), &scene.body);
  EXPECT_NEAR(ghost.getWorldTransform().getOrigin().y(), 0.9f + 0.4f, 1e-5f);
  EXPECT_NEAR(character.GetTransform().position.y, 0.0f, 1e-5f);
  EXPECT_NEAR(character.GetBodyTransform().position.y, 1.3f, 1e-5f);
  EXPECT_EQ(character.Record().layerMask, 0x8000u);
  EXPECT_EQ(character.GetInteractionLayer(-1), -1);
  EXPECT_EQ(character.Owner()->EventMask() & 0x4030u, 0x4030u);
  EXPECT_FLOAT_EQ(character.Radius(), 0.3f);
  EXPECT_FLOAT_EQ(character.GetStepHeight(), 0.4f);
  EXPECT_TRUE(character.TestFreeSpace(CharacterBox{}));
}

// The slope angle's degrees, turned to radians and back, are taken as
// radians by the cosine.
TEST_F(SimpleCharacterTest, TheLeadLimitIsTheCosineOfTheAnglesNumber) {
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(0, 0, 0));
  EXPECT_NEAR(character.LeadLimit(), 0.9650f, 1e-3f);
  character.SetMaxSlope(45.0f);
  EXPECT_NEAR(character.LeadLimit(), 0.5253f, 1e-4f);
}

// The wall's face is at x = 1. With the lead the knee ray starts the
// radius ahead and the move ends the radius short of the face; without it
// the move ends at the face. Nothing slides along an angled wall.
TEST_F(SimpleCharacterTest, AWallStopsTheMoveAtTheKneeRayLessTheLead) {
  scene.Ground();
  scene.Box(Vector3(1.1f, 1, 0), Vector3(0.2f, 2, 4));
  struct Case {
    bool lead;
    float stop;
  };
  for (const Case& c : {Case{true, 0.7f}, Case{false, 1.0f}}) {
    SCOPED_TRACE(c.lead);
    const float z = c.lead ? -1.0f : 1.0f;
    BulletCharacterCtrlSimple& character = scene.Simple(Placed(0.3f, 0, z), c.lead);
    float moved = 0.0f;
    const Matrix4 after = CharacterScene::Walk(character, Vector3(0.9f, 0, 0), &moved);
    EXPECT_FLOAT_EQ(moved, 1.0f);
    EXPECT_NEAR(after.position.x, c.stop, 1e-4f);
    EXPECT_NEAR(after.position.z, z, 1e-6f);
    EXPECT_NEAR(after.position.y, BulletCharacterBase::kClearance, 1e-4f);
  }
  scene.Box(Vector3(1, 1, 10), Vector3(0.2f, 2, 10), 0.0f, 0.5f);
  BulletCharacterCtrlSimple& angled = scene.Simple(Placed(0, 0, 10), true);
  const Matrix4 after = CharacterScene::Walk(angled, Vector3(2.0f, 0, 0));
  EXPECT_LT(after.position.x, 1.0f);
  EXPECT_FLOAT_EQ(after.position.z, 10.0f);
}

// Frame by frame: 0.25 m moves onto a 0.3 m step between x = 1 and 3,
// along it and off its far end back to the ground.
TEST_F(SimpleCharacterTest, AStepIsClimbedInOneMoveAndADropFollowed) {
  scene.Ground();
  scene.MeshBox(Vector3(2, 0.15f, 0), Vector3(2, 0.3f, 4));
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(0.6f, 0, 0));
  const float expected[][2] = {{0.85f, 0.0f}, {1.1f, 0.3f},  {1.35f, 0.3f}, {1.6f, 0.3f}, {1.85f, 0.3f},
                               {2.1f, 0.3f},  {2.35f, 0.3f}, {2.6f, 0.3f},  {2.85f, 0.3f}, {3.1f, 0.0f}};
  for (const auto& [x, y] : expected) {
    SCOPED_TRACE(x);
    const Matrix4 after = CharacterScene::Walk(character, Vector3(0.25f, 0, 0));
    EXPECT_NEAR(after.position.x, x, 1e-4f);
    // The feet rest the clearance above the surface.
    EXPECT_NEAR(after.position.y, y + BulletCharacterBase::kClearance, 1e-3f);
    EXPECT_FALSE(character.IsFalling());
  }
}

// Off a 2 m platform: no ground within the step, the feet keep their
// height and the fall starts with a fifth of the displacement.
TEST_F(SimpleCharacterTest, AHigherLedgeFallsWithAFifthOfTheDisplacement) {
  scene.Ground();
  scene.MeshBox(Vector3(-2, 1, 0), Vector3(4, 2, 4));
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(-0.1f, 2, 0));
  const Matrix4 after = CharacterScene::Walk(character, Vector3(0.5f, 0, 0));
  EXPECT_NEAR(after.position.x, 0.4f, 1e-4f);
  EXPECT_NEAR(after.position.y, 2.0f + BulletCharacterBase::kClearance, 1e-4f);
  // The step's ground probe, at the new place, starts the fall.
  scene.world->Advance(BulletWorld::kSubstep);
  ASSERT_TRUE(character.IsFalling());
  EXPECT_NEAR(character.FallVelocity().x(), 0.1f * 0.99999f, 1e-6f);
  EXPECT_NEAR(character.FallVelocity().y(), 0.0f, 1e-6f);
  for (int frame = 0; frame < 200 && character.IsFalling(); ++frame) {
    scene.world->Advance(BulletWorld::kSubstep);
    Matrix4 wanted = character.GetTransform();
    character.Move(wanted);
  }
  // The ground probe ends the fall within its reach below the feet; the
  // next step snaps the feet down.
  EXPECT_FALSE(character.IsFalling());
  const float hover = character.GetTransform().position.y;
  EXPECT_GT(hover, 0.0f);
  EXPECT_LE(hover, 0.44f);
  EXPECT_NEAR(CharacterScene::Walk(character, Vector3(0.1f, 0, 0)).position.y, BulletCharacterBase::kClearance, 1e-3f);
}

TEST_F(SimpleCharacterTest, ContactImpulsesAddUpUntilConsumed) {
  scene.Ground();
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(0, 0, 0));
  BulletDynamicController* const crate = scene.Crate(Vector3(0.55f, 1.3f, 0), Vector3(0.6f, 0.6f, 0.6f), 20.0f);
  ASSERT_NE(crate, nullptr);
  scene.world->SetGravity(Vector3(0, 0, 0));
  crate->SetVelocity(Vector3(-3, 0, 0));
  scene.world->Advance(BulletWorld::kSubstep);
  const float first = character.ConsumeImpulse(nullptr);
  EXPECT_GT(first, 0.0f);
  // A cosine times the crate's mass.
  EXPECT_LE(first, 20.0f + 1e-3f);
  EXPECT_FLOAT_EQ(character.ConsumeImpulse(nullptr), 0.0f);
  // Pushed away from the crate (the ground under it ends the fall in the
  // same step; the velocity stays).
  EXPECT_LT(character.FallVelocity().x(), 0.0f);
  crate->SetVelocity(Vector3(-3, 0, 0));
  Vector3 impulse;
  character.QueryImpulses(impulse);
  crate->SetVelocity(Vector3(-3, 0, 0));
  Vector3 again;
  character.QueryImpulses(again);
  Entity* other = nullptr;
  EXPECT_NEAR(character.ConsumeImpulse(&other), impulse.Size() + again.Size(), 1e-3f);
  EXPECT_EQ(other, crate->Owner());
}

std::vector<std::pair<uint32_t, std::string>> loggedLines;

void KeepLine(uint32_t level, uint32_t /*channel*/, const char* text) { loggedLines.emplace_back(level, text); }

// Without ground the feet keep their height; the snap says at level 1
// why it found none.
TEST_F(SimpleCharacterTest, WithoutGroundTheSnapKeepsTheFeetWhereTheyAre) {
  loggedLines.clear();
  const EngineLogSink previous = SetEngineLogSink(&KeepLine);
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(0, 5, 0));
  btVector3 out(0.5f, 0.0f, 0.0f);
  EXPECT_FALSE(character.GroundSnap(out));
  EXPECT_FLOAT_EQ(out.y(), BulletCharacterBase::kClearance);
  // A falling character is expected to have none.
  character.SetFalling(true);
  EXPECT_FALSE(character.GroundSnap(out));
  SetEngineLogSink(previous);
  ASSERT_EQ(loggedLines.size(), 1u);
  EXPECT_EQ(loggedLines[0], std::make_pair(1u, std::string("Should be falling but isn't!")));
}

TEST_F(SimpleCharacterTest, PlacingEndsAFall) {
  BulletCharacterCtrlSimple& character = scene.Simple(Placed(0, 5, 0));
  character.SetFalling(true);
  character.SetPosition(Vector3(1, 2, 3));
  EXPECT_FALSE(character.IsFalling());
  EXPECT_NEAR(character.GetTransform().position.y, 2.0f, 1e-5f);
  character.SetFalling(true);
  character.SetTransform(Placed(0, 1, 0));
  EXPECT_FALSE(character.IsFalling());
}

}  // namespace
}  // namespace zrn
