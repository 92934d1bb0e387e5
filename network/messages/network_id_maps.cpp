/*
 * Implements both tables over one probing template, ProbeTable, which borrows a table's counters
 * and slot array by reference and is built afresh for each call. A search starts at the hash
 * modulo the capacity and walks forward, wrapping at the end, until it meets the key or an empty
 * slot. Removal therefore leaves a deleted marker instead of an empty slot, insertion reuses such
 * markers and a rehash drops them. ProbeTable only picks the slot for an insertion; the calling
 * map then fills it and raises the used count, and the record map also keeps the reference counts.
 */
#include "network/messages/network_id_maps.h"

#include <algorithm>
#include <iterator>

namespace {

// Must stay in ascending order, since NextHashPrime takes the first entry that is large enough.
constexpr uint32_t kHashPrimes[] = {
    5,      13,      31,      61,      127,     251,      509,      1021,
    2039,   4051,    8111,    16223,   32467,   64937,    129887,   259781,
    519577, 1039169, 2078339, 4156709, 8313433, 16626941, 33253889, 66507787,
};

// An entry stored under one of these keys would read as an empty or deleted slot, so both maps
// refuse them.
bool IsMarkerKey(const NetworkId& key) {
  return key == NetworkIdHashMap::kEmptyKey || key == NetworkIdHashMap::kDeletedKey;
}

// What the probing needs of a slot, for the two slot kinds.
struct ValueSlots {
  using Slot = NetworkIdHashMap::Entry;
  static bool IsEmpty(const Slot& slot) { return slot.key == NetworkIdHashMap::kEmptyKey; }
  static bool IsDeleted(const Slot& slot) { return slot.key == NetworkIdHashMap::kDeletedKey; }
  static const NetworkId& KeyOf(const Slot& slot) { return slot.key; }
  static void MakeEmpty(Slot& slot) { slot = Slot{}; }
  static void MakeDeleted(Slot& slot) { slot = Slot{NetworkIdHashMap::kDeletedKey, 0, 0}; }
};

NetworkIdRecord* const kEmptyRecord = nullptr;
// Pointer values 0 to 3 are markers and never counted.
NetworkIdRecord* DeletedRecord() {
  return reinterpret_cast<NetworkIdRecord*>(uintptr_t{1});
}
bool IsRecordMarker(const NetworkIdRecord* record) {
  return reinterpret_cast<uintptr_t>(record) <= 3;
}

struct RecordSlots {
  using Slot = NetworkIdRecord*;
  static bool IsEmpty(const Slot& slot) { return slot == kEmptyRecord; }
  static bool IsDeleted(const Slot& slot) { return slot == DeletedRecord(); }
  // Dereferences the slot, so both markers must be ruled out first. The key lives in the record,
  // so its id must not change while the table holds it, or the probing would miss it.
  static const NetworkId& KeyOf(const Slot& slot) { return slot->id; }
  static void MakeEmpty(Slot& slot) { slot = kEmptyRecord; }
  static void MakeDeleted(Slot& slot) { slot = DeletedRecord(); }
};

// The slot array and counters both tables share; the probing lives here
// once for both slot kinds.
template <class Slots>
struct ProbeTable {
  using Slot = typename Slots::Slot;
  NetworkIdTableCounts& counts;
  std::unique_ptr<Slot[]>& slots;
  // These aliases are initialized from counts, which has to be declared before them; writes
  // through them change the owning table.
  uint32_t& used = counts.used;
  uint32_t& capacity = counts.capacity;
  uint32_t& deleted = counts.deleted;
  uint32_t& threshold = counts.threshold;
  const float maxLoad = counts.maxLoad;

