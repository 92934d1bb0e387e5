#pragma once
// The physics world's broadphase: the horizontal plane (X and Z) over the
// grid bounds is cut into 1024 x 1024 cells, each with a pair of Bullet
// dynamic AABB trees, one for moving entries and one for entries at rest
// (the engine's btDbvtGridBroadphase). An entry is a leaf in every cell its
// box covers, so trees stay small and a far body never touches the trees of
// another area. Cells are made when first used and freed once empty when the
// optimising walk passes them; an
// entry covering more than kWideCells cells (the terrain, a plane) keeps one
// leaf in a pair of trees every cell sees instead of one in each of them.
// Entries rest in the fixed trees two collide passes after their last move.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <memory>
#include <vector>

class btOverlappingPairCache;

namespace zrn {

class GridBroadphase final : public btBroadphaseInterface {
 public:
  static constexpr int32_t kCellsPerSide = 1024;
  static constexpr int32_t kCellCount = kCellsPerSide * kCellsPerSide;
  static constexpr int32_t kWideCells = 64 * 64;
  static constexpr int kFixedStage = 2;

  // Without a pair cache the broadphase makes (and owns) a hashed one.
  explicit GridBroadphase(btOverlappingPairCache* pairs = nullptr);
  ~GridBroadphase() override;
  GridBroadphase(const GridBroadphase&) = delete;
  GridBroadphase& operator=(const GridBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void resetPool(btDispatcher* dispatcher) override;
  void printStats() override {}

  // The rectangle the cells divide (its Y is not used); a box with a
  // non-finite or empty side is ignored. Entries keep the cells they have.
  void SetBounds(const btVector3& minimum, const btVector3& maximum);

  // For inspection: the leaves of a cell's dynamic or fixed tree, the cells
  // made, and an entry's stage (0 or 1 moving, 2 at rest; -1 for null).
  int32_t CellLeaves(int32_t x, int32_t z, bool fixed) const;
  int32_t WideLeaves(bool fixed) const;
  size_t CellsInUse() const { return cellsInUse_; }
  static int StageOf(const btBroadphaseProxy* proxy);
  int32_t CellIndexX(float x) const;
  int32_t CellIndexZ(float z) const;

 private:
  struct Cell {
    btDbvt trees[2];  // moving, at rest
    int32_t fixedLeft = 0;
    // The last ray query that tested the cell.
    mutable uint32_t stamp = 0;
  };
  // The cell number of a leaf, or kWide for the wide trees.
  static constexpr int32_t kWide = -1;
  struct Leaf {
    btDbvtNode* node;
    int32_t cell;
  };
  struct Proxy;
  struct Range {
    int32_t x0, z0, x1, z1;
    bool Contains(int32_t x, int32_t z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    int64_t Count() const { return int64_t{x1 - x0 + 1} * (z1 - z0 + 1); }
    bool operator==(const Range&) const = default;
  };
  class PairCollider;

  Range RangeOf(const btVector3& minimum, const btVector3& maximum) const;
  Cell& MakeCell(int32_t number);
  Cell* FindCell(int32_t number) const;
  template <class Visit>
  void ForEachCell(Visit&& visit);
  template <class Visit>
  void ForEachCell(Visit&& visit) const;
  btDbvt& TreeOf(const Leaf& leaf, int stage);
  void RemoveLeaf(const Leaf& leaf, int stage);
  void FreeIfEmpty(int32_t number);
  void InsertLeaves(Proxy& proxy, const Range& range, const btDbvtVolume& volume);
  void RemoveAllLeaves(Proxy& proxy);
  // Leaves inside the new range take the volume, the others go, and the
  // cells of the new range outside the old one get a leaf.
  void Relocate(Proxy& proxy, const Range& before, const Range& after, btDbvtVolume volume);
  void CollideLeaf(Proxy& proxy, const Leaf& leaf, const Range& range);
  template <class Visit>
  void ForEachCellIn(const Range& range, Visit&& visit) const;
  void Link(Proxy& proxy, int stage);
  void Unlink(Proxy& proxy);
  void Collide(btDispatcher* dispatcher);
  void OptimiseCells();
  void SettleStage();
  void CleanUpPairs(btDispatcher* dispatcher);
  void PerformDeferredPairRemoval(btDispatcher* dispatcher);
  static bool FirstVolumesOverlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b);

  btOverlappingPairCache* pairs_ = nullptr;
  bool ownsPairs_ = false;
  // One slot per cell, x-major in rows of one x index, a row and a cell
  // made when first used (the grid of a million cells with two trees each
  // would hold about 130 MiB at rest).
  using Row = std::unique_ptr<std::unique_ptr<Cell>[]>;
  Row rows_[kCellsPerSide];
  size_t cellsInUse_ = 0;
  Cell wide_;
  // Never holds a leaf: its walk stack serves every tree-against-tree walk,
  // so a cell made anew (cells come and go as bodies move) allocates none.
  btDbvt pairWalk_;
  Proxy* stages_[3] = {nullptr, nullptr, nullptr};
  float minX_ = 0.0f;
  float minZ_ = 0.0f;
  float scaleX_ = kCellsPerSide / 8192.0f;
  float scaleZ_ = kCellsPerSide / 8192.0f;

  float prediction_ = 0.0f;
  int currentStage_ = 0;
  int32_t fixedUpdatePercent_ = 1;
  int32_t dynamicUpdatePercent_ = 1;
  int32_t cleanupPercent_ = 10;
  int32_t cellsPerPass_ = 2000;
  int32_t optimiseCursor_ = 0;
  int32_t newPairs_ = 1;
  int32_t updateCalls_ = 0;
  int32_t updatesDone_ = 0;
  float updateRatio_ = 0.0f;
  int32_t passes_ = 0;
  int32_t cleanupCursor_ = 0;
  int32_t uniqueIds_ = 0;
  bool deferredCollide_ = false;
  bool needsCleanup_ = true;
  // Marks what a query has met already.
  uint32_t queryStamp_ = 0;
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

}  // namespace zrn
