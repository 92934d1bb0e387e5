// The sample's skeleton definitions, clips and compiled systems: what the
// animation builder makes of their descriptions, three skeletons whose
// bones all get global indices, clips whose every track binds, walks and
// runs moving the movement bone forward at their speeds, and the
// creatures' systems served by the resource manager, declaring what their
// controller writes, and the infected's stepped as the game steps it.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// Compares the sample's stored animation files with what the builder makes of their descriptions
// now, then uses them the way the engine does. The first tests load skeletons and clips directly.
// SampleSystemTest packs clips and graphs into a temporary archive, mounts it and fetches the
// systems through a resource manager, so its global hooks have to be set and cleared in a fixed
// order. The last test drives an infected through its variables alone and observes it through
// recorded function calls, pose commands, root motion and the node instances that exist.
const fs::path kDescriptions = "data/sample/source/animation";
const fs::path kPack = "data/sample/source/engine_pack/Anims";

// Builder errors are recorded without stopping the test and leave the result empty, so a
// comparison with a stored file fails as well. The builder receives only the description's text,
// which is why the absolute folder is passed beside it.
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
  // Compared as whole text, so editing the description without regenerating the stored file, or
  // the reverse, fails here.
  EXPECT_EQ(xml, Built("skeletons.json")) << "the file is what the builder makes";
  animation_test::LogLines log;
  AnimationSystem system;
  ASSERT_TRUE(system.LoadSkeletonsFromText("skeletons.anim.xml", xml));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  ASSERT_EQ(system.Skeletons().size(), 3u);

  skeleton_description::BoneSet human;
  std::string error;
  ASSERT_TRUE(skeleton_description::ReadSkeletonFile(
      (vorn::test::SourceTree() / "data/sample/models/human_skeleton.json").string(), human, error))
      << error;
  const AnimSkeleton* const skeleton = system.FindSkeleton("Human");
  ASSERT_NE(skeleton, nullptr);
  // One bone more than the model's set. The loop below requires the model's bones to come first
  // and in the same order, so the additional one stands at the end.
  ASSERT_EQ(skeleton->Bones().size(), human.bones.size() + 1);
  for (size_t i = 0; i < human.bones.size(); ++i) EXPECT_EQ(skeleton->Bones()[i].name, human.bones[i].name);
  for (const char* name : {"Human", "Infected", "Animal"}) {
    const AnimSkeleton* const each = system.FindSkeleton(name);
    ASSERT_NE(each, nullptr) << name;
    // A negative index means the bone got no place among the global ones.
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
  // Speeds are net forward distance over clip length, per second; 0 marks a clip that ends where
  // it began.
  const Case cases[] = {{"human", "idle", 0.0f},     {"human", "walk", 1.5f},    {"human", "run", 4.5f},
                        {"human", "death", 0.0f},    {"human", "action", 0.0f},  {"infected", "idle", 0.0f}, {"infected", "walk", 1.0f},
                        {"infected", "run", 5.0f},   {"infected", "death", 0.0f}, {"animal", "idle", 0.0f},
                        {"animal", "walk", 1.2f},    {"animal", "run", 7.0f},    {"animal", "death", 0.0f}};
  for (const Case& test : cases) {
    const std::string name = std::string(test.skeleton) + "/" + test.clip + ".anm";
    const std::string bytes = vorn::test::ReadSourceFile(kPack / name);
    // The description's name joins the two parts with an underscore where the pack has a folder:
    // human/walk.anm comes from human_walk.json.
    EXPECT_EQ(bytes, Built(std::string(test.skeleton) + "_" + test.clip + ".json")) << name;
    const auto clip = CountedRef<Animation>::Adopt(new Animation());
    ASSERT_TRUE(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system, &core)) << name;
    // The movement track alone would not pose anything, so at least one more is required.
    EXPECT_GE(clip->Tracks().size(), 2u) << name;
    const AnimTrack* const movement = clip->MovementTrack();
    ASSERT_NE(movement, nullptr) << name;
    float first[7];
    float last[7];
    movement->FirstKey(first);
    movement->LastKey(last);
    // Element 6 of a key is the position along the forward axis. A 2 s clip at 1.5 per second
    // would have to differ by 3.0 between its first and last key; what happens between them is not
    // looked at.
    EXPECT_NEAR((last[6] - first[6]) / clip->Length(), test.speed, 1e-3f) << name;
  }
  // Checked once after the loop, so it covers the tracks of all the clips loaded above.
  EXPECT_EQ(log.Count("undefined bone"), 0u);
}

