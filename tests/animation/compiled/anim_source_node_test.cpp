// Source nodes of compiled systems written by the animation builder:
// looping and holding clips with their event windows, the speed's rate and
// smoothing, weighted picks, root motion from the clip and made from the
// inputs, one-frame clips, clip names in the system's folder, fields by
// version and the saved states.

#include "animation/compiled/anim_source_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "animation/compiled/anim_pose_program.h"
#include "core/name_hash_crc.h"
#include "core/random/random_generator.h"
#include "tests/animation/animation_test_log.h"
#include "tests/animation/compiled/anim_system_fixture.h"

namespace zrn {
namespace {

using animation_test::AnimSystemFixture;
using animation_test::NodeOf;

// SetFloat takes a variable's position in this list and not its id: 0 is the speed, 1 the turn
// rate and 2 the direction. Reordering the list would break the tests that set them.
constexpr const char* kVariables = R"([{"name": "speed", "type": "float", "id": 1},
  {"name": "turnRate", "type": "float", "id": 2}, {"name": "direction", "type": "float", "id": 3},
  {"name": "first", "type": "bool", "id": 4}, {"name": "second", "type": "bool", "id": 5}])";

// A source node of key 1 with the fields given.
std::string Source(const std::string& fields) {
  // The key of 1 is what NodeOf looks up in the tests. The fields must not be empty, or the comma
  // before them would leave invalid JSON.
  return R"({"kind": "source", "id": 1, "nodeId": 2, "key": 1, )" + fields + "}";
}

// Counts how often an event's function is called and ignores the arguments.
class Counter final : public AnimFunctionHandler {
 public:
  void Call(AnimGraphContext&, std::span<const int32_t>) override { ++calls; }
  int calls = 0;
};

// For a graph whose root is a source node, the first record is that node's sample command. It is
// copied out of the byte buffer and so outlives the writer.
AnimPoseCommand FirstCommand(const AnimGraphInstance& instance) {
  AnimBlockWriter writer;
  instance.WritePoseCommands(writer);
  AnimPoseCommand command;
  EXPECT_GE(writer.Size(), sizeof command);
  std::memcpy(&command, writer.Data(), sizeof command);
  return command;
}

class AnimSourceNodeTest : public AnimSystemFixture {
 protected:
  AnimSourceNodeTest() {
    // Eleven frames span ten intervals, so at ten frames per second the clip lasts 1.0 s. A single
    // frame spans none and has length 0.
    AddClip("anims/test/one.anm", 11, 2.0f);  // 1.0 s, moving 2 along z
    AddClip("anims/test/still.anm", 1);       // a single frame
  }
};

TEST_F(AnimSourceNodeTest, ALoopWrapsAndOffersBothWindows) {
  // Events at 1.1 s (past the end: only the window before the wrap holds
  // it), 0.1 s (after the wrap) and 0.95 s.
  const std::string events = R"("events": [
    {"kind": "function", "function": "Late", "timing": 1, "time": 1.1},
    {"kind": "function", "function": "Early", "timing": 1, "time": 0.1},
    {"kind": "function", "function": "End", "timing": 1, "time": 0.95}])";
  // Both settings wrap and fire events alike. They differ only in whether the wrap makes a new
  // pick, which IsFinished reports.
  for (const bool keep : {false, true}) {
    const auto system = Load(Graph(kVariables, Source(std::string(R"("loop": true, "keepOnLoop": )") +
                                                      (keep ? "true" : "false") + R"(, "animations": [{"name": "/one.anm", )" +
                                                      events + "}]")));
    AnimGraphInstance instance(*system);
    Counter late, early, end;
    instance.RegisterFunction(AnimFunctionKey("Late", {}), &late);
    instance.RegisterFunction(AnimFunctionKey("Early", {}), &early);
    instance.RegisterFunction(AnimFunctionKey("End", {}), &end);
    auto& source = NodeOf<AnimSourceInstance>(instance, 1);
    // Three steps of 0.3 s reach 0.9 s, just short of the end, and pass only the event at 0.1 s.
    for (int step = 0; step < 3; ++step) {
      instance.Update(0.3f);
      EXPECT_FALSE(source.IsFinished()) << step;
    }
    EXPECT_NEAR(source.Time(), 0.9f, 1e-5f);
    EXPECT_EQ(early.calls, 1) << "at 0.1 s in the first step";
    // The step runs from 0.9 to 1.2 s and wraps by the clip's 1.0 s to 0.2 s. Events are searched
    // in two windows: up to the unwrapped 1.2 s, which holds 0.95 and 1.1, and then from 0 to 0.2
    // s, which holds 0.1 again.
    instance.Update(0.3f);
    EXPECT_NEAR(source.Time(), 0.2f, 1e-5f) << "wrapped";
    EXPECT_EQ(late.calls, 1) << "(0.9, 1.2) holds 1.1";
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(early.calls, 2) << "(0, 0.2) holds 0.1";
    EXPECT_EQ(source.IsFinished(), !keep) << "finished only when a new pick happened";
    // The finished state lasts for the update that wrapped; the next one clears it.
    instance.Update(0.3f);
    EXPECT_FALSE(source.IsFinished());
  }
}

