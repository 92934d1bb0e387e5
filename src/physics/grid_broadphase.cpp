/*
 * Finds pairs of boxes that may overlap, using a grid of cells over x and z with two bounding
 * volume trees per cell: one for moving entries, one for settled ones. An entry has a leaf in each
 * cell it covers, or a single leaf in a shared wide cell when it covers too many. Creating or
 * moving an entry searches for its pairs at once, unless that is deferred to Collide. Collide also
 * tunes some of the trees, settles entries whose box was not set lately and drops part of the
 * pairs that have parted. Ray and box queries walk the same trees.
 */
#include "src/physics/grid_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/profiler/profiler.h"

namespace zrn {

// Bullet holds entries by their base type and the grid casts them back, so each proxy passed in
// must come from createProxy. The base keeps the exact box; the leaves may hold a wider one.
struct GridBroadphase::Proxy final : btBroadphaseProxy {
  Proxy(const btVector3& minimum, const btVector3& maximum, void* user, int group, int mask)
      : btBroadphaseProxy(minimum, maximum, user, group, mask) {}
  // One leaf per covered cell, or one in the wide cell, or none while no finite box has been
  // given. All leaves of an entry carry the same volume, so the first can speak for the rest.
  std::vector<Leaf> leaves;
  // The cells the leaves are in (for a wide entry, those its box covered):
  // kept, since bounds set anew would place the old box elsewhere.
  Range cells{0, 0, -1, -1};
  // Links of the list for the entry's stage. The stage also tells which tree holds the leaves: the
  // fixed stage means tree 1, the others tree 0.
  Proxy* previous = nullptr;
  Proxy* next = nullptr;
  int stage = 0;
  // The last query that reported this entry. Stamps are raised before use, so the initial 0
  // matches no early query.
  uint32_t stamp = 0;
};

namespace {

bool IsFiniteBox(const btVector3& minimum, const btVector3& maximum) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(minimum[axis]) || !std::isfinite(maximum[axis])) return false;
  }
  return true;
}

// The index is clamped while still a float: converting NaN or a value
// beyond int's range is undefined.
int32_t ClampedIndex(float coordinate, float minimum, float scale) {
  const float at = (coordinate - minimum) * scale;
  // Boxes beyond the bounds land in the border cells, so they are still found there. With minimum
  // -100 and scale 0.5, coordinate -40 gives index 30 and -250 gives 0. As the index never falls
  // when the coordinate rises, two boxes that overlap always share a cell.
  if (!(at >= 0.0f)) return 0;
  if (at >= static_cast<float>(GridBroadphase::kCellsPerSide - 1)) return GridBroadphase::kCellsPerSide - 1;
  return static_cast<int32_t>(at);
}

}  // namespace

// Adds the pair of two different entries' leaves; counts the pairs it adds.
class GridBroadphase::PairCollider final : public btDbvt::ICollide {
 public:
  PairCollider(GridBroadphase& grid, Proxy* self) : grid_(grid), self_(self) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    Add(static_cast<Proxy*>(a->data), static_cast<Proxy*>(b->data));
  }
  // The form for one volume against a tree, where only the met leaf is passed in; self_ supplies
  // the other side. Walks of tree against tree use the form above and may leave self_ null.
  void Process(const btDbvtNode* leaf) override { Add(self_, static_cast<Proxy*>(leaf->data)); }

 private:
  void Add(Proxy* a, Proxy* b) {
    if (a == nullptr || b == nullptr || a == b) return;
    // Entries that share several cells arrive here once for each; Bullet's hashed cache keeps the
    // pair once. newPairs_ therefore counts meetings, which can only make CleanUpPairs examine
    // more.
    grid_.pairs_->addOverlappingPair(a, b);
    ++grid_.newPairs_;
  }
  GridBroadphase& grid_;
  Proxy* self_;
};

GridBroadphase::GridBroadphase(btOverlappingPairCache* pairs) : pairs_(pairs) {
  if (pairs_ == nullptr) {
    // Built with placement new in aligned memory, so the destructor must call the cache's
    // destructor and btAlignedFree itself instead of delete.
    void* const memory = btAlignedAlloc(sizeof(btHashedOverlappingPairCache), 16);
    pairs_ = new (memory) btHashedOverlappingPairCache();
    ownsPairs_ = true;
  }
  resetPool(nullptr);
}

