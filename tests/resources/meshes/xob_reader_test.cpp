// Reading "XOB6" files: the chunks, the header's tables, the levels the
// model detail asks for, the automatic switch factors, bone mapping, the
// collision chunk, and the files whose indices leave their tables.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <string>

#include "resources/meshes/mesh_object.h"
#include "resources/resource_manager.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/object_geometry.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

using mesh_builder::LevelDescription;
using mesh_builder::MeshDescription;
using mesh_test::BoxMesh;
using mesh_test::CapturedLines;
using mesh_test::LoadInto;
using mesh_test::NewMesh;

// Levels of one box part each, their factors left to the reader.
MeshDescription LevelsMesh(size_t count, float referenceSize) {
  // BoxMesh already has level 0, so the loop starts at 1. The levels are equal copies, which means
  // that differences between them after a load come from the reader.
  MeshDescription mesh = BoxMesh();
  mesh.lodReferenceSize = referenceSize;
  for (size_t i = 1; i < count; ++i) mesh.levels.push_back(mesh.levels[0]);
  return mesh;
}

// ---- the form and its chunks ------------------------------------------------------------

TEST(XobFormTest, AnotherFormTypeLoadsNothing) {
  MeshDescription mesh = BoxMesh();
  mesh.formType = "XOB5";
  const CountedRef<MeshObject> loaded = NewMesh();
  EXPECT_FALSE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  // A refused file must leave neither levels nor component data behind, even though the rest of it
  // is well formed.
  EXPECT_EQ(loaded->LevelCount(), 0u);
  EXPECT_EQ(loaded->ComponentDataCount(), 0u);
}

TEST(XobFormTest, AnUnknownChunkBetweenHeadAndLodsIsSkipped) {
  MeshDescription mesh = BoxMesh();
  // The reader can find the levels after this chunk only by moving on by the chunk's own length.
  mesh.extraChunks.emplace_back("XTRA", std::string(37, '\x7F'));
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  ASSERT_NE(loaded->Part(0, 0), nullptr);
  EXPECT_EQ(loaded->Part(0, 0)->positions.size(), 8u);
  EXPECT_TRUE(loaded->Level(0)->loaded);
  EXPECT_EQ(mesh_builder::CheckReadBack(mesh, mesh_builder::WriteXob(mesh)), "");
}

TEST(XobFormTest, ALevelWithoutPartsHasNoReservedListsAndItsBoneBoxesFollowItsHeader) {
  MeshDescription mesh = BoxMesh();
  mesh.bones = mesh_test::ThreeBones();
  LevelDescription empty;
  // Lengths are in the header, but with no parts no list is written or read.
  empty.reserved1 = {1, 2, 3};
  // The box names bone 2, so the bones above are needed for the file to load. A material of kNone
  // is read back as -1.
  empty.boneBoxes.push_back({2, mesh_builder::kNone, {-1, -2, -3, 1, 2, 3}});
  // Becomes level 1, after the ordinary box level.
  mesh.levels.push_back(empty);
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  const MeshLOD& level = *loaded->Level(1);
  EXPECT_TRUE(level.parts.empty());
  ASSERT_EQ(level.boneBoxes.size(), 1u);
  EXPECT_EQ(level.boneBoxes[0].bone, 2u);
  EXPECT_EQ(level.boneBoxes[0].material, -1);
  EXPECT_FLOAT_EQ(level.boneBoxes[0].box.max.z, 3.0f);
}

TEST(XobFormTest, TheStringCountIsTheNulCount) {
  MeshDescription mesh = BoxMesh();
  mesh.weightNames = {"blink"};
  mesh.extraStrings = {"unterminated"};
  // Stays set for the second file written below as well.
  mesh.cutLastTerminator = true;
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  ASSERT_EQ(loaded->WeightNames().size(), 1u);
  EXPECT_EQ(loaded->WeightNames()[0], "blink");
  // The cut string was never a string: an index to it names nothing.
  mesh.weightNames.clear();
  mesh.extraStrings = {"last"};
  mesh.aliases = {{"", 0}};
  mesh.bones = mesh_test::ThreeBones();
  const CountedRef<MeshObject> cut = NewMesh();
  ASSERT_TRUE(LoadInto(*cut, mesh_builder::WriteXob(mesh)));
  ASSERT_EQ(cut->Aliases().size(), 1u);
  EXPECT_EQ(cut->Aliases()[0].name, "");
}

