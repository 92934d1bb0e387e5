/*
 * Keeps items as rectangles on a grid of cells. The content is held in three forms that must
 * agree: entries_ holds the items in the order they came, byItem_ finds an entry by its item, and
 * occupancy_, with its free-cell count and first-row hint, tells which cells are taken. Single
 * items come in through AddAt and go out through Remove, which update all three before they call
 * the item's hook and the contents listener. The Can and Find methods reserve nothing, so their
 * answer holds only until the next change.
 */
#include "entities/cargo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "core/value_pack.h"
#include "entities/cargo_config.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "objects/object_scripts.h"

namespace cargo {
namespace {

// Shared by all cargos and not owned, so a listener must stay alive while a cargo may still call
// it. The release store pairs with the acquire load: a thread that sees the pointer also sees the
// object behind it fully built.
std::atomic<CargoContentsListener*> gContentsListener{nullptr};

void ContentsChanged() {
  if (CargoContentsListener* const listener = gContentsListener.load(std::memory_order_acquire)) {
    listener->OnCargoContentsChanged();
  }
}

// The script class the game's scripts bind for cargos; null before they do.
zrn::Class* ScriptClass() { return CurrentObjectScripts().NativeClass("Cargo"); }

const EntityAIType* TypeOf(const EntityAI& item) { return item.GetAIType(); }

}  // namespace
}  // namespace cargo

void InstallCargoContentsListener(CargoContentsListener* listener) {
  cargo::gContentsListener.store(listener, std::memory_order_release);
}

Cargo::Cargo(const CargoConfig& config, EntityAI* owner, int32_t proxyIndex)
    : zrn::Instance(zrn::Instance::InstanceNoClass),
      owner_(owner),
      width_(config.width),
      height_(config.height),
      proxyIndex_(proxyIndex),
      allowOwnedCargoManipulation_(config.allowOwnedCargoManipulation) {
  // The configuration caps the grid; a side below zero holds nothing.
  width_ = std::clamp(width_, 0, CargoConfig::kMaxSide);
  height_ = std::clamp(height_, 0, CargoConfig::kMaxSide);
  // Two sides within their own limit can still exceed the cell limit together; the cargo then
  // holds nothing instead of getting a smaller grid. The product is taken in 64 bits to keep it
  // from overflowing.
  if (static_cast<int64_t>(width_) * height_ > CargoConfig::kMaxCells) width_ = height_ = 0;
  // A cargo made before the scripts bind the class stays without one, which is why the destructor
  // checks before it detaches.
  if (zrn::Class* const cls = cargo::ScriptClass()) CurrentObjectScripts().AttachInstance(*this, *cls);
  RebuildGrid();
}

Cargo::~Cargo() {
  if (GetClass() != nullptr) CurrentObjectScripts().DetachInstance(*this);
  // This still notes a change on the owner, so the owner must be able to take that call while its
  // cargo is being destroyed.
  Clear();
}

// --- queries --------------------------------------------------------------------------------------

const CargoEntry* Cargo::FindEntry(const EntityAI* item) const {
  const auto found = byItem_.find(item);
  return found != byItem_.end() ? &*found->second : nullptr;
}

// The index is the place in the order of adding, so it drops by one when an earlier item leaves.
// Do not keep it across changes.
int32_t Cargo::FindEntityInCargo(const EntityAI* item) const {
  if (!HasEntity(item)) return -1;
  int32_t index = 0;
  for (const CargoEntry& entry : entries_) {
    if (entry.item.Get() == item) return index;
    ++index;
  }
  return -1;
}

int32_t Cargo::FindEntityInCargoAt(const EntityAI* item, int32_t row, int32_t column) const {
  return HasEntityAt(item, row, column) ? FindEntityInCargo(item) : -1;
}

bool Cargo::HasEntityAt(const EntityAI* item, int32_t row, int32_t column) const {
  const CargoEntry* const entry = FindEntry(item);
  return entry != nullptr && entry->row == row && entry->column == column;
}

