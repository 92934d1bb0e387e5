/*
 * Declares the records behind the inventory messages and gives each its type number through an
 * alias; where several requests carry the same fields, one record serves several numbers. Most
 * types are requests that name their objects by NetworkRef and add a slot, cell or position where
 * one is needed. The menu is a question and an answer: 179 asks about a pair of items, and 180
 * replies with nested 181 and 199 entries. Member initializers repeat the defaults that
 * CreateFormat gives in the source file, so change both together.
 */
#pragma once
// A client's requests to move, take, drop, lock, swap, use or unlock items
// of persons and containers, the inventory context menu the server builds
// for a pair of items, and the inventory command between item places.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// "item" into "target": 159 as an owned item, 162 into its cargo.
class NetworkTargetItemRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  // Lets code that knows only the base class reach a member by its position in the format. The
  // pointer leads into this record, so it must not be used after the record is gone.
  void* Field(int32_t index) override;

  NetworkRef target;
  NetworkRef item;
};
using NetworkMessageAskForTakeItemAsOwned = NetworkSystemMessage<NetworkTargetItemRecord, 159>;
using NetworkMessageAskForTakeItemToCargo = NetworkSystemMessage<NetworkTargetItemRecord, 162>;

// Has its own record instead of sharing the target and item one, because an attachment also needs
// the slot it goes into.
class NetworkAskForTakeItemAsAttachmentRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef target;
  NetworkRef item;
  int32_t slot = -1;
};
using NetworkMessageAskForTakeItemAsAttachment =
    NetworkSystemMessage<NetworkAskForTakeItemAsAttachmentRecord, 161>;

// Names the exact cell, where type 162 says only which cargo holder is meant and leaves the place
// within it to the receiver.
class NetworkAskForTakeItemToCargoExRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef target;
  NetworkRef item;
  int32_t row = 0;
  int32_t col = 0;
};
using NetworkMessageAskForTakeItemToCargoEx =
    NetworkSystemMessage<NetworkAskForTakeItemToCargoExRecord, 163>;

class NetworkAskForTakeItemToProxyCargoExRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef target;
  NetworkRef item;
  // Selects one of the target's proxy cargos; row and col then count within that cargo, so the
  // same cell under another pxy is a different place.
  int32_t pxy = 0;
  int32_t row = 0;
  int32_t col = 0;
};
using NetworkMessageAskForTakeItemToProxyCargoEx =
    NetworkSystemMessage<NetworkAskForTakeItemToProxyCargoExRecord, 164>;

// An operation of a person on one item in its hands, or its use.
class NetworkPersonItemRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // The fields say who and what, and the type number alone says which operation: the same person
  // and item mean taking into the hands as 165 and removing from them as 170.
  NetworkRef person;
  NetworkRef item;
};
using NetworkMessageAskForTakeItemToHands = NetworkSystemMessage<NetworkPersonItemRecord, 165>;
using NetworkMessageAskForLockItemToHands = NetworkSystemMessage<NetworkPersonItemRecord, 166>;
using NetworkMessageAskForUnlockItemFromHands = NetworkSystemMessage<NetworkPersonItemRecord, 167>;
using NetworkMessageAskForRemoveItemFromHands = NetworkSystemMessage<NetworkPersonItemRecord, 170>;
using NetworkMessageUseItem = NetworkSystemMessage<NetworkPersonItemRecord, 188>;

// The slot belongs to "entity", which need not be a person, and no field says who is asking.
class NetworkAskForSetSlotLockRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef entity;
  int32_t slot = -1;
  // The state to set, not a toggle, so sending the same request twice asks for the same result.
  bool locked = false;
};
using NetworkMessageAskForSetSlotLock = NetworkSystemMessage<NetworkAskForSetSlotLockRecord, 168>;

// The place is an inventory location: its kind, owner, slot, cargo row and
// column, and a world position for the ground.
class NetworkAskForMoveItemToRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Decides which of the later members count: a cargo place needs row and col, an attachment needs
  // slot, and the ground needs pos.
  int32_t type = 0;
  NetworkRef parent;
  NetworkRef item;
  // With -1 in slot, row and col, a fresh record names no slot and no cell.
  int32_t slot = -1;
  int32_t row = -1;
  int32_t col = -1;
  Vector3 pos;
};
using NetworkMessageAskForMoveItemTo = NetworkSystemMessage<NetworkAskForMoveItemToRecord, 169>;