  Slot* Find(const NetworkId& key) const {
    // Also covers a table without slots, where the modulo below would divide by zero.
    if (used == 0) return nullptr;
    uint32_t index = NetworkIdHash(key) % capacity;
    for (uint32_t probes = 0; probes < capacity; ++probes) {
      Slot& slot = slots[index];
      if (Slots::IsEmpty(slot)) return nullptr;
      // The deleted test comes first because a deleted record slot has no key to read. Such a slot
      // does not end the search: the key may have been placed beyond it.
      if (!Slots::IsDeleted(slot) && Slots::KeyOf(slot) == key) return &slot;
      index = index + 1 == capacity ? 0 : index + 1;
    }
    return nullptr;
  }

  // Compares no keys and has no probe limit, so the key must be absent and at least one slot
  // empty.
  uint32_t FirstEmpty(const NetworkId& key) const {
    uint32_t index = NetworkIdHash(key) % capacity;
    while (!Slots::IsEmpty(slots[index])) index = index + 1 == capacity ? 0 : index + 1;
    return index;
  }

  // Live entries move to their new slots; the old array's marker slots
  // hold nothing to release.
  void Rehash(uint32_t wanted) {
    if (wanted < used) return;
    // With a maximum load of 0.5, wanted 2 gives 2 / 0.5 + 1 = 5 and so capacity 5, while wanted 3
    // gives 7 and so capacity 13.
    const double slotsWanted = static_cast<double>(wanted) / maxLoad + 1.0;
    // The clamp comes before the cast because converting a double beyond the uint32_t range is
    // undefined.
    const uint32_t newCapacity = NextHashPrime(
        slotsWanted >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(slotsWanted));
    // NextHashPrime stops at its largest prime, which may be too small; the old array then stays
    // as it is.
    if (newCapacity < used + 1 && capacity != 0) return;
    std::unique_ptr<Slot[]> old = std::move(slots);
    const uint32_t oldCapacity = capacity;
    // Filled once with the empty marker, not zeroed first.
    slots = std::unique_ptr<Slot[]>(new Slot[newCapacity]);
    for (uint32_t i = 0; i < newCapacity; ++i) Slots::MakeEmpty(slots[i]);
    capacity = newCapacity;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
      Slot& slot = old[i];
      if (Slots::IsEmpty(slot) || Slots::IsDeleted(slot)) continue;
      // For records this copies the pointer only; the table's reference moves along with no change
      // to the count.
      slots[FirstEmpty(Slots::KeyOf(slot))] = slot;
    }
    deleted = 0;
    // Capacity 5 at load 0.5 gives 2 + 1 = 3, so the insertion that would make three occupied
    // slots triggers growth.
    threshold = static_cast<uint32_t>(static_cast<float>(capacity) * maxLoad) + 1;
  }

  // Where a new entry of `key` goes, or the slot of the same key (then
  // `found` is set). Null only beyond the largest capacity.
  Slot* PlaceFor(const NetworkId& key, bool& found) {
    found = false;
    if (capacity == 0) Rehash(2);
    uint32_t index = NetworkIdHash(key) % capacity;
    // A deleted slot is only remembered at first, because the same key may still follow; returning
    // it at once could store a key twice.
    Slot* lastDeleted = nullptr;
    for (uint32_t probes = 0; probes < capacity; ++probes) {
      Slot& slot = slots[index];
      if (Slots::IsEmpty(slot)) break;
      if (Slots::IsDeleted(slot)) {
        lastDeleted = &slot;
      } else if (Slots::KeyOf(slot) == key) {
        found = true;
        return &slot;
      }
      index = index + 1 == capacity ? 0 : index + 1;
    }
    if (lastDeleted != nullptr) {
      // The marker is uncounted here, so the caller must fill the slot. Used plus deleted ends up
      // unchanged, which is why this path needs no growth check.
      --deleted;
      return lastDeleted;
    }
    // Deleted slots count towards the load because they lengthen searches as live ones do. At
    // capacity 31 the threshold is 16: with 3 used and 12 deleted, extra is 6 and Rehash(10) asks
    // for 21 slots, which keeps capacity 31 but clears the markers.
    if (used + deleted + 1 >= threshold) {
      uint32_t extra = 0;
      if (deleted >= 1 && deleted <= 5) {
        extra = 5;
      } else if (deleted > 5) {
        extra = deleted / 2;
      }
      Rehash(used + 1 + extra);
      // Refusing here leaves at least one slot empty after the insertion. The index found earlier
      // belongs to the old layout, so the key is placed anew.
      if (used + 1 >= capacity) return nullptr;
      return &slots[FirstEmpty(key)];
    }
    return Slots::IsEmpty(slots[index]) ? &slots[index] : nullptr;
  }
};

}  // namespace