EntityAI* Cargo::FindEntityInCargoOn(int32_t row, int32_t column) const {
  // The grid answers for free cells and cells outside without a walk through the entries.
  if (!IsCellCovered(row, column)) return nullptr;
  for (const CargoEntry& entry : entries_) {
    if (entry.Covers(row, column)) return entry.item.Get();
  }
  return nullptr;
}

const CargoEntry* Cargo::EntryAt(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // Walks the list from its front, so a loop over all indices costs quadratic time.
  return &*std::next(entries_.begin(), index);
}

int32_t Cargo::Grid2Index(int32_t row, int32_t column) const {
  if (row < 0 || row >= height_ || column < 0 || column >= width_) return -1;
  // Cells lie row by row: in a grid 10 columns wide, row 2, column 3 is index 23.
  return row * width_ + column;
}

bool Cargo::IsCellCovered(int32_t row, int32_t column) const {
  const int32_t index = Grid2Index(row, column);
  return index >= 0 && occupancy_[static_cast<size_t>(index)] != 0;
}

// Items are not turned to make them fit, and row and column are written only on success.
bool Cargo::FindFreePlace(int32_t width, int32_t height, int32_t& row, int32_t& column) const {
  if (width <= 0 || height <= 0 || height_ - height < 0 || width_ - width < 0) return false;
  // Too few free cells settle the matter at once; enough of them prove nothing yet, as they may be
  // scattered.
  if (freeCells_ < static_cast<int64_t>(width) * height) return false;
  for (int32_t r = firstRowWithFree_; r <= height_ - height; ++r) {
    int32_t c = 0;
    // Rows above firstRowWithFree_ are known to be full. The hint and r advance together here, so
    // one call can pass several full rows and later calls start below them. Mark takes the hint
    // back when cells are freed.
    if (r == firstRowWithFree_ && NextFreeColumn(r, 0) == width_) {
      ++firstRowWithFree_;
      continue;
    }
    // An item one row high can start only on a free cell of this row, so one scan jumps over a
    // whole covered run.
    if (height == 1) c = NextFreeColumn(r, c);
    while (c <= width_ - width) {
      // A covered cell rules out every start left of it that would cover
      // it, so the search goes on right of it: the answer is still the
      // first fit in row order.
      const int32_t covered = RightmostCoveredColumn(width, height, r, c);
      if (covered < 0) {
        row = r;
        column = c;
        return true;
      }
      // For an item 3 wide tried at column 0, with only column 1 covered, the next try is column
      // 2.
      c = covered + 1;
      if (height == 1) c = NextFreeColumn(r, c);
    }
  }
  return false;
}

int32_t Cargo::NextFreeColumn(int32_t row, int32_t column) const {
  // width_ stands for none and ends the caller's loop. Returning here also keeps a negative
  // length, which would turn into a huge size, away from memchr.
  if (column >= width_) return width_;
  const uint8_t* const cells = occupancy_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_);
  // Full rows are the common case of a filling cargo: memchr scans them
  // many cells at a time.
  const void* const free = std::memchr(cells + column, 0, static_cast<size_t>(width_ - column));
  return free != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(free) - cells) : width_;
}

// Gives -1 when the whole rectangle is free. It checks no bounds: the caller keeps the rectangle
// inside the grid, as the loop limits of FindFreePlace do.
int32_t Cargo::RightmostCoveredColumn(int32_t width, int32_t height, int32_t row, int32_t column) const {
  int32_t first = -1;
  for (int32_t r = row; r < row + height; ++r) {
    const uint8_t* const cells = occupancy_.data() + static_cast<size_t>(r) * static_cast<size_t>(width_);
    // The rightmost covered cell of the rectangle lets the search skip most.
    for (int32_t c = column + width - 1; c >= column; --c) {
      if (cells[c] != 0) {
        first = std::max(first, c);
        break;
      }
    }
  }
  return first;
}

