#pragma once
// The rectangular grid of cells inside an inventory entity in which other
// items lie. Each item covers a rectangle of its type's item size, never
// rotated. The cargo answers only geometric questions and keeps the items
// in the order they were put in, the occupancy of the cells, the items'
// locations and the dirty marks; what may go where is the owner's rule.
// Rows and columns are given row first.

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/ref_count.h"
#include "src/script/vm/script_types.h"

class EntityAI;
class EntityAIType;
class ValuePackWriter;
struct CargoConfig;
struct InventoryLocation;

// One item of a cargo and the rectangle it covers.
struct CargoEntry {
  int32_t row = 0;
  int32_t column = 0;
  int32_t width = 1;
  int32_t height = 1;
  Ref<EntityAI> item;

  bool Covers(int32_t atRow, int32_t atColumn) const {
    return atRow >= row && atRow < row + height && atColumn >= column && atColumn < column + width;
  }
};

// Writes one item's storage record after its cell (the economy hands its
// item writer).
class CargoItemWriter {
 public:
  virtual ~CargoItemWriter() = default;
  virtual void WriteItem(ValuePackWriter& out, EntityAI& item, EntityAI* owner) = 0;
};

// What the economy learns of every add and remove: the stored contents are
// no longer what was saved. Without an economy nothing is told.
class CargoContentsListener {
 public:
  virtual ~CargoContentsListener() = default;
  virtual void OnCargoContentsChanged() = 0;
};
// Installing null goes back to telling nobody.
void InstallCargoContentsListener(CargoContentsListener* listener);

