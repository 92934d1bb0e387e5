/*
 * Files network objects by id in a reference-counted table, wrapping each entry in a record that
 * Add creates and that Find and Remove cast back. The casts hold because Add is the one place that
 * inserts, and it inserts nothing but Record. A pointer from Add or Find is good only while its
 * record stays in the table.
 */
#include "network/manager/remote_objects.h"

#include <vector>

class RemoteObjects::Record final : public NetworkIdRecord {
 public:
  Entry entry;
};

RemoteObjects::Entry* RemoteObjects::Add(const NetworkId& id, Ref<NetworkObject> object,
                                         bool local) {
  Ref<Record> record(new Record);
  record->id = id;
  record->entry.object = std::move(object);
  record->entry.local = local;
  entries_.Insert(Ref<NetworkIdRecord>(record.Get()));
  // The table refuses its marker keys; the record then dies here.
  return entries_.Find(id) == record.Get() ? &record->entry : nullptr;
}

RemoteObjects::Entry* RemoteObjects::Find(const NetworkId& id) {
  NetworkIdRecord* const record = entries_.Find(id);
  return record != nullptr ? &static_cast<Record*>(record)->entry : nullptr;
}

NetworkObject* RemoteObjects::FindObject(const NetworkId& id) {
  Entry* const entry = Find(id);
  return entry != nullptr ? entry->object.Get() : nullptr;
}

bool RemoteObjects::Remove(const NetworkId& id, Entry* removed) {
  Ref<NetworkIdRecord> record;
  if (!entries_.Remove(id, &record) || record.IsNull()) return false;
  // With a null `removed` the entry goes down with the record, releasing its references to the
  // object and the stored messages.
  if (removed != nullptr) *removed = std::move(static_cast<Record*>(record.Get())->entry);
  return true;
}

void RemoteObjects::RemoveCreatedBy(int32_t creator, const std::function<void(Entry&)>& gone) {
  // Collected first: the handler may touch the table.
  std::vector<NetworkId> created;
  int32_t cursor = 0;
  Ref<NetworkIdRecord> record;
  while (entries_.Next(cursor, record)) {
    if (record->id.creator == creator && !static_cast<Record*>(record.Get())->entry.local)
      created.push_back(record->id);
  }
  for (const NetworkId& id : created) {
    Entry entry;
    // Looked up again by id, so an entry the handler has meanwhile removed is skipped rather than
    // handed over.
    if (Remove(id, &entry) && gone) gone(entry);
  }
}

NetworkMessage* RemoteObjects::LastMessage(const Entry& entry, int32_t updateClass) {
  if (updateClass < 0 || updateClass >= kUpdateClassCount) return nullptr;
  return entry.lastMessage[static_cast<size_t>(updateClass)].Get();
}

void RemoteObjects::StoreMessage(Entry& entry, int32_t updateClass, NetworkMessage& message) {
  // A class outside 0..4, such as 5, is dropped silently, which keeps the array index in range.
  if (updateClass < 0 || updateClass >= kUpdateClassCount) return;
  entry.lastMessage[static_cast<size_t>(updateClass)] = NetworkMessageRef(&message);
}
