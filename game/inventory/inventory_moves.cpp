/*
 * Moves items between inventory places and keeps the network informed. InventoryLocationMove is
 * the checked path: it verifies the source, asks the location operations, notifies the server
 * half, transfers the item and sends a command. SyncInventoryLocation is the path that applies a
 * given location without those checks or messages, but may let the installed deferrals take over
 * changes of hands and magazines. The TakeEntity functions build destinations and use the checked
 * path. The network and the deferrals are reached through replaceable global pointers with
 * built-in defaults.
 */
#include "game/inventory/inventory_moves.h"

#include <vector>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "game/inventory/inventory_location_message.h"
#include "game/inventory/inventory_location_operations.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_halves.h"
#include "network/manager/network_manager.h"

namespace inventory_moves {
namespace {

// The location's nested record; an empty one for a location that cannot be
// written, so that a command always carries its four records.
NetworkMessageRef LocationRecord(const InventoryLocation& location) {
  NetworkMessageRef record = CreateNetworkMessage(kInventoryLocationMessageType);
  if (record != nullptr) WriteInventoryLocationRecord(location, *record);
  return record;
}

// The default network, which passes everything on to the network manager.
class ManagerMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return GetNetworkManager().IsServer(); }
  void OnLocationChange(const InventoryLocation& item0Source, const InventoryLocation& item0Destination,
                        const InventoryLocation& item1Source, const InventoryLocation& item1Destination) override {
    NetworkServerHalf* const server = GetNetworkManager().Server();
    if (server == nullptr) return;
    // The array holds the references while the server half works with the raw pointers taken from
    // it.
    const NetworkMessageRef records[] = {LocationRecord(item0Source), LocationRecord(item0Destination),
                                         LocationRecord(item1Source), LocationRecord(item1Destination)};
    server->OnInventoryLocationChange(records[0].Get(), records[1].Get(), records[2].Get(), records[3].Get());
  }
  void SendCommand(int32_t type, const InventoryLocation& item0Source, const InventoryLocation& item0Destination,
                   const InventoryLocation& item1Source, const InventoryLocation& item1Destination) override {
    NetworkManagerForwarding::Of(GetNetworkManager()).Send([&](ClientSenders& senders) {
      // The records are built inside the lambda, so they are made only when Send runs it.
      return senders.InventoryCommand(type, LocationRecord(item0Source), LocationRecord(item0Destination),
                                      LocationRecord(item1Source), LocationRecord(item1Destination));
    });
  }
};

// Both pointers are borrowed, and null selects the default. An installed object must live until
// another one, or null, is installed.
IInventoryMoveNetwork* gMoveNetwork = nullptr;
IInventorySyncDeferrals* gDeferrals = nullptr;

// Gives printf's %s a real string in each case: "null" for an unset link, an empty one for an
// entity without a name.
const char* DebugNameOrNull(const EntityAILink& link) {
  EntityAI* const entity = link.Get();
  if (entity == nullptr) return "null";
  const char* const name = entity->GetDebugName();
  return name != nullptr ? name : "";
}

// An unknown place is let through on purpose: syncing to it takes the item out of its old place
// and stores the unknown one.
bool InvalidDestination(const InventoryLocation& destination) {
  return !destination.IsValid() && destination.type != InventoryPlace::kUnknown;
}

void ReportInvalidDestination(const InventoryLocation& destination) {
  LstF("IL-NetSync: invalid dest ILT=%d for item=%s parent=%s slot=%i row=%i col=%i", destination.type,
       DebugNameOrNull(destination.item), DebugNameOrNull(destination.parent), destination.slot, destination.row,
       destination.col);
}

// The empty record of a command's missing second item.
const InventoryLocation& NoLocation() {
  // Static, so the reference handed out stays valid after the call.
  static const InventoryLocation none;
  return none;
}

// Whether the location is one of the item's own records, which a move
// rewrites.
bool IsOwnRecord(const EntityAI& item, const InventoryLocation& location) {
  // Compares addresses, not contents: an equal location stored elsewhere is not touched by the
  // move and needs no copy.
  return &location == &item.CurrentLocation() || &location == &item.PreviousLocation() ||
         &location == &item.NetworkLocation();
}

