// Drawing meshes through a renderer that records what it is given: the
// device vertices of layout B, buffers made once per level, the CPU arrays
// let go after upload, culling and the skinned parts' palettes.

#include "resources/meshes/mesh_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resources/material_link.h"
#include "resources/meshes/mesh_instance.h"
#include "src/base_world/entity.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tests/src/render/recording_device.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

using mesh_builder::MeshDescription;
using mesh_builder::PartDescription;
using render_test::RecordingDevice;

// "steel" is drawn whatever the view; "fence" (0x100) is culled against
// it; "glow" (0x800000) is special and cross-fades its levels.
class DrawnMaterials final : public MaterialLink {
 public:
  // The link stays installed for as long as this object lives, so it has to be created before the
  // code that looks materials up runs.
  DrawnMaterials() { InstallMaterialLink(this); }
  ~DrawnMaterials() override { InstallMaterialLink(nullptr); }
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    // The names compared carry an extension, though Load() gives none: "meshes/steel" in a
    // description arrives here as "meshes/steel.emat".
    if (name == "meshes/steel.emat")
      return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name), 0));
    if (name == "meshes/fence.emat")
      return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name), 0x100));
    if (name == "meshes/glow.emat")
      return CountedRef<MaterialHandle>::Adopt(new Plain(std::string(name), 0x800000));
    return CountedRef<MaterialHandle>();
  }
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

// Copying the bytes allows any alignment and keeps the host's byte order. The expected words are
// little-endian: in 0x56781234 the half 0x1234 comes first in memory.
uint32_t Bytes32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, 4);
  return value;
}

TEST(MeshLayoutBTest, OneSkinnedVertexByHand) {
  const mesh_test::BoneTable bones({{"pelvis", {0, 0}}});
  MeshDescription description = mesh_test::BoxMesh();
  description.bones = mesh_test::ThreeBones();
  PartDescription& part = description.levels[0].parts[0];
  // 11:11:10: x 0x7FF, y 0x401, z 0x155.
  const uint32_t normal = 0x7FFu | 0x401u << 11 | 0x155u << 22;
  part.normals[5] = normal;
  part.texCoords[10] = 0x1234;
  part.texCoords[11] = 0x5678;
  // Vertex 2 refers to element 5, which selects position 5, normal 5 and the coordinate pair at 10
  // and 11. That is why the values above were planted at those indices.
  part.vertexRecords[2] = {5, 0x003FF801u, 0x7FE00002u};
  part.streams |= 0x10;
  part.boneList = {0, 1, 2, 0};
  part.bonesPerVertex = 4;
  // Four bone numbers but three stored weights: the fourth weight is whatever the others leave,
  // here 1 − 0.5 − 0.25 − 0.125 = 0.125.
  part.skinRecords.push_back({{3, 2, 1, 0}, {0.5f, 0.25f, 0.125f}});
  // One index per position, all naming the single skin record, so each vertex of the part is
  // weighted alike.
  part.positionSkinRecords.assign(part.positions.size(), 0);
  CountedRef<MeshObject> mesh = mesh_test::NewMesh();
  ASSERT_TRUE(mesh_test::LoadInto(*mesh, mesh_builder::WriteXob(description)));
  const MeshPart& loaded = *mesh->Part(0, 0);
  // Position takes 12 bytes, then normal, coordinates, two vectors, weights and bone numbers take
  // 4 each: 12 + 6 * 4 = 36. A rigid part has no weights or bone numbers and comes to 28.
  ASSERT_EQ(loaded.GetVertexStrideB(), 36u);
  std::vector<uint8_t> bytes(36 * loaded.vertexRecordCount);
  WriteLayoutBVertices(loaded, bytes.data());

  const uint8_t* const vertex = &bytes[2 * 36];
  float position[3];
  std::memcpy(position, vertex, sizeof position);
  EXPECT_EQ(position[0], 1);
  EXPECT_EQ(position[1], -1);
  EXPECT_EQ(position[2], 1) << "position 5 of the box";
  // The 11-bit fields are halved, 0x7FF to 0x3FF and 0x401 to 0x200, while the 10-bit z passes
  // through as 0x155.
  EXPECT_EQ(Bytes32(vertex + 12), 0x3FFu | 0x200u << 10 | 0x155u << 20) << "each 11-bit field loses its lowest bit";
  EXPECT_EQ(Bytes32(vertex + 16), 0x56781234u);
  EXPECT_EQ(Bytes32(vertex + 20), RepackNormal(0x7FE00002u)) << "the record's second vector first";
  EXPECT_EQ(Bytes32(vertex + 24), RepackNormal(0x003FF801u));
  // Weight 2 (0.125), 1 (0.25), 0 (0.5) as bytes, then 255 less those.
  EXPECT_EQ(vertex[28], 31);
  // The products with 255 are cut, not rounded: 31.875 gives 31, 63.75 gives 63 and 127.5 gives
  // 127.
  EXPECT_EQ(vertex[29], 63);
  EXPECT_EQ(vertex[30], 127);
  // The last byte is 34 rather than the 31 that its own 0.125 would give, because it takes up what
  // the cutting lost. The four bytes thus add up to exactly 255.
  EXPECT_EQ(vertex[31], 255 - 31 - 63 - 127);
  // In memory the bytes are 3, 2, 1, 0, the order of the skin record; the weights before them are
  // stored with the first three reversed.
  EXPECT_EQ(Bytes32(vertex + 32), 0x00010203u) << "the bone numbers unchanged";
}