bool Cargo::FindFreePlace(const EntityAIType& type, int32_t& row, int32_t& column) const {
  return FindFreePlace(type.Inventory().itemWidth, type.Inventory().itemHeight, row, column);
}

bool Cargo::IsAreaFree(int32_t width, int32_t height, int32_t row, int32_t column) const {
  if (row < 0 || column < 0 || width <= 0 || height <= 0) return false;
  // Must come before the loop, which reads the cells unchecked.
  if (row + height > height_ || column + width > width_) return false;
  for (int32_t r = row; r < row + height; ++r) {
    const uint8_t* const cells = occupancy_.data() + static_cast<size_t>(r) * static_cast<size_t>(width_);
    for (int32_t c = column; c < column + width; ++c) {
      if (cells[c] != 0) return false;
    }
  }
  return true;
}

bool Cargo::IsAreaFreeIgnoring(int32_t width, int32_t height, int32_t row, int32_t column,
                               const CargoEntry& ignored) const {
  if (row < 0 || column < 0 || width <= 0 || height <= 0) return false;
  if (row + height > height_ || column + width > width_) return false;
  for (int32_t r = row; r < row + height; ++r) {
    for (int32_t c = column; c < column + width; ++c) {
      // The entry's own cells count as free, so an item can move to a place that overlaps its
      // present one: a 2 by 2 item at column 0 can shift to column 1.
      if (ignored.Covers(r, c)) continue;
      if (occupancy_[static_cast<size_t>(r * width_ + c)] != 0) return false;
    }
  }
  return true;
}

bool Cargo::CanAddEntity(const EntityAI& item) const {
  const EntityAIType* const type = cargo::TypeOf(item);
  if (width_ <= 0 || height_ <= 0 || type == nullptr) return false;
  int32_t row = 0;
  int32_t column = 0;
  return FindFreePlace(*type, row, column);
}

bool Cargo::CanAddEntityAt(const EntityAI& item, int32_t row, int32_t column) const {
  const EntityAIType* const type = cargo::TypeOf(item);
  if (width_ <= 0 || height_ <= 0 || type == nullptr) return false;
  const int32_t w = type->Inventory().itemWidth;
  const int32_t h = type->Inventory().itemHeight;
  // For an item held here this tells whether it could stand there once taken out; AddAt refuses it
  // until then.
  if (const CargoEntry* const own = FindEntry(&item)) return IsAreaFreeIgnoring(w, h, row, column, *own);
  return IsAreaFree(w, h, row, column);
}

bool Cargo::CanMoveEntityInCargoEx(const EntityAI& item, int32_t row, int32_t column) const {
  const EntityAIType* const type = cargo::TypeOf(item);
  const CargoEntry* const own = FindEntry(&item);
  // Unlike CanAddEntityAt, this needs the item to be in the cargo already.
  if (width_ <= 0 || height_ <= 0 || type == nullptr || own == nullptr) return false;
  return IsAreaFreeIgnoring(type->Inventory().itemWidth, type->Inventory().itemHeight, row, column, *own);
}

bool Cargo::CanRemoveEntity(const EntityAI& item) const {
  return cargo::TypeOf(item) != nullptr && HasEntity(&item);
}

bool Cargo::CanReplaceEntity(const EntityAI& present, const EntityAI& newcomer) const {
  const CargoEntry* const old = FindEntry(&present);
  const EntityAIType* const type = cargo::TypeOf(newcomer);
  if (width_ < 1 || height_ < 1 || old == nullptr || type == nullptr) return false;
  // The newcomer is tried with its first cell where the present item's is. If it lies in this
  // cargo itself, its own cells still count as taken.
  return IsAreaFreeIgnoring(type->Inventory().itemWidth, type->Inventory().itemHeight, old->row, old->column,
                            *old);
}

