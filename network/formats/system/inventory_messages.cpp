/*
 * Describes the inventory messages field by field. For each record, CreateFormat builds the named
 * and typed fields with their start values, ScanOffsets binds the same names to the format, and
 * Field turns an index into the address of a member. The three lists repeat one order, so a field
 * added, moved or removed in one has to change in the other two. No CreateFormat here uses its
 * update class, so the layout does not depend on it. InventoryMessageTypes gathers the bindings of
 * the finished types.
 */
#include "network/formats/system/inventory_messages.h"

#include "network/formats/system/system_format_builder.h"

// The requests here name objects and places the sender does not own by
// right: every one passes its access check before it is carried out, and
// slot, row, column, proxy cargo and quick-bar indices are checked against
// their containers before use.

namespace {

using M = NetworkCompression;
using T = NetworkDataType;

// Type number of the nested location message; the four places of the inventory command all use it,
// so they change together.
constexpr int32_t kInventoryLocationType = 91;

}  // namespace

// Types 159 and 162 both use this layout, so the content cannot tell them apart and the receiver
// has to go by the type number.
NetworkMessageFormat& NetworkTargetItemRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Ref("target").Ref("item").Format();
}

void NetworkTargetItemRecord::ScanOffsets(NetworkMessageFormat& format) {
  // These names have to match the strings given to the builder. The compiler does not compare
  // them, so a misspelt or swapped name still builds.
  BindFieldsInOrder(format, {"target", "item"});
}

void* NetworkTargetItemRecord::Field(int32_t index) {
  // Built once, on the first call, from whichever record makes it, and then shared by all records
  // of this class. The addresses listed belong to that first record, so they can serve later ones
  // only as places within a record; this is why each call also passes its own this to At. The same
  // pattern is used in every Field below.
  static const RecordFieldPlaces kFields(this, {&target, &item});
  return kFields.At(this, index);
}

// "slot" is checked against the target's attachment slots.
NetworkMessageFormat& NetworkAskForTakeItemAsAttachmentRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The -1 repeats the initializer of the record's slot member; keep the two equal, so that a
  // default means the same in the format and in a fresh record.
  return SystemFormatBuilder(format)
      .Ref("target")
      .Ref("item")
      .Integer("slot", M::Compact, -1)
      .Format();
}

void NetworkAskForTakeItemAsAttachmentRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"target", "item", "slot"});
}

void* NetworkAskForTakeItemAsAttachmentRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&target, &item, &slot});
  return kFields.At(this, index);
}

// "row" and "col" are checked against the target's cargo.
NetworkMessageFormat& NetworkAskForTakeItemToCargoExRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // Row and column start at 0, not at -1 as in the move request, so a request that leaves them
  // alone names cell 0, 0 instead of no cell.
  return SystemFormatBuilder(format)
      .Ref("target")
      .Ref("item")
      .Integer("row", M::Compact, 0)
      .Integer("col", M::Compact, 0)
      .Format();
}

void NetworkAskForTakeItemToCargoExRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"target", "item", "row", "col"});
}

void* NetworkAskForTakeItemToCargoExRecord::Field(int32_t index) {
  // Counting from 0, row is entry 2 and col entry 3, as in CreateFormat. Both are int32_t, so
  // swapping them here would still compile and would exchange the coordinates.
  static const RecordFieldPlaces kFields(this, {&target, &item, &row, &col});
  return kFields.At(this, index);
}

// "pxy", "row" and "col" are checked against the target's proxy cargos.
NetworkMessageFormat& NetworkAskForTakeItemToProxyCargoExRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The proxy index comes before the cell, which moves row and col to positions 3 and 4, one
  // further than in type 163.
  return SystemFormatBuilder(format)
      .Ref("target")
      .Ref("item")
      .Integer("pxy", M::Compact, 0)
      .Integer("row", M::Compact, 0)
      .Integer("col", M::Compact, 0)
      .Format();
}

void NetworkAskForTakeItemToProxyCargoExRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"target", "item", "pxy", "row", "col"});
}

void* NetworkAskForTakeItemToProxyCargoExRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&target, &item, &pxy, &row, &col});
  return kFields.At(this, index);
}

// 166 and 167 lock and unlock an item in the hands of "person": they pass
// the check of the client requests before they are passed on.
NetworkMessageFormat& NetworkPersonItemRecord::CreateFormat(int32_t, NetworkMessageFormat& format) {
  // Five message types share this layout: 165, 166, 167, 170 and 188. A field added for the sake
  // of one of them would travel in all five.
  return SystemFormatBuilder(format).Ref("person").Ref("item").Format();
}

void NetworkPersonItemRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"person", "item"});
}

void* NetworkPersonItemRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&person, &item});
  return kFields.At(this, index);
}

// Passes the check of the client requests on "entity" before it is passed
// on; "slot" is checked against the entity's attachment slots.
NetworkMessageFormat& NetworkAskForSetSlotLockRecord::CreateFormat(int32_t,
                                                                   NetworkMessageFormat& format) {
  // The flag carries the wanted state, so the same message both locks and unlocks a slot; left at
  // its start value it asks for an unlock.
  return SystemFormatBuilder(format)
      .Ref("entity")
      .Integer("slot", M::Compact, -1)
      .Bool("locked", false)
      .Format();
}

void NetworkAskForSetSlotLockRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"entity", "slot", "locked"});
}

void* NetworkAskForSetSlotLockRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&entity, &slot, &locked});
  return kFields.At(this, index);
}

// Passes the check of the client requests on "item" and "parent" before it
// is passed on; "slot", "row" and "col" are checked against the parent.
NetworkMessageFormat& NetworkAskForMoveItemToRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // One layout covers each kind of place, so members that a kind does not need still have a value:
  // -1 for slot, row and col, and the zero vector for pos. The zero vector is also a real
  // position, so the receiver has to judge by type, not by pos, whether the position counts.
  return SystemFormatBuilder(format)
      .Integer("type", M::Compact, 0)
      .Ref("parent")
      .Ref("item")
      .Integer("slot", M::Compact, -1)
      .Integer("row", M::Compact, -1)
      .Integer("col", M::Compact, -1)
      .Vector("pos", Vector3(0, 0, 0))
      .Format();
}

void NetworkAskForMoveItemToRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"type", "parent", "item", "slot", "row", "col", "pos"});
}

void* NetworkAskForMoveItemToRecord::Field(int32_t index) {
  // The entries have different C++ types, from int32_t through NetworkRef to Vector3 for entry 6,
  // and the result is a bare pointer. The caller has to know from the format what it points to.
  static const RecordFieldPlaces kFields(this, {&type, &parent, &item, &slot, &row, &col, &pos});
  return kFields.At(this, index);
}

// Has the shape of the target and item record, two references, but its first field is called
// "parent". Binding goes by name, so one record cannot stand in for the other.
NetworkMessageFormat& NetworkAskForDropItemRecord::CreateFormat(int32_t,
                                                                NetworkMessageFormat& format) {
  return SystemFormatBuilder(format).Ref("parent").Ref("item").Format();
}

void NetworkAskForDropItemRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"parent", "item"});
}

void* NetworkAskForDropItemRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&parent, &item});
  return kFields.At(this, index);
}

// Passes the check of the client requests before it is passed on; "index"
// is checked against the quick bar.
NetworkMessageFormat& NetworkAskForSetEntityToQuickBarRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // The only integer in these formats that uses VarUInt instead of Compact. It starts at 0, so
  // there is no spare value that means no place was chosen.
  return SystemFormatBuilder(format)
      .Ref("person")
      .Ref("item")
      .Integer("index", M::VarUInt, 0)
      .Format();
}

void NetworkAskForSetEntityToQuickBarRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"person", "item", "index"});
}

void* NetworkAskForSetEntityToQuickBarRecord::Field(int32_t index) {
  // The explicit this-> is needed because the parameter hides the member. A plain &index would
  // compile, as both are int32_t, but it would give the address of the parameter, which is gone
  // once the call returns.
  static const RecordFieldPlaces kFields(this, {&person, &item, &this->index});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForSwapItemsRecord::CreateFormat(int32_t,
                                                                 NetworkMessageFormat& format) {
  // forcedSwap is an Integer here because the member is an int32_t. Field returns an untyped
  // address, so the compiler would not notice a Bool in its place, and an access as bool could
  // touch only part of the four bytes.
  return SystemFormatBuilder(format)
      .Ref("owner")
      .Ref("item1")
      .Ref("item2")
      .Integer("forcedSwap", M::Compact, 0)
      .Format();
}

void NetworkAskForSwapItemsRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"owner", "item1", "item2", "forcedSwap"});
}

void* NetworkAskForSwapItemsRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&owner, &item1, &item2, &forcedSwap});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskForUnlockEntityWithKeyRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // All three fields are references, so an exchange of "item" and "key" in one of the lists raises
  // no type error.
  return SystemFormatBuilder(format).Ref("person").Ref("item").Ref("key").Format();
}

void NetworkAskForUnlockEntityWithKeyRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"person", "item", "key"});
}

void* NetworkAskForUnlockEntityWithKeyRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&person, &item, &key});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkAskInventoryMenuRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // The reply, type 180, opens with the same three references in the same order.
  return SystemFormatBuilder(format).Ref("unit").Ref("item1").Ref("item2").Format();
}

void NetworkAskInventoryMenuRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"unit", "item1", "item2"});
}

void* NetworkAskInventoryMenuRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&unit, &item1, &item2});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkInventoryMenuRecord::CreateFormat(int32_t,
                                                               NetworkMessageFormat& format) {
  // The nested type numbers come from kType of the aliases, so renumbering an alias carries over
  // to this format. The kind has to fit the member as well: MessageArray for the two arrays of
  // message references, StringArray for recipes.
  return SystemFormatBuilder(format)
      .Ref("unit")
      .Ref("item1")
      .Ref("item2")
      .Nested("actions", T::MessageArray, NetworkMessageInventoryMenuAction::kType)
      .Nested("attachments", T::MessageArray, NetworkMessageInventoryMenuAttachment::kType)
      .Empty("recipes", T::StringArray)
      .Bool("swap", false)
      .Format();
}

void NetworkInventoryMenuRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format,
                    {"unit", "item1", "item2", "actions", "attachments", "recipes", "swap"});
}

void* NetworkInventoryMenuRecord::Field(int32_t index) {
  // The scalar swap comes last, as entry 6, after the three lists at 3, 4 and 5.
  static const RecordFieldPlaces kFields(
      this, {&unit, &item1, &item2, &actions, &attachments, &recipes, &swap});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkInventoryMenuActionRecord::CreateFormat(int32_t,
                                                                     NetworkMessageFormat& format) {
  // The format gives "actionParams" no inner structure, it is just a run of bytes, so both ends
  // need the same idea of what the bytes hold.
  return SystemFormatBuilder(format)
      .Integer("actionType", M::Compact, -1)
      .Ref("actionTarget")
      .Empty("actionParams", T::RawData)
      .Format();
}

void NetworkInventoryMenuActionRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"actionType", "actionTarget", "actionParams"});
}

void* NetworkInventoryMenuActionRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&actionType, &actionTarget, &actionParams});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkInventoryMenuAttachmentRecord::CreateFormat(
    int32_t, NetworkMessageFormat& format) {
  // Starts as true, unlike the other flags in these formats, so an entry that leaves the flag
  // alone counts as an attachment.
  return SystemFormatBuilder(format).Bool("attachment", true).Ref("item1").Ref("item2").Format();
}

void NetworkInventoryMenuAttachmentRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"attachment", "item1", "item2"});
}

void* NetworkInventoryMenuAttachmentRecord::Field(int32_t index) {
  static const RecordFieldPlaces kFields(this, {&attachment, &item1, &item2});
  return kFields.At(this, index);
}

NetworkMessageFormat& NetworkInventoryCommandRecord::CreateFormat(int32_t,
                                                                  NetworkMessageFormat& format) {
  // Each place is a single nested message, hence Message and not MessageArray. The order is source
  // then destination, first for item 0 and then for item 1.
  return SystemFormatBuilder(format)
      .Integer("type", M::Compact, 0)
      .Nested("item0_src", T::Message, kInventoryLocationType)
      .Nested("item0_dst", T::Message, kInventoryLocationType)
      .Nested("item1_src", T::Message, kInventoryLocationType)
      .Nested("item1_dst", T::Message, kInventoryLocationType)
      .Format();
}

void NetworkInventoryCommandRecord::ScanOffsets(NetworkMessageFormat& format) {
  BindFieldsInOrder(format, {"type", "item0_src", "item0_dst", "item1_src", "item1_dst"});
}

void* NetworkInventoryCommandRecord::Field(int32_t index) {
  // The entries run type 0, item0_src 1, item0_dst 2, item1_src 3, item1_dst 4. The last four
  // share one C++ type, so exchanging a source with its destination would compile and turn a move
  // around.
  static const RecordFieldPlaces kFields(this,
                                         {&type, &item0_src, &item0_dst, &item1_src, &item1_dst});
  return kFields.At(this, index);
}

std::span<const NetworkMessageTypeBinding> InventoryMessageTypes() {
  // The array is static because the returned span only points at it; a local array would be gone
  // when the function returns. Message types that share a record still need an entry each, as 165
  // and 166 do, and a new alias in the header needs one too. The entries run in order of type
  // number, from 159 to 208.
  static constexpr NetworkMessageTypeBinding kTypes[] = {
      BindMessageType<NetworkMessageAskForTakeItemAsOwned>(),
      BindMessageType<NetworkMessageAskForTakeItemAsAttachment>(),
      BindMessageType<NetworkMessageAskForTakeItemToCargo>(),
      BindMessageType<NetworkMessageAskForTakeItemToCargoEx>(),
      BindMessageType<NetworkMessageAskForTakeItemToProxyCargoEx>(),
      BindMessageType<NetworkMessageAskForTakeItemToHands>(),
      BindMessageType<NetworkMessageAskForLockItemToHands>(),
      BindMessageType<NetworkMessageAskForUnlockItemFromHands>(),
      BindMessageType<NetworkMessageAskForSetSlotLock>(),
      BindMessageType<NetworkMessageAskForMoveItemTo>(),
      BindMessageType<NetworkMessageAskForRemoveItemFromHands>(),
      BindMessageType<NetworkMessageAskForDropItem>(),
      BindMessageType<NetworkMessageAskForSetEntityToQuickBar>(),
      BindMessageType<NetworkMessageAskInventoryMenu>(),
      BindMessageType<NetworkMessageInventoryMenu>(),
      BindMessageType<NetworkMessageInventoryMenuAction>(),
      BindMessageType<NetworkMessageUseItem>(),
      BindMessageType<NetworkMessageInventoryMenuAttachment>(),
      BindMessageType<NetworkMessageAskForSwapItems>(),
      BindMessageType<NetworkMessageAskForUnlockEntityWithKey>(),
      BindMessageType<NetworkMessageInventoryCommand>(),
  };
  return kTypes;
}
