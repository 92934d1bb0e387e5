// Compiled animation systems written by the animation builder and their
// graph instances: versions, commands living for one update, pins, stamps
// and lazily refreshed expressions, systems without a root, function
// events, damaged expressions and both state forms.

#include "animation/compiled/anim_graph_instance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/compiled/anim_pose_program.h"
#include "core/name_hash_crc.h"
#include "tests/animation/animation_test_log.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace {

// death: a command; speed: a float; fast: speed < 1.5 is false (an inline
// constant); twice: speed * 2, not cacheable.
std::string Description(int version, const std::string& root = R"({"kind": 5, "id": 10, "nodeId": 11, "key": 4})") {
  // The text stops inside the object of "twice", so whatever is appended next has to close that
  // object.
  std::string expressions = R"([
    {"name": "fast", "type": "bool", "id": 3, "code": [34, 6, {"v": 1}, {"f": 1.5}]},
    {"name": "twice", "type": "float", "id": 4, "code": [17, 6, {"v": 1}, {"f": 2.0}])";
  // The "cacheable" field is written from version 33 on; older descriptions get just the closing
  // brace, and the loaded definition then counts as cacheable.
  expressions += version >= 33 ? R"(, "cacheable": false})" : "}";
  expressions += "]";
  return R"({"format": "ag", "version": )" + std::to_string(version) + R"(, "graphId": )" +
         (version >= 24 ? "77" : "0") + R"(,
    "variables": [{"name": "death", "type": "bool", "id": 1, "autoReset": true},
                  {"name": "speed", "type": "float", "id": 2}],
    "expressions": )" + expressions + R"(, "bones": ["pelvis", "nobody"], "root": )" + root + "}";
}

// Builds the file in memory and loads it without an animation system, which is why bone names stay
// unresolved as -1. The system is returned even when loading fails, so callers check HasRoot()
// before they use the root.
CountedRef<AnimSystem> Build(const std::string& json, bool expectLoad = true) {
  std::string error;
  const std::string bytes = anim_builder::BuildAnimation(json, "", error);
  EXPECT_FALSE(bytes.empty()) << error;
  auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
  EXPECT_EQ(system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr), expectLoad);
  return system;
}

