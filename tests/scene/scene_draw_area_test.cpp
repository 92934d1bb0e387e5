// The cells a camera sees: the frustum's grid rectangle and its grown
// footprint in rows of cell spans, with the order to walk them in.

#include "scene/scene_draw_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/camera.h"

namespace scene_draw_area_test {

// Builds a camera whose left and top arguments are the tangents of the half angles, so the default
// of 1 opens 45 degrees to either side. A steep view takes x as its up vector, since y would be
// nearly parallel to the direction and leave no usable sideways axis.
Camera CameraAt(const Vector3& position, const Vector3& direction, float left = 1.0f,
                float top = 1.0f) {
  Camera camera;
  camera.SetDirectionAndUp(direction,
                           std::fabs(direction.y) > 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
  camera.SetPosition(position);
  camera.SetPerspective(0.1f, 1000.0f, left, top, 100.0f, 200.0f, 0.0f);
  // The frustum planes are worked out here from what was set above, so this has to be the last
  // step.
  camera.Adjust(nullptr);
  return camera;
}

TEST(SceneDrawAreaTest, TheGridRectIsTheFrustumsCellsWithinTheCamerasSquareRoundingHalvesToEven) {
  // Far corners at x 1100, z 900 and 1100; 99.5, 89.5 and 110.5 cells
  // round to 100, 90 and 110.
  const Camera camera = CameraAt({1000, 10, 1000}, {1, 0, 0});
  // The bounds are written x min, z min, x max, z max. Rounding halves upwards would turn both
  // upper ends into 111.
  EXPECT_EQ(CameraGridRect(camera, 100.0f, 10.0f), (CellBounds{99, 90, 110, 110}));
}

// The cells of row `row` whose centre lies inside the triangle the camera
// at (x0, z0) looking +x sees out to the far distance on the ground: |z -
// z0| <= x - x0 (the tangents are 1).
bool FootprintCovers(const CellSpanList& spans, int32_t row, float x0, float z0, float far,
                     float cell) {
  // The row is tested at its centre line: row 100 with 10 m cells lies at x 1005, where the
  // triangle is 5 m wide to either side of z0.
  const float x = (static_cast<float>(row) + 0.5f) * cell;
  // Rows whose centre lies behind the camera or past the far distance have nothing to cover and
  // count as covered.
  if (x < x0 || x > x0 + far) return true;
  const CellSpan& span = spans.spans[static_cast<size_t>(row - spans.firstRow)];
  const float reach = x - x0;
  const auto covered = [&](float z) {
    // Floor keeps the cell right for a negative z, where a plain cast would round towards zero.
    const auto cellOf = static_cast<int32_t>(std::floor(z / cell));
    return cellOf >= span.begin && cellOf < span.end;
  };
  return covered(z0 - reach) && covered(z0 + reach) && covered(z0);
}

// The rectangle bounds what the grown outline may reach, and the outline decides how wide the span
// of a row is inside it.
TEST(SceneDrawAreaTest, RowsAlongTheAxisFacedCoverTheGroundFootprintInAscendingOrder) {
  const Camera camera = CameraAt({1000, 10, 1000}, {1, 0, 0});
  CellSpanList spans;
  CellBounds rect;
  ASSERT_TRUE(CameraDrawArea(camera, 100.0f, 10.0f, 1000, true, spans, rect));
  EXPECT_EQ(rect, (CellBounds{99, 90, 110, 110}));
  EXPECT_EQ(spans.rowAxis, 0);
  EXPECT_EQ(spans.firstRow, 99)
      << "the grown outline reaches behind the camera; the rectangle stops it";
  EXPECT_EQ(spans.step, 1);
  EXPECT_EQ(spans.startRow, 99);
  // stopRow is one past the last row, 110, so rows 99 to 110 make the 12 spans checked next.
  EXPECT_EQ(spans.stopRow, 111);
  ASSERT_EQ(spans.spans.size(), 12u);
  for (int32_t row = spans.firstRow; row < spans.stopRow; ++row) {
    const CellSpan& span = spans.spans[static_cast<size_t>(row - spans.firstRow)];
    EXPECT_GE(span.begin, rect.zMin) << row;
    // A span ends one past its last cell, which is why zMax + 1 is still allowed.
    EXPECT_LE(span.end, rect.zMax + 1) << row;
    EXPECT_TRUE(FootprintCovers(spans, row, 1000.0f, 1000.0f, 100.0f, 10.0f)) << row;
  }
  // The view widens with distance, so the row nearest the camera must be narrower than the
  // farthest one; equal widths would mean the plain rectangle was returned.
  EXPECT_LT(spans.spans.front().end - spans.spans.front().begin,
            spans.spans.back().end - spans.spans.back().begin);
}

TEST(SceneDrawAreaTest, TheWalkingFieldsFollowTheAxisAndSignTheCameraFaces) {
  struct Case {
    Vector3 direction;
    int32_t rowAxis;
    int32_t step;
  };
  // The larger of the x and z parts picks the row axis and its sign the step. In the last case x
  // at 1 beats z at 0.9, and the downward tilt plays no part.
  const Case cases[] = {
      {{1, 0, 0}, 0, 1},      {{-1, 0, 0}, 0, -1},      {{0.3f, 0, 1}, 1, 1},
      {{0.3f, 0, -1}, 1, -1}, {{1, -0.5f, 0.9f}, 0, 1},
  };
  for (const Case& c : cases) {
    const Camera camera = CameraAt({1000, 10, 1000}, c.direction.Normalized());
    CellSpanList spans;
    CellBounds rect;
    ASSERT_TRUE(CameraDrawArea(camera, 100.0f, 10.0f, 1000, true, spans, rect))
        << c.rowAxis << c.step;
    EXPECT_EQ(spans.rowAxis, c.rowAxis);
    EXPECT_EQ(spans.step, c.step);
    const int32_t end = spans.firstRow + static_cast<int32_t>(spans.spans.size());
    // Rows are stored in ascending order whichever way they are walked. For rows 5 to 9 an upward
    // walk runs from 5 and stops at 10, a downward one runs from 9 and stops at 4.
    if (c.step > 0) {
      EXPECT_EQ(spans.startRow, spans.firstRow);
      EXPECT_EQ(spans.stopRow, end);
    } else {
      EXPECT_EQ(spans.startRow, end - 1);
      EXPECT_EQ(spans.stopRow, spans.firstRow - 1);
    }
    // The camera's own cell is drawn.
    const int32_t row = 100;
    // The camera stands at 1000 on both axes, so its cell is 100 whichever axis the rows follow.
    ASSERT_GE(row, spans.firstRow);
    ASSERT_LT(row, end);
    const CellSpan& span = spans.spans[static_cast<size_t>(row - spans.firstRow)];
    EXPECT_LE(span.begin, 100);
    EXPECT_GT(span.end, 100);
  }
}

TEST(SceneDrawAreaTest, AFootprintBeyondTheLandscapeFallsBackToTheClampedRectangle) {
  // Looking towards -x from x 15 with a reach of 100 m, the view ends at x -85, well outside the
  // landscape.
  const Camera camera = CameraAt({15, 10, 500}, {-1, 0, 0});
  const CellBounds full = CameraGridRect(camera, 100.0f, 10.0f);
  ASSERT_LT(full.xMin, 0);
  CellSpanList spans;
  CellBounds rect;
  ASSERT_TRUE(CameraDrawArea(camera, 100.0f, 10.0f, 100, true, spans, rect));
  EXPECT_EQ(rect, (CellBounds{0, full.zMin, full.xMax, full.zMax}));
  EXPECT_EQ(spans.firstRow, 0);
  ASSERT_EQ(static_cast<int32_t>(spans.spans.size()), rect.xMax + 1);
  // In the fallback the rows all get the full width of the rectangle instead of following the
  // outline.
  for (const CellSpan& span : spans.spans) EXPECT_EQ(span, (CellSpan{rect.zMin, rect.zMax + 1}));
  EXPECT_EQ(spans.step, -1);
  EXPECT_EQ(spans.startRow, rect.xMax);
  // The walk goes down to row 0, so it stops at -1.
  EXPECT_EQ(spans.stopRow, -1);

  // Without the clamp the outline is scanned past the landscape's edge.
  ASSERT_TRUE(CameraDrawArea(camera, 100.0f, 10.0f, 100, false, spans, rect));
  EXPECT_LT(spans.firstRow, 0);
}

TEST(SceneDrawAreaTest, ALongViewOverASmallLandscapeMakesNoMoreRowsThanItHas) {
  // A reach of 100 km in 50 m cells would be 2,000 rows, while the landscape has 256. The distance
  // sits exactly on the largest one accepted.
  const Camera camera = CameraAt({600, 10, 600}, Vector3(1, -0.2f, 0.4f).Normalized());
  CellSpanList spans;
  CellBounds rect;
  ASSERT_TRUE(CameraDrawArea(camera, 100'000.0f, 50.0f, 256, true, spans, rect));
  EXPECT_LE(spans.spans.size(), 256u);
  for (const CellSpan& span : spans.spans) {
    EXPECT_GE(span.begin, 0);
    EXPECT_LE(span.end, 256);
  }
}

TEST(SceneDrawAreaTest, WithoutAnOutlineNothingIsMadeButTheRectangleIsWritten) {
  // A camera never adjusted has no planes, so no face faces up.
  Camera camera;
  camera.SetPosition({1000, 10, 1000});
  CellSpanList spans;
  // A leftover span from an earlier call must not survive a failed one, so the list starts with
  // one in it.
  spans.spans.push_back({1, 2});
  CellBounds rect;
  EXPECT_FALSE(CameraDrawArea(camera, 100.0f, 10.0f, 1000, true, spans, rect));
  EXPECT_TRUE(spans.spans.empty());
  EXPECT_EQ(rect, CameraGridRect(camera, 100.0f, 10.0f));
  EXPECT_LE(rect.xMin, rect.xMax);
}

TEST(SceneDrawAreaTest, DistancesCellSizesAndTangentsOutOfBoundsAreRefused) {
  struct Case {
    const char* what;
    float distance;
    float cell;
    float top;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The reach in cells is the distance over the cell size: 50,000 / 0.1 is 500,000, beyond the
  // 100,000 allowed, though both numbers pass by themselves.
  const Case cases[] = {
      {"a distance that is not a number", std::nanf(""), 10.0f, 1.0f},
      {"an infinite distance", inf, 10.0f, 1.0f},
      {"beyond 100 km", 100'001.0f, 50.0f, 1.0f},
      {"a negative distance", -5.0f, 10.0f, 1.0f},
      {"no cell size", 100.0f, 0.0f, 1.0f},
      {"a cell size that is not a number", 100.0f, std::nanf(""), 1.0f},
      {"more than 100,000 cells of reach", 50'000.0f, 0.1f, 1.0f},
      {"a tangent beyond 10", 100.0f, 10.0f, 50.0f},
  };
  for (const Case& c : cases) {
    const Camera camera = CameraAt({1000, 10, 1000}, {1, 0, 0}, 1.0f, c.top);
    CellSpanList spans;
    // The rectangle starts with other values, so the check below shows that a refused call resets
    // it, unlike a camera without an outline, which still gets its rectangle.
    CellBounds rect{1, 2, 3, 4};
    EXPECT_FALSE(CameraDrawArea(camera, c.distance, c.cell, 1000, true, spans, rect)) << c.what;
    EXPECT_TRUE(spans.spans.empty()) << c.what;
    EXPECT_EQ(rect, CellBounds{}) << c.what;
  }
}

TEST(SceneDrawAreaTest, AnOutlineCornerGrowsTwoCellsStraightMoreWhenSharpAtMostTwenty) {
  // The two edge directions point away from the corner: 180 degrees is a straight outline and 0
  // one folded back on itself. The expected values fit 1 / sin(half the angle) held between 2 and
  // 20: at 30 degrees 1 / sin 15 is 3.8637, at 90 the 1.41 is raised to 2, at 1 the 114.6 is cut
  // to 20.
  const auto at = [](double degrees) {
    const double radians = degrees * 3.14159265358979 / 180.0;
    return OutlineGrowthCells(1.0, 0.0, std::cos(radians), std::sin(radians));
  };
  EXPECT_DOUBLE_EQ(at(180.0), 2.0);
  EXPECT_DOUBLE_EQ(at(90.0), 2.0);
  EXPECT_NEAR(at(30.0), 3.8637, 1e-4);
  EXPECT_DOUBLE_EQ(at(0.0), 20.0);
  EXPECT_DOUBLE_EQ(at(1.0), 20.0);
}

}  // namespace scene_draw_area_test
