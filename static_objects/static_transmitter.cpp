/*
 * Makes a radio transmitter entity whose on switch, channel, broadcast and receive flags are kept
 * in one state object and sent between machines. User actions reach that state through small
 * setters that also mark the object for the network, while a received update is applied as a
 * whole. Sending copies the state into the message record, and receiving applies the record only
 * where this process does not own the object. The error functions compare the current state with
 * an earlier message. Creation and message formats are registered by two separate functions, and
 * both are needed for a transmitter that is made from its type and sent.
 */
#include "static_objects/static_transmitter.h"

#include <cstdio>

#include "entities/entity_creation.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "objects/object_keys.h"

namespace static_transmitter {
namespace {

// Gives null when the type is not a transmitter type, so the caller must be ready for no object.
Object* MakeStaticTransmitter(EntityType& type, bool, const CreationRecord& record) {
  auto* const transmitter = dynamic_cast<StaticTransmitterType*>(&type);
  return transmitter != nullptr ? new StaticTransmitter(transmitter, record) : nullptr;
}

float RangeOf(const StaticTransmitterType* type) {
  return type != nullptr ? type->Range() : TransmitterState::kDefaultRange;
}

// The AI entity's general update, whose items stand between the
// entity's and the transmitter's.
constexpr int32_t kVehicleAIType = 56;
constexpr int32_t kVehicleType = 45;

NetworkMessageFormat& BuildTransmitterFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return StaticTransmitter::CreateFormat(updateClass, format);
}

void ScanTransmitterFormat(NetworkMessageFormat& format) {
  using Record = NetworkMessageUpdateStaticTransmitter;
  // The inherited items are scanned first; the four below are then bound by name, so each string
  // must match the name the item has in the format.
  ScanEntityFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("isOn", Record::kIsOnField);
  format.SetItemOffset("chanIx", Record::kChanIxField);
  format.SetItemOffset("broadcastEnabled", Record::kBroadcastEnabledField);
  format.SetItemOffset("receiveEnabled", Record::kReceiveEnabledField);
}

}  // namespace
}  // namespace static_transmitter

void* NetworkMessageUpdateStaticTransmitter::Field(int32_t index) {
  switch (index) {
    case kIsOnField: return &state.isOn;
    case kChanIxField: return &state.chanIx;
    case kBroadcastEnabledField: return &state.broadcastEnabled;
    case kReceiveEnabledField: return &state.receiveEnabled;
    // Other indices belong to the inherited record, which keeps its own items reachable through
    // this override.
    default: return NetworkMessageUpdateVehicle::Field(index);
  }
}

float NetworkMessageUpdateStaticTransmitter::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateStaticTransmitter>(&previous);
  // A previous message of another record type cannot be compared, so the error is that of a first
  // send.
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdateVehicle::CalculateError(previous) + state.ErrorAgainst(before->state);
}

int32_t StaticTransmitter::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateStaticTransmitter::kType;
  return EntityAI::GetNMType(updateClass);
}

NetworkMessageFormat& StaticTransmitter::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  using namespace static_transmitter;
  Entity::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  // Items go in by layer: the entity's from the call above, then those of type 56 beyond 45, then
  // the transmitter's beyond 56. Swapping the two calls would change the item order, on which both
  // ends must agree.
  AddCatalogueMembersBeyond(format, kVehicleAIType, kVehicleType);
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateStaticTransmitter::kType, kVehicleAIType);
  return format;
}

int32_t StaticTransmitter::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAI::TransferMsg(context);
  // The inherited part runs first, and a result above 1 or another message class ends the transfer
  // before the transmitter's state is touched.
  if (result > 1 || context.MessageClass() != NMCUpdateGeneric) return result;
  auto* const message = AsRecord<NetworkMessageUpdateStaticTransmitter>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->state = Update();
    return result;
  }
  // An update of a transmitter this process owns comes from a peer that
  // does not.
  ApplyClientUpdate(message->state, !IsLocal());
  return result;
}

float StaticTransmitter::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  const float error = EntityAI::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateStaticTransmitter>(&lastSent);
  // Adds at most one item's error to the inherited one, unlike the record's CalculateError, which
  // adds one for each item that differs.
  return message != nullptr ? error + UpdateError(message->state) : error;
}

void RegisterStaticTransmitterMessageFormats() {
  using namespace static_transmitter;
  RegisterFormatBuilder(NetworkMessageUpdateStaticTransmitter::kType, &BuildTransmitterFormat,
                        &ScanTransmitterFormat, &NetworkMessageUpdateStaticTransmitter::Create);
}

float StaticTransmitterUpdate::ErrorAgainst(const StaticTransmitterUpdate& other) const {
  float error = 0;
  if (isOn != other.isOn) error += kItemError;
  if (chanIx != other.chanIx) error += kItemError;
  if (broadcastEnabled != other.broadcastEnabled) error += kItemError;
  if (receiveEnabled != other.receiveEnabled) error += kItemError;
  return error;
}

