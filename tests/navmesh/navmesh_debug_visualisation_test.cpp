/*
 * Drives a navmesh's debug drawing without a renderer or keyboard and checks what it asked to have
 * drawn. The fixture builds a one-tile mesh, gives it a shape maker that records each request and
 * an input object whose keys and camera the tests set, then hands the mesh to the world and keeps
 * a plain pointer to it. Tests reach the drawing by asking for a tile, through DebugDraw with keys
 * held, or by switching visualising on. They then compare the recorded shapes, which keep piling
 * up, with the counts held by the visualizer and the marker set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "navmesh/debug_visualizer.h"
#include "navmesh/navmesh_debug_input.h"
#include "navmesh/navmesh_tile_drawer.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "tests/navmesh/support/test_tiles.h"

namespace navmesh_debug_visualisation_test {
namespace {

using zrn::NavMeshDebugKey;
using zrn::VisualisationType;

// Every shape asked for, by kind, with its points and colour.
class ShapeRecorder final : public zrn::PGDebugShapeMaker {
 public:
  // Filled by position in the methods below, so the order of the fields matters. A kind that
  // passes fewer values leaves the rest at 0: a marker has no height.
  struct Shape {
    std::string kind;
    std::vector<Vector3> points;
    uint32_t argb = 0;
    float radius = 0.0f;
    float height = 0.0f;
  };
  std::shared_ptr<zrn::PGDebugShape> Polygon(const Vector3* points, uint32_t count, uint32_t argb) override {
    // Copies the vertices, so the record stays valid after the caller's array is gone.
    return Keep({"polygon", {points, points + count}, argb});
  }
  std::shared_ptr<zrn::PGDebugShape> Lines(const Vector3* points, uint32_t count, uint32_t argb) override {
    return Keep({"lines", {points, points + count}, argb});
  }
  std::shared_ptr<zrn::PGDebugShape> LineStrip(const Vector3* points, uint32_t count, uint32_t argb) override {
    return Keep({"strip", {points, points + count}, argb});
  }
  std::shared_ptr<zrn::PGDebugShape> Cylinder(const Vector3& position, float radius, float height,
                                              uint32_t argb) override {
    return Keep({"cylinder", {position}, argb, radius, height});
  }
  std::shared_ptr<zrn::PGDebugShape> Marker(const Vector3& position, float radius, uint32_t argb) override {
    return Keep({"marker", {position}, argb, radius});
  }
  std::vector<Shape> made;

 private:
  // The caller gets a fresh shape object, never null, while the record stays in made even after
  // that object is released. So made is a history of requests, not a list of the shapes now alive.
  std::shared_ptr<zrn::PGDebugShape> Keep(Shape shape) {
    made.push_back(std::move(shape));
    return std::make_shared<zrn::PGDebugShape>();
  }
};

// Keys stay down until a test replaces the list, so a key held over several DebugDraw calls shows
// how repeats are handled. The camera starts above the middle of the 16 m tile.
class HeldKeys final : public zrn::NavMeshDebugInput {
 public:
  bool IsDown(NavMeshDebugKey key) const override {
    for (const NavMeshDebugKey held : down) {
      if (held == key) return true;
    }
    return false;
  }
  Vector3 CameraPosition() const override { return camera; }
  std::vector<NavMeshDebugKey> down;
  Vector3 camera{8, 1.7f, 8};
};

// One 16 m tile with an off-mesh link and an obstacle cylinder, the mesh's
// visualise offset 0.7.
class NavMeshDebugVisualisationTest : public ::testing::Test {
 protected:
  // The order matters: the configuration is read and the mesh initialised from its parameters
  // before the tile is added, and the plain pointer is taken before ownership moves to the world
  // in the last step.
  NavMeshDebugVisualisationTest() {
    world.Init();
    auto owned = std::make_unique<zrn::PathGraphNavMesh>(&world, nullptr);
    mesh = owned.get();
    const std::string text = "class Navmesh { visualiseOffset = 0.7; };";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // GoogleTest's ASSERT macros can't be used in a constructor, so a failed step here is reported
    // and the set-up carries on.
    EXPECT_EQ(file.ParseStream(in), LSOK);
    mesh->ReadConfiguration(file.FindEntry("Navmesh").operator->());
    zrn::NavmeshGenParams params;
    mesh->BuildSource().PrepareTileParams(params, 16.0f, 16.0f, 2, 2);
    mesh->InitNavMesh(params);
    navmesh_test::TestTileSpec tile;
    tile.links.push_back({Vector3(3, 0, 12), Vector3(13, 0, 12)});
    tile.extras.cylinders.push_back({Vector3(8, 0, 4), 0.5f});
    const std::vector<unsigned char> stored = navmesh_test::BuildStoredTile(tile);
    std::string error;
    EXPECT_NE(mesh->AddStoredTile(stored.data(), stored.size(), 0, error), 0u) << error;
    mesh->SetDebugShapeMaker(maker);
    mesh->SetDebugInput(&keys);
    world.SetPathGraph(std::move(owned));
  }

  // The cast is unchecked: it relies on the resident visualizer being a NavMeshVisualizer, and on
  // there being one.
  zrn::NavMeshVisualizer& Resident() { return static_cast<zrn::NavMeshVisualizer&>(*mesh->ResidentVisualizer()); }

  // Returns copies in the order of the requests, so front() is the first shape of that kind and a
  // later clear of made doesn't touch them.
  std::vector<ShapeRecorder::Shape> ShapesOf(const std::string& kind) const {
    std::vector<ShapeRecorder::Shape> found;
    for (const ShapeRecorder::Shape& shape : maker.made) {
      if (shape.kind == kind) found.push_back(shape);
    }
    return found;
  }

  ParamFile file;
  ShapeRecorder maker;
  HeldKeys keys;
  // Declared after maker and keys and so destroyed before them: the mesh it owns was given both
  // and must not outlive them.
  zrn::PathGraphWorld world;
  zrn::PathGraphNavMesh* mesh = nullptr;
};

TEST_F(NavMeshDebugVisualisationTest, ARebuildingTilesPolygonsAreRaisedByTheOffsetAndMoreAndDrawnRed) {
  zrn::NavMeshVisualizer& visualizer = Resident();
  // The mode is set before drawing because it decides the colour and height of the polygons.
  visualizer.SetMode(VisualisationType::kNavmeshRebuilding);
  mesh->DrawTile(0, 0, visualizer);
  const std::vector<ShapeRecorder::Shape> polygons = ShapesOf("polygon");
  ASSERT_FALSE(polygons.empty());
  // Each ground polygon in tile order, through its vertices raised by 0.9.
  const dtMeshTile* const tile = mesh->DetourMesh()->getTileAt(0, 0, 0);
  ASSERT_NE(tile, nullptr);
  size_t drawn = 0;
  for (int i = 0; i < tile->header->polyCount; ++i) {
    const dtPoly& poly = tile->polys[i];
    // Off-mesh connections share the polygon array but aren't drawn as polygons, so they must not
    // use up a recorded shape.
    if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
    ASSERT_LT(drawn, polygons.size());
    const ShapeRecorder::Shape& polygon = polygons[drawn++];
    // Alpha comes first: 7F is about half transparent, then full red with no green or blue.
    EXPECT_EQ(polygon.argb, 0x7FFF0000u);
    ASSERT_EQ(polygon.points.size(), poly.vertCount);
    for (unsigned char v = 0; v < poly.vertCount; ++v) {
      // Vertices are packed as x, y, z, so vertex 4 has its height at index 13. The 0.9 is the
      // configured 0.7 plus 0.2 more.
      EXPECT_NEAR(polygon.points[v].y, tile->verts[poly.verts[v] * 3 + 1] + 0.9f, 1e-4f);
    }
  }
  EXPECT_GT(drawn, 0u);
  EXPECT_EQ(visualizer.ShapeCount(), maker.made.size());
  // A tile that does not exist draws nothing.
  maker.made.clear();
  mesh->DrawTile(1, 1, visualizer);
  mesh->DrawTile(7, 7, visualizer);
  EXPECT_TRUE(maker.made.empty());
}

TEST_F(NavMeshDebugVisualisationTest, LinksAndCylindersAreDrawnWithTheirMarkers) {
  zrn::NavMeshVisualizer& visualizer = Resident();
  visualizer.SetMode(VisualisationType::kNavmeshPolygons);
  mesh->DrawTile(0, 0, visualizer);
  // The link: an arc of three points, its band and head, a marker at its start.
  const std::vector<ShapeRecorder::Shape> lines = ShapesOf("lines");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].points.size(), 3u);
  // The arc's first and last points lie near the link's ends at x 3 and 13; half a metre of play
  // is allowed.
  EXPECT_NEAR(lines[0].points[0].x, 3.0f, 0.5f);
  EXPECT_NEAR(lines[0].points[2].x, 13.0f, 0.5f);
  EXPECT_GE(ShapesOf("marker").size(), 1u);
  const std::vector<ShapeRecorder::Shape> cylinders = ShapesOf("cylinder");
  ASSERT_EQ(cylinders.size(), 1u);
  // The obstacle stands at height 0 and is drawn 2 m high about its centre, hence y 1. The
  // visualise offset isn't added here.
  EXPECT_EQ(cylinders[0].points[0], Vector3(8, 1, 4));
  EXPECT_FLOAT_EQ(cylinders[0].height, 2.0f);
  EXPECT_EQ(cylinders[0].argb, 0x7FFF7F00u);
  // Terrain polygons in the terrain's colour.
  EXPECT_EQ(ShapesOf("polygon").front().argb, zrn::PackDebugColour(63 / 255.0f, 63 / 255.0f, 126 / 255.0f, 0.5f));
}

TEST(NavMeshPolygonColourTest, TheColourComesFromTheFlagsAreaAndMode) {
  struct Case {
    uint16_t flags;
    uint8_t area;
    VisualisationType mode;
    float r, g, b;
  };
  const float s = 1.0f / 255.0f;
  // The first and last cases differ in mode alone, and rebuilding turns terrain red. Flags also
  // outrank the area: 3 is bit 1 with bit 2 and gives full red, while 0x8001 gives dark red, both
  // on area 1. The others are coloured by area.
  for (const Case c : {Case{1, 1, VisualisationType::kNavmeshPolygons, 63 * s, 63 * s, 126 * s},
                       Case{1, 8, VisualisationType::kNone, 189 * s, 63 * s, 63 * s},
                       Case{1, 2, VisualisationType::kNone, 126 * s, 63 * s, 63 * s},
                       Case{3, 1, VisualisationType::kNone, 1, 0, 0},
                       Case{0x8001, 1, VisualisationType::kNone, 0.2f, 0, 0},
                       Case{1, 1, VisualisationType::kNavmeshRebuilding, 1, 0, 0}}) {
    // The cast makes the area print as a number instead of a character.
    SCOPED_TRACE(static_cast<int>(c.area));
    const zrn::DebugColour colour = zrn::NavMeshPolygonColour(c.flags, c.area, c.mode);
    EXPECT_FLOAT_EQ(colour.r, c.r);
    EXPECT_FLOAT_EQ(colour.g, c.g);
    EXPECT_FLOAT_EQ(colour.b, c.b);
  }
}

TEST_F(NavMeshDebugVisualisationTest, KeypadThreeStepsTheModeRoundAndLeftAltBack) {
  keys.down = {NavMeshDebugKey::kNumpad3};
  Resident().SetMode(VisualisationType::kNavmeshRebuilding);
  mesh->DebugDraw(0.3f, true);
  // Rebuilding is the last mode and none the first, so one step forward wraps round; the step with
  // left Alt below wraps the other way.
  EXPECT_EQ(Resident().Mode(), VisualisationType::kNone);
  keys.down = {NavMeshDebugKey::kNumpad3, NavMeshDebugKey::kLeftAlt};
  mesh->DebugDraw(0.3f, true);
  EXPECT_EQ(Resident().Mode(), VisualisationType::kNavmeshRebuilding);
  // Within the repeat time, or with the keys off, nothing changes.
  mesh->DebugDraw(0.1f, true);
  // A step of 0.3 was long enough in the calls above, so here the false argument is what holds the
  // key back.
  mesh->DebugDraw(0.3f, false);
  EXPECT_EQ(Resident().Mode(), VisualisationType::kNavmeshRebuilding);
}

TEST_F(NavMeshDebugVisualisationTest, RepeatingKeysWaitButTheTestPathRunsOnEveryCall) {
  keys.down = {NavMeshDebugKey::kNumpad5};
  mesh->DebugDraw(0.3f, true);
  const size_t afterFirst = maker.made.size();
  ASSERT_GE(afterFirst, 2u);  // the camera and the free point found
  EXPECT_EQ(ShapesOf("marker").front().argb, 0xFF0000FFu);
  // Numpad 5 is still held, but 0.15 is too short for a repeat, so no shape is added.
  mesh->DebugDraw(0.15f, true);
  EXPECT_EQ(maker.made.size(), afterFirst);

  // The test path from keypad 0's point to keypad 4's, across the tile.
  keys.camera = Vector3(2, 1.7f, 2);
  keys.down = {NavMeshDebugKey::kNumpad0};
  // A step of 0.0 is enough for this key. The start has to be set before the camera moves on to
  // the end point.
  mesh->DebugDraw(0.0f, true);
  keys.camera = Vector3(14, 1.7f, 6);
  keys.down = {NavMeshDebugKey::kNumpad4};
  // With no time passing, a key that waits for its repeat would draw once at most. Shapes added on
  // all three calls show that the path doesn't wait.
  for (int call = 0; call < 3; ++call) {
    const size_t before = maker.made.size();
    mesh->DebugDraw(0.0f, true);
    EXPECT_GT(maker.made.size(), before) << call;
  }
  ASSERT_NE(mesh->DebugPath(), nullptr);
  EXPECT_EQ(mesh->DebugPath()->Status(), 0);
  // The ends are green and the path's segments drawn.
  EXPECT_EQ(mesh->DebugMarkers().ShapeCount(), 2 + 2 * (mesh->DebugPath()->Points().size() - 1));
}

TEST_F(NavMeshDebugVisualisationTest, SwitchingOnDrawsTheTileUnderTheCameraAndOffClearsIt) {
  mesh->SetVisualise(true);
  EXPECT_TRUE(mesh->IsVisualising());
  // The tile is drawn by the switch itself, before any DebugDraw call.
  EXPECT_GT(Resident().ShapeCount(), 0u);
  keys.down = {NavMeshDebugKey::kNumpad5};
  mesh->DebugDraw(0.3f, true);
  EXPECT_GT(mesh->DebugMarkers().ShapeCount(), 0u);
  mesh->SetVisualise(false);
  // Switching off empties both sets, the tile's shapes and the markers left by numpad 5.
  EXPECT_EQ(Resident().ShapeCount(), 0u);
  EXPECT_EQ(mesh->DebugMarkers().ShapeCount(), 0u);
}

}  // namespace
}  // namespace navmesh_debug_visualisation_test