class Cargo final : public zrn::Instance {
 public:
  // proxyIndex -1 for the owner's main cargo.
  Cargo(const CargoConfig& config, EntityAI* owner, int32_t proxyIndex = -1);
  ~Cargo() override;
  Cargo(const Cargo&) = delete;
  Cargo& operator=(const Cargo&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool AllowsOwnedCargoManipulation() const { return allowOwnedCargoManipulation_; }
  int32_t ProxyIndex() const { return proxyIndex_; }
  EntityAI* Owner() const { return owner_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // The entries in the order the items were put in.
  const std::list<CargoEntry>& Entries() const { return entries_; }

  // --- queries ---
  // The entry of the item; null when it is not here. O(1).
  const CargoEntry* FindEntry(const EntityAI* item) const;
  bool HasEntity(const EntityAI* item) const { return FindEntry(item) != nullptr; }
  // Position of the item in the entry order; -1 when absent.
  int32_t FindEntityInCargo(const EntityAI* item) const;
  // That position when the item lies at exactly this row and column.
  int32_t FindEntityInCargoAt(const EntityAI* item, int32_t row, int32_t column) const;
  bool HasEntityAt(const EntityAI* item, int32_t row, int32_t column) const;
  // The item covering the cell, the earliest put in; null for none.
  EntityAI* FindEntityInCargoOn(int32_t row, int32_t column) const;
  // The entry at a position of the entry order; null outside it.
  const CargoEntry* EntryAt(int32_t index) const;
  // row * width + column inside the grid, else -1.
  int32_t Grid2Index(int32_t row, int32_t column) const;
  bool IsCellCovered(int32_t row, int32_t column) const;

  // The first place for a rectangle of that size, top row first, then the
  // leftmost column; outputs unchanged when there is none.
  bool FindFreePlace(int32_t width, int32_t height, int32_t& row, int32_t& column) const;
  bool FindFreePlace(const EntityAIType& type, int32_t& row, int32_t& column) const;
  bool IsAreaFree(int32_t width, int32_t height, int32_t row, int32_t column) const;
  // Cells of the ignored entry count as free.
  bool IsAreaFreeIgnoring(int32_t width, int32_t height, int32_t row, int32_t column,
                          const CargoEntry& ignored) const;

  bool CanAddEntity(const EntityAI& item) const;
  bool CanAddEntityAt(const EntityAI& item, int32_t row, int32_t column) const;
  bool CanMoveEntityInCargoEx(const EntityAI& item, int32_t row, int32_t column) const;
  bool CanRemoveEntity(const EntityAI& item) const;
  bool CanReplaceEntity(const EntityAI& present, const EntityAI& newcomer) const;
  bool CanSwapEntityInCargo(const EntityAI& first, const EntityAI& second) const;
  // Fills a cargo (or, for a proxy cargo, a proxy cargo) location at the
  // first free place; nothing is added.
  bool FindLocationFor(EntityAI& item, InventoryLocation& location) const;

  // --- changes; false changes nothing ---
  bool AddEntity(EntityAI* owner, EntityAI& item);
  // Refused unless the whole rectangle lies inside the grid on free cells.
  // A reference handed over (to the same item) becomes the entry's.
  bool AddEntityAt(EntityAI* owner, EntityAI& item, int32_t row, int32_t column,
                   Ref<EntityAI>* handed = nullptr);
  bool AddEntityAtProxy(EntityAI* owner, EntityAI& item, int32_t proxy, int32_t row, int32_t column);
  bool RemoveEntity(EntityAI* owner, EntityAI& item);
  bool RemoveEntityAt(EntityAI* owner, EntityAI& item, int32_t row, int32_t column);
  // The same removals handing the entry's reference to the caller (null
  // when refused), who keeps the item alive through its own hooks with it.
  Ref<EntityAI> TakeEntity(EntityAI* owner, EntityAI& item);
  Ref<EntityAI> TakeEntityAt(EntityAI* owner, EntityAI& item, int32_t row, int32_t column);
  // Drops every entry; every cell free.
  void Clear();
  // The occupancy again from the entries alone.
  void RebuildGrid();

  // --- walks, in entry order; true at the first item the step holds for ---
  template <typename Step>
  bool AnyItem(Step&& step) const {
    for (const CargoEntry& entry : entries_) {
      if (entry.item && step(*entry.item)) return true;
    }
    return false;
  }
  // The count, then per entry 1, row, column and the item's record.
  void Save(ValuePackWriter& out, CargoItemWriter& writer) const;
  // Each item's simulation step, over the items the cargo held when the
  // pass began (each kept alive until it ends): an item put in or taken
  // out by a step changes nothing of the pass.
  void SimulateItems(float deltaT, int32_t listIndex) const;

 private:
  bool AddAt(EntityAI* owner, EntityAI& item, int32_t proxy, int32_t row, int32_t column,
             Ref<EntityAI>* handed = nullptr);
  void Mark(const CargoEntry& entry, uint8_t value);
  // The first free column of the row from that one on; the width when none.
  int32_t NextFreeColumn(int32_t row, int32_t column) const;
  // The rightmost covered column of the rectangle; -1 when it is free.
  int32_t RightmostCoveredColumn(int32_t width, int32_t height, int32_t row, int32_t column) const;

  using EntryIndex = std::unordered_map<const EntityAI*, std::list<CargoEntry>::iterator>;
  // Takes out the entry the index position names, with no second lookup;
  // its reference is handed back.
  Ref<EntityAI> Remove(EntityAI* owner, EntryIndex::iterator found);

  std::list<CargoEntry> entries_;
  // Per item its entry, so that the tests by item stay O(1) in a full cargo.
  EntryIndex byItem_;
  // A few nodes of items taken out, for the next items put in: an item
  // moved between cargos allocates nothing.
  static constexpr size_t kSpareNodes = 4;
  std::list<CargoEntry> spareEntries_;
  std::vector<EntryIndex::node_type> spareIndexNodes_;
  EntityAI* owner_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t proxyIndex_ = -1;
  bool allowOwnedCargoManipulation_ = false;
  // Row-major, 1 where an entry covers the cell.
  std::vector<uint8_t> occupancy_;
  // The cells no entry covers: a full grid refuses at once.
  int64_t freeCells_ = 0;
  // No row above this one has a free cell, so a search starts here: a
  // full cargo stays quick to test and to refill.
  mutable int32_t firstRowWithFree_ = 0;
};
