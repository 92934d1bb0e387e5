/*
 * Lets inventory code run without the engine layers behind it: a test sets up places and answers,
 * calls a native or action, then reads what was recorded. The inventory fake keeps one location
 * record per item, and moves, additions and removals change that record, the item's hierarchy
 * parent and a Person's hands together. Its yes-or-no answers come largely from lists the test
 * fills beforehand, with refusals going through one shared matcher. The hands and weapon fakes
 * give fixed or settable answers and count calls. The fixture installs all three fakes before a
 * test body runs and uninstalls them before they are destroyed.
 */
#pragma once
// A small inventory the inventory natives and actions are tested over: a
// person with a backpack of two cargo cells, an item, and whatever a test
// adds (a second person, ground items, a weapon). Items keep their current
// and previous locations here; a move checks its source when asked to,
// records itself and updates the locations, the hierarchy parents and the
// hands. Places can be refused one by one.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "bindings/scripting/inventory_location.h"
#include "bindings/scripting/inventory_operations.h"
#include "src/script/vm/weak_ptr.h"

namespace game::test {

// The result record of a native with a result of that kind.
inline zrn::Variable NativeResult(zrn::ScriptKind kind) {
  zrn::Variable result;
  result.type = zrn::MakeTypeWord(kind, 0);
  return result;
}

// The item counts too, so cell (0,1) recorded with an item differs from the same cell recorded
// without one. Matches in FakeInventory is the looser test: it leaves out item and pxy.
inline bool SamePlace(const InventoryLocation& a, const InventoryLocation& b) {
  return a.type == b.type && a.parent.Get() == b.parent.Get() && a.item.Get() == b.item.Get() &&
         a.slot == b.slot && a.pxy == b.pxy && a.row == b.row && a.col == b.col;
}

// An object argument as the script machine passes a counted reference.
class TrackedArgument {
 public:
  // A null object leaves the tracker null, so Cell() then gives the address of a null pointer and
  // the native sees a null reference.
  explicit TrackedArgument(zrn::Instance* object) {
    if (object != nullptr)
      zrn::WeakPtrTracker::Get(tracker_, dynamic_cast<zrn::WeakPtrBase*>(object));
  }
  ~TrackedArgument() {
    if (tracker_ != nullptr) tracker_->Release();
  }
  // A copy would release the same tracker a second time.
  TrackedArgument(const TrackedArgument&) = delete;
  TrackedArgument& operator=(const TrackedArgument&) = delete;
  // The cell is the address of the tracker pointer, not of the object, so this argument has to
  // outlive the call it is passed to.
  void* Cell() { return &tracker_; }

 private:
  zrn::WeakPtrTracker* tracker_ = nullptr;
};

// A place is open unless a test refused it. Occupancy is not tracked, so two items can be recorded
// in one cell, and a test that needs a full cell has to refuse it.
class FakeInventory final : public InventoryOperations {
 public:
  struct Move {
    InventoryLocation source;
    InventoryLocation destination;
    bool sourceMustMatch = false;
  };