TEST(XobFormTest, TexCoordFlagWithoutSetsReadsNoneAndSaysSo) {
  // Must exist before the load, or the warning would be missed.
  CapturedLines lines;
  MeshDescription mesh = BoxMesh();
  mesh.levels[0].parts[0].texCoordSets = 0;
  const CountedRef<MeshObject> loaded = NewMesh("meshes/flat.xob");
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_TRUE(loaded->Part(0, 0)->texCoords.empty());
  // Eight vertices of 12 bytes each make 96 bytes.
  EXPECT_EQ(loaded->Part(0, 0)->vertexRecords.size(), 8u * 12) << "the arrays after it are in place";
  EXPECT_EQ(lines.Count("MeshObject meshes/flat.xob has incorrect number of texcoords"), 1u);
}

// ---- levels, factors, strides ------------------------------------------------------------

class ModelDetail {
 public:
  // The load is never handed this manager, so the detail reaches it through state that outlives
  // the object. That is why the destructor applies 0 again; otherwise later tests would load with
  // this detail and miss their level 0.
  explicit ModelDetail(int detail) {
    TiXmlElement root("settings");
    TiXmlElement video("video");
    video.SetAttribute("modeldetail", std::to_string(detail).c_str());
    // TinyXML inserts a copy of the element, so the attribute has to be set before this call.
    root.InsertEndChild(video);
    manager_.ApplyVideoOptions(&root);
  }
  ~ModelDetail() {
    TiXmlElement root("settings");
    TiXmlElement video("video");
    video.SetAttribute("modeldetail", "0");
    root.InsertEndChild(video);
    manager_.ApplyVideoOptions(&root);
  }

 private:
  IResourceManager manager_;
};

TEST(XobLevelsTest, TheModelDetailChoosesTheLevelsRead) {
  struct Case {
    size_t levels;
    int detail;
    uint16_t first;
    uint16_t last;
  } const cases[] = {{3, 0, 0, 2}, {3, 1, 1, 2}, {2, 2, 1, 1}, {3, 2, 2, 2}};
  // The first level read is the detail, limited to the last level there is. Two levels at detail 2
  // start at level 1, so something is always read.
  for (const Case& c : cases) {
    // Declared before the mesh so that it is in force during the load, and reset at the end of
    // each round.
    const ModelDetail detail(c.detail);
    const CountedRef<MeshObject> loaded = NewMesh();
    ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(LevelsMesh(c.levels, 32))));
    EXPECT_EQ(loaded->FirstLoadedLevel(), c.first) << c.levels << " levels, detail " << c.detail;
    EXPECT_EQ(loaded->LastLoadedLevel(), c.last);
    for (uint32_t i = 0; i < c.levels; ++i) {
      const bool read = i >= c.first;
      EXPECT_EQ(loaded->Level(i)->loaded, read) << "level " << i;
      // A level that is not read still has its part, but the part holds no positions.
      EXPECT_EQ(loaded->Part(i, 0)->positions.empty(), !read) << "level " << i;
    }
  }
}

TEST(XobLevelsTest, AutomaticSwitchFactorsFollowTheReferenceSize) {
  struct Case {
    size_t levels;
    float reference;
    std::vector<float> factors;
  } const cases[] = {
      {1, 32, {0}},
      {3, 32, {0.0525f, 0.003375f, 0}},
      {3, 400, {1.05f, 0.0675f, 0}},
      {3, 1000, {1.05f, 0.0675f, 0}},
      // k = 0, 2, 5 for levels 0, 1, 2 with m = 0.075.
      {4, 10, {0.075f * 0.7f, 0.075f * 0.35f, 0.075f * 0.045f, 0}},
  };
  // Each factor is m times a weight: 0.7 for k = 0, 0.35 for k = 2 and 0.045 for k = 5. Sizes 10
  // and 32 both give m = 0.075, and sizes 400 and 1000 both give 1.5, so 1.5 × 0.7 = 1.05. With
  // three levels, level 0 takes 0.7 and level 1 takes 0.045. The last level has nothing to switch
  // to and gets 0.
  for (const Case& c : cases) {
    const CountedRef<MeshObject> loaded = NewMesh();
    ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(LevelsMesh(c.levels, c.reference))));
    for (size_t i = 0; i < c.factors.size(); ++i)
      EXPECT_NEAR(loaded->SwitchFactor(static_cast<uint32_t>(i)), c.factors[i], 1e-6)
          << c.levels << " levels, size " << c.reference << ", level " << i;
  }
}

