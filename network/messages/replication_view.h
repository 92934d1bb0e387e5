#pragma once
// What the server's replication reads of a networked object that lives in
// the world: where it is, how far it is seen, whether it is filed by
// position, what kind of thing it is and its place in a hierarchy. The
// world's object kinds implement it; an object without it is not a world
// object and is filed apart.

#include <cstdint>
#include <functional>

#include "core/math/vector3.h"

class NetworkObject;

// An entity's place in the world lists and its hierarchy mode, as its
// creation tells clients (list codes: 0 vehicles, 1 animals, 4 fast
// vehicles, 5 none, 6 slow vehicles).
struct EntityListState {
  int32_t listKind = 5;
  int32_t secondListKind = 5;
  bool simulationDisabled = false;
  int32_t hierarchyMode = 0;
};

enum class ReplicationKind : uint8_t {
  // Not a world object.
  None,
  Object,
  Entity,
  InventoryItem,
  InventoryEntity,
};

class IReplicationView {
 public:
  virtual ~IReplicationView() = default;
  virtual Vector3 ReplicationPosition() const = 0;
  // Metres within which players receive the object.
  virtual float BubbleRadius() const = 0;
  // Filed by position (and deleted on clients that leave its bubble).
  virtual bool Tracked() const = 0;
  virtual ReplicationKind Kind() const = 0;
  // The object this one is attached to; null at the root.
  virtual NetworkObject* HierarchyParent() const { return nullptr; }
  // Calls `visit` for this object and everything attached below it.
  virtual void VisitHierarchy(const std::function<void(NetworkObject&)>& visit) = 0;
  // The world lists that hold the object, one bit per list.
  virtual uint32_t ListKinds() const { return 0; }
  // For an entity: what its creation carries of its lists and hierarchy.
  virtual EntityListState EntityLists() const { return {}; }
};

// The object's view, or null when it has none (or no object).
IReplicationView* ReplicationViewOf(NetworkObject* object);
