/*
 * Turns a received command record into four places and replays it on the local entities, and
 * carries out and announces the swap of two items. ReadInventoryCommand fills an InventoryCommand;
 * Apply tests the places its kind needs before it touches an entity, then leaves the change to the
 * location operations. InventoryLocationSwap serves both sides: it ends by offering the swap
 * command for sending, and that goes out only where the move network is the server.
 */
#include "game/inventory/inventory_commands.h"

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "game/inventory/inventory_location_message.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "network/formats/network_data_type.h"
#include "network/formats/network_message.h"
#include "network/messages/object_message_items.h"

namespace inventory_commands {
namespace {

constexpr int32_t kCommandType = 208;

// A null parent answers false; a true answer is what lets ApplyClientMove cast the parent to
// Person.
bool IsPersonParent(const InventoryLocation& location) {
  const EntityAI* const parent = location.parent.Get();
  return parent != nullptr && parent->IsKindOf(NetworkObjectKind::Person);
}

bool AllValid(const InventoryCommand& c, bool second) {
  if (!c.item0Source.IsValid() || !c.item0Destination.IsValid()) return false;
  return !second || (c.item1Source.IsValid() && c.item1Destination.IsValid());
}

bool ApplyClientMove(const InventoryCommand& c) {
  EntityAI* const item = c.item0Destination.item.Get();
  if (item == nullptr) return false;
  // The place the item leaves is read from the item, not from the command, so a ground move starts
  // from where it lies here even when the command's source differs.
  const InventoryLocation current = item->CurrentLocation();
  if (c.item0Destination.type == InventoryPlace::kGround && current.type == InventoryPlace::kGround) {
    if (LocationCanAddEntity(c.item0Destination) && LocationCanRemoveEntity(current)) {
      LocationRemoveEntity(current);
      LocationAddEntity(c.item0Destination);
    }
  } else if (IsPersonParent(c.item0Source) &&
             static_cast<Person*>(c.item0Source.parent.Get())->HasEntityInHands(item)) {
    // Reached only while the source's person still holds the item in its hands; a command that
    // comes after it has left them moves nothing.
    InventoryLocationMove(c.item0Source, c.item0Destination, false);
  }
  return false;
}

// Item 1 leaves a person's hands: the person's hands change may take it
// over (then item 0 waits in its place for the hands to free); else both
// move at once.
bool ApplyHandsSwap(const InventoryCommand& c) {
  EntityAI* const item1 = c.item1Destination.item.Get();
  EntityAI* const item0 = c.item0Destination.item.Get();
  if (item0 == nullptr || item1 == nullptr) return false;
  // DeferHandsChange is asked last because it may take the change over: the tests before it make
  // sure item 1 leaves a person's hands.
  if (c.item1Source.type == InventoryPlace::kHands && IsPersonParent(c.item1Source) &&
      CurrentInventorySyncDeferrals().DeferHandsChange(*item1, c.item1Source, c.item1Destination)) {
    LocationAddEntity(c.item0Destination);
    item1->SetInventoryLocationCopy(c.item1Destination);
    return true;
  }
  if (c.item1Source.type == InventoryPlace::kHands && !IsPersonParent(c.item1Source)) {
    LocationRemoveEntity(c.item0Source);
  } else {
    // Both places are emptied before either is filled, as each item may be bound for the place the
    // other leaves.
    LocationRemoveEntity(c.item1Source);
    LocationRemoveEntity(c.item0Source);
  }
  LocationAddEntity(c.item0Destination);
  LocationAddEntity(c.item1Destination);
  return true;
}

}  // namespace
}  // namespace inventory_commands

