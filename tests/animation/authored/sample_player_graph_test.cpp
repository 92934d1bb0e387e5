// The sample's player graph: its files are what the animation builder
// makes of their descriptions, and, served by the resource manager over
// the human clips, it idles, walks and runs as "MovementSpeed" rises,
// moving the character forward, and plays its action once on
// "CMD_Action" with "TagActions" among the tags while it runs.

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_set.h"
#include "core/clock.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace sample_player_graph_test {

namespace fs = std::filesystem;

// Checks the sample's player animation in two steps: the files in the pack must equal, byte for
// byte, what the builder makes of their descriptions, and the graph in the pack must then play as
// intended. The fixture mounts the pack, loads graph and instance, waits for the clips and takes a
// control and an evaluator from the core. A test writes a variable or issues a command on the
// control, evaluates the "Player" node frame by frame, and reads the pose, tags and events that
// come out. Every pose goes back to the evaluator.
const fs::path kPlayerDescriptions = "data/sample/source/animation";
const fs::path kPlayerPack = "data/sample/source/engine_pack";

TEST(SamplePlayerGraphFilesTest, TheFilesAreWhatTheBuilderMakes) {
  animation_test::LogLines log;
  vorn::test::TempDir folder;
  const fs::path descriptions = vorn::test::SourceTree() / kPlayerDescriptions;
  const struct {
    const char* description;
    const char* file;
  } files[] = {
      {"human_action.json", "Anims/human/action.anm"},
      {"player_set.json", "Anims/human/player.ast"},
      {"player_instance.json", "Anims/human/player.asi"},
  };
  for (const auto& each : files) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(vorn::test::ReadSourceFile(kPlayerDescriptions / each.description),
                                                           descriptions.string(), error);
    // Stops at the first description that does not build, since comparing an empty result would
    // only hide the builder's error.
    ASSERT_FALSE(bytes.empty()) << each.description << ": " << error;
    EXPECT_EQ(bytes, vorn::test::ReadSourceFile(kPlayerPack / each.file)) << each.file;
    folder.Write(each.file, bytes);
  }
  std::string error;
  // One call writes both graph files compared below: player.agr itself and the states file, whose
  // path is taken from the folder player.agr is written to.
  ASSERT_TRUE(anim_builder::BuildAnimationFile((descriptions / "player_graph.json").string(),
                                               (folder.Path() / "player.agr").string(), error))
      << error;
  for (const char* file : {"player.agr", "Anims/human/player_states.agr"})
    EXPECT_EQ(vorn::test::TempDir::Read(folder.Path() / file), vorn::test::ReadSourceFile(kPlayerPack / file)) << file;
}

class SamplePlayerGraphTest : public ::testing::Test {
 protected:
  // Brings things up in order of need: skeletons, file system, manager, core, then the resources.
  SamplePlayerGraphTest() {
    EXPECT_TRUE(bones_.LoadSkeletonsFromText(
        "skeletons.anim.xml", vorn::test::ReadSourceFile(kPlayerPack / "Anims/cfg/skeletons.anim.xml")));
    SetCurrentAnimationSystem(&bones_);
    EXPECT_TRUE(fileSystem_.AddPath((vorn::test::SourceTree() / kPlayerPack).c_str(), 0, "engine", 10, 0));
    SetFileSystem(&fileSystem_);
    // The clip loader is hooked in only while the manager is made and made current, then taken out
    // again, so it must be set before the constructor runs and does not linger for managers made
    // by other tests.
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
    manager_ = std::make_unique<IResourceManager>();
    manager_->MakeCurrent();
    InstallAnimationResourceLoaders(nullptr, nullptr);
    core_ = std::make_unique<AnimCore>(nullptr, 0);
    graph_ = Get<IAnimGraph>("player.agr");
    instance_ = Get<IAnimSetInstance>("Anims/human/player.asi");
    // Leaves control_ and evaluator_ null, which the tests assert on and the destructor allows
    // for. Clip would dereference a null instance_ below.
    if (graph_ == nullptr || instance_ == nullptr) return;
    // Clips may still be loading after the instance is there. Updating the manager lets them
    // finish; each clip has up to 30 seconds, and one that runs out of time is left for the tests
    // to fail on.
    for (const char* source : {"action", "idle", "run", "walk"}) {
      const Animation* const clip = Clip(source);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (clip != nullptr && (manager_->GetPendingLoadCount() != 0 || clip->PendingLoad() != nullptr) &&
             std::chrono::steady_clock::now() < deadline) {
        manager_->Update(GetPerformanceTicks(), 15.0);
        std::this_thread::yield();
      }
    }
    control_ = core_->CreateGraphControl(graph_, -1, nullptr);
    evaluator_ = core_->AcquireEvaluator();
  }
  // Evaluator and control belong to the core and are given back while it exists; the held
  // resources are released while the manager does.
  ~SamplePlayerGraphTest() override {
    if (evaluator_ != nullptr) core_->ReleaseEvaluator(evaluator_);
    if (control_ != nullptr) core_->DestroyGraphControl(control_);
    for (ResourceObject* object : held_) object->Release();
    // The manager first: its loader thread may still be reading a clip
    // that interns its names in the core.
    manager_.reset();
    core_.reset();
    SetFileSystem(nullptr);
    SetCurrentAnimationSystem(nullptr);
  }