class MeshDrawTest : public ::testing::Test {
 protected:
  // Two levels, each a rigid steel part and a part of the given material.
  CountedRef<MeshObject> Load(const char* second = "meshes/steel", bool skinned = false) {
    MeshDescription description = mesh_test::BoxMesh();
    description.materials = {"meshes/steel", second};
    // The last argument is the part's material index, so this box takes the second entry of the
    // list above.
    description.levels[0].parts.push_back(mesh_builder::BoxPart(0.5f, 0.5f, 0.5f, 1));
    if (skinned) {
      description.bones = mesh_test::ThreeBones();
      PartDescription& part = description.levels[0].parts[1];
      part.streams |= 0x10;
      part.boneList = {0, 2};
      part.bonesPerVertex = 1;
      part.skinRecords.push_back({});
      part.positionSkinRecords.assign(part.positions.size(), 0);
    }
    // The copy has to come after the second part and its skin are complete, or the coarser level
    // would lack them.
    description.levels.push_back(description.levels[0]);
    CountedRef<MeshObject> mesh = mesh_test::NewMesh("meshes/drawn.xob");
    EXPECT_TRUE(mesh_test::LoadInto(*mesh, mesh_builder::WriteXob(description)));
    return mesh;
  }

  bool Draw(MeshObject& mesh, uint32_t level, MeshObjectInstance* instance = nullptr, uint32_t flags = 0) {
    MeshRenderRequest request;
    request.entity = &entity_;
    request.instance = instance;
    request.level = level;
    request.flags = flags;
    // The request lives on the stack and is passed as a span of one. The 3 is the pass number that
    // the device records with each item.
    return mesh.Render(std::span(&request, 1), view_, 3);
  }

  // Declared ahead of the tests' own meshes by living in the fixture, so the link and the bone
  // table are in place before a load and outlast each mesh of a test body.
  const DrawnMaterials materials_;
  const mesh_test::BoneTable bones_{{{"pelvis", {0, 0}}, {"spine", {1, 1}}, {"head", {2, 2}}}};
  Entity entity_;
  RecordingDevice view_;
};

