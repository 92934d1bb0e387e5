// State machines of compiled systems written by the animation builder:
// priorities, time windows, end-of-state transitions, exit events, stacked
// blends and their shares, the curves, gates of groups, the saved states
// and tables whose indices do not fit.

#include "animation/compiled/anim_state_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_source_node.h"
#include "tests/animation/compiled/anim_system_fixture.h"

namespace zrn {
namespace {

using animation_test::AnimSystemFixture;
using animation_test::NodeOf;

// Each test writes a machine as JSON, has the fixture build and load it, makes an
// AnimGraphInstance over the system and steps it with Update. State and Machine assemble the text,
// and the outcome is read from the machine instance: Current for the running state, Newest and its
// older links for blends in progress. Transitions, targets and group members are zero-based table
// indices, while states are recognised by their keys, so target 1 is the state of key 2. Key 1 is
// given to both the machine and the first state's source, and looking it up is expected to yield
// the machine. SetBool takes the variable's position in this list, not its id: 0 is "go", 1 "toC",
// 2 "toD".
constexpr const char* kMachineVariables = R"([{"name": "go", "type": "bool", "id": 1},
  {"name": "toC", "type": "bool", "id": 2}, {"name": "toD", "type": "bool", "id": 3},
  {"name": "no", "type": "bool", "id": 4}])";

// A state of key `key` (reference id 100 + key) playing `clip`.
std::string State(int key, const std::string& clip, const std::string& transitions, const std::string& more = "",
                  bool loop = true) {
  // `transitions` is the list of machine table indices this state may take, in the order they are
  // considered. `more` is pasted inside the state's object after that list, so when it is not
  // empty it has to begin with a comma. Key 2, for instance, gives id 102 and nodeId 202.
  return R"({"node": {"kind": "source", "id": )" + std::to_string(100 + key) + R"(, "nodeId": )" +
         std::to_string(200 + key) + R"(, "key": )" + std::to_string(key) + R"(, "loop": )" +
         (loop ? "true" : "false") + R"(, "animations": [{"name": ")" + clip + R"("}]}, "transitions": )" +
         transitions + more + "}";
}

// The text has to end with the machine's own closing brace: the test of bad indices inserts an
// extra member just before the last character.
std::string Machine(const std::string& states, const std::string& transitions, const std::string& groups = "[]") {
  return R"({"kind": "machine", "id": 1, "nodeId": 2, "key": 1, "states": )" + states + R"(, "transitions": )" +
         transitions + R"(, "groups": )" + groups + "}";
}

class ExitCounter final : public AnimFunctionHandler {
 public:
  // Counts whichever state fired the event, because the states of a test can name the same
  // function and so share one handler.
  void Call(AnimGraphContext&, std::span<const int32_t>) override { ++calls; }
  int calls = 0;
};

class AnimStateMachineTest : public AnimSystemFixture {
 protected:
  AnimStateMachineTest() {
    // Eleven frames at 10 per second last 1 s, so in these tests a time in seconds is also the
    // normalised time that windows use. States name the clip "/one.anm", while the clip source is
    // keyed by the full name, in the same folder as the system name that Load uses by default.
    AddClip("anims/test/one.anm", 11);
    // Clips whose bone "upper" stands at x = 1, 10, 100 and 1000.
    for (const int x : {1, 10, 100, 1000})
      AddClipJson("anims/test/x" + std::to_string(x) + ".anm",
                  R"({"format": "anm5", "fps": 10, "frames": 11, "tracks": [{"bone": "upper",
                      "position": {"frames": [0], "values": [[)" + std::to_string(x) + ", 0, 0]]}}]}");
  }

  // Gives -1 when no state runs, a value that no expected key has. While a blend runs this is
  // still the state being left; the entered one is reached through Newest()->to.
  static int32_t CurrentKey(const AnimStateMachineInstance& machine) {
    return machine.Current() != nullptr ? machine.Current()->Definition().entry.key : -1;
  }
};

