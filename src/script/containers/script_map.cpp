#include "src/script/containers/script_map.h"

#include <cstring>
#include <new>

#include "core/memory/global_allocator.h"
#include "src/script/containers/container_errors.h"

namespace zrn {
namespace {

// The probe path of a hash: start at h, step by the odd 2h + 1, both modulo
// the power-of-two capacity, so the path visits every entry once.
struct ProbePath {
  uint32_t index;
  uint32_t step;
  uint32_t mask;
  ProbePath(uint32_t hash, uint32_t capacity)
      : index(hash & (capacity - 1)), step((2 * hash + 1) & (capacity - 1)), mask(capacity - 1) {}
  void Advance() { index = (index + step) & mask; }
};

}  // namespace

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::FindEntry(const K& key) const {
  if (used_ == 0) return capacity_;
  ProbePath path(KeyTrait::Hash(key), capacity_);
  for (uint32_t visited = 0; visited < capacity_; ++visited, path.Advance()) {
    const uint8_t state = States()[path.index];
    if (state == kEmpty) break;
    if (state == kUsed && KeyTrait::Equal(entries_[path.index].key, key)) return path.index;
  }
  return capacity_;
}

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
    ProbePath path(KeyTrait::Hash(old[i].key), capacity_);
    while (states[path.index] == kUsed) path.Advance();
    std::memcpy(static_cast<void*>(&entries_[path.index]), &old[i], sizeof(Entry));
    states[path.index] = kUsed;
  }
  MemFree(old);
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::Insert(const K& key, const V& value) {
  const uint32_t half = capacity_ / 2;
  if (used_ + removed_ >= half) {
    Rehash(used_ < half ? capacity_ : (capacity_ * 2 < 8 ? 8 : capacity_ * 2));
  }
  ProbePath path(KeyTrait::Hash(key), capacity_);
  uint32_t candidate = capacity_;
  for (uint32_t visited = 0; visited < capacity_; ++visited, path.Advance()) {
    const uint8_t state = States()[path.index];
    if (state == kUsed) {
      if (KeyTrait::Equal(entries_[path.index].key, key)) return false;
      continue;
    }
    if (candidate == capacity_) candidate = path.index;
    // A removed entry may hide the key further along the path.
    if (state == kEmpty) break;
  }
  Entry& entry = entries_[candidate];
  if (States()[candidate] == kRemoved) --removed_;
  KeyTrait::Construct(entry.key, key, owner_);
  ValueTrait::Construct(entry.value, value, owner_);
  States()[candidate] = kUsed;
  ++used_;
  return true;
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::Assign(const K& key, const V& value) {
  const uint32_t found = FindEntry(key);
  if (found == capacity_) {
    Insert(key, value);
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
void HashMap<KeyTrait, ValueTrait>::ReleaseEntry(Entry& entry) {
  KeyTrait::Drop(entry.key);
  ValueTrait::Drop(entry.value);
}

template <typename KeyTrait, typename ValueTrait>
bool HashMap<KeyTrait, ValueTrait>::Remove(const K& key) {
  const uint32_t found = FindEntry(key);
  if (found == capacity_) return false;
  States()[found] = kRemoved;
  ReleaseEntry(entries_[found]);
  --used_;
  ++removed_;
  return true;
}

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::NextUsed(uint32_t from) const {
  while (from < capacity_ && States()[from] != kUsed) ++from;
  return from < capacity_ ? from : capacity_;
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
  const uint32_t it = EntryAt(n);
  if (it == capacity_) return false;
  // The key is released by the removal; remove through a held copy.
  K key;
  KeyTrait::Construct(key, entries_[it].key, owner_);
  const bool removed = Remove(key);
  KeyTrait::Drop(key);
  return removed;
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
void HashMap<KeyTrait, ValueTrait>::Clear() {
  for (uint32_t i = 0; i < capacity_; ++i) {
    if (States()[i] == kUsed) ReleaseEntry(entries_[i]);
    States()[i] = kEmpty;
  }
  used_ = 0;
  removed_ = 0;
}

template <typename KeyTrait, typename ValueTrait>
uint32_t HashMap<KeyTrait, ValueTrait>::CopyFrom(const HashMap& other) {
  if (&other == this) return used_;
  Clear();
  for (uint32_t i = 0; i < other.capacity_; ++i) {
    if (other.States()[i] == kUsed) Insert(other.entries_[i].key, other.entries_[i].value);
  }
  return used_;
}

template <typename KeyTrait, typename ValueTrait>
void HashMap<KeyTrait, ValueTrait>::Destroy() {
  for (uint32_t i = 0; i < capacity_; ++i) {
    if (States()[i] == kUsed) {
      States()[i] = kRemoved;
      ReleaseEntry(entries_[i]);
    }
  }
  MemFree(entries_);
  entries_ = nullptr;
  capacity_ = 0;
  used_ = 0;
  removed_ = 0;
}

#define VORN_MAP_VALUES(Key)                         \
  template class HashMap<Key, IntTrait>;             \
  template class HashMap<Key, FloatTrait>;           \
  template class HashMap<Key, VectorTrait>;          \
  template class HashMap<Key, StringTrait>;          \
  template class HashMap<Key, InstanceTrait>;        \
  template class HashMap<Key, ManagedInstanceTrait>; \
  template class HashMap<Key, TypenameTrait>;

VORN_MAP_VALUES(IntTrait)
VORN_MAP_VALUES(StringTrait)
VORN_MAP_VALUES(InstanceTrait)
VORN_MAP_VALUES(ManagedInstanceTrait)
VORN_MAP_VALUES(TypenameTrait)
#undef VORN_MAP_VALUES

}  // namespace zrn
