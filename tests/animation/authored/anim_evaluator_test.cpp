// The pose evaluator: the bone blends, the sparse merge of two poses with
// and without a reference, sampling clips written by the animation builder
// with their root motion, the command pages and running a command list on
// the pose stack.

#include "animation/authored/anim_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animation/anim_allocator.h"
#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_node.h"
#include "tests/animation/animation_test_log.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace anim_evaluator_test {

// Absolute, not relative: it bounds single quaternion components, lengths and angles in radians
// alike, after the rounding of sin, cos and atan2 in single precision.
constexpr float kTolerance = 2e-4f;

Quaternion TurnZ(float radians) { return {0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f)}; }

// The bone index shares one word with the channel bits, so it has to stay below them. Both
// channels are marked present; a test that wants one missing clears its bit afterwards, and extra
// is where kAnimBoneAdditive goes in.
AnimBoneTransform Bone(uint32_t index, float turn, Vector3 translation, uint32_t extra = 0) {
  AnimBoneTransform bone;
  bone.rotation = TurnZ(turn);
  bone.translation = translation;
  bone.flags = index | kAnimBoneHasRotation | kAnimBoneHasTranslation | extra;
  return bone;
}

// Bones keep the order they are listed in, and the tests list them by rising index, the order in
// which the merged poses are expected back. Nothing here checks that pose.bones has room.
AnimPose PoseOf(std::initializer_list<AnimBoneTransform> bones) {
  AnimPose pose;
  for (const AnimBoneTransform& bone : bones) pose.bones[pose.count++] = bone;
  return pose;
}

// Undoes TurnZ, and holds only for turns about z since x and y are ignored. The sign matters: the
// negated quaternion of a 1.0 turn reads as 1.0 - 2 pi = -5.28, although it is the same rotation.
float TurnOf(const Quaternion& q) { return 2.0f * std::atan2(q.z, q.w); }

// Flags are compared exactly, so a wrong index, a lost channel and a wrong additive bit all fail
// here. Rotations are compared by component, which means q and -q count as different even though
// they turn a bone alike.
void ExpectBone(const AnimBoneTransform& actual, const AnimBoneTransform& expected, const std::string& what) {
  EXPECT_EQ(actual.flags, expected.flags) << what;
  EXPECT_NEAR(actual.rotation.x, expected.rotation.x, kTolerance) << what;
  EXPECT_NEAR(actual.rotation.y, expected.rotation.y, kTolerance) << what;
  EXPECT_NEAR(actual.rotation.z, expected.rotation.z, kTolerance) << what;
  EXPECT_NEAR(actual.rotation.w, expected.rotation.w, kTolerance) << what;
  EXPECT_NEAR(actual.translation.x, expected.translation.x, kTolerance) << what;
  EXPECT_NEAR(actual.translation.y, expected.translation.y, kTolerance) << what;
  EXPECT_NEAR(actual.translation.z, expected.translation.z, kTolerance) << what;
}

TEST(AnimBoneBlendTest, EachAdditiveCombinationMixesAsItsOwnRule) {
  const uint32_t add = kAnimBoneAdditive;
  struct Case {
    const char* what;
    AnimBoneTransform x;
    AnimBoneTransform y;
    float weight;
    AnimBoneTransform expected;
  };
  // Two full bones are interpolated: a turn of 1.0 at weight 0.25 gives 0.25. A full bone keeps
  // its whole value and the additive one is scaled by its own share: under an additive y that is
  // the weight, 0.5 + 0.5 * 1.0 = 1.0; under an additive x it is one minus the weight, 0.5 + 0.75
  // * 1.0 = 1.25. Both mixtures come out full, and only two additive bones stay additive.
  const Case cases[] = {
      {"full with full", Bone(4, 0.0f, {0, 0, 0}), Bone(4, 1.0f, {2, 0, 0}), 0.25f, Bone(4, 0.25f, {0.5f, 0, 0})},
      {"full under additive", Bone(4, 0.5f, {1, 0, 0}), Bone(4, 1.0f, {0, 2, 0}, add), 0.5f,
       Bone(4, 1.0f, {1, 1, 0})},
      {"additive over full", Bone(4, 1.0f, {0, 2, 0}, add), Bone(4, 0.5f, {1, 0, 0}), 0.25f,
       Bone(4, 1.25f, {1, 1.5f, 0})},
      {"additive with additive", Bone(4, 0.0f, {0, 0, 0}, add), Bone(4, 1.0f, {0, 0, 4}, add), 0.75f,
       Bone(4, 0.75f, {0, 0, 3}, add)},
      {"opposite hemispheres take the short way", Bone(4, 0.2f, {0, 0, 0}),
       [] {
         AnimBoneTransform b = Bone(4, 0.6f, {0, 0, 0});
         // The negated quaternion is the same turn of 0.6 on the other hemisphere. Blended without
         // flipping one side, the halfway rotation would go the long way round instead of giving
         // (0.2 + 0.6) / 2 = 0.4.
         b.rotation = -b.rotation;
         return b;
       }(),
       0.5f, Bone(4, 0.4f, {0, 0, 0})},
  };
  for (const Case& c : cases) ExpectBone(BlendBone(c.x, c.y, c.weight), c.expected, c.what);
}

