// The CPU side of a mesh's geometry: skinning a part with a palette,
// segment traces against its triangles and bone boxes, and the AI
// transparency a line of sight crosses.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "resources/material_link.h"
#include "resources/meshes/mesh_instance.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_queries.h"
#include "tests/resources/meshes/support/clip_test_support.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

using mesh_builder::MeshDescription;
using mesh_builder::PartDescription;

// Wood is two-sided, "oneside" one-sided, "ghost" never traced and
// "glass" has AI transparency.
class TraceMaterials final : public MaterialLink {
 public:
  // The link is installed for this object's lifetime, so each test declares its TraceMaterials
  // before it loads a mesh.
  TraceMaterials() { InstallMaterialLink(this); }
  ~TraceMaterials() override { InstallMaterialLink(nullptr); }
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    for (const auto& [known, flags] : kKnown)
      if (name == known)
        return CountedRef<MaterialHandle>::Adopt(new Flagged(std::string(name), flags));
    return CountedRef<MaterialHandle>();
  }
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    made = true;
    return CountedRef<MaterialHandle>::Adopt(new Flagged(std::string(name), kMaterialMissing));
  }

 private:
  static constexpr std::pair<const char*, uint32_t> kKnown[] = {
      {"meshes/wood.emat", 0}, {"meshes/oneside.emat", 0x1}, {"meshes/ghost.emat", 0x40000}, {"meshes/glass.emat", 0}};
  class Flagged final : public MaterialHandle {
   public:
    Flagged(std::string name, uint32_t flags) : MaterialHandle(std::move(name), flags) {}
    // Glass has the same flags as wood and differs through this parameter alone. On false the
    // caller's value is left untouched.
    bool FindParameter(std::string_view parameter, float& value) const override {
      if (Name() != "meshes/glass.emat" || parameter != "ai_transparency") return false;
      value = 1;
      return true;
    }
  };
};

// An entity standing where the test puts it, scaled when asked.
class PlacedEntity final : public Entity {
 public:
  Matrix4 GetTransform() const override { return transform; }
  // Adds the bit to the flags already set and leaves the matrix alone, so a test that scales an
  // entity has to change the transform and call this as well.
  void MarkScaled() { OverwriteFlags(Flags() | EntityFlags::kScaledTransform); }
  Matrix4 transform = kIdentityMatrix4;
};

// Material i of the list, on a box part of half size 0.5.
MeshDescription Boxes(std::vector<std::string> materials, std::vector<uint16_t> partMaterials) {
  MeshDescription mesh = mesh_test::BoxMesh();
  mesh.materials = std::move(materials);
  mesh.levels[0].parts.clear();
  // The boxes all share one place and size, so with several parts a segment meets them at the same
  // distance.
  for (const uint16_t material : partMaterials) mesh.levels[0].parts.push_back(mesh_builder::BoxPart(0.5f, 0.5f, 0.5f, material));
  return mesh;
}

CountedRef<MeshObject> Loaded(const MeshDescription& description) {
  CountedRef<MeshObject> mesh = mesh_test::NewMesh();
  EXPECT_TRUE(mesh_test::LoadInto(*mesh, mesh_builder::WriteXob(description)));
  return mesh;
}

bool Trace(MeshObject& mesh, const Entity& entity, const MeshObjectInstance* instance, Vector3 start, Vector3 end,
           MeshSurfaceHit& hit) {
  return mesh.TraceMesh(entity, instance, start, end, hit);
}

// ---- skinning --------------------------------------------------------------------------------------

// Four bones of the part's bone list, one skin record for every vertex.
MeshDescription FourBoneSkin(uint8_t bonesPerVertex) {
  MeshDescription mesh = mesh_test::BoxMesh();
  mesh.bones = mesh_test::ThreeBones();
  // Links the new bone into the chain by index. The 3 must match the slot that the push_back below
  // fills.
  mesh.bones[2].next = 3;
  mesh.bones.push_back({});
  mesh.bones[3].name = "hand";
  PartDescription& part = mesh.levels[0].parts[0];
  part.streams |= 0x10;
  part.boneList = {0, 1, 2, 3};
  part.bonesPerVertex = bonesPerVertex;
  // The three stored weights already add up to 1, which leaves exactly 0 for the fourth bone.
  part.skinRecords.push_back({{0, 1, 2, 3}, {0.5f, 0.25f, 0.25f}});
  part.positionSkinRecords.assign(part.positions.size(), 0);
  return mesh;
}

