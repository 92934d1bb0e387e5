/*
 * Files object records in three position trees or two lists, next to a map by id. FilingFor picks
 * the place from the object, kind and flag; File puts the record there and notes on the record
 * where it went; TakeOut reads that note back, so it finds the record even after its position or
 * flag has changed. Add, Remove and Move are built from these two. Code that changes a filed
 * record's position or flag has to call Move before the trees follow.
 */
#include "network/server/object_registry.h"

#include "network/messages/network_object.h"
#include "network/messages/replication_view.h"

using Filing = NetworkObjectInfo::Filing;

NetworkObjectRegistry::NetworkObjectRegistry() = default;

NetworkObjectRegistry::~NetworkObjectRegistry() {
  Clear();
}

Filing NetworkObjectRegistry::FilingFor(const NetworkObjectInfo& record) {
  if (record.Object() == nullptr) return Filing::Global;
  switch (record.Kind()) {
    case ReplicationKind::None:
      return Filing::Global;
    case ReplicationKind::InventoryItem:
      return record.flag ? Filing::ItemTree : Filing::Unplaced;
    case ReplicationKind::Entity:
    case ReplicationKind::InventoryEntity:
      return record.flag ? Filing::EntityTree : Filing::Unplaced;
    case ReplicationKind::Object:
      // Map objects that clients hold from the world file are filed by
      // position too, so that a player coming near one that changed is
      // sent its state; leaving it, they are never deleted.
      return Filing::ObjectTree;
  }
  return Filing::Global;
}

RTree* NetworkObjectRegistry::TreeOf(Filing filing) {
  switch (filing) {
    case Filing::ItemTree:
      return &items_;
    case Filing::ObjectTree:
      return &objects_;
    case Filing::EntityTree:
      return &entities_;
    default:
      return nullptr;
  }
}

std::vector<Ref<NetworkObjectInfo>>* NetworkObjectRegistry::ListOf(Filing filing) {
  if (filing == Filing::Unplaced) return &unplaced_;
  if (filing == Filing::Global) return &global_;
  return nullptr;
}

void NetworkObjectRegistry::File(NetworkObjectInfo& record) {
  const Filing filing = FilingFor(record);
  record.filing = filing;
  if (RTree* tree = TreeOf(filing)) {
    // The coordinates are kept as filed, because position may change before TakeOut has to find
    // this point again.
    record.filedX = record.position.x;
    record.filedZ = record.position.z;
    tree->Insert(record.filedX, record.filedZ, &record);
    return;
  }
  // ListOf cannot return null here: FilingFor never gives None, and the three tree filings were
  // handled above.
  std::vector<Ref<NetworkObjectInfo>>& list = *ListOf(filing);
  record.filedIndex = list.size();
  list.emplace_back(&record);
}

void NetworkObjectRegistry::TakeOut(NetworkObjectInfo& record) {
  const Filing filing = record.filing;
  record.filing = Filing::None;
  if (RTree* tree = TreeOf(filing)) {
    tree->Remove(record.filedX, record.filedZ, &record);
    return;
  }
  std::vector<Ref<NetworkObjectInfo>>* list = ListOf(filing);
  if (list == nullptr) return;
  const size_t index = record.filedIndex;
  if (index >= list->size() || (*list)[index].Get() != &record) return;
  // Swap with the last so that taking out stays constant time.
  Ref<NetworkObjectInfo> keep(&record);
  // Taking index 1 out of four moves entry 3 to index 1, sets its filedIndex to 1 and leaves
  // three. The last entry needs no move.
  if (index + 1 != list->size()) {
    (*list)[index] = std::move(list->back());
    (*list)[index]->filedIndex = index;
  }
  list->pop_back();
}

void NetworkObjectRegistry::Add(Ref<NetworkObjectInfo> record) {
  if (record.IsNull()) return;
  if (record->filing != Filing::None) TakeOut(*record);
  File(*record);
  Ref<NetworkObjectInfo> replaced;
  map_.Insert(record, &replaced);
  // Another record that held this id loses its place too; the same record was filed just above and
  // must stay.
  if (!replaced.IsNull() && replaced.Get() != record.Get()) TakeOut(*replaced);
}

bool NetworkObjectRegistry::Remove(const NetworkId& id, const RegistryPlacement&) {
  Ref<NetworkObjectInfo> removed;
  if (!map_.Remove(id, &removed)) return false;
  TakeOut(*removed);
  return true;
}

void NetworkObjectRegistry::Move(NetworkObjectInfo& record, const RegistryPlacement& old,
                                 const RegistryPlacement& now) {
  // A record whose filing is None passes this test and gets filed, since FilingFor never returns
  // None.
  if (old == now && record.filing == FilingFor(record)) return;
  Ref<NetworkObjectInfo> keep(&record);
  TakeOut(record);
  File(record);
}

void NetworkObjectRegistry::Clear() {
  // The containers are emptied whole, so the records must be reset to None: TakeOut then does
  // nothing for them.
  items_.Clear();
  objects_.Clear();
  entities_.Clear();
  int32_t index = 0;
  Ref<NetworkObjectInfo> record;
  while (map_.Next(index, record)) record->filing = Filing::None;
  for (const Ref<NetworkObjectInfo>& listed : unplaced_) listed->filing = Filing::None;
  for (const Ref<NetworkObjectInfo>& listed : global_) listed->filing = Filing::None;
  unplaced_.clear();
  global_.clear();
  map_.Clear();
}
