// On a machine with a player of its own a killed character of the human
// skeleton falls as a ragdoll of the physics world, once; and with the
// engine parameter "newchar" a character walks through a character
// controller made of its current move's shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "entities/entity_world.h"
#include "game/characters/man/man_head_layer.h"
#include "landscape/landscape.h"
#include "objects/engine_switches.h"
#include "objects/object_landscape.h"
#include "src/physics/bullet_character_base.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_ragdoll_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/ragdoll_def.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/animation/man_animation_fixture.h"
#include "tests/game/characters/heads/head_type_fixture.h"

namespace man_ragdoll_test {
namespace {

constexpr const char* kHumanSkeleton = "Zkl2_ManSkeleton";

class RagdollNewChar final : public EngineSwitches {
 public:
  bool UseNewChar() const override { return on; }
  bool UsePhysDoors() const override { return false; }
  bool on = false;
};

class ManRagdollTest : public man_type_test::ManAnimationTest {
 protected:
  ManRagdollTest() {
    UseSurvivor();
    InstallEntityWorld(&world_);
    player_ = Ref<man_test::TestMan>(new man_test::TestMan(*type_));
    world_.realPlayer = player_.Get();
    physics_.LoadMaterialsFromText("materials.xml",
                                   "<meq>\n"
                                   "<rbmaterial name=\"material/default\" friction=\"0.8\" restitution=\"0.1\" />\n"
                                   "<rbmaterial name=\"material/ragdollflesh\" friction=\"0.9\" restitution=\"0\" />\n"
                                   "</meq>\n");
    physics_.LoadRagdolls("physics/ragdolls.h");
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    landscape_->InstallPhysicsWorld(physics_.CreateWorld(""));
    Matrix4 standing = kIdentityMatrix4;
    standing.position = Vector3(20.0f, 3.0f, 30.0f);
    man_->SetTransform(standing);
    InstallEngineSwitches(&newChar_);
  }
  ~ManRagdollTest() override {
    InstallEngineSwitches(nullptr);
    man_->SetPhysicsController(nullptr);
    man_->characterController = nullptr;
    // The move shapes are the physics manager's: they go before it does.
    type_->collisionExtentsCache.clear();
    landscape_->ReleasePhysicsWorld();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    landscape_.reset();
    world_.realPlayer = nullptr;
    InstallEntityWorld(nullptr);
  }

  // The survivor's own bones under the skeleton name the ragdoll is for.
  void NameSkeleton(const char* name) {
    Ref<SkeletonSource> renamed(new SkeletonSource(RString(name)));
    renamed->bones = model_->skeletonSource->bones;
    renamed->FindParents();
    model_->skeletonSource = renamed;
  }
  zrn::BulletWorld& Bullet() { return static_cast<zrn::BulletWorld&>(*landscape_->GetPhysicsWorld()); }