TEST(AnimBoneBlendTest, MissingChannelsComeFromTheBoneThatHasThem) {
  AnimBoneTransform rotationOnly = Bone(2, 1.0f, {0, 0, 0});
  // Only the flag says that a channel is missing; the value stays in the struct, so a blend that
  // skipped the flag would mix the zero translation in.
  rotationOnly.flags &= ~kAnimBoneHasTranslation;
  AnimBoneTransform translationOnly = Bone(2, 0.0f, {3, 0, 0});
  translationOnly.flags &= ~kAnimBoneHasRotation;
  // The weight has no say in a channel that just one bone has. The turn stays 1.0 and the
  // translation stays 3.0, where a mix with zeros would give 0.5 and 1.5, and the result carries
  // both channel bits.
  const AnimBoneTransform mixed = BlendBone(rotationOnly, translationOnly, 0.5f);
  EXPECT_EQ(mixed.flags, 2u | kAnimBoneHasRotation | kAnimBoneHasTranslation);
  EXPECT_NEAR(TurnOf(mixed.rotation), 1.0f, kTolerance);
  EXPECT_NEAR(mixed.translation.x, 3.0f, kTolerance);

  // Identity means no turn and no translation, so at 0.5 both channels are halved. The additive
  // bit has to survive, or the scaled offset would later be taken for a full bone.
  const AnimBoneTransform half = BlendBoneWithIdentity(Bone(2, 1.0f, {2, 4, 0}, kAnimBoneAdditive), 0.5f);
  ExpectBone(half, Bone(2, 0.5f, {1, 2, 0}, kAnimBoneAdditive), "with identity");
}

class AnimEvaluatorTest : public ::testing::Test {
 protected:
  // The skeleton is loaded in the body, once all members exist, and before a test can build a clip
  // or look up a bone by name.
  AnimEvaluatorTest() : evaluator_(nullptr, IAnimAllocatorGlobal::Instance()) {
    system_.LoadSkeletonsFromText("skeletons.anim.xml", kSkeletons);
  }

  // Builds the clip in memory from JSON and loads it against the fixture's system. The checks are
  // EXPECT because ASSERT cannot leave a function that returns a value, so after a failure the
  // clip is still returned. The bytes die at the end of this call while the clip lives on, so it
  // must not depend on them after Load.
  CountedRef<Animation> Clip(const std::string& json) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(json, "", error);
    EXPECT_FALSE(bytes.empty()) << error;
    auto clip = CountedRef<Animation>::Adopt(new Animation());
    clip->SetResourceName(ResourceName::FromName("anims/test.anm"));
    EXPECT_TRUE(clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system_, &core_));
    return clip;
  }
  uint32_t BoneIndex(const char* name) const { return static_cast<uint32_t>(system_.FindBoneIndex(name)); }

  // Appends to the evaluator's own list. The slot is an index into the animation array handed to
  // RunCommandsOver, not a clip, so it may be -1 or past the end.
  void AddSample(int32_t slot, float time, float rootDeltaTime = 0.0f) {
    auto* const command = static_cast<AnimSampleCommand*>(
        evaluator_.Commands().Add(kAnimSampleCommandBytes, kAnimCommandSample));
    command->animation = slot;
    command->time = time;
    command->rootDeltaTime = rootDeltaTime;
  }
  // When run, a blend takes the two topmost poses and leaves one. The weight leans towards the one
  // pushed later: 0.25 keeps three quarters of the earlier pose.
  void AddBlend(float weight) {
    static_cast<AnimBlendCommand*>(evaluator_.Commands().Add(kAnimBlendCommandBytes, kAnimCommandBlend))->weight =
        weight;
  }
  // Naming a pose and choosing the reference pose share one layout, a single id, so the kind alone
  // tells them apart.
  void AddBufferId(AnimCommandKind kind, int32_t id) {
    static_cast<AnimBufferIdCommand*>(evaluator_.Commands().Add(kAnimBufferIdCommandBytes, kind))->bufferId = id;
  }

  // Three ordinary bones and one marked as the movement bone. A track on that last one is read as
  // root motion.
  static constexpr const char* kSkeletons =
      "<s><skeleton name='Human'><bone name='pelvis'/><bone name='spine'/><bone name='head'/>"
      "<bone name='EntityPosition' movement='1'/></skeleton></s>";

  animation_test::LogLines log_;
  // Members are built in this order and destroyed in reverse, so the core is there before the
  // system and the evaluator and outlasts them both.
  AnimCore core_{nullptr, 0};
  AnimationSystem system_;
  IAnimEvaluator evaluator_;
};

