// Anim set templates and instances, event and sync tables, and the
// expression functions that read animation events, all served by the
// resource manager from a mounted folder.

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_command_buffer.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_expression.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_pose.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"
#include "core/clock.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/animation/animation_test_log.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace authored_set_test {

// Checks how named animation sources turn into ids, slots and finally clips, and how the tables
// and expression functions built on them behave when their text is wrong. Each test writes small
// text and clip files into a temporary folder that the fixture mounts, then mostly asks a real
// resource manager for them by path. A template fixes the numbering of the slots, an instance
// binds clip paths to those slots over what its parents bound, and the evaluator and expressions
// reach the clips through the instance. The fixture's file system, manager and core are installed
// globally or share names, so their set-up and tear-down order matters to every test.
constexpr const char* kTemplate = R"($animsettemplate {
 #ngrouptypes 4
 $groupType {
  #ngroupnames 0
  #nanims 2
  $anims { idle walk }
 }
 $groupType move {
  #ngroupnames 0
  #nanims 1
  $anims { run }
 }
 $groupType weapon {
  #ngroupnames 2
  #nanims 2
  $groupnames { pistol rifle }
  $anims { aim fire }
 }
 $groupType zsolo {
  #ngroupnames 1
  #nanims 1
  $groupnames { only }
  $anims { x }
 }
}
)";

// Builds the text of an instance. The parent count comes from the #parent entries in the text, so
// the header agrees with the list even when a test repeats a parent. The fixed source count of 99
// does not match the pairs, and the tests still expect such instances to load, so the loader must
// not hold a file to it.
std::string Instance(const std::string& parents, const std::string& pairs, const char* animSet = "anims/set.ast") {
  size_t count = 0;
  for (size_t at = parents.find("#parent"); at != std::string::npos; at = parents.find("#parent", at + 1)) ++count;
  return std::string("$animsetinstance {\n #template \"") + animSet + "\"\n #nparents " + std::to_string(count) +
         "\n" + parents + " #nsources 99\n $animations {\n" + pairs + " }\n}\n";
}

// Keeps each message as "name: text" in the order of arrival, so a test can compare the whole list
// and thereby also catch a message that should not have been sent.
class Messages final : public AnimNodeDebugSink {
 public:
  void NodeStart(const AnimNode&) override {}
  void NodeEnd(const AnimNode&) override {}
  void AddMessage(const char* name, const char* text) override { lines.push_back(std::string(name) + ": " + text); }
  std::vector<std::string> lines;
};

class AuthoredSetTest : public ::testing::Test {
 protected:
  // Order matters here: the file system is in place before the manager exists, and the clip loader
  // hook is installed only around the manager's creation, then cleared so it does not leak into
  // other tests.
  AuthoredSetTest() {
    File("anims/set.ast", kTemplate);
    File("anims/other.ast", "$animsettemplate {\n #ngrouptypes 1\n $groupType {\n  #ngroupnames 0\n  #nanims 1\n"
                            "  $anims { idle }\n }\n}\n");
    for (const char* clip : {"idle", "run", "aim_p", "aim_r"}) File(std::string("anims/") + clip + ".anm", Clip("[]"));
    // The only clip here with events. At 30 frames per second its two steps fall at 3 / 30 = 0.1
    // and 18 / 30 = 0.6 seconds, far enough apart to tell which one a lookup returned.
    File("anims/walk.anm", Clip(R"([{"frame": 3, "name": "step"}, {"frame": 18, "name": "step"}])"));
    EXPECT_TRUE(fileSystem_.AddPath((folder_.Path() / "data").c_str(), 0, "data", 10, 0));
    SetFileSystem(&fileSystem_);
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
    manager_ = std::make_unique<IResourceManager>();
    manager_->MakeCurrent();
    InstallAnimationResourceLoaders(nullptr, nullptr);
    core_ = std::make_unique<AnimCore>(nullptr, 0);
  }
  // The held references go back first, while the manager that served them still exists. The global
  // file system pointer is cleared last, before the member it points to is destroyed.
  ~AuthoredSetTest() override {
    for (ResourceObject* object : held_) object->Release();
    // The manager first: its loader thread may still be reading a clip
    // that interns its names in the core.
    manager_.reset();
    core_.reset();
    SetFileSystem(nullptr);
  }

