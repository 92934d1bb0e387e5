#pragma once
// The one authoritative move of an item between two locations, with the
// network server told first and the clients told after; the application of
// a location that arrived over the network (from an entity's creation or an
// inventory command); and the server's takes of an item as owned, into a
// cargo cell and into a person's hands. Everything here runs on the main
// thread, and a move is one step: its source is checked inside the move, so
// a request that finds the item gone changes nothing.

#include <cstdint>

#include "entities/entity_ai_messages.h"
#include "entities/inventory_location.h"

class EntityAI;
class Person;

// The inventory command types a move announces itself with.
inline constexpr int32_t kInventoryCommandMove = 0;
inline constexpr int32_t kInventoryCommandSync = 1;
inline constexpr int32_t kInventoryCommandSwap = 3;

// What a move tells the network.
class IInventoryMoveNetwork {
 public:
  virtual ~IInventoryMoveNetwork() = default;
  virtual bool IsServer() = 0;
  // Before anything moves: the sources and destinations of the one or two
  // items (an empty record where there is no second item).
  virtual void OnLocationChange(const InventoryLocation& item0Source, const InventoryLocation& item0Destination,
                                const InventoryLocation& item1Source, const InventoryLocation& item1Destination) = 0;
  // The command the clients replay.
  virtual void SendCommand(int32_t type, const InventoryLocation& item0Source,
                           const InventoryLocation& item0Destination, const InventoryLocation& item1Source,
                           const InventoryLocation& item1Destination) = 0;
};
// Through the network manager: its server half told, the command sent by its
// client half (on the server, the local client).
IInventoryMoveNetwork& ManagerInventoryMoveNetwork();
// Null puts the network manager's back.
void InstallInventoryMoveNetwork(IInventoryMoveNetwork* network);
IInventoryMoveNetwork& CurrentInventoryMoveNetwork();

// Where a received change may wait for a person's take-in-hands action or a
// weapon's muzzle instead of applying at once. The layers that build those
// install theirs; until then nothing waits and every change applies at once.
class IInventorySyncDeferrals {
 public:
  enum class MagazineStep : uint8_t {
    kNotHandled,
    kHandled,
    // The magazine is already there for a known source: refused.
    kRefused,
    // Already there for an unknown source: applied, then the weapon re-arms.
    kRearm,
  };
  virtual ~IInventorySyncDeferrals() = default;
  // A change out of or into a person's hands; true when the person's action
  // takes it over.
  virtual bool DeferHandsChange(EntityAI& item, const InventoryLocation& current,
                                const InventoryLocation& destination) {
    return false;
  }
  // The item is already at the received hands place while its hands change
  // is pending: the person's target is set again.
  virtual void ReassertHandsTarget(EntityAI& item, const InventoryLocation& destination) {}
  // A magazine into a held weapon's magazine slot.
  virtual MagazineStep DeferMagazine(EntityAI& item, const InventoryLocation& current,
                                     const InventoryLocation& destination) {
    return MagazineStep::kNotHandled;
  }
  // After a re-armed apply: the weapon takes up every magazine in its slots.
  virtual void Rearm(EntityAI& weapon) {}
};
IInventorySyncDeferrals& NoInventorySyncDeferrals();
// Null puts the "nothing waits" answer back.
void InstallInventorySyncDeferrals(IInventorySyncDeferrals* deferrals);
IInventorySyncDeferrals& CurrentInventorySyncDeferrals();

// The destination's item leaves the source for the destination when it is
// at the source, the destination takes it and the source lets it go; false,
// nothing changed and nothing sent, otherwise. The network server is told first; then the
// clients get a move (sourceMustMatch) or a sync command.
bool InventoryLocationMove(const InventoryLocation& source, const InventoryLocation& destination,
                           bool sourceMustMatch);
// Both commands: only on the server and for two valid locations.
void SendInventoryCommandMove(const InventoryLocation& source, const InventoryLocation& destination);
void SendInventoryCommandSync(const InventoryLocation& source, const InventoryLocation& destination);

// Applies a received location: from `current` to `destination`, unless a
// hands or magazine change waits (allowDeferred). Equal locations change
// nothing; an invalid destination of a known type is reported and refused.
// Both records are copied first, so the item's own may be passed.
bool SyncInventoryLocation(EntityAI& item, const InventoryLocation& current, const InventoryLocation& destination,
                           bool allowDeferred);

// The server's takes. As owned: the first free attachment, cargo or proxy
// cargo place of the owner's tree (breadth first) that the move accepts,
// the hands only after all of them.
bool TakeEntityAsOwned(EntityAI& owner, EntityAI& item);
bool TakeEntityToCargoEx(EntityAI& parent, EntityAI& item, int32_t row, int32_t col);
bool TakeEntityToHands(Person& person, EntityAI& item);
// Takes the item out of where it is, locked parent or not.
bool RemoveOwnedEntity(EntityAI& item);

// How an AI entity's location rides in its creation message: the location
// record codec and SyncInventoryLocation with deferrals allowed.
class InventoryLocationNetworkTransfer final : public IEntityAILocationTransfer {
 public:
  bool Write(const InventoryLocation& location, NetworkMessage& record) override;
  bool Read(const NetworkMessage& record, NetworkComponent* component, InventoryLocation& location) override;
  bool Sync(EntityAI& item, const InventoryLocation& current, const InventoryLocation& destination) override;
};