TEST_F(AnimStateMachineTest, TheLowestPriorityWinsAndTiesKeepTheirOrder) {
  struct Case {
    int first;
    int second;
    int32_t expected;
  };
  // With 5 against 2 the second transition wins and its target 2 is the state of key 3. With 1
  // against 1 the one listed first wins, which is target 1, key 2.
  const Case cases[] = {{5, 2, 3}, {2, 5, 2}, {1, 1, 2}};
  for (const Case& test : cases) {
    const std::string states = "[" + State(1, "/one.anm", "[0, 1]") + ", " + State(2, "/one.anm", "[]") + ", " +
                               State(3, "/one.anm", "[]") + "]";
    const std::string transitions = R"([{"id": 7, "target": 1, "priority": )" + std::to_string(test.first) +
                                    R"(}, {"id": 8, "target": 2, "priority": )" + std::to_string(test.second) + "}]";
    const auto system = Load(Graph(kMachineVariables, Machine(states, transitions)));
    AnimGraphInstance instance(*system);
    // Neither transition has conditions or a duration, so a single update both chooses one and
    // completes the switch.
    instance.Update(0.1f);
    EXPECT_EQ(CurrentKey(NodeOf<AnimStateMachineInstance>(instance, 1)), test.expected)
        << test.first << " against " << test.second;
  }
}

// The limit goes by position in the state's list and is applied before priorities are compared.
// Were the seventeenth weighed too, its priority 1 would beat the 5 of the others and the machine
// would end in key 3.
TEST_F(AnimStateMachineTest, OnlyTheFirstSixteenCandidatesAreWeighed) {
  // Sixteen passing transitions to the second state, then a seventeenth of
  // a better priority to the third.
  std::string list = "[";
  std::string transitions = "[";
  for (int i = 0; i < 17; ++i) {
    list += (i > 0 ? ", " : "") + std::to_string(i);
    transitions += std::string(i > 0 ? ", " : "") + R"({"id": )" + std::to_string(10 + i) + R"(, "target": )" +
                   (i < 16 ? "1" : "2") + R"(, "priority": )" + (i < 16 ? "5" : "1") + "}";
  }
  const std::string states = "[" + State(1, "/one.anm", list + "]") + ", " + State(2, "/one.anm", "[]") + ", " +
                             State(3, "/one.anm", "[]") + "]";
  const auto system = Load(Graph(kMachineVariables, Machine(states, transitions + "]")));
  AnimGraphInstance instance(*system);
  instance.Update(0.1f);
  EXPECT_EQ(CurrentKey(NodeOf<AnimStateMachineInstance>(instance, 1)), 2);
}

// A window is tested against the stretch of time a step covers, not against the point where it
// ends, so a long step cannot jump over it.
TEST_F(AnimStateMachineTest, WindowsFireWhenTheStepReachesOrPassesThem) {
  struct Case {
    const char* windows;
    // One entry per Update; `go` has to be just as long, since the loop reads both by the same
    // index.
    std::vector<float> steps;
    // Whether "go" is set on each step.
    std::vector<bool> go;
    bool fires;
    float enteredAt;  // the entered state's normalised start
  };
  // In the first case the second step covers 0.45 to 0.55 and so contains 0.5. In the second case
  // "go" is off during that stretch, and the third step covers only 0.55 to 0.65. The third case
  // goes from 0.1 to 0.6, across the whole window, while the fourth stops at 0.15, short of 0.2.
  // In the last the first step has already passed 0.4 with "go" off, and setting it later does not
  // bring the window back.
  const Case cases[] = {
      {"[[0.5]]", {0.45f, 0.1f}, {true, true}, true, 0.5f},
      {"[[0.5]]", {0.45f, 0.1f, 0.1f}, {true, false, true}, false, 0.0f},  // a point, not on the next step
      {"[[0.2, 0.4]]", {0.1f, 0.5f}, {true, true}, true, 0.2f},            // passed over within the step
      {"[[0.2, 0.4]]", {0.1f, 0.05f}, {true, true}, false, 0.0f},          // not reached
      {"[[0.2, 0.4]]", {0.45f, 0.1f}, {false, true}, false, 0.0f},         // left behind
  };
  for (const Case& test : cases) {
    const std::string states = "[" + State(1, "/one.anm", "[0]") + ", " + State(2, "/one.anm", "[]") + "]";
    const std::string transitions =
        std::string(R"([{"id": 7, "target": 1, "conditions": ["go"], "windows": )") + test.windows + "}]";
    const auto system = Load(Graph(kMachineVariables, Machine(states, transitions)));
    AnimGraphInstance instance(*system);
    for (size_t i = 0; i < test.steps.size(); ++i) {
      // Set before the update, because conditions are judged inside it.
      instance.SetBool(0, test.go[i]);
      instance.Update(test.steps[i]);
    }
    auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
    EXPECT_EQ(CurrentKey(machine), test.fires ? 2 : 1) << test.windows << " after " << test.steps.size();
    // NodeOf needs the node to exist, so the entered source is looked at only when the switch was
    // expected.
    if (test.fires) {
      EXPECT_NEAR(NodeOf<AnimSourceInstance>(instance, 2).Time(), test.enteredAt, 1e-5f) << "the window's start";
    }
  }
}

