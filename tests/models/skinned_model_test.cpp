// A skinned model as the model builder writes it: its weights from the
// bones' selections and its skeleton named by the model's configuration
// over the shared human bone set; read back binarized, it binds its
// skeleton and an animation moves its bones.

#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.h"
#include "modelanim/skeletal/animation_rt.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "models/skeletal_level_bones.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/source_tree.h"
#include "tools/anim_builder/anim_builder.h"
#include "tools/model_builder/model_builder.h"

namespace skinned_model_test {

using vorn::test::Slot;

constexpr const char* kModel = "structures\\characters\\human.p3d";

TEST(SkinnedModel, TheBuiltCharacterLoadsSkinnedWithItsSkeletonBound) {
  const vorn::test::ReportLogOpen reportLog;
  // The recorder stands before the build, so the loop at the end sees what the build, the load and
  // the animation wrote, not just the last step.
  vorn::test::RecordingFrameFunctions log;
  const std::string folder = (vorn::test::SourceTree() / "data/sample/models/characters").string();
  std::string error;
  std::string config;
  // A failed build gives back a null reference with the reason in error. The generated
  // configuration text comes out through the last argument, which the refusal test below leaves
  // out.
  const Ref<LODShape> built = model_builder::BuildModel(
      vorn::test::ReadSourceFile("data/sample/models/characters/human.json"), kModel, error, folder,
      &config);
  ASSERT_TRUE(built) << error;
  EXPECT_NE(config.find("skeletonName = \"human_skeleton\";"), std::string::npos) << config;
  EXPECT_NE(config.find("\"leftforearm\", \"leftarm\""), std::string::npos) << config;

  bool binarized = false;
  // The level is saved and loaded again so that the checks run on what survives the file, not on
  // the builder's own objects. The flag proves that the bytes went through the binarized reader.
  const Ref<LODShape> model = models_test::LoadModelBytes(models_test::SaveModelBytes(*built), kModel, &binarized);
  ASSERT_TRUE(binarized);
  ASSERT_TRUE(model->skeletonSource);
  EXPECT_STREQ(model->skeletonSource->GetName().CStr(), "human_skeleton");
  EXPECT_EQ(model->skeletonSource->BoneCount(), 24);
  // This takes a reference that ReleaseSkeletonRef gives back at the end. The raw pointer is used
  // by the animation in the block below, so the release has to come after that block.
  Skeleton* const skeleton = model->AddRefSkeleton();
  ASSERT_NE(skeleton, nullptr) << "the skeleton binds";
  EXPECT_EQ(skeleton->BoneCount(), 24);
  EXPECT_GE(model->FindSkeletonBone(InternedString("leftforearm").GetRString()), 0);
  {
    const ShapeRefLock lock(model->LevelRef(0));
    Shape* const level = lock.GetShape();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->LoadGeometry(model->LevelRef(0)));
    // Seventeen bones carry weights; each box's vertices follow one bone,
    // the neck's two at half each.
    EXPECT_EQ(level->subSkeletonToSkeleton.Size(), 17);
    // The records run parallel to the vertices, one for each.
    ASSERT_EQ(level->Data()->boneRecords.Size(), level->VertexCount());
    int32_t twoBones = 0;
    for (const VertexBoneRecord& record : level->Data()->boneRecords) {
      ASSERT_GE(record.count, 1u);
      if (record.count == 2) {
        ++twoBones;
        // Weights are whole bytes with 255 for full weight. Two halves cannot both be 127.5, so
        // the sum is checked and not each weight: 127 + 128 = 255.
        EXPECT_EQ(record.WeightAt(0) + record.WeightAt(1), 255);
      }
    }
    // A box has eight corners, and each is split into one vertex per adjoining face because the
    // normals differ: 8 * 3 = 24.
    EXPECT_EQ(twoBones, 24) << "the neck box's corners";

    // A walk over the same bone set moves the legs.
    const std::string walk = anim_builder::BuildAnimation(
        vorn::test::ReadSourceFile("data/sample/anims/walk.json"),
        (vorn::test::SourceTree() / "data/sample/anims").string(), error);
    ASSERT_FALSE(walk.empty()) << error;
    const Ref<AnimationRT> animation = new AnimationRT(skeleton, RString("anims\\walk.rtm"), false);
    QIStrStream in(walk.data(), static_cast<int32_t>(walk.size()));
    ASSERT_TRUE(animation->Load(in));
    AutoArray<Matrix4> matrices;
    animation->PrepareMatrices(matrices, 0.0f, 1.0f, ShapeSkeletalBones(*level), *skeleton);
    // The matrices follow the level's own bone list, 17 here, and not the 24 bones of the
    // skeleton, so they are indexed by the level's bone numbers.
    ASSERT_EQ(matrices.Size(), level->subSkeletonToSkeleton.Size());
    int32_t moved = 0;
    // A bone the animation leaves at rest has the identity matrix, so counting the others counts
    // the bones that moved. The check is a lower bound, which leaves room for a walk that also
    // moves the trunk.
    for (const Matrix4& matrix : matrices) moved += matrix.IsIdentity() ? 0 : 1;
    EXPECT_GE(moved, 4) << "the swinging legs and arms";
  }
  model->ReleaseSkeletonRef();
  for (const std::string& line : log.Texts(Slot::LstF)) {
    EXPECT_EQ(line.find("nothing behind this step yet"), std::string::npos) << line;
  }
}