// The pelvis moves from 0 to 1 along x over one second.
constexpr const char* kSlide = R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [
  {"bone": "pelvis", "position": {"frames": [0, 30], "values": [[0, 0, 0], [1, 0, 0]]}}]})";

TEST_F(AnimEvaluatorTest, MergeOfSparsePosesCopiesLoneBonesOrBlendsThemWithTheReference) {
  const AnimPose a = PoseOf({Bone(1, 0.0f, {0, 0, 0}), Bone(3, 0.0f, {0, 0, 0})});
  const AnimPose b = PoseOf({Bone(3, 1.0f, {4, 0, 0}), Bone(5, 1.0f, {0, 4, 0})});
  const AnimPose reference = PoseOf({Bone(1, 1.0f, {8, 0, 0})});

  // Bone 3 is the only one in both poses and is mixed, 4 * 0.25 = 1. Without a reference the lone
  // bones 1 and 5 are taken whole, whatever the weight.
  AnimPose* const plain = evaluator_.BlendPoses(a, b, 0.25f, 0, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->count, 3u);
  ExpectBone(plain->bones[0], a.bones[0], "bone 1 copied from a");
  ExpectBone(plain->bones[1], Bone(3, 0.25f, {1, 0, 0}), "bone 3 mixed");
  ExpectBone(plain->bones[2], b.bones[1], "bone 5 copied from b");

  // The reference now stands in for the side that lacks bone 1, so that bone moves a quarter of
  // the way to it: 8 * 0.25 = 2. Bone 5 is not in the reference, yet it still counts among the
  // three.
  AnimPose* const referenced = evaluator_.BlendPoses(a, b, 0.25f, 0, &reference);
  ASSERT_NE(referenced, nullptr);
  ASSERT_EQ(referenced->count, 3u);
  ExpectBone(referenced->bones[0], Bone(1, 0.25f, {2, 0, 0}), "bone 1 towards the reference");

  // A lone additive bone is an offset, and its absence from the other pose means no offset. It is
  // therefore scaled even without a reference, here from 4 to 2, unlike the lone full bones above.
  const AnimPose additiveB = PoseOf({Bone(3, 0.0f, {0, 0, 0}), Bone(5, 1.0f, {0, 4, 0}, kAnimBoneAdditive)});
  AnimPose* const halfAdditive = evaluator_.BlendPoses(PoseOf({Bone(1, 0.0f, {0, 0, 0}), Bone(6, 0.0f, {0, 0, 0})}),
                                                       additiveB, 0.5f, 0, nullptr);
  ASSERT_NE(halfAdditive, nullptr);
  ASSERT_EQ(halfAdditive->count, 4u);
  // The merged bones are 1, 3, 5 and 6, which puts bone 5 at position 2.
  ExpectBone(halfAdditive->bones[2], Bone(5, 0.5f, {0, 2, 0}, kAnimBoneAdditive), "additive only in b, halved");

  // All three results are held at the same time, so each has to be a pose of its own. The full
  // free count afterwards shows that no call kept an extra one.
  for (AnimPose* pose : {plain, referenced, halfAdditive}) evaluator_.ReleasePose(pose);
  EXPECT_EQ(evaluator_.FreePoseCount(), kAnimEvaluatorPoseCount);
}