void SendCommandOfMove(int32_t type, const InventoryLocation& source, const InventoryLocation& destination) {
  IInventoryMoveNetwork& network = CurrentInventoryMoveNetwork();
  // Does nothing off the server or when an end is invalid. The caller is not told, and a move
  // already made stands.
  if (!network.IsServer() || !source.IsValid() || !destination.IsValid()) return;
  network.SendCommand(type, source, destination, NoLocation(), NoLocation());
}

}  // namespace
}  // namespace inventory_moves

IInventoryMoveNetwork& ManagerInventoryMoveNetwork() {
  static inventory_moves::ManagerMoveNetwork network;
  return network;
}

// Passing null brings back the manager's network.
void InstallInventoryMoveNetwork(IInventoryMoveNetwork* network) { inventory_moves::gMoveNetwork = network; }

IInventoryMoveNetwork& CurrentInventoryMoveNetwork() {
  return inventory_moves::gMoveNetwork != nullptr ? *inventory_moves::gMoveNetwork : ManagerInventoryMoveNetwork();
}

IInventorySyncDeferrals& NoInventorySyncDeferrals() {
  // The base class itself serves as the default, with its own answers to each question.
  static IInventorySyncDeferrals none;
  return none;
}

void InstallInventorySyncDeferrals(IInventorySyncDeferrals* deferrals) { inventory_moves::gDeferrals = deferrals; }

IInventorySyncDeferrals& CurrentInventorySyncDeferrals() {
  return inventory_moves::gDeferrals != nullptr ? *inventory_moves::gDeferrals : NoInventorySyncDeferrals();
}

void SendInventoryCommandMove(const InventoryLocation& source, const InventoryLocation& destination) {
  inventory_moves::SendCommandOfMove(kInventoryCommandMove, source, destination);
}

void SendInventoryCommandSync(const InventoryLocation& source, const InventoryLocation& destination) {
  inventory_moves::SendCommandOfMove(kInventoryCommandSync, source, destination);
}

namespace inventory_moves {
namespace {

// Takes the item out of one place and puts it in the other, as the
// location operations do. Between two cargos the reference the source's
// entry held is handed to the destination's, not dropped and taken again.
void TakeOutAndPutIn(EntityAI& item, const InventoryLocation& from, const InventoryLocation& to) {
  // The handover works only when both ends are cargo; a move from hands to cargo, for example,
  // takes the plain remove and add.
  if (from.type != InventoryPlace::kCargo || to.type != InventoryPlace::kCargo) {
    LocationRemoveEntity(from);
    LocationAddEntity(to);
    return;
  }
  EntityAI* const source = from.parent.Get();
  EntityAI* const destination = to.parent.Get();
  Ref<EntityAI> handed;
  // Stays empty when there is no source parent or when the call returns no reference; the add
  // without a reference is then used.
  if (source != nullptr) handed = source->TakeEntityInCargoEx(item, from.row, from.col);
  if (destination == nullptr) return;
  if (handed) {
    destination->AddEntityInCargoEx(item, to.row, to.col, handed);
  } else {
    destination->AddEntityInCargoEx(item, to.row, to.col);
  }
}

// The move between two ends that stay as they are while it runs.
bool MoveBetweenStableEnds(EntityAI& item, const InventoryLocation& from, const InventoryLocation& to,
                           bool sourceMustMatch) {
  // Taking the item out may drop the last other reference to it, and it is still needed for the
  // add and for the steps after it.
  const Ref<EntityAI> kept(&item);
  // A request names where it saw the item: a move that finds it elsewhere
  // (moved meanwhile, or asked twice) changes nothing, so a replayed or
  // conflicting request can neither duplicate nor lose it.
  if (!(item.CurrentLocation() == from)) return false;
  // Both ends are asked before anything changes or is announced, so a refusal leaves the item and
  // the network as they were.
  if (!LocationCanAddEntity(to) || !LocationCanRemoveEntity(from)) return false;
  const InventoryLocation& none = NoLocation();
  // Announced while the item is still at its source; the command follows only after the transfer.
  CurrentInventoryMoveNetwork().OnLocationChange(from, to, none, none);
  TakeOutAndPutIn(item, from, to);
  // The flag only selects the command's type. The source has been compared with the item's current
  // location in either case.
  if (sourceMustMatch) {
    SendInventoryCommandMove(from, to);
  } else {
    SendInventoryCommandSync(from, to);
  }
  item.SetAffectPathgraph(false, false);
  return true;
}

}  // namespace
}  // namespace inventory_moves

