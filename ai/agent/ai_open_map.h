#pragma once
// The open-addressing table of the AI's registries, template maps, team
// names and template bank. Slots are empty, used or deleted; a key's probe
// starts at its hash modulo the size and steps by (2 * hash + 1) modulo the
// size, which with the power-of-two sizes used here visits every slot. The
// first insert builds 8 slots; before an insert, once used plus deleted
// slots reach half the size, the table is rebuilt at the same size when
// fewer than half are used, else at twice the size. Walking the used slots
// in slot order is part of the interface (the registries' EntryAt).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

template <typename Key, typename Value, typename Hash>
class AIOpenMap {
 public:
  AIOpenMap() = default;
  AIOpenMap(const AIOpenMap&) = delete;
  AIOpenMap& operator=(const AIOpenMap&) = delete;
  AIOpenMap(AIOpenMap&&) noexcept = default;
  AIOpenMap& operator=(AIOpenMap&&) noexcept = default;

  // Null when the key is absent.
  Value* Find(const Key& key) {
    const std::optional<size_t> slot = FindSlot(key);
    return slot ? &slots_[*slot].value : nullptr;
  }
  const Value* Find(const Key& key) const {
    const std::optional<size_t> slot = FindSlot(key);
    return slot ? &slots_[*slot].value : nullptr;
  }

  // A key already present keeps its value; the given one is dropped and
  // false answered.
  bool Insert(const Key& key, Value value) {
    if (FindSlot(key)) return false;
    if (slots_.empty() || 2 * (used_ + deleted_) >= slots_.size()) Rebuild();
    const uint32_t hash = Hash{}(key);
    const size_t size = slots_.size();
    size_t index = hash % size;
    const size_t step = (2 * static_cast<size_t>(hash) + 1) % size;
    while (slots_[index].state == State::kUsed) index = (index + step) % size;
    if (slots_[index].state == State::kDeleted) --deleted_;
    slots_[index] = Slot{State::kUsed, key, std::move(value)};
    ++used_;
    return true;
  }

  bool Erase(const Key& key) {
    const std::optional<size_t> slot = FindSlot(key);
    if (!slot) return false;
    slots_[*slot] = Slot{};
    slots_[*slot].state = State::kDeleted;
    --used_;
    ++deleted_;
    return true;
  }

  size_t Count() const { return used_; }
  size_t SlotCount() const { return slots_.size(); }

  // The used entry at that place among the used slots in slot order; null
  // outside 0 .. Count() - 1.
  const Value* ValueAt(size_t index) const {
    for (const Slot& slot : slots_) {
      if (slot.state != State::kUsed) continue;
      if (index == 0) return &slot.value;
      --index;
    }
    return nullptr;
  }

  // Calls visit(key, value) for every used slot in slot order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.state == State::kUsed) visit(slot.key, slot.value);
    }
  }

  void Clear() {
    slots_.clear();
    used_ = 0;
    deleted_ = 0;
  }

 private:
  enum class State : uint8_t { kEmpty, kUsed, kDeleted };
  struct Slot {
    State state = State::kEmpty;
    Key key{};
    Value value{};
  };

  std::optional<size_t> FindSlot(const Key& key) const {
    if (slots_.empty()) return std::nullopt;
    const uint32_t hash = Hash{}(key);
    const size_t size = slots_.size();
    size_t index = hash % size;
    const size_t step = (2 * static_cast<size_t>(hash) + 1) % size;
    for (size_t probes = 0; probes < size; ++probes) {
      const Slot& slot = slots_[index];
      if (slot.state == State::kEmpty) return std::nullopt;
      if (slot.state == State::kUsed && slot.key == key) return index;
      index = (index + step) % size;
    }
    return std::nullopt;
  }

  void Rebuild() {
    size_t size = 8;
    if (!slots_.empty()) {
      size = 2 * used_ < slots_.size() ? slots_.size() : 2 * slots_.size();
      if (size < 10) size = 8;
    }
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(size);
    used_ = 0;
    deleted_ = 0;
    for (Slot& slot : old) {
      if (slot.state != State::kUsed) continue;
      const uint32_t hash = Hash{}(slot.key);
      size_t index = hash % size;
      const size_t step = (2 * static_cast<size_t>(hash) + 1) % size;
      while (slots_[index].state == State::kUsed) index = (index + step) % size;
      slots_[index] = std::move(slot);
      ++used_;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t deleted_ = 0;
};

// The registries key by a name hash taken as an unsigned number.
struct AIIdHash {
  uint32_t operator()(int32_t id) const { return static_cast<uint32_t>(id); }
};
