/*
 * Gives typed access to a NetworkIdRefMap: calls go to the one table, and what comes back as a
 * NetworkIdRecord is cast down to NetworkObjectInfo. The casts are unchecked static_casts; they
 * hold because Insert, the one way in, takes nothing but NetworkObjectInfo references.
 */
#pragma once
// The server's table of object records by network id: NetworkIdRefMap seen
// through the record type it holds here.

#include "network/messages/network_id_maps.h"
#include "network/server/server_records.h"

class NetworkObjectInfoMap {
 public:
  NetworkObjectInfo* Find(const NetworkId& key) const {
    return static_cast<NetworkObjectInfo*>(table_.Find(key));
  }
  // Writes record in both cases: a miss leaves it null instead of keeping what the caller had
  // there.
  bool Get(const NetworkId& key, Ref<NetworkObjectInfo>& record) const {
    record = Find(key);
    return !record.IsNull();
  }
  // As NetworkIdRefMap::Insert.
  bool Insert(const Ref<NetworkObjectInfo>& record, Ref<NetworkObjectInfo>* old = nullptr) {
    // The table hands back base references, so one is received here and cast afterwards.
    Ref<NetworkIdRecord> previous;
    const bool replaced = table_.Insert(record, old != nullptr ? &previous : nullptr);
    if (old != nullptr) *old = static_cast<NetworkObjectInfo*>(previous.Get());
    return replaced;
  }
  bool Remove(const NetworkId& key, Ref<NetworkObjectInfo>* removed = nullptr) {
    Ref<NetworkIdRecord> record;
    const bool found = table_.Remove(key, removed != nullptr ? &record : nullptr);
    if (removed != nullptr) *removed = static_cast<NetworkObjectInfo*>(record.Get());
    return found;
  }
  // As NetworkIdRefMap::Next.
  bool Next(int32_t& index, Ref<NetworkObjectInfo>& record) const {
    Ref<NetworkIdRecord> next;
    const bool found = table_.Next(index, next);
    record = static_cast<NetworkObjectInfo*>(next.Get());
    return found;
  }
  void Clear() { table_.Clear(); }
  void Rehash(uint32_t wanted) { table_.Rehash(wanted); }

  uint32_t Size() const { return table_.Size(); }
  uint32_t Capacity() const { return table_.Capacity(); }
  uint32_t DeletedSlots() const { return table_.DeletedSlots(); }

 private:
  NetworkIdRefMap table_;
};
