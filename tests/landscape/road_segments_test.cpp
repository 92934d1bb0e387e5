#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/road_net.h"
#include "landscape/road_piece_tree.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace road_segments_test {

Ref<LODShape> Model(const std::string& levels, const char* name) {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(R"({"levels": [)" + levels + "]}", name, error);
  EXPECT_TRUE(model) << error;
  return model;
}

// A road quad 6 m wide and 20 m long around its origin, textured.
Ref<LODShape> RoadModel(const char* name) {
  return Model(R"({"resolution": 1, "texture": "asphalt.paa",
                   "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]})",
               name);
}

class RoadSegmentsTest : public vorn::test::LandscapeFixture {
 protected:
  // 16 land cells of 50 m, 8 terrain cells each, flat at 1 m, and an
  // empty road network.
  Landscape& World() {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(16, 16, 128, 128, 50.0f));
    for (int z = 0; z < 128; ++z) {
      for (int x = 0; x < 128; ++x) landscape.GetScenery().SetHeight(x, z, 1.0f);
    }
    landscape.ConfigureSegmentCache(true);
    landscape._roadNet = std::make_unique<RoadNet>(16);
    return landscape;
  }
  static void AddPiece(Landscape& landscape, int x, int z, const Ref<LODShape>& model, const Vector3& position) {
    RoadPart part;
    part.modelName = model->name.CStr();
    part.model = model;
    part.transform = kIdentityMatrix4;
    part.transform.position = position;
    landscape._roadNet->Add(x, z, part);
  }
  static Ref<LandSegment> Segment(Landscape& landscape, int x0, int z0) {
    return landscape.GenerateSegment(GridRect{x0, z0, x0 + 8, z0 + 8}, nullptr, 0);
  }
};

TEST_F(RoadSegmentsTest, APieceAcrossASegmentsBorderIsCutAtItAndLaidOnTheTerrainInBoth) {
  Landscape& landscape = World();
  // Raised 2 m by a hill at terrain point (64, 17), (400, 106.25) m, under
  // the piece.
  landscape.GetScenery().SetHeight(64, 17, 3.0f);
  const Ref<LODShape> road = RoadModel("road_a.p3d");
  // Listed in cell (8, 2), across the border x = 400 m between two
  // segments, 2 m above the ground.
  AddPiece(landscape, 8, 2, road, Vector3(401, 3, 110));
  const Ref<LandSegment> west = Segment(landscape, 0, 0);
  const Ref<LandSegment> east = Segment(landscape, 8, 0);
  landscape.EnsureRoadLevel(*west, 0, 10);
  landscape.EnsureRoadLevel(*east, 0, 10);
  struct Side {
    const LandSegment* segment;
    float xMin;
    float xMax;
  };
  // Each keeps its own side of the border, within 0.1 m.
  for (const Side& side : {Side{west.Get(), 398.0f, 400.1f}, Side{east.Get(), 399.9f, 404.0f}}) {
    const SegmentLevel& level = side.segment->_levels[0];
    EXPECT_TRUE(level.roadDone);
    ASSERT_GT(level.roadMesh->FaceCount(), 0);
    float xMin = 1e9f;
    float xMax = -1e9f;
    bool raised = false;
    const FaceData& faces = *level.roadMesh->Faces();
    for (int32_t offset = 0; offset < faces.ByteLength(); offset = faces.NextFace(offset)) {
      for (int32_t i = 0; i < faces.VertexCountAt(offset); ++i) {
        // Placed relative to the segment's centre, on the terrain.
        const Vector3 p =
            level.roadMesh->Data()->positions[faces.VertexAt(offset, i)] + side.segment->_center;
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        ASSERT_NEAR(p.y, landscape.LevelHeightAt(p.x, p.z, 0), 1e-3f) << offset;
        raised = raised || p.y > 1.01f;
      }
    }
    EXPECT_NEAR(xMin, side.xMin, 1e-3f);
    EXPECT_NEAR(xMax, side.xMax, 1e-3f);
    EXPECT_TRUE(raised) << "the hill under the piece's end lifts it";
    // The terrain's extra values: no clutter, no shadow data.
    float extras[8];
    std::memcpy(extras, level.roadMesh->Data()->extraRecords[0].bytes, sizeof extras);
    EXPECT_FLOAT_EQ(extras[0], -0.1f);
    EXPECT_FLOAT_EQ(extras[7], -10.0f);
    // The texture is filed for the cell of the piece, clamped into the
    // segment, and in the mesh's own list.
    EXPECT_EQ(side.segment->_roadTexUsage.Entries().size(), 1u);
    ASSERT_EQ(level.roadMesh->textures.Size(), 1);
    EXPECT_STREQ(level.roadMesh->textures[0]->GetName().CStr(), "asphalt.paa");
  }
  EXPECT_EQ(east->_roadTexUsage.Cell(0, 2).Size(), 1);
  EXPECT_EQ(west->_roadTexUsage.Cell(7, 2).Size(), 1);
}

