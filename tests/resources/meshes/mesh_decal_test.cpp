// Decals on meshes: which parts take one (their size, their material) and
// where each part's decals are filed.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "resources/material_link.h"
#include "resources/meshes/mesh_instance.h"
#include "resources/meshes/mesh_render.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/decals/decal_projector.h"
#include "src/base_world/entity.h"
#include "src/base_world/landscape.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tests/src/base_world/decals/decal_fixtures.h"
#include "tests/src/render/recording_device.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

using mesh_builder::MeshDescription;
using mesh_builder::PartDescription;

// "paint" takes decals; "glass" (0x10) does not; other names have no
// definition.
class DecalMeshMaterials final : public MaterialLink {
 public:
  // The name checks below carry the ".emat" ending while the tests pass "meshes/paint", so the
  // ending is added before a lookup reaches this link. The destructor installs null rather than an
  // earlier link, so two such objects must not overlap.
  DecalMeshMaterials() { InstallMaterialLink(this); }
  ~DecalMeshMaterials() override { InstallMaterialLink(nullptr); }
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    if (name == "meshes/paint.emat")
      return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name), 0));
    if (name == "meshes/glass.emat")
      return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name), 0x10));
    return CountedRef<MaterialHandle>();
  }
  // Makes a new handle on every call, marked kMaterialMissing, and reports through made that it
  // did so.
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    made = true;
    return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name), kMaterialMissing));
  }

 private:
  class Plain final : public MaterialHandle {
   public:
    Plain(std::string name, uint32_t flags) : MaterialHandle(std::move(name), flags) {}
  };
};

// The top face of a box of half size 1, its first triangle repeated to
// make the part as large as asked; skinned to bone 0 when asked.
PartDescription TopFaces(uint32_t triangles, bool skinned, uint16_t material = 0) {
  PartDescription part = mesh_builder::BoxPart(1, 1, 1, material);
  // The box's vertices stay and only its index lists are replaced. Both lists get the same corner
  // each time, so they stay equally long: two triangles give 2, 6, 3, 2, 6, 3 in each.
  part.positionIndices.clear();
  part.renderIndices.clear();
  for (uint32_t t = 0; t < triangles; ++t)
    for (const uint16_t corner : {2, 6, 3}) {
      part.positionIndices.push_back(corner);
      part.renderIndices.push_back(corner);
    }
  // Skinning needs all of these fields to agree: one bone in the list, one bone per vertex, one
  // default skin record, and an entry for each position that points at record 0. The entries cover
  // all the box's positions, not just the three the triangles use.
  if (skinned) {
    part.streams |= 0x10;
    part.boneList = {0};
    part.bonesPerVertex = 1;
    part.skinRecords.push_back({});
    part.positionSkinRecords.assign(part.positions.size(), 0);
  }
  return part;
}

// Holds a world for decals to be filed in and the meshes and instances a test shows. A test calls
// Show to load a mesh and get its instance, then Lay to project a decal onto it.
class MeshDecalTest : public test::DecalFixture {
 protected:
  MeshDecalTest() { SetLandscape(&world_); }
  ~MeshDecalTest() override {
    // Order matters: the instances go while the world is still the landscape, then the world's own
    // decals, and last the landscape pointer, which must not outlive this fixture's use of world_.
    instances_.clear();
    ClearWorldDecals(world_);
    SetLandscape(nullptr);
  }

  // Puts the given parts in level 0 of the box mesh. Every mesh gets bones, even one with rigid
  // parts only, so the component is an animated instance and a test may cast it to one.
  MeshObjectInstance& Show(std::vector<PartDescription> parts, std::vector<std::string> materials = {"meshes/paint"}) {
    MeshDescription description = mesh_test::BoxMesh();
    description.materials = std::move(materials);
    description.levels[0].parts = std::move(parts);
    description.bones = mesh_test::ThreeBones();
    CountedRef<MeshObject> mesh = mesh_test::NewMesh();
    EXPECT_TRUE(mesh_test::LoadInto(*mesh, mesh_builder::WriteXob(description)));
    auto component = mesh->CreateComponent(entity_, "");
    // Ownership passes from the component pointer to instances_. The vector stores pointers, so
    // the returned reference stays valid when a later Show makes the vector grow.
    auto* const instance = static_cast<MeshObjectInstance*>(component.release());
    instances_.emplace_back(instance);
    meshes_.push_back(std::move(mesh));
    return *instance;
  }