TEST(XobLevelsTest, AGivenFactorKeepsEveryFactorFromTheFile) {
  MeshDescription mesh = LevelsMesh(3, 32);
  // One factor other than zero turns the automatic ones off for the whole mesh. Level 0 therefore
  // keeps the 0 from the file, where it would otherwise get 0.0525.
  mesh.levels[1].switchFactor = 0.25f;
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_EQ(loaded->SwitchFactor(0), 0.0f);
  EXPECT_EQ(loaded->SwitchFactor(1), 0.25f);
}

TEST(XobLevelsTest, PartsTakeAlignedOffsetsInBothDeviceLayouts) {
  MeshDescription mesh = BoxMesh();
  mesh_builder::PartDescription twoSets = mesh_builder::BoxPart(1, 1, 1, 0);
  twoSets.texCoordSets = 2;
  twoSets.texCoords.insert(twoSets.texCoords.end(), twoSets.texCoords.begin(), twoSets.texCoords.end());
  mesh.levels[0].parts.push_back(twoSets);
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  const MeshPart& first = *loaded->Part(0, 0);
  const MeshPart& second = *loaded->Part(0, 1);
  // Layout A takes 20 bytes a vertex and layout B 28 with one set of texture coordinates; the
  // second set adds 4 bytes to each. Offsets have to be multiples of the part's own stride so that
  // they can be expressed as a whole number of vertices.
  EXPECT_EQ(first.GetVertexStrideA(), 20u);
  EXPECT_EQ(first.GetVertexStrideB(), 28u);
  EXPECT_EQ(second.GetVertexStrideA(), 24u);
  EXPECT_EQ(second.GetVertexStrideB(), 32u);
  // 8 × 20 = 160 rounded up to a multiple of 24; 8 × 28 = 224 to one of 32.
  EXPECT_EQ(second.offsetA, 168u);
  EXPECT_EQ(second.offsetB, 224u);
  // Each box has 12 triangles, so the second part starts after 36 indices and the level holds 72.
  EXPECT_EQ(second.firstIndex, 36u);
  EXPECT_EQ(loaded->Level(0)->indexTotal, 72u);
  // The second part asks for its second set.
  EXPECT_EQ(loaded->MaterialCount(), 2u);
  // Both parts name material 0 of the file, yet each has an entry of its own; entry 1 is the
  // second part's.
  EXPECT_EQ(loaded->GetDefaultAssignments()->operator[](1).requestFlags, 0x900u);
}

// ---- bones ----------------------------------------------------------------------------------

TEST(XobBonesTest, TwoBonesOfOneSharedIndexAreReportedAndTheSecondWins) {
  CapturedLines lines;
  // Each entry is a shared index, then a slot. Bones 1 and 2 share index 7 but have slots 2 and 3,
  // so the clash affects only the lookup by shared index and both stay in the slot map.
  const mesh_test::BoneTable table({{"pelvis", {4, 0}}, {"spine", {7, 2}}, {"spine2", {7, 3}}});
  MeshDescription mesh = BoxMesh();
  mesh.bones = mesh_test::ThreeBones("pelvis", "spine", "spine2");
  const CountedRef<MeshObject> loaded = NewMesh("meshes/twice.xob");
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_EQ(lines.Count("Bone 'spine2' mapped over 'spine' in model 'meshes/twice.xob'"), 1u);
  // Bone 2 comes later in the file and overwrites bone 1.
  EXPECT_EQ(loaded->BoneOfSharedIndex(7), 2);
  EXPECT_EQ(loaded->BoneOfSharedIndex(4), 0);
  EXPECT_TRUE(loaded->HasSharedIndex(7));
  EXPECT_FALSE(loaded->HasSharedIndex(5));
  // Slots 0, 2 and 3 are mapped, slot 1 between them is not.
  EXPECT_EQ(loaded->SharedSlotMap(), (std::vector<uint8_t>{0, kNoMeshBone, 1, 2}));
}