bool Cargo::CanSwapEntityInCargo(const EntityAI& first, const EntityAI& second) const {
  const EntityAIType* const firstType = cargo::TypeOf(first);
  const EntityAIType* const secondType = cargo::TypeOf(second);
  const CargoEntry* const firstEntry = FindEntry(&first);
  if (firstType == nullptr || secondType == nullptr || firstEntry == nullptr) return false;
  const CargoEntry* const secondEntry = FindEntry(&second);
  // With the second item elsewhere, only its fit in the first one's place is tested; whether the
  // first fits where the second comes from is not.
  if (secondEntry == nullptr) {
    return IsAreaFreeIgnoring(secondType->Inventory().itemWidth, secondType->Inventory().itemHeight,
                              firstEntry->row, firstEntry->column, *firstEntry);
  }
  // Only the first into the second's place is tested; its own cells stay
  // occupied.
  return IsAreaFreeIgnoring(firstType->Inventory().itemWidth, firstType->Inventory().itemHeight, secondEntry->row,
                            secondEntry->column, *secondEntry);
}

bool Cargo::FindLocationFor(EntityAI& item, InventoryLocation& location) const {
  const EntityAIType* const type = cargo::TypeOf(item);
  int32_t row = 0;
  int32_t column = 0;
  // On failure the location is left as it was.
  if (type == nullptr || !FindFreePlace(*type, row, column)) return false;
  if (proxyIndex_ >= 0) {
    location.SetProxyCargo(owner_, &item, proxyIndex_, row, column);
  } else {
    location.SetCargo(owner_, &item, row, column);
  }
  return true;
}

// --- changes --------------------------------------------------------------------------------------

bool Cargo::AddEntity(EntityAI* owner, EntityAI& item) {
  const EntityAIType* const type = cargo::TypeOf(item);
  int32_t row = 0;
  int32_t column = 0;
  if (type == nullptr || !FindFreePlace(*type, row, column)) return false;
  return AddAt(owner, item, -1, row, column);
}

// The reference in handed is moved into the entry only if it refers to this item, and only after
// the checks have passed. After a refusal the caller still holds it.
bool Cargo::AddEntityAt(EntityAI* owner, EntityAI& item, int32_t row, int32_t column,
                        Ref<EntityAI>* handed) {
  return AddAt(owner, item, -1, row, column, handed);
}

bool Cargo::AddEntityAtProxy(EntityAI* owner, EntityAI& item, int32_t proxy, int32_t row, int32_t column) {
  return AddAt(owner, item, proxy, row, column);
}