GridBroadphase::~GridBroadphase() {
  // Each entry is on exactly one stage list, so walking the lists frees them all. Their leaf nodes
  // belong to the trees and go with the cells.
  for (Proxy*& head : stages_) {
    while (head != nullptr) {
      Proxy* const gone = head;
      head = head->next;
      delete gone;
    }
  }
  for (Row& row : rows_) row.reset();
  if (ownsPairs_) {
    pairs_->~btOverlappingPairCache();
    btAlignedFree(pairs_);
  }
}

void GridBroadphase::resetPool(btDispatcher*) {
  fixedUpdatePercent_ = 1;
  dynamicUpdatePercent_ = 1;
  cleanupPercent_ = 10;
  cellsPerPass_ = 2000;
  optimiseCursor_ = 0;
  newPairs_ = 1;
  prediction_ = 0.0f;
  currentStage_ = 0;
  updateCalls_ = 0;
  updatesDone_ = 0;
  updateRatio_ = 0.0f;
  passes_ = 0;
  cleanupCursor_ = 0;
  uniqueIds_ = 0;
  deferredCollide_ = false;
  needsCleanup_ = true;
  // Used before any entry exists: the lists only forget theirs.
  for (Proxy*& head : stages_) head = nullptr;
  ForEachCell([](Cell& cell) { cell.fixedLeft = 0; });
  wide_.fixedLeft = 0;
}

void GridBroadphase::SetBounds(const btVector3& minimum, const btVector3& maximum) {
  // Empty or non-finite bounds are ignored and the old ones stay, since the scales below divide by
  // the extents. The y extent plays no part.
  if (!IsFiniteBox(minimum, maximum) || !(maximum.x() > minimum.x()) || !(maximum.z() > minimum.z())) return;
  minX_ = minimum.x();
  minZ_ = minimum.z();
  // Cells per unit of length: 100 cells over an extent of 500 would give 0.2, so a step of 5 units
  // crosses one cell.
  scaleX_ = static_cast<float>(kCellsPerSide) / (maximum.x() - minimum.x());
  scaleZ_ = static_cast<float>(kCellsPerSide) / (maximum.z() - minimum.z());
}

int32_t GridBroadphase::CellIndexX(float x) const { return ClampedIndex(x, minX_, scaleX_); }
int32_t GridBroadphase::CellIndexZ(float z) const { return ClampedIndex(z, minZ_, scaleZ_); }

GridBroadphase::Range GridBroadphase::RangeOf(const btVector3& minimum, const btVector3& maximum) const {
  // Both ends are inclusive, so a box within one cell gives a range of that single cell.
  return Range{CellIndexX(minimum.x()), CellIndexZ(minimum.z()), CellIndexX(maximum.x()), CellIndexZ(maximum.z())};
}

template <class Visit>
void GridBroadphase::ForEachCell(Visit&& visit) {
  for (Row& row : rows_) {
    if (row == nullptr) continue;
    for (int32_t z = 0; z < kCellsPerSide; ++z) {
      if (row[z] != nullptr) visit(*row[z]);
    }
  }
}

template <class Visit>
void GridBroadphase::ForEachCell(Visit&& visit) const {
  for (const Row& row : rows_) {
    if (row == nullptr) continue;
    for (int32_t z = 0; z < kCellsPerSide; ++z) {
      if (row[z] != nullptr) visit(static_cast<const Cell&>(*row[z]));
    }
  }
}

GridBroadphase::Cell& GridBroadphase::MakeCell(int32_t number) {
  // Cell numbers run x * kCellsPerSide + z, so the quotient picks the row for x and the remainder
  // the cell for z. Rows and cells are made on first use, and each cell is allocated by itself, so
  // its address holds while others are made.
  Row& row = rows_[number / kCellsPerSide];
  if (row == nullptr) row = std::make_unique<std::unique_ptr<Cell>[]>(kCellsPerSide);
  std::unique_ptr<Cell>& cell = row[number % kCellsPerSide];
  if (cell == nullptr) {
    cell = std::make_unique<Cell>();
    ++cellsInUse_;
  }
  return *cell;
}

