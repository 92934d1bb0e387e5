/*
 * Checks the horizon buffer, which hides things behind the skyline built up from nearer edges.
 * Edges go into the current row, either raising whole columns or leaving spans in partly covered
 * ones, and NextRow moves on and turns spans that cover a column into a height. The queries answer
 * from rows already left behind, which is why many tests call Wall and NextRow several times
 * before asking. The view spans X from -1 to 1 in 64 columns, so a column is 1/32 wide.
 */
#include "world/horizon_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/shape_occluder.h"

namespace vorn::test {
namespace {

// A camera at the origin looking along +z, the view not widened: a point
// (x, y, z) projects to (x / z, y / z).
HorizonBuffer Straight() { return HorizonBuffer({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 1.0f); }

// Raises the whole view, column 0 included, to the projected height.
void Wall(HorizonBuffer& buffer, float height) {
  // Column 0 takes only spans: one edge ends inside it, the next starts
  // inside it and runs across every other column.
  buffer.AddEdge({-1.02f, height}, {-0.99f, height});
  // The two edges overlap from -0.995 to -0.99, so no gap is left in column 0.
  buffer.AddEdge({-0.995f, height}, {1.0f, height});
}

TEST(HorizonBufferTest, TheCameraFrameProjectsAheadAndWidensTheSides) {
  const HorizonBuffer buffer({1.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 20.0f}, 0.5f);
  // Looking along +x, the right of the view is -z.
  const Vector3 ahead = buffer.ToHorizon({30.0f, 7.0f, 19.0f});
  EXPECT_NEAR(ahead.z, 20.0f, 1e-4f);
  EXPECT_NEAR(ahead.y, 2.0f, 1e-4f);
  EXPECT_NEAR(ahead.x, 2.0f, 1e-4f) << "1 m to the right, divided by 0.5";
  // The way back has to undo the widening as well as the rotation and the camera's position.
  const Vector3 back = TransformPoint(buffer.ToWorldTransform(), ahead);
  EXPECT_NEAR(back.x, 30.0f, 1e-4f);
  EXPECT_NEAR(back.z, 19.0f, 1e-4f);
}

TEST(HorizonBufferTest, ACameraLookingStraightDownStillHasAFrame) {
  const HorizonBuffer buffer({0.0f, -1.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, 1.0f);
  // The view direction is parallel to the vertical here, so which way is right is arbitrary. The
  // test therefore checks just the distance from the axis, 3 x 3 + 4 x 4 = 25.
  const Vector3 below = buffer.ToHorizon({3.0f, 0.0f, 4.0f});
  EXPECT_NEAR(below.z, 100.0f, 1e-3f);
  EXPECT_NEAR(below.x * below.x + below.y * below.y, 25.0f, 1e-3f);
}

TEST(HorizonBufferTest, NothingIsHiddenInTheFirstTwoRows) {
  HorizonBuffer buffer = Straight();
  // The box's top projects to 1 / 50 = 0.02, far below the wall at 0.5, so height is not what
  // keeps it visible at first.
  const Vector3 boxMin{-1.0f, 0.0f, 50.0f};
  const Vector3 boxMax{1.0f, 1.0f, 52.0f};
  Wall(buffer, 0.5f);
  EXPECT_FALSE(buffer.IsBoxHidden(boxMin, boxMax));
  buffer.NextRow();
  EXPECT_FALSE(buffer.IsBoxHidden(boxMin, boxMax));
  // Rows are reused in a ring, hence the modulo; the row after the current one must hold no
  // heights at this point.
  for (int column = 0; column < HorizonBuffer::kColumns; ++column) {
    EXPECT_EQ(buffer.Height((buffer.RowIndex() + 1) % HorizonBuffer::kRows, column), HorizonBuffer::kNone);
  }
  buffer.NextRow();
  EXPECT_TRUE(buffer.IsBoxHidden(boxMin, boxMax));
  // The top now projects to 40 / 50 = 0.8, above the wall's 0.5.
  EXPECT_FALSE(buffer.IsBoxHidden({-1.0f, 0.0f, 50.0f}, {1.0f, 40.0f, 52.0f})) << "its top is above the wall";
}

TEST(HorizonBufferTest, ASegmentBelowThePreviousLowestIsHiddenWithoutAColumn) {
  HorizonBuffer buffer = Straight();
  Wall(buffer, 0.5f);
  buffer.NextRow();
  EXPECT_EQ(buffer.Lowest(), 0.5f) << "every column, the first too, is covered";
  EXPECT_EQ(buffer.PreviousLowest(), HorizonBuffer::kNone);
  buffer.NextRow();
  // The lowest height becomes the previous lowest one step later, and the checks below depend on
  // it.
  ASSERT_EQ(buffer.PreviousLowest(), 0.5f);
  // Far left of every column: only the lowest can hide it.
  EXPECT_TRUE(buffer.IsSegmentHidden({-5.0f, 0.1f}, {-4.0f, 0.4f}));
  EXPECT_FALSE(buffer.IsSegmentHidden({-5.0f, 0.1f}, {-4.0f, 0.6f}));
  EXPECT_FALSE(buffer.IsSegmentHidden({-0.5f, 0.1f}, {0.5f, 0.6f})) << "the columns read are lower";
}

TEST(HorizonBufferTest, ABoxNearTheCameraPlaneOrOutsideTheSidesIsNeverHidden) {
  HorizonBuffer buffer = Straight();
  for (int row = 0; row < 3; ++row) {
    // The wall is so high that height cannot be the reason for a box to stay visible.
    Wall(buffer, 1e6f);
    buffer.NextRow();
  }
  struct Case {
    Vector3 min;
    Vector3 max;
    bool hidden;
  };
  // The near limit is z = 1, inclusive: 0.9 is refused and 1.0 accepted. The last box spans X from
  // -5 / 2 = -2.5 to -1 / 3, so reaching past one side is enough to keep it visible.
  const Case cases[] = {
      {{-1.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 3.0f}, true},
      {{-0.5f, 0.0f, 0.9f}, {0.5f, 1.0f, 3.0f}, false},
      {{-0.5f, 0.0f, -3.0f}, {0.5f, 1.0f, 3.0f}, false},
      {{-0.5f, 0.0f, 1.0f}, {0.5f, 1.0f, 3.0f}, true},
      {{4.0f, 0.0f, 2.0f}, {5.0f, 1.0f, 3.0f}, false},
      {{-5.0f, 0.0f, 2.0f}, {-1.0f, 1.0f, 3.0f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buffer.IsBoxHidden(c.min, c.max), c.hidden) << c.min.x << " " << c.min.z;
  }
}

TEST(HorizonBufferTest, TheFirstColumnNeverHides) {
  HorizonBuffer buffer = Straight();
  for (int row = 0; row < 3; ++row) {
    Wall(buffer, 1e6f);
    buffer.NextRow();
  }
  // The column is (X + 1) x 32 rounded down: -0.99 gives 0.32, -0.95 gives 1.6 and 0.99 gives
  // 63.68. Wall covers column 0 too, so its answer is a rule and not a missing height.
  EXPECT_FALSE(buffer.IsPointHidden({-0.99f, 0.0f})) << "column 0";
  EXPECT_TRUE(buffer.IsPointHidden({-0.95f, 0.0f})) << "column 1";
  EXPECT_TRUE(buffer.IsPointHidden({0.99f, 0.0f})) << "column 63";
  EXPECT_FALSE(buffer.IsPointHidden({1.5f, 0.0f}));
}

TEST(HorizonBufferTest, SpansCoveringAColumnRaiseItByTheirLowestPiece) {
  HorizonBuffer buffer = Straight();
  // Column 40 (X from 0.25 to 0.28125), in three pieces.
  const float left = 0.25f;
  const float width = 1.0f / 32.0f;
  // In column widths the pieces run from -0.5 to 0.4, 0.3 to 0.7 and 0.6 to 1.5. They cover column
  // 40 without a gap, but just the left half of column 41.
  buffer.AddEdge({left - width * 0.5f, 0.3f}, {left + width * 0.4f, 0.3f});
  buffer.AddEdge({left + width * 0.3f, 0.2f}, {left + width * 0.7f, 0.2f});
  buffer.AddEdge({left + width * 0.6f, 0.4f}, {left + width * 1.5f, 0.4f});
  EXPECT_EQ(buffer.Spans(40).size(), 3u);
  buffer.NextRow();
  EXPECT_EQ(buffer.Height(buffer.RowIndex(), 40), 0.2f);
  EXPECT_EQ(buffer.Height(buffer.RowIndex(), 41), HorizonBuffer::kNone) << "only partly covered";
  // The spans higher than the column stay, as young as they are.
  EXPECT_EQ(buffer.Spans(40).size(), 2u);
  buffer.NextRow();
  buffer.NextRow();
  EXPECT_EQ(buffer.Spans(40).size(), 2u);
  buffer.NextRow();
  EXPECT_TRUE(buffer.Spans(40).empty()) << "older than two steps";
}

TEST(HorizonBufferTest, AColumnTakesAtMostNineSpans) {
  HorizonBuffer buffer = Straight();
  const float left = 0.25f;
  const float width = 1.0f / 32.0f;
  for (int i = 0; i < 12; ++i) {
    // Each piece is 0.04 of a column wide and starts 0.05 after the last, so gaps remain and all
    // twelve end within the column, at 0.59 of its width.
    const float from = left + width * 0.05f * static_cast<float>(i);
    buffer.AddEdge({from, 0.1f * static_cast<float>(i)}, {from + width * 0.04f, 0.1f * static_cast<float>(i)});
  }
  EXPECT_EQ(buffer.Spans(40).size(), 9u);
}

TEST(HorizonBufferTest, EdgesBehindTheCameraOrBesideTheViewAddNothingAndOthersAreClipped) {
  HorizonBuffer buffer = Straight();
  const Vector3 behind[] = {{-5.0f, 10.0f, -2.0f}, {5.0f, 10.0f, -3.0f}};
  buffer.AddPolyline(behind, 2);
  // These points project to X = 2.5 and 3, both beyond the right side at 1.
  const Vector3 right[] = {{5.0f, 10.0f, 2.0f}, {9.0f, 10.0f, 3.0f}};
  buffer.AddPolyline(right, 2);
  for (int column = 0; column < HorizonBuffer::kColumns; ++column) {
    EXPECT_EQ(buffer.Height(0, column), HorizonBuffer::kNone);
    EXPECT_TRUE(buffer.Spans(column).empty());
  }
  // From behind the camera to far ahead: only the part beyond z = 1 counts.
  Vector3 a{0.0f, 1.0f, -10.0f};
  Vector3 b{0.0f, 1.0f, 10.0f};
  // ClipEdge moves the end points in place: first to the plane z = 1, and in the next case to the
  // sides, where x equals z or -z.
  ASSERT_TRUE(HorizonBuffer::ClipEdge(a, b));
  EXPECT_EQ(a.z, 1.0f);
  Vector3 c{-20.0f, 1.0f, 10.0f};
  Vector3 d{20.0f, 1.0f, 10.0f};
  ASSERT_TRUE(HorizonBuffer::ClipEdge(c, d));
  EXPECT_EQ(c.x, -10.0f);
  EXPECT_EQ(d.x, 10.0f);
  Vector3 e{0.0f, 0.0f, 0.5f};
  Vector3 f{0.1f, 0.0f, 0.2f};
  EXPECT_FALSE(HorizonBuffer::ClipEdge(e, f));
  // A wall across the view raises columns 1 to 63 of the current row.
  const Vector3 wall[] = {{-20.0f, 5.0f, 10.0f}, {20.0f, 5.0f, 10.0f}};
  buffer.AddPolyline(wall, 2);
  EXPECT_EQ(buffer.Height(0, 0), HorizonBuffer::kNone);
  for (int column = 1; column < HorizonBuffer::kColumns; ++column) EXPECT_EQ(buffer.Height(0, column), 0.5f);
}

TEST(HorizonBufferTest, AnObjectIsHiddenOnlyWithItsPositionAndItsModelTop) {
  HorizonBuffer buffer = Straight();
  for (int row = 0; row < 3; ++row) {
    Wall(buffer, 0.1f);
    buffer.NextRow();
  }
  const Matrix4 placed{kIdentityMatrix3, {0.0f, 0.0f, 50.0f}};
  const Matrix4 toHorizon = Matrix34Multiply(buffer.ToHorizonTransform(), placed);
  EXPECT_TRUE(buffer.IsObjectHidden({0.0f, 0.0f, 50.0f}, toHorizon, {-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}));
  // A model top at 9 m projects to about 9 / 50 = 0.18, above the horizon at 0.1, while 2 m gives
  // about 0.04.
  EXPECT_FALSE(buffer.IsObjectHidden({0.0f, 0.0f, 50.0f}, toHorizon, {-1.0f, 0.0f, -1.0f}, {1.0f, 9.0f, 1.0f}));
  EXPECT_FALSE(buffer.IsObjectHidden({0.0f, 20.0f, 50.0f}, toHorizon, {-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}))
      << "its position is above the horizon";
  // A model's outline raises the horizon as terrain does.
  HorizonBuffer outlined = Straight();
  const Vector3 points[] = {{-30.0f, 10.0f, 0.0f}, {30.0f, 10.0f, 0.0f}};
  // The second edge names point 7 though just two points are passed; it must add nothing.
  const OccluderEdge edges[] = {{0, 1}, {0, 7}};
  outlined.AddModelEdges(Matrix34Multiply(outlined.ToHorizonTransform(), placed), points, 2, edges, 2);
  // The valid edge lies at 10 / 50 = 0.2 and spans X from -0.6 to 0.6, which covers column 32
  // whole.
  EXPECT_NEAR(outlined.Height(0, 32), 0.2f, 1e-6f);
}

}  // namespace
}  // namespace vorn::test