  template <typename Kind>
  Kind* Get(const char* name) {
    ResourceObject* const object = manager_->GetObject(std::string_view(name), 0);
    if (object == nullptr) return nullptr;
    // Held before the kind is checked, so an object of the wrong kind is released as well.
    held_.push_back(object);
    return object->IsKindOf(&Kind::kTypeInfo) ? static_cast<Kind*>(object) : nullptr;
  }
  // Goes from the source name to the template's index for it, from there to the animation the
  // instance resolves it to, and on to the clip. It needs instance_ to be non-null.
  const Animation* Clip(const char* source) const {
    return instance_->GetAnimation(instance_->ResolveSource(instance_->Template()->FindSource(source), {}));
  }
  void SetSpeed(float speed) {
    const int32_t index = control_->Controls().FindVariable(AnimFindName("MovementSpeed"));
    ASSERT_GE(index, 0);
    // Values are 32-bit integer slots, and a float variable keeps its bit pattern there. Speed 1.0
    // is stored as 0x3F800000; a plain conversion would store 1, which reads back as a float close
    // to zero.
    control_->Values()[static_cast<size_t>(index)] = std::bit_cast<int32_t>(speed);
  }
  bool HasTag(const AnimEvalInfo& info, const char* tag) const {
    const int32_t id = AnimFindName(tag);
    for (uint32_t i = 0; i < info.tagCount; ++i)
      if (info.tags[i] == id) return true;
    return false;
  }
  // How far the pose's bones are from the clip sampled at the time.
  float DistanceTo(const AnimPose& pose, const char* source, float time) {
    AnimPose* const expected = evaluator_->SampleAnimation(*Clip(source), time, 1);
    float worst = 0.0f;
    for (uint32_t i = 0; i < expected->count; ++i) {
      const AnimBoneTransform& want = expected->bones[i];
      for (uint32_t j = 0; j < pose.count; ++j) {
        if (pose.bones[j].BoneIndex() != want.BoneIndex() || !want.HasRotation()) continue;
        const Quaternion& a = pose.bones[j].rotation;
        const Quaternion& b = want.rotation;
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation.
        const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        // Rounding can take the dot slightly above 1; the cap keeps the distance from going
        // negative.
        worst = std::max(worst, 1.0f - std::min(dot, 1.0f));
      }
    }
    evaluator_->ReleasePose(expected);
    return worst;
  }

  animation_test::LogLines log_;
  AnimationSystem bones_;
  IFileSystemPosix fileSystem_{false};
  std::unique_ptr<IResourceManager> manager_;
  std::unique_ptr<AnimCore> core_;
  std::vector<ResourceObject*> held_;
  // Graph and instance are borrowed: the references in held_ keep them alive.
  IAnimGraph* graph_ = nullptr;
  IAnimSetInstance* instance_ = nullptr;
  IAnimGraphControl* control_ = nullptr;
  AnimEvaluator* evaluator_ = nullptr;
};

