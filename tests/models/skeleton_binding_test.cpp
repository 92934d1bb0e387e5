// A skeletal model's uses of its shared skeleton and its bone lookups.

#include <gtest/gtest.h>

#include "core/strings/interned_string.h"
#include "models/lod_shape.h"

namespace skeleton_binding_test {

// A skeleton of two bones, pelvis and its child spine.
Ref<Skeleton> TwoBoneSkeleton() {
  Ref<SkeletonSource> source = new SkeletonSource(RString("human"));
  // The order of adding fixes the bone indices: pelvis is 0 and spine is 1, which the lookup test
  // expects.
  source->bones.Add(SkeletonBone{InternedString("pelvis"), InternedString("")});
  source->bones.Add(SkeletonBone{InternedString("spine"), InternedString("pelvis")});
  // Parents are given by name, so they are resolved once both bones are in the list.
  source->FindParents();
  return new Skeleton(InternedString("human"), source);
}

// Stands in as the installed bank for as long as it lives and puts the previous one back when
// destroyed, so nested fakes must end in reverse order. New ignores the name when building and
// returns a new skeleton on each call.
class FakeSkeletonBank final : public SkeletonBankLink {
 public:
  FakeSkeletonBank() : previous_(InstallSkeletonBank(this)) {}
  ~FakeSkeletonBank() override { InstallSkeletonBank(previous_); }
  Ref<Skeleton> New(const char* name) override {
    ++calls;
    lastName = name;
    return TwoBoneSkeleton();
  }
  int calls = 0;
  std::string lastName;

 private:
  SkeletonBankLink* previous_;
};

Ref<LODShape> SkeletalModel() {
  Ref<LODShape> model = new LODShape;
  model->animationType = 2;
  model->skeletonSource = new SkeletonSource(RString("human"));
  // A model without a source answers true to IsDiscreteSkeleton, so 0 here lets a test see that
  // the answer comes from the source.
  model->skeletonSource->isDiscrete = 0;
  return model;
}

TEST(SkeletonBindingTest, UsesAreCountedAndTheLastReleaseUnbinds) {
  FakeSkeletonBank bank;
  Ref<LODShape> model = SkeletalModel();
  Skeleton* const first = model->AddRefSkeleton();
  ASSERT_NE(first, nullptr);
  // The fake would return a different object if asked again. The same pointer and a single call
  // show that a second use only raises the count.
  EXPECT_EQ(model->AddRefSkeleton(), first);
  EXPECT_EQ(bank.calls, 1);
  EXPECT_EQ(bank.lastName, "human");
  EXPECT_EQ(model->skeletonUses, 2);
  model->ReleaseSkeletonRef();
  EXPECT_EQ(model->skeleton.Get(), first);
  EXPECT_EQ(model->skeletonUses, 1);
  model->ReleaseSkeletonRef();
  EXPECT_EQ(model->skeleton.Get(), nullptr);
  EXPECT_EQ(model->skeletonUses, 0);
  // Discreteness and name come from the source, so they still answer after the skeleton is
  // unbound.
  EXPECT_FALSE(model->IsDiscreteSkeleton());
  EXPECT_EQ(std::string(model->GetSkeletonName().CStr()), "human");
}

TEST(SkeletonBindingTest, ReleasingMoreThanWasTakenChangesNothingAndALaterUseStillBinds) {
  FakeSkeletonBank bank;
  Ref<LODShape> model = SkeletalModel();
  model->ReleaseSkeletonRef();
  // The count is held at 0. At -1 the next use would only bring it back to 0.
  EXPECT_EQ(model->skeletonUses, 0);
  ASSERT_NE(model->AddRefSkeleton(), nullptr);
  EXPECT_EQ(model->skeletonUses, 1);
}

TEST(SkeletonBindingTest, BonesAreFoundByTheIdentityOfTheirInternedNames) {
  FakeSkeletonBank bank;
  Ref<LODShape> model = SkeletalModel();
  EXPECT_EQ(model->FindSkeletonBone(InternedString("spine")), -1);  // not bound yet
  model->AddRefSkeleton();
  EXPECT_EQ(model->FindSkeletonBone(InternedString("spine")), 1);
  // Same text but not the interned string, so the lookup by identity misses it.
  EXPECT_EQ(model->FindSkeletonBone(RString("spine")), -1);
  EXPECT_EQ(model->FindSkeletonBone(InternedString("tail")), -1);
}

TEST(SkeletonBindingTest, WithoutASourceOrABankNothingBinds) {
  FakeSkeletonBank bank;
  Ref<LODShape> plain = new LODShape;
  EXPECT_EQ(plain->AddRefSkeleton(), nullptr);
  EXPECT_EQ(plain->skeletonUses, 0);
  EXPECT_EQ(plain->FindSkeletonBone(InternedString("spine")), -1);
  EXPECT_TRUE(plain->IsDiscreteSkeleton());
  EXPECT_TRUE(plain->GetSkeletonName().IsEmpty());
  EXPECT_EQ(bank.calls, 0);

  Ref<LODShape> unnamed = SkeletalModel();
  unnamed->skeletonSource = new SkeletonSource(RString(""));
  EXPECT_EQ(unnamed->AddRefSkeleton(), nullptr);
  EXPECT_EQ(bank.calls, 0);
}

TEST(SkeletonBindingTest, WithoutAnInstalledBankTheRuntimesBankBindsTheNamedSkeleton) {
  Ref<LODShape> model = SkeletalModel();
  Skeleton* const bound = model->AddRefSkeleton();
  ASSERT_NE(bound, nullptr);
  EXPECT_STREQ(bound->GetName().CStr(), "human");
  // Unlike the fake, this bank returns the skeleton already in use under that name, so models of
  // one name share it.
  EXPECT_EQ(GetSkeletonBank().New("human").Get(), bound);
  EXPECT_EQ(model->skeletonUses, 1);
  model->ReleaseSkeletonRef();
}

TEST(SkeletonBindingTest, BoneTransformsAreOneIdentityABoneOfTheSubSkeleton) {
  Ref<LODShape> model = new LODShape;
  Ref<Shape> level = new Shape;
  for (int i = 0; i < 3; ++i) level->subSkeletonToSkeleton.Add(i);
  model->AddLevel(level.Get(), 1.0f);
  AutoArray<Matrix4> transforms;
  // More than the level needs: InitBoneTransforms must cut the array to the three entries of the
  // sub-skeleton.
  transforms.Resize(7);
  model->InitBoneTransforms(0, transforms);
  ASSERT_EQ(transforms.Size(), 3);
  for (const Matrix4& transform : transforms) EXPECT_TRUE(transform.IsIdentity());
}

}  // namespace skeleton_binding_test
