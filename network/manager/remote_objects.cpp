#include "network/manager/remote_objects.h"

RemoteObjects::Entry& RemoteObjects::Add(const NetworkId& id, Ref<NetworkObject> object,
                                         bool local) {
  Entry& entry = entries_[id];
  entry = Entry{};
  entry.object = std::move(object);
  entry.local = local;
  return entry;
}

RemoteObjects::Entry* RemoteObjects::Find(const NetworkId& id) {
  const auto found = entries_.find(id);
  return found != entries_.end() ? &found->second : nullptr;
}

NetworkObject* RemoteObjects::FindObject(const NetworkId& id) {
  Entry* const entry = Find(id);
  return entry != nullptr ? entry->object.Get() : nullptr;
}

bool RemoteObjects::Remove(const NetworkId& id, Entry* removed) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return false;
  if (removed != nullptr) *removed = std::move(found->second);
  entries_.erase(found);
  return true;
}

void RemoteObjects::RemoveCreatedBy(int32_t creator, const std::function<void(Entry&)>& gone) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->first.creator != creator || it->second.local) {
      ++it;
      continue;
    }
    Entry entry = std::move(it->second);
    it = entries_.erase(it);
    if (gone) gone(entry);
  }
}

NetworkMessage* RemoteObjects::LastMessage(const Entry& entry, int32_t updateClass) {
  if (updateClass < 0 || updateClass >= kUpdateClassCount) return nullptr;
  return entry.lastMessage[static_cast<size_t>(updateClass)].Get();
}

void RemoteObjects::StoreMessage(Entry& entry, int32_t updateClass, NetworkMessage& message) {
  if (updateClass < 0 || updateClass >= kUpdateClassCount) return;
  entry.lastMessage[static_cast<size_t>(updateClass)] = NetworkMessageRef(&message);
}