// What a creature registers: every call of each function with its
// arguments' values.
class CallRecorder final : public AnimFunctionHandler {
 public:
  // The arguments arrive as slots of the graph, not as values, so they are read during the call,
  // while the graph still holds what the event passed. All go through AnimReadInt whatever their
  // declared type; the tests compare only flags, which carry name hashes.
  void Call(AnimGraphContext& graph, std::span<const int32_t> arguments) override {
    std::vector<int32_t> values;
    for (const int32_t slot : arguments) values.push_back(AnimReadInt(graph, slot));
    calls.push_back(values);
  }
  // One inner list per call in order of arrival, so front() is the earliest call and back() the
  // latest.
  std::vector<std::vector<int32_t>> calls;
};

// The functions the infected and animals register, with the argument
// types of their keys: names travel as flags, durations and radii as
// floats.
struct CreatureFunction {
  const char* name;
  // Part of the function's identity: the key is computed from the name together with these types.
  std::vector<AnimValueType> arguments;
};
const std::vector<CreatureFunction>& CreatureFunctions() {
  using enum AnimValueType;
  // A function-local static is built once and keeps its address, so the returned reference stays
  // valid. The order matters to the caller, which pairs entry i with recorder i.
  static const std::vector<CreatureFunction> functions = {
      {"OnDeath", {}},
      {"AddDamageSphere", {kFloat, kFloat, kFlag}},
      {"AddDamageSphereWithAmmo", {kFloat, kFloat, kFlag, kFlag}},
      {"AddNoise", {kFlag, kFlag}},
      {"AIAnimationEvent", {kFlag}},
      {"PlaySound", {kFlag}},
      {"Step", {kFlag, kFlag}},
      {"OnMoveAnimChange", {kFlag}},
  };
  return functions;
}

// The variables the creatures' controller writes into their graphs.
const char* const kControllerVariables[] = {
    "speed",    "movementDirection", "turn",        "turnSpeed",  "stance",    "attack",
    "hitDelta", "death",             "alertLevel",  "alertInLevel", "behaviourAction", "lookAtEnabled",
    "lookXAngle", "lookYAngle",      "graze",       "look_around", "jump",     "jumpType",
    "jumpHeight", "jumpLength",      "jumpEndOffset", "attackSuccess", "randomValue"};