TEST_F(AnimEvaluatorTest, RootTranslationsTurnOnTheSphereAndMixTheirLength) {
  AnimPose a = PoseOf({});
  AnimPose b = PoseOf({});
  a.flags = kAnimPoseRootTranslation;
  b.flags = kAnimPoseRootTranslation;
  a.rootTranslation = {2, 0, 0};
  b.rootTranslation = {0, 4, 0};
  // Direction and length are blended apart. The lengths 2 and 4 give 3, pointing halfway between x
  // and y, which is 2.12 on each axis. A plain mix would give (1, 2, 0), with a length of only
  // 2.24.
  AnimPose* const turned = evaluator_.BlendPoses(a, b, 0.5f, 0, nullptr);
  ASSERT_NE(turned, nullptr);
  EXPECT_NEAR(turned->rootTranslation.x, 3.0f * std::sqrt(0.5f), kTolerance);
  EXPECT_NEAR(turned->rootTranslation.y, 3.0f * std::sqrt(0.5f), kTolerance);
  EXPECT_FALSE(turned->HasRootRotation());
  evaluator_.ReleasePose(turned);

  // Parallel directions have no angle between them, and a spherical blend that divides by the sine
  // of that angle would yield NaN here. The lengths still have to mix to 3.
  b.rootTranslation = {4, 0, 0};
  b.flags |= kAnimPoseRootRotation;
  b.rootRotation = TurnZ(1.0f);
  AnimPose* const straight = evaluator_.BlendPoses(a, b, 0.5f, 0, nullptr);
  ASSERT_NE(straight, nullptr);
  EXPECT_NEAR(straight->rootTranslation.x, 3.0f, kTolerance);
  EXPECT_TRUE(straight->HasRootRotation());
  // Only b has a root rotation, so it is passed on whole instead of being halved, as with a bone
  // channel that one side lacks.
  EXPECT_NEAR(TurnOf(straight->rootRotation), 1.0f, kTolerance);
  evaluator_.ReleasePose(straight);
}

TEST_F(AnimEvaluatorTest, SampleAnimationWrapsOrClampsTheTime) {
  const auto slide = Clip(kSlide);
  struct Case {
    float time;
    int32_t loopMode;
    float expected;
  };
  // The clip slides one unit in one second, so the expected x is the time actually sampled. Mode 1
  // wraps, taking -0.25 to 0.75 and 1.25 to 0.25; mode 0 stops at the ends, 0 and 1.
  for (const Case c : {Case{-0.25f, 1, 0.75f}, Case{-0.25f, 0, 0.0f}, Case{1.25f, 1, 0.25f}, Case{1.25f, 0, 1.0f},
                       Case{0.5f, 0, 0.5f}}) {
    AnimPose* const pose = evaluator_.SampleAnimation(*slide, c.time, c.loopMode);
    ASSERT_NE(pose, nullptr);
    // The skeleton has more bones, but a sampled pose holds just those the clip has a track for.
    ASSERT_EQ(pose->count, 1u);
    EXPECT_EQ(pose->bones[0].BoneIndex(), BoneIndex("pelvis"));
    EXPECT_TRUE(pose->bones[0].HasTranslation());
    EXPECT_NEAR(pose->bones[0].translation.x, c.expected, kTolerance) << c.time << " mode " << c.loopMode;
    EXPECT_EQ(pose->flags, 0u) << "no root motion";
    evaluator_.ReleasePose(pose);
  }
}

