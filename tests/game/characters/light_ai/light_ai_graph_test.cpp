// A light AI character on the sample infected's graph: its eight functions
// are in the graph's table, the idle's event reaches the agent as the
// character steps, and a walk's root motion carries the stepped state
// forward along the character's heading; its bones stand where the
// graph's pose puts them.

#include <gtest/gtest.h>

#include <cstring>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_instance.h"
#include "core/name_hash_crc.h"
#include "game/characters/light_ai/light_ai_anim_functions.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/light_ai/light_ai_graph_scene.h"

namespace light_ai_graph_test {
namespace {

class LightAIGraphTest : public light_ai_test::LightAITest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graph_->Loaded());
    UseLightAIClasses();
    TypeOf("Driven").animGraph = graph_;
    infected_ = Make("Driven");
    infected_->CreateAIAgent();
    brains_.log.clear();
  }
  void TearDown() override {
    infected_ = nullptr;
    TypeOf("Driven").animGraph = nullptr;
  }

  Ref<light_ai_graph_scene::InfectedGraph> graph_{new light_ai_graph_scene::InfectedGraph};
  Ref<LightAI> infected_;
};

TEST_F(LightAIGraphTest, TheEightFunctionsAreInTheGraphsTableFirst) {
  ASSERT_TRUE(infected_->animGraphInstance);
  zrn::AnimFunctionTable& table = infected_->animGraphInstance->Functions();
  struct Row {
    const char* name;
    int32_t arguments;
  };
  for (const Row row : {Row{"OnDeath", 0}, Row{"AddDamageSphere", 3}, Row{"AddDamageSphereWithAmmo", 4},
                        Row{"AddNoise", 2}, Row{"AIAnimationEvent", 1}, Row{"PlaySound", 1}, Row{"Step", 2},
                        Row{"OnMoveAnimChange", 1}}) {
    EXPECT_FALSE(table.Register(LightAIAnimFunctionKey(row.name, row.arguments), nullptr)) << row.name << " is taken";
  }
  EXPECT_EQ(brains_.controllers.size(), 1u);
}

TEST_F(LightAIGraphTest, TheIdlesEventReachesTheAgentAsTheCharacterSteps) {
  for (int step = 0; step < 25; ++step) infected_->Simulate(0.1f, 0);
  const std::string idle = "event " + std::to_string(CalcNameHash("idle"));
  EXPECT_GE(std::count(brains_.log.begin(), brains_.log.end(), idle), 1);
  EXPECT_GE(std::count(brains_.log.begin(), brains_.log.end(), "controller update"), 25);
  EXPECT_EQ(infected_->ManState().poseFormat, ManVisualState::kPoseToDecode) << "each step's pose waits to be decoded";
  // The character's own state holds the pose of its last step.
  zrn::AnimBlockWriter last;
  infected_->animGraphInstance->WritePoseCommands(last);
  ASSERT_GT(last.Size(), 0u);
  ASSERT_LE(last.Size(), ManVisualState::kPackedPoseBytes);
  EXPECT_EQ(std::memcmp(infected_->ManState().packedPose.data(), last.Data(), last.Size()), 0);
  EXPECT_EQ(infected_->ManState().Position(), Vector3()) << "without a controller it is not moved";
}

TEST_F(LightAIGraphTest, AWalksRootMotionCarriesTheStateAlongTheHeading) {
  zrn::AnimGraphInstance& instance = *infected_->animGraphInstance;
  const int32_t speed = instance.Values().FindVariable(CalcNameHash("speed"));
  ASSERT_GE(speed, 0);
  Matrix4 facingX = kIdentityMatrix4;
  facingX.SetDirectionAndUpAt(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  infected_->SetTransform(facingX);
  ManVisualState state(infected_->ManState());
  for (int step = 0; step < 40; ++step) {
    instance.SetFloat(speed, 1.0f);
    ASSERT_TRUE(infected_->StepAnimation(0.05f, state));
  }
  EXPECT_GT(state.Position().x, 0.5f) << "forward is +x";
  EXPECT_NEAR(state.Position().z, 0.0f, 0.2f);
  EXPECT_GT(state.Speed().x, 0.0f);
  EXPECT_EQ(infected_->ManState().Position(), Vector3()) << "only the stepped state moved";
}

// The bones a damage sphere or an attack's reach ask for answer the pose
// of the character's graph, not its own place.
TEST_F(LightAIGraphTest, ItsBonesStandWhereTheGraphsPosePutsThem) {
  ASSERT_GT(graph_->BoneCount(), 1u);
  // The idle turns this bone and keeps its reference place.
  graph_->RaiseBone(1, 1.6f);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(10.0f, 2.0f, 20.0f);
  infected_->SetTransform(placed);
  infected_->Simulate(0.1f, 0);
  const Vector3 bone = infected_->GetBonePosition(1);
  EXPECT_NEAR(bone.y, 3.6f, 0.2f) << "1.6 m over its feet";
  EXPECT_NEAR(bone.x, 10.0f, 0.2f);
  EXPECT_NEAR(bone.z, 20.0f, 0.2f);
}

}  // namespace
}  // namespace light_ai_graph_test
