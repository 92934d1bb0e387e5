// Pose command programs over a three-bone skeleton: pass-through, blends at
// their ends, sampling at the clip's last frame, additive sampling at the
// first key, override and additive layers, sequences, references, IK, and
// cut or too deeply nested programs.

#include "animation/compiled/anim_pose_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace {

// Bone "a" moves along x from 0 at frame 0 to 30 at frame 30; "b" is held
// at (0, 5, 0) turned a quarter about z.
constexpr const char* kClip = R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [
  {"bone": "a", "position": {"frames": [0, 30], "values": [[0, 0, 0], [30, 0, 0]]}},
  {"bone": "b", "position": {"frames": [0], "values": [[0, 5, 0]]},
   "rotation": {"frames": [0], "values": [[0, 0, 0.70710678, 0.70710678]]}}]})";

// The rotation is a quaternion in x, y, z, w order, and the default is the identity.
AnimPoseEntry Entry(float x, float y, float z, std::array<float, 4> rotation = {0, 0, 0, 1}) {
  AnimPoseEntry entry;
  std::copy(rotation.begin(), rotation.end(), entry.rotation);
  entry.position[0] = x;
  entry.position[1] = y;
  entry.position[2] = z;
  return entry;
}

// Components are compared one by one, so a quaternion and its negation count as different here
// although they describe the same rotation.
void ExpectEntry(const AnimPoseEntry& entry, const AnimPoseEntry& expected, const std::string& what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(entry.rotation[c], expected.rotation[c], 1e-3f) << what << " rotation " << c;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(entry.position[c], expected.position[c], 1e-3f) << what << " position " << c;
}

class AnimPoseProgramTest : public ::testing::Test {
 protected:
  AnimPoseProgramTest() {
    // The skeleton comes first: the bone lookups below need its names to be registered, and the
    // clip is loaded with a pointer to the same system.
    system_.LoadSkeletonsFromText("skeletons.xml",
                                  "<s><skeleton name='s'><bone name='a'/><bone name='b'/><bone name='c'/></skeleton></s>");
    // The third bone gets -1 instead of its index and plays a bone without a global number.
    // Commands skip it, so it keeps its input pose throughout these tests.
    bones_ = {system_.FindBoneIndex("a"), system_.FindBoneIndex("b"), -1};
    // The reference pose is indexed by global bone number, not by skeleton position, hence the
    // full size. Its nines mark where a result came from the reference.
    reference_.resize(kAnimGlobalBoneCount, Entry(9, 9, 9));
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(kClip, "", error);
    clip_ = CountedRef<Animation>::Adopt(new Animation());
    // Fatal assertions cannot be used in a constructor, so this is an EXPECT; the builder's
    // message is shown if the load fails.
    EXPECT_TRUE(clip_->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system_, &core_)) << error;
  }

  // The pose is taken by value, so each run starts from a fresh input. The program object is
  // shared by the runs of a test, and anything it kept from one run would show in the next.
  std::vector<AnimPoseEntry> Run(const AnimBlockWriter& commands, std::vector<AnimPoseEntry> pose) {
    const AnimPoseSkeleton skeleton{bones_, parents_, reference_};
    program_.Run({commands.Data(), commands.Size()}, skeleton, pose);
    return pose;
  }
  std::vector<AnimPoseEntry> Base() const { return {Entry(1, 0, 0), Entry(2, 0, 0), Entry(3, 0, 0)}; }

  // The clip is loaded with pointers to the core and the system, so both are declared before it
  // and destroyed after it.
  AnimCore core_{nullptr, 0};
  AnimationSystem system_;
  CountedRef<Animation> clip_;
  std::vector<int32_t> bones_;
  // Each bone hangs from the one before it, and -1 marks the root.
  std::vector<int32_t> parents_ = {-1, 0, 1};
  std::vector<AnimPoseEntry> reference_;
  AnimPoseProgram program_;
};

TEST_F(AnimPoseProgramTest, TheInputAloneLeavesThePose) {
  AnimBlockWriter commands;
  WritePoseCommand(commands, kAnimPoseInput);
  const std::vector<AnimPoseEntry> pose = Run(commands, Base());
  for (size_t i = 0; i < pose.size(); ++i) ExpectEntry(pose[i], Base()[i], "bone " + std::to_string(i));
}

