#include "world/custom_radio_channels.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "world/world.h"

bool CustomChannel::IsMember(const Entity& entity) const {
  for (int i = 0; i < units.Size(); ++i) {
    if (units[i] == &entity) return true;
  }
  return false;
}

bool CustomChannelAvailable(int32_t channel, const Entity* playerOn) {
  if (channel < 6 || channel > 15) return false;
  const CustomChannel& descriptor = CustomChannels()[static_cast<size_t>(channel - 6)];
  if (!descriptor.active || descriptor.units.Size() == 0) return false;
  return playerOn != nullptr && descriptor.IsMember(*playerOn);
}

void RadioChannelSwitcher::Update(const RadioChannelInputs& inputs, IRadioChannelSwitches& switches) {
  bool on = inputs.enableRadio;
  if (inputs.mode != 0) {
    // Dead (1) and any state beyond unconscious (3) silence the radio.
    const int32_t life = inputs.realPlayerLifeState;
    if (!inputs.realPlayerHasUnit || life == 1 || life > 3) on = false;
  }
  switches.SetGlobalActive(on);
  if (on && inputs.candidateVehicleChannel != 0 && inputs.mode != kIntroMode) {
    if (linkedVehicle_ != 0 && linkedVehicle_ != inputs.candidateVehicleChannel) {
      switches.SetVehicleActive(linkedVehicle_, false);
    }
    linkedVehicle_ = inputs.candidateVehicleChannel;
    switches.SetVehicleActive(linkedVehicle_, true);
  } else if (linkedVehicle_ != 0) {
    switches.SetVehicleActive(linkedVehicle_, false);
    linkedVehicle_ = 0;
  }
  for (int32_t i = 0; i < CustomChannel::kCount; ++i) {
    switches.SetCustomActive(i, on && CustomChannelAvailable(6 + i, inputs.playerOn));
  }
}

int32_t CustomRadioIndex(int32_t index) {
  // A negative index is refused as one above 9 is: both lie outside the
  // ten channels.
  if (index < 0 || index >= CustomChannel::kCount) {
    LstF("Incorrect custom radio!");
    return 0;
  }
  return index;
}
