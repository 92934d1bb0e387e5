// The grid broadphase: which cells a box covers, entries coming to rest
// in the fixed trees and back, teleports, the wide trees, the pair set of
// random scenes between exact and enlarged overlaps, queries answering as
// Bullet's own broadphase does, and a stepped scene's contacts and poses
// equal to those with Bullet's broadphase.

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "src/physics/grid_broadphase.h"

namespace zrn {
namespace grid_broadphase_test {

// Bounds of 1024 m: cells of one metre.
const btVector3 kSmallMin(0, 0, 0);
// Cells are numbered 0 to 1023 along x and z, so with these bounds a cell index is simply the
// coordinate rounded down: 5.8 lies in cell 5.
const btVector3 kSmallMax(1024, 100, 1024);

// The grid makes the proxies, and the vector lists those still alive. The destructor body gives
// them back while grid and dispatcher still exist, so a test that destroys one itself must also
// take it off the list.
class GridTest : public testing::Test {
 protected:
  GridTest() { grid.SetBounds(kSmallMin, kSmallMax); }
  ~GridTest() override {
    for (btBroadphaseProxy* proxy : proxies) grid.destroyProxy(proxy, &dispatcher);
  }
  // Group 1 with mask -1 passes Bullet's pair filter in both directions, so whether two entries
  // pair depends on their boxes alone.
  btBroadphaseProxy* Add(const btVector3& minimum, const btVector3& maximum) {
    proxies.push_back(grid.createProxy(minimum, maximum, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    return proxies.back();
  }
  // Passes enough for the optimising walk to meet every cell once.
  void WalkEveryCell() {
    // The loop runs kCellCount / 2000 + 1 times; the extra pass makes up for the remainder the
    // integer division drops. That is enough as long as a pass visits at least 2000 cells, so the
    // two numbers have to change together.
    for (int pass = 0; pass <= GridBroadphase::kCellCount / 2000; ++pass) grid.calculateOverlappingPairs(&dispatcher);
  }
  bool Paired(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    // Asks the pair cache, not the boxes: a pair whose boxes have separated can still answer true
    // until a pass has cleaned it up.
    return grid.getOverlappingPairCache()->findPair(a, b) != nullptr;
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  GridBroadphase grid;
  std::vector<btBroadphaseProxy*> proxies;
};

TEST_F(GridTest, ABoxCoversTheCellsOfItsCornersIndices) {
  struct Case {
    const char* what;
    btVector3 minimum, maximum;
    int x0, z0, x1, z1;
  };
  // Both corner cells are included. A maximum of exactly 4.0 falls into cell 4, so the box covers
  // 3 and 4, while 3.9999 stays in 3. Coordinates outside the bounds are clamped: 2000 becomes
  // cell 1023 and -50 cell 0.
  const Case cases[] = {
      {"inside one cell", {3.2f, 0, 5.2f}, {3.8f, 1, 5.8f}, 3, 5, 3, 5},
      {"maximum exactly on the next cell's border", {3.2f, 0, 5.2f}, {4.0f, 1, 5.8f}, 3, 5, 4, 5},
      {"maximum just short of the border", {3.2f, 0, 5.2f}, {3.9999f, 1, 5.8f}, 3, 5, 3, 5},
      {"minimum exactly on a border", {4.0f, 0, 5.0f}, {4.5f, 1, 5.5f}, 4, 5, 4, 5},
      {"spanning two by three cells", {7.5f, 0, 1.5f}, {8.5f, 1, 3.5f}, 7, 1, 8, 3},
      {"below the bounds: the border cells", {-50, 0, -3}, {-40, 1, 0.5f}, 0, 0, 0, 0},
      {"beyond the bounds: the far border", {2000, 0, 1023.5f}, {3000, 1, 5000}, 1023, 1023, 1023, 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    btBroadphaseProxy* const proxy = Add(c.minimum, c.maximum);
    // Looks one cell further on each side, so a box that takes too many cells fails too. For the
    // clamped cases this asks for cells -1 and 1024, which have to answer 0.
    for (int x = c.x0 - 1; x <= c.x1 + 1; ++x) {
      for (int z = c.z0 - 1; z <= c.z1 + 1; ++z) {
        const bool inside = x >= c.x0 && x <= c.x1 && z >= c.z0 && z <= c.z1;
        EXPECT_EQ(grid.CellLeaves(x, z, false), inside ? 1 : 0) << x << "," << z;
      }
    }
    // Destroyed and popped together, otherwise the fixture's destructor would destroy it a second
    // time. The next case also needs its cells without old leaves.
    grid.destroyProxy(proxy, &dispatcher);
    proxies.pop_back();
  }
  EXPECT_GT(grid.CellsInUse(), 0u) << "emptied cells wait for the optimising walk";
  WalkEveryCell();
  EXPECT_EQ(grid.CellsInUse(), 0u) << "an empty cell is freed";
}

TEST_F(GridTest, CellIndicesOfBadCoordinatesAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Converting a float that is too large or not a number to an integer is undefined in C++, so the
  // clamping has to come before the conversion.
  EXPECT_EQ(grid.CellIndexX(nan), 0);
  EXPECT_EQ(grid.CellIndexX(1e30f), 1023);
  EXPECT_EQ(grid.CellIndexZ(-1e30f), 0);
  // A box that is not finite gets no cells, and one later given a finite
  // box gets them.
  btBroadphaseProxy* const proxy = Add(btVector3(nan, 0, 0), btVector3(1, 1, 1));
  EXPECT_EQ(grid.CellsInUse(), 0u);
  grid.setAabb(proxy, btVector3(2.5f, 0, 2.5f), btVector3(2.6f, 1, 2.6f), &dispatcher);
  EXPECT_EQ(grid.CellLeaves(2, 2, false), 1);
  grid.setAabb(proxy, btVector3(2.5f, 0, 2.5f), btVector3(std::numeric_limits<float>::infinity(), 1, 2.6f),
               &dispatcher);
  EXPECT_EQ(grid.CellLeaves(2, 2, false), 1) << "a box that is not finite is refused";
  btVector3 minimum, maximum;
  grid.getAabb(proxy, minimum, maximum);
  EXPECT_EQ(maximum, btVector3(2.6f, 1, 2.6f));
}

// The third argument of CellLeaves picks the tree: true counts leaves at rest, false moving ones.
// Rest takes two passes without a move, and a move starts that count again.
TEST_F(GridTest, AnEntryRestsAfterTwoPassesAndMovesBackWhenMoved) {
  btBroadphaseProxy* const proxy = Add(btVector3(10.2f, 0, 10.2f), btVector3(10.8f, 1, 10.8f));
  EXPECT_NE(GridBroadphase::StageOf(proxy), GridBroadphase::kFixedStage);
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_NE(GridBroadphase::StageOf(proxy), GridBroadphase::kFixedStage);
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_EQ(GridBroadphase::StageOf(proxy), GridBroadphase::kFixedStage);
  EXPECT_EQ(grid.CellLeaves(10, 10, true), 1);
  EXPECT_EQ(grid.CellLeaves(10, 10, false), 0);

  // Moved into the next cell as well: moving leaves in both cells.
  grid.setAabb(proxy, btVector3(10.6f, 0, 10.2f), btVector3(11.2f, 1, 10.8f), &dispatcher);
  EXPECT_NE(GridBroadphase::StageOf(proxy), GridBroadphase::kFixedStage);
  EXPECT_EQ(grid.CellLeaves(10, 10, true), 0);
  EXPECT_EQ(grid.CellLeaves(10, 10, false), 1);
  EXPECT_EQ(grid.CellLeaves(11, 10, false), 1);
  // A pass later it still moves; it rests after the second.
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_NE(GridBroadphase::StageOf(proxy), GridBroadphase::kFixedStage);
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_EQ(GridBroadphase::StageOf(proxy), GridBroadphase::kFixedStage);
  EXPECT_EQ(grid.CellLeaves(11, 10, true), 1);
}

TEST_F(GridTest, AnEntryMovedAfterTheBoundsChangedTakesTheCellsOfTheNewScale) {
  btBroadphaseProxy* const moved = Add(btVector3(1.5f, 0, 1.5f), btVector3(2.5f, 1, 2.5f));
  // Cells of two metres: the entry's box now lies in cells 0 and 1.
  grid.SetBounds(btVector3(0, 0, 0), btVector3(2048, 100, 2048));
  // With one-metre cells the entry lay in cells 1 and 2; now 1.51 / 2 and 2.51 / 2 give 0 and 1.
  // The move is only 0.01, less than the 0.05 a leaf is enlarged by, so staying inside the old
  // leaf must not be taken as a reason to keep the old cells.
  grid.setAabb(moved, btVector3(1.51f, 0, 1.51f), btVector3(2.51f, 1, 2.51f), &dispatcher);
  for (int x = 0; x <= 2; ++x) {
    for (int z = 0; z <= 2; ++z) EXPECT_EQ(grid.CellLeaves(x, z, false), x < 2 && z < 2 ? 1 : 0) << x << "," << z;
  }
  // An entry overlapping it in the cell it gained meets it.
  btBroadphaseProxy* const met = Add(btVector3(1.6f, 0, 1.6f), btVector3(1.8f, 1, 1.8f));
  EXPECT_TRUE(Paired(moved, met));
}

TEST_F(GridTest, ATeleportLeavesNoLeafBehind) {
  btBroadphaseProxy* const proxy = Add(btVector3(1.5f, 0, 1.5f), btVector3(2.5f, 1, 2.5f));
  btBroadphaseProxy* const neighbour = Add(btVector3(2.2f, 0, 2.2f), btVector3(2.8f, 1, 2.8f));
  EXPECT_TRUE(Paired(proxy, neighbour));
  EXPECT_EQ(grid.CellLeaves(2, 2, false), 2);
  // Old and new cells have none in common, so four leaves go and four others come. The one left in
  // cell 2, 2 is the neighbour's.
  grid.setAabb(proxy, btVector3(500.5f, 0, 600.5f), btVector3(501.5f, 1, 601.5f), &dispatcher);
  for (int x = 1; x <= 2; ++x) {
    for (int z = 1; z <= 2; ++z) EXPECT_EQ(grid.CellLeaves(x, z, false), x == 2 && z == 2 ? 1 : 0) << x << z;
  }
  EXPECT_EQ(grid.CellLeaves(500, 600, false) + grid.CellLeaves(501, 601, false), 2);
  // The stale pair goes with the clean-up of the next pass.
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_FALSE(Paired(proxy, neighbour));
  WalkEveryCell();
  // Cells 500 and 501 by 600 and 601 make four, and the neighbour's cell is the fifth. The cells
  // emptied by the teleport are freed by the walk, not by the move.
  EXPECT_EQ(grid.CellsInUse(), 5u) << "the emptied cells are freed";
}

TEST_F(GridTest, AWideEntryPairsWithEntriesAnywhereWithoutACellOfItsOwn) {
  btBroadphaseProxy* const small = Add(btVector3(700.2f, 0, 30.2f), btVector3(700.8f, 1, 30.8f));
  // The box reaches past the bounds on both axes. Kept per cell, it would need a leaf in every
  // cell of the grid; the wide tree holds it as one leaf instead.
  btBroadphaseProxy* const ground = Add(btVector3(-10, -1, -10), btVector3(2000, 0.5f, 2000));
  EXPECT_EQ(grid.WideLeaves(false), 1);
  EXPECT_EQ(grid.CellsInUse(), 1u) << "the wide entry has no cell of its own";
  EXPECT_TRUE(Paired(small, ground));
  btBroadphaseProxy* const later = Add(btVector3(10.2f, 0, 900.2f), btVector3(10.8f, 1, 900.8f));
  EXPECT_TRUE(Paired(later, ground));
  // Moved off the ground, the pair goes; the wide entry rests as others do.
  grid.setAabb(later, btVector3(10.2f, 5, 900.2f), btVector3(10.8f, 6, 900.8f), &dispatcher);
  grid.calculateOverlappingPairs(&dispatcher);
  grid.calculateOverlappingPairs(&dispatcher);
  EXPECT_FALSE(Paired(later, ground));
  EXPECT_EQ(grid.WideLeaves(true), 1);
  // A wide entry made narrow takes cells.
  grid.setAabb(ground, btVector3(5, 0, 5), btVector3(6.5f, 1, 6.5f), &dispatcher);
  EXPECT_EQ(grid.WideLeaves(false) + grid.WideLeaves(true), 0);
  EXPECT_EQ(grid.CellLeaves(6, 6, false), 1);
}

TEST_F(GridTest, TheBroadphaseBoxIsTheUnionOfAllTreesOrZero) {
  btVector3 minimum(1, 1, 1), maximum(1, 1, 1);
  grid.getBroadphaseAabb(minimum, maximum);
  EXPECT_EQ(minimum, btVector3(0, 0, 0));
  EXPECT_EQ(maximum, btVector3(0, 0, 0));
  Add(btVector3(3, 1, 4), btVector3(4, 2, 5));
  Add(btVector3(900, -2, 100), btVector3(901, 0, 101));
  grid.getBroadphaseAabb(minimum, maximum);
  // Each axis is taken separately: y runs from the second box's -2 to the first one's 2. The
  // values are exact, so the leaves' enlargement does not show.
  EXPECT_EQ(minimum, btVector3(3, -2, 4));
  EXPECT_EQ(maximum, btVector3(901, 2, 101));
}

TEST_F(GridTest, AnAabbQueryReportsEachEntryOnce) {
  struct Counter : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      seen.push_back(proxy);
      return true;
    }
    std::vector<const btBroadphaseProxy*> seen;
  };
  // This box lies in cells 0 to 20 on each axis, 441 of them, and the query covers them all, so
  // walking cells without remembering what was reported would give it many times.
  btBroadphaseProxy* const big = Add(btVector3(0.5f, 0, 0.5f), btVector3(20.5f, 1, 20.5f));
  btBroadphaseProxy* const ground = Add(btVector3(0, -1, 0), btVector3(1000, 0, 1000));
  Add(btVector3(50, 0, 50), btVector3(51, 1, 51));
  Counter counter;
  grid.aabbTest(btVector3(0, -0.5f, 0), btVector3(30, 0.5f, 30), counter);
  // The size is checked on the list, since the set below would hide a duplicate. The third box
  // starts at 50, beyond the query's end at 30.
  ASSERT_EQ(counter.seen.size(), 2u);
  EXPECT_EQ(std::set<const btBroadphaseProxy*>(counter.seen.begin(), counter.seen.end()),
            (std::set<const btBroadphaseProxy*>{big, ground}));
}

// Random boxes moving in small steps: after every pass each pair of boxes
// that overlap is known, and once the clean-up has walked every pair no
// pair is known whose boxes are further apart than the leaves' enlargement.
TEST_F(GridTest, ThePairSetLiesBetweenExactAndEnlargedOverlaps) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(100.0f, 140.0f);
  std::uniform_real_distribution<float> size(0.2f, 3.0f);
  std::uniform_real_distribution<float> step(-0.3f, 0.3f);
  struct Box {
    btBroadphaseProxy* proxy;
    btVector3 minimum, maximum;
  };
  std::vector<Box> boxes;
  for (int i = 0; i < 300; ++i) {
    const btVector3 at(place(random), place(random) * 0.05f, place(random));
    const btVector3 half(size(random), size(random), size(random));
    boxes.push_back({Add(at - half, at + half), at - half, at + half});
  }
  // Both boxes grow by margin, so boxes up to twice the margin apart still count as overlapping.
  // With 0 this is the exact test, in which touching faces count too.
  const auto overlap = [](const Box& a, const Box& b, float margin) {
    for (int axis = 0; axis < 3; ++axis) {
      if (a.minimum[axis] - margin > b.maximum[axis] + margin || b.minimum[axis] - margin > a.maximum[axis] + margin) {
        return false;
      }
    }
    return true;
  };
  // Tries each pair once, 300 * 299 / 2 = 44850 in all. A failing ASSERT leaves only this lambda,
  // and the test goes on after it.
  const auto expectLowerBound = [&] {
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        if (overlap(boxes[i], boxes[j], 0.0f)) {
          ASSERT_TRUE(Paired(boxes[i].proxy, boxes[j].proxy)) << i << " " << j;
        }
      }
    }
  };
  expectLowerBound();
  for (int pass = 0; pass < 30; ++pass) {
    for (Box& box : boxes) {
      if (random() % 3 != 0) continue;
      const btVector3 move(step(random), step(random), step(random));
      box.minimum += move;
      box.maximum += move;
      grid.setAabb(box.proxy, box.minimum, box.maximum, &dispatcher);
    }
    grid.calculateOverlappingPairs(&dispatcher);
    expectLowerBound();
  }
  // A far entry moved every pass keeps the clean-up walking.
  btBroadphaseProxy* const far = Add(btVector3(900, 0, 900), btVector3(901, 1, 901));
  for (int pass = 0; pass < 20; ++pass) {
    const float x = 900.0f + 3.0f * static_cast<float>(pass % 2);
    grid.setAabb(far, btVector3(x, 0, 900), btVector3(x + 1, 1, 901), &dispatcher);
    grid.calculateOverlappingPairs(&dispatcher);
  }
  expectLowerBound();
  const btBroadphasePairArray& pairs = grid.getOverlappingPairCache()->getOverlappingPairArray();
  ASSERT_GT(pairs.size(), 0);
  for (int i = 0; i < pairs.size(); ++i) {
    const Box* a = nullptr;
    const Box* b = nullptr;
    for (const Box& box : boxes) {
      if (box.proxy == pairs[i].m_pProxy0) a = &box;
      if (box.proxy == pairs[i].m_pProxy1) b = &box;
    }
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A leaf is 0.05 larger than a box it once held and holds the box
    // now, which moved at most that far within it.
    EXPECT_TRUE(overlap(*a, *b, 0.1f + 1e-4f)) << i;
  }
}

// The same objects in a collision world over the grid and in one over
// Bullet's broadphase.
class TwoWorlds {
 public:
  TwoWorlds() {
    grid_->SetBounds(btVector3(0, 0, 0), btVector3(8192, 100, 8192));
    gridWorld_ = std::make_unique<btCollisionWorld>(&dispatcher_, grid_.get(), &configuration_);
    bulletWorld_ = std::make_unique<btCollisionWorld>(&dispatcher_, &bullet_, &configuration_);
  }
  ~TwoWorlds() {
    // A collision world visits its remaining objects when it is destroyed, and objects_, declared
    // last, is freed first. Taking the objects out here keeps the worlds from reaching for freed
    // ones.
    for (auto& object : objects_) {
      btCollisionWorld& world = object.second ? *gridWorld_ : *bulletWorld_;
      world.removeCollisionObject(object.first.get());
    }
  }
  void Add(btCollisionShape& shape, const btVector3& at) {
    for (bool grid : {true, false}) {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(&shape);
      object->getWorldTransform().setOrigin(at);
      (grid ? *gridWorld_ : *bulletWorld_).addCollisionObject(object.get());
      // For the k-th pair, counting from 0, the list holds 2k and then 2k + 1 entries, and halving
      // gives k for both. Equal indices thus mark the same object in the two worlds.
      object->setUserIndex(static_cast<int>(objects_.size() / 2));
      objects_.emplace_back(std::move(object), grid);
    }
  }
  btCollisionWorld& Grid() { return *gridWorld_; }
  btCollisionWorld& Bullet() { return *bulletWorld_; }