  // --- what the fixture sets up ---
  void Place(EntityAI& item, const InventoryLocation& location) {
    // Works on a copy because the stored location must name the item, while locations from Cargo()
    // or Ground() name none. Unlike Arrive, this leaves the previous location and the Person's
    // hands as they were.
    InventoryLocation placed = location;
    placed.item = &item;
    Record(item).current = placed;
    item.SetHierarchyParent(placed.parent.Get());
  }
  void SetPrevious(EntityAI& item, const InventoryLocation& location) {
    Record(item).previous = location;
  }
  // Closes the place both ways: CanAddEntity and CanRemoveEntity read this list, and a move reads
  // it for its destination, though not for its source.
  void Refuse(const InventoryLocation& location) { refused.push_back(location); }
  // A place that lets its item go but takes no other.
  void RefuseArrivals(const InventoryLocation& location) { refusedArrivals.push_back(location); }
  // The free places a gather of `entity`'s tree finds, in order.
  std::map<EntityAI*, std::vector<InventoryLocation>> freePlaces;
  // Read by HasAttachment and RemoveAttachment, which do not look at the location records. An item
  // placed in an attachment slot is therefore not found as attached until it is also listed here.
  std::map<EntityAI*, std::vector<EntityAI*>> attachments;
  std::map<zrn::Instance*, std::vector<CargoItemPlace>> cargoItems;
  // Parents whose swap test refuses.
  std::vector<EntityAI*> refusingSwaps;
  std::vector<InventoryLocation> refused;
  // Read by CanAddEntity alone. InventoryLocationMove and CanAddEntityInCargoEx look at `refused`
  // and still accept such a place.
  std::vector<InventoryLocation> refusedArrivals;
  std::vector<Move> moves;
  std::vector<std::vector<InventoryLocation>> swaps;
  int swapTests = 0;
  int conditionTests = 0;
  int locationReads = 0;