StaticTransmitter::StaticTransmitter(StaticTransmitterType* type, const CreationRecord& record)
    : EntityAI(type != nullptr ? type->GetShape() : nullptr, type, record),
      state_(static_transmitter::RangeOf(type)) {
  const DestructType destruction = type != nullptr ? type->GetDestructType() : DestructType::Building;
  // Only Default is replaced by Building; any other choice of the type, such as NoDestruct, stays.
  SetDestructType(destruction == DestructType::Default ? DestructType::Building : destruction);
  ObjectFlagsRef() |= kRefreshesGridCell;
  SetSimulationPrecision(kSimulationPeriod);
  RandomizeSimulationTime();
  SetKind(ObjectKind::Primary);
}

void StaticTransmitter::SwitchOn(bool on) {
  state_.SetOn(on);
  MarkNetworkDirty(0);
}

void StaticTransmitter::SetNextChannel() {
  // The raw next index is handed on with no bound checked here. ActionText previews the same index
  // plus one, so the two must change together.
  state_.SetChannel(state_.Channel() + 1);
  MarkNetworkDirty(0);
}

void StaticTransmitter::SetPrevChannel() {
  state_.SetChannel(state_.Channel() - 1);
  MarkNetworkDirty(0);
}

void StaticTransmitter::EnableBroadcast(bool enable) {
  state_.EnableBroadcast(enable);
  MarkNetworkDirty(0);
}

void StaticTransmitter::EnableReceive(bool enable) {
  state_.EnableReceive(enable);
  MarkNetworkDirty(0);
}

// Refuses whatever the action is and only counts the request.
bool StaticTransmitter::PerformClientAction(int32_t) {
  ++refusedClientActions_;
  return false;
}

bool StaticTransmitter::ApplyClientUpdate(const StaticTransmitterUpdate& update, bool senderOwns) {
  // On receipt senderOwns is the negation of IsLocal, so the owner's state is left as it was and
  // the drop is counted.
  if (!senderOwns) {
    ++droppedClientUpdates_;
    return false;
  }
  ApplyUpdate(update);
  return true;
}

bool StaticTransmitter::ActionText(int32_t action, std::string& text) const {
  float frequency = 0;
  switch (action) {
    case kActionTransmitterOn:
    case kActionTransmitterOff:
      frequency = state_.Frequency();
      break;
    case kActionTransmitterNextChannel:
      frequency = TransmitterChannelFrequency(state_.Channel() + 1);
      break;
    case kActionTransmitterPrevChannel:
      frequency = TransmitterChannelFrequency(state_.Channel() - 1);
      break;
    default:
      return false;
  }
  // Written as a negation so that NaN is refused along with zero and negative values; text is then
  // left untouched.
  if (!(frequency > 0)) return false;
  char written[32];
  std::snprintf(written, sizeof written, "%.1f", static_cast<double>(frequency));
  // Appends to what the caller already has in text: a frequency of 45.25 or 45.3 adds one decimal
  // place, never the full value.
  text += written;
  return true;
}

bool StaticTransmitter::PerformTransmitterAction(int32_t action) {
  switch (action) {
    case kActionTransmitterOn:
      SwitchOn(true);
      break;
    case kActionTransmitterOff:
      SwitchOn(false);
      break;
    case kActionTransmitterNextChannel:
      SetNextChannel();
      break;
    case kActionTransmitterPrevChannel:
      SetPrevChannel();
      break;
    default:
      return false;
  }
  // Reached only by the four known actions; the setters called directly do not mark the state as
  // changed.
  state_.MarkChanged();
  return true;
}

StaticTransmitterUpdate StaticTransmitter::Update() const {
  // The braces fill the fields by position, so this order must follow the struct's declaration.
  return StaticTransmitterUpdate{state_.IsOn(), state_.Channel(), state_.BroadcastEnabled(),
                                 state_.ReceiveEnabled()};
}

void StaticTransmitter::ApplyUpdate(const StaticTransmitterUpdate& update) {
  // Goes through the member function, which marks the object for the network once; the other three
  // items are written straight to the state.
  SwitchOn(update.isOn);
  state_.EnableBroadcast(update.broadcastEnabled);
  state_.EnableReceive(update.receiveEnabled);
  state_.SetChannel(update.chanIx);
  state_.MarkChanged();
}

float StaticTransmitter::UpdateError(const StaticTransmitterUpdate& message) const {
  // Flattens the sum: with two items different ErrorAgainst gives twice kItemError, yet this gives
  // kItemError once.
  return Update().ErrorAgainst(message) > 0 ? StaticTransmitterUpdate::kItemError : 0.0f;
}

void RegisterStaticTransmitterCreation() {
  ObjectCreationRows().Register("statictransmitter", static_transmitter::MakeStaticTransmitter);
}