// Carries no position, so where the item lands is left to the receiver; a move to a chosen spot on
// the ground takes type 169, which has pos.
class NetworkAskForDropItemRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef parent;
  NetworkRef item;
};
using NetworkMessageAskForDropItem = NetworkSystemMessage<NetworkAskForDropItemRecord, 173>;

class NetworkAskForSetEntityToQuickBarRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef person;
  NetworkRef item;
  // Has the same name as the parameter of Field, which hides it there; see the this-> in that
  // method.
  int32_t index = 0;
};
using NetworkMessageAskForSetEntityToQuickBar =
    NetworkSystemMessage<NetworkAskForSetEntityToQuickBarRecord, 174>;

// Sends only the two items and not their places, so the receiver has to find out itself where each
// one lies.
class NetworkAskForSwapItemsRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef owner;
  NetworkRef item1;
  NetworkRef item2;
  int32_t forcedSwap = 0;
};
using NetworkMessageAskForSwapItems = NetworkSystemMessage<NetworkAskForSwapItemsRecord, 203>;

// The key is an item of its own here, apart from the item it is to open, so the receiver has three
// references to resolve instead of two.
class NetworkAskForUnlockEntityWithKeyRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef person;
  NetworkRef item;
  NetworkRef key;
};
using NetworkMessageAskForUnlockEntityWithKey =
    NetworkSystemMessage<NetworkAskForUnlockEntityWithKeyRecord, 204>;

// Opens the menu exchange. The reply carries these three references back, so fill in all that the
// asker needs to recognise its own question.
class NetworkAskInventoryMenuRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef unit;
  NetworkRef item1;
  NetworkRef item2;
};
using NetworkMessageAskInventoryMenu = NetworkSystemMessage<NetworkAskInventoryMenuRecord, 179>;

// Repeats the references of the request, which lets the asker tell whether a reply still fits, for
// example when the player has picked another pair in the meantime.
class NetworkInventoryMenuRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef unit;
  NetworkRef item1;
  NetworkRef item2;
  // The element type is the general message reference, so C++ would accept a message of another
  // kind in either list; the expected kind is fixed only by the type number that CreateFormat
  // passes for the field.
  AutoArray<NetworkMessageRef> actions;      // type 181 messages
  AutoArray<NetworkMessageRef> attachments;  // type 199 messages
  NetworkStringArray recipes;
  bool swap = false;
};
using NetworkMessageInventoryMenu = NetworkSystemMessage<NetworkInventoryMenuRecord, 180>;

// One menu entry, which travels inside the reply's actions list.
class NetworkInventoryMenuActionRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Starts at -1, so an action whose type really is 0 can be told from one that was never set.
  int32_t actionType = -1;
  NetworkRef actionTarget;
  NetworkRawData actionParams;
};
using NetworkMessageInventoryMenuAction =
    NetworkSystemMessage<NetworkInventoryMenuActionRecord, 181>;

// The entry names its own two items, so it can be read without looking at the pair in the
// enclosing menu.
class NetworkInventoryMenuAttachmentRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  bool attachment = true;
  NetworkRef item1;
  NetworkRef item2;
};
using NetworkMessageInventoryMenuAttachment =
    NetworkSystemMessage<NetworkInventoryMenuAttachmentRecord, 199>;

// Source and destination places of up to two items, as nested type 91
// inventory locations.
class NetworkInventoryCommandRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Starts at 0, so a command left unset cannot be told from one of type 0.
  int32_t type = 0;
  NetworkMessageRef item0_src;
  NetworkMessageRef item0_dst;
  // This pair matters only when a second item takes part. A command for a single item has no use
  // for it, so find out whether it is filled before following the references.
  NetworkMessageRef item1_src;
  NetworkMessageRef item1_dst;
};
using NetworkMessageInventoryCommand = NetworkSystemMessage<NetworkInventoryCommandRecord, 208>;

// Returns a view of a fixed table that lives as long as the program, so the caller may keep the
// span and has nothing to free.
std::span<const NetworkMessageTypeBinding> InventoryMessageTypes();