bool InventoryCommand::Apply() const {
  namespace ic = inventory_commands;
  EntityAI* const item = item0Destination.item.Get();
  switch (type) {
    case kMove:
      // The item must still be exactly at the source, so a move to another place, once applied, is
      // refused when it arrives a second time.
      if (!ic::AllValid(*this, false) || item == nullptr || !(item->CurrentLocation() == item0Source)) return false;
      return SyncInventoryLocation(*item, item0Source, item0Destination, true);
    case kForcedMove:
      if (!ic::AllValid(*this, false) || item == nullptr) return false;
      return SyncInventoryLocation(*item, item0Source, item0Destination, false);
    case kClientMove: return ic::AllValid(*this, false) && ic::ApplyClientMove(*this);
    case kSwap:
      if (!ic::AllValid(*this, true)) return false;
      return InventoryLocationSwap(item0Source, item1Source, item0Destination, item1Destination);
    case kHandsSwap: return ic::AllValid(*this, true) && ic::ApplyHandsSwap(*this);
    case kHandsMove:
      // The person's move within its hands: applied as a forced move.
      if (!ic::AllValid(*this, false) || item == nullptr || !ic::IsPersonParent(item0Source)) return false;
      SyncInventoryLocation(*item, item0Source, item0Destination, false);
      return true;
    default: return false;
  }
}

bool ReadInventoryCommand(NetworkMessage& record, NetworkComponent* component, InventoryCommand& command) {
  namespace ic = inventory_commands;
  if (record.FormatType() != ic::kCommandType) return false;
  const auto* const type =
      static_cast<const int32_t*>(MessageItemField(record, ic::kCommandType, "type", NetworkDataType::Integer));
  if (type == nullptr) return false;
  // A fresh command, not the caller's: a place skipped below then stays at its default instead of
  // keeping what an earlier read left in `command`.
  InventoryCommand read;
  read.type = *type;
  const char* const names[] = {"item0_src", "item0_dst", "item1_src", "item1_dst"};
  InventoryLocation* const places[] = {&read.item0Source, &read.item0Destination, &read.item1Source,
                                       &read.item1Destination};
  for (int i = 0; i < 4; ++i) {
    const auto* const nested =
        static_cast<const NetworkMessageRef*>(MessageItemField(record, ic::kCommandType, names[i], NetworkDataType::Message));
    if (nested == nullptr || nested->Get() == nullptr) continue;
    // A malformed place reads as none, which no command accepts.
    if (!ReadInventoryLocationRecord(**nested, component, *places[i])) *places[i] = InventoryLocation{};
  }
  command = read;
  return true;
}

bool InventoryLocationSwap(const InventoryLocation& item0Source, const InventoryLocation& item1Source,
                           const InventoryLocation& item0Destination, const InventoryLocation& item1Destination) {
  // The parameters are references and could alias locations that the removals rewrite, so all
  // later steps use these copies.
  const InventoryLocation from0 = item0Source;
  const InventoryLocation from1 = item1Source;
  const InventoryLocation to0 = item0Destination;
  const InventoryLocation to1 = item1Destination;
  // Holds both items through the gap between removal and addition, even if a removal drops the
  // last other reference.
  const Ref<EntityAI> kept0(to0.item.Get());
  const Ref<EntityAI> kept1(to1.item.Get());
  CurrentInventoryMoveNetwork().OnLocationChange(from0, to0, from1, to1);
  LocationRemoveEntity(from0);
  LocationRemoveEntity(from1);
  LocationAddEntity(to0);
  LocationAddEntity(to1);
  SendInventoryCommandSwap(from0, to0, from1, to1);
  return true;
}

void SendInventoryCommandSwap(const InventoryLocation& item0Source, const InventoryLocation& item0Destination,
                              const InventoryLocation& item1Source, const InventoryLocation& item1Destination) {
  IInventoryMoveNetwork& network = CurrentInventoryMoveNetwork();
  // A client that replays a swap also arrives here through InventoryLocationSwap; this test keeps
  // it from sending the command again.
  if (!network.IsServer()) return;
  if (!item0Source.IsValid() || !item0Destination.IsValid() || !item1Source.IsValid() || !item1Destination.IsValid())
    return;
  network.SendCommand(kInventoryCommandSwap, item0Source, item0Destination, item1Source, item1Destination);
}
