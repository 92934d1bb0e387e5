/*
 * Checks which boxes an occluder list reports as hidden from a camera at the origin, and when it
 * refuses a new occluder. The tests first add boxes or polygons, each call returning whether the
 * occluder was taken, then ask about world-space boxes. Items and their planes come from two
 * limited pools that Clear empties. A query goes either to the whole list or, through SelectFor
 * and IsVisibleAmong, to the pairs chosen beforehand for a cell, and both ways must agree.
 */
#include "world/occluder_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn::test {
namespace {

const Vector3 kCamera{0.0f, 0.0f, 0.0f};

// A wall 20 m wide, 10 m high and 1 m deep, 10 m ahead of the camera.
bool AddWall(OccluderList& list, float x = 0.0f, int n = -1, const Vector3& camera = kCamera) {
  // The matrix moves the local depth 0..1 to z = 10..11. Seen from the origin, the front face then
  // covers |x| <= z and |y| <= z / 2 behind it, which the expected results below rest on.
  return list.AddBox(camera, Matrix4{kIdentityMatrix3, {x, 0.0f, 10.0f}}, {-10.0f, -5.0f, 0.0f},
                     {10.0f, 5.0f, 1.0f}, nullptr, 0, n);
}

TEST(OccluderListTest, ABoxOccluderHidesWhatLiesWhollyBehindIt) {
  OccluderList list;
  ASSERT_TRUE(AddWall(list));
  EXPECT_EQ(list.ItemCount(), 1);
  struct Case {
    Vector3 min;
    Vector3 max;
    bool visible;
  };
  // At z = 20 the wall covers x to 20 and y to 10, at z = 100 it covers 100 and 50. So the box
  // reaching 19 by 9 at z = 100 is hidden, while x = 30 at z = 20 sticks out. A box starting at z
  // = 8 is visible although most of it lies behind the wall.
  const Case cases[] = {
      {{-1.0f, -1.0f, 20.0f}, {1.0f, 1.0f, 22.0f}, false},
      {{-1.0f, -1.0f, 5.0f}, {1.0f, 1.0f, 6.0f}, true},
      {{-1.0f, -1.0f, 8.0f}, {1.0f, 1.0f, 22.0f}, true},
      {{30.0f, -1.0f, 20.0f}, {32.0f, 1.0f, 22.0f}, true},
      // Behind the wall but reaching past its silhouette.
      {{-1.0f, -1.0f, 20.0f}, {1.0f, 30.0f, 22.0f}, true},
      {{-19.0f, -9.0f, 100.0f}, {19.0f, 9.0f, 101.0f}, false},
      {{-1.0f, -1.0f, -30.0f}, {1.0f, 1.0f, -20.0f}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.IsVisible(c.min, c.max), c.visible) << c.min.x << " " << c.min.y << " " << c.min.z;
  }
}

TEST(OccluderListTest, ABoxHoldingTheCameraIsNeverAnOccluder) {
  OccluderList list;
  EXPECT_FALSE(AddWall(list, 0.0f, -1, {0.0f, 0.0f, 10.5f}));
  // The point (10, 5, 11) is the box's far upper corner, so the boundary counts as inside.
  EXPECT_FALSE(AddWall(list, 0.0f, -1, {10.0f, 5.0f, 11.0f})) << "on its corner";
  EXPECT_EQ(list.ItemCount(), 0);
}

TEST(OccluderListTest, AnObjectInsideAFlaggedItemsBoxIsNotHiddenByIt) {
  OccluderList list;
  ASSERT_TRUE(AddWall(list));
  // z = 10.4..10.9 lies wholly within the wall's 10..11 and is exempt. The next box starts inside
  // but ends at 11.5, and partial overlap is not enough for the exemption.
  EXPECT_TRUE(list.IsVisible({-1.0f, -1.0f, 10.4f}, {1.0f, 1.0f, 10.9f})) << "the wall's own parts";
  EXPECT_FALSE(list.IsVisible({-1.0f, -1.0f, 10.9f}, {1.0f, 1.0f, 11.5f})) << "reaching out of it";
}

TEST(OccluderListTest, Occluder257IsRefusedAndSoIsOneWhosePlanesDoNotFit) {
  OccluderList list;
  // n = 0: no earlier item is asked whether it hides the new one.
  int added = 0;
  // The temporary vector lives until the end of the full expression, so its data stays valid
  // during the call. Each bool result counts as 0 or 1.
  for (int i = 0; i < 300; ++i) added += list.AddPolygon(kCamera, std::vector<Vector3>{
      {-1.0f + i, -1.0f, 10.0f}, {1.0f + i, -1.0f, 10.0f}, {1.0f + i, 1.0f, 10.0f}}.data(), 3, nullptr, 0, 0);
  EXPECT_EQ(added, OccluderList::kMaxItems);
  EXPECT_EQ(list.ItemCount(), OccluderList::kMaxItems);

  // Both pools must be empty again, or the triangles' planes would lower the count expected below.
  list.Clear();
  // Polygons of 63 edges take 64 planes each: the pool takes 32 of them.
  std::vector<Vector3> many;
  for (int k = 0; k < 63; ++k) {
    const float angle = 6.2831853f * static_cast<float>(k) / 63.0f;
    many.push_back({std::sin(angle), std::cos(angle), 10.0f});
  }
  added = 0;
  for (int i = 0; i < 40; ++i) added += list.AddPolygon(kCamera, many.data(), 63, nullptr, 0, 0);
  EXPECT_EQ(added, OccluderList::kMaxPlanes / 64);
  EXPECT_EQ(list.PlaneCount(), OccluderList::kMaxPlanes);
  // With n = 0 no earlier item can be the cause of the refusal, which leaves the full plane pool.
  EXPECT_FALSE(AddWall(list, 0.0f, 0)) << "no plane left";
  EXPECT_LE(list.PlaneCount(), OccluderList::kMaxPlanes);
}

TEST(OccluderListTest, AnOccluderAlreadyHiddenOrOutsideTheFrustumIsNotAdded) {
  OccluderList list;
  ASSERT_TRUE(AddWall(list));
  // At z = 40 the wall covers 40 by 20, so this 2 m box is hidden by it and would add nothing.
  EXPECT_FALSE(list.AddBox(kCamera, Matrix4{kIdentityMatrix3, {0.0f, 0.0f, 40.0f}}, {-1.0f, -1.0f, 0.0f},
                           {1.0f, 1.0f, 1.0f}, nullptr, 0, -1));
  EXPECT_TRUE(list.AddBox(kCamera, Matrix4{kIdentityMatrix3, {0.0f, 0.0f, 40.0f}}, {-1.0f, -1.0f, 0.0f},
                          {1.0f, 1.0f, 1.0f}, nullptr, 0, 0))
      << "n = 0 asks no earlier item";
  class Nothing final : public OccluderFrustum {
   public:
    // The answer depends on the flags alone, so adding the same box with 7 and then with 1 shows
    // that the caller's flags reach the frustum.
    bool IsOutside(const Vector3&, const Vector3&, uint32_t flags) const override { return flags == 7; }
  } frustum;
  EXPECT_FALSE(list.AddBox(kCamera, Matrix4{kIdentityMatrix3, {50.0f, 0.0f, 10.0f}}, {-1.0f, -1.0f, 0.0f},
                           {1.0f, 1.0f, 1.0f}, &frustum, 7, -1));
  EXPECT_TRUE(list.AddBox(kCamera, Matrix4{kIdentityMatrix3, {50.0f, 0.0f, 10.0f}}, {-1.0f, -1.0f, 0.0f},
                          {1.0f, 1.0f, 1.0f}, &frustum, 1, -1));
}

TEST(OccluderListTest, APolygonHidesWhatLiesBehindItFromEitherSide) {
  for (const float side : {1.0f, -1.0f}) {
    OccluderList list;
    std::vector<Vector3> square{{-5.0f, -5.0f, 10.0f}, {5.0f, -5.0f, 10.0f}, {5.0f, 5.0f, 10.0f},
                                {-5.0f, 5.0f, 10.0f}};
    // Reversing the corners flips the winding. The results must stay the same, as a polygon has no
    // back side here.
    if (side < 0.0f) square = {square[3], square[2], square[1], square[0]};
    ASSERT_TRUE(list.AddPolygon(kCamera, square.data(), 4, nullptr, 0, -1));
    // One plane for each of the four edges and one for the polygon itself.
    EXPECT_EQ(list.PlaneCount(), 5);
    EXPECT_FALSE(list.IsVisible({-1.0f, -1.0f, 20.0f}, {1.0f, 1.0f, 21.0f}));
    EXPECT_TRUE(list.IsVisible({-1.0f, -1.0f, 5.0f}, {1.0f, 1.0f, 6.0f}));
    EXPECT_TRUE(list.IsVisible({-1.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 12.0f})) << "through the polygon";
    // This camera lies in the polygon's own plane z = 10, so there is no volume behind it to hide
    // anything.
    EXPECT_FALSE(list.AddPolygon({0.0f, 0.0f, 10.0f}, square.data(), 4, nullptr, 0, -1)) << "seen edge on";
  }
}

TEST(OccluderListTest, ACellSelectsTheItemsThatMayHideItsObjects) {
  OccluderList list;
  ASSERT_TRUE(AddWall(list));
  ASSERT_TRUE(AddWall(list, 200.0f));
  std::vector<OccluderList::Selected> pairs(256);
  // The whole cell is behind the first wall, so -1 replaces a count and its objects need no test
  // of their own.
  EXPECT_EQ(list.SelectFor({-1.0f, -1.0f, 20.0f}, {1.0f, 1.0f, 22.0f}, pairs.data(), 256), -1);
  const Vector3 cellMin{-30.0f, -2.0f, 20.0f};
  const Vector3 cellMax{30.0f, 2.0f, 40.0f};
  const int count = list.SelectFor(cellMin, cellMax, pairs.data(), 256);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(pairs[0].item, 0);
  EXPECT_NE(pairs[0].mask, 0u);
  // All three lie inside the cell, as the selection holds only for such objects. The second
  // crosses the edge of the shadow: at z = 25 the wall covers x to 25, but the object reaches 26
  // and is visible.
  const struct {
    Vector3 min;
    Vector3 max;
  } objects[] = {{{-1.0f, -1.0f, 25.0f}, {1.0f, 1.0f, 26.0f}},
                 {{25.0f, -1.0f, 25.0f}, {26.0f, 1.0f, 26.0f}},
                 {{-1.0f, -1.0f, 30.0f}, {1.0f, 1.0f, 31.0f}}};
  for (const auto& object : objects) {
    EXPECT_EQ(list.IsVisibleAmong(object.min, object.max, pairs.data(), count),
              list.IsVisible(object.min, object.max));
  }
  // The list would hide this object, but with no pairs there is nothing to hide it.
  EXPECT_TRUE(list.IsVisibleAmong(objects[0].min, objects[0].max, pairs.data(), 0));
  EXPECT_EQ(list.SelectFor(cellMin, cellMax, pairs.data(), 1), 1) << "written while room is left";
  const int64_t before = list.Visits();
  list.IsVisible(objects[1].min, objects[1].max);
  // Neither wall hides this object, so both are asked before it counts as visible.
  EXPECT_EQ(list.Visits() - before, 2);
  list.Clear();
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.PlaneCount(), 0);
  EXPECT_EQ(list.Visits(), 0);
}

}  // namespace
}  // namespace vorn::test
