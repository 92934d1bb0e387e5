// The sample's skeleton definitions and clips: what the animation builder
// makes of their descriptions, three skeletons whose bones all get global
// indices, and clips whose every track binds, walks and runs moving the
// movement bone forward at their speeds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/source_tree.h"
#include "tools/anim_builder/anim_builder.h"
#include "tools/anim_builder/skeleton_description.h"

namespace zrn {
namespace {

namespace fs = std::filesystem;

const fs::path kDescriptions = "data/sample/source/animation";
const fs::path kPack = "data/sample/source/engine_pack/Anims";

std::string Built(const std::string& description) {
  std::string error;
  const std::string bytes = anim_builder::BuildAnimation(
      vorn::test::ReadSourceFile(kDescriptions / description),
      (vorn::test::SourceTree() / kDescriptions).string(), error);
  EXPECT_FALSE(bytes.empty()) << description << ": " << error;
  return bytes;
}

TEST(SampleAnimationTest, TheSkeletonsAreTheHumanBoneSetAndTwoMore) {
  const std::string xml = vorn::test::ReadSourceFile(kPack / "cfg/skeletons.anim.xml");
  EXPECT_EQ(xml, Built("skeletons.json")) << "the file is what the builder makes";
  animation_test::LogLines log;
  AnimationSystem system;
  ASSERT_TRUE(system.LoadSkeletonsFromText("skeletons.anim.xml", xml));
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  ASSERT_EQ(system.Skeletons().size(), 3u);

  skeleton_description::BoneSet human;
  std::string error;
  ASSERT_TRUE(skeleton_description::ReadSkeletonFile(
      (vorn::test::SourceTree() / "data/sample/models/human_skeleton.json").string(), human, error))
      << error;
  const AnimSkeleton* const skeleton = system.FindSkeleton("Human");
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->Bones().size(), human.bones.size() + 1);
  for (size_t i = 0; i < human.bones.size(); ++i) EXPECT_EQ(skeleton->Bones()[i].name, human.bones[i].name);
  for (const char* name : {"Human", "Infected", "Animal"}) {
    const AnimSkeleton* const each = system.FindSkeleton(name);
    ASSERT_NE(each, nullptr) << name;
    for (const AnimSkeletonBone& bone : each->Bones()) EXPECT_GE(bone.globalIndex, 0) << name << "." << bone.name;
    EXPECT_GE(each->FindBone("entityposition"), 0) << name;
  }
  EXPECT_TRUE(system.IsMovementBone(system.FindBoneIndex("EntityPosition")));
}

TEST(SampleAnimationTest, EveryClipBindsAndMovesAtItsSpeed) {
  animation_test::LogLines log;
  AnimCore core(nullptr, 0);
  AnimationSystem system;
  ASSERT_TRUE(system.LoadSkeletonsFromText("skeletons.anim.xml",
                                           vorn::test::ReadSourceFile(kPack / "cfg/skeletons.anim.xml")));
  struct Case {
    const char* skeleton;
    const char* clip;
    float speed;
  };
  const Case cases[] = {{"human", "idle", 0.0f},    {"human", "walk", 1.5f},    {"human", "run", 4.5f},
                        {"infected", "idle", 0.0f}, {"infected", "walk", 1.0f}, {"infected", "run", 5.0f},
                        {"animal", "idle", 0.0f},   {"animal", "walk", 1.2f},   {"animal", "run", 7.0f}};
  for (const Case& test : cases) {
    const std::string name = std::string(test.skeleton) + "/" + test.clip + ".anm";
    const std::string bytes = vorn::test::ReadSourceFile(kPack / name);
    EXPECT_EQ(bytes, Built(std::string(test.skeleton) + "_" + test.clip + ".json")) << name;
    const auto clip = CountedRef<Animation>::Adopt(new Animation());
    ASSERT_TRUE(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system, &core)) << name;
    EXPECT_GE(clip->Tracks().size(), 2u) << name;
    const AnimTrack* const movement = clip->MovementTrack();
    ASSERT_NE(movement, nullptr) << name;
    float first[7];
    float last[7];
    movement->FirstKey(first);
    movement->LastKey(last);
    EXPECT_NEAR((last[6] - first[6]) / clip->Length(), test.speed, 1e-3f) << name;
  }
  EXPECT_EQ(log.Count("undefined bone"), 0u);
}

}  // namespace
}  // namespace zrn
