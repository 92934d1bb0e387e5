#pragma once
// A crewed vehicle's radio channel, made from "RadioChannels" >>
// "VehicleChannel", stepped with the vehicle and saved with it.

#include <memory>

#include "unitai/radio/radio_channel.h"
#include "vehicles/vehicle_radio.h"

class UnitVehicleChannel final : public VehicleRadioChannel {
 public:
  explicit UnitVehicleChannel(Transport& vehicle);

  void Simulate(float deltaT) override;
  LSError Serialize(ParamArchive& archive) override { return channel_->Serialize(archive); }
  RadioChannel* Channel() override { return channel_.Get(); }

 private:
  Transport& vehicle_;
  Ref<RadioChannel> channel_;
};

class UnitVehicleRadio final : public VehicleRadio {
 public:
  std::unique_ptr<VehicleRadioChannel> MakeChannel(Transport& vehicle) override;
};
