#pragma once
// Inside the container classes only: the bodies of the map storage
// operations, seen by the map instantiations so that each script method
// runs its storage operation inline. script_map.cpp instantiates them for
// every other user of the storage.

#include <cstring>
#include <new>

#include "core/memory/global_allocator.h"
#include "src/script/containers/container_errors.h"
#include "src/script/containers/script_map.h"

namespace zrn {

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::Rehash(uint32_t newCapacity) {
  // One block: the entries, then one state byte per entry. Only the states
  // are cleared; an entry's bytes are written when it is filled.
  const size_t entryBytes = static_cast<size_t>(newCapacity) * sizeof(Entry);
  void* block = MemAlloc(entryBytes + newCapacity);
  if (block == nullptr) throw std::bad_alloc();
  auto* const states = static_cast<uint8_t*>(block) + entryBytes;
  std::memset(states, kEmpty, newCapacity);
  Entry* const old = entries_;
  const uint8_t* const oldStates = States();
  const uint32_t oldCapacity = capacity_;
  entries_ = static_cast<Entry*>(block);
  capacity_ = newCapacity;
  removed_ = 0;
  // Keys and values move over as they are: their ownership travels with
  // the bytes, so the old array has nothing left to release.
  for (uint32_t i = 0; i < oldCapacity; ++i) {
    if (oldStates[i] != kUsed) continue;
    map_storage::ProbePath path(KeyTrait::Hash(old[i].key), capacity_);
    while (states[path.index] == kUsed) path.Advance();
    std::memcpy(static_cast<void*>(&entries_[path.index]), &old[i], sizeof(Entry));
    states[path.index] = kUsed;
  }
  MemFree(old);
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::Insert(const K& key, const V& value) {
  return InsertHashed(key, value, KeyTrait::Hash(key));
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::InsertHashed(const K& key, const V& value, uint32_t hash) {
  const uint32_t half = capacity_ / 2;
  if (used_ + removed_ >= half) {
    Rehash(used_ < half ? capacity_ : (capacity_ * 2 < 8 ? 8 : capacity_ * 2));
  }
  uint8_t* const states = States();
  map_storage::ProbePath path(hash, capacity_);
  uint32_t candidate = capacity_;
  for (;; path.Advance()) {
    const uint8_t state = states[path.index];
    if (state == kUsed) {
      if (KeyTrait::Equal(entries_[path.index].key, key)) return false;
      continue;
    }
    if (candidate == capacity_) candidate = path.index;
    // A removed entry may hide the key further along the path.
    if (state == kEmpty) break;
  }
  if (states[candidate] == kRemoved) --removed_;
  Entry& entry = entries_[candidate];
  KeyTrait::Construct(entry.key, key, owner_);
  ValueTrait::Construct(entry.value, value, owner_);
  states[candidate] = kUsed;
  ++used_;
  if constexpr (map_storage::kTriesRecent<KeyTrait>) recent_ = candidate;
  return true;
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::Assign(const K& key, const V& value) {
  if constexpr (map_storage::kTriesRecent<KeyTrait>) {
    // A Get of the same key usually came just before.
    if (recent_ < capacity_ && States()[recent_] == kUsed &&
        KeyTrait::Equal(entries_[recent_].key, key)) {
      ValueTrait::Assign(entries_[recent_].value, value, owner_);
      return;
    }
  }
  const uint32_t hash = KeyTrait::Hash(key);
  const uint32_t found = FindHashed(key, hash);
  if (found == capacity_) {
    InsertHashed(key, value, hash);
  } else {
    ValueTrait::Assign(entries_[found].value, value, owner_);
  }
}

template <typename KeyTrait, typename ValueTrait>
typename ValueTrait::Out HashMap<KeyTrait, ValueTrait>::Get(const K& key) const {
  const uint32_t found = FindEntry(key);
  return found == capacity_ ? ValueTrait::Default() : ValueTrait::Read(entries_[found].value);
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::RemoveAt(uint32_t it) {
  States()[it] = kRemoved;
  Entry& entry = entries_[it];
  KeyTrait::Drop(entry.key);
  ValueTrait::Drop(entry.value);
  --used_;
  ++removed_;
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::Remove(const K& key) {
  const uint32_t found = FindEntry(key);
  if (found == capacity_) return false;
  RemoveAt(found);
  return true;
}

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::NextUsed(uint32_t from) const {
  const uint8_t* const states = States();
  while (from < capacity_ && states[from] != kUsed) ++from;
  return from;
}

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::EntryAt(uint32_t n) const {
  if (n >= used_) return capacity_;
  uint32_t it = NextUsed(0);
  for (; n > 0; --n) it = NextUsed(it + 1);
  return it;
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::GetElement(uint32_t n, typename ValueTrait::Out* value) const {
  const uint32_t it = EntryAt(n);
  if (it == capacity_) return false;
  *value = ValueTrait::Read(entries_[it].value);
  return true;
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::GetKey(uint32_t n, typename KeyTrait::Out* key) const {
  const uint32_t it = EntryAt(n);
  if (it == capacity_) return false;
  *key = KeyTrait::Read(entries_[it].key);
  return true;
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::RemoveElement(uint32_t n) {
  // The entry is the key's own, so removing it there is removing the key.
  const uint32_t it = EntryAt(n);
  if (it == capacity_) return false;
  RemoveAt(it);
  return true;
}

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::Next(uint32_t it) const {
  if (it >= capacity_) {
    if (it == capacity_)
      ReportContainerError(kInvalidIterator);
    else
      ReportContainerError(kWrongParameterValue);
    return it;
  }
  return NextUsed(it + 1);
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::UsedEntry(uint32_t it) const {
  if (it < capacity_ && States()[it] == kUsed) return true;
  ReportContainerError(kWrongParameterValue);
  return false;
}

template <typename KeyTrait, typename ValueTrait>
typename KeyTrait::Out HashMap<KeyTrait, ValueTrait>::KeyAt(uint32_t it) const {
  return UsedEntry(it) ? KeyTrait::Read(entries_[it].key) : KeyTrait::Default();
}

template <typename KeyTrait, typename ValueTrait>
typename ValueTrait::Out HashMap<KeyTrait, ValueTrait>::ValueAt(uint32_t it) const {
  return UsedEntry(it) ? ValueTrait::Read(entries_[it].value) : ValueTrait::Default();
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::ReleaseUsedEntries() {
  // Plain keys and values own nothing: there is nothing to visit.
  if constexpr (!KeyTrait::kPlain || !ValueTrait::kPlain) {
    uint8_t* const states = States();
    for (uint32_t i = 0; i < capacity_; ++i) {
      if (states[i] != kUsed) continue;
      states[i] = kRemoved;
      KeyTrait::Drop(entries_[i].key);
      ValueTrait::Drop(entries_[i].value);
    }
  }
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::Clear() {
  ReleaseUsedEntries();
  if (capacity_ != 0) std::memset(States(), kEmpty, capacity_);
  used_ = 0;
  removed_ = 0;
}

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::CopyFrom(const HashMap& other) {
  if (&other == this) return used_;
  Clear();
  const uint8_t* const states = other.States();
  for (uint32_t i = 0; i < other.capacity_; ++i) {
    if (states[i] == kUsed) Insert(other.entries_[i].key, other.entries_[i].value);
  }
  return used_;
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::Destroy() {
  ReleaseUsedEntries();
  MemFree(entries_);
  entries_ = nullptr;
  capacity_ = 0;
  used_ = 0;
  removed_ = 0;
}

// The maps of every key and value kind, instantiated in script_map.cpp
// (Instantiation: template) for every other user of the storage.
#define VORN_SCRIPT_MAPS_OF_KEY(Instantiation, Key)       \
  Instantiation class HashMap<Key, IntTrait>;             \
  Instantiation class HashMap<Key, FloatTrait>;           \
  Instantiation class HashMap<Key, VectorTrait>;          \
  Instantiation class HashMap<Key, StringTrait>;          \
  Instantiation class HashMap<Key, InstanceTrait>;        \
  Instantiation class HashMap<Key, ManagedInstanceTrait>; \
  Instantiation class HashMap<Key, TypenameTrait>;
#define VORN_SCRIPT_MAPS(Instantiation)                        \
  VORN_SCRIPT_MAPS_OF_KEY(Instantiation, IntTrait)             \
  VORN_SCRIPT_MAPS_OF_KEY(Instantiation, StringTrait)          \
  VORN_SCRIPT_MAPS_OF_KEY(Instantiation, InstanceTrait)        \
  VORN_SCRIPT_MAPS_OF_KEY(Instantiation, ManagedInstanceTrait) \
  VORN_SCRIPT_MAPS_OF_KEY(Instantiation, TypenameTrait)

#if defined(VORN_SCRIPT_MAPS_OUT_OF_LINE)
// A build that inlines none of the storage operations anyway (the debug
// builds) calls the ones script_map.cpp instantiates instead of compiling
// all the maps a second time, under the sanitizers, for the container classes.
VORN_SCRIPT_MAPS(extern template)
#endif

}  // namespace zrn
