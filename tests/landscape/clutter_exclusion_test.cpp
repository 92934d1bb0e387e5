/*
 * Walkable objects clear ground clutter from a mask with one byte per terrain point, where 0 means
 * that nothing grows. The fixture fills the mask with 1, places objects that have a radius but no
 * geometry, and lists the points that turned 0. An ordinary placement updates the mask and drops
 * cached clutter at once, while a bulk placement leaves both alone until a refresh or rebuild. The
 * cases cover size and kind limits, the grid's edge, a full rebuild, road cells and the cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "landscape/clutter_cache.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "tests/landscape/landscape_fixture.h"

namespace {

class WalkableObject : public PlainStaticObject {
 public:
  // Kind and position are set here, before AddObject sees the object, because clearing depends on
  // both.
  WalkableObject(LODShape* shape, ObjectKind kind, const Vector3& position) : PlainStaticObject(shape, {-1, 1}) {
    SetKind(kind);
    Matrix4 transform;
    transform.SetIdentity();
    transform.SetTranslation(position);
    SetTransform(transform);
  }
};

Ref<LODShape> Walkable(float radius) {
  Ref<LODShape> shape(new LODShape);
  shape->boundingSphere = radius;
  // A roadway level is what makes the shape walkable here; the bounding sphere alone gives its
  // extent.
  shape->roadwayLevel = 0;
  return shape;
}

class ClutterExclusionTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    // 8 land cells of 50 m over 64 terrain points of 6.25 m.
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 64, 64, 50.0f));
    landscape_->ResetClutterMask();
    // Both grids start at 1 everywhere, so a 0 found later comes from clearing and not from the
    // terrain's own flags.
    landscape_->_terrainCellFlags.Fill(1);
    landscape_->_clutterMask.Fill(1);
  }
  // The cleared terrain points, as "x,z".
  std::vector<std::string> Cleared() const {
    std::vector<std::string> cleared;
    const Array2D<uint8_t>& mask = landscape_->_clutterMask;
    // Points are listed row by row, z outside and x inside. Tests compare the list in this order
    // and take its front and back as the lowest and highest corners.
    for (int z = 0; z < mask.Height(); ++z) {
      for (int x = 0; x < mask.Width(); ++x) {
        if (mask(x, z) == 0) cleared.push_back(std::to_string(x) + "," + std::to_string(z));
      }
    }
    return cleared;
  }
  // The fixture keeps a reference to shape and object, so both live as long as the test. With bulk
  // set, the object is filed without touching mask or cache.
  Ref<Object> Place(float radius, ObjectKind kind, const Vector3& position, bool bulk = false) {
    shapes_.push_back(Walkable(radius));
    Ref<Object> object(new WalkableObject(shapes_.back().Get(), kind, position));
    landscape_->AddObject(*object, nullptr, nullptr, bulk);
    objects_.push_back(object);
    return object;
  }

  Landscape* landscape_ = nullptr;
  std::vector<Ref<LODShape>> shapes_;
  std::vector<Ref<Object>> objects_;
};

struct ClearingCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  float radius;
  ObjectKind kind;
  bool clears;
};

class ClutterUnderObjects : public ClutterExclusionTest, public testing::WithParamInterface<ClearingCase> {};

TEST_P(ClutterUnderObjects, AWalkableObjectOfFourMetresClearsItsRectangle) {
  const ClearingCase& c = GetParam();
  Place(c.radius, c.kind, Vector3(100, 0, 100));
  if (!c.clears) {
    EXPECT_TRUE(Cleared().empty());
    return;
  }
  // Rows and columns from nearest(96 / 6.25 - 0.5) = 15 to nearest(104 / 6.25 + 0.5) = 17.
  std::vector<std::string> expected;
  for (int z = 15; z <= 17; ++z) {
    for (int x = 15; x <= 17; ++x) expected.push_back(std::to_string(x) + "," + std::to_string(z));
  }
  EXPECT_EQ(Cleared(), expected);
}

// An effect counts with a tenth of its radius, so 40 m clears the same nine points as a 4 m
// object. A Primary object clears nothing, however large.
INSTANTIATE_TEST_SUITE_P(Cases, ClutterUnderObjects,
                         testing::Values(ClearingCase{"four_metres", 4.0f, ObjectKind::Temporary, true},
                                         ClearingCase{"just_under_four", 3.9f, ObjectKind::Temporary, false},
                                         ClearingCase{"an_effect_a_tenth", 40.0f, ObjectKind::Effect, true},
                                         ClearingCase{"a_world_file_object", 40.0f, ObjectKind::Primary, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClutterExclusionTest, ARectangleAtTheEdgeIsClampedIntoTheGrid) {
  // The circle spans x from -8 to 12 and z from 388 to 408 on a 400 m map. Unclamped, that is
  // columns -2 to 2 and rows 62 to 66; clamping leaves 0 to 2 and 62 to 63.
  Place(10.0f, ObjectKind::Temporary, Vector3(2, 0, 398));
  for (const std::string& point : Cleared()) {
    // stoi stops at the comma, so this reads x alone.
    const int x = std::stoi(point);
    const int z = std::stoi(point.substr(point.find(',') + 1));
    EXPECT_LE(x, 2);
    EXPECT_GE(z, 62);
    EXPECT_LE(z, 63);
  }
  EXPECT_FALSE(Cleared().empty());
}

TEST_F(ClutterExclusionTest, ARebuildIsAFreshCopyWithEveryCellRefreshed) {
  for (int z = 0; z < 64; ++z) {
    // The pattern gives values 0 to 4, so a plain fill cannot pass for a copy, and some points are
    // 0 before any object clears them.
    for (int x = 0; x < 64; ++x) landscape_->_terrainCellFlags(x, z) = static_cast<uint8_t>((x * 7 + z * 3) % 5);
  }
  // Filed in bulk: nothing cleared yet.
  Place(6.0f, ObjectKind::Temporary, Vector3(30, 0, 230), true);
  // A tenth of 50 m is 5 m, still above the four metre limit.
  Place(50.0f, ObjectKind::Effect, Vector3(330, 0, 30), true);
  Place(8.0f, ObjectKind::Temporary, Vector3(390, 0, 390), true);
  landscape_->_clutterMask.Fill(9);

  // The expected mask is built the long way, a copy of the flags followed by a refresh of each
  // land cell.
  landscape_->_clutterMask = landscape_->_terrainCellFlags;
  for (int z = 0; z < 8; ++z) {
    for (int x = 0; x < 8; ++x) landscape_->RefreshClutterExclusion(x, z);
  }
  const Array2D<uint8_t> expected = landscape_->_clutterMask;
  // 9 is outside the pattern's values, so a point the rebuild fails to write shows up as a
  // mismatch.
  landscape_->_clutterMask.Fill(9);

  landscape_->RebuildClutterExclusion();
  int cleared = 0;
  for (int z = 0; z < 64; ++z) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(landscape_->_clutterMask(x, z), expected(x, z)) << x << "," << z;
      // Counts only points that an object cleared, not those whose flag was 0 already. At least
      // one is needed, or the comparison would prove no more than the copy.
      cleared += landscape_->_terrainCellFlags(x, z) != 0 && expected(x, z) == 0;
    }
  }
  EXPECT_GT(cleared, 0);
}

TEST_F(ClutterExclusionTest, ARoadCellClearsItsWholeAreaOnlyForOlderFilesLoadedOnDemand) {
  landscape_->_objectCellFlags(2, 3) = 0x10;
  // A 10 m object would clear its rectangle elsewhere, but in the middle of this flagged cell it
  // clears nothing.
  Place(10.0f, ObjectKind::Temporary, Vector3(125, 0, 175));
  EXPECT_TRUE(Cleared().empty());

  landscape_->_objectsOnDemand = true;
  landscape_->_worldVersion = 19;
  // Changing the fields does not touch the mask, so the cell is refreshed by hand. A land cell is
  // 8 terrain cells wide, which makes 9 points a side with both edges, 81 in all.
  landscape_->RefreshClutterExclusion(2, 3);
  const std::vector<std::string> cleared = Cleared();
  // Points 16 to 24 by 24 to 32: the cell and its far edges.
  EXPECT_EQ(cleared.size(), 81u);
  EXPECT_EQ(cleared.front(), "16,24");
  EXPECT_EQ(cleared.back(), "24,32");
}

TEST_F(ClutterExclusionTest, ANewWalkableObjectDropsTheCachedClutterOfTheCellsUnderIt) {
  GroundClutterCache& cache = *landscape_->ClutterCache();
  for (int x = 12; x <= 19; ++x) cache.Insert(Ref<GroundClutterCacheItem>(new GroundClutterCacheItem(x, 16)));
  // Row 18 is one past the rows 14 to 17 that the object reaches, so this item must survive
  // although its column is within reach.
  cache.Insert(Ref<GroundClutterCacheItem>(new GroundClutterCacheItem(16, 18)));
  // Placed in bulk (a world file's cell) nothing is dropped.
  Place(7.0f, ObjectKind::Temporary, Vector3(100, 0, 100), true);
  EXPECT_EQ(cache.ListedCount(), 9);
  // Its circle of 7 m about (100, 100) touches terrain cells 14 to 17
  // (nearest(93 / 6.25 - 0.5) and nearest(107 / 6.25 - 0.5)) both ways.
  Place(7.0f, ObjectKind::Temporary, Vector3(100, 0, 100));
  std::vector<int> kept;
  for (int x = 12; x <= 19; ++x) {
    if (cache.Find(x, 16) != nullptr) kept.push_back(x);
  }
  // Row 16 is within reach, so only the columns decide: 14 to 17 are dropped and two on either
  // side stay.
  EXPECT_EQ(kept, (std::vector<int>{12, 13, 18, 19}));
  EXPECT_NE(cache.Find(16, 18), nullptr);
}

}  // namespace
