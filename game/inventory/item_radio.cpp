/*
 * Plays a radio's chosen station while the camera is near and keeps its volume and address in step
 * over the network. Simulate runs StepPlayback, which checks the switch and the hearing distance
 * before asking the radio streams for a step; a dead station makes it tune on in the last
 * direction used. Player actions change the switch, volume or channel, TransferMsg carries volume
 * and address, and the error functions weigh how far these have moved from an earlier record.
 * playing_ records that a stream runs and has to be stopped.
 */
#include "game/inventory/item_radio.h"

#include <cmath>
#include <optional>
#include <strings.h>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/device_listener.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/entity_user_actions.h"
#include "entities/type_config_reads.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/radio_streams.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"

namespace item_radio {
namespace {

// The item's general update, whose items come before the radio's.
constexpr int32_t kInventoryItemType = 157;

EntityType* MakeItemRadioType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemRadioType(entry);
}

NetworkMessageFormat& BuildRadioFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return ItemRadio::CreateFormat(updateClass, format);
}

void ScanRadioFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  // The first two names belong to the inventory item's part of the record and the last two to the
  // radio's, matching the split in Field.
  format.SetItemOffset("isOn", NetworkMessageUpdateInventoryItem::kIsOnField);
  format.SetItemOffset("failingSwitchTime", NetworkMessageUpdateInventoryItem::kFailingSwitchTimeField);
  format.SetItemOffset("volume", NetworkMessageUpdateItemRadio::kVolumeField);
  format.SetItemOffset("url", NetworkMessageUpdateItemRadio::kUrlField);
}

// Hearing starts within 120 m and ends beyond 130 m, so a listener at the
// edge does not switch the radio on and off every step.
constexpr float kStartHearingSquared = 120.0f * 120.0f;
constexpr float kStopHearingSquared = 130.0f * 130.0f;

bool SameAddress(const RString& a, const RString& b) { return strcasecmp(a.CStr(), b.CStr()) == 0; }

UIAction RadioOffer(int32_t type, Object* radio) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(type, radio));
  entry.hideOnUse = true;
  return entry;
}

}  // namespace
}  // namespace item_radio

void ItemRadioType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  // Cleared first so that loading a type again does not append to its earlier channels.
  channels_.clear();
  if (entry) {
    if (const ParamEntryPtr list = entry->FindEntry("Channels"); list && list->IsClass()) {
      for (int i = 0; i < list->GetEntryCount(); ++i) {
        const ParamEntryPtr member = list->GetEntryByIndex(i);
        if (!member || !member->IsClass()) continue;
        if (channels_.size() == kMaxChannels) {
          LstF("%s: more than %zu channels; the rest are left out", list->GetContext().CStr(), kMaxChannels);
          break;
        }
        channels_.push_back(RadioStation{RequiredText(member, "name"), RequiredText(member, "url")});
      }
    }
  }
  // Keeps the list from being empty after Load, so tuning has a channel to select even without
  // configured ones.
  if (channels_.empty()) {
    channels_.push_back(RadioStation{RString("Cro1"), RString()});
    channels_.push_back(RadioStation{RString("Absolute 60s"), RString()});
  }
}

Object* ItemRadioType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemRadio", nullptr)) return scripted;
  return new ItemRadio(this);
}

void* NetworkMessageUpdateItemRadio::Field(int32_t index) {
  switch (index) {
    case kVolumeField: return &volume;
    case kUrlField: return &url;
    default: return NetworkMessageUpdateInventoryItem::Field(index);
  }
}

float NetworkMessageUpdateItemRadio::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateItemRadio>(&previous);
  // With no earlier record of this type there is nothing to compare, so the initial error stands
  // in.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateInventoryItem::CalculateError(previous);
  // Here a volume change of any size adds a flat 100. A changed address adds 10000, so a change of
  // both adds 10100 to the base error.
  if (before->volume != volume) error += 100.0f;
  if (!item_radio::SameAddress(before->url, url)) error += 10000.0f;
  return error;
}

size_t ItemRadio::ChannelCount() const { return radioType_ != nullptr ? radioType_->Channels().size() : 0; }

const RadioStation* ItemRadio::ChannelAt(int64_t index) const {
  const size_t count = ChannelCount();
  if (count == 0) return nullptr;
  const auto n = static_cast<int64_t>(count);
  // The double remainder wraps negative indices too: with 3 channels, -1 gives -1, then 2, then 2,
  // the last channel; 3 gives 0. The 64-bit index lets callers add or subtract one without
  // overflow.
  return &radioType_->Channels()[static_cast<size_t>(((index % n) + n) % n)];
}

void ItemRadio::SetUrl(const RString& url) {
  // Addresses differing only in letter case count as the same, so the stream goes on while url_
  // still takes the new spelling.
  if (!item_radio::SameAddress(url_, url)) StopPlaying();
  url_ = url;
}

