#pragma once
// A networked world object for the replication tests: an id, a place, a
// bubble radius, a kind and the message types of a plain world object
// (creation 42, general 43, damage 84, position 46).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/messages/replication_view.h"
#include "network/server/message_items.h"

namespace vorn::test {

class ReplicatedTestObject final : public NetworkObject, public IReplicationView {
 public:
  explicit ReplicatedTestObject(ReplicationKind kind = ReplicationKind::Object,
                                Vector3 position = {0.0f, 0.0f, 0.0f})
      : kind_(kind), position_(position) {}

  // NetworkObject.
  int32_t GetNMType(int32_t updateClass) const override {
    switch (updateClass) {
      case NMCCreate:
        return createType;
      case NMCUpdateGeneric:
        return 43;
      case NMCUpdateDamage:
        return 84;
      case NMCUpdatePosition:
        return 46;
      default:
        return -1;
    }
  }
  int32_t TransferMsg(NetworkMessageContext& context) override {
    ++transfers;
    return TransferBase(context);
  }
  const char* GetDebugName() const override { return "ReplicatedTestObject"; }
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return position_; }
  bool IsLocal() const override { return local_; }
  void SetLocal(bool local) override { local_ = local; }
  void DestroyObject() override { ++destroyed; }
  bool AcceptsRemoteUpdate(NetworkMessage&, int32_t, int32_t) override { return !refusesRemoteUpdates; }
  void CreateNetworkSubobjects(NetworkSubobjectCreation& creation) override {
    for (const Ref<ReplicatedTestObject>& carried : subobjects) creation.CreateLocalObject(*carried);
  }

  IReplicationView* ReplicationView() override { return this; }

  // IReplicationView.
  Vector3 ReplicationPosition() const override { return position_; }
  float BubbleRadius() const override { return radius; }
  bool Tracked() const override { return tracked; }
  ReplicationKind Kind() const override { return kind_; }
  NetworkObject* HierarchyParent() const override { return parent; }
  EntityListState EntityLists() const override { return lists; }
  void VisitHierarchy(const std::function<void(NetworkObject&)>& visit) override {
    ++hierarchyVisits;
    visit(*this);
    for (const Ref<ReplicatedTestObject>& child : children) child->VisitHierarchy(visit);
  }

  void MoveTo(Vector3 position) { position_ = position; }
  // Created on the network right after this object, apart from it.
  std::vector<Ref<ReplicatedTestObject>> subobjects;
  void SetKind(ReplicationKind kind) { kind_ = kind; }

  int32_t createType = 42;
  float radius = 100.0f;
  bool tracked = true;
  NetworkObject* parent = nullptr;
  EntityListState lists;
  std::vector<Ref<ReplicatedTestObject>> children;
  int transfers = 0;
  // How often the object was asked for its hierarchy.
  int hierarchyVisits = 0;
  int destroyed = 0;
  bool refusesRemoteUpdates = false;

 private:
  ReplicationKind kind_;
  Vector3 position_;
  NetworkId id_{};
  bool local_ = false;
};

// A position update (type 46) of the object with this id: its position and
// speed, stamped with `time`.
inline NetworkMessageRef PositionUpdateOf(const NetworkId& id, Vector3 position, Vector3 speed,
                                          int32_t time) {
  constexpr int32_t kPositionType = 46;
  NetworkMessageRef message = CreateNetworkMessage(kPositionType);
  auto& record = static_cast<NetworkMessageNetworkObject&>(*message);
  record.objectCreator = id.creator;
  record.objectId = id.id;
  message->time = time;
  SetMessageVectorItem(*message, kPositionType, "position", position);
  SetMessageVectorItem(*message, kPositionType, "speed", speed);
  return message;
}

// A general update (type 43) of the object, carrying only its id and time.
inline NetworkMessageRef GeneralUpdateOf(const NetworkId& id, int32_t time) {
  NetworkMessageRef message = CreateNetworkMessage(43);
  auto& record = static_cast<NetworkMessageNetworkObject&>(*message);
  record.objectCreator = id.creator;
  record.objectId = id.id;
  message->time = time;
  return message;
}

// An inventory location (type 91) naming the item and, when not null, the
// container it lies in.
inline NetworkMessageRef InventoryLocation(const NetworkId& item, const NetworkId& parent) {
  NetworkMessageRef location = CreateNetworkMessage(91);
  if (!item.IsNull()) {
    EXPECT_TRUE(SetMessageRef(*location, 91, "item", item));
  }
  if (!parent.IsNull()) {
    EXPECT_TRUE(SetMessageRef(*location, 91, "parent", parent));
  }
  return location;
}

}  // namespace vorn::test