// For example, 6 gives 13. Beyond the last prime the result is smaller than wanted, which Rehash
// checks for.
uint32_t NextHashPrime(uint32_t wanted) {
  for (uint32_t prime : kHashPrimes) {
    if (prime >= wanted) return prime;
  }
  return kHashPrimes[std::size(kHashPrimes) - 1];
}

// Creator 2 with id 5 gives 2097152 + 5 = 2097157, slot 2 of 5. Consecutive ids of one creator
// mostly land in neighbouring slots; the upper 32 bits of id play no part.
uint32_t NetworkIdHash(const NetworkId& id) {
  return (static_cast<uint32_t>(id.creator) << 20) + static_cast<uint32_t>(id.id);
}

// ---------------------------------------------------------------- values

NetworkIdHashMap::NetworkIdHashMap(float maxLoad) {
  counts_.maxLoad = maxLoad;
}
NetworkIdHashMap::~NetworkIdHashMap() = default;

// Marker keys need no test here: the empty key stops at an empty slot and the deleted key matches
// none. The pointer is into the slot array, so a later rehash invalidates it.
const NetworkIdHashMap::Entry* NetworkIdHashMap::Find(const NetworkId& key) const {
  return ProbeTable<ValueSlots>{counts_, slots_}.Find(key);
}

bool NetworkIdHashMap::Insert(const Entry& entry, Entry* old) {
  if (old != nullptr) *old = Entry{};
  if (IsMarkerKey(entry.key)) return false;
  bool found = false;
  Entry* slot = ProbeTable<ValueSlots>{counts_, slots_}.PlaceFor(entry.key, found);
  // Reached when the table cannot grow any further; the entry is then not stored.
  if (slot == nullptr) return false;
  if (found) {
    if (old != nullptr) *old = *slot;
    *slot = entry;
    return true;
  }
  *slot = entry;
  ++counts_.used;
  return false;
}

bool NetworkIdHashMap::Remove(const NetworkId& key, Entry* removed) {
  if (removed != nullptr) *removed = Entry{};
  Entry* slot = IsMarkerKey(key) ? nullptr : ProbeTable<ValueSlots>{counts_, slots_}.Find(key);
  if (slot == nullptr) return false;
  if (removed != nullptr) *removed = *slot;
  // An empty slot here would cut off keys that were placed further along the same probe path.
  ValueSlots::MakeDeleted(*slot);
  --counts_.used;
  ++counts_.deleted;
  return true;
}

void NetworkIdHashMap::Rehash(uint32_t wanted) {
  ProbeTable<ValueSlots>{counts_, slots_}.Rehash(wanted);
}

void NetworkIdHashMap::Clear() {
  // With both counts zero every slot is already empty. The capacity and threshold stay valid
  // either way.
  if (counts_.used == 0 && counts_.deleted == 0) return;
  for (uint32_t i = 0; i < counts_.capacity; ++i) slots_[i] = Entry{};
  counts_.used = 0;
  counts_.deleted = 0;
}

const NetworkIdHashMap::Entry* NetworkIdHashMap::SlotEntry(uint32_t index) const {
  if (index >= counts_.capacity) return nullptr;
  const Entry& slot = slots_[index];
  return ValueSlots::IsEmpty(slot) || ValueSlots::IsDeleted(slot) ? nullptr : &slot;
}