  entities_test::RecordingEntityWorld world_;
  Ref<man_test::TestMan> player_;
  zrn::BulletManager physics_;
  LandscapeHandle landscape_;
  RagdollNewChar newChar_;
};

TEST_F(ManRagdollTest, TheDeadHumanSkeletonFallsAsOneRagdollThatDrivesItsBones) {
  NameSkeleton(kHumanSkeleton);
  man_->SetDamageRaw(1.0f);
  man_->AddImpulse(Vector3(0.0f, 0.0f, 40.0f), Vector3());
  ASSERT_NE(man_->ImpulseForce(), Vector3());

  zrn::PhysicsController* const made = man_->StartRagdoll();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(man_->ragdollActive);
  EXPECT_EQ(man_->GetPhysicsController(), made);
  ASSERT_EQ(Bullet().GetNumRagdolls(), 1);
  EXPECT_EQ(Bullet().GetRagdoll(0), man_.Get());
  EXPECT_EQ(man_->EventMask() & 0x4030u, 0x4030u);
  // The blow went into the body and is not kept for a later step.
  EXPECT_EQ(man_->ImpulseForce(), Vector3());

  // One matrix per body, each driving a distinct bone of the character's
  // own skeleton, the pelvis among them.
  const auto& ragdoll = static_cast<zrn::BulletRagdollController&>(*made);
  ASSERT_GT(ragdoll.BoneCount(), 0);
  ASSERT_EQ(man_->ragdollBoneCount, static_cast<uint32_t>(ragdoll.BoneCount()));
  std::set<int32_t> driven;
  for (uint32_t body = 0; body < man_->ragdollBoneCount; ++body) {
    const int32_t bone = man_->ragdollBoneIndices[body];
    EXPECT_GE(bone, 0) << body;
    EXPECT_LT(bone, model_->skeletonSource->BoneCount()) << body;
    driven.insert(bone);
  }
  EXPECT_EQ(driven.size(), man_->ragdollBoneCount);
  EXPECT_EQ(driven.count(model_->skeletonSource->FindBone("pelvis")), 1u);

  // The bodies' poses reach the character's bone matrices.
  Matrix4 moved = kIdentityMatrix4;
  moved.position = Vector3(0.0f, 0.25f, 0.0f);
  const int32_t pelvis = model_->skeletonSource->FindBone("pelvis");
  man_->SetRagdollBoneMatrix(moved, pelvis);
  const uint32_t body = static_cast<uint32_t>(
      std::find(man_->ragdollBoneIndices.get(), man_->ragdollBoneIndices.get() + man_->ragdollBoneCount, pelvis) -
      man_->ragdollBoneIndices.get());
  ASSERT_LT(body, man_->ragdollBoneCount);
  EXPECT_EQ(man_->ragdollBoneMatrices[body].position, moved.position);

  // Once only.
  EXPECT_EQ(man_->StartRagdoll(), nullptr);
  EXPECT_EQ(Bullet().GetNumRagdolls(), 1);
  EXPECT_EQ(man_->GetPhysicsController(), made);
}

TEST_F(ManRagdollTest, NoRagdollForAnotherSkeletonASuicideOrAWorldWithoutPhysics) {
  struct Case {
    const char* what;
    const char* skeleton;
    bool suicide;
    bool physics;
  };
  for (const Case c : {Case{"the sample's own skeleton", "human_skeleton", false, true},
                       Case{"the name in another case", "zkl2_manskeleton", false, true},
                       Case{"a suicide", kHumanSkeleton, true, true},
                       Case{"no physics world", kHumanSkeleton, false, false}}) {
    NameSkeleton(c.skeleton);
    man_->suicideCommitted = c.suicide;
    if (!c.physics) landscape_->ReleasePhysicsWorld();
    EXPECT_EQ(man_->StartRagdoll(), nullptr) << c.what;
    EXPECT_FALSE(man_->ragdollActive) << c.what;
    EXPECT_EQ(man_->ragdollBoneCount, 0u) << c.what;
    EXPECT_EQ(man_->GetPhysicsController(), nullptr) << c.what;
    if (!c.physics) landscape_->InstallPhysicsWorld(physics_.CreateWorld(""));
    EXPECT_EQ(Bullet().GetNumRagdolls(), 0) << c.what;
  }
}

// The death itself starts it: without a world step installed the
// character's own ragdoll is made, and a second killing blow makes none.
TEST_F(ManRagdollTest, TheDeathStartsTheCharactersOwnRagdollOnce) {
  NameSkeleton(kHumanSkeleton);
  man_->SetDamage(1.0f, true);
  EXPECT_TRUE(man_->IsDead());
  EXPECT_TRUE(man_->ragdollActive);
  EXPECT_EQ(Bullet().GetNumRagdolls(), 1);
  man_->SetDamage(1.0f, true);
  EXPECT_EQ(Bullet().GetNumRagdolls(), 1);
}

TEST_F(ManRagdollTest, WithNewCharTheCharacterWalksThroughAControllerOfItsMovesShapes) {
  // Without the parameter the moves and the potential checks carry it.
  man_->CreatePhysics();
  EXPECT_EQ(man_->characterController, nullptr);
  EXPECT_EQ(man_->GetPhysicsController(), nullptr);

  newChar_.on = true;
  man_->CreatePhysics();
  ASSERT_NE(man_->characterController, nullptr);
  EXPECT_EQ(man_->GetPhysicsController(), man_->characterController);
  const auto& controller = static_cast<const zrn::BulletCharacterBase&>(*man_->characterController);
  EXPECT_EQ(controller.GetInteractionLayer(0), 16);
  EXPECT_EQ(controller.GetMass(), man_->GetMass());
  const Vector3 at = controller.GetTransform().position;
  EXPECT_NEAR(at.x, 20.0f, 1e-3f);
  EXPECT_NEAR(at.z, 30.0f, 1e-3f);
  // The body is one of the shapes the current move gives the character.
  const ManType::MoveCollisionShapes* const shapes = man_->GetMoveCollisionShapes(-1);
  ASSERT_NE(shapes, nullptr);
  const btCollisionShape* const body = controller.Ghost().getCollisionShape();
  EXPECT_TRUE(body == shapes->shapeA || body == shapes->shapeB);

  // A second call keeps the one it has.
  zrn::PhysicsCharacterCtrl* const first = man_->characterController;
  man_->CreatePhysics();
  EXPECT_EQ(man_->characterController, first);

  // A ragdoll takes the controller's place, and none is made after it.
  NameSkeleton(kHumanSkeleton);
  man_->SetDamageRaw(1.0f);
  ASSERT_NE(man_->StartRagdoll(), nullptr);
  EXPECT_EQ(man_->characterController, nullptr);
  man_->CreatePhysics();
  EXPECT_EQ(man_->characterController, nullptr);
}

// The head layer takes each precise step of the upkeep, and a dead
// character's head gets the dead state's grimace.
class RecordingHeadLayer final : public ManHeadLayer {
 public:
  RecordingHeadLayer() : previous_(InstallManHeadLayer(this)) {}
  ~RecordingHeadLayer() override { InstallManHeadLayer(previous_); }
  bool HasLipSyncFrames(const Man&) const override { return lipSync; }
  void Simulate(Man&, ManHeadState&, float deltaT, int32_t, bool dead) override {
    ++steps;
    lastDeltaT = deltaT;
    lastDead = dead;
  }
  bool lipSync = false;
  int32_t steps = 0;
  float lastDeltaT = 0.0f;
  bool lastDead = false;