TEST(AnimGraphInstanceTest, VersionsAndTheirFields) {
  const uint8_t old[] = {0x46, 0x8D, 0xFA, 0x54, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const auto system18 = CountedRef<AnimSystem>::Adopt(new AnimSystem());
  EXPECT_FALSE(system18->Load(old, sizeof old, nullptr)) << "version 18";
  // Version 43 loads in the loop below, so the version number is not what gets these bytes
  // refused.
  const uint8_t wrong[] = {1, 2, 3, 4, 43, 0, 0, 0};
  EXPECT_FALSE(system18->Load(wrong, sizeof wrong, nullptr)) << "another magic";

  // The versions sit around the changes in the format: the graph id is read from 24, the cacheable
  // flag from 33 and the root's key from 34. Version 19 is the oldest one loaded here, next to the
  // refused 18.
  for (const int version : {19, 24, 33, 34, 42, 43}) {
    const auto system = Build(Description(version));
    ASSERT_TRUE(system->HasRoot()) << version;
    // Variables come first and expressions follow in one table: death 0, speed 1, fast 2, twice 3.
    // The other tests use these indices directly.
    EXPECT_EQ(system->Definitions().size(), 4u);
    EXPECT_EQ(system->VariableCount(), 2u);
    EXPECT_EQ(system->GraphId(), version >= 24 ? 77u : 0u) << version;
    EXPECT_EQ(system->Definitions()[3].cacheable, version < 33) << version;
    EXPECT_EQ(system->Root().key, version >= 34 ? 4 : 0) << version;
    EXPECT_EQ(system->BoneIds(), (std::vector<int32_t>{-1, -1})) << "no animation system knows them";
  }
}

TEST(AnimGraphInstanceTest, ACommandLivesForOneUpdate) {
  const auto system = Build(Description(43));
  AnimGraphInstance instance(*system);
  instance.Update(0.0f);
  // The lookup goes by the hash of the name and gives the index into the shared table; death is
  // declared first and so gets 0.
  const int32_t death = instance.Values().FindVariable(CalcNameHash("death"));
  ASSERT_EQ(death, 0);
  instance.SetBool(death, true);
  instance.Update(0.1f);
  EXPECT_TRUE(AnimReadBool(instance, death)) << "during the update after the set";
  instance.Update(0.1f);
  EXPECT_FALSE(AnimReadBool(instance, death)) << "from the next one";
  // Clearing the command must not swallow a set made between two updates, so a command repeated
  // before every update reads true throughout.
  for (int step = 0; step < 3; ++step) {
    instance.SetBool(death, true);
    instance.Update(0.1f);
    EXPECT_TRUE(AnimReadBool(instance, death)) << "set again before each update";
  }
}

TEST(AnimGraphInstanceTest, PinsWritesAndStamps) {
  const auto system = Build(Description(43));
  AnimGraphInstance instance(*system);
  const int32_t speed = instance.Values().FindVariable(CalcNameHash("speed"));
  const int32_t fast = instance.Values().FindVariable(CalcNameHash("fast"));
  const int32_t twice = instance.Values().FindVariable(CalcNameHash("twice"));
  ASSERT_EQ(fast, 2) << "an expression's name gives its index";
  // No Update() runs in this test: expressions are computed when they are read. With speed 1.0,
  // 1.0 < 1.5 makes fast true; after the write of 2.0 the cached result is out of date and the
  // next read gives false.
  instance.SetFloat(speed, 1.0f);
  EXPECT_TRUE(AnimReadBool(instance, fast));
  instance.SetFloat(speed, 2.0f);
  EXPECT_FALSE(AnimReadBool(instance, fast)) << "the write raised the stamp: computed again";
  EXPECT_FLOAT_EQ(AnimReadFloat(instance, twice), 4.0f);

  const int64_t stamp = instance.Stamp();
  // Speed is still 2.0, so fast has to stay false whatever is written to it. The stamp goes up by
  // one all the same, which makes cached expressions compute again.
  instance.SetBool(fast, true);
  EXPECT_EQ(instance.Stamp(), stamp + 1);
  EXPECT_FALSE(AnimReadBool(instance, fast)) << "setting an expression only raises the stamp";
  // An index of -1, outside the table, writes no value but still raises the stamp, here to two
  // above the remembered one.
  instance.SetFloat(-1, 3.0f);
  EXPECT_EQ(instance.Stamp(), stamp + 2);

  // The pin is set on the value itself, and from then on SetFloat leaves the value at the 2.0
  // written earlier.
  instance.Values()[static_cast<size_t>(speed)].pinned = true;
  instance.SetFloat(speed, 0.5f);
  EXPECT_FLOAT_EQ(AnimReadFloat(instance, speed), 2.0f) << "pinned";
  instance.ClearPins();
  // The write is made again because the one made under the pin did not reach the value.
  instance.SetFloat(speed, 0.5f);
  EXPECT_FLOAT_EQ(AnimReadFloat(instance, speed), 0.5f);
}

TEST(AnimGraphInstanceTest, ASystemWithoutARootPassesTheReferencePose) {
  // A root of kind 6 loads without an error, yet leaves the system without a root. The instance
  // must still be usable: updating, writing commands and asking for root motion all have defined
  // results.
  const auto system = Build(Description(43, R"({"kind": 6, "id": 10, "nodeId": 11})"));
  EXPECT_FALSE(system->HasRoot());
  AnimGraphInstance instance(*system);
  instance.Update(0.5f);
  AnimBlockWriter writer;
  instance.WritePoseCommands(writer);
  ASSERT_EQ(PoseCommandCount(writer.Size()), 1u);
  AnimPoseCommand command;
  // The writer holds plain bytes, so the command is copied out instead of being read through a
  // cast pointer.
  std::memcpy(&command, writer.Data(), sizeof command);
  EXPECT_EQ(command.kind, kAnimPoseReferenceRoot);
  float rotation[4];
  float translation[3];
  instance.GetRootMotion(rotation, translation);
  // Without a root the motion is the identity: w, the last rotation component, is 1 and the
  // translation is zero.
  EXPECT_EQ(rotation[3], 1.0f);
  EXPECT_EQ(translation[0], 0.0f);
  EXPECT_EQ(instance.FindInstance(4), nullptr);
}

TEST(AnimGraphInstanceTest, DamagedExpressionsLeaveTheSystemWithoutARoot) {
  // The log is captured before loading, since the report is written during Load().
  animation_test::LogLines log;
  const std::string bytes = [] {
    std::string error;
    std::string file = anim_builder::BuildAnimation(Description(43), "", error);
    // The first expression's opcode 34 becomes 120.
    const size_t at = file.find(std::string("\x22\x06", 2));
    file[at] = static_cast<char>(120);
    return file;
  }();
  const auto system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
  // The name has to be set before loading, because the report looked up below names the system by
  // it.
  system->SetResourceName(ResourceName::FromName("anims/human.ag"));
  // A damaged expression does not make Load() fail. It returns true and the system just ends up
  // without a root, so the return value alone does not tell whether there is something to play.
  ASSERT_TRUE(system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr));
  EXPECT_FALSE(system->HasRoot());
  const animation_test::LoggedLine* const line = log.Find("anims/human.ag");
  ASSERT_NE(line, nullptr);
  // 3 is the id that Description() gives to "fast", the expression whose opcode was changed.
  EXPECT_NE(line->text.find(" 3"), std::string::npos) << line->text;
  EXPECT_EQ(line->level, 4u);
  EXPECT_EQ(log.Count("human.ag"), 1u);

  // Prefixes of the file, from zero bytes up in steps of 7, go into fresh systems. The result of
  // Load() is left open; what counts is that a file cut short yields no root.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    const auto part = CountedRef<AnimSystem>::Adopt(new AnimSystem());
    part->Load(reinterpret_cast<const uint8_t*>(bytes.data()), cut, nullptr);
    EXPECT_FALSE(part->HasRoot()) << cut;
  }
}