  // --- the operations ---
  InventoryLocation CurrentLocation(EntityAI& item) override {
    // Counted so a test can tell how often the location was asked for; PreviousLocation and Where
    // leave the count alone.
    ++locationReads;
    return Record(item).current;
  }
  InventoryLocation PreviousLocation(EntityAI& item) override { return Record(item).previous; }
  bool CanAddEntity(const InventoryLocation& location) override {
    return !IsRefused(location) && !Matches(refusedArrivals, location);
  }
  bool CanRemoveEntity(const InventoryLocation& location) override { return !IsRefused(location); }
  void GatherInventoryLocations(EntityAI& entity, EntityAI& item, int32_t mask,
                                InventoryLocationArray& out) override {
    // The loop variable is a copy, so writing the item into it leaves the stored places free of
    // items for the next gather. Matches are appended to what `out` already holds.
    for (InventoryLocation place : freePlaces[&entity]) {
      // The mask has one bit per place type, at the position of the type's value. For a type of
      // value 2 the bit is 4, so a mask of 6 keeps the place and a mask of 3 skips it.
      if ((mask & (1 << place.type)) == 0) continue;
      place.item = &item;
      out.Add(place);
    }
  }
  bool InventoryLocationMove(const InventoryLocation& source, const InventoryLocation& destination,
                             bool sourceMustMatch) override {
    // The item is taken from the destination, so a destination that names no item fails even when
    // the source names one.
    EntityAI* const item = destination.item.Get();
    if (item == nullptr || IsRefused(destination)) return false;
    // Compared with the item included, so a source that leaves its item unset does not match a
    // placed item. The checks come before anything is recorded: a false answer leaves `moves` and
    // the locations unchanged.
    if (sourceMustMatch && !SamePlace(source, Record(*item).current)) return false;
    moves.push_back(Move{source, destination, sourceMustMatch});
    Arrive(*item, destination);
    return true;
  }
  bool InventoryLocationSwap(const InventoryLocation& a, const InventoryLocation& b,
                             const InventoryLocation& toA, const InventoryLocation& toB) override {
    // The swap is only noted, as a, b, toA, toB; locations, parents and hands stay as they were.
    swaps.push_back({a, b, toA, toB});
    return true;
  }
  bool CanSwapEntities(EntityAI& parent, EntityAI&, EntityAI&) override {
    ++swapTests;
    for (EntityAI* const refusing : refusingSwaps)
      if (refusing == &parent) return false;
    return true;
  }
  bool ConditionIntoInventory(EntityAI&, EntityAI*) override {
    ++conditionTests;
    return true;
  }
  bool HasOwnedEntity(EntityAI& entity, EntityAI* item) override {
    // Climbs the hierarchy parents. For an item in a backpack on a person the links are item,
    // backpack, person, so both the backpack and the person own it, while the item does not own
    // itself. A null item skips the loop and gives false.
    for (EntityAI* link = item; link != nullptr; link = dynamic_cast<EntityAI*>(link->HierParent()))
      if (link != item && link == &entity) return true;
    return false;
  }
  bool CanAddOwnedEntity(EntityAI& entity, EntityAI* item) override {
    return item != nullptr && !freePlaces[&entity].empty();
  }
  bool CanAddAttachment(EntityAI&, EntityAI* item) override { return item != nullptr; }
  bool CanAddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) override {
    // The cell is built only to be matched against the refusals. Row and column are not checked
    // against any cargo size.
    InventoryLocation cell;
    cell.SetCargo(&entity, item, row, col);
    return item != nullptr && !IsRefused(cell);
  }
  bool HasEntityInCargo(EntityAI& entity, EntityAI* item) override {
    if (item == nullptr) return false;
    // Only the direct parent counts: an item inside a bag in this cargo is not in this cargo.
    const InventoryLocation& current = Record(*item).current;
    return current.type == InventoryPlace::kCargo && current.parent.Get() == &entity;
  }
  bool HasEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col) override {
    if (item == nullptr) return false;
    const InventoryLocation& current = Record(*item).current;
    return current.type == InventoryPlace::kCargo && current.parent.Get() == &entity &&
           current.row == row && current.col == col;
  }
  bool HasAttachment(EntityAI& entity, EntityAI* item) override {
    for (EntityAI* const attached : attachments[&entity])
      if (attached == item) return true;
    return false;
  }
  bool RemoveAttachment(EntityAI& entity, EntityAI* item) override {
    // Takes out the first match and returns at once, as the erase invalidates the iterator. The
    // hierarchy parent is cleared, but the location record keeps the old place.
    std::vector<EntityAI*>& list = attachments[&entity];
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it != item) continue;
      list.erase(it);
      item->SetHierarchyParent(nullptr);
      return true;
    }
    return false;
  }
  std::vector<CargoItemPlace> CargoItems(zrn::Instance& cargo) override {
    return cargoItems[&cargo];
  }
  bool SetSlotLock(EntityAI& entity, int32_t slot, bool locked) override {
    // Locking succeeds even on a locked slot, while unlocking tells whether there was a lock to
    // take off: lock slot 2 once and unlock it twice, and the answers are true, true, false.
    std::set<int32_t>& slots = lockedSlots[&entity];
    if (locked) {
      slots.insert(slot);
      return true;
    }
    return slots.erase(slot) > 0;
  }
  bool UnlockInventoryWithKey(EntityAI& entity, EntityAI& key) override {
    unlocks.emplace_back(&entity, &key);
    return true;
  }
  bool UseItem(EntityAI& item, Person& person) override {
    uses.emplace_back(&item, &person);
    return true;
  }
  void RemoveEntity(const InventoryLocation& location) override {
    EntityAI* const item = location.item.Get();
    if (item == nullptr) return;
    removals.push_back(location);
    // Has to come before the record is cleared, because Leave finds the holder through the current
    // location. The previous location is not updated here.
    Leave(*item);
    Record(*item).current = InventoryLocation{};
    item->SetHierarchyParent(nullptr);
  }
  void AddEntity(const InventoryLocation& location) override {
    // Asks no refusal list and adds nothing to `moves`; a location without an item is ignored.
    if (EntityAI* const item = location.item.Get()) Arrive(*item, location);
  }
  void SetInventoryLocationCopy(EntityAI& item, const InventoryLocation& location) override {
    locationCopies.emplace_back(&item, location);
  }
  void SendInventoryCommandSwap(const InventoryLocation& fromA, const InventoryLocation& toA,
                                const InventoryLocation& fromB,
                                const InventoryLocation& toB) override {
    // The order is fromA, toA, fromB, toB, unlike `swaps`, where the two sources come first.
    swapCommands.push_back({fromA, toA, fromB, toB});
  }
  // Where the fake keeps the item now.
  const InventoryLocation& Where(EntityAI& item) { return Record(item).current; }
  std::vector<InventoryLocation> removals;
  std::vector<std::pair<EntityAI*, InventoryLocation>> locationCopies;
  std::vector<std::vector<InventoryLocation>> swapCommands;
  uint32_t InventoryLockWord(EntityAI& entity) override { return lockWords[&entity]; }
  int32_t GetProxyCargoCount(EntityAI& entity) override {
    return static_cast<int32_t>(proxyCargos[&entity].size());
  }
  zrn::Instance* GetProxyCargo(EntityAI& entity, int32_t index) override {
    // at() throws on an index outside the list, and a negative index turns into a huge size_t and
    // throws as well.
    return proxyCargos[&entity].at(static_cast<size_t>(index));
  }
  std::map<EntityAI*, uint32_t> lockWords;
  std::map<EntityAI*, std::vector<zrn::Instance*>> proxyCargos;
  std::map<EntityAI*, std::set<int32_t>> lockedSlots;
  std::vector<std::pair<EntityAI*, EntityAI*>> unlocks;
  std::vector<std::pair<EntityAI*, Person*>> uses;

 private:
  struct Locations {
    InventoryLocation current;
    InventoryLocation previous;
  };
  // The first request for an item creates an empty record, so an unplaced item has a default
  // location. Map references stay valid when other items are added, so one taken from Where
  // follows the item's later moves.
  Locations& Record(EntityAI& item) { return locations_[&item]; }
  bool IsRefused(const InventoryLocation& location) const { return Matches(refused, location); }
  static bool Matches(const std::vector<InventoryLocation>& places,
                      const InventoryLocation& location) {
    // The item is ignored, so refusing Hands(person) stops whatever item is offered. Row, column
    // and slot are compared for each kind of place, so those a kind does not use must hold the
    // same value on both sides.
    for (const InventoryLocation& refusedPlace : places)
      if (refusedPlace.type == location.type && refusedPlace.parent.Get() == location.parent.Get() &&
          refusedPlace.row == location.row && refusedPlace.col == location.col &&
          refusedPlace.slot == location.slot)
        return true;
    return false;
  }
  void Leave(EntityAI& item) {
    const InventoryLocation& current = Record(item).current;
    if (current.type == InventoryPlace::kHands) {
      if (auto* const holder = dynamic_cast<Person*>(current.parent.Get()))
        holder->SetItemInHands(nullptr);
    }
  }
  void Arrive(EntityAI& item, const InventoryLocation& destination) {
    Locations& record = Record(item);
    // Leave reads the current location, so it runs before that is overwritten, and the old
    // location is saved before the destination replaces it. After a move from hands to cell (0,0)
    // the hands are empty, previous says hands and current says the cell.
    Leave(item);
    record.previous = record.current;
    record.current = destination;
    item.SetHierarchyParent(destination.parent.Get());
    if (destination.type == InventoryPlace::kHands) {
      if (auto* const holder = dynamic_cast<Person*>(destination.parent.Get()))
        holder->SetItemInHands(&item);
    }
  }
  std::map<EntityAI*, Locations> locations_;
};

