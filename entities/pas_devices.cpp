/*
 * Simulates broadcasters and the loudspeakers bound to them, and carries their state over the
 * network. The server numbers broadcasters as they are built and binds each loudspeaker to the
 * nearest one; other machines learn the numbers and the on state from the generic update. Where
 * client steps run, a device compares the camera's distance with its range and tells the device
 * listener only when someone comes or goes. The distance for staying is wider than the one for
 * coming, so a listener at the edge does not toggle a device at each step.
 */
#include "entities/pas_devices.h"

#include <algorithm>
#include <optional>

#include "config/param_entry.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/entity_user_actions.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "objects/object_keys.h"
#include "objects/object_network.h"

namespace pas_devices {
namespace {

// The AI entity's general update, whose items come before the devices'.
constexpr int32_t kVehicleAIType = 56;
// How often the devices step.
constexpr float kSimulationSeconds = 0.5f;
// Squared, across the ground: a listener comes to a station within 2 m
// and stays up to 3 m.
constexpr float kStationComeNearSquared = 4.0f;
constexpr float kStationStayNearSquared = 9.0f;
// A listener stays near a loudspeaker up to this far past its range.
constexpr float kSpeakerStayMargin = 10.0f;

// Holds plain pointers and owns nothing: a broadcaster built on the server adds itself and its
// destructor takes it out.
std::vector<PASBroadcaster*>& Broadcasters() {
  static std::vector<PASBroadcaster*> registry;
  return registry;
}
// Counts up and is not reset here, so a loudspeaker still bound to a vanished broadcaster does not
// end up with a newer one of the same number.
int32_t gNextBroadcasterId = 0;

NetworkMessageFormat& BuildBroadcasterFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return PASBroadcaster::CreateFormat(updateClass, format);
}
NetworkMessageFormat& BuildReceiverFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return PASReceiver::CreateFormat(updateClass, format);
}
// The base's items are scanned first. The indices given here are the ones the message's Field
// switches on, so the two have to change together.
void ScanBroadcasterFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("broadcasterId", NetworkMessageUpdatePASBroadcaster::kBroadcasterIdField);
  format.SetItemOffset("isOn", NetworkMessageUpdatePASBroadcaster::kIsOnField);
}
void ScanReceiverFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("broadcasterId", NetworkMessageUpdatePASReceiver::kBroadcasterIdField);
}

// Both devices stand with the map as its static objects do.
DestructType MapDeviceDestruction(const EntityAIType* type) {
  // A missing type counts as a building, and so does Default: the result is never Default.
  const DestructType destruction = type != nullptr ? type->GetDestructType() : DestructType::Building;
  return destruction == DestructType::Default ? DestructType::Building : destruction;
}

}  // namespace
}  // namespace pas_devices

Object* PASBroadcasterType::CreateEntity(bool flag) {
  // A scripted object wins; without one the plain device is made, with an empty creation record.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "PASBroadcaster", nullptr))
    return scripted;
  return new PASBroadcaster(this, CreationRecord{});
}

void PASReceiverType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  // Set before the entry is read, so a class without these values, or a second load, gets the
  // defaults and not what was there before.
  range_ = kDefaultRange;
  gain_ = kDefaultGain;
  if (!entry) return;
  if (const ParamEntryPtr range = entry->FindEntry("range")) range_ = range->GetFloat();
  if (const ParamEntryPtr gain = entry->FindEntry("gain")) gain_ = gain->GetFloat();
}

Object* PASReceiverType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "PASReceiver", nullptr))
    return scripted;
  return new PASReceiver(this, CreationRecord{});
}

// Gives the address of the member behind an index. Indices not its own go to the base, so they
// must not overlap the base's.
void* NetworkMessageUpdatePASBroadcaster::Field(int32_t index) {
  switch (index) {
    case kBroadcasterIdField: return &broadcasterId;
    case kIsOnField: return &isOn;
    default: return NetworkMessageUpdateVehicleAI::Field(index);
  }
}

