/*
 * Finds, adds and removes entities by name with double hashing. Find, Insert and Remove share
 * Lookup, and Insert must walk the same probe sequence as Lookup or stored names would no longer
 * be found. The used and deleted counts decide when Insert rebuilds the table.
 */
#include "src/base_world/name_index.h"

#include <cstring>

namespace zrn {
namespace {

constexpr uint32_t kSmallestTable = 17;

bool IsPrime(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

uint32_t PrimeAtLeast(uint32_t n) {
  while (!IsPrime(n)) ++n;
  return n;
}

bool SameText(const char* a, const char* b) {
  return a == b || std::strcmp(a, b) == 0;
}

}  // namespace

// "ab" gives 97 * 37 + 98 = 3687; in a table of 17 it starts at record 15 and steps by 14, so
// record 12 comes next.
uint32_t EntityNameIndex::Hash(const char* text) {
  uint32_t h = 0;
  for (const char* c = text; *c != 0; ++c)
    h = h * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
  return h;
}

const EntityNameIndex::Record* EntityNameIndex::Lookup(const char* name, uint32_t hash) const {
  const auto size = static_cast<uint32_t>(records_.size());
  if (used_ == 0 || size == 0) return nullptr;
  uint32_t at = hash % size;
  const uint32_t step = (2u * hash + 1u) % size;
  for (uint32_t probes = 0; probes < size; ++probes) {
    const Record& record = records_[at];
    if (record.state == State::kEmpty) return nullptr;
    // A deleted record is passed over rather than ending the search, since the name may have been
    // stored beyond it. The state is tested first because a deleted record's key is null.
    if (record.state == State::kUsed && record.hash == hash && SameText(record.key, name))
      return &record;
    at = (at + (step != 0 ? step : 1u)) % size;
  }
  return nullptr;
}

Entity* EntityNameIndex::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  const Record* const record = Lookup(name, Hash(name));
  return record != nullptr ? record->value : nullptr;
}

// Reinserting only the used records drops the deleted ones. The size Insert passes is large enough
// that these nested inserts never rebuild again.
void EntityNameIndex::Rebuild(uint32_t size) {
  std::vector<Record> old = std::move(records_);
  records_.assign(size, Record{});
  used_ = 0;
  deleted_ = 0;
  for (const Record& record : old) {
    if (record.state == State::kUsed) Insert(record.key, record.value);
  }
}

void EntityNameIndex::Insert(const char* name, Entity* entity) {
  if (name == nullptr) return;
  const uint32_t hash = Hash(name);
  if (const Record* const found = Lookup(name, hash)) {
    auto& record = const_cast<Record&>(*found);
    record.key = name;
    record.value = entity;
    return;
  }
  // Used and deleted records together stay at most half the table.
  if (2u * (used_ + deleted_ + 1u) > records_.size())
    Rebuild(PrimeAtLeast(std::max(kSmallestTable, 4u * (used_ + 1u))));
  const auto size = static_cast<uint32_t>(records_.size());
  uint32_t at = hash % size;
  const uint32_t step = (2u * hash + 1u) % size;
  while (records_[at].state == State::kUsed) at = (at + (step != 0 ? step : 1u)) % size;
  Record& record = records_[at];
  if (record.state == State::kDeleted) --deleted_;
  record = Record{hash, State::kUsed, name, entity};
  ++used_;
}

void EntityNameIndex::Remove(const char* name, const Entity* entity) {
  if (name == nullptr) return;
  const Record* const found = Lookup(name, Hash(name));
  // When a later entity has taken over the name, removing the earlier one must leave the record
  // alone.
  if (found == nullptr || found->value != entity) return;
  auto& record = const_cast<Record&>(*found);
  record.state = State::kDeleted;
  record.key = nullptr;
  record.value = nullptr;
  --used_;
  ++deleted_;
}

void EntityNameIndex::Clear() {
  records_.clear();
  used_ = 0;
  deleted_ = 0;
}

}  // namespace zrn
