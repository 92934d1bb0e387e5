/*
 * Joins a garment to a transmitter state and carries that state across the network. Loading fills
 * the type's range, which a new transmitter hands to its state when built. Player actions change
 * the state and mark it for sending; the general update then takes the channel and both switches,
 * and TransferMsg writes them into the receiver's state. The garment's own behaviour stays in the
 * base calls, with the transmitter's part added before or after them. The registration functions
 * enter the type, the actions and the message format in the tables through which the engine
 * reaches this code.
 */
#include "game/inventory/item_transmitter.h"

#include <cstdio>

#include "config/param_entry.h"
#include "entities/device_listener.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/entity_user_actions.h"
#include "entities/vehicle_type_bank.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"

namespace item_transmitter {
namespace {

constexpr int32_t kInventoryItemType = 157;

EntityType* MakeItemTransmitterType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemTransmitterType(entry);
}

NetworkMessageFormat& BuildTransmitterFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return ItemTransmitter::CreateFormat(updateClass, format);
}

// The numbers must be the ones Field() switches on, or a value would be looked for in another
// member of the record.
void ScanTransmitterFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("isOn", NetworkMessageUpdateInventoryItem::kIsOnField);
  format.SetItemOffset("failingSwitchTime", NetworkMessageUpdateInventoryItem::kFailingSwitchTimeField);
  format.SetItemOffset("chanIx", NetworkMessageUpdateItemTransmitter::kChannelField);
  format.SetItemOffset("broadcastEnabled", NetworkMessageUpdateItemTransmitter::kBroadcastField);
  format.SetItemOffset("receiveEnabled", NetworkMessageUpdateItemTransmitter::kReceiveField);
}

UIAction TransmitterOffer(int32_t type, Object* transmitter) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(type, transmitter));
  entry.hideOnUse = true;
  return entry;
}

// Called while a transmitter is being constructed, where the type may be null; the default range
// then stands in.
float RangeOf(const ItemTransmitterType* type) {
  return type != nullptr ? type->Range() : TransmitterState::kDefaultRange;
}

}  // namespace
}  // namespace item_transmitter

void ItemTransmitterType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  ClothingType::Load(entry, shapeNameOverride);
  // Set again before the early return, so a repeated load without "range" goes back to the default
  // instead of keeping the last value.
  range_ = TransmitterState::kDefaultRange;
  if (!entry) return;
  if (const ParamEntryPtr range = entry->FindEntry("range")) range_ = range->GetFloat();
}

Object* ItemTransmitterType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemTransmitter", nullptr))
    return scripted;
  return new ItemTransmitter(this);
}

void* NetworkMessageUpdateItemTransmitter::Field(int32_t index) {
  switch (index) {
    case kChannelField: return &chanIx;
    case kBroadcastField: return &broadcastEnabled;
    case kReceiveField: return &receiveEnabled;
    // The item's own fields, isOn among them, are left to the base record.
    default: return NetworkMessageUpdateInventoryItem::Field(index);
  }
}

float NetworkMessageUpdateItemTransmitter::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateItemTransmitter>(&previous);
  // A record of another kind cannot be compared field by field, so the initial error is given
  // instead.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateInventoryItem::CalculateError(previous);
  // The differences add up: another channel and one changed switch give 20000 on top of the item's
  // error.
  if (before->chanIx != chanIx) error += 10000.0f;
  if (before->broadcastEnabled != broadcastEnabled) error += 10000.0f;
  if (before->receiveEnabled != receiveEnabled) error += 10000.0f;
  return error;
}

ItemTransmitter::ItemTransmitter(ItemTransmitterType* type)
    : Clothing(type), state_(item_transmitter::RangeOf(type)) {}

// Runs while the state and the base object are still whole, so the voice is released before either
// is destroyed.
ItemTransmitter::~ItemTransmitter() { state_.ReleaseVoice(*this, TheDeviceListener()); }

void ItemTransmitter::Simulate(float deltaT, int32_t listIndex) {
  Clothing::Simulate(deltaT, listIndex);
  DeviceListener& listener = TheDeviceListener();
  // Without client steps the transmitter state is not advanced, though the garment's step has
  // already run.
  if (listener.RunsClientSteps()) state_.Simulate(*this, listener);
}

void ItemTransmitter::SwitchOn(bool on) {
  // The state has a switch of its own beside the item's; setting only one would let the two
  // disagree.
  state_.SetOn(on);
  Clothing::SwitchOn(on);
}

void ItemTransmitter::GetActions(const ActionCollector& collect, EntityAI* person) {
  namespace here = item_transmitter;
  // Without energy there are no switch or tuning entries, while the garment's actions are
  // collected either way.
  if (HasEnergy()) {
    collect(here::TransmitterOffer(IsOn() ? action_type::kTransmitterOff : action_type::kTransmitterOn, this));
    collect(here::TransmitterOffer(action_type::kTransmitterNextChannel, this));
    collect(here::TransmitterOffer(action_type::kTransmitterPrevChannel, this));
  }
  Clothing::GetActions(collect, person);
}