TEST(XobBonesTest, UnknownBonesStayUnmappedAndASlotBelowZeroLeavesTheMapAlone) {
  // The pelvis is known and keeps shared index 1, but its slot of -1 puts nothing in the slot map.
  // The other two bones are not in the table at all, so the map stays empty.
  const mesh_test::BoneTable table({{"pelvis", {1, -1}}});
  MeshDescription mesh = BoxMesh();
  mesh.bones = mesh_test::ThreeBones("pelvis", "nobody", "head");
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_TRUE(loaded->SharedSlotMap().empty());
  EXPECT_EQ(loaded->GetBoneSharedIndex(0), 1);
  EXPECT_EQ(loaded->GetBoneSharedIndex(1), -1);
  EXPECT_EQ(loaded->Bone(1).name, "") << "an unknown bone keeps no name";
  EXPECT_EQ(loaded->FindIndex("pelvis"), 0);
  EXPECT_EQ(loaded->FindIndex("nobody"), -1);
}

TEST(XobBonesTest, Layer1InAnyCaseIsTheRootMotionBone) {
  const mesh_test::BoneTable table({{"pelvis", {0, 0}}, {"LAYER1", {1, 1}}, {"head", {2, 2}}});
  MeshDescription mesh = BoxMesh();
  // Bone 1 in the file, which is the index expected back.
  mesh.bones = mesh_test::ThreeBones("pelvis", "LAYER1", "head");
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_EQ(loaded->RootMotionBone(), 1);
}

TEST(XobBonesTest, BoneBoxesGiveInverseBindMatricesFromTheHierarchy) {
  MeshDescription mesh = BoxMesh();
  mesh.bones = mesh_test::ThreeBones();
  // Bone 2 is the second child of 0, at (0, 2, 0) below a root at (5, 0, 0).
  mesh.bones[0].position = {5, 0, 0};
  // The box refers to bone 2, whose inverse bind matrix is checked below.
  mesh.levels[0].boneBoxes.push_back({2, 0, {0, 0, 0, 1, 1, 1}});
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  // Bone 2 stands at (5, 0, 0) + (0, 2, 0) = (5, 2, 0) in model space, so its inverse moves by -5
  // and -2. The fourth column holds the translation, and with no rotation the diagonal stays 1.
  const RowMatrix34& inverse = loaded->InverseBindMatrix(2);
  EXPECT_FLOAT_EQ(inverse.m[0][3], -5.0f);
  EXPECT_FLOAT_EQ(inverse.m[1][3], -2.0f);
  EXPECT_FLOAT_EQ(inverse.m[0][0], 1.0f);
}

// ---- the collision chunk ------------------------------------------------------------------

TEST(XobCollisionTest, WithoutAPhysicsModuleTheChunkIsSkipped) {
  // Guards the precondition: a physics manager left registered by an earlier test would make the
  // checks below meaningless.
  ASSERT_EQ(GetPhysicsManager(), nullptr);
  MeshDescription mesh = BoxMesh();
  mesh.collisionBoxes.push_back({"crate", "material/wood", {0, 0, 0}, {1, 1, 1}});
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_EQ(loaded->GetCollisionGeometry(), nullptr);
  EXPECT_TRUE(loaded->Level(0)->loaded);
}