// owner_ notes the change and goes into the item's location, while the passed owner goes to the
// hook and is marked for the network; each of them may be null. A false return leaves the content
// unchanged.
bool Cargo::AddAt(EntityAI* owner, EntityAI& item, int32_t proxy, int32_t row, int32_t column,
                  Ref<EntityAI>* handed) {
  const EntityAIType* const type = cargo::TypeOf(item);
  // Two entries of one item would hold it twice; an item never covers cells
  // of another or lies partly outside the grid.
  if (type == nullptr || Grid2Index(row, column) < 0) return false;
  // The size is stored in the entry, so that Remove later clears exactly the cells marked here.
  const int32_t width = type->Inventory().itemWidth;
  const int32_t height = type->Inventory().itemHeight;
  if (!IsAreaFree(width, height, row, column)) return false;
  // The index entry goes in first: an item already held is found by the
  // insertion itself (one lookup), before the entry list changes.
  EntryIndex::iterator indexed;
  if (spareIndexNodes_.empty()) {
    // entries_.end() only holds the place; the real iterator replaces it below, before any code
    // outside the cargo is called.
    const auto [at, inserted] = byItem_.try_emplace(&item, entries_.end());
    if (!inserted) return false;
    indexed = at;
  } else {
    // Reuses a node put aside by Remove, which saves an allocation. A refused insertion gives the
    // node back, and it returns to the spare ones. The iterator it carries is stale until
    // overwritten below.
    spareIndexNodes_.back().key() = &item;
    auto result = byItem_.insert(std::move(spareIndexNodes_.back()));
    if (!result.inserted) {
      spareIndexNodes_.back() = std::move(result.node);
      return false;
    }
    spareIndexNodes_.pop_back();
    indexed = result.position;
  }
  // Made in place: the item's reference is taken once, or handed over.
  CargoEntry made{
      row, column, width, height,
      handed != nullptr && handed->Get() == &item ? std::move(*handed) : Ref<EntityAI>(&item)};
  if (spareEntries_.empty()) {
    entries_.push_back(std::move(made));
  } else {
    // Splicing moves the list node without allocating and leaves the iterators held in byItem_
    // valid.
    entries_.splice(entries_.end(), spareEntries_, spareEntries_.begin());
    entries_.back() = std::move(made);
  }
  indexed->second = std::prev(entries_.end());
  if (owner_ != nullptr) owner_->NoteInventoryChanged();
  item.SetCurrentCargoLocation(owner_, proxy, row, column);
  // The entries never overlap, so marking the new rectangle is the rebuild.
  Mark(entries_.back(), 1);
  // Entry, index and grid agree by now, so a hook that looks into the cargo finds the item in its
  // place.
  item.OnEnteredCargo(owner);
  cargo::ContentsChanged();
  if (owner != nullptr) owner->MarkNetworkDirty(0);
  item.MarkNetworkDirty(0);
  return true;
}

bool Cargo::RemoveEntity(EntityAI* owner, EntityAI& item) {
  // The returned reference is dropped here. If the cargo held the last one, the item is destroyed
  // before this returns, so a caller that goes on using it needs a reference of its own.
  return static_cast<bool>(TakeEntity(owner, item));
}

bool Cargo::RemoveEntityAt(EntityAI* owner, EntityAI& item, int32_t row, int32_t column) {
  return static_cast<bool>(TakeEntityAt(owner, item, row, column));
}

Ref<EntityAI> Cargo::TakeEntity(EntityAI* owner, EntityAI& item) {
  const auto found = byItem_.find(&item);
  if (found == byItem_.end()) return Ref<EntityAI>();
  return Remove(owner, found);
}

Ref<EntityAI> Cargo::TakeEntityAt(EntityAI* owner, EntityAI& item, int32_t row, int32_t column) {
  const auto found = byItem_.find(&item);
  // The place must match too, so a request that names a place the item has left removes nothing.
  if (found == byItem_.end() || found->second->row != row || found->second->column != column)
    return Ref<EntityAI>();
  return Remove(owner, found);
}

Ref<EntityAI> Cargo::Remove(EntityAI* owner, EntryIndex::iterator found) {
  // Copied first, because found can no longer be used once its node is extracted or erased.
  const std::list<CargoEntry>::iterator entry = found->second;
  // The item stays alive through its hooks, on the entry's own reference
  // (handed over, not counted again); its next location is the caller's to
  // record.
  Ref<EntityAI> item = std::move(entry->item);
  // Reads the rectangle from the entry, so it has to run before the entry is put aside or erased.
  Mark(*entry, 0);
  // Up to kSpareNodes nodes of each kind wait for AddAt, so items that come and go need no new
  // memory; further ones are freed. A spare entry keeps no item alive, its reference having been
  // moved out above.
  if (spareIndexNodes_.size() < kSpareNodes) {
    spareIndexNodes_.push_back(byItem_.extract(found));
  } else {
    byItem_.erase(found);
  }
  if (spareEntries_.size() < kSpareNodes) {
    spareEntries_.splice(spareEntries_.end(), entries_, entry);
  } else {
    entries_.erase(entry);
  }
  if (owner_ != nullptr) owner_->NoteInventoryChanged();
  // List, index and grid no longer contain the item, so its hook sees the cargo without it.
  item->OnLeftCargo(owner);
  cargo::ContentsChanged();
  item->MarkNetworkDirty(0);
  return item;
}

