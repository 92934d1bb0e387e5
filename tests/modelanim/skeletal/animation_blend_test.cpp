// Blend items from times and weights, and bone matrices blended from them.

#include "modelanim/skeletal/animation_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/output_stream.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/skeleton_pivots.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/modelanim/skeletal/animation_fixture.h"
#include "tests/modelanim/skeletal/skeleton_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace animation_blend_test {

using animation_test::LoadBytes;
using animation_test::SkeletonOf;
using animation_test::SourceFile;
using animation_test::Translation;

// A one-bone animation of phases at the times, phase i translated by i.
Ref<AnimationRT> Timed(const Ref<Skeleton>& skeleton, const std::vector<float>& times) {
  // Phases of a file made with this flag are there to blend after loading; the deferred file at
  // the end of the phase matrix test omits it and has a load count of 0.
  SourceFile file({"root"}, true);
  for (size_t i = 0; i < times.size(); ++i)
    file.Phase(times[i], {Translation({static_cast<float>(i), 0, 0})});
  return LoadBytes(skeleton, file.Bytes());
}

TEST(AnimationBlendItems, PhasesAndFactorsOfATime) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root"}, {-1});
  // The factor is the share of the way from previous to next. Between 0.5 and 1, time 0.75 gives
  // 0.25 / 0.5 = 0.5. In a loop the gap from 0.6 to 0.1 runs over the end and is 0.5 long: time
  // 0.7 is 0.1 into it, factor 0.2, and time 0.05 counts as 1.05, 0.45 into it, factor 0.9. A time
  // outside an unlooped range, or exactly on a phase, needs one phase only.
  struct Case {
    std::vector<float> times;
    bool looped;
    float time;
    int32_t previous;
    int32_t next;  // -1 for one phase
    float factor;
  } cases[] = {
      {{0, 0.5f, 1}, false, 0.75f, 1, 2, 0.5f},  {{0, 0.5f, 1}, false, 1.2f, 2, -1, 0.0f},
      {{0, 0.5f, 1}, false, -0.5f, 0, -1, 0.0f}, {{0.1f, 0.6f}, true, 0.05f, 1, 0, 0.9f},
      {{0.1f, 0.6f}, true, 0.7f, 1, 0, 0.2f},    {{0, 0.5f, 1}, false, 0.5f, 1, -1, 0.0f},
  };
  for (const Case& c : cases) {
    // Loaded afresh for each case, because SetLooped can change the animation's times.
    const Ref<AnimationRT> animation = Timed(skeleton, c.times);
    animation->SetLooped(c.looped);
    AnimationBlendLists lists;
    animation->AddBlend(lists, c.time, 0.5f, nullptr, 1.0f, nullptr);
    // Asserted, not expected: the next line reads item 0 and must not run on an empty list.
    ASSERT_EQ(lists.plain.Size(), 1) << c.time;
    const AnimationBlendItem& item = lists.plain[0];
    EXPECT_EQ(item.phaseA, animation->Phase(c.previous)) << c.time;
    // A null second phase marks an item that holds one phase without blending.
    EXPECT_EQ(item.phaseB, c.next < 0 ? nullptr : animation->Phase(c.next)) << c.time;
    EXPECT_NEAR(item.factor, c.factor, 1e-5f) << c.time;
    EXPECT_EQ(item.weight, 0.5f);
  }
}

