/*
 * Checks the path from a projector to a finished decal. A projector is set up and given its
 * planes, polygons are clipped or tested against those planes into a build buffer, and a static or
 * dynamic decal is made from what the buffer holds. Most expected points are built from the
 * projector's own corners and axes, so the tests do not depend on which way a square happens to be
 * turned. Decals made here come back to the fixture's manager through Release.
 */
#include "src/base_world/decals/decal_projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/src/base_world/decals/decal_fixtures.h"

namespace zrn {
namespace decal_projector_test {

using test::TestMaterial;

// Compares each component within 1e-5, since the vectors come out of float arithmetic and need not
// match to the last bit.
void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// BuildProjectorPlanes is handed nothing but the projector, so InitProjector has to fill it first.
// The flags passed in are bits 31, 2 and 0, of which the first test expects only 5 (bits 2 and 0)
// to remain.
DecalProjector Projector(const Vector3& position, const Vector3& direction, float size, float depth,
                         float angle = 0) {
  DecalProjector projector;
  InitProjector(projector, position, direction, angle, size, depth, 0x80000005u);
  BuildProjectorPlanes(projector);
  return projector;
}

// A point exactly on a plane has Side 0 and counts as inside; a single negative side is enough to
// put it outside.
bool InsideAll(const DecalProjector& projector, const Vector3& p) {
  for (uint32_t i = 0; i < projector.planeCount; ++i)
    if (projector.planes[i].Side(p) < 0) return false;
  return true;
}

TEST(DecalProjectorTest, ASquareOfSizeTwoMapsItsCentreToTheMiddleAndItsCornersToTheEdges) {
  // The turn of 0.7 must not change the mapping: the corners turn with the axes, so corner 0 stays
  // at (0, 0) and corner 2 at (1, 1).
  for (const float angle : {0.0f, 0.7f}) {
    const DecalProjector projector = Projector({0, 0, 0}, {0, -1, 0}, 2, 1, angle);
    EXPECT_NEAR(projector.U({0, 0, 0}), 0.5f, 1e-6f);
    EXPECT_NEAR(projector.V({0, 0, 0}), 0.5f, 1e-6f);
    EXPECT_NEAR(projector.U(projector.corners[0]), 0.0f, 1e-6f);
    EXPECT_NEAR(projector.V(projector.corners[0]), 0.0f, 1e-6f);
    EXPECT_NEAR(projector.U(projector.corners[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(projector.V(projector.corners[2]), 1.0f, 1e-6f);
    EXPECT_EQ(projector.flags, 5u) << "the top bit is not the projector's";
    EXPECT_EQ(projector.directionLength, 1.0f);
    // The axes stay a rotation whatever the turn.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(projector.axes[i].Size(), 1.0f, 1e-5f);
      // The index wraps, so the pairs tested are 0-1, 1-2 and 2-0, which covers every pair of
      // axes.
      EXPECT_NEAR(projector.axes[i].Dot(projector.axes[(i + 1) % 3]), 0.0f, 1e-5f);
    }
  }
  // A direction of length 2 and a size of 4 tell the two apart from the unit values above: the
  // centre still maps to 0.5, while the length is stored without being normalised to 1.
  const DecalProjector moved = Projector({10, 4, -3}, {0, 0, 2}, 4, 1);
  EXPECT_NEAR(moved.U({10, 4, -3}), 0.5f, 1e-5f) << "the centre maps to the middle anywhere";
  EXPECT_NEAR(moved.V({10, 4, -3}), 0.5f, 1e-5f);
  EXPECT_EQ(moved.directionLength, 2.0f) << "the direction is kept as given";
}

TEST(DecalProjectorTest, TheBoxEnclosesTheCornersMovedByDepthAndDirection) {
  const DecalProjector projector = Projector({1, 2, 3}, {0, 0, 3}, 2, 0.5f);
  const Bounds box = GetProjectorBounds(projector);
  for (const Vector3& corner : projector.corners) {
    // Three positions per corner: where it is, pushed by the depth, and pushed by the direction.
    // The box has to hold them all, and it may touch them, hence the comparisons that allow
    // equality.
    for (const Vector3& p : {corner, corner + projector.depthVector, corner + projector.direction}) {
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LE(box.mins[axis], p[axis]);
        EXPECT_GE(box.maxs[axis], p[axis]);
      }
    }
  }
  // The depth runs against row 0: a depth of 0.5 gives row 0 times -0.5.
  ExpectNear(projector.depthVector, projector.axes[0] * -0.5f, "depth along row 0");
}

TEST(DecalProjectorTest, ThePlanesKeepTheSquareBetweenDepthAndDirectionLength) {
  const DecalProjector projector = Projector({0, 0, 0}, {0, -2, 0}, 2, 0.5f);
  const Vector3& row0 = projector.axes[0];
  // Corners 0 and 2 lie opposite each other, so their average is the centre of the square.
  const Vector3 middle = (projector.corners[0] + projector.corners[2]) * 0.5f;
  // Each limit is probed 0.01 to either side, so rounding at the plane itself cannot decide a
  // case. With a direction of length 2, a depth of 0.5 and a size of 2, the space reaches from
  // -0.5 to 2 along row 0 and 1 to each side along rows 1 and 2.
  const struct {
    const char* what;
    Vector3 point;
    bool inside;
  } cases[] = {
      {"the centre", middle, true},
      {"up to the direction's length along row 0", middle + row0 * 1.99f, true},
      {"beyond it", middle + row0 * 2.01f, false},
      {"down to the depth", middle - row0 * 0.49f, true},
      {"below it", middle - row0 * 0.51f, false},
      {"beside the square", middle + projector.axes[1] * 1.01f, false},
      {"inside the square's edge", middle + projector.axes[1] * 0.99f + projector.axes[2] * 0.99f, true},
  };
  for (const auto& row : cases) EXPECT_EQ(InsideAll(projector, row.point), row.inside) << row.what;
}

TEST(DecalClipTest, OneStepKeepsInsideCutsAcrossAndNeverWritesPastItsRoom) {
  // Keeps x >= 0. The last member is the distance that Side takes off, as the next two checks
  // show.
  const DecalPlane plane{{1, 0, 0}, 0};
  const Vector3 triangle[3] = {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  std::vector<Vector3> out(kClipPoints);
  // The triangle's x runs from -1 to 1; taking off -5 gives sides from 4 to 6, so no point is cut.
  EXPECT_EQ(ClipPolygon(triangle, 3, out.data(), {{1, 0, 0}, -5}), 3u) << "all inside";
  // Taking off 5 gives sides from -6 to -4, so nothing is left.
  EXPECT_EQ(ClipPolygon(triangle, 3, out.data(), {{1, 0, 0}, 5}), 0u) << "all outside";
  // One point is outside and two are inside: the two stay, and the two edges leading to the
  // outside point are each cut at x = 0, which makes four.
  ASSERT_EQ(ClipPolygon(triangle, 3, out.data(), plane), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_GE(plane.Side(out[static_cast<size_t>(i)]), -1e-6f) << i;

  // A many-sided polygon wholly inside, and one cut across, into exactly
  // the room of one step (the address sanitizer sees a write beyond it).
  std::vector<Vector3> circle;
  for (int i = 0; i < 40; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 40;
    // The circle has radius 1 and its centre at x = 3, so x stays between 2 and 4, wholly on the
    // kept side.
    circle.push_back({std::cos(a) + 3, std::sin(a), 0});
  }
  auto room = std::make_unique<Vector3[]>(kClipPoints);
  // With all 40 points inside, the result stops at kClipPoints instead of running on past the end
  // of the room.
  EXPECT_EQ(ClipPolygon(circle.data(), 40, room.get(), plane), kClipPoints);
  // Moves the centre back to x = 0, so that the plane now cuts the circle in half. Only the upper
  // limit of the count is checked then.
  for (Vector3& p : circle) p.x -= 3;
  EXPECT_LE(ClipPolygon(circle.data(), 40, room.get(), plane), kClipPoints);
}

TEST(DecalBuildTest, ATriangleInsideKeepsItsPointsAndOneOutsideGivesNothing) {
  const DecalProjector projector = Projector({0, 0, 0}, {0, -1, 0}, 2, 1);
  const Vector3 middle = (projector.corners[0] + projector.corners[2]) * 0.5f;
  const Vector3 a1 = projector.axes[1] * 0.5f;
  const Vector3 a2 = projector.axes[2] * 0.5f;
  const Vector3 inside[3] = {middle - a1, middle + a1, middle + a2};
  // a1 is half a unit long, so these points start 3 units from the middle, while the square ends
  // at 1.
  const Vector3 outside[3] = {middle + a1 * 6, middle + a1 * 7, middle + a1 * 6 + a2};
  const uint16_t mesh[3] = {7, 8, 9};

  auto buffer = std::make_unique<DecalBuildBuffer>();
  EXPECT_TRUE(AddClippedPolygon(*buffer, projector, inside, 3));
  EXPECT_EQ(buffer->vertexCount, 3u);
  EXPECT_EQ(buffer->indexCount, 3u);
  // True does not mean that something was added: the triangle outside returns it as well, and only
  // the counts tell the difference.
  EXPECT_TRUE(AddClippedPolygon(*buffer, projector, outside, 3));
  EXPECT_EQ(buffer->vertexCount, 3u) << "nothing of a triangle outside";

  auto touching = std::make_unique<DecalBuildBuffer>();
  // Here the result does tell: a triangle that misses the projector gives false.
  EXPECT_FALSE(AddTouchingTriangle(*touching, projector, outside, mesh, 3));
  const Vector3 across[3] = {middle, middle + a1 * 6, middle + a2};
  EXPECT_TRUE(AddTouchingTriangle(*touching, projector, across, mesh, 3));
  ASSERT_EQ(touching->vertexCount, 3u) << "a touching triangle is kept whole";
  // The second point lies 3 units out and is stored where it was, not moved to the edge.
  EXPECT_EQ(touching->positions[1].x, across[1].x);
  // The indices are the numbers from the mesh, 7, 8 and 9, not positions in the buffer.
  EXPECT_EQ(touching->indices[2], 9);
}

TEST(DecalBuildTest, ABufferNearlyFullDropsWhatWouldReachItsCapacity) {
  const DecalProjector projector = Projector({0, 0, 0}, {0, -1, 0}, 2, 1);
  const Vector3 middle = (projector.corners[0] + projector.corners[2]) * 0.5f;
  const Vector3 a1 = projector.axes[1] * 0.5f;
  const Vector3 a2 = projector.axes[2] * 0.5f;
  const Vector3 triangle[3] = {middle - a1, middle + a1, middle + a2};
  const uint16_t mesh[3] = {1, 2, 3};
  auto buffer = std::make_unique<DecalBuildBuffer>();
  // The counts are set by hand to stand just below the limit; only they matter here, not the
  // points below them.
  buffer->vertexCount = 1021;
  EXPECT_TRUE(AddClippedPolygon(*buffer, projector, triangle, 3));
  EXPECT_EQ(buffer->vertexCount, 1021u) << "1021 + 3 would reach 1024";
  buffer->vertexCount = 1020;
  // Room for the points but not for the indices: 1020 + 3 = 1023 is accepted, 1021 + 3 = 1024 is
  // not. The two limits are checked one after the other, so the points stay although their
  // triangle is dropped.
  buffer->indexCount = 1021;
  EXPECT_TRUE(AddClippedPolygon(*buffer, projector, triangle, 3));
  EXPECT_EQ(buffer->vertexCount, 1023u) << "the points go in";
  EXPECT_EQ(buffer->indexCount, 1021u) << "the fan would reach 1024 indices";
  buffer->vertexCount = 0;
  buffer->indexCount = 1021;
  EXPECT_TRUE(AddTouchingTriangle(*buffer, projector, triangle, mesh, 3));
  EXPECT_EQ(buffer->indexCount, 1021u);
}

class DecalMakeTest : public test::DecalFixture {};

TEST_F(DecalMakeTest, AStaticDecalTakesTheBufferTheMappingAndTheProjectorsParameters) {
  DecalProjector projector = Projector({0, 0, 0}, {0, -1, 0}, 2, 1);
  // Projector takes neither material nor lifetime, so they are set afterwards; the decal must
  // carry both.
  projector.material = TestMaterial(3);
  projector.lifetime = 12;
  auto buffer = std::make_unique<DecalBuildBuffer>();
  EXPECT_EQ(MakeStaticDecal(*buffer, projector), nullptr) << "no indices, no decal";
  EXPECT_EQ(MakeDynamicDecal(*buffer, projector), nullptr);

  const Vector3 c = (projector.corners[0] + projector.corners[2]) * 0.5f;
  const Vector3 quad[4] = {projector.corners[0], projector.corners[1], projector.corners[2],
                           projector.corners[3]};
  // The whole square goes in uncut: four points, and a fan of two triangles with six indices.
  AddClippedPolygon(*buffer, projector, quad, 4);
  StaticDecal* const decal = MakeStaticDecal(*buffer, projector);
  ASSERT_NE(decal, nullptr);
  EXPECT_EQ(decal->vertices.size(), 4u);
  EXPECT_EQ(decal->indices.size(), 6u);
  EXPECT_NEAR(decal->vertices[0].u, 0.0f, 1e-5f);
  EXPECT_NEAR(decal->vertices[2].v, 1.0f, 1e-5f);
  // The corners lie 1 unit from the position along both axes of the square, hence the square root
  // of 2.
  EXPECT_NEAR(decal->radius, std::sqrt(2.0f), 1e-4f) << "from the position to the farthest vertex";
  EXPECT_EQ(decal->centre, projector.position);
  EXPECT_EQ(decal->size, 2.0f);
  EXPECT_EQ(decal->lifetime, 12.0f);
  // The projector's flags are carried over and kBuilt is added to them.
  EXPECT_EQ(decal->flags, 5u | DecalFlags::kBuilt);
  EXPECT_EQ(decal->material, TestMaterial(3));
  EXPECT_EQ(materials_.UsesOf(3), 1);
  for (const Vector3& axis : decal->tangentFrame) EXPECT_NEAR(axis.Size(), 1.0f, 1e-4f);
  // The normal of the square, which lies across row 0.
  EXPECT_NEAR(std::fabs(decal->tangentFrame[2].Dot(projector.axes[0])), 1.0f, 1e-4f);
  (void)c;
  manager_->Release(decal);
}

TEST_F(DecalMakeTest, ADynamicDecalNamesTheMeshVerticesWithTheirCoordinates) {
  DecalProjector projector = Projector({0, 0, 0}, {0, -1, 0}, 2, 1);
  auto buffer = std::make_unique<DecalBuildBuffer>();
  const Vector3 triangle[3] = {projector.corners[0], projector.corners[1], projector.corners[2]};
  const uint16_t mesh[3] = {40, 41, 42};
  ASSERT_TRUE(AddTouchingTriangle(*buffer, projector, triangle, mesh, 3));
  DynamicDecal* const decal = MakeDynamicDecal(*buffer, projector);
  ASSERT_NE(decal, nullptr);
  ASSERT_EQ(decal->vertices.size(), 3u);
  // Corner 1 belongs to mesh vertex 41 and maps to (1, 0), so number and coordinates have to stay
  // paired.
  EXPECT_EQ(decal->vertices[1].meshIndex, 41);
  EXPECT_NEAR(decal->vertices[1].u, 1.0f, 1e-5f);
  EXPECT_NEAR(decal->vertices[1].v, 0.0f, 1e-5f);
  EXPECT_TRUE(decal->IsBuilt());
  manager_->Release(decal);
}

}  // namespace decal_projector_test
}  // namespace zrn
