#include "network/manager/client_requests.h"

#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"

namespace {

constexpr int32_t kServerStatePlaying = 6;

// The debug name of a location's object, "null" without one.
std::string NameOf(NetworkObject* object) {
  return object != nullptr ? object->GetDebugName() : std::string("null");
}

}  // namespace

bool InventoryLocation::IsValid(bool magazine) const {
  switch (type) {
    case kGround:
      return item != nullptr;
    case kAttachment:
      return parent != nullptr && item != nullptr && (slot != -1 || magazine);
    case kCargo:
      return parent != nullptr && item != nullptr && row != -1 && col != -1;
    case kProxyCargo:
      return parent != nullptr && item != nullptr && row != -1 && col != -1 && pxy != -1;
    case kHands:
    case kVehicle:
      return parent != nullptr && item != nullptr;
    default:
      return false;
  }
}

int32_t CustomRadioChannelRecordIndex(int32_t channel) {
  if (channel < 6) return 0;
  if (channel > 15) return 9;
  return channel - 6;
}

bool ClientRequests::Playing() const {
  return client_.ClientState() == client_state::kPlaying;
}

int32_t ClientRequests::Send(NetworkSimpleObject& body) {
  return client_.SendMsgToServer(&body, network_send_flag::kGuaranteed);
}

int32_t ClientRequests::AskForTakeItemAsOwned(NetworkObject* target, NetworkObject* item) {
  AskForTakeItemAsOwnedMessage body;
  body.target.Set(target);
  body.item.Set(item);
  return Send(body);
}

int32_t ClientRequests::AskForTakeItemAsAttachment(NetworkObject* target, NetworkObject* item,
                                                   int32_t slot) {
  AskForTakeItemAsAttachmentMessage body;
  body.target.Set(target);
  body.item.Set(item);
  body.slot = slot;
  return Send(body);
}

int32_t ClientRequests::AskForTakeItemToCargo(NetworkObject* target, NetworkObject* item) {
  AskForTakeItemToCargoMessage body;
  body.target.Set(target);
  body.item.Set(item);
  return Send(body);
}

int32_t ClientRequests::AskForTakeItemToCargoEx(NetworkObject* target, NetworkObject* item,
                                                int32_t row, int32_t col) {
  AskForTakeItemToCargoExMessage body;
  body.target.Set(target);
  body.item.Set(item);
  body.row = row;
  body.col = col;
  return Send(body);
}

int32_t ClientRequests::AskForTakeItemToProxyCargoEx(NetworkObject* target, NetworkObject* item,
                                                     int32_t pxy, int32_t row, int32_t col) {
  AskForTakeItemToProxyCargoExMessage body;
  body.target.Set(target);
  body.item.Set(item);
  body.pxy = pxy;
  body.row = row;
  body.col = col;
  return Send(body);
}

namespace {

template <class Body>
int32_t PersonItem(NetworkClient& client, NetworkObject* person, NetworkObject* item) {
  Body body;
  body.person.Set(person);
  body.item.Set(item);
  return client.SendMsgToServer(&body, network_send_flag::kGuaranteed);
}

}  // namespace

int32_t ClientRequests::AskForTakeItemToHands(NetworkObject* person, NetworkObject* item) {
  return PersonItem<AskForTakeItemToHandsMessage>(client_, person, item);
}

int32_t ClientRequests::AskForLockItemToHands(NetworkObject* person, NetworkObject* item) {
  return PersonItem<AskForLockItemToHandsMessage>(client_, person, item);
}

int32_t ClientRequests::AskForUnlockItemFromHands(NetworkObject* person, NetworkObject* item) {
  return PersonItem<AskForUnlockItemFromHandsMessage>(client_, person, item);
}

int32_t ClientRequests::AskForRemoveItemFromHands(NetworkObject* person, NetworkObject* item) {
  return PersonItem<AskForRemoveItemFromHandsMessage>(client_, person, item);
}

int32_t ClientRequests::AskForSetSlotLock(NetworkObject* entity, int32_t slot, bool locked) {
  AskForSetSlotLockMessage body;
  body.entity.Set(entity);
  body.slot = slot;
  body.locked = locked;
  return Send(body);
}

int32_t ClientRequests::AskForMoveItemTo(const InventoryLocation& target) {
  if (!target.IsValid()) {
    const std::string item = NameOf(target.item);
    const std::string parent = NameOf(target.parent);
    LstF("NC: AskForMoveTo invalid request ILT=%d for item=%s parent=%s slot=%i row=%i col=%i",
         target.type, item.c_str(), parent.c_str(), target.slot, target.row, target.col);
    return -1;
  }
  AskForMoveItemToMessage body;
  body.type = target.type;
  body.parent.Set(target.parent);
  body.item.Set(target.item);
  body.slot = target.slot;
  body.row = target.row;
  body.col = target.col;
  body.pos = target.pos;
  return Send(body);
}

int32_t ClientRequests::AskForForceUnarmed(NetworkObject* person) {
  AskForForceUnarmedMessage body;
  body.person.Set(person);
  return Send(body);
}

int32_t ClientRequests::AskForDropItem(NetworkObject* parent, NetworkObject* item) {
  AskForDropItemMessage body;
  body.parent.Set(parent);
  body.item.Set(item);
  return Send(body);
}