// A World whose scene has the terrain's shadow worked out: each point
// reads its x relative to the segment's centre, and the rectangle asked for
// is noted.
class ShadowedWorld final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  void TerrainShadowDepths(int x0, int z0, int x1, int z1, const Vector3* points, float* depths,
                           int count) const override {
    rectangles.push_back({x0, z0, x1, z1});
    for (int i = 0; i < count; ++i) depths[i] = points[i].x;
  }
  mutable std::vector<std::array<int, 4>> rectangles;
};

TEST_F(RoadSegmentsTest, TerrainAndRoadVerticesTakeTheScenesTerrainShadowDepths) {
  Landscape& landscape = World();
  const ShadowedWorld world;
  landscape.SetWorld(&world);
  AddPiece(landscape, 2, 2, RoadModel("road_e.p3d"), Vector3(110, 1, 110));
  const Ref<LandSegment> segment = Segment(landscape, 0, 0);
  landscape.EnsureRoadLevel(*segment, 0, 10);
  landscape.SetWorld(nullptr);
  // The segment's terrain cells: 8 land cells of 8 terrain cells.
  const std::array<int, 4> cells{0, 0, 64, 64};
  ASSERT_EQ(world.rectangles.size(), 2u);
  EXPECT_EQ(world.rectangles[0], cells);
  EXPECT_EQ(world.rectangles[1], cells);
  // Every road vertex; every vertex of the terrain's 65 by 65 grid (its
  // skirts carry no extra values).
  struct Mesh {
    const Shape* mesh;
    int32_t atLeast;
  };
  for (const Mesh& m :
       {Mesh{segment->_levels[0].mesh.Get(), 65 * 65},
        Mesh{segment->_levels[0].roadMesh.Get(), segment->_levels[0].roadMesh->VertexCount()}}) {
    ASSERT_GT(m.mesh->VertexCount(), 0);
    int32_t matching = 0;
    for (int32_t v = 0; v < m.mesh->VertexCount(); ++v) {
      float extras[8];
      std::memcpy(extras, m.mesh->Data()->extraRecords[v].bytes, sizeof extras);
      if (extras[7] == m.mesh->Data()->positions[v].x) ++matching;
    }
    EXPECT_GE(matching, m.atLeast);
  }
}

TEST_F(RoadSegmentsTest, ASegmentFarFromRoadsKeepsAnEmptyRoadMeshAndIsNotBuiltAgain) {
  Landscape& landscape = World();
  AddPiece(landscape, 8, 2, RoadModel("road_b.p3d"), Vector3(410, 1, 110));
  const Ref<LandSegment> far = Segment(landscape, 0, 8);
  landscape.EnsureRoadLevel(*far, 0, 10);
  const SegmentLevel& level = far->_levels[0];
  EXPECT_TRUE(level.roadDone);
  EXPECT_EQ(level.roadMesh->VertexCount(), 0);
  const Shape* built = level.roadMesh.Get();
  // A piece added later does not make the level build again.
  AddPiece(landscape, 1, 9, RoadModel("road_c.p3d"), Vector3(60, 1, 460));
  landscape.EnsureRoadLevel(*far, 0, 10);
  EXPECT_EQ(level.roadMesh.Get(), built);
  EXPECT_EQ(level.roadMesh->VertexCount(), 0);
  // Without a road network a level is marked done and stays empty.
  landscape._roadNet.reset();
  landscape.EnsureRoadLevel(*far, 1, 10);
  EXPECT_TRUE(far->_levels[1].roadDone);
  EXPECT_EQ(far->_levels[1].roadMesh->VertexCount(), 0);
}

TEST_F(RoadSegmentsTest, BeyondTheDetailDistanceNoRoadMeshIsBuilt) {
  Landscape& landscape = World();
  AddPiece(landscape, 2, 2, RoadModel("road_d.p3d"), Vector3(110, 1, 110));
  const Ref<LandSegment> segment = Segment(landscape, 0, 0);
  // The 2000 m view without a World: 500 m plus the share of 1350 m.
  const float detail = landscape.DetailDistance();
  EXPECT_NEAR(detail, 500.0f + 1300.0f * 850.0f / 27300.0f, 0.01f);
  landscape.EnsureRoadLevel(*segment, 0, detail);
  EXPECT_FALSE(segment->_levels[0].roadDone);
  EXPECT_EQ(segment->_levels[0].roadMesh->VertexCount(), 0);
  landscape.EnsureRoadLevel(*segment, 0, detail - 1);
  EXPECT_GT(segment->_levels[0].roadMesh->FaceCount(), 0);
}