TEST(AnimationBlendItems, WhatAddsNothingAndWhereMaskedItemsGo) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root"}, {-1});
  const Ref<AnimationRT> animation = Timed(skeleton, {0, 1});
  AnimationBlendLists lists;
  // The time is a valid one between two phases, so the tiny weight is the only reason for nothing
  // being added.
  animation->AddBlend(lists, 0.5f, 1e-7f, nullptr, 1.0f, nullptr);
  EXPECT_TRUE(lists.plain.Empty()) << "a weight of 1e-7";
  // The mask lists no bones. Passing a mask at all is what sends the item to the masked list,
  // whatever the mask holds.
  const BlendAnimSelections mask;
  animation->AddBlend(lists, 0.5f, 1.0f, &mask, 0.5f, nullptr);
  EXPECT_TRUE(lists.plain.Empty());
  ASSERT_EQ(lists.masked.Size(), 1);
  // The mask weight is kept apart from the item's own weight, which is 1 here.
  EXPECT_EQ(lists.masked[0].maskWeight, 0.5f);

  AnimationRT missing(skeleton, RString("anims\\missing.rtm"), false);
  // The load has to come first, as the check is on the state left behind when the file is not
  // found.
  missing.LoadFile();
  AnimationBlendLists none;
  missing.AddBlend(none, 0.0f, 1.0f, nullptr, 1.0f, nullptr);
  EXPECT_TRUE(none.plain.Empty()) << "the fall-back of a missing file adds nothing";
}

TEST(AnimationLoop, ALoopedAnimationDropsItsRepeatedLastPhase) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root"}, {-1});
  const Ref<AnimationRT> animation = Timed(skeleton, {0, 0.5f, 1});
  animation->SetLooped(true);
  // Phase 2 at time 1 is taken as a repeat of phase 0 and loses its time, leaving 0 and 0.5.
  EXPECT_EQ(std::vector<float>(animation->Times().begin(), animation->Times().end()),
            (std::vector<float>{0, 0.5f}));
  AnimationBlendLists lists;
  // Time 0.75 now lies past the last remaining time, 0.5, so the second phase has to be the first
  // one again.
  animation->AddBlend(lists, 0.75f, 1.0f, nullptr, 1.0f, nullptr);
  ASSERT_EQ(lists.plain.Size(), 1);
  EXPECT_EQ(lists.plain[0].phaseB, animation->Phase(0)) << "the loop comes back to the first phase";

  // Written, it holds the phases that have times.
  QOStrStream out;
  SerializeBinStream writer(out);
  ASSERT_TRUE(animation->SerializeBin(writer));
  bool loaded = false;
  const Ref<AnimationRT> read =
      LoadBytes(skeleton, std::string(out.GetData(), out.GetTotal()), false, &loaded);
  // The counts below mean something only if the written bytes were read back in full.
  ASSERT_TRUE(loaded);
  // Three phases went into the source file, but the looped animation writes two, so both the count
  // and the stored phases read back as 2.
  EXPECT_EQ(read->PhaseCount(), 2);
  EXPECT_EQ(read->StoredPhases(), 2);
}

