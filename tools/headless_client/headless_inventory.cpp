// The headless client's inventory requests for its own person, and what
// the server last said of an entity's inventory place.

#include <cstdint>
#include <optional>

#include "network/formats/network_data_type.h"
#include "network/formats/network_message.h"
#include "network/messages/object_message_items.h"
#include "tools/headless_client/headless_client.h"

namespace headless_inventory {
namespace {

constexpr int32_t kSelectPlayerType = 21;
constexpr int32_t kInventoryCommandType = 208;
constexpr int32_t kLocationType = 91;

// Only the type item is required. Other items that cannot be read get defaults: a null id for
// parent and item, -1 for the numbers and a default vector for the position. The format type is
// checked first because the items are looked up by name under that type.
std::optional<HeadlessClient::RemoteInventoryPlace> PlaceOf(const NetworkMessage* nested) {
  if (nested == nullptr || nested->FormatType() != kLocationType) return std::nullopt;
  const auto type = MessageIntegerItem(*nested, kLocationType, "type");
  if (!type) return std::nullopt;
  HeadlessClient::RemoteInventoryPlace place;
  place.type = *type;
  place.parent = MessageRefItem(*nested, kLocationType, "parent").value_or(NetworkId());
  place.item = MessageRefItem(*nested, kLocationType, "item").value_or(NetworkId());
  place.slot = MessageIntegerItem(*nested, kLocationType, "slot").value_or(-1);
  place.pxy = MessageIntegerItem(*nested, kLocationType, "pxy").value_or(-1);
  place.row = MessageIntegerItem(*nested, kLocationType, "row").value_or(-1);
  place.col = MessageIntegerItem(*nested, kLocationType, "col").value_or(-1);
  place.pos = MessageVectorItem(*nested, kLocationType, "pos").value_or(Vector3());
  return place;
}

// The const_cast is there because MessageItemField takes a mutable message; the field is only
// read. The returned pointer is borrowed from the message and must not outlive it. Null covers
// both a missing field and an empty reference.
const NetworkMessage* NestedItem(const NetworkMessage& message, int32_t type, const char* name,
                                 NetworkDataType dataType) {
  const auto* const field =
      static_cast<const NetworkMessageRef*>(MessageItemField(const_cast<NetworkMessage&>(message), type, name, dataType));
  return field != nullptr ? field->Get() : nullptr;
}

}  // namespace
}  // namespace headless_inventory

// Walks received_ from the newest message back, so the latest usable selection wins. It reads
// recorded messages only and gives the same answer whether or not the person is in the remote
// object table, which is why callers look the object up separately.
std::optional<NetworkId> HeadlessClient::OwnPerson() const {
  namespace hi = headless_inventory;
  for (auto at = received_.rbegin(); at != received_.rend(); ++at) {
    if (at->type != hi::kSelectPlayerType || at->record == nullptr) continue;
    const auto creator = MessageIntegerItem(*at->record, hi::kSelectPlayerType, "creator");
    const auto* const id = static_cast<const int64_t*>(
        MessageItemField(*at->record, hi::kSelectPlayerType, "id", NetworkDataType::Int64));
    if (!creator || id == nullptr) continue;
    const NetworkId person(*creator, *id);
    // A null id does not end the search: if the newest selection carries one and the selection
    // before it names a person, that earlier person is returned.
    if (!person.IsNull()) return person;
  }
  return std::nullopt;
}

int32_t HeadlessClient::TakeToHands(const NetworkId& item) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  RemoteObjects::Entry* const taken = RemoteObject(item);
  // Both objects must be in the remote table, otherwise nothing is sent. A found entry also means
  // client_ is set, which Requests relies on.
  if (own == nullptr || taken == nullptr) return -1;
  return Requests().AskForTakeItemToHands(own->object.Get(), taken->object.Get());
}

// Sends a reload request directly, with the muzzle as an index. The overload that takes class and
// muzzle names goes through PerformAction and the client's input instead.
int32_t HeadlessClient::LoadMagazine(const NetworkId& weapon, const NetworkId& magazine,
                                     int32_t muzzle) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  RemoteObjects::Entry* const loaded = RemoteObject(weapon);
  RemoteObjects::Entry* const rounds = RemoteObject(magazine);
  if (own == nullptr || loaded == nullptr || rounds == nullptr) return -1;
  return Requests().AskForReloadWeapon(own->object.Get(), loaded->object.Get(), muzzle,
                                       rounds->object.Get(), false);
}

// The index is passed on as given; -1 comes from here only when the person or the item has no
// remote object.
int32_t HeadlessClient::SetQuickBarItem(const NetworkId& item, int32_t index) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  RemoteObjects::Entry* const slotted = RemoteObject(item);
  if (own == nullptr || slotted == nullptr) return -1;
  return Requests().AskForSetEntityToQuickBar(own->object.Get(), slotted->object.Get(), index);
}

int32_t HeadlessClient::DropItem(const NetworkId& item) {
  const std::optional<NetworkId> person = OwnPerson();
  RemoteObjects::Entry* const own = person ? RemoteObject(*person) : nullptr;
  RemoteObjects::Entry* const dropped = RemoteObject(item);
  if (own == nullptr || dropped == nullptr) return -1;
  return Requests().AskForDropItem(own->object.Get(), dropped->object.Get());
}

// The person only has to be selected here, its object is not looked up. The place comes ready from
// the caller, and just its item is checked for null.
int32_t HeadlessClient::MoveItemTo(const InventoryRequestPlace& place) {
  if (!OwnPerson() || place.item == nullptr) return -1;
  return Requests().AskForMoveItemTo(place);
}

// Searches from the newest message back through two sources: the destinations in inventory
// commands, matched by the item they name, and the location carried by a message about the entity
// itself. Whichever was received last decides, and nothing is returned if neither mentions the
// entity.
std::optional<HeadlessClient::RemoteInventoryPlace> HeadlessClient::LastInventoryPlace(const NetworkId& entity) const {
  namespace hi = headless_inventory;
  for (auto at = received_.rbegin(); at != received_.rend(); ++at) {
    if (at->record == nullptr) continue;
    if (at->type == hi::kInventoryCommandType) {
      // Within one command item0_dst is tried first, so it wins if both destinations name the
      // entity.
      for (const char* const name : {"item0_dst", "item1_dst"}) {
        const auto place = hi::PlaceOf(hi::NestedItem(*at->record, at->type, name, NetworkDataType::Message));
        if (place && place->item == entity) return place;
      }
      // An inventory command that does not match is finished with here and is not tried as an
      // object message.
      continue;
    }
    if (ObjectMessageId(*at->record) != entity) continue;
    const NetworkMessage* const nested =
        hi::NestedItem(*at->record, at->type, "currInvLoc", NetworkDataType::OptionalMessage);
    // A message about the entity that carries no location is passed over and an older one may
    // answer. Once a location is present the search ends, even if PlaceOf cannot read it and
    // returns nothing.
    if (nested != nullptr) return hi::PlaceOf(nested);
  }
  return std::nullopt;
}
