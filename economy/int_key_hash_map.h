#pragma once
// Pointers by int32 key with open addressing and double hashing: home
// key mod size, step (2 key + 1) mod size, in unsigned 32-bit arithmetic. The
// map does not own what it points at. Classes by name hash and restored
// entities by persistent id are kept in it.

#include <algorithm>
#include <cstdint>
#include <vector>

template <class Value>
class IntKeyHashMap {
 public:
  IntKeyHashMap() = default;
  // Doubles from 4 until wanted slots are reached.
  explicit IntKeyHashMap(uint32_t wanted) {
    uint32_t size = 4;
    while (size < wanted) size *= 2;
    slots_.resize(size);
  }

  // False, and nothing changed, when the key is present.
  bool Insert(int32_t key, Value* value) {
    const auto size = static_cast<uint32_t>(slots_.size());
    if (used_ + deleted_ >= size / 2) {
      Rebuild(used_ < size / 2 ? size : std::max<uint32_t>(2 * size, kFirstSize));
    }
    const auto hash = static_cast<uint32_t>(key);
    const auto mask = static_cast<uint32_t>(slots_.size());
    uint32_t index = hash % mask;
    const uint32_t step = (2 * hash + 1) % mask;
    int64_t target = -1;
    for (uint32_t walked = 0; walked < mask; ++walked, index = Next(index, step)) {
      const Slot& slot = slots_[index];
      if (slot.state == kUsed) {
        if (slot.key == key) return false;
        continue;
      }
      if (target < 0) target = index;
      if (slot.state == kEmpty) break;
    }
    if (target < 0) return false;
    Slot& slot = slots_[static_cast<size_t>(target)];
    if (slot.state == kDeleted) --deleted_;
    slot = {kUsed, key, value};
    ++used_;
    return true;
  }

  Value* Find(int32_t key) const {
    if (used_ == 0) return nullptr;
    const auto hash = static_cast<uint32_t>(key);
    const auto size = static_cast<uint32_t>(slots_.size());
    uint32_t index = hash % size;
    const uint32_t step = (2 * hash + 1) % size;
    for (uint32_t walked = 0; walked < size; ++walked, index = Next(index, step)) {
      const Slot& slot = slots_[index];
      if (slot.state == kEmpty) return nullptr;
      if (slot.state == kUsed && slot.key == key) return slot.value;
    }
    return nullptr;
  }

  // Takes the key's entry out (its slot stays a tombstone until the next
  // rebuild); answers the value it held, or null.
  Value* Remove(int32_t key) {
    if (used_ == 0) return nullptr;
    const auto hash = static_cast<uint32_t>(key);
    const auto size = static_cast<uint32_t>(slots_.size());
    uint32_t index = hash % size;
    const uint32_t step = (2 * hash + 1) % size;
    for (uint32_t walked = 0; walked < size; ++walked, index = Next(index, step)) {
      Slot& slot = slots_[index];
      if (slot.state == kEmpty) return nullptr;
      if (slot.state == kUsed && slot.key == key) {
        Value* const value = slot.value;
        slot.state = kDeleted;
        slot.value = nullptr;
        --used_;
        ++deleted_;
        return value;
      }
    }
    return nullptr;
  }

  // Calls visit(key, value) for every entry in slot order: the map's order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const Slot& slot : slots_) {
      if (slot.state == kUsed) visit(slot.key, slot.value);
    }
  }
  void Clear() {
    slots_.clear();
    used_ = 0;
    deleted_ = 0;
  }

  uint32_t SlotCount() const { return static_cast<uint32_t>(slots_.size()); }
  uint32_t Used() const { return used_; }

 private:
  enum State : int32_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };
  struct Slot {
    State state = kEmpty;
    int32_t key = 0;
    Value* value = nullptr;
  };
  static constexpr uint32_t kFirstSize = 8;

  uint32_t Next(uint32_t index, uint32_t step) const {
    return static_cast<uint32_t>((static_cast<uint64_t>(index) + step) % slots_.size());
  }

  void Rebuild(uint32_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    deleted_ = 0;
    for (const Slot& from : old) {
      if (from.state != kUsed) continue;
      const auto hash = static_cast<uint32_t>(from.key);
      uint32_t index = hash % size;
      const uint32_t step = (2 * hash + 1) % size;
      while (slots_[index].state == kUsed) index = Next(index, step);
      slots_[index] = from;
    }
  }

  std::vector<Slot> slots_;
  uint32_t used_ = 0;
  uint32_t deleted_ = 0;
};
