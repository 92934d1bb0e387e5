#include "src/script/vm/bytecode.h"

#include <cstddef>

#include "src/script/vm/decoded_code.h"

namespace zrn {
namespace {

// The base the reserved entry reads: null, so it resolves to no address.
void* const kNoBase = nullptr;

constexpr size_t kFirstIndexSlots = 64;

bool SelfBased(const OperandRecord& record) {
  return record.location == &record.base;
}

bool SameOperand(const OperandRecord& entry, const OperandRecord& key) {
  const bool locationMatches =
      entry.location == key.location || (key.location == nullptr && SelfBased(entry));
  return locationMatches && entry.base == key.base && entry.declared == key.declared &&
         entry.memberOffset == key.memberOffset && entry.slot == key.slot &&
         entry.member == key.member;
}

// A direct operand stands without a location, as the keys that look it up.
const void* IndexedLocation(const OperandRecord& record) {
  return SelfBased(record) ? nullptr : record.location;
}

bool SameEntry(const OperandRecord& a, const OperandRecord& b) {
  return IndexedLocation(a) == IndexedLocation(b) && a.base == b.base && a.declared == b.declared &&
         a.memberOffset == b.memberOffset && a.slot == b.slot && a.member == b.member;
}

size_t OperandHash(const OperandRecord& record) {
  uint64_t hash = reinterpret_cast<uintptr_t>(IndexedLocation(record));
  const auto mix = [&hash](uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  };
  mix(reinterpret_cast<uintptr_t>(record.base));
  mix(reinterpret_cast<uintptr_t>(record.declared));
  mix((uint64_t{record.memberOffset} << 24) | (uint64_t{record.slot} << 8) | record.member);
  return static_cast<size_t>(hash ^ (hash >> 29));
}

}  // namespace

OperandTable::OperandTable() {
  records_.reserve(kInitialRoom);
  OperandRecord none;
  none.location = &kNoBase;
  records_.push_back(none);
  index_.assign(kFirstIndexSlots, 0);
}

void OperandTable::Clear() {
  records_.resize(1);
  index_.assign(kFirstIndexSlots, 0);
  indexed_ = 0;
  ++generation_;
  DecodedCode::Renew();
}

uint16_t OperandTable::Find(const OperandRecord& key) const {
  const size_t mask = index_.size() - 1;
  for (size_t slot = OperandHash(key) & mask;; slot = (slot + 1) & mask) {
    const uint32_t entry = index_[slot];
    if (entry == 0) return 0;
    if (SameOperand(records_[entry], key)) return static_cast<uint16_t>(entry);
  }
}

void OperandTable::IndexEntry(uint32_t entry) {
  if ((indexed_ + 1) * 2 > index_.size()) {
    RebuildIndex(index_.size() * 2);
    return;  // the rebuild indexed every entry, this one included
  }
  const size_t mask = index_.size() - 1;
  const OperandRecord& record = records_[entry];
  for (size_t slot = OperandHash(record) & mask;; slot = (slot + 1) & mask) {
    uint32_t& held = index_[slot];
    if (held == 0) {
      held = entry;
      ++indexed_;
      return;
    }
    // An entry equal to an earlier one takes its slot: the newest is found.
    if (SameEntry(records_[held], record)) {
      held = entry;
      return;
    }
  }
}

void OperandTable::RebuildIndex(size_t slots) {
  index_.assign(slots, 0);
  indexed_ = 0;
  for (uint32_t entry = 1; entry < records_.size(); ++entry) IndexEntry(entry);
}

uint16_t OperandTable::Add(const OperandRecord& record) {
  OperandRecord added = record;
  if (records_.size() == records_.capacity()) {
    // Grow by hand so locations that point into the table (direct operands
    // and the members read through them) follow their records.
    const auto oldBegin = reinterpret_cast<uintptr_t>(records_.data());
    const uintptr_t oldEnd = oldBegin + records_.size() * sizeof(OperandRecord);
    std::vector<OperandRecord> grown;
    grown.reserve(records_.capacity() * 2 + 1);
    grown.assign(records_.begin(), records_.end());
    const auto follow = [&](OperandRecord& moved) {
      const auto at = reinterpret_cast<uintptr_t>(moved.location);
      if (at < oldBegin || at >= oldEnd) return;
      moved.location = &grown[(at - oldBegin) / sizeof(OperandRecord)].base;
    };
    for (OperandRecord& moved : grown) follow(moved);
    follow(added);
    records_.swap(grown);
    // Locations that moved hash anew.
    RebuildIndex(index_.size());
  }
  records_.push_back(added);
  IndexEntry(static_cast<uint32_t>(records_.size() - 1));
  return static_cast<uint16_t>(records_.size() - 1);
}

uint16_t OperandTable::AddDirect(Variable& variable) {
  OperandRecord record;
  record.base = &variable;
  record.declared = &variable;
  const uint16_t index = Add(record);
  records_[index].location = &records_[index].base;
  return index;
}

uint16_t OperandTable::AddLocal(void* const* localsLocation, uint16_t slot, Variable& declared) {
  OperandRecord record;
  record.location = localsLocation;
  record.slot = slot;
  record.declared = &declared;
  return Add(record);
}

uint16_t OperandTable::AddMember(uint16_t holder, uint16_t offset, Variable& declared) {
  OperandRecord record;
  record.location = records_[holder].location;
  record.slot = records_[holder].slot;
  record.memberOffset = offset;
  record.member = kMemberOfInstance;
  record.declared = &declared;
  return Add(record);
}

}  // namespace zrn
