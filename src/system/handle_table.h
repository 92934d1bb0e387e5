#pragma once
// A table of live objects named by handle ids. An id holds the slot's index
// in its low 16 bits and the slot's generation in its high 16 bits; every
// lookup checks both, so an id kept after its object left the table never
// reaches whatever uses the slot next. Ids are never 0 and never -1, so
// either can mean "no handle". The caller serialises all calls.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zrn {

template <typename Payload>
class GenerationHandleTable {
 public:
  static constexpr uint32_t kGrowth = 256;
  // The index has 16 bits.
  static constexpr uint32_t kMaxEntries = 65536;
  static constexpr int32_t kNoHandle = -1;

  GenerationHandleTable() { Grow(); }

  // The new object's id, or kNoHandle when all 65,536 slots are taken.
  int32_t Insert(Payload payload) {
    if (firstFree_ < 0 && !Grow()) return kNoHandle;
    const uint32_t index = static_cast<uint32_t>(firstFree_);
    Slot& slot = slots_[index];
    firstFree_ = slot.nextFree;
    slot.nextFree = -1;
    slot.live = true;
    // Generation 0 at index 0 would spell 0; the last generation at the
    // last index would spell -1.
    if (++slot.generation == 0) slot.generation = 1;
    if (index == 0xFFFF && slot.generation == 0xFFFF) slot.generation = 1;
    slot.payload = std::move(payload);
    return static_cast<int32_t>((uint32_t{slot.generation} << 16) | index);
  }

  // The live object of the id, or null.
  Payload* Find(int32_t id) {
    if (id == kNoHandle || id == 0) return nullptr;
    const uint32_t index = IndexOf(id);
    if (index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    if (!slot.live || slot.generation != GenerationOf(id)) return nullptr;
    return &slot.payload;
  }
  const Payload* Find(int32_t id) const {
    return const_cast<GenerationHandleTable*>(this)->Find(id);
  }

  // Takes the object out (its slot's payload is reset); false for an id
  // that names no live object.
  bool Erase(int32_t id) {
    if (Find(id) == nullptr) return false;
    const uint32_t index = IndexOf(id);
    Slot& slot = slots_[index];
    slot.live = false;
    slot.payload = Payload{};
    slot.nextFree = firstFree_;
    firstFree_ = static_cast<int32_t>(index);
    return true;
  }

  size_t Capacity() const { return slots_.size(); }
  // Objects in the table; walks it, for checks at shutdown.
  size_t LiveCount() const {
    size_t live = 0;
    for (const Slot& slot : slots_) live += slot.live ? 1 : 0;
    return live;
  }
  // Calls visit(id, payload) for every live object.
  template <typename Visit>
  void ForEach(Visit&& visit) {
    for (size_t index = 0; index < slots_.size(); ++index) {
      Slot& slot = slots_[index];
      if (slot.live) {
        visit(static_cast<int32_t>((uint32_t{slot.generation} << 16) | index), slot.payload);
      }
    }
  }

  static uint32_t IndexOf(int32_t id) { return static_cast<uint32_t>(id) & 0xFFFF; }
  static uint16_t GenerationOf(int32_t id) {
    return static_cast<uint16_t>(static_cast<uint32_t>(id) >> 16);
  }

 private:
  struct Slot {
    Payload payload{};
    uint16_t generation = 0;
    bool live = false;
    int32_t nextFree = -1;
  };

  bool Grow() {
    const size_t first = slots_.size();
    if (first >= kMaxEntries) return false;
    slots_.resize(first + kGrowth);
    // The new slots are chained in index order in front of the list.
    for (size_t i = first; i < slots_.size(); ++i) {
      slots_[i].nextFree = i + 1 < slots_.size() ? static_cast<int32_t>(i + 1) : firstFree_;
    }
    firstFree_ = static_cast<int32_t>(first);
    return true;
  }

  std::vector<Slot> slots_;
  int32_t firstFree_ = -1;
};

}  // namespace zrn