class StepHandler final : public AnimFunctionHandler {
 public:
  void Call(AnimGraphContext& graph, std::span<const int32_t> arguments) override {
    ++calls;
    // Arguments are indices into the graph's values, not the values themselves, so they are read
    // through the graph. The -1 marks a call without arguments, which differs from the initial 0.
    speed = arguments.empty() ? -1.0f : AnimReadFloat(graph, arguments[0]);
  }
  int calls = 0;
  float speed = 0.0f;
};

TEST(AnimGraphInstanceTest, FunctionEventsCallTheRegisteredHandler) {
  // The event lies at 0.25 s and passes value index 1, which is speed.
  const auto system = Build(Description(
      43, R"({"kind": 5, "id": 10, "nodeId": 11, "events": [
        {"kind": "function", "function": "Step", "timing": 1, "time": 0.25, "arguments": [1]}]})"));
  ASSERT_TRUE(system->HasRoot());
  AnimGraphInstance instance(*system);
  StepHandler handler;
  const AnimValueType types[] = {AnimValueType::kFloat};
  // The key is made from the name and the argument types, so the types given here have to match
  // the event's single float argument for the handler to be found.
  ASSERT_TRUE(instance.RegisterFunction(AnimFunctionKey("Step", types), &handler));
  instance.SetFloat(1, 3.0f);
  // The first step covers 0 to 0.2 s and stops short of the event; the second, from 0.2 to 0.4 s,
  // passes 0.25 s and fires it once.
  instance.Update(0.2f);
  EXPECT_EQ(handler.calls, 0);
  instance.Update(0.2f);
  EXPECT_EQ(handler.calls, 1);
  EXPECT_FLOAT_EQ(handler.speed, 3.0f);
}

TEST(AnimGraphInstanceTest, StatesCopyBetweenInstancesAndByIdAcrossSystems) {
  const auto system = Build(Description(43));
  AnimGraphInstance first(*system);
  first.SetFloat(1, 2.5f);
  first.Update(0.75f);
  AnimBlockWriter compact;
  first.SaveState(compact);
  AnimGraphInstance second(*system);
  AnimBlockReader reader(compact.Data(), compact.Size());
  ASSERT_TRUE(second.LoadState(reader));
  EXPECT_FLOAT_EQ(AnimReadFloat(second, 1), 2.5f);
  ASSERT_NE(second.FindInstance(4), nullptr);
  // The node's time comes from the state too: the second instance was not updated before this.
  EXPECT_FLOAT_EQ(second.FindInstance(4)->Time(), 0.75f);

  AnimGraphInstance third(*system);
  // Six bytes are too few for the state, so loading reports failure, and death still reads as
  // false.
  AnimBlockReader cut(compact.Data(), 6);
  EXPECT_FALSE(third.LoadState(cut));
  EXPECT_FALSE(AnimReadBool(third, 0));

  AnimBlockWriter byId;
  first.SaveStateById(byId);
  // Another system whose speed changed type keeps its own value there.
  std::string changed = Description(43);
  // 32 is the length of the text being replaced, from the opening quote of "name" to the closing
  // quote of "float".
  changed.replace(changed.find(R"("name": "speed", "type": "float")"), 32, R"("name": "speed", "type": "int")");
  const auto other = Build(changed);
  AnimGraphInstance reloaded(*other);
  // A value that the saved 2.5 could not produce shows whether loading left speed alone.
  reloaded.SetInt(1, 9);
  AnimBlockReader byIdReader(byId.Data(), byId.Size());
  ASSERT_TRUE(reloaded.LoadStateById(byIdReader));
  EXPECT_EQ(AnimReadInt(reloaded, 1), 9) << "another type: skipped";
  EXPECT_FLOAT_EQ(reloaded.FindInstance(4)->Time(), 0.75f);
  // The definition comes from the first system and is looked up in the other one; twice sits at
  // index 3 in both.
  EXPECT_EQ(reloaded.FindValueByDef(system->Definitions()[3]), 3);

  // A reset puts every value at rest and starts the root again; the stamp stays.
  const int64_t stamp = reloaded.Stamp();
  reloaded.Reset();
  EXPECT_EQ(reloaded.Stamp(), stamp);
  EXPECT_EQ(AnimReadInt(reloaded, 1), 0);
  EXPECT_FLOAT_EQ(reloaded.FindInstance(4)->Time(), 0.0f);
}

}  // namespace
}  // namespace zrn