  // Builds a clip of 31 frames with no tracks, which is enough for binding and event tests since
  // neither needs a skeleton. The events argument is a JSON array spliced in as it stands.
  static std::string Clip(const std::string& events) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(
        R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [], "events": )" + events + "}", "", error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
  }
  // Tests also write files after the folder has been mounted, so they rely on the manager opening
  // a path when it is asked for it, not on a listing made at mount time.
  void File(const std::string& path, const std::string& text) { folder_.Write("data/" + path, text); }

  // The resource of the name, of the class, held until the test ends.
  template <typename Kind>
  Kind* Get(const char* name) {
    ResourceObject* const object = manager_->GetObject(std::string_view(name), 0);
    if (object == nullptr) return nullptr;
    // The reference is recorded before the class is checked, so an object of the wrong class is
    // released at the end too. A null result therefore means either that nothing loaded or that
    // something of another class did.
    held_.push_back(object);
    return object->IsKindOf(&Kind::kTypeInfo) ? static_cast<Kind*>(object) : nullptr;
  }
  // The name of the animation a slot is bound to; "" for none.
  static std::string Bound(const IAnimSetInstance& instance, const char* source,
                           std::span<const int32_t> selection = {}) {
    // Takes the whole route from text to clip: name to id, id and selection to a resolved id,
    // resolved id to animation. An empty selection is what a pass starts with.
    const int32_t id = instance.Template()->FindSource(source);
    const Animation* const animation = instance.GetAnimation(instance.ResolveSource(id, selection));
    return animation != nullptr ? AnimResourceDisplayName(*animation) : "";
  }
  // Declared first, so it is listening before the constructor body runs and is destroyed after the
  // other members, which lets it catch lines logged during set-up and tear-down.
  animation_test::LogLines log_;
  vorn::test::TempDir folder_;
  IFileSystemPosix fileSystem_{false};
  std::unique_ptr<IResourceManager> manager_;
  std::unique_ptr<AnimCore> core_;
  std::vector<ResourceObject*> held_;
};

TEST_F(AuthoredSetTest, SourceNamesResolveInTheirGroupsAndColumns) {
  const IAnimSetTemplate* const animSet = Get<IAnimSetTemplate>("anims/set.ast");
  ASSERT_NE(animSet, nullptr);
  // Group by group: two for the unnamed group, one for move, two columns of two for weapon, and
  // one for zsolo, eight slots in all.
  EXPECT_EQ(animSet->SlotCount(), 2u + 1 + 4 + 1) << "a group of one column takes its animation count";
  // An id packs the group from bit 24, the column from bit 16 counted from 1, and the animation's
  // index below. For weapon.rifle.fire that is group 2, column 2, index 1; the group starts at
  // slot 3, one column of two is skipped, and the index adds one, giving slot 6. In a group
  // without columns the middle word is ignored, as move.fast.run shows. An unknown name gives id
  // -1, whose slot is the slot count, 8, one past the last.
  const struct {
    const char* text;
    int32_t id;
    uint32_t slot;
  } cases[] = {
      {"walk", 1, 1},
      {"move.run", 1 << 24, 2},
      {"weapon.rifle.fire", (2 << 24) | (2 << 16) | 1, 3 + 2 + 1},
      {"weapon.pistol.aim", (2 << 24) | (1 << 16), 3},
      {"move.fast.run", 1 << 24, 2},
      {"zsolo.only.x", (3 << 24) | (1 << 16), 7},
      {"ghost", -1, 8},
      {"weapon.knife.aim", -1, 8},
      {"arms.idle", -1, 8},
      {"", -1, 8},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(animSet->FindSource(each.text), each.id) << each.text;
    EXPECT_EQ(animSet->GetSlot(each.id), each.slot) << each.text;
  }
  EXPECT_EQ(animSet->SourceText((2 << 24) | (2 << 16) | 1), "weapon.rifle.fire");
  EXPECT_EQ(animSet->SourceText(1), "walk");
  EXPECT_EQ(animSet->SourceText(-1), "");
}