  // A square of size 1 over the top face, projected down onto it.
  Decal* Lay(MeshObjectInstance& instance) {
    DecalProjector projector;
    // The start point is 0.5 above the top face at y = 1 and a little off its centre, and the
    // direction is straight down.
    InitProjector(projector, {0.2f, 1.5f, 0.1f}, {0, -1, 0}, 0, 1, 1, 0);
    projector.material = test::TestMaterial(0);
    BuildProjectorPlanes(projector);
    return instance.CreateDecal(projector, entity_);
  }

  // Declaration order matters here: the material link and the bone table are in place before any
  // mesh loads, and being declared first they are destroyed after the meshes and instances.
  const DecalMeshMaterials materials_link_;
  const mesh_test::BoneTable bones_{{{"pelvis", {0, 0}}}};
  Entity entity_;
  std::vector<CountedRef<MeshObject>> meshes_;
  std::vector<std::unique_ptr<MeshObjectInstance>> instances_;
};

// Each limit is tried at its exact value and one above it, so an off-by-one in either comparison
// fails a row.
TEST_F(MeshDecalTest, PartsPastTheTriangleAndRecordLimitsTakeNoDecal) {
  const struct {
    const char* name;
    uint32_t triangles;
    bool skinned;
    bool decal;
  } cases[] = {
      {"rigid at the limit", kMaxRigidDecalTriangles, false, true},
      {"rigid past the limit", kMaxRigidDecalTriangles + 1, false, false},
      {"skinned at the limit", kMaxSkinnedDecalTriangles, true, true},
      {"skinned past the limit", kMaxSkinnedDecalTriangles + 1, true, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    MeshObjectInstance& instance = Show({TopFaces(test.triangles, test.skinned)});
    Decal* const decal = Lay(instance);
    EXPECT_EQ(decal != nullptr, test.decal);
    // A refused decal ends the row here, since the checks below look at the list the decal was
    // filed in. Show makes a fresh instance for each row, which is why the count expected is 1
    // every time.
    if (decal == nullptr) continue;
    EXPECT_EQ(decal->Kind(), test.skinned ? DecalKind::kDynamic : DecalKind::kStatic);
    ASSERT_NE(instance.DecalList(0), nullptr);
    EXPECT_EQ(instance.DecalList(0)->Count(), 1u);
    EXPECT_TRUE(instance.HasDecals());
    EXPECT_EQ(meshes_.back()->Level(0)->busy.load(), 0) << "the arrays were given back";
  }
}

// Two rigid triangles are within the size limit, so the material alone decides. Paint has flags 0,
// glass has 0x10, and the unknown name gets no handle from FindMaterial.
TEST_F(MeshDecalTest, APartsMaterialMustTakeDecals) {
  const struct {
    const char* material;
    bool decal;
  } cases[] = {{"meshes/paint", true}, {"meshes/glass", false}, {"meshes/unknown", false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.material);
    MeshObjectInstance& instance = Show({TopFaces(2, false)}, {test.material});
    EXPECT_EQ(Lay(instance) != nullptr, test.decal);
  }
}

TEST_F(MeshDecalTest, ThePartsListKeepsEightDynamicDecalsAndLaterOnesAreChildrenOfTheFirst) {
  MeshObjectInstance& skinned = Show({TopFaces(2, true)});
  // All nine calls must return a decal, the ninth included. What is capped is the count of the
  // part's list, not the number of decals that can be laid.
  for (int i = 0; i < 9; ++i) ASSERT_NE(Lay(skinned), nullptr) << i;
  EXPECT_EQ(skinned.DecalList(0)->Count(), kDynamicDecalLimit) << "the ninth was filed under the limit";

  // Both parts have the same triangle in the same place, so one projection meets both. The call
  // returns the rigid part's static decal, and the skinned part's decal names it as parent.
  MeshObjectInstance& two = Show({TopFaces(2, false), TopFaces(2, true)});
  Decal* const first = Lay(two);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Kind(), DecalKind::kStatic);
  EXPECT_EQ(two.DecalList(0)->Count(), 1u);
  EXPECT_EQ(two.DecalList(1)->Count(), 1u);
  ASSERT_NE(two.DecalList(1)->Oldest(), nullptr);
  EXPECT_EQ(two.DecalList(1)->Oldest()->parent, first);
}