TEST_F(AnimSourceNodeTest, WithoutLoopTheLastFrameIsHeld) {
  const auto system = Load(Graph(kVariables, Source(R"("animations": [{"name": "/one.anm"}])")));
  AnimGraphInstance instance(*system);
  auto& source = NodeOf<AnimSourceInstance>(instance, 1);
  // The steps add up to 1.6 s, and the time stops at the clip's 1.0 s.
  for (int step = 0; step < 4; ++step) instance.Update(0.4f);
  EXPECT_FLOAT_EQ(source.Time(), 1.0f);
  EXPECT_FLOAT_EQ(source.Length(), 1.0f) << "node time equals the length, so atEnd transitions can fire";
  // Holding the last frame does not count as finished, so code that waits for the end has to
  // compare time and length.
  EXPECT_FALSE(source.IsFinished());
  const AnimPoseCommand command = FirstCommand(instance);
  EXPECT_EQ(command.kind, kAnimPoseSample);
  // Commands carry a frame position, not seconds: 1.0 s at ten frames per second is frame 10, the
  // last of eleven.
  EXPECT_FLOAT_EQ(command.time, 10.0f) << "frames per second times the clip's time";
  // The operand is the clip's address stored as an integer, so it is compared with the pointer the
  // fixture holds.
  EXPECT_EQ(command.operand, reinterpret_cast<uintptr_t>(clips_.clips["anims/test/one.anm"].Get()));
}

