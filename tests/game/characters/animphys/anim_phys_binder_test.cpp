// The binder between the graph's pose and an older-layer model, on the
// sample's figure mesh: the bind pose skins to the identity, a pose moves
// the skinning, model bones meet mesh bones by name, the model maps are
// cached per model.

#include "game/characters/animphys/anim_phys_binder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/authored/anim_pose.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"

namespace gamelib::anim_phys_test {
namespace {

// A model skeleton of named bones, each driving the slots listed.
class ListedModelSkeleton final : public AnimPhysModelSkeleton {
 public:
  // The strings live in the skeleton's own vector, so a name or slot span handed out stays valid
  // while the skeleton does. Both lookups index without a check and need a bone in [0,
  // BoneCount()).
  struct Bone {
    std::string name;
    std::vector<int32_t> slots;
  };
  explicit ListedModelSkeleton(std::vector<Bone> bones) : bones_(std::move(bones)) {}
  int32_t BoneCount() const override { return static_cast<int32_t>(bones_.size()); }
  const char* BoneName(int32_t bone) const override { return bones_[static_cast<size_t>(bone)].name.c_str(); }
  std::span<const int32_t> MatrixSlots(int32_t bone) const override { return bones_[static_cast<size_t>(bone)].slots; }

 private:
  std::vector<Bone> bones_;
};

// Takes the larger of two measures: the worst difference among the nine orientation entries and
// the length of the position offset. One tolerance therefore bounds both, so a result under 1e-4
// means that no entry and no position is off by that much.
float BinderTestDistance(const Matrix4& a, const Matrix4& b) {
  float worst = 0.0f;
  for (int i = 0; i < 9; ++i) worst = std::max(worst, std::fabs(a.orientation.m[i] - b.orientation.m[i]));
  worst = std::max(worst, (a.position - b.position).Size());
  return worst;
}

Matrix4 BinderTestIdentity() {
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

class AnimPhysBinderTest : public ::testing::Test {
 protected:
  // The tests reach for the root, the second bone and the last one by index, so a tiny mesh is
  // refused here. A fatal failure in SetUp makes gtest skip the test body, which is why the bodies
  // use mesh_ without testing it again.
  void SetUp() override {
    ASSERT_TRUE(scene_.LoadPlayerType(type_));
    mesh_ = type_.GetMeshObject();
    ASSERT_NE(mesh_, nullptr);
    ASSERT_GT(mesh_->BoneCount(), 4u);
  }
  AnimPhysSampleScene scene_;
  AnimPhysAgentType type_;
  // Borrowed from type_, which must stay loaded while a test uses it.
  zrn::MeshObject* mesh_ = nullptr;
};

TEST_F(AnimPhysBinderTest, TheBindPoseSkinsEveryBoneToTheIdentity) {
  AnimPhysAgentAnimBinderP3D binder(*mesh_);
  // The count has a fixed extra entry on top of four per bone: a mesh of 5 bones gives 21.
  EXPECT_EQ(binder.TransformCount(), 4 * static_cast<size_t>(mesh_->BoneCount()) + 1);
  std::vector<ListedModelSkeleton::Bone> bones;
  // Bone i drives slot i, so matrices[i] below can be compared directly with mesh bone i.
  for (uint32_t i = 0; i < mesh_->BoneCount(); ++i) bones.push_back({mesh_->Bone(i).name, {static_cast<int32_t>(i)}});
  const ListedModelSkeleton model(bones);
  std::vector<Matrix4> matrices(mesh_->BoneCount());
  // Zeroed first so that a slot the binder skips shows up: a zero matrix is 1 away from the
  // identity on the diagonal, far over the tolerance.
  for (Matrix4& each : matrices) each.SetZero();
  ASSERT_TRUE(binder.FillModelMatrices(matrices, model, &model));
  for (uint32_t i = 0; i < mesh_->BoneCount(); ++i) {
    EXPECT_LT(BinderTestDistance(matrices[i], BinderTestIdentity()), 1e-4f) << mesh_->Bone(i).name;
    // The model pose is the mesh's own model-space bind transform.
    EXPECT_LT(BinderTestDistance(binder.ModelPose(i), mesh_->BindTransform(i)), 1e-4f) << mesh_->Bone(i).name;
  }
}

// With only the root's rotation changed, bone i's model transform becomes turn * inverse(rootBind)
// * bind(i). Skinning multiplies by inverse(bind(i)), which cancels the last factor, so the whole
// mesh shares the one matrix turn * inverse(rootBind).
TEST_F(AnimPhysBinderTest, TurningTheRootTurnsEveryBoneAndCarriesBindTransforms) {
  AnimPhysAgentAnimBinderP3D binder(*mesh_);
  const int32_t rootId = mesh_->GetBoneSharedIndex(0);
  ASSERT_GE(rootId, 0);
  // The sine and cosine of 45 degrees, half the turn: with it in y and w the quaternion is a 90
  // degree turn about the Y axis.
  const float half = std::sqrt(0.5f);
  zrn::AnimBoneTransform channel;
  channel.rotation = Quaternion(0.0f, half, 0.0f, half);
  // The flags word carries the bone's shared id together with the bits that say which parts of the
  // channel are valid. The id must be non-negative before the cast, hence the assertion above.
  channel.flags = static_cast<uint32_t>(rootId) | zrn::kAnimBoneHasRotation;
  const zrn::AnimBoneTransform pose[] = {channel};
  ASSERT_TRUE(binder.SetPose(pose));
  // The channel has no translation bit, so the root keeps its bind position and the expected
  // matrix has to use it too.
  const Matrix4 turn = AnimPhysTransformOf(channel.rotation, mesh_->GetBindPose(0).position);
  Matrix4 carried;
  carried.SetIdentity();
  carried.position = Vector3(0.0f, 1.0f, 1.0f);
  const int32_t lastId = mesh_->GetBoneSharedIndex(mesh_->BoneCount() - 1);
  // The transform is both input and output: it goes in as an offset in bind space and comes back
  // carried by the bone's skinning. The offset (0, 1, 1) lies off the turning axis, so a lost
  // rotation would change the result.
  ASSERT_TRUE(binder.GetBoneTransform(lastId, carried));
  Matrix4 rootBind = mesh_->BindTransform(0);
  Matrix4 inverseRoot;
  inverseRoot.SetInvertRotation(rootBind);
  const Matrix4 expected = turn * inverseRoot;
  EXPECT_LT((carried.position - expected.TransformPoint(Vector3(0.0f, 1.0f, 1.0f))).Size(), 1e-4f);
  for (uint32_t i = 0; i < mesh_->BoneCount(); ++i)
    EXPECT_LT(BinderTestDistance(binder.SkinningTransform(static_cast<int32_t>(i)), expected), 1e-4f) << i;
}

// Poses accumulate: a part whose flag is absent keeps the value of an earlier SetPose and does not
// fall back to the bind pose. The translation goes from (1, 2, 3) to (4, 5, 6) in the second pose
// and stays there through the third.
TEST_F(AnimPhysBinderTest, ATranslationOnlyChannelKeepsTheRotation) {
  AnimPhysAgentAnimBinderP3D binder(*mesh_);
  const int32_t id = mesh_->GetBoneSharedIndex(1);
  ASSERT_GE(id, 0);
  zrn::AnimBoneTransform both;
  both.rotation = Quaternion(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
  both.translation = Vector3(1.0f, 2.0f, 3.0f);
  both.flags = static_cast<uint32_t>(id) | zrn::kAnimBoneHasRotation | zrn::kAnimBoneHasTranslation;
  zrn::AnimBoneTransform moved;
  moved.translation = Vector3(4.0f, 5.0f, 6.0f);
  moved.flags = static_cast<uint32_t>(id) | zrn::kAnimBoneHasTranslation;
  zrn::AnimBoneTransform turned;
  turned.rotation = Quaternion(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));
  turned.flags = static_cast<uint32_t>(id) | zrn::kAnimBoneHasRotation;
  const zrn::AnimBoneTransform first[] = {both};
  const zrn::AnimBoneTransform second[] = {moved};
  const zrn::AnimBoneTransform third[] = {turned};
  zrn::AnimBoneTransform local;
  binder.SetPose(first);
  binder.SetPose(second);
  ASSERT_TRUE(binder.GetLocalTransform(id, local));
  // The absolute value is needed because q and -q are the same rotation, with dot products of 1
  // and -1 against q.
  EXPECT_NEAR(std::fabs(local.rotation.Dot(both.rotation)), 1.0f, 1e-5f);
  EXPECT_NEAR((local.translation - moved.translation).Size(), 0.0f, 1e-6f);
  binder.SetPose(third);
  ASSERT_TRUE(binder.GetLocalTransform(id, local));
  EXPECT_NEAR(std::fabs(local.rotation.Dot(turned.rotation)), 1.0f, 1e-5f);
  EXPECT_NEAR((local.translation - moved.translation).Size(), 0.0f, 1e-6f) << "a rotation keeps the translation";
}

TEST_F(AnimPhysBinderTest, AModelBoneTheMeshLacksGetsTheIdentity) {
  AnimPhysAgentAnimBinderP3D binder(*mesh_);
  zrn::AnimBoneTransform channel;
  channel.translation = Vector3(0.0f, 5.0f, 0.0f);
  channel.flags = static_cast<uint32_t>(mesh_->GetBoneSharedIndex(0)) | zrn::kAnimBoneHasTranslation;
  const zrn::AnimBoneTransform pose[] = {channel};
  binder.SetPose(pose);
  // Four cases in one model: a bone with two slots, a name not expected in the mesh, a bone
  // without slots, and a slot of 99 that lies outside the three matrices and must not be written.
  const ListedModelSkeleton model(std::vector<ListedModelSkeleton::Bone>{{mesh_->Bone(0).name, {0, 2}}, {"tail", {1}}, {"nothing", {}}, {"far", {99}}});
  std::vector<Matrix4> matrices(3);
  for (Matrix4& each : matrices) each.SetZero();
  ASSERT_TRUE(binder.FillModelMatrices(matrices, model, &model));
  // The root keeps its bind rotation, so the distance comes from its move to (0, 5, 0) away from
  // its bind position.
  EXPECT_GT(BinderTestDistance(matrices[0], BinderTestIdentity()), 1.0f) << "the moved root";
  EXPECT_EQ(matrices[2], matrices[0]) << "both slots of the bone";
  // Compared exactly, unlike the bind pose test: this identity is written as it is, not reached by
  // multiplying a transform with its inverse, so there is no rounding to allow for.
  EXPECT_EQ(matrices[1], BinderTestIdentity());
}

TEST_F(AnimPhysBinderTest, ModelMapsAreCachedPerModelAndTheCacheGrows) {
  AnimPhysAgentAnimBinderP3D binder(*mesh_);
  const ListedModelSkeleton model(std::vector<ListedModelSkeleton::Bone>{{mesh_->Bone(0).name, {0}}});
  std::vector<Matrix4> matrices(1);
  // Just a supply of 17 distinct addresses to serve as cache keys. The same skeleton goes with
  // each of them, so the entry count can follow nothing but the key.
  std::vector<int> models(17);
  binder.FillModelMatrices(matrices, model, &models[0]);
  binder.FillModelMatrices(matrices, model, &models[0]);
  EXPECT_EQ(binder.CachedModelCount(), 1u);
  // The first key comes round again here, so 17 calls add 16 entries to the one already cached.
  for (int& each : models) binder.FillModelMatrices(matrices, model, &each);
  EXPECT_EQ(binder.CachedModelCount(), 17u);
  // Pins the exact growth, so a change of the cache's starting size or growth step has to change
  // this number.
  EXPECT_EQ(binder.CacheCapacity(), 33u);
}

TEST(AnimPhysBinderEmptyTest, AMeshWithoutBonesHasNoTransformsAndFillsIdentities) {
  // Adopt takes over the reference the new resource is created with, so the mesh is released when
  // this goes out of scope. It is declared before the binder, which therefore goes first.
  const auto empty = zrn::CountedRef<zrn::MeshObject>::Adopt(
      static_cast<zrn::MeshObject*>(zrn::XOBResourceLoader().CreateResource()));
  AnimPhysAgentAnimBinderP3D binder(*empty);
  EXPECT_EQ(binder.BoneCount(), 0u);
  // Zero, not the 1 that four per bone plus one would give: the extra entry exists only when there
  // are bones.
  EXPECT_EQ(binder.TransformCount(), 0u);
  const zrn::AnimBoneTransform pose[] = {zrn::AnimBoneTransform{}};
  EXPECT_TRUE(binder.SetPose(pose));
  const ListedModelSkeleton model(std::vector<ListedModelSkeleton::Bone>{{"pelvis", {0}}});
  std::vector<Matrix4> matrices(1);
  matrices[0].SetZero();
  // Having no bones is not a failure: the fill succeeds and overwrites the zeroed slot with the
  // identity, whereas asking for a particular bone below reports false.
  EXPECT_TRUE(binder.FillModelMatrices(matrices, model, &model));
  EXPECT_EQ(matrices[0], BinderTestIdentity());
  Matrix4 transform = BinderTestIdentity();
  EXPECT_FALSE(binder.GetBoneTransform(0, transform));
}

// The transform of a rotation turns each axis as q v q* does, for unit
// quaternions and for ones off the unit length (the product scales by its
// square), which a pose blend can hand over.
TEST(AnimPhysTransformOfTest, TurnsEveryAxisAsTheQuaternionProductDoes) {
  // In order: no turn, 90 degrees about Y, a general unit quaternion in the ratio 1:2:3:4, 120
  // degrees about a diagonal, and one whose squared length is 0.09 + 0.04 + 0.81 + 1.96 = 2.9. For
  // the last, the first diagonal entry must be ww + xx - yy - zz = 1.2; the shortcut 1 - 2(yy +
  // zz), valid at unit length only, would give -0.7.
  const Quaternion cases[] = {{0.0f, 0.0f, 0.0f, 1.0f},
                              {0.0f, 0.7071068f, 0.0f, 0.7071068f},
                              {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f},
                              {-0.5f, 0.5f, -0.5f, 0.5f},
                              {0.3f, -0.2f, 0.9f, 1.4f}};
  const Vector3 axes[] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                          Vector3(0.0f, 0.0f, 1.0f)};
  for (const Quaternion& q : cases) {
    const Matrix4 transform = AnimPhysTransformOf(q, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(transform.position, Vector3(1.0f, 2.0f, 3.0f));
    for (int axis = 0; axis < 3; ++axis) {
      const Vector3 expected = zrn::AnimRotateVector(q, axes[axis]);
      // A column of the orientation is the image of that axis, so three columns checked this way
      // cover the whole rotation part.
      EXPECT_LT((transform.orientation.Column(axis) - expected).Size(), 1e-5f)
          << q.x << " " << q.y << " " << q.z << " " << q.w << " axis " << axis;
    }
  }
}

}  // namespace
}  // namespace gamelib::anim_phys_test
