#pragma once
// The car's two updates: "UpdateCar" (68) carries the plate text behind
// the land vehicle's items, "UpdatePositionCar" (69) the driver's controls
// (wanted rpm as a share of the top rpm, thrust, steering and the target
// gear) behind the vehicle's position.

#include <cstdint>

#include "core/strings/rstring.h"
#include "entities/entity_messages.h"
#include "vehicles/ground/tank_or_car_messages.h"

class NetworkMessageUpdateCar : public NetworkMessageUpdateTankOrCar {
 public:
  static constexpr int32_t kType = 68;
  static constexpr const char* kDefaultPlate = "XXXXXXXX";

  const char* GetClassName() const override { return "NetworkMessageUpdateCar"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The land vehicle's error, 10 when the plates differ (case ignored).
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateCar; }

  RString plateNumber{kDefaultPlate};
};

class NetworkMessageUpdatePositionCar : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 69;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionCar"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The position's error, 10 per unit of each control (bit-identical
  // values differ by nothing) and 100 for another gear.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionCar; }

  float rpmWantedPct = 0.0f;
  float thrustWanted = 0.0f;
  float turnWanted = 0.0f;
  int32_t gearLevel = 0;
};

// The car's format for an update class, in wire order.
NetworkMessageFormat& CreateCarFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 68 and 69 with their records.
void RegisterCarMessageFormats();