// The number and the switch count separately: if both changed, 20000 goes on top of the base's
// error. A previous message of another type offers nothing to compare, so the initial error is
// used.
float NetworkMessageUpdatePASBroadcaster::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePASBroadcaster>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAI::CalculateError(previous);
  if (before->broadcasterId != broadcasterId) error += 10000.0f;
  if (before->isOn != isOn) error += 10000.0f;
  return error;
}

void* NetworkMessageUpdatePASReceiver::Field(int32_t index) {
  return index == kBroadcasterIdField ? &broadcasterId : NetworkMessageUpdateVehicleAI::Field(index);
}

float NetworkMessageUpdatePASReceiver::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePASReceiver>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAI::CalculateError(previous);
  if (before->broadcasterId != broadcasterId) error += 10000.0f;
  return error;
}

// --- broadcasters ---

PASBroadcaster::PASBroadcaster(PASBroadcasterType* type, const CreationRecord& record)
    : EntityAI(nullptr, type, record) {
  namespace here = pas_devices;
  SetDestructType(here::MapDeviceDestruction(type));
  ObjectFlagsRef() |= kRefreshesGridCell;
  SetKind(ObjectKind::Primary);
  // Twice a second, from a phase of its own.
  SetSimulationPrecision(here::kSimulationSeconds);
  RandomizeSimulationTime();
  // Elsewhere the number comes with the generic update, and registered_ stays false so that the
  // destructor leaves the registry alone.
  if (!CurrentObjectNetwork().IsServer()) return;
  broadcasterId_ = here::gNextBroadcasterId++;
  here::Broadcasters().push_back(this);
  registered_ = true;
}

PASBroadcaster::~PASBroadcaster() {
  if (!registered_) return;
  std::vector<PASBroadcaster*>& registry = pas_devices::Broadcasters();
  const auto found = std::find(registry.begin(), registry.end(), this);
  if (found == registry.end()) return;
  // The last one takes the place; the numbers stay.
  *found = registry.back();
  // When this object was itself the last entry, the line above assigns it to itself and the pop
  // removes it.
  registry.pop_back();
}

const std::vector<PASBroadcaster*>& PASBroadcaster::Registry() { return pas_devices::Broadcasters(); }

// Gives -1 when the registry is empty. The distance includes height, unlike the broadcaster's own
// listener step, and whether a broadcaster is on plays no part. Of two equally near, the earlier
// in the registry wins.
int32_t PASBroadcaster::FindNearest(const Vector3& position) {
  int32_t nearest = -1;
  float best = 0.0f;
  for (const PASBroadcaster* const broadcaster : pas_devices::Broadcasters()) {
    const float distance = (broadcaster->CurrentState().Position() - position).SquaredSize();
    if (nearest < 0 || distance < best) {
      nearest = broadcaster->broadcasterId_;
      best = distance;
    }
  }
  return nearest;
}

// Switching on only records the state; the next listener step finds out who is near. Switching off
// must end the listening here, because that step returns early for a broadcaster that is off and
// would not report the departure.
void PASBroadcaster::SwitchOn(bool on) {
  isOn_ = on;
  CurrentObjectNetwork().CreateLocalObject(*this);
  if (on) return;
  listenerNear_ = false;
  if (TheDeviceListener().RunsClientSteps()) SetActive(false);
}

void PASBroadcaster::SetActive(bool active) { TheDeviceListener().SetActiveBroadcaster(active ? this : nullptr); }

void PASBroadcaster::Simulate(float deltaT, int32_t listIndex) {
  EntityAI::Simulate(deltaT, listIndex);
  DeviceListener& listener = TheDeviceListener();
  if (listener.RunsClientSteps()) ListenerStep(listener);
}

