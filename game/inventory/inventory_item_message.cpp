// An inventory item's general update, message 157: the AI entity's items,
// then "isOn" and "failingSwitchTime".

#include <algorithm>
#include <cmath>

#include "game/inventory/inventory_item_message.h"

#include "game/inventory/inventory_item.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"

namespace inventory_item_message {
namespace {

// The AI entity's general update, whose items come before the item's.
constexpr int32_t kVehicleAIType = 56;

// Hands the format straight to the class's own CreateFormat, so the registered builder and the
// class cannot drift apart.
NetworkMessageFormat& Build(int32_t updateClass, NetworkMessageFormat& format) {
  return InventoryItem::CreateFormat(updateClass, format);
}

void Scan(NetworkMessageFormat& format) {
  // The entity's fields are bound first, then the two added here. Each index given must be one
  // that Field resolves to an address.
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("isOn", NetworkMessageUpdateInventoryItem::kIsOnField);
  format.SetItemOffset("failingSwitchTime", NetworkMessageUpdateInventoryItem::kFailingSwitchTimeField);
}

}  // namespace
}  // namespace inventory_item_message

// Indices 200 and 201 are answered here and the rest go to the base record, so a new field needs a
// case here as well as a line in Scan.
void* NetworkMessageUpdateInventoryItem::Field(int32_t index) {
  switch (index) {
    case kIsOnField: return &isOn;
    case kFailingSwitchTimeField: return &failingSwitchTime;
    default: return NetworkMessageUpdateVehicleAI::Field(index);
  }
}

float NetworkMessageUpdateInventoryItem::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateInventoryItem>(&previous);
  // A record of another type gives nothing to compare with, so it counts as a first send.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAI::CalculateError(previous);
  if (before->isOn != isOn) error += 1.0f;
  // The comparison is exact, so a time going from 2.0 to 1.9 adds a full 1, as much as a flipped
  // switch.
  if (before->failingSwitchTime != failingSwitchTime) error += 1.0f;
  return error;
}

int32_t InventoryItem::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateInventoryItem::kType;
  return EntityAI::GetNMType(updateClass);
}

NetworkMessageFormat& InventoryItem::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace im = inventory_item_message;
  // The base runs first for each update class, which keeps the entity's items ahead of the two
  // added below.
  EntityAI::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateInventoryItem::kType, im::kVehicleAIType);
  return format;
}

int32_t InventoryItem::TransferMsg(NetworkMessageContext& context) {
  using Record = NetworkMessageUpdateInventoryItem;
  const int32_t result = EntityAI::TransferMsg(context);
  // A base result above 1 ends the transfer before either field is touched. A result of 0 or 1
  // goes on and is replaced by kNetworkTransferOk.
  if (result > 1) return result;
  if (context.MessageClass() != NMCUpdateGeneric) return kNetworkTransferOk;
  auto* const message = AsRecord<Record>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->isOn = isOn_;
    message->failingSwitchTime = failingSwitchTime_;
    return kNetworkTransferOk;
  }
  // The switch goes through SwitchOn and the time is written afterwards, so the received time is
  // what remains.
  SwitchOn(message->isOn);
  // A peer's time that is no number, or longer than a failing switch
  // lasts, is held to the switch's own span.
  const float time = message->failingSwitchTime;
  // NaN would pass through clamp unchanged, so finiteness is tested first. An infinite time
  // therefore becomes 0, not the limit.
  failingSwitchTime_ = std::isfinite(time) ? std::clamp(time, -kFailingSwitchSeconds, kFailingSwitchSeconds) : 0.0f;
  return kNetworkTransferOk;
}

float InventoryItem::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  using Record = NetworkMessageUpdateInventoryItem;
  float error = EntityAI::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<Record>(&lastSent);
  // Here the last sent record is measured against the live item, and a record of another type
  // leaves just the entity's error.
  if (message == nullptr) return error;
  if (message->isOn != isOn_) error += 1.0f;
  if (message->failingSwitchTime != failingSwitchTime_) error += 1.0f;
  return error;
}

void RegisterInventoryItemMessageFormats() {
  namespace im = inventory_item_message;
  RegisterFormatBuilder(NetworkMessageUpdateInventoryItem::kType, &im::Build, &im::Scan, &NetworkMessageUpdateInventoryItem::Create);
}
