/*
 * Drives a cargo grid through placing, moving, swapping, removing, clearing and saving, with small
 * items of known size in grids of a few cells. The fixture parses one item configuration, loads a
 * type for each class name on first use and makes a new entity on each request. A cargo is built
 * from a hand-made CargoConfig and an owner, and the tests then compare its covered cells, its
 * entry order and the location recorded in each item. Entry order is separate from grid position:
 * new items go to the end of the entries, wherever they lie. Reference counts show when the cargo
 * holds an item and when it lets go.
 */
#include "entities/cargo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/value_pack.h"
#include "entities/cargo_config.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace cargo_test {

// Items named by their size: "W2H1" is two columns wide and one row high.
constexpr const char* kItemConfig = R"(class CfgVehicles {
  class W1H1 { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
  class W2H1 { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {2, 1}; };
  class W1H2 { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
  class W4H1 { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {4, 1}; };
  class W2H2 { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {2, 2}; };
  class Box { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {3, 2}; };
};)";

// Sets the size directly and bypasses CargoConfig::Load, so a test can also build a grid the
// loader would refuse, such as -2 x 3.
CargoConfig Grid(int32_t width, int32_t height) {
  CargoConfig config;
  config.width = width;
  config.height = height;
  return config;
}

class CargoTest : public entities_test::EntityTest {
 protected:
  // The text is parsed first because Item looks its class up in config_. Making the owner also
  // puts "Box" into types_, which the removal hook test later reads with at().
  CargoTest() {
    entities_test::ParseConfig(config_, kItemConfig);
    owner_ = Item("Box");
  }
  // The test body's own items and cargoes are gone by now. The owner is dropped before the types
  // it was made from, and the bank's cache is released last.
  ~CargoTest() override {
    owner_ = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
  }

  // The map lookup creates an empty reference for a new name, so the type is loaded once and
  // shared by later items of that class. The entity itself is new on each call, and the caller
  // holds it: a temporary lives to the end of its statement unless something else keeps it.
  Ref<EntityAI> Item(const char* className) {
    Ref<EntityAIType>& type = types_[className];
    if (!type) {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      type = Ref<EntityAIType>(new EntityAIType(entry));
      type->Load(entry, nullptr);
    }
    return Ref<EntityAI>(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  }

  // The cells of the grid, row by row, "x" covered and "." free.
  static std::string Cells(const Cargo& cargo) {
    std::string cells;
    for (int32_t r = 0; r < cargo.Height(); ++r) {
      // The slash goes between rows only, so an empty 3 x 2 grid reads ".../..." and a grid
      // without rows gives an empty string.
      if (r > 0) cells += '/';
      for (int32_t c = 0; c < cargo.Width(); ++c) cells += cargo.IsCellCovered(r, c) ? 'x' : '.';
    }
    return cells;
  }

  // Members are destroyed in reverse order, so the configuration outlives the types loaded from
  // its entries.
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  Ref<EntityAI> owner_;
};

// --- placement ---------------------------------------------------------------------------------------

TEST_F(CargoTest, FirstFitTakesTheTopRowFirstThenTheLeftmostColumn) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  struct Step {
    const char* item;
    int32_t row;
    int32_t column;
    const char* cells;
  };
  // The steps build on each other in one cargo. After the first, only column 2 of row 0 is free,
  // so the second two-wide item drops to row 1. Column 2 is then the one place with two free cells
  // above each other for W1H2.
  const Step steps[] = {
      {"W2H1", 0, 0, "xx./..."},
      // Row 0 has one free column only.
      {"W2H1", 1, 0, "xx./xx."},
      {"W1H2", 0, 2, "xxx/xxx"},
  };
  for (const Step& step : steps) {
    const Ref<EntityAI> item = Item(step.item);
    ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *item)) << step.item;
    const CargoEntry* const entry = cargo.FindEntry(item.Get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->row, step.row) << step.item;
    EXPECT_EQ(entry->column, step.column) << step.item;
    EXPECT_EQ(Cells(cargo), step.cells) << step.item;
    // The item's own record says where it lies.
    const InventoryLocation& location = item->CurrentLocation();
    EXPECT_EQ(location.type, InventoryPlace::kCargo);
    EXPECT_EQ(location.parent.Get(), owner_.Get());
    EXPECT_EQ(location.item.Get(), item.Get());
    EXPECT_EQ(location.row, step.row);
    EXPECT_EQ(location.col, step.column);
    // An item in a plain cargo has neither a slot nor a proxy, so both stay at -1.
    EXPECT_EQ(location.slot, -1);
    EXPECT_EQ(location.pxy, -1);
  }
  // Three items of two cells each fill all 3 x 2 = 6 cells, so not even a single cell is left.
  EXPECT_FALSE(cargo.CanAddEntity(*Item("W1H1"))) << "full";
}

