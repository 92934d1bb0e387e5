// The sample's character class as the sample configuration writes it, on
// the survivor model built from its description: every key a character
// type reads is there, and the type binds its moves, gestures, skeleton,
// capsules and limb chains, each moves type and animation read once.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/characters/man/man_type.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "modelanim/skeletal/collision_capsule.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/support/source_tree.h"

namespace man_type_test {
namespace {

class SampleCharacterTest : public ManTypeTest {
 protected:
  SampleCharacterTest() {
    const std::string text = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    EXPECT_FALSE(text.empty());
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(text));
    bank_.SetConfig(&global_.Config());
    EnterSurvivorModel("structures\\survivor_sample");
    // The moves' collision shape is the sample's skinned character, read
    // through the shape bank as the server reads it (no bank flags).
    EnterSampleModel("data/sample/models/characters/human.json", "structures\\characters\\human", 0);
    previousCapsules_ = InstallCapsuleModels(nullptr);
  }
  ~SampleCharacterTest() override { InstallCapsuleModels(previousCapsules_); }

  CapsuleModelSource* previousCapsules_ = nullptr;
};

TEST_F(SampleCharacterTest, TheSoldierClassBindsEverythingOnceWithoutAMissingKey) {
  const auto* const man = dynamic_cast<const ManType*>(BoundType("SurvivorSoldier_Sample"));
  ASSERT_NE(man, nullptr);
  for (const vorn::test::RecordedCall& call : recorder_.Calls()) {
    // The test's stand-in skeleton is no part of the sample.
    if (call.text.find("CfgSkeletons/test") != std::string::npos) continue;
    EXPECT_EQ(call.text.find("No entry"), std::string::npos) << call.text;
    EXPECT_EQ(call.text.find("stand-in"), std::string::npos) << call.text;
    EXPECT_EQ(call.text.find("No geometry level"), std::string::npos) << call.text;
  }
  ASSERT_TRUE(man->moveType);
  EXPECT_STREQ(man->moveType->GetName().CStr(), "CfgMovesHumanSample");
  ASSERT_TRUE(man->gestureType);
  EXPECT_STREQ(man->gestureType->GetName().CStr(), "CfgGesturesHumanSample");
  EXPECT_GE(man->moveType->NewMoveId(true, "GestureSalute"), 0);
  EXPECT_GE(man->moveType->ActionIndex(ManAction::Salute), 0);
  EXPECT_EQ(man->moveType->ActionIndex(ManAction::Surrender), -1);

  const LODShape* const model = man->GetShape();
  ASSERT_NE(model, nullptr);
  // The survivor is modelled standing on its origin and keeps it: the
  // character's place is its feet, where its controller stands it.
  EXPECT_NEAR(model->minMax[0].y, 0.0f, 1e-4f);
  EXPECT_NEAR(model->boundingCenter.SquaredSize(), 0.0f, 1e-8f);
  const Shape* const geometry = model->LevelShape(model->geometryLevel);
  ASSERT_NE(geometry, nullptr);
  EXPECT_NEAR(geometry->BoxMinimum().y, 0.0f, 1e-4f);
  ASSERT_TRUE(model->skeleton);
  EXPECT_EQ(model->skeleton.Get(), man->moveType->GetSkeleton().Get());

  const MoveInfoMan* const stand = man->moveType->GetManMoveInfo(man->moveType->GetMoveId("stand"));
  const MoveInfoMan* const walk = man->moveType->GetManMoveInfo(man->moveType->GetMoveId("walk"));
  ASSERT_NE(stand, nullptr);
  ASSERT_NE(walk, nullptr);
  ASSERT_TRUE(stand->collisionShape);
  EXPECT_EQ(stand->collisionShape.Get(), walk->collisionShape.Get()) << "one capsule set for the model";
  // The shape bank's model serves the capsules, so the fixture's recording
  // source is never asked; the capsule reads the shape's geometry level:
  // the four points of the collision pattern and both components.
  EXPECT_EQ(capsules_.loads.count("structures\\characters\\human.p3d"), 0u);
  ASSERT_TRUE(stand->collisionShape->IsInitialized());
  const AutoArray<Vector3>& corners = stand->collisionShape->Points();
  ASSERT_EQ(corners.Size(), 4);
  EXPECT_NEAR(corners[0].y - corners[1].y, 1.75f, 1e-4f) << "head_top above the feet";
  EXPECT_NEAR(corners[2].x - corners[3].x, 1.5f, 1e-4f) << "hand_l beside hand_r";
  const AutoArray<bool>& components = stand->collisionShape->Components();
  ASSERT_EQ(components.Size(), 2);
  EXPECT_TRUE(components[0]);
  EXPECT_TRUE(components[1]);

  EXPECT_TRUE(man->ikHandLeft.HasRestPose());
  EXPECT_TRUE(man->ikHandRight.HasRestPose());
  EXPECT_TRUE(man->ikLegsLeft.HasRestPose());
  EXPECT_TRUE(man->ikLegsRight.HasRestPose());
  EXPECT_GE(man->weaponBoneIndex, 0);
  EXPECT_EQ(man->collisionVertexIndex.Size(), 4);
  for (const int32_t vertex : man->collisionVertexIndex) EXPECT_GE(vertex, 0);
  ASSERT_TRUE(man->talkTopics);
  EXPECT_NE(man->talkTopics->FindTopic("greeting"), nullptr);

  std::map<std::string, int> requests;
  for (const moves_test::FakeAnimations::Request& request : animations_.requests) ++requests[request.name];
  EXPECT_EQ(requests["structures\\anims\\stand.rtm"], 1);
  EXPECT_EQ(requests["structures\\anims\\salute.rtm"], 1);
  for (const auto& [name, count] : requests) EXPECT_EQ(count, 1) << name;
}

}  // namespace
}  // namespace man_type_test