TEST_F(MeshDrawTest, ALevelsBuffersAreMadeOnceAndEachPartGetsAnItem) {
  CountedRef<MeshObject> mesh = Load();
  const MeshLOD& level = *mesh->Level(0);
  ASSERT_TRUE(Draw(*mesh, 0));
  ASSERT_TRUE(Draw(*mesh, 0));
  ASSERT_EQ(view_.indexBuffers.size(), 1u) << "the second frame reuses the buffers";
  ASSERT_EQ(view_.vertexBuffers.size(), 1u);
  EXPECT_EQ(view_.names[0], "meshes/drawn.xob");
  EXPECT_FALSE(view_.vertexBuffers[0]->dynamic);
  EXPECT_EQ(view_.vertexBuffers[0]->Bytes().size(), level.bytesB);
  EXPECT_EQ(view_.indexBuffers[0]->Bytes().size(), 2u * level.indexTotal);
  // The device keeps adding to its item list: two frames of two parts make four items, and item 1
  // is the second part of the first frame.
  ASSERT_EQ(view_.items.size(), 4u);
  const MeshDrawItem& second = view_.items[1];
  EXPECT_EQ(second.part, 1u);
  // The first box has 12 triangles and so 36 indices, which puts the second part's first index at
  // 36.
  EXPECT_EQ(second.firstIndex, 36u);
  EXPECT_EQ(second.triangleCount, 12u);
  EXPECT_EQ(second.vertexCount, 8u);
  EXPECT_EQ(second.stride, 28u);
  // The offset is counted in vertices, so the byte offset is divided by the stride of 28.
  EXPECT_EQ(second.vertexOffset, level.parts[1].offsetB / 28);
  EXPECT_EQ(second.indexBuffer, view_.indexBuffers[0]);
  EXPECT_EQ(view_.passes[1], 3u);
  uint16_t index = 0;
  // Indices are 16 bits wide, so index 36 starts at byte 72. It reads 0 although the first part's
  // vertices share the buffer: indices count from the part's own first vertex.
  std::memcpy(&index, &view_.indexBuffers[0]->Bytes()[2 * 36], 2);
  EXPECT_EQ(index, 0u) << "the second part's render indices start at its first index";

  CountedRef<MeshObject> empty = mesh_test::NewMesh();
  EXPECT_FALSE(Draw(*empty, 0)) << "no level to draw";
}