bool ItemTransmitter::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  float frequency = 0.0f;
  switch (action.Type()) {
    case action_type::kTransmitterOn:
    case action_type::kTransmitterOff:
      frequency = state_.Frequency();
      break;
    case action_type::kTransmitterNextChannel:
      // Names the channel the action would lead to, not the current one, by the same step of one
      // that PerformAction takes.
      frequency = TransmitterChannelFrequency(state_.Channel() + 1);
      break;
    case action_type::kTransmitterPrevChannel:
      frequency = TransmitterChannelFrequency(state_.Channel() - 1);
      break;
    default:
      return Clothing::GetActionTexts(texts, action, person);
  }
  // The negated comparison also catches NaN, so that, 0 and negative frequencies all fall back to
  // the garment's texts.
  if (!(frequency > 0.0f)) return Clothing::GetActionTexts(texts, action, person);
  char text[32];
  // One decimal is shown: 87.84 becomes "87.8".
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(frequency));
  texts.Add(RString(text));
  return true;
}

void ItemTransmitter::PerformAction(const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case action_type::kTransmitterOn:
    case action_type::kTransmitterOff:
      SwitchOn(action.Type() == action_type::kTransmitterOn);
      state_.MarkChanged();
      return;
    case action_type::kTransmitterNextChannel:
    case action_type::kTransmitterPrevChannel:
      // From channel 3 this asks for 4 or 2. From channel 0 the previous action asks for -1, so
      // the ends of the range are left to SetChannel.
      state_.SetChannel(state_.Channel() + (action.Type() == action_type::kTransmitterNextChannel ? 1 : -1));
      MarkNetworkDirty(NMCUpdateGeneric);
      return;
    case action_type::kDropItem:
      // Dropping the transmitter may take away the channel the player talks on.
      TheDeviceListener().RevalidateChatChannel();
      Clothing::PerformAction(action, person);
      return;
    default:
      Clothing::PerformAction(action, person);
  }
}

int32_t ItemTransmitter::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateItemTransmitter::kType;
  return Clothing::GetNMType(updateClass);
}

NetworkMessageFormat& ItemTransmitter::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  InventoryItem::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  // The item's members are already in the format, so only those that message 184 has beyond
  // message 157 are added; adding the whole list would repeat them.
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateItemTransmitter::kType, item_transmitter::kInventoryItemType);
  return format;
}

int32_t ItemTransmitter::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Clothing::TransferMsg(context);
  // A result above 1 from the garment's part ends the transfer, and the channel state is neither
  // read nor changed.
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateItemTransmitter>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->chanIx = state_.Channel();
    message->broadcastEnabled = state_.BroadcastEnabled();
    message->receiveEnabled = state_.ReceiveEnabled();
    return kNetworkTransferOk;
  }
  // The switches go first, so that the mark SetChannel leaves at the end covers all three values.
  state_.EnableBroadcast(message->broadcastEnabled);
  state_.EnableReceive(message->receiveEnabled);
  // Sets the frequency and marks the state changed, whatever differs.
  state_.SetChannel(message->chanIx);
  return kNetworkTransferOk;
}

float ItemTransmitter::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = Clothing::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateItemTransmitter>(&lastSent);
  if (message == nullptr) return error;
  // Adds 10000 once however many of the three differ, unlike the record's CalculateError, which
  // adds it for each difference.
  if (message->chanIx != state_.Channel() || message->broadcastEnabled != state_.BroadcastEnabled() ||
      message->receiveEnabled != state_.ReceiveEnabled()) {
    error += 10000.0f;
  }
  return error;
}

void RegisterItemTransmitterTypes() {
  VehicleTypeClasses().Register("itemtransmitter", item_transmitter::MakeItemTransmitterType);
  // A player's request for one of the transmitter actions (a worn
  // transmitter's, a public-address station's) is rebuilt by type.
  for (int32_t type = action_type::kTransmitterOn; type <= action_type::kTransmitterPrevChannel; ++type) {
    // The loop relies on the four action numbers being consecutive, 93 to 96. The lambda builds
    // from the kind it is handed and captures nothing, so one body serves them all.
    TheActionTypes().Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
}

void RegisterItemTransmitterMessageFormats() {
  RegisterFormatBuilder(NetworkMessageUpdateItemTransmitter::kType, &item_transmitter::BuildTransmitterFormat,
                        &item_transmitter::ScanTransmitterFormat, &NetworkMessageUpdateItemTransmitter::Create);
}