namespace zrn {
namespace {

// What a debugger heard: its updates and the instances alive to it.
struct DebuggerNotes {
  int updates = 0;
  // Kept in the order the instances were added, which the comparisons below rely on.
  std::vector<const AnimGraphInstance*> live;
};

class NoteTakingDebugger final : public IAnimDebugger {
 public:
  // The notes belong to the test and are held by reference, so they can still be read after the
  // core has dropped the debugger. They have to outlive it.
  explicit NoteTakingDebugger(DebuggerNotes& notes) : notes_(notes) {}
  void Update() override { ++notes_.updates; }
  void AddInstance(AnimGraphInstance& instance) override { notes_.live.push_back(&instance); }
  void RemoveInstance(AnimGraphInstance& instance) override {
    std::erase(notes_.live, &instance);
  }

 private:
  DebuggerNotes& notes_;
};

TEST(AnimGraphInstanceTest, AnAttachedDebuggerLearnsOfEveryInstanceUntilModeZero) {
  AnimCore core(nullptr, 0);
  ASSERT_EQ(AnimCore::Current(), &core);
  const auto system = Build(Description(43));
  DebuggerNotes notes;
  { AnimGraphInstance unseen(*system); }
  core.AttachDebugger(std::make_unique<NoteTakingDebugger>(notes));
  EXPECT_EQ(notes.updates, 1) << "attaching runs its update once";
  DebuggerNotes second;
  // The notes of the second debugger stay at zero updates, which shows that it was not taken on.
  core.AttachDebugger(std::make_unique<NoteTakingDebugger>(second));
  EXPECT_EQ(second.updates, 0) << "one attached already is kept";
  {
    AnimGraphInstance first(*system);
    auto other = std::make_unique<AnimGraphInstance>(*system);
    EXPECT_EQ(notes.live, (std::vector<const AnimGraphInstance*>{&first, other.get()}));
    other.reset();
    EXPECT_EQ(notes.live, (std::vector<const AnimGraphInstance*>{&first}));
  }
  // The destructor of the first instance ran at the end of the block and removed it from the
  // notes.
  EXPECT_TRUE(notes.live.empty());
  // Mode 0 drops the debugger. This also matters for the end of the test: the core is declared
  // before the notes and so is destroyed after them, when an attached debugger would hold a
  // dangling reference.
  core.SetDebugMode(0);
  EXPECT_EQ(core.Debugger(), nullptr);
  AnimGraphInstance after(*system);
  EXPECT_TRUE(notes.live.empty());
}

TEST(AnimSystemLoaderTest, TheLoaderMakesEmptySystems) {
  const CountedRef<ResourceLoader> loader = MakeAnimSysResourceLoader();
  // The loader hands back a plain pointer with a reference that the caller owns, given up by
  // Release() at the end.
  ResourceObject* const made = loader->CreateResource();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(&AnimSystem::kTypeInfo));
  EXPECT_STREQ(made->GetClassName(), "AnimSystem");
  EXPECT_FALSE(static_cast<AnimSystem*>(made)->HasRoot());
  made->Release();
}

}  // namespace
}  // namespace zrn