TEST_F(AnimPoseProgramTest, SamplingWrapsAndTakesFrameOneAtTheEnd) {
  struct Case {
    float time;
    float x;
  };
  // Bone "a" moves one unit per frame, so x equals the frame sampled. A negative time wraps by the
  // 31 frames, so -5 becomes 26. A time at or past the last frame, 30, takes frame 1 however far
  // past it is: 45 gives 1, not 14.
  const Case cases[] = {{0.0f, 0.0f}, {12.5f, 12.5f}, {30.0f, 1.0f}, {45.0f, 1.0f}, {-5.0f, 26.0f}};
  for (const Case& test : cases) {
    AnimBlockWriter commands;
    WritePoseSample(commands, clip_.Get(), test.time);
    const std::vector<AnimPoseEntry> pose = Run(commands, Base());
    ExpectEntry(pose[0], Entry(test.x, 0, 0), "a at " + std::to_string(test.time));
    ExpectEntry(pose[1], Entry(0, 5, 0, {0, 0, 0.70710678f, 0.70710678f}), "b");
    ExpectEntry(pose[2], Base()[2], "the unknown bone is skipped");
  }
  AnimBlockWriter none;
  WritePoseSample(none, nullptr, 3.0f);
  ExpectEntry(Run(none, Base())[0], Entry(9, 9, 9), "no clip gives the reference");
}

TEST_F(AnimPoseProgramTest, BlendsAtTheirEndsGiveOneOperand) {
  for (const float weight : {0.0f, 1.0f, 0.5f}) {
    AnimBlockWriter commands;
    // Programs are in prefix order: the blend comes first, then its two operands. The weight is
    // the share of the second operand.
    WritePoseBlend(commands, weight);
    WritePoseCommand(commands, kAnimPoseReference);
    WritePoseSample(commands, clip_.Get(), 10.0f);
    const std::vector<AnimPoseEntry> pose = Run(commands, Base());
    // At weight 0.5 this is 0.5 * 10 + 0.5 * 9 = 9.5. At 0 and 1 the whole entry is checked below,
    // rotation included.
    const float x = weight * 10.0f + (1.0f - weight) * 9.0f;
    EXPECT_NEAR(pose[0].position[0], x, 1e-4f) << weight;
    if (weight == 0.0f) ExpectEntry(pose[1], Entry(9, 9, 9), "weight 0");
    if (weight == 1.0f) ExpectEntry(pose[1], Entry(0, 5, 0, {0, 0, 0.70710678f, 0.70710678f}), "weight 1");
    ExpectEntry(pose[2], Base()[2], "unknown bone");
  }
}

TEST_F(AnimPoseProgramTest, LayersOverrideAndAddOnTheirBonesOnly) {
  AnimPoseLayer layer;
  layer.bones = {bones_[1]};
  // This table maps a global bone number to its place in the layer's bones and weights, with -1
  // for bones outside the layer, so it must be kept in step with both lists.
  layer.boneOfGlobal[static_cast<size_t>(bones_[1])] = 0;
  layer.weights = {1.0f};

  AnimBlockWriter override;
  // The count covers direct children only: the base pose and the layer. The sample after the layer
  // is the layer's own child and is not counted.
  WritePoseSequence(override, 2);
  WritePoseCommand(override, kAnimPoseReference);
  WritePoseLayer(override, kAnimPoseOverrideLayer, &layer);
  WritePoseSample(override, clip_.Get(), 0.0f);
  std::vector<AnimPoseEntry> pose = Run(override, Base());
  ExpectEntry(pose[0], Entry(9, 9, 9), "a keeps the base pose");
  ExpectEntry(pose[1], Entry(0, 5, 0, {0, 0, 0.70710678f, 0.70710678f}), "b is replaced");

  // An additive layer whose child samples the clip at its first key adds nothing.
  AnimBlockWriter additive;
  WritePoseSequence(additive, 2);
  WritePoseCommand(additive, kAnimPoseInput);
  WritePoseLayer(additive, kAnimPoseAdditiveLayer, &layer);
  // Under an additive layer a sample counts as its difference from the first key, which is zero at
  // frame 0. Taken as a plain pose it would move "b" from (2, 0, 0) to (0, 5, 0).
  WritePoseSample(additive, clip_.Get(), 0.0f);
  pose = Run(additive, Base());
  for (size_t i = 0; i < pose.size(); ++i) ExpectEntry(pose[i], Base()[i], "additive at the first key");

  // Half a layer's weight blends halfway.
  layer.weights = {0.5f};
  layer.bones = {bones_[0]};
  // The table is cleared before the layer moves from "b" to "a". Otherwise "b" would still map to
  // place 0 and share the weight meant for "a".
  layer.boneOfGlobal.assign(kAnimGlobalBoneCount, -1);
  layer.boneOfGlobal[static_cast<size_t>(bones_[0])] = 0;
  AnimBlockWriter half;
  WritePoseSequence(half, 2);
  WritePoseCommand(half, kAnimPoseInput);
  WritePoseLayer(half, kAnimPoseOverrideLayer, &layer);
  WritePoseSample(half, clip_.Get(), 20.0f);
  pose = Run(half, Base());
  // Halfway between the input's 1 and the clip's 20 is 10.5.
  EXPECT_NEAR(pose[0].position[0], 0.5f * 1.0f + 0.5f * 20.0f, 1e-3f);
}