TEST_F(SamplePlayerGraphTest, RisingSpeedGoesFromIdleThroughWalkToRunMovingForward) {
  ASSERT_NE(graph_, nullptr);
  ASSERT_NE(instance_, nullptr);
  ASSERT_TRUE(graph_->LastLoadSucceeded());
  ASSERT_NE(evaluator_, nullptr);
  for (const char* source : {"idle", "walk", "run"}) ASSERT_NE(Clip(source), nullptr) << source;
  AnimNode* const root = graph_->FindNode("Player");
  ASSERT_NE(root, nullptr);
  constexpr float kStep = 1.0f / 30.0f;
  struct Seen {
    float time;
    float speed;
    float forward;
    float idle;
    float walk;
    float run;
  };
  std::vector<Seen> seen;
  for (int frame = 0; frame < 60; ++frame) {
    const float time = static_cast<float>(frame) * kStep;
    // Rises by 0.05 a frame: 0 at frame 0, 1.0 at frame 20, 2.0 at frame 40 and 2.95 at the last,
    // frame 59.
    const float speed = 3.0f * time / 2.0f;
    SetSpeed(speed);
    AnimEvalInfo info;
    AnimPose* const pose = evaluator_->Evaluate(time, kStep, instance_, control_, root, &info, nullptr);
    ASSERT_NE(pose, nullptr) << "frame " << frame;
    EXPECT_TRUE(HasTag(info, "TagErected")) << frame;
    EXPECT_FALSE(HasTag(info, "TagActions")) << frame;
    // Evaluate advances by the step, so the pose belongs to the end of the frame: frame 0 is
    // compared at 1/30 s. The remainder wraps the time into a loop of one second.
    const float at = std::fmod(time + kStep, 1.0f);
    // Root translation is the movement of one step, so dividing by the step gives speed per
    // second: 0.05 along z in a frame is 1.5. The distances read the pose, which is why it is
    // released only afterwards.
    seen.push_back({time, speed, pose->HasRootTranslation() ? pose->rootTranslation.z / kStep : 0.0f,
                    DistanceTo(*pose, "idle", at), DistanceTo(*pose, "walk", at), DistanceTo(*pose, "run", at)});
    evaluator_->ReleasePose(pose);
  }
  // Before the first transition: idle, standing still.
  EXPECT_LT(seen[0].idle, 1e-5f);
  EXPECT_NEAR(seen[0].forward, 0.0f, 1e-3f);
  // The speed value 1 is the walk, 2 the run (the move command's values
  // for a walk and a run); the state's fade is long over by then. The
  // character moves at each clip's own speed.
  const Seen& walking = seen[20];
  EXPECT_NEAR(walking.speed, 1.0f, 1e-4f);
  EXPECT_LT(walking.walk, 1e-4f);
  // Shows that the idle and walk clips really differ, without which the match with the walk would
  // prove little.
  EXPECT_GT(walking.idle, 1e-3f);
  EXPECT_NEAR(walking.forward, 1.5f, 0.05f);
  // Frame 41 is the first with a speed clearly above 2; from there to the end each frame must be
  // the pure run.
  for (size_t frame = 41; frame < seen.size(); ++frame) {
    EXPECT_LT(seen[frame].run, 1e-4f) << frame;
    EXPECT_NEAR(seen[frame].forward, 4.5f, 0.1f) << frame;
  }
  for (size_t frame = 1; frame < seen.size(); ++frame)
    EXPECT_GE(seen[frame].forward, seen[frame - 1].forward - 0.05f) << "the speed never falls back, frame " << frame;
}

TEST_F(SamplePlayerGraphTest, TheActionCommandPlaysTheActionOnce) {
  ASSERT_NE(graph_, nullptr);
  ASSERT_NE(evaluator_, nullptr);
  ASSERT_NE(Clip("action"), nullptr);
  AnimNode* const root = graph_->FindNode("Player");
  ASSERT_NE(root, nullptr);
  const AnimGraphCommand* command = nullptr;
  for (const AnimGraphCommand& each : control_->Controls().commands)
    if (each.nameId == AnimFindName("CMD_Action")) command = &each;
  ASSERT_NE(command, nullptr);
  constexpr float kStep = 1.0f / 30.0f;
  std::vector<int> actionFrames;
  float hitTime = -1.0f;
  for (int frame = 0; frame < 90; ++frame) {
    // Issued before this frame's evaluation, by the id the graph gives the command rather than by
    // its name id.
    if (frame == 10) control_->IssueCommand(command->id, 0, 0.0f);
    AnimEvalInfo info;
    AnimPose* const pose =
        evaluator_->Evaluate(static_cast<float>(frame) * kStep, kStep, instance_, control_, root, &info, nullptr);
    ASSERT_NE(pose, nullptr);
    evaluator_->ReleasePose(pose);
    // The game ages a command out after the update that saw it.
    control_->ClearCommands();
    if (HasTag(info, "TagActions")) actionFrames.push_back(frame);
    // Keeps the time of the latest "hit"; the starting value of -1 remains if it never fires and
    // fails the last check.
    for (uint32_t i = 0; i < info.eventCount; ++i)
      if (info.events[i].nameId == AnimFindName("hit")) hitTime = static_cast<float>(frame) * kStep;
  }
  ASSERT_FALSE(actionFrames.empty());
  // The command must take effect in the very evaluation that first sees it.
  EXPECT_EQ(actionFrames.front(), 10);
  // One second of action, left once less than 0.1 s of it remains.
  EXPECT_EQ(actionFrames.back() - actionFrames.front() + 1, static_cast<int>(actionFrames.size())) << "without a gap";
  // 0.9 s is 27 frames, with two frames of leeway either way. The action is thus over well before
  // frame 90, so a second playing would show as a gap or as too many frames.
  EXPECT_NEAR(static_cast<float>(actionFrames.size()) * kStep, 0.9f, 2 * kStep);
  EXPECT_GT(hitTime, 10 * kStep) << "its event fired while it played";
}

}  // namespace sample_player_graph_test
}  // namespace zrn
