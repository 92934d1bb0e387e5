// Layer systems and mixers of compiled systems written by the animation
// builder: the mixer's bracket and weights, fades, the re-synchronisation
// of an input coming in, its root motion and saved state; layers on the
// dedicated server, under a false condition and additive; fields by
// version and tables that do not fit.

#include "animation/compiled/anim_layer_nodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_source_node.h"
#include "tests/animation/compiled/anim_system_fixture.h"

namespace zrn {
namespace {

using animation_test::AnimSystemFixture;
using animation_test::NodeOf;

// The order gives the indices used below: speed is value 0 and upperBody is value 1.
constexpr const char* kLayerVariables = R"([{"name": "speed", "type": "float", "id": 1},
  {"name": "upperBody", "type": "bool", "id": 2}])";

// The ids follow from the key, 100 and 200 above it, so clips with different keys do not collide
// in one graph. The extra text lands inside the animation entry, right after its name, which is
// where events belong.
std::string Clip(int key, const std::string& clip, const std::string& more = "") {
  return R"({"kind": "source", "id": )" + std::to_string(100 + key) + R"(, "nodeId": )" + std::to_string(200 + key) +
         R"(, "key": )" + std::to_string(key) + R"(, "loop": true, "rootMotion": true, "animations": [{"name": ")" +
         clip + R"(")" + more + "}]}";
}

std::string Mixer(const std::vector<float>& thresholds, const std::vector<std::string>& clips,
                  const std::string& more = "") {
  std::string inputs = "[";
  for (size_t i = 0; i < thresholds.size(); ++i) {
    if (i > 0) inputs += ", ";
    // Input i gets key i + 2, since the mixer itself has key 1. The first input is therefore found
    // under key 2 and the second under key 3.
    inputs += R"({"threshold": )" + std::to_string(thresholds[i]) + R"(, "node": )" +
              Clip(static_cast<int>(i) + 2, clips[i]) + "}";
  }
  return R"({"kind": "mixer", "id": 1, "nodeId": 2, "key": 1, "parameter": "speed", "inputs": )" + inputs + "]" +
         more + "}";
}

class FunctionCount final : public AnimFunctionHandler {
 public:
  void Call(AnimGraphContext&, std::span<const int32_t>) override { ++calls; }
  int calls = 0;
};

// Lists the kinds of the commands in the order written. Commands have one fixed size and follow
// each other without gaps, so the loop steps by that size and copies them out of the byte buffer.
std::vector<uint32_t> Kinds(const AnimGraphInstance& instance) {
  AnimBlockWriter writer;
  instance.WritePoseCommands(writer);
  std::vector<uint32_t> kinds;
  for (size_t at = 0; at + sizeof(AnimPoseCommand) <= writer.Size(); at += sizeof(AnimPoseCommand)) {
    AnimPoseCommand command;
    std::memcpy(&command, writer.Data() + at, sizeof command);
    kinds.push_back(command.kind);
  }
  return kinds;
}

class AnimLayerNodesTest : public AnimSystemFixture {
 protected:
  AnimLayerNodesTest() {
    // At 10 frames per second, 11 frames span ten intervals, or 1 s, and 21 frames span 2 s.
    AddClip("anims/test/one.anm", 11, 1.0f);   // 1 s, 1 per second along z
    AddClip("anims/test/fast.anm", 11, 3.0f);  // 1 s, 3 per second
    AddClip("anims/test/two.anm", 21, 2.0f);   // 2 s
    // These two clips hold a single position key for "upper", at x = 1 and x = 10, so the
    // resulting x tells which layers took part and with what weight.
    for (const int x : {1, 10})
      AddClipJson("anims/test/x" + std::to_string(x) + ".anm",
                  R"({"format": "anm5", "fps": 10, "frames": 11, "tracks": [{"bone": "upper",
                      "position": {"frames": [0], "values": [[)" + std::to_string(x) + ", 0, 0]]}}]}");
  }

  // The pose of bone "upper" (x) after the instance's commands run over it.
  float UpperX(const AnimGraphInstance& instance) const {
    // Runs the commands over a skeleton made of the one bone "upper" without a parent, so its x is
    // read directly from the single pose entry.
    AnimBlockWriter commands;
    instance.WritePoseCommands(commands);
    const std::vector<int32_t> bones = {Bone("upper")};
    const std::vector<int32_t> parents = {-1};
    const std::vector<AnimPoseEntry> reference(kAnimGlobalBoneCount);
    std::vector<AnimPoseEntry> pose(1);
    AnimPoseProgram program;
    program.Run({commands.Data(), commands.Size()}, {bones, parents, reference}, pose);
    return pose[0].position[0];
  }

  static std::vector<float> Weights(const AnimMixerNodeInstance& mixer) {
    std::vector<float> weights;
    for (const AnimNodeOwnerInstance& input : mixer.Inputs()) weights.push_back(input.weight);
    return weights;
  }
};