TEST_F(CargoTest, WhatCannotFitIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    const char* item;
  };
  // The number of free cells does not help: W4H1 needs 4 cells and the 3 x 5 grid has 15, but no
  // row is four wide.
  const Case cases[] = {
      {"wider than the grid", 3, 5, "W4H1"},
      {"higher than the grid", 3, 1, "W1H2"},
      {"a 0 x 0 cargo", 0, 0, "W1H1"},
      {"a grid below zero", -2, 3, "W1H1"},
  };
  for (const Case& c : cases) {
    Cargo cargo(Grid(c.width, c.height), owner_.Get());
    const Ref<EntityAI> item = Item(c.item);
    EXPECT_FALSE(cargo.CanAddEntity(*item)) << c.name;
    EXPECT_FALSE(cargo.AddEntity(owner_.Get(), *item)) << c.name;
    // The top left cell leaves an item the most room, so a refusal here comes from the size and
    // not from a badly chosen cell.
    EXPECT_FALSE(cargo.CanAddEntityAt(*item, 0, 0)) << c.name;
    EXPECT_FALSE(cargo.AddEntityAt(owner_.Get(), *item, 0, 0)) << c.name;
    EXPECT_EQ(cargo.Count(), 0) << c.name;
    // The location is written only when an item is really put in; a refused item keeps the unknown
    // place it was made with.
    EXPECT_EQ(item->CurrentLocation().type, InventoryPlace::kUnknown) << c.name;
  }
}

// AddEntityAt takes only a rectangle wholly inside the grid on free cells:
// a client-named cell never stacks items or lets one hang out of the grid.
TEST_F(CargoTest, AnItemIsPutAtACellOnlyWhereItsWholeRectangleIsFree) {
  struct Case {
    const char* name;
    const char* item;
    int32_t row;
    int32_t column;
    bool added;
  };
  // The present W2H2 covers columns 0 and 1 of both rows, leaving column 2. W2H1 at (1, 1) would
  // share cell (1, 1) with it, W2H1 at (1, 2) would need column 3, and W1H2 at (1, 2) would need
  // row 2.
  const Case cases[] = {
      {"beside the present item", "W1H1", 0, 2, true},
      {"on the present item's cell", "W1H1", 0, 1, false},
      {"partly over the present item", "W2H1", 1, 1, false},
      {"past the right edge", "W2H1", 1, 2, false},
      {"past the bottom edge", "W1H2", 1, 2, false},
      {"a negative row", "W1H1", -1, 0, false},
      {"a negative column", "W1H1", 0, -1, false},
      {"below the grid", "W1H1", 2, 0, false},
  };
  for (const Case& c : cases) {
    // A new cargo for each case keeps an item accepted in one case from blocking the next.
    Cargo cargo(Grid(3, 2), owner_.Get());
    const Ref<EntityAI> present = Item("W2H2");
    ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *present, 0, 0));
    const Ref<EntityAI> item = Item(c.item);
    // The question and the act must give the same answer, so the test asks first and then adds
    // with the same cell.
    EXPECT_EQ(cargo.CanAddEntityAt(*item, c.row, c.column), c.added) << c.name;
    EXPECT_EQ(cargo.AddEntityAt(owner_.Get(), *item, c.row, c.column), c.added) << c.name;
    EXPECT_EQ(cargo.Count(), c.added ? 2 : 1) << c.name;
    EXPECT_EQ(cargo.FindEntityInCargoOn(0, 1), present.Get()) << c.name;
  }
}

