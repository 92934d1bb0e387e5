// The generator's stages on the debug visualizer: a stage is drawn only
// when the visualizer's mode names it, in the colours of its ids.

#include "navmesh/generation/navmesh_generation_debug_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

#include "navmesh/debug_visualizer.h"
#include "navmesh/generation/navmesh_tile_generator.h"

namespace generation_debug_draw_test {

// Counts what is made and keeps the highest point of the polygons.
class CountingShapeMaker final : public zrn::PGDebugShapeMaker {
 public:
  // Polygons and lines are the two kinds of shape the cases below expect; the other kinds return
  // null and are not counted.
  int polygons = 0;
  int lines = 0;
  // Starts below any real height, so the first polygon corner replaces it; it keeps this value
  // when nothing is drawn.
  float highestY = -FLT_MAX;
  std::vector<uint32_t> polygonColours;

  // Returns an empty shape rather than null, so that the visualizer has something to keep and
  // ShapeCount can be compared with the counters.
  std::shared_ptr<zrn::PGDebugShape> Polygon(const Vector3* points, uint32_t count, uint32_t argb) override {
    ++polygons;
    polygonColours.push_back(argb);
    for (uint32_t i = 0; i < count; ++i) highestY = std::max(highestY, points[i].y);
    return std::make_shared<zrn::PGDebugShape>();
  }
  std::shared_ptr<zrn::PGDebugShape> Lines(const Vector3*, uint32_t, uint32_t) override {
    ++lines;
    return std::make_shared<zrn::PGDebugShape>();
  }
  std::shared_ptr<zrn::PGDebugShape> LineStrip(const Vector3*, uint32_t, uint32_t) override { return nullptr; }
  std::shared_ptr<zrn::PGDebugShape> Cylinder(const Vector3&, float, float, uint32_t) override { return nullptr; }
  std::shared_ptr<zrn::PGDebugShape> Marker(const Vector3&, float, uint32_t) override { return nullptr; }
};

// Both cell levels set here give 50 m / 100 = 0.5 m cells. The 0.4 m climb is less than the 1 m
// between neighbouring strips.
zrn::NavmeshGenParams DebugDrawParams() {
  zrn::NavmeshGenParams params;
  params.tileWidthX = params.tileWidthZ = 50.0f;
  params.standHeight = 1.5f;
  params.crouchHeight = 1.0f;
  params.proneHeight = 0.5f;
  params.diameter = 0.6f;
  params.maxStepHeight = 0.4f;
  params.maxSlope = 45.0f;
  params.cellLevels[0] = {100, 100, 50.0f, 50.0f};
  params.cellLevels[1] = {100, 100, 50.0f, 50.0f};
  return params;
}

// Six terrain meshes side by side, the k-th a strip at height 5 + k, so
// the field after the k-th mesh reaches no higher than that strip.
zrn::NavMeshTileInGenerator SixStrips() {
  zrn::NavMeshTileInGenerator input;
  input.boxMin = Vector3(0, 0, 0);
  input.boxMax = Vector3(50, 0, 50);
  for (int k = 0; k < 6; ++k) {
    input.areas.push_back({});
    zrn::NavMeshGeometryBucket& bucket = input.areas.back();
    bucket.category = 0;
    // Strip 0 runs from x = -5 to 5 and strip 5 from 45 to 55, so together they cover the tile and
    // 5 m beyond it on both sides, as z does.
    const float x0 = -5.0f + 10.0f * static_cast<float>(k), x1 = x0 + 10.0f, z0 = -5.0f, z1 = 55.0f;
    const float y = 5.0f + static_cast<float>(k);
    bucket.vertices = {Vector3(x0, y, z0), Vector3(x1, y, z0), Vector3(x0, y, z1),
                       Vector3(x1, y, z0), Vector3(x1, y, z1), Vector3(x0, y, z1)};
  }
  return input;
}

// Plain copies of the counters and of the kept shape count, since the maker and the visualizer end
// with GenerateShowing.
struct DrawnRun {
  int polygons = 0;
  int lines = 0;
  float highestY = -FLT_MAX;
  std::vector<uint32_t> colours;
  size_t kept = 0;
};

// The mode is set before Generate because the shapes are made while the stages run. The generator
// points to the visualizer, which is built on the maker, so the order of declaration makes the
// maker go last.
DrawnRun GenerateShowing(zrn::VisualisationType mode) {
  CountingShapeMaker maker;
  zrn::NavMeshVisualizer visualizer(maker);
  visualizer.SetMode(mode);
  zrn::RecastNavMeshTileGenerator generator;
  generator.SetVisualizer(&visualizer);
  zrn::NavMeshTileInGenerator input = SixStrips();
  EXPECT_TRUE(generator.Generate(input, DebugDrawParams())) << generator.LastError();
  return DrawnRun{maker.polygons, maker.lines, maker.highestY, maker.polygonColours, visualizer.ShapeCount()};
}

// One full run per mode. Contours come as lines and the other drawn stages as polygons, so the two
// flags also catch a stage that shows up under another's mode.
TEST(NavMeshGenerationDebugDrawTest, OnlyTheModesStageIsDrawn) {
  struct Case {
    zrn::VisualisationType mode;
    bool polygons;
    bool lines;
  };
  for (const Case c : {Case{zrn::VisualisationType::kNone, false, false},
                       Case{zrn::VisualisationType::kInputGeometry, true, false},
                       Case{zrn::VisualisationType::kHeightfieldFiltered, true, false},
                       Case{zrn::VisualisationType::kCompactHeightfield, true, false},
                       Case{zrn::VisualisationType::kHeightfieldRegions, true, false},
                       // The generator never draws the raw contours.
                       Case{zrn::VisualisationType::kContoursRaw, false, false},
                       Case{zrn::VisualisationType::kContours, false, true},
                       Case{zrn::VisualisationType::kNavmeshPolygons, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const DrawnRun run = GenerateShowing(c.mode);
    EXPECT_EQ(run.polygons > 0, c.polygons);
    EXPECT_EQ(run.lines > 0, c.lines);
    // What was made must still be held by the visualizer after the run.
    EXPECT_EQ(run.kept, static_cast<size_t>(run.polygons + run.lines));
  }
}

TEST(NavMeshGenerationDebugDrawTest, AHeightfieldModeShowsTheFieldAfterItsMeshOnly) {
  // Mode 5: after the fourth mesh, whose strip stands at 8 m (the boxes
  // reach a little above their floor).
  const DrawnRun fourth = GenerateShowing(zrn::VisualisationType(5));
  // The first four strips stand at 5, 6, 7 and 8 m; a value over 8.5 would mean that the strip at
  // 9 m was already in the field.
  EXPECT_GT(fourth.highestY, 8.0f);
  EXPECT_LT(fourth.highestY, 8.5f);
  const DrawnRun all = GenerateShowing(zrn::VisualisationType::kHeightfieldAll);
  // The sixth strip stands at 10 m, so the fields after the later meshes are drawn in this mode
  // too.
  EXPECT_GT(all.highestY, 10.0f);
  EXPECT_GT(all.polygons, fourth.polygons);
}

TEST(NavMeshGenerationDebugDrawTest, PolygonsAreColouredByTheirArea) {
  const DrawnRun run = GenerateShowing(zrn::VisualisationType::kNavmeshPolygons);
  // An empty list would let the loop below pass without comparing a colour.
  ASSERT_FALSE(run.colours.empty());
  // Terrain (area 1): red and green 63, blue 126, half alpha.
  for (const uint32_t colour : run.colours) EXPECT_EQ(colour, 0x7F3F3F7Eu);
}

TEST(NavMeshGenerationDebugDrawTest, IdColoursFollowTheirBits) {
  struct Case {
    uint32_t id;
    int r, g, b;
  };
  // Each channel starts at 63. The bits 1, 2 and 4 add 63 to blue, red and green; 8, 16 and 32 add
  // 126 to red, green and blue. Id 63 has them all: 63 + 63 + 126 = 252.
  for (const Case c : {Case{0, 63, 63, 63}, Case{1, 63, 63, 126}, Case{2, 126, 63, 63}, Case{4, 63, 126, 63},
                       Case{8, 189, 63, 63}, Case{16, 63, 189, 63}, Case{32, 63, 63, 189}, Case{63, 252, 252, 252}}) {
    const zrn::DebugColour colour = zrn::DebugColourOfId(c.id);
    EXPECT_NEAR(colour.r * 255.0f, static_cast<float>(c.r), 1e-3f) << c.id;
    EXPECT_NEAR(colour.g * 255.0f, static_cast<float>(c.g), 1e-3f) << c.id;
    EXPECT_NEAR(colour.b * 255.0f, static_cast<float>(c.b), 1e-3f) << c.id;
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
  }
  // Areas 0 and 63 have fixed colours instead: by the bit rule 0 would be grey and 63 nearly
  // white.
  const zrn::DebugColour none = zrn::DebugColourOfArea(0);
  EXPECT_FLOAT_EQ(none.r + none.g + none.b, 0.0f);
  const zrn::DebugColour walkable = zrn::DebugColourOfArea(63);
  EXPECT_FLOAT_EQ(walkable.r, 0.0f);
  EXPECT_FLOAT_EQ(walkable.g, 0.8f);
  EXPECT_FLOAT_EQ(walkable.b, 1.0f);
}

}  // namespace generation_debug_draw_test