SkinPaletteEntry Moved(float x, float y, float z) {
  SkinPaletteEntry entry;
  // The rotation is the identity and column 3 holds the move, so a position p comes out as p + (x,
  // y, z).
  entry.m[0][0] = entry.m[1][1] = entry.m[2][2] = 1;
  entry.m[0][3] = x;
  entry.m[1][3] = y;
  entry.m[2][3] = z;
  return entry;
}

TEST(MeshSkinningTest, EachVertexTakesTheWeightedPaletteEntriesOfItsSkinRecord) {
  const struct {
    // The count decides how the weights are read. One bone counts in full, whatever its stored
    // 0.5. Two use 0.5 + 0.25 without scaling them up to 1, three use the stored values, and four
    // derive the last one.
    uint8_t bones;
    // The weights used: two bones take 0.75 of the position, as written.
    float scale;
    Vector3 moved;
  } cases[] = {
      {1, 1, {1, 0, 0}},
      {2, 0.75f, {0.5f, 0.25f, 0}},
      {3, 1, {0.5f, 0.25f, 0.25f}},
      // The fourth bone takes 1 − 0.5 − 0.25 − 0.25 = 0 of its far move.
      {4, 1, {0.5f, 0.25f, 0.25f}},
  };
  // The fourth entry moves by 100, so even a small weight wrongly given to it would show at once.
  const SkinPaletteEntry palette[4] = {Moved(1, 0, 0), Moved(0, 1, 0), Moved(0, 0, 1), Moved(100, 100, 100)};
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.bones));
    CountedRef<MeshObject> mesh = Loaded(FourBoneSkin(test.bones));
    // The output buffer belongs to the caller and needs room for each position of the part, eight
    // for a box.
    std::vector<SkinnedPosition> out(8);
    EXPECT_EQ(mesh->GetSkinnedMesh(0, 0, palette, out.data()), 1);
    EXPECT_EQ(mesh->Level(0)->busy.load(), 0) << "both arrays were given back";
    const MeshPart& part = *mesh->Part(0, 0);
    for (size_t v = 0; v < out.size(); ++v) {
      // With two bones, a corner at x = 1 comes out at 0.75 * 1 + 0.5 = 1.25.
      EXPECT_NEAR(out[v].x, test.scale * part.positions[v].x + test.moved.x, 1e-6f);
      EXPECT_NEAR(out[v].y, test.scale * part.positions[v].y + test.moved.y, 1e-6f);
      EXPECT_NEAR(out[v].z, test.scale * part.positions[v].z + test.moved.z, 1e-6f);
      EXPECT_EQ(out[v].w, 0);
    }
  }
}

TEST(MeshSkinningTest, ThePaletteOfTheBindPoseLeavesPositionsWhereTheyAre) {
  const mesh_test::BoneTable bones({{"pelvis", {0, 0}}, {"spine", {1, 1}}, {"head", {2, 2}}, {"hand", {3, 3}}});
  // A mesh with bone boxes gets its inverse bind matrices.
  MeshDescription description = FourBoneSkin(1);
  // The box itself is empty and never traced here. It is present only so that loading prepares the
  // inverse bind matrices that the palette needs.
  description.levels[0].boneBoxes.push_back({1, 0, {}});
  CountedRef<MeshObject> mesh = Loaded(description);
  MeshObjectAnimatedInstance instance(*mesh);
  instance.UpdateMatrices();
  SkinPaletteEntry palette[kMaxSkinPalette];
  mesh->BuildSkinPalette(0, 0, instance.Matrices(), instance.BoneCount(), palette);
  // In the bind pose the inverse bind matrix cancels the bone's own matrix, which leaves the
  // identity with no translation.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(palette[1].m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);

  // Only bone 0 is moved, but the entry checked is that of bone 1. The matrices have to be updated
  // before the palette is built again, or the move would not reach it.
  instance.LocalPoses()[0].pose.position = {0, 0, 2};
  instance.UpdateMatrices();
  mesh->BuildSkinPalette(0, 0, instance.Matrices(), instance.BoneCount(), palette);
  EXPECT_NEAR(palette[1].m[2][3], 2, 1e-6f) << "a child follows its moved parent";
}