TEST(AnimationStatic, PhasesThatAllHoldTheFirstPhasesTransforms) {
  const Ref<Skeleton> skeleton = SkeletonOf({"a", "b"}, {-1, -1});
  // Takes one inner list per phase, holding the positions of "a" and "b" in that order, so each
  // inner list needs two entries. Phase i gets time i.
  const auto make = [&skeleton](const std::vector<std::vector<Vector3>>& phases) {
    SourceFile file({"a", "b"}, true);
    for (size_t i = 0; i < phases.size(); ++i) {
      file.Phase(static_cast<float>(i), {Translation(phases[i][0]), Translation(phases[i][1])});
    }
    return LoadBytes(skeleton, file.Bytes());
  };
  EXPECT_TRUE(make({{{1, 0, 0}, {2, 0, 0}}})->IsStatic()) << "one phase";
  EXPECT_TRUE(make({{{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}})->IsStatic());
  // "a" stays at 1 in both phases and "b" goes from 2 to 3, so a comparison that looked at the
  // first bone alone would fail here.
  EXPECT_FALSE(make({{{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}})->IsStatic())
      << "the second bone moves";
}

// A rotation about Y, in radians, with the position set directly and so not rotated by it.
Matrix4 Turn(float angle, const Vector3& at) {
  Matrix4 matrix;
  matrix.orientation.SetRotationY(angle);
  matrix.position = at;
  return matrix;
}

// Positions get four times the tolerance of the rotation elements: 0.001 allows 0.004 per axis.
void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(a.orientation.m[i], b.orientation.m[i], tolerance) << "element " << i;
  EXPECT_NEAR(a.position.x, b.position.x, tolerance * 4);
  EXPECT_NEAR(a.position.y, b.position.y, tolerance * 4);
  EXPECT_NEAR(a.position.z, b.position.z, tolerance * 4);
}

TEST(AnimationBoneMatrices, AChainInModelSpaceIsTheFilesAbsoluteMatrices) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root", "mid", "tip"}, {-1, 0, 1});
  // Hand-computed absolutes: root turned a quarter at (0, 1, 0); mid one
  // unit along the root's direction (world x), turned another quarter;
  // tip half a unit along mid's direction (world -z).
  const Matrix4 root = Turn(1.5707963f, {0, 1, 0});
  const Matrix4 mid = Turn(3.1415926f, {1, 1, 0});
  const Matrix4 tip = Turn(3.1415926f, {1, 1, -0.5f});
  SourceFile file({"root", "mid", "tip"}, true);
  file.Phase(0.0f, {root, mid, tip});
  const Ref<AnimationRT> animation = LoadBytes(skeleton, file.Bytes());
  AnimationBlendLists lists;
  animation->AddBlend(lists, 0.0f, 1.0f, nullptr, 1.0f, nullptr);
  // A child's result depends on its parents' too, so errors add up along the chain; tip, two
  // levels down, tests it hardest.
  ExpectNear(lists.BoneMatrixInModel(0, *skeleton), root, 0.001f);
  ExpectNear(lists.BoneMatrixInModel(1, *skeleton), mid, 0.001f);
  ExpectNear(lists.BoneMatrixInModel(2, *skeleton), tip, 0.001f);
  // Transforming the origin leaves only the translation, so z has to be tip's own -0.5.
  const Vector3 tipPoint = lists.BoneMatrixInModel(2, *skeleton).TransformPoint({0, 0, 0});
  EXPECT_NEAR(tipPoint.z, -0.5f, 0.002f);
  // With no items there is nothing to pose, and even a bone with two ancestors gives the identity.
  AnimationBlendLists empty;
  EXPECT_TRUE(empty.BoneMatrixInModel(2, *skeleton).IsIdentity());
}

TEST(AnimationBoneMatrices, AMaskedItemTakesItsShareOfAListedBone) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root", "arm"}, {-1, 0});
  SourceFile still({"root", "arm"}, true);
  still.Phase(0.0f, {Translation({0, 0, 0}), Translation({0, 0, 0})});
  SourceFile moved({"root", "arm"}, true);
  moved.Phase(0.0f, {Translation({0, 0, 0}), Translation({2, 0, 0})});
  const Ref<AnimationRT> base = LoadBytes(skeleton, still.Bytes());
  const Ref<AnimationRT> over = LoadBytes(skeleton, moved.Bytes());
  BlendAnimSelections mask;
  // Bone 1 is the arm, with a share of 0.5. The base holds it at x 0 and the masked item at x 2,
  // so the blend is 0 * 0.5 + 2 * 0.5 = 1.
  mask.Add(BlendAnimInfo{1, 0.5f});
  AnimationBlendLists lists;
  base->AddBlend(lists, 0.0f, 1.0f, nullptr, 1.0f, nullptr);
  over->AddBlend(lists, 0.0f, 1.0f, &mask, 1.0f, nullptr);
  EXPECT_NEAR(lists.BoneMatrix(1, *skeleton).position.x, 1.0f, 1e-3f) << "half of the arm's move";
  EXPECT_NEAR(lists.BoneMatrix(0, *skeleton).position.x, 0.0f, 1e-6f)
      << "the root is not in the mask";
}

// Pivots of every bone but "loose" at (0, 1, 0).
class UnitPivots final : public SkeletonPivotModels {
 public:
  // Installs itself for its own lifetime and keeps what was installed before, which the destructor
  // puts back. Nested instances must therefore end in reverse order, as locals do.
  UnitPivots() : previous_(InstallSkeletonPivotModels(this)) {}
  ~UnitPivots() override { InstallSkeletonPivotModels(previous_); }
  // Gives a new model for whatever path is asked, so no pivot file has to exist.
  std::unique_ptr<SkeletonPivotModel> Load(const char*) override {
    return std::make_unique<Points>();
  }