// Looks up without making anything, which lets const readers ask about cells that were never used.
GridBroadphase::Cell* GridBroadphase::FindCell(int32_t number) const {
  const Row& row = rows_[number / kCellsPerSide];
  return row != nullptr ? row[number % kCellsPerSide].get() : nullptr;
}

btDbvt& GridBroadphase::TreeOf(const Leaf& leaf, int stage) {
  // For a leaf still in a tree this finds the existing cell: FreeIfEmpty frees a cell only when
  // both of its trees are empty.
  Cell& cell = leaf.cell == kWide ? wide_ : MakeCell(leaf.cell);
  return cell.trees[stage == kFixedStage ? 1 : 0];
}

void GridBroadphase::FreeIfEmpty(int32_t number) {
  Row& row = rows_[number / kCellsPerSide];
  if (row == nullptr) return;
  std::unique_ptr<Cell>& cell = row[number % kCellsPerSide];
  if (cell != nullptr && cell->trees[0].empty() && cell->trees[1].empty()) {
    cell.reset();
    --cellsInUse_;
  }
}

// An emptied cell stays until the optimising walk next passes it: a body
// made and removed again, or moving to and fro, reuses it.
void GridBroadphase::RemoveLeaf(const Leaf& leaf, int stage) { TreeOf(leaf, stage).remove(leaf.node); }

// Always fills tree 0, so the entry must be on a moving stage by the time its leaves are next
// removed or settled. The entry must hold no leaves on entry.
void GridBroadphase::InsertLeaves(Proxy& proxy, const Range& range, const btDbvtVolume& volume) {
  proxy.cells = range;
  if (range.Count() > kWideCells) {
    proxy.leaves.push_back(Leaf{wide_.trees[0].insert(volume, &proxy), kWide});
    return;
  }
  proxy.leaves.reserve(static_cast<size_t>(range.Count()));
  for (int32_t x = range.x0; x <= range.x1; ++x) {
    for (int32_t z = range.z0; z <= range.z1; ++z) {
      const int32_t number = x * kCellsPerSide + z;
      proxy.leaves.push_back(Leaf{MakeCell(number).trees[0].insert(volume, &proxy), number});
    }
  }
}

// Finds the trees through proxy.stage, so it must run before the entry is linked to another stage.
void GridBroadphase::RemoveAllLeaves(Proxy& proxy) {
  for (const Leaf& leaf : proxy.leaves) RemoveLeaf(leaf, proxy.stage);
  proxy.leaves.clear();
}