 private:
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  std::unique_ptr<GridBroadphase> grid_ = std::make_unique<GridBroadphase>();
  btDbvtBroadphase bullet_;
  std::unique_ptr<btCollisionWorld> gridWorld_;
  std::unique_ptr<btCollisionWorld> bulletWorld_;
  std::vector<std::pair<std::unique_ptr<btCollisionObject>, bool>> objects_;
};

TEST(GridBroadphaseQueries, RaysAndSweepsFindTheClosestHitBulletsBroadphaseFinds) {
  TwoWorlds worlds;
  btBoxShape box(btVector3(1.5f, 1.5f, 1.5f));
  btBoxShape ground(btVector3(4096, 1, 4096));
  btSphereShape ball(0.7f);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> wide(10.0f, 8180.0f);
  std::uniform_real_distribution<float> height(0.0f, 40.0f);
  worlds.Add(ground, btVector3(4096, -1, 4096));
  for (int i = 0; i < 3000; ++i) worlds.Add(box, btVector3(wide(random), height(random), wide(random)));
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    btVector3 from(wide(random), height(random) + 1.0f, wide(random));
    btVector3 to(wide(random), height(random) - 5.0f, wide(random));
    if (i == 0) {  // the map's whole diagonal
      from.setValue(1, 30, 1);
      to.setValue(8190, 0.5f, 8190);
    }
    btCollisionWorld::ClosestRayResultCallback onGrid(from, to);
    btCollisionWorld::ClosestRayResultCallback onBullet(from, to);
    worlds.Grid().rayTest(from, to, onGrid);
    worlds.Bullet().rayTest(from, to, onBullet);
    ASSERT_EQ(onGrid.hasHit(), onBullet.hasHit());
    if (onGrid.hasHit()) {
      EXPECT_EQ(onGrid.m_collisionObject->getUserIndex(), onBullet.m_collisionObject->getUserIndex());
      // Compared without tolerance: the broadphase decides which objects are tested, while the hit
      // on an object is computed by the same code in both worlds.
      EXPECT_EQ(onGrid.m_closestHitFraction, onBullet.m_closestHitFraction);
    }
    if (i % 4 != 0) continue;
    btTransform start = btTransform::getIdentity();
    btTransform end = btTransform::getIdentity();
    start.setOrigin(from);
    end.setOrigin(from + (to - from) * 0.05f);
    btCollisionWorld::ClosestConvexResultCallback sweptGrid(start.getOrigin(), end.getOrigin());
    btCollisionWorld::ClosestConvexResultCallback sweptBullet(start.getOrigin(), end.getOrigin());
    worlds.Grid().convexSweepTest(&ball, start, end, sweptGrid);
    worlds.Bullet().convexSweepTest(&ball, start, end, sweptBullet);
    ASSERT_EQ(sweptGrid.hasHit(), sweptBullet.hasHit());
    if (sweptGrid.hasHit()) {
      EXPECT_EQ(sweptGrid.m_hitCollisionObject->getUserIndex(), sweptBullet.m_hitCollisionObject->getUserIndex());
      EXPECT_EQ(sweptGrid.m_closestHitFraction, sweptBullet.m_closestHitFraction);
    }
  }
}