void ItemRadio::Simulate(float deltaT, int32_t listIndex) {
  InventoryItem::Simulate(deltaT, listIndex);
  StepPlayback();
}

void ItemRadio::StepPlayback() {
  namespace here = item_radio;
  if (!IsOn()) {
    // audible_ is left as it was while the radio is off. One heard before and switched back on at
    // 125 m therefore plays, being still inside the 130 m limit.
    StopPlaying();
    return;
  }
  const Vector3 position = DeviceRoot(*this).CurrentState().Position();
  // Without a camera the listener counts as out of hearing.
  float distanceSquared = here::kStopHearingSquared;
  if (const std::optional<Vector3> camera = TheDeviceListener().CameraPosition())
    distanceSquared = (*camera - position).SquaredSize();
  // Between the two limits the earlier answer holds: at 125 m the square is 15625, so a silent
  // radio stays silent (not below 14400) and a playing one plays on (below 16900). The value used
  // without a camera, 16900, ends in silence from either state.
  if (!audible_) {
    audible_ = distanceSquared < here::kStartHearingSquared;
  } else if (distanceSquared >= here::kStopHearingSquared) {
    audible_ = false;
  }
  if (!audible_) {
    StopPlaying();
    return;
  }
  switch (TheRadioStreams().Step(*this, url_, position, volume_)) {
    case RadioStreamStep::NoStream: return;
    case RadioStreamStep::Playing: playing_ = true; return;
    case RadioStreamStep::DeadStation:
      // Goes on in the direction last tuned. Always stepping forward would send someone tuning
      // backwards past a dead station straight back to the station just left.
      if (tunedBackwards_) {
        TunePrev();
      } else {
        TuneNext();
      }
      return;
  }
}

void ItemRadio::StopPlaying() {
  // The flag makes repeated calls harmless: StepPlayback comes here on every step while the radio
  // is off or out of hearing, but Stop is called just once per playback.
  if (!playing_) return;
  playing_ = false;
  TheRadioStreams().Stop(*this);
}

void ItemRadio::TuneNext() {
  const size_t count = ChannelCount();
  if (count == 0) return;
  // Wraps from the last channel to the first: with 2 channels, index 1 becomes 2 % 2 = 0. Marking
  // the network update is left to PerformAction.
  channelIndex_ = static_cast<int32_t>((static_cast<size_t>(channelIndex_) + 1) % count);
  SetUrl(ChannelAt(channelIndex_)->url);
  tunedBackwards_ = false;
}

void ItemRadio::TunePrev() {
  const size_t count = ChannelCount();
  if (count == 0) return;
  // Moves to one past the end before the decrement, so with 2 channels index 0 becomes 2 and then
  // 1, never negative.
  if (channelIndex_ <= 0) channelIndex_ = static_cast<int32_t>(count);
  --channelIndex_;
  SetUrl(ChannelAt(channelIndex_)->url);
  tunedBackwards_ = true;
}

void ItemRadio::VolumeTimes(double factor) {
  volume_ = static_cast<float>(static_cast<double>(volume_) * factor);
  MarkNetworkDirty(NMCUpdateGeneric);
}

void ItemRadio::GetActions(const ActionCollector& collect, EntityAI* person) {
  namespace here = item_radio;
  // The radio's own actions are offered only with energy, while the base item's offers are
  // collected either way.
  if (HasEnergy()) {
    collect(here::RadioOffer(IsOn() ? action_type::kRadioOff : action_type::kRadioOn, this));
    if (volume_ < kMaxVolumeOffered) collect(here::RadioOffer(action_type::kRadioVolumeUp, this));
    if (volume_ > kMinVolumeOffered) collect(here::RadioOffer(action_type::kRadioVolumeDown, this));
    collect(here::RadioOffer(action_type::kRadioNextChannel, this));
    collect(here::RadioOffer(action_type::kRadioPrevChannel, this));
  }
  InventoryItem::GetActions(collect, person);
}

bool ItemRadio::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  const RadioStation* channel = nullptr;
  switch (action.Type()) {
    case action_type::kRadioOn:
    case action_type::kRadioOff:
      channel = ChannelAt(channelIndex_);
      break;
    case action_type::kRadioNextChannel:
      // Next and previous show the station the action would lead to, not the current one.
      // ChannelAt wraps in the same way as TuneNext and TunePrev, so text and result agree at both
      // ends of the list.
      channel = ChannelAt(static_cast<int64_t>(channelIndex_) + 1);
      break;
    case action_type::kRadioPrevChannel:
      channel = ChannelAt(static_cast<int64_t>(channelIndex_) - 1);
      break;
    default:
      return InventoryItem::GetActionTexts(texts, action, person);
  }
  // With no channels the action still counts as handled, only without a text.
  if (channel != nullptr) texts.Add(channel->name);
  return true;
}