TEST(MeshSkinningTest, MatricesDifferOnlyByElementsThatCompare) {
  Matrix3 a = kIdentityMatrix3;
  Matrix3 b = kIdentityMatrix3;
  EXPECT_FALSE(Matrix33Differs(a, b));
  b.m[5] = 0.25f;
  EXPECT_TRUE(Matrix33Differs(a, b));
  // Clears the earlier difference, so that the NaN is the only element in which the two matrices
  // are not equal.
  b = a;
  b.m[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Matrix33Differs(a, b)) << "a NaN compares neither less nor greater";
}

// ---- traces against triangles ------------------------------------------------------------------

TEST(MeshTraceTest, ASegmentFromAboveHitsTheTopFace) {
  const TraceMaterials materials;
  CountedRef<MeshObject> mesh = Loaded(Boxes({"meshes/wood"}, {0}));
  PlacedEntity entity;
  entity.transform.position = {10, 0, 0};
  MeshSurfaceHit hit;
  ASSERT_TRUE(Trace(*mesh, entity, nullptr, {10, 5, 0.1f}, {10, -5, 0.1f}, hit));
  // The segment is 10 long and meets the top face at y = 0.5, after 4.5 units: 4.5 / 10 = 0.45.
  EXPECT_NEAR(hit.fraction, 0.45f, 1e-6f);
  EXPECT_NEAR(hit.position.y, 0.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-6f);
  // The top face is made of two triangles, and either is accepted because the test does not depend
  // on how the face is split.
  EXPECT_TRUE(hit.triangle == 6 || hit.triangle == 7) << hit.triangle;
  EXPECT_EQ(hit.fileMaterial, "meshes/wood.emat");
  EXPECT_EQ(hit.material, "meshes/wood.emat");

  // Doubling the scale lifts the top face from 0.5 to 1. The start and end are in world space and
  // stay as they were.
  entity.transform.orientation.SetScale(2, 2, 2);
  entity.MarkScaled();
  ASSERT_TRUE(Trace(*mesh, entity, nullptr, {10, 5, 0.1f}, {10, -5, 0.1f}, hit));
  EXPECT_NEAR(hit.position.y, 1, 1e-5f) << "a scaled entity is traced through its general inverse";
}

TEST(MeshTraceTest, FacesAreOneOrTwoSidedByTheirMaterial) {
  const TraceMaterials materials;
  const struct {
    const char* material;
    bool hit;
  } cases[] = {{"meshes/wood", true}, {"meshes/oneside", false}, {"meshes/ghost", false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.material);
    CountedRef<MeshObject> mesh = Loaded(Boxes({test.material}, {0}));
    const Entity entity;
    MeshSurfaceHit hit;
    // From inside out through the top: the top face is entered from behind.
    EXPECT_EQ(Trace(*mesh, entity, nullptr, {0.1f, 0, 0.1f}, {0.1f, 5, 0.1f}, hit), test.hit);
    if (test.hit) {
      // The segment starts at the centre and is 5 long, so it leaves through the top at 0.5 / 5 =
      // 0.1.
      EXPECT_NEAR(hit.fraction, 0.1f, 1e-6f);
    }
  }
  // The same one-sided material is hit from outside, which shows that the miss in the table came
  // from the direction and not from the material being left out.
  CountedRef<MeshObject> oneSided = Loaded(Boxes({"meshes/oneside"}, {0}));
  MeshSurfaceHit hit;
  EXPECT_TRUE(Trace(*oneSided, Entity(), nullptr, {0.1f, 5, 0.1f}, {0.1f, 0, 0.1f}, hit)) << "entered from the front";
}

TEST(MeshTraceTest, ATriangleBehindTheStartIsNotHit) {
  const TraceMaterials materials;
  CountedRef<MeshObject> mesh = Loaded(Boxes({"meshes/wood"}, {0}));
  MeshSurfaceHit hit;
  // The infinite line does cross the box, but at a negative fraction: the top face would be at
  // (0.5 − 2) / 3 = −0.5, before the start.
  EXPECT_FALSE(Trace(*mesh, Entity(), nullptr, {0.1f, 2, 0.1f}, {0.1f, 5, 0.1f}, hit))
      << "the box lies wholly behind a segment that leaves it";
}