// Agrees to takes and releases until a test clears the flag. Removing from the hands changes the
// Person alone, not the location FakeInventory keeps for the item.
class FakePersons final : public PersonOperations {
 public:
  bool CanAddEntityInHands(Person&, EntityAI* item) override { return takes && item != nullptr; }
  bool CanRemoveEntityInHands(Person&, EntityAI*, bool) override { return releases; }
  void RemoveEntityInHands(Person& person, EntityAI*) override { person.SetItemInHands(nullptr); }
  void ResetHandsState(Person&) override { ++handsResets; }
  void StartHandsRelease(Person&) override { ++handsReleases; }
  bool releases = true;
  bool takes = true;
  int handsResets = 0;
  int handsReleases = 0;
};

// Treats whatever entity it is given as having the type and one muzzle, number 0. Only the last
// SetMagazine call is kept, and a magazineMuzzle of -1 means there was none.
class FakeWeapons final : public WeaponOperations {
 public:
  int32_t MuzzlesCount(EntityAI&) override { return 1; }
  int32_t MuzzleTaking(EntityAI&, EntityAI&) override { return 0; }
  bool HasType(EntityAI&) override { return true; }
  void SetMagazine(EntityAI&, int32_t muzzle, EntityAI* magazine) override {
    magazineMuzzle = muzzle;
    this->magazine = magazine;
  }
  void RefreshMuzzle(EntityAI&, int32_t) override { ++refreshes; }
  void LoadChamber(EntityAI&, int32_t, EntityAI&) override { ++chamberLoads; }
  void SendChamberAmmo(EntityAI&, int32_t) override { ++chamberSends; }
  EntityAI* magazine = nullptr;
  int32_t magazineMuzzle = -1;
  int refreshes = 0;
  int chamberLoads = 0;
  int chamberSends = 0;
};

