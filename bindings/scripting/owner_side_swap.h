#pragma once
// A forced swap, carried out on the owner's side: each item takes the
// other's place, and when the second cannot go where the first was it goes
// to the first free place from the first item's former parent up, else to
// the ground where it is. The swap itself works on network ids; this is the
// game's inventory behind it, the ids being the entities the receiving
// component knows.

#include "network/manager/inventory_swap.h"

class EntityAI;
struct InventoryLocation;
class NetworkComponent;

namespace game {

using InventoryLocation = ::InventoryLocation;

class OwnerSideSwapInventory final : public ISwapInventory {
 public:
  explicit OwnerSideSwapInventory(NetworkComponent* component) : component_(component) {}

  std::optional<NetworkId> Parent(const NetworkId& item) override;
  bool AcceptsSwap(const NetworkId& parent, const NetworkId& incoming,
                   const NetworkId& outgoing) override;
  std::optional<SwapLocation> LocationOf(const NetworkId& item) override;
  bool CanRemoveEntity(const SwapLocation& location) override;
  bool CanAddEntity(const SwapLocation& location) override;
  void RemoveEntity(const SwapLocation& location) override;
  void AddEntity(const SwapLocation& location) override;
  // A person's hands while it has no brain, or a brain neither dead nor
  // unconscious (no layer keeps a unit's hands blocked yet).
  bool ReleasableHands(const SwapLocation& location) override;
  void ReleaseHands(const NetworkId& person) override;
  void SetInventoryLocationCopy(const NetworkId& item, const SwapLocation& location) override;
  Vector3 Position(const NetworkId& item) override;
  Quaternion Orientation(const NetworkId& item) override;
  // A level succeeds when it finds a free place.
  bool GatherInventoryLocations(const NetworkId& entity, const NetworkId& item, int32_t mask,
                                std::vector<SwapLocation>& out) override;
  bool IsServer() override;
  void SendSwapCommand(const SwapLocation& fromA, const SwapLocation& toA,
                       const SwapLocation& fromB, const SwapLocation& toB) override;

 private:
  EntityAI* Find(const NetworkId& id) const;
  // False when an id of the place names no entity.
  bool ToGame(const SwapLocation& place, InventoryLocation& out) const;

  NetworkComponent* component_;
};

// The forced swap of two items the owner's component knows; false when it
// is refused (the same item, neither held, one inside the other, the second
// item's parent refusing, a place that does not let its item go).
bool DoForcedSwap(NetworkComponent* component, EntityAI* item1, EntityAI* item2);

}  // namespace game