TEST(MeshTraceTest, OfTwoTrianglesAtOneDistanceTheFirstFoundWins) {
  const TraceMaterials materials;
  // Part 0 takes material 1 and part 1 material 0, so the name reported below tells the order of
  // the parts from the order of the materials.
  CountedRef<MeshObject> mesh = Loaded(Boxes({"meshes/wood", "meshes/oneside"}, {1, 0}));
  MeshSurfaceHit hit;
  ASSERT_TRUE(Trace(*mesh, Entity(), nullptr, {0.1f, 5, 0.1f}, {0.1f, -5, 0.1f}, hit));
  EXPECT_EQ(hit.part, 0u);
  EXPECT_EQ(hit.fileMaterial, "meshes/oneside.emat");
}

TEST(MeshTraceTest, ARigidPartWhoseBoxTheSegmentMissesIsNotTested) {
  const TraceMaterials materials;
  // The box the file gives lies beside the triangles, so a test of the
  // triangles would show as a hit; with the true box both segments hit.
  const struct {
    const char* name;
    Vector3 start;
    Vector3 end;
  } cases[] = {
      {"both ends beyond one side", {0, 5, 0.1f}, {0, -5, 0.1f}},
      {"crossing no face on the start's outside axes", {-2.4f, 5.5f, 0.1f}, {2.6f, -4.5f, 0.1f}},
  };
  MeshDescription lying = Boxes({"meshes/wood"}, {0});
  // Both segments miss this box. The first stays at x = 0, short of 1. The second is at x = −0.65
  // when y falls to 2, and already at y = −1.3 when x reaches 1.
  lying.levels[0].parts[0].box = {1, 1, -0.5f, 2, 2, 0.5f};
  CountedRef<MeshObject> apart = Loaded(lying);
  CountedRef<MeshObject> truthful = Loaded(Boxes({"meshes/wood"}, {0}));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    MeshSurfaceHit hit;
    EXPECT_FALSE(Trace(*apart, Entity(), nullptr, test.start, test.end, hit));
    // The same segments against the same triangles with a true box: the second one passes x = 0.1
    // at y = 0.5, halfway along. The misses above therefore come from the box alone.
    ASSERT_TRUE(Trace(*truthful, Entity(), nullptr, test.start, test.end, hit));
    EXPECT_NEAR(hit.position.y, 0.5f, 1e-5f);
  }
}

// A figure of two bones whose one skinned part hangs from the spine.
class SkinnedTraceTest : public ::testing::Test {
 protected:
  SkinnedTraceTest() {
    MeshDescription description = mesh_test::BoxMesh();
    description.materials = {"meshes/wood"};
    description.bones = mesh_test::ThreeBones();
    description.bones.resize(2);
    // Only two bones remain after the resize, so the chain has to end at bone 1.
    description.bones[1].next = mesh_builder::kNone;
    PartDescription& part = description.levels[0].parts[0];
    part.streams |= 0x10;
    // The list has one entry, so palette entry 0 of this part is bone 1, the spine.
    part.boneList = {1};
    part.bonesPerVertex = 1;
    part.skinRecords.push_back({});
    part.positionSkinRecords.assign(part.positions.size(), 0);
    // A small box with material 0 for the spine, and below it a large one without a material for
    // the pelvis, which encloses the small one.
    description.levels[0].boneBoxes.push_back({1, 0, {-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f}});
    description.levels[0].boneBoxes.push_back({0, mesh_builder::kNone, {-5, -5, -5, 5, 5, 5}});
    // An ASSERT macro cannot be used in a constructor, as it returns from the function, so a
    // failed load is reported with EXPECT.
    EXPECT_TRUE(mesh_test::LoadInto(*mesh_, mesh_builder::WriteXob(description)));
    instance_ = std::make_unique<MeshObjectAnimatedInstance>(*mesh_);
  }

  // Members are built in this order and destroyed in reverse. The material and clip links exist
  // before the constructor's body loads the mesh, and the instance goes before the mesh it was
  // made from.
  const TraceMaterials materials_;
  mesh_test::ClipLink link_{{{"pelvis", 10}, {"spine", 11}}};
  CountedRef<MeshObject> mesh_ = mesh_test::NewMesh("meshes/figure.xob");
  Entity entity_;
  std::unique_ptr<MeshObjectAnimatedInstance> instance_;
};

