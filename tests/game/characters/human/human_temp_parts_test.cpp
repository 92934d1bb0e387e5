// The human character's controller box, its bone attachments and its
// camera point.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/characters/human/human_temp_parts.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace human_temp_parts_test {
namespace {

// The expected top is the box's size, not its upper edge: maxY minus minY, but no less than 0.4.
// So -0.5 to 1.5 gives 2.0, while 0.0 to 0.1 and 0.2 to 0.3 are both lifted to 0.4. The floor
// stays at 0.4 whatever minY is, and x and z pass through unchanged.
TEST(HumanControllerBoxTest, TheFloorIsAtFourTenthsAndTheBoxAtLeastThatHigh) {
  const struct {
    float minY;
    float maxY;
    float height;
  } cases[] = {{0.0f, 1.8f, 1.8f}, {0.0f, 0.1f, 0.4f}, {-0.5f, 1.5f, 2.0f}, {0.2f, 0.3f, 0.4f}};
  for (const auto& each : cases) {
    const gamelib::AnimPhysBox box = HumanControllerBox(Vector3(-0.3f, each.minY, -0.2f), Vector3(0.3f, each.maxY, 0.2f));
    EXPECT_FLOAT_EQ(box.minimum.y, 0.4f) << each.maxY;
    EXPECT_FLOAT_EQ(box.maximum.y, each.height) << each.maxY;
    EXPECT_FLOAT_EQ(box.minimum.x, -0.3f);
    EXPECT_FLOAT_EQ(box.maximum.z, 0.2f);
  }
}

TEST(HumanCameraPointTest, TwoUpAndTwoBehind) {
  Matrix4 transform;
  transform.SetIdentity();
  // A quarter turn takes the forward direction off the world's z axis, so stepping back along z
  // instead of along the character's own direction would show. The height is 1 + 2 = 3.
  transform.orientation.SetRotationY(1.5707964f);
  transform.position = Vector3(10.0f, 1.0f, 5.0f);
  const Vector3 point = HumanCameraPoint(transform);
  EXPECT_NEAR(point.x, 10.0f - 2.0f * transform.orientation.Direction().x, 1e-5f);
  EXPECT_NEAR(point.y, 3.0f, 1e-5f);
  EXPECT_NEAR(point.z, 5.0f - 2.0f * transform.orientation.Direction().z, 1e-5f);
}

class HumanBoneAttachmentsTest : public ::testing::Test {
 protected:
  // Answers -1 for an unknown name, which is how Build learns that a pair has no bone on this
  // side. The transparent comparator lets the map be searched with a string_view directly.
  HumanBoneAttachments::BoneLookup ModelBones() const {
    return [](std::string_view name) {
      static const std::map<std::string, int32_t, std::less<>> bones = {{"hand", 3}, {"back", 5}};
      const auto found = bones.find(name);
      return found != bones.end() ? found->second : -1;
    };
  }
  HumanBoneAttachments::BoneLookup GraphBones() const {
    return [](std::string_view name) {
      static const std::map<std::string, int32_t, std::less<>> bones = {{"RightHand", 20}, {"Spine3", 4}, {"Head", 6}};
      const auto found = bones.find(name);
      return found != bones.end() ? found->second : -1;
    };
  }
};

// Of the five pairs, "tail" has no model bone and "Nothing" no graph bone, which leaves (3, 20),
// (3, 4) and (5, 4). The later pair of bone 3 stays in the list, but the lookup stops at the
// first. A dropped pair does not claim its bone, so "back" still reaches 4.
TEST_F(HumanBoneAttachmentsTest, UnresolvedPairsDropAndTheFirstPairOfABoneWins) {
  const std::vector<HumanBoneAttachment> pairs = {
      {"hand", "RightHand"}, {"tail", "Head"}, {"back", "Nothing"}, {"hand", "Spine3"}, {"back", "Spine3"}};
  HumanBoneAttachments attachments;
  attachments.Build(pairs, ModelBones(), GraphBones());
  ASSERT_EQ(attachments.Pairs().size(), 3u);
  EXPECT_EQ(attachments.GraphBoneOf(3), 20);
  EXPECT_EQ(attachments.GraphBoneOf(5), 4);
  EXPECT_EQ(attachments.GraphBoneOf(7), -1);
  EXPECT_EQ(attachments.GraphBoneOf(-1), -1);
}

TEST_F(HumanBoneAttachmentsTest, WithoutAnAttachmentTheOutputIsUntouched) {
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType type;
  ASSERT_TRUE(scene.LoadPlayerType(type));
  zrn::test::PlacedEntity owner;
  gamelib::AnimPhysAgent agent(type, &owner);
  agent.BindMesh(*type.GetMeshObject());
  HumanBoneAttachments none;
  Matrix4 out;
  // A zeroed matrix is a value no real pose has, so any write by the failing call would be seen.
  out.SetZero();
  EXPECT_FALSE(none.GetBoneTransform(agent, 3, out));
  EXPECT_EQ(out.position.x, 0.0f);
  EXPECT_EQ(out.orientation.m[0], 0.0f);
  // The figure's head attached to the model's bone 3.
  const zrn::MeshObject& mesh = *type.GetMeshObject();
  // The mesh's own index is turned into the shared bone index, the numbering that the graph side
  // of a pair has to answer in.
  const int32_t head = mesh.GetBoneSharedIndex(static_cast<uint32_t>(mesh.FindIndex("head")));
  ASSERT_GE(head, 0);
  HumanBoneAttachments attachments;
  const std::vector<HumanBoneAttachment> pairs = {{"hand", "head"}};
  attachments.Build(pairs, ModelBones(), [head](std::string_view name) { return name == "head" ? head : -1; });
  // A transform given in the bind pose is carried to the bone's pose,
  // which is still the bind pose while the graph has not moved it.
  const Matrix4 bind = mesh.BindTransform(static_cast<uint32_t>(mesh.FindIndex("head")));
  // The matrix is both input and output: the call reads the transform placed here and overwrites
  // it.
  out = bind;
  ASSERT_TRUE(attachments.GetBoneTransform(agent, 3, out));
  EXPECT_NEAR((out.position - bind.position).Size(), 0.0f, 1e-4f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out.orientation.m[i], bind.orientation.m[i], 1e-4f) << i;
}

}  // namespace
}  // namespace human_temp_parts_test
