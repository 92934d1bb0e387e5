#pragma once
// A small open-addressing table keyed by a name's 32-bit hash, as the
// light AI types keep their noises and damage ammunition: the first entry
// of a key stays, later inserts of the same key are refused.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Value>
class LightAINameMap {
 public:
  // False (the old value kept) when the key is present already.
  bool Insert(uint32_t key, Value value) {
    if (Find(key) != nullptr) return false;
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[FreeSlotOf(key)];
    slot.used = true;
    slot.key = key;
    slot.value = std::move(value);
    ++used_;
    return true;
  }

  const Value* Find(uint32_t key) const {
    if (slots_.empty()) return nullptr;
    const size_t capacity = slots_.size();
    size_t index = key % capacity;
    const size_t step = (2 * static_cast<uint64_t>(key) + 1) % capacity;
    // The capacity is a power of two and the step odd, so the probe visits
    // every slot once.
    for (size_t probes = 0; probes < capacity; ++probes) {
      const Slot& slot = slots_[index];
      if (!slot.used) return nullptr;
      if (slot.key == key) return &slot.value;
      index = (index + step) % capacity;
    }
    return nullptr;
  }

  size_t Size() const { return used_; }
  size_t Capacity() const { return slots_.size(); }

 private:
  struct Slot {
    bool used = false;
    uint32_t key = 0;
    Value value{};
  };

  size_t FreeSlotOf(uint32_t key) const {
    const size_t capacity = slots_.size();
    size_t index = key % capacity;
    const size_t step = (2 * static_cast<uint64_t>(key) + 1) % capacity;
    while (slots_[index].used) index = (index + step) % capacity;
    return index;
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 8 : old.size() * 2, Slot{});
    for (Slot& slot : old) {
      if (slot.used) {
        Slot& target = slots_[FreeSlotOf(slot.key)];
        target = std::move(slot);
      }
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};