TEST_F(AnimStateMachineTest, AtEndWaitsForTheEndOfTheState) {
  const std::string transitions = R"([{"id": 7, "target": 1, "atEnd": true, "duration": 0.3}])";
  {
    // The source does not loop, so the 1 s clip has a real end to count back from.
    const std::string states =
        "[" + State(1, "/one.anm", "[0]", "", false) + ", " + State(2, "/one.anm", "[]") + "]";
    const auto system = Load(Graph(kMachineVariables, Machine(states, transitions)));
    AnimGraphInstance instance(*system);
    auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
    instance.Update(0.6f);
    EXPECT_EQ(machine.Newest(), nullptr) << "0.4 s left is more than the blend";
    // The clip stands at 0.8 s with 0.2 s left, less than the blend's 0.3 s. The blend is
    // therefore treated as begun 0.1 s ago: it keeps 0.2 s to run, ending together with the clip,
    // and the entered state starts 0.1 s in.
    instance.Update(0.2f);
    ASSERT_NE(machine.Newest(), nullptr);
    EXPECT_NEAR(machine.Newest()->remaining, 0.2f, 1e-5f) << "the time left";
    EXPECT_NEAR(machine.Newest()->to->Node().Time(), 0.1f, 1e-5f) << "advanced by the blend already past";
    // The step is longer than the 0.2 s remaining, so the blend completes and the entered state
    // becomes the current one.
    instance.Update(0.25f);
    EXPECT_EQ(CurrentKey(machine), 2);
  }
  {
    // A looping source that picks again reports finished: at once.
    const std::string states = "[" + State(1, "/one.anm", "[0]") + ", " + State(2, "/one.anm", "[]") + "]";
    const auto system = Load(Graph(kMachineVariables, Machine(states, R"([{"id": 7, "target": 1, "atEnd": true,
        "duration": 0.05}])")));
    AnimGraphInstance instance(*system);
    auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
    instance.Update(0.6f);
    EXPECT_EQ(CurrentKey(machine), 1);
    // The clip goes from 0.6 to 1.1 s, past its end in one step, so no time is left for the 0.05 s
    // blend and the state changes without one.
    instance.Update(0.5f);
    EXPECT_EQ(machine.Newest(), nullptr);
    EXPECT_EQ(CurrentKey(machine), 2) << "a switch of duration 0";
  }
}

