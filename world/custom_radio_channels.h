#pragma once
// Which of the World's radio channels are on: the global channel, the
// channel of the vehicle the camera's unit sits in, and the ten custom
// channels (chat channels 6 to 15), which a player may use while the
// channel is active and lists the entity the player controls.
//
// The channel objects themselves (queues, transmission) belong to the
// units' radio: the World keeps its own global and custom ones and steps
// them, and switches them and the vehicle's through IRadioChannelSwitches.

#include <cstdint>
#include <optional>
#include <vector>

#include "network/server/radio_channels.h"

class Entity;
struct CustomChannel;

// Whether the player may use custom chat channel 6 to 15.
bool CustomChannelAvailable(int32_t channel, const Entity* playerOn);

// The switches of the channel objects. A vehicle channel is named by an
// opaque key of the radio layer (0: none).
class IRadioChannelSwitches {
 public:
  virtual ~IRadioChannelSwitches() = default;
  virtual void SetGlobalActive(bool on) = 0;
  virtual void SetVehicleActive(uintptr_t vehicleChannel, bool on) = 0;
  virtual void SetCustomActive(int32_t index, bool on) = 0;
};

// What one update of the channels reads of the World.
struct RadioChannelInputs {
  bool enableRadio = true;
  // The game mode: 0 single player, 2 the intro.
  int32_t mode = 0;
  // The real player's AI unit and its life state (0 alive, 1 dead, 2
  // asleep, 3 unconscious); without one the radio is off outside mode 0.
  bool realPlayerHasUnit = false;
  int32_t realPlayerLifeState = 0;
  // The radio channel of the vehicle the camera's unit is in (0: on foot).
  uintptr_t candidateVehicleChannel = 0;
  const Entity* playerOn = nullptr;
};

// The units' radio as the World's channel update sees it: the switches,
// the real player's unit and the radio channel of the vehicle the camera's
// unit is in (unit_world_radio.h). The stand-in knows no unit and no
// channel object.
class IWorldRadio : public IRadioChannelSwitches {
 public:
  // Whether the real player has an AI unit, with its life state.
  virtual bool RealPlayerUnit(const Entity* realPlayer, int32_t& lifeState) const = 0;
  // 0 when the camera's unit is on foot or there is none.
  virtual uintptr_t CameraUnitVehicleChannel() const = 0;
};
IWorldRadio& TheWorldRadio();
// Installs one (null: the stand-in again) and returns the previous.
IWorldRadio* InstallWorldRadio(IWorldRadio* radio);

// Keeps the link to the vehicle channel switched on between updates.
class RadioChannelSwitcher {
 public:
  static constexpr int32_t kIntroMode = 2;

  void Update(const RadioChannelInputs& inputs, IRadioChannelSwitches& switches);
  uintptr_t LinkedVehicleChannel() const { return linkedVehicle_; }

 private:
  uintptr_t linkedVehicle_ = 0;
};

// The network server's view of the custom channels: the network ids of
// each one's live members.
class WorldRadioChannels final : public IRadioChannels {
 public:
  std::optional<std::vector<NetworkId>> ChannelUnits(int32_t customChannel) override;
};

// The valid index of a custom channel object: 0 to 9; any other logs
// "Incorrect custom radio!" and gives 0.
int32_t CustomRadioIndex(int32_t index);