TEST_F(AuthoredSetTest, TemplatesThatBreakTheirGrammarOrOrderFail) {
  // Opens the unnamed group and stops inside its animation list, so each case supplies the names
  // and the closing braces. The group declares two animations, which makes a single name a count
  // error.
  const std::string group0 = " $groupType {\n  #ngroupnames 0\n  #nanims 2\n  $anims { ";
  const std::pair<const char*, std::string> failing[] = {
      {"animation names out of order", "$animsettemplate {\n #ngrouptypes 1\n" + group0 + "walk idle }\n }\n}\n"},
      {"group names out of order",
       "$animsettemplate {\n #ngrouptypes 3\n" + group0 + "idle walk }\n }\n"
       " $groupType b {\n  #ngroupnames 0\n  #nanims 0\n }\n $groupType a {\n  #ngroupnames 0\n  #nanims 0\n }\n}\n"},
      {"fewer names than counted", "$animsettemplate {\n #ngrouptypes 1\n" + group0 + "idle }\n }\n}\n"},
      {"a missing count", "$animsettemplate {\n #ngrouptypes 1\n $groupType {\n  #nanims 0\n }\n}\n"},
      {"a named first group", "$animsettemplate {\n #ngrouptypes 1\n $groupType a {\n  #ngroupnames 0\n  #nanims 0\n }\n}\n"},
      {"something after the template", "$animsettemplate {\n #ngrouptypes 0\n}\nextra\n"},
      {"a negative count", "$animsettemplate {\n #ngrouptypes -1\n}\n"},
  };
  for (const auto& [what, text] : failing) {
    IAnimSetTemplate animSet(IAnimAllocatorGlobal::Instance());
    EXPECT_FALSE(animSet.Load(text)) << what;
    // A failed load must leave no groups behind, even where the first group was well formed and
    // the error came in a later one.
    EXPECT_EQ(animSet.GroupCount(), 0u) << what;
  }
  File("anims/unsorted.ast", "$animsettemplate {\n #ngrouptypes 1\n" + group0 + "walk idle }\n }\n}\n");
  EXPECT_EQ(Get<IAnimSetTemplate>("anims/unsorted.ast"), nullptr);
  const animation_test::LoggedLine* const line = log_.Find("anims/unsorted.ast");
  ASSERT_NE(line, nullptr) << "one line naming the file";
  EXPECT_EQ(line->level, kAnimLogError);
}

TEST_F(AuthoredSetTest, InstancesBindSlotsOverTheirParents) {
  // Covers a duplicate pair, a source without its column and a name the template lacks. The last
  // two are logged and skipped, and the instance still loads with its other pairs.
  File("anims/base.asi", Instance("", "  idle \"anims/idle.anm\"\n  walk anims/idle.anm\n  walk anims/walk.anm\n"
                                      "  move.run anims/run.anm\n  weapon.pistol.aim anims/aim_p.anm\n"
                                      "  weapon.rifle.aim anims/aim_r.anm\n  weapon.aim anims/aim_r.anm\n"
                                      "  ghost anims/idle.anm\n"));
  File("anims/other.asi", Instance("", "  idle anims/run.anm\n"));
  File("anims/child.asi", Instance(" #parent anims/base.asi\n #parent anims/other.asi\n",
                                   "  move.run anims/missing.anm\n  weapon.rifle.fire anims/aim_p.anm\n"));
  const IAnimSetInstance* const base = Get<IAnimSetInstance>("anims/base.asi");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(Bound(*base, "walk"), "anims/walk.anm") << "the later pair wins";
  EXPECT_EQ(Bound(*base, "weapon.aim"), "anims/aim_p.anm") << "column 0 at the start of a pass";
  // Indexed by group and counted from 0, unlike the column in an id. The third entry is for
  // weapon, and its 1 picks rifle, so the source resolves to column 2 and slot 3 + 2 + 0 = 5.
  const int32_t selection[] = {0, 0, 1};
  EXPECT_EQ(Bound(*base, "weapon.aim", selection), "anims/aim_r.anm") << "the group's selected column";
  EXPECT_NE(log_.Find("Unable to find source id weapon.aim in template anims/set.ast"), nullptr)
      << "a group with columns needs its column";
  EXPECT_NE(log_.Find("Unable to find source id ghost in template anims/set.ast"), nullptr);
  // This is the earlier of the two walk pairs: it is announced even though the later pair replaces
  // it.
  const animation_test::LoggedLine* const progress = log_.Find("(1) Loading walk : anims/idle.anm ");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->level, kAnimLogProgress);

  const IAnimSetInstance* const child = Get<IAnimSetInstance>("anims/child.asi");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->ParentCount(), 2u);
  // Both parents bind idle, the first to idle.anm and the second to run.anm, so parents are
  // applied in the order listed and later ones win.
  EXPECT_EQ(Bound(*child, "idle"), "anims/run.anm") << "the second parent's";
  EXPECT_EQ(Bound(*child, "walk"), "anims/walk.anm") << "the first parent's where the second binds none";
  // The first parent binds move.run to run.anm, but the child's own entry still overrides it when
  // its file is missing; there is no fallback to the parent.
  EXPECT_EQ(Bound(*child, "move.run"), "") << "an own path that fails leaves the slot empty";
  EXPECT_EQ(Bound(*child, "weapon.rifle.fire"), "anims/aim_p.anm");
}