int32_t ClientRequests::AskForSetEntityToQuickBar(NetworkObject* person, NetworkObject* item,
                                                  int32_t index) {
  AskForSetEntityToQuickBarMessage body;
  body.person.Set(person);
  body.item.Set(item);
  body.index = index;
  return Send(body);
}

int32_t ClientRequests::AskForSwapItems(NetworkObject* owner, NetworkObject* item1,
                                        NetworkObject* item2, bool forcedSwap) {
  AskForSwapItemsMessage body;
  body.owner.Set(owner);
  body.item1.Set(item1);
  body.item2.Set(item2);
  body.forcedSwap = forcedSwap ? 1 : 0;
  return Send(body);
}

int32_t ClientRequests::AskInventoryMenu(NetworkObject* person, NetworkObject* item1,
                                         NetworkObject* item2) {
  AskInventoryMenuMessage body;
  body.unit.Set(person);
  body.item1.Set(item1);
  body.item2.Set(item2);
  return Send(body);
}

int32_t ClientRequests::AskForReloadWeapon(NetworkObject* person, NetworkObject* weapon,
                                           int32_t muzzle, NetworkObject* magazine, bool chamber) {
  AskForReloadWeaponMessage body;
  body.person.Set(person);
  body.weapon.Set(weapon);
  body.muzzle = muzzle;
  body.magazine.Set(magazine);
  body.chamber = chamber;
  return Send(body);
}

int32_t ClientRequests::AskForSetChamberState(NetworkObject* weapon, int32_t muzzle, int32_t flag) {
  if (!Playing()) return -1;
  AskForSetChamberStateMessage body;
  body.weapon.Set(weapon);
  body.muzzle = muzzle;
  body.flag = flag;
  return Send(body);
}

int32_t ClientRequests::AskForDirectAction(uint8_t type, float clientTime) {
  if (!Playing()) return -1;
  // The server puts in the sender's own person.
  AskForDirectActionMessage body;
  body.type = type;
  body.clientTime = clientTime;
  return Send(body);
}

int32_t ClientRequests::AskForPlayerAction(const std::string& action, NetworkObject* person) {
  AskForPlayerActionMessage body;
  body.action = RString(action.c_str());
  body.person.Set(person);
  return Send(body);
}

int32_t ClientRequests::AskForPlayerActionSpecificContext(const std::string& action,
                                                          NetworkObject* person,
                                                          int32_t contextFunction,
                                                          bool startedOnClient) {
  AskForPlayerActionSpecificContextMessage body;
  body.action = RString(action.c_str());
  body.person.Set(person);
  body.contextFunction = contextFunction;
  body.startedOnClient = startedOnClient;
  return Send(body);
}

int32_t ClientRequests::AskForAnimationPhase(NetworkObject* vehicle, const std::string& animation,
                                             float phase) {
  AskForAnimationPhaseMessage body;
  body.vehicle.Set(vehicle);
  body.animation = RString(animation.c_str());
  body.phase = phase;
  return Send(body);
}

int32_t ClientRequests::AskForVehicleDoorState(NetworkObject* vehicle, int32_t doorIndex,
                                               bool opened) {
  if (!Playing()) return -1;
  AskForVehicleDoorStateMessage body;
  body.vehicle.Set(vehicle);
  body.doorIndex = doorIndex;
  body.opened = opened;
  return Send(body);
}

int32_t ClientRequests::AskForPilotLight(NetworkObject* vehicle, bool enable) {
  if (!Playing()) return -1;
  AskForPilotLightMessage body;
  body.vehicle.Set(vehicle);
  body.enable = enable;
  return Send(body);
}

int32_t ClientRequests::DeleteRemotedShot(int32_t creator, int64_t id) {
  if (!Playing()) return -1;
  DeleteRemotedShotMessage body;
  body.creator = creator;
  body.id = id;
  return Send(body);
}

int32_t ClientRequests::SendHackedData(const std::string& name) {
  HackedDataMessage body;
  body.type = 1;
  body.filename = RString(name.c_str());
  return Send(body);
}

int32_t ClientRequests::SendChat(int32_t channel, NetworkObject* sender,
                                 const AutoArray<Ref<NetworkObject>>& units,
                                 const std::string& name, const std::string& text) {
  ChatMessage body;
  body.channel = channel;
  body.sender.Set(sender);
  body.units = units;
  body.name = RString(name.c_str());
  body.text = RString(text.substr(0, kChatTextLimit).c_str());
  // Outside a running game the line leaves at once, past the queue.
  const int32_t flags = client_.ServerState() == kServerStatePlaying
                            ? network_send_flag::kGuaranteed
                            : network_send_flag::kGuaranteed | network_send_flag::kUrgent;
  return client_.SendMsgToServer(&body, flags);
}

int32_t ClientRequests::Chat(int32_t channel, NetworkObject* senderPerson,
                             const AutoArray<Ref<NetworkObject>>& units, const std::string& text) {
  return SendChat(channel, senderPerson, units, client_.PlayerName(), text);
}

int32_t ClientRequests::ChatToChannel(int32_t channel, const std::string& text) {
  return SendChat(channel, nullptr, {}, client_.PlayerName(), text);
}

int32_t ClientRequests::ChatWithSender(int32_t channel, const std::string& senderName,
                                       const AutoArray<Ref<NetworkObject>>& units,
                                       const std::string& text) {
  return SendChat(channel, nullptr, units, senderName, text);
}