TEST_F(AnimStateMachineTest, ASwitchFiresTheExitEventInTheSameUpdate) {
  const std::string exit = R"(, "exit": {"kind": "function", "function": "Left"})";
  // Both states name the same function in their exit, so the counter rises whichever of them is
  // left.
  const std::string states =
      "[" + State(1, "/one.anm", "[0]", exit) + ", " + State(2, "/one.anm", "[1]", exit) + "]";
  const auto system = Load(Graph(kMachineVariables, Machine(states, R"([{"id": 7, "target": 1, "conditions": ["go"]},
      {"id": 8, "target": 0, "conditions": ["toC"], "duration": 0.5}])")));
  AnimGraphInstance instance(*system);
  ExitCounter left;
  // The key is made of the name and the argument types, and the empty list matches an exit that
  // passes no arguments.
  instance.RegisterFunction(AnimFunctionKey("Left", {}), &left);
  auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
  instance.SetBool(0, true);
  instance.Update(0.1f);
  EXPECT_EQ(CurrentKey(machine), 2);
  EXPECT_EQ(left.calls, 1);
  // A blend fires it when it completes.
  instance.SetBool(0, false);
  instance.SetBool(1, true);
  // This update only starts the 0.5 s blend. The next brings it to 0.3 s, still short of the end,
  // and the one after to 0.6 s, where the state is finally left and its event fires.
  instance.Update(0.1f);
  EXPECT_EQ(left.calls, 1);
  instance.Update(0.3f);
  EXPECT_EQ(left.calls, 1);
  instance.Update(0.3f);
  EXPECT_EQ(CurrentKey(machine), 1);
  EXPECT_EQ(left.calls, 2);
}

// Each state lists only the transition to the next, so setting one more variable per step starts a
// new blend from the state that is still being entered. The clips place the bone at powers of ten,
// which makes a wrong share show clearly in the blended x.
TEST_F(AnimStateMachineTest, StackedBlendsShareThePoseWholly) {
  const std::string states = "[" + State(1, "/x1.anm", "[0]") + ", " + State(2, "/x10.anm", "[1]") + ", " +
                             State(3, "/x100.anm", "[2]") + ", " + State(4, "/x1000.anm", "[]") + "]";
  const auto system = Load(Graph(kMachineVariables, Machine(states, R"([
      {"id": 7, "target": 1, "conditions": ["go"], "duration": 1},
      {"id": 8, "target": 2, "conditions": ["toC"], "duration": 1, "curve": 2},
      {"id": 9, "target": 3, "conditions": ["toD"], "duration": 1, "curve": 3}])")));
  AnimGraphInstance instance(*system);
  auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
  for (int i = 0; i < 3; ++i) {
    instance.SetBool(i, true);
    instance.Update(0.2f);
  }
  // The update that starts a blend uses none of its time. After this step the blends have run for
  // about 0.1, 0.3 and 0.5 s, newest to oldest, each out of 1 s, so none has completed and left
  // the stack.
  instance.Update(0.1f);
  std::vector<float> weights;
  // The walk goes from the newest record to the oldest, and the shares computed further down
  // depend on weights[0] being the newest.
  for (const AnimActiveTransition* record = machine.Newest(); record != nullptr; record = record->older.get())
    weights.push_back(record->weight);
  ASSERT_EQ(weights.size(), 3u) << "three blends stacked";
  AnimBlockWriter commands;
  instance.WritePoseCommands(commands);
  size_t blends = 0;
  // The output is a plain run of fixed-size commands. Each is copied out of the bytes before it is
  // read, so nothing depends on their alignment, and the bound keeps the copy within the written
  // size.
  for (size_t at = 0; at + sizeof(AnimPoseCommand) <= commands.Size(); at += sizeof(AnimPoseCommand)) {
    AnimPoseCommand command;
    std::memcpy(&command, commands.Data() + at, sizeof command);
    blends += command.kind == kAnimPoseBlend ? 1 : 0;
  }
  EXPECT_EQ(blends, 3u);

  // A pose of one bone is enough: the list maps pose entry 0 to the global index of "upper", and
  // -1 marks it as having no parent. The reference has an entry for every global bone.
  const std::vector<int32_t> bones = {Bone("upper")};
  const std::vector<int32_t> parents = {-1};
  const std::vector<AnimPoseEntry> reference(kAnimGlobalBoneCount);
  std::vector<AnimPoseEntry> pose(1);
  AnimPoseProgram program;
  program.Run({commands.Data(), commands.Size()}, {bones, parents, reference}, pose);
  // Newest first: D by w0, C by w1 of the rest, B by w2 of what is left,
  // A the remainder.
  const float d = weights[0];
  // Each older blend only divides what the newer ones leave over. With all three weights at 0.5
  // the shares would be 0.5, 0.25, 0.125 and 0.125.
  const float c = weights[1] * (1 - weights[0]);
  const float b = weights[2] * (1 - weights[1]) * (1 - weights[0]);
  const float a = (1 - weights[2]) * (1 - weights[1]) * (1 - weights[0]);
  // The sum is 1 for whatever weights are put in, by algebra alone; it is the comparison of the
  // position that ties the shares to what the program computed.
  EXPECT_NEAR(a + b + c + d, 1.0f, 1e-6f);
  EXPECT_NEAR(pose[0].position[0], 1000 * d + 100 * c + 10 * b + a, 1e-2f);
}

TEST_F(AnimStateMachineTest, CurvesShapeTheBlendWeight) {
  struct Case {
    uint32_t curve;
    float weight;
  };
  const Case cases[] = {{0, 0.5f}, {1, 0.75f}, {2, 0.25f}, {3, 0.5f}};
  for (const Case& test : cases) {
    // Starts outside the range of a weight, so a call that returned true without writing would be
    // noticed.
    float weight = -1.0f;
    ASSERT_TRUE(AnimBlendCurveWeight(test.curve, 0.5f, weight));
    EXPECT_FLOAT_EQ(weight, test.weight) << test.curve;

    const std::string states = "[" + State(1, "/one.anm", "[0]") + ", " + State(2, "/one.anm", "[]") + "]";
    const auto system = Load(Graph(kMachineVariables, Machine(states, R"([{"id": 7, "target": 1, "conditions": ["go"],
        "duration": 1, "curve": )" + std::to_string(test.curve) + "}]")));
    AnimGraphInstance instance(*system);
    instance.SetBool(0, true);
    // Starts the blend and uses none of its time, so the following 0.5 s is exactly half of the 1
    // s duration and the weight must equal the curve's value at 0.5.
    instance.Update(0.1f);
    instance.Update(0.5f);
    const auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
    ASSERT_NE(machine.Newest(), nullptr);
    EXPECT_NEAR(machine.Newest()->weight, test.weight, 1e-5f) << "half way, curve " << test.curve;
  }
  float weight = 0.3f;
  EXPECT_FALSE(AnimBlendCurveWeight(9, 0.5f, weight));
  EXPECT_EQ(weight, 0.3f) << "an unknown curve keeps the weight";
}

// The members stay out of the state's own list and are reached only through the gate. When one
// passes, its target is used rather than the gate's: "toD" alone leads to key 3 although the gate
// names target 1. When none passes the gate does not fire, even though it has no conditions that
// could fail.
TEST_F(AnimStateMachineTest, AGateGivesItsGroupsFirstPassingMember) {
  const std::string states = "[" + State(1, "/one.anm", "[0]") + ", " + State(2, "/one.anm", "[]") + ", " +
                             State(3, "/one.anm", "[]") + "]";
  // The gate has no conditions of its own; its members want "toC" or "toD".
  const auto system = Load(Graph(kMachineVariables, Machine(states, R"([{"id": 7, "target": 1, "group": 0},
      {"id": 8, "target": 1, "conditions": ["toC"]}, {"id": 9, "target": 2, "conditions": ["toD"]}])",
                                                     R"([{"id": 40, "transitions": [1, 2]}])")));
  struct Case {
    bool toC;
    bool toD;
    int32_t expected;
  };
  const Case cases[] = {{false, false, 1}, {false, true, 3}, {true, true, 2}};
  for (const Case& test : cases) {
    // A new instance for each case, because the entered states have no transitions and a machine
    // could not come back to the first.
    AnimGraphInstance instance(*system);
    instance.SetBool(1, test.toC);
    instance.SetBool(2, test.toD);
    instance.Update(0.1f);
    EXPECT_EQ(CurrentKey(NodeOf<AnimStateMachineInstance>(instance, 1)), test.expected) << test.toC << test.toD;
  }
}

