#pragma once
// The requests a client makes to the server for changes only the owner of
// an object may make (items, weapons, actions, doors, damage reports), and
// the client's chat senders. Each fills its message body and sends it to
// the server guaranteed; nothing waits for an answer, which comes later as
// object updates or the server's orders. Every sender answers as the
// client's send does: -1 when nothing went out.

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"

class NetworkClient;
class NetworkObject;
class NetworkSimpleObject;

// Where an item lies, as the move request carries it.
struct InventoryLocation {
  enum Type : int32_t {
    kUnknown = 0,
    kGround = 1,
    kAttachment = 2,
    kCargo = 3,
    kHands = 4,
    kProxyCargo = 5,
    kVehicle = 6
  };
  int32_t type = kUnknown;
  NetworkObject* parent = nullptr;
  NetworkObject* item = nullptr;
  int32_t slot = -1;
  int32_t pxy = -1;
  int32_t row = -1;
  int32_t col = -1;
  Vector3 pos{0.0f, 0.0f, 0.0f};
  // Whether the location is complete for its type; `magazine` allows an
  // attachment without a slot.
  bool IsValid(bool magazine = false) const;
};

class ClientRequests {
 public:
  static constexpr size_t kChatTextLimit = 150;

  explicit ClientRequests(NetworkClient& client) : client_(client) {}

  // Items.
  int32_t AskForTakeItemAsOwned(NetworkObject* target, NetworkObject* item);
  int32_t AskForTakeItemAsAttachment(NetworkObject* target, NetworkObject* item, int32_t slot);
  int32_t AskForTakeItemToCargo(NetworkObject* target, NetworkObject* item);
  int32_t AskForTakeItemToCargoEx(NetworkObject* target, NetworkObject* item, int32_t row,
                                  int32_t col);
  int32_t AskForTakeItemToProxyCargoEx(NetworkObject* target, NetworkObject* item, int32_t pxy,
                                       int32_t row, int32_t col);
  int32_t AskForTakeItemToHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForLockItemToHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForUnlockItemFromHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForRemoveItemFromHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForSetSlotLock(NetworkObject* entity, int32_t slot, bool locked);
  int32_t AskForMoveItemTo(const InventoryLocation& target);
  int32_t AskForForceUnarmed(NetworkObject* person);
  int32_t AskForDropItem(NetworkObject* parent, NetworkObject* item);
  int32_t AskForSetEntityToQuickBar(NetworkObject* person, NetworkObject* item, int32_t index);
  int32_t AskForSwapItems(NetworkObject* owner, NetworkObject* item1, NetworkObject* item2,
                          bool forcedSwap);
  int32_t AskInventoryMenu(NetworkObject* person, NetworkObject* item1, NetworkObject* item2);
  int32_t AskForReloadWeapon(NetworkObject* person, NetworkObject* weapon, int32_t muzzle,
                             NetworkObject* magazine, bool chamber);
  int32_t AskForSetChamberState(NetworkObject* weapon, int32_t muzzle, int32_t flag);

  // Actions, doors and the world.
  int32_t AskForDirectAction(uint8_t type, float clientTime);
  int32_t AskForPlayerAction(const std::string& action, NetworkObject* person);
  int32_t AskForPlayerActionSpecificContext(const std::string& action, NetworkObject* person,
                                            int32_t contextFunction, bool startedOnClient);
  int32_t AskForAnimationPhase(NetworkObject* vehicle, const std::string& animation, float phase);
  int32_t AskForVehicleDoorState(NetworkObject* vehicle, int32_t doorIndex, bool opened);
  int32_t AskForPilotLight(NetworkObject* vehicle, bool enable);
  int32_t DeleteRemotedShot(int32_t creator, int64_t id);
  int32_t SendHackedData(const std::string& name);

  // Chat.
  int32_t Chat(int32_t channel, NetworkObject* senderPerson,
               const AutoArray<Ref<NetworkObject>>& units, const std::string& text);
  int32_t ChatToChannel(int32_t channel, const std::string& text);
  int32_t ChatWithSender(int32_t channel, const std::string& senderName,
                         const AutoArray<Ref<NetworkObject>>& units, const std::string& text);

 private:
  bool Playing() const;
  int32_t Send(NetworkSimpleObject& body);
  int32_t SendChat(int32_t channel, NetworkObject* sender,
                   const AutoArray<Ref<NetworkObject>>& units, const std::string& name,
                   const std::string& text);

  NetworkClient& client_;
};

// The index among the ten custom radio channel records (channels 6 to 15)
// of chat channel `channel`: 0 below 6, 9 above 15.
int32_t CustomRadioChannelRecordIndex(int32_t channel);