TEST_F(AuthoredSetTest, AForgottenTemplateBindsNothingForItsInstances) {
  File("anims/base.asi", Instance("", "  idle anims/idle.anm\n  move.run anims/run.anm\n"));
  const IAnimSetInstance* const instance = Get<IAnimSetInstance>("anims/base.asi");
  IAnimSetTemplate* const animSet = Get<IAnimSetTemplate>("anims/set.ast");
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(instance->Template(), animSet) << "the instance shares the cached template";
  const int32_t idle = animSet->FindSource("idle");
  ASSERT_EQ(Bound(*instance, "idle"), "anims/idle.anm");

  // The instance keeps its bindings while the template loses the layout that gives ids their
  // meaning. The id of idle is 0, and the slot for an unknown id is the slot count, which is now 0
  // as well, so a lookup without a range check would hand back the clip in slot 0.
  animSet->Forget();
  EXPECT_EQ(animSet->SlotCount(), 0u);
  EXPECT_EQ(animSet->GroupCount(), 0u);
  EXPECT_EQ(animSet->FindSource("idle"), -1);
  EXPECT_EQ(instance->GetAnimation(idle), nullptr) << "slot 0 must not answer for an id the template lost";
  EXPECT_EQ(instance->GetAnimation(0), nullptr);
}

TEST_F(AuthoredSetTest, APassPlaysTheClipItsSourceIdBindsInEveryGroupAndColumn) {
  AnimationSystem bones;
  ASSERT_TRUE(bones.LoadSkeletonsFromText("skeletons.anim.xml",
                                          "<s><skeleton name='Human'><bone name='upper'/></skeleton></s>"));
  SetCurrentAnimationSystem(&bones);
  // Clears the global pointer on every way out, including a failed assertion. It is declared after
  // the system it guards, so it runs before that system is destroyed.
  struct Unset {
    ~Unset() { SetCurrentAnimationSystem(nullptr); }
  } unset;
  std::string error;
  // Needs a track, which the shared clip helper leaves out: the pose's bone count is how the test
  // sees that a clip was played.
  File("anims/moving.anm", anim_builder::BuildAnimation(
                               R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [{"bone": "upper",
                                  "position": {"frames": [0, 30], "values": [[0, 0, 0], [0, 1, 0]]}}],
                                  "events": []})",
                               "", error));
  File("anims/play.asi", Instance("", "  walk anims/moving.anm\n  move.run anims/moving.anm\n"
                                      "  weapon.rifle.fire anims/moving.anm\n  zsolo.only.x anims/moving.anm\n"));
  IAnimSetInstance* const instance = Get<IAnimSetInstance>("anims/play.asi");
  ASSERT_NE(instance, nullptr);
  const Animation* const clip = instance->GetSlotAnimation(instance->Template()->GetSlot(1));
  ASSERT_NE(clip, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Loading goes on in the background and is completed by the updates made here. The deadline
  // turns a load that never finishes into a failed track count below instead of a hang.
  while ((manager_->GetPendingLoadCount() != 0 || clip->PendingLoad() != nullptr) &&
         std::chrono::steady_clock::now() < deadline) {
    manager_->Update(GetPerformanceTicks(), 15.0);
    std::this_thread::yield();
  }
  ASSERT_EQ(clip->Tracks().size(), 1u);

  AnimEvaluator* const evaluator = core_->AcquireEvaluator();
  ASSERT_NE(evaluator, nullptr);
  AnimCommandBuffer commands(IAnimAllocatorGlobal::Instance());
  // The four bound sources cover a plain group, a named group, a second column and a group with
  // one column. The unbound pistol.fire differs from rifle.fire only in its column, so a command
  // that dropped the column would show up as a wrong bone count.
  const struct {
    const char* source;
    uint32_t bones;
  } cases[] = {{"walk", 1}, {"move.run", 1}, {"weapon.rifle.fire", 1}, {"zsolo.only.x", 1},
               {"idle", 0}, {"weapon.pistol.fire", 0}};
  for (const auto& each : cases) {
    AnimEvalContext context;
    context.commands = &commands;
    // Each case starts from an empty buffer; otherwise the samples of earlier cases would be run
    // again.
    commands.Reset();
    WriteAnimSample(context, instance->Template()->FindSource(each.source), 0.5f, 0.0f);
    AnimPose* const pose = evaluator->RunCommands(commands, instance);
    ASSERT_NE(pose, nullptr) << each.source;
    // An unbound source still yields a pose, but one with no bones, so a null pose is a failure
    // and not a sign of a missing clip.
    EXPECT_EQ(pose->count, each.bones) << each.source;
    evaluator->ReleasePose(pose);
  }
  core_->ReleaseEvaluator(evaluator);
}

