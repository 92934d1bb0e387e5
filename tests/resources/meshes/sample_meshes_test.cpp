// The sample's meshes are what the mesh builder makes of their
// descriptions, and they load as the server loads them.

#include <gtest/gtest.h>

#include <string>

#include "core/name_hash_crc.h"
#include "fuzz/resources/meshes/sample_figure.h"
#include "resources/meshes/mesh_object.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tests/support/source_tree.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

TEST(SampleMeshesTest, EachFileIsTheBuilderOutputOfItsDescription) {
  for (const char* const name : {"crate", "figure"}) {
    const std::string description =
        vorn::test::ReadSourceFile(std::string("data/sample/source/meshes/") + name + ".json");
    const std::string file =
        vorn::test::ReadSourceFile(std::string("data/sample/source/engine_pack/meshes/") + name + ".xob");
    ASSERT_FALSE(description.empty()) << name;
    mesh_builder::MeshDescription mesh;
    std::string error;
    ASSERT_TRUE(mesh_builder::ParseMeshDescription(
        description, (vorn::test::SourceTree() / "data/sample/source/meshes").string(), mesh, error))
        << error;
    EXPECT_EQ(mesh_builder::WriteXob(mesh), file) << name << ": run mesh_builder again";
    // CheckReadBack gives an empty string on agreement. Comparing with "" prints its text when the
    // two differ.
    EXPECT_EQ(mesh_builder::CheckReadBack(mesh, file), "") << name;
  }
}

TEST(SampleMeshesTest, TheFuzzTargetsCopyOfTheFigureIsTheSampleFile) {
  // The length is passed because the bytes hold zeros that would end a C string. The sizeof needs
  // kFigureXob to stay an array with its size in the header; a pointer would give the pointer's
  // own size.
  const std::string copy(reinterpret_cast<const char*>(sample_figure::kFigureXob), sizeof sample_figure::kFigureXob);
  EXPECT_EQ(copy, vorn::test::ReadSourceFile("data/sample/source/engine_pack/meshes/figure.xob"))
      << "copy the figure's bytes into fuzz/resources/meshes/sample_figure.h again";
}

TEST(SampleMeshesTest, TheCrateHasTwoLevelsAndTheFigureTheHumanSkeleton) {
  const CountedRef<MeshObject> crate = mesh_test::NewMesh("meshes/crate.xob");
  ASSERT_TRUE(mesh_test::LoadInto(
      *crate, vorn::test::ReadSourceFile("data/sample/source/engine_pack/meshes/crate.xob")));
  EXPECT_EQ(crate->LevelCount(), 2u);
  EXPECT_EQ(crate->MaterialCount(), 2u);
  EXPECT_STREQ(crate->GetDefaultAssignments()->operator[](0).name.Name(), "meshes/crate_wood.emat");

  // Must be installed before the figure is loaded, since bone names are looked up during the load.
  // Only these two of the 24 bones are known here, and both are found by name or hash below.
  const mesh_test::BoneTable table({{"pelvis", {0, 0}}, {"head", {6, 6}}});
  const CountedRef<MeshObject> figure = mesh_test::NewMesh("meshes/figure.xob");
  ASSERT_TRUE(mesh_test::LoadInto(
      *figure, vorn::test::ReadSourceFile("data/sample/source/engine_pack/meshes/figure.xob")));
  EXPECT_EQ(figure->BoneCount(), 24u);
  EXPECT_EQ(figure->FindIndex("head"), 6);
  EXPECT_EQ(figure->FindIndexByHash(CalcNameHash("pelvis")), 0);
  const MeshPart& body = *figure->Part(0, 0);
  EXPECT_EQ(body.skinned, 1);
  EXPECT_EQ(body.boneList.size(), 4u);
  // Requested for skinning: 0x800 and 4.
  EXPECT_EQ(figure->GetDefaultAssignments()->operator[](0).requestFlags, 0x804u);
  // With an identity placement the result is the bone's model-space matrix, so the height can be
  // compared directly.
  Matrix4 placed;
  placed.SetIdentity();
  Matrix4 head;
  // Bone 6 is the index FindIndex gave for "head" above.
  ASSERT_TRUE(figure->GetBoneMatrix(placed, 6, head));
  EXPECT_FLOAT_EQ(head.position.y, 1.6f) << "the skeleton file's model-space position";
}

}  // namespace
}  // namespace zrn