// The tracks name the movement bone in lower case while the skeleton writes EntityPosition, so the
// lookup must not depend on case. Otherwise the walk would have no root motion.
TEST_F(AnimEvaluatorTest, RootMotionFollowsTheRootTrackAcrossTheLoop) {
  // Forward 3 units a second along z on the movement bone.
  const auto walk = Clip(R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [
    {"bone": "pelvis", "position": {"frames": [0, 30], "values": [[0, 0, 0], [1, 0, 0]]}},
    {"bone": "entityposition", "position": {"frames": [0, 30], "values": [[0, 0, 0], [0, 0, 3]]}}]})");
  // With no track on the movement bone, the motion comes from constant rates in the properties: 2
  // units and 90 degrees a second. A step of 0.25 seconds gives 0.5 units and 22.5 degrees, or
  // 0.3927 radians.
  const auto constant = Clip(R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [
    {"bone": "pelvis", "position": {"frames": [0, 30], "values": [[0, 0, 0], [1, 0, 0]]}}],
    "properties": {"entitypos": "0,0,2", "entityrot": "0,0,90"}})");
  const Animation* const slots[] = {walk.Get(), constant.Get()};
  struct Case {
    int32_t slot;
    float time;
    float delta;
    float forward;
    float turn;
  };
  // A step of 0.1 that ends at 0.05 began at 0.95 of the previous round: 0.15 up to the end plus
  // 0.15 from the start is 0.3, where subtracting the two positions would give -2.7. A step of 1.1
  // adds one whole round, 3 + 0.3.
  for (const Case c : {Case{0, 0.5f, 0.1f, 0.3f, 0.0f}, Case{0, 0.05f, 0.1f, 0.3f, 0.0f},
                       Case{0, 0.05f, 1.1f, 3.3f, 0.0f}, Case{1, 0.5f, 0.25f, 0.5f, 0.39269908f}}) {
    // A sample left over from the previous round would put a second pose on the stack, and a list
    // that ends with two poses answers null.
    evaluator_.Commands().Reset();
    AddSample(c.slot, c.time, c.delta);
    AnimPose* const pose = evaluator_.RunCommandsOver(evaluator_.Commands(), slots);
    ASSERT_NE(pose, nullptr);
    EXPECT_TRUE(pose->HasRootTranslation());
    // The walk has no rotation track, yet its root rotation is still reported as present, with a
    // turn of 0.
    EXPECT_TRUE(pose->HasRootRotation());
    EXPECT_NEAR(pose->rootTranslation.z, c.forward, 1e-3f) << c.slot << " at " << c.time << " over " << c.delta;
    EXPECT_NEAR(TurnOf(pose->rootRotation), c.turn, 1e-3f);
    evaluator_.ReleasePose(pose);
  }
}

TEST_F(AnimEvaluatorTest, CommandTimesOutsideTheClipSampleItsEnds) {
  const auto slide = Clip(kSlide);
  const Animation* const slots[] = {slide.Get()};
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    float time;
    float delta;
    float expected;
  };
  // Command times are clamped and not wrapped, so 5.0 gives the last frame. NaN compares false
  // with everything and can slip through a clamp made of comparisons; it has to end up at the
  // start. The odd deltas must not disturb the sampled bones either.
  for (const Case c : {Case{5.0f, 0.0f, 1.0f}, Case{-2.0f, 0.0f, 0.0f}, Case{std::nanf(""), 0.0f, 0.0f},
                       Case{infinity, infinity, 1.0f}, Case{-infinity, std::nanf(""), 0.0f}}) {
    evaluator_.Commands().Reset();
    AddSample(0, c.time, c.delta);
    AnimPose* const pose = evaluator_.RunCommandsOver(evaluator_.Commands(), slots);
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->count, 1u);
    EXPECT_NEAR(pose->bones[0].translation.x, c.expected, kTolerance) << c.time;
    evaluator_.ReleasePose(pose);
  }
}

TEST_F(AnimEvaluatorTest, NamedPoseServesAsReferenceFromTheBottomOfTheStack) {
  const auto reference = Clip(R"({"format": "anm5", "fps": 30, "frames": 2, "tracks": [
    {"bone": "pelvis", "position": {"frames": [0], "values": [[8, 0, 0]]}}]})");
  const auto pelvisAndSpine = Clip(R"({"format": "anm5", "fps": 30, "frames": 2, "tracks": [
    {"bone": "pelvis", "position": {"frames": [0], "values": [[0, 0, 0]]}},
    {"bone": "spine", "position": {"frames": [0], "values": [[0, 0, 0]]}}]})");
  const auto spine = Clip(R"({"format": "anm5", "fps": 30, "frames": 2, "tracks": [
    {"bone": "spine", "position": {"frames": [0], "values": [[0, 4, 0]]}}]})");
  const Animation* const slots[] = {reference.Get(), pelvisAndSpine.Get(), spine.Get()};
  // With the reference, the first blend finds the pelvis only in the earlier pose and moves it
  // towards 8: 8 * 0.25 = 2. With id -1 there is no reference and the pelvis is copied as 0. The
  // spine is in both samples, so it is 4 * 0.25 = 1 either way.
  for (const bool named : {true, false}) {
    evaluator_.Commands().Reset();
    AddSample(0, 0.0f);
    // Naming a pose leaves it on the stack. That is why a last blend is needed: it folds the
    // bottom pose away so that a single one remains.
    AddBufferId(kAnimCommandNamePose, 7);
    AddBufferId(kAnimCommandReferencePose, named ? 7 : -1);
    AddSample(1, 0.0f);
    AddSample(2, 0.0f);
    AddBlend(0.25f);
    // The blended pose replaces the reference pose's bones.
    AddBlend(1.0f);
    AnimPose* const pose = evaluator_.RunCommandsOver(evaluator_.Commands(), slots);
    ASSERT_NE(pose, nullptr);
    const AnimBoneTransform* const pelvis = pose->FindBone(BoneIndex("pelvis"));
    ASSERT_NE(pelvis, nullptr);
    EXPECT_NEAR(pelvis->translation.x, named ? 2.0f : 0.0f, kTolerance);
    EXPECT_NEAR(pose->FindBone(BoneIndex("spine"))->translation.y, 1.0f, kTolerance);
    evaluator_.ReleasePose(pose);
    EXPECT_EQ(evaluator_.FreePoseCount(), kAnimEvaluatorPoseCount);
  }
}

