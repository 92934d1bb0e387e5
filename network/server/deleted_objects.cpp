/*
 * Pairs a hash map, which answers lookups by id, with a queue of stamps that decides what goes
 * first. Insert ages old entries, writes to both and then trims. Remove touches the map alone and
 * leaves its stamp behind, which DropOldest later finds to match nothing. Insertion times must not
 * run backwards, since Age stops at the first stamp still young enough.
 */
#include "network/server/deleted_objects.h"

void DeletedObjectMap::Insert(const NetworkId& id, int32_t nowMs, int32_t owner) {
  Age(nowMs);
  map_.Insert({id, nowMs, owner});
  order_.push_back({id, nowMs});
  // Removed and repeated ids leave stale stamps, so the queue can outgrow the map; with a maximum
  // of 4, a ninth stamp forces a drop.
  while (map_.Size() > maxEntries_ || order_.size() > static_cast<size_t>(maxEntries_) * 2) {
    DropOldest();
  }
}

std::optional<DeletedObjectMap::Deletion> DeletedObjectMap::Find(const NetworkId& id) const {
  const NetworkIdHashMap::Entry* entry = map_.Find(id);
  if (entry == nullptr) return std::nullopt;
  return Deletion{entry->first, entry->second};
}

bool DeletedObjectMap::Remove(const NetworkId& id) {
  return map_.Remove(id);
}

void DeletedObjectMap::DropOldest() {
  const Stamp oldest = order_.front();
  order_.pop_front();
  const NetworkIdHashMap::Entry* entry = map_.Find(oldest.id);
  // A later deletion of the same id has a stamp of its own further back.
  if (entry != nullptr && entry->first == oldest.timeMs) map_.Remove(oldest.id);
}

void DeletedObjectMap::Age(int32_t nowMs) {
  while (!order_.empty()) {
    // Unsigned subtraction keeps the age right across the wrap: a stamp of 2147483000 and a time
    // of -2147483296 are 1000 ms apart.
    const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(nowMs) -
                                             static_cast<uint32_t>(order_.front().timeMs));
    if (age < kLifetimeMs) return;
    DropOldest();
  }
}

void DeletedObjectMap::Clear() {
  map_.Clear();
  order_.clear();
}
