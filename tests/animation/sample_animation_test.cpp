// The sample's skeleton definitions, clips and compiled system: what the
// animation builder makes of their descriptions, three skeletons whose
// bones all get global indices, clips whose every track binds, walks and
// runs moving the movement bone forward at their speeds, and the infected's
// system served by the resource manager and stepped as the game steps it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "core/name_hash_crc.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"
#include "tools/anim_builder/skeleton_description.h"
#include "tools/pack_writer/pack_writer.h"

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

// What the infected register for their steps: the two flag arguments'
// values, per call.
class StepRecorder final : public AnimFunctionHandler {
 public:
  void Call(AnimGraphContext& graph, std::span<const int32_t> arguments) override {
    std::vector<int32_t> values;
    for (const int32_t slot : arguments) values.push_back(AnimReadInt(graph, slot));
    calls.push_back(values);
  }
  std::vector<std::vector<int32_t>> calls;
};

TEST(SampleAnimationTest, TheInfectedSystemIsServedAndSteppedAsTheGameDoes) {
  const std::string bytes = vorn::test::ReadSourceFile(kPack / "infected/infected.ag");
  EXPECT_EQ(bytes, Built("infected_graph.json")) << "the file is what the builder makes";

  animation_test::LogLines log;
  AnimCore core(nullptr, 0);
  AnimationSystem bones;
  ASSERT_TRUE(bones.LoadSkeletonsFromText("skeletons.anim.xml",
                                          vorn::test::ReadSourceFile(kPack / "cfg/skeletons.anim.xml")));
  SetCurrentAnimationSystem(&bones);
  vorn::test::TempDir folder;
  tools::PackWriter pack;
  ASSERT_TRUE(pack.AddFile("anims/infected/infected.ag", bytes));
  const std::string archive = folder.Write("anims.pac", pack.Finish()).string();
  IFileSystemPosix fileSystem(false);
  fileSystem.AddPath(archive.c_str(), 0, "anims", 10, 0);
  SetFileSystem(&fileSystem);
  InstallAnimationResourceLoaders(&MakeANMResourceLoader, &MakeAnimSysResourceLoader);
  auto manager = std::make_unique<IResourceManager>();
  InstallAnimationResourceLoaders(nullptr, nullptr);

  ResourceObject* const object = manager->GetObject(ResourceName::FromName("anims/infected/infected.ag"), 0);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->IsKindOf(&AnimSystem::kTypeInfo));
  const auto& system = static_cast<const AnimSystem&>(*object);
  ASSERT_TRUE(system.HasRoot());
  EXPECT_EQ(system.Version(), 43u) << "the newest layout";
  const AnimSkeleton* const infected = bones.FindSkeleton("Infected");
  ASSERT_NE(infected, nullptr);
  for (const int32_t id : system.BoneIds()) {
    EXPECT_GE(id, 0) << "every bone name resolves";
    EXPECT_GE(infected->LocalIndex(id), 0) << "and is one of the infected's";
  }

  {
    AnimGraphInstance instance(system);
    instance.Update(0.0f);
    StepRecorder steps;
    const AnimValueType flags[] = {AnimValueType::kFlag, AnimValueType::kFlag};
    ASSERT_TRUE(instance.RegisterFunction(AnimFunctionKey("Step", flags), &steps));
    const int32_t speed = instance.Values().FindVariable(CalcNameHash("speed"));
    const int32_t death = instance.Values().FindVariable(CalcNameHash("death"));
    const int32_t foot = instance.Values().FindVariable(CalcNameHash("foot"));
    ASSERT_GE(speed, 0);
    ASSERT_GE(death, 0);
    ASSERT_GE(foot, 0);

    std::vector<int32_t> boneList;
    std::vector<int32_t> parents;
    for (const AnimSkeletonBone& bone : infected->Bones()) {
      boneList.push_back(bone.globalIndex);
      parents.push_back(parents.empty() ? -1 : 0);
    }
    std::vector<AnimPoseEntry> reference(kAnimGlobalBoneCount);
    for (size_t g = 0; g < reference.size(); ++g) reference[g].position[1] = static_cast<float>(g);
    AnimPoseProgram program;
    // Walking for four steps of 0.2 s: the step event comes every 0.5 s of
    // the node's time while moving, with the foot the game last wrote.
    for (int step = 0; step < 4; ++step) {
      instance.SetFloat(speed, 1.0f);
      instance.SetInt(foot, step);
      instance.Update(0.2f);
      AnimBlockWriter commands;
      instance.WritePoseCommands(commands);
      ASSERT_LE(commands.Size() / sizeof(AnimPoseCommand), kAnimPoseCopiedCommands);
      std::vector<AnimPoseEntry> pose(boneList.size());
      pose[0].position[0] = 5.0f;
      program.Run({commands.Data(), commands.Size()}, {boneList, parents, reference}, pose);
      EXPECT_FLOAT_EQ(pose[0].position[0], 5.0f) << "a void root passes the pose it is given";
      float rotation[4];
      float translation[3];
      instance.GetRootMotion(rotation, translation);
      EXPECT_FLOAT_EQ(rotation[3], 1.0f);
      EXPECT_FLOAT_EQ(translation[2], 0.0f);
    }
    EXPECT_EQ(steps.calls, (std::vector<std::vector<int32_t>>{{2, 0}})) << "once, past 0.5 s";

    // Standing still past 1 s, no step; a death command lives for one update.
    instance.SetFloat(speed, 0.0f);
    instance.SetBool(death, true);
    instance.Update(0.6f);
    EXPECT_TRUE(AnimReadBool(instance, death));
    instance.Update(0.1f);
    EXPECT_FALSE(AnimReadBool(instance, death));
    EXPECT_EQ(steps.calls.size(), 1u);

    // A copy over the network carries the variables and the node's time.
    AnimBlockWriter state;
    instance.SaveState(state);
    AnimGraphInstance copy(system);
    AnimBlockReader reader(state.Data(), state.Size());
    ASSERT_TRUE(copy.LoadState(reader));
    copy.Update(0.0f);
    EXPECT_EQ(AnimReadInt(copy, foot), 3);
    ASSERT_NE(copy.FindInstance(1), nullptr);
    EXPECT_FLOAT_EQ(copy.FindInstance(1)->Time(), instance.FindInstance(1)->Time());
  }
  object->Release();
  manager.reset();
  SetFileSystem(nullptr);
  SetCurrentAnimationSystem(nullptr);
  EXPECT_EQ(log.Count("damaged"), 0u);
}

}  // namespace
}  // namespace zrn