// Each file breaks one rule: too many parents, a parent on another template, an instance that is
// its own parent, a ring of two, and a template path that names a clip. The write order is free,
// since nothing is read until the loop below asks for it.
TEST_F(AuthoredSetTest, InstancesThatCannotHoldTheirParentsFail) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += " #parent anims/other.asi\n";
  File("anims/other.asi", Instance("", ""));
  File("anims/nine.asi", Instance(nine, ""));
  File("anims/foreign.asi", Instance(" #parent anims/plain.asi\n", ""));
  File("anims/plain.asi", Instance("", "", "anims/other.ast"));
  File("anims/self.asi", Instance(" #parent anims/self.asi\n", ""));
  File("anims/ring_a.asi", Instance(" #parent anims/ring_b.asi\n", ""));
  File("anims/ring_b.asi", Instance(" #parent anims/ring_a.asi\n", ""));
  File("anims/typed.asi", Instance("", "", "anims/idle.anm"));
  for (const char* name : {"anims/nine.asi", "anims/foreign.asi", "anims/self.asi", "anims/ring_a.asi", "anims/typed.asi"})
    EXPECT_EQ(Get<IAnimSetInstance>(name), nullptr) << name;
  EXPECT_NE(log_.Find("Anim set instance anims/nine.asi declares 9 parents"), nullptr);
  EXPECT_NE(log_.Find("Anim set instance anims/foreign.asi: parent anims/plain.asi is built on another template"),
            nullptr);
  // An instance with no parents and no pairs is valid, so the nine-parent file fails for its count
  // and not for the parent it names.
  EXPECT_NE(Get<IAnimSetInstance>("anims/other.asi"), nullptr);
}

