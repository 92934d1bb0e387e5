#pragma once
// Swapping two items on their owner's side: each item takes the other's
// place; when the second item cannot go where the first was, it goes to the
// first free place in the first item's former parent or that parent's
// parents, else to the ground at its own position. The owner's client runs
// it for a forwarded swap request, the game directly when the process is
// the server. Inventories answer once they exist; until then the stand-in
// knows no item, so every swap is refused.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "network/manager/inventory_location.h"
#include "network/messages/network_id.h"

// Where an item lies (or is to lie), by id.
struct SwapLocation : InventoryPlace {
  NetworkId parent;
  NetworkId item;
  Quaternion orientation;
  bool IsValid() const { return IsComplete(!parent.IsNull(), !item.IsNull()); }
  void Clear() { *this = SwapLocation{}; }
};

class ISwapInventory {
 public:
  // The location kinds the search for a new place of the second item
  // gathers: attachment, cargo, hands and proxy cargo.
  static constexpr int32_t kGatherMask = 60;
  static constexpr size_t kGatherCapacity = 512;

  virtual ~ISwapInventory() = default;
  // The item's parent; none at the top of its hierarchy or for an unknown
  // item.
  virtual std::optional<NetworkId> Parent(const NetworkId& item) = 0;
  // Whether `parent` takes `incoming` in the place of `outgoing`.
  virtual bool AcceptsSwap(const NetworkId& parent, const NetworkId& incoming,
                           const NetworkId& outgoing) = 0;
  // The item's current location; none for an unknown item.
  virtual std::optional<SwapLocation> LocationOf(const NetworkId& item) = 0;
  virtual bool CanRemoveEntity(const SwapLocation& location) = 0;
  virtual bool CanAddEntity(const SwapLocation& location) = 0;
  virtual void RemoveEntity(const SwapLocation& location) = 0;
  virtual void AddEntity(const SwapLocation& location) = 0;
  // Whether the location is a person's hands that the person may release
  // now: it has no unit, or one neither dead, unconscious nor blocked.
  virtual bool ReleasableHands(const SwapLocation& location) = 0;
  virtual void ReleaseHands(const NetworkId& person) = 0;
  // Only the item's networked copy of its location changes (the item is
  // marked dirty); the released hands place it themselves.
  virtual void SetInventoryLocationCopy(const NetworkId& item, const SwapLocation& location) = 0;
  virtual Vector3 Position(const NetworkId& item) = 0;
  virtual Quaternion Orientation(const NetworkId& item) = 0;
  // The free places for `item` in `entity` of the kinds in `mask`, at most
  // kGatherCapacity; false when the gathering failed at this level.
  virtual bool GatherInventoryLocations(const NetworkId& entity, const NetworkId& item,
                                        int32_t mask, std::vector<SwapLocation>& out) = 0;
  // Whether the process is the server, which then tells the clients.
  virtual bool IsServer() = 0;
  // The InventoryCommand of type 4 with the four locations.
  virtual void SendSwapCommand(const SwapLocation& fromA, const SwapLocation& toA,
                               const SwapLocation& fromB, const SwapLocation& toB) = 0;
};

ISwapInventory& NoSwapInventory();

class InventorySwap {
 public:
  explicit InventorySwap(ISwapInventory& world) : world_(world) {}
  // A takes B's place and B takes A's (or the nearest free place).
  bool SwapItems(const NetworkId& a, const NetworkId& b);
  bool ComputeSwap(const SwapLocation& la, const SwapLocation& lb);

 private:
  // Whether `ancestor` is among the parents of `item`.
  bool IsAncestor(const NetworkId& ancestor, const NetworkId& item);
  // The first place for `item` that accepts it, in `start` or its parents.
  SwapLocation FindPlace(const NetworkId& start, const NetworkId& item);

  ISwapInventory& world_;
};
