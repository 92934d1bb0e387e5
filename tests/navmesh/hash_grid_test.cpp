#include "navmesh/hash_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zrn::HashGridLevel;
using zrn::HashGridObject;
using zrn::HSHashGrid;

class GridDisc final : public HashGridObject {
 public:
  GridDisc(float x, float z, float radius) : x_(x), z_(z), radius_(radius) {}
  bool OverlapsRect(float minX, float minZ, float maxX, float maxZ) const override {
    return zrn::SquareOverlapsRect(x_, z_, radius_, minX, minZ, maxX, maxZ);
  }
  void Place(float x, float z) { x_ = x, z_ = z; }

 private:
  float x_, z_, radius_;
};

HSHashGrid<HashGridObject> MakeGrid() { return HSHashGrid<HashGridObject>(256, 256, 2.0f, 2.0f); }

std::vector<HashGridObject*> Query(const HSHashGrid<HashGridObject>& grid, float minX, float minZ,
                                   float maxX, float maxZ, uint32_t capacity = 60) {
  std::vector<HashGridObject*> out(capacity);
  out.resize(grid.QueryObjects(minX, minZ, maxX, maxZ, out.data(), capacity));
  return out;
}

TEST(HashGridLevelTest, NegativeCoordinatesFollowTheWrappedTruncationRule) {
  const HashGridLevel level(256, 256, 2.0f);
  struct Case {
    float x;
    uint32_t column;
  };
  const Case cases[] = {
      {0.0f, 0},   {1.9f, 0},   {2.0f, 1},    {-0.5f, 255},
      // An exact negative multiple lands one below its floor.
      {-2.0f, 254}, {-2.5f, 254}, {512.0f, 0}, {513.0f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(level.Column(c.x), c.column) << c.x;
}

TEST(HashGridTest, RectangleScansItsColumnsUpToTheOnePastMaxPlusOne) {
  auto grid = MakeGrid();
  GridDisc disc(0.5f, 0.5f, 0.5f);
  grid.Insert(disc, 0.5f, 0.5f, 1.0f, 0);
  struct Case {
    float minX, maxX;
    bool found;
  };
  const Case cases[] = {
      // maxX + 1 falls into the start column: nothing scanned.
      {0.2f, 0.5f, false},
      {0.0f, 2.5f, true},
      // The end column wraps round to the start column.
      {0.0f, 511.0f, false},
      {0.0f, 509.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Query(grid, c.minX, 0.0f, c.maxX, 2.5f).size(), c.found ? 1u : 0u) << c.maxX;
  }
}

TEST(HashGridTest, ObjectsAWrapApartShareACellButOnlyTheOverlappingOneIsFound) {
  auto grid = MakeGrid();
  GridDisc near(1.0f, 1.0f, 0.5f);
  GridDisc far(1.0f + 512.0f, 1.0f - 512.0f, 0.5f);
  grid.Insert(near, 1.0f, 1.0f, 1.0f, 0);
  grid.Insert(far, 1.0f + 512.0f, 1.0f - 512.0f, 1.0f, 1);
  ASSERT_EQ(near.CellIndex(), far.CellIndex());
  ASSERT_EQ(grid.LevelAt(0).CellCount(near.CellIndex()), 2);
  const auto found = Query(grid, 0.0f, 0.0f, 2.0f, 2.0f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &near);
  EXPECT_EQ(far.Kind(), 1);
}

TEST(HashGridTest, FullOutputInACoarseLevelSkipsTheFinerLevels) {
  auto grid = MakeGrid();
  GridDisc fine(1.0f, 1.0f, 0.5f);
  GridDisc coarse(1.0f, 1.0f, 3.0f);
  grid.Insert(fine, 1.0f, 1.0f, 1.0f, 0);
  grid.Insert(coarse, 1.0f, 1.0f, 6.0f, 1);
  ASSERT_EQ(grid.LevelCount(), 2u);
  // The rectangle reaches the second column of the coarse level (cells of 8).
  const auto one = Query(grid, 0.0f, 0.0f, 8.0f, 8.0f, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], &coarse);
  const auto both = Query(grid, 0.0f, 0.0f, 8.0f, 8.0f);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], &coarse);
  EXPECT_EQ(both[1], &fine);
}