// Drops everything at once; unlike Remove it does not call the items' OnLeftCargo.
void Cargo::Clear() {
  byItem_.clear();
  // Released after the list is empty, so a destructor that asks sees none.
  std::list<CargoEntry> released;
  // The items are let go when this list is destroyed at the end of the method, after RebuildGrid,
  // so the grid is empty by then as well.
  released.swap(entries_);
  if (owner_ != nullptr) owner_->NoteInventoryChanged();
  RebuildGrid();
}

void Cargo::Mark(const CargoEntry& entry, uint8_t value) {
  // Clipping to the grid keeps the writes below inside occupancy_.
  const int32_t firstRow = std::max(entry.row, 0);
  const int32_t firstColumn = std::max(entry.column, 0);
  const int32_t lastRow = std::min(entry.row + entry.height, height_);
  const int32_t lastColumn = std::min(entry.column + entry.width, width_);
  if (firstRow >= lastRow || firstColumn >= lastColumn) return;
  for (int32_t r = firstRow; r < lastRow; ++r) {
    uint8_t* const cells = occupancy_.data() + static_cast<size_t>(r) * static_cast<size_t>(width_);
    // Most items take one cell: a store rather than a call to fill.
    if (lastColumn - firstColumn == 1) {
      cells[firstColumn] = value;
    } else {
      std::fill(cells + firstColumn, cells + lastColumn, value);
    }
  }
  // The count changes by the whole rectangle without looking at the old cells: they must all be
  // free before a 1 and all covered before a 0, or freeCells_ drifts. Covering 2 rows by 3 columns
  // takes off 6.
  const int64_t cells = static_cast<int64_t>(lastRow - firstRow) * (lastColumn - firstColumn);
  freeCells_ += value != 0 ? -cells : cells;
  // Only freeing moves the hint. After covering, it may point at a row that is now full, which
  // FindFreePlace then steps over.
  if (value == 0) firstRowWithFree_ = std::min(firstRowWithFree_, firstRow);
}

void Cargo::RebuildGrid() {
  occupancy_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  // Has to start from the empty grid's count, because each Mark below takes its cells off it.
  freeCells_ = static_cast<int64_t>(width_) * height_;
  firstRowWithFree_ = 0;
  for (const CargoEntry& entry : entries_) Mark(entry, 1);
}

// --- storage --------------------------------------------------------------------------------------

void Cargo::Save(ValuePackWriter& out, CargoItemWriter& writer) const {
  // The count includes entries without an item, which write a single 0 byte, so the number of
  // records always matches it. An entry with an item writes 1, its row, its column and then what
  // the writer adds.
  out.WriteRawInt32(Count());
  for (const CargoEntry& entry : entries_) {
    if (!entry.item) {
      const uint8_t absent = 0;
      out.WriteRawBytes(&absent, 1);
      continue;
    }
    const uint8_t present = 1;
    out.WriteRawBytes(&present, 1);
    out.WriteRawInt32(entry.row);
    out.WriteRawInt32(entry.column);
    writer.WriteItem(out, *entry.item, owner_);
  }
}

void Cargo::SimulateItems(float deltaT, int32_t listIndex) const {
  // An item's step may add or remove items, which would upset a walk over entries_. The references
  // keep each item alive to the end of the pass: one removed meanwhile is still simulated, one
  // added waits for the next pass.
  std::vector<Ref<EntityAI>> snapshot;
  snapshot.reserve(entries_.size());
  for (const CargoEntry& entry : entries_) {
    if (entry.item) snapshot.push_back(entry.item);
  }
  for (const Ref<EntityAI>& item : snapshot) item->Simulate(deltaT, listIndex);
}