TEST_F(SkinnedTraceTest, AFigurePosedByABumpSlotIsHitWhereItsSkinnedTrianglesAre) {
  CountedRef<mesh_test::TestClip> clip = mesh_test::NewClip(10);
  clip->AddTrack(11, 5, 0);
  BoneMask spine;
  // The mask is indexed by the bone's number in the link, 11 for the spine, and not by its index 1
  // in the mesh.
  spine.set(11);
  instance_->SetAnim(0, clip.Get(), nullptr, 0, spine, 1, 0);
  mesh_->BumpAnim(&entity_, *instance_, 0, nullptr);
  // The trace skins the part with the instance's matrices, so they have to be brought up to date
  // after the slot has posed the bones.
  instance_->UpdateMatrices();
  // The spine stands at (5, 0, 0) in place of (0, 1, 0): the part, a box
  // of half size 1, moves by (5, −1, 0).
  MeshSurfaceHit hit;
  ASSERT_TRUE(Trace(*mesh_, entity_, instance_.get(), {5, 5, 0.1f}, {5, -5, 0.1f}, hit));
  // The top of the box was at y = 1 and the part has moved down by 1.
  EXPECT_NEAR(hit.position.y, 0, 1e-5f);
  // The moved box spans x from 4 to 6, so a segment at x = 0 no longer meets it.
  EXPECT_FALSE(Trace(*mesh_, entity_, instance_.get(), {0, 5, 0.1f}, {0, -5, 0.1f}, hit)) << "the bind pose is empty";

  // Without an animated instance the part is where its positions lie.
  MeshObjectInstance rigid(*mesh_);
  ASSERT_TRUE(Trace(*mesh_, entity_, &rigid, {0, 5, 0.1f}, {0, -5, 0.1f}, hit));
  EXPECT_NEAR(hit.position.y, 1, 1e-5f);
  ASSERT_TRUE(Trace(*mesh_, entity_, nullptr, {0, 5, 0.1f}, {0, -5, 0.1f}, hit));
}

TEST_F(SkinnedTraceTest, BoneBoxesAreTracedOnlyWhenAskedAndOnlyWithAMaterial) {
  instance_->UpdateMatrices();
  MTrace trace;
  const auto traced = [&](Vector3 start, Vector3 end, uint32_t flags) {
    // A trace carries its results as well as its input, so each call starts from a fresh one and
    // no fraction or bone is left over from the last.
    trace = MTrace{};
    for (int i = 0; i < 3; ++i) {
      trace.start[i] = start[i];
      trace.end[i] = end[i];
    }
    trace.flags = flags;
    return mesh_->TraceBoneBoxes(entity_, *instance_, trace);
  };
  const uint32_t bones = MeshTraceFlags::kBones | MeshTraceFlags::kLine;
  EXPECT_EQ(traced({0, 1, 5}, {0, 1, -5}, bones), 0) << "the instance does not trace its bone boxes";
  instance_->SetBoneBoxTraces(true);
  EXPECT_EQ(traced({0, 1, 5}, {0, 1, -5}, MeshTraceFlags::kLine), 0) << "the trace does not ask for bones";
  // The results differ: 0 means that nothing was traced, 2 that boxes were traced without a hit,
  // and 1 that one was hit. At (3, 3) the segment misses the spine's box and runs through the
  // pelvis box, which has no material.
  EXPECT_EQ(traced({3, 3, 5}, {3, 3, -5}, bones), 2) << "the box without material would have been hit";
  ASSERT_EQ(traced({0, 1, 5}, {0, 1, -5}, bones), 1);
  // The spine stands at (0, 1, 0) and its box reaches z = 0.2, so the hit comes after 4.8 of 10
  // units.
  EXPECT_NEAR(trace.fraction, 0.48f, 1e-5f);
  // The number reported is the one from the bone link, not the index in the mesh.
  EXPECT_EQ(trace.bone, 11);
  EXPECT_EQ(trace.contactEntity, &entity_);
  EXPECT_NEAR(trace.plane[2], 1, 1e-6f) << "the normal faces back along the trace";
  ASSERT_NE(trace.material, nullptr);
  EXPECT_EQ(trace.material->Name(), "meshes/wood.emat");

  trace = MTrace{};
  trace.start[1] = trace.end[1] = 1;
  trace.start[2] = 5;
  trace.end[2] = -5;
  // At x = 0.5 the line itself passes outside the box's 0.2. A swept half size of 0.4 widens the
  // reach to 0.6.
  trace.start[0] = trace.end[0] = 0.5f;
  for (int i = 0; i < 3; ++i) {
    trace.mins[i] = -0.4f;
    trace.maxs[i] = 0.4f;
  }
  // The line flag is left out, so the extents set above count.
  trace.flags = MeshTraceFlags::kBones;
  EXPECT_EQ(mesh_->TraceBoneBoxes(entity_, *instance_, trace), 1) << "a swept box reaches what its line misses";
  // The sweep touches earlier than the line did, at z = 0.2 + 0.4 = 0.6: 4.4 / 10 = 0.44.
  EXPECT_NEAR(trace.fraction, 0.44f, 1e-5f);

  MeshObjectInstance rigid(*mesh_);
  EXPECT_EQ(mesh_->TraceBoneBoxes(entity_, rigid, trace), 0) << "a rigid instance has no bone matrices";
}

