/*
 * Keeps the records in a hash table where key and table size alone fix the order in which slots
 * are tried. Finding, inserting and removing all go through Probe, and Insert grows the table
 * first, so at least half the slots stay empty. Growing moves the records, so a pointer or
 * reference to one does not outlast it.
 */
#include "navmesh/generation/navmesh_door_source_set.h"

#include <algorithm>

#include "navmesh/generation/sorted_array_search.h"

namespace zrn {

namespace {

using DoorSlot = NavMeshDoorSourceRecord::Slot;

// The cast to unsigned keeps the remainder a valid index for negative keys: -1 starts at slot 7 of
// 8.
uint32_t DoorSetStart(int32_t key, size_t size) { return static_cast<uint32_t>(key) % static_cast<uint32_t>(size); }
// Key 5 in a table of 8 steps by 11 % 8 = 3 and visits 5, 0, 3, 6, 1, 4, 7, 2.
uint32_t DoorSetStep(int32_t key, size_t size) {
  // An odd step of a power-of-two table visits every slot; a step of zero
  // (a table of one) still moves on.
  const uint32_t step = (2u * static_cast<uint32_t>(key) + 1u) % static_cast<uint32_t>(size);
  return step == 0 ? 1u : step;
}

}  // namespace

int32_t NavMeshDoorSourceSet::Probe(int32_t key, bool forInsert) const {
  const size_t size = slots_.size();
  if (size == 0) return -1;
  uint32_t at = DoorSetStart(key, size);
  const uint32_t step = DoorSetStep(key, size);
  int32_t firstFree = -1;
  for (size_t visited = 0; visited < size; ++visited) {
    const NavMeshDoorSourceRecord& record = slots_[at];
    // An empty slot proves the key absent, as an insertion would have stopped there. A deleted
    // slot proves nothing, so it is only remembered for reuse.
    if (record.slot == DoorSlot::kEmpty) return forInsert ? (firstFree >= 0 ? firstFree : static_cast<int32_t>(at)) : -1;
    if (record.slot == DoorSlot::kUsed && record.key == key) return forInsert ? -1 : static_cast<int32_t>(at);
    if (record.slot == DoorSlot::kDeleted && firstFree < 0) firstFree = static_cast<int32_t>(at);
    at = (at + step) % static_cast<uint32_t>(size);
  }
  return forInsert ? firstFree : -1;
}

NavMeshDoorSourceRecord* NavMeshDoorSourceSet::Find(int32_t key) {
  const int32_t at = Probe(key, false);
  return at >= 0 ? &slots_[static_cast<size_t>(at)] : nullptr;
}

void NavMeshDoorSourceSet::Grow() {
  const size_t size = slots_.size();
  // Many deleted slots: the same size again, cleaned; else twice the size.
  size_t next = static_cast<size_t>(used_) * 2 < size ? size : size * 2;
  if (next < 10) next = 8;
  std::vector<NavMeshDoorSourceRecord> old = std::move(slots_);
  slots_.assign(next, NavMeshDoorSourceRecord{});
  used_ = 0;
  deleted_ = 0;
  for (NavMeshDoorSourceRecord& record : old) {
    if (record.slot != DoorSlot::kUsed) continue;
    // Slots are looked up afresh because start and step depend on the table size.
    const int32_t at = Probe(record.key, true);
    slots_[static_cast<size_t>(at)] = std::move(record);
    ++used_;
  }
}

NavMeshDoorSourceRecord& NavMeshDoorSourceSet::Insert(int32_t key, float phase, bool open, int32_t component) {
  // Looked up before growing, so a known key never enlarges the table; its phase and open flag
  // keep their first values.
  if (NavMeshDoorSourceRecord* const known = Find(key)) {
    AddComponent(*known, component);
    return *known;
  }
  if (slots_.empty() || static_cast<size_t>(used_ + deleted_ + 1) * 2 > slots_.size()) Grow();
  const int32_t at = Probe(key, true);
  NavMeshDoorSourceRecord& record = slots_[static_cast<size_t>(at)];
  if (record.slot == DoorSlot::kDeleted) --deleted_;
  record = NavMeshDoorSourceRecord{DoorSlot::kUsed, key, {component}, phase, open};
  ++used_;
  return record;
}

void NavMeshDoorSourceSet::AddComponent(NavMeshDoorSourceRecord& record, int32_t component) {
  int32_t index = 0;
  if (SortedArrayFindIndex32(record.components.data(), static_cast<int32_t>(record.components.size()), component,
                             index)) {
    return;
  }
  record.components.insert(record.components.begin() + index, component);
}

bool NavMeshDoorSourceSet::Remove(int32_t key) {
  NavMeshDoorSourceRecord* const record = Find(key);
  if (record == nullptr) return false;
  *record = NavMeshDoorSourceRecord{};
  // Marked deleted, not empty, or keys placed further along the same path could no longer be
  // found.
  record->slot = DoorSlot::kDeleted;
  --used_;
  ++deleted_;
  return true;
}

bool NavMeshDoorSourceSet::HoldsComponent(int32_t component) const {
  bool held = false;
  ForEach([&](const NavMeshDoorSourceRecord& record) {
    held = held || std::binary_search(record.components.begin(), record.components.end(), component);
  });
  return held;
}

}  // namespace zrn