TEST_F(CargoTest, AnItemLiesInOneEntryOnly) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  const Ref<EntityAI> item = Item("W1H1");
  ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *item));
  EXPECT_FALSE(cargo.AddEntity(owner_.Get(), *item));
  // Cell (1, 2) is free, so the refusal comes from the item already being in the cargo.
  EXPECT_FALSE(cargo.AddEntityAt(owner_.Get(), *item, 1, 2));
  EXPECT_EQ(cargo.Count(), 1);

  // Refused again while the cargo keeps a spare index node of an item taken
  // out: the refusal keeps that node for the next item put in.
  const Ref<EntityAI> other = Item("W1H1");
  // First fit puts this one at (0, 1); taking it out again leaves one entry and the spare node.
  ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *other));
  ASSERT_TRUE(cargo.RemoveEntity(owner_.Get(), *other));
  EXPECT_FALSE(cargo.AddEntityAt(owner_.Get(), *item, 1, 2));
  EXPECT_EQ(cargo.Count(), 1);
  const Ref<EntityAI> next = Item("W1H1");
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *next, 1, 2));
  EXPECT_TRUE(cargo.HasEntityAt(next.Get(), 1, 2));
  EXPECT_TRUE(cargo.HasEntity(item.Get()));
  EXPECT_FALSE(cargo.HasEntity(other.Get()));
  // The new item is the second entry, behind the one that stayed, and the removed one left no gap
  // in the order.
  EXPECT_EQ(cargo.FindEntityInCargo(next.Get()), 1);
  EXPECT_EQ(Cells(cargo), "x../..x");
}

TEST_F(CargoTest, AProxyCargoGivesItsItemsProxyCargoLocations) {
  // The third argument is the proxy index, which the cargo records as pxy in the locations it
  // gives out.
  Cargo cargo(Grid(3, 2), owner_.Get(), 1);
  const Ref<EntityAI> first = Item("W1H1");
  // The numbers are the proxy index, then the row, then the column: proxy 1, cell (1, 2).
  ASSERT_TRUE(cargo.AddEntityAtProxy(owner_.Get(), *first, 1, 1, 2));
  EXPECT_EQ(first->CurrentLocation().type, InventoryPlace::kProxyCargo);
  EXPECT_EQ(first->CurrentLocation().pxy, 1);
  EXPECT_EQ(first->CurrentLocation().row, 1);
  EXPECT_EQ(first->CurrentLocation().col, 2);
  InventoryLocation found;
  ASSERT_TRUE(cargo.FindLocationFor(*Item("W2H1"), found));
  EXPECT_EQ(found.type, InventoryPlace::kProxyCargo);
  EXPECT_EQ(found.pxy, 1);
  // Row 0 is still empty because the first item lies in row 1, so first fit finds the top left
  // cell.
  EXPECT_EQ(found.row, 0);
  EXPECT_EQ(found.col, 0);
  EXPECT_EQ(cargo.Count(), 1) << "finding a location adds nothing";
}

// --- moving, swapping, replacing --------------------------------------------------------------------

TEST_F(CargoTest, AnItemMayMoveOverItsOwnCellsButNotOverAnothers) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  const Ref<EntityAI> mover = Item("W2H1");
  const Ref<EntityAI> other = Item("W1H1");
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *mover, 0, 0));
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *other, 1, 2));
  struct Case {
    const char* name;
    int32_t row;
    int32_t column;
    bool allowed;
  };
  // The cells start as "xx./..x". Moving to (0, 1) needs (0, 1) and (0, 2), and the first of these
  // is the mover's own, which does not count as taken. Moving to (1, 1) needs (1, 2), where the
  // other item lies, and (0, 2) would need column 3.
  const Case cases[] = {
      {"one column right", 0, 1, true},
      {"one row down", 1, 0, true},
      {"over the other item", 1, 1, false},
      {"past the edge", 0, 2, false},
  };
  // These are questions only and nothing moves, so all cases can share one cargo.
  for (const Case& c : cases) {
    EXPECT_EQ(cargo.CanMoveEntityInCargoEx(*mover, c.row, c.column), c.allowed) << c.name;
  }
  // Cell (0, 2) is free and the item would fit, so the answer depends on the item having an entry
  // here.
  EXPECT_FALSE(cargo.CanMoveEntityInCargoEx(*Item("W1H1"), 0, 2)) << "not in the cargo";
}