class SampleSystemTest : public ::testing::Test {
 protected:
  SampleSystemTest() {
    EXPECT_TRUE(bones_.LoadSkeletonsFromText("skeletons.anim.xml",
                                             vorn::test::ReadSourceFile(kPack / "cfg/skeletons.anim.xml")));
    // Has to be in place before a graph is loaded, because the resource loaders are not handed an
    // animation system by this fixture.
    SetCurrentAnimationSystem(&bones_);
    tools::PackWriter pack;
    // The human's action clip is left out of the pack. The test of the systems finds no "Failed to
    // open" in the log, so none of the graphs may ask for it.
    for (const char* creature : {"human", "infected", "animal"})
      for (const char* file : {"idle.anm", "walk.anm", "run.anm", "death.anm"}) {
        const std::string name = std::string(creature) + "/" + file;
        EXPECT_TRUE(pack.AddFile("anims/" + name, vorn::test::ReadSourceFile(kPack / name)));
      }
    for (const char* creature : {"human", "infected", "animal"}) {
      const std::string name = std::string(creature) + "/" + creature + ".ag";
      const std::string bytes = vorn::test::ReadSourceFile(kPack / name);
      // Compared inside EXPECT_TRUE, so a mismatch prints the name and not the binary contents of
      // both sides.
      EXPECT_TRUE(bytes == Built(std::string(creature) + "_graph.json")) << name << " is what the builder makes";
      EXPECT_TRUE(pack.AddFile("anims/" + name, bytes));
    }
    const std::string archive = folder_.Write("anims.pac", pack.Finish()).string();
    // The archive is mounted before the manager exists, so that the manager's requests for
    // "anims/..." names can be answered from it.
    fileSystem_.AddPath(archive.c_str(), 0, "anims", 10, 0);
    SetFileSystem(&fileSystem_);
    // The hooks need to be set only while the manager is constructed. They are cleared at the end
    // of this constructor, yet System() still loads graphs through the manager later.
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, &MakeAnimSysResourceLoader);
    manager_ = std::make_unique<IResourceManager>();
    // The systems open their clips through the engine's manager.
    manager_->MakeCurrent();
    InstallAnimationResourceLoaders(nullptr, nullptr);
  }
  // Undone in reverse: the held objects are released while their manager is alive, and the manager
  // goes while the global file system and animation system are still set. Left to the members' own
  // destruction, it would outlive both settings.
  ~SampleSystemTest() override {
    for (ResourceObject* object : objects_) object->Release();
    manager_.reset();
    SetFileSystem(nullptr);
    SetCurrentAnimationSystem(nullptr);
  }

  const AnimSystem& System(const char* creature) {
    const std::string name = std::string("anims/") + creature + "/" + creature + ".ag";
    ResourceObject* const object = manager_->GetObject(ResourceName::FromName(name.c_str()), 0);
    EXPECT_NE(object, nullptr) << name;
    // Confirms the type that the static_cast below relies on.
    EXPECT_TRUE(object->IsKindOf(&AnimSystem::kTypeInfo));
    // Keeps the reference obtained from the manager until the destructor, so the returned system
    // stays valid for the whole test.
    objects_.push_back(object);
    return static_cast<const AnimSystem&>(*object);
  }

  // Declared first, so it is there before the other members are built and outlasts them, and
  // messages from loading are counted too.
  animation_test::LogLines log_;
  AnimCore core_{nullptr, 0};
  AnimationSystem bones_;
  // Stands before the file system so that it is destroyed after it, and the archive's folder is
  // still there while the file system is.
  vorn::test::TempDir folder_;
  IFileSystemPosix fileSystem_{false};
  std::unique_ptr<IResourceManager> manager_;
  std::vector<ResourceObject*> objects_;
};

TEST_F(SampleSystemTest, EachCreaturesSystemLoadsWholeOverItsSkeleton) {
  for (const char* creature : {"human", "infected", "animal"}) {
    const AnimSystem& system = System(creature);
    ASSERT_TRUE(system.HasRoot()) << creature;
    EXPECT_EQ(system.Version(), 43u) << "the newest layout";
    std::string skeletonName = creature;
    // Files use the lower-case name and the skeletons a capital first letter: "infected" becomes
    // "Infected".
    skeletonName[0] = static_cast<char>(std::toupper(skeletonName[0]));
    const AnimSkeleton* const skeleton = bones_.FindSkeleton(skeletonName);
    ASSERT_NE(skeleton, nullptr);
    // Two separate failures are told apart: a name unknown to every skeleton gives a negative id,
    // while a bone known only to another creature passes that check and has no local index here.
    for (const int32_t id : system.BoneIds()) {
      EXPECT_GE(id, 0) << creature << ": every bone name resolves";
      EXPECT_GE(skeleton->LocalIndex(id), 0) << creature << ": and is one of its skeleton's";
    }
    // The human graph is not expected to declare the creature controller's variables.
    if (std::string(creature) == "human") continue;
    AnimGraphInstance instance(system);
    for (const char* variable : kControllerVariables)
      EXPECT_GE(instance.Values().FindVariable(CalcNameHash(variable)), 0) << creature << " declares " << variable;
    if (std::string(creature) == "animal") {
      // A second variable beside "behaviourAction" from the list above; the spellings differ, so
      // their hashes do too.
      EXPECT_GE(instance.Values().FindVariable(CalcNameHash("behaviorAction")), 0) << "the animal's own binding";
    }
  }
  const animation_test::LoggedLine* const missing = log_.Find("Failed to open");
  EXPECT_EQ(missing, nullptr) << "every clip is in the pack: " << (missing != nullptr ? missing->text : "");
  EXPECT_EQ(log_.Count("damaged"), 0u);
}