TEST_F(RoadSegmentsTest, RoadObjectsWithCollisionFacesOrWithoutLevelsAddNothing) {
  Landscape& landscape = World();
  const Ref<LandSegment> segment = Segment(landscape, 0, 0);
  const Ref<Shape> mesh = new Shape();
  RoadPieceTree tree(-250, -250, 600);
  RecordingFrameFunctions recorder;
  EXPECT_FALSE(segment->AddRoadObject(landscape, *mesh, nullptr, kIdentityMatrix4, tree));
  const Ref<LODShape> solid = Model(R"({"resolution": 1, "quads": [{"corners": [[0, 0, 0], [0, 0, 1], [1, 0, 1], [1, 0, 0]]}]},
                                        {"resolution": "geometry", "boxes": [{"min": [0, 0, 0], "max": [1, 1, 1]}]})",
                                    "solid_road.p3d");
  EXPECT_FALSE(segment->AddRoadObject(landscape, *mesh, solid.Get(), kIdentityMatrix4, tree));
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
  const Ref<LODShape> empty = new LODShape();
  empty->name = "empty_road.p3d";
  EXPECT_FALSE(segment->AddRoadObject(landscape, *mesh, empty.Get(), kIdentityMatrix4, tree));
  EXPECT_EQ(recorder.Texts(Slot::LstF), (std::vector<std::string>{"Road empty_road.p3d has no LODs"}));
  EXPECT_EQ(mesh->VertexCount(), 0);
  // A road-network piece without levels is refused before the message.
  RoadPart piece;
  piece.model = empty;
  EXPECT_FALSE(segment->AddRoadPiece(landscape, *mesh, piece, tree));
  EXPECT_EQ(recorder.Texts(Slot::LstF).size(), 1u);
}

TEST_F(RoadSegmentsTest, APieceAtTheSegmentOriginIsAppendedUnmoved) {
  Landscape& landscape = World();
  const Ref<LandSegment> segment = Segment(landscape, 0, 0);
  const Ref<LODShape> road = RoadModel("road_e.p3d");
  RoadPart piece;
  piece.model = road;
  piece.transform = kIdentityMatrix4;
  piece.transform.position = segment->_center;
  const Ref<Shape> mesh = new Shape();
  RoadPieceTree tree(-250, -250, 600);
  ASSERT_TRUE(segment->AddRoadPiece(landscape, *mesh, piece, tree));
  const Shape& level = *road->LevelShape(0);
  ASSERT_EQ(mesh->VertexCount(), level.VertexCount());
  for (int v = 0; v < level.VertexCount(); ++v) EXPECT_EQ(mesh->Data()->positions[v], level.Data()->positions[v]);
  EXPECT_EQ(tree.Pieces(), 1);
  EXPECT_EQ(tree.CountOverlapping(Vector3(-1, 0, -1), Vector3(1, 0, 1)), 1);
  EXPECT_EQ(tree.CountOverlapping(Vector3(100, 0, 100), Vector3(101, 0, 101)), 0);
}

TEST(RoadPieceTreeTest, TakesItsNodesFromThePoolFirstAndFindsEveryBox) {
  RoadPieceTree tree(0, 0, 1024);
  for (int i = 0; i < 2000; ++i) {
    const float x = static_cast<float>((i * 37) % 1000);
    const float z = static_cast<float>((i * 91) % 1000);
    tree.Insert(Vector3(x, 0, z), Vector3(x + 3, 0, z + 3));
  }
  EXPECT_EQ(tree.Pieces(), 2000);
  EXPECT_GT(tree.Nodes(), RoadPieceTree::kPoolNodes);
  EXPECT_EQ(tree.HeapNodes(), tree.Nodes() - RoadPieceTree::kPoolNodes);
  EXPECT_EQ(tree.CountOverlapping(Vector3(-10, 0, -10), Vector3(2000, 0, 2000)), 2000);
  // A box beyond the square is kept at the root and still found.
  tree.Insert(Vector3(-50, 0, -50), Vector3(-40, 0, -40));
  EXPECT_EQ(tree.CountOverlapping(Vector3(-45, 0, -45), Vector3(-44, 0, -44)), 1);
}

}  // namespace road_segments_test