TEST_F(CargoTest, SwapAndReplaceTestTheNewcomerInThePresentItemsPlace) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  const Ref<EntityAI> wide = Item("W2H1");
  const Ref<EntityAI> small = Item("W1H1");
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *wide, 0, 0));
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *small, 0, 2));
  const Ref<EntityAI> tall = Item("W1H2");
  const Ref<EntityAI> square = Item("W2H2");
  // From outside: the newcomer in the first item's place.
  EXPECT_TRUE(cargo.CanSwapEntityInCargo(*wide, *tall));
  EXPECT_TRUE(cargo.CanSwapEntityInCargo(*wide, *square));
  EXPECT_FALSE(cargo.CanSwapEntityInCargo(*small, *square)) << "runs past the edge";
  EXPECT_FALSE(cargo.CanSwapEntityInCargo(*tall, *wide)) << "the first must lie here";
  EXPECT_TRUE(cargo.CanReplaceEntity(*wide, *square));
  // The two-wide item would start at column 2 and need column 3.
  EXPECT_FALSE(cargo.CanReplaceEntity(*small, *wide));
  // Both inside: only the first into the second's place, its own cells
  // still occupied.
  EXPECT_FALSE(cargo.CanSwapEntityInCargo(*wide, *small));
  // The small item needs only (0, 0), which the wide one would give up. The answer is true even
  // though the wide item could not lie at (0, 2), since that half is not tested.
  EXPECT_TRUE(cargo.CanSwapEntityInCargo(*small, *wide));
}

// --- removal and clearing ---------------------------------------------------------------------------

TEST_F(CargoTest, RemovalAtAWrongCellLeavesTheItemAndRemovalByItemFindsIt) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  const Ref<EntityAI> first = Item("W1H1");
  const Ref<EntityAI> second = Item("W2H1");
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *first, 1, 2));
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *second, 0, 0));
  // The first wrong cell matches the row and the second the column, so both must match the entry
  // before anything is taken out.
  EXPECT_FALSE(cargo.RemoveEntityAt(owner_.Get(), *first, 1, 1));
  EXPECT_FALSE(cargo.RemoveEntityAt(owner_.Get(), *first, 0, 2));
  EXPECT_TRUE(cargo.HasEntityAt(first.Get(), 1, 2));
  EXPECT_EQ(cargo.FindEntityInCargo(second.Get()), 1);
  EXPECT_TRUE(cargo.RemoveEntity(owner_.Get(), *first));
  EXPECT_FALSE(cargo.HasEntity(first.Get()));
  EXPECT_FALSE(cargo.RemoveEntity(owner_.Get(), *first));
  // Later entries move up one place; the cells follow the entries.
  EXPECT_EQ(cargo.FindEntityInCargo(second.Get()), 0);
  EXPECT_EQ(Cells(cargo), "xx./...");
  // The item's location is the caller's to record.
  EXPECT_EQ(first->CurrentLocation().type, InventoryPlace::kCargo);
  EXPECT_TRUE(cargo.RemoveEntityAt(owner_.Get(), *second, 0, 0));
  EXPECT_EQ(Cells(cargo), ".../...");
}