// The item is taken from the destination, so a destination without one fails at once. Returns true
// only when the move was carried out.
bool InventoryLocationMove(const InventoryLocation& source, const InventoryLocation& destination,
                           bool sourceMustMatch) {
  EntityAI* const item = destination.item.Get();
  if (item == nullptr) return false;
  // Either end may be one of the item's own records, which the move
  // rewrites: then both are copied first. Most moves name other records
  // and copy nothing (a copy of the links costs more than the rest of a
  // move's own steps).
  if (inventory_moves::IsOwnRecord(*item, source) || inventory_moves::IsOwnRecord(*item, destination)) {
    // TakeEntityToHands, for example, passes item.CurrentLocation() as the source. Without the
    // copy, the add would rewrite `from` to the hands, and the command sent afterwards would name
    // the hands as both source and destination.
    const InventoryLocation from = source;
    const InventoryLocation to = destination;
    return inventory_moves::MoveBetweenStableEnds(*item, from, to, sourceMustMatch);
  }
  return inventory_moves::MoveBetweenStableEnds(*item, source, destination, sourceMustMatch);
}

// Applies `destination` without asking whether the item may leave or be added, and sends no
// command. True means applied, already there or taken over by the deferrals; false means an
// invalid destination or a refused magazine.
bool SyncInventoryLocation(EntityAI& item, const InventoryLocation& current, const InventoryLocation& destination,
                           bool allowDeferred) {
  namespace im = inventory_moves;
  // Copied because `current` may be the item's own record, which the steps below rewrite while
  // both ends are still needed.
  const InventoryLocation from = current;
  const InventoryLocation to = destination;
  const Ref<EntityAI> kept(&item);
  IInventorySyncDeferrals& deferrals = CurrentInventorySyncDeferrals();
  if (from == to) {
    if (im::InvalidDestination(to)) {
      im::ReportInvalidDestination(to);
      return false;
    }
    // Nothing moves when both ends are equal, but an item in hands with a valid network location
    // has its hands target asserted again.
    if (to.type == InventoryPlace::kHands && item.NetworkLocation().IsValid()) deferrals.ReassertHandsTarget(item, to);
    return true;
  }
  if (im::InvalidDestination(to)) {
    im::ReportInvalidDestination(to);
    return false;
  }
  // Only remembered here, since the weapon can be rearmed only once the magazine is attached.
  bool rearm = false;
  if (allowDeferred) {
    bool handled = false;
    // True only when one end is hands and the other is not. From one person's hands to another's
    // neither flag is set, and the change is applied directly.
    const bool leavesHands = from.type == InventoryPlace::kHands && to.type != InventoryPlace::kHands;
    const bool entersHands = to.type == InventoryPlace::kHands && from.type != InventoryPlace::kHands;
    if (leavesHands || entersHands) handled = deferrals.DeferHandsChange(item, from, to);
    // An item going from hands to an attachment is put to both deferrals. kNotHandled keeps the
    // answer of the hands step, while kRefused ends the sync.
    if (to.type == InventoryPlace::kAttachment) {
      switch (deferrals.DeferMagazine(item, from, to)) {
        case IInventorySyncDeferrals::MagazineStep::kNotHandled: break;
        case IInventorySyncDeferrals::MagazineStep::kHandled: handled = true; break;
        case IInventorySyncDeferrals::MagazineStep::kRefused: return false;
        case IInventorySyncDeferrals::MagazineStep::kRearm: rearm = true; break;
      }
    }
    // Whoever took the change over completes it, so the item must not be removed or added here as
    // well.
    if (handled) return true;
  }
  // An item without a valid former place has nothing to be taken out of.
  if (from.IsValid()) LocationRemoveEntity(from);
  if (to.type == InventoryPlace::kGround) {
    Matrix4 transform = kIdentityMatrix4;
    transform.SetFromQuaternionAndPosition(to.dir, to.pos);
    item.Move(transform);
  }
  LocationAddEntity(to);
  // The add stores the location, raising the location event and running the
  // owner and placement steps once; a place no add takes (an unknown one)
  // is stored here, so the item never keeps naming the place it left.
  if (!(item.CurrentLocation() == to)) item.SetCurrentInventoryLocation(to);
  if (rearm) {
    // The destination's parent is the weapon the magazine has just gone to.
    if (EntityAI* const weapon = to.parent.Get()) deferrals.Rearm(*weapon);
  }
  return true;
}