// Moves an entry of the moving trees with the fewest tree changes; the caller makes sure that it
// is wide both before and after, or neither. Going from x cells 2..3 to 3..4 in the same z removes
// the leaf in 2, updates the one in 3 and inserts one in 4. The volume is a copy because Bullet's
// update takes it by non-const reference.
void GridBroadphase::Relocate(Proxy& proxy, const Range& before, const Range& after, btDbvtVolume volume) {
  proxy.cells = after;
  if (proxy.leaves.size() == 1 && proxy.leaves[0].cell == kWide) {
    wide_.trees[0].update(proxy.leaves[0].node, volume);
    return;
  }
  // Backwards, so that erasing a leaf shifts only those already handled.
  for (size_t i = proxy.leaves.size(); i-- > 0;) {
    const Leaf leaf = proxy.leaves[i];
    if (after.Contains(leaf.cell / kCellsPerSide, leaf.cell % kCellsPerSide)) {
      MakeCell(leaf.cell).trees[0].update(leaf.node, volume);
    } else {
      RemoveLeaf(leaf, 0);
      proxy.leaves.erase(proxy.leaves.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (int32_t x = after.x0; x <= after.x1; ++x) {
    for (int32_t z = after.z0; z <= after.z1; ++z) {
      if (before.Contains(x, z)) continue;
      const int32_t number = x * kCellsPerSide + z;
      proxy.leaves.push_back(Leaf{MakeCell(number).trees[0].insert(volume, &proxy), number});
    }
  }
}

template <class Visit>
void GridBroadphase::ForEachCellIn(const Range& range, Visit&& visit) const {
  for (int32_t x = range.x0; x <= range.x1; ++x) {
    const Row& row = rows_[x];
    if (row == nullptr) continue;
    for (int32_t z = range.z0; z <= range.z1; ++z) {
      if (const Cell* const cell = row[z].get()) visit(*cell);
    }
  }
}

// Uses the leaf as the root of a one-node tree. A wide leaf has to visit every made cell in its
// range, while an ordinary one needs only its own cell and the wide one. It meets itself in the
// moving tree; the collider drops that.
void GridBroadphase::CollideLeaf(Proxy& proxy, const Leaf& leaf, const Range& range) {
  PairCollider collider(*this, &proxy);
  const auto against = [&](Cell& cell) {
    pairWalk_.collideTTpersistentStack(leaf.node, cell.trees[1].m_root, collider);
    pairWalk_.collideTTpersistentStack(leaf.node, cell.trees[0].m_root, collider);
  };
  against(wide_);
  if (leaf.cell == kWide) {
    ForEachCellIn(range, [&](const Cell& cell) { against(const_cast<Cell&>(cell)); });
  } else {
    against(MakeCell(leaf.cell));
  }
}

void GridBroadphase::Link(Proxy& proxy, int stage) {
  proxy.stage = stage;
  proxy.previous = nullptr;
  proxy.next = stages_[stage];
  if (proxy.next != nullptr) proxy.next->previous = &proxy;
  stages_[stage] = &proxy;
}

void GridBroadphase::Unlink(Proxy& proxy) {
  if (proxy.previous != nullptr) {
    proxy.previous->next = proxy.next;
  } else {
    // An entry without a predecessor is the head of its list, found through proxy.stage; the stage
    // must not change between Link and Unlink.
    stages_[proxy.stage] = proxy.next;
  }
  if (proxy.next != nullptr) proxy.next->previous = proxy.previous;
  proxy.previous = nullptr;
  proxy.next = nullptr;
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                               int collisionFilterGroup, int collisionFilterMask, btDispatcher*) {
  auto* const proxy = new Proxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  // Ids start at 1 and are not reused until the pool is reset. Bullet orders the two sides of a
  // pair by them, and the sort in PerformDeferredPairRemoval relies on them being above -1.
  proxy->m_uniqueId = ++uniqueIds_;
  Link(*proxy, currentStage_);
  // A box that is not finite has no cells: the entry waits for a box that is.
  if (!IsFiniteBox(aabbMin, aabbMax)) return proxy;
  const Range range = RangeOf(aabbMin, aabbMax);
  InsertLeaves(*proxy, range, btDbvtVolume::FromMM(aabbMin, aabbMax));
  // The entry's own leaves are already in the trees and are met here too; the collider skips them.
  if (!deferredCollide_) {
    const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    PairCollider collider(*this, proxy);
    const auto against = [&](Cell& cell) {
      cell.trees[0].collideTV(cell.trees[0].m_root, volume, collider);
      cell.trees[1].collideTV(cell.trees[1].m_root, volume, collider);
    };
    against(wide_);
    if (proxy->leaves.size() == 1 && proxy->leaves[0].cell == kWide) {
      ForEachCellIn(range, [&](const Cell& cell) { against(const_cast<Cell&>(cell)); });
    } else {
      for (const Leaf& leaf : proxy->leaves) against(MakeCell(leaf.cell));
    }
  }
  return proxy;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
  if (absProxy == nullptr) return;
  auto* const proxy = static_cast<Proxy*>(absProxy);
  // Leaves go first, while the stage still names their tree, and the pairs go before the delete,
  // since the cache holds plain pointers to the entry.
  RemoveAllLeaves(*proxy);
  Unlink(*proxy);
  pairs_->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  delete proxy;
  needsCleanup_ = true;
}

void GridBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher*) {
  // A box that is not finite is ignored: the entry keeps its old box, cells and stage.
  if (absProxy == nullptr || !IsFiniteBox(aabbMin, aabbMax)) return;
  auto* const proxy = static_cast<Proxy*>(absProxy);
  const Range after = RangeOf(aabbMin, aabbMax);
  const bool wideAfter = after.Count() > kWideCells;
  const bool wideBefore = proxy->leaves.size() == 1 && proxy->leaves[0].cell == kWide;
  btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool collide = false;
  // Relocate works only on leaves in the moving trees, so a settled entry, one without leaves, or
  // one that turns wide or stops being wide is rebuilt from nothing.
  if (proxy->stage == kFixedStage || proxy->leaves.empty() || wideAfter != wideBefore) {
    RemoveAllLeaves(*proxy);
    InsertLeaves(*proxy, after, volume);
    collide = true;
  } else {
    const Range before = proxy->cells;
    updateCalls_ += static_cast<int32_t>(proxy->leaves.size());
    const btDbvtNode* const first = proxy->leaves[0].node;
    if (!Intersect(first->volume, volume)) {
      // A teleport.
      Relocate(*proxy, before, after, volume);
      updatesDone_ += static_cast<int32_t>(proxy->leaves.size());
      collide = true;
    } else {
      // Guesses the coming motion as the half extent times the prediction factor, with the sign of
      // the move on each axis. It needs the old box, which is overwritten only further down. A
      // half extent of 2 and a factor of 0.1, moving towards lower x, stretch the volume by 0.2 on
      // its low x side.
      btVector3 velocity = (proxy->m_aabbMax - proxy->m_aabbMin) * 0.5f * prediction_;
      for (int axis = 0; axis < 3; ++axis) {
        if (aabbMin[axis] < proxy->m_aabbMin[axis]) velocity[axis] = -velocity[axis];
      }
      // The cells are compared too, because the widened volume can still contain a box that has
      // entered a new cell. The 0.05 margin saves work: after such an update a drift of 0.03
      // within the same cells touches no tree and searches no pairs, while one of 0.07 against the
      // predicted direction does.
      if (!(first->volume.Contain(volume) && before == after)) {
        volume.Expand(btVector3(0.05f, 0.05f, 0.05f));
        volume.SignedExpand(velocity);
        Relocate(*proxy, before, after, volume);
        updatesDone_ += static_cast<int32_t>(proxy->leaves.size());
        collide = true;
      }
    }
  }
  // Done even when no leaf changed: being set puts the entry on the current stage's list and so
  // restarts its wait before it settles.
  Unlink(*proxy);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  Link(*proxy, currentStage_);
  if (!collide) return;
  needsCleanup_ = true;
  if (deferredCollide_) return;
  for (size_t i = 0; i < proxy->leaves.size(); ++i) CollideLeaf(*proxy, proxy->leaves[i], after);
}

void GridBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  if (proxy == nullptr) return;
  // The exact box as last set, without the leaf margin. A null proxy leaves the outputs untouched.
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

namespace {

// Hands each entry a leaf of it meets to the caller's callback once per
// query.
template <class Entry>
class ReportOnce final : public btDbvt::ICollide {
 public:
  ReportOnce(btBroadphaseAabbCallback& callback, uint32_t stamp) : callback_(callback), stamp_(stamp) {}
  void Process(const btDbvtNode* leaf) override {
    auto* const entry = static_cast<Entry*>(leaf->data);
    // An entry has a leaf in each of its cells, so one query can meet it many times. Stamping
    // needs no clearing between queries, but it writes to the entries, so queries on one grid must
    // not run at the same time.
    if (entry->stamp == stamp_) return;
    entry->stamp = stamp_;
    callback_.process(entry);
  }

 private:
  btBroadphaseAabbCallback& callback_;
  uint32_t stamp_;
};

}  // namespace

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  const ProfilerScope scope("phys", "btDbvtGridBroadphase::rayTest");
  if (!IsFiniteBox(rayFrom, rayTo) || !IsFiniteBox(aabbMin, aabbMax)) return;
  // A sweep passes its shape's box; a ray passes none.
  const bool swept = !aabbMin.isZero() || !aabbMax.isZero();
  const ProfilerScope form("phys", swept ? "rayTestOther" : "rayTest");
  ReportOnce<Proxy> report(rayCallback, ++queryStamp_);
  const auto test = [&](const Cell& cell) {
    for (int i = 0; i < 2; ++i) {
      const ProfilerScope tree("phys", swept ? "rayTestOther" : i == 0 ? "rayTest0" : "rayTest1");
      cell.trees[i].rayTestInternal(cell.trees[i].m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                                    rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_,
                                    report);
    }
  };
  test(wide_);
  // The ray's cells in order along it, a step of at most one cell at a
  // time, each step's box widened by the swept box; a cell is tested once.
  // Cells beyond the nearest hit so far are not walked.
  const btVector3 delta = rayTo - rayFrom;
  const float cellsX = std::fabs(delta.x()) * scaleX_;
  const float cellsZ = std::fabs(delta.z()) * scaleZ_;
  // The axis that crosses more cells sets the step count: 5 cells in x and 1.5 in z give 6 steps.
  // A vertical ray still gets one, so the divisions below are sound. The cap bounds the work for
  // very long rays; their steps may span several cells, but each step's box covers all cells in
  // between.
  const float longest = std::min(std::max(cellsX, cellsZ), static_cast<float>(2 * kCellsPerSide));
  const int32_t steps = static_cast<int32_t>(std::ceil(longest)) + 1;
  const uint32_t stamp = queryStamp_;
  for (int32_t step = 0; step < steps; ++step) {
    const float t0 = static_cast<float>(step) / static_cast<float>(steps);
    if (t0 > rayCallback.m_lambda_max) break;
    const float t1 = static_cast<float>(step + 1) / static_cast<float>(steps);
    const btVector3 a = rayFrom + delta * t0;
    const btVector3 b = rayFrom + delta * t1;
    btVector3 low = a;
    btVector3 high = a;
    low.setMin(b);
    high.setMax(b);
    ForEachCellIn(RangeOf(low + aabbMin, high + aabbMax), [&](const Cell& cell) {
      // The steps' boxes overlap: a cell met again is not tested again.
      if (cell.stamp == stamp) return;
      cell.stamp = stamp;
      test(cell);
    });
  }
}

// Reports candidates: leaf volumes may be wider than the exact boxes, so an entry can be reported
// although its own box does not touch the query's.
void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  if (!IsFiniteBox(aabbMin, aabbMax)) return;
  ReportOnce<Proxy> report(callback, ++queryStamp_);
  const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  const auto test = [&](const Cell& cell) {
    for (const btDbvt& tree : cell.trees) tree.collideTV(tree.m_root, volume, report);
  };
  test(wide_);
  ForEachCellIn(RangeOf(aabbMin, aabbMax), test);
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // Pairs are completed first, so that the removal afterwards sorts and checks the full array.
  Collide(dispatcher);
  PerformDeferredPairRemoval(dispatcher);
}