TEST_F(AnimEvaluatorTest, OnlyACommandListEndingWithOnePoseAnswersIt) {
  const auto slide = Clip(kSlide);
  const Animation* const slots[] = {slide.Get()};
  struct Case {
    const char* what;
    // A value of -1 is itself tested as a slot number, so the mark for a blend has to be something
    // else.
    std::vector<int> samples;  // -2 marks a blend
    bool answers;
    uint32_t bones;
  };
  // A slot that is missing or negative still pushes a pose, just one without bones, so the blends
  // after it find the stack depth they count on. Eleven samples without a blend would fail for the
  // depth alone; what that row adds is running out of poses midway.
  const Case cases[] = {
      {"one sample", {0}, true, 1},
      {"a missing animation gives an empty pose", {5}, true, 0},
      {"no animation slot", {-1}, true, 0},
      {"two samples without a blend", {0, 0}, false, 0},
      {"a blend with one pose", {0, -2}, false, 0},
      {"two samples blended", {0, 0, -2}, true, 1},
      {"more poses at once than the evaluator has", std::vector<int>(11, 0), false, 0},
      {"nothing", {}, false, 0},
  };
  for (const Case& c : cases) {
    evaluator_.Commands().Reset();
    for (const int step : c.samples) {
      if (step == -2) {
        AddBlend(0.5f);
      } else {
        AddSample(step, 0.5f);
      }
    }
    AnimPose* const pose = evaluator_.RunCommandsOver(evaluator_.Commands(), slots);
    EXPECT_EQ(pose != nullptr, c.answers) << c.what;
    if (pose != nullptr) {
      EXPECT_EQ(pose->count, c.bones) << c.what;
      evaluator_.ReleasePose(pose);
    }
    // When the answer is null the test has nothing to release, so the evaluator itself must have
    // given back whatever was on the stack.
    EXPECT_EQ(evaluator_.FreePoseCount(), kAnimEvaluatorPoseCount) << c.what;
  }
}

TEST_F(AnimEvaluatorTest, PoseReleasedTwiceIsFreeOnce) {
  const auto slide = Clip(kSlide);
  AnimPose* const pose = evaluator_.SampleAnimation(*slide, 0.0f, 0);
  evaluator_.ReleasePose(pose);
  // If the second release counted, the same pose could later be handed out twice. A pose that is
  // not from the evaluator has to be ignored as well.
  evaluator_.ReleasePose(pose);
  AnimPose local;
  evaluator_.ReleasePose(&local);
  EXPECT_EQ(evaluator_.FreePoseCount(), kAnimEvaluatorPoseCount);
}

// A root that writes what the test gives it into the evaluator's buffer.
class CommandWritingNode final : public AnimNode {
 public:
  // The node keeps a plain pointer to the evaluator, which therefore has to outlive it. In the
  // test the node is a local and the evaluator belongs to the fixture.
  CommandWritingNode(IAnimEvaluator& evaluator, uint32_t samples)
      : AnimNode(IAnimAllocatorGlobal::Instance(), nullptr), evaluator_(&evaluator), samples_(samples) {}
  class Accessor final : public AnimNodeEditorAcc {
   public:
    using AnimNodeEditorAcc::AnimNodeEditorAcc;
    const char* GetLabel() const override { return "CommandWriting"; }
  };
  const char* GetTypeName() const override { return "CommandWriting"; }
  AnimNodeEditorAcc* GetEditorAcc() override { return EditorAccOf<Accessor>(); }
  bool PostLoad(SAnimPostLoadInfo&) override { return true; }
  // Slot -1 lets the samples run without any animation. The tag is written even for zero samples,
  // so a pass that yields no pose still has something to report.
  void Evaluate(AnimEvalContext& context) override {
    for (uint32_t i = 0; i < samples_; ++i) {
      static_cast<AnimSampleCommand*>(evaluator_->Commands().Add(kAnimSampleCommandBytes, kAnimCommandSample))
          ->animation = -1;
    }
    context.tags[context.tagCount++] = 42;
  }

