#pragma once
// The vehicle's radio channel: made from "RadioChannels" >> "VehicleChannel"
// when the vehicle is built, stepped with the vehicle and saved with it.
// The radio lives above the vehicles and installs its answer; until then a
// vehicle has no channel and nothing is stepped or saved.

#include <memory>

#include "banks/streams/load_save_error.h"

class ParamArchive;
class RadioChannel;
class Transport;

class VehicleRadioChannel {
 public:
  virtual ~VehicleRadioChannel() = default;
  virtual void Simulate(float deltaT) = 0;
  virtual LSError Serialize(ParamArchive& archive) = 0;
  // The radio layer's channel behind this one.
  virtual RadioChannel* Channel() { return nullptr; }
};

class VehicleRadio {
 public:
  virtual ~VehicleRadio() = default;
  // The vehicle's new channel; null for none.
  virtual std::unique_ptr<VehicleRadioChannel> MakeChannel(Transport& vehicle);
};

// The installed answer, or the null radio; never null. (Named with "class"
// because a script command of the same name may be declared beside.)
class VehicleRadio& CurrentVehicleRadio();
// Installs one (null: the null radio again) and returns the previous.
class VehicleRadio* InstallVehicleRadio(class VehicleRadio* radio);
