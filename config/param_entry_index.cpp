#include "config/param_entry_index.h"

#include <new>
#include <utility>

#include "config/param_entry.h"
#include "core/strings/c_string.h"

namespace {

constexpr uint32_t kMinSlots = 16;

// The slot a hash starts probing at: the multiplicative mix spreads the
// weak low bits of the character hash over the whole table.
uint32_t Home(uint32_t hash, uint32_t mask) {
  return (hash * 0x9E3779B1u >> 7) & mask;
}

uint32_t SlotsFor(int items) {
  uint32_t slots = kMinSlots;
  while (slots < static_cast<uint32_t>(items) * 2u) slots *= 2u;
  return slots;
}

}  // namespace

ParamEntryIndex::~ParamEntryIndex() {
  Resize(0);
}

uint32_t ParamEntryIndex::HashName(const char* name) {
  uint32_t hash = 0;
  for (const char* c = name; *c != 0; ++c)
    hash = hash * 33u + static_cast<unsigned char>(FoldAsciiCase(*c));
  return hash;
}

int ParamEntryIndex::FindSlot(const char* name, uint32_t hash) const {
  if (slots_ == nullptr) return -1;
  for (uint32_t at = Home(hash, mask_);; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.index < 0) return -1;
    if (slot.hash != hash) continue;
    const char* const held = slot.name.CStr();
    if (held == name || StrICmp(held, name) == 0) return static_cast<int>(at);
  }
}

int ParamEntryIndex::Find(const char* name) const {
  return FindHashed(name, HashName(name));
}

int ParamEntryIndex::FindHashed(const char* name, uint32_t hash) const {
  const int at = FindSlot(name, hash);
  return at >= 0 ? slots_[at].index : -1;
}

void ParamEntryIndex::Place(Slot&& slot) {
  uint32_t at = Home(slot.hash, mask_);
  while (slots_[at].index >= 0) at = (at + 1) & mask_;
  slots_[at] = std::move(slot);
}

void ParamEntryIndex::Resize(uint32_t slotCount) {
  Slot* const old = slots_;
  const uint32_t oldCount = old != nullptr ? mask_ + 1 : 0;
  slots_ = slotCount > 0 ? new Slot[slotCount] : nullptr;
  mask_ = slotCount > 0 ? slotCount - 1 : 0;
  for (uint32_t i = 0; i < oldCount; ++i) {
    if (old[i].index >= 0 && slots_ != nullptr) Place(std::move(old[i]));
  }
  delete[] old;
}

void ParamEntryIndex::Reserve(int n) {
  const uint32_t wanted = SlotsFor(n);
  if (slots_ == nullptr || wanted > mask_ + 1) Resize(wanted);
}

void ParamEntryIndex::Add(const char* name, int index) {
  Add(RString(name), index);
}

void ParamEntryIndex::Add(const RString& name, int index) {
  const uint32_t hash = HashName(name.CStr());
  const int at = FindSlot(name.CStr(), hash);
  if (at >= 0) {
    slots_[at].index = index;
    return;
  }
  Insert(name, hash, index);
}

void ParamEntryIndex::AddAbsent(const RString& name, uint32_t hash, int index) {
  Insert(name, hash, index);
}

void ParamEntryIndex::Insert(const RString& name, uint32_t hash, int index) {
  if (slots_ == nullptr || static_cast<uint32_t>(count_ + 1) * 2u > mask_ + 1) Reserve(count_ + 1);
  Slot slot;
  slot.name = name;
  slot.hash = hash;
  slot.index = index;
  Place(std::move(slot));
  ++count_;
}

void ParamEntryIndex::Remove(const char* name) {
  const int found = FindSlot(name, HashName(name));
  if (found < 0) return;
  // Backward shift: later slots of the run move up into the gap when their
  // home does not lie between the gap and them, so no probe ever stops at
  // a hole it should have passed.
  uint32_t gap = static_cast<uint32_t>(found);
  for (uint32_t at = (gap + 1) & mask_; slots_[at].index >= 0; at = (at + 1) & mask_) {
    const uint32_t home = Home(slots_[at].hash, mask_);
    const bool homeAfterGap = ((at - home) & mask_) < ((at - gap) & mask_);
    if (homeAfterGap) continue;
    slots_[gap] = std::move(slots_[at]);
    gap = at;
  }
  slots_[gap] = Slot();
  --count_;
  // An emptied table gives most of its slots back.
  if (mask_ + 1 > kMinSlots && static_cast<uint32_t>(count_) * 8u < mask_ + 1)
    Resize(SlotsFor(count_));
}

size_t ParamEntryIndex::GetMemoryUsed() const {
  return slots_ != nullptr ? ParamHeapBlockBytes(sizeof(Slot) * (mask_ + 1)) : 0;
}

// The slots go too, so that an index rebuilt for fewer names is sized for
// them.
void ParamEntryIndex::Clear() {
  Resize(0);
  count_ = 0;
}