TEST_F(AnimLayerNodesTest, TheBracketSharesTheWeight) {
  struct Case {
    std::vector<float> thresholds;
    float parameter;
    std::vector<float> weights;
  };
  // Between two thresholds the weight is shared by distance: 0.25 between 0 and 1 gives the upper
  // input 0.25 and the lower 0.75. Outside the range the nearest end input gets the full weight.
  // With three inputs, 1.5 lies halfway between the last two, so the first gets nothing.
  const Case cases[] = {
      {{0, 1}, 0.25f, {0.75f, 0.25f}}, {{0, 1}, -1.0f, {1, 0}},        {{0, 1}, 2.0f, {0, 1}},
      {{0, 1}, 1.0f, {0, 1}},          {{0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}}, {{1, 1}, 1.0f, {1, 0}},  // the earlier wins
  };
  for (const Case& test : cases) {
    // The inputs share one clip because the weights are all that matters here.
    const auto system = Load(Graph(kLayerVariables, Mixer(test.thresholds, std::vector<std::string>(test.thresholds.size(), "/one.anm"))));
    AnimGraphInstance instance(*system);
    instance.SetFloat(0, test.parameter);
    instance.Update(0.1f);
    const std::vector<float> weights = Weights(NodeOf<AnimMixerNodeInstance>(instance, 1));
    ASSERT_EQ(weights.size(), test.weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
      EXPECT_NEAR(weights[i], test.weights[i], 1e-6f) << "parameter " << test.parameter << " input " << i;
  }
}

TEST_F(AnimLayerNodesTest, AFadeMovesTheWeightsByAtMostTwiceTheStep) {
  // With a fade of 0.5 s and steps of 0.1 s, a weight may move by 0.1 / 0.5 = 0.2 per update.
  const auto system = Load(Graph(kLayerVariables, Mixer({0, 1}, {"/one.anm", "/fast.anm"}, R"(, "fade": 0.5)")));
  AnimGraphInstance instance(*system);
  auto& mixer = NodeOf<AnimMixerNodeInstance>(instance, 1);
  instance.SetFloat(0, 0.0f);
  instance.Update(0.1f);
  // A fade needs weights to start from, so the first update takes the target weights directly
  // instead of fading in from zero.
  EXPECT_EQ(Weights(mixer), (std::vector<float>{1, 0})) << "the first weights are set at once";
  std::vector<float> before = Weights(mixer);
  // Going from 0 to 1 takes five steps of 0.2. The sixth checks that the weight stops at 1 and
  // does not run past it.
  for (int step = 0; step < 6; ++step) {
    instance.SetFloat(0, 1.0f);
    instance.Update(0.1f);
    const std::vector<float> after = Weights(mixer);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_LE(std::fabs(after[i] - before[i]), 0.2f + 1e-6f) << step;
    before = after;
  }
  EXPECT_NEAR(before[1], 1.0f, 1e-6f) << "there after 0.5 s";
}

TEST_F(AnimLayerNodesTest, AnInputComingInJoinsThePhase) {
  // The second input's event at 0.1 s would fire if it came in from its
  // start instead of at the mixer's phase.
  std::string mixer = Mixer({0, 1}, {"/one.anm", "/two.anm"});
  const std::string event = R"(, "events": [{"kind": "function", "function": "Early", "timing": 1, "time": 0.1}])";
  // The clip's name with its quotes is 10 characters long, so the event is inserted right behind
  // it, inside the animation entry.
  mixer.replace(mixer.find(R"("/two.anm")") + 10, 0, event);
  const auto system = Load(Graph(kLayerVariables, mixer));
  AnimGraphInstance instance(*system);
  FunctionCount early;
  instance.RegisterFunction(AnimFunctionKey("Early", {}), &early);
  auto& node = NodeOf<AnimMixerNodeInstance>(instance, 1);
  // Six steps of 0.1 s on the 1 s clip bring the phase to 0.6 while the second input has no
  // weight.
  for (int step = 0; step < 6; ++step) {
    instance.SetFloat(0, 0.0f);
    instance.Update(0.1f);
  }
  EXPECT_NEAR(node.Phase(), 0.6f, 1e-5f);
  instance.SetFloat(0, 1.0f);
  instance.Update(0.1f);
  const auto& second = NodeOf<AnimSourceInstance>(instance, 3);
  // The clips differ in length, so the comparison is between fractions and not seconds: 0.6 of the
  // 2 s clip is already 1.2 s, well past the event at 0.1 s. Time and phase are both read after
  // the same update.
  EXPECT_NEAR(second.Time() / second.Length(), node.Phase(), 1e-5f);
  EXPECT_EQ(early.calls, 0);
}

TEST_F(AnimLayerNodesTest, RootMotionIsTheWeightedMeanAndTheStateCarriesOn) {
  const auto system = Load(Graph(kLayerVariables, Mixer({0, 1}, {"/one.anm", "/fast.anm"})));
  AnimGraphInstance instance(*system);
  instance.SetFloat(0, 0.5f);
  // A step of zero sets the weights without moving the clips, so the next update measures exactly
  // 0.1 s at equal weights.
  instance.Update(0.0f);
  instance.SetFloat(0, 0.5f);
  instance.Update(0.1f);
  float rotation[4];
  float translation[3];
  instance.GetRootMotion(rotation, translation);
  // In 0.1 s the clips move 0.1 and 0.3 along z; at half weight each that makes 0.2.
  EXPECT_NEAR(translation[2], 0.5f * 0.1f + 0.5f * 0.3f, 1e-5f);

  AnimBlockWriter saved;
  instance.SaveState(saved);
  AnimGraphInstance copy(*system);
  AnimBlockReader reader(saved.Data(), saved.Size());
  ASSERT_TRUE(copy.LoadState(reader));
  const auto& original = NodeOf<AnimMixerNodeInstance>(instance, 1);
  const auto& loaded = NodeOf<AnimMixerNodeInstance>(copy, 1);
  EXPECT_EQ(Weights(loaded), Weights(original));
  EXPECT_FLOAT_EQ(loaded.Phase(), original.Phase());
  // Equal values right after loading could still hide something left out of the state, so both
  // instances take one more step and are compared again, down to the time of the second input's
  // clip.
  instance.Update(0.1f);
  copy.Update(0.1f);
  EXPECT_FLOAT_EQ(loaded.Phase(), original.Phase()) << "the copy goes on where the state left it";
  EXPECT_FLOAT_EQ(NodeOf<AnimSourceInstance>(copy, 3).Time(), NodeOf<AnimSourceInstance>(instance, 3).Time());
}

TEST_F(AnimLayerNodesTest, AMixerWithoutWeightPassesItsInput) {
  // Without inputs there is no weight to share, so the mixer hands on the incoming pose as a
  // single command.
  const auto system = Load(Graph(kLayerVariables, Mixer({}, {})));
  AnimGraphInstance instance(*system);
  instance.Update(0.1f);
  EXPECT_EQ(Kinds(instance), (std::vector<uint32_t>{kAnimPoseInput}));
}

// A layer system: the base plays x1 on "upper", the second layer x10 on
// "upper" with the given fields.
std::string Layers(const std::string& second) {
  // The base clip has key 2 and the layer's clip key 3. The extra fields follow the bone list, so
  // they apply to the second layer alone.
  return R"({"kind": "layers", "id": 1, "nodeId": 2, "key": 1, "layers": [{"node": )" + Clip(2, "/x1.anm") +
         R"(}, {"node": )" + Clip(3, "/x10.anm") + R"(, "bones": ["upper"])" + second + "}]}";
}

TEST_F(AnimLayerNodesTest, LayersOnTheServerAndUnderConditions) {
  struct Case {
    const char* fields;
    bool upperBody;
    std::vector<uint32_t> kinds;
    float x;
  };
  // An override at full weight replaces the 1 of the base with 10; at weight 0.5 it gives 1 + 0.5
  // * (10 - 1) = 5.5. A layer switched off for the server still takes its place in the sequence,
  // but as a plain input command, so the base's 1 goes through.
  const Case cases[] = {
      {"", false, {kAnimPoseSequence, kAnimPoseSample, kAnimPoseOverrideLayer, kAnimPoseSample}, 10.0f},
      {R"(, "server": false)", false, {kAnimPoseSequence, kAnimPoseSample, kAnimPoseInput}, 1.0f},
      {R"(, "weights": [0.5])", false, {kAnimPoseSequence, kAnimPoseSample, kAnimPoseOverrideLayer, kAnimPoseSample},
       5.5f},
      {R"(, "additive": true)", false, {kAnimPoseSequence, kAnimPoseSample, kAnimPoseAdditiveLayer, kAnimPoseSample},
       1.0f},  // the clip's only key is its first: nothing is added
  };
  for (const Case& test : cases) {
    const auto system = Load(Graph(kLayerVariables, Layers(test.fields)));
    AnimGraphInstance instance(*system);
    instance.Update(0.1f);
    // The commands are compared as well as the pose, since a skipped layer and an additive layer
    // that adds nothing both give x = 1.
    EXPECT_EQ(Kinds(instance), test.kinds) << test.fields;
    EXPECT_NEAR(UpperX(instance), test.x, 1e-4f) << test.fields;
  }

  // Off the dedicated server the layer is evaluated.
  const auto system = Load(Graph(kLayerVariables, Layers(R"(, "server": false)")));
  // The instance sees its template as const, so the flag is changed through a cast, and before the
  // instance is made. The system is loaded for this check alone, which keeps the change away from
  // the cases above.
  const_cast<AnimLayerSystemTemplate&>(static_cast<const AnimLayerSystemTemplate&>(*system->Root().child))
      .dedicatedServer = false;
  AnimGraphInstance instance(*system);
  instance.Update(0.1f);
  EXPECT_NEAR(UpperX(instance), 10.0f, 1e-4f);
}

TEST_F(AnimLayerNodesTest, AFalseConditionFreezesTheLayerButKeepsItsPose) {
  const auto system = Load(Graph(kLayerVariables, Layers(R"(, "condition": "upperBody")")));
  AnimGraphInstance instance(*system);
  instance.SetBool(1, true);
  // The layer has to run once with its condition true, so that there is a time at which it can
  // freeze.
  instance.Update(0.3f);
  const auto& layer = NodeOf<AnimSourceInstance>(instance, 3);
  EXPECT_NEAR(layer.Time(), 0.3f, 1e-5f);
  instance.SetBool(1, false);
  instance.Update(0.3f);
  // Two more steps take the base to 0.9 s while the layer stays at 0.3 s.
  instance.Update(0.3f);
  EXPECT_NEAR(layer.Time(), 0.3f, 1e-5f) << "frozen";
  EXPECT_NEAR(NodeOf<AnimSourceInstance>(instance, 2).Time(), 0.9f, 1e-5f) << "the base runs";
  // A false condition stops the layer's update but not its commands: the frozen pose still
  // overrides x with 10. This differs from a layer skipped on the server, which lets the base
  // through.
  EXPECT_NEAR(UpperX(instance), 10.0f, 1e-4f) << "still applied";
  EXPECT_FALSE(NodeOf<AnimLayerSystemInstance>(instance, 1).Layers()[1].active);
}

TEST_F(AnimLayerNodesTest, FieldsByVersion) {
  struct Case {
    int version;
    float weight;
    bool server;
    float fade;
    int32_t key;
  };
  // The rows mark where fields begin: the layer weight at 27, the mixer's fade at 31, the child's
  // key at 34 and the server flag at 40. In older files the fields take their defaults: weight 1,
  // no fade, key 0 and running on the server.
  const Case cases[] = {{26, 1.0f, true, 0.0f, 0},   {27, 0.25f, true, 0.0f, 0}, {31, 0.25f, true, 0.5f, 0},
                        {34, 0.25f, true, 0.5f, 3},  {40, 0.25f, false, 0.5f, 3}};
  for (const Case& test : cases) {
    // The weight and the server flag are put into the description just for versions that have
    // them. The fade and the keys are written regardless, and the older versions load without
    // them.
    const std::string second = std::string(test.version >= 27 ? R"(, "weights": [0.25])" : "") +
                               (test.version >= 40 ? R"(, "server": false)" : "");
    const auto layers = Load(Graph(kLayerVariables, Layers(second), test.version));
    ASSERT_TRUE(layers->HasRoot()) << test.version;
    const auto& system = static_cast<const AnimLayerSystemTemplate&>(*layers->Root().child);
    ASSERT_EQ(system.layers.size(), 2u);
    EXPECT_EQ(system.layers[1].pose.weights, (std::vector<float>{test.weight})) << test.version;
    EXPECT_EQ(system.layers[1].server, test.server) << test.version;
    // Clip() gave the second layer key 3; versions before 34 do not carry it, so it reads as 0.
    EXPECT_EQ(system.layers[1].child.key, test.key) << test.version;
    EXPECT_EQ(system.layers[1].pose.bones, (std::vector<int32_t>{Bone("upper")}));

    const auto mixer = Load(Graph(kLayerVariables, Mixer({0, 1}, {"/one.anm", "/fast.anm"}, R"(, "fade": 0.5)"),
                                  test.version));
    ASSERT_TRUE(mixer->HasRoot()) << test.version;
    const auto& blend = static_cast<const AnimMixerNodeTemplate&>(*mixer->Root().child);
    EXPECT_EQ(blend.fadeTime, test.fade) << test.version;
    EXPECT_EQ(blend.inputs[1].child.key, test.key) << test.version;
  }
}

TEST_F(AnimLayerNodesTest, TablesThatDoNotFitFailTheLoad) {
  std::string many = R"(, "bones": [)";
  // The entries are bone numbers and not names, all 0, so it is their count of 256 that does not
  // fit.
  for (int i = 0; i < 256; ++i) many += i > 0 ? ", 0" : "0";
  many += "]";
  std::string layers = Layers("");
  struct Bad {
    const char* what;
    std::string root;
  };
  std::string tooMany = layers;
  // 20 is the length of the bone field being replaced, including its leading comma. In the next
  // case 9 covers just the list with its brackets.
  tooMany.replace(tooMany.find(R"(, "bones": ["upper"])"), 20, many);
  std::string pastBones = layers;
  pastBones.replace(pastBones.find(R"(["upper"])"), 9, "[6]");
  // The graph has two values, at indices 0 and 1, so a condition of 7 points past them.
  const Bad cases[] = {
      {"256 layer bones", tooMany},
      {"a bone number past the bone table", pastBones},
      {"a condition past the values", Layers(R"(, "condition": 7)")},
      {"a mixer parameter past the values", Mixer({0}, {"/one.anm"}, "").replace(0, 0, "")},
  };
  for (const Bad& test : cases) {
    std::string root = test.root;
    // The mixer case names its parameter when built, so the name is swapped here for the number 9,
    // also past the two values.
    if (std::string(test.what).find("mixer") != std::string::npos)
      root.replace(root.find(R"("parameter": "speed")"), 20, R"("parameter": 9)");
    Load(Graph(kLayerVariables, root, 43, R"("rootless": true, )"), "anims/test/test.ag", false);
    // Load() carries the expectation that loading fails; a mismatch there shows up as a test
    // failure, and this line adds which case it was.
    EXPECT_FALSE(HasFailure()) << test.what;
  }
}

}  // namespace
}  // namespace zrn