void ItemRadio::PerformAction(const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case action_type::kRadioOn:
      SwitchOn(true);
      return;
    case action_type::kRadioOff:
      SwitchOn(false);
      return;
    // Only as far as offered: steps past it would end in an endless volume.
    case action_type::kRadioVolumeUp:
      // Checked again here because a player's request is rebuilt from its type alone and need not
      // match what GetActions would offer now.
      if (volume_ < kMaxVolumeOffered) VolumeTimes(kVolumeStep);
      return;
    case action_type::kRadioVolumeDown:
      // Multiplies by the inverse of the step up, so one up and one down return to the same volume
      // apart from rounding.
      if (volume_ > kMinVolumeOffered) VolumeTimes(1.0 / kVolumeStep);
      return;
    case action_type::kRadioNextChannel:
      TuneNext();
      MarkNetworkDirty(NMCUpdateGeneric);
      return;
    case action_type::kRadioPrevChannel:
      TunePrev();
      MarkNetworkDirty(NMCUpdateGeneric);
      return;
    default:
      InventoryItem::PerformAction(action, person);
  }
}

int32_t ItemRadio::GetNMType(int32_t updateClass) const {
  // Has to name the same type that CreateFormat and TransferMsg use for the general update, or the
  // record would not fit its format.
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateItemRadio::kType;
  return InventoryItem::GetNMType(updateClass);
}

NetworkMessageFormat& ItemRadio::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  // The base members go in first; the call below then adds just those the radio's type has beyond
  // the inventory item's.
  InventoryItem::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateItemRadio::kType, item_radio::kInventoryItemType);
  return format;
}

int32_t ItemRadio::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = InventoryItem::TransferMsg(context);
  // The base part is transferred first, and a result above 1 from it ends the transfer before any
  // radio field is touched.
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateItemRadio>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->volume = volume_;
    message->url = url_;
    return kNetworkTransferOk;
  }
  // A received volume that is negative, infinite or not a number is ignored and the current one
  // kept; zero is accepted.
  if (std::isfinite(message->volume) && message->volume >= 0.0f) volume_ = message->volume;
  // Kept as text only: the server never opens a stream.
  if (static_cast<size_t>(message->url.GetLength()) > kMaxUrlLength) {
    LstF("%s: a received stream address of %zu characters is refused", GetDebugName(),
         static_cast<size_t>(message->url.GetLength()));
    // Address and channel stay unchanged, but the volume taken above remains and the transfer
    // still reports success.
    return kNetworkTransferOk;
  }
  if (!item_radio::SameAddress(message->url, url_)) {
    // Moves the index to the first channel with this address, so later tuning steps on from there.
    // An address outside the list is still taken over, with the index left where it was.
    for (size_t i = 0; i < ChannelCount(); ++i) {
      if (radioType_->Channels()[i].url == message->url) {
        channelIndex_ = static_cast<int32_t>(i);
        break;
      }
    }
    // Stops the old stream; the next StepPlayback asks for the new address if the radio is on and
    // within hearing.
    SetUrl(message->url);
  }
  return kNetworkTransferOk;
}

float ItemRadio::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = InventoryItem::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateItemRadio>(&lastSent);
  if (message == nullptr) return error;
  // Volumes are weighed by ratio, the same in both directions: from 0.5, a last sent volume of 1.0
  // or 0.25 gives a ratio of 2 and adds 100, and equal volumes add 0. Both must be above zero to
  // divide; if they differ and either is not, a flat 100 is added.
  if (volume_ > 0.0f && message->volume > 0.0f) {
    float ratio = message->volume / volume_;
    if (ratio < 1.0f) ratio = 1.0f / ratio;
    error += (ratio - 1.0f) * 100.0f;
  } else if (volume_ != message->volume) {
    error += 100.0f;
  }
  if (!item_radio::SameAddress(message->url, url_)) error += 10000.0f;
  return error;
}

void RegisterItemRadioTypes() {
  VehicleTypeClasses().Register("itemradio", item_radio::MakeItemRadioType);
  // A player's request for one of the radio's actions is rebuilt by type.
  for (int32_t type = action_type::kRadioOn; type <= action_type::kRadioPrevChannel; ++type) {
    // The loop registers each number from kRadioOn to kRadioPrevChannel, so the radio's action
    // types have to stay consecutive, with those two as first and last.
    TheActionTypes().Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
}

void RegisterItemRadioMessageFormats() {
  RegisterFormatBuilder(NetworkMessageUpdateItemRadio::kType, &item_radio::BuildRadioFormat,
                        &item_radio::ScanRadioFormat, &NetworkMessageUpdateItemRadio::Create);
}