 private:
  class Points final : public SkeletonPivotModel {
   public:
    bool HasMemoryLevel() const override { return true; }
    // The name is not looked at: each lookup succeeds with the same point.
    bool FindPoint(const char*, Vector3& at) const override {
      at = Vector3(0, 1, 0);
      return true;
    }
  };
  SkeletonPivotModels* previous_;
};

TEST(AnimationBoneMatrices, ThePivotPathSlerpsItemsByWeightAboutThePivot) {
  vorn::test::GlobalConfigScope global;
  // The class name has to match the skeleton source's name, "pivot_test", for the pivot model
  // entry to apply to it.
  skeleton_test::ParseInto(
      global.Config(),
      R"(class CfgSkeletonParameters { class pivot_test { pivotsModel = "anims\pivots.p3d"; }; };)");
  // Must be in place before the skeleton is set up below, so that the configured pivot model comes
  // from here and not from disk.
  UnitPivots pivots;
  Ref<SkeletonSource> source = new SkeletonSource(RString("pivot_test"));
  source->bones.Add(SkeletonBone{InternedString("root"), InternedString("")});
  source->bones.Add(SkeletonBone{InternedString("arm"), InternedString("root")});
  // The arm names its parent by text, so the hierarchy is built once both bones have been added.
  source->BuildHierarchy();
  source->LoadParameters();
  const Ref<Skeleton> skeleton = new Skeleton(InternedString("pivot_test"), source);
  // One pivot per bone shows that the pivot path is in use; without it the blend below would test
  // the other path.
  ASSERT_EQ(skeleton->Pivots().Size(), 2);

  // Both files animate the root only, which leaves the arm as the unanimated bone checked at the
  // end.
  SourceFile first({"root"}, true);
  first.Phase(0.0f, {Turn(0.4f, {0, 0, 0})});
  SourceFile second({"root"}, true);
  second.Phase(0.0f, {Turn(1.2f, {0, 0, 0})});
  const Ref<AnimationRT> a = LoadBytes(skeleton, first.Bytes());
  const Ref<AnimationRT> b = LoadBytes(skeleton, second.Bytes());
  AnimationBlendLists lists;
  a->AddBlend(lists, 0.0f, 1.0f, nullptr, 1.0f, nullptr);
  // The second weight is used as the slerp factor as it stands, not divided by the sum of the
  // weights. Turns of 0.4 and 1.2 give 0.4 + 0.25 * 0.8 = 0.6; a share of 0.25 / 1.25 = 0.2 would
  // give 0.56 and fail.
  b->AddBlend(lists, 0.0f, 0.25f, nullptr, 1.0f, nullptr);
  // Read back from the loaded phases rather than computed from the angles, so any rounding in
  // storage is on both sides and the tolerance can stay at 1e-5.
  const Quaternion q1 = a->PhaseBone(*a->Phase(0), 0).GetQuaternion();
  const Quaternion q2 = b->PhaseBone(*b->Phase(0), 0).GetQuaternion();
  const Matrix4 blended = lists.BoneMatrix(0, *skeleton);
  const Matrix3 expected = QuaternionOrientation(AnimationSlerp(q1, q2, 0.25f));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(blended.orientation.m[i], expected.m[i], 1e-5f) << i;

  // The arm is not animated: it stays, and its matrix translates by minus its pivot.
  const Matrix4 arm = lists.BoneMatrix(1, *skeleton);
  // The quaternion (0, 0, 0, 1) is no rotation. The comparison is exact, so the arm's orientation
  // may not pick up even a rounding error.
  EXPECT_TRUE(arm.orientation == Matrix3(QuaternionOrientation({0, 0, 0, 1})));
  EXPECT_NEAR(arm.position.y, -1.0f, 1e-6f);
  EXPECT_NEAR(arm.position.x, 0.0f, 1e-6f);
}

