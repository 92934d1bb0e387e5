/*
 * Stores named settings in an open-addressed table that grows before more than half its slots are
 * taken. Read decodes a stream and passes each entry to Insert, while Find and GetInt go through
 * SlotOf. Insertion and lookup walk the same Probe sequence, so hash, step and name comparison
 * must agree on letter case. Entries live on the heap, so a pointer from Find survives a rehash
 * but not Clear or Destroy.
 */
#include "economy/economy_variables.h"

#include <utility>

#include "core/value_pack.h"
#include "economy/name_hash.h"

namespace {

constexpr uint32_t kFirstCapacity = 8;
constexpr uint32_t kSmallestReadCapacity = 4;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (EconomyLower(a[i]) != EconomyLower(b[i])) return false;
  }
  return true;
}

// The probe sequence of a name: home, home + step, ... modulo capacity.
struct Probe {
  // Capacities here are powers of two and the step is odd, so the walk reaches every slot. Hash 13
  // with capacity 8 gives home 5 and step 27 % 8 = 3: 5, 0, 3, 6, 1, 4, 7, 2.
  Probe(std::string_view name, uint32_t capacity)
      : hash(EconomyNameHash(name)),
        capacity(capacity),
        index(hash % capacity),
        step((2 * hash + 1) % capacity) {}
  // The sum is formed in 64 bits so that it cannot wrap before the modulo.
  void Next() { index = static_cast<uint32_t>((static_cast<uint64_t>(index) + step) % capacity); }

  // Must stay declared before index and step: members are initialised in declaration order and
  // both are computed from it.
  uint32_t hash;
  uint32_t capacity;
  uint32_t index;
  uint32_t step;
};

}  // namespace

int64_t EconomyVariables::SlotOf(std::string_view name) const {
  if (slots_.empty()) return -1;
  Probe probe(name, Capacity());
  // Bounded by the capacity: a chain that never meets an empty slot ends.
  for (uint32_t walked = 0; walked < Capacity(); ++walked, probe.Next()) {
    const Slot& slot = slots_[probe.index];
    // An empty slot ends the chain, since Insert would have used it. A deleted slot is walked
    // past.
    if (slot.state == SlotState::kEmpty) return -1;
    if (slot.state == SlotState::kUsed && SameName(slot.entry->name, name)) return probe.index;
  }
  return -1;
}

// Takes ownership in all cases: an entry refused as a duplicate is destroyed on return.
bool EconomyVariables::Insert(std::string_view name, std::unique_ptr<EconomyVariable> entry) {
  if (entry == nullptr) return false;
  const uint32_t capacity = Capacity();
  // Deleted slots count as load because they lengthen chains. If they alone reach the limit, a
  // rehash at the same size drops them; otherwise the table doubles. An empty table has capacity
  // 0, so the first insert lands here and gets 8 slots.
  if (used_ + deleted_ >= capacity / 2) {
    const uint32_t twice = 2 * capacity;
    Rehash(used_ < capacity / 2 ? capacity : (twice < 10 ? kFirstCapacity : twice));
  }
  Probe probe(name, Capacity());
  int64_t target = -1;
  for (uint32_t walked = 0; walked < Capacity(); ++walked, probe.Next()) {
    const Slot& slot = slots_[probe.index];
    if (slot.state == SlotState::kUsed) {
      if (SameName(slot.entry->name, name)) return false;
      continue;
    }
    // The first reusable slot is remembered, but the walk goes on until the name is ruled out, or
    // a duplicate could be stored.
    if (target < 0) target = probe.index;
    // Past a deleted slot the name may still be further along the chain.
    if (slot.state == SlotState::kEmpty) break;
  }
  if (target < 0) return false;
  Slot& slot = slots_[static_cast<size_t>(target)];
  if (slot.state == SlotState::kDeleted) --deleted_;
  entry->name = std::string(name);
  slot.state = SlotState::kUsed;
  slot.entry = std::move(entry);
  ++used_;
  return true;
}

// The new capacity must exceed the used count, or the search for a free slot would not end. Names
// are already unique, so none are compared, and used_ stays as it is.
void EconomyVariables::Rehash(uint32_t capacity) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
  deleted_ = 0;
  for (Slot& from : old) {
    if (from.state != SlotState::kUsed) continue;
    Probe probe(from.entry->name, capacity);
    while (slots_[probe.index].state == SlotState::kUsed) probe.Next();
    slots_[probe.index].state = SlotState::kUsed;
    slots_[probe.index].entry = std::move(from.entry);
  }
}

const EconomyVariable* EconomyVariables::Find(std::string_view name) const {
  const int64_t index = SlotOf(name);
  return index < 0 ? nullptr : slots_[static_cast<size_t>(index)].entry.get();
}

int32_t EconomyVariables::GetInt(std::string_view name, int32_t fallback) const {
  const EconomyVariable* entry = Find(name);
  // An entry of another kind also gives the fallback; a float is not converted.
  return entry != nullptr && entry->kind == EconomyVariable::kInt ? entry->intValue : fallback;
}

bool EconomyVariables::Read(ValuePackReader& reader) {
  int32_t count;
  if (!reader.ReadRawInt32(count)) return false;
  // Every entry takes two bytes at least: a name and a value.
  if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / 2) return false;
  // Sizing for twice the count up front spares rehashes while reading: 5 entries need 10, so the
  // capacity goes 4, 8, 16.
  uint32_t capacity = kSmallestReadCapacity;
  while (capacity < 2 * static_cast<uint32_t>(count)) capacity *= 2;
  if (Capacity() < capacity) Rehash(capacity);

  for (int32_t i = 0; i < count; ++i) {
    std::string name = reader.ReadString();
    const ValuePackValue value = reader.ReadValue();
    if (reader.Failed()) return false;
    auto entry = std::make_unique<EconomyVariable>();
    switch (value.kind) {
      case ValuePackValue::kInt:
        entry->kind = EconomyVariable::kInt;
        entry->intValue = static_cast<int32_t>(value.signedValue);
        break;
      case ValuePackValue::kFloat:
        entry->kind = EconomyVariable::kFloat;
        entry->floatValue = value.floatValue;
        break;
      case ValuePackValue::kStringHeader:
        // The header announces the string; the complete string follows it.
        entry->kind = EconomyVariable::kString;
        entry->text = reader.ReadString();
        if (reader.Failed()) return false;
        break;
      case ValuePackValue::kContainerHeader:
        // Its elements cannot be told from the next entries.
        return false;
      default:
        // Continues the loop over entries, so the value is consumed from the stream but not
        // stored.
        continue;
    }
    // The result is ignored, so of two equal names in the stream the first one stays.
    Insert(name, std::move(entry));
  }
  return true;
}

void EconomyVariables::Clear() {
  for (Slot& slot : slots_) slot = Slot{};
  used_ = 0;
  deleted_ = 0;
}

void EconomyVariables::Destroy() {
  Clear();
  // Swapping with a temporary releases the memory, which clearing the vector would not guarantee.
  std::vector<Slot>().swap(slots_);
}