void PASBroadcaster::ListenerStep(DeviceListener& listener) {
  namespace here = pas_devices;
  if (!isOn_) return;
  // Without a camera nobody is near, so a listener who was there is reported as gone.
  bool near = false;
  if (const std::optional<Vector3> camera = listener.CameraPosition()) {
    const Vector3 offset = *camera - CurrentState().Position();
    const float across = offset.x * offset.x + offset.z * offset.z;
    // Measured across the ground. At 2.5 m the square is 6.25: over 4, so a newcomer is not near
    // yet, but under 9, so one already near stays.
    near = across <= (listenerNear_ ? here::kStationStayNearSquared : here::kStationComeNearSquared);
  }
  if (near == listenerNear_) return;
  listenerNear_ = near;
  listener.SetActiveBroadcaster(near ? this : nullptr);
}

bool PASBroadcaster::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  if (action.Type() == kActionOn || action.Type() == kActionOff) return true;
  return EntityAI::GetActionTexts(texts, action, person);
}

void PASBroadcaster::PerformAction(const Action& action, EntityAI* person) {
  if (action.Type() != kActionOn && action.Type() != kActionOff) {
    EntityAI::PerformAction(action, person);
    return;
  }
  SwitchOn(action.Type() == kActionOn);
  // Marked after the switch, since the new state travels in the generic update.
  MarkNetworkDirty(NMCUpdateGeneric);
}

// Only the generic update has a message of its own. CreateFormat, TransferMsg and
// CalculateKindError branch on the same class, so all four have to agree.
int32_t PASBroadcaster::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdatePASBroadcaster::kType;
  return EntityAI::GetNMType(updateClass);
}

NetworkMessageFormat& PASBroadcaster::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  EntityAI::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  // The base has laid out its items by now; only the members beyond that type's are added, so the
  // shared ones do not appear twice.
  AddCatalogueMembersBeyond(format, NetworkMessageUpdatePASBroadcaster::kType, pas_devices::kVehicleAIType);
  return format;
}

int32_t PASBroadcaster::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAI::TransferMsg(context);
  // A base result above 1 is passed up before the device's own fields are touched; anything lower
  // goes on.
  if (result > 1) return result;
  if (context.MessageClass() != NMCUpdateGeneric) return kNetworkTransferOk;
  auto* const message = AsRecord<NetworkMessageUpdatePASBroadcaster>(context.Record());
  // A record of another type has no place for these fields, and the transfer still counts as done.
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->isOn = isOn_;
    message->broadcasterId = broadcasterId_;
    return kNetworkTransferOk;
  }
  isOn_ = message->isOn;
  broadcasterId_ = message->broadcasterId;
  // A switch made on another machine arrives here, so it needs the same steps as SwitchOn; they
  // run for each update received with the broadcaster off.
  if (!isOn_) {
    listenerNear_ = false;
    if (TheDeviceListener().RunsClientSteps()) SetActive(false);
  }
  return kNetworkTransferOk;
}

// Compares the live state with the last message sent. Unlike the message's own CalculateError, it
// adds 10000 once even when both values differ.
float PASBroadcaster::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = EntityAI::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdatePASBroadcaster>(&lastSent);
  if (message != nullptr && (message->isOn != isOn_ || message->broadcasterId != broadcasterId_)) error += 10000.0f;
  return error;
}

// --- loudspeakers ---

PASReceiver::PASReceiver(PASReceiverType* type, const CreationRecord& record)
    : EntityAI(nullptr, type, record), receiverType_(type) {
  namespace here = pas_devices;
  SetDestructType(here::MapDeviceDestruction(type));
  ObjectFlagsRef() |= kRefreshesGridCell;
  SetKind(ObjectKind::Primary);
  // Twice a second, from a phase of its own.
  SetSimulationPrecision(here::kSimulationSeconds);
  RandomizeSimulationTime();
}

// A loudspeaker without a type uses the type's default range and gain.
float PASReceiver::Range() const { return receiverType_ != nullptr ? receiverType_->Range() : PASReceiverType::kDefaultRange; }
float PASReceiver::Gain() const { return receiverType_ != nullptr ? receiverType_->Gain() : PASReceiverType::kDefaultGain; }