TEST(AnimationSlerp, ShorterArcAndNearlyParallelQuaternions) {
  const Quaternion a(0, 0, 0, 1);
  // A turn of 1 radian about Y, since a quaternion holds half the angle. Halfway is 0.5 radian,
  // hence the sine and cosine of 0.25.
  const Quaternion b(0, std::sin(0.5f), 0, std::cos(0.5f));
  const Quaternion half = AnimationSlerp(a, b, 0.5f);
  EXPECT_NEAR(half.y, std::sin(0.25f), 1e-5f);
  EXPECT_NEAR(half.w, std::cos(0.25f), 1e-5f);
  // Negating a quaternion leaves its rotation unchanged, but a slerp straight towards it would
  // take the long way round. The result may come out with either sign, so the magnitude is
  // compared.
  const Quaternion flipped = AnimationSlerp(a, -b, 0.5f);
  EXPECT_NEAR(std::fabs(flipped.y), std::sin(0.25f), 1e-5f) << "the shorter arc";
  // Not quite of unit length. A plain midpoint (0, 0.005, 0, 1) has a squared length of 1.000025,
  // which is outside the tolerance, so the result has to be normalised.
  const Quaternion close(0, 0.01f, 0, 1);
  const Quaternion nearly = AnimationSlerp(a, close, 0.5f);
  EXPECT_NEAR(nearly.Dot(nearly), 1.0f, 1e-5f) << "normalised";
}

}  // namespace animation_blend_test

namespace animation_blend_test {

// A level whose bone list holds the skeleton bones given, in that order.
class FakeLevelBones final : public SkeletalLevelBones {
 public:
  // Builds the reverse map from bone to entries. For 3 bones and the list 2, 0, 2, bone 2 gets
  // entries 0 and 2, bone 0 gets entry 1 and bone 1 gets none. Each listed bone must be below
  // skeletonBones, as it indexes entries_ unchecked.
  FakeLevelBones(int32_t skeletonBones, const std::vector<int32_t>& list)
      : entries_(skeletonBones), list_(list) {
    for (size_t entry = 0; entry < list.size(); ++entry) {
      entries_[static_cast<size_t>(list[entry])].Add(static_cast<int32_t>(entry));
    }
    size_ = static_cast<int32_t>(list.size());
  }
  int32_t BoneListSize() const override { return size_; }
  // A bone the level does not use gives a pointer to an empty array, not null. The bone itself
  // must be in range.
  const AutoArray<int32_t>* EntriesOfBone(int32_t bone) const override {
    return &entries_[static_cast<size_t>(bone)];
  }
  // Unlike the lookup by bone, this one accepts an entry outside the list and answers -1; the
  // point test relies on that for its entries 9 and 255.
  int32_t SkeletonBoneOfEntry(int32_t entry) const override {
    return entry >= 0 && static_cast<size_t>(entry) < list_.size() ? list_[static_cast<size_t>(entry)]
                                                                   : -1;
  }

 private:
  std::vector<AutoArray<int32_t>> entries_;
  std::vector<int32_t> list_;
  int32_t size_ = 0;
};

TEST(AnimationLevelMatrices, EachEntryGetsItsBonesModelSpaceMatrix) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root", "mid", "tip"}, {-1, 0, 1});
  const Matrix4 root = Turn(1.5707963f, {0, 1, 0});
  const Matrix4 mid = Turn(3.1415926f, {1, 1, 0});
  const Matrix4 tip = Turn(3.1415926f, {1, 1, -0.5f});
  SourceFile file({"root", "mid", "tip"}, true);
  file.Phase(0.0f, {root, mid, tip});
  const Ref<AnimationRT> animation = LoadBytes(skeleton, file.Bytes());
  // The level uses tip twice (two windows) and root, but not mid.
  const FakeLevelBones level(3, {2, 0, 2});
  AnimationBlendLists lists;
  AutoArray<Matrix4> matrices;
  // Run before any item is added: the output is still sized to the bone list, with an identity for
  // each entry.
  lists.EvaluateLevel(matrices, level, *skeleton);
  ASSERT_EQ(matrices.Size(), 3);
  for (const Matrix4& matrix : matrices) EXPECT_TRUE(matrix.IsIdentity()) << "no items";
  animation->AddBlend(lists, 0.0f, 1.0f, nullptr, 1.0f, nullptr);
  // The same array is passed again, so the identities from the first call have to be overwritten.
  lists.EvaluateLevel(matrices, level, *skeleton);
  // Results follow the order of the level's list, not of the skeleton: entries 0 and 2 are both
  // tip and entry 1 is root.
  ExpectNear(matrices[0], tip, 0.001f);
  ExpectNear(matrices[1], root, 0.001f);
  ExpectNear(matrices[2], tip, 0.001f);
}

