/*
 * Keeps item behaviours in a vector and finds them by class name through an open-addressing index
 * that stores positions in that vector. Add appends the entry first and then indexes its position;
 * Reset empties both together, so no stored position outlives its entry. Insert makes room before
 * it probes, which keeps free slots for lookups to stop at.
 */
#include "game/characters/human/human_item_behaviour.h"

#include <algorithm>

uint32_t HumanItemClassHash(std::string_view name) {
  uint32_t hash = 0;
  // The sign extension counts for bytes above 127, which subtract instead of add. "AB" gives 65,
  // then 66 + 65 * 37 = 2471.
  for (const char byte : name) hash = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte))) + hash * 37u;
  return hash;
}

namespace {

size_t HumanIndexFirstSlot(uint32_t hash, size_t size) { return hash % size; }
// The step is odd for an even size, so in tables doubled up from 8 it reaches every slot. Hash
// 2471 in 8 slots starts at 7 with step 7, then tries 6, 5 and so on.
size_t HumanIndexStep(uint32_t hash, size_t size) { return (2 * static_cast<size_t>(hash) + 1) % size; }

}  // namespace

bool HumanItemBehaviourIndex::Insert(std::string_view key, int32_t index) {
  const size_t size = slots_.size();
  // A new index has size 0, so the first insert lands here and gets 8 slots. With 4 of 8 used, the
  // next insert doubles to 16.
  if (used_ + deleted_ >= size / 2) {
    size_t next = used_ < size / 2 ? size : 2 * size;
    if (2 * size < 10) next = 8;
    Rebuild(next);
  }
  // Read again because Rebuild may have changed the size.
  const size_t count = slots_.size();
  const uint32_t hash = HumanItemClassHash(key);
  const size_t step = HumanIndexStep(hash, count);
  size_t slot = HumanIndexFirstSlot(hash, count);
  // The probe visits at most every slot once; the table is never full, so
  // an empty slot ends it.
  for (size_t probes = 0; probes < count && slots_[slot].state == SlotState::kUsed; ++probes) {
    if (slots_[slot].key == key) return false;
    slot = (slot + step) % count;
  }
  if (slots_[slot].state == SlotState::kDeleted) {
    size_t further = (slot + step) % count;
    for (size_t probes = 0; probes < count && slots_[further].state != SlotState::kEmpty; ++probes) {
      if (slots_[further].state == SlotState::kUsed && slots_[further].key == key) return false;
      further = (further + step) % count;
    }
    --deleted_;
  } else if (slots_[slot].state == SlotState::kUsed) {
    // Every slot was probed: a step that shares a factor with the size
    // cycles over part of the table. Grow and try again.
    Rebuild(2 * count);
    return Insert(key, index);
  }
  slots_[slot] = Slot{SlotState::kUsed, std::string(key), index};
  ++used_;
  return true;
}

int32_t HumanItemBehaviourIndex::Find(std::string_view key) const {
  const size_t count = slots_.size();
  // Without slots the modulo below would divide by zero.
  if (count == 0) return -1;
  const uint32_t hash = HumanItemClassHash(key);
  const size_t step = HumanIndexStep(hash, count);
  size_t slot = HumanIndexFirstSlot(hash, count);
  for (size_t probes = 0; probes < count && slots_[slot].state != SlotState::kEmpty; ++probes) {
    if (slots_[slot].state == SlotState::kUsed && slots_[slot].key == key) return slots_[slot].index;
    slot = (slot + step) % count;
  }
  return -1;
}

void HumanItemBehaviourIndex::Clear() {
  for (Slot& slot : slots_) slot = Slot{};
  used_ = 0;
  deleted_ = 0;
}

void HumanItemBehaviourIndex::Rebuild(size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{});
  used_ = 0;
  deleted_ = 0;
  for (Slot& each : old) {
    if (each.state != SlotState::kUsed) continue;
    // Start and step both depend on the size, so each key is placed anew.
    const uint32_t hash = HumanItemClassHash(each.key);
    const size_t step = HumanIndexStep(hash, size);
    size_t slot = HumanIndexFirstSlot(hash, size);
    size_t probes = 0;
    while (slots_[slot].state == SlotState::kUsed && probes++ < size) slot = (slot + step) % size;
    if (slots_[slot].state == SlotState::kUsed) {
      // A step cycling short of a free slot: the larger table takes all.
      slots_ = std::move(old);
      used_ = 0;
      for (const Slot& counted : slots_) used_ += counted.state == SlotState::kUsed;
      Rebuild(2 * size + 1);
      return;
    }
    slots_[slot] = std::move(each);
    ++used_;
  }
}

int32_t HumanItemBehaviourTable::Add(std::string_view itemClass, std::string_view animInstance,
                                     const HumanItemBehaviorCfg& behaviour) {
  if (entries_.size() >= kMaxEntries) return -1;
  // Growth moves the entries: references and pointers from earlier lookups do not survive an Add.
  if (entries_.size() == entries_.capacity()) entries_.reserve(2 * entries_.capacity() + 1);
  const int32_t position = static_cast<int32_t>(entries_.size());
  entries_.push_back({std::string(itemClass), std::string(animInstance), behaviour});
  // For a repeated class this stores nothing, yet the new entry still counts towards kMaxEntries.
  index_.Insert(itemClass, position);
  return position;
}

void HumanItemBehaviourTable::Reset() {
  // The default entry survives a reset.
  index_.Clear();
  entries_.clear();
}

void HumanItemBehaviourTable::SetDefault(const char* animInstance, const HumanItemBehaviorCfg& behaviour) {
  default_.itemClass.clear();
  // A std::string must not be assigned a null pointer.
  default_.animInstance = animInstance != nullptr ? animInstance : "";
  default_.behaviour = behaviour;
}