TEST_F(MeshDecalTest, WithoutALandscapeNoDecalIsMade) {
  MeshObjectInstance& instance = Show({TopFaces(2, false)});
  // The instance is shown first, so it is CreateDecal itself that meets the missing landscape. It
  // must give up before it sets up any decal lists.
  SetLandscape(nullptr);
  EXPECT_EQ(Lay(instance), nullptr);
  EXPECT_FALSE(instance.HasDecalLists());
}

TEST_F(MeshDecalTest, DrawnDecalsFollowTheSkinAndLieAnEighthAboveIt) {
  MeshObjectInstance& instance = Show({TopFaces(2, false), TopFaces(2, true)});
  ASSERT_NE(Lay(instance), nullptr);
  const auto& dynamic = static_cast<const DynamicDecal&>(*instance.DecalList(1)->Oldest());
  ASSERT_FALSE(dynamic.vertices.empty());
  auto& animated = static_cast<MeshObjectAnimatedInstance&>(instance);
  // Bone 0 carries the whole skinned part, so raising it by 2 raises every vertex by 2.
  // UpdateMatrices must follow, as the pose is a local one and the matrices are computed from it.
  animated.LocalPoses()[0].pose.position = {0, 2, 0};
  animated.UpdateMatrices();

  render_test::RecordingDevice view;
  view.decalDistance = 50;
  MeshRenderRequest request;
  request.entity = &entity_;
  request.instance = &instance;
  request.distance = 10;
  MeshObject& mesh = *instance.Mesh();
  ASSERT_TRUE(mesh.Render(std::span(&request, 1), view, 0));
  ASSERT_EQ(view.rigidDecals.size(), 1u) << "the rigid part's decals go to the world's decal drawing";
  EXPECT_EQ(view.rigidDecals[0], instance.DecalList(0));
  // Two items are the parts themselves and the third is the dynamic decal. The rigid part's decal
  // adds no item.
  ASSERT_EQ(view.items.size(), 3u);
  const MeshDrawItem& drawn = view.items[2];
  EXPECT_EQ(drawn.decal, &dynamic);
  EXPECT_EQ(drawn.stride, 28u);
  // Rounds down to whole triangles: 7 vertices would give 6, drawn as 2 triangles.
  EXPECT_EQ(drawn.vertexCount, dynamic.vertices.size() / 3 * 3);
  EXPECT_EQ(drawn.triangleCount, drawn.vertexCount / 3);
  ASSERT_EQ(drawn.frameVertices.size(), 28u * drawn.vertexCount);
  // The decal vertex refers to a position of the skinned part by index, and that position is the
  // unmoved one. For a corner at y = 1 the drawn height is 1 + 2 + 0.125 = 3.125.
  const MeshPosition& corner = mesh.Part(0, 1)->positions[dynamic.vertices[0].meshIndex];
  float position[3];
  std::memcpy(position, drawn.frameVertices.data(), sizeof position);
  EXPECT_FLOAT_EQ(position[0], corner.x);
  EXPECT_FLOAT_EQ(position[1], corner.y + 2 + 0.125f) << "moved with the bone, then along the normal";
  EXPECT_FLOAT_EQ(position[2], corner.z);
  int16_t u = 0;
  // In the 28-byte vertex the position takes the first 12 bytes and u is a 16-bit integer at byte
  // 24, with 1024 steps to the unit: a u of 0.5 is stored as 512.
  std::memcpy(&u, drawn.frameVertices.data() + 24, 2);
  EXPECT_EQ(u, static_cast<int16_t>(dynamic.vertices[0].u * 1024));

  // The items must be emptied because the view keeps adding to them. At distance 60, past the
  // decalDistance of 50, the two parts remain.
  view.items.clear();
  request.distance = 60;
  ASSERT_TRUE(mesh.Render(std::span(&request, 1), view, 0));
  EXPECT_EQ(view.items.size(), 2u) << "past the decal distance no decal is drawn";
}

}  // namespace
}  // namespace zrn