TEST(XobCollisionTest, WithThePhysicsModuleTheChunkBecomesTheMeshGeometry) {
  // Declared outside the inner block, so the mesh and its geometry are released while the manager
  // still exists.
  BulletManager physics;
  physics.RegisterGlobal();
  MeshDescription mesh = BoxMesh();
  // The 0.5 is the height that Centre().y is checked against below.
  mesh.collisionParameters = {0, 0.5f, 0};
  mesh.collisionBoxes.push_back({"crate", "material/wood", {0, 0, 0}, {1, 1, 1}});
  mesh.collisionBoxes.push_back({"lid", "material/wood", {0, 1, 0}, {1, 0.1f, 1}});
  {
    const CountedRef<MeshObject> loaded = NewMesh("meshes/crate.xob");
    ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
    ObjectGeometry* const geometry = loaded->GetCollisionGeometry();
    ASSERT_NE(geometry, nullptr);
    // One geometry part for each of the two collision boxes.
    EXPECT_EQ(geometry->PartCount(), 2);
    EXPECT_EQ(geometry->Name(), "meshes/crate.xob");
    EXPECT_FLOAT_EQ(geometry->Centre().y, 0.5f);
    // Asking through the visual model must lead to the same object, not to another copy of the
    // geometry.
    EXPECT_EQ(MeshCollisionGeometry(*loaded->AsVisualModel()), geometry);
  }
}

// ---- files that are outside input ---------------------------------------------------------

TEST(XobBadFileTest, AnIndexOutsideItsTableFailsTheLoadAndLeavesTheMeshEmpty) {
  using Edit = std::function<void(MeshDescription&)>;
  // The return type is spelled out because a lambda would otherwise return a copy, and the edits
  // would be lost.
  const auto part = [](MeshDescription& mesh) -> mesh_builder::PartDescription& { return mesh.levels[0].parts[0]; };
  // Makes the part validly skinned, so that a case can then break one value and fail for that
  // reason alone. Records hold positions in the part's bone list, not mesh bones: 0 and 1 stand
  // for bones 0 and 2, at half weight each.
  const auto skinned = [&](MeshDescription& mesh) {
    mesh.bones = mesh_test::ThreeBones();
    part(mesh).streams |= 0x10;
    part(mesh).boneList = {0, 2};
    part(mesh).bonesPerVertex = 2;
    for (uint32_t v = 0; v < 8; ++v) {
      part(mesh).skinRecords.push_back({{0, 1, 0, 0}, {0.5f, 0.5f, 0}});
      // One entry for each of the 8 positions, naming the skin record with the same number.
      part(mesh).positionSkinRecords.push_back(v);
    }
  };
  // Most edits go just past the end of a table. With 8 vertices, index 8 is the first bad one;
  // with three bones, bone 3 is. The skin record case uses 2, which is a real bone of the mesh but
  // lies outside the part's list of two. The hierarchy case has every link in range and fails
  // because bone 2 leads back to the root.
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"position index", [&](MeshDescription& m) { part(m).positionIndices[4] = 8; }},
      {"render index", [&](MeshDescription& m) { part(m).renderIndices[0] = 9; }},
      {"vertex record position", [&](MeshDescription& m) { part(m).vertexRecords[3][0] = 8; }},
      {"skin record bone number", [&](MeshDescription& m) { skinned(m); part(m).skinRecords[5].bones[1] = 2; }},
      {"position skin record", [&](MeshDescription& m) { skinned(m); part(m).positionSkinRecords[7] = 8; }},
      {"bone list entry", [&](MeshDescription& m) { skinned(m); part(m).boneList[1] = 3; }},
      {"bone box bone", [&](MeshDescription& m) { m.bones = mesh_test::ThreeBones(); m.levels[0].boneBoxes.push_back({3, 0, {}}); }},
      {"alias bone", [&](MeshDescription& m) { m.bones = mesh_test::ThreeBones(); m.aliases.push_back({"hand", 3}); }},
      {"sibling link", [&](MeshDescription& m) { m.bones = mesh_test::ThreeBones(); m.bones[2].next = 3; }},
      {"child link", [&](MeshDescription& m) { m.bones = mesh_test::ThreeBones(); m.bones[1].child = 7; }},
      {"a hierarchy that revisits a bone", [&](MeshDescription& m) { m.bones = mesh_test::ThreeBones(); m.bones[2].child = 0; }},
      {"material index", [&](MeshDescription& m) { part(m).material = 1; }},
      {"seven levels", [&](MeshDescription& m) { m.levels.resize(7, m.levels[0]); }},
      {"257 bones", [&](MeshDescription& m) { m.bones.resize(257); }},
      {"bones per vertex", [&](MeshDescription& m) { part(m).bonesPerVertex = 5; }},
      {"a skinned part of no bones per vertex", [&](MeshDescription& m) { skinned(m); part(m).bonesPerVertex = 0; }},
      {"skin records without the skin stream", [&](MeshDescription& m) { skinned(m); part(m).streams &= ~0x10; }},
      {"a short block", [&](MeshDescription& m) { m.levels[0].cutBlock = 9; }},
      {"more vertices than the block holds", [&](MeshDescription& m) { part(m).vertexCountOverride = 9; }},
  };
  // Read once before all cases, so bytes left behind by one failed load would show in every case
  // after it.
  const int64_t before = MeshGeometryBytes();
  for (const auto& c : cases) {
    MeshDescription mesh = BoxMesh();
    c.edit(mesh);
    const CountedRef<MeshObject> loaded = NewMesh();
    EXPECT_FALSE(LoadInto(*loaded, mesh_builder::WriteXob(mesh))) << c.what;
    EXPECT_EQ(loaded->LevelCount(), 0u) << c.what;
    EXPECT_EQ(loaded->BoneCount(), 0u) << c.what;
    EXPECT_EQ(loaded->ComponentDataCount(), 0u) << c.what;
    // Checked while the mesh is still alive, so the failed load itself must have given its memory
    // back, not the destructor.
    EXPECT_EQ(MeshGeometryBytes(), before) << c.what;
  }
}