TEST_F(SampleSystemTest, TheInfectedWalkRunAttackAndDieAsTheGameStepsThem) {
  const AnimSystem& system = System("infected");
  ASSERT_TRUE(system.HasRoot());
  AnimGraphInstance instance(system);
  // Sized once and never grown, because the instance is given the address of each element.
  std::vector<CallRecorder> recorders(CreatureFunctions().size());
  for (size_t i = 0; i < recorders.size(); ++i)
    ASSERT_TRUE(instance.RegisterFunction(
        AnimFunctionKey(CreatureFunctions()[i].name, CreatureFunctions()[i].arguments), &recorders[i]));
  // Finds a recorder by its function's name. A name that is not in the list falls through to the
  // first recorder, OnDeath's, so a new check needs its function listed above.
  const auto calls = [&](const char* name) -> const std::vector<std::vector<int32_t>>& {
    for (size_t i = 0; i < recorders.size(); ++i)
      if (std::string(CreatureFunctions()[i].name) == name) return recorders[i].calls;
    return recorders[0].calls;
  };
  const int32_t speed = instance.Values().FindVariable(CalcNameHash("speed"));
  const int32_t death = instance.Values().FindVariable(CalcNameHash("death"));
  const int32_t attack = instance.Values().FindVariable(CalcNameHash("attack"));
  ASSERT_GE(speed, 0);
  ASSERT_GE(death, 0);
  ASSERT_GE(attack, 0);

  const AnimSkeleton* const infected = bones_.FindSkeleton("Infected");
  ASSERT_NE(infected, nullptr);
  std::vector<int32_t> boneList;
  std::vector<int32_t> parents;
  for (const AnimSkeletonBone& bone : infected->Bones()) {
    boneList.push_back(bone.globalIndex);
    // The first bone is the root and all others hang directly from it. This is not the skeleton's
    // true hierarchy, but it is enough here, as the poses are only checked for finite positions.
    parents.push_back(parents.empty() ? -1 : 0);
  }
  const std::vector<AnimPoseEntry> reference(kAnimGlobalBoneCount);
  AnimPoseProgram program;
  // The state a key names: the newest blend's entered one, or the current.
  const auto stateKey = [&]() {
    // The order decides the answer. During a blend the state being left and the one being entered
    // both have instances, and the one listed earlier is reported. From idle (10) to walk (11) the
    // result thus changes when the blend starts, not when it ends.
    for (const int32_t key : {15, 12, 11, 10}) {
      AnimNodeInstance* const node = instance.FindInstance(key);
      if (node != nullptr) return key;
    }
    return -1;
  };

  instance.Update(0.0f);
  // Standing for 2.5 s: the idle's sound and its event.
  for (int step = 0; step < 25; ++step) {
    // Written again before each update even though it does not change, as a controller would do
    // it.
    instance.SetFloat(speed, 0.0f);
    instance.Update(0.1f);
  }
  EXPECT_FALSE(calls("PlaySound").empty()) << "every 2 s";
  ASSERT_FALSE(calls("AIAnimationEvent").empty()) << "half way through idle";
  // The recorder keeps signed integers, so the name's hash is cast the same way before the two are
  // compared.
  EXPECT_EQ(calls("AIAnimationEvent").front(), (std::vector<int32_t>{static_cast<int32_t>(CalcNameHash("idle"))}));
  // Standing is a move of its own: the attacks made from it ask for it.
  ASSERT_FALSE(calls("OnMoveAnimChange").empty());
  EXPECT_EQ(calls("OnMoveAnimChange").front(),
            (std::vector<int32_t>{static_cast<int32_t>(CalcNameHash("idle"))}));
  std::vector<int32_t> visited;
  float forward = 0.0f;
  // Speed from 0 to 3 over 2 s.
  for (int step = 1; step <= 40; ++step) {
    // Rises evenly in 40 steps of 0.05 s: step 20 gives 1.5 and step 40 gives 3.
    instance.SetFloat(speed, 3.0f * static_cast<float>(step) / 40.0f);
    instance.Update(0.05f);
    AnimBlockWriter commands;
    instance.WritePoseCommands(commands);
    // Checked on each step and not just at the end, since blends between states add commands to
    // those of a single state.
    ASSERT_LE(PoseCommandCount(commands.Size()), kAnimPoseCopiedCommands) << step;
    std::vector<AnimPoseEntry> pose(boneList.size());
    program.Run({commands.Data(), commands.Size()}, {boneList, parents, reference}, pose);
    for (const AnimPoseEntry& entry : pose)
      for (const float value : entry.position) ASSERT_TRUE(std::isfinite(value)) << step;
    float rotation[4];
    float translation[3];
    instance.GetRootMotion(rotation, translation);
    // Each update's motion is read once and added up. Only the forward component counts, without
    // applying the rotation, as nothing here tells the creature to turn.
    forward += translation[2];
    const int32_t key = stateKey();
    // Notes changes only, so the 40 steps shrink to the sequence of states. Falling back from run
    // to walk for even one step would add entries and fail the comparison.
    if (visited.empty() || visited.back() != key) visited.push_back(key);
  }
  EXPECT_EQ(visited, (std::vector<int32_t>{10, 11, 12})) << "idle, then walk, then run";
  // The commanded speeds alone would add up to about 3.1 over the 2 s; the lower bound leaves room
  // for the time spent in idle and in blends.
  EXPECT_GT(forward, 2.0f) << "the root motion moves it forward";
  EXPECT_FALSE(calls("Step").empty());
  EXPECT_EQ(calls("Step").front()[0], static_cast<int32_t>(CalcNameHash("left")));
  EXPECT_FALSE(calls("OnMoveAnimChange").empty());
  EXPECT_EQ(calls("OnMoveAnimChange").back(), (std::vector<int32_t>{static_cast<int32_t>(CalcNameHash("run"))}));
  EXPECT_FALSE(calls("AddNoise").empty()) << "running makes noise";

  // An attack runs the upper-body layer and its damage spheres.
  EXPECT_TRUE(calls("AddDamageSphere").empty());
  for (int step = 0; step < 20; ++step) {
    instance.SetFloat(speed, 3.0f);
    // The attack is held for all 20 steps, 1 s in total, while the speed stays at 3, so it runs on
    // top of the movement.
    instance.SetInt(attack, 7);
    instance.Update(0.05f);
  }
  EXPECT_FALSE(calls("AddDamageSphere").empty());
  ASSERT_FALSE(calls("AddDamageSphereWithAmmo").empty());
  // The ammunition is one the infected's class lists for its spheres.
  EXPECT_EQ(calls("AddDamageSphereWithAmmo").front()[3],
            static_cast<int32_t>(CalcNameHash("SampleMeleeHit")));

  // The death command ends in the death state with one OnDeath.
  instance.SetFloat(speed, 0.0f);
  instance.SetInt(attack, 0);
  instance.SetBool(death, true);
  instance.Update(0.05f);
  for (int step = 0; step < 60; ++step) {
    // The speed jumps between standing and running for 3 s, which would pull the machine back into
    // a movement state if death could still be left.
    instance.SetFloat(speed, step % 2 == 0 ? 0.0f : 3.0f);
    instance.Update(0.05f);
  }
  EXPECT_EQ(stateKey(), 15);
  // States that were left have no instance any more, which is also what stateKey relies on.
  EXPECT_EQ(instance.FindInstance(10), nullptr) << "nothing else runs";
  // The death variable stays true through all 61 updates, so the event has to come from entering
  // the state and not from each update that sees the command.
  EXPECT_EQ(calls("OnDeath").size(), 1u);

  // A copy over the network carries the variables and the machine.
  AnimBlockWriter state;
  instance.SaveState(state);
  AnimGraphInstance copy(system);
  AnimBlockReader reader(state.Data(), state.Size());
  ASSERT_TRUE(copy.LoadState(reader));
  // A step of zero lets the loaded graph settle without advancing its clocks, so the two times can
  // be compared directly.
  copy.Update(0.0f);
  ASSERT_NE(copy.FindInstance(15), nullptr);
  EXPECT_FLOAT_EQ(copy.FindInstance(15)->Time(), instance.FindInstance(15)->Time());
  EXPECT_EQ(log_.Count("damaged"), 0u);
}

}  // namespace
}  // namespace zrn