TEST(HashGridTest, LevelsAreMadeForEachSizeAsTheSizesArrive) {
  struct Case {
    std::vector<float> sizes;
    std::vector<float> cellSizeOfEach;
  };
  const Case cases[] = {
      {{1.0f, 2.0f, 2.1f, 4.5f}, {2.0f, 4.0f, 4.0f, 8.0f}},
      // The first level has exactly the first size; the next of that size
      // gets a level twice as coarse.
      {{3.0f, 3.0f}, {3.0f, 6.0f}},
      {{2.0f, 2.0f}, {2.0f, 4.0f}},
      // A small size below every level makes a finer level in front.
      {{8.0f, 1.0f, 0.3f}, {8.0f, 2.0f, 0.5f}},
      // Sizes that are not positive numbers count as the smallest cell size.
      {{0.0f, -4.0f}, {2.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    auto grid = MakeGrid();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_FLOAT_EQ(grid.FindOrCreateLevel(c.sizes[i]).CellSize(), c.cellSizeOfEach[i])
          << "object " << i << " of size " << c.sizes[i];
    }
    for (size_t i = 1; i < grid.LevelCount(); ++i) {
      EXPECT_LT(grid.LevelAt(i - 1).CellSize(), grid.LevelAt(i).CellSize());
    }
  }
}

TEST(HashGridTest, MoveRelinksRemoveAndDestructionLeaveTheCell) {
  auto grid = MakeGrid();
  GridDisc a(1.0f, 1.0f, 0.5f);
  auto b = std::make_unique<GridDisc>(1.5f, 1.0f, 0.5f);
  GridDisc c(1.2f, 1.0f, 0.5f);
  grid.Insert(a, 1.0f, 1.0f, 1.0f, 0);
  grid.Insert(*b, 1.5f, 1.0f, 1.0f, 0);
  grid.Insert(c, 1.2f, 1.0f, 1.0f, 0);
  const uint32_t cell = a.CellIndex();

  // The middle object dies: its neighbours stay linked.
  b.reset();
  EXPECT_EQ(grid.LevelAt(0).CellCount(cell), 2);
  EXPECT_EQ(Query(grid, 0.0f, 0.0f, 2.0f, 2.0f).size(), 2u);

  a.Place(9.0f, 1.0f);
  grid.Move(a, 9.0f, 1.0f);
  EXPECT_NE(a.CellIndex(), cell);
  EXPECT_EQ(grid.LevelAt(0).CellCount(cell), 1);
  const auto moved = Query(grid, 8.0f, 0.0f, 10.0f, 2.0f);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], &a);

  grid.Remove(c);
  EXPECT_EQ(c.Level(), nullptr);
  EXPECT_TRUE(Query(grid, 0.0f, 0.0f, 2.0f, 2.0f).empty());
}

TEST(HashGridTest, AMoveByAWholeWrapKeepsTheCellButIsFoundOnlyWhereTheObjectNowIs) {
  auto grid = MakeGrid();
  GridDisc disc(1.0f, 1.0f, 0.5f);
  grid.Insert(disc, 1.0f, 1.0f, 1.0f, 0);
  const uint32_t cell = disc.CellIndex();
  disc.Place(1.0f + 512.0f, 1.0f);
  grid.Move(disc, 1.0f + 512.0f, 1.0f);
  ASSERT_EQ(disc.CellIndex(), cell);
  EXPECT_EQ(Query(grid, 512.0f, 0.0f, 514.0f, 2.0f).size(), 1u);
  // Its stale place a wrap back is not asked of it any more.
  EXPECT_TRUE(Query(grid, 0.0f, 0.0f, 2.0f, 2.0f).empty());
}

TEST(HashGridTest, ARectangleWiderThanHalfTheTableStillFindsWhatItOverlapsPastTheWrap) {
  auto grid = MakeGrid();
  // Column 260 wraps onto column 4, which a rectangle from 0 to 600 m
  // scans (its end column, 300, wraps to 44).
  GridDisc disc(520.0f, 1.0f, 0.5f);
  grid.Insert(disc, 520.0f, 1.0f, 1.0f, 0);
  const auto found = Query(grid, 0.0f, 0.0f, 599.0f, 2.0f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &disc);
}

TEST(HashGridTest, ACellEmptiedAndFilledAgainIsScannedAgain) {
  auto grid = MakeGrid();
  struct Case {
    float x, z;
  };
  // Cells at the table's corners and next to each other in both directions.
  const Case cases[] = {{1.0f, 1.0f},     {3.0f, 1.0f},   {1.0f, 3.0f},
                        {511.0f, 511.0f}, {-1.0f, -1.0f}, {129.0f, 255.0f}};
  for (const Case& c : cases) {
    GridDisc disc(c.x, c.z, 0.5f);
    grid.Insert(disc, c.x, c.z, 1.0f, 0);
    EXPECT_EQ(Query(grid, c.x - 1.0f, c.z - 1.0f, c.x + 1.0f, c.z + 1.0f).size(), 1u)
        << c.x << ", " << c.z;
    grid.Remove(disc);
    EXPECT_TRUE(Query(grid, c.x - 1.0f, c.z - 1.0f, c.x + 1.0f, c.z + 1.0f).empty())
        << c.x << ", " << c.z;
    grid.Insert(disc, c.x, c.z, 1.0f, 0);
    EXPECT_EQ(Query(grid, c.x - 1.0f, c.z - 1.0f, c.x + 1.0f, c.z + 1.0f).size(), 1u)
        << c.x << ", " << c.z;
    // A neighbour leaving its own cell leaves this one's bit alone.
    GridDisc neighbour(c.x + 2.0f, c.z, 0.5f);
    grid.Insert(neighbour, c.x + 2.0f, c.z, 1.0f, 0);
    grid.Remove(neighbour);
    EXPECT_EQ(Query(grid, c.x - 1.0f, c.z - 1.0f, c.x + 1.0f, c.z + 1.0f).size(), 1u)
        << c.x << ", " << c.z;
    grid.Remove(disc);
  }
}

}  // namespace