// ---------------------------------------------------------------- records

NetworkIdRefMap::NetworkIdRefMap(float maxLoad) {
  counts_.maxLoad = maxLoad;
}

NetworkIdRefMap::~NetworkIdRefMap() {
  Clear();
}

NetworkIdRecord* const* NetworkIdRefMap::FindSlot(const NetworkId& key) const {
  if (IsMarkerKey(key)) return nullptr;
  return ProbeTable<RecordSlots>{counts_, slots_}.Find(key);
}

NetworkIdRecord* NetworkIdRefMap::Find(const NetworkId& key) const {
  NetworkIdRecord* const* slot = FindSlot(key);
  return slot != nullptr ? *slot : nullptr;
}

bool NetworkIdRefMap::Get(const NetworkId& key, Ref<NetworkIdRecord>& record) const {
  record = Find(key);
  return !record.IsNull();
}

bool NetworkIdRefMap::Insert(Ref<NetworkIdRecord> record, Ref<NetworkIdRecord>* old) {
  if (old != nullptr) old->Free();
  // The order matters: the id may be read only once null and marker pointers are ruled out.
  if (record.IsNull() || IsRecordMarker(record.Get()) || IsMarkerKey(record->id)) return false;
  bool found = false;
  NetworkIdRecord** slot = ProbeTable<RecordSlots>{counts_, slots_}.PlaceFor(record->id, found);
  if (slot == nullptr) return false;
  // The slots are raw pointers, so the table takes its own reference by hand, matched by a Release
  // on replacement, removal or clearing.
  record->AddRef();
  if (found) {
    NetworkIdRecord* const previous = *slot;
    *slot = record.Get();
    // The caller's reference is taken before the table's is dropped, as that could be the last
    // one.
    if (old != nullptr) *old = previous;
    previous->Release();
    return true;
  }
  *slot = record.Get();
  ++counts_.used;
  return false;
}

bool NetworkIdRefMap::Remove(const NetworkId& key, Ref<NetworkIdRecord>* removed) {
  if (removed != nullptr) removed->Free();
  NetworkIdRecord** slot =
      IsMarkerKey(key) ? nullptr : ProbeTable<RecordSlots>{counts_, slots_}.Find(key);
  if (slot == nullptr) return false;
  NetworkIdRecord* const record = *slot;
  if (removed != nullptr) *removed = record;
  RecordSlots::MakeDeleted(*slot);
  --counts_.used;
  ++counts_.deleted;
  // Released last, so that a destructor run by it finds the slot and the counts already settled.
  record->Release();
  return true;
}

bool NetworkIdRefMap::Next(int32_t& index, Ref<NetworkIdRecord>& record) const {
  // Start with index 0; a live record in slot 3 then yields index 4. A negative index starts at
  // the capacity, so a finished iteration stays finished.
  for (uint32_t i = index < 0 ? counts_.capacity : static_cast<uint32_t>(index);
       i < counts_.capacity; ++i) {
    NetworkIdRecord* const slot = slots_[i];
    if (IsRecordMarker(slot)) continue;
    record = slot;
    index = static_cast<int32_t>(i + 1);
    return true;
  }
  index = -1;
  record.Free();
  return false;
}

void NetworkIdRefMap::Clear() {
  if (counts_.used == 0 && counts_.deleted == 0) return;
  // Zeroed before any release, so a lookup made from a record's destructor finds nothing.
  counts_.used = 0;
  counts_.deleted = 0;
  // Each slot is emptied before its record is released.
  for (uint32_t i = 0; i < counts_.capacity; ++i) {
    NetworkIdRecord* const record = slots_[i];
    slots_[i] = kEmptyRecord;
    if (!IsRecordMarker(record)) record->Release();
  }
}

void NetworkIdRefMap::Rehash(uint32_t wanted) {
  ProbeTable<RecordSlots>{counts_, slots_}.Rehash(wanted);
}