void GridBroadphase::Collide(btDispatcher* dispatcher) {
  const ProfilerScope scope("phys", "btDbvtGridBroadphase::collide");
  {
    const ProfilerScope optimise("phys", "optInc");
    OptimiseCells();
  }
  {
    const ProfilerScope settle("phys", "fixSet");
    // Runs before the deferred search, so that newly settled entries are already in the fixed
    // trees when the cells are walked.
    SettleStage();
  }
  if (deferredCollide_) {
    PairCollider collider(*this, nullptr);
    const auto collideCell = [&](Cell& cell) {
      pairWalk_.collideTTpersistentStack(cell.trees[0].m_root, cell.trees[1].m_root, collider);
      if (deferredCollide_)
        pairWalk_.collideTTpersistentStack(cell.trees[0].m_root, cell.trees[0].m_root, collider);
      if (&cell == &wide_) return;
      // What the wide trees hold meets every cell.
      for (int moving = 0; moving < 2; ++moving) {
        for (int other = 0; other < 2; ++other) {
          // Settled against settled is left out. An entry stays in the moving tree for at least
          // one Collide after its box was set, so it has already met the settled ones from there.
          if (moving == 1 && other == 1) continue;
          pairWalk_.collideTTpersistentStack(cell.trees[moving].m_root, wide_.trees[other].m_root,
                                             collider);
        }
      }
    };
    collideCell(wide_);
    ForEachCell(collideCell);
  }
  CleanUpPairs(dispatcher);
  ++passes_;
  newPairs_ = 1;
  needsCleanup_ = false;
  // The share of requested leaf updates that changed a tree: 10 of 40 gives 0.25. Halving the
  // counters, here to 5 and 20, lets older passes fade out instead of being forgotten at once.
  updateRatio_ = updateCalls_ > 0 ? static_cast<float>(updatesDone_) / static_cast<float>(updateCalls_) : 0.0f;
  updatesDone_ /= 2;
  updateCalls_ /= 2;
}