 private:
  IAnimEvaluator* evaluator_;
  uint32_t samples_;
};

TEST_F(AnimEvaluatorTest, EvaluateRunsWhatTheRootWroteAndReportsTagsAndBytes) {
  // One sample leaves one pose, two are left unblended and zero leave nothing, so only the first
  // round gets an answer.
  for (const uint32_t samples : {1u, 2u, 0u}) {
    CommandWritingNode root(evaluator_, samples);
    AnimEvalInfo info;
    AnimPose* const pose = evaluator_.Evaluate(0.5f, 0.1f, nullptr, nullptr, &root, &info, nullptr);
    EXPECT_EQ(pose != nullptr, samples == 1) << samples;
    // In two of the three rounds this is null, so releasing null has to do nothing.
    evaluator_.ReleasePose(pose);
    EXPECT_EQ(info.tagCount, 1u);
    EXPECT_EQ(info.tags[0], 42);
    // The bytes are those of this pass alone: the second round reports two commands and not three,
    // so what the previous pass wrote must not be counted again.
    EXPECT_EQ(info.commandBytes, samples * kAnimSampleCommandBytes);
    EXPECT_EQ(evaluator_.FreePoseCount(), kAnimEvaluatorPoseCount);
  }
}

TEST(AnimCommandBufferTest, CommandsChainAcrossPagesThatAreKeptForTheNextPass) {
  AnimCommandBuffer buffer(IAnimAllocatorGlobal::Instance());
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Begin().Done(), true);
  // 60 commands of 20 bytes need two pages of 1,024.
  for (int32_t i = 0; i < 60; ++i) {
    auto* const command = static_cast<AnimSampleCommand*>(buffer.Add(kAnimSampleCommandBytes, kAnimCommandSample));
    ASSERT_NE(command, nullptr);
    command->animation = i;
  }
  // An odd size on purpose: six bytes are no multiple of four, and the total further down has to
  // count them as six.
  EXPECT_NE(buffer.Add(6, kAnimCommandNamePose), nullptr);
  EXPECT_EQ(buffer.PageCount(), 2u);
  int32_t expected = 0;
  AnimCommandBuffer::Iterator it = buffer.Begin();
  // Done has to be asked before Kind, because past the last command there is nothing to read.
  for (; !it.Done() && it.Kind() == kAnimCommandSample; it.Next()) {
    EXPECT_EQ(static_cast<const AnimSampleCommand*>(it.Command())->animation, expected++);
    // The commands are read through struct pointers with int32_t and float fields, which need
    // addresses divisible by four.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(it.Command()) % 4, 0u);
  }
  EXPECT_EQ(expected, 60);
  ASSERT_FALSE(it.Done());
  EXPECT_EQ(it.Kind(), kAnimCommandNamePose);
  it.Next();
  EXPECT_TRUE(it.Done());
  // The total is the sum of the sizes asked for, 1,206, without space lost at the end of a page.
  // Taking it also uses it up, which is why the second call answers -1.
  EXPECT_EQ(buffer.TakeTotal(), 60 * 20 + 6);
  EXPECT_EQ(buffer.TakeTotal(), -1);

  buffer.Reset();
  EXPECT_TRUE(buffer.Empty());
  // The same load again fits in the same two pages, so a graph evaluated repeatedly does not make
  // the buffer grow.
  for (int32_t i = 0; i < 60; ++i) buffer.Add(kAnimSampleCommandBytes, kAnimCommandSample);
  EXPECT_EQ(buffer.PageCount(), 2u) << "pages are reused";
  // A command cannot span pages, so one larger than a page is refused, and so is one of no size.
  EXPECT_EQ(buffer.Add(kAnimCommandPageBytes + 4), nullptr);
  EXPECT_EQ(buffer.Add(0), nullptr);
}

}  // namespace anim_evaluator_test
}  // namespace zrn
