#pragma once
// Member definitions of KeyedRefTable; include only where a table is
// instantiated.

#include "core/containers/hash_prime.h"
#include "network/transport/keyed_ref_table.h"

template <class T, class KeyOf>
struct KeyedRefTable<T, KeyOf>::Slot {
  enum class State : uint8_t { kEmpty, kUsed, kDeleted };
  Ref<T> element;
  uint64_t key = 0;
  State state = State::kEmpty;
};

namespace keyed_ref_table_detail {
inline uint32_t Bucket(uint64_t key, int32_t size) {
  return static_cast<uint32_t>(key) % static_cast<uint32_t>(size);
}
inline int32_t NextSlot(int32_t slot, int32_t size) {
  return slot + 1 < size ? slot + 1 : 0;
}
}  // namespace keyed_ref_table_detail

template <class T, class KeyOf>
KeyedRefTable<T, KeyOf>::KeyedRefTable(float loadFactor, int32_t initialEntries)
    : loadFactor_(loadFactor) {
  if (initialEntries > 0) RebuildLocked(initialEntries);
}

template <class T, class KeyOf>
KeyedRefTable<T, KeyOf>::~KeyedRefTable() = default;

// The slot holding `key`, or -1. Bounded by the slot count, so a table with
// no empty slot left cannot spin.
template <class T, class KeyOf>
int32_t KeyedRefTable<T, KeyOf>::ProbeLocked(uint64_t key) const {
  if (size_ == 0) return -1;
  int32_t slot = static_cast<int32_t>(keyed_ref_table_detail::Bucket(key, size_));
  for (int32_t step = 0; step < size_; ++step) {
    const Slot& s = slots_[slot];
    if (s.state == Slot::State::kEmpty) return -1;
    if (s.state == Slot::State::kUsed && s.key == key) return slot;
    slot = keyed_ref_table_detail::NextSlot(slot, size_);
  }
  return -1;
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::Find(uint64_t key, Ref<T>& out) const {
  std::lock_guard guard(lock_);
  const int32_t slot = ProbeLocked(key);
  if (slot < 0) {
    out.Free();
    return false;
  }
  out = slots_[slot].element;
  return true;
}

template <class T, class KeyOf>
void KeyedRefTable<T, KeyOf>::Prefetch(uint64_t key) const {
  std::lock_guard guard(lock_);
  if (size_ == 0) return;
  __builtin_prefetch(&slots_[keyed_ref_table_detail::Bucket(key, size_)]);
}

template <class T, class KeyOf>
void KeyedRefTable<T, KeyOf>::Prefetch(const uint64_t* keys, int32_t count) const {
  std::lock_guard guard(lock_);
  if (size_ == 0) return;
  for (int32_t n = 0; n < count; ++n) {
    __builtin_prefetch(&slots_[keyed_ref_table_detail::Bucket(keys[n], size_)]);
  }
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::Contains(uint64_t key) const {
  std::lock_guard guard(lock_);
  return ProbeLocked(key) >= 0;
}

template <class T, class KeyOf>
TableInsert KeyedRefTable<T, KeyOf>::Insert(Ref<T> element, Ref<T>* previous) {
  if (previous != nullptr) previous->Free();
  if (!element) return TableInsert::kFull;
  const uint64_t key = KeyOf::Key(*element);
  std::lock_guard guard(lock_);
  if (size_ == 0) RebuildLocked(2);

  for (int attempt = 0; attempt < 2; ++attempt) {
    int32_t slot = static_cast<int32_t>(keyed_ref_table_detail::Bucket(key, size_));
    int32_t firstDeleted = -1;
    int32_t empty = -1;
    for (int32_t step = 0; step < size_; ++step) {
      Slot& s = slots_[slot];
      if (s.state == Slot::State::kEmpty) {
        empty = slot;
        break;
      }
      if (s.state == Slot::State::kDeleted) {
        if (firstDeleted < 0) firstDeleted = slot;
      } else if (s.key == key) {
        if (previous != nullptr) *previous = std::move(s.element);
        s.element = std::move(element);
        return TableInsert::kReplaced;
      }
      slot = keyed_ref_table_detail::NextSlot(slot, size_);
    }
    int32_t target = firstDeleted;
    if (target >= 0) {
      --deleted_;
    } else if (attempt == 0 && (empty < 0 || live_ + 1 + deleted_ >= growthLimit_)) {
      const int64_t entries = deleted_ == 0  ? int64_t{live_} + 1
                              : deleted_ > 5 ? int64_t{live_} + 1 + deleted_ / 2
                                             : int64_t{live_} + 6;
      RebuildLocked(entries);
      continue;
    } else {
      target = empty;
    }
    if (target < 0) return TableInsert::kFull;
    Slot& s = slots_[target];
    s.element = std::move(element);
    s.key = key;
    s.state = Slot::State::kUsed;
    ++live_;
    return TableInsert::kAdded;
  }
  return TableInsert::kFull;
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::Remove(uint64_t key, Ref<T>* removed) {
  Ref<T> taken;
  {
    std::lock_guard guard(lock_);
    const int32_t slot = ProbeLocked(key);
    if (slot < 0) {
      if (removed != nullptr) removed->Free();
      return false;
    }
    Slot& s = slots_[slot];
    taken = std::move(s.element);
    s.state = Slot::State::kDeleted;
    --live_;
    ++deleted_;
  }
  // The element may die here; it does so outside the table's lock.
  if (removed != nullptr) *removed = std::move(taken);
  return true;
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::RemoveElement(const T& element) {
  return Remove(KeyOf::Key(element));
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::RemoveIfSame(const T& element) {
  Ref<T> taken;
  {
    std::lock_guard guard(lock_);
    const int32_t slot = ProbeLocked(KeyOf::Key(element));
    if (slot < 0 || slots_[slot].element.Get() != &element) return false;
    Slot& s = slots_[slot];
    taken = std::move(s.element);
    s.state = Slot::State::kDeleted;
    --live_;
    ++deleted_;
  }
  return true;
}

template <class T, class KeyOf>
void KeyedRefTable<T, KeyOf>::Clear() {
  std::unique_ptr<Slot[]> old;
  {
    std::lock_guard guard(lock_);
    old = std::make_unique<Slot[]>(static_cast<size_t>(size_));
    old.swap(slots_);
    live_ = 0;
    deleted_ = 0;
  }
}

template <class T, class KeyOf>
void KeyedRefTable<T, KeyOf>::Reserve(int32_t entries) {
  std::lock_guard guard(lock_);
  RebuildLocked(entries);
}

template <class T, class KeyOf>
void KeyedRefTable<T, KeyOf>::RebuildLocked(int64_t entries) {
  if (entries < live_) return;
  const int32_t size =
      NextHashPrime(static_cast<int64_t>(static_cast<double>(entries) / loadFactor_) + 1);
  auto slots = std::make_unique<Slot[]>(static_cast<size_t>(size));
  for (int32_t n = 0; n < size_; ++n) {
    Slot& from = slots_[n];
    if (from.state != Slot::State::kUsed) continue;
    int32_t slot = static_cast<int32_t>(keyed_ref_table_detail::Bucket(from.key, size));
    while (slots[slot].state != Slot::State::kEmpty)
      slot = keyed_ref_table_detail::NextSlot(slot, size);
    slots[slot] = std::move(from);
  }
  slots_ = std::move(slots);
  size_ = size;
  deleted_ = 0;
  growthLimit_ = static_cast<int32_t>(static_cast<float>(size) * loadFactor_) + 1;
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::IterateLocked(int32_t from, int32_t end, int32_t& position,
                                            Ref<T>& out) const {
  for (int32_t slot = from; slot < end && slot < size_; ++slot) {
    if (slots_[slot].state == Slot::State::kUsed) {
      out = slots_[slot].element;
      position = slot;
      return true;
    }
  }
  return false;
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::Iterate(Cursor& cursor, Ref<T>& out) const {
  std::lock_guard guard(lock_);
  int32_t found = 0;
  if (cursor >= 0 && IterateLocked(cursor, size_, found, out)) {
    cursor = found + 1;
    return true;
  }
  cursor = -1;
  out.Free();
  return false;
}

template <class T, class KeyOf>
int32_t KeyedRefTable<T, KeyOf>::TakeUnheldInRange(Cursor& cursor, int32_t slots,
                                                   Ref<T>* out) const {
  std::lock_guard guard(lock_);
  if (size_ == 0) return 0;
  int32_t copied = 0;
  int32_t slot = cursor >= 0 && cursor < size_ ? cursor : 0;
  for (int32_t n = 0; n < slots && n < size_; ++n) {
    const Slot& entry = slots_[slot];
    if (entry.state == Slot::State::kUsed && entry.element->RefCounter() == 1) {
      out[copied++] = entry.element;
    }
    slot = slot + 1 < size_ ? slot + 1 : 0;
  }
  cursor = slot;
  return copied;
}

template <class T, class KeyOf>
typename KeyedRefTable<T, KeyOf>::AroundCursor KeyedRefTable<T, KeyOf>::BeginAround(
    int32_t start) const {
  std::lock_guard guard(lock_);
  AroundCursor cursor;
  const int32_t first = size_ > 0 && start >= 0 ? start % size_ : 0;
  cursor.next = first;
  cursor.stop = first;
  return cursor;
}

template <class T, class KeyOf>
bool KeyedRefTable<T, KeyOf>::IterateAround(AroundCursor& cursor, Ref<T>& out,
                                            int32_t* slot) const {
  std::lock_guard guard(lock_);
  int32_t found = 0;
  if (!cursor.done && !cursor.wrapped) {
    if (IterateLocked(cursor.next, size_, found, out)) {
      cursor.next = found + 1;
      if (slot != nullptr) *slot = found;
      return true;
    }
    cursor.wrapped = true;
    cursor.next = 0;
  }
  if (!cursor.done && IterateLocked(cursor.next, cursor.stop, found, out)) {
    cursor.next = found + 1;
    if (slot != nullptr) *slot = found;
    return true;
  }
  cursor.done = true;
  out.Free();
  return false;
}

template <class T, class KeyOf>
template <class Visit>
int32_t KeyedRefTable<T, KeyOf>::VisitLive(Visit&& visit) const {
  std::lock_guard guard(lock_);
  for (int32_t slot = 0; slot < size_; ++slot) {
    if (slots_[slot].state == Slot::State::kUsed) visit(*slots_[slot].element, slot);
  }
  return size_;
}

template <class T, class KeyOf>
int32_t KeyedRefTable<T, KeyOf>::Size() const {
  std::lock_guard guard(lock_);
  return size_;
}

template <class T, class KeyOf>
int32_t KeyedRefTable<T, KeyOf>::Count() const {
  std::lock_guard guard(lock_);
  return live_;
}

template <class T, class KeyOf>
int32_t KeyedRefTable<T, KeyOf>::DeletedCount() const {
  std::lock_guard guard(lock_);
  return deleted_;
}

template <class T, class KeyOf>
int32_t KeyedRefTable<T, KeyOf>::GrowthLimit() const {
  std::lock_guard guard(lock_);
  return growthLimit_;
}
