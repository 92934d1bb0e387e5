#pragma once
// The World's radio over the units' channels: the real player's unit with
// its life state, and the channel of the vehicle the camera's unit sits
// in, which the channel update switches on while the camera rides there.
//
// The vehicle channel switched on is held by reference, so a vehicle that
// goes while its channel is on leaves no dangling key: the key always
// names a channel this radio keeps alive until it is switched off.

#include <cstdint>

#include "core/ref_count.h"
#include "unitai/radio/radio_channel.h"
#include "world/custom_radio_channels.h"

class World;

class UnitWorldRadio final : public IWorldRadio {
 public:
  // Reads the World the server runs.
  UnitWorldRadio() = default;
  // Reads the given World (tests).
  explicit UnitWorldRadio(const World& world) : world_(&world) {}

  // The World switches its own global and custom channels itself.
  void SetGlobalActive(bool) override {}
  void SetVehicleActive(uintptr_t vehicleChannel, bool on) override;
  void SetCustomActive(int32_t, bool) override {}
  bool RealPlayerUnit(const Entity* realPlayer, int32_t& lifeState) const override;
  uintptr_t CameraUnitVehicleChannel() const override;

 private:
  const World* TheWorld() const;

  const World* world_ = nullptr;
  // The channel last answered as the camera's, until it is switched on.
  mutable Ref<RadioChannel> candidate_;
  Ref<RadioChannel> switchedOn_;
};