TEST_F(AnimSourceNodeTest, TheSpeedSetsTheRateAndIsSmoothed) {
  const auto system = Load(Graph(
      kVariables, Source(R"("referenceSpeed": 2, "speed": "speed", "loop": true, "animations": [{"name": "/one.anm"}])")));
  AnimGraphInstance instance(*system);
  auto& source = NodeOf<AnimSourceInstance>(instance, 1);
  instance.SetFloat(0, 1.0f);
  // A step of zero seconds picks up the input and sets the rate without moving the clip.
  instance.Update(0.0f);
  // The rate is the speed over the reference speed, 1 / 2 = 0.5, so the one-second clip lasts 1 /
  // 0.5 = 2 s in node time.
  EXPECT_FLOAT_EQ(source.Rate(), 0.5f);
  EXPECT_FLOAT_EQ(source.Length(), 2.0f) << "twice the clip's length";
  instance.SetFloat(0, 1.0f);
  instance.Update(0.5f);
  // Half a second at rate 0.5 moves the clip by 0.25 s. Dividing by the rate gives the node's 0.5
  // s back.
  EXPECT_FLOAT_EQ(source.AnimTime(), 0.25f);
  EXPECT_FLOAT_EQ(source.Time(), 0.5f) << "node time is the clip's over the rate";

  const auto smoothed = Load(Graph(kVariables, Source(R"("referenceSpeed": 1, "maxSpeedChange": 4, "speed": "speed",
      "loop": true, "animations": [{"name": "/one.anm"}])")));
  AnimGraphInstance smooth(*smoothed);
  auto& slow = NodeOf<AnimSourceInstance>(smooth, 1);
  // No speed has been set yet, so the smoothing starts from 0.
  smooth.Update(0.0f);
  EXPECT_FLOAT_EQ(slow.Speed(), 0.0f);
  smooth.SetFloat(0, 3.0f);
  smooth.Update(0.1f);
  // The change is limited to 4 per second. In 0.1 s that allows 0.4 of the 3.0 asked for.
  EXPECT_FLOAT_EQ(slow.Speed(), 0.4f);
  smooth.SetFloat(0, -1.0f);
  smooth.Update(0.05f);
  // In 0.05 s the limit is 0.2, so the speed falls from 0.4 to 0.2 on its way to -1.
  EXPECT_FLOAT_EQ(slow.Speed(), 0.2f) << "down by as much";
}

TEST_F(AnimSourceNodeTest, WeightsSetHowOftenEachIsPicked) {
  // The third weighs less than nothing and is never picked; the fourth's
  // condition is false.
  const auto system = Load(Graph(kVariables, Source(R"("loop": true, "animations": [
      {"name": "/one.anm", "weight": 1}, {"name": "/one.anm", "weight": 3}, {"name": "/one.anm", "weight": -2},
      {"name": "/one.anm", "weight": 50, "condition": "first"}])")));
  // The variable "first" is never set and stays false, so the weight of 50 drops out. The negative
  // weight must not reduce the total either: 1 + 3 = 4 leaves the second entry a share of 3 / 4.
  AnimGraphInstance instance(*system);
  auto& source = NodeOf<AnimSourceInstance>(instance, 1);
  // The generator is shared by the whole program, so a fixed seed here makes the draws repeatable.
  GlobalRandomGenerator().SetSeed(20261231);
  int picks[4] = {0, 0, 0, 0};
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    // The pick is called directly, which gives one draw per pass without playing the clip to its
    // end.
    source.PickAnimation(instance);
    // A pick that found nothing would give a negative index, so the test stops before using it on
    // the array.
    ASSERT_GE(source.AnimIndex(), 0);
    ++picks[source.AnimIndex()];
  }
  // Three quarters for the second; four standard deviations (about 27) of
  // slack.
  EXPECT_NEAR(picks[1], kDraws * 3 / 4, 110);
  EXPECT_EQ(picks[0] + picks[1], kDraws);
  EXPECT_EQ(picks[2], 0);
  EXPECT_EQ(picks[3], 0);
}

TEST_F(AnimSourceNodeTest, RootMotionComesFromTheEntityPositionTrack) {
  const auto system =
      Load(Graph(kVariables, Source(R"("rootMotion": true, "loop": true, "animations": [{"name": "/one.anm"}])")));
  AnimGraphInstance instance(*system);
  float rotation[4];
  float translation[3];
  for (int step = 0; step < 4; ++step) {
    // The fourth step starts at 0.9 s and wraps. It covers 0.1 s up to the end and 0.2 s from the
    // start, 0.2 + 0.4 = 0.6 along z. Subtracting the clip's positions directly would give 0.4 -
    // 1.8 = -1.4.
    instance.Update(0.3f);
    instance.GetRootMotion(rotation, translation);
    // 2 per second along z, also across the wrap (0.9 → end → 0.2).
    EXPECT_NEAR(translation[2], 0.6f, 1e-4f) << step;
    EXPECT_NEAR(translation[0], 0.0f, 1e-5f);
    EXPECT_NEAR(rotation[3], 1.0f, 1e-5f);
  }
}

TEST_F(AnimSourceNodeTest, WithoutRootMotionTheInputsMakeIt) {
  const auto system = Load(Graph(kVariables, Source(R"("referenceSpeed": 1, "speed": "speed", "turnRate": "turnRate",
      "direction": "direction", "loop": true, "animations": [{"name": "/one.anm"}])")));
  AnimGraphInstance instance(*system);
  // Every step expects the same values, because root motion is the movement of the last step and
  // not a running total.
  for (int step = 0; step < 3; ++step) {
    instance.SetFloat(0, 2.0f);
    instance.SetFloat(1, 1.0f);
    instance.SetFloat(2, 0.0f);
    // The speed of 2 over 0.5 s gives 1.0 along z, and the turn rate of 1 gives a yaw of 0.5 rad.
    // At rate 2 the clip also plays its full second in each step, which must not affect motion
    // made from the inputs.
    instance.Update(0.5f);
    float rotation[4];
    float translation[3];
    instance.GetRootMotion(rotation, translation);
    EXPECT_NEAR(translation[0], 0.0f, 1e-6f);
    // The translation stays on the z axis although the same step turns by 0.5 rad, so it is not
    // rotated by that step's yaw.
    EXPECT_NEAR(translation[2], 1.0f, 1e-6f) << step;
    // A quaternion holds half the angle, so a yaw of 0.5 rad about y appears as the sine and
    // cosine of 0.25.
    EXPECT_NEAR(rotation[1], std::sin(0.25f), 1e-6f) << "a yaw of 0.5 rad";
    EXPECT_NEAR(rotation[3], std::cos(0.25f), 1e-6f);
  }
}

TEST_F(AnimSourceNodeTest, AOneFrameClipHoldsTimeZero) {
  // Looping and holding treat the end of the clip differently, and a clip of length 0 is at its
  // end from the start, so both are tried.
  for (const bool loop : {true, false}) {
    const auto system = Load(Graph(kVariables, Source(std::string(R"("rootMotion": true, "loop": )") +
                                                      (loop ? "true" : "false") +
                                                      R"(, "animations": [{"name": "/still.anm"}])")));
    AnimGraphInstance instance(*system);
    auto& source = NodeOf<AnimSourceInstance>(instance, 1);
    for (int step = 0; step < 3; ++step) instance.Update(0.25f);
    EXPECT_EQ(source.AnimTime(), 0.0f) << loop;
    EXPECT_EQ(source.Time(), 0.0f);
    float rotation[4];
    float translation[3];
    instance.GetRootMotion(rotation, translation);
    // Dividing by the clip's length of 0 would give infinity or NaN, and this is where either
    // would show.
    for (const float value : rotation) EXPECT_TRUE(std::isfinite(value));
    for (const float value : translation) EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(FirstCommand(instance).time, 0.0f);
  }
}

TEST_F(AnimSourceNodeTest, ClipNamesAndMissingClips) {
  struct Case {
    const char* name;
    const char* system;
    const char* resource;
  };
  const Case cases[] = {
      {"/walk.anm", "anims/test/test.ag", "anims/test/walk.anm"},
      {"\\walk.anm", "anims\\inf\\x.ag", "anims\\inf\\walk.anm"},
      {"/walk.anm", "a\\b/x.ag", "a/walk.anm"},  // the last "\" comes first
      {"/walk.anm", "x.ag", "walk.anm"},          // no folder: the separator goes
      {"other/walk.anm", "anims/test/test.ag", "other/walk.anm"},
  };
  // A name that begins with a separator is placed in the system's folder, and any other name is
  // used unchanged. The folder ends at the last backslash if there is one, even when a slash comes
  // later: "a\b/x.ag" gives the folder "a". The separator in the result is the one from the name.
  for (const Case& test : cases) EXPECT_EQ(AnimSourceClipName(test.name, test.system), test.resource) << test.name;

  // The capture has to exist before the system is loaded, since the message is logged during the
  // load.
  animation_test::LogLines log;
  const auto system = Load(Graph(kVariables, Source(R"("loop": true, "animations": [{"name": "/missing.anm"}])")));
  const animation_test::LoggedLine* const line =
      log.Find("Failed to open object anims/test/missing.anm in animation graph anims/test/test.ag");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->channel, 0x20000u);
  AnimGraphInstance instance(*system);
  // The step of 0.05 s stays inside the 0.1 s length that an entry without a clip is given, so the
  // loop does not wrap here.
  instance.Update(0.05f);
  auto& source = NodeOf<AnimSourceInstance>(instance, 1);
  // An entry whose clip failed to load can still be picked. The node goes on with a length and
  // writes a sample command with a null operand, which a pose program answers with the reference
  // pose.
  EXPECT_EQ(source.AnimIndex(), 0);
  EXPECT_FLOAT_EQ(source.AnimLength(), 0.1f);
  const AnimPoseCommand command = FirstCommand(instance);
  EXPECT_EQ(command.kind, kAnimPoseSample);
  EXPECT_EQ(command.operand, 0u) << "no clip";
}

TEST_F(AnimSourceNodeTest, FieldsByVersion) {
  struct Case {
    int version;
    bool keepOnLoop;
    bool timeFromInput;
    bool adjust;
    bool latchTurn;
    int32_t normalizedTime;
  };
  // The description asks for every flag set but the adjustments.
  const Case cases[] = {{19, false, false, true, false, -1}, {20, false, true, true, false, 2},
                        {21, false, true, false, false, 2},  {35, true, true, false, false, 2},
                        {36, true, true, false, false, 2},   {43, true, true, false, true, 2}};
  // Fields that a version does not store take defaults, whatever the description asks for: -1 for
  // the normalized time means no input. In versions 19 and 20 both adjustments come out true
  // though nothing asks for them, and from 21 on they are false.
  for (const Case& test : cases) {
    const auto system = Load(Graph(kVariables, Source(R"("keepOnLoop": true, "timeFromInput": true,
        "latchTurn": true, "normalizedTime": 2, "animations": [{"name": "/one.anm", "weight": 2}])"),
                                   test.version));
    // The root's child is dereferenced next, so a system without a root has to end the test here.
    ASSERT_TRUE(system->HasRoot()) << test.version;
    // The cast is unchecked and relies on the source node being the root of this graph.
    const auto& source = static_cast<const AnimSourceTemplate&>(*system->Root().child);
    EXPECT_EQ(source.keepAnimationOnLoop, test.keepOnLoop) << test.version;
    EXPECT_EQ(source.timeFromInput, test.timeFromInput) << test.version;
    EXPECT_EQ(source.adjustRotation, test.adjust) << test.version;
    EXPECT_EQ(source.adjustTranslation, test.adjust) << test.version;
    EXPECT_EQ(source.latchTurn, test.latchTurn) << test.version;
    EXPECT_EQ(source.normalizedTimeInput, test.normalizedTime) << test.version;
    ASSERT_EQ(source.animations.size(), 1u);
    EXPECT_EQ(source.animations[0].weight, 2.0f) << test.version;
    // The id is the hash of the name as written, with its leading separator, and not of the
    // resolved path.
    EXPECT_EQ(source.animations[0].id, CalcNameHash("/one.anm"));
  }
}

// The compact state written by hand: the times, the clip index and the
// rest.
std::string CompactSourceState(uint32_t index, float animTime) {
  // The order and widths here must match what LoadState reads, since the data has no field names
  // or ids. Inserting a field would shift everything after it.
  AnimBlockWriter writer;
  writer.WriteValue(0.5f);
  writer.WriteValue(1.0f);
  writer.WriteValue(3.0f);
  writer.WriteValue(index);
  writer.WriteValue(1.0f);
  writer.WriteValue(animTime);
  writer.WriteValue(0.0f);
  writer.WriteValue(uint8_t{0});
  // Each of the two poses is seven floats: an identity quaternion with w last, then a zero
  // translation.
  for (int pose = 0; pose < 2; ++pose)
    for (const float value : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) writer.WriteValue(value);
  return {reinterpret_cast<const char*>(writer.Data()), writer.Size()};
}

TEST_F(AnimSourceNodeTest, SavedStatesNameTheirClip) {
  const auto system = Load(Graph(kVariables, Source(R"("loop": true, "animations": [{"name": "/one.anm"}])")));
  {
    // A received index past the entries names no clip; one inside gets its
    // clip's length, so the copy does not wrap at once.
    struct Case {
      uint32_t index;
      int32_t expected;
      float length;
    };
    const Case cases[] = {{7, -1, -1.0f}, {0xFFFFFFFFu, -1, -1.0f}, {0, 0, 1.0f}};
    for (const Case& test : cases) {
      // Every case gets a new instance, so an index or length left by the case before cannot pass
      // for a loaded one.
      AnimGraphInstance copy(*system);
      auto& source = NodeOf<AnimSourceInstance>(copy, 1);
      const std::string state = CompactSourceState(test.index, 0.5f);
      AnimBlockReader reader(state.data(), state.size());
      // An index out of range does not fail the load. It returns true and leaves the node with
      // index -1 and length -1.
      ASSERT_TRUE(source.LoadState(reader));
      EXPECT_EQ(source.AnimIndex(), test.expected) << test.index;
      EXPECT_EQ(source.AnimLength(), test.length) << test.index;
    }
    AnimGraphInstance copy(*system);
    // Apart from the time this is the state that loaded with index 0 above, so only the NaN can
    // cause the refusal. Ordinary range checks can miss a NaN, because every ordered comparison
    // with it is false.
    const std::string state = CompactSourceState(0, std::nanf(""));
    AnimBlockReader reader(state.data(), state.size());
    EXPECT_FALSE(NodeOf<AnimSourceInstance>(copy, 1).LoadState(reader)) << "a NaN time is refused";
  }

  AnimGraphInstance instance(*system);
  // This leaves the clip at 0.6 s. The instance is shared by both passes below, so the second
  // saves it at 0.7 s.
  for (int step = 0; step < 3; ++step) instance.Update(0.2f);
  for (const bool byId : {false, true}) {
    AnimBlockWriter saved;
    const auto& source = NodeOf<AnimSourceInstance>(instance, 1);
    byId ? source.SaveStateById(saved) : source.SaveState(saved);
    AnimGraphInstance copy(*system);
    auto& loaded = NodeOf<AnimSourceInstance>(copy, 1);
    AnimBlockReader reader(saved.Data(), saved.Size());
    // The two forms are not interchangeable in general, so the loader is chosen by the same flag
    // as the saver.
    ASSERT_TRUE(byId ? loaded.LoadStateById(reader) : loaded.LoadState(reader));
    EXPECT_EQ(loaded.AnimIndex(), 0) << byId;
    EXPECT_FLOAT_EQ(loaded.AnimTime(), source.AnimTime());
    // Stepping both shows that what drives playback was restored along with the time: a wrong rate
    // or length would make the copy drift or wrap. On the first pass both go from 0.6 to 0.7 s.
    instance.Update(0.1f);
    copy.Update(0.1f);
    EXPECT_FLOAT_EQ(loaded.Time(), NodeOf<AnimSourceInstance>(instance, 1).Time()) << "both go on alike";
  }
}

}  // namespace
}  // namespace zrn
