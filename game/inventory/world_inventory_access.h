#pragma once
// The world's answers to the server's inventory checks: which objects an id
// names and what they are, where an item's hierarchy ends, whether two
// objects' boxes reach each other, a person's brain flags, positions, and
// whether two items may swap places. Ids are resolved through the finder
// the server installs; an id it does not know answers as nothing.

#include <functional>
#include <optional>

#include "network/server/inventory_access.h"

class EntityAI;
class NetworkObject;

class WorldInventoryAccess final : public IInventoryAccess {
 public:
  using ObjectFinder = std::function<NetworkObject*(const NetworkId& id)>;
  // The vehicle a person drives; none until crewed vehicles answer.
  using DrivenVehicleFinder = std::function<std::optional<NetworkId>(const NetworkId& person)>;

  explicit WorldInventoryAccess(ObjectFinder find, DrivenVehicleFinder driven = {})
      : find_(std::move(find)), driven_(std::move(driven)) {}

  std::optional<NetworkId> HierarchyRoot(const NetworkId& object) override;
  bool IsInventoryItem(const NetworkId& object) override;
  bool IsEntity(const NetworkId& object) override;
  bool IsInventoryEntity(const NetworkId& object) override;
  bool IsPerson(const NetworkId& object) override;
  // The boxes in world space (a sphere's box for an object without one).
  bool IsInReach(const NetworkId& a, const NetworkId& b, float margin) override;
  // First: the person is not alive (dead, asleep or unconscious); second:
  // it is held captive.
  std::optional<BrainFlags> Brain(const NetworkId& person) override;
  std::optional<Vector3> Position(const NetworkId& object) override;
  // A proxy cargo the target has lies at the target.
  std::optional<Vector3> ProxyPosition(const NetworkId& target, int32_t proxy) override;
  std::optional<NetworkId> DrivenVehicle(const NetworkId& person) override;
  // Each item's parent (none on the ground) takes the other in its place.
  bool CanSwapEntities(const NetworkId& a, const NetworkId& b) override;

 private:
  NetworkObject* Find(const NetworkId& id) const;
  EntityAI* FindEntityAI(const NetworkId& id) const;

  ObjectFinder find_;
  DrivenVehicleFinder driven_;
};