// Items taken out and put in again in turn, more of them than the cargo
// keeps spare room for: each one taken out is released by the cargo, and
// each one put in is found and ordered as a new one.
TEST_F(CargoTest, ItemsTakenOutAreReleasedAndItemsPutInAgainAreFoundInOrder) {
  // Eight single cells fill rows 0 and 1 of the four-wide grid, which makes first fit easy to
  // predict below.
  Cargo cargo(Grid(4, 4), owner_.Get());
  std::vector<Ref<EntityAI>> items;
  for (int i = 0; i < 8; ++i) {
    items.push_back(Item("W1H1"));
    ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *items.back()));
  }
  std::vector<int32_t> held;
  // The counts are taken when all items are in, so each one includes the cargo's reference. One
  // less after the removal means that the cargo let go of exactly that reference.
  for (const Ref<EntityAI>& item : items) held.push_back(item->RefCounter());
  for (size_t i = 0; i < items.size(); i += 2) ASSERT_TRUE(cargo.RemoveEntity(owner_.Get(), *items[i]));
  for (size_t i = 0; i < items.size(); i += 2) {
    EXPECT_EQ(items[i]->RefCounter(), held[i] - 1) << i;
    EXPECT_FALSE(cargo.HasEntity(items[i].Get())) << i;
  }
  for (size_t i = 0; i < items.size(); i += 2) ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *items[i]));
  ASSERT_EQ(cargo.Count(), 8);
  // The ones left first, then the ones put in again in that order.
  const size_t order[] = {1, 3, 5, 7, 0, 2, 4, 6};
  for (size_t position = 0; position < std::size(order); ++position) {
    const EntityAI* const item = items[order[position]].Get();
    EXPECT_EQ(cargo.FindEntityInCargo(item), static_cast<int32_t>(position));
    EXPECT_EQ(cargo.EntryAt(static_cast<int32_t>(position))->item.Get(), item);
    // Being back at the first count shows that a round trip leaves no extra reference behind.
    EXPECT_EQ(items[order[position]]->RefCounter(), held[order[position]]);
  }
  EXPECT_EQ(Cells(cargo), "xxxx/xxxx/..../....");
}

// The cargo's reference is handed to the removal, which keeps the item
// through its holder's hooks: an item nothing else held lives until they
// end, then goes.
TEST_F(CargoTest, AnItemOnlyTheCargoHeldLivesThroughTheRemovalsHooksThenGoes) {
  // The flag lives in the test and is held by reference, so it can still be read once the item is
  // destroyed.
  class Watched final : public EntityAI {
   public:
    Watched(EntityAIType* type, bool& gone)
        : EntityAI(nullptr, type, CreationRecord{}), gone_(gone) {}
    ~Watched() override { gone_ = true; }

   private:
    bool& gone_;
  };
  class Holder final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    void OnCargoRemoved(EntityAI& item) override { countInHook = item.RefCounter(); }
    int32_t countInHook = 0;
  };
  struct Case {
    const char* form;
    // The lambdas capture nothing and so convert to plain function pointers; both ways of removal
    // run the same checks.
    bool (*remove)(Holder& holder, EntityAI& item);
  };
  const Case cases[] = {
      {"by item", [](Holder& h, EntityAI& i) { return h.RemoveEntityInCargo(i); }},
      {"at its cell", [](Holder& h, EntityAI& i) { return h.RemoveEntityInCargoEx(i, 1, 2); }},
  };
  // Making this item loads the W1H1 type, which the watched items below then take from it.
  const Ref<EntityAI> sizeOfOne = Item("W1H1");
  for (const Case& c : cases) {
    const Ref<Holder> holder(new Holder(nullptr, types_.at("Box").Get(), CreationRecord{}));
    bool gone = false;
    EntityAI* item = nullptr;
    {
      // The test's own reference ends with this block, so afterwards the cargo is the item's only
      // holder. The raw pointer kept for the removal is valid only until that removal returns.
      const Ref<Watched> made(new Watched(sizeOfOne->GetAIType(), gone));
      ASSERT_TRUE(holder->AddEntityInCargoEx(*made, 1, 2)) << c.form;
      item = made.Get();
    }
    ASSERT_FALSE(gone) << c.form;
    EXPECT_TRUE(c.remove(*holder, *item)) << c.form;
    // One reference inside the hook is the one taken over from the cargo. At zero the hook would
    // be working on a destroyed item.
    EXPECT_EQ(holder->countInHook, 1) << c.form;
    EXPECT_TRUE(gone) << c.form;
  }
}

TEST_F(CargoTest, ClearFreesEveryCellAndReleasesTheItems) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  Ref<EntityAI> item = Item("W2H2");
  ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *item));
  // Nothing but the cargo holds this second item, while the first stays in the test so that its
  // count can be read after the clear.
  ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *Item("W1H1")));
  const int32_t held = item->RefCounter();
  cargo.Clear();
  EXPECT_EQ(item->RefCounter(), held - 1);
  EXPECT_EQ(cargo.Count(), 0);
  EXPECT_EQ(Cells(cargo), ".../...");
  ASSERT_TRUE(cargo.AddEntity(owner_.Get(), *item));
  // The same item is accepted again at the top left, so neither its old entry nor its old cells
  // survive the clear.
  EXPECT_EQ(cargo.FindEntry(item.Get())->row, 0);
  EXPECT_EQ(cargo.FindEntry(item.Get())->column, 0);
}

