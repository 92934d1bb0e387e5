#include "landscape/scenery_rays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "tests/landscape/landscape_fixture.h"

namespace {

class SceneryRaysTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 16, 16, 50));
    for (int z = 0; z < 16; ++z) {
      for (int x = 0; x < 16; ++x) Scenery().SetHeight(x, z, 2);
    }
  }
  ::Scenery& Scenery() { return landscape_->GetScenery(); }
  Landscape* landscape_ = nullptr;
};

TEST_F(SceneryRaysTest, AVerticalRayTestsItsOneCell) {
  SceneryRayHit hit;
  int tested = 0;
  ASSERT_TRUE(IntersectSceneryRay(Scenery(), Vector3(3.2f, 10, 4.3f), Vector3(3.2f, -10, 4.3f), hit,
                                  &tested));
  EXPECT_EQ(tested, 1);
  EXPECT_EQ(hit.x, 3);
  EXPECT_EQ(hit.z, 4);
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-5f);
  EXPECT_NEAR(hit.t, 0.4f, 1e-5f);
  // Lower triangle: its corners (x + 1, z), (x, z), (x, z + 1).
  EXPECT_EQ(hit.triangle[0], Vector3(4, 2, 4));
  EXPECT_EQ(hit.triangle[1], Vector3(3, 2, 4));
  EXPECT_EQ(hit.triangle[2], Vector3(3, 2, 5));
}

TEST_F(SceneryRaysTest, ARayAlongATrianglesPlaneHitsAtItsStart) {
  SceneryRayHit hit;
  ASSERT_EQ(IntersectSceneryCell(Scenery(), Vector3(3.2f, 2, 4.2f), Vector3(3.6f, 2, 4.3f), hit, 3, 4), 1);
  EXPECT_EQ(hit.t, 0.0f);
  EXPECT_NEAR(hit.point.x, 3.2f, 1e-5f);
  // A segment above the plane, or ending before it, misses; so does one
  // parallel to it 1 m above.
  EXPECT_EQ(IntersectSceneryCell(Scenery(), Vector3(3.2f, 5, 4.2f), Vector3(3.6f, 4, 4.3f), hit, 3, 4), 0);
  EXPECT_EQ(IntersectSceneryCell(Scenery(), Vector3(3.2f, 3, 4.2f), Vector3(3.6f, 3, 4.3f), hit, 3, 4), 0);
}

TEST_F(SceneryRaysTest, TheUpperTriangleWinsInItsHalfAndTheWalkFindsAFarHit) {
  Scenery().SetHeight(9, 3, 8);  // a peak at the far end
  SceneryRayHit hit;
  ASSERT_EQ(IntersectSceneryCell(Scenery(), Vector3(3.8f, 5, 4.9f), Vector3(3.8f, -5, 4.9f), hit, 3, 4), 1);
  EXPECT_EQ(hit.triangle[2], Vector3(4, 2, 5));
  // A level ray at 3 m from x = 1 to 12 along z = 3.5 meets the peak's
  // slope in cell 8 or 9.
  int tested = 0;
  ASSERT_TRUE(IntersectSceneryRay(Scenery(), Vector3(1.5f, 3, 3.5f), Vector3(12.5f, 3, 3.5f), hit,
                                  &tested));
  EXPECT_GE(hit.x, 8);
  EXPECT_LE(hit.x, 9);
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);
  EXPECT_LE(tested, 11 + 2);
  // A diagonal ray above the flat ground visits at most its cells plus
  // one per diagonal step, and misses.
  EXPECT_FALSE(IntersectSceneryRay(Scenery(), Vector3(0.5f, 3, 0.5f), Vector3(6.5f, 3, 6.5f), hit,
                                   &tested));
  EXPECT_LE(tested, 7 + 2 + 6);
  // The fast test keeps to the lower triangle in the lower corner half.
  EXPECT_EQ(IntersectSceneryCellFast(Scenery(), Vector3(3.1f, 5, 4.1f), Vector3(3.1f, -5, 4.1f), hit, 3, 4), 1);
  EXPECT_EQ(hit.triangle[1], Vector3(3, 2, 4));
}

TEST_F(SceneryRaysTest, TheWalkFindsTheNearestHitOfAnyCellUnderTheSegment) {
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) Scenery().SetHeight(x, z, 2 + 1.5f * std::sin(0.7f * x) + 0.05f * z * z);
  }
  std::mt19937 random(11);
  std::uniform_real_distribution<float> along(0.5f, 14.5f);
  std::uniform_real_distribution<float> height(-4.0f, 20.0f);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    const Vector3 from(along(random), height(random), along(random));
    const Vector3 to(along(random), height(random), along(random));
    // Every cell of the grid on its own: the nearest hit.
    SceneryRayHit nearest;
    bool any = false;
    for (int z = 0; z < 15; ++z) {
      for (int x = 0; x < 15; ++x) {
        SceneryRayHit cell;
        if (IntersectSceneryCell(Scenery(), from, to, cell, x, z) != 0 && (!any || cell.t < nearest.t)) {
          nearest = cell;
          any = true;
        }
      }
    }
    SceneryRayHit hit;
    int tested = 0;
    ASSERT_EQ(IntersectSceneryRay(Scenery(), from, to, hit, &tested), any) << i;
    const int nx = std::abs(static_cast<int>(std::floor(to.x)) - static_cast<int>(std::floor(from.x)));
    const int nz = std::abs(static_cast<int>(std::floor(to.z)) - static_cast<int>(std::floor(from.z)));
    EXPECT_LE(tested, nx + nz + 2) << i;
    if (!any) continue;
    ++hits;
    EXPECT_NEAR(hit.t, nearest.t, 1e-4f) << i;
  }
  EXPECT_GT(hits, 100) << "the fixture's rays should mostly meet the ground";
}

}  // namespace
