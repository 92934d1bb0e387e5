// Level skinning: a level's vertices moved by its bone matrices, weighted
// or rigidly, the weights' normalisation and the partial bends of points
// and bone matrices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/level_skinning.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tests/modelanim/skeletal/animation_fixture.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace level_skinning_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A pure translation, so a vertex with its full weight on this matrix moves by exactly the given
// vector and expected positions can be worked out by hand.
Matrix4 Shift(const Vector3& by) {
  Matrix4 m = kIdentityMatrix4;
  m.position = by;
  return m;
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b) {
  // Compares the distance between the points, not each coordinate, because byte weights and
  // rotations leave small rounding errors.
  if ((a - b).Size() <= 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// A model of one level of four vertices at x = 0..3 over a skeleton of two
// bones, each the level's bone-list entry of its index.
class SkinnedLevel : public ::testing::Test {
 protected:
  SkinnedLevel() {
    model_->name = RString("skinned.p3d");
    Ref<Shape> level(new Shape);
    models_test::LevelBuilder builder(*level);
    for (int i = 0; i < 4; ++i) builder.Vertex({static_cast<float>(i), 0.0f, 0.0f});
    // The two tables must mirror each other: the first leads from a level entry to its skeleton
    // bone, the second from a bone to its entries. Here both are the identity, so entry and bone
    // numbers can be used alike in the tests.
    level->subSkeletonToSkeleton.Add(0);
    level->subSkeletonToSkeleton.Add(1);
    level->skeletonToSubSkeleton.Resize(2);
    level->skeletonToSubSkeleton[0].Add(0);
    level->skeletonToSubSkeleton[1].Add(1);
    // One record for each of the four vertices; Record() indexes this array directly.
    level->Data()->boneRecords.Resize(4);
    model_->AddLevel(level.Get(), 1.0f);
    Ref<SkeletonSource> source(new SkeletonSource(RString("skin_skeleton")));
    source->bones.Add(SkeletonBone{InternedString("a"), InternedString("")});
    // Bone b has a as its parent, and the order of adding gives them the indices 0 and 1.
    source->bones.Add(SkeletonBone{InternedString("b"), InternedString("a")});
    model_->skeleton = Ref<Skeleton>(new Skeleton(InternedString("skin_skeleton"), source));
  }

  VertexBoneRecord& Record(int32_t vertex) { return model_->LevelShape(0)->Data()->boneRecords[vertex]; }
  // Every vertex on one bone of its own entry at full weight.
  void Rigid(std::initializer_list<uint8_t> entries) {
    // Entries go to the vertices in order from 0, so the list may hold at most four. An entry of
    // 255 names no bone of this level and leaves its vertex in place.
    int32_t v = 0;
    for (const uint8_t entry : entries) {
      Record(v).count = 1;
      Record(v).SetPair(0, entry, 255);
      ++v;
    }
  }

  Ref<LODShape> model_{new LODShape()};
  AnimationContext context_;
};

TEST_F(SkinnedLevel, WeightedVerticesBlendTheirBonesAndAPairWithoutABoneStaysInPlace) {
  // Vertex 0 half on each bone; 1 on no bone; 2 one pair naming no entry;
  // 3 wholly on the second bone.
  Record(0).count = 2;
  // The weights are fractions of 255: 102 is 0.4 and 153 is 0.6. Shifts of 10 along y and 10 along
  // z then move vertex 0 to (0, 4, 6).
  Record(0).SetPair(0, 0, 102);
  Record(0).SetPair(1, 1, 153);
  Record(2).count = 1;
  // The full weight lies on an entry beyond the level's two, so no matrix applies and the source
  // position is kept.
  Record(2).SetPair(0, 255, 255);
  Record(3).count = 2;
  Record(3).SetPair(0, 1, 255);
  // A second pair of weight 0 adds nothing, although it names a valid entry; vertex 3 gets the
  // whole shift of its first pair.
  Record(3).SetPair(1, 0, 0);
  const std::vector<Matrix4> set = {Shift({0, 10, 0}), Shift({0, 0, 10})};
  context_.SkinLevel(*model_, 0, set.data(), 2);
  ASSERT_TRUE(context_.positionsCopied);
  EXPECT_TRUE(Near(context_.positions[0], {0.0f, 4.0f, 6.0f}));
  EXPECT_TRUE(Near(context_.positions[1], {1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(context_.positions[2], {2.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Near(context_.positions[3], {3.0f, 0.0f, 10.0f}));
  EXPECT_FALSE(context_.planesValid) << "the context knows its vertices moved";
  // Skinning writes to the context's copy of the positions, so other users of the same level still
  // see the unmoved vertices.
  EXPECT_EQ(model_->LevelShape(0)->Data()->positions[3], Vector3(3, 0, 0)) << "the shared level stays";
}

TEST_F(SkinnedLevel, RigidVerticesFollowTheirOneBoneAndAnIdentitySetIsSkipped) {
  Rigid({0, 1, 1, 255});
  const std::vector<Matrix4> identity = {kIdentityMatrix4, kIdentityMatrix4};
  context_.SkinLevel(*model_, 0, identity.data(), 2);
  // No copy of the positions is made when every matrix is the identity.
  EXPECT_FALSE(context_.positionsCopied);

  Matrix4 turn = kIdentityMatrix4;
  // A quarter turn about y takes the vertex at x = 1 onto the z axis.
  turn.SetRotationY(1.5707964f);
  const std::vector<Matrix4> set = {kIdentityMatrix4, turn};
  context_.SkinLevel(*model_, 0, set.data(), 2);
  ASSERT_TRUE(context_.positionsCopied);
  EXPECT_TRUE(Near(context_.positions[0], {0, 0, 0}));
  EXPECT_TRUE(Near(context_.positions[1], turn.TransformPoint({1, 0, 0})));
  EXPECT_TRUE(Near(context_.positions[3], {3, 0, 0})) << "no bone: the source position";
  // The position above is compared with the result of the same matrix, so this check makes sure
  // that the vertex really moved. The absolute value leaves the direction of the turn open.
  EXPECT_GT(std::fabs(context_.positions[1].z), 0.99f);
}

TEST_F(SkinnedLevel, ALevelWithoutWeightsIsReportedAndNotMoved) {
  RecordingFrameFunctions log;
  // The vertices stay and only their bone records go. With a matrix to apply, this is reported
  // once and the positions are left uncopied.
  model_->LevelShape(0)->Data()->boneRecords.Clear();
  const std::vector<Matrix4> set = {Shift({1, 0, 0})};
  context_.SkinLevel(*model_, 0, set.data(), 1);
  EXPECT_FALSE(context_.positionsCopied);
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"Error: Accessing undefined vertex bone references"});
  // An empty set changes nothing and says nothing.
  context_.SkinLevel(*model_, 0, set.data(), 0);
  EXPECT_EQ(log.Texts(Slot::ErrF).size(), 1u);
}

TEST_F(SkinnedLevel, BlendingBoneMatricesReplacesAboveTheLimitAndMixesBelowIt) {
  RecordingFrameFunctions log;
  const vorn::test::ReportLogOpen open;
  AnimationContext unused;
  AutoArray<Matrix4> set;
  set.Add(Shift({1, 0, 0}));
  set.Add(Shift({0, 1, 0}));
  const Matrix4 lift = Shift({0, 0, 4});
  AutoArray<BoneFactor> factors;
  // Factor 1 applies the whole lift to bone 0: (1, 0, 0) becomes (1, 0, 4). Factor 0.25 mixes a
  // quarter of it into bone 1: (0, 1, 0) becomes (0, 1, 1).
  factors.Add({0, 1.0f});
  factors.Add({1, 0.25f});
  // The skeleton has only bones 0 and 1, so this factor is reported with the model's name and the
  // two matrices are unaffected by it.
  factors.Add({7, 1.0f});
  BlendBoneTransforms(model_->AnimatedView(), 0, set, lift, factors);
  EXPECT_EQ(set[0].position, Vector3(1, 0, 4));
  EXPECT_TRUE(Near(set[1].position, {0, 1, 1}));
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Bad skeleton referenced in skinned.p3d"});
}

TEST_F(SkinnedLevel, APointBendsByItsBonesFactorsInProportionToItsWeights) {
  Record(0).count = 2;
  // 51 of 255 is 0.2 and 204 is 0.8. Only bone 1 has a factor, so the lift of 10 counts as 10 *
  // 0.8 * 0.5 = 4.
  Record(0).SetPair(0, 0, 51);
  Record(0).SetPair(1, 1, 204);
  AutoArray<BoneFactor> factors;
  factors.Add({1, 0.5f});
  const Vector3 bent =
      TransformPointPartially({0, 0, 0}, model_->AnimatedView(), 0, Shift({0, 10, 0}), factors, 0);
  // Only bone b takes the lift, half of it, for 0.8 of the weight.
  EXPECT_TRUE(Near(bent, {0, 4, 0}));
  EXPECT_EQ(TransformPointPartially({5, 0, 0}, model_->AnimatedView(), 0, Shift({0, 10, 0}), factors, 1),
            Vector3(5, 0, 0))
      << "a vertex without pairs";
  // Index -1 stands for no vertex, and the point comes back unchanged without a record being
  // looked up.
  EXPECT_EQ(TransformPointPartially({5, 0, 0}, model_->AnimatedView(), 0, Shift({0, 10, 0}), factors, -1),
            Vector3(5, 0, 0));
}

TEST_F(SkinnedLevel, OneAnimationSkinsTheLevelThroughItsTargetAndNeedsTheModelsSkeleton) {
  RecordingFrameFunctions log;
  const vorn::test::ReportLogOpen open;
  Rigid({0, 1, 1, 0});
  animation_test::SourceFile file({"a", "b"});
  // Both phases hold the same pose, with b raised by 2, so time 0.5 between them gives that pose
  // too.
  file.Phase(0.0f, {animation_test::Translation({0, 0, 0}), animation_test::Translation({0, 2, 0})});
  file.Phase(1.0f, {animation_test::Translation({0, 0, 0}), animation_test::Translation({0, 2, 0})});
  const Ref<AnimationRT> animation = animation_test::LoadBytes(model_->skeleton, file.Bytes());
  ASSERT_GE(animation->PhaseCount(), 1);
  AutoArray<Matrix4> expected;
  // The expected matrices are prepared for the same time and the same bone list as the skinning,
  // so the test checks how they are applied to the vertices and not how they are computed.
  animation->PrepareMatrices(expected, 0.5f, 1.0f, *model_->AnimatedView().LevelBones(0), *model_->skeleton);
  ASSERT_EQ(expected.Size(), 2);
  context_.BindModel(*model_);
  animation->ApplySkinning(context_, model_->AnimatedView(), 0, 0.5f);
  ASSERT_TRUE(context_.positionsCopied);
  EXPECT_TRUE(Near(context_.positions[1], expected[1].TransformPoint({1, 0, 0})));
  EXPECT_TRUE(Near(context_.positions[0], expected[0].TransformPoint({0, 0, 0})));
  EXPECT_FALSE(log.Contains(Slot::ErrF, "We shouldn't reach this point"));

  // Without the model's skeleton nothing is skinned, and the report says so.
  AnimationContext other;
  other.BindModel(*model_);
  // Dropped only after the animation was loaded, since loading takes the skeleton as well.
  model_->skeleton.Free();
  animation->ApplySkinning(other, model_->AnimatedView(), 0, 0.5f);
  EXPECT_FALSE(other.positionsCopied);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Error: Skeleton not available in model skinned.p3d"));
}

TEST(VertexWeights, WeightsAreScaledToAWholeByteAndTheFirstTakesTheRest) {
  RecordingFrameFunctions log;
  struct Case {
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
  };
  // Every weight but the first is scaled by 255 / sum and rounded, and the first gets what is
  // left. For {100, 100} the second is 127.5, rounded to 128, which leaves 127. For {0, 1, 1} both
  // others become 128, together 256, and the remainder of -1 is held at 0.
  const Case cases[] = {
      {{100}, {255}},
      {{100, 100}, {127, 128}},
      {{100, 100, 100}, {85, 85, 85}},
      {{100, 155}, {100, 155}},
      // The others round up past 255: the first is held at 0, not wrapped.
      {{0, 1, 1}, {0, 128, 128}},
  };
  for (const Case& c : cases) {
    VertexBoneWeights weights;
    weights.count = static_cast<int32_t>(c.in.size());
    // Pairs are stored flat as entry then weight, so the weight of pair i is at 2 * i + 1. The
    // entries are left alone, as only the weights matter here.
    for (size_t i = 0; i < c.in.size(); ++i) weights.pairs[2 * i + 1] = c.in[i];
    NormalizeVertexWeights(weights);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < c.in.size(); ++i) out.push_back(weights.pairs[2 * i + 1]);
    EXPECT_EQ(out, c.out);
  }
  // None of the cases is reported, not even the one whose rounded weights add up to 256.
  EXPECT_TRUE(log.Texts(Slot::ErrF).empty());
  VertexBoneWeights zero;
  zero.count = 2;
  // With a sum of 0 there is no factor to scale by, so the case is reported instead.
  zero.pairs[1] = zero.pairs[3] = 0;
  NormalizeVertexWeights(zero);
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"Sum zero"});
}

}  // namespace
}  // namespace level_skinning_test
