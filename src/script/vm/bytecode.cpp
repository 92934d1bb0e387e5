#include "src/script/vm/bytecode.h"

#include <cstddef>

namespace zrn {
namespace {

// The base the reserved entry reads: null, so it resolves to no address.
void* const kNoBase = nullptr;

}  // namespace

OperandTable::OperandTable() {
  records_.reserve(kInitialRoom);
  OperandRecord none;
  none.location = &kNoBase;
  records_.push_back(none);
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
  }
  records_.push_back(added);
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
  record.member = 1;
  record.declared = &declared;
  return Add(record);
}

}  // namespace zrn