 private:
  ManHeadLayer* previous_;
};

TEST_F(ManRagdollTest, TheHeadIsSteppedOnPreciseStepsAndADeadOneTakesTheDeadGrimace) {
  RecordingHeadLayer heads;
  // A sentence on the radio: the character speaks.
  man_->radioSentence = Ref<RefCount>(new RefCount());
  struct Case {
    int32_t precision;
    bool lipSync;
    int32_t steps;
    bool speaking;
  };
  for (const Case c : {Case{0, false, 1, true}, Case{-1, true, 1, false}, Case{1, false, 0, true}}) {
    heads.steps = 0;
    heads.lipSync = c.lipSync;
    man_->BasicSimulation(0.25f, c.precision);
    EXPECT_EQ(heads.steps, c.steps) << c.precision;
    EXPECT_EQ(man_->head.speaking, c.speaking) << c.precision;
  }
  EXPECT_EQ(heads.lastDeltaT, 0.25f);
  EXPECT_FALSE(heads.lastDead);
  man_->radioSentence = nullptr;

  man_->SetDamageRaw(1.0f);
  man_->grimace.wantedGrimace = 3;
  // Without a head type the grimace is left alone.
  man_->BasicSimulation(0.25f, 0);
  EXPECT_TRUE(heads.lastDead);
  EXPECT_EQ(man_->grimace.wantedGrimace, 3);
  head_type_test::HeadTypeFixture headTypes;
  man_->headType = headTypes.Load("Mourning", R"(class Neutral { type = "rtm"; anim = "n.rtm"; };
                                                 class Dead { type = "rtm"; anim = "d.rtm"; };)", {"head"});
  ASSERT_TRUE(man_->headType);
  man_->BasicSimulation(0.25f, 1);
  EXPECT_EQ(man_->grimace.wantedGrimace, 3);
  EXPECT_EQ(man_->head.DefaultGrimace(), -1) << "only a precise step";
  man_->BasicSimulation(0.25f, 0);
  EXPECT_EQ(man_->grimace.wantedGrimace, -1);
  EXPECT_EQ(man_->head.DefaultGrimace(), 1) << "the head type's dead grimace";
  man_->headType = nullptr;
}

}  // namespace
}  // namespace man_ragdoll_test