// The person "Ann" with a backpack of two cargo cells (0,0) and (0,1) and
// an item; the fakes installed for the test's time.
class InventoryFixture : public ::testing::Test {
 protected:
  InventoryFixture() {
    InstallInventoryOperations(&inventory_);
    InstallPersonOperations(&persons_);
    InstallWeaponOperations(&weapons_);
    person_ = NewPerson();
    backpack_ = NewEntity();
    item_ = NewEntity();
    InventoryLocation back;
    back.SetAttachment(person_.Get(), backpack_.Get(), 3);
    inventory_.Place(*backpack_, back);
    // The backpack's cells are listed under the person because the fake's gather looks up one
    // entity and does not walk the tree; a gather started at the backpack finds nothing.
    inventory_.freePlaces[person_.Get()] = {Cargo(backpack_.Get(), 0, 0),
                                            Cargo(backpack_.Get(), 0, 1)};
  }
  ~InventoryFixture() override {
    // Parents are cut while entities_ still holds every entity, so none is destroyed while another
    // still has it as its parent.
    for (const Ref<EntityAI>& entity : entities_) entity->SetHierarchyParent(nullptr);
    // The fakes are members of this fixture, so the installed pointers are cleared before the
    // members go.
    InstallInventoryOperations(nullptr);
    InstallPersonOperations(nullptr);
    InstallWeaponOperations(nullptr);
  }

  Ref<Person> NewPerson() {
    Ref<Person> made(new Person(nullptr, type_.Get(), CreationRecord{}));
    // The extra reference keeps the person alive to the end of the test even if the caller drops
    // its own.
    entities_.push_back(made.Get());
    return made;
  }
  Ref<EntityAI> NewEntity() {
    Ref<EntityAI> made(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    entities_.push_back(made);
    return made;
  }
  static InventoryLocation Cargo(EntityAI* parent, int32_t row, int32_t col) {
    InventoryLocation location;
    location.type = InventoryPlace::kCargo;
    location.parent = parent;
    location.row = row;
    location.col = col;
    return location;
  }
  static InventoryLocation Hands(Person* person) {
    InventoryLocation location;
    // Names no item. Place fills it in, but a destination passed straight to a move needs its item
    // set first.
    location.SetHands(person, nullptr);
    return location;
  }
  static InventoryLocation Ground() {
    InventoryLocation location;
    location.type = InventoryPlace::kGround;
    return location;
  }
  // Puts the item in the person's hands, having come from `previous`.
  void InHands(Person& person, EntityAI& item, const InventoryLocation& previous) {
    // Place does not touch the Person, so the location record and the hands are set separately and
    // must agree.
    inventory_.Place(item, Hands(&person));
    person.SetItemInHands(&item);
    inventory_.SetPrevious(item, previous);
  }

  // Declared ahead of the entities made from it, so it is destroyed after them.
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  FakeInventory inventory_;
  FakePersons persons_;
  FakeWeapons weapons_;
  std::vector<Ref<EntityAI>> entities_;
  Ref<Person> person_;
  Ref<EntityAI> backpack_;
  Ref<EntityAI> item_;
};

}  // namespace game::test