TEST(SkinnedModel, WeightsThatDoNotFitAreRefusedNamingTheBone) {
  const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
  const std::string skinned = R"("skeleton": "human_skeleton.json", )";
  // Despite the name this holds three vertices, numbered 0 to 2, which is why vertex 7 is out of
  // range in the table. Both fragments end in a comma so that further fields can be joined on.
  const std::string oneVertex = R"("resolution": 1, "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], )";
  const struct {
    std::string json;
    const char* field;
    const char* why;
  } cases[] = {
      {R"({"levels": [{)" + oneVertex + R"("weights": {"head": [[0, 1]]}}]})", "levels(0).weights",
       "skeleton"},
      {"{" + skinned + R"("levels": [{)" + oneVertex + R"("weights": {"tail": [[0, 1]]}}]})",
       "levels(0).weights.tail", "no such bone"},
      {"{" + skinned + R"("levels": [{)" + oneVertex +
           R"("weights": {"head": [[0, 0.2]], "neck": [[0, 0.2]], "spine": [[0, 0.2]],
                          "spine1": [[0, 0.2]], "spine2": [[0, 0.2]]}}]})",
       "levels(0).weights.spine2", "more than four bones"},
      {"{" + skinned + R"("levels": [{)" + oneVertex + R"("weights": {"head": [[0, 0]]}}]})",
       "levels(0).weights.head", "above 0"},
      {"{" + skinned + R"("levels": [{)" + oneVertex + R"("weights": {"head": [[7, 1]]}}]})",
       "levels(0).weights.head", "vertex the level lacks"},
      {"{" + skinned + R"("levels": [{)" + oneVertex + R"("weights": {"head": {"selection": "hat"}}}]})",
       "levels(0).weights.head", "no selection hat"},
      {"{" + skinned +
           R"("levels": [{"resolution": 1, "boxes": [{"min": [0, 0, 0], "max": [1, 1, 1], "selection": "head"}],
                          "weights": {"head": {"selection": "head", "weight": 0.5}}}]})",
       "levels(0).weights.head", "selection name of their own"},
      {R"({"skeleton": "no_such_skeleton.json", "levels": [{"resolution": 1}]})", "skeleton",
       "cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(model_builder::BuildModel(c.json, "structures\\w.p3d", error, folder));
    // Searching backwards from position 0 can match only at the start, so the error has to begin
    // with the path of the field, while the reason may stand anywhere in it.
    EXPECT_EQ(error.rfind(c.field, 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace skinned_model_test