void GridBroadphase::OptimiseCells() {
  const auto optimise = [this](Cell& cell) {
    btDbvt& moving = cell.trees[0];
    // The extra 1 keeps small trees improving although the percentage rounds down: at 1 percent,
    // 50 leaves get 1 pass and 250 get 3.
    moving.optimizeIncremental(1 + moving.m_leaves * dynamicUpdatePercent_ / 100);
    // fixedLeft is the work still owed to a settled tree, set to its leaf count whenever an entry
    // settles into it. With 300 leaves at 1 percent a visit spends 4 passes, so after 75 visits
    // the tree is left alone until another entry settles there.
    if (cell.fixedLeft != 0) {
      btDbvt& fixed = cell.trees[1];
      const int32_t passes = 1 + std::min(fixed.m_leaves * fixedUpdatePercent_ / 100, 2000);
      fixed.optimizeIncremental(passes);
      cell.fixedLeft = std::max(cell.fixedLeft - passes, 0);
    }
  };
  optimise(wide_);
  // Cell numbers cursor .. cursor + cellsPerPass - 1, modulo the grid,
  // row by row: most cells of a row, and most rows, were never made.
  const int32_t end = optimiseCursor_ + cellsPerPass_;
  const auto walk = [&](int32_t from, int32_t to) {
    for (int32_t number = from; number < to;) {
      const int32_t rowEnd = std::min(to, (number / kCellsPerSide + 1) * kCellsPerSide);
      const Row& row = rows_[number / kCellsPerSide];
      // A row that was never made skips this loop and the walk jumps to the next row. Freeing a
      // cell inside only empties its slot, so the walk can go on.
      for (; row != nullptr && number < rowEnd; ++number) {
        Cell* const cell = row[number % kCellsPerSide].get();
        if (cell == nullptr) continue;
        if (cell->trees[0].empty() && cell->trees[1].empty()) {
          FreeIfEmpty(number);
        } else {
          optimise(*cell);
        }
      }
      number = rowEnd;
    }
  };
  walk(optimiseCursor_, std::min(end, kCellCount));
  // The window wraps round the end: with 10000 cells, cursor 9000 and 2000 cells a pass, this
  // walks 9000..9999, then 0..999, and the next pass starts at 1000.
  if (end > kCellCount) walk(0, end - kCellCount);
  optimiseCursor_ = end % kCellCount;
}

