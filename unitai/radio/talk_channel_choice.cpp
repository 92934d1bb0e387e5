/*
 * Maps a requested channel number to a channel object, and falls back to the speaker's direct
 * channel whenever the wanted one can't be had, so the caller gets a usable reference in every
 * case.
 */
#include "unitai/radio/talk_channel_choice.h"

#include "core/diagnostics.h"
#include "unitai/ai_brain.h"
#include "unitai/radio/radio_channel.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_radio.h"

namespace talk_channel_choice {
namespace {

constexpr float kLineInterval = 10.0f;

// Null when the unit is in no vehicle, or the vehicle has no radio or no channel.
RadioChannel* VehicleChannelOf(const AIBrain& unit) {
  Transport* const vehicle = unit.GetVehicleIn();
  VehicleRadioChannel* const radio = vehicle != nullptr ? vehicle->Radio() : nullptr;
  return radio != nullptr ? radio->Channel() : nullptr;
}

}  // namespace
}  // namespace talk_channel_choice

RadioChannel& ChooseTalkChannel(AIBrain& speaker, const AIBrain*, bool forceRadio, int32_t channel) {
  // With kTalkNoChannel the flag decides: direct without forceRadio, the vehicle's channel with
  // it. A named channel ignores the flag.
  const bool direct = channel == RadioChannel::kDirectKind || (!forceRadio && channel == kTalkNoChannel);
  if (direct) return speaker.DirectChannel();
  if (channel == RadioChannel::kVehicleKind || channel == kTalkNoChannel) {
    // Without a vehicle radio the speaker just speaks.
    RadioChannel* const vehicle = talk_channel_choice::VehicleChannelOf(speaker);
    return vehicle != nullptr ? *vehicle : speaker.DirectChannel();
  }
  // The World's global channel, or one of its custom channels in use.
  RadioChannelWorld& world = TheRadioChannelWorld();
  // Custom kinds are numbered from kFirstCustomKind, so that kind becomes index 0.
  RadioChannel* const worldChannel =
      channel == RadioChannel::kGlobalKind
          ? world.WorldGlobalChannel()
          : world.WorldCustomChannelInUse(channel - RadioChannel::kFirstCustomKind);
  if (worldChannel != nullptr) return *worldChannel;
  LstFThrottled(talk_channel_choice::kLineInterval, "Conversation - channel %d is not carried on this server; %s speaks on the direct channel",
                static_cast<int>(channel), speaker.GetDebugName().CStr());
  return speaker.DirectChannel();
}