// 8^16 is 2^48, about 2.8e14, so with an unbounded search the first update would in practice not
// return.
TEST_F(AnimStateMachineTest, GatesNamingThemselvesEndTheirSearch) {
  // Each of the eight members is the gate again: followed whole, 8^16
  // resolutions.
  const std::string states = "[" + State(1, "/one.anm", "[0, 1]") + ", " + State(2, "/one.anm", "[]") + "]";
  const auto system = Load(Graph(kMachineVariables, Machine(states, R"([{"id": 7, "target": 1, "group": 0},
      {"id": 8, "target": 1, "conditions": ["go"]}])", R"([{"id": 40, "transitions": [0, 0, 0, 0, 0, 0, 0, 0]}])")));
  AnimGraphInstance instance(*system);
  instance.Update(0.1f);
  auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
  EXPECT_EQ(CurrentKey(machine), 1);
  instance.SetBool(0, true);
  instance.Update(0.1f);
  EXPECT_EQ(CurrentKey(machine), 2) << "the plain transition after the gate still counts";
}

TEST_F(AnimStateMachineTest, ASavedBlendLoadsBackAndCompletesAlike) {
  const std::string states = "[" + State(1, "/one.anm", "[0]") + ", " + State(2, "/one.anm", "[]") + "]";
  const std::string transitions = R"([{"id": 7, "target": 1, "conditions": ["go"], "duration": 0.5}])";
  const auto system = Load(Graph(kMachineVariables, Machine(states, transitions)));
  // Runs the same check on both forms of saved state, each written and read by its own pair of
  // methods.
  for (const bool byId : {false, true}) {
    AnimGraphInstance instance(*system);
    instance.SetBool(0, true);
    instance.Update(0.1f);
    // The blend is 0.2 s in with 0.3 s left. The two steps of 0.1 s below keep it running, and the
    // last one of 0.15 s takes it past the end.
    instance.Update(0.2f);
    AnimBlockWriter saved;
    auto& machine = NodeOf<AnimStateMachineInstance>(instance, 1);
    ASSERT_NE(machine.Newest(), nullptr);
    byId ? machine.SaveStateById(saved) : machine.SaveState(saved);
    // "go" is never set on the copy, since only the machine's state is carried over. The loaded
    // blend has to finish by itself, without its condition being judged again.
    AnimGraphInstance copy(*system);
    auto& loaded = NodeOf<AnimStateMachineInstance>(copy, 1);
    AnimBlockReader reader(saved.Data(), saved.Size());
    ASSERT_TRUE(byId ? loaded.LoadStateById(reader) : loaded.LoadState(reader)) << byId;
    ASSERT_NE(loaded.Newest(), nullptr) << "the blend came along";
    EXPECT_FLOAT_EQ(loaded.Newest()->remaining, machine.Newest()->remaining);
    for (int step = 0; step < 2; ++step) {
      instance.Update(0.1f);
      copy.Update(0.1f);
      ASSERT_NE(loaded.Newest(), nullptr);
      EXPECT_FLOAT_EQ(loaded.Newest()->weight, machine.Newest()->weight) << step;
    }
    instance.Update(0.15f);
    copy.Update(0.15f);
    EXPECT_EQ(CurrentKey(loaded), 2);
    EXPECT_EQ(CurrentKey(machine), 2);
    // The entered source's clock has to come along with the blend as well, or the two instances
    // would show different frames from here on.
    EXPECT_FLOAT_EQ(NodeOf<AnimSourceInstance>(copy, 2).Time(), NodeOf<AnimSourceInstance>(instance, 2).Time());
  }

  // A system whose entered state has another id: the blend is dropped and
  // the running state kept.
  const std::string otherStates = "[" + State(1, "/one.anm", "[0]") + ", " + State(5, "/one.anm", "[]") + "]";
  const auto other = Load(Graph(kMachineVariables, Machine(otherStates, transitions)));
  AnimGraphInstance instance(*system);
  instance.SetBool(0, true);
  instance.Update(0.1f);
  AnimBlockWriter saved;
  NodeOf<AnimStateMachineInstance>(instance, 1).SaveState(saved);
  AnimGraphInstance copy(*other);
  auto& loaded = NodeOf<AnimStateMachineInstance>(copy, 1);
  AnimBlockReader reader(saved.Data(), saved.Size());
  loaded.LoadState(reader);
  EXPECT_EQ(loaded.Newest(), nullptr);
  EXPECT_EQ(CurrentKey(loaded), 1);
  copy.Update(0.1f);
  EXPECT_EQ(CurrentKey(loaded), 1);
}

// A refused table shows as a system without a root: the fixture still expects AnimSystem::Load to
// return true, and here it is told to expect no root.
TEST_F(AnimStateMachineTest, IndicesOutsideTheirTablesFailTheLoad) {
  const std::string two = "[" + State(1, "/one.anm", "[0]") + ", " + State(2, "/one.anm", "[]") + "]";
  struct Case {
    const char* what;
    std::string states;
    std::string transitions;
    std::string groups;
    std::string more;
  };
  // Several cases use the first index that is out of range, to catch a bound that is off by one:
  // target 2 and initial state 2 with two states, transition 1 with one in the table, group 0 with
  // no groups.
  const Case cases[] = {
      {"a target past the states", two, R"([{"id": 7, "target": 2}])", "[]", ""},
      {"a state's transition past the table", "[" + State(1, "/one.anm", "[1]") + "]", R"([{"id": 7, "target": 0}])",
       "[]", ""},
      {"a group past the table", two, R"([{"id": 7, "target": 1, "group": 0}])", "[]", ""},
      {"a group member past the table", two, R"([{"id": 7, "target": 1, "group": 0}])",
       R"([{"id": 1, "transitions": [3]}])", ""},
      {"a condition past the values", two, R"([{"id": 7, "target": 1, "conditions": [9]}])", "[]", ""},
      {"an initial state past the states", two, R"([{"id": 7, "target": 1}])", "[]", R"(, "initial": 2)"},
  };
  for (const Case& test : cases) {
    std::string machine = Machine(test.states, test.transitions, test.groups);
    // Placed before the closing brace, so `more` becomes one more member of the machine's object.
    machine.insert(machine.size() - 1, test.more);
    Load(Graph(kMachineVariables, machine, 43, R"("rootless": true, )"), "anims/test/test.ag", false);
    // The fixture's checks do not know which case is running, so this adds its description when
    // one of them has failed.
    EXPECT_FALSE(HasFailure()) << test.what;
  }
}

}  // namespace
}  // namespace zrn