TEST_F(CargoTest, CellQueriesNameTheItemCoveringACell) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  const Ref<EntityAI> item = Item("W2H1");
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *item, 1, 1));
  EXPECT_EQ(cargo.FindEntityInCargoOn(1, 2), item.Get());
  EXPECT_EQ(cargo.FindEntityInCargoOn(1, 0), nullptr);
  // A cell outside the grid is answered like a free one, with null.
  EXPECT_EQ(cargo.FindEntityInCargoOn(7, 7), nullptr);
  // The index runs row by row, row * width + column: 1 * 3 + 2 = 5. A row or column past the edge
  // gives -1 instead of running on into another cell.
  EXPECT_EQ(cargo.Grid2Index(1, 2), 5);
  EXPECT_EQ(cargo.Grid2Index(2, 0), -1);
  EXPECT_EQ(cargo.Grid2Index(0, 3), -1);
  EXPECT_EQ(cargo.FindEntityInCargoAt(item.Get(), 1, 1), 0);
  // This query wants the item's top left cell (1, 1). Cell (1, 2) is covered by the item, which is
  // enough for FindEntityInCargoOn but not here.
  EXPECT_EQ(cargo.FindEntityInCargoAt(item.Get(), 1, 2), -1);
  EXPECT_EQ(cargo.EntryAt(0)->item.Get(), item.Get());
  EXPECT_EQ(cargo.EntryAt(1), nullptr);
}

// --- storage ----------------------------------------------------------------------------------------

class NamingWriter final : public CargoItemWriter {
 public:
  // Writes a running number in place of a real record, so the saved bytes show which call wrote
  // them and where. The pointers are kept without a reference, so the items must outlive the
  // writer's use.
  void WriteItem(ValuePackWriter& out, EntityAI& item, EntityAI* owner) override {
    out.WriteRawInt32(static_cast<int32_t>(0x7E000000 + written++));
    owners.push_back(owner);
    items.push_back(&item);
  }
  int32_t written = 0;
  std::vector<EntityAI*> owners;
  std::vector<EntityAI*> items;
};

TEST_F(CargoTest, SaveWritesTheCountThenEachItemsCellAndRecordInEntryOrder) {
  Cargo cargo(Grid(3, 2), owner_.Get());
  const Ref<EntityAI> first = Item("W1H1");
  const Ref<EntityAI> second = Item("W2H1");
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *first, 1, 2));
  ASSERT_TRUE(cargo.AddEntityAt(owner_.Get(), *second, 0, 1));
  ValuePackWriter out;
  NamingWriter writer;
  cargo.Save(out, writer);
  // Numbers are stored low byte first. Each item takes 1 byte of presence, 4 of row, 4 of column
  // and the writer's 4, so two items make 4 + 2 * 13 = 30 bytes. The item in row 1 comes first
  // because it was added first.
  const uint8_t expected[] = {
      2, 0, 0, 0,                            // the count
      1, 1, 0, 0, 0, 2, 0, 0, 0,             // present, row 1, column 2
      0x00, 0x00, 0x00, 0x7E,                // its record
      1, 0, 0, 0, 0, 1, 0, 0, 0,             // present, row 0, column 1
      0x01, 0x00, 0x00, 0x7E,
  };
  // The size is asserted before the compare, which would otherwise read past a shorter output.
  ASSERT_EQ(out.Size(), sizeof(expected));
  EXPECT_EQ(std::memcmp(out.Data(), expected, sizeof(expected)), 0);
  EXPECT_EQ(writer.items, (std::vector<EntityAI*>{first.Get(), second.Get()}));
  EXPECT_EQ(writer.owners, (std::vector<EntityAI*>{owner_.Get(), owner_.Get()}));
}

}  // namespace cargo_test