// ---- AI transparency ------------------------------------------------------------------------------

class RecordedSpheres final : public MeshDebugShapes {
 public:
  void Sphere(uint32_t colour, uint32_t flags, const Matrix4& transform) override {
    spheres.push_back({colour, flags, transform});
  }
  struct Drawn {
    uint32_t colour;
    uint32_t flags;
    Matrix4 transform;
  };
  std::vector<Drawn> spheres;
};

TEST(MeshAiTransparencyTest, AVolumeCountsThePartOfTheWeightTheSegmentSpendsInside) {
  const TraceMaterials materials;
  MeshDescription description = Boxes({"meshes/glass"}, {0});
  // Unequal half extents of 1, 2 and 0.5 let a mix-up of the axes show in the numbers below.
  description.levels[0].parts[0] = mesh_builder::BoxPart(1, 2, 0.5f, 0);
  CountedRef<MeshObject> mesh = Loaded(description);
  ASSERT_EQ(mesh->AiTransparencyVolumes().size(), 1u);
  const struct {
    const char* name;
    Vector3 start;
    Vector3 end;
    float expected;
  } cases[] = {
      {"from the centre to two half extents", {0, 0, 0}, {2, 0, 0}, 0.6f},
      {"through the diameter, one diameter beyond each side", {0, -6, 0}, {0, 6, 0}, 0.2f},
      {"beside the volume", {0, 0, 5}, {1, 0, 5}, 0},
      {"short of the volume", {-9, 0, 0}, {-5, 0, 0}, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Along y the segment is 12 long and 4 of it lie inside, so a third of the weight 0.6 counts:
    // 0.2. The one beside the volume runs at z = 5, beyond 0.5, and the short one ends at x = −5,
    // before −1.
    EXPECT_NEAR(mesh->GetAiTransparency(Entity(), test.start, test.end, 0.6f), test.expected, 1e-5f);
  }
  // Wood does not answer the transparency parameter, so the mesh has no volume and the segment
  // that gave 0.6 through glass gives 0.
  CountedRef<MeshObject> wood = Loaded(Boxes({"meshes/wood"}, {0}));
  EXPECT_EQ(wood->GetAiTransparency(Entity(), {0, 0, 0}, {2, 0, 0}, 0.6f), 0) << "no volumes";

  RecordedSpheres shapes;
  PlacedEntity entity;
  entity.transform.position = {0, 10, 0};
  mesh->DrawAiTransparency(entity, shapes);
  ASSERT_EQ(shapes.spheres.size(), 1u);
  EXPECT_EQ(shapes.spheres[0].colour, 0x3F3F3F3Fu);
  EXPECT_EQ(shapes.spheres[0].flags, 40u);
  // The transform carries a unit sphere to the volume: (1, 1, 1) is scaled to the half extents (1,
  // 2, 0.5) and then lifted by the entity's 10.
  EXPECT_EQ(shapes.spheres[0].transform.TransformPoint({1, 1, 1}), (Vector3{1, 12, 0.5f}));
}

}  // namespace
}  // namespace zrn