void GridBroadphase::SettleStage() {
  // The two moving stages take turns. An entry set while stage 0 is current survives the next
  // pass, which turns to stage 1 and settles that list; the pass after returns to 0 and settles
  // the entry, unless its box was set again in between.
  currentStage_ = (currentStage_ + 1) % 2;
  Proxy* proxy = stages_[currentStage_];
  // Settling shrinks the leaves to the exact box, so pairs that touched only through the margin
  // may now have parted.
  if (proxy != nullptr) needsCleanup_ = true;
  while (proxy != nullptr) {
    // Read before Unlink clears the entry's links.
    Proxy* const next = proxy->next;
    Unlink(*proxy);
    const btDbvtVolume volume = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
    for (Leaf& leaf : proxy->leaves) {
      Cell& cell = leaf.cell == kWide ? wide_ : MakeCell(leaf.cell);
      cell.trees[0].remove(leaf.node);
      // Removing the old node ends its life, so the leaf must take the new one; later updates and
      // overlap checks go through it.
      leaf.node = cell.trees[1].insert(volume, proxy);
      cell.fixedLeft = cell.trees[1].m_leaves;
    }
    Link(*proxy, kFixedStage);
    proxy = next;
  }
}

bool GridBroadphase::FirstVolumesOverlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
  const auto* const first = static_cast<const Proxy*>(a);
  const auto* const second = static_cast<const Proxy*>(b);
  // An entry without leaves has no finite box yet and overlaps nothing.
  if (first->leaves.empty() || second->leaves.empty()) return false;
  return Intersect(first->leaves[0].node->volume, second->leaves[0].node->volume);
}