TEST_F(MeshDrawTest, AfterUploadTheCpuArraysOnlyDrawingNeededGo) {
  const struct {
    const char* name;
    uint32_t level;
    uint32_t meshFlags;
    bool keepsRenderIndices;
    bool keepsPositions;
  } cases[] = {
      {"the finest level", 0, 0, false, true},
      {"a coarser level", 1, 0, false, false},
      {"a mesh that keeps its geometry", 1, MeshObject::kKeepCpuGeometry, true, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    CountedRef<MeshObject> mesh = Load();
    // The flag has to be set before the first draw, since that draw is what lets the arrays go.
    mesh->AddFlags(test.meshFlags);
    // Taken after loading, so that a lower count later can only come from the draw.
    const int64_t before = MeshGeometryBytes();
    ASSERT_TRUE(Draw(*mesh, test.level));
    const MeshPart& part = *mesh->Part(test.level, 0);
    EXPECT_EQ(!part.renderIndices.empty(), test.keepsRenderIndices);
    EXPECT_EQ(!part.normals.empty(), test.keepsRenderIndices);
    EXPECT_EQ(!part.vertexRecords.empty(), test.keepsRenderIndices);
    EXPECT_EQ(!part.positions.empty(), test.keepsPositions);
    EXPECT_EQ(!part.positionIndices.empty(), test.keepsPositions);
    // The finest level keeps its positions but still gives up its normals and render indices, so
    // the counter falls there as well.
    EXPECT_EQ(MeshGeometryBytes() < before, !test.keepsRenderIndices) << "the freed bytes leave the counter";
  }
}

TEST_F(MeshDrawTest, AMeshThatRewritesItsGeometryDrawsItFreshEachFrame) {
  CountedRef<MeshObject> mesh = Load();
  mesh->AddFlags(MeshObject::kIndicesEveryFrame | MeshObject::kVerticesEveryFrame);
  ASSERT_TRUE(Draw(*mesh, 0));
  ASSERT_EQ(view_.indexBuffers.size(), 1u);
  EXPECT_TRUE(view_.indexBuffers[0]->dynamic);
  EXPECT_TRUE(view_.vertexBuffers.empty()) << "vertices come from the frame's memory";
  ASSERT_EQ(view_.items.size(), 2u);
  EXPECT_EQ(view_.items[0].vertexBuffer, nullptr);
  // The first item's span covers the vertices of the whole level, not just those of its part.
  EXPECT_EQ(view_.items[0].frameVertices.size(), mesh->Level(0)->bytesB);
  EXPECT_FALSE(mesh->Part(0, 0)->normals.empty()) << "the arrays stay to be drawn again";

  ASSERT_TRUE(Draw(*mesh, 0));
  EXPECT_EQ(view_.indexBuffers[0]->writes, 0) << "no index list changed";
  // Nothing is written to the list here. Handing it out for writing is enough to mark it, and the
  // next draw uploads it once, whatever its contents.
  mesh->GetPositionIndices(0, 1, 0, false);
  mesh->EndArrayAccess(0);
  ASSERT_TRUE(Draw(*mesh, 0));
  EXPECT_EQ(view_.indexBuffers[0]->writes, 1) << "a list handed out for writing is uploaded again";
}

TEST_F(MeshDrawTest, TwoLevelsCrossFadeOnlyForAComponentThatAsks) {
  CountedRef<MeshObject> mesh = Load();
  MeshObjectInstance instance(*mesh);
  instance.SelectComponentData(0);
  MeshRenderRequest request;
  request.entity = &entity_;
  request.instance = &instance;
  request.level = 0;
  request.fadeLevel = 1;
  request.fade = 0.25f;
  // The request names a second level, yet just the two parts of level 0 come out; the fade value
  // is passed on to them all the same.
  ASSERT_TRUE(mesh->Render(std::span(&request, 1), view_, 0));
  ASSERT_EQ(view_.items.size(), 2u) << "without the component's fade bit one level is drawn";
  EXPECT_EQ(view_.items[0].fade, 0.25f);

  CountedRef<MeshObject> glowing = Load("meshes/glow");
  MeshObjectInstance shown(*glowing);
  shown.SelectComponentData(0);
  shown.UpdateRenderFlags();
  request.instance = &shown;
  // Items pile up across draws, so the list is emptied to let the counts and indices below refer
  // to this draw alone.
  view_.items.clear();
  ASSERT_TRUE(glowing->Render(std::span(&request, 1), view_, 0));
  // Two levels of two parts each, with the parts of level 0 first. The steel part fades along with
  // the glowing one, so the choice is made for the whole component and not part by part.
  ASSERT_EQ(view_.items.size(), 4u);
  EXPECT_EQ(view_.items[0].level, 0u);
  EXPECT_EQ(view_.items[2].level, 1u);
  EXPECT_EQ(view_.items[2].fade, 0.75f) << "the two levels take complementary fades";
}

TEST_F(MeshDrawTest, PartsOutsideTheViewAreSkippedWhenTheirMaterialAsks) {
  CountedRef<MeshObject> mesh = Load("meshes/fence");
  view_.planeCount = 1;
  // The boxes sit around the origin, far below z = 10, so both parts are outside and only the
  // material decides which of them is dropped.
  view_.planes[0] = {{0, 0, 1}, 10};  // only z >= 10 is inside
  ASSERT_TRUE(Draw(*mesh, 0));
  ASSERT_EQ(view_.items.size(), 1u) << "the fence part is culled, the steel one is not tested";
  EXPECT_EQ(view_.items[0].part, 0u);
  view_.items.clear();
  // The flag is taken at its word: the plane still has both boxes outside, but it is not tested.
  ASSERT_TRUE(Draw(*mesh, 0, nullptr, MeshRenderRequest::kWhollyInside));
  EXPECT_EQ(view_.items.size(), 2u) << "an item wholly inside is not culled";
  view_.items.clear();
  // Special here is the bit carried by the glow material. Steel has no bits set and fence has a
  // different one, so neither passes the filter.
  ASSERT_TRUE(Draw(*mesh, 0, nullptr, MeshRenderRequest::kSpecialOnly));
  EXPECT_TRUE(view_.items.empty()) << "neither material is special";
}

TEST_F(MeshDrawTest, ASkinnedPartCarriesThePaletteOfItsBoneList) {
  CountedRef<MeshObject> mesh = Load("meshes/steel", true);
  MeshObjectAnimatedInstance instance(*mesh);
  instance.SelectComponentData(0);
  instance.LocalPoses()[2].pose.position = {0, 5, 0};
  // The palette is built from the matrices and not from the local poses, so a changed pose shows
  // up in a draw only after this call.
  instance.UpdateMatrices();
  ASSERT_TRUE(Draw(*mesh, 0, &instance));
  ASSERT_EQ(view_.items.size(), 2u);
  EXPECT_TRUE(view_.items[0].palette.empty());
  // The palette has one entry for each bone in the part's list {0, 2}, not for each of the three
  // bones of the mesh.
  ASSERT_EQ(view_.items[1].palette.size(), 2u);
  // The matrix is indexed by row and then column, with the translation in column 3, so m[1][3] is
  // the move along y.
  EXPECT_EQ(view_.items[1].palette[1].m[1][3], 5) << "entry 1 is bone 2, moved up";
  EXPECT_EQ(view_.items[1].stride, 36u);
}

}  // namespace
}  // namespace zrn