// The first binding is final: a nearer broadcaster built later does not change it. While there is
// no broadcaster the number stays -1 and the next server step tries again, so loudspeakers may be
// built first.
bool PASReceiver::BindToNearest() {
  if (broadcasterId_ != -1) return true;
  broadcasterId_ = PASBroadcaster::FindNearest(CurrentState().Position());
  if (broadcasterId_ == -1) return false;
  CurrentObjectNetwork().CreateLocalObject(*this);
  MarkNetworkDirty(NMCUpdateGeneric);
  return true;
}

PASReceiver::~PASReceiver() {
  // The listener is handed this object by reference, so the voice has to go while the object still
  // exists.
  if (voiced_) TheDeviceListener().ReleaseMegaphoneVoice(*this);
}

void PASReceiver::Simulate(float deltaT, int32_t listIndex) {
  EntityAI::Simulate(deltaT, listIndex);
  // The server's part ends with the binding; the listener step below runs only on machines that
  // are not the server.
  if (CurrentObjectNetwork().IsServer()) {
    BindToNearest();
    return;
  }
  DeviceListener& listener = TheDeviceListener();
  if (listener.RunsClientSteps()) ListenerStep(listener);
}

void PASReceiver::ListenerStep(DeviceListener& listener) {
  // Until a number has arrived there is no broadcaster to be heard, so neither voice nor activity
  // is asked for.
  if (broadcasterId_ == -1) return;
  const float range = Range();
  bool near = false;
  if (const std::optional<Vector3> camera = listener.CameraPosition()) {
    // With a range of 50 a listener comes in at 50 m and is gone beyond 60 m; height counts here.
    const float reach = listenerNear_ ? range + pas_devices::kSpeakerStayMargin : range;
    near = (*camera - CurrentState().Position()).SquaredSize() <= reach * reach;
  }
  // Asked again at each near step until a voice is made, and before the activity is reported. The
  // voice is kept when the listener walks off; the destructor releases it.
  if (near && !voiced_) voiced_ = listener.MakeMegaphoneVoice(*this, CurrentState().Position(), range, Gain());
  if (near == listenerNear_) return;
  listenerNear_ = near;
  listener.SetPASReceiverActive(*this, near);
}

int32_t PASReceiver::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdatePASReceiver::kType;
  return EntityAI::GetNMType(updateClass);
}

NetworkMessageFormat& PASReceiver::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  EntityAI::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  AddCatalogueMembersBeyond(format, NetworkMessageUpdatePASReceiver::kType, pas_devices::kVehicleAIType);
  return format;
}

int32_t PASReceiver::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAI::TransferMsg(context);
  if (result > 1) return result;
  if (context.MessageClass() != NMCUpdateGeneric) return kNetworkTransferOk;
  auto* const message = AsRecord<NetworkMessageUpdatePASReceiver>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  // The number is all a loudspeaker adds to the message: range and gain come from its type.
  if (context.IsSending()) {
    message->broadcasterId = broadcasterId_;
  } else {
    broadcasterId_ = message->broadcasterId;
  }
  return kNetworkTransferOk;
}

// Binding is what raises this: with -1 last sent and 3 bound now, 10000 is added to the base's
// error.
float PASReceiver::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = EntityAI::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdatePASReceiver>(&lastSent);
  if (message != nullptr && message->broadcasterId != broadcasterId_) error += 10000.0f;
  return error;
}

// Ties each message type to its builder, scan and creator. The types are those GetNMType answers
// with for the generic update.
void RegisterPASMessageFormats() {
  namespace here = pas_devices;
  RegisterFormatBuilder(NetworkMessageUpdatePASBroadcaster::kType, &here::BuildBroadcasterFormat,
                        &here::ScanBroadcasterFormat, &NetworkMessageUpdatePASBroadcaster::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePASReceiver::kType, &here::BuildReceiverFormat,
                        &here::ScanReceiverFormat, &NetworkMessageUpdatePASReceiver::Create);
}