TEST(AnimationLevelMatrices, OneAnimationAloneByTimeAndWeight) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root", "mid", "tip"}, {-1, 0, 1});
  const Matrix4 root = Turn(1.5707963f, {0, 1, 0});
  const Matrix4 mid = Turn(3.1415926f, {1, 1, 0});
  const Matrix4 tip = Turn(3.1415926f, {1, 1, -0.5f});
  SourceFile file({"root", "mid", "tip"}, true);
  file.Phase(0.0f, {root, mid, tip});
  const Ref<AnimationRT> animation = LoadBytes(skeleton, file.Bytes());
  // The second argument is a skeleton bone index, and the result is in model space, with the
  // parents applied.
  ExpectNear(animation->GetBoneMatrix(0.0f, 2), tip, 0.001f);

  const FakeLevelBones level(3, {0, 1, 2});
  AutoArray<Matrix4> matrices;
  // The array is empty at this point, which is what makes the light weight of 0.005 fill it.
  animation->PrepareMatrices(matrices, 0.0f, 0.005f, level, *skeleton);
  ASSERT_EQ(matrices.Size(), 3) << "a light weight fills an empty set with zeros";
  EXPECT_EQ(matrices[1].position.x, 0.0f);
  // A zero here tells the fill apart from an identity, whose first element would be 1.
  EXPECT_EQ(matrices[1].orientation.m[0], 0.0f);
  animation->PrepareMatrices(matrices, 0.0f, 1.0f, level, *skeleton);
  ExpectNear(matrices[1], mid, 0.001f);
  // A filled set is left alone.
  animation->PrepareMatrices(matrices, 0.0f, 0.005f, level, *skeleton);
  // Still mid from the full-weight call. Another zero fill would have put its position at the
  // origin.
  ExpectNear(matrices[1], mid, 0.001f);
}

TEST(AnimationPoints, APointFollowsItsWeightedBoneChains) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root", "mid", "tip"}, {-1, 0, 1});
  const Matrix4 root = Turn(1.5707963f, {0, 1, 0});
  const Matrix4 mid = Turn(3.1415926f, {1, 1, 0});
  const Matrix4 tip = Turn(3.1415926f, {1, 1, -0.5f});
  SourceFile file({"root", "mid", "tip"}, true);
  file.Phase(0.0f, {root, mid, tip});
  const Ref<AnimationRT> animation = LoadBytes(skeleton, file.Bytes());
  // Entry 0 is tip, entry 1 root; entry 9 is outside the bone list.
  const FakeLevelBones level(3, {2, 0});
  const Vector3 point(0, 0, 1);
  // Pairs of entry and weight, as a vertex's weights record holds them.
  const uint8_t pairs[8] = {0, 128, 255, 64, 1, 51, 9, 12};
  AnimationBlendLists lists;
  // The count passed is in pairs, not bytes: 2 covers the first four bytes.
  EXPECT_TRUE(lists.TransformPoint(point, *skeleton, level, 2, pairs) == point)
      << "no items";
  animation->AddBlend(lists, 0.0f, 1.0f, nullptr, 1.0f, nullptr);
  EXPECT_TRUE(lists.TransformPoint(point, *skeleton, level, 0, pairs) == point)
      << "no pairs";
  const Vector3 moved = lists.TransformPoint(point, *skeleton, level, 4, pairs);
  // The shares of entries outside the list keep the point where it is instead of being lost. For
  // z, tip gives -1.5, root 0 and the two others 1, so the sum is (-192 + 64 + 12) / 255, about
  // -0.455.
  const Vector3 expected = tip.TransformPoint(point) * (128 / 255.0f) + point * (64 / 255.0f) +
                           root.TransformPoint(point) * (51 / 255.0f) + point * (12 / 255.0f);
  EXPECT_NEAR(moved.x, expected.x, 2e-3f);
  EXPECT_NEAR(moved.y, expected.y, 2e-3f);
  EXPECT_NEAR(moved.z, expected.z, 2e-3f);
}

