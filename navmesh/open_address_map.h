#pragma once
// Open-addressing hash maps of the path graph: slots empty, used or deleted;
// the first slot is hash mod capacity and the probe step (2 hash + 1) mod
// capacity, which reaches every slot since the capacity is 8 times a power
// of two. Inserting rehashes first once used + deleted slots reach half the
// capacity: in place while used stays below half (dropping deleted slots),
// else at twice the capacity (at least 8).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zrn {

// Integer keys probe by their low 32 bits.
template <class Key>
struct IntKeyHash {
  static uint32_t Hash(Key key) { return static_cast<uint32_t>(static_cast<uint64_t>(key)); }
};

// Names: h = h * 37 + byte (as a signed char), in unsigned 32-bit arithmetic.
struct NameKeyHash {
  static uint32_t Hash(std::string_view name) {
    uint32_t h = 0;
    for (const char c : name) h = h * 37u + static_cast<uint32_t>(static_cast<signed char>(c));
    return h;
  }
};

template <class Key, class Value, class Hasher, class LookupKey = Key>
class OpenAddressMap {
 public:
  enum class SlotState : uint8_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };

  uint32_t Capacity() const { return static_cast<uint32_t>(slots_.size()); }
  uint32_t Used() const { return used_; }
  uint32_t Deleted() const { return deleted_; }

  Value* Find(const LookupKey& key) {
    const std::optional<uint32_t> slot = FindSlot(key);
    return slot ? &slots_[*slot].value : nullptr;
  }
  const Value* Find(const LookupKey& key) const {
    return const_cast<OpenAddressMap*>(this)->Find(key);
  }

  // False, and nothing stored, when the key is present.
  bool Insert(Key key, Value value) {
    const uint32_t capacity = Capacity();
    if (used_ + deleted_ >= capacity / 2) {
      Rehash(used_ < capacity / 2 ? capacity : (capacity * 2 < 10 ? 8 : capacity * 2));
    }
    const uint32_t n = Capacity();
    const uint32_t h = Hasher::Hash(key);
    const uint32_t step = (2u * h + 1u) % n;
    uint32_t at = h % n;
    while (slots_[at].state == SlotState::kUsed) {
      if (slots_[at].key == key) return false;
      at = (at + step) % n;
    }
    if (slots_[at].state == SlotState::kDeleted) {
      // The key may sit further along the chain, past the deleted slot.
      for (uint32_t further = (at + step) % n, walked = 0;
           slots_[further].state != SlotState::kEmpty && walked < n;
           further = (further + step) % n, ++walked) {
        if (slots_[further].state == SlotState::kUsed && slots_[further].key == key) return false;
      }
      --deleted_;
    }
    slots_[at].state = SlotState::kUsed;
    slots_[at].key = std::move(key);
    slots_[at].value = std::move(value);
    ++used_;
    return true;
  }

  bool Remove(const LookupKey& key) {
    const std::optional<uint32_t> slot = FindSlot(key);
    if (!slot) return false;
    slots_[*slot].state = SlotState::kDeleted;
    slots_[*slot].value = Value();
    --used_;
    ++deleted_;
    return true;
  }

  void Rehash(uint32_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(capacity);
    deleted_ = 0;
    for (Slot& slot : old) {
      if (slot.state != SlotState::kUsed) continue;
      const uint32_t h = Hasher::Hash(slot.key);
      const uint32_t step = (2u * h + 1u) % capacity;
      uint32_t at = h % capacity;
      while (slots_[at].state == SlotState::kUsed) at = (at + step) % capacity;
      slots_[at].state = SlotState::kUsed;
      slots_[at].key = std::move(slot.key);
      slots_[at].value = std::move(slot.value);
    }
  }

  template <class Visit>
  void ForEach(Visit&& visit) {
    for (Slot& slot : slots_) {
      if (slot.state == SlotState::kUsed) visit(slot.key, slot.value);
    }
  }

 private:
  struct Slot {
    SlotState state = SlotState::kEmpty;
    Key key{};
    Value value{};
  };

  std::optional<uint32_t> FindSlot(const LookupKey& key) const {
    if (used_ == 0) return std::nullopt;
    const uint32_t n = Capacity();
    const uint32_t h = Hasher::Hash(key);
    const uint32_t step = (2u * h + 1u) % n;
    uint32_t at = h % n;
    for (uint32_t walked = 0; walked < n; ++walked, at = (at + step) % n) {
      // A deleted slot does not end the chain: keys stored past it stay found.
      if (slots_[at].state == SlotState::kEmpty) return std::nullopt;
      if (slots_[at].state == SlotState::kUsed && slots_[at].key == key) return at;
    }
    return std::nullopt;
  }

  std::vector<Slot> slots_;
  uint32_t used_ = 0;
  uint32_t deleted_ = 0;
};

template <class Key, class Value>
using IntHashMap = OpenAddressMap<Key, Value, IntKeyHash<Key>>;

// Name-keyed (the path filters); the map keeps its own copy of each name.
template <class Value>
using FilterNameMap = OpenAddressMap<std::string, Value, NameKeyHash, std::string_view>;

}  // namespace zrn