TEST(XobBadFileTest, ACorruptBlockFailsTheLoad) {
  const std::string good = mesh_builder::WriteXob(BoxMesh());
  // The first place where the chunk's name occurs; the positions below are counted from it.
  const size_t lods = good.find("LODS");
  ASSERT_NE(lods, std::string::npos);
  std::string bad = good;
  // Past the zlib header: the deflate data itself.
  for (size_t i = lods + 8 + 4; i < lods + 8 + 12 && i < bad.size(); ++i) bad[i] = static_cast<char>(bad[i] ^ 0x5A);
  const CountedRef<MeshObject> loaded = NewMesh();
  EXPECT_FALSE(LoadInto(*loaded, bad));
  EXPECT_EQ(loaded->LevelCount(), 0u);
}

TEST(XobBadFileTest, APartWithoutMaterialGetsNoSlotAndNoEntry) {
  MeshDescription mesh = BoxMesh();
  // The mesh still lists its one material, but no part uses it. That leaves no assignment to count
  // and no render order, which reads as -1.
  mesh.levels[0].parts[0].material = mesh_builder::kNone;
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_EQ(loaded->Part(0, 0)->materialSlot, -1);
  EXPECT_EQ(loaded->MaterialCount(), 0u);
  EXPECT_EQ(loaded->RenderOrder(), -1);
}

TEST(XobBadFileTest, TheGeometryCounterReturnsToItsStartAfterUnload) {
  const int64_t before = MeshGeometryBytes();
  // Two levels, bones, a bone box and a path together, so that the counter is tested with several
  // kinds of data at once.
  MeshDescription mesh = LevelsMesh(2, 32);
  mesh.bones = mesh_test::ThreeBones();
  mesh.levels[1].boneBoxes.push_back({1, 0, {0, 0, 0, 1, 1, 1}});
  mesh.paths.push_back({"door", {1, 2}, {{0, 0, 0, 1}, {1, 1, 1, 1}}, {{0, 1, 0, 1}}, {}, 3, 4});
  const CountedRef<MeshObject> loaded = NewMesh();
  ASSERT_TRUE(LoadInto(*loaded, mesh_builder::WriteXob(mesh)));
  EXPECT_GT(MeshGeometryBytes(), before);
  ASSERT_EQ(loaded->Paths().size(), 1u);
  EXPECT_EQ(loaded->Paths()[0]->name, "door");
  // No point of the path lies beyond x = 1, so that is the box's upper limit.
  EXPECT_FLOAT_EQ(loaded->Paths()[0]->box.max.x, 1.0f);
  // The reference is still held here, so the drop in the counter comes from Unload and not from
  // the mesh being destroyed.
  loaded->Unload();
  EXPECT_EQ(MeshGeometryBytes(), before);
}

}  // namespace
}  // namespace zrn