// Boxes dropped on a wide ground box, far enough apart to touch only the
// ground: each body's contacts and pose, frame by frame, as with Bullet's
// broadphase.
TEST(GridBroadphaseStepping, ContactsAndPosesOf200FramesEqualThoseWithBulletsBroadphase) {
  struct Scene {
    // The constructor body may use solver, ground and box, since all members are built before it
    // runs. broadphase is declared before world so that the world, which uses it, is destroyed
    // first.
    explicit Scene(std::unique_ptr<btBroadphaseInterface> made) : broadphase(std::move(made)) {
      world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, broadphase.get(), &solver, &configuration);
      world->setGravity(btVector3(0, -9.8f, 0));
      grounds.push_back(Body(0.0f, ground, btVector3(512, -1, 512)));
      std::mt19937 random(3);
      std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
      for (int x = 0; x < 12; ++x) {
        for (int z = 0; z < 12; ++z) {
          // Neighbours are at least 5 - 0.8 = 4.2 m apart for boxes 1 m wide. Start heights of 1.0
          // to 2.5 leave their undersides 0.5 to 2 m above the ground, so they land at different
          // times.
          const btVector3 at(480.0f + 5.0f * x + jitter(random), 1.0f + 0.5f * ((x + z) % 4), 480.0f + 5.0f * z + jitter(random));
          boxes.push_back(Body(1.0f, box, at));
          boxes.back()->setAngularVelocity(btVector3(jitter(random), jitter(random), jitter(random)));
        }
      }
    }
    ~Scene() {
      // The body lists are declared after world and so freed before it; removing the bodies first
      // leaves the world no dangling pointers.
      for (auto* list : {&boxes, &grounds}) {
        for (auto& body : *list) world->removeRigidBody(body.get());
      }
    }
    std::unique_ptr<btRigidBody> Body(float mass, btCollisionShape& shape, const btVector3& at) {
      btVector3 inertia(0, 0, 0);
      if (mass > 0.0f) shape.calculateLocalInertia(mass, inertia);
      auto body = std::make_unique<btRigidBody>(mass, nullptr, &shape, inertia);
      btTransform placed = btTransform::getIdentity();
      placed.setOrigin(at);
      // Placed before it is added, because adding computes the box that goes into the broadphase
      // from the current transform.
      body->setWorldTransform(placed);
      world->addRigidBody(body.get());
      return body;
    }
    // A manifold can exist while only the bounding boxes overlap, so just those with contact
    // points count. How many empty ones there are may differ between the broadphases.
    int TouchingBoxes() const {
      int touching = 0;
      for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        touching += const_cast<btCollisionDispatcher&>(dispatcher).getManifoldByIndexInternal(i)->getNumContacts() > 0;
      }
      return touching;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape ground{btVector3(300, 1, 300)};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> grounds;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
  };
  auto grid = std::make_unique<GridBroadphase>();
  grid->SetBounds(btVector3(0, 0, 0), btVector3(1024, 100, 1024));
  Scene onGrid(std::move(grid));
  Scene onBullet(std::make_unique<btDbvtBroadphase>());
  int touchedFrames = 0;
  for (int frame = 0; frame < 200; ++frame) {
    // The time passed in equals the fixed step and one substep is allowed, so each call advances
    // both worlds by the same single step.
    onGrid.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    onBullet.world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    ASSERT_EQ(onGrid.TouchingBoxes(), onBullet.TouchingBoxes()) << frame;
    touchedFrames += onGrid.TouchingBoxes() > 0;
    for (size_t i = 0; i < onGrid.boxes.size(); ++i) {
      const btTransform& a = onGrid.boxes[i]->getWorldTransform();
      const btTransform& b = onBullet.boxes[i]->getWorldTransform();
      ASSERT_EQ(a.getOrigin(), b.getOrigin()) << frame << " " << i;
      ASSERT_EQ(a.getRotation(), b.getRotation()) << frame << " " << i;
    }
  }
  // The lowest boxes fall 0.5 m in about 0.32 s, some 19 frames, which leaves about 180 frames
  // with contact. The bound shows that the comparison was not made on boxes still in the air.
  EXPECT_GT(touchedFrames, 150);
}

}  // namespace grid_broadphase_test
}  // namespace zrn