// Examines a slice of the pairs in each pass, starting where the last one stopped, so a pair may
// outlive its overlap for some passes. Without a move, settling or removal since the last pass
// there is nothing to look for.
void GridBroadphase::CleanUpPairs(btDispatcher* dispatcher) {
  if (!needsCleanup_) return;
  btBroadphasePairArray& pairs = pairs_->getOverlappingPairArray();
  const int32_t count = pairs.size();
  if (count <= 0) return;
  // At least as many as the pairs met since the last pass, and never zero: with 5 pairs, 10
  // percent rounds down to 0, but newPairs_ starts from 1.
  int32_t examine = std::min(count, std::max(newPairs_, count * cleanupPercent_ / 100));
  for (int32_t j = 0; j < examine && pairs.size() > 0; ++j) {
    btBroadphasePair& pair = pairs[(cleanupCursor_ + j) % pairs.size()];
    if (!FirstVolumesOverlap(pair.m_pProxy0, pair.m_pProxy1)) {
      pairs_->removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
      // The hashed cache moves its last pair into the freed slot, so the same index is looked at
      // again while the budget drops by one. With 3 to examine and the first removed, two more are
      // looked at, and the cursor advances by those 2.
      --examine;
      --j;
    }
  }
  cleanupCursor_ = pairs.size() > 0 ? (cleanupCursor_ + examine) % pairs.size() : 0;
}

void GridBroadphase::PerformDeferredPairRemoval(btDispatcher* dispatcher) {
  // Bullet's hashed cache removes pairs at once and returns here; the rest serves caches that
  // leave removal to the broadphase.
  if (!pairs_->hasDeferredRemoval()) return;
  btBroadphasePairArray& pairs = pairs_->getOverlappingPairArray();
  // Sorting puts equal pairs side by side, so comparing with the previous one finds every repeat.
  pairs.quickSort(btBroadphasePairSortPredicate());
  int32_t invalid = 0;
  btBroadphasePair previous;
  previous.m_pProxy0 = nullptr;
  previous.m_pProxy1 = nullptr;
  previous.m_algorithm = nullptr;
  for (int32_t i = 0; i < pairs.size(); ++i) {
    btBroadphasePair& pair = pairs[i];
    const bool repeated = pair == previous;
    // Copied before the pair may be cleared below, so a third repeat is still recognised.
    previous = pair;
    if (repeated || !FirstVolumesOverlap(pair.m_pProxy0, pair.m_pProxy1)) {
      pairs_->cleanOverlappingPair(pair, dispatcher);
      pair.m_pProxy0 = nullptr;
      pair.m_pProxy1 = nullptr;
      ++invalid;
    }
  }
  // Cleared pairs count as id -1 in Bullet's predicate, which sorts higher ids first; they gather
  // at the end, where the resize cuts them off.
  pairs.quickSort(btBroadphasePairSortPredicate());
  pairs.resize(pairs.size() - invalid);
}

void GridBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  bool any = false;
  btDbvtVolume bounds;
  // A tree's root volume encloses all its leaves, so merging the roots is enough. Moving leaves
  // bring their margin along, so the result can exceed the exact boxes.
  const auto add = [&](const Cell& cell) {
    for (const btDbvt& tree : cell.trees) {
      if (tree.m_root == nullptr) continue;
      if (any) {
        Merge(bounds, tree.m_root->volume, bounds);
      } else {
        bounds = tree.m_root->volume;
        any = true;
      }
    }
  };
  add(wide_);
  ForEachCell(add);
  if (!any) {
    aabbMin.setValue(0, 0, 0);
    aabbMax.setValue(0, 0, 0);
    return;
  }
  aabbMin = bounds.Mins();
  aabbMax = bounds.Maxs();
}

int32_t GridBroadphase::CellLeaves(int32_t x, int32_t z, bool fixed) const {
  // Unlike box coordinates, cell indices are not clamped here: outside the grid the count is 0.
  // Wide entries are not counted in any cell; WideLeaves has them.
  if (x < 0 || z < 0 || x >= kCellsPerSide || z >= kCellsPerSide) return 0;
  const Cell* const cell = FindCell(x * kCellsPerSide + z);
  return cell != nullptr ? cell->trees[fixed ? 1 : 0].m_leaves : 0;
}

int32_t GridBroadphase::WideLeaves(bool fixed) const { return wide_.trees[fixed ? 1 : 0].m_leaves; }

int GridBroadphase::StageOf(const btBroadphaseProxy* proxy) {
  // -1 stands for no entry, as the stages themselves are never negative.
  return proxy != nullptr ? static_cast<const Proxy*>(proxy)->stage : -1;
}

}  // namespace zrn