TEST(AnimationPhaseMatrices, InversePosesOfTheFirstTheLastAndEveryPhase) {
  const Ref<Skeleton> skeleton = SkeletonOf({"root"}, {-1});
  // Phase i sits at x = i, with times spread evenly from 0 to 1. The division by phases - 1 means
  // at least two phases are needed.
  const auto poses = [&skeleton](int32_t phases, bool looped) {
    SourceFile file({"root"}, true);
    for (int32_t i = 0; i < phases; ++i)
      file.Phase(static_cast<float>(i) / static_cast<float>(phases - 1),
                 {Translation({static_cast<float>(i), 0, 0})});
    Ref<AnimationRT> animation = LoadBytes(skeleton, file.Bytes());
    animation->SetLooped(looped);
    return animation;
  };
  // Expected x is negative because the poses are inverses. For kind 2 the factor scales the last
  // pose: 2 * 0.25 gives -0.5. Looped, that pose is phase 0 at x 0, hence 0. Kind 3 gives the mean
  // (0 + 1 + 2) / 4 = 0.75 even with a factor of 0.
  struct Case {
    int32_t phases;
    bool looped;
    int32_t kind;
    float factor;
    float x;
  };
  // Not looped the last pose is the last phase (x 2); looped the loop trim
  // leaves three times and the last pose is the first phase. The mean
  // weighs each of n phases by 1 / (n + 1).
  const Case cases[] = {
      {3, false, 2, 0.25f, -0.5f}, {3, false, 2, 1.0f, -2.0f}, {3, true, 2, 0.25f, 0.0f},
      {3, false, 3, 0.0f, -0.75f}, {3, false, 1, 0.5f, 0.0f},  {3, false, 4, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.factor << " " << c.looped);
    const Ref<AnimationRT> animation = poses(c.phases, c.looped);
    // Only the animation is filled in. It is a raw pointer, so the Ref above has to outlive the
    // item.
    AnimationBlendItem item;
    item.animation = animation.Get();
    const Matrix4 pose = animation->GetPhaseMatrix(c.kind, c.factor, item, *skeleton, 0);
    EXPECT_NEAR(pose.position.x, c.x, 1e-3f);
    EXPECT_NEAR(pose.orientation.m[0], 1.0f, 1e-3f) << "orthonormal";
  }
  // Further phases not loaded: the first pose stands in for the last.
  SourceFile deferred({"root"});
  // Positions start at 1 here, not 0, so that the first pose can be told from no movement; the
  // last phase is at 5.
  for (int32_t i = 0; i < 5; ++i)
    deferred.Phase(i / 4.0f, {Translation({static_cast<float>(i) + 1, 0, 0})});
  const Ref<AnimationRT> unloaded = LoadBytes(skeleton, deferred.Bytes());
  // Confirms that the further phases really are not loaded, the case this part is about.
  ASSERT_EQ(unloaded->LoadCount(), 0);
  AnimationBlendItem item;
  item.animation = unloaded.Get();
  // The first pose is used whole, in spite of the factor 0.5: -1, where half of it would be -0.5
  // and half of the last pose -2.5.
  EXPECT_NEAR(unloaded->GetPhaseMatrix(2, 0.5f, item, *skeleton, 0).position.x, -1.0f, 1e-3f);
}

}  // namespace animation_blend_test