// Finds a place for the item within the owner's inventory: attachments and cargo in the order of
// enumeration, hands only when none of those accepts it. False leaves the item where it was.
bool TakeEntityAsOwned(EntityAI& owner, EntityAI& item) {
  const Ref<EntityAI> kept(&item);
  std::vector<InventoryLocation> held;
  std::vector<InventoryLocation> hands;
  // Candidates are collected first and tried afterwards, because a move would change the inventory
  // while it is being walked.
  owner.EnumerateInventory(item, EntityAI::Enumeration::kBreadthFirst, [&](const InventoryLocation& location) {
    if (location.type == InventoryPlace::kHands) {
      hands.push_back(location);
    } else if (location.type == InventoryPlace::kAttachment || location.type == InventoryPlace::kCargo ||
               location.type == InventoryPlace::kProxyCargo) {
      held.push_back(location);
    }
  });
  // The person's own hands go to the end of the list, which makes them the last resort.
  if (owner.IsKindOf(NetworkObjectKind::Person)) {
    InventoryLocation inHands;
    inHands.SetHands(&owner, &item);
    hands.push_back(inHands);
  }
  for (const std::vector<InventoryLocation>* candidates : {&held, &hands}) {
    for (const InventoryLocation& candidate : *candidates) {
      // A refused move changes nothing, so the next candidate can be tried. With two cargo places
      // refused and free hands, the third attempt succeeds and ends the search.
      if (InventoryLocationMove(item.CurrentLocation(), candidate, true)) return true;
    }
  }
  return false;
}

// Tries exactly this row and column; when the cell is refused, no other is looked for.
bool TakeEntityToCargoEx(EntityAI& parent, EntityAI& item, int32_t row, int32_t col) {
  InventoryLocation destination;
  destination.SetCargo(&parent, &item, row, col);
  return InventoryLocationMove(item.CurrentLocation(), destination, true);
}

bool TakeEntityToHands(Person& person, EntityAI& item) {
  InventoryLocation destination;
  destination.SetHands(&person, &item);
  return InventoryLocationMove(item.CurrentLocation(), destination, true);
}

bool RemoveOwnedEntity(EntityAI& item) {
  // A copy, because the removal may rewrite the item's current location while the argument is
  // still being read.
  const InventoryLocation location = item.CurrentLocation();
  // Goes straight to the removal: no check is asked and no command is sent. An item on the ground
  // gives true with nothing done.
  return LocationRemoveEntity(location);
}

bool InventoryLocationNetworkTransfer::Write(const InventoryLocation& location, NetworkMessage& record) {
  return WriteInventoryLocationRecord(location, record);
}

bool InventoryLocationNetworkTransfer::Read(const NetworkMessage& record, NetworkComponent* component,
                                            InventoryLocation& location) {
  return ReadInventoryLocationRecord(record, component, location);
}

bool InventoryLocationNetworkTransfer::Sync(EntityAI& item, const InventoryLocation& current,
                                            const InventoryLocation& destination) {
  // Passes true, so changes of hands and magazines arriving this way may be deferred.
  return SyncInventoryLocation(item, current, destination, true);
}
