/*
 * Checks how a level is turned into a shadow volume: edges are matched with their opposite edges,
 * joined by quads without area, and the faces and edges that do not fit are reported. Each test
 * fills a level, calls PrepareShadowVolume or DuplicateVertex, and then looks at the faces, the
 * selections and the lines caught by the recording log. Edges are matched by source point and not
 * by vertex, so the vertex-to-point map has to be set before the call. The reports are counted by
 * a fragment of their text, which ties these tests to the wording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "models/shape.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using models_test::LevelBuilder;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class ShadowVolumeTest : public ::testing::Test {
 protected:
  ShadowVolumeTest() : builder(*level) {}

  // The four outward faces of a tetrahedron over vertices 0 to 3, each
  // vertex its own source point.
  void Tetrahedron() {
    builder.Vertex({0.0f, 0.0f, 0.0f});
    builder.Vertex({1.0f, 0.0f, 0.0f});
    builder.Vertex({0.0f, 0.0f, 1.0f});
    builder.Vertex({0.0f, 1.0f, 0.0f});
    for (int32_t v = 0; v < 4; ++v) level->SetVertexPoint(v, v);
    // Every edge occurs once in each direction, which is what makes the solid closed: 0 to 2 in
    // the first face is met by 2 to 0 in the third. Turning one face round would open its three
    // edges.
    for (const auto& face : {std::vector<uint16_t>{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
      level->Faces()->AddFace(face.data(), 3);
      // Properties are kept per face in a separate list, so adding a face directly means adding
      // its entry too.
      level->faceProperties.Add(PolyProperties{});
    }
  }
  // Faces differ in length, so the offset of a face is found by stepping over all those before it.
  // The index must be below the face count.
  std::vector<int32_t> FaceVertices(int32_t face) const {
    std::vector<int32_t> out;
    const FaceData& faces = *level->Faces();
    int32_t offset = 0;
    for (int32_t i = 0; i < face; ++i) offset = faces.NextFace(offset);
    for (int16_t k = 0; k < faces.VertexCountAt(offset); ++k) out.push_back(faces.VertexAt(offset, k));
    return out;
  }
  // Counts the reports that contain the fragment; a report containing it twice still counts once.
  int32_t Count(const std::string& fragment) const {
    int32_t n = 0;
    for (const std::string& text : log.Texts(Slot::LstF)) n += text.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  }
  int32_t PointOf(int32_t vertex) const { return level->vertexToPoint[vertex]; }

  const ReportLinesWhileSilenced reported;
  RecordingFrameFunctions log;
  // The builder below stays bound to this first Shape, so a test that puts in a new one has to
  // make a LevelBuilder of its own.
  Ref<Shape> level = new Shape;
  LevelBuilder builder;
};

TEST_F(ShadowVolumeTest, AClosedTetrahedronGetsAQuadOnEveryEdgeAfterTheFacesItJoins) {
  Tetrahedron();
  // The second face and the first vertex are selected.
  const WeightedIndex point{0, 200};
  const int16_t face = 1;
  level->AddNamedSel(NamedSelection("side", &point, 1, &face, 1));
  level->PrepareShadowVolume(nullptr, true, "tetra.p3d");

  // Splitting gives the 4 triangles 3 corners each, 12 vertices. The 6 edges add two quad
  // triangles each, so there are 4 + 12 = 16 faces.
  EXPECT_EQ(level->VertexCount(), 12);
  ASSERT_EQ(level->vertexToPoint.Size(), 12);
  ASSERT_EQ(level->FaceCount(), 16);
  ASSERT_EQ(level->faceProperties.Size(), 16);
  EXPECT_TRUE(log.Texts(Slot::LstF).empty());
  for (int32_t original = 0; original < 4; ++original) {
    // Each original face is followed directly by the three quad triangles of its edges, so
    // original face n is now at 4 * n.
    const std::vector<int32_t> triangle = FaceVertices(original * 4);
    ASSERT_EQ(triangle.size(), 3u);
    for (int32_t k = 1; k < 4; ++k) {
      // Each quad triangle (a, d, b) or (c, b, d) joins two corners of one
      // point and so has no area until it is stretched.
      const std::vector<int32_t> quad = FaceVertices(original * 4 + k);
      ASSERT_EQ(quad.size(), 3u);
      EXPECT_EQ(PointOf(quad[0]), PointOf(quad[1])) << original << " " << k;
      EXPECT_NE(quad[0], quad[1]);
    }
  }
  // Split: every face has corners of its own.
  std::vector<int32_t> uses(12, 0);
  for (int32_t f = 0; f < 16; f += 4) {
    for (const int32_t v : FaceVertices(f)) ++uses[static_cast<size_t>(v)];
  }
  for (const int32_t n : uses) EXPECT_EQ(n, 1);
  // The selection names its face's new faces and every copy of its point.
  const NamedSelection& side = level->namedSelections[0];
  ASSERT_EQ(side.Faces().Size(), 4);
  // The selection held face 1, which now stands at 4 with its quad triangles at 5 to 7.
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(side.Faces().Indices()[k], 4 + k);
  // Point 0 is a corner of three of the four faces, so splitting leaves three copies of it, all
  // with the original weight.
  ASSERT_EQ(side.Points().Size(), 3);
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(PointOf(side.Points().Indices()[k]), 0);
    EXPECT_EQ(side.Points().WeightAt(k), 200);
  }
}

TEST_F(ShadowVolumeTest, OpenEdgesAreReportedAndAddNothing) {
  builder.Vertex({0.0f, 0.0f, 0.0f});
  builder.Vertex({1.0f, 0.0f, 0.0f});
  builder.Vertex({0.0f, 0.0f, 1.0f});
  // Points 10 to 12 differ from the vertex indices, so the messages show that they name points.
  // The closing edge, 2 to 0, is reported first.
  for (int32_t v = 0; v < 3; ++v) level->SetVertexPoint(v, 10 + v);
  builder.Face({0, 1, 2}, PolyProperties{});
  level->PrepareShadowVolume(nullptr, false, "open.p3d");
  EXPECT_EQ(level->FaceCount(), 1);
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{
                "Error: open.p3d: Opposite edge to P(12, 10) was not found - shadow geometry is not closed.",
                "Error: open.p3d: Opposite edge to P(10, 11) was not found - shadow geometry is not closed.",
                "Error: open.p3d: Opposite edge to P(11, 12) was not found - shadow geometry is not closed."}));
}

TEST_F(ShadowVolumeTest, SplittingWithoutAPointMapOpensEveryEdge) {
  Tetrahedron();
  // With no map the split corners can no longer be recognised as copies of one point. All 4 * 3 =
  // 12 edges are then open, and no quad is added.
  level->vertexToPoint.Clear();
  level->PrepareShadowVolume(nullptr, true, "t.p3d");
  EXPECT_EQ(level->FaceCount(), 4);
  EXPECT_EQ(Count("Opposite edge to P("), 12);
}

// All four kinds of face are left out of the pairing, but only the first two are reported: once by
// the walk over the faces and once by each of the three edge searches of the good triangle, 1 + 3
// = 4. Bit 0x20 alone is reported, while the same bit together with 0x10000000 is passed over
// silently.
TEST_F(ShadowVolumeTest, FacesOutsideTheVolumeAreReportedOnceAndAgainByEverySearch) {
  struct Case {
    const char* name;
    bool quad;
    uint32_t special;
    const char* message;
    int32_t expected;
  };
  const Case cases[] = {
      // The walk meets it once, and each of the triangle's three searches.
      {"quad", true, 0, "doesn't have 3 vertices - it has not been considered.", 4},
      {"shadow off", false, 0x20, "doesn't have the 'Enable shadow' checked", 4},
      {"shadow off proxy", false, 0x10000020, "Enable shadow", 0},
      {"hidden", false, 0x400000, "Enable shadow", 0},
  };
  for (const Case& c : cases) {
    level = new Shape;
    LevelBuilder local(*level);
    log.Clear();
    // With z = v * v no three of the points lie on one line, so every face has an area.
    for (int32_t v = 0; v < 4; ++v) local.Vertex({static_cast<float>(v), 0.0f, static_cast<float>(v * v)});
    if (c.quad) {
      local.Face({0, 1, 2, 3}, PolyProperties{});
    } else {
      PolyProperties off;
      off.special = c.special;
      // Wound the opposite way to the good triangle below, so all three edges would pair if this
      // face were considered. A face count still at 2 shows that it was not.
      local.Face({0, 2, 1}, off);
    }
    local.Face({0, 1, 2}, PolyProperties{});
    level->PrepareShadowVolume(nullptr, false, "m.p3d");
    EXPECT_EQ(Count(c.message), c.expected) << c.name;
    EXPECT_EQ(level->FaceCount(), 2) << c.name << ": faces outside the volume pair with nothing";
    EXPECT_EQ(FaceVertices(0).size(), c.quad ? 4u : 3u) << c.name;
  }
}

TEST_F(ShadowVolumeTest, RepeatedReportsStopAtACapAndAreCounted) {
  // Forty quads and a triangle: the walk meets each quad once and each of
  // the triangle's three searches meets all forty.
  for (int32_t v = 0; v < 4; ++v) builder.Vertex({static_cast<float>(v), 0.0f, static_cast<float>(v * v)});
  for (int32_t q = 0; q < 40; ++q) builder.Face({0, 1, 2, 3}, PolyProperties{});
  builder.Face({0, 1, 2}, PolyProperties{});
  level->PrepareShadowVolume(nullptr, false, "m.p3d");
  // The quads are met 40 + 3 * 40 = 160 times. The first 64 are written out and the other 96
  // appear as a number in one closing line.
  EXPECT_EQ(Count("doesn't have 3 vertices"), 64);
  EXPECT_EQ(Count("Error: m.p3d: the '3 vertices' error was repeated 96 more times"), 1);
}

TEST_F(ShadowVolumeTest, OfSeveralOppositeEdgesTheNeighbourFacingMostAlikeIsTaken) {
  // Two triangles on the edge 0-1 opposite the first: the second of them
  // faces the same way as the first, the other away.
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const Vector3 down(0.0f, -1.0f, 0.0f);
  const UVPair scale = level->Data()->uv0.Scale();
  for (const auto& [position, normal] : std::vector<std::pair<Vector3, Vector3>>{
           {{0, 0, 0}, up}, {{1, 0, 0}, up}, {{0, 0, 1}, up},
           {{0, 0, 0}, down}, {{1, 0, 0}, down}, {{0, 0, -1}, down},
           {{0, 0, 0}, up}, {{1, 0, 0}, up}, {{0, 0, -1}, up}}) {
    level->AppendVertex(position, normal, 0, scale, 0.0f, 0.0f);
  }
  // Passing the current size of the map adds one entry per call, so vertices 0 to 8 get these
  // points in turn. Vertices 0, 3 and 6 thereby share point 0, and 1, 4 and 7 share point 1.
  for (const int32_t v : {0, 1, 2, 0, 1, 5, 0, 1, 5}) level->SetVertexPoint(level->vertexToPoint.Size(), v);
  builder.Face({0, 1, 2}, PolyProperties{});
  // This face and the next both run from point 1 to point 0 and fit face 0's edge equally well;
  // only their normals differ. Running the same way, they cannot pair with each other.
  builder.Face({4, 3, 5}, PolyProperties{});
  builder.Face({7, 6, 8}, PolyProperties{});
  level->PrepareShadowVolume(nullptr, false, "m.p3d");
  // Face 0's edge 0 -> 1 pairs with face 2: face 0 then its quad
  // triangle, face 1 alone, face 2 and its own.
  ASSERT_EQ(level->FaceCount(), 5);
  // Vertices 0 and 6 are both point 0, so the triangle has no area yet. Its counterpart at 4 does
  // the same at point 1 with vertices 7 and 1.
  EXPECT_EQ(FaceVertices(1), (std::vector<int32_t>{0, 6, 1}));
  EXPECT_EQ(FaceVertices(2), (std::vector<int32_t>{4, 3, 5}));
  EXPECT_EQ(FaceVertices(4), (std::vector<int32_t>{7, 1, 6}));
}

TEST_F(ShadowVolumeTest, LevelChecksBeforeThePairing) {
  Tetrahedron();
  level->namedSelections.Add(NamedSelection("glass", nullptr, 0, nullptr, 0));
  level->namedSelections[0].SetNeedsSections(true);
  // A second set over some vertices stays; over all of them it goes.
  level->Data()->uv1.Values().Resize(2);
  level->PrepareShadowVolume(nullptr, false, "m.p3d");
  EXPECT_EQ(Count("Selection glass needs a section. The shadow volume may not work well."), 1);
  EXPECT_EQ(level->Data()->uv1.Size(), 2);
  EXPECT_EQ(Count("2nd UV set"), 0);

  level = new Shape;
  LevelBuilder again(*level);
  again.UpwardTriangle();
  level->Data()->uv1.Values().Resize(3);
  log.Clear();
  level->PrepareShadowVolume(nullptr, false, "m.p3d");
  EXPECT_EQ(Count("Warning: m.p3d: Shadow volume LOD contains 2nd UV set."), 1);
  EXPECT_EQ(level->Data()->uv1.Size(), 0);
}

TEST_F(ShadowVolumeTest, ADuplicateVertexIsEverywhereItsOriginalIs) {
  builder.Vertex({1.0f, 2.0f, 3.0f}, 0.25f, 0.5f, 0x100);
  builder.Vertex({4.0f, 5.0f, 6.0f});
  level->SetVertexPoint(0, 7);
  level->SetVertexPoint(1, 8);
  const WeightedIndex points[] = {{0, 90}, {1, 255}};
  level->AddNamedSel(NamedSelection("both", points, 2, nullptr, 0));
  level->AddNamedSel(NamedSelection("second", &points[1], 1, nullptr, 0));
  AnimationPhase phase;
  phase.points.Add(Vector3(9.0f, 9.0f, 9.0f));
  phase.points.Add(Vector3(8.0f, 8.0f, 8.0f));
  level->AddPhase(phase);

  // The copy goes to the end, so its index is higher than any in the selections and their lists
  // stay ascending. The point map, the weights and the animation phases must all grow with the
  // vertex table, or the new index would have no entry there.
  const int32_t copy = level->DuplicateVertex(0);
  ASSERT_EQ(copy, 2);
  const VertexTableData& data = *level->Data();
  EXPECT_EQ(data.positions[copy], data.positions[0]);
  EXPECT_EQ(data.normals[copy], data.normals[0]);
  EXPECT_EQ(data.clipFlags[copy], 0x100u);
  EXPECT_EQ(data.uv0.Values()[copy], data.uv0.Values()[0]);
  EXPECT_EQ(level->vertexToPoint[copy], 7);
  EXPECT_EQ(level->namedSelections[0].Points().Indices()[2], copy);
  EXPECT_EQ(level->namedSelections[0].Points().WeightAt(2), 90);
  // This selection does not hold vertex 0, so the copy must not appear in it.
  EXPECT_EQ(level->namedSelections[1].Points().Size(), 1);
  EXPECT_EQ(level->phases[0].points[copy], Vector3(9.0f, 9.0f, 9.0f));
  // Vertex 5 does not exist; the answer is -1.
  EXPECT_EQ(level->DuplicateVertex(5), -1);
}

}  // namespace