TEST_F(AuthoredSetTest, EventAndSyncTablesReadWordsOnly) {
  IAnimEventTable events(IAnimAllocatorGlobal::Instance());
  EXPECT_TRUE(events.Load("$eventtable {\n step land\n}\n"));
  EXPECT_EQ(events.Events(), (std::vector<int32_t>{AnimInternName("step"), AnimInternName("land")}));
  // Keywords match in any letter case, and a new load replaces the earlier events instead of
  // adding to them.
  EXPECT_TRUE(events.Load("$EventTable {\n}\n"));
  EXPECT_TRUE(events.Events().empty());
  EXPECT_FALSE(events.Load("$eventtable {\n \"step\"\n}\n"));
  EXPECT_FALSE(events.Load("$eventtable {\n 3\n}\n"));

  IAnimSyncTable sync(IAnimAllocatorGlobal::Instance());
  ASSERT_TRUE(sync.Load("$synctable {\n $syncline walk {\n  left 0.0\n  right 0.5\n }\n $syncline idle {\n }\n"
                        " $notes {\n}\n"));
  // The $notes section is tolerated and adds no line.
  ASSERT_EQ(sync.Lines().size(), 2u);
  EXPECT_EQ(sync.Lines()[0].count, 2u);
  EXPECT_EQ(sync.Lines()[0].phases[1], 0.5f);
  EXPECT_EQ(sync.Lines()[1].count, 0u) << "a line with no entries";
  EXPECT_EQ(sync.FindLine(AnimInternName("idle")), 1);
  EXPECT_EQ(sync.FindLine(AnimInternName("run")), -1);
  EXPECT_FALSE(sync.Load("$synctable {\n $syncline walk {\n  \"left\" 0.0\n }\n}\n"));
  EXPECT_FALSE(sync.Load("$synctable {\n $syncline {\n }\n}\n"));
  std::string nine = "$synctable {\n $syncline long {\n";
  // The entries run from e0 at 0.0 to e8 at 0.8, distinct and rising, so their number is the only
  // thing wrong with them.
  for (int i = 0; i < 9; ++i) nine += "  e" + std::to_string(i) + " 0." + std::to_string(i) + "\n";
  EXPECT_FALSE(sync.Load(nine + " }\n}\n")) << "a line holds eight entries";
  File("anims/set.asy", "$synctable {\n $syncline walk {\n }\n}\n");
  File("anims/set.ae", "$eventtable {\n step\n}\n");
  EXPECT_NE(Get<IAnimSyncTable>("anims/set.asy"), nullptr);
  EXPECT_NE(Get<IAnimEventTable>("anims/set.ae"), nullptr);
}

TEST_F(AuthoredSetTest, GetEventTimeReadsTheFirstEventOfTheAnimation) {
  File("anims/base.asi", Instance("", "  walk anims/walk.anm\n"));
  IAnimSetInstance* const instance = Get<IAnimSetInstance>("anims/base.asi");
  ASSERT_NE(instance, nullptr);
  const Animation* const walk = instance->GetAnimation(instance->Template()->FindSource("walk"));
  ASSERT_NE(walk, nullptr);
  // The instance asked for its clips on the loader thread.
  while (manager_->GetPendingLoadCount() != 0 || walk->PendingLoad() != nullptr) {
    manager_->Update(GetPerformanceTicks(), 15.0);
    std::this_thread::yield();
  }
  ASSERT_EQ(walk->Events().size(), 2u);
  AnimGraphControls controls;
  // Compiles the text and runs it at once. The evaluator returns the raw bits of its result, so
  // the float has to be recovered with a bit cast; a numeric conversion would give a different
  // value.
  const auto run = [&](const char* text, AnimEvalContext* context) {
    AnimExprCompileResult result;
    EXPECT_TRUE(CompileExpression(text, controls, result)) << result.error;
    return std::bit_cast<float>(
        EvaluateExpression(result.code.data(), result.code.size(), nullptr, context, AnimExprType::kFloat));
  };
  Messages messages;
  AnimEvalContext context;
  context.animSet = instance;
  context.debugger = &messages;
  // Two steps exist, at 0.1 and 0.6 seconds, and the first one is returned.
  EXPECT_FLOAT_EQ(run("GetEventTime(\"walk\", \"step\")", &context), 3.0f / 30.0f);
  // With no context there is no instance to ask and nowhere to report, so the result is 0 without
  // a message.
  EXPECT_EQ(run("GetEventTime(\"walk\", \"step\")", nullptr), 0.0f);
  // The three failures that follow differ: sprint is not in the template, idle is in it but bound
  // to nothing, and land is not an event of the bound clip. Each gives 0, so only the message
  // tells them apart.
  EXPECT_EQ(run("GetEventTime(\"sprint\", \"step\")", &context), 0.0f);
  EXPECT_EQ(run("GetEventTime(\"idle\", \"step\")", &context), 0.0f);
  EXPECT_EQ(run("GetEventTime(\"walk\", \"land\")", &context), 0.0f);
  const std::vector<std::string> expected = {"Expression: GetEventTime() invalid animation name - sprint",
                                             "Expression: GetEventTime() animation is missing name - idle",
                                             "Expression: GetEventTime() no event land in anim walk"};
  // Comparing the whole list also proves that the successful call reported nothing.
  EXPECT_EQ(messages.lines, expected);
}

}  // namespace authored_set_test
}  // namespace zrn
