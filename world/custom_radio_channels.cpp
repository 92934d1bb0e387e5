#include "world/custom_radio_channels.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "objects/object.h"
#include "world/missing_step.h"
#include "world/world.h"

// Compares addresses, so a link that gives null matches nobody: the address of a reference is
// never null.
bool CustomChannel::IsMember(const Entity& entity) const {
  return std::any_of(units.begin(), units.end(), [&entity](const ObjectLink& unit) { return unit.Get() == &entity; });
}

bool CustomChannelAvailable(int32_t channel, const Entity* playerOn) {
  // The range is tested before the number becomes an array index: channel 6 is descriptor 0 and
  // channel 15 is descriptor 9.
  if (channel < 6 || channel > 15) return false;
  const CustomChannel& descriptor = CustomChannels()[static_cast<size_t>(channel - 6)];
  const bool members = std::any_of(descriptor.units.begin(), descriptor.units.end(),
                                   [](const ObjectLink& unit) { return unit.Get() != nullptr; });
  if (!descriptor.active || !members) return false;
  return playerOn != nullptr && descriptor.IsMember(*playerOn);
}

void RadioChannelSwitcher::Update(const RadioChannelInputs& inputs, IRadioChannelSwitches& switches) {
  // In mode 0 this flag alone decides; in the other modes the player's unit and life state can
  // only turn the radio off, never on.
  bool on = inputs.enableRadio;
  if (inputs.mode != 0) {
    // Dead (1) and any state beyond unconscious (3) silence the radio.
    const int32_t life = inputs.realPlayerLifeState;
    if (!inputs.realPlayerHasUnit || life == 1 || life > 3) on = false;
  }
  switches.SetGlobalActive(on);
  if (on && inputs.candidateVehicleChannel != 0 && inputs.mode != kIntroMode) {
    // On a direct change from one vehicle to another, the old channel is switched off before its
    // key is overwritten. Without this it would stay on, with no key left to switch it off by.
    if (linkedVehicle_ != 0 && linkedVehicle_ != inputs.candidateVehicleChannel) {
      switches.SetVehicleActive(linkedVehicle_, false);
    }
    linkedVehicle_ = inputs.candidateVehicleChannel;
    switches.SetVehicleActive(linkedVehicle_, true);
  } else if (linkedVehicle_ != 0) {
    // Reached when the radio is off, in the intro, or with no candidate vehicle. Clearing the key
    // afterwards makes this a single switch-off, not one per update.
    switches.SetVehicleActive(linkedVehicle_, false);
    linkedVehicle_ = 0;
  }
  for (int32_t i = 0; i < CustomChannel::kCount; ++i) {
    // Each of the ten is switched on every update, on or off, so a player who leaves a channel's
    // member list loses it at the next one.
    switches.SetCustomActive(i, on && CustomChannelAvailable(6 + i, inputs.playerOn));
  }
}

// Takes an index from 0 to 9, not a chat channel number. A bad index gives no value, while a valid
// channel without live members gives an empty list, so a caller can tell the two apart.
std::optional<std::vector<NetworkId>> WorldRadioChannels::ChannelUnits(int32_t customChannel) {
  if (customChannel < 0 || customChannel >= CustomChannel::kCount) return std::nullopt;
  std::vector<NetworkId> ids;
  for (const ObjectLink& unit : CustomChannels()[static_cast<size_t>(customChannel)].units) {
    const Object* const object = unit.Get();
    if (object == nullptr) continue;
    const NetworkId id = object->GetNetworkId();
    if (!id.IsNull()) ids.push_back(id);
  }
  return ids;
}

namespace {

class NoWorldRadio final : public IWorldRadio {
 public:
  void SetGlobalActive(bool) override { switches_.Report(); }
  void SetVehicleActive(uintptr_t, bool) override { switches_.Report(); }
  void SetCustomActive(int32_t, bool) override { switches_.Report(); }
  // Leaves the life state as it was; the false answer alone keeps the radio off outside mode 0.
  bool RealPlayerUnit(const Entity*, int32_t&) const override { return false; }
  uintptr_t CameraUnitVehicleChannel() const override { return 0; }

 private:
  MissingStepNotice switches_{"Switch the World's radio channels"};
};

NoWorldRadio noWorldRadio;
IWorldRadio* installedWorldRadio = nullptr;

}  // namespace

IWorldRadio& TheWorldRadio() { return installedWorldRadio != nullptr ? *installedWorldRadio : noWorldRadio; }

IWorldRadio* InstallWorldRadio(IWorldRadio* radio) {
  IWorldRadio* const previous = installedWorldRadio;
  installedWorldRadio = radio;
  return previous;
}

namespace custom_radio_channels {

// The World's own global and custom channels are heard exactly while the
// update switches them on; the radio layer hears of every switch.
class WorldChannelSwitches final : public IRadioChannelSwitches {
 public:
  WorldChannelSwitches(World& world, IRadioChannelSwitches& radio) : world_(world), radio_(radio) {}
  void SetGlobalActive(bool on) override {
    world_.GlobalRadio().SetAudible(on);
    radio_.SetGlobalActive(on);
  }
  void SetVehicleActive(uintptr_t vehicleChannel, bool on) override { radio_.SetVehicleActive(vehicleChannel, on); }
  void SetCustomActive(int32_t index, bool on) override {
    world_.GetCustomRadio(index).SetAudible(on);
    radio_.SetCustomActive(index, on);
  }

 private:
  World& world_;
  IRadioChannelSwitches& radio_;
};

}  // namespace custom_radio_channels

void World::UpdateRadioChannels() {
  IWorldRadio& radio = TheWorldRadio();
  // Lives for this one update and holds only references; the link to the vehicle channel is kept
  // in radioChannelSwitcher_, which outlasts it.
  custom_radio_channels::WorldChannelSwitches switches(*this, radio);
  RadioChannelInputs inputs;
  inputs.enableRadio = enableRadio_;
  inputs.mode = mode_;
  inputs.realPlayerHasUnit = radio.RealPlayerUnit(realPlayer_, inputs.realPlayerLifeState);
  inputs.candidateVehicleChannel = radio.CameraUnitVehicleChannel();
  inputs.playerOn = playerOn_;
  radioChannelSwitcher_.Update(inputs, switches);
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

RadioChannel& World::GetCustomRadio(int32_t index) {
  // CustomRadioIndex turns a bad index into 0, so this gives a reference to the first channel then
  // instead of reading outside the array.
  return *customRadios_[static_cast<size_t>(CustomRadioIndex(index))];
}

void World::StepRadioChannels(float deltaT) {
  // No object owns these channels: what they send goes out under no owner.
  globalRadio_->Simulate(deltaT, nullptr);
  for (const Ref<RadioChannel>& channel : customRadios_) channel->Simulate(deltaT, nullptr);
}