// An IK step with an effect that is easy to check: it lifts the first bone by one along y. Apply
// is const, so the call counter has to be mutable.
class RaiseFirstBone final : public AnimPoseIK {
 public:
  void Apply(const AnimPoseSkeleton& skeleton, std::span<AnimPoseEntry> /*evaluation*/,
             std::span<const int32_t> /*bones*/, std::span<AnimPoseEntry> pose) const override {
    ++calls;
    // The parent check ties the effect to the skeleton handed in; without the right parents the
    // bone stays put and the caller's expectation fails.
    if (!pose.empty() && skeleton.parents[0] == -1) pose[0].position[1] += 1.0f;
  }
  mutable int calls = 0;
};

TEST_F(AnimPoseProgramTest, ReferencesSequencesAndIK) {
  RaiseFirstBone ik;
  AnimBlockWriter commands;
  // The unknown command at the end still takes one of the three places in the sequence.
  WritePoseSequence(commands, 3);
  WritePoseCommand(commands, kAnimPoseReferenceRoot);
  WritePoseIK(commands, &ik);
  WritePoseCommand(commands, static_cast<AnimPoseCommandKind>(42));  // an unknown kind does nothing
  const std::vector<AnimPoseEntry> pose = Run(commands, Base());
  EXPECT_EQ(ik.calls, 1);
  // The y of 10 is the reference's 9 plus the lift, which needs the IK to run after the reference
  // has been written.
  ExpectEntry(pose[0], Entry(9, 10, 9), "reference, then raised");
  ExpectEntry(pose[1], Entry(9, 9, 9), "reference");
  ExpectEntry(pose[2], Base()[2], "unknown bone");
}

TEST_F(AnimPoseProgramTest, CutAndTooDeepProgramsStop) {
  AnimBlockWriter cut;
  // Weight 1 would normally give the second operand alone. With that operand missing, the result
  // of the first is kept.
  WritePoseBlend(cut, 1.0f);
  WritePoseCommand(cut, kAnimPoseReference);  // the second operand is missing
  std::vector<AnimPoseEntry> pose = Run(cut, Base());
  ExpectEntry(pose[0], Entry(9, 9, 9), "the first operand stands");

  AnimBlockWriter half;
  WritePoseSample(half, clip_.Get(), 1.0f);
  pose = Run(AnimBlockWriter(), Base());
  ExpectEntry(pose[0], Base()[0], "an empty program leaves the pose");
  // Twenty bytes are less than one whole record, so there is nothing complete to execute.
  const std::vector<uint8_t> partial(half.Data(), half.Data() + 20);
  const AnimPoseSkeleton skeleton{bones_, parents_, reference_};
  pose = Base();
  // The helper above only takes a writer, so the shortened bytes go to the program directly.
  program_.Run(partial, skeleton, pose);
  ExpectEntry(pose[0], Base()[0], "a record cut short is not read");

  AnimBlockWriter deep;
  // Each sequence holds just the next one, which puts the reference command under 100 levels, well
  // past the limit.
  for (int i = 0; i < 100; ++i) WritePoseSequence(deep, 1);
  WritePoseCommand(deep, kAnimPoseReference);
  pose = Run(deep, Base());
  ExpectEntry(pose[0], Base()[0], "nesting past 64 stops before the reference");
  // The count comes from the byte size alone, so it covers all 100 sequences and the reference,
  // however deep they nest.
  EXPECT_EQ(PoseCommandCount(deep.Size()), 101u);
}

}  // namespace
}  // namespace zrn
